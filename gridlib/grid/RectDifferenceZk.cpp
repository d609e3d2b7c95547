// RectDifferenceZk.cpp - the strips in which two rectangles differ.
#include "gridlib/grid/RectDifferenceZk.h"

std::vector<TRect> RectDifferenceStrips(const TRect& A, const TRect& B) {
  std::vector<TRect> Strips;
  TRect Common;
  // Rectangles that do not meet are returned as they are.
  if (!IntersectRect(Common, A, B)) {
    for (const TRect& R : {A, B})
      if (!R.IsEmpty()) Strips.push_back(R);
    return Strips;
  }
  TRect Box;
  UnionRect(Box, A, B);
  // The left and right strips take the box's full height, and the top and bottom strips only the
  // common part's width, so no two strips overlap. Example: 0,0,10,10 and 5,0,15,10 give strips
  // 0..5 and 10..15.
  for (const TRect& R : {TRect{Box.Left, Box.Top, Common.Left, Box.Bottom},
                         TRect{Common.Left, Box.Top, Common.Right, Common.Top},
                         TRect{Common.Right, Box.Top, Box.Right, Box.Bottom},
                         TRect{Common.Left, Common.Bottom, Common.Right, Box.Bottom}})
    if (!R.IsEmpty()) Strips.push_back(R);
  return Strips;
}
