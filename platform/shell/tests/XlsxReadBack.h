// XlsxReadBack.h - for tests: reading a saved workbook back with openpyxl.
//
// The script runs with the system's python3 (the one Debian's python3-openpyxl serves) and
// gets `wb` (the workbook) and `ws` (its first sheet); what it prints comes back as text.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rtl/tests/CommandOutput.h"

namespace xlsxtest {

inline const char* Python() { return SystemPython(); }

// True when openpyxl can be imported (asked once a process: an import takes a second at load).
inline bool HaveOpenpyxl() {
  static const bool Have = [] {
    std::string Cmd = std::string(Python()) + " -c 'import openpyxl' 2>/dev/null";
    return std::system(Cmd.c_str()) == 0;
  }();
  return Have;
}

// Runs Script over the workbook at Path and returns its standard output.
inline std::string ReadBack(const std::string& Path, const std::string& Script) {
  namespace fs = std::filesystem;
  const fs::path Py = fs::temp_directory_path() /
                      ("vorenta-readback-" + std::to_string(::getpid()) + ".py");
  {
    std::ofstream F(Py);
    F << "import sys, openpyxl\nwb = openpyxl.load_workbook(sys.argv[1])\nws = wb.worksheets[0]\n"
      << Script << "\n";
  }
  std::string Cmd = std::string(Python()) + " " + Py.string() + " '" + Path + "' 2>&1";
  const std::string Out = CommandOutput(Cmd);
  fs::remove(Py);
  return Out;
}

// Runs Script over each workbook of Paths in one start of the interpreter; what it printed for
// each (or the error that stopped it) comes back in the order of Paths.
inline std::vector<std::string> ReadBackEach(const std::vector<std::string>& Paths, const std::string& Script) {
  namespace fs = std::filesystem;
  if (Paths.empty()) return {};
  const fs::path Py = fs::temp_directory_path() /
                      ("vorenta-readback-each-" + std::to_string(::getpid()) + ".py");
  const fs::path Body = Py.string() + ".body";
  std::ofstream(Body) << Script << "\n";
  {
    std::ofstream F(Py);
    F << "import contextlib, io, sys, openpyxl\n"
         "code = compile(open(sys.argv[1]).read(), 'script', 'exec')\n"
         "for path in sys.argv[2:]:\n"
         "    out = io.StringIO()\n"
         "    try:\n"
         "        with contextlib.redirect_stdout(out):\n"
         "            wb = openpyxl.load_workbook(path)\n"
         "            exec(code, {'wb': wb, 'ws': wb.worksheets[0]})\n"
         "    except Exception as e:\n"
         "        out.write(repr(e) + '\\n')\n"
         "    sys.stdout.write(out.getvalue() + '\\0')\n";
  }
  std::string Cmd = std::string(Python()) + " " + Py.string() + " '" + Body.string() + "'";
  for (const std::string& Path : Paths) Cmd += " '" + Path + "'";
  const std::string Out = CommandOutput(Cmd + " 2>&1");
  fs::remove(Py);
  fs::remove(Body);
  std::vector<std::string> Each;
  std::size_t At = 0;
  for (std::size_t End; (End = Out.find('\0', At)) != std::string::npos; At = End + 1)
    Each.push_back(Out.substr(At, End - At));
  if (Each.size() != Paths.size()) Each.assign(Paths.size(), Out);  // the interpreter itself failed
  return Each;
}

}  // namespace xlsxtest
