#!/usr/bin/python3
# acceptance.py - the acceptance test: a shop worker's day with the built program on a fresh
# copy of the sample database, driven through X input only and judged by the screen, the
# database file and the files written.
#
#   acceptance.py --vorenta EXE --makedb EXE --out DIR [--locale L] [--pending] [--keep-going]
#
# Run on an X server of 1280x1024 (CTest starts one with xvfb-run); a window manager is started
# here. A screenshot per step lands in DIR/shots. Steps listed in PENDING wait for a fix of the
# program and are skipped unless --pending is given.
import argparse
import os
import shutil
import subprocess
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import Day  # noqa: E402
from day_steps import PENDING, STEPS, TYPED_CHARACTERS  # noqa: E402
from xsession import CLOCK, Clock, StepFailure, XSession  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vorenta", required=True)
    ap.add_argument("--makedb", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--pending", action="store_true", help="run the pending steps too")
    ap.add_argument("--keep-going", action="store_true", help="go on after a failed step")
    ap.add_argument("--stop-after", help="end the day after the step of this name")
    ap.add_argument("--locale", default="ru_RU.UTF-8",
                    help="LANG and LC_ALL of the program (its users have ru_RU.UTF-8)")
    args = ap.parse_args()

    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    work = os.path.join(out, "run")
    os.makedirs(os.path.join(work, "DATA"))
    os.makedirs(os.path.join(work, "Report"))
    os.makedirs(os.path.join(out, "shots"))
    subprocess.run([args.makedb, os.path.join(work, "DATA", "vorenta.data")], check=True,
                   stdout=subprocess.DEVNULL)

    session = XSession()
    session.start_window_manager()
    session.bind_characters(TYPED_CHARACTERS)
    day = Day(session, os.path.abspath(args.vorenta), work, os.path.join(out, "shots"), args.locale)
    print(f"The program runs under {args.locale}", flush=True)
    failed, skipped, passed = [], [], []
    started = time.monotonic()
    try:
        for step in STEPS:
            if step.name in PENDING and not args.pending:
                skipped.append(step.name)
                print(f"SKIP  {step.name}: pending ({PENDING[step.name]})", flush=True)
                continue
            t0 = time.monotonic()
            CLOCK.take()
            try:
                day.begin(step)
                step.run(day)
                day.shot(step.name)
                if day.program.running():
                    day.check_step_database()
                passed.append(step.name)
                print(f"PASS  {step.name} ({Clock.describe(time.monotonic() - t0, CLOCK.take())})",
                      flush=True)
            except (StepFailure, Exception) as e:  # a broken step is reported as its failure
                failed.append(step.name)
                print(f"FAIL  {step.name} ({Clock.describe(time.monotonic() - t0, CLOCK.take())}): {e}",
                      flush=True)
                if not isinstance(e, StepFailure):
                    traceback.print_exc()
                day.shot(step.name + "-FAILED")
                if not args.keep_going:
                    break
                day.recover()
            if step.name == args.stop_after:
                break
        for name, message in day.late_failures():
            print(f"FAIL  {name}: {message}", flush=True)
            if name not in failed:
                failed.append(name)
    finally:
        day.program_kill()
        session.stop()
    if failed:
        log = os.path.join(work, "vorenta.log")
        if os.path.exists(log):
            print("The program's output:\n" + open(log, encoding="utf-8", errors="replace").read()[-3000:])
    print(f"{len(passed)} steps passed, {len(failed)} failed, {len(skipped)} pending; "
          f"{time.monotonic() - started:.0f} s; screenshots in {os.path.join(out, 'shots')}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
