// DataDriverZkSQLFileTest.cpp - an SQL driver of the kind a program derives, over a real
// database file: its own commands run the texts with parameters from the record, and the
// memory table reads, writes, re-reads a record and follows a master through them.
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/Strings.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/sqlite/ADODB.h"

namespace fs = std::filesystem;

namespace {

// A command over a connection: a select query opens a cursor the caller frees, any other
// runs as a statement. ":NAME" parameters take the record's values of the version asked,
// ":OLD_NAME" its oldest ones.
class TFileSQLCommand : public TCustomSQLCommandZk {
public:
  TFileSQLCommand(TCustomSQLDataDriverZk* Driver, TADOConnection* Connection)
      : TCustomSQLCommandZk(Driver), FConnection(Connection), FParams(nullptr) {}
  int Runs = 0;

  TParams* GetParams() override {
    FParams.ParseSQLKeepingValues(CommandText()->Text());
    return &FParams;
  }
  void SetParams(TParams* AParams) override {
    if (AParams != &FParams) FParams.AssignValues(*AParams);
  }
  void RefreshParams(TMemoryRecordZk* Rec, TDataValueVersionZk Version) override {
    GetParams();
    for (int I = 0; I < FParams.Count(); ++I) {
      TParam* P = FParams.Items(I);
      const bool Old = P->Name().rfind(u"OLD_", 0) == 0;
      const int Index = Rec->DataStruct()->FieldIndex(Old ? P->Name().substr(4) : P->Name());
      P->SetValue(Rec->GetDataValue(Index, Old ? dvvOldestValue : Version));
    }
  }
  int Execute(TDataSet*& Cursor, bool& FreeOnEof) override {
    ++Runs;
    Cursor = nullptr;
    GetParams();
    if (CommandType() == cthSelectQuery) {
      auto Query = std::make_unique<TADOQuery>(nullptr);
      Query->SetConnection(FConnection);
      Query->SQL()->SetText(CommandText()->Text());
      CopyValues(Query->Parameters());
      Query->Open();
      Cursor = Query.release();
      FreeOnEof = true;
      return 0;
    }
    TADOCommand Run(nullptr);
    Run.SetConnection(FConnection);
    Run.SetCommandText(CommandText()->Text());
    CopyValues(Run.Parameters());
    return Run.Execute();
  }

private:
  void CopyValues(TParams* To) {
    for (int I = 0; I < To->Count(); ++I) To->Items(I)->SetValue(FParams.ParamByName(To->Items(I)->Name())->Value());
  }
  TADOConnection* FConnection;
  TParams FParams;
};

class TFileSQLDriver : public TCustomSQLDataDriverZk {
public:
  TFileSQLDriver(TComponent* AOwner, TADOConnection* Connection)
      : TCustomSQLDataDriverZk(AOwner), FConnection(Connection) {
    CreateCommands();
  }
  bool HaveDataConnection() const override { return true; }
  TFileSQLCommand* Command(TCustomSQLCommandZk* C) const { return dynamic_cast<TFileSQLCommand*>(C); }

protected:
  std::unique_ptr<TCustomSQLCommandZk> CreateCommand() override {
    return std::make_unique<TFileSQLCommand>(this, FConnection);
  }

private:
  TADOConnection* FConnection;
};

struct TDataFile {
  fs::path Dir = fs::temp_directory_path() / ("vorenta_sqlfile_" + std::to_string(getpid()));
  TADOConnection Conn{nullptr};
  TDataFile() {
    fs::create_directories(Dir);
    std::ofstream(Dir / "t.data").close();
    Conn.SetConnectionString(Utf8ToString("Data Source=" + (Dir / "t.data").string()));
    Conn.Open();
    Conn.Execute(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, GRP INTEGER, NM TEXT)");
    Conn.Execute(u"INSERT INTO T VALUES (1, 1, 'a'), (2, 1, 'b'), (3, 2, 'c'), (4, 2, 'd')");
  }
  ~TDataFile() {
    Conn.Close();
    fs::remove_all(Dir);
  }
  String Value(const String& Sql) {
    TADOQuery Q(nullptr);
    Q.SetConnection(&Conn);
    Q.SQL()->SetText(Sql);
    Q.Open();
    return Q.Fields()->Fields(0)->AsString();
  }
};

void SetText(TStrings* Lines, const char16_t* Text) { Lines->SetText(Text); }

std::vector<int> Ids(TDataSet& D) {
  std::vector<int> Out;
  for (D.First(); !D.Eof(); D.Next()) Out.push_back(D.FieldByName(u"ID")->AsInteger());
  return Out;
}

// The derived driver's own commands replace the base ones and keep their roles' types; a
// post runs the update command and hands its result to the read-back; a record changed on the
// file is read again through the get-record command, a vanished one raises; only a new select
// text tells the table its structure changed.
TEST(SQLDataDriverZkFile, ReadsWritesAndRereadsThroughItsOwnCommands) {
  TDataFile File;
  TFileSQLDriver Driver(nullptr, &File.Conn);
  ASSERT_NE(Driver.Command(Driver.SelectCommand()), nullptr);
  ASSERT_NE(Driver.Command(Driver.ServiceCommand()), nullptr);
  EXPECT_EQ(Driver.SelectCommand()->CommandType(), cthSelectQuery);
  EXPECT_EQ(Driver.GetrecCommand()->CommandType(), cthSelectQuery);
  EXPECT_EQ(Driver.UpdateCommand()->CommandType(), cthUpdateQuery);
  SetText(Driver.SelectSQL(), u"SELECT ID, NM FROM T ORDER BY ID");
  SetText(Driver.UpdateSQL(), u"UPDATE T SET NM = :NM WHERE ID = :OLD_ID");
  SetText(Driver.GetrecSQL(), u"SELECT ID, NM FROM T WHERE ID = :ID");
  std::vector<TCustomSQLCommandZk*> ReadBack;
  Driver.SetOnGetBackUpdatedValues(
      [&](TCustomSQLDataDriverZk*, TMemoryRecordZk*, TCustomSQLCommandZk* C, TDataSet*) { ReadBack.push_back(C); });

  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  EXPECT_EQ(Ids(Table), (std::vector<int>{1, 2, 3, 4}));

  Table.Locate(u"ID", 2, {});
  Table.Edit();
  Table.FieldByName(u"NM")->SetAsString(u"B");
  Table.Post();
  EXPECT_EQ(File.Value(u"SELECT NM FROM T WHERE ID = 2"), u"B");
  EXPECT_EQ(ReadBack, std::vector<TCustomSQLCommandZk*>{Driver.UpdateCommand()});

  File.Conn.Execute(u"UPDATE T SET NM = 'z' WHERE ID = 3");
  Table.Locate(u"ID", 3, {});
  Table.RefreshRecord();
  EXPECT_EQ(Table.FieldByName(u"NM")->AsString(), u"z");

  File.Conn.Execute(u"DELETE FROM T WHERE ID = 1");
  Table.First();
  try {
    Table.RefreshRecord();
    ADD_FAILURE() << "a vanished record was re-read";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"There are no fresh record on server");
  }
  EXPECT_EQ(Table.FieldByName(u"NM")->AsString(), u"a");

  Table.FieldDefs()->Update();
  ASSERT_TRUE(Table.FieldDefs()->Updated());
  SetText(Driver.UpdateSQL(), u"UPDATE T SET NM = :NM WHERE ID = :OLD_ID AND 1 = 1");
  EXPECT_TRUE(Table.FieldDefs()->Updated());
  SetText(Driver.SelectSQL(), u"SELECT ID, GRP, NM FROM T ORDER BY ID");
  EXPECT_FALSE(Table.FieldDefs()->Updated());
  Table.Close();
  Table.Open();
  EXPECT_NE(Table.FindField(u"GRP"), nullptr);
}

// Without a provider the master's values become the select command's parameters: the detail
// reads its master's rows from the file, and runs the select again only when the value moves.
TEST(SQLDataDriverZkFile, DetailFollowsItsMasterThroughTheSelectParameters) {
  TDataFile File;
  TArrayDataSet Master(nullptr);
  Master.FieldDefs()->Add(u"GRP", ftInteger);
  for (int G : {1, 2, 2}) Master.AddRow({G});
  Master.Open();
  TDataSource Source(nullptr);
  Source.SetDataSet(&Master);
  TFileSQLDriver Driver(nullptr, &File.Conn);
  SetText(Driver.SelectSQL(), u"SELECT ID, NM FROM T WHERE GRP = :GRP ORDER BY ID");
  TMemTableZk Detail(nullptr);
  Detail.SetDataDriver(&Driver);
  Detail.SetMasterDetailSide(mdsOnProviderZk);
  Detail.SetMasterSource(&Source);
  Detail.SetMasterFields(u"GRP");
  Detail.Open();
  EXPECT_EQ(Ids(Detail), (std::vector<int>{1, 2}));
  Master.SetRecNo(2);
  EXPECT_EQ(Ids(Detail), (std::vector<int>{3, 4}));
  const int Runs = Driver.Command(Driver.SelectCommand())->Runs;
  Master.SetRecNo(3);
  EXPECT_EQ(Ids(Detail), (std::vector<int>{3, 4}));
  EXPECT_EQ(Driver.Command(Driver.SelectCommand())->Runs, Runs);
  Master.SetRecNo(1);
  EXPECT_EQ(Ids(Detail), (std::vector<int>{1, 2}));
}

// The resolver's hooks: its operations (from OnGetServerSpecOperations) generate the dynamic
// statements and read values back after each write; the driver's event, when set, is asked
// instead of them.
class TMarkingOperations : public TServerSpecOperationsZk {
public:
  int Generated = 0, ReadBack = 0;
  void GenerateDynaSQLCommand(TMemoryRecordZk* MemRec, TCustomSQLCommandZk* Command) override {
    ++Generated;
    TServerSpecOperationsZk::GenerateDynaSQLCommand(MemRec, Command);
  }
  void GetBackUpdatedValues(TMemoryRecordZk*, TCustomSQLCommandZk*, TDataSet*) override { ++ReadBack; }
};

TEST(SQLDataDriverZkFile, ResolverOperationsGenerateAndReadBack) {
  TDataFile File;
  TMarkingOperations Operations;
  auto Saved = SetSQLDataDriverResolver(std::make_unique<TSQLDataDriverResolver>());
  GetSQLDataDriverResolver()->SetOnGetServerSpecOperations([&](bool& Processed) {
    Processed = true;
    return &Operations;
  });
  TFileSQLDriver Driver(nullptr, &File.Conn);
  SetText(Driver.SelectSQL(), u"SELECT ID, NM FROM T ORDER BY ID");
  Driver.DynaSQLParams()->SetUpdateTable(u"T");
  Driver.DynaSQLParams()->SetKeyFields(u"ID");
  Driver.DynaSQLParams()->SetUpdateFields(u"NM");
  Driver.DynaSQLParams()->SetOptions({dsoDynamicSQLUpdateZk, dsoDynamicSQLDeleteZk});
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  Table.Locate(u"ID", 4, {});
  Table.Edit();
  Table.FieldByName(u"NM")->SetAsString(u"D");
  Table.Post();
  Table.First();
  Table.Delete();
  EXPECT_EQ(File.Value(u"SELECT GROUP_CONCAT(ID || NM, ' ') FROM (SELECT * FROM T ORDER BY ID)"), u"2b 3c 4D");
  EXPECT_EQ(Operations.Generated, 2);
  EXPECT_EQ(Operations.ReadBack, 2);

  int EventCalls = 0;
  Driver.SetOnGetBackUpdatedValues([&](TCustomSQLDataDriverZk*, TMemoryRecordZk*, TCustomSQLCommandZk*, TDataSet*) {
    ++EventCalls;
  });
  Table.Edit();
  Table.FieldByName(u"NM")->SetAsString(u"bb");
  Table.Post();
  EXPECT_EQ(File.Value(u"SELECT NM FROM T WHERE ID = 2"), u"bb");
  EXPECT_EQ(EventCalls, 1);
  EXPECT_EQ(Operations.ReadBack, 2);
  SetSQLDataDriverResolver(std::move(Saved));
}

}  // namespace
