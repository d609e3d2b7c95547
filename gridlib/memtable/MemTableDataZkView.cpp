// MemTableDataZkView.cpp - the records view: rows kept up to date on every record event,
// sorting, record moves and the direct aggregate over one field.
#include "gridlib/memtable/MemTableDataZkView.h"

#include <algorithm>
#include <optional>

#include "gridlib/memtable/DepthZk.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

// Keeps a filtered and optionally sorted set of a container's records, either as plain rows or as
// a tree, and updates it on each record event the container sends through DataEvent and
// RecordMoved. Changes are passed on through ViewDataEvent and ViewRecordMoved to the view's
// callbacks and registered notificators, and each data event also recalculates the aggregates.
// Edits made through the view turn view rows into records list indexes and go to the records list,
// whose events then come back through DataEvent. Plain rows sorted by a parsed ORDER BY on a text
// field keep sort-key prefixes, which FindInsertPosition uses later. The tree is made on first
// use, and a batch can put off building it until the batch ends.
REGISTER_CLASS(TRecordsViewZk) {}

// Starts with no data object and a row list that keeps its links outside the records; ResetRowList
// replaces the row list once the view is attached.
TRecordsViewZk::TRecordsViewZk(TDataSet* ADataSet)
    : TRecordsListNotificatorZk(nullptr), FDataSet(ADataSet),
      FRows(std::make_unique<TRecBlockListZk>()),
      FAggregates(std::make_unique<TMTAggregatesZk>(this)) {}

// Returns the dataset given to the constructor, which may be null.
TObject* TRecordsViewZk::HeldWhileTold() const { return FDataSet; }

TRecordsViewZk::~TRecordsViewZk() {
  // The notificators are copied first because detaching one may unregister it, which would erase
  // from FNotificators during the loop.
  std::vector<TRecordsListNotificatorZk*> Observers = FNotificators;
  for (TRecordsListNotificatorZk* N : Observers) N->SetDataObject(nullptr);
  // Leaving the container while being destroyed tells nobody.
  FOnViewDataEvent = nullptr;
  FOnViewRecordMovedEvent = nullptr;
  // The data event handler and the data object are cleared before the rows, so the detach does not
  // rebuild rows that are about to be freed.
  SetOnDataEvent(nullptr);
  SetDataObject(nullptr);
  FRows->Clear();
  if (FMemoryTreeList) FMemoryTreeList->ClearTree();
}

// Lazily made inside a const method. The creation callback sees the tree before it is stored, and
// the node slots follow what ResetRowList last claimed.
TMemoryTreeListZk* TRecordsViewZk::MemoryTreeList() const {
  if (!FMemoryTreeList) {
    auto Tree = std::make_unique<TMemoryTreeListZk>(const_cast<TRecordsViewZk*>(this), FTreeSwitches);
    Tree->SetNodeSlots(FTreeNodeSlots);
    if (FOnMemoryTreeListMade) FOnMemoryTreeListMade(Tree.get());
    FMemoryTreeList = std::move(Tree);
  }
  return FMemoryTreeList.get();
}

// The first view of a container keeps its row links in the records themselves.
void TRecordsViewZk::ResetRowList() {
  FRows->Clear();
  if (FMemoryTreeList) FMemoryTreeList->ClearTree();
  // The link claimed on the previous container is released before one is claimed on the new one.
  if (FRowsData) FRowsData->ReleaseViewLink(this);
  TMemTableDataZk* Data = MemTableData();
  FRowsData = Data;
  // The claim can fail when another view holds the container's link; the row list then keeps its
  // links itself, which the nullptr member pointer selects.
  const bool Claimed = Data && Data->ClaimViewLink(this);
  FRows = std::make_unique<TRecBlockListZk>(Claimed ? &TMemoryRecordZk::FViewLink : nullptr);
  FTreeNodeSlots = Claimed;
  if (FMemoryTreeList) FMemoryTreeList->SetNodeSlots(Claimed);
}

// --- rows ----------------------------------------------------------------------------------------

int TRecordsViewZk::Count() const {
  // In tree mode the count is the number of visible nodes, while AccountableItemsCount counts the
  // nodes the aggregates go over.
  return FViewAsTreeList ? MemoryTreeList()->VisibleCount() : FRows->Count();
}

int TRecordsViewZk::AccountableItemsCount() const {
  return FViewAsTreeList ? MemoryTreeList()->AccountableCount() : FRows->Count();
}

TMemoryRecordZk* TRecordsViewZk::ViewItems(int Index) const {
  if (!FViewAsTreeList) return FRows->Items(Index);
  TMemRecViewZk* Node = MemoryTreeList()->GetVisibleNode(Index);
  return Node ? Node->Rec() : nullptr;
}

TMemoryRecordZk* TRecordsViewZk::AccountableItems(int Index) const {
  if (!FViewAsTreeList) return FRows->Items(Index);
  TMemRecViewZk* Node = MemoryTreeList()->GetAccountableNode(Index);
  return Node ? Node->Rec() : nullptr;
}

int TRecordsViewZk::IndexOf(const TMemoryRecordZk* Rec) const {
  if (!FViewAsTreeList) return FRows->IndexOf(Rec);
  TMemRecViewZk* Node = MemoryTreeList()->NodeOf(Rec);
  return Node ? MemoryTreeList()->VisibleIndexOf(Node) : -1;
}

TMemoryRecordZk* TRecordsViewZk::NewRecord() { return MemTableData()->RecordsList()->NewRecord(); }

void TRecordsViewZk::AddRecord(TMemoryRecordZk* Rec) { MemTableData()->RecordsList()->AddRecord(Rec); }

void TRecordsViewZk::DeleteRecord(int Index) {
  TRecordsListZk* List = MemTableData()->RecordsList();
  // In plain mode the row is turned into a records list index; a row that is out of range gives a
  // null record for IndexOf.
  if (!FViewAsTreeList) return List->DeleteRecord(List->IndexOf(ViewItems(Index)));
  TMemRecViewZk* Node = MemoryTreeList()->GetVisibleNode(Index);
  // The node is marked as leaving so that TreeDataEvent can find it through NodeOfLeaving while
  // the deletion events arrive. The mark is cleared on success and on an exception alike.
  MemoryTreeList()->NoteLeavingNode(Node);
  try {
    List->DeleteRecord(Node ? List->IndexOf(Node->Rec(), Node->RecPlace()) : -1);
  } catch (...) {
    MemoryTreeList()->NoteLeavingNode(nullptr);
    throw;
  }
  MemoryTreeList()->NoteLeavingNode(nullptr);
}

void TRecordsViewZk::InsertRecord(int Index, TMemoryRecordZk* Rec) {
  TRecordsListZk* List = MemTableData()->RecordsList();
  // At is an index in the records list. In tree mode the record goes right after the record shown
  // above Index. In plain mode it goes before the record now at Index, or at the end of the list
  // when Index is past the last row. For example, with rows holding list records 5 and 9, Index 1
  // gives At 9.
  int At;
  if (FViewAsTreeList)
    At = Index <= 0 ? 0 : List->IndexOf(ViewItems(Index - 1)) + 1;
  else if (Count() == 0 || Index <= 0)
    At = 0;
  else if (Index >= Count())
    At = List->Count();
  else
    At = List->IndexOf(ViewItems(Index));
  // The new row then comes in through the records list's added event, not here.
  List->InsertRecord(At, Rec);
}

void TRecordsViewZk::RevertRecord(int Index) {
  TRecordsListZk* List = MemTableData()->RecordsList();
  List->RevertRecord(List->IndexOf(ViewItems(Index)));
}

void TRecordsViewZk::RefreshRecord(int Index, const TMemoryRecordZk* Rec) {
  TRecordsListZk* List = MemTableData()->RecordsList();
  List->RefreshRecord(List->IndexOf(ViewItems(Index)), Rec);
}

void TRecordsViewZk::MergeChangeLog() { MemTableData()->RecordsList()->MergeChangeLog(); }

void TRecordsViewZk::CancelUpdates() { MemTableData()->RecordsList()->CancelUpdates(); }

void TRecordsViewZk::LockCachedUpdates() {
  // While any lock is held the records list runs without cached updates. For example, Lock, Lock,
  // Unlock still leaves them off.
  ++FCachedUpdatesLockCount;
  if (TMemTableDataZk* Data = MemTableData()) Data->RecordsList()->SetCachedUpdates(false);
}

void TRecordsViewZk::UnlockCachedUpdates() {
  // Extra unlocks stop at zero. The last unlock restores the value most recently asked for through
  // SetCachedUpdates.
  if (FCachedUpdatesLockCount > 0) --FCachedUpdatesLockCount;
  if (FCachedUpdatesLockCount == 0)
    if (TMemTableDataZk* Data = MemTableData()) Data->RecordsList()->SetCachedUpdates(FCachedUpdates);
}

void TRecordsViewZk::SetCachedUpdates(bool Value) {
  FCachedUpdates = Value;
  // While the view is locked, the value is only remembered until UnlockCachedUpdates.
  if (FCachedUpdatesLockCount == 0)
    if (TMemTableDataZk* Data = MemTableData()) Data->RecordsList()->SetCachedUpdates(Value);
}

// The status filter is checked before the filter callback, so a record the status filter rejects
// never reaches the callback. The second argument is not used.
bool TRecordsViewZk::IsRecordInView(TMemoryRecordZk* Rec, int) {
  if (!FStatusFilter.Contains(Rec->UpdateStatus())) return false;
  return FOnFilterRecord ? FOnFilterRecord(Rec) : true;
}

// The old rows leave the view as the walk over the records reads each record anyway.
void TRecordsViewZk::RefreshFilteredRecsList() {
  TMemTableDataZk* Data = MemTableData();
  if (Data && !FViewAsTreeList) {
    std::vector<TMemoryRecordZk*> Rows;
    {
      // Each record the walk visits is taken out of the retired set through Forget, whether or not
      // it passes the filter.
      TRecBlockListZk::TRetiredRows Old(*FRows);
      // A prefiltered list from the callback is walked in place of the container's active list.
      const std::vector<TMemoryRecordZk*>* Pre = FOnGetPrefilteredList ? FOnGetPrefilteredList() : nullptr;
      auto Take = [&](TMemoryRecordZk* R) {
        Old.Forget(R);
        if (IsRecordInView(R, -1)) Rows.push_back(R);
      };
      if (Pre)
        for (TMemoryRecordZk* R : *Pre) Take(R);
      else
        Data->RecordsList()->ActiveList().ForEach(Take);
    }
    // The retired set's scope has ended by now, so the old rows are finished with before the new
    // ones are stored.
    FRows->Assign(Rows);
  } else {
    FRows->Clear();
  }
  // In tree mode the plain rows stay empty, and the tree's node states are worked out again
  // instead.
  if (FViewAsTreeList) {
    MemoryTreeList()->UpdateNodesState(nullptr);
    if (!MemoryTreeList()->FilterNodeIfParentVisible()) MemoryTreeList()->ShowChildrenOfVisibleLeaves(nullptr);
  }
  // Resort ends in SortData, which sends the list-changed event itself, so only an unsorted view
  // sends it here.
  if (!FSortOrder.empty())
    Resort();
  else
    ViewDataEvent(nullptr, -1, rlnListChangedZk);
}

// The key fields are found again first: named while a form was read, before its stored
// structure, they were found in none.
void TRecordsViewZk::RebuildMemoryTreeList() {
  if (FMemoryTreeList) FMemoryTreeList->ClearTree();
  if (!FViewAsTreeList || !MemTableData()) return;
  UpdateFields();
  // Records marked for deletion have no node, as when they are marked one by one.
  std::vector<TMemoryRecordZk*> Recs;
  MemTableData()->RecordsList()->ActiveList().ForEach([&Recs](TMemoryRecordZk* R) {
    if (R->UpdateStatus() != usDeleted) Recs.push_back(R);
  });
  // When BuildWhole declines, each record is added on its own.
  if (MemoryTreeList()->BuildWhole(Recs)) return;
  for (TMemoryRecordZk* R : Recs) MemoryTreeList()->AddChildAtKey(String(), R);
}

void TRecordsViewZk::BeginTreeBatch() {
  if (FTreeBatchCount++ > 0) return;
  // Only the outermost Begin sets up a batch. A whole build is possible only when the tree is
  // still empty; records added then get no node until EndTreeBatch.
  FTreeBatchOn = FViewAsTreeList && TMemoryTreeListZk::WholeBuild && MemoryTreeList()->Root()->Count() == 0;
  FTreeBatchAdded = false;
  // Keeping the rows costs a search of the rows for each record, building them costs a walk
  // of the whole tree: once as many records came as there were, the walk costs less.
  TMemTableDataZk* Data = MemTableData();
  // The countdown starts at the container's record count, but at least 1. For example, with 100
  // records, the 100th added record marks the tree obsolete.
  FTreeRowsLeft = FViewAsTreeList && !FTreeBatchOn && Data ? std::max(1, Data->RecordsList()->Count()) : 0;
}

void TRecordsViewZk::EndTreeBatch() {
  // An End without a Begin is ignored, and only the outermost End finishes the batch.
  if (FTreeBatchCount == 0 || --FTreeBatchCount > 0) return;
  // The tree is rebuilt only if a record arrived while a whole build was pending.
  const bool Build = FTreeBatchOn && FTreeBatchAdded && FViewAsTreeList;
  FTreeBatchOn = FTreeBatchAdded = false;
  FTreeRowsLeft = 0;
  if (!Build) return;
  RebuildMemoryTreeList();
  RefreshFilteredRecsList();
}

void TRecordsViewZk::SetViewAsTreeList(bool Value) {
  if (Value == FViewAsTreeList) return;
  FViewAsTreeList = Value;
  // Turning the tree on builds it from the records, and turning it off drops its nodes. In both
  // cases the plain rows are rebuilt, or emptied in tree mode.
  if (Value) {
    RebuildMemoryTreeList();
  } else if (FMemoryTreeList) {
    FMemoryTreeList->ClearTree();
  }
  RefreshFilteredRecsList();
}

void TRecordsViewZk::UpdateFields() {
  // Both lists are cleared first so that field positions from a previous container do not remain;
  // an empty name leaves its list empty.
  FTreeViewKeyFields.clear();
  FTreeViewRefParentFields.clear();
  TMemTableDataZk* Data = MemTableData();
  if (!Data) return;
  if (!FTreeViewKeyFieldName.empty())
    Data->DataStruct()->FieldsIndex(FTreeViewKeyFieldName, FTreeViewKeyFields);
  if (!FTreeViewRefParentFieldName.empty())
    Data->DataStruct()->FieldsIndex(FTreeViewRefParentFieldName, FTreeViewRefParentFields);
}

void TRecordsViewZk::SetTreeViewKeyFieldName(const String& Value) {
  if (Value == FTreeViewKeyFieldName) return;
  FTreeViewKeyFieldName = Value;
  UpdateFields();
}

void TRecordsViewZk::SetTreeViewRefParentFieldName(const String& Value) {
  if (Value == FTreeViewRefParentFieldName) return;
  FTreeViewRefParentFieldName = Value;
  UpdateFields();
}

void TRecordsViewZk::SetSortOrder(const String& Value) {
  // The same text is applied again when a computed order is active, so that the parsed order
  // replaces the computed one.
  if (Value == FSortOrder && !FComputedList) return;
  FOrderByList.ParseOrderByStr(Value);  // raises with the old text and order kept
  FComputedList.reset();
  FOrderKeysOf = nullptr;
  FSortOrder = Value;
  Resort();
}

void TRecordsViewZk::SetComputedOrder(const String& Text, std::unique_ptr<TOrderByList> List,
                                      TOrderKeysEventZk KeysOf) {
  // The parsed list is left empty, which turns off the own-order path in SortData and the keys
  // returned by KeyField.
  FOrderByList.Clear();
  FComputedList = std::move(List);
  FOrderKeysOf = std::move(KeysOf);
  FSortOrder = Text;
  Resort();
}

void TRecordsViewZk::SortByComputedOrder(std::vector<TMemoryRecordZk*>& Rows) const {
  // The callback fills the key values for all rows at once. Indexes are then sorted, and the rows
  // are put in that order.
  std::vector<Variant> Values;
  FOrderKeysOf(Rows, *FComputedList, Values);
  const TOrderKeysZk Keys(*FComputedList, Values, Rows.size());
  std::vector<std::uint32_t> Order(Rows.size());
  for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = static_cast<std::uint32_t>(I);
  Keys.Sort(Order);
  std::vector<TMemoryRecordZk*> Sorted(Rows.size());
  for (std::size_t I = 0; I < Order.size(); ++I) Sorted[I] = Rows[Order[I]];
  Rows.swap(Sorted);
}

// Each record's values are computed once; siblings compare by their records' positions in
// the computed keys.
void TRecordsViewZk::SortTreeByComputedOrder() {
  std::vector<TMemoryRecordZk*> Recs;
  MemoryTreeList()->GetRecordsList(Recs, nullptr, true);
  std::vector<Variant> Values;
  FOrderKeysOf(Recs, *FComputedList, Values);
  const TOrderKeysZk Keys(*FComputedList, Values, Recs.size());
  // Each record's position in the computed keys is used for lookup by the node comparison below.
  std::unordered_map<const TMemoryRecordZk*, std::size_t> At;
  for (std::size_t I = 0; I < Recs.size(); ++I) At[Recs[I]] = I;
  // The tree's text sort order is dropped before the computed comparison is used.
  MemoryTreeList()->ForgetSortOrder();
  MemoryTreeList()->SortData(
      [&](TBaseTreeNodeZk* A, TBaseTreeNodeZk* B, void*) {
        return Keys.Compare(At[static_cast<TMemRecViewZk*>(A)->Rec()], At[static_cast<TMemRecViewZk*>(B)->Rec()]);
      },
      nullptr, true);
}

void TRecordsViewZk::SetStatusFilter(TUpdateStatusSet Value) {
  if (Value == FStatusFilter) return;
  FStatusFilter = Value;
  RefreshFilteredRecsList();
}

void TRecordsViewZk::Resort() {
  if (FSortOrder.empty()) return;
  // The tree is sorted first. SortData then only sends the list-changed event, because it skips
  // the rows in tree mode.
  if (FViewAsTreeList && FComputedList)
    SortTreeByComputedOrder();
  else if (FViewAsTreeList)
    MemoryTreeList()->SetSortOrder(FSortOrder);
  // FOrderByList is passed as the sort parameter so that SortData can recognise the view's own
  // order.
  SortData(const_cast<TRecordsViewOrderByList*>(&FOrderByList),
           [this](TMemoryRecordZk* A, TMemoryRecordZk* B, void*) { return CompareRecords(A, B); });
}

// Defined elsewhere; used by SortData for any order other than the view's own parsed one.
void SortRecordsVector(std::vector<TMemoryRecordZk*>& List, const TCompareRecords& Compare,
                       void* ParamSort);

namespace {

// A row to sort with its first ORDER BY value at hand (read in place), and the characters of
// the first text item among the first two (read out of the record once for the whole sort)
// with their sort-key prefix, which decides most comparisons without the collation.
struct TSortEntry {
  // The record this entry places.
  TMemoryRecordZk* Rec;
  // The record's value for the first ORDER BY item, read once.
  TPackedValueZk First;
  // A view into the shared buffer of texts built by SortByOrderList; it is empty when the entry is
  // not text.
  std::u16string_view Text;
  // The sort-key prefix of Text, or 0 when the entry is not text.
  std::uint64_t Key;
  // True when the text item's value is a string; a null value leaves it false.
  bool IsText;
};

// Goes through the items in order and returns the first nonzero result, negated for descending
// items. Two texts compare first by key prefix, then by collation, then ordinally. When either
// side is not text, the normal branches below are used.
int CompareEntries(const TSortEntry& A, const TSortEntry& B, const TOrderByList& List, int TextItem) {
  for (int I = 0; I < List.Count(); ++I) {
    const TOrderByItemZk& Item = List.Items(I);
    int C;
    if (I == TextItem && A.IsText && B.IsText) {  // as CompareOrderValues orders two texts
      C = A.Key != B.Key ? (A.Key < B.Key ? -1 : 1) : AnsiCompareStr(A.Text, B.Text);
      if (C == 0) C = CompareStr(A.Text, B.Text);
    } else if (I == 0) {
      // Item 0 uses the value cached in the entry instead of reading the record.
      C = CompareOrderValues(A.First, B.First, false);
    } else {
      C = CompareOrderValues(A.Rec->ValueAt(Item.FieldIndex), B.Rec->ValueAt(Item.FieldIndex), false);
    }
    if (C != 0) return Item.Desc ? -C : C;
  }
  return 0;
}

// The same partition sort as the records list's, over the entries.
void QuickSortEntries(std::vector<TSortEntry>& List, int L, int R, const TOrderByList& Order, int TextItem) {
  // Hoare-style partitioning around a copied middle pivot. It recurses on the left part and loops
  // on the right, and equal rows may change their relative order.
  int I;
  do {
    I = L;
    int J = R;
    const TSortEntry P = List[static_cast<std::size_t>((L + R) / 2)];
    do {
      while (CompareEntries(List[static_cast<std::size_t>(I)], P, Order, TextItem) < 0) ++I;
      while (CompareEntries(List[static_cast<std::size_t>(J)], P, Order, TextItem) > 0) --J;
      if (I <= J) {
        std::swap(List[static_cast<std::size_t>(I)], List[static_cast<std::size_t>(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSortEntries(List, L, J, Order, TextItem);
    L = I;
  } while (I < R);
}

// True only for the three variant string types.
bool IsTextType(TVarType T) { return T == varString || T == varOleStr || T == varUString; }

}  // namespace

// The rows' order by the view's ORDER BY, each row's first text item (among the first two)
// read out once and compared by its sort-key prefix before the collation is asked.
void TRecordsViewZk::SortByOrderList(std::vector<TMemoryRecordZk*>& Rows, std::vector<std::uint64_t>& Keys) const {
  // Rows is not empty when this is called, because SortData only calls it for more than one row
  // with a nonempty ORDER BY.
  const int Field = FOrderByList.Items(0).FieldIndex;
  TMTDataStructZk* Struct = MemTableData()->DataStruct();
  int TextItem = -1;
  // Only the first two items are checked; TextItem stays -1 when neither is text.
  for (int I = 0; I < std::min(2, FOrderByList.Count()) && TextItem < 0; ++I)
    if (IsTextType(Struct->DataFields(FOrderByList.Items(I).FieldIndex)->GetVarDataType())) TextItem = I;
  std::vector<TSortEntry> Entries;
  Entries.reserve(Rows.size());
  std::u16string Texts;  // every row's text of that item, one after another
  std::vector<std::size_t> Starts;
  TTextBufferZk Buffer;
  for (TMemoryRecordZk* Rec : Rows) {
    const TPackedValueZk V = Rec->ValueAt(Field);
    const TPackedValueZk T = TextItem < 0 ? TPackedValueZk() : Rec->ValueAt(FOrderByList.Items(TextItem).FieldIndex);
    Starts.push_back(Texts.size());
    if (T.IsString()) Texts += T.Text(Buffer);
    Entries.push_back({Rec, V, {}, 0, T.IsString()});
  }
  // The views are built only after every text has been appended, because appending can reallocate
  // Texts. A row without text adds nothing, so its start equals the next row's start.
  for (std::size_t I = 0; I < Entries.size(); ++I)
    if (Entries[I].IsText) {
      const std::size_t End = I + 1 < Starts.size() ? Starts[I + 1] : Texts.size();
      Entries[I].Text = std::u16string_view(Texts).substr(Starts[I], End - Starts[I]);
      Entries[I].Key = AnsiSortKeyPrefix(Entries[I].Text);
    }
  if (!Entries.empty()) QuickSortEntries(Entries, 0, static_cast<int>(Entries.size()) - 1, FOrderByList, TextItem);
  for (std::size_t I = 0; I < Rows.size(); ++I) Rows[I] = Entries[I].Rec;
  Keys.clear();
  // Keys go back only when the text item is item 0. Those are then the first field's keys, which
  // SortData stores with the rows.
  if (TextItem == 0)
    for (const TSortEntry& E : Entries) Keys.push_back(E.Key);
}

void TRecordsViewZk::SortData(void* ParamSort, const TCompareRecords& Compare) {
  if (!FViewAsTreeList) {
    std::vector<TMemoryRecordZk*> Rows = FRows->ToVector();
    std::vector<std::uint64_t> Keys;
    // Only the view's parsed order, with no compare callback, qualifies for the entry sort and for
    // keeping keys.
    const bool OwnOrder =
        ParamSort == &FOrderByList && !FOnCompareRecords && FOrderByList.Count() > 0 && MemTableData();
    if (FComputedList && ParamSort == &FOrderByList)
      SortByComputedOrder(Rows);
    else if (OwnOrder && Rows.size() > 1)
      SortByOrderList(Rows, Keys);
    else
      SortRecordsVector(Rows, Compare, ParamSort);
    // Rows sorted by the view's own order on a text field keep their keys for later searches.
    FKeysField = OwnOrder ? KeyField() : -1;
    // Keys are built here when the entry sort did not produce them, for example for a single row;
    // a value that is not a string gets key 0.
    if (FKeysField >= 0 && Keys.size() != Rows.size()) {
      Keys.clear();
      TTextBufferZk Buffer;
      for (const TMemoryRecordZk* R : Rows) {
        const TPackedValueZk V = R->ValueAt(FKeysField);
        Keys.push_back(V.IsString() ? AnsiSortKeyPrefix(V.Text(Buffer)) : 0);
      }
    }
    // Keys are stored with the rows only when the first order field is text; otherwise the rows
    // are stored without keys.
    FRows->Assign(Rows, FKeysField >= 0 ? &Keys : nullptr);
  }
  // Sent in both modes, including tree mode, where the rows were left untouched.
  ViewDataEvent(nullptr, -1, rlnListChangedZk);
}

// Returns negative, zero or positive. A computed order evaluates both records' keys on every call.
int TRecordsViewZk::CompareRecords(TMemoryRecordZk* Rec1, TMemoryRecordZk* Rec2) const {
  if (FComputedList) {
    std::vector<Variant> Values;
    FOrderKeysOf({Rec1, Rec2}, *FComputedList, Values);
    return TOrderKeysZk(*FComputedList, Values, 2).Compare(0, 1);
  }
  if (!FSortOrder.empty()) {
    auto* List = const_cast<TRecordsViewOrderByList*>(&FOrderByList);
    return FOnCompareRecords ? FOnCompareRecords(Rec1, Rec2, List) : CompareRecordsByOrder(Rec1, Rec2, FOrderByList);
  }
  // Without any order, records compare by their position in the records list.
  return Rec1->Index() - Rec2->Index();
}

// Returns the first order field only for plain rows under the parsed order, with no callback and
// no computed list, and only when that field exists and holds text; otherwise it returns -1.
int TRecordsViewZk::KeyField() const {
  if (FViewAsTreeList || FSortOrder.empty() || FOnCompareRecords || FComputedList || FOrderByList.Count() == 0)
    return -1;
  const TMemTableDataZk* Data = MemTableData();
  const int Field = FOrderByList.Items(0).FieldIndex;
  if (!Data || Field < 0 || Field >= Data->DataStruct()->Count()) return -1;
  return IsTextType(Data->DataStruct()->DataFields(Field)->GetVarDataType()) ? Field : -1;
}

int TRecordsViewZk::FindInsertPosition(TMemoryRecordZk* Rec, int Hint, std::uint64_t* Key) const {
  // The view's own order: the record's first value read once for the whole search, with its
  // key when the rows keep keys.
  const bool Keyed = RowsKeyed();
  std::optional<TOrderProbeZk> Probe;
  // The probe reads the record's first order value once for the whole search. Key returns the key
  // stored with the new row.
  if (!FSortOrder.empty() && !FOnCompareRecords && !FComputedList) Probe.emplace(Rec, FOrderByList, Keyed);
  if (Key) *Key = Probe ? Probe->Key() : 0;
  const int N = FRows->Count();
  // An empty view places the record at row 0.
  if (N == 0) return 0;
  // Unsorted rows follow the records list: its last record (a fetch appends there) comes
  // after every row, found without working out record positions.
  if (FSortOrder.empty() && Rec->RecordsList() && Rec->RecordsList()->ActiveList().Last() == Rec) return N;
  auto Compare = [&](int Row) {
    TMemoryRecordZk* R = FRows->Items(Row);
    return Probe ? Probe->CompareRow(R, Keyed ? FRows->KeyAt(Row) : 0) : CompareRecords(R, Rec);
  };
  // Compare returns the sign of the row against the record. Checking both ends first settles a
  // record that goes before or after every row.
  if (Compare(0) > 0) return 0;
  if (Compare(N - 1) < 0) return N;
  // The hint is accepted when the rows on either side bracket the record. PlainDataEvent passes
  // the record's former row here.
  if (Hint >= 0 && Hint <= N && (Hint == 0 || Compare(Hint - 1) <= 0) && (Hint == N || Compare(Hint) >= 0))
    return Hint;
  // The first row not less than the record: among equal rows it goes before them.
  return FRows->PartitionPoint([&](TMemoryRecordZk* Row, std::uint64_t RowKey) {
    // For example, with keyed rows A, C, E and the record D, the first row not less than D is E,
    // so D goes to row 2.
    return (Probe ? Probe->CompareRow(Row, RowKey) : CompareRecords(Row, Rec)) < 0;
  });
}

// --- events ----------------------------------------------------------------------------------------

void TRecordsViewZk::RegisterNotificator(TRecordsListNotificatorZk* Notificator) {
  // A notificator that is already registered is not added again.
  if (std::find(FNotificators.begin(), FNotificators.end(), Notificator) == FNotificators.end())
    FNotificators.push_back(Notificator);
}

void TRecordsViewZk::UnregisterNotificator(TRecordsListNotificatorZk* Notificator) {
  // Removes every entry for the notificator.
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), Notificator),
                      FNotificators.end());
}

void TRecordsViewZk::ViewDataEvent(TMemoryRecordZk* MemRec, int Index, TRecordsListNotification Action) {
  // The aggregates are recalculated before anyone is told, so listeners read current values.
  FCatchChanged = true;
  FAggregates->Recalc();
  if (FOnViewDataEvent) FOnViewDataEvent(MemRec, Index, Action);
  if (!FNotificators.empty())
    TellEachNotificator(FNotificators, [&](TRecordsListNotificatorZk* N) { N->DataEvent(MemRec, Index, Action); });
}

void TRecordsViewZk::ViewRecordMoved(TMemoryRecordZk* Item, int OldIndex, int NewIndex) {
  // Unlike ViewDataEvent, a move does not recalculate the aggregates.
  if (FOnViewRecordMovedEvent) FOnViewRecordMovedEvent(Item, OldIndex, NewIndex);
  if (!FNotificators.empty())
    TellEachNotificator(FNotificators,
                        [&](TRecordsListNotificatorZk* N) { N->RecordMoved(Item, OldIndex, NewIndex); });
}

void TRecordsViewZk::DataEvent(TMemoryRecordZk* MemRec, int Index, TRecordsListNotification Action) {
  // The depth counter marks that a container event is being followed until this call returns.
  const TDepthZk Following(FContainerEvents);
  TRecordsListNotificatorZk::DataEvent(MemRec, Index, Action);
  // A list-changed event from a different container, or with none, means the row links and field
  // positions must be set up again.
  if (Action == rlnListChangedZk && MemTableData() != FRowsData) {
    // Attached to another container (or detached): new row links, new field positions.
    ResetRowList();
    UpdateFields();
  }
  if (Action == rlnListChangingZk && MemRec == nullptr) {
    // The list is about to change as a whole (records may be freed): the rows are rebuilt
    // when it has changed.
    FRows->Clear();
    if (FMemoryTreeList) FMemoryTreeList->ClearTree();
    // Whoever keeps a record of the view lets go of it too.
    if (FOnViewDataEvent) FOnViewDataEvent(nullptr, -1, rlnListChangingZk);
    return;
  }
  // While filtering is disabled, the rows are not updated; the base class has already handled the
  // event.
  if (FDisableFilterCount > 0) return;
  if (FViewAsTreeList)
    TreeDataEvent(MemRec, Action);
  else
    PlainDataEvent(MemRec, Action);
  // Recalculated here even when the record was not in the view, because aggregates may count more
  // than the view's rows.
  switch (Action) {
    case rlnRecAddedZk: case rlnRecChangedZk: case rlnRecDeletedZk: case rlnListChangedZk:
    case rlnRecMarkedForDelZk:
      FAggregates->Recalc();
      break;
    default:
      break;
  }
}

void TRecordsViewZk::PlainDataEvent(TMemoryRecordZk* MemRec, TRecordsListNotification Action) {
  switch (Action) {
    case rlnRecAddedZk: {
      // Already taken in by a rebuild of the rows while the container told its views in turn
      // (a detail following a master that had the news first).
      if (FRows->IndexOf(MemRec) >= 0 || !IsRecordInView(MemRec, -1)) return;
      // The reported row is not clamped; only the insert position is kept within the row count.
      std::uint64_t Key = 0;
      const int Row = FindInsertPosition(MemRec, -1, &Key);
      FRows->Insert(std::min(Row, FRows->Count()), MemRec, Key);
      ViewDataEvent(MemRec, Row, rlnRecAddedZk);
      return;
    }
    case rlnRecChangedZk:
    case rlnRecMarkedForDelZk: {
      // The row is taken out before the search so the record is not compared with itself, and its
      // old row serves as the hint.
      const int Old = FRows->IndexOf(MemRec);
      if (Old >= 0) FRows->Extract(Old);
      int New = -1;
      if (IsRecordInView(MemRec, -1)) {
        std::uint64_t Key = 0;
        New = std::min(FindInsertPosition(MemRec, Old, &Key), FRows->Count());
        FRows->Insert(New, MemRec, Key);
      }
      // The four outcomes are: it stayed (possibly moved), it entered, it left, or it was never
      // shown. For example, a row at 3 whose new value belongs at 7 reports a move from 3 to 7,
      // then the change at 7.
      if (Old >= 0 && New >= 0) {
        if (Old != New) ViewRecordMoved(MemRec, Old, New);
        ViewDataEvent(MemRec, New, Action);
      } else if (New >= 0) {
        ViewDataEvent(MemRec, New, rlnRecAddedZk);
      } else if (Old >= 0) {
        ViewDataEvent(MemRec, Old, rlnRecDeletedZk);
      }
      return;
    }
    case rlnRecDeletedZk: {
      const int Old = FRows->IndexOf(MemRec);
      // A record that was not shown produces no event.
      if (Old < 0) return;
      FRows->Extract(Old);
      ViewDataEvent(MemRec, Old, rlnRecDeletedZk);
      return;
    }
    case rlnListChangedZk:
      RefreshFilteredRecsList();
      return;
    default:
      return;
  }
}

void TRecordsViewZk::CheckTreeChange(TMemoryRecordZk* MemRec) {
  // Raised from the adding and changing notifications when the record would make a reference loop
  // or go past the tree's level limit.
  if (MemoryTreeList()->CheckReferenceLoop(MemRec, Variant())) RaiseReferenceLoop();
  if (MemoryTreeList()->CheckLevelLimit(MemRec, Variant())) RaiseTreeMaxLevel(MemoryTreeList()->MaxLevel());
}

void TRecordsViewZk::TreeDataEvent(TMemoryRecordZk* MemRec, TRecordsListNotification Action) {
  TMemoryTreeListZk* Tree = MemoryTreeList();
  // Keys taken on adding are kept only until the matching added event; any other event drops them.
  if (Action != rlnRecAddingZk && Action != rlnRecAddedZk) Tree->ForgetAddingKeys();
  switch (Action) {
    case rlnRecAddingZk:
      Tree->TakeAddingKeys(MemRec);
      CheckTreeChange(MemRec);
      return;
    case rlnRecChangingZk:
      CheckTreeChange(MemRec);
      return;
    case rlnRecAddedZk: {
      // During a pending whole build the record gets no node; EndTreeBatch builds them all at
      // once.
      if (FTreeBatchOn) {
        Tree->ForgetAddingKeys();
        FTreeBatchAdded = true;
        return;
      }
      // When the countdown reaches zero, the tree is marked obsolete, and the record still gets
      // its node.
      if (FTreeRowsLeft > 0 && --FTreeRowsLeft == 0) Tree->MarkObsolete();
      Tree->AddRecordNode(MemRec);
      break;
    }
    case rlnRecChangedZk: {
      // A changed record that has no node, and is not deleted, gets a new node.
      if (TMemRecViewZk* Node = Tree->NodeOf(MemRec))
        Tree->ChangeRecordNode(Node);
      else if (MemRec->UpdateStatus() != usDeleted)
        Tree->AddRecordNode(MemRec);  // a reverted deletion comes back
      break;
    }
    case rlnRecDeletedZk:
    case rlnRecMarkedForDelZk: {
      // A record with no node, for example one that never passed, causes no event.
      TMemRecViewZk* Node = Tree->NodeOfLeaving(MemRec);
      if (!Node) return;
      Tree->RemoveRecordNode(Node);
      break;
    }
    case rlnListChangedZk:
      // RefreshFilteredRecsList sends the list event itself, so this case returns before the event
      // at the end.
      RebuildMemoryTreeList();
      RefreshFilteredRecsList();
      return;
    default:
      return;
  }
  // Tree changes are announced as a whole-list change, without a record or row.
  ViewDataEvent(nullptr, -1, rlnListChangedZk);
}

// --- record moves ----------------------------------------------------------------------------------

void TRecordsViewZk::RecordMoved(TMemoryRecordZk* Item, int OldIndex, int NewIndex) {
  const TDepthZk Following(FContainerEvents);
  TRecordsListNotificatorZk::RecordMoved(Item, OldIndex, NewIndex);
  // In tree mode the node moves among its siblings. It goes before the first sibling whose record
  // now lies after NewIndex; with no such sibling it becomes its parent's last child. A node
  // without a parent stays where it is.
  if (FViewAsTreeList) {
    TMemRecViewZk* Node = MemoryTreeList()->NodeOf(Item);
    if (!Node || !Node->Parent()) return;
    TBaseTreeNodeZk* Parent = Node->Parent();
    TBaseTreeNodeZk* Before = nullptr;
    for (int I = 0; I < Parent->Count(); ++I) {
      auto* S = static_cast<TMemRecViewZk*>(Parent->Items(I));
      if (S != Node && S->Rec()->Index() > NewIndex) {
        Before = S;
        break;
      }
    }
    if (Before)
      MemoryTreeList()->MoveTo(Node, Before, naInsertZk, true);
    else
      MemoryTreeList()->MoveTo(Node, Parent, naAddChildZk, true);
    // Announced as a list-changing event, without a record.
    ViewDataEvent(nullptr, -1, rlnListChangingZk);
    return;
  }
  PlainRecordMoved(Item, NewIndex);
}

// The rows follow the records list: the moved record's row goes before the first row whose
// record now lies after it. A record moved up with no such row before it keeps its row. A
// sorted view keeps its order: the records list's order does not decide its rows.
void TRecordsViewZk::PlainRecordMoved(TMemoryRecordZk* Item, int NewIndex) {
  const int Row = FRows->IndexOf(Item);
  if (Row < 0 || !FSortOrder.empty()) return;
  int Target = Row;
  bool Up = false;
  // For example, rows at list indexes 7, 3, 5, 9 after record 2 moved to 7 find no higher row
  // before it. Going down, the row for 9 gives Target 2, so the rows become 3, 5, 7, 9.
  for (int I = 0; I < Row; ++I)
    if (FRows->Items(I)->Index() > NewIndex) {
      Target = I;
      Up = true;
      break;
    }
  // Without a row after it that lies past the record, the row goes to the end.
  if (!Up) {
    Target = FRows->Count() - 1;
    for (int I = Row + 1; I < FRows->Count(); ++I)
      if (FRows->Items(I)->Index() > NewIndex) {
        Target = I - 1;
        break;
      }
  }
  if (Target == Row) return;
  FRows->Move(Row, Target);
  ViewDataEvent(nullptr, -1, rlnListChangingZk);
}

// --- the direct aggregate --------------------------------------------------------------------------

Variant TRecordsViewZk::CalcAggrFieldFunc(const String& FieldName, const String& AggrFuncName) const {
  // Rows are the accountable items: visible rows, or in tree mode the nodes the tree counts.
  const int Rows = AccountableItemsCount();
  // COUNT(*) is the row count without reading any field; the function names must be in upper case.
  if (FieldName == u"*" && AggrFuncName == u"COUNT") return Rows;
  const int Field = MemTableData() ? MemTableData()->DataStruct()->FieldIndex(FieldName) : -1;
  if (Field < 0) throw Exception(u"Invalid field name: " + FieldName);
  const bool Sum = AggrFuncName == u"SUM", Count = AggrFuncName == u"COUNT",
             Min = AggrFuncName == u"MIN", Max = AggrFuncName == u"MAX", Avg = AggrFuncName == u"AVG";
  if (!(Sum || Count || Min || Max || Avg))
    throw Exception(u"Unsupported aggrigate function: " + AggrFuncName);
  // MIN and MAX start null and take the first non-null value. SUM, COUNT and AVG start at 0, so
  // SUM over no values gives 0.
  Variant Acc = Min || Max ? Variant::MakeNull() : Variant(0);
  for (int R = 0; R < Rows; ++R) {
    const Variant V = AccountableItems(R)->ValueAt(Field).ToVariant();
    // Null values are skipped by every function.
    if (V.IsNull()) continue;
    if (Count)
      Acc = Acc + Variant(1);
    else if (Sum || Avg)
      Acc = Acc + V;
    else if (Acc.IsNull() || (Min ? VarLess(V, Acc) : VarLess(Acc, V)))
      Acc = V;
  }
  // AVG divides by all rows, nulls included. For example, values 2, null and 4 give 6 divided by
  // 3, which is 2. With no rows, AVG is null.
  if (Avg) return Rows == 0 ? Variant::MakeNull() : Acc / Variant(Rows);
  return Acc;
}
