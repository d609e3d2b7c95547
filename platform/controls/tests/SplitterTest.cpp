// SplitterTest.cpp - a splitter dragged by the mouse sizes its control from where the press
// took it: past the least size and back, and with its last point told by the release alone.
#include <gtest/gtest.h>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

namespace {

TEST(Splitter, SizesItsControlByThePointersOffsetFromThePress) {
  InitControls();
  TForm Form(nullptr);
  Form.SetBounds(100, 100, 500, 300);
  auto* Left = new TPanel(&Form);
  Left->SetParent(&Form);
  Left->SetAlign(alLeft);
  Left->SetWidth(100);
  auto* Splitter = new TSplitter(&Form);
  Splitter->SetParent(&Form);
  Splitter->SetLeft(200);
  Splitter->SetAlign(alLeft);
  Form.Show();
  ASSERT_EQ(Splitter->Left(), 100);
  const TPoint Press = Splitter->ClientToScreen({1, 40});
  SimulateMouseDown(mbLeft, Press);
  SimulateMouseMove({Press.X - 200, Press.Y}, {ssLeft});
  EXPECT_EQ(Left->Width(), Splitter->MinSize()) << "pulled past its least size";
  SimulateMouseMove({Press.X + 60, Press.Y}, {ssLeft});
  EXPECT_EQ(Left->Width(), 160);
  SimulateMouseUp(mbLeft, {Press.X + 40, Press.Y + 9});
  EXPECT_EQ(Left->Width(), 140) << "the release's point";
  SimulateMouseMove({Press.X + 90, Press.Y});
  EXPECT_EQ(Left->Width(), 140) << "released";
}

}  // namespace
