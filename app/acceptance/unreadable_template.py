#!/usr/bin/python3
# unreadable_template.py - a report template that cannot be read, met as a user meets it: the
# colour price list's template is read from a folder (VORENTA_REPORT_TEMPLATES, a test build's
# means) where it is cut short. Its preview and its PDF, chosen from the menu through X input,
# each show one box and nothing after it: no empty preview ("Страница 0 из 0"), no second box,
# no file.
#
#   unreadable_template.py --vorenta EXE --makedb EXE --out DIR
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import APP_TITLE, Day, Step, check  # noqa: E402
from day_steps import TYPED_CHARACTERS, close_program, open_tab, price_menu, window_ids  # noqa: E402
from program import settle  # noqa: E402
from xsession import StepFailure, XSession  # noqa: E402

CUT_TEMPLATE = '<?xml version="1.0" encoding="utf-8"?>\n<TvqrReport Version="4.9.38"><TvqrReportPage'


def nothing_after_the_box(day, what):
    """One box, answered; then for two seconds no other window opens."""
    before = window_ids(day)
    day.answer(APP_TITLE)
    end = time.monotonic() + 2
    while time.monotonic() < end:
        opened = [w.title for w in day.x.windows() if w.id not in before and not w.popup]
        check(not opened, f"after the box of {what} the program opened {opened}")
        time.sleep(0.1)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorenta", required=True)
    ap.add_argument("--makedb", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    work = os.path.join(out, "run")
    templates = os.path.join(out, "templates")
    for d in (os.path.join(work, "DATA"), os.path.join(work, "Report"), templates,
              os.path.join(out, "shots")):
        os.makedirs(d)
    with open(os.path.join(templates, "vqrRepColorPrice.xml"), "w", encoding="utf-8") as f:
        f.write(CUT_TEMPLATE)
    subprocess.run([args.makedb, os.path.join(work, "DATA", "vorenta.data")], check=True,
                   stdout=subprocess.DEVNULL)

    session = XSession()
    session.start_window_manager()
    session.bind_characters(TYPED_CHARACTERS)
    day = Day(session, os.path.abspath(args.vorenta), work, os.path.join(out, "shots"))
    day.program.env["VORENTA_REPORT_TEMPLATES"] = templates
    try:
        step = Step("unreadable template", (), unreadable_template)
        day.begin(step)
        step.run(day)
        print("PASS  unreadable template: one box each, no empty preview, no file", flush=True)
        return 0
    except StepFailure as e:
        print(f"FAIL  unreadable template: {e}", flush=True)
        day.shot("unreadable-template-FAILED")
        log = os.path.join(work, "vorenta.log")
        if os.path.exists(log):
            print("The program's output:\n" + open(log, encoding="utf-8", errors="replace").read()[-3000:])
        return 1
    finally:
        day.program_kill()
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
