#!/usr/bin/python3
# messages.py - the boxes a user meets come once, in Russian, naming what happened to which file
# or record. Each box is read as a user copies it (Ctrl+C in the box, the clipboard read back);
# for two seconds after it is answered no other window opens.
#   - a number too large for an order's "Заказ №", typed and entered;
#   - a start on an empty database file: one box naming the file, then the window with its
#     columns (the recipe's too) titled in Russian, no box when the tabs are changed, and the
#     same box once more for "Обновить";
#   - an order deleted by another copy of the program (sqlite3 on the file) while a remark is
#     typed into it: the click onto another order tells it once, the next click tells nothing;
#   - a remark longer than its field pasted onto a price-list cell and into its editor: refused,
#     the remark kept;
#   - a remark and a name longer than their fields pasted into the product dialog "Материал",
#     editing and adding: refused each time, the product kept and none added;
#   - a text another program wrote into a number column: one box naming the file and the field,
#     the other tabs working, the file left as it was;
#   - a text price of a product К 10-01's recipe uses: one box at start, one for the click on the
#     colour, one for the costing, one refusing "Внести в заказ" (no dialog, no order written),
#     each naming the file, the table, the row and the field; the price corrected in the price
#     list reaches the file, and the colour then goes into an order without a box;
#   - a text amount in a line of order № 7: one box at start, none for order № 2, one for order
#     № 7 shown again and one for its repricing, each naming the line; the order's cost is that
#     of its readable lines, its totals stand out (pale red) and the repricing leaves the line's
#     colour's totals as they were;
#   - a line of order № 7 whose link to its order colour is a text: "Пересчитать по прайсу"
#     refuses with one box naming the line and its link, the order's prices and totals kept.
#   - a price of 1e308 in a line of order № 7, whose sum overflows: one box at start naming the
#     line, then the order's preview and its PDF each refused with one box naming it (no
#     figure, no "INF"), no preview and no file after them;
#   - prices of 1e308 and -1.7e308 in two lines of order № 7, whose sums overflow with both signs
#     (their sum is no number), and of 1e308 in their colour: one box at start naming both
#     prices, the colour's cost, the order's totals and the two line sums shown empty (the sums
#     marked as a value read as empty) and told no more; a line's amount typed refuses the
#     colour's totals in one box, nothing of the colour written.
#
#   messages.py --vorenta EXE --makedb EXE --out DIR
import os
import re
import sqlite3
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boxes import check_russian, no_window_for, read_box  # noqa: E402
from day import check, text_width  # noqa: E402
from day_paste import to_clipboard  # noqa: E402
from day_steps import BOX, CAT, LINES, ORDERS, PRICES, box_text, copied_by, new_window, open_tab, select_order, typed_visible, window_ids  # noqa: E402
from program import MAIN_TITLE, settle  # noqa: E402
from scenario import Case, arguments, run  # noqa: E402
from xsession import eventually, wait_until  # noqa: E402

def too_large_order_number(day):
    day.start_program()
    select_order(day, 7)
    day.click("SAMAIN.DBEditZkOrdNUM")
    day.wait("the order number focused", lambda m: m.focus == "SAMAIN.DBEditZkOrdNUM")
    day.x.key("End", "shift+Home")
    day.x.type("99999999999")
    day.x.key("Return")
    text = read_box(day, "the number")
    check_russian(text, "the number")
    check("99999999999" in text and "№" in text, f"the box does not name the value and the field: {text!r}")
    with sqlite3.connect(day.db_path) as db:
        nums = sorted(n for (n,) in db.execute("SELECT NUM FROM DR_ORD"))
    check(nums == [1, 2, 7], f"the orders are numbered {nums}")


RECIPE = "SAMAIN.DBGridZkColorRec"


def empty_database_file(path):
    open(path, "wb").close()


def empty_database(day):
    day.program.start()
    text = read_box(day, "the empty file", then=(MAIN_TITLE,))
    check_russian(text, "the empty file")
    check("DATA/vorenta.data" in text and "пуст" in text, f"the box does not name the file and its fault: {text!r}")
    day.x.wait_window(MAIN_TITLE, 15)
    m = day.wait("the catalogue shown", lambda m: m.showing(CAT))
    settle(day.x)
    day.shot("empty-catalogue")
    # The columns are as wide as over an open file: "Цена альт." is written on one line.
    eventually(lambda: check_titles(day, CAT, {"NM": "Наименование", "PRICE1": "Цена осн.", "PRICE1A": "Цена альт."}))
    # The recipe grids have no columns of their own: the fields the program defines title them.
    # ("Материал" is as wide as its field's name lvLKM_NM: it tells nothing apart.)
    eventually(lambda: check_titles(day, RECIPE, {"lvLKM_TP_NM": "Тип", "AMX": "Количество, кг", "PRICE1": "Цена"}))
    before = window_ids(day)
    for page in ("TabSheetOrders", "TabSheetPrice", "TabSheetCatalog"):
        open_tab(day, page)
        day.shot(f"empty-{page}")
    no_window_for(day, 2, before, "changing the tabs")
    check(day.grid_rows(CAT, m) == 0, "the catalogue of an empty file shows rows")
    # "Обновить" tells the same: which file, and what is wrong with it.
    day.click("SAMAIN.ToolButtonColorRefresh")
    again = read_box(day, "the refresh on the empty file")
    check(again == text, f"the refresh box says {again!r}, the start-up box said {text!r}")


def title_ink(day, grid, field, m):
    """The width of the dark pixels (the text) in the title cell of grid's column on field."""
    x, w = m.columns[grid][field]
    gy = m.rect(grid)[1]
    first_row = m.first_row[grid][0]
    img = day.x.grab((x + 3, gy + 2, w - 6, first_row - gy - 4))
    inked = [cx for cx in range(img.size[0]) if any(max(img.getpixel((cx, cy))) < 110 for cy in range(img.size[1]))]
    return inked[-1] - inked[0] + 1 if inked else 0


def check_titles(day, grid, titles):
    """Each column on a field is titled with its Russian caption, not the field's name: the
    text in its title cell is as wide as the caption (its longest line) and not as the name."""
    m = day.map()
    for field, caption in titles.items():
        ink = title_ink(day, grid, field, m)
        want = max(text_width(line) for line in caption.split("|"))
        check(abs(ink - want) <= 4 and abs(ink - text_width(field)) > 4,
              f"the title of {field} is {ink} px wide: not \"{caption}\" ({want} px)")


def order_deleted_elsewhere(day):
    day.start_program()
    select_order(day, 2)
    day.click("SAMAIN.DBEditZkOrdComment")
    day.wait("the remark focused", lambda m: m.focus == "SAMAIN.DBEditZkOrdComment")
    day.x.type("Petrov")
    subprocess.run(["sqlite3", day.db_path, "DELETE FROM DR_ORD WHERE NUM = 2"], check=True)
    day.click_cell(ORDERS, "NUM", 0)
    text = read_box(day, "the deleted order")
    check_russian(text, "the deleted order")
    check("заказ № 2" in text and "Petrov" in text, f"the box does not name the order and the remark: {text!r}")
    m = day.wait("the order list without order 2", lambda m: len(m.rows.get(ORDERS, [])) == 2)
    settle(day.x)
    day.shot("orders-after")
    before = window_ids(day)
    day.click_cell(ORDERS, "NUM", 1, m=m)
    day.wait("order 1 current", lambda m: m.current_row(ORDERS) == 1)
    no_window_for(day, 2, before, "clicking the next order")
    with sqlite3.connect(day.db_path) as db:
        rows = sorted(db.execute("SELECT NUM, COALESCE(COMMENT, '') FROM DR_ORD"))
    check(rows == [(1, "Иванов"), (7, "Склад")], f"the orders in the file are {rows}")


def long_remark_pasted(day):
    """A remark longer than its field, pasted onto the price list's cell and into its editor."""
    day.start_program()
    open_tab(day, "TabSheetPrice")
    day.wait("the price list", lambda m: m.showing(PRICES))
    for where, keys in (("the cell", ()), ("the cell's editor", ("F2",))):
        day.click_cell(PRICES, "COMMENT", 4)
        settle(day.x)
        if keys:
            day.x.key(*keys)
        to_clipboard(day, "Ж" * 300)
        before = window_ids(day)
        day.x.key("ctrl+v")
        box = new_window(day, before, BOX, f"the box of the remark pasted onto {where}", 20)
        text = read_box(day, f"the remark pasted onto {where}", title=box.title)
        check_russian(text, f"the remark pasted onto {where}")
        check("длиннее" in text and "\"Примечание\"" in text, f"the box does not say the text is too long for the remark: {text!r}")
        day.x.key("Escape")
        settle(day.x)
    with sqlite3.connect(day.db_path) as db:
        kept = db.execute("SELECT COMMENT FROM DS_LKM_REC WHERE ID = 5").fetchall()
    check(kept == [(None,)], f"the file holds the remark {kept}, not the one it had")


def paste_refused(day, entry, what, field):
    """300 characters pasted into the dialog's entry over its text: one Russian box saying the
    text is longer than the field takes; the entry keeps its text."""
    day.focus_text(entry)
    to_clipboard(day, "Ж" * 300)
    before = window_ids(day)
    day.x.key("ctrl+v")
    box = new_window(day, before, BOX, f"the box of {what}", 20)
    text = read_box(day, what, title=box.title, alongside=("Материал",))
    check_russian(text, what)
    check("длиннее" in text and f"\"{field}\"" in text, f"the box does not say the text is too long for {field}: {text!r}")


def long_texts_in_the_product_dialog(day):
    """The product dialog "Материал": a remark and a name longer than their fields pasted."""
    day.start_program()
    open_tab(day, "TabSheetPrice")
    day.wait("the price list", lambda m: m.showing(PRICES))
    day.click_cell(PRICES, "NM", 1)   # Эмаль ПФ база A 2,7 кг, of the type whose name is edited
    day.wait("its row current", lambda m: m.current_row(PRICES) == 1)
    day.click("SAMAIN.ToolButtonLKMEdit")
    dialog = day.x.wait_window("Материал")
    day.wait("the dialog", lambda m: m.forms.get("SDLKMREC", (0, 0))[1])
    paste_refused(day, "SDLKMREC.EditLKMRecComment", "the remark pasted", "Примечание")
    paste_refused(day, "SDLKMREC.EditLKMRecNM", "the name pasted", "Наименование")
    day.shot("edited-after-pastes")
    day.click("SDLKMREC.BtnApply")
    day.x.wait_no_window(dialog.title)
    day.click("SAMAIN.ToolButtonLKMAdd")
    dialog = day.x.wait_window("Материал")
    day.wait("the dialog", lambda m: m.forms.get("SDLKMREC", (0, 0))[1])
    paste_refused(day, "SDLKMREC.EditLKMRecNM", "a new product's name pasted", "Наименование")
    day.click("SDLKMREC.BtnCancel")
    day.x.wait_no_window(dialog.title)
    settle(day.x)
    with sqlite3.connect(day.db_path) as db:
        kept = db.execute("SELECT NM, COMMENT FROM DS_LKM_REC WHERE ID = 2").fetchall()
        count = db.execute("SELECT COUNT(*) FROM DS_LKM_REC").fetchone()[0]
    check(kept == [("Эмаль ПФ база A 2,7 кг", "не используется")], f"the product holds {kept}, not what it had")
    check(count == 7, f"the price list holds {count} products, not its 7")


def text_in_a_number_column_file(path):
    """The sample database with a text written by another program into one colour's IND."""
    subprocess.run([arguments().makedb, path], check=True, stdout=subprocess.DEVNULL)
    with sqlite3.connect(path) as db:
        db.execute("UPDATE DS_COLOR SET IND = 'первый' WHERE ID = 1")


def text_in_a_number_column(day):
    day.program.start()
    text = read_box(day, "the text in a number column", then=(MAIN_TITLE,))
    check_russian(text, "the text in a number column")
    check("DATA/vorenta.data" in text and "\"IND\"" in text and "текст" in text,
          f"the box does not name the file, the field and what is wrong: {text!r}")
    day.x.wait_window(MAIN_TITLE, 15)
    # The other tabs work: the price list lists its products.
    open_tab(day, "TabSheetPrice")
    day.wait("the price list's products", lambda m: len(m.rows.get(PRICES, [])) == 7)
    day.shot("price-list")
    with sqlite3.connect(day.db_path) as db:
        kept = db.execute("SELECT IND FROM DS_COLOR WHERE ID = 1").fetchall()
    check(kept == [("первый",)], f"the file holds {kept} where the text was")


def text_price_file(path):
    """The sample database with a text written by another program into the price of product 4
    (Паста желтая 1 л, used by К 10-01)."""
    subprocess.run([arguments().makedb, path], check=True, stdout=subprocess.DEVNULL)
    with sqlite3.connect(path) as db:
        db.execute("UPDATE DS_LKM_REC SET PRICE1 = 'дорого' WHERE ID = 4")


def names_the_price(text, what):
    check_russian(text, what)
    check("DATA/vorenta.data" in text and "\"DS_LKM_REC\"" in text and "\"ID = 4\"" in text
          and "\"PRICE1\"" in text and "текст" in text,
          f"the box of {what} does not name the file, the table, the row and the field: {text!r}")


def text_price(day):
    day.program.start()
    names_the_price(read_box(day, "the start", then=(MAIN_TITLE,)), "the start")
    day.x.wait_window(MAIN_TITLE, 15)
    day.wait("the catalogue shown", lambda m: m.showing(CAT))
    settle(day.x)
    day.select_colour("К 10-01")
    names_the_price(read_box(day, "the click on К 10-01"), "the click on К 10-01")
    # The recipe shows its three lines, the price of the yellow paste empty.
    day.wait("the recipe's three lines", lambda m: len(m.rows.get(RECIPE, [])) == 3)
    day.shot("recipe-with-empty-price")
    type_quantity(day, "10")
    day.click("SAMAIN.bbtnCalc")
    names_the_price(read_box(day, "the costing"), "the costing")
    day.click("SAMAIN.bbtnOrd")
    text = read_box(day, "Внести в заказ")
    names_the_price(text, "Внести в заказ")
    check("ничего не записано" in text, f"the box of Внести в заказ does not say nothing was written: {text!r}")
    with sqlite3.connect(day.db_path) as db:
        tops = db.execute("SELECT count(*) FROM DR_ORD_TOP").fetchall()
    check(tops == [(5,)], f"the file holds {tops} order colours after the refused put")
    # The price corrected where the user finds the product: the price list, Паста желтая 1 л
    # (products by type and name: three bases, then the yellow paste).
    open_tab(day, "TabSheetPrice")
    day.wait("the price list's products", lambda m: len(m.rows.get(PRICES, [])) == 7)
    day.shot("price-list-empty-price")
    # The empty price stands out (pale red, 255 200 200), the other prices do not.
    check(cell_colour(day, 3) == (255, 200, 200) and cell_colour(day, 4) != (255, 200, 200),
          f"the empty price is painted {cell_colour(day, 3)}, the next {cell_colour(day, 4)}")
    typed_visible(day, PRICES, "PRICE1", 3, "330")
    day.x.key("Return")
    settle(day.x)
    wait_until("the corrected price in the file", lambda: price_of_4(day) == [(330.0,)], 10)
    # The colour now goes into a new order without a box.
    open_tab(day, "TabSheetCatalog")
    day.select_colour("К 12-05")
    day.select_colour("К 10-01")
    before = window_ids(day)
    type_quantity(day, "10")
    day.click("SAMAIN.bbtnCalc")
    no_window_for(day, 2, before, "the costing after the correction")
    day.click("SAMAIN.bbtnOrd")
    day.x.wait_window("В заказ")
    day.click("SAOrdAdd.rbtnCh1")
    day.click("SAOrdAdd.BtnOk")
    day.x.wait_no_window("В заказ")
    wait_until("the order colour in the file", lambda: order_colours(day) == [(6,)], 10)


def text_amount_file(path):
    """The sample database with a text written by another program into the amount of a line of
    order № 7 (RID 2: the yellow paste of its first colour)."""
    subprocess.run([arguments().makedb, path], check=True, stdout=subprocess.DEVNULL)
    with sqlite3.connect(path) as db:
        db.execute("UPDATE DR_ORD_REC SET AM = 'много' WHERE RID = 2")


def names_the_line(text, what):
    check_russian(text, what)
    check("DATA/vorenta.data" in text and "\"DR_ORD_REC\"" in text and "\"RID = 2\"" in text
          and "\"AM\"" in text and "итогах" in text,
          f"the box of {what} does not name the file, the table, the row and the field: {text!r}")


def order_colour_totals(day):
    with sqlite3.connect(day.db_path) as db:
        return db.execute("SELECT AM, PRICE FROM DR_ORD_TOP WHERE TID = 1").fetchall()


TOTAL = "SAMAIN.DBNumberEditZkOrdTotal"
PALE_RED = (255, 200, 200)


def editor_colour(day, name):
    """The background of an editor (a pixel inside its left edge; numbers stand at the right)."""
    x, y, w, h = day.map().rect(name)
    return day.x.grab((x + 4, y + h // 2, 1, 1)).getpixel((0, 0))[:3]


def text_amount(day):
    day.program.start()
    names_the_line(read_box(day, "the start", then=(MAIN_TITLE,)), "the start")
    day.x.wait_window(MAIN_TITLE, 15)
    before = window_ids(day)
    select_order(day, 2)
    no_window_for(day, 2, before, "order № 2, whose lines are all numbers")
    check(editor_colour(day, TOTAL) != PALE_RED, "order № 2's whole cost stands out")
    select_order(day, 7)
    names_the_line(read_box(day, "order № 7 shown"), "order № 7 shown")
    day.shot("order-with-text-amount")
    # Its totals stand out as partial (pale red, as a value read as empty).
    def partial_totals_stand_out():
        colours = [editor_colour(day, name) for name in (TOTAL, "SAMAIN.DBNumberEditZkOrdSCOST")]
        check(colours == [PALE_RED] * 2, f"the order's totals are painted {colours}")
    eventually(partial_totals_stand_out, 10)
    # The order's cost is that of its readable lines (SQL sums the text as 0).
    def cost_of_readable_lines():
        cost = re.sub(r"\D", "", box_text(day, TOTAL))
        check(cost == "3060", f"the order's cost reads {cost!r}, not the 3 060 of its readable lines")
    eventually(cost_of_readable_lines, 10)
    kept = order_colour_totals(day)
    day.click("SAMAIN.ToolButtonOrdReprice")
    names_the_line(read_box(day, "the repricing"), "the repricing")
    check(order_colour_totals(day) == kept,
          f"the order colour holds {order_colour_totals(day)} after the repricing, not its {kept}")


def text_link_file(path):
    """The sample database where another program wrote a text into the order colour link of a
    line of order № 7 (RID 4: the base of its second colour, 10 kg at 121 from three lines)."""
    subprocess.run([arguments().makedb, path], check=True, stdout=subprocess.DEVNULL)
    with sqlite3.connect(path) as db:
        db.execute("UPDATE DR_ORD_REC SET ORD_TOP_ID = 'abc' WHERE RID = 4")


def order_figures(day):
    with sqlite3.connect(day.db_path) as db:
        return (db.execute("SELECT TID, AM, PRICE FROM DR_ORD_TOP ORDER BY TID").fetchall(),
                db.execute("SELECT RID, PRICE FROM DR_ORD_REC ORDER BY RID").fetchall())


def text_link(day):
    day.start_program()
    select_order(day, 7)
    settle(day.x)
    kept = order_figures(day)
    day.click("SAMAIN.ToolButtonOrdReprice")
    text = read_box(day, "the repricing")
    check_russian(text, "the repricing")
    check("DATA/vorenta.data" in text and "\"DR_ORD_REC\"" in text and "\"RID = 4\"" in text
          and "\"ORD_TOP_ID\"" in text and "ничего не записано" in text,
          f"the box does not refuse naming the file, the table, the row and the link: {text!r}")
    check(order_figures(day) == kept, f"the repricing wrote {order_figures(day)}, not kept {kept}")


def huge_price_file(path):
    """The sample database where another program wrote 1e308 into the price of a line of
    order № 7 (RID 1: its first colour's base, 8 kg, so the line's sum overflows)."""
    subprocess.run([arguments().makedb, path], check=True, stdout=subprocess.DEVNULL)
    with sqlite3.connect(path) as db:
        db.execute("UPDATE DR_ORD_REC SET PRICE = 1e308 WHERE RID = 1")


def names_the_huge_price(text, what, refused):
    check_russian(text, what)
    check("DATA/vorenta.data" in text and "\"DR_ORD_REC\"" in text and "\"RID = 1\"" in text
          and "\"PRICE\"" in text and "переполнение" in text,
          f"the box of {what} does not name the file, the table, the row and the field: {text!r}")
    check(not re.search(r"(?i)\binf\b|nan|SCOST|cvSum", text), f"the box of {what} names a figure: {text!r}")
    check(("ничего не записано" in text) == refused, f"the box of {what} says {text!r}")


def huge_price(day):
    day.program.start()
    names_the_huge_price(read_box(day, "the start", then=(MAIN_TITLE,)), "the start", False)
    day.x.wait_window(MAIN_TITLE, 15)
    open_tab(day, "TabSheetOrders")
    for button, what in (("SAMAIN.ToolButtonOrdPreview", "the order's preview"),
                         ("SAMAIN.ToolButtonOrdExport", "the order's PDF")):
        day.click(button)
        names_the_huge_price(read_box(day, what), what, True)
    files = os.listdir(os.path.join(day.workdir, "Report"))
    check(files == [], f"the refused PDF left {files}")


def opposite_huge_prices_file(path):
    """The sample database where another program wrote 1e308 and -1.7e308 into the prices of the
    first two lines of order № 7 (RID 1 and 2, 8 kg and 1.5 kg of its first colour: their sums
    overflow with both signs, so the colour's cost is no number) and 1e308 into the price of
    that colour itself (10 kg)."""
    subprocess.run([arguments().makedb, path], check=True, stdout=subprocess.DEVNULL)
    with sqlite3.connect(path) as db:
        db.execute("UPDATE DR_ORD_REC SET PRICE = CASE RID WHEN 1 THEN 1e308 ELSE -1.7e308 END "
                   "WHERE RID IN (1, 2)")
        db.execute("UPDATE DR_ORD_TOP SET PRICE = 1e308 WHERE TID = 1")


def names_the_opposite_prices(text, what, refused):
    check_russian(text, what)
    for rid in (1, 2):
        check(f"\"DR_ORD_REC\", строка \"RID = {rid}\", поле \"PRICE\"" in text,
              f"the box of {what} does not name the price of line {rid}: {text!r}")
    check("DATA/vorenta.data" in text and "переполнение" in text,
          f"the box of {what} does not name the file and the overflow: {text!r}")
    check(not re.search(r"(?i)\binf\b|nan|SCOST|cvSum|cvCOST", text), f"the box of {what} names a figure: {text!r}")
    check(("ничего не записано" in text) == refused, f"the box of {what} says {text!r}")


def copied_grid(day, grid, field):
    """The grid's rows as it copies them (Ctrl+A, Ctrl+C from a cell of field), by column title."""
    day.click_cell(grid, field, 0)
    day.wait(f"{grid} focused", lambda m: m.focus == grid)
    lines = [line.split("\t") for line in copied_by(day, "ctrl+a", "ctrl+c").splitlines()]
    check(len(lines) > 1, f"{grid} copied {lines}")
    return lines[0], lines[1:]


def column_of(titles, rows, title):
    index = next((i for i, t in enumerate(titles) if title in t), None)
    check(index is not None, f"no column titled {title!r} among {titles}")
    return [row[index].strip() for row in rows]


def opposite_huge_prices(day):
    day.program.start()
    names_the_opposite_prices(read_box(day, "the start", then=(MAIN_TITLE,)), "the start", False)
    day.x.wait_window(MAIN_TITLE, 15)
    before = window_ids(day)
    open_tab(day, "TabSheetOrders")
    # The order colour's cost is shown empty, as its totals are (no "inf", "nan" or exponent).
    titles, rows = copied_grid(day, "SAMAIN.DBGridZkOrdTop", "AM")
    day.shot("overflowed-colour-cost")
    costs = column_of(titles, rows, "Стоимость")
    check(costs[0] == "" and costs[1] != "", f"the order colours' costs read {costs}")
    check(not re.search(r"(?i)\binf\b|nan", str(rows)), f"the order colours show {rows}")
    for name in (TOTAL, "SAMAIN.DBNumberEditZkOrdSCOST"):
        to_clipboard(day, "(nothing copied)")   # an empty editor copies nothing
        shown = box_text(day, name)
        check(shown in ("", "(nothing copied)"), f"{name} shows {shown!r} for a cost that is no number")
    day.click("SAMAIN.ToolButtonRecipe")
    day.wait("the order lines shown", lambda m: m.showing(LINES))
    settle(day.x)
    for row in (0, 1, 2):
        x, y, w, h = day.cell(LINES, "cvSum", row)
        colour = day.x.grab((x + 3, y + h // 2, 1, 1)).getpixel((0, 0))[:3]
        check((colour == PALE_RED) == (row < 2),
              f"the sum of line {row} is painted {colour}: only the empty ones stand out")
    titles, rows = copied_grid(day, LINES, "AM0")
    day.shot("overflowed-line-sums")
    sums = column_of(titles, rows, "Сумма")
    check(sums[:2] == ["", ""] and re.sub(r"\D", "", sums[2]) == "250",
          f"the lines' sums read {sums}, not empty, empty, 250")
    copied = "\n".join("\t".join(r) for r in rows)
    check(not re.search(r"(?i)\binf\b|nan", copied), f"the lines show {copied!r}")
    # Told once: showing and copying the figures again opens no box.
    no_window_for(day, 2, before, "showing the overflowed figures again")
    # A line's amount typed: the colour's totals are refused, naming the prices; nothing of the
    # colour is written.
    kept = order_colour_totals(day)
    typed_visible(day, LINES, "AM", 2, "1")
    day.x.key("Return")
    names_the_opposite_prices(read_box(day, "the totals"), "the totals", True)
    check(order_colour_totals(day) == kept,
          f"the order colour holds {order_colour_totals(day)} after the line's edit, not {kept}")


def type_quantity(day, text):
    """The quantity typed once the editor holds the focus (after a box the window takes it
    back first)."""
    day.click("SAMAIN.DBNumberEditZkX")
    day.wait("the quantity focused", lambda m: m.focus == "SAMAIN.DBNumberEditZkX")
    day.x.key("End", "shift+Home")
    day.x.type(text)


def cell_colour(day, row):
    """The background of the price list's price cell of row (a pixel beside its left edge)."""
    x, y, w, h = day.cell(PRICES, "PRICE1", row)
    return day.x.grab((x + 3, y + h // 2, 1, 1)).getpixel((0, 0))[:3]


def price_of_4(day):
    with sqlite3.connect(day.db_path) as db:
        return db.execute("SELECT PRICE1 FROM DS_LKM_REC WHERE ID = 4").fetchall()


def order_colours(day):
    with sqlite3.connect(day.db_path) as db:
        return db.execute("SELECT count(*) FROM DR_ORD_TOP").fetchall()


if __name__ == "__main__":
    sys.exit(run([
        Case("a too large order number", too_large_order_number, "one Russian box naming the value"),
        Case("an empty database file", empty_database,
             "one box naming the file, Russian titles, the same box for a refresh",
             database=empty_database_file),
        Case("an order deleted by another copy", order_deleted_elsewhere,
             "one box naming the order, the next click none"),
        Case("a remark longer than its field pasted", long_remark_pasted,
             "refused with a Russian box on the cell and in its editor, the remark kept"),
        Case("a name and a remark longer than their fields pasted in the product dialog",
             long_texts_in_the_product_dialog,
             "refused with a Russian box naming the field, the product kept, nothing added"),
        Case("a text in a number column of the file", text_in_a_number_column,
             "one Russian box naming the file and the field, the other tabs work, nothing written",
             database=text_in_a_number_column_file),
        Case("a text price of a product", text_price,
             "one Russian box per action naming the row, the put refused, the price corrected",
             database=text_price_file),
        Case("a text amount in an order line", text_amount,
             "one Russian box per action showing or using the order's totals, naming the row; "
             "the cost that of the readable lines, the colour's totals kept",
             database=text_amount_file),
        Case("a text link of an order line to its colour", text_link,
             "the repricing refused with one Russian box naming the line and its link, "
             "nothing written", database=text_link_file),
        Case("a huge price in an order line", huge_price,
             "one Russian box at start and one refusing each report, naming the line's price",
             database=huge_price_file),
        Case("opposite-signed huge prices in an order's lines", opposite_huge_prices,
             "one Russian box at start naming both prices, the costs shown empty and marked, "
             "the colour's totals refused with nothing written",
             database=opposite_huge_prices_file),
    ]))
