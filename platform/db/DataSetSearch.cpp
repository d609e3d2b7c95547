// DataSetSearch.cpp - TDataSet's field-value lists and the generic Locate and Lookup, which
// walk the records with controls disabled. Datasets with a faster way override them.
#include "platform/db/DataSet.h"

#include <utility>

#include "platform/classes/InUse.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// One key's value as the list of values gives it (a single value or an array element).
Variant KeyValue(const Variant& Values, std::size_t Index, std::size_t Count) {
  // A single key given a value that is not an array takes that value itself. Otherwise the list
  // must be an array, and an index past its length gives null: with keys "A;B;C" and two values, C
  // is compared with null.
  if (Count == 1 && !Values.IsArray()) return Values;
  if (!Values.IsArray()) DatabaseError(DBText::NotArray);
  if (static_cast<int>(Index) >= Values.ArrayLength()) return Variant::MakeNull();
  return Values[Values.ArrayLowBound() + static_cast<int>(Index)];
}

bool FieldMatches(const TField* Field, const Variant& Key, TLocateOptions Options) {
  Variant Value = Field->AsVariant();
  bool KeyNull = Key.IsNull() || Key.IsEmpty();
  // A null or empty key matches only a null field, and a null field matches only such a key.
  if (Value.IsNull() || KeyNull) return Value.IsNull() && KeyNull;
  bool CaseIns = Options.Contains(loCaseInsensitive);
  bool Partial = Options.Contains(loPartialKey);
  if (Value.IsString() || Key.IsString() || CaseIns || Partial) {
    // The options alone do not force a text comparison: when neither side is a string, the values
    // are compared as they are.
    if (!Value.IsString() && !Key.IsString()) return VarSameValue(Value, Key);
    String Text = Value.AsString();
    String KeyText = Key.AsString();
    // A partial key cuts the field's text to the key's length, so "Sm" matches "Smith"; a key
    // longer than the text must equal it whole.
    if (Partial && Text.size() > KeyText.size()) Text.resize(KeyText.size());
    return CaseIns ? AnsiSameText(Text, KeyText) : Text == KeyText;
  }
  return VarSameValue(Value, Key);
}

}  // namespace

Variant TDataSet::FieldValues(const String& FieldNames) const {
  std::vector<TField*> List;
  GetFieldList(List, FieldNames);
  // One field gives its bare value, not a one-element array; several give an array in the list's
  // order.
  if (List.size() == 1) return List[0]->AsVariant();
  std::vector<Variant> Values;
  for (TField* Field : List) Values.push_back(Field->AsVariant());
  return VarArrayOf(Values);
}

void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
  const TInUse Use(this);
  std::vector<TField*> List;
  GetFieldList(List, FieldNames);
  if (List.size() == 1) {
    List[0]->SetAsVariant(Value);
    return;
  }
  // Several fields need an array; where it is shorter than the list, the later fields are set to
  // null through KeyValue.
  if (!Value.IsArray()) DatabaseError(DBText::NotArray, this);
  for (std::size_t I = 0; I < List.size(); ++I)
    List[I]->SetAsVariant(KeyValue(Value, I, List.size()));
}

bool TDataSet::LocateRecord(const String& KeyFields, const Variant& KeyValues,
                            TLocateOptions Options, bool SyncCursor) {
  CheckBrowseMode();
  std::vector<TField*> Keys;
  GetFieldList(Keys, KeyFields);
  if (Keys.empty()) return false;
  if (IsEmpty()) return false;
  // The position to come back to when nothing matches, or when the caller keeps the cursor where
  // it was.
  TBookmark Saved = GetBookmark();
  bool Found = false;
  DisableControls();
  try {
    // Walk without scroll events: only the final position counts as a move.
    TDataSetNotifyEvent SavedBefore = FNotifyHandlers.Exchange(dekBeforeScroll, nullptr);
    TDataSetNotifyEvent SavedAfter = FNotifyHandlers.Exchange(dekAfterScroll, nullptr);
    const auto RestoreScrollEvents = [&] {
      FNotifyHandlers.Set(dekBeforeScroll, std::move(SavedBefore));
      FNotifyHandlers.Set(dekAfterScroll, std::move(SavedAfter));
    };
    try {
      for (First(); !Eof(); Next()) {
        // Found starts true for each record, so it stays true only if every key matches; the first
        // such record ends the walk.
        Found = true;
        for (std::size_t I = 0; I < Keys.size() && Found; ++I)
          Found = FieldMatches(Keys[I], KeyValue(KeyValues, I, Keys.size()), Options);
        if (Found) break;
      }
    } catch (...) {
      RestoreScrollEvents();
      throw;
    }
    RestoreScrollEvents();
    // With SyncCursor and a match, the cursor stays on the matching record.
    if (!Found || !SyncCursor) {
      if (!Saved.empty()) {
        InternalGotoBookmark(Saved);
        Resync({rmExact, rmCenter});
      }
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  return Found;
}

bool TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  const TInUse Use(this);
  // BeforeScroll fires whether or not a record is found; AfterScroll fires only on a match.
  DoBeforeScroll();
  bool Found = false;
  ReadWindow([&] {
    Found = LocateRecord(KeyFields, KeyValues, Options, true);
    if (Found) DoAfterScroll();
  });
  return Found;
}

Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues,
                         const String& ResultFields) {
  const TInUse Use(this);
  CheckActive();
  if (IsEmpty()) return Variant::MakeNull();
  // Lookup must leave the cursor where it was: search, read, and return.
  TBookmark Saved = GetBookmark();
  Variant Result = Variant::MakeNull();
  DisableControls();
  try {
    ReadWindow([&] {
      // The cursor must stand on the match for FieldValues to read it. Lookup then returns to its
      // own saved bookmark, using exact, case-sensitive matching.
      if (LocateRecord(KeyFields, KeyValues, {}, true)) Result = FieldValues(ResultFields);
      if (!Saved.empty()) {
        InternalGotoBookmark(Saved);
        Resync({rmExact, rmCenter});
      }
    });
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  return Result;
}
