#!/usr/bin/python3
# endless_report.py - a report whose script loops for ever, run from the program as a user runs
# it: the colour price list's template is read from a folder (VORENTA_REPORT_TEMPLATES) where its
# script never ends. After a moment the progress box offers Cancel; Cancel is clicked through X
# input, then "Выход": the process ends.
#
#   endless_report.py --vorenta EXE --makedb EXE --out DIR
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day_steps import close_program, open_tab, price_menu  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, run, title_template_running  # noqa: E402
from xsession import StepFailure, eventually  # noqa: E402

LOOPING_TEMPLATE = title_template_running(["while True do ;"])

PROGRESS = "TvqrProgress"   # the progress box in the control map (it has no name of its own)


def endless_report(day):
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    price_menu(day, 0, "SAMAIN.BtnPriceReports1")
    m = day.wait("the progress box with Cancel", lambda m: m.forms.get(PROGRESS, (0, False))[1], 20)
    settle(day.x)
    day.shot("endless-report-progress")
    x, y, w, h = m.forms[PROGRESS][2]
    # The box says what runs (no page is counted while the script loops) and shows no bar:
    # the bar's frame would run through the box's left part, where the centred text is not.
    said = [c[4].strip() for n, c in m.controls.items() if n.startswith(PROGRESS + ".") and c[0] == "TLabel"]
    if said != ["Формирование отчёта…"]:
        raise StepFailure(f"the progress box says {said}, not \"Формирование отчёта…\"")

    def no_bar():   # read again until the box is drawn
        face = day.x.pixel(x + 8, y + 40)
        bar = [day.x.pixel(x + 17 + i, y + 37 + j) for i in range(0, 30, 3) for j in range(0, 17, 2)]
        if any(p != face for p in bar):
            raise StepFailure("the progress box shows a bar")
    eventually(no_bar)
    day.x.click(x + 100 + 75 // 2, y + 64 + 25 // 2)   # Cancel, where the box places it
    day.wait("the progress box to close", lambda m: not m.forms.get(PROGRESS, (0, False))[1], 20)
    settle(day.x)
    # What the run built before it was stopped may be shown: Escape closes that preview.
    if day.program.running() and day.map().active != "SAMAIN":
        day.x.key("Escape")
        settle(day.x)
    day.shot("endless-report-cancelled")
    close_program(day)


if __name__ == "__main__":
    sys.exit(run([Case("endless report", endless_report, "Cancel, then Выход ends the program",
                       templates={"vqrRepColorPrice.xml": LOOPING_TEMPLATE})]))
