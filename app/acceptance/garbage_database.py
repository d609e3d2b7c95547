#!/usr/bin/python3
# garbage_database.py - the database file overwritten with garbage while the program runs: an
# order's remark posted, or a click onto another colour, fails with a box; the box is answered
# by Enter, and one click on "Выход" ends the program. Each case on a fresh database.
#
#   garbage_database.py --vorenta EXE --makedb EXE --out DIR
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import Day, Step, check  # noqa: E402
from day_steps import TYPED_CHARACTERS, open_tab  # noqa: E402
from program import MAIN_TITLE, settle  # noqa: E402
from xsession import StepFailure, XSession, wait_until  # noqa: E402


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
    box = wait_until("a box telling the failure",
                     lambda: next((w for w in day.x.windows()
                                   if w.id not in before and w.title != MAIN_TITLE), None), 20)
    settle(day.x)
    day.shot("box")
    day.x.key("Return")
    wait_until("the box to close", lambda: all(w.id != box.id for w in day.x.windows()))
    settle(day.x)
    day.click(exit_button)
    try:
        code = day.program.proc.wait(10)
    except subprocess.TimeoutExpired:
        day.shot("after-one-click")
        raise StepFailure("one click on \"Выход\" did not end the program")
    check(code == 0, f"the program ended with {code}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorenta", required=True)
    ap.add_argument("--makedb", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    session = XSession()
    session.start_window_manager()
    session.bind_characters(TYPED_CHARACTERS)
    failed = 0
    try:
        for name, failing in (("a remark posted", failed_remark),
                              ("a move onto another colour", failed_move)):
            case = os.path.join(out, failing.__name__)
            work = os.path.join(case, "run")
            for d in (os.path.join(work, "DATA"), os.path.join(work, "Report"), os.path.join(case, "shots")):
                os.makedirs(d)
            subprocess.run([args.makedb, os.path.join(work, "DATA", "vorenta.data")], check=True,
                           stdout=subprocess.DEVNULL)
            day = Day(session, os.path.abspath(args.vorenta), work, os.path.join(case, "shots"))
            step = Step(name, (), lambda d: garbage_database(d, failing))
            day.begin(step)
            try:
                step.run(day)
                print(f"PASS  garbage database, {name}: the failure told, one click on Выход ends the program",
                      flush=True)
            except StepFailure as e:
                failed += 1
                print(f"FAIL  garbage database, {name}: {e}", flush=True)
                day.shot("FAILED")
                log = os.path.join(work, "vorenta.log")
                if os.path.exists(log):
                    print("The program's output:\n" + open(log, encoding="utf-8", errors="replace").read()[-3000:])
            finally:
                day.program_kill()
    finally:
        session.stop()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
