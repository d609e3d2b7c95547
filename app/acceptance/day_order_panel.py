# day_order_panel.py - steps of the day in the orders tab's panel, read from the screen: the
# totals "Количество ЛКМ", "Стоимость ЛКМ" and "Стоимость заказа" after an order colour is
# deleted (copied out of their boxes, compared with what the file holds), and Return in the
# order's number, date and remark moving the focus on, as Tab does (the control map's focus).
import sqlite3

from day import APP_TITLE, STEPS, check, step
from day_paste import order_list_from_its_first_column, to_clipboard
from day_steps import TOPS, box_text, costing_of, order_row, select_order
from program import settle
from xsession import eventually, read_until

AFTER = "text from other programs pasted into the extra payments"
TOTALS = {"SAMAIN.DBNumberEditZkOrdSAM": "SAM", "SAMAIN.DBNumberEditZkOrdSCOST": "SCOST",
          "SAMAIN.DBNumberEditZkOrdTotal": "TOTAL"}
NUM, DT, REMARK = "SAMAIN.DBEditZkOrdNUM", "SAMAIN.DBDateTimeEditZkOrdDT", "SAMAIN.DBEditZkOrdComment"


def shown_number(text):
    digits = text.replace(" ", "").replace("\u00a0", "").replace(",", ".")
    return float(digits) if digits else 0.0


def totals_on_screen(day):
    """Each total copied out of its box; an empty box copies nothing, so the clipboard is
    emptied before each copy."""
    shown = {}
    for name, key in TOTALS.items():
        to_clipboard(day, "")
        shown[key] = shown_number(box_text(day, name))
    return shown


def totals_in_file(day, num):
    with sqlite3.connect(f"file:{day.db_path}?mode=ro", uri=True, timeout=2) as db:
        sam, scost = db.execute(
            "SELECT coalesce(sum(r.AM), 0), coalesce(sum(r.AM * r.PRICE), 0) FROM DR_ORD_REC r "
            f"JOIN DR_ORD o ON o.ID=r.ORD_ID WHERE o.NUM={num} AND r.COLOR_ID<>0").fetchone()
        total = db.execute("SELECT coalesce(sum(r.AM * r.PRICE), 0) FROM DR_ORD_REC r JOIN DR_ORD o "
                           f"ON o.ID=r.ORD_ID WHERE o.NUM={num}").fetchone()[0]
    # As the boxes show them: the amount to three decimals, the costs whole.
    return {"SAM": round(sam, 3), "SCOST": round(scost), "TOTAL": round(total)}


def same_totals(day, num, what):
    """The panel's totals as the file holds them: both read again until they agree (the panel
    is drawn, and the file written, after the input that changes them)."""
    def agree():
        shown, held = totals_on_screen(day), totals_in_file(day, num)
        check(shown == held, f"{what}: the panel shows {shown}, the file holds {held}")
        return shown
    return eventually(agree, 20)


@step("the order's totals on screen after an order colour is deleted", faults=["hidden"])
def totals_after_deleting_a_colour(day):
    # К 10-01 by whole volume 2 kg put into the order made by Ctrl+N (its extra payments pasted).
    num = max(day.orders)
    costing_of(day, "К 10-01", "2", base_mass=False)
    day.click("SAMAIN.bbtnOrd")
    dialog = day.x.wait_window("В заказ")
    day.click("SAOrdAdd.rbtnCh2")
    day.wait("the order choice enabled", lambda m: m.controls["SAOrdAdd.DBLookupComboboxZkOrd"][2])
    day.drop_down("SAOrdAdd.DBLookupComboboxZkOrd")
    # The list keeps the last order chosen: up to the first (the newest), then down to num.
    day.x.key(*(["Up"] * (len(day.orders) + 1)), *(["Down"] * order_row(day, num)), "Return")
    settle(day.x)
    day.click("SAOrdAdd.BtnOk")
    day.x.wait_no_window(dialog.title)
    order_list_from_its_first_column(day)
    select_order(day, num)
    shown = read_until(lambda: day.grid_rows(TOPS), lambda n: n == 1)
    check(shown == 1, f"order {num} shows {shown} colours, not 1")
    before = same_totals(day, num, "with its colour")
    check(before["SAM"] == 2, f"order {num}'s colour weighs {before['SAM']} kg, not 2")
    day.popup_choose(0, lambda: day.click_cell(TOPS, "lvCOLOR_NM", 0, button=3))
    day.answer(APP_TITLE)
    day.wait("no colour left", lambda m: len(m.rows.get(TOPS, [])) == 0)
    settle(day.x)
    day.shot("totals-after-delete")
    after = same_totals(day, num, "after its colour was deleted")
    check(after["SAM"] == 0 and after["TOTAL"] == before["TOTAL"] - before["SCOST"],
          f"the totals after the delete are {after}, before {before}")


@step("Return in the order's number, date and remark moves on", faults=["hidden"])
def return_moves_forward(day):
    order_list_from_its_first_column(day)
    select_order(day, max(day.orders) - 1)
    # Where Tab goes from the remark: Return must go there too.
    day.click(REMARK)
    day.wait("the remark focused", lambda m: m.focus == REMARK)
    day.x.key("Tab")
    after_remark = day.wait("the focus past the remark", lambda m: m.focus != REMARK).focus
    for start, then in ((NUM, DT), (DT, REMARK), (REMARK, after_remark)):
        day.click(start)
        day.wait(f"{start} focused", lambda m, s=start: m.focus == s)
        day.x.key("Return")
        try:
            day.wait(f"Return in {start} moving to {then}", lambda m, t=then: m.focus == t, 5)
        except Exception:
            raise AssertionError(f"Return in {start} moved the focus to {day.map().focus}, not {then}")
    day.shot("return-moved-on")


# The steps run right after the pastes into the extra payments.
_mine = [STEPS.pop() for _ in range(2)][::-1]
_at = next(i for i, s in enumerate(STEPS) if s.name == AFTER) + 1
STEPS[_at:_at] = _mine
