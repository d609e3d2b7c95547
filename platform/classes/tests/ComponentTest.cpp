// Tests of TComponent ownership, names and free notification, and of TList/TCollection.
#include "platform/classes/Component.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/classes/List.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Records its destruction, and clears its reference when the referenced component goes.
class TProbe : public TComponent {
public:
  TProbe(TComponent* AOwner, std::vector<String>* Log) : TComponent(AOwner), FLog(Log) {}
  ~TProbe() override {
    if (OnDestroy) OnDestroy();
    FLog->push_back(Name());
  }
  TComponent* Link = nullptr;
  std::function<void()> OnDestroy;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Link) Link = nullptr;
  }

private:
  std::vector<String>* FLog;
};

TEST(ComponentTest, OwnerFreesItsComponentsLastFirst) {
  std::vector<String> Log;
  auto* Owner = new TComponent(nullptr);
  for (const char16_t* Name : {u"A", u"B", u"C"}) (new TProbe(Owner, &Log))->SetName(Name);
  EXPECT_EQ(Owner->ComponentCount(), 3);
  EXPECT_EQ(Owner->Components(1)->Name(), u"B");
  EXPECT_EQ(Owner->Components(2)->ComponentIndex(), 2);
  delete Owner->Components(1);  // a component freed early leaves its owner's list
  EXPECT_EQ(Owner->ComponentCount(), 2);
  delete Owner;
  EXPECT_EQ(Log, (std::vector<String>{u"B", u"C", u"A"}));
}

TEST(ComponentTest, FreeNotificationClearsReferences) {
  std::vector<String> Log;
  TComponent FormA(nullptr), FormB(nullptr);
  auto* Holder = new TProbe(&FormA, &Log);
  auto* Target = new TProbe(&FormB, &Log);
  auto* Sibling = new TProbe(&FormB, &Log);
  Holder->Link = Target;
  Target->FreeNotification(Holder);
  Sibling->Link = Target;  // same owner: told through the owner, no link needed
  delete Target;
  EXPECT_EQ(Holder->Link, nullptr);
  EXPECT_EQ(Sibling->Link, nullptr);
  // After RemoveFreeNotification, nothing is sent: the reference survives (and dangles).
  auto* Other = new TProbe(&FormB, &Log);
  Holder->Link = Other;
  Other->FreeNotification(Holder);
  Other->RemoveFreeNotification(Holder);
  delete Other;
  EXPECT_NE(Holder->Link, nullptr);
}

// An owner freeing its components tells the siblings of each one that was asked for notice,
// whichever of the two comes first in the list.
TEST(ComponentTest, OwnerFreeingItsComponentsTellsSiblings) {
  for (bool HolderFirst : {true, false}) {
    SCOPED_TRACE(HolderFirst ? "holder listed first" : "target listed first");
    std::vector<String> Log;
    auto* Owner = new TComponent(nullptr);
    auto* First = new TProbe(Owner, &Log);
    auto* Second = new TProbe(Owner, &Log);
    TProbe* Holder = HolderFirst ? First : Second;
    TProbe* Target = HolderFirst ? Second : First;
    Holder->SetName(u"Holder");
    Target->SetName(u"Target");
    Holder->Link = Target;
    Target->FreeNotification(Holder);
    Holder->OnDestroy = [&Log, Holder] {
      Log.push_back(Holder->Link ? u"Holder still links Target" : u"Holder has no link");
    };
    delete Owner;
    if (HolderFirst)
      EXPECT_EQ(Log, (std::vector<String>{u"Target", u"Holder has no link", u"Holder"}));
    else
      EXPECT_EQ(Log, (std::vector<String>{u"Holder still links Target", u"Holder", u"Target"}));
  }
}

// Hears removals and writes down what it could tell of the removed component: whether it is
// still a TProbe, and whether it is the one it links.
class TRemovalListener : public TComponent {
public:
  using TComponent::TComponent;
  TComponent* Link = nullptr;
  std::vector<String> Heard;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == this) return;
    const bool IsProbe = dynamic_cast<TProbe*>(AComponent) != nullptr;
    const bool IsLink = AComponent == Link;
    Heard.push_back(String(IsProbe ? u"probe" : u"component") + (IsLink ? u" linked" : u""));
    if (IsLink) Link = nullptr;
  }
};

// A component freed by delete is whole while its removal is told, once, both to a receiver owned
// elsewhere and to a sibling; one destroyed otherwise is still told, and known by address.
TEST(ComponentTest, RemovalIsToldWhileTheComponentIsWhole) {
  std::vector<String> Log;
  for (bool Sibling : {false, true}) {
    SCOPED_TRACE(Sibling ? "sibling" : "owned elsewhere");
    TComponent Form(nullptr);
    TComponent Module(nullptr);
    auto* Listener = new TRemovalListener(&Form);
    auto* Probe = new TProbe(Sibling ? &Form : &Module, &Log);
    Listener->Link = Probe;
    Probe->FreeNotification(Listener);
    delete Probe;
    EXPECT_EQ(Listener->Heard, std::vector<String>{u"probe linked"});
    EXPECT_EQ(Listener->Link, nullptr);
  }
  TComponent Form(nullptr);
  auto* Listener = new TRemovalListener(&Form);
  {
    TProbe Local(&Form, &Log);
    Listener->Link = &Local;
  }
  EXPECT_EQ(Listener->Heard, std::vector<String>{u"component linked"});
  EXPECT_EQ(Listener->Link, nullptr);
}

TEST(ComponentTest, NamesAreValidatedAmongTheOwnersComponents) {
  TComponent Owner(nullptr);
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  A->SetName(u"Edit1");
  struct Case {
    const char16_t* Name;
    const char16_t* Error;
  } Cases[] = {
      {u"edit1", u"A component named edit1 already exists"},
      {u"1Edit", u"'1Edit' is not a valid component name"},
      {u"Ed it", u"'Ed it' is not a valid component name"},
      {u"Правка", u"'Правка' is not a valid component name"},
      {u"_Edit2", nullptr},
      {u"", nullptr},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Name));
    if (!C.Error) {
      EXPECT_NO_THROW(B->SetName(C.Name));
      continue;
    }
    try {
      B->SetName(C.Name);
      ADD_FAILURE() << "no error";
    } catch (const EComponentError& E) {
      EXPECT_EQ(E.Message(), C.Error);
    }
  }
  A->SetName(u"EDIT1");  // renaming itself in another case is not a clash
  EXPECT_EQ(Owner.FindComponent(u"edit1"), A);
  EXPECT_EQ(Owner.FindComponent(u""), nullptr);
  // Moving a component to an owner that has its name is refused.
  TComponent Other(nullptr);
  (new TComponent(&Other))->SetName(u"Edit1");
  EXPECT_THROW(Other.InsertComponent(A), EComponentError);
  EXPECT_EQ(A->Owner(), &Owner);
}

// A stream may give two components one name (the reader sets names unchecked); a long list
// is searched through its name index, which must still answer the first in the list.
class TStreamNamed : public TComponent {
public:
  using TComponent::TComponent;
  void SetNameUnchecked(const String& Value) { ChangeName(Value); }
};

TEST(ComponentTest, LongListFindsTheFirstOfTwoSameNamedComponents) {
  TComponent Owner(nullptr);
  std::vector<TStreamNamed*> Items;
  for (int I = 0; I < 40; ++I) {
    Items.push_back(new TStreamNamed(&Owner));
    Items.back()->SetName(u"Item" + IntToStr(I));
  }
  EXPECT_EQ(Owner.FindComponent(u"ITEM7"), Items[7]);
  EXPECT_EQ(Owner.FindComponent(u"Item40"), nullptr);
  EXPECT_THROW(Items[30]->SetName(u"item7"), EComponentError);

  Items[30]->SetNameUnchecked(u"item7");  // a second "Item7", after the first
  EXPECT_EQ(Owner.FindComponent(u"Item7"), Items[7]);
  EXPECT_EQ(Owner.FindComponent(u"Item30"), nullptr);
  Items[3]->SetNameUnchecked(u"Item7");   // a third, before both
  EXPECT_EQ(Owner.FindComponent(u"Item7"), Items[3]);
  delete Items[3];
  EXPECT_EQ(Owner.FindComponent(u"Item7"), Items[7]);
  Items[30]->SetComponentIndex(0);
  EXPECT_EQ(Owner.FindComponent(u"Item7"), Items[30]);
  Items[30]->SetNameUnchecked(u"");
  EXPECT_EQ(Owner.FindComponent(u"Item7"), Items[7]);
  Items[7]->SetName(u"Seventh");
  EXPECT_EQ(Owner.FindComponent(u"Item7"), nullptr);
  EXPECT_EQ(Owner.FindComponent(u"seventh"), Items[7]);

  // Leaving for another owner takes the name out of the index; joining puts it in.
  TComponent Other(nullptr);
  Other.InsertComponent(Items[7]);
  EXPECT_EQ(Owner.FindComponent(u"Seventh"), nullptr);
  Owner.InsertComponent(Items[7]);
  EXPECT_EQ(Owner.FindComponent(u"Seventh"), Items[7]);
}

class TManyOwner : public TComponent {
public:
  TManyOwner() : TComponent(nullptr) {}
  using TComponent::FreeingMany;
};

// Freeing many of an owner's components in any order costs steps in proportion to the list:
// each freed place is left empty and the list closed up once. What is left keeps its order,
// its places (ComponentIndex) and its names; a search while freeing sees only the living.
TEST(ComponentTest, FreeingManyInAnyOrderMovesEachComponentOnce) {
  constexpr int N = 2000;
  const struct {
    const char* Order;
    std::function<bool(int)> Frees;       // which of the N go
    std::function<int(int, int)> Nth;     // the I-th of them to go (of Count)
  } Orders[] = {
      {"last first", [](int) { return true; }, [](int I, int Count) { return Count - 1 - I; }},
      {"first first", [](int) { return true; }, [](int I, int) { return I; }},
      {"every third, last first", [](int K) { return K % 3 != 0; },
       [](int I, int Count) { return Count - 1 - I; }},
      {"the first half, first first", [](int K) { return K < N / 2; }, [](int I, int) { return I; }},
  };
  for (const auto& O : Orders) {
    SCOPED_TRACE(O.Order);
    TManyOwner Owner;
    std::vector<TComponent*> Going, Staying;
    for (int K = 0; K < N; ++K) {
      auto* C = new TComponent(&Owner);
      C->SetName(u"C" + IntToStr(K));
      (O.Frees(K) ? Going : Staying).push_back(C);
    }
    ASSERT_EQ(Owner.FindComponent(u"C0"), Owner.Components(0));  // the index is built
    const String GoneName = Going.front()->Name();
    const std::uint64_t Before = TComponent::ListSteps();
    Owner.FreeingMany([&] {
      const int Count = static_cast<int>(Going.size());
      for (int I = 0; I < Count; ++I) {
        delete Going[static_cast<std::size_t>(O.Nth(I, Count))];
        if (I == Count / 2 && !Staying.empty()) {
          EXPECT_EQ(Owner.FindComponent(Staying.back()->Name()), Staying.back());
        }
      }
    });
    EXPECT_LE(TComponent::ListSteps() - Before, std::uint64_t{4} * N);
    ASSERT_EQ(Owner.ComponentCount(), static_cast<int>(Staying.size()));
    for (std::size_t I = 0; I < Staying.size(); ++I) {
      EXPECT_EQ(Owner.Components(static_cast<int>(I)), Staying[I]);
      EXPECT_EQ(Staying[I]->ComponentIndex(), static_cast<int>(I));
      EXPECT_EQ(Owner.FindComponent(Staying[I]->Name()), Staying[I]);
    }
    EXPECT_EQ(Owner.FindComponent(GoneName), nullptr);
  }
}

// A component many others asked to be told of: whichever goes, the last first, each side
// finds the other at the end of its list.
TEST(ComponentTest, FreeNotificationsOfManyAreDroppedInLinearSteps) {
  constexpr int N = 2000;
  for (const bool TargetGoesFirst : {true, false}) {
    SCOPED_TRACE(TargetGoesFirst ? "the one they watch goes first" : "the watchers go first");
    std::vector<String> Log;
    auto* Target = new TProbe(nullptr, &Log);
    auto* Owner = new TComponent(nullptr);
    for (int K = 0; K < N; ++K) {
      auto* P = new TProbe(Owner, &Log);
      P->Link = Target;
      Target->FreeNotification(P);
    }
    const std::uint64_t Before = TComponent::ListSteps();
    if (TargetGoesFirst) {
      delete Target;
      for (int K = 0; K < N; ++K) EXPECT_EQ(static_cast<TProbe*>(Owner->Components(K))->Link, nullptr);
      delete Owner;
    } else {
      delete Owner;
      delete Target;
    }
    EXPECT_LE(TComponent::ListSteps() - Before, std::uint64_t{2} * N);
  }
}

TEST(ComponentTest, DestroyingMarksTheWholeTree) {
  TComponent Owner(nullptr);
  auto* Child = new TComponent(&Owner);
  auto* Grandchild = new TComponent(Child);
  Owner.Destroying();
  EXPECT_TRUE(Grandchild->ComponentState().Contains(csDestroying));
  EXPECT_EQ(Owner.ComponentState(), (TComponentState{csDestroying}));
}

TEST(ComponentTest, AssignBetweenUnrelatedClassesFails) {
  TComponent A(nullptr), B(nullptr);
  try {
    A.Assign(&B);
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), u"Cannot assign a TComponent to a TComponent");
  }
}

// --- TList ------------------------------------------------------------------------------------------

TEST(ListTest, EditsAndErrors) {
  int V[5];
  TList List;
  for (int& Item : V) List.Add(&Item);
  List.Move(0, 4);        // 1 2 3 4 0
  List.Exchange(0, 1);    // 2 1 3 4 0
  List.Delete(2);         // 2 1 4 0
  List.Insert(1, nullptr);
  List.Pack();
  EXPECT_EQ(List.Remove(&V[4]), 2);
  EXPECT_EQ(List.List(), (std::vector<void*>{&V[2], &V[1], &V[0]}));
  List.Sort([](void* A, void* B) { return static_cast<int>(static_cast<int*>(A) - static_cast<int*>(B)); });
  EXPECT_EQ(List.List(), (std::vector<void*>{&V[0], &V[1], &V[2]}));
  try {
    List.Items(3);
    FAIL();
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message(), u"List index out of bounds (3)");
  }
  EXPECT_THROW(List.SetCapacity(1), EListError);
  EXPECT_THROW(List.Insert(-1, nullptr), EListError);
}

// --- TCollection ------------------------------------------------------------------------------------

class TTestItem : public TCollectionItem {
  VORENTA_CLASS(TTestItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  int Width() const { return FWidth; }
  void SetWidth(int Value) {
    FWidth = Value;
    Changed(false);
  }
  void Assign(TPersistent* Source) override {
    if (auto* Item = dynamic_cast<TTestItem*>(Source)) return SetWidth(Item->FWidth);
    TCollectionItem::Assign(Source);
  }

private:
  int FWidth = 0;
};

// Logs Update and Notify calls.
class TLogCollection : public TCollection {
public:
  TLogCollection() : TCollection(TTestItem::ClassInfo()) {}
  std::vector<std::string> Log;

protected:
  void Update(TCollectionItem* Item) override {
    Log.push_back(Item ? "update " + std::to_string(Item->Index()) : "update all");
  }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    static const char* Names[] = {"added", "extracting", "deleting"};
    // The item is announced fully constructed.
    Log.push_back(std::string(Names[Action]) + (dynamic_cast<TTestItem*>(Item) ? " T" : " ?"));
  }
};

}  // namespace

REGISTER_CLASS(TTestItem) { Class.Property("Width", &TTestItem::Width, &TTestItem::SetWidth, 0); }

namespace {

TEST(CollectionTest, UpdateCountBracketsNotifications) {
  TLogCollection C;
  C.Add();
  auto* Item = static_cast<TTestItem*>(C.Add());
  Item->SetWidth(5);
  EXPECT_EQ(C.Log, (std::vector<std::string>{"added T", "update all", "added T", "update all",
                                             "update 1"}));
  C.Log.clear();
  C.BeginUpdate();
  C.BeginUpdate();
  C.Insert(0);
  Item->SetWidth(7);
  C.Delete(1);
  C.EndUpdate();
  EXPECT_EQ(C.Log, (std::vector<std::string>{"added T", "deleting T", "extracting T"}));
  C.EndUpdate();
  EXPECT_EQ(C.Log.back(), "update all");
  EXPECT_EQ(C.Count(), 2);
  EXPECT_EQ(C.Items(1), Item);
  EXPECT_EQ(Item->ID(), 1);      // IDs are never reused
  EXPECT_EQ(C.Items(0)->ID(), 2);
  EXPECT_EQ(C.FindItemID(2), C.Items(0));
  Item->SetIndex(0);
  EXPECT_EQ(Item->Index(), 0);
  EXPECT_THROW(C.Items(2), EListError);
}

TEST(CollectionTest, AssignCopiesItemsAndOwnerNamesThePath) {
  TComponent Owner(nullptr);
  Owner.SetName(u"Grid1");
  TOwnedCollection Source(&Owner, TTestItem::ClassInfo());
  static_cast<TTestItem*>(Source.Add())->SetWidth(10);
  static_cast<TTestItem*>(Source.Add())->SetWidth(20);
  TLogCollection Copy;
  Copy.Add();
  Copy.Log.clear();
  Copy.Assign(&Source);
  ASSERT_EQ(Copy.Count(), 2);
  EXPECT_EQ(static_cast<TTestItem*>(Copy.Items(1))->Width(), 20);
  EXPECT_EQ(std::count(Copy.Log.begin(), Copy.Log.end(), "update all"), 1);
  EXPECT_EQ(Source.Items(1)->GetNamePath(), u"Grid1.TOwnedCollection[1]");
  EXPECT_EQ(Source.Items(0)->DisplayName(), u"TTestItem");
}

TEST(CollectionTest, AssignToItselfKeepsTheItems) {
  TLogCollection C;
  static_cast<TTestItem*>(C.Add())->SetWidth(10);
  TCollectionItem* Second = C.Add();
  static_cast<TTestItem*>(Second)->SetWidth(20);
  C.Log.clear();
  C.Assign(&C);
  ASSERT_EQ(C.Count(), 2);
  EXPECT_EQ(C.Items(1), Second);
  EXPECT_EQ(static_cast<TTestItem*>(Second)->Width(), 20);
  EXPECT_TRUE(C.Log.empty());
}

}  // namespace
