// ks_iinterpreter_objects.cpp - ks_iinterpreter: the run-time object model (variables,
// parameters, routines, host methods and properties, class entries).
#include <algorithm>
#include <new>
#include <memory>

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_imessages.h"
#include "script/ks_iparser.h"
#include "script/ks_itools.h"

const int ksRTTIMarkerObject = 1;

// ---- TksCustomVariable ----------------------------------------------------------------------

TksCustomVariable::TksCustomVariable(const String& AName, TksVarType ATyp, const String& ATypeName)
    : FTyp(ATyp), FTypeName(ATypeName), FValue(Variant::MakeNull()) {
  // Expressions, designators and other unnamed objects are made by the thousand while
  // compiling: their empty names need no upper-cased copy.
  if (!AName.empty()) SetName(AName);
}

TksCustomVariable::~TksCustomVariable() {
  if (FOnGetVarValue) ksReadHookCount.fetch_sub(1, std::memory_order_relaxed);
  for (TksParamItem* P : FParams) delete P;
}

void TksCustomVariable::SetName(const String& Value) {
  FName = Value;
  FUppercaseName = ksUpperCase(Value);
}

void TksCustomVariable::WriteSourcePos() const { FSourcePos = ksLineColumnText({FSourceColumn, FSourceLine}); }

void TksCustomVariable::SetValue(const Variant& Value) {
  if (!FIsReadOnly) FValue = Value;
}

Variant TksCustomVariable::GetValue() { return FValue; }

void TksCustomVariable::AddParam(TksParamItem* Item) { FParams.push_back(Item); }

void TksCustomVariable::RemoveParam(TksParamItem* Item) {
  FParams.erase(std::remove(FParams.begin(), FParams.end(), Item), FParams.end());
}

int TksCustomVariable::GetNumberOfRequiredParams() const {
  int N = 0;
  for (TksParamItem* P : FParams)
    if (!P->IsOptional()) ++N;
  return N;
}

String TksCustomVariable::GetFullTypeName() const {
  switch (FTyp) {
    case fvtInt: return u"Integer";
    case fvtBool: return u"Boolean";
    case fvtFloat: return u"Extended";
    case fvtChar: return u"Char";
    case fvtString: return u"String";
    case fvtClass:
    case fvtEnum: return FTypeName;
    case fvtArray: return u"Array";
    default: return u"Variant";
  }
}

// ---- TksVariable, TksStringVariable, TksParamItem -------------------------------------------

void TksVariable::SetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  switch (FTyp) {
    case fvtInt:
      if (Value.VType() == varInteger) FValue = Value;
      else FValue = Variant(Value.AsInteger());
      break;
    case fvtBool: FValue = Variant(Value.AsBoolean()); break;
    case fvtFloat: FValue = Variant(Value.AsDouble()); break;
    case fvtString: FValue = Value.IsString() ? Value : Variant(Value.AsString()); break;
    default: FValue = Value;
  }
}

Variant TksVariable::GetValue() {
  if (FOnGetVarValue) {
    Variant V = FOnGetVarValue(FName, FTyp, FValue);
    if (!V.IsNull()) return V;
  }
  return FValue;
}

void TksStringVariable::SetValue(const Variant& Value) {
  if (Value.VType() == varUString) FStr = Value;  // shared, not copied
  else FStr = Variant(Value.IsString() ? Value.StringRef() : VarToStr(Value));
}

Variant TksStringVariable::GetValue() {
  if (FOnGetVarValue) {
    Variant V = FOnGetVarValue(FName, FTyp, FStr);
    if (!V.IsNull()) return V;
  }
  return FStr;
}

TksParamItem::TksParamItem(const String& AName, TksVarType ATyp, const String& ATypeName,
                           bool AIsOptional, bool AIsVarParam)
    : TksCustomVariable(AName, ATyp, ATypeName), FIsOptional(AIsOptional), FIsVarParam(AIsVarParam) {}

// ---- TksProcVariable ------------------------------------------------------------------------

TksProcVariable::TksProcVariable(const String& AName, TksVarType ATyp, const String& ATypeName,
                                 TksScript* AParent, bool AIsFunc)
    : TksCustomVariable(AName, ATyp, ATypeName), FIsFunc(AIsFunc),
      FProgram(std::make_unique<TksScript>(AParent)) {
  FIsReadOnly = true;
  if (AParent) FProgram->SetUseClassLateBinding(AParent->UseClassLateBinding());
  if (AIsFunc) {
    auto* R = new TksVariable(u"Result", ATyp, ATypeName);
    R->SetDeclared(true);
    FProgram->Add(u"Result", R);
    FRefItem = R;
  }
}

TksProcVariable::~TksProcVariable() {
  DefaultHandleRegistry().ReleaseObject(this);  // events bound to this routine now fail cleanly
  for (TksParamItem* P : FParams) FProgram->Remove(P);
  FProgram.reset();
}

void TksProcVariable::FindLocals() {
  FSlots.clear();
  FStrings.clear();
  for (const auto& [Name, V] : FProgram->Symbols()) {
    if (auto* S = dynamic_cast<TksStringVariable*>(V)) FStrings.push_back(S);
    else if (dynamic_cast<TksVariable*>(V) || dynamic_cast<TksParamItem*>(V)) FSlots.push_back(V->PValue());
  }
  // Result's value first, so that a recursive entry can leave it out when it is Empty.
  FResultFirst = false;
  if (FIsFunc)
    if (auto R = std::find(FSlots.begin(), FSlots.end(), FRefItem->PValue()); R != FSlots.end()) {
      std::rotate(FSlots.begin(), R, R + 1);
      FResultFirst = true;
    }
  FLocalsTableBytes = FProgram->CountBytes();
  FFrameSize = FSlots.size() + FStrings.size();
  FLeanFrame = FResultFirst && FStrings.empty() && FFrameSize <= kFrameSlots;
  // Then the parameters in their order, as far as they store their values.
  FLeadingParams = 0;
  for (auto Next = FSlots.begin() + (FResultFirst ? 1 : 0); FResultFirst && FLeadingParams < Count(); ++Next) {
    auto P = std::find(Next, FSlots.end(), ParamAt(FLeadingParams)->PValue());
    if (P == FSlots.end()) break;
    std::rotate(Next, P, P + 1);
    ++FLeadingParams;
  }
  if (!FLeanFrame) FLeadingParams = 0;
  FPairSlot = FLeanFrame && FSlots.size() == 2 ? FSlots[1] : nullptr;
}

void TksProcVariable::CopyStringsTo(Variant* Out) {
  for (TksStringVariable* S : FStrings) new (Out++) Variant(S->Stored());
}

void TksProcVariable::MoveStringsFrom(Variant* In) {
  for (TksStringVariable* S : FStrings) {
    S->SetStored(std::move(*In));
    (In++)->Clear();
  }
}

void TksProcVariable::SaveLocals() {
  // Entries above FSavedCount are always Empty (restoring moves them out).
  const size_t N = LocalsCount();
  if (FSavedValues.size() < FSavedCount + N) FSavedValues.resize(2 * (FSavedCount + N));
  CopyLocalsTo(FSavedValues.data() + FSavedCount);
  FSavedCount += N;
}

void TksProcVariable::RestoreLocals() {
  FSavedCount -= FSlots.size() + FStrings.size();
  MoveLocalsFrom(FSavedValues.data() + FSavedCount);
}

// ---- Helpers --------------------------------------------------------------------------------

TObject* TksCustomHelper::ParentObject() const {
  // A host function (no parent) is the common case, answered without the lookup.
  return FParentValue.IsNull() ? nullptr : ksVariantToObject(FParentValue);
}

TksPropertyHelper::TksPropertyHelper(const String& AName, TksVarType ATyp, const String& ATypeName)
    : TksCustomHelper(AName, ATyp, ATypeName) {}

TksMethodHelper::TksMethodHelper(const String& Syntax, TksScript* Script)
    : TksCustomHelper(String(), fvtVariant, String()), FSyntax(Syntax) {
  std::unique_ptr<TksCustomVariable> D(ParseMethodSyntax(Syntax, Script));
  SetName(D->Name());
  FTyp = D->Typ();
  FTypeName = D->TypeName();
  FIsMacro = D->IsMacro();
  while (D->Count()) {
    TksParamItem* P = D->ParamAt(0);
    D->RemoveParam(P);
    AddParam(P);
  }
  FIsReadOnly = true;
  FVarArrayToMake = Count();
}

TksMethodHelper::~TksMethodHelper() { FVarArray = Variant::MakeNull(); }

Variant TksMethodHelper::GetParam(int i) {
  if (FStoredArgs && i >= 0 && i < Count()) return *FStoredArgs[i];
  if (i == Count()) return FSetValue;
  return FParams.at(i)->GetValue();
}

const Variant& TksMethodHelper::ParamRef(int i, Variant& Keep) {
  if (FStoredArgs && i >= 0 && i < Count()) return *FStoredArgs[i];
  if (i < Count() && !FParams[i]->OnGetVarValue()) return *FParams[i]->PValue();
  Keep = GetParam(i);
  return Keep;
}

void TksMethodHelper::SetArgValue(int i, const Variant& Value) {
  if (FOwnArgs && i >= 0 && i < Count()) FOwnArgs[i] = Value;
  else FParams.at(i)->SetValue(Value);
}

namespace {
// The stored arguments a helper's body reads for the call running: set for that call and put
// back when it ends, so that a call made while it runs (a body calling back into the script,
// which calls the same function) reads its own arguments, and the outer one its own again.
struct TStoredArgsScope {
  const Variant* const*& Field;
  const Variant* const* Was;
  TStoredArgsScope(const Variant* const*& F, const Variant* const* Args) : Field(F), Was(F) { Field = Args; }
  ~TStoredArgsScope() { Field = Was; }
};
// The same for the arguments a handler writes (none for a stored-argument call).
struct TOwnArgsScope {
  Variant*& Field;
  Variant* Was;
  TOwnArgsScope(Variant*& F, Variant* Args) : Field(F), Was(F) { Field = Args; }
  ~TOwnArgsScope() { Field = Was; }
};
}  // namespace

// The arguments of a host function's call, moved out of its parameters while its handler
// runs: the handler reads and writes them here, so that a call of the same function made
// meanwhile (the handler calling back into the script) fills the parameters with its own
// arguments without touching these. They go back into the parameters when the handler ends,
// for the var parameters' write-back and the kept constants.
class TksMethodHelper::TOwnArguments {
public:
  explicit TOwnArguments(TksMethodHelper& AHelper)
      : H(AHelper), N(AHelper.Count()), WasStored(AHelper.FStoredArgs), WasOwn(AHelper.FOwnArgs) {
    Variant* Values = InlineValues;
    const Variant** Refs = InlineRefs;
    if (N > kInline) {
      MoreValues = std::make_unique<Variant[]>(N);
      MoreRefs = std::make_unique<const Variant*[]>(N);
      Values = MoreValues.get();
      Refs = MoreRefs.get();
    }
    for (int i = 0; i < N; ++i) {
      Values[i] = std::move(*H.FParams[i]->PValue());
      Refs[i] = &Values[i];
    }
    H.FStoredArgs = Refs;
    H.FOwnArgs = Values;
  }
  ~TOwnArguments() {
    Variant* Values = H.FOwnArgs;
    for (int i = 0; i < N; ++i) *H.FParams[i]->PValue() = std::move(Values[i]);
    H.FStoredArgs = WasStored;
    H.FOwnArgs = WasOwn;
  }
  TOwnArguments(const TOwnArguments&) = delete;
  TOwnArguments& operator=(const TOwnArguments&) = delete;

private:
  static constexpr int kInline = 4;
  TksMethodHelper& H;
  const int N;
  const Variant* const* WasStored;
  Variant* WasOwn;
  Variant InlineValues[kInline];
  const Variant* InlineRefs[kInline];
  std::unique_ptr<Variant[]> MoreValues;
  std::unique_ptr<const Variant*[]> MoreRefs;
};

Variant TksMethodHelper::CallHandler(TObject* Obj, TksClassRef Class, const String& Name) {
  // The arguments are the parameters here, not those of a stored-argument call still running.
  TStoredArgsScope Own{FStoredArgs, nullptr};
  // The host works on the object until the handler returns (ShowModal turns a loop meanwhile):
  // a script's free of it waits. A constructor's object is not the script's yet.
  const TksObjectBusy Busy(Obj && !FFreesInstance && FTyp != fvtConstructor && FParentValue.IsHandle()
                               ? FParentValue.AsHandle()
                               : TObjectHandle::Nil);
  // What the script passes goes to the object (a constructor's: to the object it made, Create),
  // unless the call raises. The system library's functions only read their arguments.
  TksCallHandOver Given;
  if (FTyp != fvtConstructor && !FDirectCall)
    for (TksParamItem* P : FParams) Given.Give(*P->PValue(), Obj);
  if (!FOnCall && FOnCallNew) {
    // The new-style handler reads its arguments from the helper: nothing to copy around.
    Variant R;
    try {
      TOwnArguments Args(*this);
      R = ksHostCall([&] { return FOnCallNew(Obj, Class, Name, this); });
    } catch (...) {
      // A failed call lets go of them too: a run that used memory up gives its texts back.
      ReleaseArguments();
      throw;
    }
    ReleaseArguments();
    return R;
  }
  Variant R(0);
  if (FOnCall) {
    if (FVarArrayToMake) {
      FVarArray = VarArrayCreate(0, FVarArrayToMake - 1, varVariant);
      FVarArrayToMake = 0;
    }
    // A call made while the handler runs (re-entered through the script) takes an array of
    // its own: the outer handler still reads the shared one.
    Variant Nested;
    Variant& Array = FCallDepth && Count() ? (Nested = VarArrayCreate(0, Count() - 1, varVariant)) : FVarArray;
    for (int i = 0; i < Count(); ++i) Array[i] = FParams[i]->GetValue();
    ++FCallDepth;
    try {
      R = ksHostCall([&] { return FOnCall(Obj, Class, Name, Array); });
    } catch (...) {
      --FCallDepth;
      for (int i = 0; i < Count(); ++i) Array[i] = Variant::MakeNull();
      ReleaseArguments();
      throw;
    }
    --FCallDepth;
    for (int i = 0; i < Count(); ++i) {
      if (FParams[i]->IsVarParam()) FParams[i]->SetValue(Array[i]);
      Array[i] = Variant::MakeNull();
    }
  } else if (FOnCallNew) {
    try {
      TOwnArguments Args(*this);
      R = ksHostCall([&] { return FOnCallNew(Obj, Class, Name, this); });
    } catch (...) {
      ReleaseArguments();
      throw;
    }
  }
  ReleaseArguments();
  return R;
}

Variant TksMethodHelper::CallStored(const Variant* const* Args) {
  TStoredArgsScope Own{FStoredArgs, Args};
  TOwnArgsScope Writes{FOwnArgs, nullptr};
  return ksHostCall([this] { return FDirectCall(this); });
}

namespace {
const Variant kReleasedArgument = Variant::MakeNull();
}

void TksMethodHelper::ReleaseArguments() {
  // The arguments are not read after the call (var parameters are written back from their
  // own values), and keeping them would keep a caller's text shared, so that changing it in
  // place would copy it. A constant's value may stay (CallFunction).
  const std::uint32_t Kept = FKept;
  FKept = 0;
  std::uint32_t Bit = 1;
  for (TksParamItem* P : FParams) {
    Variant& V = *P->PValue();
    if (!(Kept & Bit) && !P->IsVarParam() && !V.IsNull()) V = kReleasedArgument;
    Bit <<= 1;  // none past the 32nd is kept
  }
}

Variant TksMethodHelper::CallFunction(std::uint32_t Kept) {
  FKept = Kept;
  try {
    return CallHandler(ParentObject(), FClassRef, FIndexMethod ? FGetName : FUppercaseName);
  } catch (...) {
    FKept = 0;
    throw;
  }
}

Variant TksMethodHelper::Create() {
  auto* Cls = static_cast<TksClassVariable*>(
      DefaultHandleRegistry().Lookup(FParentValue.AsHandle(), "TksClassVariable"));
  TksClassRef Class = Cls->ClassRef();
  if (!Class->CanCreate() && (FOnCall || FOnCallNew)) {
    // No plain factory (the constructor takes arguments, or the class is abstract): the
    // handler builds the object for the token's class.
    const std::vector<Variant> Given = ObjectArguments();
    Variant Built = CallHandler(nullptr, Class, FUppercaseName);
    TObject* Made = ksVariantToObject(Built, Class);
    if (!Made) throw EInvalidOperation(u"Cannot create an instance of " + Class->Name());
    ksMarkScriptCreated(Made, FProgram);
    for (const Variant& V : Given) ksHandOver(V, Made);
    return Built;
  }
  const std::vector<Variant> Given = ObjectArguments();
  TObject* Obj = Construct(Class);
  try {
    // A handler that builds an object of its own (from the constructor's arguments) gives
    // it back; it replaces the one made by the plain factory.
    Variant Built = CallHandler(Obj, FClassRef, FUppercaseName);
    if (Built.IsHandle())
      if (TObject* Own = ksVariantToObject(Built, Class); Own && Own != Obj) {
        delete Obj;
        Obj = Own;
      }
  } catch (...) {
    delete Obj;
    throw;
  }
  ksMarkScriptCreated(Obj, FProgram);
  for (const Variant& V : Given) ksHandOver(V, Obj);
  return ksObjectToVariant(Obj);
}

std::vector<Variant> TksMethodHelper::ObjectArguments() const {
  std::vector<Variant> Objects;
  for (TksParamItem* P : FParams)
    if (const Variant& V = *P->PValue(); V.IsHandle() || V.IsArray()) Objects.push_back(V);
  return Objects;
}

Variant TksMethodHelper::GetValue() {
  if (FTyp == fvtConstructor) return Create();
  return CallHandler(ParentObject(), FClassRef, FIndexMethod ? FGetName : FUppercaseName);
}

void TksMethodHelper::SetValue(const Variant& Value) {
  if (!FIndexMethod) return;
  TObject* Obj = ParentObject();
  TksCallHandOver Given;
  Given.Give(Value, Obj);
  const String& Name = FSetName;
  if (FOnCall) {
    Variant A = VarArrayCreate(0, Count(), varVariant);
    for (int i = 0; i < Count(); ++i) A[i] = FParams[i]->GetValue();
    A[Count()] = Value;
    ksHostCall([&] { return FOnCall(Obj, FClassRef, Name, A); });
    return;
  }
  if (FOnCallNew) {
    FSetValue = Value;
    try {
      ksHostCall([&] { return FOnCallNew(Obj, FClassRef, Name, this); });
    } catch (...) {
      FSetValue = Variant::MakeNull();
      throw;
    }
    FSetValue = Variant::MakeNull();
  }
}

// ---- TksClassVariable -----------------------------------------------------------------------

TksClassVariable::TksClassVariable(TksClassRef AClass, const String& Ancestor, TksScript* AProgram,
                                   const String& AName)
    : TksCustomVariable(AName.empty() ? AClass->Name() : AName, fvtClass,
                        AName.empty() ? AClass->Name() : AName),
      FAncestor(Ancestor),
      FClassRef(AClass), FProgram(AProgram) {
  AddParam(new TksParamItem(String(), fvtVariant, String(), true, false));
  AddFactoryMembers();
  FAutomaticCount = FMembers.size();
}

TksClassVariable::~TksClassVariable() { DefaultHandleRegistry().ReleaseObject(this); }

TObjectHandle TksClassVariable::Token() {
  return DefaultHandleRegistry().Register(this, "TksClassVariable");
}

Variant TksClassVariable::GetValue() {
  Variant Cast = FParams[0]->GetValue();
  FParams[0]->SetValue(Variant::MakeNull());
  if (!Cast.IsNull()) return Cast;
  return Variant(Token());
}

TksMethodHelper* TksClassVariable::NewMethod(const String& Syntax) {
  auto* M = new TksMethodHelper(Syntax, FProgram);
  M->FClassRef = FClassRef;
  AddMember(M);
  return M;
}

TksMethodHelper* TksClassVariable::AddMethod(const String& Syntax, TksCallMethodNewEvent CallEvent) {
  TksMethodHelper* M = NewMethod(Syntax);
  M->FOnCallNew = std::move(CallEvent);
  return M;
}

TksMethodHelper* TksClassVariable::AddMethod(const String& Syntax, TksCallMethodEvent CallEvent) {
  TksMethodHelper* M = NewMethod(Syntax);
  M->FOnCall = std::move(CallEvent);
  return M;
}

namespace {
String ConstructorSyntax(const String& Syntax) {
  size_t Sp = Syntax.find(u' ');
  return u"function" + (Sp == String::npos ? u" " + Syntax : Syntax.substr(Sp)) + u": Constructor";
}
}  // namespace

TksMethodHelper* TksClassVariable::AddConstructor(const String& Syntax, TksCallMethodNewEvent CallEvent) {
  return AddMethod(ConstructorSyntax(Syntax), std::move(CallEvent));
}

TksMethodHelper* TksClassVariable::AddConstructor(const String& Syntax, TksCallMethodEvent CallEvent) {
  return AddMethod(ConstructorSyntax(Syntax), std::move(CallEvent));
}

template <class T>
void TksClassVariable::AddMember(T* Member) {
  // Members are never removed: a program compiled earlier may point at any of them.
  FMembers.emplace_back(Member);
}

TksPropertyHelper* TksClassVariable::AddProperty(const String& Name, const String& Typ,
                                                 TksGetValueEvent GetEvent, TksSetValueEvent SetEvent) {
  auto* P = new TksPropertyHelper(Name, VarTypeOfTypeName(Typ, FProgram), Typ);
  P->FClassRef = FClassRef;
  P->SetIsReadOnly(!SetEvent);
  P->FOnGetValue = std::move(GetEvent);
  P->FOnSetValue = std::move(SetEvent);
  AddMember(P);
  return P;
}

TksPropertyHelper* TksClassVariable::AddPropertyEx(const String& Name, const String& Typ,
                                                   TksGetValueNewEvent GetEvent,
                                                   TksSetValueNewEvent SetEvent) {
  auto* P = new TksPropertyHelper(Name, VarTypeOfTypeName(Typ, FProgram), Typ);
  P->FClassRef = FClassRef;
  P->SetIsReadOnly(!SetEvent);
  P->FOnGetValueNew = std::move(GetEvent);
  P->FOnSetValueNew = std::move(SetEvent);
  AddMember(P);
  return P;
}

String TksClassVariable::IndexSyntax(const String& Name, const String& Params, const String& Typ) {
  String List;
  int i = 0;
  size_t From = 0;
  while (From <= Params.size()) {
    size_t Comma = Params.find(u',', From);
    String T = Params.substr(From, Comma == String::npos ? String::npos : Comma - From);
    while (!T.empty() && T.front() == u' ') T.erase(T.begin());
    while (!T.empty() && T.back() == u' ') T.pop_back();
    if (!List.empty()) List += u"; ";
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on u"p" + ... when inlined.
    List += u'p';
    List += IntToStr(i++);
    List += u": ";
    List += T;
    if (Comma == String::npos) break;
    From = Comma + 1;
  }
  return u"function " + Name + u"(" + List + u"): " + Typ;
}

TksMethodHelper* TksClassVariable::AsIndexProperty(TksMethodHelper* M, bool AReadOnly) {
  M->SetIsReadOnly(AReadOnly);
  M->SetIndexMethod(true);
  return M;
}

TksMethodHelper* TksClassVariable::AddIndexProperty(const String& Name, const String& Params,
                                                    const String& Typ, TksCallMethodNewEvent CallEvent,
                                                    bool AReadOnly) {
  return AsIndexProperty(AddMethod(IndexSyntax(Name, Params, Typ), std::move(CallEvent)), AReadOnly);
}

TksMethodHelper* TksClassVariable::AddIndexProperty(const String& Name, const String& Params,
                                                    const String& Typ, TksCallMethodEvent CallEvent,
                                                    bool AReadOnly) {
  return AsIndexProperty(AddMethod(IndexSyntax(Name, Params, Typ), std::move(CallEvent)), AReadOnly);
}

TksMethodHelper* TksClassVariable::AddDefaultProperty(const String& Name, const String& Params,
                                                      const String& Typ, TksCallMethodNewEvent CallEvent,
                                                      bool AReadOnly) {
  return static_cast<TksMethodHelper*>(
      FDefProperty = AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly));
}

TksMethodHelper* TksClassVariable::AddDefaultProperty(const String& Name, const String& Params,
                                                      const String& Typ, TksCallMethodEvent CallEvent,
                                                      bool AReadOnly) {
  return static_cast<TksMethodHelper*>(
      FDefProperty = AddIndexProperty(Name, Params, Typ, std::move(CallEvent), AReadOnly));
}

TksEventHelper* TksClassVariable::AddEvent(const String& Name, TksEventClass AEvent) {
  auto* E = new TksEventHelper(Name, AEvent);
  E->FClassRef = FClassRef;
  E->SetProg(FProgram);
  AddMember(E);
  return E;
}

TksComponentHelper* TksClassVariable::AddComponent(TComponent* Component) {
  // Added again on a later call, the member is appended; the oldest of the name is found.
  auto* C = new TksComponentHelper(Component);
  AddMember(C);
  return C;
}

TksCustomHelper* TksClassVariable::Find(const String& Name) const {
  AddPublishedOnce();
  // The oldest member added by hand, else the automatic one of the name.
  for (size_t i = FAutomaticCount; i < FMembers.size(); ++i)
    if (ksSameText(FMembers[i]->Name(), Name)) return FMembers[i].get();
  for (size_t i = 0; i < FAutomaticCount; ++i)
    if (ksSameText(FMembers[i]->Name(), Name)) return FMembers[i].get();
  if (FProgram && !FAncestor.empty()) {
    TksClassVariable* A = FProgram->FindClass(FAncestor);
    if (A && A != this) return A->Find(Name);
  }
  return nullptr;
}
