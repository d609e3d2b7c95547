// UnthrowingTest.cpp - where the errors of steps that may not raise go: the handler installed
// for the process, and the one before it once that is put back.
#include "platform/classes/Unthrowing.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

TEST(Unthrowing, AHandlerInstalledForAWhileHandsTheErrorsBackToTheOneItReplaced) {
  std::string Heard;
  auto Listener = [&Heard](const char* Name) {
    return TUnthrownHandler([&Heard, Name](TObject*, const Exception& E) {
      Heard += std::string(Name) + ":" + StringToUtf8(E.Message()) + " ";
    });
  };
  auto Raise = [](const char16_t* Text) { return [Text] { throw Exception(Text); }; };
  TUnthrownHandler Before = SetUnthrownHandler(Listener("outer"));
  RunUnthrowing(nullptr, Raise(u"1"));
  TUnthrownHandler Outer = SetUnthrownHandler(Listener("inner"));
  RunUnthrowing(nullptr, Raise(u"2"));
  SetUnthrownHandler(std::move(Outer));
  RunUnthrowing(nullptr, Raise(u"3"));
  SetUnthrownHandler(std::move(Before));
  EXPECT_EQ(Heard, "outer:1 inner:2 outer:3 ");
}

}  // namespace
