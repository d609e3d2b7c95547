// LinkOrder.cpp - the order over all datasets: a list with increasing labels, kept so that
// every dataset stands after those it reads from, and the search that reorders it for a link.
#include "platform/db/LinkOrder.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include "platform/db/DataSet.h"
#include "platform/db/LinkReach.h"

TLinkOrderNode& TLinkOrder::Node(const TDataSet* Set) { return Set->FLinkOrder; }

void TLinkOrder::ReadSources(const TDataSet* Set, std::vector<TDataSet*>& Sources) {
  Set->GetReadSources(Sources);
}

class TLinkOrderState {
public:
  static TLinkOrderState& Get() {
    // Never freed: datasets held by static objects leave the order at the program's end.
    static TLinkOrderState& State = *new TLinkOrderState;
    return State;
  }

  std::mutex Lock;
  TLinkOrder::TWork Work;

  void Append(const TDataSet* Set) { Insert(Set, FLast); }
  void Unlink(const TDataSet* Set);
  void Forget(const TDataSet* Set);
  bool Admit(const TDataSet* Reader, const TDataSet* Source);
  void SetEditing(const TDataSet* Set, const void* Thread);
  std::vector<const TDataSet*> EditingAfter(const TDataSet* Set, const void* Thread);
  bool AnyEditingAfter(const TDataSet* Set, const void* Thread, const std::function<bool(const TDataSet*)>& Reads);
  std::atomic<bool> EditingWalked = false;

private:
  static TLinkOrderNode& Node(const TDataSet* Set) { return TLinkOrder::Node(Set); }
  static std::uint64_t Label(const TDataSet* Set) { return Node(Set).Label; }
  static void SortByLabel(std::vector<const TDataSet*>& Sets) {
    std::sort(Sets.begin(), Sets.end(), [](const TDataSet* A, const TDataSet* B) { return Label(A) < Label(B); });
  }

  void Insert(const TDataSet* Set, const TDataSet* Prev);
  void Place(const TDataSet* Set);
  void Relabel(const TDataSet* Set);
  bool Reorder(const TDataSet* Reader, const TDataSet* Source);
  void MoveBefore(std::vector<const TDataSet*>& Sets, const TDataSet* Reader);
  void MoveAfter(std::vector<const TDataSet*>& Sets, const TDataSet* Source);

  struct TByLabel {
    bool operator()(const TDataSet* A, const TDataSet* B) const { return Label(A) < Label(B); }
  };

  const TDataSet* FFirst = nullptr;
  const TDataSet* FLast = nullptr;
  std::uint64_t FStamp = 0;
  // The datasets in an editing state: a dataset moved in the order leaves it and comes back,
  // relabelling keeps the order of the others.
  std::set<const TDataSet*, TByLabel> FEditing;
};

namespace {

// Labels take 62 bits: room for tens of millions of datasets however they are placed.
constexpr int LabelBits = 62;
constexpr std::uint64_t LabelEnd = std::uint64_t{1} << LabelBits;
constexpr std::uint64_t EndGap = std::uint64_t{1} << 32;

}  // namespace

// Puts Set after Prev (first when Prev is null), on a free label between its neighbours, or
// relabels around it when there is none.
void TLinkOrderState::Insert(const TDataSet* Set, const TDataSet* Prev) {
  TLinkOrderNode& N = Node(Set);
  const TDataSet* Next = Prev ? Node(Prev).Next : FFirst;
  N.Prev = Prev;
  N.Next = Next;
  (Prev ? Node(Prev).Next : FFirst) = Set;
  (Next ? Node(Next).Prev : FLast) = Set;
  Place(Set);
  if (N.EditingThread) FEditing.insert(Set);
}

void TLinkOrderState::Place(const TDataSet* Set) {
  TLinkOrderNode& N = Node(Set);
  const std::uint64_t Low = N.Prev ? Label(N.Prev) + 1 : 0;
  const std::uint64_t High = N.Next ? Label(N.Next) : LabelEnd;
  if (Low < High) {
    // At either end a dataset keeps a wide gap to its neighbour: datasets are mostly made at
    // the end, and a chain linked towards datasets made before it grows at the front.
    const std::uint64_t Gap = N.Prev && N.Next ? (High - Low) / 2 : std::min((High - Low) / 2, EndGap);
    N.Label = !N.Prev && !N.Next ? LabelEnd / 2 : !N.Prev ? High - 1 - Gap : Low + Gap;
    return;
  }
  N.Label = N.Prev ? Label(N.Prev) : Label(N.Next);
  Relabel(Set);
}

// The list-labelling scheme of order-maintenance structures: the smallest aligned range of
// labels around Set that is sparse enough (the density allowed falls as the range doubles) is
// spread evenly. A range relabelled is left half empty for the insertions to come, which keeps
// the labels given per insertion logarithmic on the average.
void TLinkOrderState::Relabel(const TDataSet* Set) {
  const std::uint64_t Anchor = Label(Set);  // Set shares it with a neighbour for now
  const TDataSet* Left = Set;
  const TDataSet* Right = Set;
  std::uint64_t Count = 1;
  double Allowed = 1;
  for (int Bits = 1; Bits <= LabelBits; ++Bits) {
    Allowed *= 4.0 / 3.0;
    const std::uint64_t Size = std::uint64_t{1} << Bits;
    const std::uint64_t Low = Anchor & ~(Size - 1);
    for (const TDataSet* P = Node(Left).Prev; P && Label(P) >= Low; P = Node(P).Prev, ++Count) Left = P;
    for (const TDataSet* P = Node(Right).Next; P && Label(P) - Low < Size; P = Node(P).Next, ++Count) Right = P;
    if (static_cast<double>(Count) > Allowed && Bits < LabelBits) continue;
    const std::uint64_t Step = Size / Count;
    std::uint64_t Next = Low;
    for (const TDataSet* P = Left;; P = Node(P).Next, Next += Step) {
      Node(P).Label = Next;
      ++Work.Relabelled;
      if (P == Right) return;
    }
  }
}

void TLinkOrderState::SetEditing(const TDataSet* Set, const void* Thread) {
  TLinkOrderNode& N = Node(Set);
  if (N.EditingThread) FEditing.erase(Set);
  N.EditingThread = Thread;
  if (Thread) FEditing.insert(Set);
}

std::vector<const TDataSet*> TLinkOrderState::EditingAfter(const TDataSet* Set, const void* Thread) {
  std::vector<const TDataSet*> Result;
  for (auto It = FEditing.upper_bound(Set); It != FEditing.end(); ++It)
    if (Node(*It).EditingThread == Thread) Result.push_back(*It);
  Work.EditingAsked += Result.size();
  return Result;
}

// A reader met is a candidate when it stands after Set: a link undone since may linger in the
// readers index, which Reads then answers. The stamps are those of Reorder's forward search.
bool TLinkOrderState::AnyEditingAfter(const TDataSet* Set, const void* Thread,
                                      const std::function<bool(const TDataSet*)>& Reads) {
  const std::uint64_t From = Label(Set);
  auto Asked = [&](const TDataSet* Candidate) {
    const TLinkOrderNode& N = Node(Candidate);
    if (N.EditingThread != Thread || N.Label <= From) return false;
    ++Work.EditingAsked;
    return Reads(Candidate);
  };
  auto Editing = FEditing.upper_bound(Set);
  std::vector<const TDataSet*> Pending{Set};
  Node(Set).ForwardStamp = ++FStamp;
  std::uint64_t EditingWork = 0;
  std::uint64_t ReadersWork = 0;
  for (;;) {
    if (EditingWork <= ReadersWork) {
      if (Editing == FEditing.end()) return false;
      ++EditingWork;
      if (Asked(*Editing++)) return true;
    } else {
      if (Pending.empty()) return false;
      const TDataSet* Next = Pending.back();
      Pending.pop_back();
      ++Work.ReadersSearched;
      ReadersWork += 1 + Node(Next).Readers.size();
      for (const TDataSet* Reader : Node(Next).Readers) {
        TLinkOrderNode& RN = Node(Reader);
        if (RN.ForwardStamp == FStamp) continue;
        RN.ForwardStamp = FStamp;
        Pending.push_back(Reader);
        if (Asked(Reader)) return true;
      }
    }
  }
}

// Takes Set out of the list (and of the editing datasets: put back, it is placed anew).
void TLinkOrderState::Unlink(const TDataSet* Set) {
  TLinkOrderNode& N = Node(Set);
  if (N.EditingThread) FEditing.erase(Set);
  (N.Prev ? Node(N.Prev).Next : FFirst) = N.Next;
  (N.Next ? Node(N.Next).Prev : FLast) = N.Prev;
  N.Prev = N.Next = nullptr;
}

void TLinkOrderState::Forget(const TDataSet* Set) {
  TLinkOrderNode& N = Node(Set);
  for (const TDataSet* Reader : N.Readers) Node(Reader).Sources.erase(Set);
  for (const TDataSet* Source : N.Sources) Node(Source).Readers.erase(Set);
  N.Readers.clear();
  N.Sources.clear();
}

bool TLinkOrderState::Admit(const TDataSet* Reader, const TDataSet* Source) {
  if (Source == Reader) return false;
  if (Label(Source) > Label(Reader) && !Reorder(Reader, Source)) return false;
  Node(Source).Readers.insert(Reader);
  Node(Reader).Sources.insert(Source);
  return true;
}

// Reader stands before Source. Two searches run by turns, each given as much work as the other
// has done: backward from Source over the datasets it reads from, down to Reader's label, and
// forward from Reader over the readers index, up to Source's label. The backward one meeting
// Reader finds a circle. The first to finish has gathered every dataset that must move: those
// Source depends on go just before Reader, or those depending on Reader just after Source, in
// the order they stood. The forward search meeting Source may be due to a link undone since: it
// stops there and the backward one decides.
bool TLinkOrderState::Reorder(const TDataSet* Reader, const TDataSet* Source) {
  const std::uint64_t Low = Label(Reader);
  const std::uint64_t High = Label(Source);
  ++FStamp;
  struct TSide {
    std::vector<const TDataSet*> Pending;
    std::vector<const TDataSet*> Met;
    std::uint64_t Work = 0;
  };
  TSide Back{{Source}, {Source}};
  TSide Forth{{Reader}, {Reader}};
  Node(Source).BackwardStamp = FStamp;
  Node(Reader).ForwardStamp = FStamp;
  bool ForthStopped = false;
  std::vector<TDataSet*> Sources;
  for (;;) {
    if (ForthStopped || Back.Work <= Forth.Work) {
      if (Back.Pending.empty()) {
        MoveBefore(Back.Met, Reader);
        return true;
      }
      const TDataSet* Set = Back.Pending.back();
      Back.Pending.pop_back();
      Sources.clear();
      TLinkOrder::ReadSources(Set, Sources);
      ++Work.Searched;
      Back.Work += 1 + Sources.size();
      for (const TDataSet* S : Sources) {
        if (S == Reader) return false;
        TLinkOrderNode& SN = Node(S);
        if (SN.Label <= Low || SN.BackwardStamp == FStamp) continue;
        SN.BackwardStamp = FStamp;
        Back.Pending.push_back(S);
        Back.Met.push_back(S);
      }
    } else {
      if (Forth.Pending.empty()) {
        MoveAfter(Forth.Met, Source);
        return true;
      }
      const TDataSet* Set = Forth.Pending.back();
      Forth.Pending.pop_back();
      ++Work.Searched;
      Forth.Work += 1 + Node(Set).Readers.size();
      for (const TDataSet* R : Node(Set).Readers) {
        if (R == Source) {
          ForthStopped = true;
          break;
        }
        TLinkOrderNode& RN = Node(R);
        if (RN.Label >= High || RN.ForwardStamp == FStamp) continue;
        RN.ForwardStamp = FStamp;
        Forth.Pending.push_back(R);
        Forth.Met.push_back(R);
      }
    }
  }
}

void TLinkOrderState::MoveBefore(std::vector<const TDataSet*>& Sets, const TDataSet* Reader) {
  SortByLabel(Sets);
  for (const TDataSet* Set : Sets) {
    Unlink(Set);
    Insert(Set, Node(Reader).Prev);
  }
}

void TLinkOrderState::MoveAfter(std::vector<const TDataSet*>& Sets, const TDataSet* Source) {
  SortByLabel(Sets);
  const TDataSet* Prev = Source;
  for (const TDataSet* Set : Sets) {
    Unlink(Set);
    Insert(Set, Prev);
    Prev = Set;
  }
}

// ===== TLinkOrder ==============================================================================

void TLinkOrder::Enter(const TDataSet* Set) {
  TLinkOrderState& State = TLinkOrderState::Get();
  const std::lock_guard Hold(State.Lock);
  State.Append(Set);
}

void TLinkOrder::Leave(const TDataSet* Set) {
  {
    TLinkOrderState& State = TLinkOrderState::Get();
    const std::lock_guard Hold(State.Lock);
    State.Unlink(Set);
    State.Forget(Set);
  }
  TLinkReach::Freed(Set);
}

bool TLinkOrder::Admit(const TDataSet* Reader, const TDataSet* Source) {
  if (!Source || !Reader) return true;
  TLinkOrderState& State = TLinkOrderState::Get();
  const std::lock_guard Hold(State.Lock);
  return State.Admit(Reader, Source);
}

bool TLinkOrder::Before(const TDataSet* Set, const TDataSet* Other) {
  TLinkOrderState& State = TLinkOrderState::Get();
  const std::lock_guard Hold(State.Lock);
  return Node(Set).Label < Node(Other).Label;
}

namespace {

// Tells the threads apart.
const void* ThisThread() {
  static thread_local const char Mark = 0;
  return &Mark;
}

}  // namespace

void TLinkOrder::SetEditing(const TDataSet* Set, bool Editing) {
  TLinkOrderState& State = TLinkOrderState::Get();
  const std::lock_guard Hold(State.Lock);
  State.SetEditing(Set, Editing ? ThisThread() : nullptr);
}

bool TLinkOrder::AnyEditingAfter(const TDataSet* Set, const std::function<bool(const TDataSet*)>& Reads) {
  TLinkOrderState& State = TLinkOrderState::Get();
  std::vector<const TDataSet*> After;
  {
    const std::lock_guard Hold(State.Lock);
    if (!State.EditingWalked) return State.AnyEditingAfter(Set, ThisThread(), Reads);
    After = State.EditingAfter(Set, ThisThread());
  }
  return std::any_of(After.begin(), After.end(), Reads);
}

void TLinkOrder::SetEditingWalked(bool Walked) { TLinkOrderState::Get().EditingWalked = Walked; }

bool TLinkOrder::EditingWalked() { return TLinkOrderState::Get().EditingWalked; }

TLinkOrder::TWork TLinkOrder::Work() {
  TLinkOrderState& State = TLinkOrderState::Get();
  const std::lock_guard Hold(State.Lock);
  return State.Work;
}
