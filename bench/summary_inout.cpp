// The summary window's in/out list on a large project: how the data work
// after the two history queries compares with the queries themselves.
//
//   summary_inout [items]    (default 100000; ten movements per item)
//
// Builds a keyed project database in a temporary folder (with a settings
// file of its own): the given number of items with five receipts and five
// shipments each, one item in a hundred (one the name condition would keep) in the trash folder, every other
// item's goods name holding "箱". Then times, in one run:
//   - the two history queries over the whole project (SalesDataList::Query,
//     WarehousingHistoryList::Query in folder mode),
//   - BuildMovementRows for all items,
//   - the trash set and the removal walk with the goods-name condition "箱"
//     (which keeps about half the rows),
//   - the grid fill (FillMovementGrid) of the in/out list of all items over
//     the kept rows, and of one item's in/out grid over the first 10,000 of
//     them (a long history), each with the memory it adds,
//   - after all of that is dropped, the whole display as the kind button
//     runs it (TSummaryForm, offscreen) with the peak resident memory over
//     what was resident before the window opened.
// Peak memory is VmHWM, reset after the data build and before each grid fill
// and the window.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2, against the
// generated rows: the queries read five receipts and five shipments per
// item and BuildMovementRows makes a row of each; the walk keeps exactly the
// rows of the untrashed items whose name holds "箱", and their 振込金額 add
// up to what those items' shipments were given, to the currency's four
// decimals; the window shows as many rows, each one a generated row with
// every figure and text it was given (品番, 商品名, 日付, 時刻, 入庫数 or
// 出庫数, 原価, 振込金額, 粗利, 仕入先 or 出庫先) and the item's running stock
// after it, with the same Σ 振込金額. Any step that fails ends the program
// with 2 as well.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 振込金額 of one shipment of item
// S0000000 (a "箱" item) after the data build: one yen of a Σ above a
// million at 100 items; =plant:<name> makes one of the planted errors
// (kPlants).

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "BenchSupport.h"
#include "Kvdatabasedef.h"
#include "Kvsetsdef.h"
#include "ProjectRecord.h"
#include "ProjectSchema.h"
#include "SalesDataList.h"
#include "SettingsStore.h"
#include "Shipmentdisplistdef.h"
#include "SqlQuote.h"
#include "StockRegistration.h"
#include "Stockfolderdef.h"
#include "Summaryoptiondef.h"
#include "TBaseEdit.h"
#include "WarehousingHistoryList.h"
#include "XyxGrid.h"
#include "summary/SummaryFrm.h"
#include "summary/SummaryInOutList.h"
#include "yxDAODataBase.h"

namespace {

using namespace kvbench;

// Rows of the one-item grid: a long history.
constexpr int kHistoryRows = 10000;

int Fail(const char* what) { return FailRun("summary_inout", QString::fromUtf8(what)); }

QString ItemNumber(int i) { return QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')); }

// The 振込金額 of shipment m of item i: whole yen, about 5,000.
long Transfer(int i, int m) { return 4800 + (i * 5 + m) % 400; }

bool BuildProjectData(int items) {
  bool ok = Db().BeginTrans();
  long id = 0;
  {
    BulkInsert stock(QStringLiteral("INSERT INTO 在庫データ (品番,商品名,原価,フォルダＩＤ,保管場所)"), &ok);
    BulkInsert receipts(QStringLiteral("INSERT INTO 入庫履歴 (ID,品番,入庫先,入庫数,日付,時刻,種別)"), &ok);
    BulkInsert sales(QStringLiteral("INSERT INTO 販売データ (ID,品番,出庫数,販売日,時刻,出庫先,種別,振込金額,粗利)"),
                     &ok);
    for (int i = 0; i < items && ok; ++i) {
      const QString turn = kv::SqlQuote(ItemNumber(i));
      const int folder = i % 100 == 98 ? TRASH_FOLDER_ID : 2 + i % 5;
      const QString name = i % 2 ? QStringLiteral("紙袋%1").arg(i) : QStringLiteral("段ボール箱%1").arg(i);
      stock.Add(turn + QLatin1Char(',') + kv::SqlQuote(name) + QStringLiteral(",100,") + QString::number(folder) +
                QStringLiteral(",'棚'"));
      for (int m = 0; m < 5; ++m) {
        const QString date = kv::SqlQuote(QDate(2020, 1, 1).addDays((i + m * 37) % 1500).toString("yyyy/MM/dd"));
        receipts.Add(kv::SqlQuote(QStringLiteral("R%1").arg(++id)) + QLatin1Char(',') + turn +
                     QStringLiteral(",'仕入先',10,") + date + QStringLiteral(",'090000',0"));
        sales.Add(kv::SqlQuote(QStringLiteral("S%1").arg(++id)) + QLatin1Char(',') + turn + QStringLiteral(",2,") +
                  date + QStringLiteral(",'150000','東京',2,") + QString::number(Transfer(i, m)) +
                  QStringLiteral(",100"));
      }
    }
  }
  return ok && Db().CommitTrans();
}

// Row m of item i as generated: its receipt (R) or its shipment (S), with
// its running stock after it in the item's in/out order (by date, then time
// of day: the receipts of 10 come at 09:00, the shipments of 2 at 15:00).
struct Generated {
  QString item, name, date, time, partner;
  bool shipment = false;
  double quantity = 0, transfer = 0, profit = 0, stock = 0;
};

std::map<QString, Generated> GeneratedRows(int items) {
  std::map<QString, Generated> rows;
  long id = 0;
  for (int i = 0; i < items; ++i) {
    std::vector<Generated*> ofItem;
    for (int m = 0; m < 5; ++m) {
      const QString date = QDate(2020, 1, 1).addDays((i + m * 37) % 1500).toString("yyyy/MM/dd");
      const QString name = i % 2 ? QStringLiteral("紙袋%1").arg(i) : QStringLiteral("段ボール箱%1").arg(i);
      Generated& r = rows[QStringLiteral("R%1").arg(++id)];
      r = {ItemNumber(i), name, date, QStringLiteral("090000"), QStringLiteral("仕入先"), false, 10};
      Generated& s = rows[QStringLiteral("S%1").arg(++id)];
      s = {ItemNumber(i), name, date, QStringLiteral("150000"), QStringLiteral("東京"), true, 2,
           static_cast<double>(Transfer(i, m)), 100};
      ofItem.push_back(&r);
      ofItem.push_back(&s);
    }
    std::stable_sort(ofItem.begin(), ofItem.end(), [](const Generated* a, const Generated* b) {
      return a->date != b->date ? a->date < b->date : a->time < b->time;
    });
    double stock = 0;
    for (Generated* g : ofItem) g->stock = stock += g->shipment ? -g->quantity : g->quantity;
  }
  return rows;
}

// The rows the window shows against the generated ones, by their IDs: one
// failure line for each figure or text that is wrong in any row.
void CheckShownRows(Checks& checks, const std::vector<MovementRow>& rows, const std::map<QString, Generated>& generated) {
  const char* const names[] = {"行", "品番", "商品名", "日付", "時刻", "入庫数", "出庫数", "原価", "振込金額", "粗利",
                               "仕入先/出庫先", "在庫数"};
  constexpr int kNames = static_cast<int>(std::size(names));
  int wrong[kNames] = {};
  QString first[kNames];
  std::set<QString> seen;
  const auto same = [](double shown, std::optional<double> want) {
    return TenThousandths(kv::IsUnsetDouble(shown) ? std::nullopt : std::optional<double>(shown)) == TenThousandths(want);
  };
  for (const MovementRow& row : rows) {
    const auto it = generated.find(row.ID);
    if (it == generated.end() || !seen.insert(row.ID).second) {
      if (wrong[0]++ == 0) first[0] = row.ID;
      continue;
    }
    const Generated& g = it->second;
    const bool ok[kNames] = {
        true,
        row.品番 == g.item,
        row.商品名 == g.name,
        row.日付 == g.date,
        row.時刻 == g.time,
        same(row.入庫数, g.shipment ? std::nullopt : std::optional<double>(g.quantity)),
        same(row.出庫数, g.shipment ? std::optional<double>(g.quantity) : std::nullopt),
        same(row.原価, 100.0),
        same(row.振込金額, g.shipment ? std::optional<double>(g.transfer) : std::nullopt),
        same(row.粗利, g.shipment ? std::optional<double>(g.profit) : std::nullopt),
        (g.shipment ? row.出庫先 : row.仕入先) == g.partner,
        same(row.在庫数, g.stock),
    };
    for (int k = 1; k < kNames; ++k)
      if (!ok[k] && wrong[k]++ == 0) first[k] = row.ID;
  }
  for (int k = 0; k < kNames; ++k)
    checks.That(wrong[k] == 0, QStringLiteral("%1 of %2 rows the window shows other than generated: %3 (the first %4)")
                                   .arg(QString::number(wrong[k]), QString::number(rows.size()),
                                        QString::fromUtf8(names[k]), first[k]));
}

const std::vector<Plant> kPlants = {
    {"振込金額 of a shipment", "振込金額"},  {"出庫数 of a shipment", "出庫数"}, {"粗利 of a shipment", "粗利"},
    {"入庫数 of a receipt", "入庫数"},      {"日付 of a receipt", "日付"},     {"出庫先 of a shipment", "仕入先/出庫先"},
    {"an item moved to the trash", "rows the walk kept"},
    {"a goods name losing 箱", "rows the window shows"},
    {"a shipment deleted", "sales rows read"},
};

bool PlantInData(Plants& plants, const QString& path) {
  const std::string firstSale = " WHERE rowid=(SELECT MIN(rowid) FROM 販売データ WHERE 品番='S0000002')";
  const std::string firstReceipt = " WHERE rowid=(SELECT MIN(rowid) FROM 入庫履歴 WHERE 品番='S0000002')";
  const std::vector<PlantStatement> changes = {
      {"振込金額 of a shipment", "UPDATE 販売データ SET 振込金額=振込金額+1" + firstSale},
      {"出庫数 of a shipment", "UPDATE 販売データ SET 出庫数=出庫数+1" + firstSale},
      {"粗利 of a shipment", "UPDATE 販売データ SET 粗利=粗利+1" + firstSale},
      {"入庫数 of a receipt", "UPDATE 入庫履歴 SET 入庫数=入庫数+1" + firstReceipt},
      {"日付 of a receipt", "UPDATE 入庫履歴 SET 日付='2019/12/31'" + firstReceipt},
      {"出庫先 of a shipment", "UPDATE 販売データ SET 出庫先='大阪'" + firstSale},
      {"an item moved to the trash", "UPDATE 在庫データ SET フォルダＩＤ=" + std::to_string(TRASH_FOLDER_ID) +
                                         " WHERE 品番='S0000002'"},
      {"a goods name losing 箱", "UPDATE 在庫データ SET 商品名='紙袋2' WHERE 品番='S0000002'"},
      {"a shipment deleted", "DELETE FROM 販売データ" + firstSale},
  };
  return MakeAskedPlant(plants, path, changes);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Plants plants("summary_inout", kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  NumberArguments arguments("summary_inout", {{"items", 100000, 100, 10000000}});
  if (!arguments.Read(argc, argv)) return 2;
  const int items = static_cast<int>(arguments[0]);

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  kv::RegisterStockLibrary();

  const QString path = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");
  auto start = Clock::now();
  if (!BuildProjectData(items)) return Fail("cannot write the data");
  std::printf("data build: %d items, %d movements, %.1f s\n", items, items * 10, MsSince(start) / 1000);
  if (Tampering(Tamper::Result, "1 added to the 振込金額 of one shipment of item S0000000 after the data build")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 販売データ SET 振込金額=振込金額+1 WHERE rowid=(SELECT MIN(rowid) FROM 販売データ "
                      "WHERE 品番='S0000000')"))
      return Fail("cannot make the result wrong");
  }
  if (!PlantInData(plants, path)) return Fail("cannot make the plant");
  LoadStockListItems(false);
  LoadShipmentListItems(false);
  StockFolderRecordInitWithId(CurrentFolder, 2);
  SummaryOptions = SummaryOptionRecord();
  SummaryOptions.SetWshWholeProject(true);

  int expected = 0;
  double expectedTransfer = 0;
  for (int i = 0; i < items; i += 2) {
    if (i % 100 == 98) continue;
    expected += 10;
    for (int m = 0; m < 5; ++m) expectedTransfer += static_cast<double>(Transfer(i, m));
  }
  // Σ 振込金額 of movement rows (the receipts have none).
  const auto transferOf = [](const std::vector<MovementRow>& rows) {
    double sum = 0;
    for (const MovementRow& row : rows)
      if (!kv::IsUnsetDouble(row.振込金額)) sum += row.振込金額;
    return sum;
  };

  const long baseKiB = StatusKiB("VmRSS");
  const bool peakReset = ResetPeakMemory();

  // The data work on its own, then the grids, then everything dropped before
  // the window opens, so that the window's figure counts the window alone.
  double queryMs = 0, buildMs = 0, trashMs = 0, walkMs = 0, fillMs = 0, historyFillMs = 0;
  long dataPeakKiB = 0, fillStartKiB = 0, fillPeakKiB = 0, historyStartKiB = 0, historyPeakKiB = 0;
  int built = 0, removed = 0, kept = 0, historyRows = 0, salesRead = 0, receiptsRead = 0;
  double keptTransfer = 0, shownTransfer = 0;
  long long trashItems = 0;
  bool rowsRight = false;
  {
    SalesDataList sales;
    WarehousingHistoryList receipts;
    start = Clock::now();
    if (!sales.Query(QString()) || !receipts.Query(QString(), true)) return Fail("a history query failed");
    queryMs = MsSince(start);
    salesRead = sales.Count();
    receiptsRead = receipts.Count();

    ShipmentDispList list;
    ShipmentDispListInit(list);
    start = Clock::now();
    BuildMovementRows(list, QString(), receipts, sales);
    buildMs = MsSince(start);
    built = list.RowCount();

    start = Clock::now();
    QSet<QString> trash;
    if (!kv::LoadTrashGoodsTurns(trash)) return Fail("the trash query failed");
    trashMs = MsSince(start);
    trashItems = trash.size();

    kv::InOutConditions conditions;
    conditions.tradeName = QStringLiteral("箱");
    start = Clock::now();
    removed = kv::RemoveExcludedMovements(list, conditions, trash);
    walkMs = MsSince(start);
    kept = list.RowCount();
    keptTransfer = transferOf(list.Rows);

    // Every kept row is an even, untrashed item; so are exactly half of the
    // untrashed items.
    rowsRight = true;
    for (const MovementRow& row : list.Rows)
      if (!row.商品名.contains(QStringLiteral("箱")) || trash.contains(row.品番.toLower())) rowsRight = false;
    dataPeakKiB = StatusKiB("VmHWM");

    // The in/out list of all items (mode 4) over the kept rows.
    {
      XyxGrid grid;
      std::vector<MovementRow> rows = list.Rows;
      list.AttachGrid(nullptr, &grid, SortKey(), 4);
      list.SetupColumns(true);
      list.Rows = std::move(rows);
      malloc_trim(0);  // memory freed above must not hide what the fill takes
      fillStartKiB = StatusKiB("VmRSS");
      ResetPeakMemory();
      start = Clock::now();
      FillMovementGrid(list);
      fillMs = MsSince(start);
      fillPeakKiB = StatusKiB("VmHWM");
      std::vector<MovementRow> keep = std::move(list.Rows);
      list.DetachGrid();
      list.Rows = std::move(keep);
    }

    // One item's in/out grid (mode 0) of a long history: the first rows of
    // the list stand in for one item's movements.
    {
      XyxGrid grid;
      historyRows = std::min(kHistoryRows, list.RowCount());
      std::vector<MovementRow> rows(list.Rows.begin(), list.Rows.begin() + historyRows);
      ShipmentDispList history;
      ShipmentDispListInit(history);
      history.AttachGrid(nullptr, &grid, SortKey(), 0);
      history.SetupColumns(true);
      history.Rows = std::move(rows);
      malloc_trim(0);
      historyStartKiB = StatusKiB("VmRSS");
      ResetPeakMemory();
      start = Clock::now();
      FillMovementGrid(history);
      historyFillMs = MsSince(start);
      historyPeakKiB = StatusKiB("VmHWM");
      history.DetachGrid();
    }
  }
  malloc_trim(0);

  // The whole display as the window runs it (the in/out list with the name
  // condition), from a process that holds nothing of the runs above.
  double displayMs = 0;
  int shown = 0;
  std::vector<MovementRow> shownRows;
  const long windowStartKiB = StatusKiB("VmRSS");
  long windowPeakKiB = 0;
  {
    ResetPeakMemory();
    TSummaryForm form;
    form.show();  // opens on the in/out list
    form.Edit(QStringLiteral("WSHTradeNameEdit"))->setText(QStringLiteral("箱"));
    start = Clock::now();
    form.WarehousingShipmentBtnClick();
    displayMs = MsSince(start);
    windowPeakKiB = StatusKiB("VmHWM");
    shown = form.SummaryGrid()->RowCount() - form.SummaryGrid()->FixedRows();
    shownTransfer = transferOf(form.MovementList().Rows);
    shownRows = form.MovementList().Rows;
    form.reject();
  }

  auto mb = [](long kib) { return kib / 1024; };
  std::printf("movements built %d, removed %d (trash items %lld), kept %d, walk result %s\n", built, removed,
              trashItems, kept, rowsRight ? "right" : "WRONG");
  std::printf("history queries      %9.1f ms\n", queryMs);
  std::printf("BuildMovementRows    %9.1f ms\n", buildMs);
  std::printf("trash set            %9.1f ms\n", trashMs);
  std::printf("removal walk         %9.1f ms\n", walkMs);
  std::printf("trash + walk / queries  %.3f\n", (trashMs + walkMs) / queryMs);
  std::printf("grid fill            %9.1f ms (%d rows; resident %ld MB before, peak %+ld MB)\n", fillMs, kept,
              mb(fillStartKiB), mb(fillPeakKiB - fillStartKiB));
  std::printf("history grid fill    %9.1f ms (%d rows; resident %ld MB before, peak %+ld MB)\n", historyFillMs,
              historyRows, mb(historyStartKiB), mb(historyPeakKiB - historyStartKiB));
  std::printf("whole display        %9.1f ms (%d rows shown)\n", displayMs, shown);
  std::printf("resident after the build %ld MB; peak of the data work %s %ld MB (%+ld MB)\n", mb(baseKiB),
              peakReset ? "(reset)" : "(not reset)", mb(dataPeakKiB), mb(dataPeakKiB - baseKiB));
  std::printf("window: resident %ld MB before it opened, peak %ld MB (%+ld MB)\n", mb(windowStartKiB),
              mb(windowPeakKiB), mb(windowPeakKiB - windowStartKiB));
  Checks checks("summary_inout");
  checks.Equal(QStringLiteral("sales rows read"), 5.0 * items, salesRead);
  checks.Equal(QStringLiteral("receiving rows read"), 5.0 * items, receiptsRead);
  checks.Equal(QStringLiteral("movement rows built"), 10.0 * items, built);
  checks.Equal(QStringLiteral("rows the walk kept"), expected, kept);
  checks.That(rowsRight, QStringLiteral("the walk kept a row of a trashed item or without \"箱\""));
  checks.EqualDecimal(QStringLiteral("Σ 振込金額 of the rows the walk kept"), expectedTransfer, keptTransfer);
  checks.Equal(QStringLiteral("rows the window shows"), expected, shown);
  checks.EqualDecimal(QStringLiteral("Σ 振込金額 of the rows the window shows"), expectedTransfer, shownTransfer);
  CheckShownRows(checks, shownRows, GeneratedRows(items));
  std::printf("target: trash + walk <= 0.5 x queries (%.3f)\n", (trashMs + walkMs) / queryMs);
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  CloseProjectDatabase();
  if (plants.Missed()) return Fail("the plant asked for was never made");
  return checks.ExitCode();
}
