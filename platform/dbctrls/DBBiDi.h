// DBBiDi.h - right-to-left alignment of data-aware controls, as their fields allow it.
#pragma once

#include "platform/controls/Controls.h"

class TField;

// Whether a field's alignment may be mirrored for a right-to-left reader. Numbers and dates are
// written left to right in every language and keep their alignment, so a column of amounts
// still lines its digits up; text, logical and other fields mirror. No field: mirrored.
bool OkToChangeFieldAlignment(const TField* Field);

// A data-aware control aligns right to left under a Middle East locale, with bdRightToLeft, and
// when its field's alignment may be mirrored.
bool DBUseRightToLeftAlignment(const TControl* Control, const TField* Field);
