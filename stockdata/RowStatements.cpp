#include "RowStatements.h"

#include <QUuid>

#include "ItemKeyFold.h"
#include "TableColumns.h"
#include "yxDAODataBase.h"

QString kv::NewRowId() {
  // The form holds braces, hyphens and hexadecimal digits only: its letters
  // are a-f, raised here without a case mapping of the whole text.
  QString id = QUuid::createUuid().toString(QUuid::WithBraces);
  for (QChar& c : id)
    if (c >= u'a' && c <= u'f') c = QChar(c.unicode() - (u'a' - u'A'));
  return id;
}

QString kv::RowIdList(const std::vector<std::int64_t>& rowIds) {
  QStringList ids;
  ids.reserve(static_cast<qsizetype>(rowIds.size()));
  for (const std::int64_t id : rowIds) ids << QString::number(id);
  return ids.join(u',');
}

bool kv::ExecuteRowStatement(const QString& sql, bool ownTransaction) {
  yxDAODataBase& db = TheDatabase();
  if (!ownTransaction) return db.Execute(sql);
  if (!db.BeginTrans()) {
    db.Rollback();  // a refused begin still counts a level
    return false;
  }
  if (!db.Execute(sql)) {
    db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

namespace {

// A stored row of a history table as a key finds it.
struct KeyedRow {
  std::int64_t rowId = 0;
  QString goodsTurn;
  QString id;  // "" for none (NULL reads as empty)
};

// The rows of `table` the condition selects; false when the engine refuses
// the query.
bool ReadKeyedRows(const QString& table, const QString& condition, std::vector<KeyedRow>& rows) {
  rows.clear();
  return kv::ReadQueryRows(kv::TheDatabase(),
                           QStringLiteral("SELECT rowid,品番,ID FROM ") + table + QStringLiteral(" WHERE ") + condition,
                           [&](const kv::RowCells& cells) {
                             rows.push_back({cells.Text(0, "rowid").toLongLong(), cells.Text(0, "品番"),
                                             cells.Text(0, "ID")});
                           });
}

}  // namespace

kv::RowMatch kv::FindHistoryRow(const QString& table, const QString& goodsTurn, const MovementKey& key,
                                std::int64_t& rowId) {
  std::vector<KeyedRow> rows;
  if (!key.id.isEmpty()) {
    if (!ReadKeyedRows(table, QStringLiteral("ID=") + SqlQuote(key.id), rows)) return RowMatch::Failed;
    if (rows.empty()) return RowMatch::None;
    if (rows.size() == 1) {
      // The ID is the row's alone: it is the movement when it is the item's.
      if (!SameFoldedKey(rows.front().goodsTurn, goodsTurn)) return RowMatch::None;
      rowId = rows.front().rowId;
      return RowMatch::One;
    }
    // Other rows hold the ID too: only the serial number can tell them apart.
  }
  if (IsUnsetInt(key.serial) || goodsTurn.isEmpty()) return RowMatch::Unkeyed;
  if (!ReadKeyedRows(table,
                     QStringLiteral("品番=") + SqlQuote(goodsTurn) + QStringLiteral(" AND 通し番号=") +
                         QString::number(key.serial),
                     rows))
    return RowMatch::Failed;
  if (rows.size() > 1) return RowMatch::Unkeyed;
  // The one row of that number is the movement only when it is stored under
  // the movement's ID.
  if (rows.empty() || rows.front().id != key.id) return RowMatch::None;
  rowId = rows.front().rowId;
  return RowMatch::One;
}

bool kv::DeleteHistoryRowAt(const QString& table, std::int64_t rowId) {
  return ExecuteRowStatement(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE rowid = ") +
                                 QString::number(rowId),
                             true);
}

bool kv::SetHistoryRowId(const QString& table, std::int64_t rowId, const QString& id) {
  return ExecuteRowStatement(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ID=") + SqlQuote(id) +
                                 QStringLiteral(" WHERE rowid = ") + QString::number(rowId),
                             true);
}

kv::PreparedRows::PlannedStatement* kv::PreparedRows::Planned(const RecordRow& row,
                                                              const QString& table,
                                                              const QStringList* keys) {
  PlanKey key{table.toStdString(), row.Columns(), {}};
  if (keys)
    for (const QString& k : *keys) key.keys.push_back(k.toStdString());
  auto it = planned_.find(key);
  if (it != planned_.end()) return &it->second;

  auto fields = fields_.find(key.table);
  if (fields == fields_.end()) {
    std::vector<TableFieldInfo> read;
    if (!TheDatabase().GetTableFields(key.table, read)) return nullptr;
    fields = fields_.emplace(key.table, std::move(read)).first;
  }
  PlannedStatement planned;
  planned.plan =
      keys ? RowStatementPlan::Update(fields->second, row.ColumnNames(), key.table, key.keys)
           : RowStatementPlan::Insert(fields->second, row.ColumnNames(), key.table);
  if (!TheDatabase().Prepare(planned.plan.Sql(), planned.statement)) return nullptr;
  return &planned_.emplace(std::move(key), std::move(planned)).first->second;
}

bool kv::PreparedRows::ExecutePlanned(const RecordRow& row, const QString& table,
                                      const QStringList* keys) {
  PlannedStatement* planned = Planned(row, table, keys);
  if (!planned) return false;
  planned->plan.Bind(row.Cells(), values_);
  return planned->statement.Execute(values_);
}

bool kv::PreparedRows::Insert(const RecordRow& row, const QString& table) {
  return ExecutePlanned(row, table, nullptr);
}

bool kv::PreparedRows::Update(const RecordRow& row, const QString& table, const QStringList& keys) {
  return ExecutePlanned(row, table, &keys);
}

bool kv::PreparedRows::Execute(const std::string& sql, const std::vector<DbValue>& values) {
  auto it = statements_.find(sql);
  if (it == statements_.end()) {
    yxDAOStatement statement;
    if (!TheDatabase().Prepare(sql, statement)) return false;
    it = statements_.emplace(sql, std::move(statement)).first;
  }
  return it->second.Execute(values);
}

bool kv::PreparedRows::ExecuteAccepted(const std::string& sql, const std::vector<DbValue>& values) {
  if (Execute(sql, values)) return true;
  const auto it = statements_.find(sql);
  return it != statements_.end() && !it->second.LastExecuteRefused();
}
