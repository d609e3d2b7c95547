// VariantOps.cpp - the Variant's operators: arithmetic, logic, shifts and comparisons, with the
// rules written down in docs/variant.md (ORDER VARIANT RULES: the table there and its test in
// tests/VariantTest.cpp follow this file).
#include "platform/rtl/Variant.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Currency_p.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant_p.h"
#include "platform/rtl/Variants.h"

using namespace variant_detail;

namespace {

// ======================================================================================
// Helpers
// ======================================================================================

bool IsStringOrEmpty(const Variant& V) { return V.IsString() || V.IsEmpty(); }

// The text of a string or Empty value, without a copy.
const String& TextOf(const Variant& V) {
  // A function-local static lets Empty be returned by reference like a real string's text, so
  // callers never copy either one.
  static const String Empty;
  return V.IsEmpty() ? Empty : V.StringRef();
}

Variant Concat(const String& A, const String& B) {
  String R;
  // Reserving the combined length first means the two appends never reallocate.
  R.reserve(A.size() + B.size());
  R.append(A).append(B);
  return Variant(std::move(R));
}

int Sign128(__int128 A, __int128 B) { return A < B ? -1 : (A > B ? 1 : 0); }
// NaN sorts below every number and equals itself: a total order, which sorting needs.
int SignDouble(double A, double B) {
  // When either side is NaN, the result is 1 - 0 = 1 if only A is NaN, -1 if only B is, and 0 if
  // both are.
  if (std::isnan(A) || std::isnan(B)) return std::isnan(B) - std::isnan(A);
  return A < B ? -1 : (A > B ? 1 : 0);
}

// Finite operands giving an infinite result: the floating-point overflow the class library
// raises (the processor here does not trap it).
double CheckedFloat(double Result, double A, double B) {
  // An infinite result from an infinite operand passes through unchanged; only finite inputs that
  // overflow raise.
  if (std::isinf(Result) && std::isfinite(A) && std::isfinite(B))
    RaiseFloatOverflow();
  return Result;
}

// The raw Currency count of a number that is an integer or a Currency.
__int128 CurrencyRaw(const TNumber& N) {
  // Scale is 10 000 here, the unit that TNumber's comment gives for the raw count: the integer 3
  // becomes raw 30 000, while a Currency 3.0 already holds 30 000.
  return N.Kind == TNumber::nkCurrency ? N.Int : N.Int * Currency::Scale;
}

Variant CurrencyResult(__int128 Raw) {
  // The sum is done in __int128, so the range test sees the true value; one raw count beyond
  // INT64_MAX becomes a Double instead of wrapping.
  if (Raw >= INT64_MIN && Raw <= INT64_MAX)
    return Variant(Currency::FromRaw(static_cast<Int64>(Raw)));
  return Variant(static_cast<double>(Raw) / Currency::Scale);  // beyond Currency: promote
}

// ======================================================================================
// Arithmetic
// ======================================================================================

// Integer with Integer and Double with Double under + - *, the script engine's daily bread;
// the same results as the general path below.
bool FastArith(TVarOp Op, const Variant& A, const Variant& B, Variant& Result) {
  if (A.VType() != B.VType()) return false;
  const Variant::TData &X = A.Data(), &Y = B.Data();
  if (A.VType() == varInteger) {
    // Both operands are 32-bit Integers, so even the product fits in Int64; for example 70 000 *
    // 70 000 = 4 900 000 000 cannot overflow and becomes an Int64 result.
    const Int64 R = Op == opAdd        ? X.Int + Y.Int
                    : Op == opSubtract ? X.Int - Y.Int
                                       : X.Int * Y.Int;
    // A result that fits 32 bits stays an Integer, as the general path's IntResult with width 0
    // would give.
    Result = R >= INT32_MIN && R <= INT32_MAX ? Variant(static_cast<int>(R)) : Variant(R);
    return true;
  }
  if (A.VType() == varDouble) {
    const double R = Op == opAdd        ? X.Double + Y.Double
                     : Op == opSubtract ? X.Double - Y.Double
                                        : X.Double * Y.Double;
    Result = Variant(CheckedFloat(R, X.Double, Y.Double));
    return true;
  }
  return false;
}

Variant FloatArith(TVarOp Op, const TNumber& A, const TNumber& B) {
  const double X = NumberToDouble(A), Y = NumberToDouble(B);
  double R = 0;
  bool IsDate = false;
  switch (Op) {
    // A Date plus a number stays a Date, but a Date plus a Date is a plain Double. A Date minus a
    // number is a Date, while a Date minus a Date is a Double count of days.
    case opAdd: R = X + Y; IsDate = A.IsDate != B.IsDate; break;
    case opSubtract: R = X - Y; IsDate = A.IsDate && !B.IsDate; break;
    default: R = X * Y; break;
  }
  // Overflow is checked on the doubles themselves, before any Date wrapping.
  R = CheckedFloat(R, X, Y);
  return IsDate ? Variant::FromDateTime(R) : Variant(R);
}

Variant CurrencyArith(TVarOp Op, const TNumber& A, const TNumber& B) {
  const __int128 X = CurrencyRaw(A), Y = CurrencyRaw(B);
  switch (Op) {
    case opAdd: return CurrencyResult(X + Y);
    case opSubtract: return CurrencyResult(X - Y);
    default: break;
  }
  // Integer times Currency needs no rescaling: 3 * raw 25 000 (2.50) gives raw 75 000 (7.50).
  if (A.Kind == TNumber::nkInt) return CurrencyResult(A.Int * Y);
  if (B.Kind == TNumber::nkInt) return CurrencyResult(X * B.Int);
  // Two Currency values carry the scale twice: 1.5 * 2.5 is 15 000 * 25 000 = 375 000 000, and
  // dividing by 10 000 gives 37 500, which is 3.75; halves are rounded to even.
  return CurrencyResult(currency_detail::DivideRoundingEven(X * Y, Currency::Scale));
}

Variant Arith(TVarOp Op, const Variant& VA, const Variant& VB) {
  const TNumber A = ToNumber(VA), B = ToNumber(VB);
  // Float wins over Currency, and Currency wins over integer; only two integers reach the exact
  // path below.
  if (A.Kind == TNumber::nkFloat || B.Kind == TNumber::nkFloat) return FloatArith(Op, A, B);
  if (A.Kind == TNumber::nkCurrency || B.Kind == TNumber::nkCurrency)
    return CurrencyArith(Op, A, B);
  // The wider input decides the smallest result type, so Int64 + Integer never narrows back to
  // Integer.
  const int Width = std::max(A.Width, B.Width);
  switch (Op) {
    case opAdd: return IntResult(A.Int + B.Int, Width);
    case opSubtract: return IntResult(A.Int - B.Int, Width);
    default: return IntResult(A.Int * B.Int, Width);
  }
}

Variant Divide(const Variant& VA, const Variant& VB) {
  // Every operand type goes through double, so 7 / 2 gives 3.5 and never an integer.
  const double X = NumberToDouble(ToNumber(VA)), Y = NumberToDouble(ToNumber(VB));
  // Both +0.0 and -0.0 compare equal to 0 and raise, and so does 0 / 0.
  if (Y == 0) RaiseZeroDivide();
  return Variant(CheckedFloat(X / Y, X, Y));
}

struct TIntPair {
  __int128 A, B;
  int Width;
};

TIntPair Integers(const Variant& VA, const Variant& VB) {
  // Currency and float operands are rounded to integers, halves to even, with overflow reported
  // against Int64.
  const TNumber A = ToNumber(VA, varInt64), B = ToNumber(VB, varInt64);
  return {NumberToInteger(A, VA.VType(), varInt64), NumberToInteger(B, VB.VType(), varInt64),
          std::max(A.Width, B.Width)};
}

Variant IntDivMod(TVarOp Op, const Variant& VA, const Variant& VB) {
  const TIntPair P = Integers(VA, VB);
  if (P.B == 0) RaiseZeroDivide();
  // Division truncates toward zero and the remainder takes the dividend's sign: -7 div 2 is -3 and
  // -7 mod 2 is -1.
  return IntResult(Op == opIntDivide ? P.A / P.B : P.A % P.B, P.Width);
}

Variant Shift(TVarOp Op, const Variant& VA, const Variant& VB) {
  const TIntPair P = Integers(VA, VB);
  // A 32-bit operand holding any value in the signed or unsigned 32-bit range shifts as 32 bits.
  // Only the low five bits of the count are used, so shl 33 acts as shl 1, and 1 shl 31 comes back
  // as the Integer INT32_MIN.
  if (P.Width == 0 && P.A >= INT32_MIN && P.A <= UINT32_MAX) {
    const auto Bits = static_cast<std::uint32_t>(P.A);
    const unsigned Count = static_cast<unsigned>(P.B) & 31;
    const std::uint32_t R = Op == opShiftLeft ? Bits << Count : Bits >> Count;
    return Variant(static_cast<int>(R));
  }
  // Other operands shift as 64 bits with the count masked to 63. The bits are read back as UInt64
  // when an operand was UInt64, and as Int64 otherwise.
  const auto Bits = static_cast<std::uint64_t>(P.A);
  const unsigned Count = static_cast<unsigned>(P.B) & 63;
  const std::uint64_t R = Op == opShiftLeft ? Bits << Count : Bits >> Count;
  if (P.Width == 2) return Variant(R);
  return Variant(static_cast<Int64>(R));
}

// ======================================================================================
// Logic
// ======================================================================================

// Logical when one side is Boolean and the other Boolean, Empty or a string; else bitwise.
bool IsLogical(const Variant& A, const Variant& B) {
  // A Boolean next to a number is not logical, so True and 6 is taken bitwise as -1 & 6 = 6, an
  // integer.
  const bool BoolA = A.VType() == varBoolean, BoolB = B.VType() == varBoolean;
  if (BoolA && BoolB) return true;
  if (BoolA) return IsStringOrEmpty(B);
  if (BoolB) return IsStringOrEmpty(A);
  return false;
}

Variant Logic(TVarOp Op, const Variant& VA, const Variant& VB) {
  if (IsLogical(VA, VB)) {
    const bool A = VA.AsBoolean(), B = VB.AsBoolean();
    switch (Op) {
      case opAnd: return Variant(A && B);
      case opOr: return Variant(A || B);
      // The only other operator that reaches here is Xor, and on two bools that is A != B.
      default: return Variant(A != B);
    }
  }
  const TIntPair P = Integers(VA, VB);
  switch (Op) {
    case opAnd: return IntResult(P.A & P.B, P.Width);
    case opOr: return IntResult(P.A | P.B, P.Width);
    default: return IntResult(P.A ^ P.B, P.Width);
  }
}

bool IsBooleanText(const Variant& V) {
  // The match ignores case, so "TRUE" or "false" also negates as a Boolean rather than as a
  // number.
  return V.IsString() && (SameText(V.StringRef(), u"True") || SameText(V.StringRef(), u"False"));
}

Variant Not(const Variant& V) {
  // Other texts go bitwise: Not "5" gives ~5 = -6, and Not 0 gives -1.
  if (V.VType() == varBoolean || IsBooleanText(V)) return Variant(!V.AsBoolean());
  const TNumber N = ToNumber(V, varInt64);
  return IntResult(~NumberToInteger(N, V.VType(), varInt64), N.Width);
}

Variant Negate(const Variant& V) {
  const Variant::TData& D = V.Data();
  switch (V.VType()) {
    // Single, Date and Currency are handled before ToNumber, which would turn them into a plain
    // float or a Currency number.
    case varSingle: return Variant(-D.Single);
    case varDouble: return Variant(-D.Double);
    case varDate: return Variant::FromDateTime(-D.Double);
    // Negating in __int128 lets the lowest raw Currency flip sign without wrapping; it comes back
    // as a Double.
    case varCurrency: return CurrencyResult(-static_cast<__int128>(D.Int));
    default: break;
  }
  const TNumber N = ToNumber(V);
  if (N.Kind == TNumber::nkFloat) return Variant(-N.Float);
  // A negated UInt64 needs a signed result, so the minimum width drops to Int64: UInt64 5 gives
  // Int64 -5.
  return IntResult(-N.Int, N.Width == 2 ? 1 : N.Width);
}

// ======================================================================================
// Comparison of two values that are neither Null nor arrays: -1, 0 or 1
// ======================================================================================

int CompareTexts(const String& A, const String& B) { return VarCompareTexts(A, B); }

// A Boolean next to a Boolean, a text or Empty compares as a Boolean; next to a number it
// counts as -1/0.
bool IsBooleanPair(const Variant& A, const Variant& B) {
  const bool BoolA = A.VType() == varBoolean, BoolB = B.VType() == varBoolean;
  if (!BoolA && !BoolB) return false;
  // When both sides are Boolean, B serves as Other and the pair qualifies.
  const Variant& Other = BoolA ? B : A;
  return Other.VType() == varBoolean || IsStringOrEmpty(Other);
}

int CompareHandles(const Variant& A, const Variant& B) {
  // A handle compares only with another handle, an ordinal or Empty; a handle against a string or
  // a float raises.
  const bool Usable = (A.IsHandle() || VarIsOrdinal(A) || A.IsEmpty()) &&
                      (B.IsHandle() || VarIsOrdinal(B) || B.IsEmpty());
  if (!Usable) RaiseInvalidOp();
  // Values are ordered as unsigned 64-bit numbers.
  const UInt64 X = static_cast<UInt64>(A.AsHandle()), Y = static_cast<UInt64>(B.AsHandle());
  return X < Y ? -1 : (X > Y ? 1 : 0);
}

int CompareNumbers(const TNumber& A, const TNumber& B) {
  // Two integers compare exactly. An integer against a Currency compares exactly on raw counts, so
  // 3 equals Currency 3.0 without any rounding.
  if (A.Kind == TNumber::nkInt && B.Kind == TNumber::nkInt) return Sign128(A.Int, B.Int);
  if (A.Kind != TNumber::nkFloat && B.Kind != TNumber::nkFloat)
    return Sign128(CurrencyRaw(A), CurrencyRaw(B));
  return SignDouble(NumberToDouble(A), NumberToDouble(B));
}

int CompareValues(const Variant& A, const Variant& B) {
  // Equal types other than Integer, Int64 and Double fall through to the general order below.
  if (A.VType() == B.VType()) {  // the common case first: keys and loop counters
    const Variant::TData &X = A.Data(), &Y = B.Data();
    switch (A.VType()) {
      case varInteger: case varInt64: return Sign128(X.Int, Y.Int);
      case varDouble: return SignDouble(X.Double, Y.Double);
      default: break;
    }
  }
  // Empty counts as the empty text here, so Empty equals "" and sorts before any non-empty text.
  if (IsStringOrEmpty(A) && IsStringOrEmpty(B)) return CompareTexts(TextOf(A), TextOf(B));
  if (A.IsHandle() || B.IsHandle()) return CompareHandles(A, B);
  if (IsBooleanPair(A, B)) return Sign128(A.AsBoolean(), B.AsBoolean());  // False < True
  // The string is read as a date and the two values are compared as day numbers.
  if (A.VType() == varDate && B.IsString()) return SignDouble(A.AsDouble(), B.AsDateTime());
  if (B.VType() == varDate && A.IsString()) return SignDouble(A.AsDateTime(), B.AsDouble());
  // Everything left compares numerically, so Empty equals 0 and a numeric string compares by its
  // value.
  return CompareNumbers(ToNumber(A), ToNumber(B));
}

bool ArraysEqual(const Variant& A, const Variant& B) {
  // Arrays with the same elements but different bounds are unequal.
  if (A.ArrayLowBound() != B.ArrayLowBound() || A.ArrayHighBound() != B.ArrayHighBound())
    return false;
  for (int I = A.ArrayLowBound(); I <= A.ArrayHighBound(); ++I)
    if (!VarEquals(A[I], B[I])) return false;
  return true;
}

}  // namespace

// ======================================================================================
// Entry points
// ======================================================================================

int VarCompareTexts(std::u16string_view A, std::u16string_view B) {
  // Equal texts collate equal (the collation sees to it before ICU), and then compare equal.
  const int Collated = AnsiCompareStr(A, B);
  return Collated != 0 ? Collated : CompareStr(A, B);  // collation ties: keep a strict order
}

Variant VarBinaryOp(TVarOp Op, const Variant& A, const Variant& B) {
  Variant Fast;
  // The fast path runs before the Null, array and handle checks, which is sound because it accepts
  // only Integer and Double pairs. It relies on Add, Subtract and Multiply being the lowest
  // operator codes.
  if (Op <= opMultiply && FastArith(Op, A, B, Fast)) return Fast;
  // Arrays and handles are rejected before Null propagation, so Null + array raises rather than
  // giving Null.
  if (A.IsArray() || B.IsArray() || A.IsHandle() || B.IsHandle()) RaiseInvalidOp();
  if (A.IsNull() || B.IsNull()) return Null();
  switch (Op) {
    case opAdd:
      // Empty + Empty is left to Arith and gives the number 0. Empty + "a" gives "a", while "1" +
      // 2 is a numeric 3 because only one side is a string.
      if (IsStringOrEmpty(A) && IsStringOrEmpty(B) && !(A.IsEmpty() && B.IsEmpty()))
        return Concat(TextOf(A), TextOf(B));
      return Arith(Op, A, B);
    case opSubtract: case opMultiply: return Arith(Op, A, B);
    case opDivide: return Divide(A, B);
    case opIntDivide: case opModulus: return IntDivMod(Op, A, B);
    case opShiftLeft: case opShiftRight: return Shift(Op, A, B);
    case opAnd: case opOr: case opXor: return Logic(Op, A, B);
    default: RaiseInvalidOp();
  }
}

Variant VarUnaryOp(TVarOp Op, const Variant& A) {
  if (A.IsArray() || A.IsHandle()) RaiseInvalidOp();
  if (A.IsNull()) return Null();
  switch (Op) {
    case opNegate: return Negate(A);
    case opNot: return Not(A);
    default: RaiseInvalidOp();
  }
}

bool VarEquals(const Variant& A, const Variant& B) {
  // Two strings are equal only when their code units match exactly, without going through the
  // collation.
  if (A.IsString() && B.IsString()) return A.StringRef() == B.StringRef();
  // Null equals only Null, so Null = Null is true here even though arithmetic on Null yields Null.
  if (A.IsNull() || B.IsNull()) return A.IsNull() && B.IsNull();
  if (A.IsArray() || B.IsArray()) {
    // An array next to a non-array raises rather than returning false.
    if (!(A.IsArray() && B.IsArray())) RaiseInvalidOp();
    return ArraysEqual(A, B);
  }
  return CompareValues(A, B) == 0;
}

bool VarLess(const Variant& A, const Variant& B) {
  // Null sorts below every non-Null value, but Null is not less than Null.
  if (A.IsNull() || B.IsNull()) return A.IsNull() && !B.IsNull();  // Null is lowest
  if (A.IsArray() || B.IsArray()) RaiseInvalidOp();
  return CompareValues(A, B) < 0;
}

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) {
  // Unlike VarEquals, Empty against 0 or "" gives vrNotEqual here, because only the kinds are
  // compared.
  if (A.IsEmpty() || A.IsNull() || B.IsEmpty() || B.IsNull())
    return A.VType() == B.VType() ? vrEqual : vrNotEqual;
  if (A.IsArray() || B.IsArray()) RaiseInvalidOp();
  const int C = CompareValues(A, B);
  return C == 0 ? vrEqual : (C < 0 ? vrLessThan : vrGreaterThan);
}

bool VarSameValue(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrEqual; }
