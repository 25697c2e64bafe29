#include "ItemMovementRecords.h"

#include "ItemKeyFold.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

struct Kept {
  QString key;  // folded item number
  yxDAODataBase::ContentMark mark;
  std::shared_ptr<const ItemMovementRecords> rows;
};

Kept& TheKept() {
  static Kept kept;
  return kept;
}

bool KeptFor(const QString& key) {
  const Kept& kept = TheKept();
  return kept.rows && kept.key == key && kept.mark == TheDatabase().CurrentContentMark();
}

}  // namespace

std::shared_ptr<const ItemMovementRecords> ItemMovementsOf(const QString& goodsTurn) {
  const QString key = FoldLetterCase(goodsTurn);
  if (KeptFor(key)) return TheKept().rows;
  ForgetItemMovements();
  // The mark before the reads: a change meanwhile makes the next look read
  // again rather than trust rows that may predate it.
  const yxDAODataBase::ContentMark mark = TheDatabase().CurrentContentMark();
  if (!mark.valid) return nullptr;
  WarehousingHistoryList receipts;
  SalesDataList sales;
  if (!receipts.Query(goodsTurn, false) || !sales.QueryGoodsTurnOnly(goodsTurn)) return nullptr;
  auto rows = std::make_shared<ItemMovementRecords>();
  rows->receipts = receipts.Records();
  rows->sales = sales.Records();
  if (!rows->receipts.empty() || !rows->sales.empty()) {
    TSLtabCL table;
    if (!table.LoadQueryW(TheDatabase(),
                          QStringLiteral("SELECT 品番 FROM 在庫データ WHERE 品番=%1").arg(SqlQuote(goodsTurn)),
                          true))
      return nullptr;
    if (table.GetRowCount() > 0) rows->stored = QString::fromStdString(table.GetCell(1, 1));
  }
  Kept& kept = TheKept();
  kept.key = key;
  kept.mark = mark;
  kept.rows = std::move(rows);
  return kept.rows;
}

bool ItemMovementsCurrent(const QString& goodsTurn) { return KeptFor(FoldLetterCase(goodsTurn)); }

void KeepItemMovements(const QString& goodsTurn) {
  Kept& kept = TheKept();
  if (kept.rows && kept.key == FoldLetterCase(goodsTurn)) kept.mark = TheDatabase().CurrentContentMark();
}

void ForgetItemMovements() {
  Kept& kept = TheKept();
  kept.rows.reset();
  kept.key.clear();
  kept.mark = {};
}

}  // namespace kv
