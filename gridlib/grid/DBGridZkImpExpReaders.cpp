// DBGridZkImpExpReaders.cpp - the readers: tab-separated text (ANSI and UTF-16) through its state
// machine, and the binary "VCLDBIF" form with its read-ahead value.
#include "gridlib/grid/DBGridZkImpExp.h"

#include <algorithm>
#include <cstring>

#include "gridlib/toolkit/GridLibraryStrings.h"
#include "gridlib/toolkit/LongTextRefusal.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

constexpr char16_t Tab = 9, Lf = 10, Cr = 13;

// The longest cell kept for a field: what a string field holds, a long text for memos and
// pictures, and a short one for every other field (a number or a date). A longer cell is
// refused with a message, never held whole in memory nor stored cut: the field keeps its value.
constexpr std::size_t LongCell = std::size_t(16) << 20;
constexpr std::size_t ShortCell = 4096;

bool IsStringType(TFieldType T) {
  return T == ftString || T == ftWideString || T == ftFixedChar || T == ftFixedWideChar;
}

std::size_t CellLimit(TColumnZk* Column) {
  TField* Field = Column ? Column->Field() : nullptr;
  if (!Field) return 0;  // a cell past the columns is read and dropped
  if (Field->Lookup() || Column->GetColumnType() == ctKeyPickList) return ShortCell;
  if (IsStringType(Field->DataType()) && Field->Size() > 0)
    return static_cast<std::size_t>(Field->Size());
  return Field->IsBlob() ? LongCell : ShortCell;
}

bool IsBlank(Char C) { return C == u' ' || C == u'\u00A0' || C == u'\u202F'; }
bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }

// The column as the user sees it named: its title (the levels of a title joined), else the
// field's display name.
String ColumnName(TColumnZk* Column) {
  String Name;
  for (Char C : Column->Title()->Caption()) Name += C == u'|' ? u' ' : C;
  Name = Trim(Name);
  return Name.empty() && Column->Field() ? Column->Field()->DisplayName() : Name;
}

[[noreturn]] void RefusePastedValue(TColumnZk* Column, const String& Text) {
  throw Exception(u"Значение \"" + Text + u"\" не подходит для поля \"" + ColumnName(Column) +
                  u"\"");
}

// The text a pasted cell gives its column's field. A field that takes no blank (a number) loses
// the blanks around the text and those grouping its digits ("1 250", as the grid shows and
// copies a price); any other character it does not take refuses the value: letters pasted into
// a price are an error, never left out to store the digits that remain.
String PastedFieldText(TColumnZk* Column, const String& Text) {
  if (Column->CanEditAcceptKey(u' ')) return Text;
  String Out;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (!IsBlank(Text[I])) {
      if (!Column->CanEditAcceptKey(Text[I])) RefusePastedValue(Column, Text);
      Out += Text[I];
      continue;
    }
    std::size_t Next = I;
    while (Next < Text.size() && IsBlank(Text[Next])) ++Next;
    // Inside the number a blank stands only between digits: "1 250", never "12 ,5".
    if (!Out.empty() && Next < Text.size() && !(IsDigit(Out.back()) && IsDigit(Text[Next])))
      RefusePastedValue(Column, Text);
    I = Next - 1;
  }
  return Out;
}

}  // namespace

// --- text -----------------------------------------------------------------------------------------

void TDBGridZkImportAsText::ImportFromStream(TStream* AStream, bool IsImportAll) {
  FIgnoreAll = false;
  TDBGridZkImport::ImportFromStream(AStream, IsImportAll);
}

bool TDBGridZkImportAsText::ReadNextChar() {
  const std::size_t Step = static_cast<std::size_t>(CharSize());
  if (!Have(Step)) return false;
  FLastChar = static_cast<unsigned char>(FData[FPos]);
  if (Step == 2) FLastChar |= static_cast<char16_t>(static_cast<unsigned char>(FData[FPos + 1]) << 8);
  FPos += Step;
  return true;
}

TImportTextSreamState TDBGridZkImportAsText::CheckState() {
  const TImportTextSreamState Prev = FLastState;
  const bool AfterSeparator = Prev == itssTab || Prev == itssNewLine;
  const std::size_t Step = static_cast<std::size_t>(CharSize());
  FLastCharEmpty = false;
  // Once the input ended (at a NUL too) nothing after it is read.
  if (Eos || !ReadNextChar()) {
    Eos = true;
    return FLastState = itssEof;
  }
  switch (FLastChar) {
    case Tab:
      if (!AfterSeparator) return FLastState = itssTab;
      FLastCharEmpty = true;   // an empty cell before this TAB: read it again next
      FPos -= Step;
      return FLastState = itssChar;
    case Cr:
    case Lf: {
      // LF, CR LF and a lone CR each end a line: text from any system reads the same.
      std::size_t Length = 1;
      if (FLastChar == Cr && ReadNextChar()) {
        if (FLastChar == Lf) Length = 2;
        else FPos -= Step;
      }
      if (!AfterSeparator) return FLastState = itssNewLine;
      FLastCharEmpty = true;   // an empty cell before the line break: read it again next
      FPos -= Length * Step;
      return FLastState = itssChar;
    }
    case 0:
      Eos = true;
      return FLastState = itssEof;
    default: return FLastState = itssChar;
  }
}

TImportTextSreamState TDBGridZkImportAsText::ReadCellText(std::size_t Limit) {
  FLastString.clear();
  FCellCut = false;
  auto Add = [&] {
    if (FLastString.size() < Limit)
      FLastString += FLastChar;
    else
      FCellCut = true;
  };
  if (FLastState == itssChar && !FLastCharEmpty) Add();
  TImportTextSreamState S;
  while ((S = CheckState()) == itssChar)
    if (!FLastCharEmpty) Add();
  return S;
}

void TDBGridZkImportAsText::ReadPrefix() {
  FLastState = itssNewLine;
  CheckState();
}

void TDBGridZkImportAsText::ImportRecord(const TColumnsZkList& Columns) {
  if (FLastState == itssEof) return;
  std::size_t I = 0;
  auto ReadAndImportNext = [&] {
    TColumnZk* Column = I < Columns.size() ? Columns[I] : nullptr;
    ReadCellText(CellLimit(Column));
    if (Column) ImportCell(Column);
    ++I;
  };
  if (FLastState == itssChar) ReadAndImportNext();
  while (FLastState != itssNewLine && FLastState != itssEof) ReadAndImportNext();
  CheckState();
}

String TDBGridZkImportAsText::CellString() const {
  std::string Bytes(FLastString.size(), '\0');
  for (std::size_t I = 0; I < Bytes.size(); ++I) Bytes[I] = static_cast<char>(FLastString[I]);
  return AnsiToString(Bytes);
}

String TDBGridZkImportAsUnicodeText::CellString() const { return FLastString; }

void TDBGridZkImportAsText::ImportCell(TColumnZk* Column) {
  if (!Column->CanModify(false)) return;
  TField* Field = Column->Field();
  if (Field->Lookup() && Field->KeyFields().empty()) return;
  const String Text = CellString();
  AssignImportedValue(Field, [&] {
    if (FCellCut) RefuseLongText(Field, true);
    if (Field->Lookup()) {
      TDataSet* List = Field->LookupDataSet();
      if (!List || !List->Locate(Field->LookupResultField(), Text,
                                 TLocateOptions{loCaseInsensitive, loPartialKey}))
        return;
      TFieldsArrZk Keys, ListKeys;
      FieldsArrayByNames(Field->DataSet(), nullptr, Field->KeyFields(), Keys);
      FieldsArrayByNames(List, nullptr, Field->LookupKeyFields(), ListKeys);
      for (std::size_t I = 0; I < Keys.size() && I < ListKeys.size(); ++I)
        Keys[I]->SetValue(ListKeys[I]->Value());
    } else if (Column->GetColumnType() == ctKeyPickList) {
      const int Index = Column->PickList()->IndexOf(Text);
      if (Index < 0 || Index >= Column->KeyList()->Count()) Field->Clear();
      else Field->SetAsString(Column->KeyList()->Strings(Index));
    } else {
      Field->SetAsString(PastedFieldText(Column, Text));
    }
  });
}

// --- VCLDBIF --------------------------------------------------------------------------------------

namespace {

// Reads the format's little-endian pieces through the importer's window over its stream; every
// shortfall is Fail().
class TVCLDBIFCursor {
public:
  TVCLDBIFCursor(const std::string& Data, std::size_t& Pos, std::function<bool(std::size_t)> Have,
                 std::function<Int64()> Left, void (*Fail)(const void*), const void* Owner)
      : FData(Data), FPos(Pos), FHave(std::move(Have)), FLeft(std::move(Left)), FFail(Fail),
        FOwner(Owner) {}
  Int64 Remaining() const { return FLeft(); }
  void Need(std::size_t Count) const {
    if (!FHave(Count)) FFail(FOwner);
  }
  unsigned char Byte() {
    Need(1);
    return static_cast<unsigned char>(FData[FPos++]);
  }
  std::int32_t Int32() {
    Need(4);
    std::uint32_t V = 0;
    for (int I = 0; I < 4; ++I) V |= std::uint32_t(static_cast<unsigned char>(FData[FPos + I])) << (8 * I);
    FPos += 4;
    return static_cast<std::int32_t>(V);
  }
  double Float() {
    Need(8);
    double V;
    std::memcpy(&V, FData.data() + FPos, 8);
    FPos += 8;
    return V;
  }
  // A length-prefixed payload (0 <= length <= the bytes left, even for UTF-16): its first Keep
  // bytes (even for UTF-16) go to Out, the rest is read past in pieces; true when it was cut.
  bool Payload(bool Wide, std::size_t Keep, std::string& Out) {
    const std::int32_t Length = Int32();
    if (Length < 0 || Length > Remaining() || (Wide && Length % 2 != 0)) FFail(FOwner);
    std::size_t Left = static_cast<std::size_t>(Length);
    if (Wide) Keep -= Keep % 2;
    Out.clear();
    while (Left > 0) {
      Need(1);
      const std::size_t Piece = std::min(Left, FData.size() - FPos);
      if (Out.size() < Keep) Out.append(FData, FPos, std::min(Piece, Keep - Out.size()));
      FPos += Piece;
      Left -= Piece;
    }
    return static_cast<std::size_t>(Length) > Keep;
  }
  // Skips to the byte after the next 0.
  void SkipName() {
    for (;;) {
      Need(1);
      const std::size_t End = FData.find('\0', FPos);
      if (End != std::string::npos) {
        FPos = End + 1;
        return;
      }
      FPos = FData.size();
    }
  }

private:
  const std::string& FData;
  std::size_t& FPos;
  std::function<bool(std::size_t)> FHave;
  std::function<Int64()> FLeft;
  void (*FFail)(const void*);
  const void* FOwner;
};

[[noreturn]] void VCLDBIFFail(const void*) {
  throw Exception(String(u"TDBGridZkImportAsVCLDBIF.ReadPrefix: ") +
                  GridLibraryString(SInvalidVclDbifFormat));
}

// Header and descriptors; returns the column count.
int ReadVCLDBIFHeader(TVCLDBIFCursor& C, const std::string& Data, std::size_t& Pos) {
  C.Need(12);
  if (Data.compare(Pos, 7, "VCLDBIF") != 0) VCLDBIFFail(nullptr);
  Pos += 8;   // the version is not checked
  const std::int32_t Count = C.Int32();
  // Each descriptor takes at least two bytes.
  if (Count < 0 || Count > C.Remaining() / 2) VCLDBIFFail(nullptr);
  for (std::int32_t I = 0; I < Count; ++I) {
    C.Byte();
    C.SkipName();
  }
  return Count;
}

}  // namespace

#define VCLDBIF_CURSOR(C)                                                                  \
  TVCLDBIFCursor C(FData, FPos, [this](std::size_t N) { return Have(N); },               \
                   [this] { return InputLeft(); }, VCLDBIFFail, this)

void TDBGridZkImportAsVCLDBIF::FormatError() const { VCLDBIFFail(this); }

void TDBGridZkImportAsVCLDBIF::ImportFromStream(TStream* AStream, bool IsImportAll) {
  FIgnoreAll = false;
  TDBGridZkImport::ImportFromStream(AStream, IsImportAll);
}

void TDBGridZkImportAsVCLDBIF::CheckInput() {
  VCLDBIF_CURSOR(C);
  const int Count = ReadVCLDBIFHeader(C, FData, FPos);
  std::string None;
  for (bool First = true;; First = false) {
    const unsigned char Tag = C.Byte();
    // Without columns no value is ever consumed: only the end may follow.
    if (Tag == vtEnd) break;
    if (Count == 0 && First) FormatError();
    switch (Tag) {
      case vtEmpty: case vtNull: break;
      case vtInteger: C.Int32(); break;
      case vtFloat: C.Float(); break;
      case vtAnsiString: case vtBinary: C.Payload(false, 0, None); break;
      case vtWideString: C.Payload(true, 0, None); break;
      default: FormatError();
    }
  }
  Rewind();
}

void TDBGridZkImportAsVCLDBIF::ReadPrefix() {
  VCLDBIF_CURSOR(C);
  FColCount = ReadVCLDBIFHeader(C, FData, FPos);
  FNextCell = 0;
  ReadNextValue();
}

void TDBGridZkImportAsVCLDBIF::ReadNextValue() {
  if (Eos) return;
  VCLDBIF_CURSOR(C);
  // A payload is kept only as far as the value's column takes it (UTF-16: two bytes a unit).
  const std::size_t Cell = static_cast<std::size_t>(FNextCell);
  const std::size_t Limit = CellLimit(Cell < FImpCols.size() ? FImpCols[Cell] : nullptr);
  if (FColCount > 0) FNextCell = (FNextCell + 1) % FColCount;
  const unsigned char Tag = C.Byte();
  LastValue = Unassigned();
  FLastBinary = false;
  FLastCut = false;
  switch (Tag) {
    case vtEnd: Eos = true; break;
    case vtEmpty: break;
    case vtNull: LastValue = Null(); break;
    case vtInteger: LastValue = static_cast<int>(C.Int32()); break;
    case vtFloat: LastValue = C.Float(); break;
    case vtAnsiString: case vtBinary:
      FLastCut = C.Payload(false, Limit, FLastBytes);
      FLastBinary = Tag == vtBinary;
      LastValue = AnsiToString(FLastBytes);
      break;
    case vtWideString: {
      std::string Bytes;
      FLastCut = C.Payload(true, 2 * Limit, Bytes);
      String Text(Bytes.size() / 2, u'\0');
      std::memcpy(Text.data(), Bytes.data(), Bytes.size());
      LastValue = Text;
      break;
    }
    default: FormatError();
  }
}

#undef VCLDBIF_CURSOR

void TDBGridZkImportAsVCLDBIF::ImportRecord(const TColumnsZkList& Columns) {
  for (int I = 0; I < FColCount; ++I)
    ImportCell(static_cast<std::size_t>(I) < Columns.size() ? Columns[static_cast<std::size_t>(I)]
                                                            : nullptr);
}

void TDBGridZkImportAsVCLDBIF::ImportCell(TColumnZk* Column) {
  if (!LastValue.IsEmpty() && Column && Column->CanModify(false)) {
    TField* Field = Column->Field();
    if (Field->Lookup()) {
      TFieldsArrZk Keys;
      FieldsArrayByNames(Field->DataSet(), nullptr, Field->KeyFields(), Keys);
      TStringList Items;
      Items.SetCommaText(VarToStr(LastValue));
      for (std::size_t I = 0; I < Keys.size(); ++I) {
        const String Item = Items.Strings(static_cast<int>(I));   // too few items end the import
        AssignImportedValue(Keys[I], [&] { Keys[I]->SetAsString(Item); });
      }
    } else {
      AssignImportedValue(Field, [&] {
        if (FLastCut) RefuseLongText(Field, true);
        auto* Blob = dynamic_cast<TBlobField*>(Field);
        if (FLastBinary && Blob) Blob->SetAsBytes(FLastBytes);
        else Field->SetValue(LastValue);
      });
    }
  }
  ReadNextValue();
}
