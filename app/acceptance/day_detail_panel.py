# day_detail_panel.py - a step of the day in the order list's colours: the recipe panel opened
# by the box at the left of a colour's row, a remark typed into the colour's row while the panel
# is open under it, then a quantity typed into a recipe line inside the panel. The row's cell
# editor must stay on the row and leave the panel (and its lines) to be seen and typed into.
# Order 2's first colour is used: a later step deletes it whole, so nothing typed here reaches
# another step's checks; what was typed is read back from the screen.
from day import STEPS, check, step
from day_steps import LINES, TOPS, select_order, typed_visible
from program import settle
from xsession import eventually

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
    settle(day.x)
    day.shot("recipe-panel-typed")
    check(day.map().showing(LINES), "the recipe panel closed while typing")
    click_box(day, 0)
    day.wait("the recipe panel closed", lambda m: not m.showing(LINES))
    check(day.map().showing(TOPS), "the colours' grid is gone")


# The step runs right after the day's first typing into order lines.
STEPS.insert(next(i for i, s in enumerate(STEPS) if s.name == AFTER) + 1, STEPS.pop())
