// MemTableDataFieldValueListZk.cpp - filling a field's distinct values: texts through a sorted
// list that ignores letter case, other types in key order through a one-off index, a records
// view's rows through a sorted copy.
#include "gridlib/memtable/MemTableDataFieldValueListZk.h"

#include "gridlib/memtable/MTIndexZk.h"
#include "gridlib/memtable/MemTableDataZkExpr.h"
#include "gridlib/memtable/MemTableDataZkFields.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/SysUtils.h"

namespace {

String ValueText(const Variant& V) { return V.IsNull() || V.IsEmpty() ? String() : V.AsString(); }

bool IsTextType(TFieldType Type) { return Type == ftString || Type == ftWideString; }

bool SameText(const String& A, const String& B) { return AnsiCompareText(A, B) == 0; }  // as the list sorts

}  // namespace

TMemTableDataFieldValueListZk::TMemTableDataFieldValueListZk(TDataSet* ADataSet)
    : FValues(std::make_unique<TStringList>()),
      FNotificator(std::make_unique<TRecordsListNotificatorZk>(nullptr)),
      FFilterExpr(std::make_unique<TDataSetExprParserZk>(ADataSet, dsptFilterZk)) {
  FValues->SetDuplicates(dupIgnore);
  FNotificator->SetOnDataEvent([this](TMemoryRecordZk*, int, TRecordsListNotification) { MarkValuesObsolete(); });
}

TMemTableDataFieldValueListZk::~TMemTableDataFieldValueListZk() {
  FNotificator->SetOnDataEvent(nullptr);
  FNotificator->SetDataObject(nullptr);
}

TStrings* TMemTableDataFieldValueListZk::Values() const { return FValues.get(); }

TComponent* TMemTableDataFieldValueListZk::DataObject() const { return FNotificator->DataObject(); }

void TMemTableDataFieldValueListZk::SetDataObject(TComponent* Value) {
  FNotificator->SetDataObject(Value);  // its list-changed event marks the values out of date
}

void TMemTableDataFieldValueListZk::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  MarkValuesObsolete();
  FFieldName = Value;
  RefillValues();
}

void TMemTableDataFieldValueListZk::SetFilter(const String& Filter) {
  if (Filter == FFilter) return;
  FFilterExpr->ParseExpression(Filter);
  MarkValuesObsolete();
  FFilter = Filter;
}

TStrings* TMemTableDataFieldValueListZk::GetValues() {
  if (FDataObsoleted) RefillValues();
  return FValues.get();
}

// Without a data object or a field of that name the list stays empty and out of date.
void TMemTableDataFieldValueListZk::RefillValues() {
  FValues->Clear();
  if (auto* View = dynamic_cast<TRecordsViewZk*>(DataObject())) {
    if (!View->MemTableData() || View->MemTableData()->DataStruct()->FieldIndex(FFieldName) < 0) return;
    FillFromView();
  } else if (auto* Data = dynamic_cast<TMemTableDataZk*>(DataObject())) {
    if (Data->DataStruct()->FieldIndex(FFieldName) < 0) return;
    FillFromContainer();
  } else {
    return;
  }
  FDataObsoleted = false;
}

// Every record of the list, hidden ones too, that the restriction accepts. Texts go through
// the sorted list, which keeps the first of those equal but for letter case; Null is empty
// text. Other values come in key order (numbers by number, dates by date), each text once;
// Null gives no entry there: an empty text is no number or date, and a filter made from it
// fails ("'' is not a valid floating point value"); the grid's "(Пустые)" asks for Null.
void TMemTableDataFieldValueListZk::FillFromContainer() {
  auto* Data = static_cast<TMemTableDataZk*>(DataObject());
  TRecordsListZk* List = Data->RecordsList();
  const int Field = Data->DataStruct()->FieldIndex(FFieldName);
  const TFieldType Type = Data->DataStruct()->DataFields(Field)->DataType();
  auto Passes = [this](const TMemoryRecordZk* Rec) { return !FFilterExpr->HasData() || FFilterExpr->IsCurRecordInFilter(Rec); };
  if (IsTextType(Type)) {
    FValues->SetSorted(true);
    FValues->BeginUpdate();
    List->ActiveList().ForEach([&](TMemoryRecordZk* Rec) {
      if (Passes(Rec)) FValues->Add(ValueText(Rec->GetDataValue(Field, dvvValueZk)));
    });
    FValues->EndUpdate();
    return;
  }
  FValues->SetSorted(false);
  std::unique_ptr<TMTIndexZk> Index = TMTIndexZk::CreateApart(List);
  Index->SetFields(FFieldName);
  Index->SetActive(true);
  bool Any = false;
  String Last;
  for (int I = 0; I < Index->Count(); ++I) {
    const TIndexItemZk& Item = Index->Items(I);
    if (Item.Value.IsNull() || Item.Value.IsEmpty() || !Passes(Item.Rec)) continue;
    const String Text = ValueText(Item.Value);
    if (Any && Text == Last) continue;
    FValues->Add(Text);
    Last = Text;
    Any = true;
  }
}

// The view's rows as they are shown: their texts sorted ignoring letter case, each once (Null
// as for the container); the restriction plays no part (the view has its own filter).
void TMemTableDataFieldValueListZk::FillFromView() {
  auto* View = static_cast<TRecordsViewZk*>(DataObject());
  TMTDataStructZk* Struct = View->MemTableData()->DataStruct();
  const int Field = Struct->FieldIndex(FFieldName);
  const bool Text = IsTextType(Struct->DataFields(Field)->DataType());
  TStringList Texts;
  for (int I = 0; I < View->ViewItemsCount(); ++I) {
    const Variant V = View->ViewItems(I)->GetDataValue(Field, dvvValueZk);
    if (Text || !(V.IsNull() || V.IsEmpty())) Texts.Add(ValueText(V));
  }
  Texts.Sort();
  FValues->SetSorted(false);
  for (int I = 0; I < Texts.Count(); ++I)
    if (I == 0 || !SameText(Texts.Strings(I), FValues->Strings(FValues->Count() - 1))) FValues->Add(Texts.Strings(I));
}
