#!/usr/bin/python3
# preview_keys_after_tools.py - the preview's keys after the commands of its tool bar, given as a
# user gives them: the colour price list is previewed and saved, a copy of the file with its page
# four times over is opened, then the tool buttons "Открыть" and "Сохранить" are clicked and
# their file dialogs cancelled with Escape and answered with a file, and "Печать" is clicked on
# a machine without a printer (its box answered). After each, End shows the last page and Home
# the first again, as it was, without a click on the page. Escape closes the preview and "Выход"
# ends the program.
#
#   preview_keys_after_tools.py --vorenta EXE --makedb EXE --out DIR
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boxes import check_russian, read_box  # noqa: E402
from day import check  # noqa: E402
from day_steps import (BOX, close_program, new_window, open_preview, open_tab, price_menu,  # noqa: E402
                       type_checked, window_ids)
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402
from xsession import read_until, wait_until  # noqa: E402

NO_PRINTER = "В вашей системе не установлено принтеров"


def preview_face(day, win):
    """The pages and their scroll bar: the window without its tool bar and status bar (a button
    the pointer rests on looks raised)."""
    x, y, w, h = win.rect
    return day.x.grab((x, y + 40, w, h - 70)).tobytes()


def four_pages(saved, path):
    """The saved file with its one page four times over."""
    with open(saved, encoding="utf-8") as f:
        text = f.read()
    page = re.search(r"<page0\b.*?</page0>", text, re.S)
    check(page, f"{saved} holds no page")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:page.end()] + page.group(0) * 3 + text[page.end():])


def keys_move_the_page(day, win, first, after):
    """End shows another part of the report, Home the first page as it was: the keys reach the
    preview without a click on it."""
    day.x.key("End")
    face = read_until(lambda: preview_face(day, win), lambda f: f != first, 15)
    day.shot(f"end-after-{after}")
    check(face != first, f"after {after} End does not move the preview: the focus is on {day.map().focus}")
    check("TvqrPreview" in day.map().focus, f"after {after} the focus is on {day.map().focus}")
    day.x.key("Home")
    face = read_until(lambda: preview_face(day, win), lambda f: f == first, 15)
    day.shot(f"home-after-{after}")
    check(face == first, f"after {after} Home does not bring the first page back")


def file_dialog(day, form, caption, answer, what):
    """Clicks the tool button with the caption; the file dialog it opens gets Escape, or the
    path typed and Return."""
    before = window_ids(day)
    button = day.map().button(form, caption)
    check(button, f"the preview shows no button \"{caption}\"")
    day.click(button)
    dialog = new_window(day, before, BOX, f"the file dialog of {what}")
    settle(day.x, dialog.rect)
    day.x.wait_focus(dialog, f"the file dialog of {what}")
    if answer:
        type_checked(day, answer, f"the file dialog of {what}")
    day.shot(f"dialog-{what}")
    day.x.key("Return" if answer else "Escape")
    wait_until(f"the file dialog of {what} to close", lambda: dialog.id not in window_ids(day), 30)
    day.input_handled(f"the file dialog of {what}")   # the file opened is shown, not the page before
    settle(day.x)


def keys_after_tools(day):
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    win, form = open_preview(day, lambda: price_menu(day, 0, "SAMAIN.BtnPriceReports1"), "price")
    saved = os.path.join(day.workdir, "price.vt3")
    file_dialog(day, form, "Сохранить", saved, "save")
    pages = os.path.join(day.workdir, "pages.vt3")
    four_pages(day.written(saved), pages)
    file_dialog(day, form, "Открыть", pages, "open")
    first = preview_face(day, win)
    for caption, answer, what in (("Открыть", None, "open-cancelled"),
                                  ("Сохранить", None, "save-cancelled"),
                                  ("Сохранить", os.path.join(day.workdir, "again.vt3"), "save-chosen"),
                                  ("Открыть", pages, "open-chosen")):
        file_dialog(day, form, caption, answer, what)
        keys_move_the_page(day, win, first, what)
    button = day.map().button(form, "Печать")
    check(button, "the preview shows no button \"Печать\"")
    day.click(button)
    text = read_box(day, "print", alongside=(win.title,))
    check_russian(text, "print")
    check(NO_PRINTER in text, f"the box of print does not say there is no printer: {text!r}")
    keys_move_the_page(day, win, first, "print-without-printer")
    day.x.key("Escape")
    wait_until("the preview to close on Escape", lambda: win.id not in window_ids(day), 15)
    settle(day.x)
    close_program(day)


if __name__ == "__main__":
    sys.exit(run([Case("preview keys after tool bar commands", keys_after_tools,
                       "End and Home move the preview after Открыть, Сохранить and Печать")],
                 1024, 768))
