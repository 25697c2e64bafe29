/*
 * Loads, compares and writes rows of 入庫履歴, keeping one loaded set in records_. Query and QueryRows
 * take their SQL from QuerySql and load it through LoadRows, while QueryEach runs the same SQL but
 * hands the rows on without keeping them. Rows from a query or a loaded table become records in
 * ReceivingRecordAt, whichever cell reader supplies them. In the other direction, inserts and
 * updates build their row with WarehousingHistoryRow, and shared kv helpers carry out the
 * statement.
 */
#include "WarehousingHistoryList.h"

#include <algorithm>

#include "MovementKind.h"
#include "MovementScope.h"
#include "RowStatements.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "TableColumns.h"
#include "yxDAODataBase.h"

namespace {

const QString kTable = QStringLiteral("入庫履歴");

// The name the list's queries give the engine's row id of a row.
constexpr const char* kRowIdColumn = "KV_ROWID";

// A further stored column needs an entry here, a line in WarehousingHistoryRow and one in
// ReceivingRecordAt.
const char* const kColumns[] = {"ID",     "品番",   "入庫先", "入庫数",   "日付",
                                "時刻",   "担当者", "種別",   "通し番号", "仕入",
                                "仕入税", "経費１", "経費２", "原価",     "粗利"};

// Dates and times compare as text, which is also their order in time because both have a fixed
// width: "2024/01/09" sorts before "2024/01/10". The ID takes no part, so two different rows of
// one item with the same date and time compare as equal.
int CompareKeys(const WarehousingHistoryRecord& a, const WarehousingHistoryRecord& b) {
  if (int c = QString::compare(a.品番, b.品番, Qt::CaseSensitive)) return c;
  if (int c = QString::compare(a.日付, b.日付, Qt::CaseSensitive)) return c;
  return QString::compare(a.時刻, b.時刻, Qt::CaseSensitive);
}

}  // namespace

namespace {

// One row of a loaded table or of a query read row by row (kv::TableColumns
// or kv::RowCells), as the list reads it.
template <class Cells>
WarehousingHistoryRecord ReceivingRecordAt(const Cells& columns, int n) {
  const auto text = [&](const char* name) { return columns.Text(n, name); };
  const auto number = [&](const char* name) { return columns.Number(n, name); };
  WarehousingHistoryRecord r;
  r.ID = text("ID");
  r.品番 = text("品番");
  r.入庫先 = text("入庫先");
  r.日付 = text("日付");
  r.時刻 = text("時刻");
  r.担当者 = text("担当者");
  r.商品名 = text("商品名");
  r.商品ID = text("商品ID");
  r.保管場所 = text("保管場所");
  r.通し番号 = columns.Int(n, "通し番号");
  r.入庫数 = number("入庫数");
  r.仕入 = number("仕入");
  r.仕入税 = number("仕入税");
  r.経費１ = number("経費１");
  r.経費２ = number("経費２");
  r.粗利 = number("粗利");
  // Both tables' 原価 are selected, so the engine names them by table.
  r.原価 = number("入庫履歴.原価");
  // The row's own cost wins, and the item's fills in only when that is unset. The record does not
  // show which of the two it holds, and WarehousingHistoryRow writes whichever it is.
  if (kv::IsUnsetDouble(r.原価)) r.原価 = number("在庫データ.原価");
  const std::int32_t kind = columns.Int(n, "種別");
  r.種別 = kv::ReceivingKindAsRead(kind);
  // QueryItems does not select this column. The cell then reads as empty text and converts to 0,
  // the value for a row read without its id.
  r.rowId = text(kRowIdColumn).toLongLong();
  return r;
}

}  // namespace

void WarehousingHistoryRecordInit(WarehousingHistoryRecord& record) {
  record = WarehousingHistoryRecord();
}

bool WarehousingHistoryRecordSame(const WarehousingHistoryRecord& a,
                                  const WarehousingHistoryRecord& b) {
  return CompareKeys(a, b) == 0;
}

bool WarehousingHistoryRecordAfter(const WarehousingHistoryRecord& a,
                                   const WarehousingHistoryRecord& b) {
  return CompareKeys(a, b) > 0;
}

bool WarehousingHistoryRecordBefore(const WarehousingHistoryRecord& a,
                                    const WarehousingHistoryRecord& b) {
  return CompareKeys(a, b) < 0;
}

// 商品名, 商品ID, 保管場所 and rowId are left out: the first three belong to the joined stock row, and the
// last is the engine's own.
kv::RecordRow WarehousingHistoryRow(const WarehousingHistoryRecord& r) {
  kv::RecordRow row(kColumns);
  row.Text("ID", r.ID);
  row.Text("品番", r.品番);
  row.Text("入庫先", r.入庫先);
  row.Number("入庫数", r.入庫数);
  row.Text("日付", r.日付);
  row.Text("時刻", r.時刻);
  row.Text("担当者", r.担当者);
  row.Int("種別", r.種別);
  row.Int("通し番号", kv::IsUnsetInt(r.通し番号) ? 0 : r.通し番号);
  row.Number("仕入", r.仕入);
  row.Number("仕入税", r.仕入税);
  row.Number("経費１", r.経費１);
  row.Number("経費２", r.経費２);
  row.Number("原価", r.原価);
  row.Number("粗利", r.粗利);
  return row;
}

bool WriteWarehousingHistoryFields(const WarehousingHistoryRecord& r, TSLtabCL& table) {
  return WarehousingHistoryRow(r).WriteTo(table, 1);
}

bool WarehousingHistoryList::Query(const QString& goodsTurn, bool folderMode) {
  return LoadRows(QuerySql(goodsTurn, folderMode));
}

bool WarehousingHistoryList::LoadRows(const QString& sql) {
  // Row by row into the records, without a loaded table in between.
  std::vector<WarehousingHistoryRecord> records;
  // A query can fail after some rows were handed over, so they collect in a local vector and
  // replace records_ only once all have arrived. The row number 0 is a filler that RowCells
  // ignores.
  if (!kv::ReadQueryRows(kv::TheDatabase(), sql,
                         [&](const kv::RowCells& row) { records.push_back(ReceivingRecordAt(row, 0)); }))
    return false;
  records_ = std::move(records);
  return true;
}

bool WarehousingHistoryList::QueryRows(const QString& goodsTurn, const std::vector<std::int64_t>& rowIds) {
  // QuerySql takes an empty item number to mean every item, so it is refused here.
  if (goodsTurn.isEmpty()) return false;
  return LoadRows(QuerySql(goodsTurn, false, QStringLiteral("入庫履歴.rowid IN (%1)").arg(kv::RowIdList(rowIds))));
}

bool WarehousingHistoryList::QueryEach(const QString& goodsTurn, bool folderMode, const RowTaker& take) {
  // A few hundred rows at a time: the whole result is never held.
  TSLtabCL table;
  return table.LoadQueryInParts(kv::TheDatabase(), QuerySql(goodsTurn, folderMode).toStdString(), 500,
                                [&](const TSLtabCL& part) { EachRow(part, take); });
}

QString WarehousingHistoryList::QuerySql(const QString& goodsTurn, bool folderMode, const QString& also) {
  QString condition;
  if (folderMode) {
    // For the whole project the condition stays empty and no WHERE is written. Otherwise フォルダＩＤ
    // stands without a table name, which works only while just one of the two joined tables has
    // such a column.
    if (!kv::InOutScopeWholeProject())
      condition = QStringLiteral("フォルダＩＤ=%1").arg(kv::ScopeFolderId());
  } else if (!goodsTurn.isEmpty()) {
    condition = QStringLiteral("[在庫データ].[品番]=%1").arg(kv::SqlQuote(goodsTurn));
  }
  condition = condition.trimmed();
  // With an item number and row ids the two conditions are joined by AND; when there is no item or
  // folder condition, `also` stands alone.
  if (!also.isEmpty()) condition = condition.isEmpty() ? also : condition + QStringLiteral(" AND ") + also;
  // 入庫履歴.* does not bring the row id, so it is selected separately under the name
  // ReceivingRecordAt looks up. Only the folder form selects 保管場所; in item mode that field reads
  // as empty.
  const QString head =
      folderMode
          ? QStringLiteral(
                "SELECT 入庫履歴.rowid AS KV_ROWID,入庫履歴.*,[在庫データ].[商品名],[在庫データ].[商品ID],"
                "[在庫データ].[保管場所],[在庫データ].[原価] FROM 在庫データ INNER JOIN 入庫履歴 "
                "ON [在庫データ].[品番]=[入庫履歴].[品番]")
          : QStringLiteral(
                "SELECT 入庫履歴.rowid AS KV_ROWID,入庫履歴.*,[在庫データ].[商品名],[在庫データ].[商品ID],"
                "[在庫データ].[原価] FROM 在庫データ INNER JOIN 入庫履歴 "
                "ON [在庫データ].[品番]=[入庫履歴].[品番]");
  const QString order = QStringLiteral(" ORDER BY [入庫履歴].[日付], [入庫履歴].[時刻];");
  return condition.isEmpty() ? head + order : head + QStringLiteral(" WHERE ") + condition + order;
}

bool WarehousingHistoryList::QueryItems(const QStringList& goodsTurns) {
  // No items means no rows here, unlike Query, where an empty item number loads the whole project.
  if (goodsTurns.isEmpty()) {
    records_.clear();
    return true;
  }
  const QString sql =
      QStringLiteral(
          "SELECT 入庫履歴.*,[在庫データ].[商品名],[在庫データ].[商品ID],"
          "[在庫データ].[原価] FROM 在庫データ INNER JOIN 入庫履歴 "
          "ON [在庫データ].[品番]=[入庫履歴].[品番] WHERE [在庫データ].[品番] IN (%1)"
          " ORDER BY [入庫履歴].[日付], [入庫履歴].[時刻];")
          .arg(kv::SqlQuoteList(goodsTurns));
  TSLtabCL table;
  // ReadRows clears records_, so it runs only after the load has succeeded.
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true)) return false;
  return ReadRows(table);
}

bool WarehousingHistoryList::ReadRows(const TSLtabCL& t) {
  records_.clear();
  records_.reserve(static_cast<std::size_t>(t.GetRowCount()));
  EachRow(t, [this](WarehousingHistoryRecord&& r) { records_.push_back(std::move(r)); });
  return true;
}

// Data rows count from 1, so a table without rows leads to no call of `take`.
void WarehousingHistoryList::EachRow(const TSLtabCL& t, const RowTaker& take) {
  const int rows = t.GetRowCount();
  const kv::TableColumns columns(t);
  for (int n = 1; n <= rows; ++n) take(ReceivingRecordAt(columns, n));
}

bool WarehousingHistoryList::AddWarehousingHistory(WarehousingHistoryRecord& record,
                                                   bool ownTransaction, const QString& id) {
  return kv::InsertHistoryRow(record, kTable, &WarehousingHistoryRow, ownTransaction, records_, id);
}

bool WarehousingHistoryList::WriteWarehousingHistory(WarehousingHistoryRecord& record,
                                                     kv::PreparedRows& prepared) {
  // The ID must be set before the row is built, since WarehousingHistoryRow copies it. The
  // caller's record keeps the new ID even when the insert fails.
  record.ID = kv::NewRowId();
  return prepared.Insert(WarehousingHistoryRow(record), kTable);
}

// The row is sought under record.品番, so that field must still be the item number the row is stored
// with.
bool WarehousingHistoryList::UpdateWarehousingHistory(const WarehousingHistoryRecord& record,
                                                      const kv::MovementKey& stored) {
  return kv::UpdateHistoryRow(record, kTable, &WarehousingHistoryRow, stored);
}

bool WarehousingHistoryList::DeleteWarehousingHistory(const QString& goodsTurn, const kv::MovementKey& key) {
  return kv::DeleteHistoryRow(kTable, goodsTurn, key, records_);
}

// Starts from `date`, so an empty list returns it unchanged. With "2024/03/01" and records of
// "2024/02/28" and "2024/03/05" the result is "2024/03/05".
QString WarehousingHistoryList::LatestDate(const QString& date) const {
  QString latest = date;
  for (const WarehousingHistoryRecord& r : records_)
    if (QString::compare(r.日付, latest, Qt::CaseSensitive) > 0) latest = r.日付;
  return latest;
}
