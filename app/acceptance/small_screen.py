#!/usr/bin/python3
# small_screen.py - the program started on a screen of 1024x768 (the X server's own size, not a
# window made smaller on a larger one): the main window opens wholly on the screen, title bar
# and its buttons too, and scrolls; every control of the three tabs is brought into view by the
# window's scroll bars, and the catalogue's filter works with the window scrolled.
#
#   small_screen.py --vorenta EXE --makedb EXE --out DIR
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import Day, Step, check  # noqa: E402
from day_steps import (CAT, REACHABLE, TYPED_CHARACTERS, code_criterion, cut_controls,  # noqa: E402
                       open_tab)
from program import settle  # noqa: E402
from xsession import StepFailure, XSession  # noqa: E402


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
        m = day.map()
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorenta", required=True)
    ap.add_argument("--makedb", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    work = os.path.join(out, "run")
    for d in (os.path.join(work, "DATA"), os.path.join(work, "Report"), os.path.join(out, "shots")):
        os.makedirs(d)
    subprocess.run([args.makedb, os.path.join(work, "DATA", "vorenta.data")], check=True,
                   stdout=subprocess.DEVNULL)

    session = XSession(1024, 768)
    session.start_window_manager()
    session.bind_characters(TYPED_CHARACTERS)
    day = Day(session, os.path.abspath(args.vorenta), work, os.path.join(out, "shots"))
    try:
        step = Step("a start on a 1024x768 screen", (), small_screen)
        day.begin(step)
        step.run(day)
        print("PASS  a start on a 1024x768 screen: the window fits and every control is reached",
              flush=True)
        return 0
    except StepFailure as e:
        print(f"FAIL  a start on a 1024x768 screen: {e}", flush=True)
        day.shot("small-screen-FAILED")
        return 1
    finally:
        day.program_kill()
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
