#include "ShipSummaryList.h"

#include "ItemMovementSums.h"
#include "MoneyAmount.h"
#include "TableColumns.h"

ShipSummaryList GlobalShipSummaryList;

namespace {

// A sum of the item's rows as the currency columns hold it (as the grouped
// statements give it): take-backs that returned a whole shipment leave 0,
// not what binary fractions leave of it.
double Amount(double sum) { return kv::IsUnsetDouble(sum) ? sum : kv::MoneyRounded(sum); }

}  // namespace

ShipSummaryEntry ShipSummaryEntryOf(const QString& goodsTurn, const kv::ItemMovementSums& sums) {
  ShipSummaryEntry e;
  e.品番 = goodsTurn;
  e.出庫数 = Amount(sums.shipped);
  e.出庫経費 = Amount(sums.出庫経費);
  e.粗利 = Amount(sums.粗利);
  e.販売価格 = Amount(sums.販売価格);
  e.振込金額 = Amount(sums.振込金額);
  e.手数料 = Amount(sums.手数料);
  return e;
}

bool ShipSummaryList::SumShipmentsByGoods(const QString& goodsTurn) {
  return Refill(
      goodsTurn,
      QStringLiteral("SELECT 在庫データ.品番,SUM(販売データ.出庫数),SUM(販売データ.粗利),"
                     "SUM(販売データ.出庫数*販売データ.販売価格),SUM(販売データ.振込金額),"
                     "SUM(販売データ.出庫数*販売データ.手数料),SUM(販売データ.出庫経費) "
                     "FROM 在庫データ,販売データ WHERE 在庫データ.品番=販売データ.品番"),
      [](const QString& stored, const kv::ItemMovementTotals& totals) -> std::optional<ShipSummaryEntry> {
        // One item: the sums from its in/out rows, read whether or not the
        // item is loaded in a stock list.
        if (!totals.anyShipment) return std::nullopt;
        return ShipSummaryEntryOf(stored, totals.sums);
      },
      EntryOfGroupedRow);
}

ShipSummaryEntry ShipSummaryList::EntryOfGroupedRow(const kv::RowCells& row) {
  ShipSummaryEntry e;
  e.品番 = row.Text(0, 1);
  e.出庫数 = row.Number(0, 2);
  e.粗利 = row.Number(0, 3);
  e.販売価格 = row.Number(0, 4);
  e.振込金額 = row.Number(0, 5);
  e.手数料 = row.Number(0, 6);
  e.出庫経費 = row.Number(0, 7);
  return e;
}
