// RectDifferenceZk.h - the parts in which two rectangles differ, for repainting no more than a
// changed selection needs.
#pragma once

#include <vector>

#include "platform/graphics/Geometry.h"

// Both rectangles when they do not meet; else up to four strips (left, top, right, bottom) of
// their bounding box around their common part. Empty pieces are left out.
std::vector<TRect> RectDifferenceStrips(const TRect& A, const TRect& B);
