#!/usr/bin/python3
# failing_report.py - a report whose run fails, met as a user meets it: the colour price list's
# template is read from a folder (VORENTA_REPORT_TEMPLATES, a test build's means) where its
# script raises an error of its own. Its preview and its PDF, chosen from the menu through X
# input, each tell the error in one box, in Russian, and nothing comes after it: no empty
# preview ("Страница 0 из 0") whose timer would run the report again, no second box, no file.
#
#   failing_report.py --vorenta EXE --makedb EXE --out DIR
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from day import check  # noqa: E402
from scenario import Case, run, title_template_running  # noqa: E402
from unreadable_template import each_command_tells_one_box  # noqa: E402

ERROR = "Нет цен для прайс-листа"
FAILING_TEMPLATE = title_template_running([f"RaiseException('{ERROR}');"])


def tells_the_scripts_error(text, what):
    check(text.startswith("Были обнаружены следующие ошибки:") and ERROR in text,
          f"the box of the {what} does not tell the script's error: {text!r}")


def failing_report(day):
    each_command_tells_one_box(day, tells_the_scripts_error)


if __name__ == "__main__":
    sys.exit(run([Case("failing report", failing_report, "one box each, no empty preview, no file",
                       templates={"vqrRepColorPrice.xml": FAILING_TEMPLATE})]))
