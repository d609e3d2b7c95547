// DBGridZkUtils.cpp - the grid unit's small shared routines.
#include "gridlib/grid/DBGridZkUtils.h"

#include <limits>

#include "gridlib/grid/GridsZk.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/db/Fields.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/WinDraw.h"

void RaiseGridOperationError(const String& Msg) { throw EInvalidGridOperationZk(Msg); }

// Leaves Default for Null, for out-of-range values and for other kinds such as strings or dates.
int FieldValueAsInteger(TField* Field, int Default) {
  if (!Field || Field->IsNull()) return Default;
  // The int range is held as long double so that one pair of bounds serves both the 64-bit
  // comparison and the floating one; a float of 3e9, for example, is above High and gives Default.
  constexpr long double Low = std::numeric_limits<int>::min(), High = std::numeric_limits<int>::max();
  switch (Field->DataType()) {
    // These kinds always fit an int, so they need no range check.
    case ftSmallint: case ftInteger: case ftWord: return Field->AsInteger();
    case ftLargeint: {
      const Int64 V = Field->AsLargeInt();
      return V >= Low && V <= High ? int(V) : Default;
    }
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
      const long double V = Field->AsFloat();
      // After the range check, the field's own integer conversion gives the result.
      return V >= Low && V <= High ? Field->AsInteger() : Default;
    }
    default: return Default;
  }
}

// Each entry must be non-null; the loop stops at the first field that refuses changes.
bool AllFieldsCanModify(const std::vector<TField*>& List) {
  for (TField* F : List)
    if (!F->CanModify()) return false;
  return true;
}

namespace {
// Counts the BeginHourglass calls not yet matched by EndHourglass; SavedCursor holds the cursor
// seen at the outermost begin.
int HourglassLevel = 0;
TCursor SavedCursor = crDefault;
}  // namespace

void BeginHourglass() {
  // The level rises even when Screen is null, so calls stay paired. Begin, Begin, End leaves the
  // level at 1 with the hourglass still shown.
  if (HourglassLevel++ == 0 && Screen) {
    SavedCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
  }
}

void EndHourglass() {
  if (HourglassLevel == 0) return;
  if (--HourglassLevel == 0 && Screen) Screen->SetCursor(SavedCursor);
}

void SaveFontData(const TFont* Font, TFontDataZk& Data) {
  Data.Height = Font->Height();
  Data.Pitch = Font->Pitch();
  Data.Style = Font->Style();
  Data.Charset = Font->Charset();
  Data.Name = Font->Name();
  Data.Color = Font->Color();
}

void RestoreFontData(const TFontDataZk& Data, TFont* Font) {
  if (Font->Height() != Data.Height) Font->SetHeight(Data.Height);
  if (Font->Pitch() != Data.Pitch) Font->SetPitch(Data.Pitch);
  if (Font->Style() != Data.Style) Font->SetStyle(Data.Style);
  if (Font->Charset() != Data.Charset) Font->SetCharset(Data.Charset);
  if (Font->Name() != Data.Name) Font->SetName(Data.Name);
  if (Font->Color() != Data.Color) Font->SetColor(Data.Color);
}

bool MeasureWrappedText(unsigned Format, TCanvas* Canvas, int HInset, int VInset, const String& Text,
                        const TRect& R, bool WordWrap, int& Width, int& Height) {
  // Room is the width left for text: R 100 wide with HInset 4 gives 94. The measuring rectangle is
  // at least 1 wide, and DrawText with DT_CALCRECT grows it to the text's size.
  const int Room = R.Width() - HInset - 2;
  TRect M = Rect(0, 0, std::max(1, Room), 0);
  DrawText(Canvas, Text, M, Format | DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE));
  Width = M.Width();
  Height = M.Height();
  // R 20 high with VInset 3 lets text up to 18 high fit.
  return Width > Room || Height > R.Height() - VInset + 1;
}

void DropQueuedMessage(TWinControl* Wnd, unsigned Msg) {
  TMsg M;
  if (PeekMessage(M, Wnd, Msg, Msg, PM_REMOVE) && M.message == WM_QUIT)
    PostQuitMessage(static_cast<int>(M.wParam));
}

// (10,20,50,30), which is 40 wide and 10 high, becomes (10,20,20,60).
void TransposeRect(TRect& R) { R = Rect(R.Left, R.Top, R.Left + R.Height(), R.Top + R.Width()); }
