// vqrClassStyles.cpp - the style sheet: named styles, applying them, the style sheet file.
//
// File layout (an XML document of vqrXML.h, written indented):
//
//   <style Name="sheet name">
//     <item Name="Style1" Color="536870911" Font.Charset="1" .../>   one per style, in order
//   </style>
//
// An item's attribute text is the serializer's text of the style's published properties.
#include "report/core/vqrClass.h"

#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXML.h"
#include "report/core/vqrXMLSerializer.h"

// These published properties are the attribute text the serializer writes for each item and reads
// back into a new item.
REGISTER_CLASS(TvqrStyleItem) {
  Class.Property("Name", &TvqrStyleItem::Name, &TvqrStyleItem::SetName)
      .Property("Color", &TvqrStyleItem::Color, &TvqrStyleItem::SetColor)
      .Property("Font", &TvqrStyleItem::Font, &TvqrStyleItem::SetFont)
      .Property("Frame", &TvqrStyleItem::Frame, &TvqrStyleItem::SetFrame);
}

// The sheet publishes no properties. SaveToXMLItem writes its name and items itself.
REGISTER_CLASS(TvqrStyles) {}

// --- TvqrStyleItem ----------------------------------------------------------------------------

TvqrStyleItem::TvqrStyleItem(TCollection* ACollection)
    : TCollectionItem(ACollection),
      FFont(std::make_unique<TFont>()),
      FFrame(std::make_unique<TvqrFrame>()) {
  // A new style starts with a 10-point Arial font in the default charset.
  FFont->SetName(u"Arial");
  FFont->SetSize(10);
  FFont->SetCharset(DEFAULT_CHARSET);
}

TvqrStyleItem::~TvqrStyleItem() = default;

// The name goes through SetName, so assigning into a sheet where a different item holds that name
// throws. Font and frame are copied into this item's own objects.
void TvqrStyleItem::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrStyleItem>(Source);
  if (!Src) return inherited::Assign(Source);
  SetName(Src->FName);
  FColor = Src->FColor;
  FFont->Assign(Src->FFont.get());
  FFrame->Assign(Src->FFrame.get());
}

void TvqrStyleItem::SetFrame(TvqrFrame* Value) { FFrame->Assign(Value); }

// Names are unique within a sheet and compared without regard to case, so "STYLE1" clashes with
// "style1". Renaming an item to its own name passes. An item outside a TvqrStyles collection takes
// any name.
void TvqrStyleItem::SetName(const String& Value) {
  if (auto* Sheet = vqrAs<TvqrStyles>(Collection())) {
    TvqrStyleItem* Other = Sheet->Find(Value);
    if (Other && Other != this) throw Exception(u"Duplicate name");
  }
  FName = Value;
}

// Tries Style1, Style2 and so on, and takes the first name no other item holds. With Style1 and
// Style3 taken, it picks Style2. Outside a sheet it takes Style1.
void TvqrStyleItem::CreateUniqueName() {
  auto* Sheet = vqrAs<TvqrStyles>(Collection());
  for (int I = 1;; ++I) {
    const String Candidate = u"Style" + IntToStr(I);
    TvqrStyleItem* Other = Sheet ? Sheet->Find(Candidate) : nullptr;
    if (!Other || Other == this) return SetName(Candidate);
  }
}

// --- TvqrStyles -------------------------------------------------------------------------------

TvqrStyles::TvqrStyles(TvqrReport* AReport)
    : TCollection(TvqrStyleItem::ClassInfo()), FReport(AReport) {}

// The collection is built with TvqrStyleItem's class info, so every item it creates is of that
// class.
TvqrStyleItem* TvqrStyles::Items(int Index) const {
  return static_cast<TvqrStyleItem*>(TCollection::Items(Index));
}

TvqrStyleItem* TvqrStyles::Add() { return static_cast<TvqrStyleItem*>(TCollection::Add()); }

// Searches the items in order, ignoring case, and returns the first match, or nullptr when none
// matches.
TvqrStyleItem* TvqrStyles::Find(const String& Name) const {
  for (int I = 0; I < Count(); ++I)
    if (AnsiSameText(Items(I)->Name(), Name)) return Items(I);
  return nullptr;
}

void TvqrStyles::GetList(TStrings* List) const {
  List->Clear();
  for (int I = 0; I < Count(); ++I) List->Add(Items(I)->Name());
}

// A memo whose style name matches an item in any case gets the item's exact name, so "style1"
// becomes "Style1". A memo whose style no longer exists is set to an empty style. Without a
// report, nothing happens.
void TvqrStyles::Apply() {
  if (!FReport) return;
  for (TvqrComponent* Obj : FReport->AllObjects()) {
    auto* Memo = vqrAs<TvqrCustomMemoView>(Obj);
    if (!Memo) continue;
    TvqrStyleItem* Item = Find(Memo->Style());
    Memo->SetStyle(Item ? Item->Name() : String());
  }
}

// --- The style sheet file ---------------------------------------------------------------------

void TvqrStyles::SaveToXMLItem(TvqrXMLItem* Item) {
  // Each style becomes one child in collection order, so loading rebuilds the same order.
  Item->SetName(u"style");
  Item->SetProp(u"Name", FName);
  TvqrXMLSerializer Serializer;
  for (int I = 0; I < Count(); ++I) {
    TvqrXMLItem* Child = Item->Add();
    Child->SetName(u"item");
    Child->SetText(Serializer.ObjToXML(Items(I)));
  }
}

void TvqrStyles::SaveToStream(TStream* Stream) {
  TvqrXMLDocument Doc;
  Doc.SetAutoIndent(true);
  SaveToXMLItem(Doc.Root());
  Doc.SaveToStream(Stream);
}

void TvqrStyles::SaveToFile(const String& FileName) {
  ReplaceFile(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

// Clearing first makes a load replace the styles rather than add to them.
void TvqrStyles::LoadFromXMLItem(TvqrXMLItem* Item, bool OldXMLFormat) {
  Clear();
  FName = Item->Prop(u"Name");
  TvqrXMLSerializer Serializer;
  Serializer.SetOldFormat(OldXMLFormat);
  for (int I = 0; I < Item->Count(); ++I) {
    TvqrXMLItem* Child = Item->Items(I);
    // Children with any other tag are skipped; the tag is compared without regard to case.
    if (!SameText(Child->Name(), u"item")) continue;
    Serializer.XMLToObj(Child->Text(), Add());
  }
  // Memos are re-linked only after every style exists, so a memo that names a later style still
  // finds it.
  Apply();
}

// The sheet is read whole before the styles held are dropped: a damaged one leaves them.
void TvqrStyles::LoadFromStream(TStream* Stream) {
  TvqrXMLDocument Doc;
  Doc.LoadFromStream(Stream);
  Clear();
  // A document whose root is not a style element leaves the sheet empty and skips Apply.
  if (SameText(Doc.Root()->Name(), u"style")) LoadFromXMLItem(Doc.Root(), Doc.OldVersion());
}

void TvqrStyles::LoadFromFile(const String& FileName) {
  ReadingFile(FileName, [&] {
    TInputFileStream Stream(FileName);
    LoadFromStream(&Stream);
  });
}
