# program.py - the program under test: started on its own working folder with the control map
# asked for, and the map read back (where the named controls are on the screen).
import os
import shutil
import subprocess
import time

from xsession import StepFailure, counted, time_room, wait_process, wait_until

MAIN_TITLE = "Зорвель. Каталог "
# How often a wait reads the control map again: about the program's own interval of writing it.
MAP_POLL = 0.02


class ControlMap:
    """One reading of the file the program writes while VORENTA_CONTROL_MAP is set."""

    def __init__(self, text):
        self.tick = 0
        self.idle = 0        # the times the program's loop waited for input, nothing running
        self.active = None
        self.focus = None
        self.forms = {}      # key -> (class, showing, (x, y, w, h), caption)
        self.controls = {}   # "FORM.NAME" -> (class, showing, enabled, (x, y, w, h), caption)
        self.columns = {}    # "FORM.GRID" -> {field: (x, w)}
        self.rows = {}       # "FORM.GRID" -> [(y, h, current)]
        self.first_row = {}  # "FORM.GRID" -> (y, h)
        self.tabs = {}       # "FORM.PAGES" -> {page: (x, y, w, h)}
        self.clips = {}      # "FORM.NAME" -> (x, y, w, h) of it its parents leave in view
        for line in text.splitlines():
            kind, _, rest = line.partition(" ")
            p = rest.split(" ")
            if kind == "tick":
                self.tick = int(p[0])
            elif kind == "idle":
                self.idle = int(p[0])
            elif kind == "active":
                self.active = p[0]
            elif kind == "focus":
                self.focus = p[0]
            elif kind == "form":
                self.forms[p[0]] = (p[1], p[2] == "1", tuple(map(int, p[3:7])), " ".join(p[7:]))
            elif kind == "ctl":
                self.controls[p[0]] = (p[1], p[2] == "1", p[3] == "1", tuple(map(int, p[4:8])),
                                       " ".join(p[8:]))
            elif kind == "col":
                self.columns.setdefault(p[0], {})[p[1]] = (int(p[2]), int(p[3]))
            elif kind == "clip":
                self.clips[p[0]] = tuple(map(int, p[1:5]))
            elif kind == "tab":
                self.tabs.setdefault(p[0], {})[p[1]] = tuple(map(int, p[2:6]))
            elif kind == "firstrow":
                self.first_row[p[0]] = (int(p[1]), int(p[2]))
            elif kind == "row":
                self.rows.setdefault(p[0], []).append((int(p[2]), int(p[3]), p[4] == "1"))

    def showing(self, name):
        c = self.controls.get(name)
        return bool(c and c[1])

    def rect(self, name):
        c = self.controls.get(name)
        if not c:
            raise StepFailure(f"the program shows no control {name}")
        return c[3]

    def button(self, form, caption):
        """The name of the form's showing button or label whose caption, trimmed, is caption."""
        return next((n for n, c in self.controls.items()
                     if n.startswith(form + ".") and c[1] and c[4].strip() == caption), None)

    def current_row(self, grid):
        rows = self.rows.get(grid, [])
        return next((i for i, r in enumerate(rows) if r[2]), None)


class Program:
    def __init__(self, exe, workdir, env_extra=None):
        self.exe = exe
        self.workdir = workdir
        self.map_path = os.path.join(workdir, "controls.map")
        self.env = dict(os.environ, QT_QPA_PLATFORM="xcb", VORENTA_CONTROL_MAP=self.map_path)
        self.env.update(env_extra or {})
        self.proc = None
        self.log = None

    def start(self):
        if os.path.exists(self.map_path):
            os.remove(self.map_path)
        self.log = open(os.path.join(self.workdir, "vorenta.log"), "ab")
        self.proc = subprocess.Popen([self.exe], cwd=self.workdir, env=self.env,
                                     stdout=self.log, stderr=subprocess.STDOUT)

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=15.0):
        code = wait_process(self.proc, timeout)
        if code is None:
            raise StepFailure("the program did not end")
        return code

    def kill(self):
        if self.running():
            self.proc.kill()
            self.proc.wait(5)
        if self.log:
            self.log.close()
            self.log = None

    def read_map(self):
        try:
            with open(self.map_path, encoding="utf-8") as f:
                return ControlMap(f.read())
        except FileNotFoundError:
            return None

    def fresh_map(self, timeout=20.0):
        """A map written after this call: the program's loop has run since."""
        if not self.running():
            raise StepFailure("the program is not running")
        first = self.read_map()
        start = first.tick if first else 0
        return self._waiting(lambda: wait_until("the program's control map",
                                                lambda: self._newer(start + 1), timeout, MAP_POLL))

    def _waiting(self, wait):
        """Runs wait; when it fails while the program runs, the program's thread stacks are
        kept in stacks.txt of its folder and printed: where its loop stood instead."""
        try:
            return wait()
        except StepFailure:
            if self.running():
                self.dump_stacks()
            raise

    def dump_stacks(self):
        gdb = shutil.which("gdb")
        if not gdb:
            print("      (no thread stacks: gdb is not installed)", flush=True)
            return
        try:
            run = subprocess.run([gdb, "-p", str(self.proc.pid), "-batch", "-nx",
                                  "-ex", "thread apply all bt 40"], capture_output=True,
                                 text=True, errors="replace", timeout=30 * time_room())
            text = run.stdout + run.stderr
        except subprocess.TimeoutExpired:
            text = "gdb did not answer"
        path = os.path.join(self.workdir, "stacks.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        frames = [line for line in text.splitlines() if line.startswith(("Thread ", "#"))]
        print(f"The program's thread stacks (all in {path}):\n" + "\n".join(frames[:200]),
              flush=True)

    def _newer(self, tick):
        m = self.read_map()
        return m if m and m.tick > tick else None

    def wait_done(self, what, timeout=60.0):
        """Waits until the program is done with what it was doing when this was called (a file
        it writes once its dialogs have closed, behind a progress box that keeps its loop
        running): its loop has waited for input since, with no handler running."""
        idle = self.fresh_map(timeout).idle
        return self._waiting(lambda: wait_until(
            f"the program done with {what}",
            lambda: (m := self.read_map()) and m.idle > idle and m, timeout))

    def wait_map(self, what, predicate, timeout=20.0):
        """Waits until predicate holds on a fresh map and returns that map."""
        def check():
            if not self.running():
                raise StepFailure(f"the program ended while waiting for {what}")
            m = self.read_map()
            return m if m and predicate(m) else None
        self.fresh_map(timeout)
        return self._waiting(lambda: wait_until(what, check, timeout, MAP_POLL))


def settle(session, rect=None, quiet=0.15, timeout=5.0):
    """Waits until the screen (or rect of it) stops changing for quiet seconds: a pause before a
    screenshot or the next input, never the ground of a check. A loaded machine may not have
    begun to draw what the last input makes when the screen first stands still, so a check
    waits for its own condition (wait_until, read_until, eventually)."""
    with counted("settle"):
        last = session.grab_raw(rect)
        still_since = time.monotonic()
        end = still_since + timeout
        while time.monotonic() < end:
            time.sleep(0.05)
            now = session.grab_raw(rect)
            if now != last:
                last, still_since = now, time.monotonic()
            elif time.monotonic() - still_since >= quiet:
                return
    if os.environ.get("ACCEPT_TRACE"):
        print(f"      (the screen did not settle in {timeout} s)", flush=True)
