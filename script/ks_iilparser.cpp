// ks_iilparser.cpp - TksILParser, first half: grammars, language selection and the walker that
// turns source text into the program tree.
#include "script/ks_iilparser.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "script/ks_iilparser_p.h"
#include "script/ks_ifastpaths.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_imessages.h"
#include "script/ks_itools.h"

// ---------------------------------------------------------------------------------------------
// Grammar graph

namespace {

TksGrammarKind KindOf(const String& LowName) {
  static const std::map<String, TksGrammarKind> Kinds = {
      {u"char", gkChar},         {u"keyword", gkKeyword},
      {u"ident", gkIdent},       {u"number", gkNumber},
      {u"string", gkString},     {u"vqstring", gkVQString},
      {u"eol", gkEOL},           {u"sequence", gkSequence},
      {u"switch", gkSwitch},     {u"optionalswitch", gkOptionalSwitch},
      {u"optional", gkOptional}, {u"loop", gkLoop},
      {u"optionalloop", gkOptionalLoop}};
  auto It = Kinds.find(LowName);
  return It == Kinds.end() ? gkRuleRef : It->second;
}

bool IsToken(TksGrammarKind K) {
  return K == gkChar || K == gkKeyword || K == gkIdent || K == gkNumber || K == gkString ||
         K == gkVQString || K == gkEOL;
}

class TksGrammarBuilder {
public:
  explicit TksGrammarBuilder(TksGrammar& G) : FG(G) {}

  void Build() {
    TksXMLItem* Root = FG.Doc.Root();
    TksXMLItem* Parser = Root->FindItem(u"parser");
    TksXMLItem* Keywords = Parser->FindItem(u"keywords");
    TksXMLItem* Errors = Parser->FindItem(u"errors");
    FErrors = Errors;
    for (int i = 0; i < Keywords->Count(); ++i) FG.Keywords.push_back(Keywords->Items(i)->Name());
    for (int i = 0; i < Parser->Count(); ++i) {
      TksXMLItem* S = Parser->Items(i);
      FG.Settings.emplace_back(ksLowerCase(S->Name()), S->Prop(u"text"));
      if (ksSameText(S->Name(), u"requireeof")) {
        int E = Errors->Find(S->Prop(u"text"));
        FG.TrailingTextError = E < 0 ? String(u"Syntax error") : Errors->Items(E)->Prop(u"text");
      }
    }
    FG.Types = Root->FindItem(u"types");
    FG.TypesNode = FG.Types ? FG.TypesTree.FromXML(FG.Types) : FG.TypesTree.NewNode(u"");
    // Rules first, so that references can be bound to them.
    for (int i = 0; i < Root->Count(); ++i) {
      TksXMLItem* R = Root->Items(i);
      auto* N = NewNode(R, gkRule);
      FRules.emplace(ksUpperCase(R->Name()), N);
      FRuleItems.push_back({R, N});
    }
    for (auto& [Item, Node] : FRuleItems) AddChildren(Item, Node);
    for (auto& N : FG.Nodes) {
      N->Walked.assign(N->Children.begin(), N->Children.end());
      N->WalkedCount = static_cast<uint32_t>(N->Walked.size());
      const bool Bare = N->Node.empty() && N->Add.empty() && !N->HasErr;
      N->PlainRef = Bare && N->Kind == gkRuleRef && N->Ref && N->Children.empty();
      N->Wrapper = Bare && N->Kind == gkRule && N->Children.size() == 1 &&
                   N->Children[0]->Kind != gkLoop;
      N->Leaf = IsToken(N->Kind) && N->Node.empty() && N->Children.empty();
    }
    auto It = FRules.find(u"PROGRAM");
    FG.Program = It == FRules.end() ? nullptr : It->second;
  }

private:
  TksGrammarNode* NewNode(TksXMLItem* X, TksGrammarKind Kind) {
    FG.Nodes.push_back(std::make_unique<TksGrammarNode>());
    TksGrammarNode* N = FG.Nodes.back().get();
    N->Kind = Kind;
    N->Name = X->Name();
    const String& T = X->Text();
    auto Has = [&](const char16_t* A) { return !T.empty() && X->PropExists(A); };
    N->HasText = Has(u"text");
    if (N->HasText) N->Text = ksLowerCase(X->Prop(u"text"));
    if (Has(u"node")) N->Node = ksLowerCase(X->Prop(u"node"));
    N->NodeIsUses = N->Node == u"uses";
    N->NodeIsExpr = N->Node == u"expr";
    N->NodeId = ksNodeNameOf(N->Node);
    if (Has(u"add")) N->Add = X->Prop(u"add");
    N->AddId = ksNodeNameOf(N->Add);
    N->HasAddText = Has(u"addtext");
    if (N->HasAddText) N->AddText = X->Prop(u"addtext");
    N->HasErr = Has(u"err");
    if (N->HasErr) {
      int E = FErrors->Find(X->Prop(u"err"));
      N->ErrText = E < 0 ? String() : FErrors->Items(E)->Prop(u"text");
    }
    N->Term = Has(u"term") && X->Prop(u"term") == u"1";
    String Skip = Has(u"skip") ? X->Prop(u"skip") : String();
    N->NoSkip = Kind == gkChar && Skip == u"0";
    N->LoopSkip = Skip == u"1";
    return N;
  }

  void AddChildren(TksXMLItem* X, TksGrammarNode* N) {
    for (int i = 0; i < X->Count(); ++i) {
      TksXMLItem* C = X->Items(i);
      TksGrammarKind K = KindOf(ksLowerCase(C->Name()));
      TksGrammarNode* CN = NewNode(C, K);
      if (K == gkRuleRef) {
        auto It = FRules.find(ksUpperCase(C->Name()));
        if (It != FRules.end()) CN->Ref = It->second;
      }
      N->Children.push_back(CN);
      AddChildren(C, CN);
    }
  }

  TksGrammar& FG;
  TksXMLItem* FErrors = nullptr;
  std::map<String, TksGrammarNode*> FRules;
  std::vector<std::pair<TksXMLItem*, TksGrammarNode*>> FRuleItems;
};

// Sets a lexer up for a grammar: its reserved words and lexical settings.
void ConfigureLexer(TksParser& L, const TksGrammar& G) {
  for (const String& W : G.Keywords) L.AddKeyword(W);
  for (auto& [Name, Value] : G.Settings) {
    if (Name == u"identchars") L.ConstructCharset(Value);
    else if (Name == u"commentline1") L.SetCommentLine1(Value);
    else if (Name == u"commentline2") L.SetCommentLine2(Value);
    else if (Name == u"commentblock1") L.SetCommentBlock1(Value);
    else if (Name == u"commentblock2") L.SetCommentBlock2(Value);
    else if (Name == u"stringquotes") L.SetStringQuotes(Value);
    else if (Name == u"hexsequence") L.SetHexSequence(Value);
    else if (Name == u"specstrchar") { if (Value == u"1") L.SetSpecStrChar(true); }
    else if (Name == u"skipeol") { if (Value == u"0") L.SetSkipEOL(false); }
    else if (Name == u"skipchar") L.SetSkiPChar(Value);
    else if (Name == u"casesensitive") { if (Value == u"1") L.SetCaseSensitive(true); }
  }
}

// Works out, once per grammar, which elements can be passed over by the first character of the
// next token (TksGrammarNode::CanSkip). An element qualifies when it cannot match empty text,
// every character its first token can start with is known, and failing at that token records
// no error. Anything else (a rule reached again before its answer is known, a string read
// without skipping blanks, an optional part first) is entered as before.
// A switch also passes over children whose leading optional parts cannot start either (each
// would match empty text and the walk go on to the next part at the same place): PickSkip.
// Entering such an element checks nothing, as the check would mostly find that it can start.
class TksLookahead {
public:
  explicit TksLookahead(const TksParser& L) : FL(L) {}

  void Build(TksGrammar& G) {
    for (auto& N : G.Nodes) Info(N.get());
    for (auto& N : G.Nodes) {
      N->OptionalFirstCanSkip = (N->Kind == gkOptional || N->Kind == gkOptionalLoop) &&
                                !N->Children.empty() && N->Children[0]->CanSkip;
      if (!N->OptionalFirstCanSkip) continue;
      const TksGrammarNode* C = N->Children[0];
      N->SkipCounts = C->FirstEnters;
      N->SkipFirstOther = C->FirstOther;
      N->SkipDepth = C->FirstDepth;
      N->SkipFirst = C->First;
    }
    for (auto& N : G.Nodes)
      if (N->Kind == gkSwitch || N->Kind == gkOptionalSwitch) BuildPicks(*N);
    for (auto& N : G.Nodes) BuildChain(*N);
  }

private:
  struct TInfo {
    bool Known = false;
    bool Quiet = false;
    bool Enters = false;    // a rule or sequence is entered before the first token fails
    bool Nullable = false;  // matches empty text where none of First can start
    bool Extended = false;  // First includes a leading optional part's
    bool Other = false;
    int Depth = 0;
    std::bitset<128> First;
    std::bitset<128> FirstKeyword;  // First where the next token is a reserved word
    std::bitset<128> FirstPlain;    // First where it is not
  };
  static constexpr int kMaxDepth = 200;

  const TInfo& Info(TksGrammarNode* N) {
    auto [It, New] = FInfos.try_emplace(N);
    if (!New) return It->second.second ? It->second.first : FUnknown;  // busy: a cycle
    TInfo R = Compute(N);
    if (R.Depth > kMaxDepth) R.Known = false;
    // Only an identifier cannot be a reserved word: any other token starts as it would. Only a
    // keyword that is a reserved word needs one.
    if (N->Kind == gkChar || N->Kind == gkKeyword || N->Kind == gkNumber || N->Kind == gkString ||
        N->Kind == gkEOL)
      R.FirstKeyword = R.First;
    if (N->Kind == gkChar || N->Kind == gkKeyword || N->Kind == gkNumber || N->Kind == gkString ||
        N->Kind == gkEOL || N->Kind == gkIdent)
      R.FirstPlain = IsReservedKeyword(*N) ? std::bitset<128>() : R.First;
    N->PickSkip = R.Known && R.Quiet && !R.Nullable;
    N->CanSkip = N->PickSkip && !R.Extended;
    N->First = R.First;
    N->FirstKeyword = R.FirstKeyword;
    N->FirstPlain = R.FirstPlain;
    N->FirstOther = R.Other;
    N->FirstDepth = R.Depth;
    N->FirstEnters = R.Enters;
    auto& Slot = FInfos[N];
    Slot = {R, true};
    return Slot.first;
  }

  static void BuildChain(TksGrammarNode& N) {
    N.ChainFirst.set();
    const TksGrammarNode* E = &N;
    for (int Levels = 1; Levels <= kMaxDepth; ++Levels) {
      if (E->CanSkip) {
        N.ChainCanSkip = true;
        N.ChainFirst &= E->First;
        N.ChainFirstOther = N.ChainFirstOther && E->FirstOther;
      }
      if (E->PlainRef) {
        E = E->Ref;
      } else if (E->Wrapper) {
        N.ChainWrapper = true;
        E = E->Children[0];
      } else {
        N.ChainEnd = E;
        N.ChainLevels = Levels;
        return;
      }
    }
  }

  // A switch's children by next character: what the walk would enter, and the passed-over
  // children that still count their start; children that would fail silently are left out.
  static void BuildPicks(TksGrammarNode& S) {
    bool AnySkip = false;
    for (const TksGrammarNode* C : S.Children)
      if (C->PickSkip) {
        AnySkip = true;
        S.PickDepth = std::max(S.PickDepth, C->FirstDepth);
      }
    if (!AnySkip) return;
    // A switch has a few distinct lists: each class's is looked up among those made so far.
    std::vector<TksGrammarNode::TPick> Picks;
    for (int Class = 0; Class < static_cast<int>(S.PickOf.size()); ++Class) {
      Picks.clear();
      for (uint32_t i = 0; i < S.Children.size(); ++i) {
        const TksGrammarNode* C = S.Children[i];
        bool Starts = Class < 128    ? C->FirstPlain[Class]
                      : Class == 128 ? C->FirstOther
                                     : C->FirstKeyword[Class - 129];
        if (!C->PickSkip || Starts) Picks.push_back({i, false, Class < 128 ? SecondOf(*C, Char(Class)) : Char(0)});
        else if (C->FirstEnters) Picks.push_back({i, true, 0});
      }
      auto It = std::find(S.PickLists.begin(), S.PickLists.end(), Picks);
      if (It == S.PickLists.end()) It = S.PickLists.insert(It, Picks);
      S.PickOf[Class] = static_cast<uint16_t>(It - S.PickLists.begin());
    }
    for (int C = 0; C < 128; ++C) S.KeywordPicks[C] = S.PickOf[C] != S.PickOf[129 + C];
  }

  // The second character of a sequence that starts with two characters, the first First
  // (read after blanks) and the second right after it, neither writing anything nor recording
  // an error: where the second does not follow, walking the sequence only reads First, fails at
  // the second and puts the position back. 0 for any other element.
  static Char SecondOf(const TksGrammarNode& S, Char First) {
    auto IsChar = [](const TksGrammarNode* C) {
      return C->Leaf && C->Kind == gkChar && C->HasText && C->Text.size() == 1 && !C->HasErr;
    };
    if (S.Kind != gkSequence || !S.Node.empty() || !S.Add.empty() || S.HasErr || !S.PickSkip ||
        S.Children.size() < 2)
      return 0;
    const TksGrammarNode* A = S.Children[0];
    const TksGrammarNode* B = S.Children[1];
    if (!IsChar(A) || A->NoSkip || !A->Add.empty() || A->Text[0] != First) return 0;
    if (!IsChar(B) || !B->NoSkip) return 0;
    return B->Text[0];
  }

  static void AddChar(TInfo& I, Char C) {
    if (C < 128) I.First.set(C);
    else I.Other = true;
  }

  // A keyword whose text is a reserved word (in ASCII): only that reserved word matches it.
  bool IsReservedKeyword(const TksGrammarNode& N) const {
    if (N.Kind != gkKeyword || !N.HasText || N.Text.empty()) return false;
    for (Char C : N.Text)
      if (C >= 128) return false;
    return FL.IsKeyWord(N.Text);
  }

  TInfo Token(const TksGrammarNode* N) {
    TInfo I;
    I.Known = true;
    I.Quiet = !N->HasErr;
    I.Depth = 1;
    return I;
  }

  void AddIdentStarts(TInfo& I) {
    for (Char C = 1; C < 128; ++C)
      if (FL.IsIdentStart(C)) I.First.set(C);
    I.Other = true;
  }

  TInfo Compute(TksGrammarNode* N) {
    TInfo I = Token(N);
    switch (N->Kind) {
      case gkChar:
        if (!N->HasText) {
          for (Char C = 33; C <= 126; ++C)
            if (!std::isalnum(C)) I.First.set(C);
        } else if (N->Text.size() == 1) {
          AddChar(I, N->Text[0]);
        } else {
          return {};
        }
        return I;
      case gkKeyword:
        if (N->HasText && !N->Text.empty()) {
          Char C = N->Text[0];
          AddChar(I, C);
          if (C >= u'a' && C <= u'z') AddChar(I, static_cast<Char>(C - 32));
          if (C >= u'A' && C <= u'Z') AddChar(I, static_cast<Char>(C + 32));
          if (C >= 127) I.Other = true;
        } else {
          AddIdentStarts(I);
        }
        return I;
      case gkIdent: AddIdentStarts(I); return I;
      case gkNumber:
        for (Char C = u'0'; C <= u'9'; ++C) I.First.set(C);
        if (!FL.HexSequence().empty()) AddChar(I, FL.HexSequence()[0]);
        return I;
      case gkString:
        if (!FL.StringQuotes().empty()) AddChar(I, FL.StringQuotes()[0]);
        AddChar(I, u'#');
        return I;
      case gkEOL:
        AddChar(I, u'\r');
        AddChar(I, u'\n');
        return I;
      case gkRule:
      case gkSequence:
        // Entered, they write their add element (a sequence also its node) before their parts:
        // such an element leaves something behind even when its first token fails.
        if (!N->Add.empty() || (N->Kind == gkSequence && !N->Node.empty())) return {};
        I = Parts(N);
        I.Enters = true;
        return I;
      case gkLoop:
        return Then(N, N->Children.empty() ? nullptr : N->Children[0]);
      case gkRuleRef:
        return Then(N, N->Ref);
      case gkOptional:
      case gkOptionalLoop:
        // Passed over, as its first part fails, where that part cannot start.
        I = Then(N, N->Children.empty() ? nullptr : N->Children[0]);
        I.Nullable = I.Known;
        return I;
      case gkSwitch:
      case gkOptionalSwitch: {
        I.Nullable = N->Kind == gkOptionalSwitch;
        for (TksGrammarNode* C : N->Children) {
          const TInfo& CI = Info(C);
          if (!CI.Known || CI.Nullable) return {};
          I.First |= CI.First;
          I.FirstKeyword |= CI.FirstKeyword;
          I.FirstPlain |= CI.FirstPlain;
          I.Other = I.Other || CI.Other;
          I.Quiet = I.Quiet && CI.Quiet;
          I.Enters = I.Enters || CI.Enters;
          I.Extended = I.Extended || CI.Extended;
          I.Depth = std::max(I.Depth, CI.Depth + 1);
        }
        return I;
      }
      default:
        return {};  // may match empty text
    }
  }

  // An element that fails where its first part (First) fails.
  TInfo Then(const TksGrammarNode* N, TksGrammarNode* First) {
    if (!First) return {};
    TInfo I = Info(First);
    if (I.Nullable) return {};
    I.Quiet = I.Quiet && !N->HasErr;
    I.Depth += 1;
    return I;
  }

  // A rule or sequence: fails where its leading optional parts and the first part that cannot
  // match empty text all cannot start.
  TInfo Parts(const TksGrammarNode* N) {
    TInfo I = Token(N);
    for (TksGrammarNode* C : N->Children) {
      const TInfo& CI = Info(C);
      if (!CI.Known) return {};
      I.First |= CI.First;
      I.FirstKeyword |= CI.FirstKeyword;
      I.FirstPlain |= CI.FirstPlain;
      I.Other = I.Other || CI.Other;
      I.Quiet = I.Quiet && CI.Quiet;
      I.Enters = I.Enters || CI.Enters;
      I.Extended = I.Extended || CI.Extended || CI.Nullable;
      I.Depth = std::max(I.Depth, CI.Depth + 1);
      if (!CI.Nullable) return I;
    }
    return {};
  }

  const TksParser& FL;
  std::map<const TksGrammarNode*, std::pair<TInfo, bool>> FInfos;  // bool: done
  TInfo FUnknown;
};

// Folds a grammar: a rule or sequence walks, in place of a child with nothing of its own (a
// bare rule or sequence, or a plain reference to a bare rule), that child's parts. Such a child
// matches as its parts do one after another; where one fails, it fails and so does the element
// holding it, which puts the position back to its own start. A loop takes only bare children
// that fail at their start (AddToLoop); optional parts and switches keep their children whole.
// What the skipped child did on its own goes to copies of its parts: the levels it took, which
// the nesting limit counts, and its start counted as read, which its first part does. The
// lookahead stays as worked out for the elements as written, which their folded form walks the
// same.
class TksPartFolder {
public:
  explicit TksPartFolder(TksGrammar& G) : FG(G) {}

  void Build() {
    const size_t Written = FG.Nodes.size();
    for (size_t i = 0; i < Written; ++i) {
      TksGrammarNode* N = FG.Nodes[i].get();
      if (N->Kind == gkRule || N->Kind == gkSequence) {
        std::vector<const TksGrammarNode*> Parts;
        FOpen.assign(1, N);
        for (const TksGrammarNode* C : N->Children) Add(Parts, C, 0, false);
        N->Walked = std::move(Parts);
      } else if (N->Kind == gkLoop || N->Kind == gkOptionalLoop) {
        std::vector<const TksGrammarNode*> Parts;
        for (const TksGrammarNode* C : N->Children) AddToLoop(Parts, C);
        N->Walked = std::move(Parts);
      } else if (N->Kind == gkOptional) {
        for (const TksGrammarNode*& C : N->Walked)
          if (IsErrorRef(C)) C = ErrorRule(C, 0, false);
      }
    }
    for (auto& [Copy, Of] : FCopies) Copy->Walked = Of->Walked;
    for (auto& N : FG.Nodes) {
      N->WalkedCount = static_cast<uint32_t>(N->Walked.size());
      if (N->Kind == gkSwitch && !N->HasErr) DirectPicks(*N);
    }
  }

private:
  // Levels folded into one part at most.
  static constexpr int kMaxLevels = 64;

  // The bare rule or sequence whose parts C stands for, with the levels C and it take; null
  // where C is walked as it stands (a rule of one part is entered at once as it is).
  static const TksGrammarNode* BareBody(const TksGrammarNode* C, int& Levels) {
    const TksGrammarNode* B = C->PlainRef ? C->Ref : C;
    Levels = C->PlainRef ? 2 : 1;
    const bool Bare = (B->Kind == gkRule || B->Kind == gkSequence) && B->Node.empty() && B->Add.empty() &&
                      !B->HasErr && !B->Wrapper && !B->Children.empty();
    return Bare ? B : nullptr;
  }

  void Add(std::vector<const TksGrammarNode*>& Out, const TksGrammarNode* C, int Levels, bool CountsStart) {
    int More = 0;
    const TksGrammarNode* B = BareBody(C, More);
    if (B && Levels + More <= kMaxLevels && std::find(FOpen.begin(), FOpen.end(), B) == FOpen.end()) {
      FOpen.push_back(B);
      for (size_t i = 0; i < B->Children.size(); ++i) Add(Out, B->Children[i], Levels + More, i == 0);
      FOpen.pop_back();
      return;
    }
    if (IsErrorRef(C)) Out.push_back(ErrorRule(C, Levels, CountsStart));
    else Out.push_back(Levels ? Copy(C, Levels, CountsStart) : C);
  }

  // A loop goes on from where a failed part of its pass left the position: it takes the parts of
  // a bare child only where that child fails just where its first part fails, at its start (a
  // first part that gives the position back, the others never failing).
  void AddToLoop(std::vector<const TksGrammarNode*>& Out, const TksGrammarNode* C) {
    int Levels = 0;
    const TksGrammarNode* B = BareBody(C, Levels);
    if (!B || !FailsAtItsStart(*B)) {
      Out.push_back(IsErrorRef(C) ? ErrorRule(C, 0, false) : C);
      return;
    }
    for (size_t i = 0; i < B->Children.size(); ++i) {
      const TksGrammarNode* P = B->Children[i];
      Out.push_back(IsErrorRef(P) ? ErrorRule(P, Levels, i == 0) : Copy(P, Levels, i == 0));
    }
  }

  static bool FailsAtItsStart(const TksGrammarNode& B) {
    const TksGrammarNode* First = B.Children[0];
    if (!First->ChainLevels || First->ChainEnd->Kind == gkLoop) return false;
    for (size_t i = 1; i < B.Children.size(); ++i) {
      const TksGrammarKind K = B.Children[i]->Kind;
      if (K != gkOptional && K != gkOptionalLoop && K != gkOptionalSwitch) return false;
    }
    return true;
  }

  // A reference whose only own part is an error, to a rule without one: walked, it enters the
  // rule one level deeper and records its error where the rule fails, after the rule's own
  // failure (which records none). Its rule with that error, one level deeper, is walked the same
  // with one element less; it is always entered, as the reference is.
  static bool IsErrorRef(const TksGrammarNode* C) {
    return C->Kind == gkRuleRef && C->Ref && C->Ref->Kind == gkRule && !C->Ref->HasErr && C->HasErr &&
           C->Node.empty() && C->Add.empty() && C->Children.empty();
  }

  TksGrammarNode* ErrorRule(const TksGrammarNode* C, int Levels, bool CountsStart) {
    TksGrammarNode* N = Copy(C->Ref, Levels + 1, CountsStart);
    N->HasErr = true;
    N->ErrText = C->ErrText;
    N->Term = C->Term;
    N->Wrapper = false;
    N->CanSkip = N->PickSkip = N->ChainCanSkip = false;
    N->ChainEnd = N;
    N->ChainLevels = 1 + N->FoldLevels;
    N->ChainWrapper = CountsStart;
    return N;
  }

  // A switch's pick lists that enter at most one child, which gives the position back when it
  // fails: not a loop, which fails where its pass failed (the switch would then try its other
  // children). Pairs of characters tried by the second come first and, the second found, match
  // (two punctuation characters and nothing else). Children passed over that count the
  // switch's start as read do so before anything is entered: the furthest position read is a
  // maximum, and where they follow, what is entered counts it too unless it fails, as it reads a
  // token to match.
  static void DirectPicks(TksGrammarNode& S) {
    S.PickDirect.assign(S.PickLists.size(), {});
    for (size_t i = 0; i < S.PickLists.size(); ++i) {
      TksGrammarNode::TDirect D;
      const TksGrammarNode* C = nullptr;
      bool TouchAfter = false, Direct = true;
      for (const TksGrammarNode::TPick& P : S.PickLists[i]) {
        const TksGrammarNode* Child = S.Children[P.Index];
        if (P.Touch) {
          D.Touch = true;
          TouchAfter = TouchAfter || C || !D.Seconds.empty();
        } else if (C) {
          Direct = false;
        } else if (P.Second) {
          Direct = Direct && MatchesBySecond(*Child, P.Second);
          D.Seconds.emplace_back(P.Second, Child);
        } else {
          C = Child;
        }
      }
      if (!Direct || (TouchAfter && C && !C->PickSkip)) continue;
      if (C && (!C->ChainLevels || C->ChainEnd->Kind == gkLoop)) continue;
      D.Direct = true;
      D.Child = C;
      S.PickDirect[i] = std::move(D);
      S.DirectPicks = true;
    }
  }

  // A pair of characters that matches once its second follows its first.
  static bool MatchesBySecond(const TksGrammarNode& Pair, Char Second) {
    auto Punctuation = [](Char C) {
      return (C >= 33 && C <= 47) || (C >= 58 && C <= 64) || (C >= 91 && C <= 96) || (C >= 123 && C <= 126);
    };
    return Pair.Children.size() == 2 && Punctuation(Pair.Children[0]->Text[0]) && Punctuation(Second) &&
           Pair.Walked.size() == 2;
  }

  TksGrammarNode* Copy(const TksGrammarNode* C, int Levels, bool CountsStart) {
    FG.Nodes.push_back(std::make_unique<TksGrammarNode>(*C));
    TksGrammarNode* N = FG.Nodes.back().get();
    N->FoldLevels = static_cast<uint16_t>(Levels);
    N->CountsStart = CountsStart;
    if (N->ChainLevels) N->ChainLevels += Levels;
    N->ChainWrapper = N->ChainWrapper || CountsStart;
    N->SkipCounts = N->SkipCounts || CountsStart;
    FCopies.emplace_back(N, C);
    return N;
  }

  TksGrammar& FG;
  std::vector<const TksGrammarNode*> FOpen;  // the elements being folded, outermost first
  std::vector<std::pair<TksGrammarNode*, const TksGrammarNode*>> FCopies;
};

std::shared_ptr<TksGrammar> BuildGrammar(const String& LangName, const String& Source, bool Folded) {
  auto G = std::make_shared<TksGrammar>();
  G->Name = LangName;
  G->Source = Source;
  G->Doc.LoadFromString(StringToUtf8(Source));
  TksGrammarBuilder(*G).Build();
  TksParser Lexer;
  ConfigureLexer(Lexer, *G);
  TksLookahead(Lexer).Build(*G);
  if (Folded) TksPartFolder(*G).Build();
  G->Folded = Folded;
  return G;
}

// Whether two texts are equal, compared as bytes: a grammar's text is compared on every compile,
// and a byte compare runs many characters at a time.
bool SameText(const String& A, const String& B) {
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(Char)) == 0;
}

}  // namespace

std::shared_ptr<const TksGrammar> ksGetGrammar(const String& LangName) {
  static std::map<String, std::shared_ptr<TksGrammar>> Cache;
  const String& Source = LanguageGrammar(LangName);
  auto& Slot = Cache[ksUpperCase(LangName)];
  if (Slot && SameText(Slot->Source, Source)) return Slot;
  Slot = BuildGrammar(LangName, Source, true);
  return Slot;
}

const TksGrammar& ksGrammarAsWritten(const TksGrammar& G) {
  if (!G.Folded) return G;
  std::call_once(G.AsWrittenOnce, [&G] { G.AsWritten = BuildGrammar(G.Name, G.Source, false); });
  return *G.AsWritten;
}

// ---------------------------------------------------------------------------------------------
// TksILParser

TksILParser::TksILParser(TksScript* AProgram)
    : FOwnTree(std::make_unique<TksSyntaxTree>()),
      FTree(FOwnTree.get()),
      FParser(std::make_unique<TksParser>()),
      FProgram(AProgram) {}

TksILParser::~TksILParser() = default;

void TksILParser::SelectLanguage(const String& LangName) {
  FParser->Clear();
  FGrammar = ksGetGrammar(LangName);
  FTree->KeepAlive(FGrammar);
  FLangName = LangName;
  ConfigureLexer(*FParser, *FGrammar);
  for (auto& [Name, Value] : FGrammar->Settings)
    if (Name == u"declarevars" && Value == u"0") FNeedDeclareVars = false;
  if (FProgram && FProgram->ExtendedCharset())
    for (int C = 128; C < 256; ++C) FParser->IdentifierCharset().set(C);
}

// ---------------------------------------------------------------------------------------------
// The walker

// Grammar elements entered at once. Each nesting level of the source (a bracket, a begin ...
// end block) takes several; the limit keeps the program tree shallow enough for the compiler,
// which walks it recursively, and still allows source nested a few hundred levels deep.
constexpr int kMaxWalkDepth = 3000;
// The token text of an element that reads none.
constexpr std::u16string_view kNoToken;
const char16_t* const kNestingTooDeep = u"Nesting too deep";

struct TksWalker {
  TksILParser& P;
  TksParser& L;
  // The elements read so far that no enclosing element has taken yet, in source order. An
  // element that matches takes those read since it started as its children; one that fails
  // drops them.
  std::vector<TksSyntaxNode*> Items;
  TksSyntaxTree& Tree;
  String ErrText;
  String ErrPosText;
  bool ErrRecorded = false;
  bool ErrTerm = false;
  int Furthest = 1;
  int Depth = 0;
  // Set when the depth limit was reached: every element then fails at once, so the walk
  // unwinds without trying alternatives, and the compile reports this position.
  bool TooDeep = false;
  String TooDeepPos;
  // kMaxWalkDepth, then 0 once the limit is reached, so that one test on entering fails every
  // element from then on.
  int DepthLimit = kMaxWalkDepth;

  [[gnu::noinline]] void NoteTooDeep() {
    TooDeep = true;
    DepthLimit = 0;
    L.SkipSpaces();
    TooDeepPos = L.GetXYPosition();
  }
  // The character the next token starts with at source position PeekAt (0: not read yet).
  int PeekAt = 0;
  Char Next = 0;
  // The text of a token that is made rather than viewed in the source, kept until the next
  // token is read: the element that read it writes it first.
  String MadeToken;
  // Whether the token at ReservedAt is a reserved word (ReservedAt 0: not worked out yet).
  int ReservedAt = 0;
  bool NextReserved = false;
  // Set for a second walk that only finds what the text lacks: the last keyword or character
  // that failed at the furthest position (ExpectedAt) is ExpectedText (optional parts tried
  // there come before what the construct needs).
  bool NotingExpected = false;
  int ExpectedAt = 0;
  std::u16string_view ExpectedText;

  void NoteExpected(const TksGrammarNode* E) { NoteExpectedAt(E, L.Position()); }
  [[gnu::noinline]] void NoteExpectedAt(const TksGrammarNode* E, int At) {
    if ((E->Kind == gkKeyword || E->Kind == gkChar) && E->HasText && At >= ExpectedAt) {
      ExpectedAt = At;
      ExpectedText = E->Text;
    }
  }

  // Room for the frames of an ordinary program from the start, so that a short text (a report
  // expression) does not pay for the stack growing step by step.
  explicit TksWalker(TksILParser& AP) : P(AP), L(*AP.FParser), Tree(*AP.FTree) { GrowStack(); }
  TksWalker(const TksWalker&) = delete;
  TksWalker& operator=(const TksWalker&) = delete;

  // Elements of a failed alternative are dropped from the list; their memory goes with the
  // tree's blocks.
  void Truncate(size_t Mark) {
    if (Items.size() > Mark) Items.resize(Mark);
  }

  // A new element at source position At; the caller adds it where it belongs.
  TksSyntaxNode* NewItem(std::u16string_view Name, int At) { return Placed(Tree.NewNode(Name), At); }
  TksSyntaxNode* NewItem(std::u16string_view Name, TksNodeName Id, int At) {
    return Placed(Tree.NewNode(Name, Id), At);
  }
  TksSyntaxNode* Placed(TksSyntaxNode* X, int At) {
    TksSyntaxTree::SetPos(X, L.LineColumnOf(At));
    return X;
  }

  void RecordError(const TksGrammarNode* E, int Start) {
    if (E->HasErr && ErrText.empty()) RecordErrorAt(E, Start);
  }

  [[gnu::noinline]] void RecordErrorAt(const TksGrammarNode* E, int Start) {
    ErrText = E->ErrText;
    ErrRecorded = true;
    int Cur = L.Position();
    L.SetPosition(Start);
    L.SkipSpaces();
    ErrPosText = L.GetXYPosition();
    L.SetPosition(Cur);
    ErrTerm = E->Term;
  }

  bool TokenMatches(const TksGrammarNode* E, std::u16string_view Tok) const {
    if (Tok.empty()) return false;
    if (!E->HasText) return true;
    return L.CaseSensitive() ? Tok == E->Text : ksSameText(Tok, E->Text);
  }

  // Wraps the elements read since Mark into one element named by the grammar node.
  [[gnu::noinline]] void Emit(const TksGrammarNode* E, bool Result, int Start, size_t Mark) {
    if (E->NodeIsUses) {
      EmitUses(Mark);
      return;
    }
    if (!Result) {
      Truncate(Mark);
      return;
    }
    const int Cur = L.Position();
    TksSyntaxNode* X = Placed(Tree.NewNode(E->Node, E->NodeId, Items.data() + Mark, Items.size() - Mark),
                              L.TokenStartFrom(Start));
    if (E->NodeIsExpr) TksSyntaxTree::SetPos1(X, L.LineColumnOf(Cur));
    // X takes its children's place in the list.
    if (Items.size() == Mark) {
      Items.push_back(X);
    } else {
      Items[Mark] = X;
      Items.resize(Mark + 1);
    }
  }

  void EmitUses(size_t Mark) {
    std::vector<TksSyntaxNode*> Files(Items.begin() + static_cast<std::ptrdiff_t>(Mark), Items.end());
    Items.resize(Mark);
    for (auto It = Files.rbegin(); It != Files.rend(); ++It) {
      if (!(*It)->HasText()) continue;
      String V = (*It)->Text();
      if (V.size() >= 2) V = V.substr(1, V.size() - 2);
      size_t At = Mark;
      if (!P.LoadUnit(V, Items, At) && ErrText.empty()) {
        ErrText = P.FProgram->ErrorMsg();
        ErrPosText = P.FProgram->ErrorPos();
        ErrRecorded = true;
      }
    }
  }

  // Helpers of the walk's loop are kept out of line, so that their locals stay out of it.
  // A token element: reads the token into Tok and tells whether it matches. Tok views the
  // source text, or Own where the token's text is made.
  [[gnu::noinline]] bool ReadToken(const TksGrammarNode* E, std::u16string_view& Tok, String& Own) {
    return ReadTokenHere(E, Tok, Own);
  }
  // The same in the caller's body: the leaves, themselves out of line, read their token so.
  [[gnu::always_inline]] bool ReadTokenHere(const TksGrammarNode* E, std::u16string_view& Tok, String& Own) {
    switch (E->Kind) {
      case gkChar: {
        if (!E->NoSkip) L.SkipSpaces();
        // Punctuation has no case, so the lower-cased grammar text compares as it stands. The
        // token's text, viewed in the source, is made only where it is recorded.
        const Char C = L.GetPunctuation();
        if (!C || (E->HasText && !(E->Text.size() == 1 && E->Text[0] == C))) return false;
        if (!E->Add.empty()) Tok = L.Text().substr(static_cast<size_t>(L.Position() - 2), 1);
        return true;
      }
      case gkKeyword:
        // A keyword is compared where it stands; a recorded one is then copied as written.
        if (E->HasText && !E->Text.empty()) {
          if (!L.MatchWord(E->Text)) return false;
          if (!E->Add.empty())
            Tok = L.Text().substr(static_cast<size_t>(L.Position() - 1) - E->Text.size(), E->Text.size());
          return true;
        }
        Tok = L.ReadWord();
        break;
      case gkIdent: Tok = L.ReadIdent(); break;
      case gkNumber:
        // Read in place unless the language writes hex numbers with a prefix other than "$".
        if (const String& Hex = L.HexSequence(); !Hex.empty() && !(Hex.size() == 1 && Hex[0] == u'$'))
          return ReadMadeToken(E, Tok, Own);
        Tok = L.ReadNumber();
        break;
      default: return ReadMadeToken(E, Tok, Own);
    }
    return TokenMatches(E, Tok);
  }

  // The token elements whose text is made rather than viewed in the source (and end of line):
  // apart, so that the common tokens' reading keeps the few registers it needs.
  [[gnu::noinline]] bool ReadMadeToken(const TksGrammarNode* E, std::u16string_view& Tok, String& Own) {
    switch (E->Kind) {
      case gkNumber: Own = L.GetNumber(); break;
      case gkString: Own = L.GetString(); break;
      case gkVQString:
        Own = L.GetVQString();
        WriteVQString(Own);
        break;
      case gkEOL: return L.GetEOL();
      default: return false;
    }
    Tok = Own;
    return TokenMatches(E, Tok);
  }

  // A string in double quotes reads the value of that name: Get('...').
  [[gnu::noinline]] void WriteVQString(const String& Tok) {
    const int At = L.Position();
    TksSyntaxNode* Node = NewItem(u"node", At);
    Tree.SetStaticText(Node, u"Get");
    TksSyntaxNode* Str = NewItem(u"string", At);
    Tree.SetText(Str, u"'" + Tok + u"'");
    TksSyntaxNode* X = NewItem(u"expr", At);
    Tree.SetChildren(X, &Str, 1);
    TksSyntaxNode* D = NewItem(u"dsgn", At);
    TksSyntaxNode* const Parts[] = {Node, X};
    Tree.SetChildren(D, Parts, 2);
    Items.push_back(D);
  }

  // A token's text that views the source is kept as a view: the tree holds the source text.
  [[gnu::noinline]] void WriteAdd(const TksGrammarNode* E, std::u16string_view Tok) { WriteAddHere(E, Tok); }
  [[gnu::always_inline]] void WriteAddHere(const TksGrammarNode* E, std::u16string_view Tok) {
    TksSyntaxNode* X = NewItem(E->Add, E->AddId, L.Position());
    if (E->HasAddText) Tree.SetStaticText(X, E->AddText);
    else if (InSource(Tok)) Tree.SetStaticText(X, Tok);
    else Tree.SetText(X, Tok);
    Items.push_back(X);
  }

  bool InSource(std::u16string_view Tok) const {
    const auto From = reinterpret_cast<std::uintptr_t>(L.Text().data());
    const auto At = reinterpret_cast<std::uintptr_t>(Tok.data());
    return At >= From && At + Tok.size() * sizeof(Char) <= From + L.Text().size() * sizeof(Char);
  }

  // The walk keeps its own stack, one frame per element being walked: an element costs a frame
  // pushed and popped rather than nested calls, and deep source costs heap rather than the
  // thread's stack. An element's steps either walk one child next (the frame resumes with the
  // child's result) or end the element with its result.
  enum TPhase : uint8_t { phChildren, phRef, phPicks, phRest, phOptional, phLoop };
  // Plain data, so that room for frames is not filled in advance.
  struct TFrame {
    const TksGrammarNode* E;
    int Start;         // the source position where the element began
    int Levels;        // levels entered for it, plain references followed included
    size_t Mark;       // the size of Items then
    uint32_t Index;    // the next child (or, in phPicks, the next pick) to walk
    uint16_t List;     // switches: the pick list of the next character
    TPhase Phase;
    bool LastOk;         // loops: whether the last pass matched
    bool SecondStarted;  // loops: whether a second pass began
    int PassStart;       // loops: where the current pass began
    int AfterChildren;   // loops: where the last pass ended
  };
  static_assert(std::is_trivially_default_constructible_v<TFrame>);
  struct TStep {
    const TksGrammarNode* Next;  // the child to walk next; null: the element ends
    bool Result;
  };
  static TStep Call(const TksGrammarNode* C) { return {C, false}; }
  static TStep Done(bool Result) { return {nullptr, Result}; }
  // The frames are [Stack.data(), Top): pushing and popping move Top, and only a full stack
  // (checked on push) goes out of line to grow.
  std::unique_ptr<TFrame[]> Stack;
  TFrame* Top = nullptr;
  TFrame* StackEnd = nullptr;

  [[gnu::noinline]] void GrowStack() {
    const size_t Used = static_cast<size_t>(Top - Stack.get());
    const size_t Room = Stack ? static_cast<size_t>(StackEnd - Stack.get()) * 2 : 256;
    std::unique_ptr<TFrame[]> More(new TFrame[Room]);
    std::copy(Stack.get(), Top, More.get());
    Stack = std::move(More);
    Top = Stack.get() + Used;
    StackEnd = Stack.get() + Room;
  }

  bool Walk(const TksGrammarNode* Root) {
    const size_t Base = static_cast<size_t>(Top - Stack.get());
    const TksGrammarNode* E = Root;
    for (;;) {
      TStep S = Done(false);
      bool Pop = false;  // S ends the top frame (else E was not entered and fails at once)
      if (const int Levels = EnterWithPicks(E)) {
        if (E->Leaf) {
          S = Done(E->Add.empty() ? WalkLeaf(E) : WalkAddingLeaf(E));
          Depth -= Levels;
        } else if (E->OptionalFirstCanSkip && PassesOverFirst(E, Depth)) {
          Depth -= Levels;
          S = Done(true);
        } else {
          if (Top == StackEnd) GrowStack();
          *Top = TFrame{E, L.Position(), Levels, Items.size(), 0, 0, phChildren, false, false, 0, 0};
          S = Begin(*Top++);
          Pop = true;
        }
      } else if (NotingExpected) {
        NoteExpected(E);
      }
      while (!S.Next) {
        if (Pop) Depth -= (--Top)->Levels;
        if (Top == Stack.get() + Base) return S.Result;
        S = Resume(Top[-1], S.Result);
        Pop = true;
      }
      E = S.Next;
    }
  }

  // EnterAll, then through each switch whose list for the next token is direct into what it
  // enters, the switch's levels carried along. 0 when E cannot be entered, or such a list enters
  // nothing or a child that cannot be entered: the switch fails there as walking it would.
  [[gnu::always_inline]] int EnterWithPicks(const TksGrammarNode*& E) {
    int Levels = EnterAll(E);
    while (Levels && E->DirectPicks) {
      const TksGrammarNode::TDirect* D = DirectList(E);
      if (!D) break;
      const TksGrammarNode* C = DirectChild(*D);
      const int More = C ? EnterAll(C) : 0;
      if (!More) {
        Depth -= Levels;
        return 0;
      }
      E = C;
      Levels += More;
    }
    return Levels;
  }

  // Enters E, following plain references and wrapper rules in place, each one level deeper,
  // as entering them would: such a reference matches, fails and leaves the position exactly as
  // its rule does, and a wrapper as its part does once its start counts as read.
  // Gives the levels entered, with E moved to the element to walk; 0 when it cannot be entered.
  [[gnu::always_inline]] int EnterAll(const TksGrammarNode*& E) {
    // Where no level on the way reaches the nesting limit or can be passed over, the levels are
    // entered at once.
    const int Levels = E->ChainLevels;
    if (Levels && Depth + Levels <= DepthLimit && (!E->ChainCanSkip || CanStartAll(E))) {
      Depth += Levels;
      if (E->ChainWrapper && L.Position() > Furthest) Furthest = L.Position();
      E = E->ChainEnd;
      return Levels;
    }
    if (E->FoldLevels) return EnterFolded(E);
    // A head that cannot start here fails as Enter would fail it, without the level-by-level
    // loop (at the nesting limit, the loop notes it).
    if (E->CanSkip && Depth < DepthLimit && Depth + E->FirstDepth < kMaxWalkDepth && !CanStartHere(E)) {
      if (E->FirstEnters && L.Position() > Furthest) Furthest = L.Position();
      return 0;
    }
    return EnterEach(E);
  }

  // EnterAll's way for a part folded into its element, where the levels cannot be entered at
  // once: the levels skipped first, as entering the rules skipped would enter them, then the
  // part as written.
  [[gnu::noinline]] int EnterFolded(const TksGrammarNode*& E) {
    const int Folded = E->FoldLevels;
    if (E->CountsStart && L.Position() > Furthest) Furthest = L.Position();
    Depth += Folded;
    int Levels = 0;
    if (E->CanSkip && Depth < DepthLimit && Depth + E->FirstDepth < kMaxWalkDepth && !CanStartHere(E)) {
      if (E->FirstEnters && L.Position() > Furthest) Furthest = L.Position();
    } else {
      Levels = EnterEach(E);
    }
    if (Levels) return Levels + Folded;
    Depth -= Folded;
    return 0;
  }

  bool CanStartAll(const TksGrammarNode* E) {
    PeekNext();
    return Next < 128 ? E->ChainFirst[Next] : E->ChainFirstOther;
  }

  [[gnu::noinline]] int EnterEach(const TksGrammarNode*& E) {
    int Levels = 0;
    for (;;) {
      if (!Enter(E)) {
        Depth -= Levels;
        return 0;
      }
      ++Levels;
      if (E->PlainRef) {
        E = E->Ref;
      } else if (E->Wrapper) {
        if (L.Position() > Furthest) Furthest = L.Position();
        E = E->Children[0];
      } else {
        return Levels;
      }
    }
  }

  // Goes one level deeper into E, unless the nesting limit is reached or E cannot start here.
  [[gnu::always_inline]] bool Enter(const TksGrammarNode* E) {
    if (Depth >= DepthLimit) {
      if (!TooDeep) NoteTooDeep();
      return false;
    }
    // An element that cannot start here fails as entering it would, only sooner.
    if (E->CanSkip && Depth + E->FirstDepth < kMaxWalkDepth && !CanStartHere(E)) {
      // Entering a rule or sequence counts its start as read, for the error position.
      if (E->FirstEnters && L.Position() > Furthest) Furthest = L.Position();
      return false;
    }
    ++Depth;
    return true;
  }

  // Whether the first child of an optional element entered at depth AtDepth fails at once, as
  // entering it would: the element then matches empty text, as walking it would (a part folded
  // in counting the start of the rule it begins as read).
  [[gnu::always_inline]] bool PassesOverFirst(const TksGrammarNode* E, int AtDepth) {
    if (AtDepth + E->SkipDepth >= kMaxWalkDepth) return false;
    PeekNext();
    if (Next < 128 ? E->SkipFirst[Next] : E->SkipFirstOther) return false;
    if (E->SkipCounts && L.Position() > Furthest) Furthest = L.Position();
    return true;
  }

  bool CanStartHere(const TksGrammarNode* E) {
    PeekNext();
    return Next < 128 ? E->First[Next] : E->FirstOther;
  }

  void PeekNext() {
    if (PeekAt != L.Position()) PeekMoved();
  }
  // Out of line: the walk asks again at the same position far more often than at a new one.
  [[gnu::noinline]] void PeekMoved() {
    PeekAt = L.Position();
    Next = L.PeekTokenStart();
  }

  // Whether the next token (PeekNext's) is a reserved word, worked out once per position.
  bool NextIsReserved() {
    if (ReservedAt != PeekAt) {
      ReservedAt = PeekAt;
      NextReserved = L.PeekReservedWord();
    }
    return NextReserved;
  }

  static const TksGrammarNode* NextChildOf(TFrame& F) {
    return F.Index < F.E->WalkedCount ? F.E->Walked.data()[F.Index++] : nullptr;
  }

  // The next child of F to walk, passing over optional children whose first part cannot start
  // here: each would be entered one level deeper (away from the nesting limit) and match empty
  // text at once, so it counts as matched in place.
  [[gnu::always_inline]] const TksGrammarNode* NextWalkedChild(TFrame& F) {
    const TksGrammarNode* C = NextChildOf(F);
    if (C && C->OptionalFirstCanSkip) C = PassOverOptionals(F, C);
    return C;
  }

  [[gnu::always_inline]] const TksGrammarNode* PassOverOptionals(TFrame& F, const TksGrammarNode* C) {
    while (C && C->OptionalFirstCanSkip && !TooDeep && PassesOverFirst(C, Depth + 1 + C->FoldLevels))
      C = NextChildOf(F);
    return C;
  }

  // The first step of an element just entered.
  [[gnu::always_inline]] TStep Begin(TFrame& F) {
    const TksGrammarNode* E = F.E;
    switch (E->Kind) {
      case gkRule:
      case gkSequence:
        return OwnPartDone(F, true, kNoToken);
      case gkChar:
      case gkKeyword:
      case gkIdent:
      case gkNumber:
      case gkString:
      case gkVQString:
      case gkEOL:
        return WalkToken(F);
      case gkSwitch:
      case gkOptionalSwitch:
        return BeginSwitch(F);
      case gkOptional:
        F.Phase = phOptional;
        if (const TksGrammarNode* C = NextWalkedChild(F)) return Call(C);
        return Done(true);
      case gkLoop:
      case gkOptionalLoop:
        F.Phase = phLoop;
        F.PassStart = F.Start;
        if (const TksGrammarNode* C = NextWalkedChild(F)) return Call(C);
        return EndPass(F, true);
      case gkRuleRef:
        if (!E->Ref) throw Exception(SInvalidLanguage);
        F.Phase = phRef;
        return Call(E->Ref);
    }
    return Done(false);
  }

  // The next step of an element once the child it walked gave Result.
  [[gnu::always_inline]] TStep Resume(TFrame& F, bool Result) {
    switch (F.Phase) {
      case phChildren:
        if (!Result) return FinishElement(F, false);
        if (const TksGrammarNode* C = NextWalkedChild(F)) return Call(C);
        return FinishElement(F, true);
      case phRef:
        return OwnPartDone(F, Result, kNoToken);
      case phPicks:
        if (Result) return Done(true);
        // A failed child that moved the position: the rest are tried one by one.
        if (L.Position() != F.Start) {
          F.Index = F.E->PickLists[F.List][F.Index - 1].Index + 1;
          F.Phase = phRest;
          return NextAlternative(F);
        }
        return NextPick(F);
      case phRest:
        if (Result) return Done(true);
        return NextAlternative(F);
      case phOptional:
        if (!Result) {
          L.SetPosition(F.Start);
          return Done(true);
        }
        if (const TksGrammarNode* C = NextWalkedChild(F)) return Call(C);
        return Done(true);
      case phLoop:
        if (!Result) return EndPass(F, false);
        if (const TksGrammarNode* C = NextWalkedChild(F)) return Call(C);
        return EndPass(F, true);
    }
    return Done(false);
  }

  // A leaf token element, walked as its frame would be: the token read, its addition written,
  // or on failure its error recorded and the position back at its start.
  // A leaf with an addition has its own copy, with the addition written in its body.
  [[gnu::noinline]] bool WalkLeaf(const TksGrammarNode* E) { return WalkLeafHere<false>(E); }
  [[gnu::noinline]] bool WalkAddingLeaf(const TksGrammarNode* E) { return WalkLeafHere<true>(E); }
  template <bool Adds>
  [[gnu::always_inline]] bool WalkLeafHere(const TksGrammarNode* E) {
    const int Start = L.Position();
    std::u16string_view Tok;
    if (!ReadTokenHere(E, Tok, MadeToken)) {
      RecordError(E, Start);
      L.SetPosition(Start);
      if (NotingExpected) NoteExpected(E);
      return false;
    }
    if (L.Position() > Furthest) Furthest = L.Position();
    if (Adds) WriteAddHere(E, Tok);
    return true;
  }

  [[gnu::noinline]] TStep WalkToken(TFrame& F) {
    std::u16string_view Tok;
    const bool Result = ReadToken(F.E, Tok, MadeToken);
    return OwnPartDone(F, Result, Tok);
  }

  // After an element's own part: writes its node and addition, then walks its children.
  [[gnu::always_inline]] TStep OwnPartDone(TFrame& F, bool Result, std::u16string_view Tok) {
    if (!Result) return FinishElement(F, false);
    const TksGrammarNode* E = F.E;
    if (L.Position() > Furthest) Furthest = L.Position();
    if (E->Kind != gkRule && !E->Node.empty()) Emit(E, true, F.Start, F.Mark);
    if (!E->Add.empty()) WriteAdd(E, Tok);
    F.Phase = phChildren;
    F.Index = 0;
    if (const TksGrammarNode* C = NextWalkedChild(F)) return Call(C);
    return FinishElement(F, true);
  }

  // Ends an element: a rule writes its node, and on failure the error is recorded and the
  // position goes back to Start.
  [[gnu::always_inline]] TStep FinishElement(TFrame& F, bool Result) {
    const TksGrammarNode* E = F.E;
    if (!Result) RecordError(E, F.Start);
    if (E->Kind == gkRule && !E->Node.empty()) Emit(E, Result, F.Start, F.Mark);
    if (!Result) L.SetPosition(F.Start);
    return Done(Result);
  }

  // The switch's pick list for the next token, chosen as BeginSwitch chooses it, where it is
  // direct; null: the switch is walked with a frame of its own.
  const TksGrammarNode::TDirect* DirectList(const TksGrammarNode* E) {
    if (TooDeep || Depth + E->PickDepth >= kMaxWalkDepth) return nullptr;
    PeekNext();
    uint16_t List;
    if (Next >= 128) List = E->PickOf[128];
    else if (E->KeywordPicks[Next] && NextIsReserved()) List = E->PickOf[129 + Next];
    else List = E->PickOf[Next];
    const TksGrammarNode::TDirect& D = E->PickDirect[List];
    return D.Direct ? &D : nullptr;
  }

  // What a switch's direct list enters, as NextPick would come to it; null: nothing, the
  // switch fails.
  const TksGrammarNode* DirectChild(const TksGrammarNode::TDirect& D) {
    if (D.Touch && L.Position() > Furthest) Furthest = L.Position();
    if (!D.Seconds.empty()) return BySecond(D);
    return D.Child;
  }

  [[gnu::noinline]] const TksGrammarNode* BySecond(const TksGrammarNode::TDirect& D) {
    const int After = L.PeekTokenPosition() + 1;
    const Char Second = L.CharAt(After);
    for (const auto& [Ch, Pair] : D.Seconds)
      if (Second == Ch) return Pair;
    if (After > Furthest) Furthest = After;
    return D.Child;
  }

  // A switch tries its children in order until one matches. Away from the nesting limit, the
  // children the next character cannot start are passed over through the switch's table, as
  // entering would pass them over one by one; once a failed child leaves the position moved,
  // the rest are tried one by one.
  [[gnu::always_inline]] TStep BeginSwitch(TFrame& F) {
    const TksGrammarNode* E = F.E;
    if (!E->PickLists.empty() && !TooDeep && Depth + E->PickDepth < kMaxWalkDepth) {
      PeekNext();
      if (Next >= 128) F.List = E->PickOf[128];
      else if (E->KeywordPicks[Next] && NextIsReserved()) F.List = E->PickOf[129 + Next];
      else F.List = E->PickOf[Next];
      F.Phase = phPicks;
      return NextPick(F);
    }
    F.Phase = phRest;
    return NextAlternative(F);
  }

  [[gnu::always_inline]] TStep NextPick(TFrame& F) {
    const std::vector<TksGrammarNode::TPick>& Picks = F.E->PickLists[F.List];
    while (F.Index < Picks.size()) {
      const TksGrammarNode::TPick& P = Picks[F.Index++];
      if (P.Second && !TooDeep) {
        // The sequence would read the next token's first character and fail at the one after
        // it: only that position counts as read.
        const int After = L.PeekTokenPosition() + 1;
        if (L.CharAt(After) != P.Second) {
          if (After > Furthest) Furthest = After;
          if (NotingExpected) NoteExpectedAt(F.E->Children[P.Index]->Children[1], After);
          continue;
        }
      }
      if (!P.Touch) return Call(F.E->Children[P.Index]);
      if (!TooDeep && F.Start > Furthest) Furthest = F.Start;
    }
    return SwitchFailed(F);
  }

  [[gnu::always_inline]] TStep NextAlternative(TFrame& F) {
    if (const TksGrammarNode* C = NextChildOf(F)) return Call(C);
    return SwitchFailed(F);
  }

  [[gnu::always_inline]] TStep SwitchFailed(TFrame& F) {
    if (F.E->Kind == gkOptionalSwitch) return Done(true);
    RecordError(F.E, F.Start);
    L.SetPosition(F.Start);
    return Done(false);
  }

  // A loop walks its children pass after pass while a pass matches and moves on; with a
  // separator, a pass follows only that character. A pass that moved had children to walk.
  [[gnu::always_inline]] TStep EndPass(TFrame& F, bool Ok) {
    const TksGrammarNode* E = F.E;
    F.AfterChildren = L.Position();
    F.LastOk = Ok;
    if (Ok && F.AfterChildren != F.PassStart) {
      const Char Sep = E->HasText && !E->Text.empty() ? E->Text[0] : 0;
      if (Sep) L.SkipSpaces();
      if (!Sep || L.GetPunctuation() == Sep) {
        F.SecondStarted = true;
        F.PassStart = L.Position();
        F.Index = 0;
        return Call(NextChildOf(F));
      }
      L.SetPosition(F.AfterChildren);
    }
    if (F.SecondStarted) {
      if (E->LoopSkip || ErrTerm) {
        ErrText.clear();
        ErrRecorded = false;
      }
      L.SetPosition(F.AfterChildren);
      return Done(true);
    }
    if (F.LastOk) return Done(true);
    if (E->Kind == gkOptionalLoop) {
      L.SetPosition(F.Start);
      return Done(true);
    }
    RecordError(E, F.Start);
    return Done(false);
  }
};

namespace {
bool BlankFrom(TksParser& L, int From) {
  L.SetPosition(From);
  L.SkipSpaces();
  return L.Position() > L.Size();
}

// What a text that ended inside a construct still lacks, as "'END' expected": a second walk
// from From notes the keyword or character that failed furthest, when that is the text's
// end. Empty when nothing was expected there (a blank text is an empty program).
String ExpectedAtTheEnd(TksILParser& P, TksParser& L, const TksGrammarNode* Program, int From) {
  TksWalker W(P);
  W.NotingExpected = true;
  L.SetPosition(From);
  W.Walk(Program);
  if (W.ExpectedText.empty()) return String();
  L.SetPosition(W.ExpectedAt);
  L.SkipSpaces();
  if (L.Position() <= L.Size()) return String();
  return u"'" + ksUpperCase(String(W.ExpectedText)) + u"' expected";
}
}  // namespace

bool TksILParser::MakeILScript(const String& Text, const TksSharedText* Shared) {
  TksWalker W(*this);
  auto Load = [&] {
    if (Shared) FParser->SetText(*Shared);
    else FParser->SetText(Text);
  };
  Load();
  int From = 1;
  if (!Text.empty() && Text[0] == u'#') {
    FParser->SetPosition(2);
    String Id = FParser->GetIdent();
    int Start = 1;
    if (ksSameText(Id, u"language")) {
      size_t Cr = Text.find(u'\r');
      size_t From = FParser->Position() - 1;
      String Name = Text.substr(From, Cr == String::npos ? String::npos : Cr - From);
      while (!Name.empty() && Name.back() <= u' ') Name.pop_back();
      while (!Name.empty() && Name.front() <= u' ') Name.erase(Name.begin());
      SelectLanguage(Name);
      Load();
      Start = Cr == String::npos ? static_cast<int>(Text.size()) + 1 : static_cast<int>(Cr) + 3;
    }
    FParser->SetPosition(Start);
    From = Start;
  }
  if (!FGrammar->Program) throw Exception(SInvalidLanguage);
  FTree->KeepAlive(FParser->TextOwner());  // token texts view it
  const TksGrammar& Walked = ksFast(kfpGrammarFolds) ? *FGrammar : ksGrammarAsWritten(*FGrammar);
  bool Matched = W.Walk(Walked.Program);
  if (W.TooDeep) {
    Matched = false;
    W.ErrText = kNestingTooDeep;
    W.ErrPosText = W.TooDeepPos;
  }
  if (!Matched && W.ErrText.empty()) {
    // A start rule that fails with nothing recorded would otherwise yield an empty program
    // that "compiles"; report where the text could not be read instead.
    FParser->SetPosition(W.Furthest);
    FParser->SkipSpaces();
    if (FParser->Position() <= FParser->Size()) {
      W.ErrText = u"Syntax error";
      W.ErrPosText = FParser->GetXYPosition();
    } else if (!BlankFrom(*FParser, From)) {
      // The text ended inside a construct: an error at its end, naming what is missing where
      // the grammar says.
      // What is noted depends on how far the walk goes into rules that cannot start: the
      // grammar is walked as written.
      String Expected = ExpectedAtTheEnd(*this, *FParser, ksGrammarAsWritten(*FGrammar).Program, From);
      W.ErrText = Expected.empty() ? String(u"Syntax error") : Expected;
      FParser->SetPosition(FParser->Size() + 1);
      W.ErrPosText = FParser->GetXYPosition();
    } else {
      Matched = true;  // nothing but blanks and comments: an empty program
      W.Truncate(0);
    }
  }
  if (Matched && W.ErrText.empty() && !FGrammar->TrailingTextError.empty()) {
    while (FParser->GetEOL()) {
    }
    if (FParser->Position() <= FParser->Size()) {
      W.ErrText = FGrammar->TrailingTextError;
      W.ErrPosText = FParser->GetXYPosition();
    }
  }
  bool Ok = Matched && W.ErrText.empty();
  if (Ok) {
    W.Items.push_back(FGrammar->TypesNode);
    FRoot = FTree->NewNode(u"program");
    FTree->SetChildren(FRoot, W.Items.data(), W.Items.size());
    W.Items.clear();
    W.ErrPosText.clear();
  }
  if (FProgram) {
    FProgram->SetErrorPos(Ok ? String() : W.ErrPosText);
    FProgram->SetErrorMsg(Ok ? String() : W.ErrText);
  }
  return Ok;
}

std::string TksILParser::SaveILText() const {
  TksXMLDocument Doc;
  if (FRoot) Doc.Root()->Assign(TksSyntaxTree::ToXML(FRoot).get());
  return Doc.SaveToString();
}

void TksILParser::LoadILText(std::string_view Text) {
  TksXMLDocument Doc;
  Doc.LoadFromString(Text);
  FRoot = FTree->FromXML(Doc.Root());
}

namespace {

constexpr std::uintmax_t kMaxUnitFileSize = 16u << 20;
// Used units being read, one inside another; the compiler runs on one thread.
int UnitNesting = 0;
constexpr int kMaxUnitNesting = 64;

[[noreturn]] void UnitOpenError(const std::filesystem::path& File, const char16_t* Reason) {
  throw EFOpenError(u"Cannot open file \"" + Utf8ToString(File.string()) + u"\". " + Reason);
}

// The text of a used unit read from a file: the name is a path relative to a folder of
// IncludePath (an empty entry is the working folder; "\\" separates folders as "/" does),
// and may not leave that folder. The first folder holding the file is used, else the last one
// tried. Only a regular file of at most 16 MB is read, so a device, a pipe or a folder named
// by a script cannot exhaust memory or block the compile.
String ReadUnitFile(const std::vector<String>& IncludePath, const String& UnitName) {
  namespace fs = std::filesystem;
  std::string Name = StringToUtf8(UnitName);
  std::replace(Name.begin(), Name.end(), '\\', '/');
  fs::path Relative = fs::path(Name).lexically_normal();
  if (Name.empty() || Relative.is_absolute() || Relative.has_root_name() ||
      (!Relative.empty() && *Relative.begin() == ".."))
    UnitOpenError(Name, u"The unit must lie in the unit folder");
  fs::path File = Relative;
  for (const String& Dir : IncludePath) {
    File = fs::path(StringToUtf8(Dir)) / Relative;
    std::error_code Ec;
    if (fs::exists(File, Ec)) break;
  }
  std::error_code Ec;
  fs::file_status Status = fs::status(File, Ec);
  if (!fs::exists(Status)) UnitOpenError(File, u"The file does not exist");
  if (!fs::is_regular_file(Status)) UnitOpenError(File, u"Not a regular file");
  std::uintmax_t Size = fs::file_size(File, Ec);
  if (Ec || Size > kMaxUnitFileSize) UnitOpenError(File, u"The file is too large");
  std::ifstream In(File, std::ios::binary);
  if (!In) UnitOpenError(File, u"The file cannot be read");
  std::string Bytes(static_cast<size_t>(Size), '\0');
  In.read(Bytes.data(), static_cast<std::streamsize>(Size));
  Bytes.resize(static_cast<size_t>(In.gcount()));
  return Utf8ToString(Bytes);
}

}  // namespace

bool TksILParser::LoadUnit(const String& UnitName, std::vector<TksSyntaxNode*>& Items, size_t& Mark) {
  for (const String& U : FUsesList)
    if (ksSameText(U, UnitName)) return true;
  FUsesList.push_back(UnitName);
  String UnitText;
  if (FProgram->OnGetUnit()) {
    FProgram->OnGetUnit()(FProgram, UnitName, UnitText);
  } else {
    UnitText = ReadUnitFile(FProgram->IncludePath(), UnitName);
  }
  TksSyntaxNode* Tree = nullptr;
  bool Ok = true;
  if (!UnitText.empty() && UnitNesting >= kMaxUnitNesting) {
    // Units that use units without end (each name new) would recurse until the stack ends.
    FProgram->SetErrorMsg(kNestingTooDeep);
    FProgram->SetErrorPos(u"1:1");
    if (FProgram->ErrorUnit().empty()) FProgram->SetErrorUnit(UnitName);
    return false;
  }
  if (!UnitText.empty()) {
    UnitText = ksCRLFText(UnitText);
    ++UnitNesting;
    struct TLeave {
      ~TLeave() { --UnitNesting; }
    } Leave;
    TksILParser Sub(FProgram);
    Sub.FTree = FTree;  // the unit's elements join this tree
    Sub.FUnitName = UnitName;
    Sub.SelectLanguage(FLangName);
    Sub.FUsesList = FUsesList;
    if (Sub.MakeILScript(UnitText)) {
      FUsesList = Sub.FUsesList;
      Tree = Sub.FRoot;
    } else {
      Ok = false;
      if (FProgram->ErrorUnit().empty()) FProgram->SetErrorUnit(UnitName);
    }
  }
  TksSyntaxNode* Uses = FTree->NewRawNode(u"uses", u"unit=\"" + ksStrToXML(UnitName) + u"\"");
  if (Tree) FTree->SetChildren(Uses, &Tree, 1);
  Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(Mark), Uses);
  Mark += 1;
  return Ok;
}
