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
