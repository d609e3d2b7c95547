#!/usr/bin/python3
# grid_scroll_paint.py - the colour grid scrolled on a screen of 1024x768 shows what a grid that
# paints all it scrolled shows. The same keys and wheel go to the program twice on a catalogue of
# 200 colours: once as users run it (a scroll moves the pixels on the screen and paints only the
# rows that came in) and once with VORENTA_SCROLL_COPIES=0 (every scroll paints the whole grid).
# After Down past the bottom, PgDn and the wheel, the grid's part on the screen must hold the same
# pixels in both runs, and each of them must have scrolled the grid.
#
#   grid_scroll_paint.py --vorenta EXE --makedb EXE --out DIR
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import check  # noqa: E402
from day_steps import open_tab  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, arguments, run  # noqa: E402
from xsession import read_until, wait_until  # noqa: E402

GRID = "SAMAIN.DBGridZkColor"
COLOURS = 200
# The grid's part on the screen after each step, by run ("moved", "painted") and step.
SHOWN = {}


def catalogue_of_200(path):
    subprocess.run([arguments().makedb, "--colours", str(COLOURS), path], check=True,
                   stdout=subprocess.DEVNULL)


def shown_grid(day):
    """The grid's part on the screen once it stands still."""
    clip = day.map().clips.get(GRID, (0, 0, 0, 0))
    check(clip[2] > 0 and clip[3] > 0, f"the colour grid is not on the screen (shown {clip})")
    settle(day.x, clip)
    return clip, day.x.grab(clip)


def scrolled_by(day, what, act):
    """Does act, waits until the grid's picture has changed, the program is done with the
    input (a picture standing still a moment on a loaded machine may be that of the first of
    three wheel turns) and the picture stands still; returns it."""
    clip, before = shown_grid(day)
    act()
    wait_until(f"the grid to change after {what}",
               lambda: day.x.grab(clip).tobytes() != before.tobytes())
    day.input_handled(what)
    return shown_grid(day)


def scroll_the_grid(run_name):
    def steps(day):
        day.start_program()
        open_tab(day, "TabSheetCatalog")
        m = day.wait("the colour grid", lambda m: len(m.rows.get(GRID, [])) > 5)
        rows = len(m.rows[GRID])
        day.click_cell(GRID, "NM", 0)
        day.wait("the first colour current", lambda m: m.current_row(GRID) == 0)
        x, y, w, h = day.cell(GRID, "NM", 0)
        day.x.move(x + w // 2, y + h // 2)   # where the wheel turns, in both runs
        shots = SHOWN.setdefault(run_name, {})

        def down_past_the_bottom():
            day.x.key(*["Down"] * (rows + 3))
            day.wait("the current row on the grid's last row",
                     lambda m: m.current_row(GRID) == len(m.rows.get(GRID, [])) - 1)

        steps_ = [("Down past the bottom", down_past_the_bottom),
                  ("PgDn", lambda: day.x.key("Next")),
                  ("the wheel", lambda: [day.x.click(x + w // 2, y + h // 2, 5) for _ in range(3)])]
        for name, act in steps_:
            shots[name] = scrolled_by(day, name, act)
            day.shot(f"{run_name}-{name.replace(' ', '-')}")
            # Nothing paints later: the picture read is the one that stays.
            settle(day.x)
            clip, image = shots[name]
            check(day.x.grab(clip).tobytes() == image.tobytes(), f"the grid still changed after {name}")
    return steps


def same_pictures(day):
    moved, painted = SHOWN.get("moved", {}), SHOWN.get("painted", {})
    check(moved and painted, "a run before this one failed: nothing to compare")
    for name, (clip, image) in moved.items():
        other_clip, other = painted[name]
        check(clip == other_clip, f"after {name} the grid stands at {clip} and at {other_clip}")
        a, b = image.tobytes(), other.tobytes()
        differ = sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])
        if differ:
            image.save(os.path.join(day.shots, f"moved-{name.replace(' ', '-')}.png"))
            other.save(os.path.join(day.shots, f"painted-{name.replace(' ', '-')}.png"))
        check(differ == 0, f"after {name} {differ} pixels of the grid differ from a full paint")


if __name__ == "__main__":
    sys.exit(run([
        Case("the grid scrolled as users run it", scroll_the_grid("moved"),
             "Down past the bottom, PgDn and the wheel each scrolled it", database=catalogue_of_200),
        Case("the grid scrolled, every scroll painting all", scroll_the_grid("painted"),
             "the same steps with the pixels painted anew", database=catalogue_of_200,
             env={"VORENTA_SCROLL_COPIES": "0"}),
        Case("the moved pixels against the painted ones", same_pictures,
             "the grid shows the same pixels after each step"),
    ], 1024, 768))
