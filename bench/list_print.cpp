// Printing a long stock list: the print preview and the PDF file of the
// list-print engine, each as the print dialogs run it, their times and
// how far memory grows over their start.
//
//   list_print [items]        (default 100000)
//
// Fills the stock list and a grid bound to it with generated items (no
// database: the print reads only the list), and prints ten text and number
// columns on A4 landscape, all rows, shrink to fit, page numbers on. Times,
// in one run, both through kv::RunListPrint as the print dialogs call it:
//   - the preview (paper): the run that counts the pages, the run that
//     keeps them as drawing records, and the preview dialog up to its first
//     sheet drawn on screen; then a move to the last page until that sheet
//     is drawn;
//   - the PDF path: the run that counts the pages, then the run that writes
//     each page into the file as it is finished, and the save (the file
//     chosen by the benchmark in place of the save dialog),
// each with its peak resident memory (VmHWM, reset before each) over the
// resident size at its start.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2: the preview
// shows as many pages as the PDF has (pdfinfo) and the run counted; the
// PDF's text (pdftotext -layout) holds every item's 品番 once, in the
// list's order, each page's "(n/N)" and, for a sample of rows, the row's
// text columns as generated; the preview's page records hold the same
// sample rows on the same pages. MORVANE_BENCH_TAMPER=result gives the
// first item another 商品ID after the list is filled.

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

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
#include "FileChooser.h"
#include "Kvprintdef.h"
#include "Kvsetsdef.h"
#include "ListReportForm.h"
#include "MessageRoutines.h"
#include "ProjectRecord.h"
#include "PreviewSheets.h"
#include "PreviewWindow.h"
#include "SettingsStore.h"
#include "StockGridBinding.h"
#include "StockListPrintQR.h"
#include "StockRecord.h"
#include "XyxGrid.h"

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

// The cells of a generated row the checks look for, as the row holds them:
// its text columns and its stock (a whole number under 1,000).
QStringList RowTexts(int i) {
  const StockRecord r = MakeItem(i);
  return {r.品番, r.商品ID, r.保管場所, r.仕入先, QString::number(r.在庫数), r.単位, r.仕入日};
}

// The rows the checks look at closely: the first, the last and every
// `step`-th.
std::vector<int> SampleRows(int items) {
  std::vector<int> rows;
  const int step = std::max(1, items / 40);
  for (int i = 0; i < items; i += step) rows.push_back(i);
  if (rows.back() != items - 1) rows.push_back(items - 1);
  return rows;
}

const QRegularExpression& ItemNumberPattern() {
  static const QRegularExpression pattern(QStringLiteral("^G\\d{7}$"));
  return pattern;
}

// A tool's output; empty when it could not run.
QString ToolOutput(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF against the generated rows.
void CheckPdf(Checks& checks, const QString& pdf, int items, int pages) {
  const QString info = ToolOutput(QStringLiteral("pdfinfo"), {pdf});
  const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  checks.Equal(QStringLiteral("pages of the PDF (pdfinfo)"), pages,
               count.hasMatch() ? std::optional<double>(count.captured(1).toDouble()) : std::nullopt);
  QStringList text = ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                              QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                         .split(QLatin1Char('\f'));
  if (!text.isEmpty() && text.back().trimmed().isEmpty()) text.removeLast();
  checks.Equal(QStringLiteral("pages of the PDF's text (pdftotext)"), pages, static_cast<double>(text.size()));
  // Every row's item number once, in order; each page's footer.
  int next = 0, outOfOrder = 0, footers = 0;
  std::vector<int> pageOf(static_cast<std::size_t>(items), -1);
  std::vector<QString> lineOf(static_cast<std::size_t>(items));
  for (int p = 0; p < text.size(); ++p) {
    if (text[p].contains(QStringLiteral("(%1/%2)").arg(QString::number(p + 1), QString::number(pages)))) ++footers;
    for (const QString& line : text[p].split(QLatin1Char('\n'))) {
      const QString first = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
      if (!ItemNumberPattern().match(first).hasMatch()) continue;
      if (next < items && first == MakeItem(next).品番) {
        pageOf[static_cast<std::size_t>(next)] = p;
        lineOf[static_cast<std::size_t>(next)] = line;
        ++next;
      } else {
        ++outOfOrder;
      }
    }
  }
  checks.Equal(QStringLiteral("rows of the PDF whose 品番 come in the list's order"), items, next);
  checks.Equal(QStringLiteral("rows of the PDF out of order or not in the list"), 0, outOfOrder);
  checks.Equal(QStringLiteral("pages of the PDF with their \"(n/N)\""), pages, footers);
  int wrong = 0;
  for (int i : SampleRows(items)) {
    const QStringList cells = lineOf[static_cast<std::size_t>(i)].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& cell : RowTexts(i))
      if (!cells.contains(cell) && ++wrong <= 5)
        std::fprintf(stderr, "PDF row %d lacks \"%s\": %s\n", i + 1, qPrintable(cell),
                     qPrintable(lineOf[static_cast<std::size_t>(i)]));
  }
  checks.Equal(QStringLiteral("cells of the sample rows missing from the PDF's rows"), 0, wrong);
}

// The preview's page records against the generated rows: the sample rows'
// cells on the page of the PDF's row.
void CheckPreviewPages(Checks& checks, const TQuickRep& report, int items) {
  int found = 0, wrong = 0;
  int page = 0;
  for (int i : SampleRows(items)) {
    const QString key = MakeItem(i).品番;
    // The rows keep their order: search on from the page of the last one.
    for (; page < report.PageCount(); ++page) {
      const std::vector<TQuickRep::PlacedItem> placed = report.PageItems(page);
      double top = -1;
      for (const TQuickRep::PlacedItem& item : placed)
        if (item.control->Kind() == qrkMemo && static_cast<const TQRMemo*>(item.control.get())->Lines.join(u'\n') == key)
          top = item.box.top();
      if (top < 0) continue;
      QStringList cells;
      for (const TQuickRep::PlacedItem& item : placed)
        if (item.control->Kind() == qrkMemo && item.box.top() == top)
          cells << static_cast<const TQRMemo*>(item.control.get())->Lines.join(u'\n');
      ++found;
      for (const QString& cell : RowTexts(i))
        if (!cells.contains(cell) && ++wrong <= 5)
          std::fprintf(stderr, "preview row %d lacks \"%s\": %s\n", i + 1, qPrintable(cell),
                       qPrintable(cells.join(QLatin1Char('|'))));
      break;
    }
  }
  checks.Equal(QStringLiteral("sample rows found in the preview's pages"), static_cast<double>(SampleRows(items).size()),
               found);
  checks.Equal(QStringLiteral("cells of the sample rows missing from the preview's pages"), 0, wrong);
}

long MiB(long kib) { return kib / 1024; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kv::PrepareProcessEnvironment();
  QApplication app(argc, argv);
  kv::ApplyHouseFonts();
  const int items = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (items <= 0) return FailRun("list_print", QStringLiteral("give at least one item"));

  QTemporaryDir tmp;
  kv::SetSettingsFilePath(tmp.filePath(QStringLiteral("Morvane.ini")));
  ProjectRecordInit(CurrentProject);
  CurrentProject.Symbol = QStringLiteral("BENCH");
  CurrentProject.Dir = tmp.path();
  LoadStockListItems(true);
  kv::ScopedMessagePresenter messages([](const kv::MessageRequest& r) {
    std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
    return 0;
  });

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
  const bool tamper = Tampering(Tamper::Result, "the first item gets another 商品ID after the list is filled");
  for (int i = 0; i < items; ++i) {
    StockRecord r = MakeItem(i);
    r.loadOrder = i + 1;
    if (i == 0 && tamper) r.商品ID = QStringLiteral("ID-X");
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
  QWidget dialog;  // stands for the print dialog whose controls a run disables
  Checks checks("list_print");

  // The preview as a print dialog opens it; closed once it has drawn the
  // last page after its first.
  double firstSheetMs = -1, lastSheetMs = -1, runsMs = -1;
  int previewPages = -1, sheetsDrawn = 0;
  long previewPeakKiB = 0;
  malloc_trim(0);
  const long previewStartKiB = StatusKiB("VmRSS");
  ResetPeakMemory();
  auto t = Clock::now();
  {
    kv::ScopedListPrintPreviewer previewer([&](TQuickRep& r) {
      runsMs = MsSince(t);
      QTimer watch;
      Clock::time_point lastAsked;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<kv::PreviewWindow*>(QApplication::activeModalWidget());
        if (!shown) return;
        kv::PreviewSheets* view = shown->Sheets();
        if (firstSheetMs < 0 && view->PagesDrawn() > 0) {
          firstSheetMs = MsSince(t);
          previewPages = view->PageCount();
          sheetsDrawn = view->PagesDrawn();
          lastAsked = Clock::now();
          view->ShowPage(view->PageCount());
        }
        const bool atLast = firstSheetMs >= 0 && (view->PageCount() == 1 || view->PagesDrawn() > sheetsDrawn);
        if (atLast || MsSince(t) > 600000) {
          if (atLast) lastSheetMs = MsSince(lastAsked);
          previewPeakKiB = StatusKiB("VmHWM");
          shown->reject();
        }
      });
      watch.start(1);
      r.PreviewPages();
      CheckPreviewPages(checks, r, items);
    });
    kv::RunListPrint(&dialog, form, false, [] { return true; });
  }
  const double previewMs = firstSheetMs;
  const int pages = report.PageCount();

  // The PDF path starts from what the program holds once the preview has
  // closed.
  malloc_trim(0);
  const long pdfStartKiB = StatusKiB("VmRSS");
  ResetPeakMemory();
  const QString pdf = tmp.filePath(QStringLiteral("list.pdf"));
  double pdfMs = 0;
  {
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
    t = Clock::now();
    kv::RunListPrint(&dialog, form, true, [] { return true; });
    pdfMs = MsSince(t);
  }
  const long pdfPeakKiB = StatusKiB("VmHWM");
  const bool written = QFileInfo::exists(pdf);

  checks.That(written, QStringLiteral("the PDF file was not written"));
  checks.That(previewMs >= 0 && lastSheetMs >= 0, QStringLiteral("the preview drew no sheet"));
  checks.Equal(QStringLiteral("pages of the preview"), pages, previewPages);
  if (written) CheckPdf(checks, pdf, items, pages);

  std::printf("items                      %d\n", items);
  std::printf("pages                      %d\n", pages);
  std::printf("fill list and grid         %.0f ms\n", buildMs);
  std::printf("preview, first sheet shown %.0f ms (count, the run keeping the pages, the dialog)\n", previewMs);
  std::printf("  of which the two runs     %.0f ms\n", runsMs);
  std::printf("  then the last page shown %.0f ms\n", lastSheetMs);
  std::printf("PDF path (count + write)   %.0f ms\n", pdfMs);
  std::printf("ratio preview / PDF path   %.2f\n", previewMs / pdfMs);
  std::printf("PDF file                   %lld bytes\n", static_cast<long long>(QFileInfo(pdf).size()));
  std::printf("resident at start          %ld MiB\n", MiB(startKiB));
  std::printf("preview: resident before   %ld MiB, peak %ld MiB (%+ld MiB over its start)\n", MiB(previewStartKiB),
              MiB(previewPeakKiB), MiB(previewPeakKiB - previewStartKiB));
  std::printf("PDF path: resident before  %ld MiB, peak %ld MiB (%+ld MiB over its start)\n", MiB(pdfStartKiB),
              MiB(pdfPeakKiB), MiB(pdfPeakKiB - pdfStartKiB));
  std::printf("checks                     %s\n", checks.Failed() ? "FAILED" : "all held");
  GlobalStockList.ClearItems();
  GlobalStockGrid.SetGrid(nullptr);
  kv::SetSettingsFilePath(QString());
  return checks.ExitCode();
}
