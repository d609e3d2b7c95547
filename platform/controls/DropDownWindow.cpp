// DropDownWindow.cpp - drop-down windows: the list of open ones, the outside-press filter and
// the self-painted base.
#include "platform/controls/DropDownWindow.h"

#include <algorithm>
#include <vector>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

namespace {

// The open drop-downs in the order they were opened.
std::vector<TDropDownLink*>& OpenLinks() {
  // The list holds raw pointers. Each link takes itself out in StopWatching, which its destructor
  // also calls, so the list only ever points at live links.
  static std::vector<TDropDownLink*> Links;
  return Links;
}

}  // namespace

// Turns the window into a top-level popup. The child and frame styles are removed and WS_POPUP is
// added. It stays above other windows and is not activated when shown. The parent is cleared, so
// no form clips it.
void SetDropDownParams(TCreateParams& Params) {
  Params.Style = (Params.Style & ~(WS_CHILD | WS_DLGFRAME | WS_THICKFRAME)) | WS_POPUP;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = nullptr;
}

// Searches from the newest drop-down back, so where drop-downs overlap, the one opened last wins.
// Hidden windows, and windows whose rectangle cannot be read, are skipped.
TWinControl* FindDropDownAt(TPoint ScreenPos) {
  auto& Links = OpenLinks();
  for (auto It = Links.rbegin(); It != Links.rend(); ++It) {
    TWinControl* W = (*It)->Window();
    TRect R;
    if (W->Showing() && GetWindowRect(W, R) && R.Contains(ScreenPos)) return W;
  }
  return nullptr;
}

// --- TDropDownLink -------------------------------------------------------------------------------

TDropDownLink::TDropDownLink(TWinControl* Window) : FWindow(Window) {}

TDropDownLink::~TDropDownLink() { StopWatching(); }

// Keeps the window's size and moves it to ScreenPos. The handle is made before the window is
// shown. When the link is already open, only the move and show happen: the filter and the list
// entry are added once.
void TDropDownLink::Open(TPoint ScreenPos) {
  InitControls();
  FWindow->SetBounds(ScreenPos.X, ScreenPos.Y, FWindow->Width(), FWindow->Height());
  FWindow->HandleNeeded();
  if (!IsOpen()) {
    FFilterId = Application->AddOutsideClickFilter(
        [this](HWND Target, TPoint P) { return HandleOutsideClick(Target, P); });
    OpenLinks().push_back(this);
  }
  FWindow->SetVisible(true);
  FWindow->BringToFront();
}

void TDropDownLink::Close() {
  if (!IsOpen()) return;
  StopWatching();
  FWindow->SetVisible(false);
}

// A filter id of 0 is never passed on for removal. Application is checked, so the link can stop
// watching without one. std::erase drops every entry of this link.
void TDropDownLink::StopWatching() {
  if (FFilterId != 0 && Application) Application->RemoveOutsideClickFilter(FFilterId);
  FFilterId = 0;
  std::erase(OpenLinks(), this);
}

bool TDropDownLink::Contains(HWND Wnd) const { return Wnd && (Wnd == FWindow || IsChild(FWindow, Wnd)); }

// Example: A opened, then B opened from A. A press on A reaches B's filter, which looks only at B
// and later links, so B handles it as outside. A's filter finds A and treats the press as inside.
bool TDropDownLink::HandleOutsideClick(HWND Target, TPoint ScreenPos) {
  auto& Links = OpenLinks();
  auto Self = std::find(Links.begin(), Links.end(), this);
  if (Self == Links.end()) return false;
  // Presses on this drop-down or on one opened after it (from it) are inside.
  for (auto It = Self; It != Links.end(); ++It)
    if ((*It)->Contains(Target)) return false;
  if (FOnOutsideClick) return FOnOutsideClick(Target, ScreenPos);
  Close();
  return true;
}

// --- TDropDownWindow -----------------------------------------------------------------------------

REGISTER_CLASS(TDropDownWindow) {}

// The window starts hidden and out of the tab order. An outside press goes through CloseUp(false),
// so OnCloseUp hears that the drop-down was not accepted.
TDropDownWindow::TDropDownWindow(TComponent* AOwner) : TCustomControl(AOwner), FLink(this) {
  SetVisible(false);
  SetTabStop(false);
  FLink.SetOnOutsideClick([this](HWND, TPoint) {
    CloseUp(false);
    return true;
  });
}

TDropDownWindow::~TDropDownWindow() = default;

void TDropDownWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  SetDropDownParams(Params);
}

void TDropDownWindow::DropDownAt(TPoint ScreenPos) { FLink.Open(ScreenPos); }

// Returns at once when already closed, so an outside press and a call from code cannot both raise
// OnCloseUp for one opening.
void TDropDownWindow::CloseUp(bool Accept) {
  if (!FLink.IsOpen()) return;
  FLink.Close();
  RaiseEvent(this, FOnCloseUp, this, Accept);
}

void TDropDownWindow::SizeGripChangePosition(int) {}

// MA_NOACTIVATE keeps activation with the window that opened the drop-down when the drop-down is
// clicked. WM_DROPDOWN_SIZEGRIP passes its WParam, as an int, to SizeGripChangePosition, which
// does nothing here.
void TDropDownWindow::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_DROPDOWN_SIZEGRIP: SizeGripChangePosition(int(Message.WParam)); return;
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    default: TCustomControl::Dispatch(Message);
  }
}
