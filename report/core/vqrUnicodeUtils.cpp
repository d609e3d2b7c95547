// vqrUnicodeUtils.cpp - TvqrWideStrings and the code-page conversions.
#include "report/core/vqrUnicodeUtils.h"

#include <locale.h>

#include <algorithm>

#include "platform/classes/Filer.h"
#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrUtils.h"

REGISTER_CLASS(TvqrWideStrings) {}

// Clear only drops the entries; objects attached to lines are not deleted here.
TvqrWideStrings::~TvqrWideStrings() { Clear(); }

String TvqrWideStrings::Get(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return FWideStringList[static_cast<std::size_t>(Index)].Str;
}

TObject* TvqrWideStrings::GetObject(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FWideStringList[static_cast<std::size_t>(Index)].Obj;
}

// Put uses Insert's replace rule, so Put(Count, S) appends instead of failing and a negative index
// raises.
void TvqrWideStrings::Put(int Index, const String& S) { Insert(Index, S); }

void TvqrWideStrings::PutObject(int Index, TObject* AObject) {
  if (Index < 0 || Index >= Count()) return;
  FWideStringList[static_cast<std::size_t>(Index)].Obj = AObject;
}

void TvqrWideStrings::Insert(int Index, const String& S) {
  if (Index == Count()) {
    FWideStringList.push_back({S, nullptr});
    return;
  }
  if (Index < 0 || Index > Count()) throw Exception(u"Wide String Out of Bounds");
  FWideStringList[static_cast<std::size_t>(Index)].Str = S;
}

int TvqrWideStrings::Add(const String& S) {
  FWideStringList.push_back({S, nullptr});
  return Count() - 1;
}

int TvqrWideStrings::AddObject(const String& S, TObject* AObject) {
  FWideStringList.push_back({S, AObject});
  return Count() - 1;
}

void TvqrWideStrings::AddStrings(TStrings* Strings) {
  // Each source line is appended with its object, after the lines this list already holds.
  for (int I = 0; I < Strings->Count(); ++I) AddObject(Strings->Get(I), Strings->GetObject(I));
}

void TvqrWideStrings::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FWideStringList.erase(FWideStringList.begin() + Index);
}

void TvqrWideStrings::Clear() { FWideStringList.clear(); }

int TvqrWideStrings::IndexOf(const String& S) const {
  // A linear scan in list order, so the first of several equal lines is the one found.
  for (int I = 0; I < Count(); ++I)
    if (FWideStringList[static_cast<std::size_t>(I)].Str == S) return I;
  return -1;
}

bool TvqrWideStrings::HasChar(Char Ch) const {
  for (const TEntry& E : FWideStringList)
    if (E.Str.find(Ch) != String::npos) return true;
  return false;
}

void TvqrWideStrings::Assign(TPersistent* Source) {
  auto* Strings = dynamic_cast<TStrings*>(Source);
  if (!Strings) return TStrings::Assign(Source);
  // Assigning a list to itself returns before Clear, which would otherwise empty the source while
  // it is being copied.
  if (Strings == this) return;
  Clear();
  AddStrings(Strings);
}

void TvqrWideStrings::AssignTo(TPersistent* Dest) {
  auto* Strings = dynamic_cast<TStrings*>(Dest);
  if (!Strings) return TStrings::AssignTo(Dest);
  // BeginUpdate and EndUpdate bracket the clear and the copy, so the destination can treat the
  // refill as one change; lines and objects are copied in order.
  Strings->BeginUpdate();
  Strings->Clear();
  for (const TEntry& E : FWideStringList) Strings->AddObject(E.Str, E.Obj);
  Strings->EndUpdate();
}

// Sized once and filled from the entries directly (no copy of each line on the way).
String TvqrWideStrings::Text() const {
  std::size_t Size = 0;
  // Each line counts two extra units for its CR LF: lines "a", "bc" and "" reserve 1+2 + 2+2 + 0+2
  // = 9.
  for (const TEntry& E : FWideStringList) Size += E.Str.size() + 2;
  String Result;
  Result.reserve(Size);
  for (const TEntry& E : FWideStringList) {
    Result += E.Str;
    Result += u"\r\n";
  }
  return Result;
}

namespace {

// One test for most characters: every break is CR, LF or U+2028.
bool IsLineBreak(char16_t C) { return C <= u'\r' ? C == u'\r' || C == u'\n' : C == u'\x2028'; }

}  // namespace

// A report sets the same few texts for every record: each line is copied over the entry that
// held the line before, so its storage is used again.
void TvqrWideStrings::SetText(const String& Value) {
  // Example: "a\r\nb" scans "a", skips CR and LF, then scans "b", leaving 2 lines; an empty Value
  // never enters the loop and ends with no lines.
  std::size_t P = 0, Lines = 0;
  const std::size_t N = Value.size();
  while (P < N) {
    std::size_t Start = P;
    while (P < N && !IsLineBreak(Value[P])) ++P;
    // Entries below the old count are overwritten in place with their objects reset to nullptr;
    // only lines beyond the old count are appended.
    if (Lines < FWideStringList.size()) {
      TEntry& E = FWideStringList[Lines];
      E.Str.assign(Value, Start, P - Start);
      E.Obj = nullptr;
    } else {
      FWideStringList.push_back({Value.substr(Start, P - Start), nullptr});
    }
    ++Lines;
    // After each line, at most one CR, then one LF, then one U+2028 are skipped, so CR LF is one
    // break; "a\n\nb" still gives "a", "", "b" because the second LF starts an empty line.
    if (P < N && Value[P] == u'\r') ++P;
    if (P < N && Value[P] == u'\n') ++P;
    if (P < N && Value[P] == u'\x2028') ++P;
  }
  // Trims entries left over from a longer previous text; a final break adds no line, since the
  // loop stops once P reaches N.
  FWideStringList.resize(Lines);
}

void TvqrWideStrings::SetText(String&& Value) {
  // The fast path takes only a non-empty text with no break, going into a list of at most one
  // entry; anything else goes through the splitting SetText.
  if (Value.empty() || FWideStringList.size() > 1 ||
      std::any_of(Value.begin(), Value.end(), IsLineBreak))
    return SetText(static_cast<const String&>(Value));
  // An empty list first gets one entry so the moved string has a slot; the object is reset just as
  // the general path resets it.
  if (FWideStringList.empty()) FWideStringList.emplace_back();
  FWideStringList[0] = {std::move(Value), nullptr};
}

namespace {

String Utf16LeToString(const std::string& Bytes) {
  // Two bytes per unit, low byte first; an odd final byte is dropped, so 5 bytes give 2 units.
  String Text(Bytes.size() / 2, u'\0');
  for (std::size_t I = 0; I < Text.size(); ++I)
    Text[I] = static_cast<Char>(static_cast<Byte>(Bytes[2 * I]) |
                                static_cast<Byte>(Bytes[2 * I + 1]) << 8);
  return Text;
}

}  // namespace

void TvqrWideStrings::LoadFromStream(TStream* Stream) {
  std::string Bytes = ReadRestOfStream(Stream);
  // The UTF-16 path needs the mark plus at least one more byte (size > 2), and the two mark bytes
  // are cut off before decoding.
  if (Bytes.size() > 2 && static_cast<Byte>(Bytes[0]) == 0xFF &&
      static_cast<Byte>(Bytes[1]) == 0xFE)
    SetText(Utf16LeToString(Bytes.substr(2)));
  else
    SetText(AnsiToString(Bytes));
}

void TvqrWideStrings::LoadFromWStream(TStream* Stream) {
  // No mark is removed here, so a leading FF FE becomes a U+FEFF character at the start of the
  // first line.
  SetText(Utf16LeToString(ReadRestOfStream(Stream)));
}

void TvqrWideStrings::SaveToStream(TStream* Stream) const {
  String Value = Text();
  std::string Bytes;
  Bytes.reserve(Value.size() * 2);
  // Each unit is written low byte first, matching what LoadFromWStream reads; the text includes
  // the CR LF that Text adds after every line.
  for (Char C : Value) {
    Bytes += static_cast<char>(C & 0xFF);
    Bytes += static_cast<char>(C >> 8);
  }
  // An empty list writes nothing at all, not even a mark.
  if (!Bytes.empty()) Stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

void TvqrWideStrings::LoadFromFile(const String& FileName) {
  ReadingFile(FileName, [&] {
    TInputFileStream Stream(FileName);
    LoadFromStream(&Stream);
  });
}

void TvqrWideStrings::SaveToFile(const String& FileName) const {
  ReplaceFile(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
}

void TvqrWideStrings::DefineProperties(TFiler* Filer) {
  // ReadList empties the list and appends each stored string after Convert; the three properties
  // differ only in the conversion they pass.
  auto ReadList = [this](TReader* Reader, auto Convert) {
    Clear();
    Reader->ReadListBegin();
    while (!Reader->EndOfList()) Add(Convert(Reader->ReadString()));
    Reader->ReadListEnd();
  };
  Filer->DefineProperty(
      u"UTF8W", [ReadList](TReader* R) { ReadList(R, [](const String& S) { return S; }); },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        for (const TEntry& E : FWideStringList) Writer->WriteString(E.Str);
        Writer->WriteListEnd();
      },
      Count() > 0);
  Filer->DefineProperty(
      u"UTF8",
      [ReadList](TReader* R) {
        // A UTF8 value carries UTF-8 bytes inside 8-bit text: StringToAnsi recovers the bytes and
        // Utf8ToString decodes them.
        ReadList(R, [](const String& S) { return Utf8ToString(StringToAnsi(S)); });
      },
      nullptr, false);
  Filer->DefineProperty(
      u"Strings", [ReadList](TReader* R) { ReadList(R, [](const String& S) { return S; }); },
      nullptr, false);
}

// --- Code pages -----------------------------------------------------------------------------

unsigned CodePageOfCharset(int Charset) {
  switch (Charset) {
    case 1: return GetACP();
    case 77: return 10007;  // the system Macintosh code page (Cyrillic)
    case 255: return GetOEMCP();
    case 0: return 1252;
    case 2: return 42;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default:
      // Only the listed character sets have a code page; any other, such as 3, raises instead of
      // falling back to one.
      throw EOSError(u"System Error.  Code: 87.\nThe parameter is incorrect");
  }
}

String AnsiToUnicodeText(const std::string& S, int Charset, unsigned CodePage) {
  // An empty text returns before the code page is worked out, so an unknown Charset raises only
  // for non-empty text; a non-zero CodePage makes Charset irrelevant.
  if (S.empty()) return {};
  return CodePageToString(S, CodePage ? CodePage : CodePageOfCharset(Charset));
}

std::string UnicodeToAnsiText(const String& WS, int Charset, unsigned CodePage) {
  if (WS.empty()) return {};
  return StringToCodePage(WS, CodePage ? CodePage : CodePageOfCharset(Charset));
}

std::string OemToAnsiText(const std::string& S) {
  // Decodes with the OEM code page, then encodes the result with the ANSI code page.
  std::string Out = StringToCodePage(CodePageToString(S, GetOEMCP()), GetACP());
  // The result is cut, or padded with "?", to the input's length, so byte positions in S still
  // match.
  Out.resize(S.size(), '?');
  return Out;
}

unsigned LocaleOfCharset(int Charset) {
  // Character sets not listed, including 0 and 1, take the default case.
  switch (Charset) {
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 3076;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 178: return 13313;
    case 186: return 1061;
    case 204: return 1049;
    case 222: return 1054;
    case 238: return 1029;
    default: return 1049;  // the current thread's locale: the system is Russian
  }
}
