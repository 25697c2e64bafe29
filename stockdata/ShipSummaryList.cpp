#include "ShipSummaryList.h"

#include "ItemMovementSums.h"
#include "SqlQuote.h"
#include "TableColumns.h"
#include "yxDAODataBase.h"

ShipSummaryList GlobalShipSummaryList;

ShipSummaryEntry ShipSummaryEntryOf(const QString& goodsTurn, const kv::ItemMovementSums& sums) {
  ShipSummaryEntry e;
  e.品番 = goodsTurn;
  e.出庫数 = sums.shipped;
  e.出庫経費 = sums.出庫経費;
  e.粗利 = sums.粗利;
  e.販売価格 = sums.販売価格;
  e.振込金額 = sums.振込金額;
  e.手数料 = sums.手数料;
  return e;
}

bool ShipSummaryList::SumShipmentsByGoods(const QString& goodsTurn) {
  if (!goodsTurn.trimmed().isEmpty()) {
    // One item: the sums from its in/out rows, read whether or not the item
    // is loaded in a stock list.
    kv::ItemMovementTotals totals;
    QString stored;
    if (!kv::SumOneItemMovements(goodsTurn, totals, &stored)) return false;
    std::vector<ShipSummaryEntry> fresh;
    if (totals.anyShipment) {
      fresh.push_back(ShipSummaryEntryOf(stored, totals.sums));
    }
    entries_.ReplaceItem(goodsTurn, std::move(fresh));
    return true;
  }

  QString sql = QStringLiteral(
      "SELECT 在庫データ.品番,SUM(販売データ.出庫数),SUM(販売データ.粗利),SUM(販売データ.販売価格),"
      "SUM(販売データ.手数料),SUM(販売データ.振込金額),SUM(販売データ.出庫経費) "
      "FROM 在庫データ,販売データ WHERE 在庫データ.品番=販売データ.品番");
  if (!goodsTurn.isEmpty())
    sql += QStringLiteral(" AND 在庫データ.品番=") + kv::SqlQuote(goodsTurn);
  sql += QStringLiteral(" GROUP BY 在庫データ.品番");
  // The rows as the engine hands them over, without a table of them.
  std::vector<ShipSummaryEntry> fresh;
  if (!kv::ReadQueryRows(kv::TheDatabase(), sql, [&](const kv::RowCells& row) {
        ShipSummaryEntry e;
        e.品番 = row.Text(0, 1);
        e.出庫数 = row.Number(0, 2);
        e.粗利 = row.Number(0, 3);
        e.販売価格 = row.Number(0, 4);
        e.手数料 = row.Number(0, 5);
        e.振込金額 = row.Number(0, 6);
        e.出庫経費 = row.Number(0, 7);
        fresh.push_back(std::move(e));
      }))
    return false;
  if (goodsTurn.isEmpty())
    entries_.ReplaceAll(std::move(fresh));
  else
    entries_.ReplaceItem(goodsTurn, std::move(fresh));
  return true;
}

const ShipSummaryEntry* ShipSummaryList::Find(const QString& goodsTurn) const {
  return entries_.Find(goodsTurn);
}

void ShipSummaryList::ReplaceItem(const QString& goodsTurn, const ShipSummaryEntry* entry) {
  std::vector<ShipSummaryEntry> fresh;
  if (entry) fresh.push_back(*entry);
  entries_.ReplaceItem(goodsTurn, std::move(fresh));
}

bool ShipSummaryList::Clear() {
  entries_.Clear();
  return true;
}
