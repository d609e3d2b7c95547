// SA_MainOrders.cpp - the main window's orders and price-list tabs and the report commands.
#include "app/SA_Main.h"

#include "app/DM_MAIN.h"
#include "app/SD_LKMRec.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/sqlite/ADODB.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

// The tool button and the menu item of each order command share one handler, so both call the same
// data-module operation; the order colour's reprice item reuses the order's reprice handler.
void TSAMAIN::WireOrders() {
  auto CreateOrder = [](TObject*) { DM->CreateOrder(); };
  auto DeleteOrder = [](TObject*) { DM->DeleteOrder(); };
  auto Reprice = [](TObject*) { DM->RecalculateOrderPrices(); };
  ToolButtonOrdCreate->SetOnClick(CreateOrder);
  MenuOrdCreate->SetOnClick(CreateOrder);
  ToolButtonOrdDelete->SetOnClick(DeleteOrder);
  MenuOrdDelete->SetOnClick(DeleteOrder);
  ToolButtonOrdReprice->SetOnClick(Reprice);
  MenuOrdReprice->SetOnClick(Reprice);
  MenuOrdTopReprice->SetOnClick(Reprice);
  MenuOrdTopDelete->SetOnClick([](TObject*) { DM->DeleteOrderColour(); });
  MenuOrdRec3Delete->SetOnClick([](TObject*) { DM->DeleteExtraPayment(); });
  ToolButtonOrdPreview->SetOnClick([](TObject*) { DM->PreviewOrder(); });
  ToolButtonOrdPrint->SetOnClick([](TObject*) { DM->PrintOrder(); });
  ToolButtonOrdExport->SetOnClick([](TObject*) { DM->ExportOrderPdf(); });
  // Return in the order's number, date or remark posts the order, keeps it in edit and goes on.
  for (TWinControl* Editor : std::initializer_list<TWinControl*>{
           DBEditZkOrdNUM, DBDateTimeEditZkOrdDT, DBEditZkOrdComment})
    Editor->SetOnKeyPress([this, Editor](TObject*, Char& Key) {
      if (Key != u'\r') return;
      // Clearing the key keeps the edit from acting on the Return itself.
      Key = 0;
      // Posting leaves the order out of edit, so Edit reopens it at once; when it is not being
      // edited, Return only moves the focus on.
      if (IsDataSetEditing(DM->Ord)) {
        DM->Ord->Post();
        DM->Ord->Edit();
      }
      SelectNext(Editor, true, true);
    });
}

void TSAMAIN::MarkPartialTotals() {
  // Each sum source colours only its own editors: the order colour's amount and cost, and the
  // order's total.
  const std::pair<TDataSource*, std::vector<TControl*>> Totals[] = {
      {DM->DSOrdTopSums, {DBNumberEditZkOrdSAM, DBNumberEditZkOrdSCOST}},
      {DM->DSOrdSums, {DBNumberEditZkOrdTotal}}};
  for (const auto& [Source, Editors] : Totals)
    Source->SetOnDataChange([Source = Source, Editors = Editors](TObject*, TField*) {
      const auto* Sums = dynamic_cast<TADOQuery*>(Source->DataSet());
      // A closed query, a dataset that is not a TADOQuery, or an empty fault list gives clWindow;
      // one stored-value fault is enough to mark every editor of that source.
      const bool Partial = Sums && Sums->Active() && !Sums->StoredValueFaults().empty();
      for (TControl* Editor : Editors) Editor->SetColor(Partial ? ReadAsEmptyColour : clWindow);
    });
}

void TSAMAIN::WirePriceList() {
  auto Add = [this](TObject*) { ShowPriceItemDialog(2); };
  auto Edit = [this](TObject*) { ShowPriceItemDialog(1); };
  auto Delete = [](TObject*) { DM->DeletePriceItem(); };
  ToolButtonLKMAdd->SetOnClick(Add);
  MenuLKMAdd->SetOnClick(Add);
  ToolButtonLKMEdit->SetOnClick(Edit);
  MenuLKMEdit->SetOnClick(Edit);
  ToolButtonLKMDelete->SetOnClick(Delete);
  MenuLKMDelete->SetOnClick(Delete);
  BtnRecalcCatalog->SetOnClick([](TObject*) { DM->RecalculateCatalogPrices(); });
  for (TButton* Button : {BtnPriceReports1, BtnPriceReports2})
    Button->SetOnClick([this](TObject*) { PopupPriceReports(); });
  MenuPriceColor->SetOnClick([](TObject*) { DM->PreviewColourPriceList(); });
  MenuPriceColorPdf->SetOnClick([](TObject*) { DM->ExportColourPriceListPdf(); });
  MenuPriceLKM->SetOnClick([](TObject*) { DM->PreviewMaterialPriceList(); });
  MenuPriceLKMPdf->SetOnClick([](TObject*) { DM->ExportMaterialPriceListPdf(); });
}

void TSAMAIN::ShowPriceItemDialog(int Mode) {
  // The mode is stored before the modal dialog opens: 2 for adding an item, 1 for editing one.
  DM->MaterialDialogMode = Mode;
  SDLKMREC->ShowModal();
  // Once the dialog closes, the price tab is shown again.
  PageControl1->SetActivePage(TabSheetPrice);
}

void TSAMAIN::PopupPriceReports() {
  // The report menu opens at the pointer's screen position, under whichever of the two buttons was
  // clicked.
  const TPoint At = Mouse->CursorPos();
  PopupMenuPrice->Popup(At.X, At.Y);
}
