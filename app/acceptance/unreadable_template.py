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


def each_command_tells_one_box(day, check_text, started=None, box_comes=None):
    """The colour price list's preview, then its PDF, chosen from the menu through X input:
    each shows one box, in Russian, whose text check_text(text, what) judges; answered, and
    then for two seconds no other window opens. No file is written. started(day) runs once the
    program has started, box_comes(day, what) waits for the box where it takes a while."""
    day.start_program()
    if started:
        started(day)
    open_tab(day, "TabSheetCatalog")
    for index, what in enumerate(("preview", "pdf")):
        price_menu(day, index, "SAMAIN.BtnPriceReports1")
        if box_comes:
            box_comes(day, what)
        text = read_box(day, what)
        check_russian(text, what)
        check_text(text, what)
        day.shot(f"after-{what}")
    written = os.listdir(os.path.join(day.workdir, "Report"))
    check(not written, f"the folder Report holds {written}")
    settle(day.x)
    close_program(day)


def names_the_template(text, what):
    check("vqrRepColorPrice.xml" in text and "шаблон" in text,
          f"the box of the {what} does not name the template: {text!r}")


def unreadable_template(day):
    each_command_tells_one_box(day, names_the_template)


if __name__ == "__main__":
    sys.exit(run([Case("unreadable template", unreadable_template,
                       "one box each, no empty preview, no file",
                       templates={"vqrRepColorPrice.xml": CUT_TEMPLATE})]))
