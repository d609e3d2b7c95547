// ks_ideclarationlexerTest.cpp - declaration strings read by the short lexer give the very
// entries the script lexer gives: a table of shapes and odd spellings, and every member the
// linked registration modules declare.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/Variants.h"
#include "script/ks_ideclarationlexer.h"
#include "script/ks_ifastpaths.h"
#include "script/ks_iinterpreter_rtti.h"
#include "script/ks_itools.h"

namespace {

// Writes the type code as an integer followed by the type name, so whole entries can be compared
// as text.
std::string Typed(TksVarType Typ, const String& TypeName) {
  return std::to_string(static_cast<int>(Typ)) + " " + StringToUtf8(TypeName);
}

// Everything an entry built from a declaration carries.
std::string Describe(const TksCustomVariable& V) {
  // Describes the entry's name, type and macro flag, followed by each parameter in order.
  std::string R = StringToUtf8(V.Name()) + ": " + Typed(V.Typ(), V.TypeName()) + (V.IsMacro() ? " macro" : "");
  for (int i = 0; i < V.Count(); ++i) {
    const TksParamItem* P = V.ParamAt(i);
    R += "; " + std::string(P->IsVarParam() ? "var " : "") + StringToUtf8(P->Name()) + ": " +
         Typed(P->Typ(), P->TypeName());
    // A default is shown after " = " when the parameter is optional. It is shown after " =? " when
    // a non-null default sits on a parameter that is not optional. Each default gives its VType
    // number and its text.
    if (P->IsOptional() || !P->DefValue().IsNull())
      R += (P->IsOptional() ? " = " : " =? ") + std::to_string(P->DefValue().VType()) + " " +
           StringToUtf8(VarToStr(P->DefValue()));
  }
  return R;
}

// Parses Syntax with the short lexer allowed, or with kfpDeclarations cleared so the script lexer
// does the work. The global fast-path flags are put back before the entry is described.
std::string Declared(const String& Syntax, const TksScript& Script, bool Short) {
  const unsigned Was = ksFastPathSet;
  ksSetFastPaths(Short ? kfpAll : kfpAll & ~kfpDeclarations);
  std::unique_ptr<TksCustomVariable> V(ParseMethodSyntax(Syntax, &Script));
  ksSetFastPaths(Was);
  return Describe(*V);
}

// AddRTTI supplies the registered members walked below. Limit lets a default name a constant: "=
// Limit" is expected to come out as value 250.
struct TDeclaredScript : ::testing::Test {
  TksScript Script;
  void SetUp() override {
    Script.AddRTTI();
    Script.AddConst(u"Limit", u"Integer", Variant(250));
  }
};

// Short says whether TksDeclarationLexer::Reads accepts the text. Both paths must give the same
// entry either way. Where Entry is set, it pins that text; for example "P(A, B; C: Integer)" keeps
// no parameters and gives "P: 5 ".
TEST_F(TDeclaredScript, ShapesGiveTheEntriesTheScriptLexerGives) {
  struct TCase {
    const char16_t* Syntax;
    bool Short;  // read by the short lexer
    const char* Entry;  // what both give, where the case pins it
  };
  const TCase Cases[] = {
      {u"function Copy(s: String; from, count: Integer): String", true,
       "Copy: 4 String; s: 4 String; from: 0 Integer; count: 0 Integer"},
      {u"procedure Beep", true, "Beep: 5 "},
      {u"function Now: TDateTime", true, nullptr},
      {u"macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", true, nullptr},
      {u"procedure Swap(var A, B: Integer; const C: String)", true,
       "Swap: 5 ; var A: 0 Integer; var B: 0 Integer; C: 4 String"},
      {u"function Round(e: Extended; Digits: Integer = 0): Integer", true, nullptr},
      {u"procedure P(A: Integer = 1e3; B: Integer = 2E-2; C: Integer = 7e)", true, nullptr},
      {u"procedure P(A: Integer = - 7; B: Integer = -Limit)", true, nullptr},
      {u"procedure P(A: Integer = Limit; B: Variant = Nothing)", true,
       "P: 5 ; A: 0 Integer = 3 250; B: 7 Variant"},
      {u"procedure P(A, B; C: Integer)", true, "P: 5 "},
      {u"procedure P(A: Integer = 12abc; B: Integer)", true, nullptr},
      {u"function F(A: Integer): ", true, nullptr},
      {u"Function\tTRIM(\r\n  S : String ) : String", true, nullptr},
      {u"procedure P(_A: Integer; 1B: Integer)", true, nullptr},
      {u"procedure 1P(A: Integer)", true, nullptr},
      {u"procedure P(A: Integer,)", true, nullptr},
      {u"function F(S: String = 'a''b'): String", false, nullptr},
      {u"function F(S: String = #65#66): String", false, nullptr},
      {u"procedure P(A: Integer {count}; B: Integer)", false, nullptr},
      {u"procedure P(A: Integer (* count *); B: Integer)", false, nullptr},
      {u"procedure P(A: Integer // count\r\n; B: Integer)", false, nullptr},
      {u"procedure P(A: Integer = $FF; B: Double = 1.5)", false, nullptr},
      {u"function Сумма(А, Б: Integer): Integer", false, nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Syntax));
    EXPECT_EQ(TksDeclarationLexer::Reads(C.Syntax), C.Short);
    const std::string Long = Declared(C.Syntax, Script, false);
    EXPECT_EQ(Declared(C.Syntax, Script, true), Long);
    if (C.Entry) {
      EXPECT_EQ(Long, C.Entry);
    }
  }
}

// Walks every top-level symbol and the members of each class, comparing both lexers on each
// method's declaration and counting how many the short lexer reads.
TEST_F(TDeclaredScript, EveryRegisteredMemberIsDeclaredTheSameBothWays) {
  int Short = 0, Members = 0;
  auto Check = [&](const TksCustomVariable* V) {
    const auto* M = dynamic_cast<const TksMethodHelper*>(V);
    if (!M) return;
    ++Members;
    Short += TksDeclarationLexer::Reads(M->Syntax());
    EXPECT_EQ(Declared(M->Syntax(), Script, true), Declared(M->Syntax(), Script, false))
        << StringToUtf8(M->Syntax());
  };
  for (int i = 0; i < Script.Count(); ++i) {
    Check(Script.SymbolAt(i));
    if (const auto* C = dynamic_cast<const TksClassVariable*>(Script.SymbolAt(i)))
      for (int j = 0; j < C->MembersCount(); ++j) Check(C->MemberAt(j));
  }
  // The short lexer reads most of them, or it would buy nothing.
  EXPECT_GT(Members, 100);
  // More than nine in ten must go through the short lexer. With 200 members, at least 181 must be
  // read by it.
  EXPECT_GT(Short * 10, Members * 9);
}

}  // namespace
