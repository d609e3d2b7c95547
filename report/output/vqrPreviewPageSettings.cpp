// vqrPreviewPageSettings.cpp - the page-settings dialog.
#include "report/output/vqrPreviewPageSettings.h"

#include <memory>

#include "platform/classes/IniFiles.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrPrinter.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrDialogPictures.h"
#include "report/output/vqrPlace_p.h"

REGISTER_CLASS(TvqrPageSettingsForm) {}

// The page picture of one orientation, both centred on the same place of the group.
TImage* TvqrPageSettingsForm::OrientationPicture(bool Landscape) {
  // Landscape swaps the long and short sides; the picture is centred on the point (30, 37) of
  // OrientationL, so both pictures share one centre whatever their size.
  const int W = Landscape ? vqrOrientationLong : vqrOrientationShort;
  const int H = Landscape ? vqrOrientationShort : vqrOrientationLong;
  auto* Img = vqrPlace<TImage>(OrientationL, this, 30 - W / 2, 37 - H / 2, W, H);
  TBitmap* B = Img->Picture()->Bitmap();
  B->SetSize(W, H);
  // The bitmap is filled with the form's colour before the orientation is painted on it.
  B->Canvas()->Brush()->SetColor(Color());
  B->Canvas()->FillRect(Rect(0, 0, W, H));
  vqrPaintOrientation(B->Canvas(), 0, 0, Landscape);
  // Only the portrait picture starts visible, matching the portrait button checked by default.
  Img->SetVisible(!Landscape);
  return Img;
}

TvqrPageSettingsForm::TvqrPageSettingsForm(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  SetCaption(StringTable()->Get(u"400"));   // set again, with the other texts, when it shows
  SetClientSize(286, 359);
  SetKeyPreview(true);
  TForm::SetPosition(poScreenCenter);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  OKB = vqrPlace<TButton>(this, this, 126, 328, 75, 25);
  OKB->SetDefault(true);
  OKB->SetModalResult(mrOk);
  CancelB = vqrPlace<TButton>(this, this, 206, 328, 75, 25);
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);
  SizeL = vqrPlace<TGroupBox>(this, this, 4, 4, 277, 101);
  SizeCB = vqrPlace<TComboBox>(SizeL, this, 8, 18, 261, 21);
  SizeCB->SetStyle(csDropDownList);
  SizeCB->SetOnSelect([this](TObject*) { SizeCBClick(); });
  WidthL = vqrPlace<TLabel>(SizeL, this, 8, 50, 54, 13);
  HeightL = vqrPlace<TLabel>(SizeL, this, 8, 74, 54, 13);
  WidthE = vqrPlace<TEdit>(SizeL, this, 64, 46, 45, 21);
  HeightE = vqrPlace<TEdit>(SizeL, this, 64, 70, 45, 21);
  WidthE->SetOnChange([this](TObject*) { WidthEChange(); });
  // Editing either size goes through WidthEChange, which ignores changes made while FUpdating is
  // set.
  HeightE->SetOnChange([this](TObject*) { WidthEChange(); });
  UnitL[0] = vqrPlace<TLabel>(SizeL, this, 114, 50, 30, 13);
  UnitL[1] = vqrPlace<TLabel>(SizeL, this, 114, 74, 30, 13);
  OrientationL = vqrPlace<TGroupBox>(this, this, 4, 108, 277, 65);
  PortraitRB = vqrPlace<TRadioButton>(OrientationL, this, 60, 18, 200, 17);
  LandscapeRB = vqrPlace<TRadioButton>(OrientationL, this, 60, 40, 200, 17);
  PortraitImg = OrientationPicture(false);
  LandscapeImg = OrientationPicture(true);
  PortraitRB->SetChecked(true);
  PortraitRB->SetOnClick([this](TObject*) { PortraitRBClick(); });
  // Both buttons share one handler, which reads their checked states.
  LandscapeRB->SetOnClick([this](TObject*) { PortraitRBClick(); });
  MarginsL = vqrPlace<TGroupBox>(this, this, 4, 176, 277, 73);
  LeftL = vqrPlace<TLabel>(MarginsL, this, 8, 22, 54, 13);
  TopL = vqrPlace<TLabel>(MarginsL, this, 8, 46, 54, 13);
  RightL = vqrPlace<TLabel>(MarginsL, this, 150, 22, 60, 13);
  BottomL = vqrPlace<TLabel>(MarginsL, this, 150, 46, 60, 13);
  MarginLeftE = vqrPlace<TEdit>(MarginsL, this, 64, 18, 40, 21);
  MarginTopE = vqrPlace<TEdit>(MarginsL, this, 64, 42, 40, 21);
  MarginRightE = vqrPlace<TEdit>(MarginsL, this, 212, 18, 40, 21);
  MarginBottomE = vqrPlace<TEdit>(MarginsL, this, 212, 42, 40, 21);
  UnitL[2] = vqrPlace<TLabel>(MarginsL, this, 108, 22, 30, 13);
  UnitL[3] = vqrPlace<TLabel>(MarginsL, this, 108, 46, 30, 13);
  UnitL[4] = vqrPlace<TLabel>(MarginsL, this, 256, 22, 20, 13);
  UnitL[5] = vqrPlace<TLabel>(MarginsL, this, 256, 46, 20, 13);
  OtherL = vqrPlace<TGroupBox>(this, this, 4, 252, 277, 65);
  ApplyToCurRB = vqrPlace<TRadioButton>(OtherL, this, 8, 18, 260, 17);
  ApplyToAllRB = vqrPlace<TRadioButton>(OtherL, this, 8, 40, 260, 17);
  ApplyToCurRB->SetChecked(true);
  SetOnShow([this](TObject*) { FormShow(); });
  SetOnKeyDown([this](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) StringTable()->Help(this);
  });
  // Closing writes the settings back through FormHide, which does so only after OK.
  SetOnClose([this](TObject*, TCloseAction&) { FormHide(); });
}

// True exactly when ApplyToAllRB is checked.
bool TvqrPageSettingsForm::NeedRebuild() const { return ApplyToAllRB->Checked(); }

String TvqrPageSettingsForm::ToUnits(Extended Millimetres) const {
  // Page values are in millimetres; inches divide by 25.4 and every other unit by 10, so 210 mm
  // shows as "21" in centimetres and 25.4 mm as "1" in inches.
  return FormatFloatText(FUnits == duInches ? Millimetres / 25.4L : Millimetres / 10);
}

Extended TvqrPageSettingsForm::ToMillimetres(const String& Text) const {
  const Extended V = ParseFloatText(Text);
  // The inverse of ToUnits: "2.1" becomes 21 mm in centimetres, "1" becomes 25.4 mm in inches.
  return FUnits == duInches ? V * 25.4L : V * 10;
}

void TvqrPageSettingsForm::FormShow() {
  // FUpdating stays set while the edits are filled, so their change handlers do not reset the
  // paper choice.
  FUpdating = true;
  auto* Res = StringTable();
  SetCaption(Res->Get(u"400"));
  WidthL->SetCaption(Res->Get(u"401"));
  HeightL->SetCaption(Res->Get(u"402"));
  SizeL->SetCaption(Res->Get(u"403"));
  OrientationL->SetCaption(Res->Get(u"404"));
  LeftL->SetCaption(Res->Get(u"405"));
  TopL->SetCaption(Res->Get(u"406"));
  RightL->SetCaption(Res->Get(u"407"));
  BottomL->SetCaption(Res->Get(u"408"));
  MarginsL->SetCaption(Res->Get(u"409"));
  PortraitRB->SetCaption(Res->Get(u"410"));
  LandscapeRB->SetCaption(Res->Get(u"411"));
  OKB->SetCaption(Res->Get(u"1"));
  CancelB->SetCaption(Res->Get(u"2"));
  OtherL->SetCaption(Res->Get(u"412"));
  ApplyToCurRB->SetCaption(Res->Get(u"413"));
  ApplyToAllRB->SetCaption(Res->Get(u"414"));
  // Units default to centimetres; the Units entry of the report's ini file is used when it lies in
  // 0..3, and a missing ini leaves the default.
  FUnits = duCM;
  if (Report) {
    std::unique_ptr<TCustomIniFile> Ini(Report->GetIniFile());
    const int U = Ini ? Ini->ReadInteger(u"Form.TvqrDesignerForm", u"Units", 0) : 0;
    if (U >= 0 && U <= 3) FUnits = static_cast<TvqrDesignerUnits>(U);
  }
  // All six unit labels show either inches or centimetres.
  for (TLabel* L : UnitL) L->SetCaption(Res->Get(FUnits == duInches ? u"uInch" : u"uCm"));
  TvqrCustomPrinter* Printer = PrinterList()->Printer();
  SizeCB->Items()->Clear();
  if (Printer) SizeCB->Items()->Assign(Printer->Papers());
  if (Page) {
    // A paper size the printer does not list, or no printer at all, selects the first item.
    const int Index = Printer ? Printer->PaperIndex(Page->PaperSize()) : -1;
    SizeCB->SetItemIndex(Index >= 0 ? Index : 0);
    WidthE->SetText(ToUnits(Page->PaperWidth()));
    HeightE->SetText(ToUnits(Page->PaperHeight()));
    MarginLeftE->SetText(ToUnits(Page->LeftMargin()));
    MarginTopE->SetText(ToUnits(Page->TopMargin()));
    MarginRightE->SetText(ToUnits(Page->RightMargin()));
    MarginBottomE->SetText(ToUnits(Page->BottomMargin()));
    PortraitRB->SetChecked(Page->Orientation() == poPortrait);
    LandscapeRB->SetChecked(Page->Orientation() == poLandscape);
  }
  // Runs once more to sync the pictures and, through SizeCBClick, the size fields with the
  // printer.
  PortraitRBClick();
  FUpdating = false;
}

void TvqrPageSettingsForm::PortraitRBClick() {
  PortraitImg->SetVisible(PortraitRB->Checked());
  LandscapeImg->SetVisible(LandscapeRB->Checked());
  SizeCBClick();
}

void TvqrPageSettingsForm::SizeCBClick() {
  // While the dialog is updating and visible, nothing is recomputed.
  if (FUpdating && Visible()) return;
  TvqrCustomPrinter* Printer = PrinterList()->Printer();
  if (!Printer) return;
  const bool Was = FUpdating;
  FUpdating = true;
  // TReset puts FUpdating back to its earlier value on every exit from here, so the edits set
  // below do not reach WidthEChange.
  struct TReset {
    bool& Flag;
    bool Value;
    ~TReset() { Flag = Value; }
  } Reset{FUpdating, Was};
  const int Code = Printer->PaperNameToNumber(SizeCB->Text());
  const Extended W = ToMillimetres(WidthE->Text()), H = ToMillimetres(HeightE->Text());
  const TPrinterOrientation O = LandscapeRB->Checked() ? poLandscape : poPortrait;
  // For the custom paper code the height is passed first and the width second; for a listed paper
  // they go in order.
  if (Code == vqrCustomPaperCode) Printer->SetViewParams(Code, H, W, O);
  else Printer->SetViewParams(Code, W, H, O);
  // The edits then show the size the printer reports back, in the dialog's units.
  WidthE->SetText(ToUnits(Printer->PaperWidth()));
  HeightE->SetText(ToUnits(Printer->PaperHeight()));
}

void TvqrPageSettingsForm::WidthEChange() {
  if (FUpdating) return;
  // A typed size selects the first paper item.
  SizeCB->SetItemIndex(0);
}

void TvqrPageSettingsForm::FormHide() {
  // Nothing is written unless the dialog closed with OK and a page is set.
  if (ModalResult() != mrOk || !Page) return;
  TvqrCustomPrinter* Printer = PrinterList()->Printer();
  Page->SetOrientation(LandscapeRB->Checked() ? poLandscape : poPortrait);
  Page->SetPaperWidth(ToMillimetres(WidthE->Text()));
  Page->SetPaperHeight(ToMillimetres(HeightE->Text()));
  // With no printer the page gets the custom paper code.
  Page->SetPaperSize(Printer ? Printer->PaperNameToNumber(SizeCB->Text()) : vqrCustomPaperCode);
  Page->SetLeftMargin(ToMillimetres(MarginLeftE->Text()));
  Page->SetTopMargin(ToMillimetres(MarginTopE->Text()));
  Page->SetRightMargin(ToMillimetres(MarginRightE->Text()));
  Page->SetBottomMargin(ToMillimetres(MarginBottomE->Text()));
  // Child alignment is redone after the new size and margins are set.
  Page->AlignChildren();
}
