// DBGridZkRowKindKeysTest.cpp - the keys of the grid's key tables, each with the character the
// keyboard makes for it, on every kind of row the grid shows: a record row, a group row folded
// and unfolded, a record inside a group, a tree node, a record with its detail panel open and
// an edit inside that panel, a record in an in-row panel, the filter row (entered directly and
// by Up), the record above the footer, and the cell editor open (on a record, over the detail
// panel, inside a group). After the key the focus is where the key takes it; after the user's
// next Down, which stores whatever the key started, the records hold what they held unless the
// key is one that writes the record shown.
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "gridlib/grid/tests/DBGridZkPigmentGrid.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/WinApi.h"

namespace {

// What a key does to the record a row shows.
enum TChange { chNone, chName, chPriorName, chDelete };

// Where a key takes the focus, besides leaving it where it is.
enum TFocusMove : unsigned {
  fmOpensEditor = 1,       // from the grid on a row that shows a record: into the cell editor
  fmLeavesEditor = 2,      // from the cell editor back to the grid
  fmEntersPanel = 4,       // from the record whose detail panel is open (grid or editor): into it
  fmLeavesPanel = 8,       // from an edit inside the detail panel back to the grid
  fmLeavesFilterRow = 16,  // from the filter row's editor back to the grid
  fmClearsEditorText = 32  // in the cell editor, whose whole text is selected: deletes the text
};

// A key as the X server sends it: the key and the character it makes (Ch; 0 for none). With
// Ctrl a letter makes its control character, Ctrl+Enter a line feed; a letter of another
// alphabet comes as its character alone (Key 0).
struct TKeyCase {
  const char* Name;
  Word Key;
  TShiftState Shift;
  Char Ch;
  TChange Change;            // on a row that shows a record
  unsigned Moves;            // TFocusMove flags
  const char* NewName = "";  // chName: the record's NAME afterwards
  bool Sign = false;         // a numpad sign: folds a group or a tree node, shows a panel
};

constexpr Char Ctl(char Letter) { return Char(Letter - 'A' + 1); }

// The grid's key tables: the plain and the Ctrl tables, the shortcuts, the group row's, the
// filter row's and the in-row panel's keys, Shift with a multi-select grid, and the characters.
const TKeyCase Keys[] = {
    {"Tab", VK_TAB, {}, u'\t', chNone, fmLeavesEditor | fmLeavesPanel},
    {"Shift+Tab", VK_TAB, {ssShift}, u'\t', chNone, fmLeavesEditor | fmLeavesPanel},
    {"Enter", VK_RETURN, {}, u'\r', chNone, fmOpensEditor | fmLeavesEditor},
    {"Esc", VK_ESCAPE, {}, 0x1B, chNone, fmLeavesEditor},
    {"PgUp", VK_PRIOR, {}, 0, chNone, fmLeavesEditor},
    {"PgDn", VK_NEXT, {}, 0, chNone, fmLeavesEditor},
    {"Home", VK_HOME, {}, 0, chNone, 0},
    {"End", VK_END, {}, 0, chNone, 0},
    {"Left", VK_LEFT, {}, 0, chNone, 0},
    {"Right", VK_RIGHT, {}, 0, chNone, 0},
    {"Up", VK_UP, {}, 0, chNone, fmLeavesEditor},
    {"Down", VK_DOWN, {}, 0, chNone, fmLeavesEditor | fmEntersPanel | fmLeavesFilterRow},
    {"Insert", VK_INSERT, {}, 0, chNone, fmLeavesEditor},
    {"Delete", VK_DELETE, {}, 0, chNone, fmClearsEditorText},
    {"F2", VK_F2, {}, 0, chNone, fmOpensEditor},
    {"Shift+PgUp", VK_PRIOR, {ssShift}, 0, chNone, fmLeavesEditor},
    {"Shift+PgDn", VK_NEXT, {ssShift}, 0, chNone, fmLeavesEditor},
    {"Shift+Home", VK_HOME, {ssShift}, 0, chNone, 0},
    {"Shift+End", VK_END, {ssShift}, 0, chNone, 0},
    {"Shift+Left", VK_LEFT, {ssShift}, 0, chNone, 0},
    {"Shift+Right", VK_RIGHT, {ssShift}, 0, chNone, 0},
    {"Shift+Up", VK_UP, {ssShift}, 0, chNone, fmLeavesEditor},
    {"Shift+Down", VK_DOWN, {ssShift}, 0, chNone, fmLeavesEditor | fmEntersPanel},
    {"Shift+Delete", VK_DELETE, {ssShift}, 0, chNone, fmClearsEditorText},
    {"Space", VK_SPACE, {}, u' ', chName, fmOpensEditor, " "},
    {"Backspace", VK_BACK, {}, 0x08, chName, fmOpensEditor, ""},
    {"letter", u'X', {}, u'x', chName, fmOpensEditor, "x"},
    {"Shift+letter", u'X', {ssShift}, u'X', chName, fmOpensEditor, "X"},
    {"digit", u'5', {}, u'5', chName, fmOpensEditor, "5"},
    {"Cyrillic letter", 0, {}, u'ж', chName, fmOpensEditor, "ж"},
    {"numpad *", VK_MULTIPLY, {}, u'*', chName, fmOpensEditor, "*", true},
    {"numpad +", VK_ADD, {}, u'+', chName, fmOpensEditor, "+", true},
    {"numpad -", VK_SUBTRACT, {}, u'-', chName, fmOpensEditor, "-", true},
    {"numpad /", VK_DIVIDE, {}, u'/', chName, fmOpensEditor, "/"},
    {"Ctrl+Space", VK_SPACE, {ssCtrl}, u' ', chName, fmOpensEditor, " "},
    {"Ctrl+PgUp", VK_PRIOR, {ssCtrl}, 0, chNone, fmLeavesEditor},
    {"Ctrl+PgDn", VK_NEXT, {ssCtrl}, 0, chNone, fmLeavesEditor},
    {"Ctrl+Home", VK_HOME, {ssCtrl}, 0, chNone, 0},
    {"Ctrl+End", VK_END, {ssCtrl}, 0, chNone, 0},
    {"Ctrl+Shift+Home", VK_HOME, {ssCtrl, ssShift}, 0, chNone, 0},
    {"Ctrl+Shift+End", VK_END, {ssCtrl, ssShift}, 0, chNone, 0},
    {"Ctrl+Left", VK_LEFT, {ssCtrl}, 0, chNone, 0},
    {"Ctrl+Right", VK_RIGHT, {ssCtrl}, 0, chNone, 0},
    {"Ctrl+Up", VK_UP, {ssCtrl}, 0, chNone, fmLeavesEditor | fmLeavesPanel},
    {"Ctrl+Down", VK_DOWN, {ssCtrl}, 0, chNone, fmLeavesEditor | fmEntersPanel | fmLeavesFilterRow},
    {"Ctrl+Enter", VK_RETURN, {ssCtrl}, u'\n', chNone, 0},
    {"Ctrl+Shift+Enter", VK_RETURN, {ssCtrl, ssShift}, u'\n', chNone, 0},
    {"Ctrl+F", u'F', {ssCtrl}, Ctl('F'), chNone, fmLeavesEditor},
    {"Ctrl+T", u'T', {ssCtrl}, Ctl('T'), chNone, 0},
    {"Ctrl+'", 222, {ssCtrl}, 0, chPriorName, fmOpensEditor},
    {"Ctrl+Insert", VK_INSERT, {ssCtrl}, 0, chNone, 0},
    {"Ctrl+C", u'C', {ssCtrl}, Ctl('C'), chNone, 0},
    {"Ctrl+A", u'A', {ssCtrl}, Ctl('A'), chNone, 0},
    {"Ctrl+X", u'X', {ssCtrl}, Ctl('X'), chNone, fmClearsEditorText},
    {"Ctrl+V", u'V', {ssCtrl}, Ctl('V'), chName, 0, "Лазурь"},
    {"Shift+Insert", VK_INSERT, {ssShift}, 0, chName, 0, "Лазурь"},
    {"Ctrl+Delete", VK_DELETE, {ssCtrl}, 0, chDelete, fmLeavesEditor},
};

// Where the focus is: the grid, its cell editor, the edit inside the detail panel, the filter
// row's editor, or a control the test does not know (its class).
enum TFocus { fcGrid, fcEditor, fcPanel, fcFilterRow };

struct TKindCase {
  const char* Name;
  TRowKind Kind;
  int ShownId;       // the record the row shows and the keys reach, 0 for none
  bool SignsFold;    // the numpad's signs act on the row and type nothing
  TFocus Focus;      // where the focus is before the key
  bool PanelOpen = false;   // the detail panel under the row is open
};

const TKindCase Kinds[] = {
    {"record row", rkRecord, 3, false, fcGrid},
    {"folded group row", rkGroupFolded, 0, true, fcGrid},
    {"unfolded group row", rkGroupUnfolded, 0, true, fcGrid},
    {"record inside a group", rkGroupRecord, 3, false, fcGrid},
    {"tree node", rkTreeNode, 3, true, fcGrid},
    {"record with its detail panel", rkDetailPanel, 3, true, fcGrid, true},
    {"edit inside the detail panel", rkInsideDetailPanel, 0, false, fcPanel, true},
    {"record in an in-row panel", rkInRowPanel, 3, false, fcGrid},
    {"filter row", rkFilterRow, 0, false, fcFilterRow},
    {"filter row entered by Up", rkFilterRowByUp, 0, false, fcFilterRow},
    {"record above the footer", rkAboveFooter, 5, false, fcGrid},
    {"cell editor open", rkEditor, 3, false, fcEditor},
    {"cell editor open over the detail panel", rkEditorOverPanel, 3, false, fcEditor, true},
    {"cell editor open inside a group", rkEditorInGroup, 3, false, fcEditor},
};

std::string FocusName(TFocus F) {
  const char* Names[] = {"the grid", "the cell editor", "the detail panel", "the filter row"};
  return Names[F];
}

TFocus ExpectedFocus(const TKindCase& K, const TKeyCase& Key) {
  const auto Has = [&](TFocusMove M) { return (Key.Moves & M) != 0; };
  switch (K.Focus) {
    case fcGrid:
      if (K.PanelOpen && Has(fmEntersPanel)) return fcPanel;
      if (K.ShownId != 0 && Has(fmOpensEditor) && !(Key.Sign && K.SignsFold)) return fcEditor;
      return fcGrid;
    case fcEditor:
      if (K.PanelOpen && Has(fmEntersPanel)) return fcPanel;
      // Inside a group the next record takes the deleted one's row, and the editor stays on
      // that row; elsewhere the rows move up and the editor closes.
      if (K.Kind == rkEditorInGroup && Key.Change == chDelete) return fcEditor;
      return Has(fmLeavesEditor) ? fcGrid : fcEditor;
    case fcPanel: return Has(fmLeavesPanel) ? fcGrid : fcPanel;
    case fcFilterRow: return Has(fmLeavesFilterRow) ? fcGrid : fcFilterRow;
  }
  return K.Focus;
}

std::string ShownFocus(const TPigmentGrid& P) {
  TWinControl* W = FindControl(GetFocus());
  if (!W) return "nothing";
  if (W == P.G) return FocusName(fcGrid);
  if (W == P.G->InplaceEditor()) return FocusName(fcEditor);
  if (W == P.PanelEdit) return FocusName(fcPanel);
  if (W == P.G->STFilter()->FilterEdit) return FocusName(fcFilterRow);
  return StringToUtf8(W->ClassName());
}

std::vector<std::string> Expected(std::vector<std::string> Records, const TKindCase& K,
                                  const TKeyCase& Key) {
  const bool Clears = K.Focus == fcEditor && (Key.Moves & fmClearsEditorText);
  const TChange Change = Clears ? chName : Key.Change;
  if (K.ShownId == 0 || Change == chNone || (Key.Sign && K.SignsFold)) return Records;
  const int I = K.ShownId - 1;
  const std::string Id = std::to_string(K.ShownId) + ":";
  switch (Change) {
    case chName: Records[I] = Id + (Clears ? "" : Key.NewName); break;
    case chPriorName: Records[I] = Id + Records[I - 1].substr(Records[I - 1].find(':') + 1); break;
    case chDelete: Records.erase(Records.begin() + I); break;
    case chNone: break;
  }
  return Records;
}

std::string Join(const std::vector<std::string>& Records) {
  std::string Out;
  for (const std::string& R : Records) Out += R + " ";
  return Out;
}

void Press(const TKeyCase& Key) {
  if (Key.Key == 0) {
    SimulateTyping(String(1, Key.Ch));
    return;
  }
  SimulateKeyDown(Key.Key, Key.Shift, Key.Ch);
  SimulateKeyUp(Key.Key, Key.Shift);
}

class DBGridZkRowKindKeys : public ::testing::Test {
protected:
  void SetUp() override { SetClipboardForTests(true); }
  void TearDown() override { SetClipboardForTests(false); }
};

// One kind of row a test of its own: each case paints the grid through the platform, and the
// kinds run side by side.
class DBGridZkRowKindKeysOn : public DBGridZkRowKindKeys,
                              public ::testing::WithParamInterface<size_t> {};

// Each key, as the keyboard sends it: the focus is where the key takes it (the typed letters
// that follow go there); then the user's Down, and what is pending is stored as the next move
// would store it.
TEST_P(DBGridZkRowKindKeysOn, EachKeyLeavesTheFocusWhereItTakesItAndWritesOnlyTheRowShown) {
  const TKindCase& K = Kinds[GetParam()];
  for (const TKeyCase& Key : Keys) {
    SCOPED_TRACE(std::string(K.Name) + ", " + Key.Name);
    Clipboard()->SetAsText(u"Лазурь");   // the copying keys put a pigment's name there
    TPigmentGrid P;
    P.G->SetOptions(P.G->Options() + TDBGridOptions{dgMultiSelect});
    P.G->SetOptionsZk(P.G->OptionsZk() + TDBGridZkOptions{dghIncSearch});
    const std::vector<std::string> Before = P.Records();
    P.Arrange(K.Kind);
    ASSERT_EQ(ShownFocus(P), FocusName(K.Focus));
    // A value the field refuses (a sign typed over a number) fails here, as it would for
    // the user: it too shows that the key reached a record.
    EXPECT_NO_THROW({
      Press(Key);
      Application->ProcessMessages();
    });
    EXPECT_EQ(ShownFocus(P), FocusName(ExpectedFocus(K, Key)));
    EXPECT_NO_THROW({
      SimulateKeyPress(VK_DOWN);
      Application->ProcessMessages();
      P.Table->CheckBrowseMode();
    });
    if (P.Table->State() != dsBrowse) P.Table->Cancel();
    EXPECT_EQ(P.Records(), Expected(Before, K, Key)) << Join(P.Records());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DBGridZkRowKindKeysOn, ::testing::Range(size_t(0), std::size(Kinds)),
                         [](const ::testing::TestParamInfo<size_t>& Info) {
                           std::string Name = Kinds[Info.param].Name;
                           for (char& C : Name)
                             if (!std::isalnum(static_cast<unsigned char>(C))) C = '_';
                           return Name;
                         });

// A character the grid keeps from the cell editor (typed on a group row, a numpad sign over a
// tree or a detail panel, a letter for the incremental search, Space on a check box) goes
// through the key-press step once, as every other character does: the form's key preview hears
// it first, then the grid's OnKeyPress, each once.
TEST_F(DBGridZkRowKindKeys, ACharacterTheGridKeepsIsHeardOnceByTheFormAndTheGrid) {
  auto Heard = [](TForm* Form, TDBGridZk* G, Word Key, Char Ch) {
    String Log;
    Form->SetKeyPreview(true);
    Form->SetOnKeyPress([&](TObject*, Char& C) { Log += u"form:" + String(1, C) + u" "; });
    G->SetOnKeyPress([&](TObject*, Char& C) { Log += u"grid:" + String(1, C) + u" "; });
    SimulateKeyPress(Key, {}, Ch);
    Application->ProcessMessages();
    Form->SetOnKeyPress(nullptr);
    G->SetOnKeyPress(nullptr);
    return Log;
  };
  const struct {
    const char* Name;
    TRowKind Kind;
    Word Key;
    Char Ch;
    bool Search;
  } Cases[] = {
      {"a letter on a group row", rkGroupFolded, u'X', u'x', false},
      {"numpad * on a tree node", rkTreeNode, VK_MULTIPLY, u'*', false},
      {"numpad + over a detail panel", rkDetailPanel, VK_ADD, u'+', false},
      {"numpad - on an unfolded group row", rkGroupUnfolded, VK_SUBTRACT, u'-', false},
      {"a letter for the incremental search", rkRecord, u'X', u'x', true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPigmentGrid P;
    if (C.Search) P.G->SetOptionsZk(P.G->OptionsZk() + TDBGridZkOptions{dghPreferIncSearch});
    P.Arrange(C.Kind);
    const String One(1, C.Ch);
    EXPECT_EQ(Heard(P.F.Form, P.G, C.Key, C.Ch), u"form:" + One + u" grid:" + One + u" ");
    EXPECT_FALSE(P.G->EditorMode());
  }
  SCOPED_TRACE("Space on a check box");
  TDBGridOnForm F(3);
  F.Grid->SetOptions(F.Grid->Options() + TDBGridOptions{dgEditing});
  F.Grid->SetFocus();
  F.Grid->SetSelectedField(F.Set->FieldByName(u"FLAG"));
  ASSERT_FALSE(F.Set->FieldByName(u"FLAG")->AsBoolean());
  EXPECT_EQ(Heard(F.Form, F.Grid, VK_SPACE, u' '), u"form:  grid:  ");
  EXPECT_TRUE(F.Set->FieldByName(u"FLAG")->AsBoolean());
}

}  // namespace

