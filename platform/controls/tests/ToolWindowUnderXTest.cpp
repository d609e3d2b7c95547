// ToolWindowUnderXTest.cpp - a tool window under a window manager that frames windows as it
// likes (openbox): the window asks for no frame and draws its own caption bar, keeps its client
// area, moves when its bar is dragged and closes by its bar's close button; a window that cannot
// be sized is offered no maximise. CTest runs it on a virtual X server with the xcb platform.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

class ToolWindowUnderX : public xinput::UnderWindowManager {
protected:
  // A tool window as the search navigator's form makes it: client 260 by 96 at (200, 150).
  static TForm* NewToolWindow(TBorderIcons Icons, TFormBorderStyle Style = bsToolWindow) {
    auto* Form = new TForm(Application);
    Form->SetBorderStyle(Style);
    Form->SetBorderIcons(Icons);
    Form->SetCaption(u"   П о и с к");
    Form->SetBounds(200, 150, 100, 100);
    Form->SetClientWidth(260);
    Form->SetClientHeight(96);
    return Form;
  }
  // Shown, given the keyboard and managed (the window manager has told its frame).
  static void ShowManaged(TForm* Form) {
    Form->Show();
    xinput::FocusWindowOf(Form);
    TRect Extents;
    ASSERT_TRUE(xinput::WaitFor([&] { return xinput::IsFramed(Form) && xinput::FrameExtents(Form, Extents); }));
  }
  // A left-button drag the program sees as it goes: the press handled before the pointer
  // moves, the moves one by one. Each input has arrived when its call returns; the loop then
  // handles it and paints what it did.
  static void DragSeen(TPoint From, TPoint To) {
    xinput::MoveTo(From);
    xinput::WaitPainted();
    xinput::ButtonDown();
    xinput::WaitPainted();
    constexpr int Steps = 8;
    for (int I = 1; I <= Steps; ++I) {
      xinput::MoveTo({From.X + (To.X - From.X) * I / Steps, From.Y + (To.Y - From.Y) * I / Steps});
      xinput::WaitPainted();
    }
    xinput::ButtonUp();
    xinput::WaitPainted();
  }
  // A rectangle as a failure tells it.
  static std::string Where(const TRect& R) {
    return std::to_string(R.Left) + "," + std::to_string(R.Top) + " " + std::to_string(R.Width()) + "x" +
           std::to_string(R.Height());
  }
  // The screen point of a window point of Form (0, 0 its bar's top left corner).
  static TPoint At(TForm* Form, int X, int Y) { return {Form->Left() + X, Form->Top() + Y}; }
  // How many pixels of a row of the bar, from X0 to X1, have the colour.
  static int Count(TForm* Form, int Y, int X0, int X1, TColor Color) {
    int N = 0;
    for (int X = X0; X < X1; ++X) N += xinput::ScreenPixel(At(Form, X, Y)) == ColorToRGB(Color);
    return N;
  }
};

constexpr int Bar = 15;   // the small caption's height; a border of one pixel around it all

// No frame of the window manager's: the bar is the window's own, its caption in the caption
// colours over the active colour (the inactive one once another window is active), no button
// on it; the client area keeps its size under the bar, and the X window is where the form is.
TEST_F(ToolWindowUnderX, DrawsItsOwnCaptionBarOverAnUnchangedClientArea) {
  TForm* Form = NewToolWindow({});
  Form->SetColor(clBtnFace);
  ShowManaged(Form);
  TRect Extents;
  ASSERT_TRUE(xinput::FrameExtents(Form, Extents));
  EXPECT_EQ(Extents, Rect(0, 0, 0, 0));
  EXPECT_EQ(Form->ClientWidth(), 260);
  EXPECT_EQ(Form->ClientHeight(), 96);
  EXPECT_EQ(Form->Width(), 262);
  EXPECT_EQ(Form->Height(), 96 + Bar + 2);
  EXPECT_EQ(Form->ClientOrigin(), (TPoint{Form->Left() + 1, Form->Top() + Bar + 1}));
  EXPECT_TRUE(xinput::WaitFor([&] { return xinput::WindowScreenRect(Form) == Form->BoundsRect(); }))
      << "the X window at " << Where(xinput::WindowScreenRect(Form)) << ", the form at " << Where(Form->BoundsRect())
      << (xinput::ActiveWindow() == xinput::WindowOf(Form) ? ", active" : ", not active");

  const int Middle = 1 + Bar / 2;
  ASSERT_TRUE(xinput::WaitFor([&] { return Count(Form, Middle, 200, 260, clActiveCaption) == 60; }))
      << "the bar's right end, where no button is, holds the active caption colour";
  EXPECT_GT(Count(Form, Middle - 2, 1, 100, clCaptionText) + Count(Form, Middle, 1, 100, clCaptionText), 8)
      << "the caption's letters";
  EXPECT_EQ(Count(Form, 0, 0, 262, clWindowFrame), 262) << "the border above the bar";
  EXPECT_EQ(xinput::ScreenPixel(Form->ClientToScreen({130, 2})), ColorToRGB(clBtnFace));
  EXPECT_EQ(xinput::ScreenPixel(Form->ClientToScreen({130, -1})), ColorToRGB(clActiveCaption));

  auto* Other = new TForm(Application);
  Other->SetBounds(600, 400, 200, 100);
  Other->Show();
  xinput::FocusWindowOf(Other);
  EXPECT_TRUE(xinput::WaitFor([&] { return Count(Form, Middle, 200, 260, clInactiveCaption) == 60; }));
  delete Other;
  delete Form;
}

// Dragging the bar moves the window, the form knows where it went, and the window takes clicks
// afterwards.
TEST_F(ToolWindowUnderX, MovesWhenItsBarIsDragged) {
  TForm* Form = NewToolWindow({});
  auto* Button = new TButton(Form);
  Button->SetParent(Form);
  Button->SetBounds(12, 60, 116, 26);
  int Clicks = 0;
  Button->SetOnClick([&](TObject*) { ++Clicks; });
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(12, 10, 200, 21);
  ShowManaged(Form);
  Edit->SetFocus();
  const TRect Placed = xinput::WindowScreenRect(Form);
  DragSeen(At(Form, 60, 8), At(Form, 60 + 70, 8 + 90));
  ASSERT_TRUE(xinput::WaitFor([&] { return xinput::WindowScreenRect(Form).Top > Placed.Top + 80; }))
      << xinput::WindowScreenRect(Form).Top;
  EXPECT_TRUE(xinput::WaitFor([&] { return xinput::WindowScreenRect(Form) == Form->BoundsRect(); }))
      << Form->Left() << "," << Form->Top();
  EXPECT_EQ(Form->ClientWidth(), 260);
  xinput::Key("x");
  EXPECT_TRUE(xinput::WaitFor([&] { return Edit->Text() == u"x"; })) << "the keys stay with the edit";
  EXPECT_TRUE(Edit->Focused());
  xinput::Click(Button->ClientToScreen({50, 13}));
  EXPECT_TRUE(xinput::WaitFor([&] { return Clicks == 1; }));
  delete Form;
}

// A drag the program handles late, as on a busy machine: the press, every move and the
// pointer's end are all sent before the program reads any of them. The window ends where the
// pointer is, less where the press took it, while the button is still held, and stays there.
TEST_F(ToolWindowUnderX, ADragHandledLateEndsWhereThePointerIs) {
  TForm* Form = NewToolWindow({});
  ShowManaged(Form);
  ASSERT_TRUE(xinput::WaitFor([&] { return xinput::WindowScreenRect(Form) == Form->BoundsRect(); }));
  const TRect Placed = Form->BoundsRect();
  const TPoint From = At(Form, 60, 8);
  const TPoint By{80, 60};
  xinput::MoveTo(From);
  xinput::NativeButton(1, true);
  constexpr int Steps = 8;
  for (int I = 1; I <= Steps; ++I) xinput::NativeMotion({From.X + By.X * I / Steps, From.Y + By.Y * I / Steps});
  const TRect Expected = Bounds(Placed.Left + By.X, Placed.Top + By.Y, Placed.Width(), Placed.Height());
  const auto There = [&] { return xinput::WindowScreenRect(Form) == Expected && Form->BoundsRect() == Expected; };
  EXPECT_TRUE(xinput::WaitFor(There)) << "held: the X window at " << Where(xinput::WindowScreenRect(Form))
                                      << ", the form at " << Where(Form->BoundsRect()) << ", not " << Where(Expected);
  xinput::NativeButton(1, false);
  EXPECT_TRUE(xinput::WaitFor([&] { return There() && !GetCapture(); }))
      << "released: the X window at " << Where(xinput::WindowScreenRect(Form)) << ", the form at "
      << Where(Form->BoundsRect());
  delete Form;
}

// With the system menu the bar holds a close button at its right end, which closes the window;
// without it a click there closes nothing.
TEST_F(ToolWindowUnderX, ClosesByItsCloseButtonOnlyWhenItHasOne) {
  for (const bool SystemMenu : {true, false}) {
    TForm* Form = NewToolWindow(SystemMenu ? TBorderIcons{biSystemMenu} : TBorderIcons{});
    int Closed = 0;
    Form->SetOnClose([&](TObject*, TCloseAction&) { ++Closed; });
    ShowManaged(Form);
    const TPoint Button = At(Form, 262 - 1 - 2 - 6, 1 + Bar / 2);   // the button's middle
    const TColor There = SystemMenu ? clBtnFace : clActiveCaption;
    EXPECT_TRUE(xinput::WaitFor([&] { return xinput::ScreenPixel({Button.X - 4, Button.Y - 3}) == ColorToRGB(There); }))
        << SystemMenu;
    xinput::Click(Button);
    if (SystemMenu) {
      EXPECT_TRUE(xinput::WaitFor([&] { return !Form->Visible(); }));
    } else {
      xinput::WaitPainted();   // the click has arrived; this handles it
      EXPECT_TRUE(Form->Visible());
    }
    EXPECT_EQ(Closed, SystemMenu ? 1 : 0);
    delete Form;
  }
}

// A sizeable tool window sizes from its edges; its client area follows.
TEST_F(ToolWindowUnderX, ASizeableOneSizesFromItsCorner) {
  TForm* Form = NewToolWindow({}, bsSizeToolWin);
  ShowManaged(Form);
  const TRect Before = xinput::WindowScreenRect(Form);
  DragSeen({Before.Right - 2, Before.Bottom - 2}, {Before.Right + 60, Before.Bottom + 40});
  ASSERT_TRUE(xinput::WaitFor([&] { return xinput::WindowScreenRect(Form).Width() > Before.Width() + 40; }));
  EXPECT_TRUE(xinput::WaitFor([&] { return xinput::WindowScreenRect(Form) == Form->BoundsRect(); }));
  EXPECT_EQ(Form->ClientWidth(), Form->Width() - 8);
  delete Form;
}

// A window without a sizing frame is offered no maximise, and the program still sizes it; a
// sizeable one keeps maximise.
TEST_F(ToolWindowUnderX, AFixedWindowIsOfferedNoMaximiseAndTheProgramStillSizesIt) {
  auto* Dialog = new TForm(Application);
  Dialog->SetBorderStyle(bsDialog);
  Dialog->SetBounds(100, 100, 300, 200);
  ShowManaged(Dialog);
  EXPECT_FALSE(xinput::AllowsAction(Dialog, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  Dialog->SetBounds(100, 100, 340, 230);
  EXPECT_TRUE(xinput::WaitFor([&] {
    const TRect R = xinput::WindowScreenRect(Dialog);
    return R.Width() == 340 && R.Height() == 230;
  }));
  EXPECT_EQ(Dialog->Width(), 340);

  auto* Sizeable = new TForm(Application);
  Sizeable->SetBounds(450, 100, 300, 200);
  ShowManaged(Sizeable);
  EXPECT_TRUE(xinput::AllowsAction(Sizeable, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  delete Sizeable;
  delete Dialog;
}

}  // namespace
