// DragDrop.cpp - the drag manager, the drag objects and TControl's drag members.
#include "platform/controls/DragDrop.h"

#include <cstdlib>
#include <memory>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

REGISTER_CLASS(TDragObject) {}
REGISTER_CLASS(TDragControlObject) {}

struct TDragManagerAccess {
  static void Move(TDragObject* D, TPoint Pos, TControl* Target) {
    D->FDragPos = Pos;
    D->FDragTarget = Target;
  }
  static void SetDropped(TDragObject* D, bool Value) { D->FDropped = Value; }
};

namespace {

// The one drag of the program.
struct TDragSession {
  TControl* Control = nullptr;              // the source control
  TDragObject* Object = nullptr;
  std::unique_ptr<TDragObject> Owned;       // the object the manager made
  TPoint StartPos;
  int Threshold = 0;
  bool Started = false;                     // past the threshold (or immediate)
  bool Accepted = false;                    // the target under the pointer takes it
  TCursor ScreenCursor = crDefault;         // to put back afterwards
};

TDragSession& Drag() {
  static TDragSession State;
  return State;
}

bool SendDragMessage(TDragMessage Kind, TControl* Target, TPoint Pos,
                     TDragObject* Object = Drag().Object) {
  TDragRec Rec{Pos, Object, Target};
  return Target->Perform(CM_DRAG, Kind, LPARAM(&Rec)) != 0;
}

void ShowDragCursor(TPoint Pos) {
  if (!Screen) return;
  TDragSession& D = Drag();
  TControl* Target = D.Object->DragTarget();
  const TPoint P = Target ? Target->ScreenToClient(Pos) : Pos;
  Screen->SetCursor(D.Object->GetDragCursor(D.Accepted, P.X, P.Y));
}

// The pointer is at Pos: the target there is asked, the one left behind told.
void DragTo(TPoint Pos) {
  TDragSession& D = Drag();
  if (!D.Started) {
    D.Started = true;
    if (Screen) D.ScreenCursor = Screen->Cursor();
  }
  TControl* Target = FindDragTarget(Pos, false);
  TControl* Old = D.Object->DragTarget();
  const TInUse SourceUse(D.Control), TargetUse(Target);
  // A handler may end the drag (EndDrag) at any of the messages.
  if (Target != Old) {
    if (Old) SendDragMessage(dmDragLeave, Old, Pos);
    if (!D.Object) return;
    TDragManagerAccess::Move(D.Object, Pos, Target);
    if (Target) SendDragMessage(dmDragEnter, Target, Pos);
    if (!D.Object) return;
  }
  TDragManagerAccess::Move(D.Object, Pos, Target);
  D.Accepted = Target && SendDragMessage(dmDragMove, Target, Pos);
  if (D.Object) ShowDragCursor(Pos);
}

// Ends the drag: with Drop, on the target under the pointer when it takes the source.
void DragDone(bool Drop) {
  TDragSession& D = Drag();
  if (!D.Object) return;
  // The state is cleared first: the handlers below may start the next drag (or try to end
  // this one again).
  TDragObject* Object = D.Object;
  // The source and the target stay until the end is told, whatever the drop's handler frees.
  const TInUse SourceUse(D.Control), TargetUse(Object->DragTarget());
  std::unique_ptr<TDragObject> Owned = std::move(D.Owned);
  const bool Started = D.Started;
  const TCursor ScreenCursor = D.ScreenCursor;
  D = TDragSession{};
  TControl* Target = Object->DragTarget();
  const TPoint Pos = Object->DragPos();
  bool Accepted = false;
  if (Started && Target) {
    Accepted = Drop && SendDragMessage(dmDragMove, Target, Pos, Object);
    if (!Accepted) SendDragMessage(dmDragLeave, Target, Pos, Object);
  }
  if (Started && Screen) Screen->SetCursor(ScreenCursor);
  TDragManagerAccess::SetDropped(Object, Accepted);
  // The end is told in the taker's client coordinates, else on the screen.
  const TPoint P = Accepted ? Target->ScreenToClient(Pos) : Pos;
  if (Accepted) SendDragMessage(dmDragDrop, Target, Pos, Object);
  Object->Finished(Accepted ? Target : nullptr, P.X, P.Y, Accepted);
}

}  // namespace

// --- drag objects ----------------------------------------------------------------------------------

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) { return Accepted ? crDrag : crNoDrop; }

void TDragObject::Finished(TObject*, int, int, bool) {}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted ? FControl->DragCursor() : crNoDrop;
}

void TDragControlObject::Finished(TObject* Target, int X, int Y, bool) {
  FControl->DoEndDrag(Target, X, Y);
}

// --- the manager -------------------------------------------------------------------------------------

TControl* FindDragTarget(TPoint ScreenPos, bool AllowDisabled) {
  TWinControl* Window = FindVCLWindow(ScreenPos);
  if (!Window || !WindowTakesInput(Window)) return nullptr;
  if (!AllowDisabled && !Window->IsEnabledInTree()) return nullptr;
  if (TControl* Child = Window->ControlAtPos(Window->ScreenToClient(ScreenPos), AllowDisabled))
    return Child;
  return Window;
}

TDragObject* ActiveDragObject() { return Drag().Object; }

bool DragMouseMove(TPoint ScreenPos) {
  TDragSession& D = Drag();
  if (!D.Object) return false;
  if (D.Started || std::abs(ScreenPos.X - D.StartPos.X) >= D.Threshold ||
      std::abs(ScreenPos.Y - D.StartPos.Y) >= D.Threshold)
    DragTo(ScreenPos);
  else
    TDragManagerAccess::Move(D.Object, ScreenPos, nullptr);
  return true;
}

bool DragMouseUp(TPoint ScreenPos) {
  TDragSession& D = Drag();
  if (!D.Object) return false;
  if (!D.Started) {
    // Released before the pointer went far enough: no drag, the release is an ordinary one.
    DragDone(false);
    return false;
  }
  if (ScreenPos != D.Object->DragPos()) DragTo(ScreenPos);
  DragDone(true);
  return true;
}

bool DragCancelKey(Word Key) {
  if (!Drag().Object || Key != VK_ESCAPE) return false;
  DragDone(false);
  return true;
}

void DragControlDestroyed(TControl* Control) {
  TDragSession& D = Drag();
  if (!D.Object) return;
  if (D.Control == Control) {
    if (D.Started && Screen) Screen->SetCursor(D.ScreenCursor);
    D = TDragSession{};
    return;
  }
  if (D.Object->DragTarget() == Control) {
    TDragManagerAccess::Move(D.Object, D.Object->DragPos(), nullptr);
    D.Accepted = false;
  }
}

// --- TControl's members -----------------------------------------------------------------------------

void TControl::BeginDrag(bool Immediate, int Threshold) {
  TDragSession& D = Drag();
  if (D.Object || FDragKind == dkDock) return;
  TDragObject* Object = nullptr;
  D.Control = this;
  DoStartDrag(Object);
  // OnStartDrag may have ended the drag again, or this control may be gone from the drag.
  if (D.Control != this) return;
  if (!Object) {
    D.Owned = std::make_unique<TDragControlObject>(this);
    Object = D.Owned.get();
  }
  D.Object = Object;
  if (Threshold < 0) Threshold = Mouse ? Mouse->DragThreshold() : 5;
  D.Threshold = Threshold;
  TPoint Pos;
  GetCursorPos(Pos);
  D.StartPos = Pos;
  TDragManagerAccess::Move(Object, Pos, nullptr);
  // The manager has the mouse now: the press that began the drag clicks nothing.
  FControlState >> csClicked;
  if (MouseCapture()) SetMouseCapture(false);
  if (Immediate) DragTo(Pos);
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) DragDone(Drop);
}

bool TControl::Dragging() const { return Drag().Object && Drag().Control == this; }

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = bool(FOnDragOver);
  RaiseEvent(this, FOnDragOver, this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  RaiseEvent(this, FOnDragDrop, this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  RaiseEvent(this, FOnStartDrag, this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  RaiseEvent(this, FOnEndDrag, this, Target, X, Y);
}

void TControl::CMDrag(TMessage& Message) {
  auto* Rec = reinterpret_cast<TDragRec*>(Message.LParam);
  if (!Rec || !Rec->Source) return;
  const TPoint P = ScreenToClient(Rec->Pos);
  TObject* Source = Rec->Source->SourceObject();
  switch (TDragMessage(Message.WParam)) {
    case dmDragEnter: case dmDragLeave: case dmDragMove: {
      const TDragState State = Message.WParam == dmDragEnter   ? dsDragEnter
                               : Message.WParam == dmDragLeave ? dsDragLeave
                                                               : dsDragMove;
      bool Accept = false;
      DragOver(Source, P.X, P.Y, State, Accept);
      Message.Result = Accept ? 1 : 0;
      return;
    }
    case dmDragDrop: DragDrop(Source, P.X, P.Y); return;
    default: return;
  }
}
