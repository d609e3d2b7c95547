#!/usr/bin/python3
# unreadable_template.py - a report template that cannot be read, met as a user meets it: the
# colour price list's template is read from a folder (VORENTA_REPORT_TEMPLATES, a test build's
# means) where it is cut short. Its preview and its PDF, chosen from the menu through X input,
# each show one box, in Russian and naming the template, and nothing after it: no empty preview
# ("Страница 0 из 0"), no second box, no file.
#
#   unreadable_template.py --vorenta EXE --makedb EXE --out DIR
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boxes import check_russian, read_box  # noqa: E402
from day import check  # noqa: E402
from day_steps import close_program, open_tab, price_menu  # noqa: E402
from program import settle  # noqa: E402
from scenario import Case, run  # noqa: E402

CUT_TEMPLATE = '<?xml version="1.0" encoding="utf-8"?>\n<TvqrReport Version="4.9.38"><TvqrReportPage'


def nothing_after_the_box(day, what):
    """One box, in Russian, naming the template; answered, and then for two seconds no other
    window opens."""
    text = read_box(day, what)
    check_russian(text, what)
    check("vqrRepColorPrice.xml" in text and "шаблон" in text,
          f"the box of the {what} does not name the template: {text!r}")
    day.shot(f"after-{what}")


def unreadable_template(day):
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    price_menu(day, 0, "SAMAIN.BtnPriceReports1")
    nothing_after_the_box(day, "preview")
    price_menu(day, 1, "SAMAIN.BtnPriceReports1")
    nothing_after_the_box(day, "pdf")
    written = os.listdir(os.path.join(day.workdir, "Report"))
    check(not written, f"the folder Report holds {written}")
    settle(day.x)
    close_program(day)


if __name__ == "__main__":
    sys.exit(run([Case("unreadable template", unreadable_template,
                       "one box each, no empty preview, no file",
                       templates={"vqrRepColorPrice.xml": CUT_TEMPLATE})]))
