// The one-time refresh of the stored totals: it writes only the items whose
// stored totals differ from their computation, records the rules in the
// project file in the same transaction (so a second run writes nothing),
// tells its progress as it goes through the items, and leaves a file that
// is opened for reading only as it is.
#include <gtest/gtest.h>

#include <QFile>

#include <map>
#include <string>
#include <vector>

#include "Kvdatabasedef.h"
#include "MovementData.h"
#include "ProjectSchema.h"
#include "ReadOnlyFolder.h"
#include "StockItemStore.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StoredTotalsRefresh : public kvtest::MovementDataTest {
 protected:
  // Two items with movements and `plain` without any, every item's totals
  // stored as they are computed; then the rules forgotten, as in a file an
  // earlier version wrote, and two items' totals stored wrong.
  void Prepare(int plain) {
    ASSERT_TRUE(kvtest::AddItem(U("R001"), U("動いた品")));
    ASSERT_TRUE(kvtest::AddReceipt(U("R001"), 10));
    ASSERT_TRUE(kvtest::AddShipmentRow(U("R001"), 4));
    ASSERT_TRUE(kvtest::AddItem(U("R002"), U("入った品")));
    ASSERT_TRUE(kvtest::AddReceipt(U("R002"), 5));
    // The plain items in one statement of another connection: many
    // statements of the program's own would take most of the test's time.
    if (plain > 0) {
      QString values;
      for (int i = 0; i < plain; ++i)
        values += QStringLiteral("%1('N%2','品',100,0)").arg(i ? QStringLiteral(",") : QString(), QString::number(i + 10000));
      kvtest::SecondConnection other(DbPath());
      ASSERT_EQ(other.Exec(("INSERT INTO 在庫データ (品番,商品名,原価,フォルダＩＤ) VALUES " + values).toStdString()), 0);
    }
    yxDAODataBase& db = kv::TheDatabase();
    QStringList items;
    ASSERT_TRUE(LoadStockFieldValues(items));
    ASSERT_TRUE(UpdateStockTotalsOfItems(items, true));
    for (const char* sql : {"UPDATE VERSION SET 集計規則=NULL",
                            "UPDATE 在庫データ SET 在庫金額=1 WHERE 品番='R001'",
                            "UPDATE 在庫データ SET 振込金額=5 WHERE 品番='N10001'"})
      ASSERT_TRUE(db.Execute(U(sql))) << sql;
  }
};

TEST_F(StoredTotalsRefresh, OnlyDifferingItemsAreWrittenWithTheRulesAndProgressIsTold) {
  Prepare(2100);
  yxDAODataBase& db = kv::TheDatabase();
  ASSERT_TRUE(kv::StoredTotalsRefreshDue());
  const yxDAODataBase::ContentMark mark = db.CurrentContentMark();
  std::vector<double> progress;
  ASSERT_TRUE(kv::RefreshStoredTotals([&](double done) { progress.push_back(done); }));

  // The two items and the record of the rules, nothing else.
  std::vector<yxDAODataBase::ChangedRow> changed;
  ASSERT_TRUE(db.RowsChangedSince(mark, changed));
  std::map<std::string, int> updated;
  for (const auto& row : changed) {
    EXPECT_EQ(row.kind, yxDAODataBase::ChangedRow::Kind::Updated) << row.table;
    ++updated[row.table];
  }
  EXPECT_EQ(updated, (std::map<std::string, int>{{"在庫データ", 2}, {"VERSION", 1}}));
  const QStringList faults = kvtest::CheckConsistency({{U("R001"), U("R002"), U("N10001")}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  EXPECT_FALSE(kv::StoredTotalsRefreshDue());

  // Told from the first item to the last, a step at least every 1,024.
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 1);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

  // Refreshed: another run writes nothing, also after a reopening.
  kvtest::CloseMovementProject();
  ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
  const yxDAODataBase::ContentMark again = kv::TheDatabase().CurrentContentMark();
  EXPECT_TRUE(kv::RefreshStoredTotals());
  changed.clear();
  ASSERT_TRUE(kv::TheDatabase().RowsChangedSince(again, changed));
  EXPECT_TRUE(changed.empty());
}

// A file an earlier version wrote (no record of the rules at all) that
// cannot be written is read as it is: nothing refreshed, not a byte
// changed; once it can be written, its opening adds the record and the
// refresh stores the totals.
TEST_F(StoredTotalsRefresh, AFileOpenedForReadingOnlyIsLeftAsItIs) {
  Prepare(3);
  yxDAODataBase& db = kv::TheDatabase();
  for (const char* sql : {"DROP TABLE VERSION", "CREATE TABLE VERSION (VERSION INTEGER)",
                          "INSERT INTO VERSION (VERSION) VALUES (45)"})
    ASSERT_TRUE(db.ExecuteAccepted(U(sql))) << sql;
  kvtest::CloseMovementProject();
  const QByteArray before = Bytes(DbPath());
  {
    kvtest::ReadOnlyFolder readOnly(ProjectDir());
    ASSERT_EQ(kv::OpenProjectFile(DbPath()), kv::ProjectFileOpen::ReadOnly);
    EXPECT_FALSE(kv::StoredTotalsRefreshDue());
    EXPECT_FALSE(kv::RefreshStoredTotals());
    CloseProjectDatabase();
  }
  EXPECT_EQ(Bytes(DbPath()), before);

  ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
  EXPECT_TRUE(kv::StoredTotalsRefreshDue());
  EXPECT_TRUE(kv::RefreshStoredTotals());
  EXPECT_FALSE(kv::StoredTotalsRefreshDue());
  const QStringList faults = kvtest::CheckConsistency({{U("R001"), U("N10001")}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
