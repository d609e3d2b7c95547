// Edit.cpp - TCustomEdit: the edit window's messages, keys, mouse selection, caret and painting.
#include "platform/controls/StdCtrls.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/CaretStops.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/StdCtrls_p.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"

REGISTER_CLASS(TCustomEdit) {
  Class.Property("Text", &TCustomEdit::Text, &TCustomEdit::SetText)
      .Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect, true)
      .Property("AutoSize", &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize, true)
      .Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase, ecNormal)
      .Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection, true)
      .Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength, 0)
      .Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly, false)
      .Property("OnChange", &TCustomEdit::OnChange, &TCustomEdit::SetOnChange);
}
REGISTER_CLASS(TEdit) {
  Class.Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar, Char(0))
      .Property("BorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle, bsSingle)
      .Property("Alignment", &TEdit::Alignment, &TEdit::SetAlignment, taLeftJustify);
  PublishWinControlMembers(Class);
  PublishBevelMembers(Class);
  PublishImeMembers(Class);
}

TCustomEdit::TCustomEdit(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
  SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetBorderStyle(bsSingle);
  // The base setter skips this class's SetAutoSize override, so UpdateHeight does not run here;
  // CreateWnd adjusts the height.
  TWinControl::SetAutoSize(true);   // the height follows the font once the window is made
  SetCursor(crIBeam);
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // FAlignment indexes this table directly, so its value must lie in 0..2, and the order of
  // TAlignment decides which ES_ style each alignment gets.
  static const unsigned AlignStyles[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
  Params.Style |= ES_AUTOHSCROLL | AlignStyles[FAlignment];
  if (FMultiLine) Params.Style |= ES_MULTILINE;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  if (FEngine.CharCase() == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (FEngine.CharCase() == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (FPasswordChar) Params.Style |= ES_PASSWORD;
}

// --- properties -----------------------------------------------------------------------------------

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  // The engine may rewrite the stored text for the new case. A change is reported only when the
  // text really differs, and it counts as a program change, not a user edit.
  if (FEngine.CharCase() == Value) return;
  String Before = FEngine.Text();
  FEngine.SetCharCase(Value);
  if (FEngine.Text() != Before) TextChanged(false);
}

void TCustomEdit::SetHideSelection(bool Value) {
  FHideSelection = Value;
  Invalidate();
}

// A negative MaxLength is stored as 0. EM_GETLIMITTEXT then reports 0x7FFFFFFE in place of 0.
void TCustomEdit::SetMaxLength(int Value) { Perform(EM_LIMITTEXT, WPARAM(std::max(Value, 0))); }

// These setters go through the edit messages, so a property and a message sent by other code
// change the same state in DefaultHandler.
void TCustomEdit::SetPasswordChar(Char Value) { Perform(EM_SETPASSWORDCHAR, Value); }

void TCustomEdit::SetReadOnly(bool Value) { Perform(EM_SETREADONLY, Value ? 1 : 0); }

void TCustomEdit::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  FScrollX = 0;
  Invalidate();
}

void TCustomEdit::SetSelStart(int Value) { Perform(EM_SETSEL, WPARAM(Value), LPARAM(Value)); }

// The start is kept and a negative length counts as 0. Example: SelStart 3 and Value 4 send
// EM_SETSEL(3, 7).
void TCustomEdit::SetSelLength(int Value) {
  const int Start = SelStart();
  Perform(EM_SETSEL, WPARAM(Start), LPARAM(Start + std::max(Value, 0)));
}

void TCustomEdit::SetSelText(const String& Value) {
  Perform(EM_REPLACESEL, 0, LPARAM(&Value));
}

void TCustomEdit::Clear() { SetText(String()); }

String TCustomEdit::GetText() const { return FEngine.Text(); }

// Scrolling starts over from the left. The new text is reported as a program change, which still
// raises OnChange.
void TCustomEdit::SetWindowText(const String& Value) {
  FEngine.SetText(Value);
  FScrollX = 0;
  TextChanged(false);
}

// --- change notices ---------------------------------------------------------------------------

void TCustomEdit::Change() {
  RaiseEvent(this, FOnChange, this);
}

// FUserChanges counts only edits made from keys, mouse or clipboard. The caret is placed and the
// edit repainted before the notice. The notice goes straight to this control, where Dispatch turns
// EN_CHANGE into Change and OnChange, so every text change raises the event.
void TCustomEdit::TextChanged(bool User) {
  if (User) ++FUserChanges;
  SelectionChanged();
  // The native edit tells its parent, which reflects the notice back as CN_COMMAND.
  Perform(CN_COMMAND, MAKEWPARAM(0, EN_CHANGE), LPARAM(this));
}

void TCustomEdit::SelectionChanged() {
  UpdateCaret();
  Invalidate();
}

// --- messages ----------------------------------------------------------------------------------

void TCustomEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == EN_CHANGE) Change();
      return;
    case WM_GETDLGCODE:
      // A multi-line edit also asks for all keys, so keys that would otherwise move focus in a
      // dialog reach it.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
      if (FMultiLine) Message.Result |= DLGC_WANTALLKEYS;
      return;
    case WM_SETFOCUS:
      // The base runs first, so Focused() already reflects the new focus. The caret is one pixel
      // wide and as tall as the font.
      TWinControl::Dispatch(Message);
      if (Focused()) {
        CreateCaret(this, 1, FontHeight());
        UpdateCaret();
        ShowCaret(this);
        Invalidate();
      }
      return;
    case WM_KILLFOCUS:
      TWinControl::Dispatch(Message);
      // The caret is destroyed only when this edit owns it, so another control's caret survives.
      if (GetCaretState().Owner == this) DestroyCaret();
      FSelecting = false;
      Invalidate();
      return;
    case WM_SIZE:
      TWinControl::Dispatch(Message);
      // Without a set formatting rectangle, a resize resets scrolling; UpdateCaret then scrolls
      // back as far as the caret needs.
      if (!FHasEditRect) FScrollX = 0;
      UpdateCaret();
      return;
    case WM_LBUTTONDBLCLK:
      TWinControl::Dispatch(Message);
      // FSelecting is cleared, so mouse moves after the double click do not extend the word
      // selection.
      FEngine.SelectWordAt(CharFromPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}));
      FSelecting = false;
      SelectionChanged();
      return;
    case WM_LBUTTONUP:
      FSelecting = false;
      TWinControl::Dispatch(Message);
      return;
    default:
      TWinControl::Dispatch(Message);
  }
}

// The native edit window: text, selection and the edit messages.
void TCustomEdit::DefaultHandler(TMessage& Message) {
  // Text messages carry a String pointer, not a character buffer. WM_GETTEXT with a null LParam
  // only returns the length.
  switch (Message.Msg) {
    case WM_GETTEXT:
      if (Message.LParam) *reinterpret_cast<String*>(Message.LParam) = WindowText();
      Message.Result = LRESULT(WindowText().size());
      return;
    case WM_SETTEXT:
      SetWindowText(Message.LParam ? *reinterpret_cast<const String*>(Message.LParam) : String());
      Message.Result = 1;
      return;
    case WM_KEYDOWN:
      EditKeyDown(Word(Message.WParam), KeyDataToShiftState(Message.LParam) + KeyboardStateToShiftState());
      return;
    case WM_CHAR:
      EditChar(Char(Message.WParam));
      return;
    case WM_CUT: EditCut(); return;
    case WM_COPY: EditCopy(); return;
    case WM_PASTE: EditPaste(); return;
    case WM_CLEAR: EditClear(); return;
    case WM_UNDO:
    case EM_UNDO:
      // Undo is refused when read-only. A successful undo counts as a user change.
      Message.Result = !FReadOnly && FEngine.Undo();
      if (Message.Result) TextChanged(true);
      return;
    case EM_CANUNDO: Message.Result = FEngine.CanUndo(); return;
    case EM_EMPTYUNDOBUFFER: FEngine.EmptyUndoBuffer(); return;
    case EM_GETSEL: {
      const int Start = FEngine.SelStart(), End = FEngine.SelEnd();
      // Each end is written through its pointer only when one is given. The packed result keeps
      // just the low 16 bits of each.
      if (Message.WParam) *reinterpret_cast<int*>(Message.WParam) = Start;
      if (Message.LParam) *reinterpret_cast<int*>(Message.LParam) = End;
      Message.Result = MAKELPARAM(Start, End);
      return;
    }
    case EM_SETSEL:
      FEngine.SetSel(int(std::intptr_t(Message.WParam)), int(Message.LParam));
      SelectionChanged();
      return;
    case EM_REPLACESEL: {
      const String* S = reinterpret_cast<const String*>(Message.LParam);
      // A replacement made by message counts as a program change. WParam goes to ReplaceSel as a
      // flag.
      if (FEngine.ReplaceSel(S ? *S : String(), Message.WParam != 0)) TextChanged(false);
      return;
    }
    case EM_GETMODIFY: Message.Result = FEngine.Modified(); return;
    case EM_SETMODIFY: FEngine.SetModified(Message.WParam != 0); return;
    case EM_LIMITTEXT: FEngine.SetMaxLength(int(Message.WParam)); return;
    case EM_GETLIMITTEXT:
      Message.Result = FEngine.MaxLength() ? FEngine.MaxLength() : 0x7FFFFFFE;
      return;
    case EM_SETREADONLY:
      FReadOnly = Message.WParam != 0;
      Message.Result = 1;
      Invalidate();
      return;
    case EM_SETPASSWORDCHAR:
      FPasswordChar = Char(Message.WParam);
      Invalidate();
      return;
    case EM_GETPASSWORDCHAR: Message.Result = FPasswordChar; return;
    case EM_SETMARGINS:
      // Each margin changes only when its flag is set: the left margin comes from the low word,
      // the right from the high word.
      if (Message.WParam & EC_LEFTMARGIN) FLeftMargin = LOWORD(Message.LParam);
      if (Message.WParam & EC_RIGHTMARGIN) FRightMargin = HIWORD(Message.LParam);
      SelectionChanged();
      return;
    case EM_GETMARGINS: Message.Result = MAKELPARAM(FLeftMargin, FRightMargin); return;
    case EM_GETRECT:
      if (Message.LParam) *reinterpret_cast<TRect*>(Message.LParam) = EditRect();
      return;
    case EM_SETRECT:
    case EM_SETRECTNP:
      // The formatting rectangle only counts for multi-line edits, as in the native window:
      // the memo, or an edit created with ES_MULTILINE (editors with buttons, the grid's cell
      // editor), which keeps its single line otherwise.
      if (FMultiLine || (WindowStyle() & ES_MULTILINE)) {
        // A null LParam drops the set rectangle, and the edit goes back to DefaultEditRect.
        FHasEditRect = Message.LParam != 0;
        if (FHasEditRect) FEditRect = *reinterpret_cast<const TRect*>(Message.LParam);
        FScrollX = 0;
        SelectionChanged();
      }
      return;
    case EM_SCROLLCARET: UpdateCaret(); Invalidate(); return;
    case EM_CHARFROMPOS:
      Message.Result = CharFromPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      return;
    case EM_POSFROMCHAR: {
      TPoint P = PosFromChar(int(Message.WParam));
      Message.Result = MAKELPARAM(P.X, P.Y);
      return;
    }
    // This edit always reports a single line.
    case EM_GETLINECOUNT: Message.Result = 1; return;
    default:
      TWinControl::DefaultHandler(Message);
  }
}

// --- keys ----------------------------------------------------------------------------------------

void TCustomEdit::EditKeyDown(Word Key, TShiftState Shift) {
  // Arrow, Home and End moves break out to SelectionChanged. Delete and Insert return at once,
  // since TextChanged or the performed message updates the view. Shift+Delete cuts, Ctrl+Insert
  // copies and Shift+Insert pastes; Ctrl is passed to DeleteForward.
  const bool S = Shift.Contains(ssShift), C = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END: MoveCaretOnScreen(Key, S, C); break;
    case VK_DELETE:
      if (S) {
        Perform(WM_CUT);
        return;
      }
      if (!FReadOnly && FEngine.DeleteForward(C)) TextChanged(true);
      return;
    case VK_INSERT:
      if (C) Perform(WM_COPY);
      else if (S) Perform(WM_PASTE);
      return;
    default: return;
  }
  SelectionChanged();
}

// The arrow keys move the caret through the places of its line as they stand on the screen, so
// Right always moves it right, through runs of either direction; Ctrl stops only where a word
// starts. Home and End go to the end of the line the reading starts from and to the other one.
void TCustomEdit::MoveCaretOnScreen(Word Key, bool Shift, bool Ctrl) {
  const int Caret = FEngine.Caret();
  const std::vector<TCaretStop> Stops = CaretLineStops(Caret);
  if (Stops.empty()) return;
  const bool RightToLeft = LineReadsRightToLeft();
  if (Key == VK_HOME || Key == VK_END) {
    // Example: Home in a left-to-right line takes the first stop; Home in a right-to-left line
    // takes the last, which is the right end on screen.
    const bool LeftEnd = (Key == VK_HOME) != RightToLeft;
    FEngine.MoveCaret(LeftEnd ? Stops.front().Index : Stops.back().Index, Shift);
    return;
  }
  const int Dir = Key == VK_RIGHT ? 1 : -1;
  // Ties go to the lower place. With stops at indexes 0, 2 and 3, index 1 is as near to 0 as to 2,
  // so it counts as place 0.
  const auto PlaceOf = [&](int Index) {
    // A position inside a cluster counts as the nearest place in the text.
    int Best = 0;
    for (size_t I = 1; I < Stops.size(); ++I)
      if (std::abs(Stops[I].Index - Index) < std::abs(Stops[size_t(Best)].Index - Index)) Best = int(I);
    return Best;
  };
  if (!Shift && !Ctrl && FEngine.SelLength() > 0) {
    // A selection collapses to its end on the side of the arrow.
    const int A = CaretStopOf(Stops, FEngine.Anchor()), B = CaretStopOf(Stops, Caret);
    int To = Dir > 0 ? FEngine.SelEnd() : FEngine.SelStart();
    if (A >= 0 && B >= 0) To = Stops[size_t(Dir > 0 ? std::max(A, B) : std::min(A, B))].Index;
    FEngine.MoveCaret(To, false);
    return;
  }
  int Next = PlaceOf(Caret) + Dir;
  const auto WordStop = [&](int I) {
    return I == 0 || I + 1 == int(Stops.size()) || FEngine.IsWordStart(Stops[size_t(I)].Index);
  };
  while (Ctrl && Next >= 0 && Next < int(Stops.size()) && !WordStop(Next)) Next += Dir;
  if (Next >= 0 && Next < int(Stops.size())) {
    FEngine.MoveCaret(Stops[size_t(Next)].Index, Shift);
    return;
  }
  // The argument is true when the move goes forward in reading order: Right in a left-to-right
  // line, Left in a right-to-left one. A negative answer leaves the caret where it is.
  const int Beyond = PositionBeyondLine(Caret, (Dir > 0) != RightToLeft);
  if (Beyond >= 0) FEngine.MoveCaret(Beyond, Shift);
}

// The index is ignored: the single line is the whole display text. The font is copied in first
// because the stops are measured on the canvas.
std::vector<TCaretStop> TCustomEdit::CaretLineStops(int) {
  FCanvas->Font()->Assign(Font());
  return CaretStopsOfText(FCanvas.get(), DisplayText(), UseRightToLeftReading());
}

bool TCustomEdit::LineReadsRightToLeft() { return UseRightToLeftReading(); }

std::vector<int> TCustomEdit::CharCellsOnScreen() {
  FCanvas->Font()->Assign(Font());
  return CharCellsOfText(FCanvas.get(), DisplayText(), UseRightToLeftReading());
}

bool TCustomEdit::CaretAtLineEdge(Word Key) {
  const int Start = SelStart(), End = Start + SelLength();
  // A partial selection never counts as at the edge, but a whole selection does. Example: all text
  // selected with the caret at the end, Right gives true. A line with no stops always counts as at
  // the edge.
  if (Start != End && !(Start == 0 && End == int(WindowText().size()))) return false;
  const int Caret = FEngine.Caret();
  const std::vector<TCaretStop> Stops = CaretLineStops(Caret);
  if (Stops.empty()) return true;
  bool RightEnd = Key == VK_RIGHT;
  if (Key == VK_HOME || Key == VK_END) RightEnd = (Key == VK_END) != LineReadsRightToLeft();
  return Caret == (RightEnd ? Stops.back() : Stops.front()).Index;
}

void TCustomEdit::EditChar(Char C) {
  switch (C) {
    case 1: SelectAll(); return;               // Ctrl+A
    case 3: Perform(WM_COPY); return;          // Ctrl+C
    case 22: Perform(WM_PASTE); return;        // Ctrl+V
    case 24: Perform(WM_CUT); return;          // Ctrl+X
    case 26: Perform(WM_UNDO); return;         // Ctrl+Z
    case VK_BACK:
      if (!FReadOnly && FEngine.DeleteBackward(KeyboardStateToShiftState().Contains(ssCtrl)))
        TextChanged(true);
      return;
    default: break;
  }
  // Other control characters are dropped. A character the engine refuses to type gives a beep.
  if (C < u' ' || FReadOnly) return;
  if (FEngine.TypeChar(C)) TextChanged(true);
  else MessageBeep(0);
}

// --- clipboard -----------------------------------------------------------------------------------

void TCustomEdit::EditCopy() {
  // With a password character, copy and cut do nothing, so the hidden text never reaches the
  // clipboard.
  if (FPasswordChar || FEngine.SelLength() == 0) return;
  SetClipboardText(FEngine.SelText());
}

void TCustomEdit::EditCut() {
  if (FPasswordChar) return;
  EditCopy();
  EditClear();
}

void TCustomEdit::EditPaste() {
  if (FReadOnly) return;
  String S = ClipboardText();
  if (!FMultiLine) {
    // A single line takes the clipboard text up to its first line break.
    size_t Break = S.find_first_of(u"\r\n");
    // Example: "ab\r\ncd" pastes as "ab" in a single-line edit.
    if (Break != String::npos) S.resize(Break);
  }
  if (FEngine.ReplaceSel(S)) TextChanged(true);
}

void TCustomEdit::EditClear() {
  if (FReadOnly || FEngine.SelLength() == 0) return;
  if (FEngine.ReplaceSel(String())) TextChanged(true);
}

// --- focus and mouse --------------------------------------------------------------------------

void TCustomEdit::DoEnter() {
  // A press of the left button selects by itself; AutoSelect waits for keyboard entry.
  if (FAutoSelect && !ControlState().Contains(csLButtonDown)) SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    // Focus comes first, so WM_SETFOCUS makes the caret before it is moved. Shift extends the
    // selection from its anchor.
    if (CanFocus() && !Focused()) SetFocus();
    FEngine.MoveCaret(CharFromPos({X, Y}), Shift.Contains(ssShift));
    FSelecting = true;
    SelectionChanged();
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
  // The selection grows only while the left button is held after a press that started selecting in
  // this edit.
  if (FSelecting && Shift.Contains(ssLeft)) {
    FEngine.MoveCaret(CharFromPos({X, Y}), true);
    SelectionChanged();
  }
  TWinControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::SetAutoSize(bool Value) {
  if (AutoSize() == Value) return;
  TWinControl::SetAutoSize(Value);
  UpdateHeight();
}

// Only an edit with a single border sizes itself (a borderless one is usually an in-place
// editor, sized by its owner).
bool TCustomEdit::FollowsFont() const { return AutoSize() && BorderStyle() == bsSingle; }

void TCustomEdit::UpdateHeight() {
  // csFixedHeight follows FollowsFont, so an edit that does not follow the font can be sized
  // freely.
  if (FollowsFont()) {
    SetControlStyle(ControlStyle() + TControlStyle{csFixedHeight});
    AdjustHeight();
  } else {
    SetControlStyle(ControlStyle() - TControlStyle{csFixedHeight});
  }
}

void TCustomEdit::AdjustHeight() {
  FCanvas->Font()->Assign(Font());
  // Example: SM_CYBORDER 1 with Ctl3D gives a border of 8; with tmHeight 13, the height is 21, the
  // constructor's default.
  const int Border = GetSystemMetrics(SM_CYBORDER) * (Ctl3D() ? 8 : 6);
  SetHeight(FCanvas->TextMetrics().tmHeight + Border);
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  if (FollowsFont()) AdjustHeight();
}

void TCustomEdit::FontChanged() {
  TWinControl::FontChanged();
  if (FollowsFont()) AdjustHeight();
  // The caret is made again at the new font height only when this edit owns it.
  if (GetCaretState().Owner == this) {
    CreateCaret(this, 1, FontHeight());
    ShowCaret(this);
  }
  SelectionChanged();
}

// --- geometry ----------------------------------------------------------------------------------

TRect TCustomEdit::DefaultEditRect() const {
  // The right edge is clamped to the left edge, so margins wider than the client give an empty
  // rectangle, never a negative width.
  TRect R = ClientRect();
  R.Left += FLeftMargin;
  R.Right -= FRightMargin;
  R.Top += 1;
  if (R.Right < R.Left) R.Right = R.Left;
  return R;
}

TRect TCustomEdit::EditRect() const { return FHasEditRect ? FEditRect : DefaultEditRect(); }

int TCustomEdit::FontHeight() {
  FCanvas->Font()->Assign(Font());
  return FCanvas->TextHeight(u"Wg");
}

String TCustomEdit::DisplayText() const {
  // One password character stands in for each character, so widths and caret places match the
  // masked text on screen.
  if (FPasswordChar) return String(WindowText().size(), FPasswordChar);
  return WindowText();
}

// X of the caret before character Index in client coordinates (before scrolling is applied:
// FScrollX subtracted); in text with right-to-left runs, where that character stands on screen.
int TCustomEdit::TextOffset(int Index) {
  const String Text = DisplayText();
  // Out-of-range indexes are clamped to the text, so 0 and the length are the extreme caret
  // places.
  Index = std::clamp(Index, 0, int(Text.size()));
  return TextLeft() + CaretXInText(FCanvas.get(), Text, Index, UseRightToLeftReading());
}

// X of the text's left edge in client coordinates, before scrolling; assigns the font.
int TCustomEdit::TextLeft() {
  FCanvas->Font()->Assign(Font());
  const int Width = FCanvas->TextWidth(DisplayText());
  const TRect R = EditRect();
  int Start = R.Left;
  // Only text narrower than the rectangle is aligned; wider text starts at the left edge and
  // scrolls. Example: R.Left 2, width 100 and text 40 wide give 32 when centered. Right alignment
  // leaves one pixel for the caret.
  if (Width < R.Width()) {
    // Mirrored alignment puts left-justified text on the right and the other way round.
    TAlignment Alignment = FAlignment;
    if (UseRightToLeftAlignment() && Alignment != taCenter)
      Alignment = Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
    if (Alignment == taCenter) Start = R.Left + (R.Width() - Width) / 2;
    else if (Alignment == taRightJustify) Start = R.Right - Width - 1;
  }
  return Start;
}

int TCustomEdit::CharFromPos(TPoint P) {
  const int Start = TextLeft();
  // The client X becomes a text X: scrolling is added back and the text's start is subtracted.
  return CharIndexAtX(FCanvas.get(), DisplayText(), P.X + FScrollX - Start, UseRightToLeftReading());
}

TPoint TCustomEdit::PosFromChar(int Index) { return {TextOffset(Index) - FScrollX, EditRect().Top}; }

void TCustomEdit::UpdateCaret() {
  // Scroll sideways so the caret stays inside the formatting rectangle.
  const TRect R = EditRect();
  const int X = TextOffset(FEngine.Caret());
  // Example: rectangle 2..100, caret X 130 and FScrollX 0; 130 is past 99, so FScrollX becomes 31
  // and the caret is drawn at 99. Scrolling never goes below 0.
  if (X - FScrollX > R.Right - 1) FScrollX = X - R.Right + 1;
  if (X - FScrollX < R.Left) FScrollX = X - R.Left;
  if (FScrollX < 0) FScrollX = 0;
  if (GetCaretState().Owner == this) SetCaretPos(X - FScrollX, R.Top);
}

// --- painting ------------------------------------------------------------------------------------

void TCustomEdit::PaintWindow(HDC DC) {
  // The whole client is filled, then drawing is clipped to the formatting rectangle, so scrolled
  // text stays out of the margins. RestoreDC(-1) undoes the clip. The selection shows only when
  // focused or when HideSelection is off, and a disabled edit draws in gray.
  TCanvasPaintScope Scope(FCanvas.get(), DC, Font(), Color());
  TCanvas* C = FCanvas.get();
  const bool Enabled = IsEnabledInTree();
  C->FillRect(ClientRect());
  const TRect R = EditRect();
  C->SaveDC();
  C->IntersectClipRect(R);
  const String Text = DisplayText();
  const int Y = R.Top;
  const bool ShowSelection = FEngine.SelLength() > 0 && (Focused() || !FHideSelection);
  const int Left = TextLeft() - FScrollX;
  PaintTextWithSelection(C, Text, Left, Y, C->TextHeight(u"Wg"), ShowSelection ? FEngine.SelStart() : 0,
                         ShowSelection ? FEngine.SelEnd() : 0, Enabled ? Font()->Color() : clGrayText,
                         UseRightToLeftReading());
  C->RestoreDC(-1);
}
