// ks_iilparser_p.h - shared by the walker and the compiler of TksILParser only.
//
// A grammar document is read once per language and kept as a graph of nodes with their
// attributes lower-cased and rule references bound, so that a compile neither re-reads the
// document nor searches the rules by name.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "script/ks_iilparser.h"
#include "script/ks_isyntaxtree.h"

enum TksGrammarKind {
  gkRule, gkChar, gkKeyword, gkIdent, gkNumber, gkString, gkVQString, gkEOL, gkSequence,
  gkSwitch, gkOptionalSwitch, gkOptional, gkLoop, gkOptionalLoop, gkRuleRef
};

struct TksGrammarNode {
  TksGrammarKind Kind = gkRule;
  String Name;        // element name as written (a rule's name, or the referenced rule's)
  String Text;        // `text`, lower-cased (token text or loop separator)
  bool HasText = false;
  String Node;        // `node`, lower-cased
  bool NodeIsUses = false;  // Node is "uses": the units it names are read in its place
  bool NodeIsExpr = false;  // Node is "expr": it keeps its end position too
  TksNodeName NodeId = nnOther;  // ksNodeNameOf(Node)
  String Add;         // `add`
  TksNodeName AddId = nnOther;  // ksNodeNameOf(Add)
  String AddText;     // `addtext`
  bool HasAddText = false;
  String ErrText;     // the message of `err`
  bool HasErr = false;
  bool Term = false;
  bool NoSkip = false;   // char with skip "0"
  bool LoopSkip = false; // loop with skip "1"
  TksGrammarNode* Ref = nullptr;  // the rule a reference names, bound once
  // A reference with nothing of its own (no node, addition, error or parts): walking it is
  // walking its rule one level deeper.
  bool PlainRef = false;
  // A rule with nothing of its own and one part that gives the position back when it fails
  // (anything but a loop): walking it is walking that part one level deeper, once the rule's
  // start has counted as read for the error position.
  bool Wrapper = false;
  // The element that following plain references and wrappers from here comes to, and the
  // levels entered on the way, this element's and the end's included (0: the references run in
  // a cycle). ChainWrapper: a wrapper is passed on the way. ChainFirst, ChainFirstOther: the
  // characters that every element on the way that can be passed over (ChainCanSkip: there is
  // one) can start with; where the next token starts with one of them, the whole way is
  // entered at once.
  const TksGrammarNode* ChainEnd = nullptr;
  int ChainLevels = 0;
  bool ChainWrapper = false;
  bool ChainCanSkip = false;
  bool ChainFirstOther = true;
  std::bitset<128> ChainFirst;
  // A token element with no node and no parts: walked without a frame of its own.
  bool Leaf = false;
  std::vector<TksGrammarNode*> Children;
  // The parts the walk enters: the children, except in a folded grammar, where bare children
  // give way to their parts and references that only add an error to their rule carrying it, as
  // copies that enter the levels skipped (see TksPartFolder).
  std::vector<const TksGrammarNode*> Walked;
  uint32_t WalkedCount = 0;  // Walked.size(), kept where the walker reads it with the node
  // A copy folded into an element: the levels of the bare rules skipped (entered with it), and
  // whether it begins such a rule, whose start then counts as read. ChainLevels and
  // ChainWrapper include these.
  uint16_t FoldLevels = 0;
  bool CountsStart = false;
  // Lookahead: when CanSkip, the element fails without recording an error unless the next
  // token starts with a character of First (FirstOther: any character past 127), so an
  // alternative can be passed over without entering it. FirstDepth is how many elements deep
  // the walk would go before failing, which the nesting limit needs; FirstEnters, whether it
  // would enter a rule or sequence on the way.
  bool CanSkip = false;
  // As CanSkip, for a switch's children only: leading optional parts counted in First.
  bool PickSkip = false;
  // An optional part or loop whose first child can be passed over: where that child cannot
  // start, the element matches empty text without being walked.
  bool OptionalFirstCanSkip = false;
  // For such an element, its first child's First, FirstOther and FirstDepth, and whether
  // passing it over counts its start as read (the child's FirstEnters, or a folded copy's
  // CountsStart): kept with the element, which the walk reads anyway.
  bool SkipCounts = false;
  bool SkipFirstOther = false;
  int SkipDepth = 0;
  std::bitset<128> SkipFirst;
  bool FirstOther = false;
  bool FirstEnters = false;
  int FirstDepth = 0;
  std::bitset<128> First;
  // As First where the next token is a reserved word: an identifier cannot start there. And
  // where it is not: a keyword that is a reserved word cannot.
  std::bitset<128> FirstKeyword;
  std::bitset<128> FirstPlain;
  // Switches: the children worth trying for each class of next token (0-127: starting with that
  // character, not a reserved word; 128: with any other; 129 + C: a reserved word starting with
  // the ASCII character C), in order. Touch marks a child passed over that still counts its
  // start for the error position. Valid while the walk is at least PickDepth elements above the nesting
  // limit; PickLists is empty when no child can be passed over.
  struct TPick {
    uint32_t Index;
    bool Touch;
    // Not 0: the child is a sequence of this class's character and then Second without blanks
    // between, which fails, as walking it would, unless Second follows (see TksWalker::NextPick).
    Char Second;
    bool operator==(const TPick& O) const { return Index == O.Index && Touch == O.Touch && Second == O.Second; }
  };
  std::vector<std::vector<TPick>> PickLists;
  std::array<uint16_t, 129 + 128> PickOf{};
  // The characters whose pick list differs when the word they start is reserved.
  std::bitset<128> KeywordPicks;
  int PickDepth = 0;
  // In a folded grammar, a switch without an error of its own whose pick list enters at most
  // one child, which gives the position back when it fails: the switch matches and fails as
  // that child does, so the child is walked in its place, the switch's level entered with it.
  // Per pick list: whether it is such a list; the pairs of characters tried first by their
  // second (Seconds: that character and its sequence, which then matches); the child entered
  // where none is (null: the switch fails); whether the switch's start counts as read
  // (children passed over that count it). DirectPicks: there is such a list.
  struct TDirect {
    bool Direct = false;
    bool Touch = false;
    std::vector<std::pair<Char, const TksGrammarNode*>> Seconds;
    const TksGrammarNode* Child = nullptr;
  };
  std::vector<TDirect> PickDirect;
  bool DirectPicks = false;
};

struct TksGrammar {
  String Name;
  String Source;  // the grammar text it was built from
  TksXMLDocument Doc;
  std::vector<std::unique_ptr<TksGrammarNode>> Nodes;
  TksGrammarNode* Program = nullptr;
  TksXMLItem* Types = nullptr;
  // The same types section as program-tree nodes, which every compiled tree shares.
  TksSyntaxTree TypesTree;
  TksSyntaxNode* TypesNode = nullptr;
  // Settings of the `parser` section, lower-cased name and text, in document order.
  std::vector<std::pair<String, String>> Settings;
  std::vector<String> Keywords;
  // The `requireeof` setting: text left after the start rule is an error with this message
  // (the error it names, else "Syntax error"). Empty when the grammar allows trailing text.
  String TrailingTextError;
  // Whether bare rules are folded into the elements holding them (TksGrammarNode::Walked), and
  // for such a grammar the same grammar as written, made when first asked for.
  bool Folded = false;
  mutable std::once_flag AsWrittenOnce;
  mutable std::shared_ptr<const TksGrammar> AsWritten;
};

// The grammar of a language as written: G, or its unfolded twin.
const TksGrammar& ksGrammarAsWritten(const TksGrammar& G);

// The grammar of a language, built on first use and kept for the process.
std::shared_ptr<const TksGrammar> ksGetGrammar(const String& LangName);
