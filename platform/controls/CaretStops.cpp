// CaretStops.cpp - caret places of a line in visual order, one per logical position.
#include "platform/controls/CaretStops.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "platform/graphics/LineLayout.h"

namespace {

bool IsHighSurrogate(Char C) { return C >= 0xD800 && C < 0xDC00; }
bool IsLowSurrogate(Char C) { return C >= 0xDC00 && C < 0xE000; }

std::vector<TCaretStop> PlainStops(TCanvas* Canvas, const String& Text) {
  std::vector<TCaretStop> Stops;
  Stops.push_back({0, 0});
  for (size_t I = 1; I <= Text.size(); ++I) {
    if (I < Text.size() && IsHighSurrogate(Text[I - 1]) && IsLowSurrogate(Text[I])) continue;
    Stops.push_back({int(I), Canvas->TextWidth(Text.substr(0, I))});
  }
  return Stops;
}

// The two positions a boundary between visual clusters can show: the right edge of the cluster
// on its left and the left edge of the one on its right (-1 at the line's ends).
struct TBoundary {
  int X = 0;
  int FromLeft = -1, FromRight = -1;
  int Index = -1;
};

std::vector<TBoundary> Boundaries(const TLineLayout& Layout) {
  const std::vector<int> Lefts = Layout.ClusterLefts(Layout.Advances);
  std::vector<TBoundary> B(Layout.Clusters.size() + 1);
  for (size_t I = 0; I < Layout.Clusters.size(); ++I) {
    const auto& C = Layout.Clusters[I];
    const int End = C.Start + C.Length;
    B[I].X = Lefts[I];
    B[I].FromRight = C.RightToLeft ? End : C.Start;
    B[I + 1].FromLeft = C.RightToLeft ? C.Start : End;
    int Width = 0;
    for (int U = C.Start; U < End; ++U) Width += Layout.Advances[size_t(U)];
    B[I + 1].X = Lefts[I] + Width;
  }
  return B;
}

// Matches boundaries to positions one to one. A boundary with one free candidate takes it,
// which may leave a neighbour with one; what stays open after that (a position offered at two
// places, each place offering two) takes the position its right edge offers.
void MatchBoundaries(std::vector<TBoundary>& B, int Length) {
  std::vector<bool> Taken(size_t(Length) + 1, false);
  const auto Free = [&](int Index) { return Index >= 0 && !Taken[size_t(Index)]; };
  const auto Take = [&](TBoundary& Bound, int Index) {
    Bound.Index = Index;
    Taken[size_t(Index)] = true;
  };
  for (bool Progress = true; Progress;) {
    Progress = false;
    for (TBoundary& Bound : B) {
      if (Bound.Index >= 0) continue;
      const bool L = Free(Bound.FromLeft), R = Free(Bound.FromRight);
      if (L && R && Bound.FromLeft != Bound.FromRight) continue;
      if (L) Take(Bound, Bound.FromLeft);
      else if (R) Take(Bound, Bound.FromRight);
      else continue;
      Progress = true;
    }
    if (Progress) continue;
    for (TBoundary& Bound : B) {
      if (Bound.Index >= 0 || !Free(Bound.FromRight)) continue;
      Take(Bound, Bound.FromRight);
      Progress = true;
      break;
    }
  }
}

}  // namespace

std::vector<TCaretStop> CaretStopsOfText(TCanvas* Canvas, const String& Text, bool RightToLeft) {
  if (!NeedsLayout(Text, RightToLeft)) return PlainStops(Canvas, Text);
  const auto Layout = TFontService::Instance().Layout(Canvas->DeviceFont().Request, Text, RightToLeft);
  std::vector<TBoundary> B = Boundaries(*Layout);
  MatchBoundaries(B, int(Text.size()));
  std::vector<TCaretStop> Stops;
  Stops.reserve(B.size());
  for (const TBoundary& Bound : B)
    if (Bound.Index >= 0) Stops.push_back({Bound.Index, Bound.X});
  return Stops;
}

int CaretStopOf(const std::vector<TCaretStop>& Stops, int Index) {
  const auto It = std::find_if(Stops.begin(), Stops.end(), [&](const TCaretStop& S) { return S.Index == Index; });
  return It == Stops.end() ? -1 : int(It - Stops.begin());
}

std::vector<int> CharCellsOfText(TCanvas* Canvas, const String& Text, bool RightToLeft) {
  const int Length = int(Text.size());
  std::vector<int> Cells(size_t(Length) + 1);
  if (!NeedsLayout(Text, RightToLeft)) {
    std::iota(Cells.begin(), Cells.end(), 0);
    return Cells;
  }
  const auto Layout =
      TFontService::Instance().Layout(Canvas->DeviceFont().Request, Text, RightToLeft);
  const std::vector<int> Lefts = Layout->ClusterLefts(Layout->Advances);
  const std::vector<TCaretStop> Stops = CaretStopsOfText(Canvas, Text, RightToLeft);
  const int EndStop = CaretStopOf(Stops, Length);
  const int EndX = EndStop >= 0 ? Stops[size_t(EndStop)].X : std::numeric_limits<int>::max();
  Cells.clear();
  bool EndPlaced = false;
  for (size_t I = 0; I < Layout->Clusters.size(); ++I) {
    const auto& C = Layout->Clusters[I];
    if (!EndPlaced && Lefts[I] >= EndX) {
      Cells.push_back(Length);
      EndPlaced = true;
    }
    // A cluster of several characters shows them in its run's direction.
    for (int K = 0; K < C.Length; ++K)
      Cells.push_back(C.RightToLeft ? C.Start + C.Length - 1 - K : C.Start + K);
  }
  if (!EndPlaced) Cells.push_back(Length);
  return Cells;
}
