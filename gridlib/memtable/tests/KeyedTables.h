// KeyedTables.h - memory tables for tests of details over shared records: each row has its own
// number R, the key K its details select by and its master's key M, and a text V ("v").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

struct TKeyedRow {
  int R, K, M;
};

// An open table named Name holding Rows, on its first row.
inline std::unique_ptr<TMemTableZk> KeyedTable(const char16_t* Name, const std::vector<TKeyedRow>& Rows) {
  auto T = std::make_unique<TMemTableZk>(nullptr);
  T->SetName(Name);
  T->FieldDefs()->Add(u"R", ftInteger);
  T->FieldDefs()->Add(u"K", ftInteger);
  T->FieldDefs()->Add(u"M", ftInteger);
  T->FieldDefs()->Add(u"V", ftWideString, 10);
  T->CreateDataSet();
  for (const TKeyedRow& Row : Rows) T->AppendRecord({Row.R, Row.K, Row.M, u"v"});
  T->First();
  return T;
}

// The message Step raised, if it raised.
inline std::optional<std::string> RaisedMessage(const std::function<void()>& Step) {
  try {
    Step();
  } catch (const Exception& E) {
    return StringToUtf8(E.Message());
  }
  return std::nullopt;
}
