#pragma once

// Dividing sets back into their parts, as one stock movement.
//
// Inside one kv::StockMovementScope the set and every part are read again
// under the write lock; then, part by part in the order of the set's
// composition, a receiving-history row of kind 8 (還元) of quantity × the
// part's count, the part's 仕入日 set to the day of the division and its
// totals recomputed (and its goods master saved with ISUPDATEGOODSMASTER
// on); then one shipment row of kind 6 (分解) of the set and the set's
// totals. Every writer's result counts: the first failure rolls the whole
// division back. No window is shown and no event processed in between; the
// caller asks before and tells after.
//
// After the scope the set and its parts are read again into
// GlobalStockList, after a rollback too.

#include <QString>

namespace kv {

enum class SetDivide {
  Done,
  Busy,               // the write lock could not be taken; nothing written
  SetGone,            // the set is no longer stored (or could not be read)
  NotASet,            // the item is no set, or has fewer than two parts
  PartGone,           // a part is no longer stored (failedPart)
  HistoryFailed,      // a part's 還元 row was refused (failedPart)
  StockDateFailed,    // a part's 仕入日 update was refused (failedPart)
  TotalsFailed,       // a part's totals were refused (failedPart)
  GoodsMasterFailed,  // a part's goods master could not be saved (failedPart)
  ShipFailed,         // the set's 分解 row or totals were refused, or the commit failed
};

struct SetDivideRequest {
  QString setGoodsTurn;
  double quantity = 0;  // sets divided
  QString supplier;     // 入庫先 of the 還元 rows, trimmed by the caller
  QString date;         // "yyyy/mm/dd": 日付, 販売日 and the parts' 仕入日
  QString time;         // "hhnnss"
};

struct SetDivideResult {
  SetDivide outcome = SetDivide::ShipFailed;
  QString failedPart;  // the part's item number for the part outcomes
};

SetDivideResult WriteSetDivide(const SetDivideRequest& request);

}  // namespace kv
