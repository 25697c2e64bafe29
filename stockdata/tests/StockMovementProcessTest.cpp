// Stock movements written by other processes: a shipment killed after each
// of its statements, and two running copies shipping the same item at once.
// The other processes are movement_helper, which opens the project through
// the program's own opening and ships through the same movement.
#include <gtest/gtest.h>

#include <QProcess>

#include "MovementData.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace {

QString Scalar(const QString& sql) {
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true) || table.GetRowCount() < 1)
    return QStringLiteral("<none>");
  return QString::fromStdString(table.GetCell(1, 1));
}

class MovementProcesses : public kvtest::MovementProcessTest {
 protected:
  void SetUp() override {
    MovementProcessTest::SetUp();
    ASSERT_TRUE(kvtest::FillSmallProject());
    PrepareBefore();
  }
};

TEST_F(MovementProcesses, AShipmentKilledAfterAnyStatementLeavesBeforeOrAfter) {
  ExpectKilledRunsLeaveBeforeOrAfter(QStringLiteral("ship"), QStringLiteral("A001"), {"A001"});
}

TEST_F(MovementProcesses, TwoRunningCopiesShipTheSameItemWithoutLosingAShipment) {
  ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
  const double stockBefore = Scalar(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")).toDouble();
  const int rowsBefore = Scalar(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001'")).toInt();
  kvtest::CloseMovementProject();

  QProcess* first = StartHelper(QStringLiteral("ship"), QStringLiteral("A001"), 100);
  QProcess* second = StartHelper(QStringLiteral("ship"), QStringLiteral("A001"), 100);
  const kvtest::HelperRun a = FinishHelper(first, 300000);
  const kvtest::HelperRun b = FinishHelper(second, 300000);
  ASSERT_EQ(a.exitCode, 0) << a.output.toStdString();
  ASSERT_EQ(b.exitCode, 0) << b.output.toStdString();

  ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001'")).toInt(),
            rowsBefore + 200);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT 通し番号) FROM 販売データ WHERE 品番='A001'"))
                .toInt(),
            rowsBefore + 200);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")).toDouble(),
            stockBefore - 200);
  const QStringList faults = kvtest::CheckConsistency({{"A001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
