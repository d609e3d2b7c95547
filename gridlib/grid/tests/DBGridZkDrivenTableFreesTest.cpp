// DBGridZkDrivenTableFreesTest.cpp - a grid over a memory table that a data driver reads on
// demand from a provider (a query over a SQLite file, a memory table, an array dataset), walked
// by random steps: the grid's keys, the table's own edits, inserts and deletes, the provider
// closed, opened, refreshed or given new parameters, another program writing the file; and
// handlers inside a step (OnCalcFields, OnGetText, AfterScroll, OnDataChange, OnDrawColumnCell)
// that free the grid, the form, the source, the table, the provider or a field, or raise. The
// process lives, only what was freed goes, the grid paints a run of the rows its table holds,
// none twice, and the table read afresh holds the provider's rows: plain SQL on the file, or
// the provider's records read without moving it.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gridlib/grid/tests/DBGridZkFreesFixture.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/memtable/tests/ScratchFolder.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/sqlite/ADODB.h"
#include "platform/sqlite/tests/ColumnText.h"

namespace fs = std::filesystem;

namespace {

enum class TDrivenProviderKind { Query, MemTable, Array };
const char* const kDrivenProviderNames[] = {"query", "memory table", "array dataset"};

enum class TDrivenPart { Grid, Form, Source, Table, Provider, NameField, Raise };
const char* const kDrivenPartNames[] = {"the grid", "the form", "the data source", "the driven table",
                                  "the provider", "the NM field", "(raises)"};
constexpr int kDrivenParts = 6;  // the parts before Raise

enum class TDrivenHandler { CalcFields, GetText, AfterScroll, DataChange, DrawColumnCell };
const char* const kDrivenHandlerNames[] = {"OnCalcFields", "OnGetText of NM", "AfterScroll", "OnDataChange",
                                     "OnDrawColumnCell"};

enum class TDrivenStep { PgDn, PgUp, Down, CtrlEnd, CtrlHome, Edit, Insert, Delete, ProviderReopened,
                   ProviderClosed, ProviderOpened, ProviderRefreshed, NewParameters, OtherProgram };
const char* const kDrivenStepNames[] = {"PgDn", "PgUp", "Down", "Ctrl+End", "Ctrl+Home", "Edit", "Insert",
                                  "Delete", "provider closed and opened", "provider closed",
                                  "provider opened", "provider refreshed", "new parameters",
                                  "another program's change"};

// "ID/NM", as the grid paints a row.
using TDrivenRows = std::vector<std::string>;

std::string DrivenText(const TDrivenRows& Rows) {
  std::string S;
  for (const std::string& R : Rows) S += " " + R;
  return S.empty() ? " (none)" : S;
}

// The file and its own connection: another program's writes and the plain reads.
class TDrivenFile {
public:
  explicit TDrivenFile(const fs::path& Path) : FPath(Path) {
    sqlite3_open(Path.string().c_str(), &FDb);
    Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NM VARCHAR(20))");
  }
  ~TDrivenFile() { sqlite3_close(FDb); }
  TDrivenFile(const TDrivenFile&) = delete;
  TDrivenFile& operator=(const TDrivenFile&) = delete;
  void Exec(const std::string& Sql) { sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, nullptr); }
  TDrivenRows Read(int Lo) {
    TDrivenRows Rows;
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(FDb, "SELECT ID, NM FROM T WHERE ID > ? ORDER BY ID", -1, &S, nullptr);
    sqlite3_bind_int(S, 1, Lo);
    while (sqlite3_step(S) == SQLITE_ROW)
      Rows.push_back(std::to_string(sqlite3_column_int(S, 0)) + "/" +
                     ColumnText(S, 1));
    sqlite3_finalize(S);
    return Rows;
  }
  const fs::path& Path() const { return FPath; }

private:
  fs::path FPath;
  sqlite3* FDb = nullptr;
};

// A shown form holding a grid over a memory table read on demand by a driver from the provider;
// the table has persistent ID and NM fields and a calculated CALC. The connection to the file
// is the case's own, outside the form.
struct TDrivenWorld {
  TDrivenProviderKind Kind;
  std::unique_ptr<TADOConnection> Conn;
  TForm* Form = nullptr;
  TDataSet* Provider = nullptr;
  TDataSetDriverZk* Driver = nullptr;
  TMemTableZk* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridZk* Grid = nullptr;
  TField* NameField = nullptr;
  int Lo = 0;  // the query's parameter: the rows with a greater ID

  TDrivenWorld(TDrivenProviderKind AKind, TDrivenFile& File, int Count) : Kind(AKind) {
    Form = new TForm(Application);
    Form->SetBounds(40, 40, 420, 260);
    switch (Kind) {
      case TDrivenProviderKind::Query: {
        File.Exec("DELETE FROM T");
        for (int Id = 1; Id <= Count; ++Id)
          File.Exec("INSERT INTO T VALUES (" + std::to_string(Id) + ", 'n" + std::to_string(Id) + "')");
        Conn = std::make_unique<TADOConnection>(nullptr);
        Conn->SetConnectionString(Utf8ToString("Data Source=" + File.Path().string()));
        Conn->Open();
        auto* Query = new TADOQuery(Form);
        Query->SetConnection(Conn.get());
        Query->SQL()->SetText(u"SELECT ID, NM FROM T WHERE ID > :LO ORDER BY ID");
        Query->Parameters()->ParamByName(u"LO")->SetValue(Lo);
        Provider = Query;
        break;
      }
      case TDrivenProviderKind::MemTable: {
        auto* Memory = new TMemTableZk(Form);
        Memory->FieldDefs()->Add(u"ID", ftInteger);
        Memory->FieldDefs()->Add(u"NM", ftWideString, 20);
        Memory->CreateDataSet();
        for (int Id = 1; Id <= Count; ++Id) Memory->AppendRecord({Id, u"n" + IntToStr(Id)});
        Provider = Memory;
        break;
      }
      case TDrivenProviderKind::Array: {
        auto* Array = new TArrayDataSet(Form);
        Array->FieldDefs()->Add(u"ID", ftInteger);
        Array->FieldDefs()->Add(u"NM", ftWideString, 20);
        for (int Id = 1; Id <= Count; ++Id) Array->AddRow({Id, u"n" + IntToStr(Id)});
        Provider = Array;
        break;
      }
    }
    Provider->Open();
    Driver = new TDataSetDriverZk(Form);
    Driver->SetProviderDataSet(Provider);
    Driver->SetKeyFields(u"ID");
    Table = new TMemTableZk(Form);
    AddField(new TIntegerField(Form), u"ID", fkData);
    NameField = AddField(new TWideStringField(Form), u"NM", fkData);
    NameField->SetSize(20);
    AddField(new TWideStringField(Form), u"CALC", fkCalculated)->SetSize(20);
    Table->SetDataDriver(Driver);
    Table->SetFetchAllOnOpen(false);
    Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Grid = new TDBGridZk(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 380, 220);
    Grid->SetDataSource(Source);
    Disarm();
    Table->Open();
    Form->Show();
    Grid->SetFocus();
  }

  TField* Name() const { return NameField; }

  TField* AddField(TField* F, const char16_t* Name, TFieldKind FieldKind) {
    F->SetFieldName(Name);
    F->SetFieldKind(FieldKind);
    F->SetDisplayWidth(8);
    F->SetDataSet(Table);
    return F;
  }

  // The handlers as a program sets them, none of them freeing or raising (on what is left).
  void Disarm(const TPartHandles* H = nullptr) {
    auto Alive = [&](TDrivenPart P) { return !H || H->Find(int(P)); };
    if (Alive(TDrivenPart::Table)) {
      Table->SetOnCalcFields([](TDataSet* D) {
        if (TField* Calc = D->FindField(u"CALC")) Calc->SetAsString(u"к" + D->FieldByName(u"ID")->AsString());
      });
      Table->SetAfterScroll(nullptr);
    }
    if (Alive(TDrivenPart::NameField)) Name()->SetOnGetText(nullptr);
    if (Alive(TDrivenPart::Source)) Source->SetOnDataChange(nullptr);
    if (Alive(TDrivenPart::Grid)) Grid->SetOnDrawColumnCell(nullptr);
  }

  void Arm(TDrivenHandler Handler, const std::function<void()>& Act) {
    switch (Handler) {
      case TDrivenHandler::CalcFields:
        Table->SetOnCalcFields([Act](TDataSet* D) {
          if (TField* Calc = D->FindField(u"CALC")) Calc->SetAsString(u"к" + D->FieldByName(u"ID")->AsString());
          Act();
        });
        break;
      case TDrivenHandler::GetText:
        Name()->SetOnGetText([Act](TField* F, String& Text, bool) {
          Text = F->AsString();
          Act();
        });
        break;
      case TDrivenHandler::AfterScroll: Table->SetAfterScroll([Act](TDataSet*) { Act(); }); break;
      case TDrivenHandler::DataChange: Source->SetOnDataChange([Act](TObject*, TField*) { Act(); }); break;
      case TDrivenHandler::DrawColumnCell:
        Grid->SetOnDrawColumnCell([Act](TObject*, const TRect&, int, TColumnZk*, TGridDrawState) { Act(); });
        break;
    }
  }
};

struct TDrivenHandles : TPartHandles {
  explicit TDrivenHandles(const TDrivenWorld& W) {
    for (TComponent* Part : {static_cast<TComponent*>(W.Grid), static_cast<TComponent*>(W.Form),
                             static_cast<TComponent*>(W.Source), static_cast<TComponent*>(W.Table),
                             static_cast<TComponent*>(W.Provider),
                             static_cast<TComponent*>(W.NameField)})
      Add(Part);
  }
  bool Has(TDrivenPart P) const { return Find(int(P)) != nullptr; }
};

// The rows the table holds, in its order, read from its records without moving it; "ID/-" once
// its NM field is gone.
TDrivenRows DrivenHeldRows(TMemTableZk* Table, bool WithName) {
  TDrivenRows Rows;
  TRecordsViewZk* View = Table->RecordsView();
  for (int I = 0; I < View->ViewItemsCount(); ++I) {
    TMemoryRecordZk* Rec = View->ViewItems(I);
    Rows.push_back(ToUtf8(VarToStr(Rec->GetDataValue(0, dvvValueZk))) + "/" +
                   (WithName ? ToUtf8(VarToStr(Rec->GetDataValue(1, dvvValueZk))) : std::string("-")));
  }
  return Rows;
}

// The provider's rows read afresh: plain SQL on the file, or its records as it stores them.
TDrivenRows DrivenProviderRows(TDrivenWorld& W, TDrivenFile& File) {
  if (W.Kind == TDrivenProviderKind::Query) return File.Read(W.Lo);
  TDrivenRows Rows;
  if (W.Kind == TDrivenProviderKind::Array) {
    auto* Array = static_cast<TArrayDataSet*>(W.Provider);
    for (int I = 0; I < Array->RowCount(); ++I)
      Rows.push_back(ToUtf8(VarToStr(Array->Row(I)[0])) + "/" + ToUtf8(VarToStr(Array->Row(I)[1])));
    return Rows;
  }
  TRecordsListZk* List = static_cast<TMemTableZk*>(W.Provider)->MemTableData()->RecordsList();
  for (int I = 0; I < List->Count(); ++I)
    Rows.push_back(ToUtf8(VarToStr(List->Items(I)->GetDataValue(0, dvvValueZk))) + "/" +
                   ToUtf8(VarToStr(List->Items(I)->GetDataValue(1, dvvValueZk))));
  return Rows;
}

bool IsRunOf(const TDrivenRows& Shown, const TDrivenRows& Held) {
  if (Shown.empty()) return Held.empty();
  return std::search(Held.begin(), Held.end(), Shown.begin(), Shown.end()) != Held.end();
}

TDrivenRows DrivenSorted(TDrivenRows Rows) {
  std::sort(Rows.begin(), Rows.end());
  return Rows;
}

class TDrivenCase {
public:
  TDrivenCase(TDrivenProviderKind Kind, TDrivenFile& File, std::mt19937& Random, int Count)
      : FFile(File), FRandom(Random), W(Kind, File, Count), H(W), FNextId(Count + 1) {
    FLog << kDrivenProviderNames[int(Kind)] << ", " << Count << " rows\n";
  }
  ~TDrivenCase() {
    Application->SetOnException(nullptr);
    H.FreeLeft(int(TDrivenPart::Form));
  }
  TDrivenCase(const TDrivenCase&) = delete;
  TDrivenCase& operator=(const TDrivenCase&) = delete;

  // What went wrong, or "".
  std::string Run(int Steps) {
    Application->SetOnException([&](TObject*, const Exception& E) { Note(ToUtf8(E.Message())); });
    for (int I = 0; I < Steps && H.Has(TDrivenPart::Table); ++I) {
      if (!Step()) return FLog.str() + FWrong;
    }
    if (!Settle()) return FLog.str() + FWrong;
    return "";
  }
  int Acted() const { return FActed; }
  int OpenedAgain() const { return FOpenedAgain; }

private:
  int Draw(int N) { return int(FRandom() % unsigned(N)); }

  void Note(const std::string& Message) {
    FLog << "    raised: " << Message << "\n";
    if (Message.find("opened again") != std::string::npos || Message.find("открыт снова") != std::string::npos) {
      ++FOpenedAgain;
      FCut = true;
    }
  }

  // One step, a handler armed for it or not; false when the check after it failed.
  bool Step() {
    const auto S = TDrivenStep(Draw(int(std::size(kDrivenStepNames))));
    FLog << "  " << kDrivenStepNames[int(S)];
    if (Draw(3) == 0) ArmOne();
    FLog << "\n";
    if (std::getenv("VORENTA_GRID_DRIVEN_FREES_TRACE")) std::fprintf(stderr, "%s", FLog.str().c_str());
    try {
      Carry(S);
      Application->ProcessMessages();
    } catch (const Exception& E) {
      Note(ToUtf8(E.Message()));
    }
    FUnderWay = false;
    W.Disarm(&H);
    return Check();
  }

  void ArmOne() {
    std::vector<TDrivenHandler> Armable;
    if (H.Has(TDrivenPart::Table)) {
      Armable.push_back(TDrivenHandler::CalcFields);
      Armable.push_back(TDrivenHandler::AfterScroll);
    }
    if (H.Has(TDrivenPart::NameField)) Armable.push_back(TDrivenHandler::GetText);
    if (H.Has(TDrivenPart::Source)) Armable.push_back(TDrivenHandler::DataChange);
    if (H.Has(TDrivenPart::Grid)) Armable.push_back(TDrivenHandler::DrawColumnCell);
    if (Armable.empty()) return;
    const TDrivenHandler Handler = Armable[std::size_t(Draw(int(Armable.size())))];
    const int Occurrence = 1 + Draw(2);
    std::vector<TDrivenPart> Acts;
    for (int I = 1 + Draw(2); I > 0; --I) {
      const auto P = TDrivenPart(Draw(kDrivenParts + 1));
      if (P != TDrivenPart::NameField || FreesField()) Acts.push_back(P);
    }
    FLog << " [" << kDrivenHandlerNames[int(Handler)] << " run " << Occurrence << ":";
    for (const TDrivenPart P : Acts) FLog << " " << kDrivenPartNames[int(P)];
    FLog << "]";
    FUnderWay = true;
    auto Runs = std::make_shared<int>(0);
    W.Arm(Handler, [this, Runs, Occurrence, Acts] {
      if (!FUnderWay || ++*Runs != Occurrence) return;
      FUnderWay = false;
      ++FActed;
      for (const TDrivenPart P : Acts) {
        if (P == TDrivenPart::Raise) throw Exception(u"Сбой обработчика");
        FAsked.push_back(int(P));
        if (P == TDrivenPart::Provider || P == TDrivenPart::Form) FCut = true;
        if (TComponent* Part = H.Find(int(P))) delete Part;
      }
    });
  }

  // A handler freeing the table's NM field (VORENTA_GRID_DRIVEN_FREES_FIELD=0 leaves it out).
  static bool FreesField() {
    const char* Set = std::getenv("VORENTA_GRID_DRIVEN_FREES_FIELD");
    return !Set || std::string(Set) != "0";
  }

  void Key(Word K, TShiftState Shift = {}) {
    if (H.Has(TDrivenPart::Grid) && W.Grid->HandleAllocated()) SimulateKeyPress(K, Shift, 0, W.Grid->Handle());
  }

  bool ProviderHere() const { return H.Has(TDrivenPart::Provider); }

  // A handler may free the table (or the form) between the calls of a step.
  bool TableHere() const { return H.Has(TDrivenPart::Table) && H.Has(TDrivenPart::NameField); }

  void Carry(TDrivenStep S) {
    TMemTableZk* T = W.Table;
    switch (S) {
      case TDrivenStep::PgDn: Key(VK_NEXT); break;
      case TDrivenStep::PgUp: Key(VK_PRIOR); break;
      case TDrivenStep::Down: Key(VK_DOWN); break;
      case TDrivenStep::CtrlEnd: Key(VK_END, {ssCtrl}); break;
      case TDrivenStep::CtrlHome: Key(VK_HOME, {ssCtrl}); break;
      case TDrivenStep::Edit:
        if (!TableHere() || !T->Active() || T->IsEmpty()) break;
        T->Edit();
        if (TableHere()) W.NameField->SetAsString(u"e" + IntToStr(Draw(1000)));
        if (TableHere()) T->Post();
        break;
      case TDrivenStep::Insert:
        if (!TableHere() || !T->Active()) break;
        T->Insert();
        if (TableHere()) T->FieldByName(u"ID")->SetAsInteger(FNextId++);
        if (TableHere()) W.NameField->SetAsString(u"i" + IntToStr(Draw(1000)));
        if (TableHere()) T->Post();
        break;
      case TDrivenStep::Delete:
        if (H.Has(TDrivenPart::Table) && T->Active() && !T->IsEmpty()) T->Delete();
        break;
      case TDrivenStep::ProviderReopened:
        if (!ProviderHere()) break;
        W.Provider->Close();
        if (ProviderHere()) W.Provider->Open();
        break;
      case TDrivenStep::ProviderClosed:
        if (!ProviderHere()) break;
        if (!H.Has(TDrivenPart::Form) || !W.Driver->ProviderEOF()) FCut = true;
        W.Provider->Close();
        break;
      case TDrivenStep::ProviderOpened:
        if (ProviderHere()) W.Provider->Open();
        break;
      case TDrivenStep::ProviderRefreshed:
        if (!ProviderHere() || !W.Provider->Active()) break;
        if (W.Kind == TDrivenProviderKind::Query) static_cast<TADOQuery*>(W.Provider)->Requery();
        else W.Provider->Refresh();
        break;
      case TDrivenStep::NewParameters: {
        if (!ProviderHere() || W.Kind != TDrivenProviderKind::Query) break;
        W.Lo = Draw(4) == 0 ? 0 : Draw(FNextId);
        auto* Query = static_cast<TADOQuery*>(W.Provider);
        Query->Parameters()->ParamByName(u"LO")->SetValue(W.Lo);
        FStale = true;
        if (Query->Active()) Query->Requery();
        break;
      }
      case TDrivenStep::OtherProgram: {
        if (W.Kind != TDrivenProviderKind::Query) break;
        FStale = true;
        const std::string Id = std::to_string(1 + Draw(FNextId));
        switch (Draw(3)) {
          case 0: FFile.Exec("UPDATE T SET NM = 'o" + std::to_string(Draw(1000)) + "' WHERE ID = " + Id); break;
          case 1:
            FFile.Exec("DELETE FROM T WHERE ID = " + Id);
            FKeysFreedElsewhere.insert(Id);
            break;
          default:
            FFile.Exec("INSERT INTO T VALUES (" + std::to_string(FNextId++) + ", 'o" + std::to_string(Draw(1000)) + "')");
            break;
        }
        break;
      }
    }
  }

  // Only what was freed went; the grid paints a run of its table's rows, none held twice; with
  // nothing changed under the table, every row it holds is the provider's as it stands.
  bool Check() {
    FWrong = H.GoneAsAsked(FAsked, int(TDrivenPart::Form), kDrivenPartNames);
    if (!FWrong.empty() || !H.Has(TDrivenPart::Table) || !W.Table->Active()) return FWrong.empty();
    const bool WithName = H.Has(TDrivenPart::NameField);
    const TDrivenRows Held = DrivenHeldRows(W.Table, WithName);
    if (const std::string Twice = KeyHeldTwice(Held); !Twice.empty()) {
      FWrong = " a row held twice (" + Twice + "):" + DrivenText(Held);
      return false;
    }
    // A record being edited (its post refused) shows its buffer; an empty grid paints no cell.
    if (H.Has(TDrivenPart::Grid) && H.Has(TDrivenPart::Source) && W.Grid->Showing() &&
        W.Table->State() == dsBrowse && !Held.empty()) {
      const TDrivenRows Shown = RowsShown(W.Grid, "ID", "NM");
      if (!IsRunOf(Shown, DrivenHeldRows(W.Table, WithName))) {
        FWrong = " the grid paints" + DrivenText(Shown) + ", the table holds" + DrivenText(DrivenHeldRows(W.Table, WithName));
        return false;
      }
    }
    if (FStale || !WithName || !ProviderHere() || W.Table->State() != dsBrowse) return true;
    const TDrivenRows Stored = DrivenSorted(DrivenProviderRows(W, FFile));
    for (const std::string& R : Held)
      if (!std::binary_search(Stored.begin(), Stored.end(), R)) {
        FWrong = " the table holds " + R + " which the provider lacks; held" + DrivenText(Held) + ", provider" + DrivenText(Stored);
        return false;
      }
    if (W.Driver->ProviderEOF() && !FCut && DrivenSorted(Held) != Stored) {
      FWrong = " read to the end: held" + DrivenText(DrivenSorted(Held)) + ", provider" + DrivenText(Stored);
      return false;
    }
    return true;
  }

  // The first key the table holds twice, or "". A key another program deleted may be given
  // again by the database to the table's next insert (SQLite reuses the highest one): the
  // table then holds its own stale row beside the new one, as any table not read again does.
  std::string KeyHeldTwice(const TDrivenRows& Held) const {
    std::set<std::string> Keys;
    for (const std::string& Row : Held) {
      const std::string Key = Row.substr(0, Row.find('/'));
      if (!Keys.insert(Key).second && !FKeysFreedElsewhere.count(Key)) return Key;
    }
    return "";
  }

  // The table opened afresh and read to its end holds the provider's rows, and the grid paints
  // the last of them.
  bool Settle() {
    if (!H.Has(TDrivenPart::Table) || !ProviderHere()) return true;
    FLog << "  afresh: table closed, provider opened, table opened, Ctrl+End\n";
    FStale = false;
    FCut = false;
    FKeysFreedElsewhere.clear();
    try {
      W.Table->Close();
      if (!W.Provider->Active()) W.Provider->Open();
      W.Table->Open();
      W.Table->Last();
      Application->ProcessMessages();
    } catch (const Exception& E) {
      FWrong = " read afresh, it raised " + ToUtf8(E.Message());
      return false;
    }
    return Check();
  }

  TDrivenFile& FFile;
  std::mt19937& FRandom;
  TDrivenWorld W;
  TDrivenHandles H;
  int FNextId;
  std::ostringstream FLog;
  std::string FWrong;
  std::vector<int> FAsked;
  std::set<std::string> FKeysFreedElsewhere;  // the IDs another program deleted
  bool FUnderWay = false;  // the armed handler may act
  bool FStale = false;     // the provider's rows changed where the table does not see it
  bool FCut = false;       // the reading may end short of the provider's rows
  int FActed = 0, FOpenedAgain = 0;
};

// Cases drawn at random: the provider's kind, its row count, the steps and the handlers armed
// for them. VORENTA_GRID_DRIVEN_FREES_SEED repeats a run, _CASES sets its size; with
// VORENTA_GRID_DRIVEN_FREES_TRACE each case's steps are printed as they come.
void RunDrivenTableFrees(int DefaultCases) {
  const TGridFreesPlatform Platform;
  const auto [Seed, Cases] = GeneratorRun("VORENTA_GRID_DRIVEN_FREES", DefaultCases);
  std::mt19937 Random(Seed);
  const fs::path Dir = ScratchFolder("grid-driven-frees");
  int Failed = 0, Acted = 0, OpenedAgain = 0;
  {
    TDrivenFile File(Dir / "rows.data");
    for (int N = 0; N < Cases && Failed < 3; ++N) {
      const auto Kind = TDrivenProviderKind(N % 3);
      TDrivenCase C(Kind, File, Random, int(Random() % 41));
      const std::string Wrong = C.Run(4 + int(Random() % 12));
      Acted += C.Acted();
      OpenedAgain += C.OpenedAgain();
      if (!Wrong.empty()) {
        ADD_FAILURE() << "seed " << Seed << ", case " << N << ":\n" << Wrong;
        ++Failed;
      }
    }
  }
  std::printf("handlers acted %d times; a reading ended as the provider was opened again %d times\n", Acted,
              OpenedAgain);
  fs::remove_all(Dir);
}

TEST(DBGridZkDrivenTableFrees, GeneratedStepsAndHandlersFreeingOverADrivenTable) { RunDrivenTableFrees(40); }

// The same with the X server's own paints, exposes and input events coming in between.
TEST(DBGridZkDrivenTableFreesUnderX, GeneratedStepsAndHandlersFreeingOverADrivenTable) {
  if (!RunsOnX()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  RunDrivenTableFrees(20);
}

}  // namespace
