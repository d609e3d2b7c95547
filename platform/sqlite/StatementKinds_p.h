// StatementKinds_p.h - the kind of value a result column of no declared type holds, told from
// the statement's own text where it can be, so that opening it need not look at every row.
//
// The column's expression in the top-level select list is read with SQLite's rules for what
// each part yields: arithmetic over integers gives integers and over a real gives reals, "||"
// and CAST AS TEXT give text as long as their operands can print, CAST AS REAL, ROUND, FDIV,
// AVG and TOTAL give reals, COUNT, LENGTH and comparisons integers, SUM the kind of its
// operand (64-bit for integers), COALESCE, IFNULL, IIF, CASE, MIN and MAX the widest of their
// branches; a column reference gives the kind its declaration names (SQLite tells it through a
// statement prepared for the references alone), a parameter the kind of its value. Anything
// else (a subquery, a date, text without a width, a text turned into a number, a function of
// unknown result) is not told: such a column takes its kind from every row's value.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/db/Params.h"

namespace SqliteImpl {

struct TValueKind {
  enum TKind { Unknown, Null, Integer, BigInteger, Float, Text };
  TKind Kind = Unknown;
  int Length = 0;  // Text: the longest text it can hold, in UTF-16 units
};

// One token of an SQL text.
struct TSqlToken {
  enum TType { Word, Name, Str, Int, Real, Param, Op, Other, End };
  TType Type = End;
  std::string Text;  // Word: upper case; Name and Str: unquoted; Param: its name; Op: itself
  size_t Start = 0, Stop = 0;  // the token's bytes in the text
  int Depth = 0;     // parentheses around it
  int Length = 0;    // Str: UTF-16 units
};

// The tokens of Sql, skipping blanks and comments, ending with an End token; false when a
// quote or comment is not closed.
bool LexSql(const std::string& Sql, std::vector<TSqlToken>& Out);

class TStatementKinds {
public:
  // Reads the select list of Sql, the text Stmt was prepared from on Db.
  void Analyse(sqlite3* Db, const std::string& Sql, sqlite3_stmt* Stmt);
  // What result column Column holds with Params bound, Unknown when the text cannot tell.
  TValueKind KindOf(int Column, const TParams& Params) const;

  struct TNode {
    enum TOp { Leaf, Ref, Param, Arith, Modulo, Concat, Negate, Keep, Compare, Logic,
               CastInteger, CastText, Float, Sum, Abs, Length, Widest, First, SameText };
    TOp Op = Leaf;
    TValueKind Kind;         // Leaf
    int Index = 0;           // Ref: into FRefs
    std::string Name;        // Param
    std::vector<int> Args;   // operands, by index into FNodes
  };

private:
  std::vector<TNode> FNodes;
  std::vector<int> FRootOf;          // by result column: its expression's node, or -1
  std::vector<TValueKind> FRefs;     // the declared kinds of the column references

  TValueKind Eval(int Node, const TParams& Params) const;
};

// Whether columns of no declared type take their kind from the statement where it tells it;
// off (VORENTA_STATEMENT_KINDS=0), every row's value decides, the general path.
bool StatementKindsOn();
void SetStatementKinds(bool On);

}  // namespace SqliteImpl
