// InputFileStreamTest.cpp - a file the user names is read only when reading it can end: a
// folder, a device, a pipe and a file past the bound are refused at once, naming the reason.
#include "platform/classes/InputFileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/classes/tests/TestDir.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

class InputFile : public ::testing::Test {
protected:
  void SetUp() override { Dir = FreshTestDir("input"); }
  void TearDown() override { fs::remove_all(Dir); }
  String Path(const char* Name) const { return Utf8ToString((Dir / Name).string()); }
  fs::path Dir;
};

TEST_F(InputFile, WhatReadingCouldNeverFinishIsRefusedWithItsReason) {
  fs::create_directory(Dir / "folder");
  ASSERT_EQ(::mkfifo((Dir / "pipe").c_str(), 0600), 0);
  std::ofstream(Dir / "big", std::ios::binary) << std::string(101, 'x');
  std::ofstream(Dir / "huge").close();
  fs::resize_file(Dir / "huge", std::uintmax_t(kLargestInputFile) + 1);   // sparse: takes no room
  const struct {
    String File;
    Int64 MaxBytes;
    const char16_t* Reason;
  } Cases[] = {
      {Path("folder"), kLargestInputFile, u"это папка, а не файл"},
      // A pipe without a writer: opening it the ordinary way would wait for ever.
      {Path("pipe"), kLargestInputFile, u"это не файл, а устройство или канал"},
      {u"/dev/zero", kLargestInputFile, u"это не файл, а устройство или канал"},
      {Path("big"), 100, u"файл больше 0 МБ"},
      {Path("huge"), kLargestInputFile, u"файл больше 1024 МБ"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.File));
    try {
      TInputFileStream File(C.File, C.MaxBytes);
      ADD_FAILURE() << "not refused";
    } catch (const EFileRefusedError& E) {
      EXPECT_EQ(E.Reason(), C.Reason);
      EXPECT_EQ(E.Message(), u"Не удалось открыть файл \"" + C.File + u"\": " + C.Reason);
    }
  }
}

// A file of just the bound is read as any file; one that cannot be opened says so as a file
// stream does; and nothing can be written through it.
TEST_F(InputFile, AFileWithinTheBoundIsReadWhole) {
  std::ofstream(Dir / "a.txt", std::ios::binary) << std::string(100, 'x');
  TInputFileStream File(Path("a.txt"), 100);
  EXPECT_EQ(File.Size(), 100);
  std::string Bytes(100, '\0');
  File.ReadBuffer(Bytes.data(), 100);
  EXPECT_EQ(Bytes, std::string(100, 'x'));
  EXPECT_THROW(File.WriteBuffer("y", 1), EWriteError);

  try {
    TInputFileStream Missing(Path("missing.txt"));
    ADD_FAILURE() << "opened";
  } catch (const EFOpenError& E) {
    EXPECT_EQ(dynamic_cast<const EFileRefusedError*>(&E), nullptr);
    EXPECT_EQ(E.Message().substr(0, 17), u"Cannot open file ");
  }
}

}  // namespace
