// vqrXML.cpp - the report engine's XML dialect: items, reader, writer, document, value codes.
//
// The text format:
//
//   <?xml version="1.0" encoding="utf-8" standalone="no"?>      header (old format: version
//                                                                "1.0" and no standalone=)
//   <name attr-text/>                no children, empty Value
//   <name attr-text>children</name>  children
//   <name attr-text>Value</name>     no children, a Value (never read back)
//
//   name          8-bit code page (1251)
//   attr-text     the item's Text in UTF-8 (8-bit code page in the old format), preceded by
//                 one blank unless it begins with one; an unloadable item appends ` ld="0"`
//   indentation   with AutoIndent every line ends with CR LF and elements are indented by
//                 2 x depth blanks; without it there are no line breaks at all
//   comments      <!-- ... --> wherever a tag may stand; text between tags is ignored
#include "report/core/vqrXML.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Utf.h"
#include "platform/rtl/Variant.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXMLItemPool.h"

namespace {

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";
const char16_t kInvalidFormat[] = u"Invalid file format";
// Elements open at once while reading. Reports nest a few dozen levels; the limit keeps the
// recursive reader, writer and serializer far inside an 8 MB stack, sanitizers included.
constexpr int kMaxDepth = 1000;

// Line feed, carriage return, '"', '&', '<' and '>': all below 64, so one bit mask tells them.
bool IsEncodedChar(Char C) {
  constexpr std::uint64_t kEncoded = (1ull << 10) | (1ull << 13) | (1ull << u'"') |
                                     (1ull << u'&') | (1ull << u'<') | (1ull << u'>');
  return C < 64 && ((kEncoded >> C) & 1);
}

// The index of the first character from I on that is written as a reference (S.size() when
// none is). Texts are mostly plain: with the run's shortcuts on, eight characters are looked
// at in one go.
std::size_t NextEncodedChar(std::u16string_view S, std::size_t I) {
#if defined(__SSE2__)
  if (S.size() - I >= 8 && vqrFastPaths()) {
    const __m128i Lf = _mm_set1_epi16(10), Cr = _mm_set1_epi16(13), Quote = _mm_set1_epi16(u'"'),
                  Amp = _mm_set1_epi16(u'&'), Lt = _mm_set1_epi16(u'<'), Gt = _mm_set1_epi16(u'>');
    for (; I + 8 <= S.size(); I += 8) {
      const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(S.data() + I));
      const __m128i Hit = _mm_or_si128(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(V, Lf), _mm_cmpeq_epi16(V, Cr)),
                       _mm_or_si128(_mm_cmpeq_epi16(V, Quote), _mm_cmpeq_epi16(V, Amp))),
          _mm_or_si128(_mm_cmpeq_epi16(V, Lt), _mm_cmpeq_epi16(V, Gt)));
      if (const int Mask = _mm_movemask_epi8(Hit))
        return I + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(Mask)) / 2);
    }
  }
#endif
  while (I < S.size() && !IsEncodedChar(S[I])) ++I;
  return I;
}

bool StartsAt(std::u16string_view S, std::size_t Index, std::u16string_view What) {
  return S.substr(std::min(Index, S.size())).starts_with(What);
}

void AppendReference(String& Out, unsigned Code) {
  char Digits[12];
  const char* End = std::to_chars(Digits, Digits + sizeof Digits, Code).ptr;
  Out += u"&#";
  for (const char* D = Digits; D < End; ++D) Out += static_cast<Char>(*D);
  Out += u';';
}

void AppendCodePoint(String& Out, Int64 Code) {
  if (Code < 0 || Code > 0x10FFFF) {
    Out += u'\xFFFD';
  } else if (Code > 0xFFFF) {
    Code -= 0x10000;
    Out += static_cast<Char>(0xD800 + (Code >> 10));
    Out += static_cast<Char>(0xDC00 + (Code & 0x3FF));
  } else {
    Out += static_cast<Char>(Code);
  }
}

// Decodes the numeric reference at Index ("&#"); false when it is not terminated inside the
// text, which leaves the ampersand as it stands. Digits that do not make a number raise the
// platform's conversion error.
bool DecodeNumericReference(std::u16string_view S, std::size_t& Index, String& Out) {
  std::size_t Semicolon = S.find(u';', Index + 2);
  if (Semicolon == std::u16string_view::npos) return false;
  std::u16string_view Digits = S.substr(Index + 2, Semicolon - Index - 2);
  bool AllDigits = !Digits.empty() && Digits.size() <= 9 &&
                   std::all_of(Digits.begin(), Digits.end(),
                               [](Char C) { return C >= u'0' && C <= u'9'; });
  // Up to nine plain digits, the written form, are summed here; anything else goes through
  // the platform's conversion and its error.
  Int64 Code = 0;
  if (AllDigits)
    for (Char C : Digits) Code = Code * 10 + (C - u'0');
  else
    Code = StrToInt(String(Digits));
  AppendCodePoint(Out, Code);
  Index = Semicolon + 1;
  return true;
}

// Where Text holds the unloadable marker ` ld="0"` (the name in any case), or npos.
std::size_t FindUnloadableMarker(std::u16string_view Text) {
  constexpr std::u16string_view kValue = u"=\"0\"";
  for (std::size_t P = Text.find(kValue); P != std::u16string_view::npos; P = Text.find(kValue, P + 1))
    if (P >= 3 && Text[P - 3] == u' ' && (Text[P - 2] | 0x20) == u'l' && (Text[P - 1] | 0x20) == u'd')
      return P - 3;
  return std::u16string_view::npos;
}

// The closing tag of element Name: "/" and the name, case ignored. The same text, the usual
// case, is found without the collation.
bool IsClosingTag(std::u16string_view Closing, std::u16string_view Name) {
  if (Closing.empty() || Closing[0] != u'/') return false;
  Closing.remove_prefix(1);
  if (Closing == Name) return true;
  return AnsiSameText(Closing, Name);
}

}  // namespace

// --- Values ---------------------------------------------------------------------------------

String EncodeXMLValue(const String& Str) {
  String Out;
  Out.reserve(Str.size() + 8);
  AppendEncodedXMLValue(Out, Str);
  return Out;
}

void AppendEncodedXMLValue(String& Out, std::u16string_view Str) {
  std::size_t I = 0;
  while (I < Str.size()) {
    // The characters that stay as they are go in whole runs.
    const std::size_t Start = I;
    I = NextEncodedChar(Str, I);
    Out.append(Str.substr(Start, I - Start));
    if (I == Str.size()) break;
    if (Str[I] == u'&' && StartsAt(Str, I + 1, u"quot;")) {
      Out += u"&#34;";
      I += 6;
    } else {
      AppendReference(Out, Str[I]);
      ++I;
    }
  }
}

String DecodeXMLValue(std::u16string_view Str) {
  if (Str.find(u'&') == std::u16string_view::npos) return String(Str);
  String Out;
  Out.reserve(Str.size());
  std::size_t I = 0;
  while (I < Str.size()) {
    // The plain run up to the next reference is copied in one piece.
    const std::size_t Amp = Str.find(u'&', I);
    if (Amp == std::u16string_view::npos) {
      Out.append(Str.substr(I));
      break;
    }
    Out.append(Str.substr(I, Amp - I));
    I = Amp;
    // The shortest numeric reference, &#n;, must still fit.
    if (I + 3 < Str.size() && Str[I + 1] == u'#' && DecodeNumericReference(Str, I, Out))
      continue;
    struct TEntity {
      std::u16string_view Name;
      Char Value;
    };
    static const TEntity kEntities[] = {
        {u"quot;", u'"'}, {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}};
    bool Found = false;
    for (const TEntity& E : kEntities)
      if (StartsAt(Str, I + 1, E.Name)) {
        Out += E.Value;
        I += 1 + E.Name.size();
        Found = true;
        break;
      }
    if (!Found) {
      Out += u'&';
      ++I;
    }
  }
  return Out;
}

String VariantToXMLText(const Variant& Value) {
  switch (Value.VType()) {
    case varSmallint:
    case varInteger:
    case varByte:
      return IntToStr(Value.AsInteger());
    case varSingle:
    case varDouble:
    case varCurrency:
      return FloatToStr(Value.AsDouble());
    case varDate:
      return DateToStr(Value.AsDateTime());
    case varOleStr:
    case varString:
    case varUString:
      return EncodeXMLValue(Value.AsString());
    case varBoolean:
      return Value.AsBoolean() ? u"1" : u"0";
    default:
      return {};
  }
}

// --- TvqrXMLItem ----------------------------------------------------------------------------

namespace {

// Set once the thread's kept items are freed: items dropped later (a document cleared while
// statics are destroyed) are freed at once.
thread_local bool DroppedClosed = false;

// Items dropped by Clear, emptied, their texts and child lists keeping their storage; chained
// through their Data.
struct TDroppedItems {
  static constexpr std::size_t Limit = 1 << 16;
  TvqrXMLItem* First = nullptr;
  std::size_t Count = 0;
  ~TDroppedItems() {
    DroppedClosed = true;
    while (TvqrXMLItem* Item = First) {
      First = static_cast<TvqrXMLItem*>(Item->Data());
      delete Item;
    }
  }
};

thread_local TDroppedItems Dropped;

}  // namespace

void* TvqrXMLItem::operator new(std::size_t Size) { return TvqrXMLItemPool::Allocate(Size); }

void TvqrXMLItem::operator delete(void* Item, std::size_t Size) {
  TvqrXMLItemPool::Free(Item, Size);
}

const String& TvqrXMLItem::NoValue() {
  static const String Empty;
  return Empty;
}

TvqrXMLItem::~TvqrXMLItem() {
  for (TvqrXMLItem* Item : FItems) {
    Item->FParent = nullptr;
    delete Item;
  }
  if (FParent) FParent->Unhook(this);
}

void TvqrXMLItem::Unhook(TvqrXMLItem* Child) {
  // Items are mostly taken off the end: search from there.
  auto It = std::find(FItems.rbegin(), FItems.rend(), Child);
  if (It != FItems.rend()) FItems.erase(std::next(It).base());
  Child->FParent = nullptr;
}

void TvqrXMLItem::Recycle() {
  for (TvqrXMLItem* Item : FItems) {
    Item->FParent = nullptr;
    Item->Recycle();
  }
  FItems.clear();
  if (DroppedClosed || Dropped.Count >= TDroppedItems::Limit) {
    delete this;
    return;
  }
  FName.clear();
  FText.clear();
  FModified = false;
  FLoaded = true;
  FUnloadable = false;
  if (FRare) *FRare = TRare();
  FData = Dropped.First;
  Dropped.First = this;
  ++Dropped.Count;
}

void TvqrXMLItem::Clear() {
  std::vector<TvqrXMLItem*> Items;
  Items.swap(FItems);
  for (TvqrXMLItem* Item : Items) {
    Item->FParent = nullptr;
    Item->Recycle();
  }
  // The list keeps its storage for the children to come.
  Items.clear();
  FItems.swap(Items);
  if (FUnloadable) FLoaded = false;
}

void TvqrXMLItem::Drop(TvqrXMLItem* Item) {
  if (Item->FParent) Item->FParent->Unhook(Item);
  Item->Recycle();
}

TvqrXMLItem* TvqrXMLItem::Add() {
  TvqrXMLItem* Item;
  if (DroppedClosed || !Dropped.First) {
    Item = new TvqrXMLItem;
  } else {
    Item = Dropped.First;
    Dropped.First = static_cast<TvqrXMLItem*>(Item->FData);
    --Dropped.Count;
    Item->FData = nullptr;
  }
  // A new or dropped item has no parent to leave: appended as it is.
  FItems.push_back(Item);
  Item->FParent = this;
  return Item;
}

void TvqrXMLItem::AddItem(TvqrXMLItem* Item) { InsertItem(Count(), Item); }

void TvqrXMLItem::InsertItem(int Index, TvqrXMLItem* Item) {
  if (Item->FParent) Item->FParent->Unhook(Item);
  Index = std::clamp(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

int TvqrXMLItem::Find(const String& AName) const {
  for (int I = 0; I < Count(); ++I) {
    const String& Name = FItems[static_cast<std::size_t>(I)]->FName;
    // Names are nearly always asked for as they are written: that needs no case folding.
    if (Name == AName || AnsiSameText(Name, AName)) return I;
  }
  return -1;
}

TvqrXMLItem* TvqrXMLItem::FindItem(const String& AName) {
  int I = Find(AName);
  if (I >= 0) return Items(I);
  TvqrXMLItem* Item = Add();
  Item->FName = AName;
  return Item;
}

int TvqrXMLItem::IndexOf(const TvqrXMLItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

TvqrXMLItem* TvqrXMLItem::Root() {
  TvqrXMLItem* Item = this;
  while (Item->FParent) Item = Item->FParent;
  return Item;
}

namespace {

// Position in Text of the first character of attribute Name, or npos. The leading blank of
// the search makes a name match only at the start or after a blank.
// Attribute names are ASCII: they are compared with ASCII case folding in place, so a name
// is found without an upper-cased copy of the text (whose full case mapping may also change
// the length, as for ß, and shift the position found).
std::size_t FindAttribute(std::u16string_view Text, const String& Name) {
  auto IsAscii = [](Char C) { return C < 0x80; };
  if (!std::all_of(Name.begin(), Name.end(), IsAscii)) {
    String Haystack = AnsiUpperCase(String(u" ") + String(Text));
    String Needle = AnsiUpperCase(u" " + Name + u"=\"");
    return Haystack.find(Needle);
  }
  auto Fold = [](Char C) { return C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C; };
  const std::size_t Length = Name.size() + 2;
  for (std::size_t P = 0; P + Length <= Text.size(); ++P) {
    if (P > 0 && Text[P - 1] != u' ') continue;
    std::size_t I = 0;
    while (I < Name.size() && Fold(Text[P + I]) == Fold(Name[I])) ++I;
    if (I == Name.size() && Text[P + I] == u'=' && Text[P + I + 1] == u'"') return P;
  }
  return String::npos;
}

}  // namespace

String XMLAttribute(std::u16string_view Text, const String& Name) {
  std::size_t P = FindAttribute(Text, Name);
  if (P == String::npos) return {};
  std::size_t Start = P + Name.size() + 2;
  std::size_t End = Text.find(u'"', Start);
  if (End == String::npos) End = Text.size();
  return DecodeXMLValue(Text.substr(Start, End - Start));
}

String TvqrXMLItem::Prop(const String& AName) const { return XMLAttribute(FText, AName); }

bool TvqrXMLItem::PropExists(const String& AName) const {
  return FindAttribute(FText, AName) != String::npos;
}

void TvqrXMLItem::SetProp(const String& AName, const String& Value) {
  std::size_t P = FindAttribute(FText, AName);
  if (P != String::npos) {
    std::size_t End = FText.find(u'"', P + AName.size() + 2);
    End = End == String::npos ? FText.size() : End + 1;
    FText.erase(P, End - P);
  } else {
    P = FText.size();
  }
  String Pair = AName + u"=\"" + EncodeXMLValue(Value) + u"\"";
  if (P > 0 && FText[P - 1] != u' ') Pair.insert(Pair.begin(), u' ');
  FText.insert(P, Pair);
}

void TvqrXMLItem::DeleteProp(const String& AName) {
  if (!PropExists(AName)) return;
  SetProp(AName, {});
  std::size_t P = FindAttribute(FText, AName);
  FText.erase(P, std::min(FText.size() - P, AName.size() + 4));
}

// --- TvqrXMLReader --------------------------------------------------------------------------

TvqrXMLReader::TvqrXMLReader(TStream* Stream) : FStream(Stream) {
  FPosition = Stream->Position();
  FSize = Stream->Size();
}

TvqrXMLReader::~TvqrXMLReader() { FStream->SetPosition(FPosition); }

void TvqrXMLReader::SetPosition(Int64 Value) {
  FStream->SetPosition(Value);
  FPosition = Value;
  FBufPos = FBufEnd = 0;
}

void TvqrXMLReader::RaiseException() const { throw TvqrInvalidXMLException(kInvalidFormat); }

bool TvqrXMLReader::ReadChar(char& C) {
  if (FBufPos >= FBufEnd) {
    FBufEnd = static_cast<int>(FStream->Read(FBuffer, sizeof FBuffer));
    FBufPos = 0;
    if (FBufEnd <= 0) {
      FBufEnd = 0;
      return false;
    }
  }
  C = FBuffer[FBufPos++];
  ++FPosition;
  return true;
}

void TvqrXMLReader::SkipComment() {
  char Prev1 = 0, Prev2 = 0, C = 0;
  for (;;) {
    if (!ReadChar(C)) RaiseException();
    if (C == '>' && Prev1 == '-' && Prev2 == '-') return;
    Prev2 = Prev1;
    Prev1 = C;
  }
}

namespace {

// The first '<' or '>' in [Begin, End), or End.
const char* NextBracket(const char* Begin, const char* End) {
  auto Find = [Begin](char C, const char* Until) {
    return static_cast<const char*>(std::memchr(Begin, C, static_cast<std::size_t>(Until - Begin)));
  };
  const char* Close = Find('>', End);
  const char* Limit = Close ? Close : End;
  const char* Open = Find('<', Limit);
  return Open ? Open : Limit;
}

}  // namespace

// The bytes between < and >, comments skipped; false at the end of the stream outside a tag.
bool TvqrXMLReader::ReadTagBytes(std::string& Tag) {
  for (;;) {
    char C = 0;
    do {
      if (!ReadChar(C)) return false;
    } while (C != '<');
    Tag.clear();
    for (;;) {
      // Whole runs of the buffer up to the next bracket are copied at once; the brackets are
      // searched with memchr, which tests many bytes per step.
      const char* Begin = FBuffer + FBufPos;
      const char* End = FBuffer + FBufEnd;
      const char* Stop = NextBracket(Begin, End);
      Tag.append(Begin, Stop);
      FBufPos += static_cast<int>(Stop - Begin);
      FPosition += Stop - Begin;
      if (!ReadChar(C)) RaiseException();
      if (C == '>') break;
      if (C == '<') {
        // A comment may hold any character: one begun is skipped to its end.
        if (Tag.compare(0, 3, "!--") != 0) RaiseException();
        break;
      }
      Tag += C;
    }
    if (Tag.compare(0, 3, "!--") != 0) return true;
    if (C == '<') {
      SkipComment();
      continue;
    }
    bool Closed = Tag.size() >= 5 && Tag.compare(Tag.size() - 2, 2, "--") == 0;
    if (!Closed) SkipComment();
  }
}

bool TvqrXMLReader::ReadTag(String& Name, String& Text) {
  Name.clear();
  Text.clear();
  std::string& Tag = FTag;
  if (!ReadTagBytes(Tag)) return false;
  if (!Tag.empty() && Tag.back() == ' ') Tag.pop_back();
  std::size_t Blank = Tag.find(' ');
  if (Blank == std::string::npos) {
    Name = AnsiToString(Tag);
    return true;
  }
  Name = AnsiToString(std::string_view(Tag).substr(0, Blank));
  std::string_view Attr = std::string_view(Tag).substr(Blank + 1);
  Text = FOldFormat ? AnsiToString(Attr) : Utf8ToString(Attr);
  return true;
}

void TvqrXMLReader::ReadHeader() {
  String Name, Text;
  ReadTag(Name, Text);
  if (Name.compare(0, 4, u"?xml") != 0) RaiseException();
  std::size_t P = Text.find(u"version=\"");
  String Version = P == String::npos ? String() : Text.substr(P + 9, 3);
  FOldFormat = Version == u"1.0" && Text.find(u"standalone=") == String::npos;
}

void TvqrXMLReader::ReadRootItem(TvqrXMLItem* Item, bool ReadChildren) {
  FDepth = 0;
  ReadItem(Item, ReadChildren);
}

// Reads one element into Item; false when the tag was a closing tag or the stream ended
// (Item's name then holds the closing tag, or is empty at the end). An element whose stream
// ends before its closing tag, or nested deeper than kMaxDepth, is "Invalid file format".
bool TvqrXMLReader::ReadItem(TvqrXMLItem* Item, bool ReadChildren) {
  // Reading the closing tag of an element at the limit looks one level further.
  if (FDepth > kMaxDepth) RaiseException();
  ++FDepth;
  bool Result = ReadElement(Item, ReadChildren);
  --FDepth;
  return Result;
}

bool TvqrXMLReader::ReadElement(TvqrXMLItem* Item, bool ReadChildren) {
  Int64 Start = FPosition;
  ReadTag(Item->FName, Item->FText);
  const String& Name = Item->FName;
  if (Name.empty() || Name[0] == u'/') return false;
  // An empty element is read whole: an unloadable item without children is written so, and
  // read back it is loaded like any other.
  if (Name.back() == u'/') {
    Item->FName.pop_back();
    Item->FLoaded = true;
    return true;
  }
  if (!Item->FText.empty() && Item->FText.back() == u'/') {
    Item->FText.pop_back();
    Item->FLoaded = true;
    return true;
  }
  String Closing;
  for (;;) {
    auto* Child = new TvqrXMLItem;
    Item->AddItem(Child);
    if (!ReadItem(Child, ReadChildren)) {
      Closing = std::move(Child->FName);
      delete Child;
      break;
    }
  }
  if (!IsClosingTag(Closing, Item->FName)) RaiseException();
  Item->FLoaded = true;
  std::size_t Marker = FindUnloadableMarker(Item->FText);
  if (Marker != String::npos) {
    Item->FText.erase(Marker, 7);
    if (!ReadChildren) {
      Item->Clear();
      Item->SetOffset(static_cast<UInt64>(Start));
      Item->FUnloadable = true;
      Item->FLoaded = false;
      Item->SetSourceStream(FStream);
    }
  }
  return true;
}

// --- Reading into a TvqrXMLTree ---------------------------------------------------------
// The same reading as ReadTag and ReadElement with ReadChildren, into the tree's arrays.

namespace {

// Bytes of the 8-bit code page appended as text; ASCII, the usual case, is the same in both.
void AppendAnsi(String& Out, std::string_view Bytes) {
  if (std::all_of(Bytes.begin(), Bytes.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; }))
    Out.append(Bytes.begin(), Bytes.end());
  else
    Out += AnsiToString(Bytes);
}

}  // namespace

// Reads a tag into element Index, its name and text appended to the tree's buffer; false
// (both empty) at the end of the stream.
bool TvqrXMLReader::ReadTagInto(TvqrXMLTree& Tree, std::size_t Index) {
  String& Chars = Tree.FChars;
  TvqrXMLTree::TElement& E = Tree.FElements[Index];
  E.NameStart = E.TextStart = Chars.size();
  E.NameSize = E.TextSize = 0;
  std::string& Tag = FTag;
  if (!ReadTagBytes(Tag)) return false;
  if (!Tag.empty() && Tag.back() == ' ') Tag.pop_back();
  std::size_t Blank = Tag.find(' ');
  std::string_view Bytes(Tag);
  AppendAnsi(Chars, Bytes.substr(0, Blank));
  E.NameSize = Chars.size() - E.NameStart;
  E.TextStart = Chars.size();
  if (Blank == std::string::npos) return true;
  std::string_view Attr = Bytes.substr(Blank + 1);
  if (FOldFormat)
    AppendAnsi(Chars, Attr);
  else
    AppendUtf8AsString(Chars, Attr);
  E.TextSize = Chars.size() - E.TextStart;
  return true;
}

void TvqrXMLReader::ReadRootElement(TvqrXMLTree& Tree) {
  FDepth = 0;
  ReadTreeItem(Tree);
}

bool TvqrXMLReader::ReadTreeItem(TvqrXMLTree& Tree) {
  if (FDepth > kMaxDepth) RaiseException();
  ++FDepth;
  bool Result = ReadTreeElement(Tree);
  --FDepth;
  return Result;
}

// Appends one element (and its descendants); false, the element appended holding the
// closing tag or nothing, as ReadElement.
bool TvqrXMLReader::ReadTreeElement(TvqrXMLTree& Tree) {
  const std::size_t Index = Tree.FElements.size();
  Tree.FElements.emplace_back();
  Tree.FElements[Index].Next = Index + 1;
  ReadTagInto(Tree, Index);
  std::u16string_view Name = Tree.Name(Index);
  if (Name.empty() || Name[0] == u'/') return false;
  TvqrXMLTree::TElement& E = Tree.FElements[Index];
  if (Name.back() == u'/') {
    --E.NameSize;
    return true;
  }
  if (E.TextSize > 0 && Tree.FChars[E.TextStart + E.TextSize - 1] == u'/') {
    --E.TextSize;
    return true;
  }
  // The text is still the last thing in the buffer, so the marker is cut out of it here,
  // before the children's texts follow it.
  std::size_t Marker = FindUnloadableMarker(Tree.Text(Index));
  if (Marker != String::npos) {
    Tree.FChars.erase(E.TextStart + Marker, 7);
    E.TextSize -= 7;
  }
  for (;;) {
    const std::size_t Child = Tree.FElements.size();
    if (ReadTreeItem(Tree)) continue;
    const bool Closed = IsClosingTag(Tree.Name(Child), Tree.Name(Index));
    Tree.FChars.resize(Tree.FElements[Child].NameStart);
    Tree.FElements.pop_back();
    if (!Closed) RaiseException();
    break;
  }
  Tree.FElements[Index].Next = Tree.FElements.size();
  return true;
}

void TvqrXMLTree::LoadFromStream(TStream* Stream) {
  FChars.clear();
  FElements.clear();
  // Never more UTF-16 units than bytes: one buffer holds every name and text.
  const Int64 Left = Stream->Size() - Stream->Position();
  if (Left > 0) FChars.reserve(static_cast<std::size_t>(Left));
  TvqrXMLReader Reader(Stream);
  Reader.ReadHeader();
  FOldFormat = Reader.OldFormat();
  Reader.ReadRootElement(*this);
}

// --- TvqrXMLWriter --------------------------------------------------------------------------

TvqrXMLWriter::TvqrXMLWriter(TStream* Stream) : FStream(Stream) {}

TvqrXMLWriter::~TvqrXMLWriter() = default;

namespace {
// The size of the last document held whole on this thread (at most kHeldRoomLimit): the
// next one, most often the same template saved again, gets its room at once rather than by
// doubling, each doubling a copy of all written so far.
thread_local std::size_t LastHeldSize = 0;
constexpr std::size_t kHeldRoomLimit = std::size_t{1} << 26;
}  // namespace

void TvqrXMLWriter::SetHoldOutput(bool Value) {
  FHoldOutput = Value;
  if (Value) FBuffer.reserve(FBuffer.size() + LastHeldSize);
}

void TvqrXMLWriter::Flush() {
  if (FBuffer.empty()) return;
  if (FHoldOutput) LastHeldSize = std::min(FBuffer.size(), kHeldRoomLimit);
  FStream->WriteBuffer(FBuffer.data(), static_cast<Int64>(FBuffer.size()));
  FBuffer.clear();
}

// Ends a line written into the buffer, and hands the buffer on once it holds enough.
void TvqrXMLWriter::EndLine() {
  if (FAutoIndent) FBuffer += "\r\n";
  if (FBuffer.size() > 4096 && !FHoldOutput) Flush();
}

void TvqrXMLWriter::WriteHeader() {
  FBuffer += kHeader;
  EndLine();
}

void TvqrXMLWriter::WriteRootItem(TvqrXMLItem* RootItem) { WriteItem(RootItem, 0); }

// Reads the children of an unloaded item back from Source. The reader and its buffer live on
// the heap: this runs inside the writer's recursion, whose frames stay small.
// Where the stream holds no element there, the document is damaged: "Invalid file format".
void TvqrXMLWriter::ReloadItem(TvqrXMLItem* Item, TStream* Source) {
  String Name = Item->Name(), Text = Item->Text();
  {
    auto Reader = std::make_unique<TvqrXMLReader>(Source);
    Reader->SetPosition(static_cast<Int64>(Item->Offset()));
    Reader->ReadRootItem(Item, true);
  }
  Item->SetName(Name);
  Item->SetText(Text);
  if (!Item->Loaded())
    throw TvqrInvalidXMLException(String(kInvalidFormat) + u": element \"" + Name +
                                  u"\" cannot be read back");
}

void TvqrXMLWriter::WriteStartTag(std::string_view Name, std::u16string_view Text,
                                  bool Unloadable, int Level) {
  FBuffer.append(FAutoIndent ? static_cast<std::size_t>(Level) * 2 : 0, ' ');
  FBuffer += '<';
  FBuffer += Name;
  if (!Text.empty() || Unloadable) {
    if (Text.empty() || Text[0] != u' ') FBuffer += ' ';
    AppendStringAsUtf8(FBuffer, Text);
    if (Unloadable) FBuffer += " ld=\"0\"";
  }
}

void TvqrXMLWriter::EndStartTag(bool HasChildren) {
  FBuffer += HasChildren ? ">" : "/>";
  EndLine();
}

void TvqrXMLWriter::WriteEndTag(std::string_view Name, int Level) {
  FBuffer.append(FAutoIndent ? static_cast<std::size_t>(Level) * 2 : 0, ' ');
  FBuffer += "</";
  FBuffer += Name;
  FBuffer += '>';
  EndLine();
}

void TvqrXMLWriter::WriteItem(TvqrXMLItem* Item, int Level) {
  if (Item->Unloadable() && !Item->Loaded()) {
    TStream* Source = Item->SourceStream() ? Item->SourceStream() : FTempStream;
    if (Source) {
      // Copy the unloaded item into the output without keeping it in memory.
      ReloadItem(Item, Source);
      WriteItem(Item, Level);
      Item->Clear();
      return;
    }
  }
  const std::string Name = StringToAnsi(Item->Name());
  WriteStartTag(Name, Item->Text(), Item->Unloadable(), Level);
  if (Item->Count() > 0 || Item->Value().empty()) {
    EndStartTag(Item->Count() > 0);
    if (Item->Count() == 0) return;
    for (int I = 0; I < Item->Count(); ++I) WriteItem(Item->Items(I), Level + 1);
    WriteEndTag(Name, Level);
  } else {
    FBuffer += '>';
    AppendStringAsUtf8(FBuffer, Item->Value());
    WriteEndTag(Name, 0);
  }
}

// --- TvqrXMLDocument ------------------------------------------------------------------------

TvqrXMLDocument::TvqrXMLDocument() : FRoot(std::make_unique<TvqrXMLItem>()) {}

TvqrXMLDocument::~TvqrXMLDocument() {
  FRoot.reset();
  DropSwap();
}

void TvqrXMLDocument::DropSwap() {
  FLoadStream.reset();
  FSwapStream.reset();
  if (!FSwapFileName.empty()) DeleteFile(FSwapFileName);
  FSwapFileName.clear();
}

void TvqrXMLDocument::Clear() {
  FRoot->Clear();
  DropSwap();
}

void TvqrXMLDocument::LoadFromStream(TStream* Stream, bool AllowPartialLoading) {
  DropSwap();
  FRoot->Clear();
  FRoot->SetOffset(0);
  // From here on a partially loaded stream is the document's, also when reading fails.
  if (AllowPartialLoading) FLoadStream.reset(Stream);
  TvqrXMLReader Reader(Stream);
  Reader.ReadHeader();
  FOldVersion = Reader.OldFormat();
  Reader.ReadRootItem(FRoot.get(), !AllowPartialLoading);
}

void TvqrXMLDocument::SaveToStream(TStream* Stream) {
  TvqrXMLWriter Writer(Stream);
  Writer.SetAutoIndent(FAutoIndent);
  Writer.SetTempStream(FLoadStream ? FLoadStream.get() : FSwapStream.get());
  Writer.WriteHeader();
  Writer.WriteRootItem(FRoot.get());
  Writer.Flush();
}

void TvqrXMLDocument::LoadFromFile(const String& FileName) {
  LoadFromStream(new TInputFileStream(FileName), true);
}

void TvqrXMLDocument::SaveToFile(const String& FileName) {
  ReplaceFile(FileName, [this](TStream* Stream) { SaveToStream(Stream); });
  DropSwap();
  LoadFromFile(FileName);
}

void TvqrXMLDocument::CreateSwapFile() {
  String Dir = !FTempDir.empty() && DirectoryExists(FTempDir) ? FTempDir : String();
  FSwapFileName = NewTempFileNameIn(Dir);
  FSwapStream = std::make_unique<TFileStream>(FSwapFileName, fmOpenReadWrite);
}

void TvqrXMLDocument::UnloadItem(TvqrXMLItem* Item) {
  if (!Item->Loaded() || !Item->Unloadable()) return;
  if (!FSwapStream) CreateSwapFile();
  Int64 Offset = FSwapStream->Seek(0, soEnd);
  {
    TvqrXMLWriter Writer(FSwapStream.get());
    Writer.WriteRootItem(Item);
    Writer.Flush();
  }
  Item->Clear();
  Item->SetOffset(static_cast<UInt64>(Offset));
  Item->SetSourceStream(FSwapStream.get());
}

void TvqrXMLDocument::LoadItem(TvqrXMLItem* Item) {
  if (!Item->Unloadable() || Item->Loaded()) return;
  TStream* Source = Item->SourceStream();
  if (!Source) Source = FLoadStream ? FLoadStream.get() : FSwapStream.get();
  if (!Source) return;
  String Text = Item->Text();
  {
    TvqrXMLReader Reader(Source);
    Reader.SetPosition(static_cast<Int64>(Item->Offset()));
    Reader.ReadRootItem(Item, true);
  }
  Item->SetText(Text);
  Item->FLoaded = true;
}
