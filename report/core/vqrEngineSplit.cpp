// vqrEngineSplit.cpp - a band printed in parts. A band that does not fit in the free space and
// may be split (or is taller than a page) goes out part by part: each part takes the objects
// that fit, a text object is cut between lines where the space ends, another object that
// reaches past the end moves whole, and what stands below a cut or moved object follows it.
#include "report/core/vqrEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "report/core/vqrCast.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrPreviewPages.h"

namespace {

constexpr Extended Eps = 0.0001L;

// One object of the band while the band is printed in parts.
struct TPiece {
  TvqrReportComponent* Obj;
  TvqrStretcheable* Cut;  // an object cut between parts; nullptr: one that only moves whole
  Extended Left = 0;      // the height of a cut object still to print
  Extended StartTop = 0;  // its top when the part began
  Extended Pushed = 0;    // how far the part has pushed it down
  bool Done = false;
};

bool OverlapsX(const TvqrReportComponent* A, const TvqrReportComponent* B) {
  return A->Left() + A->Width() - B->Left() > Eps && B->Left() + B->Width() - A->Left() > Eps;
}

// What started at or below Bottom under From (their widths overlapping) moves down by X. A
// piece below several cut or moved objects moves by the largest distance, so that it stays
// below each of them.
void PushDownBelow(std::vector<TPiece>& Pieces, const TPiece& From, Extended Bottom, Extended X) {
  for (TPiece& P : Pieces)
    if (&P != &From && !P.Done && P.StartTop >= Bottom && OverlapsX(From.Obj, P.Obj) &&
        X > P.Pushed) {
      P.Obj->SetTop(P.Obj->Top() + X - P.Pushed);
      P.Pushed = X;
    }
}

// A text object that grows with its text (not a fixed box): none of its text may be lost.
TvqrCustomMemoView* FollowingText(TvqrStretcheable* S) {
  auto* M = vqrAs<TvqrCustomMemoView>(S);
  return M && M->StretchMode() != smDontStretch ? M : nullptr;
}

// The height the text a cut left over needs.
Extended HeightOfRest(TvqrCustomMemoView* M) {
  const String Shown = M->Text();
  M->SetText(M->PartMemo);
  const Extended H = M->CalcHeight();
  M->SetText(Shown);
  return H;
}

// Nothing of the band starts above P in this part.
bool Topmost(const std::vector<TPiece>& Pieces, const TPiece& P) {
  return std::none_of(Pieces.begin(), Pieces.end(), [&](const TPiece& Other) {
    return Other.StartTop < P.StartTop - Eps;
  });
}

void Print(TPiece& P, TvqrBand* B) {
  P.Obj->SetParent(B);
  P.Done = true;
}

// A cut object that reaches past Q: the lines that fit in Q print in this part and the rest is
// kept for the next. When not even one line fits, it moves whole to the next part; at the top
// of a fresh column, where moving gains nothing, it prints whole, clipped by the page. A fixed
// box whose text all fits here moves whole as well, as any object does, when a fresh column
// has room for it: cutting it would only carry an empty piece of the box over (at the top of a
// fresh column it is cut: moving it would leave the column empty).
void PlaceCut(std::vector<TPiece>& Pieces, TPiece& P, TvqrBand* B, Extended Q,
              Extended ColumnRoom, bool Fresh) {
  TvqrReportComponent* O = P.Obj;
  const Extended Top = O->Top();
  O->SetHeight(Q - Top);
  auto* Memo = vqrAs<TvqrCustomMemoView>(O);
  const String Rest = Memo ? Memo->PartMemo : String();
  const bool Drawn = Top < Q;
  const Extended U = Drawn ? P.Cut->DrawPart() : 0;  // the room left under the cut
  TvqrCustomMemoView* Text = FollowingText(P.Cut);
  const bool TextLeft = Drawn && Text && !Text->PartMemo.empty();
  if (Top + P.Left <= Q && !TextLeft && !P.Cut->HasNextDataPart()) {
    // A box that fits whole shows its text as it would unsplit, even where the room cut
    // short a line it only showed in part.
    if (Memo && !Memo->PartMemo.empty()) Memo->SetText(Rest);
    O->SetHeight(P.Left);
    Print(P, B);
    return;
  }
  const bool NoLine = std::abs(U - O->Height()) < Eps;
  const bool AtTop = Fresh && Top < Eps;
  const bool WholeBox =
      Memo && !Text && Memo->PartMemo.empty() && P.Left <= ColumnRoom && !(Fresh && Topmost(Pieces, P));
  if (NoLine || WholeBox) {
    // DrawPart left the text that did not fit (all of it) or gave this part all of it.
    if (Memo && NoLine) Memo->SetText(Memo->PartMemo);
    if (Memo) Memo->PartMemo = Memo->Text();
    O->SetHeight(P.Left);
    if (AtTop) {
      Print(P, B);
      return;
    }
    PushDownBelow(Pieces, P, Q, Q - Top);
    O->SetTop(Q);
    return;
  }
  // What follows the cut starts the next part; a text that still has lines takes the room they
  // need there (the objects below it move down with it), one as tall as its text ends with it.
  Extended Left = P.Left - (O->Height() - U), Grow = 0;
  if (TextLeft) {
    Grow = std::max<Extended>(0, HeightOfRest(Text) - Left);
    Left += Grow;
  } else if (Text && Text->StretchMode() == smActualHeight) {
    Left = 0;
  }
  PushDownBelow(Pieces, P, Q, U + Grow);
  O->SetParent(B);
  P.Left = Left;
  P.Done = Left <= Eps;
}

// Places the pieces of one part with Q of free height: what fits joins the band. PageRoom: the
// page's height above its footer; ColumnRoom: what of it a fresh column offers below its
// headers.
void PlacePart(std::vector<TPiece>& Pieces, TvqrBand* B, Extended Q, Extended PageRoom,
               Extended ColumnRoom, bool Fresh) {
  for (TPiece& P : Pieces) {
    P.StartTop = P.Obj->Top();
    P.Pushed = 0;
  }
  for (TPiece& P : Pieces) {
    TvqrReportComponent* O = P.Obj;
    const Extended Top = O->Top(), H = P.Cut ? P.Left : O->Height();
    // A part without any room (headers and footers fill the page) takes everything: the split
    // could not end otherwise.
    if (Q <= Eps && Fresh) {
      if (P.Cut) O->SetHeight(H);
      Print(P, B);
      continue;
    }
    if (Top > Q || (Top == Q && H > 0)) continue;  // it starts in a later part
    if (P.Cut) {
      PlaceCut(Pieces, P, B, Q, ColumnRoom, Fresh);
    } else if (Top + H <= Q || H > PageRoom || (Fresh && Top < Eps)) {
      Print(P, B);  // an object taller than the page prints where it starts, clipped
    } else {
      PushDownBelow(Pieces, P, Top + H, Q - Top);
      O->SetTop(Q);
    }
  }
  Pieces.erase(std::remove_if(Pieces.begin(), Pieces.end(), [](const TPiece& P) { return P.Done; }),
               Pieces.end());
}

// The band's height for the part; the last part aligns its bottom-aligned objects and takes
// its maximum-height objects down to the band's bottom.
void FitPartHeight(TvqrBand* B, bool Last) {
  Extended Bottom = 0;
  for (TvqrComponent* O : B->Objects()) Bottom = std::max(Bottom, O->Top() + O->Height());
  B->SetHeight(Bottom);
  if (!Last) return;
  for (TvqrComponent* O : B->Objects()) {
    if (auto* V = vqrAs<TvqrView>(O); V && V->Align() == baBottom)
      O->SetTop(B->Height() - O->Height());
    if (auto* S = vqrAs<TvqrStretcheable>(O); S && S->StretchMode() == smMaxHeight)
      S->SetHeight(B->Height() - S->Top());
  }
}

// After a part: the rest goes on from the next part's top. A part that printed nothing, outside
// a fresh column, leaves the band as it stood: it goes whole to the next column.
void CarryOver(std::vector<TPiece>& Pieces, Extended Q, bool Moved) {
  for (TPiece& P : Pieces) {
    TvqrReportComponent* O = P.Obj;
    O->SetTop(Moved ? P.StartTop : std::max<Extended>(0, O->Top() - Q));
    if (P.Cut) O->SetHeight(P.Left);
  }
}

}  // namespace

void TvqrEngine::SplitBand(TvqrBand* B) {
  std::vector<TPiece> Pieces;
  for (TvqrComponent* C : B->Objects()) {
    auto* O = vqrAs<TvqrReportComponent>(C);
    if (!O || vqrAs<TvqrSubreport>(O)) continue;
    TPiece P{O, vqrAs<TvqrStretcheable>(O)};
    if (P.Cut) {
      P.Cut->InitPart();
      P.Left = O->Height();
    }
    Pieces.push_back(P);
  }
  // The band's list is rebuilt part by part; the objects stay owned by the band.
  std::vector<TvqrComponent*> Original(B->Objects().begin(), B->Objects().end());
  for (TvqrComponent* C : Original) C->SetParent(nullptr);
  struct TRestore {
    TvqrBand* B;
    std::vector<TvqrComponent*>& Original;
    ~TRestore() {
      for (TvqrComponent* C : std::vector<TvqrComponent*>(B->Objects())) C->SetParent(nullptr);
      for (TvqrComponent* C : Original) C->SetParent(B);
    }
  } Restore{B, Original};
  TvqrReport* R = Report();
  // The first part is fresh when the page holds nothing but its headers; every later part
  // starts a column of its own.
  bool Fresh = FreeSpace() >= PageHeight() - FooterHeight() - HeaderHeight() - Eps;
  for (int Rounds = 0; !Pieces.empty() && !R->Terminated() && Rounds <= 100000; ++Rounds) {
    const Extended Q = FreeSpace();
    const Extended PageRoom = PageHeight() - FooterHeight();
    PlacePart(Pieces, B, Q, PageRoom, PageRoom - HeaderHeight(), Fresh);
    const bool Empty = B->Objects().empty();
    if (!Empty) {
      FitPartHeight(B, Pieces.empty());
      B->SetLeft(CurX);
      B->SetTop(CurY);
      Store()->AddObject(B);
      CurY += B->Height();
      for (TvqrComponent* C : std::vector<TvqrComponent*>(B->Objects())) C->SetParent(nullptr);
    }
    FCurBand = B;
    if (Pieces.empty()) break;
    CarryOver(Pieces, Q, Empty && !Fresh);
    NewColumn();
    Fresh = true;
  }
}
