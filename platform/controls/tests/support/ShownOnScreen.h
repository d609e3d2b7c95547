// ShownOnScreen.h - what the screen shows of a window (the toolkit's backing store on the
// offscreen platform, the X server's screen on xcb), against what a full paint shows: a window
// that paints only parts must end up with the same pixels.
#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <string>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/XInput.h"

// The platform started, so that windows made from here on are on the screen: a test's first
// member, before its form.
struct TOnScreen {
  TOnScreen() {
    InitControls();
    Application->Initialize();
  }
};

// The window's pixels (frame and scroll bars included) once every pending paint is done.
inline QImage ShownOnScreen(TWinControl* W) {
  xinput::WaitPainted();
  const TPoint Origin = W->ClientToScreen({0, 0});
  const TRect In = W->NonClientInsets();
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, Origin.X - In.Left, Origin.Y - In.Top, W->Width(), W->Height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

// The window's pixels after the whole window was painted again.
inline QImage ShownAfterFullPaint(TWinControl* W) {
  W->Invalidate();
  return ShownOnScreen(W);
}

// Where two pictures differ: the count and the box around the differing pixels ("" when alike).
inline std::string PictureDifference(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return "sizes differ";
  int Count = 0, Left = A.width(), Top = A.height(), Right = -1, Bottom = -1;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      if (A.pixel(X, Y) != B.pixel(X, Y)) {
        ++Count;
        Left = std::min(Left, X);
        Top = std::min(Top, Y);
        Right = std::max(Right, X);
        Bottom = std::max(Bottom, Y);
      }
  if (Count == 0) return "";
  return std::to_string(Count) + " pixels in (" + std::to_string(Left) + "," + std::to_string(Top) +
         ")-(" + std::to_string(Right) + "," + std::to_string(Bottom) + ")";
}
