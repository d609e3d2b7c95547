// vqrPDFFontProgram.cpp - whole TrueType programs for embedding: the face's tables copied into
// a file of their own, the layout tables and glyph names left out, and a per-process store of
// the programs made, deflated once.
#include "report/output/vqrPDFFontProgram.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "report/output/vqrExportPDF_p.h"

namespace {

std::uint32_t U32(std::string_view D, std::size_t At) {
  return std::uint32_t(std::uint8_t(D[At])) << 24 | std::uint32_t(std::uint8_t(D[At + 1])) << 16 |
         std::uint32_t(std::uint8_t(D[At + 2])) << 8 | std::uint32_t(std::uint8_t(D[At + 3]));
}
std::uint16_t U16(std::string_view D, std::size_t At) {
  return std::uint16_t(std::uint8_t(D[At]) << 8 | std::uint8_t(D[At + 1]));
}
void PutU32(std::string& D, std::size_t At, std::uint32_t V) {
  for (int I = 0; I < 4; ++I) D[At + std::size_t(I)] = char(V >> (24 - 8 * I));
}
void PutU16(std::string& D, std::size_t At, std::uint16_t V) {
  D[At] = char(V >> 8);
  D[At + 1] = char(V);
}

constexpr std::uint32_t Tag(const char (&T)[5]) {
  return std::uint32_t(std::uint8_t(T[0])) << 24 | std::uint32_t(std::uint8_t(T[1])) << 16 |
         std::uint32_t(std::uint8_t(T[2])) << 8 | std::uint32_t(std::uint8_t(T[3]));
}

// Tables only text layout reads (glyph substitution and positioning, kerning, baselines,
// justification, math layout), and the signature, which no longer matches the file.
constexpr std::uint32_t kLeftOut[] = {
    Tag("GSUB"), Tag("GPOS"), Tag("GDEF"), Tag("BASE"), Tag("JSTF"), Tag("MATH"),
    Tag("kern"), Tag("kerx"), Tag("morx"), Tag("mort"), Tag("feat"), Tag("DSIG")};

// The 'post' table's fixed part; version 3 of the table ends there, without glyph names.
constexpr std::size_t kPostHeader = 32;

struct TTable {
  std::uint32_t Tag;
  std::string_view Data;
};

std::uint32_t CheckSum(std::string_view D) {
  std::uint32_t Sum = 0;
  std::size_t I = 0;
  for (; I + 4 <= D.size(); I += 4) Sum += U32(D, I);
  if (I < D.size()) {
    char Last[4] = {0, 0, 0, 0};
    std::copy(D.begin() + std::ptrdiff_t(I), D.end(), Last);
    Sum += U32(std::string_view(Last, 4), 0);
  }
  return Sum;
}

// The tables of the face whose directory starts at At, or none when the directory or a table
// lies outside Data. Every table is within Data and they add up to no more than Data's size.
std::vector<TTable> ReadDirectory(std::string_view Data, std::size_t At) {
  if (At > Data.size() || Data.size() - At < 12) return {};
  const std::uint32_t Version = U32(Data, At);
  if (Version != 0x00010000 && Version != Tag("true")) return {};   // CFF outlines: "OTTO"
  const std::size_t Count = U16(Data, At + 4);
  if ((Data.size() - At - 12) / 16 < Count) return {};
  std::vector<TTable> Tables;
  std::size_t Total = 0;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t Entry = At + 12 + 16 * I;
    const std::size_t Offset = U32(Data, Entry + 8), Length = U32(Data, Entry + 12);
    if (Offset > Data.size() || Data.size() - Offset < Length) return {};
    Total += Length;
    if (Total > Data.size()) return {};
    Tables.push_back({U32(Data, Entry), Data.substr(Offset, Length)});
  }
  std::sort(Tables.begin(), Tables.end(), [](const TTable& A, const TTable& B) { return A.Tag < B.Tag; });
  for (std::size_t I = 1; I < Tables.size(); ++I)
    if (Tables[I].Tag == Tables[I - 1].Tag) return {};
  return Tables;
}

}  // namespace

std::string WholeFontProgram(std::string_view Data, int Index) {
  std::size_t At = 0;
  if (Data.size() >= 12 && U32(Data, 0) == Tag("ttcf")) {
    const std::size_t Faces = U32(Data, 8);
    if (Index < 0 || std::size_t(Index) >= Faces || (Data.size() - 12) / 4 <= std::size_t(Index))
      return {};
    At = U32(Data, 12 + 4 * std::size_t(Index));
  } else if (Index != 0) {
    return {};
  }
  std::vector<TTable> Tables = ReadDirectory(Data, At);
  const auto Has = [&](std::uint32_t T) {
    return std::any_of(Tables.begin(), Tables.end(), [T](const TTable& X) { return X.Tag == T; });
  };
  if (!Has(Tag("glyf")) || !Has(Tag("loca")) || !Has(Tag("head")) || !Has(Tag("maxp"))) return {};
  std::erase_if(Tables, [](const TTable& T) {
    return std::find(std::begin(kLeftOut), std::end(kLeftOut), T.Tag) != std::end(kLeftOut);
  });
  for (TTable& T : Tables)
    if (T.Tag == Tag("post") && T.Data.size() > kPostHeader) T.Data = T.Data.substr(0, kPostHeader);

  const std::size_t Count = Tables.size();
  std::size_t Size = 12 + 16 * Count;
  for (const TTable& T : Tables) Size += (T.Data.size() + 3) & ~std::size_t(3);
  std::string Out(Size, '\0');
  PutU32(Out, 0, 0x00010000);
  PutU16(Out, 4, std::uint16_t(Count));
  std::uint16_t Power = 1, Log = 0;
  while (Power * 2u <= Count) {
    Power = std::uint16_t(Power * 2);
    ++Log;
  }
  PutU16(Out, 6, std::uint16_t(Power * 16));
  PutU16(Out, 8, Log);
  PutU16(Out, 10, std::uint16_t(Count * 16 - Power * 16u));
  std::size_t Offset = 12 + 16 * Count, HeadAt = 0;
  for (std::size_t I = 0; I < Count; ++I) {
    const std::string_view Table = Tables[I].Data;
    std::copy(Table.begin(), Table.end(), Out.begin() + std::ptrdiff_t(Offset));
    std::string_view Copy(Out.data() + Offset, Table.size());
    if (Tables[I].Tag == Tag("post") && Table.size() == kPostHeader) PutU32(Out, Offset, 0x00030000);
    // The whole file's check sum is set once every table is in place; the head table's own sum
    // counts that field as 0.
    if (Tables[I].Tag == Tag("head") && Table.size() >= 12) {
      HeadAt = Offset;
      PutU32(Out, Offset + 8, 0);
    }
    const std::size_t Entry = 12 + 16 * I;
    PutU32(Out, Entry, Tables[I].Tag);
    PutU32(Out, Entry + 4, CheckSum(Copy));
    PutU32(Out, Entry + 8, std::uint32_t(Offset));
    PutU32(Out, Entry + 12, std::uint32_t(Table.size()));
    Offset += (Table.size() + 3) & ~std::size_t(3);
  }
  if (HeadAt != 0) PutU32(Out, HeadAt + 8, 0xB1B0AFBAu - CheckSum(Out));
  return Out;
}

const std::string& TvqrPDFFontProgram::Deflated() const {
  static std::mutex Lock;
  std::lock_guard<std::mutex> Guard(Lock);
  if (FDeflated.empty()) FDeflated = vqrpdf::Deflate(FData, vqrpdf::kBestDeflateLevel);
  return FDeflated;
}

std::shared_ptr<const TvqrPDFFontProgram> SharedFontProgram(
    const std::string& Path, int Index, const std::function<std::string()>& Make) {
  struct stat St{};
  if (::stat(Path.c_str(), &St) != 0) return std::make_shared<const TvqrPDFFontProgram>(Make());
  using TKey = std::tuple<std::string, int, long long, long long, long long>;
  const TKey Key{Path, Index, St.st_size, St.st_mtim.tv_sec, St.st_mtim.tv_nsec};
  static std::mutex Lock;
  static std::map<TKey, std::shared_ptr<const TvqrPDFFontProgram>> Programs;
  // A process uses a few font files; a bound keeps one that meets ever new files from growing.
  constexpr std::size_t kKept = 64;
  std::lock_guard<std::mutex> Guard(Lock);
  if (auto It = Programs.find(Key); It != Programs.end()) return It->second;
  auto Made = std::make_shared<const TvqrPDFFontProgram>(Make());
  if (Programs.size() >= kKept) Programs.clear();
  Programs.emplace(Key, Made);
  return Made;
}
