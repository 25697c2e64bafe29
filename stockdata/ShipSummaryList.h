#pragma once

// Shipment totals per item number: the quantity shipped and the money sums
// of the item's shipment rows (販売価格 and 手数料 as amounts), for all
// items at once (one grouped query when the stock list is loaded: the plain
// sums over every shipment row) or for one item (from its in/out rows: the
// quantity counted from its last stock-taking on, the take-backs' shares
// taken off, kv::ItemMovementSums). An item with a stock-taking or a
// take-back shows the one-item sums (StockListLoad.h).

#include <QString>
#include <vector>

#include "ItemMovementSums.h"
#include "ItemSumList.h"
#include "UnsetMarkers.h"

struct ShipSummaryEntry {
  QString 品番;
  double 出庫数 = kv::kUnsetDouble;
  double 出庫経費 = kv::kUnsetDouble;
  double 粗利 = kv::kUnsetDouble;
  double 販売価格 = kv::kUnsetDouble;
  double 振込金額 = kv::kUnsetDouble;
  double 手数料 = kv::kUnsetDouble;

  bool operator==(const ShipSummaryEntry&) const = default;
};

class ShipSummaryList : public kv::ItemSumList<ShipSummaryEntry> {
 public:
  // Recomputes the sums of one item, or of every item for an empty item
  // number (all entries replaced). An item without shipment rows, or
  // missing from 在庫データ, ends without an entry. The recomputed entry of
  // one item goes to the end. False, the list unchanged, when a query
  // fails. Find, ReplaceItem and Clear are the sum list's.
  bool SumShipmentsByGoods(const QString& goodsTurn);
  // The entry of one row of the all-items statement: 品番, then the sums of
  // 出庫数, 粗利, 出庫数 × 販売価格, 振込金額, 出庫数 × 手数料 and 出庫経費.
  static ShipSummaryEntry EntryOfGroupedRow(const kv::RowCells& row);

  const std::vector<ShipSummaryEntry>& Entries() const { return Items(); }
};

// The sums the stock list shows.
extern ShipSummaryList GlobalShipSummaryList;

// The shipment summary of one item from its movement sums.
ShipSummaryEntry ShipSummaryEntryOf(const QString& goodsTurn, const kv::ItemMovementSums& sums);
