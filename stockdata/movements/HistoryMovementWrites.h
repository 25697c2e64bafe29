#pragma once

// The writes of the stock-taking, take-back and receiving-reference windows.
//
// Each routine is one movement: one StockMovementScope, the item read again
// under the write lock, the receiving-history row added, changed or deleted,
// the item's stored row rewritten from the record read inside the scope
// (changing only what the movement changes, never the set composition) and
// its totals recomputed, then the commit. Either everything is kept or
// nothing is. No window is shown and no event is processed in between: the
// windows ask before and tell after.
//
// After the scope the item is read again into GlobalStockList (after a
// rollback too, so that memory equals the database).

#include <QString>

#include <cstdint>
#include <vector>

#include "MovementKind.h"
#include "RowStatements.h"
#include "TakeBackBounds.h"
#include "UnsetMarkers.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"

namespace kv {

enum class HistoryWrite {
  Done,
  Busy,           // the write lock could not be taken; nothing written
  ItemGone,       // the item is no longer stored (or could not be read); nothing written
  HistoryFailed,  // the history row could not be written, changed or deleted (or is gone)
  StockFailed,    // the item's row or totals could not be written, or the commit failed
};

// What the entry strip of a window gives a write.
struct HistoryEntry {
  QString supplier;                // 入庫先, trimmed by the caller
  double quantity = kUnsetDouble;  // 入庫数
  QString date;                    // "yyyy/mm/dd"
  QString person;                  // 担当者, trimmed by the caller
  QString time;                    // "hhnnss"
};

// Stock-taking: a row of kind 4 holding the counted quantity; the item is
// rewritten as read and its totals recomputed (the count becomes its stock).
HistoryWrite RegisterStockCount(const QString& goodsTurn, const HistoryEntry& entry);
// The rows below are given by their key (MovementKeys.h): a row that no
// key names alone is refused (HistoryFailed), as is a row of another item
// or of another kind.

// Deletes the stock-taking row `key` names (it must be a kind-4 row of the
// item); the item's 仕入日 becomes the newest date of its remaining
// receiving rows ("" for none).
HistoryWrite CancelStockCount(const QString& goodsTurn, const MovementKey& key);

// Take-back of entry.quantity pieces of the item's shipment that the key
// `shipment` (the movement's ID and serial number, MovementKeys.h) names
// among the item's rows (kv::TakeBackShipment): a row of kind 1 with the
// shipment's 原価 and the ID that ties it to the shipment; its shares of
// the shipment's totals, and those of the shipment's other take-backs, are
// stored with it (TakeBackShares.h). The pieces come back as sold pieces
// returned, no purchase (仕入個数 stays): the item's totals take the share
// of its shipment off (kv::ItemMovementSums). The shipment is read again
// under the write lock. One stored without an ID (an older file) is given
// one first, its row named by its engine row id, so that the take-back is
// tied to it as to any other; `shipmentId`, when given, receives the ID
// the take-back is tied to. A take-back the bounds refuse (TakeBackBounds.h:
// 0 pieces or fewer, the shipment gone or not named alone, holding less, or
// dated after the take-back) writes nothing, gives HistoryFailed and, in
// `refusal` when given, why (Reason::None otherwise). On the shipment's day
// the row is written without a time when its time would not put it after
// the shipment (TakeBackTime).
HistoryWrite RegisterTakeBack(const QString& goodsTurn, const MovementKey& shipment, const HistoryEntry& entry,
                              TakeBackRefusal* refusal = nullptr, QString* shipmentId = nullptr);

// Deletes the receiving-history row `key` names for the item when it is of
// kind `kind` (取戻, 入庫, 還元); 仕入個数 loses the row's 入庫数 as stored,
// never going below 0, and 仕入日 becomes the newest date of the item's
// remaining receiving rows ("" for none), read under the write lock; from
// whichever window the row is deleted. Not so for a take-back, which
// neither added to 仕入個数 nor dated a purchase: its pieces go back to its
// shipment, and the shares of the shipment's other take-backs are stored
// again.
HistoryWrite DeleteReceivingRow(const QString& goodsTurn, const MovementKey& key, MovementKind kind);

// Changes the receiving row `key` names for the item (kind 0): 入庫先, 入庫数,
// 日付, 時刻 and 担当者 from the entry; its money columns stay as stored;
// its serial number is kept, or drawn anew when it is 0 or unset. 仕入個数
// moves by the difference of the quantities (an unset one counts 0; not
// below 0 when it falls).
HistoryWrite ChangeReceiving(const QString& goodsTurn, const MovementKey& key, const HistoryEntry& entry);

// Deletes the synthesis row `key` names (kind 5) of a set item and
// recomputes the set's sums and totals. The parts keep their stock.
HistoryWrite CancelSynthesisRow(const QString& goodsTurn, const MovementKey& key);

// 仕入個数 after a receiving quantity went from `oldQuantity` to
// `newQuantity`: an unset operand counts 0 unless all three are unset (the
// result is then unset); a fall stops at 0.
double AdjustReceivedCount(double received, double oldQuantity, double newQuantity);

}  // namespace kv
