// AppWindowsTest.cpp - the program's real start-up on a copy of the sample database (offscreen),
// driven through its windows as a user would: first activation, the colour type menu, the search
// panel with the navigator, the price list, the edit actions; and every window as a PNG.
#include "app/tests/AppWindowsFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <QApplication>
#include <QImage>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWindow>

#include "app/ABOUT.h"
#include "app/AppMessageBoxes.h"
#include "app/DM_MAIN.h"
#include "app/SA_Find.h"
#include "app/SA_Main.h"
#include "app/SA_OrdAdd.h"
#include "app/SD_LKMRec.h"
#include "app/SD_NewMat.h"
#include "app/SampleDatabase.h"
#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/DBGridZk.h"
#include "gridlib/grid/DBGridZkFindDlgs.h"
#include "gridlib/grid/DBLookupZk.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"

namespace fs = std::filesystem;

namespace {


// Every component the windows look up by name, with its class; "pending" marks the ones whose
// class is still being built (they join the form text with it).
struct TFormPart {
  const char* Form;
  const char* Name;
  const char* Class;
  bool Pending = false;
};

const TFormPart kFormParts[] = {
    {"SAMAIN", "ImageTop", "TImage"},
    {"SAMAIN", "PageControl1", "TPageControl"},
    {"SAMAIN", "Panel2", "TPanel"},
    {"SAMAIN", "DBNavigatorColor", "TDBNavigator"},
    {"SAMAIN", "DBNavigatorOrd", "TDBNavigator"},
    {"SAMAIN", "DBNavigatorOrdTop", "TDBNavigator"},
    {"SAMAIN", "DBNavigatorLKMRec", "TDBNavigator"},
    {"SAMAIN", "MaskEditNM", "TMaskEdit"},
    {"SAMAIN", "ShapeFlt1", "TShape"},
    {"SAMAIN", "ShapeColor", "TShape"},
    {"SAMAIN", "bbtnCalc", "TBitBtn"},
    {"SAMAIN", "bbtnOrd", "TBitBtn"},
    {"SAMAIN", "rbtnCh1", "TRadioButton"},
    {"SAMAIN", "PageControlRecipe", "TPageControl"},
    {"SAMAIN", "ToolButtonRecipe", "TToolButton"},
    {"SAMAIN", "PopupMenuPrice", "TPopupMenu"},
    {"SAMAIN", "DBGridZkColor", "TDBGridZk"},
    {"SAMAIN", "DBGridZkColorRec", "TDBGridZk"},
    {"SAMAIN", "DBGridZkColorRecA", "TDBGridZk"},
    {"SAMAIN", "DBGridZkOrd", "TDBGridZk"},
    {"SAMAIN", "DBGridZkOrdTop", "TDBGridZk"},
    {"SAMAIN", "DBGridZkOrdRec", "TDBGridZk"},   // inside the row detail panel
    {"SAMAIN", "DBGridZkOrdRec3", "TDBGridZk"},
    {"SAMAIN", "DBGridZkLKMRec", "TDBGridZk"},
    {"SAMAIN", "DBNumberEditZkX", "TDBNumberEditZk"},
    {"SAMAIN", "DBNumberEditZkPrice1", "TDBNumberEditZk"},
    {"SAMAIN", "DBNumberEditZkPrice2", "TDBNumberEditZk"},
    {"SAMAIN", "DBLookupComboboxZkColorTP", "TDBLookupComboboxZk"},
    {"SAMAIN", "DBLookupComboboxZkBase", "TDBLookupComboboxZk"},
    {"SAMAIN", "DBLookupComboboxZkBaseA1", "TDBLookupComboboxZk"},
    {"SAMAIN", "DBLookupComboboxZkBaseA2", "TDBLookupComboboxZk"},
    {"SAMAIN", "DBEditZkColorNM", "TDBEditZk"},
    {"SAMAIN", "DBEditZkColorTP", "TDBEditZk"},
    {"SAMAIN", "DBEditZkOrdNUM", "TDBEditZk"},
    {"SAMAIN", "DBDateTimeEditZkOrdDT", "TDBDateTimeEditZk"},
    {"SAMAIN", "DBEditZkOrdComment", "TDBEditZk"},
    {"SAMAIN", "DBNumberEditZkOrdSAM", "TDBNumberEditZk"},
    {"SAMAIN", "DBNumberEditZkOrdSCOST", "TDBNumberEditZk"},
    {"SAMAIN", "DBNumberEditZkOrdTotal", "TDBNumberEditZk"},
    {"SAMAIN", "DBNumberEditZkRecPrice", "TDBNumberEditZk"},
    {"SAMAIN", "DBNumberEditZkRecCostA", "TDBNumberEditZk"},
    {"SAFind", "BtnNext", "TButton"},
    {"SAFind", "StaticTextCount", "TStaticText"},
    {"SAOrdAdd", "rbtnCh1", "TRadioButton"},
    {"SAOrdAdd", "DBLookupComboboxZkOrd", "TDBLookupComboboxZk"},
    {"SDLKMREC", "EditLKMRecNM", "TEdit"},
    {"SDLKMREC", "DBLookupComboBoxLKMRec", "TDBLookupComboboxZk"},
    {"SDLKMREC", "DBNumberEditP1", "TDBNumberEditZk"},
    {"SDNewMat", "EditName", "TEdit"},
    {"SDNewMat", "DBLookupComboboxZkLKMTP", "TDBLookupComboboxZk"},
    {"AboutBox", "ProgramIcon", "TImage"},
    {"DM", "MTLKM", "TMemTableZk"},
};

TEST_F(AppWindows, EveryNameTheWindowsLookUpHasItsClassOrIsPending) {
  std::string Pending;
  for (const TFormPart& Part : kFormParts) {
    TComponent* Form = Application->FindComponent(Utf8ToString(Part.Form));
    ASSERT_NE(Form, nullptr) << Part.Form;
    TComponent* Found = Form->FindComponent(Utf8ToString(Part.Name));
    if (Part.Pending && !Found) {
      Pending += std::string(" ") + Part.Form + "." + Part.Name + ":" + Part.Class;
      continue;
    }
    ASSERT_NE(Found, nullptr) << Part.Form << "." << Part.Name;
    EXPECT_EQ(StringToUtf8(Found->ClassName()), Part.Class) << Part.Form << "." << Part.Name;
  }
  RecordProperty("pending", Pending);
}

// The picture strip over the pages from the start, the pages under it down to the bottom; the
// same after the window was made smaller (it scrolls them) and given its size back.
TEST_F(AppWindows, TheMainWindowKeepsItsLayoutFromTheStartThroughResizes) {
  auto Layout = [] {
    return std::pair(SAMAIN->ImageTop->BoundsRect(), SAMAIN->PageControl1->BoundsRect());
  };
  const auto Start = Layout();
  EXPECT_EQ(Start.first, Rect(0, 0, 1214, 64));
  EXPECT_EQ(Start.second, Rect(0, 64, 1214, 817));
  SAMAIN->SetClientSize(900, 600);
  Application->ProcessMessages();
  EXPECT_EQ(Layout().first, Rect(0, 0, 1214, 64)) << "smaller: the designed size, scrolled";
  EXPECT_EQ(Layout().second, Rect(0, 64, 1214, 817));
  SAMAIN->SetClientSize(1300, 900);
  Application->ProcessMessages();
  EXPECT_EQ(Layout().first, Rect(0, 0, 1300, 64)) << "larger: filled";
  EXPECT_EQ(Layout().second, Rect(0, 64, 1300, 900));
  SAMAIN->SetClientSize(1214, 817);
  Application->ProcessMessages();
  EXPECT_EQ(Layout(), Start);
}

TEST_F(AppWindows, StartUpCreatesTheWindowsInOrderAndTheFirstActivationOpensTheData) {
  const char* Order[] = {"SAMAIN", "AboutBox", "DM", "SDNewMat", "SAFind", "SAOrdAdd", "SDLKMREC"};
  ASSERT_EQ(Application->ComponentCount(), 7);
  for (int I = 0; I < 7; ++I) EXPECT_EQ(StringToUtf8(Application->Components(I)->Name()), Order[I]);
  EXPECT_EQ(Application->MainForm(), SAMAIN);
  EXPECT_EQ(SAMAIN->Caption(), u"Зорвель. Каталог ");
  EXPECT_EQ(Application->Title(), u"V o r e n t a");
  EXPECT_EQ(SAMAIN->ClientWidth(), 1214);
  EXPECT_EQ(SAMAIN->ClientHeight(), 817);
  EXPECT_EQ(DM->StartDirectory, SAMAIN->StartDirectory);

  EXPECT_FALSE(SAMAIN->FirstActivate);
  EXPECT_TRUE(DM->Color->Active());
  EXPECT_TRUE(DM->Ord->Active());
  EXPECT_TRUE(DM->LKMRec->Active());
  EXPECT_EQ(SAMAIN->PageControl1->ActivePage(), SAMAIN->TabSheetCatalog);
  // The navigators found the data module's sources although it was read after the window.
  EXPECT_EQ(SAMAIN->DBNavigatorColor->DataSource(), DM->DSColor);
  EXPECT_EQ(SAMAIN->DBNavigatorOrdTop->DataSource(), DM->DSOrdTop);
  // Swatch of the first colour in the order IND, NM (А 10-04, 14474460).
  EXPECT_EQ(ColourId(), 9);
  EXPECT_EQ(SAMAIN->ShapeColor->Brush()->Color(), TColor(14474460));

  // Later activations (the return from a dialog) do nothing.
  SAMAIN->FindNameCondition = u"kept";
  SAMAIN->Perform(CM_ACTIVATE, 0, 0);
  EXPECT_EQ(SAMAIN->FindNameCondition, u"kept");

  // The navigator moves the catalogue; the swatch follows; a colour without one shows the
  // button face.
  Click(SAMAIN->DBNavigatorColor->Buttons(nbNext));
  EXPECT_EQ(ColourId(), 8);
  EXPECT_EQ(SAMAIN->ShapeColor->Brush()->Color(), TColor(12632256));
  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(7), TLocateOptions()));
  EXPECT_EQ(SAMAIN->ShapeColor->Brush()->Color(), clBtnFace);
}

// The first activation's grid settings: styled grids copy, paste and select all only and never
// select whole columns; the catalogue and recipe grids are read-only; the order lines may only
// be edited; the order list keeps the settings it was made with.
TEST_F(AppWindows, FirstActivationStylesTheGrids) {
  const TDBGridZkEditActions CopyPasteAll = {geaCopyZk, geaPasteZk, geaSelectAllZk};
  const TDBGridZkAllowedOperations All = {alopInsertZk, alopUpdateZk, alopDeleteZk, alopAppendZk};
  const struct {
    TDBGridZk* Grid;
    bool Editing;
    TDBGridZkAllowedOperations Operations;
  } Cases[] = {
      {SAMAIN->DBGridZkColor, false, {}},           {SAMAIN->DBGridZkColorRec, false, {}},
      {SAMAIN->DBGridZkColorRecA, false, {}},       {SAMAIN->DBGridZkOrdTop, true, {alopUpdateZk}},
      {SAMAIN->DBGridZkOrdRec, true, {alopUpdateZk}}, {SAMAIN->DBGridZkLKMRec, true, {alopUpdateZk}},
      {SAMAIN->DBGridZkOrdRec3, true, All},
  };
  for (const auto& C : Cases) {
    const std::string Name = StringToUtf8(C.Grid->Name());
    EXPECT_EQ(C.Grid->EditActions(), CopyPasteAll) << Name;
    EXPECT_FALSE(C.Grid->AllowedSelections().Contains(gstColumnsAS)) << Name;
    EXPECT_TRUE(C.Grid->AllowedSelections().Contains(gstAllAS)) << Name;
    EXPECT_TRUE(C.Grid->Options().Contains(dgMultiSelect)) << Name;
    EXPECT_FALSE(C.Grid->Options().Contains(dgRowSelect)) << Name;
    EXPECT_TRUE(C.Grid->OptionsZk().Contains(dghDialogFind)) << Name;
    EXPECT_TRUE(C.Grid->OptionsZk().Contains(dghEnterAsTab)) << Name;
    EXPECT_TRUE(C.Grid->VertScrollBar()->Tracking()) << Name;
    EXPECT_TRUE(C.Grid->UseMultiTitle()) << Name;
    EXPECT_EQ(C.Grid->VTitleMargin(), 3) << Name;
    EXPECT_EQ(C.Grid->Options().Contains(dgEditing), C.Editing) << Name;
    EXPECT_EQ(C.Grid->AllowedOperations(), C.Operations) << Name;
  }
  EXPECT_FALSE(SAMAIN->DBGridZkOrd->Options().Contains(dgMultiSelect));
  EXPECT_TRUE(SAMAIN->DBGridZkOrd->Options().Contains(dgConfirmDelete));
  EXPECT_TRUE(SAMAIN->DBGridZkColor->Focused());

  // Column titles and widths from the form; the order lines' two-level amount titles.
  auto Column = [](TDBGridZk* Grid, const char16_t* Field) -> TColumnZk* {
    for (int I = 0; I < Grid->Columns()->Count(); ++I)
      if (Grid->Columns()->Items(I)->FieldName() == Field) return Grid->Columns()->Items(I);
    return nullptr;
  };
  EXPECT_EQ(Column(SAMAIN->DBGridZkColor, u"COLOR")->Width(), 41);
  EXPECT_EQ(Column(SAMAIN->DBGridZkColor, u"NM")->Width(), 122);
  EXPECT_EQ(Column(SAMAIN->DBGridZkColor, u"PRICE1")->Title()->Caption(), u"Цена осн.");
  EXPECT_FALSE(Column(SAMAIN->DBGridZkColor, u"lvLKMRecNM")->Visible());
  EXPECT_EQ(Column(SAMAIN->DBGridZkOrdRec, u"AM0")->Title()->Caption(),
            u"Количество, кг| расчетное ");
  EXPECT_EQ(Column(SAMAIN->DBGridZkOrdRec, u"AM")->Title()->Caption(), u"Количество, кг| фактич. ");
  EXPECT_EQ(SAMAIN->DBGridZkOrdRec->Parent(), SAMAIN->DBGridZkOrdTop->RowDetailPanelControl());
}

// The catalogue as painted: rows odd, even, odd in green-grey, white, green-grey; a colour
// column filled with the row's colour, the grid's own drawing where a colour has none.
// A recipe shows only its base line in bold, wherever it stands.
TEST_F(AppWindows, StripesSwatchesAndBoldBaseLines) {
  TDBGridZk* G = SAMAIN->DBGridZkColor;
  TBitmap Picture;
  RenderControl(G, Picture);
  const TRect Insets = G->NonClientInsets();
  auto Pixel = [&](int Col, int Row) {
    const TRect R = G->CellScreenRect(Col, Row);
    return Picture.PixelRGB(Insets.Left + R.Right - 3, Insets.Top + R.Bottom - 3);
  };
  // Column 1 is the swatch, 2 the name; rows 1..3 the first three colours (the first is
  // current and focused: its name cell keeps the highlight, so the stripes show in row 2 on).
  EXPECT_EQ(Pixel(2, 2), ColorToRGB(clWhite));
  EXPECT_EQ(Pixel(2, 3), ColorToRGB(TColor(14279129)));
  EXPECT_EQ(Pixel(3, 1), ColorToRGB(TColor(14279129)));
  EXPECT_EQ(Pixel(1, 1), ColorToRGB(TColor(14474460)));   // А 10-04
  EXPECT_EQ(Pixel(1, 3), ColorToRGB(TColor(8421631)));    // К 10-01
  // Н 30-01, the eighth row, has no colour: the cell keeps the row's stripe (even: white).
  EXPECT_EQ(Pixel(1, 8), ColorToRGB(clWhite));

  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(2), TLocateOptions()));   // К 12-05
  TDBGridZk* Rec = SAMAIN->DBGridZkColorRec;
  TDataSet* Lines = Rec->DataSource()->DataSet();
  ASSERT_EQ(Lines->RecordCount(), 2);
  std::vector<bool> Bold, Base;
  for (Lines->First(); !Lines->Eof(); Lines->Next()) {
    TFont Font;
    TColor Background = clWindow;
    Rec->OnGetCellParams()(Rec, Rec->Columns()->Items(0), &Font, Background, TGridDrawState());
    Bold.push_back(Font.Style().Contains(fsBold));
    Base.push_back(Lines->FieldByName(u"LKM_TP_ID")->AsInteger() == 1);
  }
  EXPECT_EQ(Bold, Base);
  EXPECT_EQ(std::count(Bold.begin(), Bold.end(), true), 1);
}

// Ctrl+F in a styled grid opens the grids' find dialog on that grid.
TEST_F(AppWindows, CtrlFOpensTheFindDialogOnTheGrid) {
  SAMAIN->DBGridZkColor->SetFocus();
  TCustomDBGridZk* Searched = nullptr;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    auto* Dialog = dynamic_cast<TDBGridZkFindDlg*>(Form);
    ASSERT_NE(Dialog, nullptr);
    Searched = Dialog->Grid();
    Click(Dialog->bCancel);
  });
  SimulateKeyPress(u'F', {ssCtrl});
  EXPECT_EQ(Searched, SAMAIN->DBGridZkColor);
}

// The order colour's recipe lines open under it while "+Р" is down, also after a move.
TEST_F(AppWindows, RecipeToggleShowsTheOrderLinesUnderTheOrderColour) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  Click(SAMAIN->ToolButtonRecipe);
  ASSERT_TRUE(SAMAIN->ToolButtonRecipe->Down());
  EXPECT_TRUE(SAMAIN->DBGridZkOrdTop->RowDetailPanel()->Visible());
  EXPECT_EQ(DM->OrdRec->RecordCount(), 3);
  DM->OrdTop->Next();
  EXPECT_TRUE(SAMAIN->DBGridZkOrdTop->RowDetailPanel()->Visible());
  Click(SAMAIN->ToolButtonRecipe);
  EXPECT_FALSE(SAMAIN->DBGridZkOrdTop->RowDetailPanel()->Visible());
  DM->OrdTop->Prior();
  EXPECT_FALSE(SAMAIN->DBGridZkOrdTop->RowDetailPanel()->Visible());
}

// The start-up gives scripts the window-system classes: a script makes a form.
TEST_F(AppWindows, StartUpGivesScriptsTheFormClasses) {
  TksScript Script;
  Script.AddRTTI();
  Script.SetText(u"function Made: String; var F: TForm; begin F := TForm.Create(Application); "
                 u"F.Caption := 'Окно'; Result := F.ClassName + ' ' + F.Caption; F.Free end; "
                 u"begin end.");
  ASSERT_TRUE(Script.Compile()) << StringToUtf8(Script.ErrorPos() + u" " + Script.ErrorMsg());
  EXPECT_EQ(VarToStr(Script.CallFunction(u"Made")), u"TForm Окно");
}

// Readable at the window's own size: every control the form places lies inside its parent,
// and the aligned panels of the orders tab come in the order the form gives them.
TEST_F(AppWindows, EveryControlLiesInsideItsParent) {
  std::function<void(TWinControl*)> Check = [&](TWinControl* Parent) {
    for (int I = 0; I < Parent->ControlCount(); ++I) {
      TControl* C = Parent->Controls(I);
      if (!C->Visible()) continue;
      EXPECT_LE(C->Left() + C->Width(), Parent->ClientWidth()) << StringToUtf8(C->Name());
      EXPECT_LE(C->Top() + C->Height(), Parent->ClientHeight()) << StringToUtf8(C->Name());
      if (auto* W = dynamic_cast<TWinControl*>(C); W && !dynamic_cast<TDBGridZk*>(C)) Check(W);
    }
  };
  for (TTabSheet* Sheet : {SAMAIN->TabSheetCatalog, SAMAIN->TabSheetOrders, SAMAIN->TabSheetPrice}) {
    SAMAIN->PageControl1->SetActivePage(Sheet);
    Application->ProcessMessages();
    Check(Sheet);
  }
  SAMAIN->PageControlRecipe->SetActivePage(SAMAIN->PageControlRecipe->Pages(1));
  Check(SAMAIN->PageControlRecipe->Pages(1));
  // The dialogs too, each at the size it shows at.
  for (TCustomForm* Dialog : std::initializer_list<TCustomForm*>{AboutBox, SDNewMat, SAFind,
                                                                 SAOrdAdd, SDLKMREC}) {
    SCOPED_TRACE(StringToUtf8(Dialog->Name()));
    Dialog->Show();
    Application->ProcessMessages();
    Check(Dialog);
    Dialog->Hide();
  }
  auto* Bar = dynamic_cast<TControl*>(SAMAIN->FindComponent(u"ToolBarOrdTop"));
  auto* Head = dynamic_cast<TControl*>(SAMAIN->FindComponent(u"PanelOrdHead"));
  ASSERT_TRUE(Bar && Head);
  EXPECT_LE(Bar->Top(), 1);   // inside the panel's bevel
  EXPECT_EQ(Head->Top(), Bar->Top() + Bar->Height());
  // The price list's columns share the grid's width instead of running past it.
  TDBGridZk* Prices = SAMAIN->DBGridZkLKMRec;
  int Columns = 0;
  for (int I = 0; I < Prices->Columns()->Count(); ++I)
    if (Prices->Columns()->Items(I)->Visible()) Columns += Prices->Columns()->Items(I)->Width();
  EXPECT_LE(Columns, Prices->ClientWidth());
}

TEST_F(AppWindows, ColourTypeMenuAndModeSwitch) {
  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(1), TLocateOptions()));
  SAMAIN->MenuColorNone->Click();
  EXPECT_EQ(Scalar(u"SELECT COLOR_TP_ID FROM DS_COLOR WHERE ID=1").AsInteger(), 0);
  EXPECT_TRUE(DM->Color->FieldByName(u"lvCOLOR_TP_NM")->AsString().empty());
  SAMAIN->MenuColorExterior->Click();
  EXPECT_EQ(Scalar(u"SELECT COLOR_TP_ID FROM DS_COLOR WHERE ID=1").AsInteger(), 2);

  Click(SAMAIN->rbtnCh1);
  EXPECT_EQ(DM->DSColorRec->DataSet(), DM->ColorRec1);
  EXPECT_EQ(DM->DSColorCostA->DataSet(), DM->ColorCostA1);
  Click(SAMAIN->rbtnCh2);
  EXPECT_EQ(DM->DSColorRec->DataSet(), DM->ColorRec2);
}

// The quantity typed with a point or a comma, the calculation, and the colour into a new order:
// the orders tab comes to the front with the new order first.
TEST_F(AppWindows, QuantityCalculationAndPutIntoANewOrder) {
  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(1), TLocateOptions()));
  for (const char16_t* Typed : {u"12.5", u"12,5"}) {
    SAMAIN->DBNumberEditZkX->SetFocus();
    SAMAIN->DBNumberEditZkX->SetText(String());
    SimulateTyping(Typed);
    Click(SAMAIN->bbtnCalc);   // leaving the editor calculates too
    EXPECT_DOUBLE_EQ(SAMAIN->Quantity().AsDouble(), 12.5) << StringToUtf8(Typed);
    EXPECT_DOUBLE_EQ(DM->ColorCost2->FieldByName(u"SUM_AMX")->AsFloat(), 12.5);
  }
  SimulateTyping(u"x");   // letters are refused by the number edit (focus is on the button)
  const int Orders = DM->Ord->RecordCount();
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    ASSERT_EQ(Form, SAOrdAdd);
    Click(SAOrdAdd->BtnOk);
  });
  Click(SAMAIN->bbtnOrd);
  EXPECT_EQ(SAMAIN->PageControl1->ActivePage(), SAMAIN->TabSheetOrders);
  EXPECT_EQ(DM->Ord->RecordCount(), Orders + 1);
  EXPECT_DOUBLE_EQ(DM->OrdTop->FieldByName(u"AM")->AsFloat(), 12.5);
  EXPECT_EQ(Trim(SAMAIN->DBNumberEditZkOrdSAM->Text()), u"12,5");   // kilograms keep decimals

  // Cancelled: nothing is written, the catalogue tab stays in front.
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetCatalog);
  TCustomForm::SetModalHookForTests([&](TCustomForm*) { Click(SAOrdAdd->BtnCancel); });
  Click(SAMAIN->bbtnOrd);
  EXPECT_EQ(SAMAIN->PageControl1->ActivePage(), SAMAIN->TabSheetCatalog);
  EXPECT_EQ(DM->Ord->RecordCount(), Orders + 1);

  // Refused by the data module (no base line, so no cost in base-mass mode): the dialog
  // closes and the catalogue stays in front.
  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(4), TLocateOptions()));
  Click(SAMAIN->rbtnCh1);
  Answerer->MessageAnswers.push_back(mrOk);   // the notice saying why
  TCustomForm::SetModalHookForTests([&](TCustomForm*) { Click(SAOrdAdd->BtnOk); });
  Click(SAMAIN->bbtnOrd);
  EXPECT_FALSE(SAOrdAdd->Visible());
  EXPECT_EQ(SAMAIN->PageControl1->ActivePage(), SAMAIN->TabSheetCatalog);
  EXPECT_EQ(DM->Ord->RecordCount(), Orders + 1);
}

// "Дополнить заказ" enables the order combo box; the colour goes into the order chosen there.
TEST_F(AppWindows, PutIntoAnOrderChosenInTheComboBox) {
  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(2), TLocateOptions()));
  SAMAIN->DBNumberEditZkX->SetValue(Variant(3.0));
  const int Colours = Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP WHERE ORD_ID=1").AsInteger();
  bool WasEnabled = true;
  TCustomForm::SetModalHookForTests([&](TCustomForm*) {
    WasEnabled = SAOrdAdd->DBLookupComboboxZkOrd->Enabled();
    Click(SAOrdAdd->rbtnCh2);
    EXPECT_TRUE(SAOrdAdd->DBLookupComboboxZkOrd->Enabled());
    SAOrdAdd->DBLookupComboboxZkOrd->SetKeyValueProp(Variant(1));
    EXPECT_EQ(SAOrdAdd->DBLookupComboboxZkOrd->Text(), u"1");
    Click(SAOrdAdd->BtnOk);
  });
  Click(SAMAIN->bbtnOrd);
  EXPECT_FALSE(WasEnabled);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP WHERE ORD_ID=1").AsInteger(), Colours + 1);
  EXPECT_EQ(SAMAIN->PageControl1->ActivePage(), SAMAIN->TabSheetOrders);
}

TEST_F(AppWindows, SearchPlacesTheNavigatorAndWalksTheHits) {
  Click(SAMAIN->CheckBoxNM);
  ASSERT_TRUE(SAMAIN->MaskEditNM->Enabled());
  ASSERT_TRUE(SAMAIN->MaskEditNM->Focused());
  SimulateTyping(u"к");   // upper-cased by the mask edit
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_TRUE(SAMAIN->BtnSearch->Focused());

  std::vector<int> Visited;
  TPoint Placed;
  String CountLine;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    ASSERT_EQ(Form, SAFind);
    Placed = {Form->Left(), Form->Top()};
    CountLine = SAFind->StaticTextCount->Caption();
    EXPECT_TRUE(SAFind->BtnNext->Focused());
    for (int I = 0; I < 4; ++I) {
      Click(SAFind->BtnNext);
      Visited.push_back(ColourId());
    }
    Click(SAFind->BtnDone);
  });
  Click(SAMAIN->BtnSearch);
  EXPECT_EQ(SAMAIN->FindNameCondition, u"(MID(NM,1,1) LIKE :Code1 ESCAPE '\\')");
  EXPECT_EQ(CountLine, u"Найдено: 4 записей");
  // Placed from the main window's frame; the window system may shift either frame by its
  // border (offscreen: up to 2 pixels), the X-server test checks it on a real screen.
  EXPECT_NEAR(Placed.X, SAMAIN->Left() + SAMAIN->Panel2->Left() + 10, 3);
  EXPECT_NEAR(Placed.Y, SAMAIN->Top() + SAMAIN->ImageTop->Height() + 35, 3);
  // Hits in the order IND, NM: К 10-01, К 12-05, К 20-11, К 21-12; round to the first.
  EXPECT_EQ(Visited, (std::vector<int>{2, 5, 6, 1}));
  EXPECT_FALSE(SAFind->Visible());
}

TEST_F(AppWindows, FilterMarksTheUsedCriterionAndCancelShowsEverything) {
  const int Listed = DM->Color->RecordCount();
  Click(SAMAIN->CheckBoxNM);
  SimulateTyping(u"Л");
  Click(SAMAIN->BtnFilter);
  EXPECT_EQ(DM->Color->RecordCount(), 1);
  EXPECT_EQ(SAMAIN->ShapeFlt1->Pen()->Color(), kCriterionUsed);
  EXPECT_EQ(SAMAIN->ShapeFlt2->Pen()->Color(), kCriterionUnused);

  Click(SAMAIN->BtnCancelFilter);
  EXPECT_FALSE(SAMAIN->CheckBoxNM->Checked());
  EXPECT_FALSE(SAMAIN->MaskEditNM->Enabled());
  EXPECT_EQ(SAMAIN->ShapeFlt1->Pen()->Color(), kCriterionUnused);
  // Every colour, also those whose recipe does not add up to 100 %.
  EXPECT_EQ(DM->Color->RecordCount(), 9);
  EXPECT_GT(DM->Color->RecordCount(), Listed);
}

// The type criterion: its box enables the type list; a filter keeps the colours of that type.
TEST_F(AppWindows, FilterByTheTypeChosenInTheList) {
  Click(SAMAIN->CheckBoxColorTP);
  ASSERT_TRUE(SAMAIN->DBLookupComboboxZkColorTP->Enabled());
  EXPECT_TRUE(SAMAIN->DBLookupComboboxZkColorTP->Focused());
  SAMAIN->DBLookupComboboxZkColorTP->SetKeyValueProp(Variant(3));
  EXPECT_EQ(SAMAIN->DBLookupComboboxZkColorTP->Text(), u"Универсальная");
  Click(SAMAIN->BtnFilter);
  const int Universal =
      Scalar(u"SELECT COUNT(*) FROM DS_COLOR WHERE COLOR_TP_ID=3 AND ROUND(AM,2)=100").AsInteger();
  ASSERT_GT(Universal, 0);
  EXPECT_EQ(DM->Color->RecordCount(), Universal);
  EXPECT_EQ(SAMAIN->ShapeFlt2->Pen()->Color(), kCriterionUsed);
  Click(SAMAIN->BtnCancelFilter);
  EXPECT_FALSE(SAMAIN->DBLookupComboboxZkColorTP->Enabled());
  EXPECT_TRUE(SAMAIN->DBLookupComboboxZkColorTP->KeyValue().IsNull());
}

// A base chosen in the recipe's list reprices the colour; leaving the list posts the change
// and keeps the colour in edit. Leaving it with nothing changed leaves the colour browsing.
TEST_F(AppWindows, BaseChosenInTheListRepricesAndIsPostedOnLeaving) {
  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(1), TLocateOptions()));
  SAMAIN->DBLookupComboboxZkBase->SetFocus();
  SAMAIN->bbtnCalc->SetFocus();
  EXPECT_EQ(DM->Color->State(), dsBrowse);
  SAMAIN->DBLookupComboboxZkBase->SetFocus();
  SAMAIN->DBLookupComboboxZkBase->SetKeyValueProp(Variant(2));
  EXPECT_EQ(DM->Color->FieldByName(u"BASE_ID")->AsInteger(), 2);
  EXPECT_DOUBLE_EQ(DM->Color->FieldByName(u"PRICE1")->AsFloat(), 150);
  SAMAIN->bbtnCalc->SetFocus();
  EXPECT_EQ(Scalar(u"SELECT PRICE1 FROM DS_COLOR WHERE ID=1").AsDouble(), 150);
  EXPECT_TRUE(IsDataSetEditing(DM->Color));
}

// The base list's next product taken by Down and Return, as a user does: closing the list posts
// the colour, whose post asks the box to write the base again. The base, its recipe line and
// the price the recipe as written gives are stored once, and the colour stays in edit.
TEST_F(AppWindows, BaseTakenFromTheDroppedListByKeysIsStoredOnce) {
  ASSERT_TRUE(DM->Color->Locate(u"ID", Variant(2), TLocateOptions()));
  auto* Base = SAMAIN->DBLookupComboboxZkBase;
  Base->SetFocus();
  Base->DropDown();
  ASSERT_TRUE(Base->ListVisible());
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_FALSE(Base->ListVisible());
  EXPECT_TRUE(Answerer->Messages.empty());
  EXPECT_EQ(Scalar(u"SELECT BASE_ID FROM DS_COLOR WHERE ID=2").AsInteger(), 2);
  EXPECT_EQ(Scalar(u"SELECT LKM_REC_ID FROM DS_COLOR_REC WHERE COLOR_ID=2 AND LKM_TP_ID=1")
                .AsInteger(), 2);
  const double Recipe = Scalar(u"SELECT ROUND(SUM(cr.AM * lr.PRICE1 / 100)) FROM DS_COLOR_REC cr "
                               u"LEFT JOIN DS_LKM_REC lr ON lr.ID = cr.LKM_REC_ID "
                               u"WHERE cr.COLOR_ID = 2").AsDouble();
  EXPECT_EQ(Scalar(u"SELECT PRICE1 FROM DS_COLOR WHERE ID=2").AsDouble(), Recipe);
  EXPECT_DOUBLE_EQ(DM->Color->FieldByName(u"PRICE1")->AsFloat(), Recipe);
  EXPECT_TRUE(IsDataSetEditing(DM->Color));
}

TEST_F(AppWindows, PriceListDialogDeletionAndRecalculation) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetPrice);
  ASSERT_TRUE(DM->LKMRec->Locate(u"ID", Variant(2), TLocateOptions()));
  // Edit the product: the remark changes, the price and group stay as they were.
  const Variant Price = DM->LKMRec->FieldByName(u"PRICE1")->Value();
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    ASSERT_EQ(Form, SDLKMREC);
    EXPECT_EQ(SDLKMREC->EditLKMRecNM->Text(), u"Эмаль ПФ база A 2,7 кг");
    SDLKMREC->EditLKMRecComment->SetFocus();
    SimulateTyping(u"новая");
    Click(SDLKMREC->BtnApply);
  });
  Click(SAMAIN->ToolButtonLKMEdit);
  EXPECT_EQ(SAMAIN->PageControl1->ActivePage(), SAMAIN->TabSheetPrice);
  EXPECT_EQ(StringToUtf8(Scalar(u"SELECT COMMENT FROM DS_LKM_REC WHERE ID=2").AsString()), "новая");
  EXPECT_EQ(Scalar(u"SELECT PRICE1 FROM DS_LKM_REC WHERE ID=2").AsDouble(), Price.AsDouble());

  // Product 1 is used by recipes: the notice names the colour and nothing is deleted.
  ASSERT_TRUE(DM->LKMRec->Locate(u"ID", Variant(1), TLocateOptions()));
  Answerer->MessageAnswers = {mrYes, mrOk};
  SAMAIN->MenuLKMDelete->Click();
  ASSERT_EQ(Answerer->Messages.size(), 2u);
  EXPECT_EQ(Answerer->Messages[0].Text, u"Удалить материал ?");
  EXPECT_EQ(StringToUtf8(Answerer->Messages[1].Text).rfind("Невозможно удалить.", 0), 0u);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_LKM_REC WHERE ID=1").AsInteger(), 1);

  Answerer->MessageAnswers = {mrOk};
  Click(SAMAIN->BtnRecalcCatalog);
  ASSERT_EQ(Answerer->Messages.size(), 3u);
  EXPECT_EQ(Answerer->Messages[2].Text, u"   Каталог   изменен    ");
}

// "Прайс отчеты" opens the price report menu at the mouse; its PDF entry exports the colour
// price list into Report/ under the start-up folder (told when the file could not be written).
TEST_F(AppWindows, PriceReportMenuAtTheMouse) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetPrice);
  TPoint Shown{-1, -1}, Cursor{-2, -2};
  TPopupMenu::SetChooser([&](TPopupMenu* Menu, TPoint At) -> TMenuItem* {
    EXPECT_EQ(Menu, SAMAIN->PopupMenuPrice);
    Shown = At;
    Cursor = Mouse->CursorPos();   // the export's dialogs move it later
    return SAMAIN->MenuPriceColorPdf;
  });
  // The PDF options dialog answered OK, the save dialog taking the proposed name.
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) { Form->SetModalResult(mrOk); });
  Answerer->FileAnswers.push_back([](TFileDialogRequest& R) {
    R.Files = {R.FileName};
    return true;
  });
  SetCursorPos(300, 200);
  Click(SAMAIN->BtnPriceReports2);
  TCustomForm::SetModalHookForTests(nullptr);
  TPopupMenu::SetChooser(nullptr);
  EXPECT_EQ(Shown.X, Cursor.X);
  EXPECT_EQ(Shown.Y, Cursor.Y);
  EXPECT_TRUE(Answerer->Messages.empty());
  int Files = 0;
  for (const auto& E : fs::directory_iterator(Dir / "Report"))
    Files += E.path().extension() == ".pdf";
  EXPECT_EQ(Files, 1);
}

// The calculate button's caption turns blue under the mouse and black when it leaves.
TEST_F(AppWindows, HoverColoursTheCaption) {
  SimulateMouseMove(SAMAIN->bbtnCalc->ClientToScreen({5, 5}));
  EXPECT_EQ(SAMAIN->bbtnCalc->Font()->Color(), TColor(16711680));
  SimulateMouseMove(SAMAIN->rbtnCh1->ClientToScreen({5, 5}));
  EXPECT_EQ(SAMAIN->bbtnCalc->Font()->Color(), clBlack);
}

TEST_F(AppWindows, CopyActsOnlyInAFocusedEdit) {
  Click(SAMAIN->CheckBoxNM);
  ASSERT_TRUE(SAMAIN->MaskEditNM->Focused());
  SAMAIN->EditCopy1->Update();
  EXPECT_TRUE(SAMAIN->EditCopy1->Enabled());
  SAMAIN->bbtnCalc->SetFocus();
  SAMAIN->EditCopy1->Update();
  EXPECT_FALSE(SAMAIN->EditCopy1->Enabled());
}

TEST_F(AppWindows, ProductDialogWithoutNameOrGroupShowsBothNotices) {
  Answerer->MessageAnswers = {mrOk, mrOk};
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    Click(SDLKMREC->BtnApply);
    EXPECT_EQ(Form->ModalResult(), mrNone);   // stays open
    Click(SDLKMREC->BtnCancel);
  });
  SAMAIN->MenuLKMAdd->Click();
  ASSERT_EQ(Answerer->Messages.size(), 2u);
  EXPECT_EQ(Answerer->Messages[0].Text, u"Не определено наименование");
  EXPECT_EQ(Answerer->Messages[1].Text, u"Не определена группа");
  EXPECT_EQ(DM->MaterialDialogMode, 0);
  EXPECT_EQ(SAMAIN->PageControl1->ActivePage(), SAMAIN->TabSheetPrice);
}

// Numbers typed into a grid cell with a point or a comma both give the value; letters are
// refused; the extra payment's amount is posted with the row.
TEST_F(AppWindows, GridCellTakesPointAndCommaAndRefusesLetters) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  TDBGridZk* G = SAMAIN->DBGridZkOrdRec3;
  for (const char16_t* Typed : {u"2.5", u"2,5", u"2x,5"}) {
    DM->OrdRec3->First();
    G->SetFocus();
    G->SetCol(2);   // AM
    SimulateKeyPress(VK_F2);
    for (int I = 0; I < 8; ++I) SimulateKeyPress(VK_BACK);
    SimulateTyping(Typed);
    SimulateKeyPress(VK_DOWN);   // leaves the row: posts
    EXPECT_FALSE(IsDataSetEditing(DM->OrdRec3)) << StringToUtf8(Typed);
    DM->OrdRec3->First();
    EXPECT_DOUBLE_EQ(DM->OrdRec3->FieldByName(u"AM")->AsFloat(), 2.5) << StringToUtf8(Typed);
  }
}

// The order list's date cell editor shows a whole date beside its calendar button, in the
// grid's font: its text fits the editor's text area, so no digit scrolls out of view.
TEST_F(AppWindows, OrderDateEditorShowsTheWholeDate) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  TDBGridZk* G = SAMAIN->DBGridZkOrd;
  G->SetFocus();
  G->SetSelectedField(DM->Ord->FieldByName(u"DT"));
  DM->Ord->Edit();
  DM->Ord->FieldByName(u"DT")->SetAsDateTime(EncodeDate(2026, 12, 14));
  SimulateKeyPress(VK_F2);
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  ASSERT_EQ(Edit->Text(), u"14.12.2026");
  ASSERT_GT(Edit->ButtonsWidth(), 0) << "the calendar button";
  TCanvas* Canvas = G->Canvas();
  Canvas->Font()->Assign(Edit->Font());
  EXPECT_GE(Edit->EditTextRect().Width(), Canvas->TextWidth(Edit->Text()) + 2);
  SimulateKeyPress(VK_ESCAPE);
  DM->Ord->Cancel();
}

// ===== database files that are missing, no database or locked ================================

// Simulated input bypasses the platform's event delivery, which hands a handler's exception to
// the exception display: this does the same.
void AsFromTheWindowSystem(const std::function<void()>& Input) {
  try {
    Input();
  } catch (const Exception& E) {
    Application->HandleException(Application, E);
  }
}

// The windows made again over whatever DATA/vorenta.data now is.
void RestartWindows() {
  DestroyAppWindows();
  CreateAppWindows();
  SAMAIN->Show();
  Application->ProcessMessages();
}

// A missing file, an empty one or one that is no database: the connection box names the file
// and the reason on its second line and is the only box; the main window comes up empty with
// its columns titled as the form defines them; changing tabs tells nothing more, a refresh by
// hand tells its one error, and the program ends cleanly (the fixture's tear-down).
TEST_F(AppWindows, MissingOrForeignDatabaseFileLeavesAnEmptyWorkingWindow) {
  const struct {
    const char* Name;
    std::string Content;
    bool Exists;
    const char16_t* Reason;
  } Cases[] = {
      {"missing", "", false, u"Не удаётся открыть файл базы данных"},
      {"empty", "", true, u"Файл пуст или не является базой данных этой программы"},
      {"no database", std::string(4096, 'x'), true, u"Файл не является базой данных"},
  };
  for (const auto& C : Cases) {
    fs::remove("DATA/vorenta.data");
    if (C.Exists) std::ofstream("DATA/vorenta.data") << C.Content;
    Answerer->Messages.clear();
    Answerer->MessageAnswers = {mrOk, mrOk, mrOk, mrOk};
    RestartWindows();
    ASSERT_EQ(Answerer->Messages.size(), 1u) << C.Name << ":\n" << Told();
    const std::string First = StringToUtf8(Answerer->Messages[0].Text);
    EXPECT_EQ(First.rfind("Ошибка подключения к базе данных! \n ", 0), 0u) << First;
    EXPECT_NE(First.find(StringToUtf8(C.Reason)), std::string::npos) << First;
    EXPECT_NE(First.find("DATA/vorenta.data"), std::string::npos) << First;
    EXPECT_TRUE(SAMAIN->Visible()) << C.Name;
    EXPECT_FALSE(DM->Color->Active()) << C.Name;
    auto Titles = [](TDBGridZk* Grid) {
      TDBGridColumnsZk* Columns = Grid->Columns();
      std::string Shown;
      for (int I = 0; I < Columns->Count(); ++I)
        if (Columns->Items(I)->Visible())
          Shown += StringToUtf8(Columns->Items(I)->Title()->Caption()) + "|";
      return Shown;
    };
    EXPECT_EQ(Titles(SAMAIN->DBGridZkColor), "Цвет|Наименование|Цена осн.|Цена альт.|") << C.Name;
    // The recipe grids have no columns of their own: they show the fields the module defines.
    for (TDBGridZk* Recipe : {SAMAIN->DBGridZkColorRec, SAMAIN->DBGridZkColorRecA}) {
      EXPECT_EQ(Titles(Recipe), "Тип|Материал|%|Количество, кг|Цена|") << C.Name;
      EXPECT_EQ(Recipe->ColCount() + Recipe->ContraColCount() - Recipe->IndicatorOffset(), 5)
          << C.Name;
    }
    for (TTabSheet* Page : {SAMAIN->TabSheetOrders, SAMAIN->TabSheetPrice, SAMAIN->TabSheetCatalog})
      SAMAIN->PageControl1->SetActivePage(Page);
    EXPECT_EQ(Answerer->Messages.size(), 1u) << C.Name << ":\n" << Told();
    // "Обновить" tells the start-up box again, naming the file and what is wrong with it.
    AsFromTheWindowSystem([] { Click(SAMAIN->ToolButtonColorRefresh); });
    ASSERT_EQ(Answerer->Messages.size(), 2u) << C.Name;
    EXPECT_EQ(Answerer->Messages[1].Text, Answerer->Messages[0].Text) << C.Name;
    EXPECT_EQ(Answerer->Messages[1].Caption, Answerer->Messages[0].Caption) << C.Name;
    EXPECT_EQ(Answerer->Messages[1].Type, Answerer->Messages[0].Type) << C.Name;
  }
}

// A damaged catalogue table: the file is told as damaged, the orders and the price list still
// open and work.
// An order whose totals SQL summed over a line holding text (the other lines' total) shows
// them pale red, as a value read as empty; another order's whole totals are not marked.
TEST_F(AppWindows, OrderTotalsOverALineHoldingTextStandOut) {
  DestroyAppWindows();
  {
    TADOConnection Connection(nullptr);
    Connection.SetConnectionString(u"Data Source=DATA/vorenta.data");
    Connection.Open();
    Connection.Execute(u"UPDATE DR_ORD_REC SET AM = 'много' WHERE RID = 2");  // order 3
  }
  Answerer->MessageAnswers = {mrOk, mrOk, mrOk, mrOk};
  CreateAppWindows();
  SAMAIN->Show();
  Application->ProcessMessages();
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  TControl* const Totals[] = {SAMAIN->DBNumberEditZkOrdSAM, SAMAIN->DBNumberEditZkOrdSCOST,
                              SAMAIN->DBNumberEditZkOrdTotal};
  for (const int Order : {3, 2, 3}) {
    SCOPED_TRACE(Order);
    ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(Order), TLocateOptions()));
    Application->ProcessMessages();
    for (TControl* Total : Totals)
      EXPECT_EQ(Total->Color(), Order == 3 ? ReadAsEmptyColour : clWindow) << StringToUtf8(Total->Name());
  }
}

TEST_F(AppWindows, DamagedCatalogueLeavesTheOtherTabsWorking) {
  const int Root = Scalar(u"SELECT rootpage FROM sqlite_master WHERE name='DS_COLOR'").AsInteger();
  const int PageSize = Scalar(u"PRAGMA page_size").AsInteger();
  DestroyAppWindows();
  {
    std::fstream File("DATA/vorenta.data", std::ios::in | std::ios::out | std::ios::binary);
    File.seekp(std::streamoff(Root - 1) * PageSize);
    const std::string Garbage(PageSize, '\xA5');
    File.write(Garbage.data(), std::streamsize(Garbage.size()));
  }
  Answerer->MessageAnswers = {mrOk, mrOk};
  CreateAppWindows();
  SAMAIN->Show();
  Application->ProcessMessages();
  ASSERT_EQ(Answerer->Messages.size(), 1u);
  EXPECT_EQ(StringToUtf8(Answerer->Messages[0].Text).rfind("Файл базы данных повреждён", 0), 0u)
      << StringToUtf8(Answerer->Messages[0].Text);
  EXPECT_TRUE(DM->Ord->Active());
  EXPECT_EQ(DM->Ord->RecordCount(), 3);
  EXPECT_TRUE(DM->OrdTop->Active());
  EXPECT_TRUE(DM->LKMRec->Active());
  // An order still takes a remark.
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  DM->Ord->Edit();
  DM->Ord->FieldByName(u"COMMENT")->SetAsString(u"после сбоя");
  DM->Ord->Post();
  EXPECT_EQ(StringToUtf8(Scalar(u"SELECT COMMENT FROM DR_ORD WHERE ID=3").AsString()), "после сбоя");
}

// A write-protected database file: one notice at start, the catalogue shows, a change fails with
// a clear error and the file keeps its data.
TEST_F(AppWindows, WriteProtectedDatabaseIsToldOnceAndKeepsItsData) {
  DestroyAppWindows();
  fs::permissions("DATA/vorenta.data", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Answerer->Messages.clear();
  Answerer->MessageAnswers = {mrOk, mrOk, mrOk};
  CreateAppWindows();
  SAMAIN->Show();
  Application->ProcessMessages();
  ASSERT_EQ(Answerer->Messages.size(), 1u);
  EXPECT_EQ(StringToUtf8(Answerer->Messages[0].Text),
            "Файл базы данных открыт только для чтения: изменения не будут сохранены");
  ASSERT_TRUE(DM->Color->Active());
  const int Colours = DM->Color->RecordCount();
  EXPECT_GT(Colours, 0);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  DM->Ord->Edit();
  DM->Ord->FieldByName(u"COMMENT")->SetAsString(u"не сохранится");
  try {
    DM->Ord->Post();
    ADD_FAILURE() << "a write-protected file took a change";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(StringToUtf8(E.Message()).rfind("Файл базы данных открыт только для чтения", 0), 0u)
        << StringToUtf8(E.Message());
  }
  DM->Ord->Cancel();
  fs::permissions("DATA/vorenta.data", fs::perms::owner_write, std::filesystem::perm_options::add);
  EXPECT_NE(StringToUtf8(Scalar(u"SELECT COALESCE(COMMENT, '') FROM DR_ORD WHERE ID=3").AsString()),
            "не сохранится");
}

// A file another program keeps locked past the busy time: the post fails with a clear error,
// the order keeps its typed remark in edit, and the same Return posts it once the lock is gone.
TEST_F(AppWindows, LockedDatabaseKeepsTheEditForARetry) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  TADOConnection Other(nullptr);
  Other.SetConnectionString(DM->Connection->ConnectionString());
  Other.Open();
  Other.BeginTrans();
  Other.Execute(u"UPDATE DR_ORD SET NUM=NUM WHERE ID=1");   // holds the write lock
  Answerer->MessageAnswers = {mrOk};
  SAMAIN->DBEditZkOrdComment->SetFocus();
  SAMAIN->DBEditZkOrdComment->SelectAll();
  SimulateTyping(u"Петров");
  AsFromTheWindowSystem([] { SimulateKeyPress(VK_RETURN, {}, u'\r'); });
  ASSERT_EQ(Answerer->Messages.size(), 1u);
  EXPECT_EQ(StringToUtf8(Answerer->Messages[0].Text).rfind("База данных занята другой программой", 0),
            0u) << StringToUtf8(Answerer->Messages[0].Text);
  EXPECT_TRUE(IsDataSetEditing(DM->Ord));
  EXPECT_EQ(DM->Ord->FieldByName(u"COMMENT")->AsString(), u"Петров");

  Other.RollbackTrans();
  Other.Close();
  SAMAIN->DBEditZkOrdComment->SetFocus();
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(Answerer->Messages.size(), 1u);
  EXPECT_EQ(StringToUtf8(Scalar(u"SELECT COMMENT FROM DR_ORD WHERE ID=3").AsString()), "Петров");
}

// Rows another copy of the program deleted: a remark typed on a gone order and the delete of
// a gone order colour each tell once which record it was and what was typed; the data are read
// again without it, and the next key or move meets no box.
TEST_F(AppWindows, RowDeletedByAnotherCopyIsToldOnceAndLeavesTheList) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(2), TLocateOptions()));
  TADOConnection Other(nullptr);
  Other.SetConnectionString(DM->Connection->ConnectionString());
  Other.Open();
  Other.Execute(u"DELETE FROM DR_ORD WHERE ID=2");
  Answerer->MessageAnswers = {mrOk};
  SAMAIN->DBEditZkOrdComment->SetFocus();
  SAMAIN->DBEditZkOrdComment->SelectAll();
  SimulateTyping(u"Петров");
  AsFromTheWindowSystem([] { SimulateKeyPress(VK_RETURN, {}, u'\r'); });
  ASSERT_EQ(Answerer->Messages.size(), 1u) << Told();
  EXPECT_EQ(StringToUtf8(Answerer->Messages[0].Text),
            "Запись удалена из базы данных в другой копии программы: заказ № 2.\n"
            "Не сохранено: Примечание «Петров».\nДанные обновлены.");
  EXPECT_FALSE(IsDataSetEditing(DM->Ord) && DM->Ord->Modified());
  EXPECT_EQ(DM->Ord->RecordCount(), 2);
  EXPECT_FALSE(DM->Ord->Locate(u"ID", Variant(2), TLocateOptions()));
  SAMAIN->DBEditZkOrdComment->SetFocus();
  AsFromTheWindowSystem([] { SimulateKeyPress(VK_RETURN, {}, u'\r'); });
  AsFromTheWindowSystem([] { DM->Ord->Last(); });
  EXPECT_EQ(Answerer->Messages.size(), 1u) << Told();

  // Order 7's first colour, К 10-01, deleted elsewhere, then deleted here through the menu.
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  DM->OrdTop->First();
  ASSERT_EQ(DM->OrdTop->FieldByName(u"TID")->AsInteger(), 1);
  Other.Execute(u"DELETE FROM DR_ORD_TOP WHERE TID=1");
  Answerer->Messages.clear();
  Answerer->MessageAnswers = {mrYes, mrOk};
  AsFromTheWindowSystem([] { SAMAIN->MenuOrdTopDelete->Click(); });
  ASSERT_EQ(Answerer->Messages.size(), 2u) << Told();
  EXPECT_EQ(StringToUtf8(Answerer->Messages[1].Text),
            "Запись удалена из базы данных в другой копии программы: цвет К 10-01 заказа № 7.\n"
            "Данные обновлены.");
  EXPECT_EQ(DM->OrdTop->RecordCount(), 1);
  AsFromTheWindowSystem([] { DM->OrdTop->First(); });
  EXPECT_EQ(Answerer->Messages.size(), 2u) << Told();
}

// The search navigator is a tool window: the window manager gives it no frame (whose buttons it
// would choose itself); the window draws its caption bar, with no button on it, above a client
// area of the size its form gives.
TEST_F(AppWindows, TheSearchNavigatorDrawsItsOwnBarWithoutButtons) {
  SAFind->Show();
  Application->ProcessMessages();
  QWidget* Window = nullptr;
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W->isVisible() && W->windowTitle() == QStringLiteral("   П о и с к")) Window = W;
  ASSERT_NE(Window, nullptr);
  EXPECT_TRUE(Window->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(SAFind->ClientWidth(), 260);
  EXPECT_EQ(SAFind->ClientHeight(), 96);
  EXPECT_EQ(SAFind->ClientOrigin(), (TPoint{SAFind->Left() + 1, SAFind->Top() + 16}));
  const QImage Picture = Window->grab().toImage();
  const TColorRef Bar = ColorToRGB(SAFind->Active() ? clActiveCaption : clInactiveCaption);
  const unsigned BarRgb = (Bar & 0xFF) << 16 | (Bar & 0xFF00) | (Bar >> 16 & 0xFF);
  // The bar's right half holds nothing but its colour: no button there.
  for (int X = 140; X < 261; ++X)
    for (int Y = 1; Y < 16; ++Y)
      ASSERT_EQ(Picture.pixel(X, Y) & 0xFFFFFF, BarRgb) << X << "," << Y;
  SAFind->Close();
}

// A product added with its group chosen in the dialog's list joins that group.
TEST_F(AppWindows, ProductAddedWithTheGroupChosenInTheList) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetPrice);
  TCustomForm::SetModalHookForTests([&](TCustomForm*) {
    SDLKMREC->EditLKMRecNM->SetText(u"Эмаль новая");
    SDLKMREC->DBLookupComboBoxLKMRec->SetKeyValueProp(Variant(1));
    EXPECT_FALSE(SDLKMREC->DBLookupComboBoxLKMRec->Text().empty());
    SDLKMREC->DBNumberEditP1->SetText(u"12,5");
    Click(SDLKMREC->BtnApply);
  });
  SAMAIN->MenuLKMAdd->Click();
  EXPECT_TRUE(Answerer->Messages.empty());
  EXPECT_EQ(Scalar(u"SELECT LKM_ID FROM DS_LKM_REC WHERE NM='Эмаль новая'").AsInteger(), 1);
  EXPECT_EQ(Scalar(u"SELECT PRICE1 FROM DS_LKM_REC WHERE NM='Эмаль новая'").AsDouble(), 12.5);
}

// Every window as a PNG in screenshots/ of the test's folder, to look at.
TEST_F(AppWindows, EveryWindowAsAPicture) {
  const fs::path Out = OldDir / "screenshots";
  fs::create_directories(Out);
  auto Save = [&](TWinControl* Window, const char* Name) {
    const fs::path File = Out / Name;
    SaveControlToPng(Window, Utf8ToString(File.string()));
    EXPECT_GT(fs::file_size(File), 1000u) << Name;
  };
  Save(SAMAIN, "main-catalogue.png");
  // Read back: the picture is the whole window, and the swatch shows the current colour as the
  // file holds it (a stored colour is 0x00BBGGRR, a picture's pixel 0xRRGGBB).
  const QImage Catalogue(QString::fromStdString((Out / "main-catalogue.png").string()));
  ASSERT_FALSE(Catalogue.isNull());
  EXPECT_EQ(Catalogue.width(), SAMAIN->Width());
  EXPECT_EQ(Catalogue.height(), SAMAIN->Height());
  const unsigned Stored = unsigned(
      Scalar(Utf8ToString("SELECT COLOR FROM DS_COLOR WHERE ID=" + std::to_string(ColourId())))
          .AsInteger());
  const unsigned Rgb = (Stored & 0xFF) << 16 | (Stored & 0xFF00) | (Stored >> 16 & 0xFF);
  const TControl* Swatch = SAMAIN->ShapeColor;
  const TPoint Centre = SAMAIN->ScreenToClient(
      Swatch->ClientToScreen(TPoint{Swatch->Width() / 2, Swatch->Height() / 2}));
  const int Border = (SAMAIN->Width() - SAMAIN->ClientWidth()) / 2;
  const int Top = SAMAIN->Height() - SAMAIN->ClientHeight() - Border;
  EXPECT_EQ(Catalogue.pixel(Border + Centre.X, Top + Centre.Y) & 0xFFFFFF, Rgb);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  Save(SAMAIN, "main-orders.png");
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetPrice);
  Save(SAMAIN, "main-price.png");
  for (auto [Window, Name] : std::initializer_list<std::pair<TCustomForm*, const char*>>{
           {SAFind, "find.png"}, {SAOrdAdd, "order-add.png"}, {SDLKMREC, "product.png"},
           {AboutBox, "about.png"}, {SDNewMat, "new-material.png"}}) {
    Window->Show();
    Application->ProcessMessages();
    Save(Window, Name);
    Window->Hide();
  }
}

}  // namespace

// ===== on a real X server (ctest label "xserver", run under xvfb-run) ========================

namespace {

void Pump(int Milliseconds) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  while (std::chrono::steady_clock::now() < End) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The distinct colours of the screen picture inside R.
int DistinctColours(const TBitmap& Screen, const TRect& R) {
  std::set<TColorRef> Seen;
  for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, Screen.Height()); ++Y)
    for (int X = std::max(R.Left, 0); X < std::min(R.Right, Screen.Width()); ++X)
      Seen.insert(Screen.PixelRGB(X, Y));
  return int(Seen.size());
}

TRect ScreenRect(TControl* Control) {
  const TPoint P = Control->ClientToScreen({0, 0});
  return TRect(P.X, P.Y, P.X + Control->Width(), P.Y + Control->Height());
}

TEST_F(AppScreen, MainStepsOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  const fs::path Out = OldDir / "screenshots";
  fs::create_directories(Out);
  auto Shot = [&](const char* Name) {
    Pump(300);
    xinput::WaitPainted();   // the picture read back is what the program drew
    const fs::path File = Out / Name;
    SaveScreenToPng(Utf8ToString(File.string()));
    auto Picture = std::make_unique<TBitmap>();
    Picture->LoadFromBytes(ReadTextFile(Utf8ToString(File.string())));
    return Picture;
  };

  // Placement: the centred main window inside the screen's work area.
  Pump(300);
  const TRect Work = Screen->WorkAreaRect();
  EXPECT_GE(SAMAIN->Left(), Work.Left);
  EXPECT_GE(SAMAIN->Top(), Work.Top);
  EXPECT_LE(SAMAIN->Left() + SAMAIN->Width(), Work.Right);
  const std::unique_ptr<TBitmap> Catalogue = Shot("x-main-catalogue.png");
  // Antialiased text: a caption shows more than its ink and its background.
  auto* Kg = static_cast<TControl*>(SAMAIN->FindComponent(u"LabelPrice"));
  EXPECT_GT(DistinctColours(*Catalogue, ScreenRect(Kg)), 4);

  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  Shot("x-main-orders.png");
  Click(SAMAIN->ToolButtonRecipe);   // the order colour's lines under it
  Shot("x-main-orders-recipe.png");
  EXPECT_TRUE(SAMAIN->DBGridZkOrdRec->Showing());
  Click(SAMAIN->ToolButtonRecipe);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetPrice);
  Shot("x-main-price.png");
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetCatalog);
  Pump(100);

  // The search navigator where the search puts it.
  Click(SAMAIN->CheckBoxNM);
  SimulateTyping(u"К");
  TPoint Placed;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    Shot("x-find.png");
    Placed = {Form->Left(), Form->Top()};
    Click(SAFind->BtnDone);
  });
  Click(SAMAIN->BtnSearch);
  EXPECT_NEAR(Placed.X, SAMAIN->Left() + SAMAIN->Panel2->Left() + 10, 2);
  EXPECT_NEAR(Placed.Y, SAMAIN->Top() + SAMAIN->ImageTop->Height() + 35, 2);

  // Dialogs centred on the main window.
  auto Centre = [](TControl* C) { return TPoint{C->Left() + C->Width() / 2, C->Top() + C->Height() / 2}; };
  TPoint DialogCentre;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    Shot("x-product.png");
    DialogCentre = Centre(Form);
    Click(SDLKMREC->BtnCancel);
  });
  SAMAIN->MenuLKMEdit->Click();
  EXPECT_NEAR(DialogCentre.X, Centre(SAMAIN).X, 2);
  EXPECT_NEAR(DialogCentre.Y, Centre(SAMAIN).Y, 2);

  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetCatalog);
  SAMAIN->DBNumberEditZkX->SetValue(Variant(10.0));
  TCustomForm::SetModalHookForTests([&](TCustomForm*) {
    Shot("x-order-add.png");
    Click(SAOrdAdd->BtnCancel);
  });
  Click(SAMAIN->bbtnOrd);
  TCustomForm::SetModalHookForTests(nullptr);

  for (auto [Window, Name] : std::initializer_list<std::pair<TCustomForm*, const char*>>{
           {AboutBox, "x-about.png"}, {SDNewMat, "x-new-material.png"}}) {
    Window->Show();
    Shot(Name);
    Window->Hide();
  }
}

// A database fault told in a real message box on the screen: a remark typed while another
// program holds the file's write lock brings the box with its Russian text, Enter answers it,
// and the remark stays in the edit for another try.
TEST_F(AppScreen, ADatabaseFaultBoxOnTheScreenIsAnsweredByEnter) {
  if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
  xinput::TWindowManager Manager;
  ASSERT_TRUE(Manager.Running()) << "openbox did not start";
  SetDialogService(nullptr);  // the platform's own boxes, as the program shows them
  std::vector<std::string> Boxes;
  xinput::TWhenReady OnPost(
      [] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return Box && Box->windowHandle() && Box->windowHandle()->isExposed() &&
               QGuiApplication::focusWindow() == Box->windowHandle();
      },
      [&] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        Boxes.push_back(Box->text().toStdString());
        xinput::Key("Return");
        xinput::WaitFor([] { return QApplication::activeModalWidget() == nullptr; });
      });
  xinput::FocusWindowOf(SAMAIN);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  Pump(200);
  TADOConnection Other(nullptr);
  Other.SetConnectionString(DM->Connection->ConnectionString());
  Other.Open();
  Other.BeginTrans();
  Other.Execute(u"UPDATE DR_ORD SET NUM=NUM WHERE ID=1");  // holds the write lock
  TControl* Remark = SAMAIN->DBEditZkOrdComment;
  xinput::Click(Remark->ClientToScreen({Remark->Width() / 2, Remark->Height() / 2}));
  ASSERT_TRUE(xinput::WaitFor([] { return SAMAIN->DBEditZkOrdComment->Focused(); }));
  xinput::Key("End");
  const size_t Held = DM->Ord->FieldByName(u"COMMENT")->AsString().size();
  for (size_t I = 0; I < Held; ++I) xinput::Key("BackSpace");
  xinput::Type("Petrov");
  xinput::Key("Return");
  ASSERT_TRUE(xinput::WaitFor([&] { return OnPost.Ran(); }, 20000)) << "the failed post told nothing";
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].rfind("База данных занята другой программой", 0), 0u) << Boxes[0];
  EXPECT_TRUE(IsDataSetEditing(DM->Ord));
  EXPECT_EQ(DM->Ord->FieldByName(u"COMMENT")->AsString(), u"Petrov");

  EXPECT_NE(StringToUtf8(Scalar(u"SELECT COALESCE(COMMENT, '') FROM DR_ORD WHERE ID=3").AsString()), "Petrov");

  // The lock gone, a second Enter in the remark saves it. A user presses it once the main window
  // is active again: the box's window gave the X focus back to the window manager's frame as it
  // closed, and a key sent before the manager hands it to the main window goes to the frame.
  Other.RollbackTrans();
  Other.Close();
  ASSERT_TRUE(xinput::WaitFor([] { return SAMAIN->DBEditZkOrdComment->Focused(); }));
  ASSERT_TRUE(xinput::WaitForWindowFocus(SAMAIN)) << "the main window did not get the focus back";
  xinput::Key("Return");
  auto Saved = [] {
    return StringToUtf8(Scalar(u"SELECT COALESCE(COMMENT, '') FROM DR_ORD WHERE ID=3").AsString());
  };
  EXPECT_TRUE(xinput::WaitFor([&] { return Saved() == "Petrov"; }, 5000)) << "saved: " << Saved();
  // Posted, the order is put back into edit and the focus goes on, as after any Enter there.
  EXPECT_FALSE(SAMAIN->DBEditZkOrdComment->Focused());
  if (IsDataSetEditing(DM->Ord)) DM->Ord->Cancel();
}

// The catalogue's current cell on the screen: the selection colour while the grid has the
// focus, with the row's stripe beside it; the stripe once the focus went to another control.
TEST_F(AppScreen, TheCataloguesCurrentCellShowsTheSelectionColourWhileFocused) {
  if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
  xinput::TWindowManager Manager;
  ASSERT_TRUE(Manager.Running()) << "openbox did not start";
  xinput::FocusWindowOf(SAMAIN);
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetCatalog);
  TDBGridZk* G = SAMAIN->DBGridZkColor;
  Pump(200);
  // Inside the cell, clear of its lines and of the focus frame along its edges.
  auto Inside = [G](int Col, int Row) {
    const TRect R = G->CellScreenRect(Col, Row);
    return G->ClientToScreen({R.Right - 4, R.Bottom - 4});
  };
  auto Shows = [&](int Col, int Row, TColor Colour) {
    return xinput::WaitFor([&] { return xinput::ScreenPixel(Inside(Col, Row)) == ColorToRGB(Colour); }, 3000);
  };
  const TColor Odd = TColor(14279129), Even = clWhite;
  xinput::Click(Inside(2, 2));  // the name of the second colour
  ASSERT_TRUE(xinput::WaitFor([&] { return G->Focused() && G->Row() == 2 && G->Col() == 2; }));
  EXPECT_TRUE(Shows(2, 2, clHighlight)) << std::hex << xinput::ScreenPixel(Inside(2, 2));
  EXPECT_TRUE(Shows(3, 2, Even)) << std::hex << xinput::ScreenPixel(Inside(3, 2));
  EXPECT_TRUE(Shows(2, 3, Odd)) << std::hex << xinput::ScreenPixel(Inside(2, 3));
  fs::create_directories(OldDir / "screenshots");
  SaveScreenToPng(Utf8ToString((OldDir / "screenshots" / "x-catalogue-current-cell.png").string()));
  TControl* Quantity = SAMAIN->DBNumberEditZkX;
  xinput::Click(Quantity->ClientToScreen({Quantity->Width() / 2, Quantity->Height() / 2}));
  ASSERT_TRUE(xinput::WaitFor([&] { return !G->Focused(); }));
  EXPECT_TRUE(Shows(2, 2, Even)) << std::hex << xinput::ScreenPixel(Inside(2, 2));
}

}  // namespace
