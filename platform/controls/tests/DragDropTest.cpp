// DragDropTest.cpp - drag and drop inside the program, headless: the target under the pointer
// asked and told, the cursor, the drop, the ways a drag ends without one, the threshold.
#include "platform/controls/DragDrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

namespace {

using TLog = std::vector<std::string>;

// Returns the control's name as a std::string, or "nil" when the object is null or not a TControl,
// so a drag that ends with no target logs as "A end nil x,y".
std::string Name(TObject* O) {
  auto* C = dynamic_cast<TControl*>(O);
  return C ? std::string(C->Name().begin(), C->Name().end()) : "nil";
}

// Any state other than enter or leave is logged as "move".
const char* StateName(TDragState S) {
  return S == dsDragEnter ? "enter" : S == dsDragLeave ? "leave" : "move";
}

// A form at (100, 100) with the source A (screen 110..210) and the target B (250..350).
class DragDropTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 400, 200);
    A = Panel(u"A", 10);
    B = Panel(u"B", 150);
    Form->Show();
    // In automatic mode the left press on A starts the drag at once, and the first test shows that
    // this press never reaches A's OnMouseDown.
    A->SetDragMode(dmAutomatic);
    A->SetDragCursor(crHandPoint);
    A->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) { Log.push_back("A down"); });
    A->SetOnStartDrag([this](TObject*, TDragObject*&) { Log.push_back("A start"); });
    A->SetOnEndDrag([this](TObject*, TObject* Target, int X, int Y) {
      Log.push_back("A end " + Name(Target) + " " + std::to_string(X) + "," + std::to_string(Y));
    });
    B->SetOnDragOver([this](TObject*, TObject* Source, int X, int Y, TDragState State, bool& Accept) {
      Log.push_back("B " + std::string(StateName(State)) + " " + std::to_string(X) + "," + std::to_string(Y));
      // B accepts only A as the source, and only while TakesIt is true; the cases set TakesIt to
      // false to make B refuse.
      Accept = Source == A && TakesIt;
    });
    B->SetOnDragDrop([this](TObject*, TObject* Source, int X, int Y) {
      Log.push_back("B drop " + Name(Source) + " " + std::to_string(X) + "," + std::to_string(Y));
    });
  }
  void TearDown() override { delete Form; }
  // The panel is owned by Form, so deleting Form in TearDown frees it. Each panel is 100x100 and
  // sits 10 pixels below the top of the form's client area.
  TCustomControl* Panel(const String& AName, int Left) {
    auto* P = new TCustomControl(Form);
    P->SetName(AName);
    P->SetParent(Form);
    P->SetBounds(Left, 10, 100, 100);
    return P;
  }

  TLog Log;
  TForm* Form = nullptr;
  TCustomControl *A = nullptr, *B = nullptr;
  bool TakesIt = true;
};

TEST_F(DragDropTest, AnAutomaticDragIsAskedAlongTheWayAndDropsOnTheTargetThatTakesIt) {
  SimulateMouseMove({150, 150});
  SimulateMouseDown(mbLeft, {150, 150});
  EXPECT_TRUE(A->Dragging());
  EXPECT_EQ(GetCurrentCursor(), crNoDrop) << "A itself takes nothing";
  // The screen point (260, 150) minus B's top-left corner (250, 110) gives the logged point 10,40.
  SimulateMouseMove({260, 150});
  EXPECT_EQ(GetCurrentCursor(), crHandPoint) << "the source's drag cursor over a taker";
  SimulateMouseMove({300, 170});
  SimulateMouseUp(mbLeft, {300, 170});
  EXPECT_FALSE(A->Dragging());
  // Each pointer move over B gives one drag-over. The release at 300,170 adds a second "move
  // 50,60" before the drop, and the release position is reported to both B and A's end-drag.
  EXPECT_EQ(Log, (TLog{"A start", "B enter 10,40", "B move 10,40", "B move 50,60", "B move 50,60",
                       "B drop A 50,60", "A end B 50,60"}))
      << "the press is the drag's: A hears no mouse down";
  EXPECT_NE(GetCurrentCursor(), crNoDrop);
  EXPECT_EQ(Screen->Cursor(), crDefault) << "the screen's cursor is put back";
}

TEST_F(DragDropTest, ADragEndsWithoutADropWhereNothingTakesItOrOnEsc) {
  struct TCase {
    const char* Name;
    bool TakesIt;
    void (*End)();
    TLog Expected;
  } Cases[] = {
      {"released over a refusing target", false, [] { SimulateMouseUp(mbLeft, {300, 150}); },
       {"A start", "B enter 50,40", "B move 50,40", "B move 50,40", "B leave 50,40",
        "A end nil 300,150"}},
      {"Esc over a taker", true, [] { SimulateKeyDown(VK_ESCAPE, {}, 0, nullptr); },
       {"A start", "B enter 50,40", "B move 50,40", "B leave 50,40", "A end nil 300,150"}},
      {"released outside every window", true,
       [] {
         // At (700, 600) the pointer is outside every window, so B is told to leave. The leave is
         // reported relative to B: 700-250 = 450 and 600-110 = 490.
         SimulateMouseMove({700, 600});
         SimulateMouseUp(mbLeft, {700, 600});
       },
       {"A start", "B enter 50,40", "B move 50,40", "B leave 450,490", "A end nil 700,600"}},
  };
  // Each case starts a fresh drag from the same press on A and the same move onto B, then ends it
  // in its own way.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Log.clear();
    TakesIt = C.TakesIt;
    SimulateMouseDown(mbLeft, {150, 150});
    SimulateMouseMove({300, 150});
    C.End();
    SimulateMouseUp(mbLeft, {300, 150});   // a release after Esc goes to the window as usual
    EXPECT_FALSE(A->Dragging());
    EXPECT_EQ(Log, C.Expected);
    EXPECT_EQ(Screen->Cursor(), crDefault);
  }
}

// BeginDrag with a threshold of 5 logs "A start" straight away, as the expected log shows. The
// drag is only under way once the pointer has moved far enough.
TEST_F(DragDropTest, AThresholdDragStartsOnlyWhenThePointerGoesFarEnough) {
  A->SetDragMode(dmManual);
  A->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) { A->BeginDrag(false, 5); });
  SimulateMouseDown(mbLeft, {150, 150});
  // Here the offset is 3 and 2 pixels, below the threshold of 5, so the release ends the drag with
  // no target.
  SimulateMouseMove({153, 152});
  EXPECT_NE(GetCurrentCursor(), crNoDrop) << "3 pixels: no drag yet";
  SimulateMouseUp(mbLeft, {153, 152});
  EXPECT_EQ(Log, (TLog{"A start", "A end nil 153,152"}));
  EXPECT_FALSE(A->Dragging());
  // Past the threshold the same press drags; a target freed under the pointer is forgotten.
  Log.clear();
  SimulateMouseDown(mbLeft, {150, 150});
  // A move of 5 pixels reaches the threshold. The pointer is still over A, which takes nothing, so
  // the cursor turns to crNoDrop.
  SimulateMouseMove({155, 150});
  EXPECT_EQ(GetCurrentCursor(), crNoDrop);
  SimulateMouseMove({300, 150});
  // B is deleted while the pointer is over it. The log shows no leave and no drop for B, and the
  // drag ends with a nil target.
  delete B;
  B = nullptr;
  SimulateMouseUp(mbLeft, {300, 150});
  EXPECT_EQ(Log, (TLog{"A start", "B enter 50,40", "B move 50,40", "A end nil 300,150"}));
}

}  // namespace
