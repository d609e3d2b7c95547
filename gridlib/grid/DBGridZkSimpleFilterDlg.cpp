// DBGridZkSimpleFilterDlg.cpp - the two-condition filter dialog: its form, its operator lists,
// reading a column filter into the rows and writing the rows back as a filter text.
#include "gridlib/grid/DBGridZkSimpleFilterDlg.h"

#include <algorithm>

#include "gridlib/grid/DBGridZk.h"
#include "gridlib/grid/DBGridZkColumnFilter.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "gridlib/toolkit/GridLibraryStrings.h"
#include "platform/classes/Filer.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// The program's single filter dialog. The first ShowColumnFilterDialog call creates it, later
// calls reuse it, and DBGridZkSimpleFilterDlgFinalize deletes it.
TDBGridZkSimpleFilterDialog* GDialog = nullptr;

// The string table's text of each tag's operator (tag 0: none).
const int TagTextIds[19] = {0,
                            SOpEqual,         SOpNotEqual,     SOpGreater,     SOpGreaterOrEqual,
                            SOpLess,          SOpLessOrEqual,  SOpBeginsWith,  SOpNotBeginsWith,
                            SOpEndsWith,      SOpNotEndsWith,  SOpContains,    SOpNotContains,
                            SOpLike,          SOpNotLike,      SOpInList,      SOpNotInList,
                            SOpBlanks,        SOpNonBlanks};

// Tag 0 has no string id, so the first entry of each operator list is blank.
String TagText(int Tag) { return Tag == 0 ? String() : GridLibraryString(TagTextIds[Tag]); }

// The operator a tag writes before its value.
const char16_t* const TagOperators[19] = {
    u"", u"=", u"<>", u">", u">=", u"<", u"<=", u"~", u"!~", u"~", u"!~", u"~", u"!~", u"~", u"!~",
    u"in", u"!in", u"=Null", u"<>Null"};

// Begins-with tags (7, 8) get a trailing '%' and contains tags (11, 12) get one too. Ends-with
// tags (9, 10) get a leading '%' from WildcardBefore, so contains gets both; like tags (13, 14)
// take the value as typed.
bool WildcardAfter(int Tag) { return Tag == 7 || Tag == 8 || Tag == 11 || Tag == 12; }
bool WildcardBefore(int Tag) { return Tag == 9 || Tag == 10 || Tag == 11 || Tag == 12; }

template <class T>
T* FormPart(TComponent* Root, const char16_t* Name) {
  // Throws when the form has no component of that name or it is of another type, so every field
  // set in the constructor is non-null.
  auto* Found = dynamic_cast<T*>(Root->FindComponent(Name));
  if (!Found) throw EComponentError(String(u"The filter dialog's form has no ") + Name);
  return Found;
}

// A text in single quotes with its inner quotes doubled, as the filter reader writes a literal.
bool IsQuotedLiteral(const String& S) {
  if (S.size() < 2 || S.front() != u'\'' || S.back() != u'\'') return false;
  for (size_t I = 1; I + 1 < S.size(); ++I) {
    if (S[I] != u'\'') continue;
    if (I + 2 >= S.size() || S[I + 1] != u'\'') return false;
    ++I;
  }
  return true;
}

String Unquoted(const String& S) { return AnsiDequotedStr(S, u'\''); }

}  // namespace

TDBGridZkSimpleFilterDialog::TDBGridZkSimpleFilterDialog(TComponent* AOwner) : TForm(AOwner) {
  // The form is built from its resource text first; the named controls only exist after this, so
  // the lookups below must follow it.
  TextToComponent(Utf8ToString(LoadResource("forms/DBGridZkSimpleFilterDlg.dfm")), this);
  ComboBox1 = FormPart<TComboBox>(this, u"ComboBox1");
  DBComboBoxZk1 = FormPart<TDBComboBoxZk>(this, u"DBComboBoxZk1");
  rbAnd = FormPart<TRadioButton>(this, u"rbAnd");
  rbOr = FormPart<TRadioButton>(this, u"rbOr");
  ComboBox2 = FormPart<TComboBox>(this, u"ComboBox2");
  DBComboBoxZk2 = FormPart<TDBComboBoxZk>(this, u"DBComboBoxZk2");
  bOk = FormPart<TButton>(this, u"bOk");
  bCancel = FormPart<TButton>(this, u"bCancel");
  SetOnCloseQuery([this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); });
}

// Gives botNon when no column is set or the column has no field.
TSTOperandTypeZk TDBGridZkSimpleFilterDialog::ColumnOperandType() const {
  TField* F = Column ? Column->Field() : nullptr;
  return F ? FieldTypeToOperandType(F->DataType()) : botNon;
}

// Any combo box other than ComboBox1 maps to FTags2.
std::vector<int>& TDBGridZkSimpleFilterDialog::TagsOf(TComboBox* ComboBox) {
  return ComboBox == ComboBox1 ? FTags1 : FTags2;
}
const std::vector<int>& TDBGridZkSimpleFilterDialog::TagsOf(TComboBox* ComboBox) const {
  return ComboBox == ComboBox1 ? FTags1 : FTags2;
}

// Gives -1 when nothing is selected or the index lies outside the tag list.
int TDBGridZkSimpleFilterDialog::SelectedTag(TComboBox* ComboBox) const {
  const int I = ComboBox->ItemIndex();
  const auto& Tags = TagsOf(ComboBox);
  return I >= 0 && I < static_cast<int>(Tags.size()) ? Tags[I] : -1;
}

// When the tag is not in the list (for example, a pattern tag on a numeric column), the index
// stays -1 and the selection is cleared.
void TDBGridZkSimpleFilterDialog::SelectTag(TComboBox* ComboBox, int Tag) {
  const auto& Tags = TagsOf(ComboBox);
  int Index = -1;
  for (size_t I = 0; I < Tags.size(); ++I)
    if (Tags[I] == Tag) Index = static_cast<int>(I);
  ComboBox->SetItemIndex(Index);
}

// --- filling --------------------------------------------------------------------------------------

void TDBGridZkSimpleFilterDialog::Init() {
  // The tag lists must be filled before FillDialogFromColumnFilter, because SelectTag searches
  // them; Column must already be set, as ShowColumnFilterDialog does.
  InitSignComboBox(ComboBox1);
  InitSignComboBox(ComboBox2);
  InitValuesComboBox(DBComboBoxZk1);
  InitValuesComboBox(DBComboBoxZk2);
  FillDialogFromColumnFilter(Column->STFilter());
}

void TDBGridZkSimpleFilterDialog::InitSignComboBox(TComboBox* ComboBox) {
  // Pattern operators only where the values are texts.
  const TSTOperandTypeZk Type = ColumnOperandType();
  // botNon counts as text here, so a column without a field still offers the pattern operators.
  const bool Patterns = Type == botString || Type == botNon;
  auto& Tags = TagsOf(ComboBox);
  Tags.clear();
  ComboBox->Items()->Clear();
  for (int Tag = 0; Tag <= 18; ++Tag) {
    // Skipping tags 7..14 makes list indices differ from tags, which is why each combo box keeps
    // its own tag vector.
    if (Tag >= 7 && Tag <= 14 && !Patterns) continue;
    ComboBox->Items()->Add(TagText(Tag));
    Tags.push_back(Tag);
  }
  ComboBox->SetItemIndex(-1);
  ComboBox->SetDropDownCount(ComboBox->Items()->Count());
}

void TDBGridZkSimpleFilterDialog::InitValuesComboBox(TDBComboBoxZk* ComboBox) {
  ComboBox->SetVisible(true);
  ComboBox->Items()->Clear();
  // Without a current value list the drop-down stays empty; KeyItems then copies whatever Items
  // holds.
  if (IMemTableDataFieldValueListZk* Values = Column->GetCurrentFieldValueList())
    ComboBox->Items()->Assign(Values->GetValues());
  ComboBox->KeyItems()->Assign(ComboBox->Items());
  ComboBox->SetText(u"");
}

void TDBGridZkSimpleFilterDialog::FillDialogFromColumnFilter(TSTColumnFilterZk* STFilter) {
  const TSTFilterExpressionZk E = STFilter->Expression();
  FillDialogFromColumnFilter1(E.Operator1, E.Operand1, ComboBox1, DBComboBoxZk1);
  rbOr->SetChecked(E.Relation == foOR);
  // AND is checked for every relation other than foOR.
  rbAnd->SetChecked(!rbOr->Checked());
  FillDialogFromColumnFilter1(E.Operator2, E.Operand2, ComboBox2, DBComboBoxZk2);
}

void TDBGridZkSimpleFilterDialog::FillDialogFromColumnFilter1(TSTFilterOperatorZk Operator,
                                                              const Variant& Operand,
                                                              TComboBox* OperatorComboBox,
                                                              TDBComboBoxZk* OperandComboBox) {
  String Text = Column->STFilter()->GetOperandAsString(Operator, Operand);
  // Maps an operator's position up to foNotNull to its tag; operators beyond foNotNull select
  // nothing and leave the selection at -1.
  static const int Plain[] = {0, 1, 2, 3, 5, 4, 6, 13, 14, 15, 16, 17, 18};
  if (Operator == foLike || Operator == foNotLike) {
    // The pattern as it stands, quoted or not, tells where its wildcards are.
    String Pattern = IsQuotedLiteral(Text) ? Unquoted(Text) : Text;
    const size_t N = Pattern.size();
    // A doubled "%%" is not a wildcard. For example, "'%abc%'" unquotes to "%abc%", both ends
    // match, Tag becomes 11 (contains) and the box shows "abc", while "%%x" keeps Tag 13 and its
    // text. A lone "%" matches both ends and leaves an empty value.
    const bool Starts = N >= 1 && Pattern[0] == u'%' && (N == 1 || Pattern[1] != u'%');
    const bool Ends = N >= 1 && Pattern[N - 1] == u'%' && (N == 1 || Pattern[N - 2] != u'%');
    const int Base = Operator == foLike ? 0 : 1;
    int Tag = 13 + Base;
    if (Starts && Ends) Tag = 11 + Base, Pattern = N > 2 ? Pattern.substr(1, N - 2) : String();
    else if (Starts) Tag = 9 + Base, Pattern = Pattern.substr(1);
    else if (Ends) Tag = 7 + Base, Pattern.pop_back();
    // For plain like/not-like the text stays exactly as the reader gave it, quotes included.
    if (Tag != 13 + Base) Text = Pattern;
    SelectTag(OperatorComboBox, Tag);
  } else if (Operator <= foNotNull) {
    SelectTag(OperatorComboBox, Plain[Operator]);
  }
  OperandComboBox->SetText(Text);
}

// --- writing --------------------------------------------------------------------------------------

void TDBGridZkSimpleFilterDialog::SetFilterFromDialog1(String& FilterString,
                                                       TComboBox* OperatorComboBox,
                                                       TDBComboBoxZk* OperandComboBox) {
  // With no choice the first entry is used, and that entry is always tag 0, so only the value text
  // is written.
  if (OperatorComboBox->ItemIndex() < 0) OperatorComboBox->SetItemIndex(0);
  const int Tag = std::max(SelectedTag(OperatorComboBox), 0);
  FilterString = TagOperators[Tag];
  // Blanks and non-blanks carry no value: "=Null" or "<>Null" alone.
  if (Tag == 17 || Tag == 18) return;
  String Value = OperandComboBox->Text();
  if (Tag == 15 || Tag == 16) {
    // For example, "1,2" becomes "in(1,2)", while a value that holds parentheses is quoted first
    // so the brackets stay inside the literal.
    if (Value.find_first_of(u"()") != String::npos) Value = QuotedStr(Value);
    Value = u"(" + Value + u")";
  } else {
    // The wildcards go inside the quotes and quotes inside the value are doubled, so a value
    // that needs quoting still reads back as one pattern.
    const bool WasQuoted = IsQuotedLiteral(Value);
    String Raw = WasQuoted ? Unquoted(Value) : Value;
    bool Quote = WasQuoted || Raw.find_first_of(u"()") != String::npos ||
                 (ColumnOperandType() == botString && !Raw.empty() && Raw.front() == u' ');
    if (WildcardAfter(Tag)) Raw += u'%';
    if (WildcardBefore(Tag)) Raw = u'%' + Raw;
    Value = Quote ? QuotedStr(Raw) : Raw;
  }
  if (!Value.empty()) FilterString += Value;
}

void TDBGridZkSimpleFilterDialog::SetFilterFromDialog() {
  String F1, F2;
  SetFilterFromDialog1(F1, ComboBox1, DBComboBoxZk1);
  SetFilterFromDialog1(F2, ComboBox2, DBComboBoxZk2);
  String Text = F1;
  // The relation and second condition are added only when the second row produced text.
  if (!F2.empty()) Text = F1 + (rbOr->Checked() ? u" OR " : u" AND ") + F2;
  Column->STFilter()->SetExpressionStr(Text);
}

void TDBGridZkSimpleFilterDialog::FormCloseQuery(TObject*, bool& CanClose) {
  // Only OK writes the filter; Cancel and other results close with the column's filter unchanged.
  if (ModalResult() != mrOk) return;
  try {
    SetFilterFromDialog();
  } catch (const Exception& E) {
    // The dialog stays open with the entries; the reader's message says what is wrong.
    CanClose = false;
    Application->ShowException(E);
  }
}

// --- the program's one dialog ---------------------------------------------------------------------

TDBGridZkSimpleFilterDialog* DBGridZkSimpleFilterDialog() { return GDialog; }

// Returns false for a null column without showing anything, otherwise true only when the dialog
// closed with OK.
bool ShowColumnFilterDialog(TColumnZk* Column) {
  if (!Column) return false;
  if (!GDialog) {
    // The control classes are registered before the first construction, which reads the form text.
    RegisterStdCtrlsClasses();
    RegisterExtCtrlsClasses();
    GDialog = new TDBGridZkSimpleFilterDialog(Application);
  }
  GDialog->Column = Column;
  GDialog->Init();
  return GDialog->ShowModal() == mrOk;
}

void DBGridZkSimpleFilterDlgFinalize() {
  // Clearing the pointer lets a later ShowColumnFilterDialog create a new dialog.
  delete GDialog;
  GDialog = nullptr;
}

REGISTER_CLASS(TDBGridZkSimpleFilterDialog) {}
