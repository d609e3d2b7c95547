// AppTextEntriesTest.cpp - every text entry of the program's windows whose text is written into
// a field takes no more than the field holds: a longer paste is refused with one Russian box
// naming the field, the entry keeping its text and the file its value; a longer text reaching
// "Внести" some other way is refused the same, nothing written.
#include "app/tests/AppWindowsFixture.h"

#include "app/SD_LKMRec.h"
#include "gridlib/grid/DBLookupZk.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/StdCtrls.h"

namespace {

const String Long300 = String(300, u'Ж');

// Input as the window system delivers it: what a handler raises goes to the exception display.
void Delivered(const std::function<void()>& Input) {
  try {
    Input();
  } catch (const Exception& E) {
    Application->HandleException(Application, E);
  }
}

// Ctrl+V as the keyboard gives it to the focused control.
void PasteKeys() {
  Delivered([] { SimulateKeyPress('V', {ssCtrl}, u'\x16'); });
}

}  // namespace

// The product dialog's name and remark, added and edited: MaxLength from their fields (so typing
// stops there), a paste beyond it refused with the box naming the field, the text kept.
TEST_F(AppWindows, ProductDialogEntriesTakeNoMoreThanTheirFields) {
  SetClipboardForTests(true);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetPrice);
  ASSERT_TRUE(DM->LKMRec->Locate(u"ID", Variant(2), TLocateOptions()));
  const struct {
    const char* What;
    TMenuItem* Command;
    TEdit* TSDLKMREC::*Entry;
    const char16_t* Field;
  } Cases[] = {
      {"the remark of a product edited", SAMAIN->MenuLKMEdit, &TSDLKMREC::EditLKMRecComment, u"Примечание"},
      {"the name of a product edited", SAMAIN->MenuLKMEdit, &TSDLKMREC::EditLKMRecNM, u"Наименование"},
      {"the name of a new product", SAMAIN->MenuLKMAdd, &TSDLKMREC::EditLKMRecNM, u"Наименование"},
      {"the remark of a new product", SAMAIN->MenuLKMAdd, &TSDLKMREC::EditLKMRecComment, u"Примечание"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Answerer->Messages.clear();
    Answerer->MessageAnswers = {mrOk};
    String Kept, AfterPaste, AfterTyping;
    int Limit = 0;
    TCustomForm::SetModalHookForTests([&](TCustomForm*) {
      TEdit* Edit = SDLKMREC->*C.Entry;
      Edit->SetFocus();
      Limit = Edit->MaxLength();
      Kept = Edit->Text();
      Edit->SelectAll();
      Clipboard()->SetAsText(Long300);
      PasteKeys();
      AfterPaste = Edit->Text();
      Edit->SetSelStart(int(Edit->Text().size()));
      SimulateTyping(String(260, u'я'));
      AfterTyping = Edit->Text();
      Click(SDLKMREC->BtnCancel);
    });
    C.Command->Click();
    TCustomForm::SetModalHookForTests(nullptr);
    EXPECT_EQ(Limit, 255);
    EXPECT_EQ(AfterPaste, Kept);
    EXPECT_EQ(AfterTyping.size(), 255u);
    ASSERT_EQ(Answerer->Messages.size(), 1u) << Told();
    EXPECT_EQ(Answerer->Messages[0].Text, String(u"Текст длиннее, чем принимает поле \"") + C.Field + u"\"");
  }
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_LKM_REC").AsInteger(), 7);
  EXPECT_EQ(StringToUtf8(Scalar(u"SELECT COMMENT FROM DS_LKM_REC WHERE ID=2").AsString()), "не используется");
}

// A name or remark longer than its field that reaches "Внести" (set by a program, not typed) is
// refused with the box: the dialog stays open, the price list keeps what it held, no row is added.
TEST_F(AppWindows, ProductDialogRefusesATextLongerThanItsFieldOnApply) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetPrice);
  ASSERT_TRUE(DM->LKMRec->Locate(u"ID", Variant(2), TLocateOptions()));
  const String Name = DM->LKMRec->FieldByName(u"NM")->AsString();
  const struct {
    const char* What;
    TMenuItem* Command;
    TEdit* TSDLKMREC::*Entry;
    const char16_t* Field;
  } Cases[] = {
      {"an edited remark", SAMAIN->MenuLKMEdit, &TSDLKMREC::EditLKMRecComment, u"Примечание"},
      {"an edited name", SAMAIN->MenuLKMEdit, &TSDLKMREC::EditLKMRecNM, u"Наименование"},
      {"a new product's name", SAMAIN->MenuLKMAdd, &TSDLKMREC::EditLKMRecNM, u"Наименование"},
      {"a new product's remark", SAMAIN->MenuLKMAdd, &TSDLKMREC::EditLKMRecComment, u"Примечание"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Answerer->Messages.clear();
    Answerer->MessageAnswers = {mrOk};
    TModalResult AfterApply = mrCancel;
    TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
      if (C.Command == SAMAIN->MenuLKMAdd) {
        SDLKMREC->EditLKMRecNM->SetText(u"Новый");
        SDLKMREC->DBLookupComboBoxLKMRec->SetKeyValueProp(Variant(1));
      }
      (SDLKMREC->*C.Entry)->SetMaxLength(0);
      (SDLKMREC->*C.Entry)->SetText(Long300);
      Delivered([] { Click(SDLKMREC->BtnApply); });
      AfterApply = Form->ModalResult();
      Click(SDLKMREC->BtnCancel);
    });
    C.Command->Click();
    TCustomForm::SetModalHookForTests(nullptr);
    EXPECT_EQ(AfterApply, mrNone);
    ASSERT_EQ(Answerer->Messages.size(), 1u) << Told();
    EXPECT_EQ(Answerer->Messages[0].Text, String(u"Текст длиннее, чем принимает поле \"") + C.Field + u"\"");
    EXPECT_FALSE(IsDataSetEditing(DM->LKMRec));
  }
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_LKM_REC").AsInteger(), 7);
  EXPECT_EQ(Scalar(u"SELECT NM FROM DS_LKM_REC WHERE ID=2").AsString(), Name);
  EXPECT_EQ(StringToUtf8(Scalar(u"SELECT COMMENT FROM DS_LKM_REC WHERE ID=2").AsString()), "не используется");
}

// The order's remark and number on the orders tab: 300 characters pasted are refused with one
// box (the remark's field is too short, the number too large), the order keeps its values.
TEST_F(AppWindows, OrderEntriesRefuseALongPasteAndKeepTheOrder) {
  SetClipboardForTests(true);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(1), TLocateOptions()));
  const struct {
    const char* What;
    TDBEditZk* Entry;
    String Pasted;
    const char* Told;
  } Cases[] = {
      {"the remark", SAMAIN->DBEditZkOrdComment, Long300, "\"Примечание\""},
      {"the number", SAMAIN->DBEditZkOrdNUM, String(300, u'9'), "№"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Answerer->Messages.clear();
    Answerer->MessageAnswers = {mrOk};
    C.Entry->SetFocus();
    const String Kept = C.Entry->Text();
    C.Entry->SelectAll();
    Clipboard()->SetAsText(C.Pasted);
    PasteKeys();
    Delivered([] { SimulateKeyPress(VK_RETURN, {}, u'\r'); });
    if (IsDataSetEditing(DM->Ord)) DM->Ord->Cancel();
    ASSERT_EQ(Answerer->Messages.size(), 1u) << Told();
    EXPECT_NE(StringToUtf8(Answerer->Messages[0].Text).find(C.Told), std::string::npos) << Told();
    EXPECT_EQ(C.Entry->Text(), Kept);
  }
  EXPECT_EQ(Scalar(u"SELECT NUM FROM DR_ORD WHERE ID=1").AsInteger(), 1);
  EXPECT_EQ(StringToUtf8(Scalar(u"SELECT COMMENT FROM DR_ORD WHERE ID=1").AsString()), "Иванов");
}
