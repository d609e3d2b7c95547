// Surface.cpp - the Qt widget under a windowed control, and the wake-up of our message loop.
//
// The widget only turns Qt's events into our input routines and messages: painting asks the
// control to paint itself through a canvas on the widget; keys and mouse go through
// SimulateKey*/SimulateMouse* exactly as tests send them; focus-in tells our focus model.
#include <QApplication>
#include <QBitmap>
#include <QImage>
#include <QCloseEvent>
#include <QCursor>
#include <QExposeEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "platform/classes/InUse.h"
#include "platform/controls/CaptionBar.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/Forms.h"
#include "platform/controls/GuardedSlot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/PainterCanvas.h"

namespace {

TShiftState ShiftOf(Qt::KeyboardModifiers M) {
  TShiftState S;
  if (M & Qt::ShiftModifier) S << ssShift;
  if (M & Qt::ControlModifier) S << ssCtrl;
  if (M & Qt::AltModifier) S << ssAlt;
  return S;
}

// The numeric keypad's signs are keys of their own (a grid opens and closes tree nodes and
// detail panels with them); its Enter is Return.
Word VirtualKey(int Key, Qt::KeyboardModifiers M) {
  if (M & Qt::KeypadModifier) {
    switch (Key) {
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if (Key >= Qt::Key_A && Key <= Qt::Key_Z) return Word('A' + (Key - Qt::Key_A));
  if (Key >= Qt::Key_0 && Key <= Qt::Key_9) return Word('0' + (Key - Qt::Key_0));
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F12) return Word(VK_F1 + (Key - Qt::Key_F1));
  switch (Key) {
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Minus: return VK_OEM_MINUS;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Period: return VK_OEM_PERIOD;
    case Qt::Key_Apostrophe: return VK_OEM_7;
    default: return 0;
  }
}

}  // namespace

// The character a key makes, as the system's keyboard translation gives it; Typed is the text
// the platform put on the key. Keys that type nothing there (Delete, Insert, the arrows and
// the other cursor keys, F1 to F12) make no character whatever the platform says (it gives
// DEL, 0x7F, for Delete). With Ctrl only control characters below a blank come through (Ctrl
// and a letter), Ctrl+Return is a line feed and a blank stays a blank; Ctrl with Alt types
// nothing. Alt and a letter or digit makes a character (WM_SYSCHAR, the menu accelerators)
// even when the platform gives no text for it.
Char KeyCharOf(Word Key, TShiftState Shift, Char Typed) {
  const bool Ctrl = Shift.Contains(ssCtrl), Alt = Shift.Contains(ssAlt);
  const bool Letter = Key >= 'A' && Key <= 'Z', Digit = Key >= '0' && Key <= '9';
  switch (Key) {
    case VK_DELETE: case VK_INSERT: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_APPS:
      return 0;
    default: break;
  }
  if (Key >= VK_F1 && Key <= VK_F12) return 0;
  if (Typed == 0x7F) return 0;
  if (Ctrl && Alt) return 0;
  if (Ctrl) {
    if (Key == VK_RETURN) return u'\n';
    if (Letter) return Char(Key - 'A' + 1);
    return Typed < 0x20 || Typed == u' ' ? Typed : Char(0);
  }
  if (Alt && !Typed && (Letter || Digit)) return Letter ? Char(Key + 32) : Char(Key);
  return Typed;
}

namespace {

TMouseButton ButtonOf(Qt::MouseButton B) {
  return B == Qt::RightButton ? mbRight : B == Qt::MiddleButton ? mbMiddle : mbLeft;
}

Qt::CursorShape ShapeOf(TCursor C) {
  switch (C) {
    case crIBeam: return Qt::IBeamCursor;
    case crCross: return Qt::CrossCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeNS: case crVSplit: return Qt::SizeVerCursor;
    case crSizeWE: case crHSplit: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crAppStart: return Qt::BusyCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crNone: return Qt::BlankCursor;
    default: return Qt::ArrowCursor;
  }
}

// A registered bitmap cursor, else the predefined shape.
QCursor CursorOf(TCursor C) {
  QImage Image;
  TPoint Hot;
  if (BitmapCursorOf(C, Image, Hot)) return QCursor(QPixmap::fromImage(Image), Hot.X, Hot.Y);
  return QCursor(ShapeOf(C));
}

class TControlWidget : public QWidget {
public:
  TControlWidget(TWinControl* Control, QWidget* Parent, bool TopLevel, const TCreateParams& Params)
      : QWidget(Parent), FControl(Control) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    if (TopLevel) {
      const bool Tool = Params.ExStyle & WS_EX_TOOLWINDOW;
      // WS_BORDER alone is a thin frame we paint ourselves; WS_CAPTION holds both bits.
      const bool NoFrame = (Params.Style & WS_POPUP) && (Params.Style & WS_CAPTION) != WS_CAPTION;
      // A tool window's caption bar holds its caption and at most the close button: a window
      // manager's frame would add minimise and maximise whatever the window asks (openbox
      // does), so the window has none and draws its bar itself (CaptionBar.h).
      const bool OwnCaption = captionbar::DrawsOwnCaption(Params.Style, Params.ExStyle);
      Qt::WindowFlags F = Tool ? Qt::Tool : Qt::Window;
      if (NoFrame || OwnCaption) F |= Qt::FramelessWindowHint;
      if (Tool && !NoFrame && !OwnCaption) {
        F |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (Params.Style & WS_SYSMENU) F |= Qt::WindowCloseButtonHint;
      }
      if (Params.ExStyle & WS_EX_TOPMOST) F |= Qt::WindowStaysOnTopHint;
      if (Params.ExStyle & WS_EX_NOACTIVATE) {
        F |= Qt::WindowDoesNotAcceptFocus;
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
      }
      setWindowFlags(F);
      FFixedSize = !(Params.Style & WS_THICKFRAME);
      setWindowTitle(QString::fromUtf16(Params.Caption.data(), qsizetype(Params.Caption.size())));
      // The task bar and window lists name the program by the application's title.
      if (Application && !Application->Title().empty())
        setWindowIconText(QString::fromUtf16(Application->Title().data(),
                                             qsizetype(Application->Title().size())));
    }
  }

  TWinControl* Control() const { return FControl; }

  // A top-level window without a sizing frame tells the window manager that its size is fixed
  // (its least and largest size the same), so that no maximise is offered for it; a size the
  // program gives it goes through (the bounds are widened first, then fixed at the new size).
  void Place(const QRect& R) {
    if (!isWindow() || !FFixedSize || (minimumSize() == R.size() && maximumSize() == R.size())) {
      setGeometry(R);
      return;
    }
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setGeometry(R);
    setMinimumSize(R.size());
    setMaximumSize(R.size());
  }

  // A layered window's colour key: its pixels are cut out of the window's shape.

  void SetColorKey(std::optional<TColorRef> Key) {
    FColorKey = Key;
    if (!Key) clearMask();
    Repaint(rect());
  }

  // Asks Qt to paint R again; the control's WM_PAINT runs even when its children cover R.
  void Repaint(const QRect& R) {
    if (R.isEmpty()) return;
    FPaintOwed = true;
    update(R);
    // Qt paints nothing at all for a part its opaque children cover whole.
    if (isVisible() && CoveredByChildren(R)) QTimer::singleShot(0, this, Guarded([this] { PayOwedPaint(); }));
  }

protected:
  bool event(QEvent* E) override {
    // Qt's sync of a window paints every widget of it that waits for a paint. Asked from a
    // message loop a handler turns inside a paint of this window, it would paint that widget
    // inside its own paint, on the painter of the window's pixels the outer paint still holds:
    // it waits until the paint is over.
    if (E->type() == QEvent::UpdateRequest && FPaintsInside > 0) {
      FSyncOwed = true;
      return true;
    }
    return Delivered([&] { return QWidget::event(E); });
  }
  // Qt paints a window only where no opaque child covers it, but a control (a form with an
  // OnPaint handler) is owed its WM_PAINT whenever it is shown or invalidated. A window whose
  // children cover every invalid pixel gets it from the first of its children painted then,
  // on a canvas that shows nothing.
  void showEvent(QShowEvent* E) override {
    QWidget::showEvent(E);
    FPaintOwed = true;
    // The native window is made anew when the window's kind changes (SetModalOwner).
    if (isWindow() && windowHandle()) windowHandle()->installEventFilter(this);
  }
  void PayOwedPaints() {
    std::vector<QPointer<TControlWidget>> Owed;
    for (QWidget* W = parentWidget(); W; W = W->isWindow() ? nullptr : W->parentWidget())
      if (auto* C = dynamic_cast<TControlWidget*>(W); C && C->FPaintOwed) Owed.emplace_back(C);
    for (auto It = Owed.rbegin(); It != Owed.rend(); ++It)
      if (*It) (*It)->PayOwedPaint();
  }
  void PayOwedPaint() {
    if (!FPaintOwed) return;
    FPaintOwed = false;
    QImage Nowhere(1, 1, QImage::Format_RGB32);
    QPainter Painter(&Nowhere);
    PaintClient(Painter, ckBitmap, TRect());
  }
  bool CoveredByChildren(const QRect& R) const {
    QRegion Left(R);
    for (QObject* Object : children()) {
      auto* Child = qobject_cast<QWidget*>(Object);
      if (!Child || Child->isWindow() || !Child->isVisible() || !Child->testAttribute(Qt::WA_OpaquePaintEvent))
        continue;
      const QRegion Shape = Child->mask().isEmpty() ? QRegion(Child->rect()) : Child->mask();
      Left -= Shape.translated(Child->pos());
    }
    return Left.isEmpty();
  }
  // Counts a paint of a widget of the window under way; the window's sync put off meanwhile is
  // asked again once the last one is over.
  class TWindowPaint {
  public:
    explicit TWindowPaint(QWidget* Widget) : FWindow(dynamic_cast<TControlWidget*>(Widget->window())) {
      if (FWindow) ++FWindow->FPaintsInside;
    }
    ~TWindowPaint() {
      if (FWindow && --FWindow->FPaintsInside == 0) FWindow->AskOwedSyncs();
    }
    TWindowPaint(const TWindowPaint&) = delete;
    TWindowPaint& operator=(const TWindowPaint&) = delete;

  private:
    QPointer<TControlWidget> FWindow;
  };

  void paintEvent(QPaintEvent* E) override {
    const TWindowPaint UnderWay(this);
    FPaintOwed = false;
    {
      QPointer<TControlWidget> Self(this);
      PayOwedPaints();
      if (!Self) return;
    }
    if (FColorKey) {
      PaintKeyed();
      return;
    }
    QPainter Painter(this);
    // Parts far apart (a row scrolled in and a scroll bar) are painted one by one, each with
    // its own clip, so that what lies between them is not drawn again; parts close together
    // (the band around a child window), or many, are painted as their bounds at once.
    const QRegion& Region = E->region();
    if (PaintPartByPart(Region))
      for (const QRect& R : Region) PaintOn(Painter, ckWindow, BoundsOf(R));
    else
      PaintOn(Painter, ckWindow, BoundsOf(Region.boundingRect()));
  }
  static bool PaintPartByPart(const QRegion& Region) {
    constexpr int MostParts = 8;
    constexpr long long SmallBounds = 64 * 64;
    if (Region.rectCount() < 2 || Region.rectCount() > MostParts) return false;
    long long Parts = 0;
    for (const QRect& R : Region) Parts += (long long)R.width() * R.height();
    const QRect B = Region.boundingRect();
    const long long Bounds = (long long)B.width() * B.height();
    return Bounds > SmallBounds && Bounds > 4 * Parts;
  }
  static TRect BoundsOf(const QRect& R) { return Bounds(R.x(), R.y(), R.width(), R.height()); }
  // The picture drawn off screen first, so that the pixels of the key colour give the shape.
  void PaintKeyed() {
    QImage Image(size(), QImage::Format_RGB32);
    {
      QPainter ImagePainter(&Image);
      PaintOn(ImagePainter, ckBitmap);
    }
    const TColorRef K = *FColorKey;
    const QColor Key(int(K & 0xFF), int((K >> 8) & 0xFF), int((K >> 16) & 0xFF));
    const QRegion Shape(QBitmap::fromImage(Image.createMaskFromColor(Key.rgb(), Qt::MaskInColor)));
    if (Shape != mask()) setMask(Shape);
    QPainter Painter(this);
    Painter.drawImage(0, 0, Image);
  }
  // Update is the part of the window to paint (window coordinates); the client canvas's clip
  // box shows it, so that a control may skip what lies outside.
  // The frame and scroll bars are painted only when Update reaches outside the client area.
  void PaintOn(QPainter& Painter, TCanvasKind Kind, std::optional<TRect> Update = {}) {
    TRect InClient;
    if (!Update || !IntersectRect(InClient, *Update, ClientRectOnWindow()) || !(InClient == *Update)) {
      TCanvas Whole(CreatePainterDevice(&Painter, Kind, {width(), height()}));
      FControl->Perform(WM_NCPAINT, WPARAM(&Whole), 0);
    }
    PaintClient(Painter, Kind, Update);
  }
  TRect ClientRectOnWindow() const {
    const TRect In = FControl->NonClientInsets();
    return Bounds(In.Left, In.Top, FControl->ClientWidth(), FControl->ClientHeight());
  }
  void PaintClient(QPainter& Painter, TCanvasKind Kind, std::optional<TRect> Update) {
    TCanvas Whole(CreatePainterDevice(&Painter, Kind, {width(), height()}));
    const TRect Client = ClientRectOnWindow();
    TRect Clip = Client;
    if (Update) IntersectRect(Clip, Client, *Update);
    auto DC = CreateSubCanvas(&Whole, Client.TopLeft(), Clip);
    DC->Font()->Assign(FControl->Font());
    FControl->Perform(WM_ERASEBKGND, WPARAM(DC.get()), 0);
    FControl->Perform(WM_PAINT, WPARAM(DC.get()), 0);
    const TCaretState Caret = GetCaretState();
    if (Caret.Owner == FControl && Caret.HideCount == 0) DC->PatBlt(Caret.Rect, DSTINVERT);
  }
  // Messages posted before a key came are handled before it, as the system hands out posted
  // messages ahead of input: a grid that opens its cell editor on a typed character posts the
  // character to the editor, and the next key (a Tab) must not overtake it. False when that
  // freed this window.
  bool PostedMessagesDelivered() {
    QPointer<TControlWidget> Self(this);
    DeliverPostedMessages();
    return !Self.isNull();
  }
  void keyPressEvent(QKeyEvent* E) override {
    if (!PostedMessagesDelivered()) return;
    const Word Key = VirtualKey(E->key(), E->modifiers());
    TShiftState Shift = ShiftOf(E->modifiers());
    if (E->key() == Qt::Key_Backtab) Shift << ssShift;
    // Another key's press carries the true modifiers: a modifier whose release went to a
    // window a modal one blocked (Ctrl of a Ctrl+F that opened a dialog) is let go of here.
    if (Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU) ReleaseModifiersNotHeld(Shift);
    const QString Text = E->text();
    const Char Ch = KeyCharOf(Key, Shift, Text.size() == 1 ? Char(Text.at(0).unicode()) : Char(0));
    if (Key) SimulateKeyDown(Key, Shift, Ch);
    else if (Ch) SimulateTyping(String(1, Ch));
    // Input methods commit whole strings: each character becomes WM_CHAR.
    if (!Key && Text.size() > 1 && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt))
      SimulateTyping(String(reinterpret_cast<const char16_t*>(Text.utf16()), size_t(Text.size())));
  }
  void keyReleaseEvent(QKeyEvent* E) override {
    if (!PostedMessagesDelivered()) return;
    if (Word Key = VirtualKey(E->key(), E->modifiers())) SimulateKeyUp(Key, ShiftOf(E->modifiers()));
  }
  void mousePressEvent(QMouseEvent* E) override {
    const QPoint G = E->globalPosition().toPoint();
    ReleaseModifiersNotHeld(ShiftOf(E->modifiers()));
    SimulateMouseDown(ButtonOf(E->button()), {G.x(), G.y()}, ShiftOf(E->modifiers()));
  }
  void mouseDoubleClickEvent(QMouseEvent* E) override { mousePressEvent(E); }
  void mouseReleaseEvent(QMouseEvent* E) override {
    const QPoint G = E->globalPosition().toPoint();
    SimulateMouseUp(ButtonOf(E->button()), {G.x(), G.y()}, ShiftOf(E->modifiers()));
  }
  void mouseMoveEvent(QMouseEvent* E) override {
    const QPoint G = E->globalPosition().toPoint();
    ReleaseModifiersNotHeld(ShiftOf(E->modifiers()));
    SimulateMouseMove({G.x(), G.y()}, ShiftOf(E->modifiers()));
  }
  // The pointer coming onto a window without moving (the window appeared under it) counts as a
  // move; leaving for another of our windows is seen by that window's moves, leaving them all
  // is told once the pointer is known to be elsewhere.
  void enterEvent(QEnterEvent* E) override {
    const QPoint G = E->globalPosition().toPoint();
    SimulateMouseMove({G.x(), G.y()}, ShiftOf(E->modifiers()));
  }
  void leaveEvent(QEvent*) override {
    QTimer::singleShot(0, qApp, Guarded([] {
      if (!dynamic_cast<TControlWidget*>(QApplication::widgetAt(QCursor::pos()))) SimulateMouseLeave();
    }));
  }
  void wheelEvent(QWheelEvent* E) override {
    const QPoint G = E->globalPosition().toPoint();
    SimulateMouseWheel(E->angleDelta().y(), {G.x(), G.y()}, ShiftOf(E->modifiers()));
  }
  // A click does not focus a window by itself: the controls that take the focus when clicked
  // take it in their own mouse handling, and the others (a tool bar, a panel) leave it where
  // it was, with the control the user was typing into.
  // A window given the keys back (activated again after the window manager moved it by its
  // caption bar, which a press had given the platform's focus) keeps the control inside it that
  // had them.
  void focusInEvent(QFocusEvent* E) override {
    if (E->reason() == Qt::MouseFocusReason) return;
    HWND Focus = GetFocus();
    if (Focus == FControl || !FControl->CanFocus()) return;
    if (isWindow() && Focus && Focus != FControl && FControl->ContainsControl(Focus)) {
      if (auto* S = TWindowInternals::Surface(Focus)) S->TakeFocus();
      return;
    }
    ::SetFocus(FControl);
  }
  // A window the window system moved or sized tells its control. The control may place itself
  // elsewhere (inside the work area, say), which moves the window again: that move is its own
  // doing and is not fed back, or the two could chase each other for ever.
  void resizeEvent(QResizeEvent*) override {
    if (!isWindow() || FFollowing) return;
    if (width() != FControl->Width() || height() != FControl->Height())
      Follow(FControl->Left(), FControl->Top(), width(), height());
  }
  // The window's own place, not its frame's: pos() of a framed window is the corner of the
  // frame the window manager put around it, above and left of the bounds the form gave.
  // Until the window is mapped its place is the form's: a window manager that frames windows
  // puts the window into its frame before it moves the frame where the window asked to be, and
  // a move Qt tells in between carries the frame's first place (0, 0 under openbox on a busy
  // machine), after which no event comes, as the window ends up where it was.
  void moveEvent(QMoveEvent*) override {
    if (!isWindow() || FFollowing || !testAttribute(Qt::WA_Mapped)) return;
    const QPoint P = geometry().topLeft();
    if (P.x() != FControl->Left() || P.y() != FControl->Top())
      Follow(P.x(), P.y(), FControl->Width(), FControl->Height());
  }
  // Once mapped the window is where the window manager put it: the form, and Qt, take the
  // place the X server holds (Qt may still hold the one of the frame's first place).
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (Watched == windowHandle() && FPaintsInside > 0 && PutOffWindowSync(E)) return true;
    if (E->type() == QEvent::Expose && Watched == windowHandle() && windowHandle()->isExposed() &&
        !testAttribute(Qt::WA_Mapped))
      Delivered([this] {
        TakeMappedPlace();
        return false;
      });
    return false;
  }
  // The native window's own events that sync the window at once (an expose: a window over it
  // went away, or it was mapped; a size the window system gave it: the user dragged its frame)
  // wait, as the widgets' sync does, for the paints of the window under way: handled there,
  // they would paint a widget inside its own paint, or inside another's on the same pixels.
  bool PutOffWindowSync(QEvent* E) {
    switch (E->type()) {
      case QEvent::Expose:
        // Hiding paints nothing, and the window's mapped state must follow it.
        if (!windowHandle()->isExposed()) return false;
        FExposeOwed = true;
        return true;
      case QEvent::Resize: FResizeOwed = true; return true;
      default: return false;
    }
  }
  // Once the last paint of the window is over, what was put off meanwhile is asked again, on
  // the loop's next turn: the paint's end is still inside Qt's sync of the window. A size is
  // taken from the native window as it is then; an expose is owed for the whole window.
  void AskOwedSyncs() {
    if (FSyncOwed) QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    FSyncOwed = false;
    QWindow* Native = windowHandle();
    if (Native && FResizeOwed) QCoreApplication::postEvent(Native, new QResizeEvent(Native->size(), size()));
    if (Native && FExposeOwed) QCoreApplication::postEvent(Native, new QExposeEvent(QRect(QPoint(), Native->size())));
    FResizeOwed = FExposeOwed = false;
  }
  // A maximised form's place is the screen's, set by the form itself: what the server holds at
  // the first expose may still be a frame's place the window manager is about to take away
  // (a preview going full screen without its border).
  void TakeMappedPlace() {
    if (auto* Form = dynamic_cast<TCustomForm*>(FControl); Form && Form->WindowState() == wsMaximized) return;
    const QPoint Held = geometry().topLeft();
    const std::optional<TPoint> X = XScreenPosition(winId());
    const TPoint P = X.value_or(TPoint{Held.x(), Held.y()});
    if (P.X != Held.x() || P.Y != Held.y() || P.X != FControl->Left() || P.Y != FControl->Top())
      Follow(P.X, P.Y, FControl->Width(), FControl->Height());
  }
  // A form the window manager activates becomes the active form, and its active control gets
  // the keys (the window manager activates the form again when a window over it goes away).
  // A window switched off by a modal one that the window manager activates anyway (a click on
  // it) hands the activation to the modal window, as the system does for a disabled owner: the
  // modal window stays in front and keeps the keys.
  void changeEvent(QEvent* E) override {
    QWidget::changeEvent(E);
    if (E->type() != QEvent::ActivationChange || !isWindow() || !isActiveWindow()) return;
    if (IsWindowEnabled(FControl)) {
      auto* Form = dynamic_cast<TCustomForm*>(FControl);
      if (Form && Form->Enabled() && Form->Showing() && Screen && Screen->ActiveForm() != Form)
        Form->Perform(WM_ACTIVATE, 1, 0);
      return;
    }
    if (QWidget* Modal = ModalWindow()) {
      Modal->raise();
      Modal->activateWindow();
    }
  }
  void closeEvent(QCloseEvent* E) override {
    E->ignore();
    FControl->Perform(WM_CLOSE, 0, 0);
  }

private:
  // Every event Qt hands to this window comes through here. The top-level window it is in,
  // and all that is in it, stays while Qt delivers the event: Qt goes on with the windows after
  // the handler returns (paints the children after their parent, tells each widget of the
  // activation, writes its own state), so what a handler freed (a paint box's OnPaint freeing
  // its form, a form's OnResize or OnActivate) goes on the loop's next turn, woken for it.
  // A handler's exception ends here: Qt's event delivery is built without exception support,
  // so on its way through to the application's notify it would skip Qt's own clean-up (the
  // copies of the event and the guards it keeps) and leak them.
  template <class TDelivery>
  bool Delivered(const TDelivery& Deliver) {
    bool Result = true;
    {
      const TWindowEventUse Use(TopLevel());
      try {
        Result = Deliver();
      } catch (const Exception& Failure) {
        ShowEventHandlerException(Failure);
      }
    }
    if (FreesWaitForLoop()) WakeMessageLoop();
    return Result;
  }
  TWinControl* TopLevel() const {
    TWinControl* Top = FControl;
    while (Top->Parent()) Top = Top->Parent();
    return Top;
  }
  // The window of the form shown modally last.
  static QWidget* ModalWindow() {
    for (int I = Screen->FormCount() - 1; I >= 0; --I) {
      TCustomForm* Form = Screen->Forms(I);
      if (Form->Modal() && Form->Showing() && Form->Surface())
        return static_cast<QWidget*>(Form->Surface());
    }
    return nullptr;
  }
  void Follow(int Left, int Top, int Width, int Height) {
    FFollowing = true;
    struct TReset {
      bool& Flag;
      ~TReset() { Flag = false; }
    } Reset{FFollowing};
    FControl->SetBounds(Left, Top, Width, Height);
  }

  TWinControl* FControl;
  std::optional<TColorRef> FColorKey;
  bool FFollowing = false;
  bool FFixedSize = false;  // top-level without WS_THICKFRAME
  bool FPaintOwed = false;  // shown or invalidated since its last WM_PAINT
  int FPaintsInside = 0;     // of a window: paints of its widgets under way
  bool FSyncOwed = false;    // of a window: its sync was asked while they were
  bool FExposeOwed = false;  // of a window: exposed meanwhile (owed whole)
  bool FResizeOwed = false;  // of a window: sized by the window system meanwhile
};

class TQtSurface : public TWindowSurface {
public:
  explicit TQtSurface(TControlWidget* Widget) : FWidget(Widget) {}
  ~TQtSurface() override { delete FWidget; }
  void SetGeometry(const TRect& R) override {
    FWidget->Place(QRect(R.Left, R.Top, R.Width(), R.Height()));
    ApplyMask();
  }
  void SetVisible(bool Visible, bool) override { FWidget->setVisible(Visible); }
  void Invalidate(const TRect& R) override { FWidget->Repaint(QRect(R.Left, R.Top, R.Width(), R.Height())); }
  void TakeFocus() override {
    if (!FWidget->hasFocus()) FWidget->setFocus(Qt::OtherFocusReason);
  }
  bool Active() const override { return FWidget->isActiveWindow(); }
  void SetTitle(const String& T) override {
    FWidget->setWindowTitle(QString::fromUtf16(T.data(), qsizetype(T.size())));
  }
  void SetCursorShape(TCursor C) override { FWidget->setCursor(CursorOf(C)); }
  void Raise() override { FWidget->raise(); }
  void SetOutline(const std::vector<TPoint>* Polygon) override {
    FOutline.reset();
    if (Polygon) {
      QPolygon P;
      for (TPoint Pt : *Polygon) P << QPoint(Pt.X, Pt.Y);
      FOutline = QRegion(P, Qt::WindingFill);
    }
    ApplyMask();
  }
  void SetLayered(bool Layered, std::optional<TColorRef> Key, int Alpha) override {
    FWidget->SetColorKey(Layered ? Key : std::nullopt);
    FWidget->setWindowOpacity(Layered ? Alpha / 255.0 : 1.0);
  }
  // Qt blocks the owner's window for the modal one (Qt::WindowModal) and tells the window
  // manager both the transient parent and the modal state; the application's other windows
  // are switched off by ShowModal. Drop-downs, which have no transient parent, stay usable.
  void SetModalOwner(TWindowSurface* Owner) override {
    QWidget* OwnerWidget = Owner ? static_cast<QWidget*>(Owner->Widget())->window() : nullptr;
    // Only a dialog (or tool) window is transient for another on X: a plain one becomes a
    // dialog while it is modal.
    const Qt::WindowType Type = FWidget->windowType();
    if ((OwnerWidget && Type == Qt::Window) || (!OwnerWidget && Type == Qt::Dialog)) {
      const QRect Geometry = FWidget->geometry();
      FWidget->setWindowFlags((FWidget->windowFlags() & ~Qt::WindowType_Mask) |
                              (OwnerWidget ? Qt::Dialog : Qt::Window));
      FWidget->Place(Geometry);
    }
    FWidget->setWindowModality(OwnerWidget ? Qt::WindowModal : Qt::NonModal);
    FWidget->winId();
    if (OwnerWidget) OwnerWidget->winId();
    if (QWindow* W = FWidget->windowHandle())
      W->setTransientParent(OwnerWidget ? OwnerWidget->windowHandle() : nullptr);
  }
  void* Widget() override { return FWidget; }

private:
  // The widget's shape: its outline, and for a child window no more than its parent's client
  // area (Qt clips a child to the parent's whole widget, frame and scroll bars included).
  void ApplyMask() {
    std::optional<QRegion> Mask = FOutline;
    const TWinControl* Parent = FWidget->Control()->Parent();
    if (!FWidget->isWindow() && Parent) {
      const TRect In = Parent->NonClientInsets();
      const QRect Client =
          QRect(In.Left, In.Top, Parent->ClientWidth(), Parent->ClientHeight()).translated(-FWidget->pos());
      if (!Client.contains(FWidget->rect())) Mask = Mask ? Mask->intersected(Client) : QRegion(Client);
    }
    if (!Mask) {
      if (FMasked) FWidget->clearMask();
      FMasked = false;
      return;
    }
    // An empty region would mean no mask at all: a point outside the widget hides it whole.
    FWidget->setMask(Mask->isEmpty() ? QRegion(-1, -1, 1, 1) : *Mask);
    FMasked = true;
  }

  TControlWidget* FWidget;
  std::optional<QRegion> FOutline;
  bool FMasked = false;
};

}  // namespace

bool HasPlatform() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

std::unique_ptr<TWindowSurface> CreateWindowSurface(TWinControl* Control, bool TopLevel,
                                                    const TCreateParams& Params) {
  if (!HasPlatform()) return nullptr;
  QWidget* ParentWidget = nullptr;
  if (!TopLevel && Control->Parent()) ParentWidget = static_cast<QWidget*>(Control->Parent()->Surface());
  if (!TopLevel && !ParentWidget) return nullptr;
  auto* Widget = new TControlWidget(Control, ParentWidget, TopLevel, Params);
  const TRect G = SurfaceGeometry(Control);
  Widget->Place(QRect(G.Left, G.Top, G.Width(), G.Height()));
  return std::make_unique<TQtSurface>(Widget);
}

void SetPlatformOverrideCursor(TCursor Cursor) {
  if (!HasPlatform()) return;
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  if (Cursor != crDefault) QGuiApplication::setOverrideCursor(CursorOf(Cursor));
}
