// GridsZkEdit.cpp - TInplaceEdit, the text editor the grid places over its current cell, and
// the grid's side of editing: when the editor exists, shows and moves, and where its text goes.
#include "gridlib/grid/GridsZk.h"

#include "gridlib/grid/GridsZk_p.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

// --- TInplaceEdit ---------------------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetBorderStyle(bsNone);
  SetDoubleBuffered(false);
  SetMultiLine(true);
  SetVisible(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  Params.Style |= ES_MULTILINE;
}

// Both positions lie past the end of the text and the end of -1 means the text's end, so the
// selection collapses to a caret after the last character.
void TInplaceEdit::Deselect() { Perform(EM_SETSEL, 0x7FFFFFFF, -1); }

// The editor is first validated and then invalidated with erase, so any pending partial paint
// becomes one full repaint. The grid area under the editor is then invalidated without erase.
void TInplaceEdit::Invalidate() {
  if (!HandleAllocated()) return;
  ::ValidateRect(this, nullptr);
  ::InvalidateRect(this, nullptr, true);
  if (!FGrid || !FGrid->HandleAllocated()) return;
  TRect R = ClientRect();
  // ClientRect is relative to the editor, so it is shifted by the editor's position to get the
  // same area in grid coordinates.
  OffsetRect(R, Left(), Top());
  ::ValidateRect(FGrid, &R);
  ::InvalidateRect(FGrid, &R, false);
}

// The grid area is invalidated before hiding so the cell underneath repaints. Focus is read before
// SetWindowPos, because hiding a focused window takes the focus away. Focus then goes back to the
// grid only if the editor had it.
void TInplaceEdit::Hide() {
  if (!HandleAllocated() || !Visible()) return;
  Invalidate();
  const bool HadFocus = Focused();
  SetWindowPos(this, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
  if (HadFocus && FGrid && FGrid->CanFocus()) ::SetFocus(FGrid);
}

bool TInplaceEdit::PosEqual(const TRect& R) const { return BoundsRect() == R; }

bool TInplaceEdit::EditorVisible() const { return HandleAllocated() && Visible(); }

// Does nothing while the editor is hidden or cannot take focus, so callers may call it
// unconditionally.
void TInplaceEdit::SetFocus() {
  if (EditorVisible() && CanFocus()) TCustomMaskEdit::SetFocus();
}

// An empty location, such as a cell scrolled out of view, hides the editor. Otherwise the old area
// is invalidated, the window is moved and shown, and the area is invalidated again when the editor
// was hidden before or Redraw was asked for. Focus moves into the editor only when the grid holds
// it.
void TInplaceEdit::PlaceEditor(const TRect& Loc, bool Redraw) {
  if (Loc.IsEmpty()) {
    Hide();
    return;
  }
  // SetWindowPos needs a real window, so the handle is created here if it does not exist yet.
  HandleNeeded();
  Redraw = Redraw || !Visible();
  Invalidate();
  SetWindowPos(this, HWND_TOP, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(),
               SWP_SHOWWINDOW | SWP_NOREDRAW);
  EditorBoundsChanged();
  if (Redraw) Invalidate();
  if (FGrid && FGrid->Focused()) SetFocus();
}

void TInplaceEdit::EditorBoundsChanged() {
  // The formatting rectangle is inset 2 pixels on the left, top and right. A 100x20 editor gets
  // (2,2,98,20). This relies on the multi-line style set in CreateParams.
  TRect R = Rect(2, 2, Width() - 2, Height());
  Perform(EM_SETRECTNP, 0, LPARAM(&R));
  // Keeps the caret visible after the formatting rectangle changed.
  Perform(EM_SCROLLCARET, 0, 0);
}

void TInplaceEdit::ReloadContents() {
  // Text is emptied before the mask changes, so the new mask is never applied to the previous
  // cell's text. FGrid is used without a check and must be attached.
  SetText(u"");
  SetEditMask(FGrid->CellEditMask(FGrid->Col(), FGrid->Row()));
  SetText(FGrid->CellEditText(FGrid->Col(), FGrid->Row()));
  SetMaxLength(FGrid->EditorTextLimit());
}

// Without a grid the editor is read-only.
bool TInplaceEdit::EditCanModify() { return FGrid && FGrid->EditorMayModify(); }

// The grid handles the key as if it had been pressed on the grid. Setting Key to 0 stops the
// edit's own handling and the rest of KeyDown.
void TInplaceEdit::SendToGrid(Word& Key, TShiftState Shift) {
  FGrid->KeyDown(Key, Shift);
  Key = 0;
}

// Without a grid this is a plain mask edit.
void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!FGrid) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    return;
  }
  const bool Ctrl = Shift.Contains(ssCtrl);
  const bool Always = FGrid->Options().Contains(goAlwaysShowEditor);
  switch (Key) {
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) SendToGrid(Key, Shift);
      break;
    // These keys would move the caret between lines in a multi-line edit, so they always go to the
    // grid to move between cells.
    case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_UP: case VK_DOWN:
      SendToGrid(Key, Shift);
      break;
    case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
      // Only once the caret can go no further that way on the screen: the grid then moves to
      // the cell on that side.
      if (Always && (Ctrl || CaretAtLineEdge(Key))) SendToGrid(Key, Shift);
      break;
    case VK_INSERT:
      // A bare Insert goes to the grid. Shift+Insert is swallowed while the cell may not be
      // modified.
      if (Shift.Empty()) SendToGrid(Key, Shift);
      else if (Shift == TShiftState{ssShift} && !FGrid->EditorMayModify()) Key = 0;
      break;
    case VK_DELETE:
      // Ctrl+Delete goes to the grid. A plain Delete is swallowed while the cell may not be
      // modified.
      if (Ctrl) SendToGrid(Key, Shift);
      else if (!FGrid->EditorMayModify()) Key = 0;
      break;
    case VK_F2:
      // The grid's OnKeyDown handler sees F2 first. If it leaves the key unchanged, the selection
      // collapses and F2 reaches neither the second handler call nor the edit.
      if (FGrid->OnKeyDown()) FGrid->OnKeyDown()(FGrid, Key, Shift);
      if (Key == VK_F2) {
        Deselect();
        return;
      }
      break;
    default: break;
  }
  if (Key == 0) return;
  // Keys still alive pass through the grid's OnKeyDown handler before the edit's own handling.
  if (FGrid->OnKeyDown()) FGrid->OnKeyDown()(FGrid, Key, Shift);
  if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  // Key releases go only to the grid, never to the base edit.
  if (FGrid) FGrid->KeyUp(Key, Shift);
}

void TInplaceEdit::KeyPress(Char& Key) {
  if (!FGrid) {
    TCustomMaskEdit::KeyPress(Key);
    return;
  }
  // The grid sees the character first and may replace or clear it. A printable character the grid
  // rejects is dropped with a beep.
  FGrid->KeyPress(Key);
  if (Key >= 32 && !FGrid->EditorAcceptsChar(Key)) {
    Key = 0;
    MessageBeep(0);
  }
  switch (Key) {
    case u'\r': {
      int Start = 0, End = 0;
      Perform(EM_GETSEL, WPARAM(&Start), LPARAM(&End));
      // Enter toggles the selection: when all text is selected the caret moves to the end,
      // otherwise all text is selected. Enter itself never reaches the edit.
      if (Start == 0 && End == int(EditText().size())) Deselect();
      else SelectAll();
      Key = 0;
      break;
    }
    case u'\t': case 27: Key = 0; break;
    default:
      // Character codes 8, 22 and 24 and every code from 32 up are dropped while the cell may not
      // be modified.
      if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !FGrid->EditorMayModify()) Key = 0;
  }
  if (Key != 0) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEdit::DblClick() {
  if (FGrid) FGrid->DblClick();
}

bool TInplaceEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // Wheel input scrolls the grid, not the edit's text.
  return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos)
               : TCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TInplaceEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_SHOWINGCHANGED: return;   // the grid shows and hides the window itself
    case WM_GETDLGCODE:
      TCustomMaskEdit::Dispatch(Message);
      // With goTabs the edit asks for Tab, so Tab reaches KeyDown and goes to the grid instead of
      // moving focus in the dialog.
      if (FGrid && FGrid->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
      return;
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
      // Paste, cut and clear run only while the cell may be modified, so the clipboard cannot
      // change a read-only cell.
      if (FGrid && FGrid->EditorMayModify()) TCustomMaskEdit::Dispatch(Message);
      return;
    case CN_COMMAND:
      TCustomMaskEdit::Dispatch(Message);
      if (FGrid && HIWORD(Message.WParam) == EN_CHANGE)
        FGrid->Perform(WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), LPARAM(static_cast<TWinControl*>(this)));
      return;
    default: TCustomMaskEdit::Dispatch(Message);
  }
}

void TInplaceEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SETFOCUS) {
    TCustomForm* Form = ::GetParentForm(this);
    // The form's focused control is set to the grid. If the form refuses, the focus message is
    // dropped.
    if (Form && FGrid && !Form->SetFocusedControl(FGrid)) return;
  }
  if (Message.Msg == WM_LBUTTONDOWN) {
    // FClickTime is set by the grid on its own button press. A press on the editor within the
    // double-click time of it becomes a double click. The unsigned difference still works when the
    // message time wraps around.
    if (unsigned(GetMessageTime() - FClickTime) < GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
    FClickTime = 0;
  }
  TCustomMaskEdit::WndProc(Message);
}

// --- the grid's side ------------------------------------------------------------------------------

bool TCustomGridZk::EditorAcceptsChar(Char) { return true; }
// Set by LoadEditor each time the editor is loaded for a cell.
bool TCustomGridZk::EditorMayModify() { return FCanEditModify; }

bool TCustomGridZk::EditorMayShow() {
  // Row selection rules out editing. Unless goAlwaysShowEditor is set, the grid must also be
  // active.
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode &&
         HandleAllocated() && (FOptions.Contains(goAlwaysShowEditor) || GridIsActive());
}

// Defaults of the base grid: an empty mask and empty text, no length limit value other than 0, and
// stored text discarded. Derived grids override these to supply and keep cell text.
TInplaceEdit* TCustomGridZk::MakeEditor() { return new TInplaceEdit(this); }
int TCustomGridZk::EditorTextLimit() { return 0; }
String TCustomGridZk::CellEditMask(int, int) { return {}; }
String TCustomGridZk::CellEditText(int, int) { return {}; }
void TCustomGridZk::TakeEditText(int, int, const String&) {}

bool TCustomGridZk::EnsureEditor() {
  // Returns true only when the editor was created now, which tells RefreshEditor it must load
  // contents. Attaching the grid comes first because ReloadContents reads from it.
  if (FInplaceEdit) return false;
  FInplaceEdit = MakeEditor();
  FInplaceEdit->AttachGrid(this);
  FInplaceEdit->Font()->Assign(Font());
  FInplaceEdit->SetParent(this);
  return true;
}

namespace {

// Records which cell the editor holds, because StoreEditorText later writes the text back to that
// cell and not to the current one. A text limit of -1 marks the cell read-only.
void LoadEditor(TCustomGridZk* Grid, TInplaceEdit* Edit, int& Col, int& Row, bool& CanModify) {
  Col = Grid->Col();
  Row = Grid->Row();
  Edit->ReloadContents();
  // The edit keeps no negative length: the grid's own answer says whether text may change.
  CanModify = Grid->EditorTextLimit() != -1;
  Edit->SelectAll();
}

}  // namespace

// A new editor is loaded. An existing one is reloaded only when the current cell differs from the
// loaded cell, and that cell's text is stored first. The second EditorMayShow check runs after
// grid code that storing and loading call.
void TCustomGridZk::RefreshEditor() {
  if (!EditorMayShow()) return;
  if (EnsureEditor()) {
    LoadEditor(this, FInplaceEdit, FInplaceCol, FInplaceRow, FCanEditModify);
  } else if (FCurrent.X != FInplaceCol || FCurrent.Y != FInplaceRow) {
    StoreAndHideEditor();
    LoadEditor(this, FInplaceEdit, FInplaceCol, FInplaceRow, FCanEditModify);
  }
  if (EditorMayShow()) {
    FInplaceEdit->Move(EditorCellRect(FCurrent.X, FCurrent.Y));
  }
}

TRect TCustomGridZk::EditorCellRect(int ACol, int ARow) { return CellRect(ACol, ARow); }

// Content moved under a mouse that stayed still, so the hot-tracked cell is recomputed from the
// cursor position.
void TCustomGridZk::UpdateEditorPos() {
  if (FEditorMode && FInplaceEdit) {
    FInplaceEdit->UpdateLoc(EditorCellRect(FCurrent.X, FCurrent.Y));
  }
  if (!HandleAllocated()) return;
  TPoint P;
  GetCursorPos(P);
  P = ScreenToClient(P);
  UpdateHotTrackCell(P.X, P.Y);
}

void TCustomGridZk::StoreEditorText() {
  // A column or row of -1 means no cell is loaded and nothing is written. Called on every editor
  // change and before hiding.
  if (FInplaceCol != -1 && FInplaceRow != -1 && FInplaceEdit)
    TakeEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGridZk::StoreAndHideEditor() {
  if (!FInplaceEdit) return;
  // The loaded cell is forgotten and the editor hidden whether storing succeeds or throws. A
  // failing store still closes the editor and passes the exception on.
  try {
    StoreEditorText();
  } catch (...) {
    FInplaceCol = FInplaceRow = -1;
    FInplaceEdit->Hide();
    throw;
  }
  FInplaceCol = FInplaceRow = -1;
  FInplaceEdit->Hide();
}

void TCustomGridZk::CloseEditor() {
  // Mode is cleared first, so later RefreshEditor calls do not show the editor again.
  FEditorMode = false;
  StoreAndHideEditor();
}

void TCustomGridZk::OpenEditor() {
  FEditorMode = true;
  RefreshEditor();
}

void TCustomGridZk::OpenEditorWithChar(Char Ch) {
  OpenEditor();
  // Posted rather than sent, so the character arrives after the editor is shown and focused. It
  // passes through the editor's KeyPress, including the read-only check.
  if (FInplaceEdit) PostMessage(FInplaceEdit, WM_CHAR, Ch, 0);
}

void TCustomGridZk::ReloadEditor() {
  // With no cell loaded, StoreEditorText writes nothing, so pending text is dropped and the
  // current cell's contents are loaded fresh.
  FInplaceCol = FInplaceRow = -1;
  RefreshEditor();
}

void TCustomGridZk::SetEditorMode(bool Value) {
  if (Value) {
    OpenEditor();
    // LoadEditor selected all text; here the caret goes to the end instead.
    if (FInplaceEdit) FInplaceEdit->Deselect();
  } else {
    CloseEditor();
  }
}
