/*
 * Runs a stock movement as one transaction and brings the list in memory back in line with the
 * database. A scope opens a transaction level in its constructor and ends it once, by Commit,
 * Rollback or the destructor; ended_ blocks a second end, and a shared counter tells whether a
 * scope is open. RereadStockItem looks up the stored spelling, reloads the item and copies it out,
 * and ReloadAfterRollback does this for each item after an undo.
 */
#include "StockMovementScope.h"

#include "ClsStockDataList.h"
#include "ColumnNames.h"
#include "InputHistory.h"
#include "SqlQuote.h"
#include "StockListLoad.h"
#include "yxDAODataBase.h"

namespace kv {

QString StockBusyMessage() {
  const yxDAODataBase& db = TheDatabase();
  if (db.IsDamaged())
    return QStringLiteral(
        "在庫案件のデータベースが破損しているため、処理を行う事が出来ませんでした。\n"
        "「在庫案件復帰」からバックアップを復元してください。");
  if (db.WriteInterrupted()) return QString::fromUtf8(kv::kWriteInterruptedMessage);
  if (db.IsReadOnly())
    return QStringLiteral(
        "在庫案件のデータベースファイル、またはそのフォルダに書き込みできないため、処理を行う事が出来ませんでした。\n"
        "アクセス権限の設定などを確認してください。");
  // Reached only when none of the three states above holds, which leaves the lock as the reason.
  return QStringLiteral(
      "他のMorvaneが在庫情報を更新中のため、処理を行う事が出来ませんでした。\n"
      "しばらくしてから再度実行してください。");
}

QString ItemGoneMessage(const QString& goodsTurn, const QString& ending) {
  const QString name = ColumnDisplayName(ColumnList::Stock, QStringLiteral("品番"));
  QString text = QStringLiteral("指定の%1[%2]の在庫情報は他のMorvaneによって削除されたか、%1が変更されました。")
                     .arg(name, goodsTurn);
  if (!ending.isEmpty()) text += QLatin1Char('\n') + ending;
  return text;
}

StockMovementScope::StockMovementScope() : StockMovementScope(TheDatabase()) {}

namespace {

int& OpenScopes() {
  static int open = 0;
  return open;
}

}  // namespace

bool StockMovementScope::AnyOpen() { return OpenScopes() > 0; }

StockMovementScope::StockMovementScope(yxDAODataBase& db) : db_(db) {
  // Must be read before BeginTrans, which opens a level of its own.
  nested_ = db_.TransactionDepth() > 0;
  // A refused begin still opens a level (nothing is written until its
  // matching end); the destructor ends it.
  begun_ = db_.BeginTrans();
  ++OpenScopes();
}

StockMovementScope::~StockMovementScope() {
  if (!ended_) Rollback();
}

bool StockMovementScope::Commit() {
  if (ended_) return false;
  if (!begun_) {
    Rollback();
    return false;
  }
  // Set before CommitTrans so that the destructor does not roll back a second time when the commit
  // is refused.
  ended_ = true;
  --OpenScopes();
  return db_.CommitTrans();
}

void StockMovementScope::Rollback() {
  if (ended_) return;
  ended_ = true;
  --OpenScopes();
  db_.Rollback();
}

StockReread RereadStockItem(const QString& goodsTurn, StockRecord& record) {
  return RereadStockItem(GlobalStockList, goodsTurn, record);
}

StockReread RereadStockItem(ClsStockDataList& list, const QString& goodsTurn,
                            StockRecord& record) {
  StockRecordInit(record);
  yxDAODataBase& db = TheDatabase();
  QString stored;
  try {
    yxDAORecordset rs;
    db.OpenRecordset(QStringLiteral("SELECT 品番 FROM 在庫データ WHERE 品番=%1")
                         .arg(SqlQuote(goodsTurn)),
                     rs);
    if (rs.IsEOF()) return StockReread::Gone;
    stored = rs.GetValue(0).ToQString();
  } catch (const DbError&) {
    return StockReread::Failed;
  }
  // ReloadStockItem returns false for an empty number, which would otherwise be reported as
  // Failed.
  if (goodsTurn.isEmpty() || stored.isEmpty()) return StockReread::Gone;
  // The list may hold the item under another spelling only if the stored
  // one changed meanwhile; read it by the stored spelling.
  if (!ReloadStockItem(list, stored, true) || !FindStockInList(list, stored, record)) {
    StockRecordInit(record);
    return StockReread::Failed;
  }
  record.setParts.clear();
  record.setPartsKnown = false;
  return StockReread::Found;
}

void ReloadAfterRollback(ClsStockDataList& list, const QStringList& goodsTurns) {
  for (const QString& goodsTurn : goodsTurns) {
    StockRecord record;
    // Only Gone removes the item; a refused read does not show that its row is missing.
    if (RereadStockItem(list, goodsTurn, record) == StockReread::Gone) list.RemoveItem(goodsTurn);
  }
  InputHistory::Load();
}

}  // namespace kv
