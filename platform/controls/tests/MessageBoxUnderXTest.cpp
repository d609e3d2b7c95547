// MessageBoxUnderXTest.cpp - message boxes on a real 1024x768 X screen under a window manager:
// a text with a word wider than the screen (a number pasted where a short one was wanted)
// wraps inside the word; the box with its frame lies on the screen and shows the whole text.
// CTest runs it on a server of its own; elsewhere it skips.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <string>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

struct TBoxSeen {
  bool Shown = false;
  QRect Frame;        // the box with the window manager's frame, on the screen
  QRect Screen;       // the screen's geometry
  QRect Label;        // the text's label, in the box
  QSize Box;          // the box's client size
  int LabelNeeds = 0; // the height the label needs for its whole text at its width
  QString Copied;     // what Ctrl+C put on the clipboard
};

// Shows a box of Text through the program's dialog service and reads it once it shows.
TBoxSeen ShowAndRead(const String& Text) {
  TBoxSeen Seen;
  auto* Timer = new QTimer;
  QObject::connect(Timer, &QTimer::timeout, [Timer, &Seen] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    TRect Extents;
    if (!Box || !xinput::NativeFrameExtents(Box->winId(), Extents)) return;
    Timer->stop();
    Timer->deleteLater();
    const TRect Client = xinput::NativeScreenRect(Box->winId());
    Seen.Shown = true;
    Seen.Frame = QRect(QPoint(Client.Left - Extents.Left, Client.Top - Extents.Top),
                       QPoint(Client.Right + Extents.Right - 1, Client.Bottom + Extents.Bottom - 1));
    Seen.Screen = Box->screen()->geometry();
    auto* Label = Box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    Seen.Label = Label ? Label->geometry() : QRect();
    Seen.Box = Box->size();
    Seen.LabelNeeds = Label ? Label->heightForWidth(Label->width()) : 0;
    QGuiApplication::clipboard()->clear();
    QKeyEvent Copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QApplication::sendEvent(Box->focusWidget() ? Box->focusWidget() : Box, &Copy);
    Seen.Copied = QGuiApplication::clipboard()->text();
    Box->accept();
  });
  Timer->start(20);
  MessageBox(nullptr, Text, String(), MB_OK | MB_ICONEXCLAMATION);
  return Seen;
}

class MessageBoxUnderX : public xinput::UnderWindowManager {};

}  // namespace

TEST_F(MessageBoxUnderX, ALongUnbrokenTextWrapsInsideTheScreen) {
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  const String Digits(300, u'7');
  const String Word = u"Значение " + Digits + u" не является числом";
  const struct {
    const char* What;
    String Text;
  } Cases[] = {
      {"300 digits alone", Digits},
      {"300 digits inside a sentence", Word},
      {"a word of letters with combining marks", String(200, u'й') + u"\u0301" + String(200, u'ё')},
      {"several lines, the last too long", u"Файл:\nDATA/vorenta.data\n" + Digits},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const TBoxSeen Seen = ShowAndRead(Case.Text);
    ASSERT_TRUE(Seen.Shown);
    EXPECT_EQ(Seen.Screen.size(), QSize(1024, 768));
    EXPECT_TRUE(Seen.Screen.contains(Seen.Frame))
        << Seen.Frame.x() << "," << Seen.Frame.y() << " " << Seen.Frame.width() << "x" << Seen.Frame.height();
    EXPECT_TRUE(QRect(QPoint(0, 0), Seen.Box).contains(Seen.Label))
        << Seen.Label.width() << "x" << Seen.Label.height() << " in " << Seen.Box.width() << "x" << Seen.Box.height();
    EXPECT_LE(Seen.LabelNeeds, Seen.Label.height());
    // The copy holds the text as it was given, without the wrapping's break marks.
    EXPECT_TRUE(Seen.Copied.contains(QString::fromStdU16String(Case.Text))) << Seen.Copied.toStdString();
  }
  SetDialogService(std::move(Previous));
}
