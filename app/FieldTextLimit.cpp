// FieldTextLimit.cpp - the edit's window procedure sets its limit and refuses the long pastes.
#include "app/FieldTextLimit.h"

#include "gridlib/toolkit/LongTextRefusal.h"
#include "platform/controls/Messages.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/Fields.h"

// Limit asks Field() again on each call, so the size set is the one that is current then. Only a
// TStringField sets MaxLength; any other field, or nullptr, leaves it as it stands.
void LimitEditToField(TCustomEdit* Edit, std::function<const TField*()> Field) {
  auto Limit = [Edit, Field] {
    const TField* F = Field();
    if (F && dynamic_cast<const TStringField*>(F)) Edit->SetMaxLength(F->Size());
    return F;
  };
  Edit->SetWindowProc([Edit, Limit, Previous = Edit->WindowProcHook()](TMessage& Message) {
    if (Message.Msg == WM_SETFOCUS) Limit();
    if (Message.Msg == WM_PASTE && !Edit->ReadOnly()) RefusePasteBeyondLimit(Edit, Limit(), false, true);
    // The message always goes on, to the hook that was in place when this was wired or else to the
    // edit's own WndProc, after the focus and paste steps above.
    if (Previous)
      Previous(Message);
    else
      Edit->WndProc(Message);
  });
}
