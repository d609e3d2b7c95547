// BlobStream.cpp - TBlobStream: loading a field's bytes and storing them back.
#include "platform/db/BlobStream.h"

#include <cstring>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace {

// Only these two kinds travel as UTF-8; ftWideMemo is handled separately.
bool IsMemo(TFieldType Type) { return Type == ftMemo || Type == ftFmtMemo; }

}  // namespace

std::string BlobFieldBytes(const TField* Field) {
  // A Null field gives no bytes.
  if (Field->IsNull()) return {};
  if (IsMemo(Field->DataType())) return StringToUtf8(Field->AsString());
  if (Field->DataType() == ftWideMemo) {
    const String Text = Field->AsString();
    // The Char units are copied raw; with 2-byte Char, the text "ab" gives 4 bytes.
    return std::string(reinterpret_cast<const char*>(Text.data()), Text.size() * sizeof(Char));
  }
  return static_cast<const TBlobField*>(Field)->AsBytes();
}

void StoreBlobFieldBytes(TField* Field, const std::string& Bytes) {
  // No bytes make the field Null.
  if (Bytes.empty()) return Field->Clear();
  if (IsMemo(Field->DataType())) return Field->SetAsString(Utf8ToString(Bytes));
  if (Field->DataType() == ftWideMemo) {
    // A trailing odd byte is dropped: 5 bytes give 2 characters.
    String Text(Bytes.size() / sizeof(Char), u'\0');
    std::memcpy(Text.data(), Bytes.data(), Text.size() * sizeof(Char));
    return Field->SetAsString(Text);
  }
  static_cast<TBlobField*>(Field)->SetAsBytes(Bytes);
}

TBlobStream::TBlobStream(TField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
  TDataSet* DataSet = Field->DataSet();
  if (!Field->IsBlob())
    DatabaseError(u"Field '" + Field->DisplayName() + u"' is not a blob field", DataSet);
  if (Mode != bmRead) {
    if (!DataSet || (DataSet->State() != dsEdit && DataSet->State() != dsInsert))
      DatabaseError(DBText::NotEditing, DataSet);
    if (Field->ReadOnly()) DatabaseError(FieldReadOnlyText(Field->DisplayName()), DataSet);
  }
  // Storing the still-empty stream clears the field before any write.
  if (Mode == bmWrite) {
    FLoaded = true;
    Store();
    return;
  }
  const std::string Bytes = BlobFieldBytes(Field);
  // The base class's Write is called, so loading the field's bytes does not store them back;
  // FLoaded is set only afterwards.
  TMemoryStream::Write(Bytes.data(), static_cast<Int64>(Bytes.size()));
  SetPosition(0);
  FLoaded = true;
}

Int64 TBlobStream::Write(const void* Buffer, Int64 Count) {
  // In read mode, writes after loading are ignored and report 0 bytes.
  if (FLoaded && FMode == bmRead) return 0;
  const Int64 Written = TMemoryStream::Write(Buffer, Count);
  Store();
  return Written;
}

void TBlobStream::SetSize(Int64 NewSize) {
  if (FLoaded && FMode == bmRead) return;
  TMemoryStream::SetSize(NewSize);
  // A size change during construction, before loading has finished, is not stored.
  if (FLoaded) Store();
}

void TBlobStream::Store() {
  const auto Length = static_cast<std::size_t>(Size());
  StoreBlobFieldBytes(FField, Length ? std::string(static_cast<const char*>(Memory()), Length) : std::string());
}
