// Variant.cpp - the Variant's storage: construction, copying, shared strings and arrays, type
// names and the error texts. Conversions are in VariantConvert.cpp, operators in
// VariantOps.cpp, arrays in VariantArray.cpp.
#include "platform/rtl/Variant.h"

#include "platform/rtl/Variant_p.h"

using namespace variant_detail;

// ======================================================================================
// Errors
// ======================================================================================

namespace variant_detail {

void RaiseCastError(TVarType From, TVarType To) {
  throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(From) +
                              u") into type (" + VarTypeAsText(To) + u")");
}

void RaiseOverflow(TVarType From, TVarType To) {
  throw EVariantOverflowError(u"Overflow while converting variant of type (" +
                              VarTypeAsText(From) + u") into type (" + VarTypeAsText(To) + u")");
}

void RaiseInvalidOp() { throw EVariantInvalidOpError(u"Invalid variant operation"); }

// One text for every division by zero (/, div, mod, integer or float, 0/0 included): callers
// recognise it by this message.
void RaiseZeroDivide() { throw EZeroDivide(u"Division by zero"); }

void RaiseBadIndex() {
  throw EVariantBadIndexError(u"Variant or safe array index out of bounds");
}

void RaiseNotArray() { throw EVariantInvalidOpError(u"Variant is not an array"); }

void RaiseBadVarType() { throw EVariantError(u"Invalid variant type"); }

void RaiseFloatOverflow() { throw EOverflow(u"Floating point overflow"); }

// Count is the number of bounds given; pairs beyond the first ask for more dimensions.
void RaiseBadBounds(std::size_t Count) {
  if (Count > 2 && Count % 2 == 0)
    throw EVariantError(u"Only one-dimensional variant arrays are supported");
  throw EVariantError(u"Invalid argument");
}

}  // namespace variant_detail

// ======================================================================================
// Type names
// ======================================================================================

String VarTypeAsText(TVarType Type) {
  if (Type & varArray) return u"Array " + VarTypeAsText(Type & varTypeMask);
  // ORDER VARTYPE
  switch (Type & varTypeMask) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varSingle: return u"Single";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varOleStr: return u"OleStr";
    case varDispatch: return u"Dispatch";
    case varError: return u"Error";
    case varBoolean: return u"Boolean";
    case varVariant: return u"Variant";
    case varUnknown: return u"Unknown";
    case varShortInt: return u"ShortInt";
    case varByte: return u"Byte";
    case varWord: return u"Word";
    case varLongWord: return u"LongWord";
    case varInt64: return u"Int64";
    case varUInt64: return u"UInt64";
    case varString: return u"String";
    case varUString: return u"String";
    case varObjectHandle: return u"Handle";
    default: return u"Unknown";
  }
}

// ======================================================================================
// Construction and copying
// ======================================================================================

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORENTA_VARIANT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VORENTA_VARIANT_ASAN)
constexpr int kCachedReps = 0;  // every block freed at once, so that a late use is caught
#else
constexpr int kCachedReps = 32;
#endif

// Trivially destroyed, so that a block freed after the thread's own objects are gone (a
// static Variant at exit) still finds it; Closed then sends every block to the allocator.
struct TRepCache {
  void* Blocks[kCachedReps + 1];
  int Count;
  bool Watched;  // the closer below exists for this thread
  bool Closed;
};
thread_local TRepCache RepCache;

// Gives the cached blocks back when the thread ends.
struct TRepCacheCloser {
  ~TRepCacheCloser() {
    RepCache.Closed = true;
    while (RepCache.Count) ::operator delete(RepCache.Blocks[--RepCache.Count]);
  }
};
thread_local TRepCacheCloser RepCacheCloser;

}  // namespace

void* Variant::TStringRep::operator new(std::size_t Size) {
  TRepCache& C = RepCache;
  if (C.Count) return C.Blocks[--C.Count];
  return ::operator new(Size);
}

void Variant::TStringRep::operator delete(void* Block, std::size_t Size) noexcept {
  TRepCache& C = RepCache;
  if (C.Count < kCachedReps && !C.Closed) {
    if (!C.Watched) {
      C.Watched = true;
      (void)&RepCacheCloser;  // constructed on first use: its destructor then runs at thread end
    }
    C.Blocks[C.Count++] = Block;
    return;
  }
  ::operator delete(Block, Size);
}

Variant::Variant(const String& Value) : FType(varUString) {
  FData.Str = new TStringRep;
  FData.Str->Value = Value;
}

Variant::Variant(String&& Value) : FType(varUString) {
  FData.Str = new TStringRep;
  FData.Str->Value = std::move(Value);
}

Variant::Variant(std::u16string_view Value) : Variant(String(Value)) {}

Variant::Variant(const char16_t* Value) : Variant(String(Value ? Value : u"")) {}

Variant::Variant(char16_t Value) : Variant(String(1, Value)) {}

Variant Variant::FromDateTime(TDateTime Value) noexcept {
  TData D;
  D.Double = Value;
  return FromRaw(varDate, D);
}

Variant Variant::MakeNull() noexcept {
  TData D;
  D.Int = 0;
  return FromRaw(varNull, D);
}

Variant Variant::FromRaw(TVarType Type, TData Data) noexcept {
  Variant V;
  V.FType = Type;
  V.FData = Data;
  return V;
}

Variant Variant::FromArray(TArrayRep* Rep) noexcept {
  Variant V;
  V.FType = varArray | Rep->ElemType;
  V.FData.Arr = Rep;
  return V;
}

void Variant::AddRef() const noexcept {
  if (IsString()) FData.Str->Refs.fetch_add(1, std::memory_order_relaxed);
  else if (IsArray()) FData.Arr->Refs.fetch_add(1, std::memory_order_relaxed);
}

namespace {
// Whether the caller dropped the last reference of Refs. A block only its releaser holds
// (the common temporary) is freed without the locked decrement: no other value refers to it,
// so no other thread can be changing the count.
inline bool LastReference(std::atomic<int>& Refs) noexcept {
  return Refs.load(std::memory_order_acquire) == 1 || Refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}
}  // namespace

void Variant::Release() noexcept {
  if (IsString()) {
    if (LastReference(FData.Str->Refs)) delete FData.Str;
  } else if (IsArray()) {
    if (LastReference(FData.Arr->Refs)) delete FData.Arr;
  }
  FType = varEmpty;
}

const String& Variant::StringRef() const {
  if (!IsString()) RaiseCastError(FType, varUString);
  return FData.Str->Value;
}

String& Variant::MutableString() {
  if (!IsString()) RaiseCastError(FType, varUString);
  if (FData.Str->Refs.load(std::memory_order_acquire) > 1) {
    auto* Own = new TStringRep;
    Own->Value = FData.Str->Value;
    const TVarType Type = FType;
    Release();
    FType = Type;
    FData.Str = Own;
  }
  return FData.Str->Value;
}

void Variant::SetStringType(TVarType Type) noexcept {
  if (IsString() && IsStringType(Type)) FType = Type;
}
