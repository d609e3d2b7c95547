// vqrUtils.cpp - numbers, text scanning, checksums and hex text, error box and temporary
// files. The parts that need the report's component tree are in vqrUtilsComponents.cpp.
#include "report/core/vqrUtils.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "platform/classes/InputFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrXML.h"

// --- Numbers --------------------------------------------------------------------------------

namespace {

// The plain texts the serializer writes (an optional minus, digits, at most one separator and
// digits, 19 digits at most) read without the general parser. The digits form an integer
// that a long double holds exactly, and so does the power of ten under it (below 5^27), so
// the one division rounds exactly as the general parser's correctly rounded reading does.
bool TryParsePlainFloat(std::u16string_view S, Extended& Value) {
  // Example: "-12.50" gives Negative, Mantissa 1250, IntegerDigits 2 and Scale 2.
  std::size_t I = 0;
  const bool Negative = !S.empty() && S[0] == u'-';
  if (Negative) ++I;
  std::uint64_t Mantissa = 0;
  int Digits = 0, IntegerDigits = 0, Scale = 0;
  bool SeenSeparator = false;
  for (; I < S.size(); ++I) {
    const Char C = S[I];
    if (C >= u'0' && C <= u'9') {
      // A twentieth digit could overflow the 64-bit mantissa, so a longer text is left to the
      // general parser.
      if (++Digits > 19) return false;
      Mantissa = Mantissa * 10 + static_cast<unsigned>(C - u'0');
      if (SeenSeparator) ++Scale; else ++IntegerDigits;
    } else if ((C == u'.' || C == u',') && !SeenSeparator) {
      SeenSeparator = true;
    } else {
      return false;
    }
  }
  // ".5", "-" and "" have no integer digit, and "5." has a separator with no fraction digit; all
  // of them go to the general parser.
  if (IntegerDigits == 0 || (SeenSeparator && Scale == 0)) return false;
  static constexpr Extended kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                         1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                         1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L};
  // For "-12.50" this is 1250 / 100 = 12.5, which is negated to -12.5.
  const Extended Magnitude = static_cast<Extended>(Mantissa) / kPowers[Scale];
  Value = Negative ? -Magnitude : Magnitude;
  return true;
}

}  // namespace

Extended ParseFloatText(std::u16string_view S) {
  // The plain form is tried first; only texts it refuses pay for the copy and the general parser
  // below.
  if (Extended Value = 0; TryParsePlainFloat(S, Value)) return Value;
  String Text;
  Text.reserve(S.size());
  for (Char C : S) {
    if (C == u' ') continue;
    // Spaces are dropped and both separators become the locale's decimal separator, so "1 234,5"
    // reads as 1234.5 under any locale.
    Text += (C == u'.' || C == u',') ? FormatSettings.DecimalSeparator : C;
  }
  const Extended Value = StrToFloat(Text);
  // A text the parser accepts but whose value is infinite or NaN is refused with EConvertError as
  // well.
  if (!std::isfinite(Value))
    throw EConvertError(Format(u"'%s' is not a valid floating point value", {Text}));
  return Value;
}

// Values beyond kMaxDrawingValue in either direction are pinned to that bound.
Extended ClampDrawingValue(Extended X) { return std::clamp(X, -kMaxDrawingValue, kMaxDrawingValue); }

Extended ParseDrawingValue(std::u16string_view S) { return ClampDrawingValue(ParseFloatText(S)); }

String FormatFloatText(Extended X) {
  // Fractional values get two decimals, so 2.5 gives "2.50"; whole values go through FloatToStr,
  // so 3.0 gives "3".
  if (X != std::trunc(X)) return Format(u"%2.2f", {X});
  return FloatToStr(X);
}

namespace {

// Adds one to a string of decimal digits.
void IncrementDigits(std::string& Digits) {
  // Carries from the right: "199" becomes "200", and when every digit was 9 a 1 is prepended, so
  // "99" becomes "100".
  for (std::size_t I = Digits.size(); I-- > 0;) {
    if (Digits[I] != '9') {
      ++Digits[I];
      return;
    }
    Digits[I] = '0';
  }
  Digits.insert(Digits.begin(), '1');
}

}  // namespace

String FloatToFixedText(int Digits, Char Separator, Extended X) {
  // The clamp keeps Pos and the padding within the 18 digits the scientific form gives; magnitudes
  // of 1e18 or more, infinities and NaN skip fixed formatting.
  Digits = std::clamp(Digits, 0, 18);
  if (!std::isfinite(X) || std::fabs(X) >= 1e18L) return FloatToStr(X);
  // The value's 18 significant digits: d.ddddddddddddddddde+XX, "." whatever the locale.
  char Buf[64] = {};
  // Precision 17 gives one leading digit and 17 after the point, 18 significant digits in all,
  // which Mantissa collects without the point.
  std::to_chars(Buf, Buf + sizeof Buf - 1, std::fabs(X), std::chars_format::scientific, 17);
  std::string Mantissa = std::string(1, Buf[0]) + std::string(Buf + 2, 17);
  int Exponent = std::atoi(std::strchr(Buf, 'e') + 1);
  // Kept = the value in units of 10^-Digits, rounded half away from zero.
  int Pos = Exponent + 1 + Digits;
  std::string Kept;
  if (Pos > 18) {
    Kept = Mantissa + std::string(static_cast<std::size_t>(Pos - 18), '0');
  } else if (Pos > 0) {
    Kept = Mantissa.substr(0, static_cast<std::size_t>(Pos));
    if (Pos < 18 && Mantissa[static_cast<std::size_t>(Pos)] >= '5') IncrementDigits(Kept);
  } else {
    // Pos 0 means only rounding decides: 0.006 with 2 digits gives "1", that is 0.01, while 0.004
    // gives "0"; a Pos below 0 always gives "0".
    Kept.assign(1, Pos == 0 && Mantissa[0] >= '5' ? '1' : '0');
  }
  // Kept is left-padded so it holds at least one integer digit before the fraction digits: "13"
  // with 2 digits becomes "013".
  if (Kept.size() < static_cast<std::size_t>(Digits) + 1)
    Kept.insert(0, static_cast<std::size_t>(Digits) + 1 - Kept.size(), '0');
  std::string IntPart = Kept.substr(0, Kept.size() - static_cast<std::size_t>(Digits));
  std::string Fraction = Kept.substr(IntPart.size());
  // Leading zeros of the integer part are removed but one is kept, so "0013" gives "13" and "000"
  // gives "0".
  IntPart.erase(0, std::min(IntPart.find_first_not_of('0'), IntPart.size() - 1));
  // The minus is written only if a non-zero digit survived rounding, so -0.004 with 2 digits
  // prints "0.00".
  bool IsZero = Kept.find_first_not_of('0') == std::string::npos;
  String Out = X < 0 && !IsZero ? u"-" : u"";
  Out += Utf8ToString(IntPart);
  // With Digits 0 neither separator nor fraction is written: 1234.5 gives "1235", rounded half
  // away from zero.
  if (Digits > 0) {
    Out += Separator;
    Out += Utf8ToString(Fraction);
  }
  return Out;
}

// --- Text -----------------------------------------------------------------------------------

void SplitTextToList(const String& Text, TStrings* List, Char Separator) {
  List->Clear();
  // Splits at every separator: "a,,b" gives "a", "", "b", a trailing separator adds no empty item
  // ("a," gives "a"), and an empty text leaves the list empty.
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find(Separator, Start);
    if (End == String::npos) End = Text.size();
    List->Add(Text.substr(Start, End - Start));
    Start = End + 1;
  }
}

String ExtractBracketedText(const String& Text, const String& Open, const String& Close,
                            int& Start, int& EndPos) {
  // Positions are 1-based. Start must point at Open: the loop stops at the first position where
  // Level is 0, so any other Start returns "" with EndPos equal to Start.
  EndPos = Start;
  const int Len = static_cast<int>(Text.size());
  if (Text.empty() || Start > Len || Start < 1) return {};
  // The first character decides for most positions without a whole comparison.
  auto At = [&](int Pos, const String& What) {
    const auto I = static_cast<std::size_t>(Pos - 1);
    return (What.empty() || Text[I] == What[0]) && Text.compare(I, What.size(), What) == 0;
  };
  int Level = 0;
  bool InDouble = false, InSingle = false;
  // Example: Text "[a[b]c]y", Open "[", Close "]", Start 1. Level goes 1, 2, 1, 0 at positions 1,
  // 3, 5 and 7, so the loop stops at 7 and the result is "a[b]c".
  for (EndPos = Start; EndPos <= Len; ++EndPos) {
    // Brackets are counted only outside quotes, so in "[a ']' b]" the quoted bracket is skipped; a
    // quote character changes the quote state only after the bracket test at its position.
    if (!InDouble && !InSingle) {
      if (At(EndPos, Open)) {
        if (Level == 0) Start = EndPos;
        ++Level;
      } else if (At(EndPos, Close)) {
        --Level;
      }
    }
    Char C = Text[static_cast<std::size_t>(EndPos - 1)];
    if (!InSingle && C == u'"') InDouble = !InDouble;
    if (!InDouble && C == u'\'') InSingle = !InSingle;
    if (Level == 0) break;
  }
  // With no matching Close the loop runs past the end, and EndPos is pulled back to the last
  // character.
  if (EndPos > Len) EndPos = Len;
  // Count is the length from the end of Open to EndPos: 7 - 1 - 1 = 5 in the example above.
  int Count = EndPos - Start - static_cast<int>(Open.size());
  String Result = Count > 0 ? Text.substr(static_cast<std::size_t>(Start - 1 + Open.size()),
                                          static_cast<std::size_t>(Count))
                            : String();
  // EndPos moves to the last character of a multi-character Close, so a caller can resume at
  // EndPos + 1; for "]" it stays at 7.
  if (Start != EndPos) EndPos += static_cast<int>(Close.size()) - 1;
  return Result;
}

String ReplaceCharInText(const String& Text, Char From, Char To) {
  String Out = Text;
  for (Char& C : Out)
    if (C == From) C = To;
  return Out;
}

String SlashesToBackslashes(const String& Text) { return ReplaceCharInText(Text, u'/', u'\\'); }

void ParsePageRanges(const String& Text, TStrings* List, int LastPage) {
  List->Clear();
  String S;
  for (Char C : Text)
    if (C != u' ') S += C;
  // Spaces were removed just above, so "1 - 3" reads like "1-3"; a text of only spaces leaves the
  // list empty.
  if (S.empty()) return;
  // An open range is closed with LastPage: "7-" with 20 pages lists pages 7 to 20.
  if (S.back() == u'-') S += IntToStr(LastPage);
  // The appended comma sends the last number through the same branch as the others.
  S += u',';
  String Number;
  bool InRange = false;
  int RangeStart = 0;
  // Example: "2-4,9" with LastPage 20 gives 2, 3, 4, 9; single pages are listed as typed even past
  // LastPage, and a reversed range such as "5-3" adds nothing.
  for (Char C : S) {
    if (C == u'-') {
      RangeStart = StrToInt(Number);
      InRange = true;
      Number.clear();
    } else if (C == u',') {
      int Value = StrToInt(Number);
      Number.clear();
      if (!InRange) {
        List->Add(IntToStr(Value));
        continue;
      }
      // A range never runs past the last page: a typed 1-2000000000 must not build two
      // billion entries; the pages past the end would be skipped anyway.
      int End = std::min(Value, LastPage);
      for (int Page = RangeStart; Page <= End; ++Page) List->Add(IntToStr(Page));
      InRange = false;
    } else {
      Number += C;
    }
  }
}

// --- Binary ---------------------------------------------------------------------------------

namespace {

const std::array<Cardinal, 256>& CrcTable() {
  // Built once: entry N is byte N shifted right through eight rounds, xoring the constant whenever
  // the low bit is set, so the checksum loop processes one byte per step.
  static const std::array<Cardinal, 256> Table = [] {
    std::array<Cardinal, 256> T{};
    for (Cardinal N = 0; N < 256; ++N) {
      Cardinal C = N;
      for (int K = 0; K < 8; ++K) C = C & 1 ? 0xEDB88320u ^ (C >> 1) : C >> 1;
      T[N] = C;
    }
    return T;
  }();
  return Table;
}

// Accepts both letter cases; -1 marks any other character, which ends HexToBytes.
int HexDigit(Char C) {
  if (C >= u'0' && C <= u'9') return C - u'0';
  if (C >= u'a' && C <= u'f') return C - u'a' + 10;
  if (C >= u'A' && C <= u'F') return C - u'A' + 10;
  return -1;
}

std::vector<Byte> WholeStream(TStream* Stream) {
  // Reads from offset 0 whatever the current position, then restores that position so callers see
  // the stream unmoved.
  Int64 Saved = Stream->Position();
  std::vector<Byte> Bytes(static_cast<std::size_t>(Stream->Size()));
  Stream->SetPosition(0);
  Int64 Got = Stream->Read(Bytes.data(), static_cast<Int64>(Bytes.size()));
  // A short read trims the buffer to the bytes actually read; a negative count gives an empty
  // result.
  Bytes.resize(static_cast<std::size_t>(std::max<Int64>(Got, 0)));
  Stream->SetPosition(Saved);
  return Bytes;
}

}  // namespace

Cardinal ComputeStreamChecksum(TStream* Stream) {
  // Starts from all ones and inverts at the end; the whole stream is hashed, not only what lies
  // past its position.
  Cardinal Crc = 0xFFFFFFFFu;
  for (Byte B : WholeStream(Stream)) Crc = CrcTable()[(Crc ^ B) & 0xFF] ^ (Crc >> 8);
  return Crc ^ 0xFFFFFFFFu;
}

std::string BytesToHex(const void* Data, std::size_t Count, bool LowerCase) {
  const char* Digits = LowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  const auto* Bytes = static_cast<const Byte*>(Data);
  std::string Hex;
  Hex.reserve(Count * 2);
  for (std::size_t I = 0; I < Count; ++I) {
    // High nibble first: byte 0x1F gives "1F", or "1f" when LowerCase is set.
    Hex += Digits[Bytes[I] >> 4];
    Hex += Digits[Bytes[I] & 15];
  }
  return Hex;
}

std::vector<Byte> HexToBytes(std::u16string_view Text) {
  std::vector<Byte> Bytes;
  Bytes.reserve(Text.size() / 2);
  // Pairs are read left to right; a lone final digit is ignored, and the first pair with a non-hex
  // character ends the result, so "1F2" and "1Fz0" both give one byte, 0x1F.
  for (std::size_t I = 0; I + 1 < Text.size(); I += 2) {
    int High = HexDigit(Text[I]), Low = HexDigit(Text[I + 1]);
    if (High < 0 || Low < 0) break;
    Bytes.push_back(static_cast<Byte>(High * 16 + Low));
  }
  return Bytes;
}

String StreamToHexText(TStream* Stream) {
  const std::vector<Byte> Bytes = WholeStream(Stream);
  const std::string Hex = BytesToHex(Bytes.data(), Bytes.size());
  return String(Hex.begin(), Hex.end());  // hex digits are ASCII
}

void HexTextToStream(const String& Text, TStream* Stream) {
  const std::vector<Byte> Bytes = HexToBytes(Text);
  // Only the converted bytes are written and the stream ends after them: nothing
  // unconverted or left over from before stays behind.
  Stream->SetPosition(0);
  if (!Bytes.empty()) Stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  Stream->SetSize(static_cast<Int64>(Bytes.size()));
}

// --- Errors ---------------------------------------------------------------------------------

namespace {

TvqrErrorBoxHandler& ErrorBoxHandler() {
  static TvqrErrorBoxHandler Handler;
  return Handler;
}

}  // namespace

void SetErrorBoxHandler(const TvqrErrorBoxHandler& Handler) { ErrorBoxHandler() = Handler; }

void ShowErrorBox(const String& Text) {
  // The caption comes from the string table and so follows the loaded language; an installed
  // handler receives the caption and the text.
  String Caption = StringTable()->Get(u"mbError");
  if (ErrorBoxHandler()) return ErrorBoxHandler()(Caption, Text);
  // Without a window system to ask, the message goes to the error output.
  std::cerr << ToUtf8(Caption) << ": " << ToUtf8(Text) << '\n';
}

String FileReadErrorText(const String& FileName, const Exception& E) {
  String Reason;
  // The checks run in order and the first match decides: the exception's own message, the refusal
  // reason, the unreadable text, or the damaged text for any other Exception.
  if (dynamic_cast<const TvqrInconsistentFileException*>(&E))
    Reason = E.Message();
  else if (const auto* Refused = dynamic_cast<const EFileRefusedError*>(&E))
    Reason = Refused->Reason();
  else if (dynamic_cast<const EFileStreamError*>(&E))
    Reason = StringTable()->Get(u"clFileUnreadable");
  else
    Reason = StringTable()->Get(u"clFileDamaged");
  // The clFileReadError text is formatted with the file name first and the reason second.
  return Format(StringTable()->Get(u"clFileReadError"), {FileName, Reason});
}

void ReadingFile(const String& FileName, const std::function<void()>& Load) {
  try {
    Load();
  } catch (const EvqrFileReadError&) {
    throw;
  } catch (const Exception& E) {
    throw EvqrFileReadError(FileReadErrorText(FileName, E));
  }
}

// --- Files ----------------------------------------------------------------------------------

String ModuleFileName() {
  std::error_code Error;
  // The running program's path is read from the process's /proc link; any failure gives an empty
  // name.
  auto Path = std::filesystem::read_symlink("/proc/self/exe", Error);
  return Error ? String() : Utf8ToString(Path.string());
}

String ModuleFolder() { return IncludeTrailingPathDelimiter(ExtractFileDir(ModuleFileName())); }

String SystemTempPath() { return GetTempDir(); }

String NewTempFileName() { return NewTempFileNameIn({}); }

String NewTempFileNameIn(const String& Dir) {
  // An empty Dir uses the system temporary folder; a given folder gets a trailing delimiter added.
  String Folder = Dir.empty() ? SystemTempPath() : IncludeTrailingPathDelimiter(Dir);
  std::string Template = StringToUtf8(Folder) + "vqXXXXXX";
  // mkstemp replaces the six X's with unique characters and creates the file, so the name returned
  // is taken on disk; closing the handle leaves the empty file in place for the caller.
  int Handle = mkstemp(Template.data());
  // As the system call it stands for, no error is raised when the file cannot be made; the
  // name then says where it would have been.
  if (Handle >= 0) close(Handle);
  return Utf8ToString(Template);
}
