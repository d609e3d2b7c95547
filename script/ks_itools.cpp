// ks_itools.cpp - type compatibility, literal conversion, declaration strings and positions.
#include "script/ks_itools.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/rtl/Exceptions.h"
#include "script/ks_ideclarationlexer.h"
#include "script/ks_ifastpaths.h"

// Looks up script type names, decides which types may be given to which, turns literal texts and
// "Y:X" position texts into values, builds method entries from declaration strings, and converts
// between Variant arrays and Format's argument records. Type questions go through TypesCompatible,
// which consults class ancestry only when both sides are classes. ParseMethodSyntax picks one of
// two lexers and hands it to the ReadDeclaration template, which calls LiteralToVariant for
// parameter defaults and TypeOfName for each type. A name the script does not declare, or any name
// when there is no script, has the type fvtClass.
TksVarType VarTypeOfTypeName(const String& Name, const TksScript* Script) {
  TksCustomVariable* V = Script ? Script->Find(Name) : nullptr;
  return V ? V->Typ() : fvtClass;
}

// True when Name1 is Name2's class or one of its ancestors, so with B deriving from A, (A, B) is
// true and (B, A) false. Script must not be null here. The walk stops at an empty ancestor name,
// at a class naming itself as its ancestor, or at an ancestor name Script does not know.
bool ClassTypesCompatible(const String& Name1, const String& Name2, const TksScript* Script) {
  TksClassVariable* C1 = Script->FindClass(Name1);
  TksClassVariable* C2 = Script->FindClass(Name2);
  if (!C1 || !C2) return false;
  if (C1 == C2) return true;
  // Walk the ancestor names of the second class.
  for (TksClassVariable* C = C2; C; C = Script->FindClass(C->Ancestor())) {
    if (C == C1) return true;
    if (C->Ancestor().empty() || ksSameText(C->Ancestor(), C->Name())) break;
  }
  return false;
}

namespace {
// Classes are compared by name, rarely: apart, so that the other types' test stays small.
[[gnu::noinline]] bool ClassNamesCompatible(std::u16string_view Target, std::u16string_view Source,
                                            const TksScript* Script) {
  return ClassTypesCompatible(String(Target), String(Source), Script);
}

// Whether a value of type S (named SourceName) may be given to a target of type T: the names
// matter only for classes and enumerations.
bool TypesCompatible(TksVarType T, std::u16string_view TargetName, TksVarType S, std::u16string_view SourceName,
                     const TksScript* Script) {
  switch (T) {
    // An integer target takes a float here; VariablesCompatible refuses that pair before calling
    // this. Enumerations pass into integers without their names.
    case fvtInt: return S == fvtInt || S == fvtFloat || S == fvtVariant || S == fvtEnum;
    case fvtBool: return S == fvtBool || S == fvtVariant;
    case fvtFloat: return S == fvtInt || S == fvtFloat || S == fvtVariant;
    case fvtChar:
    case fvtString: return S == fvtChar || S == fvtString || S == fvtVariant;
    case fvtClass:
      return S == fvtVariant ||
             (S == fvtClass && ClassNamesCompatible(TargetName, SourceName, Script));
    case fvtArray: return S == fvtArray || S == fvtVariant;
    case fvtVariant: return true;
    // An enumeration target takes any integer, but another enumeration only when the type names
    // match ignoring case.
    case fvtEnum:
      return S == fvtInt || S == fvtVariant ||
             (S == fvtEnum && ksSameText(TargetName, SourceName));
    // A constructor entry is never an assignment target.
    case fvtConstructor: return false;
  }
  return false;
}
}  // namespace

// Unlike VariablesCompatible, this lets a float source into an integer target.
bool TypeRecsCompatible(const TksTypeRec& Target, const TksTypeRec& Source, const TksScript* Script) {
  return TypesCompatible(Target.Typ, Target.TypeName, Source.Typ, Source.TypeName, Script);
}

bool VariablesCompatible(const TksCustomVariable* Target, const TksCustomVariable* Source,
                         const TksScript* Script) {
  // A float variable is never given to an integer variable, though TypesCompatible alone would
  // allow it.
  if (Target->Typ() == fvtInt && Source->Typ() == fvtFloat) return false;
  return TypesCompatible(Target->Typ(), Target->TypeName(), Source->Typ(), Source->TypeName(), Script);
}

Variant LiteralToVariant(std::u16string_view Text) {
  if (Text.empty()) return Variant::MakeNull();
  // A quoted literal loses its first and last characters and nothing else: 'abc' gives abc, and a
  // lone quote gives the empty string.
  if (Text[0] == u'\'') return Variant(String(Text.substr(1, Text.size() >= 2 ? Text.size() - 2 : 0)));
  // Most literals are a few decimal digits: read them in place.
  if (Text.size() <= 9) {
    int V = 0;
    size_t i = 0;
    for (; i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9'; ++i) V = V * 10 + (Text[i] - u'0');
    // Nine digits cannot exceed 999999999, so the int cannot overflow; any non-digit, a sign
    // included, drops to the general parse below.
    if (i == Text.size()) return Variant(V);
  }
  // Text is not empty here, so A[0] exists. A leading '$' marks hexadecimal: "$FF" gives 255.
  std::string A = StringToUtf8(Text);
  long long I = 0;
  std::from_chars_result R;
  if (A[0] == '$') R = std::from_chars(A.data() + 1, A.data() + A.size(), I, 16);
  else R = std::from_chars(A.data(), A.data() + A.size(), I, 10);
  if (R.ec == std::errc() && R.ptr == A.data() + A.size()) {
    // Only 0..2147483647 stay int; negatives such as "-5" and larger values become 64-bit
    // Variants.
    if (I >= 0 && I <= 2147483647) return Variant(static_cast<int>(I));
    return Variant(I);
  }
  // Whatever is not a whole integer, such as "1.5" or "1e3", is read as a double; std::from_chars
  // takes no leading '+' or blank, and any leftover text raises EConvertError, as does a '$' text
  // whose hex part failed.
  double D = 0;
  auto F = std::from_chars(A.data(), A.data() + A.size(), D);
  if (F.ec != std::errc() || F.ptr != A.data() + A.size())
    throw EConvertError(u"'" + String(Text) + u"' is not a valid floating point value");
  return Variant(D);
}

// The part before the first colon goes to Y and the rest to X: "12:5" gives Y 12, X 5, and "12"
// gives Y 12, X 0. Empty text gives the default point; an empty or non-numeric part, as in ":5",
// raises EConvertError.
TksPoint PositionToPoint(const String& Text) {
  if (Text.empty()) return {};
  size_t C = Text.find(u':');
  auto ToInt = [&](const String& S) {
    std::string A = StringToUtf8(S);
    int V = 0;
    auto R = std::from_chars(A.data(), A.data() + A.size(), V);
    if (R.ec != std::errc() || R.ptr != A.data() + A.size() || A.empty())
      throw EConvertError(u"'" + S + u"' is not a valid integer value");
    return V;
  };
  TksPoint P;
  P.Y = ToInt(Text.substr(0, C));
  P.X = C == String::npos ? 0 : ToInt(Text.substr(C + 1));
  return P;
}

namespace {
// The first word of Text, read as Lexer reads: the return type after a function's last colon.
String FirstWord(const String& Text, const TksParser*) {
  TksParser T;
  T.SetText(Text);
  return T.GetWord();
}
// The word is a view into Text; ReadDeclaration copies it into a String at once.
std::u16string_view FirstWord(std::u16string_view Text, const TksDeclarationLexer*) {
  return TksDeclarationLexer(Text).GetWord();
}

TksVarType TypeOfName(std::u16string_view Name, const TksScript* Script) {
  TksCustomVariable* V = Script ? Script->Find(Name) : nullptr;
  return V ? V->Typ() : fvtClass;
}

// ParseMethodSyntax over either lexer, which has been given Syntax.
template <class Lexer>
TksCustomVariable* ReadDeclaration(Lexer& L, std::u16string_view Syntax, const TksScript* Script) {
  // Only the word "function" gives a return type; any other first word gives none. A "macro"
  // prefix joined to it is stripped first, so "macrofunction" is read as a function marked as a
  // macro.
  auto Kind = L.GetWord();
  bool IsMacro = false;
  if (Kind.size() >= 5 && ksSameText(Kind.substr(0, 5), u"macro")) {
    IsMacro = true;
    Kind = Kind.substr(5);
  }
  bool IsFunc = ksSameText(Kind, u"function");
  const String Name(L.GetWord());
  String TypeName;
  if (IsFunc) {
    // The return type is the first word after the last colon of the whole string: in "function
    // Copy(s: String; from, count: Integer): String" that is String.
    size_t Colon = Syntax.rfind(u':');
    TypeName = FirstWord(Colon == String::npos ? decltype(Kind)() : decltype(Kind)(Syntax.substr(Colon + 1)),
                         static_cast<Lexer*>(nullptr));
  }
  // A procedure has no type name, so its entry takes the type of a name nothing declares:
  // fvtClass, as for any unknown type name.
  auto Result = std::make_unique<TksCustomVariable>(Name, TypeOfName(TypeName, Script), TypeName);
  Result->SetIsMacro(IsMacro);
  L.SkipSpaces();
  // Without an opening parenthesis the entry has no parameters.
  if (L.GetPunctuation() != u'(') return Result.release();
  std::vector<String> Names;
  for (;;) {
    L.SkipSpaces();
    // A group may start with var or const; var sets IsVar, const is only skipped, and any other
    // word is put back as the first name.
    int Save = L.Position();
    const auto W = L.GetWord();
    bool IsVar = false;
    if (ksSameText(W, u"var")) IsVar = true;
    else if (!ksSameText(W, u"const")) L.SetPosition(Save);
    Names.clear();
    for (;;) {
      const auto N = L.GetWord();
      if (N.empty()) break;
      Names.emplace_back(N);
      L.SkipSpaces();
      int AfterName = L.Position();
      if (L.GetPunctuation() != u',') {
        L.SetPosition(AfterName);
        break;
      }
    }
    L.SkipSpaces();
    // A name list closed without ':' and a type adds nothing.
    int Before = L.Position();
    if (L.GetPunctuation() != u':') {
      L.SetPosition(Before);
      break;
    }
    const String Type(L.GetWord());
    Variant Def = Variant::MakeNull();
    L.SkipSpaces();
    Before = L.Position();
    // A default is a number, a quoted string, a minus sign before a number (negated), or else a
    // name whose current value in Script is taken; a name Script does not know leaves no default.
    if (L.GetPunctuation() == u'=') {
      auto Num = L.GetNumber();
      if (!Num.empty()) Def = LiteralToVariant(Num);
      else {
        const auto Str = L.GetString();
        if (!Str.empty()) Def = LiteralToVariant(Str);
        else {
          L.SkipSpaces();
          int B2 = L.Position();
          if (L.GetPunctuation() == u'-' && !(Num = L.GetNumber()).empty()) {
            Def = -LiteralToVariant(Num);
          } else {
            L.SetPosition(B2);
            const auto Id = L.GetWord();
            TksCustomVariable* V = Script ? Script->Find(Id) : nullptr;
            if (V) Def = V->GetValue();
          }
        }
      }
    } else {
      L.SetPosition(Before);
    }
    TksVarType PT = TypeOfName(Type, Script);
    // Only the last name of a group gets the default and counts as optional: in "from, count:
    // Integer = 1" count has default 1 and from has none.
    for (size_t i = 0; i < Names.size(); ++i) {
      bool Last = i + 1 == Names.size();
      auto* P = new TksParamItem(Names[i], PT, Type, Last && !Def.IsNull(), IsVar);
      if (Last) P->SetDefValue(Def);
      Result->AddParam(P);
    }
    L.SkipSpaces();
    // Groups are separated by ';'; any other punctuation, ')' included, ends the list.
    if (L.GetPunctuation() != u';') break;
  }
  // Ownership passes to the caller only here; until then the unique_ptr frees the entry if reading
  // throws, for example on a bad default literal.
  return Result.release();
}
}  // namespace

TksCustomVariable* ParseMethodSyntax(const String& Syntax, const TksScript* Script) {
  // The declaration lexer is used only when that fast path is on and it reports it can read
  // Syntax; otherwise the general parser reads it, with characters 128..255 made identifier
  // characters for scripts using the extended charset.
  if (ksFast(kfpDeclarations) && TksDeclarationLexer::Reads(Syntax)) {
    TksDeclarationLexer L(Syntax);
    return ReadDeclaration(L, Syntax, Script);
  }
  TksParser L;
  if (Script && Script->ExtendedCharset())
    for (int C = 128; C < 256; ++C) L.IdentifierCharset().set(C);
  L.SetText(Syntax);
  return ReadDeclaration(L, Syntax, Script);
}

std::vector<TVarRec> VarRecsFromVariantArray(const Variant& Args) {
  std::vector<TVarRec> R;
  // A non-array gives an empty list. Bounds are inclusive, so an array over 1..3 gives three
  // records in order.
  if (!Args.IsArray()) return R;
  for (int i = Args.ArrayLowBound(); i <= Args.ArrayHighBound(); ++i) {
    const Variant& V = Args[i];
    switch (V.VType()) {
      case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
      case varLongWord: R.emplace_back(V.AsInteger()); break;
      case varInt64: R.emplace_back(static_cast<long long>(V.AsInt64())); break;
      case varSingle: case varDouble: case varDate: R.emplace_back(V.AsDouble()); break;
      case varCurrency: R.emplace_back(V.AsCurrency()); break;
      case varBoolean: R.emplace_back(V.AsBoolean() ? 1 : 0); break;
      case varUString: case varString: case varOleStr: R.emplace_back(String(V.StringRef())); break;
      // Any other kind still takes its slot, as 0, so record positions match the array's.
      default: R.emplace_back(0);
    }
  }
  return R;
}

Variant VariantFromVarRec(const TVarRec& Rec) {
  switch (Rec.Kind()) {
    // Integer records are narrowed from their 64-bit reading to int.
    case TVarRec::vtInteger: return Variant(static_cast<int>(Rec.AsInt64()));
    case TVarRec::vtInt64: return Variant(static_cast<long long>(Rec.AsInt64()));
    case TVarRec::vtUInt64: return Variant(static_cast<unsigned long long>(Rec.AsInt64()));
    case TVarRec::vtExtended: return Variant(static_cast<double>(Rec.AsExtended()));
    case TVarRec::vtCurrency: return Variant(Rec.AsCurrency());
    case TVarRec::vtString: return Variant(String(Rec.AsText()));
    case TVarRec::vtWideChar: return Variant(String(1, static_cast<Char>(Rec.AsInt64())));
    default: return Variant::MakeNull();
  }
}
