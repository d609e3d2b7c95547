// vqrExportMatrixPrepare.cpp - the export matrix's Prepare: positions, placement, cells,
// overlap cutting, frame optimisation and the removal of empty rows.
#include <algorithm>
#include <cmath>
#include <utility>

#include "report/core/vqrRes.h"
#include "report/output/vqrExportMatrix.h"
#include "report/output/vqrExportProgress.h"

namespace {
constexpr int PositionWindow = 100;  // AddPosition looks back this far for an equal value
}

// Only the last PositionWindow entries are searched for an exact match, so an equal value added
// earlier can still be appended again; OrderPositions later sorts the list.
void TvqrIEMatrix::AddPosition(TPosList& List, Extended Value) {
  const std::size_t From = List.size() > PositionWindow ? List.size() - PositionWindow : 0;
  for (std::size_t I = From; I < List.size(); ++I)
    if (List[I] == Value) return;
  List.push_back(Value);
}

void TvqrIEMatrix::OrderPositions(TPosList& List, bool Vertical) {
  std::sort(List.begin(), List.end());
  for (std::size_t I = 0; I + 1 < List.size();) {
    if (Inaccuracy > List[I + 1] - List[I])
      List.erase(List.begin() + static_cast<std::ptrdiff_t>(I));
    else
      ++I;
  }
  // Any gap wider than the limit gets extra positions every Limit pixels; a limit of zero or less
  // turns this off.
  const Extended Limit = Vertical ? MaxCellHeight : MaxCellWidth;
  if (Limit <= 0) return;
  const std::size_t Count = List.size();
  bool Added = false;
  for (std::size_t I = 0; I + 1 < Count; ++I) {
    const Extended Gap = List[I + 1] - List[I];
    if (Gap <= Limit) continue;
    const Extended Base = List[I];
    // With positions 0 and 25 and a limit of 10, N is 2 and 10 and 20 are added. Only the first
    // Count entries are visited, so appended values are never split again.
    const auto N = static_cast<long>(std::floor(static_cast<double>(Gap / Limit)));
    for (long K = 1; K <= N; ++K) AddPosition(List, Base + K * Limit);
    Added = true;
  }
  // The appended values sit at the end of the list, so it must be sorted again before it is
  // binary-searched.
  if (Added) std::sort(List.begin(), List.end());
}

// Binary search over the sorted list. It returns the index of an exact match, or else the index of
// the first larger value, which is List.size() when Value is beyond the end.
int TvqrIEMatrix::FindPosition(const TPosList& List, Extended Value) {
  int Lo = 0, Hi = static_cast<int>(List.size()) - 1;
  while (Lo <= Hi) {
    const int Mid = (Lo + Hi) / 2;
    const Extended P = List[static_cast<std::size_t>(Mid)];
    if (P == Value) return Mid;
    if (P < Value)
      Lo = Mid + 1;
    else
      Hi = Mid - 1;
  }
  return Lo;
}

void TvqrIEMatrix::Step() {
  if (FProgress) FProgress->Tick();
}

void TvqrIEMatrix::PlaceObjects() {
  OrderPositions(FXPos, false);
  Step();
  OrderPositions(FYPos, true);
  Step();
  // Counts the position steps from From until one is not below End, never going past the last
  // index. With positions 0, 10, 20, 30, an object at 10 with width 20 gets a span of 2. Because J
  // stops at Last, no object reaches the last row or column.
  auto Span = [](const TPosList& List, int From, Extended End) {
    int J = From;
    const int Last = static_cast<int>(List.size()) - 1;
    while (J < Last && List[static_cast<std::size_t>(J)] < End) ++J;
    return J - From;
  };
  for (TvqrIEMObjectList& P : FIEMObjectList) {
    const TvqrIEMObject& O = *P.Obj;
    // A left edge merged away by OrderPositions resolves to the next larger position. When nothing
    // is larger, the placement keeps x = 0 and dx = 1.
    const int X = FindPosition(FXPos, O.Left);
    if (X < static_cast<int>(FXPos.size())) {
      P.x = X;
      P.dx = Span(FXPos, X, O.Left + O.Width);
    }
    const int Y = FindPosition(FYPos, O.Top);
    if (Y < static_cast<int>(FYPos.size())) {
      P.y = Y;
      P.dy = Span(FYPos, Y, O.Top + O.Height);
    }
  }
  Step();
}

void TvqrIEMatrix::BuildCells() {
  // The extents must already hold the final position counts. Cells start at -1, meaning empty;
  // later placements overwrite earlier ones.
  FMatrix.assign(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), -1);
  for (std::size_t I = 0; I < FIEMObjectList.size(); ++I) {
    TvqrIEMObjectList& P = FIEMObjectList[I];
    TvqrIEMObject* O = P.Obj.get();
    // Read before this placement writes its own cells, so it names whatever lies under its
    // top-left corner.
    const int Under = GetCell(P.x, P.y);
    // A transparent object over another takes that object's fill in a style copy. This is skipped
    // when the fill would equal the text colour or is itself clNone.
    if (O->Style && O->Style->Color == clNone && Under >= 0 && Under != static_cast<int>(I)) {
      const TvqrIEMStyle* Below = GetObjectById(Under)->Style;
      const TColor Fill = Below ? Below->Color : clNone;
      if (Fill != O->Style->Color && Fill != O->Style->Font->Color())
        SetStyleOf(O, AddStyleCopy(*O->Style, Fill, O->Style->FrameTyp));
    }
    for (int Y = P.y; Y < std::min(P.y + P.dy, FHeight); ++Y)
      for (int X = P.x; X < std::min(P.x + P.dx, FWidth); ++X)
        FMatrix[static_cast<std::size_t>(X + Y * FWidth)] = static_cast<int>(I);
  }
  Step();
}

// The width is the run of Index along row y. The height counts the following rows whose first dx
// cells all still hold Index.
void TvqrIEMatrix::MeasureCellRun(int x, int y, int& dx, int& dy) const {
  const int Index = GetCell(x, y);
  dx = 0;
  while (GetCell(x + dx, y) == Index) ++dx;
  dy = 1;
  for (int Y = y + 1; Y < FHeight; ++Y) {
    int Run = 0;
    while (Run < dx && GetCell(x + Run, Y) == Index) ++Run;
    if (Run < dx) break;
    ++dy;
  }
}

void TvqrIEMatrix::CutOverlaps() {
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const int Index = GetCell(x, y);
      // Cells already handled by their own placement or by a cut piece are skipped.
      if (Index < 0 || FIEMObjectList[static_cast<std::size_t>(Index)].Exist) continue;
      int DX, DY;
      MeasureCellRun(x, y, DX, DY);
      TvqrIEMObjectList& P = FIEMObjectList[static_cast<std::size_t>(Index)];
      // The visible rectangle matches the placement's own cells, so the object stays whole.
      // Otherwise each separate visible part becomes a piece, and the original is never marked.
      if (P.x == x && P.y == y && P.dx == DX && P.dy == DY)
        P.Exist = true;
      else
        CutPiece(Index, x, y, DX, DY);
    }
  Step();
}

void TvqrIEMatrix::CutPiece(int Index, int x, int y, int dx, int dy) {
  TvqrIEMObject* Old = FIEMObjectList[static_cast<std::size_t>(Index)].Obj.get();
  auto Piece = std::make_unique<TvqrIEMObject>();
  Piece->StyleIndex = Old->StyleIndex;
  Piece->Style = Old->Style;
  Piece->Left = GetXPosById(x);
  Piece->Top = GetYPosById(y);
  Piece->Width = GetXPosById(x + dx) - Piece->Left;
  Piece->Height = GetYPosById(y + dy) - Piece->Top;
  Piece->Parent = Old;
  Piece->IsText = Old->IsText;
  Piece->IsRichText = Old->IsRichText;
  Piece->HTMLTags = Old->HTMLTags;
  // Content moves to the first piece, in row order, that starts within the object's first two
  // thirds on both axes. For an object at Top 0 with Height 30, a piece starting at 15 qualifies
  // (15 > 10) but one starting at 25 does not.
  if (Old->Top + Old->Height - Piece->Top > Old->Height / 3 &&
      Old->Left + Old->Width - Piece->Left > Old->Width / 3) {
    Piece->Image = std::move(Old->Image);
    Piece->Link = Old->Link;
    Piece->IsText = Old->IsText;
    Piece->Memo->Assign(Old->Memo.get());
    // Clearing the original means a later piece of the same object gets no text, number, picture
    // or link.
    Old->Memo->Clear();
    Piece->HasNumber = std::exchange(Old->HasNumber, false);
    Piece->Number = Old->Number;
    Old->IsText = true;
    Old->Link = nullptr;
  }
  TvqrIEMObjectList P;
  P.Obj = std::move(Piece);
  P.x = x;
  P.y = y;
  P.dx = dx;
  P.dy = dy;
  FIEMObjectList.push_back(std::move(P));
  const int NewIndex = static_cast<int>(FIEMObjectList.size()) - 1;
  // Only cells still holding the original are taken over by the piece.
  for (int Y = y; Y < y + dy; ++Y)
    for (int X = x; X < x + dx; ++X) {
      int& Cell = FMatrix[static_cast<std::size_t>(X + Y * FWidth)];
      if (Cell == Index) Cell = NewIndex;
    }
  FitPieceFrame(Index, NewIndex);
  FIEMObjectList.back().Exist = true;
}

// A piece keeps a frame line of its object only along the object's own edge. Edges are
// compared by cell, so a boundary moved by the merge of near positions still counts.
void TvqrIEMatrix::FitPieceFrame(int OldIndex, int NewIndex) {
  const TvqrIEMObjectList& O = FIEMObjectList[static_cast<std::size_t>(OldIndex)];
  const TvqrIEMObjectList& N = FIEMObjectList[static_cast<std::size_t>(NewIndex)];
  TvqrIEMObject* Piece = N.Obj.get();
  if (!O.Obj->Style || !Piece->Style) return;
  const TvqrFrameTypes Old = O.Obj->Style->FrameTyp;
  TvqrFrameTypes F;
  if (Old.Contains(ftTop) && N.y == O.y) F.Include(ftTop);
  if (Old.Contains(ftLeft) && N.x == O.x) F.Include(ftLeft);
  if (Old.Contains(ftBottom) && N.y + N.dy == O.y + O.dy) F.Include(ftBottom);
  if (Old.Contains(ftRight) && N.x + N.dx == O.x + O.dx) F.Include(ftRight);
  if (F != Piece->Style->FrameTyp)
    SetStyleOf(Piece, AddStyleCopy(*O.Obj->Style, O.Obj->Style->Color, F));
}

void TvqrIEMatrix::OptimizeFrames() {
  auto SameLine = [](const TvqrIEMStyle* A, const TvqrIEMStyle* B) {
    return A->FrameWidth == B->FrameWidth && A->FrameColor == B->FrameColor;
  };
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x) {
      const int Index = GetCell(x, y);
      TvqrIEMObject* O = GetObjectById(Index);
      if (!O || !O->Style) continue;
      TvqrFrameTypes F = O->Style->FrameTyp;
      // A top line is dropped when the cell above belongs to another placement that draws a bottom
      // line of the same width and colour. The left edge works the same way with a right line, so
      // a shared border is drawn once.
      if (F.Contains(ftTop) && y > 0 && GetCell(x, y - 1) != Index) {
        const TvqrIEMStyle* Above = GetObject(x, y - 1) ? GetObject(x, y - 1)->Style : nullptr;
        if (Above && Above->FrameTyp.Contains(ftBottom) && SameLine(Above, O->Style))
          F.Exclude(ftTop);
      }
      if (F.Contains(ftLeft) && x > 0 && GetCell(x - 1, y) != Index) {
        const TvqrIEMStyle* Before = GetObject(x - 1, y) ? GetObject(x - 1, y)->Style : nullptr;
        if (Before && Before->FrameTyp.Contains(ftRight) && SameLine(Before, O->Style))
          F.Exclude(ftLeft);
      }
      if (F != O->Style->FrameTyp) SetStyleOf(O, AddStyleCopy(*O->Style, O->Style->Color, F));
    }
  Step();
}

void TvqrIEMatrix::Prepare() {
  std::unique_ptr<TvqrExportProgress> Progress;
  if (ShowProgress) {
    Progress = NewExportProgress();
    Progress->Execute(11, StringTable()->Get(u"ProgressWait"), false, true);
    FProgress = Progress.get();
  }
  // Its destructor runs before Progress is destroyed, including during unwinding, so FProgress
  // never points at a freed window.
  struct TClose {
    TvqrExportProgress*& P;
    ~TClose() { P = nullptr; }
  } Close{FProgress};

  // The white area object is inserted first, so every real object overwrites its cells, and
  // transparent objects over it take white in BuildCells. Positions at 0 make the grid start at
  // the origin.
  if (AreaFill) {
    auto Fill = std::make_unique<TvqrIEMStyle>();
    Fill->Color = clWhite;
    auto Item = std::make_unique<TvqrIEMObject>();
    SetStyleOf(Item.get(), FindOrAddStyle(std::move(Fill)));
    Item->Left = CropAreaFill ? FMinLeft : 0;
    Item->Top = CropAreaFill ? FMinTop : 0;
    Item->Width = FMaxWidth;
    Item->Height = FMaxHeight;
    TvqrIEMObjectList P;
    P.Obj = std::move(Item);
    FIEMObjectList.insert(FIEMObjectList.begin(), std::move(P));
    AddPosition(FXPos, 0);
    AddPosition(FYPos, 0);
  }
  Step();
  PlaceObjects();
  // The extents are read only after PlaceObjects, because OrderPositions changes the position
  // counts.
  FWidth = static_cast<int>(FXPos.size());
  FHeight = static_cast<int>(FYPos.size());
  BuildCells();
  CutOverlaps();
  if (FramesOptimization) OptimizeFrames();
  Step();
  Progress.reset();
  FProgress = nullptr;

  if (!EmptyLines) {
    int y = 0;
    // The last row is never removed. Its position is only the bottom edge, and Span keeps every
    // object out of that row.
    while (y < FHeight - 1) {
      bool Empty = true;
      for (int x = 0; x < FWidth && Empty; ++x) Empty = GetCell(x, y) < 0;
      if (Empty)
        DeleteMatrixLine(y);
      else
        ++y;
    }
  }
}

// The removed row's height also comes off every page break below it, so the breaks stay on
// the rows they were on.
void TvqrIEMatrix::DeleteMatrixLine(int y) {
  // Out-of-range rows are ignored. For the last row Bottom equals Top, so nothing shifts.
  if (y < 0 || y >= FHeight) return;
  const Extended Top = FYPos[static_cast<std::size_t>(y)];
  const Extended Bottom = y + 1 < FHeight ? FYPos[static_cast<std::size_t>(y) + 1] : Top;
  const Extended D = Bottom - Top;
  for (std::size_t I = static_cast<std::size_t>(y) + 1; I < FYPos.size(); ++I) FYPos[I] -= D;
  FYPos.erase(FYPos.begin() + y);
  // With rows at 0, 10, 25 and 40, deleting row 1 gives D = 15. A break at 30 moves to 15, and a
  // break at 18, inside the row, snaps to 10.
  for (TvqrIEMPage& P : FPages) {
    if (P.Value >= Bottom)
      P.Value -= D;
    else if (P.Value > Top)
      P.Value = Top;
  }
  const auto Row = FMatrix.begin() + static_cast<std::ptrdiff_t>(y) * FWidth;
  FMatrix.erase(Row, Row + FWidth);
  --FHeight;
}
