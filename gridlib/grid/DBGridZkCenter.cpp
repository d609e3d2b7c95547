// DBGridZkCenter.cpp - the grids' policy object: event-or-default dispatchers, the fallbacks to
// the neighbours' routines, the shared indicator-title menu and its cached entries.
#include "gridlib/grid/DBGridZkCenter.h"

#include <algorithm>
#include <memory>

#include "gridlib/grid/DBGridZkFeatures.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"

// Created on first call and shared by every caller; the neighbours' units fill its members, and
// any member left empty makes the dispatchers below take their next fallback.
TDBGridZkRoutines& DBGridZkRoutines() {
  static TDBGridZkRoutines Routines;
  return Routines;
}

// --- the built-in text search ---------------------------------------------------------------------

namespace {

// Text and Pattern come by value, so upper-casing them leaves the caller's strings alone; any
// Matching other than whole or from-beginning means a substring search.
bool TextMatches(String Text, String Pattern, TLocateTextOptionsZk Options,
                 TLocateTextMatchingZk Matching) {
  if (Options.Contains(ltoCaseInsensitiveZk)) {
    Text = AnsiUpperCase(Text);
    Pattern = AnsiUpperCase(Pattern);
  }
  switch (Matching) {
    case ltmWholeZk: return Text == Pattern;
    // A prefix test: Text "ABCD" with Pattern "AB" gives true, while Text "A" with Pattern "AB"
    // compares "A" to "AB" and gives false. An empty Pattern matches any Text here and in the
    // substring case.
    case ltmFromBegingZk: return Text.compare(0, Pattern.size(), Pattern) == 0;
    default: return Text.find(Pattern) != String::npos;
  }
}

}  // namespace

// A null grid, a missing or closed dataset, or no column for FieldName (or, with FieldName empty,
// for the current grid column) gives false at once, without moving the dataset.
bool BasicLocateGridText(TCustomDBGridZk* Grid, const String& FieldName, const String& Text,
                         TLocateTextOptionsZk Options, TLocateTextDirectionZk Direction,
                         TLocateTextMatchingZk Matching) {
  TDataSet* D = Grid ? Grid->DataSet() : nullptr;
  if (!D || !D->Active()) return false;
  TColumnZk* Column = FieldName.empty() ? Grid->ColumnAtGridCol(Grid->Col())
                                        : Grid->FindFieldColumn(FieldName);
  if (!Column) return false;
  // The starting record, restored when the walk finds nothing.
  const TBookmark Saved = D->GetBookmark();
  bool Found = false;
  // Controls stay disabled while the walk steps through records, and they are enabled again on
  // both the normal path and the exception path before the exception goes on.
  D->DisableControls();
  try {
    // Up and down take one step before the first test, so the record the search starts from is not
    // tested itself; all starts at the first record and tests it.
    if (Direction == ltdAllZk) D->First();
    else if (Direction == ltdUpZk) D->Prior();
    else D->Next();
    const bool Up = Direction == ltdUpZk;
    // The loop runs while the last step reported no Bof (up) or Eof (down); for all it runs while
    // the dataset has records.
    bool Stepped = Direction != ltdAllZk && (Up ? !D->Bof() : !D->Eof());
    if (Direction == ltdAllZk) Stepped = !D->IsEmpty();
    while (Stepped) {
      TField* F = Column->Field();
      // With ltoMatchFormatZk the column's display text is compared, otherwise the field's text; a
      // column without a field compares an empty string.
      const String CellText = Options.Contains(ltoMatchFormatZk) ? Column->DisplayText()
                              : F                                 ? F->Text()
                                                                  : String();
      if (TextMatches(CellText, Text, Options, Matching)) {
        Found = true;
        break;
      }
      if (Up) D->Prior();
      else D->Next();
      Stepped = Up ? !D->Bof() : !D->Eof();
    }
    // On a match the dataset stays on the found record.
    if (!Found) D->GotoBookmark(Saved);
  } catch (...) {
    D->EnableControls();
    throw;
  }
  D->EnableControls();
  return Found;
}

// --- the policy object ----------------------------------------------------------------------------

TDBGridZkCenter::TDBGridZkCenter() {
  // All six entries by default, the same set the registration gives as the property's default.
  FIndicatorTitleMenus = {itmVisibleColumnsZk, itmCut, itmCopy, itmPaste, itmDelete, itmSelectAll};
}

// The loop ends only because each grid's SetCenter(nullptr) must take that grid out of FGrids; if
// it did not, FGrids would never empty.
TDBGridZkCenter::~TDBGridZkCenter() {
  while (!FGrids.empty()) FGrids.back()->SetCenter(nullptr);
}

void TDBGridZkCenter::AddChangeNotification(TCustomDBGridZk* Grid) {
  // Keeps FGrids free of duplicates, so one removal is enough.
  if (!GridInChangeNotification(Grid)) FGrids.push_back(Grid);
}
void TDBGridZkCenter::RemoveChangeNotification(TCustomDBGridZk* Grid) { std::erase(FGrids, Grid); }
bool TDBGridZkCenter::GridInChangeNotification(TCustomDBGridZk* Grid) const {
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

// Order of fallbacks: the features registered for the dataset's class, then the neighbours'
// LocateGridText, then BasicLocateGridText, which ignores TreeFindRange.
bool TDBGridZkCenter::DefaultLocateText(TCustomDBGridZk* Grid, const String& FieldName,
                                        const String& Text, TLocateTextOptionsZk Options,
                                        TLocateTextDirectionZk Direction,
                                        TLocateTextMatchingZk Matching,
                                        TLocateTextTreeFindRangeZk TreeFindRange) {
  if (TDataSetFeaturesZk* Features = FindDataSetFeatures(Grid ? Grid->DataSet() : nullptr))
    return Features->LocateText(Grid, FieldName, Text, Options, Direction, Matching,
                                TreeFindRange);
  if (auto& Locate = DBGridZkRoutines().LocateGridText)
    return Locate(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
  return BasicLocateGridText(Grid, FieldName, Text, Options, Direction, Matching);
}

// Only dataset features can move records; without them the answer is false, also when CheckOnly
// asks whether a move would work.
bool TDBGridZkCenter::DefaultMoveDataRows(TCustomDBGridZk* Grid, TBMListZk* BookmarkList,
                                          int ToRecNo, bool CheckOnly) {
  if (TDataSetFeaturesZk* Features = FindDataSetFeatures(Grid ? Grid->DataSet() : nullptr))
    return Features->MoveRecords(Grid, BookmarkList, ToRecNo, CheckOnly);
  return false;
}

bool TDBGridZkCenter::LocateText(TCustomDBGridZk* Grid, const String& FieldName, const String& Text,
                                 TLocateTextOptionsZk Options, TLocateTextDirectionZk Direction,
                                 TLocateTextMatchingZk Matching,
                                 TLocateTextTreeFindRangeZk TreeFindRange) {
  // A set event replaces the default search entirely and receives the grid as its Sender.
  if (FOnLocateText)
    return FOnLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
  return DefaultLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
}

bool TDBGridZkCenter::MoveDataRows(TCustomDBGridZk* Grid, TBMListZk* BookmarkList, int ToRecNo,
                                   bool CheckOnly) {
  // Has no event of its own, unlike the other operations.
  return DefaultMoveDataRows(Grid, BookmarkList, ToRecNo, CheckOnly);
}

void TDBGridZkCenter::ApplyFilter(TCustomDBGridZk* Grid) {
  if (FOnApplyFilter) FOnApplyFilter(Grid);
  else DefaultApplyFilter(Grid);
}
void TDBGridZkCenter::ApplySorting(TCustomDBGridZk* Grid) {
  if (FOnApplySorting) FOnApplySorting(Grid);
  else DefaultApplySorting(Grid);
}
// Without a registered dataset class, sorting and filtering reach no dataset.
void TDBGridZkCenter::DefaultApplyFilter(TCustomDBGridZk* Grid) {
  TDataSet* D = Grid ? Grid->DataSet() : nullptr;
  // Features get the dataset's Active flag with the call; a null grid or dataset finds no
  // features, so nothing happens.
  if (TDataSetFeaturesZk* Features = FindDataSetFeatures(D))
    Features->ApplyFilter(Grid, D, D->Active());
}
void TDBGridZkCenter::DefaultApplySorting(TCustomDBGridZk* Grid) {
  TDataSet* D = Grid ? Grid->DataSet() : nullptr;
  if (TDataSetFeaturesZk* Features = FindDataSetFeatures(D))
    Features->ApplySorting(Grid, D, D->Active());
}

// Dataset features come first; otherwise the neighbours' dialog routine runs if set, and with
// neither nothing opens.
void TDBGridZkCenter::ExecuteFindDialog(TCustomDBGridZk* Grid, const String& Text,
                                        const String& FieldName, bool Modal) {
  if (TDataSetFeaturesZk* Features = FindDataSetFeatures(Grid ? Grid->DataSet() : nullptr))
    return Features->ExecuteFindDialog(Grid, Text, FieldName, Modal);
  if (auto& Show = DBGridZkRoutines().ShowGridFindDialog) Show(Grid, Text, u"", Modal);
}

void TDBGridZkCenter::IndicatorTitleMouseDown(TCustomDBGridZk* Grid, const TGridCoord& Cell,
                                              TMouseButton Button, TShiftState Shift, int X,
                                              int Y) {
  if (FOnIndicatorTitleMouseDown) FOnIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
  else DefaultIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
}

void TDBGridZkCenter::DefaultIndicatorTitleMouseDown(TCustomDBGridZk* Grid, const TGridCoord& Cell,
                                                     TMouseButton Button, TShiftState Shift,
                                                     int X, int Y) {
  // The default hands the click back to the grid's own handler.
  Grid->IndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
}

TSTFilterDefaultOperatorZk TDBGridZkCenter::GetSTFilterDefaultOperator(
    TCustomDBGridZk*, TColumnZk*, const TSTFilterExpressionZk& Expression) {
  // Each operand type reads its own configured operator; any type not listed uses the string
  // operator.
  switch (Expression.ExpressionType) {
    case botNumber: return FSTFilterDefaultNumberOperator;
    case botDateTime: return FSTFilterDefaultDateTimeOperator;
    case botBoolean: return FSTFilterDefaultBooleanOperator;
    default: return FSTFilterDefaultStringOperator;
  }
}

void TDBGridZkCenter::CellMouseClick(TCustomDBGridZk* Grid, const TGridCoord& Cell,
                                     TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FOnCellMouseClick) FOnCellMouseClick(Grid, Cell, Button, Shift, X, Y);
  else DefaultCellMouseClick(Grid, Cell, Button, Shift, X, Y);
}
// Does nothing, so a cell click has an effect only through OnCellMouseClick.
void TDBGridZkCenter::DefaultCellMouseClick(TCustomDBGridZk*, const TGridCoord&, TMouseButton,
                                            TShiftState, int, int) {}

void TDBGridZkCenter::BuildIndicatorTitleMenu(TCustomDBGridZk* Grid, TPopupMenu*& PopupMenu) {
  // The handler gets PopupMenu by reference and decides which menu the grid shows.
  if (FOnBuildIndicatorTitleMenu) FOnBuildIndicatorTitleMenu(Grid, PopupMenu);
  else DefaultBuildIndicatorTitleMenu(Grid, PopupMenu);
}

// --- the indicator-title menu ---------------------------------------------------------------------

namespace {

// One menu shared by all grids, created on the first build and freed by FreeIndicatorTitleMenus;
// GItems holds one cached entry per menu kind, indexed by the kind's value.
std::unique_ptr<TPopupMenu> GMenu;
std::unique_ptr<TDBGridZkMenuItem> GItems[6];
// Items of the user's drop-down menu copied in, owned here until the next rebuild.
std::vector<std::unique_ptr<TMenuItem>> GCopies;

// Indexed by the kind's value, so the order must follow the enum's order.
const char16_t* const MenuCaptions[] = {u"Видимые столбцы", u"Вырезать", u"Копировать",
                                        u"Вставить", u"Удалить", u"Выбрать все"};

// Every entry is detached from the menu first and only then are the copies freed, so the menu
// never holds a freed copy.
void EmptyMenu() {
  TMenuItem* Root = GMenu->Items();
  while (Root->Count() > 0) Root->Delete(0);
  GCopies.clear();
}

// Created once per kind with no owner and reused across builds, so AddStandardEntries must reset
// its grid, caption, kind and state on every build.
TDBGridZkMenuItem* CachedItem(TDBGridZkStyleIndicatorTitleMenuZk Kind) {
  auto& Item = GItems[Kind];
  if (!Item) {
    Item = std::make_unique<TDBGridZkMenuItem>(nullptr);
    Item->SetOnClick([](TObject* Sender) { DBGridZkCenter()->MenuItemClick(Sender); });
  }
  return Item.get();
}

bool EntryEnabled(TCustomDBGridZk* Grid, TDBGridZkStyleIndicatorTitleMenuZk Kind) {
  const TDBGridZkEditActions A = Grid->EditActions();
  // The visible-columns entry is always enabled; each edit entry needs both the grid's EditActions
  // flag and the grid's own check.
  switch (Kind) {
    case itmCut: return A.Contains(geaCutZk) && Grid->CheckCutAction();
    case itmCopy: return A.Contains(geaCopyZk) && Grid->CheckCopyAction();
    case itmPaste: return A.Contains(geaPasteZk) && Grid->CheckPasteAction();
    case itmDelete: return A.Contains(geaDeleteZk) && Grid->CheckDeleteAction();
    case itmSelectAll: return A.Contains(geaSelectAllZk) && Grid->CheckSelectAllAction();
    default: return true;
  }
}

void AddStandardEntries(TCustomDBGridZk* Grid, TDBGridZkStyleIndicatorTitleMenusZk Menus) {
  TMenuItem* Root = GMenu->Items();
  // Walks the kinds in enum order, so the entries keep a fixed order whatever order the set was
  // built in.
  for (int K = itmVisibleColumnsZk; K <= itmSelectAll; ++K) {
    const auto Kind = static_cast<TDBGridZkStyleIndicatorTitleMenuZk>(K);
    if (!Menus.Contains(Kind)) continue;
    TDBGridZkMenuItem* Item = CachedItem(Kind);
    Item->SetCaption(MenuCaptions[K]);
    Item->Grid = Grid;
    Item->TitleMenu = Kind;
    if (Kind == itmVisibleColumnsZk) {
      Item->Clear();
      for (int I = 0; I < Grid->Columns()->Count(); ++I) {
        TColumnZk* Column = Grid->Columns()->Items(I);
        // A column with an empty title caption gets no entry and cannot be shown or hidden from
        // this menu.
        if (Column->Title()->Caption().empty()) continue;
        auto* Sub = new TColumnZkMenuItem(nullptr);
        Sub->ColumnZk = Column;
        Sub->SetCaption(Column->Title()->Caption());
        Sub->SetChecked(Column->Visible());
        Sub->SetOnClick([](TObject* Sender) { DBGridZkCenter()->MenuItemClick(Sender); });
        Item->Add(Sub);
      }
    } else {
      // Enabled state is decided again at each build because the cached item keeps the last grid's
      // answer.
      Item->SetEnabled(EntryEnabled(Grid, Kind));
    }
    Root->Add(Item);
  }
}

void AddUserEntries(TPopupMenu* User) {
  TMenuItem* Root = GMenu->Items();
  // A separator only when standard entries come before the user's; it lives in GCopies like the
  // copies.
  if (Root->Count() > 0) {
    GCopies.push_back(std::make_unique<TMenuItem>(nullptr));
    GCopies.back()->SetCaption(u"-");
    Root->Add(GCopies.back().get());
  }
  // Only top-level items are copied; a source item's own sub-items are not carried over. Copies
  // share the source's action and handlers, so clicking one runs the user's code.
  for (int I = 0; I < User->Items()->Count(); ++I) {
    TMenuItem* Source = User->Items()->Items(I);
    auto Copy = std::make_unique<TMenuItem>(nullptr);
    Copy->SetCaption(Source->Caption());
    Copy->SetShortCut(Source->ShortCut());
    Copy->SetChecked(Source->Checked());
    Copy->SetRadioItem(Source->RadioItem());
    Copy->SetAutoCheck(Source->AutoCheck());
    Copy->SetGroupIndex(Source->GroupIndex());
    Copy->SetEnabled(Source->Enabled());
    Copy->SetVisible(Source->Visible());
    Copy->SetDefault(Source->Default());
    Copy->SetImageIndex(Source->ImageIndex());
    Copy->SetHint(Source->Hint());
    Copy->SetAction(Source->Action());
    if (Source->HasBitmap()) Copy->SetBitmap(Source->Bitmap());
    Copy->SetBreak(Source->Break());
    Copy->SetHelpContext(Source->HelpContext());
    Copy->SetAutoHotkeys(Source->AutoHotkeys());
    Copy->SetAutoLineReduction(Source->AutoLineReduction());
    Copy->SetSubMenuImages(Source->SubMenuImages());
    Copy->SetOnClick(Source->OnClick());
    Copy->SetOnDrawItem(Source->OnDrawItem());
    Copy->SetOnAdvancedDrawItem(Source->OnAdvancedDrawItem());
    Copy->SetOnMeasureItem(Source->OnMeasureItem());
    Root->Add(Copy.get());
    // Moving the pointer keeps the same object, so the pointer already added to the menu stays
    // valid.
    GCopies.push_back(std::move(Copy));
  }
}

}  // namespace

// Each build empties and refills the one shared menu; PopupMenu is set even when neither standard
// nor user entries end up in it.
void TDBGridZkCenter::DefaultBuildIndicatorTitleMenu(TCustomDBGridZk* Grid, TPopupMenu*& PopupMenu) {
  if (!GMenu) {
    GMenu = std::make_unique<TPopupMenu>(nullptr);
    GMenu->SetName(u"DBGridZkIndicatorTitlePopupMenu");
  }
  EmptyMenu();
  PopupMenu = GMenu.get();
  if (Grid->IndicatorTitle()->UseGlobalMenu()) AddStandardEntries(Grid, FIndicatorTitleMenus);
  if (TPopupMenu* User = Grid->IndicatorTitle()->DropdownMenu()) AddUserEntries(User);
}

void TDBGridZkCenter::MenuItemClick(TObject* Sender) {
  auto& R = DBGridZkRoutines();
  if (auto* C = dynamic_cast<TColumnZkMenuItem*>(Sender)) {
    TColumnZk* Column = C->ColumnZk;
    TCustomDBGridZk* Grid = Column->Grid();
    // Refuses to hide the last visible column: with one visible column, clicking its checked entry
    // does nothing. A column without a grid is toggled anyway.
    if (Column->Visible() && Grid && Grid->VisibleColumns().size() <= 1) return;
    Column->SetVisible(!Column->Visible());
    return;
  }
  auto* M = dynamic_cast<TDBGridZkMenuItem*>(Sender);
  // A standard entry not bound to a grid is ignored.
  if (!M || !M->Grid) return;
  auto Run = [&](const std::function<void(TCustomDBGridZk*, bool)>& Routine) {
    // AllGrid false limits the routine to the selection; a routine left empty does nothing.
    if (Routine) Routine(M->Grid, false);
  };
  switch (M->TitleMenu) {
    case itmCut: Run(R.CutGridSelection); break;
    case itmCopy: Run(R.CopyGridSelectionToClipboard); break;
    case itmPaste: Run(R.PasteClipboardIntoGrid); break;
    case itmDelete: Run(R.DeleteGridSelection); break;
    case itmSelectAll: M->Grid->Selection()->SelectAll(); break;
    // The visible-columns entry itself acts only through its sub-items.
    default: break;
  }
}

void FreeIndicatorTitleMenus() {
  // Emptied before the reset so the copies are freed while detached, then the menu and every
  // cached entry are destroyed.
  if (GMenu) EmptyMenu();
  GMenu.reset();
  for (auto& Item : GItems) Item.reset();
}

REGISTER_CLASS(TDBGridZkCenter) {
  using C = TDBGridZkCenter;
  // Defaults given here match the field initializers and constructor: all six menu entries and
  // fdoAuto for each operand type.
  Class.Property("FilterEditCloseUpApplyFilter", &C::FilterEditCloseUpApplyFilter,
                 &C::SetFilterEditCloseUpApplyFilter)
      .Property("IndicatorTitleMenus", &C::IndicatorTitleMenus, &C::SetIndicatorTitleMenus,
                TDBGridZkStyleIndicatorTitleMenusZk{itmVisibleColumnsZk, itmCut, itmCopy,
                                                    itmPaste, itmDelete, itmSelectAll})
      .Property("PreferEditFormatForNumberFields", &C::PreferEditFormatForNumberFields,
                &C::SetPreferEditFormatForNumberFields)
      .Property("UseExtendedScrollingForMemTable", &C::UseExtendedScrollingForMemTable,
                &C::SetUseExtendedScrollingForMemTable)
      .Property("STFilterDefaultStringOperator", &C::STFilterDefaultStringOperator,
                &C::SetSTFilterDefaultStringOperator, fdoAuto)
      .Property("STFilterDefaultNumberOperator", &C::STFilterDefaultNumberOperator,
                &C::SetSTFilterDefaultNumberOperator, fdoAuto)
      .Property("STFilterDefaultDateTimeOperator", &C::STFilterDefaultDateTimeOperator,
                &C::SetSTFilterDefaultDateTimeOperator, fdoAuto)
      .Property("STFilterDefaultBooleanOperator", &C::STFilterDefaultBooleanOperator,
                &C::SetSTFilterDefaultBooleanOperator, fdoAuto)
      .Property("OnApplyFilter", &C::OnApplyFilter, &C::SetOnApplyFilter)
      .Property("OnApplySorting", &C::OnApplySorting, &C::SetOnApplySorting);
}

// Both menu item classes are registered with no properties of their own.
REGISTER_CLASS(TColumnZkMenuItem) {}
REGISTER_CLASS(TDBGridZkMenuItem) {}
