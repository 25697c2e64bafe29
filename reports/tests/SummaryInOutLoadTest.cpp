// The summary window's in/out rows read straight into a list that keeps only
// what the conditions keep, against reading both histories whole, building
// every row and removing the others.

#include <gtest/gtest.h>

#include <functional>

#include "SalesDataList.h"
#include "Shipmentdisplistdef.h"
#include "Stockfolderdef.h"
#include "SummaryDbFixture.h"
#include "WarehousingHistoryList.h"
#include "summary/SummaryInOutList.h"

namespace {

class SummaryInOutLoad : public kvtest::SummaryDbSuite {
 protected:
  // The movements give running balances of 10, 7, 12 and 8 for K1, and 8 and 6 for k2. T9 lies in
  // the trash folder, so its receipt must not appear in a result.
  void SetUp() override {
    SummaryDbSuite::SetUp();
    SummaryOptions.SetWshWholeProject(true);
    AddItem("K1", "段ボール箱", 2, "100");
    AddItem("k2", "紙袋", 3, "50");
    AddItem("T9", "捨てる箱", TRASH_FOLDER_ID, "10");
    AddReceipt("K1", "2024/01/05", "10");
    AddShipment("K1", "2024/01/06", "3", "900", "600");
    AddReceipt("K1", "2024/02/01", "5");
    AddShipment("K1", "2024/02/03", "4", "1200", "-20");
    AddReceipt("k2", "2024/01/07", "8");
    AddShipment("k2", "2024/03/01", "2", "300", "200");
    AddReceipt("T9", "2024/01/09", "1");
  }

  // Both histories whole, every row built, the excluded ones removed.
  static std::vector<MovementRow> TwoSteps(const kv::InOutConditions& conditions, const QSet<QString>& trash) {
    // The reference result. The queries use EXPECT because gtest's fatal ASSERT macros cannot
    // stand in a function that returns a value.
    SalesDataList sales;
    WarehousingHistoryList receipts;
    EXPECT_TRUE(sales.Query(QString()));
    EXPECT_TRUE(receipts.Query(QString(), true));
    ShipmentDispList list;
    ShipmentDispListInit(list);
    // Balances are worked out here over all the movements. Removing rows first would leave later
    // balances without the quantities of the removed ones.
    BuildMovementRows(list, QString(), receipts, sales);
    kv::RemoveExcludedMovements(list, conditions, trash);
    return list.Rows;
  }
};

TEST_F(SummaryInOutLoad, KeepsWhatTheConditionsKeepWithTheBalancesOfEveryRow) {
  QSet<QString> trash;
  ASSERT_TRUE(kv::LoadTrashGoodsTurns(trash));
  ASSERT_EQ(trash.size(), 1);
  // Six of the seven movements remain without a condition, as T9's receipt is trash. The name "箱"
  // also occurs in T9's name, yet only K1's four count; the prefix "k" finds k2 but not K1.
  const struct {
    const char* name;
    std::function<void(kv::InOutConditions&)> set;
    int kept;
  } cases[] = {
      {"no condition", [](kv::InOutConditions&) {}, 6},
      {"shipments only", [](kv::InOutConditions& c) { c.dataType = 2; }, 3},
      {"goods name", [](kv::InOutConditions& c) { c.tradeName = QStringLiteral("箱"); }, 4},
      {"item number prefix", [](kv::InOutConditions& c) { c.goodsTurn = QStringLiteral("k"); }, 2},
      {"date range",
       [](kv::InOutConditions& c) {
         // Both bounds are days with a movement: K1's shipment on 01/06 and its receipt on 02/01
         // stay, with k2's receipt on 01/07 between them.
         c.dayRange = true;
         c.startDay = QStringLiteral("2024/01/06");
         c.endDay = QStringLiteral("2024/02/01");
       },
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kv::InOutConditions conditions;
    c.set(conditions);
    ShipmentDispList list;
    ShipmentDispListInit(list);
    list.Rows.resize(2);  // whatever stood there goes
    EXPECT_TRUE(kv::LoadInOutMovements(list, conditions, trash));
    EXPECT_EQ(list.RowCount(), c.kept);
    // Compares whole rows and their order, so a wrong balance fails even when the count is right.
    EXPECT_EQ(list.Rows, TwoSteps(conditions, trash));
  }

  // The shipments alone still count the receipts before them.
  ShipmentDispList list;
  ShipmentDispListInit(list);
  kv::InOutConditions shipments;
  shipments.dataType = 2;
  ASSERT_TRUE(kv::LoadInOutMovements(list, shipments, trash));
  ASSERT_EQ(list.RowCount(), 3);
  // K1 has 10 - 3 = 7 after its first shipment and 7 + 5 - 4 = 8 after its second; k2 has 8 - 2 =
  // 6. Without the receipts that the condition hides, these figures would be wrong.
  EXPECT_EQ(list.Rows[0].在庫数, 7);
  EXPECT_EQ(list.Rows[1].在庫数, 8);
  EXPECT_EQ(list.Rows[2].在庫数, 6);
}

}  // namespace
