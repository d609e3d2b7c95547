// DataModule.cpp - TDataModule: its published members and its creation and destruction events.
#include "platform/controls/DataModule.h"

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Forms.h"

REGISTER_CLASS(TDataModule) {
  Class.Property("OldCreateOrder", &TDataModule::OldCreateOrder, &TDataModule::SetOldCreateOrder, false)
      .Property("OnCreate", &TDataModule::OnCreate, &TDataModule::SetOnCreate)
      .Property("OnDestroy", &TDataModule::OnDestroy, &TDataModule::SetOnDestroy);
}

TDataModule::~TDataModule() {
  // The handler's exception goes to the application's handler; the module goes all the same.
  TApplication::FireUnthrowing(FOnDestroy, this);
  Destroying();
  DestroyComponents();
}

void TDataModule::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  GetOwnedUnparented(this, Proc, Root);
}

void TDataModule::Loaded() {
  TComponent::Loaded();
  RaiseEvent(this, FOnCreate, this);
}
