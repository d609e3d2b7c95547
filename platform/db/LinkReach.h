// LinkReach.h - what a watched dataset (one editing) reads from, through any chain of links,
// kept as the links change: asking whether an editing dataset reads from another then costs no
// walk up the links each time, and opening or moving the levels of a long chain in turn stays
// linear in the chain.
//
// A watched dataset's reach is gathered when first asked, with the sources each dataset in it
// had. Every setter that changes what a dataset reads from (GetReadSources) tells Changed
// afterwards, a freed dataset is told by TLinkOrder::Leave. A dataset in the reach that gained
// sources has them added; one that lost a source, or was freed while reading from others, has
// the reach gathered afresh at the next question.
#pragma once

#include <cstdint>

class TDataSet;

// How TDataSet answers whether a dataset reading from it edits: by the reaches kept here, by
// walking the links for each question (the general way, kept to check the other against), or
// both, counting each answer on which they differ.
enum class TReachWay { Kept, Walked, Compared };

class TLinkReach {
public:
  // Watches are counted: a dataset is watched until unwatched as often as it was watched.
  static void Watch(const TDataSet* Set);
  static void Unwatch(const TDataSet* Set);
  // Whether Watched reads, through any chain, from Source (itself included); an unwatched one
  // is asked by walking its links.
  static bool Reads(const TDataSet* Watched, const TDataSet* Source);
  // What Reader reads from may have changed (null: any dataset's).
  static void Changed(const TDataSet* Reader);
  static void Freed(const TDataSet* Set);

  static TReachWay Way();
  static void SetWay(TReachWay Way);
  // Answers on which the two ways differed, in the Compared way.
  static std::uint64_t Mismatches();
  static void CountMismatch();
  // Datasets whose sources were looked at since the start, for checks that the work stays
  // linear in the links.
  static std::uint64_t Work();
  // Bumped by every Changed and Freed: what is kept from the links of an earlier count is
  // gathered afresh once it moved.
  static std::uint64_t Generation();
};
