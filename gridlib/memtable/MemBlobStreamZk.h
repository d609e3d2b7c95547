// MemBlobStreamZk.h - TMemBlobStreamZk: the memory table's blob stream. It works on a copy
// of the field's bytes and writes them back once, when it is freed, and only when it was
// written or truncated (a stream opened for writing starts truncated, so it always writes
// back: the bytes written, or Null when none were).
#pragma once

#include "platform/classes/Streams.h"
#include "platform/db/DBConsts.h"

class TField;
class TCustomMemTableZk;

class TMemBlobStreamZk : public TMemoryStream {
public:
  TMemBlobStreamZk(TField* Field, TBlobStreamMode Mode);
  // A write-back error goes to the application's exception handler; the field keeps its
  // previous value.
  ~TMemBlobStreamZk() override;

  Int64 Write(const void* Buffer, Int64 Count) override;
  void SetSize(Int64 NewSize) override;
  void Truncate();
  bool Modified() const { return FModified; }

private:
  void WriteBack();

  TField* FField;
  TBlobStreamMode FMode;
  bool FModified = false;
  bool FLoaded = false;  // the field's bytes are in: writes from here on are the caller's
};
