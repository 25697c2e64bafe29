// The summaries on a large project: the ABC analysis, the monthly and the
// daily summary, each against a hand-written statement on the bare engine.
//
//   summaries [items] [movements]        (default 100000 and 1000000)
//
// Builds a keyed project database in a temporary folder (with a settings
// file of its own): the given number of items under about 5,000 goods names
// in 20 folders and the trash, and about 60 % shipments and 40 % receipts
// (every tenth item's first receipt a stock-taking row, the first row of its
// day, half of them in June 2022; every twentieth shipment followed on its
// day by a take-back of half or all of it) spread over three years, with
// decimal quantities and costs and some negative 粗利. Then times, in one
// run:
//   - ComputeAbcAnalysis for 在庫金額, for 出庫金額 over one year, for
//     粗利(黒字), and for 出庫金額 in one folder;
//   - ComputeMonthSummary for the whole project and for one folder;
//   - ComputeDaySummary for one month;
// and the baselines on a connection of their own through the bare engine:
// the same grouped statement for each ABC case (for a shipment measure,
// with a second one grouping what the take-backs return), one pass with a CASE bucket
// per period for the monthly summary, and one statement grouped by day for
// the daily summary (shipments and receipts one statement each). Each is
// the best of two runs.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2: each
// computation succeeds; every figure of every line it gives is the one
// worked out from the generated rows (kept in memory as they were written),
// to the currency's four decimals: each ABC line's goods name, value,
// running total, share and cumulative share as the table shows them (the
// value cut to the cent, the shares to a tenth), the lines in falling order
// and one for each goods name with rows; each monthly line's (the carry-over
// and the twelve months) received and shipped quantities and amounts,
// 振込金額, 粗利, stock amount, and the turnover and profit ratio the window
// shows (to their two decimals, of the figures as shown); each day's figures of the daily summary
// with its stock change. The rules of the figures are written out once, in
// "What the summaries show" below. A baseline statement the engine refuses
// ends the program with 2.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 出庫数 of one June 2022 shipment
// after the data build; =baseline adds a statement on a missing table to
// the first case's baseline; =plant:<name> makes one of the planted errors
// (kPlants).

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AbcAnalysis.h"
#include "BenchSupport.h"
#include "PeriodSummary.h"
#include "SqlQuote.h"
#include "SqlStatement.h"
#include "Stockfolderdef.h"
#include "Summaryoptiondef.h"

namespace {

using namespace kvbench;
using Units = std::int64_t;  // ten-thousandths, the currency's smallest unit

constexpr int kNames = 5000;
constexpr int kFolders = 20;
constexpr int kTrash = 999999;
constexpr int kScopeFolder = 3;  // the folder of the one-folder cases
constexpr int kDays = 3 * 365;   // 2021/01/01 on
constexpr int kJune2022 = 365 + 151;  // 2022/06/01
constexpr int kYear = 2022;

QDate DateOf(int day) { return QDate(2021, 1, 1).addDays(day); }
QString Day(int day) { return DateOf(day).toString(QStringLiteral("yyyy/MM/dd")); }

int FolderOf(int item) { return item % (kFolders + 1) == kFolders ? kTrash : item % kFolders + 1; }

// A value as the data holds it: two decimals, kept as hundredths.
long Hundredths(double v) { return std::lround(QString::number(v, 'f', 2).toDouble() * 100); }
QString Text(long hundredths) {
  const long whole = std::labs(hundredths) / 100, part = std::labs(hundredths) % 100;
  return QStringLiteral("%1%2.%3")
      .arg(hundredths < 0 ? QStringLiteral("-") : QString(), QString::number(whole),
           QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0')));
}

// ---------------------------------------------------------------- the generated data

struct Item {
  long cost = 0;  // 原価, hundredths
  int name = 0;   // 集計用商品 <name>
  int folder = 0;
  long storedAmount = 0;  // the 在庫金額 written, hundredths
};

// One generated row; amounts and quantities in hundredths, as written.
struct Move {
  enum Kind { Receipt, Count, Shipment, TakeBack } kind;
  int item;
  int day;
  long serial;
  long quantity;
  long transfer = 0, expense = 0, profit = 0, price = 0, fee = 0;
  long paidBack = 0;    // a take-back's 仕入: its share of its shipment's 振込金額
  long backProfit = 0;  // a take-back's 粗利: its share of its shipment's profit, reversed
  // Order within a day, as the in/out list has it: the time of day.
  int Time() const { return kind == Count ? 80000 : kind == Receipt ? 90000 : kind == Shipment ? 120000 : 130000; }
};

struct Data {
  std::vector<Item> items;
  std::vector<Move> moves;
};

// The rows, drawn as they always were.
Data Generate(int items, long movements) {
  std::mt19937 random(20241213u);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Data data;
  long serial = 0;
  const long perItem = std::max(1L, movements / items);
  for (int i = 0; i < items; ++i) {
    Item item;
    const double cost = 100 + pick(0, 90000) / 100.0;
    item.cost = Hundredths(cost);
    item.name = i % kNames;
    item.folder = FolderOf(i);
    double balance = 0;
    for (long m = 0; m < perItem; ++m) {
      // Every other stock-taking falls in June 2022, the daily summary's
      // month.
      const bool counted = m == 0 && i % 10 == 0;
      const int day = counted && i % 20 == 0 ? kJune2022 + pick(0, 29) : pick(0, kDays - 1);
      ++serial;
      if (m == 0 || pick(0, 9) < 4) {
        const double quantity = pick(100, 3000) / 100.0;
        data.moves.push_back({counted ? Move::Count : Move::Receipt, i, day, serial, Hundredths(quantity)});
        balance += quantity;
      } else {
        const double quantity = pick(25, 300) / 100.0;
        const double price = 500 + pick(0, 200000) / 100.0;
        const double fee = price / 10, transfer = price - fee, expense = pick(0, 200);
        const double profit = transfer - expense - cost * quantity;  // negative at times
        Move sale{Move::Shipment, i, day, serial, Hundredths(quantity)};
        sale.price = Hundredths(price);
        sale.fee = Hundredths(fee);
        sale.transfer = Hundredths(transfer);
        sale.expense = Hundredths(expense);
        sale.profit = Hundredths(profit);
        data.moves.push_back(sale);
        balance -= quantity;
        if (pick(0, 19) == 0) {
          // Half or all of it taken back later that day, with its shares of
          // the shipment's profit and 振込金額.
          const double back = pick(0, 1) == 0 ? quantity : std::round(quantity * 50) / 100;
          Move takeBack{Move::TakeBack, i, day, ++serial, Hundredths(back)};
          takeBack.paidBack = Hundredths(transfer * back / quantity);
          takeBack.backProfit = Hundredths(0.0 - profit * back / quantity);
          data.moves.push_back(takeBack);
          balance += back;
        }
      }
    }
    item.storedAmount = Hundredths(balance * cost);
    data.items.push_back(item);
    // The item row comes last; its serial number with it.
    ++serial;
  }
  return data;
}

QString ItemNumber(int i) { return QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')); }
QString GoodsName(int name) { return QStringLiteral("集計用商品 %1").arg(name); }

// Writes the items and their rows in one transaction.
bool Write(const Data& data) {
  bool ok = Db().BeginTrans();
  long rowId = 0;
  long serial = 0;
  {
    BulkInsert stock(QStringLiteral("INSERT INTO 在庫データ (品番,商品名,原価,仕入,在庫数,在庫金額,"
                                    "フォルダＩＤ,通し番号,群体,棚卸)"),
                     &ok);
    BulkInsert receipts(QStringLiteral("INSERT INTO 入庫履歴 (ID,品番,入庫先,入庫数,日付,時刻,種別,"
                                       "通し番号,仕入,原価,粗利)"),
                        &ok);
    BulkInsert sales(QStringLiteral("INSERT INTO 販売データ (品番,ID,出庫数,出庫経費,販売価格,手数料,"
                                    "振込金額,販売日,粗利,出庫先,種別,通し番号,時刻)"),
                     &ok);
    std::size_t next = 0;
    for (std::size_t i = 0; i < data.items.size() && ok; ++i) {
      const Item& item = data.items[i];
      const QString goodsTurn = kv::SqlQuote(ItemNumber(static_cast<int>(i)));
      long balance = 0;
      for (; next < data.moves.size() && data.moves[next].item == static_cast<int>(i); ++next) {
        const Move& m = data.moves[next];
        const QString id = kv::SqlQuote(RowId(++rowId));
        const QString day = kv::SqlQuote(Day(m.day));
        serial = m.serial;
        switch (m.kind) {
          case Move::Receipt:
          case Move::Count:
            receipts.Add(id + QLatin1Char(',') + goodsTurn + QStringLiteral(",'仕入先A',") + Text(m.quantity) +
                         QLatin1Char(',') + day +
                         (m.kind == Move::Count ? QStringLiteral(",'080000',4,") : QStringLiteral(",'090000',0,")) +
                         Num(m.serial) + QLatin1Char(',') + Text(item.cost) + QLatin1Char(',') + Text(item.cost) +
                         (m.kind == Move::Count ? QStringLiteral(",NULL") : QStringLiteral(",0")));
            balance += m.quantity;
            break;
          case Move::Shipment:
            sales.Add(goodsTurn + QLatin1Char(',') + id + QLatin1Char(',') + Text(m.quantity) + QLatin1Char(',') +
                      Text(m.expense) + QLatin1Char(',') + Text(m.price) + QLatin1Char(',') + Text(m.fee) +
                      QLatin1Char(',') + Text(m.transfer) + QLatin1Char(',') + day + QLatin1Char(',') +
                      Text(m.profit) + QStringLiteral(",'取引先',2,") + Num(m.serial) + QStringLiteral(",'120000'"));
            balance -= m.quantity;
            break;
          case Move::TakeBack:
            receipts.Add(id + QLatin1Char(',') + goodsTurn + QStringLiteral(",'取引先',") + Text(m.quantity) +
                         QLatin1Char(',') + day + QStringLiteral(",'130000',1,") + Num(m.serial) + QLatin1Char(',') +
                         Text(m.paidBack) + QLatin1Char(',') + Text(item.cost) + QLatin1Char(',') +
                         Text(m.backProfit));
            balance += m.quantity;
            break;
        }
      }
      stock.Add(goodsTurn + QLatin1Char(',') + kv::SqlQuote(GoodsName(item.name)) + QLatin1Char(',') +
                Text(item.cost) + QLatin1Char(',') + Text(item.cost) + QLatin1Char(',') + Text(balance) +
                QLatin1Char(',') + Text(item.storedAmount) + QLatin1Char(',') + Num(item.folder) + QLatin1Char(',') +
                Num(++serial) + QStringLiteral(",0,0"));
    }
  }
  ok = ok && Db().Execute(QStringLiteral("UPDATE 通し番号テーブル SET 番号=%1").arg(serial + 1));
  if (ok) return Db().CommitTrans();
  Db().Rollback();
  return false;
}

// ---------------------------------------------------------------- what the summaries show

// One figure of a line: none when no row fed it.
struct Sum {
  Units units = 0;
  bool set = false;
  void Add(Units u) {
    units += u;
    set = true;
  }
  std::optional<double> Value() const {
    return set ? std::optional<double>(static_cast<double>(units) / 10000) : std::nullopt;
  }
};

// The figures of one line of the monthly or daily summary.
struct LineFigures {
  Sum received, receivedAmount, shipped, shippedAmount, transfer, profit;
  Sum countChange;  // what the stock-takings changed of the stock amount
  Units stockAmount = 0;  // at the line's end
};

// What one row adds to the line of its date. The rules, by meaning:
// - a shipment: its 出庫数, its 出庫数 at the item's 原価, its 振込金額, its
//   粗利;
// - a receipt: its 入庫数, and that at the item's 原価;
// - a take-back returns sold pieces and is no receipt: its pieces come off
//   出庫数 and, at the item's 原価, off 出庫金額; its 粗利 (the share of its
//   shipment's profit it reverses) counts in 粗利; its 仕入 (its share of the
//   shipment's 振込金額, paid back) comes off 振込金額; the stock still
//   rises by its pieces;
// - a stock-taking is no receipt: it changes the stock amount by (counted
//   − the item's stock before it) at the item's 原価.
// All of it dated on the row itself.
void AddToLine(LineFigures& line, const Move& m, const Item& item, long stockBefore) {
  const Units quantity = static_cast<Units>(m.quantity) * 100;
  const Units atCost = static_cast<Units>(m.quantity) * item.cost;
  switch (m.kind) {
    case Move::Shipment:
      line.shipped.Add(quantity);
      line.shippedAmount.Add(atCost);
      line.transfer.Add(static_cast<Units>(m.transfer) * 100);
      line.profit.Add(static_cast<Units>(m.profit) * 100);
      break;
    case Move::Receipt:
      line.received.Add(quantity);
      line.receivedAmount.Add(atCost);
      break;
    case Move::TakeBack:
      line.shipped.Add(-quantity);
      line.shippedAmount.Add(-atCost);
      line.profit.Add(static_cast<Units>(m.backProfit) * 100);
      line.transfer.Add(-static_cast<Units>(m.paidBack) * 100);
      break;
    case Move::Count:
      line.countChange.Add(static_cast<Units>(m.quantity - stockBefore) * item.cost);
      break;
  }
}

// An item's stock after a row: a stock-taking sets it to its count.
long StockAfter(long stock, const Move& m) {
  switch (m.kind) {
    case Move::Shipment: return stock - m.quantity;
    case Move::Count: return m.quantity;
    default: return stock + m.quantity;
  }
}

// The lines of the summaries of one scope: the carry-over and the twelve
// months of kYear (monthly), the days of June kYear (daily).
struct Expected {
  std::vector<LineFigures> months;  // 13
  std::vector<LineFigures> days;    // one a day of the month
};

Expected WorkOut(const Data& data, bool wholeProject) {
  Expected e;
  e.months.assign(13, LineFigures());
  e.days.assign(30, LineFigures());
  const QDate yearStart(kYear, 1, 1);
  // Each item's rows in the in/out list's order: by date, then time of day.
  std::vector<std::vector<const Move*>> byItem(data.items.size());
  for (const Move& m : data.moves) byItem[static_cast<std::size_t>(m.item)].push_back(&m);
  for (std::size_t i = 0; i < byItem.size(); ++i) {
    const Item& item = data.items[i];
    if (!wholeProject && item.folder != kScopeFolder) continue;
    auto& rows = byItem[i];
    std::stable_sort(rows.begin(), rows.end(), [](const Move* a, const Move* b) {
      return a->day != b->day ? a->day < b->day : a->Time() != b->Time() ? a->Time() < b->Time() : a->serial < b->serial;
    });
    long stock = 0;
    std::vector<long> stockAtMonthEnd(13, 0);  // the item's stock at each line's end
    std::size_t at = 0;
    for (int line = 0; line <= 12; ++line) {
      const QDate end = line == 0 ? yearStart.addDays(-1) : QDate(kYear, line, 1).addMonths(1).addDays(-1);
      for (; at < rows.size() && DateOf(rows[at]->day) <= end; ++at) {
        const Move& m = *rows[at];
        const QDate date = DateOf(m.day);
        AddToLine(e.months[static_cast<std::size_t>(line)], m, item, stock);
        if (date.year() == kYear && date.month() == 6)
          AddToLine(e.days[static_cast<std::size_t>(date.day() - 1)], m, item, stock);
        stock = StockAfter(stock, m);
      }
      stockAtMonthEnd[static_cast<std::size_t>(line)] = stock;
    }
    for (int line = 0; line <= 12; ++line)
      e.months[static_cast<std::size_t>(line)].stockAmount +=
          static_cast<Units>(stockAtMonthEnd[static_cast<std::size_t>(line)]) * item.cost;
  }
  return e;
}

// The value one row adds to its goods name's ABC line; none when the row
// does not count for the measure. 在庫金額 is no row's: the item's stored
// 在庫金額 (AbcStockAmount).
std::optional<Units> AbcValue(std::int32_t measure, const Move& m, const Item& item) {
  switch (measure) {
    case amShippedAmount:  // shipments, less the pieces taken back
      if (m.kind == Move::Shipment) return static_cast<Units>(m.quantity) * item.cost;
      if (m.kind == Move::TakeBack) return -static_cast<Units>(m.quantity) * item.cost;
      return std::nullopt;
    case amProfit:  // profitable shipments, less the take-backs' shares of such profit
      if (m.kind == Move::Shipment && m.profit >= 0) return static_cast<Units>(m.profit) * 100;
      if (m.kind == Move::TakeBack && m.backProfit <= 0) return static_cast<Units>(m.backProfit) * 100;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// One ABC case: its measure, scope and date range.
struct AbcCase {
  const char* name;
  std::int32_t measure;
  bool wholeProject;
  int firstDay = -1, lastDay = -1;  // day indexes; -1: no range
};

// The value of each goods name with rows for the measure.
std::map<QString, Units> AbcValues(const Data& data, const AbcCase& c) {
  std::map<QString, Units> values;
  const auto inScope = [&](const Item& item) { return c.wholeProject || item.folder == kScopeFolder; };
  if (c.measure == amStockAmount) {
    for (const Item& item : data.items)
      if (inScope(item)) values[GoodsName(item.name)] += static_cast<Units>(item.storedAmount) * 100;
    return values;
  }
  for (const Move& m : data.moves) {
    const Item& item = data.items[static_cast<std::size_t>(m.item)];
    if (!inScope(item) || (c.firstDay >= 0 && (m.day < c.firstDay || m.day > c.lastDay))) continue;
    if (const std::optional<Units> v = AbcValue(c.measure, m, item)) values[GoodsName(item.name)] += *v;
  }
  return values;
}

// ---------------------------------------------------------------- checks

Units UnitsOf(double v) { return std::llround(v * 10000); }

QString UnitsText(std::optional<double> v) { return v ? QString::number(*v, 'f', 4) : QStringLiteral("nothing"); }

// Gathers the wrong figures of one column: one failure line for it.
class Column {
 public:
  Column(Checks& checks, QString what) : checks_(checks), what_(std::move(what)) {}
  ~Column() {
    checks_.That(wrong_ == 0,
                 QStringLiteral("%1: %2 of %3 lines other than their generated rows give (%4)")
                     .arg(what_, QString::number(wrong_), QString::number(lines_), first_));
  }
  // A figure to the currency's four decimals; none only for none.
  void Compare(const QString& line, std::optional<double> expected, std::optional<double> got) {
    ++lines_;
    const bool same = expected.has_value() == got.has_value() && (!expected || UnitsOf(*expected) == UnitsOf(*got));
    if (!same && wrong_++ == 0) first_ = QStringLiteral("%1: %2, its rows give %3").arg(line, UnitsText(got), UnitsText(expected));
  }
  // A ratio as the window shows it, to two decimals.
  void CompareShown(const QString& line, std::optional<double> expected, std::optional<double> got) {
    ++lines_;
    const bool same = expected.has_value() == got.has_value() &&
                      (!expected || std::llround(*expected * 100) == std::llround(*got * 100));
    if (!same && wrong_++ == 0)
      first_ = QStringLiteral("%1: %2, its rows give %3")
                   .arg(line, got ? QString::number(*got, 'f', 2) : QStringLiteral("nothing"),
                        expected ? QString::number(*expected, 'f', 2) : QStringLiteral("nothing"));
  }
  void Wrong(const QString& text) {
    ++lines_;
    if (wrong_++ == 0) first_ = text;
  }

 private:
  Checks& checks_;
  QString what_;
  int wrong_ = 0, lines_ = 0;
  QString first_;
};

std::optional<double> Figure(double v) { return kv::IsUnsetDouble(v) ? std::nullopt : std::optional<double>(v); }

// An amount as the table shows it: cut to the cent.
Units Shown(Units amount) { return amount - amount % 100; }

// The turnover of the figures as the table shows them.
std::optional<double> Turnover(Units shipped, Units opening, Units closing) {
  shipped = Shown(shipped);
  opening = Shown(opening);
  closing = Shown(closing);
  if (shipped == 0 || opening + closing == 0) return std::nullopt;
  return 2.0 * static_cast<double>(shipped) / static_cast<double>(opening + closing);
}

// The six movement columns a monthly or daily line shows, against what
// the generated rows give.
template <class Row>
void CompareMovements(const std::vector<std::unique_ptr<Column>>& columns, const QString& line,
                      const LineFigures& want, const Row& row) {
    columns[0]->Compare(line, want.received.Value(), Figure(row.receivedQuantity));
    columns[1]->Compare(line, want.receivedAmount.Value(), Figure(row.receivedAmount));
    columns[2]->Compare(line, want.shipped.Value(), Figure(row.shippedQuantity));
    columns[3]->Compare(line, want.shippedAmount.Value(), Figure(row.shippedAmount));
    columns[4]->Compare(line, want.transfer.Value(), Figure(row.transferAmount));
    columns[5]->Compare(line, want.profit.Value(), Figure(row.grossProfit));
}

void CheckMonths(Checks& checks, const QString& who, const std::vector<MonthSummaryRow>& rows, const MonthSummaryList& list,
                 const Expected& e) {
  if (!checks.Equal(who + QStringLiteral(": lines"), 13, static_cast<double>(rows.size()))) return;
  const char* const names[9] = {"入庫数", "入庫金額", "出庫数", "出庫金額", "振込金額", "粗利", "在庫金額",
                                "月間在庫回転率", "月間利益率"};
  std::vector<std::unique_ptr<Column>> columns;
  for (const char* name : names) columns.push_back(std::make_unique<Column>(checks, who + QStringLiteral(": ") + QString::fromUtf8(name)));
  for (int k = 0; k <= 12; ++k) {
    const MonthSummaryRow& row = rows[static_cast<std::size_t>(k)];
    const LineFigures& want = e.months[static_cast<std::size_t>(k)];
    const QString line = k == 0 ? QStringLiteral("the carry-over") : QStringLiteral("%1/%2").arg(QString::number(kYear), QString::number(k).rightJustified(2, QLatin1Char('0')));
    if (row.year != kYear || row.month != k) columns[0]->Wrong(QStringLiteral("line %1 is %2/%3").arg(line, QString::number(row.year), QString::number(row.month)));
    CompareMovements(columns, line, want, row);
    columns[6]->Compare(line, static_cast<double>(want.stockAmount) / 10000, row.stockAmount);
    if (k == 0) continue;
    const LineFigures& before = e.months[static_cast<std::size_t>(k - 1)];
    columns[7]->CompareShown(line, Turnover(want.shippedAmount.units, before.stockAmount, want.stockAmount),
                             MonthTurnover(list, k));
    const Units transfer = Shown(want.transfer.units);
    columns[8]->CompareShown(line,
                             transfer == 0 ? std::nullopt
                                           : std::optional<double>(static_cast<double>(Shown(want.profit.units)) * 100 /
                                                                   static_cast<double>(transfer)),
                             MonthProfitRatio(list, k));
  }
}

void CheckDays(Checks& checks, const std::vector<DaySummaryRow>& rows, const Expected& e) {
  const QString who = QStringLiteral("daily summary, June");
  if (!checks.Equal(who + QStringLiteral(": lines"), 30, static_cast<double>(rows.size()))) return;
  const char* const names[7] = {"入庫数", "入庫金額", "出庫数", "出庫金額", "振込金額", "粗利", "在庫増減"};
  std::vector<std::unique_ptr<Column>> columns;
  for (const char* name : names) columns.push_back(std::make_unique<Column>(checks, who + QStringLiteral(": ") + QString::fromUtf8(name)));
  for (int d = 0; d < 30; ++d) {
    const DaySummaryRow& row = rows[static_cast<std::size_t>(d)];
    const LineFigures& want = e.days[static_cast<std::size_t>(d)];
    const QString line = QStringLiteral("day %1").arg(d + 1);
    if (row.year != kYear || row.month != 6 || row.day != d + 1)
      columns[0]->Wrong(QStringLiteral("line %1 is %2/%3/%4").arg(line, QString::number(row.year), QString::number(row.month), QString::number(row.day)));
    CompareMovements(columns, line, want, row);
    // The day's stock change: what came in, less what went out, and what
    // the stock-takings changed; none without any of them.
    const bool changed = want.receivedAmount.set || want.shippedAmount.set || want.countChange.set;
    columns[6]->Compare(line,
                        changed ? std::optional<double>(static_cast<double>(want.receivedAmount.units -
                                                                            want.shippedAmount.units +
                                                                            want.countChange.units) /
                                                        10000)
                                : std::nullopt,
                        Figure(row.stockChange));
  }
}

void CheckAbc(Checks& checks, const AbcCase& c, const std::vector<AbcAnalysisRow>& rows, const Data& data) {
  const QString who = QString::fromUtf8(c.name);
  std::map<QString, Units> values = AbcValues(data, c);
  // Every figure of a line as the table shows it: the value cut to the
  // cent, the running total the sum of those, the cumulative share rounded
  // half up to a tenth of a percent and, with values of one sign, each
  // share the step of the cumulative shares.
  Units total = 0;
  bool above = false, below = false;
  for (auto& [name, v] : values) {
    v = Shown(v);
    total += v;
    above = above || v > 0;
    below = below || v < 0;
  }
  const auto tenths = [&](Units part) {
    return std::llround(std::fabs(static_cast<double>(part)) * 1000 / std::fabs(static_cast<double>(total)));
  };
  Column names(checks, who + QStringLiteral(": 商品名")), value(checks, who + QStringLiteral(": value")),
      running(checks, who + QStringLiteral(": running total")), share(checks, who + QStringLiteral(": share")),
      cumulative(checks, who + QStringLiteral(": cumulative share")), order(checks, who + QStringLiteral(": order"));
  checks.Equal(who + QStringLiteral(": lines"), static_cast<double>(values.size()), static_cast<double>(rows.size()));
  Units sum = 0;
  long long tenthsBefore = 0;
  std::optional<Units> last;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const AbcAnalysisRow& row = rows[k];
    const QString line = QStringLiteral("line %1 (%2)").arg(QString::number(k + 1), row.goodsName);
    const auto it = values.find(row.goodsName);
    if (it == values.end()) {
      names.Wrong(line + QStringLiteral(": no goods name with rows"));
      continue;
    }
    const Units v = it->second;
    values.erase(it);
    sum += v;
    value.Compare(line, static_cast<double>(v) / 10000, Figure(row.value));
    running.Compare(line, static_cast<double>(sum) / 10000, Figure(row.runningTotal));
    if (total != 0) {
      // Shares are of sizes: a line below zero (a stock amount gone negative)
      // takes its share of the whole as much as one above it.
      const long long cumulativeTenths = tenths(sum);
      const long long shareTenths = above && below ? tenths(v) : cumulativeTenths - tenthsBefore;
      tenthsBefore = cumulativeTenths;
      share.Compare(line, static_cast<double>(shareTenths) / 10, Figure(row.share));
      cumulative.Compare(line, static_cast<double>(cumulativeTenths) / 10, Figure(row.cumulativeShare));
    }
    if (last && *last < v) order.Wrong(line + QStringLiteral(" comes after a smaller value"));
    last = v;
  }
  if (!values.empty()) names.Wrong(values.begin()->first + QStringLiteral(" has no line"));
}

// ---------------------------------------------------------------- baseline

// Runs the statements to their ends, every column read as a number; the
// rows of all of them, or -1.
long RunAll(BareDb& db, const std::vector<std::string>& statements) {
  long rows = 0;
  for (const std::string& sql : statements) {
    kv::SqlStatement statement;
    if (!db.Report(statement.Prepare(db.get(), sql.c_str()), sql.c_str())) return -1;
    sqlite3_stmt* st = statement.get();
    const int columns = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns; ++c) sqlite3_column_double(st, c);
    }
    if (!db.Report(rc, sql.c_str())) return -1;
  }
  return rows;
}

double BestOfTwo(const std::function<bool()>& run, bool& ok) {
  double best = 1e300;
  for (int k = 0; k < 2; ++k) {
    const auto start = Clock::now();
    ok = run() && ok;
    best = std::min(best, MsSince(start));
  }
  return best;
}

// One CASE bucket per period: 0 the carry-over, 1 to 12 the months.
std::string MonthBuckets(const std::string& column, int year) {
  std::string sql = "CASE WHEN " + column + " < '" + std::to_string(year) + "/01/01' THEN 0";
  for (int m = 1; m <= 12; ++m) {
    char last[16];
    std::snprintf(last, sizeof last, "%04d/%02d/31", year, m);
    sql += " WHEN " + column + " <= '" + last + "' THEN " + std::to_string(m);
  }
  return sql + " END";
}

int Fail(const char* what) { return FailRun("summaries", QString::fromUtf8(what)); }

// The errors planted on purpose (BenchSupport.h), each in the project's rows
// after the data build, and what the failure line of its check holds.
const std::vector<Plant> kPlants = {
    {"a June shipment moved to July", "monthly summary, whole project: 出庫数"},
    {"a June shipment moved to another day of June", "daily summary, June: 出庫数"},
    {"振込金額 of a shipment", "振込金額"},
    {"粗利 of a shipment", "粗利"},
    {"出庫数 of a shipment", "出庫数"},
    {"入庫数 of a receipt", "入庫数"},
    {"原価 of an item", "入庫金額|出庫金額"},
    {"the share of 振込金額 a take-back paid back", "振込金額"},
    {"入庫数 of a take-back", "出庫数"},
    {"粗利 of a take-back", "粗利"},
    {"count of a stock-taking", "在庫金額|在庫増減"},
    {"商品名 of an item", "ABC"},
    {"在庫金額 of an item", "ABC 在庫金額"},
    {"フォルダＩＤ of an item", "one folder"},
};

bool PlantInData(Plants& plants, const QString& path) {
  const std::string june = "販売日 BETWEEN '2022/06/01' AND '2022/06/30'";
  const std::string firstJuneSale = " WHERE rowid=(SELECT MIN(rowid) FROM 販売データ WHERE " + june + ")";
  // A take-back of the summaries' year that reverses profit: the monthly
  // summary and ABC 粗利(黒字) both count it.
  const std::string takeBackOf2022 =
      " WHERE rowid=(SELECT MIN(rowid) FROM 入庫履歴 WHERE 種別=1 AND 粗利 <= 0 AND 日付 BETWEEN '2022/01/01' AND "
      "'2022/12/31')";
  const std::vector<PlantStatement> changes = {
      {"a June shipment moved to July", "UPDATE 販売データ SET 販売日='2022/07'||substr(販売日,8)" + firstJuneSale},
      {"a June shipment moved to another day of June",
       "UPDATE 販売データ SET 販売日=CASE WHEN 販売日='2022/06/15' THEN '2022/06/16' ELSE '2022/06/15' END" +
           firstJuneSale},
      {"振込金額 of a shipment", "UPDATE 販売データ SET 振込金額=振込金額+1" + firstJuneSale},
      {"粗利 of a shipment", "UPDATE 販売データ SET 粗利=粗利+1" + firstJuneSale},
      {"出庫数 of a shipment", "UPDATE 販売データ SET 出庫数=出庫数+1" + firstJuneSale},
      {"入庫数 of a receipt",
       "UPDATE 入庫履歴 SET 入庫数=入庫数+1 WHERE rowid=(SELECT MIN(rowid) FROM 入庫履歴 WHERE 種別=0 AND 日付 BETWEEN "
       "'2022/06/01' AND '2022/06/30')"},
      {"原価 of an item",
       "UPDATE 在庫データ SET 原価=原価+1 WHERE 品番=(SELECT 品番 FROM 販売データ WHERE " + june + " ORDER BY rowid LIMIT 1)"},
      {"the share of 振込金額 a take-back paid back", "UPDATE 入庫履歴 SET 仕入=仕入+1" + takeBackOf2022},
      {"粗利 of a take-back", "UPDATE 入庫履歴 SET 粗利=粗利-1" + takeBackOf2022},
      {"入庫数 of a take-back", "UPDATE 入庫履歴 SET 入庫数=入庫数+1" + takeBackOf2022},
      {"count of a stock-taking",
       "UPDATE 入庫履歴 SET 入庫数=入庫数+1 WHERE rowid=(SELECT MIN(rowid) FROM 入庫履歴 WHERE 種別=4 AND 日付 BETWEEN "
       "'2022/06/01' AND '2022/06/30')"},
      {"商品名 of an item", "UPDATE 在庫データ SET 商品名=商品名||'X' WHERE 品番='S0000001'"},
      {"在庫金額 of an item", "UPDATE 在庫データ SET 在庫金額=在庫金額+1 WHERE 品番='S0000001'"},
      {"フォルダＩＤ of an item", "UPDATE 在庫データ SET フォルダＩＤ=3 WHERE 品番='S0000001'"},
  };
  return MakeAskedPlant(plants, path, changes);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Plants plants("summaries", kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  NumberArguments arguments("summaries", {{"items", 100000, 100, 10000000}, {"movements", 1000000, 100, 100000000}});
  if (!arguments.Read(argc, argv)) return 2;
  const int items = static_cast<int>(arguments[0]);
  const long movements = arguments[1];
  if (movements < items) return Fail("give at least one movement an item");

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  const QString path = CreateBenchProject(tmp, QStringLiteral("SUMBENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");
  auto start = Clock::now();
  const Data data = Generate(items, movements);
  if (!Write(data)) return Fail("cannot write the data");
  const double buildMs = MsSince(start);
  const Expected whole = WorkOut(data, true), folder = WorkOut(data, false);

  if (Tampering(Tamper::Result, "1 added to the 出庫数 of one June 2022 shipment after the data build")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 販売データ SET 出庫数=出庫数+1 WHERE rowid=(SELECT MIN(rowid) FROM 販売データ WHERE "
                      "販売日 BETWEEN '2022/06/01' AND '2022/06/30')"))
      return Fail("cannot make the result wrong");
  }
  if (!PlantInData(plants, path)) return Fail("cannot make the plant");

  BareDb bare(path, false);
  if (!bare.Ok()) return Fail("cannot open the bare connection");

  const std::string join = " FROM 在庫データ, 販売データ WHERE 在庫データ.品番 = 販売データ.品番";
  const std::string shippedAmount = "SUM(在庫データ.原価 * 販売データ.出庫数)";
  const std::string inFolder = " AND フォルダＩＤ=" + std::to_string(kScopeFolder);
  const std::string shipSums =
      "SUM(販売データ.出庫数), SUM(在庫データ.原価*販売データ.出庫数), SUM(販売データ.振込金額), "
      "SUM(販売データ.粗利)";
  const std::string receiptSums = "SUM(入庫履歴.入庫数), SUM(在庫データ.原価*入庫履歴.入庫数)";
  const std::string receiptJoin = " FROM 在庫データ, 入庫履歴 WHERE 在庫データ.品番 = 入庫履歴.品番";
  const std::string theYear = " AND 販売データ.販売日 BETWEEN '2022/01/01' AND '2022/12/31'";
  const std::string june = " BETWEEN '2022/06/01' AND '2022/06/30'";
  const auto monthCase = [&](bool wholeProject) {
    const std::string scope = wholeProject ? "" : " AND 在庫データ.フォルダＩＤ=" + std::to_string(kScopeFolder);
    return std::vector<std::string>{
        "SELECT " + MonthBuckets("販売データ.販売日", kYear) + " AS p, " + shipSums + join +
            " AND 販売データ.販売日 <= '" + std::to_string(kYear) + "/12/31'" + scope + " GROUP BY p",
        "SELECT " + MonthBuckets("入庫履歴.日付", kYear) + " AS p, " + receiptSums + receiptJoin +
            " AND 入庫履歴.日付 <= '" + std::to_string(kYear) + "/12/31'" + scope + " GROUP BY p"};
  };

  const AbcCase abcCases[4] = {
      {"ABC 在庫金額, whole project", amStockAmount, true},
      {"ABC 出庫金額, one year", amShippedAmount, true, 365, 2 * 365 - 1},
      {"ABC 粗利(黒字), whole project", amProfit, true},
      {"ABC 出庫金額, one folder", amShippedAmount, false},
  };
  std::vector<AbcAnalysisRow> abcRows[4];
  std::vector<MonthSummaryRow> monthRows[2];
  MonthSummaryList monthLists[2];
  std::vector<DaySummaryRow> dayRows;

  const auto abc = [&](int k) {
    const AbcCase& c = abcCases[k];
    SummaryOptions.abcItem = c.measure;
    SummaryOptions.abcWholeProject = c.wholeProject;
    SummaryOptions.abcDayRange = c.firstDay >= 0;
    SummaryOptions.abcStartDay = c.firstDay >= 0 ? Day(c.firstDay) : QString();
    SummaryOptions.abcEndDay = c.firstDay >= 0 ? Day(c.lastDay) : QString();
    AbcAnalysisList list;
    if (!ComputeAbcAnalysis(list)) return false;
    abcRows[k] = list.Rows();
    return true;
  };
  const auto month = [&](int k) {
    SummaryOptions.monthSummaryYear = kYear;
    SummaryOptions.monthSummaryMonth = 0;
    SummaryOptions.cutoffDate = 0;
    SummaryOptions.monthSummaryWholeProject = k == 0;
    if (!ComputeMonthSummary(monthLists[k])) return false;
    monthRows[k] = monthLists[k].Rows();
    return true;
  };

  struct Case {
    const char* name;
    std::function<bool()> compute;       // the program's computation
    std::vector<std::string> baseline;   // the hand-written statements
  };
  // What the take-backs return of the shipment measures, per goods name:
  // the ABC of a shipment measure is the shipments' line less these.
  const std::string takeBacks = receiptJoin + " AND 入庫履歴.種別=1";
  const std::string takenBackAmount = "SUM(在庫データ.原価 * 入庫履歴.入庫数)";
  std::vector<Case> cases = {
      {abcCases[0].name, [&] { return abc(0); },
       {"SELECT 商品名, SUM(在庫金額) FROM 在庫データ GROUP BY 商品名 ORDER BY SUM(在庫金額) DESC"}},
      {abcCases[1].name, [&] { return abc(1); },
       {"SELECT 商品名, " + shippedAmount + join + theYear + " GROUP BY 商品名 ORDER BY " + shippedAmount + " DESC",
        "SELECT 商品名, " + takenBackAmount + takeBacks + " AND 入庫履歴.日付 BETWEEN '2022/01/01' AND '2022/12/31'" +
            " GROUP BY 商品名"}},
      {abcCases[2].name, [&] { return abc(2); },
       {"SELECT 商品名, SUM(販売データ.粗利)" + join +
            " AND 販売データ.粗利 >= 0 GROUP BY 商品名 ORDER BY SUM(販売データ.粗利) DESC",
        "SELECT 商品名, SUM(入庫履歴.粗利)" + takeBacks + " AND 入庫履歴.粗利 <= 0 GROUP BY 商品名"}},
      {abcCases[3].name, [&] { return abc(3); },
       {"SELECT 商品名, " + shippedAmount + join + inFolder + " GROUP BY 商品名 ORDER BY " + shippedAmount + " DESC",
        "SELECT 商品名, " + takenBackAmount + takeBacks + inFolder + " GROUP BY 商品名"}},
      {"monthly summary, whole project", [&] { return month(0); }, monthCase(true)},
      {"monthly summary, one folder", [&] { return month(1); }, monthCase(false)},
      {"daily summary, one month",
       [&] {
         SummaryOptions.daySummaryYear = kYear;
         SummaryOptions.daySummaryMonth = 6;
         SummaryOptions.daySummaryWholeProject = true;
         DaySummaryList list;
         if (!ComputeDaySummary(list)) return false;
         dayRows = list.Rows();
         return true;
       },
       {"SELECT 販売データ.販売日, " + shipSums + join + " AND 販売データ.販売日" + june + " GROUP BY 販売データ.販売日",
        "SELECT 入庫履歴.日付, " + receiptSums + receiptJoin + " AND 入庫履歴.日付" + june + " GROUP BY 入庫履歴.日付"}},
  };
  if (Tampering(Tamper::Baseline, "a statement on a missing table in the first case's baseline"))
    cases.front().baseline.push_back("SELECT * FROM bench_missing_table");

  // The folder scope is the selected folder's.
  StockFolderRecordInit(CurrentFolder);
  CurrentFolder.folderId = kScopeFolder;

  std::printf("items                         %d\n", items);
  std::printf("movements                     %zu\n", data.moves.size());
  std::printf("data build                    %.0f ms\n\n", buildMs);
  std::printf("%-34s %12s %12s %7s %7s\n", "case", "program ms", "bare ms", "ratio", "target");
  Checks checks("summaries");
  for (const Case& c : cases) {
    bool ok = true;
    const double programMs = BestOfTwo(c.compute, ok);
    checks.That(ok, QStringLiteral("%1: the computation failed").arg(QString::fromUtf8(c.name)));
    bool bareOk = true;
    const double bareMs = BestOfTwo([&] { return RunAll(bare, c.baseline) >= 0; }, bareOk);
    if (!bareOk) return Fail("a baseline statement failed (see above); no ratio");
    const bool abcCase = std::string(c.name).rfind("ABC", 0) == 0;
    std::printf("%-34s %12.1f %12.1f %7.2f %7s\n", c.name, programMs, bareMs, bareMs > 0 ? programMs / bareMs : 0.0,
                abcCase ? "<= 1.5" : "<= 3");
  }
  for (int k = 0; k < 4; ++k) CheckAbc(checks, abcCases[k], abcRows[k], data);
  CheckMonths(checks, QStringLiteral("monthly summary, whole project"), monthRows[0], monthLists[0], whole);
  CheckMonths(checks, QStringLiteral("monthly summary, one folder"), monthRows[1], monthLists[1], folder);
  CheckDays(checks, dayRows, whole);
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  if (plants.Missed()) return Fail("the plant asked for was never made");
  return checks.ExitCode();
}
