// ks_ipooledTest.cpp - the interpreter's small objects made, used and freed on several threads:
// each thread keeps its own freed blocks, and a thread that ends leaves them to the next; under
// memcheck the leak search sees each object as a heap block of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_iinterpreter_stmts.h"

#if !defined(NDEBUG) && __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define KS_TEST_UNDER_MEMCHECK 1
#endif

namespace {

// Variables of two sizes and designator steps, each holding its own number.
struct TMade {
  std::vector<TksVariable*> Variables;
  std::vector<TksDesignatorItem*> Steps;
};

void Make(TMade& M, int From, int Count) {
  for (int i = From; i < From + Count; ++i) {
    auto* V = new TksVariable(i % 2 ? String(u"V") : String(40, u'W'), fvtInt, String());
    V->SetValue(Variant(i));
    M.Variables.push_back(V);
    auto* S = new TksDesignatorItem;
    S->LoneVarParam = i;
    M.Steps.push_back(S);
  }
}

// Checks that object k holds From + k, then frees it.
void CheckAndFree(TMade& M, int From) {
  for (size_t k = 0; k < M.Variables.size(); ++k) {
    EXPECT_EQ(M.Variables[k]->GetValue().AsInt64(), From + static_cast<long long>(k));
    EXPECT_EQ(M.Steps[k]->LoneVarParam, From + static_cast<int>(k));
    delete M.Variables[k];
    delete M.Steps[k];
  }
  M = {};
}

#ifdef KS_TEST_UNDER_MEMCHECK
// The bytes memcheck's leak search finds definitely lost now; the search prints its summary only.
unsigned long LostBytes() {
  VALGRIND_DO_QUICK_LEAK_CHECK;
  unsigned long Counts[4] = {};  // definitely lost, possibly lost, reachable, suppressed
  VALGRIND_COUNT_LEAKS(Counts[0], Counts[1], Counts[2], Counts[3]);
  return Counts[0];
}

// An address the leak search does not take for a pointer.
constexpr std::uintptr_t kHide = 0x5A5A5A5A5A5A5A5Au;

// 2 * Count objects, each other one held in Held, the rest known only by hidden addresses.
[[gnu::noinline]] void MakeHeldAndHidden(int Count, std::vector<TksDesignatorItem*>& Held,
                                         std::vector<std::uintptr_t>& Hidden) {
  for (int i = 0; i < Count; ++i) {
    Held.push_back(new TksDesignatorItem);
    Hidden.push_back(reinterpret_cast<std::uintptr_t>(new TksDesignatorItem) ^ kHide);
  }
}
#endif

}  // namespace

// Under memcheck, an object still pointed to is not lost and one nothing points to is, among
// many others in the same slab.
TEST(ksPooled, UnderMemcheckHeldObjectsAreNotLostAndDroppedOnesAre) {
#ifndef KS_TEST_UNDER_MEMCHECK
  GTEST_SKIP() << "built without memcheck's requests";
#else
  if (!RUNNING_ON_VALGRIND) GTEST_SKIP() << "runs under memcheck only";
  constexpr int kEach = 500;
  std::vector<TksDesignatorItem*> Held;
  std::vector<std::uintptr_t> Hidden;
  const unsigned long Before = LostBytes();
  MakeHeldAndHidden(kEach, Held, Hidden);
  const unsigned long Lost = LostBytes() - Before;
  for (TksDesignatorItem* S : Held) delete S;
  for (std::uintptr_t A : Hidden) delete reinterpret_cast<TksDesignatorItem*>(A ^ kHide);
  EXPECT_EQ(Lost, kEach * sizeof(TksDesignatorItem));
  EXPECT_EQ(LostBytes(), Before);
#endif
}

TEST(ksPooled, ObjectsMadeAndFreedOnManyThreadsAtOnceKeepTheirValues) {
  constexpr int kThreads = 4, kEach = 3000;
  // Two rounds: the second round's threads start with what the first round's left.
  for (int Round = 0; Round < 2; ++Round) {
    std::vector<TMade> Kept(kThreads);
    std::vector<std::thread> Threads;
    for (int t = 0; t < kThreads; ++t)
      Threads.emplace_back([&Kept, t] {
        const int From = t * 2 * kEach;
        // Half is freed on this thread, between makes, so that freed blocks are taken again.
        TMade Here;
        for (int Step = 0; Step < 4; ++Step) {
          Make(Here, From, kEach / 4);
          CheckAndFree(Here, From);
        }
        Make(Kept[t], From + kEach, kEach);
      });
    for (std::thread& T : Threads) T.join();
    // The rest is freed on this thread, and made again from the blocks it freed.
    for (int t = 0; t < kThreads; ++t) CheckAndFree(Kept[t], t * 2 * kEach + kEach);
    TMade Again;
    Make(Again, 7, kThreads * kEach);
    CheckAndFree(Again, 7);
  }
}

TEST(ksPooled, ScriptCompiledOnOneThreadRunsAndIsFreedOnOthers) {
  std::unique_ptr<TksScript> S;
  std::thread([&S] {
    S = std::make_unique<TksScript>();
    S->AddRTTI();
    S->SetText(u"var i, s: Integer;\r\nbegin\r\n  s := 0;\r\n  for i := 1 to 100 do s := s + i * 2;\r\nend.");
    ASSERT_TRUE(S->Compile()) << StringToUtf8(S->ErrorMsg());
  }).join();
  ASSERT_TRUE(S);
  long long Result = 0;
  std::thread([&S, &Result] {
    S->Execute();
    Result = S->FindLocal(u"s")->GetValue().AsInt64();
  }).join();
  EXPECT_EQ(Result, 10100);
  std::thread([&S] { S.reset(); }).join();
  // Compiled again here, from blocks the ended threads left.
  S = std::make_unique<TksScript>();
  S->AddRTTI();
  S->SetText(u"var s: Integer;\r\nbegin\r\n  s := 6 * 7;\r\nend.");
  ASSERT_TRUE(S->Compile());
  S->Execute();
  EXPECT_EQ(S->FindLocal(u"s")->GetValue().AsInt64(), 42);
}
