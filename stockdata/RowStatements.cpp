#include "RowStatements.h"

#include <QUuid>

#include "yxDAODataBase.h"

QString kv::NewRowId() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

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

bool kv::PreparedRows::Insert(TSLtabCL& row, const QString& table) {
  std::string sql;
  std::vector<DbValue> values;
  return row.BuildInsertStatement(TheDatabase(), 1, table.toStdString(), sql, values) && Execute(sql, values);
}

bool kv::PreparedRows::Update(TSLtabCL& row, const QString& table, const QStringList& keys) {
  std::vector<std::string> narrowKeys;
  for (const QString& k : keys) narrowKeys.push_back(k.toStdString());
  std::string sql;
  std::vector<DbValue> values;
  return row.BuildUpdateStatement(TheDatabase(), 1, table.toStdString(), narrowKeys, sql, values) &&
         Execute(sql, values);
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
