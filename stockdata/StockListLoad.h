#pragma once

// Loading stock lists from 在庫データ and giving every item its derived
// totals: the shipment sums of GlobalShipSummaryList and the received
// quantities of GlobalWareSummaryList. The all-items sums are plain sums
// over every row; the items they cannot describe (the rule is
// ItemsSummedByTheirRows in StockListLoad.cpp) are summed from their own
// in/out rows (kv::ItemMovementSums), as a re-read of one item sums it: a
// load and a re-read show an item alike.

#include <QString>
#include <QStringList>

#include <memory>

class ClsStockDataList;
struct StockRecord;

namespace kv {
struct ItemMovementTotals;
}

// Empties the list's items and loads those the SQL selects, a later row of
// an item number replacing an earlier one. With sums both global sum lists
// are first re-filled for every item (without, they keep the sums of the
// last load); each loaded item then shows the sums the lists hold for it.
// False, the items left empty, when the query fails. `oneRowEach`, when
// given, tells whether no item number came from more than one row.
bool LoadStockList(ClsStockDataList& list, const QString& sql, bool withSums,
                   bool* oneRowEach = nullptr);

// Re-reads one item from 在庫データ (every row of it). Without keep the
// items are emptied first; with keep a held item is re-read in place (its
// set parts stay). Re-fills both global sums for the item and applies them
// to it. False when the query fails or finds no row; false, nothing done,
// for an empty item number.
bool ReloadStockItem(ClsStockDataList& list, const QString& goodsTurn, bool keep);

// Replaces the record's derived totals (在庫数, 出庫数, the shipment money
// sums and the received total) by those of the global sum lists. True.
bool ApplyStockTotals(StockRecord& record);

namespace kv {

// What LoadStockList(list, sql, false) gives, made from what the list holds
// without reading the items again: the list must hold what LoadStockList
// loaded from every row of 在庫データ, each item number from one row, with
// nothing written since. Only the item numbers of the rows the SQL selects
// are read; those items stay, numbered in the SQL's row order, the others
// leave the list (their totals and the global sums stay as that load left
// them, which is what loading them again would give). False, the list
// unchanged, when the query fails or names an item the list does not hold.
bool NarrowStockList(ClsStockDataList& list, const QString& sql);

// One item's stored row of 在庫データ (its stored totals included, no sums
// computed), found as the database matches item numbers (letter case
// folded), through one statement prepared for the reader's life: for many
// look-ups inside one piece of work, such as an import, which then sees
// its own writes. Of two rows that match, the exact spelling wins, else
// the first spelling in order.
class StoredStockReader {
 public:
  StoredStockReader();
  ~StoredStockReader();
  StoredStockReader(const StoredStockReader&) = delete;
  StoredStockReader& operator=(const StoredStockReader&) = delete;

  // True and the record filled when the item has a row; false otherwise
  // (the record untouched), and Failed() tells a refused read.
  bool Find(const QString& goodsTurn, StockRecord& record);
  bool Failed() const { return failed_; }

 private:
  struct Statement;
  std::unique_ptr<Statement> statement_;
  bool failed_ = false;
};

// Re-reads those of these items that the list holds from 在庫データ in place
// (their set parts stay), a few hundred items per statement, and applies
// the totals of the global sum lists, which the caller has refilled for
// them (as UpdateStockTotalsOfItems does). An item without a row stays as
// it was. False when a query fails.
bool ReloadHeldStockItems(ClsStockDataList& list, const QStringList& goodsTurns);

// What GlobalShipSummaryList.SumShipmentsByGoods and GlobalWareSummaryList.Load
// do for one item, from one read of only the columns its sums use; its
// entries are keyed by the item number as 在庫データ spells it. With
// `totals` the sums are handed back too. False, both lists unchanged, when
// a query fails.
bool RefillItemSums(const QString& goodsTurn, ItemMovementTotals* totals = nullptr);

// Puts sums already read into both global sum lists in place of what they
// held for `goodsTurn`, keyed by `stored` (the spelling of 在庫データ); an
// item without shipment (receiving) rows leaves the shipment (receipt) list.
void ReplaceItemSums(const QString& goodsTurn, const QString& stored,
                     const ItemMovementTotals& totals);

}  // namespace kv
