// A generator over the stored values the data module meets: a random kind of value (each of
// SQLite's storage classes, the edges of each field's range, ISO and other date texts) in a
// random number, date or boolean column of a random row of the sample file, then a random
// action of the data module (the code the windows call). The cell is changed in a transaction
// the case rolls back, so one copy of the file serves every case.
//
// Properties: no box and no error says anything in English (what is not the file's own names
// in quotes); no exception but a refusal leaves an action (and the database's division error
// for a base share of 0, which base-mass costing cannot take); no figure the action writes (a
// colour's price, an order line's price, an order colour's amount and price) is a value its
// field cannot hold, or was computed from one. The oracle of what is written is plain SQL over
// the file, never the rows the program read: no figure is written from a set of rows while a
// value deciding membership of that set (a line's link to its order colour, a recipe line's to
// its colour or product) cannot be read anywhere in its table; otherwise an order colour's
// totals are the sums of every line whose link matches in any storage kind, and a colour put
// into an order gets one line for each line of its recipe. A huge number (1e308) is read well
// but overflows what is computed from it: where a figure the action writes or prints is no
// number by plain SQL, the action writes and prints nothing and its box says so. A base choice
// writes the base, the recipe's base line and the price (as SQL sums the recipe as written)
// together; a line's amount or price typed is written with its order colour's totals (the sums
// of its lines); otherwise nothing is written and a refusal is told. A third of the other cases
// put a value no field holds (text, a fraction, 1e400, '', bytes, a date text) into a link or
// key column (a lookup's key, a type, a line's colour, order or product) of one to three rows.
//
// VORENTA_STORED_VALUES_SEED sets the seed (printed), VORENTA_STORED_VALUES_CASES the cases.
#include "app/DM_MAIN.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <regex>

#include "app/tests/AppFixture.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

namespace {

// One number, date or boolean column of the sample file.
struct TGenColumn {
  String Table, Column, Key;
  String Decl;  // its declared type, upper case
};

// Whether the file's value, as Sql's typeof and text give it, is one a field of Decl holds: the
// test's own reading, not the program's.
bool GenReadable(const String& Decl, const String& Type, const String& Text) {
  if (Type == u"null") return true;
  if (Type == u"text" || Type == u"blob") {
    if (Type == u"blob" || Decl.find(u"DATE") == String::npos) return false;
    static const std::regex Iso(R"((\d{4})-(\d{2})-(\d{2})([ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?)?)");
    std::smatch M;
    const std::string S = StringToUtf8(Text);
    if (!std::regex_match(S, M, Iso)) return false;
    const int Y = std::stoi(M[1]), Mo = std::stoi(M[2]), D = std::stoi(M[3]);
    const int Days[] = {31, (Y % 4 == 0 && (Y % 100 != 0 || Y % 400 == 0)) ? 29 : 28, 31, 30, 31,
                        30, 31, 31, 30, 31, 30, 31};
    if (Y < 1 || Mo < 1 || Mo > 12 || D < 1 || D > Days[Mo - 1]) return false;
    if (M[4].matched) {
      const std::string T = std::string(M[4]).substr(1);
      if (std::stoi(T.substr(0, 2)) > 23 || std::stoi(T.substr(3, 2)) > 59) return false;
      if (T.size() >= 8 && std::stoi(T.substr(6, 2)) > 59) return false;
    }
    return true;
  }
  const double V = std::strtod(StringToUtf8(Text).c_str(), nullptr);
  if (!std::isfinite(V) || Text.find(u"Inf") != String::npos) return false;
  if (Decl.find(u"DATE") != String::npos) return V >= -693593 && V < 2958466;
  if (Decl == u"SMALLINT") return V == std::trunc(V) && V >= -32768 && V <= 32767;
  if (Decl == u"INTEGER") return V == std::trunc(V) && V >= -2147483648.0 && V <= 2147483647.0;
  return true;
}

// The values put into a cell: every storage class, the edges of the integer fields, reals
// beyond every range, texts that are numbers, ISO dates and other dates.
const char16_t* const kGenValues[] = {
    u"NULL", u"0", u"1", u"-1", u"7", u"2147483647", u"-2147483648", u"2147483648",
    u"-2147483649", u"99999999999", u"9223372036854775807", u"32767", u"32768", u"-32769",
    u"2.5", u"0.1", u"100.0", u"1e308", u"-1e308", u"1e400", u"-1e400", u"2958466",
    u"-693594", u"'много'", u"''", u"' '", u"'12.5'", u"'12,5'", u"' 7 '", u"'1e5'",
    u"'2024-03-01'", u"'2024-02-31'", u"'2024-02-29 10:30:00'", u"'2026-12-09T10:30'",
    u"'09.12.2026'", u"'99.99.9999'", u"'9999-12-31'", u"'0000-01-01'", u"'2024-3-1'",
    u"'🎨'", u"X'00FF'", u"X''", u"zeroblob(4)", u"CAST(5 AS BLOB)",
    u"'1234567890123456789012345678901234567890123456789012345678901234567890'"};

// The link and key columns deciding which rows go together (a lookup's key, a type, a line's
// colour, order or product), drawn for a quarter of the other cases with a value no field of
// theirs holds, into one to three neighbouring rows.
const char16_t* const kKeyColumns[][2] = {
    {u"DS_LKM_TP", u"ID"},           {u"DS_COLOR_TP", u"ID"},
    {u"DS_LKM_REC", u"LKM_TP_ID"},   {u"DS_LKM_REC", u"LKM_ID"},
    {u"DS_LKM", u"LKM_TP_ID"},       {u"DS_COLOR", u"COLOR_TP_ID"},
    {u"DS_COLOR", u"BASE_ID"},       {u"DS_COLOR", u"BASE_ID_A1"},
    {u"DS_COLOR", u"BASE_ID_A2"},    {u"DS_COLOR_REC", u"COLOR_ID"},
    {u"DS_COLOR_REC", u"LKM_TP_ID"}, {u"DS_COLOR_REC", u"LKM_ID"},
    {u"DS_COLOR_REC", u"LKM_REC_ID"}, {u"DS_COLOR_REC_A", u"COLOR_ID"},
    {u"DS_COLOR_REC_A", u"LKM_ID"},  {u"DS_COLOR_REC_A", u"LKM_REC_ID"},
    {u"DR_ORD_TOP", u"ORD_ID"},      {u"DR_ORD_TOP", u"COLOR_ID"},
    {u"DR_ORD_REC", u"ORD_ID"},      {u"DR_ORD_REC", u"ORD_TOP_ID"},
    {u"DR_ORD_REC", u"COLOR_ID"},    {u"DR_ORD_REC", u"LKM_REC_ID"}};
const char16_t* const kUnreadableKeys[] = {u"'abc'", u"1.5", u"1e400", u"''", u"X'00FF'",
                                           u"'2024-03-01'"};

// Numbers a field holds so large that products and sums of them overflow, drawn for a quarter
// of the cases into a column of reals.
const char16_t* const kHugeValues[] = {u"1e308", u"-1e308", u"1e200", u"-1.5e154",
                                       u"1.7976931348623157e308", u"'1e308'"};

struct TWrittenFigure {
  const char16_t *Table, *Column, *Key;
};
const TWrittenFigure kWritten[] = {{u"DS_COLOR", u"PRICE1", u"ID"},
                                   {u"DS_COLOR", u"PRICE1A", u"ID"},
                                   {u"DR_ORD_REC", u"PRICE", u"RID"},
                                   {u"DR_ORD_REC", u"AM", u"RID"},
                                   {u"DR_ORD_REC", u"AM0", u"RID"},
                                   {u"DR_ORD_TOP", u"AM", u"TID"},
                                   {u"DR_ORD_TOP", u"PRICE", u"TID"},
                                   {u"DS_COLOR", u"BASE_ID", u"ID"},
                                   {u"DS_COLOR", u"BASE_ID_A1", u"ID"},
                                   {u"DS_COLOR", u"BASE_ID_A2", u"ID"},
                                   {u"DS_COLOR_REC", u"LKM_REC_ID", u"RID"},
                                   {u"DS_COLOR_REC_A", u"LKM_REC_ID", u"RID"}};
// Their places in kWritten.
enum TWrittenIndex { wPrice1, wPrice1A, wLinePrice, wLineAmount, wLineAmount0, wTopAmount,
                     wTopPrice, wBase, wBaseA1, wBaseA2, wRecipeLine, wRecipeLineA };

class StoredValuesGen_ : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    Module->RunAfterAction = [this](std::function<void()> Fn) { Due.push_back(std::move(Fn)); };
    Act([&] { Module->RefreshAllData(); });
    ReadColumns();
  }

  // The number, date and boolean columns of the file's tables, with each table's key.
  void ReadColumns() {
    TADOQuery Q(nullptr);
    Q.SetConnection(Module->Connection);
    Q.SQL()->SetText(u"SELECT m.name, p.name, upper(p.type), p.pk FROM sqlite_master m, "
                     u"pragma_table_info(m.name) p WHERE m.type = 'table' AND m.name NOT LIKE "
                     u"'sqlite%' ORDER BY m.name, p.cid");
    Q.Open();
    std::map<String, String> Keys;
    for (; !Q.Eof(); Q.Next()) {
      const String Table = Q.Fields()->Fields(0)->AsString(), Decl = Q.Fields()->Fields(2)->AsString();
      if (Q.Fields()->Fields(3)->AsInteger() == 1) Keys[Table] = Q.Fields()->Fields(1)->AsString();
      // A key that is the rowid holds integers only; every other key and link column counts.
      if ((Q.Fields()->Fields(3)->AsInteger() == 1 && Decl == u"INTEGER") ||
          Decl.find(u"TEXT") != String::npos)
        continue;
      Columns.push_back({Table, Q.Fields()->Fields(1)->AsString(), String(), Decl});
    }
    for (TGenColumn& C : Columns) C.Key = Keys.count(C.Table) ? Keys[C.Table] : u"rowid";
    for (const TGenColumn& C : Columns)
      if (C.Decl == u"REAL") Reals.push_back(C);
  }

  // Runs Action as the program's loop would; the boxes it showed. An error other than a
  // refusal for stored values or a silent stop is a failure of the case.
  std::vector<TShownBox> Act(const std::function<void()>& Action, String* Escaped = nullptr) {
    Boxes.clear();
    try {
      Action();
    } catch (const EADOStoredValue& E) {
      Module->NoteStoredValueFaults(E.Faults(), true);
    } catch (const EAbort&) {
      // A stop the action chose (a refusal it told in its own box).
    } catch (const Exception& E) {
      // A refusal raised for the application's own box (a row another copy of the program
      // moved away under the screen) is told like the module's.
      if (E.Message().find(u"ничего не записано") != String::npos)
        Boxes.push_back({TAppBoxKind::SystemError, E.Message(), String()});
      else if (Escaped)
        *Escaped = E.Message();
    }
    std::vector<std::function<void()>> Calls;
    Calls.swap(Due);
    for (auto& Call : Calls) Call();
    return Boxes;
  }

  // Column's value as SQL "typeof|text" (a real with every digit: the largest is no infinity).
  static String TypeAndText(const String& Column) {
    return u"typeof(" + Column + u") || '|' || CASE typeof(" + Column + u") WHEN 'real' THEN " +
           u"quote(" + Column + u") ELSE COALESCE(CAST(" + Column + u" AS TEXT), '') END";
  }
  // The rows of Sql as the file holds them now. The test's queries are prepared once for each
  // text and run again (preparing one took most of a case's time); texts naming a row or a
  // value come and go, so the kept ones are let go now and then.
  TADOQuery* Read(const String& Sql) {
    if (Readings.size() > 2000 && !Readings.count(Sql)) Readings.clear();
    std::unique_ptr<TADOQuery>& Q = Readings[Sql];
    if (!Q) {
      Q = std::make_unique<TADOQuery>(nullptr);
      Q->SetConnection(Module->Connection);
      Q->SQL()->SetText(Sql);
    }
    Q->Close();
    Q->Open();
    return Q.get();
  }
  Variant Scalar(const String& Sql) { return Read(Sql)->Fields()->Fields(0)->Value(); }

  // Table.Column of every row as "typeof|text", by key.
  std::map<String, String> Figures(const String& Table, const String& Column, const String& Key) {
    std::map<String, String> Out;
    TADOQuery* Q =
        Read(u"SELECT CAST(" + Key + u" AS TEXT), " + TypeAndText(Column) + u" FROM " + Table);
    for (; !Q->Eof(); Q->Next())
      Out[Q->Fields()->Fields(0)->AsString()] = Q->Fields()->Fields(1)->AsString();
    return Out;
  }

  // The recipes in the file whose base share is a number base-mass costing divides by as 0.
  int ZeroBaseShares() {
    int Count = 0;
    for (const char16_t* Recipe : {u"DS_COLOR_REC b WHERE b.LKM_TP_ID = 1",
                                   u"DS_COLOR_REC_A b WHERE b.IS_BASE1 <> 0"}) {
      const String Table = String(Recipe).substr(0, String(Recipe).find(u' '));
      Count += Scalar(u"SELECT COUNT(*) FROM " + String(Recipe) +
                      u" AND typeof(b.AM) IN ('integer', 'real') AND (b.AM = 0 OR (b.AM = 100 "
                      u"AND EXISTS (SELECT 1 FROM " + Table +
                      u" o WHERE o.COLOR_ID = b.COLOR_ID AND o.RID <> b.RID)))")
                   .AsInteger();
    }
    return Count;
  }

  // The first value of Table.Column a field cannot hold, as "key: typeof|text";
  // empty when there is none. The test's own reading (GenReadable) of every row.
  String UnreadableIn(const String& Table, const String& Column, const String& Key) {
    String Decl = u"INTEGER";
    for (const TGenColumn& C : Columns)
      if (C.Table == Table && C.Column == Column) Decl = C.Decl;
    for (const auto& [Row, Cell] : Figures(Table, Column, Key)) {
      const size_t Bar = Cell.find(u'|');
      if (!GenReadable(Decl, Cell.substr(0, Bar), Cell.substr(Bar + 1)))
        return Table + u"." + Column + u" " + Row + u": " + Cell;
    }
    return String();
  }
  // The first unreadable value of the membership columns of a written set; empty when none.
  String UnreadableMember(std::initializer_list<std::pair<const char16_t*, const char16_t*>> Cells,
                          const char16_t* Key) {
    for (const auto& [Table, Column] : Cells)
      if (String Found = UnreadableIn(Table, Column, Key); !Found.empty()) return Found;
    return String();
  }
  // Rows of Table whose Column holds Value in any storage kind (5, 5.0, '5').
  static String Matches(const String& Column, const String& Value) {
    return u"(" + Column + u" = " + Value + u" OR CAST(" + Column + u" AS TEXT) = '" + Value +
           u"' OR CAST(" + Column + u" AS TEXT) = '" + Value + u".0')";
  }
  // The order colours whose totals changed, the lines repriced and the lines added by the
  // action, each against plain SQL over the file; a description of the first wrong one.
  // TypedLine: a line whose price the user typed (its own figure, read from no other row).
  String CheckWrittenFigures(const std::vector<std::map<String, String>>& Before, int LinesBefore,
                             int TopsBefore, int TypedLine) {
    const String LineLinks =
        UnreadableMember({{u"DR_ORD_REC", u"ORD_TOP_ID"}, {u"DR_ORD_REC", u"COLOR_ID"}}, u"RID");
    for (const auto& [Tid, Now] : Figures(u"DR_ORD_TOP", u"AM", u"TID")) {
      const auto Old = Before[5].find(Tid);
      const auto OldPrice = Before[6].find(Tid);
      const bool Changed = (Old != Before[5].end() && Old->second != Now) ||
                           (OldPrice != Before[6].end() &&
                            OldPrice->second != Figures(u"DR_ORD_TOP", u"PRICE", u"TID")[Tid]);
      if (!Changed) continue;
      if (!LineLinks.empty())
        return u"order colour " + Tid + u" written while a line's link cannot be read: " + LineLinks;
      const String Own = u" FROM DR_ORD_REC WHERE " + Matches(u"ORD_TOP_ID", Tid) + u" AND NOT " +
                         Matches(u"COLOR_ID", u"0");
      const double Sum = Scalar(u"SELECT TOTAL(AM)" + Own).AsDouble();
      const double Cost = Scalar(u"SELECT TOTAL(PRICE * AM)" + Own).AsDouble();
      // An empty amount or price is no figure: NaN, which matches none.
      const auto Figure = [&](const char16_t* Column) {
        const Variant V = Scalar(u"SELECT " + String(Column) + u" FROM DR_ORD_TOP WHERE TID = " + Tid);
        return V.IsNull() ? std::nan("") : V.AsDouble();
      };
      const double Amount = Figure(u"AM");
      const double Price = Figure(u"PRICE");
      const double Expected = Sum == 0 ? 0 : Cost / Sum;
      if (!(std::fabs(Sum - Amount) <= 1e-6 * std::max(1.0, std::fabs(Sum))) ||
          !(std::fabs(Expected - Price) <= 1e-6 * std::max(1.0, std::fabs(Expected))))
        return u"order colour " + Tid + u" written " + FloatToStr(Amount) + u" at " +
               FloatToStr(Price) + u", its lines give " + FloatToStr(Sum) + u" at " +
               FloatToStr(Expected);
    }
    for (const auto& [Rid, Now] : Figures(u"DR_ORD_REC", u"PRICE", u"RID")) {
      const auto Old = Before[2].find(Rid);
      if (Old == Before[2].end() || Old->second == Now || Rid == IntToStr(TypedLine)) continue;
      const String Links = UnreadableMember(
          {{u"DR_ORD_REC", u"ORD_ID"}, {u"DR_ORD_REC", u"LKM_REC_ID"}}, u"RID");
      if (!Links.empty()) return u"line " + Rid + u" repriced while a link cannot be read: " + Links;
      if (!LineLinks.empty())
        return u"line " + Rid + u" repriced while a line's link cannot be read: " + LineLinks;
    }
    // A colour put into an order: one line for each line of the recipe it was costed from.
    const Variant NewTop = Scalar(u"SELECT MAX(TID) FROM DR_ORD_TOP WHERE TID > " + IntToStr(TopsBefore));
    if (NewTop.IsNull()) return String();
    const String Top = NewTop.AsString();
    const int Kind = Scalar(u"SELECT RECEPT_ID FROM DR_ORD_TOP WHERE TID = " + Top).AsInteger();
    const String Recipe = Kind == 0 ? u"DS_COLOR_REC" : u"DS_COLOR_REC_A";
    // The base line is the one of type 1 in the main recipe, the one marked in the other.
    const String RecipeLinks = UnreadableMember(
        {{Recipe.c_str(), u"COLOR_ID"}, {Recipe.c_str(), u"LKM_REC_ID"},
         {Recipe.c_str(), Kind == 0 ? u"LKM_TP_ID" : u"IS_BASE1"}},
        u"RID");
    if (!RecipeLinks.empty())
      return u"colour put into an order while a recipe line's link cannot be read: " + RecipeLinks;
    if (Module->CalcMode() != TCalcMode::WholeVolume) return String();
    const String Colour = Scalar(u"SELECT COLOR_ID FROM DR_ORD_TOP WHERE TID = " + Top).AsString();
    const int Expected =
        Scalar(u"SELECT COUNT(*) FROM " + Recipe + u" WHERE " + Matches(u"COLOR_ID", Colour)).AsInteger();
    const int Written = Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE RID > " +
                               IntToStr(LinesBefore) + u" AND ORD_TOP_ID = " + Top).AsInteger();
    if (Written != Expected)
      return u"colour " + Colour + u" put into an order with " + IntToStr(Written) +
             u" lines, its recipe has " + IntToStr(Expected);
    return String();
  }

  // The lines whose order (Colour: order colour) is in the file in no storage kind.
  String Orphans(bool Colour) {
    auto None = [](const String& Link, const String& Table, const String& Key) {
      return u"(r." + Link + u" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM " + Table + u" o WHERE r." +
             Link + u" = o." + Key + u" OR CAST(r." + Link + u" AS TEXT) IN (CAST(o." + Key +
             u" AS TEXT), CAST(o." + Key + u" AS TEXT) || '.0')))";
    };
    return VarToStr(Scalar(u"SELECT group_concat(RID) FROM DR_ORD_REC r WHERE " +
                           (Colour ? None(u"ORD_TOP_ID", u"DR_ORD_TOP", u"TID")
                                   : None(u"ORD_ID", u"DR_ORD", u"ID"))));
  }
  // Rows deleted (Before and After count orders, order colours, lines and products): none while
  // a value deciding which rows go with the order, order colour or product cannot be read;
  // otherwise no line is left without the order (or order colour) deleted, whose link names it
  // in any storage kind. (A line and its order colour naming other orders is the file's own
  // disagreement: the order's deletion follows the lines' link.)
  String CheckDeletions(const std::vector<int>& Before, const std::vector<int>& After,
                        const String& OrdersOrphansBefore, const String& ColourOrphansBefore) {
    String Links;
    if (After[0] < Before[0])
      Links = UnreadableMember({{u"DR_ORD_REC", u"ORD_ID"}, {u"DR_ORD_TOP", u"ORD_ID"}}, u"rowid");
    else if (After[1] < Before[1])
      Links = UnreadableMember({{u"DR_ORD_REC", u"ORD_TOP_ID"}}, u"rowid");
    else if (After[3] < Before[3])
      Links = UnreadableMember({{u"DS_COLOR_REC", u"LKM_REC_ID"}, {u"DS_COLOR_REC", u"COLOR_ID"}},
                               u"rowid");
    if (!Links.empty()) return u"rows deleted while a link cannot be read: " + Links;
    const bool Colour = After[0] == Before[0];
    const String Now = Orphans(Colour);
    const String& OrphansBefore = Colour ? ColourOrphansBefore : OrdersOrphansBefore;
    for (size_t From = 0; From < Now.size();) {
      const size_t Comma = std::min(Now.find(u',', From), Now.size());
      const String Rid = Now.substr(From, Comma - From);
      if ((u"," + OrphansBefore + u",").find(u"," + Rid + u",") == String::npos)
        return u"line " + Rid + u" left without its order or order colour";
      From = Comma + 1;
    }
    return String();
  }
  std::vector<int> Counts() {
    std::vector<int> Out;
    for (const char16_t* Table : {u"DR_ORD", u"DR_ORD_TOP", u"DR_ORD_REC", u"DS_LKM_REC"})
      Out.push_back(Scalar(u"SELECT COUNT(*) FROM " + String(Table)).AsInteger());
    return Out;
  }

  // Whether a figure Action computes is no number by plain SQL over the file (products and
  // sums of huge numbers overflow; overflows of both signs met in one sum make a NaN, which
  // SQL keeps as NULL): the action must then write and print nothing. Read after the action,
  // from the order, order colour and colour it was on.
  bool FigureOverflows(const std::string& Action) {
    // A stored infinity is an unreadable value, not a readable one that overflows: the checks of
    // unreadable values judge that case.
    for (const TGenColumn& Col : Columns)
      if (Scalar(u"SELECT COUNT(*) FROM " + Col.Table + u" WHERE typeof(" + Col.Column +
                 u") = 'real' AND abs(" + Col.Column + u") > 1.7976931348623157e308").AsInteger() > 0)
        return false;
    // SELECTs of a figure F and of N, above 0 where F is computed from numbers only: a NULL F
    // there is a NaN.
    std::vector<String> Figures;
    const auto Id = [](TDataSet* D, const char16_t* Key) {
      return D->Active() && !D->IsEmpty() ? D->FieldByName(Key)->AsString() : String(u"NULL");
    };
    // A sum of Term, and the average of Cost's sum over Amount's (0 over an amount of 0).
    const auto Sum = [](const String& Term) {
      return u"SELECT SUM(" + Term + u") F, COUNT(" + Term + u") N";
    };
    const auto Average = [](const String& Cost, const String& Amount) {
      return u"SELECT SUM(" + Cost + u") / SUM(" + Amount + u") F, COUNT(" + Cost + u") * (SUM(" +
             Amount + u") <> 0) N";
    };
    const String Order = Id(Module->Ord, u"ID");
    if (Action == "catalogue prices") {
      for (const char16_t* Recipe : {u"DS_COLOR_REC", u"DS_COLOR_REC_A"})
        for (const char16_t* Price : {u"PRICE1", u"PRICE2", u"PRICE3"})
          Figures.push_back(Sum(u"cr.AM * lr." + String(Price) + u" / 100") + u" FROM " + Recipe +
                            u" cr LEFT JOIN DS_LKM_REC lr ON cr.LKM_REC_ID = lr.ID "
                            u"GROUP BY cr.COLOR_ID");
    } else if (Action == "order repriced") {
      const String Cost = u"COALESCE((SELECT lr.PRICE1 FROM DS_LKM_REC lr WHERE lr.ID = "
                          u"r.LKM_REC_ID), r.PRICE) * r.AM";
      const String Lines = u" FROM DR_ORD_REC r WHERE r.ORD_ID = " + Order +
                           u" AND r.COLOR_ID <> 0 GROUP BY r.ORD_TOP_ID";
      Figures.push_back(Sum(Cost) + Lines);
      Figures.push_back(Average(Cost, u"r.AM") + Lines);
    } else if (Action == "colour totals") {
      const String Lines = u" FROM DR_ORD_REC WHERE COLOR_ID <> 0 AND ORD_TOP_ID = " +
                           Id(Module->OrdTop, u"TID");
      Figures.push_back(Sum(u"PRICE * AM") + Lines);
      Figures.push_back(Sum(u"AM") + Lines);
      Figures.push_back(Average(u"PRICE * AM", u"AM") + Lines);
    } else if (Action == "put into order") {
      const bool Main = Module->RecipeKind == 0;
      const String Colour = Id(Module->Color, u"ID");
      const String Amount = u"(cr.AM * 3.0) / 100";
      const String Lines = u" FROM " + String(Main ? u"DS_COLOR_REC" : u"DS_COLOR_REC_A") +
                           u" cr LEFT JOIN DS_LKM_REC lr ON lr.ID = cr.LKM_REC_ID " +
                           u"WHERE cr.COLOR_ID = " + Colour;
      Figures.push_back(u"SELECT " + Amount + u" F, 0 N" + Lines);
      // An amount that overflowed times a price of 0 is a NaN.
      Figures.push_back(u"SELECT " + Amount + u" * COALESCE(lr.PRICE1, 0.0) F, "
                        u"cr.AM IS NOT NULL N" + Lines);
      Figures.push_back(u"SELECT " + String(Main ? u"PRICE1" : u"PRICE1A") +
                        u" * 3.0 F, 0 N FROM DS_COLOR WHERE ID = " + Colour);
    } else if (Action == "reports" || Action == "order printed") {
      // Each figure of the order's lines, and the sum of their sizes, bounding every total.
      const String Lines = u" FROM DR_ORD_REC WHERE ORD_ID = " + Order + u" AND COLOR_ID >= 0";
      for (const char16_t* Figure : {u"AM0", u"AM", u"PRICE", u"PRICE * AM"}) {
        Figures.push_back(u"SELECT " + String(Figure) + u" F, 0 N" + Lines);
        Figures.push_back(u"SELECT TOTAL(abs(" + String(Figure) + u")) F, 0 N" + Lines);
      }
    }
    for (const String& Figure : Figures)
      if (Scalar(u"SELECT COUNT(*) FROM (" + Figure + u") WHERE (typeof(F) = 'real' AND "
                 u"abs(F) > 1.7976931348623157e308) OR (F IS NULL AND N > 0)").AsInteger() > 0)
        return true;
    return false;
  }

  // Whether Told holds a refusal.
  static bool Refused(const std::vector<TShownBox>& Told) {
    return std::any_of(Told.begin(), Told.end(), [](const TShownBox& Box) {
      return Box.Text.find(u"ничего не записано") != String::npos;
    });
  }
  bool Differs(const std::map<String, String>& Before, const std::map<String, String>& After) {
    return Before != After;
  }
  // A base chosen in Field of Colour (Chosen; Null: none): the base, the recipe's base line and
  // the price are written together, the price as plain SQL sums the recipe as written, from
  // rows none of whose links is unreadable; or nothing is written and a refusal is told.
  String CheckBaseChoice(const std::vector<std::map<String, String>>& Before, int Colour,
                         const String& Field, const Variant& Chosen, bool Told) {
    const String Id = IntToStr(Colour);
    const bool Main = Field == u"BASE_ID";
    const String Recipe = Main ? u"DS_COLOR_REC" : u"DS_COLOR_REC_A";
    bool Written = false;
    for (const int W : {wPrice1, wPrice1A, wBase, wBaseA1, wBaseA2, wRecipeLine, wRecipeLineA})
      Written = Written || Differs(Before[W], Figures(kWritten[W].Table, kWritten[W].Column, kWritten[W].Key));
    if (!Written) {
      const String InFile =
          VarToStr(Scalar(u"SELECT quote(" + Field + u") FROM DS_COLOR WHERE ID = " + Id));
      const String Wanted = Chosen.IsNull() ? String(u"NULL") : Chosen.AsString();
      if (InFile != Wanted && !Told) return u"base choice wrote nothing and told no refusal";
      return String();
    }
    const String Links = UnreadableMember(
        {{Recipe.c_str(), u"COLOR_ID"}, {Recipe.c_str(), u"LKM_REC_ID"}}, u"RID");
    if (!Links.empty()) return u"base choice written while a recipe line's link cannot be read: " + Links;
    const String Base = VarToStr(Scalar(u"SELECT quote(" + Field + u") FROM DS_COLOR WHERE ID = " + Id));
    const String Line = Field == u"BASE_ID" ? u"LKM_TP_ID = 1"
                        : Field == u"BASE_ID_A1" ? u"LKM_ID = 1" : u"LKM_ID = 2";
    const Variant Product = Scalar(u"SELECT group_concat(DISTINCT quote(LKM_REC_ID)) FROM " + Recipe +
                                   u" WHERE COLOR_ID = " + Id + u" AND " + Line);
    const String Expected = Chosen.IsNull() ? String(u"0") : Chosen.AsString();
    if (Base != (Chosen.IsNull() ? String(u"NULL") : Expected))
      return u"colour " + Id + u" base " + Base + u" written, chosen " + Expected;
    if (!Product.IsNull() && Product.AsString() != Expected)
      return u"colour " + Id + u" base line's product " + Product.AsString() + u", chosen " + Expected;
    const Variant Price = Scalar(u"SELECT " + String(Main ? u"PRICE1" : u"PRICE1A") +
                                 u" FROM DS_COLOR WHERE ID = " + Id);
    const Variant Sum = Scalar(u"SELECT SUM(cr.AM * lr.PRICE1 / 100) FROM " + Recipe +
                               u" cr LEFT JOIN DS_LKM_REC lr ON cr.LKM_REC_ID = lr.ID WHERE cr.COLOR_ID = " + Id);
    if (Price.IsNull() != Sum.IsNull() ||
        (!Price.IsNull() && !(std::fabs(Price.AsDouble() - Sum.AsDouble()) <= 0.5 + 1e-9)))
      return u"colour " + Id + u" priced " + VarToStr(Price) + u", its recipe as written gives " +
             VarToStr(Sum);
    return String();
  }
  // A line's amount or price typed (Typed into Field of line Rid): written with its order
  // colour's totals as plain SQL sums its lines, or nothing is written and a refusal is told.
  String CheckLineTyped(const std::vector<std::map<String, String>>& Before, int Rid,
                        const String& Field, double Typed, bool Told) {
    bool Written = false;
    for (const int W : {wLinePrice, wLineAmount, wTopAmount, wTopPrice})
      Written = Written || Differs(Before[W], Figures(kWritten[W].Table, kWritten[W].Column, kWritten[W].Key));
    const String Row = IntToStr(Rid);
    if (!Written) {
      const Variant InFile = Scalar(u"SELECT " + Field + u" FROM DR_ORD_REC WHERE RID = " + Row);
      if ((InFile.IsNull() || InFile.AsDouble() != Typed) && !Told)
        return u"line " + Row + u" typed: nothing written, no refusal told";
      return String();
    }
    // A line whose own order link cannot be read has no order colour anyone can total: it is
    // refused, not written alone.
    const String Link = Figures(u"DR_ORD_REC", u"ORD_TOP_ID", u"RID")[Row];
    const size_t Bar = Link.find(u'|');
    if (!GenReadable(u"INTEGER", Link.substr(0, Bar), Link.substr(Bar + 1)))
      return u"line " + Row + u" written while its order link (" + Link + u") cannot be read" +
             (Told ? u", under a box saying nothing was written" : u"");
    const String Top = VarToStr(Scalar(u"SELECT ORD_TOP_ID FROM DR_ORD_REC WHERE RID = " + Row));
    const String Own = u" FROM DR_ORD_REC WHERE " + Matches(u"ORD_TOP_ID", Top) + u" AND NOT " +
                       Matches(u"COLOR_ID", u"0");
    const double Sum = Scalar(u"SELECT TOTAL(AM)" + Own).AsDouble();
    const double Cost = Scalar(u"SELECT TOTAL(PRICE * AM)" + Own).AsDouble();
    const Variant Amount = Scalar(u"SELECT AM FROM DR_ORD_TOP WHERE TID = " + Top);
    const Variant Price = Scalar(u"SELECT PRICE FROM DR_ORD_TOP WHERE TID = " + Top);
    const double Average = Sum == 0 ? 0 : Cost / Sum;
    const auto Near = [](const Variant& V, double E) {
      return !V.IsNull() && std::fabs(V.AsDouble() - E) <= 1e-6 * std::max(1.0, std::fabs(E));
    };
    if (!Near(Amount, Sum) || !Near(Price, Average))
      return u"line " + Row + u" written, its order colour " + Top + u" holds " + VarToStr(Amount) +
             u" at " + VarToStr(Price) + u", its lines give " + FloatToStr(Sum) + u" at " +
             FloatToStr(Average);
    return String();
  }

  void TearDown() override {
    Readings.clear();
    AppFixture::TearDown();
  }

  std::vector<TGenColumn> Columns, Reals;
  std::vector<std::function<void()>> Due;
  std::map<String, std::unique_ptr<TADOQuery>> Readings;
};

// A text holds English when a Latin word stands outside double quotes (the file's names).
bool HasEnglish(const String& Text) {
  bool Quoted = false;
  int Run = 0;
  for (char16_t C : Text) {
    if (C == u'"') Quoted = !Quoted;
    const bool Latin = (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
    Run = !Quoted && Latin ? Run + 1 : 0;
    if (Run >= 3) return true;
  }
  return false;
}

TEST_F(StoredValuesGen_, RandomValueKindsInRandomColumnsUnderRandomActions) {
  const auto [Seed, Cases] = GeneratorRun("VORENTA_STORED_VALUES", 500);
  std::mt19937 Rng(Seed);
  auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
  ASSERT_GT(Columns.size(), 30u);
  const char* ActionNames[] = {"start",          "costing",         "recipe report",
                               "put into order", "new order",       "colour totals",
                               "order repriced", "catalogue prices", "reports",
                               "base change",    "price list dialog", "order deleted",
                               "order colour deleted", "product deleted", "order printed",
                               "line amount typed"};
  // The colour and the base field of a base change, and the product chosen (Null: none).
  int BaseColour = 0, LineRid = 0;
  const char16_t* LineField = u"AM";
  double LineTyped = 0;
  const char16_t* BaseField = u"BASE_ID";
  Variant BaseChosen;
  const std::function<void()> Actions[] = {
      [&] { Module->RefreshAllData(); },
      [&] {
        Module->Color->Locate(u"ID", Variant(1 + Pick(7)), TLocateOptions());
        Module->SetCalcMode(Pick(2) ? TCalcMode::BaseMass : TCalcMode::WholeVolume);
        Module->Calculate(Variant(0.5 + Pick(40)));
      },
      [&] {
        Module->Calculate(Variant(2.0));
        Module->PreviewRecipe(Pick(2) ? TCalcMode::BaseMass : TCalcMode::WholeVolume, Pick(2));
      },
      [&] {
        Module->Color->Locate(u"ID", Variant(1 + Pick(7)), TLocateOptions());
        Module->RecipeKind = Pick(2);
        Module->SetCalcMode(Pick(2) ? TCalcMode::BaseMass : TCalcMode::WholeVolume);
        Module->Calculate(Variant(3.0));
        if (Module->CanPutIntoOrder(Variant(3.0))) Module->OrderDialogOk(1 + Pick(2), Variant(1 + Pick(3)));
      },
      [&] { Module->CreateOrder(); },
      [&] {
        Module->Ord->Locate(u"ID", Variant(1 + Pick(3)), TLocateOptions());
        Module->UpdateOrderColourTotals();
      },
      [&] {
        Module->Ord->Locate(u"ID", Variant(1 + Pick(3)), TLocateOptions());
        Module->RecalculateOrderPrices();
      },
      [&] { Module->RecalculateCatalogPrices(); },
      [&] {
        Module->Ord->Locate(u"ID", Variant(1 + Pick(3)), TLocateOptions());
        Module->PreviewOrder();
        Module->PreviewColourPriceList();
        Module->PreviewMaterialPriceList();
      },
      [&] {
        BaseColour = 1 + Pick(7);
        Module->Color->Locate(u"ID", Variant(BaseColour), TLocateOptions());
        BaseColour = Module->Color->FieldByName(u"ID")->AsInteger();
        static const char16_t* const BaseFields[] = {u"BASE_ID", u"BASE_ID_A1", u"BASE_ID_A2"};
        BaseField = BaseFields[Pick(3)];
        BaseChosen = Pick(5) ? Variant(1 + Pick(7)) : Variant::MakeNull();
        Module->Color->Edit();
        Module->Color->FieldByName(BaseField)->SetValue(BaseChosen);
      },
      [&] {
        ReopenKeepKey(Module->LKMRec);
        Module->MaterialDialogMode = 1;
        Module->PriceItemDialogView();
        Module->MaterialDialogMode = 0;
      },
      [&] {
        Module->Ord->Locate(u"ID", Variant(1 + Pick(3)), TLocateOptions());
        Module->DeleteOrder();
      },
      [&] {
        Module->Ord->Locate(u"ID", Variant(2 + Pick(2)), TLocateOptions());
        Module->DeleteOrderColour();
      },
      [&] {
        Module->LKMRec->Locate(u"ID", Variant(1 + Pick(7)), TLocateOptions());
        Module->DeletePriceItem();
      },
      [&] {
        Module->Ord->Locate(u"ID", Variant(1 + Pick(3)), TLocateOptions());
        Module->PrintOrder();
        Module->ExportOrderPdf();
      },
      [&] {
        Module->Ord->Locate(u"ID", Variant(2 + Pick(2)), TLocateOptions());
        if (Module->OrdTop->IsEmpty() || Module->OrdRec->IsEmpty()) return;
        Module->OrdRec->MoveBy(Pick(3));
        LineRid = Module->OrdRec->FieldByName(u"RID")->AsInteger();
        LineField = Pick(2) ? u"AM" : u"PRICE";
        LineTyped = Pick(4) ? 0.5 + Pick(20) : 1e300;
        Module->OrdRec->Edit();
        Module->OrdRec->FieldByName(LineField)->SetAsFloat(LineTyped);
      },
  };
  constexpr int ActionCount = sizeof Actions / sizeof Actions[0];
  int Refusals = 0, Failures = 0, Overflows = 0;
  for (int Case = 0; Case < Cases && Failures < 10; ++Case) {
    // A huge number goes into a column of reals, where figures are computed from it, ...
    const bool Huge = Pick(4) == 0;
    const bool Key = !Huge && Pick(3) == 0;
    const std::vector<TGenColumn>& From = Huge ? Reals : Columns;
    TGenColumn Col = From[Pick(static_cast<int>(From.size()))];
    if (Key) {
      const auto& K = kKeyColumns[Pick(std::size(kKeyColumns))];
      const auto Found = std::find_if(Columns.begin(), Columns.end(), [&](const TGenColumn& C) {
        return C.Table == K[0] && C.Column == K[1];
      });
      ASSERT_NE(Found, Columns.end()) << StringToUtf8(String(K[0]) + u"." + K[1]);
      Col = *Found;
    }
    const int Rows = Scalar(u"SELECT COUNT(*) FROM " + Col.Table).AsInteger();
    if (Rows == 0) continue;
    const String Value = Huge ? kHugeValues[Pick(std::size(kHugeValues))]
                         : Key ? kUnreadableKeys[Pick(std::size(kUnreadableKeys))]
                               : kGenValues[Pick(std::size(kGenValues))];
    // A key's value goes into one to three neighbouring rows.
    const int Neighbours = Key ? Pick(3) : 0;
    // ... under an action computing figures: costing, the recipe report, an order put,
    // totals, repricing, catalogue prices, a base change, the reports.
    static const int FigureActions[] = {1, 2, 3, 5, 6, 7, 8, 9, 14, 15};
    const int Action = Huge ? FigureActions[Pick(std::size(FigureActions))] : Pick(ActionCount);
    const int Offset = Pick(Rows);
    const String Row = Scalar(u"SELECT " + Col.Key + u" FROM " + Col.Table + u" ORDER BY " +
                              Col.Key + u" LIMIT 1 OFFSET " + IntToStr(Offset))
                           .AsString();
    // The row by its rowid: the case may change its key.
    const String RowId = Scalar(u"SELECT rowid FROM " + Col.Table + u" ORDER BY " + Col.Key +
                                u" LIMIT 1 OFFSET " + IntToStr(Offset)).AsString();
    const std::string Where = StringToUtf8(Col.Table + u"." + Col.Column + u" = " + Value +
                                           u" where " + Col.Key + u" = " + Row) +
                              (Neighbours ? " and the next " + std::to_string(Neighbours) : "") +
                              ", " + ActionNames[Action];
    // Half the huge numbers come with the same number of the other sign in the next row, where
    // a sum may meet overflows of both signs.
    const String Opposite = Huge && Rows > 1 && Pick(2)
                                ? Scalar(u"SELECT rowid FROM " + Col.Table + u" ORDER BY " +
                                         Col.Key + u" LIMIT 1 OFFSET " +
                                         IntToStr((Offset + 1) % Rows)).AsString()
                                : String();
    SCOPED_TRACE(Where + (Opposite.empty() ? "" : ", its opposite at rowid " + StringToUtf8(Opposite)) +
                 " (case " + std::to_string(Case) + ", seed " + std::to_string(Seed) + ")");
    Module->Connection->BeginTrans();
    try {
      Exec(u"UPDATE " + Col.Table + u" SET " + Col.Column + u" = " + Value + u" WHERE rowid = " +
           RowId);
      if (!Opposite.empty())
        Exec(u"UPDATE " + Col.Table + u" SET " + Col.Column + u" = -(" + Value +
             u") WHERE rowid = " + Opposite);
      if (Neighbours > 0)
        Exec(u"UPDATE " + Col.Table + u" SET " + Col.Column + u" = " + Value + u" WHERE rowid IN (" +
             u"SELECT rowid FROM " + Col.Table + u" ORDER BY " + Col.Key + u" LIMIT " +
             IntToStr(Neighbours) + u" OFFSET " + IntToStr(Offset + 1) + u")");
    } catch (const EDatabaseError&) {
      // A value the file itself refuses there (a constraint): no case.
      Module->Connection->RollbackTrans();
      continue;
    }
    // The cell as "typeof|text" ("" when the row is gone).
    auto Cell = [&] {
      return VarToStr(Scalar(u"SELECT " + TypeAndText(Col.Column) + u" FROM " + Col.Table +
                             u" WHERE rowid = " + RowId));
    };
    const String Stored = Cell();
    const size_t Bar = Stored.find(u'|');
    const bool Bad = !GenReadable(Col.Decl, Stored.substr(0, Bar), Stored.substr(Bar + 1));
    const std::string ActionName = ActionNames[Action];
    std::vector<std::map<String, String>> Before;
    for (const TWrittenFigure& W : kWritten) Before.push_back(Figures(W.Table, W.Column, W.Key));
    const std::vector<int> CountsBefore = Counts();
    const String OrphansBefore = Orphans(false), ColourOrphansBefore = Orphans(true);
    const int LinesBefore = Scalar(u"SELECT COALESCE(MAX(RID), 0) FROM DR_ORD_REC").AsInteger();
    const int TopsBefore = Scalar(u"SELECT COALESCE(MAX(TID), 0) FROM DR_ORD_TOP").AsInteger();
    String Escaped;
    Reports.Calls.clear();
    const std::vector<TShownBox> Told = Act(Actions[Action], &Escaped);
    bool Failed = false;
    // The value is still there (an action may have written the cell over: a base line's link).
    const bool StillBad = Bad && Cell() == Stored;
    // The one error readable data may raise: a recipe whose base share, a number, is 0 (or 100
    // beside other lines) cannot be costed by base mass, and the database's division error
    // says so. A share SQL took as 0 because it cannot be read is a refusal like any other.
    if (!Escaped.empty() && !(Escaped == u"Division by zero" && ZeroBaseShares() > 0)) {
      ADD_FAILURE() << "an error left the action: " << StringToUtf8(Escaped);
      Failed = true;
    }
    for (const TShownBox& Box : Told) {
      if (HasEnglish(Box.Text)) {
        ADD_FAILURE() << "English in a box: " << StringToUtf8(Box.Text);
        Failed = true;
      }
      if (Box.Text.find(u"ничего не записано") != String::npos) ++Refusals;
    }
    // Every figure written is one its field holds; none was written from the value when the
    // field cannot hold it and the figure reads it.
    for (size_t W = 0; W < std::size(kWritten); ++W) {
      for (const auto& [Key, Now] : Figures(kWritten[W].Table, kWritten[W].Column, kWritten[W].Key)) {
        const auto Old = Before[W].find(Key);
        if (Old != Before[W].end() && Old->second == Now) continue;
        const size_t B = Now.find(u'|');
        const String Decl = u"REAL";
        if (!GenReadable(Decl, Now.substr(0, B), Now.substr(B + 1))) {
          ADD_FAILURE() << "written unreadable: " << StringToUtf8(String(kWritten[W].Table) + u"." +
                                                                  kWritten[W].Column + u" " + Key +
                                                                  u" = " + Now);
          Failed = true;
        }
        if (!StillBad) continue;
        // The figures and the cells they are computed from.
        const String Table = kWritten[W].Table;
        bool Reads = false;
        if (Table == u"DS_COLOR") {
          // The main recipe's price and base read its own lines; the alternative's, the other's.
          const String Figure = kWritten[W].Column;
          const String Recipe =
              Figure == u"PRICE1" || Figure == u"BASE_ID" ? u"DS_COLOR_REC" : u"DS_COLOR_REC_A";
          if (Col.Table == Recipe && (Col.Column == u"AM" || Col.Column == u"LKM_REC_ID"))
            Reads = Scalar(u"SELECT COUNT(*) FROM " + Recipe + u" WHERE RID = " + Row +
                           u" AND COLOR_ID = " + Key).AsInteger() > 0;
          if (Col.Table == u"DS_LKM_REC" && Col.Column == u"PRICE1")
            Reads = Scalar(u"SELECT COUNT(*) FROM " + Recipe + u" WHERE COLOR_ID = " + Key +
                           u" AND LKM_REC_ID = " + Row).AsInteger() > 0;
        } else if (Table == u"DR_ORD_REC" && String(kWritten[W].Column) == u"PRICE" && Old != Before[W].end() &&
                   !(ActionName == "line amount typed" && Key == IntToStr(LineRid))) {  // typed
          if (Col.Table == u"DS_LKM_REC" && Col.Column == u"PRICE1")
            Reads = Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE RID = " + Key +
                           u" AND LKM_REC_ID = " + Row).AsInteger() > 0;
          if (Col.Table == u"DR_ORD_REC" && Col.Column == u"LKM_REC_ID") Reads = Row == Key;
        } else if (Table == u"DR_ORD_TOP" && Old != Before[W].end()) {
          if (Col.Table == u"DR_ORD_REC" && (Col.Column == u"AM" || Col.Column == u"PRICE"))
            Reads = Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE RID = " + Row +
                           u" AND ORD_TOP_ID = " + Key).AsInteger() > 0;
        }
        if (Reads) {
          ADD_FAILURE() << "written from the unreadable value: "
                        << StringToUtf8(Table + u"." + kWritten[W].Column + u" " + Key + u" = " + Now);
          Failed = true;
        }
      }
    }
    // A figure that overflows refuses the action: nothing written or printed, the box says so.
    if (FigureOverflows(ActionName)) {
      ++Overflows;
      bool Written =
          Scalar(u"SELECT COALESCE(MAX(TID), 0) FROM DR_ORD_TOP").AsInteger() != TopsBefore;
      for (size_t W = 0; W < std::size(kWritten); ++W) {
        const TWrittenFigure& F = kWritten[W];
        Written = Written || Figures(F.Table, F.Column, F.Key) != Before[W];
      }
      const bool Printed = std::count(Reports.Calls.begin(), Reports.Calls.end(),
                                      String(u"prepare vqrRepOrd clear")) > 0;
      const bool Said = std::any_of(Told.begin(), Told.end(), [](const TShownBox& Box) {
        return Box.Text.find(u"ничего не записано") != String::npos;
      });
      if (Written || Printed || !Said) {
        ADD_FAILURE() << "a figure overflows, yet" << (Written ? " written" : "")
                      << (Printed ? " printed" : "") << (Said ? "" : " no refusal told");
        Failed = true;
      }
    }
    // What was written, against the file as plain SQL sees it.
    String Problem = CheckWrittenFigures(Before, LinesBefore, TopsBefore,
                                         ActionName == "line amount typed" ? LineRid : 0);
    if (Problem.empty() && ActionName == "base change" && BaseColour > 0)
      Problem = CheckBaseChoice(Before, BaseColour, BaseField, BaseChosen, Refused(Told));
    if (Problem.empty() && ActionName == "line amount typed" && LineRid > 0)
      Problem = CheckLineTyped(Before, LineRid, LineField, LineTyped, Refused(Told));
    BaseColour = LineRid = 0;
    if (const std::vector<int> Now = Counts(); Problem.empty() && Now != CountsBefore)
      Problem = CheckDeletions(CountsBefore, Now, OrphansBefore, ColourOrphansBefore);
    if (!Problem.empty()) {
      ADD_FAILURE() << StringToUtf8(Problem);
      Failed = true;
    }
    Module->Connection->RollbackTrans();
    // The screens show the file as it is again (rows the action wrote are gone).
    Act([&] { Module->RefreshAllData(); });
    if (Failed) ++Failures;
  }
  std::printf("stored values generator: %d refusals said so, %d over a figure that overflows\n",
              Refusals, Overflows);
}

}  // namespace
