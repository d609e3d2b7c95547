// Memo.cpp - TCustomMemo: the multi-line edit's rows (line breaks and word wrap), its Lines,
// keys by lines, scrolling with its scroll bars, and painting.
#include "platform/controls/StdCtrls.h"

#include <algorithm>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/EditRows.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls_p.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

REGISTER_CLASS(TCustomMemo) {
  Class.Property("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment, taLeftJustify)
      .Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines)
      .Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap, true)
      .Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars, ssNone)
      .Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns, true)
      .Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs, false);
}
REGISTER_CLASS(TMemo) {
  Class.Property("BorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle, bsSingle);
  PublishWinControlMembers(Class);
  PublishBevelMembers(Class);
  PublishImeMembers(Class);
}

namespace {

const String kCrLf = u"\r\n";

// The length of the line break at Pos: 2 for CR LF, 1 for a lone CR or LF, else 0.
int BreakAt(const String& Text, size_t Pos) {
  // A Pos at or past the end gives 0, so callers may probe the position just after a line.
  if (Pos >= Text.size()) return 0;
  // In "a\r\nb", Pos 1 gives 2 and Pos 2 gives 1.
  if (Text[Pos] == u'\r') return Pos + 1 < Text.size() && Text[Pos + 1] == u'\n' ? 2 : 1;
  return Text[Pos] == u'\n' ? 1 : 0;
}

// The text's lines as (start, length) pairs, a last empty line after a final break included.
std::vector<std::pair<int, int>> SplitLines(const String& Text) {
  // For "a\r\nb\n" this gives (0,1), (3,1), (5,0). Empty text gives one (0,0), so the result is
  // never empty, which Lines.back() in Count relies on.
  std::vector<std::pair<int, int>> Lines;
  size_t Start = 0;
  for (size_t I = 0; I < Text.size();) {
    if (const int B = BreakAt(Text, I)) {
      Lines.emplace_back(int(Start), int(I - Start));
      I += size_t(B);
      Start = I;
    } else {
      ++I;
    }
  }
  Lines.emplace_back(int(Start), int(Text.size() - Start));
  return Lines;
}

// Memo.Lines: the memo's text seen as a list of lines. A final empty line (after the last
// break, or of an empty text) is not a string of the list.
class TMemoStrings : public TStrings {
public:
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}

  int Count() const override {
    const auto Lines = SplitLines(FMemo->Text());
    // "a\r\nb\n" splits into 3 lines, so Count is 2. Empty text gives 0, and "a\r\n\r\n" gives 2,
    // because only the last empty line is dropped.
    return int(Lines.size()) - (Lines.back().second == 0 ? 1 : 0);
  }
  String Get(int Index) const override {
    CheckIndex(Index, Count());
    // Each access splits the whole text again; nothing is cached between calls.
    const auto [Start, Length] = SplitLines(FMemo->Text())[size_t(Index)];
    return FMemo->Text().substr(size_t(Start), size_t(Length));
  }
  void Put(int Index, const String& S) override {
    CheckIndex(Index, Count());
    const auto [Start, Length] = SplitLines(FMemo->Text())[size_t(Index)];
    Replace(Start, Start + Length, S);
  }
  // Before line Index the string and a break; at the end after a last line without a break,
  // a break and the string.
  void Insert(int Index, const String& S) override {
    // Index may equal Count, which appends.
    CheckIndex(Index, Count() + 1);
    const auto Lines = SplitLines(FMemo->Text());
    // For "a\r\nb\r\n", Insert(2, "c") goes in at 5 as "c\r\n". For "a\r\nb", Index 2 is past the
    // lines, so "\r\nc" is appended at the end.
    if (Index < int(Lines.size()) && (Index < Count() || Lines.back().second == 0)) {
      Replace(Lines[size_t(Index)].first, Lines[size_t(Index)].first, S + kCrLf);
      return;
    }
    const int End = int(FMemo->Text().size());
    Replace(End, End, kCrLf + S);
  }
  void Delete(int Index) override {
    CheckIndex(Index, Count());
    const String Text = FMemo->Text();
    const auto [Start, Length] = SplitLines(Text)[size_t(Index)];
    int End = Start + Length;
    // The line's own break is taken with it: Delete(0) on "a\r\nb" removes 0..3 and leaves "b".
    End += BreakAt(Text, size_t(End));
    int From = Start;
    // The last line goes with the break before it.
    if (End == int(Text.size()) && Index > 0 && BreakAt(Text, size_t(Start) - 1) && End == Start + Length)
      From = Start - (Start >= 2 && BreakAt(Text, size_t(Start) - 2) == 2 ? 2 : 1);
    // Delete(1) on "a\r\nb" has no break after it, so From goes back over the CR LF to 1 and the
    // text becomes "a".
    Replace(From, End, String());
  }
  void Clear() override { FMemo->SetText(String()); }
  // The text as given, its lone CR and LF made CR LF.
  void SetText(const String& Value) override {
    // "a\nb\r" becomes "a\r\nb\r\n".
    String Text;
    for (size_t I = 0; I < Value.size();) {
      if (const int B = BreakAt(Value, I)) {
        Text += kCrLf;
        I += size_t(B);
      } else {
        Text += Value[I++];
      }
    }
    FMemo->SetText(Text);
  }

private:
  void CheckIndex(int Index, int Limit) const {
    if (Index < 0 || Index >= Limit)
      throw EStringListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  }
  // A program change of the text: the selection is kept where it can be.
  void Replace(int From, int To, const String& S) {
    const TInUse Use(FMemo);  // the memo's OnChange may free it: this list goes with it
    // The range is selected and then replaced, so the change goes through the memo's own
    // EM_REPLACESEL handling.
    FMemo->Perform(EM_SETSEL, WPARAM(From), LPARAM(To));
    FMemo->Perform(EM_REPLACESEL, 0, LPARAM(&S));
  }

  // Not owned: the memo owns this list through FLines.
  TCustomMemo* FMemo;
};

}  // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
  SetAutoSize(false);   // a memo's height is its own
  SetControlStyle(ControlStyle() - TControlStyle{csFixedHeight});
  SetMultiLine(true);
  SetAutoSelect(false);
  SetBounds(Left(), Top(), 185, 89);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  // ES_AUTOHSCROLL is first cleared and then set again only without word wrap.
  Params.Style &= ~unsigned(ES_AUTOHSCROLL);
  Params.Style |= ES_AUTOVSCROLL;
  if (!FWordWrap) Params.Style |= ES_AUTOHSCROLL;
  if (FWantReturns) Params.Style |= ES_WANTRETURN;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
}

void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  FScrollX = 0;
  UpdateNonClient();
  SelectionChanged();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  if (HandleAllocated()) {
    ShowScrollBar(this, SB_VERT, Value == ssVertical || Value == ssBoth);
    ShowScrollBar(this, SB_HORZ, Value == ssHorizontal || Value == ssBoth);
  }
  UpdateNonClient();
  SelectionChanged();
}

// --- rows ------------------------------------------------------------------------------------

const std::vector<TCustomMemo::TRow>& TCustomMemo::Rows() {
  const String& Text = WindowText();
  const int Width = EditRect().Width();
  // The cache is keyed on text, width and wrap. An empty FRows forces a new layout, which
  // FontChanged relies on.
  if (FRowsWidth == Width && FRowsWrap == FWordWrap && FRowsText == Text && !FRows.empty())
    return FRows;
  FRows.clear();
  TCanvas* C = EditCanvas();
  // The canvas gets the memo's font before measuring, since row breaks depend on text widths.
  C->Font()->Assign(Font());
  for (const TEditRow& R : LayoutEditRows(C, Text, Width, FWordWrap))
    FRows.push_back({R.Start, R.Length, R.BreakLength});
  FRowsText = Text;
  FRowsWidth = Width;
  FRowsWrap = FWordWrap;
  return FRows;
}

void TCustomMemo::FontChanged() {
  FRows.clear();
  TCustomEdit::FontChanged();
}

int TCustomMemo::RowOf(int Index) {
  const auto& R = Rows();
  // An index at a row's end belongs to that row, so the end of a wrapped row maps to the row it
  // ends, not the next.
  for (size_t I = 0; I < R.size(); ++I)
    if (Index <= R[I].Start + R[I].Length) return int(I);
  return int(R.size()) - 1;
}

// At least 1, so dividing by it can never divide by zero.
int TCustomMemo::RowHeight() { return std::max(1, FontHeight()); }

int TCustomMemo::VisibleRows() { return std::max(1, EditRect().Height() / RowHeight()); }

// Counts text lines (hard breaks), not wrapped rows. With the caret at 4 in "a\r\nbc", the line is
// 1 and the column 1.
TPoint TCustomMemo::CaretPos() {
  const int Caret = Engine().Caret();
  const auto Lines = SplitLines(WindowText());
  int Line = 0;
  while (Line + 1 < int(Lines.size()) && Lines[size_t(Line) + 1].first <= Caret) ++Line;
  return {Caret - Lines[size_t(Line)].first, Line};
}

void TCustomMemo::SetCaretPos(TPoint Value) {
  const auto Lines = SplitLines(WindowText());
  // Out-of-range values are clamped: a Y past the end picks the last line, and an X past the
  // line's length picks its end.
  const auto& [Start, Length] = Lines[size_t(std::clamp(Value.Y, 0, int(Lines.size()) - 1))];
  const int Pos = Start + std::clamp(Value.X, 0, Length);
  Perform(EM_SETSEL, WPARAM(Pos), LPARAM(Pos));
}

// --- positions -------------------------------------------------------------------------------

TPoint TCustomMemo::PosFromChar(int Index) {
  const auto& R = Rows();
  const int Row = RowOf(Index);
  const TRow& W = R[size_t(Row)];
  TCanvas* C = EditCanvas();
  C->Font()->Assign(Font());
  const int Prefix = EditRowCharX(C, WindowText(), {W.Start, W.Length, W.BreakLength}, Index);
  const TRect E = EditRect();
  // Both coordinates are client pixels, shifted by the horizontal scroll and the top row.
  return {E.Left + Prefix - FScrollX, E.Top + (Row - FTopRow) * RowHeight()};
}

int TCustomMemo::CharFromPos(TPoint P) {
  const auto& R = Rows();
  const TRect E = EditRect();
  // Integer division truncates toward zero, so a point a little above the text, for example 5
  // pixels with a row height of 16, would give 0; the subtraction puts it on the row above. The
  // clamp then keeps it within the rows.
  const int Row = std::clamp(FTopRow + (P.Y - E.Top) / RowHeight() - (P.Y < E.Top ? 1 : 0), 0, int(R.size()) - 1);
  const TRow& W = R[size_t(Row)];
  TCanvas* C = EditCanvas();
  C->Font()->Assign(Font());
  return EditRowCharAt(C, WindowText(), {W.Start, W.Length, W.BreakLength},
                       size_t(Row) + 1 == R.size(), P.X - E.Left + FScrollX);
}

// --- caret places ---------------------------------------------------------------------------

std::vector<TCaretStop> TCustomMemo::CaretLineStops(int Index) { return RowStops(RowOf(Index)); }

std::vector<TCaretStop> TCustomMemo::RowStops(int Row) {
  const TRow& W = Rows()[size_t(Row)];
  TCanvas* C = EditCanvas();
  C->Font()->Assign(Font());
  // Stops are measured on the row's own text and then shifted by W.Start to indices in the whole
  // text.
  std::vector<TCaretStop> Stops = CaretStopsOfText(C, WindowText().substr(size_t(W.Start), size_t(W.Length)), false);
  for (TCaretStop& Stop : Stops) Stop.Index += W.Start;
  return Stops;
}

// The rows are laid out left to right.
bool TCustomMemo::LineReadsRightToLeft() { return false; }

// Past a row's end the caret goes on at the next row's left end (its first place); back past
// its start, at the previous row's right end.
int TCustomMemo::PositionBeyondLine(int Index, bool Forward) {
  const auto& R = Rows();
  const int Row = RowOf(Index) + (Forward ? 1 : -1);
  if (Row < 0 || Row >= int(R.size())) return -1;
  const std::vector<TCaretStop> Stops = RowStops(Row);
  // Going back lands on the previous row's last stop.
  if (!Forward) return Stops.back().Index;
  // A wrapped row's end is the next row's start: one place further on that row.
  if (Stops.front().Index == Index && Stops.size() > 1) return Stops[1].Index;
  return Stops.front().Index;
}

// --- caret and scrolling ---------------------------------------------------------------------

void TCustomMemo::UpdateCaret() {
  const int Row = RowOf(Engine().Caret());
  // The top row follows the caret just far enough to keep its row inside the visible rows.
  if (Row < FTopRow) FTopRow = Row;
  else if (Row >= FTopRow + VisibleRows()) FTopRow = Row - VisibleRows() + 1;
  if (!FWordWrap) {
    const TRect E = EditRect();
    const int X = PosFromChar(Engine().Caret()).X + FScrollX - E.Left;
    // With an edit width of 200 and the caret at X 250 from FScrollX 0, FScrollX becomes 250 - 200
    // + 50 = 100, so the caret shows at 150, a quarter width short of the edge.
    if (X - FScrollX > E.Width() - 1) FScrollX = X - E.Width() + E.Width() / 4;
    // Going left, the caret is likewise kept a quarter width from the left edge, never past 0.
    if (X < FScrollX) FScrollX = std::max(0, X - E.Width() / 4);
  }
  UpdateScrollBars();
  // The system caret is moved only while this memo owns it.
  if (GetCaretState().Owner == this) {
    const TPoint P = PosFromChar(Engine().Caret());
    ::SetCaretPos(P.X, P.Y);
  }
}

void TCustomMemo::ScrollToRow(int Row) {
  // Clamps to the existing rows, 0 for an empty list.
  FTopRow = std::clamp(Row, 0, std::max(0, int(Rows().size()) - 1));
  UpdateScrollBars();
  if (GetCaretState().Owner == this) {
    const TPoint P = PosFromChar(Engine().Caret());
    ::SetCaretPos(P.X, P.Y);
  }
  Invalidate();
}

void TCustomMemo::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    SCROLLINFO Info;
    Info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    // The range counts rows, and the page is the visible rows, so the thumb shows the visible
    // share.
    Info.nMax = int(Rows().size()) - 1;
    Info.nPage = unsigned(VisibleRows());
    Info.nPos = FTopRow;
    SetScrollInfo(this, SB_VERT, Info, true);
  }
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    TCanvas* C = EditCanvas();
    C->Font()->Assign(Font());
    int Widest = 0;
    for (const TRow& R : Rows())
      Widest = std::max(Widest, C->TextWidth(WindowText().substr(size_t(R.Start), size_t(R.Length))));
    SCROLLINFO Info;
    Info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
    // With word wrap nothing scrolls sideways, so the range is 0.
    Info.nMax = FWordWrap ? 0 : Widest;
    Info.nPage = unsigned(EditRect().Width());
    Info.nPos = FScrollX;
    SetScrollInfo(this, SB_HORZ, Info, true);
  }
}

void TCustomMemo::ScrollMessage(TMessage& Message, bool Vertical) {
  const int Code = LOWORD(Message.WParam);
  // One step is a row vertically or 8 pixels horizontally; a page keeps one row (or 8 pixels) of
  // overlap.
  const int Line = Vertical ? 1 : 8;
  const int Page = Vertical ? std::max(1, VisibleRows() - 1) : std::max(8, EditRect().Width() - 8);
  const std::optional<int> NewPos = ScrollCodePos(Code, Vertical ? FTopRow : FScrollX, Line, Page,
                                                  HIWORD(Message.WParam), 0, 1 << 20);
  if (!NewPos) return;
  const int Pos = *NewPos;
  if (Vertical) {
    // Capped so that the last page is full rather than scrolled into empty space below the last
    // row.
    ScrollToRow(std::min(Pos, std::max(0, int(Rows().size()) - VisibleRows())));
    return;
  }
  if (FWordWrap) return;
  FScrollX = std::max(0, Pos);
  UpdateScrollBars();
  Invalidate();
}

// --- messages and keys -----------------------------------------------------------------------

void TCustomMemo::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      TCustomEdit::Dispatch(Message);
      // Tab is asked for only when WantTabs is set, and all keys (Return included) only when
      // WantReturns is set.
      if (FWantTabs) Message.Result |= DLGC_WANTTAB;
      else Message.Result &= ~LRESULT(DLGC_WANTTAB);
      if (!FWantReturns) Message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
      return;
    case WM_MOUSEWHEEL: {
      const int Delta = short(HIWORD(Message.WParam));
      // One notch of 120 scrolls three rows up, and a delta of -240 six rows down. Integer
      // division makes a delta under 120 scroll nothing.
      ScrollToRow(std::min(FTopRow - Delta / WHEEL_DELTA * 3, std::max(0, int(Rows().size()) - VisibleRows())));
      Message.Result = 1;
      return;
    }
    default: TCustomEdit::Dispatch(Message);
  }
}

void TCustomMemo::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_VSCROLL: ScrollMessage(Message, true); return;
    case WM_HSCROLL: ScrollMessage(Message, false); return;
    case EM_GETLINECOUNT: Message.Result = LRESULT(Rows().size()); return;
    case EM_GETFIRSTVISIBLELINE: Message.Result = FTopRow; return;
    case EM_LINEFROMCHAR:
      // A negative WParam, such as -1, means the caret's row.
      Message.Result = RowOf(std::intptr_t(Message.WParam) < 0 ? Engine().Caret() : int(Message.WParam));
      return;
    case EM_LINEINDEX: {
      const int Row = std::intptr_t(Message.WParam) < 0 ? RowOf(Engine().Caret()) : int(Message.WParam);
      // A row past the last one gives -1.
      Message.Result = Row < int(Rows().size()) ? Rows()[size_t(Row)].Start : -1;
      return;
    }
    case EM_LINELENGTH: {
      const int Index = int(std::intptr_t(Message.WParam));
      // Length of the row holding the index, without its break.
      Message.Result = Index < 0 ? 0 : Rows()[size_t(RowOf(Index))].Length;
      return;
    }
    case EM_LINESCROLL: ScrollToRow(FTopRow + int(Message.LParam)); return;
    default: TCustomEdit::DefaultHandler(Message);
  }
}

void TCustomMemo::KeyPress(Char& Key) {
  TCustomEdit::KeyPress(Key);
  // Return and Tab are dropped here unless the memo wants them, so they reach the form instead.
  if ((Key == u'\r' && !FWantReturns) || (Key == u'\t' && !FWantTabs)) Key = 0;
}

void TCustomMemo::EditKeyDown(Word Key, TShiftState Shift) {
  const bool S = Shift.Contains(ssShift), C = Shift.Contains(ssCtrl);
  const auto& R = Rows();
  const int Row = RowOf(Engine().Caret());
  // The first vertical move remembers the caret's X in FGoalX. Later moves aim at that X, so
  // passing through a short row does not lose the column.
  auto ToRow = [&](int Target) {
    Target = std::clamp(Target, 0, int(R.size()) - 1);
    const TPoint Here = PosFromChar(Engine().Caret());
    if (FGoalX < 0) FGoalX = Here.X;
    const int Y = EditRect().Top + (Target - FTopRow) * RowHeight();
    Engine().MoveCaret(CharFromPos({FGoalX, Y}), S);
  };
  const int GoalX = FGoalX;
  switch (Key) {
    case VK_UP: ToRow(Row - 1); break;
    case VK_DOWN: ToRow(Row + 1); break;
    case VK_PRIOR: ToRow(Row - std::max(1, VisibleRows() - 1)); break;
    case VK_NEXT: ToRow(Row + std::max(1, VisibleRows() - 1)); break;
    case VK_HOME:
    case VK_END:
      if (!C) {
        FGoalX = -1;
        TCustomEdit::EditKeyDown(Key, Shift);   // the row's ends as they stand on the screen
        return;
      }
      // Ctrl+Home and Ctrl+End go to the start and end of the whole text.
      Engine().MoveCaret(Key == VK_HOME ? 0 : int(WindowText().size()), S);
      break;
    default:
      FGoalX = -1;
      TCustomEdit::EditKeyDown(Key, Shift);
      return;
  }
  // Any other key than the vertical ones drops the remembered column.
  if (Key == VK_HOME || Key == VK_END) FGoalX = -1;
  else FGoalX = GoalX < 0 ? FGoalX : GoalX;
  SelectionChanged();
}

void TCustomMemo::EditChar(Char C) {
  FGoalX = -1;
  if (C == u'\r' || C == u'\n' || C == u'\t') {
    // Return (and Ctrl+Return's line feed) breaks the line; Tab reached here only when wanted.
    if (ReadOnly()) return;
    // Tab goes in as itself, and CR or LF as CR LF. The beep sounds when ReplaceSel does not make
    // the change.
    if (Engine().ReplaceSel(C == u'\t' ? String(1, C) : kCrLf)) TextChanged(true);
    else MessageBeep(0);
    return;
  }
  TCustomEdit::EditChar(C);
}

// --- painting --------------------------------------------------------------------------------

void TCustomMemo::PaintWindow(HDC DC) {
  TCanvas* C = EditCanvas();
  TCanvasPaintScope Scope(C, DC, Font(), Color());
  const bool Enabled = IsEnabledInTree();
  C->FillRect(ClientRect());
  const TRect E = EditRect();
  // The clip to the edit rect is undone by RestoreDC(-1) after the rows are drawn.
  C->SaveDC();
  C->IntersectClipRect(E);
  const String& Text = WindowText();
  const auto& R = Rows();
  const int H = RowHeight();
  // The selection is drawn only while focused, or when HideSelection is off.
  const bool ShowSelection = Engine().SelLength() > 0 && (Focused() || !HideSelection());
  const int SelStart = ShowSelection ? Engine().SelStart() : 0;
  const int SelEnd = ShowSelection ? Engine().SelEnd() : 0;
  const TColor TextColor = Enabled ? Font()->Color() : clGrayText;
  for (int Row = FTopRow; Row < int(R.size()); ++Row) {
    const int Y = E.Top + (Row - FTopRow) * H;
    // Rows start at FTopRow, and drawing stops at the first row below the edit rect.
    if (Y >= E.Bottom) break;
    const TRow& W = R[size_t(Row)];
    PaintEditRow(C, Text, {W.Start, W.Length, W.BreakLength}, {E.Left - FScrollX, Y}, H, SelStart,
                 SelEnd, TextColor);
  }
  C->RestoreDC(-1);
}
