// StreamsTest.cpp - stream round trips, errors and encodings.
#include "platform/classes/Streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/rtl/Exceptions.h"
#include "platform/classes/tests/ErrorMessage.h"

namespace {

// These tests exercise the stream classes. TMemoryStream is checked for seeking, gaps, shrinking
// and growth; the base TStream for short-count errors and CopyFrom; TFileStream for reopening and
// its error texts; TStringStream for three encodings; TBytesStream for its start position; and
// TResourceStream for compiled-in names. TempPath puts the process id into each temporary file
// name, so runs in separate processes use separate files.
String TempPath(const char* Name) {
  return Utf8ToString((std::filesystem::temp_directory_path() /
                       ("vorenta-streams-" + std::to_string(::getpid()) + "-" + Name))
                          .string());
}

TEST(MemoryStream, WriteSeekReadRoundTrip) {
  TMemoryStream S;
  const char Data[] = "0123456789";
  S.WriteBuffer(Data, 10);
  EXPECT_EQ(S.Size(), 10);
  // Seek returns the new position: 10 − 4 = 6.
  EXPECT_EQ(S.Seek(-4, soFromEnd), 6);
  char Tail[4];
  S.ReadBuffer(Tail, 4);
  EXPECT_EQ(std::string(Tail, 4), "6789");
  EXPECT_EQ(S.Read(Tail, 4), 0) << "nothing is left past the end";
  S.SetPosition(12);  // writing past the end fills the gap
  S.WriteBuffer("X", 1);
  // Writing 1 byte at position 12 makes the size 13, and bytes 10 and 11 become zeros.
  EXPECT_EQ(S.Size(), 13);
  EXPECT_EQ(std::string(static_cast<char*>(S.Memory()) + 10, 2), std::string(2, '\0'));
  S.SetSize(3);
  // Before SetSize the position was 13; it moves back to the new end, 3.
  EXPECT_EQ(S.Position(), 3) << "position is clipped to the new end";
  EXPECT_EQ(std::string(static_cast<char*>(S.Memory()), 3), "012");
  S.Clear();
  EXPECT_EQ(S.Size(), 0);
  // Clear frees the memory, so Memory returns null.
  EXPECT_EQ(S.Memory(), nullptr);
}

// After shrinking, the old bytes stay in the kept memory: a write past the new end must show
// zeros in the gap, and bytes written over the old ones must read back as written.
TEST(MemoryStream, GapAfterShrinkingReadsAsZeros) {
  TMemoryStream S;
  S.WriteBuffer("ABCDEFGHIJ", 10);
  S.SetSize(2);
  S.SetPosition(5);
  S.WriteBuffer("xy", 2);
  EXPECT_EQ(S.Size(), 7);
  // After SetSize(2), bytes C to J are still in the kept memory. The write at 5 must leave bytes 2
  // to 4 as zeros, not "CDE".
  EXPECT_EQ(std::string(static_cast<char*>(S.Memory()), 7), std::string("AB\0\0\0xy", 7));
  S.SetSize(9);
  // Growing the stream with SetSize also zeroes the new bytes 7 and 8.
  EXPECT_EQ(std::string(static_cast<char*>(S.Memory()) + 7, 2), std::string(2, '\0'));
  S.SetPosition(8);
  S.WriteBuffer("z", 1);
  EXPECT_EQ(std::string(static_cast<char*>(S.Memory()), 9), std::string("AB\0\0\0xy\0z", 9));
}

TEST(MemoryStream, CapacityGrowsInBlocksAndKeepsData) {
  TMemoryStream S;
  for (int I = 0; I < 20000; ++I) S.WriteBuffer(&I, sizeof I);
  // 20000 ints of 4 bytes each make 80000 bytes.
  EXPECT_EQ(S.Size(), 80000);
  EXPECT_GE(S.Capacity(), S.Size());
  EXPECT_EQ(S.Capacity() % 0x2000, 0);
  S.SetPosition(4 * 12345);
  int V = 0;
  S.ReadBuffer(&V, sizeof V);
  EXPECT_EQ(V, 12345);
}

TEST(Stream, ReadBufferAndWriteBufferRaiseOnShortCount) {
  TMemoryStream S;
  S.WriteBuffer("ab", 2);
  S.SetPosition(0);
  char Buf[3];
  // Only 2 bytes are there and 3 are asked for. ReadBuffer raises where Read would return a short
  // count.
  EXPECT_EQ(MessageOf<EReadError>([&] { S.ReadBuffer(Buf, 3); }), u"Stream read error");
  TResourceStream R("rtl/selftest.txt");
  EXPECT_EQ(MessageOf<EStreamError>([&] { R.Write("x", 1); }),
            u"Can't write to a read-only resource stream");
}

TEST(Stream, CopyFromWholeSourceAndPart) {
  TStringStream Source(u"hello world");
  Source.SetPosition(5);
  TMemoryStream Dest;
  // Count 0 rewinds the source and copies all 11 bytes, even though its position was 5.
  EXPECT_EQ(Dest.CopyFrom(&Source, 0), 11) << "0 copies the whole source from its beginning";
  Source.SetPosition(6);
  Dest.CopyFrom(&Source, 5);
  EXPECT_EQ(std::string(static_cast<char*>(Dest.Memory()), Dest.Size()), "hello worldworld");
  Source.SetPosition(8);
  // From position 8 only 3 bytes remain, so copying 5 raises.
  EXPECT_THROW(Dest.CopyFrom(&Source, 5), EReadError);
}

TEST(FileStream, CreateWriteReopenRead) {
  const String Path = TempPath("a.bin");
  {
    TFileStream F(Path, fmCreate | fmShareExclusive);
    F.WriteBuffer("abcdef", 6);
  }
  {
    TFileStream F(Path, fmOpenReadWrite | fmShareDenyNone);
    EXPECT_EQ(F.Size(), 6);
    F.Seek(2, soFromBeginning);
    F.WriteBuffer("ZZ", 2);
    // The write replaced "cd", and SetSize(5) cuts off "f", leaving "abZZe".
    F.SetSize(5);
  }
  TMemoryStream M;
  M.LoadFromFile(Path);
  EXPECT_EQ(std::string(static_cast<char*>(M.Memory()), M.Size()), "abZZe");
  M.SaveToFile(Path);
  TFileStream F(Path, fmOpenRead);
  EXPECT_EQ(F.Size(), 5);
  // On a file opened for reading, Write returns 0 instead of raising.
  EXPECT_EQ(F.Write("x", 1), 0) << "a file opened for reading takes no writes";
  std::filesystem::remove(StringToUtf8(Path));
}

TEST(FileStream, ErrorsNameTheFileAndTheReason) {
  // The "missing" folder does not exist, so both opening and creating fail with the system's
  // reason.
  const String Missing = TempPath("missing/none.bin");
  EXPECT_EQ(MessageOf<EFOpenError>([&] { TFileStream F(Missing, fmOpenRead); }),
            u"Cannot open file \"" + Missing + u"\". No such file or directory");
  EXPECT_EQ(MessageOf<EFCreateError>([&] { TFileStream F(Missing, fmCreate); }),
            u"Cannot create file \"" + Missing + u"\". No such file or directory");
}

TEST(StringStream, EncodingsRoundTrip) {
  const String Text = u"Краска №5";
  struct Case {
    TEncoding Encoding;
    std::string Bytes;
  } Cases[] = {
      {TEncoding::UTF8, "\xD0\x9A\xD1\x80\xD0\xB0\xD1\x81\xD0\xBA\xD0\xB0 \xE2\x84\x96" "5"},
      {TEncoding::ANSI, "\xCA\xF0\xE0\xF1\xEA\xE0 \xB9" "5"},
      {TEncoding::Unicode, std::string("\x1A\x04\x40\x04\x30\x04\x41\x04\x3A\x04\x30\x04 \0\x16!5\0",
                                       18)},
  };
  for (const Case& C : Cases) {
    // For each encoding, the encoded text must equal the expected bytes. Decoding, whether from
    // the stream itself or from the raw bytes, must give the text back.
    TStringStream S(Text, C.Encoding);
    EXPECT_EQ(S.Bytes(), C.Bytes) << int(C.Encoding);
    EXPECT_EQ(S.DataString(), Text) << int(C.Encoding);
    TStringStream Raw(std::string_view(C.Bytes), C.Encoding);
    EXPECT_EQ(Raw.DataString(), Text) << int(C.Encoding);
  }
}

TEST(BytesStream, StartsWithDataAtPositionZero) {
  TBytesStream S({1, 2, 3});
  // The stream starts at position 0, so it must seek to the end before appending.
  EXPECT_EQ(S.Position(), 0);
  S.Seek(0, soFromEnd);
  S.WriteBuffer("\x04", 1);
  EXPECT_EQ(S.Bytes(), (TBytes{1, 2, 3, 4}));
}

TEST(ResourceStream, ReadsCompiledInFileAndRejectsUnknownName) {
  TResourceStream R("rtl/selftest.txt");
  EXPECT_GT(R.Size(), 0);
  // An unknown name raises as soon as the stream is constructed.
  EXPECT_THROW(TResourceStream("no/such/resource"), EResNotFound);
}

}  // namespace
