#!/usr/bin/python3
# small_screen_keys.py - the keyboard on a screen of 1024x768, where the main window shows a part
# of its controls and scrolls: every control Tab reaches comes into view, and a grid cell Tab
# moves to is brought into view, so what is typed goes where the user sees it. Read back: the
# focused control or cell on the screen, the typed text in the cell, the value in the file.
#
#   small_screen_keys.py --vorenta EXE --makedb EXE --out DIR
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import check, dark_pixels, inset  # noqa: E402
from day_steps import PRICES, open_tab  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402
from xsession import read_until, wait_until  # noqa: E402

# "Паста красная 1 л" (500) in the price list, sorted by type and name.
RED_PASTE_ROW = 4


def stored(day, sql):
    with sqlite3.connect(f"file:{day.db_path}?mode=ro", uri=True, timeout=2) as db:
        return [tuple(r) for r in db.execute(sql).fetchall()]


def wait_stored(day, what, sql, expected, timeout=20.0):
    def holds():
        try:
            return stored(day, sql) == expected
        except sqlite3.OperationalError:   # the program is writing: look again
            return False
    wait_until(f"{what} in the file ({sql} giving {expected}; it gives {stored(day, sql)})", holds, timeout)


def wholly_inside(rect, clip):
    x, y, w, h = rect
    cx, cy, cw, ch = clip
    return w > 0 and h > 0 and cx <= x and cy <= y and x + w <= cx + cw and y + h <= cy + ch


def cell_shown(day, m, field, row):
    """Whether some of the cell shows on the screen (it can be clicked)."""
    x, y, w, h = day.cell(PRICES, field, row, m)
    cx, cy, cw, ch = m.clips.get(PRICES, (0, 0, 0, 0))
    return x < cx + cw and cx < x + w and y < cy + ch and cy < y + h


def cell_in_view(day, m, field, row):
    """The cell's rectangle on the screen when the grid's parents leave it wholly in view."""
    cols = m.columns.get(PRICES, {})
    if field not in cols or row >= len(m.rows.get(PRICES, [])):
        return None
    rect = day.cell(PRICES, field, row, m)
    return rect if wholly_inside(rect, m.clips.get(PRICES, (0, 0, 0, 0))) else None


def price_typed_after_tab(day):
    day.start_program()
    open_tab(day, "TabSheetPrice")
    m = day.wait("the price list", lambda m: m.showing(PRICES))
    check(cell_shown(day, m, "COMMENT", RED_PASTE_ROW), "the remark of Паста красная 1 л is not shown at start")
    check(cell_in_view(day, m, "PRICE1", RED_PASTE_ROW) is None,
          "the price column is in view at start: nothing here needs scrolling")
    day.click_cell(PRICES, "COMMENT", RED_PASTE_ROW)
    day.wait("the remark's row current", lambda m: m.current_row(PRICES) == RED_PASTE_ROW)
    day.shot("remark-clicked")
    day.x.key("Tab")
    # The window scrolls the price cell, now the current one, into view.
    m = day.wait("the price cell brought into view",
                 lambda m: cell_in_view(day, m, "PRICE1", RED_PASTE_ROW) is not None)
    day.shot("price-after-tab")
    cell = inset(cell_in_view(day, m, "PRICE1", RED_PASTE_ROW))
    before = day.x.grab(cell)
    day.x.type("777")
    wait_until("777 shown in the price cell",
               lambda: day.x.grab(cell).tobytes() != before.tobytes() and dark_pixels(day.x.grab(cell)) > 5)
    day.shot("price-typed")
    day.x.key("Return")
    wait_stored(day, "the typed price", "SELECT PRICE1 FROM DS_LKM_REC WHERE ID=5", [(777.0,)])
    m = day.map()
    check(cell_in_view(day, m, "PRICE1", RED_PASTE_ROW) is not None, "the price cell left the view after Enter")
    day.shot("price-stored")


def focused_in_view(m):
    """The focused control of the main window and whether its parents leave it wholly in view."""
    name = m.focus
    if not name or not name.startswith("SAMAIN.") or name not in m.controls:
        return name, None
    return name, m.clips.get(name) == m.controls[name][3]


def current_cell_in_view(m, grid):
    """Whether the first cell of the grid's current row (where Tab enters it) lies wholly in view."""
    row = m.current_row(grid)
    columns = m.columns.get(grid, {})
    if row is None or not columns:
        return False
    x, w = min(columns.values())
    y, h, _ = m.rows[grid][row]
    return wholly_inside((x, y, w, h), m.clips.get(grid, (0, 0, 0, 0)))


def tab_stops_in_view(day):
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    day.click("SAMAIN.DBNumberEditZkX")
    day.wait("the quantity focused", lambda m: m.focus and m.focus.startswith("SAMAIN.DBNumberEditZkX"))
    seen = []
    # Up to the recipe's grid, where Tab goes on from cell to cell.
    while "SAMAIN.DBGridZkColorRec" not in seen:
        check(len(seen) < 15, f"Tab never reached the recipe's grid (it reached {seen})")
        last = day.map().focus
        day.x.key("Tab")
        day.wait(f"Tab {len(seen) + 1} to move the focus", lambda m: m.focus != last)

        def shown(m):
            name, in_view = focused_in_view(m)
            if name == "SAMAIN.DBGridZkColorRec":
                # A grid larger than the view shows its current cell.
                in_view = current_cell_in_view(m, name)
            return name, in_view
        # The view scrolls after the focus has moved: read until it shows the control.
        m = read_until(day.map, lambda m: shown(m)[1] is not False)
        name, in_view = shown(m)
        seen.append(name)
        settle(day.x)
        day.shot(f"tab-{len(seen)}")
        check(in_view is not False, f"Tab {len(seen)} focused {name}, which lies outside the view "
                                    f"(at {m.controls.get(name, (0, 0, 0, None))[3]}, shown {m.clips.get(name)})")
    check("SAMAIN.DBLookupComboboxZkBase" in seen,
          f"Tab never reached the base material box (it reached {seen})")
    # The base stays as it was: nothing was chosen.
    wait_stored(day, "К 10-01's base", "SELECT BASE_ID, PRICE1 FROM DS_COLOR WHERE ID=1", [(1, 154.0)])


if __name__ == "__main__":
    sys.exit(run([
        Case("a price typed after Tab from the remark", price_typed_after_tab,
             "the price cell is scrolled into view, the typed 777 shows and is stored"),
        Case("Tab through the catalogue", tab_stops_in_view,
             "each control Tab reaches is scrolled into view"),
    ], 1024, 768))
