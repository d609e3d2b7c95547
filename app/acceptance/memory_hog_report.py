#!/usr/bin/python3
# memory_hog_report.py - a report whose script uses memory up in small steps (an endless list of
# texts), met as a user meets it on a machine short of memory: the colour price list's template
# is read from a folder (VORENTA_REPORT_TEMPLATES) where its script does that, and the program's
# address space is held to what it has after start-up and 256 MB more. Its preview, then its
# PDF, chosen from the menu through X input, each show the progress box while the script runs,
# then tell the lack of memory in one box, in Russian, and nothing comes after it: no preview,
# no file; the program goes on and "Выход" ends it.
#
#   memory_hog_report.py --vorenta EXE --makedb EXE --out DIR
import os
import resource
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import APP_TITLE, check  # noqa: E402
from scenario import Case, run, title_template_running  # noqa: E402
from unreadable_template import each_command_tells_one_box  # noqa: E402

ROOM = 256 << 20   # the address space the program gets over what it has after start-up

HOG_TEMPLATE = title_template_running(
    ["l := TStringList.Create;", "while True do l.Add('" + "x" * 200 + "');"],
    declarations=["var l: TStringList;"])


def address_space(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024
    raise RuntimeError("no VmSize")


def tells_out_of_memory(text, what):
    check(text.startswith("Были обнаружены следующие ошибки:") and "Недостаточно памяти" in text,
          f"the box of the {what} does not tell the lack of memory: {text!r}")


def wait_for_the_box(day, what):
    """While the script fills its list the progress box shows, under the title the box bears
    too: the box is the window of that title that is no form of the program (Day.wait_box),
    which may take long to come."""
    day.wait_box(APP_TITLE, 120)


def limit_the_address_space(day):
    pid = day.program.proc.pid
    limit = address_space(pid) + ROOM
    resource.prlimit(pid, resource.RLIMIT_AS, (limit, limit))


def memory_hog_report(day):
    each_command_tells_one_box(day, tells_out_of_memory, limit_the_address_space, wait_for_the_box)


if __name__ == "__main__":
    sys.exit(run([Case("memory hog report", memory_hog_report,
                       "one box each, the program goes on, Выход ends it",
                       templates={"vqrRepColorPrice.xml": HOG_TEMPLATE})]))
