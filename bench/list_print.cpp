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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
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

// The printed columns of a generated row as the checks look for them, with
// their names: its texts, its stock (a whole number under 1,000), 原価 and
// 販売価格 with thousands separators and their decimals.
const char* const kColumnNames[] = {"品番", "商品ID", "保管場所", "仕入先", "商品名", "在庫数", "単位", "原価", "販売価格", "仕入日"};
constexpr int kColumns = static_cast<int>(std::size(kColumnNames));

QString Thousands(double v, int decimals) {
  const QString plain = QString::number(v, 'f', decimals);
  const qsizetype point = plain.indexOf(QLatin1Char('.'));
  QString whole = point < 0 ? plain : plain.left(point);
  for (qsizetype at = whole.size() - 3; at > 0; at -= 3) whole.insert(at, QLatin1Char(','));
  return point < 0 ? whole : whole + plain.mid(point);
}

QStringList RowTexts(int i) {
  const StockRecord r = MakeItem(i);
  return {r.品番, r.商品ID, r.保管場所, r.仕入先, r.商品名, QString::number(r.在庫数), r.単位,
          Thousands(r.原価, 1), Thousands(r.販売価格, 0), r.仕入日};
}

// Gathers the rows whose cells lack a column's text: one failure line for
// each column, naming it.
class MissingCells {
 public:
  MissingCells(Checks& checks, QString where) : checks_(checks), where_(std::move(where)) {}
  ~MissingCells() {
    for (int c = 0; c < kColumns; ++c)
      checks_.That(missing_[c] == 0, QStringLiteral("%1 of %2 rows of %3 without the list's %4 (the first: row %5)")
                                         .arg(QString::number(missing_[c]), QString::number(rows_), where_,
                                              QString::fromUtf8(kColumnNames[c]), QString::number(first_[c] + 1)));
  }
  // Row i's cells (or its line's text, `whole`) against its generated
  // texts. A text too long for its column may stand cut and marked: its
  // start and "…".
  void Row(int i, const QStringList& cells, const QString& whole) {
    ++rows_;
    const QStringList texts = RowTexts(i);
    for (int c = 0; c < kColumns; ++c) {
      const QString& text = texts[c];
      const auto shown = [&](const QString& cell) {
        return cell == text || (cell.size() > 1 && cell.endsWith(u'…') && text.startsWith(cell.chopped(1)));
      };
      bool found = whole.isEmpty() ? std::any_of(cells.begin(), cells.end(), shown) : whole.contains(text);
      for (qsizetype k = text.size() - 1; !found && !whole.isEmpty() && k >= 1; --k)
        found = whole.contains(text.left(k) + u'…');
      if (!found && missing_[c]++ == 0) {
        first_[c] = i;
        std::fprintf(stderr, "%s: row %d lacks \"%s\": %s\n", qPrintable(where_), i + 1, qPrintable(texts[c]),
                     qPrintable(whole.isEmpty() ? cells.join(QLatin1Char('|')) : whole));
      }
    }
  }

 private:
  Checks& checks_;
  QString where_;
  int rows_ = 0;
  int missing_[kColumns] = {};
  int first_[kColumns] = {};
};

// The errors planted on purpose (BenchSupport.h): one printed column of
// the fourth item changed after it is generated; and what the failure line
// of its check holds.
const std::vector<Plant> kPlants = {
    {"商品ID of an item", "商品ID"},   {"保管場所 of an item", "保管場所"}, {"仕入先 of an item", "仕入先"},
    {"商品名 of an item", "商品名"},   {"在庫数 of an item", "在庫数"},     {"単位 of an item", "単位"},
    {"原価 of an item", "原価"},       {"販売価格 of an item", "販売価格"}, {"仕入日 of an item", "仕入日"},
    {"品番 of an item", "in the list's order"},
};

void PlantInItem(Plants& plants, StockRecord& r) {
  if (plants.Asked("商品ID of an item")) r.商品ID += QStringLiteral("X");
  if (plants.Asked("保管場所 of an item")) r.保管場所 += QStringLiteral("X");
  if (plants.Asked("仕入先 of an item")) r.仕入先 += QStringLiteral("X");
  if (plants.Asked("商品名 of an item")) r.商品名.prepend(QStringLiteral("X"));
  if (plants.Asked("在庫数 of an item")) r.在庫数 += 1;
  if (plants.Asked("単位 of an item")) r.単位 = QStringLiteral("箱");
  if (plants.Asked("原価 of an item")) r.原価 += 1;
  if (plants.Asked("販売価格 of an item")) r.販売価格 += 1;
  if (plants.Asked("仕入日 of an item")) r.仕入日 = QStringLiteral("2019/12/31");
  if (plants.Asked("品番 of an item")) r.品番 += QStringLiteral("X");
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
  MissingCells missing(checks, QStringLiteral("the PDF"));
  for (int i = 0; i < items; ++i)
    if (pageOf[static_cast<std::size_t>(i)] >= 0) missing.Row(i, {}, lineOf[static_cast<std::size_t>(i)]);
}

// The preview's page records against the generated rows: each page's
// cells gathered by their line, every row found once, in the list's order,
// with its cells.
void CheckPreviewPages(Checks& checks, const TQuickRep& report, int items) {
  int next = 0, outOfOrder = 0;
  MissingCells missing(checks, QStringLiteral("the preview's pages"));
  for (int page = 0; page < report.PageCount(); ++page) {
    std::map<double, QStringList> lines;
    for (const TQuickRep::PlacedItem& item : report.PageItems(page))
      if (item.control->Kind() == qrkMemo)
        lines[item.box.top()] << static_cast<const TQRMemo*>(item.control.get())->Lines.join(u'\n');
    for (const auto& [top, cells] : lines) {
      const auto key = std::find_if(cells.begin(), cells.end(),
                                    [](const QString& c) { return ItemNumberPattern().match(c).hasMatch(); });
      if (key == cells.end()) continue;
      if (next < items && *key == MakeItem(next).品番) {
        missing.Row(next, cells, {});
        ++next;
      } else {
        ++outOfOrder;
      }
    }
  }
  checks.Equal(QStringLiteral("rows of the preview's pages whose 品番 come in the list's order"), items, next);
  checks.Equal(QStringLiteral("rows of the preview's pages out of order or not in the list"), 0, outOfOrder);
}

long MiB(long kib) { return kib / 1024; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  kv::PrepareProcessEnvironment();
  QApplication app(argc, argv);
  kv::ApplyHouseFonts();
  Plants plants("list_print", kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  NumberArguments arguments("list_print", {{"items", 100000, 10, 10000000}});
  if (!arguments.Read(argc, argv)) return 2;
  const int items = static_cast<int>(arguments[0]);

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
    if (i == 3) PlantInItem(plants, r);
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
  if (plants.Missed()) return FailRun("list_print", QStringLiteral("the plant asked for was never made"));
  return checks.ExitCode();
}
