#include "ItemMovementRecords.h"

#include <algorithm>
#include <string>

#include "ItemKeyFold.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

// A few recently read items are kept, as long as their rows together stay
// below a bound (one long history and some short ones).
constexpr std::size_t kKeptItems = 8;
constexpr std::size_t kKeptRows = 60000;

struct Kept {
  QString key;  // folded item number
  yxDAODataBase::ContentMark mark;
  // The item's own row in 在庫データ as the history reads join it: every
  // matching row's number, name, cost, goods ID and place.
  std::string itemRows;
  std::shared_ptr<const ItemMovementRecords> rows;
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

// Which of the kept rows still stand for the database.
struct Standing {
  bool receipts = false;
  bool sales = false;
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
  if (kept.mark == now) return {true, true};
  std::vector<yxDAODataBase::ChangedRow> changed;
  if (!db.RowsChangedSince(kept.mark, changed)) return {};
  Standing standing{true, true};
  bool stockRowsChanged = false;
  for (const yxDAODataBase::ChangedRow& row : changed) {
    const bool sales = row.table == "販売データ";
    if (sales || row.table == "入庫履歴") {
      if (row.kind != yxDAODataBase::ChangedRow::Kind::Inserted) return {};
      std::string goodsTurn;
      if (!db.ReadCellOfRow(row.table, row.rowId, "品番", goodsTurn)) return {};
      if (FoldLetterCase(QString::fromStdString(goodsTurn)) == kept.key) (sales ? standing.sales : standing.receipts) = false;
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
  std::shared_ptr<const ItemMovementRecords> earlier;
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
  if (standing.receipts) {
    rows->receipts = earlier->receipts;
  } else {
    WarehousingHistoryList receipts;
    if (!receipts.Query(goodsTurn, false)) return nullptr;
    rows->receipts = receipts.Records();
  }
  if (standing.sales) {
    rows->sales = earlier->sales;
  } else {
    SalesDataList sales;
    if (!sales.QueryGoodsTurnOnly(goodsTurn)) return nullptr;
    rows->sales = sales.Records();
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
