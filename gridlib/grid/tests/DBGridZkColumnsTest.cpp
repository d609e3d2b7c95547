// DBGridZkColumnsTest.cpp - the column collection: default and customized state, columns for
// every field, names, lookups by name and by field, and the columns kept in a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/classes/Strings.h"

namespace {

class DBGridZkColumns : public ::testing::Test {
protected:
  std::vector<String> Names() {
    TStringList L;
    G->Columns()->GetColumnNames(&L);
    std::vector<String> Out;
    for (int I = 0; I < L.Count(); ++I) Out.push_back(L.Strings(I));
    return Out;
  }
  using V = std::vector<String>;

  TDBGridOnForm F{5, 520, 200};
  TDBGridZk* G = F.Grid;
};

TEST_F(DBGridZkColumns, StateAddAllColumnsAndNames) {
  F.Set->FieldByName(u"NOTE")->SetVisible(false);
  TDBGridColumnsZk* Cols = G->Columns();
  EXPECT_EQ(Cols->State(), csDefault);
  EXPECT_EQ(Cols->Count(), 5) << "default columns show the visible fields";
  Cols->SetState(csCustomized);
  EXPECT_EQ(Cols->State(), csCustomized);
  EXPECT_EQ(Names(), (V{u"Column_0_ID", u"Column_1_NAME", u"Column_2_PRICE", u"Column_3_QTY",
                        u"Column_4_FLAG", u"Column_5_NOTE"}))
      << "one stored column per field, hidden ones too";
  Cols->AddAllColumns(false);
  EXPECT_EQ(Cols->Count(), 12) << "appended, duplicates included";
  Cols->SetState(csDefault);
  EXPECT_EQ(Cols->State(), csDefault);
  EXPECT_EQ(Cols->Count(), 5) << "the grid built its default columns again";
  // A first column built from the dataset makes the state default, whatever follows.
  G->BeginLayout();
  Cols->Add()->SetFieldName(u"QTY");
  EXPECT_EQ(Cols->State(), csDefault);
  G->EndLayout();
}

TEST_F(DBGridZkColumns, LookupsByColumnNameAndByFieldName) {
  TDBGridColumnsZk* Cols = G->Columns();
  Cols->Clear();
  Cols->Add();
  Cols->Add()->SetFieldName(u"NAME");
  Cols->Add()->SetFieldName(u"PRICE");
  EXPECT_EQ(Names(), (V{u"Column_0_", u"Column_1_NAME", u"Column_2_PRICE"}));
  EXPECT_EQ(Cols->FindColumnByName(u"Column_2_PRICE"), Cols->Items(2));
  EXPECT_EQ(Cols->FindColumnByName(u"column_2_price"), nullptr) << "the name's case counts";
  EXPECT_EQ(G->FindFieldColumn(u"price"), Cols->Items(2)) << "the field's does not";
  EXPECT_EQ(G->FindFieldColumn(u"QTY"), nullptr);
  EXPECT_THROW(G->ColumnByFieldName(u"QTY"), EInvalidGridOperationZk);
  EXPECT_FALSE(Cols->ExistFooterValueType(fvtSum));
  Cols->Items(2)->Footer()->SetValueType(fvtSum);
  EXPECT_TRUE(Cols->ExistFooterValueType(fvtSum));
  EXPECT_FALSE(Cols->ExistFooterValueType(fvtCount));
}

TEST_F(DBGridZkColumns, SavedToAFileAndLoadedBack) {
  const std::string Path =
      (std::filesystem::temp_directory_path() / ("vorenta-columns-" + std::to_string(getpid()) + ".bin")).string();
  const String File = Utf8ToString(Path);
  TDBGridColumnsZk* Cols = G->Columns();
  Cols->SetState(csCustomized);
  Cols->Items(1)->Title()->SetCaption(u"Колер");
  Cols->Items(2)->SetWidth(77);
  Cols->Items(3)->SetVisible(false);
  Cols->SaveToFile(File);
  Cols->Clear();
  Cols->Add()->SetFieldName(u"ID");
  Cols->LoadFromFile(File);
  std::remove(Path.c_str());
  ASSERT_EQ(Cols->Count(), 6);
  EXPECT_EQ(Cols->State(), csCustomized);
  EXPECT_EQ(Cols->Items(1)->Title()->Caption(), u"Колер");
  EXPECT_EQ(Cols->Items(2)->Width(), 77);
  EXPECT_FALSE(Cols->Items(3)->Visible());
  EXPECT_EQ(Cols->Items(3)->FieldName(), u"QTY");
  // A file that is not there raises and leaves the columns as they were.
  EXPECT_ANY_THROW(Cols->LoadFromFile(File));
  EXPECT_EQ(Cols->Count(), 6);
}

// Stored columns over a closed dataset (a database that could not be opened): a column keeps
// the label of the field the form defines; one whose field is not defined shows the field's
// name.
TEST_F(DBGridZkColumns, ClosedDataSetTitlesColumnsWithItsDefinedFieldLabels) {
  auto* Defined = new TArrayDataSet(F.Form);
  TField* Name = new TWideStringField(Defined);
  Name->SetFieldName(u"NM");
  Name->SetDisplayLabel(u"Наименование");
  Name->SetDataSet(Defined);
  F.Source->SetDataSet(Defined);
  TDBGridColumnsZk* Cols = G->Columns();
  Cols->Clear();
  Cols->Add()->SetFieldName(u"NM");
  Cols->Add()->SetFieldName(u"PRICE1A");
  ASSERT_FALSE(Defined->Active());
  EXPECT_EQ(Cols->Items(0)->Title()->Caption(), u"Наименование");
  EXPECT_EQ(Cols->Items(1)->Title()->Caption(), u"PRICE1A");
  F.Source->SetDataSet(F.Set);
}

}  // namespace
