# day_parts.py - the day cut into parts that run side by side (acceptance.py --part K/N), each
# a program session and an X server of its own. A part starts on the sample database as the
# steps before it leave it: what each of those steps writes is written here by the SQL the
# program runs for it, rows, keys and key counters as the program gives them, and the day's own
# record of what it made (the order numbers the order list shows) is set likewise. The whole day
# in one session (acceptance.py without --part) compares, before each part's first step, the
# file its steps left with the one prepared here: a step whose writes change must change here
# too, or the whole day says where the two differ.
#
# The parts, by their first step; each runs up to the next one's first step, so that every step
# of the day runs in exactly one part (checked at import):
#   1  start                                   the catalogue: search, filters, menus, costing
#   2  recipe preview, PDF and spreadsheet     previews, price list of colours, refused puts
#   3  put into a new order                    order 8 made and typed, order 2 edited
#   4  creating an order by the tool bar       orders 9 and 10, dates, remarks, order 8's files
#   5  price list layout and typing a price    the price list, its files and pastes
#   6  the order's totals on screen ...        totals, close, restart, a zero share, 1024x768
import datetime
import sqlite3

from day import STEPS
import day_steps  # noqa: F401  (every step registered, in the day's order)

# The parts' first steps, in the day's order.
FIRSTS = ["start", "recipe preview, PDF and spreadsheet", "put into a new order",
          "creating an order by the tool bar", "price list layout and typing a price",
          "the order's totals on screen after an order colour is deleted"]
# Steps that start the program themselves: a part beginning with one starts no program first.
STARTING = {"start", "restart", "a recipe with a zero base share", "every control reachable at 1024x768"}

REMARK = " ".join(f"з{i:03d}" for i in range(1, 52))
ORDER_TOP = "INSERT INTO DR_ORD_TOP (TID, ORD_ID, COLOR, COLOR_ID, RECEPT_ID, AM, PRICE) VALUES "
ORDER_REC = ("INSERT INTO DR_ORD_REC (RID, ORD_ID, ORD_TOP_ID, COLOR_ID, LKM_ID, LKM_REC_ID, AM0, AM, "
             "PRICE, COMMENT) VALUES ")
PRODUCT = "INSERT INTO DS_LKM_REC (ID, NM, COMMENT, LKM_ID, LKM_TP_ID, PRICE1) VALUES "

# What each step that writes leaves in the file, as the program writes it (:today is today's
# date as the program stores it).
WRITES = {
    # The catalogue.
    "colour-type menu": ["UPDATE DS_COLOR SET COLOR_TP_ID=3 WHERE ID=4",
                         "UPDATE DS_COLOR SET COLOR_TP_ID=0 WHERE ID=8"],
    "popup menus from the keyboard, Ctrl+Tab out of a grid": ["UPDATE DS_COLOR SET COLOR_TP_ID=1 WHERE ID=3",
                                                              "UPDATE DS_COLOR SET COLOR_TP_ID=2 WHERE ID=9"],
    "the base change": ["UPDATE DS_COLOR SET BASE_ID=2, PRICE1=142.0 WHERE ID=2",
                        "UPDATE DS_COLOR_REC SET LKM_REC_ID=2 WHERE RID=5"],
    # Orders.
    "put into a new order": [
        "INSERT INTO DR_ORD (ID, NUM, DT) VALUES (4, 8, :today)",
        ORDER_TOP + "(6, 4, 8421631, 1, 0, 12.5, 154.0)",
        ORDER_REC + "(17, 4, 6, 1, 1, 1, 10.0, 10.0, 100.0, NULL), (18, 4, 6, 1, 3, 4, 1.875, 1.875, 330.0, NULL), "
                    "(19, 4, 6, 1, 4, 5, 0.625, 0.625, 500.0, NULL)"],
    "put into an existing order": [
        ORDER_TOP + "(7, 2, 8421631, 1, 0, 2.0, 154.0)",
        ORDER_REC + "(20, 2, 7, 1, 1, 1, 1.6, 1.6, 100.0, NULL), (21, 2, 7, 1, 3, 4, 0.3, 0.3, 330.0, NULL), "
                    "(22, 2, 7, 1, 4, 5, 0.1, 0.1, 500.0, NULL)"],
    "typing into order lines": ["UPDATE DR_ORD_REC SET AM=11.0 WHERE RID=17",
                                "UPDATE DR_ORD_TOP SET AM=13.5, PRICE=150.46296296296296 WHERE TID=6"],
    "recipe panel open while a quantity is typed": [
        "UPDATE DR_ORD_REC SET AM=37.0 WHERE RID=9",
        "UPDATE DR_ORD_TOP SET AM=37.4, PRICE=92.64705882352942, COMMENT='urgent' WHERE TID=3"],
    "recipe panel by the keyboard": ["UPDATE DR_ORD_REC SET AM=42.0 WHERE RID=9",
                                     "UPDATE DR_ORD_TOP SET AM=42.4, PRICE=92.33490566037736 WHERE TID=3"],
    "typing into extra payments": [
        ORDER_REC + "(23, 4, NULL, 0, NULL, NULL, NULL, 1.0, 300.0, 'Delivery'), "
                    "(24, 4, NULL, 0, NULL, NULL, NULL, 2.0, 50.0, 'Tinting'), "
                    "(25, 4, NULL, 0, NULL, NULL, NULL, 1.0, 120.0, 'Lift')"],
    "Ctrl+Del in the extra payments": ["DELETE FROM DR_ORD_REC WHERE RID=23"],
    "deleting an extra payment through its menu": ["DELETE FROM DR_ORD_REC WHERE RID=25"],
    "deleting an order colour through its menu": ["DELETE FROM DR_ORD_REC WHERE ORD_TOP_ID=3",
                                                  "DELETE FROM DR_ORD_TOP WHERE TID=3"],
    "Ctrl+R reprices the order": ["UPDATE DR_ORD_REC SET PRICE=100.0 WHERE RID IN (12, 14)",
                                  "UPDATE DR_ORD_REC SET PRICE=330.0 WHERE RID IN (13, 15)",
                                  "UPDATE DR_ORD_TOP SET PRICE=146.0 WHERE TID=4",
                                  "UPDATE DR_ORD_TOP SET PRICE=153.5 WHERE TID=5",
                                  "UPDATE DR_ORD_TOP SET PRICE=154.5 WHERE TID=7"],
    "creating an order by the tool bar": ["INSERT INTO DR_ORD (ID, NUM, DT) VALUES (5, 9, :today)"],
    "Ctrl+N creates an order": ["INSERT INTO DR_ORD (ID, NUM, DT) VALUES (6, 10, :today)"],
    "typing the order's date": ["UPDATE DR_ORD SET DT='2026-11-10' WHERE NUM=1"],
    "a 255-character remark in the order sheet's one-line box": [f"UPDATE DR_ORD SET COMMENT='{REMARK}' WHERE NUM=2"],
    "Ctrl+Del deletes an order whole": ["DELETE FROM DR_ORD_REC WHERE ORD_ID=3", "DELETE FROM DR_ORD_TOP WHERE ORD_ID=3",
                                        "DELETE FROM DR_ORD WHERE ID=3"],
    # The price list.
    "price list layout and typing a price": ["UPDATE DS_LKM_REC SET PRICE1=260.0 WHERE ID=6"],
    "price list: add and delete by the tool bar": [PRODUCT + "(8, 'Test enamel', 'acc', 1, 1, 250.0)",
                                                   PRODUCT + "(9, 'Scratch', NULL, 1, 1, NULL)",
                                                   "DELETE FROM DS_LKM_REC WHERE ID=9"],
    "price list: edit and refused delete through the menu": ["UPDATE DS_LKM_REC SET PRICE1=275.0 WHERE ID=8"],
    "catalogue recalculation": [
        "UPDATE DS_COLOR SET PRICE1A=122.0 WHERE ID=3",
        "UPDATE DS_COLOR SET PRICE1=146.0 WHERE ID IN (5, 6)",
        "DELETE FROM DS_COLOR_COST",
        "INSERT INTO DS_COLOR_COST VALUES (1, 1.0, 154.0, 164.0, 174.0), (2, 1.0, 142.0, 148.0, 154.0), "
        "(3, 1.0, 90.0, 99.0, 108.0), (4, 1.0, 415.0, 425.0, 435.0), (5, 0.99996, 146.0, 156.0, 166.0), "
        "(6, 0.9999, 146.0, 156.0, 166.0), (7, 1.0, 100.0, 110.0, 120.0), (8, 1.0, 100.0, 110.0, 120.0), "
        "(9, 1.0, 95.0, 100.0, 105.0)",
        "DELETE FROM DS_COLOR_COST_A",
        "INSERT INTO DS_COLOR_COST_A VALUES (3, 1.0, 122.0, 131.0, 141.0)"],
    "text from other programs pasted into the price list": [
        "UPDATE DS_LKM_REC SET COMMENT='прим3', PRICE1=333.0 WHERE ID=2",
        "UPDATE DS_LKM_REC SET COMMENT='прим4', PRICE1=444.0 WHERE ID=3",
        "UPDATE DS_LKM_REC SET PRICE1=150.0 WHERE ID=4",
        "UPDATE DS_LKM_REC SET COMMENT='прим1', PRICE1=111.0 WHERE ID=5",
        "UPDATE DS_LKM_REC SET COMMENT='прим2', PRICE1=222.0 WHERE ID=7"],
    "text from other programs pasted into the order colours": [
        "UPDATE DR_ORD_TOP SET COMMENT='прим1' WHERE TID=4", "UPDATE DR_ORD_TOP SET COMMENT='прим2' WHERE TID=5",
        "UPDATE DR_ORD_TOP SET COMMENT='прим4' WHERE TID=7"],
    "text from other programs pasted into the extra payments": [
        ORDER_REC + "(26, 6, NULL, 0, NULL, NULL, NULL, 2.0, 50.0, 'Упаковка'), "
                    "(27, 6, NULL, 0, NULL, NULL, NULL, 1.0, 300.0, 'Доставка'), "
                    "(28, 5, NULL, 0, NULL, NULL, NULL, 3.0, 40.0, 'Упаковка'), "
                    "(29, 5, NULL, 0, NULL, NULL, NULL, 2.0, 250.0, 'Доставка')"],
}
# The day's record of the orders the order list shows (Day.orders): at the start, then those
# the steps make and delete. (The price list's row of the product the day adds is found by the
# step that adds it, in the part of the steps that use it.)
ORDERS = [1, 2, 7]
ORDERS_MADE = {"put into a new order": 8, "creating an order by the tool bar": 9, "Ctrl+N creates an order": 10}
ORDERS_DELETED = {"Ctrl+Del deletes an order whole": 7}


# --- the parts ----------------------------------------------------------------------------------

class Part:
    def __init__(self, number, steps):
        self.number, self.steps = number, steps
        self.needs_program = steps[0].name not in STARTING
        self.orders = None

    def prepare(self, db_path):
        """Writes into the sample database at db_path what the steps before the part write, and
        keeps the orders they leave."""
        before = STEPS[:STEPS.index(self.steps[0])]
        today = {"today": datetime.date.today().isoformat()}
        orders = list(ORDERS)
        with sqlite3.connect(db_path) as db:
            for step in before:
                for sql in WRITES.get(step.name, ()):
                    db.execute(sql, today if ":today" in sql else ())
                orders += [ORDERS_MADE[step.name]] if step.name in ORDERS_MADE else []
                orders = [n for n in orders if n != ORDERS_DELETED.get(step.name)]
        self.orders = orders


def _cut():
    names = [s.name for s in STEPS]
    starts = [names.index(f) for f in FIRSTS]
    assert starts[0] == 0 and starts == sorted(set(starts)), "the parts' first steps out of the day's order"
    parts = [Part(k + 1, STEPS[a:b]) for k, (a, b) in enumerate(zip(starts, starts[1:] + [len(STEPS)]))]
    assert [s for p in parts for s in p.steps] == STEPS
    assert set(WRITES) | set(ORDERS_MADE) | set(ORDERS_DELETED) <= set(names), "a write of no step"
    return parts


PARTS = _cut()


def chosen(part):
    """The part "K/N" names; N must be the number of parts."""
    k, n = (int(v) for v in part.split("/"))
    if n != len(PARTS) or not 1 <= k <= n:
        raise SystemExit(f"--part {part}: the day has {len(PARTS)} parts")
    return PARTS[k - 1]


def starting_with(name):
    return next((p for p in PARTS if p.steps[0].name == name), None)


def table():
    return "\n".join(f"part {p.number}: " + "; ".join(s.name for s in p.steps) for p in PARTS)


def _rows(path):
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as db:
        tables = [t for (t,) in db.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")]
        return {t: sorted(map(repr, db.execute(f'SELECT * FROM "{t}"'))) for t in tables}


def differences(left, right):
    """The rows of each table (and of the key counters, sqlite_sequence) in one file and not in
    the other: "TABLE - row" only in left, "TABLE + row" only in right."""
    a, b = _rows(left), _rows(right)
    out = []
    for t in sorted(set(a) | set(b)):
        ra, rb = set(a.get(t, [])), set(b.get(t, []))
        out += [f"{t} - {r}" for r in sorted(ra - rb)] + [f"{t} + {r}" for r in sorted(rb - ra)]
    return out
