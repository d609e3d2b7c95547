// MaskEdit.cpp - TCustomMaskEdit: the masked edit's keys, clipboard, focus and validation.
#include "platform/controls/Mask.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/StdCtrls_p.h"
#include "platform/controls/WinApi.h"

namespace {
// Message of the EDBEditError that ValidateEdit throws when the edited text fails the mask.
const char16_t* const SMaskEditErr = u"Invalid input value. Use escape key to abandon changes";
}  // namespace

REGISTER_CLASS(TCustomMaskEdit) {
  Class.Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
}
REGISTER_CLASS(TMaskEdit) {
  Class.Property("BorderStyle", &TMaskEdit::BorderStyle, &TMaskEdit::SetBorderStyle, bsSingle)
      .Property("Alignment", &TMaskEdit::Alignment, &TMaskEdit::SetAlignment, taLeftJustify)
      .Property("PasswordChar", &TMaskEdit::PasswordChar, &TMaskEdit::SetPasswordChar, Char(0));
  PublishWinControlMembers(Class);
  PublishBevelMembers(Class);
  PublishImeMembers(Class);
}

void RegisterMaskClasses() { RegisterClasses({TMaskEdit::ClassInfo()}); }

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

// --- mask and text ------------------------------------------------------------------------------

void TCustomMaskEdit::SetEditMask(const String& Value) {
  // Setting the same mask again does nothing, so the text is not remasked.
  if (Value == FMask.EditMask()) return;
  TMaskEngine New(Value);
  // Remask needs the old engine to read the current window text, so it runs before FMask is
  // replaced.
  String NewEditText = TMaskEngine::Remask(FMask, WindowText(), New);
  FMask = std::move(New);
  // After the move, IsMasked reflects the new mask. A masked edit has no length limit of its own
  // (0), and the stored FMaxLength comes back once the mask is cleared.
  Engine().SetMaxLength(IsMasked() ? 0 : FMaxLength);
  SetEditText(NewEditText);
}

void TCustomMaskEdit::SetEditText(const String& Value) { TCustomEdit::SetTextBuf(Value); }

String TCustomMaskEdit::GetText() const {
  return IsMasked() ? FMask.TextFromEditText(WindowText()) : WindowText();
}

void TCustomMaskEdit::SetTextBuf(const String& Value) {
  TCustomEdit::SetTextBuf(IsMasked() ? FMask.EditTextFromText(Value) : Value);
}

void TCustomMaskEdit::SetMaxLength(int Value) {
  // FMaxLength is stored even while masked, clamped to 0 or more, so that SetEditMask can restore
  // it later.
  FMaxLength = std::max(Value, 0);
  if (!IsMasked()) TCustomEdit::SetMaxLength(Value);
}

template <class F>
void TCustomMaskEdit::Apply(F Step) {
  // The step works on a copy of the window text, anchor and caret, never on the edit directly.
  TMaskBuffer B{WindowText(), Engine().Anchor(), Engine().Caret()};
  Step(B);
  // Compared before ApplyEdit, because after it the window text already equals B.Text.
  const bool Changed = B.Text != WindowText();
  Engine().ApplyEdit(B.Text, B.Anchor, B.Caret);
  if (Changed) TextChanged(true);
  else SelectionChanged();
}

void TCustomMaskEdit::SetCursor(int Pos) {
  Apply([&](TMaskBuffer& B) { FMask.SetCursor(B, Pos); });
}

void TCustomMaskEdit::CheckCursor() {
  if (IsMasked()) Apply([&](TMaskBuffer& B) { FMask.CheckCursor(B); });
}

// --- keys -----------------------------------------------------------------------------------------

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  // The base handler runs first. A Key it or an OnKeyDown handler has cleared to 0 is left alone
  // here.
  TCustomEdit::KeyDown(Key, Shift);
  if (!IsMasked() || Key == 0 || Shift.Contains(ssAlt)) return;
  const bool Deleting = Key == VK_BACK || (Key == VK_DELETE && !Shift.Contains(ssShift));
  // Only a deletion asks EditCanModify (a data-aware edit enters edit mode there).
  const bool CanModify = Deleting && EditCanModify() && !ReadOnly();
  // The caret keys go by where the positions stand on the screen.
  const bool Moves = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_HOME || Key == VK_END;
  // Screen cell positions are measured only for the caret keys; every other key passes a null
  // Screen.
  const TMaskScreenOrder Screen{Moves ? CharCellsOnScreen() : std::vector<int>{},
                                UseRightToLeftReading()};
  TMaskKeyResult Result = mkrNotHandled;
  Apply([&](TMaskBuffer& B) {
    Result = MaskKeyDown(FMask, B, Key, Shift.Contains(ssShift), Shift.Contains(ssCtrl),
                         CanModify, Moves ? &Screen : nullptr);
  });
  // Clearing Key marks it consumed for anything that acts on Key after this handler.
  if (Result != mkrNotHandled) Key = 0;
}

void TCustomMaskEdit::KeyPress(Char& Key) {
  TCustomEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0) return;
  // The clipboard keys go on to WM_COPY, WM_PASTE and WM_CUT.
  if (Key == 3 || Key == 22 || Key == 24) return;
  // Key is cleared so the base edit never inserts the character itself; every typed character goes
  // through the mask.
  const Char Typed = Key;
  Key = 0;
  if (Typed == VK_ESCAPE) {
    Reset();
    return;
  }
  if (!EditCanModify() || ReadOnly()) return;
  if (Typed == VK_BACK) return;   // done in KeyDown
  if (Typed == VK_RETURN) {
    ValidateEdit();
    return;
  }
  // Any other control character is dropped.
  if (Typed < u' ') return;
  // CharCase is applied before the mask sees the character.
  const Char C = Engine().ApplyCharCase(String(1, Typed))[0];
  TMaskKeyResult Result = mkrHandled;
  Apply([&](TMaskBuffer& B) { Result = FMask.TypeChar(B, C); });
  if (Result == mkrBeep) MessageBeep(0);
}

void TCustomMaskEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A plain click with no selection puts the caret through SetCursor, so it lands on a place the
  // mask allows.
  if (IsMasked() && Button == mbLeft && SelLength() == 0) SetCursor(Engine().Caret());
  TCustomEdit::MouseUp(Button, Shift, X, Y);
}

// --- clipboard ------------------------------------------------------------------------------------

void TCustomMaskEdit::EditCut() {
  if (!IsMasked()) return TCustomEdit::EditCut();
  EditCopy();
  // EditClear blanks the copied range rather than removing it, so literal positions keep their
  // places.
  EditClear();
}

void TCustomMaskEdit::EditClear() {
  if (!IsMasked()) return TCustomEdit::EditClear();
  if (ReadOnly() || SelLength() == 0 || !EditCanModify()) return;
  Apply([&](TMaskBuffer& B) {
    const int Start = B.SelStart();
    // Blanked, not deleted: the text keeps the mask's length, and the caret goes to the
    // selection's start.
    FMask.BlankRange(B, Start, B.SelEnd());
    FMask.SetCursor(B, Start);
  });
}

void TCustomMaskEdit::EditPaste() {
  if (!IsMasked()) return TCustomEdit::EditPaste();
  if (ReadOnly() || !EditCanModify()) return;
  const String Value = Engine().ApplyCharCase(ClipboardText());
  Apply([&](TMaskBuffer& B) { FMask.Paste(B, Value); });
}

// --- focus and validation ---------------------------------------------------------------------

void TCustomMaskEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ENTER: CMEnter(Message); return;
    case CM_EXIT: CMExit(Message); return;
    case CM_WANTSPECIALKEY:
      // Esc undoes a change here before it can reach the form's cancel button.
      if (Message.WParam == VK_ESCAPE && IsMasked() && Modified()) {
        Message.Result = 1;
        return;
      }
      TCustomEdit::Dispatch(Message);
      return;
    default: TCustomEdit::Dispatch(Message);
  }
}

void TCustomMaskEdit::CMEnter(TMessage& Message) {
  if (!IsMasked()) return TCustomEdit::Dispatch(Message);
  // FReentering is set by ValidateEdit before it refocuses the edit. On that entry, FOldValue
  // keeps the value from before the failed edit, so Esc still returns to it, and the base enter
  // handling is skipped.
  if (!FReentering) {
    FOldValue = EditText();
    TCustomEdit::Dispatch(Message);
  }
  FReentering = false;
  CheckCursor();
}

void TCustomMaskEdit::CMExit(TMessage& Message) {
  if (IsMasked()) {
    // If ValidateEdit throws, the base CM_EXIT handling below is not reached.
    ValidateEdit();
    CheckCursor();
  }
  TCustomEdit::Dispatch(Message);
}

void TCustomMaskEdit::ValidateEdit() {
  if (!IsMasked() || !Modified()) return;
  // Negative means every position is valid; otherwise the caret is put on the first bad position
  // before the throw.
  const int Bad = FMask.FirstInvalidPos(EditText());
  if (Bad < 0) return;
  if (!Focused()) {
    FReentering = true;
    SetFocus();
  }
  SetCursor(Bad);
  MessageBeep(0);
  throw EDBEditError(SMaskEditErr);
}

void TCustomMaskEdit::Reset() {
  // With no change, FOldValue is not written back.
  if (!Modified()) return;
  SetEditText(FOldValue);
  SetModified(false);
}
