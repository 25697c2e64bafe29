// The summaries on a large project: the ABC analysis, the monthly and the
// daily summary, each against a hand-written statement on the bare engine.
//
//   summaries [items] [movements]        (default 100000 and 1000000)
//
// Builds a keyed project database in a temporary folder (with a settings
// file of its own): the given number of items under about 5,000 goods names
// in 20 folders and the trash, and about 60 % shipments and 40 % receipts
// (every tenth item's first receipt a stock-taking row) spread over three
// years, with decimal quantities and costs and some negative 粗利. Then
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
// figures add up to the sums of a plain statement (no grouping) on the bare
// engine, taken right after the data build in whole hundredths (every
// generated value has two decimals), to the currency's four decimals: the
// ABC lines' total; the monthly summary's quantities and amounts (shipped,
// received, 振込金額, 粗利) of the year, the carry-over's shipped quantity
// and amount, and one folder's shipped quantity and amount of the year; the
// daily summary's quantities and amounts of the month. A baseline
// statement the engine refuses, or any step that fails, ends the program
// with 2 as well.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 振込金額 of one June 2022
// shipment after those sums were taken (one yen of the year's Σ 振込金額,
// above a million at 100 items and 10,000 movements); =baseline adds a
// statement on a missing table to the first case's baseline.

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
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
                                       "通し番号,仕入,原価)"),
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
        const QString day = kv::SqlQuote(Day(pick(0, kDays - 1)));
        const QString id = kv::SqlQuote(RowId(++rowId));
        ++serial;
        if (m == 0 || pick(0, 9) < 4) {
          const bool counted = m == 0 && i % 10 == 0;
          const double quantity = pick(100, 3000) / 100.0;
          receipts.Add(id + QLatin1Char(',') + goodsTurn + QStringLiteral(",'仕入先A',") +
                       Decimal(quantity) + QLatin1Char(',') + day + QStringLiteral(",'090000',") +
                       Num(counted ? 4 : 0) + QLatin1Char(',') + Num(serial) + QLatin1Char(',') +
                       Decimal(cost) + QLatin1Char(',') + Decimal(cost));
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

// The figures of summary lines (monthly or daily) added up.
struct LineSums {
  double shippedQuantity = 0, shippedAmount = 0, transferAmount = 0, grossProfit = 0, receivedQuantity = 0,
         receivedAmount = 0;
};
template <class Line>
LineSums AddUp(const std::vector<Line>& lines, std::size_t first) {
  LineSums sums;
  for (std::size_t i = first; i < lines.size(); ++i) {
    const Line& line = lines[i];
    sums.shippedQuantity += Figure(line.shippedQuantity);
    sums.shippedAmount += Figure(line.shippedAmount);
    sums.transferAmount += Figure(line.transferAmount);
    sums.grossProfit += Figure(line.grossProfit);
    sums.receivedQuantity += Figure(line.receivedQuantity);
    sums.receivedAmount += Figure(line.receivedAmount);
  }
  return sums;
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

// A column's value in whole hundredths, as a plain statement sums it
// exactly.
std::string Hundredths(const std::string& column) { return "CAST(ROUND(" + column + "*100) AS INTEGER)"; }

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
  // grouping, before anything is timed: whole hundredths of each value, or
  // of both factors of a product, summed exactly.
  struct Sum {
    const char* what;
    std::string sql;
    double scale;  // what the statement's whole number is to be divided by
    double value = 0;
  };
  const auto quantity = [](const std::string& column) { return "SELECT SUM(" + Hundredths(column) + ")"; };
  const std::string shipped = quantity("販売データ.出庫数"), received = quantity("入庫履歴.入庫数");
  const std::string shippedValue = "SELECT SUM(" + Hundredths("在庫データ.原価") + "*" + Hundredths("販売データ.出庫数") + ")";
  const std::string receivedValue = "SELECT SUM(" + Hundredths("在庫データ.原価") + "*" + Hundredths("入庫履歴.入庫数") + ")";
  const std::string transfer = quantity("販売データ.振込金額"), profit = quantity("販売データ.粗利");
  const std::string receiptInYear = receiptJoin + " AND 入庫履歴.日付 BETWEEN '2022/01/01' AND '2022/12/31'";
  const std::string before = join + " AND 販売データ.販売日 < '2022/01/01'";
  std::vector<Sum> sums = {
      {"ABC 在庫金額: total", quantity("在庫金額") + " FROM 在庫データ", 100},
      {"ABC 出庫金額, one year: total", shippedValue + join + theYear, 10000},
      {"ABC 粗利(黒字): total", profit + join + " AND 販売データ.粗利 >= 0", 100},
      {"ABC 出庫金額, one folder: total", shippedValue + join + folder, 10000},
      {"monthly summary, whole project: shipped in the twelve months", shipped + join + theYear, 100},
      {"monthly summary, whole project: shipped amount in the twelve months", shippedValue + join + theYear, 10000},
      {"monthly summary, whole project: 振込金額 in the twelve months", transfer + join + theYear, 100},
      {"monthly summary, whole project: 粗利 in the twelve months", profit + join + theYear, 100},
      {"monthly summary, whole project: received in the twelve months", received + receiptInYear, 100},
      {"monthly summary, whole project: received amount in the twelve months", receivedValue + receiptInYear, 10000},
      {"monthly summary, whole project: shipped before (carry-over)", shipped + before, 100},
      {"monthly summary, whole project: shipped amount before (carry-over)", shippedValue + before, 10000},
      {"monthly summary, one folder: shipped in the twelve months", shipped + join + theYear + folder, 100},
      {"monthly summary, one folder: shipped amount in the twelve months", shippedValue + join + theYear + folder,
       10000},
      {"daily summary: shipped in the month", shipped + join + " AND 販売データ.販売日" + june, 100},
      {"daily summary: shipped amount in the month", shippedValue + join + " AND 販売データ.販売日" + june, 10000},
      {"daily summary: 振込金額 in the month", transfer + join + " AND 販売データ.販売日" + june, 100},
      {"daily summary: 粗利 in the month", profit + join + " AND 販売データ.販売日" + june, 100},
      {"daily summary: received in the month", received + receiptJoin + " AND 入庫履歴.日付" + june, 100},
      {"daily summary: received amount in the month", receivedValue + receiptJoin + " AND 入庫履歴.日付" + june,
       10000},
  };
  for (Sum& sum : sums) {
    const std::optional<double> v = bare.Number(sum.sql);
    if (!v) return Fail("a plain sum of the checks failed");
    sum.value = *v / sum.scale;
  }
  const auto sumOf = [&](const char* what) -> const Sum& {
    for (const Sum& sum : sums)
      if (std::string(sum.what) == what) return sum;
    std::abort();  // a name written wrong below
  };
  Checks checks("summaries");
  const auto check = [&](const std::string& what, double got) {
    checks.EqualDecimal(QString::fromStdString(what), sumOf(what.c_str()).value, got);
  };
  // The six figures of summary lines, each against its sum "<lines>: <figure> in <period>".
  const auto checkLines = [&](const std::string& lines, const std::string& period, const LineSums& sums) {
    const std::pair<const char*, double> figures[] = {
        {"shipped", sums.shippedQuantity},   {"shipped amount", sums.shippedAmount},
        {"振込金額", sums.transferAmount},   {"粗利", sums.grossProfit},
        {"received", sums.receivedQuantity}, {"received amount", sums.receivedAmount}};
    for (const auto& [figure, got] : figures) check(lines + ": " + figure + " in " + period, got);
  };
  if (Tampering(Tamper::Result, "1 added to the 振込金額 of one June 2022 shipment after the checks' sums")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 販売データ SET 振込金額=振込金額+1 WHERE rowid=(SELECT MIN(rowid) FROM 販売データ WHERE "
                      "販売日" + june + ")"))
      return Fail("cannot make the result wrong");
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
    if (!bareOk)
      return FailRun("summaries",
                     QStringLiteral("a baseline statement of \"%1\" failed (see above); no ratio").arg(QString::fromUtf8(c.name)));
    // The monthly summary lists every period, the baseline only those with
    // rows; with three years of data each period has some.
    checks.Equal(QStringLiteral("%1: lines").arg(QString::fromUtf8(c.name)), static_cast<double>(c.expectedLines(rows)),
                 static_cast<double>(lines));
    std::printf("%-34s %12.1f %12.1f %7.2f %7ld\n", c.name, programMs, bareMs, bareMs > 0 ? programMs / bareMs : 0.0,
                lines);
    if (k == 4 || k == 5) {  // the monthly summaries: the lines' figures
      const LineSums year = AddUp(results.months, 1);  // line 0 is the carry-over
      if (k == 4) {
        checkLines("monthly summary, whole project", "the twelve months", year);
        const MonthSummaryRow carried = results.months.empty() ? MonthSummaryRow() : results.months[0];
        check("monthly summary, whole project: shipped before (carry-over)", Figure(carried.shippedQuantity));
        check("monthly summary, whole project: shipped amount before (carry-over)", Figure(carried.shippedAmount));
      } else {
        check("monthly summary, one folder: shipped in the twelve months", year.shippedQuantity);
        check("monthly summary, one folder: shipped amount in the twelve months", year.shippedAmount);
      }
    }
  }
  check("ABC 在庫金額: total", results.abcTotal[0]);
  check("ABC 出庫金額, one year: total", results.abcTotal[1]);
  check("ABC 粗利(黒字): total", results.abcTotal[2]);
  check("ABC 出庫金額, one folder: total", results.abcTotal[3]);
  checkLines("daily summary", "the month", AddUp(results.days, 0));
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  return checks.ExitCode();
}
