// Every kind of print, from one project that holds the values that are hard
// to print: the largest counts and amounts, item numbers of 30 characters,
// an item number of 30 digits, descriptions of two lines, names with
// characters outside the old code page (𠮷, 鷗) and a long customer name
// before its 様. The program is opened as a
// user opens it and each print is run from its own window through its print
// button; every page goes into the print gallery folder of the build tree
// as "<kind>-page-<n>.png", and the print layout check runs over each. Every
// finding that is not in the reviewed list below fails the test, and so does
// a reviewed entry that no longer matches anything. The barcodes of the item
// tags are read back with the decoder and must give their codes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <iostream>
#include <memory>
#include <vector>

#include "ABCPrintFrm.h"
#include "AnsiCodec.h"
#include "BarSymbologies.h"
#include "BarcodeDecoder.h"
#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogRegistry.h"
#include "DocumentFrm.h"
#include "DocumentPage.h"
#include "DocumentSheet.h"
#include "PdfTools.h"
#include "FileChooser.h"
#include "InventoryListPrintFrm.h"
#include "Kvdatabasedef.h"
#include "Kvprintdef.h"
#include "ListReportForm.h"
#include "MainFrm.h"
#include "MakeGoodsPageFrm.h"
#include "ManageFrm.h"
#include "MessageRoutines.h"
#include "MovementKind.h"
#include "MovementTestSupport.h"
#include "PrintGallery.h"
#include "ProgramTest.h"
#include "ProjectOpen.h"
#include "ProjectStore.h"
#include "SalesDataList.h"
#include "SeikyuPrintFrm.h"
#include "SettingsStore.h"
#include "ShellHelpers.h"
#include "SpeedButton2.h"
#include "StavrokStart.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockListPrintFrm.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "Summaryoptiondef.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "UserPassword.h"
#include "XyxGrid.h"
#include "summary/SummaryFrm.h"
#include "tags/ItemDisplayPrintFrm.h"
#include "tags/ItemDisplayQR.h"
#include "tags/Itemdisplaysettingdef.h"

namespace {

using kvtest::PrintFinding;
using kvtest::PrintGallery;

QString U(const char* text) { return QString::fromUtf8(text); }

// Findings accepted after review, each with the fault behind it. The key
// is PrintFinding::Key(), "page|rule|text", in which "*" stands for any
// run of characters.
struct Accepted {
  const char* key;
  const char* reason;
};
const std::vector<Accepted> kAccepted = {};

bool Matches(const Accepted& a, const PrintFinding& f) {
  QString pattern = QRegularExpression::escape(QString::fromUtf8(a.key));
  pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(f.Key()).hasMatch();
}

// ---------------------------------------------------------------- the project

const QString kCustomer = U("株式会社𠮷野家ホールディングス北海道鷗外記念営業本部第一営業課");
const QString kDocumentNumber = QStringLiteral("NO-2025-12-31-000000000000001");

// A document of lines typed with fractional quantities and prices, each
// figure short enough for its column: what the page shows of each line, and
// the subtotal (tax 10 %, cut) and total of the four.
struct TypedLine {
  const char* name;
  const char* quantity;
  const char* price;
  const char* shownQuantity;
  const char* shownPrice;
  const char* amount;
};
const TypedLine kTypedLines[] = {
    {"半端な数量", "1.5", "1000", "1.5", "1,000", "1,500"},
    {"端数単価", "128", "13579.5", "128", "13,579.5", "1,738,176"},
    {"小数の数量", "12.5", "1,000", "12.5", "1,000", "12,500"},
    {"全角の入力", "２．５", "１，０００", "2.5", "1,000", "2,500"},
};
const char* const kTypedSubtotal = "1,754,676";
const char* const kTypedTax = "175,467";
const char* const kTypedTotal = "1,930,143";

struct SeedItem {
  const char* goodsTurn;
  const char* goodsId;  // the code of its tag
  const char* name;
  const char* description;
  const char* unit;
  double cost;
  double received;
  double shipped;  // at 1,280 a piece on 2025/12/05
};

// The largest figures (9,999,999 pieces; 1 piece at 99,999,999,999), the
// largest a shop prints (999,999 pieces at 999, 998,999,001 in stock), item
// numbers of 30 characters, two-line descriptions, 𠮷 and 鷗.
const SeedItem kItems[] = {
    {"BP-2025-0001-ITEM-NUMBER-LONG1", "4901234567894",
     "𠮷野家監修　特製牛丼の具　冷凍１２食セット（鷗外記念版）",
     "冷凍庫で保存してください。\r\n電子レンジで温めてお召し上がりください。", "袋", 1, 9999999, 2},
    {"BP-2025-0002-ITEM-NUMBER-LONG2", "01234567890", "鷗印の高級万年筆　特別限定モデル", "", "本",
     99999999999, 1, 0},
    {"BP-2025-0003-ITEM-NUMBER-LONG3", "ABC-123",
     "北海道産ゆめぴりか新米５キログラム袋入り（令和六年産・特別栽培）",
     "精米日：２０２５年１２月\r\n産地直送", "袋", 999, 999999, 0},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGH-123456", "梱包用エアクッション（大）", "", "巻",
     15.5, 120, 6},
    {"A-1", "12345670", "手提げ袋", "", "枚", 120, 12, 6},
    // A goods ID that differs from the first item's in its check digit alone.
    {"BP-2025-0001-ITEM-NUMBER-LONG4", "4901234567890", "𠮷野家監修　特製牛丼の具　冷凍６食セット", "", "袋", 1,
     10, 0},
    // An item number of digits alone, too long for every column and tag.
    {"123456789012345678901234567890", "123456789012345678901234567890", "数字だけの品番の商品", "", "個",
     100, 10, 0},
};

bool AddSale(const QString& goodsTurn, double quantity, double price, double cost,
             const QString& date) {
  SalesDataList list;
  SalesDataRecord row;
  SalesDataRecordInitGoodsTurn(row, goodsTurn);
  row.出庫数 = quantity;
  row.販売価格 = price;
  row.振込金額 = price * quantity;
  row.粗利 = (price - cost) * quantity;
  row.販売日 = date;
  row.時刻 = QStringLiteral("100000");
  row.出庫先 = kCustomer;
  row.種別 = kv::Stored(kv::MovementKind::Shipment);
  row.通し番号 = NextSerialNumber();
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  return row.通し番号 >= 0 && list.Add(row, true) && UpdateStockTotals(record, true) &&
         ReloadStockItem(GlobalStockList, goodsTurn, true);
}

bool SeedProject() {
  for (const SeedItem& item : kItems) {
    StockRecord record;
    StockRecordInitGoodsTurn(record, U(item.goodsTurn));
    record.商品ID = U(item.goodsId);
    record.商品名 = U(item.name);
    record.商品説明 = U(item.description);
    record.単位 = U(item.unit);
    record.原価 = item.cost;
    record.予定価格 = 1280;
    record.仕入先 = U("鷗友商事株式会社");
    record.仕入日 = QStringLiteral("2025/12/01");
    record.初回仕入日 = QStringLiteral("2025/12/01");
    if (!InsertStockRecord(GlobalStockList, record,
                           {.ownTransaction = true, .recomputeTotals = true}))
      return false;
    if (!kvtest::AddReceipt(U(item.goodsTurn), item.received, QStringLiteral("2025/12/01")))
      return false;
    if (item.shipped > 0 &&
        !AddSale(U(item.goodsTurn), item.shipped, 1280, item.cost, QStringLiteral("2025/12/05")))
      return false;
  }
  QStringList all;
  GlobalStockList.CollectGoodsTurns(all);
  return MoveStockToFolder(all, ROOT_FOLDER_ID);
}

// ---------------------------------------------------------------- windows

// Runs `open`, which shows a modal window of class `className`; once it is
// up, `inside` runs on it and the window is closed (a dialog rejected).
// False when the window never came up.
bool WithModal(const char* className, const std::function<void()>& open,
               const std::function<void(QWidget*)>& inside) {
  bool seen = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (seen || !w || !w->isVisible() ||
        QLatin1String(w->metaObject()->className()) != QLatin1String(className))
      return;
    seen = true;
    timer.stop();
    inside(w);
    if (!w->isVisible()) return;
    if (auto* dialog = qobject_cast<QDialog*>(w))
      dialog->reject();
    else
      w->hide();
  });
  timer.start();
  open();
  return seen;
}

// Ticks exactly the lines of `list` whose caption is in `captions`.
void TickLines(TListView2* list, const QStringList& captions,
               const std::function<void(int)>& toggle) {
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* line = list->topLevelItem(i);
    const bool wanted = captions.contains(line->text(0));
    if (wanted != (line->checkState(0) == Qt::Checked)) toggle(i);
  }
}

// ---------------------------------------------------------------- barcodes

// What the decoder reads in each picture file: its symbols' data, by file.
std::vector<QStringList> Decode(const QStringList& files) {
  std::vector<QStringList> read = kvtest::DecodeBarcodeFiles(files);
  for (QStringList& symbols : read)
    for (QString& symbol : symbols) symbol = symbol.section(QLatin1Char(':'), 1);
  return read;
}

// A decoded text as the code it stands for: NW-7 without the start and
// stop characters the tag adds, ITF of an odd number of digits without the
// '0' that makes them pairs, JAN and UPC without the check digit the
// encoder adds, and a UPC-A without the '0' of the decoder's EAN-13 reading.
QString CodeOf(QString read, const QString& code, int barType) {
  static const QRegularExpression codabar(QStringLiteral("^[A-D](.*)[A-D]$"));
  switch (barType) {
    case cbarNW7:
      if (const auto m = codabar.match(read); m.hasMatch()) read = m.captured(1);
      break;
    case cbarITF:
      if (code.size() % 2 == 1 && read == QLatin1Char('0') + code) read = code;
      break;
    case cbarUPC:
      if (read.size() == 13 && read.startsWith(u'0')) read = read.mid(1);
      [[fallthrough]];
    case cbarJAN:
      if (read.size() == code.size() + 1 && read.startsWith(code)) read.chop(1);
      break;
    default:
      break;
  }
  return read;
}

// The bar types the decoder reads (the 2 of 5 codes other than ITF it does not).
bool Decodable(int barType) {
  for (const char* name : {"CTF", "IATA", "MATRIX"})
    if (QString::fromUtf16(
            kv::kItemTagBarTypes[static_cast<std::size_t>(kv::ItemTagIndexOfBarType(barType))]
                .text) == QLatin1String(name))
      return false;
  return true;
}

// ---------------------------------------------------------------- the goods page

// A template with every value a goods page shows, in the code page old
// templates are written in.
QByteArray GoodsPageTemplate() {
  QString html =
      QStringLiteral("<html><head><title>%%品番%%</title></head><body><table border=\"1\">");
  for (const char* name :
       {"商品ＩＤ", "品番", "商品名", "保管場所", "担当者", "商品説明", "URL", "備考", "在庫数",
        "仕入", "原価", "在庫金額", "予定価格", "仕入日", "初回仕入日"})
    html += QStringLiteral("<tr><th>") + U(name) + QStringLiteral("</th><td>%%") + U(name) +
            QStringLiteral("%%</td></tr>");
  html += QStringLiteral("</table></body></html>\r\n");
  const std::string bytes = WideToAnsi(html);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The values of the item that the page, as a browser shows it, must hold
// whole: "lost" for each that it does not. Blanks are compared as one (the
// text layout here takes an ideographic blank for a blank).
std::vector<PrintFinding> CheckGoodsPage(const QString& name, const QTextDocument& page,
                                         const QStringList& values) {
  static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
  auto plain = [](QString text) { return text.replace(blanks, QStringLiteral(" ")); };
  const QString text = plain(page.toPlainText());
  std::vector<PrintFinding> found;
  for (const QString& value : values)
    if (!text.contains(plain(value)))
      found.push_back({name, QStringLiteral("lost"), value, QStringLiteral("not on the page")});
  return found;
}

// The figures the "#" fills of a list report's pages stand for: the same rows
// run again with the report font at one point, at which every figure fits,
// cell by cell; then the run as printed once more.
PrintGallery::HiddenFigures FiguresBehindHashes(TQuickRep& report) {
  std::vector<std::pair<int, int>> fills;
  for (int p = 0; p < report.PageCount(); ++p) {
    const auto& items = report.PageItems(p);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i].control->Kind() != qrkMemo) continue;
      const QStringList& lines = static_cast<const TQRMemo*>(items[i].control.get())->Lines;
      if (lines.size() == 1 && !lines[0].isEmpty() && lines[0].count(u'#') == lines[0].size())
        fills.emplace_back(p, static_cast<int>(i));
    }
  }
  PrintGallery::HiddenFigures hidden;
  if (fills.empty()) return hidden;
  ListPrintLayout& engine = kv::ListPrintEngine();
  const int size = engine.FontSize();
  engine.SetFontSize(1);
  report.Prepare();
  for (const auto& [p, i] : fills) {
    const auto& items = report.PageItems(p);
    if (static_cast<std::size_t>(i) < items.size() &&
        items[std::size_t(i)].control->Kind() == qrkMemo)
      hidden[{p, i}] = static_cast<const TQRMemo*>(items[std::size_t(i)].control.get())
                           ->Lines.join(QLatin1Char('\n'));
  }
  engine.SetFontSize(size);
  report.Prepare();
  return hidden;
}

// The program on the print gallery's project; the user's Documents and
// temporary folders in the test's folder (the goods page's templates and
// build), the summaries' today and the browser answered in place.
class PrintGalleryTest : public kvtest::ProgramTest {
 protected:
  PrintGalleryTest()
      : ProgramTest(QStringLiteral("PRINTS"), U("本店倉庫　𠮷祥寺と鷗台の季節商品")) {}
  bool Seed() override { return SeedProject(); }

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(QDir().mkpath(tmp_.filePath(QStringLiteral("home/Documents"))));
    ASSERT_TRUE(QDir().mkpath(tmp_.filePath(QStringLiteral("tmp"))));
    for (Variable& v : variables_) {
      v.wasSet = qEnvironmentVariableIsSet(v.name);
      v.value = qgetenv(v.name);
      qputenv(v.name, tmp_.filePath(QString::fromLatin1(v.folder)).toLocal8Bit());
      v.changed = true;
    }
    kv::SetSummaryOptionsClock([] { return QDate(2025, 12, 31); });
    previousOpener_ = kv::SetAddressOpener([this](const QString& address) {
      opened_ << address;
      return true;
    });
  }

  void TearDown() override {
    kv::SetAddressOpener(std::move(previousOpener_));
    kv::SetSummaryOptionsClock({});
    for (Variable& v : variables_) {
      if (!v.changed) continue;
      if (v.wasSet)
        qputenv(v.name, v.value);
      else
        qunsetenv(v.name);
    }
    ProgramTest::TearDown();
  }

  struct Variable {
    const char* name;
    const char* folder;
    bool changed = false;
    bool wasSet = false;
    QByteArray value;
  };
  Variable variables_[2] = {{"HOME", "home", false, false, {}}, {"TMPDIR", "tmp", false, false, {}}};
  kv::AddressOpener previousOpener_;
  QStringList opened_;
};

TEST_F(PrintGalleryTest, EveryPrintShowsEveryValueWholeAndReadable) {
  PrintGallery g(QStringLiteral(MORVANE_PRINT_GALLERY_DIR));
  const kv::ScopedListPrintDate today(QDate(2025, 12, 31));
  QStringList messages;
  const kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages << r.text;
    return kv::kAnswerYes;
  });

  QStringList whole = {kCustomer, kDocumentNumber};
  for (const SeedItem& item : kItems) whole << U(item.goodsTurn) << U(item.goodsId) << U(item.name);
  g.SetWholeValues(whole);

  TMainForm* main = OpenFromLauncher();
  ASSERT_NE(main, nullptr);
  main->show();
  QApplication::processEvents();
  ASSERT_EQ(GlobalStockGrid.Grid()->RowCount() - GlobalStockGrid.Grid()->FixedRows(),
            static_cast<int>(std::size(kItems)));

  auto menu = [&](const char* action, const char* window,
                  const std::function<void(QWidget*)>& inside) {
    QAction* a = main->MenuAction(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    EXPECT_TRUE(WithModal(
        window, [a] { a->trigger(); }, inside))
        << window << " did not open";
  };
  ListPrintLayout& engine = kv::ListPrintEngine();
  // A list print's preview: it runs the report again, as the preview
  // window does, and shows those pages.
  auto capture = [&](const QString& kind, const QRepPdfCollector* record) {
    return [&g, kind, record](TQuickRep& report) {
      report.Prepare();
      const PrintGallery::HiddenFigures hidden = FiguresBehindHashes(report);
      EXPECT_TRUE(g.AddReport(kind, report, record, hidden)) << kind.toStdString() << ": no page";
    };
  };

  // The PDF file of a print, beside its pages.
  auto pdfOf = [&](const QString& kind) {
    return QDir(g.Folder()).filePath(kind + QStringLiteral(".pdf"));
  };
  auto writePdf = [&](const QString& kind, const std::function<void()>& button) {
    const QString path = pdfOf(kind);
    const kv::ScopedFileChooser chooser(
        [path](kv::FileChoice, const kv::FileRequest&) { return path; });
    button();
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  };

  // ---------------------------------------------------------------- stock list, both ways
  // Landscape: the columns at their widths; portrait: fewer, shrunk to the
  // page, so that the unit's caption takes two lines.
  const QStringList landscape = {U("品番"),     U("商品ID"),   U("商品名"), U("商品説明"),
                                 U("仕入先"),   U("在庫数"),   U("単位"),   U("原価"),
                                 U("在庫金額"), U("予定価格"), U("仕入日"), U("販売価格"),
                                 U("粗利"),     U("利益率(%)")};
  QStringList portrait = landscape;
  portrait.removeAll(U("商品ID"));
  portrait.removeAll(U("仕入先"));
  for (const int direction : {1, 0}) {
    const QString kind =
        direction == 1 ? QStringLiteral("list-landscape") : QStringLiteral("list-portrait");
    menu("StockListPrintMenu", "TStockListPrintForm", [&](QWidget* w) {
      auto* dialog = static_cast<TStockListPrintForm*>(w);
      TickLines(dialog->ReadDataLV(), direction == 1 ? landscape : portrait,
                [dialog](int i) { dialog->ToggleLine(i); });
      dialog->PrintDirRGroup()->SetItemIndex(direction);
      dialog->DayRGroup()->SetItemIndex(0);
      const kv::ScopedListPrintPreviewer preview(capture(kind, &engine.PdfCollector()));
      dialog->RunPrint(false);
      writePdf(kind, [dialog] { dialog->RunPrint(true); });
    });
  }

  // ---------------------------------------------------------------- stock list kept at its widths
  // 行わない: the landscape columns and 出庫金額 are wider than the band; the
  // columns from the first that does not fit whole are left out, never cut
  // at the paper's edge.
  menu("StockListPrintMenu", "TStockListPrintForm", [&](QWidget* w) {
    auto* dialog = static_cast<TStockListPrintForm*>(w);
    TickLines(dialog->ReadDataLV(), QStringList(landscape) << U("出庫金額"),
              [dialog](int i) { dialog->ToggleLine(i); });
    dialog->PrintDirRGroup()->SetItemIndex(1);
    dialog->GridWidthRGroup()->SetItemIndex(0);
    dialog->DayRGroup()->SetItemIndex(0);
    const QString kind = QStringLiteral("list-kept");
    const kv::ScopedListPrintPreviewer preview(capture(kind, &engine.PdfCollector()));
    dialog->RunPrint(false);
    writePdf(kind, [dialog] { dialog->RunPrint(true); });
  });

  // ---------------------------------------------------------------- codes that differ at the end
  // 品番 and 商品ID set narrower than their codes in the width dialog, as a
  // user sets them: every code prints its start and its end, so that items
  // whose codes differ only at the end (…LONG1 to …LONG4, 4901234567894 and
  // 4901234567890) never print the same code.
  menu("StockListPrintMenu", "TStockListPrintForm", [&](QWidget* w) {
    auto* dialog = static_cast<TStockListPrintForm*>(w);
    TickLines(dialog->ReadDataLV(), {U("品番"), U("商品ID"), U("商品名")}, [dialog](int i) { dialog->ToggleLine(i); });
    for (const auto& [caption, width] : {std::pair{"品番", "60"}, std::pair{"商品ID", "50"}}) {
      const auto lines = dialog->ReadDataLV()->findItems(U(caption), Qt::MatchExactly, 0);
      ASSERT_EQ(lines.size(), 1) << caption;
      const int index = dialog->ReadDataLV()->indexOfTopLevelItem(lines.front());
      EXPECT_TRUE(WithModal(
          "TPrintWidthForm", [dialog, index] { dialog->EditLineWidth(index); },
          [width = width](QWidget* form) {
            form->findChild<TBaseEdit*>(QStringLiteral("PrintWidthEdit"))->setText(QString::fromLatin1(width));
            form->findChild<TBitBtn2*>(QStringLiteral("SettingBtn"))->click();
          }));
      EXPECT_EQ(lines.front()->text(1), QString::fromLatin1(width));
    }
    dialog->PrintDirRGroup()->SetItemIndex(0);
    dialog->GridWidthRGroup()->SetItemIndex(0);
    dialog->DayRGroup()->SetItemIndex(0);
    const QString kind = QStringLiteral("list-codes");
    const kv::ScopedListPrintPreviewer preview(capture(kind, &engine.PdfCollector()));
    dialog->RunPrint(false);
    writePdf(kind, [dialog] { dialog->RunPrint(true); });
  });
  {
    // Read back from the PDF: each printed code is the start and the end
    // of exactly one item's code around "…" (or the code whole), and every
    // item's 品番 and 商品ID is printed once.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                             pdfOf(QStringLiteral("list-codes")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QStringList words = QString::fromUtf8(text.readAllStandardOutput())
                                  .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // The item numbers and goods IDs, each as often as the items hold it
    // (the item of digits has the same text as both).
    std::map<QString, int> expected;
    for (const SeedItem& item : kItems) {
      ++expected[U(item.goodsTurn)];
      ++expected[U(item.goodsId)];
    }
    std::map<QString, int> printed;
    QStringList shortened;
    for (const QString& word : words) {
      const qsizetype mark = word.indexOf(QChar(0x2026));
      QStringList standsFor;
      for (const auto& [code, count] : expected) {
        if (word == code || (mark >= 0 && word.size() - 1 < code.size() && code.startsWith(word.left(mark)) &&
                             code.endsWith(word.mid(mark + 1))))
          standsFor << code;
      }
      if (standsFor.isEmpty()) continue;
      // No two codes print alike: a printed code stands for one code.
      EXPECT_EQ(standsFor.size(), 1) << word.toStdString() << " stands for " << standsFor.join(' ').toStdString();
      ++printed[standsFor.front()];
      if (mark >= 0) shortened << word;
    }
    for (const auto& [code, count] : expected)
      EXPECT_EQ(printed[code], count) << code.toStdString() << " in list-codes.pdf";
    // The narrow columns shorten the long codes: they are met with the
    // mark, not only whole.
    EXPECT_GE(shortened.size(), 8) << shortened.join(' ').toStdString();
  }

  // ---------------------------------------------------------------- stock-taking list
  menu("InventoryListPrintMenu", "TInventoryListPrintForm", [&](QWidget* w) {
    auto* dialog = static_cast<TInventoryListPrintForm*>(w);
    const kv::ScopedListPrintPreviewer preview(
        capture(QStringLiteral("stocktaking"), &engine.PdfCollector()));
    dialog->RunPrint(false);
    writePdf(QStringLiteral("stocktaking"), [dialog] { dialog->RunPrint(true); });
  });

  // ---------------------------------------------------------------- summary tables
  menu("SummaryMenu", "TSummaryForm", [&](QWidget* w) {
    auto* summary = static_cast<TSummaryForm*>(w);
    const struct {
      TSummaryForm::Page page;
      const char* kind;
    } tables[] = {{TSummaryForm::pgAbc, "abc"},
                  {TSummaryForm::pgMonth, "month"},
                  {TSummaryForm::pgDay, "day"},
                  {TSummaryForm::pgInOut, "inout"}};
    for (const auto& table : tables) {
      SCOPED_TRACE(table.kind);
      if (table.page == TSummaryForm::pgMonth) {
        TComboBox2* year = summary->Combo(QStringLiteral("YearCBox"));
        year->SetItemIndex(year->findText(U("2025年")));
      } else if (table.page == TSummaryForm::pgDay) {
        TComboBox2* year = summary->Combo(QStringLiteral("YearDaySumCBox"));
        year->SetItemIndex(year->findText(U("2025年")));
        TComboBox2* month = summary->Combo(QStringLiteral("MonthDaySumCBox"));
        month->SetItemIndex(month->findText(U("12月")));
      }
      summary->KindButton(table.page)->Click();
      ASSERT_FALSE(summary->SummaryGrid()->isHidden());
      EXPECT_TRUE(WithModal(
          "TABCPrintForm", [summary] { summary->PrintBtnClick(); },
          [&](QWidget* d) {
            auto* dialog = static_cast<TABCPrintForm*>(d);
            const QString kind = QString::fromLatin1(table.kind);
            const kv::ScopedListPrintPreviewer preview(capture(kind, &engine.PdfCollector()));
            dialog->StockListPrintBtnClick(false);
            writePdf(kind, [dialog] { dialog->StockListPrintBtnClick(true); });
          }));
    }
    // The in/out table of its default columns kept at its widths (行わない):
    // the columns the band does not hold whole are left out.
    EXPECT_TRUE(WithModal(
        "TABCPrintForm", [summary] { summary->PrintBtnClick(); },
        [&](QWidget* d) {
          auto* dialog = static_cast<TABCPrintForm*>(d);
          const QString kind = QStringLiteral("inout-kept");
          dialog->GridWidthRGroup()->SetItemIndex(0);
          const kv::ScopedListPrintPreviewer preview(capture(kind, &engine.PdfCollector()));
          dialog->StockListPrintBtnClick(false);
          writePdf(kind, [dialog] { dialog->StockListPrintBtnClick(true); });
        }));
    // Every in/out column shown (出庫表示設定) and printed on A4 across,
    // shrunk to the page (the dialog's defaults): the empty columns give
    // their width to the figures.
    {
      const std::vector<ItemDef> shownWere = ShipmentListItems;
      for (ItemDef& def : ShipmentListItems) def.shown = true;
      NormalizeShipmentListItems();
      ASSERT_TRUE(SaveShipmentListItems());
      summary->KindButton(TSummaryForm::pgInOut)->Click();
      ASSERT_EQ(summary->SummaryGrid()->ColCount(), 4 + kShipmentListItemCount);
      EXPECT_TRUE(WithModal(
          "TABCPrintForm", [summary] { summary->PrintBtnClick(); },
          [&](QWidget* d) {
            auto* dialog = static_cast<TABCPrintForm*>(d);
            const QString kind = QStringLiteral("inout-every");
            dialog->GridWidthRGroup()->SetItemIndex(1);
            dialog->SummaryRGroup()->SetItemIndex(0);
            const kv::ScopedListPrintPreviewer preview(capture(kind, &engine.PdfCollector()));
            dialog->StockListPrintBtnClick(false);
            writePdf(kind, [dialog] { dialog->StockListPrintBtnClick(true); });
          }));
      ShipmentListItems = shownWere;
      ASSERT_TRUE(SaveShipmentListItems());
    }
  });

  // ---------------------------------------------------------------- business documents
  menu("DocumentMenu", "TDocumentForm", [&](QWidget* w) {
    auto* document = static_cast<TDocumentForm*>(w);
    const struct {
      int kind;
      bool b5;
      const char* name;
      QStringList names;  // the texts that name the kind
    } kinds[] = {{kv::dkBill, false, "document-bill", {U("請 求 書"), U("下記の通りご請求申し上げます"), U("ご請求金額")}},
                 {kv::dkBill, true, "document-bill-b5", {U("請 求 書"), U("下記の通りご請求申し上げます"), U("ご請求金額")}},
                 {kv::dkDelivered, false, "document-delivery", {U("納 品 書"), U("下記の通り納品いたしました"), U("合計金額")}},
                 {kv::dkEstimate, false, "document-estimate", {U("御 見 積 書"), U("下記の通りお見積り申し上げます"), U("御見積金額")}}};
    for (const auto& k : kinds) {
      SCOPED_TRACE(k.name);
      document->KindBtnClick(k.kind);
      (k.b5 ? document->B5RBtn() : document->A4RBtn())->click();
      document->Edit(QStringLiteral("YearEdit"))->setText(QStringLiteral("2025"));
      document->Edit(QStringLiteral("MonthEdit"))->setText(QStringLiteral("12"));
      document->Edit(QStringLiteral("DayEdit"))->setText(QStringLiteral("31"));
      document->Edit(QStringLiteral("NoEdit"))->setText(kDocumentNumber);
      document->Edit(QStringLiteral("NameEdit"))->setText(kCustomer);
      document->Edit(QStringLiteral("ItemEdit"))
          ->setText(U("年末特別納品分（𠮷野家・鷗外記念版）"));
      XyxGrid* lines = document->Grid();
      const struct {
        const char* code;
        const char* name;
        const char* quantity;
        const char* price;
        const char* amount;
      } rows[] = {// the largest figures a line prints whole: smaller, never "#"
                  {"", kItems[0].name, "999999", "1", "999999"},
                  {"", kItems[1].name, "1", "999999999", "999999999"},
                  {"", kItems[2].name, "999999", "999", "998999001"},
                  {"", "BP-2025-0001-ITEM-NUMBER-LONG1", "12", "1280", "15360"},
                  {kItems[5].goodsTurn, kItems[5].name, "1", "100", "100"}};
      for (int r = 0; r < static_cast<int>(std::size(rows)); ++r) {
        lines->SetStr(r + 1, 0, U(rows[r].code));
        lines->SetStr(r + 1, 1, U(rows[r].name));
        lines->SetStr(r + 1, 2, QString::fromLatin1(rows[r].quantity));
        lines->SetStr(r + 1, 3, QString::fromLatin1(rows[r].price));
        lines->SetStr(r + 1, 4, QString::fromLatin1(rows[r].amount));
      }
      document->RecalcSubtotal();
      // The PDF button runs the report that both outputs draw.
      writePdf(QString::fromLatin1(k.name), [document] { document->PrintBtnClick(true); });
      TSeikyuPrintForm* print = SeikyuPrintForm();
      EXPECT_TRUE(
          g.AddReport(QString::fromLatin1(k.name), print->SeikyuRep(), &print->Collector()));
      // Each kind reads as itself, not as a bill.
      QStringList texts;
      for (const typQRepPDFData& item : print->Collector().Pages().at(0)) texts << item.Text;
      for (const QString& name : k.names)
        EXPECT_TRUE(texts.contains(name)) << name.toStdString() << " not on " << k.name;
      if (k.kind != kv::dkBill) {
        EXPECT_FALSE(texts.contains(U("請 求 書"))) << k.name;
      }
    }
    // A bill of fractional quantities and prices typed into the cells: the
    // window works the amounts out, and the PDF shows every figure as typed.
    {
      const QString kind = QStringLiteral("document-fractions");
      SCOPED_TRACE("document-fractions");
      document->KindBtnClick(kv::dkBill);
      document->A4RBtn()->click();
      XyxGrid* lines = document->Grid();
      for (int r = 1; r < lines->RowCount(); ++r)
        for (int c = 0; c <= 4; ++c) lines->SetStr(r, c, QString());
      lines->setFocus();
      for (int r = 0; r < static_cast<int>(std::size(kTypedLines)); ++r) {
        const TypedLine& line = kTypedLines[r];
        lines->SetStr(r + 1, 1, U(line.name));
        for (const auto& [col, text] : {std::pair{2, line.quantity}, std::pair{3, line.price}}) {
          lines->FocusCell(col, r + 1, true);
          lines->StartEdit(true);
          lines->InplaceEditor()->SetText(U(text));
          lines->EndEdit();
        }
        EXPECT_EQ(lines->GetDispStr(r + 1, 4), U(line.amount)) << line.name;
      }
      EXPECT_EQ(document->Edit(QStringLiteral("SubtotalEdit"))->text(), U(kTypedSubtotal));
      EXPECT_EQ(document->Edit(QStringLiteral("TaxEdit"))->text(), U(kTypedTax));
      EXPECT_EQ(document->Edit(QStringLiteral("TotalEdit"))->text(), U(kTypedTotal));
      writePdf(kind, [document] { document->PrintBtnClick(true); });
      // Read back from the PDF: each line's name, quantity, price and amount
      // on one line, and the totals as the window shows them.
      const std::vector<pdftest::Word> words = pdftest::Words(pdfOf(kind));
      auto onOneLine = [&](const QStringList& figures) {
        return std::any_of(words.begin(), words.end(), [&](const pdftest::Word& first) {
          return first.page == 1 && first.text == figures.front() &&
                 std::all_of(figures.begin(), figures.end(), [&](const QString& figure) {
                   return std::any_of(words.begin(), words.end(), [&](const pdftest::Word& w) {
                     return w.page == 1 && w.text == figure &&
                            std::abs(w.box.center().y() - first.box.center().y()) < 3;
                   });
                 });
        });
      };
      for (const TypedLine& line : kTypedLines)
        EXPECT_TRUE(onOneLine({U(line.name), U(line.shownQuantity), U(line.shownPrice), U(line.amount)}))
            << line.name;
      for (const char* figure : {kTypedSubtotal, kTypedTax, kTypedTotal})
        EXPECT_TRUE(onOneLine({U(figure)})) << figure;
      EXPECT_TRUE(onOneLine({QChar(kv::kYenSign) + U(kTypedTotal) + u'-'}));
      TSeikyuPrintForm* print = SeikyuPrintForm();
      EXPECT_TRUE(g.AddReport(kind, print->SeikyuRep(), &print->Collector()));
    }
    // A bill of one large line: 128,000 x 13,579.5 prints every figure
    // whole, the line's and the totals smaller than the page's font. Ten
    // times the quantity would print the line and its totals as "#": that
    // bill is not written, and the user is told which figures do not fit.
    {
      const QString kind = QStringLiteral("document-large");
      SCOPED_TRACE("document-large");
      XyxGrid* lines = document->Grid();
      for (int r = 1; r < lines->RowCount(); ++r)
        for (int c = 0; c <= 4; ++c) lines->SetStr(r, c, QString());
      lines->SetStr(1, 1, U("大口の納品"));
      const auto type = [lines](int col, const char* text) {
        lines->FocusCell(col, 1, true);
        lines->StartEdit(true);
        lines->InplaceEditor()->SetText(U(text));
        lines->EndEdit();
      };
      type(2, "128000");
      type(3, "13579.5");
      const QStringList shown = {U("128,000"), U("13,579.5"), U("1,738,176,000")};
      EXPECT_EQ(lines->GetDispStr(1, 4), shown[2]);
      const QString subtotal = document->Edit(QStringLiteral("SubtotalEdit"))->text();
      const QString tax = document->Edit(QStringLiteral("TaxEdit"))->text();
      const QString total = document->Edit(QStringLiteral("TotalEdit"))->text();
      const qsizetype told = messages.size();
      writePdf(kind, [document] { document->PrintBtnClick(true); });
      EXPECT_EQ(messages.size(), told);
      const std::vector<pdftest::Word> words = pdftest::Words(pdfOf(kind));
      const auto printed = [&](const QString& figure) {
        return std::any_of(words.begin(), words.end(), [&](const pdftest::Word& w) { return w.text == figure; });
      };
      for (const QString& figure : shown + QStringList{subtotal, tax, total})
        EXPECT_TRUE(printed(figure)) << figure.toStdString();
      TSeikyuPrintForm* print = SeikyuPrintForm();
      EXPECT_TRUE(g.AddReport(kind, print->SeikyuRep(), &print->Collector()));

      type(2, "1280000");
      const QString refused = pdfOf(QStringLiteral("document-large-refused"));
      const kv::ScopedFileChooser chooser([refused](kv::FileChoice, const kv::FileRequest&) { return refused; });
      document->PrintBtnClick(true);
      EXPECT_FALSE(QFile::exists(refused));
      ASSERT_EQ(messages.size(), told + 1);
      EXPECT_EQ(messages.takeLast(), U("次の数値が欄に収まらないため、PDF保存できません。\n"
                                       "1行目の数量 1,280,000\n1行目の金額 17,381,760,000\n"
                                       "小計 17,381,760,000\n合計金額 19,119,936,000"));
    }
  });

  // ---------------------------------------------------------------- item tags of every bar type
  struct TagRun {
    QString kind;
    int barType = 0;
    QStringList labels;  // the label pictures with bars
    QStringList codes;   // their codes
  };
  std::vector<TagRun> tagRuns;
  menu("ItemDisplayPrintMenu", "TItemDisplayPrintForm", [&](QWidget* w) {
    auto* dialog = static_cast<TItemDisplayPrintForm*>(w);
    TItemDisplayQRForm* form = ItemDisplayQRForm();
    dialog->AllDataRBtn->setChecked(true);
    dialog->OnePrintRBtn->setChecked(true);
    dialog->GoodsIDRBtn->setChecked(true);
    for (std::size_t t = 0; t < kv::kItemTagBarTypes.size(); ++t) {
      TagRun run;
      run.barType = kv::kItemTagBarTypes[t].barType;
      // "tags-code128", "tags-jan", "tags-nw7" ...: the box's text up to a bracket, letters and
      // digits.
      run.kind =
          QStringLiteral("tags-") + QString::fromUtf16(kv::kItemTagBarTypes[t].text)
                                        .section(QLatin1Char('('), 0, 0)
                                        .toLower()
                                        .remove(QRegularExpression(QStringLiteral("[^a-z0-9]")));
      SCOPED_TRACE(run.kind.toStdString());
      dialog->BarTypeCBox->SetItemIndex(static_cast<int>(t));
      TQuickRep& report = form->ItemDisplayQuickRep();
      const kv::ScopedListPrintPreviewer preview([&](TQuickRep& r) {
        r.Prepare();
        // Each tag's controls in turn; a tag's frame holds its barcode. A "#"
        // in place of a tag's code stands for that code (one tag an item).
        const std::size_t perTag = form->PrintBand->Controls().size();
        const auto& controls = form->PrintBand->Controls();
        const auto codeAt = static_cast<std::size_t>(
            std::find(controls.begin(), controls.end(), form->T_1_3) - controls.begin());
        PrintGallery::HiddenFigures codes;
        for (int p = 0, tag = 0; p < r.PageCount(); ++p) {
          const auto& items = r.PageItems(p);
          for (std::size_t first = 0; first + perTag <= items.size(); first += perTag, ++tag) {
            if (items[first + codeAt].control->Kind() != qrkLabel) continue;
            const auto* code = static_cast<const TQRLabel*>(items[first + codeAt].control.get());
            if (code->Caption.isEmpty() || code->Caption.count(u'#') != code->Caption.size()) continue;
            StockRecord record;
            GlobalStockGrid.GetRecordAtRow(GlobalStockGrid.Grid()->FixedRows() + tag, record);
            codes[{p, static_cast<int>(first + codeAt)}] = TItemDisplayQRForm::TagCodeOf(record, 1);
          }
        }
        EXPECT_TRUE(g.AddReport(run.kind, r, &form->Collector(), codes));
        if (!Decodable(run.barType)) return;
        for (int p = 0; p < r.PageCount(); ++p) {
          const QImage page = r.PageImage(p, 300);
          const auto& items = r.PageItems(p);
          const double dots = 300.0 / (96.0 * r.Zoom() / 100.0);
          for (std::size_t first = 0; first + perTag <= items.size(); first += perTag) {
            QRectF frame;
            const TQRImage* bars = nullptr;
            for (std::size_t i = first; i < first + perTag; ++i) {
              frame = frame.united(items[i].box);
              if (items[i].control->Kind() == qrkImage)
                bars = static_cast<const TQRImage*>(items[i].control.get());
            }
            if (!bars || bars->Picture.isNull()) continue;
            const int tag = static_cast<int>(first / perTag);
            const QString file =
                QDir(tmp_.path()).filePath(run.kind + QStringLiteral("-%1.png").arg(tag));
            page.copy(QRectF(frame.left() * dots, frame.top() * dots, frame.width() * dots,
                             frame.height() * dots)
                          .toAlignedRect())
                .save(file);
            StockRecord record;
            GlobalStockGrid.GetRecordAtRow(GlobalStockGrid.Grid()->FixedRows() + tag, record);
            run.labels << file;
            run.codes << TItemDisplayQRForm::TagCodeOf(record, 1);
          }
        }
      });
      dialog->StockListPrintBtnClick(dialog->StockListPrintBtn);
      EXPECT_GT(report.PageCount(), 0);
      tagRuns.push_back(run);
      writePdf(run.kind, [dialog] { dialog->StockListPrintBtnClick(dialog->StockListPDFBtn); });
    }
  });
  if (kvtest::HaveBarcodeDecoder()) {
    QStringList files;
    for (const TagRun& run : tagRuns) {
      // Every bar type the decoder reads has tags with bars in the project.
      if (Decodable(run.barType)) {
        EXPECT_FALSE(run.labels.isEmpty()) << run.kind.toStdString() << ": no tag with bars";
      }
      files += run.labels;
    }
    const std::vector<QStringList> read = Decode(files);
    std::size_t at = 0;
    for (const TagRun& run : tagRuns) {
      for (qsizetype i = 0; i < run.labels.size(); ++i, ++at) {
        const QStringList symbols = read[at];
        EXPECT_EQ(symbols.size(), 1)
            << run.kind.toStdString() << " tag " << i << ": " << symbols.join(',').toStdString();
        if (symbols.size() == 1) {
          EXPECT_EQ(CodeOf(symbols[0], run.codes[i], run.barType), run.codes[i])
              << run.kind.toStdString();
        }
      }
    }
    std::cout << files.size() << " tag barcodes read back\n";
  } else {
    std::cout << "zbarimg (Debian package zbar-tools) is not installed: the tags' barcodes were "
                 "not read back\n";
  }

  // ---------------------------------------------------------------- goods page
  {
    const QString folder = TMakeGoodsPageForm::TemplateFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(QDir(folder).filePath(QStringLiteral("goods.htm")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(GoodsPageTemplate());
    file.close();
    GlobalStockGrid.SelectGoodsTurn(U(kItems[0].goodsTurn));
    menu("MakeGoodsPageMenu", "TMakeGoodsPageForm", [&](QWidget* w) {
      auto* form = static_cast<TMakeGoodsPageForm*>(w);
      form->TemplateListBox()->setCurrentRow(0);
      form->PreviewBtn()->click();
      ASSERT_EQ(opened_.size(), 1);
      QFile page(QUrl(opened_.front()).isLocalFile() ? QUrl(opened_.front()).toLocalFile()
                                                     : opened_.front());
      ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << opened_.front().toStdString();
      QTextDocument document;
      document.setDefaultFont(QFont(QStringLiteral("IPAPGothic"), 12));
      document.setTextWidth(800);
      document.setHtml(AnsiToWide(page.readAll().toStdString()));
      QImage image(800, static_cast<int>(document.size().height()) + 1, QImage::Format_RGB32);
      image.fill(Qt::white);
      QPainter painter(&image);
      document.drawContents(&painter);
      painter.end();
      QStringList values = {U(kItems[0].goodsTurn), U(kItems[0].goodsId), U(kItems[0].name),
                            QStringLiteral("9,999,997")};
      values += U(kItems[0].description).split(QStringLiteral("\r\n"));
      g.AddPicture(
          PrintGallery::PageName(QStringLiteral("goods"), 0), image,
          CheckGoodsPage(PrintGallery::PageName(QStringLiteral("goods"), 0), document, values));
    });
  }

  // ---------------------------------------------------------------- results
  const QStringList expectedPages = {QStringLiteral("list-landscape-page-1"),
                                     QStringLiteral("list-portrait-page-1"),
                                     QStringLiteral("stocktaking-page-1"),
                                     QStringLiteral("abc-page-1"),
                                     QStringLiteral("month-page-1"),
                                     QStringLiteral("day-page-1"),
                                     QStringLiteral("inout-page-1"),
                                     QStringLiteral("list-kept-page-1"),
                                     QStringLiteral("list-codes-page-1"),
                                     QStringLiteral("inout-kept-page-1"),
                                     QStringLiteral("inout-every-page-1"),
                                     QStringLiteral("document-bill-page-1"),
                                     QStringLiteral("document-bill-b5-page-1"),
                                     QStringLiteral("document-delivery-page-1"),
                                     QStringLiteral("document-estimate-page-1"),
                                     QStringLiteral("document-fractions-page-1"),
                                     QStringLiteral("document-large-page-1"),
                                     QStringLiteral("tags-jan-page-1"),
                                     QStringLiteral("goods-page-1")};
  for (const QString& page : expectedPages)
    EXPECT_TRUE(g.Pages().contains(page))
        << page.toStdString() << " missing from " << g.Pages().join(' ').toStdString();
  // The tables kept at their widths ask once a run (print, PDF) about the
  // columns the paper does not hold; the tables shrunk to the page print
  // every figure whole. The sample's long item numbers and goods IDs, kept
  // at their start and end around "…" where their columns are too narrow,
  // are named in the same question, and only they.
  QStringList leftOut;
  const QRegularExpression narrowLine(U("^印刷幅が足りない列\\((.*)\\)は、一部の値が縮小・省略されて印刷されます。$"));
  for (const QString& text : messages) {
    if (text.startsWith(U("用紙の幅に収まらない列(")) || text.startsWith(U("印刷幅が足りない列("))) {
      for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = narrowLine.match(line);
        if (!m.hasMatch()) continue;
        for (const QString& caption : m.captured(1).split(U("、")))
          EXPECT_TRUE(caption == U("品番") || caption == U("商品ID")) << text.toStdString();
      }
      if (text.startsWith(U("用紙の幅に収まらない列("))) leftOut << text;
      continue;
    }
    EXPECT_TRUE(text.contains(U("バーコードを印刷できない在庫が")))
        << "unexpected message: " << text.toStdString();
  }
  EXPECT_EQ(leftOut.count(U("用紙の幅に収まらない列(出庫金額、利益率(%))は印刷されません。\n"
                            "印刷幅が足りない列(品番、商品ID)は、一部の値が縮小・省略されて印刷されます。\n"
                            "印刷を続けますか？")),
            2)
      << leftOut.join('\n').toStdString();
  EXPECT_EQ(leftOut.size(), 4) << leftOut.join('\n').toStdString();
  for (const QString& text : leftOut) EXPECT_TRUE(text.contains(U("は印刷されません。"))) << text.toStdString();

  QStringList unaccepted;
  for (const PrintFinding& f : g.Findings()) {
    const bool accepted = std::any_of(kAccepted.begin(), kAccepted.end(),
                                      [&](const Accepted& a) { return Matches(a, f); });
    if (!accepted) unaccepted << f.Line();
  }
  for (const Accepted& a : kAccepted) {
    const auto found = std::count_if(g.Findings().begin(), g.Findings().end(),
                                     [&](const PrintFinding& f) { return Matches(a, f); });
    if (found == 0) ADD_FAILURE() << "accepted but no longer found: " << a.key;
    std::cout << "reviewed: " << found << " findings of " << a.key << "\n";
  }
  EXPECT_TRUE(unaccepted.isEmpty()) << unaccepted.size() << " findings:\n"
                                    << unaccepted.join(QLatin1Char('\n')).toStdString();
  main->hide();
}

}  // namespace
