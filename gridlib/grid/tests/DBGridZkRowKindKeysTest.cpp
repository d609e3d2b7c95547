// DBGridZkRowKindKeysTest.cpp - the keys of the grid's key tables, each with the character the
// keyboard makes for it, on every kind of row the grid shows: a record row, a group row folded
// and unfolded, a tree node, a record with its detail panel open, the filter row, the record
// above the footer. After the key and the user's next Down, which stores whatever the key
// started, the records hold what they held unless the key is one that writes the record shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridlib/grid/tests/DBGridZkPigmentGrid.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/WinApi.h"

namespace {

// What a key does to the record a row shows.
enum TChange { chNone, chName, chPriorName, chDelete };

struct TKeyCase {
  const char* Name;
  Word Key;
  TShiftState Shift;
  TChange Change;            // on a row that shows a record
  const char* NewName = "";  // chName: the record's NAME afterwards
  bool Sign = false;         // a numpad sign: folds a group or a tree node, shows a panel
};

const TKeyCase Keys[] = {
    {"Tab", VK_TAB, {}, chNone},
    {"Shift+Tab", VK_TAB, {ssShift}, chNone},
    {"Enter", VK_RETURN, {}, chNone},
    {"Esc", VK_ESCAPE, {}, chNone},
    {"PgUp", VK_PRIOR, {}, chNone},
    {"PgDn", VK_NEXT, {}, chNone},
    {"Home", VK_HOME, {}, chNone},
    {"End", VK_END, {}, chNone},
    {"Left", VK_LEFT, {}, chNone},
    {"Right", VK_RIGHT, {}, chNone},
    {"Up", VK_UP, {}, chNone},
    {"Down", VK_DOWN, {}, chNone},
    {"Insert", VK_INSERT, {}, chNone},
    {"Delete", VK_DELETE, {}, chNone},
    {"F2", VK_F2, {}, chNone},
    {"Space", VK_SPACE, {}, chName, " "},
    {"Backspace", VK_BACK, {}, chName, ""},
    {"letter", u'X', {}, chName, "x"},
    {"numpad *", VK_MULTIPLY, {}, chName, "*", true},
    {"numpad +", VK_ADD, {}, chName, "+", true},
    {"numpad -", VK_SUBTRACT, {}, chName, "-", true},
    {"numpad /", VK_DIVIDE, {}, chName, "/"},
    {"Ctrl+Home", VK_HOME, {ssCtrl}, chNone},
    {"Ctrl+End", VK_END, {ssCtrl}, chNone},
    {"Ctrl+Up", VK_UP, {ssCtrl}, chNone},
    {"Ctrl+Down", VK_DOWN, {ssCtrl}, chNone},
    {"Ctrl+'", 222, {ssCtrl}, chPriorName},
    {"Ctrl+V", u'V', {ssCtrl}, chName, "Лазурь"},
    {"Shift+Insert", VK_INSERT, {ssShift}, chName, "Лазурь"},
    {"Ctrl+Delete", VK_DELETE, {ssCtrl}, chDelete},
};

struct TKindCase {
  const char* Name;
  TRowKind Kind;
  int ShownId;       // the record the row shows, 0 for none
  bool SignsFold;    // the numpad's signs act on the row and type nothing
};

const TKindCase Kinds[] = {
    {"record row", rkRecord, 3, false},
    {"folded group row", rkGroupFolded, 0, true},
    {"unfolded group row", rkGroupUnfolded, 0, true},
    {"tree node", rkTreeNode, 3, true},
    {"record with its detail panel", rkDetailPanel, 3, true},
    {"filter row", rkFilterRow, 0, false},
    {"record above the footer", rkAboveFooter, 5, false},
};

std::vector<std::string> Expected(std::vector<std::string> Records, const TKindCase& K,
                                  const TKeyCase& Key) {
  if (K.ShownId == 0 || Key.Change == chNone || (Key.Sign && K.SignsFold)) return Records;
  const int I = K.ShownId - 1;
  const std::string Id = std::to_string(K.ShownId) + ":";
  switch (Key.Change) {
    case chName: Records[I] = Id + Key.NewName; break;
    case chPriorName: Records[I] = Id + Records[I - 1].substr(Records[I - 1].find(':') + 1); break;
    case chDelete: Records.erase(Records.begin() + I); break;
    case chNone: break;
  }
  return Records;
}

class DBGridZkRowKindKeys : public ::testing::Test {
protected:
  void SetUp() override {
    SetClipboardForTests(true);
    Clipboard()->SetAsText(u"Лазурь");
  }
  void TearDown() override { SetClipboardForTests(false); }
};

// Each key, as the keyboard sends it, then the user's Down; then what is pending is stored as
// the next move would store it.
TEST_F(DBGridZkRowKindKeys, NoKeyWritesARecordItsRowDoesNotShow) {
  for (const TKindCase& K : Kinds) {
    for (const TKeyCase& Key : Keys) {
      SCOPED_TRACE(std::string(K.Name) + ", " + Key.Name);
      TPigmentGrid P;
      const std::vector<std::string> Before = P.Records();
      P.Arrange(K.Kind);
      // A value the field refuses (a sign typed over a number) fails here, as it would for
      // the user: it too shows that the key reached a record.
      EXPECT_NO_THROW({
        SimulateKeyPress(Key.Key, Key.Shift);
        Application->ProcessMessages();
        SimulateKeyPress(VK_DOWN);
        Application->ProcessMessages();
        P.Table->CheckBrowseMode();
      });
      if (P.Table->State() != dsBrowse) P.Table->Cancel();
      EXPECT_EQ(P.Records(), Expected(Before, K, Key));
    }
  }
}

}  // namespace
