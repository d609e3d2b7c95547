// RightToLeftUnderXTest.cpp - a right-to-left form on a real X server under he_IL.UTF-8, with a
// window manager, driven by X input: the caret of a Hebrew edit read from the screen after each
// arrow key, and the form's picture compared with its left-to-right twin mirrored. CTest runs it
// with LC_ALL=he_IL.UTF-8 (scripts/deps.sh makes the locale); the pictures go to
// $VORENTA_RTL_SHOTS (the working directory by default) for a person to look at.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdlib>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

const char16_t* const Colour = u"\u05E9\u05DC\u05D5\u05DD \u05E6\u05D1\u05E2";   // "שלום צבע"

struct TTwin {
  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  std::vector<TControl*> Controls;
};

template <class T>
T* Put(TTwin& Twin, TWinControl* Parent, int Left, int Top, int Width, int Height) {
  T* Control = new T(Twin.Form);
  Control->SetParent(Parent);
  Control->SetBounds(Left, Top, Width, Height);
  Twin.Controls.push_back(Control);
  return Control;
}

// The form laid out left to right, then (for Mode right to left) mirrored as the report
// windows are: the mode set and the children flipped.
TTwin MakeForm(TBiDiMode Mode, int Left) {
  TTwin T;
  T.Form = new TForm(Application);
  T.Form->SetBounds(Left, 60, 440, 330);
  T.Form->SetCaption(u"\u05E6\u05D1\u05E2\u05D9\u05DD");
  T.Edit = Put<TEdit>(T, T.Form, 16, 12, 220, 24);
  T.Edit->SetText(Colour);
  Put<TCheckBox>(T, T.Form, 16, 46, 180, 20)->SetCaption(u"\u05DE\u05D8");   // "מט"
  auto* Radios = Put<TRadioGroup>(T, T.Form, 16, 74, 200, 70);
  Radios->SetCaption(u"\u05D2\u05D5\u05D5\u05DF");
  Radios->SetColumns(2);
  Radios->Items()->Add(u"\u05D0");
  Radios->Items()->Add(u"\u05D1\u05D1\u05D1");
  Radios->SetItemIndex(0);
  auto* Box = Put<TGroupBox>(T, T.Form, 230, 46, 190, 98);
  Box->SetCaption(u"\u05D0\u05E8\u05D9\u05D6\u05D4");
  auto* Combo = Put<TComboBox>(T, T.Form, 16, 156, 200, 24);
  Combo->Items()->Add(u"\u05DC\u05D1\u05DF");
  Combo->SetItemIndex(0);
  auto* Pages = Put<TPageControl>(T, T.Form, 16, 190, 404, 120);
  for (const char16_t* Caption : {u"\u05D0", u"\u05D1\u05D1\u05D1\u05D1"}) {
    auto* Sheet = new TTabSheet(T.Form);
    Sheet->SetPageControl(Pages);
    Sheet->SetCaption(Caption);
  }
  if (Mode == bdRightToLeft) {
    T.Form->SetBiDiMode(bdRightToLeft);
    T.Form->FlipChildren(true);
  }
  return T;
}

QImage ScreenArea(const TRect& R) {
  return QGuiApplication::primaryScreen()->grabWindow(0, R.Left, R.Top, R.Width(), R.Height()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The column of Picture (an edit's text band) that holds the most pure black pixels over the
// caret's height from Top: the inverted caret on the white face.
int CaretColumnOnScreen(const QImage& Picture, int Top, int Height) {
  int Best = -1, BestCount = 0;
  for (int X = 0; X < Picture.width(); ++X) {
    int Count = 0;
    for (int Y = Top; Y < Top + Height && Y < Picture.height(); ++Y)
      if ((Picture.pixel(X, Y) & 0xFFFFFF) == 0) ++Count;
    if (Count > BestCount) {
      Best = X;
      BestCount = Count;
    }
  }
  return BestCount * 10 >= Height * 6 ? Best : -1;
}

// The share of pixels of two pictures of one size whose class (the control's face colour, the
// window colour, other) is the same.
double SameClasses(const QImage& A, const QImage& B) {
  const auto Class = [](QRgb P) {
    const unsigned C = P & 0xFFFFFF;
    if (C == 0xFFFFFF) return 1;
    if (C == (ColorToRGB(clBtnFace) & 0xFFFFFF)) return 2;   // 0x00BBGGRR, grey: the same
    return 0;
  };
  long Same = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X) Same += Class(A.pixel(X, Y)) == Class(B.pixel(X, Y));
  return double(Same) / double(A.width() * A.height());
}

std::string ShotName(const char* Name) {
  const char* Dir = std::getenv("VORENTA_RTL_SHOTS");
  return (Dir ? std::string(Dir) + "/" : std::string()) + Name;
}

class RightToLeftUnderX : public xinput::UnderWindowManager {};

}  // namespace

TEST_F(RightToLeftUnderX, HebrewFormReadsAndMovesRightToLeft) {
  ASSERT_TRUE(MiddleEastLocale()) << "run under LC_ALL=he_IL.UTF-8";
  TTwin Ltr = MakeForm(bdLeftToRight, 20);
  TTwin Rtl = MakeForm(bdRightToLeft, 500);
  Ltr.Form->Show();
  Rtl.Form->Show();
  xinput::FocusWindowOf(Rtl.Form);
  ASSERT_TRUE(xinput::WaitForWindowFocus(Rtl.Form));
  Rtl.Edit->SetFocus();   // no click: a press left pending would move the caret back
  ASSERT_TRUE(Rtl.Edit->Focused());

  // The caret on the screen after each key: Home puts it at the right end, each Left one
  // place further left through the two words, to the left end; Right goes back.
  const TRect EditOnScreen = [&] {
    const TPoint P = Rtl.Edit->ClientToScreen({0, 0});
    return Rect(P.X, P.Y, P.X + Rtl.Edit->ClientWidth(), P.Y + Rtl.Edit->ClientHeight());
  }();
  // F12 after each key: once its release is heard, the key before it was handled.
  int Syncs = 0;
  Rtl.Edit->SetOnKeyUp([&](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F12) ++Syncs;
  });
  const int Ready = Syncs;
  xinput::Key("F12");
  ASSERT_TRUE(xinput::WaitFor([&] { return Syncs > Ready; })) << "the edit hears the keys";
  std::vector<int> Seen;
  const auto ReadCaret = [&](const std::string& Key) {
    const int Before = Syncs;
    xinput::Key(Key);
    xinput::Key("F12");
    ASSERT_TRUE(xinput::WaitFor([&] { return Syncs > Before; })) << Key;
    const TCaretState Caret = GetCaretState();
    EXPECT_EQ(Caret.Owner, Rtl.Edit);
    // The screen shows the caret once the edit has painted.
    int Column = -1;
    xinput::WaitFor([&] {
      Column = CaretColumnOnScreen(ScreenArea(EditOnScreen), Caret.Rect.Top, Caret.Rect.Height());
      return std::abs(Column - Caret.Rect.Left) <= 1;
    });
    EXPECT_NEAR(Column, Caret.Rect.Left, 1) << Key << ": the caret drawn where the edit says";
    std::cout << "  " << Key << ": caret at screen x " << EditOnScreen.Left + Column << ", position "
              << Rtl.Edit->SelStart() << "\n";
    Seen.push_back(Column);
  };
  ReadCaret("Home");
  EXPECT_GT(Seen.back(), EditOnScreen.Width() / 2) << "Home: the right end";
  for (int I = 0; I < 8; ++I) {
    ReadCaret("Left");
    EXPECT_LT(Seen.back(), Seen[Seen.size() - 2]) << "Left " << I + 1;
  }
  ReadCaret("Left");   // the left end: it stays
  EXPECT_EQ(Seen.back(), Seen[Seen.size() - 2]);
  ReadCaret("End");
  EXPECT_EQ(Seen.back(), Seen[8]) << "End: the left end";
  ReadCaret("ctrl+Right");
  EXPECT_EQ(Rtl.Edit->SelStart(), 5) << "the start of the second word";
  ReadCaret("shift+Right");
  EXPECT_EQ(Rtl.Edit->SelLength(), 1);
  EXPECT_GT(Seen.back(), Seen[Seen.size() - 2]);

  // The right-to-left form against its twin mirrored: faces and white areas where the mirror
  // puts them. The glyphs themselves are not mirrored, and the 3D edges keep their light and
  // dark sides, so some 5% differ; a mark, a button or a caption on the wrong side costs a
  // control well over 10%.
  Rtl.Edit->SetSelStart(0);
  Ltr.Edit->SetSelStart(0);
  xinput::WaitPainted();   // both forms painted
  const TRect LtrRect = xinput::WindowScreenRect(Ltr.Form), RtlRect = xinput::WindowScreenRect(Rtl.Form);
  ASSERT_EQ(LtrRect.Width(), RtlRect.Width());
  const QImage LtrShot = ScreenArea(LtrRect), RtlShot = ScreenArea(RtlRect);
  const QImage Mirrored = LtrShot.mirrored(true, false);
  LtrShot.save(QString::fromStdString(ShotName("rtl-twin-ltr.png")));
  RtlShot.save(QString::fromStdString(ShotName("rtl-form.png")));
  Mirrored.save(QString::fromStdString(ShotName("rtl-twin-ltr-mirrored.png")));
  for (size_t I = 0; I < Rtl.Controls.size(); ++I) {
    TControl* C = Rtl.Controls[I];
    SCOPED_TRACE(ToUtf8(C->ClassName()));
    const TPoint At = C->ClientToScreen({0, 0});
    const TRect Own = Rect(At.X - RtlRect.Left, At.Y - RtlRect.Top, At.X - RtlRect.Left + C->ClientWidth(),
                           At.Y - RtlRect.Top + C->ClientHeight());
    const QImage A = RtlShot.copy(Own.Left, Own.Top, Own.Width(), Own.Height());
    const QImage B = Mirrored.copy(Own.Left, Own.Top, Own.Width(), Own.Height());
    const double Same = SameClasses(A, B);
    std::cout << "  " << ToUtf8(C->ClassName()) << ": " << int(Same * 1000) / 10.0 << "% alike\n";
    EXPECT_GT(Same, 0.92);
  }
  delete Ltr.Form;
  delete Rtl.Form;
}
