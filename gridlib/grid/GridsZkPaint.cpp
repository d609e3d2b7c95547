// GridsZkPaint.cpp - the base grid's painting: the areas in their fixed order, the grid lines
// gathered by colour in the line cache, the cells handed to PaintCell with their states, the
// out-boundary strips, the contra areas, and the sizing and row-move lines drawn last.
#include "gridlib/grid/GridsZk.h"

#include <algorithm>

#include "gridlib/grid/GridsZk_p.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "platform/graphics/WinDraw.h"

// --- the line cache -------------------------------------------------------------------------------

TGridLinesZk& TGridLinesCacheZk::GetGridLines(TColor Color) {
  // Searches only the batches in use so far for this colour, so each colour gets one batch per
  // paint; slots past FUsed remain from earlier paints and are reused before the vector grows.
  for (int I = 0; I < FUsed; ++I)
    if (FBatches[size_t(I)].Color == Color) return FBatches[size_t(I)];
  // A new slot is appended only when every existing slot is already in use.
  if (FUsed == int(FBatches.size())) FBatches.emplace_back();
  TGridLinesZk& B = FBatches[size_t(FUsed++)];
  B.Color = Color;
  // A reused slot may still hold points from an earlier paint, so they are dropped here.
  B.Points.clear();
  return B;
}

// Each line is stored as two consecutive points in its colour's batch, so a batch holding n lines
// has 2n points.
void TGridLinesCacheZk::AddLine(TColor Color, int X1, int Y1, int X2, int Y2) {
  TGridLinesZk& B = GetGridLines(Color);
  B.Points.push_back({X1, Y1});
  B.Points.push_back({X2, Y2});
}

// Only the point lists are emptied; the batch slots and their capacity are kept for the next area.
void TGridLinesCacheZk::Clear() {
  for (int I = 0; I < FUsed; ++I) FBatches[size_t(I)].Points.clear();
  FUsed = 0;
}

// All batches share one stroke-count vector in which every entry is 2, sized to the longest
// batch's line count. For example, batches of 6 and 10 points give 5 strokes, and the 6-point
// batch uses only the first 3.
void TGridLinesCacheZk::Draw(TCustomGridZk* Grid, TCanvas* Canvas) {
  size_t Longest = 0;
  for (int I = 0; I < FUsed; ++I) Longest = std::max(Longest, FBatches[size_t(I)].Points.size());
  // The stroke vector only grows, and since every entry is 2, any prefix of it fits a shorter
  // batch.
  if (FStrokes.size() < Longest / 2) FStrokes.assign(Longest / 2, 2);
  for (int I = 0; I < FUsed; ++I) {
    const TGridLinesZk& B = FBatches[size_t(I)];
    if (B.Points.empty()) continue;
    Canvas->Pen()->SetColor(B.Color);
    Grid->DrawPolyLines(Canvas, B.Points, FStrokes, int(B.Points.size()));
  }
}

// --- drawing helpers ------------------------------------------------------------------------------

namespace {

// A line drawn on the mirrored canvas lands one pixel right of the mirror of its pixels: it is
// drawn one logical pixel further right.
std::vector<TPoint> ShiftedForMirror(const std::vector<TPoint>& Points, std::size_t Count) {
  // Copies at most Count points, never more than the vector holds, and moves each one pixel right.
  std::vector<TPoint> Out(Points.begin(), Points.begin() + std::ptrdiff_t(std::min(Count, Points.size())));
  for (TPoint& P : Out) ++P.X;
  return Out;
}

}  // namespace

// Count points make Count / 2 two-point strokes, and an odd last point is dropped. For example,
// Count 7 gives 3 lines from the first 6 points. Strokes must hold at least that many entries.
void TCustomGridZk::DrawPolyLines(TCanvas* Canvas, const std::vector<TPoint>& Points,
                                  const std::vector<int>& Strokes, int Count) {
  const int Lines = Count / 2;
  if (Lines <= 0) return;
  // On the mirrored canvas the points are always copied, because every x must be shifted.
  if (FRightToLeftMapped) {
    Canvas->PolyPolyline(ShiftedForMirror(Points, std::size_t(Lines) * 2),
                         std::vector<int>(Strokes.begin(), Strokes.begin() + Lines));
    return;
  }
  // When the vectors hold exactly the lines wanted, they are passed without copying.
  if (int(Points.size()) == Lines * 2 && int(Strokes.size()) == Lines) {
    Canvas->PolyPolyline(Points, Strokes);
    return;
  }
  // Otherwise only the first Lines * 2 points and Lines counts are passed, so Points must hold at
  // least that many.
  const std::vector<TPoint> Used(Points.begin(), Points.begin() + Lines * 2);
  const std::vector<int> Counts(Strokes.begin(), Strokes.begin() + Lines);
  Canvas->PolyPolyline(Used, Counts);
}

// Same scheme as DrawPolyLines for one connected line of Count points; nothing is drawn for zero
// or a negative count.
void TCustomGridZk::DrawPolyline(TCanvas* Canvas, const std::vector<TPoint>& Points, int Count) {
  if (Count <= 0) return;
  if (FRightToLeftMapped) Canvas->Polyline(ShiftedForMirror(Points, std::size_t(Count)));
  else if (int(Points.size()) == Count) Canvas->Polyline(Points);
  else Canvas->Polyline(std::vector<TPoint>(Points.begin(), Points.begin() + Count));
}

// Hands the rectangle and both colours to FillVerticalGradient; ExtendedVertLines passes the grid
// colour as the second colour.
void TCustomGridZk::DrawLineRect(TCanvas* Canvas, const TRect& R, TColor LineColor, TColor Color) {
  FillVerticalGradient(Canvas, R, LineColor, Color);
}

// --- the painter ----------------------------------------------------------------------------------

// One paint of the grid: the metrics and the canvas, and the area routines.
struct TGridPainter {
  TCustomGridZk* G;
  TCanvas* C;
  TGridMetrics M;
  // The canvas clip rectangle for the current phase, set by Paint before each phase; cells and
  // lines that do not meet it are skipped.
  TRect Clip;

  // The clip narrowed to R for the life of the object (nothing when R is null).
  class TClipScope {
  public:
    // The current clip region is saved before narrowing, and the destructor restores it only when
    // a rectangle was given.
    TClipScope(TCanvas* Canvas, const TRect* R) : FCanvas(Canvas), FSaved(Canvas->GetClipRegion()) {
      if (R) Canvas->IntersectClipRect(*R);
      FActive = R != nullptr;
    }
    ~TClipScope() {
      if (FActive) FCanvas->SelectClipRegion(FSaved);
    }
    // Copying is forbidden so the saved region is restored exactly once.
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

  private:
    TCanvas* FCanvas;
    TClipRegion FSaved;
    bool FActive = false;
  };

  // Contra areas run on into the columns and rows past ColCount and RowCount up to the full
  // counts; the other areas stop at the plain counts.
  int ColLimit(bool Contra) const { return Contra ? G->FullColCount() : G->ColCount(); }
  int RowLimit(bool Contra) const { return Contra ? G->FullRowCount() : G->RowCount(); }

  // Walks the cells column by column from First across Area and gathers each cell's right and
  // bottom line into the shared cache by colour. The cache is cleared first, so each call draws
  // only its own lines. One line colour, taken from the First cell, is used for the whole area.
  void AreaLines(const TRect& Area, TGridCoord First, bool DataLines, bool Contra) {
    const TGridAxisMetrics& H = M.Horz;
    const TGridAxisMetrics& V = M.Vert;
    // Nothing is drawn for an empty area, or when both axes have zero line width.
    if (Area.IsEmpty() || (H.AxisLineWidth == 0 && V.AxisLineWidth == 0)) return;
    const TGridOptions O = G->Options();
    const bool VertOn = O.Contains(DataLines ? goVertLine : goFixedVertLine);
    // When the matching line option is off, the line gets the background colour, which
    // GetCellBorder may still change.
    const bool HorzOn = O.Contains(DataLines ? goHorzLine : goFixedHorzLine);
    const TColor Line = G->GridLineColors()->GetCellColor(First.X, First.Y);
    const TColor Back = DataLines ? G->Color() : G->FixedColor();
    TGridLinesCacheZk& Cache = *G->FGridLinesCache;
    Cache.Clear();
    int X = Area.Left;
    // The loop stops once X reaches the last pixel of the area, or at the column limit.
    for (int Col = First.X; X < Area.Right - 1 && Col < ColLimit(Contra); ++Col) {
      const int W = G->ColWidth(Col);
      int Y = Area.Top;
      for (int Row = First.Y; Y < Area.Bottom - 1 && Row < RowLimit(Contra); ++Row) {
        const int Ht = G->RowHeight(Row);
        // The lines of a cell outside the part being painted are left out.
        const TRect Lines = Rect(X, Y, X + W + H.AxisLineWidth + 1, Y + Ht + V.AxisLineWidth + 1);
        TRect Inter;
        // A skipped cell still advances Y, so the cells after it keep their positions.
        if (!IntersectRect(Inter, Lines, Clip)) {
          Y += Ht + V.AxisLineWidth;
          continue;
        }
        bool Draw = true, Extend = true;
        TColor Color = VertOn ? Line : Back;
        // GetCellBorder can veto the line, change its colour, or stop it from reaching into the
        // crossing line.
        G->GetCellBorder(Col, Row, cbtRightZk, Draw, Color, Extend);
        if (Draw && W >= 0 && H.AxisLineWidth > 0)
          Cache.AddLine(Color, X + W, Y, X + W, Extend ? Y + Ht + 1 : Y + Ht);
        // The flags are reset because GetCellBorder may have changed them for the right border.
        Draw = true;
        Extend = true;
        Color = HorzOn ? Line : Back;
        G->GetCellBorder(Col, Row, cbtBottomZk, Draw, Color, Extend);
        if (Draw && Ht >= 0 && V.AxisLineWidth > 0)
          Cache.AddLine(Color, X, Y + Ht, Extend ? X + W + 1 : X + W, Y + Ht);
        Y += Ht + V.AxisLineWidth;
      }
      X += W + H.AxisLineWidth;
    }
    Cache.Draw(G, C);
  }

  // Builds a cell's state from the base state. Contra cells keep the base state only; other cells
  // can gain hot-track, current, focused and selected.
  TGridDrawState CellState(int Col, int Row, TGridDrawState Base, bool Contra) const {
    TGridDrawState S = Base;
    if (Contra) return S;
    if (TGridCoord{Col, Row} == G->FHotTrackCell) S << gdHotTrack;
    const TGridCoord Cur = G->Current();
    const bool RowSelect = G->Options().Contains(goRowSelect);
    // With row select, the current row is current in every column from the first frozen fixed
    // column on; without it, only the current cell is.
    if (Row == Cur.Y && (RowSelect ? Col >= G->FixedCols() - G->FrozenColCount() : Col == Cur.X)) {
      S << gdCurrent;
      // Focused is added only while the grid is active.
      if (G->GridIsActive()) S << gdFocused;
    }
    if (CellInCellRect({Col, Row}, G->CurrentSelection())) S << gdSelected;
    return S;
  }

  // Goes row by row, the opposite order to AreaLines, and paints each visible cell that meets the
  // clip.
  void AreaCells(TGridCoord First, int X0, int Y0, int XEnd, int YEnd, TGridDrawState Base,
                 TColor Back, bool Contra) {
    const TGridOptions O = G->Options();
    const int HLine = M.Horz.AxisLineWidth, VLine = M.Vert.AxisLineWidth;
    int Y = Y0;
    for (int Row = First.Y; Y < YEnd && Row < RowLimit(Contra); ++Row) {
      const int Ht = G->RowHeight(Row);
      // A hidden cell keeps its line unless its extent gives that up too (-1).
      if (Ht <= 0) {
        // A height of 0 still advances by the line width; a height of -1 with a line width of 1
        // advances by 0, so the line is given up as well.
        Y += std::max(0, Ht + VLine);
        continue;
      }
      int X = X0;
      for (int Col = First.X; X < XEnd && Col < ColLimit(Contra); ++Col) {
        const int W = G->ColWidth(Col);
        if (W <= 0) {
          X += std::max(0, W + HLine);
          continue;
        }
        // A cell wholly outside the part being painted (its lines included) is left alone.
        TRect Inter;
        // The clip test includes the cell's lines, but the rectangle passed on for painting does
        // not.
        if (IntersectRect(Inter, Rect(X, Y, X + W + HLine, Y + Ht + VLine), Clip))
          PaintOneCell(Col, Row, Rect(X, Y, X + W, Y + Ht), CellState(Col, Row, Base, Contra),
                       Back, Contra, O);
        X += W + HLine;
      }
      Y += Ht + VLine;
    }
  }

  // When a right or bottom border is not drawn, the cell's rectangle grows over that line so its
  // fill covers the gap.
  void PaintOneCell(int Col, int Row, TRect R, TGridDrawState State, TColor Back, bool Contra,
                    TGridOptions O) {
    bool Draw = true, Extend = true;
    TColor Unused = clNone;
    G->GetCellBorder(Col, Row, cbtRightZk, Draw, Unused, Extend);
    if (!Draw) R.Right += M.Horz.AxisLineWidth;
    Draw = true;
    G->GetCellBorder(Col, Row, cbtBottomZk, Draw, Unused, Extend);
    if (!Draw) R.Bottom += M.Vert.AxisLineWidth;
    // A contra cell that lies wholly outside the visible clip is not painted.
    if (Contra && !C->RectVisible(R)) return;
    if (G->DefaultDrawing()) {
      C->Font()->Assign(G->Font());
      // Selected cells are highlighted unless they hold the focus, except when goDrawFocusSelected
      // or goRowSelect is set.
      const bool Highlight = State.Contains(gdSelected) &&
                             (!State.Contains(gdFocused) || O.Contains(goDrawFocusSelected) ||
                              O.Contains(goRowSelect));
      if (Highlight) {
        C->Brush()->SetColor(clHighlight);
        C->Font()->SetColor(clHighlightText);
      } else {
        C->Brush()->SetColor(Back);
      }
      C->Brush()->SetStyle(bsSolid);
      C->FillRect(R);
    }
    TRect Inter;
    // PaintCell is called only when the painted rectangle itself meets the clip.
    if (IntersectRect(Inter, R, Clip)) G->PaintCell(Col, Row, R, State);
    // Fixed cells get a raised 3D edge when Ctl3D is on and either fixed-line option is set.
    if (G->DefaultDrawing() && State.Contains(gdFixed) && G->Ctl3D() &&
        (O.Contains(goFixedVertLine) || O.Contains(goFixedHorzLine)))
      DrawCellEdge(R, O);
    // The per-cell focus rectangle is left out when the editor is always shown, and with row
    // select, where RowSelectFocus draws one for the whole row.
    if (G->DefaultDrawing() && State.Contains(gdFocused) &&
        !(O.Contains(goEditing) && O.Contains(goAlwaysShowEditor)) && !O.Contains(goRowSelect))
      DrawFocusRect(C, R);
  }

  void DrawCellEdge(TRect R, TGridOptions O) {
    // When a fixed line is switched off, the edge also covers the space that line would take.
    if (!O.Contains(goFixedVertLine)) R.Right += M.Horz.AxisLineWidth;
    if (!O.Contains(goFixedHorzLine)) R.Bottom += M.Vert.AxisLineWidth;
    if (G->Flat()) {
      C->Pen()->SetColor(C->Brush()->Color());
      // In flat mode the bottom and right sides are painted over in the brush colour, and only the
      // top and left get the raised edge.
      C->Polyline({{R.Left, R.Bottom - 1}, {R.Right - 1, R.Bottom - 1}, {R.Right - 1, R.Top - 1}});
      DrawEdge(C, R, BDR_RAISEDINNER, BF_TOPLEFT);
    } else {
      DrawEdge(C, R, BDR_RAISEDINNER, BF_RECT);
    }
  }

  void BorderLine(TColor Color, int X1, int Y1, int X2, int Y2) {
    C->Pen()->SetColor(Color);
    // Goes through DrawPolyLines so the one-pixel mirror shift applies to border lines too.
    G->DrawPolyLines(C, {{X1, Y1}, {X2, Y2}}, {2}, 2);
  }

  void Fill(const TRect& R, TColor Color) {
    // An empty rectangle is not filled.
    if (R.IsEmpty()) return;
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color);
    C->FillRect(R);
  }

  // The fixed, frozen and scrolled areas: lines, then cells, in the same order and clipping.
  void MainAreas() {
    // Each axis has non-frozen fixed cells (NearIndent to FrozenStart), frozen cells (FrozenStart
    // to FixedEnd) and scrolled cells (ScrolledStart to VisibleEnd). All lines are drawn first,
    // then all cells, in matching areas and clips.
    const TGridAxisMetrics& H = M.Horz;
    const TGridAxisMetrics& V = M.Vert;
    const int FC = G->FixedCols(), FR = G->FixedRows();
    // The frozen counts are clamped to between zero and the fixed counts, so FC - FzC is the first
    // frozen column and FR - FzR the first frozen row.
    const int FzC = std::clamp(G->FrozenColCount(), 0, FC), FzR = std::clamp(G->FrozenRowCount(), 0, FR);
    const TGridCoord TL{G->LeftCol(), G->TopRow()};
    const TColor Fixed = G->FixedColor(), Data = G->Color();
    const TRect HClip = Rect(H.FixedEnd, 0, H.VisibleEnd, V.FixedEnd);
    const TRect VClip = Rect(0, V.FixedEnd, H.FixedEnd, V.VisibleEnd);
    const TRect DClip = Rect(H.FixedEnd, V.FixedEnd, H.VisibleEnd, V.VisibleEnd);
    // A positive pixel offset means a partly scrolled cell could spill into the fixed parts, so
    // the scrolled areas are clipped only then.
    const bool HOff = H.PixelOffset > 0, VOff = V.PixelOffset > 0;
    TGridLineColorsZk* LC = G->GridLineColors();
    // Lines.
    AreaLines(Rect(H.NearIndent, V.NearIndent, H.FixedEnd, V.FrozenStart), {0, 0}, false, false);
    AreaLines(Rect(H.NearIndent, V.FrozenStart, H.FixedEnd, V.FixedEnd), {0, FR - FzR}, false, false);
    // This area stops one pixel short of the fixed edge on both axes, where the border lines below
    // draw that edge.
    AreaLines(Rect(H.FrozenStart, V.FrozenStart, H.FixedEnd - 1, V.FixedEnd - 1), {FC - FzC, FR - FzR},
              false, false);
    // With frozen rows, the bottom pixel row of the fixed rows gets the down-border colour of the
    // last fixed cell.
    if (FzR > 0)
      BorderLine(LC->GetDownBorderCellColor(FC - 1, FR - 1), H.FrozenStart, V.FixedEnd - 1, H.FixedEnd,
                 V.FixedEnd - 1);
    if (FzC > 0)
      BorderLine(LC->GetRightBorderCellColor(FC - 1, FR - 1), H.FixedEnd - 1, V.FrozenStart,
                 H.FixedEnd - 1, V.FixedEnd);
    {
      // The scrolled columns of the fixed rows are clipped to the right of FixedEnd only while a
      // column is partly scrolled.
      TClipScope S(C, HOff ? &HClip : nullptr);
      AreaLines(Rect(H.ScrolledStart, V.NearIndent, H.VisibleEnd, V.FrozenStart), {TL.X, 0}, false, false);
      AreaLines(Rect(H.ScrolledStart, V.FrozenStart, H.VisibleEnd, V.FixedEnd), {TL.X, FR - FzR}, false,
                false);
      if (FzR > 0)
        BorderLine(LC->GetDownBorderCellColor(TL.X, FR - 1), H.FixedEnd, V.FixedEnd - 1, H.VisibleEnd,
                   V.FixedEnd - 1);
    }
    {
      TClipScope S(C, VOff ? &VClip : nullptr);
      AreaLines(Rect(H.NearIndent, V.ScrolledStart, H.FixedEnd, V.VisibleEnd), {0, TL.Y}, false, false);
      if (FzC > 0) {
        AreaLines(Rect(H.FrozenStart, V.ScrolledStart, H.FixedEnd - 1, V.VisibleEnd), {FC - FzC, TL.Y},
                  false, false);
        BorderLine(LC->GetRightBorderCellColor(FC - 1, TL.Y), H.FixedEnd - 1, V.ScrolledStart,
                   H.FixedEnd - 1, V.VisibleEnd);
      }
    }
    {
      // The data area is clipped when either axis has a pixel offset.
      TClipScope S(C, (HOff || VOff) ? &DClip : nullptr);
      AreaLines(Rect(H.ScrolledStart, V.ScrolledStart, H.VisibleEnd, V.VisibleEnd), TL, true, false);
    }
    // Cells.
    const TGridDrawState F{gdFixed};
    AreaCells({0, 0}, H.NearIndent, V.NearIndent, H.FixedEnd, V.FrozenStart, F, Fixed, false);
    AreaCells({0, FR - FzR}, H.NearIndent, V.FrozenStart, H.FrozenStart, V.FixedEnd, F, Fixed, false);
    AreaCells({FC - FzC, FR - FzR}, H.FrozenStart, V.FrozenStart, H.FixedEnd, V.FixedEnd, {}, Data, false);
    {
      TClipScope S(C, HOff ? &HClip : nullptr);
      AreaCells({TL.X, 0}, H.ScrolledStart, V.NearIndent, H.VisibleEnd, V.FrozenStart, F, Fixed, false);
      AreaCells({TL.X, FR - FzR}, H.ScrolledStart, V.FrozenStart, H.VisibleEnd, V.FixedEnd, {}, Data, false);
    }
    {
      TClipScope S(C, VOff ? &VClip : nullptr);
      AreaCells({0, TL.Y}, H.NearIndent, V.ScrolledStart, H.FrozenStart, V.VisibleEnd, F, Fixed, false);
      AreaCells({FC - FzC, TL.Y}, H.FrozenStart, V.ScrolledStart, H.FixedEnd, V.VisibleEnd, {}, Data, false);
    }
    {
      TClipScope S(C, (HOff || VOff) ? &DClip : nullptr);
      AreaCells(TL, H.ScrolledStart, V.ScrolledStart, H.VisibleEnd, V.VisibleEnd, {}, Data, false);
    }
  }

  // With row select, one focus rectangle is drawn around the whole selection, and only while the
  // grid has the focus and draws by default.
  void RowSelectFocus() {
    const TGridOptions O = G->Options();
    if (!O.Contains(goRowSelect) || !G->DefaultDrawing() || !G->Focused()) return;
    const TRect R = G->CellsScreenRect(M, G->CurrentSelection(), false);
    if (!R.IsEmpty()) DrawFocusRect(C, R);
  }

  // Fills the space right of the last column and below the last row, up to the scroll area's ends,
  // with the grid colour.
  void EmptySpace() {
    const TGridAxisMetrics& H = M.Horz;
    const TGridAxisMetrics& V = M.Vert;
    if (H.VisibleEnd < H.ScrollAreaEnd)
      Fill(Rect(H.VisibleEnd, V.NearIndent, H.ScrollAreaEnd, V.VisibleEnd), G->Color());
    if (V.VisibleEnd < V.ScrollAreaEnd) {
      // The band below the rows is filled in two parts that meet just past FixedEnd.
      Fill(Rect(H.NearIndent, V.VisibleEnd, H.FixedEnd + 1, V.ScrollAreaEnd), G->Color());
      Fill(Rect(H.FixedEnd + 1, V.VisibleEnd, H.ScrollAreaEnd, V.ScrollAreaEnd), G->Color());
    }
  }

  // Draws column lines through the empty band between the last visible row and the contra rows.
  // The fixed, scrolled and contra sections are each drawn only when the X0..X1 range reaches
  // them, so Paint can split the work at FixedEnd.
  void ExtendedVertLines(int X0, int X1) {
    const TGridAxisMetrics& H = M.Horz;
    const TGridAxisMetrics& V = M.Vert;
    if (!G->Options().Contains(goVertLine) || V.VisibleEnd >= V.ContraStart) return;
    TGridLineColorsZk* LC = G->GridLineColors();
    const TColor Dark = LC->GetDarkColor(), Bright = LC->GetBrightColor();
    auto Line = [&](int X, TColor Color) {
      G->DrawLineRect(C, Rect(X, V.VisibleEnd, X + 1, V.ContraStart), Color, G->Color());
    };
    const int FC = G->FixedCols(), FzC = std::clamp(G->FrozenColCount(), 0, FC);
    if (H.FixedEnd >= X0) {
      int X = H.NearIndent;
      for (int Col = 0; Col < FC; ++Col) {
        X += G->ColWidth(Col);
        const bool Frozen = Col >= FC - FzC;
        // Non-frozen fixed columns and the last fixed column get the dark colour; the other frozen
        // columns get the bright colour.
        Line(X, !Frozen || Col == FC - 1 ? Dark : Bright);
        X += H.AxisLineWidth;
      }
    }
    if (H.FixedEnd < X1) {
      int X = H.ScrolledStart;
      // Scrolled columns are drawn only up to the last whole cell, and a line left of FixedEnd,
      // from a partly scrolled column, is skipped.
      for (int Col = G->LeftCol(); Col <= H.LastWholeCell && Col < G->ColCount(); ++Col) {
        X += G->ColWidth(Col);
        if (X >= H.FixedEnd) Line(X, Bright);
        X += H.AxisLineWidth;
      }
    }
    // The contra section gets a dark line at ContraStart and bright lines between contra columns;
    // the loop stops one column short of FullColCount.
    if (X1 >= H.ContraStart && H.ContraCount > 0) {
      Line(H.ContraStart, Dark);
      int X = H.ContraStart + H.AxisLineWidth;
      for (int Col = G->ColCount(); Col < G->FullColCount() - 1; ++Col) {
        X += G->ColWidth(Col);
        Line(X, Bright);
        X += H.AxisLineWidth;
      }
    }
  }

  // The contra rows along the bottom and the contra columns along the right edge, with their
  // lines and cells; their cells get the area's base state only.
  void ContraAreas() {
    const TGridAxisMetrics& H = M.Horz;
    const TGridAxisMetrics& V = M.Vert;
    const int FC = G->FixedCols(), FR = G->FixedRows();
    const int FzC = std::clamp(G->FrozenColCount(), 0, FC), FzR = std::clamp(G->FrozenRowCount(), 0, FR);
    const int Cols = G->ColCount(), Rows = G->RowCount();
    const TColor Fixed = G->FixedColor(), Data = G->Color();
    const TGridDrawState F{gdFixed};
    TGridLineColorsZk* LC = G->GridLineColors();
    // CY and CX are the first pixels past the line at each contra boundary.
    const int CY = V.ContraStart + V.AxisLineWidth, CX = H.ContraStart + H.AxisLineWidth;
    if (V.ContraCount > 0) {
      // The bottom band stops at ContraStart when contra columns exist, leaving the corner to its
      // own pass below.
      const TRect Band = Rect(0, V.ContraStart, H.ContraCount > 0 ? H.ContraStart : H.ClientLimit, V.ClientLimit);
      TClipScope S(C, &Band);
      AreaLines(Rect(H.NearIndent, CY, H.FrozenStart, V.ClientLimit), {0, Rows}, false, true);
      AreaLines(Rect(H.FrozenStart, CY, H.FixedEnd, V.ClientLimit), {FC - FzC, Rows}, false, true);
      {
        const TRect Scrolled = Rect(H.FixedEnd, V.ContraStart, H.ScrollAreaEnd, V.ClientLimit);
        // The scrolled part is clipped again from FixedEnd on, so partly scrolled cells do not
        // spill over the fixed columns.
        TClipScope S2(C, &Scrolled);
        AreaLines(Rect(H.ScrolledStart, CY, H.VisibleEnd, V.ClientLimit), {G->LeftCol(), Rows}, true, true);
        AreaCells({G->LeftCol(), Rows}, H.ScrolledStart, CY, H.VisibleEnd, V.ClientLimit, {}, Data, true);
      }
      // The fixed and frozen cells of the band are painted after the scrolled ones, inside the
      // band clip only.
      AreaCells({0, Rows}, H.NearIndent, CY, H.FrozenStart, V.ClientLimit, F, Fixed, true);
      AreaCells({FC - FzC, Rows}, H.FrozenStart, CY, H.FixedEnd, V.ClientLimit, {}, Data, true);
      // The boundary line above the contra rows runs to VisibleEnd in the top-border colour of the
      // first contra-row cell.
      if (V.AxisLineWidth > 0)
        BorderLine(LC->GetTopBorderCellColor(0, Rows), 0, V.ContraStart, H.VisibleEnd, V.ContraStart);
      // The band right of the last column: up to the contra columns, or to the client edge.
      const int BandEnd = H.ContraCount > 0 ? H.ContraStart : H.ClientLimit;
      // The band right of the last column is filled with the data colour.
      if (H.VisibleEnd < BandEnd) Fill(Rect(H.VisibleEnd, V.ContraStart, BandEnd, V.ClientLimit), Data);
    }
    if (H.ContraCount > 0) {
      // The right band stops at ContraStart vertically when contra rows exist, again leaving the
      // corner.
      const TRect Band = Rect(H.ContraStart, 0, H.ClientLimit, V.ContraCount > 0 ? V.ContraStart : V.ClientLimit);
      {
        TClipScope S(C, &Band);
        AreaLines(Rect(CX, V.NearIndent, H.ClientLimit, V.FrozenStart), {Cols, 0}, false, true);
        AreaLines(Rect(CX, V.FrozenStart, H.ClientLimit, V.FixedEnd), {Cols, FR - FzR}, false, true);
        AreaCells({Cols, 0}, CX, V.NearIndent, H.ClientLimit, V.FrozenStart, F, Fixed, true);
        AreaCells({Cols, FR - FzR}, CX, V.FrozenStart, H.ClientLimit, V.FixedEnd, {}, Data, true);
        const TRect Scrolled = Rect(H.ContraStart, V.FixedEnd, H.ClientLimit, V.VisibleEnd);
        // S2 is destroyed before S, so the band clip comes back first and then the original clip.
        TClipScope S2(C, &Scrolled);
        AreaLines(Rect(CX, V.ScrolledStart, H.ClientLimit, V.VisibleEnd), {Cols, G->TopRow()}, true, true);
        AreaCells({Cols, G->TopRow()}, CX, V.ScrolledStart, H.ClientLimit, V.VisibleEnd, {}, Data, true);
      }
      if (H.AxisLineWidth > 0)
        BorderLine(LC->GetLeftBorderCellColor(Cols, 0), H.ContraStart, 0, H.ContraStart, V.VisibleEnd);
      // Below the visible rows, the right band is filled with the data colour.
      if (V.VisibleEnd < V.ScrollAreaEnd)
        Fill(Rect(CX, V.VisibleEnd, H.ClientLimit, V.ScrollAreaEnd), Data);
    }
    // The corner where contra rows and contra columns meet is drawn under the clip Paint set for
    // the contra phase, with its own two boundary lines.
    if (H.ContraCount > 0 && V.ContraCount > 0) {
      AreaLines(Rect(CX, CY, H.ClientLimit, V.ClientLimit), {Cols, Rows}, true, true);
      AreaCells({Cols, Rows}, CX, CY, H.ClientLimit, V.ClientLimit, {}, Data, true);
      if (V.AxisLineWidth > 0)
        BorderLine(LC->GetTopBorderCellColor(Cols, Rows), H.ContraStart, V.ContraStart, H.ClientLimit,
                   V.ContraStart);
      if (H.AxisLineWidth > 0)
        BorderLine(LC->GetLeftBorderCellColor(Cols, Rows), H.ContraStart, V.ContraStart, H.ContraStart,
                   V.ClientLimit);
    }
    if (G->Options().Contains(goExtendVertLines)) ExtendedVertLines(H.ContraStart, H.ClientLimit);
  }
};

// The canvas mirrored for a right-to-left grid: x runs from the client's right edge leftwards,
// so the layout's left-to-right cells come out right to left.
void MapRightToLeft(TCanvas* C, TSize Client, bool On) {
  if (!On) {
    C->SetWindowOrg(0, 0);
    C->SetMapMode(MM_TEXT);
    return;
  }
  C->SetMapMode(MM_ANISOTROPIC);
  C->SetWindowOrg(Client.cx, 0);
  C->SetViewportExt(Client.cx, Client.cy);
  C->SetWindowExt(-Client.cx, Client.cy);
}

// Paints in phases. The part before the contra rows and columns comes first, under a narrowed
// clip: out-boundary strips, main areas, row focus, empty space and extended lines. The contra
// areas follow under the restored clip, and the marker lines come last.
void TCustomGridZk::Paint() {
  if (PaintLocked()) return;
  TCanvas* C = Canvas();
  // Mirroring needs a client area that is positive in both directions.
  const bool Mirrored = UseRightToLeftAlignment() && GridClientSize().cx > 0 && GridClientSize().cy > 0;
  if (Mirrored) MapRightToLeft(C, GridClientSize(), true);
  FRightToLeftMapped = Mirrored;
  struct TUnmap {
    TCustomGridZk* G;
    TCanvas* C;
    // The destructor undoes the mirror on every way out of Paint.
    ~TUnmap() {
      if (!G->FRightToLeftMapped) return;
      G->FRightToLeftMapped = false;
      MapRightToLeft(C, {}, false);
    }
  } Unmap{this, C};
  // The metrics are computed once and shared by every phase; Clip is filled in later.
  TGridPainter P{this, C, CalcMetrics(), {}};
  const bool Contra = FContraColCount > 0 || FContraRowCount > 0;
  {
    const TRect NonContra = Rect(0, 0, P.M.Horz.ContraStart, P.M.Vert.ContraStart);
    TGridPainter::TClipScope Scope(C, Contra ? &NonContra : nullptr);
    // The clip is read after the scope has narrowed it, so skipped cells follow the narrowed area.
    P.Clip = C->ClipRect();
    DrawOutBoundaryData();
    P.MainAreas();
    P.RowSelectFocus();
    P.EmptySpace();
    if (FOptions.Contains(goExtendVertLines)) {
      P.ExtendedVertLines(0, P.M.Horz.FixedEnd);
      P.ExtendedVertLines(P.M.Horz.FixedEnd + 1, P.M.Horz.VisibleEnd);
    }
  }
  if (Contra) {
    // The clip is read again once the scope has restored it, so the contra phase can reach the
    // contra areas.
    P.Clip = C->ClipRect();
    P.ContraAreas();
  }
  // The markers are drawn after everything else, so their XOR lands on the finished picture.
  PaintMarkerLines();
}

// The sizing line and the row-move line, inverted over the picture.
void TCustomGridZk::PaintMarkerLines() {
  // Both markers use a white XOR pen, so drawing a marker a second time restores the pixels under
  // it.
  if (!FSizingLineShown && !FMoveLineShown) return;
  TCanvas* C = Canvas();
  C->Pen()->SetMode(pmXor);
  C->Pen()->SetColor(clWhite);
  if (FSizingLineShown) {
    C->Pen()->SetStyle(psDot);
    C->Pen()->SetWidth(1);
    const TRect R = SizingLineRect();
    // While rows are being sized, the line runs along the top of the sizing rectangle; otherwise
    // it runs down its left side.
    if (FGridState == gsRowSizing) C->Polyline({{R.Left, R.Top}, {R.Right, R.Top}});
    else C->Polyline({{R.Left, R.Top}, {R.Left, R.Bottom}});
  }
  if (FMoveLineShown) {
    C->Pen()->SetStyle(psSolid);
    const TRect R = MoveLineRect();
    C->Brush()->SetColor(clWhite);
    // The move line's rectangle is inverted with a white pattern rather than stroked.
    C->PatBlt(R, PATINVERT);
  }
  // Pen mode, style and width are set back to their usual values for later drawing.
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Pen()->SetWidth(1);
}

void TCustomGridZk::DrawOutBoundaryData() {
  // Goes through the sides in the order top, left, bottom, right, and draws only the sides whose
  // rectangle GetOutBoundaryRect reports.
  for (TGridCellBorderTypeZk Side : {cbtTopZk, cbtLeftZk, cbtBottomZk, cbtRightZk}) {
    TRect R;
    if (FOutBoundaryData->GetOutBoundaryRect(R, Side)) DrawOutBoundaryArea(Side, R);
  }
}

// Every side is filled the same way, with the fixed colour, whatever side is passed.
void TCustomGridZk::DrawOutBoundaryArea(TGridCellBorderTypeZk, const TRect& ARect) {
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(FFixedColor);
  Canvas()->FillRect(ARect);
}

// The sizing line is painted by Paint while it is shown; drawing it again takes it away.
void TCustomGridZk::DrawSizingMarker(const TGridMetrics&) { ShowSizingLine(!FSizingLineShown); }
