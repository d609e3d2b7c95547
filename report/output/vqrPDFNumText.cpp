// vqrPDFNumText.cpp - numbers of the PDF export's content as text with two decimals.
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/CodePage.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrExportPDF_p.h"

namespace vqrpdf {

// Most numbers are coordinates and sizes far from a rounding tie: their cents come straight
// from the binary value, in double arithmetic. Below 1e9 cents a double is within 2.5e-7 of the
// exact product, so a value found more than a millionth of a cent from a tie rounds to the
// cents the exact value rounds to. A value nearer a tie, or a huge one, takes FloatToFixedText's
// decimal route, so every text equals FloatToFixedText(2, '.', X).
TNumText::TNumText(Extended X) {
  const double A = std::fabs(double(X));
  if (A < 1e7) {
    const double V = A * 100;
    // Rounded to a whole number, halves to even, by the default rounding mode: adding and
    // taking away 2^52 leaves no fraction bits.
    const double Nearest = (V + 0x1p52) - 0x1p52;
    if (std::fabs(std::fabs(V - Nearest) - 0.5) > 1e-6) {
      const auto Cents = static_cast<unsigned long>(Nearest);
      char* P = FBuf + sizeof FBuf;
      unsigned long Int = Cents / 100;
      const unsigned Frac = unsigned(Cents % 100);
      *--P = char('0' + Frac % 10);
      *--P = char('0' + Frac / 10);
      *--P = '.';
      do {
        *--P = char('0' + Int % 10);
        Int /= 10;
      } while (Int != 0);
      if (X < 0 && Cents != 0) *--P = '-';
      FStart = static_cast<unsigned char>(P - FBuf);
      return;
    }
  }
  FLong = std::make_unique<std::string>(StringToUtf8(FloatToFixedText(2, u'.', X)));
}

std::string Num(Extended X) { return std::string(TNumText(X).View()); }

TNumText TNumTexts::operator()(Extended X) {
  // The significant bytes: the 64-bit mantissa, then the sign and exponent (the rest of the
  // type's storage is padding). An equal value with other bytes, such as -0, is found apart.
  static_assert(std::numeric_limits<Extended>::digits == 64 && sizeof(Extended) >= 10);
  std::uint64_t Mantissa;
  std::uint16_t SignAndExponent;
  std::memcpy(&Mantissa, &X, 8);
  std::memcpy(&SignAndExponent, reinterpret_cast<const char*>(&X) + 8, 2);
  const std::uint64_t Mixed = (Mantissa ^ SignAndExponent) * 0x9E3779B97F4A7C15ull;
  TEntry& E = FEntries[Mixed >> 56];
  if (!E.Used || E.Mantissa != Mantissa || E.SignAndExponent != SignAndExponent) {
    E.Text = TNumText(X);
    E.Mantissa = Mantissa;
    E.SignAndExponent = SignAndExponent;
    E.Used = true;
  }
  return E.Text;
}

}  // namespace vqrpdf
