// MemTableZkTree.cpp - the memory table's tree settings (TMemTableTreeListZk) and what the
// table does when a tree node is about to expand or has changed, and for records being
// inserted in tree mode.
#include "gridlib/memtable/MemTableZk.h"

#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk_p.h"
#include "platform/classes/InUse.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

TMemoryTreeListZk* TreeOf(const TCustomMemTableZk* Table) { return Table->RecordsView()->MemoryTreeList(); }

}  // namespace

// ===== the settings ==============================================================================

// Its tree checks the whole build from the start (set as the table's tree is made).
TMemTableTreeListZk::TMemTableTreeListZk(TCustomMemTableZk* AMemTable) : FMemTable(AMemTable) {}

bool TMemTableTreeListZk::Loading() const { return FMemTable->ComponentState().Contains(csLoading); }

bool TMemTableTreeListZk::Active() const {
  return Loading() ? FLoadingActive : FMemTable->RecordsView()->ViewAsTreeList();
}

void TMemTableTreeListZk::SetActive(bool Value) {
  if (Loading()) {
    FLoadingActive = Value;
    return;
  }
  FMemTable->SetTreeViewActive(Value);
}

String TMemTableTreeListZk::KeyFieldName() const { return FMemTable->RecordsView()->TreeViewKeyFieldName(); }

void TMemTableTreeListZk::SetKeyFieldName(const String& Value) {
  FMemTable->RecordsView()->SetTreeViewKeyFieldName(Value);
}

String TMemTableTreeListZk::RefParentFieldName() const {
  return FMemTable->RecordsView()->TreeViewRefParentFieldName();
}

void TMemTableTreeListZk::SetRefParentFieldName(const String& Value) {
  FMemTable->RecordsView()->SetTreeViewRefParentFieldName(Value);
}

bool TMemTableTreeListZk::DefaultNodeExpanded() const { return TreeOf(FMemTable)->DefaultNodeExpanded(); }
void TMemTableTreeListZk::SetDefaultNodeExpanded(bool Value) { TreeOf(FMemTable)->SetDefaultNodeExpanded(Value); }
bool TMemTableTreeListZk::DefaultNodeHasChildren() const { return TreeOf(FMemTable)->DefaultNodeHasChildren(); }
void TMemTableTreeListZk::SetDefaultNodeHasChildren(bool Value) {
  TreeOf(FMemTable)->SetDefaultNodeHasChildren(Value);
}
bool TMemTableTreeListZk::FullBuildCheck() const { return TreeOf(FMemTable)->FullBuildCheck(); }
void TMemTableTreeListZk::SetFullBuildCheck(bool Value) { TreeOf(FMemTable)->SetFullBuildCheck(Value); }
bool TMemTableTreeListZk::FilterNodeIfParentVisible() const { return TreeOf(FMemTable)->FilterNodeIfParentVisible(); }
void TMemTableTreeListZk::SetFilterNodeIfParentVisible(bool Value) {
  TreeOf(FMemTable)->SetFilterNodeIfParentVisible(Value);
}

void TMemTableTreeListZk::Assign(TPersistent* Source) {
  auto* From = dynamic_cast<TMemTableTreeListZk*>(Source);
  if (!From) return TPersistent::Assign(Source);
  SetKeyFieldName(From->KeyFieldName());
  SetRefParentFieldName(From->RefParentFieldName());
  SetDefaultNodeExpanded(From->DefaultNodeExpanded());
  SetDefaultNodeHasChildren(From->DefaultNodeHasChildren());
  SetFullBuildCheck(From->FullBuildCheck());
  SetFilterNodeIfParentVisible(From->FilterNodeIfParentVisible());
  SetActive(From->Active());
}

// Every node is expanded or collapsed with the controls disabled; the rows are rebuilt and
// the controls told once, also after an error.
void TMemTableTreeListZk::SetAllExpanded(bool Value) {
  TMemoryTreeListZk* Tree = TreeOf(FMemTable);
  FMemTable->DisableControls();
  auto Finish = [&] {
    FMemTable->FExpandingRow = TCustomMemTableZk::NoExpandingRow;
    Tree->BuildVisibleItems();
    if (FMemTable->Active()) FMemTable->Resync({});
    FMemTable->EnableControls();
  };
  try {
    if (Value && CountRowsOnExpand) {
      int Row = 0;
      ExpandUnder(Tree->Root(), true, Row);
    } else {
      for (TBaseTreeNodeZk* N = Tree->GetFirst(); N; N = Tree->GetNext(N)) N->SetExpanded(Value);
    }
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

bool TMemTableTreeListZk::CountRowsOnExpand = true;

// Expands Parent's subtree in the order of the general walk. A node is on a row when it is
// visible and every node above it is shown and expanded; its row is the number of such nodes
// met before it, which later expansions do not change.
void TMemTableTreeListZk::ExpandUnder(TBaseTreeNodeZk* Parent, bool Shown, int& Row) {
  for (int I = 0; I < Parent->Count(); ++I) {
    TBaseTreeNodeZk* N = Parent->Items(I);
    const bool OnRow = Shown && N->Visible();
    FMemTable->FExpandingRow = OnRow ? Row : -1;
    N->SetExpanded(true);
    if (OnRow) ++Row;
    ExpandUnder(N, OnRow && N->Expanded(), Row);
  }
}

void TMemTableTreeListZk::FullCollapse() { SetAllExpanded(false); }
void TMemTableTreeListZk::FullExpand() { SetAllExpanded(true); }

bool TMemTableTreeListZk::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  const TInUse Use(FMemTable);
  FMemTable->CheckBrowseMode();
  if (FMemTable->IsEmpty()) return false;
  TMemoryTreeListZk* Tree = TreeOf(FMemTable);
  const bool Whole = Options.Empty() || KeyFields.find(u';') != String::npos;
  std::vector<int> Fields;
  if (TMemTableDataZk* Data = FMemTable->RecordsView()->MemTableData())
    Data->DataStruct()->FieldsIndex(KeyFields, Fields);
  if (Fields.empty()) DatabaseError(FieldNotFoundText(KeyFields), FMemTable);
  const String Key = Whole || KeyValues.IsNull() || KeyValues.IsEmpty() ? String() : KeyValues.AsString();
  auto Matches = [&](TMemoryRecordZk* Rec) {
    const Variant V = Rec->GetIndexedDataValues(Fields, dvvValueZk);
    if (Whole) return VariantsEqualLocal(V, KeyValues);
    String Text = V.IsNull() || V.IsEmpty() ? String() : V.AsString();
    if (Options.Contains(loPartialKey)) Text = Text.substr(0, Key.size());
    return Options.Contains(loCaseInsensitive) ? AnsiCompareText(Text, Key) == 0 : AnsiCompareStr(Text, Key) == 0;
  };
  for (TBaseTreeNodeZk* N = Tree->GetFirst(); N; N = Tree->GetNext(N)) {
    auto* Node = static_cast<TMemRecViewZk*>(N);
    if (!Matches(Node->Rec())) continue;
    for (TBaseTreeNodeZk* Up = Node; Up && Up != Tree->Root(); Up = Up->Parent()) Up->SetExpanded(true);
    Tree->BuildVisibleItems();
    return FMemTable->GotoRec(Node->Rec());
  }
  return false;
}

REGISTER_CLASS(TMemTableTreeListZk) {
  Class.Property("Active", &TMemTableTreeListZk::Active, &TMemTableTreeListZk::SetActive, false)
      .Property("KeyFieldName", &TMemTableTreeListZk::KeyFieldName, &TMemTableTreeListZk::SetKeyFieldName)
      .Property("RefParentFieldName", &TMemTableTreeListZk::RefParentFieldName,
                &TMemTableTreeListZk::SetRefParentFieldName)
      .Property("DefaultNodeExpanded", &TMemTableTreeListZk::DefaultNodeExpanded,
                &TMemTableTreeListZk::SetDefaultNodeExpanded, false)
      .Property("DefaultNodeHasChildren", &TMemTableTreeListZk::DefaultNodeHasChildren,
                &TMemTableTreeListZk::SetDefaultNodeHasChildren, false)
      .Property("FullBuildCheck", &TMemTableTreeListZk::FullBuildCheck, &TMemTableTreeListZk::SetFullBuildCheck,
                true)
      .Property("FilterNodeIfParentVisible", &TMemTableTreeListZk::FilterNodeIfParentVisible,
                &TMemTableTreeListZk::SetFilterNodeIfParentVisible, true);
}

// ===== the table's tree handlers =================================================================

void TCustomMemTableZk::SetTreeList(TMemTableTreeListZk* Value) { FTreeList->Assign(Value); }

// Asked before a node's expanded flag changes: only an expansion may be refused, first by
// the view-level event, then by the row-level one (with the node's row read in instant read
// unless it is the current record's).
bool TCustomMemTableZk::TreeNodeExpanding(TMemRecViewZk* Node) {
  bool Allow = true;
  if (Node->NodeExpanded()) return Allow;
  if (FOnRecordsViewTreeNodeExpanding) FOnRecordsViewTreeNodeExpanding(this, Node, Allow);
  if (!Active() || !FOnTreeNodeExpanding) return Allow;
  TRecBuf* B = nullptr;
  if (StateRecBuf(B, false) && B->RecView == Node) {
    FOnTreeNodeExpanding(this, B->RecordNumber + 1, Allow);
    return Allow;
  }
  const int Row = FExpandingRow != NoExpandingRow ? FExpandingRow
                                                  : RecordsView()->MemoryTreeList()->VisibleIndexOf(Node);
  InstantReadEnter(Node, Row);
  try {
    FOnTreeNodeExpanding(this, Row + 1, Allow);
  } catch (...) {
    InstantReadLeave();
    throw;
  }
  InstantReadLeave();
  return Allow;
}

void TCustomMemTableZk::TreeNodeExpandedChanged(TMemRecViewZk* Node) {
  if (FOnRecordsViewTreeNodeExpanded) FOnRecordsViewTreeNodeExpanded(this, Node);
  if (!Active() || ControlsDisabled()) return;
  RecordsView()->MemoryTreeList()->VisibleCount();  // the rows, built again when they changed
  Resync({});
}

void TCustomMemTableZk::InstantReadEnter(TMemRecViewZk* RecView, int RowNum) {
  EnterInstantRead([this, RecView, RowNum](TRecordBuffer Buffer) { FillBuffer(RecView->Rec(), RecView, RowNum, Buffer); });
}

// A record inserted in tree mode takes the state chosen for it while it had no node; a node
// that took in waiting children on its arrival has children whatever was chosen.
void TCustomMemTableZk::ApplyNewTreeNodeState(TRecordBuffer Buffer, TMemoryRecordZk* Rec) {
  if (!RecordsView()->ViewAsTreeList()) return;
  TMemRecViewZk* Node = RecordsView()->MemoryTreeList()->NodeOf(Rec);
  if (!Node) return;
  const TRecBuf& B = RecBufOf(Buffer);
  Node->SetNodeHasChildren(B.NewTreeNodeHasChildren || Node->NodesCount() > 0);
  // Expanding hears of it and builds the rows again where they change.
  if (Node->NodeExpanded() != B.NewTreeNodeExpanded) Node->SetNodeExpanded(B.NewTreeNodeExpanded);
}

int TCustomMemTableZk::TreeNodeChildCount() {
  TMemRecViewZk* Node = TreeNode();
  return Node ? Node->VisibleNodesCount() : -1;
}

void TCustomMemTableZk::SetTreeNodeHasChildren(bool Value) {
  CheckActive();
  TRecBuf* B = nullptr;
  if (!StateRecBuf(B, true)) return;
  if (!B->RecView) {
    B->NewTreeNodeHasChildren = Value;
    return;
  }
  B->RecView->SetNodeHasChildren(Value);
  Resync({});
}
