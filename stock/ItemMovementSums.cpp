/*
 * Adds up quantities and amounts per item from receipt rows and sales rows. Both entry points load
 * the rows by query and hand them to SumRows, which joins them through BuildItemMovementRows and
 * totals the result. One asks for a single item, the other for many in batches, whose rows are
 * split again by folded key. A failed query ends the call with false.
 */
#include "ItemMovementSums.h"

#include <QHash>

#include "ItemKeyFold.h"

#include "SalesDataList.h"
#include "Shipmentdisplistdef.h"
#include "WarehousingHistoryList.h"

// An unset value changes nothing and an unset total is replaced, not added to: starting unset, the
// values 5, unset and 3 give 5, 5 and 8. All unset stays unset instead of becoming 0.
void kv::AddUnsetAware(double& total, double value) {
  if (IsUnsetDouble(value)) return;
  total = IsUnsetDouble(total) ? value : total + value;
}

namespace {

// The sums of one item from its loaded rows.
void SumRows(const QString& goodsTurn, const WarehousingHistoryList& receipts,
             const SalesDataList& sales, kv::ItemMovementSums& sums) {
  using kv::AddUnsetAware;
  using kv::IsUnsetDouble;
  sums = kv::ItemMovementSums();
  ShipmentDispList list;
  if (!kv::BuildItemMovementRows(list, goodsTurn, receipts, sales)) return;

  std::size_t start = 0;  // first row that counts for the quantities
  // Looks from the end for the last stock-taking; without one, start stays 0 and no row is cut
  // off. The rows receipt 10, shipment 3, stock-taking 6, receipt 5, shipment 2 give received 6 +
  // 5 = 11 and shipped 2.
  for (std::size_t i = list.Rows.size(); i-- > 0;)
    if (list.Rows[i].Side == 0 && list.Rows[i].種別 == 4) {
      start = i;
      break;
    }
  for (std::size_t i = 0; i < list.Rows.size(); ++i) {
    const MovementRow& row = list.Rows[i];
    const bool counts = i >= start;
    if (row.Side == 0) {
      const bool stockTaking = row.種別 == 4;
      const bool receipt = row.種別 == 0 || row.種別 == 1 || row.種別 == 5 || row.種別 == 8;
      // A stock-taking counts only as the starting point; receipts before it
      // are in its count.
      if (!counts || !(receipt || (stockTaking && i == start))) continue;
      AddUnsetAware(sums.received, row.入庫数);
      if (!IsUnsetDouble(row.入庫数) && !IsUnsetDouble(row.原価))
        AddUnsetAware(sums.receivedAmount, row.入庫数 * row.原価);
    } else if (row.種別 == 2 || row.種別 == 3 || row.種別 == 6 || row.種別 == 7) {
      // Only the quantity restarts at the stock-taking; the money of earlier shipments is still
      // added.
      if (counts) AddUnsetAware(sums.shipped, row.出庫数);
      AddUnsetAware(sums.出庫経費, row.出庫経費);
      AddUnsetAware(sums.粗利, row.粗利);
      AddUnsetAware(sums.販売価格, row.販売価格);
      AddUnsetAware(sums.振込金額, row.振込金額);
      AddUnsetAware(sums.手数料, row.手数料);
    }
  }
}

// Items per statement: keeps each IN list well below the engine's limits.
constexpr qsizetype kItemsPerStatement = 400;

}  // namespace

bool kv::SumItemMovements(const QString& goodsTurn, ItemMovementSums& sums) {
  sums = ItemMovementSums();
  WarehousingHistoryList receipts;
  SalesDataList sales;
  if (!receipts.Query(goodsTurn, false) || !sales.QueryGoodsTurnOnly(goodsTurn)) return false;
  SumRows(goodsTurn, receipts, sales, sums);
  return true;
}

bool kv::SumItemMovementsOfItems(const QStringList& goodsTurns,
                                 std::vector<ItemMovementTotals>& out) {
  out.clear();
  out.reserve(static_cast<std::size_t>(goodsTurns.size()));
  for (qsizetype first = 0; first < goodsTurns.size(); first += kItemsPerStatement) {
    const QStringList chunk = goodsTurns.mid(first, kItemsPerStatement);
    WarehousingHistoryList receipts;
    SalesDataList sales;
    // On failure out keeps the totals of the batches already done.
    if (!receipts.QueryItems(chunk) || !sales.QueryItems(chunk)) return false;

    // Each item's rows, in the order the statements gave them.
    QHash<QString, std::vector<WarehousingHistoryRecord>> receiptsOf;
    QHash<QString, std::vector<SalesDataRecord>> salesOf;
    for (const WarehousingHistoryRecord& r : receipts.Records())
      receiptsOf[FoldLetterCase(r.品番)].push_back(r);
    for (const SalesDataRecord& r : sales.Records()) salesOf[FoldLetterCase(r.品番)].push_back(r);

    for (const QString& goodsTurn : chunk) {
      // Rows and items are folded alike, so a 品番 that differs only in letter case still finds its
      // rows.
      const QString key = FoldLetterCase(goodsTurn);
      WarehousingHistoryList itemReceipts;
      SalesDataList itemSales;
      ItemMovementTotals totals;
      totals.goodsTurn = goodsTurn;
      if (auto it = receiptsOf.find(key); it != receiptsOf.end()) {
        // Must be read before the move below gives the rows away.
        totals.anyReceipt = !it->empty();
        itemReceipts.SetRecords(std::move(*it));
        receiptsOf.erase(it);
      }
      if (auto it = salesOf.find(key); it != salesOf.end()) {
        totals.anyShipment = !it->empty();
        itemSales.SetRecords(std::move(*it));
        salesOf.erase(it);
      }
      SumRows(goodsTurn, itemReceipts, itemSales, totals.sums);
      out.push_back(std::move(totals));
    }
  }
  return true;
}
