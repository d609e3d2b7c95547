// vorenta.cpp - the program entry: starts the libraries, creates the seven windows and runs the
// message loop until the main window closes.
//
// An exception that escapes is shown by the application's exception display (any other thrown
// object as an exception with an empty message) and the program ends with 1. Without a display
// there is nobody to show it to: the message goes to the standard error.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/AppDialogs.h"
#include "app/AppMessageBoxes.h"
#include "app/AppStartup.h"
#include "app/ControlMap.h"
#include "app/SA_Main.h"
#include "gridlib/grid/DBGridZk.h"
#include "platform/classes/WriteRecovery.h"
#include "platform/db/DataSource.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollCopy.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/UserFormatSettings.h"

namespace {

int Fail(const Exception& E) {
  std::fprintf(stderr, "vorenta: %s\n", StringToUtf8(E.Message()).c_str());
  if (Application && !dynamic_cast<const EOSError*>(&E)) Application->ShowException(E);
  return 1;
}

// For the start-up benchmark (VORENTA_STARTUP_PROBE=1): one line once the main window is
// complete (the colour grid painted, and every message and repaint after its first paint
// handled), with the colours the catalogue shows. The grid's paint arms it: the form itself
// may have no area of its own left to paint under its aligned children.
void PrintStartupProbe() {
  if (!std::getenv("VORENTA_STARTUP_PROBE")) return;
  TDBGridZk* Grid = SAMAIN->DBGridZkColor;
  Grid->SetWindowProc([Grid, Previous = Grid->WindowProcHook()](TMessage& Message) {
    if (Previous)
      Previous(Message);
    else
      Grid->WndProc(Message);
    static bool Armed = false;
    if (Message.Msg != WM_PAINT || Armed) return;
    Armed = true;
    Application->CallWhenIdle([Grid] {
      const TDataSource* Source = Grid->DataSource();
      const TDataSet* Colours = Source ? Source->DataSet() : nullptr;
      std::printf("vorenta: main window complete, %d rows\n",
                  Colours && Colours->Active() ? Colours->RecordCount() : -1);
      std::fflush(stdout);
    });
  });
}

// VORENTA_SCROLL_COPIES=0: a scroll paints all it scrolled instead of moving the pixels on the
// screen (a second picture to hold the moved one against, or a way round a fault in moving).
void SetScrollCopiesAsAsked() {
  const char* Copies = std::getenv("VORENTA_SCROLL_COPIES");
  if (Copies && std::string_view(Copies) == "0") SetScrollWindowCopies(false);
}

// Files whose writing the program's last run did not end are put back as they were; those that
// cannot be are named in one box.
void RecoverWritesCutShort() {
  const String Text = InterruptedWritesText(RecoverInterruptedWrites());
  if (!Text.empty()) ShowAppError(Text);
}

}  // namespace

int main() {
  // A file-size limit fails the write that meets it (told in a box, the old file kept), rather
  // than ending the program in the middle of it.
  IgnoreFileSizeSignal();
  // Every caption is Russian: a locale that names no language (an unset LANG, C, POSIX) gives
  // the Russian formats of numbers and dates rather than the C library's English ones.
  FormatSettings = UserFormatSettings(TFormatSettings::Russian());
  int Code = 0;
  try {
    AppStartup();
    SetScrollCopiesAsAsked();
    Application->Initialize();
    Application->SetTitle(u"V o r e n t a");
    UsePlatformMessageBoxes();
    RecoverWritesCutShort();
    CreateAppWindows();
    PrintStartupProbe();
    StartControlMapIfAsked(Application);
    Application->Run();
  } catch (const Exception& E) {
    Code = Fail(E);
  } catch (...) {
    Code = Fail(Exception(String()));
  }
  DestroyAppWindows();
  AppShutdown();
  return Code;
}
