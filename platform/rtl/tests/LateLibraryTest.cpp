// Tests of opening a library on first use: the functions it fills, and the failures that must
// come back as a reason rather than a crash on a null function.
#include "platform/rtl/LateLibrary.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {
#define LATE_TEST_FUNCTIONS(X) X(cos) X(sqrt)
struct TMathTable {
  LATE_TEST_FUNCTIONS(VORENTA_LATE_POINTER)
};
}  // namespace

TEST(LateLibrary, FillsEveryFunctionOfAnOpenedLibrary) {
  TMathTable Table;
  std::string Why;
  ASSERT_TRUE(OpenLateLibrary("libm.so.6", {LATE_TEST_FUNCTIONS(VORENTA_LATE_SLOT)}, Why)) << Why;
  EXPECT_DOUBLE_EQ(Table.cos(0.0), 1.0);
  EXPECT_DOUBLE_EQ(Table.sqrt(16.0), 4.0);
}

TEST(LateLibrary, AMissingLibraryOrFunctionIsAReason) {
  struct Case {
    const char* Library;
    const char* Function;
    const char* Reason;
  } Cases[] = {
      {"libvorenta-no-such-library.so.1", "cos", "libvorenta-no-such-library.so.1"},
      {"libm.so.6", "vorenta_no_such_function",
       "libm.so.6 has no function vorenta_no_such_function"},
  };
  for (const Case& C : Cases) {
    void* Slot = nullptr;
    std::string Why;
    EXPECT_FALSE(OpenLateLibrary(C.Library, {TLateSymbol{C.Function, &Slot}}, Why)) << C.Library;
    EXPECT_NE(Why.find(C.Reason), std::string::npos) << Why;
  }
}

namespace {
struct ELateTestError {
  String Message;
};
}  // namespace

// A kept table is filled once and is the same table at every call; a library that cannot be
// opened raises the caller's error with the reason at every call.
TEST(LateLibrary, KeptTablesAreFilledOnceAndFailuresRaiseEachTime) {
  auto Math = [] {
    return &LateTable<TMathTable, ELateTestError>(
        [](TMathTable& Table, std::string& Why) {
          return OpenLateLibrary("libm.so.6", {LATE_TEST_FUNCTIONS(VORENTA_LATE_SLOT)}, Why);
        },
        u"Maths: ");
  };
  const TMathTable* First = Math();
  EXPECT_EQ(Math(), First);
  EXPECT_DOUBLE_EQ(First->sqrt(9.0), 3.0);
  auto Missing = [] {
    return LateTable<TMathTable, ELateTestError>(
        [](TMathTable&, std::string& Why) {
          void* Slot = nullptr;
          return OpenLateLibrary("libvorenta-no-such-library.so.1", {TLateSymbol{"cos", &Slot}}, Why);
        },
        u"Missing: ");
  };
  for (int Call = 0; Call < 2; ++Call) {
    try {
      Missing();
      ADD_FAILURE() << "no error at call " << Call;
    } catch (const ELateTestError& E) {
      EXPECT_EQ(E.Message.rfind(u"Missing: libvorenta-no-such-library.so.1", 0), 0u);
    }
  }
}
