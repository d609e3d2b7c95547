// DBGridZkImpExp.cpp - the export base (which records and columns, totals of sum and count
// footers), RunGridExporter/RunGridImporter, and the unit's start.
#include "gridlib/grid/DBGridZkImpExp.h"

#include <cmath>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkImpExp_p.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Clipboard.h"
#include "platform/db/Fields.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/SysUtils.h"

// Stays zero until DBGridZkImpExpInitialize has registered the formats, so nothing should read it
// before that call.
unsigned VCLDBIFClipboardFormat = 0, CsvClipboardFormat = 0, RtfClipboardFormat = 0;

// --- shared helpers -------------------------------------------------------------------------------

namespace impexp {

// The visible columns whose indexes in Columns lie from First to Last.
TColumnsZkList VisibleColumnRange(TCustomDBGridZk* Grid, int First, int Last) {
  TColumnsZkList Out;
  // Keeps the order of VisibleColumns and filters by index, so hidden columns inside the range are
  // skipped. First greater than Last gives an empty list.
  for (TColumnZk* C : Grid->VisibleColumns())
    if (C->Index() >= First && C->Index() <= Last) Out.push_back(C);
  return Out;
}

// Tail widens the no-selection case from the selected column to every visible column after it.
// Import passes true so a row fills from the current cell rightwards; export passes false to get
// the current cell's column alone.
TColumnsZkList SelectionColumns(TCustomDBGridZk* Grid, TDBGridZkSelectionType Kind, bool Tail) {
  const int Count = Grid->Columns()->Count();
  switch (Kind) {
    case gstRecordBookmarks: case gstAll: return Grid->VisibleColumns();
    case gstRectangle:
      return VisibleColumnRange(Grid, Grid->Selection()->Rect()->LeftCol(),
                                Grid->Selection()->Rect()->RightCol());
    case gstColumns: {
      TDBGridZkSelectionCols* S = Grid->Selection()->Columns();
      // Copies the selection's own column list in its order, without going through VisibleColumns
      // as the other cases do.
      return TColumnsZkList(S->begin(), S->end());
    }
    case gstNon: break;
  }
  // Reached for gstNon. For example, with 5 columns, SelectedIndex 2 and Tail true, this takes the
  // visible columns with indexes 2 to 4; with Tail false, index 2 alone.
  const int I = Grid->SelectedIndex();
  return VisibleColumnRange(Grid, I, Tail ? Count - 1 : I);
}

TBookmark SavePosition(TDataSet* D) {
  // Gives an empty bookmark when no position can be saved; RestorePosition then only posts.
  if (!D->Active() || D->IsEmpty() || !D->BookmarkAvailable()) return {};
  return D->GetBookmark();
}

void RestorePosition(TDataSet* D, const TBookmark& B) {
  // A pending edit is posted before moving, since GotoBookmark leaves the record. A bookmark whose
  // record is gone is ignored.
  if (D->State() == dsEdit || D->State() == dsInsert) D->Post();
  if (!B.empty() && D->BookmarkValid(B)) D->GotoBookmark(B);
}

}  // namespace impexp

using namespace impexp;

// --- export base ----------------------------------------------------------------------------------

TDBGridZkExport::TDBGridZkExport() : FColCellParamsZk(std::make_unique<TColCellParamsZk>()) {}
TDBGridZkExport::~TDBGridZkExport() = default;

void TDBGridZkExport::SetExportColumns(const TColumnsZkList& Cols) {
  FExpCols = Cols;
  // A column's font, colour and alignment do not change between records: read them once.
  FLooks.clear();
  for (TColumnZk* C : Cols) {
    // FLooks runs parallel to FExpCols by index, and WriteRecord reads it only while the list it
    // is given equals FExpCols.
    FLooks.push_back({std::make_unique<TFont>(), C->Color(), C->Alignment()});
    FLooks.back().Font->Assign(C->Font());
  }
}

void TDBGridZkExport::SetUpColumns(const TColumnsZkList& Cols, bool WithTitle) {
  SetExportColumns(Cols);
  // One zeroed total per footer row and column: 2 footer rows and 3 columns give 6 entries, row 1
  // column 2 at 2 + 1 * 3 = 5.
  FooterValues.assign(static_cast<std::size_t>(FDBGridZk->FooterRowCount()) * Cols.size(), 0);
  WritePrefix();
  if (WithTitle && FDBGridZk->Options().Contains(dgTitles)) WriteTitle(FExpCols);
}

void TDBGridZkExport::WriteFooters() {
  for (int R = 0; R < FDBGridZk->FooterRowCount(); ++R) WriteFooter(FExpCols, R);
}

void TDBGridZkExport::ExportToStream(TStream* AStream, bool IsExportAll) {
  FStream = AStream;
  TDataSet* D = FDBGridZk->DataSet();
  // Without a dataset nothing is written, not even prefix or suffix.
  if (!D) return;
  const TDBGridZkSelectionType Kind =
      IsExportAll ? gstAll : FDBGridZk->Selection()->SelectionType();
  TBookmark Saved;
  {
    // Hold's scope closes before WriteSuffix, so the position is restored while the controls are
    // still held.
    TControlsDisabled Hold(D);
    Saved = SavePosition(D);
    try {
      switch (Kind) {
        case gstRecordBookmarks: {
          SetUpColumns(SelectionColumns(FDBGridZk, Kind, false), true);
          TBookmarkListZk* Rows = FDBGridZk->Selection()->Rows();
          for (int I = 0; I < Rows->Count(); ++I) {
            // Records are visited in the bookmark list's order, not the dataset's.
            D->GotoBookmark(*Rows->Items(I));
            CalcFooterValues();
            WriteRecord(FExpCols);
          }
          WriteFooters();
          break;
        }
        case gstRectangle:
          SetUpColumns(SelectionColumns(FDBGridZk, Kind, false), true);
          // The lambda runs once for each record the rectangle covers.
          WalkRectangle(FDBGridZk, [&] {
            WriteRecord(FExpCols);
            CalcFooterValues();
          });
          WriteFooters();
          break;
        case gstColumns: case gstAll:
          SetUpColumns(SelectionColumns(FDBGridZk, Kind, false), true);
          for (D->First(); !D->Eof(); D->Next()) {
            WriteRecord(FExpCols);
            CalcFooterValues();
          }
          WriteFooters();
          break;
        case gstNon:
          // The current cell alone, also in a detail dataset under a master: a copy that put
          // nothing on the clipboard would look like success.
          SetExportColumns(SelectionColumns(FDBGridZk, gstNon, false));
          WritePrefix();
          // On an empty dataset only the prefix and suffix are written.
          if (!D->IsEmpty()) WriteRecord(FExpCols);
          break;
      }
    } catch (...) {
      // The position comes back on any exception before it propagates, and WriteSuffix is skipped.
      RestorePosition(D, Saved);
      throw;
    }
    RestorePosition(D, Saved);
  }
  WriteSuffix();
}

void TDBGridZkExport::ExportToFile(const String& FileName, bool IsExportAll) {
  ReplaceFile(FileName, [&](TStream* File) { ExportToStream(File, IsExportAll); });
}

void TDBGridZkExport::WriteRecord(const TColumnsZkList& Columns) {
  TColCellParamsZk* P = FColCellParamsZk.get();
  // The lists are compared by value. Any other list a subclass passes reads each column's current
  // font, colour and alignment instead.
  const bool Cached = Columns == FExpCols && FLooks.size() == Columns.size();
  for (std::size_t I = 0; I < Columns.size(); ++I) {
    TColumnZk* Column = Columns[I];
    // Row and Col of -1 and an empty draw state describe a cell that is not on screen.
    P->Row = -1;
    P->Col = -1;
    P->State = TGridDrawState();
    P->Font()->Assign(Cached ? FLooks[I].Font.get() : Column->Font());
    P->Background = Cached ? FLooks[I].Color : Column->Color();
    P->Alignment = Cached ? FLooks[I].Alignment : Column->Alignment();
    P->ImageIndex = Column->GetImageIndex();
    P->Text = Column->DisplayText();
    // As painted: a column without check boxes has no state to read (that would format the
    // field's text a second time).
    P->CheckboxState = Column->Checkboxes() ? Column->CheckboxState() : cbUnchecked;
    // The grid handler changes its own copy of the background, which is written back after the
    // column handler. A colour the column handler puts in P->Background is therefore overwritten.
    TColor Background = P->Background;
    if (FDBGridZk->OnGetCellParams())
      FDBGridZk->OnGetCellParams()(FDBGridZk, Column, P->Font(), Background, TGridDrawState());
    if (Column->OnGetCellParams()) Column->OnGetCellParams()(Column, false, P);
    P->Background = Background;
    WriteDataCell(Column, P);
  }
}

TField* TDBGridZkExport::FooterField(TColumnZk* Column, int FooterNo) {
  TColumnFooterZk* F = Column->UsedFooter(FooterNo);
  // The footer's own field name wins; with it empty and the column bound to "Price", Price is
  // totalled.
  const String Name = F->FieldName().empty() ? Column->FieldName() : F->FieldName();
  TDataSet* D = FDBGridZk->DataSet();
  return D && !Name.empty() ? D->FindField(Name) : nullptr;
}

void TDBGridZkExport::CalcFooterValues() {
  const std::size_t Cols = FExpCols.size();
  for (int R = 0; R < FDBGridZk->FooterRowCount(); ++R)
    for (std::size_t C = 0; C < Cols; ++C) {
      TColumnZk* Column = FExpCols[C];
      TField* Field = FooterField(Column, R);
      // A column with no footer field keeps its total at zero.
      if (!Field) continue;
      Int64& Total = FooterValues[C + static_cast<std::size_t>(R) * Cols];
      switch (Column->UsedFooter(R)->ValueType()) {
        case fvtSum:
          if (!Field->IsNull())
            Total = static_cast<Int64>(std::nearbyint(
                static_cast<long double>(Field->AsFloat()) * Currency::Scale + Total));
          break;
        // Count adds one scaled unit per record whose footer field exists, null or not. Three
        // records give 3 * Scale, printed as 3.
        case fvtCount: Total += Currency::Scale; break;
        default: break;
      }
    }
}

String TDBGridZkExport::FormatFooterTotal(int FooterNo, int ColIndex) {
  TColumnZk* Column = FExpCols[static_cast<std::size_t>(ColIndex)];
  const Int64 Raw = FooterValues[static_cast<std::size_t>(ColIndex) +
                                 static_cast<std::size_t>(FooterNo) * FExpCols.size()];
  const Currency Value = Currency::FromRaw(Raw);
  // A count is printed as a plain number whatever the field's type.
  if (Column->UsedFooter(FooterNo)->ValueType() == fvtCount) return FloatToStr(Value.ToExtended());
  TField* Field = FooterField(Column, FooterNo);
  // A sum footer without a field prints nothing.
  if (!Field) return String();
  auto* Num = dynamic_cast<TNumericField*>(Field);
  // Only numeric fields carry a DisplayFormat, and when set it decides the text for every numeric
  // type below.
  const String Format = Num ? Num->DisplayFormat() : String();
  switch (Field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
      if (!Format.empty()) return FormatFloat(Format, Value.ToExtended());
      // Integer fields print the rounded total, so 7.0 prints as 7.
      return IntToStr(static_cast<Int64>(std::nearbyint(Value.ToExtended())));
    case ftFloat: case ftCurrency: {
      if (!Format.empty()) return FormatFloat(Format, Value.ToExtended());
      auto* F = dynamic_cast<TFloatField*>(Field);
      // When the field is not a TFloatField, the general format with 15 digits is used.
      const bool IsCurrency = F && F->currency();
      return FloatToStrF(Value.ToExtended(), IsCurrency ? ffCurrency : ffGeneral,
                         F ? F->Precision() : 15, IsCurrency ? FormatSettings.CurrencyDecimals : 0);
    }
    case ftBCD: case ftFMTBcd: {
      // BCD totals stay in Currency, with no conversion to floating point.
      if (!Format.empty()) return FormatCurr(Format, Value);
      auto* B = dynamic_cast<TBCDField*>(Field);
      const bool IsCurrency = B && B->currency();
      return CurrToStrF(Value, IsCurrency ? ffCurrency : ffGeneral,
                        IsCurrency ? FormatSettings.CurrencyDecimals : 0);
    }
    // Other field types give an empty footer text.
    default: return String();
  }
}

void TDBGridZkExport::WriteFooter(const TColumnsZkList& Columns, int FooterNo) {
  // One font object is reused and reassigned from each column's footer.
  TFont Font;
  for (std::size_t I = 0; I < Columns.size(); ++I) {
    TColumnZk* Column = Columns[I];
    TColumnFooterZk* F = Column->UsedFooter(FooterNo);
    Font.Assign(F->Font());
    TColor Background = F->Color();
    TAlignment Alignment = F->Alignment();
    // Sum and count footers show the totals kept here; any other kind takes the grid's own footer
    // text.
    String Text = F->ValueType() == fvtSum || F->ValueType() == fvtCount
                      ? FormatFooterTotal(FooterNo, static_cast<int>(I))
                      : FDBGridZk->GetFooterText(Column, FooterNo);
    // The handler may change font, background, alignment and text before they are written. It gets
    // the column's grid index, while WriteFooterCell gets its position in the exported list.
    if (FDBGridZk->OnGetFooterParams())
      FDBGridZk->OnGetFooterParams()(FDBGridZk, Column->Index(), FooterNo, Column, &Font,
                                     Background, Alignment, TGridDrawState(), Text);
    WriteFooterCell(static_cast<int>(I), FooterNo, Text, Alignment, Background, &Font, Column);
  }
}

// --- runners and the unit's start ------------------------------------------------------------------

void RunGridExporter(TDBGridZkExportClass ExportClass, TCustomDBGridZk* Grid, TStream* Stream,
                     bool ForWholeGrid) {
  // The exporter lives only for this call; ExportClass is a factory such as
  // NewGridExporter<TDBGridZkExportAsCSV>.
  std::unique_ptr<TDBGridZkExport> E = ExportClass();
  E->SetDBGridZk(Grid);
  E->ExportToStream(Stream, ForWholeGrid);
}

void RunGridImporter(TDBGridZkImportClass ImportClass, TCustomDBGridZk* Grid, TStream* Stream,
                     bool ForWholeGrid) {
  // Like RunGridExporter: a fresh importer made by ImportClass is used for one import and then
  // destroyed.
  std::unique_ptr<TDBGridZkImport> I = ImportClass();
  I->SetDBGridZk(Grid);
  I->ImportFromStream(Stream, ForWholeGrid);
}

void DBGridZkImpExpInitialize() {
  // Registering a name already registered returns the same number, so a second call leaves the
  // values unchanged.
  VCLDBIFClipboardFormat = RegisterClipboardFormat(u"VCLDBIF");
  CsvClipboardFormat = RegisterClipboardFormat(u"Csv");
  RtfClipboardFormat = RegisterClipboardFormat(u"Rich Text Format");
  TDBGridZkRoutines& R = DBGridZkRoutines();
  // The grid's Cut, Copy, Paste and Delete commands run through these routine slots.
  R.CopyGridSelectionToClipboard = CopyGridSelectionToClipboard;
  R.PasteClipboardIntoGrid = PasteClipboardIntoGrid;
  R.CutGridSelection = CutGridSelection;
  R.DeleteGridSelection = DeleteGridSelection;
}
