#pragma once

// The database side of the shipping window: a new shipment row, a changed
// one and a deleted one, each written as one stock movement.
//
// Every routine opens a kv::StockMovementScope (a save point when the caller
// holds a transaction), reads the item again under the write lock and then
// writes in this order: the serial number, the input history of the
// destination, the row of 販売データ, the item's shipment sums and stored
// totals. Whatever fails, nothing of the movement is kept, and memory is
// read back from the database. Nothing here shows a window or processes
// events, so a caller asks its questions before and tells the outcome after.

#include <QString>
#include <vector>

#include "RowStatements.h"
#include "SalesDataList.h"
#include "StockRecord.h"
#include "TakeBackBounds.h"

namespace kv {

enum class ShipmentWrite {
  Done,
  Busy,    // the write lock could not be taken (StockBusyMessage)
  Gone,    // the item is no longer stored
  Failed,  // a write or the commit was refused; everything rolled back
  Held,    // take-backs of the shipment forbid it (ShipmentHold); nothing written
};

// The key under which the destinations typed into the shipping window are
// remembered.
inline constexpr const char16_t* kShipmentNameHistoryKey = u"ShipmentNameEdit";

// The steps of a new row inside an open scope: the item read again into
// `item`, a new serial number, the destination remembered, the row added
// with a new GUID (record.ID), the sums and totals stored. Neither commits
// nor rolls back.
ShipmentWrite WriteNewSalesRowInScope(SalesDataRecord& record, StockRecord& item);

// A new row of 販売データ (shipment or return) as one movement.
ShipmentWrite AddSalesRow(SalesDataRecord& record, StockRecord& item);

// The row of record.品番 that record.ID and record.通し番号 name
// (MovementKeys.h) rewritten as one movement, with a new serial number, and
// the shares of its take-backs stored again as the changed row gives them
// (TakeBackShares.h); Failed when no single row is named (it no longer
// exists, or no key names it alone). Held, nothing
// written, when the take-backs of the shipment as stored under the write
// lock forbid the change (kv::HoldOnShipment: fewer pieces than came back,
// or a date after a take-back); `hold`, when given, says why.
ShipmentWrite ChangeSalesRow(SalesDataRecord& record, StockRecord& item, ShipmentHold* hold = nullptr);

// The item's row that `key` names deleted and the item's totals
// recomputed as one movement; Failed when no single row is named (it no
// longer exists, or no key names it alone). Held, as for a change, when
// take-backs hold pieces of the shipment.
ShipmentWrite DeleteSalesRow(const QString& goodsTurn, const MovementKey& key, StockRecord& item,
                             ShipmentHold* hold = nullptr);

// What the question step of several shipments decided: one built row per
// item that is to be shipped, in order.
struct ShipmentBatchPlan {
  std::vector<SalesDataRecord> rows;
};

// Every planned row written as one movement (one scope: a save point inside
// a caller's transaction), each as WriteNewSalesRowInScope writes it, then
// committed. Done for an empty plan, which takes no lock. On success the
// touched items and their shipment sums are read again; otherwise nothing
// is kept, and once no transaction is open any more the touched items and
// the input history are read back. For Gone and Failed `failedItem` names
// the item whose row could not be written (empty when the commit failed).
ShipmentWrite WriteShipmentBatch(ShipmentBatchPlan& plan, QString& failedItem);

// After a movement that was not committed: the item and the input history
// read back from the database.
void ReloadAfterFailedShipment(const QString& goodsTurn);

}  // namespace kv
