// ks_iinterpreter_objects.h - the script object model: named entities, variables, parameters,
// routines and the base of members reached through designators (ks_iinterpreter_objects.cpp).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"
#include "script/ks_ipooled.h"
#include "script/ks_xml.h"

class TksScript;
class TksStatement;
struct TksNumber;
class TksClassVariable;
class TksMethodHelper;
class TksPropertyHelper;
class TksDesignator;
class TksExpression;
class TksExpressionNode;
class TPropInfo;

// ORDER VARTYPE: the type class of every named script entity.
enum TksVarType {
  fvtInt, fvtBool, fvtFloat, fvtChar, fvtString, fvtClass, fvtArray, fvtVariant, fvtEnum,
  fvtConstructor
};

// An expression node's type while the expression is typed. The name views the text of what the
// node reads (a variable's or designator's type name; an operator takes its operand's), which
// outlives the compile that reads it.
struct TksTypeRec {
  TksVarType Typ = fvtVariant;
  std::u16string_view TypeName;
};

// A host class as scripts know it: its record in the type registry.
using TksClassRef = TClass;



using TksRunLineEvent =
    std::function<void(TksScript* Sender, const String& UnitName, const String& SourcePos)>;
using TksGetUnitEvent =
    std::function<void(TksScript* Sender, const String& UnitName, String& UnitText)>;
using TksGetVariableValueEvent =
    std::function<Variant(const String& VarName, TksVarType VarTyp, const Variant& OldValue)>;

// How many variables, in all scripts, have a read hook set (SetOnGetVarValue). While there
// are none, a fast path reading several stores asks this once instead of each variable.
inline std::atomic<int> ksReadHookCount{0};
inline bool ksAnyReadHook() { return ksReadHookCount.load(std::memory_order_relaxed) != 0; }
// Host handlers. Instance is the object the member is used on (null for free functions and
// constructors' classes);
// ClassType the class the member was registered on; MethodName the member name in upper case.
using TksCallMethodEvent = std::function<Variant(TObject* Instance, TksClassRef ClassType,
                                                 const String& MethodName, Variant& Params)>;
using TksCallMethodNewEvent = std::function<Variant(
    TObject* Instance, TksClassRef ClassType, const String& MethodName, TksMethodHelper* Caller)>;
using TksGetValueEvent =
    std::function<Variant(TObject* Instance, TksClassRef ClassType, const String& PropName)>;
using TksSetValueEvent = std::function<void(TObject* Instance, TksClassRef ClassType,
                                            const String& PropName, const Variant& Value)>;

// Marks items made by registration modules (AddedBy), so that Clear keeps them.
extern const int ksRTTIMarkerObject;
inline const void* const ksRTTIMarker = &ksRTTIMarkerObject;

// ---------------------------------------------------------------------------------------------
// The object model

class TksParamItem;

class TksCustomVariable : public TksPooled {
public:
  TksCustomVariable(const String& AName, TksVarType ATyp, const String& ATypeName);
  // An unnamed one without a type name (expressions, designators, made by the thousand while
  // compiling): nothing to copy.
  explicit TksCustomVariable(TksVarType ATyp) : FTyp(ATyp), FValue(Variant::MakeNull()) {}
  virtual ~TksCustomVariable();
  TksCustomVariable(const TksCustomVariable&) = delete;
  TksCustomVariable& operator=(const TksCustomVariable&) = delete;

  virtual void SetValue(const Variant& Value);
  virtual Variant GetValue();

  void AddParam(TksParamItem* Item);
  void RemoveParam(TksParamItem* Item);
  int Count() const { return static_cast<int>(FParams.size()); }
  TksParamItem* ParamAt(int i) const { return FParams[i]; }
  int GetNumberOfRequiredParams() const;
  String GetFullTypeName() const;

  const void* AddedBy() const { return FAddedBy; }
  void SetAddedBy(const void* Value) { FAddedBy = Value; }
  bool IsMacro() const { return FIsMacro; }
  void SetIsMacro(bool Value) { FIsMacro = Value; }
  bool IsReadOnly() const { return FIsReadOnly; }
  // A variable the program declares (its globals, a routine's locals, parameters and Result),
  // not one the host registered: a failed run gives back the text it holds.
  bool Declared() const { return FDeclared; }
  void SetDeclared(bool Value) { FDeclared = Value; }
  void SetIsReadOnly(bool Value) { FIsReadOnly = Value; }
  const String& Name() const { return FName; }
  const String& UppercaseName() const { return FUppercaseName; }
  bool NeedResult() const { return FNeedResult; }
  void SetNeedResult(bool Value) { FNeedResult = Value; }
  TksCustomVariable* RefItem() const { return FRefItem; }
  void SetRefItem(TksCustomVariable* Value) { FRefItem = Value; }
  const String& SourcePos() const {
    if (FSourceLine && FSourcePos.empty()) WriteSourcePos();
    return FSourcePos;
  }
  void SetSourcePos(const String& Value) {
    FSourcePos = Value;
    FSourceLine = 0;
  }
  // The same position as numbers, written out as "line:column" only when asked for: most
  // compiled expressions are never asked.
  void SetSourcePoint(int Line, int Column) {
    FSourcePos.clear();
    FSourceLine = Line;
    FSourceColumn = Column;
  }
  const String& SourceUnit() const { return FSourceUnit; }
  void SetSourceUnit(const String& Value) { FSourceUnit = Value; }
  TksVarType Typ() const { return FTyp; }
  void SetTyp(TksVarType Value) { FTyp = Value; }
  const String& TypeName() const { return FTypeName; }
  void SetTypeName(const String& Value) { FTypeName = Value; }
  Variant* PValue() { return &FValue; }
  const TksGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
  void SetOnGetVarValue(TksGetVariableValueEvent Value) {
    const int Was = FOnGetVarValue ? 1 : 0;
    FOnGetVarValue = std::move(Value);
    if (const int Now = FOnGetVarValue ? 1 : 0; Now != Was)
      ksReadHookCount.fetch_add(Now - Was, std::memory_order_relaxed);
  }

protected:
  void SetName(const String& Value);
  void WriteSourcePos() const;

  const void* FAddedBy = nullptr;
  bool FIsMacro = false;
  bool FIsReadOnly = false;
  bool FDeclared = false;
  String FName;
  bool FNeedResult = true;
  TksCustomVariable* FRefItem = nullptr;
  mutable String FSourcePos;
  int FSourceLine = 0;  // not 0: FSourcePos is written from it and FSourceColumn when asked
  int FSourceColumn = 0;
  String FSourceUnit;
  TksVarType FTyp;
  String FTypeName;
  String FUppercaseName;
  Variant FValue;
  TksGetVariableValueEvent FOnGetVarValue;
  std::vector<TksParamItem*> FParams;  // owned
};

// A typed variable or constant: the setter converts by Typ.
class TksVariable : public TksCustomVariable {
public:
  using TksCustomVariable::TksCustomVariable;
  void SetValue(const Variant& Value) override;
  Variant GetValue() override;
};

class TksTypeVariable : public TksCustomVariable {
public:
  using TksCustomVariable::TksCustomVariable;
};

// A script-declared Char or String variable; keeps every UTF-16 character. The text is held
// in a Variant, so reading the variable shares it instead of copying it; Str() gives it for
// changing in place (a shared text is copied first).
class TksStringVariable : public TksVariable {
public:
  using TksVariable::TksVariable;
  void SetValue(const Variant& Value) override;
  Variant GetValue() override;
  String& Str() { return FStr.MutableString(); }
  const String& Text() const { return FStr.StringRef(); }
  // The stored text as a Variant, for saving and restoring a routine's locals (no hook).
  const Variant& Stored() const { return FStr; }
  void SetStored(Variant&& Value) { FStr = std::move(Value); }
  Variant* PText() { return &FStr; }

private:
  Variant FStr{String()};
};

class TksParamItem : public TksCustomVariable {
public:
  TksParamItem(const String& AName, TksVarType ATyp, const String& ATypeName, bool AIsOptional,
               bool AIsVarParam);
  const Variant& DefValue() const { return FDefValue; }
  void SetDefValue(const Variant& Value) { FDefValue = Value; }
  bool IsOptional() const { return FIsOptional; }
  void SetIsOptional(bool Value) { FIsOptional = Value; }
  bool IsVarParam() const { return FIsVarParam; }

private:
  Variant FDefValue = Variant::MakeNull();
  bool FIsOptional;
  bool FIsVarParam;
};

// Whether V is a plain variable or parameter, whose value is what it stores (*PValue(); a
// read hook aside): its class adds no conversion or storage of its own.
inline bool ksStoresInPlace(const TksCustomVariable* V) {
  return V && (typeid(*V) == typeid(TksVariable) || typeid(*V) == typeid(TksParamItem));
}

// Whether V is a writable plain variable whose slot may take an Integer directly: declared
// Integer, or Variant (which holds whatever is stored, an Integer result included).
inline bool ksIntegerSlot(const TksCustomVariable* V) {
  return ksStoresInPlace(V) && (V->Typ() == fvtInt || V->Typ() == fvtVariant) && !V->IsReadOnly();
}

// A script procedure or function; reading it runs it.
class TksProcVariable : public TksCustomVariable {
public:
  TksProcVariable(const String& AName, TksVarType ATyp, const String& ATypeName,
                  TksScript* AParent, bool AIsFunc);
  ~TksProcVariable() override;
  Variant GetValue() override { return Run(); }
  // Runs the body with the parameters as they stand and gives the result (Null for a
  // procedure). Not virtual: calls from designators take it directly.
  Variant Run();
  // Run's body, taken into the designators' calls (ks_iinterpreter_designators.cpp). Entry is
  // what the caller knows: nothing, the routine is idle, or it runs already (a recursive entry,
  // whose caller restores Result from its frame next). Without NeedResult (and a read hook on
  // Result) the value is not copied out. ResultEmpty: the caller has left Result Empty.
  enum TEntry : unsigned char { eAny, eIdle, eAgain };
  template <TEntry Entry, bool ResultEmpty = false>
  Variant Invoke(bool NeedResult);
  TksScript* Prog() const { return FProgram.get(); }
  bool IsFunc() const { return FIsFunc; }
  bool Executing() const { return FExecuting; }
  // Around a recursive call: the values of the routine's locals and parameters are pushed
  // before the inner call and popped back after it (also when it raised).
  void SaveLocals();
  void RestoreLocals();
  // The same into a caller's frame: LocalsCount values copied into Empty entries of Out, and
  // moved back from In (leaving them Empty).
  inline size_t LocalsCount();
  // The same, kept as one count (the designators' recursive calls read it on every entry).
  inline size_t FrameSize();
  // Inline: a recursive call runs them on every activation.
  void CopyLocalsTo(Variant* Out) {
    // The stored values themselves (a String variable's text), so restoring them neither
    // converts nor calls a value hook.
    Variant* const* Slot = FSlots.data();
    for (Variant* const* End = Slot + FSlots.size(); Slot != End; ++Slot) new (Out++) Variant(**Slot);
    if (!FStrings.empty()) CopyStringsTo(Out);
  }
  void MoveLocalsFrom(Variant* In) {
    Variant* const* Slot = FSlots.data();
    for (Variant* const* End = Slot + FSlots.size(); Slot != End; ++Slot) **Slot = std::move(*In++);
    if (!FStrings.empty()) MoveStringsFrom(In);
  }
  // Into a caller's raw frame, as CopyLocalsTo, except that an Empty Result (the common case:
  // a caller sets Result after its recursive calls) is not copied; false tells PutBackFrame.
  bool CopyFrameTo(Variant* Out) {
    Variant* const* Slot = FSlots.data();
    Variant* const* const End = Slot + FSlots.size();
    bool ResultKept = true;
    if (FResultFirst) {
      ResultKept = !(*Slot)->IsEmpty();
      if (ResultKept) new (Out) Variant(**Slot);
      ++Slot;
      ++Out;
    }
    for (; Slot != End; ++Slot) new (Out++) Variant(**Slot);
    if (!FStrings.empty()) CopyStringsTo(Out);
    return ResultKept;
  }
  // Back from it: what the inner run left is released and the saved values take their places
  // (a Result not kept is made Empty again). The frame is left as it is: nothing in it is
  // destroyed.
  void PutBackFrame(Variant* In, bool ResultKept) {
    Variant* const* Slot = FSlots.data();
    Variant* const* const End = Slot + FSlots.size();
    if (FResultFirst) {
      if (ResultKept) PutBack(*Slot, In);
      else if (!(*Slot)->IsEmpty()) (*Slot)->Clear();
      ++Slot;
      ++In;
    }
    for (; Slot != End; ++Slot, ++In) PutBack(*Slot, In);
    if (!FStrings.empty()) MoveStringsFrom(In);
  }

  // The same for a function whose locals hold no String variable (LeanFrame()), the common
  // recursion: its slots are the whole frame, Result's first.
  bool CopyLeanFrameTo(Variant* Out) {
    Variant* const* Slot = FSlots.data();
    Variant* const* const End = Slot + FSlots.size();
    const bool ResultKept = !(*Slot)->IsEmpty();
    if (ResultKept) new (Out) Variant(**Slot);
    for (++Slot, ++Out; Slot != End; ++Slot) new (Out++) Variant(**Slot);
    return ResultKept;
  }
  // The same, with Result's value moved into the frame (Result is left Empty).
  bool MoveLeanFrameTo(Variant* Out) {
    Variant* const* Slot = FSlots.data();
    Variant* const* const End = Slot + FSlots.size();
    const bool ResultKept = !(*Slot)->IsEmpty();
    if (ResultKept) new (Out) Variant(std::move(**Slot));
    for (++Slot, ++Out; Slot != End; ++Slot) new (Out++) Variant(**Slot);
    return ResultKept;
  }
  void PutBackLeanFrame(Variant* In, bool ResultKept) {
    Variant* const* Slot = FSlots.data();
    Variant* const* const End = Slot + FSlots.size();
    if (ResultKept) PutBack(*Slot, In);
    else if (!(*Slot)->IsEmpty()) (*Slot)->Clear();
    // Result and two parameters, the common recursion over numbers: unrolled.
    if (End - Slot == 3) return PutBackSlots<2>(Slot, In);
    for (++Slot, ++In; Slot != End; ++Slot, ++In) PutBack(*Slot, In);
  }
  // The same for a lean frame of Result and one parameter whose slot is Param (PairSlot()),
  // the common recursion: the parameter's value goes into the frame as it is, and the
  // parameter takes Value. Out and In hold two values.
  bool MovePairFrameTo(Variant* Out, Variant* Param, int Value) {
    Variant* const R = FSlots[0];
    const bool ResultKept = !R->IsEmpty();
    if (ResultKept) new (Out) Variant(std::move(*R));
    std::memcpy(static_cast<void*>(Out + 1), Param, sizeof(Variant));
    new (Param) Variant(Value);  // its reference went with the bits
    return ResultKept;
  }
  void PutBackPairFrame(Variant* In, bool ResultKept) {
    Variant* const R = FSlots[0];
    if (ResultKept) PutBack(R, In);
    else if (!R->IsEmpty()) R->Clear();
    PutBack(FSlots[1], In + 1);
  }
  // The parameter's slot of such a frame (found with LeanFrame()), else null.
  const Variant* PairSlot() const { return FPairSlot; }
  // How many parameters, from the first, follow Result in a lean frame in their own order
  // (found with LeanFrame()): a call whose numbers go into them moves their values into the
  // frame as they are and writes the numbers in their place (MoveNumberFrameTo), without
  // copying a value that is overwritten next. Out holds FrameSize() values; N at most this.
  int LeadingParams() const { return FLeadingParams; }
  inline bool MoveNumberFrameTo(Variant* Out, const TksNumber* Numbers, int N);
  // Whether CopyLeanFrameTo and PutBackLeanFrame serve, with at most kFrameSlots values:
  // what a recursive call keeps aside in a frame of its own.
  static constexpr size_t kFrameSlots = 8;
  inline bool LeanFrame();

private:
  // The frame's bits are the value (it owns the reference the copy took); the frame is raw
  // storage that is never destroyed, so it is left as it is.
  static void PutBack(Variant* To, const Variant* From) {
    To->~Variant();
    std::memcpy(static_cast<void*>(To), From, sizeof(Variant));
  }
  // PutBack for the N slots after Result's.
  template <int N>
  static void PutBackSlots(Variant* const* Slot, const Variant* In) {
    for (int k = 1; k <= N; ++k) PutBack(Slot[k], In + k);
  }
  void FindLocals();
  void CopyStringsTo(Variant* Out);
  void MoveStringsFrom(Variant* In);

  bool FExecuting = false;
  bool FIsFunc;
  std::unique_ptr<TksScript> FProgram;
  // The value-holding entries of FProgram (found once per table size): the stored values of
  // plain entries and the String variables (whose text is kept). The saved values are one
  // stack, FSavedCount entries in use, so a deep recursion allocates only while it grows.
  std::vector<Variant*> FSlots;
  std::vector<TksStringVariable*> FStrings;
  size_t FLocalsTableBytes = SIZE_MAX;  // FProgram->CountBytes() when they were found
  size_t FFrameSize = 0;
  bool FResultFirst = false;  // FSlots[0] is Result's value
  bool FLeanFrame = false;    // Result first, no String variables, kFrameSlots at most
  Variant* FPairSlot = nullptr;
  int FLeadingParams = 0;
  std::vector<Variant> FSavedValues;
  size_t FSavedCount = 0;
};

class TksCustomExpression : public TksCustomVariable {
public:
  using TksCustomVariable::TksCustomVariable;
  // Fast paths that skip building a Variant: the value when it is a 32-bit integer, or the
  // truth of a condition, computed from constants and plain variables only. False means
  // nothing was evaluated; GetValue then gives the value.
  virtual bool TryInt(long long&) { return false; }
  virtual bool TryBool(bool&) { return false; }
};

// Base of members reached through a designator; the designator fills ParentRef, ParentValue
// and Prog before each use.
class TksCustomHelper : public TksCustomVariable {
public:
  using TksCustomVariable::TksCustomVariable;
  TksCustomVariable* ParentRef() const { return FParentRef; }
  void SetParentRef(TksCustomVariable* Value) { FParentRef = Value; }
  const Variant& ParentValue() const { return FParentValue; }
  void SetParentValue(const Variant& Value) { FParentValue = Value; }
  void SetParentValue(Variant&& Value) { FParentValue = std::move(Value); }
  TksScript* Prog() const { return FProgram; }
  void SetProg(TksScript* Value) { FProgram = Value; }

protected:
  // The object of ParentValue: null for Null/Empty/0; an unknown or freed handle raises.
  TObject* ParentObject() const;

  TksCustomVariable* FParentRef = nullptr;
  Variant FParentValue;
  TksScript* FProgram = nullptr;
};
