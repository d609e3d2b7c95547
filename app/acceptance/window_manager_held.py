#!/usr/bin/python3
# window_manager_held.py - clicks as every acceptance script sends them while the window manager
# is slow, held up here (stopped, let go a second later) as a busy machine holds it:
# - a window closed: the program unmaps its window at once, the manager takes the frame round it
#   down once it has seen the unmap. Until then the frame covers the window below, and a click
#   sent there goes to the manager: the click a step sent right after a box closed was lost;
# - a click on a window: the manager holds the pointer on the press until it has looked at it,
#   and the release waits behind it; the next click sent meanwhile could be lost.
#
#   window_manager_held.py      (on an X server of its own: scripts/xvfb-test.sh)
import os
import signal
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from Xlib import X, display  # noqa: E402

from xsession import StepFailure, XSession, wait_until  # noqa: E402

HELD = 1.0  # seconds the window manager is held up


def check(ok, what):
    if not ok:
        raise StepFailure(what)


class Program:
    """A client of its own connection, as the program is: a large window and a small one on it."""

    def __init__(self, session):
        self.dpy = display.Display()
        screen = self.dpy.screen()
        self.below = self.window(screen, "below", screen.width_in_pixels - 40, screen.height_in_pixels - 60)
        session.wait_window("below")
        self.top = self.window(screen, "closing", 120, 80)
        self.top_seen = session.wait_window("closing")

    def window(self, screen, title, w, h):
        win = screen.root.create_window(0, 0, w, h, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
                                        background_pixel=screen.white_pixel, event_mask=X.ButtonPressMask)
        win.set_wm_name(title)
        win.map()
        self.dpy.sync()
        return win

    def pressed(self, win):
        """Whether a button press reached win since the last look."""
        got = False
        while self.dpy.pending_events():
            e = self.dpy.next_event()
            got = got or (e.type == X.ButtonPress and e.window.id == win.id)
        return got


class Held:
    """The window manager stopped, until HELD seconds after let_go_later() or until end().
    went_on is set just before it goes on: a wait that ended because of what the manager did
    ends after that, one that ended while the manager was stopped finds it unset, however late
    this script itself was run on a loaded machine."""

    def __init__(self, session):
        self.pid = session.wm.pid
        self.went_on = self.timed = False
        self.timer = threading.Timer(HELD, self.go_on)
        os.kill(self.pid, signal.SIGSTOP)

    def go_on(self):
        self.went_on = True
        os.kill(self.pid, signal.SIGCONT)

    def let_go_later(self):
        self.timed = True
        self.timer.start()

    def end(self):
        if self.timed:
            self.timer.join()
        if not self.went_on:
            self.go_on()


def close_held(session, program):
    """Unmaps the small window while the window manager is stopped."""
    held = Held(session)
    program.top.unmap()
    program.dpy.sync()
    return held


def main():
    session = XSession()
    held = None
    try:
        session.start_window_manager()
        program = Program(session)
        x, y, w, h = program.top_seen.rect
        session.move(x + w // 2, y + h // 2)
        check(session.root.query_pointer().child, "the window is not under the pointer")

        held = close_held(session, program)
        check(session.window("closing") is None, "the window unmapped still counts as shown")
        check(session.window("closing", leaving=True), "the window closing is not seen while its frame is up")
        check(session.frame_left_under_pointer(), "the frame left is not seen under the pointer")
        held.let_go_later()
        session.wait_no_window("closing")
        check(held.went_on, "the window counted as closed while its frame was up")
        held.end()
        print("PASS  a window closes once the window manager has taken its frame down", flush=True)

        # Shown again, closed again, and clicked where it was: the window below has the click.
        program.top.map()
        program.dpy.sync()
        x, y, w, h = session.wait_window("closing").rect
        session.move(x + w // 2, y + h // 2)
        program.pressed(program.below)
        held = close_held(session, program)
        held.let_go_later()
        session.click(x + w // 2, y + h // 2)
        check(wait_until("the press on the window below", lambda: program.pressed(program.below), 5),
              "the window below never had the click")
        held.end()
        print("PASS  a click where a window has just closed reaches the window below", flush=True)

        # A click held by the window manager: it ends once the release has passed.
        x, y, w, h = session.window("below").rect
        held = Held(session)
        held.let_go_later()
        session.click(x + 10, y + 10)
        check(held.went_on, "the click ended while the manager held its release")
        check(not session.root.query_pointer().mask & X.Button1Mask, "the button is still down after the click")
        print("PASS  a click held by the window manager ends once its release has passed", flush=True)
        return 0
    except StepFailure as e:
        print(f"FAIL  {e}", flush=True)
        return 1
    finally:
        if held:
            held.end()
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
