// Printing a long stock list: how the list-print engine's PDF path compares
// with one preparation of the report, and how memory grows with the pages.
//
//   list_print [items]        (default 100000)
//
// Fills the stock list and a grid bound to it with generated items (no
// database: the print reads only the list), and prints ten text and number
// columns on A4 landscape, all rows. Times, in one run:
//   - one Prepare (the run the print preview makes),
//   - painting every page of that run into an image at 96 dpi, as the
//     preview does,
//   - the PDF path as the print dialogs run it: a run that counts the
//     pages, then the run that writes each page into the file as it is
//     finished, and the save (after the pages of the first run were given
//     back, as when a preview closes),
// and prints the peak resident memory of each phase.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "AppEnvironment.h"
#include "BenchSupport.h"
#include "ClsStockDataList.h"
#include "DisplayFonts.h"
#include "Kvprintdef.h"
#include "Kvsetsdef.h"
#include "ProjectRecord.h"
#include "SettingsStore.h"
#include "StockGridBinding.h"
#include "StockListPrintQR.h"
#include "StockRecord.h"
#include "XyxGrid.h"
#include "Yxqreppdf.h"

namespace {

using namespace kvbench;

StockRecord MakeItem(int i) {
  StockRecord r;
  r.品番 = QStringLiteral("G%1").arg(i, 7, 10, QLatin1Char('0'));
  r.商品ID = QStringLiteral("ID-%1").arg(i % 5000);
  r.保管場所 = QStringLiteral("棚%1").arg(i % 40);
  r.仕入先 = QStringLiteral("仕入先%1").arg(i % 120);
  r.商品名 = QStringLiteral("商品名 %1 サンプル品").arg(i);
  r.在庫数 = (i * 7) % 1000;
  r.単位 = QStringLiteral("個");
  r.原価 = 100 + (i % 900) + 0.5;
  r.販売価格 = 250 + (i % 1700);
  r.仕入日 = QString::asprintf("2024/%02d/%02d", 1 + i % 12, 1 + i % 28);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kv::PrepareProcessEnvironment();
  QApplication app(argc, argv);
  kv::ApplyHouseFonts();
  const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (items <= 0) return 1;

  QTemporaryDir tmp;
  kv::SetSettingsFilePath(tmp.filePath(QStringLiteral("Morvane.ini")));
  ProjectRecordInit(CurrentProject);
  CurrentProject.Symbol = QStringLiteral("BENCH");
  CurrentProject.Dir = tmp.path();
  LoadStockListItems(true);

  const long startKiB = StatusKiB("VmRSS");
  auto buildStart = Clock::now();
  XyxGrid grid;
  grid.SetFixedRows(2);
  grid.SetFixedCols(1);
  grid.SetColCount(2);
  grid.SetRowCount(2 + items);
  grid.resize(400, 300);
  grid.show();
  BindStockGrid(GlobalStockGrid, &grid);
  for (int i = 0; i < items; ++i) {
    StockRecord r = MakeItem(i);
    r.loadOrder = i + 1;
    GlobalStockList.SetItem(r);
    GlobalStockGrid.SetRowGoodsTurn(2 + i, r.品番);
  }
  const double buildMs = MsSince(buildStart);

  TStockListQRListForm form;
  ListPrintLayout& engine = kv::ListPrintEngine();
  const int columns[][2] = {{2, 85}, {3, 85}, {4, 64}, {5, 100}, {7, 128},
                            {14, 55}, {15, 30}, {21, 55}, {26, 55}, {24, 70}};
  for (const auto& c : columns) {
    const ItemDef& def = StockListItems[static_cast<std::size_t>(c[0])];
    PrintItem item;
    item.Printed = true;
    item.ItemId = def.id;
    item.Kind = def.kind;
    item.Name = def.key;
    item.Caption = def.displayName;
    item.Width = c[1];
    engine.AddPrintItem(item);
  }
  engine.SetPaperSize(kQRPaperA4);
  engine.SetOrientation(1);
  engine.SetGridWidthMode(1);
  engine.SetCentering(true);
  engine.SetPrintPageNumbers(true);
  engine.SetAllRows(true);
  engine.SetGrid(&grid);
  TQuickRep& report = form.StockQuickRep();

  ResetPeakMemory();
  const long beforeKiB = StatusKiB("VmRSS");
  engine.SetPdfOutput(false);
  auto t = Clock::now();
  report.Prepare();
  const double prepareMs = MsSince(t);
  const int pages = report.PageCount();
  const long preparePeakKiB = StatusKiB("VmHWM");

  engine.SetPageCount(pages);
  ResetPeakMemory();
  t = Clock::now();
  long inkPixels = 0;
  for (int i = 0; i < pages; ++i) {
    const QImage page = report.PageImage(i, 96);
    inkPixels += page.pixelColor(page.width() / 2, 120).lightness() < 128 ? 1 : 0;
  }
  const double paintMs = MsSince(t);
  const long paintPeakKiB = StatusKiB("VmHWM");

  // The PDF path starts from what the program holds when no preview is
  // open: the pages and the record of the run above are given back first,
  // as when the preview closes.
  report.ReleasePages();
  engine.PdfCollector().Clear();
  malloc_trim(0);
  const long pdfStartKiB = StatusKiB("VmRSS");
  ResetPeakMemory();
  const QString pdf = tmp.filePath(QStringLiteral("list.pdf"));
  t = Clock::now();
  engine.SetPdfOutput(true);
  const int pdfPages = engine.CountPages(report);
  const double countMs = MsSince(t);
  engine.SetPageCount(pdfPages);
  const auto writeStart = Clock::now();
  PdfWriteReport writeReport;
  const bool written = engine.WritePdf(report, pdf, &writeReport);
  const double writeMs = MsSince(writeStart);
  const double pdfMs = MsSince(t);
  const long pdfPeakKiB = StatusKiB("VmHWM");

  std::printf("items                      %d\n", items);
  std::printf("pages                      %d\n", pages);
  std::printf("fill list and grid         %.0f ms\n", buildMs);
  std::printf("Prepare                    %.0f ms\n", prepareMs);
  std::printf("paint pages at 96 dpi      %.0f ms (%.2f ms a page)\n", paintMs, paintMs / pages);
  std::printf("PDF path (count + write)   %.0f ms, ratio to one Prepare %.2f\n", pdfMs, pdfMs / prepareMs);
  std::printf("  of which counting        %.0f ms (%d pages)\n", countMs, pdfPages);
  std::printf("  of which writing         %.0f ms\n", writeMs);
  std::printf("PDF file                   %s, %lld bytes, %d characters as marks\n",
              written ? "written" : "FAILED", static_cast<long long>(QFileInfo(pdf).size()),
              writeReport.unwritable);
  std::printf("resident at start          %ld KiB; before printing %ld KiB\n", startKiB, beforeKiB);
  std::printf("peak during Prepare        %ld KiB\n", preparePeakKiB);
  std::printf("peak during page painting  %ld KiB\n", paintPeakKiB);
  std::printf("resident before PDF path   %ld KiB\n", pdfStartKiB);
  std::printf("peak during the PDF path   %ld KiB (%ld KiB over its start)\n", pdfPeakKiB,
              pdfPeakKiB - pdfStartKiB);
  GlobalStockList.ClearItems();
  GlobalStockGrid.SetGrid(nullptr);
  kv::SetSettingsFilePath(QString());
  return written && pdfPages == pages && inkPixels >= 0 ? 0 : 2;
}
