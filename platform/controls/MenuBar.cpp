// MenuBar.cpp - TMainMenu as a form's menu bar: the items' layout, painting, hit testing and
// dropping a top-level item's sub-items down.
#include "platform/controls/Menus.h"

#include <algorithm>

#include "platform/classes/InUse.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus_p.h"
#include "platform/controls/StdCtrls_p.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

namespace {

// One chooser serves every main menu; while it is empty, SelectBarItem falls through to the Qt
// menu when a platform exists.
TMainMenu::TChooser& BarChooser() {
  static TMainMenu::TChooser Value;
  return Value;
}

// Space on each side of an item's caption, and between its image and caption.
constexpr int kItemPadding = 7;
constexpr int kImageGap = 3;

// An item gets a bar image only when the menu has a list and the index lies inside it, so the
// default index -1 gives none.
bool HasImage(const TMainMenu* Menu, const TMenuItem* Item) {
  return Menu->Images() && Item->ImageIndex() >= 0 && Item->ImageIndex() < Menu->Images()->Count();
}

}  // namespace

void TMainMenu::SetChooser(TChooser Chooser) { BarChooser() = std::move(Chooser); }

int TMainMenu::BarHeight() { return GetSystemMetrics(SM_CYMENU); }

// Items are laid out left to right from X 0, each as wide as its caption without "&" marks plus
// padding on both sides; hidden items take no room. E.g. "&File" measuring 30 pixels gets 30 + 2 *
// 7 = 44, and with 16-pixel images 44 + 16 + 3 = 63, so the next item starts at X 63.
std::vector<TMainMenu::TBarItem> TMainMenu::BarLayout() const {
  TControlCanvas Measure;
  if (Screen) Measure.Font()->Assign(Screen->MenuFont());
  std::vector<TBarItem> Layout;
  int X = 0;
  for (int I = 0; I < Items()->Count(); ++I) {
    TMenuItem* Item = Items()->Items(I);
    if (!Item->Visible()) continue;
    int W = Measure.TextWidth(StripHotkey(Item->Caption())) + 2 * kItemPadding;
    if (HasImage(this, Item)) W += Images()->Width() + kImageGap;
    Layout.push_back({Item, Rect(X, 0, X + W, BarHeight())});
    X += W;
  }
  return Layout;
}

// The layout is in bar coordinates and is moved by Bar's corner. Drawing stops at the first item
// that starts at or past Bar's right edge, since later items lie further right. The dropped or hot
// item gets a highlight fill.
void TMainMenu::PaintBar(TCanvas* Canvas, const TRect& Bar) const {
  if (Screen) Canvas->Font()->Assign(Screen->MenuFont());
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clMenuBar);
  Canvas->FillRect(Bar);
  for (const TBarItem& B : BarLayout()) {
    TRect R = B.Rect;
    OffsetRect(R, Bar.Left, Bar.Top);
    if (R.Left >= Bar.Right) break;
    const bool Dropped = B.Item == FDropped || B.Item == FHot;
    if (Dropped) {
      Canvas->Brush()->SetColor(clHighlight);
      Canvas->FillRect(R);
    }
    TRect Text = R;
    Text.Left += kItemPadding;
    if (HasImage(this, B.Item)) {
      Images()->Draw(Canvas, Text.Left, R.Top + (R.Height() - Images()->Height()) / 2,
                     B.Item->ImageIndex(), B.Item->Enabled());
      Text.Left += Images()->Width() + kImageGap;
    }
    // A clear brush draws the text over the fill already there; solid comes back for the next
    // item's fill.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(!B.Item->Enabled() ? clGrayText : Dropped ? clHighlightText : clMenuText);
    DrawText(Canvas, B.Item->Caption(), Text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    Canvas->Brush()->SetStyle(bsSolid);
  }
}

// P is in bar coordinates; the layout is measured anew on each call, so the answer follows caption
// and visibility changes.
TMenuItem* TMainMenu::ItemAtBarPos(TPoint P) const {
  for (const TBarItem& B : BarLayout())
    if (B.Rect.Contains(P)) return B.Item;
  return nullptr;
}

// Hidden items are skipped; disabled ones can still match (SelectBarItem does nothing for them).
TMenuItem* TMainMenu::FindAccelItem(Char C) const {
  for (int I = 0; I < Items()->Count(); ++I) {
    TMenuItem* Item = Items()->Items(I);
    if (Item->Visible() && IsAccel(C, Item->Caption())) return Item;
  }
  return nullptr;
}

// A null or disabled item, or one without sub-items, ends with mlNone and nothing dropped.
// FDropped marks the item for PaintBar while the menu shows, and TClear resets it on every way
// out, exceptions too. A chosen sub-item is clicked after the menu closed, and the result is then
// mlNone as well.
TBarMenuExit TMainMenu::SelectBarItem(TMenuItem* Item, TPoint ScreenPos, const TBarItemAt& BarItemAt) {
  if (!Item || !Item->Enabled()) return {};
  // The menu stays while its loop runs, whatever the items' handlers or a timer free.
  const TInUse Use(this);
  // The item's OnClick comes first, so it can prepare the sub-items about to show.
  Item->Click();
  if (Item->Count() == 0) return {};
  TMenuItem* Chosen = nullptr;
  TBarMenuExit Exit;
  FDropped = Item;
  struct TClear {
    TMenuItem*& Dropped;
    ~TClear() { Dropped = nullptr; }
  } Clear{FDropped};
  if (BarChooser()) Chosen = BarChooser()(Item, ScreenPos, Exit);
  else if (HasPlatform()) Chosen = ShowQtMenu(Item, Images(), ScreenPos, paLeft, &Exit, BarItemAt);
  if (Chosen) {
    Chosen->Click();
    return {};
  }
  return Exit;
}

// Step is reduced modulo the count of visible items, so negative steps wrap too: with 4 items,
// Step -1 from index 0 gives (0 + -1 + 4) % 4 = 3, the last; Step +1 from index 3 gives (3 + 1 +
// 4) % 4 = 0, the first.
TMenuItem* TMainMenu::AdjacentBarItem(TMenuItem* Item, int Step) const {
  std::vector<TMenuItem*> Shown;
  for (int I = 0; I < Items()->Count(); ++I)
    if (Items()->Items(I)->Visible()) Shown.push_back(Items()->Items(I));
  if (Shown.empty()) return nullptr;
  const auto It = std::find(Shown.begin(), Shown.end(), Item);
  if (It == Shown.end()) return Shown.front();
  const int N = int(Shown.size());
  return Shown[((It - Shown.begin()) + Step % N + N) % N];
}
