// PdfTextMap.cpp - PDF text map entries, and the completion of a finished PDF's text maps from
// a log of the glyphs drawn.
//
// The completion edits the file as Qt's writer leaves it: each text map an uncompressed
// stream with a direct or indirect /Length, one cross-reference table at the end. A stream
// gets its new entries before "endcmap", its length is written anew, and every offset of the
// cross-reference table (and startxref) moves by what was inserted before it.
#include "platform/graphics/PdfTextMap.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>

namespace {

constexpr std::size_t kBfCharBlock = 100;
const char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& Out, std::u16string_view Units) {
  for (char16_t U : Units) {
    Out += kHex[U >> 12];
    Out += kHex[(U >> 8) & 15];
    Out += kHex[(U >> 4) & 15];
    Out += kHex[U & 15];
  }
}

// --- reading the file ------------------------------------------------------------------------

bool IsSpace(char C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f'; }

// The decimal number at Pos (after blanks); Pos moves past it.
std::optional<long long> NumberAt(const std::string& S, std::size_t& Pos) {
  while (Pos < S.size() && IsSpace(S[Pos])) ++Pos;
  const std::size_t Start = Pos;
  long long N = 0;
  while (Pos < S.size() && std::isdigit(static_cast<unsigned char>(S[Pos])) && Pos - Start < 12)
    N = N * 10 + (S[Pos++] - '0');
  if (Pos == Start) return std::nullopt;
  return N;
}

// Where object Number begins ("N 0 obj" at the start of a line), or npos.
std::size_t ObjectAt(const std::string& Pdf, long long Number) {
  const std::string Head = "\n" + std::to_string(Number) + " 0 obj";
  const std::size_t At = Pdf.find(Head);
  return At == std::string::npos ? At : At + 1;
}

std::size_t ObjectEnd(const std::string& Pdf, std::size_t Start) {
  const std::size_t End = Pdf.find("endobj", Start);
  return End == std::string::npos ? Pdf.size() : End;
}

// One replacement of the file's bytes [Offset, Offset + Length) by Text.
struct TPatch {
  std::size_t Offset, Length;
  std::string Text;
};

// The hexadecimal string at Pos ("<...>") as UTF-16 units; Pos moves past it.
std::optional<std::u16string> HexAt(std::string_view S, std::size_t& Pos) {
  while (Pos < S.size() && IsSpace(S[Pos])) ++Pos;
  if (Pos >= S.size() || S[Pos] != '<') return std::nullopt;
  const std::size_t End = S.find('>', Pos);
  if (End == std::string_view::npos) return std::nullopt;
  std::string Digits;
  for (std::size_t I = Pos + 1; I < End; ++I)
    if (std::isxdigit(static_cast<unsigned char>(S[I]))) Digits += S[I];
  Pos = End + 1;
  std::u16string Units;
  for (std::size_t I = 0; I + 4 <= Digits.size(); I += 4)
    Units += char16_t(std::stoul(Digits.substr(I, 4), nullptr, 16));
  return Units;
}

// The codes a text map maps, each with the one character of the basic plane it gives (0 for
// anything else).
std::map<std::uint32_t, char16_t> MappedCodes(std::string_view Map) {
  std::map<std::uint32_t, char16_t> Out;
  const auto Single = [](const std::u16string& U) {
    return U.size() == 1 && (U[0] < 0xD800 || U[0] >= 0xE000) ? U[0] : char16_t(0);
  };
  for (std::size_t Pos = 0; (Pos = Map.find("begin", Pos)) != std::string_view::npos;) {
    const bool Range = Map.substr(Pos, 12) == "beginbfrange";
    const bool Char = Map.substr(Pos, 11) == "beginbfchar";
    Pos += 5;
    if (!Range && !Char) continue;
    Pos += Range ? 7 : 6;
    const std::size_t End = Map.find(Range ? "endbfrange" : "endbfchar", Pos);
    if (End == std::string_view::npos) break;
    const std::string_view Block = Map.substr(Pos, End - Pos);
    std::size_t At = 0;
    while (true) {
      const auto First = HexAt(Block, At);
      if (!First || First->empty()) break;
      if (Char) {
        const auto To = HexAt(Block, At);
        if (!To) break;
        Out[(*First)[0]] = Single(*To);
        continue;
      }
      const auto Last = HexAt(Block, At);
      if (!Last || Last->empty()) break;
      while (At < Block.size() && IsSpace(Block[At])) ++At;
      if (At < Block.size() && Block[At] == '[') {
        ++At;
        for (std::uint32_t Code = (*First)[0]; Code <= (*Last)[0]; ++Code) {
          const auto To = HexAt(Block, At);
          if (!To) break;
          Out[Code] = Single(*To);
        }
        const std::size_t Close = Block.find(']', At);
        if (Close == std::string_view::npos) break;
        At = Close + 1;
        continue;
      }
      auto To = HexAt(Block, At);
      if (!To || To->empty()) break;
      for (std::uint32_t Code = (*First)[0]; Code <= (*Last)[0]; ++Code) {
        Out[Code] = Single(*To);
        ++To->back();
      }
    }
    Pos = End;
  }
  return Out;
}

// The font name after "/BaseFont /" in Dict, without a subset tag ("ABCDEF+").
std::string BaseFontName(std::string_view Dict) {
  const std::size_t At = Dict.find("/BaseFont /");
  if (At == std::string_view::npos) return {};
  std::size_t End = At + 11;
  while (End < Dict.size() && !IsSpace(Dict[End]) && Dict[End] != '/' && Dict[End] != '>') ++End;
  std::string Name(Dict.substr(At + 11, End - At - 11));
  const std::size_t Plus = Name.find('+');
  if (Plus == 6) Name.erase(0, 7);
  return Name;
}

}  // namespace

// =============================================================================================

std::string PdfBfCharBlocks(const std::vector<TPdfTextMapEntry>& Entries, std::string_view Eol) {
  std::string Out;
  for (std::size_t From = 0; From < Entries.size(); From += kBfCharBlock) {
    const std::size_t To = std::min(Entries.size(), From + kBfCharBlock);
    Out += std::to_string(To - From);
    Out += " beginbfchar";
    Out += Eol;
    for (std::size_t I = From; I < To; ++I) {
      Out += '<';
      AppendHex(Out, std::u16string(1, char16_t(Entries[I].Code)));
      Out += "> <";
      AppendHex(Out, Entries[I].Text);
      Out += '>';
      Out += Eol;
    }
    Out += "endbfchar";
    Out += Eol;
  }
  return Out;
}

void TPdfTextLog::Drawn(const std::string& Face, const std::string& Name, const TGlyphOf& GlyphOf,
                        std::uint32_t Glyph, std::u16string_view Text) {
  auto [It, Added] = FFaces.try_emplace(Face);
  TFace& F = It->second;
  if (Added) {
    F.Name = Name;
    F.GlyphOf = GlyphOf;
  }
  if (F.Number.emplace(Glyph, F.Order.size()).second) F.Order.push_back(Glyph);
  if (!Text.empty()) F.Texts.try_emplace(Glyph, Text);
}

namespace {

// The logged face a text map belongs to: the one named as the font is, else the one whose
// glyphs agree with most of the map's entries; nullptr when none or several fit.
const TPdfTextLog::TFace* FaceOfMap(const std::map<std::string, TPdfTextLog::TFace>& Faces,
                                    const std::string& Name,
                                    const std::map<std::uint32_t, char16_t>& Mapped) {
  const auto Agreeing = [&](const TPdfTextLog::TFace& F) -> int {
    int Agree = 0;
    for (const auto& [Code, Char] : Mapped) {
      if (Code == 0) continue;
      if (Code >= F.Order.size()) return -1;
      if (Char && F.GlyphOf && F.GlyphOf(Char) != F.Order[Code]) return -1;
      ++Agree;
    }
    return Agree;
  };
  const TPdfTextLog::TFace* Best = nullptr;
  int BestAgree = -1;
  bool Tie = false;
  for (bool ByName : {true, false}) {
    for (const auto& [Key, F] : Faces) {
      if (ByName && F.Name != Name) continue;
      const int Agree = Agreeing(F);
      if (Agree < 0) continue;
      if (Agree > BestAgree) {
        Best = &F, BestAgree = Agree, Tie = false;
      } else if (Agree == BestAgree) {
        Tie = true;
      }
    }
    if (Best) return Tie ? nullptr : Best;
  }
  return nullptr;
}

// The patches that complete the text map in object Number (referred to from Font's dictionary).
void CompleteMap(const std::string& Pdf, long long Number, std::string_view FontDict,
                 const std::map<std::string, TPdfTextLog::TFace>& Faces, std::vector<TPatch>& Patches) {
  const std::size_t Obj = ObjectAt(Pdf, Number);
  if (Obj == std::string::npos) return;
  const std::size_t End = ObjectEnd(Pdf, Obj);
  const std::size_t Stream = Pdf.find("stream", Obj);
  if (Stream == std::string::npos || Stream > End) return;
  const std::string_view Dict(Pdf.data() + Obj, Stream - Obj);
  if (Dict.find("/Filter") != std::string_view::npos) return;
  const std::size_t LengthKey = Dict.find("/Length");
  if (LengthKey == std::string_view::npos) return;
  std::size_t At = Obj + LengthKey + 7;
  const auto Length = NumberAt(Pdf, At);
  if (!Length) return;
  std::size_t LengthStart = Obj + LengthKey + 7, LengthEnd = At;
  while (IsSpace(Pdf[LengthStart])) ++LengthStart;
  // An indirect length ("/Length 17 0 R"): the number stands in object 17.
  std::size_t Probe = At;
  const auto Generation = NumberAt(Pdf, Probe);
  std::optional<long long> StreamLength = Length;
  if (Generation && Probe + 1 < Pdf.size() && Pdf.compare(Probe, 2, " R") == 0) {
    const std::size_t LengthObj = ObjectAt(Pdf, *Length);
    if (LengthObj == std::string::npos) return;
    std::size_t V = Pdf.find("obj", LengthObj) + 3;
    StreamLength = NumberAt(Pdf, V);
    if (!StreamLength) return;
    LengthEnd = V;
    LengthStart = V;
    while (LengthStart > 0 && std::isdigit(static_cast<unsigned char>(Pdf[LengthStart - 1]))) --LengthStart;
  }
  std::size_t Data = Stream + 6;
  if (Pdf.compare(Data, 2, "\r\n") == 0) Data += 2;
  else if (Data < Pdf.size() && Pdf[Data] == '\n') Data += 1;
  if (*StreamLength < 0 || Data + std::size_t(*StreamLength) > Pdf.size()) return;
  const std::string_view Map(Pdf.data() + Data, std::size_t(*StreamLength));
  const std::size_t EndCmap = Map.find("endcmap");
  if (EndCmap == std::string_view::npos) return;
  const auto Mapped = MappedCodes(Map);
  const TPdfTextLog::TFace* Face = FaceOfMap(Faces, BaseFontName(FontDict), Mapped);
  if (!Face) return;
  std::vector<TPdfTextMapEntry> Added;
  for (std::size_t Code = 1; Code < Face->Order.size() && Code <= 0xFFFF; ++Code) {
    if (Mapped.count(std::uint32_t(Code))) continue;
    const auto Text = Face->Texts.find(Face->Order[Code]);
    if (Text != Face->Texts.end()) Added.push_back({std::uint16_t(Code), Text->second});
  }
  if (Added.empty()) return;
  const std::string Blocks = PdfBfCharBlocks(Added, "\n");
  Patches.push_back({Data + EndCmap, 0, Blocks});
  Patches.push_back({LengthStart, LengthEnd - LengthStart,
                     std::to_string(*StreamLength + static_cast<long long>(Blocks.size()))});
}

// Pdf with Patches applied and its cross-reference table moved with them.
std::string Applied(const std::string& Pdf, std::vector<TPatch> Patches) {
  std::sort(Patches.begin(), Patches.end(), [](const TPatch& A, const TPatch& B) { return A.Offset < B.Offset; });
  const auto Moved = [&](long long Offset) {
    long long To = Offset;
    for (const TPatch& P : Patches)
      if (static_cast<long long>(P.Offset) < Offset) To += static_cast<long long>(P.Text.size()) - static_cast<long long>(P.Length);
    return To;
  };
  std::string Out;
  std::size_t From = 0;
  for (const TPatch& P : Patches) {
    Out.append(Pdf, From, P.Offset - From);
    Out += P.Text;
    From = P.Offset + P.Length;
  }
  Out.append(Pdf, From, std::string::npos);
  const std::size_t StartXref = Out.rfind("startxref");
  if (StartXref == std::string::npos) return Pdf;
  std::size_t At = StartXref + 9;
  const auto OldXref = NumberAt(Out, At);
  if (!OldXref) return Pdf;
  const long long Xref = Moved(*OldXref);
  std::size_t NumberStart = StartXref + 9;
  while (IsSpace(Out[NumberStart])) ++NumberStart;
  Out.replace(NumberStart, At - NumberStart, std::to_string(Xref));
  if (Xref < 0 || Out.compare(std::size_t(Xref), 4, "xref") != 0) return Pdf;
  std::size_t Pos = std::size_t(Xref) + 4;
  // Subsections: "first count", then count entries of 20 bytes ("oooooooooo ggggg n \n").
  while (true) {
    std::size_t Probe = Pos;
    const auto First = NumberAt(Out, Probe);
    const auto Count = NumberAt(Out, Probe);
    if (!First || !Count) break;
    while (Probe < Out.size() && (Out[Probe] == ' ' || Out[Probe] == '\r' || Out[Probe] == '\n')) {
      if (Out[Probe] == '\n') {
        ++Probe;
        break;
      }
      ++Probe;
    }
    for (long long I = 0; I < *Count && Probe + 20 <= Out.size(); ++I, Probe += 20) {
      if (Out[Probe + 17] != 'n') continue;
      char Digits[16];
      std::snprintf(Digits, sizeof Digits, "%010lld", Moved(std::stoll(Out.substr(Probe, 10))));
      Out.replace(Probe, 10, Digits, 10);
    }
    Pos = Probe;
  }
  return Out;
}

}  // namespace

std::string TPdfTextLog::Complete(const std::string& Pdf) const {
  if (FFaces.empty()) return Pdf;
  std::vector<TPatch> Patches;
  std::set<long long> Done;
  for (std::size_t Ref = 0; (Ref = Pdf.find("/ToUnicode", Ref)) != std::string::npos;) {
    Ref += 10;
    std::size_t At = Ref;
    const auto Number = NumberAt(Pdf, At);
    if (!Number || !Done.insert(*Number).second) continue;
    const std::size_t FontObj = Pdf.rfind(" 0 obj", Ref);
    const std::size_t FontStart = FontObj == std::string::npos ? 0 : FontObj;
    const std::string_view FontDict(Pdf.data() + FontStart, ObjectEnd(Pdf, Ref) - FontStart);
    CompleteMap(Pdf, *Number, FontDict, FFaces, Patches);
  }
  return Patches.empty() ? Pdf : Applied(Pdf, std::move(Patches));
}
