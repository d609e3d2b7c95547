// vqrPlace_p.h - a control made for a dialog built in code: owned, parented and placed at once.
#pragma once

#include "platform/controls/Controls.h"

template <class T>
T* vqrPlace(TWinControl* Parent, TComponent* Owner, int L, int T_, int W, int H) {
  auto* C = new T(Owner);
  C->SetParent(Parent);
  C->SetBounds(L, T_, W, H);
  return C;
}
