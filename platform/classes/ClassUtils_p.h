// ClassUtils_p.h - small helpers shared by the class library's own sources only.
#pragma once

#include "platform/rtl/Types.h"

namespace classes_detail {

// A letter or underscore, then letters, digits and underscores (ASCII only).
bool IsValidIdent(std::u16string_view Name);

// Raises EListError "List index out of bounds (Index)".
[[noreturn]] void ListIndexError(int Index);

}  // namespace classes_detail
