// Tests of the scan of a statement's comparisons against the regular expressions that say what
// it finds: the same links and names, in the same order, on the application's statements and
// on statements drawn from every character class the scan tells apart.
#include "platform/sqlite/ADODB_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/rtl/tests/GeneratorRun.h"

namespace {

std::vector<std::pair<std::string, std::string>> LinksByRegex(const std::string& Sql) {
  static const std::regex ColumnFirst(R"((?:^|[^\w.:])(?:\w+\.)?(\w+)\s*=\s*:(\w+))");
  static const std::regex ParamFirst(R"(:(\w+)\s*=\s*(?:\w+\.)?(\w+))");
  std::vector<std::pair<std::string, std::string>> Links;
  for (std::sregex_iterator M(Sql.begin(), Sql.end(), ColumnFirst), End; M != End; ++M)
    Links.emplace_back((*M)[1], (*M)[2]);
  for (std::sregex_iterator M(Sql.begin(), Sql.end(), ParamFirst), End; M != End; ++M)
    Links.emplace_back((*M)[2], (*M)[1]);
  return Links;
}

std::vector<std::string> NamesByRegex(const std::string& Sql) {
  static const std::regex Comparison(
      R"((:?[A-Za-z_]\w*(?:\.[A-Za-z_]\w*)?|\d[\w.]*)\s*(?:<>|<=|>=|!=|=|<|>)\s*)"
      R"((:?[A-Za-z_]\w*(?:\.[A-Za-z_]\w*)?|-?\d[\w.]*))");
  // The word boundary before WHERE stands outside the look-ahead: inside one, the library reads
  // the first search's start as a word's start even in the middle of a word ("NOWHERE").
  static const std::regex Assignments(R"(\bSET\b[\s\S]*?(?:\b(?=WHERE\b)|$))", std::regex::icase);
  static const std::regex Wrapped(
      R"(\b[A-Za-z_]\w*\(\s*([A-Za-z_]\w*(?:\.[A-Za-z_]\w*)?)\s*(?:,[^()]*)?\)\s*(?:<>|<=|>=|!=|=|<|>))");
  const std::string Compared = std::regex_replace(Sql, Assignments, " ");
  std::vector<std::string> Names;
  auto Add = [&Names](std::string Operand) {
    if (Operand.empty() || Operand[0] == ':' || Operand[0] == '-' ||
        std::isdigit(static_cast<unsigned char>(Operand[0])))
      return;
    Operand = Operand.substr(Operand.find('.') + 1);
    for (char& C : Operand) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    if (Operand == "TRUE" || Operand == "FALSE" || Operand == "NULL") return;
    if (std::find(Names.begin(), Names.end(), Operand) == Names.end()) Names.push_back(Operand);
  };
  for (std::sregex_iterator M(Compared.begin(), Compared.end(), Comparison), End; M != End; ++M) {
    Add((*M)[1]);
    Add((*M)[2]);
  }
  for (std::sregex_iterator M(Compared.begin(), Compared.end(), Wrapped), End; M != End; ++M)
    Add((*M)[1]);
  return Names;
}

void ExpectAsRegex(const std::string& Sql) {
  std::vector<std::pair<std::string, std::string>> Links;
  for (const SqliteImpl::TParamLink& L : SqliteImpl::ParamLinks(Sql)) Links.emplace_back(L.Column, L.Param);
  EXPECT_EQ(Links, LinksByRegex(Sql)) << Sql;
  EXPECT_EQ(SqliteImpl::MembershipNames(Sql), NamesByRegex(Sql)) << Sql;
}

// Statements of the application's data module, and the shapes around them.
TEST(StatementComparisons, TheApplicationsStatementsAsTheRegularExpressionsReadThem) {
  const char* Statements[] = {
      "SELECT DS_COLOR.*, ID AS ID1\nFROM DS_COLOR\nWHERE ROUND(AM,2)=100\nORDER BY IND, NM COLLATE RU, ID",
      "SELECT * FROM DR_ORD_REC WHERE ORD_TOP_ID=:TID and COLOR_ID<>0 ORDER BY COLOR_ID",
      "SELECT cr1.* FROM DS_COLOR_REC AS cr1, DS_LKM_REC AS lr WHERE cr1.COLOR_ID=:ID "
      "and (lr.ID=cr1.LKM_REC_ID)",
      "UPDATE DS_COLOR_REC SET LKM_REC_ID=:LkmRecID WHERE LKM_TP_ID=1",
      "update DS_COLOR set PRICE1 = (select sum(r.AM * l.PRICE1) from DS_COLOR_REC r, DS_LKM_REC l "
      "where r.COLOR_ID = DS_COLOR.ID and l.ID = r.LKM_REC_ID) where IS_BASE1 = true",
      "SELECT * FROM T WHERE :A = :B OR :C > 5 OR -1 < :D OR 2.5 = :E OR 1e5>=x.y.z",
      "DELETE FROM DR_ORD_TOP WHERE ORD_ID = :ORD_ID AND NOT EXISTS (SELECT 1 FROM DR_ORD_REC r "
      "WHERE r.ORD_TOP_ID=DR_ORD_TOP.TID)",
      "SELECT * FROM DS_LKM_REC WHERE :TP=LKM_TP_ID AND coalesce(PRICE1, 0)!=0 AND "
      "substr( NM , 1, length(:N)) = :N",
      "INSERT INTO DR_ORD (NUM, DT) SELECT max(NUM)+1, :DT FROM DR_ORD WHERE DT>=:FROM",
      "SELECT * FROM T WHERE OFFSET=:A AND RESET=1 AND a.b.c = :P AND f(g(x)) = 1 AND h(x, (1)) = 2",
      "UPDATE T SET A=1, B = C WHERE X=:X; UPDATE U set Y = Z wherever WHERE Q<>R",
      "", ":", "=:", "SET", "a=:b=:c", "x\t=\n:y", "Цвет = :НАЗВ AND цена>0",
  };
  for (const char* Sql : Statements) ExpectAsRegex(Sql);
}

// Statements strung together from pieces of every class the scan tells apart: words (letters,
// digits, underscores, the keywords), points, colons, spaces, the operators, a minus,
// brackets, commas, quotes and bytes beyond ASCII.
TEST(StatementComparisons, DrawnStatementsAsTheRegularExpressionsReadThem) {
  const TGeneratorRun Run = GeneratorRun("VORENTA_COMPARISONS", 3000);
  const char* Pieces[] = {"A",  "cr1", "_x", "ID", "9",   "2.5", "1e5", ".",  ":",  "::", " ",
                          "  ", "\t",  "\n", "=",  "<",   ">",   "!",   "-",  "(",  ")",  ",",
                          "'",  "SET", "set", "WHERE", "where", "Where", "AND", "OFFSET", "*",
                          "Ж",  "\xff", "ROUND(", "x.y", ":P", "<>", ">=", "!="};
  std::mt19937 Random(Run.Seed);
  std::uniform_int_distribution<size_t> Piece(0, std::size(Pieces) - 1), Length(0, 24);
  for (int Case = 0; Case < Run.Cases && !HasFailure(); ++Case) {
    std::string Sql;
    for (size_t N = Length(Random); N > 0; --N) Sql += Pieces[Piece(Random)];
    ExpectAsRegex(Sql);
  }
}

}  // namespace
