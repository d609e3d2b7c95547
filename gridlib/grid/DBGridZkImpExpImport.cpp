// DBGridZkImpExpImport.cpp - the import base: which records and columns receive the values read,
// overwriting, inserting or appending, and the error guard of every assignment.
#include "gridlib/grid/DBGridZkImpExp.h"

#include <algorithm>

#include "gridlib/grid/DBGridZkImpExp_p.h"
#include "gridlib/toolkit/GridLibraryStrings.h"
#include "platform/classes/InputFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/Fields.h"

using namespace impexp;

namespace {

// After an import ended early: the record being filled is posted with the values it got, or
// cancelled when the dataset refuses it.
void KeepPendingRecord(TDataSet* D) {
  if (D->State() != dsEdit && D->State() != dsInsert) return;
  try {
    D->Post();
  } catch (const Exception&) {
    D->Cancel();   // the refusal ends here: the import's own error is the one reported
  }
}

}  // namespace

void TDBGridZkImport::ImportFromFile(const String& FileName, bool IsImportAll) {
  TInputFileStream File(FileName);
  ImportFromStream(&File, IsImportAll);
}

void TDBGridZkImport::InsertImportedRecords(bool AppendMode) {
  TDataSet* D = FDBGridZk->DataSet();
  while (!Eos) {
    if (AppendMode) D->Append();
    else D->Insert();
    ImportRecord(FImpCols);
    D->Post();
    if (!AppendMode) D->Next();
  }
}

void TDBGridZkImport::ImportBySelection(TDBGridZkSelectionType Kind, bool InsertMode,
                                        bool& AppendMode) {
  TDataSet* D = FDBGridZk->DataSet();
  FImpCols = SelectionColumns(FDBGridZk, Kind, true);
  ReadPrefix();
  if (InsertMode) return InsertImportedRecords(AppendMode);
  switch (Kind) {
    case gstRecordBookmarks: {
      TBookmarkListZk* Rows = FDBGridZk->Selection()->Rows();
      for (int I = 0; I < Rows->Count(); ++I) {
        D->GotoBookmark(*Rows->Items(I));
        ImportRecord(FImpCols);
      }
      break;
    }
    case gstRectangle: WalkRectangle(FDBGridZk, [&] { ImportRecord(FImpCols); }); break;
    case gstColumns: case gstAll:
      for (D->First(); !D->Eof(); D->Next()) ImportRecord(FImpCols);
      break;
    case gstNon:
      // Back to the record the import started on; an empty table has none and goes on to
      // appending.
      if (!D->IsEmpty()) {
        FDBGridZk->RestoreBookmark();
        for (; !D->Eof() && !Eos; D->Next()) ImportRecord(FImpCols);
      }
      if (FDBGridZk->AllowedOperations().Contains(alopAppendZk)) {
        if (D->State() == dsEdit) D->Post();
        AppendMode = true;
        InsertImportedRecords(true);
      }
      break;
  }
}

namespace {
// The input is read in pieces of this size; the window keeps a few bytes before its position,
// as the text reader steps back by up to two characters.
constexpr std::size_t ReadPiece = 64 * 1024;
constexpr std::size_t KeptBehind = 4;
}  // namespace

void TDBGridZkImport::StartReading() {
  FStart = FStream->Position();
  FData.clear();
  FPos = 0;
  FStreamDone = false;
}

bool TDBGridZkImport::Have(std::size_t Bytes) {
  while (FPos + Bytes > FData.size()) {
    if (FStreamDone) return false;
    const std::size_t Keep = std::min(FPos, KeptBehind);
    FData.erase(0, FPos - Keep);
    FPos = Keep;
    const std::size_t Old = FData.size();
    const std::size_t Piece = std::max(ReadPiece, Bytes);
    FData.resize(Old + Piece);
    const Int64 Got = FStream->Read(FData.data() + Old, static_cast<Int64>(Piece));
    FData.resize(Old + static_cast<std::size_t>(std::max<Int64>(Got, 0)));
    if (Got <= 0) FStreamDone = true;
  }
  return true;
}

Int64 TDBGridZkImport::InputLeft() const {
  return static_cast<Int64>(FData.size() - FPos) +
         std::max<Int64>(0, FStream->Size() - FStream->Position());
}

void TDBGridZkImport::Rewind() {
  FStream->SetPosition(FStart);
  StartReading();
}

void TDBGridZkImport::ImportFromStream(TStream* AStream, bool IsImportAll) {
  FStream = AStream;
  Eos = false;
  StartReading();
  CheckInput();
  TDataSet* D = FDBGridZk->DataSet();
  if (!D || !D->Active()) return;
  TDBGridZkSelectionType Kind = FDBGridZk->Selection()->SelectionType();
  if (IsImportAll) {
    FDBGridZk->Selection()->Clear();
    D->First();
    if (!FDBGridZk->VisibleColumns().empty())
      FDBGridZk->SetSelectedIndex(FDBGridZk->VisibleColumns().front()->Index());
    Kind = gstNon;
  }
  bool AppendMode = D->Eof();
  const bool InsertMode = D->State() == dsInsert;
  // The grid's own saved position brings the current record back to its screen row.
  if (!InsertMode) FDBGridZk->SaveBookmark();
  {
    TControlsDisabled Hold(D);
    try {
      ImportBySelection(Kind, InsertMode, AppendMode);
    } catch (...) {
      KeepPendingRecord(D);
      if (!InsertMode) FDBGridZk->RestoreBookmark();
      throw;
    }
    if (!InsertMode) FDBGridZk->RestoreBookmark();
  }
  FinishReading();
}

void TDBGridZkImport::ImportRecord(const TColumnsZkList& Columns) {
  for (TColumnZk* Column : Columns) ImportCell(Column);
}

void TDBGridZkImport::AssignImportedValue(TField* Field, const std::function<void()>& Assign) {
  TDataSet* D = Field->DataSet();
  if (!D || !D->CanModify()) return;
  D->Edit();
  if (D->State() != dsEdit && D->State() != dsInsert) return;
  try {
    Assign();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& E) {
    if (FIgnoreAll) return;
    const String Text = GridLibraryString(SErrorInsertingValue) + u"\n" + E.Message() + u"\n\n" +
                        GridLibraryString(SIgnoreError);
    switch (MessageDlg(Text, mtError, TMsgDlgButtons{mbYes, mbNo, mbAll}, 0)) {
      case mrYes: return;
      case mrAll: FIgnoreAll = true; return;
      default: Abort();
    }
  }
}
