// IniText.cpp - the line-by-line text of an ini file.
#include "platform/classes/IniText_p.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool HasLineBreak(const String& S) { return S.find_first_of(u"\r\n") != String::npos; }

bool SameName(const String& A, const String& B) { return AnsiSameText(A, B); }

// The match ignores case, so the first spelling seen is the one kept.
void AddOnce(std::vector<String>& Names, const String& Name) {
  for (const String& N : Names)
    if (SameName(N, Name)) return;
  Names.push_back(Name);
}

}  // namespace

// Key names are refused when ParseLine could not read them back as the same key: surrounding
// spaces (" a" trims to "a", which differs), an '=', a line break, or a first character that would
// make the line a section header or a comment.
void CheckIniNames(const String& Section, const String& Ident) {
  if (HasLineBreak(Section))
    throw EIniFileException(u"Invalid section name \"" + Section + u"\"");
  const String Name = Trim(Ident);
  if (Name.empty() || Name != Ident || HasLineBreak(Ident) || Ident.find(u'=') != String::npos ||
      Ident[0] == u'[' || Ident[0] == u';' || Ident[0] == u'#')
    throw EIniFileException(u"Invalid key name \"" + Ident + u"\"");
}

// Blank and comment lines keep only Raw and the default kind. A header's name runs to the last
// ']', or to the end of the line when there is none ("[abc" gives "abc"). A key splits at the
// first '=' ("a=b=c" gives name "a", value "b=c"). A line with no '=' stays unparsed.
TIniText::TLine TIniText::ParseLine(const String& Raw) {
  TLine Line;
  Line.Raw = Raw;
  const String Text = Trim(Raw);
  if (Text.empty() || Text[0] == u';' || Text[0] == u'#') return Line;
  if (Text[0] == u'[') {
    const std::size_t Close = Text.rfind(u']');
    Line.Kind = lkSection;
    Line.Name = Trim(Text.substr(1, Close == 0 ? String::npos : Close - 1));
    return Line;
  }
  const std::size_t Eq = Text.find(u'=');
  if (Eq == String::npos) return Line;
  Line.Kind = lkKey;
  Line.Name = Trim(Text.substr(0, Eq));
  Line.Value = Trim(Text.substr(Eq + 1));
  return Line;
}

void TIniText::Clear() { FLines.clear(); }

// The line break used for writing is the one that ends the first line: "\r\n" if that line ends
// with it, otherwise "\n". A lone '\r' also ends a line. A final break adds no empty line, so
// "a\r\nb\r\n" gives the lines "a" and "b".
void TIniText::Parse(std::string_view Bytes) {
  const TDetectedText Found = DetectAndDecodeText(Bytes);
  FEncoding = Found.Encoding;
  FBom = Found.HasPreamble;
  const String& Text = Found.Text;
  const std::size_t FirstBreak = Text.find_first_of(u"\r\n");
  FLineBreak = FirstBreak != String::npos && Text.compare(FirstBreak, 2, u"\r\n") == 0 ? u"\r\n"
                                                                                      : u"\n";
  FLines.clear();
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    const std::size_t End = Text.find_first_of(u"\r\n", Pos);
    FLines.push_back(ParseLine(Text.substr(Pos, End == String::npos ? String::npos : End - Pos)));
    if (End == String::npos) break;
    Pos = End + 1;
    if (Text[End] == u'\r' && Pos < Text.size() && Text[Pos] == u'\n') ++Pos;
  }
}

// Every line, the last one too, is followed by the stored break, and the text is encoded with the
// encoding and BOM that Parse found. With no lines the text is empty.
std::string TIniText::Bytes() const {
  String Text;
  for (const TLine& Line : FLines) Text += Line.Raw + FLineBreak;
  return EncodeText(Text, FEncoding, FBom);
}

std::vector<String> TIniText::Lines() const {
  std::vector<String> R;
  R.reserve(FLines.size());
  for (const TLine& Line : FLines) R.push_back(Line.Raw);
  return R;
}

void TIniText::SetLines(const std::vector<String>& Lines) {
  FLines.clear();
  for (const String& Raw : Lines) FLines.push_back(ParseLine(Raw));
}

// Visit gets the index of every non-header line under any header with that name, so repeated
// sections are all visited. Lines before the first header never are. A false return from Visit
// stops the walk.
template <class F>
void TIniText::ForEachLineIn(const String& Section, F Visit) const {
  bool Inside = false;
  for (std::size_t I = 0; I < FLines.size(); ++I) {
    const TLine& Line = FLines[I];
    if (Line.Kind == lkSection) {
      Inside = SameName(Line.Name, Section);
      continue;
    }
    if (Inside && !Visit(static_cast<int>(I))) return;
  }
}

bool TIniText::SectionExists(const String& Section) const {
  return std::any_of(FLines.begin(), FLines.end(), [&](const TLine& Line) {
    return Line.Kind == lkSection && SameName(Line.Name, Section);
  });
}

// Returns the first matching key in file order, or -1 when there is none.
int TIniText::FindKey(const String& Section, const String& Ident) const {
  int Found = -1;
  ForEachLineIn(Section, [&](int I) {
    if (FLines[I].Kind == lkKey && SameName(FLines[I].Name, Ident)) Found = I;
    return Found < 0;
  });
  return Found;
}

std::optional<String> TIniText::Read(const String& Section, const String& Ident) const {
  const int I = FindKey(Section, Ident);
  if (I < 0) return std::nullopt;
  return FLines[I].Value;
}

void TIniText::AddSection(const String& Section) {
  if (SectionExists(Section)) return;
  // A blank line keeps sections apart, as the file's own sections usually are.
  if (!FLines.empty() && !Trim(FLines.back().Raw).empty()) FLines.push_back(TLine{});
  FLines.push_back(ParseLine(u"[" + Section + u"]"));
}

// For an existing key, the text up to and including the spaces after '=' is kept, so "Name = old"
// with Value "new" becomes "Name = new". Value is trimmed to match what ParseLine would read.
void TIniText::Write(const String& Section, const String& Ident, const String& Value) {
  CheckIniNames(Section, Ident);
  if (HasLineBreak(Value))
    throw EIniFileException(u"The value of \"" + Ident + u"\" holds a line break");
  const int Existing = FindKey(Section, Ident);
  if (Existing >= 0) {
    // Keep the name and the spacing around '=' as written.
    TLine& Line = FLines[Existing];
    const std::size_t AfterEq = Line.Raw.find(u'=') + 1;
    const std::size_t ValueStart = Line.Raw.size() - TrimLeft(Line.Raw.substr(AfterEq)).size();
    Line.Raw = Line.Raw.substr(0, ValueStart) + Value;
    Line.Value = Trim(Value);
    return;
  }
  AddSection(Section);
  // After the last key of the section's first block, so that trailing comments and blank
  // lines stay at its end.
  std::size_t Header = 0;
  while (!(FLines[Header].Kind == lkSection && SameName(FLines[Header].Name, Section))) ++Header;
  std::size_t At = Header + 1;
  // At moves past each key of the first block. With the header at 0, a key at 1 and a comment at
  // 2, the new key goes in at 2, ahead of the comment.
  for (std::size_t I = Header + 1; I < FLines.size() && FLines[I].Kind != lkSection; ++I)
    if (FLines[I].Kind == lkKey) At = I + 1;
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(At), ParseLine(Ident + u"=" + Value));
}

// Drops every block with that name, headers included. The other lines are moved into Kept in their
// order.
bool TIniText::EraseSection(const String& Section) {
  bool Inside = false, Erased = false;
  std::vector<TLine> Kept;
  for (TLine& Line : FLines) {
    if (Line.Kind == lkSection) Inside = SameName(Line.Name, Section);
    if (Inside) {
      Erased = true;
      continue;
    }
    Kept.push_back(std::move(Line));
  }
  FLines.swap(Kept);
  return Erased;
}

bool TIniText::DeleteKey(const String& Section, const String& Ident) {
  bool Deleted = false;
  // FindKey runs again after each erase, so duplicate keys in all blocks with that name are
  // removed.
  for (int I = FindKey(Section, Ident); I >= 0; I = FindKey(Section, Ident)) {
    FLines.erase(FLines.begin() + I);
    Deleted = true;
  }
  return Deleted;
}

std::vector<String> TIniText::Sections() const {
  std::vector<String> Names;
  for (const TLine& Line : FLines)
    if (Line.Kind == lkSection) AddOnce(Names, Line.Name);
  return Names;
}

std::vector<String> TIniText::Keys(const String& Section) const {
  std::vector<String> Names;
  ForEachLineIn(Section, [&](int I) {
    if (FLines[I].Kind == lkKey) AddOnce(Names, FLines[I].Name);
    return true;
  });
  return Names;
}

// Returns false only when exists reports no file, and that includes a failed check. Folders,
// devices and oversized files raise from TInputFileStream.
bool ReadFileBytes(const String& FileName, std::string& Bytes) {
  std::error_code Error;
  if (!std::filesystem::exists(StringToUtf8(FileName), Error)) return false;
  TInputFileStream File(FileName);
  Bytes.assign(static_cast<std::size_t>(File.Size()), '\0');
  File.ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  return true;
}

// Only stream errors become EIniFileException. Any other error passes through unchanged.
void WriteFileBytes(const String& FileName, const std::string& Bytes) {
  try {
    ReplaceFile(FileName, [&](TStream* File) {
      File->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    });
  } catch (const EStreamError& E) {
    // The ini file's own error, with the text that names the file and the cause.
    throw EIniFileException(E.Message());
  }
}

// EndUpdate runs on both paths, so BeginUpdate stays balanced even if Clear or Add throws.
void FillStrings(TStrings* Strings, const std::vector<String>& Items) {
  Strings->BeginUpdate();
  try {
    Strings->Clear();
    for (const String& S : Items) Strings->Add(S);
  } catch (...) {
    Strings->EndUpdate();
    throw;
  }
  Strings->EndUpdate();
}
