// Tests of the SQL functions and the collation registered on every connection.
#include "platform/sqlite/SqlFunctions_p.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test opens a fresh in-memory database and registers the functions on it, so no state passes
// between tests. Scalar and Column turn a statement's result into strings, so every case compares
// text. Scalar returns an error as "error: " and its message instead of failing, which lets a case
// expect one. The rounding test also calls RoundDecimalHalfEven directly. The sum test opens a
// second connection with nothing registered and runs Scalar on it by swapping the Db handle, so
// SQLite's own SUM and TOTAL are the reference.
class SqlFunctions : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(sqlite3_open(":memory:", &Db), SQLITE_OK);
    SqliteImpl::RegisterSqlFunctions(Db);
  }
  void TearDown() override { sqlite3_close(Db); }

  // The first column of the first row as text ("NULL" for null), or "error: <message>".
  std::string Scalar(const std::string& Sql) {
    sqlite3_stmt* Stmt = nullptr;
    // Errors at prepare and at step both come back as text, so a case can expect either kind.
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &Stmt, nullptr) != SQLITE_OK)
      return std::string("error: ") + sqlite3_errmsg(Db);
    std::string Out;
    // Only the first row is read. A statement giving no row, such as CREATE or INSERT, returns the
    // empty string, which the collation test relies on.
    const int Rc = sqlite3_step(Stmt);
    if (Rc == SQLITE_ROW) {
      const auto* Text = sqlite3_column_text(Stmt, 0);
      // sqlite3_column_text gives a null pointer for SQL NULL, so it becomes "NULL" and compares
      // like any other string.
      Out = Text ? reinterpret_cast<const char*>(Text) : "NULL";
    } else if (Rc != SQLITE_DONE) {
      Out = std::string("error: ") + sqlite3_errmsg(Db);
    }
    sqlite3_finalize(Stmt);
    return Out;
  }

  std::vector<std::string> Column(const std::string& Sql) {
    sqlite3_stmt* Stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(Db, Sql.c_str(), -1, &Stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(Db);
    std::vector<std::string> Out;
    // Each value must be non-null text, since the pointer goes straight into a string. Stepping
    // stops at the first result that is not a row, and no error is reported.
    while (sqlite3_step(Stmt) == SQLITE_ROW)
      Out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Stmt, 0)));
    sqlite3_finalize(Stmt);
    return Out;
  }

  sqlite3* Db = nullptr;
};

TEST_F(SqlFunctions, RoundHalvesToEvenOnTheDecimalValue) {
  // 2.675 is stored in binary just below 2.675, yet it must give 2.68, so ties are judged on the
  // decimal value. 2.665 gives 2.66 because the tie goes to the even digit 6.
  struct Case { double In; int Digits; double Out; } Cases[] = {
      {154.5, 0, 154},   {155.5, 0, 156},     {2.5, 0, 2},       {-2.5, 0, -2},
      {3.5, 0, 4},       {0.5, 0, 0},         {1.5, 0, 2},       {0.49999999999999994, 0, 0},
      {2.675, 2, 2.68},  {2.665, 2, 2.66},    {1.005, 2, 1.0},   {0.285, 2, 0.28},
      {0.295, 2, 0.3},   {99.995, 2, 100.0},  {99.996, 2, 100.0}, {12.34565, 4, 12.3456},
      {12.34575, 4, 12.3458}, {0.0001, 2, 0}, {123.456, 5, 123.456}, {-0.4, 0, 0},
      {1e300, 2, 1e300}, {5e-324, 2, 0},      {9.5, 0, 10},      {0.05, 1, 0.0},
  };
  for (const auto& C : Cases) {
    const double Got = SqliteImpl::RoundDecimalHalfEven(C.In, C.Digits);
    EXPECT_EQ(Got, C.Out) << C.In << " to " << C.Digits;
    // EXPECT_EQ treats -0 and 0 as equal, so this check rejects a negative zero, for example from
    // -0.4 rounded to 0 digits.
    EXPECT_FALSE(std::signbit(Got) && Got == 0) << "negative zero from " << C.In;
  }
}

TEST_F(SqlFunctions, RoundInSql) {
  // Rounding gives a real even for an integer argument, so round(7, 0) shows as "7.0".
  EXPECT_EQ(Scalar("SELECT ROUND(154.5)"), "154.0");
  EXPECT_EQ(Scalar("SELECT ROUND(2.675, 2)"), "2.68");
  EXPECT_EQ(Scalar("SELECT ROUND(NULL, 2)"), "NULL");
  EXPECT_EQ(Scalar("SELECT round(7, 0)"), "7.0");
  EXPECT_EQ(Scalar("SELECT ROUND(AM,2)=100 FROM (SELECT 99.999 AS AM)"), "1");
  // Negative digits are an error rather than rounding to tens.
  EXPECT_EQ(Scalar("SELECT ROUND(1.5, -1)"),
            "error: ROUND: the number of decimals must not be negative");
}

TEST_F(SqlFunctions, MidCountsFromOneInUtf16Units) {
  // 'Краска' from 2 for 3 gives "рас" because positions count UTF-16 units, not the two UTF-8
  // bytes each letter takes. The number 12345 is taken as its text. A start past the end or a
  // length of zero gives an empty string.
  struct Case { const char* Sql; const char* Out; } Cases[] = {
      {"SELECT MID('Краска', 2, 3)", "рас"},
      {"SELECT MID('Краска', 4)", "ска"},
      {"SELECT MID('abc', 3, 10)", "c"},
      {"SELECT MID('abc', 5, 1)", ""},
      {"SELECT MID('abc', 1, 0)", ""},
      {"SELECT MID(NULL, 1, 1)", "NULL"},
      {"SELECT MID(12345, 2, 2)", "23"},
      {"SELECT MID('abc', 0, 1)", "error: MID: start must be 1 or greater"},
      {"SELECT MID('abc', 1, -1)", "error: MID: length must not be negative"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Scalar(C.Sql), C.Out) << C.Sql;
}

TEST_F(SqlFunctions, LikeIgnoresCaseForCyrillic) {
  // An underscore matches one letter, not one byte: ten-byte 'Белый' matches five underscores but
  // not four.
  struct Case { const char* Sql; const char* Out; } Cases[] = {
      {"SELECT 'Краска' LIKE 'КРАС%'", "1"},
      {"SELECT 'краска' LIKE '%АСК%'", "1"},
      {"SELECT 'Ёлка' LIKE 'ё%'", "1"},
      {"SELECT 'Ёлка' LIKE 'е%'", "0"},  // case only, not accents
      {"SELECT 'К' LIKE 'к'", "1"},
      {"SELECT 'Белый' LIKE '_е%'", "1"},
      {"SELECT 'Белый' LIKE '_____'", "1"},
      {"SELECT 'Белый' LIKE '____'", "0"},
      {"SELECT 'abc' LIKE 'a%c%'", "1"},
      {"SELECT 'abcbc' LIKE '%bc'", "1"},
      {"SELECT 'abcbd' LIKE '%bc'", "0"},
      {"SELECT '' LIKE '%'", "1"},
      {"SELECT '10%' LIKE '10!%' ESCAPE '!'", "1"},
      {"SELECT '100' LIKE '10!%' ESCAPE '!'", "0"},
      {"SELECT 'a_c' LIKE 'a\\_c' ESCAPE '\\'", "1"},
      {"SELECT 'abc' LIKE 'a\\_c' ESCAPE '\\'", "0"},
      {"SELECT 'abc' LIKE 'abc!' ESCAPE '!'", "0"},
      {"SELECT NULL LIKE 'a'", "NULL"},
      {"SELECT 'a' LIKE 'a' ESCAPE 'xy'", "error: ESCAPE expression must be a single character"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Scalar(C.Sql), C.Out) << C.Sql;
}

TEST_F(SqlFunctions, RussianCollationSortsYoWithYe) {
  Scalar("CREATE TABLE T (NM TEXT)");
  Scalar("INSERT INTO T VALUES ('Ёлка'), ('Арбуз'), ('елка'), ('Жёлтый'), ('Ель'), ('Яблоко'), "
         "('белый'), ('Белый')");
  const std::vector<std::string> Expected = {"Арбуз", "белый", "Белый", "елка",
                                             "Ёлка",  "Ель",   "Жёлтый", "Яблоко"};
  // Ё sorts as Е, so Ёлка falls between елка and Ель because к precedes ь. Ties place елка before
  // Ёлка and белый before Белый.
  EXPECT_EQ(Column("SELECT NM FROM T ORDER BY NM COLLATE RU"), Expected);
}

TEST_F(SqlFunctions, FdivRaisesOnZero) {
  // FDIV gives a real quotient, 5/2 = 2.5. A NULL operand gives NULL before any zero check, so
  // FDIV(NULL, 0) raises no error.
  EXPECT_EQ(Scalar("SELECT FDIV(5, 2)"), "2.5");
  EXPECT_EQ(Scalar("SELECT FDIV(NULL, 0)"), "NULL");
  EXPECT_EQ(Scalar("SELECT FDIV(1, 0)"), "error: Division by zero");
  EXPECT_EQ(Scalar("SELECT FDIV(1, 0.0)"), "error: Division by zero");
}

// SUM and TOTAL give what SQLite's own give (an exact integer sum, its overflow error, text and
// bytes as SQLite takes them, the window form), except where SQLite's sum is a NaN it keeps as
// NULL: terms overflowing with both signs give infinity, so the overflow is not read as empty.
TEST_F(SqlFunctions, SumsAreSQLitesOwnButNoNumberIsInfinityNotNull) {
  sqlite3* Plain = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &Plain), SQLITE_OK);
  auto Both = [&](const std::string& Sql) {
    for (sqlite3* Each : {Db, Plain})
      ASSERT_EQ(sqlite3_exec(Each, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << Sql;
  };
  auto PlainScalar = [&](const std::string& Sql) {
    // The second swap puts the handles back, so TearDown closes Db and the end of the test closes
    // Plain.
    std::swap(Db, Plain);
    const std::string Out = Scalar(Sql);
    std::swap(Db, Plain);
    return Out;
  };
  const struct {
    const char* Values;  // rows of T(X), in order
    bool NoNumber;       // SQLite's real sum is a NaN (NULL)
  } Cases[] = {
      {"", false},
      {"(NULL), (NULL)", false},
      {"(1), (2), (NULL), (-7)", false},
      {"(9223372036854775807), (1)", false},
      {"(9223372036854775807), (1.5), (1)", false},
      {"(1), (2.5), ('12'), ('abc'), (X'31'), (' 7 ')", false},
      {"(1e308), (1e308), (-1e308)", false},
      {"(1e308), (-1e308), (1e308)", false},
      {"(8e308), (-8e308)", true},
      {"(-1e308), (-1e308), (9e999)", true},
      {"(1), (-9e999), (2), (9e999), (3)", true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Values);
    Both("DROP TABLE IF EXISTS T; CREATE TABLE T (X)");
    // An empty Values string leaves T with no rows, and both connections must still agree on SUM
    // and TOTAL.
    if (*C.Values) Both(std::string("INSERT INTO T VALUES ") + C.Values);
    for (const char* Sum : {"SUM", "TOTAL"}) {
      const std::string Sql = std::string("SELECT typeof(S) || ' ' || quote(S) FROM (SELECT ") +
                              Sum + "(X) AS S FROM T)";
      const std::string Own = Scalar(Sql), Sqlites = PlainScalar(Sql);
      // 8e308 overflows to +Inf and -8e308 to -Inf, and their sum is a NaN that SQLite reports as
      // NULL. Here the registered sum must instead give real Inf.
      if (C.NoNumber) {
        EXPECT_EQ(Sqlites, "null NULL") << Sum;
        EXPECT_EQ(Own, "real Inf") << Sum;
      } else {
        EXPECT_EQ(Own, Sqlites) << Sum;
      }
    }
    // The window form is compared only for cases where the plain sums agree.
    if (C.NoNumber) continue;
    const std::string Window = "SELECT group_concat(COALESCE(quote(S), 'NULL'), ';') FROM (SELECT "
                               "SUM(X) OVER (ORDER BY rowid ROWS BETWEEN 1 PRECEDING AND CURRENT "
                               "ROW) AS S FROM T)";
    // Each window sums a row and the one before it, so rows 1, 2, NULL, -7 give 1;3;2;-7.
    EXPECT_EQ(Scalar(Window), PlainScalar(Window));
  }
  sqlite3_close(Plain);
}

}  // namespace
