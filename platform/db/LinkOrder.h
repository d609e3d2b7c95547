// LinkOrder.h - the order kept over all datasets, each one after every dataset it reads from
// (its master source's dataset, its lookup fields' datasets, a descendant's own sources).
//
// Each link is admitted through TLinkOrder::Admit before it is made. A link whose source
// already stands before its reader costs nothing more; otherwise only the datasets between the
// two are searched, from both ends at once, and the smaller side is moved past the other. A
// link closing a circle is met by the backward search, which follows GetReadSources and so
// sees every link there is. The readers index only speeds up the other side: a reader that no
// longer reads from a source may stay in it without ever causing a refusal.
//
// The order is sound only while every read source a dataset gains was admitted first: a
// descendant that adds to GetReadSources calls CheckCircularLink from the setter behind it.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

class TDataSet;

// A dataset's place in the order (TDataSet holds one; only TLinkOrder touches it).
struct TLinkOrderNode {
  std::uint64_t Label = 0;  // increasing along the order
  const TDataSet* Prev = nullptr;
  const TDataSet* Next = nullptr;
  // Datasets admitted as reading from this one, and those it was admitted to read from; a
  // link undone since may linger in both until either dataset is freed.
  std::unordered_set<const TDataSet*> Readers;
  std::unordered_set<const TDataSet*> Sources;
  std::uint64_t BackwardStamp = 0;  // the search that last met it, each way
  std::uint64_t ForwardStamp = 0;
  const void* EditingThread = nullptr;  // the thread it edits on, while it is in an editing state
};

class TLinkOrder {
public:
  // A new dataset goes last; a freed one leaves the order and the readers index.
  static void Enter(const TDataSet* Set);
  static void Leave(const TDataSet* Set);
  // Whether Reader may read from Source: false when Source depends on Reader (the link would
  // close a circle, Source == Reader included), and nothing changes; true otherwise, Source
  // then stands before Reader. Either may be null (true).
  static bool Admit(const TDataSet* Reader, const TDataSet* Source);
  // Whether Set stands before Other: a dataset depends only on datasets before it.
  static bool Before(const TDataSet* Set, const TDataSet* Other);

  // The datasets in an editing state, kept in the order.
  static void SetEditing(const TDataSet* Set, bool Editing);
  // Whether Reads answers true for one of the calling thread's datasets in an editing state
  // standing after Set (only such may read from Set). Two searches run by turns, each given as
  // much work as the other has done: over the editing datasets after Set, in the order, and over
  // the datasets reading from Set through the readers index; the first to run out has asked
  // every candidate, so a question costs about the smaller of the two. Reads runs under the
  // order's lock and must not come back to it.
  static bool AnyEditingAfter(const TDataSet* Set, const std::function<bool(const TDataSet*)>& Reads);
  // Asks every editing dataset after Set instead (the general way, kept to check the other
  // against).
  static void SetEditingWalked(bool Walked);
  static bool EditingWalked();

  // Work done since the start (datasets searched, datasets given a new label, datasets in an
  // editing state asked whether they read from one, and datasets whose readers an editing
  // search looked at), for checks that growing a chain, or working on it level by level, costs
  // time linear in its links.
  struct TWork {
    std::uint64_t Searched = 0;
    std::uint64_t Relabelled = 0;
    std::uint64_t EditingAsked = 0;
    std::uint64_t ReadersSearched = 0;
  };
  static TWork Work();

private:
  friend class TLinkOrderState;
  static TLinkOrderNode& Node(const TDataSet* Set);
  static void ReadSources(const TDataSet* Set, std::vector<TDataSet*>& Sources);
};
