// vqrUtilsComponents.cpp - the utilities that need the report's component tree: rectangles of
// components, component references, collections in component streams, error reporting.
#include <algorithm>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassOptions.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXMLSerializer.h"

// --- Numbers --------------------------------------------------------------------------------

Int64 ClampDrawingOrdinal(const TPersistent* Obj, const TPropInfo* Prop, Int64 Value) {
  // kMax is kMaxDrawingValue as an integer, and every clamp below is symmetric, so a negative
  // value is held at -kMax just as a positive one is held at kMax.
  constexpr auto kMax = static_cast<Int64>(kMaxDrawingValue);
  const TClass Owner = Prop->OwnerClass();
  const String& Name = Prop->Name();
  // Font properties are decided here and always return, so a font class never reaches the shape
  // and line checks; a font property other than Height or Size passes through unchanged.
  if (Owner->InheritsFrom(TFont::ClassInfo())) {
    if (Name == u"Height") return std::clamp(Value, -kMax, kMax);
    if (Name != u"Size") return Value;
    // Size is in points, so its bound is the point size whose pixel height is kMax at the font's
    // resolution: at 96 pixels per inch, 1000000 * 72 / 96 gives 750000.
    const Int64 Points = MulDiv(kMax, 72, static_cast<const TFont*>(Obj)->PixelsPerInch());
    return std::clamp(Value, -Points, Points);
  }
  // Only a shape view's Curve and a line view's ArrowLength and ArrowWidth count as drawing sizes
  // outside fonts; every other integer property keeps Value.
  const bool Size = (Owner->InheritsFrom(TvqrShapeView::ClassInfo()) && Name == u"Curve") ||
                    (Owner->InheritsFrom(TvqrCustomLineView::ClassInfo()) &&
                     (Name == u"ArrowLength" || Name == u"ArrowWidth"));
  return Size ? std::clamp(Value, -kMax, kMax) : Value;
}

// --- Geometry -------------------------------------------------------------------------------

TvqrRectArea::TvqrRectArea(TvqrComponent* C)
    : X(C->AbsLeft()), Y(C->AbsTop()), X1(C->AbsLeft() + C->Width()),
      Y1(C->AbsTop() + C->Height()) {}

TvqrRectArea::TvqrRectArea(Extended Left, Extended Top, Extended Right, Extended Bottom)
    : X(Left), Y(Top), X1(Right), Y1(Bottom) {}

// Edges must pass each other by more than 0.0001: this at X 20..30 and A at 10..20 gives A.X1 =
// 20, which is not above 20.0001, so there is no overlap.
bool TvqrRectArea::InterceptsX(const TvqrRectArea& A) const {
  return A.X < X1 - 0.0001L && A.X1 > X + 0.0001L;
}

bool TvqrRectArea::InterceptsY(const TvqrRectArea& A) const {
  return A.Y < Y1 - 0.0001L && A.Y1 > Y + 0.0001L;
}

std::unique_ptr<TvqrRectArea> TvqrRectArea::InterceptX(const TvqrRectArea& A) const {
  if (!InterceptsX(A)) return nullptr;
  // The common span runs from the larger left edge to the smaller right edge: 10..25 with 20..40
  // gives X 20 and X1 25, with Y and Y1 zero; the caller owns the result.
  return std::make_unique<TvqrRectArea>(Max(X, A.X), 0, Min(X1, A.X1), 0);
}

std::unique_ptr<TvqrRectArea> TvqrRectArea::InterceptY(const TvqrRectArea& A) const {
  if (!InterceptsY(A)) return nullptr;
  return std::make_unique<TvqrRectArea>(0, Max(Y, A.Y), 0, Min(Y1, A.Y1));
}

TvqrRect MakeReportRect(Extended Left, Extended Top, Extended Right, Extended Bottom) {
  TvqrRect R;
  R.Left = Left;
  R.Top = Top;
  R.Right = Right;
  R.Bottom = Bottom;
  return R;
}

// --- Components -----------------------------------------------------------------------------

namespace {

using vqrclass_detail::InheritsFromName;

// The pointers are not owned, so a registered component has to be unregistered before it is
// destroyed.
std::vector<TComponent*>& GlobalComponents() {
  static std::vector<TComponent*> List;
  return List;
}

// The first match wins, case-insensitively and in registration order, so of two globals with one
// name the earlier registered is found.
TComponent* FindGlobalComponent(const String& Name) {
  for (TComponent* C : GlobalComponents())
    if (SameText(C->Name(), Name)) return C;
  return nullptr;
}

bool IsWindowOrDataModule(const TComponent* C) {
  return InheritsFromName(C, u"TCustomForm") || InheritsFromName(C, u"TDataModule");
}

bool IsFrame(const TComponent* C) {
  return InheritsFromName(C, u"TCustomFrame") || InheritsFromName(C, u"TFrame");
}

// A dotless name is searched in Owner and, when Owner is a report that has an owner, in that owner
// next; a dotted name needs a registered global as its first part.
TComponent* LookupPath(TComponent* Owner, const String& Name) {
  std::size_t Dot = Name.find(u'.');
  if (Dot == String::npos) {
    if (!Owner) return nullptr;
    TComponent* Found = Owner->FindComponent(Name);
    if (!Found && vqrAs<TvqrReport>(Owner) && Owner->Owner())
      Found = Owner->Owner()->FindComponent(Name);
    return Found;
  }
  TComponent* Global = FindGlobalComponent(Name.substr(0, Dot));
  if (!Global) return nullptr;
  // At most 255 characters after the first dot are kept; a third dot stays inside the last name
  // looked up, so "A.B.C.D" searches B for "C.D".
  String Rest = Name.substr(Dot + 1, 255);
  std::size_t Dot2 = Rest.find(u'.');
  if (Dot2 == String::npos) return Global->FindComponent(Rest);
  TComponent* Middle = Global->FindComponent(Rest.substr(0, Dot2));
  return Middle ? Middle->FindComponent(Rest.substr(Dot2 + 1, 255)) : nullptr;
}

}  // namespace

// A component already listed is not added again, so one UnregisterGlobalComponent call always
// removes it.
void RegisterGlobalComponent(TComponent* Component) {
  if (std::find(GlobalComponents().begin(), GlobalComponents().end(), Component) ==
      GlobalComponents().end())
    GlobalComponents().push_back(Component);
}

void UnregisterGlobalComponent(TComponent* Component) {
  auto& List = GlobalComponents();
  List.erase(std::remove(List.begin(), List.end(), Component), List.end());
}

// Only an exception raised during the lookup becomes EClassNotFound; a name that matches nothing
// returns nullptr.
TComponent* FindComponentByPath(TComponent* Owner, const String& Name) {
  try {
    return LookupPath(Owner, Name);
  } catch (const Exception&) {
    throw EClassNotFound(u"Missing " + Name);
  }
}

// The text takes the forms LookupPath reads: the bare name for the same owner, the report's owner
// or no owner; "Owner.Name" for a window or data module; up to "Form.Frame.Name" for a frame;
// empty for any other owner.
String ComponentReferenceText(TComponent* Owner, TComponent* Component) {
  if (!Component) return {};
  TComponent* CompOwner = Component->Owner();
  if (!CompOwner || CompOwner == Owner ||
      (vqrAs<TvqrReport>(Owner) && CompOwner == Owner->Owner()))
    return Component->Name();
  if (IsWindowOrDataModule(CompOwner)) return CompOwner->Name() + u"." + Component->Name();
  if (IsFrame(CompOwner)) {
    String Path = CompOwner->Name() + u"." + Component->Name();
    return CompOwner->Owner() ? CompOwner->Owner()->Name() + u"." + Path : Path;
  }
  return {};
}

// --- Collections in component streams -------------------------------------------------------

void WriteCollectionProperty(TCollection* Collection, TWriter* Writer, TvqrReport* Report) {
  // While the report writes, each item becomes a one-element list holding its XML text, the form
  // read back by ReadCollectionProperty's list branch.
  if (!Report || !Report->IsWriting()) return Writer->WriteCollection(Collection);
  TvqrXMLSerializer Serializer;
  Serializer.SetOwner(Report);
  Writer->WriteListBegin();
  for (int I = 0; I < Collection->Count(); ++I) {
    Writer->WriteListBegin();
    Writer->WriteString(Serializer.ObjToXML(Collection->Items(I)));
    Writer->WriteListEnd();
  }
  Writer->WriteListEnd();
}

void ReadCollectionProperty(TCollection* Collection, TReader* Reader, TvqrReport* Report) {
  // The next value in the stream picks the format: a standard collection is read natively and its
  // strings decoded; anything else is read as lists of XML texts.
  if (Reader->NextValue() == vaCollection) {
    Reader->ReadCollection(Collection);
    for (int I = 0; I < Collection->Count(); ++I) RecodeItemStrings(Collection->Items(I), false);
    return;
  }
  // Existing items are removed so the stream's items replace them rather than being appended.
  Collection->Clear();
  // The report's own serializer is preferred; otherwise a temporary one, owned by Temp, lives
  // until the function returns.
  TvqrXMLSerializer* Own = Report ? Report->XMLSerializer() : nullptr;
  std::unique_ptr<TvqrXMLSerializer> Temp;
  if (!Own) {
    Temp = std::make_unique<TvqrXMLSerializer>();
    Temp->SetOwner(Report);
  }
  Reader->ReadListBegin();
  while (!Reader->EndOfList()) {
    Reader->ReadListBegin();
    String Text = Reader->ReadString();
    Reader->ReadListEnd();
    TCollectionItem* Item = Collection->Add();
    if (Own)
      Own->XMLToObj(Text, Item);
    else
      Temp->ReadPersistentStr(Report, Item, Text);
  }
  Reader->ReadListEnd();
}

namespace {

// Encoding turns each character from 0x402 up into U+0001 plus the character minus 128; decoding
// adds 128 to the character after a U+0001, and a U+0001 at the very end is kept.
String RecodeText(const String& S, bool Encode) {
  String Out;
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size(); ++I) {
    Char C = S[I];
    if (Encode) {
      if (C >= 0x402) {
        Out += u'\x0001';
        Out += static_cast<Char>(C - 128);
      } else {
        Out += C;
      }
    } else if (C == 1 && I + 1 < S.size()) {
      Out += static_cast<Char>(S[++I] + 128);
    } else {
      Out += C;
    }
  }
  return Out;
}

}  // namespace

// Only writable string and string-valued variant properties are recoded, and a setter is called
// only when the text actually changed.
void RecodeItemStrings(TPersistent* Item, bool Encode) {
  for (const TPropInfo* Prop : Item->ClassType()->Properties()) {
    if (Prop->ReadOnly()) continue;
    if (Prop->Kind() == tkString) {
      String Old = Prop->GetStr(Item);
      String New = RecodeText(Old, Encode);
      if (New != Old) Prop->SetStr(Item, New);
    } else if (Prop->Kind() == tkVariant) {
      Variant Old = Prop->GetVariant(Item);
      if (!Old.IsString()) continue;
      String New = RecodeText(Old.AsString(), Encode);
      if (New != Old.AsString()) Prop->SetVariant(Item, Variant(New));
    }
  }
}

// --- Errors ---------------------------------------------------------------------------------

void ReportError(TvqrReport* Report, const String& Msg) {
  // Report must not be null; a silent mode outside these three cases does nothing.
  switch (Report->EngineOptions()->NewSilentMode()) {
    case simMessageBoxes:
      return ShowErrorBox(Msg);
    case simSilent:
      return;
    case simReThrow:
      throw Exception(Msg);
  }
}
