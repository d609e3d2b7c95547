// ks_ipublishedTest.cpp - what scripts find on the standard classes: for each class the
// members its published section holds (read through the script's class entries, so both the
// type registry's properties and the members the modules add count), its ancestor name where
// the modules give one, and a few of the members set, read and fired on live objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Mask.h"
#include "platform/controls/Menus.h"
#include "platform/controls/PaintBox.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timer.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/UpDown.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "scriptui/ks_iformsrtti.h"

namespace {

// One row of the published-members table: a class, the ancestor name its script class entry must
// report (checked only when given), and the member names the entry must hold.
struct TPublished {
  // A function rather than a class value, so the class is fetched only when the test calls it,
  // after InitControls and the module registration have run.
  TClass (*Class)();
  const char16_t* Ancestor;  // the name the modules register it under, or nullptr
  // Split by Words, so any number of blanks between names gives no empty names.
  const char16_t* Members;   // blank-separated
};

// Splits Text on spaces; a word is pushed only when non-empty, so leading, trailing and repeated
// blanks add nothing. Example: u" Images  Items" gives {Images, Items}, and u"" gives an empty
// vector. Text must be non-null and zero-terminated.
std::vector<String> Words(const char16_t* Text) {
  std::vector<String> R;
  String W;
  // The loop has no end condition of its own; it ends only at the terminator, which it reaches
  // through the same branch that flushes a word.
  for (const char16_t* P = Text;; ++P) {
    if (*P == u' ' || *P == 0) {
      if (!W.empty()) R.push_back(W);
      W.clear();
      // Returns only after the word ending at the terminator has been pushed, so the last name of
      // each list is not lost.
      if (*P == 0) return R;
    } else {
      W += *P;
    }
  }
}

// The published sections of the standard classes, as far as our classes hold the member.
const TPublished kPublished[] = {
    {TEdit::ClassInfo, nullptr,
     u"Align Alignment Anchors AutoSelect AutoSize BorderStyle CharCase Color Ctl3D Cursor "
     u"DragCursor DragKind DragMode Enabled Font HideSelection Hint MaxLength ParentColor "
     u"ParentFont PasswordChar PopupMenu ReadOnly ShowHint TabOrder TabStop Text Visible "
     u"OnChange OnClick OnDblClick OnDragDrop OnDragOver OnEndDrag OnEnter OnExit OnKeyDown "
     u"OnKeyPress OnKeyUp OnMouseDown OnMouseMove OnMouseUp OnStartDrag ParentCtl3D "
     u"DoubleBuffered ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave BevelEdges "
     u"BevelInner BevelKind BevelOuter BevelWidth ImeMode ImeName"},
    {TMemo::ClassInfo, nullptr,
     u"Align Alignment Anchors BorderStyle Color Font HideSelection Lines MaxLength ReadOnly "
     u"ScrollBars WantReturns WantTabs WordWrap OnChange OnEnter OnExit OnKeyDown OnKeyPress "
     u"OnKeyUp ParentCtl3D DoubleBuffered ParentShowHint OnContextPopup OnMouseEnter "
     u"OnMouseLeave BevelEdges BevelInner BevelKind BevelOuter BevelWidth ImeMode ImeName"},
    {TComboBox::ClassInfo, nullptr,
     u"Align CharCase Color DropDownCount Font ItemIndex Items MaxLength Sorted Style Text "
     u"OnChange OnCloseUp OnDrawItem OnDropDown OnSelect ParentCtl3D DoubleBuffered "
     u"ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave BevelEdges BevelInner BevelKind "
     u"BevelOuter BevelWidth ImeMode ImeName"},
    {TListBox::ClassInfo, nullptr,
     u"Align AutoComplete BorderStyle Columns ExtendedSelect IntegralHeight ItemHeight Items "
     u"MultiSelect Sorted Style OnData OnDataObject OnDrawItem ParentCtl3D DoubleBuffered "
     u"ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave BevelEdges BevelInner BevelKind "
     u"BevelOuter BevelWidth ImeMode ImeName"},
    {TButton::ClassInfo, nullptr,
     u"Action Cancel Caption Default ModalResult WordWrap OnClick ParentCtl3D DoubleBuffered "
     u"ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TCheckBox::ClassInfo, nullptr,
     u"Action Alignment AllowGrayed Caption Checked State WordWrap OnClick ParentCtl3D "
     u"DoubleBuffered ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TRadioButton::ClassInfo, nullptr,
     u"Action Alignment Caption Checked WordWrap OnClick ParentCtl3D DoubleBuffered "
     u"ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TGroupBox::ClassInfo, u"TWinControl",
     u"Caption Color Font OnClick OnEnter OnExit ParentCtl3D DoubleBuffered ParentShowHint "
     u"OnContextPopup OnMouseEnter OnMouseLeave"},
    {TLabel::ClassInfo, u"TControl",
     u"Alignment AutoSize Caption Color FocusControl Font Layout ShowAccelChar Transparent "
     u"WordWrap OnClick ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TRadioGroup::ClassInfo, nullptr,
     u"Caption Columns ItemIndex Items OnClick ParentCtl3D DoubleBuffered ParentShowHint "
     u"OnContextPopup OnMouseEnter OnMouseLeave"},
    {TPanel::ClassInfo, nullptr,
     u"Align Alignment Anchors AutoSize BevelInner BevelOuter BevelWidth BorderStyle "
     u"BorderWidth Caption Color Ctl3D Font FullRepaint OnClick OnEnter OnExit OnResize "
     u"BevelEdges BevelKind ParentCtl3D DoubleBuffered ParentShowHint OnContextPopup "
     u"OnMouseEnter OnMouseLeave"},
    {TBevel::ClassInfo, nullptr,
     u"Shape Style ParentShowHint"},
    {TImage::ClassInfo, nullptr,
     u"Align AutoSize Center Picture Proportional Stretch Transparent OnClick ParentShowHint "
     u"OnContextPopup OnMouseEnter OnMouseLeave"},
    {TShape::ClassInfo, nullptr,
     u"Brush Pen Shape OnMouseDown ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TPaintBox::ClassInfo, nullptr,
     u"Align Color Font OnClick OnMouseDown OnPaint ParentShowHint OnContextPopup OnMouseEnter "
     u"OnMouseLeave"},
    {TSplitter::ClassInfo, nullptr,
     u"Align MinSize ResizeStyle OnMoved"},
    {TScrollBox::ClassInfo, nullptr,
     u"Align Anchors AutoScroll BorderStyle Color Ctl3D Font HorzScrollBar VertScrollBar "
     u"OnClick OnResize OnMouseWheel OnMouseWheelDown OnMouseWheelUp ParentCtl3D DoubleBuffered "
     u"ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave BevelEdges BevelInner BevelKind "
     u"BevelOuter BevelWidth"},
    {TStaticText::ClassInfo, nullptr,
     u"Alignment AutoSize BorderStyle Caption Color FocusControl Font ShowAccelChar OnClick "
     u"ParentCtl3D DoubleBuffered ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave "
     u"BevelEdges BevelInner BevelKind BevelOuter BevelWidth"},
    {TTimer::ClassInfo, nullptr,
     u"Enabled Interval OnTimer"},
    {TPageControl::ClassInfo, nullptr,
     u"ActivePage Align Images OnChange OnChanging ParentCtl3D DoubleBuffered ParentShowHint "
     u"OnContextPopup OnMouseEnter OnMouseLeave"},
    {TTabSheet::ClassInfo, nullptr,
     u"BorderWidth Caption DoubleBuffered ImageIndex PageControl PageIndex TabVisible OnHide "
     u"OnShow ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TTreeView::ClassInfo, nullptr,
     u"Align BorderStyle HideSelection ShowLines OnClick ParentCtl3D DoubleBuffered "
     u"ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave BevelEdges BevelInner BevelKind "
     u"BevelOuter BevelWidth ImeMode ImeName"},
    {TStatusBar::ClassInfo, nullptr,
     u"DoubleBuffered SimplePanel SimpleText SizeGrip ParentShowHint OnContextPopup "
     u"OnMouseEnter OnMouseLeave"},
    {TToolBar::ClassInfo, nullptr,
     u"ButtonHeight ButtonWidth DisabledImages Flat Images List ShowCaptions Wrapable "
     u"ParentCtl3D DoubleBuffered ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TToolButton::ClassInfo, nullptr,
     u"Action AllowAllUp Caption Down Grouped ImageIndex Style ParentShowHint OnContextPopup"},
    {TProgressBar::ClassInfo, nullptr,
     u"BorderWidth DoubleBuffered Max Min Position Step ParentShowHint OnContextPopup "
     u"OnMouseEnter OnMouseLeave"},
    {TUpDown::ClassInfo, nullptr,
     u"Associate DoubleBuffered Increment Max Min Position ParentShowHint OnContextPopup "
     u"OnMouseEnter OnMouseLeave"},
    {TScrollBar::ClassInfo, nullptr,
     u"Kind LargeChange Max Min PageSize Position SmallChange OnChange ParentCtl3D "
     u"DoubleBuffered ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TSpeedButton::ClassInfo, nullptr,
     u"Action AllowAllUp Caption Down Flat Glyph GroupIndex Layout Margin NumGlyphs Spacing "
     u"Transparent ParentShowHint OnContextPopup OnMouseEnter OnMouseLeave"},
    {TBitBtn::ClassInfo, nullptr,
     u"Action Glyph Kind Layout NumGlyphs WordWrap"},
    {TMaskEdit::ClassInfo, nullptr,
     u"Alignment BorderStyle EditMask PasswordChar ParentCtl3D DoubleBuffered ParentShowHint "
     u"OnContextPopup OnMouseEnter OnMouseLeave BevelEdges BevelInner BevelKind BevelOuter "
     u"BevelWidth ImeMode ImeName"},
    {TForm::ClassInfo, nullptr,
     u"Action BorderWidth DoubleBuffered OnContextPopup OnMouseEnter OnMouseLeave OnMouseWheel "
     u"OnMouseWheelDown OnMouseWheelUp OnShortCut"},
    {TMenu::ClassInfo, nullptr,
     u"Images Items"},
    {TMainMenu::ClassInfo, nullptr,
     u"Images Items"},
    {TPopupMenu::ClassInfo, nullptr,
     u"Alignment AutoPopup Images Items OnPopup"},
    {TMenuItem::ClassInfo, nullptr,
     u"Caption Checked ImageIndex ShortCut SubMenuImages OnClick"},
};

// The modules register every standard class, and its entry publishes its members; the
// ancestor names are the modules'.
TEST(PublishedMembers, TheStandardClassesPublishTheirSections) {
  // The controls and modules are set up before the script is made and AddRTTI runs, so the class
  // entries the script finds hold the members the modules add as well as the registry's
  // properties.
  InitControls();
  ksRegisterUIModules();
  TksScript Script;
  Script.AddRTTI();
  for (const TPublished& P : kPublished) {
    const TClass Class = P.Class();
    // The entry is found by the class's own name; ASSERT_NE ends the whole test at the first class
    // with no entry, so later rows are not checked.
    TksClassVariable* Entry = Script.FindClass(Class->Name());
    ASSERT_NE(Entry, nullptr) << StringToUtf8(Class->Name());
    // Rows with a null Ancestor skip this check and test only their members.
    if (P.Ancestor) {
      EXPECT_EQ(Entry->Ancestor(), P.Ancestor) << StringToUtf8(Class->Name());
    }
    // Every absent name is gathered into one string, so a class missing several members fails once
    // and lists them all, each after a blank.
    std::string Missing;
    for (const String& M : Words(P.Members))
      if (!Entry->Find(M)) Missing += " " + StringToUtf8(M);
    EXPECT_EQ(Missing, "") << StringToUtf8(Class->Name()) << " does not publish these";
  }
}

// Made as they are made, the controls write none of the members added to them: their defaults
// are what the constructors set, so the texts of forms stay as they were.
TEST(PublishedMembers, ControlsAsMadeWriteNoneOfTheAddedMembers) {
  // Only InitControls: this test reads what the controls themselves stream, so no script modules
  // are needed.
  InitControls();
  // Each control is made with no owner and deleted in the loop below, one at a time.
  const std::vector<TControl*> Controls{
      new TEdit(nullptr),        new TMemo(nullptr),       new TComboBox(nullptr),    new TListBox(nullptr),
      new TButton(nullptr),      new TCheckBox(nullptr),   new TRadioButton(nullptr), new TLabel(nullptr),
      new TGroupBox(nullptr),    new TRadioGroup(nullptr), new TPanel(nullptr),       new TBevel(nullptr),
      new TImage(nullptr),       new TShape(nullptr),      new TPaintBox(nullptr),    new TSplitter(nullptr),
      new TScrollBox(nullptr),   new TStaticText(nullptr), new TPageControl(nullptr), new TTabSheet(nullptr),
      new TTreeView(nullptr),    new TStatusBar(nullptr),  new TToolBar(nullptr),     new TToolButton(nullptr),
      new TProgressBar(nullptr), new TUpDown(nullptr),     new TScrollBar(nullptr),   new TSpeedButton(nullptr),
      new TBitBtn(nullptr),      new TMaskEdit(nullptr),   new TForm(nullptr)};
  for (TControl* C : Controls) {
    // Every control gets the same name before it is written out; each text is only searched and
    // then dropped.
    C->SetName(u"Made1");
    const String Text = ComponentToText(C);
    // The pattern is two spaces, the member name and " = "; since any deeper indentation also
    // holds those two spaces, a property line for that member at any depth of the text fails the
    // check, and the whole text is printed with the failure.
    for (const char16_t* Name :
         {u"Action", u"Alignment", u"AllowAllUp", u"BevelEdges", u"BevelInner", u"BevelKind", u"BevelOuter",
          u"BevelWidth", u"BorderStyle", u"BorderWidth", u"DoubleBuffered", u"FullRepaint", u"HideSelection",
          u"ImeMode", u"ImeName", u"Layout", u"List", u"Margin", u"PageIndex", u"ParentCtl3D",
          u"ParentShowHint", u"PasswordChar", u"ResizeStyle", u"ShowAccelChar", u"ShowLines", u"SizeGrip",
          u"Spacing", u"Transparent", u"WordWrap", u"Wrapable"})
      EXPECT_EQ(Text.find(u"  " + String(Name) + u" = "), String::npos) << StringToUtf8(Text);
    // Made with no owner, so the test frees each control itself once its text has been checked.
    delete C;
  }
}

// Status panels are collection items, which scripts reach through no class entry.
TEST(PublishedMembers, StatusPanelPublishesItsAlignment) {
  // FindProperty gives nullptr for a name the class info does not hold, so a non-null result means
  // Alignment is there.
  EXPECT_NE(TStatusPanel::ClassInfo()->FindProperty(u"Alignment"), nullptr);
}

}  // namespace

// A form with the controls whose members were missing, given to a script that sets and reads
// them and binds their events.
class TMembersForm : public TForm {
  VORENTA_CLASS(TMembersForm, TForm)
public:
  // Builds every control owned by the form and, through Place, parented on it; the fields then
  // point at the components that scripts reach by the same names through MembersForm1.
  explicit TMembersForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"MembersForm1");
    SetBounds(0, 0, 400, 300);
    Edit1 = Place(new TEdit(this), u"Edit1");
    Memo1 = Place(new TMemo(this), u"Memo1");
    Panel1 = Place(new TPanel(this), u"Panel1");
    Box1 = Place(new TScrollBox(this), u"Box1");
    Text1 = Place(new TStaticText(this), u"Text1");
    Pages1 = Place(new TPageControl(this), u"Pages1");
    // Pages1 gets a real size so its tabs have rectangles that the later click can hit.
    Pages1->SetBounds(0, 100, 300, 150);
    Image1 = Place(new TImage(this), u"Image1");
    // The sheets join Pages1 in this order, so their page indexes start at 0, 1 and 2; the
    // programs read Sheet3.PageIndex and expect 2. They are not fields, so the scripts find them
    // only by name.
    for (const char16_t* Name : {u"Sheet1", u"Sheet2", u"Sheet3"}) {
      auto* Sheet = new TTabSheet(this);
      Sheet->SetName(Name);
      Sheet->SetPageControl(Pages1);
    }
    // The timer is owned but has no parent and starts disabled, so it can tick only after a script
    // sets its interval, handler and Enabled.
    Timer1 = new TTimer(this);
    Timer1->SetName(u"Timer1");
    Timer1->SetEnabled(false);
  }
  // Names and parents a control and hands it back with its own type, so each field keeps the exact
  // class without a cast.
  template <class C>
  C* Place(C* Control, const char16_t* Name) {
    Control->SetName(Name);
    Control->SetParent(this);
    return Control;
  }
  // The fields hold the same objects the scripts change, so the test can check the scripts'
  // assignments through them.
  TEdit* Edit1;
  TMemo* Memo1;
  TPanel* Panel1;
  TScrollBox* Box1;
  TStaticText* Text1;
  TPageControl* Pages1;
  TImage* Image1;
  TTimer* Timer1;
};

REGISTER_CLASS(TMembersForm) {}

namespace {

// Fixture for the member programs: SetUp turns on the test clock, so timer ticks happen only when
// the test advances it, and TearDown turns it off again.
struct MembersScript : ::testing::Test {
  void SetUp() override {
    InitControls();
    UseTestClock(true);
    ksRegisterUIModules();
  }
  void TearDown() override { UseTestClock(false); }
  // A new script in Language with the form and Out.
  void NewScript(const String& Language, TComponent* Form) {
    // Output is cleared and the previous script replaced, so each language starts from an empty
    // output.
    Output.clear();
    Script = std::make_unique<TksScript>();
    Script->SetSyntaxType(Language);
    Script->AddRTTI();
    // Out appends each value as text, with one space between values: Out(True) then Out('Edit1')
    // gives "True Edit1". The handler writes into the fixture's Output, which lives as long as the
    // fixture.
    Script->AddMethod(u"procedure Out(v: Variant)", [this](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
      if (!Output.empty()) Output += u' ';
      Output += VarToStr(H->GetParam(0));
      return Variant(0);
    });
    // Makes the form reachable by its name, MembersForm1, as every program refers to it.
    Script->AddForm(Form);
  }
  // A program that does not compile gives "error", then the position and message, instead of its
  // output, so the assertion prints why; otherwise the output gathered during Execute.
  std::string Run(const String& Text) {
    Script->SetText(Text);
    if (!Script->Compile()) return "error " + StringToUtf8(Script->ErrorPos() + u" " + Script->ErrorMsg());
    Script->Execute();
    return StringToUtf8(Output);
  }
  std::unique_ptr<TksScript> Script;
  String Output;
};

// One language with the program written in it.
struct TMembersCase {
  const char16_t* Language;
  const char16_t* Program;
};

// The same program in each language: it sets and reads the added members and binds OnTimer and
// OnChanging (whose handler refuses the change through its var parameter).
const TMembersCase kMembersCases[] = {
    {u"PascalScript",
     u"procedure Tick(Sender: TObject); begin Out('tick ' + TComponent(Sender).Name); MembersForm1.Timer1.Enabled := False end;\r\n"
     u"procedure Changing(Sender: TObject; var Allow: Boolean); begin Out('changing'); Allow := False end;\r\n"
     u"begin with MembersForm1 do begin\r\n"
     u"  Out(Edit1.BorderStyle = bsSingle); Edit1.BorderStyle := bsNone; Memo1.BorderStyle := bsNone;\r\n"
     u"  Box1.BorderStyle := bsNone;\r\n"
     u"  Out(Panel1.BevelOuter = bvRaised); Out(Panel1.BevelInner = bvNone);\r\n"
     u"  Panel1.BevelOuter := bvLowered; Panel1.BevelInner := bvRaised; Panel1.BevelWidth := 3;\r\n"
     u"  Panel1.BorderWidth := 2; Panel1.BorderStyle := bsSingle;\r\n"
     u"  Text1.FocusControl := Edit1; Text1.ShowAccelChar := False; Out(Text1.FocusControl.Name);\r\n"
     u"  Out(Sheet3.PageIndex); Sheet3.PageIndex := 0; Out(Sheet1.PageIndex);\r\n"
     u"  Pages1.OnChanging := 'Changing'; Image1.AutoSize := True; Image1.Transparent := True;\r\n"
     u"  Timer1.Interval := 100; Timer1.OnTimer := 'Tick'; Timer1.Enabled := True end end."},
    {u"D++Ividaz",
     u"void Tick(TObject Sender) { Out(\"tick \" + TComponent(Sender).Name); MembersForm1.Timer1.Enabled = false; }\r\n"
     u"void Changing(TObject Sender, bool &Allow) { Out(\"changing\"); Allow = false; }\r\n"
     u"{ Out(MembersForm1.Edit1.BorderStyle == bsSingle); MembersForm1.Edit1.BorderStyle = bsNone;\r\n"
     u"  MembersForm1.Memo1.BorderStyle = bsNone; MembersForm1.Box1.BorderStyle = bsNone;\r\n"
     u"  Out(MembersForm1.Panel1.BevelOuter == bvRaised); Out(MembersForm1.Panel1.BevelInner == bvNone);\r\n"
     u"  MembersForm1.Panel1.BevelOuter = bvLowered; MembersForm1.Panel1.BevelInner = bvRaised;\r\n"
     u"  MembersForm1.Panel1.BevelWidth = 3; MembersForm1.Panel1.BorderWidth = 2; MembersForm1.Panel1.BorderStyle = bsSingle;\r\n"
     u"  MembersForm1.Text1.FocusControl = MembersForm1.Edit1; MembersForm1.Text1.ShowAccelChar = false;\r\n"
     u"  Out(MembersForm1.Text1.FocusControl.Name);\r\n"
     u"  Out(MembersForm1.Sheet3.PageIndex); MembersForm1.Sheet3.PageIndex = 0; Out(MembersForm1.Sheet1.PageIndex);\r\n"
     u"  MembersForm1.Pages1.OnChanging = \"Changing\"; MembersForm1.Image1.AutoSize = true;\r\n"
     u"  MembersForm1.Image1.Transparent = true; MembersForm1.Timer1.Interval = 100;\r\n"
     u"  MembersForm1.Timer1.OnTimer = \"Tick\"; MembersForm1.Timer1.Enabled = true; }"},
    {u"JScript",
     u"function Tick(Sender) { Out(\"tick \" + TComponent(Sender).Name); MembersForm1.Timer1.Enabled = false; }\r\n"
     u"function Changing(Sender, &Allow) { Out(\"changing\"); Allow = false; }\r\n"
     u"with (MembersForm1) {\r\n"
     u"  Out(Edit1.BorderStyle == bsSingle); Edit1.BorderStyle = bsNone; Memo1.BorderStyle = bsNone;\r\n"
     u"  Box1.BorderStyle = bsNone;\r\n"
     u"  Out(Panel1.BevelOuter == bvRaised); Out(Panel1.BevelInner == bvNone);\r\n"
     u"  Panel1.BevelOuter = bvLowered; Panel1.BevelInner = bvRaised; Panel1.BevelWidth = 3;\r\n"
     u"  Panel1.BorderWidth = 2; Panel1.BorderStyle = bsSingle;\r\n"
     u"  Text1.FocusControl = Edit1; Text1.ShowAccelChar = false; Out(Text1.FocusControl.Name);\r\n"
     u"  Out(Sheet3.PageIndex); Sheet3.PageIndex = 0; Out(Sheet1.PageIndex);\r\n"
     u"  Pages1.OnChanging = \"Changing\"; Image1.AutoSize = true; Image1.Transparent = true;\r\n"
     u"  Timer1.Interval = 100; Timer1.OnTimer = \"Tick\"; Timer1.Enabled = true; }"},
    {u"BasicScript",
     u"Sub Tick(Sender)\r\n  Out(\"tick \" & TComponent(Sender).Name)\r\n  MembersForm1.Timer1.Enabled = False\r\nEnd Sub\r\n"
     u"Sub Changing(Sender, ByRef Allow)\r\n  Out(\"changing\")\r\n  Allow = False\r\nEnd Sub\r\n"
     u"With MembersForm1\r\n"
     u"  Out(Edit1.BorderStyle = bsSingle)\r\n  Edit1.BorderStyle = bsNone\r\n  Memo1.BorderStyle = bsNone\r\n"
     u"  Box1.BorderStyle = bsNone\r\n"
     u"  Out(Panel1.BevelOuter = bvRaised)\r\n  Out(Panel1.BevelInner = bvNone)\r\n"
     u"  Panel1.BevelOuter = bvLowered\r\n  Panel1.BevelInner = bvRaised\r\n  Panel1.BevelWidth = 3\r\n"
     u"  Panel1.BorderWidth = 2\r\n  Panel1.BorderStyle = bsSingle\r\n"
     u"  Text1.FocusControl = Edit1\r\n  Text1.ShowAccelChar = False\r\n  Out(Text1.FocusControl.Name)\r\n"
     u"  Out(Sheet3.PageIndex)\r\n  Sheet3.PageIndex = 0\r\n  Out(Sheet1.PageIndex)\r\n"
     u"  Pages1.OnChanging = \"Changing\"\r\n  Image1.AutoSize = True\r\n  Image1.Transparent = True\r\n"
     u"  Timer1.Interval = 100\r\n  Timer1.OnTimer = \"Tick\"\r\n  Timer1.Enabled = True\r\nEnd With"},
};

// Each language gets a new form on the stack and a new script bound to it, so settings from one
// language cannot carry into the next.
TEST_F(MembersScript, EachLanguageSetsReadsAndBindsTheAddedMembers) {
  for (const TMembersCase& C : kMembersCases) {
    SCOPED_TRACE(StringToUtf8(C.Language));
    TMembersForm Form(nullptr);
    NewScript(C.Language, &Form);
    // Traced: Edit1's default border is bsSingle (True), Panel1's bevels start raised and none
    // (True True), Text1's focus control is Edit1, Sheet3 starts at index 2, and once Sheet3 is
    // moved to 0 Sheet1 becomes index 1.
    ASSERT_EQ(Run(C.Program), "True True True Edit1 2 1");
    EXPECT_EQ(Form.Edit1->BorderStyle(), bsNone);
    EXPECT_EQ(Form.Memo1->BorderStyle(), bsNone);
    EXPECT_EQ(Form.Box1->BorderStyle(), bsNone);
    EXPECT_EQ(Form.Panel1->BevelOuter(), bvLowered);
    EXPECT_EQ(Form.Panel1->BevelInner(), bvRaised);
    EXPECT_EQ(Form.Panel1->BevelWidth(), 3);
    EXPECT_EQ(Form.Panel1->BorderWidth(), 2);
    EXPECT_EQ(Form.Panel1->BorderStyle(), bsSingle);
    EXPECT_EQ(Form.Text1->FocusControl(), Form.Edit1);
    EXPECT_FALSE(Form.Text1->ShowAccelChar());
    // Moving Sheet3 to index 0 puts it first among the pages.
    EXPECT_EQ(Form.Pages1->Pages(0)->Name(), u"Sheet3");
    // The image sized by its picture takes the picture's size.
    EXPECT_TRUE(Form.Image1->Transparent());
    // A 37 by 21 bitmap; because the script set AutoSize, assigning it resizes Image1 to exactly
    // those numbers.
    TBitmap Picture;
    Picture.SetSize(37, 21);
    Form.Image1->Picture()->Assign(&Picture);
    EXPECT_EQ(Form.Image1->Width(), 37);
    EXPECT_EQ(Form.Image1->Height(), 21);
    // The static text forgets its focus control when it goes, whoever owned it.
    auto* Other = new TEdit(nullptr);
    // Other has no owner, so only its own destruction can tell Text1 that it went.
    Form.Text1->SetFocusControl(Other);
    delete Other;
    EXPECT_EQ(Form.Text1->FocusControl(), nullptr);
    // The handler bound by the script runs on the timer's tick and stops the timer.
    Output.clear();
    // The form is shown so its timer runs; two 250 ms steps of the test clock, each followed by
    // message processing, pass the 100 ms interval, and only one tick is expected because Tick
    // disables the timer.
    Form.Show();
    AdvanceTestClock(250);
    Application->ProcessMessages();
    AdvanceTestClock(250);
    Application->ProcessMessages();
    EXPECT_EQ(Output, u"tick Timer1");
    EXPECT_FALSE(Form.Timer1->Enabled());
    // OnChanging refuses a tab change the user makes.
    Output.clear();
    // Clicks 3 pixels inside the first tab, which is now Sheet3's; Changing sets Allow to False,
    // so the active page stays Sheet1 and the click changes nothing.
    const TRect Tab = Form.Pages1->TabRect(0);
    SimulateClick(Form.Pages1, {Tab.Left + 3, Tab.Top + 3});
    EXPECT_EQ(Output, u"changing");
    EXPECT_EQ(Form.Pages1->ActivePage()->Name(), u"Sheet1");
  }
}

}  // namespace
