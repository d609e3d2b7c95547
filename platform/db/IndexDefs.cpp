// IndexDefs.cpp - TIndexDef and TIndexDefs.
#include "platform/db/IndexDefs.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/SysUtils.h"

// Registers the streamed properties of an index definition and keeps a dataset's collection of
// them, looked up by name without regard to case. Add refuses a repeated non-empty name, and Find
// raises when a name is absent. GetIndexForFields matches a field list against non-expression
// indexes of the same case sensitivity. A change to any definition clears the updated flag and
// tells the dataset, and Update then asks the dataset to refill the list once until the next
// change.
REGISTER_CLASS(TIndexDef) {
  Class.Property("Name", &TIndexDef::Name, &TIndexDef::SetName)
      .Property("Fields", &TIndexDef::Fields, &TIndexDef::SetFields)
      .Property("Options", &TIndexDef::Options, &TIndexDef::SetOptions, TIndexOptions{})
      .Property("CaseInsFields", &TIndexDef::CaseInsFields, &TIndexDef::SetCaseInsFields)
      .Property("DescFields", &TIndexDef::DescFields, &TIndexDef::SetDescFields)
      .Property("Expression", &TIndexDef::Expression, &TIndexDef::SetExpression);
}

REGISTER_CLASS(TIndexDefs) {}

TIndexDef::TIndexDef(TIndexDefs* Owner, const String& Name, const String& Fields,
                     TIndexOptions Options)
    : TCollectionItem(Owner), FName(Name), FFields(Fields), FOptions(Options) {}

TIndexDefs* TIndexDef::Collection() const {
  return static_cast<TIndexDefs*>(TCollectionItem::Collection());
}

void TIndexDef::Assign(const TIndexDef& Source) {
  FName = Source.FName;
  FFields = Source.FFields;
  FCaseInsFields = Source.FCaseInsFields;
  FDescFields = Source.FDescFields;
  FExpression = Source.FExpression;
  FOptions = Source.FOptions;
  Changed(false);
}

void TIndexDef::Assign(TPersistent* Source) {
  // A TIndexDef source is copied field by field; any other source falls to the base class.
  if (auto* Def = dynamic_cast<TIndexDef*>(Source)) return Assign(*Def);
  TCollectionItem::Assign(Source);
}

TIndexDefs::TIndexDefs(TDataSet* ADataSet)
    : TOwnedCollection(ADataSet, TIndexDef::ClassInfo()), FDataSet(ADataSet) {}

TIndexDef* TIndexDefs::AddIndexDef() { return static_cast<TIndexDef*>(TCollection::Add()); }

TIndexDef* TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options) {
  // An empty name skips the check, so unnamed indexes may repeat; names compare without case, so
  // adding 'BYNAME' after 'ByName' raises.
  if (!Name.empty() && IndexOf(Name) >= 0)
    DatabaseError(u"Duplicate index name '" + Name + u"'", FDataSet);
  return new TIndexDef(this, Name, Fields, Options);
}

int TIndexDefs::IndexOf(const String& Name) const {
  for (int I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->Name(), Name)) return I;
  return -1;
}

TIndexDef* TIndexDefs::Find(const String& Name) const {
  int Index = IndexOf(Name);
  if (Index < 0) DatabaseError(u"Index '" + Name + u"' not found", FDataSet);
  return Items(Index);
}

TIndexDef* TIndexDefs::GetIndexForFields(const String& Fields, bool CaseInsensitive) const {
  for (int I = 0; I < Count(); ++I) {
    TIndexDef* Def = Items(I);
    // Expression indexes never match, and the case flag must equal the request, so a
    // case-sensitive query skips an ixCaseInsensitive index even with equal fields.
    if (Def->Options().Contains(ixExpression)) continue;
    if (CaseInsensitive != Def->Options().Contains(ixCaseInsensitive)) continue;
    // The field list compares as one string, so 'A;B' does not match 'B;A'.
    if (AnsiSameText(Def->Fields(), Fields)) return Def;
  }
  return nullptr;
}

void TIndexDefs::Assign(const TIndexDefs& Source) {
  // The collection's copy only reads its source.
  TOwnedCollection::Assign(const_cast<TIndexDefs*>(&Source));
}

void TIndexDefs::Update(TCollectionItem* Item) {
  (void)Item;
  // Clearing the flag makes the next Update() ask the dataset again.
  FUpdated = false;
  if (FDataSet) FDataSet->DefChanged(nullptr);
}

void TIndexDefs::Update() {
  // Refills at most once between changes; without a dataset there is nothing to ask.
  if (FUpdated || !FDataSet) return;
  FDataSet->UpdateIndexDefs();
  FUpdated = true;
}

void GetIndexDefs(const TIndexDefs& Source, TIndexDefs& Dest, TIndexOptions IndexTypes) {
  Dest.Clear();
  for (int I = 0; I < Source.Count(); ++I) {
    TIndexDef* Def = Source.Items(I);
    // A definition is copied only when its options hold every flag in IndexTypes, so an empty set
    // copies all; {ixCaseInsensitive} keeps an {ixCaseInsensitive, ixExpression} index but drops
    // an {ixExpression} one.
    if ((Def->Options() * IndexTypes) == IndexTypes) Dest.AddIndexDef()->Assign(*Def);
  }
}
