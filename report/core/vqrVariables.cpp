// vqrVariables.cpp - report variables, categories, the variables file and the script array.
#include "report/core/vqrVariables.h"

#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXML.h"
#include "report/core/vqrXMLSerializer.h"

REGISTER_CLASS(TvqrVariable) {
  Class.Property("Name", &TvqrVariable::Name, &TvqrVariable::SetName)
      .Property("Value", &TvqrVariable::Value, &TvqrVariable::SetValue);
}

REGISTER_CLASS(TvqrVariables) {}
REGISTER_CLASS(TvqrArray) {}

namespace {

// A name that begins with a blank is a category header, and the category is the rest of the name.
// HeaderIndex looks up category "Totals" as " Totals".
bool IsHeader(const String& Name) { return !Name.empty() && Name[0] == u' '; }

}  // namespace

// Name and value are copied only when Source is a TvqrVariable. Any other source leaves this item
// as it was.
void TvqrVariable::Assign(TPersistent* Source) {
  if (auto* V = vqrAs<TvqrVariable>(Source)) {
    FName = V->FName;
    FValue = V->FValue;
  }
}

// --- TvqrVariables --------------------------------------------------------------------------

int TvqrVariables::IndexOf(const String& Name) const {
  // Case is ignored and the first match wins, so of two equal names only the earlier one is ever
  // found by name.
  for (int I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->Name(), Name)) return I;
  return -1;
}

Variant TvqrVariables::Variables(const String& Name) const {
  int I = IndexOf(Name);
  // An unknown name reads as Null rather than raising.
  return I < 0 ? Variant::MakeNull() : Items(I)->Value();
}

void TvqrVariables::SetVariables(const String& Name, const Variant& Value) {
  int I = IndexOf(Name);
  // An unknown name is appended at the end of the list. If there is a header before it, it falls
  // inside the last category's block.
  TvqrVariable* Item = I < 0 ? Add() : Items(I);
  if (I < 0) Item->SetName(Name);
  Item->SetValue(Value);
}

int TvqrVariables::HeaderIndex(const String& Category) const { return IndexOf(u" " + Category); }

// The result is the index of the first header after Index, or Count() when none follows. With
// StopAtEmpty, an empty name also ends the run. With headers at 0 and 3, NextHeader(0, false)
// gives 3.
int TvqrVariables::NextHeader(int Index, bool StopAtEmpty) const {
  int I = Index + 1;
  while (I < Count()) {
    const String& Name = Items(I)->Name();
    if (IsHeader(Name) || (StopAtEmpty && Name.empty())) break;
    ++I;
  }
  return I;
}

void TvqrVariables::AddVariable(const String& ACategory, const String& AName,
                                const Variant& AValue) {
  int Header = HeaderIndex(ACategory);
  // An unknown category adds nothing.
  if (Header < 0) return;
  int At = NextHeader(Header, false);
  int Existing = IndexOf(AName);
  // A name already present in any category only takes the new value and keeps its place.
  if (Existing >= 0) return Items(Existing)->SetValue(AValue);
  // At equals Count() when the category is the last, so the item is appended. Otherwise it is
  // inserted just before the next header, closing the category's block.
  TvqrVariable* Item = At >= Count() ? Add() : Insert(At);
  Item->SetName(AName);
  Item->SetValue(AValue);
}

void TvqrVariables::DeleteCategory(const String& Name) {
  int Header = HeaderIndex(Name);
  if (Header < 0) return;
  int End = NextHeader(Header, false);
  BeginUpdate();
  // Deleting backwards keeps the indices still to be deleted in place. The header itself, at
  // Header, goes last.
  for (int I = End - 1; I >= Header; --I) Delete(I);
  EndUpdate();
}

void TvqrVariables::DeleteVariable(const String& Name) {
  int I = IndexOf(Name);
  if (I >= 0) Delete(I);
}

void TvqrVariables::GetCategoriesList(TStrings* List, bool ClearList) const {
  if (ClearList) List->Clear();
  for (int I = 0; I < Count(); ++I)
    if (IsHeader(Items(I)->Name())) List->Add(Items(I)->Name().substr(1, 255));
}

void TvqrVariables::GetVariablesList(const String& Category, TStrings* List) const {
  List->Clear();
  int First = 0;
  // With an empty category, First stays 0 and NextHeader(-1, true) scans from index 0. For items
  // "a", "b", " C", the list gets "a" and "b", the variables before the first header or empty
  // name.
  if (!Category.empty()) {
    int Header = HeaderIndex(Category);
    if (Header < 0) return;
    First = Header + 1;
  }
  int End = NextHeader(First - 1, true);
  for (int I = First; I < End; ++I) List->Add(Items(I)->Name());
}

void TvqrVariables::LoadFromFile(const String& FileName) {
  ReadingFile(FileName, [&] {
    TInputFileStream Stream(FileName);
    LoadFromStream(&Stream);
  });
}

// The document is read whole before the variables held are dropped: a damaged one leaves them.
void TvqrVariables::LoadFromStream(TStream* Stream) {
  TvqrXMLDocument Doc;
  Doc.LoadFromStream(Stream);
  Clear();
  // A document whose root is not "variables" leaves the list empty.
  if (AnsiSameText(Doc.Root()->Name(), u"variables")) LoadFromXMLItem(Doc.Root(), Doc.OldVersion());
}

void TvqrVariables::LoadFromXMLItem(TvqrXMLItem* Item, bool OldXMLFormat) {
  // Clearing here also empties the list when this is called with an XML item directly, not only
  // through LoadFromStream.
  Clear();
  TvqrXMLSerializer Serializer;
  Serializer.SetOldFormat(OldXMLFormat);
  for (int I = 0; I < Item->Count(); ++I) {
    TvqrXMLItem* Child = Item->Items(I);
    // Children of any other name are skipped. Each "item" child's text fills one new variable.
    if (!AnsiSameText(Child->Name(), u"item")) continue;
    Serializer.XMLToObj(Child->Text(), Add());
  }
}

void TvqrVariables::SaveToFile(const String& FileName) const {
  ReplaceFile(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

void TvqrVariables::SaveToStream(TStream* Stream) const {
  TvqrXMLDocument Doc;
  Doc.SetAutoIndent(true);
  Doc.Root()->SetName(u"variables");
  SaveToXMLItem(Doc.Root());
  Doc.SaveToStream(Stream);
}

void TvqrVariables::SaveToXMLItem(TvqrXMLItem* Item) const {
  TvqrXMLSerializer Serializer;
  for (int I = 0; I < Count(); ++I) {
    TvqrXMLItem* Child = Item->Add();
    Child->SetName(u"item");
    Child->SetText(Serializer.ObjToXML(Items(I)));
  }
}

// --- TvqrArray ------------------------------------------------------------------------------

int TvqrArray::IndexOf(const Variant& Name) const {
  // Keys are compared by their string form with case ignored, so the number 1 and the text "1"
  // name the same element.
  String Key = Name.AsString();
  for (int I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->Name(), Key)) return I;
  return -1;
}

Variant TvqrArray::Variables(const Variant& Key) const {
  int I = IndexOf(Key);
  return I < 0 ? Variant::MakeNull() : Items(I)->Value();
}

void TvqrArray::SetVariables(const Variant& Key, const Variant& Value) {
  int I = IndexOf(Key);
  TvqrVariable* Item = I < 0 ? static_cast<TvqrVariable*>(Add()) : Items(I);
  // A new element stores the key's string form as its name.
  if (I < 0) Item->SetName(Key.AsString());
  Item->SetValue(Value);
}
