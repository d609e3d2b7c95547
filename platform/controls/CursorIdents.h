// CursorIdents.h - the names of the screen's predefined cursors ("crHandPoint"), by which
// cursor properties stream and editors list them.
#pragma once

#include <span>

#include "platform/classes/IdentMap.h"

std::span<const TIdentMapEntry> CursorIdents();
