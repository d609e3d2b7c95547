// Tests of the data module after another program rebuilt its tables (columns in another order,
// one dropped): refreshed, every dataset that reads "SELECT *" shows each column in the field of
// its name, judged by plain SQL; a column a field needs that is gone is refused naming it.
#include "app/DM_MAIN.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/AppFixture.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

namespace {

// Rebuilds Table with its columns in reverse order, without Drop (empty: none dropped).
std::string Rebuild(const std::string& Table, const std::vector<std::string>& Columns,
                    const std::string& Drop) {
  std::string Create = "CREATE TABLE X_" + Table + " (", Names;
  for (auto It = Columns.rbegin(); It != Columns.rend(); ++It) {
    const std::string Name = It->substr(0, It->find(' '));
    if (Name == Drop) continue;
    Create += (Names.empty() ? "" : ", ") + *It;
    Names += (Names.empty() ? "" : ", ") + Name;
  }
  return Create + "); INSERT INTO X_" + Table + " (" + Names + ") SELECT " + Names + " FROM " +
         Table + "; DROP TABLE " + Table + "; ALTER TABLE X_" + Table + " RENAME TO " + Table + ";";
}

const std::vector<std::string> ColorColumns{
    "ID INTEGER PRIMARY KEY AUTOINCREMENT", "NM TEXT(60)", "COLOR INTEGER", "COMMENT TEXT(255)",
    "COLOR_TP_ID INTEGER", "AM REAL", "BASE_ID INTEGER", "BASE_ID_A1 INTEGER",
    "BASE_ID_A2 INTEGER", "IND INTEGER", "PRICE1 REAL", "PRICE1A REAL", "LKM_ID INTEGER",
    "PRICE2 REAL", "PRICE3 REAL"};
const std::vector<std::string> LkmRecColumns{
    "ID INTEGER PRIMARY KEY AUTOINCREMENT", "NM TEXT(255)", "COMMENT TEXT(255)", "LKM_ID INTEGER",
    "LKM_TP_ID INTEGER", "PRICE1 REAL", "PRICE2 REAL", "PRICE3 REAL"};

class RebuiltTables : public AppFixture {
protected:
  // Every field of DataSet that reads a column of Table, row by row, against the file.
  void ExpectFieldsAsTheFile(TDataSet* DataSet, const String& Table);
};

void RebuiltTables::ExpectFieldsAsTheFile(TDataSet* DataSet, const String& Table) {
  SCOPED_TRACE(StringToUtf8(DataSet->Name()));
  int Rows = 0;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next(), ++Rows) {
    const String Id = DataSet->FieldByName(u"ID")->AsString();
    for (TField* Field : *DataSet->Fields()) {
      if (Field->FieldKind() != fkData || Field->FieldName() == u"ID1") continue;
      const String Sql = u"SELECT " + Field->FieldName() + u" FROM " + Table + u" WHERE ID = " + Id;
      const Variant InFile = Scalar(Sql);
      EXPECT_EQ(Field->IsNull(), InFile.IsNull()) << StringToUtf8(Sql);
      if (!Field->IsNull() && !InFile.IsNull()) {
        EXPECT_EQ(Field->AsString(), VarToStr(InFile)) << StringToUtf8(Sql);
      }
    }
  }
  EXPECT_GT(Rows, 0);
}

TEST_F(RebuiltTables, EveryColumnReachesTheFieldOfItsName) {
  Exec(Utf8ToString(Rebuild("DS_COLOR", ColorColumns, "PRICE2") +
                    Rebuild("DS_LKM_REC", LkmRecColumns, "")));
  Boxes.clear();
  Module->RefreshAllData();
  Module->TellStoredValueFaults();
  EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : StringToUtf8(Boxes[0].Text));
  ExpectFieldsAsTheFile(Module->Color, u"DS_COLOR");
  ExpectFieldsAsTheFile(Module->LKMRec, u"DS_LKM_REC");
  GoToColour(1);
  EXPECT_EQ(Module->Color->FieldByName(u"PRICE1")->AsFloat(),
            Scalar(u"SELECT PRICE1 FROM DS_COLOR WHERE ID = 1").AsDouble());
}

TEST_F(RebuiltTables, AColumnAFieldNeedsGoneIsRefusedNamingIt) {
  Exec(Utf8ToString(Rebuild("DS_LKM_REC", LkmRecColumns, "PRICE3")));
  String Refusal;
  try {
    Module->RefreshAllData();
  } catch (const Exception& E) {
    Refusal = E.Message();
  }
  EXPECT_NE(Refusal.find(u"DS_LKM_REC"), String::npos) << StringToUtf8(Refusal);
  EXPECT_NE(Refusal.find(u"PRICE3"), String::npos) << StringToUtf8(Refusal);
  EXPECT_TRUE(Module->Color->Active()) << "the catalogue opens";
}

}  // namespace
