/*
 * Divides a set into its parts: DivideInScope reads the set again, returns each part to stock with
 * a receiving row, then ships the set itself, and WriteSetDivide commits only when all of it
 * succeeded. The touched list grows as parts are reached and tells the refresh after the scope
 * which items to read again.
 */
#include "SetDivideWrites.h"

#include <QStringList>

#include "ClsStockDataList.h"
#include "GoodsMasterRecord.h"
#include "ProjectSettings.h"
#include "ReceivingWrites.h"
#include "SalesDataList.h"
#include "SqlQuote.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

double OrZero(double value) { return IsUnsetDouble(value) ? 0.0 : value; }

// The part taken back: its 還元 row, its 仕入日, its totals and its goods
// master. SetDivide::Done when every step was written.
SetDivide ReturnPartForDivide(const StockRecord& part, double quantity,
                              const SetDivideRequest& request) {
  ReceivingEntry entry;
  entry.supplier = request.supplier;
  entry.quantity = quantity;
  entry.time = request.time;
  // The person and money columns of the row come from the part as just read; the request gives
  // only supplier, time and date.
  if (!AddPanelReceivingRow(part, entry, MovementKind::Restored, request.date)) return SetDivide::HistoryFailed;
  if (!SetStockingDay(part.品番, request.date)) return SetDivide::StockDateFailed;
  if (!UpdateStockTotals(part, true)) return SetDivide::TotalsFailed;
  // The setting is asked here directly, since AddPanelReceivingRow does not look at
  // entry.saveGoodsMaster.
  if (ProjectSettings.ISUPDATEGOODSMASTER && !StockRecordSaveToGoodsMaster(part))
    return SetDivide::GoodsMasterFailed;
  return SetDivide::Done;
}

SetDivideResult DivideInScope(const SetDivideRequest& request, QStringList& touched) {
  SetDivideResult result;
  StockRecord set;
  if (RereadStockItem(request.setGoodsTurn, set) != StockReread::Found) {
    result.outcome = SetDivide::SetGone;
    return result;
  }
  touched[0] = set.品番;
  // The parts are counted only after the composition was read; a set with a single part is refused
  // as NotASet.
  if (!set.isSet || !ReadSetComposition(set) || set.setParts.size() < 2) {
    result.outcome = SetDivide::NotASet;
    return result;
  }
  for (const StockSetPart& entry : set.setParts) {
    touched << entry.子品番;
    // Noted before the part is tried, so that any return from the loop names it; cleared
    // afterwards because a failed shipment of the set concerns no part.
    result.failedPart = entry.子品番;
    StockRecord part;
    if (RereadStockItem(entry.子品番, part) != StockReread::Found) {
      result.outcome = SetDivide::PartGone;
      return result;
    }
    // Dividing 2 sets that hold 3 of a part returns 6; an unset 個数 counts 0.
    result.outcome = ReturnPartForDivide(part, request.quantity * OrZero(entry.個数), request);
    if (result.outcome != SetDivide::Done) return result;
  }
  result.failedPart.clear();
  result.outcome = AddSetMovementShipment(set, request.quantity, MovementKind::Divided, request.date, request.time)
                       ? SetDivide::Done
                       : SetDivide::ShipFailed;
  return result;
}

}  // namespace

SetDivideResult WriteSetDivide(const SetDivideRequest& request) {
  SetDivideResult result;
  QStringList touched{request.setGoodsTurn};
  {
    StockMovementScope scope;
    if (!scope.Begun()) {
      result.outcome = SetDivide::Busy;
      return result;
    }
    result = DivideInScope(request, touched);
    if (result.outcome == SetDivide::Done && !scope.Commit())
      result.outcome = SetDivide::ShipFailed;
  }
  if (result.outcome == SetDivide::Done) {
    // Done after the scope has closed, so memory takes only committed values.
    for (const QString& goodsTurn : touched) ReloadStockItem(GlobalStockList, goodsTurn, true);
  } else {
    ReloadAfterRollback(GlobalStockList, touched);
  }
  return result;
}

}  // namespace kv
