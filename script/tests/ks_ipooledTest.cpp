// ks_ipooledTest.cpp - the interpreter's small objects made, used and freed on several threads:
// each thread keeps its own freed blocks, and a thread that ends leaves them to the next.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_iinterpreter_stmts.h"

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

}  // namespace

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
