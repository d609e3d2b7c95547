// SampleCopy.h - fresh copies of the sample database for the tests, made by copying a file
// built from the sample script once per test program rather than running the script each time.
#pragma once

#include "platform/rtl/Types.h"

// Creates the database file Path (and its folder) holding the sample script's schema and data,
// as CreateDatabaseFile over the script would (a file in the way fails it); the first call of
// the process builds the template it copies. With VORENTA_TEST_SAMPLE_FROM_SCRIPT set, each
// call runs the script instead.
void CopySampleDatabase(const String& Path);
