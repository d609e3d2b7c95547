// vqrPreviewPagesCheck.cpp - the prepared-report file's structure, checked before the store
// takes a file: the root and its parts by name, the report element, the source pages, every
// page item and the class of every object.
//
// A well-formed file of another kind (a template, a picture, a file cut right after its
// header) or one whose names were damaged would otherwise be taken as empty pages or as pages
// without their objects. A file that fails raises TvqrInconsistentFileException saying what is
// wrong in the user's language, naming the page (numbered from 1, as the preview shows it).
#include "report/core/vqrPreviewPages.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrRes.h"

namespace {

[[noreturn]] void RefuseFile(const char16_t* Key, std::initializer_list<TVarRec> Args) {
  throw TvqrInconsistentFileException(Format(StringTable()->Get(Key), Args));
}

// The parts a prepared report is made of ("cutted" holds a keep block while a run moves it).
constexpr const char16_t* kFileParts[] = {u"report",  u"sourcepages", u"dictionary",
                                          u"previewpages", u"outline", u"anchors",
                                          u"logicalpagenumbers", u"picturecache", u"cutted"};

bool IsFilePart(const String& Name) {
  for (const char16_t* Part : kFileParts)
    if (SameText(Name, Part)) return true;
  return false;
}

bool InheritsFromClass(const String& Name, TClass Base) {
  TClass Class = GetClass(Name);
  return Class && Class->InheritsFrom(Base) && Class->CanCreate();
}

// A class a page's object is made of: a report object (a page or a report is none).
bool IsObjectClass(const String& Name) {
  return InheritsFromClass(Name, TvqrReportComponent::ClassInfo());
}

// An element of a page or source page written whole: an object class, or "inherited" (an
// object the page holds already).
bool IsComponentElement(const String& Name) {
  return SameText(Name, u"inherited") || IsObjectClass(Name);
}

// The first element below Item that names no object class, or nullptr.
const TvqrXMLItem* UnknownElementBelow(const TvqrXMLItem* Item) {
  for (int I = 0; I < Item->Count(); ++I) {
    const TvqrXMLItem* Child = Item->Items(I);
    if (!IsComponentElement(Child->Name())) return Child;
    if (const TvqrXMLItem* Bad = UnknownElementBelow(Child)) return Bad;
  }
  return nullptr;
}

// Outline entries nest; anchors, logical page numbers and pictures are lists.
void CheckListNames(const TvqrXMLItem* Part, const String& PartName, const char16_t* ItemName,
                    bool Nested) {
  for (int I = 0; I < Part->Count(); ++I) {
    const TvqrXMLItem* Item = Part->Items(I);
    if (!SameText(Item->Name(), ItemName)) RefuseFile(u"clBadFileElement", {PartName, Item->Name()});
    if (Nested) CheckListNames(Item, PartName, ItemName, true);
  }
}

}  // namespace

bool TvqrPreviewPages::IsPageElement(const String& Name) {
  TClass Class = GetClass(Name);
  return Class && Class->InheritsFrom(TvqrReportPage::ClassInfo());
}

int TvqrPreviewPages::SourcePageIndex(const String& ItemName) {
  if (ItemName.size() < 5 || ItemName.size() > 9 || !SameText(ItemName.substr(0, 4), u"page"))
    return -1;
  int Index = 0;
  for (size_t I = 4; I < ItemName.size(); ++I) {
    if (ItemName[I] < u'0' || ItemName[I] > u'9') return -1;
    Index = Index * 10 + (ItemName[I] - u'0');
  }
  return Index;
}

void TvqrPreviewPages::CheckParts() const {
  TvqrXMLItem* Root = FXMLDoc->Root();
  if (!SameText(Root->Name(), u"preparedreport")) RefuseFile(u"clNotPreparedReport", {});
  for (int I = 0; I < Root->Count(); ++I) {
    const String& Name = Root->Items(I)->Name();
    if (!IsFilePart(Name) || Root->Find(Name) != I) RefuseFile(u"clBadFilePart", {Name});
  }
  TvqrXMLItem* Pages = ExistingChild(u"previewpages");
  if (!Pages || Pages->Count() == 0) RefuseFile(u"clNoPages", {});
  const struct {
    const char16_t* Part;
    const char16_t* Item;
    bool Nested;
  } kLists[] = {{u"outline", u"item", true},
                {u"anchors", u"item", false},
                {u"logicalpagenumbers", u"page", false},
                {u"picturecache", u"item", false}};
  for (const auto& List : kLists)
    if (TvqrXMLItem* Part = ExistingChild(List.Part)) CheckListNames(Part, List.Part, List.Item, List.Nested);
  if (TvqrXMLItem* ReportItem = ExistingChild(u"report")) {
    for (int I = 0; I < ReportItem->Count(); ++I) {
      const String& Name = ReportItem->Items(I)->Name();
      if (I > 0 || !InheritsFromClass(Name, TvqrReport::ClassInfo()))
        RefuseFile(u"clBadFileElement", {ReportItem->Name(), Name});
    }
  }
  TvqrXMLItem* Sources = ExistingChild(u"sourcepages");
  for (int I = 0; Sources && I < Sources->Count(); ++I) {
    TvqrXMLItem* Source = Sources->Items(I);
    if (!IsPageElement(Source->Name())) RefuseFile(u"clBadSourcePage", {I + 1, Source->Name()});
    if (const TvqrXMLItem* Bad = UnknownElementBelow(Source))
      RefuseFile(u"clSourcePageClass", {I + 1, Bad->Name()});
  }
}

// Every page is a whole page element or names a source page the file holds, and every object
// on it is of a class the program knows: a page that fails here could never be shown.
void TvqrPreviewPages::CheckPageItems() const {
  TvqrXMLItem* Pages = ExistingChild(u"previewpages");
  for (int I = 0; Pages && I < Pages->Count(); ++I) {
    TvqrXMLItem* Item = Pages->Items(I);
    const String& Name = Item->Name();
    // A page left in a partly loaded stream is checked as it is rebuilt.
    if (IsPageElement(Name)) {
      if (!Item->Loaded()) continue;
      if (const TvqrXMLItem* Bad = UnknownElementBelow(Item))
        RefuseFile(u"clPageObjectClass", {I + 1, Bad->Name()});
      continue;
    }
    if (SourcePageIndex(Name) < 0) RefuseFile(u"clBadPageItem", {I + 1, Name});
    if (SourcePageIndex(Name) >= static_cast<int>(FSourcePages.size()))
      RefuseFile(u"clPageWithoutSource", {I + 1, Name.substr(4)});
    if (Item->Loaded()) CheckObjectItems(Item, I + 1, 0);
  }
}

// An object item is named by its template copy's alias or, for an object without one, by its
// class, which must make a report object.
void TvqrPreviewPages::CheckObjectItems(TvqrXMLItem* Item, int PageNo, int Depth) const {
  if (Depth > MaxObjectDepth) RefuseFile(u"clPageTooDeep", {PageNo, MaxObjectDepth});
  for (int I = 0; I < Item->Count(); ++I) {
    TvqrXMLItem* Child = Item->Items(I);
    if (!FDictionary->FindEntry(Child->Name()) && !IsObjectClass(Child->Name()))
      RefuseFile(u"clPageObjectClass", {PageNo, Child->Name()});
    CheckObjectItems(Child, PageNo, Depth + 1);
  }
}
