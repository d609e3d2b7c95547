// DM_MAIN.h - the data module TDM: the connection, every query, command, data source and
// persistent field of the application, their rules, and the business operations.
//
// The components, their SQL texts and field definitions are data: the module reads its text
// form (resource "forms/DM_MAIN.dfm") through the component-stream reader when it is created,
// and then finds its components by name. The rules of its fields (changes that post, the base
// choice, the order line totals, the calculated fields) are wired here. Everything the windows
// hold (the quantity, the active recipe tab, the search panel, the dialogs' inputs) comes in as
// arguments, so every operation runs and is tested without windows; the message boxes go
// through AppDialogs.h and the reports through IAppReports.
//
// The implementation is split by concern: DM_MAIN.cpp (creation, connection, field rules,
// refresh), DM_MAINCatalogue.cpp (costing, base choice, search and filter), DM_MAINOrders.cpp,
// DM_MAINPriceList.cpp, DM_MAINReports.cpp; DM_MAIN_p.h holds the helpers they share.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/CatalogueFilter.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Variant.h"

class IAppReports;
class TADOCommand;
class TADOConnection;
class TADOQuery;
class TDataSet;
class TDataSource;
class TField;
struct TStoredValueFault;

// The calculation mode of the recipe costing.
enum class TCalcMode { BaseMass = 1, WholeVolume = 2 };

// What the put-into-order dialog's "Ok" came to: the dialog stays open (no order chosen), the
// colour was put (the dialog closes with OK), or the put was refused and nothing was written
// (the dialog closes as cancelled).
enum class TPutOutcome { Stay, Put, Refused };

// The inputs of the price-list product dialog.
struct TPriceItemInput {
  String Name;
  Variant GroupKey;     // the group combo box's key
  String GroupText;     // the group combo box's displayed text
  String PriceText;
  String Remark;
};

// What the product dialog shows when it is activated.
struct TPriceItemView {
  String Name;
  Integer GroupKey = 0;
  String PriceText;
  String Remark;
  bool NameAndGroupEnabled = true;
};

class TDM : public TComponent {
  VORENTA_CLASS(TDM, TComponent)
public:
  // Reads the form, then connects: the failure box is shown and creation goes on with the
  // connection closed. No dataset is open afterwards.
  explicit TDM(TComponent* AOwner);
  ~TDM() override;

  // --- the components of the form (found by name after reading it) --------------------------
  TADOConnection* Connection = nullptr;
  TADOQuery *Color = nullptr, *ColorFind = nullptr, *RepColor = nullptr;
  TADOQuery *ColorRec1 = nullptr, *ColorRec2 = nullptr, *ColorRecA1 = nullptr,
            *ColorRecA2 = nullptr;
  TADOQuery *ColorCost1 = nullptr, *ColorCost2 = nullptr, *ColorCostA1 = nullptr,
            *ColorCostA2 = nullptr;
  TADOQuery *QColorPrice = nullptr, *QColorPriceA = nullptr;
  TADOQuery *luCOLOR_TP = nullptr, *luLKM = nullptr, *luLKM_TP = nullptr, *luColor = nullptr,
            *luLKMRecAll = nullptr, *luLKMRecBase = nullptr, *luLKMRecBaseA1 = nullptr,
            *luLKMRecBaseA2 = nullptr, *luLKMBase = nullptr, *luLKM3 = nullptr, *LKM_TP = nullptr;
  TADOQuery *LKMRec = nullptr, *IsLKMRec = nullptr;
  TADOQuery *Ord = nullptr, *QOrd = nullptr, *OrdTop = nullptr, *OrdRec = nullptr,
            *OrdRec3 = nullptr, *OrdRecSums = nullptr, *OrdTopSums = nullptr, *OrdSums = nullptr,
            *ROrdRec = nullptr;
  TADOCommand *CLkmRecSet = nullptr, *CLkmRecSetA1 = nullptr, *CLkmRecSetA2 = nullptr;
  TADOCommand *CColorCostDelRecs = nullptr, *CColorCostAppendRecs = nullptr,
              *CColorCostUpdatePrice = nullptr, *CColorCostDelRecsA = nullptr,
              *CColorCostAppendRecsA = nullptr, *CColorCostUpdatePriceA = nullptr;
  TADOCommand *COrdRecColorDel = nullptr, *COrdRecDel = nullptr, *COrdTopDel = nullptr,
              *CRecalcOrdPrice = nullptr;
  TDataSource *DSColor = nullptr, *DSColorRec = nullptr, *DSColorRecA = nullptr,
              *DSColorCost = nullptr, *DSColorCostA = nullptr, *DSluCOLOR_TP = nullptr,
              *DSluLKMBase = nullptr, *DSLKMRec = nullptr, *DSOrd = nullptr, *DSOrdTop = nullptr,
              *DSOrdRec = nullptr, *DSOrdRec3 = nullptr, *DSOrdTopSums = nullptr,
              *DSOrdSums = nullptr, *DSLKM_TP = nullptr;

  // --- state the windows set -----------------------------------------------------------------
  // 0 main recipe, 1 alternative (the active recipe tab when "Внести в заказ" is pressed).
  int RecipeKind = 0;
  // While true, a change of an order line's amount or price posts it and updates the totals.
  bool OrderLineAutoRecalc = true;
  // 0 none, 1 edit the current product, 2 add a product.
  int MaterialDialogMode = 0;
  // The working directory at start-up: the PDF folder "Report" lies under it.
  String StartDirectory;
  // The report engine; none until one is attached (the report commands then only choose their
  // datasets).
  IAppReports* Reports = nullptr;
  // Told the current catalogue colour's swatch (Null when it has none) after every move of the
  // catalogue's cursor (only the catalogue's: the price report's query walks other colours).
  std::function<void(const Variant& Colour)> OnColourSwatch;

  // --- refresh -------------------------------------------------------------------------------
  // Reopens every dataset the windows show, keeping the current colour, order and product.
  void RefreshAllData();
  // Reopens the catalogue keeping the current colour.
  void ReopenCatalogue();
  // --- values of the file not of their column's kind (text where a number belongs) --------
  // Runs a call once the action under way has ended (the program: when the message loop is
  // idle). The values met during one action are told in one box, then; without it they wait
  // for TellStoredValueFaults.
  std::function<void(std::function<void()>)> RunAfterAction;
  // Keeps Faults for the action's box (each once); Refused: the action did nothing for them.
  void NoteStoredValueFaults(const std::vector<TStoredValueFault>& Faults, bool Refused = false);
  // Shows the box for the values noted since the last one (none when there are none).
  void TellStoredValueFaults();
  // The values of the current colour's recipe of Kind (0 main, 1 alternative) read as empty:
  // its recipe and cost queries' own, their MembershipFaults and LookupKeyFaults, and with Row
  // those of the colour's catalogue row.
  std::vector<TStoredValueFault> RecipeFaults(int Kind, bool Row) const;
  // After the error of a post or delete whose row another copy of the program had deleted
  // (the error names the record and what of the edit was not saved) has been shown: drops
  // that edit and reopens the data, so the next action works on what the file holds. Nothing
  // happens when no such error came since the last call.
  void DropGoneRow();
  // Whether the database file is open (the start-up failure box told why when it is not).
  bool Connected() const;
  // The text of the start-up failure box while the database is not open; empty once it is.
  const String& ConnectionFailure() const { return FConnectionFailure; }

  // --- recipe costing and base choice --------------------------------------------------------
  // Re-runs the eight recipe and cost queries with Quantity (Null for an empty editor).
  void Calculate(const Variant& Quantity);
  // Points the four recipe data sources at the queries of Mode; nothing is recalculated.
  void SetCalcMode(TCalcMode Mode);
  TCalcMode CalcMode() const;

  // --- catalogue search and filter -----------------------------------------------------------
  // Replaces the catalogue's query by the colours meeting Condition (all when empty) and
  // returns to the colour that was current. When the new query cannot be opened, the previous
  // one is restored and the error raised.
  void SetCatalogueFilter(const TSqlCondition& Condition);
  // The filter button: applies the panel's condition. A type criterion without a key while a
  // type's key cannot be read (the box names it) applies nothing: it would show every colour.
  void FilterCatalogue(const TCataloguePanel& Panel);
  // Narrows the catalogue by type and price and finds the colours matching the code; returns
  // the number of hits (the catalogue is on the first hit when there is one). Shows
  // "Не задано условие поиска" for an empty code text.
  int SearchCatalogue(const TCataloguePanel& Panel);
  int RunColourSearch(const TSqlCondition& NameCondition, const TSqlCondition& Rest);
  void LocateFoundColour();
  // The navigator's "Перейти далее": the next hit, wrapping round.
  void NextFoundColour();
  // The cancel button: the whole table.
  void CancelCatalogueFilter();

  // --- orders --------------------------------------------------------------------------------
  void CreateOrder();
  // "Внести в заказ": checks the quantity (the notice when it is not above 0); true when the
  // put-into-order dialog may be shown.
  bool CanPutIntoOrder(const Variant& Quantity);
  // The dialog's "Ok": kind 1 new order, 2 the existing order OrderKey.
  TPutOutcome OrderDialogOk(int Kind, const Variant& OrderKey);
  // False when nothing was put: no cost row in the current mode (told), or no such order.
  bool AddColourToOrder(int Kind, Integer OrderId);
  void UpdateOrderColourTotals();
  void RecalculateOrderPrices();
  // Each asks its question first; true when something was deleted.
  bool DeleteOrderColour();
  bool DeleteOrder();
  bool DeleteExtraPayment();

  // --- price list ----------------------------------------------------------------------------
  // The product dialog's activation in the current MaterialDialogMode.
  TPriceItemView PriceItemDialogView() const;
  // "Внести": true when the dialog closes. The price text is checked before anything changes.
  bool ApplyPriceItemDialog(const TPriceItemInput& Input);
  // "Отмена": mode 0 and any pending change of the price list dropped.
  void CancelPriceItemDialog();
  // Asks "Удалить материал ?"; true when the product was deleted.
  bool DeletePriceItem();
  void RecalculateCatalogPrices();

  // --- reports -------------------------------------------------------------------------------
  void PreviewRecipe(TCalcMode Mode, int Recipe);
  void PreviewOrder();
  void PrintOrder();
  // Each returns the file written, or "" when the export failed (the failure is shown).
  String ExportOrderPdf();
  void PreviewColourPriceList();
  String ExportColourPriceListPdf();
  void PreviewMaterialPriceList();
  String ExportMaterialPriceListPdf();

private:
  // Gives every quantity parameter of the eight costing queries the value Quantity.
  void SetQuantityParams(const Variant& Quantity, bool Reopen);
  void ReadForm();
  void FindComponents();
  void Connect();
  void WireRules();
  void WireCalculatedFields();
  void WireOrderRules();
  void WireGoneRowRules();
  String GoneRecordName(TDataSet* DataSet) const;
  String GoneRowText(TDataSet* DataSet) const;
  // Deletes the current order with its colours, lines and extra payments, in one transaction.
  void DeleteCurrentOrder();
  void AutoPost(TDataSet* DataSet, const char16_t* FieldName,
                std::function<void()> After = nullptr);
  // A base chosen in BaseField: the recipe's base line (Command), the colour's price and row
  // written in one transaction; refused, the field is given back its value and nothing is
  // written.
  void OnBaseChange(TADOCommand* Command, TADOQuery* RecA, TADOQuery* RecB, TADOQuery* Price,
                    const char16_t* PriceField, TField* BaseField);
  std::vector<TStoredValueFault> BasePriceFaults(const String& Recipe) const;
  void ReopenOrderTotals();
  // False, the values noted as refusing the action, when the current colour's row or recipe
  // (RecipeKind) holds a value read as empty.
  bool RecipeReadable();
  // False, the type list's unreadable keys noted as refusing the action, when the panel's type
  // criterion is on without a key and the list holds such a key (the type chosen may be its).
  bool TypeKeyReadable(const TCataloguePanel& Panel);
  // False, the values noted as refusing the action, when a price the current order's lines
  // would be repriced from cannot be read.
  bool OrderPricesReadable();
  // The rows of the tables Queries read holding, in a column that decides which rows they
  // take, a value its field cannot hold (TADOQuery::MembershipFaults): such a row may be one
  // of theirs, so nothing is written from their rows while there is one.
  std::vector<TStoredValueFault> MembershipFaults(std::initializer_list<TADOQuery*> Queries) const;
  // The unreadable keys of the lists Query's lookup fields take their texts from, when a row of
  // Query holds a key the list does not: that row's text may be the unreadable row's, shown
  // empty.
  std::vector<TStoredValueFault> LookupKeyFaults(TADOQuery* Query) const;
  // Raises the refusal (EADOStoredValue) for the MembershipFaults of Queries, when there are any.
  void RefuseOverMembers(std::initializer_list<TADOQuery*> Queries) const;
  // Notes the values read as empty in the rows of Queries fetched before a report over them
  // (the rows the report fetches tell theirs as they come); OrderRow: those of the current
  // order's row too (the order report's header).
  void NoteReportFaults(std::initializer_list<TADOQuery*> Queries, bool OrderRow = false);
  // False, the huge stored numbers they came from noted as refusing the action, when one of
  // Figures (fields of Query; every float field when none is given: what a report prints and
  // sums) is no number in a row of Query, or the sum of their sizes is none: a report would
  // print "INF" for it, a total written from them would be none.
  bool FiguresFinite(TADOQuery* Query, std::vector<TField*> Figures = {});
  // Opens the order report's lines and notes their faults; false when the report is refused.
  bool PrepareOrderReport();
  String ExportPdf(const String& Report, const String& FileName);

  // True while DeleteCurrentOrder deletes the order row itself.
  String FConnectionFailure;
  bool FDeletingOrder = false;
  // True while a refused base choice gives the field back its value.
  bool FRestoringBase = false;
  // True while a field's change (a base chosen, a line's amount or price) writes its row. Its
  // post asks the row's controls to write what they hold, and a control still holding the value
  // gives it to the field again: the change would run once more inside the write under way, and
  // its post would ask the control again without end. The write under way stores that value.
  bool FWritingFieldChange = false;
  // True while AddColourToOrder appends the order colour: no other way makes one.
  bool FPuttingColour = false;
  // The dataset whose post or delete found its row gone, until DropGoneRow.
  TDataSet* FGoneRow = nullptr;
  // The lines that keep the current order colour's sums from counting every line (read as
  // empty, summed as 0, or perhaps the colour's).
  std::vector<TStoredValueFault> ColourSumsFaults();
  // Whether there are none; otherwise notes them (raises over sums that overflowed).
  bool ColourSumsWhole();
  // The rule of an order line's amount and price.
  void OnOrderLineChange();
  // Refuses (EDatabaseError) a typed line the file no longer has in the colour shown.
  void RefuseLineMovedAway();
  // Reads the order colours again from the file; the amounts and prices among them (of the
  // current colour, or WholeOrder of all) that their fields cannot hold.
  std::vector<TStoredValueFault> ReadOrderColourFigures(bool WholeOrder);
  // Values noted for the action's box; whether the action was refused for them; whether the
  // box is due once the action ends.
  std::vector<TStoredValueFault> FStoredValueFaults;
  bool FStoredValueRefused = false;
  bool FStoredValueBoxDue = false;
  // Expires with the module: a call queued through RunAfterAction runs only while it lives.
  std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

extern TDM* DM;

// Opens a closed query; reopens an open one and returns to the record number it was on (the
// last row when it now has fewer).
void ReopenKeepPosition(TDataSet* Query);
// Reopens DataSet and locates the row whose ID was current (the first row when it is gone).
void ReopenKeepKey(TDataSet* DataSet);
// True in edit or insert state.
bool IsDataSetEditing(TDataSet* Query);

// Makes TDM and the classes its form holds findable by name.
void RegisterAppClasses();
