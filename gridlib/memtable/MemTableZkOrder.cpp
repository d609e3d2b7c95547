// MemTableZkOrder.cpp - the memory table's order: SortOrder kept by the records view, a sort
// made once (SortByFields), ORDER BY texts over the table's own fields (calculated and lookup
// fields included, their values computed once per record), and the master-detail side.
#include "gridlib/memtable/MemTableZk.h"

#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk_p.h"

namespace {

// The table's ORDER BY list: names resolve among the table's fields (FindField), items hold
// positions in Fields.
class TMTOrderByList : public TOrderByList {
public:
  explicit TMTOrderByList(const TDataSet* ATable) : FTable(ATable) {}
  int FindFieldIndex(const String& Name) const override {
    const TField* F = FTable->FindField(Name);
    return F ? F->Index() : -1;
  }

private:
  const TDataSet* FTable;
};

}  // namespace

std::unique_ptr<TOrderByList> TCustomMemTableZk::ParseSortOrder(const String& Text) const {
  auto List = std::make_unique<TMTOrderByList>(this);
  List->ParseOrderByStr(Text);
  return List;
}

void TCustomMemTableZk::SetSortOrder(const String& Value) {
  if (Value == FSortOrder) return;
  if (!Active()) {
    FSortOrder = Value;
    return;
  }
  CheckBrowseMode();
  if (InstantReadMode()) throw Exception(MemTableText::SortInInstantRead);
  InstallSortOrder(Value);  // a bad text raises with the old order kept
  FSortOrder = Value;
  if (!Value.empty()) FetchRest();  // an order's rows are known only with every record read
  SortOrderChanged();
}

// The view already keeps the new order: the buffers follow it.
void TCustomMemTableZk::SortOrderChanged() {
  if (!Active()) return;
  RebuildBuffers();
  Resync({});
}

// An order of stored fields only is the view's own (it compares the records' values in
// place); one naming a calculated or lookup field is computed through the table.
void TCustomMemTableZk::InstallSortOrder(const String& Text) {
  std::unique_ptr<TOrderByList> List = ParseSortOrder(Text);
  bool Computed = false;
  for (int I = 0; I < List->Count(); ++I) Computed = Computed || Fields()->Fields(List->Items(I).FieldIndex)->FieldNo() <= 0;
  if (!Computed) return FRecordsView->SetSortOrder(Text);
  FRecordsView->SetComputedOrder(Text, std::move(List),
                                 [this](const std::vector<TMemoryRecordZk*>& Recs, const TOrderByList& Order,
                                        std::vector<Variant>& Keys) { ComputeOrderKeys(Recs, Order, Keys); });
}

// One buffer in instant read is filled from each record in turn; stored fields are read out
// of the record, the others through the field after the calculation.
void TCustomMemTableZk::ComputeOrderKeys(const std::vector<TMemoryRecordZk*>& Recs, const TOrderByList& List,
                                         std::vector<Variant>& Keys) {
  const std::size_t Count = Recs.size();
  std::vector<TField*> Items;
  bool Calc = false;
  for (int I = 0; I < List.Count(); ++I) {
    Items.push_back(Fields()->Fields(List.Items(I).FieldIndex));
    Calc = Calc || Items.back()->FieldNo() <= 0;
  }
  Keys.assign(Count * Items.size(), Variant());
  TRecordBuffer Buffer = AllocRecordBuffer();
  FInstantBuffers.push_back(Buffer);
  try {
    TRecBuf& B = RecBufOf(Buffer);
    B.Bookmark = 0;
    B.RecordNumber = -1;
    B.BookmarkFlag = bfCurrent;
    B.RecView = nullptr;
    for (std::size_t R = 0; R < Count; ++R) {
      TMemoryRecordZk* Rec = Recs[R];
      B.MemRec = Rec;
      B.UseMemRec = true;
      if (Calc) GetCalcFields(Buffer);
      for (std::size_t I = 0; I < Items.size(); ++I) {
        TField* F = Items[I];
        Keys[I * Count + R] =
            F->FieldNo() > 0 && !FOnGetFieldValue ? Rec->ValueAt(F->FieldNo() - 1).ToVariant() : F->AsVariant();
      }
    }
  } catch (...) {
    InstantReadLeave();
    throw;
  }
  InstantReadLeave();
}

void TCustomMemTableZk::SortByOrderString(const String& SortByStr) {
  if (!Active() || ViewCount() == 0) return;
  CheckBrowseMode();
  if (InstantReadMode()) throw Exception(MemTableText::SortInInstantRead);
  std::unique_ptr<TOrderByList> List = ParseSortOrder(SortByStr);
  std::vector<TMemoryRecordZk*> Recs;
  const bool Tree = FRecordsView->ViewAsTreeList();
  TMemoryTreeListZk* MemTree = Tree ? FRecordsView->MemoryTreeList() : nullptr;
  if (Tree)
    MemTree->GetRecordsList(Recs, nullptr, true);
  else
    ViewData()->RecordsList()->ActiveList().ForEach([&](TMemoryRecordZk* R) { Recs.push_back(R); });
  std::vector<Variant> Values;
  ComputeOrderKeys(Recs, *List, Values);
  const TOrderKeysZk Keys(*List, Values, Recs.size());
  std::unordered_map<const TMemoryRecordZk*, std::size_t> At;
  for (std::size_t I = 0; I < Recs.size(); ++I) At[Recs[I]] = I;
  auto Compare = [&](const TMemoryRecordZk* A, const TMemoryRecordZk* B) { return Keys.Compare(At[A], At[B]); };
  if (Tree)
    MemTree->SortData(
        [&](TBaseTreeNodeZk* A, TBaseTreeNodeZk* B, void*) {
          return Compare(static_cast<TMemRecViewZk*>(A)->Rec(), static_cast<TMemRecViewZk*>(B)->Rec());
        },
        nullptr, true);
  else {
    const TDepthZk Own(FOwnChanges);  // not another table's change
    ViewData()->RecordsList()->SortData([&](TMemoryRecordZk* A, TMemoryRecordZk* B, void*) { return Compare(A, B); },
                                        nullptr);
  }
  RebuildBuffers();
  Resync({});
}

void TCustomMemTableZk::SetMasterDetailSide(TMasterDetailSideZk Value) {
  if (Value == FMasterDetailSide) return;
  FMasterDetailSide = Value;
  if (ComponentState().Contains(csLoading)) return;
  UpdateDetailMode(false);
  if (!FDetailMode || !Active()) return;
  if (Value == mdsOnProviderZk) {
    Close();
    Open();
    return;
  }
  FMasterValues = MasterValues();  // the provider side kept none
  Refresh();
}
