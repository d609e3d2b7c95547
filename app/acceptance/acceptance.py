#!/usr/bin/python3
# acceptance.py - the acceptance test: a shop worker's day with the built program on a fresh
# copy of the sample database, driven through X input only and judged by the screen, the
# database file and the files written.
#
#   acceptance.py --vorenta EXE --makedb EXE --out DIR [--locale L] [--part K/N] [--pending]
#                 [--keep-going] [--stop-after STEP] [--list]
#
# Run on an X server of 1280x1024 (CTest starts one with xvfb-run); a window manager is started
# here. A screenshot per step lands in DIR/shots. Steps listed in PENDING wait for a fix of the
# program and are skipped unless --pending is given.
#
# With --part K/N only the K-th of the day's N parts runs (day_parts.py), on the database the
# steps before it leave, prepared without them; the program is closed at its end and what the
# part's steps wrote is checked in the file once more and compared with the database the next
# part is prepared on. Without --part the whole day runs in one session, and before each part's
# first step the database the steps left is compared with the one prepared for that part.
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import day_parts  # noqa: E402
from day import Day  # noqa: E402
from day_steps import PENDING, STEPS, TYPED_CHARACTERS, close_program  # noqa: E402
from xsession import CLOCK, Clock, StepFailure, XSession  # noqa: E402


def arguments():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorenta", required=True)
    ap.add_argument("--makedb", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--pending", action="store_true", help="run the pending steps too")
    ap.add_argument("--keep-going", action="store_true", help="go on after a failed step")
    ap.add_argument("--stop-after", help="end the day after the step of this name")
    ap.add_argument("--locale", default="ru_RU.UTF-8",
                    help="LANG and LC_ALL of the program (its users have ru_RU.UTF-8)")
    ap.add_argument("--part", help="K/N: only the K-th of the day's N parts")
    ap.add_argument("--list", action="store_true", help="print the parts and their steps, run nothing")
    return ap.parse_args()


def sample_database(makedb, path):
    subprocess.run([makedb, path], check=True, stdout=subprocess.DEVNULL)


class Run:
    """The steps run, with their PASS / FAIL / SKIP lines."""

    def __init__(self, day, args):
        self.day, self.args = day, args
        self.failed, self.skipped, self.passed = [], [], []

    def fail(self, name, e):
        self.failed.append(name)
        print(f"FAIL  {name}: {e}", flush=True)

    def step(self, step):
        """Runs one step; False when the day is to end after it."""
        day = self.day
        if step.name in PENDING and not self.args.pending:
            self.skipped.append(step.name)
            print(f"SKIP  {step.name}: pending ({PENDING[step.name]})", flush=True)
            return True
        t0 = time.monotonic()
        CLOCK.take()
        try:
            day.begin(step)
            step.run(day)
            day.shot(step.name)
            if day.program.running():
                day.check_step_database()
            self.passed.append(step.name)
            print(f"PASS  {step.name} ({Clock.describe(time.monotonic() - t0, CLOCK.take())})", flush=True)
        except (StepFailure, Exception) as e:  # a broken step is reported as its failure
            self.fail(step.name, f"({Clock.describe(time.monotonic() - t0, CLOCK.take())}) {e}")
            if not isinstance(e, StepFailure):
                traceback.print_exc()
            day.shot(step.name + "-FAILED")
            if not self.args.keep_going:
                return False
            day.recover()
        return step.name != self.args.stop_after

    def other(self, name, fn):
        """A move of the run that is no step of the day (a part's start or end); False when it
        failed."""
        t0 = time.monotonic()
        try:
            fn()
            print(f"      ({name}: {time.monotonic() - t0:.1f} s)", flush=True)
            return True
        except (StepFailure, Exception) as e:  # told as the failure of the run
            self.fail(name, e)
            if not isinstance(e, StepFailure):
                traceback.print_exc()
            self.day.shot(name.replace(" ", "-") + "-FAILED")
            return False


def run_part(run, part, makedb):
    """The part on the database prepared for it: the program started unless its first step
    starts it, closed at the end and the file checked once more. What the part left must be what
    the next part is prepared on, so the prepared writes cannot drift from the program's own."""
    day = run.day
    part.prepare(day.db_path)
    day.orders = list(part.orders)
    if part.needs_program and not run.other(f"the program started for part {part.number}", day.start_program):
        return
    for step in part.steps:
        if not run.step(step):
            return
    if day.program.running():
        def close():
            day.begin(part.steps[-1])
            close_program(day)
            day.check_database()
        if not run.other(f"the program closed after part {part.number}", close):
            return
    if part.number < len(day_parts.PARTS):
        following = day_parts.PARTS[part.number]
        run.other(f"the database after part {part.number} as part {following.number} is prepared",
                  lambda: same_as_prepared(day, following, makedb))


def run_whole(run, makedb):
    """Every step in one session; before each part, the database the steps left compared with
    the one prepared for the part."""
    day = run.day
    for step in STEPS:
        part = day_parts.starting_with(step.name)
        if part and part.number > 1:
            run.other(f"the database before part {part.number} as prepared",
                      lambda p=part: same_as_prepared(day, p, makedb))
        if not run.step(step):
            return


def same_as_prepared(day, part, makedb):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "prepared.data")
        sample_database(makedb, path)
        part.prepare(path)
        differences = day_parts.differences(day.db_path, path)
        if differences:
            raise StepFailure("the rows the day left (-) and those prepared (+) differ:\n        " +
                              "\n        ".join(differences[:20]))
        if sorted(day.orders) != sorted(part.orders):
            raise StepFailure(f"the day's orders are {sorted(day.orders)}, the part's {sorted(part.orders)}")


def main():
    args = arguments()
    if args.list:
        print(day_parts.table())
        return 0
    part = day_parts.chosen(args.part) if args.part else None
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    work = os.path.join(out, "run")
    os.makedirs(os.path.join(work, "DATA"))
    os.makedirs(os.path.join(work, "Report"))
    os.makedirs(os.path.join(out, "shots"))
    sample_database(args.makedb, os.path.join(work, "DATA", "vorenta.data"))

    session = XSession()
    session.start_window_manager()
    session.bind_characters(TYPED_CHARACTERS)
    day = Day(session, os.path.abspath(args.vorenta), work, os.path.join(out, "shots"), args.locale)
    print(f"The program runs under {args.locale}" +
          (f"; part {part.number} of {len(day_parts.PARTS)}: {part.steps[0].name} ... {part.steps[-1].name}"
           if part else ""), flush=True)
    run = Run(day, args)
    started = time.monotonic()
    try:
        if part:
            run_part(run, part, args.makedb)
        else:
            run_whole(run, args.makedb)
        for name, message in day.late_failures():
            print(f"FAIL  {name}: {message}", flush=True)
            if name not in run.failed:
                run.failed.append(name)
    finally:
        day.program_kill()
        session.stop()
    if run.failed:
        log = os.path.join(work, "vorenta.log")
        if os.path.exists(log):
            print("The program's output:\n" + open(log, encoding="utf-8", errors="replace").read()[-3000:])
    print(f"{len(run.passed)} steps passed, {len(run.failed)} failed, {len(run.skipped)} pending; "
          f"{time.monotonic() - started:.0f} s; screenshots in {os.path.join(out, 'shots')}")
    return 1 if run.failed else 0


if __name__ == "__main__":
    sys.exit(main())
