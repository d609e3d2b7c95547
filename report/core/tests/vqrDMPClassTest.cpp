// vqrDMPClassTest.cpp - dot-matrix objects: snapping to the character grid, the page defaults,
// font styles passed down from the page, attribute differences and printer commands.
#include "report/core/vqrDMPClass.h"

#include <gtest/gtest.h>

#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrDsgnIntf.h"
#include "report/core/vqrXMLSerializer.h"

#include <initializer_list>

namespace {

// Each test runs between the module's start and its end.
struct DMPFixture : ::testing::Test {
  void SetUp() override { vqrModuleInitialize(); }
  void TearDown() override { vqrModuleFinalize(); }
};

// The module's start puts the three objects into the object registry under the dot-matrix
// category, and its end takes them out.
TEST(DMPRegistry, ObjectsAreRegisteredWhileTheModuleRuns) {
  vqrModuleInitialize();
  // Each class is paired with the image index it must be registered under.
  const std::pair<TClass, int> Expected[] = {{TvqrDMPMemoView::ClassInfo(), 2},
                                             {TvqrDMPLineView::ClassInfo(), 5},
                                             {TvqrDMPCommand::ClassInfo(), 21}};
  for (const auto& [Class, Image] : Expected) {
    EXPECT_EQ(ObjectRegistry()->ImageIndexOf(Class), Image);
    bool Dmp = false;
    for (int I = 0; I < ObjectRegistry()->Count(); ++I)
      if (ObjectRegistry()->Items(I)->ClassRef == Class) Dmp = ObjectRegistry()->Items(I)->Category == TvqrObjectCategories{ctDMP};
    EXPECT_TRUE(Dmp);
  }
  vqrModuleFinalize();
  // After the end, the registry no longer knows the command class and gives -1.
  EXPECT_EQ(ObjectRegistry()->ImageIndexOf(TvqrDMPCommand::ClassInfo()), -1);
}

TEST_F(DMPFixture, TextLineAndCommandSnapToTheCells) {
  TvqrDMPPage Page(nullptr);
  struct Case { Extended Left; bool Right; Extended Expected; };
  // Cells are 9.6 wide: 100 snaps to 10 cells (96), and 105 snaps to 11 (105.6). With right
  // alignment, both give 96.
  for (const Case& C : {Case{100, false, 96}, Case{100, true, 96}, Case{105, false, 105.6L}, Case{105, true, 96}}) {
    auto* M = new TvqrDMPMemoView(&Page);
    M->SetParent(&Page);
    if (C.Right) M->SetAlign(baRight);
    M->SetLeft(C.Left);
    EXPECT_NEAR(double(M->Left()), double(C.Expected), 1e-9) << double(C.Left) << C.Right;
  }
  auto* M = new TvqrDMPMemoView(&Page);
  M->SetParent(&Page);
  M->SetHeight(40);
  // Heights snap to rows of 17: 40 is 2.35 rows, kept as 2, which gives 34.
  EXPECT_EQ(M->Height(), 34);
  auto* L = new TvqrDMPLineView(&Page);
  L->SetParent(&Page);
  L->SetLeft(100);
  // A line snaps to the middle of a cell, 10.5 × 9.6 = 100.8. A negative position snaps the same
  // way, to -0.5 × 9.6 = -4.8.
  EXPECT_NEAR(double(L->Left()), 100.8, 1e-9);
  L->SetLeft(-5);
  EXPECT_NEAR(double(L->Left()), -4.8, 1e-9);
  TvqrDMPCommand Cmd(nullptr);
  Cmd.SetLeft(100);
  // A command snaps like text, even without a page.
  EXPECT_NEAR(double(Cmd.Left()), 96, 1e-9);
}

TEST_F(DMPFixture, PageDefaultsAreWholeCells) {
  TvqrDMPPage Page(nullptr);
  Page.SetDefaults();
  EXPECT_NEAR(double(Page.PaperWidth()), 208.28, 0.01);   // 82 cells
  EXPECT_NEAR(double(Page.PaperHeight()), 296.86, 0.01);  // 66 cells
  // Each margin is one cell: 2.54 across and 4.50 down, the same as 208.28 / 82 and 296.86 / 66.
  EXPECT_NEAR(double(Page.LeftMargin()), 2.54, 0.01);
  EXPECT_NEAR(double(Page.TopMargin()), 4.50, 0.01);
  EXPECT_EQ(Page.Font()->Name(), u"Courier New");
}

TEST_F(DMPFixture, PageStyleReachesObjectsAndDiffsWriteIt) {
  TvqrDMPPage Page(nullptr);
  auto* M = new TvqrDMPMemoView(&Page);
  M->SetParent(&Page);
  M->SetParentFont(true);
  Page.SetFontStyle(TvqrDMPFontStyles{fsxBold});
  EXPECT_TRUE(M->FontStyle().Contains(fsxBold));
  // A bold style in the dot-matrix set also shows as bold in the object's font.
  EXPECT_TRUE(M->Font()->Style().Contains(fsBold));
  TvqrDMPMemoView Same(nullptr);
  Same.SetFontStyle(TvqrDMPFontStyles{fsxBold});
  // A Diff writes FontStyle only against an object whose style differs; bold is written as 1.
  EXPECT_EQ(M->Diff(&Same).find(u"FontStyle"), String::npos);
  TvqrDMPMemoView Plain(nullptr);
  EXPECT_NE(M->Diff(&Plain).find(u" FontStyle=\"1\""), String::npos);
}

// Bands on a dot-matrix page keep to the grid as the objects do; on another page they stay
// where they are put.
TEST_F(DMPFixture, BandsSnapToTheCellsOnADotMatrixPageOnly) {
  TvqrDMPPage Page(nullptr);
  TvqrReportPage Plain(nullptr);
  for (TvqrPage* P : std::initializer_list<TvqrPage*>{&Page, &Plain}) {
    auto* Band = new TvqrMasterData(P);
    Band->SetParent(P);
    Band->SetBounds(15, 40, 700, 30);
    const bool Grid = P == &Page;
    // 15 snaps to 2 cells (19.2); both 40 and 30 snap to 2 rows (34).
    EXPECT_NEAR(double(Band->Left()), Grid ? 19.2 : 15, 1e-9);
    EXPECT_NEAR(double(Band->Top()), Grid ? 34 : 40, 1e-9);
    EXPECT_NEAR(double(Band->Height()), Grid ? 34 : 30, 1e-9);
  }
}

// A text or line that takes its page's font takes its style too: the style is stored only
// where the object has its own.
TEST_F(DMPFixture, FontStyleIsStoredOnlyWithoutParentFont) {
  TvqrDMPPage Page(nullptr);
  Page.SetFontStyle(TvqrDMPFontStyles{fsxBold});
  auto* M = new TvqrDMPMemoView(&Page);
  M->SetParent(&Page);
  auto* L = new TvqrDMPLineView(&Page);
  L->SetParent(&Page);
  TvqrXMLSerializer Writer;
  for (TvqrComponent* C : std::initializer_list<TvqrComponent*>{M, L}) {
    C->SetParentFont(true);
    // A page set to bold still leaves FontStyle unwritten while the object takes the page's font.
    EXPECT_EQ(Writer.WriteComponentStr(C).find(u"FontStyle"), String::npos) << ToUtf8(C->ClassName());
  }
  M->SetFontStyle(TvqrDMPFontStyles{fsxItalic});
  L->SetFontStyle(TvqrDMPFontStyles{fsxItalic});
  for (TvqrComponent* C : std::initializer_list<TvqrComponent*>{M, L})
    EXPECT_NE(Writer.WriteComponentStr(C).find(u"FontStyle=\"2\""), String::npos) << ToUtf8(C->ClassName());
}

TEST_F(DMPFixture, CommandsTurnIntoCharacters) {
  TvqrDMPCommand C(nullptr);
  struct Case { const char16_t* Command; String Chars; };
  for (const Case& K : {Case{u"#27#64", String{char16_t(27), char16_t(64)}},
                        Case{u"1B40", String{char16_t(27), char16_t(64)}},
                        Case{u"1B4", String{char16_t(27)}}}) {
    // Codes are given either as # with a decimal number or as pairs of hex digits; a trailing
    // single hex digit is dropped.
    C.SetCommand(K.Command);
    EXPECT_EQ(C.ToChr(), K.Chars);
  }
  C.SetCommand(u"#2x");
  // A # code that is not a number throws EConvertError.
  EXPECT_THROW(C.ToChr(), EConvertError);
  TvqrDMPMemoView M(nullptr);
  M.SetBoundsDirect(0, 0, 3 * vq1CharX, 2 * vq1CharY);
  M.Lines()->SetText(u"abcdef\r\nghijk\r\nlmn");
  // The box is 3 cells wide and 2 rows high. Each of the first two lines is cut to 3 characters
  // and ends with a line break, and the third line is dropped.
  EXPECT_EQ(M.GetoutBoundText(), u"abc\r\nghi\r\n");
}

}  // namespace
