#!/usr/bin/python3
# size_limited_export.py - a PDF written over a file of two names by a program held to a file
# size, met as a user meets it: the colour price list's PDF, chosen from the menu through X
# input, goes over an earlier one that also has a second name (a hard link), while the program
# may write no file larger than LIMIT bytes (set on the running program with prlimit, the
# signal of the limit at the system's default). The program lives, one Russian box says the
# file is too large, and both names keep their old bytes, read back here; nothing is left in
# the program's recovery folder. The price list's template is one of many rows, so its PDF is
# well over the limit while the file the tests read the program's controls from stays under it.
#
#   size_limited_export.py --vorenta EXE --makedb EXE --out DIR
import os
import resource
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from boxes import check_russian, read_box  # noqa: E402
from day import check  # noqa: E402
from day_steps import close_program, export_dialogs, open_tab, price_menu  # noqa: E402
from scenario import Case, run  # noqa: E402

LIMIT = 40000   # the control map is about 16,500 bytes
PREFIX = "Прайс на каталог цвета от "
OLD = b"%PDF-1.4\n% the price list as it was\n" + b"old bytes\n" * 400

MANY_ROWS_TEMPLATE = """<?xml version="1.0" encoding="utf-8" standalone="no"?>
<TvqrReport Version="4.9.38" ScriptLanguage="PascalScript">
  <TvqrReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9">
    <TvqrMasterData Name="MasterData1" Height="20" Left="0" Top="20" Width="718" RowCount="10000">
      <TvqrMemoView Name="Memo1" Left="0" Top="0" Width="700" Height="20"
                    Text="Строка прайс-листа: краска, база, пигмент, цена за килограмм"/>
    </TvqrMasterData>
  </TvqrReportPage>
</TvqrReport>
"""


def export_pdf(day, what, replace=False):
    export_dialogs(day, lambda: price_menu(day, 1, "SAMAIN.BtnPriceReports1"), what, replace=replace)


def size_limited_export(day):
    state = os.path.join(day.workdir, "state")
    os.makedirs(state)
    day.program.env["XDG_STATE_HOME"] = state
    day.x.bind_characters("д")   # the key of the answer "Да"
    day.start_program()
    open_tab(day, "TabSheetCatalog")
    # The file the second export goes over: written by the program, then made small again (its
    # copy kept before an in-place write must fit the limit) and given a second name.
    export_pdf(day, "first-pdf")
    path = day.report_file(PREFIX)
    size = os.path.getsize(path)
    check(size > LIMIT, f"the PDF has {size} bytes, not over the limit of {LIMIT}")
    print(f"      (the PDF unlimited: {size} bytes; the limit: {LIMIT})", flush=True)
    with open(path, "wb") as f:
        f.write(OLD)
    second = os.path.join(day.workdir, "Прайс для склада.pdf")
    os.link(path, second)

    pid = day.program.proc.pid
    hard = resource.prlimit(pid, resource.RLIMIT_FSIZE)[1]
    resource.prlimit(pid, resource.RLIMIT_FSIZE, (LIMIT, hard))
    export_pdf(day, "limited-pdf", replace=True)
    text = read_box(day, "the limited PDF")
    check_russian(text, "the limited PDF")
    check("файл больше, чем разрешено" in text and os.path.basename(path) in text,
          f"the box does not say the file {path} is too large: {text!r}")
    check(day.program.running(), "the program ended")
    for name in (path, second):
        with open(name, "rb") as f:
            kept = f.read()
        check(kept == OLD, f"{name} holds {len(kept)} bytes, not its old {len(OLD)}")
    check(os.stat(path).st_nlink == 2 and os.path.samefile(path, second), "the two names part")
    recovery = os.path.join(state, "vorenta", "recovery")
    left = os.listdir(recovery) if os.path.isdir(recovery) else []
    check(not left, f"the recovery folder keeps {left}")

    resource.prlimit(pid, resource.RLIMIT_FSIZE, (hard, hard))
    close_program(day)


if __name__ == "__main__":
    sys.exit(run([Case("size-limited export", size_limited_export,
                       "one box, the program lives, both names keep their old bytes",
                       templates={"vqrRepColorPrice.xml": MANY_ROWS_TEMPLATE})]))
