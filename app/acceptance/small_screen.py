#!/usr/bin/python3
# small_screen.py - the program started on a screen of 1024x768 (the X server's own size, not a
# window made smaller on a larger one): the main window opens wholly on the screen, title bar
# and its buttons too, and scrolls; every control of the three tabs is brought into view by the
# window's scroll bars, and the catalogue's filter works with the window scrolled.
#
#   small_screen.py --vorenta EXE --makedb EXE --out DIR
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import check  # noqa: E402
from day_steps import CAT, REACHABLE, code_criterion, cut_controls, open_tab  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402
from xsession import read_until  # noqa: E402


def in_view(m):
    return {n for n, c in m.controls.items()
            if n.startswith("SAMAIN.") and c[1] and c[0] in REACHABLE and m.clips.get(n) == c[3]}


def small_screen(day):
    main = day.start_program()
    g = day.x.root.get_geometry()
    check((g.width, g.height) == (1024, 768), f"the X server's screen is {g.width}x{g.height}")
    fx, fy, fw, fh = main.frame
    check(fx >= 0 and fy >= 0 and fx + fw <= 1024 and fy + fh <= 768,
          f"the main window does not fit the 1024x768 screen: frame {main.frame}")
    day.shot("start-1024x768")
    cx, cy, cw, ch = main.rect
    m = day.map()
    client = m.forms["SAMAIN"][2]
    check(client[2] < 1214 and client[3] < 817, f"the window keeps its designed size: client {client}")
    # The window's scroll bars: each trough paged four times towards one end.
    moves = {"right": (cx + cw - 40, cy + ch - 6), "down": (cx + cw - 6, cy + ch - 40),
             "left": (cx + 40, cy + ch - 6), "up": (cx + cw - 6, cy + 40)}

    def scroll(way):
        for _ in range(4):
            day.x.click(*moves[way])
        day.input_handled(f"the clicks scrolling {way}")
        settle(day.x)

    for page in ("TabSheetCatalog", "TabSheetOrders", "TabSheetPrice"):
        open_tab(day, page)
        m = day.map()
        cut = set(cut_controls(m))
        check(cut or page != "TabSheetCatalog", "on the catalogue nothing lies past the window's edge")
        seen = in_view(m)
        for way in ("right", "down", "left", "up"):
            scroll(way)
            day.shot(f"{page}-{way}")
            seen |= in_view(day.map())
        never = sorted(cut - seen)
        check(not never, f"on {page} these are never wholly in view: {never}")
    # The swatch and the base material, past the edge at start, are reached and shown whole.
    open_tab(day, "TabSheetCatalog")
    for way, name in (("right", "SAMAIN.ShapeColor"), ("down", "SAMAIN.DBLookupComboboxZkBase")):
        scroll(way)
        m = read_until(day.map, lambda m: m.clips.get(name) == m.rect(name))
        check(m.clips.get(name) == m.rect(name), f"{name} is not wholly in view scrolled {way}")
    scroll("left")
    scroll("up")
    code_criterion(day, "К1")
    day.click("SAMAIN.BtnFilter")
    day.wait("the two colours of the code", lambda m: len(m.rows.get(CAT, [])) == 2)
    day.click("SAMAIN.BtnCancelFilter")
    day.wait("every colour again", lambda m: len(m.rows.get(CAT, [])) == 9)
    # The title bar's close button, at the frame's top right corner, ends the program.
    day.x.click(fx + fw - 10, fy + (cy - fy) // 2)
    day.program.wait_exit()


if __name__ == "__main__":
    sys.exit(run([Case("a start on a 1024x768 screen", small_screen,
                       "the window fits and every control is reached")], 1024, 768))
