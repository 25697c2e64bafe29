#include "ShipmentWrites.h"

#include "ClsStockDataList.h"
#include "InputHistory.h"
#include "ItemMovementRecords.h"
#include "ShipSummaryList.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "TakeBackShares.h"
#include "UserPassword.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

QString HistoryKey() { return QString::fromUtf16(kShipmentNameHistoryKey); }

ShipmentWrite Reread(const QString& goodsTurn, StockRecord& item) {
  switch (RereadStockItem(goodsTurn, item)) {
    case StockReread::Found:
      return ShipmentWrite::Done;
    case StockReread::Gone:
      return ShipmentWrite::Gone;
    case StockReread::Failed:
      break;
  }
  return ShipmentWrite::Failed;
}

// The serial number and the destination of a row about to be written. Only
// remembering the destination may fail alone: its own save point is rolled
// back and the movement goes on.
bool NumberAndRemember(SalesDataRecord& record) {
  record.通し番号 = NextSerialNumber();
  if (record.通し番号 < 0) return false;
  InputHistory::Add(HistoryKey(), record.出庫先);
  return true;
}

// Memory after the scope ended: the item's row, its sums and, after a
// failure, the input history.
ShipmentWrite Finish(ShipmentWrite result, const QString& goodsTurn) {
  if (result == ShipmentWrite::Done) {
    // A re-read item gets its sums with it; only an item that is gone needs
    // its shipment sums dropped on their own.
    if (!ReloadStockItem(GlobalStockList, goodsTurn, true))
      GlobalShipSummaryList.SumShipmentsByGoods(goodsTurn);
  } else {
    ReloadAfterFailedShipment(goodsTurn);
  }
  return result;
}

// The take-backs of the shipment `key` names as stored now (under the
// write lock) against its cancellation (`changed` null) or change: Done
// when they allow it, Held (and `hold` filled) when they do not, Failed
// when the rows cannot be read.
ShipmentWrite CheckHold(const QString& goodsTurn, const MovementKey& key, const SalesDataRecord* changed,
                        ShipmentHold* hold) {
  const std::shared_ptr<const ItemMovementRecords> rows = ItemMovementsOf(goodsTurn);
  if (!rows) return ShipmentWrite::Failed;
  ShipmentHold found = HoldOnShipment(ItemTakeBacks(*rows), key, changed);
  if (found.reason == ShipmentHold::Reason::None) return ShipmentWrite::Done;
  if (hold) *hold = std::move(found);
  return ShipmentWrite::Held;
}

template <class Steps>
ShipmentWrite RunMovement(const QString& goodsTurn, StockRecord& item, Steps steps) {
  ShipmentWrite result = ShipmentWrite::Failed;
  QString touched = goodsTurn;
  {
    StockMovementScope scope;
    if (!scope.Begun()) return ShipmentWrite::Busy;
    result = Reread(goodsTurn, item);
    if (result == ShipmentWrite::Done) {
      touched = item.品番;
      result = steps(item);
      if (result == ShipmentWrite::Done && !scope.Commit()) result = ShipmentWrite::Failed;
    }
  }
  return Finish(result, touched);
}

}  // namespace

ShipmentWrite WriteNewSalesRowInScope(SalesDataRecord& record, StockRecord& item) {
  const ShipmentWrite found = Reread(record.品番, item);
  if (found != ShipmentWrite::Done) return found;
  record.品番 = item.品番;
  SalesDataList sales;
  if (!NumberAndRemember(record) || !sales.Add(record, false) || !UpdateStockTotals(item, false))
    return ShipmentWrite::Failed;
  return ShipmentWrite::Done;
}

ShipmentWrite AddSalesRow(SalesDataRecord& record, StockRecord& item) {
  ShipmentWrite result = ShipmentWrite::Failed;
  QString touched = record.品番;
  {
    StockMovementScope scope;
    if (!scope.Begun()) return ShipmentWrite::Busy;
    result = WriteNewSalesRowInScope(record, item);
    if (result == ShipmentWrite::Done) touched = item.品番;
    if (result == ShipmentWrite::Done && !scope.Commit()) result = ShipmentWrite::Failed;
  }
  return Finish(result, touched);
}

ShipmentWrite ChangeSalesRow(SalesDataRecord& record, StockRecord& item, ShipmentHold* hold) {
  if (hold) *hold = ShipmentHold();
  // The stored row is the one its ID and its serial number name, before
  // the row takes a new number.
  const MovementKey stored(record.ID, record.通し番号);
  return RunMovement(record.品番, item, [&record, &stored, hold](StockRecord& found) {
    record.品番 = found.品番;
    if (const ShipmentWrite held = CheckHold(found.品番, stored, &record, hold); held != ShipmentWrite::Done)
      return held;
    // The shares of its take-backs follow the shipment as it now stands.
    SalesDataList sales;
    if (!NumberAndRemember(record) || !sales.UpdateSalesRecord(record, stored) || !StoreTakeBackShares(found.品番) ||
        !UpdateStockTotals(found, false))
      return ShipmentWrite::Failed;
    return ShipmentWrite::Done;
  });
}

ShipmentWrite DeleteSalesRow(const QString& goodsTurn, const MovementKey& key, StockRecord& item,
                             ShipmentHold* hold) {
  if (hold) *hold = ShipmentHold();
  return RunMovement(goodsTurn, item, [&key, hold](StockRecord& found) {
    if (const ShipmentWrite held = CheckHold(found.品番, key, nullptr, hold); held != ShipmentWrite::Done)
      return held;
    SalesDataList sales;
    if (!sales.Delete(found.品番, key) || !UpdateStockTotals(found, false)) return ShipmentWrite::Failed;
    return ShipmentWrite::Done;
  });
}

ShipmentWrite WriteShipmentBatch(ShipmentBatchPlan& plan, QString& failedItem) {
  failedItem.clear();
  if (plan.rows.empty()) return ShipmentWrite::Done;
  QStringList touched;
  ShipmentWrite result = ShipmentWrite::Done;
  {
    StockMovementScope scope;
    if (!scope.Begun()) return ShipmentWrite::Busy;
    for (SalesDataRecord& record : plan.rows) {
      StockRecord item;
      result = WriteNewSalesRowInScope(record, item);
      touched << record.品番;  // the stored spelling once the item was found
      if (result != ShipmentWrite::Done) {
        // Inside the scope the lock is held: any other answer is a failure.
        if (result != ShipmentWrite::Gone) result = ShipmentWrite::Failed;
        failedItem = record.品番;
        break;
      }
    }
    if (result == ShipmentWrite::Done && !scope.Commit()) result = ShipmentWrite::Failed;
  }
  if (result == ShipmentWrite::Done) {
    for (const QString& goodsTurn : touched) Finish(result, goodsTurn);
  } else if (TheDatabase().TransactionDepth() == 0) {
    ReloadAfterRollback(GlobalStockList, touched);
  }
  return result;
}

void ReloadAfterFailedShipment(const QString& goodsTurn) {
  ReloadAfterRollback(GlobalStockList, {goodsTurn});
}

}  // namespace kv
