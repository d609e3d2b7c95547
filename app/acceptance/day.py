# day.py - the steps of a shop worker's day, in the order they run, and the means they share:
# where a control is (the program's control map), clicks and keys (XTest), what the screen shows
# (windows, pixels, screenshots) and what the database holds once the program has closed.
import datetime
import os
import sqlite3
import subprocess
import time

from PIL import ImageFont

from program import MAIN_TITLE, Program, settle
from shots import ShotWriter
from xsession import Bound, StepFailure, counted, read_until, wait_until

APP_TITLE = "V o r e n t a"        # the caption of the application's boxes

# The sample catalogue's swatches as the grid paints them, by colour name.
SWATCHES = {
    "К 10-01": (255, 128, 128), "К 12-05": (170, 170, 170), "Л 10-02": (64, 64, 64),
    "Т 15-20": (255, 0, 0), "К 20-11": (0, 255, 0), "К 21-12": (0, 0, 255),
    "Ё 10-03": (192, 192, 192), "А 10-04": (220, 220, 220),
}

# What a wait for a new window means: one of the program's forms, by its class (the control
# map's), or BOX, a window no form of the program is (a message box, a file dialog). A report
# shows its progress box ("Готовится страница 1", a form titled as the boxes are) before its
# preview or its export's dialogs: the first new window is not always the one meant.
BOX = "box"
PREVIEW = "TvqrPreviewForm"
# The options asked before an export: the PDF's, the spreadsheet's.
EXPORT_OPTIONS = ("TvqrPDFExportDialog", "TvqrXLSExportDialog")


def form_in(m, win):
    """The control map's key of the showing form in the window win (its caption and size), or
    None for a window that is no form of the program. A form without a caption (the report's
    progress box) has the application's name in its title bar."""
    return next((k for k, f in m.forms.items()
                 if f[1] and (f[3] or APP_TITLE) == win.title and f[2][2:] == win.rect[2:]), None)


def kind_of(m, win):
    """The class of the form in the window win, or BOX; every window is a BOX while the
    program has written no control map (m None): it is still starting, no form of it shows."""
    key = form_in(m, win) if m else None
    return m.forms[key][0] if key else BOX



class Step:
    def __init__(self, name, faults, fn):
        self.name, self.faults, self.fn = name, faults, fn

    def run(self, day):
        self.fn(day)


STEPS = []


def step(name, faults=()):
    def register(fn):
        STEPS.append(Step(name, tuple(faults), fn))
        return fn
    return register


def check(condition, message):
    if not condition:
        raise StepFailure(message)


def text_width(text, size=11):
    """The width of text in the windows' font (DejaVu Sans, 11 pixels)."""
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", size)
    return int(font.getlength(text))


def dark_pixels(image, limit=110):
    """How many pixels of an image are dark enough to be text."""
    return sum(1 for p in image.getdata() if max(p) < limit)


def inset(rect, d=3):
    x, y, w, h = rect
    return (x + d, y + d, max(1, w - 2 * d), max(1, h - 2 * d))


class Day:
    def __init__(self, session, exe, workdir, shots, locale="ru_RU.UTF-8"):
        self.x = session
        self.workdir = workdir
        self.shots = shots
        self.db_path = os.path.join(workdir, "DATA", "vorenta.data")
        self.locale = locale
        self.program = Program(exe, workdir, {"LC_ALL": locale, "LANG": locale})
        self.count = 0
        self.step = None
        self.expectations = []   # (step, description, sql, expected) checked after a close
        self.failures = []       # (step, message) found after the step itself ended
        self.today = datetime.date.today()
        self.orders = [1, 2, 7]  # the order numbers the order list shows
        self.enamel_row = None   # the price list row of the product the day adds
        self.shot_writer = ShotWriter()

    # --- the runner's side ----------------------------------------------------------------------
    def begin(self, step_):
        self.step = step_

    def shot(self, name):
        self.count += 1
        try:
            with counted("shots"):
                self.shot_writer.put(self.x.grab(), os.path.join(self.shots, f"{self.count:03d}-{name}.png"))
        except Exception as e:  # a screenshot that fails must not hide the step's own result
            print(f"      (no screenshot: {e})")

    def recover(self):
        """After a failed step: close what a step may have left open."""
        for _ in range(3):
            self.x.key("Escape")
        settle(self.x)

    def late_failures(self):
        return list(self.failures)

    def program_kill(self):
        """Ends the program and writes the screenshots still pending."""
        self.program.kill()
        self.shot_writer.close()

    # --- the program ----------------------------------------------------------------------------
    def start_program(self):
        self.program.start()
        try:
            main = self.x.wait_window(MAIN_TITLE, 30)
        except StepFailure as e:
            if not self.program.running():
                raise StepFailure(f"{e} (the program has ended)") from None
            self.program.dump_stacks()
            raise
        self.program.wait_map("the main window in the control map",
                              lambda m: m.forms.get("SAMAIN", (0, 0))[1] and
                              m.showing("SAMAIN.DBGridZkColor"), 30)
        settle(self.x)
        return main

    def map(self):
        return self.program.fresh_map()

    def input_handled(self, what="the input sent"):
        """Waits until the program is done with the input sent so far (its loop has waited
        for input since); returns a map written then. A fresh map alone may be written before
        the program has read what the X server queued for it on a loaded machine."""
        return self.program.wait_done(what)

    def forms_map(self):
        """A fresh control map, or None before the program has written one: a box it shows
        while it starts (a database that cannot be opened) comes before its first map."""
        return self.map() if self.program.read_map() else None

    def wait(self, what, predicate, timeout=20.0):
        return self.program.wait_map(what, predicate, timeout)

    # --- aiming ---------------------------------------------------------------------------------
    def centre(self, name, m=None):
        x, y, w, h = (m or self.map()).rect(name)
        return x + w // 2, y + h // 2

    def click(self, name, m=None, button=1, at=None):
        m = m or self.map()
        check(m.showing(name), f"{name} is not on the screen")
        x, y, w, h = m.rect(name)
        px, py = at if at else (w // 2, h // 2)
        self.x.click(x + px, y + py, button)

    def click_tab(self, pages, page):
        m = self.map()
        x, y, w, h = m.tabs[pages][page]
        self.x.click(x + w // 2, y + h // 2)
        self.wait(f"the page {page}", lambda mm: mm.showing(page if "." in page else
                                                             pages.split(".")[0] + "." + page))

    def cell(self, grid, field, row, m=None):
        m = m or self.map()
        cols = m.columns.get(grid, {})
        check(field in cols, f"the grid {grid} shows no column {field} (it shows {sorted(cols)})")
        x, w = cols[field]
        rows = m.rows.get(grid, [])
        if row < len(rows):
            y, h, _ = rows[row]
        else:
            y, h = m.first_row[grid]
            y += row * h
        return (x, y, w, h)

    def click_cell(self, grid, field, row, button=1, m=None):
        x, y, w, h = self.cell(grid, field, row, m)
        self.x.click(x + min(w // 2, 30), y + h // 2, button)

    def grid_rows(self, grid, m=None):
        return len((m or self.map()).rows.get(grid, []))

    def current_row(self, grid, m=None):
        return (m or self.map()).current_row(grid)

    # --- the catalogue's colours by their swatches ----------------------------------------------
    def colour_names(self):
        m = self.map()
        names = []
        for i in range(len(m.rows.get("SAMAIN.DBGridZkColor", []))):
            x, y, w, h = self.cell("SAMAIN.DBGridZkColor", "COLOR", i, m)
            p = self.x.pixel(x + w // 2, y + h // 2)
            names.append(next((n for n, c in SWATCHES.items() if c == p), None))
        return names

    def current_colour(self):
        """The current colour by the swatch of the panel " Образец цвета "."""
        x, y, w, h = self.map().rect("SAMAIN.ShapeColor")
        p = self.x.pixel(x + w // 2, y + h // 2)
        return next((n for n, c in SWATCHES.items() if c == p), None)

    def select_colour(self, name):
        names = self.colour_names()
        check(name in names, f"the catalogue does not show {name} (it shows {names})")
        row = names.index(name)
        self.click_cell("SAMAIN.DBGridZkColor", "NM", row)
        self.wait(f"{name} current", lambda m: m.current_row("SAMAIN.DBGridZkColor") == row)
        wait_until(f"{name} in the swatch", lambda: self.current_colour() == name)

    # --- boxes, menus and dialogs ---------------------------------------------------------------
    def wait_box(self, title, timeout=15.0):
        """The box (BOX) with this caption: not the report's progress box, titled alike."""
        def shown():
            titled = [w for w in self.x.windows() if w.title == title and not w.popup]
            return self.meant_window(titled, (BOX,)) if titled else None
        try:
            return wait_until(f"the box {title!r}", shown, timeout)
        except StepFailure as e:
            raise StepFailure(f"{e} ({self.x.window_states(title)}){self.x.manager_state()}") from None

    def meant_window(self, seen, kinds):
        """The first of the windows seen on X whose kind (a form's class or BOX) is one of kinds,
        or None. A form the program hid just before the map below was written is no showing
        form of it, so it would pass for a BOX (the report's progress box closing as the box
        after it opens): a window taken for a BOX must still show once the program's loop has
        turned again, which it does only after the hiding reached the X server."""
        m = self.forms_map()
        found = [w for w in seen if kind_of(m, w) in kinds]
        if not any(kind_of(m, w) == BOX for w in found):
            return found[0] if found else None
        self.forms_map()
        showing = {w.id for w in self.x.windows()}
        return next((w for w in found if w.id in showing), None)

    def answer(self, title, key="Return", timeout=10.0):
        """Waits for the box with this caption, answers it by key and waits for it to go."""
        box = self.wait_box(title, timeout)
        self.shot(f"{self.step.name}-box")
        # The title bar holds the caption whole beside the window's four buttons.
        need = text_width(title) + 4 * 18
        check(box.frame[2] >= need, f"the box {title!r} is too narrow for its caption ({box.frame[2]} < {need} px)")
        self.answer_window(box, key, f"the box {title!r}")
        return box

    def answer_window(self, win, key, what, timeout=10.0):
        """Sends key to the window win once it has the keyboard's focus (mapped is not yet
        focused: on a loaded machine the window manager hands the focus over later, and a key
        sent before goes to the window behind), then waits for it to close."""
        self.x.wait_focus(win, what)
        self.x.key(key)
        wait_until(f"{what} to close", lambda: all(w.id != win.id for w in self.x.windows(leaving=True)), timeout)

    def popup_choose(self, index, opened_by):
        """Opens a popup menu by opened_by(), checks it has items, and chooses the index-th
        item (separators not counted) by the keyboard."""
        before = {w.id for w in self.x.popups()}
        opened_by()
        menu = self.x.wait_popup(before, "a popup menu (none opened: an empty menu shows nothing)")
        settle(self.x, menu.rect)
        self.shot(f"{self.step.name}-menu")
        check(menu.rect[3] > 12, f"the popup menu is empty ({menu.rect[2]}x{menu.rect[3]})")
        self.x.key(*(["Down"] * (index + 1)), "Return")
        self.x.wait_popup_closed(menu, "the popup menu to close")

    def drop_down(self, name):
        """Opens a drop-down list by its button (the right end of the box)."""
        before = {w.id for w in self.x.popups()}
        self.click(name, at=(self.map().rect(name)[2] - 8, self.map().rect(name)[3] // 2))
        lst = self.x.wait_popup(before, f"the list of {name}")
        settle(self.x, lst.rect)
        return lst

    def focus_text(self, name):
        """Clicks into an edit control and selects all of its text."""
        self.click(name)
        self.x.key("End", "shift+Home")

    # --- the database, read after the program has closed ----------------------------------------
    def expect_db(self, description, sql, expected):
        self.expectations.append((self.step.name, description, sql, expected))

    @staticmethod
    def _problem(db, sql, expected):
        got = [tuple(r) for r in db.execute(sql).fetchall()]
        if callable(expected):
            return expected(got)
        return None if got == expected else f"expected {expected}, got {got}"

    def check_step_database(self, timeout=5.0):
        """Right after a step: what it wrote is in the file while the program still runs (a
        failed later step then cannot hide it). The expectations stay for the check after the
        program has closed."""
        mine = [e for e in self.expectations if e[0] == self.step.name]
        if not mine:
            return

        def problems():
            try:
                with sqlite3.connect(f"file:{self.db_path}?mode=ro", uri=True, timeout=2) as db:
                    found = [(d, self._problem(db, sql, exp)) for _, d, sql, exp in mine]
            except sqlite3.OperationalError as e:  # the program is writing: look again
                return [("the database", str(e))]
            return [(d, p) for d, p in found if p]

        limit = Bound(timeout)
        left = problems()
        while left and not limit.passed():
            time.sleep(0.2)
            left = problems()
        if left:
            raise StepFailure("; ".join(f"{d}: {p}" for d, p in left))

    def check_database(self):
        with sqlite3.connect(f"file:{self.db_path}?mode=ro", uri=True) as db:
            ok = db.execute("PRAGMA integrity_check").fetchone()[0]
            if ok != "ok":
                self.failures.append((self.step.name, f"integrity_check: {ok}"))
            for step_name, description, sql, expected in self.expectations:
                problem = self._problem(db, sql, expected)
                if problem:
                    self.failures.append((step_name, f"{description}: {problem}"))
        self.expectations = []

    # --- files ----------------------------------------------------------------------------------
    # The program writes a file once its dialogs have closed, behind a progress box: a step reads
    # it once it is there under its name and the program is done with it (its loop has waited
    # for input since, Program.wait_done), never on its existence alone.
    def written(self, path, timeout=30.0):
        """Waits for the file at path and for the program to be done writing it; returns path."""
        read_until(lambda: os.path.exists(path), bool, timeout)
        check(os.path.exists(path), f"no file {path} (the folder holds {os.listdir(os.path.dirname(path))})")
        if self.program.running():
            self.program.wait_done(f"writing {os.path.basename(path)}")
        return path

    def pdf_text(self, path):
        self.written(path)
        subprocess.run(["qpdf", "--check", path], check=True, stdout=subprocess.DEVNULL)
        return subprocess.run(["pdftotext", "-layout", path, "-"], check=True,
                              capture_output=True, text=True).stdout

    def report_file(self, prefix):
        """The one PDF in the folder Report whose name starts with prefix, written whole."""
        folder = os.path.join(self.workdir, "Report")
        found = read_until(lambda: [f for f in os.listdir(folder) if f.startswith(prefix) and f.endswith(".pdf")]
                           if os.path.isdir(folder) else [], lambda f: len(f) == 1, 30)
        check(len(found) == 1, f"no single PDF named {prefix}... in Report (it holds {os.listdir(folder)})")
        return self.written(os.path.join(folder, found[0]))

    def xlsx_rows(self, path):
        """The first sheet's rows as openpyxl reads them: numbers as numbers, texts as str."""
        self.written(path)
        import openpyxl
        try:
            sheet = openpyxl.load_workbook(path).active
        except Exception as e:  # a workbook the reader refuses is the fault itself
            raise StepFailure(f"openpyxl cannot open {os.path.basename(path)}: {e!r}")
        return [list(row) for row in sheet.iter_rows(values_only=True)]

    def xlsx_number_formats(self, path, col):
        """The number formats of column col (0-based) of the first sheet, row by row: None for
        a cell without a number."""
        import openpyxl
        sheet = openpyxl.load_workbook(path).active
        return [row[col].number_format if col < len(row) and isinstance(row[col].value, (int, float)) else None
                for row in sheet.iter_rows()]

    def xlsx_cells(self, path):
        return [str(c) for row in self.xlsx_rows(path) for c in row if c is not None]

    def date_text(self, d=None):
        return (d or self.today).strftime("%d.%m.%Y")
