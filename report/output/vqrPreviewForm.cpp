// vqrPreviewForm.cpp - the preview window.
#include "report/output/vqrPreviewForm.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Buttons.h"
#include "platform/graphics/ImageList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrDsgnIntf.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrCtrls.h"
#include "report/output/vqrDock.h"
#include "report/output/vqrPreview.h"

REGISTER_CLASS(TvqrPreviewForm) {}

namespace {

// Posted by ZoomCBClick so that the zoom box's text is rewritten as a percentage only after the
// select or key handling in progress has returned; Dispatch turns it into ShowZoomPercent.
constexpr unsigned WM_SHOWZOOM = WM_USER + 1;
// Posted when the focus landed on a control without keys (GiveKeysBack).
constexpr unsigned WM_GIVEKEYSBACK = WM_USER + 2;

}  // namespace

TvqrPreviewForm::TvqrPreviewForm(TComponent* AOwner) : TForm(AOwner) {
  SetCaption(StringByName(u"100"));
  SetBounds(0, 0, 800, 600);
  TForm::SetPosition(poScreenCenter);
  SetKeyPreview(true);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);

  ToolBar = new TToolBar(this);
  ToolBar->SetParent(this);
  ToolBar->SetAlign(alTop);
  ToolBar->SetFlat(true);
  ToolBar->SetHeight(29);
  ToolBar->SetImages(StringTable()->PreviewButtonImages());
  ExportPopup = new TPopupMenu(this);
  HiddenMenu = new TPopupMenu(this);
  Showtemplate1 = new TMenuItem(HiddenMenu);
  Showtemplate1->SetCaption(u"Show template");
  Showtemplate1->SetOnClick([this](TObject*) { FPreview->DesignTemplate(); });
  HiddenMenu->Items()->Add(Showtemplate1);
  RightMenu = new TPopupMenu(this);
  // Adds one item to RightMenu with a caption, image index and click handler; these three items
  // come before everything BuildRightMenu appends later, and UpdateButtonStates shows or hides all
  // three together.
  auto NewItem = [this](const String& Caption, int Image, TNotifyEvent Click) {
    auto* Item = new TMenuItem(RightMenu);
    Item->SetCaption(Caption);
    Item->SetImageIndex(Image);
    Item->SetOnClick(std::move(Click));
    RightMenu->Items()->Add(Item);
    return Item;
  };
  CollapseMI = NewItem(StringByName(u"601"), 13, [this](TObject*) { DrillCommand(false); });
  ExpandMI = NewItem(StringByName(u"600"), 14, [this](TObject*) { DrillCommand(true); });
  // A "-" caption makes a menu separator, with no image and no click.
  N1 = NewItem(u"-", -1, nullptr);

  // After printing, the window is enabled again before the handler returns.
  PrintB = AddButton(2, u"101", u"102", [this](TObject*) { FPreview->Print(); SetEnabled(true); });
  OpenB = AddButton(0, u"103", u"104", [this](TObject*) {
    FPreview->LoadFromFile();
    // After loading, the caption becomes the loaded report's name, or the default caption when
    // that name is empty.
    if (Report()) SetCaption(Report()->ReportOptions()->Name().empty() ? StringByName(u"100") : Report()->ReportOptions()->Name());
  });
  SaveB = AddButton(1, u"105", u"106", [this](TObject*) { FPreview->SaveToFile(); });
  ExportB = AddButton(3, u"107", u"108", nullptr);
  ExportB->SetStyle(tbsDropDown);
  ExportB->SetDropdownMenu(ExportPopup);
  // FPDFExport stays null until BuildExportMenu finds a filter of class TvqrPDFExport, so until
  // then this click does nothing; the same holds for EmailB and FEmailExport.
  PdfB = AddButton(24, nullptr, u"151", [this](TObject*) { if (FPDFExport) FPreview->Export(FPDFExport); });
  PdfB->SetCaption(u"PdfB");
  EmailB = AddButton(23, nullptr, u"152", [this](TObject*) { if (FEmailExport) FPreview->Export(FEmailExport); });
  EmailB->SetCaption(u"EmailB");
  FindB = AddButton(4, u"109", u"110", [this](TObject*) { FPreview->Find(); });
  Sep1 = AddSeparator();
  Sep1->SetWidth(8);
  ZoomPlusB = AddButton(15, u"124", u"125", [this](TObject*) { FPreview->SetZoom(FPreview->Zoom() + 0.25); });
  Sep3 = new TvqrTBPanel(this);
  Sep3->SetParent(ToolBar);
  Sep3->SetAlign(alNone);
  Sep3->SetBounds(1000, 0, 56, 23);
  ZoomCB = new TvqrComboBox(this);
  ZoomCB->SetParent(Sep3);
  ZoomCB->SetBounds(4, 2, 49, 19);
  ZoomCB->SetItemHeight(13);
  ZoomCB->SetListWidth(100);
  ZoomCB->SetHint(StringByName(u"119"));
  // Items 0 to 5 are fixed percentages and items 6 and 7 the two fit modes; ZoomCBClick picks the
  // fit modes by these indices, so the order must stay.
  for (const char16_t* Z : {u"25%", u"50%", u"75%", u"100%", u"150%", u"200%"}) ZoomCB->Items()->Add(Z);
  ZoomCB->Items()->Add(StringByName(u"zmPageWidth"));
  ZoomCB->Items()->Add(StringByName(u"zmWholePage"));
  ZoomCB->SetText(u"100%");
  ZoomCB->SetOnSelect([this](TObject*) { ZoomCBClick(); });
  ZoomMinusB = AddButton(16, u"126", u"127", [this](TObject*) { FPreview->SetZoom(FPreview->Zoom() - 0.25); });
  FullScreenBtn = AddButton(22, nullptr, u"150", [this](TObject*) { SwitchToFullScreen(); });
  FullScreenBtn->SetCaption(u"F");
  Sep2 = AddSeparator();
  OutlineB = AddButton(12, u"128", u"129", [this](TObject*) { FPreview->SetOutlineVisible(OutlineB->Down()); });
  ThumbB = AddButton(5, u"130", u"131", [this](TObject*) { FPreview->SetThumbnailVisible(ThumbB->Down()); });
  // Grouped check buttons with AllowAllUp: at most one of outline and thumbnails is down, and both
  // may be up; BuildRightMenu leaves check buttons out of the right-click menu.
  for (TToolButton* B : {OutlineB, ThumbB}) {
    B->SetStyle(tbsCheck);
    B->SetGrouped(true);
    B->SetAllowAllUp(true);
  }
  PageSettingsB = AddButton(7, u"120", u"121", [this](TObject*) { FPreview->PageSetupDlg(); });
  DesignerB = AddButton(21, u"132", u"133", [this](TObject*) { FPreview->Edit(); });
  DesignerB->SetOnMouseUp([this](TObject*, TMouseButton Button, TShiftState, int, int) {
    // Only the right button opens HiddenMenu, dropped at the button's top-left corner in screen
    // coordinates.
    if (Button != mbRight) return;
    const TPoint P = DesignerB->ClientToScreen({0, 0});
    HiddenMenu->Popup(P.X, P.Y);
  });
  // That right click is the button's own: the window's menu does not follow it (the tool bar
  // hears the click's context menu for its buttons).
  ToolBar->SetOnContextPopup([this](TObject*, TPoint At, bool& Handled) {
    // Handled is true only over DesignerB, so RightMenu stays shut there and opens over the rest
    // of the bar.
    Handled = ToolBar->ControlAtPos(At, true) == DesignerB;
  });
  Sep5 = AddSeparator();
  FirstB = AddButton(8, u"134", u"135", [this](TObject*) { FPreview->First(); });
  PriorB = AddButton(9, u"136", u"137", [this](TObject*) { FPreview->Prior(); });
  Sep4 = new TvqrTBPanel(this);
  Sep4->SetParent(ToolBar);
  Sep4->SetAlign(alNone);
  Sep4->SetBounds(2000, 0, 47, 23);
  PageE = new TEdit(this);
  PageE->SetParent(Sep4);
  PageE->SetBorderStyle(bsNone);
  PageE->SetBounds(4, 4, 37, 15);
  PageE->SetText(u"1");
  PageE->SetHint(StringByName(u"142"));
  PageE->SetOnKeyPress([](TObject*, Char& Key) {
    // Control characters below 32, such as Backspace and Enter, pass; any other non-digit is
    // swallowed by setting Key to 0. Example: typing "a" is dropped, "7" is kept.
    if (Key >= 32 && (Key < u'0' || Key > u'9')) Key = 0;
  });
  NextB = AddButton(10, u"138", u"139", [this](TObject*) { FPreview->Next(); });
  LastB = AddButton(11, u"140", u"141", [this](TObject*) { FPreview->Last(); });
  Spacer = new TvqrTBPanel(this);
  Spacer->SetParent(ToolBar);
  Spacer->SetAlign(alNone);
  Spacer->SetBounds(3000, 0, 35, 23);
  CancelB = new TSpeedButton(this);
  CancelB->SetParent(ToolBar);
  CancelB->SetBounds(3100, 0, 68, 23);
  CancelB->SetCaption(StringByName(u"clClose"));
  CancelB->SetOnClick([this](TObject*) {
    // The same button cancels a running build or, when idle, closes the window.
    if (FPreview->Running()) FPreview->Cancel();
    else TForm::Close();
  });

  StatusBar = new TStatusBar(this);
  StatusBar->SetParent(this);
  StatusBar->SetAlign(alBottom);
  // Panel 0 holds the page status, panel 1 the message text and panel 2 the hint text
  // (SetMessageText); Resize shares the width left after panel 0 between panels 1 and 2.
  StatusBar->AddPanel()->SetWidth(200);
  StatusBar->AddPanel()->SetWidth(50);
  StatusBar->AddPanel()->SetWidth(50);

  FPreview = new TvqrPreview(this);
  FPreview->SetParent(this);
  FPreview->SetAlign(alClient);
  // Each page change rewrites panel 0 and the page number box.
  FPreview->OnPageChanged = [this](TObject*, int N) { PreviewPageChanged(N); };
  FPreview->SetOnDblClick([this](TObject*) {
    // A double click only leaves full screen; it never enters it.
    if (FFullScreen) SwitchToFullScreen();
  });
  SetActiveControl(FPreview);
  // Closing during a run is refused; the run is cancelled instead, as the Cancel button does.
  SetOnCloseQuery([this](TObject*, bool& CanClose) {
    CanClose = !FPreview->Running();
    if (!CanClose) FPreview->Cancel();
  });
  SetOnClose([this](TObject*, TCloseAction& Action) {
    // Only a modeless window (ShowModeless sets FreeOnClose) frees itself; a modal one is left for
    // its link to delete.
    if (FreeOnClose) Action = caFree;
    if (TvqrReport* R = Report()) {
      if (R->OnClosePreview()) R->OnClosePreview()(R);
      // The report is told of the close only when the window it knows is this window's link.
      if (FreeOnClose && FLink && R->PreviewForm() == FLink.get()) R->PreviewClosed();
    }
  });
}

TvqrPreviewForm::~TvqrPreviewForm() {
  if (TvqrReport* R = Report()) {
    // The same check as on close, so the report drops a link that goes away with this window; the
    // report's preview pointer is cleared too when it points at this window's control.
    if (FLink && R->PreviewForm() == FLink.get()) R->PreviewClosed();
    if (R->Preview() == FPreview) R->SetPreview(nullptr);
  }
}

TToolButton* TvqrPreviewForm::AddButton(int Image, const char16_t* Caption, const char16_t* Hint,
                                        TNotifyEvent Click) {
  auto* B = new TToolButton(this);
  B->SetParent(ToolBar);
  // The left grows with every control already on the bar: with 3 buttons and 4 controls it is 3*30
  // + 100*4 = 490.
  B->SetLeft(ToolBar->ButtonCount() * 30 + 100 * ToolBar->ControlCount());
  B->SetImageIndex(Image);
  // A null caption leaves the button without text; the hint is always looked up.
  if (Caption) B->SetCaption(StringByName(Caption));
  B->SetHint(StringByName(Hint));
  B->SetShowHint(true);
  B->SetOnClick(std::move(Click));
  return B;
}

TToolButton* TvqrPreviewForm::AddSeparator() {
  // The hint is cleared afterwards; BuildRightMenu recognises separators by their style, not by
  // their hint.
  TToolButton* B = AddButton(-1, nullptr, u"", nullptr);
  B->SetStyle(tbsSeparator);
  B->SetHint(String());
  return B;
}

TvqrCustomPreview* TvqrPreviewForm::Preview() { return FPreview; }

// With no preview control there is no report either, so callers must handle null.
TvqrReport* TvqrPreviewForm::Report() const { return FPreview ? FPreview->Report : nullptr; }

void TvqrPreviewForm::SetDesignedPosition() { TForm::SetPosition(poDesigned); }

void TvqrPreviewForm::ShowModeless(bool AppWindow) {
  (void)AppWindow;
  // Set before Show so that the close handler frees the window.
  FreeOnClose = true;
  Show();
}

// Without a report only the preview is initialised and every button keeps its constructed state;
// the steps below run in an order that later steps rely on.
void TvqrPreviewForm::Init() {
  FPreview->Init();
  TvqrReport* R = Report();
  if (!R) return;
  TvqrPreviewOptions* O = R->PreviewOptions();
  if (O->Maximized()) SetWindowState(wsMaximized);
  FPreview->SetZoom(O->Zoom());
  FPreview->SetZoomMode(O->ZoomMode());
  DesignerB->SetEnabled(O->AllowEdit());
  FPreview->Workspace->RTLLanguage = O->RTLPreview();
  const TvqrPreviewButtons B = O->Buttons();
  PrintB->SetVisible(B.Contains(pbPrint));
  OpenB->SetVisible(B.Contains(pbLoad));
  SaveB->SetVisible(B.Contains(pbSave));
  ExportB->SetVisible(B.Contains(pbExport));
  // PdfB and EmailB start hidden; BuildExportMenu shows them only when the matching filter is
  // registered and pbExportQuick is set.
  PdfB->SetVisible(false);
  EmailB->SetVisible(false);
  FindB->SetVisible(B.Contains(pbFind));
  for (TControl* C : std::initializer_list<TControl*>{ZoomPlusB, Sep3, ZoomMinusB, Sep1}) C->SetVisible(B.Contains(pbZoom));
  FullScreenBtn->SetVisible(B.Contains(pbZoom) && !B.Contains(pbNoFullScreen));
  OutlineB->SetVisible(B.Contains(pbOutline));
  ThumbB->SetVisible(B.Contains(pbOutline));
  PageSettingsB->SetVisible(B.Contains(pbPageSetup));
  DesignerB->SetVisible(B.Contains(pbEdit));
  // Sep2 shows when at least one of page settings and designer is shown.
  Sep2->SetVisible(PageSettingsB->Visible() || DesignerB->Visible());
  for (TControl* C : std::initializer_list<TControl*>{FirstB, PriorB, Sep4, NextB, LastB, Sep5})
    C->SetVisible(B.Contains(pbNavigator));
  CancelB->SetVisible(!B.Contains(pbNoClose));
  ToolBar->SetShowCaptions(O->ShowCaptions());
  // The export menu is built and the buttons' visibility settled before BuildRightMenu copies the
  // visible buttons and the export items.
  BuildExportMenu();
  if (!R->ReportOptions()->Name().empty()) SetCaption(R->ReportOptions()->Name());
  BuildRightMenu();
  // Mirrors the children for right-to-left layouts before the states are set.
  if (UseRightToLeftAlignment()) FlipChildren(true);
  // Runs after BuildRightMenu because it syncs the menu items copied there.
  UpdateButtonStates();
  SetPopupMenu(RightMenu);
}

void TvqrPreviewForm::BuildExportMenu() {
  TvqrExportFilterCollection* Registry = ExportFilterRegistry();
  // With no registered filters the Export button is hidden, whatever Init set before.
  if (Registry->Count() == 0) ExportB->SetVisible(false);
  const TvqrPreviewButtons B = Report()->PreviewOptions()->Buttons();
  ExportPopup->Items()->Clear();
  for (int I = 0; I < Registry->Count(); ++I) {
    TvqrCustomExportFilter* Filter = Registry->Items(I)->Filter;
    // Registry entries without a filter get no menu item, but their index still counts, so tags
    // keep matching registry positions.
    if (!Filter) continue;
    auto* Item = new TMenuItem(ExportPopup);
    Item->SetCaption(Filter->GetDescription() + u"...");
    // The tag is the registry index; ExportItemClick finds the filter by it.
    Item->SetTag(I);
    Item->SetOnClick([this, Item](TObject*) { ExportItemClick(Item); });
    ExportPopup->Items()->Add(Item);
    // Matched by class name. FPDFExport is kept even without pbExportQuick; PdfB is just not shown
    // then.
    if (Filter->ClassName() == u"TvqrPDFExport") {
      FPDFExport = Filter;
      if (B.Contains(pbExportQuick)) PdfB->SetVisible(true);
    }
    // With pbNoEmail the mail filter still gets its menu item but is not kept for EmailB.
    if (!B.Contains(pbNoEmail) && Filter->ClassName() == u"TvqrMailExport") {
      FEmailExport = Filter;
      if (B.Contains(pbExportQuick)) EmailB->SetVisible(true);
    }
  }
}

void TvqrPreviewForm::BuildRightMenu() {
  RightMenu->SetImages(ToolBar->Images());
  // Only the pairs are reset here; the new menu items are appended after those already in
  // RightMenu.
  FTwins.clear();
  int Separators = 0;
  for (int I = 0; I < ToolBar->ButtonCount(); ++I) {
    TToolButton* B = ToolBar->Buttons(I);
    if (B->Style() == tbsSeparator) {
      // The first separator is copied as a menu separator; the second ends the copy, so only
      // buttons met before it reach the menu.
      if (++Separators == 2) break;
      auto* Sep = new TMenuItem(RightMenu);
      Sep->SetCaption(u"-");
      RightMenu->Items()->Add(Sep);
      continue;
    }
    // Check buttons, hidden buttons and buttons without a hint are skipped; the hint becomes the
    // item's caption.
    if (B->Style() == tbsCheck || !B->Visible() || B->Hint().empty()) continue;
    auto* Item = new TMenuItem(RightMenu);
    Item->SetCaption(B->Hint());
    Item->SetImageIndex(B->ImageIndex());
    // The item clicks its button, so both run the same handler.
    Item->SetOnClick([B](TObject*) { B->Click(); });
    RightMenu->Items()->Add(Item);
    // Kept so UpdateButtonStates can give the item its button's enabled state.
    FTwins.emplace_back(B, Item);
    if (TPopupMenu* Drop = B->DropdownMenu())
      for (int K = 0; K < Drop->Items()->Count(); ++K) {
        TMenuItem* Source = Drop->Items()->Items(K);
        auto* Sub = new TMenuItem(RightMenu);
        Sub->SetCaption(Source->Caption());
        Sub->SetTag(Source->Tag());
        // Sub-items route through ExportItemClick with the original item, whose tag is the
        // registry index.
        Sub->SetOnClick([this, Source](TObject*) { ExportItemClick(Source); });
        Item->Add(Sub);
      }
  }
}

void TvqrPreviewForm::UpdateButtonStates() {
  // Commands need a finished run with at least one page; during a run, or with zero pages, all
  // eight buttons below are disabled.
  const bool Idle = !FPreview->Running() && FPreview->PageCount() > 0;
  for (TToolButton* B : {PrintB, OpenB, SaveB, ExportB, PdfB, EmailB, FindB, PageSettingsB}) {
    B->SetEnabled(Idle);
    B->SetDown(false);
  }
  // Runs after the buttons' states are set, so each copied menu item mirrors its button.
  for (auto& [B, Item] : FTwins) Item->SetEnabled(B->Enabled());
  TvqrReport* R = Report();
  DesignerB->SetEnabled(!FPreview->Running() && R && R->PreviewOptions()->AllowEdit());
  bool Drill = false;
  // Drill items are offered when any group header on any report page has DrillDown; every object
  // of every page is scanned each time.
  if (R)
    for (int I = 0; I < R->PagesCount(); ++I)
      if (TvqrPage* P = R->Pages(I))
        for (TvqrComponent* C : P->AllObjects())
          if (auto* G = dynamic_cast<TvqrGroupHeader*>(C); G && G->DrillDown()) Drill = true;
  for (TMenuItem* M : {ExpandMI, CollapseMI, N1}) M->SetVisible(!FPreview->Running() && Drill);
}

void TvqrPreviewForm::DrillCommand(bool Expand) {
  TvqrReport* R = Report();
  if (!R) return;
  FPreview->Lock();
  for (int I = 0; I < R->PagesCount(); ++I)
    if (TvqrPage* P = R->Pages(I))
      for (TvqrComponent* C : P->AllObjects())
        if (auto* G = dynamic_cast<TvqrGroupHeader*>(C); G && G->DrillDown()) G->SetExpandDrillDown(Expand);
  // The report's drill state is cleared before the refresh.
  R->DrillState()->Clear();
  FPreview->RefreshReport();
  // After collapsing, the view goes back to its top-left position.
  if (!Expand) FPreview->SetPosition(0, 0);
}

void TvqrPreviewForm::SetMessageText(const String& Value, bool IsHint) {
  // IsHint false writes panel 1. A hint goes to panel 2, except that an empty hint is not written
  // when panel 2 is already empty.
  if (!IsHint) StatusBar->Panel(1)->SetText(Value);
  else if (!(Value.empty() && StatusBar->Panel(2)->Text().empty())) StatusBar->Panel(2)->SetText(Value);
  // Pending messages are processed so the text is painted even while the caller is still busy.
  Application->ProcessMessages();
}

void TvqrPreviewForm::SwitchToFullScreen() {
  if (!FFullScreen) {
    StatusBar->SetVisible(false);
    ToolBar->SetVisible(false);
    // Border style and window state are saved on entry and restored on leaving, state first; tool
    // bar and status bar are hidden, so Esc, F11 and a double click on the preview are the ways
    // back.
    FOldBS = BorderStyle();
    FOldState = WindowState();
    SetBorderStyle(bsNone);
    SetWindowState(wsMaximized);
    FFullScreen = true;
  } else {
    SetWindowState(FOldState);
    SetBorderStyle(FOldBS);
    StatusBar->SetVisible(true);
    ToolBar->SetVisible(true);
    FFullScreen = false;
  }
}

void TvqrPreviewForm::ShowZoomPercent() {
  // Rounds to a whole percent: a zoom of 1.5 shows "150%". After a fit mode this replaces the
  // mode's name in the box with the resulting percentage.
  ZoomCB->SetText(IntToStr(static_cast<Int64>(Round(FPreview->Zoom() * 100))) + u"%");
}

void TvqrPreviewForm::PreviewPageChanged(int APageNo) {
  TvqrReport* R = Report();
  // During the first pass of a run, panel 0 shows the count of pages made so far; otherwise it
  // shows the page number and the page count.
  const bool FirstPass = FPreview->Running() && R && R->Engine() && !R->Engine()->FinalPass;
  if (FirstPass)
    StatusBar->Panel(0)->SetText(StringByName(u"clFirstPass") + u" " + IntToStr(FPreview->PageCount()));
  else
    StatusBar->Panel(0)->SetText(Format(StringByName(u"clPageOf"), {APageNo, FPreview->PageCount()}));
  PageE->SetText(IntToStr(APageNo));
}

void TvqrPreviewForm::ZoomCBClick() {
  // The focus goes to the preview first so its keys work after the choice.
  if (FPreview->CanFocus()) FPreview->SetFocus();
  const int Index = ZoomCB->ItemIndex();
  // Typed is true when the text differs from the selected item's text, or when no item is selected
  // and the text is not empty; only an untyped pick of item 6 or 7 sets a fit mode.
  const bool Typed = ZoomCB->Text() != (Index >= 0 ? ZoomCB->Items()->Strings(Index) : String());
  if (!Typed && Index == 6) FPreview->SetZoomMode(zmPageWidth);
  else if (!Typed && Index == 7) FPreview->SetZoomMode(zmWholePage);
  else {
    String Text = ZoomCB->Text();
    // The first "%" becomes a space and then every space is removed: " 150 %" gives "150", and the
    // zoom becomes 1.5; empty text leaves the zoom as it is.
    if (const size_t P = Text.find(u'%'); P != String::npos) Text[P] = u' ';
    Text.erase(std::remove(Text.begin(), Text.end(), u' '), Text.end());
    if (!Text.empty()) FPreview->SetZoom(ParseFloatText(Text) / 100);
  }
  // Posted when the window has a handle so the percent is written after the current handling;
  // without a handle it is written at once.
  if (HandleAllocated()) PostMessage(Handle(), WM_SHOWZOOM, 0, 0);
  else ShowZoomPercent();
}

void TvqrPreviewForm::PageEEnter() {
  // The typed number goes to the preview, then the focus returns to the preview.
  FPreview->SetPageNo(StrToInt(PageE->Text()));
  if (FPreview->CanFocus()) FPreview->SetFocus();
}

void TvqrPreviewForm::ExportItemClick(TMenuItem* Item) {
  TvqrExportFilterCollection* Registry = ExportFilterRegistry();
  const int I = Item->Tag();
  // A tag outside the registry is ignored; the window is enabled again either way.
  if (I >= 0 && I < Registry->Count()) FPreview->Export(Registry->Items(I)->Filter);
  SetEnabled(true);
}

void TvqrPreviewForm::Resize() {
  TForm::Resize();
  // Resize can run before StatusBar exists, since the constructor sets the bounds before creating
  // it.
  if (!StatusBar) return;
  // Example: a client width of 800 with panel 0 at 200 gives panels 1 and 2 a width of 300 each.
  const int W = static_cast<int>(Round((ClientWidth() - StatusBar->Panel(0)->Width()) / 2.0));
  StatusBar->Panel(1)->SetWidth(W);
  StatusBar->Panel(2)->SetWidth(W);
}

// KeyPreview is on, so the form sees these keys before the focused control; each handled key is
// set to 0 before the base call.
void TvqrPreviewForm::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    // Esc first leaves the full screen, whose view has no button to leave it by.
    if (FFullScreen) SwitchToFullScreen();
    else CancelB->Click();
    Key = 0;
  } else if (Key == VK_F11) {
    SwitchToFullScreen();
    Key = 0;
  } else if (Key == VK_F1) {
    StringTable()->Help(this);
    Key = 0;
  } else if (Key == VK_RETURN && ActiveControl() == ZoomCB) {
    ZoomCBClick();
    Key = 0;
  } else if (Key == VK_RETURN && ActiveControl() == PageE) {
    PageEEnter();
    Key = 0;
  }
  TForm::KeyDown(Key, Shift);
}

// The keys of this window belong to the preview (its page, outline and thumbnails) and to
// the page number and zoom boxes. The tool bar, its panels, the status bar and the window
// itself have none, yet they get the focus without anyone asking: the window system gives a
// window that is activated again the focus where a click last left it, and a click on a tool
// button leaves it on the tool bar. So every command of the tool bar, its menus and the
// shortcuts that shows a dialog (a file dialog, a box, a form) ended with the keys dead. The
// focus goes back where the preview's keys were once the change that put it there is done.
bool TvqrPreviewForm::HoldsKeys(TWinControl* Control) const {
  // ZoomCB is tested with ContainsControl so a control inside the combo box counts as well.
  return Control == FPreview || Control == FPreview->Workspace || Control == FPreview->OutlineTree ||
         Control == FPreview->Thumbnail || Control == PageE || (ZoomCB && ZoomCB->ContainsControl(Control));
}

void TvqrPreviewForm::FocusChanged(TWinControl* Control) {
  // A control without keys gets them back through a posted message, so the focus is moved only
  // after the change in progress completes.
  if (!HoldsKeys(Control)) {
    if (HandleAllocated()) PostMessage(Handle(), WM_GIVEKEYSBACK, 0, 0);
  } else if (FPreview->ContainsControl(Control)) {
    // Only controls inside the preview are remembered; PageE and the zoom box are not, so keys
    // always go back to the preview.
    FKeysControl = Control;
  }
}

// Only in the active window: focusing a control of an inactive one would activate it over
// the window (a dialog) that has the keys now; activated again, it tells a new focus change.
void TvqrPreviewForm::GiveKeysBack() {
  // The check is repeated because the focus may already have moved to a control with keys before
  // the message arrived.
  if (!Active() || HoldsKeys(ActiveControl())) return;
  // Falls back to the preview when the remembered control can no longer take the focus.
  TWinControl* Target = FKeysControl && FKeysControl->CanFocus() ? FKeysControl : FPreview;
  if (Target->CanFocus()) Target->SetFocus();
}

bool TvqrPreviewForm::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TForm::DoMouseWheel(Shift, WheelDelta, MousePos);
  // Every wheel turn scrolls the preview, with Ctrl passed on as a flag; false is returned
  // whatever the base handler did.
  FPreview->MouseWheelScroll(WheelDelta, false, Shift.Contains(ssCtrl));
  return false;
}

void TvqrPreviewForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SHOWZOOM: ShowZoomPercent(); return;
    case WM_GIVEKEYSBACK: GiveKeysBack(); return;
    case CM_FOCUSCHANGED:
      // The base handler runs first, then the new focus is checked.
      TForm::Dispatch(Message);
      FocusChanged(reinterpret_cast<TWinControl*>(Message.LParam));
      return;
    case WM_ACTIVATEAPP: {
      // Coming back to a minimised program brings it up with this window on top.
      TCustomForm* Main = Application->MainForm();
      if (Main && Main != this && Main->WindowState() == wsMinimized) {
        Application->Restore();
        if (Visible()) BringToFront();
      }
      // The message still goes on to the base handler.
      break;
    }
    case WM_SYSCOMMAND: {
      // A modal preview cannot be minimised alone: the whole program is.
      TvqrReport* R = Report();
      // The low four bits of WParam are masked off before comparing with SC_MINIMIZE; only a modal
      // preview that is not an MDI child minimises the application, and every other case goes to
      // the base handler.
      if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && R && R->PreviewOptions()->Modal() &&
          !R->PreviewOptions()->MDIChild()) {
        Application->Minimize();
        return;
      }
      break;
    }
    default: break;
  }
  TForm::Dispatch(Message);
}

namespace {

// What the report holds of its preview window. Shown modally, the report frees the link and the
// link the window; shown modeless, the window frees itself on close and the link with it.
class TvqrPreviewWindowLink : public IvqrPreviewWindow {
public:
  // The link starts out owning the form.
  explicit TvqrPreviewWindowLink(TvqrPreviewForm* Form) : FForm(Form) {}
  ~TvqrPreviewWindowLink() override {
    // Deletes the form only while it still owns it, that is, unless ShowModeless has run.
    if (FOwnsForm) delete FForm;
  }
  TvqrCustomPreview* Preview() override { return FForm->Preview(); }
  void Init() override { FForm->Init(); }
  void SetDesignedPosition() override { FForm->SetDesignedPosition(); }
  void ShowModal() override { FForm->ShowModal(); }
  void ShowModeless(bool AppWindow) override {
    // Ownership is reversed: the link gives up the form and the form takes the link in FLink; when
    // the modeless window frees itself on close it frees the link, whose destructor then leaves
    // the form alone.
    FOwnsForm = false;
    FForm->FLink.reset(this);
    FForm->ShowModeless(AppWindow);
  }
  void Close() override { FForm->Close(); }
  void SetMessageText(const String& Text, bool IsHint) override { FForm->SetMessageText(Text, IsHint); }

private:
  TvqrPreviewForm* FForm;
  bool FOwnsForm = true;
};

}  // namespace

IvqrPreviewWindow* vqrNewPreviewWindow(TvqrReport*) {
  // The form is owned by Application and wrapped in a link that deletes it unless ShowModeless
  // runs; the report argument is not used.
  return new TvqrPreviewWindowLink(new TvqrPreviewForm(Application));
}
