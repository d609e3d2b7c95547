// ks_isyntaxtree.cpp - the program tree's nodes, its blocks and its saved (XML) form.
#include "script/ks_isyntaxtree.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "script/ks_itools.h"
#include "script/ks_xml.h"

// TksSyntaxNode holds only views, points, pointers and flags, so this holds; a member that owned
// memory would fail to compile here instead of leaking when the tree drops its blocks.
static_assert(std::is_trivially_destructible_v<TksSyntaxNode>,
              "nodes are freed with their blocks, without running destructors");

namespace {

// Pieces over a quarter of this (16384 bytes) get their own allocation, so switching to a fresh
// block abandons fewer than 16384 bytes of the old one.
constexpr size_t kBlockSize = 64 * 1024;

// Full-size blocks a thread's freed trees leave for its next tree. Without them each compile
// hands its blocks back to the general heap at the end, the heap's top is trimmed, and the next
// compile faults the same pages in again, which costs more than building the tree. At most
// kSpareBlocks are kept per thread; they are freed when the thread ends.
constexpr size_t kSpareBlocks = 64;
// A tree destroyed during thread exit after tSpare has gone would otherwise push into a destroyed
// vector; with the flag set, LeaveBlocks keeps nothing and the tree's own vector frees its blocks.
thread_local bool tSpareGone = false;  // the thread's list is destroyed: free blocks at once
// Owns the kept blocks. Its destructor sets the flag first, and the blocks are freed afterwards
// with the vector member.
struct TSpareBlocks {
  std::vector<std::unique_ptr<char[]>> Blocks;
  ~TSpareBlocks() { tSpareGone = true; }
};
thread_local TSpareBlocks tSpare;

// Takes the most recently left block first (last in, first out), and allocates only when the
// thread has none to spare.
std::unique_ptr<char[]> TakeBlock() {
  if (!tSpareGone && !tSpare.Blocks.empty()) {
    std::unique_ptr<char[]> Block = std::move(tSpare.Blocks.back());
    tSpare.Blocks.pop_back();
    return Block;
  }
  return std::unique_ptr<char[]>(new char[kBlockSize]);  // not zero-filled: every piece is written
}

// Each moved block leaves a null pointer in Blocks. Any block not moved is freed when the tree's
// FBlocks is destroyed. For example, with 60 spares kept and a tree of 10 blocks, 4 are kept and 6
// are freed.
void LeaveBlocks(std::vector<std::unique_ptr<char[]>>& Blocks) {
  if (tSpareGone) return;
  for (auto& Block : Blocks) {
    // The spare count only grows in this loop, so once the limit is reached no later block can
    // fit.
    if (tSpare.Blocks.size() >= kSpareBlocks) break;
    tSpare.Blocks.push_back(std::move(Block));
  }
}

// Appends name="value", the value escaped, after a blank when Out holds attributes already.
void AppendAttr(String& Out, std::u16string_view Name, std::u16string_view Value) {
  if (!Out.empty()) Out += u' ';
  Out += Name;
  Out += u"=\"";
  // Most values need no escaping, so they are appended directly, without building a String and
  // calling ksStrToXML.
  bool Plain = true;
  for (Char C : Value)
    if (C == u'\n' || C == u'\r' || C == u'"' || C == u'&' || C == u'<' || C == u'>') Plain = false;
  if (Plain) Out += Value;
  else Out += ksStrToXML(String(Value));
  Out += u'"';
}

// Positions are written by ksAppendLineColumn without the escape scan that AppendAttr does.
void AppendPointAttr(String& Out, std::u16string_view Name, TksPoint Pt) {
  if (!Out.empty()) Out += u' ';
  Out += Name;
  Out += u"=\"";
  ksAppendLineColumn(Out, Pt);
  Out += u'"';
}

String PointText(TksPoint Pt) { return Pt.Y ? ksLineColumnText(Pt) : String(); }

struct TNameEntry {
  std::u16string_view Text;
  TksNodeName Id;
};
// Entries must stay grouped by first letter and written in lower case. ksNodeNameOf compares from
// the second character on and relies on the letter's range for the first, so an entry outside its
// letter's group could be matched by a name that starts with a different letter.
constexpr TNameEntry kNames[] = {
    {u"addr", nnAddr}, {u"array", nnArray}, {u"assignstmt", nnAssignStmt}, {u"break", nnBreak},
    {u"callstmt", nnCallStmt}, {u"caseselector", nnCaseSelector}, {u"casestmt", nnCaseStmt},
    {u"compoundstmt", nnCompoundStmt}, {u"const", nnConst}, {u"continue", nnContinue},
    {u"cppforstmt", nnCppForStmt}, {u"delete", nnDelete}, {u"dim", nnDim}, {u"downto", nnDownto},
    {u"dsgn", nnDsgn}, {u"elsestmt", nnElseStmt}, {u"exceptstmt", nnExceptStmt}, {u"exit", nnExit},
    {u"expr", nnExpr}, {u"finallystmt", nnFinallyStmt}, {u"forstmt", nnForStmt},
    {u"function", nnFunction}, {u"ident", nnIdent}, {u"ifstmt", nnIfStmt}, {u"init", nnInit},
    {u"inverse", nnInverse}, {u"modificator", nnModificator}, {u"name", nnName}, {u"new", nnNew},
    {u"node", nnNode}, {u"number", nnNumber}, {u"op", nnOp}, {u"parameters", nnParameters},
    {u"procedure", nnProcedure}, {u"range", nnRange}, {u"repeatstmt", nnRepeatStmt},
    {u"return", nnReturn}, {u"set", nnSet}, {u"string", nnString}, {u"thenstmt", nnThenStmt},
    {u"trystmt", nnTryStmt}, {u"type", nnType}, {u"types", nnTypes}, {u"uses", nnUses},
    {u"var", nnVar}, {u"varparam", nnVarParam}, {u"varparams", nnVarParams},
    {u"vbforstmt", nnVbForStmt}, {u"whilestmt", nnWhileStmt}, {u"with", nnWith}};
// The length of the longest names, "compoundstmt" and "caseselector". A longer name added to
// kNames would never be found unless this grows with it.
constexpr size_t kLongestName = 12;

// The names in kNames starting with each letter: [first, end) indices, worked out once.
struct TNameRanges {
  // Index bytes cap kNames at 255 entries. A letter that starts no name keeps From == To == 0,
  // which gives an empty loop.
  unsigned char From[26] = {}, To[26] = {};
  constexpr TNameRanges() {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      int L = kNames[i].Text[0] - u'a';
      // The first name seen with this letter opens its range; each later one moves the end past
      // itself.
      if (From[L] == To[L]) From[L] = static_cast<unsigned char>(i);
      To[L] = static_cast<unsigned char>(i + 1);
    }
  }
};
constexpr TNameRanges kNameRanges;

// Lower-cased as ksSameText compares: a character matches a name's letter when its upper
// case is that letter's. 0 for a character no name holds.
Char NameChar(Char C) {
  // A non-ASCII character counts only if its upper case is ASCII; otherwise it becomes 0, which no
  // name letter equals. For example, 'S' (83) becomes 's' (115).
  if (C >= 128) C = ksUpChar(C);
  if (C >= 128) return 0;
  return C >= u'A' && C <= u'Z' ? static_cast<Char>(C + 32) : C;
}

}  // namespace

TksNodeName ksNodeNameOf(std::u16string_view Name) {
  // Empty names and names longer than any entry cannot match, so they are rejected before any
  // lookup.
  if (Name.empty() || Name.size() > kLongestName) return nnOther;
  Char First = NameChar(Name[0]);
  // Also keeps L inside the 26 range slots.
  if (First < u'a' || First > u'z') return nnOther;
  const int L = First - u'a';
  for (size_t e = kNameRanges.From[L]; e < kNameRanges.To[L]; ++e) {
    const std::u16string_view T = kNames[e].Text;
    // Comparing lengths first skips most candidates without looking at any characters.
    if (T.size() != Name.size()) continue;
    // Index 0 is skipped because the range chosen by the first letter already matched it.
    size_t i = 1;
    while (i < T.size() && NameChar(Name[i]) == T[i]) ++i;
    if (i == T.size()) return kNames[e].Id;
  }
  return nnOther;
}

// ---------------------------------------------------------------------------------------------
// TksSyntaxNode

void TksSyntaxNode::ChildOutOfRange() { throw std::out_of_range("syntax node child"); }

// A linear scan that returns the first match, so with duplicate names the earlier child wins.
int TksSyntaxNode::Find(std::u16string_view AName) const {
  for (int i = 0; i < FCount; ++i)
    if (ksSameText(FItems[i]->FName, AName)) return i;
  return -1;
}

// A copied node parses its attribute text on every call. A built node knows only text, pos and
// pos1, so any other name (for example "unit") gives empty for it.
String TksSyntaxNode::Prop(std::u16string_view AName) const {
  if (!FBuilt) return ksXMLProp(FText, AName);
  // FHasText separates a text that is present but empty from no text at all, and both give an
  // empty String here.
  if (ksSameText(AName, u"text")) return FHasText ? String(FText) : String();
  if (ksSameText(AName, u"pos")) return PointText(FPos);
  if (ksSameText(AName, u"pos1")) return PointText(FPos1);
  return String();
}

String TksSyntaxNode::Text() const {
  if (!FBuilt) return ksXMLProp(FText, u"text");
  return FHasText ? String(FText) : String();
}

// Reports the attribute itself, so a present but empty "text" counts.
bool TksSyntaxNode::HasText() const { return FBuilt ? FHasText : ksXMLPropExists(FText, u"text"); }

String TksSyntaxNode::Pos() const { return FBuilt ? PointText(FPos) : ksXMLProp(FText, u"pos"); }

// Reached through HasPos only for copied nodes, and true only when "pos" has a non-empty value.
bool TksSyntaxNode::HasRawPos() const { return !ksXMLProp(FText, u"pos").empty(); }

TksPoint TksSyntaxNode::RawStartPoint() const { return PositionToPoint(ksXMLProp(FText, u"pos")); }

bool TksSyntaxNode::HasRawEndPoint() const { return !ksXMLProp(FText, u"pos1").empty(); }

TksPoint TksSyntaxNode::RawEndPoint() const { return PositionToPoint(ksXMLProp(FText, u"pos1")); }

// ---------------------------------------------------------------------------------------------
// TksSyntaxTree

TksSyntaxTree::TksSyntaxTree() = default;
// Full blocks go to the thread's spare list, up to its limit. Large pieces and any blocks left
// behind are freed by their vectors.
TksSyntaxTree::~TksSyntaxTree() { LeaveBlocks(FBlocks); }

// Called from Allocate when the rounded size exceeds FLeft. For example, with 100 bytes left and
// 200 asked for, a new block starts and those 100 bytes stay unused until the tree ends.
void* TksSyntaxTree::AllocateFresh(size_t Bytes) {
  if (Bytes > kBlockSize / 4) {
    // A large piece gets a block of its own, so the current block's rest is not wasted.
    FLargePieces.emplace_back(new char[Bytes]);
    return FLargePieces.back().get();
  }
  FBlocks.push_back(TakeBlock());
  FNext = FBlocks.back().get();
  FLeft = kBlockSize;
  void* P = FNext;
  FNext += Bytes;
  FLeft -= Bytes;
  return P;
}

// An empty view needs no storage. The copy lives as long as the tree, with no separate free.
std::u16string_view TksSyntaxTree::Keep(std::u16string_view S) {
  if (S.empty()) return {};
  auto* P = static_cast<Char*>(Allocate(S.size() * sizeof(Char)));
  std::memcpy(P, S.data(), S.size() * sizeof(Char));
  return {P, S.size()};
}

// A 64-slot cache keyed by the text's address. The shifts drop low address bits that alignment
// makes alike. A collision only overwrites the slot, and a later name at that address is looked up
// again.
TksNodeName TksSyntaxTree::NameIdOf(std::u16string_view Name) {
  const auto At = reinterpret_cast<std::uintptr_t>(Name.data());
  TNameSeen& Seen = FNamesSeen[((At >> 4) ^ (At >> 10)) % std::size(FNamesSeen)];
  if (Seen.Data != Name.data() || Seen.Size != Name.size()) Seen = {Name.data(), Name.size(), ksNodeNameOf(Name)};
  return Seen.Id;
}

TksSyntaxNode* TksSyntaxTree::NewNode(std::u16string_view Name) {
  auto* N = new (Allocate(sizeof(TksSyntaxNode))) TksSyntaxNode;
  N->FName = Name;
  N->FNameId = NameIdOf(Name);
  return N;
}

TksSyntaxNode* TksSyntaxTree::NewRawNode(std::u16string_view Name, std::u16string_view Attributes) {
  // Name and attributes are copied into the blocks, so the node no longer depends on the XML
  // item's storage.
  TksSyntaxNode* N = NewNode(Keep(Name));
  N->FText = Keep(Attributes);
  // Clearing FBuilt makes the accessors parse FText as attribute text instead of reading FPos and
  // FPos1.
  N->FBuilt = false;
  return N;
}

void TksSyntaxTree::SetChildren(TksSyntaxNode* N, TksSyntaxNode* const* First, size_t Count) {
  // A childless node gets no array, and FItems stays null.
  if (!Count) {
    N->FItems = nullptr;
    N->FCount = 0;
    return;
  }
  // Any previous array stays in the blocks, unused, until the tree is destroyed.
  auto** Items = static_cast<TksSyntaxNode**>(Allocate(Count * sizeof(TksSyntaxNode*)));
  CopyChildren(Items, First, Count);
  N->FItems = Items;
  N->FCount = static_cast<int>(Count);
}

void TksSyntaxTree::InsertChild(TksSyntaxNode* N, int Index, TksSyntaxNode* Child) {
  // Copies the children, inserts into the copy and stores a new array, so every insertion uses
  // fresh block space. Index must lie in 0..Count.
  std::vector<TksSyntaxNode*> Items(N->FItems, N->FItems + N->FCount);
  Items.insert(Items.begin() + Index, Child);
  SetChildren(N, Items.data(), Items.size());
}

TksSyntaxNode* TksSyntaxTree::FromXML(const TksXMLItem* X) {
  TksSyntaxNode* N = NewRawNode(X->Name(), X->Text());
  std::vector<TksSyntaxNode*> Items;
  Items.reserve(static_cast<size_t>(X->Count()));
  // Children are built depth-first before the parent's array is set, so the recursion is as deep
  // as the XML nesting.
  for (int i = 0; i < X->Count(); ++i) Items.push_back(FromXML(X->Items(i)));
  SetChildren(N, Items.data(), Items.size());
  return N;
}

String TksSyntaxTree::AttributeText(const TksSyntaxNode* N) {
  // A copied node's attribute text is written back unchanged.
  if (!N->FBuilt) return String(N->FText);
  String A;
  // Built nodes write text, pos and pos1 in that order, and only those that are present.
  if (N->FHasText) AppendAttr(A, u"text", N->FText);
  if (N->FPos.Y) AppendPointAttr(A, u"pos", N->FPos);
  if (N->FPos1.Y) AppendPointAttr(A, u"pos1", N->FPos1);
  return A;
}

std::unique_ptr<TksXMLItem> TksSyntaxTree::ToXML(const TksSyntaxNode* N) {
  auto X = std::make_unique<TksXMLItem>();
  X->SetName(String(N->FName));
  X->SetText(AttributeText(N));
  X->ReserveItems(static_cast<size_t>(N->FCount));
  // Each child's XML item is released from its unique_ptr and handed to X through AddItem.
  for (int i = 0; i < N->FCount; ++i) X->AddItem(ToXML(N->FItems[i]).release());
  return X;
}
