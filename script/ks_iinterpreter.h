// ks_iinterpreter.h - the script object, its run-time object model, designators and statements.
//
// The object model, host classes and statements are declared in ks_iinterpreter_objects.h,
// ks_iinterpreter_rtti.h and ks_iinterpreter_stmts.h, which this header includes.
//
// TksScript is what a host uses: it holds one program's source, language, symbol table and
// compiled statements, and offers Compile, Execute, CallFunction and Evaluate. Everything a
// script can name is a TksCustomVariable: reading it calls GetValue (for a routine or host
// function that is the call), writing it SetValue. Objects cross between host and script as
// checked handles (platform/rtl/Handles.h), never as addresses.
//
// Host classes come from the platform's type registry (platform/classes/TypeRegistry.h):
// AddClass(TClass) makes a class, its ancestors, its published properties (events bound by
// the name of a script procedure) and a constructor through the registry's factory known to
// scripts; methods are added by hand on the class entry. An object crosses as a handle with
// the type tag "TObject" (ksObjectToVariant/ksVariantToObject); TObject's destructor releases
// it, so a freed object is a run-time error, never a dangling address.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <ranges>
#include <unordered_set>

#include "script/ks_iinterpreter_objects.h"
#include "script/ks_iinterpreter_rtti.h"
#include "script/ks_iinterpreter_stmts.h"
#include "script/ks_iparser.h"

// ---------------------------------------------------------------------------------------------
// Registration modules

class TksRTTIModule {
public:
  explicit TksRTTIModule(TksScript* AScript) : FScript(AScript) {}
  virtual ~TksRTTIModule() = default;
  TksScript* Script() const { return FScript; }

private:
  TksScript* FScript;
};

using TksRTTIModuleFactory = std::function<TksRTTIModule*(TksScript*)>;
// The process-wide list of module factories, the system library first. Binding units add
// theirs at start-up through RegisterRTTIModule, in the order they are listed there.
std::vector<TksRTTIModuleFactory>& RTTIModuleClasses();
void RegisterRTTIModule(TksRTTIModuleFactory Factory);

// ---------------------------------------------------------------------------------------------
// The script object

// A script is in use while it runs (compiles, executes, runs a routine for the host or an
// event, evaluates): a host that frees it meanwhile, from a host function the script called
// or from one of the script's own events, has it freed as the last of those returns. Its own
// count, not a use of the platform's (platform/classes/InUse.h): that would hold every free
// an event of the run asks for until the whole run ends.
class TksScript : public TObject {
public:
  explicit TksScript(TksScript* AParent = nullptr);
  ~TksScript() override;
  static void operator delete(TksScript* Self, std::destroying_delete_t);
  static void operator delete(void* Block) noexcept { ::operator delete(Block); }
  TksScript(const TksScript&) = delete;
  TksScript& operator=(const TksScript&) = delete;

  // While it lasts the script is in use: a free of it waits for the last one's end.
  class TUse {
  public:
    explicit TUse(TksScript* S) : FScript(S) { ++S->FUses; }
    ~TUse();
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;

  private:
    TksScript* FScript;
  };

  // --- Symbol table ---
  void Add(const String& Name, TksCustomVariable* Item);
  void Remove(TksCustomVariable* Item);
  TksCustomVariable* Find(std::u16string_view Name) const;
  TksCustomVariable* FindLocal(std::u16string_view Name) const;
  // A count that moves whenever what Find gives may change, in any script: a name added or
  // removed, a parent set, a script freed.
  static std::uint64_t NamesGeneration() { return FNamesGenerationNow.load(std::memory_order_relaxed); }
  TksClassVariable* FindClass(const String& Name) const;
  void Clear();
  void ClearItems(const void* Owner);
  void RemoveItems(const void* Owner);
  void ClearRTTI();
  int Count() const { return static_cast<int>(FItems.size()); }
  // Count() as bytes of the table: it changes exactly when Count() does and is compared
  // without a division (routine calls check it on every recursive entry).
  size_t CountBytes() const { return FItems.size() * sizeof(TTable::value_type); }
  // The items in table order: by name, ignoring case; of equal names the newest first.
  const auto& Symbols() const { return FItems; }
  // Entry i in table order. A loop asking for 0, 1, 2, ... takes one step per entry.
  TksCustomVariable* SymbolAt(int i) const;

  // --- Registration ---
  // Makes AClass known with its published properties, under ScriptName when given (the class
  // is then found by its own name too). Without Ancestor its registry parent is the ancestor,
  // and unknown ancestors are added first; registration modules always name the ancestor, so
  // that a later module's members for it are not lost. Does nothing (returns null) when the
  // name is known already.
  virtual TksClassVariable* AddClass(TksClassRef AClass, const String& Ancestor = {},
                                     const String& ScriptName = {});
  virtual void AddConst(const String& Name, const String& Typ, const Variant& Value);
  virtual void AddEnum(const String& Typ, const String& Names);
  virtual void AddEnumSet(const String& Typ, const String& Names);
  virtual TksMethodHelper* AddMethod(const String& Syntax, TksCallMethodNewEvent CallEvent,
                                     const String& Category = {}, const String& Description = {});
  virtual TksMethodHelper* AddMethod(const String& Syntax, TksCallMethodEvent CallEvent,
                                     const String& Category = {}, const String& Description = {});
  // A global variable holding Obj, typed as its class (which is added when unknown).
  virtual void AddObject(const String& Name, TObject* Obj);
  virtual void AddVariable(const String& Name, const String& Typ, const Variant& Value);
  virtual void AddType(const String& TypeName, TksVarType ParentType);
  // A form, data module or frame (by its class line: "TForm", "TDataModule", "TFrame") with the
  // components it owns as members of its class, and the object under its name; any other
  // component is ignored. A second call appends the members again (the oldest is found).
  virtual void AddComponent(TComponent* Form);
  // A form of the host: scripts reach it and its components by name and cannot free them.
  void AddForm(TComponent* Form);
  void AddRTTI();

  // --- Compiling and running ---
  bool Compile();
  void Execute();
  bool Run();
  bool GetILCode(std::string& Out);
  bool SetILCode(std::string_view In);
  // The same over a stream: the tree is written at the stream's position, or read from its
  // position to its end.
  bool GetILCode(TStream* Stream);
  bool SetILCode(TStream* Stream);
  void Terminate();
  // Runs the script routine Name (this script's own table only) with the elements of the
  // Variant array Params as its parameters and gives its result; an unknown name, or one that
  // is no routine, gives Null (the report engine calls event names a template may not define).
  Variant CallFunction(const String& Name, const Variant& Params = Variant::MakeNull());
  Variant CallFunction1(const String& Name, Variant& Params);
  Variant CallFunction2(TksProcVariable* Func, const Variant& Params);
  Variant Evaluate(const String& Expression);
  // Records the line of a statement: from its "line:column" position, or given as a number.
  void AddCodeLine(const String& UnitName, const String& APos);
  void AddCodeLine(const String& UnitName, int Line);
  bool IsExecutableLine(int LineN, const String& UnitName) const;
  // Every statement runs it: the common case (no handler, scope unchanged) is one test, and
  // the rest stays out of the statements' loops.
  void NotifyRunLine(const String& UnitName, const String& SourcePos) {
    if (FQuietGeneration != FScopeGenerationNow.load(std::memory_order_relaxed))
      ReportRunLine(UnitName, SourcePos);
  }
  // Whether a statement's line notice has nothing to do (no handler in scope, not
  // terminated): the test a fast path that must make no call runs before RunLineGoesOn.
  bool RunsQuietly() const {
    return FQuietGeneration == FScopeGenerationNow.load(std::memory_order_relaxed);
  }
  // NotifyRunLine, then whether the statement goes on: false once the script is terminated.
  // Still one test in the common case, as a terminated script keeps FQuietGeneration at 0.
  bool RunLineGoesOn(const String& UnitName, const String& SourcePos) {
    if (FQuietGeneration == FScopeGenerationNow.load(std::memory_order_relaxed)) return true;
    ReportRunLine(UnitName, SourcePos);
    return !FTerminated;
  }
  // The same for a statement: its position is written out only when a notice needs it.
  void NotifyRunLine(const TksStatement& S) {
    if (FQuietGeneration != FScopeGenerationNow.load(std::memory_order_relaxed)) ReportRunLine(S);
  }
  bool RunLineGoesOn(const TksStatement& S) {
    if (FQuietGeneration == FScopeGenerationNow.load(std::memory_order_relaxed)) return true;
    ReportRunLine(S);
    return !FTerminated;
  }
  // Whether line notices pass with nothing run: no handler in scope, not terminated. While
  // they do, no script or host code runs between a loop's passes but the loop's own.
  bool RunLinesQuiet() const { return FQuietGeneration == FScopeGenerationNow.load(std::memory_order_relaxed); }
  void AssignGlobal(const String& Name, const Variant& Value);
  // An event adapter bound by a statement of this scope: unbound when the scope is cleared or
  // dies (TksCustomEvent::Unbind).
  void KeepBoundEvent(const std::shared_ptr<TksCustomEvent>& Adapter);
  // An object a constructor of this scope made: the outermost script (up the Parent chain)
  // frees it when it dies, and a run of it that is stopped (Terminate) or fails frees what the
  // run made, in both cases unless it left the script by then (ksFreeIfNeverLeft).
  void KeepMadeObject(TObject* Obj);
  // A run of this script's code. Execute and CallFunction mark theirs; a host marks its own
  // work that runs the code many times as one (a report's run: its program, its objects'
  // events, its expressions), and the runs inside it are not outermost then. When a run ends
  // stopped, or outermost and failed (an exception leaves it, or Fail was called), what was
  // made in it and never left the script goes before the run's caller goes on: a run that
  // used memory up gives it back before anything tells of it. An outermost run that failed
  // gives back the texts and arrays the script's variables hold too: its state is not one
  // to go on from (a run that succeeded keeps them for the next one).
  class TRunMark {
  public:
    explicit TRunMark(TksScript* S);
    ~TRunMark();
    TRunMark(const TRunMark&) = delete;
    TRunMark& operator=(const TRunMark&) = delete;
    void Fail() { FFailed = true; }

  private:
    static TksScript* RootOf(TksScript* S);
    TksScript* FScript;
    TksScript* FRoot;
    std::uint64_t FRun;
    int FFailing;
    bool FFailed = false;
  };

  // --- Properties ---
  const void* AddedBy() const { return FAddedBy; }
  void SetAddedBy(const void* Value) { FAddedBy = Value; }
  const String& ErrorMsg() const { return FErrorMsg; }
  void SetErrorMsg(const String& Value) { FErrorMsg = Value; }
  const String& ErrorPos() const { return FErrorPos; }
  void SetErrorPos(const String& Value) { FErrorPos = Value; }
  const String& ErrorUnit() const { return FErrorUnit; }
  void SetErrorUnit(const String& Value) { FErrorUnit = Value; }
  bool ExtendedCharset() const { return FExtendedCharset; }
  void SetExtendedCharset(bool Value) { FExtendedCharset = Value; }
  bool IsRunning() const { return FIsRunning; }
  void SetIsRunning(bool Value) { FIsRunning = Value; }
  // The source text, one entry per line; joined with CR LF for compiling.
  std::vector<String>& Lines() {
    if (FTextHeld) SplitText();
    return FLines;
  }
  void SetLines(const std::vector<String>& Value) {
    FLines = Value;
    DropText();
  }
  void SetText(const String& Text);
  bool MainProg() const { return FMainProg; }
  void SetMainProg(bool Value) {
    if (FMainProg != Value) ScopeChanged();
    FMainProg = Value;
  }
  const TksGetUnitEvent& OnGetILUnit() const { return FOnGetILUnit; }
  void SetOnGetILUnit(TksGetUnitEvent Value) { FOnGetILUnit = std::move(Value); }
  const TksGetUnitEvent& OnGetUnit() const { return FOnGetUnit; }
  void SetOnGetUnit(TksGetUnitEvent Value) { FOnGetUnit = std::move(Value); }
  const TksRunLineEvent& OnRunLine() const { return FOnRunLine; }
  void SetOnRunLine(TksRunLineEvent Value) {
    FOnRunLine = std::move(Value);
    ScopeChanged();
  }
  const TksGetVariableValueEvent& OnGetVarValue() const { return FOnGetVarValue; }
  void SetOnGetVarValue(TksGetVariableValueEvent Value) { FOnGetVarValue = std::move(Value); }
  TksScript* Parent() const { return FParent; }
  void SetParent(TksScript* Value) {
    FParent = Value;
    ScopeChanged();
    NamesChanged();
  }
  // The nearest main program up the scope chain (this one included), or null.
  TksScript* MainScope() {
    if (FScopeGeneration != FScopeGenerationNow.load(std::memory_order_relaxed)) RefreshScope();
    return FMainScope;
  }
  TksScript* ProgRunning() const { return FProgRunning; }
  void SetProgRunning(TksScript* Value) { FProgRunning = Value; }
  TksStatement* Statement() const { return FStatement.get(); }
  const String& SyntaxType() const { return FSyntaxType; }
  void SetSyntaxType(const String& Value) { FSyntaxType = Value; }
  bool Terminated() const { return FTerminated; }
  std::vector<String>& IncludePath() { return FIncludePath; }
  bool UseClassLateBinding() const { return FUseClassLateBinding; }
  void SetUseClassLateBinding(bool Value) { FUseClassLateBinding = Value; }
  bool EvaluteRiseError() const { return FEvaluteRiseError; }
  // Macro texts a host keeps with the script; the engine stores nothing in them.
  std::vector<String>& Macros() { return FMacros; }

  // Loop and exit flags of this scope; statements and routine calls read and write them.
  // FStopFlags reads or clears the four at once (non-zero: the running list stops).
  union {
    struct {
      bool FBreakCalled;
      bool FContinueCalled;
      bool FExitCalled;
      bool FTerminated;
    };
    std::uint32_t FStopFlags = 0;
  };

private:
  // The symbol table, keyed by the upper-cased name. A name added again goes in front of the
  // entries of that name, so that it is the one found; the ordered tree keeps adding, finding
  // and removing at log n however many names a report brings.
  using TTable = std::multimap<String, TksCustomVariable*, std::less<>>;
  void TerminateAll();
  void UnbindEvents();
  // Frees the objects made since the run numbered Run began that never left the script (0:
  // all; ksFreeIfNeverLeft). It takes no memory for the objects it looks at, however many.
  void FreeMadeObjects(std::uint64_t Run);
  // Calls Found with each handle the variables of the other main programs hold, until it
  // answers true; whether it did.
  bool FindHeldByOtherScripts(const std::function<bool(std::uint64_t)>& Found) const;
  // The texts the script's own variables hold (those of its routines too, and inside their
  // arrays) are emptied: a failed run's are given back.
  void GiveBackValues();
  // Numbers the runs of every script: an object made is tagged with the latest.
  static inline std::uint64_t FRunsBegun = 0;
  // FreeMadeObjects at the end of a stopped or failed run, and as the script goes: with the
  // memory reserve given back for its own lists (ks_imemoryreserve.h); nothing leaves it.
  void FreeMadeObjectsWithReserve(std::uint64_t Run) noexcept;
  // After a run that was stopped or failed (Failed): its objects, and a failed run's values.
  void CleanUpAfterRun(std::uint64_t Run, bool Failed) noexcept;
  // CallFunction2, handing the parameters' values back into Back (a Variant array) before a
  // re-entered routine's own locals are put back.
  Variant CallRoutine(TksProcVariable* Func, const Variant& Params, Variant* Back);
  // Scope lookups are cached per script and found again only after any script's parent,
  // main-program flag or run-line handler changed (each change moves a process-wide count).
  // The count moves by two from one, so that it is never 0 (see FQuietGeneration).
  static void ScopeChanged() { FScopeGenerationNow.fetch_add(2, std::memory_order_relaxed); }
  // Any script's names (or parent) changed: lookups remembered before no longer hold.
  static void NamesChanged() { FNamesGenerationNow.fetch_add(1, std::memory_order_relaxed); }
  static inline std::atomic<std::uint64_t> FNamesGenerationNow{1};
  void RefreshScope();
  [[gnu::noinline]] void ReportRunLine(const String& UnitName, const String& SourcePos);
  [[gnu::noinline]] void ReportRunLine(const TksStatement& S);
  static inline std::atomic<unsigned> FScopeGenerationNow{1};
  void AddPropertyTypes(TksClassRef AClass);
  void AddEnumValues(const String& Typ, const String& Names, bool IsSet);
  void AddEnumMember(const String& Name, const String& Typ, int Ordinal, bool IsSet);
  // Frees the items Doomed picks and takes their entries out, walking from the last entry
  // to the first.
  void FreeEntries(const std::function<bool(const TksCustomVariable*)>& Doomed);
  void ResetStatement();
  bool CompileTree(bool Save, std::string* Out);
  // The source lines, each ended with CR LF, as they are compiled (from FLines).
  String JoinedLines() const;
  // SetText keeps its text in that joined form, and the lines are made from it only when
  // asked for: most scripts are set and compiled, never edited line by line.
  void SplitText();
  void DropText() {
    FText = {};
    FTextHeld = false;
  }

  const void* FAddedBy = nullptr;
  String FErrorMsg;
  String FErrorPos;
  String FErrorUnit;
  bool FExtendedCharset = false;
  TTable FItems;
  // Where SymbolAt stopped: the entry at FCursorIndex, while NamesGeneration() is still
  // FCursorGeneration (every change of the table moves it).
  mutable TTable::const_iterator FCursor;
  mutable int FCursorIndex = 0;
  mutable std::uint64_t FCursorGeneration = 0;
  std::vector<std::unique_ptr<TksRTTIModule>> FModules;
  bool FIsRunning = false;
  std::vector<String> FLines;
  TksSharedText FText;      // the joined lines while FTextHeld (FLines is then empty)
  bool FTextHeld = false;
  bool FMainProg = false;
  TksGetUnitEvent FOnGetILUnit;
  TksGetUnitEvent FOnGetUnit;
  TksRunLineEvent FOnRunLine;
  TksGetVariableValueEvent FOnGetVarValue;
  TksScript* FParent;
  TksScript* FProgRunning = nullptr;
  bool FRTTIAdded = false;
  std::unique_ptr<TksStatement> FStatement;
  String FSyntaxType = u"PascalScript";
  // The lines that hold a statement, per unit, in ascending order.
  std::vector<std::pair<String, std::vector<int>>> FUnitLines;
  std::vector<String> FIncludePath{String()};
  std::vector<String> FMacros;
  // Registry names of classes added under another script name, with that name.
  std::vector<std::pair<String, String>> FClassAliases;
  std::vector<std::weak_ptr<TksCustomEvent>> FBoundEvents;
  struct TMadeObject {
    TObjectHandle Handle;
    std::uint64_t Run;  // FRunsBegun when it was made
  };
  std::vector<TMadeObject> FMadeObjects;
  size_t FMadeObjectsTrimAt = 64;  // the list drops the freed objects once it is this long
  int FRunsOpen = 0;               // on the outermost script: its runs going on now
  bool FFreeingMade = false;       // FreeMadeObjects runs: the list is not trimmed meanwhile
  int FUses = 0;                   // TUse marks on it now
  bool FFreeAsked = false;         // a free came while it was in use: the last TUse frees it
  bool FUseClassLateBinding = false;
  bool FEvaluteRiseError = false;
  unsigned FScopeGeneration = 0;
  TksScript* FMainScope = nullptr;
  TksScript* FRunLineOwner = nullptr;  // the nearest script with a run-line handler
  // FScopeGeneration while no run-line handler is in scope and the script is not terminated,
  // else 0 (never a generation): the one word NotifyRunLine compares. Set by ReportRunLine
  // and cleared by TerminateAll.
  unsigned FQuietGeneration = 0;
};

inline void TksStatement::ExecuteItems() {
  TksScript& P = *FProgram;
  if (FItems.size() == 1) {
    // One statement, the common body of a branch or routine: nothing follows to be cut short.
    if (!P.FTerminated) FItems[0]->Execute();
    return;
  }
  // After a statement any flag ends the list; before the first only Terminate does.
  if (P.FTerminated) return;
  for (TksStatement* S : FItems) {
    S->Execute();
    if (P.FStopFlags) return;
  }
}

inline void TksStatement::ExecuteBody() {
  TksScript& P = *FProgram;
  const size_t N = FItems.size();
  if (N == 1) {
    if (!P.FTerminated) FItems[0]->Execute();
    return;
  }
  if (N == 2 && FItems[1]->FIsExit) {
    if (P.FTerminated) return;
    FItems[0]->Execute();
    if (P.FStopFlags || P.RunLinesQuiet()) return;
    FItems[1]->Execute();
    return;
  }
  ExecuteItems();
}

inline void TksStatement::ExecuteBranch() {
  if (FItems.size() == 1) {
    if (!FProgram->FTerminated) FItems[0]->Execute();
  } else if (!FItems.empty()) {
    ExecuteItems();
  }
}

inline bool TksStatement::RunPass() {
  TksScript& P = *FProgram;
  if (FItems.size() == 1) {
    // A body of one statement, the common case, runs without walking the list.
    if (!P.FTerminated) FItems[0]->Execute();
    return !P.FStopFlags || !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
  }
  ExecuteItems();
  return PassEnded();
}

// Every statement runs it first: inline, as the common case is one test.
inline void TksStatement::RunLineHook() { FProgram->NotifyRunLine(*this); }

inline bool TksStatement::Starts() { return FProgram->RunLineGoesOn(*this); }

inline bool TksStatement::RunPassOf(TksStatement* Only) {
  TksScript& P = *FProgram;
  if (!Only) {
    // Two or more statements: RunPass's list walk without asking the count again; any flag
    // ends the pass, and the loop goes on after a continue alone.
    if (FItems.empty()) return RunPass();
    if (P.FTerminated) return false;
    for (TksStatement* S : FItems) {
      S->Execute();
      if (P.FStopFlags) return !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
    }
    return true;
  }
  if (!P.FTerminated) Only->Execute();
  return !P.FStopFlags || !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
}

inline void TksCallStmt::Execute() {
  if (!FProgram->RunLineGoesOn(*this)) return;
  if (!FSlotVar) {
    if (FModificator.empty()) {
      FDesignator->SetNeedResult(false);
      FDesignator->GetValue();
      return;
    }
  } else if (!FSlotVar->OnGetVarValue()) {
    Variant& Slot = *FSlotVar->PValue();
    if (Slot.VType() == varInteger) {
      const long long Next = static_cast<long long>(Slot.Data().Int) + FStep;
      if (Next >= INT32_MIN && Next <= INT32_MAX) {
        Slot = Variant(static_cast<int>(Next));
        return;
      }
    }
  }
  ExecuteCall();
}

inline size_t TksProcVariable::LocalsCount() {
  if (FLocalsTableBytes != FProgram->CountBytes()) FindLocals();
  return FSlots.size() + FStrings.size();
}
