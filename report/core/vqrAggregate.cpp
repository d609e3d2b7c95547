// vqrAggregate.cpp - aggregate accumulators and the scan of a page's footers for their calls.
#include "report/core/vqrAggregate.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrVariables.h"

namespace {

// Report variables naming each other, and nested parentheses, deeper than this are an
// expression error, not a stack overflow.
constexpr int MaxScanDepth = 64;

// Control characters 1 to 31 always count as members; after that, each byte of Set is compared as
// a character.
bool InSet(Char C, const char* Set) {
  if (C >= 1 && C <= 31) return true;
  for (const char* P = Set; *P; ++P)
    if (C == static_cast<Char>(*P)) return true;
  return false;
}
// Digits are separators, so a number never starts a word. Parentheses, '<' and quotes are not
// separators, so the scan reaches their own branches.
bool IsSeparator(Char C) { return InSet(C, " !#$%&*+,-./0123456789=[]^|"); }
// '(' ends a word, so "SUM(x)" yields the word "SUM". Digits do not end one, so "x1" stays a
// single word.
bool IsWordEnd(Char C) { return InSet(C, " !#$%&(*+,-./=[]^|"); }

// Expects an upper-case name. COUNT and any unknown name both map to agCount.
TvqrAggregateFunction FunctionOf(const String& Name) {
  if (Name == u"SUM") return agSum;
  if (Name == u"AVG") return agAvg;
  if (Name == u"MIN") return agMin;
  if (Name == u"MAX") return agMax;
  return agCount;
}

// Takes an upper-cased word and matches it exactly; "SUMX" is not an aggregate.
bool IsAggregate(const String& Upper) {
  return Upper == u"SUM" || Upper == u"MIN" || Upper == u"MAX" || Upper == u"AVG" ||
         Upper == u"COUNT";
}

// The name in Expression when it is "<name>" and nothing more, which the script would only pass
// to Get; empty otherwise.
String PlainValueName(const String& Expression) {
  // Needs at least one character between the brackets. "<Qty>" gives "Qty", while "< Qty>" gives
  // empty because trimming changes it, and "<a<b>" gives empty because of the inner bracket.
  if (Expression.size() < 3 || Expression.front() != u'<' || Expression.back() != u'>')
    return String();
  String Name = Expression.substr(1, Expression.size() - 2);
  for (Char C : Name)
    if (C == u'<' || C == u'>' || C == u'[' || C == u']' || C == u'\'')
      return String();
  return Name == Trim(Name) ? Name : String();
}

// Reached when the scan nests deeper than MaxScanDepth, whether through variables or through
// brackets.
[[noreturn]] void CycleError(const String& Text) {
  throw Exception(StringTable()->Get(u"clExprError") + u" '" + Text +
                  u"': expression refers to itself");
}

}  // namespace

// =============================================================================================
// Item

void TvqrAggregateItem::CheckVColumn() const {
  // Checks only the upper bound. The column arrays hold vqrMaxVColumn + 1 slots, and callers use
  // them only when VColumn >= 1.
  if (VColumn > vqrMaxVColumn)
    throw ERangeError(Format(u"Vertical column %d is out of range (at most %d)",
                             {VColumn, vqrMaxVColumn}));
}

// The first non-empty value seeds the accumulator as it is, and later null or empty values are
// ignored. AVG only sums here and divides in Value. COUNT is never given a value by Calc, so its
// accumulator stays Null.
void TvqrAggregateItem::Combine(Variant& Into, const Variant& V) const {
  if (Into.IsNull() || Into.IsEmpty()) {
    Into = V;
    return;
  }
  if (V.IsNull() || V.IsEmpty()) return;
  switch (AggregateFunction) {
    case agSum:
    case agAvg: Into = Into + V; break;
    case agMin: if (V < Into) Into = V; break;
    case agMax: if (V > Into) Into = V; break;
    case agCount: break;
  }
}

// Computed once and cached, so a later change to Expression is not seen here.
const String& TvqrAggregateItem::PlainName() {
  if (!FPlainNameFound) {
    FPlainName = PlainValueName(Expression);
    FPlainNameFound = true;
  }
  return FPlainName;
}

// A hit on the cached slot marks the argument as a field read, so later items can share it.
// Otherwise the name is resolved and FPlainSlot is filled for the next record. FArgument is kept
// only when the slot reads a field. Anything else goes through the full expression evaluation.
Variant TvqrAggregateItem::ArgumentValue() {
  // A plain value name is looked up as Get would look it up, without the script call.
  if (vqrFastPaths()) {
    Variant V;
    if (vqrReadSlotField(Report, FPlainSlot, V)) {
      FArgumentIsField = true;
      FArgument = V;
      return V;
    }
    if (!PlainName().empty() && vqrResolveValueName(Report, FPlainName, V, FPlainSlot)) {
      FArgumentIsField = vqrSlotReadsField(Report, FPlainSlot);
      if (FArgumentIsField) FArgument = V;
      return V;
    }
  }
  return vqrCalc(Report, Expression);
}

void TvqrAggregateItem::Calc(const Variant* Known) {
  // Cleared on every call, so the flag describes only this record's read.
  FArgumentIsField = false;
  // Records on hidden bands are skipped unless the call asked to count invisible bands.
  if (Band && !Band->Visible() && !CountInvisibleBands) return;
  if (Report) Report->SetCurObject(MemoName);
  Variant V = Null();
  // COUNT never evaluates its argument. A value passed in by AddValue replaces the evaluation.
  if (AggregateFunction != agCount && Report) V = Known ? *Known : ArgumentValue();
  // True becomes 1, so SUM over a boolean counts the true records.
  if (V.VType() == varBoolean && V.AsBoolean()) V = 1;
  // Only AVG leaves a null argument uncounted. AVG over 2, null, 4 is 6 / 2 = 3, whereas SUM, MIN
  // and MAX still count the null record.
  const bool Counts = !(AggregateFunction == agAvg && V.IsNull());
  if (VColumn >= 1) {
    CheckVColumn();
    // Allocated lazily with vqrMaxVColumn + 1 slots. Index 0 is never used, because this branch
    // needs VColumn >= 1.
    if (ItemsArray.empty()) {
      ItemsArray.assign(vqrMaxVColumn + 1, Null());
      ItemsCountArray.assign(vqrMaxVColumn + 1, 0);
    }
    if (Counts) ++ItemsCountArray[static_cast<size_t>(VColumn)];
    Combine(ItemsArray[static_cast<size_t>(VColumn)], V);
  } else if (Keeping) {
    if (Counts) ++TempItemsCount;
    Combine(TempItemsValue, V);
  } else {
    // Takes a snapshot before adding, so DeleteValue can undo exactly this one record. The column
    // and keeping paths take no snapshot.
    LastCount = ItemsCount;
    LastValue = ItemsValue;
    if (Counts) ++ItemsCount;
    Combine(ItemsValue, V);
  }
}

// When column arrays exist and VColumn >= 1, that column's slot replaces the plain totals. VColumn
// is set by the caller just before.
Variant TvqrAggregateItem::Value() const {
  Variant Sum = ItemsValue;
  int N = ItemsCount;
  if (!ItemsArray.empty() && VColumn >= 1) {
    CheckVColumn();
    Sum = ItemsArray[static_cast<size_t>(VColumn)];
    N = ItemsCountArray[static_cast<size_t>(VColumn)];
  }
  Variant Result;
  switch (AggregateFunction) {
    case agAvg:
      // Divides by the counted records. For example, a sum of 6 over N = 2 gives 3.0, and a null
      // sum or N = 0 gives Null.
      Result = (Sum.IsNull() || Sum.IsEmpty() || N == 0) ? Null() : Variant(Sum.AsDouble() / N);
      break;
    case agCount: Result = N; break;
    default: Result = Sum; break;
  }
  // A Null or empty result reads as 0, so an empty SUM or AVG shows 0.
  return Result.IsNull() || Result.IsEmpty() ? Variant(0) : Result;
}

void TvqrAggregateItem::Reset() {
  // A DontReset item keeps its totals once it has counted anything. ClearValues lifts the flag to
  // force a clear.
  if (DontReset && ItemsCount != 0) return;
  ItemsCount = 0;
  ItemsValue = Null();
  ItemsArray.clear();
  ItemsCountArray.clear();
}

// Restores the snapshot from the last plain Calc. Calling it twice does not undo two records.
void TvqrAggregateItem::DeleteValue() {
  ItemsCount = LastCount;
  ItemsValue = LastValue;
}

void TvqrAggregateItem::StartKeep() {
  // A repeated StartKeep is ignored, so temporary totals gathered so far are not lost.
  if (!IsPageFooter || Keeping) return;
  Keeping = true;
  TempItemsCount = 0;
  TempItemsValue = Null();
}

void TvqrAggregateItem::EndKeep() {
  if (!IsPageFooter || !Keeping) return;
  Keeping = false;
  // Merges through Combine, so SUM adds the kept totals while MIN and MAX compare them.
  ItemsCount += TempItemsCount;
  Combine(ItemsValue, TempItemsValue);
}

// =============================================================================================
// List

void TvqrAggregateList::AddValue(TvqrBand* Band, int VColumn) {
  // Sources are relinked lazily, because AddCall clears FSourcesFound whenever the list grows.
  if (!FSourcesFound) FindArgumentSources();
  const bool Share = vqrFastPaths();
  for (auto& Item : FList) {
    if (Item->Band != Band) continue;
    Item->VColumn = VColumn;
    // The source, fed just before for this record, says whether its read can be shared.
    const TvqrAggregateItem* Source = Share ? Item->ArgumentSource : nullptr;
    Item->Calc(Source ? Source->FieldArgument() : nullptr);
  }
}

// Links each non-COUNT item to the first earlier item on the same band with the same plain name.
// For example, AVG(<Qty>) following SUM(<Qty>) reuses SUM's read.
void TvqrAggregateList::FindArgumentSources() {
  FSourcesFound = true;
  for (size_t I = 0; I < FList.size(); ++I) {
    TvqrAggregateItem* Item = FList[I].get();
    Item->ArgumentSource = nullptr;
    if (Item->AggregateFunction == agCount || Item->PlainName().empty()) continue;
    for (size_t J = 0; J < I && !Item->ArgumentSource; ++J) {
      TvqrAggregateItem* Earlier = FList[J].get();
      if (Earlier->Band == Item->Band && Earlier->AggregateFunction != agCount &&
          Earlier->PlainName() == Item->PlainName())
        Item->ArgumentSource = Earlier;
    }
  }
}

void TvqrAggregateList::DeleteValue(TvqrBand* Band) {
  for (auto& Item : FList)
    if (Item->Band == Band) Item->DeleteValue();
}

void TvqrAggregateList::Reset(TvqrBand* ParentBand) {
  for (auto& Item : FList)
    if (Item->ParentBand == ParentBand) Item->Reset();
}

void TvqrAggregateList::StartKeep() {
  for (auto& Item : FList) Item->StartKeep();
}

void TvqrAggregateList::EndKeep() {
  for (auto& Item : FList) Item->EndKeep();
}

// Lifts DontReset for the duration of the reset, so every item is cleared, then restores the flag.
void TvqrAggregateList::ClearValues() {
  for (auto& Item : FList) {
    bool Saved = Item->DontReset;
    Item->DontReset = false;
    Item->Reset();
    Item->DontReset = Saved;
  }
}

// The first item matching function, case-insensitive expression, band (when given) and both flag
// bits wins. Bit 1 means counting invisible bands and bit 2 means no reset. Returns Null when
// nothing matches.
Variant TvqrAggregateList::GetValue(TvqrBand* ParentBand, int VColumn, const String& Name,
                                    const String& Expression, TvqrBand* Band, int Flags) {
  TvqrAggregateFunction F = FunctionOf(UpperCase(Name));
  String Expr = Trim(Expression);
  for (auto& Item : FList) {
    if (Item->ParentBand != ParentBand || Item->AggregateFunction != F) continue;
    if (AnsiCompareText(Item->Expression, Expr) != 0) continue;
    if (Band && Item->Band != Band) continue;
    if (Item->CountInvisibleBands != ((Flags & 1) != 0) || Item->DontReset != ((Flags & 2) != 0))
      continue;
    Item->VColumn = VColumn;
    return Item->Value();
  }
  return Null();
}

// Matches the call text exactly as written in the memo, ignoring case, e.g. "sum(<Qty>)".
Variant TvqrAggregateList::GetValue(TvqrBand* ParentBand, const String& ComplexName,
                                    int VColumn) {
  String Name = Trim(ComplexName);
  for (auto& Item : FList)
    if (Item->ParentBand == ParentBand && AnsiSameText(Item->OriginalName, Name)) {
      Item->VColumn = VColumn;
      return Item->Value();
    }
  return Null();
}

// --- Collection --------------------------------------------------------------------------------

void TvqrAggregateList::AddItems(TvqrReportPage* Page) {
  // Data bands, horizontal then vertical, are scanned first. Then page footer, column footer and
  // summary are scanned with the page's first band as context; a page without bands skips them.
  for (TvqrComponent* C : Page->SubBands())
    if (auto* D = vqrAs<TvqrBand>(C)) VisitDataBand(D);
  for (TvqrComponent* C : Page->VSubBands())
    if (auto* D = vqrAs<TvqrBand>(C)) VisitDataBand(D);
  TvqrBand* First = nullptr;
  for (TvqrComponent* C : Page->SubBands())
    if ((First = vqrAs<TvqrBand>(C))) break;
  if (!First) return;
  for (TClass Class : {TvqrPageFooter::ClassInfo(), TvqrColumnFooter::ClassInfo(),
                       TvqrReportSummary::ClassInfo()})
    if (auto* B = vqrAs<TvqrBand>(Page->FindBand(Class))) ScanBand(B, First);
}

void TvqrAggregateList::VisitDataBand(TvqrBand* D) {
  if (D->Footer) ScanBand(D->Footer, D);
  if (D->Group)
    for (TvqrBand* Level : D->Group->SubBands())
      if (Level && Level->Footer) ScanBand(Level->Footer, D);
  // A vertical band is scanned as its own footer.
  if (D->Vertical()) ScanBand(D, D);
  for (TvqrBand* Sub : D->SubBands())
    if (Sub && Sub != D) VisitDataBand(Sub);
}

// Follows the Child chain for at most MaxScanDepth bands, so a chain that loops back still ends.
void TvqrAggregateList::ScanBand(TvqrBand* Band, TvqrBand* ContextBand) {
  int Guard = 0;
  for (TvqrBand* B = Band; B && Guard < MaxScanDepth; B = B->Child(), ++Guard)
    for (TvqrComponent* Obj : B->Objects())
      if (auto* Memo = vqrAs<TvqrCustomMemoView>(Obj)) ScanMemo(Memo, B, ContextBand);
}

void TvqrAggregateList::ScanMemo(TvqrCustomMemoView* Memo, TvqrBand* ParentBand,
                                 TvqrBand* ContextBand) {
  String Open, Close;
  // Memos with expressions turned off, or whose delimiters do not split into an opening and a
  // closing part, hold no calls.
  if (!Memo->AllowExpressions() || !vqrSplitDelimiters(Memo->ExpressionDelimiters(), Open, Close))
    return;
  // Each bracketed expression is scanned; the expansion's result is not needed.
  vqrExpandBrackets(Memo->Text(), Open, Close, [&](const String& Inner) {
    ScanAggregateCalls(Inner, Memo, ParentBand, ContextBand);
    return String();
  });
}

void TvqrAggregateList::ScanAggregateCalls(const String& T, TvqrCustomMemoView* Memo,
                                           TvqrBand* ParentBand, TvqrBand* ContextBand,
                                           int Depth) {
  // Deep nesting is reported as a self-reference rather than overflowing the stack.
  if (Depth > MaxScanDepth) CycleError(T);
  if (!T.empty() && FReport) {
    // A text that is exactly a variable name is scanned through the variable's value. A text
    // naming a dataset field holds no calls.
    if (FReport->Variables()->IndexOf(T) >= 0) {
      ScanAggregateCalls(VarToStr(FReport->Variables()->Variables(T)), Memo, ParentBand,
                         ContextBand, Depth + 1);
      return;
    }
    TvqrDataSet* DS = nullptr;
    String Field;
    FReport->GetDatasetAndField(T, DS, Field);
    if (DS && !Field.empty()) return;
  }
  const size_t Len = T.size();
  size_t P = 0;
  while (P < Len) {
    while (P < Len && IsSeparator(T[P])) ++P;
    if (P >= Len) break;
    Char C = T[P];
    if (C == u'"' || C == u'\'') {
      // Skips to the matching quote; an unmatched quote skips the rest of the text.
      size_t Close = T.find(C, P + 1);
      P = Close == String::npos ? Len : Close + 1;
      continue;
    }
    if (C == u'(' || C == u'<') {
      int Start = static_cast<int>(P) + 1, End = Start;
      String Inner = C == u'(' ? ExtractBracketedText(T, u"(", u")", Start, End)
                               : ExtractBracketedText(T, u"<", u">", Start, End);
      ScanAggregateCalls(Inner, Memo, ParentBand, ContextBand, Depth + 1);
      // If the bracket is not closed, the rest of the text is dropped.
      P = End > Start ? static_cast<size_t>(End) : Len;
      continue;
    }
    size_t WordEnd = P;
    while (WordEnd < Len && !IsWordEnd(T[WordEnd])) ++WordEnd;
    // Guarantees progress when the word would otherwise be empty.
    if (WordEnd == P) ++WordEnd;
    String Word = UpperCase(T.substr(P, WordEnd - P));
    if (!IsAggregate(Word)) {
      // Any other word that names a report variable is scanned through that variable's value, one
      // level deeper.
      if (FReport && FReport->Variables()->IndexOf(Word) >= 0)
        ScanAggregateCalls(VarToStr(FReport->Variables()->Variables(Word)), Memo, ParentBand,
                           ContextBand, Depth + 1);
      P = WordEnd;
      continue;
    }
    // A call needs '(' directly after the name plus at least one more character. "SUM (x)" is not
    // taken as a call, because the space ends the word.
    if (WordEnd + 1 < Len && T[WordEnd] == u'(') {
      size_t End = 0;
      std::vector<String> Args = SplitAggregateArgs(T, WordEnd, End);
      // The call text runs to its closing parenthesis, or to the end of the text when it is
      // unclosed; in that case P reaches the end and the loop stops.
      AddCall(T.substr(P, (End < Len ? End + 1 : Len) - P), Args, Memo, ParentBand, ContextBand);
      P = End + 1;
      continue;
    }
    P = WordEnd;
  }
}

std::vector<String> TvqrAggregateList::SplitAggregateArgs(const String& T, size_t Start,
                                                          size_t& End) {
  // Quotes hide commas and parentheses. For example, "SUM(<Qty>, Band1, 3)" gives "<Qty>", "Band1"
  // and "3", each trimmed.
  std::vector<String> Args(3);
  int Level = 1, Separators = 0;
  bool Single = false, Double = false;
  size_t PieceStart = Start + 1;
  End = T.size();
  for (size_t I = Start + 1; I < T.size(); ++I) {
    Char C = T[I];
    if (C == u'\'') {
      // A single quote toggles only outside a double-quoted run, and a double quote only outside a
      // single-quoted one.
      Single = !Single && !Double;
      continue;
    }
    if (C == u'"') {
      if (!Single) Double = !Double;
      continue;
    }
    if (Single || Double) continue;
    if (C == u'(') ++Level;
    if (C == u')' && --Level == 0) {
      End = I;
      break;
    }
    if (C == u',' && Level == 1) {
      Args[Separators == 0 ? 0 : 1] = T.substr(PieceStart, I - PieceStart);
      ++Separators;
      PieceStart = I + 1;
    }
  }
  if (Separators <= 2)
    Args[static_cast<size_t>(Separators)] = T.substr(PieceStart, End - std::min(End, PieceStart));
  for (String& A : Args) A = Trim(A);
  return Args;
}

void TvqrAggregateList::AddCall(const String& Call, const std::vector<String>& Args,
                                TvqrCustomMemoView* Memo, TvqrBand* ParentBand,
                                TvqrBand* ContextBand) {
  auto Item = std::make_unique<TvqrAggregateItem>();
  String Name = UpperCase(Trim(Call.substr(0, Call.find(u'('))));
  Item->AggregateFunction = FunctionOf(Name);
  String BandName, FlagsText;
  // COUNT has no expression, so its arguments shift left to band and flags.
  if (Item->AggregateFunction == agCount) {
    BandName = Args[0];
    FlagsText = Args[1];
  } else {
    Item->Expression = Args[0];
    BandName = Args[1];
    FlagsText = Args[2];
  }
  TvqrBand* Band = nullptr;
  if (!BandName.empty() && FReport) Band = vqrAs<TvqrBand>(FReport->FindObject(BandName));
  // An empty or unknown band name falls back to the band whose footer holds the memo.
  Item->Band = Band ? Band : ContextBand;
  int Flags = FlagsText.empty() ? 0 : StrToInt(FlagsText);
  Item->CountInvisibleBands = (Flags & 1) != 0;
  Item->DontReset = (Flags & 2) != 0;
  Item->ParentBand = ParentBand;
  // For the listed ordinals, the memo's original band becomes the parent, so Reset and GetValue
  // key on it.
  if (ParentBand && ParentBand->Vertical()) {
    if (auto* Original = vqrAs<TvqrBand>(Memo->OriginalBand())) {
      int Ordinal = Original->BandOrdinal();
      if (Ordinal == 1 || Ordinal == 3 || Ordinal == 5 || Ordinal == 13) Item->ParentBand = Original;
    }
  }
  // Derived after the parent may have been replaced above, so it follows the final parent.
  Item->IsPageFooter = vqrAs<TvqrPageFooter>(Item->ParentBand) != nullptr;
  Item->OriginalName = Trim(Call);
  Item->MemoName = Memo ? Memo->Name() : String();
  Item->Report = FReport;
  Item->Reset();
  FList.push_back(std::move(Item));
  // Forces FindArgumentSources to run again on the next AddValue.
  FSourcesFound = false;
}
