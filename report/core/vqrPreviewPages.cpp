// vqrPreviewPages.cpp - the prepared-page store during a run: source pages and the
// dictionary, pages and object items, passes, cut and paste for keep blocks, the outline,
// anchors and logical page numbers. Rebuilding and files are in vqrPreviewPagesFile.cpp,
// drawing and export in vqrPreviewPagesDraw.cpp.
#include "report/core/vqrPreviewPages.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrPaperSizes.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXMLSerializer.h"

namespace {

// More than a string keeps in itself: the text has heap storage of its own.
bool HasTextStorage(const String& Text) { return Text.capacity() > String().capacity(); }

// The function-local static runs the lambda once per process, so every later store's outline is
// made as a TvqrOutline.
void EnsureOutlineFactory() {
  static const bool Done = [] {
    TvqrCustomPreviewPages::SetOutlineFactory(
        [](TvqrCustomPreviewPages* P) -> TvqrCustomOutline* { return new TvqrOutline(P); });
    return true;
  }();
  (void)Done;
}

// Called in the base-class initializer, so the outline factory is set before the
// TvqrCustomPreviewPages constructor runs. The report passes through unchanged.
TvqrReport* EnsureOutline(TvqrReport* Report) {
  EnsureOutlineFactory();
  return Report;
}

// An attribute read as a float, Default when absent.
Extended FloatProp(TvqrXMLItem* Item, const String& Name, Extended Default) {
  // An attribute that is present but empty counts as absent and gives Default.
  String V = Item->Prop(Name);
  return V.empty() ? Default : ParseDrawingValue(V);
}

int IntProp(TvqrXMLItem* Item, const String& Name) { return StrToInt(Item->Prop(Name)); }

// An outline item's or anchor's place, read from a file: the top held within the drawing's
// range, the page where adding a page count to it cannot overflow.
int TopProp(TvqrXMLItem* Item) {
  return static_cast<int>(ClampDrawingValue(IntProp(Item, u"top")));
}

int PageProp(TvqrXMLItem* Item) {
  // INT_MAX / 2 leaves room to add a page count such as the +1 in ShiftItems without overflow.
  constexpr int kMaxPage = INT_MAX / 2;
  return std::clamp(IntProp(Item, u"page"), -kMaxPage, kMaxPage);
}

TvqrComponent* NewLike(TvqrComponent* Template, TComponent* Owner) {
  // Makes a new object of Template's exact class, owned by Owner. Throws EInvalidCast when the
  // created component is not a TvqrComponent.
  auto* Obj = vqrAs<TvqrComponent>(Template->ClassType()->CreateComponent(Owner));
  if (!Obj) throw EInvalidCast(u"Invalid class typecast");
  return Obj;
}

}  // namespace

// =============================================================================================
// Dictionary

bool TvqrDictionary::TLess::operator()(const String& A, const String& B) const {
  // Names compare without regard to case, so "Memo1" and "memo1" are one key.
  return CompareText(A, B) < 0;
}

// Both maps get the index of the new entry. A name added again points to the newer entry, and the
// older entry stays in FSourceNames.
void TvqrDictionary::Add(const String& Name, const String& SourceName, TvqrComponent* Obj) {
  FSourceNames.push_back({SourceName, Obj, nullptr});
  FNames[Name] = static_cast<int>(FSourceNames.size()) - 1;
  FPositions[Name] = static_cast<int>(FSourceNames.size()) - 1;
}

// Counting up starts where the last count for the base ended when that count covered the
// start: a page of many objects of one kind otherwise counts past all earlier ones for each.
String TvqrDictionary::CreateUniqueName(const String& Base) const {
  // Halving from 10000 finds a number already taken. For example, with b1 to b20 taken: 10000,
  // 5000, 2500, 1250, 625, 312, 156, 78, 39, then 19 is taken, so the scan upward starts at 19
  // instead of 1.
  int I = 10000;
  while (I > 1 && !FPositions.count(Base + IntToStr(I))) I /= 2;
  const int Start = I;
  // The taken range is kept per base and used only with the run's shortcuts on. Off, every call
  // scans up from Start.
  TTakenRange* Taken = vqrFastPaths() ? &FTaken[Base] : nullptr;
  // The last count for this base began at or below Start and found every number up to To taken, so
  // the scan can resume at To.
  const bool Known = Taken && Taken->From <= Start && Start < Taken->To;
  if (Known) I = Taken->To;
  while (FPositions.count(Base + IntToStr(I))) ++I;
  // The range now reaches the free number returned. Add takes that number, so the next call's scan
  // from To sees it taken and moves on.
  if (Taken) *Taken = {Known ? Taken->From : Start, I};
  return Base + IntToStr(I);
}

String TvqrDictionary::AddUnique(const String& Base, const String& SourceName,
                                 TvqrComponent* Obj) {
  String Name = CreateUniqueName(Base);
  Add(Name, SourceName, Obj);
  return Name;
}

TvqrComponent* TvqrDictionary::GetObject(const String& Name) const {
  auto It = FPositions.find(Name);
  // Unknown names give nullptr. The lookup goes through FPositions to the entry's index.
  return It == FPositions.end() ? nullptr : FSourceNames[static_cast<size_t>(It->second)].Obj;
}

TvqrDictionary::TEntry* TvqrDictionary::FindEntry(const String& Name) {
  auto It = FPositions.find(Name);
  return It == FPositions.end() ? nullptr : &FSourceNames[static_cast<size_t>(It->second)];
}

String TvqrDictionary::GetSourceName(const String& Name) const {
  auto It = FPositions.find(Name);
  return It == FPositions.end() ? String() : FSourceNames[static_cast<size_t>(It->second)].SourceName;
}

// =============================================================================================
// Outline

TvqrOutline::TvqrOutline(TvqrCustomPreviewPages* APreviewPages)
    : TvqrCustomOutline(APreviewPages) {}

TvqrXMLItem* TvqrOutline::Root() const {
  // Assumes the outline's store is a TvqrPreviewPages; the outline section sits under the document
  // root.
  auto* Store = static_cast<TvqrPreviewPages*>(PreviewPages());
  return Store->XMLDocument()->Root()->FindItem(u"outline");
}

// Counts the children of the current level, and is 0 before AddItem or LevelRoot sets one.
int TvqrOutline::Count() const { return CurItem ? CurItem->Count() : 0; }

void TvqrOutline::AddItem(const String& Text, int Top) {
  // The first item after a reset starts at the outline root.
  if (!CurItem) CurItem = Root();
  TvqrXMLItem* Item = CurItem->Add();
  Item->SetName(u"item");
  Item->SetText(u"text=\"" + EncodeXMLValue(Text) + u"\" page=\"" +
                IntToStr(PreviewPages()->CurPage) + u"\" top=\"" + IntToStr(Top) + u"\"");
  // The new item becomes the current level, so the next AddItem nests under it until LevelUp or
  // LevelRoot.
  CurItem = Item;
}

void TvqrOutline::LevelDown(int Index) {
  // An index out of range leaves the level unchanged.
  if (CurItem && Index >= 0 && Index < CurItem->Count()) CurItem = CurItem->Items(Index);
}

void TvqrOutline::LevelRoot() { CurItem = Root(); }

void TvqrOutline::LevelUp() {
  // Never climbs above the outline root.
  if (CurItem && CurItem != Root() && CurItem->Parent()) CurItem = CurItem->Parent();
}

void TvqrOutline::GetItem(int Index, String& Text, int& Page, int& Top) {
  if (!CurItem || Index < 0 || Index >= CurItem->Count()) return;
  TvqrXMLItem* Item = CurItem->Items(Index);
  Text = Item->Prop(u"text");
  // Page and Top keep the caller's values when the item lacks those attributes.
  if (Item->PropExists(u"page")) Page = PageProp(Item);
  if (Item->PropExists(u"top")) Top = TopProp(Item);
}

TvqrXMLItem* TvqrOutline::GetCurPosition() {
  // The last item at the current level, or nullptr. It serves as From for ShiftItems.
  return CurItem && CurItem->Count() > 0 ? CurItem->Items(CurItem->Count() - 1) : nullptr;
}

// Moves From's next sibling and all its descendants one page on, with the sibling landing at
// NewTop. For example, with the sibling at top 700 and NewTop 20, Correction is -680, so a child
// at 750 becomes 70.
void TvqrOutline::ShiftItems(TvqrXMLItem* From, int NewTop) {
  if (!From || !From->Parent()) return;
  TvqrXMLItem* Parent = From->Parent();
  int Next = Parent->IndexOf(From) + 1;
  // Next is 0 when IndexOf does not find From. Nothing follows when From is the last child.
  if (Next <= 0 || Next >= Parent->Count()) return;
  TvqrXMLItem* Sibling = Parent->Items(Next);
  int Correction = NewTop - TopProp(Sibling);
  std::vector<TvqrXMLItem*> Stack{Sibling};
  while (!Stack.empty()) {
    TvqrXMLItem* Item = Stack.back();
    Stack.pop_back();
    Item->SetProp(u"page", IntToStr(PageProp(Item) + 1));
    Item->SetProp(u"top", IntToStr(TopProp(Item) + Correction));
    for (int I = 0; I < Item->Count(); ++I) Stack.push_back(Item->Items(I));
  }
}

// =============================================================================================
// Store

TvqrPreviewPages::TvqrPreviewPages(TvqrReport* AReport)
    : TvqrCustomPreviewPages(EnsureOutline(AReport)),
      FXMLDoc(std::make_unique<TvqrXMLDocument>()),
      FDictionary(std::make_unique<TvqrDictionary>()),
      FPictureCache(std::make_unique<TvqrPictureCache>()) {
  FXMLDoc->Root()->SetName(u"preparedreport");
}

TvqrPreviewPages::~TvqrPreviewPages() {
  // The page cache is emptied before the source pages are released.
  FPageCache.clear();
  FSourcePages.clear();
}

// Without an engine, every pass counts as final.
bool TvqrPreviewPages::FinalPass() const { return !Engine() || Engine()->FinalPass; }

TvqrXMLItem* TvqrPreviewPages::PagesItem() const {
  static const String Name = u"previewpages";
  return FXMLDoc->Root()->FindItem(Name);
}

int TvqrPreviewPages::Count() const { return PagesItem()->Count(); }

TvqrXMLItem* TvqrPreviewPages::CurPageItem() const {
  TvqrXMLItem* Pages = PagesItem();
  // CurPage is -1 after Clear, which gives nullptr here.
  if (CurPage < 0 || CurPage >= Pages->Count()) return nullptr;
  TvqrXMLItem* Item = Pages->Items(CurPage);
  // A page item unloaded to the file cache is loaded again before it is returned.
  if (!Item->Loaded()) FXMLDoc->LoadItem(Item);
  return Item;
}

void TvqrPreviewPages::Clear() {
  FPageCache.clear();
  FSourcePages.clear();
  FXMLDoc->Clear();
  // Clearing the document also drops the root's name, so the name is set again.
  FXMLDoc->Root()->SetName(u"preparedreport");
  FDictionary->Clear();
  FPictureCache->Clear();
  // The outline's current item pointed into the cleared document, so it is reset.
  if (Outline()) Outline()->CurItem = nullptr;
  // -1 makes the first AddPage's increment land on page 0.
  CurPage = -1;
  FMemoryEstimate = 0;
  FLogicalPageN = 0;
}

void TvqrPreviewPages::Initialize() {
  TvqrReport* R = Report();
  if (!R) return;
  FPictureCache->SetUseFileCache(R->PreviewOptions()->PictureCacheInFile());
  FPictureCache->SetTempDir(R->EngineOptions()->TempDir());
  FXMLDoc->SetTempDir(R->EngineOptions()->TempDir());
  R->InternalOnProgressStart(ptRunning);
}

void TvqrPreviewPages::Finish() {
  FPageCache.clear();
  // The source pages drop their links to the report's pages once the run ends.
  for (auto& Page : FSourcePages) Page->SetOriginalComponent(nullptr);
  if (TvqrReport* R = Report()) R->InternalOnProgressStop(ptRunning);
}

void TvqrPreviewPages::AddSourcePage(TvqrReportPage* Page) {
  // The copy has no owner; FSourcePages holds it.
  auto* Copy = vqrAs<TvqrReportPage>(NewLike(Page, nullptr));
  FSourcePages.emplace_back(Copy);
  Copy->Assign(Page);
  Copy->SetName(Page->Name());
  Copy->SetOriginalComponent(Page);
  std::vector<std::pair<TvqrComponent*, TvqrComponent*>> Pairs;  // template, copy
  CopyTree(Page, Copy, Pairs);
  // For example, the second source page gives the prefix "Page1.".
  String PageName = u"Page" + IntToStr(static_cast<int>(FSourcePages.size()) - 1) + u".";
  TvqrXMLSerializer Serializer;
  for (auto [Template, CopyObj] : Pairs) {
    // The links run both ways. AddObjectItem writes a template's state against its copy, and
    // BandExists and AddPage map a copy back to the template.
    Template->SetOriginalComponent(CopyObj);
    CopyObj->SetOriginalComponent(Template);
    // Bands get the alias base "b"; other objects get the first letter of their base name,
    // lowercased, so "Memo" gives "m".
    String Base = vqrAs<TvqrBand>(CopyObj) ? String(u"b")
                                                   : LowerCase(CopyObj->BaseName().substr(0, 1));
    String Alias = FDictionary->AddUnique(Base, PageName + CopyObj->Name(), CopyObj);
    if (auto* Memo = vqrAs<TvqrCustomMemoView>(CopyObj)) {
      // The copy keeps no dataset binding.
      Memo->SetDataSet(nullptr);
      Memo->SetDataField(String());
    }
    // A csDefaultDiff object keeps only its class name as base. Any other object keeps its
    // serialized text.
    CopyObj->SetBaseName(CopyObj->vqComponentStyle().Contains(csDefaultDiff)
                             ? CopyObj->ClassName()
                             : Serializer.WriteComponentStr(CopyObj));
    CopyObj->SetAliasName(Alias);
    Template->SetAliasName(Alias);
  }
}

void TvqrPreviewPages::CopyTree(TvqrComponent* Template, TvqrComponent* CopyParent,
                                std::vector<std::pair<TvqrComponent*, TvqrComponent*>>& Pairs) {
  // Only csPreviewVisible objects are copied, depth first, so Pairs lists each parent before its
  // children.
  for (TvqrComponent* Child : Template->Objects()) {
    if (!Child->vqComponentStyle().Contains(csPreviewVisible)) continue;
    TvqrComponent* Copy = NewLike(Child, CopyParent);
    // A picture is copied without its graphic: prepared pages take pictures from the cache.
    auto* Picture = vqrAs<TvqrPictureView>(Child);
    bool Stored = Picture && Picture->IsPictureStored();
    // Cleared only around Assign and restored right after, so the template's own flag is
    // unchanged.
    if (Picture) Picture->SetIsPictureStored(false);
    Copy->Assign(Child);
    if (Picture) Picture->SetIsPictureStored(Stored);
    Copy->SetName(Child->Name());
    Pairs.push_back({Child, Copy});
    CopyTree(Child, Copy, Pairs);
  }
}

void TvqrPreviewPages::AddToSourcePage(TvqrComponent* Obj) {
  // Does nothing until a source page exists; the copy goes onto the latest source page.
  if (FSourcePages.empty()) return;
  TvqrReportPage* Page = FSourcePages.back().get();
  TvqrComponent* Copy = NewLike(Obj, Page);
  Copy->Assign(Obj);
  Copy->CreateUniqueName();
  String Base = LowerCase(Copy->BaseName().substr(0, 1));
  String Alias = FDictionary->AddUnique(
      Base, u"Page" + IntToStr(static_cast<int>(FSourcePages.size()) - 1) + u"." + Copy->Name(),
      Copy);
  TvqrXMLSerializer Serializer;
  Copy->SetBaseName(Copy->vqComponentStyle().Contains(csDefaultDiff)
                        ? Copy->ClassName()
                        : Serializer.WriteComponentStr(Copy));
  // The object's later items are written against this copy.
  Obj->SetOriginalComponent(Copy);
  Obj->SetAliasName(Alias);
  Copy->SetAliasName(Alias);
}

void TvqrPreviewPages::UnloadPages() {
  TvqrReport* R = Report();
  // Unloads only with the file cache on and the estimate above MaxMemSize megabytes. For example,
  // 10 gives 10485760 bytes.
  if (!R || !R->EngineOptions()->UseFileCache()) return;
  if (FMemoryEstimate <= static_cast<Int64>(R->EngineOptions()->MaxMemSize()) * 1048576) return;
  TvqrXMLItem* Pages = PagesItem();
  // Walks back from the second-to-last page, so the page being filled stays loaded. It stops at
  // the first page already unloaded, since earlier ones went in an earlier unload.
  for (int I = Pages->Count() - 2; I >= 0; --I) {
    TvqrXMLItem* Item = Pages->Items(I);
    if (!Item->Loaded()) break;
    if (Item->Unloadable()) FXMLDoc->UnloadItem(Item);
  }
  // The estimate restarts from zero after each unload.
  FMemoryEstimate = 0;
}

void TvqrPreviewPages::AddPage(TvqrReportPage* Page) {
  UnloadPages();
  ++CurPage;
  // On a later pass, a page index that already exists is reused rather than added, unless
  // AddPageAction is apAdd.
  if (CurPage < Count() && AddPageAction != apAdd) return;
  int Source = -1;
  for (size_t I = 0; I < FSourcePages.size(); ++I)
    if (FSourcePages[I]->OriginalComponent() == Page) {
      Source = static_cast<int>(I);
      break;
    }
  TvqrXMLItem* Item = PagesItem()->Add();
  // The item name carries the index of its source page. With no matching source page the name is
  // "page-1".
  Item->SetName(u"page" + IntToStr(Source));
  // The first two pages are never marked unloadable.
  Item->SetUnloadable(Count() > 2);
  if (TvqrReport* R = Report()) R->InternalOnProgress(ptRunning, CurPage + 1);
  // From here on, a later pass writes over existing pages.
  AddPageAction = apWriteOver;
  CurPage = Count() - 1;
  IncLogicalPageNumber();
}

void TvqrPreviewPages::AddObjectItem(TvqrComponent* Obj, TvqrXMLItem* Parent) {
  // Hidden objects are skipped together with all their children.
  if (!Obj->Visible() || !Obj->vqComponentStyle().Contains(csPreviewVisible)) return;
  TvqrXMLItem* Item = Parent->Add();
  if (TvqrComponent* Copy = Obj->OriginalComponent()) {
    Item->SetName(Obj->AliasName());
    // On the final pass a csDefaultDiff object writes its full difference from the copy.
    if (Obj->vqComponentStyle().Contains(csDefaultDiff) && FinalPass()) {
      Item->SetText(Obj->AllDiff(Copy));
    } else {
      // An item of an earlier pass has storage of its own: the text goes straight there. A
      // new one gets a copy of exactly the text's size.
      const bool InPlace = vqrFastPaths() && HasTextStorage(Item->Text());
      // Out refers to the item's own text when it can be reused, and otherwise to the FItemText
      // buffer, which is copied in below.
      String& Out = InPlace ? Item->ClearedText() : FItemText;
      Out.clear();
      // Only the final pass writes the difference; earlier passes write base attributes only.
      if (FinalPass())
        Obj->AppendDiff(Out, Copy);
      else
        Obj->AppendBaseAttributes(Out, Copy);
      if (!InPlace) Item->SetText(FItemText);
    }
  } else {
    Item->SetName(Obj->ClassName());
    Item->SetText(Obj->AllDiff(nullptr));
  }
  // A rough size: the name and text lengths plus 68 per item. UnloadPages compares this against
  // MaxMemSize.
  FMemoryEstimate += static_cast<Int64>(Item->Name().size() + Item->Text().size() + 68);
  Item->Reserve(static_cast<int>(Obj->Objects().size()));
  for (TvqrComponent* Child : Obj->Objects()) AddObjectItem(Child, Item);
}

void TvqrPreviewPages::AddObject(TvqrComponent* Obj) {
  if (TvqrXMLItem* Page = CurPageItem()) AddObjectItem(Obj, Page);
}

int TvqrPreviewPages::GetCurPosition() {
  TvqrXMLItem* Page = CurPageItem();
  return Page ? Page->Count() : 0;
}

void TvqrPreviewPages::BeginPass() {
  // Records where this pass begins (last page, its object count and the outline count) so
  // ClearFirstPassPages can cut back to it. With no pages, FFirstPageIndex stays -1.
  FFirstPageIndex = Count() - 1;
  if (Count() > 0) {
    // GetCurPosition reads CurPage, so CurPage is pointed at the first page briefly and then
    // restored.
    int Saved = CurPage;
    CurPage = FFirstPageIndex;
    FFirstObjectIndex = GetCurPosition();
    CurPage = Saved;
    FFirstOutlineIndex = FXMLDoc->Root()->FindItem(u"outline")->Count();
  }
  ResetLogicalPageNumber();
}

void TvqrPreviewPages::ClearFirstPassPages() {
  TvqrXMLItem* Root = FXMLDoc->Root();
  // With no pages before the pass, every root section except anchors and logical page numbers is
  // emptied.
  if (FFirstPageIndex == -1) {
    for (int I = 0; I < Root->Count(); ++I) {
      TvqrXMLItem* Item = Root->Items(I);
      if (!SameText(Item->Name(), u"anchors") && !SameText(Item->Name(), u"logicalpagenumbers"))
        Item->Clear();
    }
  } else {
    TvqrXMLItem* Pages = PagesItem();
    if (FFirstPageIndex < Pages->Count()) {
      TvqrXMLItem* First = Pages->Items(FFirstPageIndex);
      if (!First->Loaded()) FXMLDoc->LoadItem(First);
      // Drops only the objects the pass added to its first page.
      while (First->Count() > FFirstObjectIndex)
        TvqrXMLItem::Drop(First->Items(First->Count() - 1));
    }
    // Pages after the pass's first page are dropped from the end.
    while (Pages->Count() > FFirstPageIndex + 1)
      TvqrXMLItem::Drop(Pages->Items(Pages->Count() - 1));
    TvqrXMLItem* OutlineItem = Root->FindItem(u"outline");
    while (OutlineItem->Count() > FFirstOutlineIndex)
      TvqrXMLItem::Drop(OutlineItem->Items(OutlineItem->Count() - 1));
  }
  if (Outline()) Outline()->CurItem = nullptr;
  ResetLogicalPageNumber();
  CurPage = FFirstPageIndex;
  FMemoryEstimate = 0;
}

void TvqrPreviewPages::CutObjects(int APosition) {
  TvqrXMLItem* Page = CurPageItem();
  if (!Page) return;
  TvqrXMLItem* Cutted = FXMLDoc->Root()->FindItem(u"cutted");
  while (APosition >= 0 && APosition < Page->Count()) Cutted->AddItem(Page->Items(APosition));
}

void TvqrPreviewPages::PasteObjects(Extended X, Extended Y) {
  TvqrXMLItem* Root = FXMLDoc->Root();
  // Find gives -1 when nothing was cut.
  int Index = Root->Find(u"cutted");
  if (Index < 0) return;
  TvqrXMLItem* Cutted = Root->Items(Index);
  TvqrXMLItem* Page = CurPageItem();
  if (Cutted->Count() > 0 && Page) {
    // Every item moves by the offset that brings the first cut item to X, Y. For example, with the
    // first item at l=100 and X=40, Dx is -60, so an item at l=150 goes to 90.
    Extended Dx = X - FloatProp(Cutted->Items(0), u"l", 0);
    Extended Dy = Y - FloatProp(Cutted->Items(0), u"t", 0);
    while (Cutted->Count() > 0) {
      TvqrXMLItem* Item = Cutted->Items(0);
      Item->SetProp(u"l", FloatToStr(static_cast<double>(FloatProp(Item, u"l", 0) + Dx)));
      Item->SetProp(u"t", FloatToStr(static_cast<double>(FloatProp(Item, u"t", 0) + Dy)));
      Page->AddItem(Item);
    }
  }
  // The cut section is removed after pasting, even when there was no current page to paste onto.
  delete Cutted;
}

bool TvqrPreviewPages::BandExists(TvqrBand* Band) {
  TvqrXMLItem* Page = CurPageItem();
  if (!Page) return false;
  for (int I = 0; I < Page->Count(); ++I) {
    // The item's name is the alias, which leads back to the copy and from it to the template band.
    TvqrComponent* Copy = FDictionary->GetObject(Page->Items(I)->Name());
    if (!Copy) continue;
    if (Copy->OriginalComponent() == Band) return true;
    // Any page footer or column footer already on the page counts as the band being present.
    if (vqrAs<TvqrPageFooter>(Copy) && vqrAs<TvqrPageFooter>(Band)) return true;
    if (vqrAs<TvqrColumnFooter>(Copy) && vqrAs<TvqrColumnFooter>(Band)) return true;
  }
  return false;
}

// The lowest band bottom on the current page. Missing l, t or h attributes fall back to the band's
// own values.
Extended TvqrPreviewPages::GetLastY(Extended ColumnPosition) {
  TvqrXMLItem* Page = CurPageItem();
  Extended Result = 0;
  if (!Page) return Result;
  for (int I = 0; I < Page->Count(); ++I) {
    TvqrXMLItem* Item = Page->Items(I);
    auto* Copy = vqrAs<TvqrBand>(FDictionary->GetObject(Item->Name()));
    if (!Copy || vqrAs<TvqrPageFooter>(Copy) || vqrAs<TvqrOverlay>(Copy)) continue;
    Extended Left = FloatProp(Item, u"l", Copy->Left());
    // ColumnPosition 0 counts every band. Otherwise only bands whose left is within 0.001 of it
    // count, plus page headers and report titles.
    bool Counts = ColumnPosition == 0 || std::abs(Left - ColumnPosition) < 0.001L ||
                  vqrAs<TvqrPageHeader>(Copy) || vqrAs<TvqrReportTitle>(Copy);
    if (!Counts) continue;
    Extended Bottom = FloatProp(Item, u"t", Copy->Top()) + FloatProp(Item, u"h", Copy->Height());
    if (Bottom > Result) Result = Bottom;
  }
  return Result;
}

void TvqrPreviewPages::UpdatePageDimensions(TvqrReportPage* Page, Extended Width,
                                            Extended Height) {
  for (auto& Source : FSourcePages) {
    if (Source->OriginalComponent() != Page) continue;
    // Paper sizes are stored in units of vq01cm, with the custom paper code.
    Source->SetPaperWidth(Width / vq01cm);
    Source->SetPaperHeight(Height / vq01cm);
    Source->SetPaperSize(vqrCustomPaperCode);
    // The serialized base text is parsed as attributes and its paper values replaced, so the base
    // agrees with the new size.
    if (!Source->BaseName().empty()) {
      TvqrXMLItem Base;
      Base.SetText(Source->BaseName());
      Base.SetProp(u"PaperSize", IntToStr(vqrCustomPaperCode));
      Base.SetProp(u"PaperWidth", FormatFloatText(Source->PaperWidth()));
      Base.SetProp(u"PaperHeight", FormatFloatText(Source->PaperHeight()));
      Source->SetBaseName(Base.Text());
    }
    // Only the first source page made from Page is changed.
    return;
  }
}

void TvqrPreviewPages::AddPicture(TvqrReportComponent* Picture) {
  auto* View = vqrAs<TvqrPictureView>(Picture);
  if (!View) return;
  // The graphic goes into the picture cache; the view keeps only its index.
  View->SetImageIndex(FPictureCache->AddPicture(View->Picture()->Graphic()));
}

// --- Anchors ---------------------------------------------------------------------------------

void TvqrPreviewPages::AddAnchor(const String& Text) {
  TvqrXMLItem* Item = FXMLDoc->Root()->FindItem(u"anchors")->Add();
  Item->SetName(u"item");
  // Without an engine the anchor's top is 0; otherwise the current Y is rounded to a whole number.
  Extended Y = Engine() ? Engine()->CurY : 0;
  Item->SetText(u"text=\"" + EncodeXMLValue(Text) + u"\" page=\"" + IntToStr(CurPage) +
                u"\" top=\"" + IntToStr(static_cast<int>(Round(Y))) + u"\"");
}

TvqrXMLItem* TvqrPreviewPages::FindAnchor(const String& Text) {
  TvqrXMLItem* Anchors = FXMLDoc->Root()->FindItem(u"anchors");
  // Searches from the end, so the latest anchor of that text wins. The match ignores case.
  for (int I = Anchors->Count() - 1; I >= 0; --I)
    if (AnsiSameText(Anchors->Items(I)->Prop(u"text"), Text)) return Anchors->Items(I);
  return nullptr;
}

int TvqrPreviewPages::GetAnchorPage(const String& Text) {
  TvqrXMLItem* Item = FindAnchor(Text);
  // Gives a one-based page number. An unknown anchor gives page 1.
  return Item ? PageProp(Item) + 1 : 1;
}

int TvqrPreviewPages::GetAnchorCurPosition() {
  // The index of the last anchor, -1 when there is none. It is the From that ShiftAnchors expects.
  return FXMLDoc->Root()->FindItem(u"anchors")->Count() - 1;
}

void TvqrPreviewPages::ShiftAnchors(int From, int NewTop) {
  TvqrXMLItem* Anchors = FXMLDoc->Root()->FindItem(u"anchors");
  // Anchors after From move one page on, the first landing at NewTop and the rest keeping their
  // distance from it.
  if (From + 1 < 0 || From + 1 >= Anchors->Count()) return;
  int Correction = NewTop - TopProp(Anchors->Items(From + 1));
  for (int I = From + 1; I < Anchors->Count(); ++I) {
    TvqrXMLItem* Item = Anchors->Items(I);
    Item->SetProp(u"page", IntToStr(PageProp(Item) + 1));
    Item->SetProp(u"top", IntToStr(TopProp(Item) + Correction));
  }
}

// --- Logical page numbers --------------------------------------------------------------------

TvqrXMLItem* TvqrPreviewPages::LogicalPageItem(int Index) const {
  TvqrXMLItem* Numbers = FXMLDoc->Root()->FindItem(u"logicalpagenumbers");
  return Index >= 0 && Index < Numbers->Count() ? Numbers->Items(Index) : nullptr;
}

void TvqrPreviewPages::IncLogicalPageNumber() {
  // On the final pass of a double pass, the numbers written by the first pass are kept and none
  // are added.
  if (Engine() && Engine()->DoublePass() && Engine()->FinalPass) return;
  ++FLogicalPageN;
  TvqrXMLItem* Item = FXMLDoc->Root()->FindItem(u"logicalpagenumbers")->Add();
  Item->SetName(u"page");
  Item->SetText(u"n=\"" + IntToStr(FLogicalPageN) + u"\"");
}

void TvqrPreviewPages::ResetLogicalPageNumber() {
  if (Engine() && Engine()->DoublePass() && Engine()->FinalPass) return;
  // Writes the group's total as "t" on its pages, walking back from CurPage until the page
  // numbered 1. For example, pages n=1, 2, 3 each get t=3.
  for (int I = CurPage; I > FFirstPageIndex; --I) {
    TvqrXMLItem* Item = LogicalPageItem(I);
    if (!Item) continue;
    Item->SetProp(u"t", IntToStr(FLogicalPageN));
    if (Item->Prop(u"n") == u"1") break;
  }
  FLogicalPageN = 0;
}

int TvqrPreviewPages::GetLogicalPageNo() {
  TvqrXMLItem* Item = LogicalPageItem(CurPage);
  // Without a number item, the page number counts from FirstPage.
  return Item ? IntProp(Item, u"n") : CurPage - FirstPage + 1;
}

int TvqrPreviewPages::GetLogicalTotalPages() {
  TvqrXMLItem* Item = LogicalPageItem(CurPage);
  // Without a number item, the total is the engine's total pages less FirstPage. An item without
  // "t" gives 0.
  if (!Item) return (Engine() ? Engine()->TotalPages : 0) - FirstPage;
  return Item->PropExists(u"t") ? IntProp(Item, u"t") : 0;
}
