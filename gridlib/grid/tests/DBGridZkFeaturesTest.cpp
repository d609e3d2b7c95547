// DBGridZkFeaturesTest.cpp - the standard grid text search over the "ITEMS" fixture and the
// dataset features registry with the policy object consulting it.
#include <gtest/gtest.h>

#include <memory>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkFeatures.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Rows: ID 1..10, NAME cycles "Краска", "O'Neil", "a\tb", "", Null; QTY = 2 * ID.
struct TLocateCase {
  const char* Name;
  // One-based record number the case starts on; the loop reaches it with First and then
  // MoveBy(StartRecNo - 1).
  int StartRecNo;
  int StartColumn;   // visible column index made current before the search
  const char16_t* FieldName;
  const char16_t* Text;
  // Option sets are passed by value, so an empty set such as None means a case-sensitive search in
  // the named or current field only.
  TLocateTextOptionsZk Options;
  TLocateTextDirectionZk Direction;
  TLocateTextMatchingZk Matching;
  // Expected result of LocateGridText; every case with false also expects RecNo and Column to
  // equal the start values, so a miss leaves the grid where it was.
  bool Found;
  int RecNo;        // where the dataset stands afterwards
  int Column;       // the grid's current visible column afterwards
};

// Each row of the table is one search traced against the fixture. For example, NAME repeats every
// five rows, so "Краска" sits on records 1 and 6. Searching down from 1 skips the current record
// and stops at 6. QTY is 2 * ID, so "8" in visible column 3 is found on record 4.
TEST(LocateGridText, CasesOverTheItemsGrid) {
  // None is the empty option set; NoCase and All each hold one option, so every case tests one
  // option at most.
  const TLocateTextOptionsZk None, NoCase{ltoCaseInsensitiveZk}, All{ltoAllFieldsZk};
  const TLocateCase Cases[] = {
      {"case-sensitive whole miss stays put", 3, 1, u"NAME", u"краска", None, ltdAllZk,
       ltmWholeZk, false, 3, 1},
      {"case-insensitive whole from the first record", 3, 1, u"NAME", u"краска", NoCase,
       ltdAllZk, ltmWholeZk, true, 1, 1},
      {"down skips the current record", 1, 1, u"NAME", u"Краска", None, ltdDownZk, ltmWholeZk,
       true, 6, 1},
      {"up from the sixth finds the first", 6, 1, u"NAME", u"Краска", None, ltdUpZk, ltmWholeZk,
       true, 1, 1},
      {"up from the first finds nothing", 1, 1, u"NAME", u"Краска", None, ltdUpZk, ltmWholeZk,
       false, 1, 1},
      {"from the beginning", 4, 1, u"NAME", u"O'N", None, ltdDownZk, ltmFromBegingZk, true, 7, 1},
      {"any part", 1, 1, u"NAME", u"Nei", None, ltdAllZk, ltmAnyPartZk, true, 2, 1},
      {"no field name: the current column", 1, 3, u"", u"8", None, ltdDownZk, ltmWholeZk, true,
       4, 3},
      {"all fields wrap into the next record and select the column", 1, 3, u"", u"O'Neil", All,
       ltdDownZk, ltmWholeZk, true, 2, 1},
      {"all fields up wraps to the previous record's last columns", 3, 0, u"", u"4", All, ltdUpZk,
       ltmWholeZk, true, 2, 3},
      {"all fields end at EOF without a match", 1, 0, u"", u"nothing", All, ltdAllZk,
       ltmAnyPartZk, false, 1, 0},
      // The first record's cells left of the current column are searched too.
      {"all fields and all start at the first column", 5, 4, u"", u"1", All, ltdAllZk,
       ltmWholeZk, true, 1, 0},
  };
  // A fresh ten-row form is built per case, so the record and column a previous search moved to
  // cannot leak into the next case.
  for (const TLocateCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDBGridOnForm F(10);
    F.Set->First();
    F.Set->MoveBy(C.StartRecNo - 1);
    // SetCol takes a grid column, which counts fixed columns such as the indicator, so the visible
    // column index is converted first.
    F.Grid->SetCol(F.Grid->ColumnIndexToGridCol(C.StartColumn));
    // lttInAllNodesZk is the same in every case; only the field, text, options, direction and
    // matching vary.
    EXPECT_EQ(LocateGridText(F.Grid, C.FieldName, C.Text, C.Options, C.Direction, C.Matching,
                             lttInAllNodesZk),
              C.Found);
    EXPECT_EQ(F.Set->RecNo(), C.RecNo);
    // SelectedIndex is the visible column index; for all-fields matches it shows that the search
    // moved the column as well as the record.
    EXPECT_EQ(F.Grid->SelectedIndex(), C.Column);
  }
}

// With a display format, the cell shows text that differs from Field()->Text(). A plain search
// compares the field text and misses. ltoMatchFormatZk makes the search compare what the column
// displays.
TEST(LocateGridText, MatchesDisplayTextOnlyWithMatchFormat) {
  TDBGridOnForm F(3);
  TColumnZk* Price = F.Grid->Columns()->Items(2);
  Price->SetDisplayFormat(u"#0.000 руб");
  F.Set->First();
  F.Set->Next();
  // The shown text is taken on record 2 and the search then restarts from record 1, so finding it
  // proves the search moved to record 2 rather than matching in place.
  const String Shown = Price->DisplayText();
  // Guards the premise: if the format left the text unchanged, both searches would behave alike
  // and the test would prove nothing.
  ASSERT_NE(Shown, Price->Field()->Text());
  F.Set->First();
  EXPECT_FALSE(LocateGridText(F.Grid, u"PRICE", Shown, {}, ltdAllZk, ltmWholeZk, lttInAllNodesZk));
  EXPECT_TRUE(LocateGridText(F.Grid, u"PRICE", Shown, {ltoMatchFormatZk}, ltdAllZk, ltmWholeZk,
                             lttInAllNodesZk));
  EXPECT_EQ(F.Set->RecNo(), 2);
}

// An Escape key-down is posted to the grid before searching. With ltoStopOnEscape the search
// notices it, but it only peeks: the message is still in the queue afterwards.
TEST(LocateGridText, EscapeWaitingInTheQueueStopsTheSearchAndStaysQueued) {
  TDBGridOnForm F(10);
  F.Set->First();
  PostMessage(F.Grid->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(LocateGridText(F.Grid, u"NAME", u"Краска", {ltoStopOnEscape}, ltdDownZk,
                              ltmWholeZk, lttInAllNodesZk))
      << "the first cell tested does not match, then the Escape is seen";
  // Record 1 does not hold "Краска" under this search, so the stop leaves the dataset on the start
  // record.
  EXPECT_EQ(F.Set->RecNo(), 1);
  TMsg Msg;
  // A successful PM_REMOVE peek shows the Escape was still queued and also removes it before the
  // second part.
  EXPECT_TRUE(PeekMessage(Msg, F.Grid->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  // Without the option the same search runs through.
  PostMessage(F.Grid->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(LocateGridText(F.Grid, u"NAME", u"Краска", {}, ltdDownZk, ltmWholeZk,
                             lttInAllNodesZk));
  // Drains the second posted Escape so it does not reach the grid or a later test.
  PeekMessage(Msg, F.Grid->Handle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
}

// A null grid and a closed dataset both yield false without raising. A field name with no column
// raises an Exception carrying the field name in its message.
TEST(LocateGridText, RefusesWithoutDataAndRaisesForAnUnboundFieldName) {
  TDBGridOnForm F(3);
  EXPECT_FALSE(LocateGridText(nullptr, u"", u"x", {}, ltdAllZk, ltmAnyPartZk, lttInAllNodesZk));
  try {
    LocateGridText(F.Grid, u"NOPE", u"x", {}, ltdAllZk, ltmAnyPartZk, lttInAllNodesZk);
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Имя поля 'NOPE' не найдено");
  }
  F.Set->Close();
  EXPECT_FALSE(LocateGridText(F.Grid, u"", u"x", {}, ltdAllZk, ltmAnyPartZk, lttInAllNodesZk));
}

// --- the registry ---------------------------------------------------------------------------------

struct TRecordingFeatures : TDataSetFeaturesZk {
  using TDataSetFeaturesZk::TDataSetFeaturesZk;
  // Both registered instances point at the one counter in the test; it is assigned after
  // construction and before the first call.
  int* Calls;
  bool LocateText(TCustomDBGridZk*, const String&, const String&, TLocateTextOptionsZk,
                  TLocateTextDirectionZk, TLocateTextMatchingZk,
                  TLocateTextTreeFindRangeZk) override {
    // Each search reaches this override once and adds 1, and it always reports a match.
    ++*Calls;
    return true;
  }
  // Adds 10 for an activating filter and 20 otherwise, so the total tells which calls came in and
  // with which flag.
  void ApplyFilter(TCustomDBGridZk*, TDataSet*, bool Active) override { *Calls += Active ? 10 : 20; }
  // Adds one line naming the column's field in place of the dataset's values.
  void FillSTFilterListDataValues(TCustomDBGridZk*, TColumnZk* Column, TStrings* Items) override {
    Items->Add(u"handler's " + Column->FieldName());
  }
};

TEST(DataSetFeaturesRegistry, NearestAncestorWinsAndThePolicyObjectAsksIt) {
  TDBGridOnForm F(3);
  // The registry must start empty, or entries left by the program would change which entry is
  // found.
  ASSERT_EQ(DataSetFeaturesCount(), 0) << "the program registers no entry";
  // Distance counts steps from the class up to the ancestor with the given name. The name match
  // ignores case, so the class itself gives 0. A name that is not an ancestor gives INT_MAX.
  EXPECT_EQ(DataSetClassDistance(TMemTableZk::ClassInfo(), u"tmemtablezk"), 0);
  EXPECT_EQ(DataSetClassDistance(TMemTableZk::ClassInfo(), u"TDataSet"), 2);
  EXPECT_EQ(DataSetClassDistance(TDataSet::ClassInfo(), u"TMemTableZk"), INT_MAX);

  int Calls = 0;
  auto ForDataSet = std::make_unique<TRecordingFeatures>(TDataSet::ClassInfo());
  auto ForMemTable = std::make_unique<TRecordingFeatures>(TCustomMemTableZk::ClassInfo());
  // Raw pointers are kept before ownership moves into the registry, so later lookups can be
  // compared by identity.
  TDataSetFeaturesZk* Far = ForDataSet.get();
  TDataSetFeaturesZk* Near = ForMemTable.get();
  // Chained assignment: both entries share the test's counter.
  ForDataSet->Calls = ForMemTable->Calls = &Calls;
  RegisterDataSetFeatures(std::move(ForDataSet));
  RegisterDataSetFeatures(std::move(ForMemTable));
  // A second entry for a class that is already registered is refused with EStringListError; the
  // registry keeps one entry per class.
  EXPECT_THROW(RegisterDataSetFeatures(std::make_unique<TDataSetFeaturesZk>(
                   TDataSet::ClassInfo())),
               EStringListError);
  // TMemTableZk matches both entries, and the nearer ancestor, TCustomMemTableZk, wins over
  // TDataSet.
  EXPECT_EQ(FindDataSetFeaturesClass(TMemTableZk::ClassInfo()), Near);
  EXPECT_EQ(FindDataSetFeaturesClass(TDataSet::ClassInfo()), Far);
  // TComponent is above TDataSet in the hierarchy, so neither registered class is among its
  // ancestors and no entry applies.
  EXPECT_EQ(FindDataSetFeaturesClass(TComponent::ClassInfo()), nullptr);

  // The grid's search and filter now reach the entry instead of the defaults.
  TDBGridZkCenter* C = DBGridZkCenter();
  // Under the default search the text would not be found. True therefore shows that the registered
  // entry answered.
  EXPECT_TRUE(C->LocateText(F.Grid, u"", u"not there", {}, ltdAllZk, ltmWholeZk, lttInAllNodesZk));
  C->ApplyFilter(F.Grid);
  // 11 = 1 from the one LocateText plus 10 from one ApplyFilter called with Active true.
  EXPECT_EQ(Calls, 11);
  TStringList Values;
  C->DefaultFillSTFilterListDataValues(F.Grid, F.Grid->FindFieldColumn(u"QTY"), &Values);
  ASSERT_EQ(Values.Count(), 1) << "in place of the values";
  EXPECT_EQ(Values.Strings(0), u"handler's QTY");
  // After clearing, lookups find nothing, so the centre falls back to its standard fill and
  // search.
  ClearDataSetFeaturesRegistry();
  Values.Clear();
  C->DefaultFillSTFilterListDataValues(F.Grid, F.Grid->FindFieldColumn(u"QTY"), &Values);
  EXPECT_EQ(Values.Count(), 0) << "the standard fill again: a plain dataset offers no values";
  EXPECT_FALSE(C->LocateText(F.Grid, u"", u"not there", {}, ltdAllZk, ltmWholeZk, lttInAllNodesZk));
}

}  // namespace
