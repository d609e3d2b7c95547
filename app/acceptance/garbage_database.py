#!/usr/bin/python3
# garbage_database.py - the database file overwritten with garbage while the program runs: an
# order's remark posted, or a click onto another colour, fails with a box; the box is answered
# by Enter, and one click on "Выход" ends the program. Each case on a fresh database.
#
#   garbage_database.py --vorenta EXE --makedb EXE --out DIR
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import check  # noqa: E402
from day_steps import BOX, new_window, open_tab  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402
from xsession import StepFailure, wait_process  # noqa: E402


def overwrite_with_garbage(path):
    size = os.path.getsize(path)
    with open(path, "r+b") as f:   # in place: the program keeps the file open
        f.write(bytes((i * 7 + 13) % 251 for i in range(size)))
        f.flush()
        os.fsync(f.fileno())


def failed_remark(day):
    """An order's remark typed and posted: the write fails."""
    open_tab(day, "TabSheetOrders")
    overwrite_with_garbage(day.db_path)
    day.click("SAMAIN.DBEditZkOrdComment")
    day.wait("the remark focused", lambda m: m.focus and m.focus.endswith(".DBEditZkOrdComment"))
    day.x.key("End")
    day.x.type(" x")
    return lambda: day.x.key("Return"), "SAMAIN.BtnExit2"


def failed_move(day):
    """A click on another colour of the catalogue: reading its recipe fails inside the press."""
    open_tab(day, "TabSheetCatalog")
    overwrite_with_garbage(day.db_path)
    return lambda: day.click_cell("SAMAIN.DBGridZkColor", "NM", 2), "SAMAIN.BtnExit1"


def garbage_database(day, failing):
    day.start_program()
    act, exit_button = failing(day)
    before = {w.id for w in day.x.windows()}
    act()
    box = new_window(day, before, BOX, "a box telling the failure", 20)
    settle(day.x)
    day.shot("box")
    day.answer_window(box, "Return", "the box telling the failure")
    settle(day.x)
    day.click(exit_button)
    code = wait_process(day.program.proc, 10)
    if code is None:
        day.shot("after-one-click")
        raise StepFailure("one click on \"Выход\" did not end the program")
    check(code == 0, f"the program ended with {code}")


if __name__ == "__main__":
    done = "the failure told, one click on Выход ends the program"
    sys.exit(run([Case("garbage database, a remark posted",
                       lambda day: garbage_database(day, failed_remark), done),
                  Case("garbage database, a move onto another colour",
                       lambda day: garbage_database(day, failed_move), done)]))
