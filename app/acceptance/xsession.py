# xsession.py - the X server as the acceptance test sees it: the window manager, the windows
# mapped with their titles and places, screenshots and pixels, and input sent through XTest
# (python-xlib for the mouse, xdotool for keys and text), never through the program.
import os
import subprocess
import time

from PIL import Image
from Xlib import X, Xatom, Xutil, display as xdisplay
from Xlib.ext import xtest


class StepFailure(AssertionError):
    """A check of a step did not hold."""


class Clock:
    """Where a step's time goes, for its PASS line: waiting for a condition (wait), the polls'
    own work inside it (poll: the X queries, map reads and files a predicate reads), the screen
    waited still before the next input (settle), screenshots (shots) and input sent (input).
    What is left of the step's time is the checks' own reading and the program's work outside
    any wait."""

    def __init__(self):
        self.spent = {}

    def add(self, kind, seconds):
        self.spent[kind] = self.spent.get(kind, 0.0) + seconds

    def take(self):
        """The seconds counted since the last take, by kind."""
        spent, self.spent = self.spent, {}
        return spent

    @staticmethod
    def describe(total, spent):
        parts = [f"{kind} {spent[kind]:.1f}" for kind in ("wait", "poll", "settle", "shots", "input")
                 if spent.get(kind, 0) >= 0.05]
        return f"{total:.1f} s" + (f": {', '.join(parts)}" if parts else "")


CLOCK = Clock()


class _Counted:
    """A block whose time CLOCK counts under kind; blocks nested in one of the same kind count
    once."""
    depth = {}

    def __init__(self, kind):
        self.kind = kind

    def __enter__(self):
        self.start = time.monotonic()
        _Counted.depth[self.kind] = _Counted.depth.get(self.kind, 0) + 1

    def __exit__(self, *exc):
        _Counted.depth[self.kind] -= 1
        if not _Counted.depth[self.kind]:
            CLOCK.add(self.kind, time.monotonic() - self.start)
        return False


def counted(kind):
    return _Counted(kind)


def _polled(read):
    """Runs read() counting its own time under "poll"."""
    with counted("poll"):
        return read()


# Every check waits for its condition up to a bound, and a bound is written as what an idle
# machine of ours needs, with room. The time waited is counted as the load goes: each stretch
# counts over the time room of its moment (scripts/time-room.sh holds the rule: the load per
# core, at least 4 or VORENTA_TEST_TIME_ROOM, at most 16 or that floor), read as the wait goes,
# so that the checks hold on a machine that many times slower, also when the load rises after
# the run began. A run that passes pays nothing for it: only a check that fails waits its
# bound out, after at most 16 times the bound when the machine hangs.
def _floor():
    try:
        room = float(os.environ.get("VORENTA_TEST_TIME_ROOM", "4"))
    except ValueError:
        room = 4.0
    return room if room > 0 else 4.0


def time_room():
    """The room now."""
    with open("/proc/loadavg") as f:
        one, five = (float(v) for v in f.read().split()[:2])
    lowest = _floor()
    return min(max(max(one, five) / (os.cpu_count() or 1), lowest), max(16.0, lowest))


class Bound:
    """A bound of seconds, what an idle machine needs, from its making on."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.start = self._last = self._read = time.monotonic()
        self._room = time_room()
        self._counted = 0.0

    def passed(self):
        # A stretch counts over the larger of the rooms read at its two ends.
        now = time.monotonic()
        room = self._room
        if now - self._read >= 0.5:
            self._room, self._read = time_room(), now
            room = max(room, self._room)
        self._counted += (now - self._last) / room
        self._last = now
        return self._counted >= self.seconds

    def left(self):
        """The real time until it passes should the room stay as it is now."""
        return max(0.0, (self.seconds - self._counted) * self._room)

    def describe(self):
        return f"{time.monotonic() - self.start:.0f} s (a bound of {self.seconds:g} s at idle, room now {self._room:.1f})"


def wait_until(what, predicate, timeout=10.0, interval=0.05):
    """Polls predicate until it returns a true value (returned) or the bound of timeout (see
    Bound) has passed (StepFailure)."""
    with counted("wait"):
        limit = Bound(timeout)
        while True:
            value = _polled(predicate)
            if value:
                return value
            if limit.passed():
                if os.environ.get("ACCEPT_TRACE"):
                    print(f"      (timed out: {what})", flush=True)
                raise StepFailure(f"timed out after {limit.describe()} waiting for {what}")
            time.sleep(interval)


def read_until(read, ok, timeout=10.0, interval=0.1):
    """Reads a value until ok(value) holds or the bound of timeout has passed; returns the last
    value read, for the check that follows to judge and name: what the screen, the clipboard
    or a file shows may come later than the input that makes it on a loaded machine."""
    with counted("wait"):
        limit = Bound(timeout)
        while True:
            value = _polled(read)
            if ok(value) or limit.passed():
                return value
            time.sleep(interval)


def eventually(checks, timeout=10.0, interval=0.1):
    """Runs checks (a function whose checks raise StepFailure) until they all hold, returning
    its result, or until the bound of timeout has passed: then its last failure is raised."""
    with counted("wait"):
        limit = Bound(timeout)
        while True:
            try:
                return _polled(checks)
            except StepFailure:
                if limit.passed():
                    raise
            time.sleep(interval)


def wait_process(proc, timeout):
    """Waits for the process to end up to the bound of timeout; its exit code, or None."""
    with counted("wait"):
        limit = Bound(timeout)
        while True:
            try:
                return proc.wait(min(0.5, max(0.05, limit.left())))
            except subprocess.TimeoutExpired:
                if limit.passed():
                    return None


class Window:
    """A top-level window as the window manager shows it."""

    def __init__(self, wid, title, rect, frame, override, transient_for, states, takes_keys=True):
        self.id = wid
        self.title = title
        self.rect = rect        # client area on the screen: x, y, w, h
        self.frame = frame      # with the decoration the window manager added
        self.override = override
        self.transient_for = transient_for
        self.states = states
        self.takes_keys = takes_keys   # its WM_HINTS let the window manager give it the keys

    def __repr__(self):
        return f"Window({self.title!r}, {self.rect}, frame {self.frame})"

    @property
    def popup(self):
        """A menu or drop-down list: override-redirect, or managed without decoration and never
        given the keys (a window that draws its own caption bar has no decoration either)."""
        return self.override or (self.frame == self.rect and not self.takes_keys)

    def centre(self):
        x, y, w, h = self.rect
        return x + w // 2, y + h // 2


class XSession:
    def __init__(self, width=1280, height=1024):
        self.width, self.height = width, height
        self.wm = None
        self.dpy = xdisplay.Display()
        self.root = self.dpy.screen().root
        self.atom = lambda name: self.dpy.intern_atom(name)
        self.own_keys = {}   # character -> the key code it was given by bind_characters
        # A key sent is pressed and released once. On a loaded machine xdotool may be held up
        # between a key's press and its release past the server's repeat delay, and the server
        # would repeat the key ("aaaaaa/work/..." typed for a Ctrl+A and a path).
        self.dpy.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff)
        self.dpy.sync()

    def bind_characters(self, chars):
        """Gives each character outside the keyboard's layout (Cyrillic) a key of its own, on
        the key codes the layout leaves free, before the program starts: xdotool would map
        such a character to a key only while typing it, and a program that reads the key
        before it has read the new mapping loses the character."""
        first = self.dpy.display.info.min_keycode
        count = self.dpy.display.info.max_keycode - first + 1
        mapping = self.dpy.get_keyboard_mapping(first, count)
        free = [first + i for i, syms in enumerate(mapping) if not any(syms) and first + i > 8]
        for ch in chars:
            if ch in self.own_keys:
                continue
            code = free.pop(0)
            sym = 0x01000000 | ord(ch)
            self.dpy.change_keyboard_mapping(code, [(sym, sym)])
            self.own_keys[ch] = code
        self.dpy.sync()

    # --- window manager -------------------------------------------------------------------------
    def start_window_manager(self):
        """Starts openbox and returns once it frames the windows mapped: it says it is there
        (its check window) while it is still starting, and a window mapped then, a program's
        main window on a loaded machine, stays unmapped for good. A probe window is mapped
        again and again until the manager has framed it."""
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        check = self.atom("_NET_SUPPORTING_WM_CHECK")
        wait_until("the window manager", lambda: self.root.get_full_property(check, Xatom.WINDOW))
        probe = self.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent)
        mapped_at = [0.0]

        def framed():
            if self.wm.poll() is not None:
                raise StepFailure(f"the window manager ended with code {self.wm.returncode}")
            if self._framed(probe):
                return True
            # A map the manager was not ready for is lost: the next one asks again.
            if time.monotonic() - mapped_at[0] > 0.25:
                probe.map()
                self.dpy.sync()
                mapped_at[0] = time.monotonic()
            return False
        try:
            wait_until("the window manager to frame a window", framed)
        finally:
            probe.destroy()
            self.dpy.sync()

    def _framed(self, win):
        return win.query_tree().parent.id != self.root.id

    def manager_state(self):
        """What a failed wait for a window should add: that the window manager has ended (a
        window mapped then is never shown), or nothing while it runs."""
        if self.wm is None or self.wm.poll() is None:
            return ""
        return f" (the window manager ended with code {self.wm.returncode})"

    def window_states(self, title):
        """What the X server holds of the windows titled title, mapped or not, for a failed
        wait to name: mapped, framed by the window manager, listed by it, its WM_STATE and
        _NET_WM_STATE, override-redirect."""
        self.dpy.sync()
        listed = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        listed = set(listed.value) if listed else set()
        found = [self._window_state(w, listed) for w in self._tree(self.root)
                 if self._title(w) == title]
        return "; ".join(found) if found else f"no window titled {title!r} exists"

    def _tree(self, win):
        try:
            children = win.query_tree().children
        except Exception:  # gone meanwhile
            return []
        out = []
        for child in children:
            out += [child, *self._tree(child)]
        return out

    _MAP_STATES = {X.IsUnmapped: "unmapped", X.IsUnviewable: "mapped, not viewable",
                   X.IsViewable: "viewable"}
    _WM_STATES = {0: "Withdrawn", 1: "Normal", 3: "Iconic"}

    def _window_state(self, win, listed):
        try:
            attrs = win.get_attributes()
            wm_state = win.get_full_property(self.atom("WM_STATE"), self.atom("WM_STATE"))
            net = win.get_full_property(self.atom("_NET_WM_STATE"), Xatom.ATOM)
            parts = [self._MAP_STATES.get(attrs.map_state, str(attrs.map_state)),
                     "framed" if self._framed(win) else "not framed",
                     "listed" if win.id in listed else "not listed",
                     "WM_STATE " + (self._WM_STATES.get(wm_state.value[0], str(wm_state.value[0]))
                                    if wm_state and len(wm_state.value) else "none"),
                     "_NET_WM_STATE " + (",".join(self.dpy.get_atom_name(a) for a in net.value)
                                         if net and len(net.value) else "none")]
            if attrs.override_redirect:
                parts.append("override-redirect")
            return f"window 0x{win.id:x}: " + ", ".join(parts)
        except Exception:  # gone meanwhile
            return f"window 0x{win.id:x}: gone"

    def stop(self):
        if self.wm and self.wm.poll() is None:
            self.wm.terminate()
            self.wm.wait(5)
        self.dpy.close()

    # --- windows --------------------------------------------------------------------------------
    def _title(self, win):
        try:
            prop = win.get_full_property(self.atom("_NET_WM_NAME"), self.atom("UTF8_STRING"))
            if prop:
                return prop.value.decode("utf-8", "replace")
            name = win.get_wm_name()
            return name if isinstance(name, str) else (name or b"").decode("latin-1")
        except Exception:  # the window went away while being asked
            return None

    def _rect(self, win):
        g = win.get_geometry()
        t = win.translate_coords(self.root, 0, 0)
        return (-t.x, -t.y, g.width, g.height)

    @staticmethod
    def _takes_keys(win):
        hints = win.get_wm_hints()
        return not hints or not (hints.flags & Xutil.InputHint) or bool(hints.input)

    def _top(self, win):
        """The window's ancestor that is a child of the root: the window manager's frame."""
        top = win
        while True:
            tree = top.query_tree()
            if tree.parent == self.root or tree.parent == 0:
                return top
            top = tree.parent

    def _frame(self, win):
        return self._rect(self._top(win))

    def _frame_left(self, win):
        """Whether the window manager still shows the frame of the client win, unmapped by the
        program: it takes a frame down once it has seen the unmap, on a loaded machine later."""
        top = self._top(win)
        return top.id != win.id and top.get_attributes().map_state == X.IsViewable

    def frame_left_under_pointer(self):
        """The frame under the pointer when it holds no shown client: what a window the
        program has just closed leaves until the window manager takes it down. A click there
        goes to the window manager, not to the window below."""
        child = self.root.query_pointer().child
        if not child:
            return None
        try:
            if child.get_attributes().override_redirect:
                return None
            state = self.atom("WM_STATE")
            clients = [w for w in [child, *self._tree(child)] if w.get_full_property(state, state)]
            if clients and all(c.get_attributes().map_state != X.IsViewable for c in clients):
                return child
        except Exception:  # gone meanwhile
            pass
        return None

    def windows(self, leaving=False):
        """The client windows the window manager lists (mapped ones), then the mapped
        override-redirect windows (menus, drop-down lists). With leaving, also the clients the
        program has unmapped whose frame the window manager still shows: a window counts as
        closed once that is gone too, for a click sent before meets the frame."""
        self.dpy.sync()
        out = []
        prop = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        for wid in (prop.value if prop else []):
            win = self.dpy.create_resource_object("window", wid)
            try:
                if win.get_attributes().map_state != X.IsViewable and not (leaving and self._frame_left(win)):
                    continue
                trans = win.get_full_property(Xatom.WM_TRANSIENT_FOR, Xatom.WINDOW)
                st = win.get_full_property(self.atom("_NET_WM_STATE"), Xatom.ATOM)
                states = {self.dpy.get_atom_name(a) for a in (st.value if st else [])}
                out.append(Window(wid, self._title(win), self._rect(win), self._frame(win), False,
                                  trans.value[0] if trans and len(trans.value) else None, states,
                                  self._takes_keys(win)))
            except Exception:  # gone meanwhile
                continue
        for child in self.root.query_tree().children:
            try:
                attrs = child.get_attributes()
                if attrs.override_redirect and attrs.map_state == X.IsViewable:
                    r = self._rect(child)
                    if r[2] > 2 and r[3] > 2:
                        out.append(Window(child.id, self._title(child), r, r, True, None, set()))
            except Exception:
                continue
        return out

    def window(self, title, leaving=False):
        return next((w for w in self.windows(leaving) if w.title == title and not w.popup), None)

    def wait_window(self, title, timeout=15.0):
        try:
            return wait_until(f"the window {title!r}", lambda: self.window(title), timeout)
        except StepFailure as e:
            raise StepFailure(f"{e} ({self.window_states(title)}){self.manager_state()}") from None

    def wait_no_window(self, title, timeout=10.0):
        wait_until(f"the window {title!r} to close", lambda: self.window(title, leaving=True) is None, timeout)

    def has_focus(self, win):
        """Whether the X input focus is in the window win (its client window or one inside it):
        keys sent before the window manager gave it the focus go to another window."""
        focus = self.dpy.get_input_focus().focus
        wid = getattr(focus, "id", None)
        try:
            while wid and wid != self.root.id:
                if wid == win.id:
                    return True
                wid = self.dpy.create_resource_object("window", wid).query_tree().parent.id
        except Exception:  # gone meanwhile
            return False
        return False

    def wait_focus(self, win, what=None, timeout=10.0):
        try:
            wait_until(f"{what or repr(win.title)} to have the keyboard's focus", lambda: self.has_focus(win), timeout)
        except StepFailure as e:
            raise StepFailure(f"{e}; the focus is in {self.focus_owner()}, the manager's active "
                              f"window is {self.active_window()}, the window waited for is {win.id}; windows "
                              f"{[(w.id, w.title, w.frame, w.transient_for) for w in self.windows()]}") from None

    def focus_owner(self):
        """The X input focus as the server tells it: the window and its ancestors' names."""
        focus = self.dpy.get_input_focus().focus
        if not hasattr(focus, "id"):
            return repr(focus)
        chain, wid = [], focus.id
        try:
            while wid and wid != self.root.id and len(chain) < 8:
                w = self.dpy.create_resource_object("window", wid)
                g = w.get_geometry()
                chain.append(f"{wid}:{w.get_wm_name()!r} {g.width}x{g.height}+{g.x}+{g.y} "
                             f"{w.get_wm_class()} map={w.get_attributes().map_state}")
                wid = w.query_tree().parent.id
        except Exception:  # gone meanwhile
            chain.append("(gone)")
        return " < ".join(chain)

    def popups(self):
        return [w for w in self.windows() if w.popup]

    def wait_popup(self, before, what, timeout=10.0):
        """The popup (menu, drop-down list) the input sent since before was read opened: the
        first one mapped whose id is not in before (the ids of the popups mapped then). Any
        popup at all would do as well as a list still closing from the last step."""
        return wait_until(what, lambda: next((w for w in self.popups() if w.id not in before), None),
                          timeout)

    def wait_popup_closed(self, popup, what, timeout=10.0):
        """Waits until the popup popup is no longer mapped (another one, a hint, may be)."""
        wait_until(what, lambda: all(w.id != popup.id for w in self.popups()), timeout)

    def active_window(self):
        """The client window the window manager calls active (the top-level one holding it)."""
        prop = self.root.get_full_property(self.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        if not prop or not len(prop.value):
            return None
        clients = self.root.get_full_property(self.atom("_NET_CLIENT_LIST"), Xatom.WINDOW)
        clients = set(clients.value) if clients else set()
        win = self.dpy.create_resource_object("window", prop.value[0])
        while win.id not in clients:
            parent = win.query_tree().parent
            if not parent or parent.id in (0, self.root.id):
                return prop.value[0]
            win = parent
        return win.id

    # --- pixels ---------------------------------------------------------------------------------
    def grab_raw(self, rect=None):
        """The screen's (or rect's) pixels as the server sends them, for comparing."""
        x, y, w, h = rect or (0, 0, self.width, self.height)
        return self.root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data

    def grab(self, rect=None):
        x, y, w, h = rect or (0, 0, self.width, self.height)
        return Image.frombytes("RGB", (w, h), self.grab_raw(rect), "raw", "BGRX")

    def pixel(self, x, y):
        return self.grab((x, y, 1, 1)).getpixel((0, 0))

    # --- input (XTest through xdotool) ----------------------------------------------------------
    def xdotool(self, *args):
        with counted("input"):
            subprocess.run(["xdotool", *map(str, args)], check=True, env=os.environ)

    def move(self, x, y):
        with counted("input"):
            xtest.fake_input(self.dpy, X.MotionNotify, x=int(x), y=int(y))
            self.dpy.sync()
            time.sleep(0.03)

    def wait_no_frame_left(self):
        """Waits while the pointer is over the frame a window just closed has left."""
        wait_until("the frame of a window closed to go from under the pointer",
                   lambda: self.frame_left_under_pointer() is None)

    _BUTTON_MASKS = {1: X.Button1Mask, 2: X.Button2Mask, 3: X.Button3Mask, 4: X.Button4Mask, 5: X.Button5Mask}

    def wait_released(self, button):
        """Waits until the server has the button up. The window manager holds the pointer on a
        press until it has looked at it (to focus the window clicked), and the release waits
        behind it; input sent meanwhile, the next click, could be lost."""
        mask = self._BUTTON_MASKS.get(button, 0)
        wait_until("the button's release to pass the window manager",
                   lambda: not self.root.query_pointer().mask & mask)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.wait_no_frame_left()
        with counted("input"):
            xtest.fake_input(self.dpy, X.ButtonPress, button)
            self.dpy.sync()
            time.sleep(0.03)
            xtest.fake_input(self.dpy, X.ButtonRelease, button)
            self.dpy.sync()
        self.wait_released(button)
        with counted("input"):
            time.sleep(0.05)

    def pointer(self):
        """Where the X server has the pointer."""
        p = self.root.query_pointer()
        return p.root_x, p.root_y

    def drag(self, start, end, steps=8, arrived=None, what="the drag"):
        """The left button pressed at start, the pointer moved to end in steps, released once
        the motion has arrived: the server has the pointer at end, and arrived() holds (what
        the program does with the motion, a window it moves with the pointer, is done); on a
        loaded machine the program handles the motion long after it was sent, and a release
        sent before ends the drag short of where it was sent."""
        self.move(*start)
        self.wait_no_frame_left()
        xtest.fake_input(self.dpy, X.ButtonPress, 1)
        self.dpy.sync()
        for i in range(1, steps + 1):
            time.sleep(0.02)
            self.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps)
        wait_until(f"the pointer at the end of {what}", lambda: self.pointer() == tuple(end), 5)
        if arrived:
            # Released even when it does not come: the caller's check then tells where it went.
            # The program places what it drags from the pointer's last point, however late it
            # handles the motion; should it still stop short, a user moves the pointer a little
            # and back, still holding the button, and the log says so.
            for attempt in range(3):
                if read_until(arrived, bool, 10 if attempt == 0 else 5):
                    break
                print(f"{what}: not followed to its end; the pointer moved a pixel and back", flush=True)
                self.move(end[0] + 1, end[1] + 1)
                time.sleep(0.05)
                self.move(*end)
                wait_until(f"the pointer at the end of {what}", lambda: self.pointer() == tuple(end), 5)
        xtest.fake_input(self.dpy, X.ButtonRelease, 1)
        self.dpy.sync()
        self.wait_released(1)
        time.sleep(0.05)

    # The pause between keys xdotool sends: the server queues XTest input in order, and the
    # characters typed are all on the keyboard's layout (bind_characters), so a pause only
    # spaces the keys out; a check after them waits for what they make.
    KEY_DELAY_MS = 12

    def key(self, *keys):
        self.xdotool("key", "--delay", self.KEY_DELAY_MS, *keys)

    def type(self, text):
        """Types text: the layout's characters through xdotool, bound ones by their own keys."""
        run = ""
        for ch in text + "\0":
            if ch not in self.own_keys and ch != "\0":
                run += ch
                continue
            if run:
                self.xdotool("type", "--delay", self.KEY_DELAY_MS, run)
                run = ""
            if ch in self.own_keys:
                for press in (X.KeyPress, X.KeyRelease):
                    xtest.fake_input(self.dpy, press, self.own_keys[ch])
                    self.dpy.sync()
                    time.sleep(self.KEY_DELAY_MS / 2000)
