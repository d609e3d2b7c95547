// DBGridZkTest.cpp - the data grid over the "ITEMS" fixture: columns from the dataset, option
// sets, layout numbers, rows and the scroll bar, footers with sums, the row detail panel,
// striping and bold on rows that are not current, streaming, and pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The file path for a screenshot in the directory named by VORENTA_SHOTS, or an empty String when
// the variable is unset.
String ShotName(const char* Name) {
  const char* Dir = std::getenv("VORENTA_SHOTS");
  return Dir ? Utf8ToString(std::string(Dir) + "/" + Name) : String();
}

// Screenshots are saved only when VORENTA_SHOTS is set. Otherwise the tests render without writing
// any file.
void Shoot(TWinControl* C, const char* Name) {
  const String F = ShotName(Name);
  if (!F.empty()) SaveControlToPng(C, F);
}

// A new grid has VTitleMargin 10, EvenRowColor equal to its Color, and a hidden detail panel named
// RowDetailData. A negative row height becomes 0. Footer counts of -1 and 100000000 both leave
// FooterRowCount at 0.
TEST(DBGridZk, FreshGridHasItsDefaults) {
  TDBGridOnForm F(0);
  TDBGridZk* G = F.Grid;
  EXPECT_EQ(DefaultDBGridOptions().Bits(), static_cast<std::uint64_t>(DefaultDBGridOptionsValue));
  EXPECT_EQ(DefaultDBGridZkOptions().Bits(), static_cast<std::uint64_t>(DefaultDBGridZkOptionsValue));
  EXPECT_EQ(G->VTitleMargin(), 10);
  EXPECT_EQ(G->EvenRowColor(), G->Color());
  ASSERT_NE(G->RowDetailPanelControl(), nullptr);
  EXPECT_EQ(G->RowDetailPanelControl()->Name(), u"RowDetailData");
  EXPECT_FALSE(G->RowDetailPanelControl()->Visible());
  G->SetRowHeight(-5);
  EXPECT_EQ(G->RowHeight(), 0);
  G->SetFooterRowCount(-1);
  EXPECT_EQ(G->FooterRowCount(), 0);
  G->SetFooterRowCount(100000000);
  EXPECT_EQ(G->FooterRowCount(), 0) << "a count past any screen is ignored too";
}

TEST(DBGridZk, AGridMadeOutsideADesignerIsAPlainGridMarkedSo) {
  TDBGridOnForm F(0);
  // The second constructor argument 0 sets NoDesignController. The grid still gets the default
  // option sets and its own detail panel, owned by the grid.
  auto* G = new TDBGridZk(F.Form, 0);
  EXPECT_TRUE(G->NoDesignController());
  EXPECT_FALSE(F.Grid->NoDesignController());
  EXPECT_EQ(G->Options().Bits(), static_cast<std::uint64_t>(DefaultDBGridOptionsValue));
  EXPECT_EQ(G->OptionsZk().Bits(), static_cast<std::uint64_t>(DefaultDBGridZkOptionsValue));
  ASSERT_NE(G->RowDetailPanelControl(), nullptr);
  EXPECT_EQ(G->RowDetailPanelControl()->Owner(), G);
}

// A stored form whose detail panel holds a control (written as inherited from the grid's own
// panel): the control lands on the grid's panel, and the grid still has one panel.
TEST(DBGridZk, AStoredDetailPanelsControlsLandOnTheGridsOwnPanel) {
  // The text form is turned into binary and read into the existing grid. The inherited
  // RowDetailData entry reuses the grid's panel: the pointer stays the same, Label1 lands on it,
  // and no second panel component appears.
  TDBGridOnForm F(2);
  F.Grid->SetName(u"Grid1");
  const std::string Form =
      "object Grid1: TDBGridZk\n"
      "  inherited RowDetailData: TRowDetailPanelControlZk\n"
      "    object Label1: TLabel\n"
      "      Caption = 'Recipe'\n"
      "    end\n"
      "  end\n"
      "end\n";
  TMemoryStream Text, Bin;
  Text.WriteBuffer(Form.data(), static_cast<int>(Form.size()));
  Text.SetPosition(0);
  ObjectTextToBinary(&Text, &Bin);
  Bin.SetPosition(0);
  TRowDetailPanelControlZk* Panel = F.Grid->RowDetailPanelControl();
  ReadComponentFromStream(&Bin, F.Grid);
  EXPECT_EQ(F.Grid->RowDetailPanelControl(), Panel);
  ASSERT_EQ(Panel->ControlCount(), 1);
  EXPECT_EQ(Panel->Controls(0)->Name(), u"Label1");
  int Panels = 0;
  for (int I = 0; I < F.Grid->ComponentCount(); ++I)
    if (F.Grid->Components(I)->InheritsFrom(TRowDetailPanelControlZk::ClassInfo())) ++Panels;
  EXPECT_EQ(Panels, 1);
}

TEST(DBGridZk, ScalingKeepsTheSumOfWidthsAndScalesOwnFonts) {
  // Exposes the protected ChangeScale so the test can scale the grid directly.
  struct TScalableGrid : TDBGridZk {
    using TDBGridZk::TDBGridZk;
    void Scale(int M, int D) { ChangeScale(M, D); }
  };
  TDBGridOnForm F(0);
  struct TCase { std::vector<int> Widths, Scaled; };
  // Widths scale by 3/2 while their sum is kept. {10,10,10} becomes {15,15,15}, a sum of 45.
  // {11,11} would be 16.5 each; the rounding remainder goes to the first column, giving {17,16}
  // with sum 33.
  const TCase Cases[] = {{{10, 10, 10}, {15, 15, 15}}, {{11, 11}, {17, 16}}};
  for (const TCase& C : Cases) {
    auto* G = new TScalableGrid(F.Form);
    for (int W : C.Widths) G->Columns()->Add()->SetWidth(W);
    TFont Own;
    Own.SetSize(8);
    // A title font of its own scales from 8 to 12, and the grid's own title font from 10 to 15.
    // The column's data font follows the grid font and keeps its size.
    G->Columns()->Items(0)->Title()->SetFont(&Own);   // a font of its own
    const int Following = G->Columns()->Items(0)->Font()->Size();
    // With ParentFont off, the grid's title font is its own, so ChangeScale scales it.
    G->SetParentFont(false);
    G->TitleFont()->SetSize(10);
    G->Scale(3, 2);
    std::vector<int> Widths;
    for (int I = 0; I < G->Columns()->Count(); ++I) Widths.push_back(G->Columns()->Items(I)->Width());
    EXPECT_EQ(Widths, C.Scaled);
    EXPECT_EQ(G->Columns()->Items(0)->Title()->Font()->Size(), 12);
    EXPECT_EQ(G->TitleFont()->Size(), 15);
    EXPECT_EQ(G->Columns()->Items(0)->Font()->Size(), Following) << "follows the grid's font";
    delete G;
  }
}

// The option sets stay in step. Row select removes editing. Removing dgColumnResize clears
// dghColumnResize, dghColumnMove and the base grid's goColSizing. Adding the two Zk options back
// sets dgColumnResize and goColMoving.
TEST(DBGridZk, OptionSetsKeepColumnResizeInStep) {
  TDBGridOnForm F(0);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgRowSelect});
  EXPECT_FALSE(G->Options().Contains(dgEditing)) << "row select drops editing";
  G->SetOptions(G->Options() - TDBGridOptions{dgColumnResize});
  EXPECT_FALSE(G->OptionsZk().Contains(dghColumnResize));
  EXPECT_FALSE(G->OptionsZk().Contains(dghColumnMove));
  EXPECT_FALSE(G->TCustomGridZk::Options().Contains(goColSizing));
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghColumnResize, dghColumnMove});
  EXPECT_TRUE(G->Options().Contains(dgColumnResize));
  EXPECT_TRUE(G->TCustomGridZk::Options().Contains(goColMoving));
}

// Six built columns, not stored, plus the indicator make ColCount 7. The default row height is the
// font's "Wg" text height plus 4. RowCount is the title row plus the visible data rows, and the
// data link buffers as many records as are visible.
TEST(DBGridZk, ColumnsFollowTheDataSetAndRowsFitTheWindow) {
  TDBGridOnForm F(100);
  TDBGridZk* G = F.Grid;
  ASSERT_EQ(G->Columns()->Count(), 6);
  EXPECT_FALSE(G->Columns()->Items(0)->Stored());
  EXPECT_EQ(G->Columns()->Items(1)->Title()->Caption(), u"NAME");
  EXPECT_EQ(G->ColCount(), 7) << "indicator and six columns";
  TBitmap B;
  B.Canvas()->Font()->Assign(G->Font());
  const int TextH = B.Canvas()->TextHeight(u"Wg");
  EXPECT_EQ(G->StdDefaultRowHeight(), TextH + 4);
  const int Visible = G->VisibleDataRowCount();
  EXPECT_EQ(G->RowCount(), 1 + Visible);
  EXPECT_EQ(G->DataLink()->BufferCount(), Visible);
  // A missing column shows nothing, and ColumnByFieldName names the field.
  try {
    // ColumnByFieldName raises EInvalidGridOperationZk for an unknown field, and the message names
    // the field.
    G->ColumnByFieldName(u"NOPE");
    FAIL();
  } catch (const EInvalidGridOperationZk& E) {
    EXPECT_EQ(E.Message(), u"Имя поля 'NOPE' не найдено");
  }
}

// Changes between BeginLayout and EndLayout cause one layout pass, at EndLayout. Two
// DeferLayoutChanged calls cause one pass once the message queue runs.
TEST(DBGridZk, LayoutRunsOncePerLockAndOncePerTwoDeferrals) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  const int Before = G->LayoutCount();
  G->BeginLayout();
  G->SetTitleLines(2);
  G->SetVTitleMargin(4);
  G->SetFooterRowCount(1);
  EXPECT_EQ(G->LayoutCount(), Before);
  G->EndLayout();
  EXPECT_EQ(G->LayoutCount(), Before + 1);
  G->DeferLayoutChanged();
  G->DeferLayoutChanged();
  Application->ProcessMessages();
  EXPECT_EQ(G->LayoutCount(), Before + 2);
}

// Exposes the protected Loaded so the test can call it outside streaming.
class TLoadedGrid : public TDBGridZk {
public:
  using TDBGridZk::TDBGridZk;
  using TDBGridZk::Loaded;
};

// Loading ends with a recalculation at once and posts one more for when the queue runs.
TEST(DBGridZk, LoadedRecalculatesNowAndOnceMoreLater) {
  // The handle is created and pending messages are processed first, so layout passes posted during
  // setup are not counted.
  TDBGridOnForm F(3);
  auto* G = new TLoadedGrid(F.Form);
  G->SetParent(F.Form);
  G->HandleNeeded();
  G->SetDataSource(F.Source);
  Application->ProcessMessages();
  const int Before = G->LayoutCount();
  G->Loaded();
  EXPECT_EQ(G->LayoutCount(), Before + 1);
  Application->ProcessMessages();
  EXPECT_EQ(G->LayoutCount(), Before + 2);
}

// The grid's height is grown until ten data rows fit. With 100 records, nMax 109 equals 100 + 10 -
// 1, so the highest thumb position, nMax - nPage + 1, is record 100. Page down moves ten records,
// from 1 to 11, and the thumb follows.
TEST(DBGridZk, ScrollBarFollowsRecordNumbers) {
  TDBGridOnForm F(100, 520, 0);
  TDBGridZk* G = F.Grid;
  // A grid ten rows high: 1..109 with a page of 10.
  for (int H = 60; H < 600 && G->VisibleDataRowCount() != 10; ++H) G->SetHeight(H);
  Application->ProcessMessages();
  ASSERT_EQ(G->VisibleDataRowCount(), 10);
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(G, SB_VERT, SI);
  EXPECT_EQ(SI.nMin, 1);
  EXPECT_EQ(SI.nMax, 109);
  EXPECT_EQ(static_cast<int>(SI.nPage), 10);
  EXPECT_EQ(SI.nPos, 1);
  G->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(F.Set->RecNo(), 11);
  GetScrollInfo(G, SB_VERT, SI);
  EXPECT_EQ(SI.nPos, 11);
}

// PRICE holds 10.5 times the record number, so four records sum to 105 and the count footer shows
// 4. Changing record 1's price to 0.00005 rounds to 0, so the sum drops by 10.5. The raw Currency
// value is scaled by 10000. Deleting the record brings the count to 3.
TEST(DBGridZk, FooterSumsFollowPostsAndDeletes) {
  TDBGridOnForm F(4);
  TDBGridZk* G = F.Grid;
  G->SetFooterRowCount(1);
  G->SumList()->SetActive(true);
  TColumnZk* Price = G->FindFieldColumn(u"PRICE");
  ASSERT_NE(Price, nullptr);
  // Customised columns: the footer belongs to a stored column set.
  Price->Footer()->SetValueType(fvtSum);
  TColumnZk* Id = G->FindFieldColumn(u"ID");
  Id->Footer()->SetValueType(fvtCount);
  EXPECT_EQ(Price->Footer()->SumItem()->SumValue.ToDouble(), 105.0);  // 10.5 * (1+2+3+4)
  EXPECT_EQ(G->GetFooterText(Id, 0), u"4");
  F.Set->First();
  F.Set->Edit();
  F.Set->FieldByName(u"PRICE")->SetAsFloat(0.00005);  // rounds to even: 0
  F.Set->Post();
  EXPECT_EQ(Price->Footer()->SumItem()->SumValue.Raw(), (105.0 - 10.5) * 10000);
  F.Set->Delete();
  EXPECT_EQ(G->GetFooterText(Id, 0), u"3");
}

// A footer sum over a field the dataset lacks raises the dataset's field-not-found error where
// the sums are worked out, in place of showing a total of 0; the field-value footer paints empty.
TEST(DBGridZk, FooterOfAMissingFieldRaisesFieldNotFound) {
  // A field-value footer over a missing field paints an empty text. A sum over it raises
  // EDatabaseError when RecalcAll works the sums out. Editing a record raises it as well, and
  // Cancel ends the edit state.
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  G->SetFooterRowCount(1);
  G->SumList()->SetActive(true);
  TColumnZk* Qty = G->FindFieldColumn(u"QTY");
  Qty->Footer()->SetFieldName(u"GONE");
  Qty->Footer()->SetValueType(fvtFieldValue);
  EXPECT_EQ(G->GetFooterText(Qty, 0), u"");
  try {
    Qty->Footer()->SetValueType(fvtSum);
    G->SumList()->RecalcAll();
    FAIL() << "the sum over GONE was worked out";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"Field 'GONE' not found");
  }
  EXPECT_THROW(F.Set->Edit(), EDatabaseError) << "the edit's prior contribution";
  F.Set->Cancel();
}

// A persistent field freed while a column shows it and the dataset is open: built columns
// follow the fields left, a stored column keeps its name and paints empty.
TEST(DBGridZk, AFreedFieldLeavesItsColumnAndTheNextPaintShowsNoText) {
  // Persistent fields are created while the dataset is closed, so after Open the grid has exactly
  // two columns, ID and NAME. Deleting the NAME field posts a recalculation, which ProcessMessages
  // runs. Built columns are rebuilt from the remaining field, while the stored column keeps its
  // field name with no Field.
  for (bool Customized : {false, true}) {
    SCOPED_TRACE(Customized ? "stored columns" : "built columns");
    TDBGridOnForm F(3);
    TDBGridZk* G = F.Grid;
    F.Set->Close();
    auto* Id = new TIntegerField(F.Form);
    Id->SetFieldName(u"ID");
    Id->SetDataSet(F.Set);
    auto* Name = new TWideStringField(F.Form);
    Name->SetFieldName(u"NAME");
    Name->SetSize(30);
    Name->SetDataSet(F.Set);
    F.Set->Open();
    if (Customized) G->Columns()->SetState(csCustomized);
    ASSERT_EQ(G->Columns()->Count(), 2);
    ASSERT_EQ(G->Columns()->Items(1)->Field(), Name);
    delete Name;
    ASSERT_TRUE(F.Set->Active());
    TBitmap B;
    RenderControl(G, B);
    Application->ProcessMessages();  // the recalculation the removal posted
    ASSERT_EQ(G->Columns()->Count(), Customized ? 2 : 1);
    EXPECT_EQ(G->Columns()->Items(0)->Field(), Id);
    if (!Customized) continue;
    EXPECT_EQ(G->Columns()->Items(1)->Field(), nullptr);
    EXPECT_EQ(G->Columns()->Items(1)->FieldName(), u"NAME");
    const std::vector<TColorRef> Inside = CellInside(G, 2, G->TopDataOffset() + 1);
    // Every pixel inside the cell matching the first one means no text was drawn.
    EXPECT_EQ(std::count(Inside.begin(), Inside.end(), Inside.front()),
              static_cast<long>(Inside.size())) << "the cell is empty";
  }
}

// Rows are striped by record number: even records take EvenRowColor and odd ones OddRowColor.
// During painting the dataset stands on each painted record, so OnGetCellParams sees that row's
// RecNo and can make a QTY of 6 bold. After painting, the current record is back at 1.
TEST(DBGridZk, StripesAndBoldByRecNoOnRowsNotCurrent) {
  TDBGridOnForm F(6);
  TDBGridZk* G = F.Grid;
  G->SetEvenRowColor(clAqua);
  G->SetOddRowColor(clWhite);
  std::vector<int> SeenRecNo;
  G->SetOnGetCellParams([&](TObject*, TColumnZk* C, TFont* Font, TColor&, TGridDrawState) {
    if (C->FieldName() != u"ID") return;
    SeenRecNo.push_back(F.Set->RecNo());
    if (F.Set->FieldByName(u"QTY")->AsInteger() == 6) Font->SetStyle({fsBold});
  });
  TBitmap B;
  RenderControl(G, B);
  Shoot(G, "dbgrid-striped.png");
  ASSERT_GE(SeenRecNo.size(), 6u);
  EXPECT_EQ(SeenRecNo[0], 1);
  EXPECT_EQ(SeenRecNo[3], 4) << "the painted row's number, not the current one";
  const TRect Insets = G->NonClientInsets();
  // Grid row 3 is record 3, odd, so it is white.
  const TRect R3 = G->CellScreenRect(2, 2);  // data row 2: record 2, even
  EXPECT_EQ(B.PixelRGB(Insets.Left + R3.Right - 3, Insets.Top + R3.Top + 3), ColorToRGB(clAqua));
  const TRect R4 = G->CellScreenRect(2, 3);
  EXPECT_EQ(B.PixelRGB(Insets.Left + R4.Right - 3, Insets.Top + R4.Top + 3), ColorToRGB(clWhite));
  EXPECT_EQ(F.Set->RecNo(), 1) << "the active record is restored";
}

// Showing the panel asks OnRowDetailPanelShow first. The current row then grows by the panel's 80
// pixels and the panel control takes that height. A hide handler that sets CanHide to false keeps
// the panel visible.
TEST(DBGridZk, RowDetailPanelOpensBelowTheCurrentRow) {
  TDBGridOnForm F(6, 520, 300);
  TDBGridZk* G = F.Grid;
  G->RowDetailPanel()->SetHeight(80);
  G->RowDetailPanel()->SetActive(true);
  bool Asked = false;
  G->SetOnRowDetailPanelShow([&](TCustomDBGridZk*, bool&) { Asked = true; });
  G->RowDetailPanel()->SetVisible(true);
  EXPECT_TRUE(Asked);
  EXPECT_TRUE(G->RowDetailPanelControl()->Visible());
  EXPECT_EQ(G->RowHeight(1), G->StdDefaultRowHeight() + 80);
  EXPECT_EQ(G->RowDetailPanelControl()->Height(), 80);
  // A second grid on the panel, as the order lines sit under an order.
  auto* Inner = new TDBGridZk(F.Form);
  Inner->SetParent(G->RowDetailPanelControl());
  Inner->SetAlign(alClient);
  Inner->SetDataSource(F.Source);
  Application->ProcessMessages();
  Shoot(F.Form, "dbgrid-detail.png");
  G->SetOnRowDetailPanelHide([](TCustomDBGridZk*, bool& CanHide) { CanHide = false; });
  G->RowDetailPanel()->SetVisible(false);
  EXPECT_TRUE(G->RowDetailPanel()->Visible()) << "the handler refused";
}

// With UseMultiTitle, a caption is split at '|': the three "Товар|…" columns share one upper title
// cell. The PRICE sum over twelve records is 10.5 * 78, because 1 + … + 12 = 78, formatted as
// currency.
TEST(DBGridZk, TitlesFootersAndMultiTitlePicture) {
  TDBGridOnForm F(12, 560, 280);
  TDBGridZk* G = F.Grid;
  G->Columns()->BeginUpdate();
  G->Columns()->Clear();
  const char16_t* Names[] = {u"ID", u"NAME", u"PRICE", u"QTY", u"FLAG"};
  const char16_t* Caps[] = {u"№", u"Товар|Название", u"Товар|Цена", u"Товар|Кол-во", u"Флаг"};
  for (int I = 0; I < 5; ++I) {
    TColumnZk* C = G->Columns()->Add();
    C->SetFieldName(Names[I]);
    C->Title()->SetCaption(Caps[I]);
  }
  G->Columns()->EndUpdate();
  G->SetUseMultiTitle(true);
  G->Columns()->Items(2)->Title()->SetSortMarker(smDownZk);
  G->Columns()->Items(3)->Title()->SetSortMarker(smUpZk);
  G->SetFooterRowCount(1);
  G->SumList()->SetActive(true);
  G->Columns()->Items(2)->Footer()->SetValueType(fvtSum);
  G->Columns()->Items(0)->Footer()->SetValueType(fvtStaticText);
  G->Columns()->Items(0)->Footer()->SetValue(u"Итого");
  G->SetOddRowColor(TColor(0xF0F0F0));
  G->Columns()->Items(4)->SetWidth(40);
  // A swatch column: the last painting event fills the cell.
  G->SetOnDrawColumnCell([&](TObject*, const TRect& R, int, TColumnZk* C, TGridDrawState) {
    if (C->FieldName() != u"FLAG") return;
    G->Canvas()->Brush()->SetColor(F.Set->FieldByName(u"FLAG")->AsBoolean() ? clRed : clBlue);
    G->Canvas()->FillRect(Rect(R.Left + 4, R.Top + 3, R.Right - 4, R.Bottom - 3));
  });
  Application->ProcessMessages();
  EXPECT_EQ(G->GetFooterText(G->Columns()->Items(2), 0),
            FloatToStrF(10.5 * 78, ffCurrency, 15, FormatSettings.CurrencyDecimals));
  TBitmap B;
  RenderControl(G, B);
  Shoot(G, "dbgrid-titles.png");
  const TRect Insets = G->NonClientInsets();
  // Column 5 is FLAG after the indicator, and row 1 is record 1, whose FLAG is false, so the
  // centre is blue.
  const TRect Swatch = G->CellScreenRect(5, 1);  // record 1: FLAG false
  EXPECT_EQ(B.PixelRGB(Insets.Left + (Swatch.Left + Swatch.Right) / 2,
                       Insets.Top + (Swatch.Top + Swatch.Bottom) / 2),
            ColorToRGB(clBlue));
}

// A stored column set is written, turned into text, read into a second grid and written again. The
// second text must equal the first byte for byte. Layout counts such as ColCount are not written.
// HighlightRequired survives on both the column and the column defaults.
TEST(DBGridZk, TextFormWithColumnsReadsAndWritesBackTheSame) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  G->SetName(u"Grid1");
  G->Columns()->Clear();
  TColumnZk* C = G->Columns()->Add();
  C->SetFieldName(u"NAME");
  C->Title()->SetCaption(u"A|B");
  C->SetWidth(120);
  C->Footer()->SetValueType(fvtCount);
  C->SetHighlightRequired(true);
  G->ColumnDefValues()->SetHighlightRequired(true);
  TMemoryStream Bin;
  WriteComponentToStream(G, &Bin);
  Bin.SetPosition(0);
  TMemoryStream Text;
  ObjectBinaryToText(&Bin, &Text);
  const std::string Form(static_cast<const char*>(Text.Memory()), Text.Size());
  EXPECT_NE(Form.find("Columns = <"), std::string::npos) << Form;
  EXPECT_NE(Form.find("Caption = 'A|B'"), std::string::npos) << Form;
  EXPECT_EQ(Form.find("ColCount"), std::string::npos) << "layout counts are not stored";
  TDBGridOnForm F2(3);
  F2.Grid->SetName(u"Grid1");
  Text.SetPosition(0);
  TMemoryStream Bin2;
  ObjectTextToBinary(&Text, &Bin2);
  Bin2.SetPosition(0);
  ReadComponentFromStream(&Bin2, F2.Grid);
  ASSERT_EQ(F2.Grid->Columns()->Count(), 1) << Form;
  EXPECT_EQ(F2.Grid->Columns()->Items(0)->Title()->Caption(), u"A|B");
  EXPECT_EQ(F2.Grid->Columns()->Items(0)->Width(), 120);
  EXPECT_TRUE(F2.Grid->Columns()->Items(0)->IsHighlightRequiredStored()) << Form;
  EXPECT_TRUE(F2.Grid->ColumnDefValues()->HighlightRequired()) << Form;
  EXPECT_EQ(F2.Grid->RowDetailPanelControl()->Name(), u"RowDetailData");
  TMemoryStream Again;
  WriteComponentToStream(F2.Grid, &Again);
  Again.SetPosition(0);
  TMemoryStream Text2;
  ObjectBinaryToText(&Again, &Text2);
  EXPECT_EQ(std::string(static_cast<const char*>(Text2.Memory()), Text2.Size()), Form);
}

// Columns built from the dataset are not written to the form stream at all.
TEST(DBGridZk, DefaultColumnsAreNeverStored) {
  TDBGridOnForm F(2);
  F.Grid->SetName(u"Grid1");
  TMemoryStream Bin, Text;
  WriteComponentToStream(F.Grid, &Bin);
  Bin.SetPosition(0);
  ObjectBinaryToText(&Bin, &Text);
  const std::string Form(static_cast<const char*>(Text.Memory()), Text.Size());
  EXPECT_EQ(Form.find("Columns"), std::string::npos) << Form;
}

// The column reader's error names the unknown property Wdth.
TEST(DBGridZk, BrokenColumnsListNamesTheProperty) {
  TDBGridOnForm F(2);
  TDBGridColumnsZk Cols(F.Grid);
  const std::string Bad = "object TColumnsWrapperZk\n  Columns = <\n    item\n      Wdth = 3\n    end>\nend\n";
  TMemoryStream Text, Bin;
  Text.Write(Bad.data(), Bad.size());
  Text.SetPosition(0);
  ObjectTextToBinary(&Text, &Bin);
  Bin.SetPosition(0);
  try {
    Cols.LoadFromStream(&Bin);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(u"Wdth"), String::npos) << ToUtf8(E.Message());
  }
}

// A wrong enumeration name, a stream of another class and bytes that are no stream at all are
// refused with the reader's error.
TEST(DBGridZk, ForeignColumnStreamsAreRefused) {
  // Each stream must raise an Exception when loaded. For the two text forms the message must name
  // the offending property. Bytes that are not a form stream only need to raise.
  TDBGridOnForm F(2);
  TDBGridColumnsZk Cols(F.Grid);
  auto Binary = [](const std::string& Form) {
    TMemoryStream Text;
    auto Bin = std::make_unique<TMemoryStream>();
    Text.Write(Form.data(), Form.size());
    Text.SetPosition(0);
    ObjectTextToBinary(&Text, Bin.get());
    return Bin;
  };
  struct Case {
    const char* Label;
    std::unique_ptr<TMemoryStream> Stream;
    const char16_t* Named;
  };
  Case Cases[] = {
      {"wrong enumeration name",
       Binary("object TColumnsWrapperZk\n  Columns = <\n    item\n      Alignment = taSideways\n    end>\nend\n"),
       u"Alignment"},
      {"another class", Binary("object TStringList\n  Sorted = True\nend\n"), u"Sorted"},
      {"not a stream", std::make_unique<TMemoryStream>(), nullptr},
  };
  const char Junk[] = "PK\3\4 not a form";
  // sizeof minus 1 leaves out the array's terminating zero.
  Cases[2].Stream->Write(Junk, sizeof Junk - 1);
  for (Case& C : Cases) {
    SCOPED_TRACE(C.Label);
    C.Stream->SetPosition(0);
    try {
      Cols.LoadFromStream(C.Stream.get());
      ADD_FAILURE() << "read without an error";
    } catch (const Exception& E) {
      if (C.Named) {
        EXPECT_NE(E.Message().find(C.Named), String::npos) << ToUtf8(E.Message());
      }
    }
  }
}

// AddValue rounds to four decimals, half to even: 0.00005 gives raw 0, 0.00015 gives 2 (1.5 to 2),
// and -0.00025 gives -2. The producer wraps the dataset's AfterPost while active and calls the
// saved handler from it. SetActive(false) puts the handler back, so each Post counts once.
TEST(DBSumLst, CurrencyAddsHalvesToEvenAndRestoresHandlers) {
  EXPECT_EQ(TDBSumListProducer::AddValue(Currency(), 0.00005L).Raw(), 0);
  EXPECT_EQ(TDBSumListProducer::AddValue(Currency(), 0.00015L).Raw(), 2);
  EXPECT_EQ(TDBSumListProducer::AddValue(Currency(), -0.00025L).Raw(), -2);
  TDBGridOnForm F(2);
  int Calls = 0;
  F.Set->SetAfterPost([&](TDataSet*) { ++Calls; });
  TDBSumListProducer P;
  P.SetDataSet(F.Set);
  EXPECT_TRUE(P.EventsOverloaded());
  F.Set->Edit();
  F.Set->Post();
  EXPECT_EQ(Calls, 1) << "the saved handler is chained";
  P.SetActive(false);
  F.Set->Edit();
  F.Set->Post();
  EXPECT_EQ(Calls, 2) << "and put back";
}

}  // namespace

namespace {

// Auto-fit scales the columns so that their widths plus one grid line per column, indicator
// included, add up exactly to ClientWidth. The order 10 < 20 < 33 is kept. A MinAutoFitWidth of
// 1200, wider than the client, makes the same sum come to 1200.
TEST(DBGridZk, AutoFitSpreadsTheClientWidthWithoutRemainder) {
  TDBGridOnForm F(3, 500, 200);
  TDBGridZk* G = F.Grid;
  G->Columns()->BeginUpdate();
  G->Columns()->Clear();
  const int Widths[] = {10, 20, 33};
  for (int W : Widths) {
    TColumnZk* C = G->Columns()->Add();
    C->SetFieldName(u"ID");
    C->SetWidth(W);
  }
  G->Columns()->EndUpdate();
  G->SetAutoFitColWidths(true);
  const int Line = G->GridLineWidth();
  int Sum = G->ColWidth(0) + Line;
  for (int I = 1; I <= 3; ++I) Sum += G->ColWidth(I) + Line;
  EXPECT_EQ(Sum, G->ClientWidth()) << "the columns fill the client width exactly";
  EXPECT_LT(G->ColWidth(1), G->ColWidth(2));
  EXPECT_LT(G->ColWidth(2), G->ColWidth(3));
  // A minimum wider than the client: the columns fill the minimum instead, in proportion.
  G->SetMinAutoFitWidth(1200);
  Sum = G->ColWidth(0) + Line;
  for (int I = 1; I <= 3; ++I) Sum += G->ColWidth(I) + Line;
  EXPECT_EQ(Sum, 1200);
  EXPECT_LT(G->ColWidth(1), G->ColWidth(2));
}

}  // namespace

namespace {

// The footer row is addressed at index RowCount(). With dghFooter3D, titles, indicators and
// footers are drawn in 3D while data cells are not. Without titles and indicator, cell (0,0) is a
// data cell.
TEST(DBGridZk, CellTypesAndTheirThreeDLook) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  G->SetFooterRowCount(1);
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghFooter3D});
  const int Footer = G->RowCount();
  struct TCase { int Col, Row; TCellAreaTypeZk Type; bool Drawn3D; };
  const TCase Cases[] = {
      {0, 0, catIndicatorTitle, true}, {1, 0, catTitle, true},    {0, 1, catIndicator, true},
      {2, 2, catData, false},          {1, Footer, catFooter, true},
      {0, Footer, catIndicatorFooter, true}};
  for (const TCase& C : Cases) {
    EXPECT_EQ(G->GetCellType(C.Col, C.Row), C.Type) << C.Col << "," << C.Row;
    EXPECT_EQ(G->CellDrawn3D(C.Col, C.Row, {}), C.Drawn3D) << C.Col << "," << C.Row;
  }
  G->SetOptions(G->Options() - TDBGridOptions{dgTitles, dgIndicator});
  EXPECT_EQ(G->GetCellType(0, 0), catData) << "without titles and indicator row 0 holds data";
}

}  // namespace
