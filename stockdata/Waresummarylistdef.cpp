/*
 * Fills the received quantities by giving Refill the all-items statement and two converters, one
 * for a single item's totals and one for a grouped row.
 */
#include "Waresummarylistdef.h"

#include "ItemMovementSums.h"
#include "TableColumns.h"

WareSummaryList GlobalWareSummaryList;

bool WareSummaryList::Load(const QString& goodsTurn) {
  return Refill(
      goodsTurn,
      QStringLiteral("SELECT 在庫データ.品番,SUM(入庫履歴.入庫数) FROM 在庫データ,入庫履歴 "
                     "WHERE 在庫データ.品番=入庫履歴.品番"),
      [](const QString& stored, const kv::ItemMovementTotals& totals) -> std::optional<WareSummaryRecord> {
        // One item: counted from its own rows, whether or not it is loaded.
        if (!totals.anyReceipt) return std::nullopt;
        WareSummaryRecord record;
        record.品番 = stored;
        record.入庫数 = totals.sums.received;
        return record;
      },
      EntryOfGroupedRow);
}

WareSummaryRecord WareSummaryList::EntryOfGroupedRow(const kv::RowCells& row) {
  WareSummaryRecord record;
  // Cells are read by position, in the order of the SELECT in Load, because the SUM column is
  // given no name there.
  record.品番 = row.Text(0, 1);
  record.入庫数 = row.Number(0, 2);
  return record;
}
