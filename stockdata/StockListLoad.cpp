#include "StockListLoad.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QHash>
#include <QSet>
#include <QStringList>

#include "ClsStockDataList.h"
#include "EveryItemSums.h"
#include "ItemMovementSums.h"
#include "ItemSumList.h"
#include "MoneyAmount.h"
#include "MovementKind.h"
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

// The rows of a query as the engine hands them over, kept compact: each
// cell as the text the cell readers (kv::RowCells) read of it, or nothing
// for NULL. A load holds its rows so while the sums are worked out (and,
// when the statements work them out, while the database keeps the file's
// pages for them) and builds its records afterwards, so that the records
// and what the sums take never take memory at the same time.
//
// The rows are held in pieces of 64 MiB, each given back as soon as the
// rows go.
class HeldRows {
 public:
  // Runs the query and holds its rows; false when the engine refuses it.
  bool Read(const QString& sql);
  int Count() const { return static_cast<int>(rows_.size()); }
  // f(const kv::RowCells& cells, int row) for every row in order, `row`
  // counting from 1.
  template <class F>
  void ForEach(F f) const {
    std::vector<DbValue> row(names_.size());
    kv::RowCells cells(names_);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      const char* at = rows_[i];
      for (DbValue& value : row) value = Next(at);
      cells.SetRow(row);
      f(cells, static_cast<int>(i) + 1);
    }
  }
  // f(item number, stored 在庫数) for every row in order, read as
  // ReadStockRow reads them.
  template <class F>
  void ForEachStock(F f) const;

 private:
  static constexpr std::size_t kPiece = std::size_t{64} << 20;
  // A cell's length is one byte below kLongCell (0: NULL, n + 1: n bytes),
  // or kLongCell and four bytes.
  static constexpr unsigned char kLongCell = 255;

  void Add(const std::vector<DbValue>& row);
  char* Room(std::size_t bytes);
  // The cell at `at`; `at` moves past it.
  static DbValue Next(const char*& at);

  std::vector<std::string> names_;
  std::vector<std::unique_ptr<char[]>> pieces_;
  char* next_ = nullptr;  // the room left in the last piece
  char* end_ = nullptr;
  std::vector<const char*> rows_;
  std::vector<std::string> texts_;  // one row's cell texts while it is added
};

bool HeldRows::Read(const QString& sql) {
  try {
    return kv::TheDatabase().ReadRecords(sql.toStdString(), names_,
                                         [&](const std::vector<DbValue>& row) { Add(row); });
  } catch (const DbError&) {
    return false;
  }
}

void HeldRows::Add(const std::vector<DbValue>& row) {
  // A text as it is stored, any other value as its cell text: the cell
  // readers read both alike from a text.
  texts_.resize(row.size());
  std::size_t bytes = 0;
  for (std::size_t c = 0; c < row.size(); ++c) {
    const DbValue& value = row[c];
    if (value.IsNull())
      texts_[c].clear();
    else
      texts_[c] = value.kind() == DbValue::Kind::Text ? value.AsStoredText() : TSLtabCL::CellText(value);
    bytes += (texts_[c].size() + 1 < kLongCell ? 1 : 5) + texts_[c].size();
  }
  char* at = Room(bytes);
  rows_.push_back(at);
  for (std::size_t c = 0; c < row.size(); ++c) {
    const std::string& text = texts_[c];
    if (row[c].IsNull()) {
      *at++ = 0;
      continue;
    }
    if (text.size() + 1 < kLongCell) {
      *at++ = static_cast<char>(text.size() + 1);
    } else {
      *at++ = static_cast<char>(kLongCell);
      const auto size = static_cast<std::uint32_t>(text.size());
      std::memcpy(at, &size, sizeof size);
      at += sizeof size;
    }
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  }
}

char* HeldRows::Room(std::size_t bytes) {
  if (static_cast<std::size_t>(end_ - next_) < bytes) {
    const std::size_t size = std::max(kPiece, bytes);
    pieces_.push_back(std::make_unique_for_overwrite<char[]>(size));  // each row is written before it is read
    next_ = pieces_.back().get();
    end_ = next_ + size;
  }
  char* at = next_;
  next_ += bytes;
  return at;
}

DbValue HeldRows::Next(const char*& at) {
  const auto head = static_cast<unsigned char>(*at++);
  if (head == 0) return DbValue();
  std::uint32_t size = head - 1u;
  if (head == kLongCell) {
    std::memcpy(&size, at, sizeof size);
    at += sizeof size;
  }
  DbValue value = DbValue::Text(std::string(at, size));
  at += size;
  return value;
}

template <class F>
void HeldRows::ForEachStock(F f) const {
  // Only the two cells are made into values and read.
  const auto column = [&](const char* name) {
    const auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? names_.size() : static_cast<std::size_t>(it - names_.begin());
  };
  const std::size_t key = column("品番"), stock = column("在庫数");
  std::vector<DbValue> pair(2);
  kv::RowCells cells({"品番", "在庫数"});
  for (const char* row : rows_) {
    const char* at = row;
    pair[0] = pair[1] = DbValue();
    for (std::size_t c = 0; c <= std::max(key, stock) && c < names_.size(); ++c) {
      if (c == key || c == stock) {
        pair[c == key ? 0 : 1] = Next(at);
        continue;
      }
      const auto head = static_cast<unsigned char>(*at++);
      std::uint32_t size = head == 0 ? 0 : head - 1u;
      if (head == kLongCell) {
        std::memcpy(&size, at, sizeof size);
        at += sizeof size;
      }
      at += size;
    }
    cells.SetRow(pair);
    f(cells.Text(0, "品番"), cells.Number(0, "在庫数"));
  }
}

// The most of the file the load keeps in memory while it runs.
constexpr long long kLoadPageCacheMaxKiB = 512 * 1024;

}  // namespace

namespace {

// Which items show the sums of their own rows. The all-items sums (one
// statement, or one read of each movement table) add every row alike: they
// are an item's figures only while it has no row of a kind that changes how
// its rows add up (kv::ChangesPlainSums) and its stored stock agrees with
// them (one that disagrees was stored by another rule, or has rows of kinds
// the plain sums count alike). Every other item is summed from its own
// rows, as a movement's re-read of one item sums it, so every way of
// loading an item shows the same figures. `stock` holds the list's items
// and their stored 在庫数, `withOwnKinds` the items with a row of such a kind
// (as 在庫データ spells them); the items, in order.
QStringList ItemsSummedByTheirRows(const QHash<QString, double>& stock, const QStringList& withOwnKinds) {
  QStringList items;
  for (auto it = stock.cbegin(); it != stock.cend(); ++it)
    if (!SameStock(ExpectedStock(GlobalShipSummaryList.Find(it.key()), GlobalWareSummaryList.Find(it.key())),
                   it.value()))
      items.append(it.key());
  for (const QString& goodsTurn : withOwnKinds)
    if (stock.contains(goodsTurn)) items.append(goodsTurn);
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

// The items with a row of a kind that changes how their rows add up, read
// by a statement; false when the read fails.
bool ItemsWithOwnKinds(QStringList& items) {
  items.clear();
  QStringList kinds;
  for (const kv::MovementKind kind : kv::kKindsOfOwnSums) kinds << QString::number(kv::Stored(kind));
  return kv::ReadQueryRows(
      kv::TheDatabase(),
      QStringLiteral("SELECT DISTINCT 在庫データ.品番 FROM 在庫データ,入庫履歴 WHERE 在庫データ.品番=入庫履歴.品番 "
                     "AND 入庫履歴.種別 IN (%1)")
          .arg(kinds.join(QLatin1Char(','))),
      [&](const kv::RowCells& row) { items.append(row.Text(0, 1)); });
}

// The sums of every item from one read of each movement table, the items
// summed from their own rows by the rows that read kept (those with a
// stock-taking and no take-back) or by the statements. Nothing when the
// tables need the statements for every item (the lists then hold what they
// held); false when the statements for those items fail (none of them
// replaced); else true.
std::optional<bool> SumsInOnePass(const QHash<QString, double>& stock) {
  std::optional<kv::EveryItemSums> every(std::in_place);
  {
    const kv::ScopedItemNumberTexts shared([&](const QString& goodsTurn) {
      const auto it = stock.constFind(goodsTurn);
      return it == stock.constEnd() ? nullptr : &it.key();
    });
    if (!every->Read()) return std::nullopt;
    GlobalShipSummaryList.ReplaceAll(every->TakeShipEntries());
    GlobalWareSummaryList.ReplaceAll(every->TakeWareRecords());
  }
  const QStringList own = ItemsSummedByTheirRows(stock, every->ItemsWithOwnKinds());
  std::vector<kv::ItemMovementTotals> totals(static_cast<std::size_t>(own.size()));
  QStringList others;  // summed by the statements
  for (qsizetype i = 0; i < own.size(); ++i)
    if (!every->LeanTotalsOf(own[i], totals[static_cast<std::size_t>(i)])) others.append(own[i]);
  every.reset();
  std::vector<kv::ItemMovementTotals> ofOthers;
  if (!others.isEmpty()) {
    const kv::ScopedPageCache pages(std::min(kv::DatabaseFileKiB(), kLoadPageCacheMaxKiB));
    if (!kv::SumItemMovementsOfItems(others, ofOthers)) return false;
  }
  auto next = ofOthers.begin();
  for (kv::ItemMovementTotals& t : totals) {
    if (t.goodsTurn.isEmpty()) t = std::move(*next++);
    kv::ReplaceItemSums(t.goodsTurn, t.goodsTurn, t);
  }
  return true;
}

}  // namespace

bool LoadStockList(ClsStockDataList& list, const QString& sql, bool withSums, bool* oneRowEach) {
  list.ClearItems();
  if (oneRowEach) *oneRowEach = false;
  HeldRows rows;
  // The item number and stored stock of each item, from its last row as in
  // the list; the sums and the records share the item numbers' texts.
  QHash<QString, double> stock;
  bool grouped = true;
  // The rows are held compact (no table of the whole result, no records
  // yet) while the sums are worked out.
  if (!rows.Read(sql)) return false;
  stock.reserve(rows.Count());
  rows.ForEachStock([&](QString goodsTurn, double stored) {
    if (!goodsTurn.isEmpty()) stock.insert(std::move(goodsTurn), stored);
  });
  std::optional<bool> inOnePass;
  if (withSums) inOnePass = SumsInOnePass(stock);
  if (inOnePass) {
    grouped = *inOnePass;
  } else {
    // The statements read the movement tables again and again, and the
    // items summed from their own rows read parts of them a third time:
    // with the file's pages kept (the engine's own record of a page
    // included), each page is read and decrypted once.
    const long long cacheKiB = std::min(kv::DatabaseFileKiB(), kLoadPageCacheMaxKiB);
    const kv::ScopedPageCache pages(cacheKiB);
    {
      const kv::ScopedItemNumberTexts shared([&](const QString& goodsTurn) {
        const auto it = stock.constFind(goodsTurn);
        return it == stock.constEnd() ? nullptr : &it.key();
      });
      if (withSums) RefillSumsOf(QString());
    }
    // The items the grouped sums cannot give are summed from their own
    // rows, many per statement, in the list's order; their refill replaces
    // no other item's sums.
    // (Without sums the lists keep the sums of the last load, which
    // followed that rule.)
    QStringList withOwnKinds;
    if (withSums && !ItemsWithOwnKinds(withOwnKinds)) {
      grouped = false;
    } else if (const QStringList own = ItemsSummedByTheirRows(stock, withOwnKinds); !own.isEmpty()) {
      grouped = RefillSumsOfItems(own);
    }
  }
  // The records, into the memory the sums gave back.
  int keyedRows = 0;
  rows.ForEach([&](const kv::RowCells& cells, int row) {
    StockRecord record;
    ReadStockRow(cells, row, record);
    if (const auto it = stock.constFind(record.品番); it != stock.constEnd()) record.品番 = it.key();
    if (list.SetItem(std::move(record))) ++keyedRows;
  });
  stock = {};
  rows = HeldRows();
  if (oneRowEach) *oneRowEach = keyedRows == list.Count();
  if (grouped) {
    list.ForEachItem([](StockRecord& record) {
      ShowTotals(record, GlobalShipSummaryList.Find(record.品番), GlobalWareSummaryList.Find(record.品番));
    });
  } else {
    // Without the grouped read every item is summed from its own rows, one
    // by one.
    list.ForEachItem([](StockRecord& record) {
      RefillSumsOf(record.品番);
      ApplyTotals(record, false);
    });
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
  if (goodsTurn.isEmpty()) return false;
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
  if (StockRecord* record = list.FindItem(goodsTurn)) ApplyStockTotals(*record);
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
  // As the currency columns hold it, like the shipment sums.
  ware.入庫数 = kv::IsUnsetDouble(t.sums.received) ? t.sums.received : MoneyRounded(t.sums.received);
  GlobalWareSummaryList.ReplaceItem(goodsTurn, t.anyReceipt ? &ware : nullptr);
}
