#!/usr/bin/python3
# size_limited_export.py - a PDF written over a file of two names by a program whose files may
# not grow past 24,000 bytes (prlimit --fsize, its signal as the system sets it): the colour
# price list's PDF, chosen from the menu through X input, saved over Report/limited.pdf whose
# second name is Report/second.pdf. The program stays up and shows one Russian box naming the
# file and the limit; both names keep the old bytes; no other file is left in Report.
#
#   size_limited_export.py --vorenta EXE --makedb EXE --out DIR
import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boxes import check_russian, read_box  # noqa: E402
from day import check  # noqa: E402
from day_steps import close_program, export_dialogs, open_tab, price_menu  # noqa: E402
from scenario import Case, run  # noqa: E402

LIMIT = 24000
OLD = b"%PDF-1.4\n% the old price list, kept whole\n" + b"0" * 3000 + b"\n%%EOF\n"


def limited_program(day):
    """The program started through prlimit, with a recovery folder of the case's own."""
    wrapper = os.path.join(day.workdir, "limited.sh")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\nexec prlimit --fsize={LIMIT} -- "{day.program.exe}" "$@"\n')
    os.chmod(wrapper, os.stat(wrapper).st_mode | stat.S_IXUSR)
    day.program.exe = wrapper
    day.program.env["XDG_STATE_HOME"] = os.path.join(day.workdir, "state")


def size_limited_export(day):
    report = os.path.join(day.workdir, "Report")
    target, second = os.path.join(report, "limited.pdf"), os.path.join(report, "second.pdf")
    with open(target, "wb") as f:
        f.write(OLD)
    os.link(target, second)
    limited_program(day)
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    export_dialogs(day, lambda: price_menu(day, 1, "SAMAIN.BtnPriceReports1"), "colour-price-list", target)
    text = read_box(day, "pdf")
    check_russian(text, "pdf")
    check("limited.pdf" in text and "файл больше, чем разрешено" in text,
          f"the box does not name the file and the limit: {text!r}")
    check(day.program.running(), "the program ended")
    for name in (target, second):
        with open(name, "rb") as f:
            check(f.read() == OLD, f"{os.path.basename(name)} does not hold the old bytes")
    left = sorted(os.listdir(report))
    check(left == ["limited.pdf", "second.pdf"], f"the folder Report holds {left}")
    close_program(day)


if __name__ == "__main__":
    sys.exit(run([Case("size-limited export", size_limited_export,
                       "one box, the program up, both names keep the old bytes")]))
