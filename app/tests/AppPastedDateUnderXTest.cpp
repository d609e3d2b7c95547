// AppPastedDateUnderXTest.cpp - text pasted from another program into the order's date, on a
// real X server through X input: what is no date is refused in one Russian box, the date kept.
#include "app/tests/AppWindowsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

#include "app/SA_Main.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

// Another program (xclip) owns the clipboard with Text, as a user's copy in another window.
bool OfferedByAnotherProgram(const std::string& Text) {
  FILE* Pipe = ::popen("xclip -selection clipboard -i 2>/dev/null", "w");
  if (!Pipe) return false;
  std::fwrite(Text.data(), 1, Text.size(), Pipe);
  return ::pclose(Pipe) == 0;
}

QMessageBox* PasteRefusalBox() {
  auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return Box && Box->windowHandle() && Box->windowHandle()->isExposed() &&
                 QGuiApplication::focusWindow() == Box->windowHandle()
             ? Box
             : nullptr;
}

// Russian text has no Latin word of lower-case letters outside quotes (an English message left
// untold; the quotes hold the value pasted).
bool HoldsAnEnglishWord(const std::string& S) {
  std::size_t Run = 0;
  bool Quoted = false;
  for (char C : S) {
    if (C == '"') Quoted = !Quoted;
    if (Quoted) continue;
    Run = C >= 'a' && C <= 'z' ? Run + 1 : 0;
    if (Run >= 3) return true;
  }
  return false;
}

}  // namespace

TEST_F(AppScreen, TextPastedIntoTheOrdersDateThatIsNoDateIsRefusedInRussian) {
  if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
  xinput::TWindowManager Manager;
  ASSERT_TRUE(Manager.Running()) << "openbox did not start";
  SetDialogService(nullptr);  // the platform's own boxes, as the program shows them
  xinput::FocusWindowOf(SAMAIN);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  const String DateBefore = DM->Ord->FieldByName(u"DT")->AsString();
  TWinControl* Date = SAMAIN->DBDateTimeEditZkOrdDT;
  const std::vector<std::string> Pasted = {"abc", std::string(300, '7'), "\xF0\x9F\x98\x80",
                                           "99.99.9999"};
  for (const std::string& Text : Pasted) {
    SCOPED_TRACE(Text.size() > 20 ? Text.substr(0, 20) + "..." : Text);
    ASSERT_TRUE(OfferedByAnotherProgram(Text)) << "xclip could not take the clipboard";
    std::vector<std::string> Boxes;
    xinput::TWhenReady OnBox([] { return PasteRefusalBox() != nullptr; },
                             [&] {
                               Boxes.push_back(PasteRefusalBox()->text().toStdString());
                               xinput::Key("Return");
                               xinput::WaitFor([] { return !QApplication::activeModalWidget(); });
                             });
    xinput::Click(Date->ClientToScreen({Date->Width() / 2, Date->Height() / 2}));
    ASSERT_TRUE(xinput::WaitFor([&] { return Date->Focused(); })) << "the click did not arrive";
    xinput::Key("Home");  // the paste lays its text from the date's first digit on
    const String TextBefore = SAMAIN->DBDateTimeEditZkOrdDT->Text();
    xinput::Key("ctrl+v");
    // A paste that does not fit the date's mask is refused at once; digits fill the mask, and
    // the date they make is refused when it is taken (Enter).
    ASSERT_TRUE(xinput::WaitFor([&] {
      return OnBox.Ran() || SAMAIN->DBDateTimeEditZkOrdDT->Text() != TextBefore;
    })) << "the paste did not arrive";
    if (!OnBox.Ran()) xinput::Key("Return");
    ASSERT_TRUE(xinput::WaitFor([&] { return OnBox.Ran(); }, 10000)) << "the paste told nothing";
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(HoldsAnEnglishWord(Boxes[0])) << Boxes[0];
    EXPECT_NE(Boxes[0].find("не является датой"), std::string::npos) << Boxes[0];
    EXPECT_EQ(DM->Ord->FieldByName(u"DT")->AsString(), DateBefore);
    if (IsDataSetEditing(DM->Ord)) DM->Ord->Cancel();
  }
}
