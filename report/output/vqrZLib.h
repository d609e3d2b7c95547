// vqrZLib.h - a thin layer over zlib: a write-only deflating stream, its errors, and an
// inflater for whole zlib streams held in memory.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

enum TZCompressionLevel { zcNone, zcFastest, zcDefault, zcMax };

VORENTA_DECLARE_EXCEPTION(EZLibError, Exception);
VORENTA_DECLARE_EXCEPTION(EZCompressionError, EZLibError);
VORENTA_DECLARE_EXCEPTION(EZDecompressionError, EZLibError);

// The code when it is 0 or positive; a negative zlib result raises with its message
// ("stream error", "data error", ...).
int CheckCompress(int Code);
int CheckDecompress(int Code);

class TCustomZStream;
using TZProgressEvent = std::function<void(TCustomZStream* Sender)>;

// The base of zlib streams: the destination (not owned), where its next output goes, the
// progress event, and the zlib record with its 64 KB output window.
class TCustomZStream : public TStream {
public:
  ~TCustomZStream() override;
  // Fired after each full 64 KB window written to the destination.
  const TZProgressEvent& OnProgress() const { return FOnProgress; }
  void SetOnProgress(const TZProgressEvent& Value) { FOnProgress = Value; }

protected:
  // The zlib record (z_stream) and the output window; kept apart so that the header does not
  // carry zlib's.
  struct TZRecord;
  struct TZRecordDeleter {
    void operator()(TZRecord* Record) const;
  };
  using TZRecordPtr = std::unique_ptr<TZRecord, TZRecordDeleter>;

  // Records the destination and its current position.
  explicit TCustomZStream(TStream* Stream);
  void Progress();

  TStream* FStream;
  Int64 FStreamPos;
  TZProgressEvent FOnProgress;
  TZRecordPtr FZStream;   // FZStream->Buffer is the output window
};

// Deflates everything written to it into Dest (a complete zlib stream: header, data,
// Adler-32). Output goes to Dest in whole 64 KB windows, the rest when the stream finishes.
class TZCompressionStream : public TCustomZStream {
public:
  TZCompressionStream(TStream* Dest, TZCompressionLevel Level = zcDefault);
  // Finishes the stream when Finish was not called (errors can then only be swallowed: call
  // Finish to see them).
  ~TZCompressionStream() override;

  // Always raises EZCompressionError "Invalid ZStream operation!".
  Int64 Read(void* Buffer, Int64 Count) override;
  Int64 Write(const void* Buffer, Int64 Count) override;
  // Seek(0, soCurrent) gives the number of bytes written so far (so Position reads as the
  // uncompressed size); anything else raises "Invalid ZStream operation!".
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;

  // Flushes the last output and ends the deflate stream.
  void Finish();
  // (1 - output / input) * 100, or 0 before any input.
  Single CompressionRate() const;

  // Whether a finished compressor is kept (one per thread) and reset for the next stream of
  // the same level instead of being ended and set up anew; on by default. Both ways write the
  // same bytes. Returns the previous setting.
  static bool SetReuseCompressors(bool Value);

private:
  // A compressor of Level: the thread's idle one reset when its level matches, else a new one.
  static TZRecordPtr TakeRecord(int Level);
  // Keeps a finished compressor as the thread's idle one (or frees it).
  static void ReleaseRecord(TZRecordPtr Record);
  static TZRecordPtr& IdleRecord();
  void WriteWindow(std::size_t Count);

  bool FFinished = false;
  // The totals once Finish has handed the compressor back.
  unsigned long FTotalIn = 0, FTotalOut = 0;
};

// Starts a deflate (inflate) stream on a zlib record (a z_stream) with the library version
// this layer was written for and the record size of this build; the results are zlib's.
int DeflateInit(void* ZStream, int Level);
int InflateInit(void* ZStream);

// Inflates a whole zlib stream (header, data, Adler-32). The output buffer starts at
// OutEstimate bytes (the input size rounded up to 256 when 0) and grows by that step.
std::vector<Byte> InflateBuffer(const void* Input, Int64 InputSize, Int64 OutEstimate = 0);
