#pragma once

// The project data of the benchmarks: items with about ten in/out rows each
// (receipts, shipments and, on every tenth item, a stock-taking row), written
// through the program's own statements with the stored totals the program
// itself would write.

#include <QString>

#include <vector>

namespace kvbench {

// What the program stores for an item after UpdateStockTotals, and what the
// all-items sums of the load would make of it.
struct ItemTotals {
  long stock = 0;       // 在庫数
  long shipped = 0;     // 出庫数: shipped since the last stock-taking
  long amount = 0;      // 在庫金額
  long price = 0;       // money sums over every shipment (販売価格, 手数料: Σ 出庫数 × unit)
  long fee = 0;
  long transfer = 0;
  long profit = 0;
  long expense = 0;
  long cost = 0;        // 原価 of the item and of its receiving rows
  long quickStock = 0;  // Σ all receiving rows − Σ all shipments
  long allShipped = 0;  // Σ all shipments
  bool anyShipment = false;
  bool stockTaking = false;
};

struct DataOptions {
  // Every item ends with stock above 0 (a last receipt where needed).
  bool positiveStock = false;
  // This item gets hotMovements more rows (receipts of 2 and shipments of 1
  // in turn).
  int hotItem = -1;
  int hotMovements = 0;
};

// "B0000000", "B0000001", ...
QString ItemNumber(int i);
// The item's 商品名, 保管場所 and 商品ID.
QString ItemName(int i);
QString ItemPlace(int i);
QString ItemGoodsId(int i);
QString DayText(int day);
QString RowId(long serial);

// Writes `items` items with their histories in one transaction on the open
// project and returns each item's totals.
bool BuildProjectData(int items, std::vector<ItemTotals>& totals, const DataOptions& options = {});

}  // namespace kvbench
