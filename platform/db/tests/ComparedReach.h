// ComparedReach.h - while one lives, each question whether a dataset reading from another
// edits is answered both by the reaches kept for the editing datasets and by walking the links,
// and the test fails if the two ever differed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/db/LinkReach.h"

class TComparedReach {
public:
  TComparedReach() : FWay(TLinkReach::Way()), FBefore(TLinkReach::Mismatches()) {
    TLinkReach::SetWay(TReachWay::Compared);
  }
  ~TComparedReach() {
    TLinkReach::SetWay(FWay);
    EXPECT_EQ(TLinkReach::Mismatches() - FBefore, 0u) << "answers on which the kept reaches and the walk differed";
  }
  TComparedReach(const TComparedReach&) = delete;
  TComparedReach& operator=(const TComparedReach&) = delete;

private:
  TReachWay FWay;
  std::uint64_t FBefore;
};
