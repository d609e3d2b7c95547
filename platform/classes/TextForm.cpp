// TextForm.cpp - the text form of component streams and its conversions to and from binary.
//
//   object Form1: TForm1
//     Caption = 'Заказ №'#9'1'
//     Font.Style = [fsBold]
//     Lines.Strings = (
//       'first'
//       'second')
//     Columns = <
//       item
//         Width = 64
//       end>
//     Data = {
//       0102FF}
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
//
// Text is UTF-8. Strings are quoted with '' for a quote, characters below 32 (and unpaired
// surrogates) as #n, everything else as it stands; strings longer than 64 characters continue
// on the next line after " +". Floats are written in their shortest exact form with a "."
// (suffix s for Single, c for Currency, d for a date). A number without a suffix is a double
// (vaDouble) when it is written as a double's shortest form, else an extended (vaExtended);
// an extended whose shortest form would read as a double gets one more "0" ("1.50").
// Converting the writer's binary output to text and back gives the same bytes.
#include "platform/classes/Filer.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/classes/Filer_p.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

using namespace filer_detail;

namespace {

// --- Binary to text -----------------------------------------------------------------------------

template <class F>
std::string FloatText(F Value) {
  // std::to_chars without a format gives the shortest text that reads back to the same value; on
  // error the text is left empty.
  char Buffer[64];
  auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  std::string Text(Buffer, Error == std::errc() ? End : Buffer);
  for (char& C : Text)
    if (C == 'e') C = 'E';
  // Text with no '.', 'E' or 'n' (which covers inf and nan) gets ".0" so that it reads as a float:
  // 100 becomes "100.0". Exponent forms such as "1E+20" are left as they are.
  if (Text.find_first_of(".En") == std::string::npos) {
    std::size_t Exp = Text.find('E');
    Text.insert(Exp == std::string::npos ? Text.size() : Exp, ".0");
  }
  return Text;
}

// The double that Text is the shortest form of, if it is one.
std::optional<double> ShortestDouble(std::string_view Text) {
  // The whole text must parse, and FloatText must reproduce it exactly, so "1.5" is accepted and
  // "1.50" is not.
  double Value = 0;
  auto [Ptr, Err] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
  if (Err != std::errc() || Ptr != Text.data() + Text.size() || FloatText(Value) != Text)
    return std::nullopt;
  return Value;
}

std::string ExtendedText(Extended Value) {
  std::string Text = FloatText(Value);
  // Infinities and NaNs, and texts that are not a double's shortest form, are already unambiguous.
  if (Text.find('n') != std::string::npos || !ShortestDouble(Text)) return Text;
  const std::size_t Exp = std::min(Text.find('E'), Text.size());
  // Padding makes the text stop being a double's shortest form, so the text reader picks
  // vaExtended again. For example 1.5 becomes "1.50", and 1e20 becomes "1.0E+20".
  Text.insert(Exp, Text.find('.') == std::string::npos ? ".0" : "0");
  return Text;
}

// Raw is the value times 10000. Negating through UInt64 also works for the lowest Int64.
std::string CurrencyText(Int64 Raw) {
  bool Negative = Raw < 0;
  UInt64 Abs = Negative ? 0 - static_cast<UInt64>(Raw) : static_cast<UInt64>(Raw);
  std::string Fraction = std::to_string(Abs % 10000);
  Fraction.insert(0, 4 - Fraction.size(), '0');
  while (Fraction.size() > 1 && Fraction.back() == '0') Fraction.pop_back();
  return (Negative ? "-" : "") + std::to_string(Abs / 10000) + "." + Fraction;
}

// Counts one nested object, list or collection for a converter's lifetime in it; past the
// reader's limit (kMaxDepth) it calls the converter's error, as the reader itself would.
template <class TFail>
class TNestingGuard {
public:
  // Fail is called before the count is raised.
  TNestingGuard(int& Depth, TFail Fail) : FDepth(Depth) {
    if (FDepth >= kMaxDepth) Fail();
    ++FDepth;
  }
  // The destructor also runs during unwinding, so the depth stays right when an error leaves
  // several levels at once.
  ~TNestingGuard() { --FDepth; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

private:
  int& FDepth;
};

const char16_t kNestingTooDeep[] = u"Nesting too deep";

// Reads a binary component stream with a TReader and appends its text form to FOut; FDepth is
// shared by the recursive calls so that every kind of nesting counts toward one limit.
class TBinaryToText {
public:
  TBinaryToText(TStream* Input, std::string& Out) : FReader(Input), FOut(Out) {}

  // The signature must come first; then exactly one root object is converted.
  void Convert() {
    FReader.ReadSignature();
    ConvertObject(0);
  }

private:
  void NewLine(int Indent) {
    FOut += '\n';
    FOut.append(Indent, ' ');
  }

  void TooDeep() { FReader.ReadError(kNestingTooDeep); }

  // The reads follow the binary layout: the prefix, class name and object name, then properties up
  // to the first list end, then child objects up to the second.
  void ConvertObject(int Indent) {
    TNestingGuard Guard(FDepth, [this] { TooDeep(); });
    TFilerFlags Flags;
    int ChildPos = 0;
    FReader.ReadPrefix(Flags, ChildPos);
    std::string ClassName = StringToUtf8(FReader.ReadStr());
    std::string Name = StringToUtf8(FReader.ReadStr());
    FOut.append(Indent, ' ');
    // When both flags are set, ffInherited wins.
    FOut += Flags.Contains(ffInherited) ? "inherited " : Flags.Contains(ffInline) ? "inline " : "object ";
    // An unnamed object is written with only its class; the text reader treats a single name as
    // the class name.
    if (!Name.empty()) FOut += Name + ": ";
    FOut += ClassName;
    if (Flags.Contains(ffChildPos)) FOut += " [" + std::to_string(ChildPos) + "]";
    FOut += '\n';
    while (!FReader.EndOfList()) ConvertProperty(Indent + 2);
    FReader.ReadListEnd();
    while (!FReader.EndOfList()) ConvertObject(Indent + 2);
    FReader.ReadListEnd();
    FOut.append(Indent, ' ');
    FOut += "end\n";
  }

  void ConvertProperty(int Indent) {
    FOut.append(Indent, ' ');
    FOut += StringToUtf8(FReader.ReadStr()) + " = ";
    ConvertValue(Indent);
    FOut += '\n';
  }

  void ConvertValue(int Indent) {
    switch (FReader.NextValue()) {
      case vaList: {
        TNestingGuard Guard(FDepth, [this] { TooDeep(); });
        FReader.ReadListBegin();
        FOut += '(';
        while (!FReader.EndOfList()) {
          NewLine(Indent + 2);
          ConvertValue(Indent + 2);
        }
        FReader.ReadListEnd();
        FOut += ')';
        return;
      }
      // Every integer width prints the same way; on the way back WriteInteger picks the width.
      case vaInt8: case vaInt16: case vaInt32: case vaInt64:
        FOut += std::to_string(FReader.ReadInt64());
        return;
      case vaExtended: FOut += ExtendedText(FReader.ReadFloat()); return;
      // A double gets its shortest form, which is exactly what makes ConvertFloat choose
      // WriteDouble again; ExtendedText keeps an extended from looking like that.
      case vaDouble: FOut += FloatText(static_cast<double>(FReader.ReadFloat())); return;
      case vaSingle: FOut += FloatText(FReader.ReadSingle()) + "s"; return;
      case vaCurrency: FOut += CurrencyText(FReader.ReadCurrency().Raw()) + "c"; return;
      case vaDate: FOut += FloatText(FReader.ReadDate()) + "d"; return;
      case vaString: case vaLString: case vaWString: case vaUTF8String:
        ConvertString(FReader.ReadString(), Indent);
        return;
      // Booleans, nil and Null print as identifiers, and ConvertValue maps True, False, nil and
      // Null back to their own value types.
      case vaIdent: case vaFalse: case vaTrue: case vaNil: case vaNull:
        FOut += StringToUtf8(FReader.ReadIdent());
        return;
      case vaBinary: {
        // Consumes the vaBinary tag so that ConvertBinary starts at the 4-byte length.
        FReader.ReadValue();
        ConvertBinary(Indent);
        return;
      }
      case vaSet: {
        FReader.ReadValue();
        FOut += '[';
        bool First = true;
        // A set is a run of names ended by an empty one.
        for (String Name = FReader.ReadStr(); !Name.empty(); Name = FReader.ReadStr()) {
          if (!First) FOut += ", ";
          FOut += StringToUtf8(Name);
          First = false;
        }
        FOut += ']';
        return;
      }
      case vaCollection: ConvertCollection(Indent); return;
    }
  }

  void ConvertBinary(int Indent) {
    unsigned char Length[4];
    FReader.Stream()->ReadBuffer(Length, 4);
    std::int32_t Count;
    std::memcpy(&Count, Length, 4);
    // The length is checked against the bytes left in the stream before anything is allocated, so
    // a negative or oversized count stops with a read error.
    if (Count < 0 || Count > FReader.Stream()->Size() - FReader.Stream()->Position())
      FReader.ReadError(u"Stream read error");
    std::string Data(static_cast<std::size_t>(Count), '\0');
    FReader.Stream()->ReadBuffer(Data.data(), Count);
    static const char Hex[] = "0123456789ABCDEF";
    FOut += '{';
    for (std::size_t I = 0; I < Data.size(); ++I) {
      // Each run of 32 bytes, i.e. 64 hex digits, starts on a new indented line, the first run
      // included. No data gives "{}".
      if (I % 32 == 0) NewLine(Indent + 2);
      unsigned char B = static_cast<unsigned char>(Data[I]);
      FOut += Hex[B >> 4];
      FOut += Hex[B & 15];
    }
    FOut += '}';
  }

  void ConvertCollection(int Indent) {
    TNestingGuard Guard(FDepth, [this] { TooDeep(); });
    FReader.ReadValue();
    FOut += '<';
    while (!FReader.EndOfList()) {
      NewLine(Indent + 2);
      FOut += "item";
      TValueType Tag = FReader.NextValue();
      // An optional Int8, Int16 or Int32 value before an item's list is its index, printed as
      // "item [n]".
      if (Tag == vaInt8 || Tag == vaInt16 || Tag == vaInt32)
        FOut += " [" + std::to_string(FReader.ReadInteger()) + "]";
      FReader.ReadListBegin();
      FOut += '\n';
      while (!FReader.EndOfList()) ConvertProperty(Indent + 4);
      FReader.ReadListEnd();
      FOut.append(Indent + 2, ' ');
      FOut += "end";
    }
    FReader.ReadListEnd();
    FOut += '>';
  }

  void ConvertString(const String& Value, int Indent) {
    if (Value.empty()) {
      FOut += "''";
      return;
    }
    bool Quoted = false;
    for (std::size_t I = 0; I < Value.size(); ++I) {
      // Every 64 UTF-16 units the open quote is closed and " +" continues the string on the next
      // line, as ScanString expects.
      if (I > 0 && I % 64 == 0) {
        if (Quoted) FOut += '\'';
        Quoted = false;
        FOut += " +";
        NewLine(Indent + 2);
      }
      Char C = Value[I];
      bool HighSurrogate = C >= 0xD800 && C < 0xDC00;
      // A pair is only written as a pair when both halves fall in the same 64-unit line. A high
      // surrogate at index 63 is therefore written as #n, and its low half as #n at the start of
      // the next line.
      bool Paired = HighSurrogate && I + 1 < Value.size() && Value[I + 1] >= 0xDC00 &&
                    Value[I + 1] < 0xE000 && (I + 1) % 64 != 0;
      bool Lone = (C >= 0xD800 && C < 0xE000) && !Paired;
      if (C < 32 || Lone) {
        if (Quoted) FOut += '\'';
        Quoted = false;
        // The code is printed as a decimal number, so a tab becomes #9.
        FOut += '#' + std::to_string(C);
        continue;
      }
      if (!Quoted) FOut += '\'';
      Quoted = true;
      if (C == u'\'') {
        FOut += "''";
      } else if (Paired) {
        FOut += StringToUtf8(Value.substr(I, 2));
        ++I;
      } else {
        FOut += StringToUtf8(std::u16string_view(&Value[I], 1));
      }
    }
    if (Quoted) FOut += '\'';
  }

  // The reader also gives ConvertBinary the raw stream it reads from.
  TReader FReader;
  std::string& FOut;
  int FDepth = 0;
};

// --- Text to binary -----------------------------------------------------------------------------

enum TTokenKind { tkEnd, tkSymbol, tkName, tkInt, tkFloatNum, tkStr };

// A parser with one token of lookahead: Next fills FKind and FToken, plus FString for strings and
// FSuffix for numbers, and the Expect helpers check that token before moving on. Every value is
// written as soon as it is recognised.
class TTextToBinary {
public:
  TTextToBinary(std::string_view Text, TStream* Output) : FText(Text), FWriter(Output) {}

  // The first token is read before anything is written. After the root object only the end of the
  // text may follow.
  void Convert() {
    Next();
    FWriter.WriteSignature();
    ConvertObject();
    if (FKind != tkEnd) Error(u"End of text expected");
  }

private:
  // Uses FTokenLine, the line where the current token starts, not the scanner's current line.
  [[noreturn]] void Error(const String& Reason) {
    throw EReadError(Reason + u" on line " + IntToStr(FTokenLine));
  }

  static bool IsIdentStart(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
  }
  static bool IsDigit(char C) { return C >= '0' && C <= '9'; }

  void SkipBlanks() {
    while (FPos < FText.size()) {
      char C = FText[FPos];
      // Every newline passed is counted, whether it is skipped here or in ScanString's lookahead.
      if (C == '\n') ++FLine;
      if (C != ' ' && C != '\t' && C != '\r' && C != '\n') break;
      ++FPos;
    }
  }

  void Next() {
    SkipBlanks();
    FTokenLine = FLine;
    FToken.clear();
    if (FPos >= FText.size()) {
      FKind = tkEnd;
      return;
    }
    char C = FText[FPos];
    if (IsIdentStart(C)) {
      std::size_t Start = FPos;
      // Names may hold digits and dots after the first character, so "Font.Style" and
      // "Button1Click" are each one token.
      while (FPos < FText.size() && (IsIdentStart(FText[FPos]) || IsDigit(FText[FPos]) || FText[FPos] == '.'))
        ++FPos;
      FToken = FText.substr(Start, FPos - Start);
      FKind = tkName;
      return;
    }
    // A sign starts a number only when a digit follows it; otherwise it is a symbol.
    if (IsDigit(C) || ((C == '-' || C == '+') && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
      ScanNumber();
      return;
    }
    if (C == '\'' || C == '#') {
      ScanString();
      return;
    }
    FKind = tkSymbol;
    FToken = std::string(1, C);
    ++FPos;
  }

  void ScanNumber() {
    std::size_t Start = FPos;
    // The first character, a digit or a sign, is taken without checking.
    ++FPos;
    bool Float = false;
    while (FPos < FText.size()) {
      char C = FText[FPos];
      if (IsDigit(C)) {
        ++FPos;
      } else if (C == '.' || C == 'E' || C == 'e') {
        Float = true;
        ++FPos;
        // A sign is allowed right after the exponent letter, as in "1.5E-3".
        if ((C == 'E' || C == 'e') && FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-'))
          ++FPos;
      } else {
        break;
      }
    }
    FToken = FText.substr(Start, FPos - Start);
    FKind = Float ? tkFloatNum : tkInt;
    FSuffix = 0;
    // FSuffix is reset for every number so that it never carries over. A suffix forces the float
    // kind, so "5c" is a currency even without a dot, while "12" stays an integer.
    if (FPos < FText.size() && (FText[FPos] == 's' || FText[FPos] == 'c' || FText[FPos] == 'd')) {
      FSuffix = FText[FPos++];
      FKind = tkFloatNum;
    }
  }

  // 'text'#13#10'more' + (next line) 'rest'
  void ScanString() {
    // Quoted parts and #n codes are appended to one String until neither follows and no '+'
    // continues it.
    FString.clear();
    for (;;) {
      if (FPos < FText.size() && FText[FPos] == '\'') {
        ++FPos;
        std::string Bytes;
        for (;;) {
          // A quoted part must end on its own line.
          if (FPos >= FText.size() || FText[FPos] == '\n') Error(u"Unterminated string");
          if (FText[FPos] == '\'') {
            if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
              Bytes += '\'';
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          Bytes += FText[FPos++];
        }
        // A quoted part's bytes are decoded from UTF-8 as a whole, so multi-byte characters
        // survive.
        FString += Utf8ToString(Bytes);
      } else if (FPos < FText.size() && FText[FPos] == '#') {
        ++FPos;
        std::size_t Start = FPos;
        while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
        unsigned Code = 0;
        auto [Ptr, Err] = std::from_chars(FText.data() + Start, FText.data() + FPos, Code);
        // A code must be decimal and fit one UTF-16 unit: #9 is accepted, #65536 is rejected.
        if (Start == FPos || Err != std::errc() || Ptr != FText.data() + FPos || Code > 0xFFFF)
          Error(u"Invalid character code");
        FString += static_cast<Char>(Code);
      } else {
        // A '+' joins the string with the one on the next line.
        std::size_t Save = FPos;
        int SaveLine = FLine;
        SkipBlanks();
        if (FPos < FText.size() && FText[FPos] == '+') {
          ++FPos;
          SkipBlanks();
          if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#')) continue;
          Error(u"String expected after '+'");
        }
        // Without a '+', the position and line are restored so that Next rescans the blanks and
        // FTokenLine stays correct for the following token.
        FPos = Save;
        FLine = SaveLine;
        break;
      }
    }
    FKind = tkStr;
  }

  // Symbols are one character each.
  bool IsSymbol(char C) const { return FKind == tkSymbol && FToken[0] == C; }
  // Word is ASCII: the name's bytes match it ignoring ASCII case, as SameText would match the
  // decoded name (any other byte cannot match), without decoding.
  bool IsWord(std::string_view Word) const {
    auto Upper = [](char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; };
    return FKind == tkName && std::equal(FToken.begin(), FToken.end(), Word.begin(), Word.end(),
                                         [&](char A, char B) { return Upper(A) == Upper(B); });
  }
  void Expect(char C) {
    if (!IsSymbol(C)) Error(Format(u"'%s' expected", {String(1, static_cast<Char>(C))}));
    Next();
  }
  String ExpectName() {
    if (FKind != tkName) Error(u"Identifier expected");
    String Name = Utf8ToString(FToken);
    Next();
    return Name;
  }
  Int64 ExpectInt() {
    if (FKind != tkInt) Error(u"Integer expected");
    Int64 Value = 0;
    // A leading '+' is skipped because std::from_chars does not accept one. A value that does not
    // fit Int64 is reported as out of range.
    const char* First = FToken.data() + (FToken[0] == '+' ? 1 : 0);
    auto [Ptr, Err] = std::from_chars(First, FToken.data() + FToken.size(), Value);
    if (Err != std::errc() || Ptr != FToken.data() + FToken.size()) Error(u"Integer out of range");
    Next();
    return Value;
  }

  void ConvertObject() {
    TNestingGuard Guard(FDepth, [this] { Error(kNestingTooDeep); });
    TFilerFlags Flags;
    if (IsWord("inherited"))
      Flags.Include(ffInherited);
    else if (IsWord("inline"))
      Flags.Include(ffInline);
    else if (!IsWord("object"))
      Error(u"'object' expected");
    Next();
    String First = ExpectName();
    // A single name is the class name, and the object stays unnamed, matching how TBinaryToText
    // omits an empty name.
    String Name, ClassName = First;
    if (IsSymbol(':')) {
      Next();
      Name = First;
      ClassName = ExpectName();
    }
    int ChildPos = 0;
    if (IsSymbol('[')) {
      Next();
      ChildPos = static_cast<int>(ExpectInt());
      Flags.Include(ffChildPos);
      Expect(']');
    }
    FWriter.WritePrefix(Flags, ChildPos);
    FWriter.WriteStr(ClassName);
    FWriter.WriteStr(Name);
    // Properties run until a keyword that ends the object or starts a child, so these four words
    // cannot be property names.
    while (FKind == tkName && !IsWord("end") && !IsWord("object") && !IsWord("inherited") &&
           !IsWord("inline"))
      ConvertProperty();
    // This first list end closes the properties, and the one after "end" closes the children, as
    // TBinaryToText reads them.
    FWriter.WriteListEnd();
    while (!IsWord("end")) {
      if (FKind == tkEnd) Error(u"'end' expected");
      ConvertObject();
    }
    Next();
    FWriter.WriteListEnd();
  }

  void ConvertProperty() {
    FWriter.WriteStr(ExpectName());
    Expect('=');
    ConvertValue();
  }

  // Every case consumes its own tokens, and nested lists, sets, collections and binary data
  // recurse from here.
  void ConvertValue() {
    switch (FKind) {
      case tkInt: FWriter.WriteInteger(ExpectInt()); return;
      case tkFloatNum: ConvertFloat(); return;
      case tkStr:
        FWriter.WriteString(FString);
        Next();
        return;
      case tkName: {
        String Ident = ExpectName();
        // The comparisons are exact, so "true" is written as an identifier, not as a boolean.
        if (Ident == u"False") return FWriter.WriteBoolean(false);
        if (Ident == u"True") return FWriter.WriteBoolean(true);
        if (Ident == u"nil") return FWriter.WriteValue(vaNil);
        if (Ident == u"Null") return FWriter.WriteValue(vaNull);
        return FWriter.WriteIdent(Ident);
      }
      case tkSymbol: break;
      // Error never returns, so FToken is read below only for symbols.
      case tkEnd: Error(u"Value expected");
    }
    char C = FToken[0];
    if (C == '(') {
      TNestingGuard Guard(FDepth, [this] { Error(kNestingTooDeep); });
      Next();
      FWriter.WriteListBegin();
      while (!IsSymbol(')')) {
        if (FKind == tkEnd) Error(u"')' expected");
        ConvertValue();
      }
      Next();
      FWriter.WriteListEnd();
    } else if (C == '[') {
      Next();
      FWriter.WriteValue(vaSet);
      while (!IsSymbol(']')) {
        FWriter.WriteStr(ExpectName());
        if (IsSymbol(',')) Next();
        else if (!IsSymbol(']')) Error(u"']' expected");
      }
      Next();
      FWriter.WriteStr(String());
    } else if (C == '<') {
      ConvertCollection();
    } else if (C == '{') {
      ConvertBinary();
    } else {
      Error(u"Value expected");
    }
  }

  void ConvertFloat() {
    const char* First = FToken.data() + (FToken[0] == '+' ? 1 : 0);
    const char* Last = FToken.data() + FToken.size();
    // A leading '+' is dropped before parsing because from_chars rejects it.
    if (FSuffix == 'c') {
      ConvertCurrency(First, Last);
    } else {
      // Each kind read at its own precision, so that nothing is rounded twice.
      if (FSuffix == 's')
        FWriter.WriteSingle(ParseFloat<Single>(First, Last));
      else if (FSuffix == 'd')
        FWriter.WriteDate(ParseFloat<TDateTime>(First, Last));
      else if (auto Double = ShortestDouble(std::string_view(First, std::size_t(Last - First))))
        FWriter.WriteDouble(*Double);
      else
        FWriter.WriteFloat(ParseFloat<Extended>(First, Last));
    }
    Next();
  }

  template <class F>
  F ParseFloat(const char* First, const char* Last) {
    F Value = 0;
    // The whole token must parse; "1.5x" cannot occur, but "1.2.3" fails here.
    auto [Ptr, Err] = std::from_chars(First, Last, Value);
    if (Err != std::errc() || Ptr != Last) Error(u"Invalid floating point number");
    return Value;
  }

  // Exact: "-12.3456" becomes the raw value -123456.
  void ConvertCurrency(const char* First, const char* Last) {
    // Parses the digits exactly instead of going through a float. "12.5" gives Whole 12 and
    // Fraction 5, scaled to 5000, so Raw is 125000. More than four fraction digits, or a non-digit
    // after the dot, is an error.
    bool Negative = First < Last && *First == '-';
    if (Negative) ++First;
    Int64 Whole = 0, Fraction = 0;
    const char* Dot = std::find(First, Last, '.');
    auto [P1, E1] = std::from_chars(First, Dot, Whole);
    int Digits = 0;
    if (Dot != Last) {
      for (const char* P = Dot + 1; P < Last; ++P, ++Digits) {
        if (!IsDigit(*P) || Digits >= 4) Error(u"Invalid currency value");
        Fraction = Fraction * 10 + (*P - '0');
      }
    }
    // The whole part is limited before the multiplication below, so that multiplication cannot
    // overflow UInt64.
    if (E1 != std::errc() || P1 != Dot || Whole > INT64_MAX / 10000) Error(u"Invalid currency value");
    while (Digits++ < 4) Fraction *= 10;
    // The whole range, up to 922337203685477.5807 and down to -922337203685477.5808.
    const UInt64 Raw = static_cast<UInt64>(Whole) * 10000 + static_cast<UInt64>(Fraction);
    // A negative value may be one larger, so that -922337203685477.5808 maps to the lowest Int64
    // through the unsigned negation.
    if (Raw > static_cast<UInt64>(INT64_MAX) + (Negative ? 1 : 0)) Error(u"Invalid currency value");
    FWriter.WriteCurrency(Currency::FromRaw(static_cast<Int64>(Negative ? 0 - Raw : Raw)));
  }

  void ConvertCollection() {
    TNestingGuard Guard(FDepth, [this] { Error(kNestingTooDeep); });
    Next();
    // After the vaCollection tag, each item is an optional index integer and a property list, and
    // a list end closes the collection; this is the layout ConvertCollection on the binary side
    // reads.
    FWriter.WriteValue(vaCollection);
    while (!IsSymbol('>')) {
      if (!IsWord("item")) Error(u"'item' expected");
      Next();
      if (IsSymbol('[')) {
        Next();
        FWriter.WriteInteger(ExpectInt());
        Expect(']');
      }
      FWriter.WriteListBegin();
      while (!IsWord("end")) {
        // Only property names may come before an item's "end".
        if (FKind != tkName) Error(u"'end' expected");
        ConvertProperty();
      }
      Next();
      FWriter.WriteListEnd();
    }
    Next();
    FWriter.WriteListEnd();
  }

  // The bytes between the braces, read straight from the text.
  void ConvertBinary() {
    // Next has already moved past '{', so scanning starts inside the braces without going through
    // the tokenizer.
    std::string Bytes;
    int High = -1;
    for (;;) {
      if (FPos >= FText.size()) Error(u"'}' expected");
      char C = FText[FPos++];
      if (C == '}') break;
      if (C == '\n') ++FLine;
      // Blanks and line breaks may fall anywhere, even between the two digits of one byte;
      // newlines still advance FLine.
      if (C == ' ' || C == '\t' || C == '\r' || C == '\n') continue;
      int Digit = IsDigit(C) ? C - '0' : (C >= 'A' && C <= 'F') ? C - 'A' + 10
                                       : (C >= 'a' && C <= 'f') ? C - 'a' + 10 : -1;
      if (Digit < 0) Error(u"Invalid binary value");
      if (High < 0) {
        High = Digit;
      } else {
        Bytes += static_cast<char>(High * 16 + Digit);
        High = -1;
      }
    }
    // An odd number of hex digits is rejected.
    if (High >= 0) Error(u"Invalid binary value");
    FWriter.WriteBinary([&Bytes](TStream* S) { S->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size())); });
    Next();
  }

  std::string_view FText;
  TWriter FWriter;
  // FLine is where the scanner is, while FTokenLine is where the current token began; errors
  // report the latter.
  std::size_t FPos = 0;
  int FLine = 1;
  int FTokenLine = 1;
  TTokenKind FKind = tkEnd;
  std::string FToken;
  String FString;
  char FSuffix = 0;
  // Counts the objects, lists and collections currently open against kMaxDepth.
  int FDepth = 0;
};

}  // namespace

// The whole text is built in memory and written in one call, so nothing reaches Output if the
// conversion throws.
void ObjectBinaryToText(TStream* Input, TStream* Output) {
  std::string Text;
  TBinaryToText(Input, Text).Convert();
  Output->WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
}

void ObjectTextToBinary(TStream* Input, TStream* Output) {
  std::string Text = ReadRestOfStream(Input);
  std::string_view View = Text;
  // A leading UTF-8 byte order mark is skipped so that the first token is "object".
  if (View.substr(0, 3) == "\xEF\xBB\xBF") View.remove_prefix(3);
  TTextToBinary(View, Output).Convert();
}

// Writes the component to a memory stream, rewinds it, converts that to text and decodes the UTF-8
// result.
String ComponentToText(TComponent* Root) {
  TMemoryStream Binary;
  WriteComponentToStream(Root, &Binary);
  Binary.SetPosition(0);
  TMemoryStream Text;
  ObjectBinaryToText(&Binary, &Text);
  return Utf8ToString(std::string_view(static_cast<const char*>(Text.Memory()), static_cast<std::size_t>(Text.Size())));
}

// The reverse path: the text is encoded as UTF-8, converted to binary, rewound and read back with
// Root.
TComponent* TextToComponent(const String& Text, TComponent* Root) {
  std::string Utf8 = StringToUtf8(Text);
  TMemoryStream Input;
  Input.WriteBuffer(Utf8.data(), static_cast<Int64>(Utf8.size()));
  Input.SetPosition(0);
  TMemoryStream Binary;
  ObjectTextToBinary(&Input, &Binary);
  Binary.SetPosition(0);
  return ReadComponentFromStream(&Binary, Root);
}
