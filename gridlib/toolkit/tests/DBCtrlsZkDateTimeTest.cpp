// DBCtrlsZkDateTimeTest.cpp - the date routines (two-digit years, the format compiler, the
// element template and stepping) and the date-time edit: typing, stepping, jumping between
// elements, validation completing from today, and the calendar.
#include "gridlib/toolkit/tests/DBCtrlsZkTestFixture.h"

#include "gridlib/toolkit/PopupMonthCalendarZk.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

class DateTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    // The clock is fixed at 17 May 2026, 10:00, so dates completed from today are predictable.
    // TearDown removes the override.
    SetNowForTests(EncodeDate(2026, 5, 17) + EncodeTime(10, 0, 0, 0));
  }
  void TearDown() override {
    SetClockForTests(nullptr);
    EditorTest::TearDown();
  }
};

using DateRoutines = DateTest;

TEST_F(DateRoutines, TwoDigitYearsLandInTheWindow) {
  struct Row {
    int In, Out;
  };
  // Years 0..65 land in the 2000s and 66..99 in the 1900s. A three-digit year such as 150 is kept
  // as it is.
  for (Row R : {Row{30, 2030}, Row{65, 2065}, Row{66, 1966}, Row{70, 1970}, Row{0, 2000},
                Row{99, 1999}, Row{150, 150}})
    EXPECT_EQ(ExpandTwoDigitYear(R.In), R.Out) << R.In;
}

TEST_F(DateRoutines, DefaultFormatsFollowTheLocalesDateOrder) {
  EXPECT_EQ(DefaultDateEditFormat(true), u"DD/MM/YYYY");
  EXPECT_EQ(DefaultDateEditFormat(false), u"DD/MM/YY");
  // Under invariant settings the month comes first. The comma is read as a thousands separator and
  // dropped, leaving "1234.5".
  TFormatSettingsScope Invariant(TFormatSettings::Invariant());   // "M/d/yyyy"
  EXPECT_EQ(DefaultDateEditFormat(true), u"MM/DD/YYYY");
  EXPECT_EQ(NormalizeNumberText(u"1,234.5"), u"1234.5");
}

TEST_F(DateRoutines, FormatCompilerAndItsErrors) {
  TDateTimeElementsMaskPosZk P;
  EXPECT_EQ(ParseDateTimeEditFormat(u"DD/MM/YYYY", P), u"!99/99/9999;1; ");
  // Element positions count from 1: the year of DD/MM/YYYY starts at the seventh character and
  // runs for four.
  EXPECT_EQ(P.Year.Pos, 7);
  EXPECT_EQ(P.Year.Length, 4);
  EXPECT_FALSE(P.Hour.Present);
  // The escaped "h" becomes a literal in the mask, so in "99h 99" the minutes start at position 5.
  EXPECT_EQ(ParseDateTimeEditFormat(u"HH\\h NN", P), u"!99h 99;1; ");
  EXPECT_EQ(P.Min.Pos, 5);
  EXPECT_EQ(ParseDateTimeEditFormat(u"\\a MM", P), u"!\\a 99;1; ");
  EXPECT_EQ(EditFormatToDisplayFormat(u"DD/MM/YYYY"), u"DD/MM/YYYY");
  EXPECT_EQ(EditFormatToDisplayFormat(u"HH\\h NN"), u"HH'h 'NN");
  EXPECT_EQ(EditFormatToElementTemplate(u"DD/MM/YYYY HH:NN:SS"), u"DD/MM/YYYY HH:NN:SS");
  // The element template turns escaped literals and separators that follow them into spaces, so
  // "HH\h-NN" becomes "HH  NN".
  EXPECT_EQ(EditFormatToElementTemplate(u"HH\\h-NN"), u"HH  NN");
  struct Bad {
    const char16_t* Format;
    const char16_t* Message;
  };
  // The three formats fail for a wrong element length, a repeated element and an element one
  // letter too long; the last message reports position 3.
  for (Bad B : {Bad{u"DD/MM/YYY", u"Invalid datetime format element length: \"Y\""},
                Bad{u"DD/MM/DD", u"Duplicating datetime format element: \"D\""},
                Bad{u"DDD/MM/YYYY",
                    u"Element in EditFormat: \"DDD/MM/YYYY\" is too long. Pos: 3"}}) {
    try {
      ParseDateTimeEditFormat(B.Format, P);
      ADD_FAILURE() << ToUtf8(B.Format);
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), B.Message);
    }
  }
}

TEST_F(DateRoutines, StepsWrapAround) {
  struct Row {
    const char16_t* Text;
    const char16_t* Template;
    int Pos;
    bool Up;
    const char16_t* Want;
    int WantPos;
  };
  // The rows show how each element steps. A blank day steps up to 01. A month steps from 12 to 01
  // and keeps day 31 in the text. Minutes wrap from 59 to 00 without carrying into the hour.
  // Position 3 lies on a colon, so the next element, at 4, is stepped. Years wrap 99/00 and
  // 0001/9999. An empty text is padded to its template's width.
  const Row Rows[] = {
      {u"  .01.2026", u"DD/MM/YYYY", 1, true, u"01.01.2026", 1},
      {u"31.12.2026", u"DD/MM/YYYY", 4, true, u"31.01.2026", 4},
      {u"01.12.2026", u"DD/MM/YYYY", 1, false, u"31.12.2026", 1},
      {u"12:59:00", u"HH:NN:SS", 4, true, u"12:00:00", 4},
      {u"12:59:00", u"HH:NN:SS", 3, true, u"12:00:00", 4},   // on the separator: the next one
      {u"01.01.99", u"DD/MM/YY", 7, true, u"01.01.00", 7},
      {u"01.01.00", u"DD/MM/YY", 7, false, u"01.01.99", 7},
      {u"01.01.0001", u"DD/MM/YYYY", 7, false, u"01.01.9999", 7},
      {u"", u"DD/MM/YYYY", 7, true, u"      0001", 7},   // a text shorter than its template
  };
  for (const Row& R : Rows) {
    int Pos = R.Pos, Len = 0;
    EXPECT_EQ(StepDateTimeElement(R.Text, R.Template, R.Up, Pos, Len), R.Want) << ToUtf8(R.Text);
    EXPECT_EQ(Pos, R.WantPos) << ToUtf8(R.Text);
  }
}

class DateEditTest : public DateTest {
protected:
  // Day is bound to the DAY field and Free is bound to no field.
  void SetUp() override {
    DateTest::SetUp();
    Day = Place<TDBDateTimeEditZk>(10);
    Day->SetDataSource(Source);
    Day->SetDataField(u"DAY");
    Free = Place<TDBDateTimeEditZk>(40);
    Show();
  }
  TDBDateTimeEditZk* Day = nullptr;
  TDBDateTimeEditZk* Free = nullptr;
};

TEST_F(DateEditTest, DefaultFormatFollowsTheLocale) {
  EXPECT_EQ(Free->EditFormat(), u"DD/MM/YYYY");
  EXPECT_EQ(Free->EditMask(), u"!99/99/9999;1; ");
  EXPECT_EQ(Free->DateTimeFormat(), u"DD/MM/YYYY");
  EXPECT_THROW(Free->SetEditFormat(u"DD/MM/DD"), Exception);
  // A format that fails to compile leaves the previous mask in place.
  EXPECT_EQ(Free->EditMask(), u"!99/99/9999;1; ");   // a bad format is refused whole
}

TEST_F(DateEditTest, TypingDayAndMonthCompletesTheYearOnExit) {
  Day->SetFocus();
  SimulateKeyPress(VK_HOME);
  SimulateTyping(u"3112");
  // While the year is still blank the value may be Null; any date it does hold must be a real one.
  EXPECT_TRUE(VarIsNull(Day->Value()) || Day->Value().AsDateTime() > 0);
  Other->SetFocus();
  // Leaving the editor completes the missing year from today, 2026, and writes the date to the
  // field.
  EXPECT_EQ(Day->Text(), u"31.12.2026");
  EXPECT_EQ(Data->FieldByName(u"DAY")->AsDateTime(), EncodeDate(2026, 12, 31));
}

// Stepping the month of 31 January gives the text 31.02.2026, which is no date, so Value is Null.
// Leaving the editor moves the day back to 28, the last day of February.
TEST_F(DateEditTest, StepToAnImpossibleDayIsNullUntilValidated) {
  Free->SetValue(Variant::FromDateTime(EncodeDate(2026, 1, 31)));
  Free->SetFocus();
  Free->SetSelStart(3);
  Free->SetSelLength(2);
  SimulateKeyPress(VK_UP);
  EXPECT_EQ(Free->EditText(), u"31.02.2026");
  EXPECT_TRUE(VarIsNull(Free->Value()));
  Other->SetFocus();
  EXPECT_EQ(Free->Text(), u"28.02.2026");
}

TEST_F(DateEditTest, SeparatorJumpsToTheNextElementOfItsOwnFormat) {
  Free->SetKind(dtkDateTimeZk);
  Free->SetValue(Variant::FromDateTime(EncodeDate(2026, 3, 4) + EncodeTime(11, 22, 33, 0)));
  Free->SetFocus();
  // In "04.03.2026 11:22:33" the hour lies at indices 11..12. Typing ':' selects the two minute
  // digits at 14.
  Free->SetSelStart(11);   // in the hour
  SimulateTyping(u":");
  EXPECT_EQ(Free->SelStart(), 14);   // the minutes
  EXPECT_EQ(Free->SelLength(), 2);
}

TEST_F(DateEditTest, PasteFillsAtMostTheMasksPositions) {
  SetClipboardForTests(true);
  // 1 << 20 (1,048,576) sevens follow "3112". Only the mask's ten characters are filled, so the
  // year becomes 7777.
  Clipboard()->SetAsText(u"3112" + String(1 << 20, u'7'));
  Free->SetFocus();
  SimulateKeyPress(VK_HOME);
  Free->PasteFromClipboard();
  EXPECT_EQ(Free->EditText().size(), 10u);
  EXPECT_EQ(Free->EditText(), u"31.12.7777");
  SetClipboardForTests(false);
}

// Entering and leaving the editor on a Null date (an empty list, a cleared date) changes
// nothing: the text the editor sets itself is no edit of the user's.
TEST_F(DateEditTest, LeavingANullDateUntouchedWritesNothing) {
  // Two passes cover the first row and then the next one, both with a Null date. Neither pass may
  // leave the dataset in edit state.
  for (int Pass = 0; Pass < 2; ++Pass) {
    Day->SetFocus();
    EXPECT_FALSE(Day->Modified()) << Pass;
    EXPECT_NO_THROW(Other->SetFocus()) << Pass;
    EXPECT_EQ(Data->State(), dsBrowse) << Pass;
    EXPECT_TRUE(Data->FieldByName(u"DAY")->IsNull()) << Pass;
    Data->Next();   // another row with a Null date
  }
}

TEST_F(DateEditTest, SettingBadTextRaises) {
  try {
    Free->SetText(u"32.13.2026");
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Invalid datetime: \"32.13.2026\"");
  }
}

// The mask, the display and the reading agree under every short date format: the date typed
// as the editor shows it (separators included), pasted, or stepped reaches the field as that
// date. A text that is no date (typed or pasted in another layout) is refused on leaving, with
// the element selected, and the field keeps its date.
TEST_F(DateTest, EveryShortDateFormatReadsWhatItShows) {
  struct Row {
    const char16_t* ShortDate;
    Char Separator;
    const char16_t* Shown;       // 10 December 2026 as the editor shows it
    int DayStart;                // where the day lies in it
    const char16_t* TypedNoDate; // a month 13 typed in the editor's layout
    const char16_t* PastedNoDate;
  };
  // DayStart counts from 0. TypedNoDate puts 13 in the month place of the editor's own layout, and
  // PastedNoDate writes the date in another layout.
  const Row Rows[] = {
      {u"dd.MM.yyyy", u'.', u"10.12.2026", 0, u"10.13.2026", u"2026-12-10"},
      {u"M/d/yyyy", u'/', u"12/10/2026", 3, u"13/10/2026", u"10.12.2026"},
      {u"dd/MM/yyyy", u'/', u"10/12/2026", 0, u"10/13/2026", u"2026-12-10"},
      {u"yyyy-MM-dd", u'-', u"2026-12-10", 8, u"2026-13-10", u"10.12.2026"},
  };
  SetClipboardForTests(true);
  for (const Row& R : Rows) {
    SCOPED_TRACE(ToUtf8(R.ShortDate));
    TFormatSettings Settings = TFormatSettings::Russian();
    Settings.ShortDateFormat = R.ShortDate;
    Settings.DateSeparator = R.Separator;
    TFormatSettingsScope Scope(Settings);
    auto* Edit = Place<TDBDateTimeEditZk>(70);
    Edit->SetDataSource(Source);
    Edit->SetDataField(u"DAY");
    Show();
    TField* Day = Data->FieldByName(u"DAY");
    const TDateTime Tenth = EncodeDate(2026, 12, 10);
    // Retype clears the whole text and starts at Home, then types or pastes. Moving focus to Other
    // is what triggers validation and any exception.
    auto Retype = [&](const String& Text, bool Paste) {
      Edit->SetFocus();
      Edit->SelectAll();
      SimulateKeyPress(VK_DELETE);
      SimulateKeyPress(VK_HOME);
      if (Paste) {
        Clipboard()->SetAsText(Text);
        Edit->PasteFromClipboard();
      } else {
        SimulateTyping(Text);
      }
      Other->SetFocus();
    };

    Retype(R.Shown, false);
    EXPECT_EQ(Day->AsDateTime(), Tenth);
    EXPECT_EQ(Edit->Text(), R.Shown);
    Day->Clear();
    Retype(R.Shown, true);
    EXPECT_EQ(Day->AsDateTime(), Tenth);

    // Stepping the day up writes 11 December. Every later refusal must keep that date.
    Edit->SetFocus();
    Edit->SetSelStart(R.DayStart);
    SimulateKeyPress(VK_UP);
    Other->SetFocus();
    EXPECT_EQ(Day->AsDateTime(), Tenth + 1);

    for (const auto& [NoDate, Paste] : {std::pair{R.TypedNoDate, false}, {R.PastedNoDate, true}}) {
      try {
        Retype(NoDate, Paste);
        ADD_FAILURE() << "not refused: " << ToUtf8(NoDate);
      } catch (const Exception& E) {
        EXPECT_EQ(StringToUtf8(E.Message()).rfind("Invalid datetime: \"", 0), 0u);
      }
      // After a refusal the editor keeps focus and the field keeps its date. Esc then reverts the
      // text so focus can leave.
      EXPECT_TRUE(Edit->Focused());
      EXPECT_EQ(Day->AsDateTime(), Tenth + 1);
      SimulateKeyPress(VK_ESCAPE, {}, u'\x1b');
      Other->SetFocus();
    }
    EXPECT_EQ(Edit->Text(), FormatDateTime(u"ddddd", Tenth + 1));
    // The pending edit is cancelled and the editor deleted, so the next format starts with a fresh
    // editor on an unchanged row.
    Data->Cancel();
    delete Edit;
  }
  SetClipboardForTests(false);
}

TEST_F(DateEditTest, CalendarOpensOnTodayAndKeepsTheTime) {
  Free->SetFocus();
  // Alt+Down opens the calendar. With a Null value it shows today, 17 May 2026, and Esc closes it
  // with the value still Null.
  SimulateKeyPress(VK_DOWN, {ssAlt});
  ASSERT_TRUE(Free->CalendarVisible());
  auto* Cal = static_cast<TPopupMonthCalendarZk*>(Free->DropDownCalendar());
  EXPECT_EQ(Cal->Date(), EncodeDate(2026, 5, 17));
  SimulateKeyPress(VK_ESCAPE, {}, u'\x1b');
  EXPECT_FALSE(Free->CalendarVisible());
  EXPECT_TRUE(VarIsNull(Free->Value()));
  Free->SetKind(dtkDateTimeZk);
  Free->SetValue(Variant::FromDateTime(EncodeDate(2026, 1, 10) + EncodeTime(8, 30, 0, 0)));
  SimulateKeyPress(VK_DOWN, {ssAlt});
  // Choosing the next day keeps the time 08:30, and focus comes back to the editor.
  SimulateKeyPress(VK_RIGHT);   // the next day
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_FALSE(Free->CalendarVisible());
  EXPECT_EQ(Free->Value().AsDateTime(), EncodeDate(2026, 1, 11) + EncodeTime(8, 30, 0, 0));
  EXPECT_TRUE(Free->Focused());
}

}  // namespace
