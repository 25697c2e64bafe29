#include "Waresummarylistdef.h"

#include "ItemMovementSums.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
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
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true)) return false;

  const int rows = table.GetRowCount();
  std::vector<WareSummaryRecord> fresh;
  fresh.reserve(static_cast<std::size_t>(rows));
  for (int r = 1; r <= rows; ++r) {
    WareSummaryRecord record;
    record.品番 = QString::fromStdString(table.GetCell(r, 1));
    record.入庫数 = table.GetDouble(r, 2);
    fresh.push_back(std::move(record));
  }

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
