// Loading a large project: how long the stock list takes to load with its
// derived totals, compared with a bare read of the rows it needs.
//
//   stock_load [items] [pairs]        (default 100000 items, 5 pairs)
//
// Builds a keyed project database in a temporary folder (with a settings
// file of its own, so the user's settings stay untouched): the given number
// of items, about ten in/out rows per item (receipts, shipments and, on every
// tenth item, a stock-taking row), with the stored totals the program itself
// would write. Then times, in one run:
//   - opening the database,
//   - LoadStockList with sums over the whole project (the items whose
//     stored stock disagrees with the all-items sums, those with a
//     stock-taking row, summed from their own rows),
//   - re-loading one item (ReloadStockItem),
//   - one complete shipment write (serial number, sales row, stored totals),
//   - the baseline: SELECT * FROM each of 在庫データ, 販売データ and 入庫履歴
//     read to the end on a connection of its own through the bare engine,
//   - the load as a user opening the project meets it: a fresh process of
//     this program (`stock_load --fresh load <folder>`) opens the project
//     and runs LoadStockList with sums once, and another one
//     (`--fresh scan <folder>`) runs the bare scan once; `pairs` pairs of
//     them, alternated, with the median of the pairs' ratios, the page
//     faults and the peak resident memory of the processes, and what the
//     load's process keeps after the load beside the list's own size and
//     the freed memory its allocator keeps
//     (STOCK_LOAD_KEEP=1 keeps the project folder for running them alone),
// and prints the peak resident memory of everything after the build.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2: every loaded
// item shows the texts (品番, 商品名, 保管場所, 商品ID, 仕入日) and every
// figure (在庫数, 出庫数, 仕入個数, 在庫金額, 出庫金額, 販売価格, 手数料, 振込金額,
// 出庫経費, 粗利) its generated rows give, each figure also summed over the
// list, to the currency's four decimals (the rule of what the list shows is
// kvbench::ShownInStockList), both in the benchmark's process and in each
// fresh one (which writes what it loaded into a file for the comparison);
// UpdateStockTotals succeeds for 40 untouched items and rewrites none of
// their stored totals (read by a plain statement that must succeed); the
// fresh scan reads the rows the scan read. A bare-scan statement the engine
// refuses, or any step that fails, ends the program with 2 as well.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 販売価格 of the first sales row
// after the data build (one yen of a Σ 販売価格 above a million at 200
// items); =baseline adds a statement on a missing table to the bare scan;
// =plant:<name> makes one of the planted errors (kPlants).

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <unordered_set>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AppEnvironment.h"
#include "BenchSupport.h"
#include "ClsStockDataList.h"
#include "ItemMovementSums.h"
#include "ProjectDatabaseOpen.h"
#include "ProjectRecord.h"
#include "ProjectSchema.h"
#include "SalesDataList.h"
#include "SettingsStore.h"
#include "ShipSummaryList.h"
#include "SqlQuote.h"
#include "SqlStatement.h"
#include "StockItemStore.h"
#include "StockListCheck.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "TSLtabCL.h"
#include "UserPassword.h"
#include "Waresummarylistdef.h"
#include "yxDAODataBase.h"

#include "ProjectData.h"

using kvbench::DayText;
using kvbench::ItemGoodsId;
using kvbench::ItemName;
using kvbench::ItemNumber;
using kvbench::ItemPlace;
using kvbench::ItemTotals;

namespace {

using namespace kvbench;

// ---------------------------------------------------------------- data

// ---------------------------------------------------------------- baseline

// SELECT * FROM each table on a connection of its own, every column of
// every row fetched. Milliseconds, or a negative value on failure.
double BareScan(const QString& path, long& rowsRead) {
  rowsRead = 0;
  BareDb db(path, false);
  if (!db.Ok()) return -1;
  std::vector<const char*> statements = {"SELECT * FROM 在庫データ", "SELECT * FROM 販売データ",
                                         "SELECT * FROM 入庫履歴"};
  if (Tampering(Tamper::Baseline, "a statement on a missing table in the bare scan"))
    statements.push_back("SELECT * FROM bench_missing_table");
  const auto start = Clock::now();
  long bytes = 0;
  bool ok = true;
  for (const char* sql : statements) {
    kv::SqlStatement owned;
    if (!db.Report(owned.Prepare(db.get(), sql), sql)) {
      ok = false;
      break;
    }
    sqlite3_stmt* statement = owned.get();
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      ++rowsRead;
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
          sqlite3_column_text(statement, c);
          bytes += sqlite3_column_bytes(statement, c);
        } else {
          bytes += sqlite3_column_int64(statement, c) & 1;
        }
      }
    }
    ok = db.Report(rc, sql) && ok;
  }
  const double ms = MsSince(start);
  return ok && bytes >= 0 ? ms : -1;
}

// ---------------------------------------------------------------- checks

// The stored totals of an item as one text; none when the query fails or
// finds no row.
std::optional<QString> StoredTotals(const QString& goodsTurn) {
  TSLtabCL table;
  if (!table.LoadQueryW(Db(),
                        QStringLiteral("SELECT 在庫数,出庫数,在庫金額,販売価格,手数料,振込金額,粗利,出庫経費 "
                                       "FROM 在庫データ WHERE 品番=%1")
                            .arg(kv::SqlQuote(goodsTurn)),
                        true) ||
      table.GetRowCount() != 1)
    return std::nullopt;
  QString text;
  for (int c = 1; c <= 8; ++c) text += QString::fromStdString(table.GetCell(1, c)) + QLatin1Char('|');
  return text;
}

struct Spread {
  double mean = 0, max = 0;
};

template <typename F>
Spread TimeEach(const std::vector<int>& items, F f, bool& ok) {
  Spread s;
  for (int i : items) {
    const auto start = Clock::now();
    ok = f(i) && ok;
    const double ms = MsSince(start);
    s.mean += ms / static_cast<double>(items.size());
    s.max = std::max(s.max, ms);
  }
  return s;
}

int Fail(const char* what) { return FailRun("stock_load", QString::fromUtf8(what)); }

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// ---------------------------------------------------------------- fresh processes

// What one fresh process measured.
struct FreshRun {
  double ms = -1;     // the timed step
  double cpuMs = 0;   // its CPU time
  double faults = 0;  // minor page faults during it
  long peakKiB = 0;   // VmHWM at its end
  long startKiB = 0;  // VmRSS before it
  double rows = 0;    // items loaded, or rows the scan read
  long endKiB = 0;    // VmRSS at its end (the list still held)
  long listKiB = 0;   // what the loaded list holds (ListBytes)
  long freeKiB = 0;   // freed memory the allocator keeps in its heap at its end
};

// What a list holds: the pieces of its pool and its texts' data, each held
// text once (texts the records share counted once).
std::size_t ListBytes(const ClsStockDataList& list) {
  std::size_t bytes = list.Memory().HeldBytes();
  std::unordered_set<const void*> seen;
  const auto text = [&](const QString& t) {
    if (t.isEmpty() || !seen.insert(t.constData()).second) return;
    bytes += 16 + (static_cast<std::size_t>(t.capacity()) + 1) * sizeof(QChar);  // the block's header and the text
  };
  for (const auto& [goodsTurn, r] : list.Items()) {
    for (const QString* t : {&r.商品ID, &r.品番, &r.商品名, &r.商品説明, &r.単位, &r.仕入日, &r.初回仕入日, &r.写真１,
                             &r.写真２, &r.写真３, &r.備考, &r.URL, &r.追加１, &r.追加２, &r.追加３, &r.追加４,
                             &r.保管場所, &r.担当者, &r.仕入先})
      text(*t);
  }
  return bytes;
}

// The file a fresh process writes what it loaded into.
QString LoadedItemsFile(const QString& folder) { return QDir(folder).filePath(QStringLiteral("fresh-load.txt")); }

// The child: started as `stock_load --fresh load|scan <folder>`, it does
// what the program does before its first load (the process environment, the
// application object, the project opened), then the one step, and prints
// its figures on one line; a load then writes what it loaded into
// LoadedItemsFile(folder).
int FreshChild(int argc, char** argv) {
  kv::PrepareProcessEnvironment();
  QCoreApplication app(argc, argv);
  kv::ResetNumericLocale();
  const bool load = std::strcmp(argv[2], "load") == 0;
  const QString path = OpenBenchProject(QString::fromLocal8Bit(argv[3]), QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail("fresh process: cannot open the project database");
  if (!load) CloseProjectDatabase();  // the scan reads on a connection of its own
  FreshRun run;
  run.startKiB = StatusKiB("VmRSS");
  const long faults = MinorFaults();
  const double cpu = CpuMs();
  long rows = 0;
  ClsStockDataList list;
  if (load) {
    const auto start = Clock::now();
    if (!LoadStockList(list, QStringLiteral("SELECT * FROM 在庫データ"), true)) return Fail("LoadStockList failed");
    run.ms = MsSince(start);
    rows = list.Count();
  } else {
    run.ms = BareScan(path, rows);
    if (run.ms < 0) return Fail("fresh process: the bare scan failed");
  }
  run.cpuMs = CpuMs() - cpu;
  run.faults = static_cast<double>(MinorFaults() - faults);
  run.peakKiB = StatusKiB("VmHWM");
  run.endKiB = StatusKiB("VmRSS");
  run.listKiB = static_cast<long>(ListBytes(list) / 1024);
  run.freeKiB = static_cast<long>(mallinfo2().fordblks / 1024);
  if (load && !WriteLoadedItems(list, LoadedItemsFile(QString::fromLocal8Bit(argv[3]))))
    return Fail("fresh process: cannot write what it loaded");
  std::printf("%.3f %.3f %.0f %ld %ld %ld %ld %ld %ld\n", run.ms, run.cpuMs, run.faults, run.peakKiB, run.startKiB,
              rows, run.endKiB, run.listKiB, run.freeKiB);
  return 0;
}

// Runs this program as a fresh child for `what` on the project in `folder`.
bool RunFresh(const char* what, const QString& folder, FreshRun& run) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--fresh"), QString::fromLatin1(what), folder});
  if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    return false;
  return std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %lf %ld %ld %lf %ld %ld %ld", &run.ms,
                     &run.cpuMs, &run.faults, &run.peakKiB, &run.startKiB, &run.rows, &run.endKiB, &run.listKiB,
                     &run.freeKiB) == 9;
}

// The errors planted on purpose, one for each figure and text the checks
// compare (BenchSupport.h): what each changes in the project after the data
// build, and what the failure line of its check holds ("a|b": a line for
// each).
const std::vector<Plant> kPlants = {
    {"出庫数 of a sales row", "出庫数"},
    {"販売価格 of a sales row", "販売価格"},
    {"手数料 of a sales row", "手数料"},
    {"振込金額 of a sales row", "振込金額"},
    {"出庫経費 of a sales row", "出庫経費"},
    {"粗利 of a sales row", "粗利"},
    {"入庫数 of a receipt", "仕入個数"},
    {"count of a stock-taking", "在庫数"},
    {"原価 of an item", "在庫金額|出庫金額"},
    {"品番 of an item", "not loaded"},
    {"商品名 of an item", "商品名"},
    {"保管場所 of an item", "保管場所"},
    {"商品ID of an item", "商品ID"},
    {"仕入日 of an item", "仕入日"},
    {"an item deleted", "items loaded"},
    {"出庫経費 of a shipment the benchmark writes", "出庫経費"},
    {"stored 出庫経費 of an untouched item", "rewrote"},
    {"a receipt of no item before the fresh scans", "rows read by a fresh scan"},
};

// The plants of the project's rows, made after the data build on the
// closed file; false when a statement failed.
bool PlantInData(Plants& plants, const QString& path) {
  // Item B0000001 has no stock-taking: each of its sums counts every row.
  const char* const firstSale = " WHERE rowid=(SELECT MIN(rowid) FROM 販売データ WHERE 品番='B0000001')";
  const std::vector<PlantStatement> changes = {
      {"出庫数 of a sales row", std::string("UPDATE 販売データ SET 出庫数=出庫数+1") + firstSale},
      {"販売価格 of a sales row", std::string("UPDATE 販売データ SET 販売価格=販売価格+1") + firstSale},
      {"手数料 of a sales row", std::string("UPDATE 販売データ SET 手数料=手数料+1") + firstSale},
      {"振込金額 of a sales row", std::string("UPDATE 販売データ SET 振込金額=振込金額+1") + firstSale},
      {"出庫経費 of a sales row", std::string("UPDATE 販売データ SET 出庫経費=出庫経費+1") + firstSale},
      {"粗利 of a sales row", std::string("UPDATE 販売データ SET 粗利=粗利+1") + firstSale},
      {"入庫数 of a receipt",
       "UPDATE 入庫履歴 SET 入庫数=入庫数+1 WHERE rowid=(SELECT MIN(rowid) FROM 入庫履歴 WHERE 種別=0 AND 品番='B0000001')"},
      {"count of a stock-taking", "UPDATE 入庫履歴 SET 入庫数=入庫数+1 WHERE rowid=(SELECT MIN(rowid) FROM 入庫履歴 WHERE 種別=4)"},
      {"原価 of an item", "UPDATE 在庫データ SET 原価=原価+1 WHERE 品番='B0000002'"},
      {"品番 of an item", "UPDATE 在庫データ SET 品番='B0000008X' WHERE 品番='B0000008'"},
      {"商品名 of an item", "UPDATE 在庫データ SET 商品名=商品名||'X' WHERE 品番='B0000004'"},
      {"保管場所 of an item", "UPDATE 在庫データ SET 保管場所=保管場所||'X' WHERE 品番='B0000004'"},
      {"商品ID of an item", "UPDATE 在庫データ SET 商品ID=商品ID||'X' WHERE 品番='B0000004'"},
      {"仕入日 of an item", "UPDATE 在庫データ SET 仕入日='2019/12/31' WHERE 品番='B0000004'"},
      {"an item deleted", "DELETE FROM 在庫データ WHERE 品番='B0000006'"},
      {"出庫経費 of a shipment the benchmark writes",
       "CREATE TRIGGER bench_plant AFTER INSERT ON 販売データ WHEN NEW.出庫先='ベンチ取引先' BEGIN UPDATE 販売データ SET "
       "出庫経費=出庫経費+1 WHERE rowid=NEW.rowid; END"},
      // Item 5 is the first of the untouched items whose totals are
      // recomputed: its stored 出庫経費 is not shown, only rewritten.
      {"stored 出庫経費 of an untouched item", "UPDATE 在庫データ SET 出庫経費=COALESCE(出庫経費,0)+1 WHERE 品番='B0000005'"},
  };
  return MakeAskedPlant(plants, path, changes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--fresh") == 0) return FreshChild(argc, argv);
  QCoreApplication app(argc, argv);
  Plants plants("stock_load", kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  NumberArguments arguments("stock_load", {{"items", 100000, 10, 10000000}, {"pairs", 5, 1, 99}});
  if (!arguments.Read(argc, argv)) return 2;
  const int items = static_cast<int>(arguments[0]);
  const int pairs = static_cast<int>(arguments[1]);

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  // For profiling the fresh processes on their own: the folder stays.
  if (qEnvironmentVariableIsSet("STOCK_LOAD_KEEP")) {
    tmp.setAutoRemove(false);
    std::printf("project folder kept: %s\n", qPrintable(tmp.path()));
  }
  // The data: a current, keyed file from the project template.
  const QString path = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");
  std::vector<ItemTotals> totals;
  auto start = Clock::now();
  if (!kvbench::BuildProjectData(items, totals)) return Fail("cannot write the data");
  const double buildMs = MsSince(start);
  CloseProjectDatabase();
  if (Tampering(Tamper::Result, "1 added to the 販売価格 of the first sales row after the data build")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 販売データ SET 販売価格=販売価格+1 WHERE rowid=(SELECT MIN(rowid) FROM 販売データ)"))
      return Fail("cannot make the result wrong");
  }
  if (!PlantInData(plants, path)) return Fail("cannot make the plant");
  long stockTakingItems = 0, recomputed = 0;
  for (const ItemTotals& t : totals) {
    stockTakingItems += t.stockTaking;
    // Summed from their own rows: the items with a stock-taking, and those
    // whose stored stock the all-items sums do not give.
    recomputed += t.stockTaking || t.quickStock != t.stock;
  }
  Checks checks("stock_load");

  const long baseKiB = StatusKiB("VmRSS");
  const bool peakReset = ResetPeakMemory();

  long rowsRead = 0;
  const double scanBefore = BareScan(path, rowsRead);
  if (scanBefore < 0) return Fail("the bare scan failed");

  start = Clock::now();
  if (!OpenProjectDatabase(path)) return Fail("cannot open the project database");
  const double openMs = MsSince(start);

  start = Clock::now();
  const double loadCpuStart = CpuMs();
  const long loadFaultsStart = MinorFaults();
  if (!LoadStockList(GlobalStockList, QStringLiteral("SELECT * FROM 在庫データ"), true))
    return Fail("LoadStockList failed");
  const double loadMs = MsSince(start);
  const double loadCpuMs = CpuMs() - loadCpuStart;
  const long loadFaults = MinorFaults() - loadFaultsStart;
  const long loadedKiB = StatusKiB("VmRSS");
  const long loadPeakKiB = StatusKiB("VmHWM");

  // The texts and totals the load gave must be those the generated rows
  // give.
  checks.Equal(QStringLiteral("items loaded"), items, GlobalStockList.Count());
  CheckLoadedList(checks, QStringLiteral("the loaded list"), totals, GlobalStockList);

  // Twenty single items, every other one with a stock-taking row.
  std::vector<int> sample;
  for (int k = 0; k < 20; ++k) sample.push_back((k * (items / 20) + (k % 2 ? 7 : 0)) % items);
  bool ok = true;
  const Spread reload = TimeEach(
      sample, [](int i) { return ReloadStockItem(GlobalStockList, ItemNumber(i), true); }, ok);
  if (!ok) return Fail("ReloadStockItem failed");

  // One shipment as the shipping window writes it: the serial number, the
  // sales row and the item's stored totals in one transaction.
  std::vector<int> shipped;
  for (int i : sample) shipped.push_back((i + 3) % items);
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  const Spread shipment = TimeEach(
      shipped,
      [&](int i) {
        const StockRecord* item = GlobalStockList.FindItem(ItemNumber(i));
        if (!item || !Db().BeginTrans()) return false;
        SalesDataRecord row;
        SalesDataRecordInitGoodsTurn(row, item->品番);
        row.通し番号 = NextSerialNumber();
        row.種別 = 2;
        row.出庫数 = 1;
        row.販売価格 = 1200;
        row.手数料 = 120;
        row.振込金額 = 1080;
        row.出庫経費 = 80;
        row.粗利 = 1000 - item->原価;
        row.販売日 = today;
        row.時刻 = QStringLiteral("153000");
        row.出庫先 = QStringLiteral("ベンチ取引先");
        const bool written = row.通し番号 > 0 && GlobalSalesDataList.Add(row, false) &&
                             UpdateStockTotals(*item, false);
        if (!written) {
          Db().Rollback();
          return false;
        }
        return Db().CommitTrans();
      },
      ok);
  if (!ok) return Fail("the shipment write failed");
  // What those shipments add to the items' totals: the fresh processes
  // below load them.
  for (int i : shipped) {
    ItemTotals& t = totals[static_cast<std::size_t>(i)];
    t.stock -= 1;
    t.quickStock -= 1;
    t.shipped += 1;
    t.allShipped += 1;
    t.anyShipment = true;
    t.price += 1200;
    t.fee += 120;
    t.transfer += 1080;
    t.expense += 80;
    t.profit += 1000 - t.cost;
  }

  // The generated totals are what the program writes: recomputing items
  // that were not touched above changes nothing.
  int rewritten = 0;
  for (int k = 0; k < 40; ++k) {
    const int i = (k * (items / 40) + 5 + (k % 2 ? 5 : 0)) % items;
    const QString goodsTurn = ItemNumber(i);
    const std::optional<QString> before = StoredTotals(goodsTurn);
    StockRecord record;
    StockRecordInitGoodsTurn(record, goodsTurn);
    const bool updated = UpdateStockTotals(record, true);
    const std::optional<QString> after = StoredTotals(goodsTurn);
    checks.That(updated, QStringLiteral("UPDATE of the stored totals of %1 failed").arg(goodsTurn));
    checks.That(before && after, QStringLiteral("the stored totals of %1 could not be read").arg(goodsTurn));
    if (before && after && *before != *after) ++rewritten;
  }
  checks.That(rewritten == 0, QStringLiteral("recomputing 40 untouched items rewrote the stored totals of %1")
                                  .arg(rewritten));
  CloseProjectDatabase();

  long rowsAfter = 0;
  const double scanAfter = BareScan(path, rowsAfter);
  if (scanAfter < 0) return Fail("the bare scan failed");
  const double scanMs = std::min(scanBefore, scanAfter);
  const long peakKiB = StatusKiB("VmHWM");
  if (plants.Asked("a receipt of no item before the fresh scans")) {
    BareDb project(path, true);
    if (!project.Exec("INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,種別,通し番号) VALUES "
                      "('{BENCH-PLANT}','NO-SUCH-ITEM',1,'2020/01/01','090000',0,0)"))
      return Fail("cannot make the plant");
  }

  // The load and the scan in fresh processes, alternated.
  std::vector<FreshRun> freshLoads, freshScans;
  std::vector<double> ratios;
  for (int k = 0; k < pairs; ++k) {
    FreshRun load, scan;
    if (!RunFresh("load", tmp.path(), load) || !RunFresh("scan", tmp.path(), scan))
      return Fail("a fresh process failed");
    checks.Equal(QStringLiteral("items loaded by a fresh process"), items, load.rows);
    std::map<QString, Shown> loaded;
    if (!ReadLoadedItems(LoadedItemsFile(tmp.path()), loaded)) return Fail("what a fresh process loaded cannot be read");
    CheckLoadedItems(checks, QStringLiteral("the list of fresh process %1").arg(k + 1), totals,
                     [&](const QString& goodsTurn) {
                       const auto it = loaded.find(goodsTurn);
                       return it == loaded.end() ? std::nullopt : std::optional<Shown>(it->second);
                     });
    checks.Equal(QStringLiteral("rows read by a fresh scan"), static_cast<double>(rowsAfter), scan.rows);
    freshLoads.push_back(load);
    freshScans.push_back(scan);
    ratios.push_back(load.ms / scan.ms);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  };
  const auto field = [&](const std::vector<FreshRun>& runs, double FreshRun::*member) {
    std::vector<double> v;
    for (const FreshRun& r : runs) v.push_back(r.*member);
    return median(v);
  };
  const auto list = [](const std::vector<FreshRun>& runs) {
    QStringList texts;
    for (const FreshRun& r : runs) texts << QString::number(r.ms, 'f', 0);
    return texts.join(QStringLiteral(", "));
  };
  QStringList ratioTexts;
  for (double r : ratios) ratioTexts << QString::number(r, 'f', 2);
  const FreshRun& lastLoad = freshLoads.back();

  std::printf("items                         %d\n", items);
  std::printf("rows read by the bare scan    %ld (在庫データ + 販売データ + 入庫履歴)\n", rowsRead);
  std::printf("items with a stock-taking row %ld, recomputed by the load %ld\n", stockTakingItems,
              recomputed);
  std::printf("data build                    %.0f ms\n", buildMs);
  std::printf("open database                 %.1f ms\n", openMs);
  std::printf("LoadStockList with sums       %.1f ms (CPU %.1f ms), %ld page faults\n", loadMs, loadCpuMs,
              loadFaults);
  std::printf("bare scan, best of 2          %.1f ms (%.1f and %.1f)\n", scanMs, scanBefore,
              scanAfter);
  std::printf("ratio LoadStockList / scan    %.2f\n", loadMs / scanMs);
  std::printf("fresh process: LoadStockList  median %.1f ms (%s; CPU median %.1f ms), page faults median %.0f, "
              "peak %ld KiB (%+ld over its start), after the load %+ld KiB over its start (the list %ld KiB; "
              "freed memory the allocator keeps %ld KiB)\n",
              field(freshLoads, &FreshRun::ms), qPrintable(list(freshLoads)), field(freshLoads, &FreshRun::cpuMs),
              field(freshLoads, &FreshRun::faults), lastLoad.peakKiB, lastLoad.peakKiB - lastLoad.startKiB,
              lastLoad.endKiB - lastLoad.startKiB, lastLoad.listKiB, lastLoad.freeKiB);
  std::printf("fresh process: bare scan      median %.1f ms (%s; CPU median %.1f ms), page faults median %.0f\n",
              field(freshScans, &FreshRun::ms), qPrintable(list(freshScans)), field(freshScans, &FreshRun::cpuMs),
              field(freshScans, &FreshRun::faults));
  std::printf("ratio fresh load / fresh scan median %.2f of %d alternated pairs (%s)\n", median(ratios), pairs,
              qPrintable(ratioTexts.join(QStringLiteral(", "))));
  std::printf("ReloadStockItem               %.2f ms mean, %.2f ms max (%zu items)\n", reload.mean,
              reload.max, sample.size());
  std::printf("shipment write                %.2f ms mean, %.2f ms max (%zu shipments)\n",
              shipment.mean, shipment.max, shipped.size());
  std::printf("resident before open          %ld KiB\n", baseKiB);
  std::printf("resident after the load       %ld KiB (peak so far %ld KiB)\n", loadedKiB,
              loadPeakKiB);
  std::printf("peak resident (VmHWM)         %ld KiB%s\n", peakKiB,
              peakReset ? "" : " (includes the data build: the peak could not be reset)");
  std::printf("stored totals rewritten       %d of 40\n", rewritten);
  std::printf("checks                        %s\n", checks.Failed() ? "FAILED" : "all held");
  kv::SetSettingsFilePath(QString());
  if (plants.Missed()) return Fail("the plant asked for was never made");
  return checks.ExitCode();
}
