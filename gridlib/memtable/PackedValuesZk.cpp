// PackedValuesZk.cpp - packing a record's values into one block and reading them in place.
#include "gridlib/memtable/PackedValuesZk.h"

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <memory>
#include <new>

#include "gridlib/memtable/MTOrderByZk.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Value kinds (the tag's low five bits).
enum : std::uint8_t {
  // The kinds' order is the order of kKindTypes, which Read indexes by kind. kNull and kEmpty
  // carry no payload, kSmallint to kHandle are scalars and kOleStr to kUString are texts. kBoxed,
  // for any other type, holds a pointer to a heap copy of the Variant. Every kind fits the tag's
  // five low bits.
  kNull, kEmpty, kSmallint, kInteger, kSingle, kDouble, kCurrency, kDate, kError, kBoolean,
  kShortInt, kByte, kWord, kLongWord, kInt64, kUInt64, kHandle, kOleStr, kString, kUString,
  kBoxed
};
// Indexed by kind, so it must list the types in the enum's order; kBoxed has no entry, and Read
// answers varVariant for it.
constexpr TVarType kKindTypes[] = {varNull,     varEmpty,    varSmallint, varInteger, varSingle,
                                   varDouble,   varCurrency, varDate,     varError,   varBoolean,
                                   varShortInt, varByte,     varWord,     varLongWord, varInt64,
                                   varUInt64,   varObjectHandle, varOleStr, varString,  varUString};

// Text forms (the tag's top three bits): UTF-16, ASCII only, or ASCII plus one window.
enum : std::uint8_t { kWide, kAscii, kWindow };
// Scalar forms: the payload's byte count. Forms 0-5 hold the value's bits sign-extended from
// that many bytes; forms 6 and 7 (doubles and dates only) a short decimal: the low four bits
// the count of decimal places, the rest the signed digits, the value being digits / 10^places
// (one correctly rounded division, so it comes back bit for bit). Prices and times of day are
// such decimals: 3 or 4 bytes in place of 8.
constexpr std::size_t kScalarBytes[] = {0, 1, 2, 4, 8, 3, 3, 4};
// kForm3Bytes comes after the 8-byte form 4, so forms 0 to 4 keep their plain meaning, though
// ScalarForm tries it before the 4-byte form.
enum : std::uint8_t { kForm3Bytes = 5, kDecimal3 = 6, kDecimal4 = 7 };
// Indexed by a decimal form's count of places (0 to 15), both when DecimalForm looks for a form
// and when Read divides the digits back.
constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Each block begins with its value count as a 16-bit number, hence at most 0xFFFF values in a
// block.
constexpr std::size_t kHeader = 2;

// Every type not listed becomes kBoxed and is kept as a heap copy of the whole Variant.
std::uint8_t KindOf(TVarType Type) {
  switch (Type) {
    case varNull: return kNull;
    case varEmpty: return kEmpty;
    case varSmallint: return kSmallint;
    case varInteger: return kInteger;
    case varSingle: return kSingle;
    case varDouble: return kDouble;
    case varCurrency: return kCurrency;
    case varDate: return kDate;
    case varError: return kError;
    case varBoolean: return kBoolean;
    case varShortInt: return kShortInt;
    case varByte: return kByte;
    case varWord: return kWord;
    case varLongWord: return kLongWord;
    case varInt64: return kInt64;
    case varUInt64: return kUInt64;
    case varObjectHandle: return kHandle;
    case varOleStr: return kOleStr;
    case varString: return kString;
    case varUString: return kUString;
    default: return kBoxed;
  }
}

bool IsTextKind(std::uint8_t Kind) { return Kind >= kOleStr && Kind <= kUString; }
bool IsScalarKind(std::uint8_t Kind) { return Kind >= kSmallint && Kind <= kHandle; }

// A single's four bytes are read zero-extended, so a negative single (sign bit set) needs the
// 8-byte form; ToVariant keeps only the low 32 bits again. Every other scalar copies the first
// eight bytes of the variant's data.
std::int64_t ScalarBits(const Variant& V) {
  if (V.VType() == varSingle) {
    std::uint32_t B;
    std::memcpy(&B, &V.Data().Single, sizeof B);
    return B;
  }
  std::int64_t B;
  std::memcpy(&B, &V.Data(), sizeof B);
  return B;
}

// True when Bits survives being cut to Bytes bytes and sign-extended back: 0x7FFFFF fits three
// bytes, 0x800000 does not, since its bit 23 would read back as a sign.
bool FitsBytes(std::int64_t Bits, int Bytes) {
  const int Shift = 64 - 8 * Bytes;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(Bits) << Shift) >> Shift == Bits;
}

// The smallest form whose bytes, sign-extended, give Bits back.
std::uint8_t ScalarForm(std::int64_t Bits) {
  // Zero needs no payload: form 0 writes only the tag, and Read gives back 0.
  if (Bits == 0) return 0;
  if (Bits == static_cast<std::int8_t>(Bits)) return 1;
  if (Bits == static_cast<std::int16_t>(Bits)) return 2;
  // 100000 fails the int16 test but fits three bytes, so it takes form 5 and costs 4 bytes with
  // the tag instead of 5.
  if (FitsBytes(Bits, 3)) return kForm3Bytes;
  if (Bits == static_cast<std::int32_t>(Bits)) return 3;
  return 4;
}

std::int64_t DoubleBits(double D) {
  std::int64_t B;
  std::memcpy(&B, &D, sizeof B);
  return B;
}

// The decimal form of a double that is a short decimal (see kScalarBytes): its payload in Raw.
bool DecimalForm(std::int64_t Bits, std::int64_t& Raw, std::uint8_t& Form) {
  double V;
  std::memcpy(&V, &Bits, sizeof V);
  // Four bytes hold 28 bits of signed digits beside the four bits of places, so the digits stay
  // below 2^27 in magnitude and Raw = N * 16 + Places fits a 32-bit payload.
  constexpr double kMaxDigits = 1 << 27;  // what four bytes hold beside the places
  if (!(std::fabs(V) < kMaxDigits)) return false;  // NaN too
  // Keeps the first count of places whose division gives back the very same bits. Take 12.5 under
  // the default rounding. At 0 places nearbyint gives 12, which fails. At 1 place, 125 / 10 is
  // 12.5, so Raw = 125 * 16 + 1 = 2001, which fits three bytes: kDecimal3. Negative zero never
  // matches, since 0 / 10^p is +0, and it stays in 8 bytes.
  for (std::int64_t Places = 0; Places < 16; ++Places) {
    const double Digits = std::nearbyint(V * kPow10[Places]);
    if (std::fabs(Digits) >= kMaxDigits) return false;
    const auto N = static_cast<std::int64_t>(Digits);
    if (DoubleBits(static_cast<double>(N) / kPow10[Places]) == Bits) {
      Raw = N * 16 + Places;
      Form = FitsBytes(Raw, 3) ? kDecimal3 : kDecimal4;
      return true;
    }
  }
  return false;
}

// Seven bits per byte, so 127 takes 1 byte and 300 takes 2.
std::size_t VarUIntSize(std::uint32_t N) {
  std::size_t S = 1;
  while (N >= 0x80) {
    N >>= 7;
    ++S;
  }
  return S;
}

// Low seven bits first, with the top bit set on every byte but the last: 300 is written 0xAC 0x02.
unsigned char* PutVarUInt(unsigned char* P, std::uint32_t N) {
  while (N >= 0x80) {
    *P++ = static_cast<unsigned char>(N | 0x80);
    N >>= 7;
  }
  *P++ = static_cast<unsigned char>(N);
  return P;
}

// Expects a number PutVarUInt wrote: it reads until a byte without the top bit.
const unsigned char* GetVarUInt(const unsigned char* P, std::uint32_t& N) {
  N = 0;
  for (int Shift = 0;; Shift += 7) {
    const unsigned char B = *P++;
    N |= static_cast<std::uint32_t>(B & 0x7F) << Shift;
    if (!(B & 0x80)) return P;
  }
}

// How one value is written: its tag and payload size, worked out once before writing.
struct TEncoding {
  std::uint8_t Kind = kNull;
  std::uint8_t Form = 0;
  std::int64_t Bits = 0;
  std::u16string_view Text;
  std::uint16_t Base = 0;
  std::size_t Size = 1;  // tag included
};

// The narrow form of a text, if it has one: every character ASCII or in one window of 128.
std::uint8_t TextForm(std::u16string_view S, std::uint16_t& Base) {
  Base = 0;
  bool Window = false;
  for (char16_t C : S) {
    if (C < 0x80) continue;
    if (!Window) {
      if (C >= 0x8000) return kWide;
      Base = static_cast<std::uint16_t>(C & ~0x7F);
      Window = true;
    } else if (C < Base || C >= Base + 0x80) {
      return kWide;
    }
  }
  return Window ? kWindow : kAscii;
}

TEncoding Encoding(const Variant& V) {
  TEncoding E;
  E.Kind = KindOf(V.VType());
  if (IsScalarKind(E.Kind)) {
    E.Bits = ScalarBits(V);
    E.Form = ScalarForm(E.Bits);
    if (E.Form == 4 && (E.Kind == kDouble || E.Kind == kDate)) DecimalForm(E.Bits, E.Bits, E.Form);
    E.Size += kScalarBytes[E.Form];
  } else if (IsTextKind(E.Kind)) {
    E.Text = V.StringRef();
    E.Form = TextForm(E.Text, E.Base);
    const auto Length = static_cast<std::uint32_t>(E.Text.size());
    // Tag, the length's varint, a base byte for the window form, then two bytes per character wide
    // or one narrow.
    E.Size += VarUIntSize(Length) + (E.Form == kWindow ? 1 : 0) + (E.Form == kWide ? 2 * E.Text.size() : E.Text.size());
  } else if (E.Kind == kBoxed) {
    E.Size += sizeof(Variant*);
  }
  return E;
}

// Box is the boxed value's own copy (made before the block changes, so nothing can fail here).
void Write(const TEncoding& E, Variant* Box, unsigned char* P) {
  *P++ = static_cast<unsigned char>(E.Kind | (E.Form << 5));
  // Writes the low kScalarBytes[Form] bytes of Bits; Read sign-extends them, or divides a decimal
  // back.
  if (IsScalarKind(E.Kind)) {
    std::memcpy(P, &E.Bits, kScalarBytes[E.Form]);  // little-endian: the low bytes
  } else if (IsTextKind(E.Kind)) {
    P = PutVarUInt(P, static_cast<std::uint32_t>(E.Text.size()));
    if (E.Form == kWide) {
      std::memcpy(P, E.Text.data(), 2 * E.Text.size());
      return;
    }
    if (E.Form == kWindow) *P++ = static_cast<unsigned char>(E.Base >> 7);
    // ASCII goes as is, and window characters as 0x80 plus their offset from the base, so the high
    // bit marks them for Text.
    for (char16_t C : E.Text) *P++ = static_cast<unsigned char>(C < 0x80 ? C : 0x80 + (C - E.Base));
  } else if (E.Kind == kBoxed) {
    std::memcpy(P, &Box, sizeof Box);
  }
}

// Reads the value at P; answers where the next one starts.
const unsigned char* Read(const unsigned char* P, TVarType& Type, std::uint8_t& Form,
                          std::uint16_t& Base, std::uint32_t& Length, const unsigned char*& Bytes,
                          std::int64_t& Bits) {
  // Only the outputs the kind uses are set: Bits for scalars; Length and Bytes for texts, plus
  // Base for the window form only; Bytes for a box.
  const std::uint8_t Tag = *P++;
  const std::uint8_t Kind = Tag & 31;
  Form = Tag >> 5;
  Type = Kind == kBoxed ? varVariant : kKindTypes[Kind];
  if (IsScalarKind(Kind)) {
    const std::size_t N = kScalarBytes[Form];
    Bits = 0;
    if (N > 0) {
      std::memcpy(&Bits, P, N);
      const int Shift = static_cast<int>(64 - 8 * N);
      // Sign-extends the N stored bytes; for eight bytes the shift would be zero and is skipped.
      if (Shift > 0) Bits = static_cast<std::int64_t>(static_cast<std::uint64_t>(Bits) << Shift) >> Shift;
      // The payload is digits * 16 + places. The arithmetic shift keeps a negative count of
      // digits' sign, and the low four bits stay the places. Raw 2001 gives 125 / 10^1 = 12.5,
      // returned as the double's bits.
      if (Form >= kDecimal3) Bits = DoubleBits(static_cast<double>(Bits >> 4) / kPow10[Bits & 15]);
    }
    return P + N;
  }
  if (IsTextKind(Kind)) {
    P = GetVarUInt(P, Length);
    if (Form == kWindow) Base = static_cast<std::uint16_t>(*P++ << 7);
    Bytes = P;
    return P + (Form == kWide ? 2 * std::size_t{Length} : Length);
  }
  if (Kind == kBoxed) {
    Bytes = P;
    return P + sizeof(Variant*);
  }
  return P;
}

// Where the value at P ends, from its tag and a text's length alone (Read decodes it too).
const unsigned char* Skip(const unsigned char* P) {
  const std::uint8_t Kind = *P & 31;
  const std::uint8_t Form = *P++ >> 5;
  if (IsScalarKind(Kind)) return P + kScalarBytes[Form];
  if (IsTextKind(Kind)) {
    std::uint32_t Length;
    P = GetVarUInt(P, Length);
    if (Form == kWindow) ++P;
    return P + (Form == kWide ? 2 * std::size_t{Length} : Length);
  }
  return Kind == kBoxed ? P + sizeof(Variant*) : P;
}

Variant* BoxAt(const unsigned char* P) {
  Variant* Box;
  std::memcpy(&Box, P, sizeof Box);
  return Box;
}

// A missing block counts as holding no values.
std::uint16_t BlockCount(const unsigned char* Block) {
  std::uint16_t N = 0;
  if (Block) std::memcpy(&N, Block, sizeof N);
  return N;
}

// Blocks come from malloc because Set grows them with realloc and sizes them with
// malloc_usable_size, and they are given back with free.
unsigned char* Allocate(std::size_t Size) {
  auto* P = static_cast<unsigned char*>(std::malloc(Size));
  if (!P) throw std::bad_alloc();
  return P;
}

}  // namespace

// --- TTextBufferZk -------------------------------------------------------------------------------

char16_t* TTextBufferZk::Reserve(std::size_t Length) {
  // A long text goes into the heap vector, which a later call may reallocate, so a view from an
  // earlier call on the same buffer must not be kept.
  if (Length <= sizeof FLocal / sizeof FLocal[0]) return FLocal;
  FHeap.resize(Length);
  return FHeap.data();
}

// --- TPackedValueZk ------------------------------------------------------------------------------

std::u16string_view TPackedValueZk::Text(TTextBufferZk& Buffer) const {
  char16_t* Chars = Buffer.Reserve(FLength);
  if (FForm == kWide) {
    std::memcpy(Chars, FBytes, 2 * std::size_t{FLength});
  } else {
    // Without a branch per character: mixed scripts would mispredict half of them.
    const auto Shift = static_cast<std::uint16_t>(FBase - 0x80);
    // Shift is the base less 0x80. A byte from 0x80 up makes -(B >> 7) all ones and adds Shift:
    // with base 0x0400, byte 0x94 becomes 0x0414. An ASCII byte adds nothing, so in the ASCII form
    // the base is never used.
    for (std::uint32_t I = 0; I < FLength; ++I) {
      const std::uint16_t B = FBytes[I];
      Chars[I] = static_cast<char16_t>(B + (static_cast<std::uint16_t>(-(B >> 7)) & Shift));
    }
  }
  return {Chars, FLength};
}

// Boxed values come back as a copy of the box. Texts are rebuilt and given their string type back.
// Scalars have their bits placed in the variant's data, a single from the low 32 bits only.
Variant TPackedValueZk::ToVariant() const {
  switch (FType) {
    case varNull: return Variant::MakeNull();
    case varEmpty: return Variant();
    case varVariant: return *BoxAt(FBytes);
    default: break;
  }
  if (IsString()) {
    TTextBufferZk Buffer;
    Variant V(Text(Buffer));
    V.SetStringType(FType);
    return V;
  }
  Variant::TData D;
  if (FType == varSingle) {
    const auto B = static_cast<std::uint32_t>(FBits);
    std::memcpy(&D.Single, &B, sizeof B);
  } else {
    std::memcpy(&D, &FBits, sizeof FBits);
  }
  return Variant::FromRaw(FType, D);
}

// --- TPackedValuesZk -----------------------------------------------------------------------------

namespace {
// Each null is a single kNull tag byte, so Count nulls take kHeader + Count bytes, the least any
// Count values can take.
void WriteNulls(unsigned char* Block, int Count) {
  const auto N = static_cast<std::uint16_t>(Count);
  std::memcpy(Block, &N, sizeof N);
  std::memset(Block + kHeader, kNull, static_cast<std::size_t>(Count));
}
// Marks a block lying in a caller's room by setting its low bit; such a block is never freed, and
// Unmarked strips the bit again.
unsigned char* Tagged(unsigned char* Block) {
  return reinterpret_cast<unsigned char*>(reinterpret_cast<std::uintptr_t>(Block) | 1);
}
}  // namespace

// The count is kept in 16 bits, so more than 0xFFFF fields is refused before anything is
// allocated.
TPackedValuesZk::TPackedValuesZk(int Count) {
  if (Count <= 0) return;
  if (Count > 0xFFFF) throw Exception(u"Too many fields in a record");
  FBlock = Allocate(kHeader + static_cast<std::size_t>(Count));
  WriteNulls(FBlock, Count);
}

// The room starts with kRoomOverhead bytes holding its capacity as a 16-bit number, capped at
// 0xFFFF, which RoomCapacity reads back; the block follows. A room too small for Count nulls is
// not used, and the block goes on the heap.
TPackedValuesZk::TPackedValuesZk(int Count, unsigned char* Room, std::size_t RoomBytes) {
  if (Count <= 0) return;
  if (Count > 0xFFFF) throw Exception(u"Too many fields in a record");
  const std::size_t Size = kHeader + static_cast<std::size_t>(Count);
  if (RoomBytes >= kRoomOverhead + Size) {
    const auto Capacity = static_cast<std::uint16_t>(std::min<std::size_t>(RoomBytes - kRoomOverhead, 0xFFFF));
    std::memcpy(Room, &Capacity, sizeof Capacity);
    FBlock = Tagged(Room + kRoomOverhead);
  } else {
    FBlock = Allocate(Size);
  }
  WriteNulls(Block(), Count);
}

// After the bytes are copied, CopyBoxes gives each boxed value a fresh copy, so two blocks never
// share a Variant.
TPackedValuesZk::TPackedValuesZk(const TPackedValuesZk& Other) {
  if (!Other.FBlock) return;
  const std::size_t Size = Other.ByteSize();
  FBlock = Allocate(Size);
  std::memcpy(FBlock, Other.Block(), Size);
  CopyBoxes();
}

TPackedValuesZk::TPackedValuesZk(const TPackedValuesZk& Other, unsigned char* Room, std::size_t RoomBytes) {
  if (!Other.FBlock) return;
  const std::size_t Size = Other.ByteSize();
  if (!PlaceInRoom(Other.Block(), Size, Room, RoomBytes)) {
    FBlock = Allocate(Size);
    std::memcpy(FBlock, Other.Block(), Size);
  }
  CopyBoxes();
}

// A heap block is handed over by pointer. A block in Other's room cannot leave that room, so it is
// copied to the heap and Other keeps an empty block there. Its boxes belong to this value now, so
// Other drops the block without deleting them.
TPackedValuesZk::TPackedValuesZk(TPackedValuesZk&& Other) {
  if (!Other.InRoom()) {
    FBlock = Other.FBlock;
    Other.FBlock = nullptr;
    return;
  }
  const std::size_t Size = Other.ByteSize();
  FBlock = Allocate(Size);
  std::memcpy(FBlock, Other.Block(), Size);
  Other.DropBlockKeepBoxes();
}

// Placed in the given room when it fits. Otherwise the plain move constructor builds the value,
// which is then move-assigned here.
TPackedValuesZk::TPackedValuesZk(TPackedValuesZk&& Other, unsigned char* Room, std::size_t RoomBytes) {
  if (!Other.FBlock) return;
  if (PlaceInRoom(Other.Block(), Other.ByteSize(), Room, RoomBytes)) {
    Other.DropBlockKeepBoxes();
    return;
  }
  *this = TPackedValuesZk(std::move(Other));
}

// Boxed values are the block's own: after its bytes were copied, each copy gets its own.
void TPackedValuesZk::CopyBoxes() {
  unsigned char* P = Block() + kHeader;
  for (int I = 0, N = Count(); I < N; ++I) {
    if ((*P & 31) == kBoxed) {
      Variant* Box = new Variant(*BoxAt(P + 1));
      std::memcpy(P + 1, &Box, sizeof Box);
    }
    P = const_cast<unsigned char*>(Skip(P));
  }
}

// memmove copes with Bytes overlapping the room. The capacity test also turns away a block larger
// than the capped 0xFFFF capacity can record.
bool TPackedValuesZk::PlaceInRoom(const unsigned char* Bytes, std::size_t Size, unsigned char* Room,
                                  std::size_t RoomBytes) {
  if (!Room || RoomBytes < kRoomOverhead + Size) return false;
  const auto Capacity = static_cast<std::uint16_t>(std::min<std::size_t>(RoomBytes - kRoomOverhead, 0xFFFF));
  if (Capacity < Size) return false;
  std::memcpy(Room, &Capacity, sizeof Capacity);
  std::memmove(Room + kRoomOverhead, Bytes, Size);
  FBlock = Tagged(Room + kRoomOverhead);
  return true;
}

std::size_t TPackedValuesZk::RoomCapacity() const {
  std::uint16_t Capacity;
  std::memcpy(&Capacity, Block() - kRoomOverhead, sizeof Capacity);
  return Capacity;
}

// Gives up the block without deleting its boxes, once they have passed to another block. In a room
// the count is set to zero, so later walks read no values; a heap block is freed.
void TPackedValuesZk::DropBlockKeepBoxes() {
  if (InRoom()) {
    const std::uint16_t Zero = 0;
    std::memcpy(Block(), &Zero, sizeof Zero);  // an empty block stays in the room
  } else {
    std::free(FBlock);
    FBlock = nullptr;
  }
}

// Copies, then move-assigns, so a failing allocation or box copy leaves this value as it was.
TPackedValuesZk& TPackedValuesZk::operator=(const TPackedValuesZk& Other) {
  if (this != &Other) *this = TPackedValuesZk(Other);
  return *this;
}

// When this block sits in a room large enough, Other's bytes move into it and the room is kept; an
// Other without a block leaves an empty block there. Otherwise this value takes Other's heap
// block, or a heap copy of Other's room block. That copy is made before this value's boxes are
// released, so a failing allocation changes nothing.
TPackedValuesZk& TPackedValuesZk::operator=(TPackedValuesZk&& Other) {
  if (this == &Other) return *this;
  const std::size_t Size = Other.ByteSize();
  if (InRoom() && Size <= RoomCapacity()) {
    ReleaseBoxes();
    if (Other.FBlock) {
      std::memmove(Block(), Other.Block(), Size);
    } else {
      const std::uint16_t Zero = 0;
      std::memcpy(Block(), &Zero, sizeof Zero);
    }
    Other.DropBlockKeepBoxes();
    return *this;
  }
  unsigned char* Taken;
  if (Other.InRoom()) {
    Taken = Allocate(Size);
    std::memcpy(Taken, Other.Block(), Size);
    Other.DropBlockKeepBoxes();
  } else {
    Taken = Other.FBlock;
    Other.FBlock = nullptr;
  }
  ReleaseBoxes();
  if (!InRoom()) std::free(FBlock);
  FBlock = Taken;
  return *this;
}

TPackedValuesZk::~TPackedValuesZk() {
  ReleaseBoxes();
  if (!InRoom()) std::free(FBlock);
}

// Afterwards the block's bytes still name the deleted boxes, so callers rewrite or drop the block
// next.
void TPackedValuesZk::ReleaseBoxes() {
  if (!FBlock) return;
  const unsigned char* P = Block() + kHeader;
  for (int I = 0, N = Count(); I < N; ++I) {
    if ((*P & 31) == kBoxed) delete BoxAt(P + 1);
    P = Skip(P);
  }
}

// Takes the block pointer as stored, low bit included, and leaves its boxes alone.
void TPackedValuesZk::FreeUnboxed(unsigned char* MarkedBlock) {
  if (!InRoom(MarkedBlock)) std::free(MarkedBlock);
}

// True for every type KindOf gives no kind of its own: the values stored as a heap copy.
bool TPackedValuesZk::Boxes(const Variant& Value) { return KindOf(Value.VType()) == kBoxed; }

bool TPackedValuesZk::HoldsBoxes() const {
  if (!FBlock) return false;
  const unsigned char* P = Block() + kHeader;
  for (int I = 0, N = Count(); I < N; ++I) {
    if ((*P & 31) == kBoxed) return true;
    P = Skip(P);
  }
  return false;
}

// Each value takes at least its tag byte, so Count nulls always fit in the block's present bytes
// and are written in place.
void TPackedValuesZk::ClearValues() {
  if (!FBlock) return;
  ReleaseBoxes();
  WriteNulls(Block(), Count());
}

namespace {
const unsigned char* Unmarked(const unsigned char* MarkedBlock) {
  return reinterpret_cast<const unsigned char*>(reinterpret_cast<std::uintptr_t>(MarkedBlock) & ~std::uintptr_t{1});
}
}  // namespace

// The static forms take the block pointer as stored and strip the room bit first.
int TPackedValuesZk::CountOf(const unsigned char* MarkedBlock) { return BlockCount(Unmarked(MarkedBlock)); }

// The size is not stored; it is found by skipping over every value, one pass over the block.
std::size_t TPackedValuesZk::ByteSize() const {
  if (!FBlock) return 0;
  const unsigned char* B = Block();
  const unsigned char* P = B + kHeader;
  for (int I = 0, N = Count(); I < N; ++I) P = Skip(P);
  return static_cast<std::size_t>(P - B);
}

// Start and end offsets of value Index from the block's start. Index is not checked and must lie
// below Count().
std::pair<std::size_t, std::size_t> TPackedValuesZk::Span(int Index) const {
  const unsigned char* B = Block();
  const unsigned char* P = B + kHeader;
  for (int I = 0; I < Index; ++I) P = Skip(P);
  return {static_cast<std::size_t>(P - B), static_cast<std::size_t>(Skip(P) - B)};
}

// Walks to value Index without checking it; the result points into the block and holds only while
// the block is unchanged.
TPackedValueZk TPackedValuesZk::AtOf(const unsigned char* MarkedBlock, int Index) {
  const unsigned char* P = Unmarked(MarkedBlock) + kHeader;
  for (int I = 0; I < Index; ++I) P = Skip(P);
  TPackedValueZk V;
  Read(P, V.FType, V.FForm, V.FBase, V.FLength, V.FBytes, V.FBits);
  return V;
}

namespace {
[[noreturn]] void OutOfValues(int Index) {
  throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

}  // namespace

Variant TPackedValuesZk::VariantOf(const unsigned char* MarkedBlock, int Index) {
  const unsigned char* P = Unmarked(MarkedBlock);
  // Unlike AtOf, the index is checked against the stored count.
  if (Index < 0 || Index >= BlockCount(P)) OutOfValues(Index);
  P += kHeader;
  for (int I = 0; I < Index; ++I) P = Skip(P);
  const std::uint8_t Kind = *P & 31;
  TPackedValueZk V;
  Read(P, V.FType, V.FForm, V.FBase, V.FLength, V.FBytes, V.FBits);
  // An integer kind's bits, as Read gives them, are the variant's value: no value in between.
  if ((Kind == kInteger || Kind == kSmallint) && V.FForm < kDecimal3) {
    Variant::TData D;
    std::memcpy(&D, &V.FBits, sizeof V.FBits);
    return Variant::FromRaw(kKindTypes[Kind], D);
  }
  return V.ToVariant();
}

// The encoding and any box are made before the block is touched, so a failing allocation leaves
// the old value in place. A value of the same size is written over the old one; otherwise the
// values after it are moved. Index is not checked.
void TPackedValuesZk::Set(int Index, const Variant& Value) {
  const TEncoding E = Encoding(Value);
  std::unique_ptr<Variant> Box(E.Kind == kBoxed ? new Variant(Value) : nullptr);
  unsigned char* B = Block();
  const auto [Start, End] = Span(Index);
  Variant* OldBox = (B[Start] & 31) == kBoxed ? BoxAt(B + Start + 1) : nullptr;
  if (E.Size == End - Start) {
    delete OldBox;
    Write(E, Box.release(), B + Start);
    return;
  }
  // The block is resized in place where its room or the allocator allows (a record being
  // filled value by value grows at the end of the heap), the values after this one moved along.
  const unsigned char* Last = B + End;
  // Finds the end of the used bytes by skipping the values after this one.
  for (int I = Index + 1, N = Count(); I < N; ++I) Last = Skip(Last);
  const std::size_t Size = static_cast<std::size_t>(Last - B), NewSize = Size - (End - Start) + E.Size;
  const bool Room = InRoom();
  unsigned char* Target = B;
  const unsigned char* Rest = B + End;  // the values after this one
  if (NewSize > Size && NewSize > (Room ? RoomCapacity() : malloc_usable_size(B))) {
    // Growing out of the block: nothing has changed if the allocation fails.
    if (Room) {
      // A block in a room moves to a new heap block. The bytes before the value are copied here,
      // and the values after it are still read from the room through Rest.
      Target = Allocate(NewSize);
      std::memcpy(Target, B, Start);
    } else {
      // realloc keeps the bytes but may move them, so Rest is taken again from the new address.
      Target = static_cast<unsigned char*>(std::realloc(B, NewSize));
      if (!Target) throw std::bad_alloc();
      Rest = Target + End;
    }
    FBlock = Target;
  }
  // The values after this one move before Write, so a value growing in place does not overwrite
  // them.
  if (Target + Start + E.Size != Rest) std::memmove(Target + Start + E.Size, Rest, Size - End);
  // The old box is deleted only now, once any allocation has succeeded.
  delete OldBox;
  Write(E, Box.release(), Target + Start);
}

// Fills the fields never appended with nulls and places the bytes in the room or on the heap. It
// resets the appender without deleting boxes, since the block owns them now, and the appender can
// build the next record.
TPackedValuesZk::TPackedValuesZk(TPackedValuesAppenderZk& Source, unsigned char* Room, std::size_t RoomBytes) {
  if (Source.FCount == 0) return;
  Source.SkipTo(Source.FCount);
  const unsigned char* Bytes = Source.FBytes.data();
  if (!PlaceInRoom(Bytes, Source.FSize, Room, RoomBytes)) {
    FBlock = Allocate(Source.FSize);
    std::memcpy(FBlock, Bytes, Source.FSize);
  }
  Source.Restart(false);  // the boxes are this block's now
}

// --- TPackedValuesAppenderZk ---------------------------------------------------------------------

TPackedValuesAppenderZk::TPackedValuesAppenderZk(int Count) : FCount(std::max(Count, 0)) {
  if (Count > 0xFFFF) throw Exception(u"Too many fields in a record");
  // Starts with 16 bytes per field; Reserve grows past that.
  FBytes.resize(kHeader + 16 * static_cast<std::size_t>(FCount));
  Restart(false);
}

TPackedValuesAppenderZk::~TPackedValuesAppenderZk() { Restart(true); }

// With DeleteBoxes, the boxes of the values written so far are deleted; without it, they are left
// to the block that took the bytes. Either way the appender restarts at field 0 with only the
// count written.
void TPackedValuesAppenderZk::Restart(bool DeleteBoxes) {
  if (DeleteBoxes && FHasBoxes) {
    const unsigned char* P = FBytes.data() + kHeader;
    for (int I = 0; I < FNext; ++I) {
      if ((*P & 31) == kBoxed) delete BoxAt(P + 1);
      P = Skip(P);
    }
  }
  FHasBoxes = false;
  FNext = 0;
  FSize = kHeader;
  const auto N = static_cast<std::uint16_t>(FCount);
  std::memcpy(FBytes.data(), &N, sizeof N);
}

unsigned char* TPackedValuesAppenderZk::Reserve(std::size_t Bytes) {
  // Grows to twice the need, so a record filled value by value reallocates only a few times. The
  // pointer answered is lost at the next growth, so callers write through FBytes.data()
  // afterwards.
  if (FSize + Bytes > FBytes.size()) FBytes.resize(2 * (FSize + Bytes));
  return FBytes.data() + FSize;
}

void TPackedValuesAppenderZk::SkipTo(int Index) {
  // An Index already reached writes nothing; otherwise a null goes in for each field skipped.
  if (Index <= FNext) return;
  const auto Nulls = static_cast<std::size_t>(Index - FNext);
  std::memset(Reserve(Nulls), kNull, Nulls);
  FSize += Nulls;
  FNext = Index;
}

void TPackedValuesAppenderZk::Append(int Index, const Variant& Value) {
  // Fields must come in rising order: an Index below the next field, or past the count, raises.
  // Skipped fields become nulls.
  if (Index < FNext || Index >= FCount) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  if (Value.IsString()) return AppendText(Index, KindOf(Value.VType()), Value.StringRef());
  const TEncoding E = Encoding(Value);
  std::unique_ptr<Variant> Box(E.Kind == kBoxed ? new Variant(Value) : nullptr);
  // The whole need, gap nulls plus the value, is reserved at once, so SkipTo's own Reserve never
  // grows the vector.
  Reserve(static_cast<std::size_t>(Index - FNext) + E.Size);  // nothing changes if this fails
  SkipTo(Index);
  Write(E, Box.get(), FBytes.data() + FSize);
  if (Box) FHasBoxes = true;
  // Released only once FHasBoxes records it, so Restart or the destructor deletes it if no block
  // takes the record.
  Box.release();
  FSize += E.Size;
  FNext = Index + 1;
}

void TPackedValuesAppenderZk::AppendText(int Index, TVarType Type, std::u16string_view Text) {
  if (Index < FNext || Index >= FCount) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  AppendText(Index, KindOf(Type), Text);
}

// A text in the form Write gives it, worked out while its characters are written narrow (one
// pass instead of a look for the form and then a write); written again wide if it has no
// narrow form.
void TPackedValuesAppenderZk::AppendText(int Index, std::uint8_t Kind, std::u16string_view Text) {
  const std::size_t Length = Text.size();
  const auto Length32 = static_cast<std::uint32_t>(Length);
  // Reserves the worst case: gap nulls, tag and base byte, the length's varint and two bytes per
  // character.
  Reserve(static_cast<std::size_t>(Index - FNext) + 2 + VarUIntSize(Length32) + 2 * Length);
  SkipTo(Index);
  unsigned char* const Start = FBytes.data() + FSize;
  unsigned char* const P = PutVarUInt(Start + 1, Length32);
  // Narrow bytes start one byte past the length, leaving space for a window's base byte; the ASCII
  // form slides them back.
  unsigned char* const Chars = P + 1;  // behind a window's base byte
  std::uint16_t Base = 0;
  bool Window = false;
  std::size_t I = 0;
  for (; I < Length; ++I) {
    const char16_t C = Text[I];
    if (C < 0x80) {
      Chars[I] = static_cast<unsigned char>(C);
      continue;
    }
    if (!Window) {
      if (C >= 0x8000) break;
      Base = static_cast<std::uint16_t>(C & ~0x7F);
      Window = true;
    } else if (C < Base || C >= Base + 0x80) {
      break;
    }
    Chars[I] = static_cast<unsigned char>(0x80 + (C - Base));
  }
  std::uint8_t Form;
  unsigned char* End;
  // A text with no narrow form is copied wide over the narrow bytes already written. For "abc",
  // the tag and a length of 3 are followed by 'a' 'b' 'c' moved down to follow the length: 5 bytes
  // in all.
  if (I < Length) {
    Form = kWide;
    std::memcpy(P, Text.data(), 2 * Length);
    End = P + 2 * Length;
  } else if (Window) {
    Form = kWindow;
    *P = static_cast<unsigned char>(Base >> 7);
    End = Chars + Length;
  } else {
    Form = kAscii;
    std::memmove(P, Chars, Length);
    End = P + Length;
  }
  *Start = static_cast<unsigned char>(Kind | (Form << 5));
  FSize = static_cast<std::size_t>(End - FBytes.data());
  FNext = Index + 1;
}

// Room overhead, the bytes written so far, and one null byte for each field not yet appended, as
// the constructor taking the appender fills them; 0 with no fields.
std::size_t TPackedValuesAppenderZk::RoomNeeded() const {
  return FCount == 0 ? 0 : TPackedValuesZk::kRoomOverhead + FSize + static_cast<std::size_t>(FCount - FNext);
}

// --- comparison ----------------------------------------------------------------------------------

namespace {
// Types whose stored bits are compared directly as signed 64-bit integers when both values have
// the same type.
bool IsPlainInteger(TVarType T) {
  switch (T) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varCurrency:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Missing values sort first and equal each other. Case-insensitive text results become -1, 0 or 1.
// Case-sensitive ties are broken ordinally, so texts the locale calls equal still get a fixed
// order. Same-typed integers, doubles and dates compare without building variants when case
// matters; the rest, NaN included, go to the Variant overload.
int CompareOrderValues(const TPackedValueZk& V1, const TPackedValueZk& V2, bool CaseInsensitive) {
  if (V1.IsNone()) return V2.IsNone() ? 0 : -1;
  if (V2.IsNone()) return 1;
  if (V1.IsString() && V2.IsString()) {
    TTextBufferZk B1, B2;
    const std::u16string_view S1 = V1.Text(B1), S2 = V2.Text(B2);
    if (CaseInsensitive) {
      const int C = AnsiCompareText(S1, S2);
      return C == 0 ? 0 : C < 0 ? -1 : 1;
    }
    const int C = AnsiCompareStr(S1, S2);
    return C != 0 ? C : CompareStr(S1, S2);
  }
  if (!CaseInsensitive && V1.VType() == V2.VType()) {
    if (IsPlainInteger(V1.VType())) return V1.Bits() < V2.Bits() ? -1 : V1.Bits() > V2.Bits() ? 1 : 0;
    if (V1.VType() == varDouble || V1.VType() == varDate) {
      double A, B;
      const std::int64_t BA = V1.Bits(), BB = V2.Bits();
      std::memcpy(&A, &BA, sizeof A);
      std::memcpy(&B, &BB, sizeof B);
      if (!std::isnan(A) && !std::isnan(B)) return A < B ? -1 : A > B ? 1 : 0;
    }
  }
  return CompareOrderValues(V1.ToVariant(), V2.ToVariant(), CaseInsensitive);
}
