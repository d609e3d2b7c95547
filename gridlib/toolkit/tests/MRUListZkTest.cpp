// MRUListZkTest.cpp - the most-recently-used list: adding, the limit, case, filtering and its
// interruption by a waiting key press.
#include <gtest/gtest.h>

#include "gridlib/toolkit/MRUListZk.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

namespace {

// Joins the strings with commas and no spaces, so a whole list can be checked in one expectation
// and an empty list gives an empty string.
String Joined(TStrings* S) {
  String R;
  for (int I = 0; I < S->Count(); ++I) {
    if (I) R += u',';
    R += S->Strings(I);
  }
  return R;
}

// Entries made only of spaces are skipped like the empty one, while by default an entry that
// differs only in case is not added again.
TEST(MRUList, AddMovesEqualEntriesToTheEndAndIgnoresBlanks) {
  TMRUListZk L;
  L.Add(u"abc");
  L.Add(u"def");
  L.Add(u"  ");
  L.Add(u"");
  EXPECT_EQ(Joined(L.Items()), u"abc,def");
  L.Add(u"ABC");   // the same entry: moved, its first text kept
  EXPECT_EQ(Joined(L.Items()), u"def,abc");
  L.SetCaseSensitive(true);
  L.Add(u"DEF");
  EXPECT_EQ(Joined(L.Items()), u"def,abc,DEF");
  L.Add(u" abc");  // compared untrimmed: a new entry
  EXPECT_EQ(L.Items()->Count(), 4);
}

// Adding "0" to "100" under the default limit keeps 100 entries, so the oldest, "0", is dropped
// and "1" comes first. Lowering the limit to 2 keeps only the two newest.
TEST(MRUList, LimitDropsTheOldest) {
  TMRUListZk L;
  for (int I = 0; I < 101; ++I) L.Add(Utf8ToString(std::to_string(I)));
  EXPECT_EQ(L.Items()->Count(), 100);
  EXPECT_EQ(L.Items()->Strings(0), u"1");
  L.SetLimit(2);
  EXPECT_EQ(Joined(L.Items()), u"99,100");
}

TEST(MRUList, FilterTakesPrefixesAndTheEventDecides) {
  TMRUListZk L;
  for (const char16_t* S : {u"Alpha", u"alpine", u"beta", u"Al"}) L.Add(S);
  TStringList Out;
  Out.Add(u"stale");
  // Out held "stale" beforehand, so the result shows the target is emptied first. The prefix
  // matches regardless of case, which leaves out only "beta".
  EXPECT_TRUE(L.FilterItemsTo(&Out, u"al"));
  EXPECT_EQ(Joined(&Out), u"Alpha,alpine,Al");
  L.SetCaseSensitive(true);
  EXPECT_TRUE(L.FilterItemsTo(&Out, u"Al"));
  EXPECT_EQ(Joined(&Out), u"Alpha,Al");
  int Seen = 0;
  // The handler accepts every second item it is shown, whatever the prefix test says. With the
  // empty prefix all four are offered, and only the second and fourth, "alpine" and "Al", are
  // kept.
  L.SetOnFilterItem([&](TObject*, bool& Accept) { Accept = ++Seen % 2 == 0; });
  EXPECT_TRUE(L.FilterItemsTo(&Out, u""));
  EXPECT_EQ(Joined(&Out), u"alpine,Al");
}

TEST(MRUList, WaitingKeyPressInterruptsTheFilter) {
  InitControls();
  TForm* Form = new TForm(Application);
  Form->HandleNeeded();
  TMRUListZk L;
  L.SetLimit(300);
  for (int I = 0; I < 250; ++I) L.Add(String(u"x").append(Utf8ToString(std::to_string(I))));
  // A key press is waiting in the queue before filtering starts, so the filter returns false with
  // one item done.
  PostMessage(Form, WM_KEYDOWN, 'A', 0);
  TStringList Out;
  EXPECT_FALSE(L.FilterItemsTo(&Out, u"x"));
  EXPECT_EQ(Out.Count(), 1);   // stopped after the first item
  // With the check off, the same call returns true. Out goes from 1 item to 250 because it is
  // refilled, not appended to.
  L.SetCancelIfKeyInQueue(false);
  EXPECT_TRUE(L.FilterItemsTo(&Out, u"x"));
  EXPECT_EQ(Out.Count(), 250);
  TMsg Msg;
  // Empties the queue so the posted key press cannot reach later tests.
  while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE)) {}
  delete Form;
}

TEST(MRUList, AssignCopiesTheSettingsAndEventsFire) {
  TMRUListZk A, B;
  A.Add(u"one");
  A.SetLimit(5);
  A.SetRows(3);
  A.SetCaseSensitive(true);
  int ActiveChanges = 0;
  B.SetOnActiveChanged([&](TObject*) { ++ActiveChanges; });
  // A is made active before the Assign, so B's one active change comes from Assign itself and
  // fires B's handler exactly once.
  A.SetActive(true);
  B.Assign(&A);
  EXPECT_TRUE(B.Active());
  EXPECT_EQ(ActiveChanges, 1);
  EXPECT_EQ(Joined(B.Items()), u"one");
  EXPECT_EQ(B.Limit(), 5);
  EXPECT_EQ(B.Rows(), 3);
  EXPECT_TRUE(B.CaseSensitive());
  TStringList NotAList;
  // A TStringList is no MRU list, and Assign from it throws.
  EXPECT_THROW(B.Assign(&NotAList), Exception);
}

}  // namespace
