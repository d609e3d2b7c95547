// AppPastedDateUnderXTest.cpp - text pasted from another program into the order's date, on a
// real X server through X input: what is no date is refused in one Russian box, the date kept.
#include "app/tests/AppWindowsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

#include "app/SA_Main.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

// Another program (xclip) owns the clipboard with Text, as a user's copy in another window.
// xclip's claim reaches the X server from the process it leaves behind, after it returned: on
// a loaded machine a paste right away reads the clipboard's last owner, or the claim arrives
// between two reads of one paste. So this waits until the program reads Text there.
bool OfferedByAnotherProgram(const std::string& Text) {
  FILE* Pipe = ::popen("xclip -selection clipboard -i 2>/dev/null", "w");
  if (!Pipe) return false;
  std::fwrite(Text.data(), 1, Text.size(), Pipe);
  return ::pclose(Pipe) == 0 && xinput::WaitFor([&] {
           return QGuiApplication::clipboard()->text() == QString::fromStdString(Text);
         });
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

template <class TEdit>
bool CaretOnFirstDigit(TEdit* Edit) {
  for (int Press = 1; Press <= 3; ++Press) {
    xinput::Key("Home");
    if (xinput::WaitFor([&] { return Edit->SelStart() == 0; }, 2000)) return true;
    std::fprintf(stderr, "the caret stayed at %d after Home; Home again\n", Edit->SelStart());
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
    ASSERT_TRUE(OfferedByAnotherProgram(Text)) << "xclip did not take the clipboard";
    std::vector<std::string> Boxes;
    xinput::TWhenReady OnBox([] { return PasteRefusalBox() != nullptr; },
                             [&] {
                               Boxes.push_back(PasteRefusalBox()->text().toStdString());
                               xinput::Key("Return");
                               xinput::WaitFor([] { return !QApplication::activeModalWidget(); });
                             });
    // The paste lays its text from the date's first digit on: the click goes before it, and
    // Home, which a user presses again when the caret is not there yet (the window the box
    // handed the keys back to may still be taking them).
    xinput::Click(Date->ClientToScreen({3, Date->Height() / 2}));
    ASSERT_TRUE(xinput::WaitFor([&] { return Date->Focused(); })) << "the click did not arrive";
    ASSERT_TRUE(CaretOnFirstDigit(SAMAIN->DBDateTimeEditZkOrdDT))
        << "Home left the caret at " << SAMAIN->DBDateTimeEditZkOrdDT->SelStart();
    const String TextBefore = SAMAIN->DBDateTimeEditZkOrdDT->Text();
    xinput::Key("ctrl+v");
    // A paste that does not fit the date's mask is refused at once; digits fill the mask, and
    // the date they make is refused when it is taken (Enter).
    ASSERT_TRUE(xinput::WaitFor([&] {
      return OnBox.Ran() || SAMAIN->DBDateTimeEditZkOrdDT->Text() != TextBefore;
    })) << "the paste did not arrive";
    if (!OnBox.Ran()) xinput::Key("Return");
    ASSERT_TRUE(xinput::WaitFor([&] { return OnBox.Ran(); }, 10000))
        << "the paste told nothing; the date went from " << StringToUtf8(TextBefore) << " to "
        << StringToUtf8(SAMAIN->DBDateTimeEditZkOrdDT->Text());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_FALSE(HoldsAnEnglishWord(Boxes[0])) << Boxes[0];
    EXPECT_NE(Boxes[0].find("не является датой"), std::string::npos) << Boxes[0];
    EXPECT_EQ(DM->Ord->FieldByName(u"DT")->AsString(), DateBefore);
    if (IsDataSetEditing(DM->Ord)) DM->Ord->Cancel();
  }
}
