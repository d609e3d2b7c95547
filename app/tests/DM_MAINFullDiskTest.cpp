// Tests of the data module's writes of several statements when the disk under the database
// fills up on the way: the user reads the disk-full message, the database keeps what it had,
// and the same write succeeds once there is room again.
#include "app/DM_MAIN.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/tests/AppFixture.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"
#include "platform/sqlite/tests/FullDiskVfs.h"

namespace {

class FullDisk : public AppFixture {
protected:
  void SetUp() override {
    Disk = std::make_unique<TFullDisk>(sqlite3_int64(1) << 40);
    AppFixture::SetUp();
  }
  void TearDown() override {
    AppFixture::TearDown();
    Disk.reset();
  }
  // Every table the writes below touch, summed up.
  String State() {
    return Scalar(u"SELECT (SELECT COUNT(*) || ':' || TOTAL(PRICE) || ':' || TOTAL(AM) FROM DR_ORD_REC)"
                  u" || ' ' || (SELECT COUNT(*) || ':' || TOTAL(PRICE) FROM DR_ORD_TOP)"
                  u" || ' ' || (SELECT COUNT(*) FROM DR_ORD)"
                  u" || ' ' || (SELECT COUNT(*) || ':' || TOTAL(PRICE1) FROM DS_COLOR_COST)")
        .AsString();
  }
  std::unique_ptr<TFullDisk> Disk;
};

TEST_F(FullDisk, EveryWriteOfSeveralStatementsFailsWholeWithTheDiskFullMessage) {
  struct {
    const char* Name;
    std::function<void()> Write;
  } Cases[] = {
      // First, while order 3 still has prices to change; the order delete last: it takes order 3.
      {"repricing", [this] { GoToOrder(3); Module->RecalculateOrderPrices(); }},
      {"put into an order",
       [this] {
         GoToColour(1);
         Module->Calculate(Variant(10.0));
         Module->OrderDialogOk(1, Null());
       }},
      {"order-colour delete",
       [this] {
         GoToOrder(3);
         Module->OrdTop->First();
         Module->DeleteOrderColour();
       }},
      {"catalogue recalculation", [this] { Module->RecalculateCatalogPrices(); }},
      {"order delete", [this] { GoToOrder(3); Module->DeleteOrder(); }},
  };
  for (const auto& C : Cases) {
    for (sqlite3_int64 Room : {0, 6000}) {  // none; the first statement's pages only
      SCOPED_TRACE(std::string(C.Name) + ", room " + std::to_string(Room));
      const String Before = State();
      TFullDisk::Free() = Room;
      String Message;
      try {
        C.Write();
      } catch (const EDatabaseError& E) {
        Message = E.Message();
      }
      TFullDisk::Free() = sqlite3_int64(1) << 40;
      EXPECT_EQ(Message.rfind(u"Нет места для записи в файл базы данных: ", 0), 0u)
          << StringToUtf8(Message);
      EXPECT_FALSE(Module->Connection->InTransaction());
      EXPECT_EQ(State(), Before);
    }
    EXPECT_NO_THROW(C.Write()) << C.Name;  // with room again: no transaction was left behind
    EXPECT_FALSE(Module->Connection->InTransaction()) << C.Name;
  }
}

}  // namespace
