// FrameDragTest.cpp - a tool window dragged by the caption bar and the edges it draws itself:
// wherever the pointer's moves were coalesced, dropped or handled late, and whatever place
// the window system told in between, the window follows the pointer and ends where the
// release is, less where the press took hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace {

bool MovesLeft(int Hit) { return Hit == HTLEFT || Hit == HTTOPLEFT || Hit == HTBOTTOMLEFT; }
bool MovesRight(int Hit) { return Hit == HTRIGHT || Hit == HTTOPRIGHT || Hit == HTBOTTOMRIGHT; }
bool MovesTop(int Hit) { return Hit == HTTOP || Hit == HTTOPLEFT || Hit == HTTOPRIGHT; }
bool MovesBottom(int Hit) { return Hit == HTBOTTOM || Hit == HTBOTTOMLEFT || Hit == HTBOTTOMRIGHT; }

// One side of the window after the pointer went from Press to At: a side the press took is
// where the pointer is less the grab's offset (Grabbed - Press, its place and the press's at
// the start), unless the window is as small as it goes and the pointer went past; the others
// stay. Empty when it is right.
std::string CheckSide(const char* Name, int Now, int Start, bool Taken, int Pointer, int Press, int Size,
                      int MinSize, int PastMin) {
  if (!Taken) {
    if (Now == Start) return {};
  } else if (Now - Pointer == Start - Press || (Size == MinSize && PastMin > 0)) {
    return {};
  }
  std::ostringstream Out;
  Out << " the " << Name << " side at " << Now << " (it was " << Start << ", the pointer at " << Pointer
      << ", pressed at " << Press << ")";
  return Out.str();
}

struct TDrag {
  TRect Start;
  int Hit = HTNOWHERE;
  TPoint Press;
  TPoint Min;   // the least size: the frame
};

// Where the window is with the pointer at At: empty when it is where the drag puts it.
std::string CheckPlace(const TDrag& D, const TRect& R, TPoint At) {
  if (D.Hit == HTCAPTION) {
    const TPoint Grab{D.Press.X - D.Start.Left, D.Press.Y - D.Start.Top};
    if (R.Left == At.X - Grab.X && R.Top == At.Y - Grab.Y && R.Width() == D.Start.Width() &&
        R.Height() == D.Start.Height())
      return {};
    std::ostringstream Out;
    Out << " moved to " << R.Left << "," << R.Top << " " << R.Width() << "x" << R.Height() << ", the pointer at "
        << At.X << "," << At.Y << " holding it at " << Grab.X << "," << Grab.Y;
    return Out.str();
  }
  const int DX = At.X - D.Press.X, DY = At.Y - D.Press.Y;
  return CheckSide("left", R.Left, D.Start.Left, MovesLeft(D.Hit), At.X, D.Press.X, R.Width(), D.Min.X,
                   DX - (D.Start.Width() - D.Min.X)) +
         CheckSide("right", R.Right, D.Start.Right, MovesRight(D.Hit), At.X, D.Press.X, R.Width(), D.Min.X,
                   -DX - (D.Start.Width() - D.Min.X)) +
         CheckSide("top", R.Top, D.Start.Top, MovesTop(D.Hit), At.Y, D.Press.Y, R.Height(), D.Min.Y,
                   DY - (D.Start.Height() - D.Min.Y)) +
         CheckSide("bottom", R.Bottom, D.Start.Bottom, MovesBottom(D.Hit), At.Y, D.Press.Y, R.Height(), D.Min.Y,
                   -DY - (D.Start.Height() - D.Min.Y));
}

class FrameDragRun {
public:
  FrameDragRun(TForm* Form, std::mt19937& Random) : FForm(Form), FRandom(Random) {}

  // One drag drawn at random; empty when every check held.
  std::string Run() {
    Place();
    TDrag D;
    if (!PickPress(D)) return "no point of the frame drags the window";
    D.Start = FForm->BoundsRect();
    D.Min = {FForm->Width() - FForm->ClientWidth(), FForm->Height() - FForm->ClientHeight()};
    std::ostringstream Log;
    Log << "press at " << D.Press.X << "," << D.Press.Y << " on " << D.Hit << " of " << D.Start.Left << ","
        << D.Start.Top << " " << D.Start.Width() << "x" << D.Start.Height();
    // The mouse events of the window and of the one under it: a drag of a frame is none of
    // theirs, its release included.
    int Heard = 0;
    for (TForm* F : {FForm, FOther}) {
      F->SetOnMouseMove([&](TObject*, TShiftState, int, int) { ++Heard; });
      F->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, int, int) { ++Heard; });
    }
    SimulateMouseDown(mbLeft, D.Press);
    if (GetCapture() != FForm) return Log.str() + ": the press took no hold";
    // How the moves reach the program: each one, some of them, or hardly any.
    const int Kept = 1 + Pick(4);
    const int Steps = 1 + Pick(12);
    const bool Cancel = Pick(10) == 0;
    const int CancelAt = Pick(Steps + 1);
    TPoint At = D.Press;
    std::optional<TRect> Cancelled;
    for (int I = 0; I < Steps; ++I) {
      if (Cancel && I == CancelAt) {
        // Another window takes the mouse: the drag ends where it got to.
        Cancelled = FForm->BoundsRect();
        SetCapture(FOther);
        ReleaseCapture();
        if (Heard) return Log.str() + ": the window heard the drag's moves";
        Log << "; cancelled";
      }
      At = Step(At);
      // The window system tells a place the window had a while ago (a late configure).
      if (Pick(6) == 0) {
        const TRect Stale = Bounds(D.Start.Left + Pick(41) - 20, D.Start.Top + Pick(41) - 20, D.Start.Width(),
                                   D.Start.Height());
        FForm->SetBounds(Stale.Left, Stale.Top, Stale.Width(), Stale.Height());
        if (Cancelled) Cancelled = Stale;
        Log << "; told " << Stale.Left << "," << Stale.Top;
      }
      if (Pick(4) >= Kept && I + 1 < Steps) continue;   // coalesced into a later one
      if (I + 1 == Steps && Pick(2)) break;             // the last point comes with the release only
      SimulateMouseMove(At);
      Log << "; move to " << At.X << "," << At.Y;
      if (!Cancelled)
        if (std::string Wrong = CheckPlace(D, FForm->BoundsRect(), At); !Wrong.empty())
          return Log.str() + ":" + Wrong;
    }
    SimulateMouseUp(mbLeft, At);
    Log << "; release at " << At.X << "," << At.Y;
    const TRect Ended = FForm->BoundsRect();
    std::string Wrong = Cancelled ? (Ended == *Cancelled ? "" : " went on after the cancel")
                                  : CheckPlace(D, Ended, At);
    if (GetCapture()) Wrong += " the capture kept after the release";
    if (!Cancelled && Heard) Wrong += " the window heard the drag's moves or release";
    for (TForm* F : {FForm, FOther}) {
      F->SetOnMouseMove(nullptr);
      F->SetOnMouseUp(nullptr);
    }
    // Released: the pointer's moves leave it where it is, also while it holds the mouse for
    // something else.
    SimulateMouseMove(Step(At));
    SetCapture(FForm);
    SimulateMouseMove(Step(At));
    ReleaseCapture();
    if (FForm->BoundsRect() != Ended) Wrong += " moved after the release";
    return Wrong.empty() ? std::string() : Log.str() + ":" + Wrong;
  }

  TForm* FOther = nullptr;   // a window under it all

private:
  int Pick(int N) { return int(FRandom() % unsigned(N)); }

  void Place() {
    const bool Sizeable = FForm->BorderStyle() == bsSizeToolWin;
    const int W = Sizeable ? 60 + Pick(300) : FForm->Width(), H = Sizeable ? 40 + Pick(200) : FForm->Height();
    FForm->SetBounds(Pick(1200) - 200, Pick(900) - 100, W, H);
  }

  // A point of the frame the window drags by, and what it is there.
  bool PickPress(TDrag& D) {
    for (int Tries = 0; Tries < 200; ++Tries) {
      const TPoint P{FForm->Left() + Pick(FForm->Width()), FForm->Top() + Pick(FForm->Height())};
      const int Hit = int(FForm->Perform(WM_NCHITTEST, 0, MAKELPARAM(P.X, P.Y)));
      if (Hit == HTCAPTION || (Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT)) {
        D.Press = P;
        D.Hit = Hit;
        return true;
      }
    }
    return false;
  }

  // The pointer's next point: a pixel, a small step or a leap, any way.
  TPoint Step(TPoint At) {
    const int Reach = Pick(3) == 0 ? 1 : Pick(3) == 0 ? 300 : 40;
    return {At.X + Pick(2 * Reach + 1) - Reach, At.Y + Pick(2 * Reach + 1) - Reach};
  }

  TForm* FForm;
  std::mt19937& FRandom;
};

// Drags drawn at random over a fixed and a sizeable tool window above another window: the
// caption bar and each sizing edge and corner, moves kept, coalesced or left to the release,
// stale places told between them, and drags cancelled. Neither window hears the drag's moves
// or release. VORENTA_FRAME_DRAG_SEED repeats a run; VORENTA_FRAME_DRAG_CASES sets its size.
TEST(FrameDrag, GeneratedDragsEndWhereThePointerIs) {
  InitControls();
  const auto [Seed, Cases] = GeneratorRun("VORENTA_FRAME_DRAG", 20000);
  std::mt19937 Random(Seed);
  TForm Other(nullptr);
  Other.SetBounds(-2000, -2000, 6000, 6000);
  Other.Show();
  int Failed = 0;
  for (TFormBorderStyle Style : {bsToolWindow, bsSizeToolWin}) {
    TForm Form(nullptr);
    Form.SetBorderStyle(Style);
    Form.SetCaption(u"Поиск");
    Form.SetBounds(100, 100, 262, 113);
    Form.Show();
    FrameDragRun Run(&Form, Random);
    Run.FOther = &Other;
    for (int N = 0; N < Cases / 2 && Failed < 5; ++N)
      if (const std::string Wrong = Run.Run(); !Wrong.empty()) {
        ADD_FAILURE() << "seed " << Seed << ", case " << N << " (style " << int(Style) << "): " << Wrong;
        ++Failed;
      }
  }
}

// A window freed while it is dragged leaves no drag behind: a window made later in its memory,
// holding the mouse for its own ends, is not moved by the pointer.
TEST(FrameDrag, AWindowFreedWhileDraggedLeavesNoDragBehind) {
  InitControls();
  const auto NewToolWindow = [] {
    auto* Form = new TForm(nullptr);
    Form->SetBorderStyle(bsToolWindow);
    Form->SetCaption(u"Поиск");
    Form->SetBounds(100, 100, 262, 113);
    Form->Show();
    return Form;
  };
  TForm* Form = NewToolWindow();
  const TPoint Press{Form->Left() + 40, Form->Top() + 8};
  ASSERT_EQ(Form->Perform(WM_NCHITTEST, 0, MAKELPARAM(Press.X, Press.Y)), HTCAPTION);
  SimulateMouseDown(mbLeft, Press);
  ASSERT_EQ(GetCapture(), Form);
  const void* Freed = Form;
  delete Form;
  TForm* Next = NewToolWindow();
  SetCapture(Next);
  SimulateMouseMove({Press.X + 50, Press.Y + 30});
  SimulateMouseUp(mbLeft, {Press.X + 50, Press.Y + 30});
  EXPECT_EQ(Next->BoundsRect(), Bounds(100, 100, 262, 113))
      << (static_cast<const void*>(Next) == Freed ? "made in the freed window's memory" : "");
  delete Next;
}

}  // namespace
