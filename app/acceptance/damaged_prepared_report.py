#!/usr/bin/python3
# damaged_prepared_report.py - prepared-report files that cannot be read, opened in the preview as
# a user opens them: the colour price list is previewed and saved with Ctrl+S, then copies of that
# file cut short at many points (a full disk, a broken copy) and a well-formed file whose pages
# name source pages it does not hold are each opened with Ctrl+O, the path typed into the file
# dialog and Return. Each gives exactly one box, in Russian, naming the file; the preview still
# shows the page it showed; Escape closes the preview and "Выход" ends the program. The whole
# saved file opens again at the end without a box.
#
#   damaged_prepared_report.py --vorenta EXE --makedb EXE --out DIR
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boxes import check_russian, no_window_for, read_box  # noqa: E402
from day import check  # noqa: E402
from day_steps import (BOX, close_program, new_window, open_preview, open_tab, price_menu,  # noqa: E402
                       type_checked, window_ids)
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402
from xsession import read_until, wait_until  # noqa: E402

# Pages that name source pages 0 and 1 of a file that holds none (the fuzz seed of partial
# documents).
PAGES_WITHOUT_SOURCE = ('<?xml version="1.0" encoding="utf-8" standalone="no"?>\n'
                        '<preparedreport><previewpages><page0 ld="0"><b x="1"/><c/></page0>'
                        '<page1 ld="0"><d y="&#34;2&#34;">v</d></page1></previewpages><outline/>'
                        '</preparedreport>')

# Where the saved file is cut: parts of its length, and the whole but its last two bytes.
CUTS = (0.0, 0.05, 0.2, 0.35, 0.5, 0.65, 0.8, 0.95)
# The damaged files are opened in this many shares, each on a program of its own.
SHARES = 2


def file_dialog(day, keys, path, what):
    """Opens the preview's file dialog with keys, types path into it and confirms."""
    before = window_ids(day)
    day.x.key(keys)
    dialog = new_window(day, before, BOX, f"the file dialog of {what}")
    settle(day.x, dialog.rect)
    day.x.wait_focus(dialog, f"the file dialog of {what}")
    type_checked(day, path, f"the file dialog of {what}")
    day.shot(f"dialog-{what}")
    day.x.key("Return")
    wait_until(f"the file dialog of {what} to close", lambda: dialog.id not in window_ids(day), 30)


def preview_face(day, win):
    return day.x.grab(win.rect).tobytes()


def damaged_files(day, share, last):
    """Saves the preview's page through the program, opens the damaged copies of the share
    (every SHARES-th of them from the share-th) and, in the last share, the whole file, then
    Escape and "Выход". The shares run as entries of their own, side by side."""
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    win, _ = open_preview(day, lambda: price_menu(day, 0, "SAMAIN.BtnPriceReports1"), "price")
    shown = preview_face(day, win)
    saved = os.path.join(day.workdir, "price.vt3")
    file_dialog(day, "ctrl+s", saved, "saving")
    with open(day.written(saved), "rb") as f:
        whole = f.read()
    check(whole.rstrip().endswith(b"</preparedreport>"), f"the preview saved no whole {saved}")
    damaged = {f"cut-{int(part * 100)}": whole[:int(len(whole) * part)] for part in CUTS}
    damaged["cut-2-bytes-short"] = whole[:len(whole.rstrip()) - 2]
    damaged["pages-without-source"] = PAGES_WITHOUT_SOURCE.encode()
    for name, data in list(damaged.items())[share::SHARES]:
        path = os.path.join(day.workdir, f"{name}.vt3")
        with open(path, "wb") as f:
            f.write(data)
        file_dialog(day, "ctrl+o", path, name)
        text = read_box(day, name, alongside=(win.title,))
        check_russian(text, name)
        check(f'"{path}"' in text, f"the box of {name} does not name {path}: {text!r}")
        if name == "pages-without-source":
            check("исходную страницу" in text, f"the box of {name} does not say what is wrong: {text!r}")
        # The page shown before is shown again, as it was, once the box has gone.
        now = read_until(lambda: preview_face(day, win), lambda face: face == shown, 15)
        if now != shown:
            day.shot(f"changed-after-{name}")
        check(now == shown, f"after the box of {name} the preview does not show the page it showed")
    if last:
        # The whole file opens without a box.
        before = window_ids(day)
        file_dialog(day, "ctrl+o", saved, "whole file")
        settle(day.x)
        no_window_for(day, 2, before, "after opening the whole file")
        day.shot("whole-file-opened")
    # Escape closes the preview; "Выход" ends the program.
    day.x.key("Escape")
    wait_until("the preview to close on Escape", lambda: win.id not in window_ids(day), 15)
    settle(day.x)
    close_program(day)


if __name__ == "__main__":
    sys.exit(run([Case("damaged prepared report, cuts from the start",
                       lambda day: damaged_files(day, 0, False),
                       "one Russian box naming each file, the page kept, Escape and Выход work"),
                  Case("damaged prepared report, the other cuts and the whole file",
                       lambda day: damaged_files(day, 1, True),
                       "one Russian box naming each file, the page kept, the whole file opens, "
                       "Escape and Выход work")],
                 1024, 768))
