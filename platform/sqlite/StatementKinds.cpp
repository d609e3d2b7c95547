// StatementKinds.cpp - reading a select list for the kinds of value its columns hold.
#include "platform/sqlite/StatementKinds_p.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/Variant.h"
#include "platform/sqlite/ADODB_p.h"

namespace SqliteImpl {

namespace {

// Read once at startup: the analysis is on unless the environment variable is exactly "0";
// SetStatementKinds can change it later.
bool GStatementKinds = [] {
  const char* Env = std::getenv("VORENTA_STATEMENT_KINDS");
  return !(Env && std::strcmp(Env, "0") == 0);
}();

// ---------------------------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------------------------

bool IsWordByte(char C) {
  // Bytes with the high bit set count as word bytes, so a UTF-8 identifier stays one token.
  return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '$' || (C & 0x80);
}

}  // namespace

// Splits Sql into tokens, each with its bracket depth, and ends the list with a sentinel token at
// the text's end. It returns false on an unclosed block comment or quote.
bool LexSql(const std::string& Sql, std::vector<TSqlToken>& Out) {
  int Depth = 0;
  size_t I = 0;
  auto Push = [&](TSqlToken::TType Type, std::string Text, size_t Start) {
    TSqlToken T;
    T.Type = Type;
    T.Text = std::move(Text);
    T.Start = Start;
    T.Stop = I;
    T.Depth = Depth;
    Out.push_back(std::move(T));
  };
  while (I < Sql.size()) {
    const char C = Sql[I];
    const size_t Start = I;
    if (std::isspace(static_cast<unsigned char>(C))) {
      ++I;
    } else if (Sql.compare(I, 2, "--") == 0) {
      I = Sql.find('\n', I);
      if (I == std::string::npos) I = Sql.size();
    } else if (Sql.compare(I, 2, "/*") == 0) {
      const size_t End = Sql.find("*/", I + 2);
      if (End == std::string::npos) return false;
      I = End + 2;
    } else if (C == '\'' || C == '"' || C == '`' || C == '[') {
      // A single quote starts a string; '"', '`' and '[' start names. A doubled closing character
      // inside stands for one, except for ']': 'it''s' gives it's.
      const char Close = C == '[' ? ']' : C;
      std::string Text;
      for (I = Start + 1;; ++I) {
        if (I >= Sql.size()) return false;
        if (Sql[I] != Close) {
          Text += Sql[I];
        } else if (Close != ']' && I + 1 < Sql.size() && Sql[I + 1] == Close) {
          Text += Close;
          ++I;
        } else {
          break;
        }
      }
      ++I;
      // x'..' is a blob literal when the token just before is the word "X" ending right at the
      // quote; that token is widened over both and becomes Other.
      const bool Blob = C == '\'' && Start > 0 &&
                        (Sql[Start - 1] == 'x' || Sql[Start - 1] == 'X') && !Out.empty() &&
                        Out.back().Stop == Start && Out.back().Text == "X";
      if (Blob) {
        Out.back().Type = TSqlToken::Other;  // a blob literal
        Out.back().Stop = I;
        continue;
      }
      // The length is counted in UTF-16 units, so "Ёж" is 2 although it takes 4 UTF-8 bytes.
      const int Units = static_cast<int>(Utf8ToString(Text).size());
      Push(C == '\'' ? TSqlToken::Str : TSqlToken::Name, std::move(Text), Start);
      Out.back().Length = Units;
    } else if (std::isdigit(static_cast<unsigned char>(C)) ||
               (C == '.' && I + 1 < Sql.size() &&
                std::isdigit(static_cast<unsigned char>(Sql[I + 1])))) {
      bool Real = false;
      if (Sql.compare(I, 2, "0x") == 0 || Sql.compare(I, 2, "0X") == 0) {
        I += 2;
        while (I < Sql.size() && std::isxdigit(static_cast<unsigned char>(Sql[I]))) ++I;
      } else {
        // A '.' among the digits makes the number real; '_' separators stay in its text.
        while (I < Sql.size() && (std::isdigit(static_cast<unsigned char>(Sql[I])) ||
                                  Sql[I] == '.' || Sql[I] == '_')) {
          Real |= Sql[I] == '.';
          ++I;
        }
        // An exponent makes the number real: "1e3" is Real.
        if (I < Sql.size() && (Sql[I] == 'e' || Sql[I] == 'E')) {
          Real = true;
          ++I;
          if (I < Sql.size() && (Sql[I] == '+' || Sql[I] == '-')) ++I;
          while (I < Sql.size() && std::isdigit(static_cast<unsigned char>(Sql[I]))) ++I;
        }
      }
      Push(Real ? TSqlToken::Real : TSqlToken::Int, Sql.substr(Start, I - Start), Start);
    } else if ((C == ':' || C == '@' || C == '$' || C == '?')) {
      ++I;
      while (I < Sql.size() && IsWordByte(Sql[I])) ++I;
      std::string Name = Sql.substr(Start + 1, I - Start - 1);
      if (C == '?' && Name.empty()) Name = "?";
      Push(TSqlToken::Param, std::move(Name), Start);
    } else if (IsWordByte(C)) {
      while (I < Sql.size() && IsWordByte(Sql[I])) ++I;
      std::string Word = Sql.substr(Start, I - Start);
      for (char& Ch : Word) Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
      Push(TSqlToken::Word, std::move(Word), Start);
    } else {
      // Each longer operator is listed before its shorter prefixes ("->>" before "->"), so the
      // first match is the longest.
      static const char* const Pairs[] = {"->>", "||", "<=", ">=", "<>",
                                          "!=",  "==", "<<", ">>", "->"};
      std::string Op(1, C);
      for (const char* P : Pairs)
        if (Sql.compare(I, std::strlen(P), P) == 0) {
          Op = P;
          break;
        }
      I += Op.size();
      // ')' is pushed after the decrement and '(' before the increment, so both brackets carry the
      // depth outside them.
      if (C == ')') --Depth;
      Push(TSqlToken::Op, std::move(Op), Start);
      if (C == '(') ++Depth;
    }
  }
  // The sentinel lets the readers look one token ahead without checking bounds.
  TSqlToken End;
  End.Start = End.Stop = Sql.size();
  Out.push_back(End);
  return true;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Expressions
// ---------------------------------------------------------------------------------------------

using TNode = TStatementKinds::TNode;

// A listed word where an operand is expected makes the item fail instead of being read as a
// column.
const char* const Reserved[] = {
    "SELECT", "FROM", "WHERE", "AS", "GROUP", "ORDER", "HAVING", "LIMIT", "UNION", "AND", "OR",
    "NOT", "IS", "IN", "LIKE", "GLOB", "BETWEEN", "WHEN", "THEN", "ELSE", "END", "EXISTS",
    "DISTINCT", "ALL", "ON", "JOIN", "ESCAPE", "COLLATE", "MATCH", "REGEXP", "OVER", "FILTER",
    "WITH", "VALUES", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "RAISE"};

// Reads one expression of a select list into nodes; Failed when it holds anything whose kind
// is not told here (the whole column is then left to its rows).
class TExprReader {
public:
  // Nodes are appended to the shared Nodes; each column reference is appended to Refs, and its
  // node keeps the reference's index there.
  TExprReader(const std::vector<TSqlToken>& Tokens, size_t Pos, std::vector<TNode>& Nodes,
              std::vector<std::string>& Refs, const std::string& Sql)
      : T(Tokens), P(Pos), Nodes(Nodes), Refs(Refs), Sql(Sql) {}

  // Returns the root node's index, or -1 with Failed set.
  int Read() { return Or(); }
  size_t Pos() const { return P; }
  bool Failed = false;

private:
  const std::vector<TSqlToken>& T;
  size_t P;
  std::vector<TNode>& Nodes;
  std::vector<std::string>& Refs;
  const std::string& Sql;
  // Counts nested unary calls. Brackets also pass through Unary, so the limit of 200 bounds the
  // recursion for any nesting.
  int Depth = 0;

  const TSqlToken& Cur() const { return T[P]; }
  bool IsWord(const char* W) const { return T[P].Type == TSqlToken::Word && T[P].Text == W; }
  bool IsOp(const char* O) const { return T[P].Type == TSqlToken::Op && T[P].Text == O; }
  bool TakeWord(const char* W) {
    if (!IsWord(W)) return false;
    ++P;
    return true;
  }
  bool TakeOp(const char* O) {
    if (!IsOp(O)) return false;
    ++P;
    return true;
  }
  // Failed stops every operator loop, and Primary returns -1 once it is set.
  int Fail() {
    Failed = true;
    return -1;
  }
  int Add(TNode::TOp Op, std::vector<int> Args = {}) {
    TNode N;
    N.Op = Op;
    N.Args = std::move(Args);
    Nodes.push_back(std::move(N));
    return static_cast<int>(Nodes.size()) - 1;
  }
  int Leaf(TValueKind::TKind Kind, int Length = 0) {
    const int N = Add(TNode::Leaf);
    Nodes[N].Kind = {Kind, Length};
    return N;
  }

  // Each level reads the operators of one precedence, lowest first, as SQLite ranks them.
  int Or() {
    int L = And();
    while (!Failed && TakeWord("OR")) L = Add(TNode::Logic, {L, And()});
    return L;
  }
  int And() {
    int L = Not();
    while (!Failed && TakeWord("AND")) L = Add(TNode::Logic, {L, Not()});
    return L;
  }
  int Not() {
    // NOT is a one-operand Compare: NULL when its operand is NULL, otherwise an integer.
    if (TakeWord("NOT")) return Add(TNode::Compare, {Not()});
    return Equality();
  }
  int Equality() {
    int L = Relational();
    while (!Failed) {
      if (IsOp("=") || IsOp("==") || IsOp("<>") || IsOp("!=")) {
        ++P;
        L = Add(TNode::Compare, {L, Relational()});
      } else if (TakeWord("IS")) {
        // IS [NOT] [DISTINCT FROM] always gives 0 or 1, so its right operand is read and dropped.
        TakeWord("NOT");
        if (TakeWord("DISTINCT") && !TakeWord("FROM")) return Fail();
        Relational();
        L = Leaf(TValueKind::Integer);  // never null
      } else if (IsWord("NOT") || IsWord("LIKE") || IsWord("GLOB")) {
        TakeWord("NOT");
        if (!TakeWord("LIKE") && !TakeWord("GLOB")) return Fail();
        std::vector<int> Args{L, Relational()};
        // The ESCAPE operand joins the arguments, so a NULL escape makes the result NULL.
        if (TakeWord("ESCAPE")) Args.push_back(Relational());
        L = Add(TNode::Compare, std::move(Args));
      } else if (IsWord("IN") || IsWord("BETWEEN") || IsWord("MATCH") || IsWord("REGEXP") ||
                 IsWord("ISNULL") || IsWord("NOTNULL")) {
        // These constructs are not modelled, so the whole item is left to its rows.
        return Fail();
      } else {
        return L;
      }
    }
    return L;
  }
  int Relational() {
    int L = Bits();
    while (!Failed && (IsOp("<") || IsOp("<=") || IsOp(">") || IsOp(">="))) {
      ++P;
      L = Add(TNode::Compare, {L, Bits()});
    }
    return L;
  }
  int Bits() {
    const int L = Sum();
    // Bit operators fail.
    if (IsOp("&") || IsOp("|") || IsOp("<<") || IsOp(">>")) return Fail();
    return L;
  }
  int Sum() {
    int L = Product();
    while (!Failed && (IsOp("+") || IsOp("-"))) {
      ++P;
      L = Add(TNode::Arith, {L, Product()});
    }
    return L;
  }
  int Product() {
    int L = Concat();
    while (!Failed && (IsOp("*") || IsOp("/") || IsOp("%"))) {
      // '%' gets its own node because Eval gives it no kind when an operand is a float, while
      // other arithmetic gives Float.
      const bool Modulo = IsOp("%");
      ++P;
      L = Add(Modulo ? TNode::Modulo : TNode::Arith, {L, Concat()});
    }
    return L;
  }
  int Concat() {
    int L = Unary();
    while (!Failed && TakeOp("||")) L = Add(TNode::Concat, {L, Unary()});
    // The JSON arrow operators fail.
    if (IsOp("->") || IsOp("->>")) return Fail();
    return L;
  }
  int Unary() {
    if (++Depth > 200) return Fail();
    int N;
    if (TakeOp("-"))
      N = Add(TNode::Negate, {Unary()});
    else if (TakeOp("+"))
      N = Add(TNode::Keep, {Unary()});
    else if (IsOp("~"))
      N = Fail();
    else
      N = Postfix();
    --Depth;
    return N;
  }
  int Postfix() {
    const int N = Primary();
    if (!Failed && TakeWord("COLLATE")) {
      // COLLATE takes a word or a quoted name and leaves the kind unchanged.
      if (Cur().Type != TSqlToken::Word && Cur().Type != TSqlToken::Name) return Fail();
      ++P;
    }
    return N;
  }

  int Primary() {
    if (Failed) return -1;
    const TSqlToken& Tok = Cur();
    switch (Tok.Type) {
      case TSqlToken::Int: {
        ++P;
        std::int64_t V = 0;
        const char* B = Tok.Text.data();
        const bool Hex = Tok.Text.size() > 2 && (Tok.Text[1] == 'x' || Tok.Text[1] == 'X');
        const auto [End, Ec] =
            std::from_chars(B + (Hex ? 2 : 0), B + Tok.Text.size(), V, Hex ? 16 : 10);
        // A decimal literal that overflows 64 bits is read by SQLite as a real, hence Float (e.g.
        // 9223372036854775808); an overflowing hex literal fails.
        if (Ec != std::errc() || End != B + Tok.Text.size())
          return Hex ? Fail() : Leaf(TValueKind::Float);
        // 2147483647 is Integer, and 2147483648 is BigInteger.
        return Leaf(V >= INT32_MIN && V <= INT32_MAX ? TValueKind::Integer
                                                     : TValueKind::BigInteger);
      }
      case TSqlToken::Real: ++P; return Leaf(TValueKind::Float);
      case TSqlToken::Str: ++P; return Leaf(TValueKind::Text, Tok.Length);
      case TSqlToken::Param: {
        ++P;
        const int N = Add(TNode::Param);
        Nodes[N].Name = Tok.Text;
        return N;
      }
      case TSqlToken::Op:
        if (!TakeOp("(")) return Fail();
        // A subquery in brackets fails.
        if (IsWord("SELECT") || IsWord("WITH") || IsWord("VALUES")) return Fail();
        {
          const int N = Or();
          if (!TakeOp(")")) return Fail();
          return N;
        }
      case TSqlToken::Word:
        if (TakeWord("NULL")) return Leaf(TValueKind::Null);
        if (TakeWord("TRUE") || TakeWord("FALSE")) return Leaf(TValueKind::Integer);
        if (TakeWord("CASE")) return Case();
        if (TakeWord("CAST")) return Cast();
        if (std::find(std::begin(Reserved), std::end(Reserved), Tok.Text) != std::end(Reserved))
          return Fail();
        // A word that is not reserved is read like a quoted name: a function when '(' follows,
        // otherwise a column.
        [[fallthrough]];
      case TSqlToken::Name:
        if (T[P + 1].Type == TSqlToken::Op && T[P + 1].Text == "(") return Function();
        return Reference();
      default: return Fail();
    }
  }

  // name, table.name or schema.table.name: its kind is the one its column is declared with.
  int Reference() {
    // Takes up to three dotted parts and keeps the text exactly as written, e.g. t."Name", for the
    // probe statement in Analyse.
    const size_t First = P;
    ++P;
    for (int Parts = 1; Parts < 3 && IsOp(".") &&
                        (T[P + 1].Type == TSqlToken::Word || T[P + 1].Type == TSqlToken::Name);
         ++Parts)
      P += 2;
    // A '.' still left here means "t.*", which has no kind.
    if (IsOp(".")) return Fail();  // table.*
    const int N = Add(TNode::Ref);
    Nodes[N].Index = static_cast<int>(Refs.size());
    Refs.push_back(Sql.substr(T[First].Start, T[P - 1].Stop - T[First].Start));
    return N;
  }

  int Function() {
    std::string Name = Cur().Text;
    for (char& Ch : Name) Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
    // Skips the name and its '('.
    P += 2;
    std::vector<int> Args;
    if (TakeOp("*")) {
      if (Name != "COUNT") return Fail();
    } else if (!IsOp(")")) {
      // DISTINCT does not change an argument's kind and is dropped.
      TakeWord("DISTINCT");
      do Args.push_back(Or());
      while (!Failed && TakeOp(","));
    }
    if (Failed || !TakeOp(")")) return Fail();
    // Window and filtered aggregates fail.
    if (IsWord("FILTER") || IsWord("OVER")) return Fail();
    const size_t Count = Args.size();
    auto Is = [&Name](std::initializer_list<const char*> Names) {
      return std::any_of(Names.begin(), Names.end(), [&Name](const char* N) { return Name == N; });
    };
    // Each of these gives Float, or NULL when an argument is NULL.
    if (Is({"ROUND", "FDIV", "AVG"}) && Count >= 1) return Add(TNode::Float, std::move(Args));
    if (Name == "TOTAL" && Count == 1) return Leaf(TValueKind::Float);
    if (Name == "COUNT" && Count <= 1) return Leaf(TValueKind::Integer);
    // In Eval, SUM of Integer gives BigInteger.
    if (Name == "SUM" && Count == 1) return Add(TNode::Sum, std::move(Args));
    if (Name == "ABS" && Count == 1) return Add(TNode::Abs, std::move(Args));
    if (Name == "LENGTH" && Count == 1) return Add(TNode::Length, std::move(Args));
    if (Is({"COALESCE", "IFNULL", "MIN", "MAX"}) && Count >= 1)
      return Add(TNode::Widest, std::move(Args));
    // The condition is dropped; the result is the widest of the two branches.
    if (Name == "IIF" && Count == 3) return Add(TNode::Widest, {Args[1], Args[2]});
    // NULLIF has its first argument's kind.
    if (Name == "NULLIF" && Count == 2) return Add(TNode::First, {Args[0]});
    // In Eval, the result takes the first argument's text kind, its length included.
    if (Is({"UPPER", "LOWER", "TRIM", "LTRIM", "RTRIM", "SUBSTR", "SUBSTRING", "MID"}) &&
        Count >= 1)
      return Add(TNode::SameText, std::move(Args));
    return Fail();
  }

  // CASE [x] WHEN .. THEN r .. [ELSE e] END: the widest of its results.
  int Case() {
    // A base operand after CASE and each WHEN condition are read only to move past them; their
    // kinds do not matter.
    if (!IsWord("WHEN")) Or();
    std::vector<int> Results;
    while (!Failed && TakeWord("WHEN")) {
      Or();
      if (!TakeWord("THEN")) return Fail();
      Results.push_back(Or());
    }
    // Without ELSE the result can be NULL. Fewer than two results means there was no WHEN.
    Results.push_back(TakeWord("ELSE") ? Or() : Leaf(TValueKind::Null));
    if (Failed || Results.size() < 2 || !TakeWord("END")) return Fail();
    return Add(TNode::Widest, std::move(Results));
  }

  // CAST(x AS type), by the affinity SQLite gives the type's name.
  int Cast() {
    // The '(' carries the depth outside it, as its matching ')' does, so the loop stops at that
    // ')'. Only words are kept: "VARCHAR(20)" gives "VARCHAR ".
    const int Outer = Cur().Depth;
    if (!TakeOp("(")) return Fail();
    const int Arg = Or();
    if (Failed || !TakeWord("AS")) return Fail();
    std::string Type;
    while (Cur().Type != TSqlToken::End && !(IsOp(")") && Cur().Depth == Outer)) {
      if (Cur().Type == TSqlToken::Word) Type += Cur().Text + " ";
      ++P;
    }
    if (!TakeOp(")")) return Fail();
    auto Has = [&Type](const char* Part) { return Type.find(Part) != std::string::npos; };
    // The tests run in SQLite's affinity order, so "INT" wins over "CHAR". An empty type name
    // means BLOB affinity and fails; NUMERIC fails too.
    if (Has("INT")) return Add(TNode::CastInteger, {Arg});
    if (Has("CHAR") || Has("CLOB") || Has("TEXT")) return Add(TNode::CastText, {Arg});
    if (Has("BLOB") || Type.empty()) return Fail();
    if (Has("REAL") || Has("FLOA") || Has("DOUB")) return Add(TNode::Float, {Arg});
    return Fail();
  }
};

// ---------------------------------------------------------------------------------------------
// Kinds
// ---------------------------------------------------------------------------------------------

bool IsNumber(const TValueKind& K) {
  return K.Kind == TValueKind::Integer || K.Kind == TValueKind::BigInteger ||
         K.Kind == TValueKind::Float;
}

// The longest text a value of kind K prints as (SQLite prints a real with 15 digits), -1 when
// that cannot be told.
int PrintedLength(const TValueKind& K) {
  // 11 is the length of "-2147483648", and 20 the length of "-9223372036854775808".
  switch (K.Kind) {
    case TValueKind::Text: return K.Length;
    case TValueKind::Integer: return 11;
    case TValueKind::BigInteger: return 20;
    case TValueKind::Float: return 24;
    default: return -1;
  }
}

// The kind holding each of Kinds (the branches of a CASE, the arguments of COALESCE).
TValueKind Widest(const std::vector<TValueKind>& Kinds) {
  // NULLs are skipped, so only NULLs give Null, and any Unknown gives Unknown. For example,
  // Integer and Float give Float; Text 5 and Text 8 give Text 8; Text beside Integer gives
  // Unknown.
  TValueKind R{TValueKind::Null, 0};
  for (const TValueKind& K : Kinds) {
    if (K.Kind == TValueKind::Null) continue;
    if (K.Kind == TValueKind::Unknown) return {};
    if (R.Kind == TValueKind::Null) {
      R = K;
    } else if (K.Kind == TValueKind::Text || R.Kind == TValueKind::Text) {
      if (K.Kind != R.Kind) return {};  // text beside numbers
      R.Length = std::max(R.Length, K.Length);
    } else {
      R.Kind = std::max(R.Kind, K.Kind);  // Integer < BigInteger < Float
    }
  }
  return R;
}

// Booleans are stored as integers; a text column gives a kind only when it has a positive declared
// size.
TValueKind DeclaredKind(const char* Decl) {
  int Size = 0;
  switch (DeclaredFieldType(Decl, &Size)) {
    case ftInteger:
    case ftSmallint:
    case ftBoolean: return {TValueKind::Integer, 0};
    case ftLargeint: return {TValueKind::BigInteger, 0};
    case ftFloat:
    case ftCurrency: return {TValueKind::Float, 0};
    case ftWideString:
      if (Size > 0) return {TValueKind::Text, Size};
      return {};
    default: return {};
  }
}

// The kind comes from the value the parameter holds now: 3000000000 gives BigInteger. A missing or
// binary-typed parameter gives Unknown; a string gives Text with its length in UTF-16 units.
TValueKind ParamKind(const TParams& Params, const std::string& Name) {
  const TParam* Param = Params.FindParam(Utf8ToString(Name));
  if (!Param || IsBinaryType(Param->DataType())) return {};
  const Variant& V = Param->Value();
  switch (V.VType()) {
    case varEmpty:
    case varNull: return {TValueKind::Null, 0};
    case varBoolean:
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: {
      const long long N = V.AsInt64();
      return {N >= INT32_MIN && N <= INT32_MAX ? TValueKind::Integer : TValueKind::BigInteger, 0};
    }
    case varSingle:
    case varDouble:
    case varCurrency: return {TValueKind::Float, 0};
    default:
      if (V.IsString()) return {TValueKind::Text, static_cast<int>(V.StringRef().size())};
      return {};
  }
}

}  // namespace

bool StatementKindsOn() {
  return GStatementKinds;
}
void SetStatementKinds(bool On) {
  GStatementKinds = On;
}

// Every column starts at -1, which means its kind is not told; only a statement starting with
// SELECT is analysed further.
void TStatementKinds::Analyse(sqlite3* Db, const std::string& Sql, sqlite3_stmt* Stmt) {
  FNodes.clear();
  FRefs.clear();
  const int Columns = sqlite3_column_count(Stmt);
  FRootOf.assign(Columns, -1);
  std::vector<TSqlToken> Tokens;
  if (!LexSql(Sql, Tokens) || Tokens[0].Type != TSqlToken::Word || Tokens[0].Text != "SELECT")
    return;
  size_t From = std::string::npos, Tail = Sql.size();
  // Only top-level words count. A compound or WINDOW stops the analysis. From is the first
  // top-level FROM, and Tail the first ORDER or LIMIT, so the probe keeps FROM through GROUP BY
  // but not ordering or limits.
  for (const TSqlToken& Tok : Tokens) {
    if (Tok.Depth != 0 || Tok.Type != TSqlToken::Word) continue;
    if (Tok.Text == "UNION" || Tok.Text == "INTERSECT" || Tok.Text == "EXCEPT" ||
        Tok.Text == "WINDOW")
      return;  // a compound's columns take the kinds of several selects
    if (Tok.Text == "FROM" && From == std::string::npos) From = Tok.Start;
    if ((Tok.Text == "ORDER" || Tok.Text == "LIMIT") && Tail == Sql.size()) Tail = Tok.Start;
  }
  // The select list's items: an expression with its alias, or nothing that can be told.
  struct TItem {
    int Root = -1;
    std::string Name;  // the alias, or the expression as written
  };
  std::vector<TItem> Items;
  std::vector<std::string> Refs;
  // Token 0 is SELECT.
  size_t P = 1;
  if (Tokens[P].Type == TSqlToken::Word &&
      (Tokens[P].Text == "DISTINCT" || Tokens[P].Text == "ALL"))
    ++P;
  // An item ends at the sentinel, at the FROM, or at a top-level comma.
  auto EndsItem = [From](const TSqlToken& T) {
    return T.Type == TSqlToken::End || T.Start == From ||
           (T.Depth == 0 && T.Type == TSqlToken::Op && T.Text == ",");
  };
  while (Tokens[P].Type != TSqlToken::End) {
    TExprReader Reader(Tokens, P, FNodes, Refs, Sql);
    TItem Item;
    Item.Root = Reader.Read();
    size_t Q = Reader.Pos();
    // Without an alias, the item's name is its expression as written, e.g. "a + 1".
    if (!Reader.Failed && Q > P)
      Item.Name = Sql.substr(Tokens[P].Start, Tokens[Q - 1].Stop - Tokens[P].Start);
    // AS is optional. A following word other than FROM, a quoted name or a string is the alias; a
    // word is taken from Sql because its token text was uppercased.
    if (Tokens[Q].Type == TSqlToken::Word && Tokens[Q].Text == "AS") ++Q;
    if ((Tokens[Q].Type == TSqlToken::Word && Tokens[Q].Text != "FROM") ||
        Tokens[Q].Type == TSqlToken::Name || Tokens[Q].Type == TSqlToken::Str) {
      Item.Name = Tokens[Q].Type == TSqlToken::Word
                      ? Sql.substr(Tokens[Q].Start, Tokens[Q].Stop - Tokens[Q].Start)
                      : Tokens[Q].Text;
      ++Q;
    }
    // An item read in part (a star, an unknown construct) tells nothing.
    if (Reader.Failed || !EndsItem(Tokens[Q])) Item.Root = -1;
    while (!EndsItem(Tokens[Q])) ++Q;
    Items.push_back(std::move(Item));
    if (Tokens[Q].Start == From || Tokens[Q].Type == TSqlToken::End) break;
    P = Q + 1;
  }
  // The references' declared kinds: SQLite tells them for a statement selecting them alone
  // from the same tables.
  FRefs.assign(Refs.size(), TValueKind());
  // "SELECT a*2, b FROM t WHERE x ORDER BY a" yields the probe "SELECT a, b FROM t WHERE x ". If
  // the probe fails to prepare, or its column count differs, the references stay Unknown.
  if (!Refs.empty() && From != std::string::npos) {
    std::string Probe = "SELECT ";
    for (size_t I = 0; I < Refs.size(); ++I) Probe += (I ? ", " : "") + Refs[I];
    Probe += " " + Sql.substr(From, Tail - From);
    sqlite3_stmt* Select = nullptr;
    if (sqlite3_prepare_v2(Db, Probe.c_str(), -1, &Select, nullptr) == SQLITE_OK && Select &&
        sqlite3_column_count(Select) == static_cast<int>(Refs.size()))
      for (size_t I = 0; I < Refs.size(); ++I)
        FRefs[I] = DeclaredKind(sqlite3_column_decltype(Select, static_cast<int>(I)));
    // Finalizing a null statement does nothing, so this also covers a failed prepare.
    sqlite3_finalize(Select);
  }
  // A result column is named by its alias or its expression's text: one item, one column.
  for (int I = 0; I < Columns; ++I) {
    const char* Name = sqlite3_column_name(Stmt, I);
    if (!Name) continue;
    int Same = 0;
    for (int J = 0; J < Columns; ++J) {
      const char* Other = sqlite3_column_name(Stmt, J);
      Same += Other && std::strcmp(Other, Name) == 0;
    }
    int Found = -1, Matches = 0;
    for (size_t J = 0; J < Items.size(); ++J)
      if (Items[J].Name == Name) {
        Found = Items[J].Root;
        ++Matches;
      }
    if (Same == 1 && Matches == 1) FRootOf[I] = Found;
  }
}

// Evaluated on each call, because parameter values can change between runs.
TValueKind TStatementKinds::KindOf(int Column, const TParams& Params) const {
  if (Column < 0 || Column >= static_cast<int>(FRootOf.size()) || FRootOf[Column] < 0) return {};
  return Eval(FRootOf[Column], Params);
}

TValueKind TStatementKinds::Eval(int Node, const TParams& Params) const {
  if (Node < 0) return {};  // a part that was not read
  const TNode& N = FNodes[Node];
  std::vector<TValueKind> A;
  A.reserve(N.Args.size());
  // Arguments are evaluated first, and the node's rule then combines their kinds.
  for (int Arg : N.Args) A.push_back(Eval(Arg, Params));
  auto Any = [&A](TValueKind::TKind Kind) {
    return std::any_of(A.begin(), A.end(), [Kind](const TValueKind& K) { return K.Kind == Kind; });
  };
  const TValueKind Null{TValueKind::Null, 0};
  switch (N.Op) {
    case TNode::Leaf: return N.Kind;
    case TNode::Ref: return FRefs[N.Index];
    case TNode::Param: return ParamKind(Params, N.Name);
    case TNode::Arith:
    case TNode::Modulo: {
      // Text or Unknown operands give Unknown; then NULL wins; then Float; otherwise BigInteger if
      // any operand is one, e.g. Integer + BigInteger gives BigInteger.
      if (Any(TValueKind::Unknown) || Any(TValueKind::Text)) return {};
      if (Any(TValueKind::Null)) return Null;
      if (Any(TValueKind::Float))
        return N.Op == TNode::Arith ? TValueKind{TValueKind::Float, 0} : TValueKind{};
      return {Any(TValueKind::BigInteger) ? TValueKind::BigInteger : TValueKind::Integer, 0};
    }
    case TNode::Negate:
    case TNode::Abs:
      // Negation and ABS keep a number's kind and pass NULL through.
      if (A[0].Kind == TValueKind::Null || IsNumber(A[0])) return A[0];
      return {};
    case TNode::Keep:
    case TNode::First: return A[0];
    case TNode::Concat:
    case TNode::CastText: {
      // The lengths are added: 'ab' || an Integer gives 2 + 11 = 13, and CAST of an Integer AS
      // TEXT gives 11.
      if (Any(TValueKind::Null)) return Null;
      int Length = 0;
      for (const TValueKind& K : A) {
        const int L = PrintedLength(K);
        if (L < 0) return {};
        Length += L;
      }
      return {TValueKind::Text, Length};
    }
    case TNode::Compare: return Any(TValueKind::Null) ? Null : TValueKind{TValueKind::Integer, 0};
    // NULL only when all operands are NULL, since NULL AND 0 gives 0.
    case TNode::Logic:
      return std::all_of(A.begin(), A.end(),
                         [](const TValueKind& K) { return K.Kind == TValueKind::Null; })
                 ? Null
                 : TValueKind{TValueKind::Integer, 0};
    case TNode::CastInteger:
      // A cast to integer is told only for an operand that is already an integer or NULL.
      if (A[0].Kind == TValueKind::Null || A[0].Kind == TValueKind::Integer ||
          A[0].Kind == TValueKind::BigInteger)
        return A[0];
      return {};
    case TNode::Float: return Any(TValueKind::Null) ? Null : TValueKind{TValueKind::Float, 0};
    case TNode::Sum:
      // A sum of 32-bit integers can go beyond 32 bits, so it is BigInteger.
      if (A[0].Kind == TValueKind::Integer) return {TValueKind::BigInteger, 0};
      if (A[0].Kind == TValueKind::Null || IsNumber(A[0])) return A[0];
      return {};
    case TNode::Length:
      return A[0].Kind == TValueKind::Null ? Null : TValueKind{TValueKind::Integer, 0};
    case TNode::Widest: return Widest(A);
    case TNode::SameText:
      if (Any(TValueKind::Null)) return Null;
      return A[0].Kind == TValueKind::Text ? A[0] : TValueKind{};
  }
  return {};
}

}  // namespace SqliteImpl
