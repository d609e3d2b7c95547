#!/usr/bin/python3
# unreadable_base_type.py - the base chosen for К 12-05 (1 kg, "Расчитать", the base list's next
# product by Down and Return), judged by plain SQL over the file:
# - the sample database: the base, the recipe's base line and the price the recipe as written
#   gives are stored together, and the program goes on;
# - the key of the type "База" as text: the base, the recipe's base line and the price the recipe
#   as written gives (142) are stored together; the box tells the type read as empty;
# - the group of the three bases as text: the base list is empty, a box at start names the rows;
#   Down and Return in the empty list is refused with a box and nothing is stored.
#
#   unreadable_base_type.py --vorenta EXE --makedb EXE --out DIR
import os
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import APP_TITLE, BOX, check  # noqa: E402
from day_steps import calculate, new_window, open_tab  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, arguments, run  # noqa: E402
from xsession import StepFailure, wait_until  # noqa: E402

STORED = ("SELECT c.BASE_ID, c.PRICE1, r.LKM_REC_ID FROM DS_COLOR c JOIN DS_COLOR_REC r "
          "ON r.COLOR_ID = c.ID AND r.LKM_TP_ID = 1 WHERE c.ID = 2")
# The price the recipe as the file holds it gives.
RECIPE_PRICE = ("SELECT ROUND(SUM(cr.AM * lr.PRICE1 / 100)) FROM DS_COLOR_REC cr "
                "LEFT JOIN DS_LKM_REC lr ON lr.ID = cr.LKM_REC_ID WHERE cr.COLOR_ID = 2")


def database_with(change):
    def make(path):
        subprocess.run([arguments().makedb, path], check=True, stdout=subprocess.DEVNULL)
        with sqlite3.connect(path) as db:
            db.execute(change)
    return make


def read(day, sql):
    with sqlite3.connect(f"file:{day.db_path}?mode=ro", uri=True, timeout=5) as db:
        return db.execute(sql).fetchall()


def box_text(day, before, required=True):
    """The application box opened since before, its text as the clipboard gives it, answered;
    None when none came (required: a failure then)."""
    from boxes import copy_box
    if not required:
        # A box that may not come is looked for once the program is done with the input: the
        # bound then counts none of the time a loaded machine takes to get there.
        day.input_handled("the input before a box")
    try:
        # Not a drop-down list still closing: it bears the program's title too.
        box = new_window(day, before, BOX, "a box of the program", 10 if required else 3)
    except StepFailure:
        if required:
            raise
        return None
    check(box.title == APP_TITLE, f"the box is titled {box.title!r}")
    day.x.wait_focus(box, "the box")
    text = copy_box(day, "the stored values")
    day.shot("box")
    day.answer_window(box, "Return", "the box")
    settle(day.x)
    return text


def windows(day):
    return {w.id for w in day.x.windows()}


def cost(day):
    """К 12-05 costed for 1 kg on the catalogue's main recipe; the text of the box that follows,
    answered, or None."""
    open_tab(day, "TabSheetCatalog")
    day.click_tab("SAMAIN.PageControlRecipe", "TabSheetRecipeMain")
    day.select_colour("К 12-05")
    before = windows(day)
    calculate(day, "1")
    return box_text(day, before, required=False)


def start_and_cost(day):
    """The program started (its box answered) and К 12-05 costed; the text of the start box."""
    before = windows(day)
    day.start_program()
    told = box_text(day, before)
    cost(day)
    return told


def choose_next_base(day):
    """Down and Return in the base box's list; the text of the box that follows."""
    before = windows(day)
    day.drop_down("SAMAIN.DBLookupComboboxZkBase")
    day.x.key("Down", "Return")
    return box_text(day, before)


def stored_as_the_recipe_prices(day):
    """Waits for the base choice in the file; checks the base 2, its line and the price the
    recipe as written gives, with the program still running."""
    got = wait_until("the base choice stored",
                     lambda: not day.program.running() or
                     ((r := read(day, STORED)) != [(1, 137.0, 1)] and r), 20)
    check(day.program.running(), "the program ended after the base choice")
    price = read(day, RECIPE_PRICE)[0][0]
    check(got == [(2, price, 2)], f"stored {got}, not the base 2 on its line at {price}")
    return price


def sample_database(day):
    day.start_program()
    check(cost(day) is None, "a box after the calculation")
    before = windows(day)
    day.drop_down("SAMAIN.DBLookupComboboxZkBase")
    day.x.key("Down", "Return")
    stored_as_the_recipe_prices(day)
    text = box_text(day, before, required=False)
    check(text is None, f"a box after the base choice: {text!r}")
    check(day.program.running(), "the program ended after the base choice")


def type_key_as_text(day):
    start_and_cost(day)
    text = choose_next_base(day)
    check("DS_LKM_TP" in text and "ничего не записано" not in text,
          f"the box does not tell the type read as empty: {text!r}")
    check(stored_as_the_recipe_prices(day) == 142.0, "the price is not the recipe's as written")


def emptied_base_list(day):
    text = start_and_cost(day)
    for row in ("ID = 1", "ID = 2", "ID = 3"):
        check(f"строка \"{row}\", поле \"LKM_TP_ID\"" in text,
              f"the start box does not name {row}: {text!r}")
    text = choose_next_base(day)
    check("ничего не записано" in text, f"no refusal told: {text!r}")
    check(read(day, STORED) == [(1, 137.0, 1)], f"stored {read(day, STORED)} after the refusal")


if __name__ == "__main__":
    sys.exit(run([
        Case("the sample database", sample_database,
             "base, line and price stored together, the program going on"),
        Case("the type key of the base as text", type_key_as_text,
             "base, line and price stored together at 142",
             database=database_with("UPDATE DS_LKM_TP SET ID = 'abc' WHERE ID = 1")),
        Case("the base list emptied by unreadable groups", emptied_base_list,
             "told at start; none chosen is refused, nothing stored",
             database=database_with("UPDATE DS_LKM_REC SET LKM_TP_ID = 'abc' WHERE ID IN (1, 2, 3)")),
    ]))
