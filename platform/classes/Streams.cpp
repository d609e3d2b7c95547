// Streams.cpp - the stream classes.
#include "platform/classes/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"

// Implements the stream classes. TStream builds position, size, whole-count reads and writes, and
// block copying on the three virtual primitives Read, Write and Seek. The memory streams keep a
// block, a size and a position that may go past the end; TMemoryStream grows the block on demand
// and zeroes any gap. The bytes and string streams fill themselves through WriteBuffer and then
// rewind. TFileStream wraps a POSIX descriptor, SaveToFile goes through ReplaceFile, and the
// resource stream refuses writes.
REGISTER_CLASS(TStream) {}
REGISTER_CLASS(TCustomMemoryStream) {}
REGISTER_CLASS(TMemoryStream) {}
REGISTER_CLASS(TFileStream) {}

namespace {

// Memory streams grow in blocks of this size so that many small writes stay cheap.
constexpr Int64 kMemoryDelta = 0x2000;
// CopyFrom moves data in blocks of this many bytes, so its buffer never grows larger than one
// block.
constexpr Int64 kCopyBlock = 0xF000;

String SystemErrorText(int Code) { return Utf8ToString(std::strerror(Code)); }

// Prefix already carries the opening quote, giving for instance: Cannot open file "a.txt".
// followed by the system's text for Code.
String FileErrorMessage(const char16_t* Prefix, const String& FileName, int Code) {
  return Prefix + FileName + u"\". " + SystemErrorText(Code);
}

[[noreturn]] void RaiseCreateError(const String& FileName, int Code) {
  throw EFCreateError(FileErrorMessage(u"Cannot create file \"", FileName, Code));
}

[[noreturn]] void RaiseOpenError(const String& FileName, int Code) {
  throw EFOpenError(FileErrorMessage(u"Cannot open file \"", FileName, Code));
}

// fmCreate is tested with its full mask first because its low two bits are zero, and the access
// switch alone would read it as fmOpenRead. Only the low two bits choose the access, so share-mode
// bits have no effect, and the undefined value 3 falls to read-only.
int OpenFlags(Word Mode) {
  if ((Mode & fmCreate) == fmCreate) return O_RDWR | O_CREAT | O_TRUNC;
  switch (Mode & 0x0003) {
    case fmOpenWrite: return O_WRONLY;
    case fmOpenReadWrite: return O_RDWR;
    default: return O_RDONLY;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStream

TStream::~TStream() = default;

Int64 TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(Int64 Value) { Seek(Value, soBeginning); }

// Takes three Seek calls and puts the position back where it was. A Seek that fails or has side
// effects affects the result.
Int64 TStream::Size() {
  const Int64 Pos = Seek(0, soCurrent);
  const Int64 Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

void TStream::SetSize(Int64) {}

// A Count of 0 never calls Read. A short Read raises, but the bytes it did move stay in Buffer and
// the position has already advanced.
void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(u"Stream write error");
}

// A Count of 0 rewinds Source and copies all of it. For example, a Count of 100000 is copied as a
// 61440-byte block and then a 38560-byte block. The buffer holds min(Count, block), so a small
// copy allocates little.
Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const Int64 Result = Count;
  std::vector<Byte> Block(static_cast<std::size_t>(std::min(Count, kCopyBlock)));
  while (Count > 0) {
    const Int64 N = std::min(Count, kCopyBlock);
    Source->ReadBuffer(Block.data(), N);
    WriteBuffer(Block.data(), N);
    Count -= N;
  }
  return Result;
}

// If the position is past the end, the count is negative and is clamped to 0, so nothing is read
// and the result is empty.
std::string ReadRestOfStream(TStream* Stream) {
  const Int64 Count = Stream->Size() - Stream->Position();
  std::string Data(std::size_t(std::max<Int64>(0, Count)), '\0');
  if (!Data.empty()) Stream->ReadBuffer(Data.data(), Int64(Data.size()));
  return Data;
}

// ---------------------------------------------------------------------------------------------
// TCustomMemoryStream

void TCustomMemoryStream::SetPointer(void* Ptr, Int64 Size) {
  FMemory = Ptr;
  FSize = Size;
}

// A negative position, or one at or past the end, reads 0 bytes. Near the end the read is cut
// short: with a size of 10, a position of 8 and a Count of 5, two bytes are copied.
Int64 TCustomMemoryStream::Read(void* Buffer, Int64 Count) {
  if (Count <= 0 || FPosition < 0 || FPosition >= FSize) return 0;
  const Int64 N = std::min(Count, FSize - FPosition);
  std::memcpy(Buffer, static_cast<const Byte*>(FMemory) + FPosition, static_cast<std::size_t>(N));
  FPosition += N;
  return N;
}

// The position is never clamped, so it can go negative or past the end. Read then yields 0, and
// TMemoryStream::Write past the end fills the gap with zeros.
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning: FPosition = Offset; break;
    case soCurrent: FPosition += Offset; break;
    case soEnd: FPosition = FSize + Offset; break;
  }
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) { Stream->WriteBuffer(FMemory, FSize); }

// Going through ReplaceFile, the target either receives all of the contents or keeps its old file.
void TCustomMemoryStream::SaveToFile(const String& FileName) {
  ReplaceFile(FileName, [this](TStream* File) { SaveToStream(File); });
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

// A capacity of 0 frees the block instead of calling realloc with a size of 0. If realloc fails,
// the old block stays valid and FMemory is left unchanged before the raise.
void TMemoryStream::Reallocate(Int64 NewCapacity) {
  if (NewCapacity == FCapacity) return;
  if (NewCapacity == 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  void* P = std::realloc(FMemory, static_cast<std::size_t>(NewCapacity));
  if (!P) throw EOutOfMemory(u"Out of memory while expanding memory stream");
  FMemory = P;
  FCapacity = NewCapacity;
}

// The capacity is never set below FSize, so no contents are cut off.
void TMemoryStream::SetCapacity(Int64 NewCapacity) {
  Reallocate(std::max(NewCapacity, FSize));
}

// Growth by half the capacity at least, so that writing a large stream in small pieces
// copies it a few times, not once per 8 KB.
void TMemoryStream::Reserve(Int64 NewSize) {
  // With a capacity of 0 and a NewSize of 100, Wanted is 100, which rounds up to 8192. With a
  // capacity of 8192 and a NewSize of 8200, Wanted is 12288, which rounds up to 16384.
  if (NewSize <= FCapacity) return;
  const Int64 Wanted = std::max(NewSize, FCapacity + FCapacity / 2);
  Reallocate((Wanted + kMemoryDelta - 1) / kMemoryDelta * kMemoryDelta);
}

// A gap between the end and From (left by seeking past the end) reads as zeros, never as
// stale memory.
void TMemoryStream::ZeroGapTo(Int64 From) {
  // Must run before FSize is moved and needs a capacity of at least From. It zeroes the bytes from
  // the old size up to From.
  if (From > FSize)
    std::memset(static_cast<Byte*>(FMemory) + FSize, 0, static_cast<std::size_t>(From - FSize));
}

// A negative size counts as 0. Shrinking keeps the capacity because Reserve only grows it, and a
// position beyond the new end is pulled back to it.
void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  Reserve(NewSize);
  ZeroGapTo(NewSize);
  FSize = NewSize;
  if (FPosition > NewSize) FPosition = NewSize;
}

// A write that needs more memory grows the stream through SetSize (a descendant chooses the
// growth); within the capacity only a gap before the position is zeroed, the written bytes
// are copied over the rest.
Int64 TMemoryStream::Write(const void* Buffer, Int64 Count) {
  // A negative position writes nothing, so WriteBuffer raises. The position is saved around
  // SetSize because SetSize is virtual and an override may move it. Within the capacity, a size of
  // 10 with a write of 5 bytes at 20 zeroes bytes 10 to 19 and leaves the size at 25.
  if (Count <= 0 || FPosition < 0) return 0;
  const Int64 End = FPosition + Count;
  if (End > FCapacity) {
    const Int64 Pos = FPosition;
    SetSize(End);
    FPosition = Pos;
  } else if (End > FSize) {
    ZeroGapTo(FPosition);
    FSize = End;
  }
  std::memcpy(static_cast<Byte*>(FMemory) + FPosition, Buffer, static_cast<std::size_t>(Count));
  FPosition = End;
  return Count;
}

void TMemoryStream::Clear() {
  Reallocate(0);
  FSize = 0;
  FPosition = 0;
}

// SetSize runs before the read so the memory exists. If ReadBuffer raises, the stream keeps the
// new size holding only part of the bytes.
void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  const Int64 Count = Stream->Size();
  SetSize(Count);
  if (Count != 0) Stream->ReadBuffer(FMemory, Count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  TInputFileStream File(FileName);
  LoadFromStream(&File);
}

// ---------------------------------------------------------------------------------------------
// TBytesStream

TBytesStream::TBytesStream(const TBytes& Data) {
  // Rewinds after filling, so reading starts at the first byte.
  WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  FPosition = 0;
}

TBytes TBytesStream::Bytes() const {
  const Byte* P = static_cast<const Byte*>(FMemory);
  return TBytes(P, P + FSize);
}

// ---------------------------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream(const String& AString, TEncoding Encoding) : FEncoding(Encoding) {
  // Encodes the text, writes it through WriteBuffer, then rewinds so the contents read from the
  // start.
  const std::string Bytes = EncodeText(AString, Encoding);
  WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  FPosition = 0;
}

TStringStream::TStringStream(std::string_view Bytes, TEncoding Encoding) : FEncoding(Encoding) {
  WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  FPosition = 0;
}

std::string TStringStream::Bytes() const {
  return std::string(static_cast<const char*>(FMemory), static_cast<std::size_t>(FSize));
}

String TStringStream::DataString() const { return DecodeText(Bytes(), FEncoding); }

String TStringStream::ReadString(Int64 Count) {
  // A Count larger than what remains reads up to the end. A position at or past the end reads
  // nothing and decodes an empty string.
  std::string Bytes(static_cast<std::size_t>(std::max<Int64>(0, std::min(Count, FSize - FPosition))),
                    '\0');
  Read(Bytes.data(), static_cast<Int64>(Bytes.size()));
  return DecodeText(Bytes, FEncoding);
}

void TStringStream::WriteString(const String& Value) {
  const std::string Bytes = EncodeText(Value, FEncoding);
  WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const String& FileName, Word Mode) : FFileName(FileName) {
  const std::string Path = StringToUtf8(FileName);
  // O_CLOEXEC keeps the descriptor out of programs started through exec. A created file's 0666
  // mode is reduced by the umask.
  FHandle = ::open(Path.c_str(), OpenFlags(Mode) | O_CLOEXEC, 0666);
  if (FHandle >= 0) return;
  // errno is saved at once, before later calls can overwrite it.
  const int Code = errno;
  if ((Mode & fmCreate) == fmCreate) RaiseCreateError(FileName, Code);
  // Opened to be written: its refusal is one of writing, told as such.
  if ((Mode & 0x0003) != fmOpenRead) throw EFOpenError(FileErrorMessage(u"Cannot write file \"", FileName, Code));
  RaiseOpenError(FileName, Code);
}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// read may return fewer bytes than asked, so the loop goes on and retries EINTR. End of file and
// any other error both stop the loop, so the caller cannot tell them apart.
Int64 ReadFromHandle(int Handle, void* Buffer, Int64 Count) {
  Int64 Done = 0;
  while (Done < Count) {
    const ssize_t N = ::read(Handle, static_cast<Byte*>(Buffer) + Done,
                             static_cast<std::size_t>(Count - Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Done += N;
  }
  return Done;
}

Int64 TFileStream::Read(void* Buffer, Int64 Count) { return ReadFromHandle(FHandle, Buffer, Count); }

// Stops at the first error, or when write returns 0, and returns the count written so far.
// WriteBuffer turns that short count into EWriteError.
Int64 TFileStream::Write(const void* Buffer, Int64 Count) {
  Int64 Done = 0;
  while (Done < Count) {
    const ssize_t N = ::write(FHandle, static_cast<const Byte*>(Buffer) + Done,
                              static_cast<std::size_t>(Count - Done));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Done += N;
  }
  return Done;
}

// lseek's -1 on failure is returned to the caller as it is.
Int64 TFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(FHandle, Offset, Whence);
}

// ftruncate does not move the file offset, so a position beyond the new end is moved back to it.
// Growing the file adds bytes that read as zeros.
void TFileStream::SetSize(Int64 NewSize) {
  const Int64 Pos = Position();
  if (::ftruncate(FHandle, NewSize) != 0)
    throw EStreamError(u"Cannot set the size of file \"" + FFileName + u"\". " +
                       SystemErrorText(errno));
  if (Pos > NewSize) Seek(NewSize, soBeginning);
}

// ---------------------------------------------------------------------------------------------
// TResourceStream

TResourceStream::TResourceStream(std::string_view ResName) {
  // The stream points into the resource's memory and does not own it.
  const std::string_view Bytes = LoadResource(ResName);
  // The resource's bytes are read-only; Write refuses, so the cast never leads to a store.
  SetPointer(const_cast<char*>(Bytes.data()), static_cast<Int64>(Bytes.size()));
}

// Always raises, so WriteBuffer and CopyFrom into this stream end in EStreamError rather than a
// short-count error.
Int64 TResourceStream::Write(const void*, Int64) {
  throw EStreamError(u"Can't write to a read-only resource stream");
}
