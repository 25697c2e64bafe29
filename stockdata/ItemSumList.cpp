/*
 * Runs the grouped per-item sum query and keeps one process-wide lookup that swaps an item
 * number's text for an equal one already held, so that the copies share storage.
 */
#include "ItemSumList.h"

#include "SqlQuote.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

ScopedItemNumberTexts::Find& SharedTexts() {
  static ScopedItemNumberTexts::Find find;
  return find;
}

}  // namespace

ScopedItemNumberTexts::ScopedItemNumberTexts(Find find) { SharedTexts() = std::move(find); }

ScopedItemNumberTexts::~ScopedItemNumberTexts() { SharedTexts() = nullptr; }

void ScopedItemNumberTexts::Share(QString& goodsTurn) {
  if (!SharedTexts()) return;
  if (const QString* kept = SharedTexts()(goodsTurn)) goodsTurn = *kept;
}

bool ReadGroupedItemSums(const QString& select, const QString& goodsTurn,
                         const std::function<void(const RowCells&)>& take) {
  QString sql = select;
  // The condition is joined with AND, so the caller's select must already end in a WHERE clause.
  if (!goodsTurn.isEmpty()) sql += QStringLiteral(" AND 在庫データ.品番=") + SqlQuote(goodsTurn);
  sql += QStringLiteral(" GROUP BY 在庫データ.品番");
  return ReadQueryRows(TheDatabase(), sql, take);
}

}  // namespace kv
