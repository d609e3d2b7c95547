// SA_MainGrids.cpp - the main window's data grids: their common settings on the first
// activation, striped rows, bold base-material lines, colour swatch cells, and the order
// colour's recipe lines shown under it while "+Р" is down.
#include "app/SA_Main.h"

#include <algorithm>

#include "app/DM_MAIN.h"
#include "app/Uf_data.h"
#include "gridlib/grid/DBGridZk.h"
#include "platform/controls/ComCtrls.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/sqlite/ADODB.h"

namespace {

// Whether the row being painted has Field equal to 1 (a null is not).
bool FieldIsOne(TDBGridZk* Grid, const char16_t* Field) {
  TDataSet* Set = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  TField* F = Set ? Set->FindField(Field) : nullptr;
  return F && !F->IsNull() && F->AsInteger() == 1;
}

// Fills a swatch column's cell with the row's COLOR; a row without one keeps the grid's drawing.
void PaintSwatch(TDBGridZk* Grid, const TRect& Rect, TColumnZk* Column) {
  if (Column->FieldName() != u"COLOR") return;
  TField* Colour = Column->Field();
  if (!Colour || Colour->IsNull()) return;
  TCanvas* Canvas = Grid->Canvas();
  Canvas->Brush()->SetColor(TColor(Colour->AsInteger()));
  Canvas->Font()->SetColor(clWhite);
  Canvas->FillRect(Rect);
}

// A cell whose value the file holds as text where a number or date belongs (read as empty)
// stands out, so the row the box named is found and corrected; so does a cost the data module
// computes from the row that overflowed on a huge amount or price (the only way one is empty).
void MarkReadAsEmpty(TDBGridZk* Grid, TColumnZk* Column, TColor& Background) {
  auto* Query = Grid->DataSource() ? dynamic_cast<TADOQuery*>(Grid->DataSource()->DataSet()) : nullptr;
  TField* Field = Column ? Column->Field() : nullptr;
  if (!Query || !Field) return;
  const bool Overflowed = Field->FieldKind() == fkCalculated && Field->IsNull();
  if (Overflowed || Query->ReadAsEmpty(Field)) Background = ReadAsEmptyColour;
}

}  // namespace

void TSAMAIN::WireGrids() {
  // Rows striped by the painted row's record number (the first is odd). The grid paints its
  // selection (the current cell while it has the focus) over this colour afterwards.
  auto Stripe = [this](TDBGridZk* Grid, TColor& Background) {
    TDataSet* Set = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    if (!Set || !Set->Active()) return;
    Background = Set->RecNo() % 2 != 0 ? RowColorOdd : RowColorEven;
  };
  for (TDBGridZk* Grid : {DBGridZkColor, DBGridZkOrd, DBGridZkOrdTop, DBGridZkOrdRec3,
                          DBGridZkLKMRec})
    Grid->SetOnGetCellParams([Grid, Stripe](TObject*, TColumnZk* Column, TFont*, TColor& Background,
                                            TGridDrawState) {
      Stripe(Grid, Background);
      MarkReadAsEmpty(Grid, Column, Background);
    });
  // Recipe and order lines: the base material's line in bold.
  const std::pair<TDBGridZk*, const char16_t*> BoldBy[] = {
      {DBGridZkColorRec, u"LKM_TP_ID"}, {DBGridZkColorRecA, u"LKM_TP_ID"},
      {DBGridZkOrdRec, u"lvLKM_TP_ID"}};
  for (auto [Grid, Field] : BoldBy)
    Grid->SetOnGetCellParams([Grid = Grid, Field = Field, Stripe](
                                 TObject*, TColumnZk* Column, TFont* Font, TColor& Background,
                                 TGridDrawState) {
      Stripe(Grid, Background);
      MarkReadAsEmpty(Grid, Column, Background);
      if (FieldIsOne(Grid, Field)) Font->SetStyle(Font->Style() << fsBold);
    });
  for (TDBGridZk* Grid : {DBGridZkColor, DBGridZkOrdTop})
    Grid->SetOnDrawColumnCell([Grid](TObject*, const TRect& Rect, int, TColumnZk* Column,
                                     TGridDrawState) { PaintSwatch(Grid, Rect, Column); });
  ToolButtonRecipe->SetOnClick([this](TObject*) { ShowOrderRecipe(); });
  LeaveGridsByCtrlTab();
  DBGridZkOrdTop->SetOnKeyDown([](TObject*, Word& Key, TShiftState Shift) {
    if (Key != VK_DELETE || Shift != TShiftState{ssCtrl}) return;
    Key = 0;
    DM->DeleteOrderColour();
  });
}

// Tab walks a grid's cells, so Ctrl+Tab (Ctrl+Shift+Tab) takes the focus out of it, from its
// cell editor too, to the next (previous) control; elsewhere Ctrl+Tab keeps turning the pages.
void TSAMAIN::LeaveGridsByCtrlTab() {
  SetKeyPreview(true);
  SetOnKeyDown([this](TObject*, Word& Key, TShiftState Shift) {
    if (Key != VK_TAB || !Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
    TWinControl* Grid = ActiveControl();
    while (Grid && !dynamic_cast<TCustomDBGridZk*>(Grid)) Grid = Grid->Parent();
    if (!Grid) return;
    Key = 0;
    SelectNext(Grid, !Shift.Contains(ssShift), true);
  });
}

// A date column as wide as a whole date with the calendar button beside it in the cell editor,
// in the font the grid shows it in: its designed width cuts the first digit on many screens.
// Its field must be open (the button belongs to a date field).
void TSAMAIN::FitDateColumn(TDBGridZk* Grid, const char16_t* FieldName) {
  for (int I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnZk* Column = Grid->Columns()->Items(I);
    if (Column->FieldName() != FieldName) continue;
    TCanvas* Canvas = Grid->Canvas();
    Canvas->Font()->Assign(Column->Font());
    int Digit = 0;
    for (Char D = u'0'; D <= u'9'; ++D) Digit = std::max(Digit, Canvas->TextWidth(String(1, D)));
    // "14.12.2026": eight digits and two separators, the editor's frame and caret on both sides.
    const int Text = 8 * Digit + 2 * Canvas->TextWidth(String(1, FormatSettings.DateSeparator));
    const int Need = Text + Column->EditButtonsWidth() + 8;
    if (Column->Width() < Need) Column->SetWidth(Need);
  }
}

// The order colour's recipe lines open under it while "+Р" is down, also after every move.
void TSAMAIN::ShowOrderRecipe() {
  DBGridZkOrdTop->RowDetailPanel()->SetVisible(ToolButtonRecipe->Down());
}

void TSAMAIN::SetupGrids() {
  for (TDBGridZk* Grid : {DBGridZkColor, DBGridZkColorRec, DBGridZkColorRecA}) {
    StyleDataGrid(Grid);
    SetDataGridReadOnly(Grid, true);
  }
  StyleDataGrid(DBGridZkOrdTop);
  // Order colours are edited only: one is made by "Внести в заказ" and deleted with its lines
  // by "Удалить цвет из заказа", to which Ctrl+Del in the grid goes.
  DBGridZkOrdTop->SetAllowedOperations({alopUpdateZk});
  const TDBGridZkAllowedOperations OnlyEditing = {alopUpdateZk};
  DBGridZkOrdRec->SetAllowedOperations(OnlyEditing);
  StyleDataGrid(DBGridZkOrdRec);
  DBGridZkOrdRec->SetAllowedOperations(OnlyEditing);
  for (int I = 0; I < DBGridZkOrdRec->Columns()->Count(); ++I) {
    TColumnZk* Column = DBGridZkOrdRec->Columns()->Items(I);
    if (Column->FieldName() == u"AM0") Column->Title()->SetCaption(u"Количество, кг| расчетное ");
    if (Column->FieldName() == u"AM") Column->Title()->SetCaption(u"Количество, кг| фактич. ");
  }
  StyleDataGrid(DBGridZkLKMRec);
  DBGridZkLKMRec->SetAllowedOperations(OnlyEditing);
  StyleDataGrid(DBGridZkOrdRec3);
  const TDataSetNotifyEvent Previous = DM->OrdTop->AfterScroll();
  DM->OrdTop->SetAfterScroll([this, Previous](TDataSet* Set) {
    if (Previous) Previous(Set);
    ShowOrderRecipe();
  });
  if (DBGridZkColor->CanFocus()) DBGridZkColor->SetFocus();
}
