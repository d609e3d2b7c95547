// ks_iinterpreter.cpp - TksScript: symbol table, registration, compiling, running, calling
// and evaluating.
#include "script/ks_iinterpreter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <unordered_set>
#include <utility>

#include "platform/classes/Component.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iclassesrtti.h"
#include "script/ks_iilparser.h"
#include "script/ks_iinirtti.h"
#include "script/ks_imemoryreserve.h"
#include "script/ks_isysrtti.h"
#include "script/ks_itools.h"

std::vector<TksRTTIModuleFactory>& RTTIModuleClasses() {
  // The engine's own modules in their order: the system library, ini files, the base
  // classes. The window-system bindings append dialogs, graphics and forms after them.
  static std::vector<TksRTTIModuleFactory> List{
      [](TksScript* S) -> TksRTTIModule* { return new TksSysFunctions(S); }, ksCreateIniRTTI,
      ksCreateClassesRTTI};
  return List;
}

void RegisterRTTIModule(TksRTTIModuleFactory Factory) {
  RTTIModuleClasses().push_back(std::move(Factory));
}

namespace {
// A clean-up that looked at this many objects gives back the room of the tables it emptied.
constexpr size_t kManyMadeObjects = 4096;
// Every script alive: a script's clean-up leaves what another one's variables hold.
std::unordered_set<const TksScript*>& LiveScripts() {
  static std::unordered_set<const TksScript*> Set;
  return Set;
}
}  // namespace

TksScript::TksScript(TksScript* AParent)
    : FParent(AParent), FStatement(std::make_unique<TksStatement>(this, String(), String())) {
  LiveScripts().insert(this);
}

// A script in use goes when the use ends; a free asked for while it waits, or while it is
// being freed, is that free.
void TksScript::operator delete(TksScript* Self, std::destroying_delete_t) {
  if (Self->FUses > 0) {
    Self->FFreeAsked = true;
    return;
  }
  if (!StartFree(Self)) return;
  void* Block = dynamic_cast<void*>(Self);
  Self->~TksScript();
  ::operator delete(Block);
}

TksScript::TUse::~TUse() {
  if (--FScript->FUses == 0 && FScript->FFreeAsked) delete FScript;
}

TksScript::~TksScript() {
  LiveScripts().erase(this);
  UnbindEvents();
  ScopeChanged();
  NamesChanged();
  FStatement.reset();
  for (auto It = FItems.rbegin(); It != FItems.rend(); ++It) delete It->second;
  FItems.clear();
  // Last: every event bound to a routine of this script is unbound by now, so freeing runs
  // none of them.
  FreeMadeObjectsWithReserve(0);
}

// ---- Symbol table ---------------------------------------------------------------------------

void TksScript::Add(const String& Name, TksCustomVariable* Item) {
  // An item added under its own name knows that name in upper case already.
  String Key = Name == Item->Name() ? Item->UppercaseName() : ksUpperCase(Name);
  // Inserted just before the hint, that is before the older entries of the name.
  const auto Older = FItems.lower_bound(Key);
  FItems.emplace_hint(Older, std::move(Key), Item);
  Item->SetAddedBy(FAddedBy);
  NamesChanged();
}

void TksScript::Remove(TksCustomVariable* Item) {
  // Most items are under their own name; any other is looked for through the whole table.
  auto IsItem = [Item](const TTable::value_type& E) { return E.second == Item; };
  auto [First, Last] = FItems.equal_range(Item->UppercaseName());
  auto It = std::find_if(First, Last, IsItem);
  if (It == Last) It = std::find_if(FItems.begin(), FItems.end(), IsItem);
  if (It != FItems.end()) FItems.erase(It);
  NamesChanged();
}

TksCustomVariable* TksScript::SymbolAt(int i) const {
  if (FCursorGeneration != NamesGeneration() || i < FCursorIndex) {
    FCursor = FItems.begin();
    FCursorIndex = 0;
    FCursorGeneration = NamesGeneration();
  }
  FCursor = std::next(FCursor, i - FCursorIndex);
  FCursorIndex = i;
  return FCursor->second;
}

TksCustomVariable* TksScript::FindLocal(std::u16string_view Name) const {
  // Names are short: the upper-cased key of one is made on the stack.
  Char Buf[32];
  String Long;
  std::u16string_view Key;
  if (Name.size() <= std::size(Buf)) {
    for (size_t i = 0; i < Name.size(); ++i) {
      const Char C = Name[i];
      Buf[i] = C >= 128 ? ksUpChar(C) : C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C;
    }
    Key = {Buf, Name.size()};
  } else {
    Long = ksUpperCase(Name);
    Key = Long;
  }
  // The first entry of the name is the newest.
  auto It = FItems.lower_bound(Key);
  if (It != FItems.end() && It->first == Key) return It->second;
  return nullptr;
}

TksCustomVariable* TksScript::Find(std::u16string_view Name) const {
  for (const TksScript* S = this; S; S = S->FParent)
    if (TksCustomVariable* V = S->FindLocal(Name)) return V;
  return nullptr;
}

TksClassVariable* TksScript::FindClass(const String& Name) const {
  for (const TksScript* S = this; S; S = S->FParent) {
    if (auto* C = dynamic_cast<TksClassVariable*>(S->FindLocal(Name))) return C;
    for (auto& [Registered, ScriptName] : S->FClassAliases)
      if (ksSameText(Registered, Name)) return S->FindClass(ScriptName);
  }
  return nullptr;
}

void TksScript::FreeEntries(const std::function<bool(const TksCustomVariable*)>& Doomed) {
  for (auto It = FItems.end(); It != FItems.begin();) {
    --It;
    if (!Doomed(It->second)) continue;
    TksCustomVariable* V = It->second;
    It = FItems.erase(It);  // the entry after it: the walk goes on before that
    NamesChanged();
    delete V;
  }
}

void TksScript::ResetStatement() { FStatement = std::make_unique<TksStatement>(this, String(), String()); }

void TksScript::KeepBoundEvent(const std::shared_ptr<TksCustomEvent>& Adapter) {
  // Adapters an event let go of since are dropped once the list has doubled.
  if (FBoundEvents.size() >= 16 && (FBoundEvents.size() & (FBoundEvents.size() - 1)) == 0)
    std::erase_if(FBoundEvents, [](const std::weak_ptr<TksCustomEvent>& W) { return W.expired(); });
  FBoundEvents.push_back(Adapter);
}

void TksScript::KeepMadeObject(TObject* Obj) {
  TksScript* Root = this;
  while (Root->FParent) Root = Root->FParent;
  std::vector<TMadeObject>& Made = Root->FMadeObjects;
  // Not while the clean-up walks the list (an object it frees may make another).
  if (Made.size() >= Root->FMadeObjectsTrimAt && !Root->FFreeingMade) {
    // A script that makes and frees objects in a loop keeps the list short.
    std::erase_if(Made, [](const TMadeObject& M) { return !DefaultHandleRegistry().Find(M.Handle); });
    Root->FMadeObjectsTrimAt = std::max<size_t>(64, 2 * Made.size());
  }
  Made.push_back({ksObjectToVariant(Obj).AsHandle(), FRunsBegun});
}

bool TksScript::FindHeldByOtherScripts(const std::function<bool(std::uint64_t)>& Found) const {
  auto Walk = [&Found](const Variant& V, auto& Self) -> bool {
    if (V.IsHandle()) return Found(static_cast<std::uint64_t>(V.AsHandle()));
    if (V.IsArray())
      for (int i = V.ArrayLowBound(), Hi = V.ArrayHighBound(); i <= Hi; ++i)
        if (Self(V[i], Self)) return true;
    return false;
  };
  // The main programs' variables: the scopes under one (its routines', its expressions') are
  // its own, and a parent they name may be gone.
  for (const TksScript* S : LiveScripts())
    if (S != this && !S->FParent)
      for (const auto& Entry : S->FItems)
        if (Walk(*Entry.second->PValue(), Walk)) return true;
  return false;
}

void TksScript::FreeMadeObjects(std::uint64_t Run) {
  // A free below ran a run of this script that failed in turn: this walk frees what it made.
  if (FFreeingMade) return;
  FFreeingMade = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } const Done{FFreeingMade};
  // What the other scripts hold, gathered once; without the memory for that, looked for
  // object by object.
  std::unordered_set<std::uint64_t> Held;
  bool Gathered = true;
  try {
    FindHeldByOtherScripts([&Held](std::uint64_t H) { return (Held.insert(H), false); });
  } catch (const std::bad_alloc&) {
    Gathered = false;
  }
  const TksHeldElsewhere Elsewhere = [&](std::uint64_t H) {
    return Gathered ? Held.count(H) != 0
                    : FindHeldByOtherScripts([H](std::uint64_t Other) { return Other == H; });
  };
  // In place and newest first (a later object may hold an earlier one), so that the walk
  // takes no memory for what it frees: a run that used memory up has none left. An object a
  // destructor makes meanwhile goes after End and stays.
  const size_t End = FMadeObjects.size();
  for (size_t i = End; i-- > 0;) {
    if (FMadeObjects[i].Run < Run) continue;
    if (auto* Obj = static_cast<TObject*>(DefaultHandleRegistry().Find(FMadeObjects[i].Handle))) {
      try {
        // Kept while it stays the host's, another script's or its owner's.
        if (!ksFreeIfNeverLeft(Obj, Elsewhere)) continue;
      } catch (const std::bad_alloc&) {
        // Not looked at for want of memory: it stays the script's, and the walk goes on, as
        // the objects after it give memory back.
        continue;
      }
    }
    FMadeObjects[i].Handle = TObjectHandle::Nil;
  }
  std::erase_if(FMadeObjects, [](const TMadeObject& M) { return M.Handle == TObjectHandle::Nil; });
}

void TksScript::GiveBackValues() {
  auto GiveBack = [](Variant& V, auto& Self) -> void {
    if (V.IsString()) {
      if (!V.StringRef().empty()) V = Variant(String());
    } else if (V.IsArray()) {
      // Written through, so an array shared with another variable is copied first.
      for (int i = V.ArrayLowBound(), Hi = V.ArrayHighBound(); i <= Hi; ++i) Self(V[i], Self);
    }
  };
  for (const auto& [Name, V] : FItems) {
    if (auto* P = dynamic_cast<TksProcVariable*>(V)) P->Prog()->GiveBackValues();
    if (!V->Declared()) continue;
    if (auto* T = dynamic_cast<TksStringVariable*>(V)) {
      if (!T->Text().empty()) T->SetStored(Variant(String()));
    } else {
      GiveBack(*V->PValue(), GiveBack);
    }
  }
}

TksScript::TRunMark::TRunMark(TksScript* S)
    : FScript(S), FRoot(RootOf(S)), FRun(++FRunsBegun), FFailing(std::uncaught_exceptions()) {
  if (FRoot->FRunsOpen++ == 0) ksTakeMemoryReserve();
}

// A stopped run, and an outermost run that failed, free what they made and what never left
// the script: nothing of it runs again. (A run inside another one that failed may be caught
// by it, which goes on with what the inner run made.)
TksScript::TRunMark::~TRunMark() {
  --FRoot->FRunsOpen;
  const bool Failed = (FFailed || std::uncaught_exceptions() > FFailing) && FRoot->FRunsOpen == 0;
  if (FScript->FTerminated || Failed) FRoot->CleanUpAfterRun(FRun, Failed);
}

TksScript* TksScript::TRunMark::RootOf(TksScript* S) {
  while (S->FParent) S = S->FParent;
  return S;
}

// The run may have failed, or been stopped, for want of memory, and finding out what holds
// each object takes some: the reserve makes room for that (the next outermost run takes it
// again). Should even that fail, the objects not looked at stay the script's. A clean-up of
// many objects gives the room of the tables that listed them back too.
void TksScript::FreeMadeObjectsWithReserve(std::uint64_t Run) noexcept {
  if (FMadeObjects.empty()) return;
  ksReleaseMemoryReserve();
  const size_t Listed = FMadeObjects.size();
  try {
    FreeMadeObjects(Run);
    if (Listed >= kManyMadeObjects && FMadeObjects.size() < Listed / 2) {
      FMadeObjects.shrink_to_fit();
      ksShrinkObjectTables();
      ksGiveMemoryBack();
    }
  } catch (...) {
    // Only for want of memory: what was not freed stays the script's, as above.
  }
}

void TksScript::CleanUpAfterRun(std::uint64_t Run, bool Failed) noexcept {
  FreeMadeObjectsWithReserve(Run);
  if (Failed) {
    try {
      GiveBackValues();
    } catch (...) {
      // Only for want of memory: an array shared with another variable that could not be
      // copied keeps its texts.
    }
    ksGiveMemoryBack();
  }
}

void TksScript::UnbindEvents() {
  std::vector<std::weak_ptr<TksCustomEvent>> Bound;
  Bound.swap(FBoundEvents);
  for (const std::weak_ptr<TksCustomEvent>& W : Bound)
    if (std::shared_ptr<TksCustomEvent> Adapter = W.lock()) Adapter->Unbind();
}

void TksScript::Clear() {
  UnbindEvents();
  ResetStatement();
  FreeEntries([](const TksCustomVariable* V) { return V->AddedBy() != ksRTTIMarker; });
  FUnitLines.clear();
  FErrorPos.clear();
  FErrorMsg.clear();
  FErrorUnit.clear();
}

void TksScript::RemoveItems(const void* Owner) {
  FreeEntries([Owner](const TksCustomVariable* V) { return V->AddedBy() == Owner; });
}

void TksScript::ClearItems(const void* Owner) {
  UnbindEvents();
  RemoveItems(Owner);
  ResetStatement();
  FUnitLines.clear();
}

void TksScript::ClearRTTI() {
  if (!FRTTIAdded) return;
  ResetStatement();
  RemoveItems(ksRTTIMarker);
  FModules.clear();
  FRTTIAdded = false;
}

// ---- Registration ---------------------------------------------------------------------------

TksClassVariable* TksScript::AddClass(TksClassRef AClass, const String& Ancestor,
                                      const String& ScriptName) {
  const String& Name = ScriptName.empty() ? AClass->Name() : ScriptName;
  if (Find(Name) || (ScriptName.empty() && FindClass(Name))) return nullptr;
  String Base = Ancestor;
  if (Base.empty() && AClass->Parent()) {
    Base = AClass->Parent()->Name();
    AddClass(AClass->Parent());
  }
  auto* C = new TksClassVariable(AClass, Base, this, Name);
  Add(Name, C);
  if (Name != AClass->Name()) FClassAliases.emplace_back(AClass->Name(), Name);
  if (TksClassVariable* A = FindClass(Base)) C->SetDefProperty(A->DefProperty());
  AddPropertyTypes(AClass);
  return C;
}

namespace {
// The value of an enumeration member (its ordinal) or of a set member (its bit: from bit 31 on
// a 64-bit integer, which a 32-bit one cannot hold).
Variant EnumMemberValue(int Ordinal, bool IsSet) {
  if (!IsSet) return Variant(Ordinal);
  if (Ordinal >= 64) throw ERangeError(u"Too many set members");
  return Ordinal < 31 ? Variant(1 << Ordinal) : Variant(static_cast<long long>(1ULL << Ordinal));
}
}  // namespace

void TksScript::AddEnumMember(const String& Name, const String& Typ, int Ordinal, bool IsSet) {
  auto* V = new TksVariable(Name, fvtEnum, Typ);
  V->SetValue(EnumMemberValue(Ordinal, IsSet));
  V->SetIsReadOnly(true);
  Add(Name, V);
}

void TksScript::AddPropertyTypes(TksClassRef AClass) {
  // Classes of class properties, so that designators can go on through them, and the value
  // names of enumerations and sets as constants (an existing name is kept).
  for (const TPropInfo* P : AClass->Properties()) {
    if (P->Kind() == tkClass && P->PropClass()) AddClass(P->PropClass());
    if (P->Kind() != tkEnumeration && P->Kind() != tkSet) continue;
    const TEnumInfo* E = P->EnumType();
    String Typ = P->Kind() == tkSet ? P->SetType()->Name() : E->Name();
    if (ksSameText(Typ, u"Boolean") || Find(Typ)) continue;
    Add(Typ, new TksVariable(Typ, fvtEnum, Typ));
    for (int i = 0; i < E->Count(); ++i)
      if (!Find(E->ValueName(i))) AddEnumMember(E->ValueName(i), Typ, i, P->Kind() == tkSet);
  }
}

void TksScript::AddConst(const String& Name, const String& Typ, const Variant& Value) {
  if (Find(Name)) return;
  TksCustomVariable* T = Find(Typ);
  auto* V = new TksVariable(Name, T ? T->Typ() : fvtClass, Typ);
  V->SetValue(Value);
  V->SetIsReadOnly(true);
  Add(Name, V);
}

namespace {
std::vector<String> SplitNames(const String& Names) {
  std::vector<String> R;
  size_t From = 0;
  while (From <= Names.size()) {
    size_t C = Names.find(u',', From);
    String N = Names.substr(From, C == String::npos ? String::npos : C - From);
    while (!N.empty() && N.front() <= u' ') N.erase(N.begin());
    while (!N.empty() && N.back() <= u' ') N.pop_back();
    R.push_back(N);
    if (C == String::npos) break;
    From = C + 1;
  }
  return R;
}
}  // namespace

void TksScript::AddEnum(const String& Typ, const String& Names) { AddEnumValues(Typ, Names, false); }

void TksScript::AddEnumSet(const String& Typ, const String& Names) { AddEnumValues(Typ, Names, true); }

void TksScript::AddEnumValues(const String& Typ, const String& Names, bool IsSet) {
  Add(Typ, new TksVariable(Typ, fvtEnum, Typ));
  int i = 0;
  for (const String& N : SplitNames(Names)) AddEnumMember(N, Typ, i++, IsSet);
}

TksMethodHelper* TksScript::AddMethod(const String& Syntax, TksCallMethodNewEvent CallEvent,
                                      const String& Category, const String& Description) {
  auto* M = new TksMethodHelper(Syntax, this);
  M->FOnCallNew = std::move(CallEvent);
  M->SetCategory(Category);
  M->SetDescription(Description.empty() ? M->Name() : Description);
  Add(M->Name(), M);
  return M;
}

TksMethodHelper* TksScript::AddMethod(const String& Syntax, TksCallMethodEvent CallEvent,
                                      const String& Category, const String& Description) {
  auto* M = new TksMethodHelper(Syntax, this);
  M->FOnCall = std::move(CallEvent);
  M->SetCategory(Category);
  M->SetDescription(Description.empty() ? M->Name() : Description);
  Add(M->Name(), M);
  return M;
}

void TksScript::AddObject(const String& Name, TObject* Obj) {
  AddClass(Obj->ClassType());
  AddVariable(Name, Obj->ClassName(), ksObjectToVariant(Obj));
}

void TksScript::AddComponent(TComponent* Form) {
  TksClassVariable* Cls = FindClass(Form->ClassName());
  if (!Cls) {
    String Ancestor;
    for (TClass C = Form->ClassType()->Parent(); C && Ancestor.empty(); C = C->Parent())
      for (const char16_t* Base : {u"TForm", u"TDataModule", u"TFrame"})
        if (C->Name() == Base) Ancestor = Base;
    if (Ancestor.empty()) return;
    Cls = AddClass(Form->ClassType(), Ancestor);
    if (!Cls) return;
  }
  // Each component's class too, so that scripts reach the members it publishes.
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    AddClass(Form->Components(i)->ClassType());
    Cls->AddComponent(Form->Components(i));
  }
  AddObject(Form->Name(), Form);
}

void TksScript::AddVariable(const String& Name, const String& Typ, const Variant& Value) {
  if (Find(Name)) return;
  TksCustomVariable* T = Find(Typ);
  auto* V = new TksVariable(Name, T ? T->Typ() : fvtClass, Typ);
  V->SetValue(Value);
  V->SetOnGetVarValue(FOnGetVarValue);
  Add(Name, V);
}

void TksScript::AddForm(TComponent* Form) {
  AddComponent(Form);
  ksKeepObject(Form);
}

void TksScript::AddType(const String& TypeName, TksVarType ParentType) {
  if (Find(TypeName)) return;
  Add(TypeName, new TksTypeVariable(TypeName, ParentType, TypeName));
}

void TksScript::AddRTTI() {
  if (FRTTIAdded) return;
  const void* Saved = FAddedBy;
  FAddedBy = ksRTTIMarker;
  try {
    for (auto& Factory : RTTIModuleClasses()) FModules.emplace_back(Factory(this));
  } catch (...) {
    FAddedBy = Saved;
    throw;
  }
  FAddedBy = Saved;
  FRTTIAdded = true;
}

// ---- Compiling and running ------------------------------------------------------------------

namespace {

// The index of the first line feed in S[From, N), or N. Four characters are tested at a time:
// a script's lines are tens of characters long.
size_t NextLineFeed(const Char* S, size_t N, size_t From) {
  constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
  size_t i = From;
  for (; i + 4 <= N; i += 4) {
    std::uint64_t V;
    std::memcpy(&V, S + i, sizeof V);
    V ^= kOnes * u'\n';
    if ((V - kOnes) & ~V & kHigh) break;  // a lane that was a line feed is zero now
  }
  for (; i < N; ++i)
    if (S[i] == u'\n') return i;
  return N;
}

}  // namespace

void TksScript::SetText(const String& Text) {
  // Each line is ended with CR LF as JoinedLines() would end it: a line feed gets a carriage
  // return unless one stands before it, and the last line gets its end (a carriage return
  // left there is taken as its start). A text with CR LF ends is copied whole.
  // The lexer's line starts are noted on the way: the position after each line feed.
  FLines.clear();
  String Out;
  Out.reserve(Text.size() + 2);
  std::vector<int> Starts{0};
  const Char* S = Text.data();
  const size_t N = Text.size();
  size_t From = 0;   // where the part not yet copied starts
  size_t Added = 0;  // carriage returns written so far
  for (size_t i = NextLineFeed(S, N, 0); i < N; i = NextLineFeed(S, N, i + 1)) {
    if (i == 0 || S[i - 1] != u'\r') {
      Out.append(S + From, i - From);
      Out += u'\r';
      From = i;
      ++Added;
    }
    Starts.push_back(static_cast<int>(i + Added) + 1);
  }
  Out.append(S + From, N - From);
  if (N == 0 || S[N - 1] != u'\r') Out += u'\r';
  Out += u'\n';
  Starts.push_back(static_cast<int>(Out.size()));
  FText.Text = std::make_shared<const String>(std::move(Out));
  FText.LineStarts = std::move(Starts);
  FTextHeld = true;
}

void TksScript::SplitText() {
  std::vector<String> Lines;
  size_t From = 0;
  const String& Text = *FText.Text;
  for (size_t E = Text.find(u'\n'); E != String::npos; E = Text.find(u'\n', From)) {
    Lines.emplace_back(Text, From, E - 1 - From);  // without its CR LF
    From = E + 1;
  }
  FLines = std::move(Lines);
  DropText();
}

String TksScript::JoinedLines() const {
  // Sized once and written in place: a program of a thousand lines is a few hundred
  // kilobytes, which appending line by line would move through several ever larger blocks.
  size_t Size = 0;
  for (const String& L : FLines) Size += L.size() + 2;
  String Text(Size, u'\0');
  Char* Out = Text.data();
  for (const String& L : FLines) {
    Out = std::copy(L.begin(), L.end(), Out);
    *Out++ = u'\r';
    *Out++ = u'\n';
  }
  return Text;
}

bool TksScript::CompileTree(bool Save, std::string* Out) {
  const TUse Use(this);  // a unit handler may free the script
  FErrorMsg.clear();
  TksILParser P(this);
  P.SelectLanguage(FSyntaxType);
  String Joined;
  if (!FTextHeld) Joined = JoinedLines();
  if (FTextHeld ? P.MakeILScript(*FText.Text, &FText) : P.MakeILScript(Joined)) {
    if (Save) *Out = P.SaveILText();
    else P.ParseILScript();
  }
  if (FErrorMsg.empty()) FErrorPos.clear();
  return FErrorMsg.empty();
}

bool TksScript::Compile() { return CompileTree(false, nullptr); }

bool TksScript::GetILCode(std::string& Out) { return CompileTree(true, &Out); }

bool TksScript::SetILCode(std::string_view In) {
  const TUse Use(this);
  FErrorMsg.clear();
  TksILParser P(this);
  P.SelectLanguage(FSyntaxType);
  try {
    P.LoadILText(In);
  } catch (const Exception& E) {
    FErrorMsg = E.Message();
    return false;
  }
  P.ParseILScript();
  if (FErrorMsg.empty()) FErrorPos.clear();
  return FErrorMsg.empty();
}

bool TksScript::GetILCode(TStream* Stream) {
  std::string Out;
  const bool Ok = GetILCode(Out);
  if (Ok) Stream->WriteBuffer(Out.data(), static_cast<Int64>(Out.size()));
  return Ok;
}

bool TksScript::SetILCode(TStream* Stream) {
  std::string In(static_cast<size_t>(std::max<Int64>(0, Stream->Size() - Stream->Position())), '\0');
  In.resize(static_cast<size_t>(Stream->Read(In.data(), static_cast<Int64>(In.size()))));
  return SetILCode(std::string_view(In));
}

void TksScript::Execute() {
  // First, so that a free the run's host calls or events asked for waits for Leave too.
  const TUse Use(this);
  FExitCalled = FTerminated = FBreakCalled = FContinueCalled = false;
  FIsRunning = true;
  SetMainProg(true);
  auto Leave = [this] {
    FExitCalled = FTerminated = FBreakCalled = FContinueCalled = false;
    FIsRunning = false;
  };
  try {
    const TRunMark Run(this);
    ksHostCall([this] { FStatement->Execute(); });
  } catch (...) {
    Leave();
    throw;
  }
  Leave();
}

bool TksScript::Run() {
  if (!Compile()) return false;
  Execute();
  return true;
}

void TksScript::TerminateAll() {
  FExitCalled = FTerminated = true;
  FQuietGeneration = 0;
  for (const auto& [Name, V] : Symbols())
    if (auto* P = dynamic_cast<TksProcVariable*>(V)) P->Prog()->TerminateAll();
}

void TksScript::Terminate() { TerminateAll(); }

Variant TksScript::CallFunction2(TksProcVariable* Func, const Variant& Params) {
  return CallRoutine(Func, Params, nullptr);
}

Variant TksScript::CallRoutine(TksProcVariable* Func, const Variant& Params, Variant* Back) {
  if (!Func) return Variant::MakeNull();
  const TUse Use(this);
  const TRunMark Run(this);
  // Called again while it runs (a host function it called calls it back): the running call's
  // parameters and locals wait aside until this one returns.
  const bool Again = Func->Executing();
  if (Again) Func->SaveLocals();
  struct TPutBack {
    TksProcVariable* Func;
    bool Again;
    ~TPutBack() {
      if (Again) Func->RestoreLocals();
    }
  } const PutBack{Func, Again};
  if (Params.IsArray()) {
    int Lo = Params.ArrayLowBound(), Hi = Params.ArrayHighBound();
    for (int i = 0; i <= Hi - Lo; ++i) {
      if (i >= Func->Count()) throw EListError(u"List index out of bounds (" + IntToStr(i) + u")");
      Func->ParamAt(i)->SetValue(Params[Lo + i]);
    }
  }
  Variant R = ksHostCall([Func] { return Func->GetValue(); });
  if (Back && Back->IsArray()) {
    int Lo = Back->ArrayLowBound(), Hi = Back->ArrayHighBound();
    for (int i = 0; i <= Hi - Lo && i < Func->Count(); ++i) (*Back)[Lo + i] = Func->ParamAt(i)->GetValue();
    ksHandOver(*Back, nullptr);
  }
  // What goes back to the host is the host's now, also when the run was stopped.
  ksHandOver(R, nullptr);
  return R;
}

Variant TksScript::CallFunction(const String& Name, const Variant& Params) {
  return CallFunction2(dynamic_cast<TksProcVariable*>(FindLocal(Name)), Params);
}

Variant TksScript::CallFunction1(const String& Name, Variant& Params) {
  return CallRoutine(dynamic_cast<TksProcVariable*>(FindLocal(Name)), Params, &Params);
}

Variant TksScript::Evaluate(const String& Expression) {
  const TUse Use(this);
  FEvaluteRiseError = false;
  Variant Result = Variant::MakeNull();
  TksScript* Context = FProgRunning ? FProgRunning : this;
  TksScript Temp(Context);
  bool HasRTTI = false;
  for (TksScript* S = Context; S; S = S->FParent) HasRTTI = HasRTTI || S->FRTTIAdded;
  if (!HasRTTI) Temp.AddRTTI();
  Temp.SetOnGetVarValue(Context->FOnGetVarValue);
  Temp.SetExtendedCharset(FExtendedCharset);
  TksRunLineEvent SavedRunLine = std::move(FOnRunLine);
  FOnRunLine = nullptr;
  ScopeChanged();
  struct TRestore {
    TksScript* S;
    TksRunLineEvent& Saved;
    ~TRestore() {
      S->FOnRunLine = std::move(Saved);
      ScopeChanged();
    }
  } Restore{this, SavedRunLine};
  Temp.SetSyntaxType(FSyntaxType);
  if (ksSameText(FSyntaxType, u"PascalScript"))
    Temp.FLines.push_back(u"function ksEvaluateFUNC: Variant; begin Result := " + Expression +
                          u" end; begin end.");
  else if (ksSameText(FSyntaxType, u"D++Ividaz"))
    Temp.FLines.push_back(u"Variant ksEvaluateFUNC() { return " + Expression + u"; } {}");
  else if (ksSameText(FSyntaxType, u"BasicScript"))
    Temp.FLines.push_back(u"function ksEvaluateFUNC\r\nreturn " + Expression + u"\r\nend function");
  else if (ksSameText(FSyntaxType, u"JScript"))
    Temp.FLines.push_back(u"function ksEvaluateFUNC() { return (" + Expression + u"); }");
  if (Temp.Compile()) {
    if (auto* F = dynamic_cast<TksProcVariable*>(Temp.FindLocal(u"ksEvaluateFUNC")))
      Result = ksHostCall([F] { return F->GetValue(); });
    ksHandOver(Result, nullptr);
  } else {
    Result = Variant(Temp.ErrorMsg());
    FEvaluteRiseError = true;
  }
  return Result;
}

namespace {

// The line of a "line:column" position, when it is written as IntToStr writes a number; any
// other text names no line IsExecutableLine could be asked about.
bool LineOfPosition(const String& APos, int& Line) {
  size_t End = APos.find(u':');
  if (End == String::npos) End = APos.size();
  size_t i = 0;
  bool Negative = End > 0 && APos[0] == u'-';
  if (Negative) i = 1;
  if (i == End || (APos[i] == u'0' && (End - i > 1 || Negative))) return false;
  long long V = 0;
  for (; i < End; ++i) {
    if (APos[i] < u'0' || APos[i] > u'9' || V > 10'000'000'000LL) return false;
    V = V * 10 + (APos[i] - u'0');
  }
  if (Negative) V = -V;
  if (V < INT32_MIN || V > INT32_MAX) return false;
  Line = static_cast<int>(V);
  return true;
}

}  // namespace

void TksScript::AddCodeLine(const String& UnitName, const String& APos) {
  if (int Line; LineOfPosition(APos, Line)) AddCodeLine(UnitName, Line);
}

void TksScript::AddCodeLine(const String& UnitName, int Line) {
  auto It = std::find_if(FUnitLines.begin(), FUnitLines.end(),
                         [&](auto& U) { return ksSameText(U.first, UnitName); });
  if (It == FUnitLines.end()) {
    FUnitLines.emplace_back(UnitName, std::vector<int>{});
    It = FUnitLines.end() - 1;
  }
  std::vector<int>& Lines = It->second;
  // Statements come mostly in source order: a later line goes at the end, and the line of
  // the statement before is there already.
  if (Lines.empty() || Lines.back() < Line) {
    Lines.push_back(Line);
    return;
  }
  if (Lines.back() == Line) return;
  auto Pos = std::lower_bound(Lines.begin(), Lines.end(), Line);
  if (*Pos != Line) Lines.insert(Pos, Line);
}

bool TksScript::IsExecutableLine(int LineN, const String& UnitName) const {
  for (auto& U : FUnitLines)
    if (ksSameText(U.first, UnitName)) return std::binary_search(U.second.begin(), U.second.end(), LineN);
  return false;
}

void TksScript::ReportRunLine(const String& UnitName, const String& SourcePos) {
  if (FScopeGeneration != FScopeGenerationNow.load(std::memory_order_relaxed)) RefreshScope();
  if (FRunLineOwner) FRunLineOwner->FOnRunLine(this, UnitName, SourcePos);
  // A handler that changed the scope left FScopeGeneration behind: the next statement comes
  // back here.
  FQuietGeneration = FRunLineOwner || FTerminated ? 0 : FScopeGeneration;
}

void TksScript::ReportRunLine(const TksStatement& S) { ReportRunLine(S.UnitName(), S.SourcePos()); }

void TksScript::RefreshScope() {
  FScopeGeneration = FScopeGenerationNow.load(std::memory_order_relaxed);
  FMainScope = FRunLineOwner = nullptr;
  for (TksScript* S = this; S; S = S->FParent)
    if (S->FMainProg) {
      FMainScope = S;
      break;
    }
  for (TksScript* S = this; S; S = S->FParent)
    if (S->FOnRunLine) {
      FRunLineOwner = S;
      break;
    }
}

void TksScript::AssignGlobal(const String& Name, const Variant& Value) {
  if (TksCustomVariable* V = Find(Name)) V->SetValue(Value);
  else AddVariable(Name, u"Variant", Value);
}
