// DBGridZkColumnFilter.cpp - a column's filter condition: parsing its text, its display and
// operand texts, the key and display values of a list dataset, and the check marks of the
// filter drop-down.
#include "gridlib/grid/DBGridZkColumnFilter.h"

#include "gridlib/grid/DBGridZk.h"
#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/toolkit/MemTableIntfZk.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

// Null means no item counts as a data item: UpdateListCheckingState then leaves every check mark
// false, and CheckedValuesToFilter finds no checked value and applies an empty text.
bool (*IsFilterListDataItem)(TObject* ItemObject) = nullptr;
// Called with the grid after the filter text changes, from SetExpressionStr and
// CheckedValuesToFilter; a null hook is skipped.
void (*FilterEditorChangedHook)(TCustomDBGridZk* Grid) = nullptr;
// Called by CheckedValuesToFilter after the checked values were applied as the filter text; a null
// hook is skipped.
void (*FilterInstantApplyHook)(TSTColumnFilterZk* Filter) = nullptr;

// The link to the list dataset; its activation rebuilds the key and display lists.
class TFilterListLinkZk : public TDataLink {
public:
  explicit TFilterListLinkZk(std::function<void()> OnActive) : FOnActive(std::move(OnActive)) {}

protected:
  // Runs on every activation change, both on and off; the filter's callback decides what to
  // rebuild.
  void ActiveChanged() override { FOnActive(); }

private:
  std::function<void()> FOnActive;
};

void TSTColumnFilterDeleterZk::operator()(TSTColumnFilterZk* Filter) const { delete Filter; }

// Made on first read, even through the const getter, so a column whose filter is never touched
// carries none.
TSTColumnFilterZk* TColumnZk::STFilter() const {
  if (!FSTFilter) FSTFilter.reset(new TSTColumnFilterZk(const_cast<TColumnZk*>(this)));
  return FSTFilter.get();
}
// Copies Value's settings into the column's own filter; the column keeps its filter object and
// Value stays with the caller.
void TColumnZk::SetSTFilter(TSTColumnFilterZk* Value) { STFilter()->Assign(Value); }

// Forgets the cached field so Field() looks it up again. FSTFilter is tested directly so that
// dropping data never creates a filter.
void TColumnZk::DropCachedData() {
  FField = nullptr;
  if (FSTFilter) FSTFilter->DropFieldValueList();
}

// A dataset that opens or closes makes every column's cached field and value list stale.
void TDBGridColumnsZk::ActiveChanged() {
  for (int I = 0; I < Count(); ++I) Items(I)->DropCachedData();
}

IMemTableDataFieldValueListZk* TColumnZk::GetCurrentFieldValueList() {
  return STFilter()->CurrentFieldValueList();
}
const TDBGridZkFillSTFilterListValuesEvent& TColumnZk::OnFillSTFilterListValues() const {
  return STFilter()->OnFillSTFilterListValues;
}
void TColumnZk::SetOnFillSTFilterListValues(TDBGridZkFillSTFilterListValuesEvent Value) {
  STFilter()->OnFillSTFilterListValues = std::move(Value);
}

namespace {

// One-dimensional arrays give their elements in index order; any other variant, Null included,
// gives a one-element vector. An array with bounds 0..2 gives three elements.
std::vector<Variant> Elements(const Variant& V) {
  std::vector<Variant> Out;
  if (!VarIsArray(V)) {
    Out.push_back(V);
    return Out;
  }
  for (int I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
    Out.push_back(VarArrayGet(V, I));
  return Out;
}

Variant MapElements(const Variant& V, const std::function<Variant(const Variant&)>& Fn) {
  if (!VarIsArray(V)) return Fn(V);
  Variant Out = V;
  for (int I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
    VarArrayPut(Out, Fn(VarArrayGet(V, I)), I);
  return Out;
}

String QuoteDoubled(const String& S) { return QuotedStr(S); }

// A plain, case-sensitive suffix test, so callers pass upper-cased text. Words carry a leading
// space, so "BREAD AND" ends with " AND" but "FOR" does not end with " OR".
bool EndsWithWord(const String& Upper, const String& Word) {
  return Upper.size() >= Word.size() &&
         Upper.compare(Upper.size() - Word.size(), Word.size(), Word) == 0;
}

}  // namespace

// --- life cycle -----------------------------------------------------------------------------------

TSTColumnFilterZk::TSTColumnFilterZk(TColumnZk* AColumn)
    : FColumn(AColumn),
      FKeys(std::make_unique<TStringList>()),
      FList(std::make_unique<TStringList>()),
      FPopupFilterItems(std::make_unique<TStringList>()),
      FListLink(std::make_unique<TFilterListLinkZk>([this] { ListLinkActiveChange(); })) {
  // Starts from a cleared condition, so the filter is empty until a text or condition is set.
  ClearColumnFilterExpression(FExpression);
}

TSTColumnFilterZk::~TSTColumnFilterZk() {
  // The value list may hold a link to the list source: it goes first.
  FFieldValueList.reset();
  FListLink.reset();
}

// Copies only the list settings and visibility; the condition, its text and the key values stay as
// they were. Visible and ListSource go through their setters, so the column relayouts and the link
// rebinds. Any other source goes to TPersistent::Assign.
void TSTColumnFilterZk::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TSTColumnFilterZk*>(Source)) {
    FDataField = S->FDataField;
    SetVisible(S->FVisible);
    FKeyField = S->FKeyField;
    FListField = S->FListField;
    SetListSource(S->ListSource());
    return;
  }
  TPersistent::Assign(Source);
}

TCustomDBGridZk* TSTColumnFilterZk::Grid() const { return FColumn ? FColumn->Grid() : nullptr; }

TDataSource* TSTColumnFilterZk::ListSource() const { return FListLink->DataSource(); }
void TSTColumnFilterZk::SetListSource(TDataSource* Value) { FListLink->SetDataSource(Value); }

void TSTColumnFilterZk::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Only a real change relayouts the column.
  if (FColumn) FColumn->ColumnChanged(false);
}

// --- condition and text ---------------------------------------------------------------------------

void TSTColumnFilterZk::SetExpression(const TSTFilterExpressionZk& Value) {
  // Takes the condition as given, with no parsing, and rebuilds the text from it. Unlike
  // SetExpressionStr it neither repaints the grid nor calls the editor hook.
  FExpression = Value;
  FilterExpressionToText(FExpressionStr);
}

void TSTColumnFilterZk::SetExpressionStr(const String& Value) {
  // Parses first, so the repaint and the hook see the new condition.
  ApplyExpressionText(Value);
  if (TCustomDBGridZk* G = Grid()) {
    G->Invalidate();
    if (FilterEditorChangedHook) FilterEditorChangedHook(G);
  }
}

void TSTColumnFilterZk::Clear() {
  // Key values are dropped before the text, so GetOperand1 stops returning the old keys.
  FKeyValues = Null();
  SetExpressionStr(u"");
}

void TSTColumnFilterZk::ApplyExpressionText(const String& Text) {
  // Parsed into a copy: a text that does not parse leaves the condition and text as they were.
  TSTFilterExpressionZk Expr = FExpression;
  // The operand type follows the field's data type.
  if (FColumn && FColumn->Field()) Expr.ExpressionType = FieldTypeToOperandType(FColumn->Field()->DataType());
  // A column with both a KeyList and a PickList stores key strings, so its operands parse as
  // strings whatever the field type.
  if (FColumn && FColumn->KeyList()->Count() > 0 && FColumn->PickList()->Count() > 0)
    Expr.ExpressionType = botString;
  TSTFilterDefaultOperatorZk Default = fdoAuto;
  TCustomDBGridZk* G = Grid();
  // Without a grid or its center the parser picks the operator itself (fdoAuto).
  if (G && G->Center()) Default = G->Center()->GetSTFilterDefaultOperator(G, FColumn, Expr);
  ParseColumnFilterExpression(Text, Expr, Default);
  // Pick texts become KeyList entries first; the list dataset's conversion below then works on the
  // result.
  PickToKeyValues(Expr);
  // Display values become keys only when a key field, a list dataset and a list field are all
  // known, from explicit settings or from a lookup field.
  if (!CurrentKeyField().empty() && CurrentListDataSet() && !CurrentListField().empty()) {
    ConvertSetOperandToKeys(Expr.Operator1, Expr.Operand1);
    if (Expr.Operator2 != foNon) ConvertSetOperandToKeys(Expr.Operator2, Expr.Operand2);
  }
  FExpression = Expr;
  FExpressionStr = Text;
}

void TSTColumnFilterZk::ConvertSetOperandToKeys(TSTFilterOperatorZk Operator, Variant& Operand) {
  // Only operators in the enum range foEqual..foNotIn take key values. DisplayToKey gives Null for
  // every element while the list dataset is missing or closed.
  if (Operator < foEqual || Operator > foNotIn) return;
  Operand = MapElements(Operand, [this](const Variant& V) { return DisplayToKey(V); });
}

void TSTColumnFilterZk::PickToKeyValues(TSTFilterExpressionZk& Expression) {
  if (!FColumn || FColumn->KeyList()->Count() == 0 || FColumn->PickList()->Count() == 0) return;
  TStrings* Pick = FColumn->PickList();
  TStrings* Keys = FColumn->KeyList();
  auto ToKey = [&](const Variant& V) -> Variant {
    const int I = Pick->IndexOf(VarToStr(V));
    return I >= 0 && I < Keys->Count() ? Variant(Keys->Strings(I)) : V;
  };
  if (Expression.Operator1 >= foEqual && Expression.Operator1 <= foNotIn)
    Expression.Operand1 = MapElements(Expression.Operand1, ToKey);
  if (Expression.Operator2 >= foEqual && Expression.Operator2 <= foNotIn)
    Expression.Operand2 = MapElements(Expression.Operand2, ToKey);
}

String TSTColumnFilterZk::OperandDisplayText(const Variant& V) {
  // Doubles and dates go through FloatToStr and DateToStr without quotes; DateToStr writes the
  // date part only.
  if (VarType(V) == varDouble) return FloatToStr(V.AsDouble());
  if (VarType(V) == varDate) return DateToStr(VarToDateTime(V));
  // Quotes inside are doubled, so the text reads back as the same value.
  return QuoteDoubled(VarToStr(V));
}

String TSTColumnFilterZk::ConditionDisplayText(TSTFilterOperatorZk Operator, const Variant& Operand) {
  // The null tests show as "=" or "<>" followed by the operator's own display text.
  if (Operator == foNull) return String(u"=").append(FilterOperatorDisplayText(foNull));
  if (Operator == foNotNull) return String(u"<>").append(FilterOperatorDisplayText(foNotNull));
  // An in-list is the operator text and the elements in parentheses: ['a','b'] gives " ('a','b')"
  // after it. The trailing comma written by the loop is overwritten by the closing parenthesis.
  if (Operator == foIn || Operator == foNotIn) {
    String S = FilterOperatorDisplayText(Operator) + u" (";
    for (const Variant& E : Elements(Operand)) S += OperandDisplayText(E) + u",";
    S.back() = u')';
    return S;
  }
  // Any other operator is its display text, a space and the single operand.
  return FilterOperatorDisplayText(Operator) + u" " + OperandDisplayText(Operand);
}

// Always starts from an empty text, which an empty filter keeps.
void TSTColumnFilterZk::FilterExpressionToText(String& Text) {
  Text.clear();
  if (IsEmpty()) return;
  // With a list source the first operand alone is shown; a single value is not quoted, array
  // elements are.
  if (ListSource()) {
    // A list filter shows its values only: 'a','b'.
    if (!VarIsArray(FExpression.Operand1)) {
      Text = VarToStr(FExpression.Operand1);
      return;
    }
    for (const Variant& E : Elements(FExpression.Operand1)) Text += QuoteDoubled(VarToStr(E)) + u",";
    // The check keeps an array with no elements from popping an empty text.
    if (!Text.empty()) Text.pop_back();
    return;
  }
  // The second condition is added only when both the relation and the second operator are set.
  Text = ConditionDisplayText(FExpression.Operator1, FExpression.Operand1);
  if (FExpression.Relation != foNon && FExpression.Operator2 != foNon)
    Text += u" " + FilterOperatorDisplayText(FExpression.Relation) + u" " +
            ConditionDisplayText(FExpression.Operator2, FExpression.Operand2);
}

// --- the field and the list dataset ---------------------------------------------------------------

namespace {
// Gives the column's field in the grid's open dataset, only when it is a lookup field; otherwise
// null, and the Current* getters fall back further.
TField* LookupFieldOf(TSTColumnFilterZk* Filter) {
  TCustomDBGridZk* G = Filter->Grid();
  TColumnZk* C = Filter->Column();
  if (!G || !C || !G->DataLink()->Active() || !G->DataSet()) return nullptr;
  TField* F = G->DataSet()->FindField(C->FieldName());
  return F && F->Lookup() ? F : nullptr;
}
}  // namespace

// An explicit DataField wins; for a lookup column the filter applies to its KeyFields in the
// grid's dataset; otherwise to the column's own field.
String TSTColumnFilterZk::CurrentDataField() {
  if (!FDataField.empty()) return FDataField;
  if (TField* F = LookupFieldOf(this)) return F->KeyFields();
  return FColumn ? FColumn->FieldName() : String();
}
// Empty when neither KeyField nor a lookup field gives one, which turns off every key conversion
// in this filter.
String TSTColumnFilterZk::CurrentKeyField() {
  if (!FKeyField.empty()) return FKeyField;
  TField* F = LookupFieldOf(this);
  return F ? F->LookupKeyFields() : String();
}
String TSTColumnFilterZk::CurrentListField() {
  if (!FListField.empty()) return FListField;
  TField* F = LookupFieldOf(this);
  return F ? F->LookupResultField() : String();
}
// A list source wins even when it has no dataset: the result is then null and the lookup field is
// not tried.
TDataSet* TSTColumnFilterZk::CurrentListDataSet() {
  if (ListSource()) return ListSource()->DataSet();
  TField* F = LookupFieldOf(this);
  return F ? F->LookupDataSet() : nullptr;
}

String TSTColumnFilterZk::GetFilterFieldName() { return CurrentDataField(); }
Variant TSTColumnFilterZk::GetOperand1() {
  // With a key field the filter operand is FKeyValues, set by SetKeyListValues, not the text
  // operand.
  return CurrentKeyField().empty() ? FExpression.Operand1 : FKeyValues;
}
Variant TSTColumnFilterZk::GetOperand2() { return FExpression.Operand2; }

// Finds the list-field value of the record whose key field equals Key; a missing or closed list
// dataset gives Null.
Variant TSTColumnFilterZk::KeyToDisplay(const Variant& Key) {
  TDataSet* D = CurrentListDataSet();
  if (!D || !D->Active()) return Null();
  return D->Lookup(CurrentKeyField(), Key, CurrentListField());
}

// The inverse of KeyToDisplay: list field searched, key field returned.
Variant TSTColumnFilterZk::DisplayToKey(const Variant& Display) {
  TDataSet* D = CurrentListDataSet();
  if (!D || !D->Active()) return Null();
  return D->Lookup(CurrentListField(), Display, CurrentKeyField());
}

// Turns each element into text that parses back to the same value. Through the list, keys are
// first shown as display values.
String TSTColumnFilterZk::GetOperandAsString(TSTFilterOperatorZk Operator, const Variant& V) {
  const bool ByList =
      !CurrentKeyField().empty() && CurrentListDataSet() && !CurrentListField().empty();
  String Out;
  for (const Variant& E : Elements(V)) {
    const String Text = VarToStr(ByList ? KeyToDisplay(E) : E);
    const String Upper = AnsiUpperCase(Text);
    // Quotes are needed for a comma inside an in-list element, a leading space or quote, a
    // trailing space, or text that is or ends with the word OR or AND in any case: "Smith and"
    // becomes 'Smith and', "Rock" stays bare.
    const bool Quote =
        ((Operator == foIn || Operator == foNotIn) && Text.find(u',') != String::npos) ||
        (!Text.empty() && (Text.front() == u' ' || Text.front() == u'\'' || Text.back() == u' ')) ||
        EndsWithWord(Upper, u" OR") || EndsWithWord(Upper, u" AND") || Upper == u"OR" ||
        Upper == u"AND";
    // Elements are joined by a comma with no space.
    if (!Out.empty()) Out += u",";
    Out += Quote ? QuoteDoubled(Text) : Text;
  }
  return Out;
}

void TSTColumnFilterZk::SetKeyListValues(const String& AText, const Variant& KeyVals) {
  // Goes through SetExpressionStr, so the grid repaints and the editor hook runs even when a new
  // condition follows.
  SetExpressionStr(u"");
  // Null clears the key values as well, leaving the filter empty.
  if (VarIsNull(KeyVals)) {
    FKeyValues = Null();
    return;
  }
  // An in-condition holding AText as one string, not an array, so the text shows it as it stands.
  // FKeyValues is set last and is what GetOperand1 returns when a key field is known.
  TSTFilterExpressionZk Expr = FExpression;
  Expr.ExpressionType = botString;
  Expr.Operator1 = foIn;
  Expr.Operand1 = Variant(AText);
  SetExpression(Expr);
  FKeyValues = KeyVals;
}

void TSTColumnFilterZk::SetKeysFromListValues(TStrings* ss) {
  TDataSet* D = FListLink->DataSet();
  // Needs an open link, its dataset and a list field; otherwise nothing changes.
  if (!FListLink->Active() || !D || FListField.empty()) return;
  // Without a KeyField the list values serve as their own keys.
  const String KeyName = FKeyField.empty() ? FListField : FKeyField;
  std::vector<Variant> Keys;
  String Text;
  for (int I = 0; I < ss->Count(); ++I) {
    // Each key is looked up by the list text and stored as a string.
    Keys.push_back(Variant(VarToStr(D->Lookup(FListField, Variant(ss->Strings(I)), KeyName))));
    // Quotes inside are doubled, so the text reads back as the same values.
    if (I) Text += u',';
    Text += QuoteDoubled(ss->Strings(I));
  }
  // An empty list gives Null, which clears the key values and leaves the filter empty.
  SetKeyListValues(Text, Keys.empty() ? Null() : VarArrayOf(Keys));
}

void TSTColumnFilterZk::ListLinkActiveChange() {
  // The value list is dropped on every change, so the next CurrentFieldValueList call builds it
  // from the new state.
  FFieldValueList.reset();
  // Only an open link with both fields set rebuilds FList and FKeys; otherwise they keep their old
  // contents.
  if (FListLink->Active() && !FListField.empty() && !FKeyField.empty()) {
    TDataSet* D = FListLink->DataSet();
    FList->Clear();
    FKeys->Clear();
    D->DisableControls();
    try {
      D->First();
      while (!D->Eof()) {
        FList->Add(D->FieldByName(FListField)->Text());
        FKeys->Add(D->FieldByName(FKeyField)->Text());
        D->Next();
      }
      // The cursor is left on the first record, not where it was.
      D->First();
    } catch (...) {
      D->EnableControls();
      throw;
    }
    D->EnableControls();
  }
}

// The list source's values when the filter has one, else the grid's memory table's.
IMemTableDataFieldValueListZk* TSTColumnFilterZk::CurrentFieldValueList() {
  // Cached until ListLinkActiveChange or DropFieldValueList drops it.
  if (FFieldValueList) return FFieldValueList.get();
  TCustomDBGridZk* G = Grid();
  if (!FColumn || !G) return nullptr;
  // The list-source route needs both the list dataset and the grid's link open.
  if (ListSource() && ListSource()->DataSet() && ListSource()->DataSet()->Active() &&
      G->DataLink()->Active()) {
    const String Name = FListField.empty() ? FColumn->FieldName() : FListField;
    // A list field missing from the list dataset gives null and caches nothing, so the next call
    // tries again.
    if (ListSource()->DataSet()->FindField(Name)) {
      auto List = std::make_unique<TDatasetFieldValueListZk>();
      List->SetFieldName(Name);
      List->SetDataSource(ListSource());
      FFieldValueList = std::move(List);
    }
  } else if (auto* Table = dynamic_cast<IMemTableZk*>(G->DataSet())) {
    FFieldValueList = Table->GetFieldValueList(FColumn->FieldName());
  }
  return FFieldValueList.get();
}

// --- check marks of the filter list ---------------------------------------------------------------

void TSTColumnFilterZk::UpdateListCheckingState(TStrings* Items) {
  // Exactly one flag per item, all false until a match.
  FListValuesCheckingState.assign(Items->Count(), false);
  std::vector<Variant> Selected;
  // Only "in (...)", "= x" and "= x or = y" give checked values; any other condition leaves every
  // item unchecked.
  if (FExpression.Operator1 == foIn) {
    Selected = Elements(FExpression.Operand1);
  } else if (FExpression.Operator1 == foEqual) {
    Selected.push_back(FExpression.Operand1);
    if (FExpression.Relation == foOR && FExpression.Operator2 == foEqual)
      Selected.push_back(FExpression.Operand2);
  }
  if (Selected.empty()) return;
  // Keys are shown as display values first, since the items hold display texts.
  if (!CurrentKeyField().empty() && CurrentListDataSet() && !CurrentListField().empty())
    for (Variant& V : Selected) V = KeyToDisplay(V);
  for (int I = 0; I < Items->Count(); ++I) {
    // Only items that IsFilterListDataItem accepts can be checked; a null hook accepts none.
    if (!IsFilterListDataItem || !IsFilterListDataItem(Items->Objects(I))) continue;
    for (const Variant& V : Selected)
      if (VarToStr(V) == Items->Strings(I)) FListValuesCheckingState[I] = true;
  }
}

// Takes the checked data items in order, each quoted with inner quotes doubled. Both the item
// count and the flag count bound the loop.
void CheckedValuesToFilter(TSTColumnFilterZk* Filter, TStrings* Items) {
  std::vector<String> Values;
  auto& Checks = Filter->ListValuesCheckingState();
  for (int I = 0; I < Items->Count() && I < static_cast<int>(Checks.size()); ++I)
    if (Checks[I] && IsFilterListDataItem && IsFilterListDataItem(Items->Objects(I)))
      Values.push_back(QuotedStr(Items->Strings(I)));
  String Text;
  // One value gives "='x'", several give "in ('x','y')", none gives an empty text that clears the
  // condition.
  if (Values.size() == 1) {
    Text = u"=" + Values[0];
  } else if (!Values.empty()) {
    for (const String& V : Values) Text += (Text.empty() ? u"" : u",") + V;
    Text = u"in (" + Text + u")";
  }
  // ApplyExpressionText does not repaint the grid, unlike SetExpressionStr; the editor hook is
  // called here by hand.
  Filter->ApplyExpressionText(Text);
  if (TCustomDBGridZk* G = Filter->Grid())
    if (FilterEditorChangedHook) FilterEditorChangedHook(G);
  if (FilterInstantApplyHook) FilterInstantApplyHook(Filter);
}

REGISTER_CLASS(TSTColumnFilterZk) {
  using C = TSTColumnFilterZk;
  // A property given a default here (DropDownListRows 15, DropDownListWidth 0, Visible true) is
  // written only when its value differs from it.
  Class.Property("DataField", &C::DataField, &C::SetDataField)
      .Property("DropDownListRows", &C::DropDownListRows, &C::SetDropDownListRows, 15)
      .Property("DropDownListWidth", &C::DropDownListWidth, &C::SetDropDownListWidth, 0)
      .Property("KeyCommaText", &C::KeyCommaText, &C::SetKeyCommaText)
      .Property("KeyField", &C::KeyField, &C::SetKeyField)
      .Property("ListField", &C::ListField, &C::SetListField)
      .Property("ListSource", &C::ListSource, &C::SetListSource)
      .Property("Visible", &C::Visible, &C::SetVisible, true);
}
