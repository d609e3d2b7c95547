// vqrClass.cpp - TvqrComponent: the tree, geometry, fonts, names, copying and streaming.
//
// The rest of the unit: vqrClassDiff.cpp (alignment and the prepared-object texts),
// vqrClassComponents.cpp (report components, views, bands, pages), vqrClassReport.cpp,
// vqrClassOptions.cpp, vqrClassStyles.cpp, vqrClassAbstract.cpp, vqrClassModule.cpp.
#include "report/core/vqrClass.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <set>

#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/HashSlots.h"
#include "platform/rtl/IndexSetAside.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextMap.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrXMLSerializer.h"

REGISTER_CLASS(TvqrComponent) {}

thread_local bool TvqrComponent::GDesignCreate = false;

namespace vqrclass_detail {

String ResText(const String& Key) { return StringTable()->Get(Key); }

bool InheritsFromName(const TObject* Obj, const String& ClassName) {
  if (!Obj) return false;
  for (TClass C = Obj->ClassType(); C; C = C->Parent())
    if (SameText(C->Name(), ClassName)) return true;
  return false;
}

}  // namespace vqrclass_detail

using namespace vqrclass_detail;

void vqrAbstractError() { throw EAbstractError(u"Abstract Error"); }

// --- Name index -------------------------------------------------------------------------------

// The names of the objects below the keeping object, each with the objects that carry it (more
// than one only in a damaged file, where the tree order decides and is searched). Entries are
// found by the folded hash of the name alone, and each object remembers the hash it is listed
// under, so a name set past SetName is found and moved. Two names of one hash share an entry,
// which then sends FindObject to the tree, as a shared name does: the answer stays exact.
class TvqrComponent::TNameIndex {
  // The objects listed under one hash: nearly always one, held without a heap block.
  struct TCarriers {
    TvqrComponent* First = nullptr;
    std::unique_ptr<std::vector<TvqrComponent*>> More;  // the second and later ones
    void Add(TvqrComponent* Obj) {
      if (!First) {
        First = Obj;
        return;
      }
      if (!More) More = std::make_unique<std::vector<TvqrComponent*>>();
      More->push_back(Obj);
    }
    void Remove(TvqrComponent* Obj) {
      if (More) std::erase(*More, Obj);
      if (First == Obj) {
        First = nullptr;
        if (More && !More->empty()) {
          First = More->front();
          More->erase(More->begin());
        }
      }
      if (More && More->empty()) More.reset();
    }
  };

public:
  // Obj and its descendants have joined / left the indexed tree.
  void AddTree(TvqrComponent* Obj) {
    Add(Obj);
    for (TvqrComponent* Child : Obj->FObjects) AddTree(Child);
  }
  void Clear() { FSlots.Clear(); }
  void RemoveTree(TvqrComponent* Obj) {
    Remove(Obj);
    for (TvqrComponent* Child : Obj->FObjects) RemoveTree(Child);
  }
  // Lists Obj under its present name.
  void Refresh(TvqrComponent* Obj) {
    const String& Name = Obj->Name();
    if (Name.empty()) {
      Remove(Obj);
      return;
    }
    if (Obj->FIndexed && Obj->FIndexedHash == Obj->NameHash()) return;
    Remove(Obj);
    AddUnder(Obj);
  }

  // False when the tree must be searched: two objects carry the name, or the one listed has
  // been renamed past SetName since.
  bool Find(std::u16string_view Name, std::size_t Hash, TvqrComponent*& Found) const {
    Found = nullptr;
    const std::size_t Pos = FSlots.Find(Hash, Any);
    if (Pos == FSlots.npos) return true;
    const TCarriers& Carriers = FSlots[Pos];
    if (Carriers.More || !SameText(Carriers.First->Name(), Name)) return false;
    Found = Carriers.First;
    return true;
  }

private:
  void Add(TvqrComponent* Obj) {
    Obj->FIndexed = false;
    if (!Obj->Name().empty()) AddUnder(Obj);
  }
  // Lists Obj, which has a name, under the name's hash.
  void AddUnder(TvqrComponent* Obj) {
    Obj->FIndexed = true;
    Obj->FIndexedHash = Obj->NameHash();
    const std::size_t Pos = FSlots.Find(Obj->FIndexedHash, Any);
    if (Pos == FSlots.npos)
      FSlots.Add(Obj->FIndexedHash, TCarriers{Obj, nullptr});
    else
      FSlots[Pos].Add(Obj);
  }
  void Remove(TvqrComponent* Obj) {
    if (!Obj->FIndexed) return;
    Obj->FIndexed = false;
    const std::size_t Pos = FSlots.Find(Obj->FIndexedHash, Any);
    if (Pos == FSlots.npos) return;
    FSlots[Pos].Remove(Obj);
    if (!FSlots[Pos].First) FSlots.RemoveAt(Pos);
  }

  static bool Any(const TCarriers&) { return true; }
  THashSlots<TCarriers> FSlots;
};

void TvqrComponent::KeepNameIndex() {
  if (FNameIndex) return;
  FNameIndex = std::make_unique<TNameIndex>();
  for (TvqrComponent* Child : FObjects) FNameIndex->AddTree(Child);
}

void TvqrComponent::ClearDroppingNameIndexes() {
  FreeingMany([this] {
    WithIndexSetAside(FNameIndex, [this] { TvqrComponent::Clear(); }, [this](TNameIndex& Index) {
      Index.Clear();
      for (TvqrComponent* Child : FObjects) Index.AddTree(Child);
    });
  });
}

TvqrComponent::TNameIndex* TvqrComponent::IndexAbove() const {
  for (const TvqrComponent* Obj = this; Obj; Obj = Obj->FParent)
    if (Obj->FNameIndex) return Obj->FNameIndex.get();
  return nullptr;
}

// --- Object blocks ----------------------------------------------------------------------------

namespace {

// Freed object blocks by size. A report uses objects of a few sizes, so the lists are few and
// searched in turn; each keeps at most MaxKept blocks, the rest go back to the heap.
class TObjectBlocks {
public:
  ~TObjectBlocks() { Release(); }

  // A kept block of Size bytes, or nullptr.
  void* Take(std::size_t Size) {
    TList* List = Find(Size);
    if (!List || List->Free.empty()) return nullptr;
    void* Block = List->Free.back();
    List->Free.pop_back();
    return Block;
  }

  void Give(void* Block, std::size_t Size) noexcept {
    TList* List = Find(Size);
    try {
      if (!List) List = &FLists.emplace_back(TList{Size, {}});
      if (List->Free.size() < MaxKept) return List->Free.push_back(Block);
    } catch (...) {
      // No room to keep it: it goes back to the heap.
    }
    std::free(Block);
  }

  void Release() {
    for (TList& List : FLists)
      for (void* Block : List.Free) std::free(Block);
    FLists.clear();
  }

private:
  static constexpr std::size_t MaxKept = 8192;
  struct TList {
    std::size_t Size;
    std::vector<void*> Free;
  };

  TList* Find(std::size_t Size) {
    for (TList& List : FLists)
      if (List.Size == Size) return &List;
    return nullptr;
  }

  std::vector<TList> FLists;
};

// The thread's lists, made at first use. Objects may still be freed after the thread's own
// objects have gone (by static owners at exit): their blocks then go back to the heap.
thread_local TObjectBlocks* GObjectBlocks = nullptr;
thread_local bool GObjectBlocksEnded = false;

struct TObjectBlocksKeeper {
  ~TObjectBlocksKeeper() {
    delete GObjectBlocks;
    GObjectBlocks = nullptr;
    GObjectBlocksEnded = true;
  }
};

TObjectBlocks* ObjectBlocks() {
  if (!GObjectBlocks && !GObjectBlocksEnded) {
    thread_local TObjectBlocksKeeper Keeper;
    GObjectBlocks = new TObjectBlocks;
  }
  return GObjectBlocks;
}

}  // namespace

void* TvqrComponent::operator new(std::size_t Size) {
  if (TObjectBlocks* Blocks = ObjectBlocks())
    if (void* Block = Blocks->Take(Size)) return Block;
  if (void* Block = std::malloc(Size)) return Block;
  throw std::bad_alloc();
}

void TvqrComponent::operator delete(void* Block, std::size_t Size) noexcept {
  if (!Block) return;
  if (GObjectBlocks)
    GObjectBlocks->Give(Block, Size);
  else
    std::free(Block);
}

void vqrReleaseObjectBlocks() {
  if (GObjectBlocks) GObjectBlocks->Release();
}

// --- Construction -----------------------------------------------------------------------------

TComponent* TvqrComponent::OwnerFor(TComponent* AOwner) {
  if (auto* Comp = vqrAs<TvqrComponent>(AOwner)) return Comp->Report();
  return AOwner;
}

TvqrComponent::TvqrComponent(TComponent* AOwner)
    : TComponent(OwnerFor(AOwner)) {
  FIsDesigning = GDesignCreate;
  auto* Comp = vqrAs<TvqrComponent>(AOwner);
  // Under a parent the font is copied whole from the parent's below.
  if (!Comp) {
    FFont.SetName(u"Arial");
    FFont.SetSize(10);
    FFont.SetColor(0);
    FFont.SetCharset(1);
  }
  FFont.SetOnChange([this](TObject*) { FontChanged(); });
  SetParentFont(true);
  if (Comp) SetParent(Comp);
}

// Clear keeps children inherited from an ancestor report; a parent that goes away frees
// them too, or they would be left pointing at it.
TvqrComponent::~TvqrComponent() {
  SetParent(nullptr);
  Clear();
  while (!FObjects.empty()) delete FObjects.back();
}

// --- Tree -------------------------------------------------------------------------------------

namespace {

// vqrTreeGeneration: SetParent (which a component's destructor calls) and MoveChildToFront
// move it on.
std::atomic<std::uint64_t> GTreeGeneration{1};

// Takes Obj out of List, searched from the end, where a list being cleared has it.
void RemoveFromList(std::vector<TvqrComponent*>& List, TvqrComponent* Obj) {
  auto It = std::find(List.rbegin(), List.rend(), Obj);
  if (It != List.rend()) List.erase(std::next(It).base());
}

}  // namespace

void TvqrComponent::SetParent(TvqrComponent* Value) {
  GTreeGeneration.fetch_add(1, std::memory_order_relaxed);
  TNameIndex* OldIndex = FParent ? FParent->IndexAbove() : nullptr;
  TNameIndex* NewIndex = Value ? Value->IndexAbove() : nullptr;
  if (Value != FParent) {
    if (OldIndex != NewIndex && OldIndex) OldIndex->RemoveTree(this);
    if (FParent) RemoveFromList(FParent->FObjects, this);
    if (Value) Value->FObjects.push_back(this);
    if (OldIndex != NewIndex && NewIndex) NewIndex->AddTree(this);
  }
  // A form reader names an object after creating it under its parent, past SetName, and then
  // sets the same parent again.
  if (OldIndex == NewIndex && NewIndex) NewIndex->Refresh(this);
  FParent = Value;
  if (Value) SetParentFont(FParentFont);
}

std::uint64_t vqrTreeGeneration() { return GTreeGeneration.load(std::memory_order_relaxed); }

void TvqrComponent::MoveChildToFront(TvqrComponent* Child) {
  GTreeGeneration.fetch_add(1, std::memory_order_relaxed);
  auto It = std::find(FObjects.begin(), FObjects.end(), Child);
  if (It != FObjects.end()) std::rotate(FObjects.begin(), It, It + 1);
}

void TvqrComponent::SetParentComponent(TComponent* Value) {
  SetParent(vqrAs<TvqrComponent>(Value));
}

void TvqrComponent::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TvqrComponent* Child : FObjects) Proc(Child);
}

std::vector<TvqrComponent*> TvqrComponent::AllObjects() const {
  std::vector<TvqrComponent*> Result;
  auto Visit = [&Result](const TvqrComponent* Obj, auto& Self) -> void {
    for (TvqrComponent* Child : Obj->FObjects) {
      Result.push_back(Child);
      Self(Child, Self);
    }
  };
  Visit(this, Visit);
  return Result;
}

// Both walk up for every object and record: the class record is read once per walk.
namespace {

template <class T>
T* FindAbove(const TvqrComponent* From, T*& Found, std::uint64_t& FoundAt) {
  const std::uint64_t Now = vqrTreeGeneration();
  if (FoundAt == Now && vqrFastPaths()) return Found;
  const TClass Class = T::ClassInfo();
  T* Result = nullptr;
  for (const TvqrComponent* Obj = From; Obj && !Result; Obj = Obj->Parent())
    if (Obj->ClassType()->InheritsFrom(Class)) Result = static_cast<T*>(const_cast<TvqrComponent*>(Obj));
  Found = Result;
  FoundAt = Now;
  return Result;
}

}  // namespace

TvqrPage* TvqrComponent::Page() const { return FindAbove(this, FFoundPage, FFoundPageAt); }

TvqrReport* TvqrComponent::Report() const {
  return FindAbove(this, FFoundReport, FFoundReportAt);
}

// Depth first, each object before its children, as AllObjects lists them; stops at the first
// match without building the list.
TvqrComponent* TvqrComponent::FindObject(const String& AName) const {
  return FindObject(AName, FNameIndex ? NameHashOf(AName) : 0);
}

TvqrComponent* TvqrComponent::FindObject(const String& AName, std::size_t AHash) const {
  TvqrComponent* Found = nullptr;
  if (FNameIndex && FNameIndex->Find(AName, AHash, Found)) return Found;
  for (TvqrComponent* Child : FObjects) {
    if (SameText(Child->Name(), AName)) return Child;
    if (TvqrComponent* Found = Child->FindObject(AName)) return Found;
  }
  return nullptr;
}

TvqrDataSet* TvqrComponent::FindDataSet(TvqrDataSet* DataSet, const String& DSName) const {
  TvqrReport* R = Report();
  if (!R || R->EngineOptions()->UseGlobalDataSetList()) {
    if (DSName.empty()) return nullptr;
    if (!R) return DataSet;
    for (TvqrDataSet* DS : vqrGlobalDataSets()) {
      auto* OwnerReport = vqrAs<TvqrReport>(DS->Owner());
      if (SameText(DS->UserName(), DSName) && (!OwnerReport || OwnerReport == R)) return DS;
    }
    return DataSet;
  }
  TvqrDataSetItem* Item = R->EnabledDataSets()->Find(DSName);
  return Item ? Item->DataSet() : nullptr;
}

// The last child first: objects are created in tree order, so each one leaving is then
// found at the end of its parent's and its owner's lists, and clearing a large report stays
// linear.
void TvqrComponent::Clear() {
  std::size_t I = FObjects.size();
  while (I > 0) {
    // A child's destruction may take others with it; go on below whatever is left.
    I = std::min(I, FObjects.size());
    if (I == 0) break;
    TvqrComponent* Child = FObjects[--I];
    if (Child->ComponentState().Contains(csAncestor))
      Child->Clear();
    else
      delete Child;  // leaves FObjects by itself
  }
}

// --- Geometry ---------------------------------------------------------------------------------

void TvqrComponent::SetLeft(Extended Value) {
  if (FIsDesigning && FRestrictions.Contains(rfDontMove)) return;
  FLeft = Value;
}

void TvqrComponent::SetTop(Extended Value) {
  if (FIsDesigning && FRestrictions.Contains(rfDontMove)) return;
  FTop = Value;
}

void TvqrComponent::SetWidth(Extended Value) {
  if (FIsDesigning && FRestrictions.Contains(rfDontSize)) return;
  FWidth = Value;
}

void TvqrComponent::SetHeight(Extended Value) {
  if (FIsDesigning && FRestrictions.Contains(rfDontSize)) return;
  FHeight = Value;
}

void TvqrComponent::SetBounds(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight) {
  SetLeft(ALeft);
  SetTop(ATop);
  SetWidth(AWidth);
  SetHeight(AHeight);
}

Extended TvqrComponent::AbsLeft() const {
  if (!FParent || FParent->PlacesChildrenAbsolutely()) return FLeft;
  return FParent->AbsLeft() + FLeft;
}

Extended TvqrComponent::AbsTop() const {
  if (!FParent || FParent->PlacesChildrenAbsolutely()) return FTop;
  return FParent->AbsTop() + FTop;
}

// --- Font -------------------------------------------------------------------------------------

void TvqrComponent::SetFont(TFont* Value) {
  FFont.Assign(Value);
  FParentFont = false;
}

void TvqrComponent::SetParentFont(bool Value) {
  if (Value && FParent) SetFont(FParent->Font());
  FParentFont = Value;
}

// A change of the own font ends ParentFont and runs down to the children that follow it
// (when the change came from the parent, its setter turns ParentFont back on afterwards).
void TvqrComponent::FontChanged() {
  FParentFont = false;
  for (TvqrComponent* Child : FObjects)
    if (Child->FParentFont) Child->SetParentFont(true);
}

void TvqrComponent::SetVisible(bool Value) { FVisible = Value; }

// --- Names and state --------------------------------------------------------------------------

void TvqrComponent::SetName(const String& Value) {
  if (SameText(Value, Name())) return;
  if (!Value.empty()) {
    if (TvqrReport* R = Report()) {
      // While a template loads, the report owns every object it reads and the owner's own
      // name check below finds a duplicate; a search of the whole tree per name would make
      // loading quadratic.
      const bool OwnerChecks = R->XMLSerializer() && Owner() == R;
      TvqrComponent* Other = OwnerChecks ? nullptr : R->FindObject(Value);
      if (Other && Other != this) throw Exception(ResText(u"prDupl"));
      if (IsAncestor())
        throw Exception(u"Could not rename " + Name() +
                        u", it was introduced in the ancestor report");
    }
  }
  inherited::SetName(Value);
  if (TNameIndex* Index = FParent ? FParent->IndexAbove() : nullptr) Index->Refresh(this);
}

void TvqrComponent::CreateUniqueName() {
  std::vector<TvqrComponent*> Objs;
  if (TvqrReport* R = Report())
    Objs = R->AllObjects();
  else if (FParent)
    Objs = FParent->AllObjects();
  std::set<String> Names;
  for (TvqrComponent* Obj : Objs) Names.insert(UpperCase(Obj->Name()));
  const String Base = BaseName();
  for (int I = 1;; ++I) {
    String Candidate = Base + IntToStr(I);
    if (!Names.count(UpperCase(Candidate))) return SetName(Candidate);
  }
}

String TvqrComponent::BaseName() const {
  if (const String& Set = FTexts.Get(txBaseName); !Set.empty()) return Set;
  String Result = ClassName();
  auto RemoveFirst = [&Result](std::u16string_view Part) {
    std::size_t P = Result.find(Part);
    if (P != String::npos) Result.erase(P, Part.size());
  };
  RemoveFirst(u"Tvqr");
  RemoveFirst(u"View");
  return Result;
}

String TvqrComponent::GetDescription() const { return ClassName(); }

bool TvqrComponent::IsLoading() const {
  return FIsLoading || ComponentState().Contains(csLoading);
}

bool TvqrComponent::IsAncestor() const {
  return FAncestor || ComponentState().Contains(csAncestor);
}

// --- Copying and streaming --------------------------------------------------------------------

void TvqrComponent::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrComponent>(Source);
  if (!Src) return;  // other sources are ignored, as the report format has it
  TMemoryStream Stream;
  Src->SaveToStream(&Stream, false, true, false);
  Stream.SetPosition(0);
  LoadFromStream(&Stream);
}

void TvqrComponent::AssignAll(TvqrComponent* Source, bool Streaming) {
  if (!Source) return;
  TMemoryStream Stream;
  Source->SaveToStream(&Stream, true, true, Streaming);
  Stream.SetPosition(0);
  LoadFromStream(&Stream);
}

void TvqrComponent::SaveToStream(TStream* Stream, bool SaveChildren, bool SaveDefaultValues,
                                 bool Streaming) {
  TvqrXMLSerializer Serializer(Stream);
  Serializer.SetOwner(Report());
  Serializer.SetSerializeDefaultValues(SaveDefaultValues);
  Serializer.WriteRootComponent(this, SaveChildren, nullptr, Streaming);
}

namespace {

// Registers the serializer as the report's current one while it reads, and takes the
// XML-loading lock for reports that ask for it; both are released also when reading fails.
class TLoadScope {
public:
  TLoadScope(TvqrReport* Report, TvqrXMLSerializer* Serializer)
      : FReport(Report),
        FLocked(Report && Report->EngineOptions()->EnableThreadSafe()) {
    if (FReport) FReport->SetXMLSerializer(Serializer);
    if (FLocked) vqrLockXMLLoading();
  }
  ~TLoadScope() {
    if (FLocked) vqrUnlockXMLLoading();
    if (FReport) FReport->SetXMLSerializer(nullptr);
  }
  TLoadScope(const TLoadScope&) = delete;
  TLoadScope& operator=(const TLoadScope&) = delete;

private:
  TvqrReport* FReport;
  bool FLocked;
};

}  // namespace

void TvqrComponent::LoadFromStream(TStream* Stream) {
  Clear();
  TvqrReport* R = Report();
  TvqrXMLSerializer Serializer(Stream);
  Serializer.SetOwner(R);
  {
    TLoadScope Scope(R, &Serializer);
    Serializer.ReadRootComponent(this);
  }
  if (R) R->Errors()->AddStrings(Serializer.Errors());
}
