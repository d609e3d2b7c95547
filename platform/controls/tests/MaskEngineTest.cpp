// MaskEngineTest.cpp - the masked edit's caret and deletion keys, given as virtual-key codes.
#include "platform/controls/MaskEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Messages.h"
#include "platform/rtl/FormatSettings.h"

namespace {

const TFormatSettings Ru = TFormatSettings::Russian();

TMaskEngine Mask(const String& EditMask) { return TMaskEngine(EditMask, Ru); }

// A buffer holding EditText with the one-character caret at Pos.
TMaskBuffer At(const TMaskEngine& M, const String& EditText, int Pos) {
  TMaskBuffer B{EditText};
  M.SetCursor(B, Pos);
  return B;
}

TEST(MaskEngine, DeletingKeys) {
  struct Row {
    const char* Name;
    Word Key;
    int Anchor, Caret;
    const char16_t* EditText;
    int SelStart;
  } Rows[] = {
      {"backspace goes to the prior edit position", VK_BACK, 7, 6, u"К 12-_4", 5},
      {"backspace skips the blank literal", VK_BACK, 3, 2, u"_ 12-34", 0},
      {"backspace at the first position does nothing", VK_BACK, 1, 0, u"К 12-34", 0},
      {"delete blanks the caret character", VK_DELETE, 3, 2, u"К _2-34", 2},
      {"delete a range keeps literals", VK_DELETE, 0, 6, u"_ __-_4", 0},
      {"backspace a range from a literal", VK_BACK, 4, 1, u"К __-34", 2},
  };
  TMaskEngine M = Mask(u">l 99-99;1;_");
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    TMaskBuffer B{u"К 12-34", R.Anchor, R.Caret};
    EXPECT_EQ(MaskKeyDown(M, B, R.Key, false, false, true), mkrHandled);
    EXPECT_EQ(ToUtf8(B.Text), ToUtf8(R.EditText));
    EXPECT_EQ(B.SelStart(), R.SelStart);
  }
  // Backspace from just after the dash lands on the digit before it.
  TMaskBuffer B = At(M, u"К 12-34", 5);
  MaskKeyDown(M, B, VK_BACK, false, false, true);
  EXPECT_EQ(ToUtf8(B.Text), "К 1_-34");
  EXPECT_EQ(B.SelStart(), 3);
  // Without EditCanModify the key is consumed and nothing changes.
  B = At(M, u"К 12-34", 2);
  EXPECT_EQ(MaskKeyDown(M, B, VK_DELETE, false, false, false), mkrHandled);
  EXPECT_EQ(ToUtf8(B.Text), "К 12-34");
}

TEST(MaskEngine, CaretKeys) {
  TMaskEngine M = Mask(u"l 99-99;1;_");
  TMaskBuffer B = At(M, M.EmptyEditText(), 0);
  MaskKeyDown(M, B, VK_RIGHT, false, false, true);
  EXPECT_EQ(B.SelStart(), 2);   // over the blank literal
  MaskKeyDown(M, B, VK_RIGHT, false, false, true);
  MaskKeyDown(M, B, VK_RIGHT, false, false, true);
  EXPECT_EQ(B.SelStart(), 5);   // over the dash
  MaskKeyDown(M, B, VK_LEFT, false, false, true);
  EXPECT_EQ(B.SelStart(), 3);
  EXPECT_EQ(B.SelLength(), 1);
  B = At(M, M.EmptyEditText(), 0);
  MaskKeyDown(M, B, VK_LEFT, false, false, true);
  EXPECT_EQ(B.SelStart(), 0);   // the first edit position has no prior one

  MaskKeyDown(M, B, VK_END, false, false, true);
  EXPECT_EQ(B.SelStart(), 7);
  EXPECT_EQ(B.SelLength(), 0);
  MaskKeyDown(M, B, VK_HOME, true, false, true);
  EXPECT_EQ(B.SelStart(), 0);
  EXPECT_EQ(B.SelEnd(), 7);
  EXPECT_EQ(B.Caret, 0);
  // A longer selection collapses to its caret side.
  MaskKeyDown(M, B, VK_RIGHT, false, false, true);
  EXPECT_EQ(B.SelStart(), 0);
  EXPECT_EQ(B.SelLength(), 1);
  // Shift or Ctrl leave the arrow to the plain edit; Up and Down are eaten.
  EXPECT_EQ(MaskKeyDown(M, B, VK_RIGHT, true, false, true), mkrNotHandled);
  EXPECT_EQ(MaskKeyDown(M, B, VK_UP, false, false, true), mkrHandled);
  // Another key turns an empty selection into the caret.
  B.Anchor = B.Caret = 3;
  EXPECT_EQ(MaskKeyDown(M, B, u'A', false, false, true), mkrNotHandled);
  EXPECT_EQ(B.SelLength(), 1);
}

// Stored order given as the screen order (plain left-to-right text) moves the caret as the
// stored-order steps do, from every place, with every caret key.
TEST(MaskEngine, ScreenOrderOfPlainTextMovesAsStoredOrder) {
  for (const char16_t* EditMask : {u"l 99-99;1;_", u"(000) 00;1;_", u"\\-aa\\-;1;_"}) {
    const TMaskEngine M = Mask(EditMask);
    const int N = M.Length();
    TMaskScreenOrder Plain;
    for (int I = 0; I <= N; ++I) Plain.Cells.push_back(I);
    for (const Word Key : {VK_LEFT, VK_RIGHT, VK_HOME, VK_END})
      for (const bool Shift : {false, true})
        for (int Pos = 0; Pos <= N; ++Pos) {
          SCOPED_TRACE(ToUtf8(String(EditMask)) + " key " + std::to_string(Key) + " at " +
                       std::to_string(Pos) + (Shift ? " with Shift" : ""));
          TMaskBuffer Stored = At(M, M.EmptyEditText(), Pos), Screen = Stored;
          EXPECT_EQ(MaskKeyDown(M, Stored, Key, Shift, false, true),
                    MaskKeyDown(M, Screen, Key, Shift, false, true, &Plain));
          EXPECT_EQ(Screen.Anchor, Stored.Anchor);
          EXPECT_EQ(Screen.Caret, Stored.Caret);
        }
  }
}

// "שלו-םצב" under "LLL-LLL" in a left-to-right line shows as one right-to-left run, the end
// place at its left; in a right-to-left line "12-34" under "99-99" stays left to right with the
// end place at its right. The arrows go to the next edit position on their side.
TEST(MaskEngine, ScreenOrderMovesAcrossTheScreen) {
  struct Row {
    const char* Name;
    std::vector<int> Cells;
    bool RightToLeft;
    int From;
    Word Key;
    int To;   // the caret, a one-character selection except at N
  } Rows[] = {
      {"Left from the first letter goes to the second", {7, 6, 5, 4, 3, 2, 1, 0}, false, 0, VK_LEFT, 1},
      {"Left skips the dash", {7, 6, 5, 4, 3, 2, 1, 0}, false, 2, VK_LEFT, 4},
      {"Left from the last letter reaches the end place", {7, 6, 5, 4, 3, 2, 1, 0}, false, 6, VK_LEFT, 7},
      {"Right from the end place goes to the last letter", {7, 6, 5, 4, 3, 2, 1, 0}, false, 7, VK_RIGHT, 6},
      {"Right at the right end stays", {7, 6, 5, 4, 3, 2, 1, 0}, false, 0, VK_RIGHT, 0},
      {"Home goes to the left end", {7, 6, 5, 4, 3, 2, 1, 0}, false, 3, VK_HOME, 7},
      {"End goes to the right end", {7, 6, 5, 4, 3, 2, 1, 0}, false, 5, VK_END, 0},
      {"digits in a right-to-left line: Right", {0, 1, 2, 3, 4, 5}, true, 1, VK_RIGHT, 3},
      {"digits in a right-to-left line: Home at the right end", {0, 1, 2, 3, 4, 5}, true, 1, VK_HOME, 5},
      {"digits in a right-to-left line: End at the left end", {0, 1, 2, 3, 4, 5}, true, 4, VK_END, 0},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    const bool Hebrew = R.Cells.size() == 8;
    const TMaskEngine M = Mask(Hebrew ? u"LLL-LLL;1;_" : u"99-99;1;_");
    const TMaskScreenOrder Screen{R.Cells, R.RightToLeft};
    TMaskBuffer B = At(M, Hebrew ? u"\u05E9\u05DC\u05D5-\u05DD\u05E6\u05D1" : u"12-34", R.From);
    EXPECT_EQ(MaskKeyDown(M, B, R.Key, false, false, true, &Screen), mkrHandled);
    EXPECT_EQ(B.Caret, R.To);
    EXPECT_EQ(B.SelLength(), R.To < M.Length() ? 1 : 0);
  }
  // Shift+Home selects from the caret's far side to the left end, the end place.
  const TMaskEngine M = Mask(u"LLL-LLL;1;_");
  const TMaskScreenOrder Screen{{7, 6, 5, 4, 3, 2, 1, 0}, false};
  TMaskBuffer B = At(M, u"\u05E9\u05DC\u05D5-\u05DD\u05E6\u05D1", 2);
  MaskKeyDown(M, B, VK_HOME, true, false, true, &Screen);
  EXPECT_EQ(B.Caret, 7);
  EXPECT_EQ(B.Anchor, 2);
}

}  // namespace
