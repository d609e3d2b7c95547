// LinkCount.h - how many links the link tests build at most: VORENTA_LINK_COUNT, or 10,000 (a
// few seconds at idle). The work is counted per link: a cost growing faster than the links
// passes its bound by 10,000 (a relabelling of whole ranges gives 2,000,000 against 400,000
// there, and stays under it at 1,000); 10,000 levels overflow the small stack (SmallStack.h)
// with a frame of 64 bytes a level. The time a level takes shows with 100,000, by hand.
#pragma once

#include <cstdio>
#include <cstdlib>

inline int LargestLinkCount() {
  static const int Count = [] {
    const char* Text = std::getenv("VORENTA_LINK_COUNT");
    const int Asked = Text ? std::atoi(Text) : 0;
    const int Result = Asked >= 1000 ? Asked : 10000;
    std::printf("VORENTA_LINK_COUNT=%d\n", Result);
    std::fflush(stdout);
    return Result;
  }();
  return Count;
}
