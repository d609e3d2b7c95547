// vqrPropertyEditorsTest.cpp - the property-editor registry's rules, and the editors reading
// and setting real components' properties as texts, value lists and dialogs.
#include "report/core/vqrPropertyEditors.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrDsgnIntf.h"
#include "report/core/vqrInheritError.h"

namespace {

// Returns the class of the editor that vqrPropertyEditorFor picks, or nullptr when it finds none,
// so the tests can compare editor kinds as class identities.
TClass EditorOf(TPersistent* Component, const char16_t* Name) {
  auto Editor = vqrPropertyEditorFor(Component, Name);
  return Editor ? Editor->ClassType() : nullptr;
}

// Installs a TTestDialogAnswerer as the dialog service for each test, so editors that open common
// dialogs get the queued answers instead of showing a window.
struct PropertyEditors : ::testing::Test {
  void SetUp() override {
    InitControls();
    Answers = new TTestDialogAnswerer;
    // The service takes ownership of the answerer through the unique_ptr, and Answers stays a raw
    // pointer for queuing answers; the service that was there before is kept in Previous.
    Previous = SetDialogService(std::unique_ptr<IDialogService>(Answers));
  }
  // Putting the earlier service back hands the answerer to the returned unique_ptr, which is
  // discarded and so destroys it.
  void TearDown() override { SetDialogService(std::move(Previous)); }
  TTestDialogAnswerer* Answers = nullptr;
  std::unique_ptr<IDialogService> Previous;
  // Held for the whole test, so the date texts below are written and parsed in the day.month.year
  // layout.
  TFormatSettingsScope Russian{TFormatSettings::Russian()};
};

}  // namespace

// Event types go to the event editor; a name match (by class or by type) registered last
// wins; among entries for a type alone the first registered wins.
TEST(PropertyEditorRegistry, LookupRules) {
  // Entry indices are shown beside each Register call, and GetPropertyEditor returns one of them,
  // or -1 when nothing matches.
  TvqrPropertyEditorCollection R;
  // An empty collection gives -1 even for an event type, because no event editor has been
  // registered yet.
  EXPECT_EQ(R.GetPropertyEditor(u"TvqrNotifyEvent", TButton::ClassInfo(), u"OnClick"), -1);
  // Entries 0 and 1 both cover TColor with no class or name, so a TColor property with an
  // unmatched name gets 0, the first.
  R.Register(u"TColor", nullptr, u"", TvqrColorProperty::ClassInfo());             // 0
  R.Register(u"TColor", nullptr, u"", TvqrIntegerProperty::ClassInfo());           // 1
  R.Register(u"String", TFont::ClassInfo(), u"Name", TvqrFontNameProperty::ClassInfo());  // 2
  R.Register(u"String", nullptr, u"", TvqrStringProperty::ClassInfo());            // 3
  // Entry 4 matches by name alone, ignoring case, so "color" picks it over the type-only entries 0
  // and 1.
  R.Register(u"TColor", nullptr, u"Color", TvqrModalResultProperty::ClassInfo());  // 4
  R.RegisterEventEditor(TvqrStringProperty::ClassInfo());                          // 5
  // TButton descends from TControl, so Button's Tag matches this entry; TFont does not, so TFont's
  // Tag finds nothing.
  R.Register(u"Integer", TControl::ClassInfo(), u"Tag", TvqrCursorProperty::ClassInfo());  // 6
  struct TCase {
    const char16_t* Type;
    TClass Class;
    const char16_t* Name;
    int Expected;
  } Cases[] = {
      {u"TColor", TButton::ClassInfo(), u"FontColor", 0},
      {u"TColor", TButton::ClassInfo(), u"color", 4},
      {u"String", TFont::ClassInfo(), u"Name", 2},
      {u"String", TButton::ClassInfo(), u"Name", 3},
      {u"Integer", TFont::ClassInfo(), u"Name", 2},   // a class entry does not compare the type
      {u"Integer", TButton::ClassInfo(), u"Tag", 6},  // an ancestor's class
      {u"Integer", TFont::ClassInfo(), u"Tag", -1},
      {u"TvqrNotifyEvent", nullptr, u"", 5},
      {u"tvqrMouseEvent", TButton::ClassInfo(), u"OnMouse", 5},
  };
  // Each case prints its type and name on failure, so a mismatch points to the exact row.
  for (const TCase& C : Cases)
    EXPECT_EQ(R.GetPropertyEditor(C.Type, C.Class, C.Name), C.Expected)
        << StringToUtf8(C.Type) << " " << StringToUtf8(C.Name);
  // Both entries that use TvqrStringProperty are removed, the type entry 3 and the event entry 5,
  // which leaves 7 - 2 = 5.
  R.UnRegister(TvqrStringProperty::ClassInfo());
  EXPECT_EQ(R.Count(), 5);
  EXPECT_EQ(R.GetPropertyEditor(u"TvqrNotifyEvent", nullptr, u""), -1);
  // Removing indices 3 and 5 shifts the old entry 6 down to index 4, so Button's Tag now reports
  // 4.
  EXPECT_EQ(R.GetPropertyEditor(u"Integer", TButton::ClassInfo(), u"Tag"), 4);
}

// The editors chosen by the registrations made at start-up, checked for one property per
// registered kind.
TEST_F(PropertyEditors, StartUpRegistrationsChooseTheEditors) {
  TButton Button(nullptr);
  TMenuItem Item(nullptr);
  TvqrReport Report(nullptr);
  struct TCase {
    TPersistent* Component;
    const char16_t* Name;
    TClass Editor;
  } Cases[] = {
      {&Button, u"Name", TvqrNameProperty::ClassInfo()},
      {&Button, u"Color", TvqrColorProperty::ClassInfo()},
      {&Button, u"Font", TvqrFontProperty::ClassInfo()},
      {Button.Font(), u"Name", TvqrFontNameProperty::ClassInfo()},
      {Button.Font(), u"Charset", TvqrFontCharsetProperty::ClassInfo()},
      {Button.Font(), u"Color", TvqrColorProperty::ClassInfo()},
      {&Button, u"ModalResult", TvqrModalResultProperty::ClassInfo()},
      {&Button, u"Cursor", TvqrCursorProperty::ClassInfo()},
      {&Item, u"ShortCut", TvqrShortCutProperty::ClassInfo()},
      {Report.ReportOptions(), u"CreateDate", TvqrDateTimeProperty::ClassInfo()},
      {Report.ReportOptions(), u"Name", TvqrStringProperty::ClassInfo()},
      {&Button, u"Width", TvqrIntegerProperty::ClassInfo()},
      {&Button, u"Caption", TvqrStringProperty::ClassInfo()},
      {&Button, u"Enabled", TvqrPropertyEditor::ClassInfo()},
  };
  // Report options' Name gets the plain string editor, because the font-name entry is bound to
  // TFont. Enabled falls back to the base TvqrPropertyEditor.
  for (const TCase& C : Cases)
    EXPECT_EQ(EditorOf(C.Component, C.Name), C.Editor) << StringToUtf8(C.Name);
  // An unknown property has no editor at all, as opposed to the base one.
  EXPECT_EQ(vqrPropertyEditorFor(&Button, u"NoSuchProperty"), nullptr);
}

// Each editor's text of a value, the values texts set (names and numbers), and the errors.
TEST_F(PropertyEditors, ValuesAsTexts) {
  TButton Button(nullptr);
  TMenuItem Item(nullptr);
  TvqrReport Report(nullptr);
  struct TCase {
    TPersistent* Component;
    const char16_t* Name;
    const char16_t* Set;
    const char16_t* Read;
  } Cases[] = {
      {&Button, u"Color", u"clRed", u"clRed"},
      {&Button, u"Color", u"$00102030", u"$00102030"},
      {&Button, u"Color", u"255", u"clRed"},
      {&Button, u"Cursor", u"crHandPoint", u"crHandPoint"},
      {&Button, u"Cursor", u"-22", u"crSizeAll"},
      {&Button, u"Cursor", u"5", u"5"},
      {&Button, u"ModalResult", u"mryes", u"mrYes"},
      {&Button, u"ModalResult", u"", u"mrNone"},
      {&Button, u"ModalResult", u"12", u"12"},
      {Button.Font(), u"Charset", u"RUSSIAN_CHARSET", u"RUSSIAN_CHARSET"},
      {Button.Font(), u"Charset", u"186", u"BALTIC_CHARSET"},
      {Button.Font(), u"Charset", u"100", u"100"},
      {&Item, u"ShortCut", u"Ctrl+S", u"Ctrl+S"},
      {&Item, u"ShortCut", u"(none)", u"(None)"},
      {&Item, u"ShortCut", u"Shift+Alt+BkSp", u"Shift+Alt+BkSp"},
      {Report.ReportOptions(), u"CreateDate", u"09.12.2025 14:30:00", u"09.12.2025 14:30:00"},
      {Report.ReportOptions(), u"CreateDate", u"", u""},
      {&Button, u"Width", u"120", u"120"},
      {&Button, u"Caption", u"Печать", u"Печать"},
      {&Button, u"Enabled", u"False", u"(Unknown)"},
  };
  // Each row writes Set and reads the text back. Numbers that equal a named value read as that
  // name (255 reads as clRed, -22 as crSizeAll), and other numbers stay numeric (5, 12, 100).
  for (const TCase& C : Cases) {
    auto Editor = vqrPropertyEditorFor(C.Component, C.Name);
    Editor->SetValue(C.Set);
    EXPECT_EQ(Editor->GetValue(), C.Read) << StringToUtf8(C.Name) << " " << StringToUtf8(C.Set);
  }
  // Later rows for a property overwrite earlier ones, so after the loop the values are those of
  // the last rows: 12, 120 and 100.
  EXPECT_EQ(Button.ModalResult(), 12);
  EXPECT_EQ(Button.Width(), 120);
  EXPECT_EQ(Button.Font()->Charset(), 100);
  // A class-typed property reads as its class name in parentheses.
  EXPECT_EQ(vqrPropertyEditorFor(&Button, u"Font")->GetValue(), u"(TFont)");
  // An unknown colour name, a number with trailing characters and a date that does not exist (31
  // February) are all rejected with EConvertError.
  EXPECT_THROW(vqrPropertyEditorFor(&Button, u"Color")->SetValue(u"кирпичный"), EConvertError);
  EXPECT_THROW(vqrPropertyEditorFor(&Button, u"Width")->SetValue(u"12x"), EConvertError);
  EXPECT_THROW(vqrPropertyEditorFor(Report.ReportOptions(), u"CreateDate")->SetValue(u"31.02.2025"),
               EConvertError);
}

TEST_F(PropertyEditors, ValueListsAttributesAndStepping) {
  TButton Button(nullptr);
  TMenuItem Item(nullptr);
  auto Shortcuts = vqrPropertyEditorFor(&Item, u"ShortCut");
  // GetValues fills Values(), so it must run before the list is read.
  Shortcuts->GetValues();
  // The list starts with "(None)" and ends with "Shift+Alt+BkSp", 109 entries in all.
  ASSERT_EQ(Shortcuts->Values()->Count(), 109);
  EXPECT_EQ(Shortcuts->Values()->Get(0), u"(None)");
  EXPECT_EQ(Shortcuts->Values()->Get(1), u"Ctrl+A");
  EXPECT_EQ(Shortcuts->Values()->Get(27), u"Ctrl+Alt+A");
  EXPECT_EQ(Shortcuts->Values()->Get(108), u"Shift+Alt+BkSp");
  auto Cursors = vqrPropertyEditorFor(&Button, u"Cursor");
  // The cursor editor offers a sorted value list and allows several components to be selected.
  EXPECT_EQ(Cursors->GetAttributes(), (TvqrPropertyAttributes{paValueList, paSortList, paMultiSelect}));
  Cursors->GetValues();
  // Because of paSortList the list is alphabetical rather than in cursor-number order.
  EXPECT_EQ(Cursors->Values()->Get(0), u"crAppStart") << "sorted";
  auto Colors = vqrPropertyEditorFor(&Button, u"Color");
  Colors->GetValues();
  EXPECT_EQ(Colors->Values()->Count(), 52);
  // The name editor sets no attributes, so it offers neither a list nor a dialog.
  EXPECT_EQ(vqrPropertyEditorFor(&Button, u"Name")->GetAttributes(), TvqrPropertyAttributes{});

  // Edit steps through the list: from the last to the first, from an unlisted value to the first.
  auto Modal = vqrPropertyEditorFor(&Button, u"ModalResult");
  // From the default mrNone, Edit moves to the next entry, mrOk.
  EXPECT_TRUE(Modal->Edit());
  EXPECT_EQ(Button.ModalResult(), mrOk);
  Button.SetModalResult(mrYesToAll);
  // mrYesToAll is the last entry, so Edit wraps round to mrNone.
  EXPECT_TRUE(Modal->Edit());
  EXPECT_EQ(Button.ModalResult(), mrNone);
  Button.SetModalResult(40);
  // 40 is not in the list, so Edit restarts at the first entry.
  EXPECT_TRUE(Modal->Edit());
  EXPECT_EQ(Button.ModalResult(), mrNone);
  EXPECT_FALSE(vqrPropertyEditorFor(&Button, u"Width")->Edit()) << "no list: nothing to step";

  // Several components: reading takes the first, setting writes each.
  TButton Second(nullptr);
  auto Both = vqrPropertyEditorFor(&Button, u"Caption");
  // Add attaches a second component with its own property info to the same editor.
  Both->Add(&Second, Second.ClassType()->FindProperty(u"Caption"));
  Button.SetCaption(u"Первая");
  // SetValue writes every attached component, so Button's "Первая" is overwritten as well, and
  // GetValue, which reads the first component, shows "Обе".
  Both->SetValue(u"Обе");
  EXPECT_EQ(Second.Caption(), u"Обе");
  EXPECT_EQ(Both->GetValue(), u"Обе");
  EXPECT_EQ(Both->GetName(), u"Caption");
}

// The colour and font editors edit in the common dialogs, through the dialog service.
TEST_F(PropertyEditors, DialogEditors) {
  TButton Button(nullptr);
  Button.SetColor(clRed);
  // Answers are used in queue order, one for each Edit. The first checks that the dialog opened on
  // the current colour and returns clNavy.
  Answers->ColorAnswers.push_back([](TColorDialogRequest& R) {
    EXPECT_EQ(R.Color, clRed);
    R.Color = clNavy;
    return true;
  });
  // A dialog answered false makes Edit return false and leaves the colour as it was.
  Answers->ColorAnswers.push_back([](TColorDialogRequest&) { return false; });
  auto Colour = vqrPropertyEditorFor(&Button, u"Color");
  EXPECT_TRUE(Colour->Edit());
  EXPECT_EQ(Button.Color(), clNavy);
  EXPECT_FALSE(Colour->Edit());
  EXPECT_EQ(Button.Color(), clNavy);
  // The font dialog edits the request's Font, and the editor carries the name and size back to
  // Button's font.
  Answers->FontAnswers.push_back([](TFontDialogRequest& R) {
    R.Font->SetName(u"Liberation Serif");
    R.Font->SetSize(14);
    return true;
  });
  EXPECT_TRUE(vqrPropertyEditorFor(&Button, u"Font")->Edit());
  EXPECT_EQ(Button.Font()->Name(), u"Liberation Serif");
  EXPECT_EQ(Button.Font()->Size(), 14);
}

// The colour editor draws a swatch of the value beside its text.
TEST_F(PropertyEditors, ColourEditorDrawsItsSwatch) {
  TButton Button(nullptr);
  Button.SetColor(clLime);
  auto Colour = vqrPropertyEditorFor(&Button, u"Color");
  // An item height of 16 gives an extra list-box size of 18 for the swatch beside the text.
  Colour->SetItemHeight(16);
  EXPECT_EQ(Colour->GetExtraLBSize(), 18);
  TBitmap Box(120, 20);
  Box.Canvas()->Brush()->SetColor(clWhite);
  Box.Canvas()->FillRect(Rect(0, 0, 120, 20));
  // Drawing over a white box leaves the value's colour inside the swatch, which pixel (5, 8)
  // samples.
  Colour->OnDrawItem(Box.Canvas(), Rect(0, 0, 120, 20));
  EXPECT_EQ(Box.Canvas()->Pixels(5, 8), clLime);
  EXPECT_EQ(Box.Canvas()->Pen()->Color(), TColor(0x808080));
}

TEST_F(PropertyEditors, InheritErrorFormOffersDeleteOrRename) {
  // The captions read back as the numbers "6000" and "6001", and Delete is the checked default.
  TvqrInheritErrorForm Form(nullptr);
  EXPECT_EQ(Form.Caption(), u"6000");
  EXPECT_EQ(Form.MessageL->Caption(), u"6001");
  EXPECT_TRUE(Form.DeleteRB->Checked());
  EXPECT_FALSE(Form.RenameRB->Checked());
  EXPECT_EQ(Form.OkB->ModalResult(), mrOk);
  EXPECT_EQ(Form.CancelB->ModalResult(), mrCancel);
  // The hook runs in place of the modal loop, checking Rename and closing with mrOk.
  TCustomForm::SetModalHookForTests([&](TCustomForm* F) {
    Form.RenameRB->SetChecked(true);
    F->SetModalResult(mrOk);
  });
  EXPECT_EQ(Form.ShowModal(), mrOk);
  TCustomForm::SetModalHookForTests(nullptr);
  // Checking Rename cleared Delete, so the two radio buttons exclude each other.
  EXPECT_FALSE(Form.DeleteRB->Checked()) << "the radio buttons are one group";
}
