// DataDriverZkSQLTest.cpp - the SQL driver's generated statements, its routing through the
// resolver, and generated statements run on a real database file by a test resolver.
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/memtable/tests/MemTableTestUtil.h"
#include "gridlib/memtable/tests/SQLCommandRunner.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/Params.h"
#include "platform/sqlite/ADODB.h"

namespace fs = std::filesystem;

// A driver of the kind a program derives, and a form that streams what it owns.
class TStoredSQLDriver : public TCustomSQLDataDriverZk {
  VORENTA_CLASS(TStoredSQLDriver, TCustomSQLDataDriverZk)
public:
  using TCustomSQLDataDriverZk::TCustomSQLDataDriverZk;
};
REGISTER_CLASS(TStoredSQLDriver) {}

class TSQLDriverForm : public TComponent {
  VORENTA_CLASS(TSQLDriverForm, TComponent)
public:
  using TComponent::TComponent;
  // Hands each owned component to Proc; the form streaming in these tests uses this to write the
  // driver and the connection as child objects of the form, and the round trips below depend on
  // finding them again by name.
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
  // Returns no cursor, asks for it to be freed at end, and returns 42. A plain driver with no
  // handler returns -1, so 42 shows that the form's handler ran.
  int DrvExecute(TCustomSQLDataDriverZk*, TCustomSQLCommandZk* Command, TDataSet*& Cursor, bool& FreeOnEof) {
    Executed = Command;
    Cursor = nullptr;
    FreeOnEof = true;
    return 42;
  }
  // Only notes which command the values were read back after. The record and cursor are ignored,
  // so the test can pass nullptr for both.
  void DrvBackValues(TCustomSQLDataDriverZk*, TMemoryRecordZk*, TCustomSQLCommandZk* Command, TDataSet*) {
    BackFrom = Command;
  }
  // Both stay nullptr until the driver's events reach the form.
  TCustomSQLCommandZk* Executed = nullptr;
  TCustomSQLCommandZk* BackFrom = nullptr;
};
// The methods are registered under the names used in the form text, so "OnExecuteCommand =
// DrvExecute" binds by name when read and is written back under that name.
REGISTER_CLASS(TSQLDriverForm) {
  Class.Method("DrvExecute", &TSQLDriverForm::DrvExecute).Method("DrvBackValues", &TSQLDriverForm::DrvBackValues);
}

namespace {

// Ends every line with "|": two lines "a" and "b" give "a|b|", and an empty list gives "", which
// is what the unchanged record's case expects.
String Lines(TStrings* S) {
  String R;
  for (int I = 0; I < S->Count(); ++I) R += S->Strings(I) + u"|";
  return R;
}

struct TRecords {
  std::unique_ptr<TMemTableDataZk> Data = MakeContainer({{u"ID", ftInteger}, {u"NM", ftString}, {u"COMMENT", ftString}});
  // Builds a record with the given ID, NM "n" and COMMENT "c" and fetches it into the list, so
  // these values are the record's starting state rather than an insert.
  TMemoryRecordZk* Fetched(int Id) {
    TMemoryRecordZk* R = Data->RecordsList()->NewRecord();
    R->SetDataValue(0, dvvValueZk, Id);
    R->SetDataValue(1, dvvValueZk, u"n");
    R->SetDataValue(2, dvvValueZk, u"c");
    Data->RecordsList()->FetchRecord(R);
    return R;
  }
};

TEST(SQLDataDriverZk, GeneratedStatements) {
  TRecords Recs;
  TMemoryRecordZk* Modified = Recs.Fetched(1);
  TMemoryRecordZk* Deleted = Recs.Fetched(2);
  TMemoryRecordZk* Unchanged = Recs.Fetched(3);
  // Cached updates are turned on only after the three fetches, so the edits, the delete and the
  // append below are the pending changes the statements are generated from.
  Recs.Data->RecordsList()->SetCachedUpdates(true);
  SetValue(Modified, 1, u"N");
  // Writes the value NM already holds, so with SkipUnchangedFields there is nothing to set and the
  // expected text is empty.
  SetValue(Unchanged, 1, u"n");
  Recs.Data->RecordsList()->DeleteRecord(Deleted->Index());
  TMemoryRecordZk* Inserted = AddRec(Recs.Data.get(), {4, u"x", u"y"});

  TCustomSQLDataDriverZk Driver(nullptr);
  TDynaSQLParamsZk* P = Driver.DynaSQLParams();
  P->SetUpdateTable(u"T");
  P->SetKeyFields(u"ID");
  P->SetUpdateFields(u"NM,COMMENT");
  // With this set, the update for Modified lists only NM (changed from "n" to "N") and leaves
  // COMMENT out.
  P->SetSkipUnchangedFields(true);
  // One command serves every case; each generation replaces its text, and every case expects the
  // update-query type.
  TCustomSQLCommandZk* Cmd = Driver.ServiceCommand();
  struct {
    TMemoryRecordZk* Rec;
    const char16_t* Text;
  } Cases[] = {
      {Inserted, u"insert into T|  (ID, NM, COMMENT)|values|  (:ID, :NM, :COMMENT)|"},
      {Modified, u"update T|set| NM = :NM|where| ID = :OLD_ID|"},
      {Unchanged, u""},
      {Deleted, u"delete from T|where| ID = :OLD_ID|"},
  };
  for (const auto& C : Cases) {
    Driver.GenerateDynamicSQLCommand(C.Rec, Cmd);
    EXPECT_EQ(Lines(Cmd->CommandText()), C.Text);
    EXPECT_EQ(Cmd->CommandType(), cthUpdateQuery);
  }

  P->SetUpdateFields(u"A_LONG_FIELD_NAME_1,A_LONG_FIELD_NAME_2,A_LONG_FIELD_NAME_3,A_LONG_FIELD_NAME_4,"
                     u"A_LONG_FIELD_NAME_5");
  P->SetSkipUnchangedFields(false);
  Driver.GenerateDynamicSQLCommand(Inserted, Cmd);
  EXPECT_EQ(Cmd->CommandText()->Strings(1),
            u"  (ID, A_LONG_FIELD_NAME_1, A_LONG_FIELD_NAME_2, A_LONG_FIELD_NAME_3, A_LONG_FIELD_NAME_4");
  EXPECT_EQ(Cmd->CommandText()->Strings(2), u"   , A_LONG_FIELD_NAME_5)");

  P->SetKeyFields(u"");  // an unkeyed update or delete would change every row
  EXPECT_THROW(Driver.GenerateDynamicSQLCommand(Modified, Cmd), Exception);
  EXPECT_THROW(Driver.GenerateDynamicSQLCommand(Deleted, Cmd), Exception);
  // NOPE is not a field of the record's structure; the message quotes both the bad name and the
  // whole list.
  P->SetUpdateFields(u"NM,NOPE");
  P->SetKeyFields(u"ID");
  P->SetSkipUnchangedFields(true);
  try {
    Driver.GenerateDynamicSQLCommand(Modified, Cmd);
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Invalid field name \"NOPE\" in field list \"NM,NOPE\"");
  }
}

// The commands, the dynamic SQL settings and the special parameters are set and stored with
// the form; setting them copies; a command type is stored only when it is not its role's.
TEST(SQLDataDriverZk, SettingsTravelWithTheFormAndSettersCopy) {
  // Registered by class before TextToComponent, which must create the driver and the form from
  // their class names in the text.
  RegisterClasses({TStoredSQLDriver::ClassInfo(), TSQLDriverForm::ClassInfo()});
  TSQLDriverForm Form(nullptr);
  Form.SetName(u"DM");
  auto* D = new TStoredSQLDriver(&Form);
  D->SetName(u"DRV");
  TStringList Select;
  Select.SetText(u"SELECT ID, NM FROM LKM\nORDER BY ID");
  // The setter copies the lines: the change made to Select on the next line does not reach the
  // driver, as the read-back check shows.
  D->SetSelectSQL(&Select);
  Select.SetText(u"changed after");
  D->UpdateCommand()->CommandText()->SetText(u"UPDATE LKM SET NM = :NM WHERE ID = :OLD_ID");
  // cthTable is not the get-record role's default (a select query), so this type is written to the
  // text, while the update command's unchanged type is not.
  D->GetrecCommand()->SetCommandType(cthTable);
  TStringList Spec;
  Spec.SetText(u"GENERATOR=LKM_ID");
  D->SetSpecParams(&Spec);
  TDynaSQLParamsZk Dyna(nullptr);
  Dyna.SetUpdateTable(u"LKM");
  Dyna.SetKeyFields(u"ID");
  Dyna.SetOptions(TDynaSQLOptionsZk{dsoDynamicSQLDeleteZk});
  D->SetDynaSQLParams(&Dyna);
  // The select text is stored through this command under the name SQLCommand, which is why
  // "SelectSQL" never appears in the streamed text.
  EXPECT_EQ(D->SelectCommand()->GetNamePath(), u"SQLCommand");

  const String Text = ComponentToText(&Form);
  EXPECT_EQ(Text.find(u"SelectSQL"), String::npos) << StringToUtf8(Text);      // the command holds it
  EXPECT_EQ(Text.find(u"UpdateCommand.CommandType"), String::npos);             // its role's default
  EXPECT_NE(Text.find(u"GetrecCommand.CommandType = cthTable"), String::npos) << StringToUtf8(Text);
  TSQLDriverForm Back(nullptr);
  TextToComponent(Text, &Back);
  auto* R = dynamic_cast<TStoredSQLDriver*>(Back.FindComponent(u"DRV"));
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(Lines(R->SelectSQL()), u"SELECT ID, NM FROM LKM|ORDER BY ID|");
  EXPECT_EQ(Lines(R->UpdateSQL()), u"UPDATE LKM SET NM = :NM WHERE ID = :OLD_ID|");
  // The type was not stored, yet it comes back as the update role's default.
  EXPECT_EQ(R->UpdateCommand()->CommandType(), cthUpdateQuery);
  EXPECT_EQ(R->GetrecCommand()->CommandType(), cthTable);
  EXPECT_EQ(Lines(R->SpecParams()), u"GENERATOR=LKM_ID|");
  EXPECT_EQ(R->DynaSQLParams()->UpdateTable(), u"LKM");
  EXPECT_EQ(R->DynaSQLParams()->KeyFields(), u"ID");
  EXPECT_EQ(R->DynaSQLParams()->Options(), TDynaSQLOptionsZk{dsoDynamicSQLDeleteZk});
}

// The driver's two events are set by name from the form and written back under that name.
TEST(SQLDataDriverZk, EventsBindByNameFromTheForm) {
  RegisterClasses({TStoredSQLDriver::ClassInfo(), TSQLDriverForm::ClassInfo()});
  const String Text =
      u"object DM: TSQLDriverForm\n"
      u"  object DRV: TStoredSQLDriver\n"
      u"    OnExecuteCommand = DrvExecute\n"
      u"    OnGetBackUpdatedValues = DrvBackValues\n"
      u"  end\n"
      u"end\n";
  TSQLDriverForm Back(nullptr);
  TextToComponent(Text, &Back);
  auto* R = dynamic_cast<TStoredSQLDriver*>(Back.FindComponent(u"DRV"));
  ASSERT_NE(R, nullptr);
  TDataSet* Cursor = nullptr;
  bool FreeOnEof = false;
  // ExecuteCommand goes to the form's DrvExecute bound from the text; the 42 and FreeOnEof being
  // true both come from that handler.
  EXPECT_EQ(R->ExecuteCommand(R->UpdateCommand(), Cursor, FreeOnEof), 42);
  EXPECT_EQ(Back.Executed, R->UpdateCommand());
  EXPECT_TRUE(FreeOnEof);
  R->GetBackUpdatedValues(nullptr, R->InsertCommand(), nullptr);
  EXPECT_EQ(Back.BackFrom, R->InsertCommand());
  const String Again = ComponentToText(&Back);
  EXPECT_NE(Again.find(u"OnExecuteCommand = DrvExecute"), String::npos) << StringToUtf8(Again);
  EXPECT_NE(Again.find(u"OnGetBackUpdatedValues = DrvBackValues"), String::npos) << StringToUtf8(Again);
}

// A design copy carries the five commands (texts and types) and nothing else; a design
// connection travels with the form and is forgotten when freed.
TEST(SQLDataDriverZk, DesignCopyAndDesignConnection) {
  TCustomSQLDataDriverZk Driver(nullptr);
  Driver.SelectSQL()->SetText(u"SELECT 1");
  Driver.DeleteCommand()->CommandText()->SetText(u"DELETE FROM T");
  Driver.DeleteCommand()->SetCommandType(cthStoredProc);
  Driver.DynaSQLParams()->SetUpdateTable(u"T");
  // The copy takes the commands' texts and types; the dynamic SQL settings are not copied, so
  // UpdateTable reads empty on the copy.
  std::unique_ptr<TCustomSQLDataDriverZk> Copy = Driver.CreateDesignCopy();
  EXPECT_EQ(Lines(Copy->SelectSQL()), u"SELECT 1|");
  EXPECT_EQ(Lines(Copy->DeleteSQL()), u"DELETE FROM T|");
  EXPECT_EQ(Copy->DeleteCommand()->CommandType(), cthStoredProc);
  EXPECT_EQ(Copy->DynaSQLParams()->UpdateTable(), u"");
  Copy->SelectSQL()->SetText(u"SELECT 2");
  // Takes the copy's commands back, so the select text edited on the copy becomes the driver's.
  Driver.AssignFromDesignDriver(Copy.get());
  EXPECT_EQ(Lines(Driver.SelectSQL()), u"SELECT 2|");
  EXPECT_EQ(Driver.GetDesignDataBase(), nullptr);

  RegisterClasses({TStoredSQLDriver::ClassInfo(), TSQLDriverForm::ClassInfo(), TADOConnection::ClassInfo()});
  TSQLDriverForm Form(nullptr);
  Form.SetName(u"DM");
  auto* Conn = new TADOConnection(&Form);
  Conn->SetName(u"DESIGNDB");
  auto* D = new TStoredSQLDriver(&Form);
  D->SetName(u"DRV");
  // The connection is stored by its component name, DESIGNDB, and is resolved to the new form's
  // component when the text is read.
  D->SetDesignDataBase(Conn);
  const String Text = ComponentToText(&Form);
  TSQLDriverForm Back(nullptr);
  TextToComponent(Text, &Back);
  auto* R = dynamic_cast<TStoredSQLDriver*>(Back.FindComponent(u"DRV"));
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(R->DesignDataBase(), Back.FindComponent(u"DESIGNDB")) << StringToUtf8(Text);
  // Freeing the connection clears the original driver's reference to it, so DesignDataBase then
  // reads nullptr.
  delete Conn;
  EXPECT_EQ(D->DesignDataBase(), nullptr);
}

TEST(SQLDataDriverZk, WithoutHooksCommandsReturnNothing) {
  TCustomSQLDataDriverZk Driver(nullptr);
  TDataSet* Cursor = nullptr;
  bool FreeOnEof = false;
  // With no handler and no resolver hook, the command returns -1 and leaves Cursor null, so
  // building the structure has no data set to read fields from and raises.
  EXPECT_EQ(Driver.ExecuteCommand(Driver.SelectCommand(), Cursor, FreeOnEof), -1);
  EXPECT_EQ(Cursor, nullptr);
  TRecords Recs;
  try {
    Driver.DefaultBuildDataStruct(Recs.Data->DataStruct());
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"SelectCommand.Execute does not get DataSet");
  }
  // The resolver is removed to show the -1 result holds without one, and is put back so later
  // tests still find it.
  std::unique_ptr<TSQLDataDriverResolver> Saved = SetSQLDataDriverResolver(nullptr);
  EXPECT_EQ(Driver.ExecuteCommand(Driver.SelectCommand(), Cursor, FreeOnEof), -1);
  SetSQLDataDriverResolver(std::move(Saved));
}

TEST(SQLDataDriverZk, GeneratedStatementsRunOnAFileChangeExactlyTheRecordsMeant) {
  // The process id in the directory name keeps runs that happen at the same time from sharing one
  // file.
  const fs::path Dir = fs::temp_directory_path() / ("vorenta_sqldriver_" + std::to_string(getpid()));
  fs::create_directories(Dir);
  std::ofstream(Dir / "t.data").close();
  TADOConnection Conn(nullptr);
  Conn.SetConnectionString(Utf8ToString("Data Source=" + (Dir / "t.data").string()));
  Conn.Open();
  Conn.Execute(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, NM TEXT, COMMENT TEXT)");
  Conn.Execute(u"INSERT INTO T VALUES (1, 'a', 'x'), (2, 'b', 'y'), (3, 'c', 'z')");

  // The test resolver notes the record being written and runs its generated statement through
  // TADOCommand: ":NAME" from the record's values, ":OLD_NAME" from its oldest ones.
  auto Saved = SetSQLDataDriverResolver(std::make_unique<TSQLDataDriverResolver>());
  // OnUpdateRecord stores the record about to be written, and OnExecuteCommand then binds that
  // record's values. The expected rows depend on the first firing before the second for each
  // record.
  TMemoryRecordZk* Current = nullptr;
  GetSQLDataDriverResolver()->SetOnUpdateRecord(
      [&](TCustomSQLDataDriverZk*, TMemTableDataZk*, TMemoryRecordZk* MemRec, bool&) { Current = MemRec; });
  GetSQLDataDriverResolver()->SetOnExecuteCommand(
      [&](TCustomSQLDataDriverZk*, TCustomSQLCommandZk* Command, TDataSet*& Cursor, bool&, bool& Processed) {
        // Processed tells the driver to take this result rather than run the command itself.
        Processed = true;
        Cursor = nullptr;
        return RunGeneratedCommand(&Conn, Command, Current);
      });

  TRecords Recs;
  for (int Id = 1; Id <= 3; ++Id) {
    TMemoryRecordZk* R = Recs.Fetched(Id);
    // NM is set to the file's values while COMMENT stays "c", so a written update also overwrites
    // the file's COMMENT.
    R->SetDataValue(1, dvvValueZk, Id == 1 ? u"a" : Id == 2 ? u"b" : u"c");
  }
  TCustomSQLDataDriverZk Driver(nullptr);
  Driver.DynaSQLParams()->SetUpdateTable(u"T");
  Driver.DynaSQLParams()->SetKeyFields(u"ID");
  Driver.DynaSQLParams()->SetUpdateFields(u"NM,COMMENT");
  Driver.DynaSQLParams()->SetOptions({dsoDynamicSQLInsertZk, dsoDynamicSQLUpdateZk, dsoDynamicSQLDeleteZk});
  TRecordsListZk* List = Recs.Data->RecordsList();
  List->SetCachedUpdates(true);
  // Items(1) is ID 2, renamed to "B"; DeleteRecord(2) below drops ID 3, and ID 4 is appended,
  // making three pending changes, the 3 that ApplyUpdates returns.
  SetValue(List->Items(1), 1, u"B");
  List->DeleteRecord(2);
  AddRec(Recs.Data.get(), {4, u"d", u"w"});
  EXPECT_EQ(Driver.ApplyUpdates(Recs.Data.get()), 3);

  TADOQuery Q(nullptr);
  Q.SetConnection(&Conn);
  Q.SQL()->SetText(u"SELECT GROUP_CONCAT(ID || NM || COMMENT, ' ') AS R FROM (SELECT * FROM T ORDER BY ID)");
  Q.Open();
  // Row 1 is untouched ("1ax"); row 2 takes NM "B" and the record's COMMENT "c" ("2Bc"); row 3 is
  // gone; and row 4 is inserted ("4dw").
  EXPECT_EQ(Q.FieldByName(u"R")->AsString(), u"1ax 2Bc 4dw");
  Q.Close();
  SetSQLDataDriverResolver(std::move(Saved));
  Conn.Close();
  fs::remove_all(Dir);
}

}  // namespace
