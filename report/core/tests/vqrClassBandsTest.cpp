// vqrClassBandsTest.cpp - bands: names and numbers, the child chain, data-band columns and
// the record counter, the group header's drill-down attribute.
#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/TypeRegistry.h"
#include "report/core/vqrClass.h"

// Each case creates a band through its class's factory with no owner, so the name and ordinal come
// from the class alone. Ordinal 0 is expected for the title as well as for the null, plain data
// and base band classes, and the base band's name is empty.
TEST(vqrBand, NamesAndNumbers) {
  struct TCase {
    TClass Class;
    const char16_t* Name;
    int Ordinal;
  };
  const TCase Cases[] = {
      {TvqrReportTitle::ClassInfo(), u"ReportTitle", 0},
      {TvqrMasterData::ClassInfo(), u"MasterData", 6},
      {TvqrDetailData::ClassInfo(), u"DetailData", 7},
      {TvqrDataBand4::ClassInfo(), u"Data4", 9},
      {TvqrDataBand6::ClassInfo(), u"Data6", 11},
      {TvqrGroupHeader::ClassInfo(), u"GroupHeader", 12},
      {TvqrOverlay::ClassInfo(), u"Overlay", 17},
      {TvqrNullBand::ClassInfo(), u"Null", 0},
      {TvqrDataBand::ClassInfo(), u"Data", 0},
      {TvqrBand::ClassInfo(), u"", 0},
  };
  for (const TCase& C : Cases) {
    // With no owner given, the unique_ptr is the only thing that frees the band, once per case.
    std::unique_ptr<TComponent> Band(C.Class->CreateComponent(nullptr));
    auto* B = dynamic_cast<TvqrBand*>(Band.get());
    // ASSERT ends the test if a listed class does not produce a band, so B is never dereferenced
    // as null below.
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->BandName(), C.Name);
    // The case's name is streamed with the failure because an ordinal alone does not show which
    // row failed.
    EXPECT_EQ(B->BandOrdinal(), C.Ordinal) << StringToUtf8(C.Name);
  }
}

// A direct self-link is refused. So is a two-step loop A to B to A, which gives the quoted
// message. The refused call must change nothing: B stays without a child, and A still points to B.
TEST(vqrBand, AChildChainThatLeadsBackIsRefused) {
  TvqrChild A(nullptr), B(nullptr);
  EXPECT_THROW(A.SetChild(&A), Exception);
  A.SetChild(&B);
  try {
    B.SetChild(&A);
    // Reached only if SetChild returned without throwing.
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Circular child reference is not allowed");
  }
  EXPECT_EQ(B.Child(), nullptr);
  EXPECT_EQ(A.Child(), &B);
}

// The child has no owner, so only this delete frees it. The band must drop its link when that
// happens, or Child() would return a freed pointer.
TEST(vqrBand, AFreedChildLeavesTheBand) {
  TvqrMasterData Band(nullptr);
  auto* Child = new TvqrChild(nullptr);
  Band.SetChild(Child);
  delete Child;
  EXPECT_EQ(Band.Child(), nullptr);
}

// Three columns of width 200 with gap 10 put column 2 at (2-1)*(200+10) = 210. Column 4 is past
// the count of 3, so it wraps to column 1, moves the band back to left 0 and resets MaxY from 50
// to 0.
TEST(vqrDataBand, ColumnsMoveTheBandAndWrap) {
  TvqrMasterData Band(nullptr);
  Band.SetColumns(3);
  Band.SetColumnWidth(200);
  Band.SetColumnGap(10);
  Band.SetCurColumn(2);
  EXPECT_EQ(double(Band.Left()), 210.0);
  Band.MaxY = 50;
  Band.SetCurColumn(4);
  EXPECT_EQ(Band.CurColumn(), 1);
  EXPECT_EQ(double(Band.Left()), 0.0);
  EXPECT_EQ(double(Band.MaxY), 0.0);
}

// SetRowCount drives the band's virtual data set. The loop counts records from First until Eof, so
// 5 gives exactly five passes.
TEST(vqrDataBand, RowCountCountsThroughTheVirtualDataSource) {
  TvqrMasterData Band(nullptr);
  Band.SetRowCount(5);
  TvqrUserDataSet* Counter = Band.VirtualDataSet();
  int Rows = 0;
  for (Counter->First(); !Counter->Eof(); Counter->Next()) ++Rows;
  EXPECT_EQ(Rows, 5);
  // The counter follows a count set after it was first asked for.
  Band.SetRowCount(2);
  // Counter is the pointer fetched before the second SetRowCount, so the new count of 2 has to
  // reach that same object.
  Rows = 0;
  for (Counter->First(); !Counter->Eof(); Counter->Next()) ++Rows;
  EXPECT_EQ(Rows, 2);
}

// Diff writes only what differs from the template. With drill-down off, the drill name is left out
// and only t="0" appears. Once drill-down is on, the name is added with each quote written as
// &#34;.
TEST(vqrGroupHeader, DrillDownAddsTheDrillNameToThePreparedText) {
  TvqrGroupHeader Template(nullptr), Copy(nullptr);
  Copy.SetDrillName(u"Группа \"1\"");
  EXPECT_EQ(Copy.Diff(&Template), u" t=\"0\"");
  Copy.SetDrillDown(true);
  EXPECT_EQ(Copy.Diff(&Template), u" t=\"0\" DrillName=\"Группа &#34;1&#34;\"");
}
