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
//   - the grid fill (FillMovementGrid) separately,
//   - the whole display as the kind button runs it (TSummaryForm, offscreen),
// and prints the peak resident memory (VmHWM, reset after the data build).
// Exits with 2 when the walk keeps other rows than it should.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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

int Fail(const char* what) {
  std::fprintf(stderr, "summary_inout: %s\n", what);
  return 1;
}

QString ItemNumber(int i) { return QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')); }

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
                  date + QStringLiteral(",'150000','東京',2,500,100"));
      }
    }
  }
  return ok && Db().CommitTrans();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (items < 100) return Fail("give at least 100 items");

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  kv::RegisterStockLibrary();

  const QString path = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");
  auto start = Clock::now();
  if (!BuildProjectData(items)) return Fail("cannot write the data");
  std::printf("data build: %d items, %d movements, %.1f s\n", items, items * 10, MsSince(start) / 1000);
  LoadStockListItems(false);
  LoadShipmentListItems(false);
  StockFolderRecordInitWithId(CurrentFolder, 2);
  SummaryOptions = SummaryOptionRecord();
  SummaryOptions.SetWshWholeProject(true);

  const long baseKiB = StatusKiB("VmRSS");
  const bool peakReset = ResetPeakMemory();

  SalesDataList sales;
  WarehousingHistoryList receipts;
  start = Clock::now();
  if (!sales.Query(QString()) || !receipts.Query(QString(), true)) return Fail("a history query failed");
  const double queryMs = MsSince(start);

  ShipmentDispList list;
  ShipmentDispListInit(list);
  start = Clock::now();
  BuildMovementRows(list, QString(), receipts, sales);
  const double buildMs = MsSince(start);
  const int built = list.RowCount();

  start = Clock::now();
  QSet<QString> trash;
  if (!kv::LoadTrashGoodsTurns(trash)) return Fail("the trash query failed");
  const double trashMs = MsSince(start);

  kv::InOutConditions conditions;
  conditions.tradeName = QStringLiteral("箱");
  start = Clock::now();
  const int removed = kv::RemoveExcludedMovements(list, conditions, trash);
  const double walkMs = MsSince(start);

  // Every kept row is an even, untrashed item; so are exactly half of the
  // untrashed items.
  int expected = 0;
  for (int i = 0; i < items; i += 2)
    if (i % 100 != 98) expected += 10;
  bool rowsRight = list.RowCount() == expected;
  for (const MovementRow& row : list.Rows)
    if (!row.商品名.contains(QStringLiteral("箱")) || trash.contains(row.品番.toLower())) rowsRight = false;

  XyxGrid grid;
  list.AttachGrid(nullptr, &grid, SortKey(), 4);
  list.SetupColumns(true);
  BuildMovementRows(list, QString(), receipts, sales);
  kv::RemoveExcludedMovements(list, conditions, trash);
  start = Clock::now();
  FillMovementGrid(list);
  const double fillMs = MsSince(start);
  list.DetachGrid();
  const long dataPeakKiB = StatusKiB("VmHWM");

  // The whole display as the window runs it (the in/out list without conditions).
  double displayMs = 0;
  int shown = 0;
  {
    TSummaryForm form;
    form.show();  // opens on the in/out list
    form.Edit(QStringLiteral("WSHTradeNameEdit"))->setText(QStringLiteral("箱"));
    start = Clock::now();
    form.WarehousingShipmentBtnClick();
    displayMs = MsSince(start);
    shown = form.SummaryGrid()->RowCount() - form.SummaryGrid()->FixedRows();
    form.reject();
  }

  std::printf("movements built %d, removed %d (trash items %lld), kept %d, walk result %s\n", built, removed,
              static_cast<long long>(trash.size()), built - removed, rowsRight ? "right" : "WRONG");
  std::printf("history queries      %9.1f ms\n", queryMs);
  std::printf("BuildMovementRows    %9.1f ms\n", buildMs);
  std::printf("trash set            %9.1f ms\n", trashMs);
  std::printf("removal walk         %9.1f ms\n", walkMs);
  std::printf("trash + walk / queries  %.3f\n", (trashMs + walkMs) / queryMs);
  std::printf("grid fill            %9.1f ms\n", fillMs);
  std::printf("whole display        %9.1f ms (%d rows shown)\n", displayMs, shown);
  std::printf("resident before %ld MB, peak %s %ld MB, peak after the display %ld MB\n", baseKiB / 1024,
              peakReset ? "(reset)" : "(not reset)", dataPeakKiB / 1024, StatusKiB("VmHWM") / 1024);
  CloseProjectDatabase();
  return rowsRight && shown == expected ? 0 : 2;
}
