// DataModule.h - TDataModule: a container of non-visual components (datasets, dialogs,
// timers) that owns them as a form does, without a window.
#pragma once

#include <functional>

#include "platform/classes/Component.h"

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TDataModule : public TComponent {
  VORENTA_CLASS(TDataModule, TComponent)
public:
  explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
  // Fires OnDestroy before the owned components go; an exception from the handler goes to the
  // application's handler, since it cannot leave a destructor.
  ~TDataModule() override;

  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  // OnCreate fires once the module has been read from its text, with every component in place.
  const TNotifyEvent& OnCreate() const { return FOnCreate; }
  void SetOnCreate(TNotifyEvent Value) { FOnCreate = std::move(Value); }
  const TNotifyEvent& OnDestroy() const { return FOnDestroy; }
  void SetOnDestroy(TNotifyEvent Value) { FOnDestroy = std::move(Value); }

  // The components the module owns, in their order: a module's text holds them all.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
  void Loaded() override;

private:
  bool FOldCreateOrder = false;
  TNotifyEvent FOnCreate, FOnDestroy;
};
