// Menus.cpp - menu items, menus, popup menus over Qt menus, and the shortcut texts.
#include "platform/controls/Menus.h"

#include <algorithm>

#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QPoint>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/Forms.h"
#include "platform/controls/GuardedSlot.h"
#include "platform/controls/Menus_p.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"

// Each fourth argument equals the field's initial value in Menus.h, e.g. -1 for ImageIndex and
// maParent for the two auto flags.
REGISTER_CLASS(TMenuItem) {
  Class.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
      .Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0)
      .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
      .Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false)
      .Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0)
      .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
      .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
      .Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
      .Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
      .Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)
      .Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault, false)
      .Property("Action", &TMenuItem::Action, &TMenuItem::SetAction)
      .Property("Break", &TMenuItem::Break, &TMenuItem::SetBreak, mbNone)
      .Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext, 0)
      .Property("AutoHotkeys", &TMenuItem::AutoHotkeys, &TMenuItem::SetAutoHotkeys, maParent)
      .Property("AutoLineReduction", &TMenuItem::AutoLineReduction,
                &TMenuItem::SetAutoLineReduction, maParent)
      .Property("OnClick", &TMenuItem::OnClick, &TMenuItem::SetOnClick)
      .Property("OnDrawItem", &TMenuItem::OnDrawItem, &TMenuItem::SetOnDrawItem)
      .Property("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem,
                &TMenuItem::SetOnAdvancedDrawItem)
      .Property("OnMeasureItem", &TMenuItem::OnMeasureItem, &TMenuItem::SetOnMeasureItem)
      // The list is not the item's own: a form's text does not name it.
      .Property("SubMenuImages", &TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages).Stored(false);
}
// The items are written as the menu's children, not as a property. The image list is not the
// menu's own: a form's text does not name it.
REGISTER_CLASS(TMenu) {
  // Items has no setter: the root item is created with the menu and lives as long as it.
  Class.Property("Items", &TMenu::Items, nullptr).Stored(false)
      .Property("Images", &TMenu::Images, &TMenu::SetImages).Stored(false);
}
REGISTER_CLASS(TMainMenu) {}
REGISTER_CLASS(TPopupMenu) {
  Class.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment, paLeft)
      .Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
      .Property("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::SetOnPopup);
}

void RegisterMenusClasses() {
  RegisterClasses({TMenuItem::ClassInfo(), TMainMenu::ClassInfo(), TPopupMenu::ClassInfo()});
}

// --- TMenuItem ------------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  // Sub-items go with their parent; each one leaves its owner's list as it is freed.
  while (!FItems.empty()) delete FItems.back();
  // A root item or a detached one has no parent and skips this; any other leaves its parent's
  // list, so the parent never holds a freed pointer.
  if (FParent) FParent->Remove(this);
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Index may equal Count, which appends (Add relies on this). A null item is ignored, and an item
// that already has a parent throws, so it must be removed first. The parent then frees the item in
// its destructor or in Clear.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError(u"Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EMenuError(u"Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

// Clearing FParent lets the item be inserted elsewhere; an item not in the list throws and nothing
// changes.
void TMenuItem::Remove(TMenuItem* Item) {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  if (It == FItems.end()) throw EMenuError(u"Sub-menu is not in menu");
  FItems.erase(It);
  Item->FParent = nullptr;
}

// The item is only taken out through Remove, not freed; the caller keeps it.
void TMenuItem::Delete(int Index) {
  if (Index < 0 || Index >= Count()) throw EMenuError(u"Menu index out of range");
  Remove(FItems[size_t(Index)]);
}

// Each deleted sub-item takes itself out of FItems in its destructor, which is what ends the loop.
void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : int(It - FItems.begin());
}

// Both sides lose their "&" marks and case before comparing, so Find(u"file") matches "&File";
// only direct sub-items are searched and the first match wins.
TMenuItem* TMenuItem::Find(const String& Caption) const {
  const String Wanted = AnsiUpperCase(StripHotkey(Caption));
  for (TMenuItem* Item : FItems)
    if (AnsiUpperCase(StripHotkey(Item->FCaption)) == Wanted) return Item;
  return nullptr;
}

// Only the root item held by a TMenu has FMenu set, so an item tree not under a menu gives
// nullptr.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* Root = this;
  while (Root->FParent) Root = Root->FParent;
  return Root->FMenu;
}

// Unchecking leaves siblings as they are; only checking a radio item clears the rest of its group.
void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  if (Value && FRadioItem) TurnSiblingsOff();
}

// A checked radio item unchecks the radio items of its group among its siblings.
void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  // FChecked is set directly rather than through SetChecked, so no sibling starts a round of its
  // own.
  for (TMenuItem* Item : FParent->FItems)
    if (Item != this && Item->FRadioItem && Item->FGroupIndex == FGroupIndex)
      Item->FChecked = false;
}

// A disabled item does nothing, not even the AutoCheck toggle. The check flips before OnClick, so
// the handler sees the new state; when OnClick is set the action is not executed.
void TMenuItem::Click() {
  if (!FEnabled) return;
  if (FAutoCheck) SetChecked(!FChecked);
  if (FOnClick) return RaiseEvent(this, FOnClick, this);
  const TInUse Use(this);  // the action's handler serves this item's click
  if (FAction) FAction->Execute();
}

// The free notification lets Notification drop FAction when the action is freed; the old action's
// notification is removed so it no longer reports to this item.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (FAction == Value) return;
  if (FAction) FAction->RemoveFreeNotification(this);
  FAction = Value;
  if (Value) Value->FreeNotification(this);
}

// The first read creates an empty bitmap, so HasBitmap stays false until it holds a picture.
TBitmap* TMenuItem::Bitmap() {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

// A null or empty bitmap drops the item's copy; any other is copied into the item's own, so the
// caller keeps its bitmap.
void TMenuItem::SetBitmap(TBitmap* Value) {
  if (!Value || Value->Empty()) {
    FBitmap.reset();
    return;
  }
  Bitmap()->Assign(Value);
}

bool TMenuItem::HasBitmap() const { return FBitmap && !FBitmap->Empty(); }

// The change link registered with the list keeps it as its Sender; without a link there is no
// list.
TCustomImageList* TMenuItem::SubMenuImages() const {
  return FSubMenuImages ? FSubMenuImages->Sender() : nullptr;
}

// The old link is dropped before a new one is registered; a null Value leaves none.
void TMenuItem::SetSubMenuImages(TCustomImageList* Value) {
  if (SubMenuImages() == Value) return;
  FSubMenuImages.reset();
  if (!Value) return;
  FSubMenuImages = std::make_unique<TChangeLink>();
  Value->RegisterChanges(FSubMenuImages.get());
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A freed action must not be executed by a later Click, so the pointer is dropped.
  if (AComponent == FAction) FAction = nullptr;
}

// A top-level item's parent is the root item, which reports its menu instead, so streaming places
// the item under the menu; deeper items report their parent item.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// The item leaves its old parent first because Insert throws for an item that has one; a Value
// that is neither a menu nor an item leaves it detached.
void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (auto* Menu = dynamic_cast<TMenu*>(Value)) Menu->Items()->Add(this);
  else if (auto* Item = dynamic_cast<TMenuItem*>(Value)) Item->Add(this);
}

// Sub-items owned by another root are skipped, so each one is written only with its owner.
void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TMenuItem* Item : FItems)
    if (Item->Owner() == Root) Proc(Item);
}

// --- TMenu ----------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {
  // The root has no component owner, only the menu's unique_ptr; setting FMenu lets GetParentMenu
  // and GetParentComponent reach the menu from any item.
  FItems->FMenu = this;
}

TMenu::~TMenu() = default;

TComponent* TMenu::GetChildParent() { return FItems.get(); }

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  FItems->GetChildren(Proc, Root);
}

namespace {
// Depth-first in item order, so the first match wins among duplicates. A hidden or disabled item
// hides its whole subtree, and an item with sub-items never matches itself but is searched.
TMenuItem* FindShortCutIn(TMenuItem* Item, TShortCut Value) {
  for (int I = 0; I < Item->Count(); ++I) {
    TMenuItem* Sub = Item->Items(I);
    if (!Sub->Visible() || !Sub->Enabled()) continue;
    if (Sub->ShortCut() == Value && Sub->Count() == 0) return Sub;
    if (TMenuItem* Found = FindShortCutIn(Sub, Value)) return Found;
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenu::FindItemByShortCut(TShortCut Value) const {
  // 0 means no shortcut, so items without one never match.
  if (Value == 0) return nullptr;
  return FindShortCutIn(FItems.get(), Value);
}

bool TMenu::IsShortCut(TMessage& Message) {
  // The modifiers in the message's key data and the keyboard's current state are merged, then
  // joined with the key code into one shortcut value.
  TShiftState Shift = KeyDataToShiftState(Message.LParam) + KeyboardStateToShiftState();
  TMenuItem* Item = FindItemByShortCut(::ShortCut(Word(Message.WParam), Shift));
  // True only when an item took the key; the found item is enabled, so its Click runs.
  if (!Item) return false;
  Item->Click();
  return true;
}

// --- TPopupMenu -----------------------------------------------------------------------------------

namespace {

// One hook serves all popup menus; while empty, Popup uses the Qt menu when a platform exists.
TPopupMenu::TChooser& Chooser() {
  static TPopupMenu::TChooser Value;
  return Value;
}

// The length is passed, so the string needs no terminator.
QString ToQString(const String& S) { return QString::fromUtf16(S.data(), qsizetype(S.size())); }

// The bitmap reaches Qt as BMP bytes, which QImage reads back into a pixmap for the icon.
QIcon BitmapIcon(const TBitmap& Image) {
  const std::string Bytes = Image.SaveToBytes();
  QImage Q = QImage::fromData(reinterpret_cast<const uchar*>(Bytes.data()), int(Bytes.size()), "BMP");
  return QIcon(QPixmap::fromImage(Q));
}

// The item's image from the list, else its own bitmap, else none.
QIcon ItemIcon(TCustomImageList* Images, TMenuItem* Item) {
  const int Index = Item->ImageIndex();
  if (Images && Index >= 0 && Index < Images->Count()) {
    // The bitmap takes the list's size before the image at Index is copied into it.
    TBitmap Image(Images->Width(), Images->Height());
    Images->GetBitmap(Index, &Image);
    return BitmapIcon(Image);
  }
  return Item->HasBitmap() ? BitmapIcon(*Item->Bitmap()) : QIcon();
}

using TActionMap = std::vector<std::pair<QAction*, TMenuItem*>>;

// Fills a Qt menu with the items; the chosen Qt action maps back to its item.
void BuildQtMenu(QMenu* Menu, TMenuItem* Parent, TCustomImageList* Images, TActionMap& Map) {
  // Hidden items are skipped with their whole subtree; separator captions become Qt separators.
  for (int I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    if (!Item->Visible()) continue;
    if (Item->IsLine()) {
      Menu->addSeparator();
      continue;
    }
    if (Item->Count() > 0) {
      QMenu* Sub = Menu->addMenu(ItemIcon(Images, Item), ToQString(Item->Caption()));
      Sub->setEnabled(Item->Enabled());
      // An item's own SubMenuImages replaces the inherited list for its subtree only.
      BuildQtMenu(Sub, Item, Item->SubMenuImages() ? Item->SubMenuImages() : Images, Map);
      // The item's Click runs each time its sub-menu is about to show.
      QObject::connect(Sub, &QMenu::aboutToShow, Guarded([Item] { Item->Click(); }));
      continue;
    }
    QAction* A = Menu->addAction(ItemIcon(Images, Item), ToQString(Item->Caption()));
    A->setEnabled(Item->Enabled());
    // Only checked or AutoCheck items get a check box, so plain items show none.
    if (Item->Checked() || Item->AutoCheck()) {
      A->setCheckable(true);
      A->setChecked(Item->Checked());
    }
    // The shortcut is handed over as its menu text, e.g. "Ctrl+N", which QKeySequence parses.
    if (Item->ShortCut())
      A->setShortcut(QKeySequence(ToQString(ShortCutToText(Item->ShortCut()))));
    A->setShortcutVisibleInContextMenu(true);
    // A Default item shows in bold.
    if (Item->Default()) {
      QFont F = A->font();
      F.setBold(true);
      A->setFont(F);
    }
    // Only leaf actions are mapped, so only items without sub-items can come back as the choice.
    Map.emplace_back(A, Item);
  }
}

}  // namespace

namespace {

// Watches a bar menu: Left, and Right on an item without sub-items, go on along the bar; Esc
// goes back to it; the pointer on another bar item goes there. Sub-menus keep their own
// Left and Right.
class TBarMenuWatch : public QObject {
public:
  // Parented to the menu, the watch is freed along with it.
  TBarMenuWatch(QMenu* Menu, TMenuItem* Dropped, TBarMenuExit* Exit, const TMainMenu::TBarItemAt& ItemAt)
      : QObject(Menu), FMenu(Menu), FDropped(Dropped), FExit(Exit), FItemAt(ItemAt) {}

protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    // Events of other objects, sub-menus included, pass through untouched.
    if (Watched != FMenu) return false;
    if (E->type() == QEvent::MouseMove && FItemAt) {
      const QPoint G = static_cast<QMouseEvent*>(E)->globalPosition().toPoint();
      // Moves inside the menu are left to Qt.
      if (FMenu->rect().contains(FMenu->mapFromGlobal(G))) return false;
      TMenuItem* Other = FItemAt({G.x(), G.y()});
      // The pointer off the bar, or back on the dropped item, keeps the menu open.
      if (!Other || Other == FDropped) return false;
      FExit->JumpTo = Other;
      return Leave(mlJump);
    }
    if (E->type() != QEvent::KeyPress) return false;
    switch (static_cast<QKeyEvent*>(E)->key()) {
      case Qt::Key_Left: return Leave(mlPrevious);
      case Qt::Key_Right:
        // Right on an entry with a sub-menu lets Qt open it instead of moving along the bar.
        if (FMenu->activeAction() && FMenu->activeAction()->menu()) return false;
        return Leave(mlNext);
      // Esc is only recorded: returning false lets Qt close the menu itself.
      case Qt::Key_Escape: FExit->Leave = mlEscape; return false;
      default: return false;
    }
  }

private:
  // Records how the menu ended, closes it so exec returns, and returns true so Qt does not handle
  // the event as well.
  bool Leave(TMenuLeave How) {
    FExit->Leave = How;
    FMenu->close();
    return true;
  }
  QMenu* FMenu;
  TMenuItem* FDropped;
  TBarMenuExit* FExit;
  TMainMenu::TBarItemAt FItemAt;
};

}  // namespace

TMenuItem* ShowQtMenu(TMenuItem* Parent, TCustomImageList* Images, TPoint ScreenPos,
                      TPopupAlignment Alignment, TBarMenuExit* Exit,
                      const TMainMenu::TBarItemAt& BarItemAt) {
  QMenu Qm;
  TActionMap Map;
  BuildQtMenu(&Qm, Parent, Images, Map);
  // An empty menu shows nothing the user could close, yet would hold the pointer grab.
  if (Qm.actions().isEmpty()) return nullptr;
  // The menu takes the mouse: a control that captured it for the press that opened the menu
  // hears of the end (WM_CANCELMODE) instead of waiting for a release it will never get.
  if (GetCapture()) SetCapture(nullptr);
  // Exit is reset first so an earlier result cannot linger; only bar menus get the watch.
  if (Exit) {
    *Exit = {};
    Qm.installEventFilter(new TBarMenuWatch(&Qm, Parent, Exit, BarItemAt));
    // A press on the bar item itself closes the menu and must not open it again.
    Qm.setAttribute(Qt::WA_NoMouseReplay);
  }
  // Alignment moves the left edge: for a menu 200 wide at X 500, paRight puts it at 300, paCenter
  // at 400, and paLeft leaves 500.
  QPoint At(ScreenPos.X, ScreenPos.Y);
  const int W = Qm.sizeHint().width();
  if (Alignment == paRight) At.rx() -= W;
  else if (Alignment == paCenter) At.rx() -= W / 2;
  // exec blocks until the menu closes; the chosen action maps back to its item, and closing with
  // nothing chosen gives nullptr.
  QAction* Chosen = Qm.exec(At);
  for (auto& [A, Item] : Map)
    if (A == Chosen) return Item;
  return nullptr;
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::SetChooser(TChooser Value) { Chooser() = std::move(Value); }

// The menu, and whatever holds it, stays while its loop runs and the chosen item is clicked:
// OnPopup or a timer may free the form meanwhile.
void TPopupMenu::Popup(int X, int Y) {
  const TInUse Use(this);
  // The point is stored before OnPopup so the handler can read PopupPoint.
  FPopupPoint = {X, Y};
  // OnPopup runs before the items are read, so it can still change them.
  RaiseEvent(this, FOnPopup, this);
  TMenuItem* Chosen = nullptr;
  if (Chooser()) Chosen = Chooser()(this, FPopupPoint);
  else if (HasPlatform()) Chosen = ShowQtMenu(Items(), Images(), FPopupPoint, FAlignment);
  // The chosen item is clicked only after the menu closed.
  if (Chosen) Chosen->Click();
}

// --- shortcut texts -----------------------------------------------------------------------------

namespace {

struct TKeyName {
  Word Key;
  const char16_t* Name;
};

// ORDER KEYNAMES: the names menus show; TextToShortCut reads the same table.
const TKeyName KeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},    {VK_ESCAPE, u"Esc"},  {VK_RETURN, u"Enter"},
    {VK_SPACE, u"Space"}, {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},  {VK_END, u"End"},
    {VK_HOME, u"Home"},  {VK_LEFT, u"Left"},  {VK_UP, u"Up"},       {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},  {VK_INSERT, u"Ins"}, {VK_DELETE, u"Del"},
};

// Letters and digits are named by the character equal to their key code; F1 to F12 and the number
// pad keys get numbered names such as "F5" and "Num 3"; others come from KeyNames, and an unknown
// key gives an empty name.
String KeyName(Word Key) {
  if ((Key >= u'A' && Key <= u'Z') || (Key >= u'0' && Key <= u'9')) return String(1, Char(Key));
  if (Key >= VK_F1 && Key <= VK_F12) {
    String Name(u"F");  // appended: GCC 12 warns wrongly (-Wrestrict) on u"F" + ...
    Name += IntToStr(Key - VK_F1 + 1);
    return Name;
  }
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return u"Num " + IntToStr(Key - VK_NUMPAD0);
  for (const TKeyName& N : KeyNames)
    if (N.Key == Key) return N.Name;
  return String();
}

// Modifier prefixes in the order menus write them.
const std::pair<TShortCut, const char16_t*> Modifiers[] = {
    {scShift, u"Shift+"}, {scCtrl, u"Ctrl+"}, {scAlt, u"Alt+"}};

}  // namespace

// Each "&" is dropped and the next character kept as it is, so "&&" yields one "&" and "&File"
// yields "File"; a lone "&" at the end is dropped.
String StripHotkey(const String& Text) {
  String Result;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == u'&' && I + 1 < Text.size()) ++I;
    else if (Text[I] == u'&') continue;
    Result += Text[I];
  }
  return Result;
}

String ShortCutToText(TShortCut Value) {
  // The low byte is the key; a key without a name gives no text at all, whatever modifiers are
  // set.
  const String Name = KeyName(Word(Value & 0xFF));
  if (Name.empty()) return String();
  String Text;
  // Prefixes come in Modifiers' order whatever the bits, so Shift, Ctrl and N give "Shift+Ctrl+N".
  for (auto& [Bit, Prefix] : Modifiers)
    if (Value & Bit) Text += Prefix;
  return Text + Name;
}

TShortCut TextToShortCut(const String& Text) {
  String Rest = AnsiUpperCase(Text);
  TShortCut Shift = 0;
  // Passes repeat until none strips a prefix, so prefixes may come in any order: "CTRL+SHIFT+N"
  // loses "CTRL+" in the first pass and "SHIFT+" in the second. A prefix is taken only when text
  // remains after it.
  for (bool Found = true; Found;) {
    Found = false;
    for (auto& [Bit, Prefix] : Modifiers) {
      const String P = AnsiUpperCase(Prefix);
      if (Rest.size() > P.size() && Rest.compare(0, P.size(), P) == 0) {
        Shift |= Bit;
        Rest.erase(0, P.size());
        Found = true;
      }
    }
  }
  // Every key code from 1 to 255 is tried by its name, so the parse accepts what ShortCutToText
  // writes, in any case; text matching no name gives 0.
  for (int Key = 1; Key < 256; ++Key) {
    const String Name = KeyName(Word(Key));
    if (!Name.empty() && AnsiUpperCase(Name) == Rest) return TShortCut(Key | Shift);
  }
  return 0;
}

// The first popup menu up the parent chain that has the shortcut takes the key; the form's menu
// gets it only after all of them.
bool IsMenuKey(TControl* Control, TMessage& Message, TMenu* FormMenu) {
  for (TControl* C = Control; C; C = C->Parent())
    if (TPopupMenu* Menu = C->PopupMenu(); Menu && Menu->IsShortCut(Message)) return true;
  return FormMenu && FormMenu->IsShortCut(Message);
}

void InstallPopupMenuHandler() {
  // With AutoPopup off nothing shows; the sender becomes PopupComponent before Popup, so OnPopup
  // and the click handlers can read it.
  TControl::SetPopupMenuHandler([](TPopupMenu* Menu, TControl* Sender, TPoint ScreenPos) {
    if (!Menu->AutoPopup()) return;
    Menu->SetPopupComponent(Sender);
    Menu->Popup(ScreenPos.X, ScreenPos.Y);
  });
}
