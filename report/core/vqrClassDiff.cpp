// vqrClassDiff.cpp - TvqrComponent: aligning child views and the prepared-object texts.
#include "report/core/vqrClass.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrXML.h"
#include "report/core/vqrXMLSerializer.h"

using namespace vqrclass_detail;

namespace {

// --- AlignChildren ----------------------------------------------------------------------------

struct TAlignEntry {
  // The sort key made by AlignKey from the view's Left.
  String Key;
  TvqrView* View;
};

// "1" + Left as "%9.2f" for Left >= 0, "0" + (-Left) otherwise; kept as given although it
// sorts -5 before -10, since stored layouts were aligned in this order.
// Built by appending: GCC 12 warns wrongly (-Wrestrict) on a literal added before a string.
String AlignKey(Extended Left) {
  String Key(Left >= 0 ? u"1" : u"0");
  // Example: Left 12.5 gives "1" followed by "    12.50", and Left -5 gives "0" followed by "
  // 5.00". The prefix puts every negative Left before every non-negative one when keys are
  // compared as strings.
  Key += Format(u"%9.2f", {Left >= 0 ? Left : -Left});
  return Key;
}

bool OverlapsVertically(const TvqrView* A, const TvqrView* B) {
  // The 0.0001 tolerance means views that only touch do not overlap. Example: A at top 0 with
  // height 10 and B at top 10 fail the test, because 10 < 9.9999 is false.
  return B->AbsTop() < A->AbsTop() + A->Height() - 0.0001L &&
         A->AbsTop() < B->AbsTop() + B->Height() - 0.0001L;
}

// The first view from Start stepping by Step (skipping Index itself) that shares a vertical
// extent with List[Index]; a baWidth view also passes over candidates it reaches into.
TvqrView* FindNeighbour(const std::vector<TAlignEntry>& List, int Index, int Step) {
  TvqrView* Own = List[Index].View;
  // The scan starts at Index itself, which the Cand == Own test then skips. Step -1 walks toward
  // smaller keys and +1 toward larger ones.
  for (int J = Index; J >= 0 && J < static_cast<int>(List.size()); J += Step) {
    TvqrView* Cand = List[J].View;
    if (Cand == Own || !OverlapsVertically(Own, Cand)) continue;
    if (Own->Align() == baWidth) {
      if (Step < 0 && Cand->Left() > Own->Left()) continue;
      if (Step > 0 && Own->Left() + Own->Width() > Cand->Left() + Cand->Width()) continue;
    }
    return Cand;
  }
  return nullptr;
}

}  // namespace

void TvqrComponent::AlignChildren() {
  // Most objects align nothing: then no key is made and nothing sorted.
  const bool AnyAligned = std::any_of(FObjects.begin(), FObjects.end(), [](TvqrComponent* Child) {
    auto* View = vqrAs<TvqrView>(Child);
    return View && View->Align() != baNone;
  });
  // Returns early, as the comment above says, when no child view aligns.
  if (!AnyAligned) return;
  std::vector<TAlignEntry> List;
  for (TvqrComponent* Child : FObjects)
    if (auto* View = vqrAs<TvqrView>(Child)) List.push_back({AlignKey(View->Left()), View});
  // The stable sort keeps FObjects order among views with equal keys.
  std::stable_sort(List.begin(), List.end(),
                   [](const TAlignEntry& A, const TAlignEntry& B) { return A.Key < B.Key; });
  const int Count = static_cast<int>(List.size());

  // Going in ascending key order means a view's left neighbour is already placed when the view is
  // reached. Example: a neighbour at Left 0 with Width 50 puts this view at Left 50, and a view
  // with no neighbour goes to 0.
  for (int I = 0; I < Count; ++I) {
    TvqrView* View = List[I].View;
    if (View->Align() != baLeft && View->Align() != baWidth) continue;
    TvqrView* N = FindNeighbour(List, I, -1);
    View->SetLeft(N ? N->Left() + N->Width() : 0);
  }
  // Going in descending order places right neighbours first. A baWidth view keeps the Left from
  // the first pass and stretches to the edge. Example: in a parent 200 wide, a baRight view 40
  // wide with no neighbour gets Left 160.
  for (int I = Count - 1; I >= 0; --I) {
    TvqrView* View = List[I].View;
    if (View->Align() != baRight && View->Align() != baWidth) continue;
    TvqrView* N = FindNeighbour(List, I, +1);
    const Extended Edge = N ? N->Left() : Width();
    if (View->Align() == baRight)
      View->SetLeft(Edge - View->Width());
    else
      View->SetWidth(Edge - View->Left());
  }
  // This pass uses the parent's own size and runs in FObjects order, after the left and right
  // passes.
  for (TvqrComponent* Child : FObjects) {
    auto* View = vqrAs<TvqrView>(Child);
    if (!View) continue;
    switch (View->Align()) {
      case baCenter: View->SetLeft((Width() - View->Width()) / 2); break;
      case baBottom: View->SetTop(Height() - View->Height()); break;
      case baClient: View->SetBounds(0, 0, Width(), Height()); break;
      default: break;
    }
  }
}

String TvqrComponent::DiffFontAttributes(TFont* RefFont) const {
  String Out;
  AppendFontAttributes(Out, RefFont);
  return Out;
}

void TvqrComponent::AppendFontAttributes(String& Out, TFont* RefFont) const {
  const TFont* F = &FFont;
  // Each font attribute is written only when it differs from RefFont.
  if (F->Name() != RefFont->Name()) AddTextAttr(Out, u"Font.Name", F->Name());
  if (F->Size() != RefFont->Size()) AddIntAttr(Out, u"Font.Size", F->Size());
  if (F->Color() != RefFont->Color()) AddIntAttr(Out, u"Font.Color", F->Color());
  // Bold 1 + italic 2 + underline 4 + strike-out 8: the set's bits in element order.
  if (!(F->Style() == RefFont->Style()))
    AddIntAttr(Out, u"Font.Style", static_cast<int>(F->Style().Bits()));
  if (F->Charset() != RefFont->Charset()) AddIntAttr(Out, u"Font.Charset", F->Charset());
}

String TvqrComponent::DiffBaseAttributes(TvqrComponent* Ref) const {
  String Out;
  AppendBaseAttributes(Out, Ref);
  return Out;
}

void TvqrComponent::AppendBaseAttributes(String& Out, TvqrComponent* Ref) const {
  if (FloatsDiffer(FLeft, Ref->FLeft)) AddFloatAttr(Out, u"l", FLeft);
  // A band always writes "t", even when it equals the reference.
  if (vqrAs<TvqrBand>(this) || FloatsDiffer(FTop, Ref->FTop)) AddFloatAttr(Out, u"t", FTop);
  auto* Memo = vqrAs<TvqrCustomMemoView>(this);
  // A memo with AutoWidth never writes "w".
  if (!(Memo && Memo->AutoWidth()) && FloatsDiffer(FWidth, Ref->FWidth))
    AddFloatAttr(Out, u"w", FWidth);
  if (FloatsDiffer(FHeight, Ref->FHeight)) AddFloatAttr(Out, u"h", FHeight);
  if (FVisible != Ref->FVisible) AddAttr(Out, u"Visible", BoolText(FVisible));
  // Font attributes are compared against the reference component's font, and only when this
  // component does not use its parent's font.
  if (!FParentFont) AppendFontAttributes(Out, Ref->Font());
  if (FParentFont != Ref->FParentFont) AddAttr(Out, u"ParentFont", BoolText(FParentFont));
  if (Tag() != Ref->Tag()) AddIntAttr(Out, u"Tag", Tag());
}

String TvqrComponent::AllDiff(TvqrComponent* AComponent) const {
  auto* Self = const_cast<TvqrComponent*>(this);
  TvqrXMLSerializer Serializer;
  Serializer.SetOwner(Report());
  const String Element = Serializer.WriteComponentStr(Self);
  const std::size_t Blank = Element.find(u' ');
  // Only the text after the first space of the serialized element is kept, or empty text when
  // there is no space. The base attribute differences are then appended after one more space.
  String Result = Blank == String::npos ? String() : Element.substr(Blank + 1);
  if (AComponent) {
    Result += u' ';
    AppendBaseAttributes(Result, AComponent);
  }
  // A TvqrNullBand always carries "l" and "t" at the end of its text.
  if (vqrAs<TvqrNullBand>(this)) {
    AddFloatAttr(Result, u"l", FLeft);
    AddFloatAttr(Result, u"t", FTop);
  }
  return Result;
}

String TvqrComponent::Diff(TvqrComponent* AComponent) const {
  String Out;
  AppendDiff(Out, AComponent);
  return Out;
}

void TvqrComponent::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  // This level adds only the base attribute differences.
  AppendBaseAttributes(Out, AComponent);
}
