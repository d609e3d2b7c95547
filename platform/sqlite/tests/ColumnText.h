// ColumnText.h - a column's text as a test's plain SQL reads it: a NULL reads as "", as the
// program's fields show it.
#pragma once

#include <sqlite3.h>

#include <string>

inline std::string ColumnText(sqlite3_stmt* Stmt, int Column) {
  const unsigned char* Text = sqlite3_column_text(Stmt, Column);
  return Text ? reinterpret_cast<const char*>(Text) : "";
}
