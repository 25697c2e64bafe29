#pragma once

// The totals of one item derived from its own in/out rows, in the order of
// the in/out list. A stock-taking row (種別 4) sets the stock to its counted
// quantity, so the quantities count from the item's last stock-taking on,
// while the money sums of the shipments cover its whole history.
//
// A take-back (種別 1) returns sold pieces: it is no purchase, and it takes
// its share of the shipment it was written from off that shipment's sums
// (its pieces v of the shipment's J: v off the shipped quantity, its shares
// of the shipment's 販売価格 and 手数料 as amounts (TakeBackShares.h), what
// it paid back off 振込金額, its profit share off 粗利). The stock still
// rises by v.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "MovementKind.h"
#include "UnsetMarkers.h"

namespace kv {

// The receiving kinds after which an item's figures are no plain sums of
// its rows: a stock-taking (the quantities count from the last one on) and
// a take-back (its shares come off the shipment it returns). A stock list
// sums an item with such a row from its own rows (StockListLoad.cpp).
inline constexpr MovementKind kKindsOfOwnSums[] = {MovementKind::StockTaking, MovementKind::TakeBack};
constexpr bool ChangesPlainSums(std::int32_t stored) {
  for (const MovementKind kind : kKindsOfOwnSums)
    if (IsKind(stored, kind)) return true;
  return false;
}

struct ItemMovementSums {
  // Received: the last stock-taking's count plus the receipts of kinds 0,
  // 5 and 8 after it (all of them without a stock-taking).
  double received = kUnsetDouble;
  // Shipped: 出庫数 of the shipment kinds 2, 3, 6 and 7 after the last
  // stock-taking, less the pieces taken back (kind 1) after it.
  double shipped = kUnsetDouble;
  // Over every shipment row of those kinds. 販売価格 and 手数料 are the
  // rows' unit values times their 出庫数 (a row lacking either adds
  // nothing). Every take-back, wherever it stands, gives back its share of
  // its shipment: its 粗利 (the share of the profit it reverses) is added
  // to 粗利, its 仕入 (the part of the shipment's 振込金額 it paid back)
  // taken off 振込金額, and its shares of the 販売価格 and 手数料 amounts of
  // the shipment (kind 出庫) it is tied to (TakeBackShares.h, TakenBackFrom)
  // off those, so that a shipment taken back whole leaves none of them; a
  // take-back tied to no shipment leaves them. 出庫経費 stays spent.
  double 出庫経費 = kUnsetDouble;
  double 粗利 = kUnsetDouble;
  double 販売価格 = kUnsetDouble;
  double 振込金額 = kUnsetDouble;
  double 手数料 = kUnsetDouble;
};

// `quantity` × `unit` (kv::MoneyProduct), unset when either is unset: what
// one shipment row adds to an amount total such as 販売価格.
double RowAmount(double quantity, double unit);

// The stock an item's sums give, as the stock list shows it: the received
// quantity less the shipped one, each counting only when the item has rows
// of its side; an item without any row has 0. Unset when the item has
// receipts without a quantity and no shipped quantity.
double StockOfSums(bool anyReceipt, double received, bool anyShipment, double shipped);

// Sums a value into a total: an unset value adds nothing, the first set
// value replaces an unset total.
void AddUnsetAware(double& total, double value);

// One item's sums together with whether it has any row of either side: a
// receiving-history row other than a take-back, a shipment row or a
// take-back (which belongs with the shipments it returns).
struct ItemMovementTotals {
  QString goodsTurn;
  ItemMovementSums sums;
  bool anyReceipt = false;
  bool anyShipment = false;
  // Filled by SumItemMovementsOfItems when the item's rows all joined one
  // and the same stored row of 在庫データ: its spelling there and its 原価.
  bool stockRowRead = false;
  QString stored;
  double itemCost = kUnsetDouble;
};

// Whether `asked` item numbers are at least half of the rows of 在庫データ
// (and more than one statement's share), so that reading every item's rows
// at once costs less than reading the asked ones a few hundred per
// statement. False too when the rows cannot be counted.
bool AskedForMostItems(qsizetype asked);

class RowCells;

// The rows of `table` (在庫データ, 販売データ or 入庫履歴) whose 品番 the
// database matches with one of `goodsTurns` (letter case folded), `columns`
// of each handed to `take` as the engine hands them over: a few hundred
// items per statement, or every row of the table at once when most items
// are asked (AskedForMostItems; `take` then meets rows of other items too).
// A row matched from two statements is handed over twice. False when a read
// fails.
bool ReadRowsOfItems(const QString& table, const QString& columns, const QStringList& goodsTurns,
                     const std::function<void(const RowCells&)>& take);
// The same of 在庫データ.
bool ReadStockRowsOfItems(const QString& columns, const QStringList& goodsTurns,
                          const std::function<void(const RowCells&)>& take);

// The sums of many items, each as its in/out list gives them, only the
// columns the sums use: read a few hundred items per statement, or the rows
// of every item at once when most items are asked (AskedForMostItems). One
// entry per item number, in the given order. `progress`, when given, is
// told the items done of all as the rows come, from none to all (while
// every item's rows are read at once, in proportion to the rows taken of
// about the rows the histories hold). False when a query fails.
bool SumItemMovementsOfItems(const QStringList& goodsTurns, std::vector<ItemMovementTotals>& out,
                             const std::function<void(std::size_t done, std::size_t all)>& progress = {});

// One item's sums as its in/out list gives them, from the item's rows as
// kv::ItemMovementsOf gives them (read by two indexed statements, or kept
// from the last read while the database is unchanged). `stored` receives
// the item number as 在庫データ spells it when the item has a row in either
// history, else stays empty. False when a query fails.
bool SumOneItemMovements(const QString& goodsTurn, ItemMovementTotals& out, QString* stored);

// The sums of rows read as the history lists read them; out.goodsTurn is
// left as it is.
struct ItemMovementRecords;
void SumItemMovementRecords(const ItemMovementRecords& records, ItemMovementTotals& out);

// What one stock-taking row (種別 4) does to its item's stock: the counted
// quantity against the stock the item's in/out list shows just before it
// (its running balance: every receipt adds, every shipment takes off, a
// stock-taking sets; an unset quantity counts 0).
struct StockTakingChange {
  QString date;                    // 日付 of the stock-taking row
  std::int64_t change = 0;         // counted − stock before, in ten-thousandths
  double itemCost = kUnsetDouble;  // 原価 of the item's row in 在庫データ
};

// The changes of every stock-taking row of the items `goodsTurns` names
// (each item once, however often or in whichever spelling it is named)
// that `itemCondition` (a condition on 在庫データ, of fixed names and
// numbers only; empty for none) also selects, from the items' rows in the
// in/out list's order: a few hundred items per read, or one read of every
// item when most are named. False when a query fails.
bool StockTakingChangesOf(const QStringList& goodsTurns, const QString& itemCondition,
                          std::vector<StockTakingChange>& out);

// The sums of `records` from `totals`, the sums of the same rows without
// their last receipt (`shipment` false) or their last shipment, when that
// row comes last in the in/out list's order and is no stock-taking or
// take-back: its values added as the full sum adds them, last. False,
// `totals` as they were, when it does not come last or is one of those.
bool AddLastRowToSums(const ItemMovementRecords& records, bool shipment, ItemMovementTotals& totals);

}  // namespace kv
