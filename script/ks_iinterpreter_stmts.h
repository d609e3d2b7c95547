// ks_iinterpreter_stmts.h - designators, array and string helpers, set expressions and the
// statements of a compiled program (ks_iinterpreter_stmts.cpp).
#pragma once

#include "script/ks_iinlinelist.h"
#include "script/ks_iinterpreter_objects.h"

// ---------------------------------------------------------------------------------------------
// Designators, helpers, set expressions

class TksExpressionNode;
class TksNumberProgram;
class TksOperatorNode;
enum class TksOperatorType;
struct TksNumber;

// How one argument of a call step reaches its parameter, found with the step's RefKind.
struct TksArgPlan {
  const Variant* Store = nullptr;          // a constant's or plain variable's stored value
  const TksCustomVariable* Var = nullptr;  // that variable, whose read hook bars reading Store
  TksExpressionNode* Root = nullptr;       // the argument's tree, asked for an integer
  TksExpression* Tree = nullptr;           // the expression of Root, asked for a number
  // When Root is an operator: its integer path, called without asking the node for it.
  bool (*RootInt)(TksOperatorNode&, long long&) = nullptr;
  // When Root adds, subtracts or multiplies two leaves (n - 1, x * 0.5): their stores and
  // variables, so that it is computed here (RightStore then set, RootInt not; LeafOp the operator).
  const Variant* LeftStore = nullptr;
  const TksCustomVariable* LeftVar = nullptr;
  const Variant* RightStore = nullptr;
  const TksCustomVariable* RightVar = nullptr;
  TksOperatorType LeafOp{};
  Variant* Slot = nullptr;                 // the parameter's value, when it stores what it is given
  // A var parameter's argument when it is a plain writable variable: written back directly
  // (BackAsIs: stored as it is; else an Integer as it is, anything else through SetValue).
  TksCustomVariable* Back = nullptr;
  bool BackAsIs = false;
};

class TksDesignatorItem : public TksPooled {
public:
  TksDesignatorItem() = default;
  ~TksDesignatorItem();
  TksDesignatorItem(const TksDesignatorItem&) = delete;
  TksDesignatorItem& operator=(const TksDesignatorItem&) = delete;
  std::vector<TksCustomExpression*> Args;  // owned
  bool Flag = false;
  TksCustomVariable* Ref = nullptr;
  String SourcePos;
  // What Ref is, found once at the first evaluation (saves a type test per step and call).
  enum TRefKind : signed char { rkUnknown, rkDesignator, rkProc, rkHelper, rkOther };
  TRefKind RefKind = rkUnknown;
  bool HasVarParams = false;  // found with RefKind
  // Found with RefKind: the index of the only var parameter among those given, or -1 (none,
  // or more than one).
  int LoneVarParam = -1;
  bool PlainParams = false;   // found with RefKind: every parameter stores what it is given
  // Found with RefKind for a routine or helper (not a macro): one plan per argument given;
  // DirectArgs when every argument is a stored value that no parameter of the call is, and
  // every parameter stores what it is given, so the values are copied across in order.
  std::vector<TksArgPlan> ArgPlans;
  bool DirectArgs = false;
  // Found with the plans: the number of arguments when there are at most four and every
  // parameter given one stores what it is given (an integer goes straight in), else -1.
  signed char IntArgCount = -1;
  // Found with RefKind: Ref is a host function (a method helper, not a constructor).
  bool HostFunction = false;
  // And a library function (TksMethodHelper::FDirectCall) given one stored argument per
  // parameter: called with them where they are stored (CallStored).
  bool LibraryCall = false;
};

enum TksDesignatorKind { dkOther, dkVariable, dkStringArray, dkArray };

class TksDesignator : public TksCustomVariable {
public:
  explicit TksDesignator(TksScript* AProgram);
  ~TksDesignator() override;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
  void Finalize();
  void Borrow(TksDesignator* ADesignator);

  TksDesignatorItem* AddItem();
  int ItemCount() const { return static_cast<int>(FItems.size()); }
  TksDesignatorItem* Item(int i) const { return FItems[i]; }
  void DeleteItem(int i);
  TksDesignatorKind Kind() const { return FKind; }
  TksScript* Prog() const { return FProgram; }
  TksXMLItem* LateBindingXmlSource() const { return FLateBindingXmlSource.get(); }
  void SetLateBindingXmlSource(std::unique_ptr<TksXMLItem> Value) {
    FLateBindingXmlSource = std::move(Value);
  }
  // The routine of a one-step call of a script routine without var parameters, known after
  // the first evaluation (null otherwise); expression trees then call it directly.
  TksProcVariable* FastRoutine() const { return FFastRoutine; }
  // Where the value this designator reads is stored, when it can be found without running
  // anything that matters (an array element by a fast-path index); null otherwise.
  virtual const Variant* StoredValue() { return nullptr; }
  Variant CallRoutine(TksProcVariable* Proc) { return CallRoutine(FItems[0], Proc); }

protected:
  Variant EvaluateChain(bool Write, const Variant& Value);
  void BindLate();
  static void Classify(TksDesignatorItem* Step);
  static void PlanArguments(TksDesignatorItem* Step);
  static void PassArguments(TksDesignatorItem* Step, TksCustomVariable* E);
  static bool QuickArguments(TksDesignatorItem* Step, TksCustomVariable* E, int N);
  static void PassPlannedArguments(TksDesignatorItem* Step, TksCustomVariable* E);
  static void PassArgumentValues(TksDesignatorItem* Step, TksCustomVariable* E, int N);
  // Each argument through ArgumentValue (a macro's: its source text), for a step without plans.
  static void PassUnplannedArguments(TksDesignatorItem* Step, TksCustomVariable* E, int N);
  // The same for a script routine, with a lone integer argument written straight into its
  // parameter.
  static void PassRoutineArguments(TksDesignatorItem* Step, TksProcVariable* Proc);
  // The one-step call of a script routine without var parameters.
  Variant CallRoutine(TksDesignatorItem* Step, TksProcVariable* Proc);
  Variant CallRoutineDeep(TksDesignatorItem* Step, TksProcVariable* Proc);
  Variant CallRoutineFramed(TksDesignatorItem* Step, TksProcVariable* Proc, Variant* Frame);
  // The one-step call of a script routine that is not running, with one var parameter: its
  // value is written back into the argument after the call.
  Variant CallRoutineVar(TksDesignatorItem* Step, TksProcVariable* Proc);
  // The one-step call of a host function or method helper without var parameters.
  Variant CallHelper(TksDesignatorItem* Step);
  static bool CallLibrary(TksDesignatorItem* Step, Variant& Result);

  TksInlineList<TksDesignatorItem*, 3> FItems;  // owned
  TksDesignatorKind FKind = dkOther;
  TksScript* FMainProg;
  TksScript* FProgram;
  TksCustomVariable* FRef1 = nullptr;
  TksDesignatorItem* FRef2 = nullptr;
  bool FRefInPlace = false;  // an array's variable stores its value (ksStoresInPlace)
  std::unique_ptr<TksXMLItem> FLateBindingXmlSource;
  TksProcVariable* FFastRoutine = nullptr;
  // The same for a one-step call with one var parameter (CallRoutineVar).
  TksProcVariable* FVarRoutine = nullptr;
  // The step of a one-step call of a host function without var parameters, known after the
  // first evaluation (CallHelper).
  TksDesignatorItem* FHelperStep = nullptr;
  bool StoredCharacter(Variant& Out);
  signed char FStoredChar = -1;  // whether the designator has that shape, found at first

public:
  // A character of a text where a plain variable stores it (t[i] on a Variant or parameter),
  // the index read from its stores: no shared reference to the text is taken. False, with
  // nothing run, when the chain must run (another shape, kind or hook, an index out of range).
  bool StoredChar(char16_t& Out);
};

class TksVariableDesignator : public TksDesignator {
public:
  using TksDesignator::TksDesignator;
  Variant GetValue() override { return FRefItem->GetValue(); }
  void SetValue(const Variant& Value) override { FRefItem->SetValue(Value); }
};

class TksStringDesignator : public TksDesignator {
public:
  using TksDesignator::TksDesignator;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
};

class TksArrayDesignator : public TksDesignator {
public:
  using TksDesignator::TksDesignator;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
  const Variant* StoredValue() override;
  // SetValue for a value the caller gives up: moved into the element when SetValue would
  // store it there as it is (one index into an array stored in place); false, with Value
  // untouched, when SetValue must run.
  bool MoveIntoElement(Variant& Value);
  // The element of a one-index access to an array stored in place, found without the helper
  // when the index is an integer the fast path gives; null otherwise. Taken into each
  // caller, as each element read or write runs it (defined in ks_iexpression.h, which
  // knows the index's tree). ForWrite unshares the array first.
  [[gnu::always_inline]] inline Variant* DirectElement(bool ForWrite);
  // DirectElement for a write whose index is a stored Integer with no read hook, to an array
  // no other value shares; false, with nothing run, for anything else. It makes no call, so
  // that a caller's fast path needs no frame.
  bool StoredIndexElement(Variant*& E) const { return StoredIndexAt(true, E); }
  // The same for a read: the array may be shared.
  bool StoredIndexRead(const Variant*& E) const {
    Variant* At;
    if (!StoredIndexAt(false, At)) return false;
    E = At;
    return true;
  }

private:
  // A flag rather than a null element, so that callers test the index once.
  bool StoredIndexAt(bool Unshared, Variant*& E) const {
    if (FIndexWay != kIndexStored || (FIndexVar && FIndexVar->OnGetVarValue()) ||
        FIndexStore->VType() != varInteger)
      return false;
    // An array's block is never null: read without ArrayRep's null.
    const Variant& Arr = *FRefItem->PValue();
    if (!Arr.IsArray()) return false;
    Variant::TArrayRep* Rep = Arr.Data().Arr;
    if (Unshared && Rep->Refs.load(std::memory_order_acquire) != 1) return false;
    // As TArrayRep::At.
    const std::size_t Off = static_cast<std::size_t>(static_cast<int>(FIndexStore->Data().Int) - static_cast<Int64>(Rep->Low));
    if (Off >= Rep->Items.size()) return false;
    E = Rep->Items.data() + Off;
    return true;
  }
  void FindIndex();
  // DirectElement's index for every way but a tree's or a hook-free store's (and its first
  // run, which finds the way); false when there is no such index.
  [[gnu::noinline]] bool OtherIndex(long long& I);
  // How DirectElement finds the index, known at its first run: where it is stored, from its
  // tree, from the expression, or not at all (the array is not stored in place, or the access
  // has more than one index).
  // An operator at the tree's top is asked through its integer function, kept here (what its
  // TryInt calls), which spares a virtual call per read.
  enum : unsigned char { kIndexUnknown, kIndexNone, kIndexStored, kIndexTree, kIndexOperator, kIndexExpression };
  unsigned char FIndexWay = kIndexUnknown;
  // The lone index expression, and where its value is stored when it is a constant or a
  // plain variable (then read without a call; FIndexVar's read hook, when set, bars that).
  // FIndexRoot is its tree's top node, asked directly for the integer rather than through
  // the expression (null when the index is no tree).
  TksCustomExpression* FIndex = nullptr;
  TksExpressionNode* FIndexRoot = nullptr;
  const Variant* FIndexStore = nullptr;
  const TksCustomVariable* FIndexVar = nullptr;
  TksOperatorNode* FIndexOperator = nullptr;  // FIndexRoot when it is an operator
  bool (*FIndexIntFn)(TksOperatorNode&, long long&) = nullptr;
};

// The index step of an array: reads and writes elements of the array held by ParentRef.
class TksArrayHelper : public TksCustomHelper {
public:
  TksArrayHelper(const String& AName, int DimCount, TksVarType ATyp, const String& ATypeName);
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
  // The same, told whether ParentRef stores its value (ksStoresInPlace): the element is then
  // read or written in place, else in a copy of ParentValue written back to ParentRef.
  Variant Read(bool InPlace);
  void Write(const Variant& Value, bool InPlace);
  int DimCount() const { return FDimCount; }

private:
  Variant* Element(Variant& Arr, bool ForWrite);
  int FDimCount;
};

class TksStringHelper : public TksCustomHelper {
public:
  TksStringHelper();
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
};

class TksSetExpression : public TksCustomVariable {
public:
  TksSetExpression();
  ~TksSetExpression() override;
  Variant GetValue() override;
  bool Check(const Variant& Value);
  std::vector<TksCustomExpression*> Items;  // owned; null marks a range
};

// ---------------------------------------------------------------------------------------------
// Statements

// An expression of one constant, plain variable or array element, or of one operator between
// two constants or plain variables (i < n, i mod 7), the common test of loops and branches and
// operand of assignments: its
// shape is found at the first use, then it is read where its operands are stored without
// asking the tree; whatever the stores cannot give, the tree decides
// (ks_iinterpreter_stmts.cpp).
class TksLeafExpression {
public:
  // The truth of a condition.
  inline bool IsTrue(TksCustomExpression* Condition);
  // The value as the tree's integer path gives it (TksExpressionNode::TryInt).
  inline bool TryInt(TksExpression* Tree, long long& Out);
  // The same when the expression is a constant or plain variable, or one operator between
  // two, read from their stores: false for any other shape (and before the first use) or
  // when the stores cannot give it, with nothing run. It makes no call.
  inline bool StoredIntValue(long long& Out) const;
  // Whether Condition compares two constants or plain variables, with the operator
  // (TksOperatorType); the shape is found at the first use.
  inline bool IsComparison(TksCustomExpression* Condition, unsigned char& Op);
  // Such a comparison's two sides when both are stored integers (no read hook asked), as
  // the tree's integer path would compare them; false otherwise.
  inline bool ComparedInts(long long& A, long long& B) const;
  // The truth of a condition read from its stores: a Boolean array element at a stored index
  // (TksArrayDesignator::StoredIndexRead), or a comparison of two stored integers (each a
  // constant, a plain variable or such an element) or of one with one arithmetic operator on
  // two (i mod 2 = 0); false for any other shape (and before the first use) or value, with
  // nothing run. It makes no call, and is taken into each caller.
  [[gnu::always_inline]] inline bool StoredTruth(bool& Out) const;
  // For a comparison of Counter's stored value with a constant or variable: the operator
  // (TksOperatorType), and where the other side is stored with its variable (null for a
  // constant). False for any other shape, or before the first use.
  bool CounterTest(const TksCustomVariable* Counter, unsigned char& Op, const Variant*& Bound,
                   const TksCustomVariable*& BoundVar) const {
    if (FKind != kCompare || FLeftVar != Counter || !Counter) return false;
    Op = FOp;
    Bound = FRight;
    BoundVar = FRightVar;
    return true;
  }

private:
  void Find(TksCustomExpression* Expression);
  // A comparison one side of which is an arithmetic operator on two stored operands (the
  // other side a store): the inner operator's fields, its side in FNestedLeft.
  bool FindNested(TksOperatorNode& Op, const Variant* L, const Variant* R);
  // The inner operator's value, read from its stores as the tree's integer path computes it.
  inline bool NestedInt(long long& Out) const;
  // A comparison with an array element on one side or both (a[j] < a[i], a[k] = n): each
  // element is read at its stored index, the other side from its store.
  bool FindElements(TksOperatorNode& Op, const Variant* L, const Variant* R);
  inline bool ElementSides(long long& A, long long& B) const;
  // A comparison of two stores or elements that both hold texts, as the Variant operators
  // compare texts; false, with nothing compared, when a side holds no text where it stands.
  [[gnu::always_inline]] inline bool HeldTexts(bool& Out) const;
  enum : unsigned char { kUnknown, kOther, kLeaf, kArithmetic, kCompare, kCompareNested, kElement, kCompareElements } FKind = kUnknown;
  TksArrayDesignator* FLeftElement = nullptr;   // kCompareElements: a side that is an element
  TksArrayDesignator* FRightElement = nullptr;
  unsigned char FInnerOp = 0;  // kCompareNested: the arithmetic operator (TksOperatorType)
  bool FNestedLeft = false;    // kCompareNested: the arithmetic side is the left one
  const Variant* FInnerLeft = nullptr;
  const Variant* FInnerRight = nullptr;
  const TksCustomVariable* FInnerLeftVar = nullptr;
  const TksCustomVariable* FInnerRightVar = nullptr;
  unsigned char FOp = 0;  // the operator (TksOperatorType)
  TksArrayDesignator* FElement = nullptr;  // kElement: the array element read alone
  const Variant* FLeft = nullptr;
  const Variant* FRight = nullptr;
  const TksCustomVariable* FLeftVar = nullptr;  // read hooks bar the stores; null for a constant
  const TksCustomVariable* FRightVar = nullptr;
};

// Where a statement starts: its "line:column" text, or the line and column the text is
// written from when first asked for (a compiled statement's; most are never asked).
struct TksStatementPos {
  TksStatementPos(const String& AText) : Text(&AText) {}
  TksStatementPos(int ALine, int AColumn) : Line(ALine), Column(AColumn) {}
  const String* Text = nullptr;
  int Line = 0;
  int Column = 0;
};

class TksStatement : public TksPooled {
public:
  TksStatement(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos);
  virtual ~TksStatement();
  TksStatement(const TksStatement&) = delete;
  TksStatement& operator=(const TksStatement&) = delete;

  virtual void Execute();
  // The items in order, stopping after one that breaks, continues, exits or terminates.
  inline void ExecuteItems();
  // The same for a branch, which is often empty: no test of the flags then.
  inline void ExecuteBranch();
  // The same for a routine's body: an exit that ends it (BasicScript's End Sub) is passed
  // over while line notices have nothing to do, as the routine's end clears its flag anyway.
  inline void ExecuteBody();
  void Add(TksStatement* Item) { FItems.push_back(Item); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TksStatement* Items(int i) const { return FItems[i]; }
  void FreeAll();
  TksScript* Prog() const { return FProgram; }
  const String& SourcePos() const {
    if (FSourceLine && FSourcePos.empty()) WriteSourcePos();
    return FSourcePos;
  }
  const String& UnitName() const { return FUnitName; }
  // Whether every run of the statement leaves a stop flag set (an exit or a return), so that
  // nothing after it in its list runs.
  virtual bool AlwaysStops() const { return false; }
  // Where the compiler puts the statements that follow this one in its list: here null, they
  // follow it (see TksIfStmt).
  virtual TksStatement* FollowersList() { return nullptr; }

protected:
  inline void RunLineHook();
  bool Stopped() const;
  // RunLineHook, then whether the statement runs (false once the script is terminated).
  inline bool Starts();
  // After one pass of a loop's body: whether the loop goes on (no break, exit or Terminate).
  // An empty body reports its line on every pass, so that the host can still stop the loop.
  bool PassEnded();
  // One pass of a loop's body, the items and then PassEnded: false when the loop ends.
  inline bool RunPass();
  // The same for a loop that found its body's lone statement (null for any other count)
  // before its passes: a compiled body keeps its statements while it runs.
  inline bool RunPassOf(TksStatement* Only);
  TksStatement* LoneItem() const { return FItems.size() == 1 ? FItems[0] : nullptr; }
  // The position a list made for this statement's parts starts at.
  TksStatementPos PartsPos() const {
    return FSourceLine ? TksStatementPos(FSourceLine, FSourceColumn) : TksStatementPos(FSourcePos);
  }

  std::vector<TksStatement*, TksPoolAllocator<TksStatement*>> FItems;  // owned
  TksScript* FProgram;
  void WriteSourcePos() const;
  mutable String FSourcePos;
  int FSourceLine = 0;  // not 0: FSourcePos is written from it and FSourceColumn when asked
  int FSourceColumn = 0;
  String FUnitName;
  bool FIsExit = false;  // a TksExitStmt (ExecuteBody)
};

class TksAssignmentStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksAssignmentStmt() override;
  void Execute() override;
  void Optimize();
  // For a loop whose whole body this statement is: the number program Execute runs first
  // now, with the target's store and whether it keeps a double (a Float variable); null when
  // Execute would take another path first (an element target, a value last computed another
  // way). A pass whose value the program cannot give runs AssignNoticed.
  TksNumberProgram* LoopProgram(Variant*& Slot, bool& FloatSlot);
  // Execute after its line notice and Terminate test.
  void AssignNoticed();
  // The target when running the statement can change no variable but the target and run no
  // code but its own: a plain variable assigned from constants and plain variables through
  // operators, Reads given the variables read. Null otherwise. A read hook on one of them or
  // a line handler would still run code: the caller tests for those.
  const TksCustomVariable* ContainedTarget(std::vector<const TksCustomVariable*>& Reads) const;
  TksDesignator* FDesignator = nullptr;
  TksCustomExpression* FExpression = nullptr;

protected:
  // The integer fast path applies: the target is a plain Integer variable (writable) and
  // the expression pure (see TksExpression::Pure).
  bool IntegerTarget() {
    if (FIntTarget < 0) FindIntegerTarget();
    return FIntTarget;
  }
  void FindIntegerTarget();
  // For the in-place forms: true with the target's value and the operand when both are
  // integers and the operand came from the integer fast path (nothing else was evaluated).
  bool IntegerInPlace(long long& Current, long long& Operand);
  // Stores Value into the target; false when it does not fit 32 bits.
  bool StoreInteger(long long Value);
  // x := x + e (or x - e, Minus) with no notice to make, x an Integer variable with no read
  // hook and e read from its stores (TksLeafExpression::StoredIntValue), the result in 32
  // bits: stored in place. False, with nothing run, for anything else. It makes no call.
  inline bool CombineQuietly(bool Minus);
  // The number fast path applies: the target is a plain Float or Variant variable (writable)
  // and the expression pure, so integers and doubles are computed without Variant operations.
  bool NumberTarget() {
    if (FNumTarget < 0) FindNumberTarget();
    return FNumTarget;
  }
  void FindNumberTarget();
  // Computes the expression on the number fast path into the target, once NumberTarget()
  // holds; false when the general path must run (nothing was evaluated that matters).
  [[gnu::always_inline]] inline bool AssignNumber();
  // The plain-copy, integer and number paths in turn; false when none applied (nothing was
  // evaluated that matters).
  [[gnu::always_inline]] inline bool AssignFast();
  // x op= e, the in-place forms (Op plus, minus, multiply or real division), when x is a
  // plain Integer, Float or Variant variable holding an Integer or a Double, for any e: x is
  // read before e runs, as on the general path; two numbers are combined without the Variant
  // operation and stored as x's setter would store the result; anything else is combined by
  // the Variant operation from the values read. False when x is no such variable now
  // (nothing was evaluated).
  bool NumberInPlace(TksOperatorType Op);
  void FindNumberSlot();
  // A op B into A, stored into the target; false, with nothing stored, when the number path
  // does not compute it (a result beyond 32 bits, a zero divisor).
  inline bool StoreCombined(TksOperatorType Op, TksNumber& A, const TksNumber& B);
  [[gnu::noinline]] void CombineGeneral(TksOperatorType Op, const TksNumber& A, const Variant& Operand);
  // x op e, the in-place forms' general path: x read, then e run, then the Variant operation.
  [[gnu::noinline]] void CombineInPlace(TksOperatorType Op);
  // The target's stored text: a String variable's, or a plain Variant variable's when it
  // holds text; null otherwise (a read hook, a parameter by reference, a property).
  Variant* TextSlot();
  bool StringTarget();
  // x := x + a + b ... (any number of operands, x a text target read alone at the far left):
  // the operands run in order as the tree runs them, and while they give text (or the joining
  // plus makes text of them) they are appended to x's text in place, with no new whole text;
  // from the first that does not, the rest is computed as the tree would. False, with
  // nothing run, when the statement has no such shape or x holds no text now.
  bool AppendChain();
  // Stores Before (x's value read first) followed by Parts (texts) into the target: appended
  // in place when x still holds Before's text (running the operands did not assign it),
  // else stored as a new text. An unshared text grows in place, geometrically.
  void StoreAppended(Variant* Slot, Variant& Before, const Variant* Parts, size_t Count);
  void FindAppendSteps();
  // Stores V, given up, into the target: moved into an array element, or into a variable,
  // where it goes as it is (no reference taken and dropped again); else through the setter.
  void StoreValue(Variant& V) {
    if (FElement ? FElement->MoveIntoElement(V) : MovedIntoVariable(V)) return;
    FVar->SetValue(V);
  }
  // Moves V into the target variable when its setter would store V as it stands: a String
  // variable given text, an Integer, Float or String variable given a value of its own kind,
  // a plain parameter or a Variant (or other untyped) variable given anything. False, with V
  // untouched, otherwise.
  bool MovedIntoVariable(Variant& V) {
    if (FMoveTarget < 0) FindMoveTarget();
    if (FMoveTarget == 0 || (FMoveTarget == 1 && V.VType() != FMoveKind)) return false;
    *FMoveSlot = std::move(V);
    return true;
  }
  void FindMoveTarget();
  // What follows the fast paths: the tree's (or the lone variable's) value through the
  // general store. Out of line, so that the fast paths run without its frame.
  [[gnu::noinline]] void AssignGeneral();
  // AssignGeneral, then the statement runs through IfOther when the value stored was neither
  // an Integer nor a Double (a text, say), else through IfNumber: a source that gives no
  // numbers is not asked for one on every run.
  [[gnu::noinline]] void AssignGeneralPicking(void (*IfOther)(TksAssignmentStmt&),
                                              void (*IfNumber)(TksAssignmentStmt&));
  // AssignGeneral's steps (in ks_iassigngeneral.h), for a caller that adds its own after
  // them in the same frame; the kind of the value stored.
  [[gnu::always_inline]] inline TVarType AssignGeneralSteps();
  // A return's end after its assignment (in ks_iassigngeneral.h): the exit, its line notice
  // and flag, when the assignment left every stop flag clear.
  inline void ExitIfClear();
  // AssignGeneral, then ExitIfClear, in one frame: "return <call>", the usual end of a
  // recursive routine, runs with no frame of the return's own around the call.
  [[gnu::noinline]] void AssignGeneralThenExit();
  // Execute runs through a function picked at its first run (FRun). For a plain variable: the
  // fast paths in turn, or the general store alone when none of them can take the statement
  // (GeneralOnly). For an array element, by the shape of the source: a constant or plain
  // variable is copied straight into the element, an integer from the fast path written
  // there; whatever the element or the source cannot give that way goes to AssignGeneral
  // (nothing was evaluated). Each runs with the frame its own path needs.
  using TRun = void (*)(TksAssignmentStmt&);
  static void FirstVariableRun(TksAssignmentStmt& S);
  static void VariableRun(TksAssignmentStmt& S);
  // VariableRun's statement while its source gives no numbers: the number paths are passed over.
  static void VariableFromOther(TksAssignmentStmt& S);
  static void VariableGeneral(TksAssignmentStmt& S);
  // Whether no fast path can take the statement, found at its first run as they are: a plain
  // variable target whose source neither the integer nor the number path reads (a call's
  // result, a text, a property) and that no append chain joins.
  bool GeneralOnly() {
    if (FGeneralOnly < 0) FindGeneralOnly();
    return FGeneralOnly;
  }
  void FindGeneralOnly();
  signed char FGeneralOnly = -1;
  static void FirstElementRun(TksAssignmentStmt& S);
  static void ElementFromStore(TksAssignmentStmt& S);
  [[gnu::noinline]] static void ElementFromStoreNoticed(TksAssignmentStmt& S);
  static void ElementFromInteger(TksAssignmentStmt& S);
  // ElementFromInteger's statement while its source gives no numbers.
  static void ElementFromOther(TksAssignmentStmt& S);
  static void ElementGeneral(TksAssignmentStmt& S);
  TRun FRun = &FirstVariableRun;

  TksCustomVariable* FVar = nullptr;
  TksCustomVariable* FExpr = nullptr;
  TksExpression* FTree = nullptr;  // FExpression when it is an expression tree
  TksExpressionNode* FRoot = nullptr;  // the tree's root when FExpr is the tree
  TksLeafExpression FLeaves;  // FTree read without asking it, when it has such a shape
  TksArrayDesignator* FElement = nullptr;  // the target when it is an array element
  // For an element target, found at the first run: where a constant or plain variable source
  // is stored, with that variable (its read hook bars the store); else null.
  const Variant* FSourceStore = nullptr;
  const TksCustomVariable* FSourceVar = nullptr;
  signed char FIntTarget = -1;  // unknown until the first run
  signed char FNumTarget = -1;  // unknown until the first run
  bool FPlainSource = false;    // FExpr is a plain variable read alone
  bool FIntegerSlot = false;    // ksIntegerSlot(FVar)
  bool FFloatSeen = false;      // the number path last stored a double
  signed char FStringTarget = -1;  // unknown until the first run; 1 String, 2 Variant
  // Unknown until the first run of NumberInPlace; 0 no such target, 1 a typed variable, 2 a
  // parameter (stores what it is given).
  signed char FNumberSlot = -1;
  TksExpression* FNumberTree = nullptr;  // FTree when it is pure (found with FNumberSlot)
  // Unknown until the first general store; 0 none, 1 values of FMoveKind only, 2 anything
  // (MovedIntoVariable).
  signed char FMoveTarget = -1;
  TVarType FMoveKind = varEmpty;
  Variant* FMoveSlot = nullptr;
  // For x := x + a + b ...: the plus nodes from the innermost out, with their right operands.
  struct TAppendStep {
    TksOperatorNode* Op;
    TksExpressionNode* Operand;
  };
  std::vector<TAppendStep> FAppendSteps;
};

class TksAssignPlusStmt : public TksAssignmentStmt {
public:
  using TksAssignmentStmt::TksAssignmentStmt;
  void Execute() override;

private:
  // Everything but the integer in-place sum, kept out of line so that the sum runs without
  // the general path's frame.
  [[gnu::noinline]] void ExecuteOther();
  // Execute but for the frameless sum.
  [[gnu::noinline]] void ExecuteNoticed();
  // s := s + x on a String variable, x a constant or plain variable holding text: appended
  // in place. False when the general path must run (nothing was evaluated).
  bool AppendInPlace();
  // s := s + e on a String variable, or on a plain Variant variable holding text, for any e:
  // e is evaluated after s is read, as on the general path; a text result is appended in
  // place unless evaluating e changed s. False when the target is not such a variable
  // (nothing was evaluated).
  bool AppendResult();
  // s := s + e on a plain Integer (or Variant) variable holding an integer, for any e: s is
  // read before e runs, as on the general path, and an integer sum is stored directly. False
  // when the target is not such a variable (nothing was evaluated). Ahead of NumberInPlace,
  // which computes the same, for the frame it saves on the common sum of a host call.
  bool AddResult();
  signed char FIntSlot = -1;       // unknown until the first run: ksIntegerSlot of the target
};
class TksAssignMinusStmt : public TksAssignmentStmt {
public:
  using TksAssignmentStmt::TksAssignmentStmt;
  void Execute() override;

private:
  // Execute but for the frameless difference.
  [[gnu::noinline]] void ExecuteNoticed();
};
class TksAssignMulStmt : public TksAssignmentStmt {
public:
  using TksAssignmentStmt::TksAssignmentStmt;
  void Execute() override;
};
class TksAssignDivStmt : public TksAssignmentStmt {
public:
  using TksAssignmentStmt::TksAssignmentStmt;
  void Execute() override;
};

class TksCallStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksCallStmt() override;
  // Inline (ks_iinterpreter.h) for a plain call and for ++ and -- on an Integer in place,
  // which a C-like for loop runs on every pass; ExecuteCall does the rest of ++ and --.
  inline void Execute() final;
  TksDesignator* FDesignator = nullptr;
  String FModificator;
  // ++ or -- on an Integer variable changed in place: that variable and +1 or -1, known
  // after the first run (null and 0 otherwise).
  TksCustomVariable* Counter() const { return FSlotVar; }
  int CounterStep() const { return FStep; }
  // The step after its line notice, the general way (also the first ++ or --).
  void ExecuteCall();

private:
  int FStep = 0;                          // +1 or -1 for ++ and --, found at the first run
  TksCustomVariable* FSlotVar = nullptr;  // the variable ++ and -- change in place, if any
};

class TksIfStmt : public TksStatement {
public:
  TksIfStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos);
  ~TksIfStmt() override;
  void Execute() override;
  // Without an else, when the then part ends in an exit or return, the else part: it runs
  // exactly where the list would go on after the if (a condition cannot leave a flag but
  // Terminate set, which stops both), so "if (c) return x; return y;" runs as one if/else.
  // Once chosen, every later follower goes there too.
  TksStatement* FollowersList() override;
  // The else part's list, made when first asked for: most ifs have none.
  TksStatement* ElseList();
  TksCustomExpression* FCondition = nullptr;

private:
  std::unique_ptr<TksStatement> FElseStmt;  // null while the if has no else part
  // Execute but for the test read from its stores, which runs without a frame.
  [[gnu::noinline]] void ExecuteNoticed();
  // A branch as found at the first run (statements stay once compiled): its lone statement,
  // or whether it has none; before, and for a longer list, neither.
  struct TBranch {
    TksStatement* Only = nullptr;
    bool Empty = false;
    void Find(const TksStatement* List) {
      Only = List && List->Count() == 1 ? List->Items(0) : nullptr;
      Empty = !List || List->Count() == 0;
    }
  };
  // A branch's statements as ExecuteBranch runs them: a lone statement through a tail call,
  // a longer list out of line, so that the caller needs no frame.
  static void RunBranch(const TBranch& Found, TksStatement& Branch);
  [[gnu::noinline]] static void RunList(TksStatement& Branch);
  TksLeafExpression FTest;
  TBranch FThen, FElse;
  bool FTakesFollowers = false;
};

class TksCaseSelector : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksCaseSelector() override;
  bool Check(const Variant& Value) { return FSetExpression->Check(Value); }
  TksSetExpression* FSetExpression = nullptr;
};

class TksCaseStmt : public TksStatement {
public:
  TksCaseStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos);
  ~TksCaseStmt() override;
  void Execute() override;
  TksCustomExpression* FCondition = nullptr;
  std::unique_ptr<TksStatement> FElseStmt;
};

class TksRepeatStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksRepeatStmt() override;
  void Execute() override;
  TksCustomExpression* FCondition = nullptr;
  bool FInverseCondition = false;
};

class TksWhileStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksWhileStmt() override;
  void Execute() override;
  TksCustomExpression* FCondition = nullptr;

private:
  // The loop for a condition comparing two stored values, the operator fixed, so that no
  // pass dispatches on the condition's shape or operator.
  template <unsigned char Op>
  void RunCompared();
  TksLeafExpression FTest;
};

class TksForStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksForStmt() override;
  void Execute() override;
  TksCustomExpression* FBeginValue = nullptr;
  TksCustomExpression* FEndValue = nullptr;
  bool FDown = false;
  TksCustomVariable* FVariable = nullptr;
};

// BasicScript's For ... To ... Step: bounds and step are Variants computed once; a step of 0
// repeats until break, exit or Terminate.
class TksVbForStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksVbForStmt() override;
  void Execute() override;
  TksCustomExpression* FBeginValue = nullptr;
  TksCustomExpression* FEndValue = nullptr;
  TksCustomExpression* FStep = nullptr;  // none: step 1
  TksCustomVariable* FVariable = nullptr;
};

// The passes of Pascal's and BasicScript's counted loops whose body is one statement.
template <bool Down>
void ksRunLoneCounted(TksScript& P, Variant& Slot, TksStatement& Body, long long V, long long Last, long long By);

class TksCppForStmt : public TksStatement {
public:
  TksCppForStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos);
  ~TksCppForStmt() override;
  void Execute() override;
  std::unique_ptr<TksStatement> FFirstStmt;
  std::unique_ptr<TksStatement> FSecondStmt;
  TksCustomExpression* FExpression = nullptr;

private:
  // i++ (or i--) as the step and i compared with a constant or variable as the test: after a
  // pass, the step, the test and the next passes run with i read and written in place. True
  // when the loop ended; false when the general loop goes on at the test (the step ran).
  bool RunCounted();
  template <unsigned char Op>
  bool RunCountedWhile();
  // The same passes for a lone body of the loop's own script, the usual shape: the step's
  // line notice also says whether the script was terminated, and nothing runs between it and
  // the body. A constant bound is read once. TestKeepsRange: a step that passes the test
  // stays within 32 bits (i++ against < or <=, i-- against > or >=, any step against ==).
  template <unsigned char Op, bool ConstantBound, bool TestKeepsRange>
  bool RunLonePasses(TksStatement& Body);
  template <unsigned char Op, bool ConstantBound>
  bool RunLonePassesFor(TksStatement& Body);
  // Whether the lone body can touch neither the counter nor the bound and run no code but its
  // own now (TksAssignmentStmt::ContainedTarget, no read hooks): then their kinds and hooks
  // stay as they are while line notices are quiet.
  bool BodyContained(TksStatement& Body);
  // How RunContainedPasses left: the loop ended, the general step must run (the counter
  // leaves 32 bits), or a line notice may run a handler (the checked passes go on from the
  // step's notice).
  enum TContained : unsigned char { kPassesEnded, kGeneralStep, kNoticeDue };
  // The passes of a loop whose body is contained, the counter and the bound's value checked
  // once: the counter is carried from pass to pass and only stored.
  template <unsigned char Op, bool TestKeepsRange>
  TContained RunContainedPasses(TksStatement& Body, long long Limit);
  void FindCounter();
  // The step when it is one call statement (i++ and the like), run without the list walk;
  // found at the first run.
  TksCallStmt* FStepCall = nullptr;
  bool FStepKnown = false;
  TksLeafExpression FTest;
  // Found after the first step: the counter, its step and the test's operator and bound.
  enum : signed char { kCounterUnknown, kCounterNo, kCounterYes } FCounterState = kCounterUnknown;
  TksCustomVariable* FCounter = nullptr;
  int FCounterStep = 0;
  unsigned char FCounterOp = 0;
  const Variant* FBound = nullptr;
  const TksCustomVariable* FBoundVar = nullptr;
  // Found at the first counted run (BodyContained): whether the lone body is contained, and
  // the variables it reads and writes, whose read hooks each run then tests.
  signed char FContained = -1;
  std::vector<const TksCustomVariable*> FBodyVars;
};

class TksTryStmt : public TksStatement {
public:
  TksTryStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos);
  void Execute() override;
  bool FIsExcept = false;
  std::unique_ptr<TksStatement> FExceptStmt;
};

class TksBreakStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  void Execute() override;
};
class TksContinueStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  void Execute() override;
};
class TksExitStmt : public TksStatement {
public:
  TksExitStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos)
      : TksStatement(AProgram, UnitName, SourcePos) {
    FIsExit = true;
  }
  void Execute() override;
  bool AlwaysStops() const override { return true; }
};
// "return X": an assignment to Result of the kind Assign (any of the forms above), then the
// exit, in one statement. It runs as the two did in a list: the exit (with its own line
// notice) only when the assignment left every stop flag clear.
template <class Assign>
class TksReturnStmt final : public Assign {
public:
  using Assign::Assign;
  void Execute() override;
  bool AlwaysStops() const override { return true; }
};
extern template class TksReturnStmt<TksAssignmentStmt>;
extern template class TksReturnStmt<TksAssignPlusStmt>;
extern template class TksReturnStmt<TksAssignMinusStmt>;
extern template class TksReturnStmt<TksAssignMulStmt>;
extern template class TksReturnStmt<TksAssignDivStmt>;

class TksWithStmt : public TksStatement {
public:
  using TksStatement::TksStatement;
  ~TksWithStmt() override;
  void Execute() override;
  TksDesignator* FDesignator = nullptr;
  TksCustomVariable* FVariable = nullptr;
};
