// MTOrderByZk.cpp - the ORDER BY tokenizer, parser and record comparison.
#include "gridlib/memtable/MTOrderByZk.h"

#include <cstdint>
#include <iterator>
#include <utility>

#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

// Positions are 1-based and At maps them onto the string. Worked example: "Name DESC, [Order
// Date]" gives "Name" and leaves FromIndex at 5, then "DESC" at 10, then "," and then "Order
// Date", with FromIndex ending just past the ']'.
String TOrderByList::GetToken(const String& Exp, int& FromIndex) {
  const int Len = static_cast<int>(Exp.size());
  auto At = [&Exp](int I) { return Exp[static_cast<std::size_t>(I - 1)]; };
  while (FromIndex <= Len && At(FromIndex) == u' ') ++FromIndex;
  if (FromIndex > Len) return String();
  const Char C = At(FromIndex);
  if (C == u',' || C == u';') {
    ++FromIndex;
    return String(1, C);
  }
  String Token;
  // A bracketed name keeps its blanks, commas and semicolons. An unclosed '[' takes the rest of
  // the text as the name.
  if (C == u'[') {
    ++FromIndex;
    while (FromIndex <= Len && At(FromIndex) != u']') Token += At(FromIndex++);
    if (FromIndex <= Len) ++FromIndex;
    return Token;
  }
  while (FromIndex <= Len) {
    const Char D = At(FromIndex);
    if (D == u' ' || D == u',' || D == u';' || D == u']') break;
    Token += D;
    ++FromIndex;
  }
  // A stray ']' ends an unbracketed token and is skipped, so "a]b" yields "a" and then "b".
  if (FromIndex <= Len && At(FromIndex) == u']') ++FromIndex;
  return Token;
}

void TOrderByList::ParseOrderByStr(const String& OrderByStr) {
  int Pos = 1;
  String Token = GetToken(OrderByStr, Pos);
  std::vector<TOrderByItemZk> Items;
  while (!Token.empty()) {
    TOrderByItemZk Item;
    Item.FieldIndex = FindFieldIndex(Token);
    // Raising here, before FItems is assigned, is what leaves the old items in place on an error.
    if (Item.FieldIndex < 0) throw Exception(u" Field - \"" + Token + u"\" not found.");
    // Any number of ASC/DESC words may follow a name, compared case-insensitively. DESC is never
    // undone, so "X DESC ASC" is descending. The loop stops at the first other token, including
    // the empty one at the end.
    for (Token = GetToken(OrderByStr, Pos);; Token = GetToken(OrderByStr, Pos)) {
      const String Word = AnsiUpperCase(Token);
      if (Word == u"DESC")
        Item.Desc = true;
      else if (Word != u"ASC")
        break;
    }
    // After the modifiers only the end, ',' or ';' may come, so "A B" raises Invalid token "B".
    if (!Token.empty() && Token != u"," && Token != u";")
      throw Exception(u" Invalid token - \"" + Token + u"\"");
    Items.push_back(Item);
    // The separator is consumed and the next token is read as a field name. A trailing "A," ends
    // on an empty token with one item, and an empty text gives an empty list.
    if (!Token.empty()) Token = GetToken(OrderByStr, Pos);
  }
  FItems = std::move(Items);
}

int TStructOrderByList::FindFieldIndex(const String& Name) const {
  TMTDataStructZk* Struct = DataStruct();
  // Without a structure every name is unknown, so ParseOrderByStr raises "not found".
  return Struct ? Struct->FieldIndex(Name) : -1;
}

TMTDataStructZk* TRecordsViewOrderByList::DataStruct() const {
  TMemTableDataZk* Data = FRecordsView->MemTableData();
  return Data ? Data->DataStruct() : nullptr;
}

TMTDataStructZk* TMemoryTreeListOrderByList::DataStruct() const {
  TMemTableDataZk* Data = FTreeList->RecordsView()->MemTableData();
  return Data ? Data->DataStruct() : nullptr;
}

int CompareOrderValues(const Variant& V1, const Variant& V2, bool CaseInsensitive) {
  const bool None1 = V1.IsNull() || V1.IsEmpty();
  const bool None2 = V2.IsNull() || V2.IsEmpty();
  // Null and Empty tie with each other and sort before every other value. This is checked before
  // CaseInsensitive, so it holds in both modes.
  if (None1) return None2 ? 0 : -1;
  if (None2) return 1;
  if (CaseInsensitive) {
    // Both values are turned into text, so numbers are compared as their texts.
    const int C = AnsiCompareText(VarToStr(V1), VarToStr(V2));
    return C == 0 ? 0 : C < 0 ? -1 : 1;
  }
  if (V1.IsString() && V2.IsString()) {
    // The variants' own order for two texts, in one collation call: equal only when the
    // code units are, collation ties ordered by code units.
    const int C = AnsiCompareStr(V1.StringRef(), V2.StringRef());
    return C != 0 ? C : CompareStr(V1.StringRef(), V2.StringRef());
  }
  // Values that are not both strings fall back to the variants' own = and <.
  if (VarEquals(V1, V2)) return 0;
  return VarLess(V1, V2) ? -1 : 1;
}

TOrderProbeZk::TOrderProbeZk(const TMemoryRecordZk* Rec, const TOrderByList& List, bool WithKey)
    : FRec(Rec), FList(List) {
  // With an empty list FFirst stays unread and CompareRow returns 0 for every row.
  if (List.Count() == 0) return;
  FFirst = Rec->ValueAt(List.Items(0).FieldIndex);
  FIsText = FFirst.IsString();
  // FText is a view that Text may place in FBuffer, which is why the probe cannot be copied.
  if (FIsText) FText = FFirst.Text(FBuffer);
  // Without WithKey, or for a non-text first value, FKey stays 0 and CompareKey never decides.
  if (FIsText && WithKey) FKey = AnsiSortKeyPrefix(FText);
}

int TOrderProbeZk::CompareRow(const TMemoryRecordZk* Row, std::uint64_t RowKey) const {
  if (FList.Count() == 0) return 0;
  // CompareKey already accounts for Desc, so its result is returned as it is.
  if (const int ByKey = CompareKey(RowKey)) return ByKey;
  const TOrderByItemZk& Item = FList.Items(0);
  const TPackedValueZk V = Row->ValueAt(Item.FieldIndex);
  int C;
  // S is the row's text and FText the record's, so a negative C means the row comes first. This
  // matches the argument order of CompareRecordsByOrder.
  if (FIsText && V.IsString()) {  // as CompareOrderValues orders two texts
    TTextBufferZk Buffer;
    const std::u16string_view S = V.Text(Buffer);
    C = AnsiCompareStr(S, FText);
    if (C == 0) C = CompareStr(S, FText);
  } else {
    C = CompareOrderValues(V, FFirst, false);
  }
  if (C != 0) return Item.Desc ? -C : C;
  // Items after the first read both records on each call; only the first value is cached.
  for (int I = 1; I < FList.Count(); ++I) {
    const TOrderByItemZk& Next = FList.Items(I);
    C = CompareOrderValues(Row->ValueAt(Next.FieldIndex), FRec->ValueAt(Next.FieldIndex), false);
    if (C != 0) return Next.Desc ? -C : C;
  }
  return 0;
}

int CompareRecordsByOrder(const TMemoryRecordZk* Rec1, const TMemoryRecordZk* Rec2,
                          const TOrderByList& List) {
  for (int I = 0; I < List.Count(); ++I) {
    const TOrderByItemZk& Item = List.Items(I);
    int C = CompareOrderValues(Rec1->ValueAt(Item.FieldIndex), Rec2->ValueAt(Item.FieldIndex), false);
    if (C != 0) return Item.Desc ? -C : C;
  }
  return 0;
}

// --- computed order keys ----------------------------------------------------------------------------

namespace {

// Kinds the variants' < orders as numbers, held exactly by a double.
bool IsNumberKey(const Variant& V) {
  switch (V.VType()) {
    case varSmallint: case varInteger: case varSingle: case varDouble: case varCurrency: case varDate:
    case varShortInt: case varByte: case varWord: case varLongWord:
      return true;
    case varInt64: {
      const Int64 I = V.AsInt64();
      // Only Int64 values below 2^53 in magnitude convert to a double exactly. For example, 2^53+1
      // would round to 2^53 and tie with it, so larger values make the whole column kVariant.
      return I > -(Int64(1) << 53) && I < (Int64(1) << 53);
    }
    default:
      return false;
  }
}

}  // namespace

TOrderKeysZk::TOrderKeysZk(const TOrderByList& List, std::vector<Variant>& Keys, std::size_t Count) {
  FColumns.resize(static_cast<std::size_t>(List.Count()));
  for (std::size_t Item = 0; Item < FColumns.size(); ++Item) {
    TColumn& C = FColumns[Item];
    C.Desc = List.Items(static_cast<int>(Item)).Desc;
    Variant* Values = Keys.data() + Item * Count;
    bool Numbers = true, Texts = true;
    // Null and Empty rows do not vote, so a column that is all Null counts as numbers. {1, Null,
    // 2.5} becomes kNumber, while {1, "a"} becomes kVariant.
    for (std::size_t R = 0; R < Count && (Numbers || Texts); ++R) {
      const Variant& V = Values[R];
      if (V.IsNull() || V.IsEmpty()) continue;
      Numbers = Numbers && IsNumberKey(V);
      Texts = Texts && V.IsString();
    }
    C.Null.resize(Count);
    for (std::size_t R = 0; R < Count; ++R) C.Null[R] = Values[R].IsNull() || Values[R].IsEmpty();
    if (Numbers) {
      C.Kind = kNumber;
      C.Numbers.resize(Count);
      // A Null row stores 0, but CompareColumn checks the Null flag before reading Numbers.
      for (std::size_t R = 0; R < Count; ++R) C.Numbers[R] = C.Null[R] ? 0 : Values[R].AsDouble();
      continue;
    }
    C.Kind = Texts ? kText : kVariant;
    // The values are moved out of Keys, so the caller's entries for this item are left moved-from.
    C.Values.assign(std::make_move_iterator(Values), std::make_move_iterator(Values + Count));
    if (Texts) {
      C.Prefixes.resize(Count);
      for (std::size_t R = 0; R < Count; ++R)
        C.Prefixes[R] = C.Null[R] ? 0 : AnsiSortKeyPrefix(C.Values[R].StringRef());
    }
  }
}

int TOrderKeysZk::CompareColumn(const TColumn& C, std::size_t A, std::size_t B) const {
  // Nulls are ordered before Desc is applied. A Null against 5 gives -1, so Null comes first
  // ascending and last descending.
  if (C.Null[A] || C.Null[B]) return C.Null[A] ? (C.Null[B] ? 0 : -1) : 1;
  switch (C.Kind) {
    case kNumber: {
      const double X = C.Numbers[A], Y = C.Numbers[B];
      return X < Y ? -1 : X > Y ? 1 : 0;
    }
    case kText: {
      // Unequal prefixes decide without a collation call; equal prefixes fall through to the full
      // comparison.
      if (C.Prefixes[A] != C.Prefixes[B]) return C.Prefixes[A] < C.Prefixes[B] ? -1 : 1;
      const std::u16string_view X = C.Values[A].StringRef(), Y = C.Values[B].StringRef();
      const int R = AnsiCompareStr(X, Y);
      // Collation ties are broken by code units, as CompareOrderValues does for two texts.
      return R != 0 ? (R < 0 ? -1 : 1) : CompareStr(X, Y) < 0 ? -1 : CompareStr(X, Y) > 0 ? 1 : 0;
    }
    case kVariant:
      return CompareOrderValues(C.Values[A], C.Values[B], false);
  }
  return 0;
}

int TOrderKeysZk::Compare(std::size_t A, std::size_t B) const {
  for (const TColumn& C : FColumns) {
    const int R = CompareColumn(C, A, B);
    if (R != 0) return C.Desc ? -R : R;
  }
  return 0;
}

void TOrderKeysZk::Sort(std::vector<std::uint32_t>& Rows) const {
  if (Rows.size() < 2) return;
  // The sort is partition-based with an explicit range stack instead of recursion. It is not
  // stable, so rows that compare equal may change places.
  std::vector<std::pair<int, int>> Ranges{{0, static_cast<int>(Rows.size()) - 1}};
  while (!Ranges.empty()) {
    auto [L, R] = Ranges.back();
    Ranges.pop_back();
    int I;
    do {
      I = L;
      int J = R;
      // The pivot is held as a row number, so the swaps below do not move it.
      const std::uint32_t P = Rows[static_cast<std::size_t>((L + R) / 2)];
      do {
        while (Compare(Rows[static_cast<std::size_t>(I)], P) < 0) ++I;
        while (Compare(Rows[static_cast<std::size_t>(J)], P) > 0) --J;
        if (I <= J) {
          std::swap(Rows[static_cast<std::size_t>(I)], Rows[static_cast<std::size_t>(J)]);
          ++I;
          --J;
        }
      } while (I <= J);
      // The left part is pushed for later, and the right part [I, R] is handled in this loop by
      // moving L to I.
      if (L < J) Ranges.push_back({L, J});
      L = I;
    } while (I < R);
  }
}
