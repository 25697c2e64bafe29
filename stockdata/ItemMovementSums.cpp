#include "ItemMovementSums.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "AccessDialect.h"
#include "HistoryMovementWrites.h"
#include "ItemKeyFold.h"
#include "LeanMovementRows.h"
#include "ItemMovementRecords.h"
#include "SalesDataList.h"
#include "TakeBackShares.h"

#include "MoneyAmount.h"
#include "MovementKind.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "TableColumns.h"
#include "yxDAODataBase.h"

void kv::AddUnsetAware(double& total, double value) {
  if (IsUnsetDouble(value)) return;
  total = IsUnsetDouble(total) ? value : total + value;
}

double kv::RowAmount(double quantity, double unit) {
  if (IsUnsetDouble(quantity) || IsUnsetDouble(unit)) return kUnsetDouble;
  return MoneyProduct(quantity, unit);
}

double kv::StockOfSums(bool anyReceipt, double received, bool anyShipment, double shipped) {
  const double q = anyShipment ? shipped : kUnsetDouble;
  if (anyReceipt && !IsUnsetDouble(received)) return IsUnsetDouble(q) ? received : received - q;
  if (!IsUnsetDouble(q)) return -q;
  return anyReceipt ? kUnsetDouble : 0;
}

namespace {

using kv::lean::LeanRow;
using kv::lean::SumLeanRows;

// Items per statement: keeps each IN list well below the engine's limits.
constexpr qsizetype kItemsPerStatement = 400;

// One item's rows as the statements gave them, receipts first.
struct LeanItemRows {
  QString stored;  // the item number as 在庫データ spells it
  bool anyTakeBack = false;  // its shipments' IDs are read for the ties
  std::vector<LeanRow> rows;
  // The 原価 of 在庫データ the rows joined; `oneStockRow` stays true while
  // every row joined the same spelling with the same 原価.
  double itemCost = kv::kUnsetDouble;
  bool oneStockRow = true;
};

// Every item's movements as ReadLeanRows gives them without a condition,
// from one read of each history in the order its rows are stored instead of
// the sorted joins: each history row goes to every row of 在庫データ whose
// item number the database takes as the row's own (with that row's
// spelling and 原価), as the join hands it over. The rows of an item come
// in the order stored, which the sorted joins keep among the rows of one
// date and time; the sums put them in day order (kv::lean::SumLeanRows), so
// both give the same sums. False when a read fails.
bool ReadEveryLeanRow(QHash<QString, LeanItemRows>& out, const std::function<void()>& tell) {
  yxDAODataBase& db = kv::TheDatabase();
  struct StockRow {
    QString goods;
    double cost;
  };
  // The rows of 在庫データ by the collation's key of their item number,
  // in the order stored.
  std::unordered_map<std::u32string, std::vector<StockRow>> stockOf;
  const auto read = [&](const char* sql, const auto& take) {
    std::vector<std::string> names;
    std::optional<kv::RowCells> cells;
    try {
      return db.ReadRecords(sql, names, [&](const std::vector<DbValue>& row) {
        if (!cells) cells.emplace(names);
        // Only a text joins a text.
        if (row.empty() || row[0].kind() != DbValue::Kind::Text) return;
        cells->SetRow(row);
        take(row, *cells);
      });
    } catch (const DbError&) {
      return false;
    }
  };
  if (!read("SELECT 品番,原価 FROM 在庫データ ORDER BY rowid",
            [&](const std::vector<DbValue>& row, const kv::RowCells& c) {
              stockOf[kv::dialect::TextCollationKey(row[0].AsStoredText())].push_back(
                  {c.Text(0, 1), c.Number(0, 2)});
            }))
    return false;
  // The 在庫データ rows of a history row's item number, looked up again
  // only when the item number changes.
  std::string lastGoods;
  const std::vector<StockRow>* lastRows = nullptr;
  const auto stockRowsOf = [&](const DbValue& goods) -> const std::vector<StockRow>* {
    const std::string& text = goods.AsStoredText();
    if (lastRows == nullptr || text != lastGoods) {
      const auto it = stockOf.find(kv::dialect::TextCollationKey(text));
      lastRows = it == stockOf.end() ? nullptr : &it->second;
      lastGoods = text;
    }
    return lastRows;
  };
  const auto itemRows = [&](const StockRow& stock) -> LeanItemRows& {
    LeanItemRows& item = out[kv::FoldLetterCase(stock.goods)];
    if (item.stored.isEmpty()) {
      item.stored = stock.goods;
      item.itemCost = stock.cost;
    } else if (item.stored != stock.goods) {
      item.oneStockRow = false;
    }
    // Compared as stored: both unset, or the same number.
    if (std::memcmp(&item.itemCost, &stock.cost, sizeof stock.cost) != 0) item.oneStockRow = false;
    return item;
  };
  // Equal dates and times share one text. The columns from 1 as selected.
  kv::lean::SharedTexts texts;
  if (!read("SELECT 品番,種別,入庫数,日付,時刻,粗利,仕入,ID,通し番号 FROM 入庫履歴 ORDER BY rowid",
            [&](const std::vector<DbValue>& cells, const kv::RowCells& c) {
              const std::vector<StockRow>* stock = stockRowsOf(cells[0]);
              if (!stock) return;
              LeanRow row;
              row.kind = kv::ReceivingKindAsRead(c.Int(0, 2));
              row.quantity = c.Number(0, 3);
              row.date = texts.Shared(cells[3], c, 4);
              row.time = texts.Shared(cells[4], c, 5);
              row.profit = c.Number(0, 6);
              row.paidBack = c.Number(0, 7);
              const bool takeBack = kv::IsKind(row.kind, kv::MovementKind::TakeBack);
              if (takeBack) {
                row.id = c.Text(0, 8);
                row.serial = c.Int(0, 9);
              }
              for (const StockRow& s : *stock) {
                LeanItemRows& item = itemRows(s);
                item.anyTakeBack = item.anyTakeBack || takeBack;
                item.rows.push_back(row);
                tell();
              }
            }))
    return false;
  return read("SELECT 品番,種別,出庫数,販売日,時刻,出庫経費,粗利,販売価格,振込金額,手数料,ID FROM 販売データ "
              "ORDER BY rowid",
              [&](const std::vector<DbValue>& cells, const kv::RowCells& c) {
                const std::vector<StockRow>* stock = stockRowsOf(cells[0]);
                if (!stock) return;
                LeanRow row;
                row.shipment = true;
                row.kind = kv::ShipmentKindAsRead(c.Int(0, 2));
                row.quantity = c.Number(0, 3);
                row.date = texts.Shared(cells[3], c, 4);
                row.time = texts.Shared(cells[4], c, 5);
                row.expense = c.Number(0, 6);
                row.profit = c.Number(0, 7);
                row.price = c.Number(0, 8);
                row.transfer = c.Number(0, 9);
                row.fee = c.Number(0, 10);
                for (const StockRow& s : *stock) {
                  LeanItemRows& item = itemRows(s);
                  LeanRow& added = item.rows.emplace_back(row);
                  // The receipts came first: only an item with a take-back
                  // needs the IDs of its shipments.
                  if (item.anyTakeBack) added.id = c.Text(0, 11);
                  tell();
                }
              });
}

// The movements of the items that `condition` selects from 在庫データ (of
// every item without one, ReadEveryLeanRow), with the values the history
// lists read (the same joins and cell conversions), grouped by the folded
// item number, each item's receipts before its shipments: with a condition
// in the order the history lists read them. The rows are taken as the
// engine delivers them; only their lean form is kept. `rowsRead`, when given, is told the rows
// taken so far every few thousand rows.
bool ReadLeanRows(const QString& condition, QHash<QString, LeanItemRows>& out,
                  const std::function<void(std::size_t rows)>& rowsRead = {}) {
  constexpr std::size_t kRowsPerStep = 4096;
  std::size_t taken = 0;
  const std::function<void()> tell = [&] {
    if (rowsRead && ++taken % kRowsPerStep == 0) rowsRead(taken);
  };
  if (condition.isEmpty()) return ReadEveryLeanRow(out, tell);
  const QString where = QStringLiteral(" WHERE ") + condition;
  // The rows of one item mostly follow each other: the item is looked up
  // again only when the item number changes. Equal dates and times share
  // one text.
  QString lastGoods, lastDate, lastTime;
  LeanItemRows* lastItem = nullptr;
  const auto itemRows = [&](const QString& goods, double itemCost) -> LeanItemRows& {
    if (!lastItem || goods != lastGoods) {
      LeanItemRows& item = out[kv::FoldLetterCase(goods)];
      if (item.stored.isEmpty()) {
        item.stored = goods;
        item.itemCost = itemCost;
      } else if (item.stored != goods) {
        item.oneStockRow = false;
      }
      lastGoods = goods;
      lastItem = &item;
    }
    // Compared as stored: both unset, or the same number.
    if (std::memcmp(&lastItem->itemCost, &itemCost, sizeof itemCost) != 0) lastItem->oneStockRow = false;
    return *lastItem;
  };
  const auto shared = [](QString& last, QString text) -> const QString& {
    if (text != last) last = std::move(text);
    return last;
  };
  struct ReceiptColumns {
    int goods, kind, quantity, date, time, profit, paidBack, itemCost, id, serial;
  };
  std::optional<ReceiptColumns> rc;
  if (!kv::ReadQueryRows(
          kv::TheDatabase(),
          QStringLiteral("SELECT [在庫データ].[品番],[入庫履歴].[種別],[入庫履歴].[入庫数],"
                         "[入庫履歴].[日付],[入庫履歴].[時刻],[入庫履歴].[粗利],"
                         "[入庫履歴].[仕入],[在庫データ].[原価],[入庫履歴].[ID],[入庫履歴].[通し番号] "
                         "FROM 在庫データ INNER JOIN 入庫履歴 "
                         "ON [在庫データ].[品番]=[入庫履歴].[品番]%1"
                         " ORDER BY [入庫履歴].[日付], [入庫履歴].[時刻];")
              .arg(where),
          [&](const kv::RowCells& c) {
            if (!rc)
              rc = ReceiptColumns{c["品番"], c["種別"], c["入庫数"], c["日付"], c["時刻"],
                                  c["粗利"], c["仕入"], c["原価"],   c["ID"],   c["通し番号"]};
            LeanRow row;
            row.kind = kv::ReceivingKindAsRead(c.Int(0, rc->kind));
            row.quantity = c.Number(0, rc->quantity);
            row.date = shared(lastDate, c.Text(0, rc->date));
            row.time = shared(lastTime, c.Text(0, rc->time));
            const double itemCost = c.Number(0, rc->itemCost);
            row.profit = c.Number(0, rc->profit);
            row.paidBack = c.Number(0, rc->paidBack);
            LeanItemRows& item = itemRows(c.Text(0, rc->goods), itemCost);
            if (kv::IsKind(row.kind, kv::MovementKind::TakeBack)) {
              row.id = c.Text(0, rc->id);
              row.serial = c.Int(0, rc->serial);
              item.anyTakeBack = true;
            }
            item.rows.push_back(std::move(row));
            tell();
          }))
    return false;
  lastItem = nullptr;
  struct SalesColumns {
    int goods, kind, quantity, date, time, expense, profit, price, transfer, fee, itemCost, id;
  };
  std::optional<SalesColumns> sc;
  return kv::ReadQueryRows(
      kv::TheDatabase(),
      QStringLiteral("SELECT [在庫データ].[品番],[販売データ].[種別],[販売データ].[出庫数],"
                     "[販売データ].[販売日],[販売データ].[時刻],[販売データ].[出庫経費],"
                     "[販売データ].[粗利],[販売データ].[販売価格],[販売データ].[振込金額],"
                     "[販売データ].[手数料],[在庫データ].[原価],[販売データ].[ID] "
                     "FROM 在庫データ INNER JOIN 販売データ "
                     "ON [在庫データ].[品番]=[販売データ].[品番]%1"
                     " ORDER BY [販売データ].[販売日];")
          .arg(where),
      [&](const kv::RowCells& c) {
        if (!sc)
          sc = SalesColumns{c["品番"],     c["種別"],     c["出庫数"],   c["販売日"],
                            c["時刻"],     c["出庫経費"], c["粗利"],     c["販売価格"],
                            c["振込金額"], c["手数料"],   c["原価"],     c["ID"]};
        LeanRow row;
        row.shipment = true;
        row.kind = kv::ShipmentKindAsRead(c.Int(0, sc->kind));
        row.quantity = c.Number(0, sc->quantity);
        row.date = shared(lastDate, c.Text(0, sc->date));
        row.time = shared(lastTime, c.Text(0, sc->time));
        row.expense = c.Number(0, sc->expense);
        row.profit = c.Number(0, sc->profit);
        row.price = c.Number(0, sc->price);
        row.transfer = c.Number(0, sc->transfer);
        row.fee = c.Number(0, sc->fee);
        LeanItemRows& item = itemRows(c.Text(0, sc->goods), c.Number(0, sc->itemCost));
        // The receipts came first: only an item with a take-back needs the
        // IDs of its shipments.
        if (item.anyTakeBack) row.id = c.Text(0, sc->id);
        item.rows.push_back(std::move(row));
        tell();
      });
}

// What a row's place in the day order depends on.
struct DayKey {
  const QString& date;
  const QString& time;
  bool shipment;
  std::int32_t kind;
};

DayKey KeyOf(const LeanRow& row) { return {row.date, row.time, row.shipment, row.kind}; }
DayKey KeyOf(const WarehousingHistoryRecord& row) { return {row.日付, row.時刻, false, row.種別}; }
DayKey KeyOf(const SalesDataRecord& row) { return {row.販売日, row.時刻, true, row.種別}; }

// The in/out list's order within one day (kv::MovementDayGroup).
int DayGroup(const DayKey& row) { return kv::MovementDayGroup(!row.time.isEmpty(), row.shipment, row.kind); }

bool DayKeyBefore(const DayKey& a, const DayKey& b) {
  if (int c = QString::compare(a.date, b.date, Qt::CaseSensitive)) return c < 0;
  const int ga = DayGroup(a), gb = DayGroup(b);
  if (ga != gb) return ga < gb;
  return QString::compare(a.time, b.time, Qt::CaseSensitive) < 0;
}

bool DayOrderBefore(const LeanRow& a, const LeanRow& b) { return DayKeyBefore(KeyOf(a), KeyOf(b)); }

// -x, unset for an unset x.
double Negated(double x) { return kv::IsUnsetDouble(x) ? x : -x; }

bool IsTakeBack(const LeanRow& row) { return !row.shipment && kv::IsKind(row.kind, kv::MovementKind::TakeBack); }

bool IsShipmentRow(const LeanRow& row) { return row.shipment && kv::IsKind(row.kind, kv::MovementKind::Shipment); }

// Gives each take-back among an item's rows tied to one of its shipments
// (kind 出庫) its shares of that shipment's 販売価格 and 手数料 as amounts
// (its `price` and `fee`), worked out from the pieces the shipment's
// take-backs return in their order (kv::TakeBackShares); none to a
// take-back tied to none.
void TieTakeBacks(std::vector<LeanRow>& rows) {
  // Each tied take-back with its shipment, by the shipment.
  std::vector<std::pair<std::size_t, std::size_t>> ties;  // shipment, take-back
  for (std::size_t t = 0; t < rows.size(); ++t) {
    LeanRow& takeBack = rows[t];
    if (!IsTakeBack(takeBack) || takeBack.id.isEmpty()) continue;
    takeBack.price = takeBack.fee = kv::kUnsetDouble;
    for (std::size_t s = 0; s < rows.size(); ++s)
      if (IsShipmentRow(rows[s]) && kv::TakenBackFrom(takeBack.id, takeBack.serial, rows[s].id)) {
        ties.emplace_back(s, t);
        break;
      }
  }
  std::stable_sort(ties.begin(), ties.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t first = 0; first < ties.size();) {
    const LeanRow& shipment = rows[ties[first].first];
    std::size_t end = first;
    std::vector<kv::PiecesTakenBack> pieces;
    for (; end < ties.size() && ties[end].first == ties[first].first; ++end) {
      const LeanRow& t = rows[ties[end].second];
      pieces.push_back({{t.date, t.time, t.serial, t.id}, t.quantity});
    }
    SalesDataRecord figures;
    figures.出庫数 = shipment.quantity;
    figures.販売価格 = shipment.price;
    figures.手数料 = shipment.fee;
    const std::vector<kv::TakeBackShare> shares = kv::TakeBackSharesInOrder(figures, pieces);
    for (std::size_t k = 0; k < shares.size(); ++k) {
      LeanRow& takeBack = rows[ties[first + k].second];
      takeBack.price = shares[k].price;
      takeBack.fee = shares[k].fee;
    }
    first = end;
  }
}

// One row's values added to the sums: when it `counts` (it makes the
// stock), a receipt's quantity, a shipment's quantity or the pieces a
// take-back returns; always a shipment's money, and a take-back's share of
// its shipment's money taken off (kv::ItemMovementSums).
void AddRowToSums(const LeanRow& row, bool counts, kv::ItemMovementSums& sums) {
  using kv::AddUnsetAware;
  if (IsTakeBack(row)) {
    if (counts) AddUnsetAware(sums.shipped, Negated(row.quantity));
    AddUnsetAware(sums.粗利, row.profit);
    AddUnsetAware(sums.振込金額, Negated(row.paidBack));
    AddUnsetAware(sums.販売価格, Negated(row.price));
    AddUnsetAware(sums.手数料, Negated(row.fee));
  } else if (!row.shipment) {
    if (counts) AddUnsetAware(sums.received, row.quantity);
  } else if (kv::IsShipmentKind(row.kind)) {
    if (counts) AddUnsetAware(sums.shipped, row.quantity);
    AddUnsetAware(sums.出庫経費, row.expense);
    AddUnsetAware(sums.粗利, row.profit);
    AddUnsetAware(sums.販売価格, kv::RowAmount(row.quantity, row.price));
    AddUnsetAware(sums.振込金額, row.transfer);
    AddUnsetAware(sums.手数料, kv::RowAmount(row.quantity, row.fee));
  }
}

// Whether the row belongs with the shipments (a shipment row of any kind,
// or a take-back) or with the receipts.
bool OnShipmentSide(const LeanRow& row) { return row.shipment || IsTakeBack(row); }

// The lean form of a history list's record (which carries the same cells
// as the lean statements, converted the same way).
LeanRow LeanOf(const WarehousingHistoryRecord& r) {
  LeanRow row;
  row.kind = r.種別;
  row.quantity = r.入庫数;
  row.date = r.日付;
  row.time = r.時刻;
  row.profit = r.粗利;
  row.paidBack = r.仕入;
  if (IsTakeBack(row)) {
    row.id = r.ID;
    row.serial = r.通し番号;
  }
  return row;
}

LeanRow LeanOf(const SalesDataRecord& s) {
  LeanRow row;
  row.shipment = true;
  row.kind = s.種別;
  row.quantity = s.出庫数;
  row.date = s.販売日;
  row.time = s.時刻;
  row.expense = s.出庫経費;
  row.profit = s.粗利;
  row.price = s.販売価格;
  row.transfer = s.振込金額;
  row.fee = s.手数料;
  row.id = s.ID;
  return row;
}

}  // namespace

void kv::lean::SumLeanRows(std::vector<LeanRow>& rows, kv::ItemMovementTotals& totals) {
  kv::ItemMovementSums& sums = totals.sums;
  sums = kv::ItemMovementSums();
  totals.anyReceipt = totals.anyShipment = false;
  for (const LeanRow& row : rows) (OnShipmentSide(row) ? totals.anyShipment : totals.anyReceipt) = true;
  if (std::any_of(rows.begin(), rows.end(), [](const LeanRow& r) { return IsTakeBack(r) && !r.id.isEmpty(); }))
    TieTakeBacks(rows);
  // The rows come as the receipts, then the shipments, each mostly in day
  // order already: each part is sorted (when it is not) and the two are
  // merged, the receipts first among equals, which is the stable sort of
  // all the rows at a fraction of its cost.
  const auto shipments = std::find_if(rows.begin(), rows.end(), [](const LeanRow& r) { return r.shipment; });
  if (std::find_if(shipments, rows.end(), [](const LeanRow& r) { return !r.shipment; }) != rows.end()) {
    std::stable_sort(rows.begin(), rows.end(), DayOrderBefore);
  } else {
    if (!std::is_sorted(rows.begin(), shipments, DayOrderBefore))
      std::stable_sort(rows.begin(), shipments, DayOrderBefore);
    if (!std::is_sorted(shipments, rows.end(), DayOrderBefore))
      std::stable_sort(shipments, rows.end(), DayOrderBefore);
    std::inplace_merge(rows.begin(), shipments, rows.end(), DayOrderBefore);
  }

  std::size_t start = 0;
  for (std::size_t i = rows.size(); i-- > 0;)
    if (!rows[i].shipment && kv::IsKind(rows[i].kind, kv::MovementKind::StockTaking)) {
      start = i;
      break;
    }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LeanRow& row = rows[i];
    // Of the receipts only those from the last stock-taking on count, and
    // of the stock-takings only that one.
    const bool counts = i >= start && (row.shipment || i == start ||
                                       !kv::IsKind(row.kind, kv::MovementKind::StockTaking));
    AddRowToSums(row, counts, sums);
  }
}

bool kv::AskedForMostItems(qsizetype asked) {
  if (asked <= kItemsPerStatement) return false;
  TSLtabCL count;
  if (!count.LoadQueryW(TheDatabase(), QStringLiteral("SELECT COUNT(*) FROM 在庫データ"), true) ||
      count.GetRowCount() < 1)
    return false;
  const double items = count.GetDouble(1, 1);
  return !IsUnsetDouble(items) && static_cast<double>(asked) * 2 >= items;
}

namespace {

// About the rows of both histories together, what reading every item's
// rows takes: the greatest row numbers, found at once where a count would
// read every row (rows deleted make it more than there are). False when
// they cannot be read.
bool MovementRowCount(std::size_t& rows) {
  TSLtabCL count;
  if (!count.LoadQueryW(kv::TheDatabase(),
                        QStringLiteral("SELECT IFNULL((SELECT MAX(rowid) FROM 入庫履歴),0)+"
                                       "IFNULL((SELECT MAX(rowid) FROM 販売データ),0)"),
                        true) ||
      count.GetRowCount() < 1)
    return false;
  const double all = count.GetDouble(1, 1);
  if (kv::IsUnsetDouble(all) || all < 0) return false;
  rows = static_cast<std::size_t>(all);
  return true;
}

// Hands `read` the condition "`column` IN (…)" for a few hundred of
// `goodsTurns` at a time with those items, or, when most items are asked,
// an empty condition once with all of them. False as soon as `read` fails.
bool ReadByItems(const QStringList& goodsTurns, const QString& column,
                 const std::function<bool(const QString& condition, const QStringList& items)>& read) {
  const bool everyItem = kv::AskedForMostItems(goodsTurns.size());
  const qsizetype perRead = everyItem ? goodsTurns.size() : kItemsPerStatement;
  for (qsizetype first = 0; first < goodsTurns.size(); first += perRead) {
    const QStringList items = goodsTurns.mid(first, perRead);
    if (!read(everyItem ? QString() : column + QStringLiteral(" IN (") + kv::SqlQuoteList(items) + QLatin1Char(')'),
              items))
      return false;
  }
  return true;
}

}  // namespace

bool kv::ReadRowsOfItems(const QString& table, const QString& columns, const QStringList& goodsTurns,
                         const std::function<void(const RowCells&)>& take) {
  const QString select = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + table;
  return ReadByItems(goodsTurns, QStringLiteral("品番"), [&](const QString& condition, const QStringList&) {
    return ReadQueryRows(TheDatabase(), condition.isEmpty() ? select : select + QStringLiteral(" WHERE ") + condition,
                         take);
  });
}

bool kv::ReadStockRowsOfItems(const QString& columns, const QStringList& goodsTurns,
                              const std::function<void(const RowCells&)>& take) {
  return ReadRowsOfItems(QStringLiteral("在庫データ"), columns, goodsTurns, take);
}

bool kv::SumItemMovementsOfItems(const QStringList& goodsTurns, std::vector<ItemMovementTotals>& out,
                                 const std::function<void(std::size_t done, std::size_t all)>& progress) {
  out.clear();
  out.reserve(static_cast<std::size_t>(goodsTurns.size()));
  const auto items = static_cast<std::size_t>(goodsTurns.size());
  if (progress) progress(0, items);
  return ReadByItems(goodsTurns, QStringLiteral("[在庫データ].[品番]"), [&](const QString& condition,
                                                                        const QStringList& chunk) {
    // Every item at once: the rows taken of about the rows of both
    // histories, else the items whose rows were taken of all.
    std::function<void(std::size_t)> rowsRead;
    std::size_t rows = 0;
    if (progress && condition.isEmpty() && MovementRowCount(rows) && rows > 0)
      rowsRead = [&](std::size_t taken) { progress(std::min(taken, rows) * items / rows, items); };
    QHash<QString, LeanItemRows> rowsOf;
    rowsOf.reserve(chunk.size());
    if (!ReadLeanRows(condition, rowsOf, rowsRead)) return false;
    for (const QString& goodsTurn : chunk) {
      ItemMovementTotals totals;
      totals.goodsTurn = goodsTurn;
      // An item number given twice (or in two spellings) gets its rows
      // once, as a second statement of its own would give them.
      if (auto it = rowsOf.find(FoldLetterCase(goodsTurn)); it != rowsOf.end()) {
        totals.stockRowRead = it->oneStockRow;
        totals.stored = it->stored;
        totals.itemCost = it->itemCost;
        SumLeanRows(it->rows, totals);
      }
      out.push_back(std::move(totals));
    }
    if (progress) progress(out.size(), items);
    return true;
  });
}

bool kv::SumOneItemMovements(const QString& goodsTurn, ItemMovementTotals& out, QString* stored) {
  out = ItemMovementTotals();
  out.goodsTurn = goodsTurn;
  if (stored) stored->clear();
  const std::shared_ptr<const ItemMovementRecords> rows = ItemMovementsOf(goodsTurn);
  if (!rows) return false;
  // Kept rows do not change: their sums are worked out once.
  if (!rows->sums) {
    rows->sums.emplace();
    SumItemMovementRecords(*rows, *rows->sums);
  }
  out = *rows->sums;
  out.goodsTurn = goodsTurn;
  if (stored) *stored = rows->stored;
  return true;
}

void kv::SumItemMovementRecords(const ItemMovementRecords& records, ItemMovementTotals& out) {
  // The same rows the lean statements give.
  std::vector<LeanRow> rows;
  rows.reserve(records.receipts.size() + records.sales.size());
  for (const WarehousingHistoryRecord& r : records.receipts) rows.push_back(LeanOf(r));
  for (const SalesDataRecord& s : records.sales) rows.push_back(LeanOf(s));
  SumLeanRows(rows, out);
}

bool kv::AddLastRowToSums(const ItemMovementRecords& records, bool shipment, ItemMovementTotals& totals) {
  if (shipment ? records.sales.empty() : records.receipts.empty()) return false;
  if (!shipment && (IsKind(records.receipts.back().種別, MovementKind::StockTaking) ||
                    IsKind(records.receipts.back().種別, MovementKind::TakeBack)))
    return false;
  const DayKey last = shipment ? KeyOf(records.sales.back()) : KeyOf(records.receipts.back());
  // Last in the list's order: no other row sorts after it. Among equal rows
  // the receipts come first, and each history's rows keep their order.
  const std::size_t otherReceipts = records.receipts.size() - (shipment ? 0 : 1);
  for (std::size_t i = 0; i < otherReceipts; ++i)
    if (DayKeyBefore(last, KeyOf(records.receipts[i]))) return false;
  const std::size_t otherSales = records.sales.size() - (shipment ? 1 : 0);
  for (std::size_t i = 0; i < otherSales; ++i) {
    const DayKey other = KeyOf(records.sales[i]);
    if (shipment ? DayKeyBefore(last, other) : !DayKeyBefore(other, last)) return false;
  }
  // Being last, it comes after the last stock-taking: it counts.
  (shipment ? totals.anyShipment : totals.anyReceipt) = true;
  AddRowToSums(shipment ? LeanOf(records.sales.back()) : LeanOf(records.receipts.back()), true, totals.sums);
  return true;
}

namespace {

// The change of each stock-taking row of `rowsOf` (the rows of each item
// put in the in/out list's order first).
void AddStockTakingChanges(QHash<QString, LeanItemRows>& rowsOf, std::vector<kv::StockTakingChange>& out) {
  using namespace kv;
  // Quantities are currency amounts: the balance is kept in whole
  // ten-thousandths, so that a count equal to the stock changes nothing.
  const auto units = [](double quantity) {
    return IsUnsetDouble(quantity) ? 0 : MoneyUnits(quantity).value_or(0);
  };
  for (LeanItemRows& item : rowsOf) {
    // The receipts come first among equal rows (ReadLeanRows reads them
    // first), as in the in/out list.
    std::stable_sort(item.rows.begin(), item.rows.end(), DayOrderBefore);
    std::int64_t balance = 0;
    for (const LeanRow& row : item.rows) {
      const std::int64_t quantity = units(row.quantity);
      if (row.shipment) {
        balance -= quantity;
      } else if (IsKind(row.kind, MovementKind::StockTaking)) {
        out.push_back({row.date, quantity - balance, item.itemCost});
        balance = quantity;
      } else {
        balance += quantity;
      }
    }
  }
}

}  // namespace

bool kv::StockTakingChangesOf(const QStringList& goodsTurns, const QString& itemCondition,
                              std::vector<StockTakingChange>& out) {
  out.clear();
  // Each item once: the engine compares item numbers without letter case.
  QSet<QString> asked;
  QStringList items;
  for (const QString& goodsTurn : goodsTurns)
    if (!asked.contains(FoldLetterCase(goodsTurn))) {
      asked.insert(FoldLetterCase(goodsTurn));
      items.push_back(goodsTurn);
    }
  return ReadByItems(items, QStringLiteral("[在庫データ].[品番]"), [&](QString condition, const QStringList&) {
    const bool everyItem = condition.isEmpty();
    if (!itemCondition.isEmpty())
      condition = everyItem ? itemCondition : condition + QStringLiteral(" AND ") + itemCondition;
    QHash<QString, LeanItemRows> rowsOf;
    if (!ReadLeanRows(condition, rowsOf)) return false;
    if (everyItem)
      rowsOf.removeIf([&](QHash<QString, LeanItemRows>::iterator item) { return !asked.contains(item.key()); });
    AddStockTakingChanges(rowsOf, out);
    return true;
  });
}
