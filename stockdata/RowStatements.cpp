#include "RowStatements.h"

#include <QUuid>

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
