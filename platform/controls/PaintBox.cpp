// PaintBox.cpp - the paint box.
#include "platform/controls/PaintBox.h"

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/PublishedMembers.h"

REGISTER_CLASS(TPaintBox) {
  Class.Property("OnPaint", &TPaintBox::OnPaint, &TPaintBox::SetOnPaint);
  PublishControlMembers(Class);
}

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 105, 105);
}

// The canvas takes the control's font and brush colour first, so an OnPaint handler starts drawing
// with them; the box itself draws nothing else.
void TPaintBox::Paint() {
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetColor(Color());
  RaiseEvent(this, FOnPaint, this);
}
