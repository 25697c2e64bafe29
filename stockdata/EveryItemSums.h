#pragma once

// The sums of every item for a stock list's load, from one read of each
// movement table in the order the rows are stored, instead of the grouped
// statements joining the tables item by item (which reach the rows in the
// order of the item numbers: every page of the file read out of turn, and
// kept for the statements that follow).
//
// The sums come out as those statements give them: the same rows (those
// whose item number 在庫データ holds, compared as the database compares
// them), added in the same order with the engine's own arithmetic (the
// exact currency sums), read back the same way.
// What only the statements handle alike is left to them: Read() then says
// false and nothing is kept.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "ItemMovementSums.h"
#include "ShipSummaryList.h"
#include "Waresummarydef.h"

namespace kv {

class EveryItemSums {
 public:
  EveryItemSums();
  ~EveryItemSums();
  EveryItemSums(const EveryItemSums&) = delete;
  EveryItemSums& operator=(const EveryItemSums&) = delete;

  // Reads the item numbers of 在庫データ and every row of 入庫履歴 and
  // 販売データ once. False when a read fails, or when the tables hold what
  // the grouped statements treat in their own way: an item number stored
  // twice in 在庫データ (in any spelling the database takes as the same), a
  // summed column that is not a currency column, a text or an amount out of
  // the currency range in a summed column.
  bool Read();

  // The entries the all-items statements of the shipment and receipt sum
  // lists give, in their order (the item numbers as 在庫データ spells them).
  std::vector<ShipSummaryEntry> TakeShipEntries();
  std::vector<WareSummaryRecord> TakeWareRecords();

  // One item's totals as SumItemMovementsOfItems gives them, for an item
  // with a stock-taking row and no take-back (whose rows are kept for
  // this, once; a take-back's ties to its shipment are not read here);
  // false for any other item.
  bool LeanTotalsOf(const QString& goodsTurn, ItemMovementTotals& out);

  // The items with a row of a kind that changes how their rows add up
  // (kv::ChangesPlainSums), as 在庫データ spells them, in the order of the
  // item numbers.
  QStringList ItemsWithOwnKinds() const;

 private:
  struct Data;
  std::unique_ptr<Data> d_;
};

}  // namespace kv
