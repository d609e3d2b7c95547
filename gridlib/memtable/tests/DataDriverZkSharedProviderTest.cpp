// DataDriverZkSharedProviderTest.cpp - a table read on demand from a sorted memory table posts a
// record that lands past its reading place; another table over the provider's records then
// inserts or deletes around it: the reading passes over the posted record wherever it now
// stands, and reads every other row once.
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::vector<int> Ids(TDataSet& D) {
  std::vector<int> Result;
  for (D.First(); !D.Eof(); D.Next()) Result.push_back(D.FieldByName(u"ID")->AsInteger());
  std::sort(Result.begin(), Result.end());
  return Result;
}

// Provider rows b d f h j l (IDs 1..6) sorted by NM, another table over the same records, and a
// table read from the provider on demand.
struct TSortedSharedReading {
  TMemTableZk Provider{nullptr};
  TMemTableZk Other{nullptr};
  TDataSetDriverZk Driver{nullptr};
  TMemTableZk Table{nullptr};

  TSortedSharedReading() {
    Provider.FieldDefs()->Add(u"ID", ftInteger);
    Provider.FieldDefs()->Add(u"NM", ftWideString, 20);
    Provider.CreateDataSet();
    const char16_t* Names[] = {u"b", u"d", u"f", u"h", u"j", u"l"};
    for (int I = 0; I < 6; ++I) Provider.AppendRecord({I + 1, String(Names[I])});
    Provider.SetSortOrder(u"NM");
    Other.SetExternalMemData(&Provider);
    Other.Open();
    Driver.SetProviderDataSet(&Provider);
    Table.SetDataDriver(&Driver);
    Table.Open();
  }
};

// The table reads the first three rows and posts
// ID 7 "i", which lands on row 4, past the reading place (row 3, "h"). Then the other table,
// over the same records, makes its change.
TEST(DataDriverZkSharedProvider, TheReadingPassesItsPostedRecordWhereverOtherTablesMoveIt) {
  const auto Insert = [](const char16_t* Name) {
    return [Name](TMemTableZk& T) { T.AppendRecord({10, String(Name)}); };
  };
  const auto Delete = [](const char16_t* Name) {
    return [Name](TMemTableZk& T) {
      ASSERT_TRUE(T.Locate(u"NM", String(Name), {}));
      T.Delete();
    };
  };
  const struct {
    const char* Name;
    std::function<void(TMemTableZk&)> Change;
  } Cases[] = {
      {"insert before the reading place", Insert(u"a")},
      {"insert between the reading place and the posted record", Insert(u"h1")},
      {"insert past the posted record", Insert(u"z")},
      {"delete before the reading place", Delete(u"b")},
      {"delete of the row the reading stands on", Delete(u"h")},
      {"delete past the posted record", Delete(u"j")},
      {"delete of the posted record", Delete(u"i")},
      {"two inserts and a delete", [&](TMemTableZk& T) {
         Insert(u"a")(T);
         T.AppendRecord({11, String(u"c")});
         Delete(u"d")(T);
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TSortedSharedReading R;
    TMemTableZk& Provider = R.Provider;
    TMemTableZk& Other = R.Other;
    TMemTableZk& Table = R.Table;
    ASSERT_TRUE(Table.Locate(u"ID", 3, {}));
    ASSERT_EQ(Table.RecordCount(), 3);
    Table.AppendRecord({7, String(u"i")});
    C.Change(Other);
    const std::vector<int> Shown = Ids(Table);
    EXPECT_TRUE(std::adjacent_find(Shown.begin(), Shown.end()) == Shown.end()) << "a record shown twice";
    // The table holds every row the provider holds but those the other table put before the
    // reading place, which it had passed; a row the other table deleted after the table read
    // it stays shown.
    std::vector<int> Held = Ids(Provider);
    std::vector<int> Missing;
    std::set_difference(Held.begin(), Held.end(), Shown.begin(), Shown.end(), std::back_inserter(Missing));
    std::vector<int> Passed;
    for (int Id : Missing)
      if (Id < 10 || (Provider.Locate(u"ID", Id, {}) && Provider.FieldByName(u"NM")->AsString() > u"f"))
        Passed.push_back(Id);
    EXPECT_TRUE(Passed.empty()) << "a row lost, ID " << (Passed.empty() ? 0 : Passed.front());
    EXPECT_TRUE(std::find(Shown.begin(), Shown.end(), 7) != Shown.end());
  }
}

// Provider rows b d f h j l (IDs 1..6) sorted by NM; the table reads the first three, so that
// its reading stands on "h". Another table over the same records then gives one record a new
// name, which moves its row: every record is shown once, as the provider walked afresh holds
// them, whichever side of the reading place the row leaves and lands on.
TEST(DataDriverZkSharedProvider, ARowAnotherTableMovesIsReadOnceWhereverItLands) {
  const struct {
    const char* Name;
    int Id;
    const char16_t* NewName;
  } Cases[] = {
      {"a row read moves past the reading place", 1, u"k"},
      {"a row read moves onto the reading place", 1, u"g"},
      {"a row read moves among the rows read", 1, u"e"},
      {"a row not read moves behind the reading place", 5, u"c"},
      {"a row not read moves onto the reading place", 5, u"g"},
      {"a row not read moves further ahead", 5, u"m"},
      {"the last row moves to the top", 6, u"a"},
      {"the row the reading stands on moves ahead", 4, u"m"},
      {"the row the reading stands on moves behind", 4, u"a"},
      {"the row the reading stands on keeps its place", 4, u"g"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TSortedSharedReading R;
    TMemTableZk& Provider = R.Provider;
    TMemTableZk& Other = R.Other;
    TMemTableZk& Table = R.Table;
    ASSERT_TRUE(Table.Locate(u"ID", 3, {}));
    ASSERT_EQ(Table.RecordCount(), 3);
    ASSERT_TRUE(Other.Locate(u"ID", C.Id, {}));
    Other.Edit();
    Other.FieldByName(u"NM")->SetAsString(C.NewName);
    Other.Post();
    const std::vector<int> Shown = Ids(Table);
    EXPECT_EQ(Shown, Ids(Provider));
  }
}

// The table has read the provider's last row without reaching its end; another table over the
// provider's records then appends one, which may put the provider back on a row: the last row
// read is not read again.
TEST(DataDriverZkSharedProvider, ARowAppendedOnceTheLastRowWasReadLeavesThatRowReadOnce) {
  TMemTableZk Provider(nullptr);
  Provider.FieldDefs()->Add(u"ID", ftInteger);
  Provider.FieldDefs()->Add(u"NM", ftWideString, 20);
  Provider.CreateDataSet();
  for (int Id = 1; Id <= 4; ++Id) Provider.AppendRecord({Id, u"n" + IntToStr(Id)});
  TMemTableZk Other(nullptr);
  Other.SetExternalMemData(&Provider);
  Other.Open();
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  ASSERT_TRUE(Table.Locate(u"ID", 4, {}));
  ASSERT_FALSE(Driver.ProviderEOF());
  Other.AppendRecord({5, String(u"n5")});
  const std::vector<int> Shown = Ids(Table);
  EXPECT_TRUE(std::adjacent_find(Shown.begin(), Shown.end()) == Shown.end()) << "a record shown twice";
}

// The table has read two rows; another table over the provider's records deletes the row the
// reading stands on and the one after it, which drops the provider back onto a row read: that
// row is not read again.
TEST(DataDriverZkSharedProvider, RowsDeletedFromTheReadingPlaceOnLeaveTheRowsReadReadOnce) {
  TMemTableZk Provider(nullptr);
  Provider.FieldDefs()->Add(u"ID", ftInteger);
  Provider.FieldDefs()->Add(u"NM", ftWideString, 20);
  Provider.CreateDataSet();
  for (int Id = 1; Id <= 4; ++Id) Provider.AppendRecord({Id, u"n" + IntToStr(Id)});
  TMemTableZk Other(nullptr);
  Other.SetExternalMemData(&Provider);
  Other.Open();
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  ASSERT_TRUE(Table.Locate(u"ID", 2, {}));
  ASSERT_EQ(Table.RecordCount(), 2);
  for (int Id : {3, 4}) {
    ASSERT_TRUE(Other.Locate(u"ID", Id, {}));
    Other.Delete();
  }
  EXPECT_EQ(Ids(Table), (std::vector<int>{1, 2}));
}

}  // namespace
