# day_steps.py - the day itself: each step does what a shop worker does, through the mouse and
# the keyboard, and checks what they would see; what it wrote is checked in the database right
# after the step and again once the program has closed, so the checks expect exactly what the
# whole day wrote. Steps
# build on what earlier ones made (order 8 put in, its extra payments typed, the product added to
# the price list); each works on data of its own, so that no step undoes what another checks. A
# step's "faults" name the known faults of the program it guards against, by their numbers in the
# list below.
#
#  1 popup menus empty (and so their shortcuts)     7 layout at 1280x1024, 96 dpi
#  2 deleting an order leaves orphans               8 a typed date stored as another date
#  3 Ctrl+Delete types a DEL character              9 C-locale formats when no locale is chosen
#  4 modal dialogs not modal under a window manager 10 smaller faults (the tab after a refused put)
#  5 the grid's cell editor not visible             11 drop-down lists of the editors
#  6 tab-page controls not painted at first      12 spreadsheets broken under a decimal comma
# 13 rows written the user did not make           14 a date editor on a Null field traps the focus
# 15 report windows' lists ignore the mouse        16 no popup menu from the keyboard, no way out of a grid
import os
import sqlite3
import subprocess

from day import APP_TITLE, BOX, EXPORT_OPTIONS, PREVIEW, STEPS, check, dark_pixels, form_in, inset, step, text_width
from program import MAIN_TITLE, settle
from xsession import StepFailure, read_until, wait_until

CAT = "SAMAIN.DBGridZkColor"
PAGES = "SAMAIN.PageControl1"
ORDERS = "SAMAIN.DBGridZkOrd"
TOPS = "SAMAIN.DBGridZkOrdTop"
LINES = "SAMAIN.DBGridZkOrdRec"
EXTRAS = "SAMAIN.DBGridZkOrdRec3"
PRICES = "SAMAIN.DBGridZkLKMRec"
# The characters the day types that the server's keyboard layout lacks (bound to keys of their
# own before the program starts).
TYPED_CHARACTERS = "Кз"

# Steps waiting for a fix of the program, with the reason; the runner skips them unless it is
# given --pending.
PENDING = {
}


# --- shared moves -------------------------------------------------------------------------------

def text_shown(day, name, what):
    """The edit control shows some text (dark pixels inside its border)."""
    rect = inset(day.map().rect(name))
    img = read_until(lambda: day.x.grab(rect), lambda i: dark_pixels(i) > 8)
    check(dark_pixels(img) > 8, f"{what} shows nothing")
    return img


def clipboard():
    return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True,
                          text=True, env=dict(os.environ)).stdout


def to_clipboard(day, text):
    """The text on the X clipboard, owned by xclip as another program would own it. The
    program's loop has run past the input sent so far (a fresh control map) before xclip takes
    the clipboard: a copy that input makes (an earlier Ctrl+C) is made before, never after it
    and over the text."""
    want = text.encode("utf-8")

    def read():
        return subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True).stdout

    if day.program.running() and day.program.read_map():
        day.input_handled("the input before the clipboard is taken")
    # xclip takes the selection over in the background.
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=want, check=True)
    got = read_until(read, lambda g: g == want, 5)
    check(got == want, f"xclip holds {got!r}, not {text!r}")


def box_text(day, name):
    """What an edit box holds, copied out of it as a user copies it (its whole text, Ctrl+C),
    read once the program is done with the keys (its loop has waited for input since): a map
    written meanwhile may come before it has read them, and the clipboard then holds what was
    there before. An empty box copies nothing, and reads as "": the clipboard keeps the mark
    put on it before the keys."""
    day.click(name)
    day.wait(f"{name} focused", lambda m: m.focus == name)
    mark = "(nothing copied yet)"
    to_clipboard(day, mark)
    day.x.key("End", "shift+Home", "ctrl+c")
    day.program.wait_done(f"the copy of {name}")
    text = read_until(clipboard, lambda t: t != mark, 1)
    return "" if text == mark else text.strip()


def copied_by(day, *keys):
    """What the program puts on the clipboard for keys. The copy changes nothing on the screen
    and may come after it settled (a slow build): the clipboard holds a mark of ours until the
    program's copy replaces it. The mark is on the clipboard before the keys go: xclip takes
    the clipboard in the background, and one that takes it after the program's copy would
    leave the mark there."""
    mark = "(nothing copied yet)"
    to_clipboard(day, mark)
    day.x.key(*keys)
    try:
        return wait_until("the program's copy", lambda: (text := clipboard()) != mark and text, 10)
    except StepFailure:
        return clipboard()


def recipe_amounts(day):
    """The main recipe's "Количество, кг" column as the grid copies it (Ctrl+A, Ctrl+C)."""
    day.click_cell("SAMAIN.DBGridZkColorRec", "lvLKM_NM", 0)
    day.wait("the recipe focused", lambda m: m.focus == "SAMAIN.DBGridZkColorRec")
    rows = [line.split("\t") for line in copied_by(day, "ctrl+a", "ctrl+c").splitlines()]
    check(rows and "Количество, кг" in rows[0], f"the recipe copied no amount column: {rows[:1]}")
    column = rows[0].index("Количество, кг")
    return [r[column].strip() for r in rows[1:]]


def open_tab(day, page):
    day.click_tab(PAGES, page)
    settle(day.x)


def calculate(day, quantity):
    day.focus_text("SAMAIN.DBNumberEditZkX")
    day.x.type(quantity)
    day.click("SAMAIN.bbtnCalc")
    settle(day.x)


def costing_of(day, colour, quantity, base_mass):
    """The catalogue tab with colour current, the main recipe, the mode and a calculation."""
    open_tab(day, "TabSheetCatalog")
    day.click_tab("SAMAIN.PageControlRecipe", "TabSheetRecipeMain")
    day.select_colour(colour)
    day.click("SAMAIN.rbtnCh1" if base_mass else "SAMAIN.rbtnCh2")
    calculate(day, quantity)


def order_row(day, num):
    """The order list shows the orders newest first; the row of order num."""
    return sorted(day.orders, reverse=True).index(num)


def select_order(day, num):
    open_tab(day, "TabSheetOrders")
    row = order_row(day, num)
    day.click_cell(ORDERS, "NUM", row)
    day.wait(f"order {num} current", lambda m: m.current_row(ORDERS) == row)
    settle(day.x)


def code_criterion(day, code):
    """Ticks the catalogue's code criterion and types code into its mask from the start."""
    day.click("SAMAIN.CheckBoxNM")
    day.wait("the code mask focused", lambda m: m.focus and m.focus.endswith(".MaskEditNM"))
    day.x.key("Home")
    day.x.type(code)


def typed_visible(day, grid, field, row, text):
    """Clicks a cell and types text into it; each key typed must show in the cell while it is
    typed, so the last one must change what the cell shows."""
    day.click_cell(grid, field, row)
    settle(day.x)
    cell = inset(day.cell(grid, field, row))
    day.x.type(text[:-1])
    day.input_handled(f"typing {text[:-1]!r}")
    settle(day.x, cell)
    before = day.x.grab(cell)
    day.x.type(text[-1])
    after = read_until(lambda: day.x.grab(cell),
                       lambda a: a.tobytes() != before.tobytes() and dark_pixels(a) > 5)
    day.shot(f"typing-{field}")
    check(after.tobytes() != before.tobytes() and dark_pixels(after) > 5,
          f"typing {text!r} into {field} of {grid} does not show in the cell")


def window_ids(day):
    """The windows shown now, those closing whose frame is still up among them."""
    return {w.id for w in day.x.windows(leaving=True)}


def opened_windows(day, before):
    """The windows mapped now that were not in before (window ids), menus, drop-down lists and
    hints left out."""
    return [w for w in day.x.windows() if w.id not in before and not w.popup]


def new_window(day, before, meant, what, timeout=30.0):
    """The first window opened since before (window ids) that is the one meant: a form's class,
    BOX, or a tuple of them."""
    kinds = meant if isinstance(meant, tuple) else (meant,)

    def opened():
        fresh = [w for w in day.x.windows() if w.id not in before and not w.popup]
        return day.meant_window(fresh, kinds) if fresh else None
    return wait_until(what, opened, timeout)


def on_screen(day, win, what):
    fx, fy, fw, fh = win.frame
    check(fx >= 0 and fy >= 0 and fx + fw <= day.x.width and fy + fh <= day.x.height,
          f"{what} is not wholly on the screen: frame {win.frame}")


def form_of(day, win):
    """The control map's key of the form shown in the window win."""
    return wait_until(f"the form of {win.title!r}", lambda: form_in(day.map(), win))


def open_preview(day, open_it, name):
    """Opens a preview and checks it shows a page; returns its window and form."""
    before = window_ids(day)
    open_it()
    win = new_window(day, before, PREVIEW, f"the preview of {name}")
    # The page is painted after the window maps, on a loaded machine long after.
    page = read_until(lambda: dark_pixels(day.x.grab(win.rect)), lambda n: n > 500, 30)
    settle(day.x, win.rect)
    day.shot(f"preview-{name}")
    check(page > 500, f"the preview of {name} shows no page")
    return win, form_of(day, win)


def exported(day, name):
    """The file the save dialog wrote under the name typed: in the folder it opened in, the
    working folder or, once a PDF went there, Report."""
    # The program writes the file once its dialogs have closed: on a loaded machine later.
    found = read_until(lambda: [p for p in (f"{day.workdir}/{name}", f"{day.workdir}/Report/{name}")
                                if os.path.exists(p)], lambda f: len(f) == 1, 30)
    check(len(found) == 1, f"not one file {name} in the working folder or Report: {found}")
    return day.written(found[0])


def type_checked(day, text, what, tries=3):
    """Types text over all the focused text field holds and checks, by copying it out as a user
    copies it (Ctrl+A, Ctrl+C), that the field holds text before the caller acts on it (Return).
    On a loaded machine a key can be lost or a completion list can take one; a user who sees
    the field wrong selects it all and types it again, and so does this, saying so in the log."""
    held = None
    for attempt in range(tries):
        if attempt:
            print(f"      ({what}: the field held {held!r} after typing {text!r}; typed again)", flush=True)
        day.x.key("ctrl+a")
        day.x.type(text)
        held = copied_by(day, "ctrl+a", "ctrl+c")
        if held == text:
            return
    raise StepFailure(f"{what}: the field holds {held!r}, not {text!r} typed {tries} times")


def export_from_preview(day, form, index, what, name):
    """Exports the previewed report through the preview's export menu (spreadsheet, PDF, PDF)
    to the file name typed into the save dialog; returns the file's path."""
    export_dialogs(day, lambda: day.popup_choose(index, lambda: day.click(day.map().button(form, "Экспорт"))),
                   what, name)
    return exported(day, name)


def spreadsheet_from_preview(day, form, what, name, *texts):
    """The previewed report saved as a spreadsheet holds each of texts in a cell; returns its
    rows as openpyxl reads them."""
    path = export_from_preview(day, form, 0, what, name)
    rows = day.xlsx_rows(path)
    cells = [str(c).strip() for row in rows for c in row if c is not None]
    for text in texts:
        check(any(c.startswith(text) for c in cells), f"the spreadsheet {name} lacks {text!r}: {cells[:8]}")
    return rows


def numbers_in_column(rows, col, first, last):
    """The cells of column col from row first up to row last (0-based, last excluded); each
    must be a number, not a text."""
    values = [r[col] if col < len(r) else None for r in rows[first:last]]
    texts = [v for v in values if v is not None and not isinstance(v, (int, float))]
    check(not texts, f"column {col + 1} holds texts where numbers belong: {texts}")
    return [v for v in values if v is not None]


def column_sums_to_total(rows, name, column_title, total_label):
    """In the spreadsheet's rows: the numbers of the column titled column_title, from its title
    down to the first row starting with total_label, add up to the number that row holds in
    that column."""
    head = row_of(rows, column_title)
    col = next(i for i, c in enumerate(rows[head]) if isinstance(c, str) and c.strip() == column_title)
    end = next((i for i in range(head + 1, len(rows))
                if any(isinstance(c, str) and c.strip().startswith(total_label) for c in rows[i])), None)
    check(end is not None, f"the spreadsheet {name} has no row {total_label!r}")
    values = numbers_in_column(rows, col, head + 1, end)
    total = rows[end][col] if col < len(rows[end]) else None
    check(isinstance(total, (int, float)), f"the total of {column_title!r} in {name} is not a number: {total!r}")
    check(values and abs(sum(values) - total) < 1e-6,
          f"the column {column_title!r} of {name} adds up to {sum(values)}, its total says {total}")
    return values, total


def money_shown_as_on_the_page(day, path, rows):
    """The order's "Сумма" cells hold the sums the report computed, which add up to their
    "Итого", shown in whole roubles as the preview shows them (618,75 as 619)."""
    sums, total = column_sums_to_total(rows, os.path.basename(path), "Сумма", "Итого")
    check(any(s != round(s) for s in sums),
          f"the sums {sums} of {os.path.basename(path)} are whole: the computed amounts are lost")
    head = row_of(rows, "Сумма")
    col = next(i for i, c in enumerate(rows[head]) if isinstance(c, str) and c.strip() == "Сумма")
    formats = {f for f in day.xlsx_number_formats(path, col)[head + 1:] if f is not None}
    check(formats == {"#,##0"}, f"the sums of {os.path.basename(path)} are formatted {formats}, not as whole roubles")


def row_of(rows, text):
    """The index of the first row with a cell starting with text."""
    for i, r in enumerate(rows):
        if any(isinstance(c, str) and c.strip().startswith(text) for c in r):
            return i
    raise StepFailure(f"no row holds {text!r}")


def close_preview(day, win, form):
    day.click(day.map().button(form, "Закрыть"))
    wait_until("the preview to close", lambda: win.id not in window_ids(day))
    settle(day.x)


def export_dialogs(day, open_it, what, file_name=None, replace=False):
    """Starts an export by open_it(), confirms its options dialog, then the save dialog with
    the proposed name (or file_name typed over it); with replace, the file is there already and
    the save dialog's question whether to replace it is answered "Да" by its key (the
    character "д" bound before the program started)."""
    before = window_ids(day)
    open_it()
    options = new_window(day, before, EXPORT_OPTIONS, f"the options of {what}")
    settle(day.x, options.rect)
    day.shot(f"options-{what}")
    day.x.wait_focus(options, f"the options of {what}")
    day.x.key("Return")
    save = new_window(day, before | {options.id}, BOX, f"the save dialog of {what}")
    settle(day.x, save.rect)
    day.x.wait_focus(save, f"the save dialog of {what}")
    if file_name:
        type_checked(day, file_name, f"the save dialog of {what}")
    day.shot(f"save-{what}")
    day.x.key("Return")
    opened = {options.id, save.id}
    if replace:
        question = new_window(day, before | opened, BOX, f"the question of {what} whether to replace the file")
        settle(day.x, question.rect)
        day.x.wait_focus(question, f"the question of {what}")
        day.shot(f"replace-{what}")
        day.x.type("д")
        opened.add(question.id)
    wait_until(f"the dialogs of {what} to close", lambda: not (opened & window_ids(day)), 30)
    settle(day.x)


def price_menu(day, index, button):
    day.popup_choose(index, lambda: day.click(button))


def material_dialog(day, open_it, name=None, price=None, comment=None, group_down=None):
    open_it()
    dialog = day.x.wait_window("Материал")
    day.wait("the material dialog", lambda m: m.forms.get("SDLKMREC", (0, 0))[1])
    if name is not None:
        day.focus_text("SDLKMREC.EditLKMRecNM")
        day.x.type(name)
    if group_down is not None:
        day.drop_down("SDLKMREC.DBLookupComboBoxLKMRec")
        day.x.key(*(["Down"] * group_down), "Return")
    if price is not None:
        day.focus_text("SDLKMREC.DBNumberEditP1")
        day.x.type(price)
    if comment is not None:
        day.focus_text("SDLKMREC.EditLKMRecComment")
        day.x.type(comment)
    settle(day.x)
    day.shot("material-dialog")
    day.click("SDLKMREC.BtnApply")
    day.x.wait_no_window(dialog.title)
    settle(day.x)


def close_program(day):
    open_tab(day, "TabSheetCatalog")
    day.click("SAMAIN.BtnExit1")
    code = day.program.wait_exit()
    check(code == 0, f"the program ended with {code}")
    day.x.wait_no_window(MAIN_TITLE)


# --- the catalogue ------------------------------------------------------------------------------

@step("start")
def start(day):
    main = day.start_program()
    fx, fy, fw, fh = main.frame
    check(fx >= 0 and fy >= 0 and fx + fw <= day.x.width and fy + fh <= day.x.height,
          f"the main window is not wholly on the screen: frame {main.frame}")
    m = read_until(day.map, lambda m: day.grid_rows(CAT, m) == 8)
    check(m.showing("SAMAIN.TabSheetCatalog"), "the catalogue tab is not in front")
    # Colours whose recipe adds up to 100 % (К 20-11 is 99.996 %, К 21-12 99.99 %).
    check(day.grid_rows(CAT, m) == 8, f"the catalogue shows {day.grid_rows(CAT, m)} colours, not 8")


@step("recipe boxes painted at once", faults=[6])
def recipe_boxes_painted(day):
    text_shown(day, "SAMAIN.DBNumberEditZkRecPrice", "the price box after start-up")
    price = read_until(lambda: box_text(day, "SAMAIN.DBNumberEditZkRecPrice"), lambda t: t == "95")
    check(price == "95", f"the price box shows {price!r} for А 10-04, not 95")
    costing_of(day, "К 10-01", "10", base_mass=False)
    text_shown(day, "SAMAIN.DBNumberEditZkRecMass", "the mass box after the calculation")
    text_shown(day, "SAMAIN.DBNumberEditZkRecCost", "the cost box after the calculation")
    # 10 kg of К 10-01 at 154 a kilogram.
    figures = read_until(lambda: [box_text(day, f"SAMAIN.DBNumberEditZkRec{b}") for b in ("Price", "Mass", "Cost")],
                         lambda f: f == ["154", "10", "1 540"])
    check(figures == ["154", "10", "1 540"], f"price, mass and cost show {figures}, not 154, 10, 1 540")


@step("layout at 1280x1024", faults=[7])
def layout(day):
    fx, fy, fw, fh = day.map().forms["SAMAIN"][2]
    open_tab(day, "TabSheetOrders")
    m = day.map()
    check(m.rect("SAMAIN.ToolBarOrdTop")[1] < m.rect("SAMAIN.PanelOrdHead")[1],
          "the orders tab shows the order panel above the colours' tool bar")
    open_tab(day, "TabSheetCatalog")
    day.click_tab("SAMAIN.PageControlRecipe", "TabSheetRecipeAlt")
    settle(day.x)
    m = day.map()
    day.shot("alternative-recipe")
    for name in ("SAMAIN.DBLookupComboboxZkBaseA1", "SAMAIN.DBLookupComboboxZkBaseA2"):
        x, y, w, h = m.rect(name)
        check(x + w <= fx + fw, f"{name} runs past the window's edge ({x + w} > {fx + fw})")
    day.click_tab("SAMAIN.PageControlRecipe", "TabSheetRecipeMain")
    # The recipe grid's amount title: whole on one line, or a title row of two lines.
    m = day.map()
    title = m.first_row["SAMAIN.DBGridZkColorRec"][0] - m.rect("SAMAIN.DBGridZkColorRec")[1]
    width = m.columns["SAMAIN.DBGridZkColorRec"]["AMX"][1]
    check(width >= text_width("Количество, кг") + 6 or title >= 30,
          f"the recipe's title \"Количество, кг\" is cut (column {width} px, title row {title} px)")
    # The put-into-order dialog's order list shows whole dates.
    costing_of(day, "К 10-01", "1", base_mass=False)
    day.click("SAMAIN.bbtnOrd")
    dialog = day.x.wait_window("В заказ")
    day.click("SAOrdAdd.rbtnCh2")
    day.drop_down("SAOrdAdd.DBLookupComboboxZkOrd")
    day.shot("order-list")
    dates = read_until(lambda: day.map().columns.get("SAOrdAdd.DBLookupComboboxZkOrd.list", {}).get("DT", (0, 0))[1],
                       lambda w: w > 0)
    day.x.key("Escape")
    day.click("SAOrdAdd.BtnCancel")
    day.x.wait_no_window(dialog.title)
    check(dates >= text_width("12.12.2026") + 4, f"the order list's dates are cut (column {dates} px)")


@step("search with the navigator")
def search(day):
    open_tab(day, "TabSheetCatalog")
    code_criterion(day, "К1")
    day.click("SAMAIN.BtnSearch")
    nav = day.x.wait_window("   П о и с к")
    # Two hits, К 10-01 and К 12-05, visited round.
    found = read_until(day.current_colour, lambda c: c == "К 10-01")
    check(found == "К 10-01", f"the search went to {found}, not К 10-01")
    day.shot("search-navigator")
    day.click("SAFind.BtnNext")
    wait_until("the next hit", lambda: day.current_colour() == "К 12-05")
    day.click("SAFind.BtnNext")
    wait_until("the first hit again", lambda: day.current_colour() == "К 10-01")
    day.click("SAFind.BtnDone")
    day.x.wait_no_window(nav.title)
    day.click("SAMAIN.CheckBoxNM")


@step("filter by type")
def filter_by_type(day):
    day.click("SAMAIN.CheckBoxColorTP")
    day.wait("the type box focused", lambda m: m.focus and m.focus.endswith(".DBLookupComboboxZkColorTP"))
    # The types in name order: Интерьерная, Наружная, Универсальная.
    day.drop_down("SAMAIN.DBLookupComboboxZkColorTP")
    day.x.key("Down", "Down", "Return")
    day.click("SAMAIN.BtnFilter")
    m = day.wait("three colours of the type", lambda m: len(m.rows.get(CAT, [])) == 3)
    names = read_until(day.colour_names, lambda n: sorted(n) == ["К 12-05", "К 20-11", "К 21-12"])
    check(sorted(names) == ["К 12-05", "К 20-11", "К 21-12"], f"the filter shows {names}")
    x, y, w, h = m.rect("SAMAIN.ShapeFlt2")
    frame = read_until(lambda: day.x.pixel(x, y + h // 2), lambda p: p == (247, 92, 84))
    check(frame == (247, 92, 84), "the type frame is not red after the filter")
    day.shot("filtered")
    # Cancel lists every colour, those whose recipe is not 100 % too.
    day.click("SAMAIN.BtnCancelFilter")
    day.wait("every colour again", lambda m: len(m.rows.get(CAT, [])) == 9)


@step("colour-type menu", faults=[1])
def colour_type_menu(day):
    open_tab(day, "TabSheetCatalog")
    day.select_colour("Т 15-20")
    day.popup_choose(2, lambda: day.click_cell(CAT, "NM", day.current_row(CAT), button=3))
    day.expect_db("Т 15-20 made Универсальная", "SELECT COLOR_TP_ID FROM DS_COLOR WHERE ID=4", [(3,)])
    day.select_colour("Ё 10-03")
    day.popup_choose(3, lambda: day.click_cell(CAT, "NM", day.current_row(CAT), button=3))
    day.expect_db("Ё 10-03 without a type", "SELECT COLOR_TP_ID FROM DS_COLOR WHERE ID=8", [(0,)])


@step("colour-type menu on an empty catalogue", faults=[13])
def colour_type_menu_empty(day):
    open_tab(day, "TabSheetCatalog")
    # A code no colour has: the filter shows none, and the menu has no colour to mark.
    code_criterion(day, "К99")
    day.click("SAMAIN.BtnFilter")
    day.wait("no colour shown", lambda m: len(m.rows.get(CAT, [])) == 0)
    x, y, w, h = day.map().rect(CAT)
    day.popup_choose(0, lambda: day.x.click(x + w // 2, y + h // 2, 3))
    settle(day.x)
    day.click("SAMAIN.BtnCancelFilter")
    # Cancel clears the criteria too.
    day.wait("every colour again", lambda m: len(m.rows.get(CAT, [])) == 9)
    day.expect_db("no blank colour appended", "SELECT count(*), count(NM) FROM DS_COLOR", [(9, 9)])


@step("popup menus from the keyboard, Ctrl+Tab out of a grid", faults=[16])
def keyboard_popups(day):
    open_tab(day, "TabSheetCatalog")
    day.select_colour("Л 10-02")
    day.wait("the catalogue focused", lambda m: m.focus == CAT)
    day.popup_choose(0, lambda: day.x.key("shift+F10"))
    day.expect_db("Л 10-02 made Интерьерная by Shift+F10", "SELECT COLOR_TP_ID FROM DS_COLOR WHERE ID=3", [(1,)])
    day.select_colour("А 10-04")
    day.wait("the catalogue focused", lambda m: m.focus == CAT)
    day.popup_choose(1, lambda: day.x.key("Menu"))
    day.expect_db("А 10-04 made Наружная by the Menu key", "SELECT COLOR_TP_ID FROM DS_COLOR WHERE ID=9", [(2,)])
    # Tab walks the grid's cells; Ctrl+Tab leaves it, and the page stays.
    day.x.key("ctrl+Tab")
    m = day.wait("the focus out of the grid", lambda m: m.focus not in (CAT, None))
    check(m.showing("SAMAIN.TabSheetCatalog"), "Ctrl+Tab turned the page instead of leaving the grid")
    day.x.key("shift+Tab")
    day.wait("the focus back in the grid", lambda m: m.focus == CAT)


@step("costing in both modes")
def costing(day):
    costing_of(day, "К 10-01", "10", base_mass=False)
    day.shot("whole-volume")
    # 10 kg in all (80, 15 and 5 %), then 10 kg of base; the mode switch shows them at once.
    whole, base = ["8", "1,5", ",5"], ["10", "1,875", ",625"]
    amounts = read_until(lambda: recipe_amounts(day), lambda a: a == whole)
    check(amounts == whole, f"the whole volume gives {amounts}, not {whole}")
    for button, expected in (("SAMAIN.rbtnCh1", base), ("SAMAIN.rbtnCh2", whole)):
        day.click(button)
        settle(day.x)
        amounts = read_until(lambda: recipe_amounts(day), lambda a, e=expected: a == e)
        check(amounts == expected, f"after {button} the recipe shows {amounts}, not {expected}")


@step("leaving the base box unchanged", faults=[10])
def base_box_left_unchanged(day):
    costing_of(day, "К 10-01", "10", base_mass=False)
    m = day.map()
    gx = m.rect(CAT)[0]
    y, h, _ = m.rows[CAT][m.current_row(CAT)]
    indicator = (gx + 2, y + 1, 12, h - 2)
    browsing = day.x.grab(indicator)
    day.click("SAMAIN.DBLookupComboboxZkBase")
    day.x.key("Tab")
    day.wait("the focus gone on", lambda m: m.focus and not m.focus.endswith(".DBLookupComboboxZkBase"))
    day.input_handled("leaving the base box")   # a marker changed by leaving it is drawn
    settle(day.x)
    check(day.x.grab(indicator).tobytes() == browsing.tobytes(),
          "leaving the base box without a change put the colour into edit state (the row's marker changed)")


@step("the base change")
def base_change(day):
    costing_of(day, "К 12-05", "1", base_mass=False)
    # The bases by name: Эмаль ПФ база A 0,9 кг (the current one), A 2,7 кг, C 0,9 кг.
    day.drop_down("SAMAIN.DBLookupComboboxZkBase")
    day.shot("base-list")
    day.x.key("Down", "Return")
    day.wait("the focus on the calculate button", lambda m: m.focus and m.focus.endswith(".bbtnCalc"))
    settle(day.x)
    day.expect_db("К 12-05 on the 2,7 kg base, its price from the recipe (80 % of 95, 20 % of 330)",
                  "SELECT c.BASE_ID, c.PRICE1, r.LKM_REC_ID FROM DS_COLOR c JOIN DS_COLOR_REC r "
                  "ON r.COLOR_ID=c.ID AND r.LKM_TP_ID=1 WHERE c.ID=2", [(2, 142.0, 2)])


@step("recipe preview, PDF and spreadsheet")
def recipe_preview(day):
    costing_of(day, "К 10-01", "10", base_mass=True)
    win, form = open_preview(day, lambda: day.click("SAMAIN.BtnRecipePreview"), "recipe")
    rows = spreadsheet_from_preview(day, form, "recipe-xlsx", "recipe.xlsx", "Цвет", "К 10-01", "Паста желтая оксидная")
    # Numbers stay numbers, fractions and all, whatever the locale: 10 + 1.875 + 0.625.
    amounts, total = column_sums_to_total(rows, "recipe.xlsx", "Кол, кг", "Итого")
    check(sorted(amounts) == [0.625, 1.875, 10] and total == 12.5,
          f"the recipe spreadsheet's amounts are {amounts}, total {total}, not 10, 1.875, 0.625 and 12.5")
    # The recipe has no PDF command of its own: the preview's export menu writes it.
    text = day.pdf_text(export_from_preview(day, form, 1, "recipe-pdf", "recipe.pdf"))
    check("К 10-01" in text and "Паста красная оксидная" in text and "12,5" in text,
          "the recipe PDF lacks the colour, its lines or the total 12,5 kg")
    close_preview(day, win, form)


def preview_combo(day, form, items):
    """The name of the preview's (or dialog's) showing combo box that shows one of items."""
    m = day.map()
    found = [n for n, c in m.controls.items() if n.startswith(form + ".") and c[1] and c[0].endswith("ComboBox")
             and c[4].strip() in items]
    check(found, f"{form} shows no combo box with one of {items}")
    return found[0]


def choose_by_mouse(day, combo, row, rows_shown, want=None):
    """Opens combo's list by its button, moves the pointer onto the row-th of the rows_shown
    items, checks the highlight went there, clicks it and waits for the box to show want (or,
    without want, something other than before); returns what it shows."""
    before = day.map().controls[combo][4].strip()
    lst = day.drop_down(combo)
    lx, ly, lw, lh = lst.rect
    item = (lh - 2) / rows_shown
    x, y = lx + lw // 2, int(ly + 1 + item * row + item / 2)
    day.x.move(x, y)
    # The highlight (the selection's blue, left of the text where none is drawn) is under the
    # pointer.

    def blue_rows():
        img = day.x.grab((lx + 2, ly + 1, 1, lh - 2))
        return [yy for yy in range(img.size[1]) if img.getpixel((0, yy))[2] > img.getpixel((0, yy))[0] + 40]
    blue = read_until(blue_rows, lambda b: b and min(b) <= y - ly - 1 <= max(b))
    settle(day.x, lst.rect)
    day.shot("list-pointed")
    check(blue and min(blue) <= y - ly - 1 <= max(blue),
          f"the highlight of {combo}'s list does not follow the pointer (blue rows {blue[:1]}..{blue[-1:]}, "
          f"pointer at {y - ly - 1})")
    day.x.click(x, y)
    day.x.wait_popup_closed(lst, "the list to close")
    m = day.wait(f"{combo} showing {want or 'another item'!r}",
                 lambda m: m.controls[combo][4].strip() == want if want else m.controls[combo][4].strip() != before)
    return m.controls[combo][4].strip()


@step("a zoom and a paper size chosen with the mouse", faults=[15])
def preview_lists_by_mouse(day):
    open_tab(day, "TabSheetCatalog")
    win, form = open_preview(day, lambda: day.click("SAMAIN.BtnRecipePreview"), "recipe")
    try:
        zoom = preview_combo(day, form, ["100%", "По ширине", "Страница целиком", "75%", "50%"])
        # 25 %, 50 %, 75 %, 100 %, 150 %, 200 %, by width, whole page: the fifth.
        choose_by_mouse(day, zoom, 4, 8, "150%")
        before = window_ids(day)
        day.click(day.map().button(form, "Поля") or day.map().button(form, "Свойства страницы"))
        dialog = new_window(day, before, "TvqrPageSettingsForm", "the page settings")
        check(dialog.title == "Настройки страницы", f"the page settings are captioned {dialog.title!r}")
        try:
            dform = form_of(day, dialog)
            m = day.map()
            size = next((n for n, c in m.controls.items() if n.startswith(dform + ".") and c[1]
                         and c[0].endswith("ComboBox")), None)
            check(size, "the page settings show no size box")
            day.shot("page-settings")
            chosen = choose_by_mouse(day, size, 2, 8)
            day.shot("page-size-chosen")
            check(chosen, "the size box shows nothing after the choice")
        finally:
            cancel = day.map().button(form_of(day, dialog), "Отмена")
            if cancel:
                day.click(cancel)
            else:
                day.x.key("Escape")
            day.x.wait_no_window(dialog.title)
    finally:
        close_preview(day, win, form)


@step("previews placed on the screen", faults=[7])
def previews_on_screen(day):
    open_tab(day, "TabSheetCatalog")
    win, form = open_preview(day, lambda: day.click("SAMAIN.BtnRecipePreview"), "recipe")
    try:
        on_screen(day, win, "the recipe preview")
    finally:
        close_preview(day, win, form)


@step("colour price list: preview and PDF", faults=[1])
def colour_price_list(day):
    open_tab(day, "TabSheetCatalog")
    win, form = open_preview(day, lambda: price_menu(day, 0, "SAMAIN.BtnPriceReports1"), "colour-price-list")
    spreadsheet_from_preview(day, form, "colour-price-list-xlsx", "colours.xlsx", "Прайс на каталог цвета от", "К 20-11")
    close_preview(day, win, form)
    export_dialogs(day, lambda: price_menu(day, 1, "SAMAIN.BtnPriceReports1"), "colour-price-list")
    text = day.pdf_text(day.report_file("Прайс на каталог цвета от "))
    check("Прайс на каталог цвета от" in text and "К 10-01" in text, "the colour price list PDF lacks its texts")
    check("К 20-11" in text and "К 21-12" not in text,
          "the colour price list does not list exactly the colours whose recipe makes 100 %")
    # An empty price prints empty, as the grid shows it: К 10-01 has no alternative price.
    line = next((l for l in text.splitlines() if "К 10-01" in l), "")
    check(line.split()[-1:] == ["154"], f"К 10-01's line in the colour price list reads {line.strip()!r}")


# --- orders -------------------------------------------------------------------------------------

@step("put into a refused order", faults=[10])
def put_refused(day):
    # No quantity: the notice, and nothing else happens.
    costing_of(day, "К 10-01", "0", base_mass=True)
    day.click("SAMAIN.bbtnOrd")
    day.answer(APP_TITLE)
    day.wait("the catalogue in front", lambda m: m.showing("SAMAIN.TabSheetCatalog"))
    # An existing order not chosen: the notice, the dialog stays; then cancelled.
    calculate(day, "10")
    day.click("SAMAIN.bbtnOrd")
    dialog = day.x.wait_window("В заказ")
    day.click("SAOrdAdd.rbtnCh2")
    day.click("SAOrdAdd.BtnOk")
    day.answer(APP_TITLE)
    check(day.x.window("В заказ"), "the dialog closed after the notice")
    day.click("SAOrdAdd.rbtnCh1")
    day.click("SAOrdAdd.BtnCancel")
    day.x.wait_no_window(dialog.title)
    day.wait("the catalogue in front", lambda m: m.showing("SAMAIN.TabSheetCatalog"))


@step("a put refused for want of a base line", faults=[10])
def put_refused_no_base(day):
    # Т 15-20's recipe has no base line: by base mass there is nothing to put.
    costing_of(day, "Т 15-20", "1", base_mass=True)
    day.click("SAMAIN.bbtnOrd")
    dialog = day.x.wait_window("В заказ")
    day.click("SAOrdAdd.BtnOk")
    from boxes import read_box  # boxes builds on this module
    told = read_box(day, "the put with no base line", alongside=(dialog.title,))
    check(told == "Для цвета нет расчета состава в этом режиме: цвет не внесен в заказ",
          f"the put with no base line is told {told!r}")
    day.x.wait_no_window(dialog.title)
    m = day.input_handled("the put after the box")
    settle(day.x)
    check(m.showing("SAMAIN.TabSheetCatalog"), "the orders tab came forward though nothing was put")
    day.expect_db("no order made for it", "SELECT count(*) FROM DR_ORD_TOP WHERE COLOR_ID=4", [(0,)])


@step("a click beside the modal dialog", faults=[4])
def modal_click_beside(day):
    costing_of(day, "К 10-01", "10", base_mass=True)
    day.click("SAMAIN.bbtnOrd")
    dialog = day.x.wait_window("В заказ")
    main = day.x.window(MAIN_TITLE)
    check(dialog.transient_for == main.id, "the dialog does not name the main window as its owner")
    x, y, w, h = day.map().tabs[PAGES]["TabSheetPrice"]
    dx, dy, dw, dh = dialog.frame
    check(not (dx <= x + w // 2 < dx + dw and dy <= y + h // 2 < dy + dh), "the dialog hides the tab")
    day.x.click(x + w // 2, y + h // 2)
    m = day.input_handled("the click beside the dialog")
    settle(day.x)
    day.shot("clicked-beside")
    check(m.showing("SAMAIN.TabSheetCatalog"), "the main window switched its tab behind the modal dialog")
    active = read_until(day.x.active_window, lambda a: a == dialog.id)
    check(active == dialog.id, "the dialog is no longer the active window")
    # The dialog still takes clicks and keys. A click on the order box opens its list, Escape
    # closes it, Alt+Down opens it again, as on the main window.
    day.click("SAOrdAdd.rbtnCh2")
    day.wait("the order choice enabled", lambda m: m.controls["SAOrdAdd.DBLookupComboboxZkOrd"][2])
    for opening, shot, open_it in (("the click", "click", lambda: day.click("SAOrdAdd.DBLookupComboboxZkOrd")),
                                   ("Alt+Down", "alt-down", lambda: day.x.key("alt+Down"))):
        before = {w.id for w in day.x.popups()}
        open_it()
        lst = day.x.wait_popup(before, f"the order list opened by {opening}", 5)
        day.shot(shot)
        day.x.key("Escape")
        day.x.wait_popup_closed(lst, "the order list closed by Escape", 5)
    day.x.key("Escape")
    day.x.wait_no_window(dialog.title)


@step("put into a new order")
def put_new_order(day):
    costing_of(day, "К 10-01", "10", base_mass=True)
    day.click("SAMAIN.bbtnOrd")
    dialog = day.x.wait_window("В заказ")
    # The dialog keeps the last choice: a new order.
    day.click("SAOrdAdd.rbtnCh1")
    day.click("SAOrdAdd.BtnOk")
    day.x.wait_no_window(dialog.title)
    day.wait("the orders tab in front", lambda m: m.showing("SAMAIN.TabSheetOrders"))
    day.orders.append(8)
    day.expect_db("the new order 8 dated today",
                  "SELECT NUM, date(DT) FROM DR_ORD WHERE NUM=8", [(8, day.today.isoformat())])
    # The base line's amount is typed over later in the day; what the put computed stays in AM0.
    day.expect_db("its colour К 10-01 of the main recipe",
                  "SELECT t.COLOR_ID, t.RECEPT_ID FROM DR_ORD_TOP t "
                  "JOIN DR_ORD o ON o.ID=t.ORD_ID WHERE o.NUM=8", [(1, 0)])
    day.expect_db("its lines by base mass 10 kg",
                  "SELECT r.LKM_REC_ID, round(r.AM0,4), r.PRICE FROM DR_ORD_REC r "
                  "JOIN DR_ORD o ON o.ID=r.ORD_ID WHERE o.NUM=8 AND r.COLOR_ID=1 ORDER BY r.LKM_REC_ID",
                  [(1, 10.0, 100.0), (4, 1.875, 330.0), (5, 0.625, 500.0)])
    day.expect_db("the lines not typed over keep their amounts",
                  "SELECT r.LKM_REC_ID, round(r.AM,4) FROM DR_ORD_REC r JOIN DR_ORD o ON o.ID=r.ORD_ID "
                  "WHERE o.NUM=8 AND r.COLOR_ID=1 AND r.LKM_REC_ID<>1 ORDER BY r.LKM_REC_ID",
                  [(4, 1.875), (5, 0.625)])


@step("put into an existing order")
def put_existing_order(day):
    costing_of(day, "К 10-01", "2", base_mass=False)
    day.click("SAMAIN.bbtnOrd")
    dialog = day.x.wait_window("В заказ")
    day.click("SAOrdAdd.rbtnCh2")
    day.wait("the order choice enabled", lambda m: m.controls["SAOrdAdd.DBLookupComboboxZkOrd"][2])
    # The orders newest first.
    day.drop_down("SAOrdAdd.DBLookupComboboxZkOrd")
    day.shot("order-list")
    day.x.key(*(["Down"] * (order_row(day, 2) + 1)), "Return")
    settle(day.x)
    day.click("SAOrdAdd.BtnOk")
    day.x.wait_no_window(dialog.title)
    day.wait("the orders tab in front", lambda m: m.showing("SAMAIN.TabSheetOrders"))
    # Its price, 154 as put, is repriced by Ctrl+R later in the day.
    day.expect_db("К 10-01 added to order 2 by whole volume 2 kg",
                  "SELECT t.COLOR_ID, t.RECEPT_ID, round(t.AM,4) FROM DR_ORD_TOP t "
                  "JOIN DR_ORD o ON o.ID=t.ORD_ID WHERE o.NUM=2 AND t.TID>5", [(1, 0, 2.0)])
    day.expect_db("with its lines",
                  "SELECT LKM_REC_ID, round(AM0,4), round(AM,4) FROM DR_ORD_REC WHERE ORD_ID=2 AND "
                  "ORD_TOP_ID>5 ORDER BY LKM_REC_ID", [(1, 1.6, 1.6), (4, 0.3, 0.3), (5, 0.1, 0.1)])


@step("typing into order lines", faults=[5])
def typing_order_lines(day):
    select_order(day, 8)
    day.click("SAMAIN.ToolButtonRecipe")
    day.wait("the order lines shown", lambda m: m.showing(LINES))
    settle(day.x)
    typed_visible(day, LINES, "AM", 0, "11")
    day.x.key("Return")
    settle(day.x)
    day.click("SAMAIN.ToolButtonRecipe")
    day.expect_db("the base line of order 8 typed to 11 kg and its colour's totals",
                  "SELECT round(r.AM,4), round(t.AM,4), round(t.PRICE,4) FROM DR_ORD_REC r "
                  "JOIN DR_ORD_TOP t ON t.TID=r.ORD_TOP_ID JOIN DR_ORD o ON o.ID=r.ORD_ID "
                  "WHERE o.NUM=8 AND r.LKM_REC_ID=1", [(11.0, 13.5, round(2031.25 / 13.5, 4))])


def type_extra_payment(day, row, remark, amount, price, last_key):
    typed_visible(day, EXTRAS, "COMMENT", row, remark)
    day.x.key("Tab")
    day.x.type(amount)
    day.x.key("Tab")
    day.x.type(price)
    day.x.key(last_key)
    settle(day.x)


# Order 8's extra payments as typed; the next steps delete the first and the last.
EXTRA_PAYMENTS = [("Delivery", "1", "300"), ("Tinting", "2", "50"), ("Lift", "1", "120")]


@step("typing into extra payments", faults=[5])
def typing_extra_payments(day):
    select_order(day, 8)
    for row, (remark, amount, price) in enumerate(EXTRA_PAYMENTS):
        # Down on the last row saves it and makes a new one to type into; Return saves the last.
        last = row == len(EXTRA_PAYMENTS) - 1
        type_extra_payment(day, row, remark, amount, price, "Return" if last else "Down")
        if not last:
            day.wait(f"a new row {row + 2}", lambda m, r=row + 1: m.current_row(EXTRAS) == r)
        day.wait(f"{row + 1} extra payments", lambda m, n=row + 1: len(m.rows.get(EXTRAS, [])) >= n)
    # Another order and back: the grid shows what was saved.
    select_order(day, 2)
    select_order(day, 8)
    day.wait("three extra payments saved", lambda m: len(m.rows.get(EXTRAS, [])) == 3)
    day.expect_db("order 8 keeps Tinting as typed (Delivery and Lift are deleted later)",
                  "SELECT r.COMMENT, r.AM, r.PRICE, r.COLOR_ID FROM DR_ORD_REC r JOIN DR_ORD o ON o.ID=r.ORD_ID "
                  "WHERE o.NUM=8 AND r.COMMENT='Tinting'", [("Tinting", 2.0, 50.0, 0)])


@step("Ctrl+Del in the extra payments", faults=[3])
def ctrl_del_extra_payment(day):
    select_order(day, 8)
    check(day.grid_rows(EXTRAS) == 3, "order 8 has not three extra payments")
    day.click_cell(EXTRAS, "COMMENT", 0)
    day.x.key("ctrl+Delete")
    day.wait("two extra payments left", lambda m: len(m.rows.get(EXTRAS, [])) == 2)
    settle(day.x)
    # The next row's remark gets no DEL character (checked for every remark at the day's end).
    day.expect_db("Delivery deleted", "SELECT count(*) FROM DR_ORD_REC WHERE COMMENT='Delivery'", [(0,)])


@step("deleting an extra payment through its menu", faults=[1])
def delete_extra_payment_menu(day):
    select_order(day, 8)
    # Lift, the second of Tinting and Lift.
    day.click_cell(EXTRAS, "COMMENT", 1)
    day.wait("Lift current", lambda m: m.current_row(EXTRAS) == 1)
    day.popup_choose(0, lambda: day.click_cell(EXTRAS, "COMMENT", 1, button=3))
    day.answer(APP_TITLE)
    day.wait("one extra payment left", lambda m: len(m.rows.get(EXTRAS, [])) == 1)
    day.expect_db("order 8 keeps Tinting only, as typed",
                  "SELECT r.COMMENT, r.AM, r.PRICE FROM DR_ORD_REC r JOIN DR_ORD o ON o.ID=r.ORD_ID "
                  "WHERE o.NUM=8 AND r.COLOR_ID=0", [("Tinting", 2.0, 50.0)])


@step("deleting an order colour through its menu", faults=[1])
def delete_order_colour_menu(day):
    select_order(day, 2)
    day.popup_choose(0, lambda: day.click_cell(TOPS, "lvCOLOR_NM", 0, button=3))
    day.answer(APP_TITLE)
    settle(day.x)
    day.expect_db("order 2 without its first colour and that colour's lines",
                  "SELECT (SELECT count(*) FROM DR_ORD_TOP WHERE TID=3), "
                  "(SELECT count(*) FROM DR_ORD_REC WHERE ORD_TOP_ID=3)", [(0, 0)])


@step("Ctrl+Del on an order colour asks first", faults=[13])
def ctrl_del_order_colour(day):
    select_order(day, 8)
    rows = day.grid_rows(TOPS)
    day.click_cell(TOPS, "COMMENT", 0)
    day.wait("the order colours focused", lambda m: m.focus == TOPS)
    day.x.key("ctrl+Delete")
    # The menu's command with its question; No keeps the colour and its lines.
    day.answer(APP_TITLE, key="Escape")
    m = day.input_handled("No to the question")
    settle(day.x)
    check(day.grid_rows(TOPS, m) == rows, f"order 8 shows {day.grid_rows(TOPS, m)} colours, not {rows}")
    day.expect_db("order 8 keeps its colour and its three lines",
                  "SELECT count(DISTINCT t.TID), count(r.RID) FROM DR_ORD_TOP t JOIN DR_ORD o ON o.ID=t.ORD_ID "
                  "LEFT JOIN DR_ORD_REC r ON r.ORD_TOP_ID=t.TID WHERE o.NUM=8", [(1, 3)])


@step("no row past the last order colour", faults=[13])
def down_past_last_order_colour(day):
    select_order(day, 8)
    last = day.grid_rows(TOPS) - 1
    day.click_cell(TOPS, "COMMENT", last)
    day.wait("the last order colour current", lambda m: m.current_row(TOPS) == last)
    day.x.key("Down")
    m = day.input_handled("Down on the last order colour")
    settle(day.x)
    check(day.grid_rows(TOPS, m) == last + 1, "Down on the last order colour opened a new row")
    day.x.type("zz")
    day.x.key("Escape", "Escape")
    settle(day.x)
    day.shot("down-past-last")
    day.expect_db("no order colour without its order", "SELECT count(*) FROM DR_ORD_TOP WHERE ORD_ID IS NULL", [(0,)])


@step("Ctrl+R reprices the order", faults=[1])
def ctrl_r(day):
    select_order(day, 2)
    day.x.key("ctrl+r")
    settle(day.x)
    day.expect_db("order 2 repriced from the price list",
                  "SELECT LKM_REC_ID, PRICE FROM DR_ORD_REC WHERE ORD_ID=2 AND ORD_TOP_ID=4 "
                  "ORDER BY LKM_REC_ID", [(1, 100.0), (4, 330.0)])
    day.expect_db("its colour's average price",
                  "SELECT round(AM,4), round(PRICE,4) FROM DR_ORD_TOP WHERE TID=4", [(1.0, 146.0)])
    day.expect_db("the colour put in today repriced (80 % of 100, 15 % of 330, 5 % of 500)",
                  "SELECT round(PRICE,4) FROM DR_ORD_TOP WHERE ORD_ID=2 AND TID>5", [(154.5,)])


@step("creating an order by the tool bar")
def create_order_button(day):
    select_order(day, max(day.orders))
    count = len(day.orders)
    day.click("SAMAIN.ToolButtonOrdCreate")
    day.wait("one order more", lambda m: len(m.rows.get(ORDERS, [])) == count + 1)
    day.orders.append(max(day.orders) + 1)
    # The new order stands last until the list is read again, newest first.
    day.click("SAMAIN.ToolButtonOrdRefresh")
    day.wait("the new order first", lambda m: m.current_row(ORDERS) == 0)
    day.expect_db(f"order {max(day.orders)} dated today", f"SELECT date(DT) FROM DR_ORD WHERE NUM={max(day.orders)}",
                  [(day.today.isoformat(),)])


@step("Ctrl+N creates an order", faults=[1])
def ctrl_n(day):
    select_order(day, max(day.orders))
    count = len(day.orders)
    day.x.key("ctrl+n")
    day.wait("one order more", lambda m: len(m.rows.get(ORDERS, [])) == count + 1)
    day.orders.append(max(day.orders) + 1)
    # The new order stands last until the list is read again, newest first.
    day.click("SAMAIN.ToolButtonOrdRefresh")
    day.wait("the new order first", lambda m: m.current_row(ORDERS) == 0)
    day.expect_db(f"order {max(day.orders)} dated today", f"SELECT date(DT) FROM DR_ORD WHERE NUM={max(day.orders)}",
                  [(day.today.isoformat(),)])


@step("a pasted price-list row makes no order colour", faults=[13])
def paste_into_order_colours(day):
    open_tab(day, "TabSheetPrice")
    day.click_cell(PRICES, "NM", 0)
    day.wait("the price list focused", lambda m: m.focus == PRICES)
    copied = copied_by(day, "ctrl+c")
    check(copied.strip() and copied != "(nothing copied yet)", "Ctrl+C in the price list copied nothing")
    # The order made by Ctrl+N has no colours.
    num = max(day.orders)
    select_order(day, num)
    check(read_until(lambda: day.grid_rows(TOPS), lambda n: n == 0) == 0, f"order {num} shows colours")
    x, y, w, h = day.map().rect(TOPS)
    day.x.click(x + w // 2, y + h // 2)
    day.wait("the order colours focused", lambda m: m.focus == TOPS)
    day.x.key("ctrl+v")
    m = day.input_handled("the paste")
    settle(day.x)
    day.shot("pasted")
    check(day.grid_rows(TOPS, m) == 0, "the paste made an order colour")
    day.x.key("Escape")
    day.expect_db(f"order {num} without colours", "SELECT count(*) FROM DR_ORD_TOP t JOIN DR_ORD o "
                  f"ON o.ID=t.ORD_ID WHERE o.NUM={num}", [(0,)])


@step("leaving an order's empty date", faults=[14])
def empty_order_date(day):
    num = max(day.orders)
    select_order(day, num)
    # The date cleared and saved by Return; another order and back: the date is Null.
    day.click("SAMAIN.DBDateTimeEditZkOrdDT")
    day.x.key("Home", "shift+End", "BackSpace", "Return")
    settle(day.x)
    select_order(day, 8)
    select_order(day, num)
    before = window_ids(day)
    for _ in range(2):
        # Into the empty date and out again, twice: no error, the focus goes where clicked.
        day.click("SAMAIN.DBDateTimeEditZkOrdDT")
        day.wait("the date focused", lambda m: m.focus == "SAMAIN.DBDateTimeEditZkOrdDT")
        day.click("SAMAIN.DBEditZkOrdComment")
        day.wait("the remark focused", lambda m: m.focus == "SAMAIN.DBEditZkOrdComment")
        settle(day.x)
        boxes = [w.title for w in opened_windows(day, before)]
        check(not boxes, f"leaving the empty date showed {boxes}")
    # Today's date typed back.
    day.click("SAMAIN.DBDateTimeEditZkOrdDT")
    day.x.key("Home")
    day.x.type(day.date_text())
    day.x.key("Return")
    settle(day.x)


@step("typing the order's date", faults=[8, 9])
def order_date(day):
    # The oldest order, made earlier still: it stays last in the list.
    num = min(day.orders)
    select_order(day, num)
    day.click("SAMAIN.DBDateTimeEditZkOrdDT")
    day.x.key("Home")
    day.x.type("10.11.2026")
    day.x.key("Return")
    settle(day.x)
    day.expect_db("the typed date stored", f"SELECT date(DT) FROM DR_ORD WHERE NUM={num}", [("2026-11-10",)])


@step("Ctrl+Del deletes an order whole", faults=[1, 2])
def ctrl_del_order(day):
    select_order(day, 7)
    count = len(day.orders)
    day.x.key("ctrl+Delete")
    day.answer(APP_TITLE)
    day.wait("one order fewer", lambda m: len(m.rows.get(ORDERS, [])) == count - 1)
    day.orders.remove(7)
    day.expect_db("order 7 gone with its colours, lines and extra payments",
                  "SELECT (SELECT count(*) FROM DR_ORD WHERE NUM=7), "
                  "(SELECT count(*) FROM DR_ORD_TOP WHERE ORD_ID=3), "
                  "(SELECT count(*) FROM DR_ORD_REC WHERE ORD_ID=3)", [(0, 0, 0)])


def keys_reach_cell(day, grid, field, row, what):
    """Keys typed without a click go to the focused cell of grid: the first opens the cell's
    editor with it. Escape twice takes back what was typed, and the cell shows what it did."""
    cell = inset(day.cell(grid, field, row))
    before = day.x.grab(cell)
    day.x.type("mmmm")

    def shown():
        now = day.x.grab(cell)
        return now.tobytes() != before.tobytes() and dark_pixels(now) > 5
    try:
        wait_until(f"the keys typed {what} in the cell {field} of {grid}", shown, 5)
    except StepFailure as e:
        raise StepFailure(f"{e} (the focus is on {day.map().focus})") from None
    day.shot(f"typed-{field}")
    day.x.key("Escape", "Escape")
    wait_until(f"the cell {field} of {grid} as it was", lambda: day.x.grab(cell).tobytes() == before.tobytes(), 5)


@step("order preview, PDF and spreadsheet")
def order_reports(day):
    select_order(day, 8)
    # The focus on order 8's remark in the order list; the keys typed after the PDF export go there.
    row = order_row(day, 8)
    day.click_cell(ORDERS, "COMMENT", row)
    day.wait("the order list focused", lambda m: m.focus == ORDERS)
    win, form = open_preview(day, lambda: day.click("SAMAIN.ToolButtonOrdPreview"), "order")
    rows = spreadsheet_from_preview(day, form, "order-xlsx", "order8.xlsx", "Заказ № 8 от",
                                    "Эмаль ПФ база A 0,9 кг", "Tinting")
    amounts, total = column_sums_to_total(rows, "order8.xlsx", "реализовано", "Итого")
    check(sorted(amounts) == [0.625, 1.875, 11] and total == 13.5,
          f"order 8's spreadsheet has the amounts {amounts}, total {total}, not 11, 1.875, 0.625 and 13.5")
    money_shown_as_on_the_page(day, exported(day, "order8.xlsx"), rows)
    close_preview(day, win, form)
    # The PDF by the orders tab's button, named after the order.
    export_dialogs(day, lambda: day.click("SAMAIN.ToolButtonOrdExport"), "order-pdf")
    keys_reach_cell(day, ORDERS, "COMMENT", row, "right after the PDF export")
    text = day.pdf_text(day.report_file("№ 8 от "))
    check("Заказ № 8 от" in text and "Эмаль ПФ база A 0,9 кг" in text, "the order PDF lacks its title or lines")
    day.expect_db("order 8 without a remark (what was typed after the export taken back)",
                  "SELECT COMMENT FROM DR_ORD WHERE NUM=8", [(None,)])


@step("Russian formats in the files", faults=[9])
def russian_formats(day):
    # Under ru_RU.UTF-8 the locale's formats; under C.UTF-8 (no language) the Russian ones too.
    text = day.pdf_text(f"{day.workdir}/Report/№ 8 от {day.date_text()}.pdf")
    check(f"Заказ № 8 от {day.date_text()}" in text, "the order PDF's date is not written dd.mm.yyyy")
    check("0,625" in text and "0.625" not in text, "the order PDF's amounts do not use the decimal comma")


@step("no orphans and no stray characters", faults=[2, 3])
def no_orphans(day):
    # A Null parent is an orphan too (NULL NOT IN (...) is never true).
    day.expect_db("no order colour or line without its order, no material line without its colour",
                  "SELECT (SELECT count(*) FROM DR_ORD_TOP WHERE ORD_ID IS NULL OR ORD_ID NOT IN (SELECT ID FROM DR_ORD)), "
                  "(SELECT count(*) FROM DR_ORD_REC WHERE ORD_ID IS NULL OR ORD_ID NOT IN (SELECT ID FROM DR_ORD)), "
                  "(SELECT count(*) FROM DR_ORD_REC WHERE COLOR_ID IS NULL OR (COLOR_ID <> 0 AND "
                  "(ORD_TOP_ID IS NULL OR ORD_TOP_ID NOT IN (SELECT TID FROM DR_ORD_TOP))))", [(0, 0, 0)])
    day.expect_db("no order colour without colour, amount or price",
                  "SELECT count(*) FROM DR_ORD_TOP WHERE COLOR_ID IS NULL OR AM IS NULL OR PRICE IS NULL", [(0,)])
    day.expect_db("no remark holds a DEL character",
                  "SELECT COMMENT FROM DR_ORD_REC WHERE instr(COMMENT, char(127)) > 0", [])


# --- the price list -----------------------------------------------------------------------------

@step("price list layout and typing a price", faults=[5, 7])
def price_typing(day):
    open_tab(day, "TabSheetPrice")
    m = day.wait("the price list", lambda m: m.showing(PRICES))
    gx, gy, gw, gh = m.rect(PRICES)
    cols = m.columns.get(PRICES, {})
    check("PRICE1" in cols, f"the price column is out of view (the grid shows {sorted(cols)})")
    x, w = cols["PRICE1"]
    check(x + w <= gx + gw, f"the price column ends at {x + w}, past the grid's edge {gx + gw}")
    # Products by type and name; the last one of type 2 is Паста черная 1 л (250).
    typed_visible(day, PRICES, "PRICE1", 6, "260")
    day.x.key("Return")
    settle(day.x)
    day.expect_db("Паста черная 1 л priced 260", "SELECT PRICE1 FROM DS_LKM_REC WHERE ID=6", [(260.0,)])


@step("price list: add and delete by the tool bar", faults=[4])
def price_add_delete(day):
    open_tab(day, "TabSheetPrice")
    material_dialog(day, lambda: day.click("SAMAIN.ToolButtonLKMAdd"),
                    name="Test enamel", price="250", comment="acc", group_down=1)
    day.enamel_row = day.wait("the new product current", lambda m: m.current_row(PRICES) is not None
                              ).current_row(PRICES)
    day.expect_db("the product added",
                  "SELECT NM, LKM_ID, LKM_TP_ID, COMMENT FROM DS_LKM_REC WHERE NM='Test enamel'",
                  [("Test enamel", 1, 1, "acc")])
    # A second product, deleted by the tool bar's button: the new row is the current one.
    material_dialog(day, lambda: day.click("SAMAIN.ToolButtonLKMAdd"), name="Scratch", group_down=1)
    day.click("SAMAIN.ToolButtonLKMDelete")
    day.answer("Удаление")
    settle(day.x)
    day.expect_db("the second product deleted", "SELECT count(*) FROM DS_LKM_REC WHERE NM='Scratch'", [(0,)])


@step("price list: edit and refused delete through the menu", faults=[1])
def price_menu_edit_delete(day):
    open_tab(day, "TabSheetPrice")
    # The menu acts on the current row: Test enamel, where it was added.
    row = day.enamel_row
    day.click_cell(PRICES, "NM", row)
    day.wait("Test enamel current", lambda m: m.current_row(PRICES) == row)
    material_dialog(day, lambda: day.popup_choose(1, lambda: day.click_cell(PRICES, "NM", row, button=3)),
                    price="275")
    day.expect_db("the product edited", "SELECT PRICE1 FROM DS_LKM_REC WHERE NM='Test enamel'", [(275.0,)])
    # A product the recipes use is refused: the sample's first base, the first of the bases
    # but for Test enamel.
    used = 1 if row == 0 else 0
    day.click_cell(PRICES, "NM", used)
    day.wait("the first base current", lambda m: m.current_row(PRICES) == used)
    day.popup_choose(2, lambda: day.click_cell(PRICES, "NM", used, button=3))
    day.answer("Удаление")
    day.answer("Удаление")
    day.expect_db("a product in use kept", "SELECT count(*) FROM DS_LKM_REC WHERE ID=1", [(1,)])


@step("catalogue recalculation")
def recalculation(day):
    open_tab(day, "TabSheetPrice")
    day.click("SAMAIN.BtnRecalcCatalog")
    day.answer("Ворента")
    day.expect_db("К 20-11's price recomputed from the price list (79.996 % of 100, 20 % of 330)",
                  "SELECT PRICE1 FROM DS_COLOR WHERE ID=5", [(146.0,)])
    day.expect_db("the work table refilled", "SELECT count(*) FROM DS_COLOR_COST WHERE COLOR_ID=99", [(0,)])


@step("material price list: preview and PDF", faults=[1])
def material_price_list(day):
    open_tab(day, "TabSheetPrice")
    win, form = open_preview(day, lambda: price_menu(day, 2, "SAMAIN.BtnPriceReports2"), "material-price-list")
    spreadsheet_from_preview(day, form, "material-price-list-xlsx", "materials.xlsx",
                             "Прайс на лакокрасочные материалы от", "Test enamel")
    close_preview(day, win, form)
    export_dialogs(day, lambda: price_menu(day, 3, "SAMAIN.BtnPriceReports2"), "material-price-list")
    text = day.pdf_text(day.report_file("Прайс на лакокрасочные материалы от "))
    check("Паста желтая 1 л" in text and "Test enamel" in text and "Scratch" not in text,
          "the material price list PDF does not show the price list as the day left it")


# --- the end of the day -------------------------------------------------------------------------

@step("close with everything kept")
def close(day):
    close_program(day)
    day.check_database()


@step("restart")
def restart(day):
    day.start_program()
    m = read_until(day.map, lambda m: day.grid_rows(CAT, m) == 8)
    check(day.grid_rows(CAT, m) == 8, f"the catalogue shows {day.grid_rows(CAT, m)} colours after the restart")
    open_tab(day, "TabSheetOrders")
    rows = read_until(lambda: day.grid_rows(ORDERS), lambda n: n == len(day.orders))
    check(rows == len(day.orders), f"the order list shows {rows} orders after the restart, not {len(day.orders)}")
    day.expect_db("the orders kept", "SELECT NUM FROM DR_ORD ORDER BY NUM", [(n,) for n in sorted(day.orders)])
    day.shot("orders-after-restart")
    close_program(day)
    day.check_database()


@step("a recipe with a zero base share", faults=[13])
def zero_base_share(day):
    # A catalogue edited elsewhere: К 12-05's base line at 0 %.
    with sqlite3.connect(day.db_path) as db:
        db.execute("UPDATE DS_COLOR_REC SET AM=0 WHERE COLOR_ID=2 AND LKM_TP_ID=1")
        tops = db.execute("SELECT count(*) FROM DR_ORD_TOP").fetchone()[0]
    day.start_program()
    costing_of(day, "К 10-01", "10", base_mass=True)
    names = day.colour_names()
    day.click_cell(CAT, "NM", names.index("К 12-05"))
    day.answer(APP_TITLE)
    settle(day.x)
    colour = read_until(day.current_colour, lambda c: c == "К 12-05")
    check(colour == "К 12-05", f"the catalogue stands on {colour}")
    check(read_until(lambda: day.grid_rows("SAMAIN.DBGridZkColorRec"), lambda n: n == 0) == 0,
          "the recipe of the colour before is still shown")
    # Nothing to put: a notice (at once, or after the dialog's Ok), no order colour written.
    before = window_ids(day)
    day.click("SAMAIN.bbtnOrd")
    shown = new_window(day, before, ("TSAOrdAdd", BOX), "the put dialog or a notice", 15)
    day.shot("zero-share-put")
    if shown.title == "В заказ":
        day.click("SAOrdAdd.rbtnCh1")
        day.click("SAOrdAdd.BtnOk")
        day.answer(APP_TITLE)
        day.x.wait_no_window(shown.title)
    else:
        day.answer(shown.title)
    close_program(day)
    day.expect_db("no order colour written", "SELECT count(*) FROM DR_ORD_TOP", [(tops,)])
    day.check_database()


# The controls a user must reach: what the 1024x768 step checks on every tab.
REACHABLE = ("TButton", "TBitBtn", "TToolButton", "TSpeedButton", "TCheckBox", "TRadioButton", "TLabel",
             "TEdit", "TMaskEdit", "TDBEditZk", "TDBNumberEditZk", "TDBDateTimeEditZk", "TDBLookupComboboxZk")


def cut_controls(m):
    """The main window's showing controls a user reaches whose rectangle their parents cut."""
    return sorted(n for n, c in m.controls.items()
                  if n.startswith("SAMAIN.") and c[1] and c[0] in REACHABLE and m.clips.get(n) != c[3])


@step("every control reachable at 1024x768", faults=[7])
def small_window(day):
    day.start_program()
    main = day.x.window(MAIN_TITLE)
    fx, fy, fw, fh = main.frame
    x, y, w, h = main.rect
    # The frame (title bar too) at the screen's corner, as on a 1024x768 screen.
    day.x.xdotool("windowmove", main.id, x - fx, y - fy)
    day.x.xdotool("windowsize", main.id, 1024 - (fw - w), 768 - (fh - h))
    wait_until("the window framed at 1024x768", lambda: day.x.window(MAIN_TITLE).frame[2:] == (1024, 768))
    settle(day.x)
    cx, cy, cw, ch = day.x.window(MAIN_TITLE).rect
    # The window's scroll bars: each trough paged four times towards one end.
    moves = {"right": (cx + cw - 40, cy + ch - 6), "down": (cx + cw - 6, cy + ch - 40),
             "left": (cx + 40, cy + ch - 6), "up": (cx + cw - 6, cy + 40)}

    def scroll(way):
        for _ in range(4):
            day.x.click(*moves[way])
        day.input_handled(f"the clicks scrolling {way}")
        settle(day.x)

    def in_view(m):
        return {n for n, c in m.controls.items()
                if n.startswith("SAMAIN.") and c[1] and c[0] in REACHABLE and m.clips.get(n) == c[3]}

    for page in ("TabSheetCatalog", "TabSheetOrders", "TabSheetPrice"):
        open_tab(day, page)
        day.shot(f"1024-{page}")
        m = day.map()
        cut = set(cut_controls(m))
        seen = in_view(m)
        if cut:
            # Past an edge: the window scrolls them into view.
            for way in ("right", "down", "left", "up"):
                scroll(way)
                day.shot(f"1024-{page}-{way}")
                seen |= in_view(day.map())
        never = sorted(cut - seen)
        check(not never, f"at 1024x768 these are never wholly in view on {page}: {never}")
    # The buttons the swatch panel covered take their clicks: a filter by code, its cancel.
    open_tab(day, "TabSheetCatalog")
    scroll("left")
    code_criterion(day, "К1")
    for button in ("SAMAIN.BtnFilter", "SAMAIN.BtnCancelFilter", "SAMAIN.BtnExit1"):
        check(button not in cut_controls(day.map()), f"{button} is cut with the window scrolled left")
    day.click("SAMAIN.BtnFilter")
    day.wait("the two colours of the code", lambda m: len(m.rows.get(CAT, [])) == 2)
    names = read_until(day.colour_names, lambda n: sorted(n) == ["К 10-01", "К 12-05"])
    check(sorted(names) == ["К 10-01", "К 12-05"], f"the filter shows {names}")
    day.click("SAMAIN.BtnCancelFilter")
    day.wait("every colour again", lambda m: len(m.rows.get(CAT, [])) == 9)
    day.click("SAMAIN.BtnExit1")
    day.program.wait_exit()


# The day in the order it is lived.
DAY = [
    "start", "recipe boxes painted at once", "layout at 1280x1024", "search with the navigator",
    "filter by type", "colour-type menu", "colour-type menu on an empty catalogue",
    "popup menus from the keyboard, Ctrl+Tab out of a grid", "costing in both modes", "leaving the base box unchanged",
    "the base change",
    "recipe preview, PDF and spreadsheet", "previews placed on the screen",
    "a zoom and a paper size chosen with the mouse", "colour price list: preview and PDF",
    "put into a refused order", "a put refused for want of a base line", "a click beside the modal dialog", "put into a new order",
    "put into an existing order", "typing into order lines", "typing into extra payments",
    "Ctrl+Del in the extra payments", "deleting an extra payment through its menu",
    "deleting an order colour through its menu", "Ctrl+Del on an order colour asks first",
    "no row past the last order colour", "Ctrl+R reprices the order",
    "creating an order by the tool bar", "Ctrl+N creates an order",
    "a pasted price-list row makes no order colour", "leaving an order's empty date", "typing the order's date",
    "Ctrl+Del deletes an order whole", "order preview, PDF and spreadsheet",
    "Russian formats in the files", "no orphans and no stray characters",
    "price list layout and typing a price", "price list: add and delete by the tool bar",
    "price list: edit and refused delete through the menu", "catalogue recalculation",
    "material price list: preview and PDF", "close with everything kept", "restart",
    "a recipe with a zero base share", "every control reachable at 1024x768",
]
STEPS.sort(key=lambda s: DAY.index(s.name))
assert len(DAY) == len(STEPS) and set(PENDING) <= set(DAY)


# Steps kept in files of their own, each placed among the ones above.
import day_detail_panel  # noqa: E402,F401
import day_paste  # noqa: E402,F401
import day_window  # noqa: E402,F401
import day_order_panel  # noqa: E402,F401
