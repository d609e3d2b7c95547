// InputFileStream.cpp - the file's kind and size looked at through its handle before reading.
#include "platform/classes/InputFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/rtl/SysUtils.h"

namespace {

String InputErrorText(int Code) { return Utf8ToString(std::strerror(Code)); }

// Why the file open as Handle cannot be read whole, or empty when it can.
String RefusalReason(int Handle, Int64 MaxBytes) {
  struct stat File{};
  if (::fstat(Handle, &File) != 0) return InputErrorText(errno);
  if (S_ISDIR(File.st_mode)) return u"это папка, а не файл";
  if (!S_ISREG(File.st_mode)) return u"это не файл, а устройство или канал";
  if (File.st_size > MaxBytes) return u"файл больше " + IntToStr(MaxBytes / (1024 * 1024)) + u" МБ";
  return String();
}

}  // namespace

// Opened without waiting (opening a pipe would wait for a writer), then looked at through the
// handle, so that what is looked at is what is read.
TInputFileStream::TInputFileStream(const String& FileName, Int64 MaxBytes) : FFileName(FileName) {
  FHandle = ::open(StringToUtf8(FileName).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (FHandle < 0)
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". " + InputErrorText(errno));
  String Reason = RefusalReason(FHandle, MaxBytes);
  if (Reason.empty() && ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK) != 0)
    Reason = InputErrorText(errno);
  if (Reason.empty()) return;
  ::close(FHandle);
  FHandle = -1;
  throw EFileRefusedError(FileName, Reason);
}

TInputFileStream::~TInputFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

Int64 TInputFileStream::Read(void* Buffer, Int64 Count) { return ReadFromHandle(FHandle, Buffer, Count); }

Int64 TInputFileStream::Write(const void*, Int64) {
  throw EWriteError(u"Cannot write file \"" + FFileName + u"\". " + InputErrorText(EBADF));
}

Int64 TInputFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(FHandle, Offset, Whence);
}

EFileRefusedError::EFileRefusedError(const String& FileName, const String& Reason)
    : EFOpenError(u"Не удалось открыть файл \"" + FileName + u"\": " + Reason), FReason(Reason) {}
