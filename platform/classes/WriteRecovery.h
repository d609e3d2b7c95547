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
//
// A replace notes in such a record the unnamed new file it makes beside its target, so that the
// next start removes the file a writer killed before renaming it left behind.
#pragma once

#include <functional>
#include <string>
#include <string_view>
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
  rkUnfinishedFile = 'f',  // no bytes: the new file of a replace, to remove unless renamed
};

// A record's info: its kind, the device and inode of the file (of the folder, for an unfinished
// new file), and the file's path.
struct TRecoveryInfo {
  char Kind = 0;
  unsigned long long Device = 0, Inode = 0;
  std::string Target;
};

// The most bytes an info may have: it names one file.
constexpr std::size_t kMostRecoveryInfoBytes = 64 * 1024;

// Reads the text of an info (outside data: the folder is the user's, its files anyone's
// making); false for anything that is no whole info of ours.
bool ParseRecoveryInfo(std::string_view Text, TRecoveryInfo& Info);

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
  // Notes Path, in the folder open as FolderHandle, as the unfinished new file of a replace,
  // before the file is made (again for another name, should the first be taken): the next
  // start removes the file unless the record is gone by then. Not flushed to disk: it outlives
  // a killed program, and a machine gone down costs a stray hidden file at most. 0 or the
  // system error.
  int NoteUnfinishedFile(const std::string& Path, int FolderHandle);
  // Copies the bytes of TargetHandle into the record, and once they are on disk makes the
  // record one that the next start acts on. 0 or the system error.
  int KeepOldContents(int TargetHandle);
  // A record of new contents whose bytes are complete: from now on the next start copies them
  // in. 0 or the system error.
  int MarkComplete();
  // Writes the record's bytes over TargetHandle whole: the target then holds exactly them.
  // 0 or the system error. BeforeChunk (tests) is asked before each chunk with the bytes done.
  int PutInto(int TargetHandle, const std::function<int(Int64)>& BeforeChunk = nullptr) const;
  // Removes the record: the write ended, one way or the other.
  void Remove();

  int Handle() const { return FHandle; }
  const std::string& BytesPath() const { return FBytes; }

private:
  int WriteInfo(bool Durable);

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
