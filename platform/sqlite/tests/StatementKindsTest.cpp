// Tests of the field a result column of no declared type takes from the statement's text, of
// the values that later do not fit it, and of that rule against the general one (every row's
// value decides) over generated expressions and stored values.
#include "platform/sqlite/ADODB.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/sqlite/SqlFunctions_p.h"
#include "platform/sqlite/StatementKinds_p.h"
#include "platform/sqlite/tests/SqliteFileFixture.h"

namespace {

// Puts the switch back as the suite's environment set it.
struct TStatementKindsBack {
  bool Was = SqliteImpl::StatementKindsOn();
  ~TStatementKindsBack() { SqliteImpl::SetStatementKinds(Was); }
};

class StatementKinds : public SqliteFileFixture {
protected:
  void SetUp() override {
    MakeFile("vorenta_statementkinds",
             "CREATE TABLE R (ID INTEGER PRIMARY KEY, NM VARCHAR(20), QTY INTEGER, PRICE CURRENCY,"
             " T TEXT, DT DATETIME, L VARCHAR(300), BIG BIGINT);"
             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 600) "
             "INSERT INTO R SELECT I, 'n' || I, I % 7, I * 10, 't', '2024-01-02', 'l', I FROM N;");
  }
  std::unique_ptr<TADOQuery> Make(const std::string& Sql) {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Conn.get());
    Q->SQL()->SetText(Utf8ToString(Sql));
    return Q;
  }

  TStatementKindsBack Back;
};

// What the text tells, and what it leaves to the rows: an expression over declared columns,
// literals and parameters takes SQLite's result kind; anything else every row's value.
TEST_F(StatementKinds, TheTextTellsTheFieldWhereItCan) {
  SqliteImpl::SetStatementKinds(true);
  const struct {
    const char* Expr;
    TFieldType Type;
    int Size;       // of a text field
    bool Told;      // by the statement
  } Cases[] = {
      {"PRICE * 1", ftFloat, 0, true},  // a currency of whole numbers is still a fraction field
      {"ID * 2", ftInteger, 0, true},
      {"QTY + 5000000000", ftLargeint, 0, true},
      {"BIG - QTY", ftLargeint, 0, true},
      {"-QTY % 3", ftInteger, 0, true},
      {"QTY / 2", ftInteger, 0, true},  // SQLite divides integers as integers
      {"QTY / 2.0", ftFloat, 0, true},
      {"ROUND(QTY, 2)", ftFloat, 0, true},
      {"FDIV(QTY, 3)", ftFloat, 0, true},
      {"CAST(QTY AS REAL)", ftFloat, 0, true},
      {"COUNT(*)", ftInteger, 0, true},
      {"SUM(QTY)", ftLargeint, 0, true},
      {"SUM(PRICE)", ftFloat, 0, true},
      {"AVG(QTY)", ftFloat, 0, true},
      {"MAX(ID)", ftInteger, 0, true},
      {"COALESCE(PRICE, 0)", ftFloat, 0, true},
      {"IIF(QTY > 1, 1, 2.5)", ftFloat, 0, true},
      {"CASE WHEN QTY > 2 THEN 'many' ELSE NM END", ftWideString, 255, true},
      {"QTY > 3 AND ID < 5", ftInteger, 0, true},
      {"NM LIKE 'n1%'", ftInteger, 0, true},
      {"LENGTH(NM)", ftInteger, 0, true},
      {"UPPER(NM) || '-' || ID", ftWideString, 255, true},
      {"L || L", ftWideString, 600, true},
      {"L || ID || BIG", ftWideString, 331, true},  // numbers print in 11 and 20 characters
      {"L || (PRICE * 1.5)", ftWideString, 324, true},  // a real in 24 at most
      {"UPPER(NM) COLLATE RU || L", ftWideString, 320, true},
      {"CAST(QTY AS TEXT)", ftWideString, 255, true},
      {"\"NM\" || 'ж'", ftWideString, 255, true},
      {"NULL + QTY", ftFloat, 0, true},  // always empty
      // Left to the rows.
      {"PRICE % 3", ftInteger, 0, false},
      {"T || 'x'", ftWideString, 255, false},    // text of no width
      {"DT || ''", ftWideString, 255, false},    // a date column
      {"REPLACE(NM, 'n', 'm')", ftWideString, 255, false},
      {"QTY IN (1, 2)", ftInteger, 0, false},
      {"(SELECT MAX(ID) FROM R)", ftInteger, 0, false},
      {"CAST(PRICE AS INTEGER)", ftInteger, 0, false},
      {"1 + CAST(QTY AS BLOB)", ftInteger, 0, false},  // a part not told ends at FROM
      {"NM || PRICE * 1.5", ftFloat, 0, false},  // "||" binds first: text turned into a number
      {"NM || (PRICE * 1.5)", ftWideString, 255, true},
      {"QTY || PRICE", ftWideString, 255, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Expr);
    auto Q = Make(std::string("SELECT ") + C.Expr + " FROM R");
    Q->Open();
    ASSERT_EQ(Q->FieldCount(), 1);
    TField* Field = Q->Fields()->Fields(0);
    EXPECT_EQ(Field->DataType(), C.Type);
    if (C.Type == ftWideString) {
      EXPECT_EQ(Field->Size(), C.Size);
    }
    EXPECT_EQ(Q->TypedByStatement(1), C.Told);
  }
}

// An alias, a parameter and a subquery in the FROM: the select list is matched to the result's
// columns by name, and a parameter gives the kind of the value bound when the query first runs.
TEST_F(StatementKinds, AliasesParametersAndSubqueries) {
  SqliteImpl::SetStatementKinds(true);
  auto Q = Make("SELECT t.*, t.Q2 * 2 AS Q4, (t.QTY * :X) / 100 AS AMX, :S || t.NM \"S N\", "
                "t.PRICE * 1 FROM (SELECT R.*, QTY * 2 AS Q2 FROM R WHERE ID < :TOP) t "
                "ORDER BY t.ID");
  Q->Parameters()->ParamByName(u"X")->SetValue(Variant(2.5));
  Q->Parameters()->ParamByName(u"S")->SetValue(Variant(u"abc"));
  Q->Parameters()->ParamByName(u"TOP")->SetValue(Variant(400));
  Q->Open();
  const struct {
    const char16_t* Name;
    TFieldType Type;
    bool Told;
  } Fields[] = {{u"Q2", ftInteger, false},  // an expression of the subquery: its rows
                {u"Q4", ftInteger, false},
                {u"AMX", ftFloat, true},
                {u"S N", ftWideString, true},
                {u"t.PRICE * 1", ftFloat, true}};
  for (const auto& F : Fields) {
    SCOPED_TRACE(StringToUtf8(F.Name));
    TField* Field = Q->FieldByName(F.Name);
    EXPECT_EQ(Field->DataType(), F.Type);
    EXPECT_EQ(Q->TypedByStatement(Field->FieldNo()), F.Told);
  }
  EXPECT_EQ(Q->RecordCount(), 399);
  EXPECT_LT(Q->RowsRead(), 399) << "read on demand";
  ASSERT_TRUE(Q->Locate(u"ID", Variant(10), TLocateOptions()));
  EXPECT_DOUBLE_EQ(Q->FieldByName(u"AMX")->AsFloat(), 3 * 2.5 / 100);
  EXPECT_EQ(Q->FieldByName(u"S N")->AsString(), u"abcn10");
  // A later run with a parameter of another kind keeps the field; what it cannot hold is told.
  Q->Parameters()->ParamByName(u"X")->SetValue(Variant(u"много"));
  Q->Requery();
  EXPECT_EQ(Q->FieldByName(u"AMX")->DataType(), ftFloat);
}

// A value that does not fit the field the text decided is read as empty and told, as a stored
// value its field cannot hold is: text or a fraction in an integer, an integer past 32 bits; an
// overflow to infinity is told by the huge number it came from. A text longer than the decided
// width is shown whole.
TEST_F(StatementKinds, AValueTheDecidedFieldCannotHoldIsTold) {
  SqliteImpl::SetStatementKinds(true);
  Exec("UPDATE R SET QTY = 'abc' WHERE ID = 500; UPDATE R SET QTY = 2.5 WHERE ID = 510;"
       "UPDATE R SET QTY = 5000 WHERE ID = 520; UPDATE R SET PRICE = 1e300 WHERE ID = 530;"
       "UPDATE R SET NM = replace(printf('%.300c', '*'), '*', 'ж') WHERE ID = 540;");
  const struct {
    const char* Expr;
    int BadId;
    TStoredValueKind Stored;
  } Cases[] = {
      {"COALESCE(QTY, 0)", 500, TStoredValueKind::Text},
      {"QTY * 3", 510, TStoredValueKind::OutOfRange},
      {"QTY * 1000000", 520, TStoredValueKind::OutOfRange},
      {"PRICE * PRICE", 530, TStoredValueKind::Huge},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Expr);
    auto Q = Make(std::string("SELECT ID, ") + C.Expr + " AS E FROM R ORDER BY ID");
    Q->Open();
    ASSERT_TRUE(Q->TypedByStatement(2));
    ASSERT_TRUE(Q->Locate(u"ID", Variant(C.BadId), TLocateOptions()));
    EXPECT_TRUE(Q->FieldByName(u"E")->IsNull());
    const auto& Faults = Q->StoredValueFaults();
    EXPECT_TRUE(std::any_of(Faults.begin(), Faults.end(), [&C](const TStoredValueFault& F) {
      return F.Stored == C.Stored;
    }));
    ASSERT_TRUE(Q->Locate(u"ID", Variant(C.BadId + 1), TLocateOptions()));
    EXPECT_FALSE(Q->FieldByName(u"E")->IsNull());
  }
  auto Q = Make("SELECT ID, NM || '' AS E FROM R ORDER BY ID");
  Q->Open();
  EXPECT_EQ(Q->FieldByName(u"E")->Size(), 255);
  ASSERT_TRUE(Q->Locate(u"ID", Variant(540), TLocateOptions()));
  EXPECT_EQ(Q->FieldByName(u"E")->AsString().size(), 300u);
}

// The general path decides once too: a later run whose values its field cannot hold tells them.
TEST_F(StatementKinds, TheRowsDecideOnceAndLaterValuesAreChecked) {
  SqliteImpl::SetStatementKinds(false);
  auto Q = Make("SELECT ID, QTY * 2 AS E FROM R WHERE ID < :TOP ORDER BY ID");
  Q->Parameters()->ParamByName(u"TOP")->SetValue(Variant(100));
  Q->Open();
  EXPECT_EQ(Q->FieldByName(u"E")->DataType(), ftInteger);
  EXPECT_FALSE(Q->TypedByStatement(2));
  Exec("UPDATE R SET QTY = 2.25 WHERE ID = 50");
  Q->Requery();
  ASSERT_TRUE(Q->Locate(u"ID", Variant(50), TLocateOptions()));
  EXPECT_TRUE(Q->FieldByName(u"E")->IsNull());
  ASSERT_FALSE(Q->StoredValueFaults().empty());
  EXPECT_EQ(Q->StoredValueFaults()[0].Stored, TStoredValueKind::OutOfRange);
}

// ---------------------------------------------------------------------------------------------
// Both rules over generated expressions and stored values
// ---------------------------------------------------------------------------------------------

// The columns of the generated table, with the values a cell may hold.
const char* const GenColumns[] = {"I", "B", "F", "C", "S", "W", "T", "D", "Z"};
const char* const GenDecl = "CREATE TABLE G (ID INTEGER PRIMARY KEY, I INTEGER, B BIGINT, F REAL,"
                            " C CURRENCY, S VARCHAR(8), W VARCHAR(300), T TEXT, D DATETIME,"
                            " Z BOOLEAN)";

std::string FitValue(const std::string& Column, std::mt19937& R) {
  const int N = static_cast<int>(R() % 2001) - 1000;
  if (Column == "I" || Column == "Z") return std::to_string(Column == "Z" ? N & 1 : N);
  if (Column == "B") return std::to_string(5000000000LL + N);
  if (Column == "F" || Column == "C")
    return R() % 2 ? std::to_string(N) : std::to_string(N) + ".25";
  if (Column == "S") return R() % 2 ? "'ab'" : "'слово'";
  if (Column == "W")
    return "replace(printf('%." + std::to_string(R() % 300) + "c', '*'), '*', 'ж')";
  if (Column == "T") return "'t" + std::to_string(N) + "'";
  return "'2024-01-0" + std::to_string(1 + R() % 9) + "'";
}

std::string BadValue(std::mt19937& R) {
  static const char* const Values[] = {"'abc'", "'12'", "2.5", "5000000000", "1e300", "x'01'",
                                       "''", "'abcdefghijkl'", "1e400", "3.0"};
  return Values[R() % std::size(Values)];
}

class TExprGen {
public:
  explicit TExprGen(std::mt19937& R) : R(R) {}
  std::string Expr(int Depth) {
    if (Depth <= 0 || R() % 4 == 0) return Leaf();
    auto E = [&] { return Expr(Depth - 1); };
    switch (R() % 22) {
      case 0: case 1: return "(" + E() + " + " + E() + ")";
      case 2: return "(" + E() + " - " + E() + ")";
      case 3: case 4: return "(" + E() + " * " + E() + ")";
      case 5: return "(" + E() + " / " + E() + ")";
      case 6: return "(" + E() + " % " + E() + ")";
      case 7: return "(" + E() + " || " + E() + ")";
      case 8: return "(" + E() + (R() % 2 ? " < " : " = ") + E() + ")";
      case 9: return "(- " + E() + ")";
      case 10: {
        static const char* const Types[] = {"INTEGER", "REAL", "TEXT", "VARCHAR(5)", "NUMERIC"};
        return "CAST(" + E() + " AS " + Types[R() % std::size(Types)] + ")";
      }
      case 11: return "ROUND(" + E() + ", 2)";
      case 12: return "ABS(" + E() + ")";
      case 13: return std::string(R() % 2 ? "COALESCE(" : "IFNULL(") + E() + ", " + E() + ")";
      case 14: return "NULLIF(" + E() + ", " + E() + ")";
      case 15: return "IIF(" + E() + ", " + E() + ", " + E() + ")";
      case 16: return std::string(R() % 2 ? "MAX(" : "MIN(") + E() + ", " + E() + ")";
      case 17: return std::string(R() % 2 ? "LENGTH(" : "UPPER(") + E() + ")";
      case 18: return "SUBSTR(" + E() + ", 1, 3)";
      case 19:
        return "CASE WHEN " + E() + " THEN " + E() + (R() % 2 ? " ELSE " + E() : "") + " END";
      case 20: return "REPLACE(" + E() + ", 'a', 'b')";
      default: return "(" + E() + " IN (1, 2))";
    }
  }

private:
  std::mt19937& R;
  std::string Leaf() {
    switch (R() % 8) {
      case 0: return std::to_string(static_cast<int>(R() % 200) - 50);
      case 1: return R() % 3 ? "2.5" : "5000000000";
      case 2: return R() % 2 ? "'x'" : "NULL";
      case 3: return ":P";
      default: return GenColumns[R() % std::size(GenColumns)];
    }
  }
};

Variant DrawParam(std::mt19937& R) {
  switch (R() % 5) {
    case 0: return Variant(static_cast<int>(R() % 100));
    case 1: return Variant(7000000000LL);
    case 2: return Variant(1.5);
    case 3: return Variant::MakeNull();
    default: return Variant(u"p");
  }
}

void BindRaw(sqlite3_stmt* S, const Variant& V) {
  const int I = sqlite3_bind_parameter_index(S, ":P");
  if (I == 0) return;
  switch (V.VType()) {
    case varInteger: case varInt64: sqlite3_bind_int64(S, I, V.AsInt64()); break;
    case varDouble: sqlite3_bind_double(S, I, V.AsDouble()); break;
    case varNull: sqlite3_bind_null(S, I); break;
    default: sqlite3_bind_text(S, I, "p", 1, SQLITE_STATIC);
  }
}

// One value of the result, as SQLite gives it.
struct TRawValue {
  int Type = SQLITE_NULL;
  std::int64_t Int = 0;
  double Real = 0;
  String Text;
};

bool IntegerKind(TFieldType T) { return T == ftInteger || T == ftLargeint; }

// Whether a field of Type holds Raw as SQLite gives it (NULL and bytes aside).
bool Fits(const TRawValue& V, TFieldType Type) {
  if (Type == ftWideString) return true;
  double Number = 0;
  if (V.Type == SQLITE_INTEGER) {
    return Type != ftInteger || (V.Int >= INT32_MIN && V.Int <= INT32_MAX);
  } else if (V.Type == SQLITE_FLOAT) {
    Number = V.Real;
  } else if (V.Type == SQLITE_TEXT) {
    std::string Utf8 = StringToUtf8(V.Text);
    char* End = nullptr;
    Number = std::strtod(Utf8.c_str(), &End);
    if (Utf8.empty() || *End || Utf8.find_first_of("xXnNiI") != std::string::npos) return false;
  } else {
    return false;
  }
  if (!std::isfinite(Number)) return false;
  if (!IntegerKind(Type)) return true;
  const double Limit = Type == ftInteger ? 2147483648.0 : 9223372036854775808.0;
  return Number == std::trunc(Number) && Number >= -Limit && Number < Limit;
}

// The field the general rule gives values of these kinds: text, then a fraction, then integers.
TFieldType RowsRule(const std::vector<TRawValue>& Values, int& Size) {
  bool Text = false, Real = false, Int = false, Big = false, Bytes = false;
  Size = 255;
  for (const TRawValue& V : Values) {
    Bytes |= V.Type == SQLITE_BLOB;
    Text |= V.Type == SQLITE_TEXT;
    Real |= V.Type == SQLITE_FLOAT;
    Int |= V.Type == SQLITE_INTEGER;
    Big |= V.Type == SQLITE_INTEGER && (V.Int < INT32_MIN || V.Int > INT32_MAX);
    if (V.Type == SQLITE_TEXT) Size = std::max(Size, static_cast<int>(V.Text.size()));
  }
  if (Text) return ftWideString;
  if (Bytes && !Real && !Int) return ftBlob;  // bytes alone
  if (Real) return ftFloat;
  if (Int) return Big ? ftLargeint : ftInteger;
  return ftFloat;
}

struct TOpened {
  bool Failed = false;
  TFieldType Type = ftUnknown;
  int Size = 0;
  bool Told = false;
  std::vector<Variant> Values;
  std::vector<String> Texts;
  bool Faults = false;
};

TOpened OpenWith(TADOConnection* Conn, const std::string& Sql, const Variant& Param,
                 bool Statement) {
  SqliteImpl::SetStatementKinds(Statement);
  TOpened O;
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn);
  Q.SQL()->SetText(Utf8ToString(Sql));
  if (TParam* P = Q.Parameters()->FindParam(u"P")) P->SetValue(Param);
  try {
    Q.Open();
    TField* E = Q.FieldByName(u"E");
    O.Type = E->DataType();
    O.Size = E->Size();
    O.Told = Q.TypedByStatement(E->FieldNo());
    for (Q.First(); !Q.Eof(); Q.Next()) {
      O.Values.push_back(E->Value());
      O.Texts.push_back(E->IsNull() ? String() : E->AsString());
    }
    O.Faults = !Q.StoredValueFaults().empty();
  } catch (const Exception&) {
    O.Failed = true;
  }
  return O;
}

// Both rules agree wherever the rows' values show the statement's kind; where they differ, the
// values the statement's field cannot hold are told, read as empty and nothing else changes.
TEST_F(StatementKinds, GeneratedExpressionsAgreeWithTheRowsRule) {
  const TGeneratorRun Run = GeneratorRun("STATEMENT_KINDS", 1500);
  std::mt19937 R(Run.Seed);
  Exec("PRAGMA synchronous = OFF");  // the table is written anew every 50 cases
  SqliteImpl::RegisterSqlFunctions(Raw);  // the oracle rounds as the queries do
  Exec(GenDecl);
  std::map<std::string, int> Tally;
  for (int Case = 0; Case < Run.Cases; ++Case) {
    // A fresh table every 50 cases: as another program left it, some values unfit.
    if (Case % 50 == 0) {
      const double Bad = R() % 2 ? 0.0 : 0.15;
      Exec("DELETE FROM G");
      std::string Sql;
      for (int Row = 1; Row <= 12; ++Row) {
        Sql += "INSERT INTO G VALUES (" + std::to_string(Row);
        for (const char* Col : GenColumns) {
          const double Draw = (R() % 1000) / 1000.0;
          Sql += ", " + (Draw < 0.1 ? "NULL" : Draw < 0.1 + Bad ? BadValue(R) : FitValue(Col, R));
        }
        Sql += ");";
      }
      Exec(Sql);
    }
    TExprGen Gen(R);
    std::string Expr = Gen.Expr(3);
    // A column by itself takes its declared field: "+" makes it an expression passing it on.
    if (std::find(std::begin(GenColumns), std::end(GenColumns), Expr) != std::end(GenColumns))
      Expr = "+" + Expr;
    const bool Aggregate = R() % 6 == 0;
    static const char* const Aggregates[] = {"SUM", "TOTAL", "AVG", "COUNT", "MIN", "MAX"};
    const std::string Sql =
        Aggregate ? std::string("SELECT ") + Aggregates[R() % std::size(Aggregates)] + "(" + Expr +
                        ") AS E FROM G WHERE ID <= " + std::to_string(R() % 13)
                  : "SELECT ID, " + Expr + " AS E FROM G ORDER BY ID";
    const Variant Param = DrawParam(R);
    SCOPED_TRACE("case " + std::to_string(Case) + ": " + Sql + " with :P = " +
                 StringToUtf8(Param.IsNull() ? String(u"NULL") : Param.AsString()));
    // The oracle: SQLite's own values, read with plain SQL.
    std::vector<TRawValue> Raw;
    bool RawFailed = false;
    {
      sqlite3_stmt* S = nullptr;
      const std::string Plain = "SELECT E FROM (" + Sql + ")";
      ASSERT_EQ(sqlite3_prepare_v2(this->Raw, Plain.c_str(), -1, &S, nullptr), SQLITE_OK);
      BindRaw(S, Param);
      int Rc;
      while ((Rc = sqlite3_step(S)) == SQLITE_ROW) {
        TRawValue V;
        V.Type = sqlite3_column_type(S, 0);
        V.Int = sqlite3_column_int64(S, 0);
        V.Real = sqlite3_column_double(S, 0);
        if (V.Type == SQLITE_TEXT)
          V.Text = Utf8ToString(std::string(reinterpret_cast<const char*>(sqlite3_column_text(S, 0)),
                                            sqlite3_column_bytes(S, 0)));
        Raw.push_back(V);
      }
      RawFailed = Rc != SQLITE_DONE;
      sqlite3_finalize(S);
    }
    const TOpened General = OpenWith(Conn.get(), Sql, Param, false);
    const TOpened Told = OpenWith(Conn.get(), Sql, Param, true);
    ASSERT_EQ(General.Failed, RawFailed);
    ASSERT_EQ(Told.Failed, RawFailed);
    if (RawFailed) continue;
    ASSERT_EQ(General.Values.size(), Raw.size());
    ASSERT_EQ(Told.Values.size(), Raw.size());
    // The general rule, by an oracle of its own.
    int RowsSize = 0;
    ASSERT_EQ(General.Type, RowsRule(Raw, RowsSize));
    if (General.Type == ftWideString) {
      EXPECT_EQ(General.Size, RowsSize);
    }
    ASSERT_FALSE(General.Told);
    if (!Told.Told) {
      ++Tally["left to the rows"];
      EXPECT_EQ(Told.Type, General.Type);
      EXPECT_EQ(Told.Texts, General.Texts);
      continue;
    }
    // Every value the statement's field holds reads as the general field reads it; every other
    // one reads as empty and is told.
    bool Unfit = false;
    for (size_t I = 0; I < Raw.size(); ++I) {
      const TRawValue& V = Raw[I];
      SCOPED_TRACE("row " + std::to_string(I) + ": type " + std::to_string(V.Type) + " " +
                   std::to_string(V.Int) + " " + std::to_string(V.Real) + " " +
                   StringToUtf8(V.Text));
      if (V.Type == SQLITE_NULL || V.Type == SQLITE_BLOB) continue;
      if (!Fits(V, Told.Type)) {
        Unfit = true;
        EXPECT_TRUE(Told.Values[I].IsNull());
        EXPECT_TRUE(Told.Faults);
        continue;
      }
      ASSERT_FALSE(Told.Values[I].IsNull());
      if (Told.Type == ftWideString && General.Type == ftWideString) {
        EXPECT_EQ(Told.Texts[I], General.Texts[I]);
      } else if (Told.Type == ftWideString) {
        ADD_FAILURE() << "a text field where the rows hold numbers";
      } else {  // a number field holds a number read as its kind (an integer as a real)
        const double Number =
            V.Type == SQLITE_INTEGER ? static_cast<double>(V.Int)
            : V.Type == SQLITE_FLOAT ? V.Real
                                     : std::strtod(StringToUtf8(V.Text).c_str(), nullptr);
        EXPECT_DOUBLE_EQ(Told.Values[I].AsDouble(), Number);
      }
    }
    // Where the fields differ, the rows did not show the statement's kind.
    const bool AllEmpty = std::all_of(Raw.begin(), Raw.end(), [](const TRawValue& V) {
      return V.Type == SQLITE_NULL || V.Type == SQLITE_BLOB;
    });
    std::string Why;
    if (Told.Type == General.Type) {
      Why = Told.Type != ftWideString || Told.Size == General.Size ? "same field"
            : Told.Size > General.Size                              ? "text wider than the rows'"
                                                                   : "a text longer than its width";
      if (Why == "a text longer than its width") {
        EXPECT_LT(Told.Size, RowsSize);
      }
    } else if (AllEmpty) {
      Why = "every value empty";
    } else if (Unfit) {
      Why = "values the decided field cannot hold";
    } else if (Told.Type == ftFloat && IntegerKind(General.Type)) {
      Why = "a fraction field over whole numbers";
    } else if (Told.Type == ftLargeint && General.Type == ftInteger) {
      Why = "a 64-bit field over small integers";
    } else if (IntegerKind(Told.Type) && General.Type == ftFloat) {
      // A product past 64 bits inside the expression is a real in SQLite (0 / 3.5e19 is 0.0),
      // and so is a stored text in a number turned into one (ABS('abc') is 0.0): whole numbers
      // all, the values read are the same.
      Why = "an integer field over whole reals";
    } else {
      ADD_FAILURE() << "fields differ: " << Told.Type << " told, " << General.Type
                    << " by the rows";
    }
    ++Tally[Why];
  }
  for (const auto& [Why, Count] : Tally) std::printf("  %5d  %s\n", Count, Why.c_str());
  EXPECT_GT(Run.Cases - Tally["left to the rows"], Run.Cases / 4) << "the text tells too little";
}

}  // namespace
