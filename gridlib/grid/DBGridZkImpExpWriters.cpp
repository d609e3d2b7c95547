// DBGridZkImpExpWriters.cpp - the tab-separated text writers (ANSI and UTF-16), the CSV writer
// and the binary "VCLDBIF" writer.
#include "gridlib/grid/DBGridZkImpExp.h"

#include <cstring>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/CodePage.h"

// Turns the grid's export calls into bytes in four forms. The text writers gather every title,
// record and footer cell in FPending through PutText, with a tab between cells and CR LF between
// rows. WritePending then converts each gathered piece: to ANSI in the text writer, to raw UTF-16
// in the Unicode writer. The CSV writer quotes every cell and separates cells with FSeparator. The
// VCLDBIF writer writes straight to the stream: the header from WritePrefix, one tagged value per
// data cell, and the end tag from WriteSuffix, in the layout that the VCLDBIF reader checks.
void WriteAnsiTextToStream(TStream* Stream, const String& Text) {
  const std::string Bytes = StringToAnsi(Text);
  Stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
}

// Writes the string's UTF-16 code units as they lie in memory, two bytes each, with no byte order
// mark written first; "ab" gives 4 bytes.
void WriteWideTextToStream(TStream* Stream, const String& Text) {
  Stream->WriteBuffer(Text.data(), static_cast<Int64>(Text.size() * sizeof(char16_t)));
}

// --- tab-separated text ---------------------------------------------------------------------------

void TDBGridZkExportAsText::ExportToStream(TStream* AStream, bool IsExportAll) {
  // FirstRec is reset so the first row gets no leading CR LF. FPending is emptied so no text left
  // from an earlier export on this object reaches this stream.
  FirstRec = true;
  FPending.clear();
  TDBGridZkExport::ExportToStream(AStream, IsExportAll);
  // The base export only hands text to PutText; this last Flush writes the tail that stayed under
  // the threshold.
  Flush();
}

// The text is collected and written in pieces of some 32,000 characters: one conversion and one
// stream write per piece instead of per cell.
void TDBGridZkExportAsText::PutText(const String& Text) {
  FPending += Text;
  // The size is tested after appending, so a piece can pass 32768 characters by one cell's length.
  // Flush also empties FPending, so the next piece starts from nothing.
  if (FPending.size() > 32768) Flush();
}

void TDBGridZkExportAsText::Flush() {
  WritePending(FPending);
  FPending.clear();
}

// The ANSI writer converts each gathered piece with StringToAnsi; the Unicode writer overrides
// this to write UTF-16.
void TDBGridZkExportAsText::WritePending(const String& Text) { WriteAnsiTextToStream(FStream, Text); }

void TDBGridZkExportAsText::SeparateRow() {
  // CR LF goes only between rows: none before the first row and none after the last.
  if (FirstRec) FirstRec = false;
  else PutText(u"\r\n");
}

void TDBGridZkExportAsText::SeparateCell() {
  // FirstCell is set true at the start of every title, record and footer row, so each row's first
  // cell gets no tab before it.
  if (FirstCell) FirstCell = false;
  else PutText(u"\t");
}

void TDBGridZkExportAsText::WriteTitle(const TColumnsZkList& Columns) {
  SeparateRow();
  FirstCell = true;
  for (TColumnZk* Column : Columns) {
    SeparateCell();
    PutText(Column->Title()->Caption());
  }
}

void TDBGridZkExportAsText::WriteRecord(const TColumnsZkList& Columns) {
  SeparateRow();
  FirstCell = true;
  TDBGridZkExport::WriteRecord(Columns);
}

void TDBGridZkExportAsText::WriteDataCell(TColumnZk* Column, TColCellParamsZk* CellParams) {
  SeparateCell();
  TField* Field = Column->Field();
  TDBGridZkCenter* Center = FDBGridZk->Center();
  // A cell with no field, or with a field that is not a number, goes out exactly as the grid shows
  // it.
  if (!Field || !IsNumberFieldType(Field->DataType())) {
    PutText(CellParams->Text);
  } else if (Center && Center->PreferEditFormatForNumberFields()) {
    // When the center prefers it, numbers go out as their edit text, free of the display format.
    PutText(Column->EditText());
  } else {
    // The blanks a display format puts around a number (" 250" by "# ###") are no part of it.
    const String& Shown = CellParams->Text;
    auto IsBlank = [](Char C) { return C == u' ' || C == u'\u00A0'; };
    std::size_t From = 0, To = Shown.size();
    while (From < To && IsBlank(Shown[From])) ++From;
    while (To > From && IsBlank(Shown[To - 1])) --To;
    // Only the outer blanks go: " 1 250 " is written as "1 250", and the grouping blank inside
    // stays.
    PutText(Shown.substr(From, To - From));
  }
}

void TDBGridZkExportAsText::WriteFooter(const TColumnsZkList& Columns, int FooterNo) {
  SeparateRow();
  FirstCell = true;
  TDBGridZkExport::WriteFooter(Columns, FooterNo);
}

void TDBGridZkExportAsText::WriteFooterCell(int, int, const String& Value, TAlignment, TColor,
                                            TFont*, TColumnZk*) {
  SeparateCell();
  PutText(Value);
}

void TDBGridZkExportAsUnicodeText::WritePending(const String& Text) {
  WriteWideTextToStream(FStream, Text);
}

// --- CSV ------------------------------------------------------------------------------------------

namespace {

String CsvQuoted(const String& Text) {
  String Out;
  Out.reserve(Text.size() + 2);
  Out += u'"';
  for (char16_t C : Text) {
    // Each quote is doubled and every cell is wrapped in quotes, even one without a separator in
    // it: a"b becomes "a""b", and an empty cell becomes "".
    if (C == u'"') Out += u'"';
    Out += C;
  }
  Out += u'"';
  return Out;
}

}  // namespace

TDBGridZkExportAsCSV::TDBGridZkExportAsCSV() = default;

void TDBGridZkExportAsCSV::SeparateCell() {
  if (FirstCell) FirstCell = false;
  else PutText(AnsiToString(std::string(1, FSeparator)));
}

void TDBGridZkExportAsCSV::WriteTitle(const TColumnsZkList& Columns) {
  SeparateRow();
  FirstCell = true;
  for (TColumnZk* Column : Columns) {
    SeparateCell();
    PutText(CsvQuoted(Column->Title()->Caption()));
  }
}

void TDBGridZkExportAsCSV::WriteDataCell(TColumnZk*, TColCellParamsZk* CellParams) {
  SeparateCell();
  PutText(CsvQuoted(CellParams->Text));
}

void TDBGridZkExportAsCSV::WriteFooterCell(int, int, const String& Value, TAlignment, TColor,
                                           TFont*, TColumnZk*) {
  SeparateCell();
  PutText(CsvQuoted(Value));
}

// --- VCLDBIF --------------------------------------------------------------------------------------

namespace {

void PutByte(TStream* S, unsigned char B) { S->WriteBuffer(&B, 1); }

void PutInt32(TStream* S, std::int32_t V) {
  unsigned char B[4];
  // The least significant byte goes first: 300 is written as 2C 01 00 00.
  for (int I = 0; I < 4; ++I) B[I] = static_cast<unsigned char>((static_cast<std::uint32_t>(V) >> (8 * I)) & 0xFF);
  S->WriteBuffer(B, 4);
}

void PutBytes(TStream* S, TVCLDBIFTag Tag, const void* Data, std::size_t Size) {
  PutByte(S, Tag);
  // The length comes before the data; an empty payload writes only the tag and a zero length.
  PutInt32(S, static_cast<std::int32_t>(Size));
  if (Size) S->WriteBuffer(Data, static_cast<Int64>(Size));
}

void PutWide(TStream* S, const String& Text) {
  // The length counts bytes, not characters: "ab" is written with length 4.
  PutBytes(S, vtWideString, Text.data(), Text.size() * sizeof(char16_t));
}

void PutAnsi(TStream* S, TVCLDBIFTag Tag, const std::string& Bytes) {
  PutBytes(S, Tag, Bytes.data(), Bytes.size());
}

// The comma text of a lookup field's key values.
String LookupKeysCommaText(TField* Field) {
  TFieldsArrZk Keys;
  FieldsArrayByNames(Field->DataSet(), nullptr, Field->KeyFields(), Keys);
  TStringList List;
  for (TField* Key : Keys) List.Add(Key->AsString());
  // The reader splits this text again with SetCommaText and gives the items to the key fields in
  // order.
  return List.CommaText();
}

}  // namespace

void TDBGridZkExportAsVCLDBIF::WritePrefix() {
  // The header is built for each export: nothing shared is rewritten.
  FStream->WriteBuffer("VCLDBIF", 7);
  // A version byte follows the 7-byte signature; the reader steps over it without checking it.
  PutByte(FStream, 1);
  PutInt32(FStream, static_cast<std::int32_t>(FExpCols.size()));
  for (TColumnZk* Column : FExpCols) {
    // Each column descriptor is a visibility byte and a 0 that ends an empty name; the reader's
    // SkipName stops just after that 0.
    PutByte(FStream, Column->Visible() ? 1 : 0);
    PutByte(FStream, 0);   // the empty name
  }
}

void TDBGridZkExportAsVCLDBIF::WriteSuffix() { PutByte(FStream, vtEnd); }

void TDBGridZkExportAsVCLDBIF::WriteDataCell(TColumnZk* Column, TColCellParamsZk*) {
  TField* Field = Column->Field();
  // With no field the column gets vtEmpty, and the reader leaves that column's field untouched.
  if (!Field) return PutByte(FStream, vtEmpty);
  // A lookup field writes its key values, not the looked-up text. This comes before the null test,
  // so even a null lookup writes the comma text of its keys.
  if (Field->Lookup()) return PutWide(FStream, LookupKeysCommaText(Field));
  if (Field->IsNull()) return PutByte(FStream, vtNull);
  switch (Field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
      PutByte(FStream, vtInteger);
      PutInt32(FStream, Field->AsInteger());
      return;
    case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftTime: case ftDateTime:
    case ftTimeStamp: case ftFMTBcd: {
      const double V = Field->AsFloat();
      unsigned char B[8];
      std::memcpy(B, &V, 8);   // little-endian hosts only, as the format
      PutByte(FStream, vtFloat);
      FStream->WriteBuffer(B, 8);
      return;
    }
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftFmtMemo: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: {
      auto* Blob = dynamic_cast<TBlobField*>(Field);
      // A field that is not a TBlobField writes the ANSI bytes of its AsString instead of raw
      // bytes.
      PutAnsi(FStream, vtBinary, Blob ? Blob->AsBytes() : StringToAnsi(Field->AsString()));
      return;
    }
    case ftWideString: case ftFixedWideChar: case ftWideMemo:
      PutWide(FStream, Field->AsString());
      return;
    case ftString: case ftBoolean: case ftMemo: case ftFixedChar: case ftLargeint: case ftOraClob:
    case ftGuid: case ftOraTimeStamp: case ftOraInterval: case ftLongWord: case ftExtended:
      PutAnsi(FStream, vtAnsiString, StringToAnsi(Field->AsString()));
      return;
    // Any other field type writes vtEmpty, which the reader skips without assigning anything.
    default: PutByte(FStream, vtEmpty); return;
  }
}
