// ks_iinterpreter_rtti.cpp - ks_iinterpreter: host classes from the platform's type registry.
//
// A class entry lists the class's published properties as property helpers (events as event
// helpers), sorted by name, and gets a constructor through the registry's factory. Objects
// travel as handles tagged "TObject"; every use looks the handle up again, so an object freed
// by the host or by the script is a run-time error.
#include <algorithm>
#include <any>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_imemoryreserve.h"
#include "script/ks_imessages.h"
#include "script/ks_itools.h"

namespace {

constexpr std::string_view kObjectTag = "TObject";
constexpr std::string_view kProcTag = "TksProcVariable";

String HandleText(const Variant& Value) { return Value.AsString(); }

// ---- Property kinds ----------------------------------------------------------------------------

TksVarType VarTypeOfProperty(const TPropInfo* P) {
  switch (P->Kind()) {
    case tkChar: return fvtChar;
    case tkEnumeration:
      return ksSameText(P->EnumType()->Name(), u"Boolean") || ksSameText(P->EnumType()->Name(), u"bool")
                 ? fvtBool
                 : fvtEnum;
    case tkFloat: return fvtFloat;
    case tkString: return fvtString;
    case tkSet: return fvtEnum;
    case tkClass: return fvtClass;
    case tkVariant: return fvtVariant;
    default: return fvtInt;
  }
}

String TypeNameOfProperty(const TPropInfo* P) {
  switch (P->Kind()) {
    case tkEnumeration: return P->EnumType()->Name();
    case tkSet: return P->SetType()->Name();
    case tkClass: return P->PropClass() ? P->PropClass()->Name() : String(u"TObject");
    default: return P->TypeName();
  }
}

// The property Prop stands for on Obj: Prop itself when Obj is of the entry's class, else the
// property of that name in Obj's own class (or null).
const TPropInfo* PropertyOn(const TObject* Obj, TksClassRef Class, const TPropInfo* Prop) {
  if (!Class || Obj->InheritsFrom(Class)) return Prop;
  return Obj->ClassType()->FindProperty(Prop->Name());
}

Variant ReadProperty(const TObject* Obj, const TPropInfo* P, TksVarType Typ) {
  switch (P->Kind()) {
    case tkInteger: return Variant(static_cast<int>(P->GetOrd(Obj)));
    case tkInt64: return Variant(static_cast<long long>(P->GetOrd(Obj)));
    case tkChar: return Variant(String(1, static_cast<char16_t>(P->GetOrd(Obj))));
    case tkEnumeration:
      if (Typ == fvtBool) return Variant(P->GetOrd(Obj) != 0);
      return Variant(static_cast<int>(P->GetOrd(Obj)));
    case tkSet: {
      Int64 Bits = P->GetOrd(Obj);
      return Bits <= INT32_MAX ? Variant(static_cast<int>(Bits)) : Variant(static_cast<long long>(Bits));
    }
    case tkFloat: return Variant(static_cast<double>(P->GetFloat(Obj)));
    case tkString: return Variant(P->GetStr(Obj));
    case tkClass: return ksObjectToVariant(P->GetObject(Obj));
    case tkVariant: return P->GetVariant(Obj);
    default: return Variant::MakeNull();
  }
}

void WriteProperty(TObject* Obj, const TPropInfo* P, TksVarType Typ, const Variant& Value) {
  switch (P->Kind()) {
    case tkInteger:
    case tkInt64: P->SetOrd(Obj, Value.AsInt64()); break;
    case tkChar: {
      String S = VarToStr(Value);
      P->SetOrd(Obj, S.empty() ? 0 : S[0]);
      break;
    }
    case tkEnumeration:
      if (Value.IsString()) SetPropValue(Obj, P, Value);  // a value name
      else P->SetOrd(Obj, Typ == fvtBool ? (Value.AsBoolean() ? 1 : 0) : Value.AsInt64());
      break;
    case tkSet: P->SetOrd(Obj, Value.AsInt64()); break;
    case tkFloat: P->SetFloat(Obj, Value.AsDouble()); break;
    case tkString: P->SetStr(Obj, VarToStr(Value)); break;
    case tkClass: P->SetObject(Obj, ksVariantToObject(Value, P->PropClass())); break;
    case tkVariant: P->SetVariant(Obj, Value); break;
    default: break;
  }
}

TObject* WritableObject(TObject* Obj) {
  if (!Obj) throw EHandleError(u"Object handle is nil");
  return Obj;
}

}  // namespace

// ---- Objects as values --------------------------------------------------------------------------

Variant ksObjectToVariant(TObject* Obj) {
  if (!Obj) return Variant(0);
  return Variant(DefaultHandleRegistry().Register(static_cast<void*>(Obj), kObjectTag));
}

TObject* ksVariantToObject(const Variant& Value, TClass Expected) {
  if (Value.IsNull() || Value.IsEmpty()) return nullptr;
  if (!Value.IsHandle()) {
    if (VarIsOrdinal(Value) && Value.AsInt64() == 0) return nullptr;
    throw EHandleError(u"Invalid object reference: " + VarToStr(Value));
  }
  if (Value.AsHandle() == TObjectHandle::Nil) return nullptr;
  auto* Obj = static_cast<TObject*>(DefaultHandleRegistry().Lookup(Value.AsHandle(), kObjectTag));
  if (Expected && !Obj->InheritsFrom(Expected))
    throw EHandleError(u"Object handle " + HandleText(Value) + u" refers to a " + Obj->ClassName() +
                       u", not a " + Expected->Name());
  return Obj;
}

void ksRaiseHostFailure(const std::exception& E) {
  if (dynamic_cast<const std::bad_alloc*>(&E)) {
    // The error takes memory too, and the run's clean-up after it: the reserve makes room.
    ksReleaseMemoryReserve();
    throw EOutOfMemory(u"Out of memory");
  }
  if (dynamic_cast<const std::out_of_range*>(&E) || dynamic_cast<const std::length_error*>(&E))
    throw ERangeError(u"Range check error");
  throw EExternalException(u"Host call failed: " + Utf8ToString(E.what()));
}

// ---- Freeing from scripts ----------------------------------------------------------------------

namespace {
// By handle (never reused), so a freed object's address cannot stand for a new one.
std::unordered_set<std::uint64_t>& ScriptCreated() {
  static std::unordered_set<std::uint64_t> Set;
  return Set;
}
std::unordered_set<std::uint64_t>& Kept() {
  static std::unordered_set<std::uint64_t> Set;
  return Set;
}
std::uint64_t HandleNumber(TObject* Obj) {
  return static_cast<std::uint64_t>(ksObjectToVariant(Obj).AsHandle());
}
TksFreeHooks& FreeHooks() {
  static TksFreeHooks Hooks;
  return Hooks;
}
// The objects the host works through as a whole now (a running report), innermost last.
std::vector<TObject*>& ObjectsInUse() {
  static std::vector<TObject*> List;
  return List;
}
// Objects a script made that left it: passed to the host, which may keep them.
std::unordered_set<std::uint64_t>& HandedOver() {
  static std::unordered_set<std::uint64_t> Set;
  return Set;
}
// Objects a script made and passed to a member of another object it made: by the object
// passed, the objects it went to. It leaves the script when one of those does.
std::unordered_map<std::uint64_t, std::vector<std::uint64_t>>& GivenTo() {
  static std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> Map;
  return Map;
}
size_t GivenToTrimAt = 256;

TObject* Alive(TObjectHandle H) { return static_cast<TObject*>(DefaultHandleRegistry().Find(H)); }

// What a script built is its own to free, whoever came to hold it since (the script's report,
// marked as the host's once it ran). Of what the host built, a script may free a component an
// owner holds (the owner lets go), unless something the host keeps holds it: the host's own
// objects (a form it added, the running report, a component it made with no owner) and what
// they own stay the host's. An owner the script built makes the component the script's.
bool ScriptMayFree(TObject* Obj) {
  const std::uint64_t H = HandleNumber(Obj);
  if (ScriptCreated().count(H)) return true;
  if (Kept().count(H)) return false;
  auto* C = dynamic_cast<TComponent*>(Obj);
  if (!C || !C->Owner()) return false;
  for (TComponent* O = C->Owner(); O; O = O->Owner()) {
    const std::uint64_t OH = HandleNumber(O);
    if (ScriptCreated().count(OH)) return true;
    if (Kept().count(OH)) return false;
  }
  return true;
}

bool Holds(TObject* Outer, TObject* Inner) {
  for (TObject* X = Inner; X; X = FreeHooks().Container ? FreeHooks().Container(X) : nullptr)
    if (X == Outer) return true;
  auto* C = dynamic_cast<TComponent*>(Inner);
  for (TComponent* X = C ? C->Owner() : nullptr; X; X = X->Owner())
    if (X == Outer) return true;
  return false;
}

// Obj is an object the host works through now, is inside one or holds one.
bool InUse(TObject* Obj) {
  for (TObject* U : ObjectsInUse())
    if (Holds(Obj, U) || Holds(U, Obj)) return true;
  return false;
}

bool BeingDestroyed(TObject* Obj) {
  auto* C = dynamic_cast<TComponent*>(Obj);
  return C && C->ComponentState().Contains(csDestroying);
}

// Frees Obj, or, while it is busy (an event of it or of something it holds runs, or a host
// method works on one of them), has it freed as the last of those returns (InUse.h). Until
// then it stays the script's.
void DeleteNow(TObject* Obj) {
  if (PutOffFree(Obj)) return;
  const std::uint64_t H = HandleNumber(Obj);
  ScriptCreated().erase(H);
  Kept().erase(H);
  HandedOver().erase(H);
  GivenTo().erase(H);
  delete Obj;  // its destructor releases the handle
}

// What a hand-over added: the object, and the script's object it went to (0: it left).
using TGiven = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

void Give(std::uint64_t H, std::uint64_t Receiver, TGiven* Added) {
  if (!ScriptCreated().count(H)) return;  // not the script's to give
  if (Receiver == 0 || Receiver == H || !ScriptCreated().count(Receiver)) {
    if (HandedOver().insert(H).second && Added) Added->emplace_back(H, 0);
    return;
  }
  auto& Map = GivenTo();
  if (Map.size() >= GivenToTrimAt) {
    // A script that passes objects around in a loop keeps the map short.
    std::erase_if(Map, [](const auto& Entry) { return !Alive(static_cast<TObjectHandle>(Entry.first)); });
    GivenToTrimAt = std::max<size_t>(256, 2 * Map.size());
  }
  std::vector<std::uint64_t>& To = Map[H];
  if (std::find(To.begin(), To.end(), Receiver) == To.end()) {
    To.push_back(Receiver);
    if (Added) Added->emplace_back(H, Receiver);
  }
}

void GiveAll(const Variant& Value, std::uint64_t Receiver, TGiven* Added) {
  if (Value.IsHandle()) {
    if (Value.AsHandle() != TObjectHandle::Nil) Give(static_cast<std::uint64_t>(Value.AsHandle()), Receiver, Added);
  } else if (Value.IsArray()) {
    for (int i = Value.ArrayLowBound(), Hi = Value.ArrayHighBound(); i <= Hi; ++i) GiveAll(Value[i], Receiver, Added);
  }
}

void GiveValue(const Variant& Value, TObject* Receiver, TGiven* Added) {
  if ((!Value.IsHandle() && !Value.IsArray()) || ScriptCreated().empty()) return;
  GiveAll(Value, Receiver ? static_cast<std::uint64_t>(DefaultHandleRegistry().HandleOf(Receiver)) : 0, Added);
}

// The objects Stays asked about on its way. A short way takes no memory (a failed run's
// clean-up may have none left); a long one goes on in a set.
class TSeenObjects {
public:
  // False when H was seen before.
  bool Insert(std::uint64_t H) {
    if (std::find(FFirst, FFirst + FCount, H) != FFirst + FCount) return false;
    if (FCount < std::size(FFirst)) {
      FFirst[FCount++] = H;
      return true;
    }
    return FMore.insert(H).second;
  }

private:
  std::uint64_t FFirst[16];
  size_t FCount = 0;
  std::unordered_set<std::uint64_t> FMore;
};

// Whether Obj will still be there after the script's clean-up: it is not the script's, left
// the script, is held by another script, or is held (owned, in a collection, parented, given
// to) by something that stays. Seen: the objects asked about already (a cycle stays only
// through a way out of it).
bool Stays(TObject* Obj, const TksHeldElsewhere& HeldElsewhere, TSeenObjects& Seen) {
  if (!Obj) return false;
  const auto H = static_cast<std::uint64_t>(DefaultHandleRegistry().HandleOf(Obj));
  if (H == 0 || !ScriptCreated().count(H)) return true;
  if (!Seen.Insert(H)) return false;
  if (HandedOver().count(H) || HeldElsewhere(H)) return true;
  if (auto* I = dynamic_cast<TCollectionItem*>(Obj); I && I->Collection()) return true;
  if (auto* C = dynamic_cast<TComponent*>(Obj); C && C->Owner() && Stays(C->Owner(), HeldElsewhere, Seen))
    return true;
  if (TObject* Holder = FreeHooks().Container ? FreeHooks().Container(Obj) : nullptr;
      Holder && Stays(Holder, HeldElsewhere, Seen))
    return true;
  if (auto It = GivenTo().find(H); It != GivenTo().end())
    for (std::uint64_t R : It->second)
      if (TObject* Receiver = Alive(static_cast<TObjectHandle>(R)); Receiver && Stays(Receiver, HeldElsewhere, Seen))
        return true;
  return false;
}

// A hash table whose room is far more than what it holds (a clean-up emptied it) gives the
// room back.
template <class Table>
void ShrinkTable(Table& T) {
  if (T.bucket_count() > 64 && T.bucket_count() > 8 * T.size()) T.rehash(0);
}
}  // namespace

void ksHandOver(const Variant& Value, TObject* Receiver) { GiveValue(Value, Receiver, nullptr); }

TksCallHandOver::~TksCallHandOver() {
  if (FAdded.empty() || std::uncaught_exceptions() <= FFailing) return;
  for (const auto& [H, Receiver] : FAdded) {
    if (Receiver == 0) {
      HandedOver().erase(H);
      continue;
    }
    auto It = GivenTo().find(H);
    if (It == GivenTo().end()) continue;  // freed meanwhile
    std::erase(It->second, Receiver);
    if (It->second.empty()) GivenTo().erase(It);
  }
}

void TksCallHandOver::Give(const Variant& Value, TObject* Receiver) { GiveValue(Value, Receiver, &FAdded); }

void ksMarkScriptCreated(TObject* Obj, TksScript* Script) {
  ScriptCreated().insert(HandleNumber(Obj));
  if (Script) Script->KeepMadeObject(Obj);
}

void ksKeepObject(TObject* Obj) { Kept().insert(HandleNumber(Obj)); }

void ksShrinkObjectTables() {
  ShrinkTable(ScriptCreated());
  ShrinkTable(HandedOver());
  ShrinkTable(GivenTo());
  DefaultHandleRegistry().Shrink();
}

void ksSetFreeHooks(const TksFreeHooks& Hooks) { FreeHooks() = Hooks; }

TksObjectInUse::TksObjectInUse(TObject* Obj) { ObjectsInUse().push_back(Obj); }

TksObjectInUse::~TksObjectInUse() { ObjectsInUse().pop_back(); }

TksObjectBusy::TksObjectBusy(TObjectHandle Handle)
    : FUse(Handle == TObjectHandle::Nil ? nullptr : Alive(Handle)) {}

void ksFreeObject(TObject* Obj) {
  if (!Obj) return;
  if (!ScriptMayFree(Obj)) throw EInvalidOperation(u"Cannot free an object the host owns");
  // Not put off: the work goes on pumping messages, and the loop would free it meanwhile.
  if (InUse(Obj)) throw EInvalidOperation(u"Cannot free an object while it is in use");
  DeleteNow(Obj);
}

bool ksFreeIfNeverLeft(TObject* Obj, const TksHeldElsewhere& HeldElsewhere) {
  TSeenObjects Seen;
  if (Stays(Obj, HeldElsewhere, Seen)) return false;
  // Its owner goes with the script and frees it.
  if (auto* C = dynamic_cast<TComponent*>(Obj); C && C->Owner()) return false;
  if (InUse(Obj) || BeingDestroyed(Obj)) return false;
  DeleteNow(Obj);
  return true;
}

// ---- Published properties and events --------------------------------------------------------

TksPropertyHelper::TksPropertyHelper(TksClassRef AClass, const TPropInfo* AProp)
    : TksCustomHelper(AProp->Name(), VarTypeOfProperty(AProp), TypeNameOfProperty(AProp)),
      FClassRef(AClass), FPropInfo(AProp) {
  FIsReadOnly = AProp->ReadOnly();
}

Variant TksPropertyHelper::GetValue() {
  Variant V = Variant::MakeNull();
  TObject* Obj = ParentObject();
  const TInUse Use(Obj);  // a getter may fire events, and their handlers free
  if (FPropInfo) {
    if (!Obj) return V;
    const TPropInfo* P = PropertyOn(Obj, FClassRef, FPropInfo);
    return P ? ReadProperty(Obj, P, FTyp) : V;
  }
  if (FOnGetValue) V = ksHostCall([&] { return FOnGetValue(Obj, FClassRef, FUppercaseName); });
  else if (FOnGetValueNew) V = ksHostCall([&] { return FOnGetValueNew(Obj, FClassRef, FUppercaseName, this); });
  if (FTyp == fvtBool && !V.IsNull()) V = Variant(!(V == Variant(0)));
  return V;
}

void TksPropertyHelper::SetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  TObject* Parent = ParentObject();
  TksCallHandOver Given;
  Given.Give(Value, Parent);
  const TInUse Use(Parent);  // a setter may fire events, and their handlers free
  if (FPropInfo) {
    TObject* Obj = WritableObject(Parent);
    if (const TPropInfo* P = PropertyOn(Obj, FClassRef, FPropInfo)) WriteProperty(Obj, P, FTyp, Value);
    return;
  }
  if (FOnSetValue) ksHostCall([&] { FOnSetValue(Parent, FClassRef, FUppercaseName, Value); });
  else if (FOnSetValueNew) ksHostCall([&] { FOnSetValueNew(Parent, FClassRef, FUppercaseName, Value, this); });
}

TksEventHelper::TksEventHelper(TksClassRef AClass, const TPropInfo* AProp)
    : TksCustomHelper(AProp->Name(), fvtString, String()), FClassRef(AClass), FPropInfo(AProp) {
  FIsReadOnly = AProp->ReadOnly();
}

TksEventHelper::TksEventHelper(const String& AName, TksEventClass AEvent)
    : TksCustomHelper(AName, fvtString, String()), FEvent(AEvent) {}

namespace {
// The registry's event property the member stands for on Obj, or null.
const TPropInfo* EventOn(const TObject* Obj, TksClassRef Class, const TPropInfo* Prop,
                         const String& Name) {
  const TPropInfo* P = Prop ? PropertyOn(Obj, Class, Prop) : Obj->ClassType()->FindProperty(Name);
  return P && P->Kind() == tkMethod ? P : nullptr;
}
}  // namespace

Variant TksEventHelper::GetValue() {
  TObject* Obj = ParentObject();
  if (!Obj) return Variant(String());
  const TPropInfo* P = EventOn(Obj, FClassRef, FPropInfo, FName);
  return Variant(P ? P->GetMethodName(Obj) : String());
}

bool TksEventHelper::Bind(TObject* Obj, const TPropInfo* P, TksProcVariable* Proc, TksEventClass Event) {
  std::shared_ptr<TksCustomEvent> Adapter = Event->Create(Obj, Proc);
  try {
    P->SetMethod(Obj, Adapter->GetMethod());
  } catch (const EPropertyError&) {
    return false;  // the event has another handler type
  }
  if (Proc->Count() > Event->ParamCount) {
    P->SetMethod(Obj, std::any());
    throw Exception(SEventError);
  }
  Adapter->SetProperty(P);
  if (FProgram) FProgram->KeepBoundEvent(Adapter);
  return true;
}

void TksEventHelper::SetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  TObject* Obj = WritableObject(ParentObject());
  const TPropInfo* P = EventOn(Obj, FClassRef, FPropInfo, FName);
  if (!P) return;
  String Name = VarToStr(Value);
  if (Name.empty() || Name == u"0") {
    P->SetMethod(Obj, std::any());
    return;
  }
  auto* Proc = FProgram ? dynamic_cast<TksProcVariable*>(FProgram->Find(Name)) : nullptr;
  if (!Proc) throw Exception(SEventError);
  if (FEvent) {
    if (!Bind(Obj, P, Proc, FEvent)) RaisePropertyError(u"Invalid property value");
    return;
  }
  for (TksEventClass Event : ksEventClasses())
    if (Bind(Obj, P, Proc, Event)) return;
  RaisePropertyError(u"Invalid property value");
}

TksComponentHelper::TksComponentHelper(TComponent* AComponent)
    : TksCustomHelper(AComponent->Name(), fvtClass, AComponent->ClassName()),
      FComponent(ksObjectToVariant(AComponent)) {
  FIsReadOnly = true;
}

// ---- Event adapters -----------------------------------------------------------------------------

TksCustomEvent::TksCustomEvent(TObject* AObject, TksProcVariable* AProc)
    : FObject(AObject),
      FObjectHandle(AObject ? DefaultHandleRegistry().Register(AObject, kObjectTag) : TObjectHandle::Nil),
      FProc(DefaultHandleRegistry().Register(AProc, kProcTag)), FProcName(AProc->Name()) {}

void TksCustomEvent::Unbind() {
  FProc = TObjectHandle::Nil;
  if (!FProperty || !DefaultHandleRegistry().Find(FObjectHandle)) return;
  // Someone besides the caller's lock still holds the adapter: the event's handler, unless
  // the event took another handler of that name since.
  if (shared_from_this().use_count() <= 2) return;
  if (!ksSameText(FProperty->GetMethodName(FObject), FProcName)) return;
  FProperty->SetMethod(FObject, std::any());
}

bool TksCustomEvent::CallHandler(std::vector<Variant>& Args) {
  auto* P = FProc == TObjectHandle::Nil
                ? nullptr
                : static_cast<TksProcVariable*>(DefaultHandleRegistry().Find(FProc));
  if (!P) return false;
  // The script is in use for the call: a host that frees it meanwhile has it freed after it.
  TksScript* Script = P->Prog();
  while (Script->Parent()) Script = Script->Parent();
  const TksScript::TUse ScriptUse(Script);
  const int N = std::min(static_cast<int>(Args.size()), P->Count());
  // Running already, for this event or another one it serves, or called by the script: its
  // parameters and locals belong to that run, and its var values are that run's answers, not
  // this event's. The host's values stay as it passed them.
  if (P->Executing()) return true;
  for (int i = 0; i < N; ++i) P->ParamAt(i)->SetValue(Args[i]);
  // The caller holds this adapter for the call (the event may let go of it meanwhile).
  const TksObjectBusy Busy(FObjectHandle);
  ksHostCall([P] { return P->GetValue(); });
  for (int i = 0; i < N; ++i) Args[i] = P->ParamAt(i)->GetValue();
  return true;
}

namespace {

class TksNotifyEvent : public TksCustomEvent {
public:
  using TksCustomEvent::TksCustomEvent;
  std::any GetMethod() override {
    using Sig = void(TObject*);
    std::shared_ptr<TksCustomEvent> Self = shared_from_this();
    return std::function<Sig>(TBoundMethod<Sig>(ProcName(), [Self](TObject* Sender) {
      // Held for the call: a handler may clear or replace its own event, which frees this
      // closure (and Self with it) while it runs.
      const std::shared_ptr<TksCustomEvent> Keep = Self;
      std::vector<Variant> Args{ksObjectToVariant(Sender)};
      static_cast<TksNotifyEvent&>(*Keep).CallHandler(Args);
    }));
  }
};

const TksEventClassInfo kNotifyEvent{u"TksNotifyEvent", 1, [](TObject* O, TksProcVariable* P) {
                                       return std::shared_ptr<TksCustomEvent>(new TksNotifyEvent(O, P));
                                     }};

}  // namespace

TksEventClass ksNotifyEventClass() { return &kNotifyEvent; }

std::vector<TksEventClass>& ksEventClasses() {
  static std::vector<TksEventClass> List{&kNotifyEvent};
  return List;
}

// ---- Class entries ------------------------------------------------------------------------------

void TksClassVariable::AddPublished() const {
  // A class's properties are fixed once it is registered: made now, they are what they were.
  FPublishedAdded = true;
  std::vector<const TPropInfo*> Props = FClassRef->Properties();
  // By name ignoring case (the order of the names in upper case), without building them.
  std::stable_sort(Props.begin(), Props.end(), [](const TPropInfo* A, const TPropInfo* B) {
    return ksCompareText(A->Name(), B->Name()) < 0;
  });
  std::vector<std::unique_ptr<TksCustomHelper>> Published;
  Published.reserve(Props.size() + FMembers.size());
  for (const TPropInfo* P : Props) {
    if (P->Kind() == tkMethod) Published.emplace_back(new TksEventHelper(FClassRef, P));
    else Published.emplace_back(new TksPropertyHelper(FClassRef, P));
  }
  FAutomaticCount += Props.size();
  for (auto& M : FMembers) Published.push_back(std::move(M));
  FMembers = std::move(Published);
}

void TksClassVariable::AddFactoryMembers() {
  // The constructor creates the object through the registry's factory (TksMethodHelper::GetValue);
  // the declaration only fixes the parameters scripts pass.
  // A class without a plain factory gets no automatic constructor, so that an ancestor's
  // constructor member (which builds the token's class) is found.
  if (!FClassRef->CanCreate()) {
  } else if (FClassRef->IsComponentClass())
    AddConstructor(u"constructor Create(AOwner: TComponent)", TksCallMethodNewEvent());
  else if (FClassRef->IsCollectionItemClass())
    AddConstructor(u"constructor Create(Collection: TCollection)", TksCallMethodNewEvent());
  else
    AddConstructor(u"constructor Create", TksCallMethodNewEvent());
  if (FClassRef == TObject::ClassInfo())
    AddMethod(u"procedure Free", [](TObject* Obj, TksClassRef, const String&, TksMethodHelper*) {
      ksFreeObject(Obj);
      return Variant(0);
    })->SetFreesInstance(true);
}

TObject* TksMethodHelper::Construct(TksClassRef Class) {
  if (Class->IsComponentClass())
    return Class->CreateComponent(Count() ? static_cast<TComponent*>(ksVariantToObject(
                                                FParams[0]->GetValue(), TComponent::ClassInfo()))
                                          : nullptr);
  if (Class->IsCollectionItemClass())
    return Class->CreateItem(Count() ? static_cast<TCollection*>(ksVariantToObject(
                                           FParams[0]->GetValue(), TCollection::ClassInfo()))
                                     : nullptr);
  return Class->Create();
}
