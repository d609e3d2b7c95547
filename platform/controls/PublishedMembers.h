// PublishedMembers.h - members that many standard controls publish alike, added to their class
// records by their REGISTER_CLASS bodies. Each control publishes them itself (not TControl), so
// that controls which do not (the report's and the grid's) keep the properties they stream.
#pragma once

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Controls.h"

// Hints taken from the parent, the context menu request and the pointer entering and leaving.
// ShowHint is always written and reading it clears ParentShowHint (as a written Ctl3D clears
// ParentCtl3D below), so the Parent... members are not written themselves: a form read and
// written again gives the same text.
template <class T>
void PublishControlMembers(TClassBuilder<T>& Class) {
  Class.Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint, true).Stored(false)
      .Property("OnContextPopup", &T::OnContextPopup, &T::SetOnContextPopup)
      .Property("OnMouseEnter", &T::OnMouseEnter, &T::SetOnMouseEnter)
      .Property("OnMouseLeave", &T::OnMouseLeave, &T::SetOnMouseLeave);
}

// The same for windowed controls, with their 3D look taken from the parent and double buffering.
template <class T>
void PublishWinControlMembers(TClassBuilder<T>& Class) {
  PublishControlMembers(Class);
  Class.Property("ParentCtl3D", &T::ParentCtl3D, &T::SetParentCtl3D, true).Stored(false)
      .Property("DoubleBuffered", &T::DoubleBuffered, &T::SetDoubleBuffered, false);
}

// The bevels a windowed control draws inside its edge (with BevelKind other than bkNone).
template <class T>
void PublishBevelMembers(TClassBuilder<T>& Class) {
  Class.Property("BevelEdges", &T::BevelEdges, &T::SetBevelEdges, TBevelEdges{beLeft, beTop, beRight, beBottom})
      .Property("BevelInner", &T::BevelInner, &T::SetBevelInner, bvRaised)
      .Property("BevelKind", &T::BevelKind, &T::SetBevelKind, bkNone)
      .Property("BevelOuter", &T::BevelOuter, &T::SetBevelOuter, bvLowered)
      .Property("BevelWidth", &T::BevelWidth, &T::SetBevelWidth, 1);
}

// The input method of text controls.
template <class T>
void PublishImeMembers(TClassBuilder<T>& Class) {
  Class.Property("ImeMode", &T::ImeMode, &T::SetImeMode, imDontCare)
      .Property("ImeName", &T::ImeName, &T::SetImeName);
}
