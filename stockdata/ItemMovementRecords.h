#pragma once

// One item's in/out rows as its history lists read them, read once and kept
// while the database holds the same: a scan of an item reads its rows once,
// and the re-read of the item, the totals written after a movement, the
// item's sums and the history a window shows all take them from here.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "ItemMovementSums.h"
#include "SalesDataList.h"
#include "WarehousingHistoryList.h"

namespace kv {

struct ItemMovementRecords {
  // The item number the rows were read for.
  QString asked;
  // The item number as 在庫データ spells it; empty when the item has no row
  // in either history.
  QString stored;
  // As WarehousingHistoryList::Query(item, false) reads them.
  std::vector<WarehousingHistoryRecord> receipts;
  // As SalesDataList::QueryGoodsTurnOnly(item) reads them.
  std::vector<SalesDataRecord> sales;
  // Their sums, once worked out (SumOneItemMovements): the rows do not
  // change, so neither do these.
  mutable std::optional<ItemMovementTotals> sums;
};

// The item's rows: those kept from an earlier read of this item (letter
// case folded) when nothing that could change them happened since (another
// connection's commit, a rollback, a history row of this item added or any
// history row changed or deleted, the item's own row in 在庫データ
// changed), else read now and kept. The recent items are kept while their
// rows together stay within a bound. Null when a query fails or nothing is
// open.
std::shared_ptr<const ItemMovementRecords> ItemMovementsOf(const QString& goodsTurn);

// For a writer about to change a row that the kept rows do not show (the
// item's stored totals): true when the kept rows still stand for the
// database now. After that write the writer calls KeepItemMovements so the
// rows stay valid; a writer that changes anything the rows show calls
// neither.
bool ItemMovementsCurrent(const QString& goodsTurn);
void KeepItemMovements(const QString& goodsTurn);

// Drops the kept rows (their memory with them).
void ForgetItemMovements();

}  // namespace kv
