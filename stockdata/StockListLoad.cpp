#include "StockListLoad.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include <QHash>
#include <QSet>
#include <QStringList>

#include "ClsStockDataList.h"
#include "ItemMovementSums.h"
#include "LoadHeap.h"
#include "PageCache.h"
#include "ShipSummaryList.h"
#include "SqlQuote.h"
#include "StockRecord.h"
#include "TableColumns.h"
#include "TSLtabCL.h"
#include "Waresummarylistdef.h"
#include "yxDAODataBase.h"

namespace {

double ExpectedStock(const ShipSummaryEntry* s, const WareSummaryRecord* w) {
  return kv::StockOfSums(w != nullptr, w ? w->入庫数 : kv::kUnsetDouble, s != nullptr,
                         s ? s->出庫数 : kv::kUnsetDouble);
}

bool SameStock(double a, double b) {
  if (kv::IsUnsetDouble(a) || kv::IsUnsetDouble(b))
    return kv::IsUnsetDouble(a) && kv::IsUnsetDouble(b);
  return a == b;
}

void RefillSumsOf(const QString& goodsTurn) {
  if (!goodsTurn.trimmed().isEmpty() && kv::RefillItemSums(goodsTurn)) return;
  GlobalShipSummaryList.SumShipmentsByGoods(goodsTurn);
  GlobalWareSummaryList.Load(goodsTurn);
}

// What RefillSumsOf does for one item, for many items at once; on a failed
// query nothing is refilled and the answer is false.
bool RefillSumsOfItems(const QStringList& goodsTurns) {
  std::vector<kv::ItemMovementTotals> totals;
  if (!kv::SumItemMovementsOfItems(goodsTurns, totals)) return false;
  for (const kv::ItemMovementTotals& t : totals) kv::ReplaceItemSums(t.goodsTurn, t.goodsTurn, t);
  return true;
}

void ApplyTotals(StockRecord& record, bool mayRefill);
void ShowTotals(StockRecord& record, const ShipSummaryEntry* s, const WareSummaryRecord* w);

// What a loaded item holds in memory with its share of the sums, about (a
// record of the generated benchmark project, 100,000 items: 1.7 KB).
constexpr std::size_t kLoadedItemBytes = 2048;

// The rows of 在庫データ; 0 when they cannot be counted.
std::size_t StockRows() {
  std::size_t rows = 0;
  kv::ReadQueryRows(kv::TheDatabase(), QStringLiteral("SELECT COUNT(*) FROM 在庫データ"),
                    [&](const kv::RowCells& row) { rows = static_cast<std::size_t>(std::max(0, row.Int(0, 1))); });
  return rows;
}

// The most of the file the load keeps in memory while it runs.
constexpr long long kLoadPageCacheMaxKiB = 512 * 1024;

}  // namespace

bool LoadStockList(ClsStockDataList& list, const QString& sql, bool withSums, bool* oneRowEach) {
  list.ClearItems();
  // A list of many items and its sums take their memory in large pieces
  // (LoadHeap.h), as much as every item of the table would hold.
  // The sums read the movement tables again after the list's rows, and the
  // items summed from their own rows read parts of them a third time: with
  // the file's pages kept (the engine's own record of a page included), each
  // page is read and decrypted once.
  const long long cacheKiB = std::min(kv::DatabaseFileKiB(), kLoadPageCacheMaxKiB);
  const kv::ScopedLoadHeap heap(StockRows() * kLoadedItemBytes + static_cast<std::size_t>(cacheKiB) * 1280);
  const kv::ScopedPageCache pages(cacheKiB);
  if (oneRowEach) *oneRowEach = false;
  // The rows go into the list as the engine hands them over; no table of
  // the whole result is held besides the list.
  int row = 0, keyedRows = 0;
  if (!kv::ReadQueryRows(kv::TheDatabase(), sql, [&](const kv::RowCells& cells) {
        StockRecord record;
        ReadStockRow(cells, ++row, record);
        if (list.SetItem(std::move(record))) ++keyedRows;
      })) {
    list.ClearItems();
    return false;
  }
  if (oneRowEach) *oneRowEach = keyedRows == list.Count();
  if (withSums) RefillSumsOf(QString());
  // Items whose stored stock agrees with the quick sums show them at once.
  // The others (as after a stock-taking) are summed from their own rows,
  // many per statement, and shown after that; their refill replaces no
  // other item's sums.
  QStringList disagreeing;
  std::vector<StockRecord*> later;  // the list's records stay in place
  list.ForEachItem([&](StockRecord& record) {
    const ShipSummaryEntry* s = GlobalShipSummaryList.Find(record.品番);
    const WareSummaryRecord* w = GlobalWareSummaryList.Find(record.品番);
    if (SameStock(ExpectedStock(s, w), record.在庫数)) {
      ShowTotals(record, s, w);
    } else {
      disagreeing.append(record.品番);
      later.push_back(&record);
    }
  });
  if (disagreeing.isEmpty()) return true;
  if (RefillSumsOfItems(disagreeing)) {
    for (StockRecord* record : later) ApplyTotals(*record, false);
  } else {
    // Without the grouped read every item is shown again, refilled one by
    // one where it still disagrees.
    list.ForEachItem([](StockRecord& record) { ApplyTotals(record, true); });
  }
  return true;
}

bool kv::NarrowStockList(ClsStockDataList& list, const QString& sql) {
  // The query itself as a subquery, of whose rows only the item numbers are
  // read, as the load reads them. The engine runs it as it runs the query
  // (the one index of 在庫データ, on 品番, covers no search: every search
  // also tests フォルダＩＤ, but for one item number alone, found the same
  // way either way), so the rows come in the same order.
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), QStringLiteral("SELECT 品番 FROM (") + sql + QLatin1Char(')'), true))
    return false;
  const int rows = table.GetRowCount();
  const QString column = QStringLiteral("品番");
  QHash<QString, int> rowOf;
  rowOf.reserve(rows);
  for (int i = 1; i <= rows; ++i) {
    QString goodsTurn = QString::fromStdString(table.GetCellByNameW(i, column));
    if (goodsTurn.isEmpty()) continue;
    if (list.Items().find(goodsTurn) == list.Items().end()) return false;
    rowOf.insert(std::move(goodsTurn), i);  // a later row of an item wins, as in the load
  }
  QStringList dropped;
  list.ForEachItem([&](StockRecord& record) {
    const auto row = rowOf.constFind(record.品番);
    if (row == rowOf.constEnd())
      dropped.append(record.品番);
    else
      record.loadOrder = *row;
  });
  for (const QString& goodsTurn : dropped) list.RemoveItem(goodsTurn);
  return true;
}

struct kv::StoredStockReader::Statement {
  yxDAOStatement read;
  std::optional<RowCells> cells;  // the columns by name, kept from read to read
};

kv::StoredStockReader::StoredStockReader() : statement_(std::make_unique<Statement>()) {}
kv::StoredStockReader::~StoredStockReader() = default;

bool kv::StoredStockReader::Find(const QString& goodsTurn, StockRecord& record) {
  if (!statement_->read.IsPrepared() &&
      !TheDatabase().PrepareRead(std::string("SELECT * FROM 在庫データ WHERE 品番=?"), statement_->read)) {
    failed_ = true;
    return false;
  }
  std::optional<RowCells>& cells = statement_->cells;
  StockRecord best;
  bool found = false, exact = false;
  const bool read = statement_->read.Read({DbValue::Text(goodsTurn)}, [&](const std::vector<DbValue>& row) {
    if (exact) return;
    if (!cells) cells.emplace(statement_->read.Names());
    cells->SetRow(row);
    StockRecord candidate;
    ReadStockRow(*cells, 1, candidate);
    if (candidate.品番 == goodsTurn) {
      exact = true;
    } else if (found && QString::compare(candidate.品番, best.品番, Qt::CaseSensitive) >= 0) {
      return;
    }
    best = std::move(candidate);
    found = true;
  });
  if (!read) {
    failed_ = true;
    return false;
  }
  if (found) record = std::move(best);
  return found;
}

bool kv::ReloadHeldStockItems(ClsStockDataList& list, const QStringList& goodsTurns) {
  constexpr qsizetype kItemsPerStatement = 400;
  QStringList held;
  for (const QString& goodsTurn : goodsTurns)
    if (list.FindItem(goodsTurn)) held.append(goodsTurn);
  QSet<QString> read;
  for (qsizetype first = 0; first < held.size(); first += kItemsPerStatement) {
    TSLtabCL table;
    if (!table.LoadQueryW(kv::TheDatabase(),
                          QStringLiteral("SELECT * FROM 在庫データ WHERE 品番 IN (%1)")
                              .arg(kv::SqlQuoteList(held.mid(first, kItemsPerStatement))),
                          true))
      return false;
    for (int i = 1; i <= table.GetRowCount(); ++i) {
      StockRecord row;
      ReadStockRow(table, i, row);
      if (StockRecord* record = list.FindItem(row.品番)) {
        ReadStockRow(table, i, *record);
        read.insert(row.品番);
      }
    }
  }
  for (const QString& goodsTurn : held)
    if (read.contains(goodsTurn))
      if (StockRecord* record = list.FindItem(goodsTurn)) ApplyStockTotals(*record);
  return true;
}

bool ReloadStockItem(ClsStockDataList& list, const QString& goodsTurn, bool keep) {
  const QString sql =
      QStringLiteral("SELECT * FROM 在庫データ WHERE 品番=%1").arg(kv::SqlQuote(goodsTurn));
  if (!keep) list.ClearItems();
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true) || table.GetRowCount() == 0) return false;
  for (int i = 1; i <= table.GetRowCount(); ++i) {
    StockRecord* held = keep ? list.FindItem(goodsTurn) : nullptr;
    if (held) {
      ReadStockRow(table, i, *held);
    } else {
      StockRecord record;
      ReadStockRow(table, i, record);
      list.SetItem(record);
    }
  }
  RefillSumsOf(goodsTurn);
  if (goodsTurn.isEmpty()) {
    list.ForEachItem([](StockRecord& record) { ApplyStockTotals(record); });
  } else if (StockRecord* record = list.FindItem(goodsTurn)) {
    ApplyStockTotals(*record);
  }
  return true;
}

bool ApplyStockTotals(StockRecord& record) {
  ApplyTotals(record, true);
  return true;
}

namespace {

void ApplyTotals(StockRecord& record, bool mayRefill) {
  const ShipSummaryEntry* s = GlobalShipSummaryList.Find(record.品番);
  const WareSummaryRecord* w = GlobalWareSummaryList.Find(record.品番);
  if (mayRefill && !SameStock(ExpectedStock(s, w), record.在庫数)) {
    RefillSumsOf(record.品番);
    s = GlobalShipSummaryList.Find(record.品番);
    w = GlobalWareSummaryList.Find(record.品番);
  }
  ShowTotals(record, s, w);
}

// The record shows these sums: its stock and shipment totals.
void ShowTotals(StockRecord& record, const ShipSummaryEntry* s, const WareSummaryRecord* w) {
  record.在庫数 = ExpectedStock(s, w);
  if (s) {
    record.粗利 = s->粗利;
    record.販売価格 = s->販売価格;
    record.振込金額 = s->振込金額;
    record.手数料 = s->手数料;
    record.出庫経費 = s->出庫経費;
    record.出庫数 = s->出庫数;
  } else {
    record.粗利 = record.販売価格 = record.振込金額 = record.手数料 = record.出庫経費 =
        kv::kUnsetDouble;
    record.出庫数 = kv::kUnsetDouble;
  }
  if (w) record.receivedTotal = w->入庫数;
}

}  // namespace

bool kv::RefillItemSums(const QString& goodsTurn, ItemMovementTotals* totals) {
  ItemMovementTotals t;
  QString stored;
  if (!SumOneItemMovements(goodsTurn, t, &stored)) return false;
  ReplaceItemSums(goodsTurn, stored, t);
  if (totals) *totals = std::move(t);
  return true;
}

void kv::ReplaceItemSums(const QString& goodsTurn, const QString& stored,
                         const ItemMovementTotals& t) {
  const ShipSummaryEntry ship = ShipSummaryEntryOf(stored, t.sums);
  GlobalShipSummaryList.ReplaceItem(goodsTurn, t.anyShipment ? &ship : nullptr);
  WareSummaryRecord ware;
  ware.品番 = stored;
  ware.入庫数 = t.sums.received;
  GlobalWareSummaryList.ReplaceItem(goodsTurn, t.anyReceipt ? &ware : nullptr);
}
