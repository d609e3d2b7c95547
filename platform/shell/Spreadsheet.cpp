// Spreadsheet.cpp - the spreadsheet stand-in's model: application, workbook, sheet, ranges,
// styles, values and addresses. Saving lives in SpreadsheetSave.cpp.
#include "platform/shell/Spreadsheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/shell/ShellOpen.h"

namespace {

// Every failure in this file raises the base Exception with the message given.
[[noreturn]] void Fail(const String& Message) { throw Exception(Message); }

bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }

// "-12", "0.5", "1234.50": an optional minus, digits, optionally "." and digits.
bool IsPlainNumber(const String& S) {
  // An optional minus, then at least one digit: "", "-" and ".5" are rejected here.
  std::size_t I = 0;
  if (I < S.size() && S[I] == u'-') ++I;
  const std::size_t IntStart = I;
  while (I < S.size() && IsDigit(S[I])) ++I;
  if (I == IntStart) return false;
  // A '.' must be followed by at least one digit, so "1." is rejected; an exponent such as "1e5"
  // or a second '.' leaves characters over and fails the last test.
  if (I < S.size() && S[I] == u'.') {
    const std::size_t FracStart = ++I;
    while (I < S.size() && IsDigit(S[I])) ++I;
    if (I == FracStart) return false;
  }
  // Texts longer than 40 characters stay text even when they are all digits.
  return I == S.size() && I <= 40;
}

void StoreValue(TSheetCell& Cell, const String& Value) {
  // Reset first, so a cell that held a number and now gets text is not left marked as one.
  Cell.IsNumber = false;
  Cell.Number = 0;
  // A leading apostrophe forces text and is not kept: "'0012" stores the text "0012".
  if (!Value.empty() && Value[0] == u'\'') {
    Cell.Text = Value.substr(1);
    return;
  }
  // The text is kept for numbers too, so the cell still has its written form, "1234.50" with its
  // trailing zero.
  Cell.Text = Value;
  if (IsPlainNumber(Value)) {
    // "." whatever the user's locale: the text is the report's own, written invariant.
    const std::string Ascii = StringToUtf8(Value);
    Cell.IsNumber = true;
    // from_chars reads '.' whatever the locale; IsPlainNumber has already limited the text to that
    // form.
    std::from_chars(Ascii.data(), Ascii.data() + Ascii.size(), Cell.Number);
  }
}

}  // namespace

// =============================================================================================
// Addresses and formats
// =============================================================================================

bool ParseCellAddress(const String& Address, int& Row, int& Col) {
  // Up to three letters make the column, in base 26 with A as 1: "AB12" gives 1 × 26 + 2 = 28, so
  // column index 27, and row 12 gives index 11.
  std::size_t I = 0;
  long C = 0;
  // Lower case letters are read as upper case, so "ab12" is "AB12".
  while (I < Address.size() && I < 3) {
    Char Ch = Address[I];
    if (Ch >= u'a' && Ch <= u'z') Ch = static_cast<Char>(Ch - u'a' + u'A');
    if (Ch < u'A' || Ch > u'Z') break;
    C = C * 26 + (Ch - u'A' + 1);
    ++I;
  }
  // No letters, or letters with no digits after them, is no address; a fourth letter stops the
  // loop and then fails the digit test.
  if (I == 0 || I == Address.size()) return false;
  long R = 0;
  for (std::size_t J = I; J < Address.size(); ++J) {
    // At most seven digits, so R stays below 10,000,000; any other character rejects the whole
    // address.
    if (!IsDigit(Address[J]) || J - I >= 7) return false;
    R = R * 10 + (Address[J] - u'0');
  }
  // Row 0 does not exist, and columns end at XFD, 24 × 676 + 6 × 26 + 4 = 16384, so XFE is
  // rejected. Rows past the sheet's height pass here and are refused by CheckRow when used.
  if (R < 1 || C > 16384) return false;
  Row = static_cast<int>(R - 1);
  Col = static_cast<int>(C - 1);
  return true;
}

// Rewrites a format written with the user's separators into invariant form: with ',' as the
// decimal separator and a space grouping thousands, "# ##0,00" becomes "#,##0.00".
String InvariantNumberFormat(const String& LocaleFormat) {
  const TFormatSettings& FS = FormatSettings;
  String Out;
  bool Quoted = false, Escaped = false;
  for (Char C : LocaleFormat) {
    // Quoted text and a character after a backslash are literal: they stay as they are.
    if (Escaped || Quoted || C == u'"' || C == u'\\') {
      // A '"' toggles quoting unless escaped; a backslash outside quotes escapes only the next
      // character, while inside quotes it is kept and escapes nothing.
      if (!Escaped && C == u'"') Quoted = !Quoted;
      Escaped = !Escaped && !Quoted && C == u'\\';
      Out += C;
    } else if (C == FS.DecimalSeparator) {
      // The decimal separator is tested before the thousand separator, so a character that is both
      // becomes '.'.
      Out += u'.';
    } else if (C == u' ' || C == u'\u00A0' || C == FS.ThousandSeparator) {
      // Ordinary and non-breaking spaces count as grouping as well as the locale's own thousand
      // separator.
      Out += u',';
    } else {
      Out += C;
    }
  }
  return Out;
}

// =============================================================================================
// Styles and values
// =============================================================================================

TSheetStyle* TSheetStyles::Add(const String& Name) {
  // Adding a name already present returns that style instead of making a second one.
  if (TSheetStyle* S = Find(Name)) return S;
  // Styles are held through unique_ptr, so the pointers cells keep stay valid as the list grows.
  FItems.push_back(std::make_unique<TSheetStyle>());
  FItems.back()->Name = Name;
  return FItems.back().get();
}

// A linear search by exact name; nullptr when absent.
TSheetStyle* TSheetStyles::Find(const String& Name) const {
  for (const auto& S : FItems)
    if (S->Name == Name) return S.get();
  return nullptr;
}

// Negative sizes become zero; Base is the number the first row and column are called by, since At
// subtracts it.
TSheetValues::TSheetValues(int Rows, int Cols, int Base)
    : FRows(std::max(Rows, 0)), FCols(std::max(Cols, 0)), FBase(Base),
      FItems(static_cast<std::size_t>(FRows) * static_cast<std::size_t>(FCols)) {}

String& TSheetValues::At(int Row, int Col) {
  // With Base 1, At(1, 1) is the first item; an index outside raises instead of touching the
  // vector.
  const int R = Row - FBase, C = Col - FBase;
  if (R < 0 || C < 0 || R >= FRows || C >= FCols) Fail(u"Array index out of bounds");
  return FItems[static_cast<std::size_t>(R) * static_cast<std::size_t>(FCols) +
                static_cast<std::size_t>(C)];
}

// Takes zero-based indexes and checks no bounds; SetValue keeps its indexes below Rows() and
// Cols().
const String& TSheetValues::Item(int Row, int Col) const {
  return FItems[static_cast<std::size_t>(Row) * static_cast<std::size_t>(FCols) +
                static_cast<std::size_t>(Col)];
}

// =============================================================================================
// Ranges
// =============================================================================================

void TSheetRange::SetStyle(const String& Name) {
  // The style is looked up before any cell changes, so an unknown name leaves the sheet as it was;
  // cells keep a pointer into the workbook's style list.
  const TSheetStyle* S = FSheet->FBook->Styles()->Find(Name);
  if (!S) Fail(u"Unknown style \"" + Name + u"\"");
  for (const TSheetArea& A : FAreas)
    for (int R = A.Row1; R <= A.Row2; ++R)
      for (int C = A.Col1; C <= A.Col2; ++C) FSheet->CellAt(R, C).Style = S;
}

void TSheetRange::SetValue(const TSheetValues& Values) {
  // Only the first area takes values; the others are ignored.
  if (FAreas.empty()) return;
  const TSheetArea& A = FAreas.front();
  // The last row to be written is checked before any write: 3 rows of values into A1:B10 check row
  // index 2. Values larger than the area are clipped to it.
  FSheet->CheckRow(A.Row1 + std::min(Values.Rows(), A.Row2 - A.Row1 + 1) - 1);
  for (int R = 0; R < Values.Rows() && A.Row1 + R <= A.Row2; ++R)
    for (int C = 0; C < Values.Cols() && A.Col1 + C <= A.Col2; ++C) {
      const String& V = Values.Item(R, C);
      // An empty value creates no new cell, but it clears one that exists.
      if (V.empty() && !FSheet->Cell(A.Row1 + R, A.Col1 + C)) continue;
      StoreValue(FSheet->CellAt(A.Row1 + R, A.Col1 + C), V);
    }
}

void TSheetRange::SetMergeCells(bool Value) {
  auto& M = FSheet->FMerges;
  for (const TSheetArea& A : FAreas) {
    // Areas are matched exactly, so unmerging an area that only overlaps a merge does nothing.
    auto Same = std::find(M.begin(), M.end(), A);
    if (!Value) {
      if (Same != M.end()) M.erase(Same);
      continue;
    }
    // Merging a single cell or an area already merged changes nothing.
    if (Same != M.end() || (A.Row1 == A.Row2 && A.Col1 == A.Col2)) continue;
    // A merge that overlaps earlier ones replaces them, as the application does.
    std::erase_if(M, [&](const TSheetArea& B) {
      // Two areas overlap when both their row spans and their column spans meet: merging B2:C3
      // removes an earlier A1:B2.
      return B.Row1 <= A.Row2 && A.Row1 <= B.Row2 && B.Col1 <= A.Col2 && A.Col1 <= B.Col2;
    });
    M.push_back(A);
  }
}

void TSheetBorder::SetLineStyle(int Value) {
  // Only indexes from xlEdgeLeft to xlEdgeRight are accepted; each takes its own bit in
  // Cell.Borders by its distance from xlEdgeLeft.
  if (FIndex < xlEdgeLeft || FIndex > xlEdgeRight) Fail(u"Unknown border index");
  const auto Bit = static_cast<std::uint8_t>(1u << (FIndex - xlEdgeLeft));
  TWorksheet* Sheet = FRange->FSheet;
  for (const TSheetArea& A : FRange->FAreas)
    for (int R = A.Row1; R <= A.Row2; ++R)
      for (int C = A.Col1; C <= A.Col2; ++C) {
        // With FEveryCell every cell of each area gets the line; otherwise only the cells on the
        // named edge, such as the first column for the left edge.
        const bool OnEdge = FEveryCell || (FIndex == xlEdgeLeft && C == A.Col1) ||
                            (FIndex == xlEdgeRight && C == A.Col2) ||
                            (FIndex == xlEdgeTop && R == A.Row1) ||
                            (FIndex == xlEdgeBottom && R == A.Row2);
        if (!OnEdge) continue;
        TSheetCell& Cell = Sheet->CellAt(R, C);
        // Any line style other than xlContinuous removes the line.
        if (Value == xlContinuous)
          Cell.Borders |= Bit;
        else
          Cell.Borders &= static_cast<std::uint8_t>(~Bit);
      }
}

void TSheetRange::SetRowHeight(double Points) {
  // Heights run from 0 to 409 points; anything else raises before any row changes.
  if (Points < 0 || Points > 409) Fail(u"Unable to set the RowHeight property");
  for (const TSheetArea& A : FAreas) {
    // The last row of each area is checked before its heights are written.
    FSheet->CheckRow(A.Row2);
    for (int R = A.Row1; R <= A.Row2; ++R) FSheet->FRowHeights[R] = Points;
  }
}

void TSheetRange::SetNumberFormat(const String& LocaleFormat) {
  // Converted once, then the same invariant text goes to every cell.
  const String Format = InvariantNumberFormat(LocaleFormat);
  for (const TSheetArea& A : FAreas)
    for (int R = A.Row1; R <= A.Row2; ++R)
      for (int C = A.Col1; C <= A.Col2; ++C) FSheet->CellAt(R, C).NumberFormat = Format;
}

void TSheetRange::Select() {
  // Only the first area becomes the selection.
  if (!FAreas.empty()) FSheet->FSelection = FAreas.front();
}

void TSheetRange::PastePicture(const std::string& Png) {
  static const char Signature[] = "\x89PNG\r\n\x1a\n";
  // 24 bytes is the least that holds the signature and the width and height read below at offsets
  // 16 and 20; shorter data, another signature or an empty range raises.
  if (Png.size() < 24 || Png.compare(0, 8, Signature, 8) != 0 || FAreas.empty())
    Fail(u"The clipboard does not hold a picture");
  // Reads the four bytes at At as one big-endian number.
  auto Be32 = [&](std::size_t At) {
    return static_cast<int>((std::uint32_t(std::uint8_t(Png[At])) << 24) |
                            (std::uint32_t(std::uint8_t(Png[At + 1])) << 16) |
                            (std::uint32_t(std::uint8_t(Png[At + 2])) << 8) |
                            std::uint32_t(std::uint8_t(Png[At + 3])));
  };
  auto P = std::make_unique<TSheetPicture>();
  P->Png = Png;
  // The picture is anchored to the top-left cell of the first area.
  P->Row = FAreas.front().Row1;
  P->Col = FAreas.front().Col1;
  P->PixelWidth = Be32(16);
  P->PixelHeight = Be32(20);
  // Pixels become points at 0.75 each: a picture 200 pixels wide is 150 points wide.
  P->Width = P->PixelWidth * 0.75;
  P->Height = P->PixelHeight * 0.75;
  P->FSheet = FSheet;
  FSheet->FPictures.push_back(std::move(P));
}

// =============================================================================================
// Rows, columns, pictures
// =============================================================================================

void TSheetRow::SetPageBreak(int Value) {
  // FRow counts from 1; the break is stored as the zero-based index of the row, and the
  // lower_bound search keeps the list sorted and free of duplicates.
  FSheet->CheckRow(FRow - 1);
  auto& B = FSheet->FPageBreaks;
  auto At = std::lower_bound(B.begin(), B.end(), FRow - 1);
  const bool Has = At != B.end() && *At == FRow - 1;
  // Row 1 never takes a break; any value other than xlPageBreakManual removes an existing one.
  if (Value == xlPageBreakManual && !Has && FRow > 1)
    B.insert(At, FRow - 1);
  else if (Value != xlPageBreakManual && Has)
    B.erase(At);
}

void TSheetRow::SetRowHeight(double Points) {
  // A one-cell range in the first column reuses the range's height limits and row check.
  TSheetRange(FSheet, {{FRow - 1, 0, FRow - 1, 0}}).SetRowHeight(Points);
}

void TSheetColumn::SetColumnWidth(double Characters) {
  // Columns count from 1 here and run to 16384; widths are in characters, from 0 to 255.
  if (Characters < 0 || Characters > 255 || FCol < 1 || FCol > 16384)
    Fail(u"Unable to set the ColumnWidth property");
  FSheet->FColumnWidths[FCol - 1] = Characters;
}

// A picture keeps its anchor cell and an offset, so its position follows later changes to the
// widths and heights before the anchor.
double TSheetPicture::Left() const { return FSheet->ColumnLeft(Col) + OffsetX; }
double TSheetPicture::Top() const { return FSheet->RowTop(Row) + OffsetY; }
// The setters store only the offset from the anchor's current position.
void TSheetPicture::SetLeft(double Points) { OffsetX = Points - FSheet->ColumnLeft(Col); }
void TSheetPicture::SetTop(double Points) { OffsetY = Points - FSheet->RowTop(Row); }

// =============================================================================================
// The sheet
// =============================================================================================

namespace {
// Used for any row or column whose size was never set.
constexpr double DefaultRowHeight = 15;
constexpr double DefaultColumnWidth = 8.43;
// A column of W characters is W * 7 + 5 pixels wide in the default font.
double ColumnPoints(double W) { return std::floor(W * 7 + 5) * 0.75; }
}  // namespace

double TWorksheet::ColumnLeft(int Col) const {
  double X = 0;
  // With no widths set each column is floor(8.43 × 7 + 5) × 0.75 = 64 × 0.75 = 48 points, so
  // ColumnLeft(2) is 96.
  for (int C = 0; C < Col; ++C) X += ColumnPoints(ColumnWidth(C).value_or(DefaultColumnWidth));
  return X;
}

double TWorksheet::RowTop(int Row) const {
  double Y = 0;
  // Rows never sized count 15 points each, so RowTop(3) is 45 when no heights are set.
  for (int R = 0; R < Row; ++R) Y += RowHeight(R).value_or(DefaultRowHeight);
  return Y;
}

void TWorksheet::CheckRow(int Row) const {
  // Row is zero-based; the message reports it counted from 1.
  if (Row >= SheetMaxRows)
    Fail(String(u"The sheet holds at most 1,048,576 rows; row ") + Utf8ToString(std::to_string(Row + 1)) +
         u" is beyond it");
}

TSheetRange TWorksheet::Range(const String& Cell1, const String& Cell2) const {
  int R1, C1, R2, C2;
  // Corners may come in either order; the area is normalized, so "C3", "A1" gives A1:C3.
  if (!ParseCellAddress(Cell1, R1, C1) || !ParseCellAddress(Cell2, R2, C2))
    Fail(u"Bad cell address \"" + Cell1 + u"\", \"" + Cell2 + u"\"");
  // const_cast because the range writes to this sheet although Range is const.
  return TSheetRange(const_cast<TWorksheet*>(this),
                     {{std::min(R1, R2), std::min(C1, C2), std::max(R1, R2), std::max(C1, C2)}});
}

TSheetRange TWorksheet::Range(const String& Addresses) const {
  std::vector<TSheetArea> Areas;
  // Parts are split on the locale's list separator and on ';' whatever the locale.
  const Char List = FormatSettings.ListSeparator;
  std::size_t From = 0;
  // The <= lets the last part, with no separator after it, be read; an empty string or a trailing
  // separator gives an empty part, which Range(A, B) rejects as a bad address.
  while (From <= Addresses.size()) {
    std::size_t To = From;
    while (To < Addresses.size() && Addresses[To] != List && Addresses[To] != u';') ++To;
    const String Part = Addresses.substr(From, To - From);
    const std::size_t Colon = Part.find(u':');
    const String A = Part.substr(0, Colon);
    // A part with no colon is a one-cell area.
    const String B = Colon == String::npos ? A : Part.substr(Colon + 1);
    Areas.push_back(Range(A, B).Areas().front());
    From = To + 1;
  }
  return TSheetRange(const_cast<TWorksheet*>(this), std::move(Areas));
}

TSheetRange TWorksheet::Cells() const {
  // Covers every row and all 16384 columns.
  return TSheetRange(const_cast<TWorksheet*>(this), {{0, 0, SheetMaxRows - 1, 16383}});
}

TSheetPicture& TWorksheet::Pictures(int Index) {
  // Pictures are counted from 1, in the order they were pasted.
  if (Index < 1 || Index > static_cast<int>(FPictures.size()))
    Fail(u"Unable to get the Pictures property");
  return *FPictures[static_cast<std::size_t>(Index - 1)];
}

const TSheetCell* TWorksheet::Cell(int Row, int Col) const {
  // Looks a cell up without creating it, unlike CellAt.
  auto It = FCells.find({Row, Col});
  return It == FCells.end() ? nullptr : &It->second;
}

TSheetCell& TWorksheet::CellAt(int Row, int Col) {
  // Creates an empty cell on first use, after the row check.
  CheckRow(Row);
  return FCells[{Row, Col}];
}

std::optional<double> TWorksheet::RowHeight(int Row) const {
  auto It = FRowHeights.find(Row);
  // nullopt for a row never sized, so callers apply the default.
  return It == FRowHeights.end() ? std::nullopt : std::optional<double>(It->second);
}

std::optional<double> TWorksheet::ColumnWidth(int Col) const {
  auto It = FColumnWidths.find(Col);
  return It == FColumnWidths.end() ? std::nullopt : std::optional<double>(It->second);
}

// =============================================================================================
// Workbook and application
// =============================================================================================

TWorkbook::TWorkbook(TSpreadsheetApplication* App)
    : FApp(App), FSheet(std::make_unique<TWorksheet>(this)) {}

TWorkbook::~TWorkbook() = default;

TWorksheet* TWorkbook::Worksheets(int Index) {
  // A workbook has one sheet, index 1.
  if (Index != 1) Fail(u"Subscript out of range");
  return FSheet.get();
}

TWorkbook* TWorkbooks::Add() {
  // Replaces any previous workbook, destroying it with its sheet, so earlier pointers to either no
  // longer refer to a live object.
  FApp->FBook = std::make_unique<TWorkbook>(FApp);
  return FApp->FBook.get();
}

TSpreadsheetApplication::TSpreadsheetApplication() = default;
TSpreadsheetApplication::~TSpreadsheetApplication() = default;

TWorksheet* TSpreadsheetApplication::ActiveSheet() const {
  // nullptr until a workbook is added, and again after Quit.
  return FBook ? FBook->Worksheets(1) : nullptr;
}

void TSpreadsheetApplication::SetVisible(bool Value) {
  FVisible = Value;
  // Becoming visible opens the workbook's file only once it has a name.
  if (Value && FBook && !FBook->FullName().empty()) ShellOpen(FBook->FullName());
}

void TSpreadsheetApplication::Saved(const String& FileName) {
  // A save opens the file only while the application is visible.
  if (FVisible) ShellOpen(FileName);
}

// Drops the workbook; ActiveSheet then returns nullptr.
void TSpreadsheetApplication::Quit() { FBook.reset(); }
