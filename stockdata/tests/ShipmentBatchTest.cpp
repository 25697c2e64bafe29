// Several shipments written as one movement: all rows or none, the item
// that stopped the batch named, the list in memory as the database holds it.
#include <gtest/gtest.h>

#include "ClsStockDataList.h"
#include "MovementData.h"
#include "MovementKind.h"
#include "SalesDataList.h"
#include "ShipSummaryList.h"
#include "StockListLoad.h"
#include "ShipmentWrites.h"
#include "StockRecord.h"

using namespace kvtest;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

SalesDataRecord Shipment(const char* goodsTurn, double quantity) {
  SalesDataRecord record;
  SalesDataRecordInitGoodsTurn(record, U(goodsTurn));
  record.出庫数 = quantity;
  record.出庫先 = U("出庫先A");
  record.販売日 = U("2024/05/03");
  record.時刻 = U("120000");
  record.種別 = kv::Stored(kv::MovementKind::Shipment);
  return record;
}

double ListedStock(const char* goodsTurn) {
  const StockRecord* item = GlobalStockList.FindItem(U(goodsTurn));
  return item ? item->在庫数 : -1;
}

class ShipmentBatch : public MovementDataTest {
 protected:
  void SetUp() override {
    MovementDataTest::SetUp();
    ASSERT_TRUE(FillSmallProject());
    ASSERT_TRUE(LoadStockList(GlobalStockList, U("SELECT * FROM 在庫データ"), true));
  }
};

TEST_F(ShipmentBatch, AllRowsOrNoneAndTheStoppingItemIsNamed) {
  const QString sales = Rows(U("SELECT * FROM 販売データ ORDER BY ID")).join(u'\n');
  const QString stock = Rows(U("SELECT * FROM 在庫データ ORDER BY 品番")).join(u'\n');
  const double a = ListedStock("A001"), b = ListedStock("B001");
  QString failedItem = U("left over");

  // An item deleted after the questions: the rows before it are not kept.
  kv::ShipmentBatchPlan gone{{Shipment("A001", 1), Shipment("Z999", 1), Shipment("B001", 1)}};
  EXPECT_EQ(kv::WriteShipmentBatch(gone, failedItem), kv::ShipmentWrite::Gone);
  EXPECT_EQ(failedItem, U("Z999"));
  EXPECT_EQ(Rows(U("SELECT * FROM 販売データ ORDER BY ID")).join(u'\n'), sales);
  EXPECT_EQ(Rows(U("SELECT * FROM 在庫データ ORDER BY 品番")).join(u'\n'), stock);
  EXPECT_EQ(ListedStock("A001"), a);

  // A key in another letter case ships on the stored item.
  kv::ShipmentBatchPlan both{{Shipment("A001", 2), Shipment("b001", 1)}};
  EXPECT_EQ(kv::WriteShipmentBatch(both, failedItem), kv::ShipmentWrite::Done);
  EXPECT_EQ(failedItem, QString());
  EXPECT_EQ(Rows(U("SELECT 品番 || ':' || 出庫数 FROM 販売データ WHERE 出庫先='出庫先A' ORDER BY 品番")),
            (QStringList{U("A001:2"), U("B001:1")}));
  EXPECT_EQ(ListedStock("A001"), a - 2);
  EXPECT_EQ(ListedStock("B001"), b - 1);
  const ShipSummaryEntry* shipped = GlobalShipSummaryList.Find(U("B001"));
  ASSERT_NE(shipped, nullptr);
  EXPECT_EQ(shipped->出庫数, 1);

  // Nothing planned: nothing written, no lock taken.
  kv::ShipmentBatchPlan none;
  EXPECT_EQ(kv::WriteShipmentBatch(none, failedItem), kv::ShipmentWrite::Done);
}

}  // namespace
