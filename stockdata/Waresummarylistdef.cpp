#include "Waresummarylistdef.h"

#include "ItemMovementSums.h"
#include "SqlQuote.h"
#include "TableColumns.h"
#include "yxDAODataBase.h"

WareSummaryList GlobalWareSummaryList;

bool WareSummaryList::Load(const QString& goodsTurn) {
  if (!goodsTurn.trimmed().isEmpty()) {
    // One item: counted from its own rows, whether or not it is loaded.
    kv::ItemMovementTotals totals;
    QString stored;
    if (!kv::SumOneItemMovements(goodsTurn, totals, &stored)) return false;
    std::vector<WareSummaryRecord> fresh;
    if (totals.anyReceipt) {
      WareSummaryRecord record;
      record.品番 = stored;
      record.入庫数 = totals.sums.received;
      fresh.push_back(std::move(record));
    }
    records_.ReplaceItem(goodsTurn, std::move(fresh));
    return true;
  }

  QString sql = QStringLiteral(
      "SELECT 在庫データ.品番,SUM(入庫履歴.入庫数) FROM 在庫データ,入庫履歴 "
      "WHERE 在庫データ.品番=入庫履歴.品番");
  if (!goodsTurn.isEmpty())
    sql += QStringLiteral(" AND 在庫データ.品番=") + kv::SqlQuote(goodsTurn);
  sql += QStringLiteral(" GROUP BY 在庫データ.品番");
  // The rows as the engine hands them over, without a table of them.
  std::vector<WareSummaryRecord> fresh;
  if (!kv::ReadQueryRows(kv::TheDatabase(), sql, [&](const kv::RowCells& row) {
        WareSummaryRecord record;
        record.品番 = row.Text(0, 1);
        record.入庫数 = row.Number(0, 2);
        fresh.push_back(std::move(record));
      }))
    return false;

  if (goodsTurn.isEmpty())
    records_.ReplaceAll(std::move(fresh));
  else
    records_.ReplaceItem(goodsTurn, std::move(fresh));
  return true;
}

const WareSummaryRecord* WareSummaryList::Find(const QString& goodsTurn) const {
  return records_.Find(goodsTurn);
}

void WareSummaryList::ReplaceItem(const QString& goodsTurn, const WareSummaryRecord* record) {
  std::vector<WareSummaryRecord> fresh;
  if (record) fresh.push_back(*record);
  records_.ReplaceItem(goodsTurn, std::move(fresh));
}

bool WareSummaryList::Clear() {
  records_.Clear();
  return true;
}
