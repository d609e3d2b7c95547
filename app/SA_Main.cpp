// SA_Main.cpp - the main window's creation, first activation, the catalogue tab, the search
// panel and the edit actions.
#include "app/SA_Main.h"

#include <algorithm>

#include "app/ABOUT.h"
#include "app/AppForms.h"
#include "app/DM_MAIN.h"
#include "app/SA_Find.h"
#include "app/SA_OrdAdd.h"
#include "gridlib/grid/DBGridZk.h"
#include "gridlib/grid/DBLookupZk.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

// The one main window. Its constructor sets it first, and its destructor clears it only while it
// still points at that window; the destructor's check on it decides whether the data module's
// handlers are this window's to remove.
TSAMAIN* SAMAIN = nullptr;

REGISTER_CLASS(TSAMAIN) {}

namespace {
constexpr TColor kHoverCaption = TColor(16711680);   // blue
}  // namespace

// The steps run in order. The form file makes the components, FindComponents binds the members
// every Wire call uses, and KeepPagesReachable comes after ReadAppForm so it records the client
// size the form file set. FirstActivate lets FormActivate do its setup once.
TSAMAIN::TSAMAIN(TComponent* AOwner) : TForm(AOwner) {
  SAMAIN = this;
  ReadAppForm(this, "forms/SA_Main.dfm");
  FindComponents();
  LoadBanner(ImageTop);
  FirstActivate = true;
  // The working directory at the moment the window is made is kept; a later change of directory
  // does not move StartDirectory.
  StartDirectory = GetCurrentDir();
  SetOnActivate([this](TObject*) { FormActivate(); });
  WireCatalogue();
  WireSearchPanel();
  WireOrders();
  WirePriceList();
  WireActions();
  WireGrids();
  KeepPagesReachable();
  // Hover: the captions of these buttons turn blue under the mouse.
  for (TControl* Button : std::initializer_list<TControl*>{bbtnCalc, BtnSearch, BtnFilter,
                                                           BtnCancelFilter, bbtnOrd,
                                                           BtnRecalcCatalog, BtnPriceReports2}) {
    // Leaving always sets black, not whatever colour the caption had before. Each lambda holds its
    // own button, so it recolours only that one.
    Button->SetOnMouseEnter([Button](TObject*) { Button->Font()->SetColor(kHoverCaption); });
    Button->SetOnMouseLeave([Button](TObject*) { Button->Font()->SetColor(clBlack); });
  }
}

// The pages are laid out for the window's designed client size (1214 by 817), with panels
// anchored to the right: a smaller window (a 1024 by 768 screen) would lay them over the
// controls beside them. Below that size the banner and the pages keep it and the window
// scrolls them; from it up they fill the window as designed. The layout is made here, at
// once, and again on every resize, so the window looks the same at start as after a resize.
void TSAMAIN::KeepPagesReachable() {
  // Read before any resize, so it holds the form file's client size: the least size LayOutPages
  // gives the banner and the pages.
  FDesignedClient = {ClientWidth(), ClientHeight()};
  // Placed by LayOutPages alone: anchors would move them again on each resize.
  for (TControl* Control : std::initializer_list<TControl*>{ImageTop, PageControl1}) {
    // Any align would size them to the client area and undo the least size that LayOutPages keeps.
    Control->SetAlign(alNone);
    Control->SetAnchors(TAnchors() << akLeft << akTop);
  }
  // With AutoScroll the window gets bars when the laid-out pages reach past a client smaller than
  // the designed size.
  SetAutoScroll(true);
  SetOnResize([this](TObject*) { LayOutPages(); });
  LayOutPages();
}

// For example, with FDesignedClient 1214 by 817, a 1000 by 700 client scrolled to 100, 50 gives
// Width 1214, Height 817, X -100 and Y -50, so the banner's corner sits at (-100, -50) and the
// pages start right under it. A 1300 by 900 client resets both positions to 0 and fills 1300 by
// 900.
void TSAMAIN::LayOutPages() {
  const TPoint Least = FDesignedClient;
  // A position left over from a smaller window is dropped once the client is wide or tall enough;
  // otherwise X or Y would keep the pages shifted by it.
  if (ClientWidth() >= Least.X) HorzScrollBar()->SetPosition(0);
  if (ClientHeight() >= Least.Y) VertScrollBar()->SetPosition(0);
  const int Width = std::max(ClientWidth(), Least.X);
  const int Height = std::max(ClientHeight(), Least.Y);
  // Bounds are in the scrolled client's coordinates, so the scroll positions are subtracted: a
  // control at X -100 shows from 100 pixels in.
  const int X = -HorzScrollBar()->Position(), Y = -VertScrollBar()->Position();
  ImageTop->SetBounds(X, Y, Width, ImageTop->Height());
  PageControl1->SetBounds(X, Y + ImageTop->Height(), Width, Height - ImageTop->Height());
  // Runs last, once the bounds it measures are in place.
  UpdateScrollBars();
}

TSAMAIN::~TSAMAIN() {
  // Freeing the pages shows the next one: nothing may reach the data module any more.
  for (TTabSheet* Sheet : {TabSheetCatalog, TabSheetOrders, TabSheetPrice}) Sheet->SetOnShow(nullptr);
  // Only the window that SAMAIN still names detaches the data module's swatch, scroll and sum
  // handlers. With no data module left there is nothing to detach.
  if (DM && SAMAIN == this) {
    DM->OnColourSwatch = nullptr;
    DM->OrdTop->SetAfterScroll(nullptr);
    DM->DSOrdTopSums->SetOnDataChange(nullptr);
    DM->DSOrdSums->SetOnDataChange(nullptr);
  }
  if (SAMAIN == this) SAMAIN = nullptr;
}

// Each member of that name is bound here; every one must be set before the constructor's Wire
// calls and SetupMainWindow use them.
void TSAMAIN::FindComponents() {
  VORENTA_FORM_FIND(this, ImageTop);
  VORENTA_FORM_FIND(this, PageControl1);
  VORENTA_FORM_FIND(this, TabSheetCatalog);
  VORENTA_FORM_FIND(this, TabSheetOrders);
  VORENTA_FORM_FIND(this, TabSheetPrice);
  VORENTA_FORM_FIND(this, Panel2);
  VORENTA_FORM_FIND(this, PanelOrdRec3);
  VORENTA_FORM_FIND(this, DBNavigatorColor);
  VORENTA_FORM_FIND(this, DBNavigatorOrd);
  VORENTA_FORM_FIND(this, DBNavigatorOrdTop);
  VORENTA_FORM_FIND(this, DBNavigatorLKMRec);
  VORENTA_FORM_FIND(this, ToolButtonColorRefresh);
  VORENTA_FORM_FIND(this, ToolButtonColorRecipe);
  VORENTA_FORM_FIND(this, ToolButtonOrdRefresh);
  VORENTA_FORM_FIND(this, ToolButtonOrdCreate);
  VORENTA_FORM_FIND(this, ToolButtonOrdDelete);
  VORENTA_FORM_FIND(this, ToolButtonOrdReprice);
  VORENTA_FORM_FIND(this, ToolButtonRecipe);
  VORENTA_FORM_FIND(this, ToolButtonOrdPreview);
  VORENTA_FORM_FIND(this, ToolButtonOrdPrint);
  VORENTA_FORM_FIND(this, ToolButtonOrdExport);
  VORENTA_FORM_FIND(this, ToolButtonLKMRefresh);
  VORENTA_FORM_FIND(this, ToolButtonLKMAdd);
  VORENTA_FORM_FIND(this, ToolButtonLKMEdit);
  VORENTA_FORM_FIND(this, ToolButtonLKMDelete);
  VORENTA_FORM_FIND(this, BtnPriceReports1);
  VORENTA_FORM_FIND(this, BtnPriceReports2);
  VORENTA_FORM_FIND(this, BtnRecalcCatalog);
  VORENTA_FORM_FIND(this, BtnExit1);
  VORENTA_FORM_FIND(this, BtnExit2);
  VORENTA_FORM_FIND(this, BtnExit3);
  VORENTA_FORM_FIND(this, ShapeFlt1);
  VORENTA_FORM_FIND(this, ShapeFlt2);
  VORENTA_FORM_FIND(this, ShapeFlt3);
  VORENTA_FORM_FIND(this, CheckBoxNM);
  VORENTA_FORM_FIND(this, CheckBoxColorTP);
  VORENTA_FORM_FIND(this, CheckBoxPrice);
  VORENTA_FORM_FIND(this, MaskEditNM);
  VORENTA_FORM_FIND(this, BtnClearNM);
  VORENTA_FORM_FIND(this, BtnSearch);
  VORENTA_FORM_FIND(this, BtnFilter);
  VORENTA_FORM_FIND(this, BtnCancelFilter);
  VORENTA_FORM_FIND(this, ShapeColor);
  VORENTA_FORM_FIND(this, DBNumberEditZkPrice1);
  VORENTA_FORM_FIND(this, DBNumberEditZkPrice2);
  VORENTA_FORM_FIND(this, DBEditZkColorNM);
  VORENTA_FORM_FIND(this, DBEditZkColorTP);
  VORENTA_FORM_FIND(this, DBNumberEditZkX);
  VORENTA_FORM_FIND(this, DBLookupComboboxZkColorTP);
  VORENTA_FORM_FIND(this, DBLookupComboboxZkBase);
  VORENTA_FORM_FIND(this, DBLookupComboboxZkBaseA1);
  VORENTA_FORM_FIND(this, DBLookupComboboxZkBaseA2);
  VORENTA_FORM_FIND(this, DBEditZkOrdNUM);
  VORENTA_FORM_FIND(this, DBEditZkOrdComment);
  VORENTA_FORM_FIND(this, DBDateTimeEditZkOrdDT);
  VORENTA_FORM_FIND(this, DBNumberEditZkOrdSAM);
  VORENTA_FORM_FIND(this, DBNumberEditZkOrdSCOST);
  VORENTA_FORM_FIND(this, DBNumberEditZkOrdTotal);
  VORENTA_FORM_FIND(this, bbtnCalc);
  VORENTA_FORM_FIND(this, bbtnOrd);
  VORENTA_FORM_FIND(this, BtnRecipePreview);
  VORENTA_FORM_FIND(this, rbtnCh1);
  VORENTA_FORM_FIND(this, rbtnCh2);
  VORENTA_FORM_FIND(this, PageControlRecipe);
  VORENTA_FORM_FIND(this, DBGridZkColor);
  VORENTA_FORM_FIND(this, DBGridZkColorRec);
  VORENTA_FORM_FIND(this, DBGridZkColorRecA);
  VORENTA_FORM_FIND(this, DBGridZkOrd);
  VORENTA_FORM_FIND(this, DBGridZkOrdTop);
  VORENTA_FORM_FIND(this, DBGridZkOrdRec);
  VORENTA_FORM_FIND(this, DBGridZkOrdRec3);
  VORENTA_FORM_FIND(this, DBGridZkLKMRec);
  VORENTA_FORM_FIND(this, PopupMenuColor);
  VORENTA_FORM_FIND(this, PopupMenuOrd);
  VORENTA_FORM_FIND(this, PopupMenuOrdTop);
  VORENTA_FORM_FIND(this, PopupMenuOrdRec3);
  VORENTA_FORM_FIND(this, PopupMenuLKMRec);
  VORENTA_FORM_FIND(this, PopupMenuPrice);
  VORENTA_FORM_FIND(this, MenuColorInterior);
  VORENTA_FORM_FIND(this, MenuColorExterior);
  VORENTA_FORM_FIND(this, MenuColorUniversal);
  VORENTA_FORM_FIND(this, MenuColorNone);
  VORENTA_FORM_FIND(this, MenuOrdCreate);
  VORENTA_FORM_FIND(this, MenuOrdDelete);
  VORENTA_FORM_FIND(this, MenuOrdReprice);
  VORENTA_FORM_FIND(this, MenuOrdTopDelete);
  VORENTA_FORM_FIND(this, MenuOrdTopReprice);
  VORENTA_FORM_FIND(this, MenuOrdRec3Delete);
  VORENTA_FORM_FIND(this, MenuLKMAdd);
  VORENTA_FORM_FIND(this, MenuLKMEdit);
  VORENTA_FORM_FIND(this, MenuLKMDelete);
  VORENTA_FORM_FIND(this, MenuPriceColor);
  VORENTA_FORM_FIND(this, MenuPriceColorPdf);
  VORENTA_FORM_FIND(this, MenuPriceLKM);
  VORENTA_FORM_FIND(this, MenuPriceLKMPdf);
}

// ===== activation =============================================================================

void TSAMAIN::FormActivate() {
  // OnActivate fires each time the window becomes active again. The flag limits the setup and the
  // data loading to the first activation.
  if (!FirstActivate) return;
  FirstActivate = false;
  SetupMainWindow();
  // Without a connection the start-up box has told which file failed and why: opening the
  // datasets would only fail once more, in a second box nobody asked for.
  if (!DM->Connected()) return;
  // The activation comes from showing the window, outside the message loop: a database that
  // cannot be read is told by the exception display and the window stays up, empty.
  try {
    DM->RefreshAllData();
  } catch (const Exception& E) {
    Application->HandleException(this, E);
  }
  // The date column is fitted even when loading failed, so an empty grid still gets its width.
  FitDateColumn(DBGridZkOrd, u"DT");
}

// Row colours are set before SetupGrids runs. The OnColourSwatch hook installed here is the one
// the destructor removes, and FindNameCondition starts empty.
void TSAMAIN::SetupMainWindow() {
  RowColorEven = clWhite;
  RowColorOdd = TColor(14279129);
  FindNameCondition.clear();
  PageControl1->SetActivePage(TabSheetCatalog);
  DM->OnColourSwatch = [this](const Variant& Colour) { ShowSwatch(Colour); };
  MarkPartialTotals();
  SetupGrids();
}

// Null or Empty shows the button face colour; any other value is taken as an integer TColor.
void TSAMAIN::ShowSwatch(const Variant& Colour) {
  ShapeColor->Brush()->SetColor(Colour.IsNull() || Colour.IsEmpty() ? clBtnFace
                                                                     : TColor(Colour.AsInteger()));
}

// ===== catalogue ==============================================================================

void TSAMAIN::WireCatalogue() {
  // Each time the catalogue tab is shown, the product lookup and both recipe queries are closed
  // and opened again so they read the database anew. With no data module or no connection the
  // handler does nothing.
  TabSheetCatalog->SetOnShow([](TObject*) {
    if (!DM || !DM->Connected()) return;
    for (TDataSet* Query : {static_cast<TDataSet*>(DM->luLKM), static_cast<TDataSet*>(DM->ColorRec1),
                            static_cast<TDataSet*>(DM->ColorRec2)}) {
      Query->Close();
      Query->Open();
    }
  });
  // The number each menu item writes to COLOR_TP_ID: 1, 2 and 3 for the three types, and 0 for
  // none.
  const std::pair<TMenuItem*, int> Types[] = {
      {MenuColorInterior, 1}, {MenuColorExterior, 2}, {MenuColorUniversal, 3}, {MenuColorNone, 0}};
  // Type is copied by an init-capture because a structured binding cannot be captured directly
  // before C++20.
  for (auto [Item, Type] : Types)
    Item->SetOnClick([this, Type = Type](TObject*) { SetColourType(Type); });
  // The refresh buttons of all three tabs share one handler, and each reloads everything through
  // RefreshAllData.
  for (TControl* Refresh : std::initializer_list<TControl*>{
           ToolButtonColorRefresh, ToolButtonOrdRefresh, ToolButtonLKMRefresh})
    Refresh->SetOnClick([](TObject*) { DM->RefreshAllData(); });
  for (TButton* Exit : {BtnExit1, BtnExit2, BtnExit3})
    Exit->SetOnClick([this](TObject*) { Close(); });
  bbtnCalc->SetOnClick([this](TObject*) { Calculate(); });
  // The quantity starts at 0. Leaving the box recalculates with whatever it then holds, so a typed
  // quantity takes effect without the button.
  DBNumberEditZkX->SetValue(Variant(0.0));
  DBNumberEditZkX->SetOnExit([this](TObject*) { Calculate(); });
  rbtnCh1->SetOnClick([](TObject*) { DM->SetCalcMode(TCalcMode::BaseMass); });
  rbtnCh2->SetOnClick([](TObject*) { DM->SetCalcMode(TCalcMode::WholeVolume); });
  bbtnOrd->SetOnClick([this](TObject*) { PutIntoOrder(); });
  // A base chosen from the list moves on to " Расчитать" and calculates; leaving the box while
  // the colour is being edited posts its change and puts it back into edit.
  for (TDBLookupComboboxZk* Base :
       {DBLookupComboboxZkBase, DBLookupComboboxZkBaseA1, DBLookupComboboxZkBaseA2}) {
    // Focus moves to the calculate button first, so the base box has lost the focus before
    // Calculate runs.
    Base->SetOnCloseUp([this](TObject*, bool) {
      bbtnCalc->SetFocus();
      Calculate();
    });
    // Post writes the pending change at once; Edit then gives back the edit state the user was in.
    Base->SetOnExit([](TObject*) {
      if (!DM->Color->Active() || !IsDataSetEditing(DM->Color)) return;
      DM->Color->Post();
      DM->Color->Edit();
    });
  }
  // The mode follows rbtnCh1, and the recipe is the recipe page's index: page 0 prints the main
  // lines, any other page the alternative ones.
  auto PreviewRecipe = [this](TObject*) {
    DM->PreviewRecipe(rbtnCh1->Checked() ? TCalcMode::BaseMass : TCalcMode::WholeVolume,
                      PageControlRecipe->ActivePageIndex());
  };
  BtnRecipePreview->SetOnClick(PreviewRecipe);
  ToolButtonColorRecipe->SetOnClick(PreviewRecipe);
}

void TSAMAIN::SetColourType(int Type) {
  // With no current colour (a filter without hits) there is nothing to mark: Edit would
  // append a blank colour.
  if (!DM->Color->Active() || DM->Color->IsEmpty()) return;
  // A colour already in edit has its other pending changes posted together with the type.
  DM->Color->Edit();
  DM->Color->FieldByName(u"COLOR_TP_ID")->SetAsInteger(Type);
  DM->Color->Post();
}

// The box's Variant is passed on as it is, unchecked here.
Variant TSAMAIN::Quantity() const { return DBNumberEditZkX->Value(); }

void TSAMAIN::Calculate() { DM->Calculate(Quantity()); }

// Page 1 marks the alternative recipe and any other page the main one. The order dialog opens only
// when the data module accepts the quantity; OK then shows the orders tab, and any other result
// the catalogue.
void TSAMAIN::PutIntoOrder() {
  DM->RecipeKind = PageControlRecipe->ActivePageIndex() == 1 ? 1 : 0;
  if (!DM->CanPutIntoOrder(Quantity())) return;
  const TModalResult Result = SAOrdAdd->ShowModal();
  PageControl1->SetActivePage(Result == mrOk ? TabSheetOrders : TabSheetCatalog);
}

// ===== search panel ===========================================================================

void TSAMAIN::WireSearchPanel() {
  MaskEditNM->SetAlignment(taCenter);
  // Checking a criterion enables and focuses its editor. Unchecking disables it, empties its text
  // and turns its frame back to the unused colour.
  auto Criterion = [](TCheckBox* Box, TWinControl* Editor, TShape* Frame) {
    Box->SetOnClick([=](TObject*) {
      Editor->SetEnabled(Box->Checked());
      if (Box->Checked()) {
        Editor->SetFocus();
        return;
      }
      Editor->SetText(String());
      Frame->Pen()->SetColor(kCriterionUnused);
    });
  };
  Criterion(CheckBoxNM, MaskEditNM, ShapeFlt1);
  // The type combo has no text to empty, so unchecking clears its key to Null instead.
  CheckBoxColorTP->SetOnClick([this](TObject*) {
    const bool On = CheckBoxColorTP->Checked();
    DBLookupComboboxZkColorTP->SetEnabled(On);
    if (On) {
      DBLookupComboboxZkColorTP->SetFocus();
      return;
    }
    DBLookupComboboxZkColorTP->SetKeyValueProp(Null());
    ShapeFlt2->Pen()->SetColor(kCriterionUnused);
  });
  CheckBoxPrice->SetOnClick([this](TObject*) {
    const bool On = CheckBoxPrice->Checked();
    for (TDBNumberEditZk* Bound : {DBNumberEditZkPrice1, DBNumberEditZkPrice2}) {
      // Both bounds follow the one check box, and each is emptied before it is disabled.
      if (!On) Bound->SetText(String());
      Bound->SetEnabled(On);
    }
    if (On)
      DBNumberEditZkPrice1->SetFocus();
    else
      ShapeFlt3->Pen()->SetColor(kCriterionUnused);
  });
  // Escape in either bound empties only that bound.
  for (TDBNumberEditZk* Bound : {DBNumberEditZkPrice1, DBNumberEditZkPrice2})
    OnEscape(Bound, [Bound] { Bound->SetText(String()); });
  // Return in "от" goes on to "до", in "до" to the filter button.
  auto OnReturn = [](TWinControl* Control, TWinControl* Next) {
    Control->SetOnKeyPress([Next](TObject*, Char& Key) {
      if (Key != u'\r') return;
      // Key is set to 0 so the control does not also handle the Return that has already moved the
      // focus.
      Key = 0;
      Next->SetFocus();
    });
  };
  OnReturn(DBNumberEditZkPrice1, DBNumberEditZkPrice2);
  OnReturn(DBNumberEditZkPrice2, BtnFilter);
  BtnClearNM->SetOnClick([this](TObject*) { MaskEditNM->SetText(String()); });
  OnEscape(MaskEditNM, [this] { MaskEditNM->SetText(String()); });
  // Return in the name box goes on to the search button, not to the filter.
  OnReturn(MaskEditNM, BtnSearch);
  BtnSearch->SetOnClick([this](TObject*) { Search(); });
  BtnFilter->SetOnClick([this](TObject*) { Filter(); });
  BtnCancelFilter->SetOnClick([this](TObject*) { CancelFilter(); });
}

// A snapshot of the panel for the data module. Each price bound goes both as its typed text and as
// the box's value.
TCataloguePanel TSAMAIN::SearchPanel() const {
  TCataloguePanel Panel;
  Panel.CodeChecked = CheckBoxNM->Checked();
  Panel.CodeText = MaskEditNM->Text();
  Panel.TypeChecked = CheckBoxColorTP->Checked();
  Panel.TypeKey = DBLookupComboboxZkColorTP->KeyValue();
  Panel.PriceChecked = CheckBoxPrice->Checked();
  Panel.PriceFromText = DBNumberEditZkPrice1->Text();
  Panel.PriceFromValue = DBNumberEditZkPrice1->Value();
  Panel.PriceToText = DBNumberEditZkPrice2->Text();
  Panel.PriceToValue = DBNumberEditZkPrice2->Value();
  return Panel;
}

// A frame is coloured only when its criterion's condition comes out non-empty. A checked box with
// no usable entry leaves its frame as it was.
void TSAMAIN::MarkUsedCriteria(const TCataloguePanel& Panel) {
  if (!CodeCondition(Panel).Empty()) ShapeFlt1->Pen()->SetColor(kCriterionUsed);
  if (!TypeCondition(Panel).Empty()) ShapeFlt2->Pen()->SetColor(kCriterionUsed);
  if (!PriceCondition(Panel).Empty()) ShapeFlt3->Pen()->SetColor(kCriterionUsed);
}

void TSAMAIN::Filter() {
  const TCataloguePanel Panel = SearchPanel();
  MarkUsedCriteria(Panel);
  DM->FilterCatalogue(Panel);
}

// The find dialog opens only for two or more hits. It is placed 35 pixels below the banner's
// bottom edge and 10 pixels right of Panel2, both measured from the window's position.
void TSAMAIN::Search() {
  const TCataloguePanel Panel = SearchPanel();
  FindNameCondition = CodeCondition(Panel).Text;
  const int Hits = DM->SearchCatalogue(Panel);
  if (Hits <= 1) return;
  SAFind->SetTop(Top() + ImageTop->Height() + 35);
  SAFind->SetLeft(Left() + Panel2->Left() + 10);
  SAFind->ShowModal();
}

// Every editor, the combo key and every frame are reset here directly, not only through the check
// boxes, so all end empty and unused before the catalogue filter is dropped.
void TSAMAIN::CancelFilter() {
  for (TCheckBox* Box : {CheckBoxNM, CheckBoxColorTP, CheckBoxPrice}) Box->SetChecked(false);
  MaskEditNM->SetEnabled(false);
  MaskEditNM->SetText(String());
  DBLookupComboboxZkColorTP->SetKeyValueProp(Null());
  DBLookupComboboxZkColorTP->SetEnabled(false);
  for (TDBNumberEditZk* Bound : {DBNumberEditZkPrice1, DBNumberEditZkPrice2}) {
    Bound->SetText(String());
    Bound->SetEnabled(false);
  }
  for (TShape* Frame : {ShapeFlt1, ShapeFlt2, ShapeFlt3})
    Frame->Pen()->SetColor(kCriterionUnused);
  DM->CancelCatalogueFilter();
}

// ===== edit actions ===========================================================================

// Ctrl+C and Ctrl+V copy and paste in the focused edit; with any other control focused the
// actions are disabled, so the keys reach that control (the grid copies its selection).
void TSAMAIN::WireActions() {
  ActionList1 = new TActionList(this);
  // Null when the focused control is not an edit, such as a grid or a button; this disables both
  // actions.
  auto FocusedEdit = [] { return dynamic_cast<TCustomEdit*>(Screen->ActiveControl()); };
  auto MakeAction = [&](const char16_t* Caption, const char16_t* Key, auto Act) {
    auto* Action = new TAction(this);
    Action->SetActionList(ActionList1);
    Action->SetCaption(Caption);
    Action->SetShortCut(TextToShortCut(Key));
    Action->SetOnUpdate([Action, FocusedEdit](TObject*) { Action->SetEnabled(FocusedEdit()); });
    Action->SetOnExecute([FocusedEdit, Act](TObject*) {
      // The focus is checked again when the action runs, as it may have moved since the last
      // update.
      if (TCustomEdit* Edit = FocusedEdit()) Act(Edit);
    });
    return Action;
  };
  EditCopy1 = MakeAction(u"Копировать", u"Ctrl+C", [](TCustomEdit* E) { E->CopyToClipboard(); });
  EditPaste1 =
      MakeAction(u"Вставить", u"Ctrl+V", [](TCustomEdit* E) { E->PasteFromClipboard(); });
}
