// DataDriverZkSQLFileTest.cpp - an SQL driver of the kind a program derives, over a real
// database file: its own commands run the texts with parameters from the record, and the
// memory table reads, writes, re-reads a record and follows a master through them.
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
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

// A master of the groups given, open on the first, and a detail that reads its group's rows of
// the file through the select command's parameter, open.
struct TDetailOfGroups {
  explicit TDetailOfGroups(std::initializer_list<int> Groups) {
    Master.FieldDefs()->Add(u"GRP", ftInteger);
    for (int G : Groups) Master.AddRow({G});
    Master.Open();
    Source.SetDataSet(&Master);
    SetText(Driver.SelectSQL(), u"SELECT ID, GRP, NM FROM T WHERE GRP = :GRP ORDER BY ID");
    Detail.SetDataDriver(&Driver);
    Detail.SetMasterDetailSide(mdsOnProviderZk);
    Detail.SetMasterSource(&Source);
    Detail.SetMasterFields(u"GRP");
    Detail.Open();
  }
  TDataFile File;
  TArrayDataSet Master{nullptr};
  TDataSource Source{nullptr};
  TFileSQLDriver Driver{nullptr, &File.Conn};
  TMemTableZk Detail{nullptr};
};

// Without a provider the master's values become the select command's parameters: the detail
// reads its master's rows from the file, and runs the select again only when the value moves.
TEST(SQLDataDriverZkFile, DetailFollowsItsMasterThroughTheSelectParameters) {
  TDetailOfGroups Pair({1, 2, 2});
  TArrayDataSet& Master = Pair.Master;
  TFileSQLDriver& Driver = Pair.Driver;
  TMemTableZk& Detail = Pair.Detail;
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

// A detail that reads through the select parameters and is editing or inserting as its
// master's key is typed in posts its change to the file first, then reads the new key's rows;
// a post that fails leaves the detail editing over its rows, and it follows once the edit ends.
TEST(SQLDataDriverZkFile, ADetailEditingAsItsMastersKeyIsTypedPostsThenFollows) {
  struct TCase {
    const char* Name;
    std::function<void(TDataSet& Detail)> Change;  // leaves the detail's NM as Typed
    const char16_t* Typed;
    const char16_t* Written;  // the file's rows of group 1 once the key was typed
  };
  const String Names = u"SELECT GROUP_CONCAT(NM, ' ') FROM (SELECT NM FROM T WHERE GRP = 1 ORDER BY NM)";
  const TCase Cases[] = {
      {"an edit",
       [](TDataSet& D) {
         D.Edit();
         D.FieldByName(u"NM")->SetAsString(u"A");
       },
       u"A", u"A b"},
      {"an insert",
       [](TDataSet& D) {
         D.Append();
         D.FieldByName(u"NM")->SetAsString(u"e");
       },
       u"e", u"a b e"},
  };
  for (const bool PostFails : {false, true})
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + (PostFails ? ", its post failing" : ""));
      TDetailOfGroups Pair({1});
      TArrayDataSet& Master = Pair.Master;
      TMemTableZk& Detail = Pair.Detail;
      SetText(Pair.Driver.UpdateSQL(), u"UPDATE T SET NM = :NM WHERE ID = :OLD_ID");
      SetText(Pair.Driver.InsertSQL(), u"INSERT INTO T (GRP, NM) VALUES (1, :NM)");
      if (PostFails) Detail.SetBeforePost([](TDataSet*) { throw Exception(u"запись отклонена"); });
      Master.Edit();  // the master's edit begins first: its Edit would post the detail's change
      C.Change(Detail);
      try {
        Master.FieldByName(u"GRP")->SetAsString(u"2");
        EXPECT_FALSE(PostFails) << "the failed post was not raised";
      } catch (const Exception& E) {
        EXPECT_TRUE(PostFails) << StringToUtf8(E.Message());
      }
      if (PostFails) {
        EXPECT_EQ(Pair.File.Value(Names), u"a b");
        EXPECT_NE(Detail.State(), dsBrowse);
        EXPECT_EQ(Detail.FieldByName(u"NM")->AsString(), C.Typed);
        Detail.Cancel();
      } else {
        EXPECT_EQ(Pair.File.Value(Names), C.Written);
        EXPECT_EQ(Detail.State(), dsBrowse);
      }
      EXPECT_EQ(Ids(Detail), (std::vector<int>{3, 4}));
    }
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
