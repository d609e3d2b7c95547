// DataSetLoadingTest.cpp - a dataset read from a form and opened by another component while
// the form calls each one's Loaded in turn: it finishes its own loading first, once.
#include <gtest/gtest.h>

#include <string>

#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

// A dataset whose Loaded applies a setting after the base's, as a descendant's would.
class TLoadingSet : public TArrayDataSet {
  VORENTA_CLASS(TLoadingSet, TArrayDataSet)
public:
  explicit TLoadingSet(TComponent* AOwner) : TArrayDataSet(AOwner) {
    FieldDefs()->Add(u"ID", ftInteger);
    AddRow({1});
  }
  void Loaded() override {
    TArrayDataSet::Loaded();
    ++LoadedCalls;
  }
  int LoadedCalls = 0;
};

REGISTER_CLASS(TLoadingSet) { Class.Property("Active", &TLoadingSet::Active, &TLoadingSet::SetActive, false); }

// Opens or closes its dataset in its own Loaded and notes what the dataset had applied then.
class TLoadingUser : public TComponent {
  VORENTA_CLASS(TLoadingUser, TComponent)
public:
  explicit TLoadingUser(TComponent* AOwner) : TComponent(AOwner) {}
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value) { FDataSet = Value; }
  bool Open() const { return FOpen; }
  void SetOpen(bool Value) { FOpen = Value; }
  int LoadedCallsSeen = -1;
  void Loaded() override {
    TComponent::Loaded();
    FDataSet->SetActive(FOpen);
    LoadedCallsSeen = static_cast<TLoadingSet*>(FDataSet)->LoadedCalls;
  }

private:
  TDataSet* FDataSet = nullptr;
  bool FOpen = true;
};

REGISTER_CLASS(TLoadingUser) {
  Class.Property("DataSet", &TLoadingUser::DataSet, &TLoadingUser::SetDataSet)
      .Property("Open", &TLoadingUser::Open, &TLoadingUser::SetOpen, true);
}

class TLoadingRoot : public TComponent {
  VORENTA_CLASS(TLoadingRoot, TComponent)
public:
  explicit TLoadingRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
};

REGISTER_CLASS(TLoadingRoot) {}

namespace {

// In either order the dataset has run its Loaded, once, before its user goes on, and ends in
// the state the user asked for (a close overrides the form's Active = True).
TEST(DataSetLoading, ADatasetOpenedWhileTheFormLoadsFinishesLoadingFirstAndOnce) {
  RegisterClasses({TLoadingSet::ClassInfo(), TLoadingUser::ClassInfo(), TLoadingRoot::ClassInfo()});
  const String Set = u"  object SET: TLoadingSet\n    Active = True\n  end\n";
  for (bool Open : {true, false}) {
    const String User = String(u"  object USER: TLoadingUser\n    DataSet = SET\n") +
                        (Open ? u"" : u"    Open = False\n") + u"  end\n";
    for (bool UserFirst : {true, false}) {
      SCOPED_TRACE(std::string(Open ? "open" : "close") + (UserFirst ? ", user first" : ", set first"));
      TLoadingRoot Root(nullptr);
      TextToComponent(u"object DM: TLoadingRoot\n" + (UserFirst ? User + Set : Set + User) + u"end\n", &Root);
      auto* S = dynamic_cast<TLoadingSet*>(Root.FindComponent(u"SET"));
      auto* U = dynamic_cast<TLoadingUser*>(Root.FindComponent(u"USER"));
      ASSERT_TRUE(S && U);
      EXPECT_EQ(U->LoadedCallsSeen, 1);
      EXPECT_EQ(S->LoadedCalls, 1);
      EXPECT_EQ(S->Active(), Open);
    }
  }
}

}  // namespace
