// LinkedSetKinds.h - the four kinds of dataset a master or a detail may be (memory table, query
// of a SQLite file, memory table fed by a driver over a query, array dataset) over the same rows,
// for tests of linked datasets.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RaisingEvents.h"
#include "ScratchFolder.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

enum TSetKind { skMemTable, skQuery, skDriven, skArray };
inline const char* const SetKindNames[] = {"memory table", "query", "driven memory table", "array dataset"};

// ID and K: the master's rows 1..3 with K = ID, the detail's rows 1..6 with K = 1 + (ID - 1) % 3;
// a detail shows the rows whose K is its master's. TWICE is calculated: ID * 2.
struct TLinkedSetsFile {
  explicit TLinkedSetsFile(const std::string& Name) : Dir(ScratchFolder(Name)) {
    sqlite3* Db = nullptr;
    sqlite3_open((Dir / "rows.data").string().c_str(), &Db);
    sqlite3_exec(Db,
                 "CREATE TABLE MASTER (ID INTEGER PRIMARY KEY, K INTEGER);"
                 "CREATE TABLE DETAIL (ID INTEGER PRIMARY KEY, K INTEGER);"
                 "INSERT INTO MASTER VALUES (1, 1), (2, 2), (3, 3);"
                 "INSERT INTO DETAIL VALUES (1, 1), (2, 2), (3, 3), (4, 1), (5, 2), (6, 3);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(Db);
    Conn.SetConnectionString(Utf8ToString("Data Source=" + (Dir / "rows.data").string()));
    Conn.Open();
  }
  ~TLinkedSetsFile() {
    Conn.Close();
    std::filesystem::remove_all(Dir);
  }
  std::filesystem::path Dir;
  TADOConnection Conn{nullptr};
};

inline void AddFields(TDataSet* Set, TComponent* Owner) { AddFieldsWithTwice(Set, Owner, {u"ID", u"K"}); }

// A memory table shows the rows whose K is Master's, when it has a master.
inline void LinkByK(TMemTableZk* Set, TDataSource* Master) {
  if (!Master) return;
  Set->SetMasterFields(u"K");
  Set->SetDetailFields(u"K");
  Set->SetMasterSource(Master);
}

inline std::vector<int> RowsOf(bool Detail) {
  std::vector<int> Ids;
  for (int I = 1; I <= (Detail ? 6 : 3); ++I) Ids.push_back(I);
  return Ids;
}

inline int KeyOf(int Id, bool Detail) { return Detail ? 1 + (Id - 1) % 3 : Id; }

// A dataset of Kind owned by Owner, its persistent fields owned there too, linked to Master's
// source when given; closed.
inline TDataSet* MakeSet(TSetKind Kind, TComponent* Owner, TADOConnection& Conn, TDataSource* Master) {
  const bool Detail = Master != nullptr;
  const String Table = Detail ? u"DETAIL" : u"MASTER";
  switch (Kind) {
    case skMemTable: {
      auto* Set = new TMemTableZk(Owner);
      AddFields(Set, Owner);
      Set->CreateDataSet();
      for (int Id : RowsOf(Detail)) Set->AppendRecord({Id, KeyOf(Id, Detail)});
      Set->Close();
      LinkByK(Set, Master);
      return Set;
    }
    case skQuery: {
      auto* Set = new TADOQuery(Owner);
      Set->SetConnection(&Conn);
      Set->SQL()->SetText(u"SELECT ID, K FROM " + Table + (Detail ? u" WHERE K = :K" : u""));
      AddFields(Set, Owner);
      if (Detail) Set->SetDataSource(Master);
      return Set;
    }
    case skDriven: {
      auto* Provider = new TADOQuery(Owner);
      Provider->SetConnection(&Conn);
      Provider->SQL()->SetText(u"SELECT ID, K FROM " + Table);
      auto* Driver = new TDataSetDriverZk(Owner);
      Driver->SetProviderDataSet(Provider);
      auto* Set = new TMemTableZk(Owner);
      AddFields(Set, Owner);
      Set->SetDataDriver(Driver);
      LinkByK(Set, Master);
      return Set;
    }
    case skArray: {
      auto* Set = new TArrayDataSet(Owner);
      Set->FieldDefs()->Add(u"ID", ftInteger);
      Set->FieldDefs()->Add(u"K", ftInteger);
      AddFields(Set, Owner);
      for (int Id : RowsOf(Detail)) Set->AddRow({Id, KeyOf(Id, Detail)});
      if (Detail) {
        Set->Params()->CreateParam(ftInteger, u"K", ptInput);
        Set->SetMasterSource(Master);
      }
      return Set;
    }
  }
  return nullptr;
}
