// ks_isysrtti.cpp - the system library: registration and the functions' bodies.
#include "script/ks_isysrtti.h"

#include <chrono>
#include <cmath>
#include <random>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/MaskUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_itools.h"

namespace {

// Every body is a plain function: the handler calls it without a second std::function.
using TBody = Variant (*)(TksMethodHelper*);

// Seeded with a fixed 12345, so until Randomize runs, Random gives the same sequence in every run.
// A function static, so all scripts in the process share it.
std::mt19937_64& Generator() {
  static std::mt19937_64 G(12345);
  return G;
}

// For example, 3000000000 becomes a 64-bit long long Variant, while 5 becomes an int Variant.
Variant IntResult(Int64 V) {
  // Results beyond 32 bits stay 64-bit rather than wrapping.
  if (V >= INT32_MIN && V <= INT32_MAX) return Variant(static_cast<int>(V));
  return Variant(static_cast<long long>(V));
}

// Only Sqrt, Exp and Ln pass through this. For example, Sqrt(-1) gives NaN, Ln(0) gives minus
// infinity and Exp(1000) overflows to infinity, and each raises EInvalidOp naming the function.
// Tan and the others return NaN or infinity as they are.
double CheckedMath(double V, const char16_t* What) {
  if (std::isnan(V) || std::isinf(V)) throw EInvalidOp(String(u"Invalid floating point operation in ") + What);
  return V;
}

// Always builds a new String through VarToStr, even when the argument is already a string.
String Str(TksMethodHelper* H, int i) { return VarToStr(H->GetParam(i)); }
// The text of argument i, without a copy when it is a string (Keep holds it meanwhile).
const String& Text(TksMethodHelper* H, int i, Variant& Keep) {
  // The returned reference may point into Keep, so Keep must outlive its use, and each argument
  // needs its own Keep, as Pos does with Keep0 and Keep1.
  const Variant& V = H->ParamRef(i, Keep);
  if (V.IsString()) return V.StringRef();
  Keep = Variant(VarToStr(V));
  return Keep.StringRef();
}
double Dbl(TksMethodHelper* H, int i) {
  Variant Keep;
  return H->ParamRef(i, Keep).AsDouble();
}
int Int(TksMethodHelper* H, int i) {
  Variant Keep;
  return H->ParamRef(i, Keep).AsInteger();
}

// Lower-cases everything, then upper-cases the first character and each one after a space. Only
// spaces start words, so "jOHN smith" gives "John Smith".
String NameCaseText(const String& S) {
  String R = AnsiLowerCase(S);
  for (size_t i = 0; i < R.size(); ++i)
    if (i == 0 || R[i - 1] == u' ') R[i] = ksUpChar(R[i]);
  return R;
}

}  // namespace

std::function<void(const String&)>& TksSysFunctions::OnShowMessage() {
  // The default does nothing, so ShowMessage has no effect until a host assigns this shared hook.
  static std::function<void(const String&)> Hook = [](const String&) {};
  return Hook;
}

TksSysFunctions::TksSysFunctions(TksScript* S) : TksRTTIModule(S) {
  // Several integer names map to the same fvtInt, so the type itself does not separate Byte from
  // Longint.
  const std::pair<const char16_t*, TksVarType> Types[] = {
      {u"Byte", fvtInt},      {u"Word", fvtInt},       {u"Integer", fvtInt},   {u"Longint", fvtInt},
      {u"Cardinal", fvtInt},  {u"TColor", fvtInt},     {u"Boolean", fvtBool},  {u"Real", fvtFloat},
      {u"Single", fvtFloat},  {u"Double", fvtFloat},   {u"Extended", fvtFloat}, {u"Currency", fvtFloat},
      {u"TDate", fvtFloat},   {u"TTime", fvtFloat},    {u"TDateTime", fvtFloat}, {u"Char", fvtChar},
      {u"String", fvtString}, {u"Variant", fvtVariant}, {u"Pointer", fvtVariant}, {u"Array", fvtArray},
      {u"Constructor", fvtConstructor}};
  for (auto& [Name, Typ] : Types) S->AddType(Name, Typ);
  S->AddConst(u"True", u"Boolean", Variant(true));
  S->AddConst(u"False", u"Boolean", Variant(false));
  // nil is registered as the integer 0.
  S->AddConst(u"nil", u"Variant", Variant(0));
  S->AddConst(u"Null", u"Variant", Variant::MakeNull());
  S->Add(u"__StringHelper", new TksStringHelper);
  S->Add(u"__ArrayHelper", new TksArrayHelper(u"__ArrayHelper", -1, fvtVariant, String()));
  // Both start as empty strings.
  S->AddVariable(u"ExceptionClassName", u"String", Variant(String()));
  S->AddVariable(u"ExceptionMessage", u"String", Variant(String()));

  // Each function is registered twice over: through an AddMethod handler that ignores the object,
  // class and name arguments, and as FDirectCall, so a caller can invoke Body without going
  // through the std::function.
  auto Fn = [S](const char16_t* Syntax, const char16_t* Cat, TBody Body) {
    TksMethodHelper* M = S->AddMethod(Syntax, [Body](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
      return Body(H);
    }, Cat);
    M->FDirectCall = Body;
  };
  // ctConv
  Fn(u"function IntToStr(i: Integer): String", u"ctConv", [](auto* H) { return Variant(IntToStr(H->GetParam(0).AsInt64())); });
  Fn(u"function FloatToStr(e: Extended): String", u"ctConv", [](auto* H) { return Variant(FloatToStr(Dbl(H, 0))); });
  Fn(u"function DateToStr(e: Extended): String", u"ctConv", [](auto* H) { return Variant(DateToStr(Dbl(H, 0))); });
  Fn(u"function TimeToStr(e: Extended): String", u"ctConv", [](auto* H) { return Variant(TimeToStr(Dbl(H, 0))); });
  Fn(u"function DateTimeToStr(e: Extended): String", u"ctConv", [](auto* H) { return Variant(DateTimeToStr(Dbl(H, 0))); });
  Fn(u"function BoolToStr(B: Boolean): string;", u"ctConv", [](auto* H) { return Variant(BoolToStr(H->GetParam(0).AsBoolean())); });
  Fn(u"function VarToStr(v: Variant): String", u"ctConv", [](auto* H) { return Variant(VarToStr(H->GetParam(0))); });
  Fn(u"function StrToInt(s: String): Integer", u"ctConv", [](auto* H) { return Variant(StrToInt(Str(H, 0))); });
  // Stored as long long, so the result keeps its 64 bits.
  Fn(u"function StrToInt64(s: String): Integer", u"ctConv", [](auto* H) { return Variant(static_cast<long long>(StrToInt64(Str(H, 0)))); });
  Fn(u"function StrToFloat(s: String): Extended", u"ctConv", [](auto* H) { return Variant(static_cast<double>(StrToFloat(Str(H, 0)))); });
  Fn(u"function StrToDate(s: String): Extended", u"ctConv", [](auto* H) { return Variant::FromDateTime(StrToDate(Str(H, 0))); });
  Fn(u"function StrToTime(s: String): Extended", u"ctConv", [](auto* H) { return Variant::FromDateTime(StrToTime(Str(H, 0))); });
  Fn(u"function StrToDateTime(s: String): Extended", u"ctConv", [](auto* H) { return Variant::FromDateTime(StrToDateTime(Str(H, 0))); });
  Fn(u"function StrToBool(const S: string): Boolean;", u"ctConv", [](auto* H) { return Variant(H->GetParam(0).AsBoolean()); });
  // ctFormat
  Fn(u"function Format(Fmt: String; Args: array): String", u"ctFormat", [](auto* H) {
    // The Args array argument is turned into VarRecsFromVariantArray's list before Format sees it.
    return Variant(Format(Str(H, 0), VarRecsFromVariantArray(H->GetParam(1))));
  });
  Fn(u"function FormatFloat(Fmt: String; Value: Extended): String", u"ctFormat", [](auto* H) { return Variant(FormatFloat(Str(H, 0), Dbl(H, 1))); });
  Fn(u"function FormatDateTime(Fmt: String; DateTime: TDateTime): String", u"ctFormat", [](auto* H) { return Variant(FormatDateTime(Str(H, 0), Dbl(H, 1))); });
  Fn(u"function FormatMaskText(EditMask: string; Value: string): string", u"ctFormat", [](auto* H) { return Variant(FormatMaskText(Str(H, 0), Str(H, 1))); });
  // ctDate
  Fn(u"function EncodeDate(Year, Month, Day: Word): TDateTime", u"ctDate", [](auto* H) {
    return Variant::FromDateTime(EncodeDate(Int(H, 0), Int(H, 1), Int(H, 2)));
  });
  // Writes Year, Month and Day back through the var arguments 1 to 3. Procedures return a
  // placeholder Variant(0).
  Fn(u"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", u"ctDate", [](auto* H) {
    Word Y, M, D;
    DecodeDate(Dbl(H, 0), Y, M, D);
    H->SetArgValue(1, Variant(Y));
    H->SetArgValue(2, Variant(M));
    H->SetArgValue(3, Variant(D));
    return Variant(0);
  });
  Fn(u"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", u"ctDate", [](auto* H) {
    return Variant::FromDateTime(EncodeTime(Int(H, 0), Int(H, 1), Int(H, 2), Int(H, 3)));
  });
  Fn(u"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", u"ctDate", [](auto* H) {
    Word A, B, C, D;
    DecodeTime(Dbl(H, 0), A, B, C, D);
    H->SetArgValue(1, Variant(A));
    H->SetArgValue(2, Variant(B));
    H->SetArgValue(3, Variant(C));
    H->SetArgValue(4, Variant(D));
    return Variant(0);
  });
  // The integer part of Now counts days and the fraction is the time of day, so for Now =
  // 45000.75, Date gives 45000 and Time gives 0.75 (18:00).
  Fn(u"function Date: TDateTime", u"ctDate", [](auto*) { return Variant::FromDateTime(std::floor(Now())); });
  Fn(u"function Time: TDateTime", u"ctDate", [](auto*) { double N = Now(); return Variant::FromDateTime(N - std::floor(N)); });
  Fn(u"function Now: TDateTime", u"ctDate", [](auto*) { return Variant::FromDateTime(Now()); });
  Fn(u"function DayOfWeek(aDate: TDateTime): Integer", u"ctDate", [](auto* H) { return Variant(static_cast<int>(DayOfWeek(Dbl(H, 0)))); });
  Fn(u"function IsLeapYear(Year: Word): Boolean", u"ctDate", [](auto* H) { return Variant(IsLeapYear(Int(H, 0))); });
  Fn(u"function DaysInMonth(nYear, nMonth: Integer): Integer", u"ctDate", [](auto* H) {
    int M = Int(H, 1);
    // The month is checked before DaysInAMonth is called, and the year is not checked. Month 13
    // raises EConvertError "Invalid month: 13".
    if (M < 1 || M > 12) throw EConvertError(u"Invalid month: " + IntToStr(M));
    return Variant(static_cast<int>(DaysInAMonth(static_cast<Word>(Int(H, 0)), static_cast<Word>(M))));
  });
  // ctString
  Fn(u"function Length(s: Variant): Integer", u"ctString", [](auto* H) {
    Variant Keep;
    const Variant& V = H->ParamRef(0, Keep);
    // Arrays give their element count, strings their length without a copy, and any other value
    // the length of its text, so 123 gives 3.
    if (V.IsArray()) return Variant(V.ArrayLength());
    return Variant(static_cast<int>(V.IsString() ? V.StringRef().size() : VarToStr(V).size()));
  });
  Fn(u"function Copy(s: String; from, count: Integer): String", u"ctString", [](auto* H) {
    Variant Keep;
    // Text avoids copying a string argument.
    return Variant(Copy(Text(H, 0, Keep), Int(H, 1), Int(H, 2)));
  });
  Fn(u"function Pos(substr, s: String): Integer", u"ctString", [](auto* H) {
    Variant Keep0, Keep1;
    return Variant(Pos(Text(H, 0, Keep0), Text(H, 1, Keep1)));
  });
  // Both names share one body.
  for (const char16_t* Syntax : {u"procedure Delete(var s: String; from, count: Integer)",
                                 u"procedure DeleteStr(var s: String; from, count: Integer)"})
    Fn(Syntax, u"ctString", [](auto* H) {
      String T = Str(H, 0);
      Delete(T, Int(H, 1), Int(H, 2));
      // The string is edited on a copy and then written back through the var argument 0.
      H->SetArgValue(0, Variant(T));
      return Variant(0);
    });
  Fn(u"procedure Insert(s: String; var s2: String; pos: Integer)", u"ctString", [](auto* H) {
    String T = Str(H, 1);
    Insert(Str(H, 0), T, Int(H, 2));
    // Argument 1 is the var parameter that receives the result.
    H->SetArgValue(1, Variant(T));
    return Variant(0);
  });
  Fn(u"function Uppercase(s: String): String", u"ctString", [](auto* H) { return Variant(AnsiUpperCase(Str(H, 0))); });
  Fn(u"function Lowercase(s: String): String", u"ctString", [](auto* H) { return Variant(AnsiLowerCase(Str(H, 0))); });
  Fn(u"function Trim(s: String): String", u"ctString", [](auto* H) { return Variant(Trim(Str(H, 0))); });
  Fn(u"function NameCase(s: String): String", u"ctString", [](auto* H) { return Variant(NameCaseText(Str(H, 0))); });
  Fn(u"function CompareText(s, s1: String): Integer", u"ctString", [](auto* H) { return Variant(AnsiCompareText(Str(H, 0), Str(H, 1))); });
  // The integer is narrowed to 16 bits.
  Fn(u"function Chr(i: Integer): Char", u"ctString", [](auto* H) { return Variant(static_cast<char16_t>(Int(H, 0))); });
  Fn(u"function Ord(ch: Char): Integer", u"ctString", [](auto* H) {
    String T = Str(H, 0);
    // Gives the code of the first character, and 0 for an empty string.
    return Variant(static_cast<int>(T.empty() ? 0 : T[0]));
  });
  Fn(u"procedure SetLength(var S: Variant; L: Integer)", u"ctString", [](auto* H) {
    Variant V = H->GetParam(0);
    int L = Int(H, 1);
    if (V.IsString()) {
      String T = V.StringRef();
      // Strings are padded with spaces or cut, and a negative length gives an empty string.
      T.resize(std::max(0, L), u' ');
      H->SetArgValue(0, Variant(T));
    } else {
      // Any other value is taken as an array whose high bound becomes L - 1.
      VarArrayRedim(V, L - 1);
      H->SetArgValue(0, V);
    }
    return Variant(0);
  });
  // ctMath
  Fn(u"function Round(e: Extended): Integer", u"ctMath", [](auto* H) { return IntResult(Round(Dbl(H, 0))); });
  Fn(u"function Trunc(e: Extended): Integer", u"ctMath", [](auto* H) { return IntResult(Trunc(Dbl(H, 0))); });
  // The result stays a floating-point Variant, truncated toward zero, so 2.7 gives 2.0 and -2.7
  // gives -2.0.
  Fn(u"function Int(e: Extended): Integer", u"ctMath", [](auto* H) { return Variant(std::trunc(Dbl(H, 0))); });
  // Keeps the sign of X, so -2.7 gives about -0.7.
  Fn(u"function Frac(X: Extended): Extended", u"ctMath", [](auto* H) { double X = Dbl(H, 0); return Variant(X - std::trunc(X)); });
  Fn(u"function Sqrt(e: Extended): Extended", u"ctMath", [](auto* H) { return Variant(CheckedMath(std::sqrt(Dbl(H, 0)), u"Sqrt")); });
  Fn(u"function Abs(e: Extended): Extended", u"ctMath", [](auto* H) { return Variant(std::fabs(Dbl(H, 0))); });
  Fn(u"function Sin(e: Extended): Extended", u"ctMath", [](auto* H) { return Variant(std::sin(Dbl(H, 0))); });
  Fn(u"function Cos(e: Extended): Extended", u"ctMath", [](auto* H) { return Variant(std::cos(Dbl(H, 0))); });
  Fn(u"function ArcTan(X: Extended): Extended", u"ctMath", [](auto* H) { return Variant(std::atan(Dbl(H, 0))); });
  Fn(u"function Tan(X: Extended): Extended", u"ctMath", [](auto* H) { double X = Dbl(H, 0); return Variant(std::sin(X) / std::cos(X)); });
  Fn(u"function Exp(X: Extended): Extended", u"ctMath", [](auto* H) { return Variant(CheckedMath(std::exp(Dbl(H, 0)), u"Exp")); });
  Fn(u"function Ln(X: Extended): Extended", u"ctMath", [](auto* H) { return Variant(CheckedMath(std::log(Dbl(H, 0)), u"Ln")); });
  Fn(u"function Pi: Extended", u"ctMath", [](auto*) { return Variant(3.1415926535897932385); });
  // ctOther
  Fn(u"procedure Inc(var i: Integer; incr: Integer = 1)", u"ctOther", [](auto* H) {
    // The default incr of 1 comes from the declaration. The sum uses Variant addition and is
    // written back into argument 0.
    H->SetArgValue(0, H->GetParam(0) + H->GetParam(1));
    return Variant(0);
  });
  Fn(u"procedure Dec(var i: Integer; decr: Integer = 1)", u"ctOther", [](auto* H) {
    H->SetArgValue(0, H->GetParam(0) - H->GetParam(1));
    return Variant(0);
  });
  Fn(u"procedure RaiseException(Param: String)", u"ctOther", [](auto* H) -> Variant { throw Exception(Str(H, 0)); });
  Fn(u"procedure ShowMessage(Msg: Variant)", u"ctOther", [](auto* H) {
    OnShowMessage()(VarToStr(H->GetParam(0)));
    return Variant(0);
  });
  Fn(u"procedure Randomize", u"ctOther", [](auto*) {
    // Reseeds the shared generator from the steady clock's tick count.
    Generator().seed(std::chrono::steady_clock::now().time_since_epoch().count());
    return Variant(0);
  });
  Fn(u"function Random: Extended", u"ctOther", [](auto*) {
    // Gives a value in [0, 1).
    return Variant(std::uniform_real_distribution<double>(0.0, 1.0)(Generator()));
  });
  // Only whether the conversion succeeds matters; the parsed value is dropped.
  Fn(u"function ValidInt(cInt: String): Boolean", u"ctOther", [](auto* H) { Integer V; return Variant(TryStrToInt(Str(H, 0), V)); });
  Fn(u"function ValidFloat(cFlt: String): Boolean", u"ctOther", [](auto* H) { Extended V; return Variant(TryStrToFloat(Str(H, 0), V)); });
  Fn(u"function ValidDate(cDate: String): Boolean", u"ctOther", [](auto* H) {
    Variant V = H->GetParam(0);
    // A date value is formatted with DateToStr first, so it checks as valid text; any other value
    // is checked as its VarToStr text.
    String T = V.VType() == varDate ? DateToStr(V.AsDateTime()) : VarToStr(V);
    TDateTime D;
    return Variant(TryStrToDate(T, D));
  });
  Fn(u"function ExtractFilePath(const FileName: string): string;", u"ctOther", [](auto* H) { return Variant(ExtractFilePath(Str(H, 0))); });
  Fn(u"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", u"ctOther", [](auto* H) {
    Variant B = H->GetParam(0);
    std::vector<int> List;
    // The Bounds elements are read from the low bound to the high bound and passed in that order.
    for (int i = B.ArrayLowBound(); i <= B.ArrayHighBound(); ++i) List.push_back(B[i].AsInteger());
    return VarArrayCreate(List, static_cast<TVarType>(Int(H, 1)));
  });
  // Scripts naming automation objects still compile; running the call says why it fails.
  Fn(u"function CreateOleObject(const ClassName: String): Variant", u"ctOther", [](auto* H) -> Variant {
    throw EOleError(u"Automation is not available: " + Str(H, 0));
  });
  Fn(u"function VarType(V: Variant): Integer", u"ctOther", [](auto* H) { return Variant(static_cast<int>(VarType(H->GetParam(0)))); });

  // The Variant type codes by name, so scripts can compare them with VarType's result.
  const std::pair<const char16_t*, int> Codes[] = {
      {u"varEmpty", 0},      {u"varNull", 1},       {u"varSmallint", 2},  {u"varInteger", 3},
      {u"varSingle", 4},     {u"varDouble", 5},     {u"varCurrency", 6},  {u"varDate", 7},
      {u"varOleStr", 8},     {u"varDispatch", 9},   {u"varError", 10},    {u"varBoolean", 11},
      {u"varVariant", 12},   {u"varUnknown", 13},   {u"varShortInt", 16}, {u"varByte", 17},
      {u"varWord", 18},      {u"varLongWord", 19},  {u"varInt64", 20},    {u"varStrArg", 0x48},
      {u"varString", 0x100}, {u"varAny", 0x101},    {u"varTypeMask", 0xFFF}, {u"varArray", 0x2000},
      {u"varByRef", 0x4000}};
  // Each code is registered as an Integer constant.
  for (auto& [Name, Code] : Codes) S->AddConst(Name, u"Integer", Variant(Code));
}
