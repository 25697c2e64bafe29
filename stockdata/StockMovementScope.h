#pragma once

// One stock movement as one transaction.
//
// A movement (a shipment, a receipt, a stock-taking, a take-back, a set
// composed or divided) writes several rows: a serial number, an input
// history entry, the movement row and the item's stored totals. They are
// written inside one StockMovementScope, so that either all of them are kept
// or none is, whatever fails and even when the process dies on the way.
//
// The outermost scope begins with the project's write lock (BEGIN
// IMMEDIATE): the item is read again under that lock, so no other running
// copy can change it between the read and the writes. Inside a caller's
// transaction the scope is a save point of it. The writers keep their own
// transactions, which nest inside the scope.
//
// While a scope is open nothing may show a window or process events: ask
// before the scope, tell after it. Otherwise a question waiting for the user
// would hold the write lock of every other running copy.

#include <QString>
#include <QStringList>

#include "StockRecord.h"

class ClsStockDataList;
class yxDAODataBase;

namespace kv {

// What to tell the user when a movement could not begin: the file is
// damaged, it is open for reading only, or (else) another running copy
// held the write lock.
QString StockBusyMessage();

// What to tell the user when the item of a movement is no longer stored:
// "指定の品番[…]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。"
// with the display name of the item-number column, and `ending` ("出庫を中止
// します。") on a line of its own when given.
QString ItemGoneMessage(const QString& goodsTurn, const QString& ending = QString());

class StockMovementScope {
 public:
  // Begins the transaction (see Begun).
  StockMovementScope();
  explicit StockMovementScope(yxDAODataBase& db);
  // Rolls back unless Commit was called.
  ~StockMovementScope();
  StockMovementScope(const StockMovementScope&) = delete;
  StockMovementScope& operator=(const StockMovementScope&) = delete;

  // False when the transaction could not begin (another running copy held
  // the write lock past the busy timeout, or the caller's own transaction
  // was refused). The caller then writes nothing and, after the scope has
  // ended, shows StockBusyMessage().
  bool Begun() const { return begun_; }
  // True when the scope is a save point inside a caller's transaction.
  bool Nested() const { return nested_; }

  // True while any scope has been created and not yet ended. The imports
  // let the message loop run between rows so that their cancel button
  // works; every timer and event handler outside the import window that
  // could read or write the database or show a message asks this first and
  // does nothing while it is true.
  static bool AnyOpen();

  // Commits; false when not begun, already ended, or the commit is refused
  // (everything is then rolled back).
  bool Commit();
  // Undoes everything written since the scope began. Ends the scope.
  void Rollback();

 private:
  yxDAODataBase& db_;
  bool begun_ = false;
  bool nested_ = false;
  bool ended_ = false;
};

// The outcome of reading an item again.
enum class StockReread {
  Found,   // the item is in 在庫データ; the fresh record was copied out
  Gone,    // the query ran and 在庫データ has no row for the item number
  Failed,  // the query was refused
};

// Reads the item of this item number again from 在庫データ into the list
// (held copies are refreshed in place, a missing one is added) and copies it
// into `record`. An item that the list does not hold is read all the same.
// The copy's 品番 is the stored one, whose letter case may differ from
// `goodsTurn`. The copy carries no set composition (setPartsKnown false), so
// rewriting it leaves the stored composition alone. For Gone and Failed the
// record is emptied.
StockReread RereadStockItem(const QString& goodsTurn, StockRecord& record);
StockReread RereadStockItem(ClsStockDataList& list, const QString& goodsTurn,
                            StockRecord& record);

// After a movement was rolled back: reads every one of these items again
// into the list (an item no longer stored leaves it) and reloads the input
// history, so that memory equals the database again.
void ReloadAfterRollback(ClsStockDataList& list, const QStringList& goodsTurns);

}  // namespace kv
