// DragDrop.h - drag and drop inside the program: the drag object and the drag manager.
//
// A drag begins with TControl::BeginDrag, or with a left press on a control whose DragMode is
// dmAutomatic. From then on the manager has the mouse: every move finds the control under the
// pointer (FindDragTarget), tells the one left behind (dsDragLeave), asks the one entered
// (dsDragEnter) and the one under the pointer (dsDragMove) whether it takes the source, and
// shows the drag object's cursor (the source's DragCursor over a control that takes it,
// crNoDrop elsewhere). The release of the left button drops on a control that takes it
// (DragDrop); Esc cancels. The source hears OnEndDrag in every case, with the target that took
// the drop or nullptr. Targets are asked and told through CM_DRAG. Everything stays inside the
// program: no drag protocol of the window system is involved.
#pragma once

#include "platform/controls/Controls.h"

// CM_DRAG: WParam one of these, LParam a TDragRec*; the answer to the three drag-over kinds is
// non-zero when the target takes the source.
enum TDragMessage : unsigned { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel };

class TDragObject;

struct TDragRec {
  TPoint Pos;                    // the pointer, screen coordinates
  TDragObject* Source = nullptr;
  TControl* Target = nullptr;
};

// What is dragged. A control's drag gets a TDragControlObject unless OnStartDrag gives its own
// object, which stays its creator's to free.
class TDragObject : public TObject {
  VORENTA_CLASS(TDragObject, TObject)
public:
  TDragObject() = default;
  ~TDragObject() override = default;
  // The pointer's last screen position and the control under it (nullptr: none).
  TPoint DragPos() const { return FDragPos; }
  TControl* DragTarget() const { return FDragTarget; }
  // True once the drag ended with a drop that a target took.
  bool Dropped() const { return FDropped; }
  // What targets see as the source: the control for a control's drag, else the object.
  virtual TObject* SourceObject() { return this; }
  // The pointer's shape over a control that takes the source (Accepted) or elsewhere.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  // The drag ended; Target is the control that took the drop, or nullptr.
  virtual void Finished(TObject* Target, int X, int Y, bool Accepted);

private:
  friend struct TDragManagerAccess;
  TPoint FDragPos;
  TControl* FDragTarget = nullptr;
  bool FDropped = false;
};

class TDragControlObject : public TDragObject {
  VORENTA_CLASS(TDragControlObject, TDragObject)
public:
  explicit TDragControlObject(TControl* AControl) : FControl(AControl) {}
  TControl* Control() const { return FControl; }
  TObject* SourceObject() override { return FControl; }
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
  // The control's OnEndDrag.
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;

private:
  TControl* FControl;
};

// The control a drop at the screen point would reach: the innermost enabled control there
// (windowless ones included), or nullptr.
TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled);
// The drag going on (nullptr: none; a drag still under its threshold counts).
TDragObject* ActiveDragObject();
