// vqrReportDialogsTest.cpp - the print dialog, the page-settings dialog and the find dialog,
// answered through the modal hook and the test dialog service.
#include <gtest/gtest.h>

#include <functional>

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/UpDown.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/FormatSettings.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrPrinter.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPassw.h"
#include "report/output/vqrPreviewPageSettings.h"
#include "report/output/vqrExportXLSDialog.h"
#include "report/output/vqrPrintDialog.h"
#include "report/output/vqrSearchDialog.h"

namespace {

// The Russian format scope is declared first, so it is built before the constructor body runs and
// destroyed last; it is what makes the dialogs show decimal commas such as "29,70".
struct DialogFixture {
  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  DialogFixture() {
    InitControls();
    vqrOutputModuleInitialize();
    // An empty printer list keeps the dialogs from depending on whatever printers the machine has.
    PrinterList()->SetPrintersForTests({});
    Report = std::make_unique<TvqrReport>(nullptr);
  }
  ~DialogFixture() {
    // The hook is cleared first, so a later ShowModal cannot run a lambda that holds references to
    // this test's locals.
    TCustomForm::SetModalHookForTests(nullptr);
    // The report is released while the output module is still initialized, and only then is the
    // module finalized.
    Report.reset();
    vqrOutputModuleFinalize();
  }
  // The next modal form gets Answer, then closes with Result.
  template <class T>
  void Answer(std::function<void(T&)> Act, TModalResult Result) {
    // The hook runs for every modal form. Act runs only when the form is a T, but every form gets
    // Result, so a form of any other type also closes at once.
    TCustomForm::SetModalHookForTests([Act, Result](TCustomForm* Form) {
      if (auto* F = dynamic_cast<T*>(Form)) Act(*F);
      Form->SetModalResult(Result);
    });
  }
  std::unique_ptr<TvqrReport> Report;
};

// The report starts with pages "2-4" and 3 copies. On OK, each choice made in the dialog is
// written to the options: All pages, the copies stepped from 3 to 4, duplex row 2, order row 1,
// pages row 2 and mode row 3.
TEST(vqrPrintDialog, ShowsTheOptionsAndWritesTheChoicesOnOk) {
  DialogFixture F;
  TvqrPrintOptions* O = F.Report->PrintOptions();
  O->SetPageNumbers(u"2-4");
  O->SetCopies(3);
  bool Shown = false;
  F.Answer<TvqrPrintDialog>([&](TvqrPrintDialog& D) {
    Shown = true;
    EXPECT_TRUE(D.PageNumbersRB->Checked());
    EXPECT_EQ(D.PageNumbersE->Text(), u"2-4");
    EXPECT_EQ(D.CopiesE->Text(), u"3");
    // In the default mode the sheet-size list is disabled.
    EXPECT_FALSE(D.PagPageSizeCB->Enabled());
    D.PrintModeCB->SetItemIndex(3);  // scale: the sheet list turns to A4
    D.PrintModeCBClick();
    EXPECT_TRUE(D.PagPageSizeCB->Enabled());
    EXPECT_EQ(D.PagPageSizeCB->Text(), u"210 x 297 mm");
    // Going back to mode row 0 resets the sheet list to its first row. Mode row 3 is chosen again
    // below, so that pmScale is what gets written.
    D.PrintModeCB->SetItemIndex(0);
    D.PrintModeCBClick();
    EXPECT_EQ(D.PagPageSizeCB->ItemIndex(), 0);
    D.PrintModeCB->SetItemIndex(3);
    D.PrintModeCBClick();
    D.AllRB->SetChecked(true);
    D.UpDown1->StepBy(true);
    D.DuplexCB->SetItemIndex(2);
    D.OrderCB->SetItemIndex(1);
    D.PrintPagesCB->SetItemIndex(2);
  }, mrOk);
  // Duplex is an out parameter, written only when the dialog ends in OK.
  TvqrDuplexMode Duplex = dmNone;
  ASSERT_TRUE(vqrShowPrintDialog(F.Report.get(), Duplex));
  EXPECT_TRUE(Shown);
  // With All pages checked, the page range is written as empty.
  EXPECT_EQ(O->PageNumbers(), u"");
  EXPECT_EQ(O->Copies(), 4);
  EXPECT_EQ(Duplex, dmHorizontal);
  EXPECT_TRUE(O->Reverse());
  EXPECT_EQ(O->PrintPages(), ppEven);
  EXPECT_EQ(O->PrintMode(), pmScale);
  EXPECT_EQ(O->PrintOnSheet(), 9);
}

// Every label, button, box and group of the dialog shows its text, and the file dialog it opens
// for printing to a file has its title and its file types.
TEST(vqrPrintDialog, EveryControlShowsItsText) {
  DialogFixture F;
  F.Answer<TvqrPrintDialog>([](TvqrPrintDialog& D) {
    // Each control is paired with its name, so a failure says which control had no text.
    const std::pair<const char*, TControl*> Captioned[] = {
        {"the dialog", &D},         {"Label12", D.Label12},   {"Label1", D.Label1},
        {"Label2", D.Label2},       {"ScaleGB", D.ScaleGB},   {"OtherGB", D.OtherGB},
        {"NameL", D.NameL},         {"WhereL", D.WhereL},     {"DescrL", D.DescrL},
        {"CopiesL", D.CopiesL},     {"PagSizeL", D.PagSizeL}, {"PrintL", D.PrintL},
        {"OrderL", D.OrderL},       {"DuplexL", D.DuplexL},   {"PropButton", D.PropButton},
        {"OkB", D.OkB},             {"CancelB", D.CancelB},   {"FileCB", D.FileCB},
        {"CollateCB", D.CollateCB}, {"AllRB", D.AllRB},       {"CurPageRB", D.CurPageRB},
        {"PageNumbersRB", D.PageNumbersRB},
    };
    for (const auto& [Name, Control] : Captioned) EXPECT_FALSE(Control->Caption().empty()) << Name;
    EXPECT_FALSE(D.FileDlg->Title().empty());
    EXPECT_FALSE(D.FileDlg->Filter().empty());
  }, mrCancel);
  TvqrDuplexMode Duplex = dmNone;
  // With mrCancel, vqrShowPrintDialog returns false.
  EXPECT_FALSE(vqrShowPrintDialog(F.Report.get(), Duplex));
}

TEST(vqrPrintDialog, CancelWritesNothingAndTheCurrentPageIsTheShownOne) {
  DialogFixture F;
  // The copies are stepped up but the dialog is cancelled, so the copies stay 1 and Duplex keeps
  // the dmVertical it came in with.
  F.Answer<TvqrPrintDialog>([](TvqrPrintDialog& D) { D.UpDown1->StepBy(true); }, mrCancel);
  TvqrDuplexMode Duplex = dmVertical;
  EXPECT_FALSE(vqrShowPrintDialog(F.Report.get(), Duplex));
  EXPECT_EQ(F.Report->PrintOptions()->Copies(), 1);
  EXPECT_EQ(Duplex, dmVertical);
  // The current page is the one the preview shows: with page 3 showing, Current page writes the
  // range "3".
  F.Report->PreviewPages()->CurPreviewPage = 3;
  F.Answer<TvqrPrintDialog>([](TvqrPrintDialog& D) { D.CurPageRB->SetChecked(true); }, mrOk);
  ASSERT_TRUE(vqrShowPrintDialog(F.Report.get(), Duplex));
  EXPECT_EQ(F.Report->PrintOptions()->PageNumbers(), u"3");
}

TEST(vqrPrintDialog, ACancelledPrintFileDialogCancelsThePrint) {
  DialogFixture F;
  // SetDialogService hands back the previous service, which is put back at the end of the test.
  auto Previous = SetDialogService(std::make_unique<TTestDialogAnswerer>());
  auto& Answers = static_cast<TTestDialogAnswerer&>(DialogService());
  // The answers are used in order: the first file dialog is cancelled, the second returns a .pdf
  // path.
  Answers.FileAnswers.push_back([](TFileDialogRequest&) { return false; });
  Answers.FileAnswers.push_back([](TFileDialogRequest& R) {
    R.Files = {u"/tmp/order.pdf"};
    return true;
  });
  F.Answer<TvqrPrintDialog>([](TvqrPrintDialog& D) { D.FileCB->SetChecked(true); }, mrOk);
  TvqrDuplexMode Duplex = dmNone;
  // The first showing ends in OK, but the file dialog behind it was cancelled, so the print as a
  // whole reports false.
  EXPECT_FALSE(vqrShowPrintDialog(F.Report.get(), Duplex));
  ASSERT_TRUE(vqrShowPrintDialog(F.Report.get(), Duplex));
  // The printer's file name takes the chosen path with its extension changed to .prn.
  EXPECT_EQ(PrinterList()->Printer()->FileName(), u"/tmp/order.prn");
  SetDialogService(std::move(Previous));
}

// The printer and print-mode lists are owner-drawn rows: the mode's picture (one page on one
// sheet, framed in black) left of its text.
// Every caption of a dialog can be read whole at its font: a check box's or radio button's
// beside its box, a wrapped label's on its lines, a single-line label's in its width, and each
// control inside its parent.
void ExpectCaptionsReadable(TWinControl* Parent) {
  // The 1x1 bitmap is only there to provide a canvas for measuring text at a control's font.
  TBitmap Measure(1, 1);
  TCanvas* C = Measure.Canvas();
  for (int I = 0; I < Parent->ControlCount(); ++I) {
    TControl* Control = Parent->Controls(I);
    // The name is built before the visibility check, so every failure message names the control
    // and its caption.
    const std::string Name = StringToUtf8(Control->Name() + u" \"" + Control->Caption() + u"\"");
    if (!Control->Visible()) continue;
    EXPECT_LE(Control->Left() + Control->Width(), Parent->ClientWidth()) << Name;
    C->Font()->Assign(Control->Font());
    const String Text = Control->Caption();
    if (dynamic_cast<TCustomCheckBox*>(Control) || dynamic_cast<TRadioButton*>(Control)) {
      // The caption must fit in the control's width once 17 pixels are taken off for the box
      // beside it.
      EXPECT_LE(C->TextWidth(Text), Control->Width() - 17) << Name;
    } else if (auto* L = dynamic_cast<TLabel*>(Control)) {
      TRect R = Rect(0, 0, L->Width(), 0);
      // With DT_CALCRECT, DrawText only measures. The width is fixed at the label's width, so a
      // wrapped label grows in height, while a single-line label is measured on one line and may
      // come out wider.
      DrawText(C, Text, R, DT_CALCRECT | (L->WordWrap() ? DT_WORDBREAK : DT_SINGLELINE));
      EXPECT_LE(R.Width(), L->Width()) << Name;
      EXPECT_LE(R.Height(), L->Height()) << Name;
    }
    // The check recurses into windowed controls, so the children of group boxes and panels are
    // checked against their own parent's width.
    if (auto* Inner = dynamic_cast<TWinControl*>(Control)) ExpectCaptionsReadable(Inner);
  }
}

TEST(vqrReportDialogs, EveryCaptionIsReadable) {
  DialogFixture F;
  TvqrPrintDialog Print(nullptr);
  ExpectCaptionsReadable(&Print);
  // The print modes' list rows: the text beside the picture, wrapped within the row.
  TBitmap Measure(1, 1);
  Measure.Canvas()->Font()->Assign(Print.PrintModeCB->Font());
  for (int I = 0; I < Print.PrintModeCB->Items()->Count(); ++I) {
    const String Text = Print.PrintModeCB->Items()->Get(I);
    // The text gets the row's width less 4, 74 and 2 pixels: for example, a 300-pixel list leaves
    // 220 pixels for it.
    TRect Beside = Rect(0, 0, Print.PrintModeCB->Width() - 4 - 74 - 2, 0);
    DrawText(Measure.Canvas(), Text, Beside, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_LE(Beside.Width(), Print.PrintModeCB->Width() - 4 - 74 - 2) << StringToUtf8(Text);
    // The wrapped text must also fit in one row's height, which is 34 pixels for this list.
    EXPECT_LE(Beside.Height(), Print.PrintModeCB->ItemHeight()) << StringToUtf8(Text);
  }
  TvqrXLSExportDialog Sheet(nullptr);
  ExpectCaptionsReadable(&Sheet);
}

TEST(vqrPrintDialog, PrinterAndPrintModeListsDrawTheirPictures) {
  DialogFixture F;
  TvqrPrintDialog D(nullptr);
  // Both lists are owner-drawn with fixed row heights: 16 pixels for printers and 34 for print
  // modes.
  EXPECT_EQ(D.PrintersCB->Style(), csOwnerDrawFixed);
  EXPECT_EQ(D.PrintersCB->ItemHeight(), 16);
  EXPECT_EQ(D.PrintModeCB->ItemHeight(), 34);
  // There are four pictures, one for each print mode.
  ASSERT_EQ(D.PrintModeIL->Count(), 4);
  D.PrintModeCB->SetItemIndex(0);
  TBitmap Face(D.PrintModeCB->Width(), D.PrintModeCB->Height());
  // The list's face is painted into a bitmap so that its pixels can be read.
  D.PrintModeCB->PaintTo(Face.Canvas(), 0, 0);
  // Inside the 2-pixel border the row starts at (1, 1); the picture at (+2, +1), its first
  // sheet's edge at (2, 4) in it.
  const int X = 2 + 1 + 2 + 2, Y = 2 + 1 + 1 + 4;
  // X is 7 and Y is 8. The sheet's black edge is at (7, 12), the list's window colour is just left
  // of it at (6, 12), and the sheet's white inside is at (10, 10).
  EXPECT_EQ(Face.PixelRGB(X, Y + 4), ColorToRGB(clBlack));
  EXPECT_EQ(Face.PixelRGB(X - 1, Y + 4), ColorToRGB(clWindow));
  EXPECT_EQ(Face.PixelRGB(X + 3, Y + 2), ColorToRGB(clWhite));
  bool TextDrawn = false;
  // Any pixel in the text colour to the right of the picture counts as text having been drawn.
  for (int X = 75; X < 150 && !TextDrawn; ++X)
    for (int Y = 11; Y < 24 && !TextDrawn; ++Y) TextDrawn = Face.PixelRGB(X, Y) == ColorToRGB(clWindowText);
  EXPECT_TRUE(TextDrawn);
}

// Under Russian settings the page shows in centimetres with decimal commas, and the 10 mm margin
// shows as "1". Typing a width picks the custom row, and "10.5" typed with a period is accepted.
// Landscape swaps the two fields, so 15 x 10.5 cm is written to the page as 105 x 150 mm.
TEST(vqrPageSettings, CentimetresCustomSizeAndApplyingToThePage) {
  DialogFixture F;
  TvqrReportPage Page(nullptr);
  Page.SetLeftMargin(10);
  F.Answer<TvqrPageSettingsForm>([](TvqrPageSettingsForm& D) {
    EXPECT_EQ(D.Caption(), u"Настройки страницы");
    EXPECT_EQ(D.Units(), duCM);
    EXPECT_EQ(D.UnitL[0]->Caption(), u"см");
    EXPECT_EQ(D.WidthE->Text(), u"21");
    EXPECT_EQ(D.HeightE->Text(), u"29,70");
    EXPECT_EQ(D.MarginLeftE->Text(), u"1");
    D.WidthE->SetText(u"15");  // typed: the custom entry
    EXPECT_EQ(D.SizeCB->ItemIndex(), 0);
    D.HeightE->SetText(u"10.5");
    EXPECT_TRUE(D.PortraitImg->Visible());
    D.LandscapeRB->SetChecked(true);  // a custom size turns with the orientation
    EXPECT_FALSE(D.PortraitImg->Visible());
    EXPECT_TRUE(D.LandscapeImg->Visible());
    EXPECT_EQ(D.WidthE->Text(), u"10,50");
    EXPECT_EQ(D.HeightE->Text(), u"15");
    D.ApplyToAllRB->SetChecked(true);
  }, mrOk);
  // The dialog is shown after Answer is set, so the hook is in place for its ShowModal.
  TvqrPageSettingsForm Dialog(nullptr);
  Dialog.Page = &Page;
  Dialog.Report = F.Report.get();
  ASSERT_EQ(Dialog.ShowModal(), mrOk);
  EXPECT_TRUE(Dialog.NeedRebuild());
  EXPECT_EQ(Page.PaperSize(), 256);
  EXPECT_EQ(Page.Orientation(), poLandscape);
  EXPECT_DOUBLE_EQ(double(Page.PaperWidth()), 105);
  EXPECT_DOUBLE_EQ(double(Page.PaperHeight()), 150);
}

TEST(vqrPageSettings, AStandardPaperRefillsTheSizesAndBadNumbersRaise) {
  DialogFixture F;
  TvqrReportPage Page(nullptr);
  F.Answer<TvqrPageSettingsForm>([](TvqrPageSettingsForm& D) {
    // Picking a standard paper refills the width and height fields in centimetres.
    D.SizeCB->SetItemIndex(D.SizeCB->Items()->IndexOf(u"148 x 210 mm"));  // A5
    D.SizeCBClick();
    EXPECT_EQ(D.WidthE->Text(), u"14,80");
    EXPECT_EQ(D.HeightE->Text(), u"21");
  }, mrCancel);
  TvqrPageSettingsForm Dialog(nullptr);
  Dialog.Page = &Page;
  EXPECT_EQ(Dialog.ShowModal(), mrCancel);
  EXPECT_EQ(Page.PaperSize(), 9);  // cancelled: the page is unchanged
  // A margin that is not a number makes ShowModal throw Exception when the dialog ends in OK.
  F.Answer<TvqrPageSettingsForm>([](TvqrPageSettingsForm& D) { D.MarginTopE->SetText(u"x"); }, mrOk);
  TvqrPageSettingsForm Bad(nullptr);
  Bad.Page = &Page;
  EXPECT_THROW(Bad.ShowModal(), Exception);
}

// The search text is remembered only on OK. The second dialog opens with "Охра", changes it and is
// cancelled, so "Охра" stays the last text.
TEST(vqrSearchDialog, OffersTheTextConfirmedLast) {
  DialogFixture F;
  F.Answer<TvqrSearchDialog>([](TvqrSearchDialog& D) { D.TextE->SetText(u"Охра"); }, mrOk);
  TvqrSearchDialog(nullptr).ShowModal();
  F.Answer<TvqrSearchDialog>([](TvqrSearchDialog& D) {
    EXPECT_EQ(D.TextE->Text(), u"Охра");
    D.TextE->SetText(u"Умбра");
  }, mrCancel);
  TvqrSearchDialog(nullptr).ShowModal();
  EXPECT_EQ(vqrLastSearchText(), u"Охра");
}

}  // namespace

namespace {

// The caption and the label are expected to read exactly "5000" and "5001". The typed text is
// masked with '*' but reads back unchanged.
TEST(vqrPasswordForm, ShowsBareKeysAndHidesTheTypedText) {
  DialogFixture F;
  TvqrPasswordForm Form(nullptr);
  EXPECT_EQ(Form.Caption(), u"5000");
  EXPECT_EQ(Form.PasswordL->Caption(), u"5001");
  EXPECT_EQ(Form.PasswordE->PasswordChar(), u'*');
  F.Answer<TvqrPasswordForm>([](TvqrPasswordForm& D) { D.PasswordE->SetText(u"охра"); }, mrOk);
  EXPECT_EQ(Form.ShowModal(), mrOk);
  EXPECT_EQ(Form.PasswordE->Text(), u"охра");
}

}  // namespace
