// Item numbers holding what QString::arg reads as its own ("%1", "%L1",
// "%%") go through every writer of the receiving panel, the shipping window
// and the stock store unchanged, in every table they reach.
#include <gtest/gtest.h>

#include <QStringList>

#include "ClsStockDataList.h"
#include "MovementTestSupport.h"
#include "QtTestPrinters.h"
#include "ReceivingWrites.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "SqlQuote.h"
#include "StockItemStore.h"
#include "StockRecord.h"

namespace {

class ItemNumberText : public kvtest::MovementProjectTest {
 protected:
  void SetUp() override {
    MovementProjectTest::SetUp();
    // Items a wrong substitution would land on.
    for (const char* existing : {"P1X", "P4X", "1", "S1"})
      ASSERT_TRUE(kvtest::AddItem(QString::fromUtf8(existing), QStringLiteral("既存"), 10));
    ASSERT_TRUE(kvtest::AddItem(QStringLiteral("A001"), QStringLiteral("部品"), 10));
  }

  static kv::ReceivingEntry Entry(double quantity) {
    kv::ReceivingEntry entry;
    entry.quantity = quantity;
    entry.time = QStringLiteral("090000");
    entry.saveGoodsMaster = false;
    return entry;
  }
  // The item numbers stored in one column of one table, sorted.
  static QStringList Stored(const QString& table, const QString& column, const QString& where) {
    QStringList rows = kvtest::Rows(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                                    QStringLiteral(" WHERE ") + where);
    rows.sort();
    return rows;
  }
  static QStringList Sorted(QStringList rows) {
    rows.sort();
    return rows;
  }
};

TEST_F(ItemNumberText, PlaceholdersInItemNumbersAreStoredAsTyped) {
  const QStringList numbers = {QStringLiteral("P%1X"), QStringLiteral("P%4X"), QStringLiteral("%2"),
                               QStringLiteral("%9"),   QStringLiteral("a%L1b"), QStringLiteral("100%%"),
                               QStringLiteral("%1%2"), QStringLiteral("%3 %5 %7")};
  for (const QString& n : numbers) {
    SCOPED_TRACE(n.toStdString());
    const QString q = kv::SqlQuote(n);
    const QString set = QStringLiteral("S") + n;
    const QString renamed = n + QStringLiteral("%6");

    // Receiving a new item.
    StockRecord item;
    StockRecordInitGoodsTurn(item, n);
    item.商品名 = QStringLiteral("百分率の品");
    item.仕入個数 = 5;
    ASSERT_EQ(kv::ReceiveNewItem(item, Entry(5), kv::NewSetReceipt::Plain).result, kv::ReceivingWrite::Done);
    // A shipment of it.
    SalesDataRecord sale;
    SalesDataRecordInitGoodsTurn(sale, n);
    sale.出庫数 = 2;
    sale.販売日 = QStringLiteral("2024/05/01");
    sale.出庫先 = n;
    sale.種別 = 2;
    StockRecord shipped;
    ASSERT_EQ(kv::AddSalesRow(sale, shipped), kv::ShipmentWrite::Done);
    // More stock added to it.
    StockRecord shown = *GlobalStockList.FindItem(n);
    shown.仕入日 = QStringLiteral("2024/05/02");
    ASSERT_EQ(kv::AddToStock(shown, Entry(1), false).result, kv::ReceivingWrite::Done);
    // A new set with it as its first part.
    StockRecord composed;
    StockRecordInitGoodsTurn(composed, set);
    composed.商品名 = QStringLiteral("組");
    composed.仕入個数 = 1;
    composed.isSet = true;
    composed.setPartsKnown = true;
    for (const QString& part : {n, QStringLiteral("A001")}) {
      StockSetPart p;
      p.親品番 = set;
      p.子品番 = part;
      p.個数 = 1;
      p.順位 = static_cast<std::int32_t>(composed.setParts.size() + 1);
      composed.setParts.push_back(p);
    }
    ASSERT_EQ(kv::ReceiveNewItem(composed, Entry(1), kv::NewSetReceipt::Checked).result,
              kv::ReceivingWrite::Done);

    EXPECT_EQ(Stored("在庫データ", "品番", "品番=" + q), QStringList{n});
    EXPECT_EQ(Stored("入庫履歴", "品番 || '/' || 入庫数", "品番=" + q), (QStringList{n + "/1", n + "/5"}));
    EXPECT_EQ(Stored("販売データ", "品番 || '/' || 出庫先", "品番=" + q), QStringList{n + "/" + n});
    EXPECT_EQ(kvtest::Rows("SELECT 子品番 || '/' || 順位 FROM 群体マスタ WHERE 親品番=" + kv::SqlQuote(set) +
                           " ORDER BY 順位"),
              (QStringList{n + "/1", QStringLiteral("A001/2")}));
    // The same set rewritten through the stock store.
    ASSERT_TRUE(UpdateStockRecord(GlobalStockList, composed, false, false, true));
    EXPECT_EQ(kvtest::Rows("SELECT 子品番 FROM 群体マスタ WHERE 親品番=" + kv::SqlQuote(set) + " ORDER BY 順位"),
              (QStringList{n, QStringLiteral("A001")}));

    // Renamed by the receiving panel's change: every table follows.
    StockRecord changed = *GlobalStockList.FindItem(n);
    changed.品番 = renamed;
    ASSERT_EQ(kv::ChangeStock(changed, n, Entry(kv::kUnsetDouble)).result, kv::ReceivingWrite::Done);
    const QString r = kv::SqlQuote(renamed);
    EXPECT_EQ(Stored("在庫データ", "品番", "品番=" + r), QStringList{renamed});
    EXPECT_EQ(Stored("入庫履歴", "品番", "品番=" + r), (QStringList{renamed, renamed}));
    EXPECT_EQ(Stored("販売データ", "品番", "品番=" + r), QStringList{renamed});
    EXPECT_EQ(Stored("群体マスタ", "子品番", "親品番=" + kv::SqlQuote(set)),
              Sorted({QStringLiteral("A001"), renamed}));
    for (const char* table : {"在庫データ", "入庫履歴", "販売データ"})
      EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT count(*) FROM ") + table + " WHERE 品番=" + q),
                QStringList{"0"});
    // And back through the stock store's rename.
    ASSERT_TRUE(RenameGoodsTurn(GlobalStockList, renamed, n));
    EXPECT_EQ(Stored("入庫履歴", "品番", "品番=" + q), (QStringList{n, n}));
    EXPECT_EQ(Stored("群体マスタ", "子品番", "親品番=" + kv::SqlQuote(set)), Sorted({QStringLiteral("A001"), n}));
  }
  // The items a substitution could have hit kept their rows alone.
  EXPECT_EQ(kvtest::Rows("SELECT count(*) FROM 群体マスタ WHERE 子品番 IN ('P1X','P4X','1','S1')"),
            QStringList{"0"});
  EXPECT_EQ(kvtest::Rows("SELECT count(*) FROM 販売データ WHERE 品番 IN ('P1X','P4X','1','S1')"), QStringList{"0"});
  const QStringList faults = kvtest::CheckConsistency({numbers});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
