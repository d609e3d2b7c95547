// RaisingEvents.h - handlers that may raise, installed on a dataset's events, and the fields they
// work on, for tests of what datasets do when their handlers raise. The calculated field TWICE
// (ID * 2) is set before the handler runs, and a filter accepts every record it is asked about.
#pragma once

#include <functional>
#include <initializer_list>

#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

struct TRaisingEvent {
  const char* Name;
  std::function<void(TDataSet* Set, const std::function<void()>& Handler)> Arm;
};

inline void ArmOnCalcFields(TDataSet* Set, const std::function<void()>& Handler) {
  Set->SetOnCalcFields([Handler](TDataSet* D) {
    D->FieldByName(u"TWICE")->SetAsInteger(D->FieldByName(u"ID")->AsInteger() * 2);
    Handler();
  });
}

// Filtering starts here, so on an open dataset the handler runs at once.
inline void ArmOnFilterRecord(TDataSet* Set, const std::function<void()>& Handler) {
  Set->SetOnFilterRecordValue([Handler](TDataSet*, bool& Accept) {
    Accept = true;
    Handler();
  });
  Set->SetFilteredValue(true);
}

// Persistent integer fields Names, then the calculated TWICE, all owned by Owner.
inline void AddFieldsWithTwice(TDataSet* Set, TComponent* Owner, std::initializer_list<const char16_t*> Names) {
  for (const char16_t* Name : Names) {
    auto* F = new TIntegerField(Owner);
    F->SetFieldName(Name);
    F->SetDataSet(Set);
  }
  auto* Twice = new TIntegerField(Owner);
  Twice->SetFieldName(u"TWICE");
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(Set);
}
