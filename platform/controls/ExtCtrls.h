// ExtCtrls.h - panel, bevel, image, shape, splitter and radio group.
#pragma once

#include <memory>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/controls/Controls.h"
#include "platform/graphics/Picture.h"

// TRadioButton is only declared here; the header uses it solely through pointers, in FButtons and
// in the return of Buttons.
class TRadioButton;

class TCustomPanel : public TCustomControl {
  VORENTA_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(TComponent* AOwner);
  // FAlignment starts at taCenter and FFullRepaint at true until a setter changes them.
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool FullRepaint() const { return FFullRepaint; }
  // The setter only stores the flag. Unlike SetAlignment, which is defined elsewhere, it does
  // nothing further here.
  void SetFullRepaint(bool Value) { FFullRepaint = Value; }
  void Dispatch(TMessage& Message) override;

protected:
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;
  // The width of the bevels and border inside the panel's edge.
  int FrameWidth() const;

private:
  TAlignment FAlignment = taCenter;
  bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
  VORENTA_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

VORENTA_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine,
             bsSpacer);
VORENTA_ENUM(TBevelStyle, bsLowered, bsRaised);

class TBevel : public TGraphicControl {
  VORENTA_CLASS(TBevel, TGraphicControl)
public:
  explicit TBevel(TComponent* AOwner);
  // A new bevel starts as bsBox drawn bsLowered.
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape Value);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle Value);

protected:
  void Paint() override;

private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

class TImage : public TGraphicControl {
  VORENTA_CLASS(TImage, TGraphicControl)
public:
  explicit TImage(TComponent* AOwner);
  ~TImage() override;
  // The picture stays owned by FPicture, so callers must not delete the returned pointer, and it
  // dies with the image.
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value);
  bool Proportional() const { return FProportional; }
  void SetProportional(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  // Where the picture is drawn in the client area.
  TRect DestRect() const;

protected:
  void Paint() override;
  bool CanAutoSize(int& NewWidth, int& NewHeight) override;

private:
  std::unique_ptr<TPicture> FPicture;
  // All four drawing flags start false.
  bool FStretch = false, FCenter = false, FProportional = false, FTransparent = false;
};

VORENTA_ENUM(TShapeType, stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle);

class TShape : public TGraphicControl {
  VORENTA_CLASS(TShape, TGraphicControl)
public:
  explicit TShape(TComponent* AOwner);
  ~TShape() override;
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType Value);
  TPen* Pen() const { return FPen.get(); }
  // Value is copied into the pen this shape already owns rather than stored, so the pointer Pen()
  // returns never changes and the caller keeps Value.
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush.get(); }
  // As with SetPen, Assign copies into the owned brush, and the caller keeps ownership of Value.
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }

protected:
  void Paint() override;

private:
  TShapeType FShape = stRectangle;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
};

VORENTA_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern);
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// Drags the control it is aligned against: a splitter aligned alLeft resizes the alLeft
// control just left of it, and so on.
class TSplitter : public TGraphicControl {
  VORENTA_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(TComponent* AOwner);
  int MinSize() const { return FMinSize; }
  // The value is stored with no range check; a zero or negative minimum is accepted as given.
  void SetMinSize(int Value) { FMinSize = Value; }
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
  const TNotifyEvent& OnMoved() const { return FOnMoved; }
  void SetOnMoved(TNotifyEvent Value) { FOnMoved = std::move(Value); }
  // The handler gets NewSize and Accept by reference, so it can alter the proposed size or set
  // Accept to refuse it.
  const TCanResizeEvent& OnCanResize() const { return FOnCanResize; }
  void SetOnCanResize(TCanResizeEvent Value) { FOnCanResize = std::move(Value); }
  // The control the splitter resizes, or nullptr.
  TControl* FindControl() const;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  // True for alLeft and alRight. Those splitters form an upright bar dragged sideways. Every other
  // Align value, alTop and alBottom included, gives false.
  bool Vertical() const { return Align() == alLeft || Align() == alRight; }
  void MoveTo(int Delta);
  int FMinSize = 30;
  TResizeStyle FResizeStyle = rsUpdate;
  // A plain pointer. The splitter declares no destructor, so it never frees this control.
  TControl* FControl = nullptr;
  TPoint FDownPos;
  int FStartSize = 0;
  TNotifyEvent FOnMoved;
  TCanResizeEvent FOnCanResize;
};

// A group box whose Items become radio buttons; ItemIndex is the checked one.
class TCustomRadioGroup : public TCustomControl {
  VORENTA_CLASS(TCustomRadioGroup, TCustomControl)
public:
  explicit TCustomRadioGroup(TComponent* AOwner);
  ~TCustomRadioGroup() override;
  TStrings* Items() const { return FItems.get(); }
  // The items are copied into the list this group owns, so Items() keeps returning the same object
  // and the caller keeps Value.
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  int ButtonCount() const { return int(FButtons.size()); }
  // The lookup uses at(), so a bad index throws std::out_of_range rather than reading past the
  // end. For example, Index -1 becomes the largest size_t and throws.
  TRadioButton* Buttons(int Index) const { return FButtons.at(size_t(Index)); }
  void Dispatch(TMessage& Message) override;
  // The buttons are placed by the group's own mode, so they are not flipped again.
  void FlipChildren(bool) override {}

protected:
  void Paint() override;
  void ArrangeButtons();

private:
  void UpdateButtons();
  std::unique_ptr<TStringList> FItems;
  std::vector<TRadioButton*> FButtons;   // children owned by this control
  // It starts at -1, an index no button has, so Buttons(ItemIndex()) throws until an index is set.
  int FItemIndex = -1;
  // A new group lays its buttons out in one column.
  int FColumns = 1;
  bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
  VORENTA_CLASS(TRadioGroup, TCustomRadioGroup)
public:
  // The only addition to TCustomRadioGroup is a public constructor that hands the owner on.
  explicit TRadioGroup(TComponent* AOwner) : TCustomRadioGroup(AOwner) {}
};

void RegisterExtCtrlsClasses();
