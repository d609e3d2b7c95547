// vqrDialogPage.cpp - dialog pages and dialog controls.
#include "report/core/vqrDialogPage.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrRes.h"

REGISTER_CLASS(TvqrDialogControl) {
  Class.Property("Left", &TvqrComponent::Left, &TvqrComponent::SetLeft)
      .Property("Top", &TvqrComponent::Top, &TvqrComponent::SetTop)
      .Property("Width", &TvqrComponent::Width, &TvqrComponent::SetWidth)
      .Property("Height", &TvqrComponent::Height, &TvqrComponent::SetHeight)
      .Property("Font", &TvqrComponent::Font, &TvqrComponent::SetFont)
      .Stored(&TvqrComponent::IsFontStored)
      .Property("GroupIndex", &TvqrDialogControl::GroupIndex, &TvqrDialogControl::SetGroupIndex, 0)
      .Property("ParentFont", &TvqrComponent::ParentFont, &TvqrComponent::SetParentFont, true)
      .Property("Enabled", &TvqrDialogControl::Enabled, &TvqrDialogControl::SetEnabled, true)
      .Property("Hint", &TvqrDialogControl::Hint, &TvqrDialogControl::SetHint, u"")
      .Property("ShowHint", &TvqrDialogControl::ShowHint, &TvqrDialogControl::SetShowHint, false)
      .Property("Visible", &TvqrComponent::Visible, &TvqrComponent::SetVisible, true);
}

namespace {
// The setter of a script event name kept in a field of the page.
template <String TvqrDialogPage::*Field>
void SetEventName(TvqrDialogPage& Page, const String& Value) {
  // Each field pointer gets its own setter instance, so every script event name is a plain string
  // field with no member setter of its own.
  Page.*Field = Value;
}
}  // namespace

REGISTER_CLASS(TvqrDialogPage) {
  using P = TvqrDialogPage;
  Class.Property("BorderStyle", &P::BorderStyle, &P::SetBorderStyle, bsSizeable)
      .Property("Caption", &P::Caption, &P::SetCaption)
      .Property("Color", &P::Color, &P::SetColor, clBtnFace)
      .Property("Left", &TvqrComponent::Left, &TvqrComponent::SetLeft)
      .Property("Top", &TvqrComponent::Top, &TvqrComponent::SetTop)
      .Property("Width", &TvqrComponent::Width, &TvqrComponent::SetWidth)
      .Property("Height", &TvqrComponent::Height, &TvqrComponent::SetHeight)
      .Property("ClientWidth", &P::ClientWidth, &P::SetClientWidth)
      .Property("ClientHeight", &P::ClientHeight, &P::SetClientHeight)
      .Property("Position", &P::Position, &P::SetPosition, poScreenCenter)
      .Property("WindowState", &P::WindowState, &P::SetWindowState, wsNormal)
      .Property("OnActivate", &P::OnActivate, &SetEventName<&P::OnActivate>, u"")
      .Property("OnClick", &P::OnClick, &SetEventName<&P::OnClick>, u"")
      .Property("OnDeactivate", &P::OnDeactivate, &SetEventName<&P::OnDeactivate>, u"")
      .Property("OnHide", &P::OnHide, &SetEventName<&P::OnHide>, u"")
      .Property("OnShow", &P::OnShow, &SetEventName<&P::OnShow>, u"")
      .Property("OnResize", &P::OnResize, &SetEventName<&P::OnResize>, u"")
      .Property("OnKeyDown", &P::OnKeyDown, &SetEventName<&P::OnKeyDown>, u"")
      .Property("OnKeyUp", &P::OnKeyUp, &SetEventName<&P::OnKeyUp>, u"")
      .Property("OnKeyPress", &P::OnKeyPress, &SetEventName<&P::OnKeyPress>, u"")
      .Property("OnCloseQuery", &P::OnCloseQuery, &SetEventName<&P::OnCloseQuery>, u"");
}

namespace {

int RoundInt(Extended X) { return static_cast<int>(Round(X)); }


}  // namespace

// --- controls ---------------------------------------------------------------------------------

TvqrDialogControl::~TvqrDialogControl() { delete FControl; }

// The four position arguments are ignored. The control is painted into an off-screen bitmap filled
// with the button face colour, and that bitmap is drawn at the object's absolute position. A size
// that rounds to zero or less, such as a width of 0.4, draws nothing.
void TvqrDialogControl::Draw(TCanvas* Canvas, Extended, Extended, Extended, Extended) {
  if (!FControl) return;
  const int W = RoundInt(Width()), H = RoundInt(Height());
  if (W <= 0 || H <= 0) return;
  TBitmap Picture(W, H);
  TCanvas* C = Picture.Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(Rect(0, 0, W, H));
  Canvas->Lock();
  // Windowed controls paint themselves; other controls get erase and paint messages that carry the
  // bitmap's canvas.
  if (auto* Windowed = dynamic_cast<TWinControl*>(FControl)) {
    Windowed->PaintTo(C, 0, 0);
  } else {
    FControl->Perform(WM_ERASEBKGND, WPARAM(C), 0);
    FControl->Perform(WM_PAINT, WPARAM(C), 0);
  }
  Canvas->Draw(RoundInt(AbsLeft()), RoundInt(AbsTop()), &Picture);
  Canvas->Unlock();
}

// The wrapper owns its control: it deletes the previous one here and the current one in its
// destructor. The bounds are copied to the new control before it is given a window parent.
void TvqrDialogControl::SetControl(TControl* Value) {
  delete FControl;
  FControl = Value;
  SyncBounds();
  // Made with a report object as its owner (as a template's reader makes it), the wrapper
  // has its parent already.
  if (Parent()) ParentControl();
}

void TvqrDialogControl::SyncBounds() {
  if (FControl)
    FControl->SetBounds(RoundInt(Left()), RoundInt(Top()), RoundInt(Width()), RoundInt(Height()));
}

// Without a control, the getters give an empty caption, disabled, clBtnFace and no hint, while
// TabStop gives true.
String TvqrDialogControl::Caption() const { return FControl ? FControl->Caption() : String(); }
void TvqrDialogControl::SetCaption(const String& Value) {
  if (FControl) FControl->SetCaption(Value);
}
bool TvqrDialogControl::Enabled() const { return FControl && FControl->Enabled(); }
void TvqrDialogControl::SetEnabled(bool Value) {
  if (FControl) FControl->SetEnabled(Value);
}

TColor TvqrDialogControl::Color() const { return FControl ? FControl->Color() : clBtnFace; }
void TvqrDialogControl::SetColor(TColor Value) {
  if (FControl) FControl->SetColor(Value);
}
String TvqrDialogControl::Hint() const { return FControl ? FControl->Hint() : String(); }
void TvqrDialogControl::SetHint(const String& Value) {
  if (FControl) FControl->SetHint(Value);
}
bool TvqrDialogControl::ShowHint() const { return FControl && FControl->ShowHint(); }
void TvqrDialogControl::SetShowHint(bool Value) {
  if (FControl) FControl->SetShowHint(Value);
}
bool TvqrDialogControl::TabStop() const {
  auto* Windowed = dynamic_cast<TWinControl*>(FControl);
  return !Windowed || Windowed->TabStop();
}
void TvqrDialogControl::SetTabStop(bool Value) {
  if (auto* Windowed = dynamic_cast<TWinControl*>(FControl)) Windowed->SetTabStop(Value);
}

void TvqrDialogControl::SetParentFont(bool Value) {
  TvqrReportComponent::SetParentFont(Value);
  if (FControl) FControl->SetParentFont(Value);
}

// The control's font is copied from the object's font after the base has handled the change.
void TvqrDialogControl::FontChanged() {
  TvqrReportComponent::FontChanged();
  if (FControl) FControl->Font()->Assign(Font());
}

// The control is given the value read back from Left() after the base setter, rounded to whole
// pixels, so any change the base makes also reaches the control; the same holds for Top, Width and
// Height.
void TvqrDialogControl::SetLeft(Extended Value) {
  TvqrReportComponent::SetLeft(Value);
  if (FControl) FControl->SetLeft(RoundInt(Left()));
}
void TvqrDialogControl::SetTop(Extended Value) {
  TvqrReportComponent::SetTop(Value);
  if (FControl) FControl->SetTop(RoundInt(Top()));
}
void TvqrDialogControl::SetWidth(Extended Value) {
  TvqrReportComponent::SetWidth(Value);
  if (FControl) FControl->SetWidth(RoundInt(Width()));
}
void TvqrDialogControl::SetHeight(Extended Value) {
  TvqrReportComponent::SetHeight(Value);
  if (FControl) FControl->SetHeight(RoundInt(Height()));
}
void TvqrDialogControl::SetVisible(bool Value) {
  TvqrReportComponent::SetVisible(Value);
  if (FControl) FControl->SetVisible(Value);
}

// Every new parent also moves the control to a matching window parent.
void TvqrDialogControl::SetParent(TvqrComponent* Value) {
  TvqrReportComponent::SetParent(Value);
  ParentControl();
}

void TvqrDialogControl::ParentControl() {
  if (!FControl) return;
  TvqrComponent* Value = Parent();
  // The window parent is chosen in order: a parent dialog control with a windowed control, then
  // the page's form, then the shared form. A parent wrapping a non-windowed control falls through
  // to the shared form.
  if (auto* C = vqrAs<TvqrDialogControl>(Value); C && dynamic_cast<TWinControl*>(C->Control()))
    FControl->SetParent(static_cast<TWinControl*>(C->Control()));
  else if (auto* P = vqrAs<TvqrDialogPage>(Value))
    FControl->SetParent(P->DialogForm());
  else
    FControl->SetParent(vqrSharedParentForm());
}

void TvqrDialogControl::SetName(const String& Value) {
  // This test must run before the base renames the object, while Name() still holds the old name.
  // For example, renaming "Button1" to "OK" changes a caption "Button1" to "OK", but a caption
  // "Save" stays as it is.
  const bool Follows = FControl && FControl->ControlStyle().Contains(csSetCaption) &&
                       FControl->Caption() == Name() && !IsLoading();
  TvqrReportComponent::SetName(Value);
  if (Follows) FControl->SetCaption(Value);
}

String TvqrDialogControl::BaseName() const {
  String N = ClassName();
  // Only the first "Tvqr" and the first "Control" are removed, so "TvqrButtonControl" becomes
  // "Button".
  if (const size_t P = N.find(u"Tvqr"); P != String::npos) N.erase(P, 4);
  if (const size_t P = N.find(u"Control"); P != String::npos) N.erase(P, 7);
  return N;
}

// --- pages ------------------------------------------------------------------------------------

TvqrDialogPage::TvqrDialogPage(TComponent* AOwner) : TvqrPage(AOwner) {
  // The window reads the thread-safe mode from its owner's tag.
  const int OldTag = Tag();
  auto* R = vqrAs<TvqrReport>(AOwner);
  SetTag(R && R->EngineOptions()->EnableThreadSafe() ? 318 : 0);
  FForm = std::make_unique<TvqrDialogForm>(this);
  // The page's own tag is put back once the form has read it.
  SetTag(OldTag);
  FForm->SetKeyPreview(true);
  FForm->SetShowHint(true);
  FForm->SetColor(FColor);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
}

// The page and its controls go under the loading lock, so a report loading on another thread
// never meets half-destroyed dialog controls; the window goes after them.
TvqrDialogPage::~TvqrDialogPage() {
  struct TLoadingLock {
    // The lock is released in the destructor, so it is also released if deleting an object throws.
    TLoadingLock() { vqrLockXMLLoading(); }
    ~TLoadingLock() { vqrUnlockXMLLoading(); }
  } Lock;
  Clear();
  while (!Objects().empty()) delete Objects().front();
}

String TvqrDialogPage::GetDescription() const { return StringTable()->Get(u"obDlgPage"); }

void TvqrDialogPage::SetCaption(const String& Value) {
  FCaption = Value;
  FForm->SetCaption(Value);
}

void TvqrDialogPage::SetColor(TColor Value) {
  FColor = Value;
  FForm->SetColor(Value);
}

// The client size is read from the form, not from the stored FClientWidth and FClientHeight.
Extended TvqrDialogPage::ClientWidth() const { return FForm->ClientWidth(); }
Extended TvqrDialogPage::ClientHeight() const { return FForm->ClientHeight(); }

// The value is kept for the loading check in SetWidth, and the page then takes the form's outer
// width, which includes the borders.
void TvqrDialogPage::SetClientWidth(Extended Value) {
  FForm->SetClientWidth(RoundInt(Value));
  FClientWidth = Value;
  TvqrPage::SetWidth(FForm->Width());
}

void TvqrDialogPage::SetClientHeight(Extended Value) {
  FForm->SetClientHeight(RoundInt(Value));
  FClientHeight = Value;
  TvqrPage::SetHeight(FForm->Height());
}

void TvqrDialogPage::SetLeft(Extended Value) {
  TvqrPage::SetLeft(Value);
  FForm->SetLeft(RoundInt(Left()));
}

void TvqrDialogPage::SetTop(Extended Value) {
  TvqrPage::SetTop(Value);
  FForm->SetTop(RoundInt(Top()));
}

void TvqrDialogPage::SetWidth(Extended Value) {
  TvqrPage::SetWidth(Value);
  // A stored client width decides the window's size while loading.
  if (IsLoading() && FClientWidth != 0) return;
  FForm->SetWidth(RoundInt(Width()));
}

void TvqrDialogPage::SetHeight(Extended Value) {
  TvqrPage::SetHeight(Value);
  if (IsLoading() && FClientHeight != 0) return;
  FForm->SetHeight(RoundInt(Height()));
}

void TvqrDialogPage::FontChanged() {
  TvqrPage::FontChanged();
  FForm->Font()->Assign(Font());
}

void TvqrDialogPage::Relay(const TvqrNotifyEvent& Event, TObject* Sender) {
  // Blank or whitespace-only event names and pages without a report do nothing.
  if (!Trim(Event).empty() && Report()) vqrDoNotifyEvent(Report(), Sender, Event, true);
}

void TvqrDialogPage::Initialize() {
  if (FForm->Visible()) FForm->Hide();
  // The qualified TForm call skips any TvqrDialogForm override of SetPosition.
  FForm->TForm::SetPosition(FPosition);
  FForm->SetWindowState(FWindowState);
  FForm->SetOnActivate([this](TObject* Sender) {
    // The page's bounds are updated before the script runs, so the script sees the form's current
    // position; the page event comes before each control's own OnActivate, which gets the page as
    // its sender.
    UpdateBounds();
    Relay(OnActivate, Sender);
    for (TvqrComponent* C : AllObjects())
      if (auto* D = vqrAs<TvqrDialogControl>(C); D && D->OnActivate) D->OnActivate(this);
  });
  FForm->SetOnClick([this](TObject* Sender) { Relay(OnClick, Sender); });
  FForm->SetOnDeactivate([this](TObject* Sender) { Relay(OnDeactivate, Sender); });
  FForm->SetOnHide([this](TObject* Sender) { Relay(OnHide, Sender); });
  FForm->SetOnResize([this](TObject* Sender) { Relay(OnResize, Sender); });
  FForm->SetOnShow([this](TObject* Sender) { Relay(OnShow, Sender); });
  FForm->SetOnCloseQuery([this](TObject* Sender, bool& CanClose) {
    if (Trim(OnCloseQuery).empty() || !Report()) return;
    // The sender pointer is masked to 31 bits so that it fits a non-negative int. The script may
    // change element 1, and that value decides CanClose.
    Variant Params = VarArrayOf({Variant(static_cast<int>(reinterpret_cast<std::intptr_t>(Sender) & 0x7FFFFFFF)),
                                 Variant(CanClose)});
    vqrDoParamEvent(Report(), OnCloseQuery, Params, true);
    CanClose = Params[1].AsBoolean();
  });
  // Each handler keeps a copy of its event name from the time of Initialize, so renaming a key
  // event takes effect only at the next Initialize.
  auto KeyRelay = [this](const String& Event) {
    return [this, Event](TObject* Sender, Word& Key, TShiftState Shift) {
      if (Trim(Event).empty() || !Report()) return;
      Variant Params = VarArrayOf({Variant(static_cast<int>(reinterpret_cast<std::intptr_t>(Sender) & 0x7FFFFFFF)),
                                   Variant(static_cast<int>(Key)), Variant(static_cast<int>(Shift.Bits() & 0xFF))});
      vqrDoParamEvent(Report(), Event, Params, true);
      Key = static_cast<Word>(Params[1].AsInteger());
    };
  };
  FForm->SetOnKeyDown(KeyRelay(OnKeyDown));
  FForm->SetOnKeyUp(KeyRelay(OnKeyUp));
  FForm->SetOnKeyPress([this](TObject* Sender, Char& Key) {
    if (Trim(OnKeyPress).empty() || !Report()) return;
    Variant Params = VarArrayOf({Variant(static_cast<int>(reinterpret_cast<std::intptr_t>(Sender) & 0x7FFFFFFF)),
                                 Variant(String(1, Key))});
    vqrDoParamEvent(Report(), OnKeyPress, Params, true);
    const String K = Params[1].AsString();
    // If the script returns an empty string, the key becomes Char(0); for a longer string, only
    // its first character is kept.
    Key = K.empty() ? Char(0) : K[0];
  });
  FForm->SetOnMouseMove([this](TObject*, TShiftState, int, int) {
    // Any mouse movement over the form clears the report's progress message.
    if (Report()) Report()->SetProgressMessage(String(), true);
  });
}

TModalResult TvqrDialogPage::ShowModal() {
  // The handlers are set up again before every show.
  Initialize();
  FForm->SetBorderStyle(FBorderStyle);
  FForm->SetFormStyle(fsNormal);
  FForm->SetOnModify([this](TObject*) { UpdateBounds(); });
  // The destructor puts the form back to stay-on-top once ShowModal returns, and also if it
  // throws.
  struct TAfter {
    TvqrDialogForm* F;
    ~TAfter() { F->SetFormStyle(fsStayOnTop); }
  } After{FForm.get()};
  return FForm->ShowModal();
}

void TvqrDialogPage::UpdateBounds() {
  // The direct setters and the base SetTop copy the form's bounds into the page without this
  // class's overrides sending them back to the form.
  SetLeftDirect(FForm->Left());
  TvqrPage::SetTop(FForm->Top());
  SetWidthDirect(FForm->Width());
  SetHeightDirect(FForm->Height());
}

bool vqrRunDialogPages(TvqrReport* Report) {
  // Pages are shown in order. Pages that are not dialog pages or are hidden are skipped, and pages
  // whose form has no controls only get their border style set. The first Cancel stops the run and
  // returns false.
  for (int I = 0; I < Report->PagesCount(); ++I) {
    auto* Page = vqrAs<TvqrDialogPage>(Report->Pages(I));
    if (!Page || !Page->Visible()) continue;
    Page->DialogForm()->SetBorderStyle(Page->BorderStyle());
    if (Page->DialogForm()->ControlCount() == 0) continue;
    if (Page->ShowModal() == mrCancel) return false;
  }
  return true;
}
