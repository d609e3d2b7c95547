#!/usr/bin/python3
# window_manager_start.py - the X session's start as every acceptance script has it: once the
# window manager is started, a window mapped at once (as a program that starts quickly maps its
# main window) is framed and shown. On a loaded machine the window manager announced itself
# well before it handled a map, and such a window stayed unmapped for good.
#
#   window_manager_start.py           (on an X server of its own: scripts/xvfb-test.sh)
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from Xlib import X  # noqa: E402

from xsession import StepFailure, XSession  # noqa: E402

TITLE = "mapped at once"


def main():
    session = XSession()
    try:
        session.start_window_manager()
        win = session.root.create_window(40, 40, 300, 200, 0, X.CopyFromParent)
        win.set_wm_name(TITLE)
        win.map()
        session.dpy.sync()
        session.wait_window(TITLE, 10)
        print("PASS  a window mapped once the window manager has started is shown", flush=True)
        return 0
    except StepFailure as e:
        print(f"FAIL  {e}", flush=True)
        return 1
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
