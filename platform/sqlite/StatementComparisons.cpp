// StatementComparisons.cpp - the comparisons of a statement's text: the columns it compares
// with a parameter, and the columns deciding which rows it takes. A plain scan of the text, run
// whenever a statement is set; words are ASCII (a byte beyond is no part of a word).
#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/sqlite/ADODB_p.h"

using SqliteImpl::TParamLink;

// Named, so that its helpers meet no others of the same name in one compiler run.
namespace statement_comparisons {

constexpr size_t None = std::string_view::npos;

bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsWord(char C) { return IsLetter(C) || IsDigit(C); }
bool IsSpace(char C) { return C == ' ' || (C >= '\t' && C <= '\r'); }

// The statement's text, read past its end as a zero.
class TText {
public:
  explicit TText(std::string_view Text) : FText(Text) {}
  size_t Size() const { return FText.size(); }
  char operator[](size_t I) const { return I < FText.size() ? FText[I] : '\0'; }
  std::string Part(size_t From, size_t To) const { return std::string(FText.substr(From, To - From)); }

  size_t WordEnd(size_t I) const {
    while (IsWord((*this)[I])) ++I;
    return I;
  }
  size_t SpaceEnd(size_t I) const {
    while (IsSpace((*this)[I])) ++I;
    return I;
  }
  // A word at I, and the word after it when a point and a word follow ("alias.COLUMN"): the
  // start of the last of them (in Start) and the end. Words start with Begins.
  size_t Qualified(size_t I, bool (*Begins)(char), size_t& Start) const {
    Start = I;
    const size_t End = WordEnd(I);
    if ((*this)[End] != '.' || !Begins((*this)[End + 1])) return End;
    Start = End + 1;
    return WordEnd(End + 1);
  }
  // A comparison's operator at I ("<>", "<=", ">=", "!=", "=", "<", ">"): its end, or None.
  size_t Operator(size_t I) const {
    const char C = (*this)[I], Next = (*this)[I + 1];
    if (C == '<') return Next == '>' || Next == '=' ? I + 2 : I + 1;
    if (C == '>') return Next == '=' ? I + 2 : I + 1;
    if (C == '!') return Next == '=' ? I + 2 : None;
    return C == '=' ? I + 1 : None;
  }
  // Whether the word "Upper" (in capitals) stands at I in any case, no word character beside it.
  bool WordAt(size_t I, std::string_view Upper) const {
    if (I > 0 && IsWord((*this)[I - 1])) return false;
    for (size_t K = 0; K < Upper.size(); ++K)
      if (std::toupper(static_cast<unsigned char>((*this)[I + K])) != Upper[K]) return false;
    return !IsWord((*this)[I + Upper.size()]);
  }

private:
  std::string_view FText;
};

// "COLUMN = :PARAM" with its column word at W (perhaps "alias.COLUMN"): the link and its end.
size_t ColumnFirstAt(const TText& T, size_t W, TParamLink& Link) {
  if (!IsWord(T[W])) return None;
  size_t Column;
  const size_t ColumnEnd = T.Qualified(W, IsWord, Column);
  size_t I = T.SpaceEnd(ColumnEnd);
  if (T[I] != '=') return None;
  I = T.SpaceEnd(I + 1);
  if (T[I] != ':' || !IsWord(T[I + 1])) return None;
  const size_t End = T.WordEnd(I + 1);
  Link = {T.Part(Column, ColumnEnd), T.Part(I + 1, End)};
  return End;
}

// ":PARAM = COLUMN" from its colon at P: the link and its end.
size_t ParamFirstAt(const TText& T, size_t P, TParamLink& Link) {
  if (T[P] != ':' || !IsWord(T[P + 1])) return None;
  const size_t ParamEnd = T.WordEnd(P + 1);
  size_t I = T.SpaceEnd(ParamEnd);
  if (T[I] != '=') return None;
  I = T.SpaceEnd(I + 1);
  if (!IsWord(T[I])) return None;
  size_t Column;
  const size_t End = T.Qualified(I, IsWord, Column);
  Link = {T.Part(Column, End), T.Part(P + 1, ParamEnd)};
  return End;
}

// An operand of a comparison at I: a parameter, a column (perhaps after a table name or alias)
// or a number; a number after the operator may have a minus. Its end, or None.
size_t OperandAt(const TText& T, size_t I, bool Second) {
  size_t Start;
  if (T[I] == ':') return IsLetter(T[I + 1]) ? T.Qualified(I + 1, IsLetter, Start) : None;
  if (IsLetter(T[I])) return T.Qualified(I, IsLetter, Start);
  if (Second && T[I] == '-') ++I;
  if (!IsDigit(T[I])) return None;
  while (IsWord(T[I]) || T[I] == '.') ++I;
  return I;
}

// "A op B" from P: both operands and the end.
size_t ComparisonAt(const TText& T, size_t P, std::string& First, std::string& Second) {
  const size_t FirstEnd = OperandAt(T, P, false);
  if (FirstEnd == None) return None;
  const size_t Op = T.Operator(T.SpaceEnd(FirstEnd));
  if (Op == None) return None;
  const size_t SecondStart = T.SpaceEnd(Op);
  const size_t End = OperandAt(T, SecondStart, true);
  if (End == None) return None;
  First = T.Part(P, FirstEnd);
  Second = T.Part(SecondStart, End);
  return End;
}

// A column compared through a function of it, "ROUND(AM, 2) = 100", from the function's name at
// P: the column and the end.
size_t WrappedAt(const TText& T, size_t P, std::string& Column) {
  if (!IsLetter(T[P]) || (P > 0 && IsWord(T[P - 1]))) return None;
  const size_t Name = T.WordEnd(P);
  if (T[Name] != '(') return None;
  const size_t ColumnStart = T.SpaceEnd(Name + 1);
  if (!IsLetter(T[ColumnStart])) return None;
  size_t Unused;
  const size_t ColumnEnd = T.Qualified(ColumnStart, IsLetter, Unused);
  size_t I = T.SpaceEnd(ColumnEnd);
  if (T[I] == ',')  // more arguments, none of them in brackets
    do ++I;
    while (I < T.Size() && T[I] != '(' && T[I] != ')');
  if (T[I] != ')') return None;
  const size_t End = T.Operator(T.SpaceEnd(I + 1));
  if (End == None) return None;
  Column = T.Part(ColumnStart, ColumnEnd);
  return End;
}

// The text with each UPDATE's assignments, from SET up to its WHERE or the end, as one space.
std::string WithoutAssignments(const std::string& Sql) {
  const TText T(Sql);
  std::string Out;
  size_t Copied = 0;
  for (size_t P = 0; P < T.Size(); ++P) {
    if (!T.WordAt(P, "SET")) continue;
    size_t X = P + 3;
    while (X < T.Size() && !T.WordAt(X, "WHERE")) ++X;
    Out.append(Sql, Copied, P - Copied).push_back(' ');
    Copied = X;
    P = X - 1;
  }
  return Out.append(Sql, Copied, None);
}

}  // namespace statement_comparisons

std::vector<TParamLink> SqliteImpl::ParamLinks(const std::string& Sql) {
  using namespace statement_comparisons;
  const TText T(Sql);
  std::vector<TParamLink> Links;
  TParamLink Link;
  // A column's word starts the text or follows a character that is no word, point or colon.
  for (size_t P = 0; P < T.Size(); ++P) {
    size_t End = P == 0 ? ColumnFirstAt(T, 0, Link) : None;
    if (End == None && !IsWord(T[P]) && T[P] != '.' && T[P] != ':') End = ColumnFirstAt(T, P + 1, Link);
    if (End == None) continue;
    Links.push_back(Link);
    P = End - 1;
  }
  for (size_t P = 0; P < T.Size(); ++P) {
    const size_t End = ParamFirstAt(T, P, Link);
    if (End == None) continue;
    Links.push_back(Link);
    P = End - 1;
  }
  return Links;
}

std::vector<std::string> SqliteImpl::MembershipNames(const std::string& Sql) {
  using namespace statement_comparisons;
  // An UPDATE's assignments up to its WHERE are no comparisons (a subquery's own WHERE is).
  const std::string Compared = WithoutAssignments(Sql);
  const TText T(Compared);
  std::vector<std::string> Names;
  auto Add = [&Names](std::string Operand) {
    if (Operand.empty() || Operand[0] == ':' || Operand[0] == '-' ||
        std::isdigit(static_cast<unsigned char>(Operand[0])))
      return;
    Operand = Operand.substr(Operand.find('.') + 1);
    std::string Upper = Operand;
    for (char& C : Upper) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    if (Upper == "TRUE" || Upper == "FALSE" || Upper == "NULL") return;
    if (std::find(Names.begin(), Names.end(), Upper) == Names.end()) Names.push_back(Upper);
  };
  std::string First, Second;
  for (size_t P = 0; P < T.Size(); ++P) {
    const size_t End = ComparisonAt(T, P, First, Second);
    if (End == None) continue;
    Add(First);
    Add(Second);
    P = End - 1;
  }
  for (size_t P = 0; P < T.Size(); ++P) {
    const size_t End = WrappedAt(T, P, First);
    if (End == None) continue;
    Add(First);
    P = End - 1;
  }
  return Names;
}
