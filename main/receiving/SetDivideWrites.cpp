/*
 * Divides sets back into their parts inside one stock movement scope: each part of the composition
 * gets a history row, a new stocking date and updated totals, and after the last part the set
 * itself gets one outgoing row. WriteSetDivide opens the scope, lets DivideInScope do the writes
 * and commits only when the outcome is Done. The first step that fails ends the run, and the
 * outcome names that step. The item numbers touched are collected on the way, so that the stock
 * list is reloaded for them whether the writes were kept or not.
 */
#include "SetDivideWrites.h"

#include <QStringList>

#include "ClsStockDataList.h"
#include "GoodsMasterRecord.h"
#include "ProjectSettings.h"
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

// A part whose count is unset comes back with quantity 0 instead of a product made with the unset
// marker.
double OrZero(double value) { return IsUnsetDouble(value) ? 0.0 : value; }

// The part taken back: its 還元 row, its 仕入日, its totals and its goods
// master. SetDivide::Done when every step was written.
SetDivide ReturnPartForDivide(const StockRecord& part, double quantity,
                              const SetDivideRequest& request) {
  WarehousingHistoryRecord row;
  WarehousingHistoryRecordInit(row);
  row.品番 = part.品番;
  row.通し番号 = NextSerialNumber();
  row.入庫先 = request.supplier;
  row.入庫数 = quantity;
  row.日付 = request.date;
  row.時刻 = request.time;
  row.担当者 = part.担当者;
  row.仕入 = part.仕入;
  row.仕入税 = part.仕入税;
  row.経費１ = part.経費１;
  row.経費２ = part.経費２;
  row.原価 = part.原価;
  row.種別 = 8;
  WarehousingHistoryList rows;
  // The serial number is tested first, so a negative one stops here before any row is added.
  if (row.通し番号 < 0 || !rows.AddWarehousingHistory(row, true)) return SetDivide::HistoryFailed;

  yxDAODataBase& db = TheDatabase();
  if (!db.BeginTrans()) return SetDivide::StockDateFailed;
  if (!db.Execute(QStringLiteral("UPDATE %1 SET %2=%3 WHERE %4=%5")
                      .arg(QStringLiteral("在庫データ"), QStringLiteral("仕入日"),
                           SqlQuote(request.date), QStringLiteral("品番"), SqlQuote(part.品番)))) {
    db.Rollback();
    return SetDivide::StockDateFailed;
  }
  if (!db.CommitTrans()) return SetDivide::StockDateFailed;

  if (!UpdateStockTotals(part, true)) return SetDivide::TotalsFailed;
  // With the setting off, the goods master is left alone and the part still counts as done.
  if (ProjectSettings.ISUPDATEGOODSMASTER && !StockRecordSaveToGoodsMaster(part))
    return SetDivide::GoodsMasterFailed;
  return SetDivide::Done;
}

// The set's one 分解 row and its totals.
bool ShipSetForDivide(const StockRecord& set, const SetDivideRequest& request) {
  SalesDataRecord row;
  SalesDataRecordInitGoodsTurn(row, set.品番);
  row.出庫数 = request.quantity;
  row.販売価格 = 0;
  row.振込金額 = 0;
  row.粗利 = 0;
  row.販売日 = request.date;
  row.時刻 = request.time;
  row.種別 = 6;
  row.通し番号 = NextSerialNumber();
  SalesDataList sales;
  // The order of the tests matters: no row without a serial number, and no totals before the row
  // is in.
  return row.通し番号 >= 0 && sales.Add(row, true) && UpdateStockTotals(set, true);
}

SetDivideResult DivideInScope(const SetDivideRequest& request, QStringList& touched) {
  SetDivideResult result;
  StockRecord set;
  if (RereadStockItem(request.setGoodsTurn, set) != StockReread::Found) {
    result.outcome = SetDivide::SetGone;
    return result;
  }
  // Index 0 holds the requested number, put there by WriteSetDivide; the stored number replaces it
  // for the later reload.
  touched[0] = set.品番;
  if (!set.isSet || !ReadSetComposition(set) || set.setParts.size() < 2) {
    result.outcome = SetDivide::NotASet;
    return result;
  }
  for (const StockSetPart& entry : set.setParts) {
    touched << entry.子品番;
    // Named before the part is read, so that each early return below tells which part stopped the
    // run.
    result.failedPart = entry.子品番;
    StockRecord part;
    if (RereadStockItem(entry.子品番, part) != StockReread::Found) {
      result.outcome = SetDivide::PartGone;
      return result;
    }
    // Dividing 3 sets that hold 2 of this part each gives 6 back.
    result.outcome = ReturnPartForDivide(part, request.quantity * OrZero(entry.個数), request);
    if (result.outcome != SetDivide::Done) return result;
  }
  result.failedPart.clear();
  result.outcome = ShipSetForDivide(set, request) ? SetDivide::Done : SetDivide::ShipFailed;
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
    // A commit that fails must not be reported as Done, or the caller would take lost writes for
    // kept ones.
    if (result.outcome == SetDivide::Done && !scope.Commit())
      result.outcome = SetDivide::ShipFailed;
  }
  if (result.outcome == SetDivide::Done) {
    for (const QString& goodsTurn : touched) ReloadStockItem(GlobalStockList, goodsTurn, true);
  } else {
    ReloadAfterRollback(GlobalStockList, touched);
  }
  return result;
}

}  // namespace kv
