// Tests of the columns a statement's comparisons name: those deciding which rows it takes.
// Parameters, numbers, literals and an UPDATE's assignments decide none.
#include "platform/sqlite/ADODB_p.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MembershipNames, ColumnsComparedAndNothingElse) {
  const struct {
    const char* Sql;
    std::vector<std::string> Names;
  } Cases[] = {
      {"SELECT * FROM DR_ORD_REC WHERE ORD_TOP_ID=:TID and COLOR_ID<>0 ORDER BY COLOR_ID",
       {"ORD_TOP_ID", "COLOR_ID"}},
      {"SELECT * FROM T WHERE :A = :B OR :C > 5 OR -1 < :D OR 2.5 = :E", {}},
      {"SELECT * FROM DS_COLOR WHERE ROUND(AM,2)=100 AND IS_BASE1=true", {"IS_BASE1", "AM"}},
      {"SELECT cr1.* FROM DS_COLOR_REC AS cr1, DS_LKM_REC AS lr WHERE cr1.COLOR_ID=:ID "
       "and (lr.ID=cr1.LKM_REC_ID)",
       {"COLOR_ID", "ID", "LKM_REC_ID"}},
      {"UPDATE DS_COLOR_REC SET LKM_REC_ID=:LkmRecID WHERE LKM_TP_ID=1", {"LKM_TP_ID"}},
      // Assignments end at the word WHERE, not at a name ending in it.
      {"UPDATE T SET NOWHERE=1, B=2 WHERE ID=3", {"ID"}},
  };
  for (const auto& C : Cases) EXPECT_EQ(SqliteImpl::MembershipNames(C.Sql), C.Names) << C.Sql;
}

}  // namespace
