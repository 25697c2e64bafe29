#pragma once

// The database side of the receiving panel's three movements: receiving a
// new item (plain, a set whose parts are only checked, or a set composed
// from the stock of its parts), adding to an item's stock, and changing an
// item (with a new item number when it was renamed).
//
// Each routine is one movement: one kv::StockMovementScope (a save point
// when the caller holds a transaction), the checks of the panel repeated
// under the write lock (the new item number still free, the item and every
// part still stored), then the writes in this order, each checked:
//   receiving   serial number, input history of the goods name, receiving
//               row (kind 0), parts checked, stock row with its set rows,
//               totals, goods master;
//   composed    serial number, part shipments (kind 7), input history,
//               receiving row (kind 5), stock row with its set rows, totals,
//               goods master;
//   stock add   part shipments when collected, serial number, input history,
//               receiving row (kind 5 when collected, else 0), 仕入日, totals,
//               goods master;
//   change      rename, the item read again, parts checked, serial number,
//               input history, stock row (with the composition), totals,
//               goods master;
// and the commit. Whatever fails, nothing of the movement is kept and the
// touched items and the input history are read back from the database; only
// the input history may fail alone (its own save point is undone and the
// movement goes on). Nothing here shows a window or processes events: the
// panel asks before and tells after.

#include <QString>

#include "MovementKind.h"
#include "StockRecord.h"
#include "UnsetMarkers.h"

namespace kv {

enum class ReceivingWrite {
  Done,
  Busy,               // the write lock could not be taken (StockBusyMessage)
  Exists,             // the new item number is already stored
  ItemGone,           // the item to add to or change is no longer stored
  PartMissing,        // a part of the set is not stored (ReceivingOutcome::part)
  PartFailed,         // a part's shipment was refused (ReceivingOutcome::part)
  SetPartsFailed,     // stock change: a part of the new composition is not stored
  RenameFailed,       // the item number could not be changed
  HistoryFailed,      // the receiving-history row was refused
  StockFailed,        // the stock row, 仕入日, the totals, a re-read or the commit failed
  GoodsMasterFailed,  // the goods data could not be saved into the goods master
};

struct ReceivingOutcome {
  ReceivingWrite result = ReceivingWrite::StockFailed;
  QString part;  // the part named by PartMissing and PartFailed
};

// What the panel's inputs give a movement besides the record.
struct ReceivingEntry {
  QString supplier;                // 入庫先 of the receiving row, trimmed by the caller
  double quantity = kUnsetDouble;  // the quantity received now
  QString time;                    // "hhnnss" of the receiving row; empty: now
  bool saveGoodsMaster = true;     // ISUPDATEGOODSMASTER
};

// How a new item that is a set is received.
enum class NewSetReceipt {
  Plain,     // not a set (any parts of the record are ignored)
  Checked,   // received as it is: every part must be stored, nothing shipped
  Composed,  // collected: every part shipped (個数 × quantity), the row of kind 5
};

// The input-history key of the goods names typed into the panel.
inline constexpr const char16_t* kTradeNameHistoryKey = u"TradeNameEdit";

// A new item: the record as built from the inputs (品番 trimmed, 仕入個数
// the quantity, for a set its parts with isSet). Its 通し番号 is drawn and
// its 在庫数 set to 仕入個数 here. Exists when the item number is stored by
// now (in any folder). On Done the item is in GlobalStockList.
ReceivingOutcome ReceiveNewItem(StockRecord& record, const ReceivingEntry& entry,
                                NewSetReceipt how);

// Stock add: `record` is the shown item with the entered values (仕入日
// "yyyy/mm/dd", supplier, person, money values). Of the stock row only 仕入日
// and the totals change. With collectParts the record's parts (read from
// its composition) are shipped first, 個数 × quantity each. ItemGone when
// the item is no longer stored.
ReceivingOutcome AddToStock(StockRecord& record, const ReceivingEntry& entry, bool collectParts);

// Stock change: `record` holds what the panel edits (品番 the new number,
// its parts and isSet from the set list); `shownGoodsTurn` is the number
// the item had when the change started. フォルダＩＤ, 棚卸 and 仕入個数 come
// from the row read under the lock. A new number is checked to be free
// (Exists) and renamed in every table first. The composition is rewritten
// from the record.
ReceivingOutcome ChangeStock(StockRecord& record, const QString& shownGoodsTurn,
                             const ReceivingEntry& entry);

// A receiving-history row for a movement of the panel (ID, serial and
// time given here); false when it is refused.
bool AddPanelReceivingRow(const StockRecord& item, const ReceivingEntry& entry, MovementKind kind,
                          const QString& date);

// A shipment row of a set movement for the item (部品 when a set is
// composed, 分解 when it is divided): 出庫数 the quantity, no prices,
// dated `date` and `time` (empty: today, now), a serial number of its own;
// then the item's stored totals. False when a write is refused.
bool AddSetMovementShipment(const StockRecord& item, double quantity, MovementKind kind, const QString& date,
                            const QString& time);

// The item's 仕入日 in 在庫データ; the rest of its row stays. False when
// the statement is refused.
bool SetStockingDay(const QString& goodsTurn, const QString& date);

}  // namespace kv

// The parts of a set (set.setParts) each read fresh; with shipping each
// shipped 個数 × quantity (ShipPartForSet). One save point: any failure
// undoes every part shipment of the call. Done, Busy, PartMissing or
// PartFailed with the part's number. `time` ("hhnnss") dates the rows;
// empty: now.
kv::ReceivingOutcome ShipSetParts(const StockRecord& set, double quantity, bool shipping,
                                  const QString& time = QString());

// One shipment row of kind 7 (部品) for a part put into a set: 出庫数 the
// quantity, no prices, today and now, a serial number of its own; then the
// part's stored totals. False when the part is not stored or a write fails.
bool ShipPartForSet(const QString& goodsTurn, double quantity, const QString& time = QString());
