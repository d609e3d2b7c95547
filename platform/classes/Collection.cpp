// Collection.cpp - TCollection and TCollectionItem.
#include "platform/classes/Collection.h"

#include <algorithm>
#include <cassert>

#include "platform/classes/ClassUtils_p.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

// Registers the three classes with the type registry; the bodies add nothing.
REGISTER_CLASS(TCollectionItem) {}
REGISTER_CLASS(TCollection) {}
REGISTER_CLASS(TOwnedCollection) {}

// --- TCollectionItem ------------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* ACollection) { SetCollection(ACollection); }

// Leaves the collection through SetCollection(nullptr). When Delete or Clear has already removed
// the item, FCollection is null and this does nothing.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

// FCollection is never assigned here: RemoveItem clears it and InsertItem sets it. Moving to
// another collection appends the item there with a new ID.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

// A linear search over the owner's list; an item outside any collection gives -1.
int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& Items = FCollection->FItems;
  return static_cast<int>(std::find(Items.begin(), Items.end(), this) - Items.begin());
}

// The target is checked before the erase, so a bad index leaves the order alone. Example: for
// a,b,c, b.SetIndex(2) erases index 1 to give a,c, then inserts at 2 to give a,c,b. Changed(true)
// reports the whole collection.
void TCollectionItem::SetIndex(int Value) {
  int Current = Index();
  if (Current < 0 || Current == Value) return;
  auto& Items = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<int>(Items.size())) classes_detail::ListIndexError(Value);
  Items.erase(Items.begin() + Current);
  Items.insert(Items.begin() + Value, this);
  Changed(true);
}

String TCollectionItem::DisplayName() const { return ClassName(); }

// The name is ignored; only a change is reported.
void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

// Yields a path such as the collection's path followed by "[2]" for the third item.
String TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + u"[" + IntToStr(Index()) + u"]";
}

// Does nothing while the collection is inside BeginUpdate. The final EndUpdate then calls
// Update(nullptr) once.
void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0)
    FCollection->Update(AllItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// --- TCollection ----------------------------------------------------------------------------------

TCollection::TCollection(TClass AItemClass) : FItemClass(AItemClass) {
  // Checked only in builds where assert is enabled.
  assert(AItemClass && AItemClass->IsCollectionItemClass() && "items are TCollectionItems");
}

// With FUpdateCount at 1, each RemoveItem skips Update, though Notify still runs. Each delete runs
// the item's destructor, whose removal shrinks FItems, so the loop ends.
TCollection::~TCollection() {
  FUpdateCount = 1;  // no Update calls from a collection being destroyed
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) classes_detail::ListIndexError(Index);
  return FItems[Index];
}

// Copies into the existing item through Assign; the pointer in the list stays the same.
void TCollection::SetItems(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

// The item is announced (Notify cnAdded, Changed) once it is fully constructed, so that
// handlers see the item's own class.
TCollectionItem* TCollection::Add() {
  // The item's constructor reaches InsertItem, and FAdding makes that call skip Announce until
  // construction is done. If construction throws, the flag is reset before rethrowing.
  FAdding = true;
  TCollectionItem* Item;
  try {
    Item = FItemClass->CreateItem(this);
  } catch (...) {
    FAdding = false;
    throw;
  }
  FAdding = false;
  Announce(Item);
  return Item;
}

void TCollection::Announce(TCollectionItem* Item) {
  SetItemName(Item);
  Notify(Item, cnAdded);
  Changed();
}

// Index may equal Count, which appends. It is checked before adding, so a bad index adds nothing.
// The new item starts at the end and is then moved into place.
TCollectionItem* TCollection::Insert(int Index) {
  if (Index < 0 || Index > Count()) classes_detail::ListIndexError(Index);
  TCollectionItem* Item = Add();
  Item->SetIndex(Index);
  return Item;
}

// Handlers get cnDeleting here and then cnExtracting from RemoveItem. Afterwards the item's
// destructor finds no collection.
void TCollection::Delete(int Index) {
  TCollectionItem* Item = Items(Index);
  Notify(Item, cnDeleting);
  RemoveItem(Item);  // while the item is still whole, so Notify sees its class
  delete Item;
}

// The update bracket turns one Update per removal into a single Update at EndUpdate, and it is
// closed on the exception path as well.
void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  try {
    while (!FItems.empty()) {
      TCollectionItem* Item = FItems.back();
      RemoveItem(Item);
      delete Item;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// IDs come from FNextID, which only counts up, so IDs are not reused within a collection, even
// after Clear.
TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* Item : FItems)
    if (Item->FID == ID) return Item;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

// Changed calls Update only once the count is back to 0, so nested brackets notify once, at the
// outermost end.
void TCollection::EndUpdate() {
  --FUpdateCount;
  Changed();
}

// A source that is not a collection goes to TPersistent::Assign.
void TCollection::Assign(TPersistent* Source) {
  // Clearing first would empty the source as well.
  if (Source == this) return;
  auto* Other = dynamic_cast<TCollection*>(Source);
  if (!Other) return TPersistent::Assign(Source);
  BeginUpdate();
  try {
    Clear();
    for (TCollectionItem* Item : Other->FItems) Add()->Assign(Item);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// With an owner path "Form1" and a published property "Columns" holding this collection, the
// result is "Form1.Columns". Without such a property the class name is used instead.
String TCollection::GetNamePath() const {
  TPersistent* Owner = GetOwner();
  if (!Owner) return ClassName();
  String OwnerPath = Owner->GetNamePath();
  if (OwnerPath.empty()) return ClassName();
  // The owner's published property that holds this collection names it.
  for (const TPropInfo* Prop : Owner->ClassType()->Properties())
    if (Prop->Kind() == tkClass && Prop->GetObject(Owner) == this)
      return OwnerPath + u"." + Prop->Name();
  return OwnerPath + u"." + ClassName();
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::SetItemName(TCollectionItem*) {}

// A new item is announced at once unless Add is running, which announces it later.
void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
  if (!FAdding) Announce(Item);
}

// An item not found in the list is still detached, and Changed is still called.
void TCollection::RemoveItem(TCollectionItem* Item) {
  Notify(Item, cnExtracting);
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  if (It != FItems.end()) FItems.erase(It);
  Item->FCollection = nullptr;
  Changed();
}
