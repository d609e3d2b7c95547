// SpreadsheetSave.cpp - the spreadsheet stand-in's SaveAs through libxlsxwriter, and the
// model's JSON dump.
//
// Named styles become formats (the library has none named): a cell's format is its style
// plus its borders, number format and wrap, shared between equal cells. Margins in points
// become inches; heights stay points and widths characters.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <locale>
#include <map>
#include <sstream>
#include <tuple>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/rtl/CNumericLocale.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileWriteCause.h"
#include "platform/shell/Spreadsheet.h"
#include "platform/shell/XlsxLibrary.h"

namespace {

std::string Utf8(const String& S) { return StringToUtf8(S); }

// The library writes control characters the way the format escapes them ("_x0001_"); a
// text that itself holds such a sequence gets its "_" escaped ("_x005F_"), so it reads back
// as written.
std::string CellText(const String& S) {
  // Both letter cases count as hex, so "_x00aF_" is escaped too.
  auto IsHex = [](Char C) {
    return (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
  };
  String Out;
  Out.reserve(S.size());
  for (std::size_t I = 0; I < S.size(); ++I) {
    // The check needs seven characters from I: "_", "x", four hex digits and "_". For "a_x0001_b",
    // at I = 1 it sees "_x0001_" (1 + 6 = 7 < 9), so only that underscore becomes "_x005F_". The
    // output is "a_x005F_x0001_b", with the rest copied one character per step.
    const bool Escape = S[I] == u'_' && I + 6 < S.size() && S[I + 1] == u'x' &&
                        IsHex(S[I + 2]) && IsHex(S[I + 3]) && IsHex(S[I + 4]) &&
                        IsHex(S[I + 5]) && S[I + 6] == u'_';
    Out += Escape ? String(u"_x005F_") : String(1, S[I]);
  }
  return Utf8(Out);
}

// Swaps the low and high bytes of a 0xBBGGRR value into the 0xRRGGBB the library takes, and drops
// the top byte. 0x0000FF becomes 0xFF0000, and 0x00FFFF becomes 0xFFFF00.
lxw_color_t Rgb(std::uint32_t Bgr) {
  return ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF);
}

// Unlisted alignments give LXW_ALIGN_NONE, which is zero, so the caller's if then sets no
// horizontal alignment at all.
uint8_t Horizontal(int A) {
  switch (A) {
    case xlRight: return LXW_ALIGN_RIGHT;
    case xlCenter: return LXW_ALIGN_CENTER;
    case xlJustify: return LXW_ALIGN_JUSTIFY;
    case xlLeft: return LXW_ALIGN_LEFT;
    default: return LXW_ALIGN_NONE;
  }
}

// Any unlisted value falls back to bottom, and the caller applies the result to every styled cell.
uint8_t Vertical(int A) {
  switch (A) {
    case xlTop: return LXW_ALIGN_VERTICAL_TOP;
    case xlCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xlJustify: return LXW_ALIGN_VERTICAL_JUSTIFY;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
  }
}

// Builds one library format per distinct key of style pointer, border bits and number format, and
// hands back the same pointer for equal cells. The sheet-wide wrap flag is fixed at construction,
// so it is not part of the key. The formats belong to the workbook, so cached pointers are usable
// only until it is closed.
class TFormats {
public:
  TFormats(lxw_workbook* Book, bool Wrap) : FBook(Book), FWrap(Wrap) {}
  lxw_format* Of(const TSheetCell& C) {
    // Styles are compared by address, so two separate styles with equal settings still get two
    // formats.
    auto Key = std::make_tuple(C.Style, C.Borders, C.NumberFormat);
    auto It = FCache.find(Key);
    if (It != FCache.end()) return It->second;
    const TXlsxLibrary& X = Xlsx();
    lxw_format* F = X.workbook_add_format(FBook);
    if (const TSheetStyle* S = C.Style) {
      if (S->Font.Bold) X.format_set_bold(F);
      if (S->Font.Italic) X.format_set_italic(F);
      if (S->Font.Underline) X.format_set_underline(F, LXW_UNDERLINE_SINGLE);
      // Font name and colour are set for every styled cell. The size is set only when positive,
      // which leaves the library's default otherwise.
      X.format_set_font_name(F, Utf8(S->Font.Name).c_str());
      if (S->Font.Size > 0) X.format_set_font_size(F, S->Font.Size);
      X.format_set_font_color(F, Rgb(S->Font.Color));
      // A fill is written only when the style has an interior colour, as a solid pattern with that
      // colour as background.
      if (S->Interior.Color) {
        X.format_set_pattern(F, LXW_PATTERN_SOLID);
        X.format_set_bg_color(F, Rgb(*S->Interior.Color));
      }
      // Zero and angles outside -90..90 are skipped. -60 is stored in the file's own convention
      // and reads back as 150.
      if (S->Orientation >= -90 && S->Orientation <= 90 && S->Orientation != 0)
        X.format_set_rotation(F, static_cast<int16_t>(S->Orientation));
      if (uint8_t H = Horizontal(S->HorizontalAlignment)) X.format_set_align(F, H);
      X.format_set_align(F, Vertical(S->VerticalAlignment));
    }
    // Each bit of Borders is one thin edge: 1 left, 2 top, 4 bottom, 8 right. So 5 gives left and
    // bottom.
    if (C.Borders & 1) X.format_set_left(F, LXW_BORDER_THIN);
    if (C.Borders & 2) X.format_set_top(F, LXW_BORDER_THIN);
    if (C.Borders & 4) X.format_set_bottom(F, LXW_BORDER_THIN);
    if (C.Borders & 8) X.format_set_right(F, LXW_BORDER_THIN);
    if (!C.NumberFormat.empty()) X.format_set_num_format(F, Utf8(C.NumberFormat).c_str());
    // Wrap goes on every format the sheet creates, styled or not.
    if (FWrap) X.format_set_text_wrap(F);
    FCache.emplace(Key, F);
    return F;
  }

private:
  lxw_workbook* FBook;
  bool FWrap;
  std::map<std::tuple<const TSheetStyle*, std::uint8_t, String>, lxw_format*> FCache;
};

// Turns a library error into EInOutError prefixed with What, for example "row height: ...". SaveAs
// catches errors around WriteSheet and reports the file as not saved.
void Check(lxw_error E, const char* What) {
  if (E != LXW_NO_ERROR)
    throw EInOutError(Utf8ToString(std::string(What) + ": " + Xlsx().lxw_strerror(E)));
}

// Sizes come first, then merges, then cell values. Merging writes an empty string into the range's
// first cell, and the value written later replaces it.
void WriteSheet(lxw_workbook* Book, const TWorksheet& Sheet) {
  const TXlsxLibrary& X = Xlsx();
  lxw_worksheet* Ws = X.workbook_add_worksheet(Book, nullptr);
  TFormats Formats(Book, Sheet.WrapText());
  for (const auto& [Row, H] : Sheet.RowHeights())
    Check(X.worksheet_set_row(Ws, static_cast<lxw_row_t>(Row), H, nullptr), "row height");
  for (const auto& [Col, W] : Sheet.ColumnWidths())
    Check(X.worksheet_set_column(Ws, static_cast<lxw_col_t>(Col), static_cast<lxw_col_t>(Col), W,
                                 nullptr),
          "column width");
  for (const TSheetArea& M : Sheet.Merges()) {
    // The top-left cell may have no entry, and then the merge gets no format.
    const TSheetCell* First = Sheet.Cell(M.Row1, M.Col1);
    Check(X.worksheet_merge_range(Ws, static_cast<lxw_row_t>(M.Row1),
                                  static_cast<lxw_col_t>(M.Col1), static_cast<lxw_row_t>(M.Row2),
                                  static_cast<lxw_col_t>(M.Col2), "",
                                  First ? Formats.Of(*First) : nullptr),
          "merged cells");
  }
  // Cells are keyed by zero-based (row, column). A cell with neither a number nor text is still
  // written, as a blank, so its borders and fill appear.
  for (const auto& [At, C] : Sheet.CellMap()) {
    const auto R = static_cast<lxw_row_t>(At.first);
    const auto Col = static_cast<lxw_col_t>(At.second);
    lxw_format* F = Formats.Of(C);
    // Text goes through CellText, so a literal escape sequence in the text is not read back as a
    // control character.
    if (C.IsNumber)
      Check(X.worksheet_write_number(Ws, R, Col, C.Number, F), "cell value");
    else if (!C.Text.empty())
      Check(X.worksheet_write_string(Ws, R, Col, CellText(C.Text).c_str(), F), "cell value");
    else
      Check(X.worksheet_write_blank(Ws, R, Col, F), "cell");
  }
  // The library takes a zero-terminated list of rows, so a 0 is appended after the last break.
  // With no breaks the call is skipped.
  std::vector<lxw_row_t> Breaks;
  for (int B : Sheet.PageBreaks()) {
    if (Breaks.size() == SheetMaxPageBreaks) break;  // the format keeps no more
    Breaks.push_back(static_cast<lxw_row_t>(B));
  }
  if (!Breaks.empty()) {
    Breaks.push_back(0);
    Check(X.worksheet_set_h_pagebreaks(Ws, Breaks.data()), "page breaks");
  }
  // PageSetup() is reached through a non-const reference, but the values are only read here.
  const TSheetPageSetup& P = const_cast<TWorksheet&>(Sheet).PageSetup();
  // Margins are kept in points and written in inches: 36 points give 0.5, and 25.92 give 0.36.
  X.worksheet_set_margins(Ws, P.LeftMargin / 72, P.RightMargin / 72, P.TopMargin / 72,
                          P.BottomMargin / 72);
  // Any orientation other than xlLandscape is written as portrait.
  if (P.Orientation == xlLandscape)
    X.worksheet_set_landscape(Ws);
  else
    X.worksheet_set_portrait(Ws);
  for (const auto& Pic : Sheet.PictureList()) {
    lxw_image_options O{};
    // Points become pixels at 4/3 per point, and negative offsets are clamped to 0. A one-pixel
    // picture 30 points wide scales by 30 * 4 / 3 / 1 = 40. An unknown pixel size keeps scale 1.
    O.x_offset = static_cast<int32_t>(std::lround(std::max(0.0, Pic->OffsetX) * 4 / 3));
    O.y_offset = static_cast<int32_t>(std::lround(std::max(0.0, Pic->OffsetY) * 4 / 3));
    O.x_scale = Pic->PixelWidth > 0 ? Pic->Width * 4 / 3 / Pic->PixelWidth : 1;
    O.y_scale = Pic->PixelHeight > 0 ? Pic->Height * 4 / 3 / Pic->PixelHeight : 1;
    // A picture the library cannot take is left out; the cells are what matters.
    X.worksheet_insert_image_buffer_opt(Ws, static_cast<lxw_row_t>(Pic->Row),
                                        static_cast<lxw_col_t>(Pic->Col),
                                        reinterpret_cast<const unsigned char*>(Pic->Png.data()),
                                        Pic->Png.size(), &O);
  }
  const TSheetArea S = Sheet.Selection();
  X.worksheet_set_selection(Ws, static_cast<lxw_row_t>(S.Row1), static_cast<lxw_col_t>(S.Col1),
                            static_cast<lxw_row_t>(S.Row2), static_cast<lxw_col_t>(S.Col2));
}

// Only a final ".xls", in any letter case, gains an "x": "book.xls" gives "book.xlsx" and "B.XLS"
// gives "B.XLSx". Any other name, or one shorter than four characters, is kept as given.
String XlsxName(const String& FileName) {
  const std::size_t N = FileName.size();
  if (N >= 4) {
    String Ext = FileName.substr(N - 4);
    for (Char& C : Ext)
      if (C >= u'A' && C <= u'Z') C = static_cast<Char>(C - u'A' + u'a');
    if (Ext == u".xls") return FileName + u"x";
  }
  return FileName;
}

}  // namespace

// The two int arguments are ignored. The steps run in order: load the library, open the replacing
// stream, switch the C numeric locale, write to the stream's work name, close the book, then
// commit. The full name and the application's Saved call come only after the file is in place.
void TWorkbook::SaveAs(const String& FileName, int, int) {
  const String Name = XlsxName(FileName);
  Xlsx();   // loaded first: a library that cannot be loaded leaves no file behind
  // The library writes the new file by its name; it takes the target's place once complete.
  TReplacingFileStream File(Name);
  // Abandons the work file and builds the not-saved error from a C error code. Callers throw what
  // it returns.
  auto NotSaved = [&](int Code) {
    File.Abandon();
    return EWriteError(FileNotSavedText(Name, FileWriteCause(Code, Name)));
  };
  // The library prints its numbers (cell values, heights, widths, margins) with the C
  // library's printf: under a decimal comma the workbook would not open.
  const TCNumericLocaleScope CNumbers;
  lxw_workbook* Book = Xlsx().workbook_new(Utf8(File.WorkName()).c_str());
  // A null book is reported as ENOMEM.
  if (!Book) throw NotSaved(ENOMEM);
  try {
    WriteSheet(Book, *FSheet);
  } catch (const Exception& E) {
    // The book is closed before its file is abandoned. The caught error's message becomes the
    // reported cause.
    Xlsx().workbook_close(Book);
    File.Abandon();
    throw EWriteError(FileNotSavedText(Name, E.Message()));
  }
  // The library says only that its file failed; the system's error says why.
  errno = 0;
  // The close call still runs inside the C numeric locale scope opened above. On failure, the
  // errno it leaves gives the cause.
  if (Xlsx().workbook_close(Book) != LXW_NO_ERROR) throw NotSaved(errno);
  File.Commit();
  FFullName = Name;
  FApp->Saved(Name);
}

// --- JSON dump ---------------------------------------------------------------------------------

namespace {
std::string Json(const String& S) {
  std::string Out = "\"";
  for (char C : Utf8(S)) {
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += C;
    } else if (static_cast<unsigned char>(C) < 0x20) {
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "\\u%04x", static_cast<unsigned>(C));
      Out += Buf;
    } else {
      Out += C;
    }
  }
  return Out + "\"";
}
}  // namespace

// Each cell becomes [row, col, value, number format, border bits, style or null]. Then come
// merges, row heights and column widths keyed by index as strings, page breaks, wrap, margins in
// points, and landscape. Booleans print as 0 or 1, fill is -1 when unset, and colours pass through
// the same Rgb swap as the saved file.
std::string TWorksheet::DumpJson() const {
  std::ostringstream O;
  // The classic locale keeps "." as the decimal point. 17 significant digits let every double read
  // back equal, so 0.1 prints as 0.10000000000000001.
  O.imbue(std::locale::classic());
  O.precision(17);
  O << "{\"cells\":[";
  bool First = true;
  for (const auto& [At, C] : FCells) {
    O << (First ? "" : ",") << "[" << At.first << "," << At.second << ",";
    First = false;
    if (C.IsNumber)
      O << C.Number;
    else
      O << Json(C.Text);
    const TSheetStyle* S = C.Style;
    O << "," << Json(C.NumberFormat) << "," << int(C.Borders) << ",";
    if (S)
      O << "{\"bold\":" << S->Font.Bold << ",\"italic\":" << S->Font.Italic
        << ",\"underline\":" << S->Font.Underline << ",\"font\":" << Json(S->Font.Name)
        << ",\"size\":" << S->Font.Size << ",\"color\":" << Rgb(S->Font.Color)
        << ",\"fill\":" << (S->Interior.Color ? long(Rgb(*S->Interior.Color)) : -1)
        << ",\"rotation\":" << S->Orientation << ",\"h\":" << S->HorizontalAlignment
        << ",\"v\":" << S->VerticalAlignment << "}";
    else
      O << "null";
    O << "]";
  }
  O << "],\"merges\":[";
  for (std::size_t I = 0; I < FMerges.size(); ++I)
    O << (I ? "," : "") << "[" << FMerges[I].Row1 << "," << FMerges[I].Col1 << ","
      << FMerges[I].Row2 << "," << FMerges[I].Col2 << "]";
  O << "],\"rows\":{";
  First = true;
  for (const auto& [R, H] : FRowHeights) {
    O << (First ? "" : ",") << "\"" << R << "\":" << H;
    First = false;
  }
  O << "},\"cols\":{";
  First = true;
  for (const auto& [C, W] : FColumnWidths) {
    O << (First ? "" : ",") << "\"" << C << "\":" << W;
    First = false;
  }
  O << "},\"breaks\":[";
  for (std::size_t I = 0; I < FPageBreaks.size(); ++I) O << (I ? "," : "") << FPageBreaks[I];
  O << "],\"wrap\":" << FWrapText << ",\"margins\":[" << FPageSetup.LeftMargin << ","
    << FPageSetup.RightMargin << "," << FPageSetup.TopMargin << "," << FPageSetup.BottomMargin
    << "],\"landscape\":" << (FPageSetup.Orientation == xlLandscape) << "}";
  return O.str();
}
