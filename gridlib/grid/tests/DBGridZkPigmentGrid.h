// DBGridZkPigmentGrid.h - a grid over five pigments in the memory table, arranged as each kind
// of row the grid shows (a record, a group row folded or unfolded, a record inside a group, a
// tree node, a record with its detail panel or inside it, a record laid out in an in-row panel,
// the filter row entered directly or by Up, the record above the footer), for the tests of keys.
#pragma once

#include <string>
#include <vector>

#include "gridlib/grid/DBGridZkColumnFilter.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"

enum TRowKind {
  rkRecord, rkGroupFolded, rkGroupUnfolded, rkGroupRecord, rkTreeNode, rkDetailPanel,
  rkInsideDetailPanel, rkInRowPanel, rkFilterRow, rkFilterRowByUp, rkAboveFooter, rkEditor,
  rkEditorOverPanel, rkEditorInGroup
};

// The paint shop's pigments: two of Kiev, two of Lviv, one of Odesa; 2 and 4 hang under 1 and
// 3 in the tree.
struct TPigmentGrid {
  TDBGridOnForm F{0, 520, 300};
  TDBGridZk* G = F.Grid;
  TMemTableZk* Table = new TMemTableZk(F.Form);
  TEdit* PanelEdit = nullptr;

  TPigmentGrid() {
    Table->FieldDefs()->Add(u"ID", ftInteger);
    Table->FieldDefs()->Add(u"PARENT_ID", ftInteger);
    Table->FieldDefs()->Add(u"CITY", ftWideString, 20);
    Table->FieldDefs()->Add(u"NAME", ftWideString, 20);
    Table->CreateDataSet();
    const struct { int Id, Parent; const char16_t *City, *Name; } Rows[] = {
        {1, 0, u"Kiev", u"Охра"}, {2, 1, u"Kiev", u"Умбра"}, {3, 0, u"Lviv", u"Сиена"},
        {4, 3, u"Lviv", u"Сажа"}, {5, 0, u"Odesa", u"Белила"}};
    for (const auto& R : Rows)
      Table->AppendRecord({R.Id, R.Parent ? Variant(R.Parent) : Variant::MakeNull(),
                           String(R.City), String(R.Name)});
    Table->First();
    F.Source->SetDataSet(Table);
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing} - TDBGridOptions{dgConfirmDelete});
    G->SetEditActions({geaCopyZk, geaCutZk, geaPasteZk, geaDeleteZk, geaSelectAllZk});
    G->SetFocus();
  }

  // Pigment Id current, its NAME cell the current cell.
  void GoTo(int Id) {
    Table->Locate(u"ID", Id, {});
    G->SetSelectedField(Table->FieldByName(u"NAME"));
  }
  TGroupDataTreeNodeZk* GroupByCity() {
    auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(G->DataGrouping()->GroupLevels()->Add());
    Level->SetColumnName(u"CITY");
    G->DataGrouping()->SetActive(true);
    TGroupDataTreeNodeZk* Lviv = G->GroupNodeOfDataRow(1);
    G->SelectGroupNode(Lviv, false);
    return Lviv;
  }
  // The detail panel of the current record open, an edit in it.
  void OpenDetailPanel() {
    G->RowDetailPanel()->SetHeight(60);
    PanelEdit = new TEdit(F.Form);
    PanelEdit->SetParent(G->RowDetailPanelControl());
    PanelEdit->SetBounds(30, 8, 120, 21);
    G->RowDetailPanel()->SetActive(true);
    GoTo(3);
    G->RowDetailPanel()->SetVisible(true);
  }
  // The cell editor opened by F2 with its whole text selected: what is typed replaces it.
  void OpenEditor() {
    Application->ProcessMessages();
    SimulateKeyPress(VK_F2);
    if (G->InplaceEditor()) G->InplaceEditor()->SelectAll();
  }
  void Arrange(TRowKind Kind) {
    switch (Kind) {
      case rkRecord: GoTo(3); break;
      case rkGroupFolded: GroupByCity(); break;
      case rkGroupUnfolded: GroupByCity()->SetExpanded(true); break;
      case rkGroupRecord:
        GroupByCity()->SetExpanded(true);
        G->SelectGroupNode(G->GroupNodeOfDataRow(2), false);   // Kiev, Lviv, pigment 3
        G->SetSelectedField(Table->FieldByName(u"NAME"));
        break;
      case rkTreeNode:
        Table->SetTreeKeyFields(u"ID", u"PARENT_ID");
        Table->RecordsView()->MemoryTreeList()->SetDefaultNodeExpanded(true);
        Table->SetTreeViewActive(true);
        GoTo(3);
        break;
      case rkDetailPanel: case rkInsideDetailPanel:
        OpenDetailPanel();
        if (Kind == rkInsideDetailPanel) PanelEdit->SetFocus();
        break;
      case rkInRowPanel:
        G->RowPanel()->SetActive(true);
        G->RowPanel()->SetNavKeysNavigationType(rpntCellToCellZk);
        GoTo(3);
        break;
      case rkFilterRow: case rkFilterRowByUp: {
        G->STFilter()->SetVisible(true);
        TColumnZk* Name = G->FindFieldColumn(u"NAME");
        Name->STFilter()->SetVisible(true);
        GoTo(3);
        if (Kind == rkFilterRow) {
          G->EnterFilterCell(Name->Index());
        } else {
          Table->First();   // Up goes up into the filter row from the start of the data
          SimulateKeyPress(VK_UP);
        }
        break;
      }
      case rkAboveFooter:
        G->SetFooterRowCount(1);
        GoTo(5);
        break;
      case rkEditor:
        GoTo(3);
        OpenEditor();
        break;
      case rkEditorOverPanel:
        OpenDetailPanel();
        OpenEditor();
        break;
      case rkEditorInGroup:
        Arrange(rkGroupRecord);
        OpenEditor();
        break;
    }
    Application->ProcessMessages();
  }
  // Id:NAME of every record, in the table's order.
  std::vector<std::string> Records() {
    std::vector<std::string> Out;
    TMemTableZk* T = Table;
    const bool Tree = T->TreeViewActive();
    if (Tree) T->SetTreeViewActive(false);
    T->DisableControls();
    for (T->First(); !T->Eof(); T->Next())
      Out.push_back(std::to_string(T->FieldByName(u"ID")->AsInteger()) + ":" +
                    StringToUtf8(T->FieldByName(u"NAME")->AsString()));
    T->EnableControls();
    if (Tree) T->SetTreeViewActive(true);
    return Out;
  }
};
