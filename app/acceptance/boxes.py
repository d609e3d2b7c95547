# boxes.py - the application's message boxes as a user meets them: the one box waited for, its
# text copied out of it (Ctrl+C, read back from the clipboard), answered, and no other window
# opening after it.
import re
import time

from day import APP_TITLE, check
from day_steps import clipboard, opened_windows, to_clipboard, window_ids
from program import MAIN_TITLE, settle
from xsession import Bound, StepFailure, eventually, wait_until

SEPARATOR = "---------------------------"


def no_window_for(day, seconds, before, what, allowed=()):
    """No window opens that is not in before (or titled as one of allowed) until the program is
    done with the input sent so far (its loop has waited for input since) and for seconds of an
    idle machine after, stretched by the load as every bound is: on a loaded machine a box that
    input makes shows long after it was sent, and a watch of fixed length would end first."""
    def none_opened():
        opened = [w.title for w in opened_windows(day, before) if w.title not in allowed]
        check(not opened, f"{what} the program opened {opened}")
    if day.program.running() and day.program.read_map():
        idle = day.program.fresh_map().idle
        wait_until(f"the program done {what}",
                   lambda: none_opened() or ((m := day.program.read_map()) and m.idle > idle), 60)
    # Counted over the room, at least 4: seconds at an idle machine's pace.
    watch = Bound(seconds / 4)
    while True:
        none_opened()
        if watch.passed():
            return
        time.sleep(0.1)


def copy_box(day, what, tries=3):
    """The box's text as Ctrl+C copies it. A copy that has not come within its bound is asked
    again, as a user presses Ctrl+C again when the paste shows nothing (said in the log). A
    mark of ours is on the clipboard before the keys go: the text of a box copied before
    this one is no copy of it."""
    to_clipboard(day, "(nothing copied yet)")
    for attempt in range(tries):
        if attempt:
            print(f"      (Ctrl+C in the box of {what} copied nothing; pressed again)", flush=True)
        day.x.key("ctrl+c")
        try:
            return wait_until(f"the text of the box of {what} on the clipboard",
                              lambda: SEPARATOR in (text := clipboard()) and text, 5)
        except StepFailure:
            if attempt == tries - 1:
                raise
    return None


def read_box(day, what, title=APP_TITLE, then=(), alongside=()):
    """Waits for the one box, copies it with Ctrl+C, answers it with Enter; then for two
    seconds no other window opens (but those titled as in then). Windows titled as in
    alongside may stay open beside the box. Returns the box's text (without caption and
    buttons)."""
    box = day.wait_box(title, 15)
    settle(day.x)
    day.shot(f"box-{what}")

    def alone():
        # A window the program closed before it showed the box (the report's progress box) may
        # still be mapped a while on a loaded machine; one that stays is shown with the box.
        others = [w.title for w in day.x.windows()
                  if not w.popup and w.id != box.id and w.title != MAIN_TITLE and w.title not in alongside]
        check(not others, f"with the box of {what} the program shows {others}")
    eventually(alone)
    day.x.wait_focus(box, f"the box of {what}")
    copied = copy_box(day, what)
    parts = [p.strip("\n") for p in copied.split(SEPARATOR)]
    check(len(parts) >= 3 and parts[1] == title, f"the box of {what} copied as {copied!r}")
    before = window_ids(day)
    day.x.key("Return")
    wait_until(f"the box of {what} to close", lambda: box.id not in window_ids(day))
    no_window_for(day, 2, before - {box.id}, f"after the box of {what}", then)
    return parts[2]


def check_russian(text, what):
    """Russian words around what the user typed (in «»), quoted names and file paths."""
    bare = re.sub("«[^»]*»|\"[^\"]*\"", "", text)
    words = [w for w in bare.split() if "/" not in w]
    latin = [w for w in words if any("a" <= c.lower() <= "z" for c in w)]
    cyrillic = sum(1 for c in bare if "а" <= c.lower() <= "я" or c in "ёЁ")
    check(cyrillic > 10 and not latin, f"the box of {what} is not Russian: {text!r}")
