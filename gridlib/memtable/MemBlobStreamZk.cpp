// MemBlobStreamZk.cpp - the memory table's blob stream: load at creation, write back when
// freed.
#include "gridlib/memtable/MemBlobStreamZk.h"

#include <string>

#include "platform/controls/Forms.h"
#include "platform/db/BlobStream.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

TMemBlobStreamZk::TMemBlobStreamZk(TField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
  TDataSet* DataSet = Field->DataSet();
  // Every mode requires a blob field. Writing modes also need a field that is not read-only and a
  // dataset in edit or insert state.
  if (!Field->IsBlob()) DatabaseError(u"Field '" + Field->DisplayName() + u"' is not a blob field", DataSet);
  if (Mode != bmRead) {
    if (Field->ReadOnly()) DatabaseError(FieldReadOnlyText(Field->DisplayName()), DataSet);
    if (!DataSet || (DataSet->State() != dsEdit && DataSet->State() != dsInsert))
      DatabaseError(DBText::NotEditing, DataSet);
  }
  // A write stream starts empty, and Truncate sets FModified. Freeing it therefore always stores
  // something, even when nothing was written.
  if (Mode == bmWrite) {
    FLoaded = true;
    Truncate();
    return;
  }
  const std::string Bytes = BlobFieldBytes(Field);
  // This calls the base Write directly and FLoaded is still false, so loading the field's own
  // bytes does not mark the stream modified.
  if (!Bytes.empty()) TMemoryStream::Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
  SetPosition(0);
  FLoaded = true;
}

TMemBlobStreamZk::~TMemBlobStreamZk() {
  if (!FModified) return;
  try {
    WriteBack();
  } catch (const Exception& E) {
    // A destructor must not throw: the user sees the error, the field keeps its value.
    if (Application) Application->HandleException(FField, E);
  }
}

void TMemBlobStreamZk::WriteBack() {
  const auto Length = static_cast<std::size_t>(Size());
  // An empty stream is stored as an empty byte string.
  StoreBlobFieldBytes(FField, Length ? std::string(static_cast<const char*>(Memory()), Length) : std::string());
}

Int64 TMemBlobStreamZk::Write(const void* Buffer, Int64 Count) {
  // In read mode, writes after loading are ignored and report zero bytes written.
  if (FLoaded && FMode == bmRead) return 0;
  // Only writes made after loading count as changes.
  FModified = FModified || FLoaded;
  return TMemoryStream::Write(Buffer, Count);
}

void TMemBlobStreamZk::SetSize(Int64 NewSize) {
  if (FLoaded && FMode == bmRead) return;
  FModified = FModified || FLoaded;
  TMemoryStream::SetSize(NewSize);
}

void TMemBlobStreamZk::Truncate() {
  TMemoryStream::SetSize(0);
  SetPosition(0);
  FModified = true;
}
