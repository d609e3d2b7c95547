// Uf_data.cpp - RoundToDigits, SanitizeFileName and the data grids' common settings.
#include "app/Uf_data.h"

#include <cassert>
#include <cmath>

#include "gridlib/grid/DBGridZk.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The name is cut to this many String characters before cleaning, and removing characters can only
// shorten it further.
constexpr std::size_t kMaxFileNameLength = 100;

// Only these five characters are removed; every other character, a colon or a pipe among them, is
// kept.
bool IsForbiddenFileNameChar(Char Ch) {
  return Ch == u'/' || Ch == u'?' || Ch == u'*' || Ch == u'"' || Ch == u'\\';
}

}  // namespace

double RoundToDigits(double Value, int Digits) {
  assert(Digits >= 0 && "RoundToDigits takes a non-negative number of decimals");
  const double Scale = std::pow(10.0, Digits);
  // A NaN or infinite Value is also returned unchanged, as is any value when a large Digits makes
  // Scale itself infinite.
  if (!std::isfinite(Value * Scale)) return Value;
  // For 1.25 with one decimal, 12.5 + 0.5 gives 13, which truncates to 13 and divides back to 1.3.
  // For -1.25, -12.5 - 0.5 gives -13, which gives -1.3.
  return std::trunc(Value * Scale + std::copysign(0.5, Value)) / Scale;
}

String SanitizeFileName(const String& Name) {
  const String Kept = Name.substr(0, kMaxFileNameLength);
  String Result;
  String Piece;
  // Empty pieces are skipped, so a run of forbidden characters, or one at either end, yields one
  // dash or none: "/a//b?" gives "a-b".
  auto FlushPiece = [&] {
    if (Piece.empty()) return;
    if (!Result.empty()) Result += u'-';
    Result += Piece;
    Piece.clear();
  };
  for (Char Ch : Kept) {
    if (IsForbiddenFileNameChar(Ch))
      FlushPiece();
    else
      Piece += Ch;
  }
  FlushPiece();
  // Trim runs after joining, so blanks next to a removed character stay inside: "a / b" gives "a -
  // b".
  return Trim(Result);
}

void StyleDataGrid(TCustomDBGridZk* Grid) {
  TDBGridZkAllowedSelections Selections = Grid->AllowedSelections();
  // Each << adds and each >> removes a member, left to right, on this copy; the grid sees the
  // change only through the setter.
  Selections << gstRecordBookmarksAS << gstRectangleAS >> gstColumnsAS << gstAllAS;
  Grid->SetAllowedSelections(Selections);

  TDBGridZkEditActions Actions = Grid->EditActions();
  Actions >> geaCutZk << geaCopyZk << geaPasteZk >> geaDeleteZk << geaSelectAllZk;
  Grid->SetEditActions(Actions);

  TDBGridOptions Options = Grid->Options();
  Options >> dgRowSelect << dgEditing >> dgAlwaysShowSelection >> dgConfirmDelete >>
      dgCancelOnExit << dgMultiSelect;
  Grid->SetOptions(Options);

  TDBGridZkOptions OptionsZk = Grid->OptionsZk();
  OptionsZk << dghEnterAsTab << dghClearSelection << dghAutoSortMarking << dghMultiSortMarking
            << dghDialogFind;
  Grid->SetOptionsZk(OptionsZk);

  Grid->VertScrollBar()->SetTracking(true);
  Grid->SetUseMultiTitle(true);
  Grid->SetVTitleMargin(3);
}

void SetDataGridReadOnly(TCustomDBGridZk* Grid, bool ReadOnly) {
  TDBGridOptions Options = Grid->Options();
  // Only these four operations are taken away or given back; any other allowed operation of the
  // grid is left as it was.
  const TDBGridZkAllowedOperations All = {alopInsertZk, alopUpdateZk, alopDeleteZk, alopAppendZk};
  if (ReadOnly) {
    Options >> dgEditing;
    Grid->SetAllowedOperations(Grid->AllowedOperations() - All);
  } else {
    Options << dgEditing;
    Grid->SetAllowedOperations(Grid->AllowedOperations() + All);
  }
  Grid->SetOptions(Options);
}
