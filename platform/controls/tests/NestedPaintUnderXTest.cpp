// NestedPaintUnderXTest.cpp - a paint whose handler turns the message loop while the window
// system exposes the window or gives it a new size (under a window manager): the window is
// painted again once that paint is over, never inside it, and takes the new size then. CTest
// runs it on a virtual X server with the xcb platform.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

// Paints itself white; one paint runs DuringPaint from inside it. Counts the paints of every
// such control under way, and the most at once.
class TLoopingPaint : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::function<void()> DuringPaint;
  int Paints = 0;
  static inline int UnderWay = 0;
  static inline int MostAtOnce = 0;

protected:
  void Paint() override {
    ++Paints;
    MostAtOnce = std::max(MostAtOnce, ++UnderWay);
    Canvas()->Brush()->SetColor(clWhite);
    Canvas()->FillRect(ClientRect());
    if (auto Act = std::exchange(DuringPaint, nullptr)) Act();
    --UnderWay;
  }
};

// Counts the events of one kind the native window is handed (installed last, it sees them
// before the window's own filter).
class TNativeEvents : public QObject {
public:
  TNativeEvents(QWindow* Window, QEvent::Type Kind) : FWindow(Window), FKind(Kind) { Window->installEventFilter(this); }
  ~TNativeEvents() override {
    if (FWindow) FWindow->removeEventFilter(this);
  }
  int Count = 0;

protected:
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == FKind) ++Count;
    return false;
  }

private:
  QPointer<QWindow> FWindow;  // goes with its form
  QEvent::Type FKind;
};

std::vector<std::string>& QtSaid() {
  static std::vector<std::string> Said;
  return Said;
}

void NoteQt(QtMsgType, const QMessageLogContext&, const QString& Text) { QtSaid().push_back(Text.toStdString()); }

class NestedPaintUnderX : public xinput::UnderWindowManager {};

// The paint that turns the loop asks for a paint of itself and of another control on the
// window (a sibling, or its own child as a grid's cell editor is), as a grid whose row moved
// under it does, so that the window has something to paint when the window system's event
// comes. Nothing of the window is painted until that paint is over; then both controls are,
// an expose or a size is handed to the window once more, and a new size is taken.
//
// A window moved to another screen, or whose screen changed its pixel ratio, is told so by
// Qt's own screen-change event, and Qt then syncs the window at once as for an expose. One
// virtual X server has one monitor (it takes no RandR monitors and lays Xinerama heads over
// each other), so that event is sent here as Qt sends it, from inside the paint.
TEST_F(NestedPaintUnderX, AWindowExposedSizedOrMovedToAScreenInsideAPaintIsPaintedAfterIt) {
  struct {
    const char* Name;
    QEvent::Type Kind;
    std::function<void(QWindow*)> Act;
    int HandedAfter;  // times the event reaches the window once the paint is over
  } Kinds[] = {
      {"exposed", QEvent::Expose, [](QWindow* W) { xinput::NativeExpose(W->winId()); }, 1},
      {"sized by the window manager", QEvent::Resize, [](QWindow* W) { xinput::NativeResize(W->winId(), 400, 260); }, 1},
      {"on another screen", QEvent::ScreenChangeInternal,
       [](QWindow* W) {
         QEvent Changed(QEvent::ScreenChangeInternal);
         QCoreApplication::sendEvent(W, &Changed);
       },
       0},
  };
  QtSaid().clear();
  const QtMessageHandler Before = qInstallMessageHandler(&NoteQt);
  for (const auto& K : Kinds)
    for (const bool OtherInside : {false, true}) {
      SCOPED_TRACE(std::string(K.Name) + (OtherInside ? ", a child of the paint's control" : ", a sibling"));
      auto* Form = new TForm(Application);
      Form->SetBounds(100, 100, 320, 200);
      auto* Probe = new TLoopingPaint(Form);
      Probe->SetParent(Form);
      Probe->SetAlign(alLeft);
      Probe->SetWidth(160);
      auto* Other = new TLoopingPaint(Form);
      Other->SetParent(OtherInside ? static_cast<TWinControl*>(Probe) : Form);
      if (OtherInside) Other->SetBounds(10, 10, 80, 30);
      else Other->SetAlign(alClient);
      Form->Show();
      xinput::FocusWindowOf(Form);
      ASSERT_TRUE(xinput::WaitFor([&] { return xinput::IsFramed(Form); }));
      xinput::WaitPainted();
      QWindow* Native = static_cast<QWidget*>(Form->Surface())->windowHandle();
      ASSERT_NE(Native, nullptr);
      const TNativeEvents Told(Native, K.Kind);
      bool Arrived = false;
      Probe->DuringPaint = [&] {
        Probe->Invalidate();
        Other->Invalidate();
        K.Act(Native);
        // The loop turns until the event has been handed to the window.
        Arrived = xinput::WaitFor([&] { return Told.Count > 0; });
        Application->ProcessMessages();
      };
      const int ProbePaints = Probe->Paints + 1, OtherPaints = Other->Paints;
      TLoopingPaint::MostAtOnce = 0;
      Probe->Invalidate();
      ASSERT_TRUE(xinput::WaitFor([&] { return !Probe->DuringPaint && TLoopingPaint::UnderWay == 0; }));
      EXPECT_TRUE(Arrived);
      EXPECT_EQ(Probe->Paints, ProbePaints) << "painted inside its own paint";
      EXPECT_EQ(Other->Paints, OtherPaints) << "painted inside another's paint";
      EXPECT_EQ(TLoopingPaint::MostAtOnce, 1);
      EXPECT_TRUE(xinput::WaitFor(
          [&] { return Told.Count > K.HandedAfter && Probe->Paints > ProbePaints && Other->Paints > OtherPaints; }));
      if (K.Kind == QEvent::Resize) {
        EXPECT_TRUE(xinput::WaitFor([&] { return Form->Width() == 400 && Form->Height() == 260; }));
      }
      xinput::WaitPainted();
      EXPECT_EQ(TLoopingPaint::MostAtOnce, 1);
      delete Form;
      Application->ProcessMessages();
    }
  qInstallMessageHandler(Before);
  std::vector<std::string> Nested;
  for (const std::string& M : QtSaid())
    if (M.find("Recursive repaint") != std::string::npos || M.find("active painter") != std::string::npos)
      Nested.push_back(M);
  EXPECT_EQ(Nested, std::vector<std::string>{});
}

}  // namespace
