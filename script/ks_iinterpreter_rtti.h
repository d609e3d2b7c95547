// ks_iinterpreter_rtti.h - host classes for scripts: objects as checked handles, property,
// method, component and event members, event adapters and class entries
// (ks_iinterpreter_rtti.cpp, ks_iinterpreter_objects.cpp).
#pragma once

#include <any>
#include <cstdint>
#include <exception>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/classes/InUse.h"
#include "platform/rtl/Exceptions.h"
#include "script/ks_iinterpreter_objects.h"

class TComponent;

// Objects as script values: a handle tagged "TObject" (Nil for no object), and back. An
// unknown or released handle raises EHandleError; an object not of class Expected (when
// given) raises EHandleError too. Integer 0, Null and Empty are no object.
Variant ksObjectToVariant(TObject* Obj);
TObject* ksVariantToObject(const Variant& Value, TClass Expected = nullptr);

// Free from a script: an object the script constructed is always its own, also once the host
// marked it as kept (a report the script made and ran). Of the host's objects, a component an
// owner holds is freed (the owner lets go); anything else raises "Cannot free an object the
// host owns", and so does an object the host marks as kept (the report, Application, a form it
// added) with ksKeepObject, what such an object owns, and a component the host made with no
// owner (the host frees it). An object the host works through now (TksObjectInUse), anything
// in it and anything holding it raise "Cannot free an object while it is in use". An object
// that is busy (an event of it, or of something it holds, is running, or a host method runs
// on it, as ShowModal does: TksObjectBusy) is freed as the last of those returns, by the
// platform's rule for objects in use (platform/classes/InUse.h). Until then the code that
// fired the event, and any loop a handler turns, go on with a live object; a free put off so
// is dropped when the object goes another way first.
void ksFreeObject(TObject* Obj);
void ksKeepObject(TObject* Obj);
// Set by a binding library with windows: what holds an object besides its owner (a control's
// parent).
struct TksFreeHooks {
  TObject* (*Container)(TObject* Obj) = nullptr;
};
void ksSetFreeHooks(const TksFreeHooks& Hooks);
// While it lasts, the host works through Obj and all it holds (a report reads its pages, bands
// and views while it runs, prints or exports): a script's free of any of them is refused.
class TksObjectInUse {
public:
  explicit TksObjectInUse(TObject* Obj);
  ~TksObjectInUse();
  TksObjectInUse(const TksObjectInUse&) = delete;
  TksObjectInUse& operator=(const TksObjectInUse&) = delete;
};
// While it lasts, the object of Handle (Nil: none) is busy: an event of it runs, or a host
// method works on it. It is in use for the platform: a free of it, or of what holds it, from
// the script or the host, waits until it ends.
class TksObjectBusy {
public:
  explicit TksObjectBusy(TObjectHandle Handle);

private:
  TInUse FUse;
};
// Marks Obj as built by a script constructor, and as Script's to free when it ends (see
// TksScript::KeepMadeObject).
void ksMarkScriptCreated(TObject* Obj, TksScript* Script = nullptr);
// An object (or an array of them) the script passes to Receiver (none: the host itself): a
// host function's or method's argument, a property's value, a routine's result or var
// argument going back to the host. Of the objects the script made, one given to the host or
// to an object the host made has left the script; one given to another object the script
// made leaves it when that object does.
void ksHandOver(const Variant& Value, TObject* Receiver);
// ksHandOver for what one host call (a method, a property's value) is given, for as long as
// it runs and for good once it returns. A call that raised took nothing (a failure leaves
// things as they were): what it was given is the script's again, and goes with what the
// script made.
class TksCallHandOver {
public:
  TksCallHandOver() : FFailing(std::uncaught_exceptions()) {}
  ~TksCallHandOver();
  TksCallHandOver(const TksCallHandOver&) = delete;
  TksCallHandOver& operator=(const TksCallHandOver&) = delete;
  void Give(const Variant& Value, TObject* Receiver);

private:
  int FFailing;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> FAdded;
};
// Whether another script's variable holds the object of a handle.
using TksHeldElsewhere = std::function<bool(std::uint64_t Handle)>;
// Frees Obj at the end of a script, or of a run that stopped or failed, when it never left the
// script: false when it did, when something that stays holds it (an owner, a collection, a
// parent, an object it was given to), when another script's variable holds it
// (HeldElsewhere says so), when its owner frees it, or when it is in use by the host. A busy
// object is put off as ksFreeObject does. Asking takes no memory unless something holds Obj
// through a long chain of objects.
bool ksFreeIfNeverLeft(TObject* Obj, const TksHeldElsewhere& HeldElsewhere);
// The tables of what scripts made and passed on, and the handle registry, give back the room
// a clean-up of many objects left empty.
void ksShrinkObjectTables();

// The safety net of host calls: a standard exception (not one of the Exception classes) that
// leaves a binding is raised again as a run-time error of the statement that made the call,
// which the script's try ... except and its host's guard catch like any other. The engine's
// entries (Execute, CallFunction, Evaluate, an event's handler) and try ... except use it
// for the engine's own operations too: std::bad_alloc becomes EOutOfMemory.
[[noreturn]] void ksRaiseHostFailure(const std::exception& E);
template <class F>
decltype(auto) ksHostCall(F&& Call) {
  try {
    return std::forward<F>(Call)();
  } catch (const Exception&) {
    throw;
  } catch (const std::exception& E) {
    ksRaiseHostFailure(E);
  }
}

class TksPropertyHelper;
// New-style property handlers: the helper comes last.
using TksGetValueNewEvent = std::function<Variant(TObject* Instance, TksClassRef ClassType,
                                                  const String& PropName, TksPropertyHelper* Caller)>;
using TksSetValueNewEvent =
    std::function<void(TObject* Instance, TksClassRef ClassType, const String& PropName,
                       const Variant& Value, TksPropertyHelper* Caller)>;

// ---- Event adapters -------------------------------------------------------------------------

// Turns an event of a host object into a call of a script procedure: the adapter's handler
// (GetMethod, an std::function of the event's own type) passes the event's arguments as the
// procedure's parameters and copies var arguments back afterwards. The scope that bound the
// adapter unbinds it when it is cleared or dies; the procedure is reached through a handle,
// so an event that fires after it is gone (say from the destructor of a form the script no
// longer knows) does nothing. A procedure that is already running is not entered again.
class TksCustomEvent : public std::enable_shared_from_this<TksCustomEvent> {
public:
  TksCustomEvent(TObject* AObject, TksProcVariable* AProc);
  virtual ~TksCustomEvent() = default;
  TksCustomEvent(const TksCustomEvent&) = delete;
  TksCustomEvent& operator=(const TksCustomEvent&) = delete;
  // The handler as an std::any holding the event's std::function (a TBoundMethod named after
  // the procedure), keeping this adapter alive.
  virtual std::any GetMethod() = 0;
  TObject* Object() const { return FObject; }
  // The event property the adapter was installed in (TksEventHelper sets it).
  void SetProperty(const TPropInfo* Value) { FProperty = Value; }
  // The adapter calls nothing any more, and the event is cleared when the object still lives
  // and still holds this adapter's handler.
  void Unbind();

protected:
  // Runs the procedure with Args as its parameters (only as many as it declares) and gives
  // back the parameters' values afterwards. While the procedure is running (called from any
  // event, or from the script) it is not run again and Args stays as the host passed it. False
  // when nothing could be called (the procedure is gone): Args stays as it was too.
  bool CallHandler(std::vector<Variant>& Args);
  const String& ProcName() const { return FProcName; }

private:
  TObject* FObject;
  TObjectHandle FObjectHandle;
  const TPropInfo* FProperty = nullptr;
  TObjectHandle FProc;
  String FProcName;
};

// An adapter kind: its name, how many arguments its event passes and how it is made.
struct TksEventClassInfo {
  const char16_t* Name;
  int ParamCount;
  std::shared_ptr<TksCustomEvent> (*Create)(TObject* AObject, TksProcVariable* AProc);
};
using TksEventClass = const TksEventClassInfo*;

// The adapter for TNotifyEvent (Sender), known to the engine itself.
TksEventClass ksNotifyEventClass();
// The adapters tried, in order, for an event whose member names none: the first whose handler
// type the event property takes. Binding libraries add theirs.
std::vector<TksEventClass>& ksEventClasses();

class TksPropertyHelper : public TksCustomHelper {
public:
  TksPropertyHelper(const String& AName, TksVarType ATyp, const String& ATypeName);
  // A published property of the type registry, read and written through it.
  TksPropertyHelper(TksClassRef AClass, const TPropInfo* AProp);
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

  TksClassRef FClassRef = nullptr;
  const TPropInfo* FPropInfo = nullptr;  // set for a published property
  TksGetValueEvent FOnGetValue;
  TksSetValueEvent FOnSetValue;
  TksGetValueNewEvent FOnGetValueNew;
  TksSetValueNewEvent FOnSetValueNew;
};

class TksMethodHelper : public TksCustomHelper {
public:
  TksMethodHelper(const String& Syntax, TksScript* Script);
  ~TksMethodHelper() override;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
  Variant GetParam(int i);
  // Argument i where its parameter holds it, without a copy, when no read hook is set; else
  // its value, kept in Keep.
  const Variant& ParamRef(int i, Variant& Keep);
  void SetArgValue(int i, const Variant& Value);
  // GetValue for a host function called from a designator, which set the parameters; those
  // whose bit is set in Kept hold a constant's value, which they keep after the call (the
  // next call from there finds it in place), while the others let go of theirs as usual.
  Variant CallFunction(std::uint32_t Kept);
  // The member frees its instance (TObject's Free): its call does not mark the object busy.
  void SetFreesInstance(bool Value) { FFreesInstance = Value; }

  const String& Category() const { return FCategory; }
  void SetCategory(const String& Value) { FCategory = Value; }
  const String& Description() const { return FDescription; }
  void SetDescription(const String& Value) { FDescription = Value; }
  bool IndexMethod() const { return FIndexMethod; }
  void SetIndexMethod(bool Value) {
    FIndexMethod = Value;
    if (Value && FGetName.empty()) {
      FGetName = FUppercaseName + u".GET";
      FSetName = FUppercaseName + u".SET";
    }
  }
  const String& Syntax() const { return FSyntax; }

  TksClassRef FClassRef = nullptr;
  TksCallMethodEvent FOnCall;
  TksCallMethodNewEvent FOnCallNew;
  // The same handler as FOnCallNew when it needs nothing but the helper and reads its
  // arguments before anything else runs (a system library function): CallStored calls it
  // with arguments where they are stored.
  Variant (*FDirectCall)(TksMethodHelper*) = nullptr;
  static constexpr int kStoredArgs = 4;
  // FDirectCall with one argument per parameter read where it is stored (a constant's value,
  // a plain variable's): no parameter is written and nothing is shared or let go of.
  Variant CallStored(const Variant* const* Args);

private:
  // A new object of Class through the registry's factory; the first parameter is the owner
  // of a component or the collection of an item.
  TObject* Construct(TksClassRef Class);
  // The constructor: see TksClassVariable::AddConstructor.
  Variant Create();
  // Runs the handler (old or new style) with the parameters as they stand.
  Variant CallHandler(TObject* Obj, TksClassRef Class, const String& Name);
  // The arguments that hold objects, as they are before the call.
  std::vector<Variant> ObjectArguments() const;
  void ReleaseArguments();

  String FCategory;
  String FDescription;
  String FGetName, FSetName;  // the names an index method is called by: NAME.GET, NAME.SET
  bool FIndexMethod = false;
  Variant FSetValue = Variant::MakeNull();
  String FSyntax;
  Variant FVarArray;
  int FVarArrayToMake = 0;  // FVarArray's size, made on the first call of an old-style handler
  std::uint32_t FKept = 0;  // CallFunction's Kept, for the call running
  const Variant* const* FStoredArgs = nullptr;  // CallStored's, for the call running
  Variant* FOwnArgs = nullptr;  // the handler's own arguments, for the call running (TOwnArguments)
  int FCallDepth = 0;           // old-style handler calls running
  bool FFreesInstance = false;
  class TOwnArguments;
};

// A published event. Reading it gives the name its handler is bound to ("" for none);
// writing the name of a script procedure binds it through an adapter, 0 or "" unbinds. The
// adapter is FEvent when the member names one (AddEvent), else the first of ksEventClasses
// whose handler type the event takes. A procedure with more parameters than the event passes
// raises SEventError.
class TksEventHelper : public TksCustomHelper {
public:
  TksEventHelper(TksClassRef AClass, const TPropInfo* AProp);
  TksEventHelper(const String& AName, TksEventClass AEvent);
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

  TksClassRef FClassRef = nullptr;
  const TPropInfo* FPropInfo = nullptr;  // the registry's event (found by name when null)
  TksEventClass FEvent = nullptr;

private:
  bool Bind(TObject* Obj, const TPropInfo* P, TksProcVariable* Proc, TksEventClass Event);
};

// A component owned by a registered form, reached by its name.
class TksComponentHelper : public TksCustomHelper {
public:
  explicit TksComponentHelper(TComponent* AComponent);
  Variant GetValue() override { return FComponent; }
  Variant FComponent;  // its handle: a freed component is a run-time error
};

// A registered host class with its members: its published properties and events (sorted by
// name), a constructor "Create" through the registry's factory (taking the owner for a
// component, the collection for a collection item), "Free" on TObject, and what the host adds.
// Members live as long as the entry. A name is found among the members added by hand first,
// the oldest of them winning, and only then among the automatic ones.
class TksClassVariable : public TksCustomVariable {
public:
  // Named AName in scripts (AClass's name when empty).
  TksClassVariable(TksClassRef AClass, const String& Ancestor, TksScript* AProgram,
                   const String& AName = {});
  ~TksClassVariable() override;
  // A class name evaluates to its class token (the cast argument when one is given); only a
  // constructor member creates an object.
  Variant GetValue() override;

  TksMethodHelper* AddMethod(const String& Syntax, TksCallMethodNewEvent CallEvent);
  TksMethodHelper* AddMethod(const String& Syntax, TksCallMethodEvent CallEvent);
  // A constructor: a class with a plain factory (TksClassRef's Create, or the owner's or
  // collection's form) builds the object and the handler then works on it as Instance; a
  // class without one gives the handler a null Instance and the token's class as ClassType,
  // and the handler returns what it builds (an object as ksObjectToVariant). Either way an
  // object the handler fails on is freed.
  TksMethodHelper* AddConstructor(const String& Syntax, TksCallMethodNewEvent CallEvent);
  TksMethodHelper* AddConstructor(const String& Syntax, TksCallMethodEvent CallEvent);
  TksPropertyHelper* AddProperty(const String& Name, const String& Typ, TksGetValueEvent GetEvent,
                                 TksSetValueEvent SetEvent = nullptr);
  TksPropertyHelper* AddPropertyEx(const String& Name, const String& Typ,
                                   TksGetValueNewEvent GetEvent, TksSetValueNewEvent SetEvent = nullptr);
  // Params lists the index types, comma-separated; the handler is called with the name plus
  // ".GET" or ".SET" (the value assigned is the parameter after the indexes).
  TksMethodHelper* AddIndexProperty(const String& Name, const String& Params, const String& Typ,
                                    TksCallMethodNewEvent CallEvent, bool AReadOnly = false);
  TksMethodHelper* AddIndexProperty(const String& Name, const String& Params, const String& Typ,
                                    TksCallMethodEvent CallEvent, bool AReadOnly = false);
  TksMethodHelper* AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                                      TksCallMethodNewEvent CallEvent, bool AReadOnly = false);
  TksMethodHelper* AddDefaultProperty(const String& Name, const String& Params, const String& Typ,
                                      TksCallMethodEvent CallEvent, bool AReadOnly = false);
  // An event member bound through the adapter AEvent (the registry's event of that name).
  TksEventHelper* AddEvent(const String& Name, TksEventClass AEvent);
  TksComponentHelper* AddComponent(TComponent* Component);
  TksCustomHelper* Find(const String& Name) const;
  int MembersCount() const {
    AddPublishedOnce();
    return static_cast<int>(FMembers.size());
  }
  TksCustomHelper* MemberAt(int i) const {
    AddPublishedOnce();
    return FMembers[i].get();
  }

  const String& Ancestor() const { return FAncestor; }
  TksClassRef ClassRef() const { return FClassRef; }
  TksCustomHelper* DefProperty() const { return FDefProperty; }
  void SetDefProperty(TksCustomHelper* Value) { FDefProperty = Value; }
  TksScript* Prog() const { return FProgram; }
  void SetProg(TksScript* Value) { FProgram = Value; }
  // The class token: a handle naming this class entry.
  TObjectHandle Token();

private:
  TksMethodHelper* NewMethod(const String& Syntax);
  static String IndexSyntax(const String& Name, const String& Params, const String& Typ);
  TksMethodHelper* AsIndexProperty(TksMethodHelper* M, bool AReadOnly);
  template <class T>
  void AddMember(T* Member);
  // The published properties and events are made when the members are first asked for (most
  // registered classes are never looked into), and go before all others.
  void AddPublishedOnce() const {
    if (!FPublishedAdded) AddPublished();
  }
  void AddPublished() const;
  void AddFactoryMembers();

  String FAncestor;
  TksClassRef FClassRef;
  TksCustomHelper* FDefProperty = nullptr;
  mutable std::vector<std::unique_ptr<TksCustomHelper>> FMembers;
  mutable size_t FAutomaticCount = 0;  // the first members: published properties and the factory's
  mutable bool FPublishedAdded = false;
  TksScript* FProgram = nullptr;
};
