// vqrPreviewScrollPaintTest.cpp - the preview's page area and its thumbnails move their pixels
// when they scroll and paint only what came into view: after every way of scrolling (the bars,
// the wheel, the keys, page by page, the thumb dragged, the pages dragged by the mouse) each
// shows what a full paint shows, with copying on and off.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/ScrollBars.h"
#include "platform/controls/ScrollCopy.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/ShownOnScreen.h"
#include "platform/rtl/SysUtils.h"
#include "report/output/tests/PreviewFixture.h"

namespace {

// Eight pages of numbered lines: every part of a page looks different from its neighbours.
std::vector<std::vector<String>> NumberedPages() {
  std::vector<std::vector<String>> Pages(8);
  for (int P = 0; P < 8; ++P)
    for (int L = 0; L < 30; ++L)
      Pages[P].push_back(u"Страница " + IntToStr(P + 1) + u", строка " + IntToStr(L + 1));
  return Pages;
}

class PreviewScrollPaint : public ::testing::Test {
protected:
  void TearDown() override { SetScrollWindowCopies(true); }
  TPoint Place() const { return {W->HorzPosition(), W->VertPosition()}; }

  TOnScreen Platform;
  PreviewFixture F{NumberedPages()};
  TvqrPreview* P = [this] {
    TvqrPreview* Preview = F.Open()->PreviewControl();
    Preview->SetThumbnailVisible(true);
    Preview->SetZoom(1.5);   // wider than the view: it scrolls both ways
    return Preview;
  }();
  TvqrPreviewWorkspace* W = P->Workspace;
};

TEST_F(PreviewScrollPaint, EveryWayOfScrollingShowsWhatAFullPaintShows) {
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const TPoint Middle = W->ClientToScreen({W->ClientWidth() / 2, W->ClientHeight() / 2});
  const std::vector<TStep> Steps = {
      {"bar line down", [&] { W->Perform(WM_VSCROLL, SB_LINEDOWN, 0); }},
      {"bar page down", [&] { W->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); }},
      {"bar line up", [&] { W->Perform(WM_VSCROLL, SB_LINEUP, 0); }},
      {"wheel down", [&] { for (int I = 0; I < 3; ++I) SimulateMouseWheel(-120, Middle); }},
      {"wheel up", [&] { SimulateMouseWheel(120, Middle); }},
      {"next page", [&] { P->Next(); }},
      {"last page", [&] { P->Last(); }},
      {"previous page", [&] { P->Prior(); }},
      {"thumb dragged up", [&] {
         ScrollBarTrack(W, SB_VERT, W->VertPosition() / 3);
         ScrollBarEndTrack(W, SB_VERT);
       }},
      {"bar right", [&] { for (int I = 0; I < 5; ++I) W->Perform(WM_HSCROLL, SB_LINEDOWN, 0); }},
      {"bar page left", [&] { W->Perform(WM_HSCROLL, SB_PAGEUP, 0); }},
      {"pages dragged by the mouse", [&] {
         SimulateMouseDown(mbLeft, Middle);
         SimulateMouseMove({Middle.X + 40, Middle.Y + 90});
         SimulateMouseUp(mbLeft, {Middle.X + 40, Middle.Y + 90});
       }},
      {"first page", [&] { P->First(); }},
  };
  for (bool Copies : {true, false}) {
    SetScrollWindowCopies(Copies);
    P->First();
    W->SetHorzPosition(0);
    ShownAfterFullPaint(W);
    ShownAfterFullPaint(P->Thumbnail);
    for (const TStep& Step : Steps) {
      SCOPED_TRACE(std::string(Step.Name) + (Copies ? ", copying" : ", painting all"));
      const TPoint Before = Place();
      Step.Do();
      EXPECT_NE(Before, Place()) << "the step did not scroll";
      for (TvqrPreviewWorkspace* Area : {W, P->Thumbnail}) {
        const QImage Scrolled = ShownOnScreen(Area);
        EXPECT_EQ(PictureDifference(Scrolled, ShownAfterFullPaint(Area)), "")
            << (Area == W ? "the pages" : "the thumbnails");
      }
    }
  }
}

// The pages dragged by the mouse stay held where the press took them: pulled past their top
// and back, the drag ends scrolled by the pointer's offset from the press, as a drag straight
// there does, and the release's point counts even when no move told it.
TEST_F(PreviewScrollPaint, PagesDraggedEndAtThePointersOffsetFromThePress) {
  W->SetHorzPosition(60);
  W->SetVertPosition(200);
  const TPoint Start = Place();
  ASSERT_EQ(Start, (TPoint{60, 200}));
  const TPoint Middle = W->ClientToScreen({W->ClientWidth() / 2, W->ClientHeight() / 2});
  SimulateMouseDown(mbLeft, Middle);
  SimulateMouseMove({Middle.X + 200, Middle.Y + 400});
  EXPECT_EQ(Place(), (TPoint{0, 0})) << "pulled past the top left";
  SimulateMouseMove({Middle.X - 30, Middle.Y - 50});
  EXPECT_EQ(Place(), (TPoint{Start.X + 30, Start.Y + 50}));
  SimulateMouseUp(mbLeft, {Middle.X - 10, Middle.Y - 20});
  EXPECT_EQ(Place(), (TPoint{Start.X + 10, Start.Y + 20}));
  SimulateMouseMove({Middle.X - 90, Middle.Y - 90});
  EXPECT_EQ(Place(), (TPoint{Start.X + 10, Start.Y + 20})) << "released";
}

}  // namespace
