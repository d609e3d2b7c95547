// ks_isyntaxtree.h - the program tree: what the grammar walker builds and the compiler reads.
//
// Nodes, their child lists and their texts live in blocks the tree owns, freed with the tree in
// one step. A node the walker builds keeps its attributes parsed: the token text as it reads,
// the source positions as line and column. A node copied from the saved form (XML) keeps its
// raw attribute text instead and answers the same questions from it, exactly as the XML element
// would. The tree converts to that form and back.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"
#include "script/ks_iparser.h"

class TksXMLItem;

// The element names the compiler tells apart, one byte each (nnOther: any other name). A
// node's name is looked up once, ignoring case as ksSameText does.
enum TksNodeName : unsigned char {
  nnOther, nnAddr, nnArray, nnAssignStmt, nnBreak, nnCallStmt, nnCaseSelector, nnCaseStmt,
  nnCompoundStmt, nnConst, nnContinue, nnCppForStmt, nnDelete, nnDim, nnDownto, nnDsgn,
  nnElseStmt, nnExceptStmt, nnExit, nnExpr, nnFinallyStmt, nnForStmt, nnFunction, nnIdent,
  nnIfStmt, nnInit, nnInverse, nnModificator, nnName, nnNew, nnNode, nnNumber, nnOp,
  nnParameters, nnProcedure, nnRange, nnRepeatStmt, nnReturn, nnSet, nnString, nnThenStmt,
  nnTryStmt, nnType, nnTypes, nnUses, nnVar, nnVarParam, nnVarParams, nnVbForStmt, nnWhileStmt,
  nnWith, nnUnknown  // not looked up yet
};

// The name's id; nnOther when the compiler has no use for it.
TksNodeName ksNodeNameOf(std::u16string_view Name);

class TksSyntaxNode {
public:
  std::u16string_view Name() const { return FName; }
  TksNodeName NameId() const {
    if (FNameId == nnUnknown) FNameId = ksNodeNameOf(FName);
    return FNameId;
  }
  bool Is(TksNodeName Id) const { return NameId() == Id; }
  int Count() const { return FCount; }
  // Raises std::out_of_range past the end, as a saved tree may lack a child the compiler needs.
  TksSyntaxNode* Items(int Index) const {
    if (Index < 0 || Index >= FCount) [[unlikely]]
      ChildOutOfRange();
    return FItems[Index];
  }
  // The first child named AName, ignoring case; -1 when there is none.
  int Find(std::u16string_view AName) const;
  // The value of an attribute ("text", "pos", "pos1", "unit", ...); empty when absent.
  String Prop(std::u16string_view AName) const;
  String Text() const;
  // The text of a node the walker built, without a copy (empty when it has none).
  std::u16string_view BuiltText() const { return FBuilt ? FText : std::u16string_view(); }
  bool HasText() const;
  // The start position as "line:column"; empty when the node has none.
  String Pos() const;
  // Whether Pos() is not empty.
  bool HasPos() const { return FBuilt ? FPos.Y != 0 : HasRawPos(); }
  // The start and end positions (Y = line, X = column); Y is 0 when unknown.
  TksPoint StartPoint() const { return FBuilt ? FPos : RawStartPoint(); }
  TksPoint EndPoint() const { return FBuilt ? FPos1 : RawEndPoint(); }
  bool HasEndPoint() const { return FBuilt ? FPos1.Y != 0 : HasRawEndPoint(); }
  // Whether the walker built the node (its positions are numbers), rather than copied it from
  // the saved form (its positions are the attributes' texts, which may not be numbers).
  bool IsBuilt() const { return FBuilt; }

private:
  friend class TksSyntaxTree;

  bool HasRawPos() const;
  // The positions of a node copied from the saved form, read from its attributes.
  TksPoint RawStartPoint() const;
  TksPoint RawEndPoint() const;
  bool HasRawEndPoint() const;
  [[noreturn]] static void ChildOutOfRange();

  std::u16string_view FName;
  // A built node's "text" value, decoded; the raw attribute text of a node copied from the
  // saved form.
  std::u16string_view FText;
  TksPoint FPos;              // "pos" of a built node (Y = 0: none)
  TksPoint FPos1;             // "pos1" of a built node (Y = 0: none)
  TksSyntaxNode** FItems = nullptr;
  int FCount = 0;
  bool FBuilt = true;
  bool FHasText = false;
  mutable TksNodeName FNameId = nnUnknown;
};

class TksSyntaxTree {
public:
  TksSyntaxTree();
  ~TksSyntaxTree();
  TksSyntaxTree(const TksSyntaxTree&) = delete;
  TksSyntaxTree& operator=(const TksSyntaxTree&) = delete;

  TksSyntaxNode* Root() const { return FRoot; }
  void SetRoot(TksSyntaxNode* Value) { FRoot = Value; }
  // Keeps an object (a grammar) alive as long as the tree: node names may point into it.
  void KeepAlive(std::shared_ptr<const void> Owner) { FKeep.push_back(std::move(Owner)); }

  // A built node. Name must outlive the tree (a grammar's text, a literal, or Keep's copy).
  TksSyntaxNode* NewNode(std::u16string_view Name);
  // The same with the name's id known (ksNodeNameOf(Name)), as grammar elements work it out.
  TksSyntaxNode* NewNode(std::u16string_view Name, TksNodeName Id) {
    auto* N = new (Allocate(sizeof(TksSyntaxNode))) TksSyntaxNode;
    N->FName = Name;
    N->FNameId = Id;
    return N;
  }
  // The same with Count children copied from First, held right after the node in one piece.
  TksSyntaxNode* NewNode(std::u16string_view Name, TksNodeName Id, TksSyntaxNode* const* First, size_t Count) {
    static_assert(sizeof(TksSyntaxNode) % kPieceAlign == 0);
    void* Piece = Allocate(sizeof(TksSyntaxNode) + Count * sizeof(TksSyntaxNode*));
    auto* N = new (Piece) TksSyntaxNode;
    N->FName = Name;
    N->FNameId = Id;
    if (Count) {
      auto** Items = reinterpret_cast<TksSyntaxNode**>(static_cast<char*>(Piece) + sizeof(TksSyntaxNode));
      CopyChildren(Items, First, Count);
      N->FItems = Items;
      N->FCount = static_cast<int>(Count);
    }
    return N;
  }
  void SetText(TksSyntaxNode* N, std::u16string_view Text) {
    N->FText = Keep(Text);
    N->FHasText = true;
  }
  // Sets a text that outlives the tree without copying it.
  void SetStaticText(TksSyntaxNode* N, std::u16string_view Text) {
    N->FText = Text;
    N->FHasText = true;
  }
  static void SetPos(TksSyntaxNode* N, TksPoint Pos) { N->FPos = Pos; }
  static void SetPos1(TksSyntaxNode* N, TksPoint Pos) { N->FPos1 = Pos; }
  // A node with a raw attribute text, as the saved form writes it.
  TksSyntaxNode* NewRawNode(std::u16string_view Name, std::u16string_view Attributes);
  void SetChildren(TksSyntaxNode* N, TksSyntaxNode* const* First, size_t Count);
  void InsertChild(TksSyntaxNode* N, int Index, TksSyntaxNode* Child);
  // A copy of S in the tree's blocks.
  std::u16string_view Keep(std::u16string_view S);

  // Copies a saved element and its children into the tree.
  TksSyntaxNode* FromXML(const TksXMLItem* X);
  // The saved form of a node and its children, attributes written as the XML element holds them.
  static std::unique_ptr<TksXMLItem> ToXML(const TksSyntaxNode* N);
  // The raw attribute text of a node in the saved form.
  static String AttributeText(const TksSyntaxNode* N);

private:
  // Pieces are aligned for a node and a pointer: a whole word, not more.
  static constexpr size_t kPieceAlign = alignof(TksSyntaxNode*);
  static_assert(alignof(TksSyntaxNode) <= kPieceAlign && sizeof(TksSyntaxNode) <= 64);
  // A piece of the current block; a new block (or a piece of its own) only when it is full.
  void* Allocate(size_t Bytes) {
    Bytes = (Bytes + kPieceAlign - 1) & ~(kPieceAlign - 1);
    if (Bytes > FLeft) [[unlikely]]
      return AllocateFresh(Bytes);
    void* P = FNext;
    FNext += Bytes;
    FLeft -= Bytes;
    return P;
  }
  void* AllocateFresh(size_t Bytes);
  // Most elements have one to four children: copied without a call.
  static void CopyChildren(TksSyntaxNode** Items, TksSyntaxNode* const* First, size_t Count) {
    if (Count <= 4) {
      Items[0] = First[0];
      Items[Count - 1] = First[Count - 1];
      if (Count > 2) {
        Items[1] = First[1];
        Items[Count - 2] = First[Count - 2];
      }
    } else {
      std::memcpy(Items, First, Count * sizeof(TksSyntaxNode*));
    }
  }
  // The id of a name, remembered by where its text is: nodes of one grammar element share
  // their name's text, which outlives the tree, so a place seen before has the same text.
  TksNodeName NameIdOf(std::u16string_view Name);

  struct TNameSeen {
    const Char* Data = nullptr;
    size_t Size = 0;
    TksNodeName Id = nnOther;
  };
  TNameSeen FNamesSeen[64];

  std::vector<std::unique_ptr<char[]>> FBlocks;       // full-size blocks
  std::vector<std::unique_ptr<char[]>> FLargePieces;  // pieces too large for a block
  char* FNext = nullptr;
  size_t FLeft = 0;
  TksSyntaxNode* FRoot = nullptr;
  std::vector<std::shared_ptr<const void>> FKeep;
};
