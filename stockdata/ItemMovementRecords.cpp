#include "ItemMovementRecords.h"

#include <algorithm>
#include <string>

#include "AccessDialect.h"
#include "ItemKeyFold.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

// The recently read items are kept, as long as their rows together stay
// below a bound (a long history and many short ones).
constexpr std::size_t kKeptItems = 64;
constexpr std::size_t kKeptRows = 60000;

struct Kept {
  QString key;  // folded item number
  yxDAODataBase::ContentMark mark;
  // The item's own row in 在庫データ as the history reads join it: every
  // matching row's number, name, cost, goods ID and place.
  std::string itemRows;
  std::shared_ptr<ItemMovementRecords> rows;
  std::size_t Size() const { return rows ? rows->receipts.size() + rows->sales.size() : 0; }
};

std::vector<Kept>& TheKept() {
  static std::vector<Kept> kept;
  return kept;
}

// `stored`, when given, receives the first row's item number.
bool ReadItemRows(const QString& goodsTurn, std::string& out, QString* stored = nullptr) {
  out.clear();
  TSLtabCL table;
  if (!table.LoadQueryW(TheDatabase(),
                        QStringLiteral("SELECT 品番,商品名,原価,商品ID,保管場所 FROM 在庫データ WHERE 品番=%1")
                            .arg(SqlQuote(goodsTurn)),
                        true))
    return false;
  if (stored && table.GetRowCount() > 0) *stored = QString::fromStdString(table.GetCell(1, 1));
  for (int r = 1; r <= table.GetRowCount(); ++r)
    for (int c = 1; c <= 5; ++c) {
      const std::string cell = table.GetCell(r, c);
      out += std::to_string(cell.size()) + ':' + cell;
    }
  return true;
}

// Which of the kept rows still stand for the database. A history that does
// not stand only because rows of the item were added to it names them.
struct Standing {
  bool receipts = false;
  bool sales = false;
  std::vector<std::int64_t> addedReceipts;
  std::vector<std::int64_t> addedSales;
};

// Nothing changed, or only rows this copy of the program wrote that cannot
// touch the kept rows (rows of other items added to the histories, other
// tables, other items' rows in 在庫データ): both stand. Rows of this item
// added to one history: the other one stands. A history row changed in
// place or deleted may concern any item, and any doubt about the item's own
// row in 在庫データ concerns both: neither stands.
Standing StandingOf(Kept& kept) {
  yxDAODataBase& db = TheDatabase();
  const yxDAODataBase::ContentMark now = db.CurrentContentMark();
  if (kept.mark == now) return {true, true, {}, {}};
  std::vector<yxDAODataBase::ChangedRow> changed;
  if (!db.RowsChangedSince(kept.mark, changed)) return {};
  Standing standing{true, true, {}, {}};
  bool stockRowsChanged = false;
  for (const yxDAODataBase::ChangedRow& row : changed) {
    const bool sales = row.table == "販売データ";
    if (sales || row.table == "入庫履歴") {
      if (row.kind != yxDAODataBase::ChangedRow::Kind::Inserted) return {};
      std::string goodsTurn;
      if (!db.ReadCellOfRow(row.table, row.rowId, "品番", goodsTurn)) return {};
      if (FoldLetterCase(QString::fromStdString(goodsTurn)) == kept.key) {
        (sales ? standing.sales : standing.receipts) = false;
        (sales ? standing.addedSales : standing.addedReceipts).push_back(row.rowId);
      }
    } else if (row.table == "在庫データ") {
      stockRowsChanged = true;
    }
  }
  if (stockRowsChanged) {
    std::string itemRows;
    if (!kept.rows || !ReadItemRows(kept.rows->asked, itemRows) || itemRows != kept.itemRows) return {};
  }
  if (standing.receipts && standing.sales) kept.mark = now;  // the next look starts from here
  return standing;
}

// The engine's order of two texts of a history's ORDER BY columns (its
// text comparison); an empty text stands for an empty or missing value.
int CompareAsSorted(const QString& a, const QString& b) {
  return dialect::CompareText(a.toStdString(), b.toStdString());
}

// The kept rows of a history with the rows added since, read on their own,
// each put where a fresh read of the whole history would put it: the
// engine hands the item's rows over in the order they were added and sorts
// them by the ORDER BY columns keeping that order among equals, so a row
// added later goes after every kept row whose columns are not greater.
// False when that cannot be told: a row read lacks a sorting value (whose
// missing and empty forms sort apart), or the rows read are not one per
// row added (a row not joined, or joined to two stored spellings of the
// item, whose copies a full read interleaves).
// `appended` tells whether every row added went after all the others.
template <class Record, class Before>
bool MergeAdded(std::vector<Record>& kept, std::vector<Record> added, std::size_t addedRows, Before before,
                bool& appended) {
  if (added.size() != addedRows) return false;
  appended = true;
  for (Record& row : added) {
    const auto at = std::upper_bound(kept.begin(), kept.end(), row,
                                     [&](const Record& a, const Record& b) { return before(a, b); });
    appended = appended && at == kept.end();
    kept.insert(at, std::move(row));
  }
  return true;
}

// The kept receipts with those added: false when a full read is needed.
bool MergeAddedReceipts(const QString& goodsTurn, const std::vector<std::int64_t>& rowIds,
                        std::vector<WarehousingHistoryRecord>& kept, bool& appended) {
  WarehousingHistoryList added;
  if (!added.QueryRows(goodsTurn, rowIds)) return false;
  for (const WarehousingHistoryRecord& r : added.Records())
    if (r.日付.isEmpty() || r.時刻.isEmpty()) return false;
  return MergeAdded(kept, added.Records(), rowIds.size(),
                    [](const WarehousingHistoryRecord& a, const WarehousingHistoryRecord& b) {
                      if (const int c = CompareAsSorted(a.日付, b.日付)) return c < 0;
                      return CompareAsSorted(a.時刻, b.時刻) < 0;
                    },
                    appended);
}

// The kept shipments with those added: false when a full read is needed.
bool MergeAddedSales(const QString& goodsTurn, const std::vector<std::int64_t>& rowIds,
                     std::vector<SalesDataRecord>& kept, bool& appended) {
  SalesDataList added;
  if (!added.QueryGoodsTurnRows(goodsTurn, rowIds)) return false;
  for (const SalesDataRecord& r : added.Records())
    if (r.販売日.isEmpty()) return false;
  return MergeAdded(
      kept, added.Records(), rowIds.size(),
      [](const SalesDataRecord& a, const SalesDataRecord& b) { return CompareAsSorted(a.販売日, b.販売日) < 0; },
      appended);
}

Kept* FindKept(const QString& key) {
  for (Kept& k : TheKept())
    if (k.key == key) return &k;
  return nullptr;
}

void Drop(const QString& key) {
  std::erase_if(TheKept(), [&](const Kept& k) { return k.key == key; });
}

}  // namespace

std::shared_ptr<const ItemMovementRecords> ItemMovementsOf(const QString& goodsTurn) {
  const QString key = FoldLetterCase(goodsTurn);
  // A history whose rows still stand is taken over; only the other is read.
  std::shared_ptr<ItemMovementRecords> earlier;
  Standing standing;
  if (Kept* kept = FindKept(key)) {
    standing = StandingOf(*kept);
    if (standing.receipts && standing.sales) return kept->rows;
    earlier = kept->rows;
    Drop(key);
  }
  // The mark before the reads: a change meanwhile makes the next look read
  // again rather than trust rows that may predate it.
  const yxDAODataBase::ContentMark mark = TheDatabase().CurrentContentMark();
  if (!mark.valid) return nullptr;
  auto rows = std::make_shared<ItemMovementRecords>();
  rows->asked = goodsTurn;
  // Rows nobody else holds any more are moved, not copied.
  const bool ownEarlier = earlier && earlier.use_count() == 1;
  const auto take = [&](auto& from, auto& to) {
    if (ownEarlier)
      to = std::move(from);
    else
      to = from;
  };
  // A history only added to since takes its kept rows and reads the added
  // ones alone.
  bool receiptsTaken = standing.receipts, receiptsAppended = false;
  if (standing.receipts) {
    take(earlier->receipts, rows->receipts);
  } else if (earlier && !standing.addedReceipts.empty()) {
    take(earlier->receipts, rows->receipts);
    receiptsTaken = MergeAddedReceipts(goodsTurn, standing.addedReceipts, rows->receipts, receiptsAppended);
  }
  if (!receiptsTaken) {
    WarehousingHistoryList receipts;
    if (!receipts.Query(goodsTurn, false)) return nullptr;
    rows->receipts = receipts.Records();
  }
  bool salesTaken = standing.sales, salesAppended = false;
  if (standing.sales) {
    take(earlier->sales, rows->sales);
  } else if (earlier && !standing.addedSales.empty()) {
    take(earlier->sales, rows->sales);
    salesTaken = MergeAddedSales(goodsTurn, standing.addedSales, rows->sales, salesAppended);
  }
  if (!salesTaken) {
    SalesDataList sales;
    if (!sales.QueryGoodsTurnOnly(goodsTurn)) return nullptr;
    rows->sales = sales.Records();
  }
  // One row added after all the others: the earlier sums with that row's
  // values added, as summing them all again would give them.
  const std::size_t addedReceipts = receiptsTaken ? standing.addedReceipts.size() : 0;
  const std::size_t addedSales = salesTaken ? standing.addedSales.size() : 0;
  if (earlier && earlier->sums && receiptsTaken && salesTaken && addedReceipts + addedSales == 1 &&
      (addedSales == 1 ? salesAppended : receiptsAppended)) {
    ItemMovementTotals sums = *earlier->sums;
    if (AddLastRowToSums(*rows, addedSales == 1, sums)) rows->sums = std::move(sums);
  }
  Kept fresh;
  QString stored;
  if (!ReadItemRows(goodsTurn, fresh.itemRows, &stored)) return nullptr;
  // The spelling of 在庫データ, for an item with rows in either history.
  if (!rows->receipts.empty() || !rows->sales.empty()) rows->stored = stored;
  fresh.key = key;
  fresh.mark = mark;
  fresh.rows = std::move(rows);
  // The newest last; the oldest go first when there are too many.
  std::vector<Kept>& all = TheKept();
  all.push_back(std::move(fresh));
  std::size_t total = 0;
  for (const Kept& k : all) total += k.Size();
  while (all.size() > 1 && (all.size() > kKeptItems || total > kKeptRows)) {
    total -= all.front().Size();
    all.erase(all.begin());
  }
  return all.back().rows;
}

bool ItemMovementsCurrent(const QString& goodsTurn) {
  Kept* kept = FindKept(FoldLetterCase(goodsTurn));
  if (!kept) return false;
  const Standing standing = StandingOf(*kept);
  return standing.receipts && standing.sales;
}

void KeepItemMovements(const QString& goodsTurn) {
  if (Kept* kept = FindKept(FoldLetterCase(goodsTurn))) kept->mark = TheDatabase().CurrentContentMark();
}

void ForgetItemMovements() { TheKept().clear(); }

}  // namespace kv
