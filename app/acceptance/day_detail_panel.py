# day_detail_panel.py - a step of the day in the order list's colours: the recipe panel opened
# by the box at the left of a colour's row, a remark typed into the colour's row while the panel
# is open under it, then a quantity typed into a recipe line inside the panel. The row's cell
# editor must stay on the row and leave the panel (and its lines) to be seen and typed into.
# Order 2's first colour is used: a later step deletes it whole, so nothing typed here reaches
# another step's checks; what was typed is read back from the screen. A second step does the
# same by the keyboard alone: the panel opened by the numpad's plus, entered by Down and
# Ctrl+Down, a quantity typed into a recipe line, read back from the database file; then the
# numpad's star, as X sends it (the key and the "*" it types), opens and closes the panel over
# the colour's remark and types nothing there: the file keeps the colour as it was.
import sqlite3

from day import STEPS, check, step
from day_steps import LINES, TOPS, select_order, typed_visible
from program import settle
from xsession import eventually, wait_until

AFTER = "typing into order lines"
BOX = 18          # the width of the strip holding the panel's box, left of the first column


def panel_shown(day):
    m = day.map()
    return m.showing(LINES) and m.rect(LINES)[3] > 40


def click_box(day, row):
    """The box of a row: the middle of the strip left of the first column's text."""
    x, y, w, h = day.cell(TOPS, "COLOR", row)
    day.x.click(x - BOX // 2, y + h // 2)


@step("recipe panel open while a quantity is typed", faults=[5])
def recipe_panel_typing(day):
    select_order(day, 2)
    click_box(day, 0)
    day.wait("the recipe panel open under the colour", lambda m: m.showing(LINES))
    eventually(lambda: check(panel_shown(day), "the recipe lines are not on the screen"))
    settle(day.x)
    lx, ly, lw, lh = day.map().rect(LINES)
    # The part of the lines under the colour's remark column, where its editor would reach down.
    x, _, w, _ = day.cell(TOPS, "COMMENT", 0)
    left, right = max(lx + 2, x), min(lx + lw - 2, x + w)
    under = (left, ly + 2, right - left, min(lh - 4, 120)) if right > left else (lx + 2, ly + 2, lw - 4, lh - 4)
    lines_before = day.x.grab(under)
    # A remark typed into the colour's own row: its editor stays in the row.
    typed_visible(day, TOPS, "COMMENT", 0, "urgent")
    row_x, row_y, row_w, row_h = day.cell(TOPS, "COMMENT", 0)
    check(ly >= row_y + row_h - 1, f"the recipe panel ({ly}) starts inside the colour's row "
          f"({row_y}..{row_y + row_h})")
    check(day.map().rect(LINES)[1] == ly, "the recipe panel moved while the remark was typed")
    check(day.x.grab(under).tobytes() == lines_before.tobytes(),
          "the colour's cell editor covers the recipe lines")
    day.x.key("Return")
    settle(day.x)
    # Saving the remark refreshes the colours, which closes the panel: its box opens it again.
    if not day.map().showing(LINES):
        click_box(day, 0)
        day.wait("the recipe panel open again", lambda m: m.showing(LINES))
        settle(day.x)
    # A quantity typed into the first recipe line inside the panel.
    typed_visible(day, LINES, "AM", 0, "37")
    day.x.key("Return")
    m = day.input_handled("Return in the recipe panel")
    settle(day.x)
    day.shot("recipe-panel-typed")
    check(m.showing(LINES), "the recipe panel closed while typing")
    click_box(day, 0)
    day.wait("the recipe panel closed", lambda m: not m.showing(LINES))
    check(day.map().showing(TOPS), "the colours' grid is gone")


def order_line_amounts(day, num):
    """Each recipe line of order num: its id and amount, as the file holds them."""
    with sqlite3.connect(f"file:{day.db_path}?mode=ro", uri=True, timeout=2) as db:
        return dict(db.execute("SELECT r.RID, r.AM FROM DR_ORD_REC r JOIN DR_ORD o ON o.ID=r.ORD_ID "
                               f"WHERE o.NUM={num}").fetchall())


def focus_is(day, name, what):
    day.wait(what, lambda m: m.focus == name)


@step("recipe panel by the keyboard", faults=[16])
def recipe_panel_keys(day):
    select_order(day, 2)
    day.click_cell(TOPS, "COLOR", 0)
    focus_is(day, TOPS, "the colours' grid focused")
    if day.map().showing(LINES):   # the panel of an earlier step still open: closed by the numpad
        day.x.key("KP_Subtract")
        day.wait("the recipe panel closed by numpad minus", lambda m: not m.showing(LINES))
    day.x.key("KP_Add")
    day.wait("the recipe panel opened by numpad plus", lambda m: m.showing(LINES))
    check(day.map().focus == TOPS, "numpad plus took the focus from the colours")
    day.x.key("Down")
    focus_is(day, LINES, "Down entering the recipe lines")
    check(day.current_row(TOPS) == 0, "Down moved off the colour instead of entering its panel")
    day.shot("recipe-panel-entered-by-down")
    # The amount column of the first line, reached by Home and Right.
    cols = day.map().columns[LINES]
    order = sorted(cols, key=lambda f: cols[f][0])
    check("AM" in order, f"the recipe lines show no amount column ({order})")
    before = order_line_amounts(day, 2)
    day.x.key("Home", *(["Right"] * order.index("AM")))
    settle(day.x)
    day.x.type("42")
    day.x.key("Return")

    def one_line_typed():
        after = order_line_amounts(day, 2)
        changed = {rid: am for rid, am in after.items() if before.get(rid) != am}
        return changed if list(changed.values()) == [42.0] else None
    try:
        wait_until("the typed amount in the file", one_line_typed, 20)
    except Exception:
        after = order_line_amounts(day, 2)
        check(False, f"42 typed into a recipe line: the file went from {before} to {after}")
    settle(day.x)
    day.shot("recipe-line-typed-by-keys")
    # Ctrl+Up leaves the panel for the colours; Ctrl+Down opens it (saving may have closed it)
    # and enters it again, where Down walks the lines.
    day.x.key("ctrl+Up")
    focus_is(day, TOPS, "Ctrl+Up back to the colours")
    day.x.key("ctrl+Down")
    day.wait("Ctrl+Down opening the recipe panel", lambda m: m.showing(LINES))
    focus_is(day, LINES, "Ctrl+Down entering the recipe lines")
    check(day.current_row(TOPS) == 0, "Ctrl+Down moved off the colour")
    if day.grid_rows(LINES) > 1:
        first = day.current_row(LINES)
        day.x.key("Down")
        day.wait("Down to the next recipe line", lambda m: m.current_row(LINES) == first + 1)
    day.x.key("ctrl+Up")
    focus_is(day, TOPS, "Ctrl+Up back to the colours again")
    day.x.key("KP_Subtract")
    day.wait("the recipe panel closed by numpad minus", lambda m: not m.showing(LINES))
    day.shot("recipe-panel-closed-by-keys")
    star_on_the_remark(day)


def order_colours(day, num):
    """Each colour of order num with its remark, as the file holds them."""
    with sqlite3.connect(f"file:{day.db_path}?mode=ro", uri=True, timeout=2) as db:
        return db.execute("SELECT t.TID, t.COMMENT FROM DR_ORD_TOP t JOIN DR_ORD o ON o.ID=t.ORD_ID "
                          f"WHERE o.NUM={num} ORDER BY t.TID").fetchall()


def star_on_the_remark(day):
    before = order_colours(day, 2)
    day.click_cell(TOPS, "COMMENT", 0)
    focus_is(day, TOPS, "the colour's remark focused")
    day.x.key("KP_Multiply")
    day.wait("the recipe panel opened by numpad star", lambda m: m.showing(LINES))
    check(day.map().focus == TOPS, "numpad star took the focus from the colours")
    day.shot("recipe-panel-opened-by-star")
    day.x.key("KP_Multiply")
    day.wait("the recipe panel closed by numpad star", lambda m: not m.showing(LINES))
    check(day.map().focus == TOPS, "numpad star left the colours")
    # Another order: a cell editor the star had opened would be stored now.
    select_order(day, 8)
    settle(day.x)
    after = order_colours(day, 2)
    check(after == before, f"numpad star on the remark wrote to the colours: {before} became {after}")


# The steps run right after the day's first typing into order lines, the mouse's first.
for _ in range(2):
    STEPS.insert(next(i for i, s in enumerate(STEPS) if s.name == AFTER) + 1, STEPS.pop())
