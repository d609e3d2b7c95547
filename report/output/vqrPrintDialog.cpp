// vqrPrintDialog.cpp - the print dialog.
#include "report/output/vqrPrintDialog.h"

#include <algorithm>
#include <memory>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/PaintBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/UpDown.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrPrinter.h"
#include "report/core/vqrRes.h"
#include "report/output/vqrDialogPictures.h"
#include "report/output/vqrPlace_p.h"

// Builds the modal print dialog that edits a report's print options: printer, page range, copies
// and collation, print mode with target sheet, odd or even pages, order and duplex.
// vqrShowPrintDialog hands in the report and duplex mode through AReport and ADuplexMode. FormShow
// copies the report's options into the controls, and FormHide, run on close, writes them back only
// when the result is OK. Choosing a printer refills the paper list, whose first row is a default
// entry and which leaves out the custom paper, so SelectPaper converts between printer paper
// indices and list rows. A close that is not OK restores the printer index remembered at
// construction, except a cancel with print-to-file checked.
REGISTER_CLASS(TvqrPrintDialog) {}

namespace {

// Makes a drop-down-list combo 21 pixels high whose items are StringByName of each key, in the
// order given, so item index i stands for key i.
TComboBox* DropList(TWinControl* Parent, TComponent* Owner, int L, int T_, int W,
                    std::initializer_list<const char16_t*> Keys) {
  auto* C = vqrPlace<TComboBox>(Parent, Owner, L, T_, W, 21);
  C->SetStyle(csDropDownList);
  for (const char16_t* K : Keys) C->Items()->Add(StringByName(K));
  return C;
}

// The print modes' pictures, 64 x 32 each, on a background that the list makes transparent.
void FillPrintModeImages(TImageList* List) {
  const TColor Mask = clFuchsia;
  TBitmap Strip(vqrPrintModeWidth * 4, vqrPrintModeHeight);
  Strip.Canvas()->Brush()->SetColor(Mask);
  Strip.Canvas()->FillRect(Rect(0, 0, Strip.Width(), Strip.Height()));
  // Mode m is painted at x = m * vqrPrintModeWidth, so AddMasked yields image m for mode m,
  // matching PrintModeCB's item m; pixels left in the mask colour become transparent.
  for (int Mode = 0; Mode < 4; ++Mode) vqrPaintPrintMode(Strip.Canvas(), Mode * vqrPrintModeWidth, 0, Mode);
  List->AddMasked(&Strip, Mask);
}

// Fills an owner-drawn row in the colours its state asks for.
void FillRow(TCanvas* C, const TRect& R, TOwnerDrawState State) {
  const bool Selected = State.Contains(odSelected);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Selected ? clHighlight : clWindow);
  C->Font()->SetColor(Selected ? clHighlightText : clWindowText);
  C->FillRect(R);
  // Brush left clear so the text drawn next keeps the row's fill behind it.
  C->Brush()->SetStyle(bsClear);
}

}  // namespace

TvqrPrintDialog::TvqrPrintDialog(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  SetClientSize(557, 343);
  SetKeyPreview(true);
  TForm::SetPosition(poScreenCenter);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  SetCaption(StringByName(u"200"));

  Label12 = vqrPlace<TGroupBox>(this, this, 4, 4, 549, 73);
  Label12->SetCaption(StringByName(u"201"));
  NameL = vqrPlace<TLabel>(Label12, this, 8, 20, 50, 13);
  NameL->SetCaption(StringByName(u"212"));
  PrintersCB = vqrPlace<TComboBox>(Label12, this, 60, 16, 329, 22);
  PrintersCB->SetStyle(csOwnerDrawFixed);
  // Rows are 19 pixels high above 96 pixels per inch, otherwise 16.
  PrintersCB->SetItemHeight(Screen->PixelsPerInch() > 96 ? 19 : 16);
  PrintersCB->SetOnSelect([this](TObject*) { PrintersCBClick(); });
  PrintersCB->SetOnDrawItem([this](TWinControl*, int Index, const TRect& R, TOwnerDrawState State) {
    PrintersCBDrawItem(Index, R, State);
  });
  PropButton = vqrPlace<TButton>(Label12, this, 444, 16, 95, 22);
  PropButton->SetCaption(StringByName(u"209"));
  PropButton->SetOnClick([this](TObject*) { PropButtonClick(); });
  WhereL = vqrPlace<TLabel>(Label12, this, 8, 48, 50, 13);
  WhereL->SetCaption(StringByName(u"208"));
  WhereL1 = vqrPlace<TLabel>(Label12, this, 60, 48, 340, 13);
  FileCB = vqrPlace<TCheckBox>(Label12, this, 408, 48, 135, 17);
  FileCB->SetCaption(StringByName(u"210"));

  Label1 = vqrPlace<TGroupBox>(this, this, 4, 80, 261, 127);
  Label1->SetCaption(StringByName(u"202"));
  AllRB = vqrPlace<TRadioButton>(Label1, this, 8, 20, 240, 17);
  AllRB->SetCaption(StringByName(u"3"));
  AllRB->SetChecked(true);
  CurPageRB = vqrPlace<TRadioButton>(Label1, this, 8, 40, 240, 17);
  CurPageRB->SetCaption(StringByName(u"4"));
  PageNumbersRB = vqrPlace<TRadioButton>(Label1, this, 8, 60, 74, 17);
  PageNumbersRB->SetCaption(StringByName(u"5"));
  PageNumbersRB->SetOnClick([this](TObject*) {
    // Clicking the radio moves focus into the page edit, and entering the edit checks the radio,
    // so the two stay in step either way.
    if (Visible() && PageNumbersE->CanFocus()) PageNumbersE->SetFocus();
  });
  PageNumbersE = vqrPlace<TEdit>(Label1, this, 84, 58, 165, 21);
  PageNumbersE->SetOnEnter([this](TObject*) { PageNumbersRB->SetChecked(true); });
  DescrL = vqrPlace<TLabel>(Label1, this, 8, 82, 249, 40);
  DescrL->SetWordWrap(true);
  DescrL->SetAutoSize(false);
  DescrL->SetBounds(8, 82, 249, 40);   // sizing itself while empty, it had shrunk to nothing
  DescrL->SetCaption(StringByName(u"9"));

  Label2 = vqrPlace<TGroupBox>(this, this, 272, 80, 281, 127);
  Label2->SetCaption(StringByName(u"205"));
  CopiesL = vqrPlace<TLabel>(Label2, this, 12, 20, 120, 13);
  CopiesL->SetCaption(StringByName(u"203"));
  CopiesE = vqrPlace<TEdit>(Label2, this, 140, 16, 113, 21);
  CopiesE->SetText(u"1");
  CopiesE->SetOnKeyPress([](TObject*, Char& Key) {
    // Keys below 32 (backspace and other control keys) pass; any other non-digit is dropped by
    // zeroing Key, e.g. 'a' is discarded and '7' kept.
    if (Key >= 32 && (Key < u'0' || Key > u'9')) Key = 0;
  });
  CopiesL->SetFocusControl(CopiesE);
  // The up-down keeps CopiesE's text within 1 .. 9999 as it steps; FormHide reads the copies back
  // from the edit's text, not from the up-down.
  UpDown1 = new TUpDown(this);
  UpDown1->SetParent(Label2);
  UpDown1->SetMin(1);
  UpDown1->SetMax(9999);
  UpDown1->SetAssociate(CopiesE);
  UpDown1->SetPosition(1);
  CollateCB = vqrPlace<TCheckBox>(Label2, this, 110, 58, 164, 17);
  CollateCB->SetCaption(StringByName(u"204"));
  CollateCB->SetChecked(true);
  CopiesPB = vqrPlace<TPaintBox>(Label2, this, 12, 48, 92, 53);
  CopiesPB->SetOnPaint([this](TObject*) { CopiesPBPaint(); });
  // Repaints the copies picture, whose drawing depends on the collate state.
  CollateCB->SetOnClick([this](TObject*) { CopiesPB->Invalidate(); });

  ScaleGB = vqrPlace<TGroupBox>(this, this, 272, 210, 281, 97);
  ScaleGB->SetCaption(StringByName(u"213"));
  // Item order matches TvqrPrintMode, since FormShow and FormHide cast between item index and
  // mode; item 0 is the default mode, which disables the paper list.
  PrintModeCB = DropList(ScaleGB, this, 12, 16, 257, {u"pmDefault", u"pmSplit", u"pmJoin", u"pmScale"});
  PrintModeCB->SetAutoSize(false);   // as high as its pictured rows, not its font
  PrintModeCB->SetBounds(12, 16, 257, 40);
  PrintModeCB->SetStyle(csOwnerDrawFixed);
  // 34 leaves one pixel above and below the 32-pixel-high picture drawn at R.Top + 1.
  PrintModeCB->SetItemHeight(34);
  PrintModeCB->SetOnSelect([this](TObject*) { PrintModeCBClick(); });
  PrintModeCB->SetOnDrawItem([this](TWinControl*, int Index, const TRect& R, TOwnerDrawState State) {
    PrintModeCBDrawItem(Index, R, State);
  });
  // Held by unique_ptr, not owned by the form.
  PrintModeIL = std::make_unique<TImageList>(vqrPrintModeWidth, vqrPrintModeHeight);
  FillPrintModeImages(PrintModeIL.get());
  PagSizeL = vqrPlace<TLabel>(ScaleGB, this, 12, 68, 120, 13);
  PagSizeL->SetCaption(StringByName(u"214"));
  PagPageSizeCB = vqrPlace<TComboBox>(ScaleGB, this, 140, 64, 129, 21);
  PagPageSizeCB->SetStyle(csDropDownList);

  OtherGB = vqrPlace<TGroupBox>(this, this, 4, 210, 261, 97);
  OtherGB->SetCaption(StringByName(u"207"));
  PrintL = vqrPlace<TLabel>(OtherGB, this, 8, 20, 74, 13);
  PrintL->SetCaption(StringByName(u"206"));
  // Item order matches TvqrPrintPages, cast to and from the item index.
  PrintPagesCB = DropList(OtherGB, this, 84, 16, 165, {u"ppAll", u"ppOdd", u"ppEven"});
  PrintPagesCB->SetItemIndex(0);
  OrderL = vqrPlace<TLabel>(OtherGB, this, 8, 44, 74, 13);
  OrderL->SetCaption(StringByName(u"211"));
  // Item 1 means reverse order.
  OrderCB = DropList(OtherGB, this, 84, 40, 165, {u"poDirect", u"poReverse"});
  DuplexL = vqrPlace<TLabel>(OtherGB, this, 8, 68, 74, 13);
  DuplexL->SetCaption(StringByName(u"216"));
  // Item order matches TvqrDuplexMode: FormShow, FormHide and PropButtonClick all cast between the
  // two.
  DuplexCB = DropList(OtherGB, this, 84, 64, 165, {u"dupDefault", u"dupVert", u"dupHorz", u"dupSimpl"});
  DuplexCB->SetItemIndex(0);

  OkB = vqrPlace<TButton>(this, this, 398, 314, 75, 25);
  OkB->SetCaption(StringByName(u"1"));
  OkB->SetDefault(true);
  OkB->SetModalResult(mrOk);
  CancelB = vqrPlace<TButton>(this, this, 478, 314, 75, 25);
  CancelB->SetCaption(StringByName(u"2"));
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);
  FileDlg = new TSaveDialog(this);
  FileDlg->SetTitle(StringByName(u"507"));
  FileDlg->SetFilter(StringByName(u"510"));

  // Selecting the list's current printer and calling PrintersCBClick fills the paper list before
  // the dialog is shown; OldIndex keeps that printer for restoring after a cancel.
  TvqrPrinters* List = PrinterList();
  PrintersCB->Items()->Assign(List->Printers());
  PrintersCB->SetItemIndex(List->PrinterIndex());
  PrintersCBClick();
  OldIndex = List->PrinterIndex();
  // Flipped after every child is placed, so all of them are mirrored.
  if (UseRightToLeftAlignment()) FlipChildren(true);
  SetOnShow([this](TObject*) { FormShow(); });
  SetOnKeyDown([this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) StringTable()->Help(this);
  });
  // Closing, not hiding: a cancelled print-file dialog still turns the result into cancel.
  SetOnClose([this](TObject*, TCloseAction&) { FormHide(); });
}

void TvqrPrintDialog::PrintersCBDrawItem(int Index, const TRect& R, TOwnerDrawState State) {
  TCanvas* C = PrintersCB->Canvas();
  FillRow(C, R, State);
  // Each printer row shows the same picture, index 2 of the shared preview button images, with the
  // name 24 pixels in.
  StringTable()->PreviewButtonImages()->Draw(C, R.Left + 2, R.Top, 2);
  C->TextOut(R.Left + 24, R.Top + 1, PrintersCB->Items()->Get(Index));
}

void TvqrPrintDialog::PrintModeCBDrawItem(int Index, const TRect& R, TOwnerDrawState State) {
  TCanvas* C = PrintModeCB->Canvas();
  FillRow(C, R, State);
  PrintModeIL->Draw(C, R.Left + 2, R.Top + 1, Index);
  // Beside the picture, on two lines when one is too short, centred in the row.
  const String Text = PrintModeCB->Items()->Get(Index);
  TRect T = Rect(R.Left + 74, R.Top, R.Right - 2, R.Bottom);
  TRect Needed = T;
  // DT_CALCRECT only measures the wrapped text into Needed; the top then moves down by half the
  // spare height, clamped at 0. Example: row 34 high, text 13 high gives an offset of (34 - 13) /
  // 2 = 10.
  DrawText(C, Text, Needed, DT_CALCRECT | DT_WORDBREAK);
  T.Top += std::max(0, (T.Height() - Needed.Height()) / 2);
  DrawText(C, Text, T, DT_WORDBREAK);
}

void TvqrPrintDialog::CopiesPBPaint() {
  TCanvas* C = CopiesPB->Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(CopiesPB->ClientRect());
  // The background is cleared in the form's colour first, so switching collation leaves no trace
  // of the previous picture.
  vqrPaintCopies(C, 0, 0, CollateCB->Checked());
}

// Row 0 is the default entry, so paper index i maps to row i + 1, less one when the removed custom
// paper came before it. Example: custom at index 2, code at index 5 gives row 5; code at index 1
// gives row 2. An unknown code or no printer selects row 0.
void TvqrPrintDialog::SelectPaper(int Code) {
  TvqrCustomPrinter* P = PrinterList()->Printer();
  const int Index = P ? P->PaperIndex(Code) : -1;
  if (Index < 0) {
    PagPageSizeCB->SetItemIndex(0);
    return;
  }
  const int Custom = P->PaperIndex(vqrCustomPaperCode);
  PagPageSizeCB->SetItemIndex(Index + 1 - (Custom >= 0 && Custom < Index ? 1 : 0));
}

void TvqrPrintDialog::PrintersCBClick() {
  TvqrCustomPrinter* Old = PrinterList()->Printer();
  int Remembered = 0;
  // The chosen paper is remembered by number on the old printer (0 for the default row), so the
  // same paper can be found again on the new printer.
  if (Old && PagPageSizeCB->ItemIndex() > 0) Remembered = Old->PaperNameToNumber(PagPageSizeCB->Text());
  // With nothing chosen (-1), the list's current printer stays.
  if (PrintersCB->ItemIndex() >= 0) PrinterList()->SetPrinterIndex(PrintersCB->ItemIndex());
  TvqrCustomPrinter* P = PrinterList()->Printer();
  WhereL1->SetCaption(P ? P->Port() : String());
  PagPageSizeCB->Items()->Clear();
  if (P) {
    PagPageSizeCB->Items()->Assign(P->Papers());
    const int Custom = P->PaperIndex(vqrCustomPaperCode);
    // Deleting the custom paper here is what SelectPaper's row arithmetic compensates for.
    if (Custom >= 0) PagPageSizeCB->Items()->Delete(Custom);
  }
  PagPageSizeCB->Items()->Insert(0, StringByName(u"pgDefault"));
  // Falls back to the default row when the new printer lacks the remembered paper, since
  // SelectPaper selects row 0 then.
  if (Remembered) SelectPaper(Remembered);
  else PagPageSizeCB->SetItemIndex(0);
}

void TvqrPrintDialog::PrintModeCBClick() {
  // Default mode (or none chosen) forces the default paper and disables the list; any other mode
  // enables it and, if still on the default row, preselects paper code 9.
  if (PrintModeCB->ItemIndex() <= 0) {
    PagPageSizeCB->SetItemIndex(0);
    PagPageSizeCB->SetEnabled(false);
    return;
  }
  PagPageSizeCB->SetEnabled(true);
  if (PagPageSizeCB->ItemIndex() <= 0) SelectPaper(9);
}

void TvqrPrintDialog::PropButtonClick() {
  TvqrCustomPrinter* P = PrinterList()->Printer();
  if (!P) return;
  P->PropertiesDlg();
  TvqrDuplexMode Mode;
  // Duplex values 1, 2 and 3 map to simplex, vertical and horizontal; any other value leaves
  // ADuplexMode and DuplexCB as they were.
  switch (P->Duplex()) {
    case 1: Mode = dmSimplex; break;
    case 2: Mode = dmVertical; break;
    case 3: Mode = dmHorizontal; break;
    default: return;
  }
  ADuplexMode = Mode;
  DuplexCB->SetItemIndex(static_cast<int>(Mode));
}

void TvqrPrintDialog::FormShow() {
  // Without a report the controls keep their constructed values.
  if (!AReport) return;
  TvqrPrintOptions* O = AReport->PrintOptions();
  // Set through the up-down so CopiesE's text follows.
  UpDown1->SetPosition(O->Copies());
  CollateCB->SetChecked(O->Collate());
  PageNumbersE->SetText(O->PageNumbers());
  if (!O->PageNumbers().empty()) PageNumbersRB->SetChecked(true);
  PrintPagesCB->SetItemIndex(static_cast<int>(O->PrintPages()));
  OrderCB->SetItemIndex(O->Reverse() ? 1 : 0);
  PrintModeCB->SetItemIndex(static_cast<int>(O->PrintMode()));
  DuplexCB->SetItemIndex(static_cast<int>(ADuplexMode));
  // Must run after the mode is set so the paper list's enabled state follows it; SelectPaper then
  // overrides the code 9 that PrintModeCBClick may have picked.
  PrintModeCBClick();
  if (O->PrintMode() != pmDefault) SelectPaper(O->PrintOnSheet());
}

void TvqrPrintDialog::FormHide() {
  TvqrCustomPrinter* P = PrinterList()->Printer();
  if (ModalResult() == mrOk && P) {
    P->SetFileName(String());
    if (FileCB->Checked()) {
      // The chosen name gets a .prn extension; cancelling the save dialog turns the dialog's
      // result into cancel.
      if (FileDlg->Execute()) P->SetFileName(ChangeFileExt(FileDlg->FileName(), u".prn"));
      else SetModalResult(mrCancel);
    }
  }
  if (ModalResult() != mrOk) {
    // A cancel with print-to-file checked keeps the current printer; every other non-OK result
    // restores the original one.
    if (ModalResult() != mrCancel || !FileCB->Checked()) PrinterList()->SetPrinterIndex(OldIndex);
    return;
  }
  if (!AReport) return;
  TvqrPrintOptions* O = AReport->PrintOptions();
  O->SetCopies(StrToInt(CopiesE->Text()));
  O->SetCollate(CollateCB->Checked());
  if (AllRB->Checked()) O->SetPageNumbers(String());
  else if (CurPageRB->Checked())
    O->SetPageNumbers(IntToStr(AReport->PreviewPages() ? AReport->PreviewPages()->CurPreviewPage : 1));
  else O->SetPageNumbers(PageNumbersE->Text());
  // Item indices are clamped at 0, so an unselected list stores the first value.
  O->SetPrintPages(static_cast<TvqrPrintPages>(std::max(0, PrintPagesCB->ItemIndex())));
  ADuplexMode = static_cast<TvqrDuplexMode>(std::max(0, DuplexCB->ItemIndex()));
  O->SetReverse(OrderCB->ItemIndex() == 1);
  O->SetPrintMode(static_cast<TvqrPrintMode>(std::max(0, PrintModeCB->ItemIndex())));
  // Without a printer the custom paper code is stored.
  O->SetPrintOnSheet(P ? P->PaperNameToNumber(PagPageSizeCB->Text()) : vqrCustomPaperCode);
}

bool vqrShowPrintDialog(TvqrReport* Report, TvqrDuplexMode& Duplex) {
  // The dialog is freed on return; Duplex is written back only when the result is OK, which is
  // also what the function returns.
  std::unique_ptr<TvqrPrintDialog> Dialog(new TvqrPrintDialog(Application));
  Dialog->AReport = Report;
  Dialog->ADuplexMode = Duplex;
  if (Dialog->ShowModal() != mrOk) return false;
  Duplex = Dialog->ADuplexMode;
  return true;
}
