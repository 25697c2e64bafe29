/*
 * Keeps the received quantity of each item number in a plain list with a look-up index beside it.
 * Load and Clear change the list and only mark the index stale; the next Find rebuilds it. A
 * pointer from Find therefore holds only until the next Load or Clear.
 */
#include "Waresummarylistdef.h"

#include "ItemMovementSums.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

WareSummaryList GlobalWareSummaryList;

bool WareSummaryList::Load(const QString& goodsTurn) {
  QString sql = QStringLiteral(
      "SELECT 在庫データ.品番,SUM(入庫履歴.入庫数) FROM 在庫データ,入庫履歴 "
      "WHERE 在庫データ.品番=入庫履歴.品番");
  if (!goodsTurn.isEmpty())
    sql += QStringLiteral(" AND 在庫データ.品番=") + kv::SqlQuote(goodsTurn);
  sql += QStringLiteral(" GROUP BY 在庫データ.品番");
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true)) return false;

  const int rows = table.GetRowCount();
  // Rows are gathered here first, so a failed read returns with the earlier records untouched.
  std::vector<WareSummaryRecord> fresh;
  fresh.reserve(static_cast<std::size_t>(rows));
  const bool allItems = goodsTurn.trimmed().isEmpty();
  // Rows and columns of the table count from 1.
  for (int r = 1; r <= rows; ++r) {
    WareSummaryRecord record;
    record.品番 = QString::fromStdString(table.GetCell(r, 1));
    if (allItems) {
      record.入庫数 = table.GetDouble(r, 2);
    } else {
      // One item: counted from its own rows, whether or not it is loaded.
      kv::ItemMovementSums sums;
      if (!kv::SumItemMovements(record.品番, sums)) return false;
      record.入庫数 = sums.received;
    }
    fresh.push_back(std::move(record));
  }

  indexed_ = false;
  // A full load replaces everything, a single one only that item's record.
  if (goodsTurn.isEmpty())
    records_.clear();
  else
    std::erase_if(records_, [&](const WareSummaryRecord& r) { return r.品番 == goodsTurn; });
  records_.insert(records_.end(), std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
  return true;
}

const WareSummaryRecord* WareSummaryList::Find(const QString& goodsTurn) const {
  if (!indexed_) {
    index_.clear();
    index_.reserve(static_cast<qsizetype>(records_.size()));
    // The first record of a number wins: if records 0 and 3 share one, the index gives 0.
    for (std::size_t i = 0; i < records_.size(); ++i)
      if (!index_.contains(records_[i].品番)) index_.insert(records_[i].品番, i);
    indexed_ = true;
  }
  const auto it = index_.constFind(goodsTurn);
  return it == index_.constEnd() ? nullptr : &records_[*it];
}

bool WareSummaryList::Clear() {
  records_.clear();
  indexed_ = false;
  return true;
}
