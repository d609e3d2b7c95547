// LineLayout.cpp - the font service's line layout (bidi, fallback spans, shaping) and the
// positions of carets and ranges on a laid-out line.
#include "platform/graphics/LineLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>

namespace {

bool AlwaysLayout = false;

// Recent layouts by font and text; cleared whole when full, as a document of ever new texts
// would otherwise grow it without end.
constexpr std::size_t MaxLayouts = 4096;

std::u16string LayoutKey(const TFontRequest& Font, std::u16string_view Text, bool RightToLeft) {
  std::u16string Key = Font.Name;
  Key += char16_t(0);
  Key += char16_t(std::uint32_t(Font.Height) >> 16);
  Key += char16_t(std::uint32_t(Font.Height) & 0xFFFF);
  Key += char16_t((Font.Bold ? 1 : 0) | (Font.Italic ? 2 : 0) | (RightToLeft ? 4 : 0));
  Key += Text;
  return Key;
}

int FontIndex(TLineLayout& L, const TFontRequest& Font) {
  const auto It = std::find(L.Fonts.begin(), L.Fonts.end(), Font);
  if (It != L.Fonts.end()) return int(It - L.Fonts.begin());
  L.Fonts.push_back(Font);
  return int(L.Fonts.size()) - 1;
}

// Appends the clusters of one span shaped in one font, left to right. Pen carries the
// unrounded position over the whole line and Placed its rounded value, so that every cluster
// width is a step between rounded pen positions (as the plain path measures).
void AddShapedSpan(TLineLayout& L, const std::vector<TShapedGlyph>& Glyphs, int Base, int Length,
                   int Font, bool RightToLeft, double& Pen, int& Placed) {
  std::vector<int> Starts;
  for (const auto& G : Glyphs) Starts.push_back(G.Cluster);
  std::sort(Starts.begin(), Starts.end());
  Starts.erase(std::unique(Starts.begin(), Starts.end()), Starts.end());
  const auto EndOf = [&](int Start) {
    const auto Next = std::upper_bound(Starts.begin(), Starts.end(), Start);
    return Next == Starts.end() ? Length : *Next;
  };
  for (std::size_t I = 0; I < Glyphs.size();) {
    const int Cluster = Glyphs[I].Cluster;
    TLineLayout::TCluster C{Base + Cluster, EndOf(Cluster) - Cluster, int(L.Glyphs.size()), 0, RightToLeft};
    double X = 0;
    for (; I < Glyphs.size() && Glyphs[I].Cluster == Cluster; ++I) {
      const TShapedGlyph& G = Glyphs[I];
      L.Glyphs.push_back({G.GlyphId, Font, X + G.XOffset, G.YOffset});
      X += G.XAdvance;
      ++C.GlyphCount;
    }
    Pen += X;
    // A pen driven past half the int range (huge sizes or spacing) stays there, so that the
    // difference of two positions still fits an int.
    constexpr double PenLimit = std::numeric_limits<int>::max() / 2;
    const int Now = int(std::lround(std::clamp(Pen, -PenLimit, PenLimit)));
    L.Advances[std::size_t(C.Start)] += Now - Placed;
    Placed = Now;
    L.Clusters.push_back(C);
  }
}

std::shared_ptr<TLineLayout> MakeLayout(TFontService& Service, const TFontRequest& Font,
                                        std::u16string_view Text, bool RightToLeft) {
  auto L = std::make_shared<TLineLayout>();
  L->Fonts.push_back(Font);
  L->RightToLeft = RightToLeft;
  L->Advances.assign(Text.size(), 0);
  const std::vector<TScriptItem> Items = Service.Itemize(Text, RightToLeft);
  double Pen = 0;
  int Placed = 0;
  for (int Index : TFontService::VisualOrder(Items)) {
    const TScriptItem& Item = Items[std::size_t(Index)];
    const std::u16string_view Run = Text.substr(std::size_t(Item.Start), std::size_t(Item.Length));
    std::vector<TFontService::TFontSpan> Spans = Service.FallbackSpans(Font, Run);
    if (Item.RightToLeft()) std::reverse(Spans.begin(), Spans.end());
    for (const auto& Span : Spans) {
      const std::u16string_view Part = Run.substr(std::size_t(Span.Start), std::size_t(Span.Length));
      const auto Glyphs = Service.Shape(Span.Font, Part, Item.RightToLeft(), false);
      AddShapedSpan(*L, Glyphs, Item.Start + Span.Start, Span.Length, FontIndex(*L, Span.Font),
                    Item.RightToLeft(), Pen, Placed);
    }
  }
  return L;
}

int Sum(std::span<const int> Advances, int From, int Length) {
  int S = 0;
  for (int I = From; I < From + Length && I < int(Advances.size()); ++I) S += Advances[std::size_t(I)];
  return S;
}

}  // namespace

bool NeedsLayout(std::u16string_view Text, bool RightToLeft) {
  if (Text.empty()) return false;
  if (RightToLeft || AlwaysLayout) return true;
  for (char16_t C : Text)
    if (UnitNeedsLayout(C)) return true;
  return false;
}

void SetTextLayoutForTests(bool Always) { AlwaysLayout = Always; }

bool TextLayoutForced() { return AlwaysLayout; }

std::shared_ptr<const TLineLayout> TFontService::Layout(const TFontRequest& Font,
                                                        std::u16string_view Text, bool RightToLeft) {
  static std::unordered_map<std::u16string, std::shared_ptr<const TLineLayout>> Recent;
  std::u16string Key = LayoutKey(Font, Text, RightToLeft);
  const auto It = Recent.find(Key);
  if (It != Recent.end()) return It->second;
  if (Recent.size() >= MaxLayouts) Recent.clear();
  std::shared_ptr<const TLineLayout> Made = MakeLayout(*this, Font, Text, RightToLeft);
  Recent.emplace(std::move(Key), Made);
  return Made;
}

// --- positions on the line -------------------------------------------------------------------

std::vector<int> TLineLayout::ClusterLefts(std::span<const int> A) const {
  std::vector<int> Lefts;
  Lefts.reserve(Clusters.size());
  int X = 0;
  for (const TCluster& C : Clusters) {
    Lefts.push_back(X);
    X += Sum(A, C.Start, C.Length);
  }
  return Lefts;
}

int TLineLayout::CaretX(int Index, std::span<const int> A) const {
  if (Clusters.empty()) return 0;
  const std::vector<int> Lefts = ClusterLefts(A);
  int Length = 0;
  for (const TCluster& C : Clusters) Length = std::max(Length, C.Start + C.Length);
  const bool AtEnd = Index >= Length;
  const int Char = AtEnd ? Length - 1 : std::max(Index, 0);
  for (std::size_t I = 0; I < Clusters.size(); ++I) {
    const TCluster& C = Clusters[I];
    if (Char < C.Start || Char >= C.Start + C.Length) continue;
    const int Width = Sum(A, C.Start, C.Length);
    // Inside a ligature the caret stands at the share of its characters before it.
    const int Into = AtEnd ? C.Length : Char - C.Start;
    const int Share = Width * Into / C.Length;
    return C.RightToLeft ? Lefts[I] + Width - Share : Lefts[I] + Share;
  }
  return 0;
}

int TLineLayout::IndexAtX(int X, std::span<const int> A) const {
  if (Clusters.empty()) return 0;
  const std::vector<int> Lefts = ClusterLefts(A);
  std::size_t I = 0;
  while (I + 1 < Clusters.size() && X >= Lefts[I] + Sum(A, Clusters[I].Start, Clusters[I].Length)) ++I;
  const TCluster& C = Clusters[I];
  const int Width = Sum(A, C.Start, C.Length);
  const bool LeftHalf = X - Lefts[I] < Width - (X - Lefts[I]);
  return LeftHalf == C.RightToLeft ? C.Start + C.Length : C.Start;
}

std::vector<std::pair<int, int>> TLineLayout::RangeSpans(int From, int To, std::span<const int> A) const {
  std::vector<std::pair<int, int>> Spans;
  const std::vector<int> Lefts = ClusterLefts(A);
  for (std::size_t I = 0; I < Clusters.size(); ++I) {
    const TCluster& C = Clusters[I];
    if (C.Start + C.Length <= From || C.Start >= To) continue;
    const int Right = Lefts[I] + Sum(A, C.Start, C.Length);
    if (!Spans.empty() && Spans.back().second == Lefts[I])
      Spans.back().second = Right;
    else
      Spans.emplace_back(Lefts[I], Right);
  }
  return Spans;
}
