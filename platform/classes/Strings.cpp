// Strings.cpp - TStrings and TStringList.
#include "platform/classes/Strings.h"

#include <algorithm>
#include <numeric>

#include "platform/classes/Filer.h"
#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

REGISTER_CLASS(TStrings) {}
REGISTER_CLASS(TStringList) {}

namespace {

const char16_t kLineBreak[] = u"\r\n";

bool IsBlank(Char C) { return C <= u' '; }

// True when S must be quoted to survive a round trip through DelimitedText.
bool NeedsQuotes(const String& S, Char Delimiter, Char Quote, bool Strict) {
  return std::any_of(S.begin(), S.end(), [&](Char C) {
    return C == Delimiter || C == Quote || (!Strict && IsBlank(C));
  });
}

// Reads a quoted text starting at Value[Pos] (the opening quote); a doubled quote gives one.
// Pos ends past the closing quote, or at the end when it is missing.
String ExtractQuoted(const String& Value, std::size_t& Pos, Char Quote) {
  String Result;
  ++Pos;
  while (Pos < Value.size()) {
    const Char C = Value[Pos++];
    if (C != Quote) {
      Result += C;
      continue;
    }
    if (Pos < Value.size() && Value[Pos] == Quote) {
      Result += Quote;
      ++Pos;
      continue;
    }
    break;
  }
  return Result;
}

}  // namespace

// =============================================================================================
// TStrings

TStrings::~TStrings() = default;

void TStrings::IndexError(int Index) const {
  throw EStringListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

// Reads the object before Delete so that InsertObject can reattach it at the same index; derived
// lists that store strings directly may override this.
void TStrings::Put(int Index, const String& S) {
  TObject* Object = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, Object);
}

// The base list keeps no objects, so this always answers null and PutObject below discards what it
// is given; a derived list that stores objects overrides both.
TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::PutObject(int, TObject*) {}

// Inserts the string first so that Index is valid when the object is attached to it.
void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

// Appends at Count() and returns that index; TStringList replaces this so that a sorted list can
// place the string elsewhere.
int TStrings::Add(const String& S) {
  const int Index = Count();
  Insert(Index, S);
  return Index;
}

int TStrings::AddObject(const String& S, TObject* AObject) {
  const int Index = Add(S);
  PutObject(Index, AObject);
  return Index;
}

// Copies string and object pair by pair inside one update bracket, so listeners see one change.
// EndUpdate runs on both the normal and the exception path, which keeps the update counter
// balanced. The source's Count() is read again on each pass.
void TStrings::AddStrings(TStrings* Strings) {
  BeginUpdate();
  try {
    for (int I = 0; I < Strings->Count(); ++I) AddObject(Strings->Get(I), Strings->GetObject(I));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Linear scan using CompareStrings, so the base class matches without regard to case. The first
// match wins; -1 means none.
int TStrings::IndexOf(const String& S) const {
  for (int I = 0; I < Count(); ++I)
    if (CompareStrings(Get(I), S) == 0) return I;
  return -1;
}

// A name is the text before the first separator; a line without one never matches. With '=' as
// separator, "Port=80" matches the name "port", because CompareStrings ignores case in the base
// class.
int TStrings::IndexOfName(const String& Name) const {
  for (int I = 0; I < Count(); ++I) {
    const String S = Get(I);
    const std::size_t P = S.find(FNameValueSeparator);
    if (P != String::npos && CompareStrings(S.substr(0, P), Name) == 0) return I;
  }
  return -1;
}

// Matches by pointer identity; the first equal pointer wins, and null matches the first line
// without an object.
int TStrings::IndexOfObject(TObject* AObject) const {
  for (int I = 0; I < Count(); ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

// Swaps the strings and then the objects through the virtual Put and PutObject. The bracket makes
// the four changes report as one.
void TStrings::Exchange(int Index1, int Index2) {
  BeginUpdate();
  try {
    const String S = Get(Index1);
    TObject* Object = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, S);
    PutObject(Index2, Object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  BeginUpdate();
  try {
    const String S = Get(CurIndex);
    TObject* Object = GetObject(CurIndex);
    // Keeps an owned object alive while its string moves.
    PutObject(CurIndex, nullptr);
    // NewIndex is applied to the list after the removal, so Move(0, 2) on a, b, c, d gives b, c,
    // a, d.
    Delete(CurIndex);
    InsertObject(NewIndex, S, Object);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// --- Text forms ------------------------------------------------------------------------------

String TStrings::Text() const {
  // Every string is followed by CR LF, the last one too. An empty list gives empty text, and the
  // list "a" gives "a\r\n".
  String Result;
  for (int I = 0; I < Count(); ++I) {
    Result += Get(I);
    Result += kLineBreak;
  }
  return Result;
}

// Splits at CR, LF or a CR LF pair. A trailing break adds no empty last string: "a\r\nb\r\n" gives
// "a" and "b". Blank lines stay: "a\n\nb" gives "a", "" and "b".
void TStrings::SetText(const String& Value) {
  BeginUpdate();
  try {
    Clear();
    std::size_t Pos = 0;
    while (Pos < Value.size()) {
      const std::size_t End = Value.find_first_of(u"\r\n", Pos);
      Add(Value.substr(Pos, End == String::npos ? String::npos : End - Pos));
      if (End == String::npos) break;
      Pos = End + 1;
      // CR LF counts as one break, but LF CR counts as two, and so does CR CR.
      if (Value[End] == u'\r' && Pos < Value.size() && Value[Pos] == u'\n') ++Pos;
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Always uses comma, double quote and non-strict blank handling, whatever the list's own delimiter
// settings are.
String TStrings::CommaText() const { return JoinDelimited(u',', u'"', false); }

void TStrings::SetCommaText(const String& Value) { SplitDelimited(Value, u',', u'"', false); }

String TStrings::DelimitedText() const {
  return JoinDelimited(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const String& Value) {
  SplitDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

// An empty string is written bare when other strings surround it. ["a", ""] gives "a,", which
// SplitDelimited reads back through its trailing-delimiter rule. A lone empty string would
// otherwise give "", which reads back as no strings at all.
String TStrings::JoinDelimited(Char Delimiter, Char Quote, bool Strict) const {
  // A single empty string must not read back as an empty list.
  if (Count() == 1 && Get(0).empty()) return String(2, Quote);
  String Result;
  for (int I = 0; I < Count(); ++I) {
    if (I > 0) Result += Delimiter;
    const String S = Get(I);
    // A string that needs quoting is passed through AnsiQuotedStr with Quote. With ',' and '"',
    // the strings a and x,y join as a,"x,y".
    Result += NeedsQuotes(S, Delimiter, Quote, Strict) ? AnsiQuotedStr(S, Quote) : S;
  }
  return Result;
}

// Replaces the contents with the strings parsed from Value inside one update bracket. Quoted items
// are read by ExtractQuoted, and unquoted items run to the delimiter.
void TStrings::SplitDelimited(const String& Value, Char Delimiter, Char Quote, bool Strict) {
  const auto SkipBlanks = [&](std::size_t& Pos) {
    // In strict mode blanks are data, so nothing is skipped around items.
    if (Strict) return;
    while (Pos < Value.size() && IsBlank(Value[Pos])) ++Pos;
  };
  BeginUpdate();
  try {
    Clear();
    std::size_t Pos = 0;
    SkipBlanks(Pos);
    while (Pos < Value.size()) {
      if (Value[Pos] == Quote) {
        Add(ExtractQuoted(Value, Pos, Quote));
      } else {
        const std::size_t Start = Pos;
        // In non-strict mode an unquoted item also ends at the first blank. "a b" therefore gives
        // the two strings "a" and "b", just as "a,b" does.
        while (Pos < Value.size() && Value[Pos] != Delimiter && (Strict || !IsBlank(Value[Pos])))
          ++Pos;
        Add(Value.substr(Start, Pos - Start));
      }
      SkipBlanks(Pos);
      // One delimiter is consumed per item, so ",," gives three empty strings: one before each
      // comma and one for the delimiter at the end.
      if (Pos < Value.size() && Value[Pos] == Delimiter) {
        // A delimiter at the very end stands before one more, empty, string.
        if (Pos + 1 == Value.size()) Add(String());
        ++Pos;
        SkipBlanks(Pos);
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// --- Name=value pairs ------------------------------------------------------------------------

String TStrings::Names(int Index) const {
  // Empty when the line has no separator, so a line without one has no name rather than being all
  // name.
  const String S = Get(Index);
  const std::size_t P = S.find(FNameValueSeparator);
  return P == String::npos ? String() : S.substr(0, P);
}

// Answers empty both when the name is missing and when its value is empty; the two cases cannot be
// told apart here.
String TStrings::Values(const String& Name) const {
  const int I = IndexOfName(Name);
  return I < 0 ? String() : ValueFromIndex(I);
}

// An empty value removes the pair, if any. Otherwise the line is rewritten in place, or appended
// when missing: SetValues("Port", "80") on a list without Port adds "Port=80". The name is written
// as passed, not with its old casing.
void TStrings::SetValues(const String& Name, const String& Value) {
  int I = IndexOfName(Name);
  if (Value.empty()) {
    if (I >= 0) Delete(I);
    return;
  }
  if (I < 0) I = Add(String());
  Put(I, Name + FNameValueSeparator + Value);
}

String TStrings::ValueFromIndex(int Index) const {
  const String S = Get(Index);
  const std::size_t P = S.find(FNameValueSeparator);
  return P == String::npos ? String() : S.substr(P + 1);
}

// Works by index with the same rules as SetValues: an empty value deletes the line, and a negative
// index appends a new one.
void TStrings::SetValueFromIndex(int Index, const String& Value) {
  if (Value.empty()) {
    if (Index >= 0) Delete(Index);
    return;
  }
  if (Index < 0) Index = Add(String());
  // Keeps the existing name. A freshly appended line has no name, so the result is the separator
  // followed by Value, e.g. "=80".
  Put(Index, Names(Index) + FNameValueSeparator + Value);
}

// --- Updates and comparison ------------------------------------------------------------------

void TStrings::BeginUpdate() {
  // Only the outermost BeginUpdate calls SetUpdateState(true); nested calls just count.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // Extra EndUpdate calls at zero are ignored. SetUpdateState(false) runs only when the count
  // returns to zero.
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

// Case-insensitive in the base class; TStringList switches on FCaseSensitive.
int TStrings::CompareStrings(const String& S1, const String& S2) const {
  return AnsiCompareText(S1, S2);
}

// Copies the delimiter settings and the default encoding. It does not copy FEncoding or FWriteBOM,
// which keep describing the last file loaded into this list.
void TStrings::AssignFormatting(const TStrings& Source) {
  FDelimiter = Source.FDelimiter;
  FQuoteChar = Source.FQuoteChar;
  FNameValueSeparator = Source.FNameValueSeparator;
  FStrictDelimiter = Source.FStrictDelimiter;
  FDefaultEncoding = Source.FDefaultEncoding;
}

// A source that is not a TStrings goes to TPersistent::Assign. Assigning a list to itself returns
// early, because Clear would otherwise empty the source before AddStrings copies it.
void TStrings::Assign(TPersistent* Source) {
  auto* Strings = dynamic_cast<TStrings*>(Source);
  if (!Strings) {
    TPersistent::Assign(Source);
    return;
  }
  if (Strings == this) return;
  BeginUpdate();
  try {
    Clear();
    AssignFormatting(*Strings);
    AddStrings(Strings);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TStrings::Equals(TStrings* Strings) const {
  // Compares with != rather than CompareStrings, so the comparison is always case-sensitive;
  // objects and formatting are not compared.
  if (Count() != Strings->Count()) return false;
  for (int I = 0; I < Count(); ++I)
    if (Get(I) != Strings->Get(I)) return false;
  return true;
}

// --- Component streams -----------------------------------------------------------------------

void TStrings::DefineProperties(TFiler* Filer) {
  // Replaces the contents with the streamed list. ReadListBegin comes before the bracket and
  // ReadListEnd after it, so the reader stays in step even though EndUpdate may fire OnChange.
  const auto ReadData = [this](TReader* Reader) {
    Reader->ReadListBegin();
    BeginUpdate();
    try {
      Clear();
      while (!Reader->EndOfList()) Add(Reader->ReadString());
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    Reader->ReadListEnd();
  };
  const auto WriteData = [this](TWriter* Writer) {
    Writer->WriteListBegin();
    for (int I = 0; I < Count(); ++I) Writer->WriteString(Get(I));
    Writer->WriteListEnd();
  };
  // The last argument is true only when there are strings, so an empty list leaves no Strings
  // entry in the stream.
  Filer->DefineProperty(u"Strings", ReadData, WriteData, Count() > 0);
}

// --- Files and streams -----------------------------------------------------------------------

void TStrings::SetDefaultEncoding(TEncoding Value) {
  // Sets the current encoding too, so the next save without an explicit encoding uses Value.
  FDefaultEncoding = Value;
  FEncoding = Value;
}

void TStrings::LoadFromStream(TStream* Stream) {
  // The detected encoding and whether a preamble was present are kept, so a later SaveToStream or
  // SaveToFile writes the same encoding and BOM back.
  const TDetectedText Found = DetectAndDecodeText(ReadRestOfStream(Stream));
  FEncoding = Found.Encoding;
  FWriteBOM = Found.HasPreamble;
  SetText(Found.Text);
}

void TStrings::LoadFromStream(TStream* Stream, TEncoding Encoding) {
  const std::string Bytes = ReadRestOfStream(Stream);
  // Bom is the length of Encoding's preamble at the start of Bytes, 0 when there is none; those
  // bytes are skipped before decoding.
  const std::size_t Bom = DetectPreamble(Bytes, Encoding);
  FEncoding = Encoding;
  FWriteBOM = Bom != 0;
  SetText(DecodeText(std::string_view(Bytes).substr(Bom), Encoding));
}

void TStrings::LoadFromFile(const String& FileName) {
  TInputFileStream File(FileName);
  LoadFromStream(&File);
}

void TStrings::LoadFromFile(const String& FileName, TEncoding Encoding) {
  TInputFileStream File(FileName);
  LoadFromStream(&File, Encoding);
}

void TStrings::SaveToStream(TStream* Stream) const { SaveToStream(Stream, FEncoding); }

void TStrings::SaveToStream(TStream* Stream, TEncoding Encoding) const {
  // A BOM is written when the loaded text had one, and always for TEncoding::Unicode.
  const bool Bom = FWriteBOM || Encoding == TEncoding::Unicode;
  const std::string Bytes = EncodeText(Text(), Encoding, Bom);
  Stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

void TStrings::SaveToFile(const String& FileName) const { SaveToFile(FileName, FEncoding); }

void TStrings::SaveToFile(const String& FileName, TEncoding Encoding) const {
  // The whole save runs inside the callback that ReplaceFile passes the open file stream to.
  ReplaceFile(FileName, [&](TStream* File) { SaveToStream(File, Encoding); });
}

// =============================================================================================
// TStringList

TStringList::~TStringList() {
  // No events while the list goes away.
  FOnChange = nullptr;
  FOnChanging = nullptr;
  // Owned objects are deleted here; the item vector itself is destroyed afterwards with the
  // object.
  if (FOwnsObjects)
    for (TItem& Item : FItems) delete Item.FObject;
}

// Valid indexes run from 0 to Count() - 1; anything else raises IndexError.
void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
}

void TStringList::SortedListError() const {
  throw EStringListError(u"Operation not allowed on sorted list");
}

// Events fire only outside an update bracket. Through SetUpdateState, the outermost BeginUpdate
// fires OnChanging once and the final EndUpdate fires OnChange once.
void TStringList::Changed() {
  if (UpdateCount() == 0 && FOnChange) FOnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && FOnChanging) FOnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

String TStringList::Get(int Index) const {
  CheckIndex(Index);
  return FItems[Index].FString;
}

// Rejected on a sorted list, whose order a new string could break.
void TStringList::Put(int Index, const String& S) {
  if (FSorted) SortedListError();
  CheckIndex(Index);
  Changing();
  FItems[Index].FString = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FItems[Index].FObject;
}

// Allowed on sorted lists. The previous object is only replaced, never deleted, even when the list
// owns its objects.
void TStringList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FItems[Index].FObject = AObject;
  Changed();
}

// Does no sorted or range checks; callers do them. AddObject passes the insertion point that Find
// computed.
void TStringList::InsertItem(int Index, const String& S, TObject* AObject) {
  Changing();
  FItems.insert(FItems.begin() + Index, TItem{S, AObject});
  Changed();
}

void TStringList::Insert(int Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
  if (FSorted) SortedListError();
  if (Index < 0 || Index > Count()) IndexError(Index);
  InsertItem(Index, S, AObject);
}

// The object is taken out of the vector before it is deleted, so the list never holds a dangling
// pointer.
void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  TObject* Object = FItems[Index].FObject;
  FItems.erase(FItems.begin() + Index);
  if (FOwnsObjects) delete Object;
  Changed();
}

// An empty list returns without firing events. Items are swapped out first, so the list is already
// empty while owned objects are destroyed.
void TStringList::Clear() {
  if (FItems.empty()) return;
  Changing();
  std::vector<TItem> Old;
  Old.swap(FItems);
  if (FOwnsObjects)
    for (TItem& Item : Old) delete Item.FObject;
  Changed();
}

int TStringList::Add(const String& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const String& S, TObject* AObject) {
  int Index = Count();
  // An unsorted list appends at Count(). A sorted list uses Find's insertion point: dupIgnore
  // returns the existing index without adding, dupError throws, and dupAccept inserts beside the
  // match.
  if (FSorted && Find(S, Index)) {
    if (FDuplicates == dupIgnore) return Index;
    if (FDuplicates == dupError)
      throw EStringListError(u"String list does not allow duplicates");
  }
  InsertItem(Index, S, AObject);
  return Index;
}

// A sorted list uses binary search through Find; an unsorted one falls back to the linear scan.
int TStringList::IndexOf(const String& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int Index = 0;
  return Find(S, Index) ? Index : -1;
}

// Swaps whole items, string and object together, directly in the vector with one pair of change
// events.
void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FItems[Index1], FItems[Index2]);
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (FSorted) SortedListError();
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  const auto First = FItems.begin();
  // Rotation shifts the items between the two indexes by one. For a, b, c, d, e, Move(1, 3) gives
  // a, c, d, b, e, and Move(3, 1) gives a, d, b, c, e.
  if (CurIndex < NewIndex)
    std::rotate(First + CurIndex, First + CurIndex + 1, First + NewIndex + 1);
  else
    std::rotate(First + NewIndex, First + CurIndex, First + CurIndex + 1);
  Changed();
}

// Binary search that requires a sorted list. On a miss Index is the insertion point: ["a", "c"]
// searched for "b" ends with L = 1, so Index is 1 and the result is false.
bool TStringList::Find(const String& S, int& Index) const {
  bool Result = false;
  int L = 0, H = Count() - 1;
  while (L <= H) {
    const int I = (L + H) / 2;
    const int C = CompareStrings(FItems[I].FString, S);
    if (C < 0) {
      L = I + 1;
      continue;
    }
    H = I - 1;
    if (C == 0) {
      Result = true;
      if (FDuplicates != dupAccept) L = I;
    }
  }
  Index = L;
  return Result;
}

// Case-sensitive lists compare with AnsiCompareStr, all others with AnsiCompareText; Find, IndexOf
// and Sort all use this.
int TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

void TStringList::SortItems(const TStringListSortCompare& Compare) {
  // Sort a permutation so that Compare sees the items at their present indexes throughout.
  std::vector<int> Order(FItems.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(),
                   [&](int A, int B) { return Compare(this, A, B) < 0; });
  std::vector<TItem> Sorted;
  Sorted.reserve(FItems.size());
  // stable_sort keeps equal items in their present order. Items are moved into the new vector in
  // the sorted order, and the vector is swapped in only after Compare is done with the old
  // indexes.
  for (int I : Order) Sorted.push_back(std::move(FItems[I]));
  FItems.swap(Sorted);
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  // Does nothing on a sorted list or on fewer than two items.
  if (FSorted || Count() < 2) return;
  Changing();
  SortItems(Compare);
  Changed();
}

void TStringList::Sort() {
  CustomSort([](TStringList* List, int A, int B) {
    return List->CompareStrings(List->FItems[A].FString, List->FItems[B].FString);
  });
}

void TStringList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  // Sorts before FSorted is set, because CustomSort returns at once on a sorted list. Turning
  // sorting off only clears the flag and leaves the order as it is.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // Clears FSorted first so that SetSorted does not return early and resorts under the new
    // comparison.
    FSorted = false;
    SetSorted(true);
  }
}
