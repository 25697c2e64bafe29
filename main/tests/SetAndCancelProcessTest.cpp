// Dividing a set and cancelling receiving and shipment rows from a process
// that is killed after each of its statements: the reopened project is
// always the one before or the one after, and sound.
#include <gtest/gtest.h>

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

TEST_F(SetAndCancelProcesses, CancellationsKilledAfterAnyStatementLeaveBeforeOrAfter) {
  for (const char* operation : {"cancel-receipt", "cancel-shipment"}) {
    SCOPED_TRACE(operation);
    ExpectKilledRunsLeaveBeforeOrAfter(QString::fromLatin1(operation), QStringLiteral("A001"),
                                       {"A001"});
  }
}

}  // namespace
