/*
 * Loads shipment rows joined with their stock rows into records, and writes single records back to
 * 販売データ. The member queries that fill the list go through SelectWhere and QueryWhere, while
 * QueryEach uses the same SELECT but hands the rows to a callback. SalesRecordAt turns a row into
 * a record and SalesRecordRow does the reverse, so a new stored column has to be added to both and
 * to kColumns. Inserts, updates and deletes rely on the shared history-row helpers or on
 * PreparedRows, which work from the row that SalesRecordRow builds.
 */
#include "SalesDataList.h"

#include <algorithm>

#include "MovementKind.h"
#include "MovementScope.h"
#include "DestinationColumns.h"
#include "NumberFormat.h"
#include "RowStatements.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "TableColumns.h"
#include "TextHelpers.h"
#include "yxDAODataBase.h"

SalesDataList GlobalSalesDataList;

namespace {

const QString kTable = QStringLiteral("販売データ");
const QString kLineBreak = QStringLiteral("\r\n");
// Four visible characters (backslash, r, backslash, n) stand in the database for one CR LF pair.
// Reading and writing convert in opposite directions, so the two constants must stay a pair.
const QString kEscapedLineBreak = QStringLiteral("\\r\\n");

// The stored columns in the order a row is built.
const char* const kColumns[] = {"品番",     "ID",       "出庫数", "出庫経費", "販売価格", "手数料",
                                "振込金額", "販売日",   "時刻",   "粗利",     "出庫先",   "担当者",
                                "出庫情報", "郵便番号", "住所",   "住所２",   "電話番号", "FAX番号",
                                "メール",   "備考",     "種別",   "通し番号", "追加１",   "追加２"};

QString NumberText(double value) {
  // An unset number shows as an empty text, so the marker value never reaches the display.
  return kv::IsUnsetDouble(value) ? QString() : FormatNumber(value, 2, 1, true).toQString();
}

}  // namespace

namespace {

// One row of a loaded table or of a query read row by row (kv::TableColumns
// or kv::RowCells), as the list reads it.
template <class Cells>
SalesDataRecord SalesRecordAt(const Cells& columns, int n) {
  // The meaning of n depends on the source: EachRow passes data rows counted from 1, while
  // QueryWhere passes 0 for the row being read.
  const auto text = [&](const char* name) { return columns.Text(n, name); };
  const auto number = [&](const char* name) { return columns.Number(n, name); };
  SalesDataRecord r;
  r.品番 = text("品番");
  r.ID = text("ID");
  r.販売日 = text("販売日");
  r.時刻 = text("時刻");
  r.出庫先 = text("出庫先");
  r.担当者 = text("担当者");
  r.郵便番号 = text("郵便番号");
  r.住所 = text("住所");
  r.住所２ = text("住所２");
  r.電話番号 = text("電話番号");
  r.FAX番号 = text("FAX番号");
  r.メール = text("メール");
  r.備考 = text("備考");
  // This field, 保管場所, 商品ID and 原価 come from 在庫データ through the join in SelectWhere; they are not
  // columns of the shipment table.
  r.商品名 = text("商品名");
  r.保管場所 = text("保管場所");
  r.商品ID = text("商品ID");
  r.原価 = number("原価");
  r.出庫数 = number("出庫数");
  r.出庫経費 = number("出庫経費");
  r.販売価格 = number("販売価格");
  r.手数料 = number("手数料");
  r.振込金額 = number("振込金額");
  r.粗利 = number("粗利");
  r.通し番号 = columns.Int(n, "通し番号");
  r.出庫情報 = text("出庫情報").replace(kEscapedLineBreak, kLineBreak);
  r.追加１ = text("追加１");
  r.追加２ = text("追加２");
  const std::int32_t kind = columns.Int(n, "種別");
  r.種別 = kv::ShipmentKindAsRead(kind);
  return r;
}

}  // namespace

void SalesDataRecordInit(SalesDataRecord& record) { record = SalesDataRecord(); }

void SalesDataRecordInitGoodsTurn(SalesDataRecord& record, const QString& goodsTurn) {
  SalesDataRecordInit(record);
  record.品番 = goodsTurn;
}

bool SalesDataRecordSameGoodsTurn(const SalesDataRecord& a, const SalesDataRecord& b) {
  return a.品番 == b.品番;
}

bool SalesDataRecordGoodsTurnAfter(const SalesDataRecord& a, const SalesDataRecord& b) {
  // The comparison is strict: equal item numbers give false, as a sort in descending order
  // requires.
  return QString::compare(a.品番, b.品番, Qt::CaseSensitive) > 0;
}

bool SalesDataRecordHasKey(const SalesDataRecord& record) {
  return !record.品番.isEmpty() && !record.ID.isEmpty();
}

bool SalesDataRecordClearKey(SalesDataRecord& record) {
  record.品番.clear();
  record.ID.clear();
  return true;
}

bool SalesDataRecordSalesDateParts(const SalesDataRecord& record, int& year, int& month, int& day) {
  return ParseDateText(record.販売日, year, month, day);
}

kv::RecordRow SalesRecordRow(const SalesDataRecord& r) {
  // PreparedRows tells column lists apart by address, so building every row from the one static
  // kColumns lets a run of inserts share a single prepared statement.
  kv::RecordRow row(kColumns);
  row.Text("品番", r.品番);
  row.Text("ID", r.ID);
  row.Number("出庫数", r.出庫数);
  row.Number("出庫経費", r.出庫経費);
  row.Number("販売価格", r.販売価格);
  row.Number("手数料", r.手数料);
  row.Number("振込金額", r.振込金額);
  row.Text("販売日", r.販売日);
  row.Text("時刻", r.時刻);
  row.Number("粗利", r.粗利);
  row.Text("出庫先", r.出庫先);
  row.Text("担当者", r.担当者);
  // QString::replace changes the text in place, so it works on a copy and the record keeps its
  // real line breaks.
  row.Text("出庫情報", QString(r.出庫情報).replace(kLineBreak, kEscapedLineBreak));
  row.Text("郵便番号", r.郵便番号);
  row.Text("住所", r.住所);
  row.Text("住所２", r.住所２);
  row.Text("電話番号", r.電話番号);
  row.Text("FAX番号", r.FAX番号);
  row.Text("メール", r.メール);
  row.Text("備考", r.備考);
  row.Int("種別", r.種別);
  row.Int("通し番号", r.通し番号);
  row.Text("追加１", r.追加１);
  row.Text("追加２", r.追加２);
  return row;
}

bool WriteSalesRecordFields(const SalesDataRecord& r, TSLtabCL& table) {
  return SalesRecordRow(r).WriteTo(table, 1);
}

const QString& SalesFieldText(const SalesDataRecord& r, QString& text, int column) {
  // Destination columns are answered first; the switch below sees only the column numbers that
  // DestinationColumnText declines.
  if (kv::DestinationColumnText(r, column, text)) return text;
  switch (column) {
    case 0:
      text = kv::IsUnsetInt(r.通し番号) ? QString() : QString::number(r.通し番号);
      break;
    case 3:
      text = r.出庫先;
      break;
    case 4:
      text = r.担当者;
      break;
    case 5:
      text = r.出庫情報;
      break;
    case 6:
      text = NumberText(r.出庫数);
      break;
    case 9:
      text = NumberText(r.原価);
      break;
    case 12:
      text = NumberText(r.販売価格);
      break;
    case 13:
      text = NumberText(r.手数料);
      break;
    case 14:
      text = NumberText(r.振込金額);
      break;
    case 15:
      text = NumberText(r.出庫経費);
      break;
    case 17:
      text = r.販売日;
      break;
    case 18:
      text = NumberText(r.粗利);
      break;
    default:
      break;
  }
  return text;
}

bool SalesDataList::GetAt(int index, SalesDataRecord& out) const {
  if (index < 0 || index >= Count()) {
    // Only the key is emptied; the other fields of `out` keep their earlier values, so a caller
    // must go by the result or by SalesDataRecordHasKey.
    SalesDataRecordClearKey(out);
    return false;
  }
  out = records_[static_cast<std::size_t>(index)];
  return true;
}

bool SalesDataList::HasGoodsTurn(const QString& goodsTurn) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const SalesDataRecord& r) { return r.品番 == goodsTurn; });
}

QString SalesDataList::ScopeCondition(const QString& goodsTurn) {
  // The project scope wins even when an item is given: the empty condition makes SelectWhere leave
  // out the WHERE clause, and rows of all items come back.
  if (kv::InOutScopeWholeProject()) return {};  // the whole project
  if (!goodsTurn.isEmpty()) return QStringLiteral("在庫データ.品番 = %1").arg(kv::SqlQuote(goodsTurn));
  return QStringLiteral("フォルダＩＤ=%1").arg(kv::ScopeFolderId());
}

bool SalesDataList::Query(const QString& goodsTurn) { return QueryWhere(ScopeCondition(goodsTurn)); }

bool SalesDataList::QueryEach(const QString& goodsTurn, const RowTaker& take) {
  // A few hundred rows at a time: the whole result is never held.
  TSLtabCL table;
  // EachRow starts again at row 1 of each part, so `take` sees one continuous sequence in the
  // order of the query.
  return table.LoadQueryInParts(kv::TheDatabase(), SelectWhere(ScopeCondition(goodsTurn)).toStdString(), 500,
                                [&](const TSLtabCL& part) { EachRow(part, take); });
}

QString SalesDataList::SelectWhere(QString condition) {
  // Trimming makes a condition of blanks count as none; otherwise the statement would end up with
  // a WHERE and nothing after it.
  condition = condition.trimmed();
  const QString head = QStringLiteral(
      "SELECT 販売データ.*, [在庫データ].[商品名],[在庫データ].[原価],[在庫データ].[商品ID],"
      "[在庫データ].[保管場所] FROM 在庫データ INNER JOIN 販売データ ON "
      "[在庫データ].[品番]=[販売データ].[品番]");
  // The dates are texts of the form yyyy/mm/dd, so sorting them as text sorts them by time:
  // 2023/12/31 comes before 2024/01/01. Rows of the same date have no fixed order among
  // themselves.
  const QString order = QStringLiteral(" ORDER BY [販売データ].[販売日];");
  return condition.isEmpty() ? head + order : head + QStringLiteral(" WHERE ") + condition + order;
}

bool SalesDataList::QueryWhere(QString condition) {
  // Row by row into the records, without a loaded table in between.
  std::vector<SalesDataRecord> records;
  if (!kv::ReadQueryRows(kv::TheDatabase(), SelectWhere(std::move(condition)),
                         [&](const kv::RowCells& row) { records.push_back(SalesRecordAt(row, 0)); }))
    return false;
  // The records are swapped in only after the whole result was read, which is what keeps the old
  // list intact when the query fails.
  records_ = std::move(records);
  return true;
}

bool SalesDataList::QueryGoodsTurnOnly(const QString& goodsTurn) {
  return QueryWhere(QStringLiteral("在庫データ.品番 = %1").arg(kv::SqlQuote(goodsTurn)));
}

bool SalesDataList::QueryGoodsTurnRows(const QString& goodsTurn, const std::vector<std::int64_t>& rowIds) {
  // The item condition stays beside the row ids, so an id that belongs to another item selects
  // nothing. Passing both texts to one arg call fills them in a single pass; a "%2" inside an item
  // number is therefore not taken for a placeholder.
  return QueryWhere(QStringLiteral("在庫データ.品番 = %1 AND 販売データ.rowid IN (%2)")
                        .arg(kv::SqlQuote(goodsTurn), kv::RowIdList(rowIds)));
}

bool SalesDataList::QueryItems(const QStringList& goodsTurns) {
  // No items means no rows, so the list is emptied without asking the database and no empty IN
  // list is built.
  if (goodsTurns.isEmpty()) {
    records_.clear();
    return true;
  }
  return QueryWhere(QStringLiteral("在庫データ.品番 IN (%1)").arg(kv::SqlQuoteList(goodsTurns)));
}

void SalesDataList::RemoveGoodsTurn(const QString& goodsTurn) {
  std::erase_if(records_, [&](const SalesDataRecord& r) { return r.品番 == goodsTurn; });
}

bool SalesDataList::ReadRows(const TSLtabCL& t) {
  records_.clear();
  records_.reserve(static_cast<std::size_t>(t.GetRowCount()));
  EachRow(t, [this](SalesDataRecord&& r) { records_.push_back(std::move(r)); });
  return true;
}

void SalesDataList::EachRow(const TSLtabCL& t, const RowTaker& take) {
  const int rows = t.GetRowCount();
  const kv::TableColumns columns(t);
  // Data rows count from 1, so the last one is `rows` itself.
  for (int n = 1; n <= rows; ++n) take(SalesRecordAt(columns, n));
}

bool SalesDataList::QueryItem(const QString& goodsTurn, std::vector<SalesDataRecord>& out) {
  out.clear();
  Query(goodsTurn);
  // The filter is needed because Query loads other items too while the scope is the whole project.
  // It compares the exact text, case included. The list keeps everything Query loaded, not just
  // the matches.
  for (const SalesDataRecord& r : records_)
    if (r.品番 == goodsTurn) out.push_back(r);
  return !out.empty();
}

bool SalesDataList::Add(SalesDataRecord& record, bool ownTransaction) {
  // The new ID is put into the caller's record before the insert is tried, so the record carries
  // it even when the row is refused.
  return kv::InsertHistoryRow(record, kTable, &SalesRecordRow, ownTransaction, records_);
}

bool SalesDataList::WriteSalesRow(SalesDataRecord& record, kv::PreparedRows& prepared) {
  // An ID already in the record is replaced. The first row of a run prepares the statement and
  // later rows only bind their values to it.
  record.ID = kv::NewRowId();
  return prepared.Insert(SalesRecordRow(record), kTable);
}

bool SalesDataList::UpdateSalesRecord(const SalesDataRecord& record, const kv::MovementKey& stored) {
  // The row is looked up by the record's 品番 together with `stored`, not by record.ID. The record
  // may therefore carry a different ID, but its 品番 must still be the stored one.
  return kv::UpdateHistoryRow(record, kTable, &SalesRecordRow, stored);
}

bool SalesDataList::Delete(const QString& goodsTurn, const kv::MovementKey& key) {
  // The database row goes first and the record in memory after it. A list that does not hold the
  // record is no failure, since the result tells only whether the stored row was deleted.
  return kv::DeleteHistoryRow(kTable, goodsTurn, key, records_);
}
