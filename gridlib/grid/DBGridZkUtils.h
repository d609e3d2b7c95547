// DBGridZkUtils.h - small routines the grid unit shares with its painters, its editors and the
// programs that use it: integers from fields, the hourglass over long work, a font's data saved
// and put back, text measured for wrapping, and the grid's own error and queue helpers.
#pragma once

#include <vector>

#include "platform/graphics/Graphics.h"
#include "platform/rtl/Types.h"

class TCanvas;
class TField;

class TWinControl;

// Takes one queued message Msg for Wnd off the queue; a quit request taken with it is posted
// again, so that the program still ends.
void DropQueuedMessage(TWinControl* Wnd, unsigned Msg);
// Keeps Left and Top, swaps the width and the height.
void TransposeRect(TRect& R);

// A when Cond, else B.
inline int IfThenInt(bool Cond, int A, int B) { return Cond ? A : B; }
// Raises EInvalidGridOperationZk with Msg.
[[noreturn]] void RaiseGridOperationError(const String& Msg);
// The field's value as a 32-bit integer when the field is of an integer, float, currency or BCD
// kind and its value fits; Default otherwise (Null included).
int FieldValueAsInteger(TField* Field, int Default);
// Whether every field of the list may be changed (true for an empty list).
bool AllFieldsCanModify(const std::vector<TField*>& List);

// The hourglass over nested work: the first begin shows it, the last end puts the cursor back;
// an end without a begin does nothing.
void BeginHourglass();
void EndHourglass();

// A font's height, pitch, style, charset, name and colour.
struct TFontDataZk {
  int Height = 0;
  TFontPitch Pitch = fpDefault;
  TFontStyles Style;
  TFontCharset Charset = 0;
  String Name;
  TColor Color = clBlack;
};
void SaveFontData(const TFont* Font, TFontDataZk& Data);
// Puts each value back only where it differs (no change notice for what stayed).
void RestoreFontData(const TFontDataZk& Data, TFont* Font);

// Text measured with DrawText (DT_CALCRECT, DT_NOPREFIX, and DT_WORDBREAK or DT_SINGLELINE) in
// R's width less HInset and 2; true when it does not fit R (less the insets).
bool MeasureWrappedText(unsigned Format, TCanvas* Canvas, int HInset, int VInset, const String& Text,
                        const TRect& R, bool WordWrap, int& Width, int& Height);
