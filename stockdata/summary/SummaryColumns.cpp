/*
 * Each name function takes the key at a fixed position of StockListItemDefaults or
 * ShipmentListItemDefaults, so the summary statements follow the key texts held there. The
 * positions are bound to the order of the entries: inserting or moving one in those tables makes a
 * function return another column's name.
 */
#include "SummaryColumns.h"

#include "Kvsetsdef.h"
#include "MovementScope.h"

namespace kv::summary {

namespace {
// Positions in the built-in stock-list and in/out column tables.
constexpr int kStockGoodsTurn = 2;
constexpr int kStockGoodsName = 7;
constexpr int kStockQuantity = 14;
constexpr int kStockCost = 21;
constexpr int kStockAmount = 22;
constexpr int kShipQuantity = 6;
constexpr int kShipTransfer = 14;
constexpr int kShipDate = 17;
constexpr int kShipProfit = 18;

// The id indexes the table without a range check of its own, so it must be a position that exists
// there.
QString StockKey(int id) { return StockListItemDefaults[static_cast<std::size_t>(id)].key; }
QString ShipKey(int id) { return ShipmentListItemDefaults[static_cast<std::size_t>(id)].key; }
}  // namespace

QString GoodsTurnColumn() { return StockKey(kStockGoodsTurn); }
QString GoodsNameColumn() { return StockKey(kStockGoodsName); }
QString StockQuantityColumn() { return StockKey(kStockQuantity); }
QString CostColumn() { return StockKey(kStockCost); }
QString StockAmountColumn() { return StockKey(kStockAmount); }
QString ShippedQuantityColumn() { return ShipKey(kShipQuantity); }
QString TransferAmountColumn() { return ShipKey(kShipTransfer); }
QString SalesDateColumn() { return ShipKey(kShipDate); }
QString ProfitColumn() { return ShipKey(kShipProfit); }

// QString::number writes plain digits whatever the locale, so folder 1234 gives "1234" without a
// separator.
QString ScopeFolderText() { return QString::number(kv::ScopeFolderId()); }

}  // namespace kv::summary
