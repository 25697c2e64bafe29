#include "HistoryMovementWrites.h"

#include <algorithm>
#include <functional>

#include "ClsStockDataList.h"
#include "ItemMovementRecords.h"
#include "ItemMovementSums.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
#include "RowStatements.h"
#include "SalesDataList.h"
#include "ShipSummaryList.h"
#include "SqlQuote.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "TakeBackShares.h"
#include "TSLtabCL.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

bool SameGoodsTurn(const QString& a, const QString& b) {
  return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

const QString kReceipts = QStringLiteral("入庫履歴");
const QString kSales = QStringLiteral("販売データ");

// The row of 入庫履歴 that `key` names for the item (kv::FindHistoryRow),
// its own columns only (its 原価 never falls back to the item's), and its
// engine row id. False when no single row is named or the query fails.
bool ReadHistoryRow(const QString& goodsTurn, const MovementKey& key, WarehousingHistoryRecord& row,
                    std::int64_t& rowId) {
  if (FindHistoryRow(kReceipts, goodsTurn, key, rowId) != RowMatch::One) return false;
  TSLtabCL table;
  if (!table.LoadQueryW(TheDatabase(), QStringLiteral("SELECT * FROM 入庫履歴 WHERE rowid=") + QString::number(rowId),
                        true))
    return false;
  WarehousingHistoryList one;
  if (!one.ReadRows(table) || one.Count() != 1) return false;
  row = one.Records().front();
  row.原価 = table.GetDoubleByNameW(1, QStringLiteral("原価"));
  row.商品名.clear();
  row.商品ID.clear();
  row.保管場所.clear();
  return true;
}

// The item's 仕入日 after one of its receiving rows was deleted: the newest
// date of the rows that remain ("" for none), read under the write lock.
bool TakeNewestStockingDay(StockRecord& item) {
  WarehousingHistoryList remaining;
  if (!remaining.Query(item.品番, false)) return false;
  item.仕入日 = remaining.LatestDate(QString());
  return true;
}

// The item's stored row and totals from the record read inside the scope.
bool WriteItem(const StockRecord& item) {
  return UpdateStockRecord(GlobalStockList, item, {.ownTransaction = true}) &&
         UpdateStockTotals(item, true);
}

// Runs `body` inside one movement scope with the item read again; commits
// when it gives Done. Afterwards the item is read again into the list.
HistoryWrite RunMovement(const QString& goodsTurn,
                         const std::function<HistoryWrite(StockRecord& item)>& body) {
  HistoryWrite result = HistoryWrite::StockFailed;
  QString touched = goodsTurn;
  {
    StockMovementScope scope;
    if (!scope.Begun()) {
      result = HistoryWrite::Busy;
    } else {
      StockRecord item;
      if (RereadStockItem(goodsTurn, item) != StockReread::Found) {
        result = HistoryWrite::ItemGone;
      } else {
        touched = item.品番;
        result = body(item);
        if (result == HistoryWrite::Done && !scope.Commit()) result = HistoryWrite::StockFailed;
      }
    }
  }
  if (result == HistoryWrite::Done)
    ReloadStockItem(GlobalStockList, touched, true);
  else if (result != HistoryWrite::Busy)
    ReloadAfterRollback(GlobalStockList, {touched});
  return result;
}

}  // namespace

double AdjustReceivedCount(double received, double oldQuantity, double newQuantity) {
  if (IsUnsetDouble(received) && IsUnsetDouble(oldQuantity) && IsUnsetDouble(newQuantity))
    return kUnsetDouble;
  const auto value = [](double v) { return IsUnsetDouble(v) ? 0.0 : v; };
  const double delta = value(newQuantity) - value(oldQuantity);
  const double result = value(received) + delta;
  if (delta < 0 && result < 0) return 0;
  return result;
}

HistoryWrite RegisterStockCount(const QString& goodsTurn, const HistoryEntry& entry) {
  return RunMovement(goodsTurn, [&](StockRecord& item) {
    WarehousingHistoryRecord row;
    WarehousingHistoryRecordInit(row);
    row.品番 = item.品番;
    row.通し番号 = NextSerialNumber();
    row.入庫先 = entry.supplier;
    row.入庫数 = entry.quantity;
    row.日付 = entry.date;
    row.担当者 = entry.person;
    row.時刻 = entry.time;
    row.種別 = Stored(MovementKind::StockTaking);
    WarehousingHistoryList rows;
    if (row.通し番号 < 0 || !rows.AddWarehousingHistory(row, true))
      return HistoryWrite::HistoryFailed;
    return WriteItem(item) ? HistoryWrite::Done : HistoryWrite::StockFailed;
  });
}

HistoryWrite CancelStockCount(const QString& goodsTurn, const MovementKey& key) {
  return RunMovement(goodsTurn, [&](StockRecord& item) {
    WarehousingHistoryRecord row;
    std::int64_t rowId = 0;
    if (!ReadHistoryRow(item.品番, key, row, rowId) || !IsKind(row.種別, MovementKind::StockTaking) ||
        !SameGoodsTurn(row.品番, item.品番) || !DeleteHistoryRowAt(kReceipts, rowId))
      return HistoryWrite::HistoryFailed;
    if (!TakeNewestStockingDay(item)) return HistoryWrite::StockFailed;
    return WriteItem(item) ? HistoryWrite::Done : HistoryWrite::StockFailed;
  });
}

HistoryWrite RegisterTakeBack(const QString& goodsTurn, const MovementKey& shipment, const HistoryEntry& entry,
                              TakeBackRefusal* refusal, QString* shipmentId) {
  if (refusal) *refusal = TakeBackRefusal();
  return RunMovement(goodsTurn, [&](StockRecord& item) {
    // Read under the write lock: another copy may have cancelled or
    // changed the shipment, or taken pieces back.
    const std::shared_ptr<const ItemMovementRecords> stored = ItemMovementsOf(item.品番);
    if (!stored) return HistoryWrite::HistoryFailed;
    const ItemTakeBacks takeBacks(*stored);
    const double v = entry.quantity;
    const TakeBackRefusal why = CheckTakeBack(takeBacks, shipment, v, entry.date);
    if (why.reason != TakeBackRefusal::Reason::None) {
      if (refusal) *refusal = why;
      return HistoryWrite::HistoryFailed;
    }
    TakeBackRefusal::Reason found = TakeBackRefusal::Reason::None;
    const SalesDataRecord sold = *TakeBackShipment(takeBacks, shipment, found);
    QString tie = sold.ID;
    if (tie.isEmpty()) {
      // Its item and serial number name it alone (the check above): that
      // row, and no other, takes an ID of its own to tie take-backs to.
      std::int64_t rowId = 0;
      tie = NewRowId();
      if (FindHistoryRow(kSales, item.品番, shipment, rowId) != RowMatch::One ||
          !SetHistoryRowId(kSales, rowId, tie))
        return HistoryWrite::HistoryFailed;
    }
    WarehousingHistoryRecord row;
    WarehousingHistoryRecordInit(row);
    row.品番 = item.品番;
    row.通し番号 = NextSerialNumber();
    row.入庫先 = entry.supplier;
    row.入庫数 = v;
    row.日付 = entry.date;
    row.担当者 = entry.person;
    row.原価 = sold.原価;
    row.時刻 = TakeBackTime(sold, entry.date, entry.time);
    row.種別 = Stored(MovementKind::TakeBack);
    WarehousingHistoryList rows;
    if (row.通し番号 < 0 || !rows.AddWarehousingHistory(row, true, TakeBackRowId(tie, row.通し番号)))
      return HistoryWrite::HistoryFailed;
    // Its shares, and those of the shipment's other take-backs, from the
    // pieces in their order (TakeBackShares.h).
    if (!StoreTakeBackShares(item.品番)) return HistoryWrite::HistoryFailed;
    // Returned pieces are no purchase: 仕入個数 stays. The item's totals
    // (the shipped quantity and money less the take-back's share) are
    // derived: the totals update below counts the new row.
    if (!WriteItem(item)) return HistoryWrite::StockFailed;
    if (shipmentId) *shipmentId = tie;
    return HistoryWrite::Done;
  });
}

HistoryWrite DeleteReceivingRow(const QString& goodsTurn, const MovementKey& key, MovementKind kind) {
  return RunMovement(goodsTurn, [&](StockRecord& item) {
    WarehousingHistoryRecord row;
    std::int64_t rowId = 0;
    if (!ReadHistoryRow(item.品番, key, row, rowId) || !IsKind(row.種別, kind) || !SameGoodsTurn(row.品番, item.品番) ||
        !DeleteHistoryRowAt(kReceipts, rowId))
      return HistoryWrite::HistoryFailed;
    // A take-back's pieces never counted as purchased; they go back to its
    // shipment, whose other take-backs' shares are worked out again. Nor
    // did it date the item's purchase.
    if (kind == MovementKind::TakeBack) {
      if (!StoreTakeBackShares(item.品番)) return HistoryWrite::HistoryFailed;
    } else {
      if (!IsUnsetDouble(row.入庫数)) item.仕入個数 = AdjustReceivedCount(item.仕入個数, row.入庫数, kUnsetDouble);
      if (!TakeNewestStockingDay(item)) return HistoryWrite::StockFailed;
    }
    return WriteItem(item) ? HistoryWrite::Done : HistoryWrite::StockFailed;
  });
}

HistoryWrite ChangeReceiving(const QString& goodsTurn, const MovementKey& key, const HistoryEntry& entry) {
  return RunMovement(goodsTurn, [&](StockRecord& item) {
    WarehousingHistoryRecord row;
    std::int64_t rowId = 0;
    if (!ReadHistoryRow(item.品番, key, row, rowId) || !IsKind(row.種別, MovementKind::Receipt) ||
        !SameGoodsTurn(row.品番, item.品番))
      return HistoryWrite::HistoryFailed;
    item.仕入個数 = AdjustReceivedCount(item.仕入個数, row.入庫数, entry.quantity);
    row.入庫先 = entry.supplier;
    row.入庫数 = entry.quantity;
    row.日付 = entry.date;
    row.時刻 = entry.time;
    row.担当者 = entry.person;
    if (IsUnsetInt(row.通し番号) || row.通し番号 == 0) {
      row.通し番号 = NextSerialNumber();
      if (row.通し番号 < 0) return HistoryWrite::HistoryFailed;
    }
    if (!UpdateHistoryRowAt(row, kReceipts, &WarehousingHistoryRow, rowId)) return HistoryWrite::HistoryFailed;
    return WriteItem(item) ? HistoryWrite::Done : HistoryWrite::StockFailed;
  });
}

HistoryWrite CancelSynthesisRow(const QString& goodsTurn, const MovementKey& key) {
  return RunMovement(goodsTurn, [&](StockRecord& item) {
    WarehousingHistoryRecord row;
    std::int64_t rowId = 0;
    if (!ReadHistoryRow(item.品番, key, row, rowId) || !IsKind(row.種別, MovementKind::Composed) ||
        !SameGoodsTurn(row.品番, item.品番) || !DeleteHistoryRowAt(kReceipts, rowId))
      return HistoryWrite::HistoryFailed;
    GlobalShipSummaryList.SumShipmentsByGoods(item.品番);
    return UpdateStockTotals(item, true) ? HistoryWrite::Done : HistoryWrite::StockFailed;
  });
}

}  // namespace kv
