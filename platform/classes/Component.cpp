// Component.cpp - TComponent: ownership, names, free notification, states.
#include "platform/classes/Component.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "platform/classes/ClassUtils_p.h"
#include "platform/classes/Filer.h"
#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/classes/Unthrowing.h"
#include "platform/rtl/HashSlots.h"
#include "platform/rtl/IndexSetAside.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextMap.h"

using namespace classes_detail;

REGISTER_CLASS(TComponent) {
  Class.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false)
       .Property("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

namespace {

// Lists shorter than this are searched one by one.
constexpr std::size_t IndexedListSize = 16;

// Counted for tests; components of other threads (a report's run) count too.
std::atomic<std::uint64_t> GListSteps{0};

void CountSteps(std::uint64_t Steps) { GListSteps.fetch_add(Steps, std::memory_order_relaxed); }

// Every one that listens hears that Removed goes, whatever one of them raises (a table closing
// as its driver goes, refused by its handler): none is left holding it. The error goes to the
// application's handler.
void TellRemoval(TComponent* Listener, TComponent* Removed) {
  RunUnthrowing(Listener, [Listener, Removed] { Listener->Notification(Removed, opRemove); });
}
}  // namespace

std::uint64_t TComponent::ListSteps() { return GListSteps.load(std::memory_order_relaxed); }

// Each name keeps the first component in the owner's list that carries it and how many do:
// two share a name only when a stream set it without the owner's check. An entry holds no
// copy of the name: the first carrier's name is its key.
class TComponent::TNameIndex {
public:
  explicit TNameIndex(const std::vector<TComponent*>& List) {
    for (TComponent* C : List) Appended(C);
  }

  // Lists List's components alone, keeping the memory of the slots.
  void Refill(const std::vector<TComponent*>& List) {
    FSlots.Clear();
    for (TComponent* C : List) Appended(C);
  }

  TComponent* Find(std::u16string_view Name, std::size_t Hash) const {
    const std::size_t Pos = Lookup(Name, Hash);
    return Pos == FSlots.npos ? nullptr : FSlots[Pos].First;
  }

  // C has joined at the end of the list.
  void Appended(TComponent* C) {
    if (!C || C->FName.empty()) return;
    const std::size_t Pos = Lookup(C->FName, C->FNameHash);
    if (Pos == FSlots.npos)
      FSlots.Add(C->FNameHash, TEntry{C, 1});
    else
      ++FSlots[Pos].Count;
  }

  // C no longer carries Name, of hash Hash; the first other carrier in List takes its place.
  void Dropped(const TComponent* C, const String& Name, std::size_t Hash,
               const std::vector<TComponent*>& List) {
    if (Name.empty()) return;
    const std::size_t Pos = Lookup(Name, Hash);
    if (Pos == FSlots.npos) return;
    TEntry& Entry = FSlots[Pos];
    if (--Entry.Count > 0 && Entry.First == C) Entry.First = FirstNamed(Name, List, C);
    if (Entry.Count == 0 || !Entry.First) FSlots.RemoveAt(Pos);
  }

  // C, somewhere in List, has taken its present name.
  void Renamed(TComponent* C, const std::vector<TComponent*>& List) {
    if (C->FName.empty()) return;
    const std::size_t Pos = Lookup(C->FName, C->FNameHash);
    if (Pos == FSlots.npos) {
      FSlots.Add(C->FNameHash, TEntry{C, 1});
      return;
    }
    TEntry& Entry = FSlots[Pos];
    ++Entry.Count;
    Entry.First = FirstNamed(C->FName, List, nullptr);
  }

private:
  struct TEntry {
    TComponent* First = nullptr;
    int Count = 0;
  };

  std::size_t Lookup(std::u16string_view Name, std::size_t Hash) const {
    return FSlots.Find(Hash, [Name](const TEntry& E) {
      return TSameTextEqual()(E.First->FName, Name);
    });
  }

  static TComponent* FirstNamed(std::u16string_view Name, const std::vector<TComponent*>& List,
                                const TComponent* Except) {
    for (TComponent* C : List)
      if (C && C != Except && SameText(C->FName, Name)) return C;
    return nullptr;
  }

  THashSlots<TEntry> FSlots;
};

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  if (FComponentState.Contains(csFixups)) RemoveGlobalFixups(this);
  while (!FFreeNotifies.empty()) {
    TComponent* Other = FFreeNotifies.back();
    RemoveFreeNotification(Other);
    TellRemoval(Other, this);
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

// A component in use, or holding one that is, goes when the use ends; a free asked for while
// it waits, or while it is being freed, is that free (InUse.h).
void TComponent::operator delete(TComponent* Self, std::destroying_delete_t) {
  if (!StartFree(Self)) return;
  Self->SendRemovalNotices();
  void* Block = dynamic_cast<void*>(Self);
  Self->~TComponent();
  ::operator delete(Block);
  FreeDone();
}

void TComponent::SendRemovalNotices() {
  while (!FFreeNotifies.empty()) {
    TComponent* Other = FFreeNotifies.back();
    RemoveFreeNotification(Other);
    TellRemoval(Other, this);
  }
  if (FOwner) {
    TellRemoval(FOwner, this);
    FRemovalSent = true;
  }
}

// --- Ownership ------------------------------------------------------------------------------------

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) ListIndexError(Index);
  return FComponents[Index];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  FOwner->CloseGaps();
  return static_cast<int>(FOwnerSlot);
}

void TComponent::SetComponentIndex(int Value) {
  if (!FOwner) return;
  auto& List = FOwner->FComponents;
  int Current = ComponentIndex();
  Value = std::clamp(Value, 0, static_cast<int>(List.size()) - 1);
  if (Value == Current) return;
  List.erase(List.begin() + Current);
  List.insert(List.begin() + Value, this);
  FOwner->Renumber(static_cast<std::size_t>(std::min(Value, Current)));
  FOwner->FNameIndex.reset();  // which of two same-named components comes first may change
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->FOwner == this) return;
  ValidateRename(AComponent, String(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->FOwner != this) return;
  if (!AComponent->FRemovalSent) TellRemoval(this, AComponent);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  AComponent->FOwnerSlot = FComponents.size();
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (FNameIndex) FNameIndex->Appended(AComponent);
}

// The component's place is known. While many are freed it is left empty (and the empty places
// at the end dropped); otherwise the ones behind it move up.
void TComponent::Remove(TComponent* AComponent) {
  AComponent->FOwner = nullptr;
  const std::size_t Slot = AComponent->FOwnerSlot;
  if (Slot >= FComponents.size() || FComponents[Slot] != AComponent) return;
  if (FFreeingMany > 0) {
    FComponents[Slot] = nullptr;
    ++FGaps;
    while (!FComponents.empty() && !FComponents.back()) {
      FComponents.pop_back();
      --FGaps;
      CountSteps(1);
    }
  } else {
    FComponents.erase(FComponents.begin() + static_cast<std::ptrdiff_t>(Slot));
    Renumber(Slot);
  }
  if (FNameIndex)
    FNameIndex->Dropped(AComponent, AComponent->FName, AComponent->FNameHash, FComponents);
}

// A component others asked to be told of leaves with the owner's Notification: siblings are not
// on its free-notify list (see FreeNotification) and hear of it only that way. Its own free sends
// it, once begun: a handler the notice reaches (a table closing as its driver goes) that frees it
// again only asks for the free under way. One in use waits for its use, no longer ours.
void TComponent::DestroyComponents() {
  CloseGaps();
  while (!FComponents.empty()) {
    TComponent* Last = FComponents.back();
    if (!Last->FComponentState.Contains(csFreeNotification) || PutOffFree(Last)) Remove(Last);
    TComponent* const Outer = FFreeingChild;
    FFreeingChild = Last;
    delete Last;
    FFreeingChild = Outer;
  }
}

TComponent* TComponent::FindComponent(const String& AName) const {
  return AName.empty() ? nullptr : FindComponent(AName, NameHashOf(AName));
}

TComponent* TComponent::FindComponent(const String& AName, std::size_t AHash) const {
  if (AName.empty()) return nullptr;
  CloseGaps();
  if (!FNameIndex && FComponents.size() >= IndexedListSize)
    FNameIndex = std::make_unique<TNameIndex>(FComponents);
  if (FNameIndex) return FNameIndex->Find(AName, AHash);
  for (TComponent* Item : FComponents)
    if (SameText(Item->FName, AName)) return Item;
  return nullptr;
}

void TComponent::FreeingMany(const std::function<void()>& Work) {
  struct TClosing {
    TComponent* Self;
    ~TClosing() {
      if (--Self->FFreeingMany == 0) Self->CloseGaps();
    }
  };
  WithIndexSetAside(
      FNameIndex,
      [this, &Work] {
        ++FFreeingMany;
        TClosing Closing{this};
        Work();
      },
      [this](TNameIndex& Index) { Index.Refill(FComponents); });
}

void TComponent::CloseGaps() const {
  if (FGaps == 0) return;
  std::erase(FComponents, nullptr);
  FGaps = 0;
  Renumber(0);
}

void TComponent::Renumber(std::size_t From) const {
  for (std::size_t I = From; I < FComponents.size(); ++I) FComponents[I]->FOwnerSlot = I;
  CountSteps(FComponents.size() - std::min(From, FComponents.size()));
}

// --- Name -----------------------------------------------------------------------------------------

void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(Format(u"'%s' is not a valid component name", {NewName}));
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  ChangeName(NewName);
}

std::size_t TComponent::NameHashOf(std::u16string_view AName) { return TFoldedTextHash()(AName); }

void TComponent::ChangeName(const String& NewName) {
  TNameIndex* Index = FOwner ? FOwner->FNameIndex.get() : nullptr;
  if (Index) Index->Dropped(this, FName, FNameHash, FOwner->FComponents);
  FName = NewName;
  FNameHash = NewName.empty() ? 0 : NameHashOf(NewName);
  if (Index) Index->Renamed(this, FOwner->FComponents);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName,
                                const String& NewName) {
  if (!AComponent || NewName.empty() || SameText(CurName, NewName)) return;
  TComponent* Existing = FindComponent(NewName);
  if (Existing && Existing != AComponent)
    throw EComponentError(Format(u"A component named %s already exists", {NewName}));
}

String TComponent::GetNamePath() const { return FName; }

TPersistent* TComponent::GetOwner() const { return FOwner; }

// --- State ----------------------------------------------------------------------------------------

void TComponent::SetSubComponent(bool IsSubComponent) {
  if (IsSubComponent)
    FComponentStyle.Include(csSubComponent);
  else
    FComponentStyle.Exclude(csSubComponent);
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  CloseGaps();
  for (TComponent* Item : FComponents) Item->Destroying();
}

namespace {
void SetFlag(TComponentState& State, TComponentStateItem Item, bool Value) {
  if (Value)
    State.Include(Item);
  else
    State.Exclude(Item);
}
}  // namespace

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetFlag(FComponentState, csDesigning, Value);
  CloseGaps();
  if (SetChildren)
    for (TComponent* Item : FComponents) Item->SetDesigning(Value, true);
}

void TComponent::SetInline(bool Value) { SetFlag(FComponentState, csInline, Value); }
void TComponent::SetAncestor(bool Value) {
  SetFlag(FComponentState, csAncestor, Value);
  CloseGaps();
  for (TComponent* Item : FComponents) Item->SetAncestor(Value);
}
void TComponent::SetLoading(bool Value) { SetFlag(FComponentState, csLoading, Value); }
void TComponent::SetReading(bool Value) { SetFlag(FComponentState, csReading, Value); }
void TComponent::SetWriting(bool Value) { SetFlag(FComponentState, csWriting, Value); }
void TComponent::SetFixups(bool Value) { SetFlag(FComponentState, csFixups, Value); }

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

// --- Free notification ----------------------------------------------------------------------------

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  FComponentState.Include(csFreeNotification);
  // Components of one owner hear of each other through the owner's Notification already.
  if (FOwner && AComponent->FOwner == FOwner) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end())
    return;
  FFreeNotifies.push_back(AComponent);
  AComponent->FreeNotification(this);
}

namespace {
// Takes C out of a free-notification list, searched from the end: a component going tells its
// list from the last, and components that asked to be told of one go the last first.
bool DropFreeNotify(std::vector<TComponent*>& List, const TComponent* C) {
  auto It = std::find(List.rbegin(), List.rend(), C);
  if (It == List.rend()) return false;
  CountSteps(static_cast<std::uint64_t>(It - List.rbegin()));
  List.erase(std::next(It).base());
  return true;
}
}  // namespace

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (DropFreeNotify(FFreeNotifies, AComponent)) DropFreeNotify(AComponent->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Walk from the end; a handler may free components, so re-check the bound each step. The
  // places of components freed while freeing many stay empty here.
  for (std::size_t I = FComponents.size(); I > 0;) {
    I = std::min(I, FComponents.size());
    if (I == 0) break;
    TComponent* C = FComponents[--I];
    if (!C) continue;
    if (Operation == opRemove)
      TellRemoval(C, AComponent);
    else
      C->Notification(AComponent, Operation);
  }
  if (Operation == opRemove && FFreeingChild && FFreeingChild != AComponent && FFreeingChild->FOwner != this)
    TellRemoval(FFreeingChild, AComponent);
}

// --- Streaming hooks ------------------------------------------------------------------------------

void TComponent::GetChildren(const TGetChildProc&, TComponent*) {}

void GetOwnedUnparented(TComponent* Owner, const TGetChildProc& Proc, TComponent* Root) {
  if (Root != Owner) return;
  for (int I = 0; I < Owner->ComponentCount(); ++I)
    if (!Owner->Components(I)->HasParent()) Proc(Owner->Components(I));
}
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
bool TComponent::HasParent() const { return false; }
TComponent* TComponent::GetParentComponent() const { return nullptr; }
void TComponent::SetParentComponent(TComponent*) {}
