// vqrExportXLS.cpp - the spreadsheet export filter: its properties, the driver's calls and
// the number formats.
#include "report/output/vqrExportXLS.h"

#include <charconv>
#include <cmath>
#include <exception>

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/Spreadsheet.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrClassPages.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrNumberFormat.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrExcel.h"
#include "report/output/vqrExportMatrix.h"
#include "report/output/vqrExportProgress.h"

namespace {

// A function-local static, so the hook exists on first use whatever the order of static
// initialisation; it stays empty unless SetBeforeSaveHookForTests sets it, and Finish calls it
// only when it is set.
TvqrXLSExport::TBeforeSaveHook& BeforeSaveHook() {
  static TvqrXLSExport::TBeforeSaveHook Hook;
  return Hook;
}

// Millimetres to the sheet's margin units.
constexpr Extended MarginScale = 2.6L;
// Rows taller than this many pixels are split.
constexpr Extended MaxRowPixels = 537.835L;

}  // namespace

// Each published property is bound to its getter and setter; for the fields the header
// initialises, the last argument equals that field's initial value.
REGISTER_CLASS(TvqrXLSExport) {
  Class.Property("ExportPictures", &TvqrXLSExport::ExportPictures, &TvqrXLSExport::SetExportPictures, true)
      .Property("ExportStyles", &TvqrXLSExport::ExportStyles, &TvqrXLSExport::SetExportStyles, true)
      .Property("MergeCells", &TvqrXLSExport::MergeCells, &TvqrXLSExport::SetMergeCells, true)
      .Property("OpenExcelAfterExport", &TvqrXLSExport::OpenExcelAfterExport,
                &TvqrXLSExport::SetOpenExcelAfterExport, false)
      .Property("Wysiwyg", &TvqrXLSExport::Wysiwyg, &TvqrXLSExport::SetWysiwyg, true)
      .Property("AsText", &TvqrXLSExport::AsText, &TvqrXLSExport::SetAsText, false)
      .Property("Background", &TvqrXLSExport::Background, &TvqrXLSExport::SetBackground, true)
      .Property("FastExport", &TvqrXLSExport::FastExport, &TvqrXLSExport::SetFastExport, true)
      .Property("PageBreaks", &TvqrXLSExport::PageBreaks, &TvqrXLSExport::SetPageBreaks, true)
      .Property("EmptyLines", &TvqrXLSExport::EmptyLines, &TvqrXLSExport::SetEmptyLines, true)
      .Property("ExportEMF", &TvqrXLSExport::ExportEMF, &TvqrXLSExport::SetExportEMF, true)
      .Property("SuppressPageHeadersFooters", &TvqrXLSExport::SuppressHeadersFooters,
                &TvqrXLSExport::SetSuppressHeadersFooters, false);
}

void RegisterXLSExportClasses() { RegisterClasses({TvqrXLSExport::ClassInfo()}); }

// Both constructors end in Init, so a filter made either way gets the same description and
// extension.
TvqrXLSExport::TvqrXLSExport(TComponent* AOwner) : TvqrCustomExportFilter(AOwner) { Init(); }

TvqrXLSExport::TvqrXLSExport(NoRegisterTag Tag) : TvqrCustomExportFilter(Tag) { Init(); }

TvqrXLSExport::~TvqrXLSExport() = default;

// Start uses the same resource 8010 as the extension of a slave export's temporary file, so the
// two stay in step.
void TvqrXLSExport::Init() {
  FilterDesc = StringById(8009);
  DefaultExt = StringById(8010);
}

void TvqrXLSExport::SetBeforeSaveHookForTests(TBeforeSaveHook Hook) {
  BeforeSaveHook() = std::move(Hook);
}

String TvqrXLSExport::GetDescription() { return StringTable()->Get(u"XlsOLEexport"); }

namespace {

bool IsDigitChar(Char C) { return C >= u'0' && C <= u'9'; }
bool IsBlank(Char C) { return C == u' ' || C == u'\u00A0'; }

// The most digits a sheet keeps exactly; a longer number stays a text.
constexpr int MaxSheetDigits = 15;

// A literal part of a number format: in double quotes, a quote itself escaped.
void AppendQuoted(String& Out, const String& Literal) {
  // An empty literal adds nothing, not an empty pair of quotes.
  if (Literal.empty()) return;
  Out += u'"';
  for (Char C : Literal) {
    // For the literal ab"c the output is "ab"\""c".
    if (C == u'"')
      Out += u"\"\\\"\"";  // close, the escaped quote, open again
    else
      Out += C;
  }
  Out += u'"';
}

// The number in the sheet's form: digits with "." and no exponent; empty when it has none
// such (not finite, or too long for the sheet to read as a number).
String SheetNumberText(double Number) {
  // NaN and infinities give an empty text, which makes SheetValue fall back to reading the cell's
  // text.
  if (!std::isfinite(Number)) return {};
  char Digits[400];
  // The fixed format writes the shortest digits that read back as the same double, without an
  // exponent. 1e20 gives 21 characters and is kept; 1e50 or 1e-50 runs past 40 characters and
  // gives an empty text.
  const auto R = std::to_chars(Digits, Digits + sizeof Digits, Number, std::chars_format::fixed);
  const std::size_t Size = static_cast<std::size_t>(R.ptr - Digits);
  if (R.ec != std::errc() || Size > 40) return {};
  return String(Digits, Digits + Size);
}

}  // namespace

// Non-numeric formats and patterns containing '#' give an empty result. Example: Before "$", two
// decimals, ungrouped, under a decimal comma gives "$"0,00 (the $ inside double quotes).
String TvqrXLSExport::ExcelNumberFormat(const TvqrFormat& Format) {
  if (Format.Kind() != fkNumeric || Format.FormatStr().find(u'#') != String::npos) return {};
  const TvqrNumberFormat& N = Format.NumberFormat();
  if (!N.Readable()) return {};
  String Result;
  AppendQuoted(Result, N.Before());
  // Grouping is written only when the locale has a thousands separator.
  Result += N.Grouped() && FormatSettings.ThousandSeparator != 0 ? u"# ##0" : u"0";
  if (N.Decimals() > 0)
    Result += String(1, FormatSettings.DecimalSeparator) +
              String(static_cast<std::size_t>(N.Decimals()), u'0');
  AppendQuoted(Result, N.After());
  return Result;
}

TvqrXLSExport::TSheetValue TvqrXLSExport::SheetValue(const String& Text, const TvqrFormat* Format,
                                                     bool AsText, const double* Number) {
  // The leading apostrophe makes the sheet keep the text as typed; the empty number format marks
  // the value as text.
  const auto AsTextValue = [&] { return TSheetValue{String(u"'") + Text, String()}; };
  if (Text.empty()) return {};
  // Date, boolean and other non-text, non-numeric formats always go in as text.
  if (AsText || (Format && Format->Kind() != fkText && Format->Kind() != fkNumeric))
    return AsTextValue();
  // This needs both the computed number and its format. If either translation fails, the code
  // falls through to reading the text.
  if (Number && Format) {
    // The value the report computed, shown as the report shows it.
    String NumberFormat = ExcelNumberFormat(*Format);
    String Value = SheetNumberText(*Number);
    if (!NumberFormat.empty() && !Value.empty()) return {Value, NumberFormat};
  }
  const bool Numeric = Format && Format->Kind() == fkNumeric;
  // A numeric format's own separators take precedence over the locale's.
  const Char Decimal = Numeric && !Format->DecimalSeparator().empty()
                           ? Format->DecimalSeparator()[0]
                           : FormatSettings.DecimalSeparator;
  const Char OwnGroup = Numeric && !Format->ThousandSeparator().empty()
                            ? Format->ThousandSeparator()[0]
                            : FormatSettings.ThousandSeparator;
  // A character equal to the decimal separator is never a group mark, so "1,5" under a decimal
  // comma is read as a fraction. Blanks always group.
  const auto IsGroup = [&](Char C) {
    return C != Decimal && (IsBlank(C) || C == OwnGroup || C == FormatSettings.ThousandSeparator);
  };
  std::size_t I = 0, End = Text.size();
  while (I < End && IsBlank(Text[I])) ++I;
  while (End > I && IsBlank(Text[End - 1])) --End;
  String Value;
  if (I < End && Text[I] == u'-') {
    Value += u'-';
    ++I;
  }
  // Whole part: digits, grouped in threes after the first group when grouped at all.
  int Digits = 0, GroupDigits = 0;
  bool Grouped = false;
  const std::size_t WholeStart = I;
  // The first group may hold one to three digits and every later group exactly three. For "12
  // 345,5" with a decimal comma: "12" is followed by a blank, so Grouped is set; "345" follows;
  // the comma ends the loop.
  for (; I < End; ++I) {
    const Char C = Text[I];
    if (IsDigitChar(C)) {
      Value += C;
      ++Digits;
      ++GroupDigits;
    } else if (IsGroup(C) && GroupDigits > 0 && (Grouped ? GroupDigits == 3 : GroupDigits <= 3)) {
      Grouped = true;
      GroupDigits = 0;
    } else {
      break;
    }
  }
  // This rejects text with no digits and a short last group such as "1 23".
  if (Digits == 0 || (Grouped && GroupDigits != 3)) return AsTextValue();
  // A leading zero marks a code ("007"), which a number would lose.
  if (Digits > 1 && Text[WholeStart] == u'0') return AsTextValue();
  int Decimals = 0;
  if (I < End && Text[I] == Decimal) {
    Value += u'.';
    for (++I; I < End && IsDigitChar(Text[I]); ++I, ++Decimals) Value += Text[I];
    // A decimal separator with no digits after it, as in "12,", leaves the cell as text.
    if (Decimals == 0) return AsTextValue();
  }
  // Leftover characters ("12 kg", "1e5") or more than 15 digits in all keep the text. "12 345,5"
  // gives "12345.5" with the format "# ##0,0".
  if (I != End || Digits + Decimals > MaxSheetDigits) return AsTextValue();
  // The number format in the locale's form, as the sheet takes it.
  String NumberFormat = Grouped ? String(u"# ##0") : String(u"0");
  if (Decimals > 0)
    NumberFormat += String(1, FormatSettings.DecimalSeparator) +
                    String(static_cast<std::size_t>(Decimals), u'0');
  return {Value, NumberFormat};
}

// A slave export always writes to the temporary folder. It is named after the report's file, or
// after a fresh temporary name, with the filter's extension.
bool TvqrXLSExport::Start() {
  if (SlaveExport) {
    const String Base = Report && !Report->FileName().empty()
                            ? ExtractFileName(Report->FileName())
                            : ExtractFileName(NewTempFileName());
    SetFileName(IncludeTrailingPathDelimiter(SystemTempPath()) +
                ChangeFileExt(Base, StringById(8010)));
  }
  // Without a file name the export does not start. A bare name is placed in DefaultPath when one
  // is set.
  if (FileName().empty()) return false;
  if (ExtractFilePath(FileName()).empty() && !DefaultPath().empty())
    SetFileName(IncludeTrailingPathDelimiter(DefaultPath()) + FileName());

  // This makes StartPage take the sheet's margins and orientation from the first page only.
  FFirstPage = true;
  FMatrix = std::make_unique<TvqrIEMatrix>(UseFileCache(), SystemTempPath());
  TvqrIEMatrix& M = *FMatrix;
  M.DotMatrix = Report && Report->DotMatrixReport();
  M.ShowProgress = ShowProgress();
  M.MaxCellHeight = MaxRowPixels;
  M.BackgroundImage = false;
  // The background is exported only when empty lines are kept too.
  M.Background = FBackground && FEmptyLines;
  M.RichText = M.PlainRich = !FExportEMF;
  M.Inaccuracy = FWysiwyg ? 0.5L : 10;
  M.RotatedAsImage = false;
  M.DeleteHTMLTags = true;
  M.Printable = ExportNotPrintable();
  M.EmptyLines = FEmptyLines;
  M.EMFPictures = FExportEMF;

  FExcel = std::make_unique<TvqrExcel>();
  // If the spreadsheet application cannot be opened, both the workbook and the matrix are dropped.
  // ExportObject, FinishPage and Finish then return early, and Start reports failure.
  try {
    FExcel->OpenExcel();
  } catch (const Exception&) {
    // The stand-in always starts; this is the path for an application that does not.
    FExcel.reset();
    FMatrix.reset();
    ShowErrorBox(u"Microsoft Excel must be installed on this computer!");
    return false;
  }
  return true;
}

// Margins go from millimetres to sheet units through MarginScale: 10 mm gives 26. Later pages
// leave these values unchanged.
void TvqrXLSExport::StartPage(TvqrReportPage* Page, int) {
  if (!FFirstPage) return;
  FPageLeft = Page->LeftMargin() * MarginScale;
  FPageTop = Page->TopMargin() * MarginScale;
  FPageBottom = Page->BottomMargin() * MarginScale;
  FPageRight = Page->RightMargin() * MarginScale;
  FPageOrientation = Page->Orientation();
  FFirstPage = false;
}

// Views are skipped if they are the page background, or not printable when ExportNotPrintable is
// off. Views that are not memos are also skipped when ExportPictures is off.
void TvqrXLSExport::ExportObject(TvqrComponent* Obj) {
  if (!FMatrix) return;
  if (TvqrPage* Page = Obj->Page()) Page->SetTop(FMatrix->Inaccuracy);
  auto* View = dynamic_cast<TvqrView*>(Obj);
  if (!View || Obj->Name() == u"_pagebackground") return;
  if (!ExportNotPrintable() && !View->Printable()) return;
  if (!dynamic_cast<TvqrCustomMemoView*>(Obj) && !FExportPictures) return;
  FMatrix->AddObject(View);
}

// The page's geometry and index reach the matrix after all of that page's objects have been added.
void TvqrXLSExport::FinishPage(TvqrReportPage* Page, int Index) {
  if (!FMatrix) return;
  FMatrix->AddPage(Page->Orientation(), Page->Width(), Page->Height(), Page->LeftMargin(),
                   Page->TopMargin(), Page->RightMargin(), Page->BottomMargin(),
                   Page->MirrorMargins(), Index);
}

void TvqrXLSExport::Finish() {
  // Taken on entry so that a failed save is not thrown on top of an exception already in flight.
  const bool Unwinding = std::uncaught_exceptions() > 0;
  // The destructor runs on every exit, including the early returns and a rethrown save error, so
  // progress, matrix and workbook are always released.
  struct TRelease {
    TvqrXLSExport* F;
    ~TRelease() {
      F->FProgress.reset();
      F->FMatrix.reset();
      if (F->FExcel) F->FExcel->Release();
      F->FExcel.reset();
    }
  } Release{this};
  // This is the case where Start failed or returned early.
  if (!FMatrix || !FExcel) return;

  FMatrix->Prepare();
  if (FFastExport)
    ExportFast();
  else
    ExportCellByCell();
  // Selects the first cell before the workbook is shown or saved.
  FExcel->SetRange(1, 1, 1, 1);
  if (FExcel->HasRange()) FExcel->Range()->Select();
  if (FOpenExcelAfterExport) FExcel->SetVisible(true);

  // A cancelled export saves nothing: the file it would replace stays as it was.
  if (Cancelled() || (Report && Report->Terminated())) {
    // Marks the report terminated so the driver treats a user cancel like a report stop.
    if (Report) Report->SetTerminated(true);
    return;
  }
  String Target = FileName();
  // A bare file name is saved in the current directory.
  if (ExtractFilePath(Target).empty()) Target = IncludeTrailingPathDelimiter(GetCurrentDir()) + Target;
  if (BeforeSaveHook()) BeforeSaveHook()(FExcel.get());
  std::exception_ptr SaveError;
  // The save error is held so that alerts and screen updating are restored, and a shown workbook
  // is released, before it is raised.
  try {
    FExcel->WorkBook()->SaveAs(Target, xlNormal, 1);
  } catch (const Exception&) {
    SaveError = std::current_exception();
  }
  FExcel->Excel()->DisplayAlerts = true;
  FExcel->Excel()->ScreenUpdating = true;
  if (FOpenExcelAfterExport) {
    // The shown workbook stays with the desktop's viewer; our model is done.
    FExcel->Release();
  }
  // A failed save reaches the export's error path, unless an error is already on its way.
  if (SaveError && !Unwinding) std::rethrow_exception(SaveError);
}
