// ReplacingFileStream.h - writing a file whole or not at all.
//
// The new contents go to a file of their own beside the target (its folder, so its disk), under
// a hidden name of the form ".<name>.~XXXXXX". Only Commit, once everything is written and on
// disk, renames that file over the target and flushes the folder. Until then the target's name
// leads to the old file (or to nothing, for a new one), never to a part of the new one: a reader
// that finds the name finds a complete file. A failure anywhere (the disk full, no permission,
// the folder removed, an exception of the writer) or a stream destroyed without Commit removes
// the new file and leaves the old one as it was.
//
// Failures raise EFCreateError (the file could not be begun) or EWriteError (writing, flushing
// or renaming failed), with the text "Не удалось сохранить файл "<target>": <cause>".
//
// The new file keeps the old one's owner, group, extended attributes (the access list among
// them) and mode (see FileAttributes.h). Where the writer cannot give it all of them exactly
// (another user's file written by right of its group or its access list, a file in a folder
// whose default access list the new file would take) the file is written in place instead:
// it stays whose it was, with its list as it was.
//
// A target that is a symbolic link is replaced where the link leads (the link stays), whether
// or not a file is there yet. Some targets are written in place, through their own name: one
// that is no regular file (a device, a pipe: nothing can be renamed over it), a file of
// several names (hard links, which a rename would part), a file its folder lets be written
// but refuses new files beside, and one a replace could not keep as it was (above).
//
// A replace notes its new file in a record of the recovery folder (WriteRecovery.h) while it is
// unnamed: should the program end before the rename, the next start removes the file.
//
// A regular file written in place loses nothing whatever ends the write: its old bytes are
// first copied to a record in the user's recovery folder (WriteRecovery.h), put back when the
// write fails, and put back at the program's next start should it end mid-way (killed, the
// machine down). A file the writer may write but not read has its new bytes gathered in such
// a record instead and copied in by Commit, the target untouched until then. A file that no
// such record can be made for is not written ("не удалось сохранить копию ...").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/classes/FileAttributes.h"
#include "platform/classes/Streams.h"
#include "platform/classes/WriteRecovery.h"

// The steps a replacing write takes, as the test hook sees them. fwsCopyIn: each chunk of a
// write-only file's new bytes copied from its record over the file, once they are whole.
enum TFileWriteStep { fwsCreate, fwsWrite, fwsSync, fwsRename, fwsCopyIn };

class TReplacingFileStream : public TStream {
public:
  explicit TReplacingFileStream(const String& FileName);
  // Without Commit, the new file is removed.
  ~TReplacingFileStream() override;

  Int64 Read(void* Buffer, Int64 Count) override;
  // Writes the whole count or raises EWriteError naming the target and the cause.
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;

  // Flushes the new file to disk and puts it in the target's place. A failure removes the new
  // file and raises; so does a stream whose writing failed before.
  void Commit();
  // Removes the new file; the target stays as it was.
  void Abandon();

  // The target as it was named.
  const String& FileName() const { return FFileName; }
  // The new file, for a library that writes a file by its name; for a target written in place,
  // the target itself.
  String WorkName() const;

  // For tests: a hook asked before each step of every replacing write of the process, with the
  // byte count of a write; a non-zero result is the system error the step then fails with.
  using TFaultHook = std::function<int(TFileWriteStep Step, Int64 Count)>;
  static TFaultHook SetFaultHookForTests(TFaultHook Hook);

private:
  [[noreturn]] void Fail(TFileWriteStep Step, int Code);
  [[noreturn]] void Fail(TFileWriteStep Step, const String& Cause);
  void Begin(const std::string& Path);
  void BeginInPlace(const std::string& Path, bool KeepOld);
  void BeginStaged(const std::string& Path);
  void NoteNewFile();
  void ForgetNewFile();
  [[noreturn]] void FailRecord(int Code);
  bool PutOldBytesBack();
  void CommitStaged();
  void CommitInPlace();
  bool FolderStillNamed() const;
  bool NameStillLeadsToFile() const;

  String FFileName;
  std::string FTarget;   // where the name leads
  std::string FFolder;   // the folder's path, the target's and the new file's names in it
  std::string FName;
  std::string FWork;
  int FFolderHandle = -1;
  int FHandle = -1;
  unsigned long FFolderDevice = 0, FFolderInode = 0;
  bool FInPlace = false;
  std::optional<TKeptAttributes> FKept;   // what the new file keeps of the old one
  bool FKeepOld = false;  // written in place, the record's old bytes to put back on a failure
  std::unique_ptr<TRecoveryRecord> FRecord;
  std::unique_ptr<TRecoveryRecord> FNewFileNote;  // the new file, for the next start to remove
  int FTargetHandle = -1;  // a target the new bytes are gathered for (FRecord), to copy into
  bool FDone = false;    // committed or abandoned
  String FFailure;       // the text of a failure already raised
};

// Reads up to Count bytes from the open file Handle, going on after interruptions; returns the
// number read (fewer only at the end or on an error). Shared by the file streams.
Int64 ReadFromHandle(int Handle, void* Buffer, Int64 Count);

// Writes FileName whole or not at all: Write fills the stream, and the file takes the name once
// Write has returned. Whatever Write raises leaves the old file as it was and propagates.
void ReplaceFile(const String& FileName, const std::function<void(TStream*)>& Write);
