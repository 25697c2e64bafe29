// Item numbers holding what QString::arg reads as its own ("%1", "%L1",
// "%%") imported as new items, as receipts of stored ones and as
// shipments: every row is stored under the number as written (in capitals,
// as the import writes new item numbers).
#include <gtest/gtest.h>

#include "ClsStockDataList.h"
#include "DelivImportFrm.h"
#include "ImportWindowTestSupport.h"
#include "InportFrm.h"
#include "MessageRoutines.h"
#include "SqlQuote.h"

using namespace kvtest;

namespace {

class ImportItemNumbers : public ImportWindowTest {
 protected:
  void SetUp() override {
    ImportWindowTest::SetUp();
    // Items a wrong substitution would land on.
    for (const char* existing : {"P1X", "P4X", "1", "2"})
      ASSERT_TRUE(AddItem(QString::fromUtf8(existing), QStringLiteral("既存"), 10));
    GlobalStockList.ClearItems();
  }
  static QStringList Stored(const QString& sql) {
    QStringList rows = Rows(sql);
    rows.sort();
    return rows;
  }
};

TEST_F(ImportItemNumbers, PlaceholdersInItemNumbersAreImportedAsWritten) {
  const QStringList numbers = {QStringLiteral("P%1X"), QStringLiteral("P%4X"), QStringLiteral("%2"),
                               QStringLiteral("%9"),   QStringLiteral("A%L1B"), QStringLiteral("100%%"),
                               QStringLiteral("%1%2")};
  // New items, then receipts of the same (stored) items.
  for (int pass = 0; pass < 2; ++pass) {
    QString csv = QStringLiteral("品番,商品名,仕入個数\n");
    for (const QString& n : numbers) csv += n + QStringLiteral(",") + n + QStringLiteral(",3\n");
    SetFileParams(WriteCsv(csv));
    TInportForm w;
    ASSERT_TRUE(w.PrepareShow());
    if (pass == 1) messages.Answer(QStringLiteral("登録済みの商品7件の在庫数に"), kv::kAnswerYes);
    w.OkBtnClick();
    ASSERT_FALSE(messages.Shown().isEmpty());
    EXPECT_EQ(messages.Shown().back(), QStringLiteral("CSVファイルから在庫データの取り込みが終了しました。\n取り込んだ行：7行"));
  }
  QString shipments = QStringLiteral("品番,出庫数,販売日,出庫先\n");
  for (const QString& n : numbers) shipments += n + QStringLiteral(",1,2024/05/01,") + n + QStringLiteral("\n");
  SetFileParams(WriteCsv(shipments));
  TDelivImportForm d;
  ASSERT_TRUE(d.PrepareShow());
  d.OkBtnClick();

  for (const QString& n : numbers) {
    SCOPED_TRACE(n.toStdString());
    const QString q = kv::SqlQuote(n);
    EXPECT_EQ(Rows("SELECT 品番 || '/' || 商品名 || '/' || 仕入個数 FROM 在庫データ WHERE 品番=" + q),
              QStringList{n + "/" + n + "/6"});
    EXPECT_EQ(Stored("SELECT 品番 || '/' || 入庫数 FROM 入庫履歴 WHERE 品番=" + q), (QStringList{n + "/3", n + "/3"}));
    EXPECT_EQ(Rows("SELECT 品番 || '/' || 出庫先 FROM 販売データ WHERE 品番=" + q), QStringList{n + "/" + n});
  }
  for (const char* table : {"入庫履歴", "販売データ"})
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM ") + table + " WHERE 品番 IN ('P1X','P4X','1','2')"),
              QStringList{"0"});
  const QStringList faults = CheckConsistency({numbers});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
