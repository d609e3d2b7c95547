// vqrPropertyEditors.cpp - the property editors: values as texts, value lists, dialogs and the
// drawing of list items and values.
#include "report/core/vqrPropertyEditors.h"

#include <array>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/CursorIdents.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClassBase.h"

REGISTER_CLASS(TvqrPropertyEditor) {}
REGISTER_CLASS(TvqrIntegerProperty) {}
REGISTER_CLASS(TvqrStringProperty) {}
REGISTER_CLASS(TvqrClassProperty) {}
REGISTER_CLASS(TvqrNameProperty) {}
REGISTER_CLASS(TvqrColorProperty) {}
REGISTER_CLASS(TvqrFontProperty) {}
REGISTER_CLASS(TvqrFontNameProperty) {}
REGISTER_CLASS(TvqrFontCharsetProperty) {}
REGISTER_CLASS(TvqrModalResultProperty) {}
REGISTER_CLASS(TvqrShortCutProperty) {}
REGISTER_CLASS(TvqrCursorProperty) {}
REGISTER_CLASS(TvqrDateTimeProperty) {}
REGISTER_CLASS(TvqrDateProperty) {}
REGISTER_CLASS(TvqrTimeProperty) {}

namespace {

constexpr TColor kGrey = 0x808080;   // RGB 128, 128, 128

// The names of the modal results 0 .. 10.
constexpr std::array<const char16_t*, 11> kModalResults = {
    u"mrNone", u"mrOk",  u"mrCancel", u"mrAbort",   u"mrRetry",   u"mrIgnore",
    u"mrYes",  u"mrNo",  u"mrAll",    u"mrNoToAll", u"mrYesToAll"};

const char16_t kNoShortCut[] = u"(None)";

// The charset names come from TFont's own Charset property, so the editor offers the names the
// font class uses.
std::span<const TIdentMapEntry> CharsetIdents() {
  return TFont::ClassInfo()->FindProperty(u"Charset")->Idents();
}

// The 108 shortcuts the shortcut editor offers, in its order.
std::vector<TShortCut> OfferedShortCuts() {
  std::vector<TShortCut> List;
  for (Word Key = u'A'; Key <= u'Z'; ++Key) List.push_back(TShortCut(Key | scCtrl));
  for (Word Key = u'A'; Key <= u'Z'; ++Key) List.push_back(TShortCut(Key | scCtrl | scAlt));
  // Four shift states times F1..F12 give 48 entries, after the 26 Ctrl and 26 Ctrl+Alt letters.
  for (TShortCut Shift : {TShortCut(0), TShortCut(scCtrl), TShortCut(scShift), TShortCut(scShift | scCtrl)})
    for (Word Key = VK_F1; Key <= VK_F12; ++Key) List.push_back(TShortCut(Key | Shift));
  // Insert and Delete, each with no shift, Shift or Ctrl, add 6 entries. Alt+Backspace and
  // Shift+Alt+Backspace add the last 2.
  for (Word Key : {Word(VK_INSERT), Word(VK_DELETE)})
    for (TShortCut Shift : {TShortCut(0), TShortCut(scShift), TShortCut(scCtrl)})
      List.push_back(TShortCut(Key | Shift));
  const auto Back = TShortCut(VK_BACK);
  List.push_back(TShortCut(Back | scAlt));
  List.push_back(TShortCut(Back | scShift | scAlt));
  return List;
}

// A name of Map for Value, else its decimal text.
String NameOrNumber(Int64 Value, std::span<const TIdentMapEntry> Map) {
  // A value named in Map gives its name; a value missing from Map gives its decimal digits.
  String Name;
  return IntToIdent(Value, Name, Map) ? Name : IntToStr(Value);
}

// The value of a name of Map, else of a decimal text (EConvertError for anything else).
Int64 NumberOfName(const String& Text, std::span<const TIdentMapEntry> Map) {
  Int64 Value = 0;
  return IdentToInt(Text, Value, Map) ? Value : StrToInt64(Text);
}

}  // namespace

std::unique_ptr<TvqrPropertyEditor> vqrCreatePropertyEditor(TClass Class, TvqrDesigner* Designer) {
  // A null class, or one outside the editor hierarchy, throws before anything is created. The
  // caller owns the returned editor.
  if (!Class || !Class->InheritsFrom(TvqrPropertyEditor::ClassInfo()))
    throw EInvalidOperation(u"Not a property editor class");
  std::unique_ptr<TvqrPropertyEditor> Editor(static_cast<TvqrPropertyEditor*>(Class->Create()));
  Editor->SetDesigner(Designer);
  return Editor;
}

// --- the base -------------------------------------------------------------------------------

TvqrPropertyEditor::TvqrPropertyEditor() : FValues(std::make_unique<TStringList>()) {}
TvqrPropertyEditor::~TvqrPropertyEditor() = default;

void TvqrPropertyEditor::Add(TPersistent* Component, const TPropInfo* Prop) {
  // Components and property infos are parallel lists, one pair per selected component. Reads use
  // only the first pair, while writes go to every writable pair.
  FCompList.push_back(Component);
  FPropList.push_back(Prop);
}

TPersistent* TvqrPropertyEditor::Component() const { return FCompList.empty() ? nullptr : FCompList[0]; }
TvqrComponent* TvqrPropertyEditor::frComponent() const { return vqrAs<TvqrComponent>(Component()); }
const TPropInfo* TvqrPropertyEditor::PropInfo() const { return FPropList.empty() ? nullptr : FPropList[0]; }

bool TvqrPropertyEditor::Edit() {
  // Cycles to the next value. With values a, b, c, a current value c wraps to a, and a value not
  // in the list gives -1 + 1 = 0, the first value. An empty list leaves the property unchanged and
  // returns false.
  GetValues();
  if (FValues->Count() == 0) return false;
  int I = FValues->IndexOf(GetValue()) + 1;
  if (I == FValues->Count()) I = 0;
  SetValue(FValues->Get(I));
  return true;
}

TvqrPropertyAttributes TvqrPropertyEditor::GetAttributes() { return {paMultiSelect}; }
String TvqrPropertyEditor::GetName() { return PropInfo() ? PropInfo()->Name() : String(); }
// The extra list-box size is the item height plus 2 pixels.
int TvqrPropertyEditor::GetExtraLBSize() { return FItemHeight + 2; }
// The base has no value text and ignores writes; subclasses override both.
String TvqrPropertyEditor::GetValue() { return u"(Unknown)"; }
void TvqrPropertyEditor::SetValue(const String&) {}

void TvqrPropertyEditor::GetValues() {
  FValues->Clear();
  // Subclasses call this first and then AddValue. With paSortList set, the list keeps each added
  // value in sorted order.
  FValues->SetSorted(GetAttributes().Contains(paSortList));
}

void TvqrPropertyEditor::OnDrawLBItem(TWinControl* Control, int Index, const TRect& ARect,
                                      TvqrOwnerDrawState) {
  auto* List = dynamic_cast<TCustomListBox*>(Control);
  if (!List) return;
  TCanvas* C = List->Canvas();
  C->FillRect(ARect);
  // The text starts FItemHeight + 4 pixels right of the item edge, leaving room for the swatch the
  // colour editor draws there.
  C->TextOut(ARect.Left + FItemHeight + 4, ARect.Top + 1, List->Items()->Get(Index));
  C->Pen()->SetColor(kGrey);
}

void TvqrPropertyEditor::OnDrawItem(TCanvas* Canvas, const TRect& ARect) {
  // The value text is offset by FItemHeight - 2 from the left edge.
  Canvas->TextOut(ARect.Left + FItemHeight - 2, ARect.Top, GetValue());
  Canvas->Pen()->SetColor(kGrey);
}

Extended TvqrPropertyEditor::GetFloatValue() const { return PropInfo()->GetFloat(Component()); }
Int64 TvqrPropertyEditor::GetOrdValue() const {
  // For object properties the ordinal is the object pointer as an integer. SetOrdValue turns it
  // back, which is how the font editor passes a font through it.
  if (PropInfo()->Kind() == tkClass) return reinterpret_cast<Int64>(PropInfo()->GetObject(Component()));
  return PropInfo()->GetOrd(Component());
}
String TvqrPropertyEditor::GetStrValue() const { return PropInfo()->GetStr(Component()); }

template <class F>
void TvqrPropertyEditor::ForEachWritable(F Write) {
  // Read-only properties are skipped, and the others are written in selection order.
  for (std::size_t I = 0; I < FCompList.size(); ++I)
    if (!FPropList[I]->ReadOnly()) Write(FCompList[I], FPropList[I]);
}

void TvqrPropertyEditor::SetFloatValue(Extended Value) {
  ForEachWritable([&](TPersistent* C, const TPropInfo* P) { P->SetFloat(C, Value); });
}
void TvqrPropertyEditor::SetOrdValue(Int64 Value) {
  ForEachWritable([&](TPersistent* C, const TPropInfo* P) {
    if (P->Kind() == tkClass) P->SetObject(C, reinterpret_cast<TObject*>(Value));
    else P->SetOrd(C, Value);
  });
}
void TvqrPropertyEditor::SetStrValue(const String& Value) {
  ForEachWritable([&](TPersistent* C, const TPropInfo* P) { P->SetStr(C, Value); });
}

void TvqrPropertyEditor::AddValue(const String& Value) { FValues->Add(Value); }

// --- integers, strings, classes, names --------------------------------------------------------

String TvqrIntegerProperty::GetValue() { return IntToStr(GetOrdValue()); }
// Text that is not an integer throws from StrToInt64 before anything is written.
void TvqrIntegerProperty::SetValue(const String& Value) { SetOrdValue(StrToInt64(Value)); }

String TvqrStringProperty::GetValue() { return GetStrValue(); }
void TvqrStringProperty::SetValue(const String& Value) { SetStrValue(Value); }

TvqrPropertyAttributes TvqrClassProperty::GetAttributes() {
  // A read-only value with sub-properties, shown only as the type name in parentheses, for example
  // "(TFont)".
  return {paMultiSelect, paSubProperties, paReadOnly};
}
String TvqrClassProperty::GetValue() {
  return String(u"(").append(PropInfo()->TypeName()).append(u")");
}

// No attributes at all, so a name is not edited across a multi-selection.
TvqrPropertyAttributes TvqrNameProperty::GetAttributes() { return {}; }

// --- colours -----------------------------------------------------------------------------------

TvqrPropertyAttributes TvqrColorProperty::GetAttributes() { return {paValueList, paMultiSelect, paOwnerDraw}; }
// ColorToString and StringToColor convert between the colour and its text, so the list texts from
// ColorIdents can be stored directly.
String TvqrColorProperty::GetValue() { return ColorToString(TColor(GetOrdValue())); }
void TvqrColorProperty::SetValue(const String& Value) { SetOrdValue(StringToColor(Value)); }

void TvqrColorProperty::GetValues() {
  TvqrPropertyEditor::GetValues();
  for (const TIdentMapEntry& E : ColorIdents()) AddValue(E.Name);
}

// Instead of cycling through the list, editing opens a colour dialog on the current colour.
// Cancelling changes nothing.
bool TvqrColorProperty::Edit() {
  TColorDialog Dialog(nullptr);
  Dialog.SetColor(TColor(GetOrdValue()));
  Dialog.SetOptions({cdFullOpen});
  if (!Dialog.Execute()) return false;
  SetOrdValue(Dialog.Color());
  return true;
}

void TvqrColorProperty::OnDrawLBItem(TWinControl* Control, int Index, const TRect& ARect,
                                     TvqrOwnerDrawState State) {
  TvqrPropertyEditor::OnDrawLBItem(Control, Index, ARect, State);
  auto* List = dynamic_cast<TCustomListBox*>(Control);
  if (!List) return;
  TCanvas* C = List->Canvas();
  // The swatch is a square of the item height minus 4, inset 2 from the top-left, so an 18-pixel
  // item gives 14 pixels. It is filled with the colour named by the item text.
  const int Side = ARect.Bottom - ARect.Top - 4;
  C->Brush()->SetColor(StringToColor(List->Items()->Get(Index)));
  C->Rectangle(ARect.Left + 2, ARect.Top + 2, ARect.Left + 2 + Side, ARect.Top + 2 + Side);
}

void TvqrColorProperty::OnDrawItem(TCanvas* Canvas, const TRect& ARect) {
  TvqrPropertyEditor::OnDrawItem(Canvas, ARect);
  Canvas->Brush()->SetColor(TColor(GetOrdValue()));
  // A swatch of the current colour is drawn at the left edge, under the value text the base drew.
  Canvas->Rectangle(ARect.Left, ARect.Top + 1, ARect.Left + (ARect.Bottom - ARect.Top) - 5, ARect.Bottom - 4);
}

// --- fonts -------------------------------------------------------------------------------------

TvqrPropertyAttributes TvqrFontProperty::GetAttributes() {
  return {paDialog, paMultiSelect, paSubProperties, paReadOnly};
}

bool TvqrFontProperty::Edit() {
  TFontDialog Dialog(nullptr);
  // The dialog starts from the first component's font when the property holds a TFont.
  if (auto* Font = dynamic_cast<TFont*>(PropInfo()->GetObject(Component()))) Dialog.SetFont(Font);
  Dialog.SetOptions({fdForceFontExist});
  Dialog.SetDevice(fdBoth);
  if (!Dialog.Execute()) return false;
  // The dialog's font pointer is written as the ordinal value, which SetOrdValue sets as the
  // object of every writable component.
  SetOrdValue(reinterpret_cast<Int64>(Dialog.Font()));
  return true;
}

TvqrPropertyAttributes TvqrFontNameProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }

void TvqrFontNameProperty::GetValues() {
  TvqrPropertyEditor::GetValues();
  // Without a Screen the list stays empty.
  if (Screen)
    for (const String& Name : Screen->Fonts()) AddValue(Name);
}

TvqrPropertyAttributes TvqrFontCharsetProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }
String TvqrFontCharsetProperty::GetValue() { return NameOrNumber(GetOrdValue(), CharsetIdents()); }
void TvqrFontCharsetProperty::SetValue(const String& Value) { SetOrdValue(NumberOfName(Value, CharsetIdents())); }

void TvqrFontCharsetProperty::GetValues() {
  TvqrPropertyEditor::GetValues();
  for (const TIdentMapEntry& E : CharsetIdents()) AddValue(E.Name);
}

// --- modal results, shortcuts, cursors ----------------------------------------------------------

TvqrPropertyAttributes TvqrModalResultProperty::GetAttributes() { return {paValueList, paMultiSelect}; }

String TvqrModalResultProperty::GetValue() {
  const Int64 V = GetOrdValue();
  // Values 0..10 show their name by position in kModalResults; any other value shows its decimal
  // text.
  return V >= 0 && V < Int64(kModalResults.size()) ? String(kModalResults[std::size_t(V)]) : IntToStr(V);
}

void TvqrModalResultProperty::SetValue(const String& Value) {
  // Empty text means 0. Names match case-insensitively by position, and anything else must be an
  // integer.
  const String Text = Value.empty() ? String(u"0") : Value;
  for (std::size_t I = 0; I < kModalResults.size(); ++I)
    if (SameText(Text, kModalResults[I])) return SetOrdValue(Int64(I));
  SetOrdValue(StrToInt64(Text));
}

void TvqrModalResultProperty::GetValues() {
  TvqrPropertyEditor::GetValues();
  for (const char16_t* Name : kModalResults) AddValue(Name);
}

TvqrPropertyAttributes TvqrShortCutProperty::GetAttributes() { return {paValueList, paMultiSelect}; }

String TvqrShortCutProperty::GetValue() {
  const auto Value = TShortCut(GetOrdValue());
  // 0 shows as "(None)", and SetValue maps both that text and empty text back to 0.
  return Value == 0 ? String(kNoShortCut) : ShortCutToText(Value);
}

void TvqrShortCutProperty::SetValue(const String& Value) {
  if (Value.empty() || SameText(Value, kNoShortCut)) return SetOrdValue(0);
  SetOrdValue(TextToShortCut(Value));
}

void TvqrShortCutProperty::GetValues() {
  TvqrPropertyEditor::GetValues();
  // "(None)" comes first, followed by the 108 offered shortcuts.
  AddValue(kNoShortCut);
  for (TShortCut S : OfferedShortCuts()) AddValue(ShortCutToText(S));
}

TvqrPropertyAttributes TvqrCursorProperty::GetAttributes() { return {paValueList, paSortList, paMultiSelect}; }
// Uses the same name-or-number scheme as the charset editor, over the cursor idents.
String TvqrCursorProperty::GetValue() { return NameOrNumber(GetOrdValue(), CursorIdents()); }
void TvqrCursorProperty::SetValue(const String& Value) { SetOrdValue(NumberOfName(Value, CursorIdents())); }

void TvqrCursorProperty::GetValues() {
  TvqrPropertyEditor::GetValues();
  for (const TIdentMapEntry& E : CursorIdents()) AddValue(E.Name);
}

// --- dates and times ---------------------------------------------------------------------------

String TvqrDateTimeProperty::GetValue() {
  const TDateTime Value = TDateTime(GetFloatValue());
  // A zero value shows as empty text, and empty text stores 0, so a cleared field round-trips.
  return Value == 0 ? String() : FormatValue(Value);
}

void TvqrDateTimeProperty::SetValue(const String& Value) {
  SetFloatValue(Value.empty() ? 0 : ParseValue(Value));
}

// Only FormatValue and ParseValue differ between the date-time, date and time editors. GetValue
// and SetValue are shared.
String TvqrDateTimeProperty::FormatValue(TDateTime Value) { return DateTimeToStr(Value); }
TDateTime TvqrDateTimeProperty::ParseValue(const String& Text) { return StrToDateTime(Text); }
String TvqrDateProperty::FormatValue(TDateTime Value) { return DateToStr(Value); }
TDateTime TvqrDateProperty::ParseValue(const String& Text) { return StrToDate(Text); }
String TvqrTimeProperty::FormatValue(TDateTime Value) { return TimeToStr(Value); }
TDateTime TvqrTimeProperty::ParseValue(const String& Text) { return StrToTime(Text); }
