// DataDriverZkHistoryTest.cpp - random histories of a memory table fed by a data driver over a
// query of a SQLite file (in one of several orders), an array dataset or another memory table
// (unsorted, or sorted ascending or descending, so that a change moves rows across the reading
// position; with an index and key fields or without), any of them filtered so that a change
// may take its record out of the provider's rows, read on demand or whole on open, the table
// showing every row, filtered by an expression or a handler, sorted, or with a calculated and a
// lookup field: opens, moves, inserts, appends, edits, posts, cancels, deletes, refreshes and
// changes held back and then written together (cached updates) at every reading position, the
// end included; and, under the reading, the provider closed and opened again, closed and left
// so, refreshed or its statement run again, and another table over a memory table provider's
// records inserting, deleting and renaming (which moves a row of a sorted provider across the
// reading place). After every step the rows the table shows are checked against the provider's
// rows read afresh (plain SQL on the file, or every row the provider holds, read without moving
// it): none shown twice, none that the provider lacks, all it shows once the driver has read to
// the end, a record it hides only as the table posted it; and the record the cursor stands on
// is its row's, its calculated and looked-up values made from it.
#include "ScratchFolder.h"
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/IndexDefs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/db/tests/ComparedReach.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/sqlite/ADODB.h"
#include "platform/sqlite/tests/ColumnText.h"

namespace fs = std::filesystem;

namespace {

// ID, NM, QTY (Null as -1).
using TRow = std::tuple<int, std::string, int>;

TRow RowOf(const Variant& Id, const Variant& Nm, const Variant& Qty) {
  return {Id.AsInteger(), StringToUtf8(VarToStr(Nm)), Qty.IsNull() ? -1 : Qty.AsInteger()};
}

std::vector<Variant> ValuesOf(const TRow& R) {
  const auto& [Id, Nm, Qty] = R;
  return {Id, Utf8ToString(Nm), Qty < 0 ? Variant::MakeNull() : Variant(Qty)};
}

std::string Text(std::vector<TRow> Rows) {
  std::sort(Rows.begin(), Rows.end());
  std::string Out;
  for (const auto& [Id, Nm, Qty] : Rows) Out += std::to_string(Id) + ":" + Nm + ":" + std::to_string(Qty) + " ";
  return Out;
}

// A provider of one kind, filled with the rows given, and its rows read afresh.
class TProvider {
public:
  virtual ~TProvider() = default;
  virtual TDataSet* DataSet() = 0;
  virtual std::vector<TRow> Rows() = 0;
  virtual std::string Name() const = 0;
  // The key fields a driver over this provider is given ("" for all fields).
  virtual String KeyFields() const { return String(); }
  // Hides the rows whose NM sorts before "n5" (Shows): a change may take its record out of the
  // provider's rows, or put one there that the provider does not show.
  void Filter() {
    DataSet()->SetFilter(u"NM >= 'n5'");
    DataSet()->SetFilteredValue(true);
  }
  bool Filtered() { return DataSet()->Filtered(); }
  // Whether the provider gives a new row its key (the file's next one, taken when the row is
  // written).
  virtual bool GivesKeys() const { return false; }
  // Runs the provider's statement again in place (a query), or refreshes it.
  virtual void Rerun() { DataSet()->Refresh(); }
  // Another table over the provider's records (a memory table's), or nullptr.
  virtual TMemTableZk* Sharer() { return nullptr; }
  bool Shows(const TRow& Row) { return !Filtered() || std::get<1>(Row) >= "n5"; }
};

// SELECT over a table of a SQLite file; its rows read back by a second connection of our own.
class TQueryProvider : public TProvider {
public:
  TQueryProvider(const fs::path& File, const std::vector<TRow>& Rows, const std::string& Order) : FOrder(Order) {
    sqlite3_open(File.string().c_str(), &FDb);
    Exec("BEGIN");
    Exec("DELETE FROM T");
    for (const TRow& R : Rows) {
      const auto& [Id, Nm, Qty] = R;
      Exec("INSERT INTO T VALUES (" + std::to_string(Id) + ", '" + Nm + "', " +
           (Qty < 0 ? std::string("NULL") : std::to_string(Qty)) + ")");
    }
    Exec("COMMIT");
    FConn.SetConnectionString(Utf8ToString("Data Source=" + File.string()));
    FConn.Open();
    FQuery.SetConnection(&FConn);
    FQuery.SQL()->SetText(Utf8ToString("SELECT ID, NM, QTY FROM T ORDER BY " + Order));
  }
  ~TQueryProvider() override {
    FQuery.Close();
    FConn.Close();
    sqlite3_close(FDb);
  }
  TDataSet* DataSet() override { return &FQuery; }
  void Rerun() override { FQuery.Requery(); }
  std::string Name() const override { return "query ordered by " + FOrder; }
  bool GivesKeys() const override { return true; }
  std::vector<TRow> Rows() override {
    std::vector<TRow> Out;
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(FDb, "SELECT ID, NM, QTY FROM T", -1, &S, nullptr);
    while (sqlite3_step(S) == SQLITE_ROW)
      Out.emplace_back(sqlite3_column_int(S, 0), ColumnText(S, 1),
                       sqlite3_column_type(S, 2) == SQLITE_NULL ? -1 : sqlite3_column_int(S, 2));
    sqlite3_finalize(S);
    return Out;
  }

private:
  void Exec(const std::string& Sql) { sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, nullptr); }
  std::string FOrder;
  sqlite3* FDb = nullptr;
  TADOConnection FConn{nullptr};
  TADOQuery FQuery{nullptr};
};

void AddFieldDefs(TFieldDefs* Defs) {
  Defs->Add(u"ID", ftInteger);
  Defs->Add(u"NM", ftWideString, 20);
  Defs->Add(u"QTY", ftInteger);
}

class TArrayProvider : public TProvider {
public:
  explicit TArrayProvider(const std::vector<TRow>& Rows) {
    AddFieldDefs(FSet.FieldDefs());
    for (const TRow& R : Rows) FSet.AddRow(ValuesOf(R));
  }
  TDataSet* DataSet() override { return &FSet; }
  std::string Name() const override { return "array"; }
  std::vector<TRow> Rows() override {
    std::vector<TRow> Out;
    for (int I = 0; I < FSet.RowCount(); ++I) {
      const std::vector<Variant>& V = FSet.Row(I);
      Out.push_back(RowOf(V[0], V[1], V[2]));
    }
    return Out;
  }

private:
  TArrayDataSet FSet{nullptr};
};

// Every row of a memory table's view, read from its records without moving its cursor.
std::vector<TRow> ViewRows(TMemTableZk& Table) {
  std::vector<TRow> Out;
  TRecordsViewZk* View = Table.RecordsView();
  for (int I = 0; I < View->ViewItemsCount(); ++I) {
    TMemoryRecordZk* Rec = View->ViewItems(I);
    Out.push_back(RowOf(Rec->GetDataValue(0, dvvValueZk), Rec->GetDataValue(1, dvvValueZk),
                        Rec->GetDataValue(2, dvvValueZk)));
  }
  return Out;
}

// A memory table in the order given (none: the order the rows came in), with an index over ID
// that the driver's key search uses when Indexed.
class TMemTableProvider : public TProvider {
public:
  TMemTableProvider(const std::vector<TRow>& Rows, const std::string& Order, bool Indexed)
      : FOrder(Order), FIndexed(Indexed) {
    AddFieldDefs(FTable.FieldDefs());
    if (Indexed) FTable.IndexDefs()->Add(u"BY_ID", u"ID", {});
    FTable.CreateDataSet();
    for (const TRow& R : Rows) FTable.AppendRecord(ValuesOf(R));
    FTable.SetSortOrder(Utf8ToString(Order));
  }
  TDataSet* DataSet() override { return &FTable; }
  std::string Name() const override {
    return "memory table" + (FOrder.empty() ? std::string() : " sorted by " + FOrder) + (FIndexed ? ", indexed" : "");
  }
  String KeyFields() const override { return FIndexed ? String(u"ID") : String(); }
  TMemTableZk* Sharer() override {
    if (!FSharer.ExternalMemData()) FSharer.SetExternalMemData(&FTable);
    FSharer.Open();
    return &FSharer;
  }
  // Every record it holds, those its filter hides too.
  std::vector<TRow> Rows() override {
    std::vector<TRow> Out;
    TRecordsListZk* List = FTable.MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
      TMemoryRecordZk* Rec = List->Items(I);
      Out.push_back(RowOf(Rec->GetDataValue(0, dvvValueZk), Rec->GetDataValue(1, dvvValueZk),
                          Rec->GetDataValue(2, dvvValueZk)));
    }
    return Out;
  }

private:
  std::string FOrder;
  bool FIndexed;
  TMemTableZk FTable{nullptr};
  TMemTableZk FSharer{nullptr};  // freed first
};

const char* const QueryOrders[] = {"ID", "NM DESC", "QTY, ID DESC"};

// How the consumer shows its rows: all of them in reading order, through a filter expression
// or an OnFilterRecord handler, in an order of its own, or with a calculated and a lookup field.
enum TConsumerKind { ckPlain, ckFilterText, ckFilterEvent, ckSorted, ckCalculated, ckConsumerKinds };

// The rows the filtered consumers show.
bool PassesFilter(TConsumerKind Kind, const TRow& R) {
  const int Qty = std::get<2>(R);
  if (Kind == ckFilterText) return Qty > 30;
  if (Kind == ckFilterEvent) return Qty < 0 || Qty % 2 == 0;
  return true;
}

const char* const ConsumerNames[] = {"", ", filtered by text", ", filtered by handler", ", sorted by NM DESC",
                                     ", calculated and lookup fields"};

TField* AddField(TDataSet* Table, TField* F, const char16_t* Name, TFieldKind Kind) {
  F->SetFieldName(Name);
  F->SetFieldKind(Kind);
  F->SetDataSet(Table);
  return F;
}
bool ProviderStepsOn() {
  const char* On = std::getenv("DRIVER_HISTORY_PROVIDER_STEPS");
  return !On || std::string(On) != "0";
}

const char* const MemTableOrders[] = {"", "NM", "NM DESC", "QTY DESC, ID", "QTY, NM DESC"};

// One history: a consumer over a provider, steps drawn from R, the check after each.
class THistory {
public:
  THistory(TProvider& Provider, bool Lazy, TConsumerKind Kind, std::mt19937& R, int NextId)
      : FProvider(Provider), FKind(Kind), FR(R), FNextId(NextId) {
    FDriver.SetProviderDataSet(Provider.DataSet());
    FDriver.SetKeyFields(Provider.KeyFields());
    FTable.SetDataDriver(&FDriver);
    FTable.SetFetchAllOnOpen(!Lazy);
    Shape();
    FLog << Provider.Name() << (Provider.Filtered() ? ", filtered" : "") << (Lazy ? ", lazy" : ", whole")
         << ConsumerNames[Kind] << ", rows " << Text(Provider.Rows()) << "\n";
  }
  ~THistory() { FTable.Close(); }

  // False, with the failure reported, at the first step whose result is wrong.
  bool Run(int Steps) {
    if (!Step("Open", [&] { FTable.Open(); })) return false;
    for (int I = 0; I < Steps; ++I)
      if (!RandomStep()) return false;
    if (!FTable.Active() && !Step("Open", [&] { FTable.Open(); })) return false;
    return Step("Last", [&] { FTable.Last(); });
  }

private:
  void Shape() {
    switch (FKind) {
      case ckFilterText:
        FTable.SetFilter(u"QTY > 30");
        FTable.SetFilteredValue(true);
        break;
      case ckFilterEvent:
        FTable.SetOnFilterRecordValue([](TDataSet* D, bool& Accept) {
          TField* Qty = D->FieldByName(u"QTY");
          Accept = Qty->IsNull() || Qty->AsInteger() % 2 == 0;
        });
        FTable.SetFilteredValue(true);
        break;
      case ckSorted: FTable.SetSortOrder(u"NM DESC"); break;
      case ckCalculated: {
        FTypes.FieldDefs()->Add(u"QTY", ftInteger);
        FTypes.FieldDefs()->Add(u"WORD", ftWideString, 10);
        FTypes.CreateDataSet();
        for (int Qty = 0; Qty < 100; Qty += 2) FTypes.AppendRecord({Qty, u"q" + IntToStr(Qty)});
        AddField(&FTable, new TIntegerField(&FTable), u"ID", fkData);
        AddField(&FTable, new TWideStringField(&FTable), u"NM", fkData)->SetSize(20);
        AddField(&FTable, new TIntegerField(&FTable), u"QTY", fkData);
        AddField(&FTable, new TIntegerField(&FTable), u"TWICE", fkCalculated);
        TField* Look = AddField(&FTable, new TWideStringField(&FTable), u"WORD", fkLookup);
        Look->SetSize(10);
        Look->SetLookupDataSet(&FTypes);
        Look->SetKeyFields(u"QTY");
        Look->SetLookupKeyFields(u"QTY");
        Look->SetLookupResultField(u"WORD");
        FTable.SetOnCalcFields([](TDataSet* D) {
          TField* Qty = D->FieldByName(u"QTY");
          if (!Qty->IsNull()) D->FieldByName(u"TWICE")->SetAsInteger(2 * Qty->AsInteger());
        });
        break;
      }
      default: break;
    }
  }

  int Draw(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FR); }
  TRow NewValues(int Id) { return {Id, "n" + std::to_string(Draw(1000)), Draw(4) == 0 ? -1 : Draw(100)}; }
  // An ID no stored row has: a file's auto-increment keys may have taken the next ones.
  int NewId() {
    for (const TRow& R : FProvider.Rows()) FNextId = std::max(FNextId, std::get<0>(R) + 1);
    return FNextId++;
  }
  void SetFields(const TRow& Row) {
    const std::vector<Variant> V = ValuesOf(Row);
    FTable.FieldByName(u"ID")->SetAsVariant(V[0]);
    FTable.FieldByName(u"NM")->SetAsVariant(V[1]);
    FTable.FieldByName(u"QTY")->SetAsVariant(V[2]);
  }

  bool RandomStep() {
    if (!FTable.Active()) {
      FCut = false;
      return Step("Open", [&] { FTable.Open(); });
    }
    if (FTable.State() == dsInsert || FTable.State() == dsEdit) {
      const int K = Draw(10);
      if (K < 6) return Step("Post", [&] { FTable.Post(); });
      if (K < 9) return Step("Cancel", [&] { FTable.Cancel(); });
      return Step("Next", [&] { FTable.Next(); });
    }
    const bool Empty = FTable.IsEmpty();
    const int Kind = Draw(FProviderSteps ? 22 : 14);
    if (Kind >= 14) return ProviderStep(Kind - 14);
    switch (Kind) {
      case 0: {
        const int Id = 1 + Draw(FNextId);
        return Step("Locate " + std::to_string(Id), [&] { FTable.Locate(u"ID", Id, {}); });
      }
      case 1: return Step("Next", [&] { FTable.Next(); });
      case 2: return Step("Last", [&] { FTable.Last(); });
      case 3: {
        const int No = 1 + Draw(FTable.RecordCount() + 1);
        return Step("RecNo " + std::to_string(No), [&] { FTable.SetRecNo(No); });
      }
      case 4: {
        const TRow Row = NewValues(NewId());
        return Step("Insert " + Text({Row}), [&] {
          FTable.Insert();
          SetFields(Row);
        });
      }
      case 5: {
        const TRow Row = NewValues(NewId());
        return Step("Append " + Text({Row}), [&] {
          FTable.Append();
          SetFields(Row);
        });
      }
      case 6:
      case 7: {
        if (Empty) return true;
        // A key changed while changes are held back might be the one the file gives a row
        // inserted before it when they are written: the file rightly refuses that.
        const bool NewKey = Draw(4) == 0 && !(FProvider.GivesKeys() && FTable.CachedUpdates());
        TRow Row = NewValues(NewKey ? NewId() : FTable.FieldByName(u"ID")->AsInteger());
        return Step("Edit " + Text({Row}), [&] {
          FTable.Edit();
          SetFields(Row);
        });
      }
      case 8:
      case 9:
        if (Empty) return true;
        return Step("Delete", [&] { FTable.Delete(); });
      case 10: return Step("Refresh", [&] { FTable.Refresh(); });
      case 11:
        // A record held back in the log may not be the provider's yet.
        if (Empty || FTable.CachedUpdates()) return true;
        return Step("RefreshRecord", [&] { FTable.RefreshRecord(); });
      case 12:
        if (!FTable.CachedUpdates()) return Step("CachedUpdates", [&] { FTable.SetCachedUpdates(true); });
        return Step("ApplyUpdates", [&] {
          FTable.ApplyUpdates(-1);
          FTable.SetCachedUpdates(false);
        });
      default:
        return Step("Close", [&] {
          FTable.Close();
          FCut = false;
        });
    }
  }

  // What the program does to the provider under the reading, or another table over its records.
  bool ProviderStep(int Kind) {
    TDataSet* P = FProvider.DataSet();
    TMemTableZk* Sharer = Kind >= 3 ? FProvider.Sharer() : nullptr;
    switch (Kind) {
      case 0:
        FReopened = true;
        return Step("provider Close, Open", [&] { P->Close(); P->Open(); });
      case 1:
        // A read while it is closed ends the reading short.
        if (!FDriver.ProviderEOF()) FCut = true;
        FReopened = true;  // by the table's next change, which opens it
        return Step("provider Close", [&] { P->Close(); });
      case 2:
        if (!P->Active()) return true;
        FReopened = true;
        return Step("provider run again", [&] { FProvider.Rerun(); });
      case 3:
      case 4: {
        if (!Sharer) return true;
        const TRow Row = NewValues(NewId());
        FSharerAdded.insert(std::get<0>(Row));
        return Step("sharer AppendRecord " + Text({Row}), [&] { Sharer->AppendRecord(ValuesOf(Row)); });
      }
      case 5:
      case 6: {
        if (!Sharer || Sharer->IsEmpty()) return true;
        const int No = 1 + Draw(Sharer->RecordCount());
        const String Name = u"n" + IntToStr(Draw(1000));
        return Step("sharer NM at " + std::to_string(No) + " to " + StringToUtf8(Name), [&] {
          Sharer->SetRecNo(No);
          FSharerEdited.insert(Sharer->FieldByName(u"ID")->AsInteger());
          Sharer->Edit();
          Sharer->FieldByName(u"NM")->SetAsString(Name);
          Sharer->Post();
        });
      }
      default: {
        if (!Sharer || Sharer->IsEmpty()) return true;
        const int No = 1 + Draw(Sharer->RecordCount());
        return Step("sharer Delete at " + std::to_string(No), [&] {
          Sharer->SetRecNo(No);
          FSharerDeleted.insert(Sharer->FieldByName(u"ID")->AsInteger());
          Sharer->Delete();
        });
      }
    }
  }

  // Records another table renamed that may be read again: a reopened provider without key
  // fields tells the rows read by their values, and a renaming that hides a record from a
  // filtered provider and shows it again makes it a new row there.
  bool MayBeReadAgain(int Id) {
    return FSharerEdited.count(Id) && (FProvider.Filtered() || (FReopened && FProvider.KeyFields().empty()));
  }

  template <class TAction>
  bool Step(const std::string& Name, TAction Action) {
    FLog << "  " << Name;
    if (FTable.Active())
      FLog << " (at " << FTable.RecNo() << (FTable.Eof() ? ", eof" : "") << (FDriver.ProviderEOF() ? ", all read" : "")
           << "; shown " << Text(ViewRows(FTable)) << ")";
    if (FProvider.DataSet()->Active())
      FLog << " [provider at " << FProvider.DataSet()->RecNo() << (FProvider.DataSet()->Eof() ? ", eof" : "") << "]";
    FLog << "\n";
    const bool HoldsHidden = FTable.Active() && HoldsRowsTheProviderHides();
    try {
      Action();
    } catch (const Exception& E) {
      // A record the provider hides is not found there to be changed again or read afresh.
      const String Message = E.Message();
      if (!(HoldsHidden || !FSharerDeleted.empty() || !FSharerEdited.empty()) || (Message != u"Record not found or changed" && Message != u"Key is not found in ProviderDataSet")) {
        ADD_FAILURE() << FLog.str() << "raised " << StringToUtf8(Message);
        return false;
      }
      FLog << "  refused: " << StringToUtf8(Message) << "\n";
    }
    return Check();
  }

  // Records posted that the provider's filter hides (or whose key it gave is not known here);
  // with changes held back, a change of such a record may wait in the log.
  bool HoldsRowsTheProviderHides() {
    if (!FProvider.Filtered()) return false;
    if (FTable.CachedUpdates()) return true;
    for (const TRow& R : ViewRows(FTable))
      if (std::get<0>(R) < 0 || !FProvider.Shows(R)) return true;
    return false;
  }

  // A row the consumer posted and the provider stores but does not show; a key the provider
  // gave to a record it does not show is not read back.
  bool PostedAndHidden(const TRow& R, const std::vector<TRow>& Stored) {
    if (!FProvider.Filtered() || FProvider.Shows(R)) return false;
    return std::any_of(Stored.begin(), Stored.end(), [&](const TRow& S) {
      return std::get<0>(R) < 0 ? std::get<1>(S) == std::get<1>(R) && std::get<2>(S) == std::get<2>(R) : S == R;
    });
  }

  // Changes held back in the log are not the provider's yet: checked once they are written.
  bool Check() {
    if (!FTable.Active() || FTable.CachedUpdates()) return true;
    const std::vector<TRow> Shown = ViewRows(FTable);
    const std::vector<TRow> Stored = FProvider.Rows();
    std::vector<TRow> Held;
    for (const TRow& R : Stored)
      if (PassesFilter(FKind, R) && FProvider.Shows(R)) Held.push_back(R);
    if (FTable.RecordCount() != static_cast<int>(Shown.size())) {
      ADD_FAILURE() << FLog.str() << "RecordCount " << FTable.RecordCount() << ", shown " << Text(Shown);
      return false;
    }
    if (!CurrentRecordShown(Shown)) return false;
    std::set<int> Ids;
    for (const TRow& R : Shown) {
      if (!Ids.insert(std::get<0>(R)).second && !MayBeReadAgain(std::get<0>(R))) {
        ADD_FAILURE() << FLog.str() << "ID " << std::get<0>(R) << " shown twice: " << Text(Shown);
        return false;
      }
      auto It = std::find(Held.begin(), Held.end(), R);
      // A record read before another table renamed it shows the name it was read with; one the
      // provider's filter hides since stays shown.
      if (It == Held.end() && FSharerEdited.count(std::get<0>(R))) {
        It = std::find_if(Held.begin(), Held.end(), [&](const TRow& H) { return std::get<0>(H) == std::get<0>(R); });
        if (It == Held.end()) continue;
      }
      if (It == Held.end() && (PostedAndHidden(R, Stored) || FSharerDeleted.count(std::get<0>(R)))) continue;
      if (It == Held.end()) {
        ADD_FAILURE() << FLog.str() << "shown " << Text({R}) << " which the provider lacks\nshown " << Text(Shown)
                      << "\nheld  " << Text(Held);
        return false;
      }
      Held.erase(It);
    }
    // Rows another table put behind the reading place are not read, those its renaming
    // brought into a filtered provider's rows among them.
    std::erase_if(Held, [&](const TRow& R) {
      const int Id = std::get<0>(R);
      return FSharerAdded.count(Id) > 0 || (FProvider.Filtered() && FSharerEdited.count(Id) > 0);
    });
    if (FDriver.ProviderEOF() && !FCut && !Held.empty()) {
      ADD_FAILURE() << FLog.str() << "read to the end without " << Text(Held) << "\nshown " << Text(Shown);
      return false;
    }
    return true;
  }

  // The record the cursor stands on is the one its row shows, its calculated fields made from it.
  bool CurrentRecordShown(const std::vector<TRow>& Shown) {
    if (FTable.State() != dsBrowse || FTable.IsEmpty()) return true;
    const int No = FTable.RecNo();
    const TRow Current = RowOf(FTable.FieldByName(u"ID")->AsVariant(), FTable.FieldByName(u"NM")->AsVariant(),
                               FTable.FieldByName(u"QTY")->AsVariant());
    if (No < 1 || No > static_cast<int>(Shown.size()) || Shown[static_cast<std::size_t>(No - 1)] != Current) {
      ADD_FAILURE() << FLog.str() << "stands on " << Text({Current}) << "at RecNo " << No << ", shown " << Text(Shown);
      return false;
    }
    if (FKind != ckCalculated) return true;
    const int Qty = std::get<2>(Current);
    const Variant Twice = FTable.FieldByName(u"TWICE")->AsVariant();
    const String Word = FTable.FieldByName(u"WORD")->AsString();
    const String WordWanted = Qty >= 0 && Qty % 2 == 0 ? u"q" + IntToStr(Qty) : String();
    if ((Qty < 0 ? !Twice.IsNull() : Twice.IsNull() || Twice.AsInteger() != 2 * Qty) || Word != WordWanted) {
      ADD_FAILURE() << FLog.str() << "calculated " << StringToUtf8(VarToStr(Twice)) << " and looked up '"
                    << StringToUtf8(Word) << "' for " << Text({Current});
      return false;
    }
    return true;
  }

  TProvider& FProvider;
  TConsumerKind FKind;
  std::mt19937& FR;
  int FNextId;
  TMemTableZk FTypes{nullptr};  // the lookup field's rows
  TDataSetDriverZk FDriver{nullptr};
  TMemTableZk FTable{nullptr};
  std::ostringstream FLog;
  // The steps on the provider under the reading; DRIVER_HISTORY_PROVIDER_STEPS=0 leaves them
  // out.
  const bool FProviderSteps = ProviderStepsOn();
  bool FCut = false;  // the provider was closed under the reading
  std::set<int> FSharerAdded, FSharerDeleted, FSharerEdited;  // IDs another table over the provider's records changed
  bool FReopened = false;  // the provider was closed (and opened), or run again
};

TEST(DataDriverZkHistory, ConsumerShowsWhatItsProviderHolds) {
  const TGeneratorRun Run = GeneratorRun("DRIVER_HISTORY", 900);
  const TComparedReach Compared;
  std::mt19937 R(Run.Seed);
  const fs::path Dir = ScratchFolder("driver-history");
  const fs::path File = Dir / "rows.data";
  {
    sqlite3* Db = nullptr;
    sqlite3_open(File.string().c_str(), &Db);
    sqlite3_exec(Db, "CREATE TABLE T (ID INTEGER PRIMARY KEY, NM VARCHAR(20), QTY INTEGER)", nullptr, nullptr,
                 nullptr);
    sqlite3_close(Db);
  }
  for (int Case = 0; Case < Run.Cases; ++Case) {
    // Few rows, so that reading often stands exactly past the last one.
    std::vector<TRow> Rows;
    const int Count = std::uniform_int_distribution<int>(0, 7)(R);
    for (int Id = 1; Id <= Count; ++Id) Rows.emplace_back(Id, "r" + std::to_string(Id), Id % 3 ? Id * 10 : -1);
    std::unique_ptr<TProvider> Provider;
    switch (Case % 3) {
      case 0: Provider = std::make_unique<TQueryProvider>(File, Rows, QueryOrders[R() % std::size(QueryOrders)]); break;
      case 1: Provider = std::make_unique<TArrayProvider>(Rows); break;
      default:
        Provider = std::make_unique<TMemTableProvider>(Rows, MemTableOrders[R() % std::size(MemTableOrders)], R() % 2);
        break;
    }
    if (R() % 4 == 0) Provider->Filter();
    const auto Kind = static_cast<TConsumerKind>(Case / 6 % ckConsumerKinds);
    THistory History(*Provider, Case / 3 % 2 == 0, Kind, R, Count + 1);
    if (!History.Run(std::uniform_int_distribution<int>(5, 40)(R))) {
      ADD_FAILURE() << "case " << Case;
      break;
    }
  }
  fs::remove_all(Dir);
}

}  // namespace
