// TreeView.cpp - the tree view, drawn by us.
#include "platform/controls/TreeView.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/PublishedMembers.h"

#include <algorithm>

#include "platform/graphics/WinDraw.h"

// REGISTER_CLASS(TTreeView) { ... } publishes three properties with their setters and default
// values, then the members shared by windowed controls, bevels and input methods.
REGISTER_CLASS(TTreeView) {
  Class.Property("ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines, true)
      .Property("HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection, false)
      .Property("BorderStyle", &TTreeView::BorderStyle, &TTreeView::SetBorderStyle, bsNone);
  PublishWinControlMembers(Class);
  PublishBevelMembers(Class);
  PublishImeMembers(Class);
}

namespace {

// Horizontal pixels per tree level. A level-2 node starts at X = 2 + 2 * 19 = 40, and Paint and
// MouseDown use the same value, so the expand-box hit test matches what is drawn.
constexpr int Indent = 19;

// Appends Node, and its descendants only when it is expanded, in depth-first order, so row N of
// the view is Out[N].
void CollectVisible(TTreeNode* Node, std::vector<TTreeNode*>& Out) {
  Out.push_back(Node);
  if (Node->Expanded())
    for (int I = 0; I < Node->Count(); ++I) CollectVisible(Node->Item(I), Out);
}

// Children are set before their parent, and nodes without children are left as they are; each
// SetExpanded calls Changed, which callers silence with BeginUpdate.
void ExpandAll(TTreeNode* Node, bool Value) {
  for (int I = 0; I < Node->Count(); ++I) ExpandAll(Node->Item(I), Value);
  if (Node->HasChildren()) Node->SetExpanded(Value);
}

// Counts Node and all its descendants, expanded or not.
int CountNodes(const TTreeNode* Node) {
  int N = 1;
  for (int I = 0; I < Node->Count(); ++I) N += CountNodes(Node->Item(I));
  return N;
}

}  // namespace

// --- nodes ------------------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* Owner, TTreeNode* Parent, const String& Text)
    : FOwner(Owner), FParent(Parent), FText(Text) {}

// Returning on no change avoids a repaint; otherwise the owner's Changed reaches the view unless
// an update is in progress.
void TTreeNode::SetExpanded(bool Value) {
  if (FExpanded == Value) return;
  FExpanded = Value;
  FOwner->Changed();
}

// Depth by walking parent links: a root is 0 and its child is 1.
int TTreeNode::Level() const {
  int L = 0;
  for (const TTreeNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const String& Text) {
  auto Node = std::make_unique<TTreeNode>(this, Parent, Text);
  TTreeNode* Result = Node.get();
  (Parent ? Parent->FChildren : FRoots).push_back(std::move(Node));
  Changed();
  return Result;
}

void TTreeNodes::Clear() {
  // The selection is cleared before the nodes are freed, so the view never keeps a pointer to a
  // destroyed node.
  if (FOwner) FOwner->SetSelected(nullptr);
  FRoots.clear();
  Changed();
}

int TTreeNodes::Count() const {
  int N = 0;
  for (const auto& R : FRoots) N += CountNodes(R.get());
  return N;
}

void TTreeNodes::EndUpdate() {
  // Only the call that brings the count back to zero reports the change; an EndUpdate without a
  // matching BeginUpdate is ignored by the > 0 test.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TTreeNodes::Changed() {
  // Suppressed while updating, so FullExpand and FullCollapse repaint once at EndUpdate.
  if (FUpdateCount == 0 && FOwner) FOwner->TreeChanged();
}

// --- the view ---------------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TTreeNodes>(this)) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  SetTabStop(true);
}

TTreeView::~TTreeView() = default;

void TTreeView::TreeChanged() {
  // A collapse or a clear can shrink the row count, so the top row is pulled back into range
  // before repainting.
  ClampTop();
  Invalidate();
}

void TTreeView::SetSelected(TTreeNode* Value) {
  if (FSelected == Value) return;
  FSelected = Value;
  Invalidate();
}

void TTreeView::FullExpand() {
  FItems->BeginUpdate();
  for (int I = 0; I < FItems->RootCount(); ++I) ExpandAll(FItems->Root(I), true);
  FItems->EndUpdate();
}

void TTreeView::FullCollapse() {
  FItems->BeginUpdate();
  for (int I = 0; I < FItems->RootCount(); ++I) ExpandAll(FItems->Root(I), false);
  FItems->EndUpdate();
}

std::vector<TTreeNode*> TTreeView::VisibleNodes() const {
  std::vector<TTreeNode*> Out;
  for (int I = 0; I < FItems->RootCount(); ++I) CollectVisible(FItems->Root(I), Out);
  return Out;
}

TTreeNode* TTreeView::TopItem() const {
  const std::vector<TTreeNode*> Rows = VisibleNodes();
  // FTopRow is a row index, not a node, so which node it gives depends on what is expanded now.
  return FTopRow < static_cast<int>(Rows.size()) ? Rows[FTopRow] : nullptr;
}

void TTreeView::SetTopItem(TTreeNode* Value) {
  const std::vector<TTreeNode*> Rows = VisibleNodes();
  const auto It = std::find(Rows.begin(), Rows.end(), Value);
  // A node hidden inside a collapsed parent is not a row and leaves the top row unchanged.
  if (It == Rows.end()) return;
  FTopRow = static_cast<int>(It - Rows.begin());
  ClampTop();
  Invalidate();
}

void TTreeView::ClampTop() {
  const int Rows = static_cast<int>(VisibleNodes().size());
  // At least one row counts as shown, even when the client area is shorter than a row; with 10
  // rows and 4 shown, the top row may be 0 to 6.
  const int Shown = std::max(1, ClientHeight() / RowHeight());
  FTopRow = std::clamp(FTopRow, 0, std::max(0, Rows - Shown));
}

TTreeNode* TTreeView::GetNodeAt(int, int Y) const {
  const std::vector<TTreeNode*> Rows = VisibleNodes();
  if (Y < 0) return nullptr;
  // X is not used, so any point along the row picks its node. Y 40 with a row height of 16 and top
  // row 3 gives row 3 + 2 = 5.
  const int Row = FTopRow + Y / RowHeight();
  return Row < static_cast<int>(Rows.size()) ? Rows[Row] : nullptr;
}

void TTreeView::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ClientRect());
  C->Font()->Assign(Font());
  const std::vector<TTreeNode*> Rows = VisibleNodes();
  // Drawing stops at the last row or at the client bottom, whichever comes first.
  for (int Row = FTopRow, Y = 0; Row < static_cast<int>(Rows.size()) && Y < ClientHeight();
       ++Row, Y += RowHeight()) {
    TTreeNode* Node = Rows[Row];
    const int X = 2 + Node->Level() * Indent;
    if (Node->HasChildren()) {
      // A boxed plus or minus before the text.
      const int BX = X + 4, BY = Y + 4;
      C->Pen()->SetColor(clGray);
      C->Brush()->SetColor(clWindow);
      // The 9 x 9 box sits 4 px into the row; the horizontal stroke is the minus, and the vertical
      // one added for collapsed nodes makes it a plus.
      C->Rectangle(BX, BY, BX + 9, BY + 9);
      C->Pen()->SetColor(clWindowText);
      C->MoveTo(BX + 2, BY + 4);
      C->LineTo(BX + 7, BY + 4);
      if (!Node->Expanded()) {
        C->MoveTo(BX + 4, BY + 2);
        C->LineTo(BX + 4, BY + 7);
      }
    }
    // Text starts 17 px past the indent, clear of the box, even for nodes without children.
    const int TX = X + 17;
    // With HideSelection the highlight is drawn only while the view has the focus.
    const bool Sel = Node == FSelected && (Focused() || !FHideSelection);
    const int TW = C->TextWidth(Node->Text());
    C->Brush()->SetColor(Sel ? clHighlight : Color());
    C->Font()->SetColor(Sel ? clHighlightText : Font()->Color());
    C->FillRect(Rect(TX - 1, Y, TX + TW + 2, Y + RowHeight()));
    C->Brush()->SetStyle(bsClear);
    // The text is centred vertically using the height of a sample string.
    C->TextOut(TX, Y + (RowHeight() - C->TextHeight(u"Ag")) / 2, Node->Text());
    C->Brush()->SetStyle(bsSolid);
  }
}

void TTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (CanFocus()) SetFocus();
  TTreeNode* Node = GetNodeAt(X, Y);
  if (Node) {
    // Same X origin as Paint; the 17 px from there to the text count as the box, so a press there
    // toggles the node and a press on the text selects it.
    const int BX = 2 + Node->Level() * Indent;
    if (Node->HasChildren() && X >= BX && X < BX + 17) Node->SetExpanded(!Node->Expanded());
    else SetSelected(Node);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTreeView::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  const std::vector<TTreeNode*> Rows = VisibleNodes();
  if (Rows.empty()) return;
  auto It = std::find(Rows.begin(), Rows.end(), FSelected);
  // With no selection Row is -1, so both Down and Up land on row 0.
  int Row = It == Rows.end() ? -1 : static_cast<int>(It - Rows.begin());
  if (Key == VK_DOWN) Row = std::min(Row + 1, static_cast<int>(Rows.size()) - 1);
  else if (Key == VK_UP) Row = std::max(Row - 1, 0);
  else return;
  SetSelected(Rows[Row]);
  // Scrolls just enough to keep the new row among the shown ones; row 9 with 4 rows shown moves
  // the top row to 6.
  if (Row < FTopRow) FTopRow = Row;
  const int Shown = std::max(1, ClientHeight() / RowHeight());
  if (Row >= FTopRow + Shown) FTopRow = Row - Shown + 1;
  // Click fires only for Up and Down, after the selection has moved.
  Click();
}

bool TTreeView::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // A positive delta scrolls up three rows and a negative one down three, whatever its size;
  // ClampTop then limits the result.
  FTopRow -= WheelDelta > 0 ? 3 : -3;
  ClampTop();
  Invalidate();
  return true;
}
