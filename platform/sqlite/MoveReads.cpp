// MoveReads.cpp - the detail queries that follow one master move read the file in one read
// transaction.
//
// Each query run on its own takes the file's shared lock and drops it (a lock call, a look at
// the journal, the file's header read again): ten details of a master move did that ten times.
// While a move's notice runs, the first detail to run holds a read open on its connection by a
// statement of its own, stepped to its row and not reset; the details after it run in that
// read, and see the file as one. The move's end resets it: no lock is held after the move.
// Before anything is written the read ends (FinishPendingReads), so the connection's writes
// and transactions meet no read of its own. A box a handler opens inside the move ends it too
// (LoopWaits.h): other programs write while it is open, and the details after it read alone.
#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "platform/classes/LoopWaits.h"
#include "platform/sqlite/ADODB_p.h"

namespace SqliteImpl {

namespace {

struct TMove {
  TADOConnection::Impl* Core;
  int Depth = 0;
  sqlite3_stmt* Pin = nullptr;  // prepared once; stepped while it holds the read
  bool Holding = false;
  bool Tried = false;  // this move tried to hold the read (once: a busy file is waited for once)
};

bool GMoveReads = true;

// One thread does all database work, so the list needs no lock.
std::vector<TMove>& Moves() {
  static std::vector<TMove> List;
  return List;
}

TMove* Find(const TADOConnection::Impl* Core) {
  for (TMove& M : Moves())
    if (M.Core == Core) return &M;
  return nullptr;
}

void Release(TMove& M) {
  if (!M.Holding) return;
  M.Holding = false;
  sqlite3_reset(M.Pin);
}

}  // namespace

TMoveReads::TMoveReads(TADOConnection::Impl* Core) : FCore(Core) {
  if (!FCore) return;
  static const bool Watched = (WhenLoopWaits(EndMoveReads), true);
  (void)Watched;
  TMove* M = Find(FCore);
  if (!M) M = &Moves().emplace_back(TMove{FCore});
  ++M->Depth;
}

TMoveReads::~TMoveReads() {
  TMove* M = FCore ? Find(FCore) : nullptr;
  if (!M || M->Depth == 0 || --M->Depth > 0) return;
  Release(*M);
  M->Tried = false;
}

void ReadForMove(TADOConnection::Impl& Core) {
  TMove* M = Find(&Core);
  if (!GMoveReads || !M || M->Depth == 0 || M->Holding || M->Tried || !Core.Db) return;
  M->Tried = true;
  // A statement that fails to prepare is left null by SQLite: the next move tries again.
  if (!M->Pin && sqlite3_prepare_v3(Core.Db, "PRAGMA main.schema_version", -1,
                                    SQLITE_PREPARE_PERSISTENT, &M->Pin, nullptr) != SQLITE_OK)
    return;
  // A file busy or failing: each detail meets it on its own, as without the held read.
  if (sqlite3_step(M->Pin) == SQLITE_ROW)
    M->Holding = true;
  else
    sqlite3_reset(M->Pin);
}

void EndMoveReads() {
  for (TMove& M : Moves()) Release(M);
}

void ForgetMoveReads(TADOConnection::Impl& Core) {
  auto& List = Moves();
  for (auto It = List.begin(); It != List.end(); ++It)
    if (It->Core == &Core) {
      sqlite3_finalize(It->Pin);
      List.erase(It);
      return;
    }
}

void SetMoveReads(bool On) { GMoveReads = On; }

}  // namespace SqliteImpl
