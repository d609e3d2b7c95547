// ks_ievents.cpp - the event adapters of controls and forms.
#include "scriptui/ks_ievents.h"

#include <algorithm>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"

namespace {

// Handlers receive a shift state as an integer made of its low eight bits.
Variant Shift(TShiftState S) { return Variant(static_cast<int>(S.Bits() & 0xFF)); }

// An adapter whose handler has the signature Sig and converts the event's arguments with
// Call(adapter, args...).
template <class Sig, class Call>
class TAdapter : public TksCustomEvent {
public:
  // The event keeps the object that raised it and the script procedure that handles it.
  TAdapter(TObject* O, TksProcVariable* P) : TksCustomEvent(O, P) {}
  // Returns a std::function with the control's own event signature. A control can store it like
  // any native handler, and each call goes through Call.
  std::any GetMethod() override {
    // shared_from_this needs the adapter to be owned by a shared_ptr, which Make guarantees with
    // make_shared.
    std::shared_ptr<TksCustomEvent> Self = shared_from_this();
    // Capturing Self keeps the adapter alive for as long as the returned function is held.
    return std::function<Sig>(TBoundMethod<Sig>(ProcName(), [Self](auto&&... Args) {
      // Held for the call: a handler may clear or replace its own event, which frees this
      // closure (and Self with it) while it runs.
      const std::shared_ptr<TksCustomEvent> Keep = Self;
      // Call is a stateless functor, built anew for each call. It turns the native arguments into
      // Variants and runs the handler.
      Call()(static_cast<TAdapter&>(*Keep), std::forward<decltype(Args)>(Args)...);
    }));
  }
  // The Call types copy by-reference arguments back only when this returns true. Otherwise the
  // native values stay as they were.
  bool Run(std::vector<Variant>& Args) { return CallHandler(Args); }
};

// Packs Sender, button, shift state, X and Y: five arguments, as kMouse declares.
struct TMouseCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, TMouseButton Button, TShiftState S, int X, int Y) const {
    std::vector<Variant> Args{ksObjectToVariant(Sender), Variant(static_cast<int>(Button)), Shift(S), Variant(X),
                              Variant(Y)};
    Ad.Run(Args);
  }
};
struct TMouseMoveCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, TShiftState S, int X, int Y) const {
    std::vector<Variant> Args{ksObjectToVariant(Sender), Shift(S), Variant(X), Variant(Y)};
    Ad.Run(Args);
  }
};
// Key is by reference. After the handler runs, Args[1] is read back and must fit a Word. For
// example, 65535 is stored, while -1 or 65536 raises the range error.
struct TKeyCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, Word& Key, TShiftState S) const {
    std::vector<Variant> Args{ksObjectToVariant(Sender), Variant(static_cast<int>(Key)), Shift(S)};
    if (!Ad.Run(Args)) return;
    Int64 K = Args[1].AsInt64();
    if (K < 0 || K > 65535) throw ERangeError(u"Range check error");
    Key = static_cast<Word>(K);
  }
};
// The key travels as a one-character string. Only the first character of the returned string is
// kept, and an empty string gives Char(0).
struct TKeyPressCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, Char& Key) const {
    std::vector<Variant> Args{ksObjectToVariant(Sender), Variant(String(1, Key))};
    if (!Ad.Run(Args)) return;
    String K = VarToStr(Args[1]);
    Key = K.empty() ? Char(0) : K[0];
  }
};
// The returned action must lie in caNone..caMinimize before it is cast back to TCloseAction.
struct TCloseCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, TCloseAction& Action) const {
    std::vector<Variant> Args{ksObjectToVariant(Sender), Variant(static_cast<int>(Action))};
    if (!Ad.Run(Args)) return;
    int V = Args[1].AsInteger();
    if (V < caNone || V > caMinimize) throw ERangeError(u"Range check error");
    Action = static_cast<TCloseAction>(V);
  }
};
struct TCloseQueryCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, bool& CanClose) const {
    std::vector<Variant> Args{ksObjectToVariant(Sender), Variant(CanClose)};
    if (Ad.Run(Args)) CanClose = Args[1].AsBoolean();
  }
};
// All three reference arguments are copied back: width, height and whether to resize.
struct TCanResizeCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize) const {
    std::vector<Variant> Args{ksObjectToVariant(Sender), Variant(NewWidth), Variant(NewHeight), Variant(Resize)};
    if (!Ad.Run(Args)) return;
    NewWidth = Args[1].AsInteger();
    NewHeight = Args[2].AsInteger();
    Resize = Args[3].AsBoolean();
  }
};

// An open dialog's entry: the handler gets its path and may clear Include.
struct TIncludeItemCall {
  template <class A>
  void operator()(A& Ad, const TOFNotifyEx& Item, bool& Include) const {
    // This event has no Sender. The handler gets the entry's path and the current Include flag,
    // two arguments as kIncludeItem declares.
    std::vector<Variant> Args{Variant(Item.Path), Variant(Include)};
    if (Ad.Run(Args)) Include = Args[1].AsBoolean();
  }
};
// The font dialog's Apply: the dialog's window is not the script's to use.
struct TFDApplyCall {
  template <class A>
  void operator()(A& Ad, TObject* Sender, HWND) const {
    // The window handle is not passed. Its place always holds 0, so the handler still gets two
    // arguments.
    std::vector<Variant> Args{ksObjectToVariant(Sender), Variant(0)};
    Ad.Run(Args);
  }
};

// Wraps the adapter in a shared_ptr, which GetMethod's shared_from_this requires.
template <class Sig, class Call>
std::shared_ptr<TksCustomEvent> Make(TObject* O, TksProcVariable* P) {
  return std::make_shared<TAdapter<Sig, Call>>(O, P);
}

using TCanResizeSig = void(TObject*, int&, int&, bool&);

// Each entry gives the event type's name, its argument count and its factory. Each count equals
// the number of Variants its Call builds.
const TksEventClassInfo kMouse{u"TksMouseEvent", 5, Make<void(TObject*, TMouseButton, TShiftState, int, int), TMouseCall>};
const TksEventClassInfo kMouseMove{u"TksMouseMoveEvent", 4, Make<void(TObject*, TShiftState, int, int), TMouseMoveCall>};
const TksEventClassInfo kKey{u"TksKeyEvent", 3, Make<void(TObject*, Word&, TShiftState), TKeyCall>};
const TksEventClassInfo kKeyPress{u"TksKeyPressEvent", 2, Make<void(TObject*, Char&), TKeyPressCall>};
const TksEventClassInfo kClose{u"TksCloseEvent", 2, Make<void(TObject*, TCloseAction&), TCloseCall>};
const TksEventClassInfo kCloseQuery{u"TksCloseQueryEvent", 2, Make<void(TObject*, bool&), TCloseQueryCall>};
const TksEventClassInfo kCanResize{u"TksCanResizeEvent", 4, Make<TCanResizeSig, TCanResizeCall>};
const TksEventClassInfo kIncludeItem{u"TksIncludeItemEvent", 2,
                                     Make<void(const TOFNotifyEx&, bool&), TIncludeItemCall>};
const TksEventClassInfo kFDApply{u"TksFDApplyEvent", 2, Make<void(TObject*, HWND), TFDApplyCall>};

}  // namespace

// kIncludeItem and kFDApply have no accessor. They are reachable only through the list that
// ksRegisterEventAdapters fills.
TksEventClass ksMouseEventClass() { return &kMouse; }
TksEventClass ksMouseMoveEventClass() { return &kMouseMove; }
TksEventClass ksKeyEventClass() { return &kKey; }
TksEventClass ksKeyPressEventClass() { return &kKeyPress; }
TksEventClass ksCloseEventClass() { return &kClose; }
TksEventClass ksCloseQueryEventClass() { return &kCloseQuery; }
TksEventClass ksCanResizeEventClass() { return &kCanResize; }

// The find check adds each event class only once, so repeated calls leave the list without
// duplicates.
void ksRegisterEventAdapters() {
  std::vector<TksEventClass>& List = ksEventClasses();
  for (TksEventClass E :
       {&kMouse, &kMouseMove, &kKey, &kKeyPress, &kClose, &kCloseQuery, &kCanResize, &kIncludeItem, &kFDApply})
    if (std::find(List.begin(), List.end(), E) == List.end()) List.push_back(E);
  // A control is held by its parent too.
  TksFreeHooks Hooks;
  // For a control the hook reports its parent, which holds it too. For any other object it reports
  // nullptr.
  Hooks.Container = [](TObject* Obj) -> TObject* {
    auto* C = dynamic_cast<TControl*>(Obj);
    return C ? C->Parent() : nullptr;
  };
  ksSetFreeHooks(Hooks);
}
