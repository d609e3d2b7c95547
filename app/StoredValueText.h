// StoredValueText.h - the box that tells values of the database file that are not of their
// column's kind (text where a number or a date belongs).
#pragma once

#include <vector>

#include "platform/rtl/Types.h"

struct TStoredValueFault;

// One Russian text naming the file and, for each value, its table, row key and field, and what
// the program did with them: read them as empty, or (Refused) did nothing of the action.
String StoredValueFaultText(const String& FileName, const std::vector<TStoredValueFault>& Faults,
                            bool Refused);
