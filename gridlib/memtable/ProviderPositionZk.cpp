// ProviderPositionZk.cpp - TProviderPositionZk: the provider's record found again by its
// values after a change, or its end stood on again.
#include "gridlib/memtable/ProviderPositionZk.h"

#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool SameValue(const Variant& A, const Variant& B) {
  if (A.IsNull() || A.IsEmpty() || B.IsNull() || B.IsEmpty()) return A.VType() == B.VType();
  return VarSameValue(A, B);
}

}  // namespace

TProviderPositionZk::TProviderPositionZk(TDataSet* DataSet)
    : FDataSet(DataSet), FAtEnd(DataSet->Active() && DataSet->Eof()), FBookmark(DataSet->Bookmark()) {
  if (!FAtEnd && !FBookmark.empty()) FValues = RecordValues();
}

TProviderPositionZk::~TProviderPositionZk() {
  try {
    Restore();
  } catch (const Exception&) {
    // The provider could not go back (it moved on by itself): the change was made.
  }
}

// The values of the current record's data fields; blobs do not tell records apart here.
std::vector<Variant> TProviderPositionZk::RecordValues() const {
  std::vector<Variant> Values;
  TFields* Fields = FDataSet->Fields();
  for (int I = 0; I < Fields->Count(); ++I) {
    TField* F = Fields->Fields(I);
    if (F->FieldNo() > 0 && !F->IsBlob()) Values.push_back(F->AsVariant());
  }
  return Values;
}

bool TProviderPositionZk::MoveOntoSaved(int Distance) {
  if (FDataSet->MoveBy(Distance) != Distance) return false;
  const std::vector<Variant> Values = RecordValues();
  if (Values.size() != FValues.size()) return false;
  for (std::size_t I = 0; I < Values.size(); ++I)
    if (!SameValue(Values[I], FValues[I])) return false;
  return true;
}

// Last leaves the end flag set; the driver reads from a provider that stands past its last row
// only when it stood there before the change.
void TProviderPositionZk::Restore() {
  TDataSet* D = FDataSet;
  if (!D->Active()) return;
  if (FAtEnd) {
    D->Last();
    return;
  }
  if (FBookmark.empty()) return;
  const bool Valid = D->BookmarkValid(FBookmark);
  if (!Valid && D->IsEmpty()) return;
  const TBookmark Left = D->Bookmark();
  if (Valid) {
    D->GotoBookmark(FBookmark);
  } else {
    // A row number past the rows a delete left: the record may be the last one now.
    D->Last();
    D->GotoBookmark(D->Bookmark());
  }
  if (MoveOntoSaved(0)) return;
  const TBookmark Near = D->Bookmark();
  if (MoveOntoSaved(-1)) return;
  D->GotoBookmark(Near);
  if (MoveOntoSaved(1)) return;
  D->GotoBookmark(Valid ? Near : Left);
}
