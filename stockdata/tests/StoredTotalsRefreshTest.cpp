// The one-time refresh of the stored totals: it writes only the items whose
// stored totals differ from their computation, records the rules in the
// project file in the same transaction (so a second run writes nothing),
// tells its progress as it goes through the items (the take-backs' shares
// first, then the read of every item's rows, then every item's totals), and
// leaves a file that is opened for reading only as it is.
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Kvdatabasedef.h"
#include "MovementData.h"
#include "ProjectSchema.h"
#include "ReadOnlyFolder.h"
#include "StockItemStore.h"
#include "TakeBackBounds.h"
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

// An earlier version's project of `kItems` items, each with a take-back of
// one of its 3 shipped pieces whose stored share is a ten-thousandth off,
// and `receipts` receipts of one piece; three items without any row.
constexpr int kItems = 1500;

void AddTakeBackItems(const QString& dbPath, int receipts) {
  QString stock, sales, takeBacks;
  for (int i = 0; i < kItems; ++i) {
    const QString item = QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString shipment = QStringLiteral("{S-%1}").arg(i);
    const QString sep = i ? QStringLiteral(",") : QString();
    stock += sep + QStringLiteral("('%1','取戻の品',100,0)").arg(item);
    // 3 shipped for 900, 粗利 600: one piece back pays 300 and takes 200
    // off the profit.
    sales += sep + QStringLiteral("('%1','%2',3,900,600,'2024/04/02','100000',2,%3)")
                       .arg(item, shipment, QString::number(2 * i + 1));
    takeBacks += sep + QStringLiteral("('%1','%2',1,300.0001,-200.0001,100,'2024/04/03','150000',1,%3)")
                           .arg(kv::TakeBackRowId(shipment, 2 * i + 2), item, QString::number(2 * i + 2));
  }
  // Three items without a take-back: the bar's part of the shares is then
  // no round share of it, and still the steps never go back.
  for (int i = 1; i <= 3; ++i) stock += QStringLiteral(",('N%1','取戻なし',100,0)").arg(i);
  kvtest::SecondConnection other(dbPath);
  for (const QString& sql :
       {QStringLiteral("INSERT INTO 在庫データ (品番,商品名,原価,フォルダＩＤ) VALUES ") + stock,
        QStringLiteral("INSERT INTO 販売データ (品番,ID,出庫数,振込金額,粗利,販売日,時刻,種別,通し番号) VALUES ") + sales,
        QStringLiteral("INSERT INTO 入庫履歴 (ID,品番,入庫数,仕入,粗利,原価,日付,時刻,種別,通し番号) VALUES ") + takeBacks,
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                       "INSERT INTO 入庫履歴 (ID,品番,入庫数,仕入,日付,時刻,種別,通し番号) "
                       "SELECT '{R-'||k.品番||'-'||n.i||'}',k.品番,1,100,'2024/04/01','090000',0,100000+k.rowid*100+n.i "
                       "FROM 在庫データ k, n WHERE substr(k.品番,1,1)='K'")
            .arg(receipts),
        QStringLiteral("UPDATE VERSION SET 集計規則=NULL")})
    ASSERT_EQ(other.Exec(sql.toStdString()), 0) << sql.left(80).toStdString();
}

// The bar's steps, each with what the refresh had stored when it was told:
// the take-backs holding their shares, the items holding their totals.
struct Step {
  double told;
  int sharesRight;
  int totalsRight;
};

std::vector<Step> RefreshSteps() {
  std::vector<Step> steps;
  const auto count = [](const char* sql) { return kvtest::Rows(U(sql)).value(0).toInt(); };
  const bool refreshed = kv::RefreshStoredTotals([&](double done) {
    steps.push_back({done, count("SELECT count(*) FROM 入庫履歴 WHERE 種別=1 AND 仕入=300 AND 粗利=-200"),
                     count("SELECT count(*) FROM 在庫データ WHERE 出庫数=2")});
  });
  EXPECT_TRUE(refreshed);
  return steps;
}

// Every take-back's share is put right and the bar is told from none to
// all, its steps following that work and never going back.
void ExpectMonotonicToTheEnd(const std::vector<Step>& steps) {
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.front().told, 0);
  EXPECT_EQ(steps.front().sharesRight, 0);
  EXPECT_EQ(steps.back().told, 1);
  EXPECT_EQ(steps.back().sharesRight, kItems);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.told < b.told; }));
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end(),
                             [](const Step& a, const Step& b) { return a.sharesRight < b.sharesRight; }));
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end(),
                             [](const Step& a, const Step& b) { return a.totalsRight < b.totalsRight; }));
}

// The progress is told while the shares are stored, not only once the
// totals are gone through.
TEST_F(StoredTotalsRefresh, ProgressMovesWhileTheTakeBacksSharesAreStored) {
  AddTakeBackItems(DbPath(), 0);
  ASSERT_TRUE(kv::StoredTotalsRefreshDue());
  const std::vector<Step> steps = RefreshSteps();
  ExpectMonotonicToTheEnd(steps);
  // Told while the shares were stored: between none and all of them, with
  // the bar between its ends.
  const auto whileStoring = std::count_if(steps.begin(), steps.end(), [&](const Step& s) {
    return s.sharesRight > 0 && s.sharesRight < kItems && s.told > 0 && s.told < 1;
  });
  EXPECT_GE(whileStoring, 3) << "steps told while the shares were stored";
}

// The bar also moves while every item's rows are read for the totals: after
// the shares, before any total is stored, it takes several steps.
TEST_F(StoredTotalsRefresh, ProgressMovesWhileEveryItemsRowsAreRead) {
  AddTakeBackItems(DbPath(), 12);
  ASSERT_TRUE(kv::StoredTotalsRefreshDue());
  const std::vector<Step> steps = RefreshSteps();
  ExpectMonotonicToTheEnd(steps);
  EXPECT_EQ(steps.back().totalsRight, kItems);
  std::vector<double> whileReading;
  for (const Step& s : steps)
    if (s.sharesRight == kItems && s.totalsRight == 0 &&
        (whileReading.empty() || s.told > whileReading.back()))
      whileReading.push_back(s.told);
  EXPECT_GE(whileReading.size(), 4u) << "distinct steps told while the rows were read";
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
