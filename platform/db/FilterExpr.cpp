// FilterExpr.cpp - the filter-expression parser (lexer and recursive descent) and the
// framework's evaluator. The decisions the grammar leaves open are written down in
// docs/filter-expressions.md; keep the two in step.
#include "platform/db/FilterExpr.h"

#include <algorithm>
#include <cmath>

#include "platform/db/DataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// ORDER FIELDTYPE: literal type codes per field type, ftUnknown .. ftSingle.
constexpr int kFieldMap[FieldTypeCount] = {
    0, 1, 5, 6, 12, 4, 7, 7, 8, 2, 10, 11, 9, 15, 6, 3, 3, 3, 3, 3, 3, 3, 17, 1, 1, 18,
    20, 21, 22, 23, 3, 3, 0, 0, 0, 1, 24, 25, 26, 3, 24, 1, 6, 0, 0, 7, 0, 0, 0, 0, 0, 0};

// Kinds of token the lexer hands the parser; tkEnd is also what a default-constructed TToken
// carries, so a token read past the text needs no extra setup.
enum TTokenKind { tkEnd, tkName, tkString, tkNumber, tkSymbol };

struct TToken {
  TTokenKind Kind = tkEnd;
  String Text;    // name (without brackets), string value, number text, symbol
  bool Quoted = false;  // a bracketed or double-quoted name: never a keyword
  int Pos = 0;    // 1-based position in the text
};

// Any code unit at or above 0x80 counts as a name character, so names in non-Latin scripts need no
// brackets; digits may follow but never start a name.
bool IsNameStart(Char C) { return C == u'_' || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C >= 0x80; }
bool IsNameChar(Char C) { return IsNameStart(C) || (C >= u'0' && C <= u'9'); }
bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }

// Raises through DatabaseError with the whole expression text and a 1-based position, e.g.
// "unexpected ')' at position 7"; it never returns, which lets callers skip a return after it.
[[noreturn]] void SyntaxError(const String& Text, int Pos, const String& What) {
  DatabaseError(u"Filter expression \"" + Text + u"\": " + What + u" at position " +
                IntToStr(Pos));
}

// Reads tokens on demand as the parser calls Next; the parser passes the number rule for each call
// and can re-read a token through Rewind.
class TLexer {
public:
  explicit TLexer(const String& Text) : FText(Text) {}

  // Numbers take the locale's decimal separator when it is not a list separator here.
  TToken Next(bool CommaIsDecimal) {
    SkipBlanks();
    TToken T;
    T.Pos = static_cast<int>(FPos) + 1;
    // At the end of the text the token keeps Kind tkEnd, with Pos one past the last character, so
    // errors at the end still point somewhere.
    if (FPos >= FText.size()) return T;
    Char C = FText[FPos];
    if (C == u'\'') return ReadString(T);
    if (C == u'[') return ReadBracketed(T, u']');
    if (C == u'"') return ReadBracketed(T, u'"');
    // A '.' starts a number only when a digit follows it, so ".5" is a number.
    if (IsDigit(C) || (C == u'.' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1])))
      return ReadNumber(T, CommaIsDecimal);
    if (IsNameStart(C)) {
      std::size_t Start = FPos;
      while (FPos < FText.size() && IsNameChar(FText[FPos])) ++FPos;
      T.Kind = tkName;
      T.Text = FText.substr(Start, FPos - Start);
      return T;
    }
    T.Kind = tkSymbol;
    // Two-character symbols are tried before the single ones, so "<=" becomes one token and not
    // '<' followed by '='.
    static const char16_t* const kTwo[] = {u"<>", u"<=", u">=", u"!="};
    for (const char16_t* Two : kTwo) {
      if (FText.compare(FPos, 2, Two) == 0) {
        T.Text = Two;
        FPos += 2;
        return T;
      }
    }
    // Only these single characters are symbols; anything else, such as '&' or ';', stops parsing
    // here.
    if (String(u"=<>()+-*/,").find(C) == String::npos)
      SyntaxError(FText, T.Pos, u"unexpected character '" + String(1, C) + u"'");
    T.Text = String(1, C);
    ++FPos;
    return T;
  }
  std::size_t Position() const { return FPos; }
  // The position must be the start of a token, because the next call to Next reads from it.
  void Rewind(std::size_t Pos) { FPos = Pos; }

private:
  void SkipBlanks() {
    while (FPos < FText.size() && (FText[FPos] == u' ' || FText[FPos] == u'\t' ||
                                   FText[FPos] == u'\r' || FText[FPos] == u'\n'))
      ++FPos;
  }
  // A doubled quote inside the string stands for one quote, so 'O''Brien' reads as O'Brien; the
  // closing quote is consumed.
  TToken ReadString(TToken& T) {
    ++FPos;
    for (;;) {
      if (FPos >= FText.size()) SyntaxError(FText, T.Pos, u"unterminated string");
      Char C = FText[FPos++];
      if (C == u'\'') {
        if (FPos < FText.size() && FText[FPos] == u'\'') {
          T.Text += u'\'';
          ++FPos;
          continue;
        }
        break;
      }
      T.Text += C;
    }
    T.Kind = tkString;
    return T;
  }
  // No escape exists inside brackets or double quotes: the name runs to the first closing
  // character, and "[]" gives an empty name.
  TToken ReadBracketed(TToken& T, Char Close) {
    std::size_t End = FText.find(Close, FPos + 1);
    if (End == String::npos) SyntaxError(FText, T.Pos, u"unterminated field name");
    T.Kind = tkName;
    T.Quoted = true;
    T.Text = FText.substr(FPos + 1, End - FPos - 1);
    FPos = End + 1;
    return T;
  }
  // With CommaIsDecimal, "1,5" reads as one number, text "1.5". Without it, the ',' ends the
  // number, leaving "1" and a ',' symbol.
  TToken ReadNumber(TToken& T, bool CommaIsDecimal) {
    std::size_t Start = FPos;
    bool SeenPoint = false;
    while (FPos < FText.size()) {
      Char C = FText[FPos];
      bool Separator = C == u'.' || (CommaIsDecimal && C == u',');
      if (IsDigit(C)) {
        ++FPos;
      } else if (Separator && !SeenPoint && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1])) {
        SeenPoint = true;
        ++FPos;
      } else if ((C == u'e' || C == u'E') && FPos + 1 < FText.size() &&
                 (IsDigit(FText[FPos + 1]) ||
                  ((FText[FPos + 1] == u'+' || FText[FPos + 1] == u'-') &&
                   FPos + 2 < FText.size() && IsDigit(FText[FPos + 2])))) {
        // This skips the 'e' together with either the sign or the exponent's first digit. Setting
        // SeenPoint stops a decimal point after the exponent, so "1e5.5" ends at "1e5".
        FPos += 2;
        SeenPoint = true;
      } else {
        break;
      }
    }
    T.Kind = tkNumber;
    T.Text = FText.substr(Start, FPos - Start);
    // Every number's text leaves the lexer with '.' as its separator, which is why MakeNumber
    // parses it with invariant settings.
    for (Char& C : T.Text)
      if (C == u',') C = u'.';
    return T;
  }

  // This is a reference, not a copy: the text must outlive the lexer, which holds while both live
  // inside one TExprParser constructor.
  const String& FText;
  std::size_t FPos = 0;
};

using TNodePtr = std::unique_ptr<TExprNode>;

TNodePtr MakeNode(TExprNodeClass Class, TCANOperator Op) {
  auto Node = std::make_unique<TExprNode>();
  Node->NodeClass = Class;
  Node->Operator = Op;
  return Node;
}

TNodePtr MakeConst(const Variant& Value, int LiteralType) {
  // coCONST2 marks constants; the caller picks the literal code that goes with the value.
  auto Node = MakeNode(nodeCONST, coCONST2);
  Node->Value = Value;
  Node->LiteralType = LiteralType;
  return Node;
}

// Child becomes Node's last operand; Node's height follows.
void Adopt(TExprNode& Node, TNodePtr Child) {
  // Heights add up: two field leaves under OR give height 2, and "(a OR b) OR c" gives 3. A chain
  // of n ORs reaches n+1.
  Node.Height = std::max(Node.Height, 1 + Child->Height);
  Node.Operands.push_back(std::move(Child));
}

TNodePtr MakeBinary(TExprNodeClass Class, TCANOperator Op, TNodePtr Left, TNodePtr Right) {
  auto Node = MakeNode(Class, Op);
  Adopt(*Node, std::move(Left));
  Adopt(*Node, std::move(Right));
  return Node;
}

TNodePtr MakeUnary(TCANOperator Op, TNodePtr Child) {
  auto Node = MakeNode(nodeUNARY, Op);
  Adopt(*Node, std::move(Child));
  return Node;
}

bool IsKeyword(const TToken& T, const char16_t* Word) {
  // Keywords match in any case (SameText), and a bracketed or double-quoted name never matches, so
  // [AND] can name a field.
  return T.Kind == tkName && !T.Quoted && SameText(T.Text, Word);
}
bool IsSymbol(const TToken& T, const char16_t* Sym) {
  return T.Kind == tkSymbol && T.Text == Sym;
}

// The aggregate names also appear here, so they pass the function-name check in ParsePrimary;
// ParseFunction then applies the aggregate rule.
const char16_t* const kFunctions[] = {
    u"SUBSTRING", u"UPPER", u"LOWER", u"TRIM", u"TRIMLEFT", u"TRIMRIGHT", u"YEAR", u"MONTH",
    u"DAY", u"HOUR", u"MINUTE", u"SECOND", u"GETDATE", u"DATE", u"TIME", u"SUM", u"MIN",
    u"MAX", u"AVG", u"COUNT"};
const char16_t* const kAggregates[] = {u"SUM", u"MIN", u"MAX", u"AVG", u"COUNT"};

bool IsFunctionName(const String& Name, bool Aggregate) {
  for (const char16_t* F : kFunctions)
    if (SameText(Name, F)) return true;
  (void)Aggregate;
  return false;
}
bool IsAggregateName(const String& Name) {
  for (const char16_t* F : kAggregates)
    if (SameText(Name, F)) return true;
  return false;
}

// Converts a string constant compared with a field to the field's type, so that dates and
// numbers written as text (the grid writes them in the locale's form) compare as values.
void CoerceConstant(TExprNode& Const, const TField& Field, const String& ExprText) {
  // Non-string constants such as numbers, booleans and Null are left as the lexer made them.
  if (!Const.Value.IsString()) {
    return;
  }
  const String Text = Const.Value.AsString();
  const TFieldType Type = Field.DataType();
  auto Fail = [&] {
    DatabaseError(u"Filter expression \"" + ExprText + u"\": '" + Text +
                  u"' is not a valid value for field '" + Field.FieldName() + u"'");
  };
  switch (Type) {
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: {
      TDateTime Value = 0;
      // ftTime takes a time-only reading. The other date types accept a date with an optional
      // time, in the locale's form as TryStrToDateTime reads it.
      bool Ok = Type == ftTime ? TryStrToTime(Text, Value) : TryStrToDateTime(Text, Value);
      if (!Ok) Fail();
      Const.Value = Variant::FromDateTime(Value);
      break;
    }
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte: case ftFloat: case ftCurrency: case ftBCD:
    case ftFMTBcd: case ftExtended: case ftSingle: {
      // The locale's decimal separator becomes '.' before an invariant parse. With ',' as
      // separator, '3,5' becomes 3.5. Integer fields also get a double, and a non-numeric text
      // fails.
      String Dotted = Trim(Text);
      for (Char& C : Dotted)
        if (C == FormatSettings.DecimalSeparator) C = u'.';
      double Value = 0;
      if (!TryStrToFloat(Dotted, Value, TFormatSettings::Invariant())) Fail();
      Const.Value = Value;
      break;
    }
    case ftBoolean: {
      bool Value = false;
      if (!TryStrToBool(Text, Value)) Fail();
      Const.Value = Value;
      break;
    }
    // Other types, strings among them, keep the text and its literal code unchanged.
    default:
      return;
  }
  Const.LiteralType = FieldTypeLiteralCode(Type);
}

// A recursive-descent parser with one token of lookahead in FToken. Each Parse* method starts on
// its first token and leaves FToken on the first token it did not use. It records every field it
// resolves into the caller's Dependent vector.
class TParser {
public:
  TParser(TDataSet* DataSet, const String& Text, TFilterOptions Options,
          TParserOptions ParserOptions, std::vector<TField*>& Dependent)
      : FDataSet(DataSet), FText(Text), FLexer(Text), FOptions(Options),
        FParserOptions(ParserOptions), FDependent(Dependent) {
    // Primes FToken with the first token, so Parse can test for an empty text.
    Advance();
  }

  TNodePtr Parse() {
    if (FToken.Kind == tkEnd) SyntaxError(FText, 1, u"empty expression");
    TNodePtr Root = ParseOr();
    // Leftover input, as in "a = 1 b", is an error at the first token not used.
    if (FToken.Kind != tkEnd) Unexpected();
    return Root;
  }

private:
  // A ',' counts as a decimal separator only outside function arguments and IN lists, and only
  // when the locale uses ','. "Amount > 1,5" reads 1.5, while "SUBSTRING(Name, 1, 3)" keeps its
  // commas as separators.
  void Advance() { FToken = FLexer.Next(FListDepth == 0 && FormatSettings.DecimalSeparator == u','); }
  [[noreturn]] void Unexpected() {
    SyntaxError(FText, FToken.Pos,
                FToken.Kind == tkEnd ? String(u"unexpected end") : u"unexpected '" + FToken.Text + u"'");
  }
  void Expect(const char16_t* Sym) {
    if (!IsSymbol(FToken, Sym)) {
      // At the end of the text the message names the missing symbol, e.g. "missing ')'"; anything
      // else is reported as unexpected.
      if (FToken.Kind == tkEnd) SyntaxError(FText, FToken.Pos, String(u"missing '") + Sym + u"'");
      Unexpected();
    }
    Advance();
  }

  // Brackets, function arguments, NOT and signs nest by recursion: an expression nested deeper
  // than kMaxNesting is refused before the parser runs out of stack.
  static constexpr int kMaxNesting = 256;
  // A chain of operators (a OR b OR c ...) builds its tree in a loop, but evaluating and freeing
  // the tree recurse once per operator: a chain taller than kMaxHeight is refused the same way.
  static constexpr int kMaxHeight = 1024;
  TNodePtr Chained(TNodePtr Node) const {
    // The tree is checked after each link is built. The error points at the token after the
    // operand that made the chain too tall.
    if (Node->Height > kMaxHeight) SyntaxError(FText, FToken.Pos, u"nested too deeply");
    return Node;
  }
  // A scoped counter: the constructor refuses depth 256 and over, and the destructor undoes its
  // increment even when a parse error unwinds the stack.
  class TNest {
  public:
    explicit TNest(TParser& P) : FP(P) {
      if (FP.FNesting >= kMaxNesting) SyntaxError(FP.FText, FP.FToken.Pos, u"nested too deeply");
      ++FP.FNesting;
    }
    ~TNest() { --FP.FNesting; }
    TNest(const TNest&) = delete;
    TNest& operator=(const TNest&) = delete;

  private:
    TParser& FP;
  };

  // or_expr -> and_expr { OR and_expr }
  TNodePtr ParseOr() {
    // Every parenthesised group and every function argument passes through here, so each one costs
    // one level of nesting.
    TNest Nest(*this);
    TNodePtr Left = ParseAnd();
    while (IsKeyword(FToken, u"OR")) {
      Advance();
      // Left-associative: "a OR b OR c" builds (a OR b) OR c. AND binds tighter because each OR
      // operand is a whole and_expr.
      Left = Chained(MakeBinary(nodeBINARY, coOR, std::move(Left), ParseAnd()));
    }
    return Left;
  }
  // and_expr -> not_expr { AND not_expr }
  TNodePtr ParseAnd() {
    TNodePtr Left = ParseNot();
    while (IsKeyword(FToken, u"AND")) {
      Advance();
      Left = Chained(MakeBinary(nodeBINARY, coAND, std::move(Left), ParseNot()));
    }
    return Left;
  }
  // not_expr -> NOT not_expr | comparison
  TNodePtr ParseNot() {
    // "NOT NOT x" nests two NOT nodes, and each NOT counts one level of nesting.
    if (IsKeyword(FToken, u"NOT")) {
      TNest Nest(*this);
      Advance();
      return MakeUnary(coNOT, ParseNot());
    }
    return ParseComparison();
  }
  // comparison -> sum [ relop sum | [NOT] LIKE sum | [NOT] IN '(' list ')' | IS [NOT] NULL ]
  TNodePtr ParseComparison() {
    // At most one relation per comparison. In "a = b = c" the second '=' is left over and Parse
    // reports it.
    TNodePtr Left = ParseSum();
    static const struct { const char16_t* Sym; TCANOperator Op; } kRelOps[] = {
        {u"=", coEQ}, {u"<>", coNE}, {u"!=", coNE}, {u"<", coLT}, {u">", coGT},
        {u"<=", coLE}, {u">=", coGE}};
    for (const auto& R : kRelOps) {
      if (IsSymbol(FToken, R.Sym)) {
        Advance();
        return MakeRelation(R.Op, std::move(Left), ParseSum());
      }
    }
    if (IsKeyword(FToken, u"IS")) {
      Advance();
      bool Negated = IsKeyword(FToken, u"NOT");
      if (Negated) Advance();
      if (!IsKeyword(FToken, u"NULL")) Unexpected();
      Advance();
      // "x IS NULL" is a unary ISBLANK node on x; "IS NOT NULL" gives NOTBLANK.
      return MakeUnary(Negated ? coNOTBLANK : coISBLANK, std::move(Left));
    }
    bool Negated = false;
    if (IsKeyword(FToken, u"NOT")) {
      Negated = true;
      Advance();
      // A NOT here must lead to LIKE or IN; "x NOT y" is an error.
      if (!IsKeyword(FToken, u"LIKE") && !IsKeyword(FToken, u"IN")) Unexpected();
    }
    TNodePtr Result;
    if (IsKeyword(FToken, u"LIKE")) {
      Advance();
      Result = MakeBinary(nodeBINARY, coLIKE, std::move(Left), ParseSum());
    } else if (IsKeyword(FToken, u"IN")) {
      Advance();
      Result = ParseInList(std::move(Left));
    } else {
      return Left;
    }
    // "x NOT LIKE p" is built as NOT over the LIKE node; NOT IN works the same way.
    return Negated ? MakeUnary(coNOT, std::move(Result)) : std::move(Result);
  }
  TNodePtr ParseInList(TNodePtr Left) {
    auto Node = MakeNode(nodeBINARY, coIN);
    // The field pointer is taken before Left is moved into the node; it is used to convert the
    // list's constants.
    TField* Field = Left->NodeClass == nodeFIELD ? Left->Field : nullptr;
    Adopt(*Node, std::move(Left));
    Expect(u"(");
    ++FListDepth;
    // "(" was consumed while FListDepth was still 0, so the first item may have been read with ','
    // as a decimal separator. Re-reading it stops "IN (1,5)" from becoming one item, 1.5.
    Advance0();
    for (;;) {
      TNodePtr Item = ParseSum();
      // Only constants are converted, so a list item that is an expression keeps its own type. An
      // empty list "()" fails in ParseSum.
      if (Field && Item->NodeClass == nodeCONST) CoerceConstant(*Item, *Field, FText);
      Adopt(*Node, std::move(Item));
      if (!IsSymbol(FToken, u",")) break;
      Advance();
    }
    --FListDepth;
    Expect(u")");
    return Node;
  }
  // Re-reads the current token after the list depth changed (number separators differ).
  void Advance0() {
    // Token positions are 1-based and lexer positions 0-based, hence the -1.
    FLexer.Rewind(static_cast<std::size_t>(FToken.Pos - 1));
    Advance();
  }
  TNodePtr MakeRelation(TCANOperator Op, TNodePtr Left, TNodePtr Right) {
    // The field and constant may sit on either side. When both sides are fields, the left one is
    // taken and no constant is found, so nothing is converted.
    TExprNode* FieldNode = Left->NodeClass == nodeFIELD ? Left.get()
                           : Right->NodeClass == nodeFIELD ? Right.get() : nullptr;
    TExprNode* ConstNode = Left->NodeClass == nodeCONST ? Left.get()
                           : Right->NodeClass == nodeCONST ? Right.get() : nullptr;
    if (FieldNode && ConstNode && FieldNode->Field) {
      TFieldType Type = FieldNode->Field->DataType();
      // Text-like fields are those whose literal code is 1 or 26, plus the memo types.
      bool StringField = FieldTypeLiteralCode(Type) == 1 || FieldTypeLiteralCode(Type) == 26 ||
                         Type == ftMemo || Type == ftWideMemo || Type == ftFmtMemo;
      // Only = and <> with text go to a compare node. Other operators on a string field fall
      // through to CoerceConstant, which leaves the text as it is.
      if (StringField && ConstNode->Value.IsString() && (Op == coEQ || Op == coNE))
        return MakeStringCompare(Op, std::move(Left), std::move(Right), ConstNode);
      CoerceConstant(*ConstNode, *FieldNode->Field, FText);
    }
    return MakeBinary(nodeBINARY, Op, std::move(Left), std::move(Right));
  }
  // A string field compared by = or <> with text: a compare node carrying the dataset's case
  // option, so = and <> agree; a trailing '*' asks for a partial compare.
  TNodePtr MakeStringCompare(TCANOperator Op, TNodePtr Left, TNodePtr Right, TExprNode* Const) {
    // Const still points at the right node after the moves, because moving a unique_ptr does not
    // move the object it owns.
    auto Node = MakeBinary(nodeCOMPARE, Op, std::move(Left), std::move(Right));
    Node->CaseInsensitive = FOptions.Contains(foCaseInsensitive);
    String Text = Const->Value.AsString();
    // Name = 'Sm*' keeps 'Sm' with PartialLength 2, so it matches any name that begins with Sm.
    // foNoPartialCompare keeps the '*' as text.
    if (!FOptions.Contains(foNoPartialCompare) && !Text.empty() && Text.back() == u'*') {
      Text.pop_back();
      Const->Value = Text;
      Node->PartialLength = static_cast<int>(Text.size());
      if (Node->PartialLength == 0) Node->PartialLength = -1;  // 'X*' with nothing: all match
    }
    return Node;
  }
  // sum -> term { (+|-) term }
  TNodePtr ParseSum() {
    TNodePtr Left = ParseTerm();
    for (;;) {
      TCANOperator Op = IsSymbol(FToken, u"+") ? coADD : IsSymbol(FToken, u"-") ? coSUB : coNOTDEFINED;
      if (Op == coNOTDEFINED) return Left;
      Advance();
      // Left-associative, so "10 - 3 - 2" is (10 - 3) - 2, which is 5.
      Left = Chained(MakeBinary(nodeBINARY, Op, std::move(Left), ParseTerm()));
    }
  }
  // term -> factor { (*|/) factor }
  TNodePtr ParseTerm() {
    TNodePtr Left = ParseFactor();
    for (;;) {
      TCANOperator Op = IsSymbol(FToken, u"*") ? coMUL : IsSymbol(FToken, u"/") ? coDIV : coNOTDEFINED;
      if (Op == coNOTDEFINED) return Left;
      Advance();
      // '*' and '/' bind tighter than '+' and '-' because each sum operand is a whole term.
      Left = Chained(MakeBinary(nodeBINARY, Op, std::move(Left), ParseFactor()));
    }
  }
  // factor -> '-' factor | '+' factor | primary
  TNodePtr ParseFactor() {
    // Every factor counts one level of nesting, so a long run of signs such as "- - - 1" reaches
    // the limit too.
    TNest Nest(*this);
    if (IsSymbol(FToken, u"-")) {
      Advance();
      TNodePtr Operand = ParseFactor();
      // A minus sign is folded into a numeric constant: "-5" is a single constant -5 that keeps
      // its literal code. Strings and Null are not folded.
      if (Operand->NodeClass == nodeCONST && !Operand->Value.IsString() && !Operand->Value.IsNull()) {
        Operand->Value = -Operand->Value;
        return Operand;
      }
      // Anything else becomes 0 minus the operand, so "-Price" is the subtraction 0 - Price.
      return MakeBinary(nodeBINARY, coSUB, MakeConst(Variant(0), 6), std::move(Operand));
    }
    if (IsSymbol(FToken, u"+")) {
      Advance();
      return ParseFactor();
    }
    return ParsePrimary();
  }
  // primary -> number | string | NULL | TRUE | FALSE | name | name '(' [args] ')' | '(' or ')'
  TNodePtr ParsePrimary() {
    // Copied because Advance overwrites FToken.
    TToken T = FToken;
    switch (T.Kind) {
      case tkNumber: {
        Advance();
        return MakeNumber(T);
      }
      case tkString:
        Advance();
        return MakeConst(Variant(T.Text), 4103);
      case tkSymbol:
        if (T.Text == u"(") {
          Advance();
          TNodePtr Inner = ParseOr();
          Expect(u")");
          // Parentheses add no node, so they do not raise Height; they only count toward nesting
          // through ParseOr.
          return Inner;
        }
        Unexpected();
      case tkName:
        Advance();
        // Only an unquoted name directly followed by '(' is a call, so "[Name](" is a field
        // followed by a stray '('.
        if (!T.Quoted && IsSymbol(FToken, u"(")) {
          // A name called like a function is never a field: a misspelt function says so.
          if (!IsFunctionName(T.Text, false))
            DatabaseError(u"Unsupported function: " + T.Text, FDataSet);  // as written
          return ParseFunction(T);
        }
        // These words are constants only when unquoted; [NULL] is a field named NULL.
        if (!T.Quoted && SameText(T.Text, u"NULL")) return MakeConst(Variant::MakeNull(), 0);
        if (!T.Quoted && SameText(T.Text, u"TRUE")) return MakeConst(Variant(true), 4);
        if (!T.Quoted && SameText(T.Text, u"FALSE")) return MakeConst(Variant(false), 4);
        return MakeField(T);
      case tkEnd:
        Unexpected();
    }
    Unexpected();
  }
  TNodePtr MakeNumber(const TToken& T) {
    Int64 IntValue = 0;
    // Text with no '.', 'e' or 'E' that fits Int64 becomes an integer: "12" an int, "3000000000"
    // an Int64. Text too large for Int64 falls through to a double.
    if (T.Text.find_first_of(u".eE") == String::npos && TryStrToInt64(T.Text, IntValue)) {
      if (IntValue >= INT32_MIN && IntValue <= INT32_MAX)
        return MakeConst(Variant(static_cast<int>(IntValue)), 6);
      return MakeConst(Variant(static_cast<long long>(IntValue)), 18);
    }
    double Value = 0;
    if (!TryStrToFloat(T.Text, Value, TFormatSettings::Invariant()))
      SyntaxError(FText, T.Pos, u"invalid number '" + T.Text + u"'");
    return MakeConst(Variant(Value), 7);
  }
  TNodePtr MakeField(const TToken& T) {
    // With no dataset, every name fails as an unknown field.
    TField* Field = FDataSet ? FDataSet->FindField(T.Text) : nullptr;
    if (!Field) DatabaseError(FieldNotFoundText(T.Text), FDataSet);
    auto Node = MakeNode(nodeFIELD, coFIELD2);
    Node->Field = Field;
    Node->FieldNo = Field->FieldNo();
    Node->Name = Field->FieldName();
    bool Known = false;
    // A linear scan keeps each field once, in order of first appearance: "A > 1 OR A < 0" records
    // A once.
    for (TField* F : FDependent) Known = Known || F == Field;
    if (!Known) FDependent.push_back(Field);
    return Node;
  }
  // function -> name '(' [ '*' | expr { ',' expr } ] ')'
  TNodePtr ParseFunction(const TToken& Name) {
    auto Node = MakeNode(nodeFUNC, coFUNC2);
    // The name is upper-cased so evaluators can compare exact text, e.g. "count" becomes "COUNT".
    Node->Name = UpperCase(Name.Text);
    bool Aggregate = IsAggregateName(Name.Text);
    // Aggregates need poAggregate. The default options hold only poExtSyntax, so filters refuse
    // SUM and the others by default.
    if (Aggregate && !FParserOptions.Contains(poAggregate))
      SyntaxError(FText, Name.Pos, u"aggregate function " + Node->Name + u" is not allowed here");
    // The depth is raised before "(" is consumed, so the first argument token is already read with
    // ',' as a separator.
    ++FListDepth;
    Expect(u"(");
    if (Aggregate && Node->Name == u"COUNT" && IsSymbol(FToken, u"*")) {
      Advance();
      // COUNT(*) has no operands; the '*' is kept only in the name.
      Node->Name = u"COUNT(*)";
    } else if (!IsSymbol(FToken, u")")) {
      for (;;) {
        Adopt(*Node, ParseOr());
        if (!IsSymbol(FToken, u",")) break;
        Advance();
      }
    }
    --FListDepth;
    Expect(u")");
    return Node;
  }

  TDataSet* FDataSet;
  const String& FText;
  TLexer FLexer;
  TFilterOptions FOptions;
  TParserOptions FParserOptions;
  std::vector<TField*>& FDependent;
  TToken FToken;
  // Above zero while reading function arguments or an IN list; Advance uses it to choose the
  // number rule.
  int FListDepth = 0;
  // Current recursion depth, kept by TNest.
  int FNesting = 0;
};

}  // namespace

int FieldTypeLiteralCode(TFieldType Type) {
  int Index = static_cast<int>(Type);
  // A type outside the map's range gets 0.
  return Index >= 0 && Index < FieldTypeCount ? kFieldMap[Index] : 0;
}

TExprParser::TExprParser(TDataSet* DataSet, const String& Text, TFilterOptions FilterOptions,
                         TParserOptions ParserOptions) {
  // The parser fills FDependentFields through its reference. A parse error escapes the
  // constructor, so no TExprParser exists without a root.
  TParser Parser(DataSet, Text, FilterOptions, ParserOptions, FDependentFields);
  FRoot = Parser.Parse();
}

TExprParser::~TExprParser() = default;
