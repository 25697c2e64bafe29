// The summaries on a large project: the ABC analysis, the monthly and the
// daily summary, each against a hand-written statement on the bare engine.
//
//   summaries [items] [movements]        (default 100000 and 1000000)
//
// Builds a keyed project database in a temporary folder (with a settings
// file of its own): the given number of items under about 5,000 goods names
// in 20 folders and the trash, and about 60 % shipments and 40 % receipts
// (every tenth item's first receipt a stock-taking row, the first row of its
// day, half of them in June 2022; every twentieth shipment followed on its day by a take-back of half
// or all of it) spread over three years, with decimal quantities and costs
// and some negative 粗利. Then
// times, in one run:
//   - ComputeAbcAnalysis for 在庫金額, for 出庫金額 over one year, for
//     粗利(黒字), and for 出庫金額 in one folder;
//   - ComputeMonthSummary for the whole project and for one folder;
//   - ComputeDaySummary for one month;
// and the baselines on a connection of their own through the bare engine:
// the same grouped statement for each ABC case, one pass with a CASE bucket
// per period for the monthly summary, and one statement grouped by day for
// the daily summary (shipments and receipts one statement each). Each is
// the best of two runs.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2: each
// computation succeeds, gives the baseline's number of lines, and its
// figures add up, to the currency's four decimals, to the sums of a plain
// statement (no grouping) on the bare engine, taken right after the data
// build: the ABC lines' total (粗利(黒字)
// with the take-backs' shares of profit; 出庫金額 less the take-backs'
// pieces), the monthly summary's shipped quantity (less the pieces taken
// back) of the year and of the carry-over, its received quantity (no
// stock-takings or take-backs) and gross profit (with the take-backs' shares) of the
// year, its stock amount after the carry-over and after the twelfth month
// (the stock of every item on that day at its 原価: from its stock-taking
// on when it has one), the daily summary's shipped and received quantities
// of the month and its stock changes, which add up to the stock amount at
// the month's end less that before it. A baseline statement the engine
// refuses ends the program with 2.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 出庫数 of one June 2022 shipment
// after those sums were taken; =baseline adds a statement on a missing table
// to the first case's baseline.

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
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

constexpr int kNames = 5000;
constexpr int kFolders = 20;
constexpr int kTrash = 999999;
constexpr int kDays = 3 * 365;  // 2021/01/01 on
constexpr int kJune2022 = 365 + 151;  // 2022/06/01

QString Day(int day) {
  return QDate(2021, 1, 1).addDays(day).toString(QStringLiteral("yyyy/MM/dd"));
}

QString Decimal(double v) { return QString::number(v, 'f', 2); }

int FolderOf(int item) { return item % (kFolders + 1) == kFolders ? kTrash : item % kFolders + 1; }

// Writes the items and their movements in one transaction.
bool BuildData(int items, long movements) {
  std::mt19937 random(20241213u);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  bool ok = Db().BeginTrans();
  long serial = 0;
  long rowId = 0;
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
    const long perItem = std::max(1L, movements / items);
    for (int i = 0; i < items && ok; ++i) {
      const QString goodsTurn = kv::SqlQuote(QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')));
      const double cost = 100 + pick(0, 90000) / 100.0;
      double balance = 0;
      for (long m = 0; m < perItem; ++m) {
        // Every other stock-taking falls in June 2022, the daily summary's
        // month.
        const bool counted = m == 0 && i % 10 == 0;
        const int dayIndex = counted && i % 20 == 0 ? kJune2022 + pick(0, 29) : pick(0, kDays - 1);
        const QString day = kv::SqlQuote(Day(dayIndex));
        const QString id = kv::SqlQuote(RowId(++rowId));
        ++serial;
        if (m == 0 || pick(0, 9) < 4) {
          // A stock-taking comes first on its day.
          const double quantity = pick(100, 3000) / 100.0;
          receipts.Add(id + QLatin1Char(',') + goodsTurn + QStringLiteral(",'仕入先A',") +
                       Decimal(quantity) + QLatin1Char(',') + day +
                       (counted ? QStringLiteral(",'080000',") : QStringLiteral(",'090000',")) +
                       Num(counted ? 4 : 0) + QLatin1Char(',') + Num(serial) + QLatin1Char(',') +
                       Decimal(cost) + QLatin1Char(',') + Decimal(cost) +
                       (counted ? QStringLiteral(",NULL") : QStringLiteral(",0")));
          balance += quantity;
        } else {
          const double quantity = pick(25, 300) / 100.0;
          const double price = 500 + pick(0, 200000) / 100.0;
          const double fee = price / 10, transfer = price - fee, expense = pick(0, 200);
          const double profit = transfer - expense - cost * quantity;  // negative at times
          sales.Add(goodsTurn + QLatin1Char(',') + id + QLatin1Char(',') + Decimal(quantity) +
                    QLatin1Char(',') + Decimal(expense) + QLatin1Char(',') + Decimal(price) +
                    QLatin1Char(',') + Decimal(fee) + QLatin1Char(',') + Decimal(transfer) +
                    QLatin1Char(',') + day + QLatin1Char(',') + Decimal(profit) +
                    QStringLiteral(",'取引先',2,") + Num(serial) + QStringLiteral(",'120000'"));
          balance -= quantity;
          if (pick(0, 19) == 0) {
            // Half or all of it taken back later that day, with its shares
            // of the shipment's profit and 振込金額.
            const double back = pick(0, 1) == 0 ? quantity : std::round(quantity * 50) / 100;
            receipts.Add(kv::SqlQuote(RowId(++rowId)) + QLatin1Char(',') + goodsTurn +
                         QStringLiteral(",'取引先',") + Decimal(back) + QLatin1Char(',') + day +
                         QStringLiteral(",'130000',1,") + Num(++serial) + QLatin1Char(',') +
                         Decimal(transfer * back / quantity) + QLatin1Char(',') + Decimal(cost) +
                         QLatin1Char(',') + Decimal(0.0 - profit * back / quantity));
            balance += back;
          }
        }
      }
      stock.Add(goodsTurn + QLatin1Char(',') +
                kv::SqlQuote(QStringLiteral("集計用商品 %1").arg(i % kNames)) + QLatin1Char(',') +
                Decimal(cost) + QLatin1Char(',') + Decimal(cost) + QLatin1Char(',') +
                Decimal(balance) + QLatin1Char(',') + Decimal(balance * cost) + QLatin1Char(',') +
                Num(FolderOf(i)) + QLatin1Char(',') + Num(++serial) + QStringLiteral(",0,0"));
    }
  }
  ok = ok && Db().Execute(QStringLiteral("UPDATE 通し番号テーブル SET 番号=%1").arg(serial + 1));
  if (ok) return Db().CommitTrans();
  Db().Rollback();
  return false;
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

struct Case {
  const char* name;
  std::function<bool(long& lines)> compute;  // the program's computation
  std::vector<std::string> baseline;         // the hand-written statements
  // Lines of the computation that the baseline gives as rows (the monthly
  // summary has one line per period, the baseline one row per period and
  // table); -1 when not compared.
  std::function<long(long baselineRows)> expectedLines;
};

double BestOfTwo(const std::function<bool()>& run, bool& ok) {
  double best = 1e300;
  for (int k = 0; k < 2; ++k) {
    const auto start = Clock::now();
    ok = run() && ok;
    best = std::min(best, MsSince(start));
  }
  return best;
}

// The figures of the last computation of each kind, for the checks.
struct Results {
  double abcTotal[4] = {};  // the last line's running total of each ABC case
  std::vector<MonthSummaryRow> months;
  std::vector<DaySummaryRow> days;
};

bool Abc(std::int32_t measure, bool whole, const QString& start, const QString& end, long& lines, double& total) {
  SummaryOptions.abcItem = measure;
  SummaryOptions.abcWholeProject = whole;
  SummaryOptions.abcDayRange = !start.isEmpty();
  SummaryOptions.abcStartDay = start;
  SummaryOptions.abcEndDay = end;
  AbcAnalysisList list;
  if (!ComputeAbcAnalysis(list)) return false;
  lines = list.Count();
  total = lines > 0 ? list.Rows().back().runningTotal : 0;
  return true;
}

// A figure of a summary line; an unset one counts 0.
double Figure(double v) { return kv::IsUnsetDouble(v) ? 0 : v; }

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

int Fail(const char* what) {
  std::fprintf(stderr, "summaries: %s\n", what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
  const long movements = argc > 2 ? std::atol(argv[2]) : 1000000;
  if (items < 100 || movements < items) return Fail("give at least 100 items and one movement each");

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  const QString path = CreateBenchProject(tmp, QStringLiteral("SUMBENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");
  auto start = Clock::now();
  if (!BuildData(items, movements)) return Fail("cannot write the data");
  const double buildMs = MsSince(start);

  BareDb bare(path, false);
  if (!bare.Ok()) return Fail("cannot open the bare connection");

  const int year = 2022;
  const auto sameRows = [](long rows) { return rows; };
  const std::string join = " FROM 在庫データ, 販売データ WHERE 在庫データ.品番 = 販売データ.品番";
  const std::string shippedAmount = "SUM(在庫データ.原価 * 販売データ.出庫数)";
  const std::string folder = " AND フォルダＩＤ=3";
  const std::string shipSums =
      "SUM(販売データ.出庫数), SUM(在庫データ.原価*販売データ.出庫数), SUM(販売データ.振込金額), "
      "SUM(販売データ.粗利)";
  const std::string receiptSums = "SUM(入庫履歴.入庫数), SUM(在庫データ.原価*入庫履歴.入庫数)";
  const std::string receiptJoin = " FROM 在庫データ, 入庫履歴 WHERE 在庫データ.品番 = 入庫履歴.品番";
  const std::string theYear = " AND 販売データ.販売日 BETWEEN '2022/01/01' AND '2022/12/31'";
  const std::string june = " BETWEEN '2022/06/01' AND '2022/06/30'";

  // What the computations must add up to, by plain statements without
  // grouping, before anything is timed.
  struct Sum {
    const char* what;
    std::string sql;
    double value = 0;
  };
  // A take-back's 粗利 is its share of its shipment's profit; a
  // stock-taking is no receipt.
  const std::string takeBacks = " AND 入庫履歴.種別 = 1";
  // The stock amount at the end of a day: every item's stock at its 原価,
  // its stock the sum of its rows up to the day, from its stock-taking on
  // when it has one (the first row of its day; an item has one at most).
  const auto stockAmount = [](const std::string& day, const std::string& scope) {
    return "SELECT SUM(在庫データ.原価 * m.q) FROM 在庫データ JOIN (SELECT 品番, 日付 AS d, 入庫数 AS q FROM 入庫履歴 "
           "WHERE 日付 <= '" + day + "' UNION ALL SELECT 品番, 販売日, -出庫数 FROM 販売データ WHERE 販売日 <= '" +
           day + "') m ON m.品番 = 在庫データ.品番 LEFT JOIN (SELECT 品番, 日付 AS cd FROM 入庫履歴 WHERE 種別 = 4 "
           "AND 日付 <= '" + day + "') c ON c.品番 = 在庫データ.品番 WHERE (c.cd IS NULL OR m.d >= c.cd)" + scope;
  };
  // A take-back returns sold pieces on its own date: its pieces (at the
  // item's 原価) come off what was shipped, and it is no receipt.
  const std::string noReceipts = " AND 入庫履歴.種別 NOT IN (1, 4)";
  const auto shippedLess = [&](const std::string& shipped, const std::string& returned, const std::string& shipScope,
                               const std::string& backScope) {
    return "SELECT (SELECT " + shipped + join + shipScope + ") - (SELECT COALESCE(" + returned + ", 0)" +
           receiptJoin + takeBacks + backScope + ")";
  };
  const std::string quantity = "SUM(販売データ.出庫数)", returnedQuantity = "SUM(入庫履歴.入庫数)";
  const std::string returnedAmount = "SUM(在庫データ.原価 * 入庫履歴.入庫数)";
  const std::string backYear = " AND 入庫履歴.日付 BETWEEN '2022/01/01' AND '2022/12/31'";
  std::vector<Sum> sums = {
      {"ABC 在庫金額: total", "SELECT SUM(在庫金額) FROM 在庫データ"},
      {"ABC 出庫金額, one year: total", shippedLess(shippedAmount, returnedAmount, theYear, backYear)},
      {"ABC 粗利(黒字): total", "SELECT (SELECT SUM(販売データ.粗利)" + join + " AND 販売データ.粗利 >= 0) + (SELECT "
                               "COALESCE(SUM(入庫履歴.粗利), 0)" + receiptJoin + takeBacks + " AND 入庫履歴.粗利 <= 0)"},
      {"ABC 出庫金額, one folder: total", shippedLess(shippedAmount, returnedAmount, folder, folder)},
      {"monthly summary, whole project: shipped in the twelve months",
       shippedLess(quantity, returnedQuantity, theYear, backYear)},
      {"monthly summary, whole project: shipped before (carry-over)",
       shippedLess(quantity, returnedQuantity, " AND 販売データ.販売日 < '2022/01/01'",
                   " AND 入庫履歴.日付 < '2022/01/01'")},
      {"monthly summary, one folder: shipped in the twelve months",
       shippedLess(quantity, returnedQuantity, theYear + folder, backYear + folder)},
      {"daily summary: shipped in the month",
       shippedLess(quantity, returnedQuantity, " AND 販売データ.販売日" + june, " AND 入庫履歴.日付" + june)},
      {"daily summary: received in the month",
       "SELECT SUM(入庫履歴.入庫数)" + receiptJoin + noReceipts + " AND 入庫履歴.日付" + june},
      {"monthly summary, whole project: received in the twelve months",
       "SELECT SUM(入庫履歴.入庫数)" + receiptJoin + noReceipts + backYear},
      {"monthly summary, whole project: gross profit in the twelve months",
       "SELECT (SELECT SUM(販売データ.粗利)" + join + theYear + ") + (SELECT COALESCE(SUM(入庫履歴.粗利), 0)" + receiptJoin +
           takeBacks + backYear + ")"},
      {"monthly summary, whole project: stock amount after the carry-over", stockAmount("2021/12/31", "")},
      {"monthly summary, whole project: stock amount after the twelve months", stockAmount("2022/12/31", "")},
      {"monthly summary, one folder: stock amount after the twelve months",
       stockAmount("2022/12/31", " AND 在庫データ.フォルダＩＤ=3")},
      {"daily summary: stock changes of the month",
       "SELECT (" + stockAmount("2022/06/30", "") + ") - (" + stockAmount("2022/05/31", "") + ")"},
  };
  for (Sum& sum : sums) {
    const std::optional<double> v = bare.Number(sum.sql);
    if (!v) return Fail("a plain sum of the checks failed");
    sum.value = *v;
  }
  if (Tampering(Tamper::Result, "1 added to the 出庫数 of one June 2022 shipment after the checks' sums")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 販売データ SET 出庫数=出庫数+1 WHERE rowid=(SELECT MIN(rowid) FROM 販売データ WHERE "
                      "販売日" + june + ")"))
      return 2;
  }

  Results results;
  const auto monthCase = [&](bool whole) {
    const std::string scope = whole ? "" : " AND 在庫データ.フォルダＩＤ=3";
    return std::vector<std::string>{
        "SELECT " + MonthBuckets("販売データ.販売日", year) + " AS p, " + shipSums + join +
            " AND 販売データ.販売日 <= '" + std::to_string(year) + "/12/31'" + scope + " GROUP BY p",
        "SELECT " + MonthBuckets("入庫履歴.日付", year) + " AS p, " + receiptSums + receiptJoin +
            " AND 入庫履歴.日付 <= '" + std::to_string(year) + "/12/31'" + scope + " GROUP BY p"};
  };
  const auto monthSummary = [&](bool whole, long& lines) {
    SummaryOptions.monthSummaryYear = year;
    SummaryOptions.monthSummaryMonth = 0;
    SummaryOptions.cutoffDate = 0;
    SummaryOptions.monthSummaryWholeProject = whole;
    MonthSummaryList list;
    if (!ComputeMonthSummary(list)) return false;
    lines = list.Count();
    results.months = list.Rows();
    return true;
  };

  std::vector<Case> cases = {
      {"ABC 在庫金額, whole project",
       [&](long& lines) { return Abc(0, true, {}, {}, lines, results.abcTotal[0]); },
       {"SELECT 商品名, SUM(在庫金額) FROM 在庫データ GROUP BY 商品名 ORDER BY SUM(在庫金額) DESC"},
       sameRows},
      {"ABC 出庫金額, one year",
       [&](long& lines) {
         return Abc(2, true, QStringLiteral("2022/01/01"), QStringLiteral("2022/12/31"), lines, results.abcTotal[1]);
       },
       {"SELECT 商品名, " + shippedAmount + join + theYear + " GROUP BY 商品名 ORDER BY " + shippedAmount + " DESC"},
       sameRows},
      {"ABC 粗利(黒字), whole project",
       [&](long& lines) { return Abc(5, true, {}, {}, lines, results.abcTotal[2]); },
       {"SELECT 商品名, SUM(販売データ.粗利)" + join +
        " AND 販売データ.粗利 >= 0 GROUP BY 商品名 ORDER BY SUM(販売データ.粗利) DESC"},
       sameRows},
      {"ABC 出庫金額, one folder",
       [&](long& lines) { return Abc(2, false, {}, {}, lines, results.abcTotal[3]); },
       {"SELECT 商品名, " + shippedAmount + join + folder + " GROUP BY 商品名 ORDER BY " +
        shippedAmount + " DESC"},
       sameRows},
      {"monthly summary, whole project", [&](long& lines) { return monthSummary(true, lines); },
       monthCase(true), [](long rows) { return rows / 2; }},
      {"monthly summary, one folder", [&](long& lines) { return monthSummary(false, lines); },
       monthCase(false), [](long rows) { return rows / 2; }},
      {"daily summary, one month",
       [&](long& lines) {
         SummaryOptions.daySummaryYear = year;
         SummaryOptions.daySummaryMonth = 6;
         SummaryOptions.daySummaryWholeProject = true;
         DaySummaryList list;
         if (!ComputeDaySummary(list)) return false;
         lines = list.Count();
         results.days = list.Rows();
         return true;
       },
       {"SELECT 販売データ.販売日, " + shipSums + join + " AND 販売データ.販売日" + june + " GROUP BY 販売データ.販売日",
        "SELECT 入庫履歴.日付, " + receiptSums + receiptJoin + " AND 入庫履歴.日付" + june + " GROUP BY 入庫履歴.日付"},
       [](long) { return 30L; }},
  };
  if (Tampering(Tamper::Baseline, "a statement on a missing table in the first case's baseline"))
    cases.front().baseline.push_back("SELECT * FROM bench_missing_table");

  // The folder scope is the selected folder's.
  StockFolderRecordInit(CurrentFolder);
  CurrentFolder.folderId = 3;

  std::printf("items                         %d\n", items);
  std::printf("movements                     %ld\n", movements);
  std::printf("data build                    %.0f ms\n\n", buildMs);
  std::printf("%-34s %12s %12s %7s %7s\n", "case", "program ms", "bare ms", "ratio", "lines");
  Checks checks("summaries");
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    long lines = -1;
    bool ok = true;
    const double programMs = BestOfTwo([&] { return c.compute(lines); }, ok);
    checks.That(ok, QStringLiteral("%1: the computation failed").arg(QString::fromUtf8(c.name)));
    long rows = -1;
    bool bareOk = true;
    const double bareMs = BestOfTwo(
        [&] {
          rows = RunAll(bare, c.baseline);
          return rows >= 0;
        },
        bareOk);
    if (!bareOk) {
      std::fprintf(stderr, "summaries: a baseline statement of \"%s\" failed (see above); no ratio\n", c.name);
      return 2;
    }
    // The monthly summary lists every period, the baseline only those with
    // rows; with three years of data each period has some.
    checks.Equal(QStringLiteral("%1: lines").arg(QString::fromUtf8(c.name)), static_cast<double>(c.expectedLines(rows)),
                 static_cast<double>(lines));
    std::printf("%-34s %12.1f %12.1f %7.2f %7ld\n", c.name, programMs, bareMs, bareMs > 0 ? programMs / bareMs : 0.0,
                lines);
    if (k == 4 || k == 5) {  // the monthly summaries: the lines' figures
      double twelve = 0, received = 0, profit = 0;
      for (std::size_t i = 1; i < results.months.size(); ++i) {
        twelve += Figure(results.months[i].shippedQuantity);
        received += Figure(results.months[i].receivedQuantity);
        profit += Figure(results.months[i].grossProfit);
      }
      const Sum& sum = sums[k == 4 ? 4 : 6];
      checks.EqualDecimal(QString::fromUtf8(sum.what), sum.value, twelve);
      const bool full = results.months.size() == 13;
      const Sum& stock = sums[k == 4 ? 12 : 13];
      checks.EqualDecimal(QString::fromUtf8(stock.what), stock.value,
                   full ? std::optional<double>(results.months[12].stockAmount) : std::nullopt);
      if (k == 4) {
        checks.EqualDecimal(QString::fromUtf8(sums[5].what), sums[5].value,
                     results.months.empty() ? 0.0 : Figure(results.months[0].shippedQuantity));
        checks.EqualDecimal(QString::fromUtf8(sums[9].what), sums[9].value, received);
        checks.EqualDecimal(QString::fromUtf8(sums[10].what), sums[10].value, profit);
        checks.EqualDecimal(QString::fromUtf8(sums[11].what), sums[11].value,
                     full ? std::optional<double>(results.months[0].stockAmount) : std::nullopt);
      }
    }
  }
  for (int k = 0; k < 4; ++k) checks.EqualDecimal(QString::fromUtf8(sums[k].what), sums[k].value, results.abcTotal[k]);
  double shipped = 0, received = 0, change = 0;
  for (const DaySummaryRow& day : results.days) {
    shipped += Figure(day.shippedQuantity);
    received += Figure(day.receivedQuantity);
    change += Figure(day.stockChange);
  }
  checks.EqualDecimal(QString::fromUtf8(sums[7].what), sums[7].value, shipped);
  checks.EqualDecimal(QString::fromUtf8(sums[8].what), sums[8].value, received);
  checks.EqualDecimal(QString::fromUtf8(sums[14].what), sums[14].value, change);
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  return checks.ExitCode();
}
