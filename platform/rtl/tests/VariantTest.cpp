// Tests of Variant: the rule table of docs/variant.md, conversions, arrays and handles.
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variants.h"

namespace {

// A fixture with the Russian settings, which the examples of docs/variant.md assume.
class VariantRules : public ::testing::Test {
protected:
  // Being a member, the scope is built with each fixture object before the test body runs and
  // destroyed after it, so tests under both fixture names run with it in place.
  TFormatSettingsScope FSettings{TFormatSettings::Russian()};
};
using VariantConversions = VariantRules;

// The result of one evaluated row: an empty Error means Value holds what the expression returned;
// otherwise Value stays Empty.
struct TOutcome {
  Variant Value;
  String Error;  // "ClassName: message" when the expression raised
};

// Only exceptions derived from Exception are turned into text; anything else escapes and fails the
// test. A division by zero, for example, yields "EZeroDivide: Division by zero", the exact form
// kZeroDivide spells out.
TOutcome Evaluate(const std::function<Variant()>& Expr) {
  try {
    return {Expr(), String()};
  } catch (const Exception& E) {
    return {Variant(), Utf8ToString(E.ClassName()) + u": " + E.Message()};
  }
}

// Same kind and same value (arrays element by element).
bool Same(const Variant& A, const Variant& B) {
  // The kind is compared first, so Integer 2 and Double 2.0 count as different even where == would
  // call them equal; that keeps a row like 23, which expects Double 2.0 from 6 / 3, strict about
  // the kind.
  if (A.VType() != B.VType()) return false;
  // With the kinds equal, Null and Empty carry no value, so they count as the same without asking
  // ==.
  if (A.IsNull() || A.IsEmpty()) return true;
  // For arrays this is the element-wise equality that EqualityNeedsSameBounds checks, bounds
  // included.
  return A == B;
}

// Builds the text printed for a failed row: the error as it is, or the kind name and value, such
// as "Double 2,5" under the Russian settings. Arrays print only "array", since AsString raises on
// an array (see AsMethodsAndVarAsType).
std::string Show(const TOutcome& O) {
  if (!O.Error.empty()) return StringToUtf8(O.Error);
  if (O.Value.IsArray()) return "array";
  return StringToUtf8(VarTypeAsText(O.Value.VType()) + u" " + VarToStr(O.Value));
}

// Currency from its raw count: these tests treat 10000 raw as 1, so Cur(15000) is 1.5 and
// Cur(25000) prints "2,5".
Variant Cur(Int64 Raw) { return Variant(Currency::FromRaw(Raw)); }
// Turns the bool of a comparison into a Variant, so comparison rows fit the same Variant-returning
// lambda as the others.
Variant B(bool Value) { return Variant(Value); }

// The expected errors exactly as Evaluate writes them, class name, colon, message; a failing row
// passes only on a match of the whole text.
const String kStringToDouble =
    u"EVariantTypeCastError: Could not convert variant of type (String) into type (Double)";
const String kStringToBoolean =
    u"EVariantTypeCastError: Could not convert variant of type (String) into type (Boolean)";
const String kInvalidOp = u"EVariantInvalidOpError: Invalid variant operation";
const String kZeroDivide = u"EZeroDivide: Division by zero";

}  // namespace

// ORDER VARIANT TABLE: one row per row of docs/variant.md, with its number.
TEST_F(VariantRules, Table) {
  // The date rows 30 to 32 work from this value, so their expectations are written as May1 plus or
  // minus days.
  const TDateTime May1 = EncodeDate(2024, 5, 1);
  const Variant D = Variant::FromDateTime(May1);
  // Static so that the captureless lambdas of rows 22 and 26 can use it: a local with static
  // storage needs no capture.
  static const Variant One = 1;
  // Row 36 needs a live registered object: the address of this local goes into the registry under
  // "TTest" and is released at the end of the test.
  int Object = 0;
  THandleRegistry& Registry = DefaultHandleRegistry();
  const Variant H = Variant(Registry.Register(&Object, "TTest"));
  // Number is the row of docs/variant.md, and a non-empty Error means the row expects that failure
  // instead of a value. Row 17, for example, gives Variant(true) + 1 as 0, because True counts as
  // -1, the value AsInteger of true also gives.
  struct Row {
    int Number;
    std::function<Variant()> Expr;
    Variant Expected;
    String Error = String();
  } Rows[] = {
      {1, [] { return Null() + 1; }, Null()},
      {1, [] { return Null() * Variant(u"x"); }, Null()},
      {1, [] { return VarIntDiv(5, Null()); }, Null()},
      {2, [] { return Null() & true; }, Null()},
      {2, [] { return Variant(false) | Null(); }, Null()},
      {3, [] { return ~Null(); }, Null()},
      {3, [] { return -Null(); }, Null()},
      {4, [] { return B(Null() == Null()); }, true},
      {5, [] { return B(Null() == 0); }, false},
      {5, [] { return B(Null() != 0); }, true},
      {6, [] { return B(Null() < 1); }, true},
      {6, [] { return B(Variant(1) > Null()); }, true},
      {6, [] { return B(Null() < Null()); }, false},
      {6, [] { return B(Null() <= Null()); }, true},
      {7, [] { return Variant(Null().AsInteger()); }, Variant(),
       u"EVariantTypeCastError: Could not convert variant of type (Null) into type (Integer)"},
      {7, [] { return Variant(VarToStr(Null())); }, u""},
      {8, [] { return Unassigned() + 5; }, 5},
      {8, [] { return Unassigned() + Unassigned(); }, 0},
      {9, [] { return Unassigned() + u"ab"; }, u"ab"},
      {9, [] { return B(Unassigned() == u""); }, true},
      {10, [] { return B(Unassigned() == 0); }, true},
      {10, [] { return B(Unassigned() == false); }, true},
      {10, [] { return B(Unassigned() == Null()); }, false},
      {11, [] { return Variant(int(VarCompareValue(Unassigned(), 0))); }, int(vrNotEqual)},
      {11, [] { return Variant(int(VarCompareValue(Unassigned(), Unassigned()))); },
       int(vrEqual)},
      {11, [] { return Variant(int(VarCompareValue(Null(), Null()))); }, int(vrEqual)},
      {11, [] { return Variant(int(VarCompareValue(Null(), 1))); }, int(vrNotEqual)},
      {12, [] { return Variant(u"ab") + u"cd"; }, u"abcd"},
      {13, [] { return Variant(u"12") + 1; }, 13},
      {13, [] { return Variant(u"1,5") + 1; }, 2.5},
      {13, [] { return Variant(u"12") * Variant(u"2"); }, 24},
      {14, [] { return Variant(u"abc") + 1; }, Variant(), kStringToDouble},
      {15, [] { return B(Variant(u"10") == 10); }, true},
      {15, [] { return B(Variant(u"9") < 10); }, true},
      {15, [] { return B(Variant(u"abc") == 5); }, Variant(), kStringToDouble},
      {16, [] { return Variant(u"True") & true; }, true},
      {16, [] { return B(Variant(u"abc") == true); }, Variant(), kStringToBoolean},
      {17, [] { return Variant(true) + 1; }, 0},
      {17, [] { return B(Variant(true) == -1); }, true},
      {17, [] { return Variant(true) & 6; }, 6},
      {17, [] { return Variant(true) & false; }, false},
      {18, [] { return B(Variant(false) < true); }, true},
      {19, [] { return Variant(2147483647) + 1; }, Variant(Int64(2147483648LL))},
      {19, [] { return -Variant(-2147483647 - 1); }, Variant(Int64(2147483648LL))},
      {20, [] { return Variant(INT64_MAX) + 1; }, 9223372036854775808.0},
      {21, [] { return Variant(Byte(200)) + Variant(Byte(100)); }, 300},
      {21, [] { return Variant(50000) * 50000; }, Variant(Int64(2500000000LL))},
      {22, [] { return One + 0.5; }, 1.5},
      {22, [] { return Variant(1.5f) + Variant(1.0f); }, 2.5},
      {22, [] { return Cur(15000) + 1; }, Cur(25000)},
      {22, [] { return Cur(15000) + 0.25; }, 1.75},
      {22, [] { return Cur(10001) * Cur(15000); }, Cur(15002)},  // 1.50015 -> 1.5002
      {23, [] { return Variant(6) / 3; }, 2.0},
      {24, [] { return Variant(1) / 0; }, Variant(), kZeroDivide},
      {24, [] { return Variant(0) / 0; }, Variant(), kZeroDivide},
      {24, [] { return VarIntDiv(5, 0); }, Variant(), kZeroDivide},
      {24, [] { return Variant(5) % 0; }, Variant(), kZeroDivide},
      {25, [] { return VarIntDiv(-7, 2); }, -3},
      {25, [] { return Variant(-7) % 2; }, -1},
      {25, [] { return VarIntDiv(2.5, 1); }, 2},
      {25, [] { return VarIntDiv(3.5, 1); }, 4},
      {26, [] { return One << 31; }, -2147483647 - 1},
      {26, [] { return Variant(-1) >> 28; }, 15},
      {26, [] { return Variant(Int64(1)) << 40; }, Variant(Int64(1099511627776LL))},
      {26, [] { return ~Variant(5); }, -6},
      {26, [] { return ~Variant(true); }, false},
      {27, [] { return Variant(1e308) * 10; }, Variant(),
       u"EOverflow: Floating point overflow"},
      {28, [] { return B(Variant(u"a") == u"A"); }, false},
      {28, [] { return B(Variant(u"abc") == u"abc "); }, false},
      {29, [] { return B(Variant(u"a") < u"B"); }, true},
      {29, [] { return B(Variant(u"a") < u"A"); }, true},
      {29, [] { return B(Variant(u"ёж") < u"жук"); }, true},
      {30, [&] { return D + 1; }, Variant::FromDateTime(May1 + 1)},
      {30, [&] { return D - 1; }, Variant::FromDateTime(May1 - 1)},
      {30, [&] { return D - Variant::FromDateTime(May1 - 2); }, 2.0},
      {30, [&] { return D + D; }, May1 * 2},
      {30, [&] { return D * 2; }, May1 * 2},
      {31, [&] { return B(D == u"01.05.2024"); }, true},
      {32, [] { return Variant(VarToStr(true)); }, u"True"},
      {32, [] { return Variant(VarToStr(1.5)); }, u"1,5"},
      {32, [&] { return Variant(VarToStr(D)); }, u"01.05.2024"},
      {32, [] { return Variant(VarToStr(Cur(25000))); }, u"2,5"},
      {33, [] { return Variant(Variant(2.5).AsInteger()); }, 2},
      {33, [] { return Variant(Variant(3.5).AsInteger()); }, 4},
      {33, [] { return Variant(Variant(3e9).AsInteger()); }, Variant(),
       u"EVariantOverflowError: Overflow while converting variant of type (Double) into type "
       u"(Integer)"},
      {34, [] { return Variant(Variant(u"true").AsBoolean()); }, true},
      {34, [] { return Variant(Variant(u"0").AsBoolean()); }, false},
      {34, [] { return Variant(Variant(u"yes").AsBoolean()); }, Variant(), kStringToBoolean},
      {35, [] { return B(VarArrayOf({1, 2}) == VarArrayOf({1, 2})); }, true},
      {35, [] { return B(VarArrayOf({1}) == 1); }, Variant(), kInvalidOp},
      {35, [] { return VarArrayOf({1}) + 1; }, Variant(), kInvalidOp},
      {35, [] { return B(VarArrayOf({1}) < VarArrayOf({2})); }, Variant(), kInvalidOp},
      {36, [&] { return B(H == H); }, true},
      {36, [&] { return B(H == 0); }, false},
      {36, [] { return B(Variant(TObjectHandle::Nil) == 0); }, true},
      {36, [&] { return H + 1; }, Variant(), kInvalidOp},
      {37, [] { return B(Variant(std::nan("")) == std::nan("")); }, true},
      {37, [] { return B(Variant(std::nan("")) < -1e308); }, true},
      {37, [] { return B(Variant(std::nan("")) == 0); }, false},
  };
  // Each row is evaluated on its own, so a row that raises does not stop the ones after it.
  for (const Row& R : Rows) {
    const TOutcome Got = Evaluate(R.Expr);
    const TOutcome Want{R.Expected, R.Error};
    // A row that expects a failure passes on the message alone and ignores the value; a row that
    // expects a value fails if anything was raised.
    const bool Ok = R.Error.empty() ? Got.Error.empty() && Same(Got.Value, R.Expected)
                                    : Got.Error == R.Error;
    // Several rows share a number, so the message carries both outcomes to tell which of them
    // failed.
    EXPECT_TRUE(Ok) << "row " << R.Number << ": got " << Show(Got) << ", want " << Show(Want);
  }
  // Releases the registration so the registry keeps no entry for the address of this local once
  // the test returns.
  Registry.ReleaseObject(&Object);
}

TEST_F(VariantConversions, KindsAndCodes) {
  // Each case pairs a value with the code VarType must give and the name VarTypeAsText gives for
  // that code; a Char is stored as a String, so u'x' and u"x" share one code.
  struct Case {
    Variant Value;
    TVarType Type;
    const char* Name;
  } Cases[] = {
      {Variant(), varEmpty, "Empty"},
      {Null(), varNull, "Null"},
      {Variant(true), varBoolean, "Boolean"},
      {Variant(ShortInt(-1)), varShortInt, "ShortInt"},
      {Variant(Byte(1)), varByte, "Byte"},
      {Variant(SmallInt(1)), varSmallint, "Smallint"},
      {Variant(Word(1)), varWord, "Word"},
      {Variant(1), varInteger, "Integer"},
      {Variant(1u), varLongWord, "LongWord"},
      {Variant(Int64(1)), varInt64, "Int64"},
      {Variant(UInt64(1)), varUInt64, "UInt64"},
      {Variant(1.0f), varSingle, "Single"},
      {Variant(1.0), varDouble, "Double"},
      {Variant(Currency(1)), varCurrency, "Currency"},
      {Variant::FromDateTime(1), varDate, "Date"},
      {Variant(u"x"), varUString, "String"},
      {Variant(u'x'), varUString, "String"},
      {VarArrayOf({1}), varArray | varVariant, "Array Variant"},
      {Variant(TObjectHandle{0x10000}), varObjectHandle, "Handle"},
  };
  for (const Case& C : Cases) {
    EXPECT_EQ(VarType(C.Value), C.Type) << C.Name;
    EXPECT_EQ(StringToUtf8(VarTypeAsText(C.Type)), C.Name);
  }
  // A Variant must stay 16 bytes; a change to its layout shows up here.
  EXPECT_EQ(sizeof(Variant), 16u);
}

TEST_F(VariantConversions, AsMethodsAndVarAsType) {
  // Spaces around a number text are ignored when it is read.
  EXPECT_EQ(Variant(u" 42 ").AsInteger(), 42);
  // True converts to -1, the same value the arithmetic rows of the table use.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(Currency::FromRaw(25000)).AsInteger(), 2);  // 2.5 -> 2, halves to even
  // A text past the 32-bit range is read through AsInt64.
  EXPECT_EQ(Variant(u"9000000000").AsInt64(), 9000000000LL);
  // The Russian settings make ',' the decimal separator, so "2,25" is 2.25.
  EXPECT_DOUBLE_EQ(Variant(u"2,25").AsDouble(), 2.25);
  // 1.15 in raw units is 1.15 × 10000 = 11500.
  EXPECT_EQ(Variant(u"1,15").AsCurrency().Raw(), 11500);
  // 0.1 becomes 0.1 × 10000 = 1000 raw.
  EXPECT_EQ(Variant(0.1).AsCurrency().Raw(), 1000);
  // The text follows the dd.MM.yyyy short date format of the Russian settings.
  EXPECT_DOUBLE_EQ(Variant(u"01.05.2024").AsDateTime(), EncodeDate(2024, 5, 1));
  // Empty reads as false, and any nonzero number, 0.5 included, as true.
  EXPECT_FALSE(Variant().AsBoolean());
  EXPECT_TRUE(Variant(0.5).AsBoolean());
  EXPECT_EQ(Variant(Int64(-5)).AsString(), u"-5");
  // The largest UInt64 prints unsigned and in full.
  EXPECT_EQ(Variant(UInt64(18446744073709551615ULL)).AsString(), u"18446744073709551615");
  EXPECT_EQ(Variant(0.1f).AsString(), u"0,1");  // Single prints 7 digits
  // Half a day past midnight prints as the time 12:00:00 after the date.
  EXPECT_EQ(VarToStr(Variant::FromDateTime(EncodeDate(2024, 5, 1) + 0.5)),
            u"01.05.2024 12:00:00");
  // VarToStrDef gives its default for Null, where VarToStr gives an empty text (row 7).
  EXPECT_EQ(VarToStrDef(Null(), u"-"), u"-");

  // VarAsType changes the kind itself, not only the value read: the text "7" comes back as a
  // Smallint.
  EXPECT_EQ(VarType(VarAsType(u"7", varSmallint)), varSmallint);
  EXPECT_EQ(VarAsType(u"7", varSmallint).AsInteger(), 7);
  // varOleStr keeps its own code rather than reporting the String kind.
  EXPECT_EQ(VarType(VarAsType(7, varOleStr)), varOleStr);
  EXPECT_EQ(VarAsType(7, varOleStr).AsString(), u"7");
  EXPECT_TRUE(VarAsType(Null(), varNull).IsNull());
  // An array converts to a typed array of the kind asked for, with the array flag kept.
  EXPECT_EQ(VarType(VarAsType(VarArrayOf({u"1", u"2"}), varArray | varInteger)),
            varArray | varInteger);

  // Message is compared with what(), which holds the message without the class name.
  struct Failure {
    std::function<void()> Action;
    const char* Message;
  } Failures[] = {
      {[] { VarAsType(300, varByte); },
       "Overflow while converting variant of type (Integer) into type (Byte)"},
      {[] { VarAsType(-1, varWord); },
       "Overflow while converting variant of type (Integer) into type (Word)"},
      {[] { VarAsType(Null(), varInteger); },
       "Could not convert variant of type (Null) into type (Integer)"},
      {[] { VarAsType(1e40, varSingle); },
       "Overflow while converting variant of type (Double) into type (Single)"},
      {[] { Variant(1e20).AsCurrency(); },
       "Overflow while converting variant of type (Double) into type (Currency)"},
      {[] { Variant(u"x").AsDateTime(); },
       "Could not convert variant of type (String) into type (Date)"},
      {[] { VarArrayOf({1}).AsString(); },
       "Could not convert variant of type (Array Variant) into type (String)"},
      {[] { Variant(1.5).AsHandle(); },
       "Could not convert variant of type (Double) into type (Handle)"},
  };
  // Each action must raise an EVariantError: if it returns, ADD_FAILURE records it, and an
  // exception of another type escapes and fails the test.
  for (const Failure& F : Failures) {
    try {
      F.Action();
      ADD_FAILURE() << "no exception for " << F.Message;
    } catch (const EVariantError& E) {
      EXPECT_STREQ(E.what(), F.Message);
    }
  }
}

TEST(VariantArrays, BoundsElementsAndValueSemantics) {
  // Bounds are inclusive, so this array has three elements, indexes 1 to 3.
  Variant A = VarArrayCreate(1, 3, varVariant);
  EXPECT_EQ(VarArrayDimCount(A), 1);
  EXPECT_EQ(VarArrayLowBound(A, 1), 1);
  EXPECT_EQ(VarArrayHighBound(A, 1), 3);
  EXPECT_TRUE(A[1].IsEmpty());  // Variant elements start Empty
  A[2] = u"two";
  Variant Copy = A;  // copies share storage until one is written
  // Writing to Copy gives it its own storage first, so A still holds "two".
  Copy[2] = 22;
  EXPECT_EQ(A[2], u"two");
  EXPECT_EQ(Copy[2], 22);
  // A reference to an element writes into the array itself.
  Variant& Ref = A[3];
  Ref = 3.5;
  EXPECT_EQ(VarArrayGet(A, 3), 3.5);

  // An integer array with indexes 0 and 1.
  Variant Ints = VarArrayCreate(0, 1, varInteger);
  EXPECT_EQ(VarType(Ints[0]), varInteger);  // typed elements start at 0 of their type
  VarArrayPut(Ints, u"12", 1);             // and VarArrayPut converts
  EXPECT_EQ(VarType(Ints[1]), varInteger);
  EXPECT_EQ(Ints[1], 12);

  Variant Shared = Ints;
  // Redim moves only the high bound: the low bound stays 0 and the new elements 2 and 3 start at
  // 0.
  VarArrayRedim(Ints, 3);
  EXPECT_EQ(VarArrayHighBound(Ints, 1), 3);
  EXPECT_EQ(Ints[3], 0);
  EXPECT_EQ(VarArrayHighBound(Shared, 1), 1);  // the copy keeps its size
  // A high bound one below the low bound leaves no elements.
  VarArrayRedim(Ints, -1);
  EXPECT_EQ(Ints.ArrayLength(), 0);

  // Index 0 is below the low bound 1 and index 4 above the high bound 3, so both raise.
  EXPECT_THROW(A[0], EVariantBadIndexError);
  EXPECT_THROW(A[4] = 1, EVariantBadIndexError);
  // The array has one dimension, so asking for dimension 2 raises.
  EXPECT_THROW(VarArrayHighBound(A, 2), EVariantBadIndexError);
  // A scalar has no bounds to ask for, though its dimension count is simply 0.
  EXPECT_THROW(VarArrayLowBound(Variant(1), 1), EVariantInvalidOpError);
  // This list of four bounds is refused with an EVariantError.
  EXPECT_THROW(VarArrayCreate(std::vector<int>{0, 1, 0, 1}, varVariant), EVariantError);
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
}

// Element access checks the index against both bounds whatever the low bound, and for
// shared and unshared arrays alike; a value that is no array raises.
TEST(VariantArrays, IndexesFarOutsideTheBoundsRaise) {
  // The low bounds are negative, zero and positive, since each index is taken relative to the low
  // bound.
  for (int Low : {-5, 0, 7}) {
    Variant A = VarArrayCreate(Low, Low + 2, varInteger);
    for (int Shares : {1, 2}) {
      // On the second pass Other is a copy of A, so the writes below go to a shared array.
      Variant Other = Shares == 2 ? A : Variant();
      // Indexes one past each bound and at both ends of int: with Low -5, INT32_MAX minus Low does
      // not fit in an int, and with Low 7 neither does INT32_MIN minus Low.
      for (int Index : {INT32_MIN, INT32_MIN + 1, Low - 1, Low + 3, INT32_MAX - 1, INT32_MAX}) {
        SCOPED_TRACE(testing::Message() << "low " << Low << " shares " << Shares << " index " << Index);
        EXPECT_THROW(A[Index] = 1, EVariantBadIndexError);
        EXPECT_THROW(std::as_const(A)[Index], EVariantBadIndexError);
      }
      // The first pass stores 1 and the second 2, so after the second the two holders differ.
      A[Low + 2] = Shares;
      EXPECT_EQ(std::as_const(A)[Low + 2], Shares);
      if (Shares == 2) {
        // Other was copied while A[Low + 2] still held 1 from the first pass.
        EXPECT_EQ(std::as_const(Other)[Low + 2], 1);  // the other holder kept its value
      }
    }
  }
  // Indexing a scalar raises whether the element is read or written.
  Variant Scalar = 1;
  EXPECT_THROW(Scalar[0] = 1, EVariantError);
  EXPECT_THROW(std::as_const(Scalar)[0], EVariantError);
}

TEST(VariantArrays, EqualityNeedsSameBounds) {
  // Both hold two Empty elements, so only the low bound tells them apart.
  Variant A = VarArrayCreate(0, 1, varVariant), B = VarArrayCreate(1, 2, varVariant);
  EXPECT_FALSE(A == B);  // same elements, different low bound
  // Two empty arrays are equal.
  EXPECT_TRUE(VarArrayOf({}) == VarArrayOf({}));
  // A Null element differs from 2 but equals another Null.
  EXPECT_FALSE(VarArrayOf({1, Null()}) == VarArrayOf({1, 2}));
  EXPECT_TRUE(VarArrayOf({1, Null()}) == VarArrayOf({1, Null()}));
}

TEST(VariantArrays, BytesRoundTrip) {
  // The length is given so that the leading zero byte is kept rather than ending the literal.
  const std::string Bytes("\x00\x01\xFF z", 5);
  const Variant A = VarArrayFromBytes(Bytes);
  // The bytes become a Byte array with low bound 0, so A[2] is the third byte, 0xFF, read as 255
  // and not as -1.
  EXPECT_EQ(VarType(A), varArray | varByte);
  EXPECT_EQ(A[2], 255);
  // Converting back gives the same five bytes.
  EXPECT_EQ(VarArrayToBytes(A), Bytes);
}

TEST(VariantHandles, ObjectsTravelAsCheckedHandles) {
  int Object = 0;
  // The object goes into the default registry under the class name, which VarToObject checks on
  // the way out.
  const Variant V = VarFromObject(&Object, "TTest");
  EXPECT_TRUE(VarIsHandle(V));
  EXPECT_EQ(VarToObjectAs<int>(V, "TTest"), &Object);
  // Null and a nil handle both give nullptr rather than an error.
  EXPECT_EQ(VarToObject(Null(), "TTest"), nullptr);
  EXPECT_EQ(VarToObject(VarFromObject(nullptr, "TTest"), "TTest"), nullptr);
  // A different class name raises even while the handle is live.
  EXPECT_THROW(VarToObject(V, "TOther"), EHandleError);
  EXPECT_THROW(VarToObject(Variant(12345), "TTest"), EHandleError);  // a guessed number
  // After the release the handle in V no longer refers to a registered object.
  DefaultHandleRegistry().ReleaseObject(&Object);
  EXPECT_THROW(VarToObject(V, "TTest"), EHandleError);  // stale: raises, never crashes
}

TEST(VariantOps, CopiesAndMovesKeepStringsAlive) {
  // A 100-unit text; B shares it after the copy, and reassigning A must leave B's text alive.
  Variant A = String(100, u'x');
  Variant B = A;
  A = 5;
  EXPECT_EQ(B.StringRef().size(), 100u);
  Variant C = std::move(B);
  // The moved-from Variant is left Empty.
  EXPECT_TRUE(B.IsEmpty());
  // Self-assignment must not release the text before copying it.
  C = C;  // self-assignment keeps the value
  EXPECT_EQ(C.StringRef().size(), 100u);
  Variant& Self = C;
  C = std::move(Self);  // and so does moving into itself
  EXPECT_EQ(C.StringRef().size(), 100u);
  // Moving an element of the array a Variant holds into that Variant: the element is taken
  // before the array is released.
  Variant Arr = VarArrayCreate(0, 1, varVariant);
  Arr[0] = String(50, u'y');
  Arr = std::move(Arr[0]);
  EXPECT_EQ(Arr.StringRef(), String(50, u'y'));
  // Copying one into it, a text or a number, and an array into itself: the same.
  for (const Variant& Element : {Variant(String(40, u'z')), Variant(2.5)}) {
    // Holder[0] gets a copy of Element, then Holder is replaced by its own element, which has to
    // be copied out before the array holding it is released.
    Variant Holder = VarArrayCreate(0, 0, varVariant);
    Holder[0] = Element;
    Holder = std::as_const(Holder)[0];
    EXPECT_EQ(Holder, Element);
    Holder = VarArrayCreate(0, 0, varVariant);
    Holder[0] = Element;
    const Variant& Same = Holder;
    // Same refers to Holder itself, so this assigns an array to itself.
    Holder = Same;
    EXPECT_EQ(Holder[0], Element);
  }
  // The in-place setters release what the slot held.
  Arr.SetDouble(0.5);
  // Setting a Double over a String changes the kind.
  EXPECT_EQ(VarType(Arr), varDouble);
  // C changes kind twice in place; the last setter's value is the one read.
  C.SetInteger(7);
  C.SetDouble(1.25);
  EXPECT_EQ(C, 1.25);
}

TEST(VariantOps, MixedComparisons) {
  struct Case {
    Variant A, B;
    TVariantRelationship Want;
  } Cases[] = {
      {1, 1.0, vrEqual},
      {Variant(Currency::FromRaw(15000)), 1.5, vrEqual},
      {Variant(Currency::FromRaw(15000)), 2, vrLessThan},
      {Variant(UInt64(18446744073709551615ULL)), Variant(Int64(-1)), vrGreaterThan},
      {Variant::FromDateTime(2), 1, vrGreaterThan},
      {u"b", u"a", vrGreaterThan},
      {true, u"False", vrGreaterThan},
      {Variant(), Null(), vrNotEqual},
  };
  // Show gets an empty error, so it prints the kind and value of each side.
  for (const Case& C : Cases)
    EXPECT_EQ(VarCompareValue(C.A, C.B), C.Want) << Show({C.A, u""}) << " vs " << Show({C.B, u""});
  // VarSameValue holds for the text "10" and the number 10, as row 15 compares a number text with
  // a number.
  EXPECT_TRUE(VarSameValue(u"10", 10));
}

TEST(VariantStrings, MutableStringChangesOnlyItsOwnVariant) {
  Variant A(String(u"краска"));
  Variant B = A;  // shares the text
  // A takes its own copy of the text before the append, so B keeps the old one.
  A.MutableString() += u"!";
  EXPECT_EQ(A.StringRef(), u"краска!");
  EXPECT_EQ(B.StringRef(), u"краска");
  B.MutableString()[0] = u'К';  // the only holder now: changed in place
  EXPECT_EQ(B.StringRef(), u"Краска");
  Variant N(5);
  // A Variant holding no text has none to change, so it raises a type cast error.
  EXPECT_THROW(N.MutableString(), EVariantTypeCastError);
}

// Texts made on several threads and dropped on others (the blocks behind them are reused per
// thread) keep their own contents: a block is never handed out twice or after it was freed.
TEST(VariantStrings, TextsMadeAndDroppedOnSeveralThreadsKeepTheirContents) {
  // Four threads making 2000 texts each.
  constexpr int kThreads = 4, kTexts = 2000;
  std::vector<std::vector<Variant>> Made(kThreads);
  std::vector<std::thread> Threads;
  for (int T = 0; T < kThreads; ++T)
    Threads.emplace_back([&Made, T] {
      std::vector<Variant> Dropped;
      for (int I = 0; I < kTexts; ++I) {
        Variant V(String(1 + I % 7, static_cast<char16_t>(u'a' + T)));
        (I % 2 ? Made[T] : Dropped).push_back(V);
        if (Dropped.size() > 40) Dropped.clear();  // freed here, reused by the next ones
      }
    });
  for (std::thread& T : Threads) T.join();
  for (int T = 0; T < kThreads; ++T) {
    // Half of each thread's texts are kept: 1000.
    ASSERT_EQ(Made[T].size(), static_cast<size_t>(kTexts / 2));
    for (int I = 0; I < kTexts / 2; ++I)
      ASSERT_EQ(Made[T][I].StringRef(), String(1 + (2 * I + 1) % 7, static_cast<char16_t>(u'a' + T)));
  }
  Made.clear();  // the threads' texts freed on this one
  // A text made after the others were freed on this thread still holds its own contents.
  Variant After(String(u"после"));
  EXPECT_EQ(After.StringRef(), u"после");
}
