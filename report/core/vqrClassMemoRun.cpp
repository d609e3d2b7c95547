// vqrClassMemoRun.cpp - the run-time half of views and the text object: bracket expansion of
// TagStr and URL, the text object's data, expressions, display formats, page macros,
// measuring, splitting across pages and drawing through the text renderer.
#include "report/core/vqrClassMemo.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/graphics/Canvas.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrMemoBrackets.h"
#include "report/core/vqrNumberFormat.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrVariables.h"

namespace {

// Uses the renderer of the report's engine when there is one, and the shared renderer otherwise.
TvqrDrawText* RendererOf(TvqrReport* Report) {
  auto* Engine = Report ? vqrDynamicAs<TvqrEngine>(Report->Engine()) : nullptr;
  return Engine ? Engine->DrawText() : SharedDrawText();
}

int RoundInt(Extended X) { return static_cast<int>(Round(X)); }

// Equal texts, compared as memory (char16_t traits compare unit by unit).
bool SameUnits(std::u16string_view A, std::u16string_view B) {
  // Checks the size first, so memcmp only runs on texts of equal length.
  return A.size() == B.size() && std::memcmp(A.data(), B.data(), A.size() * sizeof(char16_t)) == 0;
}

// A value's plain text; a date-time shows its date alone when it has no time of day and its
// time alone when it has no date (so "[Date] [Time]" prints "09.12.2025 14:35:12").
String ValueText(const Variant& V) {
  // Values other than date-times go through VarToStr.
  if (V.VType() != varDate) return VarToStr(V);
  TDateTime D = V.AsDateTime();
  // A value with no fraction is midnight, so only the date is shown. This test runs first, so a
  // value of 0 also shows as a date.
  if (D == static_cast<TDateTime>(static_cast<Int64>(D))) return DateToStr(D);
  // A whole part of 0 means there is no date, so 0.5 prints only its time (noon).
  if (static_cast<Int64>(D) == 0) return TimeToStr(D);
  return DateTimeToStr(D);
}

// A value a sheet takes as a number: the integer and float kinds, not a Boolean.
bool IsNumber(const Variant& V) { return V.VType() != varBoolean && VarIsNumeric(V); }

bool IsZeroNumber(const Variant& V) {
  // Strings, Null and Empty never count as zero, so a text "0" is never hidden by HideZeros.
  if (V.IsString() || V.IsNull() || V.IsEmpty()) return false;
  try {
    return V.AsDouble() == 0;
  } catch (const Exception&) {
    return false;  // a value that is no number is not a zero
  }
}

// An integer through its format's pattern read once, as Format writes it (not with the
// run's shortcuts off).
bool AppendWholeNumber(const TvqrFormat& F, const Variant& V, String& Out) {
  // Returns false for anything other than a 32- or 64-bit integer, or when shortcuts are off.
  // FormatData then falls back to Format.
  if (!vqrFastPaths() || (V.VType() != varInteger && V.VType() != varInt64)) return false;
  return F.NumberFormat().AppendWhole(V.AsInt64(), FormatSettings, Out);
}

}  // namespace

// =============================================================================================
// Views

void TvqrView::GetData() {
  // A view outside a report has nothing to evaluate against.
  if (TvqrReport* R = Report()) ExpandTagAndURL(R);
}

void TvqrView::ExpandTagAndURL(TvqrReport* R) {
  // TagStr and URL always use "[" and "]", whatever ExpressionDelimiters is. Each bracket's value
  // is converted to text.
  auto Eval = [R](const String& Expr) { return VarToStr(vqrCalc(R, Expr)); };
  // Values without "[" are left alone, so they are not rebuilt for every record.
  if (TagStr().find(u'[') != String::npos) SetTagStr(vqrExpandBrackets(TagStr(), u"[", u"]", Eval));
  if (URL().find(u'[') != String::npos) SetURL(vqrExpandBrackets(URL(), u"[", u"]", Eval));
}

// =============================================================================================
// Text object: data

void TvqrCustomMemoView::BeforePrint() {
  // The base runs first. The designed text is then saved in TempMemo so AfterPrint can restore it
  // after GetData overwrites the lines.
  TvqrStretcheable::BeforePrint();
  // Only a text object that belongs to a report is passed to vqrSetSelfValue.
  if (TvqrReport* R = Report()) vqrSetSelfValue(R, this);
  // A one-line text is copied into the storage the last record's copy used.
  if (!IsDataField()) {
    // A data-bound text is rebuilt from its field every record, so there is nothing to save.
    if (FMemo.Count() == 1)
      TempMemo.assign(FMemo.Line(0));
    else
      TempMemo = Text();
  }
}

void TvqrCustomMemoView::AfterPrint() {
  // Restores the designed text that BeforePrint saved.
  if (!IsDataField()) {
    const TvqrMemoBrackets* C = FBrackets.get();
    // The line is put back directly only when the cached parts came from exactly this one-line
    // text. If so, the next GetData can use KeptBrackets again without a new split.
    if (C && C->OneLine && FMemo.Count() == 1 && vqrFastPaths() &&
        SameUnits(C->Source, TempMemo)) {
      // The one-line text the kept parts came from goes back without a new split.
      FMemo.Put(0, TempMemo);
      FMemo.PutObject(0, nullptr);
    } else {
      // Any other text is split into lines again.
      SetText(TempMemo);
    }
  }
  // The base's AfterPrint runs only after the designed text is back.
  TvqrStretcheable::AfterPrint();
}

// Reads an optional " #" format suffix off a bracket's inner text. "Total #N%2,2n" gives Expr
// "Total", a numeric format, decimal separator "," and FormatStr "%2.2n".
TvqrMemoBracket vqrReadMemoBracket(const String& Inner) {
  TvqrMemoBracket B;
  B.Expr = Inner;
  size_t At = Inner.find(u" #");
  if (At != String::npos) {
    String Suffix = Inner.substr(At + 2);
    // A suffix holding ")" means the " #" belongs to the expression, so the whole text stays the
    // expression.
    if (Suffix.find(u')') == String::npos) {
      B.Expr = Inner.substr(0, At);
      B.Format = std::make_unique<TvqrFormat>();
      TvqrFormat& Format = *B.Format;
      // An empty suffix leaves the kind unchanged and sets an empty FormatStr.
      Char First = Suffix.empty() ? Char(0) : Suffix[0];
      if (First == u'N' || First == u'n') {
        Format.SetKind(fkNumeric);
        for (Char& C : Suffix)
          if (C == u',' || C == u'-' || C == u'.') {
            Format.SetDecimalSeparator(String(1, C));
            C = u'.';
          }
      } else if (First == u'D' || First == u'd' || First == u'T' || First == u't') {
        Format.SetKind(fkDateTime);
      } else if (First == u'B' || First == u'b') {
        Format.SetKind(fkBoolean);
      }
      // Drops the kind letter and keeps at most 255 characters.
      Format.SetFormatStr(Suffix.size() > 1 ? Suffix.substr(1, 255) : String());
    }
  }
  // The macro names are compared without regard to case, after any format suffix has been cut off.
  if (SameText(B.Expr, u"TOTALPAGES#"))
    B.Kind = TvqrMemoBracket::bkTotalPages;
  else if (SameText(B.Expr, u"COPYNAME#"))
    B.Kind = TvqrMemoBracket::bkCopyName;
  return B;
}

const TvqrMemoBrackets& TvqrCustomMemoView::Brackets(const String& Text, const String& Open,
                                                     const String& Close) {
  if (!FBrackets) FBrackets = std::make_unique<TvqrMemoBrackets>();
  TvqrMemoBrackets& C = *FBrackets;
  // The cache is cut and read again only when the text or either delimiter has changed.
  if (C.Source != Text || C.Open != Open || C.Close != Close) {
    C.Parts = vqrSplitBrackets(Text, Open, Close);
    // Brackets holds one entry per expression part, in order. AppendJoined depends on this.
    C.Brackets.clear();
    for (const TvqrBracketPart& Part : C.Parts)
      if (Part.Expression) C.Brackets.push_back(vqrReadMemoBracket(Part.Text));
    C.Source = Text;
    C.Open = Open;
    C.Close = Close;
    // Cleared on every new cut. Only GetData refills it after a successful expansion, so
    // KeptBrackets stays off until then.
    C.Delimiters.clear();
    // A text with no CR, LF or U+2028 counts as one line, which AfterPrint needs for its direct
    // restore.
    C.OneLine = Text.find_first_of(u"\r\n\x2028") == String::npos;
  }
  return C;
}

const TvqrMemoBrackets* TvqrCustomMemoView::KeptBrackets() const {
  const TvqrMemoBrackets* C = FBrackets.get();
  // The cache is used only with shortcuts on, for a single line, and after GetData has recorded
  // the delimiters.
  if (!C || C->Delimiters.empty() || !vqrFastPaths() || FMemo.Count() != 1) return nullptr;
  return SameUnits(C->Source, FMemo.Line(0)) && SameUnits(C->Delimiters, ExpressionDelimiters())
             ? C
             : nullptr;
}

String TvqrCustomMemoView::JoinBrackets(TvqrReport* R, const TvqrMemoBrackets& C) {
  String Result;
  AppendJoined(R, C, Result);
  return Result;
}

void TvqrCustomMemoView::AppendJoined(TvqrReport* R, const TvqrMemoBrackets& C, String& Out) {
  size_t Next = 0;
  // Next steps through Brackets once per expression part.
  for (const TvqrBracketPart& Part : C.Parts) {
    if (Part.Expression)
      AppendBracket(R, C.Brackets[Next++], Out);
    else
      Out += Part.Text;
  }
}

// With the run's shortcuts off every bracket is cut and read again for every record.
String TvqrCustomMemoView::ExpandBrackets(TvqrReport* R, const String& Text, const String& Open,
                                          const String& Close) {
  // With shortcuts off, every bracket is parsed and evaluated again with nothing cached.
  if (!vqrFastPaths())
    return vqrExpandBrackets(Text, Open, Close, [this, R](const String& Inner) {
      return EvaluateBracket(R, vqrReadMemoBracket(Inner));
    });
  return JoinBrackets(R, Brackets(Text, Open, Close));
}

String TvqrCustomMemoView::EvaluateBracket(TvqrReport* R, const TvqrMemoBracket& Bracket) {
  String Text;
  AppendBracket(R, Bracket, Text);
  return Text;
}

void TvqrCustomMemoView::AppendBracket(TvqrReport* R, const TvqrMemoBracket& Bracket,
                                       String& Out) {
  Variant V;
  switch (Bracket.Kind) {
    // The two macros evaluate to their own macro text. ExtractMacros replaces that text at draw
    // time, when the page count and copy are known.
    case TvqrMemoBracket::bkTotalPages: V = String(u"[TotalPages#]"); break;
    case TvqrMemoBracket::bkCopyName: V = String(u"[CopyName#]"); break;
    case TvqrMemoBracket::bkCalc: V = vqrCalc(R, Bracket.Expr, Bracket.Slot); break;
  }
  // SetValue clears FHasShownText. The note of the shown text is therefore fresh for each value.
  SetValue(V);
  NoteShownExpression(Bracket.Format.get());
  // A hidden zero adds nothing and records no shown text. ShownNumberFormat then formats 0 again,
  // compares it with the empty text, and finds no shown number.
  if (HideZeros() && IsZeroNumber(V)) return;
  // A text or an integer shown as plain text goes straight into Out, as FormatData writes it
  // (with the shortcuts off FormatData writes every value).
  const TvqrFormat* F = Bracket.Format ? Bracket.Format.get() : DisplayFormat();
  // Text-kind shortcut: strings are appended as they are and 32-bit integers as their digits, so
  // no temporary string is built.
  if (F->Kind() == fkText && vqrFastPaths()) {
    if (V.VType() == varUString) {
      Out += V.StringRef();
      return;
    }
    if (V.VType() == varInteger) {
      // 16 characters hold any int, since the longest is "-2147483648" at 11.
      char Digits[16];
      const char* End = std::to_chars(Digits, Digits + sizeof Digits, V.AsInteger()).ptr;
      for (const char* D = Digits; D != End; ++D) Out.push_back(static_cast<Char>(*D));
      return;
    }
  }
  // Other values are formatted, and the result is recorded for ShownNumberFormat before it is
  // appended.
  const String Text = FormatData(V, Bracket.Format.get());
  NoteShownText(Text);
  Out += Text;
}

String TvqrCustomMemoView::FormatData(const Variant& AValue, const TvqrFormat* AFormat) const {
  // Null and Empty print as nothing.
  if (AValue.IsNull() || AValue.IsEmpty()) return String();
  const TvqrFormat* F = AFormat ? AFormat : DisplayFormat();
  try {
    const String& Str = F->FormatStr();
    switch (F->Kind()) {
      case fkText: return ValueText(AValue);
      case fkNumeric: {
        String Result;
        // The pattern picks the formatter. With "#" it uses FormatFloat. With "d" or "u" it uses
        // Format with an integer. Otherwise it tries the whole-number shortcut, then Format with
        // an Extended.
        if (Str.find(u'#') != String::npos)
          Result = FormatFloat(Str, AValue.AsDouble());
        else if (Str.find(u'd') != String::npos || Str.find(u'u') != String::npos)
          Result = Format(Str, {AValue.AsInteger()});
        else if (!AppendWholeNumber(*F, AValue, Result))
          Result = Format(Str, {static_cast<Extended>(AValue.AsDouble())});
        const String& Dec = F->DecimalSeparator();
        const String& Thou = F->ThousandSeparator();
        size_t DecAt = String::npos;
        // The decimal position is found before the thousand separators are replaced. For example,
        // with system "." and ",", Dec "," and Thou ".", "1,234.50" first becomes "1.234.50" and
        // then "1.234,50".
        if (Dec.size() == 1 && Dec[0] != FormatSettings.DecimalSeparator)
          DecAt = Result.rfind(FormatSettings.DecimalSeparator);
        if (Thou.size() == 1 && Thou[0] != FormatSettings.ThousandSeparator)
          for (Char& C : Result)
            if (C == FormatSettings.ThousandSeparator) C = Thou[0];
        if (DecAt != String::npos) Result[DecAt] = Dec[0];
        return Result;
      }
      case fkDateTime: return FormatDateTime(Str, AValue.AsDateTime());
      case fkBoolean: {
        // With "No,Yes", true prints "Yes" and false prints "No". With no comma, true prints
        // nothing and false prints the whole pattern.
        size_t Comma = Str.find(u',');
        if (VarSameValue(AValue, Variant(true)))
          return Comma == String::npos ? String() : Str.substr(Comma + 1, 255);
        return Str.substr(0, Comma);
      }
    }
  } catch (const Exception&) {
    // Formatting never fails: a value or pattern that does not fit prints as plain text.
  }
  // Reached after a formatting exception, and for any kind not handled above.
  return ValueText(AValue);
}

void TvqrCustomMemoView::GetData() {
  TvqrReport* R = Report();
  if (!R) return;
  ExpandTagAndURL(R);
  // The shown-number state is rebuilt for each record.
  FShown = shNone;
  if (IsDataField()) {
    TvqrDataSet* DS = DataSet();
    // Blob fields are copied straight into the lines, with no value or format.
    if (DS->IsBlobField(DataField())) {
      DS->AssignBlobTo(DataField(), Memo());
    } else {
      SetValue(DS->Value(DataField()));
      NoteShownExpression(nullptr);
      // A non-text format formats the field's value. The text kind uses the dataset's own display
      // text.
      String T = DisplayFormat()->Kind() != fkText ? FormatData(Value()) : DS->DisplayText(DataField());
      NoteShownText(T);
      // The shown text is recorded before a hidden zero is cleared. The cleared text then no
      // longer matches, so no number is carried.
      if (HideZeros() && IsZeroNumber(Value())) T.clear();
      SetText(T);
    }
  } else if (const TvqrMemoBrackets* Kept = AllowExpressions() ? KeptBrackets() : nullptr) {
    // The text and delimiters of the last record: no copy of the text, no new cut. The
    // storage is taken while in use, so an expression printing this object again joins apart.
    String Joined = std::move(FJoined);
    // clear keeps the buffer's capacity for reuse.
    Joined.clear();
    AppendJoined(R, *Kept, Joined);
    SetText(Joined);
    FJoined = std::move(Joined);
  } else if (AllowExpressions()) {
    String Open, Close, T = Text();
    // Expansion runs only when the delimiters split into an opener and a closer, and the opener
    // occurs in the text.
    if (vqrSplitDelimiters(ExpressionDelimiters(), Open, Close) && T.find(Open) != String::npos) {
      SetText(ExpandBrackets(R, T, Open, Close));
      // Recording the delimiters lets the next record take the KeptBrackets path.
      if (vqrFastPaths() && FBrackets) FBrackets->Delimiters = ExpressionDelimiters();
    }
  }
  vqrSetLocalValue(R, Value());
  // Only a highlight that has been made is evaluated. It is reset first and becomes active only
  // when its condition evaluates exactly to true.
  if (FHighlight) {
    FHighlight->SetActive(false);
    if (!FHighlight->Condition().empty())
      FHighlight->SetActive(VarSameValue(vqrCalc(R, FHighlight->Condition()), Variant(true)));
  }
  // Compares the final text with the last one shown. For "A", "A", "B" this prints "A", "", "B".
  if (SuppressRepeated()) {
    String T = Text();
    if (LastValue.IsNull() || VarToStr(LastValue) != T)
      LastValue = T;
    else
      SetText(String());
  }
  // Cuts the text to what fits and hands the overflow to the flow target. Expressions are turned
  // off there so the overflow is not expanded a second time.
  if (TvqrCustomMemoView* Flow = FlowTo()) {
    InitPart();
    DrawPart();
    Flow->SetText(PartMemo);
    Flow->SetAllowExpressions(false);
  } else if (FWholeLines && StretchMode() == smDontStretch) {
    KeepWholeLines();
  }
}

void TvqrCustomMemoView::NoteShownExpression(const TvqrFormat* Own) {
  const TvqrFormat* F = Own ? Own : DisplayFormat();
  // A second expression, or a non-numeric format, gives shOther. "[A] [B]" ends as shOther even
  // when both parts are numeric.
  if (FShown != shNone || F->Kind() != fkNumeric) {
    FShown = shOther;
  } else if (!Own) {
    FShown = shDisplayFormat;
  } else {
    if (!FShownFormat) FShownFormat = std::make_unique<TvqrFormat>();
    // The bracket's own format is copied so it is still available once that bracket is gone.
    FShownFormat->Assign(const_cast<TvqrFormat*>(Own));
    FShown = shOwnFormat;
  }
}

namespace {
// Process-wide and shared by all text objects.
bool GShownNumberCheck = true;
}  // namespace

void TvqrCustomMemoView::SetShownNumberCheck(bool On) { GShownNumberCheck = On; }

const TvqrFormat* TvqrCustomMemoView::NotedNumberFormat() const {
  return FShown == shOwnFormat       ? FShownFormat.get()
         : FShown == shDisplayFormat ? &FDisplayFormat
                                     : nullptr;
}

void TvqrCustomMemoView::NoteShownText(const String& Text) {
  const TvqrFormat* F = NotedNumberFormat();
  if (!F) return;
  FShownText = Text;
  // The format's change count is recorded so MadeNumberFormat can tell whether DisplayFormat
  // changed after the text was made.
  FShownTextFormat = F->Changes();
  FHasShownText = true;
  // A script may change DisplayFormat once the text is made: the text keeps the format it
  // was made in. Copied only when the format has changed since the last copy.
  if (F == &FDisplayFormat && (!FMadeFormat || FMadeFormatChanges != FShownTextFormat)) {
    if (!FMadeFormat) FMadeFormat = std::make_unique<TvqrFormat>();
    FMadeFormat->Assign(&FDisplayFormat);
    FMadeFormatChanges = FShownTextFormat;
  }
}

const TvqrFormat* TvqrCustomMemoView::MadeNumberFormat() const {
  const TvqrFormat* F = NotedNumberFormat();
  // If DisplayFormat changed after the text was made, the copy taken at that time is the format
  // the text is in.
  if (F == &FDisplayFormat && FHasShownText && F->Changes() != FShownTextFormat)
    return FMadeFormat.get();
  return F;
}

const TvqrFormat* TvqrCustomMemoView::ShownNumberFormat() const {
  const TvqrFormat* F = MadeNumberFormat();
  // Only a numeric value on a single line can be a shown number.
  if (!F || !IsNumber(FValue) || FMemo.Count() != 1) return nullptr;
  if (!GShownNumberCheck) return F;
  // The same value in the format the text was made in gives that text: no second format.
  if (FHasShownText && vqrFastPaths()) return FShownText == FMemo.Line(0) ? F : nullptr;
  // With no recorded text, or with shortcuts off, the value is formatted again and compared.
  return FormatData(FValue, F) == FMemo.Line(0) ? F : nullptr;
}

void TvqrCustomMemoView::SetShownNumberText(std::u16string_view Number) {
  std::string Ascii;
  for (Char C : Number) {
    // Any non-ASCII character rejects the input and leaves Value unchanged.
    if (C > 0x7F) return;
    Ascii.push_back(static_cast<char>(C));
  }
  const char* First = Ascii.data();
  const char* Last = First + Ascii.size();
  // A read counts only when the text is non-empty and consumed to its end.
  const auto ReadsAs = [&](auto& X) {
    const auto R = std::from_chars(First, Last, X);
    return !Ascii.empty() && R.ec == std::errc() && R.ptr == Last;
  };
  Int64 Integer = 0;
  double Real = 0;
  // The integer read is tried first. "12" becomes an Int64. "12.5" stops at "." and is then read
  // as a double.
  if (ReadsAs(Integer))
    SetValue(Variant(Integer));
  else if (ReadsAs(Real))
    SetValue(Variant(Real));
  else
    return;  // not a number: the object shows its text only
  // From here on the number counts as shown in DisplayFormat.
  FShown = shDisplayFormat;
}

void TvqrCustomMemoView::KeepWholeLines() {
  // A text that already fits is left as it is.
  if (CalcHeight() <= Height()) return;
  // The flags are saved because InitPart clears them and DrawPart sets the last one.
  const bool First = FirstParaBreak(), Last = LastParaBreak();
  InitPart();
  DrawPart();
  // The lines that do not fit are discarded.
  PartMemo.clear();
  SetFirstParaBreak(First);
  SetLastParaBreak(Last);
}

void TvqrCustomMemoView::ExtractMacros() {
  // Both macros start with "[": most texts have none and need no joined, upper-cased copy.
  if (!AllowExpressions() || !FMemo.HasChar(u'[')) return;
  String T = Text();
  String Upper = UpperCase(T);
  bool Changed = false;
  size_t At = Upper.find(u"[TOTALPAGES#]");
  if (At != String::npos) {
    // 13 is the length of "[TOTALPAGES#]". Only the first occurrence is replaced.
    T.replace(At, 13, IntToStr(TotalPages));
    // The replacement changed the length, so the upper-case copy is made again to keep positions
    // aligned.
    Upper = UpperCase(T);
    Changed = true;
  }
  At = Upper.find(u"[COPYNAME#]");
  if (At != String::npos) {
    // CopyNo 2 looks up "CopyName2". A missing variable replaces the macro with nothing. 11 is the
    // length of "[COPYNAME#]".
    String Name = u"CopyName" + IntToStr(CopyNo);
    TvqrVariables* G = vqrGlobalVariables();
    T.replace(At, 11, G && G->IndexOf(Name) >= 0 ? VarToStr(G->Variables(Name)) : String());
    Changed = true;
  }
  if (Changed) SetText(T);
}

// =============================================================================================
// Text object: measuring and drawing

void TvqrCustomMemoView::BeginDraw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY,
                                   Extended AOffsetX, Extended AOffsetY) {
  TvqrView::BeginDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
  // Sides with a frame are moved in by (w-1)/2 (left, top) or w/2 (right, bottom). The gaps are
  // then taken off. Without a frame, X=10, X1=110, Y=5, Y1=25 and gaps 2 and 1 give Rect(12, 6,
  // 109, 25).
  Extended Fx = AScaleX * Frame()->Width(), Fy = AScaleY * Frame()->Width();
  TvqrFrameTypes Typ = Frame()->Typ();
  int L = Typ.Contains(ftLeft) ? X + RoundInt((Fx - 1) / 2) : X;
  int R = Typ.Contains(ftRight) ? X1 - RoundInt(Fx / 2) : X1;
  int T = Typ.Contains(ftTop) ? Y + RoundInt((Fy - 1) / 2) : Y;
  int B = Typ.Contains(ftBottom) ? Y1 - RoundInt(Fy / 2) : Y1;
  int Gx = RoundInt(AScaleX * GapX()), Gy = RoundInt(AScaleY * GapY());
  TextRect = Rect(L + Gx, T + Gy, R - Gx + 1, B - Gy + 1);
}

Extended TvqrCustomMemoView::GapSum(bool Horizontal) const {
  TvqrFrameTypes Typ = Frame()->Typ();
  Extended W = Frame()->Width();
  // Horizontal gap 2 with a width-1 frame on both sides and no shadow gives 4 + 0 + 0.5 = 4.5.
  Extended Sum = 2 * (Horizontal ? GapX() : GapY());
  if (Typ.Contains(Horizontal ? ftLeft : ftTop)) Sum += (W - 1) / 2;
  if (Typ.Contains(Horizontal ? ftRight : ftBottom)) Sum += W / 2;
  if (Frame()->DropShadow()) Sum += Frame()->ShadowWidth();
  return Sum;
}

void TvqrCustomMemoView::PrepareDrawText(TvqrDrawText* R, TCanvas* ACanvas, Extended AScaleX,
                                         Extended AScaleY, Extended AOffsetX,
                                         Extended AOffsetY) {
  R->SetUseDefaultCharset(UseDefaultCharset());
  // Highlight() creates the highlight if it does not exist yet. The highlight colour changes the
  // object's own colour, which the callers restore.
  if (Highlight()->Active()) {
    R->SetFont(Highlight()->Font());
    if (Highlight()->Color() != clNone) SetColor(Highlight()->Color());
  } else {
    R->SetFont(Font());
  }
  R->SetOptions(WordWrap(), AllowHTMLTags(), RTLReading(), WordBreak(), Clipped(), Wysiwyg(),
                Rotation());
  R->SetGaps(ParagraphGap(), CharSpacing(), LineSpacing());
  // Measures inside a 10000-square box and sets the width to the gaps plus the text width. Going
  // from width 100 to 60 with haRight moves Left by 40, keeping the right edge. haCenter moves it
  // by 20.
  if (!IsDesigning() && AutoWidth()) {
    TRect Big = Rect(0, 0, 10000, 10000);
    R->SetDimensions(1, 1, 1, Big, Big);
    R->SetText(Memo());
    Extended OldWidth = Width();
    SetWidth(GapSum(true) + R->CalcWidth());
    if (HAlign() == haRight) SetLeft(Left() + OldWidth - Width());
    if (HAlign() == haCenter) SetLeft(Left() + (OldWidth - Width()) / 2);
    R->SetOptions(WordWrap(), AllowHTMLTags(), RTLReading(), WordBreak(), Clipped(), Wysiwyg(),
                  Rotation());
  }
  // BeginDraw runs twice: once scaled, for the renderer, and once unscaled. TextRect is left
  // holding the unscaled rectangle.
  BeginDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
  TRect Scaled = TextRect;
  BeginDraw(ACanvas, 1, 1, 0, 0);
  TRect Original = TextRect;
  // Outside printing, the print scale is 1.
  if (!IsPrinting()) PrintScale = 1;
  R->SetDimensions(AScaleX, AScaleY, PrintScale, Original, Scaled);
  R->SetText(Memo());
  R->SetParaBreaks(FirstParaBreak(), LastParaBreak());
}

Extended TvqrCustomMemoView::CalcHeight() {
  // The lock is held while the renderer is in use.
  TvqrDrawTextLock Lock;
  TvqrDrawText* R = RendererOf(Report());
  // The colour is saved because PrepareDrawText may replace it with the highlight colour.
  TColor SavedColor = Color();
  PrepareDrawText(R, nullptr, 1, 1, 0, 0);
  SetColor(SavedColor);
  return static_cast<Extended>(Round(GapSum(false) + R->CalcHeight()));
}

Extended TvqrCustomMemoView::CalcWidth() {
  TvqrDrawTextLock Lock;
  TvqrDrawText* R = RendererOf(Report());
  // Width is measured with the object's own font, never the highlight font, and does not change
  // the object's width.
  R->SetFont(Font());
  R->SetOptions(WordWrap(), AllowHTMLTags(), RTLReading(), WordBreak(), Clipped(), Wysiwyg(),
                Rotation());
  R->SetGaps(ParagraphGap(), CharSpacing(), LineSpacing());
  TRect Big = Rect(0, 0, 10000, 10000);
  R->SetDimensions(1, 1, 1, Big, Big);
  R->SetText(Memo());
  return static_cast<Extended>(Round(GapSum(true) + R->CalcWidth()));
}

void TvqrCustomMemoView::InitPart() {
  // Starts splitting from the whole text, with both paragraph flags cleared.
  PartMemo = Text();
  SetFirstParaBreak(false);
  SetLastParaBreak(false);
}

Extended TvqrCustomMemoView::DrawPart() {
  TvqrDrawTextLock Lock;
  TvqrDrawText* R = RendererOf(Report());
  TColor SavedColor = Color();
  SetText(PartMemo);
  PrepareDrawText(R, nullptr, 1, 1, 0, 0);
  bool ParaBreak = false;
  // The text that does not fit becomes the next PartMemo. ParaBreak tells whether the cut fell on
  // a paragraph break.
  PartMemo = R->GetOutBoundsText(ParaBreak);
  SetLastParaBreak(ParaBreak);
  String Inside = R->GetInBoundsText();
  // The trailing CR LF of the fitting text is dropped, as Text() does.
  if (Inside.size() >= 2 && Inside.compare(Inside.size() - 2, 2, u"\r\n") == 0)
    Inside.resize(Inside.size() - 2);
  SetText(Inside);
  Extended Unused = R->UnusedSpace();
  SetColor(SavedColor);
  // Returns the unused space, or the whole height when the renderer reports none.
  return Unused != 0 ? Unused : Height();
}

void TvqrCustomMemoView::Draw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY,
                              Extended AOffsetX, Extended AOffsetY) {
  // Page macros are replaced only outside design mode, so the designer still shows them.
  if (!IsDesigning()) ExtractMacros();
  TColor SavedColor = Color();
  TvqrDrawTextLock Lock;
  TvqrDrawText* R = RendererOf(Report());
  PrepareDrawText(R, ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
  TvqrView::Draw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
  // Underlines are drawn only for unrotated text on a real canvas.
  if (Underlines() && Rotation() == 0 && ACanvas) {
    ACanvas->Pen()->SetColor(Frame()->Color());
    ACanvas->Pen()->SetWidth(FrameWidth);
    ACanvas->Pen()->SetStyle(psSolid);
    Extended Step = R->LineHeight() * AScaleY;
    // Step is checked to be positive so the loop always advances. With step 16, GapY 1,
    // LineSpacing 2 and scale 1, the first line is at Y+16.
    if (Step > 0)
      for (Extended Yl = Y + Step + (GapY() - LineSpacing() + 1) * AScaleY; Yl < Y1; Yl += Step) {
        ACanvas->MoveTo(X, RoundInt(Yl));
        ACanvas->LineTo(X1, RoundInt(Yl));
      }
  }
  if (ACanvas) {
    // A clear brush lets the text draw over the frame and background already painted.
    ACanvas->Brush()->SetStyle(bsClear);
    R->DrawText(ACanvas, static_cast<int>(HAlign()), static_cast<int>(VAlign()));
  }
  SetColor(SavedColor);
}

String TvqrCustomMemoView::WrapText(bool WrapWords) {
  TvqrDrawTextLock Lock;
  TvqrDrawText* R = RendererOf(Report());
  PrepareDrawText(R, nullptr, 1, 1, 0, 0);
  // Without word wrapping, only the formatting tags are removed from Text().
  return WrapWords ? R->WrappedText() : R->DeleteTags(Text());
}
