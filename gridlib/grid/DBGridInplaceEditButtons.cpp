// DBGridInplaceEditButtons.cpp - the cell editor's button strip: the main button of the edit
// style and the column's edit buttons at the right edge, what pressing and clicking them does
// (step the value, drop the list down, the edit-button click events), and the calculator the
// drop-down styles of a number field open.
#include "gridlib/grid/DBGridInplaceEdit.h"

#include <algorithm>
#include <cmath>

#include "gridlib/grid/DBLookupGridsZk.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/CalculatorZk.h"
#include "gridlib/toolkit/ConsumeClickZk.h"
#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinApi.h"
#include "platform/db/Fields.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"

TEditButtonStyleZk MainEditButtonStyle(TEditStyle S) {
  switch (S) {
    case esEllipsis: return ebsEllipsisZk;
    case esUpDown: return ebsUpDownZk;
    case esAltUpDown: return ebsAltUpDownZk;
    case esAltDropDown:
    case esAltCalendar: return ebsAltDropDownZk;
    // Every other style gets the drop-down face, esSimple included; LayoutEditButtons hides the
    // main button for esSimple.
    default: return ebsDropDownZk;
  }
}

// The list stays empty until LayoutEditButtons first runs, so callers before that get null.
TEditButtonControlZk* TDBGridInplaceEdit::MainButton() const {
  return FEditButtonControlList.empty() ? nullptr : FEditButtonControlList[0].EditButtonControl;
}

// Only the two drop-down styles can open the calculator, and only when the current column's field
// is a TNumericField.
bool TDBGridInplaceEdit::IsCalculatorStyle() const {
  if (FEditStyle != esDropDown && FEditStyle != esAltDropDown) return false;
  TColumnZk* C = CurrentColumn();
  return C && dynamic_cast<TNumericField*>(C->Field()) != nullptr;
}

// A flat grid insets the text by 2 px at the sides and 1 px at top and bottom, otherwise 2 px at
// the top and none at the bottom. Example: a 100x20 editor, not flat, with a 17 px button strip at
// the right and 16 px images starts at Rect(2,2,98,20), narrows to right 81, and then to left 2 +
// 21 = 23.
TRect TDBGridInplaceEdit::EditTextRect() const {
  TCustomDBGridZk* G = DBGrid();
  TRect R = G && G->Flat() ? Rect(2, 1, Width() - 2, Height() - 1) : Rect(2, 2, Width() - 2, Height());
  int Lead = 0;
  if (TCustomImageList* Images = CellImages()) Lead += Images->Width() + 5;
  if (const int Tree = TreeAreaWidth()) Lead += Tree + 1;
  if (ButtonsAtLeft()) R.Left += FButtonsWidth;
  else R.Right -= FButtonsWidth;
  if (MirroredLayout()) R.Right -= Lead;
  else R.Left += Lead;
  // Buttons and lead wider than the editor give an empty rectangle, not a negative width.
  if (R.Right < R.Left) R.Right = R.Left;
  return R;
}

bool TDBGridInplaceEdit::MirroredLayout() const {
  TCustomDBGridZk* G = DBGrid();
  return G && G->UseRightToLeftAlignment();
}

// By the column's alignment, as the cell paints its buttons: a column that keeps left-to-right
// alignment in a mirrored grid (a number, a column set bdLeftToRight) has them at the right.
bool TDBGridInplaceEdit::ButtonsAtLeft() const {
  // With no current column, the strip follows the grid's own mirroring.
  if (TColumnZk* C = CurrentColumn()) return C->UseRightToLeftAlignment();
  return MirroredLayout();
}

// The image and the outline share the buttons' edge exactly when these two flags differ: a
// mirrored layout with buttons at the right, or an unmirrored one with buttons at the left. They
// then stand past the whole strip.
int TDBGridInplaceEdit::LeadShift() const {
  return MirroredLayout() != ButtonsAtLeft() ? FButtonsWidth : 0;
}

// The buttons come first because EditTextRect reads the FButtonsWidth they set. EM_SETRECTNP
// narrows the formatting rectangle without a redraw, and EM_SCROLLCARET keeps the caret visible in
// the smaller rectangle.
void TDBGridInplaceEdit::EditorBoundsChanged() {
  LayoutEditButtons();
  TRect R = EditTextRect();
  Perform(EM_SETRECTNP, 0, LPARAM(&R));
  Perform(EM_SCROLLCARET, 0, 0);
}

// Entry 0 shows the edit style's button (none for esSimple), the others the column's edit
// buttons; all take the smallest height any visible button asks for, and stand from the right
// edge leftwards, each after its separator line (mirrored: from the left edge rightwards, each
// before its line; entry 0 stays next to the text).
void TDBGridInplaceEdit::LayoutEditButtons() {
  TCustomDBGridZk* G = DBGrid();
  TColumnZk* C = CurrentColumn();
  TEditButtonsZk* Extra = C ? C->EditButtons() : nullptr;
  const std::size_t Count = std::size_t(Extra ? Extra->Count() : 0) + 1;
  // Surplus entries (the column has fewer edit buttons now) are deleted with their separator
  // lines.
  while (FEditButtonControlList.size() > Count) {
    delete FEditButtonControlList.back().EditButtonControl;
    delete FEditButtonControlList.back().ButtonLine;
    FEditButtonControlList.pop_back();
  }
  while (FEditButtonControlList.size() < Count) {
    TEditButtonControlLineRec Rec;
    Rec.EditButtonControl = new TEditButtonControlZk(this);
    Rec.EditButtonControl->SetControlStyle(Rec.EditButtonControl->ControlStyle() +
                                           TControlStyle{csReplicatable});
    Rec.EditButtonControl->SetParent(this);
    // A placeholder size; the real width and height are set below.
    Rec.EditButtonControl->SetBounds(0, 0, 10, 17);
    Rec.EditButtonControl->SetTransparent(false);
    auto* Line = new TShape(this);
    Line->SetParent(this);
    Line->SetWidth(1);
    Rec.ButtonLine = Line;
    FEditButtonControlList.push_back(Rec);
  }
  const bool Flat = G && G->Flat();
  // The default width is the flat helper's width in a flat grid, else the system's vertical scroll
  // bar width.
  const int DefaultW = Flat ? FlatEditButtonDefaultWidth() : GetSystemMetrics(SM_CXVSCROLL);
  const int ClientH = ClientHeight();
  int MinH = ClientH;
  for (std::size_t I = 0; I < FEditButtonControlList.size(); ++I) {
    TEditButtonControlLineRec& Rec = FEditButtonControlList[I];
    TEditButtonControlZk* B = Rec.EditButtonControl;
    // Entry 0 shows for every style but esSimple; entries past 0 follow their edit button's
    // Visible flag.
    bool Shown = FEditStyle != esSimple;
    int W = DefaultW;
    if (I == 0) {
      B->SetEnabled(true);
      B->SetStyle(MainEditButtonStyle(FEditStyle));
      B->SetHint(String());
    } else {
      TEditButtonZk* Src = Extra->Items(int(I) - 1);
      Shown = Src->Visible();
      B->SetEnabled(Src->Enabled());
      B->SetStyle(Src->Style());
      if (Src->Glyph()) B->SetGlyph(Src->Glyph());
      B->SetNumGlyphs(Src->NumGlyphs());
      B->SetHint(Src->Hint());
      if (Src->Width() > 0) W = Src->Width();
    }
    // A hidden button gets width 0, so it takes no room in the strip.
    if (!Shown) W = 0;
    B->SetVisible(Shown);
    B->SetFlat(Flat);
    B->SetWidthNoNotify(W);
    if (Shown) {
      // A button fits if 1.5 times its width is under the client height; it then asks for the
      // height its width calls for, else for the full client height. Example: W 16 and ClientH 20
      // give 24, not under 20, so H is 20. Every button later gets MinH, the smallest of these.
      const int H = int(std::lround(W * 1.5)) < ClientH ? ButtonHeightForWidth(W, Flat) : ClientH;
      MinH = std::min(MinH, H);
    }
    // Separator lines show only for shown buttons in a flat grid without themes.
    const bool LineShown = Flat && Shown && !ThemesActive();
    Rec.ButtonLine->SetVisible(LineShown);
    Rec.ButtonLine->SetWidth(LineShown ? 1 : 0);
    // The handlers are set again on every layout, so reused and new entries alike route to this
    // editor.
    B->SetOnDown([this](TObject* Sender, bool Top, bool& AutoRepeat, bool& Handled) {
      ButtonControlDown(Sender, Top, AutoRepeat, Handled);
    });
    B->SetOnClick([this](TObject* Sender) { ButtonControlClick(Sender); });
    B->SetOnMouseMove([this](TObject* Sender, TShiftState Shift, int X, int Y) {
      ButtonControlMouseMove(Sender, Shift, X, Y);
    });
    B->SetOnMouseUp([this](TObject* Sender, TMouseButton Btn, TShiftState Shift, int X, int Y) {
      ButtonControlMouseUp(Sender, Btn, Shift, X, Y);
    });
    B->SetTag(0);
  }
  // The loop runs from the last entry down to entry 0, so entry 0 ends next to the text. Example,
  // unmirrored, ClientWidth 100, two shown 16 px buttons with 1 px lines: entry 1 at 84 with its
  // line at 83, entry 0 at 67 with its line at 66, so FButtonsWidth is 34.
  const bool Mirrored = ButtonsAtLeft();
  int X = Mirrored ? 0 : ClientWidth();
  for (std::size_t I = FEditButtonControlList.size(); I-- > 0;) {
    TEditButtonControlLineRec& Rec = FEditButtonControlList[I];
    const int W = Rec.EditButtonControl->Width();
    const int LineW = Rec.ButtonLine->Visible() ? 1 : 0;
    if (Mirrored) {
      Rec.EditButtonControl->SetBounds(X, 0, W, MinH);
      Rec.ButtonLine->SetBounds(X + W, 0, LineW, MinH);
      X += W + LineW;
    } else {
      X -= W;
      Rec.EditButtonControl->SetBounds(X, 0, W, MinH);
      X -= LineW;
      Rec.ButtonLine->SetBounds(X, 0, LineW, MinH);
    }
    Rec.EditButtonControl->SetActive(true);
    Rec.ButtonLine->Pen()->SetColor(clBtnShadow);
  }
  FButtonsWidth = Mirrored ? X : ClientWidth() - X;
  FButtonHeight = MinH;
}

// --- pressing and clicking ------------------------------------------------------------------------

void TDBGridInplaceEdit::ButtonControlDown(TObject* Sender, bool TopButton, bool& AutoRepeat,
                                           bool& Handled) {
  // The press takes focus into the editor before any handler runs.
  if (CanFocus() && !Focused()) SetFocus();
  Handled = false;
  TColumnZk* C = CurrentColumn();
  if (!C) return;
  // The column's OnEditButtonDown may set Handled to skip the default step or drop-down. A press
  // off the top half counts as the lower half.
  if (Sender == MainButton()) {
    if (C->OnEditButtonDown()) C->OnEditButtonDown()(C, TopButton, AutoRepeat, Handled);
    if (!Handled) MainButtonPressed(!TopButton);
    return;
  }
  for (std::size_t I = 1; I < FEditButtonControlList.size(); ++I) {
    TEditButtonControlZk* Control = FEditButtonControlList[I].EditButtonControl;
    if (Control != Sender) continue;
    TEditButtonZk* B = C->EditButtons()->Items(int(I) - 1);
    if (B->OnDown()) B->OnDown()(Sender, TopButton, AutoRepeat, Handled);
    // If no OnDown handler took the press, the button's drop-down menu pops up below the button:
    // under its right edge for a paRight menu, else under its left edge. Then the pending click on
    // the control is consumed and a button-up is sent to it.
    if (!Handled && B->DropdownMenu()) {
      TPopupMenu* Menu = B->DropdownMenu();
      const TPoint P = Control->ClientToScreen(
          {Menu->Alignment() == paRight ? Control->Width() : 0, Control->Height()});
      Menu->Popup(P.X, P.Y);
      ConsumePendingClickOnControl(Control);
      Control->Perform(WM_LBUTTONUP, 0, 0);
    }
    return;
  }
}

// The up/down styles step. The other styles drop their list if it is not up, and FNoClickCloseUp
// keeps the click that follows this press from closing the new list.
void TDBGridInplaceEdit::MainButtonPressed(bool LowerHalf) {
  if (FEditStyle == esUpDown || FEditStyle == esAltUpDown) {
    StepValue(LowerHalf);
    return;
  }
  if (!FListVisible) {
    DropDown();
    FNoClickCloseUp = true;
  }
}

// This runs after ButtonControlDown for the same button and may close the list that the press
// found open.
void TDBGridInplaceEdit::ButtonControlClick(TObject* Sender) {
  bool Handled = false;
  TCustomDBGridZk* G = DBGrid();
  TColumnZk* C = CurrentColumn();
  const bool Main = Sender == MainButton();
  // For the main button, the grid's EditButtonClick runs in the ellipsis and drop-down styles, but
  // not when the calculator is the drop-down. The column's OnEditButtonClick then runs and may set
  // Handled.
  if (Main && G && (FEditStyle == esEllipsis || FEditStyle == esDropDown ||
                    FEditStyle == esAltDropDown) && !IsCalculatorStyle())
    G->EditButtonClick();
  if (Main && C && C->OnEditButtonClick()) C->OnEditButtonClick()(C, Handled);
  if (!Main && C) {
    for (std::size_t I = 1; I < FEditButtonControlList.size(); ++I)
      if (FEditButtonControlList[I].EditButtonControl == Sender)
        C->EditButtons()->Items(int(I) - 1)->Click(Sender, Handled);
  }
  // A main-button click closes the open list unless a handler took it or the press had just opened
  // it. The flag is cleared after each click.
  if (!Handled && FListVisible && Main && !FNoClickCloseUp) CloseUp(false);
  FNoClickCloseUp = false;
}

// Dragging from the main button into the open list selects there.
void TDBGridInplaceEdit::ButtonControlMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  auto* Control = dynamic_cast<TControl*>(Sender);
  TWinControl* List = ActiveList();
  // This acts only while the list is up and the main button has mouse capture during a drag.
  if (!FListVisible || !Control || Sender != MainButton() || !List || !Control->MouseCapture())
    return;
  const TPoint P = List->ScreenToClient(Control->ClientToScreen({X, Y}));
  // For the lookup grid, only its data area counts, not the whole client area.
  const TRect Area = FEditStyle == esDataList && FDataList ? FDataList->DataRect() : List->ClientRect();
  if (!Area.Contains(P)) return;
  // WM_CANCELMODE ends the button's capture. A left-button-down at the converted point then hands
  // the drag to the list.
  Control->Perform(WM_CANCELMODE);
  List->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
}

void TDBGridInplaceEdit::ButtonControlMouseUp(TObject* Sender, TMouseButton, TShiftState, int X,
                                              int Y) {
  auto* Control = dynamic_cast<TControl*>(Sender);
  // A release outside the button clears FNoClickCloseUp, so a later main-button click can close
  // the list again.
  if (Control && (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y >= Control->ClientHeight()))
    FNoClickCloseUp = false;
}

bool TDBGridInplaceEdit::EditButtonByShortCut(TShortCut SC) {
  TColumnZk* C = CurrentColumn();
  // A zero shortcut matches nothing. A matching visible, enabled button gets a press on its upper
  // half and then a click, the same as by mouse.
  if (!C || SC == 0) return false;
  for (int I = 0; I < C->EditButtons()->Count(); ++I) {
    TEditButtonZk* B = C->EditButtons()->Items(I);
    if (B->ShortCut() != SC || !B->Visible() || !B->Enabled()) continue;
    if (std::size_t(I) + 1 >= FEditButtonControlList.size()) return false;
    TEditButtonControlZk* Control = FEditButtonControlList[std::size_t(I) + 1].EditButtonControl;
    bool AutoRepeat = false, Handled = false;
    ButtonControlDown(Control, true, AutoRepeat, Handled);
    ButtonControlClick(Control);
    return true;
  }
  return false;
}

// Up/down steps by the column's Increment; a plain column counts up with the upper half, the
// list kinds run their list forwards with the lower half.
void TDBGridInplaceEdit::StepValue(bool LowerHalf) {
  TCustomDBGridZk* G = DBGrid();
  TColumnZk* C = CurrentColumn();
  if (!G || !C || !C->CanModify(true)) return;
  // Text typed but not yet in the field goes through the grid first, so the step starts from it.
  if (C->EditText() != Text()) {
    G->FEditText = Text();
    G->UpdateData();
  }
  // Example: Increment 1, upper half, a ctCommon column steps by +1. In any other column type the
  // sign flips, so the lower half steps by -1 * -1 = +1.
  const Extended S = C->GetColumnType() == ctCommon ? 1 : -1;
  C->StepFieldValue((LowerHalf ? -C->Increment() : C->Increment()) * S);
  // The text is read back from the grid's edit text for the cell. FEditText is synced so the grid
  // holds the same text.
  SetText(G->CellEditText(G->Col(), G->Row()));
  G->FEditText = Text();
  SelectAll();
}

// --- the calculator -------------------------------------------------------------------------------

void TDBGridInplaceEdit::DropDownCalculator() {
  // The calculator is made at the first drop-down and kept. Its handle is made now when the editor
  // already has one.
  if (!FPopupCalculator) {
    FPopupCalculator = new TPopupCalculatorZk(this);
    FPopupCalculator->SetVisible(false);
    if (HandleAllocated()) FPopupCalculator->HandleNeeded();
  }
  TCustomDBGridZk* G = DBGrid();
  Variant V(0.0);
  // Empty text starts the calculator at 0.
  if (!Text().empty()) {
    try {
      V = Variant(double(StrToFloat(Text())));
    } catch (const Exception&) {
      V = Variant(0.0);   // a text that is no number yet starts the calculator at 0
    }
  }
  FPopupCalculator->SetValue(V);
  FPopupCalculator->SetFlat(G && G->Flat());
  TPoint Pos;
  PlaceDropDownUnderEdit(this, FPopupCalculator, UseRightToLeftReading() ? 1 : 0, Pos);
  FPopupCalculator->Link().Open(Pos);
  // The caret hides and the selection collapses while the calculator is open; CloseUpCalculator
  // shows the caret again.
  HideCaret(this);
  SetSelLength(0);
}

void TDBGridInplaceEdit::CloseUpCalculator(bool Accept) {
  FPopupCalculator->Link().Close();
  ShowCaret(this);
  TCustomDBGridZk* G = DBGrid();
  TColumnZk* C = CurrentColumn();
  // The calculator always closes. Only an accepted close, with the column and the field both
  // modifiable, takes the value, and only a numeric one.
  if (!Accept || !G || !C || !C->CanModify(true) || !G->CanEditModifyField()) return;
  const Variant V = static_cast<IPopupCalculatorZk*>(FPopupCalculator)->GetValue();
  if (!VarIsNumeric(V)) return;
  // Only the editor text and the grid's FEditText change here; the field is written later through
  // the grid.
  SetText(FloatToStr(Extended(V.AsDouble())));
  G->FEditText = Text();
  SelectAll();
}

bool TDBGridInplaceEdit::RouteToCalculator(TMessage& Message) {
  if (!FListVisible || !IsCalculatorStyle() || !FPopupCalculator) return false;
  if (Message.Msg != WM_KEYDOWN && Message.Msg != WM_CHAR && Message.Msg != WM_SYSKEYDOWN)
    return false;
  const Word Code = Word(Message.WParam);
  // Backspace (8), Enter (13), Esc (27) and printable codes 32 to 126 are taken; other codes go
  // the normal way.
  if (Code != 8 && Code != 13 && Code != 27 && (Code < 32 || Code > 126)) return false;
  // Characters feed the key machine; of the key presses only Esc closes it.
  if (Message.Msg == WM_CHAR || (Message.Msg == WM_KEYDOWN && Code == VK_ESCAPE))
    FPopupCalculator->Perform(Message.Msg, Message.WParam, Message.LParam);
  // Every taken message is marked handled, even one not forwarded. For example, the WM_KEYDOWN of
  // the A key stops here, while the WM_CHAR that follows goes to the calculator.
  Message.Result = 0;
  return true;
}
