// DataSetLoadingTest.cpp - a dataset read from a form and opened by another component while
// the form calls each one's Loaded in turn: it finishes its own loading first, once.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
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

struct TSameAddressSlot {
  std::unique_ptr<std::max_align_t[]> Memory;
  std::size_t Size = 0;
  bool Free = false;
};

// Made where the last one of its class stood, once that one is freed, and failing its Loaded
// when asked: a dataset read after a failed one may stand at its address.
class TSameAddressSet : public TLoadingSet {
  VORENTA_CLASS(TSameAddressSet, TLoadingSet)
public:
  explicit TSameAddressSet(TComponent* AOwner) : TLoadingSet(AOwner) {}
  static void* operator new(std::size_t Size) {
    if (Slot.Free && Slot.Size == Size) {
      Slot.Free = false;
      return Slot.Memory.get();
    }
    Slot = {std::make_unique<std::max_align_t[]>(Size / sizeof(std::max_align_t) + 1), Size, false};
    return Slot.Memory.get();
  }
  static void operator delete(void* Memory) {
    if (Memory == Slot.Memory.get()) Slot.Free = true;
  }
  void Loaded() override {
    if (FailLoaded) throw EDatabaseError(u"Loaded failed");
    TLoadingSet::Loaded();
  }
  static inline bool FailLoaded = false;

private:
  static inline TSameAddressSlot Slot;
};

REGISTER_CLASS(TSameAddressSet) {
  Class.Property("Active", &TSameAddressSet::Active, &TSameAddressSet::SetActive, false);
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

// A dataset whose Loaded failed while its user opened it leaves no trace in the list of those
// loading ahead: the next form's dataset, made at the same address, still runs its Loaded
// before its user reads it.
TEST(DataSetLoading, ADatasetLoadedAfterAFailedOneAtItsAddressRunsItsLoadedFirst) {
  RegisterClasses({TSameAddressSet::ClassInfo(), TLoadingUser::ClassInfo(), TLoadingRoot::ClassInfo()});
  const String Form = u"object DM: TLoadingRoot\n  object USER: TLoadingUser\n    DataSet = SET\n  end\n"
                      u"  object SET: TSameAddressSet\n    Active = True\n  end\nend\n";
  const void* Failed = nullptr;
  {
    TSameAddressSet::FailLoaded = true;
    TLoadingRoot Root(nullptr);
    EXPECT_THROW(TextToComponent(Form, &Root), EDatabaseError);
    Failed = Root.FindComponent(u"SET");
    TSameAddressSet::FailLoaded = false;
  }
  TLoadingRoot Root(nullptr);
  TextToComponent(Form, &Root);
  auto* S = dynamic_cast<TSameAddressSet*>(Root.FindComponent(u"SET"));
  auto* U = dynamic_cast<TLoadingUser*>(Root.FindComponent(u"USER"));
  ASSERT_TRUE(S && U);
  ASSERT_EQ(static_cast<const void*>(S), Failed);
  EXPECT_EQ(U->LoadedCallsSeen, 1);
  EXPECT_EQ(S->LoadedCalls, 1);
  EXPECT_TRUE(S->Active());
}

}  // namespace
