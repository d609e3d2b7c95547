#!/usr/bin/python3
# small_items.py - four small things a user sees, each read from the X server:
#   - the preview's export menu offers the PDF document once (its entries counted by walking
#     them with the arrow keys, each chosen and its dialog's caption read);
#   - a price copied out of the price list (Ctrl+C, read back with xclip) has no leading blank
#     and is the price the file holds;
#   - the search navigator's window asks the window manager for no minimise and no maximise
#     (its _MOTIF_WM_HINTS, read with xprop);
#   - the preview's zoom list is wide enough for "Страница целиком".
#
#   small_items.py --vorenta EXE --makedb EXE --out DIR
import os
import re
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import check, text_width  # noqa: E402
from day_steps import (PRICES, clipboard, close_preview, code_criterion, new_window,  # noqa: E402
                       open_preview, open_tab, preview_combo, window_ids)
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402
from xsession import wait_until  # noqa: E402


def highlighted_row(day, menu):
    """The top of the highlighted entry of an open menu (its blue band at the left), or None."""
    x, y, w, h = menu.rect
    img = day.x.grab((x + 4, y, 1, h))
    blue = [yy for yy in range(h) if img.getpixel((0, yy))[2] > img.getpixel((0, yy))[0] + 40]
    return min(blue) if blue else None


def open_menu(day, form):
    before = {w.id for w in day.x.popups()}
    day.click(day.map().button(form, "Экспорт"))
    menu = wait_until("the export menu", lambda: next((w for w in day.x.popups() if w.id not in before), None), 10)
    settle(day.x, menu.rect)
    return menu


def menu_entries(day, form):
    """How many entries the export menu holds: Down walks them until the highlight comes round."""
    menu = open_menu(day, form)
    day.shot("export-menu")
    rows = []
    for _ in range(8):
        day.x.key("Down")
        settle(day.x, menu.rect)
        row = highlighted_row(day, menu)
        if row in rows:
            break
        rows.append(row)
    day.x.key("Escape")
    wait_until("the menu to close", lambda: all(w.id != menu.id for w in day.x.popups()))
    check(None not in rows and rows == sorted(rows), f"the menu's highlight moved {rows}")
    return len(rows)


def export_dialog_title(day, form, index):
    """Chooses the index-th entry of the export menu; the caption of the dialog it opens."""
    menu = open_menu(day, form)
    before = window_ids(day)
    day.x.key(*(["Down"] * (index + 1)), "Return")
    wait_until("the menu to close", lambda: all(w.id != menu.id for w in day.x.popups()))
    dialog = new_window(day, before, f"the dialog of export entry {index + 1}")
    settle(day.x, dialog.rect)
    day.shot(f"export-{index + 1}")
    day.x.key("Escape")
    day.x.wait_no_window(dialog.title)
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
        wait_until("the zoom list to close", lambda: all(w.id != lst.id for w in day.x.popups()))
        settle(day.x)
    finally:
        close_preview(day, win, form)


def copied_price(day):
    day.start_program()
    open_tab(day, "TabSheetPrice")
    day.click_cell(PRICES, "NM", 0)
    day.wait("the price list focused", lambda m: m.focus == PRICES)
    day.x.key("ctrl+c")
    settle(day.x)
    name = clipboard().strip()
    day.click_cell(PRICES, "PRICE1", 0)
    day.x.key("ctrl+c")
    settle(day.x)
    price = clipboard()
    day.shot("price-copied")
    check(price and not price[0].isspace() and price.strip() == price.rstrip("\r\n"),
          f"the copied price is {price!r}")
    with sqlite3.connect(day.db_path) as db:
        held = db.execute("SELECT PRICE1 FROM DS_LKM_REC WHERE NM = ?", (name,)).fetchone()
    check(held, f"the file holds no product {name!r}")
    value = float(re.sub(r"\s", "", price).replace(",", "."))
    check(abs(value - held[0]) < 0.005, f"the copied price of {name} is {price!r}, the file holds {held[0]}")


def x_property(wid, name):
    return subprocess.run(["xprop", "-id", str(wid), name], capture_output=True, text=True,
                          check=True).stdout


def motif_hint_offers(field, minimise, maximise, given):
    """Whether the Motif hints' field (functions or decorations) offers minimise or maximise;
    bit 0 of a field turns its meaning round (everything but the bits set)."""
    if not given:
        return None
    both = minimise | maximise
    return (field & both) != both if field & 1 else (field & both) != 0


def navigator_buttons(day):
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    code_criterion(day, "К1")
    day.click("SAMAIN.BtnSearch")
    nav = day.x.wait_window("   П о и с к")
    settle(day.x)
    day.shot("navigator")
    hints = x_property(nav.id, "_MOTIF_WM_HINTS")
    numbers = [int(n, 0) for n in re.findall(r"0x[0-9a-fA-F]+|\d+", hints.split("=", 1)[-1])]
    check(len(numbers) >= 3, f"the navigator sets no _MOTIF_WM_HINTS: {hints!r}")
    flags, functions, decorations = numbers[:3]
    # Functions: minimise 8, maximise 16; decorations: minimise 32, maximise 64.
    offers = [motif_hint_offers(functions, 8, 16, flags & 1),
              motif_hint_offers(decorations, 32, 64, flags & 2)]
    check(any(o is not None for o in offers) and not any(offers),
          f"the navigator asks the window manager for minimise or maximise: {hints!r}")
    # What the window manager makes of it (openbox keeps both for a sizeable utility window
    # whatever the hints say): told, not judged.
    allowed = x_property(nav.id, "_NET_WM_ALLOWED_ACTIONS")
    kept = [a for a in ("MINIMIZE", "MAXIMIZE_HORZ") if "_NET_WM_ACTION_" + a in allowed]
    print(f"      (the window manager offers {kept or 'neither'} on the navigator)")
    day.click("SAFind.BtnDone")
    day.x.wait_no_window(nav.title)


if __name__ == "__main__":
    sys.exit(run([
        Case("the preview's export menu and zoom list", export_menu_and_zoom,
             "the PDF document once, \"Страница целиком\" whole"),
        Case("a copied price", copied_price, "no leading blank, the file's price"),
        Case("the search navigator's buttons", navigator_buttons, "no minimise, no maximise asked for"),
    ]))
