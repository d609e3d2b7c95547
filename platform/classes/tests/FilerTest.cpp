// Tests of the type registry and of component streams in binary and text form.
#include "platform/classes/Filer.h"
#include "platform/rtl/SysUtils.h"

#include <gtest/gtest.h>

#include "platform/classes/Filer_p.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Variant.h"

// The enum's value names are registered with it: taNone is index 0, taTop 1 and taBottom 2, which
// the registry test looks up by name and by index.
VORENTA_ENUM(TTestAlign, taNone, taTop, taBottom);
VORENTA_ENUM(TTestOption, toOne, toTwo, toThree);
// As an ordinal, bit N of the set stands for the element with index N: 0b110 is {toTwo, toThree},
// and 0b1000 has no element, so setting it raises EPropertyError.
VORENTA_SET(TTestOptions, TTestOption);

namespace {

// A sub-object with two published properties whose initial values match the defaults registered
// for it, so only a changed name or size differs from the default.
class TTestFont : public TPersistent {
  VORENTA_CLASS(TTestFont, TPersistent)
public:
  String FontName() const { return FName; }
  void SetFontName(const String& Value) { FName = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }

private:
  String FName = u"Arial";
  int FSize = 8;
};

// Collection item with one Caption property and no default; TWidget's Items collection creates
// items of this class.
class TTestItem2 : public TCollectionItem {
  VORENTA_CLASS(TTestItem2, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  String Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }

private:
  String FCaption;
};

using TTestEvent = std::function<void(TObject*)>;

// A component with one property of every kind, a sub-object, a collection, a defined
// property, and its owned components as children.
class TWidget : public TComponent {
  VORENTA_CLASS(TWidget, TComponent)
public:
  // The collection gets this widget as its owner and TTestItem2 as its item class, so
  // Items()->Add() returns a TTestItem2 that MakeTree can cast.
  explicit TWidget(TComponent* AOwner)
      : TComponent(AOwner), FFont(new TTestFont), FItems(this, TTestItem2::ClassInfo()) {}

  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  Int64 Big() const { return FBig; }
  void SetBig(Int64 Value) { FBig = Value; }
  double Ratio() const { return FRatio; }
  void SetRatio(double Value) { FRatio = Value; }
  String Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  Char Accel() const { return FAccel; }
  void SetAccel(Char Value) { FAccel = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  TTestAlign Align() const { return FAlign; }
  void SetAlign(TTestAlign Value) { FAlign = Value; }
  TTestOptions Options() const { return FOptions; }
  void SetOptions(TTestOptions Value) { FOptions = Value; }
  TTestFont* Font() const { return FFont.get(); }
  // Copies the given font's values into the font the widget already owns instead of taking the
  // pointer, so FFont stays the only owner.
  void SetFont(TTestFont* Value) { FFont->Assign(Value); }
  TOwnedCollection* Items() const { return const_cast<TOwnedCollection*>(&FItems); }
  // Assigns the items of the given collection into FItems rather than replacing it, as SetFont
  // does for the font.
  void SetItems(TOwnedCollection* Value) { FItems.Assign(Value); }
  TWidget* Buddy() const { return FBuddy; }
  void SetBuddy(TWidget* Value) { FBuddy = Value; }
  Variant Value() const { return FValue; }
  void SetValue(const Variant& V) { FValue = V; }
  TTestEvent OnClick() const { return FOnClick; }
  void SetOnClick(const TTestEvent& Value) { FOnClick = Value; }
  // Used as the Caption property's stored predicate: only the caption "-" is left out, while an
  // empty caption is still stored.
  bool IsCaptionStored() const { return FCaption != u"-"; }

  std::string Blob;  // the defined property "Data"
  // Clicks counts calls of Widget1Click, the published method that OnClick binds to by name;
  // LoadedCalls counts calls of Loaded.
  int Clicks = 0;
  void Widget1Click(TObject*) { ++Clicks; }
  int LoadedCalls = 0;

  // Reports the owned components, in index order, only when asked with itself as the root, so the
  // writer nests Edit and Label inside Form; for any other root it reports none.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    if (Root != this) return;
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
  // The base Loaded runs first; the counter lets the tests check that a read calls Loaded once for
  // each component.
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCalls;
  }

protected:
  // Adds the binary property Data after the inherited ones. The read lambda sizes Blob to the
  // whole sub-stream and copies it in, the write lambda copies Blob out, and the last argument
  // writes Data only when Blob is non-empty.
  void DefineProperties(TFiler* Filer) override {
    TComponent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream* S) { Blob.resize(S->Size()); S->ReadBuffer(Blob.data(), S->Size()); },
        [this](TStream* S) { S->WriteBuffer(Blob.data(), Blob.size()); }, !Blob.empty());
  }

private:
  // These initial values equal the registered defaults (Width 100, Big 0, Accel 'A', Visible true,
  // Align taNone, empty Options).
  int FWidth = 100;
  Int64 FBig = 0;
  double FRatio = 0;
  String FCaption;
  Char FAccel = u'A';
  bool FVisible = true;
  TTestAlign FAlign = taNone;
  TTestOptions FOptions;
  std::unique_ptr<TTestFont> FFont;
  TOwnedCollection FItems;
  TWidget* FBuddy = nullptr;
  Variant FValue;
  TTestEvent FOnClick;
};

}  // namespace

// The third argument of Property is the registered default, the value HasDefault and Default
// report for the property.
REGISTER_CLASS(TTestFont) {
  Class.Property("Name", &TTestFont::FontName, &TTestFont::SetFontName, u"Arial")
       .Property("Size", &TTestFont::Size, &TTestFont::SetSize, 8);
}

REGISTER_CLASS(TTestItem2) { Class.Property("Caption", &TTestItem2::Caption, &TTestItem2::SetCaption); }

// Properties() lists them in this order after the inherited Name and Tag. Ratio, Caption and the
// class, variant and event properties get no default. Caption is stored only while IsCaptionStored
// holds. Widget1Click is published so that OnClick can name it.
REGISTER_CLASS(TWidget) {
  Class.Property("Width", &TWidget::Width, &TWidget::SetWidth, 100)
       .Property("Big", &TWidget::Big, &TWidget::SetBig, 0)
       .Property("Ratio", &TWidget::Ratio, &TWidget::SetRatio)
       .Property("Caption", &TWidget::Caption, &TWidget::SetCaption).Stored(&TWidget::IsCaptionStored)
       .Property("Accel", &TWidget::Accel, &TWidget::SetAccel, u'A')
       .Property("Visible", &TWidget::Visible, &TWidget::SetVisible, true)
       .Property("Align", &TWidget::Align, &TWidget::SetAlign, taNone)
       .Property("Options", &TWidget::Options, &TWidget::SetOptions, TTestOptions{})
       .Property("Font", &TWidget::Font, &TWidget::SetFont)
       .Property("Items", &TWidget::Items, &TWidget::SetItems)
       .Property("Buddy", &TWidget::Buddy, &TWidget::SetBuddy)
       .Property("Value", &TWidget::Value, &TWidget::SetValue)
       .Property("OnClick", &TWidget::OnClick, &TWidget::SetOnClick)
       .Method("Widget1Click", &TWidget::Widget1Click);
}

namespace {

class FilerTest : public ::testing::Test {
protected:
  // The stream readers look up class names in this registry; registering TWidget also makes its
  // ancestors findable.
  void SetUp() override { RegisterClasses({TWidget::ClassInfo(), TTestFont::ClassInfo()}); }

  // Root "Form" with children "Edit" (referring to "Label") and "Label".
  static std::unique_ptr<TWidget> MakeTree() {
    auto Root = std::make_unique<TWidget>(nullptr);
    Root->SetName(u"Form");
    // The caption mixes Cyrillic, a quote, CR LF and 70 x's, so its text form needs doubled
    // quotes, #13#10 codes and a ' + continuation onto a second line.
    Root->SetCaption(u"Заказ №1 'A'\r\n" + String(70, u'x'));
    Root->SetRatio(0.1);
    // Beyond the 32-bit range.
    Root->SetBig(1LL << 40);
    // Shown in text as "[toOne, toThree]".
    Root->SetOptions({toOne, toThree});
    Root->Font()->SetFontName(u"");  // differs from the default "Arial": written as vaWString
    // Three bytes including a zero and 0xFF; the text form writes them as the hex block {0001FF}.
    Root->Blob = std::string("\x00\x01\xFF", 3);
    // Two items, the second with an empty caption, which the text form shows as a bare item ...
    // end.
    static_cast<TTestItem2*>(Root->Items()->Add())->SetCaption(u"first");
    Root->Items()->Add();
    // The raw value is scaled by 10000: -12345 appears in text as -1.2345c.
    Root->SetValue(Variant(Currency::FromRaw(-12345)));
    auto* Edit = new TWidget(Root.get());
    Edit->SetName(u"Edit");
    // -129 needs two bytes after its tag, as ValueEncodings shows.
    Edit->SetWidth(-129);
    Edit->SetAlign(taBottom);
    Edit->SetVisible(false);
    Edit->SetAccel(u'Ж');
    auto* Label = new TWidget(Root.get());
    Label->SetName(u"Label");
    Label->SetCaption(u"-");  // not stored
    // Label is created after Edit, so the reader meets this reference before Label exists and must
    // resolve it later.
    Edit->SetBuddy(Label);
    TWidget* R = Root.get();
    // Binds Label's OnClick by name to Widget1Click of R, the root, whose class is searched for
    // the method; after a read, clicking the copied Label counts on the copied root.
    R->ClassType()->FindProperty(u"OnClick")->SetMethodName(Label, R, u"Widget1Click");
    return Root;
  }

  // Copies all the stream's memory, whatever its position.
  static std::string Bytes(TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.Memory()), static_cast<std::size_t>(S.Size()));
  }
  static std::string Binary(TComponent* Root) {
    TMemoryStream S;
    WriteComponentToStream(Root, &S);
    return Bytes(S);
  }
  // Rewinds to 0 because WriteBuffer leaves the position at the end; the returned root is cast to
  // TWidget and handed to the caller.
  static std::unique_ptr<TWidget> ReadBinary(const std::string& Data) {
    TMemoryStream S;
    S.WriteBuffer(Data.data(), Data.size());
    S.SetPosition(0);
    return std::unique_ptr<TWidget>(static_cast<TWidget*>(ReadComponentFromStream(&S)));
  }
};

// --- The registry -------------------------------------------------------------------------------

TEST_F(FilerTest, PropertiesInOrderInheritedFirstWithKindsAndDefaults) {
  // One expected property: its name, kind, type name and whether it has a default and, if so, its
  // value.
  struct Row {
    const char16_t* Name;
    TTypeKind Kind;
    const char16_t* TypeName;
    bool HasDefault;
    Int64 Default;
  } Rows[] = {
      {u"Name", tkString, u"String", false, 0},  {u"Tag", tkInteger, u"Integer", true, 0},
      {u"Width", tkInteger, u"Integer", true, 100}, {u"Big", tkInt64, u"Int64", true, 0},
      {u"Ratio", tkFloat, u"Double", false, 0},  {u"Caption", tkString, u"String", false, 0},
      {u"Accel", tkChar, u"Char", true, u'A'},   {u"Visible", tkEnumeration, u"Boolean", true, 1},
      {u"Align", tkEnumeration, u"TTestAlign", true, 0},
      {u"Options", tkSet, u"TTestOptions", true, 0},
      {u"Font", tkClass, u"TTestFont", false, 0},
      {u"Items", tkClass, u"TOwnedCollection", false, 0},
      {u"Buddy", tkClass, u"TWidget", false, 0}, {u"Value", tkVariant, u"Variant", false, 0},
      {u"OnClick", tkMethod, u"Event", false, 0},
  };
  // Name and Tag, inherited from TComponent, come first; Visible counts as an enumeration with
  // default 1 for true, and Accel's default is the character code of 'A'.
  const auto& Props = TWidget::ClassInfo()->Properties();
  ASSERT_EQ(Props.size(), std::size(Rows));
  for (std::size_t I = 0; I < Props.size(); ++I) {
    SCOPED_TRACE(ToUtf8(Rows[I].Name));
    EXPECT_EQ(Props[I]->Name(), Rows[I].Name);
    EXPECT_EQ(Props[I]->Kind(), Rows[I].Kind);
    EXPECT_EQ(Props[I]->TypeName(), Rows[I].TypeName);
    EXPECT_EQ(Props[I]->HasDefault(), Rows[I].HasDefault);
    if (Rows[I].HasDefault) { EXPECT_EQ(Props[I]->Default(), Rows[I].Default); }
  }
  EXPECT_EQ(TWidget::ClassInfo()->Parent(), TComponent::ClassInfo());
  // Class names are matched without regard to case.
  EXPECT_EQ(FindClass(u"twidget"), TWidget::ClassInfo());
  EXPECT_EQ(FindClass(u"TComponent"), TComponent::ClassInfo());  // ancestors come along
  // An unknown class raises EClassNotFound naming it; FAIL only runs if no exception was raised.
  try {
    FindClass(u"TNoSuch");
    FAIL();
  } catch (const EClassNotFound& E) {
    EXPECT_EQ(E.Message(), u"Class TNoSuch not found");
  }
}

TEST_F(FilerTest, StoredEnumNamesAndVariantAccess) {
  TWidget W(nullptr);
  const TClassInfo* C = W.ClassType();
  // Names are found without regard to case; a fresh widget's empty caption is stored.
  EXPECT_TRUE(C->FindProperty(u"caption")->IsStored(&W));
  W.SetCaption(u"-");
  EXPECT_FALSE(C->FindProperty(u"Caption")->IsStored(&W));
  // On this unnamed widget Name reports not stored.
  EXPECT_FALSE(C->FindProperty(u"Name")->IsStored(&W));
  const TPropInfo* Align = C->FindProperty(u"Align");
  EXPECT_EQ(Align->EnumType()->ValueName(2), u"taBottom");
  EXPECT_EQ(Align->EnumType()->IndexOf(u"TATOP"), 1);
  EXPECT_EQ(Align->EnumType()->IndexOf(u"taBottom"), 2);
  EXPECT_EQ(Align->EnumType()->IndexOf(u"taLeft"), -1);
  // Names equal but for case: any spelling gives the first of them, even the later one's own.
  const TEnumInfo Twins("TTwins", "Mixed, Other, mixed");
  EXPECT_EQ(Twins.IndexOf(u"mixed"), 0);
  EXPECT_EQ(Twins.IndexOf(u"MIXED"), 0);
  EXPECT_EQ(Twins.IndexOf(u"Other"), 1);
  // A string variant is taken as an enum value name. An unknown name, or ordinal 3 (one past
  // taBottom), raises EPropertyError.
  SetPropValue(&W, Align, Variant(u"taTop"));
  EXPECT_EQ(W.Align(), taTop);
  EXPECT_EQ(GetPropValue(&W, Align).AsString(), u"taTop");
  EXPECT_THROW(SetPropValue(&W, Align, Variant(u"taLeft")), EPropertyError);
  EXPECT_THROW(Align->SetOrd(&W, 3), EPropertyError);
  // The string "42" is converted to the integer property's value.
  SetPropValue(&W, C->FindProperty(u"Width"), Variant(u"42"));
  EXPECT_EQ(W.Width(), 42);
  EXPECT_TRUE(GetPropValue(&W, C->FindProperty(u"Visible")).AsBoolean());
  C->FindProperty(u"Options")->SetOrd(&W, 0b110);
  EXPECT_EQ(W.Options(), (TTestOptions{toTwo, toThree}));
  EXPECT_THROW(C->FindProperty(u"Options")->SetOrd(&W, 0b1000), EPropertyError);
  // String access on an integer property raises EPropertyError rather than converting.
  EXPECT_THROW(C->FindProperty(u"Width")->GetStr(&W), EPropertyError);
  EXPECT_EQ(W.ClassName(), u"TWidget");
  EXPECT_TRUE(W.InheritsFrom(TPersistent::ClassInfo()));
  EXPECT_TRUE(W.InheritsFrom(C));
  EXPECT_FALSE(W.InheritsFrom(TCollection::ClassInfo()));  // a sibling line of TComponent
  EXPECT_FALSE(TPersistent::ClassInfo()->InheritsFrom(C));  // an ancestor from a descendant
  EXPECT_FALSE(C->InheritsFrom(nullptr));
  // Builds an instance of the registered class with no owner; the unique_ptr frees it.
  std::unique_ptr<TComponent> Made(C->CreateComponent(nullptr));
  EXPECT_EQ(Made->ClassType(), C);
}

TEST_F(FilerTest, EventsBindToPublishedMethodsByName) {
  TWidget W(nullptr);
  const TPropInfo* OnClick = W.ClassType()->FindProperty(u"OnClick");
  // The method name is matched without regard to case; GetMethodName then reports the registered
  // spelling "Widget1Click".
  OnClick->SetMethodName(&W, &W, u"widget1click");
  W.OnClick()(&W);
  EXPECT_EQ(W.Clicks, 1);
  EXPECT_EQ(OnClick->GetMethodName(&W), u"Widget1Click");
  W.SetOnClick([](TObject*) {});  // code without a name is not streamed
  EXPECT_EQ(OnClick->GetMethodName(&W), u"");
  // A name the root's class does not publish raises EMethodNotFound.
  EXPECT_THROW(OnClick->SetMethodName(&W, &W, u"Nothing"), EMethodNotFound);
}

// Registers two properties whose names differ only in case, so building its class info fails, as
// DuplicatePropertyNameIsRejected checks.
class TDuplicate : public TComponent {
  VORENTA_CLASS(TDuplicate, TComponent)
public:
  using TComponent::TComponent;
  int Width() const { return 0; }
  void SetWidth(int) {}
};

}  // namespace

REGISTER_CLASS(TDuplicate) {
  Class.Property("Width", &TDuplicate::Width, &TDuplicate::SetWidth)
       .Property("WIDTH", &TDuplicate::Width, &TDuplicate::SetWidth);
}

namespace {

// Owns its children and frees them when its reading fails, as a table drops half-read data.
class TDropper : public TComponent {
  VORENTA_CLASS(TDropper, TComponent)
public:
  using TComponent::TComponent;
  // Components read inside a TDropper become its own, not the root's, so DestroyComponents can
  // free them.
  TComponent* GetChildOwner() override { return this; }
  // On any failure of the base read it frees the children it owns, then rethrows so the reader
  // still sees the error.
  void ReadState(TReader* Reader) override {
    try {
      TComponent::ReadState(Reader);
    } catch (...) {
      DestroyComponents();
      throw;
    }
  }
};

}  // namespace

REGISTER_CLASS(TDropper) {}

namespace {

// The components a failed reading leaves are finished by the reader; one freed meanwhile by
// the component that read it is not touched again (it once was, after being freed).
TEST_F(FilerTest, ComponentFreedWhileItsReadingFailsIsLeftAlone) {
  RegisterClasses({TDropper::ClassInfo()});
  TWidget Form(nullptr);
  // Bad's Width holds a string, so reading Bad fails inside Box's ReadState: Box frees Inner and
  // Bad, and the EReadError reaches the caller.
  EXPECT_THROW(TextToComponent(u"object Form: TWidget\n  object Box: TDropper\n"
                               u"    object Inner: TWidget\n    end\n"
                               u"    object Bad: TWidget\n      Width = 'text'\n    end\n"
                               u"  end\nend\n",
                               &Form),
               EReadError);
  // Box itself survives, owned by Form.
  auto* Box = dynamic_cast<TDropper*>(Form.FindComponent(u"Box"));
  ASSERT_NE(Box, nullptr);
  // No children remain, and Box has left the loading state, so the reader finished Box without
  // touching the freed children.
  EXPECT_EQ(Box->ComponentCount(), 0);
  EXPECT_FALSE(Box->ComponentState().Contains(csLoading));
}

TEST_F(FilerTest, DuplicatePropertyNameIsRejected) {
  try {
    // The duplicate is found when the class info is first built; the message names the later
    // spelling.
    TDuplicate::ClassInfo();
    FAIL();
  } catch (const EPropertyError& E) {
    EXPECT_EQ(E.Message(), u"Duplicate property TDuplicate.WIDTH");
  }
}

// --- Binary and text streams --------------------------------------------------------------------

TEST_F(FilerTest, TreeWrittenReadAndWrittenAgainGivesTheSameBytes) {
  auto Tree = MakeTree();
  std::string First = Binary(Tree.get());
  auto Copy = ReadBinary(First);
  // Writing the copy gives the same bytes as writing the original, so the reader restored every
  // value the writer wrote.
  EXPECT_EQ(Binary(Copy.get()), First);

  EXPECT_EQ(Copy->Caption(), Tree->Caption());
  EXPECT_EQ(Copy->Blob, Tree->Blob);
  EXPECT_EQ(Copy->Font()->FontName(), u"");
  EXPECT_EQ(Copy->Big(), 1LL << 40);
  EXPECT_EQ(Copy->Items()->Count(), 2);
  EXPECT_EQ(Copy->Value().AsCurrency().Raw(), -12345);
  ASSERT_EQ(Copy->ComponentCount(), 2);
  auto* Edit = static_cast<TWidget*>(Copy->FindComponent(u"Edit"));
  auto* Label = static_cast<TWidget*>(Copy->FindComponent(u"Label"));
  // The forward reference to Label was resolved once Label had been read.
  EXPECT_EQ(Edit->Buddy(), Label);
  EXPECT_EQ(Edit->Accel(), u'Ж');
  EXPECT_EQ(Edit->Width(), -129);
  Label->OnClick()(Label);
  EXPECT_EQ(Copy->Clicks, 1);  // bound to the root's method
  // Loaded ran once for each component, and the loading flag is cleared afterwards.
  EXPECT_EQ(Label->LoadedCalls, 1);
  EXPECT_EQ(Copy->LoadedCalls, 1);
  EXPECT_FALSE(Label->ComponentState().Contains(csLoading));
}

TEST_F(FilerTest, TextFormRoundTripsExactly) {
  auto Tree = MakeTree();
  std::string Bin = Binary(Tree.get());
  String Text = ComponentToText(Tree.get());
  auto FromText = std::unique_ptr<TWidget>(static_cast<TWidget*>(TextToComponent(Text)));
  // The tree read from text writes the same binary as the original, and its text is also
  // identical.
  EXPECT_EQ(Binary(FromText.get()), Bin);
  EXPECT_EQ(ComponentToText(FromText.get()), Text);
  // The stream conversions alone: binary -> text -> binary is byte for byte.
  TMemoryStream In, TextStream, Out;
  In.WriteBuffer(Bin.data(), Bin.size());
  In.SetPosition(0);
  ObjectBinaryToText(&In, &TextStream);
  TextStream.SetPosition(0);
  ObjectTextToBinary(&TextStream, &Out);
  EXPECT_EQ(Bytes(Out), Bin);
  std::string Utf8 = ToUtf8(Text);
  // Children are indented two spaces deeper, the long caption is split with ' +, the font's
  // property is written as the dotted path Font.Name, items sit between < and >, Data is a hex
  // block, and Label's OnClick names the method.
  for (const char* Piece : {"object Form: TWidget\n", "  Caption = 'Заказ №1 ''A'''#13#10'xx",
                            "' +\n", "  Options = [toOne, toThree]\n", "  Font.Name = ''\n",
                            "  Items = <\n    item\n      Caption = 'first'\n    end\n    item\n    end>\n",
                            "  Value = -1.2345c\n", "  Data = {\n    0001FF}\n",
                            "    Align = taBottom\n", "    Visible = False\n", "    Buddy = Label\n",
                            "    OnClick = Widget1Click\n", "  end\nend\n"})
    EXPECT_NE(Utf8.find(Piece), std::string::npos) << Piece << "\n" << Utf8;
}

TEST_F(FilerTest, ValueEncodings) {
  // A case names the value, writes it with a fresh TWriter, and gives the exact bytes expected.
  struct Case {
    const char* Name;
    std::function<void(TWriter&)> Write;
    std::string Expected;
  } Cases[] = {
      {"300", [](TWriter& W) { W.WriteInteger(300); }, std::string("\x03\x2C\x01", 3)},
      {"-129", [](TWriter& W) { W.WriteInteger(-129); }, std::string("\x03\x7F\xFF", 3)},
      {"-128", [](TWriter& W) { W.WriteInteger(-128); }, std::string("\x02\x80", 2)},
      {"2^31", [](TWriter& W) { W.WriteInteger(2147483648LL); },
       std::string("\x13\x00\x00\x00\x80\x00\x00\x00\x00", 9)},
      {"empty", [](TWriter& W) { W.WriteString(u""); }, std::string("\x12\x00\x00\x00\x00", 5)},
      {"ascii", [](TWriter& W) { W.WriteString(u"ab"); }, std::string("\x06\x02" "ab", 4)},
      {"cyrillic", [](TWriter& W) { W.WriteString(u"Жук"); },
       std::string("\x12\x03\x00\x00\x00\x16\x04\x43\x04\x3A\x04", 11)},
      {"mixed", [](TWriter& W) { W.WriteString(u"aЖ"); }, std::string("\x14\x03\x00\x00\x00" "a\xD0\x96", 8)},
      {"255", [](TWriter& W) { W.WriteString(String(255, u'x')); }, "\x06\xFF" + std::string(255, 'x')},
      {"256", [](TWriter& W) { W.WriteString(String(256, u'x')); },
       std::string("\x0C\x00\x01\x00\x00", 5) + std::string(256, 'x')},
      {"1.0", [](TWriter& W) { W.WriteFloat(1.0L); },
       std::string("\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x3F", 11)},
      {"-2.5", [](TWriter& W) { W.WriteFloat(-2.5L); },
       std::string("\x05\x00\x00\x00\x00\x00\x00\x00\xA0\x00\xC0", 11)},
      {"0.0", [](TWriter& W) { W.WriteFloat(0.0L); }, std::string("\x05", 1) + std::string(10, '\0')},
      {"True", [](TWriter& W) { W.WriteBoolean(true); }, "\x09"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemoryStream S;
    TWriter W(&S);
    C.Write(W);
    EXPECT_EQ(Bytes(S), C.Expected);
  }
  // Encoding into ten bytes and decoding gives back exactly the same value, for ordinary, very
  // small and very large numbers.
  for (Extended V : {0.1L, -1e300L, 3.141592653589793238L, 1e-4940L, 6.5e4931L}) {
    unsigned char B[10];
    filer_detail::EncodeExtended(V, B);
    EXPECT_EQ(filer_detail::DecodeExtended(B), V);
  }
}

TEST_F(FilerTest, BadInputRaisesReadErrorWithOffset) {
  // A well-formed stream to corrupt and cut short.
  std::string Good = Binary(MakeTree().get());
  struct Case {
    const char* Name;
    std::string Data;
    const char16_t* Message;
  } Cases[] = {
      {"signature", "TPF1" + Good.substr(4), u"Invalid stream format at offset 4"},
      {"truncated", Good.substr(0, 40), nullptr},
      {"unknown class", std::string("TPF0\x07TNoSuch\x00\x00\x00", 14), u"Class TNoSuch not found at offset 13"},
      {"bad tag", std::string("TPF0\x07TWidget\x00\x05Width\x42", 20),
       u"Error reading Width: Invalid value type at offset 19"},
      {"bad enum", std::string("TPF0\x07TWidget\x00\x05" "Align\x07\x03" "abc\x00\x00", 26),
       u"Error reading Align: Invalid property value at offset 24"},
      {"no property", std::string("TPF0\x07TWidget\x00\x04Wide\x02\x01\x00\x00", 22),
       u"Error reading Wide: Property Wide does not exist at offset 18"},
      {"huge length", std::string("TPF0\x07TWidget\x00\x07" "Caption\x0C\xFF\xFF\xFF\x7F", 27),
       u"Error reading Caption: Stream read error at offset 26"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    try {
      ReadBinary(C.Data);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& E) {
      if (C.Message) { EXPECT_EQ(E.Message(), C.Message); }
      // The truncated case checks only that an offset is given.
      EXPECT_NE(E.Message().find(u"at offset"), String::npos);
    }
  }
  // Every truncation of a good stream fails cleanly.
  for (std::size_t Size = 0; Size < Good.size(); ++Size)
    EXPECT_THROW(ReadBinary(Good.substr(0, Size)), EReadError) << Size;
}

TEST_F(FilerTest, TextErrorsNameTheLine) {
  try {
    TextToComponent(u"object Form: TWidget\n  Width =\n  )\nend\n");
    FAIL();
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), u"Value expected on line 3");
  }
  // A quoted string left open at the end of its line is also an EReadError.
  EXPECT_THROW(TextToComponent(u"object Form: TWidget\n  Caption = 'open\nend\n"), EReadError);
}

// The words object, inherited, inline and end are known in any ASCII case; a word that only looks
// like one (a Cyrillic letter in it, a fullwidth form) is a name.
TEST_F(FilerTest, TextKeywordsIgnoreAsciiCaseOnly) {
  // Gives either the converted bytes or the error message, so one EXPECT_EQ compares both
  // outcomes.
  auto Convert = [](const std::string& Text) -> std::string {
    try {
      TStringStream In{std::string_view(Text)};
      TMemoryStream Out;
      ObjectTextToBinary(&In, &Out);
      return Bytes(Out);
    } catch (const EReadError& E) {
      return StringToUtf8(E.Message());
    }
  };
  const std::string Plain = Convert("object Form: TWidget\n  Width = 1\nend\n");
  for (const char* Text : {"OBJECT Form: TWidget\n  Width = 1\nEnd\n",
                           "Object Form: TWidget\n  Width = 1\neND\n"})
    EXPECT_EQ(Convert(Text), Plain) << Text;
  EXPECT_EQ(Convert("INHERITED Form: TWidget\nEND\n"), Convert("inherited Form: TWidget\nend\n"));
  EXPECT_EQ(Convert("objеct Form: TWidget\nend\n"), "'object' expected on line 1");  // Cyrillic е
  EXPECT_EQ(Convert("ＯＢＪＥＣＴ Form: TWidget\nend\n"), "'object' expected on line 1");
  // "еnd" with a Cyrillic е is a property name: the object then has no end.
  EXPECT_NE(Convert("object Form: TWidget\nеnd\n"), Plain);
}

}  // namespace

// A window read before the data module it names: "Data.Source" waits until a root named Data
// has been read; a reference to a root that never comes is the reader's error; a destroyed
// window takes its waiting references with it.
TEST_F(FilerTest, ReferencesIntoLaterRootsWaitForThem) {
  // The roots that the global lookup below searches by name.
  std::vector<TComponent*> Globals;
  // The lookup is registered only on the first run; it reads the list through the static pointer,
  // which each run sets to its own list.
  static bool Registered = false;
  static std::vector<TComponent*>* Current = nullptr;
  Current = &Globals;
  if (!Registered) {
    RegisterFindGlobalComponentProc([](const String& Name) -> TComponent* {
      for (TComponent* C : *Current)
        if (SameText(C->Name(), Name)) return C;
      return nullptr;
    });
    Registered = true;
  }
  TWidget Window(nullptr);
  Globals.push_back(&Window);
  // No root named Data exists yet, so the reference waits: Buddy stays null and the pending list
  // holds "Data.Source".
  TextToComponent(u"object Window: TWidget\n  object Edit: TWidget\n    Buddy = Data.Source\n"
                  u"  end\nend\n", &Window);
  auto* Edit = static_cast<TWidget*>(Window.FindComponent(u"Edit"));
  EXPECT_EQ(Edit->Buddy(), nullptr);
  EXPECT_EQ(PendingGlobalFixups(), std::vector<String>{u"Data.Source"});

  TWidget Data(nullptr);
  Globals.push_back(&Data);
  // Reading a root named Data resolves the waiting reference, after which CheckGlobalFixups finds
  // nothing left.
  TextToComponent(u"object Data: TWidget\n  object Source: TWidget\n  end\nend\n", &Data);
  EXPECT_EQ(Edit->Buddy(), Data.FindComponent(u"Source"));
  EXPECT_NO_THROW(CheckGlobalFixups());

  // A later window finds the existing root at once.
  TWidget Dialog(nullptr);
  // Dialog is not in Globals, yet its reference resolves at once.
  TextToComponent(u"object Dialog: TWidget\n  Buddy = Data.Source\nend\n", &Dialog);
  EXPECT_EQ(Dialog.Buddy(), Data.FindComponent(u"Source"));

  {
    TWidget Orphan(nullptr);
    // No root named Gone is ever read, so CheckGlobalFixups raises EReadError naming the
    // reference; by the end of the block nothing is left waiting.
    TextToComponent(u"object Orphan: TWidget\n  Buddy = Gone.Source\nend\n", &Orphan);
    try {
      CheckGlobalFixups();
      ADD_FAILURE() << "a reference to a root that never came was accepted";
    } catch (const EReadError& E) {
      EXPECT_EQ(E.Message(), u"Unresolved reference to Gone.Source");
    }
  }
  EXPECT_TRUE(PendingGlobalFixups().empty());
  // A plain unknown name is still an error at once.
  TWidget Bad(nullptr);
  // A name without a dot is looked up at once and, not found, is an error during the read.
  EXPECT_THROW(TextToComponent(u"object Bad: TWidget\n  Buddy = Nowhere\nend\n", &Bad), EReadError);
  Current = &Globals;
  Globals.clear();
}
