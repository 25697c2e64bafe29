/*
 * Runs each panel movement as a lambda inside RunMovement: the scope is opened, the checks and
 * writes of the body run in order, and only a Done result is committed. An early return leaves the
 * scope uncommitted, and once it has closed Finish brings GlobalStockList in line with the
 * database. The bodies fill the caller's record with its serial number and freshly read values as
 * they go. ShipSetParts opens a scope of its own within the movement's, while AddPanelReceivingRow
 * and AddSetMovementShipment open none and rely on their caller to undo a half-done movement.
 */
#include "ReceivingWrites.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include "ClsStockDataList.h"
#include "GoodsMasterRecord.h"
#include "InputHistory.h"
#include "SalesDataList.h"
#include "SqlQuote.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockListQuery.h"
#include "StockMovementScope.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

ReceivingOutcome Outcome(ReceivingWrite result, const QString& part = QString()) {
  return ReceivingOutcome{result, part};
}

QString NowTime() { return QTime::currentTime().toString(QStringLiteral("HHmmss")); }

void RememberTradeName(const QString& name) {
  // Only this write may fail alone: its own save point is undone and the
  // movement goes on.
  InputHistory::Add(QString::fromUtf16(kTradeNameHistoryKey), name);
}

// Gives true as well when the entry asks for no saving, so that false always means a refused
// write.
bool SaveGoodsMaster(const StockRecord& record, const ReceivingEntry& entry) {
  return !entry.saveGoodsMaster || StockRecordSaveToGoodsMaster(record);
}

// The item to add to or change, read again under the write lock: Done when
// it is stored, else the outcome the movement ends with.
ReceivingWrite Reread(const QString& goodsTurn, StockRecord& fresh) {
  switch (RereadStockItem(goodsTurn, fresh)) {
    case StockReread::Found:
      return ReceivingWrite::Done;
    case StockReread::Gone:
      return ReceivingWrite::ItemGone;
    case StockReread::Failed:
      break;
  }
  return ReceivingWrite::StockFailed;
}

// The item numbers a movement touched: the item and its parts.
QStringList Touched(const StockRecord& record) {
  // The item's own number comes first, and a part listed twice is kept once.
  QStringList items{record.品番};
  for (const StockSetPart& part : record.setParts)
    if (!items.contains(part.子品番)) items << part.子品番;
  return items;
}

// Memory after the scope: after a commit the items are read again with
// their totals (one no longer stored leaves the list); after a rollback the
// input history too.
void Finish(const ReceivingOutcome& outcome, const QStringList& items) {
  if (outcome.result == ReceivingWrite::Busy) return;
  if (outcome.result == ReceivingWrite::Done) {
    for (const QString& item : items) {
      StockRecord fresh;
      // Only Gone takes the item out of the list; a Failed read is no proof that it was deleted.
      if (RereadStockItem(GlobalStockList, item, fresh) == StockReread::Gone)
        GlobalStockList.RemoveItem(item);
    }
  } else {
    ReloadAfterRollback(GlobalStockList, items);
  }
}

// Runs `body` inside one movement scope and commits when it gives Done.
template <class Body>
ReceivingOutcome RunMovement(Body body, QStringList& touched) {
  ReceivingOutcome outcome;
  {
    StockMovementScope scope;
    // Returns before the body has run, so nothing needs to be read again.
    if (!scope.Begun()) return Outcome(ReceivingWrite::Busy);
    outcome = body();
    // A failed commit becomes StockFailed, which sends Finish down its rollback branch.
    if (outcome.result == ReceivingWrite::Done && !scope.Commit())
      outcome = Outcome(ReceivingWrite::StockFailed);
  }
  // Must stay outside the inner block: the scope has ended by now, so the items are read as
  // finally kept and not as they stood in the middle of a movement.
  Finish(outcome, touched);
  return outcome;
}

}  // namespace

// Supplier, quantity and time come from the entry, but the person and the money columns come from
// the item, so the caller must have put the values to record there first.
bool AddPanelReceivingRow(const StockRecord& item, const ReceivingEntry& entry, MovementKind kind,
                          const QString& date) {
  WarehousingHistoryRecord row;
  WarehousingHistoryRecordInit(row);
  row.品番 = item.品番;
  // A number for the history row alone, separate from the 通し番号 that ReceiveNewItem and AddToStock
  // draw for the record. A negative one means that none could be drawn.
  row.通し番号 = NextSerialNumber();
  if (row.通し番号 < 0) return false;
  row.入庫先 = entry.supplier;
  row.入庫数 = entry.quantity;
  row.日付 = date;
  row.時刻 = entry.time.isEmpty() ? NowTime() : entry.time;
  row.担当者 = item.担当者;
  row.仕入 = item.仕入;
  row.仕入税 = item.仕入税;
  row.経費１ = item.経費１;
  row.経費２ = item.経費２;
  row.原価 = item.原価;
  row.種別 = Stored(kind);
  WarehousingHistoryList rows;
  return rows.AddWarehousingHistory(row, true);
}

bool AddSetMovementShipment(const StockRecord& item, double quantity, MovementKind kind, const QString& date,
                            const QString& time) {
  SalesDataRecord row;
  SalesDataRecordInitGoodsTurn(row, item.品番);
  row.出庫数 = quantity;
  // Explicit zeros: the row takes pieces out of stock without carrying any sale value or profit.
  row.販売価格 = 0;
  row.振込金額 = 0;
  row.粗利 = 0;
  row.販売日 = date.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")) : date;
  row.時刻 = time.isEmpty() ? NowTime() : time;
  row.種別 = Stored(kind);
  row.通し番号 = NextSerialNumber();
  if (row.通し番号 < 0) return false;
  SalesDataList sales;
  // The totals are recomputed after the row is stored so that they include it; when the row is
  // refused they are not touched.
  return sales.Add(row, true) && UpdateStockTotals(item, true);
}

bool SetStockingDay(const QString& goodsTurn, const QString& date) {
  // Passing both values to one arg call fills the markers in a single pass, so a "%2" inside the
  // first value would not be mistaken for the second marker.
  return TheDatabase().Execute(QStringLiteral("UPDATE 在庫データ SET 仕入日=%1 WHERE 品番=%2")
                                   .arg(SqlQuote(date), SqlQuote(goodsTurn)));
}

ReceivingOutcome ReceiveNewItem(StockRecord& record, const ReceivingEntry& entry,
                                NewSetReceipt how) {
  if (how == NewSetReceipt::Plain) {
    // Cleared before Touched is called, so leftover parts of a plain item are neither stored nor
    // read again.
    record.isSet = false;
    record.setParts.clear();
  } else {
    record.isSet = true;
  }
  record.setPartsKnown = true;
  QStringList touched = Touched(record);
  return RunMovement(
      [&]() -> ReceivingOutcome {
        // Another running copy may have received the number meanwhile.
        if (GoodsTurnExists(record.品番)) return Outcome(ReceivingWrite::Exists);
        record.通し番号 = NextSerialNumber();
        if (record.通し番号 < 0) return Outcome(ReceivingWrite::StockFailed);
        // An unset quantity counts 0 for the parts only; the receiving row below still gets
        // entry.quantity as it was given.
        const double quantity = IsUnsetDouble(entry.quantity) ? 0.0 : entry.quantity;
        if (how == NewSetReceipt::Composed) {
          // Parts go out before the set's own rows are written: receiving 3 sets that hold 2 of a
          // part ships 6 of it. The first part that fails ends the movement with its number in the
          // outcome.
          const ReceivingOutcome parts = ShipSetParts(record, quantity, true, entry.time);
          if (parts.result != ReceivingWrite::Done) return parts;
        }
        RememberTradeName(record.商品名);
        if (!AddPanelReceivingRow(record, entry, how == NewSetReceipt::Composed ? MovementKind::Composed : MovementKind::Receipt,
                                  record.仕入日))
          return Outcome(ReceivingWrite::HistoryFailed);
        // The new stock row starts with the received count as its stock. It has to be inserted
        // before UpdateStockTotals runs, since the totals are stored for that item.
        record.在庫数 = record.仕入個数;
        if (how == NewSetReceipt::Checked) {
          // With shipping false the parts are only read to prove that they are stored, and the
          // quantity has no effect.
          const ReceivingOutcome parts = ShipSetParts(record, quantity, false);
          if (parts.result != ReceivingWrite::Done) return parts;
        }
        // Into a list of its own: the global list and the grid learn of the
        // item only once it is committed.
        ClsStockDataList scratch;
        if (!InsertStockRecord(scratch, record, {.ownTransaction = true}) || !UpdateStockTotals(record, true))
          return Outcome(ReceivingWrite::StockFailed);
        // Still inside the scope, so a failure here also undoes the stock row and the receiving
        // row.
        if (!SaveGoodsMaster(record, entry)) return Outcome(ReceivingWrite::GoodsMasterFailed);
        return Outcome(ReceivingWrite::Done);
      },
      touched);
}

ReceivingOutcome AddToStock(StockRecord& record, const ReceivingEntry& entry, bool collectParts) {
  QStringList touched = Touched(record);
  const QString goodsTurn = record.品番;
  return RunMovement(
      [&]() -> ReceivingOutcome {
        StockRecord fresh;
        if (const ReceivingWrite read = Reread(goodsTurn, fresh); read != ReceivingWrite::Done)
          return Outcome(read);
        // The writes below use the number as it is stored, not as the caller passed it.
        record.品番 = fresh.品番;
        if (collectParts) {
          // Checked and shipped first, so that a missing part ends the movement before the set
          // gets a receiving row.
          const ReceivingOutcome parts =
              ShipSetParts(record, IsUnsetDouble(entry.quantity) ? 0.0 : entry.quantity, true, entry.time);
          if (parts.result != ReceivingWrite::Done) return parts;
        }
        record.通し番号 = NextSerialNumber();
        if (record.通し番号 < 0) return Outcome(ReceivingWrite::StockFailed);
        RememberTradeName(record.商品名);
        if (!AddPanelReceivingRow(record, entry, collectParts ? MovementKind::Composed : MovementKind::Receipt, record.仕入日))
          return Outcome(ReceivingWrite::HistoryFailed);
        // Of the stock row only 仕入日 changes; the totals follow the rows.
        if (!SetStockingDay(record.品番, record.仕入日) || !UpdateStockTotals(record, true))
          return Outcome(ReceivingWrite::StockFailed);
        if (!SaveGoodsMaster(record, entry)) return Outcome(ReceivingWrite::GoodsMasterFailed);
        return Outcome(ReceivingWrite::Done);
      },
      touched);
}

ReceivingOutcome ChangeStock(StockRecord& record, const QString& shownGoodsTurn,
                             const ReceivingEntry& entry) {
  QStringList touched = Touched(record);
  // Both numbers are refreshed: after a committed rename the old one is no longer stored and
  // leaves GlobalStockList, while after a rollback it is the one that is still stored.
  if (!touched.contains(shownGoodsTurn)) touched << shownGoodsTurn;
  return RunMovement(
      [&]() -> ReceivingOutcome {
        StockRecord fresh;
        if (const ReceivingWrite read = Reread(shownGoodsTurn, fresh); read != ReceivingWrite::Done)
          return Outcome(read);
        // A change of letter case only, such as "ab1" to "AB1", is renamed too but skips the
        // existence check, which could otherwise find the item itself.
        if (record.品番 != fresh.品番) {
          // A new number: free in every folder, then changed everywhere.
          if (QString::compare(record.品番, fresh.品番, Qt::CaseInsensitive) != 0 &&
              GoodsTurnExists(record.品番))
            return Outcome(ReceivingWrite::Exists);
          if (!RenameGoodsTurn(GlobalStockList, fresh.品番, record.品番))
            return Outcome(ReceivingWrite::RenameFailed);
          // Read again under the new number, because the fields copied below are to come from the
          // row as it stands after the rename.
          if (RereadStockItem(record.品番, fresh) != StockReread::Found)
            return Outcome(ReceivingWrite::RenameFailed);
        }
        // What the panel does not edit comes from the row as stored now: an
        // item another copy moved to the trash stays there.
        record.品番 = fresh.品番;
        record.フォルダＩＤ = fresh.フォルダＩＤ;
        record.棚卸 = fresh.棚卸;
        record.仕入個数 = fresh.仕入個数;
        // The parts name their set by number, so after a rename they would otherwise still point
        // to the old one.
        for (StockSetPart& part : record.setParts) part.親品番 = record.品番;
        if (record.isSet) {
          // A list of its own keeps this check from changing GlobalStockList. Gone and Failed both
          // end as SetPartsFailed, without naming the part.
          ClsStockDataList scratch;
          for (const StockSetPart& part : record.setParts) {
            StockRecord found;
            if (RereadStockItem(scratch, part.子品番, found) != StockReread::Found)
              return Outcome(ReceivingWrite::SetPartsFailed);
          }
        }
        record.setPartsKnown = true;
        record.通し番号 = NextSerialNumber();
        if (record.通し番号 < 0) return Outcome(ReceivingWrite::StockFailed);
        RememberTradeName(record.商品名);
        // Unlike a new item, this one is updated in GlobalStockList while the scope is still open,
        // so after a failure memory is only put right by the reload in Finish.
        if (!UpdateStockRecord(GlobalStockList, record, {.ownTransaction = true}) ||
            !UpdateStockTotals(record, true))
          return Outcome(ReceivingWrite::StockFailed);
        if (!SaveGoodsMaster(record, entry)) return Outcome(ReceivingWrite::GoodsMasterFailed);
        return Outcome(ReceivingWrite::Done);
      },
      touched);
}

}  // namespace kv

kv::ReceivingOutcome ShipSetParts(const StockRecord& set, double quantity, bool shipping,
                                  const QString& time) {
  using kv::ReceivingWrite;
  // Every early return below leaves this scope uncommitted: if the third part is missing, the
  // shipments of the first two are undone as well.
  kv::StockMovementScope scope;
  if (!scope.Begun()) return kv::ReceivingOutcome{ReceivingWrite::Busy, QString()};
  ClsStockDataList parts;
  for (const StockSetPart& part : set.setParts) {
    StockRecord found;
    switch (kv::RereadStockItem(parts, part.子品番, found)) {
      case kv::StockReread::Found:
        break;
      case kv::StockReread::Gone:
        return kv::ReceivingOutcome{ReceivingWrite::PartMissing, part.子品番};
      case kv::StockReread::Failed:
        return kv::ReceivingOutcome{ReceivingWrite::PartFailed, part.子品番};
    }
    // The shipment uses the number as stored, while the outcome names the part as the composition
    // lists it.
    if (shipping && !ShipPartForSet(found.品番, part.個数 * quantity, time))
      return kv::ReceivingOutcome{ReceivingWrite::PartFailed, part.子品番};
  }
  if (!scope.Commit()) return kv::ReceivingOutcome{ReceivingWrite::StockFailed, QString()};
  return kv::ReceivingOutcome{ReceivingWrite::Done, QString()};
}

bool ShipPartForSet(const QString& goodsTurn, double quantity, const QString& time) {
  // Read into a temporary list, so GlobalStockList does not see the part before the movement is
  // committed.
  ClsStockDataList temporary;
  StockRecord part;
  if (kv::RereadStockItem(temporary, goodsTurn, part) != kv::StockReread::Found) return false;
  // The empty date makes the shipment today's, whatever day the receiving row of the set carries.
  return kv::AddSetMovementShipment(part, quantity, kv::MovementKind::Part, QString(), time);
}
