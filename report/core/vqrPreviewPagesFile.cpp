// vqrPreviewPagesFile.cpp - the prepared-page store's pages and files: rebuilding a page from
// its source page and object items, the page cache, editing finished pages, and the
// prepared-report file (.vt3).
//
// A .vt3 file is outside input: every name and number in it is checked before it is used
// (its structure in vqrPreviewPagesCheck.cpp). A bad one raises an Exception ("Invalid file
// format", the conversion error, or what is wrong in the user's language) and leaves the
// store as it was. A page that still cannot be rebuilt (one edited in the store, or left in
// a partly loaded stream) raises from Page; the screen draws it empty.
#include "report/core/vqrPreviewPages.h"

#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrPreviewPagesBase.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXMLSerializer.h"

namespace {

// Every structural fault found while rebuilding or reading uses the same exception and message.
[[noreturn]] void InvalidFile() { throw TvqrInvalidXMLException(u"Invalid file format"); }

// Falls back to a plain TvqrReportPage when the name is unknown, is not a page class, or creates
// something other than a page; the caller owns the result.
TvqrReportPage* NewPageOfClass(const String& ClassName) {
  if (TClass Class = GetClass(ClassName); Class && Class->InheritsFrom(TvqrReportPage::ClassInfo()))
    if (auto* Page = vqrAs<TvqrReportPage>(Class->CreateComponent(nullptr))) return Page;
  return new TvqrReportPage(nullptr);
}

}  // namespace

// The cache holds the pages through unique_ptr, so clearing it deletes every cached page; a
// pointer from Page() becomes invalid.
void TvqrPreviewPages::ClearPageCache() { FPageCache.clear(); }

// --- Rebuilding --------------------------------------------------------------------------------

void TvqrPreviewPages::RebuildObjects(TvqrXMLItem* Item, TvqrComponent* Parent,
                                      TvqrXMLSerializer& Serializer, int Depth) {
  // The depth limit stops a deeply nested object item from using up the stack.
  if (Depth > MaxObjectDepth) InvalidFile();
  Parent->ReserveObjects(Parent->Objects().size() + static_cast<std::size_t>(Item->Count()));
  for (int I = 0; I < Item->Count(); ++I) {
    TvqrXMLItem* Child = Item->Items(I);
    // A child named by a dictionary alias is rebuilt from that template object; any other child
    // name must be a class name.
    TvqrDictionary::TEntry* Entry = FDictionary->FindEntry(Child->Name());
    TvqrComponent* Copy = Entry ? Entry->Obj : nullptr;
    TComponent* Made = nullptr;
    TvqrParsedBase* Base = Copy ? ParsedBase(*Entry, Serializer.OldFormat()) : nullptr;
    if (Base) {
      Made = Base->Read(Parent, Child->Text(), Serializer);
    } else {
      // The text handed to the serializer is the template's stored base text or the class name,
      // then a space, then the item's own attributes, so the item's attributes follow the base
      // ones.
      String Text = Copy ? Copy->BaseName() : Child->Name();
      Text += u' ';
      Text += Child->Text();
      Made = Serializer.ReadComponentStr(Parent, Text, true);
    }
    // A result that is not a report object is deleted before the file is refused, so nothing is
    // left without an owner.
    auto* Obj = vqrAs<TvqrReportComponent>(Made);
    if (!Obj) {
      delete Made;
      InvalidFile();
    }
    // An object built from an alias takes the template's name, not the alias.
    if (Copy) Obj->SetName(Copy->Name());
    // A picture that came with no graphic is filled from the picture cache by its ImageIndex.
    if (auto* Picture = vqrAs<TvqrPictureView>(Obj); Picture && Picture->Picture()->Graphic() == nullptr)
      LoadCachedPicture(Picture);
    // An object read from a base was made under Parent and named through SetName, which
    // keeps the name index: setting the parent again would only copy Parent's font over the
    // copy the constructor made.
    if (!Base || Obj->Parent() != Parent || !vqrFastPaths()) Obj->SetParent(Parent);
    RebuildObjects(Child, Obj, Serializer, Depth + 1);
  }
}

// The parsed base is kept in the dictionary entry and parsed again only when it is missing or was
// parsed for the other format; null means it cannot be used, and the caller then falls back to
// text.
TvqrParsedBase* TvqrPreviewPages::ParsedBase(TvqrDictionary::TEntry& Entry, bool OldFormat) {
  if (!Entry.Parsed || Entry.Parsed->OldFormat() != OldFormat)
    Entry.Parsed = std::make_shared<TvqrParsedBase>(Entry.Obj->BaseName(), OldFormat);
  return Entry.Parsed->Usable() ? Entry.Parsed.get() : nullptr;
}

void TvqrPreviewPages::LoadCachedPicture(TvqrPictureView* Picture) {
  std::string Bytes = FPictureCache->PictureBytes(Picture->ImageIndex());
  // An index with no bytes in the cache leaves the picture empty.
  if (Bytes.empty()) {
    Picture->Picture()->SetGraphic(nullptr);
    return;
  }
  TMemoryStream Stream;
  Stream.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  Picture->LoadPictureFromStream(&Stream, true);
}

// A page element is read whole; a source-page reference copies the source page and then adds the
// objects stored under the item.
TvqrReportPage* TvqrPreviewPages::RebuildPage(TvqrXMLItem* Item) {
  TvqrXMLSerializer Serializer;
  Serializer.SetOldFormat(FXMLDoc->OldVersion());
  std::unique_ptr<TvqrReportPage> Page;
  if (IsPageElement(Item->Name())) {
    Page.reset(NewPageOfClass(Item->Name()));
    Serializer.SetOwner(Page.get());
    Serializer.ReadRootComponent(Page.get(), Item);
  } else {
    const int Index = SourcePageIndex(Item->Name());
    // The index is checked again here, because pages can be rebuilt after items are edited.
    if (Index < 0 || Index >= static_cast<int>(FSourcePages.size())) InvalidFile();
    TvqrReportPage* Source = FSourcePages[static_cast<size_t>(Index)].get();
    Page.reset(NewPageOfClass(Source->ClassName()));
    // Assign copies the source page's properties, and the name is set separately so objects find
    // their page under its source name.
    Page->Assign(Source);
    Page->SetName(Source->Name());
    Serializer.SetOwner(Page.get());
    RebuildObjects(Item, Page.get(), Serializer, 0);
  }
  Page->AlignChildren();
  // Ownership passes to the caller; Page puts the result into the cache.
  return Page.release();
}

// The cache is most-recently-used first: a hit is moved to the front, and the oldest entries are
// dropped from the back.
TvqrReportPage* TvqrPreviewPages::Page(int Index) {
  if (Count() == 0) return nullptr;
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  bool Running = Engine() && Engine()->Running;
  // During an engine run the cache is not searched, so pages still being changed are always
  // rebuilt.
  if (!Running) {
    for (auto It = FPageCache.begin(); It != FPageCache.end(); ++It)
      if (It->first == Index) {
        FPageCache.splice(FPageCache.begin(), FPageCache, It);
        return FPageCache.front().second.get();
      }
  }
  TvqrXMLItem* Item = PagesItem()->Items(Index);
  if (!Item->Loaded()) FXMLDoc->LoadItem(Item);
  std::unique_ptr<TvqrReportPage> Page(RebuildPage(Item));
  FPageCache.emplace_front(Index, std::move(Page));
  // Without a report the limit is 50. With a limit of 3 and cached pages 5, 4 and 3, fetching page
  // 7 gives 7, 5, 4, 3, and page 3 is dropped.
  int Limit = Report() ? Report()->PreviewOptions()->PagesInCache() : 50;
  // Requiring more than one entry keeps the page just built even when the limit is 0 or negative.
  while (FPageCache.size() > 1 && static_cast<int>(FPageCache.size()) > Limit) {
    int Last = FPageCache.back().first;
    bool Swap = Report() && Report()->EngineOptions()->UseFileCache();
    // With the file cache on, a dropped page's item is unloaded from memory if it allows that;
    // Last < Count() skips an index left behind by a deleted page.
    if (Swap && Last < Count()) {
      TvqrXMLItem* LastItem = PagesItem()->Items(Last);
      if (LastItem->Unloadable() && LastItem->Loaded()) FXMLDoc->UnloadItem(LastItem);
    }
    FPageCache.pop_back();
  }
  return FPageCache.front().second.get();
}

// A source-page reference is sized from its source page without being rebuilt; a page element is
// rebuilt through ShowablePage; a bad index or reference gives 0,0.
TPoint TvqrPreviewPages::PageSize(int Index) {
  if (Index < 0 || Index >= Count()) return {};
  TvqrXMLItem* Item = PagesItem()->Items(Index);
  TvqrReportPage* Source = nullptr;
  if (IsPageElement(Item->Name())) {
    Source = ShowablePage(Index);
  } else if (const int SourceIndex = SourcePageIndex(Item->Name());
             SourceIndex >= 0 && SourceIndex < static_cast<int>(FSourcePages.size())) {
    Source = FSourcePages[static_cast<size_t>(SourceIndex)].get();
  }
  if (!Source) return {};
  return {static_cast<int>(Round(Source->Width())), static_cast<int>(Round(Source->Height()))};
}

// --- Editing finished pages -------------------------------------------------------------------

void TvqrPreviewPages::AddEmptyPage(int Index) {
  // The new item takes the name of the page at Index and has no children, so it is rebuilt as that
  // page's class or source page with no objects; the cache is cleared because indexes moved.
  if (Count() == 0 || Index < 0 || Index >= Count()) return;
  auto* Item = new TvqrXMLItem();
  Item->SetName(PagesItem()->Items(Index)->Name());
  PagesItem()->InsertItem(Index, Item);
  ClearPageCache();
}

void TvqrPreviewPages::DeletePage(int Index) {
  // The last remaining page is never deleted.
  if (Count() <= 1 || Index < 0 || Index >= Count()) return;
  delete PagesItem()->Items(Index);
  ClearPageCache();
}

void TvqrPreviewPages::ModifyPage(int Index, TvqrReportPage* APage) {
  if (Index < 0 || Index >= Count() || !APage) return;
  TvqrXMLItem* Item = PagesItem()->Items(Index);
  if (!Item->Loaded()) FXMLDoc->LoadItem(Item);
  Item->Clear();
  Item->SetText(String());
  // The edited page is written in full as a page element, and it is marked so that Page's eviction
  // never unloads it from memory.
  Item->SetUnloadable(false);
  TvqrXMLSerializer Serializer;
  Serializer.WriteRootComponent(APage, true, Item);
  ClearPageCache();
}

// Each of the other report's pages is written as a whole page element; its anchors and outline
// move along by Base, the page count before the copy.
void TvqrPreviewPages::AddFrom(TvqrReport* AReport) {
  auto* Other = AReport ? dynamic_cast<TvqrPreviewPages*>(AReport->PreviewPages()) : nullptr;
  if (!Other || Other == this) return;
  int Base = Count();
  for (int I = 0; I < Other->Count(); ++I) {
    TvqrXMLItem* Item = PagesItem()->Add();
    TvqrXMLSerializer Serializer;
    Serializer.WriteRootComponent(Other->Page(I), true, Item);
  }
  TvqrXMLItem* Anchors = FXMLDoc->Root()->FindItem(u"anchors");
  TvqrXMLItem* OtherAnchors = Other->XMLDocument()->Root()->FindItem(u"anchors");
  for (int I = 0; I < OtherAnchors->Count(); ++I) {
    TvqrXMLItem* Item = Anchors->Add();
    Item->SetName(u"item");
    Item->SetText(OtherAnchors->Items(I)->Text());
    // Anchor pages start at 0, so an anchor on index 2 of the other report, added after 10 pages,
    // points to index 12.
    Item->SetProp(u"page", IntToStr(StrToInt(Item->Prop(u"page")) + Base));
  }
  TvqrCustomOutline* Mine = Outline();
  TvqrCustomOutline* Theirs = Other->Outline();
  if (!Mine || !Theirs) return;
  Mine->LevelRoot();
  Theirs->LevelRoot();
  // AddItem records the current page, so CurPage is set for each copied entry and restored
  // afterwards.
  int SavedPage = CurPage;
  struct Copier {
    TvqrPreviewPages* Self;
    int Base;
    // Both outlines are walked level by level, and Depth caps the recursion just as for page
    // objects.
    void Copy(TvqrCustomOutline* Mine, TvqrCustomOutline* Theirs, int Depth) {
      if (Depth > MaxObjectDepth) InvalidFile();
      for (int I = 0; I < Theirs->Count(); ++I) {
        String Text;
        int Page = 0, Top = 0;
        Theirs->GetItem(I, Text, Page, Top);
        Self->CurPage = Base + Page;
        Mine->AddItem(Text, Top);
        Theirs->LevelDown(I);
        Copy(Mine, Theirs, Depth + 1);
        Theirs->LevelUp();
        Mine->LevelUp();
      }
    }
  } C{this, Base};
  C.Copy(Mine, Theirs, 0);
  CurPage = SavedPage;
  ClearPageCache();
}

// --- The prepared-report file ------------------------------------------------------------------

void TvqrPreviewPages::SaveToStream(TStream* Stream) {
  TvqrXMLItem* Root = FXMLDoc->Root();
  // Only four report properties are written, and the name is encoded so quotes or markup in it
  // cannot break the element.
  if (TvqrReport* R = Report()) {
    TvqrXMLItem* ReportItem = Root->FindItem(u"report");
    ReportItem->Clear();
    TvqrXMLItem* Item = ReportItem->Add();
    Item->SetName(R->ClassName());
    Item->SetText(u"DotMatrixReport=\"" + String(R->DotMatrixReport() ? u"1" : u"0") +
                  u"\" PreviewOptions.OutlineVisible=\"" +
                  String(R->PreviewOptions()->OutlineVisible() ? u"1" : u"0") +
                  u"\" PreviewOptions.OutlineWidth=\"" +
                  IntToStr(R->PreviewOptions()->OutlineWidth()) + u"\" ReportOptions.Name=\"" +
                  EncodeXMLValue(VariantToXMLText(Variant(R->ReportOptions()->Name()))) + u"\"");
  }
  // The source-page items were emptied after reading, so they are written again from FSourcePages
  // each time.
  TvqrXMLItem* SourceItem = Root->FindItem(u"sourcepages");
  SourceItem->Clear();
  TvqrXMLSerializer Serializer;
  if (!FSourcePages.empty()) Serializer.SetOwner(FSourcePages.front().get());
  for (auto& Page : FSourcePages) Serializer.WriteRootComponent(Page.get(), true, SourceItem->Add());
  TvqrXMLItem* Dictionary = Root->FindItem(u"dictionary");
  Dictionary->Clear();
  // Each dictionary entry is written as the alias element with name="SourceName", the form
  // ReadFile parses.
  for (const auto& [Alias, Index] : FDictionary->Names()) {
    TvqrXMLItem* Item = Dictionary->Add();
    Item->SetName(Alias);
    Item->SetText(u"name=\"" + FDictionary->SourceNames()[static_cast<size_t>(Index)].SourceName +
                  u"\"");
  }
  FPictureCache->SaveToXML(Root->FindItem(u"picturecache"));
  FXMLDoc->SetAutoIndent(false);
  FXMLDoc->SaveToStream(Stream);
}

void TvqrPreviewPages::SaveToFile(const String& FileName) {
  // The stream is written through ReplaceFile, and SaveToStream rebuilds the report, source-page,
  // dictionary and picture parts before writing.
  ReplaceFile(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

// A file is read into a store of its own and taken only when all of it was read: a damaged
// file leaves this store, and whatever shows it, as they were.
void TvqrPreviewPages::LoadFromStream(TStream* Stream, bool AllowPartialLoading) {
  // A second store with no report reads the file; it takes this store's temp directory and
  // picture-cache setting so its pictures and unloaded pages are kept the same way.
  TvqrPreviewPages Loaded(nullptr);
  if (TvqrReport* R = Report()) {
    Loaded.FXMLDoc->SetTempDir(R->EngineOptions()->TempDir());
    Loaded.FPictureCache->SetUseFileCache(R->PreviewOptions()->PictureCacheInFile());
    Loaded.FPictureCache->SetTempDir(R->EngineOptions()->TempDir());
  }
  Loaded.ReadFile(Stream, AllowPartialLoading);
  // Page items are checked only after the source pages and dictionary are read, because a page's
  // objects can be named by aliases.
  Loaded.CheckPageItems();
  // Until this point any exception leaves this store untouched; after the swaps, Loaded's
  // destructor frees the old document, pages, dictionary and pictures.
  Clear();
  std::swap(FXMLDoc, Loaded.FXMLDoc);
  std::swap(FSourcePages, Loaded.FSourcePages);
  std::swap(FDictionary, Loaded.FDictionary);
  std::swap(FPictureCache, Loaded.FPictureCache);
  // The report properties are read from the newly taken document.
  ReadReportProperties();
}

// The order matters: structure first, then source pages, then the dictionary, which looks objects
// up on those pages, then pictures.
void TvqrPreviewPages::ReadFile(TStream* Stream, bool AllowPartialLoading) {
  FXMLDoc->LoadFromStream(Stream, AllowPartialLoading);
  CheckParts();
  TvqrXMLSerializer Serializer;
  Serializer.SetOldFormat(FXMLDoc->OldVersion());
  if (TvqrXMLItem* SourceItem = ExistingChild(u"sourcepages")) {
    for (int I = 0; I < SourceItem->Count(); ++I) {
      TvqrXMLItem* Item = SourceItem->Items(I);
      FSourcePages.emplace_back(NewPageOfClass(Item->Name()));
      TvqrReportPage* Page = FSourcePages.back().get();
      Serializer.SetOwner(Page);
      Serializer.ReadRootComponent(Page, Item);
      // Each source object's base text is its full serialized form, which RebuildObjects later
      // parses for items named by alias.
      for (TvqrComponent* Obj : Page->AllObjects())
        Obj->SetBaseName(Serializer.WriteComponentStr(Obj));
    }
    // The source-page items are dropped once the pages are built; SaveToStream writes them again.
    SourceItem->Clear();
  }
  TvqrXMLItem* Dictionary = ExistingChild(u"dictionary");
  for (int I = 0; Dictionary && I < Dictionary->Count(); ++I) {
    TvqrXMLItem* Entry = Dictionary->Items(I);
    const String& Text = Entry->Text();
    // Removes the first 6 and the last character of the text: from name="Page2.Memo1" it keeps
    // Page2.Memo1, whose characters after the first 4 and before the dot give page index 2, and
    // whose object is Memo1.
    if (Text.size() < 7) InvalidFile();
    String SourceName = Text.substr(6, Text.size() - 7);
    size_t Dot = SourceName.find(u'.');
    if (Dot == String::npos || Dot < 4) InvalidFile();
    // Text that is not a number raises StrToInt's conversion error.
    int PageIndex = StrToInt(SourceName.substr(4, Dot - 4));
    if (PageIndex < 0 || PageIndex >= static_cast<int>(FSourcePages.size())) InvalidFile();
    TvqrComponent* Obj =
        FSourcePages[static_cast<size_t>(PageIndex)]->FindObject(SourceName.substr(Dot + 1, 255));
    // Each alias stands for an object printed on a page.
    if (!vqrAs<TvqrReportComponent>(Obj)) InvalidFile();
    FDictionary->Add(Entry->Name(), SourceName, Obj);
  }
  if (TvqrXMLItem* Pictures = ExistingChild(u"picturecache")) FPictureCache->LoadFromXML(Pictures);
}

// Children are looked up without adding missing ones, so a loaded file saves unchanged.
TvqrXMLItem* TvqrPreviewPages::ExistingChild(const String& Name) const {
  TvqrXMLItem* Root = FXMLDoc->Root();
  int At = Root->Find(Name);
  return At >= 0 ? Root->Items(At) : nullptr;
}

// Only the four report properties the file carries are read.
void TvqrPreviewPages::ReadReportProperties() {
  // DotMatrixReport is always set, to false when absent; the other three change only when present,
  // and an OutlineWidth that is not a number keeps the current width.
  TvqrXMLItem* ReportItem = ExistingChild(u"report");
  TvqrReport* R = Report();
  if (!ReportItem || ReportItem->Count() == 0 || !R) return;
  TvqrXMLItem* Item = ReportItem->Items(0);
  R->SetDotMatrixReport(Item->Prop(u"DotMatrixReport") == u"1");
  if (Item->PropExists(u"PreviewOptions.OutlineVisible"))
    R->PreviewOptions()->SetOutlineVisible(Item->Prop(u"PreviewOptions.OutlineVisible") == u"1");
  if (Item->PropExists(u"PreviewOptions.OutlineWidth"))
    R->PreviewOptions()->SetOutlineWidth(
        StrToIntDef(Item->Prop(u"PreviewOptions.OutlineWidth"), R->PreviewOptions()->OutlineWidth()));
  if (Item->PropExists(u"ReportOptions.Name"))
    R->ReportOptions()->SetName(Item->Prop(u"ReportOptions.Name"));
}

bool TvqrPreviewPages::LoadFromFile(const String& FileName, bool ExceptionIfNotFound) {
  // When the file is missing and ExceptionIfNotFound is false, the store is left as it was and
  // false is returned; otherwise the stream is opened and loaded, and the result is still whether
  // the file existed.
  bool Exists = FileExists(FileName);
  if (Exists || ExceptionIfNotFound) {
    TInputFileStream Stream(FileName);
    LoadFromStream(&Stream, false);
  }
  return Exists;
}
