// WriteRecovery.h - what a file written in place needs to lose nothing, whatever ends the
// program: a record in the user's recovery folder that holds the file's old contents until the
// new ones are whole (or, for a file the writer may write but not read, the new contents until
// they are copied in), and the start that puts back what a write cut short left.
//
// The folder is "$XDG_STATE_HOME/vorenta/recovery" ("~/.local/state/vorenta/recovery" without
// it), made for the user alone. A record is two files: "<id>" with the bytes and "<id>.info"
// naming the file they belong to; the info is written (whole, by a rename) only once the bytes
// are on disk, so a record without one holds nothing to put back. The writer holds a lock on
// the bytes while it lives: a record whose lock is free is one its writer left.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Types.h"

// A file-size limit must fail the write (EFBIG, told as "файл больше, чем разрешено"), not end
// the program half-way through it: the signal the system sends for it is ignored from the
// first call on, unless the program set a handler of its own.
void IgnoreFileSizeSignal();

// The user's recovery folder, made when missing; empty with Code set when it cannot be.
std::string RecoveryFolder(int& Code);

// What a record holds for its file.
enum TRecordKind : char {
  rkOldContents = 'o',   // the old bytes, to put back should the write not end
  rkNewContents = 'n',   // the new bytes, complete once committed, to copy in
};

class TRecoveryRecord {
public:
  TRecoveryRecord() = default;
  // Leaves the files for the next start: a record is removed only by Remove.
  ~TRecoveryRecord();
  TRecoveryRecord(const TRecoveryRecord&) = delete;
  TRecoveryRecord& operator=(const TRecoveryRecord&) = delete;

  // Begins a record for Target, open as TargetHandle: its bytes file made, empty and locked.
  // 0, or the system error that prevented it.
  int Begin(TRecordKind Kind, const std::string& Target, int TargetHandle);
  // Copies the bytes of TargetHandle into the record, and once they are on disk makes the
  // record one that the next start acts on. 0 or the system error.
  int KeepOldContents(int TargetHandle);
  // A record of new contents whose bytes are complete: from now on the next start copies them
  // in. 0 or the system error.
  int MarkComplete();
  // Writes the record's bytes over TargetHandle whole: the target then holds exactly them.
  // 0 or the system error.
  int PutInto(int TargetHandle) const;
  // Removes the record: the write ended, one way or the other.
  void Remove();

  int Handle() const { return FHandle; }
  const std::string& BytesPath() const { return FBytes; }

private:
  int WriteInfo();

  TRecordKind FKind = rkOldContents;
  std::string FTarget, FBytes;
  unsigned long long FDevice = 0, FInode = 0;
  int FHandle = -1;
};

// Puts back what the records of ended writers hold: the old contents of a file whose write was
// cut short, or the new contents of one whose committed copy was. The files that could not be
// put back, each as "<path>: <cause>" in Russian, their records kept.
std::vector<String> RecoverInterruptedWrites();
// The text of one box naming them, empty for none.
String InterruptedWritesText(const std::vector<String>& Files);
