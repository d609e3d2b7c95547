#!/usr/bin/python3
# small_items.py - four small things a user sees, each read from the X server:
#   - the preview's export menu offers the PDF document once (its entries counted by walking
#     them with the arrow keys, each chosen and its dialog's caption read);
#   - a price copied out of the price list (Ctrl+C, read back with xclip) has no leading blank
#     and is the price the file holds;
#   - the search navigator's caption bar holds its caption and no button (no minimise, maximise
#     or close: the window manager draws no frame, the bar is the window's own, read from the
#     screen), it moves the navigator when dragged, and "Завершить" closes it;
#   - the preview's zoom list is wide enough for "Страница целиком".
#
#   small_items.py --vorenta EXE --makedb EXE --out DIR
import os
import re
import sqlite3
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from PIL import ImageFont  # noqa: E402

from day import check, text_width  # noqa: E402
from day_steps import (BOX, EXPORT_OPTIONS, PRICES, close_preview, code_criterion, copied_by, new_window,  # noqa: E402
                       open_preview, open_tab, preview_combo, window_ids)
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402
from xsession import eventually, read_until  # noqa: E402


def highlighted_row(day, menu):
    """The top of the highlighted entry of an open menu (its blue band at the left), or None."""
    x, y, w, h = menu.rect
    img = day.x.grab((x + 4, y, 1, h))
    blue = [yy for yy in range(h) if img.getpixel((0, yy))[2] > img.getpixel((0, yy))[0] + 40]
    return min(blue) if blue else None


def open_menu(day, form):
    before = {w.id for w in day.x.popups()}
    day.click(day.map().button(form, "Экспорт"))
    menu = day.x.wait_popup(before, "the export menu")
    settle(day.x, menu.rect)
    return menu


def menu_entries(day, form):
    """How many entries the export menu holds: Down walks them until the highlight comes round."""
    menu = open_menu(day, form)
    day.shot("export-menu")
    rows = []
    for _ in range(8):
        day.x.key("Down")
        # The highlight moves with each Down (round to the first entry after the last): read
        # until it has left where it was, or the bound passed (it stays: one entry, or none).
        last = rows[-1] if rows else None
        row = read_until(lambda: highlighted_row(day, menu), lambda r, last=last: r is not None and r != last)
        settle(day.x, menu.rect)
        if row in rows:
            break
        rows.append(row)
    day.x.key("Escape")
    day.x.wait_popup_closed(menu, "the menu to close")
    check(None not in rows and rows == sorted(rows), f"the menu's highlight moved {rows}")
    return len(rows)


def export_dialog_title(day, form, index):
    """Chooses the index-th entry of the export menu; the caption of the dialog it opens."""
    menu = open_menu(day, form)
    before = window_ids(day)
    day.x.key(*(["Down"] * (index + 1)), "Return")
    day.x.wait_popup_closed(menu, "the menu to close")
    dialog = new_window(day, before, EXPORT_OPTIONS + (BOX,), f"the dialog of export entry {index + 1}")
    settle(day.x, dialog.rect)
    day.shot(f"export-{index + 1}")
    day.answer_window(dialog, "Escape", f"the dialog of export entry {index + 1}")
    settle(day.x)
    return dialog.title


def export_menu_and_zoom(day):
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    win, form = open_preview(day, lambda: day.click("SAMAIN.BtnRecipePreview"), "recipe")
    try:
        count = menu_entries(day, form)
        titles = [export_dialog_title(day, form, i) for i in range(count)]
        pdf = [t for t in titles if "PDF" in t]
        check(count == 2 and len(pdf) == 1, f"the export menu's {count} entries open {titles}")
        zoom = preview_combo(day, form, ["100%", "По ширине", "Страница целиком", "75%", "50%"])
        lst = day.drop_down(zoom)
        day.shot("zoom-list")
        need = text_width("Страница целиком") + 8
        check(lst.rect[2] >= need, f"the zoom list is {lst.rect[2]} px wide, \"Страница целиком\" needs {need}")
        day.x.key("Return")   # the zoom it showed (Escape would close the preview too)
        day.x.wait_popup_closed(lst, "the zoom list to close")
        settle(day.x)
    finally:
        close_preview(day, win, form)


def copied_price(day):
    day.start_program()
    open_tab(day, "TabSheetPrice")
    day.click_cell(PRICES, "NM", 0)
    day.wait("the price list focused", lambda m: m.focus == PRICES)
    name = copied_by(day, "ctrl+c").strip()
    day.click_cell(PRICES, "PRICE1", 0)
    day.wait("the price current", lambda m: m.current_row(PRICES) == 0)
    price = copied_by(day, "ctrl+c")
    day.shot("price-copied")
    check(price and not price[0].isspace() and price.strip() == price.rstrip("\r\n"),
          f"the copied price is {price!r}")
    with sqlite3.connect(day.db_path) as db:
        held = db.execute("SELECT PRICE1 FROM DS_LKM_REC WHERE NM = ?", (name,)).fetchone()
    check(held, f"the file holds no product {name!r}")
    value = float(re.sub(r"\s", "", price).replace(",", "."))
    check(abs(value - held[0]) < 0.005, f"the copied price of {name} is {price!r}, the file holds {held[0]}")


NAVIGATOR = "   П о и с к"
BAR = 15   # the small caption's height, between borders of one pixel


def bold_width(text, size=11):
    """The width of text in the caption bar's font (DejaVu Sans Bold, 11 pixels)."""
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", size)
    return int(font.getlength(text))


def navigator_bar(day, nav):
    """What the navigator's caption bar shows, read from the screen: the bar's colour, and the
    columns (from the bar's left end) where anything else is drawn on it."""
    x, y, w, h = nav.rect
    img = day.x.grab((x + 1, y + 1, w - 2, BAR))
    colour = img.getpixel((img.width - 3, BAR // 2))
    drawn = sorted({px for px in range(img.width) for py in range(BAR) if img.getpixel((px, py)) != colour})
    return colour, drawn


def check_navigator_bar(day, nav):
    x, y, w, h = nav.rect
    check(nav.frame == nav.rect, f"the window manager frames the navigator: frame {nav.frame}, window {nav.rect}")
    client = day.map().forms["SAFind"][2]
    check(client[:2] == (x + 1, y + 1 + BAR) and client[2:] == (260, 96),
          f"the navigator's client area {client} is not under a bar of {BAR} at {nav.rect[:2]}")
    colour, drawn = navigator_bar(day, nav)
    check(colour == (10, 36, 106), f"the navigator's bar is {colour}, not the active caption's blue")
    # The caption's letters, and nothing else: no button at the bar's right end or anywhere.
    first, last = 3 + bold_width("   ") - 2, 3 + bold_width(NAVIGATOR) + 2
    check(len(drawn) > 20 and first <= drawn[0] and drawn[-1] <= last,
          f"the bar draws on columns {drawn[:3]}...{drawn[-3:]}, the caption takes {first} to {last}")
    check(nav.title == NAVIGATOR, f"the navigator is titled {nav.title!r}")


def navigator_buttons(day):
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    code_criterion(day, "К1")
    day.click("SAMAIN.BtnSearch")
    nav = day.x.wait_window(NAVIGATOR)
    eventually(lambda: check_navigator_bar(day, nav))
    settle(day.x)
    day.shot("navigator")
    # Dragged by its bar, it moves with the pointer: the button goes up once the navigator has
    # followed the pointer to the drag's end, and it stays there.
    x, y = nav.rect[:2]

    def at_end():
        w = day.x.window(NAVIGATOR)
        return w if w and abs(w.rect[0] - x - 80) <= 4 and abs(w.rect[1] - y - 60) <= 4 else None
    day.x.drag((x + 120, y + 8), (x + 120 + 80, y + 8 + 60), arrived=at_end, what="the navigator's bar")
    settle(day.x)
    moved = read_until(lambda: day.x.window(NAVIGATOR), lambda w: w and at_end(), 10)
    check(moved, "the navigator is gone after the drag")
    day.shot("navigator-moved")
    check(abs(moved.rect[0] - x - 80) <= 4 and abs(moved.rect[1] - y - 60) <= 4,
          f"the navigator went from {(x, y)} to {moved.rect[:2]}, dragged by (80, 60)")
    day.wait("the program to know where the navigator is",
             lambda m: m.forms["SAFind"][2][:2] == (moved.rect[0] + 1, moved.rect[1] + 1 + BAR))
    eventually(lambda: check_navigator_bar(day, moved))
    day.click("SAFind.BtnDone")
    day.x.wait_no_window(NAVIGATOR)


if __name__ == "__main__":
    sys.exit(run([
        Case("the preview's export menu and zoom list", export_menu_and_zoom,
             "the PDF document once, \"Страница целиком\" whole"),
        Case("a copied price", copied_price, "no leading blank, the file's price"),
        Case("the search navigator's bar", navigator_buttons,
             "its caption alone on a bar of its own, moved by it, closed by \"Завершить\""),
    ]))
