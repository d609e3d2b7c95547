// InputFileStream.h - a file the user named, opened to be read whole.
#pragma once

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

// The most a file the user names may hold to be read in whole.
constexpr Int64 kLargestInputFile = Int64(1) << 30;

// A file the user named (a template, a prepared report, a picture, an import, settings),
// opened to be read. What reading could never finish is refused before a byte is read: a
// folder, a device or a pipe (one gives bytes without end, the other waits for a writer that
// may never come) and a file larger than MaxBytes; the refusal raises EFileRefusedError. A
// file that cannot be opened raises EFOpenError "Cannot open file \"%s\". %s" as TFileStream
// does. Writing raises EWriteError.
class TInputFileStream : public TStream {
public:
  explicit TInputFileStream(const String& FileName, Int64 MaxBytes = kLargestInputFile);
  ~TInputFileStream() override;

  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;

  const String& FileName() const { return FFileName; }

private:
  String FFileName;
  int FHandle = -1;
};

// A file refused for reading, with the reason in the user's words ("это папка, а не файл");
// the message is "Не удалось открыть файл "<name>": <reason>".
class EFileRefusedError : public EFOpenError {
public:
  EFileRefusedError(const String& FileName, const String& Reason);
  const char* ClassName() const override { return "EFileRefusedError"; }
  const String& Reason() const { return FReason; }

private:
  String FReason;
};
