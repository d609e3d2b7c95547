// PlainSql.h - the tests' own reading of a database file: SQLite's C interface on a connection
// of its own, never the program's queries or datasets.
#pragma once

#include <string>

// The rows of Sql over the file at Path: columns joined by '|', rows by '\n' (NULL as "NULL").
// Fails the test (and returns "") when the statement fails.
std::string PlainSql(const std::string& Path, const std::string& Sql);
