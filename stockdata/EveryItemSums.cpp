#include "EveryItemSums.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "AccessDialect.h"
#include "ItemSumList.h"
#include "LeanMovementRows.h"
#include "MovementKind.h"
#include "TSLtabCL.h"
#include "TableColumns.h"
#include "Waresummarylistdef.h"
#include "yxDAODataBase.h"

namespace kv {

namespace {

using lean::LeanRow;
using lean::SharedTexts;

// One SUM of a grouped statement over a currency column (or a product with
// one), kept as the engine keeps it: the exact sum of acc_msum.
class MoneySum {
 public:
  // One row's value, or the factors of its product. False when the
  // statement would fail or read the value in a way of its own: a text, an
  // amount beyond the currency range.
  bool Add(const DbValue& value) {
    const DbValue* factors[] = {&value};
    return Add(factors, 1);
  }
  bool Add(const DbValue& a, const DbValue& b) {
    const DbValue* factors[] = {&a, &b};
    return Add(factors, 2);
  }

  // The sum as the statement hands it over (null without a row); nothing
  // when the statement would fail.
  std::optional<DbValue> Result() const {
    if (rows_ == 0) return DbValue();
    const dialect::MoneyResult r = dialect::MoneyResultOf(total_);
    if (r.kind == dialect::MoneyResult::Kind::Whole) return DbValue::Integer(r.whole);
    if (r.kind == dialect::MoneyResult::Kind::Real) return DbValue::Real(r.real, true);
    return std::nullopt;
  }

 private:
  bool Add(const DbValue* const* factors, int count) {
    for (int k = 0; k < count; ++k)
      if (factors[k]->IsNull()) return true;  // the row adds nothing
    __int128 value = 0;
    for (int k = 0; k < count; ++k) {
      std::optional<std::int64_t> units;
      switch (factors[k]->kind()) {
        case DbValue::Kind::Integer:
          units = dialect::WholeMoneyUnits(factors[k]->AsInteger());
          break;
        case DbValue::Kind::Real:
          units = dialect::MoneyUnits(factors[k]->AsReal());
          break;
        default:
          return false;
      }
      if (!units || !dialect::MoneyProductStep(value, k == 0, *units)) return false;
    }
    total_ += value;
    ++rows_;
    return true;
  }

  __int128 total_ = 0;  // ten-thousandths
  std::int64_t rows_ = 0;
};

// A receipt as it is held until the items with a stock-taking are known:
// the lean row's values, its texts by their place in a list of texts.
struct HeldReceipt {
  std::uint32_t item;
  std::int32_t kind;
  std::uint32_t date, time;
  double quantity, profit, paidBack;
};

// What one item of 在庫データ gathers.
struct ItemSums {
  std::uint32_t slot = 0;  // its place among the items
  std::string stored;      // the item number as 在庫データ holds it
  bool anyReceipt = false;
  bool anyShipment = false;
  bool ownKinds = false;     // a row of a kind that changes how its rows add up
  bool stockTaking = false;  // a stock-taking row: its rows are kept
  bool takeBack = false;     // a take-back row
  bool rowsSpent = false;    // its kept rows were summed
  MoneySum received;
  MoneySum shipped, profit, price, transfer, fee, expense;
  std::vector<LeanRow> receipts, sales;  // of an item with a stock-taking

  // Its rows are kept in their lean form and summed from it: those of an
  // item with a stock-taking and no take-back (whose ties to its
  // shipments are not read here).
  bool KeepsRows() const { return stockTaking && !takeBack; }
};

// A row's cells by column as the statement names them.
struct Columns {
  std::vector<int> at;
  bool Find(const std::vector<std::string>& names, std::initializer_list<const char*> wanted) {
    at.clear();
    for (const char* w : wanted) {
      int found = -1;
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == w) found = static_cast<int>(i);
      if (found < 0) return false;
      at.push_back(found);
    }
    return true;
  }
};

}  // namespace

struct EveryItemSums::Data {
  std::deque<ItemSums> items;  // in the order of the item numbers
  std::unordered_map<std::u32string, std::size_t> slotOf;
  // Set by a read that met what only the statements handle alike.
  bool irregular = false;

  bool ReadItems(yxDAODataBase& db);
  bool ReadReceipts(yxDAODataBase& db);
  bool ReadSales(yxDAODataBase& db);
  // Whether every sum comes out as the statements give it.
  bool SumsAsTheStatementsGive() const;

 private:
  // The item a row of a movement table joins, or null; irregular for an
  // item number that is not a text.
  ItemSums* ItemOf(const DbValue& goods) {
    if (goods.IsNull()) return nullptr;
    if (goods.kind() != DbValue::Kind::Text) {
      irregular = true;
      return nullptr;
    }
    const std::string& text = goods.AsStoredText();
    if (last_ && text == lastText_) return last_;
    const auto it = slotOf.find(dialect::TextCollationKey(text));
    last_ = it == slotOf.end() ? nullptr : &items[it->second];
    lastText_ = text;
    return last_;
  }
  void ForgetLast() {
    last_ = nullptr;
    lastText_.clear();
  }

  void AddItem(const std::vector<DbValue>& row);
  void AddReceipt(const std::vector<DbValue>& row, const Columns& rc, RowCells& cells, SharedTexts& texts,
                  std::deque<HeldReceipt>& held);
  void AddSale(const std::vector<DbValue>& row, const Columns& sc, RowCells& cells);

  ItemSums* last_ = nullptr;
  std::string lastText_;
  // The dates and times of the kept shipments: equal texts share one.
  QString lastDate_, lastTime_;
};

bool EveryItemSums::Data::ReadItems(yxDAODataBase& db) {
  // The item numbers in the order of the grouped statements (the index on
  // 品番, in the database's comparison).
  std::vector<std::string> names;
  return db.ReadRecords("SELECT 品番 FROM 在庫データ ORDER BY 品番", names,
                        [&](const std::vector<DbValue>& row) { AddItem(row); }) &&
         !irregular;
}

void EveryItemSums::Data::AddItem(const std::vector<DbValue>& row) {
  if (irregular || row.empty() || row[0].IsNull()) return;
  if (row[0].kind() != DbValue::Kind::Text) {
    irregular = true;
    return;
  }
  const std::string& text = row[0].AsStoredText();
  if (!slotOf.emplace(dialect::TextCollationKey(text), items.size()).second) {
    irregular = true;  // the same item number twice: the statements join it twice
    return;
  }
  ItemSums& item = items.emplace_back();
  item.slot = static_cast<std::uint32_t>(items.size() - 1);
  item.stored = text;
}

bool EveryItemSums::Data::ReadReceipts(yxDAODataBase& db) {
  // The receipts, as stored: the received sum, which items have rows of
  // which kinds, and every row held in its lean form until the items that
  // keep their rows are known.
  ForgetLast();
  std::deque<HeldReceipt> held;
  SharedTexts texts;
  std::optional<RowCells> cells;
  Columns rc;
  std::vector<std::string> names;
  if (!db.ReadRecords("SELECT 品番,種別,入庫数,日付,時刻,粗利,仕入 FROM 入庫履歴", names,
                      [&](const std::vector<DbValue>& row) {
                        if (irregular) return;
                        if (!cells) {
                          cells.emplace(names);
                          if (!rc.Find(names, {"品番", "種別", "入庫数", "日付", "時刻", "粗利", "仕入"})) {
                            irregular = true;
                            return;
                          }
                        }
                        AddReceipt(row, rc, *cells, texts, held);
                      }) ||
      irregular)
    return false;
  for (const HeldReceipt& h : held) {
    ItemSums& item = items[h.item];
    if (!item.KeepsRows()) continue;
    LeanRow lean;
    lean.kind = h.kind;
    lean.quantity = h.quantity;
    lean.date = texts[h.date];
    lean.time = texts[h.time];
    lean.profit = h.profit;
    lean.paidBack = h.paidBack;
    item.receipts.push_back(std::move(lean));
  }
  return true;
}

void EveryItemSums::Data::AddReceipt(const std::vector<DbValue>& row, const Columns& rc, RowCells& cells,
                                     SharedTexts& texts, std::deque<HeldReceipt>& held) {
  ItemSums* item = ItemOf(row[rc.at[0]]);
  if (!item) return;
  item->anyReceipt = true;
  if (!item->received.Add(row[rc.at[2]])) irregular = true;
  cells.SetRow(row);
  HeldReceipt h;
  h.item = item->slot;
  h.kind = ReceivingKindAsRead(cells.Int(0, rc.at[1] + 1));
  h.quantity = cells.Number(0, rc.at[2] + 1);
  h.date = texts.IndexOf(row[rc.at[3]], cells, rc.at[3] + 1);
  h.time = texts.IndexOf(row[rc.at[4]], cells, rc.at[4] + 1);
  h.profit = cells.Number(0, rc.at[5] + 1);
  h.paidBack = cells.Number(0, rc.at[6] + 1);
  if (ChangesPlainSums(h.kind)) item->ownKinds = true;
  if (IsKind(h.kind, MovementKind::StockTaking)) item->stockTaking = true;
  if (IsKind(h.kind, MovementKind::TakeBack)) item->takeBack = true;
  held.push_back(h);
}

bool EveryItemSums::Data::ReadSales(yxDAODataBase& db) {
  ForgetLast();
  std::optional<RowCells> cells;
  Columns sc;
  std::vector<std::string> names;
  return db.ReadRecords("SELECT 品番,種別,出庫数,販売日,時刻,出庫経費,粗利,販売価格,振込金額,手数料 FROM 販売データ",
                        names,
                        [&](const std::vector<DbValue>& row) {
                          if (irregular) return;
                          if (!cells) {
                            cells.emplace(names);
                            if (!sc.Find(names, {"品番", "種別", "出庫数", "販売日", "時刻", "出庫経費", "粗利",
                                                 "販売価格", "振込金額", "手数料"})) {
                              irregular = true;
                              return;
                            }
                          }
                          AddSale(row, sc, *cells);
                        }) &&
         !irregular;
}

void EveryItemSums::Data::AddSale(const std::vector<DbValue>& row, const Columns& sc, RowCells& cells) {
  ItemSums* item = ItemOf(row[sc.at[0]]);
  if (!item) return;
  item->anyShipment = true;
  const DbValue& quantity = row[sc.at[2]];
  if (!item->shipped.Add(quantity) || !item->profit.Add(row[sc.at[6]]) || !item->price.Add(quantity, row[sc.at[7]]) ||
      !item->transfer.Add(row[sc.at[8]]) || !item->fee.Add(quantity, row[sc.at[9]]) ||
      !item->expense.Add(row[sc.at[5]]))
    irregular = true;
  if (!item->KeepsRows()) return;
  const auto shared = [](QString& last, QString text) -> const QString& {
    if (text != last) last = std::move(text);
    return last;
  };
  cells.SetRow(row);
  LeanRow lean;
  lean.shipment = true;
  lean.kind = ShipmentKindAsRead(cells.Int(0, sc.at[1] + 1));
  lean.quantity = cells.Number(0, sc.at[2] + 1);
  lean.date = shared(lastDate_, cells.Text(0, sc.at[3] + 1));
  lean.time = shared(lastTime_, cells.Text(0, sc.at[4] + 1));
  lean.expense = cells.Number(0, sc.at[5] + 1);
  lean.profit = cells.Number(0, sc.at[6] + 1);
  lean.price = cells.Number(0, sc.at[7] + 1);
  lean.transfer = cells.Number(0, sc.at[8] + 1);
  lean.fee = cells.Number(0, sc.at[9] + 1);
  item->sales.push_back(std::move(lean));
}

bool EveryItemSums::Data::SumsAsTheStatementsGive() const {
  for (const ItemSums& item : items)
    for (const MoneySum* sum : {&item.received, &item.shipped, &item.profit, &item.price, &item.transfer,
                                &item.fee, &item.expense})
      if (!sum->Result()) return false;
  return true;
}

EveryItemSums::EveryItemSums() : d_(std::make_unique<Data>()) {}
EveryItemSums::~EveryItemSums() = default;

bool EveryItemSums::Read() {
  Data& d = *d_;
  d = Data();
  yxDAODataBase& db = TheDatabase();
  // Every summed column of the program's files is a currency column, whose
  // sums are exact; a file with another type is left to the statements.
  for (const auto& [table, column] : {std::pair{"販売データ", "出庫数"}, {"販売データ", "粗利"},
                                      {"販売データ", "販売価格"}, {"販売データ", "振込金額"},
                                      {"販売データ", "手数料"}, {"販売データ", "出庫経費"},
                                      {"入庫履歴", "入庫数"}})
    if (!db.IsMoneyColumn(table, column)) return false;
  try {
    if (!d.ReadItems(db) || !d.ReadReceipts(db) || !d.ReadSales(db)) return false;
  } catch (const DbError&) {
    return false;
  }
  return d.SumsAsTheStatementsGive();
}

namespace {

// The entries of the grouped rows of the items `has` marks: the item number
// and what `fill` puts in the other cells, read by the list's own reader.
template <class Entry, class Fill>
std::vector<Entry> EntriesOfRows(const std::deque<ItemSums>& items, bool ItemSums::*has, std::size_t columns,
                                 Fill fill, Entry (*entryOf)(const RowCells&)) {
  std::vector<Entry> entries;
  const std::vector<std::string> names(columns);
  RowCells cells(names);
  std::vector<DbValue> row(columns);
  for (const ItemSums& item : items) {
    if (!(item.*has)) continue;
    row[0] = DbValue::Text(item.stored);
    fill(item, row);
    cells.SetRow(row);
    entries.push_back(entryOf(cells));
    ScopedItemNumberTexts::Share(entries.back().品番);
  }
  return entries;
}

}  // namespace

std::vector<ShipSummaryEntry> EveryItemSums::TakeShipEntries() {
  return EntriesOfRows(
      d_->items, &ItemSums::anyShipment, 7,
      [](const ItemSums& item, std::vector<DbValue>& row) {
        row[1] = *item.shipped.Result();
        row[2] = *item.profit.Result();
        row[3] = *item.price.Result();
        row[4] = *item.transfer.Result();
        row[5] = *item.fee.Result();
        row[6] = *item.expense.Result();
      },
      &ShipSummaryList::EntryOfGroupedRow);
}

std::vector<WareSummaryRecord> EveryItemSums::TakeWareRecords() {
  return EntriesOfRows(
      d_->items, &ItemSums::anyReceipt, 2,
      [](const ItemSums& item, std::vector<DbValue>& row) { row[1] = *item.received.Result(); },
      &WareSummaryList::EntryOfGroupedRow);
}

bool EveryItemSums::LeanTotalsOf(const QString& goodsTurn, ItemMovementTotals& out) {
  const auto it = d_->slotOf.find(dialect::TextCollationKey(goodsTurn.toStdString()));
  if (it == d_->slotOf.end()) return false;
  ItemSums& item = d_->items[it->second];
  if (!item.KeepsRows() || item.rowsSpent) return false;
  out = ItemMovementTotals();
  out.goodsTurn = goodsTurn;
  std::vector<LeanRow> rows = std::move(item.receipts);
  rows.insert(rows.end(), std::make_move_iterator(item.sales.begin()), std::make_move_iterator(item.sales.end()));
  item.sales.clear();
  item.rowsSpent = true;
  lean::SumLeanRows(rows, out);
  return true;
}

QStringList EveryItemSums::ItemsWithOwnKinds() const {
  QStringList items;
  for (const ItemSums& item : d_->items)
    if (item.ownKinds) items.append(QString::fromStdString(item.stored));
  return items;
}

}  // namespace kv
