#!/usr/bin/python3
# small_screen_focus.py - the main window on a screen of 1024x768 under a window manager, by the
# keyboard and by the boxes it shows:
#   - at start the window shows its top: the picture strip across it is on the screen, though the
#     colour grid that has the focus is taller than the window's view;
#   - the page turned (Ctrl+Tab, Ctrl+Shift+Tab, "В заказ" answered and cancelled) hands the
#     focus to the page shown: the control it had there, else its first; a key pressed next acts
#     there, read back from the screen and the control map;
#   - 300 digits pasted into "Заказ №": the box wraps its text inside the screen and shows all of
#     it (the lines of ink on the screen as long as the text).
#
#   small_screen_focus.py --vorenta EXE --makedb EXE --out DIR
import os
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boxes import read_box  # noqa: E402
from day import check, text_width  # noqa: E402
from day_paste import to_clipboard  # noqa: E402
from day_steps import BOX, CAT, ORDERS, box_text, calculate, new_window, on_screen, select_order, window_ids  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402

STRIP = "SAMAIN.ImageTop"


def start_shows_the_top(day):
    day.start_program()
    g = day.x.root.get_geometry()
    check((g.width, g.height) == (1024, 768), f"the X server's screen is {g.width}x{g.height}")
    m = day.wait("the catalogue's colours", lambda m: len(m.rows.get(CAT, [])) == 8)
    settle(day.x)
    day.shot("start")
    check(m.focus == CAT, f"the focus at start is on {m.focus}, not the colour grid")
    # The strip shows from its top left, its whole height (it is wider than the screen), its
    # picture on the screen, the grid below it.
    strip = m.rect(STRIP)
    x, y, w, h = m.clips.get(STRIP, (0, 0, 0, 0))
    check((x, y, h) == (strip[0], strip[1], strip[3]) and w > 900,
          f"the picture strip {strip} is cut to {m.clips.get(STRIP)}")
    picture = day.x.grab((x, y, w, h))
    colours = len(set(picture.getdata()))
    check(colours > 8, f"the strip's place on the screen shows {colours} colours, not the picture")
    check(m.rect(CAT)[1] >= strip[1] + strip[3], f"the colour grid {m.rect(CAT)} lies over the strip {strip}")


def focus_on(m, page):
    """The focused control when it lies on page (a "FORM.NAME" of the map), else None."""
    name = m.focus
    return name if name and m.showing(page) and m.showing(name) else None


def down_moves(day, grid, what):
    """Down moves grid's current row: the keys reach the grid."""
    row = day.current_row(grid)
    day.x.key("Down")
    day.wait(f"Down to move {what}'s current row from {row}", lambda m: m.current_row(grid) not in (row, None))


def typed_lands(day, name, keys):
    """keys typed now reach the edit name: it holds them (copied out of it as a user would)."""
    day.x.type(keys)
    day.input_handled(f"typing {keys!r}")
    got = box_text(day, name)
    check(keys in got, f"{keys!r} typed after the page turned left {name} holding {got!r}")


def keys_follow_the_pages(day):
    """Ctrl+Tab from the quantity (a grid keeps Ctrl+Tab to leave itself): each page shown takes
    the focus, the first time on its first control, later on the one it had there."""
    day.start_program()
    day.wait("the catalogue's colours", lambda m: len(m.rows.get(CAT, [])) == 8)
    quantity = "SAMAIN.DBNumberEditZkX"
    day.focus_text(quantity)
    day.wait("the quantity focused", lambda m: m.focus == quantity)
    day.x.key("ctrl+Tab")
    m = day.wait("ctrl+Tab: the focus on the orders page", lambda m: focus_on(m, "SAMAIN.TabSheetOrders"))
    settle(day.x)
    day.shot("orders-after-ctrl-tab")
    check(m.focus == ORDERS, f"Ctrl+Tab put the focus on {m.focus}, not the order list, the page's first control")
    down_moves(day, ORDERS, "the order list")
    number = "SAMAIN.DBEditZkOrdNUM"
    day.click(number)
    day.wait("the order's number focused", lambda m: m.focus == number)
    day.x.key("ctrl+Tab")
    m = day.wait("ctrl+Tab: the focus on the price page", lambda m: focus_on(m, "SAMAIN.TabSheetPrice"))
    first_on_prices = m.focus
    settle(day.x)
    day.shot("prices-after-ctrl-tab")
    day.x.key("ctrl+Tab")
    m = day.wait("ctrl+Tab: the focus back on the quantity", lambda m: focus_on(m, "SAMAIN.TabSheetCatalog"))
    check(m.focus == quantity, f"back on the catalogue the focus is on {m.focus}, not the quantity it had")
    typed_lands(day, quantity, "12")
    for keys, page, had in (("ctrl+shift+Tab", "SAMAIN.TabSheetPrice", first_on_prices),
                            ("ctrl+shift+Tab", "SAMAIN.TabSheetOrders", number)):
        day.x.key(keys)
        m = day.wait(f"{keys}: the focus on {page}", lambda m: focus_on(m, page))
        check(m.focus == had, f"{keys} put the focus on {m.focus}, not {had} it had on {page}")
    settle(day.x)
    day.shot("orders-after-ctrl-shift-tab")


def put_into_order_hands_over_the_focus(day):
    day.start_program()
    day.wait("the catalogue's colours", lambda m: len(m.rows.get(CAT, [])) == 8)
    for answer, page, what in (("SAOrdAdd.BtnCancel", "SAMAIN.TabSheetCatalog", "cancelled"),
                               ("SAOrdAdd.BtnOk", "SAMAIN.TabSheetOrders", "a new order")):
        calculate(day, "10")
        day.click("SAMAIN.bbtnOrd")
        dialog = day.x.wait_window("В заказ")
        day.wait("the dialog", lambda m: m.forms.get("SAOrdAdd", (0, 0))[1])
        day.click("SAOrdAdd.rbtnCh1")
        day.click(answer)
        day.x.wait_no_window(dialog.title)
        m = day.wait(f"the focus on {page} after {what}", lambda m: focus_on(m, page))
        settle(day.x)
        day.shot(f"after-{what}")
        if page == "SAMAIN.TabSheetOrders":
            check(m.focus == ORDERS, f"after {what} the focus is on {m.focus}, not the order list")
            down_moves(day, ORDERS, "the order list")
        else:
            check(m.focus == "SAMAIN.bbtnOrd", f"after {what} the focus is on {m.focus}, not \"В заказ\"")
    with sqlite3.connect(day.db_path) as db:
        nums = sorted(n for (n,) in db.execute("SELECT NUM FROM DR_ORD"))
    check(nums == [1, 2, 7, 8], f"the orders are numbered {nums}")


def text_lines(image, limit=110):
    """The widths of ink of the image's lines of text (bands of rows with dark pixels)."""
    w, h = image.size
    px = image.load()
    dark = [[x for x in range(w) if max(px[x, y]) < limit] for y in range(h)]
    lines, band = [], []
    for row in dark + [[]]:
        if row:
            band.extend(row)
        elif band:
            lines.append(max(band) - min(band) + 1)
            band = []
    return lines


def long_number_box(day):
    day.start_program()
    select_order(day, 7)
    day.focus_text("SAMAIN.DBEditZkOrdNUM")
    digits = "9" * 300
    to_clipboard(day, digits)
    day.x.key("ctrl+v")
    before = window_ids(day)
    day.x.key("Return")
    box = new_window(day, before, BOX, "the box of the number", 20)
    settle(day.x)
    on_screen(day, box, "the box of 300 digits")
    x, y, w, h = box.rect
    check(w <= 1024 * 3 // 4, f"the box is {w} px wide: across the screen")
    lines = text_lines(day.x.grab((x, y, w, h - 45)))   # the text, above the buttons
    check(sum(lines) >= text_width(digits) * 9 // 10,
          f"the box shows lines of {lines} px, not the {text_width(digits)} px of the digits")
    text = read_box(day, "the number", title=box.title)
    check(digits in text, f"the box does not tell the whole number: {text!r}")
    with sqlite3.connect(day.db_path) as db:
        nums = sorted(n for (n,) in db.execute("SELECT NUM FROM DR_ORD"))
    check(nums == [1, 2, 7], f"the orders are numbered {nums}")


if __name__ == "__main__":
    sys.exit(run([
        Case("a start on a 1024x768 screen", start_shows_the_top, "the window shows its top, the strip on the screen"),
        Case("the keys follow the pages", keys_follow_the_pages,
             "Ctrl+Tab and Ctrl+Shift+Tab hand the focus to the page shown"),
        Case("the put into an order", put_into_order_hands_over_the_focus,
             "answered or cancelled, the page in front has the focus"),
        Case("300 digits pasted into the order number", long_number_box,
             "the box wraps inside the screen and shows the whole number"),
    ], 1024, 768))
