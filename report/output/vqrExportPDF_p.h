// vqrExportPDF_p.h - helpers shared by the PDF export's own sources only.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Types.h"

namespace vqrpdf {

// A page's content or other stream data, deflated in zlib's format for FlateDecode; page
// content at the fast level, data made once and kept at the highest.
constexpr int kPageDeflateLevel = 4;
constexpr int kBestDeflateLevel = 12;
std::string Deflate(std::string_view Data, int Level = kPageDeflateLevel);

// A number with two decimals and "." (FloatToFixedText).
std::string Num(Extended X);
// The same text kept in place, for content written piece by piece without a string for each.
class TNumText {
public:
  TNumText() = default;
  explicit TNumText(Extended X);
  // Copied often (remembered texts are handed out by value): a short text is its bytes.
  TNumText(const TNumText& Other) { *this = Other; }
  TNumText& operator=(const TNumText& Other) {
    std::memcpy(FBuf, Other.FBuf, sizeof FBuf);
    FStart = Other.FStart;
    FLong = Other.FLong ? std::make_unique<std::string>(*Other.FLong) : nullptr;
    return *this;
  }
  std::string_view View() const {
    return FLong ? std::string_view(*FLong) : std::string_view(FBuf + FStart, sizeof FBuf - FStart);
  }
  operator std::string_view() const { return View(); }

private:
  char FBuf[24];
  unsigned char FStart = sizeof FBuf;   // the text is FBuf from here to its end
  std::unique_ptr<std::string> FLong;   // or this, when made by the decimal route
};
// Number texts remembered by the number's exact bits: a page repeats its coordinates (a
// row's top and bottom, a column's left and right) over and over.
class TNumTexts {
public:
  TNumText operator()(Extended X);

private:
  struct TEntry {
    std::uint64_t Mantissa = 0;
    std::uint16_t SignAndExponent = 0;
    bool Used = false;
    TNumText Text;
  };
  std::array<TEntry, 256> FEntries;
};

// X rounded to a whole number, halves to even: rint in the default rounding mode, one
// instruction where nearbyint saves and restores the floating-point environment on each call.
// Exact at whatever precision long double arithmetic is carried out (64 bits natively, 53
// under an instruction-level profiler), so profiles lay text out as the program does.
inline Extended RoundHalfEven(Extended X) { return std::rint(X); }
// The same as an int; going through double (exact for a whole number) avoids the x87
// control-word switches of a direct long double to int conversion.
inline int RoundToInt(Extended X) { return static_cast<int>(static_cast<double>(RoundHalfEven(X))); }
inline std::string Dec(long long X) { return std::to_string(X); }
inline std::string ObjectHeaderText(int N) { return std::to_string(N) + " 0 obj"; }
inline std::string ObjectRefText(int N) { return std::to_string(N) + " 0 R"; }

}  // namespace vqrpdf
