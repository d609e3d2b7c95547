// DBCtrlsZkEditInput.cpp - the data-aware edit's keys and messages: the in-place routing to the
// holder, the key steps, the MRU routing, focus loss and cancel mode, and the edit window's
// default handling.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/LongTextRefusal.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "gridlib/toolkit/MRUListboxZk.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

namespace {

bool IsKeyMessage(unsigned Msg) {
  return Msg == WM_KEYDOWN || Msg == WM_CHAR || Msg == WM_SYSKEYDOWN;
}

bool IsMouseButtonMessage(unsigned Msg) {
  return Msg >= WM_LBUTTONDOWN && Msg <= WM_MBUTTONDBLCLK;
}

bool AltHeld(const TMessage& M) {
  return M.Msg == WM_SYSKEYDOWN || (M.LParam & KF_ALTDOWN_LPARAM) != 0 ||
         GetKeyState(VK_MENU) < 0;
}

bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

// --- the window procedure -------------------------------------------------------------------------

void TCustomDBEditZk::WndProc(TMessage& Message) {
  // In in-place mode the holder sees every message first; a nonzero Result from it means it
  // consumed the message, and the edit does nothing more with it.
  if (FInplaceMode && FIntfInplaceEditHolder) {
    FIntfInplaceEditHolder->InplaceEditWndProc(this, Message);
    if (Message.Result != 0) return;
    // On focus gain the owning form is told that the holder is the focused control; if the form
    // refuses, the message is dropped. Otherwise Dispatch is called directly, which skips the mask
    // edit's WndProc for this message.
    if (Message.Msg == WM_SETFOCUS) {
      TCustomForm* Form = GetParentForm();
      if (Form && !Form->SetFocusedControl(FInplaceEditHolder)) return;
      Dispatch(Message);
      return;
    }
    // The holder keeps the position and time of an earlier mouse press; if this press is close
    // enough to it in place and time, it is rewritten as a double-click so the two presses pair
    // up.
    if (Message.Msg == WM_LBUTTONDOWN) {
      TPoint DownPos;
      int DownTime = 0;
      FIntfInplaceEditHolder->GetMouseDownInfo(DownPos, DownTime);
      // The press position in lParam is in client coordinates; it is converted to screen
      // coordinates before it is compared with the holder's stored position.
      const TPoint Here =
          ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      // A DownTime of zero means no press is recorded. The elapsed time passed on is the message
      // time minus the stored time.
      if (DownTime != 0 && IsDoubleClickAt(DownPos, Here, int(GetMessageTime()) - DownTime))
        Message.Msg = WM_LBUTTONDBLCLK;
    }
  }
  // While the MRU list is open, navigation keys and the wheel go to the list instead of the text.
  if (MRUDroppedDown()) {
    if (IsKeyMessage(Message.Msg) && RouteKeyToMRUList(Message)) return;
    if (Message.Msg == CM_MOUSEWHEEL && FMRUListControl) {
      // A nonzero answer means the list used the wheel; Result 1 marks it handled so the edit does
      // not scroll as well.
      if (FMRUListControl->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
        Message.Result = 1;
        return;
      }
    }
  }
  TCustomMaskEdit::WndProc(Message);
}

// Returns true when the list consumed the key. VK_DOWN without Alt goes to the list, but Alt+Down
// falls through. Home and End go to the list only with Ctrl, so plain Home and End still move the
// caret in the text.
bool TCustomDBEditZk::RouteKeyToMRUList(TMessage& Message) {
  const Word Code = Word(Message.WParam);
  // A WM_CHAR code is a character, not a virtual key, and can share its number with a navigation
  // key, so the paging test runs only for key-down messages.
  if (Message.Msg != WM_CHAR) {
    const bool Paging = Code == VK_PRIOR || Code == VK_NEXT || Code == VK_UP || Code == VK_DOWN;
    const bool Ends = Code == VK_HOME || Code == VK_END;
    if ((Paging && !AltHeld(Message)) || (Ends && CtrlHeld())) {
      FMRUListControl->Perform(Message.Msg, Message.WParam, Message.LParam);
      return true;
    }
  }
  // Enter and Escape close the list for key-down and WM_CHAR alike; Enter accepts the highlighted
  // entry and Escape discards it.
  if (Code == VK_RETURN || Code == VK_ESCAPE) {
    FMRUList->CloseUp(Code == VK_RETURN);
    return true;
  }
  return false;
}

void TCustomDBEditZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CHAR: CharMessage(Message); return;
    case WM_GETDLGCODE: GetDlgCodeMessage(Message); return;
    case CM_WANTSPECIALKEY: WantSpecialKeyMessage(Message); return;
    case CM_ENTER: CMEnterMessage(Message); return;
    case CM_EXIT: CMExitMessage(Message); return;
    case WM_SETFOCUS: WMSetFocusMessage(Message); return;
    case WM_KILLFOCUS: WMKillFocusMessage(Message); return;
    case CM_CANCELMODE: CMCancelModeMessage(Message); return;
    case CM_HINTSHOW: HintShowMessage(Message); return;
    case CM_MOUSEWHEEL: MouseWheelMessage(Message); return;
    // The data link's address is handed back as the message result.
    case CM_GETDATALINK: Message.Result = LRESULT(FDataLink.get()); return;
    case WM_EDIT_IMAGECHANGED: RecreateWnd(); return;
    // Posted after a drop-down closed, as a marker a host may look for; nothing to do here.
    case WM_DROPDOWN_CLOSED: return;
    // The base handles the colour change first, then cached button bitmaps are dropped so the
    // buttons are redrawn in the new system colours.
    case CM_SYSCOLORCHANGE:
      TCustomMaskEdit::Dispatch(Message);
      ResetEditButtonBitmapCache();
      return;
    // Cut, paste and undo change the text, so the record is put into edit state before the base
    // acts; when read-only, the data link is left alone and the base still gets the message.
    case WM_CUT:
    case WM_PASTE:
    case WM_UNDO:
      // A text the field cannot take whole is refused before the record is put into edit.
      if (Message.Msg == WM_PASTE && !FReadOnly) RefusePasteBeyondLimit(this, Field(), false, !MultiLine());
      if (!FReadOnly) FDataLink->Edit();
      TCustomMaskEdit::Dispatch(Message);
      return;
    case WM_LBUTTONDOWN:
      TCustomMaskEdit::Dispatch(Message);
      // If the press gave the edit the mouse capture but not the focus, the capture is released so
      // later mouse moves are not held by it.
      if (MouseCapture() && GetFocus() != this) ReleaseCapture();
      return;
    case WM_SETCURSOR: {
      TPoint P;
      GetCursorPos(P);
      // Over the buttons or the image an arrow cursor replaces the text cursor; Result 1 stops
      // further cursor handling.
      if (IsOverButtonsOrImage(ScreenToClient(P))) {
        SetCurrentCursor(crArrow);
        Message.Result = 1;
        return;
      }
      TCustomMaskEdit::Dispatch(Message);
      return;
    }
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // The hover flag feeds the active border, which is refreshed after the base has handled the
      // message.
      FMouseAboveControl = Message.Msg == CM_MOUSEENTER;
      TCustomMaskEdit::Dispatch(Message);
      UpdateBorderActive();
      return;
    case WM_SIZE:
      TCustomMaskEdit::Dispatch(Message);
      // The buttons are laid out first and the edit rectangle is updated after them.
      LayoutEditButtons();
      UpdateEditRect();
      return;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
      TCustomMaskEdit::Dispatch(Message);
      UpdateEditButtonsState();
      return;
    case CM_PARENTSHOWHINTCHANGED:
      TCustomMaskEdit::Dispatch(Message);
      // When the edit follows its parent's ShowHint, the parent's value is copied into FShowHint;
      // hint processing is then recomputed from it and the tooltip setting.
      if (ParentShowHint() && Parent()) FShowHint = Parent()->ShowHint();
      UpdateHintProcessing();
      return;
    case CM_SHOWINGCHANGED:
      // In in-place mode showing changes are swallowed and never reach the base.
      if (FInplaceMode) return;
      TCustomMaskEdit::Dispatch(Message);
      return;
    default: TCustomMaskEdit::Dispatch(Message);
  }
}

void TCustomDBEditZk::DefaultHandler(TMessage& Message) {
  // Enter and Tab that the edit does not want, and line feed (10) always, get WParam 0, so the
  // window does not insert them.
  if (Message.Msg == WM_CHAR) {
    const Char C = Char(Message.WParam);
    if ((C == VK_RETURN && !FWantReturns) || (C == VK_TAB && !FWantTabs) || C == 10)
      Message.WParam = 0;
  }
  // Mouse button messages over the buttons or the image never reach the window, so caret and
  // selection stay put; while the mouse is captured they pass, so a drag can finish.
  if (IsMouseButtonMessage(Message.Msg) && !MouseCapture() &&
      IsOverButtonsOrImage({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}))
    return;
  // The change count is compared before and after the window's own handling, and the MRU list is
  // refreshed only if the user's text actually changed.
  const int ChangesBefore = UserChangeCount();
  TCustomMaskEdit::DefaultHandler(Message);
  if (UserChangeCount() != ChangesBefore) UpdateMRUListState();
}

void TCustomDBEditZk::CharMessage(TMessage& Message) {
  // FCompleteKeyPress holds the character while the base handles WM_CHAR; it is cleared on both
  // normal and exception exits, so it never outlives this message.
  FCompleteKeyPress = String(1, Char(Message.WParam));
  try {
    TCustomMaskEdit::Dispatch(Message);
  } catch (...) {
    FCompleteKeyPress.clear();
    throw;
  }
  FCompleteKeyPress.clear();
}

void TCustomDBEditZk::GetDlgCodeMessage(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
  // In in-place mode, Tab is also requested when the holder wants it, so Tab reaches the editor
  // instead of moving dialog focus.
  if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
  if (FInplaceMode && FInplaceEditHolder &&
      (FInplaceEditHolder->Perform(WM_GETDLGCODE) & DLGC_WANTTAB))
    Message.Result |= DLGC_WANTTAB;
}

void TCustomDBEditZk::WantSpecialKeyMessage(TMessage& Message) {
  const Word Key = Word(Message.WParam);
  // While the MRU list is open with an item selected, Enter and Escape are claimed so they reach
  // the list routing rather than the form's default or cancel handling.
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && MRUDroppedDown() && FMRUListControl &&
      static_cast<TCustomListBox*>(FMRUListControl)->ItemIndex() >= 0) {
    Message.Result = 1;
    return;
  }
  TCustomMaskEdit::Dispatch(Message);
  if (Message.Result) return;
  // If the base did not claim the key, Escape is claimed only when the text is modified, and Enter
  // only in in-place mode.
  if ((Key == VK_ESCAPE && Modified()) || (Key == VK_RETURN && FInplaceMode)) Message.Result = 1;
}

// --- keys -----------------------------------------------------------------------------------------

TEditButtonZk* TCustomDBEditZk::FindButtonByShortCut(TShortCut ShortCut, int& Index) {
  // A zero shortcut means none, so buttons without a shortcut never match a key that maps to zero.
  if (ShortCut == 0) return nullptr;
  if (FEditButton->ShortCut() == ShortCut) {
    Index = 0;
    return FEditButton.get();
  }
  for (int I = 0; I < FEditButtons->Count(); ++I)
    if (FEditButtons->Items(I)->ShortCut() == ShortCut) {
      Index = I + 1;
      return FEditButtons->Items(I);
    }
  return nullptr;
}

// Order: the holder, then the base, then button shortcuts, Ctrl+A, and finally edit state; a Key
// of 0 at any step ends the chain.
void TCustomDBEditZk::KeyDown(Word& Key, TShiftState Shift) {
  if (FInplaceMode && FIntfInplaceEditHolder) {
    FIntfInplaceEditHolder->InplaceEditKeyDown(this, Key, Shift);
    if (Key == 0) return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  int Index = -1;
  if (FindButtonByShortCut(::ShortCut(Key, Shift), Index) &&
      Index < int(FEditButtonControlList.size())) {
    TEditButtonControlZk* Control = FEditButtonControlList[std::size_t(Index)].EditButtonControl;
    bool AutoRepeat = false, Handled = false;
    // A shortcut acts like a press followed by a click; the repeat and handled flags are
    // discarded.
    EditButtonDown(Control, false, AutoRepeat, Handled);
    Control->Click();
    Key = 0;
    return;
  }
  // Only Ctrl alone matches; Ctrl+Shift+A is not handled here.
  if (Key == 'A' && Shift == TShiftState{ssCtrl}) {
    SelectAll();
    Key = 0;
    return;
  }
  // Delete and Shift+Insert change the text without a printable character; Return and Tab count
  // only when the edit keeps them.
  const bool EditKey = Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
                       (Key == VK_RETURN && FWantReturns) || (Key == VK_TAB && FWantTabs);
  if (EditKey && !FReadOnly) FDataLink->Edit();
}

void TCustomDBEditZk::KeyUp(Word& Key, TShiftState Shift) {
  if (FInplaceMode && FIntfInplaceEditHolder) {
    FIntfInplaceEditHolder->InplaceEditKeyUp(this, Key, Shift);
    if (Key == 0) return;
  }
  TCustomMaskEdit::KeyUp(Key, Shift);
}

void TCustomDBEditZk::KeyPress(Char& Key) {
  if (FInplaceMode && FIntfInplaceEditHolder) {
    FIntfInplaceEditHolder->InplaceEditKeyPress(this, Key);
    if (Key == 0) return;
  }
  TCustomMaskEdit::KeyPress(Key);
  if (Key == 0) return;
  // Only printable characters (above 31) are checked, and only when the edit is bound to a field;
  // a refused one beeps and is dropped.
  if (!FDataLink->DataIndepended() && Field() && Key > 31 && !IsValidChar(Key)) {
    MessageBeep(0);
    Key = 0;
    return;
  }
  if (Key == VK_ESCAPE) {
    // Escape resets the data link, dropping the edits, and selects the whole text.
    FDataLink->Reset();
    SelectAll();
    Key = 0;
    return;
  }
  // Backspace, the Ctrl+V (22) and Ctrl+X (24) control characters, and every printable character
  // put the record into edit state.
  if ((Key == VK_BACK || Key == 22 || Key == 24 || Key >= 32) && !FReadOnly) FDataLink->Edit();
  // Backspace on an empty text opens the MRU list when it is active, the edit is showing and
  // nothing is dropped down.
  if (Key == VK_BACK && Text().empty() && FMRUList->Active() && Showing() && !FDroppedDown)
    FMRUList->DropDown();
}

// --- focus and cancel mode ------------------------------------------------------------------------

void TCustomDBEditZk::WMSetFocusMessage(TMessage& Message) {
  TCustomMaskEdit::Dispatch(Message);
  UpdateBorderActive();
  Invalidate();
}

void TCustomDBEditZk::WMKillFocusMessage(TMessage& Message) {
  // While the control is being destroyed only the base handles focus loss.
  if (ComponentState().Contains(csDestroying)) {
    TCustomMaskEdit::Dispatch(Message);
    return;
  }
  const HWND NewFocus = reinterpret_cast<HWND>(Message.WParam);
  // Focus moving to the MRU list itself keeps it open; focus moving anywhere else closes it
  // without accepting.
  if (MRUDroppedDown() && NewFocus != FMRUListControl) FMRUList->CloseUp(false);
  TCustomMaskEdit::Dispatch(Message);
  UpdateBorderActive();
  Invalidate();
  // A child window other than the edit that holds the mouse capture is sent cancel mode, so it
  // lets go.
  if (HWND Capture = GetCapture(); Capture && Capture != this && IsChild(this, Capture))
    Capture->Perform(WM_CANCELMODE);
  // Button controls still holding the mouse are sent cancel mode too, so a press in progress ends
  // when focus leaves.
  for (const TEditButtonControlLineRec& Rec : FEditButtonControlList)
    if (Rec.EditButtonControl && Rec.EditButtonControl->MouseCapture())
      Rec.EditButtonControl->Perform(WM_CANCELMODE);
}

// Walks up Sender's parent chain; true when Window is Sender or one of its ancestors. A null
// Sender or a null Window gives false.
bool TCustomDBEditZk::ControlWithin(const TControl* Sender, const TControl* Window) {
  for (const TControl* C = Sender; C && Window; C = C->Parent())
    if (C == Window) return true;
  return false;
}

void TCustomDBEditZk::CMCancelModeMessage(TMessage& Message) {
  TCustomMaskEdit::Dispatch(Message);
  for (const TEditButtonControlLineRec& Rec : FEditButtonControlList)
    if (Rec.EditButtonControl && Rec.EditButtonControl->MouseCapture())
      Rec.EditButtonControl->Perform(WM_CANCELMODE);
  // LParam carries the control that raised cancel mode; the MRU list closes only when that control
  // is neither part of the edit nor inside the list.
  auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
  if (MRUDroppedDown() && !IsOwnOrChildControl(Sender) && !ControlWithin(Sender, FMRUListControl))
    FMRUList->CloseUp(false);
}

void TCustomDBEditZk::MouseWheelMessage(TMessage& Message) { TCustomMaskEdit::Dispatch(Message); }

void TCustomDBEditZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Presses on the button strip or the image do not move the caret.
  if (!MouseCapture() && IsOverButtonsOrImage({X, Y})) {
    // TWinControl's handler is called directly, so the mask edit's press handling is skipped.
    TWinControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  TCustomMaskEdit::MouseDown(Button, Shift, X, Y);
}

bool TCustomDBEditZk::IsOverButtonsOrImage(TPoint P) {
  // A width of zero means there is no button strip or no image, and that rectangle is then not
  // tested.
  return (FButtonWidth > 0 && GetEditButtonsRect().Contains(P)) ||
         (FImageWidth > 0 && GetImageRect().Contains(P));
}
