// DataSetTest.cpp - the dataset framework on the array dataset: event orders of the editing
// sequences, the rules the application relies on, calculated and lookup fields, disabled
// controls, master/detail re-runs, bookmarks, Locate and Lookup.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/Streams.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

using Log = std::vector<std::string>;

std::string Name(TDataSetState State) {
  static const char* Names[] = {"Inactive", "Browse", "Edit", "Insert"};
  // Indexes the table by the state's value, so the table must list the states in their enum order
  // up to dsInsert; every later state logs as Other, so the log cannot tell such states apart.
  return State <= dsInsert ? Names[State] : "Other";
}

// A link that records what reaches it.
class TRecordingLink : public TDataLink {
public:
  // Keeps only a reference to the log, so the log must outlive the link; every test declares its
  // log before the link that writes to it.
  explicit TRecordingLink(Log& L) : FLog(L) {}
  Log& FLog;

protected:
  // Reads Active() after the change, so the entry records the state the link has just entered.
  void ActiveChanged() override { FLog.push_back(Active() ? "link:active" : "link:inactive"); }
  void EditingChanged() override { FLog.push_back(Editing() ? "link:editing" : "link:browsing"); }
  void DataSetChanged() override { FLog.push_back("link:datasetchanged"); }
  void DataSetScrolled(int) override { FLog.push_back("link:scrolled"); }
  // A null field stands for a change to the whole record. A named field is logged in UTF-8 so that
  // entries compare as plain std::string values.
  void RecordChanged(TField* Field) override {
    FLog.push_back(Field ? "link:field " + ToUtf8(Field->FieldName()) : "link:record");
  }
  void DataEvent(TDataEvent Event, std::intptr_t Info) override {
    // On DisableControls the log reads link:disabled, so an Info of zero means disabled. The base
    // call still runs so that the base's handling of every event goes on.
    if (Event == deDisabledStateChange) FLog.push_back(Info ? "link:enabled" : "link:disabled");
    TDataLink::DataEvent(Event, Info);
  }
};

// Every object is made with Owner as its owner, so freeing Owner frees them. Colors holds three
// rows with IDs 1 to 3, and Source shows it to any link a test attaches.
class DataSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    Owner = std::make_unique<TComponent>(nullptr);
    Colors = new TArrayDataSet(Owner.get());
    Colors->FieldDefs()->Add(u"ID", ftAutoInc);
    Colors->FieldDefs()->Add(u"NAME", ftWideString, 20);
    Colors->FieldDefs()->Add(u"PRICE", ftFloat);
    Colors->AddRow({1, u"Белый", 10.5});
    Colors->AddRow({2, u"Черный", 20.0});
    Colors->AddRow({3, u"Синий", 30.25});
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Colors);
  }

  // Each handler appends its own name to L. The state is logged through the source's
  // OnStateChange, so it lands between the before and after handlers, and a test can check that
  // order. Tests call Hook after Open, so the events of opening never reach the log.
  void Hook(TDataSet* DS) {
    // Builds a separate handler for each name. Text is a string literal, so the captured pointer
    // stays valid for the life of the program.
    auto Add = [this](const char* Text) { return [this, Text](TDataSet*) { L.push_back(Text); }; };
    DS->SetBeforeInsert(Add("BeforeInsert"));
    DS->SetAfterInsert(Add("AfterInsert"));
    DS->SetOnNewRecord(Add("OnNewRecord"));
    DS->SetBeforeEdit(Add("BeforeEdit"));
    DS->SetAfterEdit(Add("AfterEdit"));
    DS->SetBeforePost(Add("BeforePost"));
    DS->SetAfterPost(Add("AfterPost"));
    DS->SetBeforeCancel(Add("BeforeCancel"));
    DS->SetAfterCancel(Add("AfterCancel"));
    DS->SetBeforeDelete(Add("BeforeDelete"));
    DS->SetAfterDelete(Add("AfterDelete"));
    DS->SetBeforeScroll(Add("BeforeScroll"));
    DS->SetAfterScroll(Add("AfterScroll"));
    Source->SetOnStateChange([this](TObject*) { L.push_back("State:" + Name(Colors->State())); });
  }

  std::unique_ptr<TComponent> Owner;
  TArrayDataSet* Colors = nullptr;
  TDataSource* Source = nullptr;
  Log L;
};

TEST_F(DataSetTest, EventOrdersOfTheEditingSequences) {
  // The dataset is opened before it is hooked, so each case's log holds only what its own action
  // fires.
  Colors->Open();
  Hook(Colors);
  struct Case {
    const char* Name;
    std::function<void()> Action;
    Log Expected;
  } Cases[] = {
      {"append+post",
       [&] { Colors->Append(); Colors->FieldByName(u"NAME")->SetAsString(u"Зелёный"); Colors->Post(); },
       {"BeforeInsert", "BeforeScroll", "State:Insert", "OnNewRecord", "AfterInsert", "AfterScroll",
        "BeforePost", "State:Browse", "AfterPost"}},
      {"edit+cancel",
       [&] { Colors->Edit(); Colors->Cancel(); },
       {"BeforeEdit", "State:Edit", "AfterEdit", "BeforeCancel", "State:Browse", "AfterCancel"}},
      {"insert+cancel",
       [&] { Colors->Insert(); Colors->Cancel(); },
       {"BeforeInsert", "BeforeScroll", "State:Insert", "OnNewRecord", "AfterInsert", "AfterScroll",
        "BeforeCancel", "BeforeScroll", "State:Browse", "AfterCancel", "AfterScroll"}},
      {"delete",
       [&] { Colors->Delete(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
  };
  // The cases share one dataset and run in array order, so each starts wherever the previous case
  // left the cursor. In insert+cancel the scroll pair appears twice: the insert moves to a new
  // row, and the cancel moves back.
  for (auto& C : Cases) {
    L.clear();
    C.Action();
    EXPECT_EQ(C.Expected, L) << C.Name;
  }
}

TEST_F(DataSetTest, NewRowKeyIsReadableRightAfterPost) {
  Colors->Open();
  Colors->Append();
  // An autoincrement key has no value while its row is being inserted; the value is assigned at
  // Post.
  EXPECT_TRUE(Colors->FieldByName(u"ID")->IsNull());
  Colors->FieldByName(u"NAME")->SetAsString(u"Красный");
  Colors->Post();
  // With IDs 1 to 3 already present, the posted row gets 4, and the key can be read at once
  // without moving the cursor.
  EXPECT_EQ(4, Colors->FieldByName(u"ID")->AsInteger());
  EXPECT_EQ(u"Красный", Colors->FieldByName(u"NAME")->AsString());
  EXPECT_EQ(4, Colors->RecordCount());
}

TEST_F(DataSetTest, MovingTheCursorPostsAModifiedRecordAndClosingDiscardsIt) {
  Colors->Open();
  Colors->Edit();
  Colors->FieldByName(u"PRICE")->SetAsFloat(99);
  // Moving the cursor posts the pending edit, so the first row's stored PRICE (storage column 2)
  // becomes 99.
  Colors->Next();
  EXPECT_EQ(dsBrowse, Colors->State());
  EXPECT_EQ(99.0, Colors->Row(0)[2].AsDouble());

  Colors->Edit();
  Colors->FieldByName(u"PRICE")->SetAsFloat(77);
  // Closing discards the pending edit, so the second row keeps its stored 20.0.
  Colors->Close();
  EXPECT_EQ(20.0, Colors->Row(1)[2].AsDouble());
}

TEST_F(DataSetTest, OnChangeFiresOnEveryWriteAlsoForAnEqualValue) {
  Colors->Open();
  int Changes = 0;
  Colors->FieldByName(u"NAME")->SetOnChange([&](TField*) { ++Changes; });
  Colors->Edit();
  // Writing the value the field already holds still counts as a change. It fires OnChange and sets
  // Modified, so two equal writes give two calls.
  Colors->FieldByName(u"NAME")->SetAsString(u"Белый");
  Colors->FieldByName(u"NAME")->SetAsString(u"Белый");
  EXPECT_EQ(2, Changes);
  EXPECT_TRUE(Colors->Modified());
}

TEST_F(DataSetTest, OnValidateSeesTheNewValueAndCanRefuseIt) {
  Colors->Open();
  TField* Price = Colors->FieldByName(u"PRICE");
  Price->SetOnValidate([](TField* F) {
    // The handler reads the proposed value through the field itself; throwing refuses the value
    // and leaves the old one, 10.5, in place.
    if (F->AsFloat() < 0) throw EDatabaseError(u"negative");
  });
  Colors->Edit();
  EXPECT_THROW(Price->SetAsFloat(-1), EDatabaseError);
  EXPECT_EQ(10.5, Price->AsFloat());
  Price->SetAsFloat(5);
  EXPECT_EQ(5.0, Price->AsFloat());
}

TEST_F(DataSetTest, PostErrorEventDecidesFailAbortRetry) {
  Colors->Open();
  int Attempts = 0;
  Colors->SetBeforePost([&](TDataSet*) {});
  TField* Name = Colors->FieldByName(u"NAME");
  // A required field that is still empty makes Post raise EDatabaseError, which is then routed to
  // OnPostError.
  Name->SetRequired(true);
  Colors->Append();
  // Retry after the handler fills the missing value.
  Colors->SetOnPostError([&](TDataSet*, EDatabaseError&, TDataAction& Action) {
    ++Attempts;
    Name->SetAsString(u"Охра");
    // daRetry runs Post again. The handler has filled NAME, so the second attempt succeeds and the
    // handler runs exactly once.
    Action = daRetry;
  });
  Colors->Post();
  EXPECT_EQ(1, Attempts);
  EXPECT_EQ(dsBrowse, Colors->State());

  Colors->Append();
  // daAbort turns the error into a silent EAbort and leaves the record in insert state, so Post
  // can be tried again.
  Colors->SetOnPostError([](TDataSet*, EDatabaseError&, TDataAction& Action) { Action = daAbort; });
  EXPECT_THROW(Colors->Post(), EAbort);
  EXPECT_EQ(dsInsert, Colors->State());
  // With no handler, the original error reaches the caller unchanged, message included.
  Colors->SetOnPostError(nullptr);
  try {
    Colors->Post();
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(u"Field 'NAME' must have a value", E.Message());
  }
}

TEST_F(DataSetTest, CalculatedAndLookupFields) {
  auto* Stock = new TArrayDataSet(Owner.get());
  Stock->FieldDefs()->Add(u"COLOR_ID", ftInteger);
  Stock->FieldDefs()->Add(u"AM", ftFloat);
  Stock->AddRow({2, 3.0});
  Stock->AddRow({3, 4.0});
  // Makes the two data fields as persistent fields next to the lookup and calculated ones; the
  // class chooses the name: TIntegerField for COLOR_ID and TFloatField for AM.
  for (auto* F : {static_cast<TField*>(new TIntegerField(Owner.get())),
                  static_cast<TField*>(new TFloatField(Owner.get()))}) {
    F->SetFieldName(F->DataType() == ftInteger ? u"COLOR_ID" : u"AM");
    F->SetDataSet(Stock);
  }
  auto* Name = new TWideStringField(Owner.get());
  Name->SetFieldName(u"lvNAME");
  Name->SetFieldKind(fkLookup);
  // Matches Stock's COLOR_ID against Colors' ID and reads NAME. For example, the first Stock row
  // has COLOR_ID 2, which gives Черный.
  Name->SetKeyFields(u"COLOR_ID");
  Name->SetLookupDataSet(Colors);
  Name->SetLookupKeyFields(u"ID");
  Name->SetLookupResultField(u"NAME");
  Name->SetDataSet(Stock);
  auto* Sum = new TFloatField(Owner.get());
  Sum->SetFieldName(u"cvSUM");
  Sum->SetFieldKind(fkCalculated);
  Sum->SetDataSet(Stock);
  int Calcs = 0;
  Stock->SetOnCalcFields([&](TDataSet* DS) {
    ++Calcs;
    // For the first Stock row, AM 3 gives a cvSUM of 6.
    DS->FieldByName(u"cvSUM")->SetAsFloat(DS->FieldByName(u"AM")->AsFloat() * 2);
  });
  // Colors is opened first so that the lookup has rows to search when Stock opens.
  Colors->Open();
  Stock->Open();
  EXPECT_EQ(u"Черный", Name->AsString());
  EXPECT_EQ(6.0, Sum->AsFloat());
  Stock->Next();
  EXPECT_EQ(u"Синий", Name->AsString());

  // Editing a data field recalculates; writing the lookup field writes its key.
  Stock->Edit();
  Stock->FieldByName(u"AM")->SetAsFloat(10);
  // The calculation runs again as soon as a data field is written during an edit: AM 10 gives 20
  // before any Post.
  EXPECT_EQ(20.0, Sum->AsFloat());
  Name->SetAsString(u"Белый");
  // Writing the lookup field finds Белый in Colors and writes its ID, 1, into the key field.
  EXPECT_EQ(1, Stock->FieldByName(u"COLOR_ID")->AsInteger());
  EXPECT_EQ(u"Белый", Name->AsString());
  Stock->Post();
  EXPECT_GT(Calcs, 0);
  // Row(1)[0] is the stored COLOR_ID of Stock's second row, which is the row being edited.
  EXPECT_EQ(1, Stock->Row(1)[0].AsInteger());

  // No match gives Null, also through the cache.
  Name->SetLookupCache(true);
  Stock->Edit();
  // No Colors row has ID 42, so the lookup yields Null, both through the cache and without it.
  Stock->FieldByName(u"COLOR_ID")->SetAsInteger(42);
  EXPECT_TRUE(Name->IsNull());
  // Cancel restores COLOR_ID 1, so the lookup shows Белый again.
  Stock->Cancel();
  EXPECT_EQ(u"Белый", Name->AsString());
  // The lookup left the lookup dataset's cursor where it was.
  EXPECT_EQ(1, Colors->RecNo());
  // A cache asked for while the lookup dataset is closed is filled once it is open.
  Name->SetLookupCache(false);
  Colors->Close();
  Name->SetLookupCache(true);
  Colors->Open();
  // First and then Next put the cursor back on the second row, whose COLOR_ID is 1.
  Stock->First();
  Stock->Next();
  EXPECT_EQ(u"Белый", Name->AsString());
}

// A grid that moves a column gives its field a new index; each field still reads and writes
// its own value, in browsing, editing, posting and for a calculated field moved to the front.
TEST_F(DataSetTest, MovedFieldsKeepTheirOwnValues) {
  auto* Sum = new TFloatField(Owner.get());
  Sum->SetFieldName(u"cvDOUBLE");
  Sum->SetFieldKind(fkCalculated);
  // NAME gets a wide string field, and ID and PRICE get float fields. All three are persistent, so
  // the grid-style index changes below apply to them.
  for (const char16_t* Def : {u"ID", u"NAME", u"PRICE"}) {
    TField* F = Def == std::u16string_view(u"NAME") ? static_cast<TField*>(new TWideStringField(Owner.get()))
                                                    : static_cast<TField*>(new TFloatField(Owner.get()));
    F->SetFieldName(Def);
    F->SetDataSet(Colors);
  }
  Sum->SetDataSet(Colors);
  Colors->SetOnCalcFields([](TDataSet* DS) {
    DS->FieldByName(u"cvDOUBLE")->SetAsFloat(DS->FieldByName(u"PRICE")->AsFloat() * 2);
  });
  Colors->Open();
  // After these moves the fields' positions no longer match the storage columns ID, NAME and
  // PRICE, so every read and write must go to the field's own column.
  Colors->FieldByName(u"PRICE")->SetIndex(0);
  Sum->SetIndex(1);
  ASSERT_EQ(Colors->Fields()->Fields(0)->FieldName(), u"PRICE");
  EXPECT_EQ(Colors->FieldByName(u"NAME")->AsString(), u"Белый");
  EXPECT_EQ(Colors->FieldByName(u"PRICE")->AsFloat(), 10.5);
  // 10.5 doubled gives 21.0, read through the calculated field in its new position.
  EXPECT_EQ(Sum->AsFloat(), 21.0);
  Colors->Next();
  EXPECT_EQ(Colors->FieldByName(u"NAME")->AsString(), u"Черный");
  Colors->Edit();
  Colors->FieldByName(u"PRICE")->SetAsFloat(7);
  Colors->FieldByName(u"NAME")->SetAsString(u"Серый");
  // 7 doubled gives 14.0, recalculated during the edit.
  EXPECT_EQ(Sum->AsFloat(), 14.0);
  Colors->Post();
  // Storage keeps its own column order, in which NAME is column 1 and PRICE is column 2, whatever
  // order the fields have.
  EXPECT_EQ(Colors->Row(1)[1].AsString(), u"Серый");
  EXPECT_EQ(Colors->Row(1)[2].AsDouble(), 7.0);
  Colors->Append();
  Colors->FieldByName(u"NAME")->SetAsString(u"Зелёный");
  Colors->FieldByName(u"PRICE")->SetAsFloat(1.25);
  Colors->Post();
  EXPECT_EQ(Colors->Row(3)[1].AsString(), u"Зелёный");
  EXPECT_EQ(Colors->Row(3)[2].AsDouble(), 1.25);
  // The appended row is row 3 in storage, and its 1.25 doubles to 2.5.
  EXPECT_EQ(Sum->AsFloat(), 2.5);
}

TEST_F(DataSetTest, DisableControlsHoldsEventsAndReplaysOneChange) {
  Colors->Open();
  TRecordingLink Link(L);
  Link.SetDataSource(Source);
  L.clear();
  Colors->DisableControls();
  // The calls nest; only the EnableControls that matches the first DisableControls ends the hold.
  Colors->DisableControls();
  EXPECT_TRUE(Colors->ControlsDisabled());
  Colors->Next();
  Colors->Edit();
  Colors->FieldByName(u"NAME")->SetAsString(u"Х");
  Colors->Post();
  // Inner release: nothing is replayed yet, and the log still holds only the notice of disabling.
  Colors->EnableControls();
  EXPECT_EQ(Log{"link:disabled"}, L);
  Colors->EnableControls();
  // The moves, the edit and the post made while disabled are folded into one datasetchanged, sent
  // after the enabled notice.
  EXPECT_EQ((Log{"link:disabled", "link:enabled", "link:datasetchanged"}), L);
  EXPECT_FALSE(Colors->ControlsDisabled());

  // A state change while disabled is replayed as a state change.
  L.clear();
  Colors->DisableControls();
  Colors->Edit();
  Colors->EnableControls();
  // An edit begun while disabled is replayed as an editing notice before the general change.
  EXPECT_EQ((Log{"link:disabled", "link:enabled", "link:editing", "link:datasetchanged"}), L);
}

TEST_F(DataSetTest, LinkSeesFieldChangesButNotItsOwnWhileUpdating) {
  Colors->Open();
  struct TWriter : TRecordingLink {
    using TRecordingLink::TRecordingLink;
    // The dataset pulls values from its links here; this link writes NAME while it is being asked
    // for its data.
    void UpdateData() override { DataSet()->FieldByName(u"NAME")->SetAsString(u"Y"); }
  } Writer(L);
  Writer.SetDataSource(Source);
  Colors->Edit();
  L.clear();
  Colors->FieldByName(u"PRICE")->SetAsFloat(1);
  // A write from outside reaches the link as a change of that one field.
  EXPECT_EQ(Log{"link:field PRICE"}, L);
  L.clear();
  Colors->UpdateRecord();
  // The link's own write during UpdateRecord is not echoed back to it, yet the value is stored.
  EXPECT_EQ(Log{}, L);
  EXPECT_EQ(u"Y", Colors->FieldByName(u"NAME")->AsString());
}

TEST_F(DataSetTest, BufferWindowFollowsTheLinkAndScrolls) {
  // Rows 4 to 10 are added, for ten rows in all.
  for (int I = 4; I <= 10; ++I) Colors->AddRow({I, Variant(u"N" + IntToStr(I)), 1.0});
  TRecordingLink Grid(L);
  // The window is sized before the link attaches, so it holds four rows from the moment the
  // dataset opens.
  Grid.SetBufferCount(4);
  Grid.SetDataSource(Source);
  Colors->Open();
  EXPECT_EQ(4, Grid.RecordCount());
  EXPECT_EQ(0, Grid.ActiveRecord());
  // MoveBy returns the number of rows actually moved; three moves put the cursor in the window's
  // last slot.
  EXPECT_EQ(3, Colors->MoveBy(3));
  EXPECT_EQ(3, Grid.ActiveRecord());
  // A step past the window's end scrolls the window by one row, so the active slot stays 3 while
  // RecNo becomes 5.
  Colors->Next();
  EXPECT_EQ(3, Grid.ActiveRecord());
  EXPECT_EQ(5, Colors->RecNo());
  // Switching the link's active record changes what the fields report.
  Grid.SetActiveRecord(0);
  EXPECT_EQ(u"Черный", Colors->FieldByName(u"NAME")->AsString());
  Grid.SetActiveRecord(3);
  // From row 5 only five rows are left to move through, so a request of 100 moves 5 and sets Eof.
  EXPECT_EQ(5, Colors->MoveBy(100));
  EXPECT_TRUE(Colors->Eof());
  EXPECT_EQ(10, Colors->FieldByName(u"ID")->AsInteger());
  Colors->First();
  EXPECT_TRUE(Colors->Bof());
  // At Bof a backward move goes nowhere and reports 0.
  EXPECT_EQ(0, Colors->MoveBy(-1));
}

// Sizes the record window from InternalOpen, before its cursor can be read.
class TEarlyWindowDataSet : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;
  int EarlyBufferCount = 1;

protected:
  void InternalOpen() override {
    // The window is sized before the base opens the data, so it exists before any record has been
    // read.
    SetBufferCount(EarlyBufferCount);
    TArrayDataSet::InternalOpen();
  }
};

TEST_F(DataSetTest, FirstRecordIsCurrentRightAfterOpenWhateverSizedTheWindow) {
  // Records is how many rows the link should see. With three rows, a window of four sees 3 and a
  // window of one sees 1; with no link attached, 0 is expected.
  struct Case { int Early, LinkBuffers, Records; } Cases[] = {
      {1, 0, 1}, {4, 0, 3}, {1, 4, 3}, {4, 4, 3}, {2, 1, 1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE("early " + std::to_string(C.Early) + ", link " + std::to_string(C.LinkBuffers));
    auto* Set = new TEarlyWindowDataSet(Owner.get());
    Set->EarlyBufferCount = C.Early;
    Set->FieldDefs()->Add(u"ID", ftInteger);
    Set->FieldDefs()->Add(u"NAME", ftWideString, 20);
    for (int I = 1; I <= 3; ++I) Set->AddRow({I, Variant(u"N" + IntToStr(I))});
    auto* Src = new TDataSource(Owner.get());
    Src->SetDataSet(Set);
    TRecordingLink Grid(L);
    // The link attaches only when it has a window, so the cases also cover a dataset sized only by
    // its own InternalOpen.
    if (C.LinkBuffers) {
      Grid.SetBufferCount(C.LinkBuffers);
      Grid.SetDataSource(Src);
    }
    int Scrolls = 0;
    Set->SetAfterScroll([&Scrolls](TDataSet*) { ++Scrolls; });
    // Each case also reopens the dataset after closing it; the first row must be current both
    // times.
    for (int Round = 0; Round < 2; ++Round) {  // and again after closing
      Set->Open();
      EXPECT_FALSE(Set->IsEmpty());
      EXPECT_TRUE(Set->Bof());
      EXPECT_EQ(u"N1", Set->FieldByName(u"NAME")->AsString());
      EXPECT_EQ(1, Set->RecNo());
      EXPECT_EQ(C.LinkBuffers ? C.Records : 0, Grid.RecordCount());
      Set->Next();
      EXPECT_EQ(u"N2", Set->FieldByName(u"NAME")->AsString());
      Set->Close();
    }
    // Two rounds, each with one open and one Next, give 4.
    EXPECT_EQ(4, Scrolls);  // one on each open, one for each Next
    // The link lives until the end of the loop body, so it is detached before the source and
    // dataset it points at are freed.
    Grid.SetDataSource(nullptr);
    delete Src;
    delete Set;
  }
}

TEST_F(DataSetTest, BookmarksSurviveInsertsAndDeletes) {
  Colors->Open();
  Colors->Last();
  TBookmark Third = Colors->GetBookmark();
  Colors->First();
  TBookmark First = Colors->GetBookmark();
  // Inserting on the first row places the new row before it, so the new row is RecNo 1.
  Colors->Insert();
  Colors->FieldByName(u"NAME")->SetAsString(u"Новый");
  Colors->Post();
  EXPECT_EQ(u"Новый", Colors->FieldByName(u"NAME")->AsString());
  EXPECT_EQ(1, Colors->RecNo());
  Colors->GotoBookmark(Third);
  EXPECT_EQ(u"Синий", Colors->FieldByName(u"NAME")->AsString());
  // Comparing puts the earlier bookmark first and ranks an empty bookmark below a set one; two
  // empty bookmarks compare equal.
  EXPECT_EQ(-1, Colors->CompareBookmarks(First, Third));
  EXPECT_EQ(1, Colors->CompareBookmarks(Third, TBookmark{}));
  EXPECT_EQ(0, Colors->CompareBookmarks({}, {}));
  Colors->GotoBookmark(First);
  // Deleting the bookmarked row invalidates its bookmark and moves the cursor to the following
  // row.
  Colors->Delete();
  EXPECT_FALSE(Colors->BookmarkValid(First));
  EXPECT_EQ(u"Черный", Colors->FieldByName(u"NAME")->AsString());  // the next row
  Colors->Last();
  // Deleting the last row leaves the cursor on the row before it.
  Colors->Delete();
  EXPECT_EQ(u"Черный", Colors->FieldByName(u"NAME")->AsString());  // the prior at the end
  // Going to a bookmark whose row is gone raises rather than landing somewhere else.
  EXPECT_THROW(Colors->GotoBookmark(Third), EDatabaseError);
}

TEST_F(DataSetTest, LocateAndLookup) {
  Colors->Open();
  int Scrolls = 0, BeforeScrolls = 0;
  Colors->SetAfterScroll([&](TDataSet*) { ++Scrolls; });
  Colors->SetBeforeScroll([&](TDataSet*) { ++BeforeScrolls; });
  struct Case {
    const char16_t* Fields;
    Variant Values;
    TLocateOptions Options;
    int FoundId;  // 0: not found, cursor stays
  } Cases[] = {
      {u"ID", 2, {}, 2},
      {u"NAME", u"синий", {}, 0},
      {u"NAME", u"синий", {loCaseInsensitive}, 3},
      {u"NAME", u"Чер", {loPartialKey}, 2},
      {u"NAME;PRICE", VarArrayOf({u"Белый", 10.5}), {}, 1},
      {u"NAME;PRICE", VarArrayOf({u"Белый", 11}), {}, 0},
      {u"ID", 99, {}, 0},
  };
  // Every case starts on the row with ID 2. A miss leaves the cursor there, so the expected ID
  // falls back to 2.
  for (const auto& C : Cases) {
    Colors->First();
    Colors->Next();
    Scrolls = 0;
    bool Found = Colors->Locate(C.Fields, C.Values, C.Options);
    EXPECT_EQ(C.FoundId != 0, Found) << ToUtf8(C.Fields);
    EXPECT_EQ(C.FoundId ? C.FoundId : 2, Colors->FieldByName(u"ID")->AsInteger()) << ToUtf8(C.Fields);
    // A hit runs AfterScroll once even when it lands on the row it started from, as the ID 2 case
    // does; a miss runs it not at all.
    EXPECT_EQ(Found ? 1 : 0, Scrolls);
  }
  Colors->First();
  // Lookup returns the result field's value without moving the cursor, as the RecNo check below
  // confirms.
  EXPECT_EQ(u"Синий", Colors->Lookup(u"ID", 3, u"NAME").AsString());
  EXPECT_TRUE(Colors->Lookup(u"ID", 7, u"NAME").IsNull());
  // Several result fields come back as an array in the order named, so index 1 is PRICE, which is
  // 20.0 for ID 2.
  Variant Both = Colors->Lookup(u"ID", 2, u"NAME;PRICE");
  EXPECT_EQ(20.0, Both[1].AsDouble());
  EXPECT_EQ(1, Colors->RecNo());
  EXPECT_THROW(Colors->Locate(u"NOPE", 1, {}), EDatabaseError);
  // A search that fails while walking gives the scroll handlers back.
  EXPECT_THROW(Colors->Locate(u"NAME;PRICE", 5, {}), EDatabaseError);
  Scrolls = BeforeScrolls = 0;
  EXPECT_TRUE(Colors->Locate(u"ID", 3, {}));
  EXPECT_EQ(1, Scrolls);
  EXPECT_EQ(1, BeforeScrolls);
  // Both scroll handlers are back after the search: the next move runs each once.
  Scrolls = BeforeScrolls = 0;
  Colors->Next();
  EXPECT_EQ(1, BeforeScrolls);
  EXPECT_EQ(1, Scrolls);
}

TEST_F(DataSetTest, FiltersByExpressionAndEvent) {
  Colors->Open();
  // With PRICE > 15, the rows priced 20.0 and 30.25 pass, and the cursor lands on the first of
  // them.
  Colors->SetFilter(u"PRICE > 15");
  Colors->SetFilteredValue(true);
  EXPECT_EQ(2, Colors->RecordCount());
  EXPECT_EQ(u"Черный", Colors->FieldByName(u"NAME")->AsString());
  // The event filter applies on top of the expression, so a row must pass both: only ID 3 is left.
  Colors->SetOnFilterRecordValue([](TDataSet* DS, bool& Accept) {
    Accept = DS->FieldByName(u"ID")->AsInteger() != 2;
  });
  EXPECT_EQ(1, Colors->RecordCount());
  EXPECT_EQ(u"Синий", Colors->FieldByName(u"NAME")->AsString());
  Colors->SetFilteredValue(false);
  EXPECT_EQ(3, Colors->RecordCount());
}

TEST_F(DataSetTest, DetailReRunsOnlyWhenTheMastersLinkedValuesChange) {
  auto* Lines = new TArrayDataSet(Owner.get());
  Lines->FieldDefs()->Add(u"COLOR_ID", ftInteger);
  Lines->FieldDefs()->Add(u"AM", ftFloat);
  Lines->AddRow({1, 1.0});
  Lines->AddRow({2, 2.0});
  Lines->AddRow({2, 3.0});
  // The parameter is named after the master's field, which is how the detail picks up its key on
  // each run.
  Lines->Params()->CreateParam(ftInteger, u"COLOR_ID", ptInput);
  auto* Master = new TArrayDataSet(Owner.get());
  Master->FieldDefs()->Add(u"COLOR_ID", ftInteger);
  Master->FieldDefs()->Add(u"NOTE", ftWideString, 10);
  Master->AddRow({1, u"a"});
  Master->AddRow({2, u"b"});
  Master->AddRow({2, u"c"});
  auto* MasterSource = new TDataSource(Owner.get());
  MasterSource->SetDataSet(Master);
  Lines->SetMasterSource(MasterSource);
  Master->Open();
  Lines->Open();
  // Master key 1 matches one detail row.
  EXPECT_EQ(1, Lines->RunCount());
  EXPECT_EQ(1, Lines->RecordCount());
  Master->Next();
  // Key 2 runs the detail again and matches two rows.
  EXPECT_EQ(2, Lines->RunCount());
  EXPECT_EQ(2, Lines->RecordCount());
  Master->Next();  // same key: no re-run
  EXPECT_EQ(2, Lines->RunCount());
  Master->Edit();
  Master->FieldByName(u"NOTE")->SetAsString(u"z");
  Master->Post();  // a master post re-runs nothing
  EXPECT_EQ(2, Lines->RunCount());
  Lines->Last();
  // A refresh: reopened and located back to the same key with controls disabled.
  Master->DisableControls();
  Master->Close();
  Master->Open();
  Master->Locate(u"NOTE", u"z", {});
  Master->EnableControls();
  EXPECT_EQ(2, Lines->RunCount());
  Master->First();
  // Moving back to key 1 does run it again.
  EXPECT_EQ(3, Lines->RunCount());
  EXPECT_EQ(1, Lines->FieldByName(u"COLOR_ID")->AsInteger());
}

// A detail whose close handler refuses as its master moves keeps open, but shows the rows of the
// master it is on, or none until it is moved when reading them raises too (the error goes on to
// the mover).
TEST_F(DataSetTest, ADetailWhoseCloseRaisesStillFollowsItsMaster) {
  for (const bool ReadRaises : {false, true}) {
    SCOPED_TRACE(ReadRaises ? "its calculated field raises as well" : "its close raises");
    auto* Lines = new TArrayDataSet(Owner.get());
    Lines->FieldDefs()->Add(u"COLOR_ID", ftInteger);
    // A field name beginning with T marks the calculated field; the other is a data field.
    for (const char16_t* Name : {u"COLOR_ID", u"TWICE"}) {
      auto* F = new TIntegerField(Owner.get());
      F->SetFieldName(Name);
      if (Name[0] == u'T') F->SetFieldKind(fkCalculated);
      F->SetDataSet(Lines);
    }
    for (const int Color : {1, 2, 2, 3}) Lines->AddRow({Color});
    Lines->Params()->CreateParam(ftInteger, u"COLOR_ID", ptInput);
    auto* Master = new TArrayDataSet(Owner.get());
    Master->FieldDefs()->Add(u"COLOR_ID", ftInteger);
    for (const int Color : {1, 2, 3}) Master->AddRow({Color});
    auto* MasterSource = new TDataSource(Owner.get());
    MasterSource->SetDataSet(Master);
    Lines->SetMasterSource(MasterSource);
    Master->Open();
    Lines->Open();
    // Starting at 1, the first increment reaches 2 and never throws. Starting at 0, only the first
    // calculation after the move throws.
    int Reads = ReadRaises ? 0 : 1;
    Lines->SetOnCalcFields([&Reads](TDataSet*) {
      if (++Reads == 1) throw Exception(u"отказ");
    });
    // The detail's close during its re-run raises, so the master's move reports the error.
    Lines->SetBeforeClose([](TDataSet*) { throw Exception(u"отказ"); });
    EXPECT_THROW(Master->Next(), Exception);
    Lines->SetBeforeClose(nullptr);
    ASSERT_TRUE(Lines->Active());
    // When reading also raised, the detail may show no row until it is moved, so the current row
    // is checked only when there is one.
    if (!ReadRaises || !Lines->IsEmpty()) {
      EXPECT_EQ(Lines->FieldByName(u"COLOR_ID")->AsInteger(), 2) << "the row on show";
    }
    std::vector<int> Shown;
    // Walking the rows afresh shows only key 2's rows, so the detail did follow its master.
    for (Lines->First(); !Lines->Eof(); Lines->Next()) Shown.push_back(Lines->FieldByName(u"COLOR_ID")->AsInteger());
    EXPECT_EQ(Shown, (std::vector<int>{2, 2}));
    // The handlers are cleared before the last Close so that the close cannot raise.
    Lines->SetOnCalcFields(nullptr);
    Lines->Close();
  }
}

// A link counting the field list changes that reach it.
class TFieldListLink : public TDataLink {
public:
  int Told = 0;

protected:
  void DataEvent(TDataEvent Event, std::intptr_t Info) override {
    // Counts the event and still passes it to the base.
    if (Event == deFieldListChange) ++Told;
    TDataLink::DataEvent(Event, Info);
  }
};

// A detail's re-run keeps its default fields while their definitions stand; a definition changed
// during the re-run (its close's handler) makes them anew and is told; a re-run that raises leaves
// the detail closed without fields, as any close does.
TEST_F(DataSetTest, ADetailsReRunKeepsItsDefaultFieldsUnlessTheirDefinitionsChanged) {
  const struct {
    const char* Name;
    std::function<void(TArrayDataSet*)> AfterClose;
    bool Remade;
    bool Raises;
    // RefuseOpen makes the re-run's open raise. Remade says whether the field objects are expected
    // to be rebuilt.
    bool RefuseOpen = false;
  } Cases[] = {
      {"nothing changed", nullptr, false, false},
      {"a definition added", [](TArrayDataSet* D) { D->FieldDefs()->Add(u"EXTRA", ftInteger); }, true, false},
      {"a size changed", [](TArrayDataSet* D) { D->FieldDefs()->Items(1)->SetSize(30); }, true, false},
      {"hidden fields shown", [](TArrayDataSet* D) { D->FieldDefs()->SetHiddenFields(true); }, true, false},
      {"the open refused", nullptr, false, true, true},
      {"the close's last handler raises", [](TArrayDataSet*) { throw Exception(u"отказ"); }, false, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* Lines = new TArrayDataSet(Owner.get());
    Lines->FieldDefs()->Add(u"ID", ftInteger);
    Lines->FieldDefs()->Add(u"NOTE", ftWideString, 10);
    for (const int Color : {1, 2, 2}) Lines->AddRow({Color, u"n"});
    // The parameter ID ties the detail to the fixture's Colors, which Source shows.
    Lines->Params()->CreateParam(ftInteger, u"ID", ptInput);
    auto* LinesSource = new TDataSource(Owner.get());
    LinesSource->SetDataSet(Lines);
    TFieldListLink Link;
    Link.SetDataSource(LinesSource);
    Lines->SetMasterSource(Source);
    Colors->Open();
    Lines->Open();
    // The label lives only on this field object, so it survives only if the re-run keeps the
    // field.
    Lines->FieldByName(u"NOTE")->SetDisplayLabel(u"примечание");
    const unsigned ListChanges = Lines->FieldListChanges();
    Link.Told = 0;
    // AfterClose runs inside the re-run's close, between the old fields and the new open, which is
    // where the definitions change.
    Lines->SetAfterClose([&C](TDataSet* D) {
      if (C.AfterClose) C.AfterClose(static_cast<TArrayDataSet*>(D));
    });
    if (C.RefuseOpen) Lines->SetBeforeOpen([](TDataSet*) { throw Exception(u"отказ"); });
    // When the re-run raises, the error reaches whoever moved the master, and the detail is left
    // closed and without fields; the handlers are then cleared and the detail reopened so that the
    // checks below apply to every case.
    if (C.Raises) {
      EXPECT_THROW(Colors->Next(), Exception);
      EXPECT_FALSE(Lines->Active());
      EXPECT_EQ(Lines->Fields()->Count(), 0);
      Lines->SetBeforeOpen(nullptr);
      Lines->SetAfterClose(nullptr);
      Lines->Open();
    } else {
      Colors->Next();
    }
    ASSERT_TRUE(Lines->Active());
    // Colors now stands on ID 2, which has two detail rows.
    EXPECT_EQ(Lines->RecordCount(), 2);
    EXPECT_EQ(Lines->FieldByName(u"ID")->AsInteger(), 2);
    // The counts and sizes match the current definitions, including an added EXTRA or NOTE's new
    // size of 30.
    EXPECT_EQ(Lines->Fields()->Count(), Lines->FieldDefs()->Count());
    EXPECT_EQ(Lines->FieldByName(u"NOTE")->Size(), Lines->FieldDefs()->Items(1)->Size());
    EXPECT_TRUE(Lines->DefaultFields());
    // Only an untouched re-run keeps the field objects. Then the label, the change counter and the
    // link's silence all hold together.
    const bool Kept = !C.Remade && !C.Raises;
    EXPECT_EQ(Lines->FieldByName(u"NOTE")->DisplayLabel() == u"примечание", Kept);
    EXPECT_EQ(Lines->FieldListChanges() == ListChanges, Kept);
    EXPECT_EQ(Link.Told == 0, Kept);
    // Still its own default fields: a close of its own frees them.
    Lines->SetAfterClose(nullptr);
    Lines->Close();
    EXPECT_EQ(Lines->Fields()->Count(), 0);
    Link.SetDataSource(nullptr);
    Colors->Close();
  }
}

// A field given a value while the record's calculation raises keeps the value, and its OnChange
// and the links over its dataset (a detail's among them) still hear of it; the error comes after.
TEST_F(DataSetTest, AFieldChangeReachesItsListenersWhateverTheCalculationRaised) {
  auto* Set = new TArrayDataSet(Owner.get());
  Set->FieldDefs()->Add(u"ID", ftInteger);
  for (const char16_t* Name : {u"ID", u"TWICE"}) {
    auto* F = new TIntegerField(Owner.get());
    F->SetFieldName(Name);
    // As above, the name beginning with T makes TWICE calculated.
    if (Name[0] == u'T') F->SetFieldKind(fkCalculated);
    F->SetDataSet(Set);
  }
  Set->AddRow({1});
  bool Raise = false;
  Set->SetOnCalcFields([&Raise](TDataSet* D) {
    // TWICE is written before the throw, so the calculation does its work and then raises.
    D->FieldByName(u"TWICE")->SetAsInteger(2 * D->FieldByName(u"ID")->AsInteger());
    if (Raise) throw Exception(u"отказ");
  });
  int Changes = 0;
  Set->FieldByName(u"ID")->SetOnChange([&Changes](TField*) { ++Changes; });
  // This local Source and L hide the fixture's members, so this test's link and log stay apart
  // from them.
  auto* Source = new TDataSource(Owner.get());
  Source->SetDataSet(Set);
  Log L;
  TRecordingLink Link(L);
  Link.SetDataSource(Source);
  Set->Open();
  Set->Edit();
  L.clear();
  Raise = true;
  EXPECT_THROW(Set->FieldByName(u"ID")->SetAsInteger(5), Exception);
  Raise = false;
  // The written value stays in place even though the calculation raised.
  EXPECT_EQ(Set->FieldByName(u"ID")->AsInteger(), 5);
  EXPECT_EQ(Changes, 1);
  // OnChange and the link are both told of the change before the error comes out.
  EXPECT_EQ(L, Log{"link:field ID"});
  Link.SetDataSource(nullptr);
}

TEST_F(DataSetTest, FieldTextsFormatsAndConversions) {
  Colors->Open();
  // Russian settings use a comma as the decimal separator; the scope restores the previous
  // settings when it ends.
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  auto* Price = static_cast<TFloatField*>(Colors->FieldByName(u"PRICE"));
  Price->SetDisplayFormat(u"0.00");
  EXPECT_EQ(u"10,50", Price->DisplayText());
  // Text is what an editor shows; with no edit format it falls back to the display format.
  EXPECT_EQ(u"10,50", Price->Text());  // no EditFormat: the display format edits too
  Colors->Edit();
  Price->SetText(u"12,25");
  EXPECT_EQ(12.25, Price->AsFloat());
  EXPECT_THROW(Price->SetText(u"abc"), EConvertError);
  // Empty text clears the field to Null, and reading a Null float gives 0.
  Price->SetText(u"");
  EXPECT_TRUE(Price->IsNull());
  EXPECT_EQ(0.0, Price->AsFloat());
  TField* Name = Colors->FieldByName(u"NAME");
  Name->SetAsString(u"123456789012345678901234");
  // The field's size is 20, so the 24-character string is cut to 20.
  EXPECT_EQ(20u, Name->AsString().size());
  // Display tells the handler which text is being asked for: true for DisplayText, false for Text.
  Name->SetOnGetText([](TField*, String& Text, bool Display) { Text = Display ? u"D" : u"E"; });
  EXPECT_EQ(u"D", Name->DisplayText());
  EXPECT_EQ(u"E", Name->Text());
  Colors->Cancel();
  try {
    Colors->FieldByName(u"MISSING");
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(u"Field 'MISSING' not found", E.Message());
  }
  Colors->SetName(u"Colors");
  try {
    Colors->FieldByName(u"MISSING");
    FAIL();
  } catch (const EDatabaseError& E) {
    // Once the dataset has a name, that name prefixes its error messages.
    EXPECT_EQ(u"Colors: Field 'MISSING' not found", E.Message());
  }
}

TEST_F(DataSetTest, ClosedAndReadOnlyDataSetsRefuse) {
  // A closed dataset refuses to move.
  EXPECT_THROW(Colors->Next(), EDatabaseError);
  Colors->SetReadOnly(true);
  Colors->Open();
  try {
    Colors->Edit();
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(u"Cannot modify a read-only dataset", E.Message());
  }
  // The field write raises as well, because the dataset never entered edit state.
  EXPECT_THROW(Colors->FieldByName(u"NAME")->SetAsString(u"x"), EDatabaseError);
}

TEST_F(DataSetTest, OwnerFreesDataSetFieldsAndSources) {
  auto* Persistent = new TIntegerField(Owner.get());
  Persistent->SetFieldName(u"ID");
  Persistent->SetDataSet(Colors);
  Colors->Open();
  // The one persistent field is the only field; no default fields are added beside it.
  EXPECT_EQ(1, Colors->FieldCount());
  // The dataset is freed ahead of the owner. The field and the source, still owned by Owner, are
  // left without a dataset.
  delete Colors;
  EXPECT_EQ(nullptr, Persistent->DataSet());
  EXPECT_EQ(nullptr, Source->DataSet());
}

}  // namespace

namespace {

TEST(BlobStreams, ReadAndWriteTheFieldsBytes) {
  TArrayDataSet Set(nullptr);
  Set.FieldDefs()->Add(u"DATA", ftBlob);
  Set.FieldDefs()->Add(u"NOTE", ftMemo);
  Set.FieldDefs()->Add(u"NAME", ftWideString, 10);
  // DATA holds three bytes, including a zero byte; NAME is left unset.
  Set.AddRow({Variant(String{u'\x00', u'\xFF', u'A'}), Variant(u"Ёж")});
  Set.Open();
  auto ReadAll = [&Set](const char16_t* Name) {
    std::unique_ptr<TStream> S(Set.CreateBlobStream(Set.FieldByName(Name), bmRead));
    // Reads the whole stream into a buffer sized from the stream, so an embedded zero byte
    // survives.
    std::string Bytes(static_cast<size_t>(S->Size()), '\0');
    S->ReadBuffer(Bytes.data(), S->Size());
    return Bytes;
  };
  // The expected string is built with an explicit length of 3 so that it keeps its zero byte.
  EXPECT_EQ(std::string("\0\xFF" "A", 3), ReadAll(u"DATA"));
  EXPECT_EQ("Ёж", ReadAll(u"NOTE"));  // a memo's text as UTF-8
  // A write stream needs the dataset in edit state, and any blob stream needs a blob or memo
  // field.
  EXPECT_THROW(Set.CreateBlobStream(Set.FieldByName(u"DATA"), bmWrite), EDatabaseError);
  EXPECT_THROW(Set.CreateBlobStream(Set.FieldByName(u"NAME"), bmRead), EDatabaseError);

  Set.Edit();
  {
    std::unique_ptr<TStream> S(Set.CreateBlobStream(Set.FieldByName(u"DATA"), bmWrite));
    S->WriteBuffer("\x01\x02", 2);
    // A write stream replaces the content, and the field reports the new bytes right away.
    EXPECT_EQ(std::string("\x01\x02"), static_cast<TBlobField*>(Set.FieldByName(u"DATA"))->AsBytes());
    std::unique_ptr<TStream> Note(Set.CreateBlobStream(Set.FieldByName(u"NOTE"), bmReadWrite));
    // A read-write stream starts from the current text; seeking to the end makes the write append.
    Note->Seek(0, soEnd);
    Note->WriteBuffer("!", 1);
  }
  Set.Post();
  EXPECT_EQ(std::string("\x01\x02"), ReadAll(u"DATA"));
  EXPECT_EQ(u"Ёж!", Set.FieldByName(u"NOTE")->AsString());
}

}  // namespace

TEST_F(DataSetTest, ReadOnlyFieldRefusesWritesWithItsMessage) {
  Colors->Open();
  TField* Name = Colors->FieldByName(u"NAME");
  Name->SetReadOnly(true);
  Colors->Edit();
  // Marking one field read-only leaves the other fields writable.
  Colors->FieldByName(u"PRICE")->SetAsFloat(11);  // the other fields stay writable
  try {
    Name->SetAsString(u"X");
    ADD_FAILURE() << "a read-only field was written";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(u"Field 'NAME' cannot be modified", E.Message());
  }
  // Clearing the field counts as a write and is refused too.
  EXPECT_THROW(Name->Clear(), EDatabaseError);
  Colors->Post();
  // After Post the read-only field keeps its original value, and the other field keeps its new
  // one.
  EXPECT_EQ(u"Белый", Name->AsString());
  EXPECT_EQ(11.0, Colors->FieldByName(u"PRICE")->AsFloat());
}

TEST_F(DataSetTest, SwitchingBetweenOpenDataSetsDeactivatesAndReactivatesTheLinks) {
  auto* Other = new TArrayDataSet(Owner.get());
  Other->FieldDefs()->Add(u"CODE", ftInteger);
  Other->AddRow({7});
  Other->Open();
  Colors->Open();
  TRecordingLink Link(L);
  Link.SetDataSource(Source);
  L.clear();
  Source->SetDataSet(Other);
  ASSERT_GE(L.size(), 2u);
  // Only the first two entries are checked: the link leaves the old dataset before it meets the
  // new one.
  EXPECT_EQ(Log(L.begin(), L.begin() + 2), (Log{"link:inactive", "link:active"}));
  EXPECT_EQ(Link.DataSet(), Other);
  Link.SetDataSource(nullptr);
}

namespace {

// A link that logs as Name what reaches it and, once armed, fails with that text.
class TFailingLink : public TDataLink {
public:
  TFailingLink(std::string Name, Log& L) : FName(std::move(Name)), FLog(L) {}
  bool Armed = false;

protected:
  void ActiveChanged() override { Fail(Active() ? "meets" : "leaves"); }
  void DataSetChanged() override { Fail("changed"); }

private:
  void Fail(const char* What) {
    // Until the link is armed it does nothing, so attaching it and setting up the case cannot
    // fail.
    if (!Armed) return;
    // The entry is logged before the throw, so the log shows every link that heard the change,
    // including those heard after the first failure.
    FLog.push_back(FName + " " + What);
    throw Exception(Utf8ToString(FName + " " + What));
  }
  std::string FName;
  Log& FLog;
};

}  // namespace

// Several links that fail as their source changes its dataset, as one changes its source or as
// the dataset moves: the change is made whole, every link hears of it, and the first failure
// is raised at the end. A link with a window of rows (a grid's) is told first.
TEST_F(DataSetTest, OfLinksThatFailAsTheirDatasetChangesTheFirstFailureIsRaised) {
  auto* Other = new TArrayDataSet(Owner.get());
  Other->FieldDefs()->Add(u"CODE", ftInteger);
  Other->AddRow({7});
  auto* OtherSource = new TDataSource(Owner.get());
  OtherSource->SetDataSet(Other);
  using TChange = std::function<void(TFailingLink& A)>;
  // Each call makes a change that hands the fixture's source another dataset, or none.
  auto SourceTakes = [this](TDataSet* DataSet) { return TChange([this, DataSet](TFailingLink&) { Source->SetDataSet(DataSet); }); };
  struct TCase {
    const char* Name;
    int GridLink;  // which link shows several rows: 0 none, 1 A, 2 B
    TChange Change;
    const char* Raised;
    Log Heard;
    TDataSet* ThenA;
    TDataSet* ThenB;
  };
  // A whole change shows up in the log. When the source takes another dataset, every link leaves,
  // then every link meets, then each hears two changes; when a link takes another source, only
  // that link hears anything, and B stays on Colors.
  const TCase Cases[] = {
      {"the source takes another open dataset", 0, SourceTakes(Other), "A leaves",
       {"A leaves", "B leaves", "A meets", "B meets", "A changed", "B changed", "A changed", "B changed"}, Other,
       Other},
      {"the same, the second link a grid's", 2, SourceTakes(Other), "B leaves",
       {"B leaves", "A leaves", "B meets", "A meets", "B changed", "A changed", "B changed", "A changed"}, Other,
       Other},
      {"the source lets its dataset go", 0, SourceTakes(nullptr), "A leaves", {"A leaves", "B leaves"},
       nullptr, nullptr},
      {"a link takes another source", 0, [&](TFailingLink& A) { A.SetDataSource(OtherSource); }, "A leaves",
       {"A leaves", "A meets"}, Other, Colors},
      {"the dataset moves", 0, [this](TFailingLink&) { Colors->Next(); }, "A changed",
       {"A changed", "B changed"}, Colors, Colors},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Colors->Open();
    Colors->First();
    Other->Open();
    Source->SetDataSet(Colors);
    L.clear();
    TFailingLink A("A", L), B("B", L);
    A.SetDataSource(Source);
    B.SetDataSource(Source);
    // A window of two rows makes that link the grid's, which is told ahead of the other.
    if (Case.GridLink) (Case.GridLink == 1 ? A : B).SetBufferCount(2);
    // The links are armed only after they are attached, so attaching cannot fail.
    A.Armed = B.Armed = true;
    try {
      Case.Change(A);
      // Reaching this line means the change returned without raising.
      ADD_FAILURE() << "the failure was lost";
    } catch (const Exception& E) {
      EXPECT_EQ(ToUtf8(E.Message()), Case.Raised);
    }
    EXPECT_EQ(L, Case.Heard);
    EXPECT_EQ(A.DataSet(), Case.ThenA);
    EXPECT_EQ(B.DataSet(), Case.ThenB);
    // A link is active exactly when it ends on a dataset.
    EXPECT_EQ(A.Active(), Case.ThenA != nullptr);
    EXPECT_EQ(B.Active(), Case.ThenB != nullptr);
    // The links are disarmed before they go out of scope, so nothing they hear from here on
    // throws.
    A.Armed = B.Armed = false;
  }
}

// Links that fail as their source is enabled again: both meet the dataset, the source is
// enabled, and the first failure reaches whoever enabled it.
TEST_F(DataSetTest, ALinkThatFailsAsItsSourceIsEnabledRaisesToTheCaller) {
  Colors->Open();
  TFailingLink A("A", L), B("B", L);
  A.SetDataSource(Source);
  B.SetDataSource(Source);
  // A disabled source makes its links inactive.
  Source->SetEnabled(false);
  EXPECT_FALSE(A.Active());
  L.clear();
  A.Armed = B.Armed = true;
  try {
    Source->SetEnabled(true);
    ADD_FAILURE() << "the failure was lost";
  } catch (const Exception& E) {
    EXPECT_EQ(ToUtf8(E.Message()), "A meets");
  }
  A.Armed = B.Armed = false;
  // Both links meet the dataset and each hears two changes; the first failure, A meets, is what
  // the caller gets.
  EXPECT_EQ(L, (Log{"A meets", "B meets", "A changed", "B changed", "A changed", "B changed"}));
  EXPECT_TRUE(Source->Enabled());
  // The source is enabled and browsing despite the failures.
  EXPECT_EQ(Source->State(), dsBrowse);
  EXPECT_TRUE(A.Active());
  EXPECT_TRUE(B.Active());
}

// Each move of the cursor runs BeforeScroll and AfterScroll once, whichever way it reads its
// window.
TEST_F(DataSetTest, EveryMoveRunsItsScrollHandlersOnce) {
  Colors->Open();
  int Before = 0, After = 0;
  Colors->SetBeforeScroll([&](TDataSet*) { ++Before; });
  Colors->SetAfterScroll([&](TDataSet*) { ++After; });
  const struct {
    const char* Name;
    std::function<void()> Move;
  } Moves[] = {
      {"First", [&] { Colors->First(); }},
      {"Last", [&] { Colors->Last(); }},
      {"Next", [&] { Colors->Next(); }},
      {"Prior", [&] { Colors->Prior(); }},
      {"GotoBookmark", [&] {
         Colors->Last();
         const TBookmark Mark = Colors->Bookmark();
         Colors->First();
         Before = After = 0;
         // Its own setup moves run first, so the counters are reset just before the move being
         // measured.
         Colors->GotoBookmark(Mark);
       }},
      {"Locate", [&] { Colors->Locate(u"ID", 2, {}); }},
  };
  for (const auto& M : Moves) {
    // Each move starts on the second row, so First, Last, Next and Prior all really change rows.
    Colors->First();
    Colors->Next();
    Before = After = 0;
    M.Move();
    EXPECT_EQ(1, Before) << M.Name;
    EXPECT_EQ(1, After) << M.Name;
  }
}

// A record whose values cannot be stored leaves the dataset as it was, its controls told again.
TEST_F(DataSetTest, ARefusedAppendRecordLeavesTheControlsEnabled) {
  Colors->Open();
  // The third value cannot be stored as a float, so the append raises.
  EXPECT_ANY_THROW(Colors->AppendRecord({4, u"Зеленый", u"не число"}));
  // The failed append leaves the controls enabled, the state at browse and the row count at three.
  EXPECT_FALSE(Colors->ControlsDisabled());
  EXPECT_EQ(dsBrowse, Colors->State());
  EXPECT_EQ(3, Colors->RecordCount());
}
