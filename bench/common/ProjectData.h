#pragma once

// The project data of the benchmarks: items with about ten in/out rows each
// (receipts, shipments and, on every tenth item, a stock-taking row), written
// through the program's own statements with the stored totals the program
// itself would write.

#include <QString>

#include <vector>

namespace kvbench {

// What the generated rows of an item add up to: what the program stores
// for it after UpdateStockTotals, and what the all-items sums of the load
// would make of it.
struct ItemTotals {
  long stock = 0;       // 在庫数
  long shipped = 0;     // 出庫数: shipped since the last stock-taking
  long received = 0;    // the last stock-taking's count and what was received after it
  long amount = 0;      // 在庫金額
  long price = 0;       // money sums over every shipment (販売価格, 手数料: Σ 出庫数 × unit)
  long fee = 0;
  long transfer = 0;
  long profit = 0;
  long expense = 0;
  long cost = 0;        // 原価 of the item and of its receiving rows
  long quickStock = 0;  // Σ all receiving rows − Σ all shipments
  long allShipped = 0;  // Σ all shipments
  long allReceived = 0; // Σ all receiving rows (the stock-taking's count among them)
  bool anyShipment = false;
  bool stockTaking = false;
};

// The figures the stock list shows of an item (its record after a full
// load or a reload), worked out from its generated rows. The one place of
// the rule, so that it follows the program's:
// - 在庫数: the stock since the last stock-taking;
// - 出庫数 and 仕入個数 (the received total): counted from the item's last
//   stock-taking on (its count and the receipts after it), whatever the
//   sums of all its rows say;
// - 販売価格, 手数料 (Σ 出庫数 × unit), 振込金額, 出庫経費, 粗利: over every
//   shipment; none for an item without a shipment (so are 出庫数);
// - 在庫金額 and 出庫金額: the stock and 出庫数 at the item's 原価.
// A take-back (DataOptions::tiedTakeBacks) takes its piece off 出庫数, its
// piece × the shipment's unit 販売価格 and 手数料 off those, its share of the
// shipment's 振込金額 off 振込金額 and its share of the profit off 粗利, and
// puts the piece back into 在庫数; 仕入個数 and 出庫経費 stay.
struct ListFigures {
  double stock = 0, shipped = 0, received = 0, stockAmount = 0, shippedAmount = 0;
  double price = 0, fee = 0, transfer = 0, expense = 0, profit = 0;
  bool anyShipment = false;  // without one, 出庫数 and the money sums are empty
};
ListFigures ShownInStockList(const ItemTotals& t);

struct DataOptions {
  // Every item ends with stock above 0 (a last receipt where needed).
  bool positiveStock = false;
  // This item gets hotMovements more rows (receipts of 2 and shipments of 1
  // in turn).
  int hotItem = -1;
  int hotMovements = 0;
  // Every eighth item (TiedShipment) ships 3 pieces at once, and two of them
  // come back one at a time, each by a take-back tied to that shipment as
  // the program writes it: its ID made from the shipment's ID and its own
  // serial number, its shares of the shipment's 振込金額 and 粗利 stored in
  // its row. The shipment's figures are such that every share is a whole
  // number of yen.
  bool tiedTakeBacks = false;
};

// The items with tied take-backs (DataOptions::tiedTakeBacks): items
// 1, 9, 17, ... (no stock-taking among them).
inline bool HasTiedTakeBacks(int item) { return item % 8 == 1; }

// The shipment of such an item that its take-backs return pieces of, as
// generated: the whole row's 振込金額, 粗利 and 出庫経費, the unit 販売価格
// and 手数料, the item's 原価, and its take-backs in their order (each of
// one piece).
struct TiedShipment {
  int item = -1;
  QString id;
  QString day;  // 販売日
  long pieces = 3;
  long unitPrice = 0, unitFee = 0, transfer = 0, profit = 0, expense = 0, cost = 0;
  std::vector<QString> takeBacks;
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
// project and returns each item's totals (and, when asked, the shipments
// with tied take-backs, by item).
bool BuildProjectData(int items, std::vector<ItemTotals>& totals, const DataOptions& options = {},
                      std::vector<TiedShipment>* tied = nullptr);

}  // namespace kvbench
