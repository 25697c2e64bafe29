/*
 * Queries the project database for the trash folder's item keys, where failure is reported, and
 * for a row count, where failure merely lowers the number.
 */
#include "InOutReads.h"

#include <algorithm>

#include "ItemKeyFold.h"
#include "Stockfolderdef.h"
#include "SummaryColumns.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace {

long long TableRowCount(const QString& table) {
  TSLtabCL counted;
  if (!counted.LoadQueryW(kv::TheDatabase(), QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table), true))
    return 0;
  // A negative reading becomes 0, so one table cannot reduce the other's count.
  return std::max(0, counted.GetIntByNameW(1, QStringLiteral("n")));
}

}  // namespace

bool kv::LoadTrashGoodsTurns(QSet<QString>& turns) {
  turns.clear();
  const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
                          .arg(summary::GoodsTurnColumn(), summary::kStockTable, summary::kFolderId,
                               QString::number(TRASH_FOLDER_ID));
  TSLtabCL table;
  if (!table.LoadQueryW(TheDatabase(), sql, true)) return false;
  // Rows count from 1, hence the inclusive end; keys differing only in case merge, so lookups must
  // fold too.
  for (int r = 1; r <= table.GetRowCount(); ++r)
    turns.insert(FoldLetterCase(QString::fromStdString(table.GetCell(r, 1))));
  return true;
}

long long kv::MovementHistoryRowCount() {
  return TableRowCount(summary::kReceiptTable) + TableRowCount(summary::kSalesTable);
}
