// vqrExpression.cpp - the expression cache, Calc and its name lookup, the report script's
// preparation with Get, Set and the macro functions, and the script event calls.
#include "report/core/vqrExpression.h"

#include <atomic>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrVariables.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_iinterpreter_objects.h"

namespace {

// Nesting of expressions through report variables and aggregate arguments; a variable that
// reaches itself again would otherwise recurse until the stack ends.
constexpr int MaxCalcDepth = 64;
// How deeply Calc is nested on this thread, counted by TDepthGuard.
thread_local int GCalcDepth = 0;

// Keeps the depth balanced on every exit from Calc's evaluation, including an exception.
struct TDepthGuard {
  TDepthGuard() { ++GCalcDepth; }
  ~TDepthGuard() { --GCalcDepth; }
};

// Raised inside nested expressions when a variable reaches itself; the outermost expression
// reports it once, under its object's name.
class ECalcCycle : public Exception {
public:
  using Exception::Exception;
};

// Appended after the expression's text in the depth-limit message. Calc also searches for it to
// recognise that message when it comes back from a nested level.
const char16_t kCycleText[] = u"': expression refers to itself";

// Switches the cached name lookup, the name slots and the kept Self handles on or off together.
bool GFastPaths = true;

// Where Name is found the general way: a dataset's field, else a system variable, else neither.
TvqrResolvedName ResolveName(TvqrReport* Report, const String& Name) {
  // A name that is a field returns with its dataset set. Otherwise DataSet is null and SysVariable
  // holds IndexOf's result, which ResolveValueName treats as found only when it is 0 or more.
  TvqrResolvedName R;
  Report->GetDatasetAndField(Name, R.DataSet, R.Field);
  if (R.DataSet && !R.Field.empty()) return R;
  R.DataSet = nullptr;
  R.SysVariable = Report->SysVariables()->IndexOf(Name);
  return R;
}

// Each call takes a fresh number from a process-wide counter that starts above 0. Slots filled
// under any earlier generation therefore never match again, and 0 can mean a cache never filled.
void ForgetNames(TvqrResolvedNames& Cache) {
  static std::atomic<std::uint64_t> LastGeneration{0};
  Cache.Names.clear();
  Cache.Generation = ++LastGeneration;
}

// ResolveName, once per run for each name; a caller's slot for the name skips the lookup.
const TvqrResolvedName& CachedName(TvqrReport* Report, const String& Name,
                                   TvqrNameSlot* Slot) {
  // Resolves Name once per generation and remembers the result in the report's cache, and in Slot
  // when one is given. Later calls with a matching slot skip the map lookup entirely.
  TvqrResolvedNames& Cache = Report->ResolvedNames();
  const int DataSets = Report->DataSets()->Count();
  // A change in the number of datasets, or a cache never filled, starts a new generation. Every
  // slot is invalidated that way.
  if (Cache.DataSetCount != DataSets || Cache.Generation == 0) {
    ForgetNames(Cache);
    Cache.DataSetCount = DataSets;
  }
  if (Slot && Slot->Generation == Cache.Generation) return *Slot->Name;
  auto It = Cache.Names.find(Name);
  // Names that resolve to nothing are cached as well, so a failed lookup is not repeated within
  // the generation.
  if (It == Cache.Names.end()) It = Cache.Names.emplace(Name, ResolveName(Report, Name)).first;
  if (Slot) *Slot = {&It->second, Cache.Generation};
  return It->second;
}

// Matches only the upper-case spellings, so callers uppercase the name first.
bool IsAggregateName(const String& Name) {
  return Name == u"SUM" || Name == u"AVG" || Name == u"MIN" || Name == u"MAX" ||
         Name == u"COUNT";
}

}  // namespace

// =============================================================================================
// Expression cache

bool TvqrExpressionCache::TLess::operator()(const String& A, const String& B) const {
  // The flag is read through a pointer at each comparison. Changing it requires rebuilding the
  // map, which SetCaseSensitive does.
  return *CaseSensitive ? A < B : CompareText(A, B) < 0;
}

TvqrExpressionCache::TvqrExpressionCache(TksScript* MainScript)
    : FMainScript(MainScript),
      FScript(std::make_unique<TksScript>()),
      FExpressions(TLess{&FCaseSensitive}) {
  FScript->SetExtendedCharset(true);
}

TvqrExpressionCache::~TvqrExpressionCache() = default;

void TvqrExpressionCache::Clear() {
  FExpressions.clear();
  LocalVariable = SelfVariable = nullptr;
  FScript->Clear();
}

void TvqrExpressionCache::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  // The map is rebuilt because its ordering depends on the flag. When case sensitivity is turned
  // off, expressions that differ only in case collapse into one, and insert keeps the first of
  // them.
  std::vector<std::pair<String, TksCustomVariable*>> Items(FExpressions.begin(), FExpressions.end());
  FExpressions.clear();
  FCaseSensitive = Value;
  for (auto& Item : Items) FExpressions.insert(Item);
}

// Wraps Expression as a function named Name in the script language's syntax. For PascalScript,
// Name vq3f0 and "A+1", the result is "function vq3f0: Variant; begin Result := A+1 end; begin
// end.". An unknown language gives an empty string.
String TvqrExpressionCache::WrapExpression(const String& Language, const String& Name,
                                           const String& Expression) {
  if (SameText(Language, u"PascalScript"))
    return u"function " + Name + u": Variant; begin Result := " + Expression + u" end; begin end.";
  if (SameText(Language, u"D++Ividaz"))
    return u"Variant " + Name + u"() { return " + Expression + u"; } {}";
  if (SameText(Language, u"BasicScript"))
    return u"function " + Name + u"\r\nreturn " + Expression + u"\r\nend function";
  if (SameText(Language, u"JScript"))
    return u"function " + Name + u"() { return " + Expression + u"; }";
  return String();
}

// Each distinct expression text is compiled once into a function of the cache's own script, and
// later calls only run that function. Failures return Null with ErrorMsg set rather than throwing,
// except when memory is exhausted.
Variant TvqrExpressionCache::Calc(const String& Expression, String& ErrorMsg,
                                  TksScript* AScript) {
  ErrorMsg.clear();
  // The parent is set on every call so that names in the expression resolve against the calling
  // script.
  FScript->SetParent(AScript);
  TksCustomVariable* Func = nullptr;
  auto It = FExpressions.find(Expression);
  if (It != FExpressions.end()) {
    Func = It->second;
  } else {
    String Name = u"vq3f" + IntToStr(Count());
    String Source = WrapExpression(FScriptLanguage, Name, Expression);
    if (Source.empty()) {
      ErrorMsg = Format(StringByName(u"SLangNotFound"), {FScriptLanguage});
      return Null();
    }
    FScript->SetSyntaxType(FScriptLanguage);
    FScript->SetText(Source);
    // If compiling failed but the function was still declared, it is removed and deleted. A later
    // attempt then recompiles instead of finding it.
    bool Compiled = FScript->Compile();
    Func = FScript->FindLocal(Name);
    if (!Compiled || !Func) {
      if (Func) {
        FScript->Remove(Func);
        delete Func;
      }
      ErrorMsg = StringByName(u"clExprError") + u" '" + Expression + u"': " + FScript->ErrorMsg();
      return Null();
    }
    FExpressions.emplace(Expression, Func);
  }
  Variant Result;
  // Main-program mode is turned off while the expression runs. The guard restores it on every
  // exit, including the rethrown EOutOfMemory.
  struct TMainProgBack {
    TksScript* Main;
    ~TMainProgBack() {
      if (Main) Main->SetMainProg(true);
    }
  } const MainProgBack{FMainScript};
  if (FMainScript) FMainScript->SetMainProg(false);
  try {
    Result = Func->GetValue();
  } catch (const EOutOfMemory&) {
    throw;  // not an error of the expression: memory used up ends the run (PrepareReport)
  } catch (const Exception& E) {
    // Any other error raised while running becomes ErrorMsg and leaves Result empty.
    ErrorMsg = E.Message();
  }
  return Result;
}

// =============================================================================================
// Calc and the name lookup

bool vqrFastPaths() { return GFastPaths; }
void vqrSetFastPaths(bool On) { GFastPaths = On; }

TvqrExpressionCache* vqrExpressionCache(TvqrReport* Report) {
  // Null when there is no report or its engine is not a TvqrEngine. Calc then returns Null.
  auto* Engine = Report ? vqrDynamicAs<TvqrEngine>(Report->Engine()) : nullptr;
  return Engine ? Engine->ExpressionCache() : nullptr;
}

namespace {

// The value of a name found to be a dataset's field, a null made the field type's empty value
// when the report converts nulls and the field has one.
void ReadField(TvqrReport* Report, const TvqrResolvedName& Found, Variant& Value) {
  // With ConvertNulls on, a null numeric field reads as 0, a string field as empty and a boolean
  // field as false. Other types stay null.
  TvqrDataSet* DS = Found.DataSet;
  const String& Field = Found.Field;
  Value = GFastPaths ? DS->SlotValue(Field, Found.FieldRef) : DS->Value(Field);
  if (Value.IsNull() && Report->EngineOptions()->ConvertNulls() && DS->HasNeutralValue(Field)) {
    switch (DS->FieldType(Field)) {
      case fftNumeric: Value = 0; break;
      case fftString: Value = String(); break;
      case fftBoolean: Value = false; break;
      default: break;
    }
  }
}

// The field Slot names when Calc would read just that field: the slot was filled in this
// run, no host hook answers names first and the expression depth is not at its limit. A slot
// of an earlier run points at a name freed since: it is looked at only once its generation is
// known to be the current one.
const TvqrResolvedName* SlotField(TvqrReport* Report, const TvqrNameSlot& Slot) {
  // Requiring the generation to match before dereferencing keeps a slot from an earlier run from
  // being read.
  if (!GFastPaths || !Slot.Name || GCalcDepth >= MaxCalcDepth) return nullptr;
  const TvqrResolvedNames& Cache = Report->ResolvedNames();
  if (Slot.Generation != Cache.Generation || Cache.DataSetCount != Report->DataSets()->Count())
    return nullptr;
  if (!Slot.Name->DataSet) return nullptr;
  if (TvqrVQ2Events* Hooks = vqrVQ2Events(); Hooks && Hooks->OnGetValue) return nullptr;
  return Slot.Name;
}

bool ResolveValueName(TvqrReport* Report, const String& Name, Variant& Value,
                      TvqrNameSlot* Slot) {
  // Lookup order: the VQ2 OnGetValue hook, a dataset field or system variable, the report's
  // OnGetValue and OnNewGetValue, report variables, global variables, then a script local. A false
  // result lets Calc compile Name as an expression.
  Value = Null();
  if (TvqrVQ2Events* Hooks = vqrVQ2Events(); Hooks && Hooks->OnGetValue) {
    Variant V;
    Hooks->OnGetValue(Name, V);
    // An empty value from the hook means it did not answer, and the lookup goes on.
    if (!V.IsEmpty()) {
      Value = V;
      return true;
    }
  }
  TvqrResolvedName General;
  const TvqrResolvedName& Found =
      GFastPaths ? CachedName(Report, Name, Slot) : (General = ResolveName(Report, Name));
  if (Found.DataSet) {
    ReadField(Report, Found, Value);
    return true;
  }
  if (const int Sys = Found.SysVariable; Sys >= 0) {
    TvqrCustomEngine* E = Report->Engine();
    TvqrCustomPreviewPages* P = Report->PreviewPages();
    // Without an engine or preview pages, the date and time cases give 0 and the others 0. Case 8
    // gives Null when there are no global variables.
    switch (Sys) {
      case 0: Value = VarFromDateTime(E ? E->StartDate : 0); break;
      case 1: Value = VarFromDateTime(E ? E->StartTime : 0); break;
      case 2: Value = P ? P->GetLogicalPageNo() : 0; break;
      case 3: Value = P ? P->CurPage + 1 : 0; break;
      case 4: Value = P ? P->GetLogicalTotalPages() : 0; break;
      case 5: Value = E ? E->TotalPages : 0; break;
      case 6: Value = E ? E->CurLine : 0; break;
      case 7: Value = E ? E->CurLineThrough : 0; break;
      case 8:
        Value = vqrGlobalVariables() ? vqrGlobalVariables()->Variables(u"CopyName0") : Null();
        break;
      default: break;
    }
    return true;
  }
  Variant Hosted;
  // Both host events may set the value, and the second one wins.
  if (Report->OnGetValue()) Report->OnGetValue()(Name, Hosted);
  if (Report->OnNewGetValue()) Report->OnNewGetValue()(Report, Name, Hosted);
  if (!Hosted.IsEmpty()) {
    Value = Hosted;
    return true;
  }
  if (Report->Variables()->IndexOf(Name) >= 0) {
    Variant V = Report->Variables()->Variables(Name);
    // A single-line string variable is itself evaluated as an expression, one level deeper. A
    // variable that reaches itself therefore climbs to MaxCalcDepth. A string containing a line
    // break is returned as text.
    if (V.IsString() && VarToStr(V).find(u"\r\n") == String::npos)
      Value = vqrCalc(Report, VarToStr(V));
    else
      Value = V;
    return true;
  }
  if (TvqrVariables* Globals = vqrGlobalVariables(); Globals && Globals->IndexOf(Name) >= 0) {
    Value = Globals->Variables(Name);
    return true;
  }
  // When that hook exists, script values are left to it through GetHandler.
  if (TvqrVQ2Events* Hooks = vqrVQ2Events(); Hooks && Hooks->OnGetScriptValue) return false;
  if (TksCustomVariable* V = Report->Script()->FindLocal(Name)) {
    // Procedures and method helpers have no value to read.
    if (!dynamic_cast<TksProcVariable*>(V) && !dynamic_cast<TksMethodHelper*>(V)) {
      Value = V->GetValue();
      return true;
    }
  }
  return false;
}

// Tries Expr as a plain name first and compiles it only if that fails. Errors are added to the
// report's Errors under the current object's name and then thrown. Script callers get the message
// thrown without an Errors entry.
Variant Calc(TvqrReport* Report, const String& Expr, TksScript* AScript, bool FromScript,
             TvqrNameSlot* Slot) {
  if (!AScript) AScript = Report->Script();
  String ErrorMsg;
  Variant Result;
  // At the depth limit nothing is evaluated, and the error carries kCycleText.
  if (GCalcDepth >= MaxCalcDepth) {
    ErrorMsg = StringByName(u"clExprError") + u" '" + Expr + kCycleText;
  } else {
    const bool Outermost = GCalcDepth == 0;
    TDepthGuard Guard;
    try {
      // A nested variable evaluation that hit the limit arrives here as ECalcCycle. Inner levels
      // pass it up, and only the outermost level turns it into ErrorMsg.
      if (ResolveValueName(Report, Expr, Result, Slot)) return Result;
    } catch (const ECalcCycle& E) {
      if (!Outermost) throw;
      ErrorMsg = E.Message();
    }
    if (ErrorMsg.empty()) {
      TvqrExpressionCache* Cache = vqrExpressionCache(Report);
      // With no expression cache the result is Null, and no error is raised.
      if (!Cache) return Null();
      Result = Cache->Calc(Expr, ErrorMsg, AScript);
    }
  }
  if (ErrorMsg.empty()) return Result;
  // With IgnoreDevByZero set, the two division messages return the empty Result instead of
  // raising.
  if (Report->EngineOptions()->IgnoreDevByZero() && (ErrorMsg == u"Division by zero" || ErrorMsg == u"Floating point division by zero"))
    return Result;
  String Message;
  if (FromScript) {
    Message = u"Error in Calc expression: " + ErrorMsg;
  } else if (GCalcDepth > 0 && ErrorMsg.find(kCycleText) != String::npos) {
    throw ECalcCycle(ErrorMsg);
  } else {
    Message = Report->CurObject().empty() ? ErrorMsg : Report->CurObject() + u": " + ErrorMsg;
    Report->Errors()->Add(Message);
  }
  throw Exception(Message);
}

}  // namespace

bool vqrResolveValueName(TvqrReport* Report, const String& Name, Variant& Value) {
  return ResolveValueName(Report, Name, Value, nullptr);
}

bool vqrResolveValueName(TvqrReport* Report, const String& Name, Variant& Value,
                         TvqrNameSlot& Slot) {
  return ResolveValueName(Report, Name, Value, &Slot);
}

// True while the slot names a field in the current generation. Unlike SlotField, it does not check
// the depth or the dataset count.
bool vqrSlotReadsField(TvqrReport* Report, const TvqrNameSlot& Slot) {
  if (TvqrVQ2Events* Hooks = vqrVQ2Events(); Hooks && Hooks->OnGetValue) return false;
  return GFastPaths && Slot.Name && Slot.Generation == Report->ResolvedNames().Generation &&
         Slot.Name->DataSet;
}

Variant vqrCalc(TvqrReport* Report, const String& Expr, TksScript* AScript, bool FromScript) {
  return Calc(Report, Expr, AScript, FromScript, nullptr);
}

bool vqrReadSlotField(TvqrReport* Report, const TvqrNameSlot& Slot, Variant& Value) {
  const TvqrResolvedName* Field = SlotField(Report, Slot);
  if (Field) ReadField(Report, *Field, Value);
  return Field != nullptr;
}

// Reads the slot's field directly when SlotField allows it. Otherwise the full Calc runs, which
// fills the slot for next time.
Variant vqrCalc(TvqrReport* Report, const String& Expr, TvqrNameSlot& Slot) {
  Variant Value;
  if (vqrReadSlotField(Report, Slot, Value)) return Value;
  return Calc(Report, Expr, nullptr, false, &Slot);
}

// =============================================================================================
// The report script

namespace {

// The script program currently running, or the report's main script when none is.
TksScript* Running(TvqrReport* Report) {
  TksScript* S = Report->Script()->ProgRunning();
  return S ? S : Report->Script();
}

// An empty argument gives 0, the default for Band and Flags.
Variant ArgumentValue(TvqrReport* Report, const Variant& Arg) {
  String Text = Trim(VarToStr(Arg));
  return Text.empty() ? Variant(0) : vqrCalc(Report, Text, Running(Report));
}

// Only a handle names a band, so the default 0 gives nullptr.
TvqrBand* BandArgument(const Variant& V) {
  if (V.IsHandle()) return vqrAs<TvqrBand>(ksVariantToObject(V));
  return nullptr;
}

// Macro arguments arrive unevaluated as text and are evaluated here. A missing argument reads as
// an empty string.
Variant MacroHandler(TvqrReport* Report, const String& Method, Variant& Params) {
  auto Param = [&](int I) -> Variant {
    return Params.IsArray() && I <= VarArrayHighBound(Params, 1) ? Params[I] : Variant(String());
  };
  if (Method == u"IIF") {
    Variant Result;
    try {
      TksScript* S = Running(Report);
      Variant Cond = vqrCalc(Report, VarToStr(Param(0)), S);
      // Only the branch chosen is evaluated. Any condition other than true, null included, takes
      // the false branch.
      Result = VarSameValue(Cond, Variant(true)) ? vqrCalc(Report, VarToStr(Param(1)), S)
                                                 : vqrCalc(Report, VarToStr(Param(2)), S);
    } catch (const EOutOfMemory&) {
      throw;
    } catch (const Exception&) {
      // Errors inside IIF arguments do not propagate; Calc has listed them in Errors.
    }
    return Result;
  }
  auto* Engine = Report->Engine();
  if (!Engine) return Null();
  // COUNT takes no expression, so its band and flags are arguments 0 and 1. For the other
  // aggregates they are 1 and 2.
  if (Method == u"COUNT") {
    Variant Band = ArgumentValue(Report, Param(0));
    Variant Flags = ArgumentValue(Report, Param(1));
    return Engine->GetAggregateValue(u"COUNT", String(), BandArgument(Band), Flags.AsInteger());
  }
  Variant Band = ArgumentValue(Report, Param(1));
  Variant Flags = ArgumentValue(Report, Param(2));
  return Engine->GetAggregateValue(Method, VarToStr(Param(0)), BandArgument(Band),
                                   Flags.AsInteger());
}

// Backs the script's Get. Text such as "SUM(X)" is not a name, so it goes through the full Calc.
// An unknown name is listed in Errors and gives Null.
Variant GetHandler(TvqrReport* Report, Variant& Params) {
  String Name = VarToStr(Params.IsArray() ? Params[0] : Params);
  Variant Value;
  if (vqrResolveValueName(Report, Name, Value)) return Value;
  size_t Paren = Name.find(u'(');
  if (Paren != String::npos && IsAggregateName(UpperCase(Trim(Name.substr(0, Paren)))))
    return vqrCalc(Report, Name);
  if (TvqrVQ2Events* Hooks = vqrVQ2Events(); Hooks && Hooks->OnGetScriptValue)
    return Hooks->OnGetScriptValue(Params);
  Report->Errors()->Add(StringByName(u"clUnknownVar") + u" " + Name);
  return Null();
}

}  // namespace

void vqrPrepareScript(TvqrReport* Report) {
  // A new generation here invalidates every name slot from the previous run before anything else
  // happens.
  ForgetNames(Report->ResolvedNames());
  TksScript* Script = Report->Script();
  if (TvqrExpressionCache* Cache = vqrExpressionCache(Report)) {
    Cache->Clear();
    Cache->SetScriptLanguage(Report->ScriptLanguage());
  }
  if (Report->Engine()) Report->Engine()->NotifyList()->Clear();
  Script->ClearItems(Report);
  // The report owns what follows and, until TvqrReport::PrepareScript has compiled, what the
  // script text declares: the next preparation's ClearItems removes both.
  Script->SetAddedBy(Report);
  Script->SetMainProg(true);
  for (TvqrComponent* Obj : Report->AllObjects()) {
    Obj->SetIsDesigning(false);
    Obj->BeforeStartReport();
    // Pictures are marked changed so that each run reloads them.
    if (auto* Picture = vqrAs<TvqrPictureView>(Obj)) Picture->SetPictureChanged(true);
    // Objects without a name are not exposed to the script.
    if (!Obj->Name().empty()) Script->AddObject(Obj->Name(), Obj);
  }
  Script->AddObject(u"Report", Report);
  // The running report, and with it its pages and bands, are not the script's to free.
  ksKeepObject(Report);
  if (Report->Engine()) Script->AddObject(u"Engine", Report->Engine());
  if (Report->PreviewPages() && Report->PreviewPages()->Outline())
    Script->AddObject(u"Outline", Report->PreviewPages()->Outline());
  Script->AddVariable(u"Value", u"Variant", Null());
  Script->AddVariable(u"Self", u"TvqrView", Null());
  Script->AddMethod(u"function Get(Name: String): Variant",
                    TksCallMethodEvent([Report](TObject*, TksClassRef, const String&,
                                                Variant& Params) { return GetHandler(Report, Params); }));
  Script->AddMethod(u"procedure Set(Name: String; Value: Variant)",
                    TksCallMethodEvent([Report](TObject*, TksClassRef, const String&,
                                                Variant& Params) -> Variant {
                      // Set writes a report variable, which Get and expressions then resolve by
                      // name.
                      Report->Variables()->SetVariables(VarToStr(Params[0]), Params[1]);
                      return Variant();
                    }));
  auto Macro = TksCallMethodEvent([Report](TObject*, TksClassRef, const String& Method,
                                           Variant& Params) {
    return MacroHandler(Report, UpperCase(Method), Params);
  });
  Script->AddMethod(u"macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", Macro);
  // SUM, AVG, MIN and MAX share one signature and one handler. The method name tells them apart.
  for (const char16_t* Name : {u"SUM", u"AVG", u"MIN", u"MAX"})
    Script->AddMethod(u"macrofunction " + String(Name) +
                          u"(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                      Macro);
  Script->AddMethod(u"macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", Macro);
  if (TvqrVQ2Events* Hooks = vqrVQ2Events(); Hooks && Hooks->OnPrepareScript)
    Hooks->OnPrepareScript(Report);
  if (TvqrExpressionCache* Cache = vqrExpressionCache(Report)) {
    // Value and Self are cached only after every declaration has been added.
    Cache->LocalVariable = Script->Find(u"Value");
    Cache->SelfVariable = Script->Find(u"Self");
  }
}

namespace {
// Uses the variable cached by vqrPrepareScript, and falls back to a lookup by name when no cache
// or variable is there.
TksCustomVariable* ScriptVariable(TvqrReport* Report, bool Self) {
  if (TvqrExpressionCache* Cache = vqrExpressionCache(Report)) {
    TksCustomVariable* V = Self ? Cache->SelfVariable : Cache->LocalVariable;
    if (V) return V;
  }
  return Report->Script()->Find(Self ? u"Self" : u"Value");
}
}  // namespace

Variant vqrLocalValue(TvqrReport* Report) {
  TksCustomVariable* V = ScriptVariable(Report, false);
  return V ? V->GetValue() : Null();
}

void vqrSetLocalValue(TvqrReport* Report, const Variant& Value) {
  if (TksCustomVariable* V = ScriptVariable(Report, false)) V->SetValue(Value);
}

TvqrView* vqrSelfValue(TvqrReport* Report) {
  TksCustomVariable* V = ScriptVariable(Report, true);
  if (!V) return nullptr;
  Variant Handle = V->GetValue();
  return Handle.IsHandle() ? vqrAs<TvqrView>(ksVariantToObject(Handle)) : nullptr;
}

namespace {
// The view's handle, registered once and used again while the registry still gives it for
// this view: a handle released meanwhile is replaced by a new one.
Variant KeptSelfHandle(TvqrView* View) {
  // The handle is reused only while the registry still maps it to this view. Otherwise a new
  // handle is made and kept.
  const void* Object = static_cast<TObject*>(View);
  if (View->SelfHandle == TObjectHandle::Nil ||
      DefaultHandleRegistry().Find(View->SelfHandle) != Object) {
    Variant Fresh = ksObjectToVariant(View);
    View->SelfHandle = Fresh.AsHandle();
    return Fresh;
  }
  return Variant(View->SelfHandle);
}
}  // namespace

void vqrSetSelfValue(TvqrReport* Report, TvqrView* View) {
  TksCustomVariable* V = ScriptVariable(Report, true);
  if (!V) return;
  // With fast paths off, each call makes a new handle.
  V->SetValue(View && GFastPaths ? KeptSelfHandle(View) : ksObjectToVariant(View));
}

// =============================================================================================
// Script events

namespace {
// An empty event name never runs. Otherwise the event runs only while the engine is running,
// unless RunAlways is set.
bool EventRuns(TvqrReport* Report, const String& EventName, bool RunAlways) {
  return !EventName.empty() && (RunAlways || (Report->Engine() && Report->Engine()->Running));
}
}  // namespace

void vqrDoNotifyEvent(TvqrReport* Report, TObject* Obj, const String& EventName, bool RunAlways) {
  if (!EventRuns(Report, EventName, RunAlways)) return;
  Report->Script()->CallFunction(EventName, VarArrayOf({ksObjectToVariant(Obj)}));
}

void vqrDoParamEvent(TvqrReport* Report, const String& EventName, Variant& Params,
                     bool RunAlways) {
  if (!EventRuns(Report, EventName, RunAlways)) return;
  Report->Script()->CallFunction1(EventName, Params);
}

// The host's callback runs before the script event.
void vqrDoBeforePrint(TvqrReport* Report, TvqrReportComponent* Component) {
  if (Report->OnBeforePrint()) Report->OnBeforePrint()(Component);
  vqrDoNotifyEvent(Report, Component, Component->OnBeforePrint(), false);
}

void vqrDoAfterPrint(TvqrReport* Report, TvqrReportComponent* Component) {
  if (Report->OnAfterPrint()) Report->OnAfterPrint()(Component);
  vqrDoNotifyEvent(Report, Component, Component->OnAfterPrint(), false);
}

// "[,]" gives Open "[" and Close "]". Without a comma, Close is empty and the result is false.
// Close is cut to at most 255 characters.
bool vqrSplitDelimiters(const String& Delimiters, String& Open, String& Close) {
  size_t Comma = Delimiters.find(u',');
  Open = Delimiters.substr(0, Comma);
  Close = Comma == String::npos ? String() : Delimiters.substr(Comma + 1, 255);
  return !Open.empty() && !Close.empty();
}

// Cuts Text into plain parts and parts that Open and Close enclose, working with 1-based
// positions. Parsing stops when no Open follows or ExtractBracketedText gives End not past Start,
// and the remaining text becomes a plain part.
std::vector<TvqrBracketPart> vqrSplitBrackets(const String& Text, const String& Open,
                                              const String& Close) {
  std::vector<TvqrBracketPart> Parts;
  int I = 1;  // where the text not yet cut starts, from 1
  while (I <= static_cast<int>(Text.size())) {
    const int At = Pos(Open, Text, I);
    if (At == 0) break;
    int Start = At, End = At;
    String Inner = ExtractBracketedText(Text, Open, Close, Start, End);
    if (End <= Start) break;
    if (Start > I)
      Parts.push_back({Text.substr(static_cast<size_t>(I - 1), static_cast<size_t>(Start - I))});
    Parts.push_back({std::move(Inner), true});
    I = End + 1;
  }
  if (I <= static_cast<int>(Text.size()))
    Parts.push_back({Text.substr(static_cast<size_t>(I - 1))});
  return Parts;
}

// Plain parts are copied as they are, and each enclosed part is replaced by Evaluate's result.
String vqrJoinBrackets(const std::vector<TvqrBracketPart>& Parts,
                       const std::function<String(const String& Inner)>& Evaluate) {
  String Text;
  for (const TvqrBracketPart& Part : Parts)
    Text += Part.Expression ? Evaluate(Part.Text) : Part.Text;
  return Text;
}

String vqrExpandBrackets(const String& S, const String& Open, const String& Close,
                         const std::function<String(const String& Inner)>& Evaluate) {
  return vqrJoinBrackets(vqrSplitBrackets(S, Open, Close), Evaluate);
}

// Keeps only the low 8 bits, so 0x0105 becomes 0x05.
Byte ShiftStateToByte(Word Shift) { return static_cast<Byte>(Shift & 0xFF); }
