// Stock movements written by other processes: a shipment killed after each
// of its statements, and two running copies shipping the same item at once.
// The other processes are movement_helper, which opens the project through
// the program's own opening and ships through the same movement.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "MovementTestSupport.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace {

QString Scalar(const QString& sql) {
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true) || table.GetRowCount() < 1)
    return QStringLiteral("<none>");
  return QString::fromStdString(table.GetCell(1, 1));
}

// The defaults stand for a run that told nothing: exitCode stays -1 when the helper did not end in
// time, and events stays -1 when its output holds no "events N".
struct HelperRun {
  bool crashed = false;
  int exitCode = -1;
  long events = -1;
  QString output;
};

class MovementProcesses : public kvtest::MovementProjectTest {
 protected:
  void SetUp() override {
    MovementProjectTest::SetUp();
    ASSERT_TRUE(kvtest::FillSmallProject());
    // Closed before the copy, so that before.mdb is taken from a file this process no longer
    // writes to.
    kvtest::CloseMovementProject();
    ASSERT_TRUE(QFile::copy(DbPath(), BeforeCopy()));
  }
  void TearDown() override {
    // A test may stop at a failed ASSERT, or simply end, with the project still open, so it is
    // closed here before the base class cleans up.
    kvtest::CloseMovementProject();
    MovementProjectTest::TearDown();
  }

  QString BeforeCopy() const { return tmp_.filePath(QStringLiteral("before.mdb")); }
  QString Settings() const { return tmp_.filePath(QStringLiteral("config/Ferrowyn/Morvane.ini")); }

  // The project file as it was after filling, with no journal of a run
  // that died.
  void RestoreBefore() {
    // The empty suffix stands for the project file itself. It has to go first because QFile::copy
    // does not overwrite. A journal left beside the fresh copy could be applied by SQLite to a
    // file it does not belong to.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      QFile::remove(DbPath() + QString::fromLatin1(suffix));
    ASSERT_TRUE(QFile::copy(BeforeCopy(), DbPath()));
  }

  // Returns without waiting, so that several helpers can run at once. The caller holds the process
  // until it hands it to Finish, which deletes it. With killAfter 0 the argument is left out and
  // the helper runs to its end.
  QProcess* StartHelper(int shipments, long killAfter = 0) {
    auto* process = new QProcess;
    QStringList args{Settings(), QStringLiteral("MVTEST"), QStringLiteral("A001"),
                     QString::number(shipments)};
    if (killAfter > 0) args << QString::number(killAfter);
    // Error output joins the normal output, so the one text read in Finish also explains a failed
    // run.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(kvtest::MovementHelperProgram(), args);
    return process;
  }

  static HelperRun Finish(QProcess* process, int timeoutMs) {
    HelperRun run;
    const bool finished = process->waitForFinished(timeoutMs);
    // The second wait lets the killed process really end before its output is read and the object
    // is deleted.
    if (!finished) process->kill(), process->waitForFinished();
    run.output = QString::fromLocal8Bit(process->readAll());
    run.crashed = process->exitStatus() == QProcess::CrashExit;
    run.exitCode = finished ? process->exitCode() : -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("events (\\d+)")).match(run.output);
    if (m.hasMatch()) run.events = m.captured(1).toLong();
    delete process;
    return run;
  }

  HelperRun RunHelper(int shipments, long killAfter = 0) {
    return Finish(StartHelper(shipments, killAfter), 120000);
  }

  // Opens the project here, checks it and gives its dump.
  QString OpenCheckAndDump() {
    // Opening and reading the file is also what makes SQLite roll back a transaction the killed
    // helper left unfinished, so the check and the dump see the recovered state.
    if (!kvtest::ReopenMovementProject(ProjectDir())) {
      ADD_FAILURE() << "the project did not open";
      return {};
    }
    const QStringList faults = kvtest::CheckConsistency({{"A001"}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    const QString dump = kvtest::DumpTouchedTables();
    // Closed again so that the caller can replace the file or start a helper on it.
    kvtest::CloseMovementProject();
    return dump;
  }
};

TEST_F(MovementProcesses, AShipmentKilledAfterAnyStatementLeavesBeforeOrAfter) {
  // Taken through the same steps as the later dumps, so any difference comes from the shipment
  // alone.
  const QString before = OpenCheckAndDump();

  RestoreBefore();
  // A run without a kill gives both the finished state and the number of events, which is the
  // range of kill points for the loop.
  const HelperRun whole = RunHelper(1);
  ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
  ASSERT_GT(whole.events, 1) << whole.output.toStdString();
  const QString after = OpenCheckAndDump();
  // If the two dumps were equal, the comparisons in the loop could not tell a lost shipment from a
  // complete one.
  ASSERT_NE(before, after);

  // Every kill point starts from the restored file. With 5 events, for example, kills at 1 to 4
  // must give the dump from before, and the kill at 5 the dump from after.
  for (long k = 1; k <= whole.events; ++k) {
    SCOPED_TRACE(k);
    RestoreBefore();
    const HelperRun killed = RunHelper(1, k);
    EXPECT_TRUE(killed.crashed) << killed.output.toStdString();
    const QString dump = OpenCheckAndDump();
    // Killed before the commit: nothing; killed right after it: all.
    EXPECT_EQ(dump, k < whole.events ? before : after);
  }
}

TEST_F(MovementProcesses, TwoRunningCopiesShipTheSameItemWithoutLosingAShipment) {
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  const double stockBefore = Scalar(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")).toDouble();
  const int rowsBefore = Scalar(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001'")).toInt();
  kvtest::CloseMovementProject();

  QProcess* first = StartHelper(100);
  // Started before the first is waited for, so the two copies overlap and compete for the same
  // item.
  QProcess* second = StartHelper(100);
  const HelperRun a = Finish(first, 300000);
  const HelperRun b = Finish(second, 300000);
  ASSERT_EQ(a.exitCode, 0) << a.output.toStdString();
  ASSERT_EQ(b.exitCode, 0) << b.output.toStdString();

  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001'")).toInt(),
            rowsBefore + 200);
  // Two shipments given the same 通し番号 would still count as two rows above, but only once here.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(DISTINCT 通し番号) FROM 販売データ WHERE 品番='A001'"))
                .toInt(),
            rowsBefore + 200);
  // Each copy makes 100 shipments of one piece, so the stock falls by 200. An update written over
  // the other copy's would leave it higher.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番='A001'")).toDouble(),
            stockBefore - 200);
  const QStringList faults = kvtest::CheckConsistency({{"A001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
