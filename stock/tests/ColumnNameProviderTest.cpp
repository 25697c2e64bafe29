#include <gtest/gtest.h>

#include "ColumnNames.h"
#include "Kvsetsdef.h"
#include "StockRegistration.h"

// The options dialogs of the foundation name columns through the provider
// that the stock library installs; a renamed column must show its new name.
TEST(ColumnNameProvider, ReportsTheLiveDisplayNames) {
  kv::RegisterStockLibrary();
  const auto savedStock = StockListItems;
  const auto savedShipment = ShipmentListItems;
  StockListItems.assign(StockListItemDefaults.begin(), StockListItemDefaults.end());
  ShipmentListItems.assign(ShipmentListItemDefaults.begin(), ShipmentListItemDefaults.end());
  ASSERT_FALSE(StockListItems.empty());
  StockListItems[0].displayName = QStringLiteral("型番");
  const QString key = StockListItems[0].key;

  EXPECT_EQ(kv::ColumnDisplayName(kv::ColumnList::Stock, key), QStringLiteral("型番"));
  EXPECT_EQ(kv::ColumnDisplayName(kv::ColumnList::Shipment, ShipmentListItems[0].key),
            ShipmentListItems[0].displayName);
  // An unknown key falls back to the key itself.
  EXPECT_EQ(kv::ColumnDisplayName(kv::ColumnList::Stock, QStringLiteral("無い列")),
            QStringLiteral("無い列"));

  StockListItems = savedStock;
  ShipmentListItems = savedShipment;
}
