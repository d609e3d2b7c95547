# day_paste.py - steps of the day with text copied in other programs: blocks whose lines end in
# LF alone (as text copied on Linux) and in CR LF, put on the X clipboard by xclip as another
# program puts them, pasted by Ctrl+V into each grid the user edits (price list, order colours,
# extra payments); the stored values are read back from the database file. A value a price
# cannot take is refused with a box, never cut to its digits.
import sqlite3
import time

from day import STEPS, check, step
from day_steps import (BOX, EXTRAS, ORDERS, PRICES, TOPS, new_window, open_tab, select_order,  # noqa: F401
                       to_clipboard, window_ids)
from program import settle
from xsession import Bound, read_until

AFTER = "material price list: preview and PDF"


def db_now(day, description, sql, expected, timeout=5.0):
    """What the file holds now (the step goes on to change it): checked at once, not kept for
    the check after the program has closed."""
    def problem():
        try:
            with sqlite3.connect(f"file:{day.db_path}?mode=ro", uri=True, timeout=2) as db:
                return day._problem(db, sql, expected)
        except sqlite3.OperationalError as e:  # the program is writing: look again
            return str(e)
    left = wait_until_none(problem, timeout)
    check(left is None, f"{description}: {left}")


def wait_until_none(problem, timeout):
    limit = Bound(timeout)
    left = problem()
    while left is not None and not limit.passed():
        time.sleep(0.2)
        left = problem()
    return left


def paste_on_cell(day, grid, field, row, text):
    """Puts text on the clipboard, chooses the cell by a click and pastes with Ctrl+V."""
    to_clipboard(day, text)
    day.click_cell(grid, field, row)
    day.wait(f"{grid} focused", lambda m: m.focus == grid)
    settle(day.x)
    day.x.key("ctrl+v")
    settle(day.x)


def paste_into_empty_grid(day, grid, text):
    to_clipboard(day, text)
    x, y, w, h = day.map().rect(grid)
    day.x.click(x + w // 2, y + h // 2)
    day.wait(f"{grid} focused", lambda m: m.focus == grid)
    settle(day.x)
    day.x.key("ctrl+v")
    settle(day.x)


def order_list_from_its_first_column(day):
    """The order list scrolled back to its number column (an earlier step left it at the
    remarks), by the left arrow of its scroll bar."""
    open_tab(day, "TabSheetOrders")
    x, y, w, h = day.map().rect(ORDERS)
    for _ in range(8):
        day.x.click(x + 8, y + h - 8)
    settle(day.x)
    day.wait("the order list's numbers in view", lambda m: "NUM" in m.columns.get(ORDERS, {}))


@step("text from other programs pasted into the price list", faults=[1])
def paste_price_list(day):
    open_tab(day, "TabSheetPrice")
    rows = read_until(lambda: day.grid_rows(PRICES), lambda n: n == 8)
    # By type and name: the four pastes of type 2 close the list (Паста желтая 1 л, Паста
    # красная 1 л, Паста черная 0,5 л, Паста черная 1 л); the bases with Test enamel first.
    check(rows == 8, f"the price list shows {rows} products, not 8")
    check(day.enamel_row in (0, 3), f"Test enamel stands in row {day.enamel_row}, not first or last of the bases")
    # A price column ended by LF: 150 and 160, never 150160.
    paste_on_cell(day, PRICES, "PRICE1", 4, "150\n160\n")
    db_now(day, "Паста желтая 1 л at 150, Паста красная 1 л at 160",
           "SELECT ID, PRICE1 FROM DS_LKM_REC WHERE ID IN (4, 5) ORDER BY ID", [(4, 150.0), (5, 160.0)])
    # A remark and price block ended by LF over the second and the third paste: each its remark
    # and price (Паста черная 1 л keeps the price typed earlier in the day).
    paste_on_cell(day, PRICES, "COMMENT", 5, "прим1\t111\nприм2\t222\n")
    day.shot("price-list-lf-block")
    # The same 2x2 block ended by CR LF onto the second and third base.
    first = 2 if day.enamel_row == 0 else 1
    paste_on_cell(day, PRICES, "COMMENT", first, "прим3\t333\r\nприм4\t444\r\n")
    day.shot("price-list-pasted")
    day.expect_db("the blocks' remarks and prices, row by row",
                  "SELECT ID, COMMENT, PRICE1 FROM DS_LKM_REC WHERE ID IN (2, 3, 4, 5, 6, 7) ORDER BY ID",
                  [(2, "прим3", 333.0), (3, "прим4", 444.0), (4, None, 150.0), (5, "прим1", 111.0),
                   (6, None, 260.0), (7, "прим2", 222.0)])
    day.check_step_database()
    # Letters pasted onto a price: a box asks whether to skip the value; Return (Yes) skips it.
    before = window_ids(day)
    to_clipboard(day, "сто\n")
    day.click_cell(PRICES, "PRICE1", 4)
    settle(day.x)
    day.x.key("ctrl+v")
    box = new_window(day, before, BOX, "the box refusing letters in a price", 10)
    settle(day.x, box.rect)
    day.shot("price-refused")
    day.answer_window(box, "Return", "the refusing box")
    settle(day.x)
    day.expect_db("the price refused stays 150", "SELECT PRICE1 FROM DS_LKM_REC WHERE ID=4", [(150.0,)])


@step("text from other programs pasted into the order colours", faults=[1])
def paste_order_colours(day):
    # Order 2's colours by their keys: 4, 5 and 7 (the one put in today).
    order_list_from_its_first_column(day)
    select_order(day, 2)
    shown = read_until(lambda: day.grid_rows(TOPS), lambda n: n == 3)
    check(shown == 3, f"order 2 shows {shown} colours, not 3")
    paste_on_cell(day, TOPS, "COMMENT", 1, "прим3\r\nприм4\r\n")
    paste_on_cell(day, TOPS, "COMMENT", 0, "прим1\nприм2\n")
    day.x.key("Escape")
    settle(day.x)
    day.shot("order-colours-pasted")
    day.expect_db("order 2's colours' remarks: LF block on the first two, CR LF block's second on the third",
                  "SELECT TID, COMMENT FROM DR_ORD_TOP WHERE ORD_ID=2 ORDER BY TID",
                  [(4, "прим1"), (5, "прим2"), (7, "прим4")])


@step("text from other programs pasted into the extra payments", faults=[1])
def paste_extra_payments(day):
    # The two orders made today by the tool bar and by Ctrl+N have no extra payments.
    lf_order, crlf_order = max(day.orders), max(day.orders) - 1
    for num, block in ((lf_order, "Упаковка\t2\t50\nДоставка\t1\t300\n"),
                       (crlf_order, "Упаковка\t3\t40\r\nДоставка\t2\t250\r\n")):
        select_order(day, num)
        check(read_until(lambda: day.grid_rows(EXTRAS), lambda n: n == 0) == 0,
              f"order {num} shows extra payments already")
        paste_into_empty_grid(day, EXTRAS, block)
        day.wait(f"two extra payments in order {num}", lambda m: len(m.rows.get(EXTRAS, [])) == 2)
        day.shot(f"extra-payments-pasted-{num}")
    day.x.key("Escape")
    settle(day.x)
    for num, rows in ((lf_order, [("Упаковка", 2.0, 50.0, 0), ("Доставка", 1.0, 300.0, 0)]),
                      (crlf_order, [("Упаковка", 3.0, 40.0, 0), ("Доставка", 2.0, 250.0, 0)])):
        day.expect_db(f"order {num}'s two extra payments as pasted",
                      "SELECT r.COMMENT, r.AM, r.PRICE, r.COLOR_ID FROM DR_ORD_REC r JOIN DR_ORD o "
                      f"ON o.ID=r.ORD_ID WHERE o.NUM={num} ORDER BY r.RID", rows)


# The steps run after the day's last look at the price list, before the program closes.
_mine = [STEPS.pop() for _ in range(3)][::-1]
_at = next(i for i, s in enumerate(STEPS) if s.name == AFTER) + 1
STEPS[_at:_at] = _mine
