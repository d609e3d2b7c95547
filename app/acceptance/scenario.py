# scenario.py - what the acceptance scripts of a single scenario share: their arguments, a fresh
# working folder per case (the database, the folder Report, the screenshots, report templates of
# the case's own), the X session with its window manager and keys, the program started through
# Day, and the PASS / FAIL lines with the program's output after a failure.
#
#   sys.exit(scenario.run([Case("endless report", endless_report, "Cancel ends it", ...)]))
import argparse
import os
import shutil
import subprocess
import sys
import time
import traceback

from day import Day, Step
from day_steps import TYPED_CHARACTERS
from xsession import CLOCK, Clock, StepFailure, XSession


class Case:
    """One scenario on a database of its own.

    name      what the PASS / FAIL line calls it
    fn        fn(day): the steps; a StepFailure (or any error) fails the case
    passed    what the PASS line adds after the name
    templates {file name: text}: report templates the program reads instead of its own
    database  None: the sample database; a function given the file's path makes it instead
    env       more of the program's environment
    """

    def __init__(self, name, fn, passed="", templates=None, database=None, env=None):
        self.name, self.fn, self.passed = name, fn, passed
        self.templates, self.database, self.env = templates or {}, database, env or {}


def title_template_running(script, declarations=()):
    """A report template of one title band whose script is the Pascal text script (its lines
    joined by CR LF) after the lines of declarations, put in place of one of the program's
    reports."""
    body = "&#13;&#10;".join([*declarations, "begin", *("  " + line for line in script), "end."])
    return f"""<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TvqrReport Version="4.9.38" ScriptLanguage="PascalScript" ScriptText.Text="{body}">
  <TvqrReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TvqrReportTitle Name="ReportTitle1" Height="40" Left="0" Top="20" Width="718">
      <TvqrMemoView Name="Memo1" Left="0" Top="0" Width="300" Height="20" Text="Прайс"/>
    </TvqrReportTitle>
  </TvqrReportPage>
</TvqrReport>
"""


def arguments():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorenta", required=True)
    ap.add_argument("--makedb", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--part", default="1/1",
                    help="K/N: runs the K-th of N shares of the cases (every N-th from the K-th), "
                         "so that the shares run side by side, each on its own X server")
    return ap.parse_args()


def share(cases, part):
    """The cases of the share part ("K/N") of them."""
    k, n = (int(v) for v in part.split("/"))
    if not 1 <= k <= n:
        raise SystemExit(f"--part {part}: K must lie in 1..N")
    if n > len(cases):
        raise SystemExit(f"--part {part}: there are only {len(cases)} cases")
    return cases[k - 1::n]


def folder_name(name):
    return "".join(c if c.isalnum() else "-" for c in name).strip("-")


def prepare(args, session, case, folder):
    """The case's working folder and the Day that starts the program in it."""
    work = os.path.join(folder, "run")
    shots = os.path.join(folder, "shots")
    for d in (os.path.join(work, "DATA"), os.path.join(work, "Report"), shots):
        os.makedirs(d)
    db = os.path.join(work, "DATA", "vorenta.data")
    if case.database is None:
        subprocess.run([args.makedb, db], check=True, stdout=subprocess.DEVNULL)
    else:
        case.database(db)
    day = Day(session, os.path.abspath(args.vorenta), work, shots)
    day.program.env.update(case.env)
    if case.templates:
        templates = os.path.join(folder, "templates")
        os.makedirs(templates)
        for file_name, text in case.templates.items():
            with open(os.path.join(templates, file_name), "w", encoding="utf-8") as f:
                f.write(text)
        day.program.env["VORENTA_REPORT_TEMPLATES"] = templates
    return day


def print_log(day):
    log = os.path.join(day.workdir, "vorenta.log")
    if os.path.exists(log):
        print("The program's output:\n" + open(log, encoding="utf-8", errors="replace").read()[-3000:])


def run_case(day, case):
    step = Step(case.name, (), case.fn)
    day.begin(step)
    t0 = time.monotonic()
    CLOCK.take()
    try:
        step.run(day)
        print(f"PASS  {case.name} ({Clock.describe(time.monotonic() - t0, CLOCK.take())})" +
              (f": {case.passed}" if case.passed else ""), flush=True)
        return True
    except Exception as e:  # a broken step is reported as its failure
        print(f"FAIL  {case.name} ({Clock.describe(time.monotonic() - t0, CLOCK.take())}): {e}",
              flush=True)
        if not isinstance(e, StepFailure):
            traceback.print_exc()
        day.shot("FAILED")
        print_log(day)
        return False
    finally:
        day.program_kill()


def run(cases, width=1280, height=1024):
    """Runs each case on a fresh folder (out itself for a single case, out/<name> for several)
    on one X session; the exit code: 1 when a case failed."""
    sys.stdout.reconfigure(line_buffering=True)
    args = arguments()
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    session = XSession(width, height)
    session.start_window_manager()
    session.bind_characters(TYPED_CHARACTERS)
    failed = 0
    try:
        for case in share(cases, args.part):
            folder = out if len(cases) == 1 else os.path.join(out, folder_name(case.name))
            day = prepare(args, session, case, folder)
            failed += not run_case(day, case)
    finally:
        session.stop()
    return 1 if failed else 0
