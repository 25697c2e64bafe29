// The receiving panel's movements written by other processes: each killed
// after every one of its statements, and two running copies adding to one
// item's stock at once. The other processes are movement_helper, which
// opens the project as the program does and writes through the same
// movement functions as the panel.
#include <gtest/gtest.h>

#include <QProcess>

#include <string>

#include "MovementTestSupport.h"

namespace {

QString Scalar(const QString& sql) {
  const QStringList rows = kvtest::Rows(sql);
  return rows.isEmpty() ? QStringLiteral("<none>") : rows.front();
}

class ReceivingProcesses : public kvtest::MovementProcessTest {
 protected:
  void SetUp() override {
    MovementProcessTest::SetUp();
    ASSERT_TRUE(kvtest::FillSmallProject());
    PrepareBefore();
  }
};

// No set row may outlive its set.
void ExpectNoOrphanSetRows() {
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番 NOT IN (SELECT 品番 FROM 在庫データ)")),
            QStringLiteral("0"));
}

// Each movement is a case of its own: every one kills its helper after each
// of its statements, which takes long enough to want a shard of its own.
struct KilledMovement {
  const char* operation;
  const char* item;
  QStringList checked;
};

class ReceivingKilledMovements : public ReceivingProcesses,
                                 public ::testing::WithParamInterface<KilledMovement> {};

TEST_P(ReceivingKilledMovements, LeavesBeforeOrAfterWhereverItIsKilled) {
  const KilledMovement& c = GetParam();
  ExpectKilledRunsLeaveBeforeOrAfter(QString::fromUtf8(c.operation), QString::fromUtf8(c.item), c.checked,
                                     &ExpectNoOrphanSetRows);
}

INSTANTIATE_TEST_SUITE_P(EachMovement, ReceivingKilledMovements,
                         ::testing::Values(KilledMovement{"receive", "N", {"N-0"}},
                                           KilledMovement{"receive-set", "N", {"N-0", "P001", "P002"}},
                                           KilledMovement{"receive-composed", "N", {"N-0", "P001", "P002"}},
                                           KilledMovement{"change-rename", "A001", {"A001", "A001-R0"}},
                                           KilledMovement{"stock-add", "A'1", {"A'1"}}),
                         [](const ::testing::TestParamInfo<KilledMovement>& info) {
                           std::string name = info.param.operation;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name;
                         });

TEST_F(ReceivingProcesses, TwoRunningCopiesAddingToOneItemLoseNoReceipt) {
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  const double stockBefore = Scalar(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")).toDouble();
  const int rowsBefore = Scalar(QStringLiteral("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='A001'")).toInt();
  kvtest::CloseMovementProject();

  QProcess* first = StartHelper(QStringLiteral("stock-add"), QStringLiteral("A001"), 100);
  QProcess* second = StartHelper(QStringLiteral("stock-add"), QStringLiteral("A001"), 100);
  const kvtest::HelperRun a = FinishHelper(first, 300000);
  const kvtest::HelperRun b = FinishHelper(second, 300000);
  ASSERT_EQ(a.exitCode, 0) << a.output.toStdString();
  ASSERT_EQ(b.exitCode, 0) << b.output.toStdString();

  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='A001'")).toInt(), rowsBefore + 200);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT 通し番号) FROM 入庫履歴 WHERE 品番='A001'")).toInt(),
            rowsBefore + 200);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")).toDouble(), stockBefore + 200);
  const QStringList faults = kvtest::CheckConsistency({{"A001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
