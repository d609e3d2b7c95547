// ActnList.cpp - actions and action lists.
#include "platform/controls/ActnList.h"

#include <algorithm>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"

// Publishes the OnExecute and OnUpdate handlers as named properties with their getters and
// setters.
REGISTER_CLASS(TBasicAction) {
  Class.Property("OnExecute", &TBasicAction::OnExecute, &TBasicAction::SetOnExecute)
      .Property("OnUpdate", &TBasicAction::OnUpdate, &TBasicAction::SetOnUpdate);
}
// Values after the setters, such as Enabled's true and ImageIndex's -1, are given only for
// Checked, Enabled, ImageIndex, ShortCut and Visible.
REGISTER_CLASS(TCustomAction) {
  Class.Property("Caption", &TCustomAction::Caption, &TCustomAction::SetCaption)
      .Property("Checked", &TCustomAction::Checked, &TCustomAction::SetChecked, false)
      .Property("Enabled", &TCustomAction::Enabled, &TCustomAction::SetEnabled, true)
      .Property("Hint", &TCustomAction::Hint, &TCustomAction::SetHint)
      .Property("ImageIndex", &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex, -1)
      .Property("ShortCut", &TCustomAction::ShortCut, &TCustomAction::SetShortCut, TShortCut(0))
      .Property("Visible", &TCustomAction::Visible, &TCustomAction::SetVisible, true);
}
REGISTER_CLASS(TAction) {}
REGISTER_CLASS(TActionList) {}

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
TBasicAction::~TBasicAction() = default;

// Answers whether a handler ran: false with no OnExecute, true once it has been raised.
bool TBasicAction::Execute() {
  if (!FOnExecute) return false;
  RaiseEvent(this, FOnExecute, this);
  return true;
}

bool TBasicAction::Update() {
  if (!FOnUpdate) return false;
  RaiseEvent(this, FOnUpdate, this);
  return true;
}

bool TBasicAction::HandlesTarget(TObject*) { return false; }
void TBasicAction::ExecuteTarget(TObject*) {}
void TBasicAction::UpdateTarget(TObject*) {}

// Ids count up from FNextListener and are not reused, so a stale id cannot remove a newer
// listener.
int TBasicAction::AddChangeListener(TChangeListener Listener) {
  FListeners.emplace_back(FNextListener, std::move(Listener));
  return FNextListener++;
}

// An unknown or already removed id removes nothing.
void TBasicAction::RemoveChangeListener(int Id) {
  std::erase_if(FListeners, [Id](const auto& L) { return L.first == Id; });
}

void TBasicAction::Change() {
  // Since the loop runs over the copy, a listener removed by another listener during this call is
  // still called this time.
  auto Copy = FListeners;   // a listener may unlink itself
  for (auto& L : Copy) L.second(this);
}

TCustomAction::TCustomAction(TComponent* AOwner) : TBasicAction(AOwner) {}
// Leaving the list here keeps FActions from holding a pointer to a destroyed action.
TCustomAction::~TCustomAction() { SetActionList(nullptr); }

// Update runs first so OnUpdate can change Enabled; a disabled action returns false without
// raising OnExecute.
bool TCustomAction::Execute() {
  Update();
  if (!FEnabled) return false;
  return TBasicAction::Execute();
}

// Each setter calls Change only when the value differs, so assigning an equal value notifies no
// listener.
void TCustomAction::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Change();
}
void TCustomAction::SetHint(const String& Value) {
  if (FHint == Value) return;
  FHint = Value;
  Change();
}
void TCustomAction::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Change();
}
void TCustomAction::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Change();
}
void TCustomAction::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  Change();
}
void TCustomAction::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  FShortCut = Value;
  Change();
}
void TCustomAction::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  Change();
}

// Leaves the old list before joining the new one, so an action sits in at most one list; assigning
// the same list again adds no duplicate.
void TCustomAction::SetActionList(TActionList* Value) {
  if (FActionList == Value) return;
  if (FActionList) std::erase(FActionList->FActions, this);
  FActionList = Value;
  if (Value) Value->FActions.push_back(this);
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}

// Clearing each back pointer lets an action destroyed later skip the erase on this freed list.
TActionList::~TActionList() {
  for (auto* A : FActions) A->FActionList = nullptr;
}

// The first action whose shortcut matches decides the result, even when later actions share that
// shortcut, and a shortcut of 0 never matches. For example, a matching action that is disabled
// returns false.
bool TActionList::IsShortCut(TShortCut ShortCut) {
  for (auto* A : FActions) {
    if (A->ShortCut() != ShortCut || ShortCut == 0) continue;
    A->Update();
    return A->Enabled() && A->Execute();
  }
  return false;
}

void TActionList::UpdateActions() {
  for (auto* A : FActions) A->Update();
}
