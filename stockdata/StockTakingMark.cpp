/*
 * Changes the 棚卸 mark of one item by reading, changing and writing its record inside one
 * StockMovementScope. RereadStockItem supplies the stored record, UpdateStockRecord writes it and
 * Commit completes the scope; if either of the last two is refused, the scope is rolled back and
 * the list reloaded.
 */
#include "StockTakingMark.h"

#include <QStringList>

#include "ClsStockDataList.h"
#include "Kvsetsdef.h"
#include "StockItemStore.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "UnsetMarkers.h"

kv::StockTakingResult kv::WriteStockTakingMark(ClsStockDataList& list, const QString& goodsTurn,
                                               StockTakingMark mark) {
  if (goodsTurn.isEmpty()) return StockTakingResult::Gone;
  bool rolledBack = false;
  StockTakingResult result = StockTakingResult::Done;
  QString stored = goodsTurn;
  {
    StockMovementScope scope;
    if (!scope.Begun()) return StockTakingResult::Busy;
    StockRecord record;
    switch (RereadStockItem(list, goodsTurn, record)) {
      case StockReread::Gone:
        return StockTakingResult::Gone;
      case StockReread::Failed:
        return StockTakingResult::Failed;
      case StockReread::Found:
        break;
    }
    // Kept outside the block because the reload needs the item number after the record is gone.
    stored = record.品番;
    switch (mark) {
      case StockTakingMark::On:
        record.棚卸 = 1;
        break;
      case StockTakingMark::Off:
        record.棚卸 = kUnsetInt;
        break;
      case StockTakingMark::Toggle:
        // Off means unset, not 0: unset becomes 1, and 1 becomes unset.
        record.棚卸 = IsUnsetInt(record.棚卸) ? 1 : kUnsetInt;
        break;
    }
    // The re-read record carries no set composition, so the stored one
    // stays as it is.
    record.setPartsKnown = false;
    // Commit is not tried when the update was refused.
    if (!UpdateStockRecord(list, record, {.ownTransaction = true, .recomputeTotals = true}) || !scope.Commit()) {
      scope.Rollback();
      rolledBack = true;
      result = StockTakingResult::Failed;
    }
  }
  // Runs after the block, when the scope has already ended.
  if (rolledBack) ReloadAfterRollback(list, QStringList{stored});
  return result;
}
