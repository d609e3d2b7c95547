// vqrExportXLS.h - TvqrXLSExport, the spreadsheet export filter.
//
// It feeds every exported object into the export matrix and, in Finish, turns the matrix into
// rows, columns, named cell styles, merged ranges, frames, values and pictures of a new
// workbook of the spreadsheet stand-in, saves it as .xlsx and releases it (or leaves it shown).
// Two paths: the fast one groups row heights, styles, frames, merges and number formats into
// address lists; the cell-by-cell one sets every object's range on its own.
// The two paths live in vqrExportXLSPaths.cpp, the dialog in vqrExportXLSDialog.cpp.
#pragma once

#include <functional>
#include <memory>

#include "report/core/vqrClassAbstract.h"

class TvqrIEMatrix;
class TvqrIEMObject;
class TvqrExcel;
class TvqrExportProgress;
class TvqrFormat;

class TvqrXLSExport : public TvqrCustomExportFilter {
  VORENTA_CLASS(TvqrXLSExport, TvqrCustomExportFilter)
public:
  explicit TvqrXLSExport(TComponent* AOwner);
  explicit TvqrXLSExport(NoRegisterTag Tag);
  ~TvqrXLSExport() override;

  String GetDescription() override;
  int ShowModal() override;
  bool Start() override;
  void ExportObject(TvqrComponent* Obj) override;
  void FinishPage(TvqrReportPage* Page, int Index) override;
  void StartPage(TvqrReportPage* Page, int Index) override;
  // Raises when the workbook cannot be saved (the export then reports the reason); the
  // matrix and the workbook are released in every case.
  void Finish() override;

  // --- published ----------------------------------------------------------------------------
  bool ExportPictures() const { return FExportPictures; }
  void SetExportPictures(bool Value) { FExportPictures = Value; }
  bool ExportStyles() const { return FExportStyles; }
  void SetExportStyles(bool Value) { FExportStyles = Value; }
  bool MergeCells() const { return FMergeCells; }
  void SetMergeCells(bool Value) { FMergeCells = Value; }
  bool OpenExcelAfterExport() const { return FOpenExcelAfterExport; }
  void SetOpenExcelAfterExport(bool Value) { FOpenExcelAfterExport = Value; }
  bool Wysiwyg() const { return FWysiwyg; }
  void SetWysiwyg(bool Value) { FWysiwyg = Value; }
  bool AsText() const { return FAsText; }
  void SetAsText(bool Value) { FAsText = Value; }
  bool Background() const { return FBackground; }
  void SetBackground(bool Value) { FBackground = Value; }
  bool FastExport() const { return FFastExport; }
  void SetFastExport(bool Value) { FFastExport = Value; }
  bool PageBreaks() const { return FpageBreaks; }
  void SetPageBreaks(bool Value) { FpageBreaks = Value; }
  bool EmptyLines() const { return FEmptyLines; }
  void SetEmptyLines(bool Value) { FEmptyLines = Value; }
  bool ExportEMF() const { return FExportEMF; }
  void SetExportEMF(bool Value) { FExportEMF = Value; }
  bool SuppressHeadersFooters() const { return SuppressPageHeadersFooters; }
  void SetSuppressHeadersFooters(bool Value) { SuppressPageHeadersFooters = Value; }

  // --- for tests ----------------------------------------------------------------------------
  // Called with the wrapper after the sheet is filled and before it is saved.
  using TBeforeSaveHook = std::function<void(TvqrExcel* Excel)>;
  static void SetBeforeSaveHookForTests(TBeforeSaveHook Hook);

  // How a cell's text goes into the sheet. A text that reads as a number under the report's
  // settings (blanks around it, a minus, digits grouped in threes by a blank, a no-break space
  // or the locale's or the format's thousands separator, the format's or the locale's decimal
  // separator) becomes the number in the sheet's form ("-1500.25") with the number format, in
  // the locale's form, that shows it as the report did ("# ##0,00"). Any other text, a number
  // with a leading zero ("007") or more than 15 digits, a date or boolean format's text and
  // every text with AsText become texts ("'" in front). An empty text stays empty.
  // A cell whose text shows Number (the value the report computed) in a numeric format that
  // ExcelNumberFormat translates holds that number exactly, with the translated format.
  struct TSheetValue {
    String Value;
    String NumberFormat;   // empty for a text
  };
  static TSheetValue SheetValue(const String& Text, const TvqrFormat* Format, bool AsText,
                                const double* Number = nullptr);
  // The sheet's number format, in the locale's form, that shows a number as the numeric
  // Format does: "%2.0n" gives "# ##0", "%.2f" gives "0,00" (under a decimal comma), text
  // around the specifier is quoted. Empty for a pattern it cannot match (other specifiers,
  // several, FormatFloat pictures).
  static String ExcelNumberFormat(const TvqrFormat& Format);

private:
  void Init();
  void PageSetup();
  void BreakTest(int y, int& Page);
  void ExportFast();
  void ExportCellByCell();
  void ApplyStyles(bool Fast);
  void VisitObjects(
      const std::function<void(TvqrIEMObject* O, int x, int y, int dx, int dy)>& Visit);
  void PastePicture(TvqrIEMObject* Obj, int x, int y, int dx, int dy, int& Picture, bool Fast);
  void StartProgress(int Max, const String& Message);
  bool Cancelled() const;

  std::unique_ptr<TvqrExcel> FExcel;
  bool FExportPictures = true;
  bool FExportStyles = true;
  bool FFirstPage = false;
  std::unique_ptr<TvqrIEMatrix> FMatrix;
  bool FMergeCells = true;
  bool FOpenExcelAfterExport = false;
  Extended FPageBottom = 0, FPageLeft = 0, FPageRight = 0, FPageTop = 0;
  TPrinterOrientation FPageOrientation = poPortrait;
  std::unique_ptr<TvqrExportProgress> FProgress;
  bool FWysiwyg = true;
  bool FAsText = false;
  bool FBackground = true;
  bool FFastExport = true;
  bool FpageBreaks = true;
  bool FEmptyLines = true;
  bool FExportEMF = true;
};

// Registers the filter class for form streaming.
void RegisterXLSExportClasses();
