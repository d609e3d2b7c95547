// InUse.h - an object in use is not destroyed until its use ends.
//
// Code that works on an object across calls that may free it marks it in use for that time
// (TInUse): a control handling a message, a form running modally, a popup menu's loop, a timer's
// tick, a drag ending, a script's event handler or a host method a script called, a window the
// window system delivers an event to (TWindowEventUse). A free of an object that is in use, or
// that holds one that is (owns it or is its parent component, at any depth), is put off until
// no use holds it: the object is deleted as the outermost use ends, or
// on a turn of the message loop that finds nothing it holds in use (a handler may turn the loop
// itself: what the handler works on stays). Frees asked for while one waits are that free.
// While an object is being freed, what holds it waits too (its destructor takes it off its
// parent and owner), and no waiting free is carried out inside that free: what comes due meanwhile
// goes once it is done.
//
// TComponent's delete asks PutOffFree itself, so `delete` is safe for components; other
// objects are freed through FreeObject. Like the messages, all of it runs on the user-interface
// thread.
#pragma once

#include <utility>

class TObject;

class TInUse {
public:
  // Marks Obj in use until this ends; nullptr marks nothing.
  explicit TInUse(TObject* Obj);
  ~TInUse();
  TInUse(const TInUse&) = delete;
  TInUse& operator=(const TInUse&) = delete;

private:
  bool FMarked;
};

// Marks Window in use while the window system delivers an event to it or to a window inside
// it: Window is the top-level one. Unlike TInUse it holds what Window holds as well (its
// controls and components wait too: the window system paints the children after their
// parent, tells each of them of the activation), and the frees it let wait are not carried
// out as it ends: the window system's own code goes on with the windows after our handler
// returns, so what waited goes on the next turn of the message loop (FreesWaitForLoop).
class TWindowEventUse {
public:
  explicit TWindowEventUse(TObject* Window);
  ~TWindowEventUse();
  TWindowEventUse(const TWindowEventUse&) = delete;
  TWindowEventUse& operator=(const TWindowEventUse&) = delete;

private:
  bool FMarked;
};

// Whether frees wait that no use holds back any longer: the loop's next turn carries them out.
bool FreesWaitForLoop();
// Whether Obj, or an object it holds, is in use now.
bool InUseOrHolding(TObject* Obj);
// Puts the free of Obj off when Obj is in use or holds an object that is: true then, and Obj
// stays until the use ends; true as well while its free runs already (StartFree). False when
// Obj may go now: the caller deletes it (a free that waited for it is dropped).
bool PutOffFree(TObject* Obj);
// PutOffFree's opposite answer, for the code that destroys Obj when it may go: from then on,
// until ~TObject, a free of Obj is the one running.
bool StartFree(TObject* Obj);
// The free StartFree began is done: frees that came due meanwhile are carried out now, unless
// a use or another free still goes on.
void FreeDone();
// Deletes Obj, now or when its use ends.
void FreeObject(TObject* Obj);
// Deletes the objects whose free waited and that no use holds now; each turn of the message
// loop calls it.
void FreeWhatNoLongerWaits();
// Obj is being destroyed: it is in use no longer and no free waits for it. ~TObject calls it.
void ForgetObjectUse(const TObject* Obj);

// Raises an event of Sender with Args: Sender, and what holds it (its form), stay until the
// handler returns, whichever way the event came (a message, a setter the program or a script
// called, a key). Every OnXxx of the controls goes through here.
template <class TEvent, class... TArgs>
void RaiseEvent(TObject* Sender, const TEvent& Handler, TArgs&&... Args) {
  if (!Handler) return;
  const TInUse Use(Sender);
  Handler(std::forward<TArgs>(Args)...);
}
