// Dividing a set and cancelling receiving and shipment rows from a process
// that is killed after each of its statements: the reopened project is
// always the one before or the one after, and sound.
#include <gtest/gtest.h>

#include <string>

#include "MovementTestSupport.h"
#include "yxDAODataBase.h"

namespace {

class SetAndCancelProcesses : public kvtest::MovementProcessTest {
 protected:
  void SetUp() override {
    MovementProcessTest::SetUp();
    ASSERT_TRUE(kvtest::FillSmallProject());
    // The set S001 holds 3 and takes two of P001.
    ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S001"), 3));
    ASSERT_TRUE(kv::TheDatabase().Execute(
        QStringLiteral("UPDATE 群体マスタ SET 個数=2 WHERE 親品番='S001' AND 子品番='P001'")));
    PrepareBefore();
  }
};

TEST_F(SetAndCancelProcesses, ADivisionKilledAfterAnyStatementLeavesBeforeOrAfter) {
  ExpectKilledRunsLeaveBeforeOrAfter(
      QStringLiteral("divide"), QStringLiteral("S001"), {"S001", "P001", "P002"}, [] {
        // The set keeps its composition whatever happened.
        EXPECT_EQ(
            kvtest::Rows(QStringLiteral("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番='S001'")),
            QStringList{QStringLiteral("2")});
      });
}

// One case per cancellation, so that the two long runs can go to different
// shards.
class KilledCancellations : public SetAndCancelProcesses, public ::testing::WithParamInterface<const char*> {};

TEST_P(KilledCancellations, LeaveBeforeOrAfterWhereverTheyAreKilled) {
  ExpectKilledRunsLeaveBeforeOrAfter(QString::fromLatin1(GetParam()), QStringLiteral("A001"), {"A001"});
}

INSTANTIATE_TEST_SUITE_P(OfReceiptAndShipment, KilledCancellations,
                         ::testing::Values("cancel-receipt", "cancel-shipment"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "cancel-receipt" ? std::string("Receipt")
                                                                              : std::string("Shipment");
                         });

}  // namespace
