#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <string>

#include "Kvprintdef.h"
#include "PrintText.h"
#include "PdfTools.h"
#include "ListPrintTestSupport.h"
#include "QuickRep.h"
#include "Shipmentdisplistdef.h"

namespace {

constexpr double kPxPerMm = 96.0 / 25.4;

// ---------------------------------------------------------------- column fitting

struct FitCase {
  int band;
  int mode;
  bool centering;
  std::vector<int> widths;
  std::vector<bool> printed;  // empty: all printed
  std::vector<int> fitted;  // of the columns placed
  int left;
  QStringList outside = {};  // columns left out: they do not fit the band whole
};

class FitColumnsTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitColumnsTest, ScalesAndCentresTheTableInTheBand) {
  const FitCase& c = GetParam();
  TQuickRep report;
  report.Page.LeftMargin = 48 / kPxPerMm;
  report.Page.RightMargin = (794 - 48 - c.band) / kPxPerMm;
  TQRBand* header = report.AddBand(rbColumnHeader);
  ASSERT_DOUBLE_EQ(header->Width(), c.band);

  ListPrintLayout engine;
  engine.SetColumnHeaderBand(header);
  engine.SetGridWidthMode(c.mode);
  engine.SetCentering(c.centering);
  for (std::size_t i = 0; i < c.widths.size(); ++i) {
    PrintItem item;
    item.Printed = c.printed.empty() || c.printed[i];
    item.Width = c.widths[i];
    item.Caption = QString(QChar(u'a' + static_cast<int>(i)));
    engine.AddPrintItem(item);
  }
  ASSERT_TRUE(engine.FitColumns());
  std::vector<int> fitted;
  for (const PrintItem& item : engine.PrintItems())
    if (item.Printed && !item.OutsideBand) fitted.push_back(item.FittedWidth);
  EXPECT_EQ(fitted, c.fitted);
  EXPECT_EQ(engine.TableLeft(), c.left);
  EXPECT_EQ(engine.ColumnsOutsideBand(), c.outside);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FitColumnsTest,
    ::testing::Values(
        FitCase{698, 0, false, {100, 200, 300}, {}, {100, 200, 300}, 0},
        FitCase{698, 0, true, {100, 200, 300}, {}, {100, 200, 300}, 49},
        FitCase{698, 1, true, {100, 200, 300}, {}, {100, 200, 300}, 49},
        FitCase{698, 2, true, {100, 200, 300}, {}, {116, 232, 348}, 1},
        // Shrunk without rows: columns of nothing keep what their names need
        // (13) and share the rest of the band by what each gave back.
        FitCase{500, 1, true, {100, 200, 300}, {}, {84, 166, 248}, 1},
        FitCase{500, 2, false, {100, 200, 300}, {}, {84, 166, 248}, 0},
        // Wider than the band without fitting: the columns from the first
        // that does not fit whole are left out, and what stays is centred.
        FitCase{500, 0, true, {100, 200, 300}, {}, {100, 200}, 100, {"c"}},
        FitCase{500, 0, false, {100, 401, 50}, {}, {100}, 0, {"b", "c"}},
        FitCase{500, 0, false, {100, 500}, {}, {100}, 0, {"b"}},
        FitCase{500, 0, false, {600, 50}, {}, {}, 0, {"a", "b"}},
        FitCase{500, 0, false, {250, 250}, {}, {250, 250}, 0},
        FitCase{500, 0, false, {100, 5000, 400}, {true, false, true}, {100, 400}, 0},
        // Unprinted columns count nowhere.
        FitCase{698, 2, true, {100, 5000, 200, 300}, {true, false, true, true}, {116, 232, 348}, 1},
        // No width at all: nothing to scale, no division.
        FitCase{698, 2, true, {0, 0}, {}, {0, 0}, 349},
        FitCase{698, 1, false, {}, {}, {}, 0},
        // A negative stored width prints as nothing.
        FitCase{698, 2, false, {-50, 100}, {}, {0, 698}, 0},
        FitCase{698, 0, false, {-50, 100}, {}, {0, 100}, 0}));

// ---------------------------------------------------------------- number texts

struct NumberCase {
  const char* text;
  int kind;
  const char* expected;
};

const NumberCase kNumberCases[] = {
    {"1,234.567", 3, "1,234.56"}, {"1234.5", 3, "1,234.5"}, {"12", 3, "12"},
    {"abc", 3, "0"},              {"", 3, ""},              {"-1234567.891", 0, "-1,234,567.89"},
    {"12abc", 4, "12"},           {"2.45", 5, "2.5"},       {"2.44", 5, "2.4"},
    {"", 5, ""},                  {"1234", 5, "1,234.0"},   {"1.005", 6, "1.01"},
    {"1,000.004", 6, "1,000.00"}, {"abc", 6, "0.00"},
    // Rounded on the decimal written, never on its binary form times 100.
    {"1,098,898,901.1", 3, "1,098,898,901.1"}, {"148,224,164.075", 6, "148,224,164.08"},
    {"567895246.425", 6, "567,895,246.43"},    {"-0.04", 5, "0.0"},
};

void ExpectNumberTable(const char* locale) {
  for (const NumberCase& c : kNumberCases) {
    EXPECT_EQ(kv::ListNumberText(QString::fromUtf8(c.text), c.kind), QString::fromUtf8(c.expected))
        << "text '" << c.text << "' kind " << c.kind << " under " << locale;
  }
  const QString longText(65, QLatin1Char('1'));
  EXPECT_EQ(kv::ListNumberText(longText, 3), QString()) << locale;
  EXPECT_TRUE(kv::ListNumberText(longText.left(64), 3).startsWith(QStringLiteral("1,111,"))) << kv::ListNumberText(longText.left(64), 3).toStdString();
}

TEST(ListNumberText, FormatsCellsTheSameUnderAnyLocale) {
  ExpectNumberTable("C");
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  ExpectNumberTable("de_DE.UTF-8");
  std::setlocale(LC_ALL, saved.c_str());
}

// ---------------------------------------------------------------- picture cells

QString WriteImage(const QString& path, const QImage& image) {
  image.save(path);
  return path;
}

QImage Solid(int w, int h, QColor color, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(color);
  return image;
}

bool IsWhite(QRgb p) { return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245; }
bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

TEST(LoadPictureCell, ShrinksLargePicturesAndCentresSmallOnes) {
  QTemporaryDir dir;
  const QString wide = WriteImage(dir.filePath("wide.png"), Solid(2000, 1000, Qt::red));
  const QString small = WriteImage(dir.filePath("small.bmp"), Solid(40, 30, Qt::red));
  const QString tall = WriteImage(dir.filePath("tall.jpg"), Solid(100, 400, Qt::red));

  QImage cell;
  ASSERT_TRUE(kv::LoadPictureCell(wide, 100, 50, cell));
  EXPECT_EQ(cell.size(), QSize(100, 50));
  EXPECT_TRUE(IsRed(cell.pixel(0, 0)) && IsRed(cell.pixel(99, 49)));

  ASSERT_TRUE(kv::LoadPictureCell(small, 100, 50, cell));
  EXPECT_TRUE(IsRed(cell.pixel(30, 10)));
  EXPECT_TRUE(IsRed(cell.pixel(69, 39)));
  EXPECT_TRUE(IsWhite(cell.pixel(29, 10)));
  EXPECT_TRUE(IsWhite(cell.pixel(70, 39)));
  EXPECT_TRUE(IsWhite(cell.pixel(30, 9)));
  EXPECT_TRUE(IsWhite(cell.pixel(30, 40)));

  // 100 x 400 into 100 x 50: 12 wide (100 * 50 / 400), 50 high, centred.
  ASSERT_TRUE(kv::LoadPictureCell(tall, 100, 50, cell));
  EXPECT_TRUE(IsRed(cell.pixel(50, 25)));
  EXPECT_TRUE(IsWhite(cell.pixel(40, 25)));
  EXPECT_TRUE(IsWhite(cell.pixel(60, 25)));
}

TEST(LoadPictureCell, TransparentPartsOfAPngComeOutWhite) {
  QTemporaryDir dir;
  QImage png = Solid(20, 20, Qt::transparent, QImage::Format_ARGB32);
  {
    QPainter p(&png);
    p.fillRect(5, 5, 10, 10, Qt::red);
  }
  const QString path = WriteImage(dir.filePath("cut.png"), png);
  QImage cell;
  ASSERT_TRUE(kv::LoadPictureCell(path, 20, 20, cell));
  EXPECT_TRUE(IsWhite(cell.pixel(1, 1)));
  EXPECT_TRUE(IsRed(cell.pixel(10, 10)));
}

TEST(LoadPictureCell, RefusesUnknownKindsAndMissingFilesAndThrowsForBrokenOnes) {
  QTemporaryDir dir;
  const QString gif = WriteImage(dir.filePath("a.gif"), Solid(10, 10, Qt::red));
  QImage cell;
  EXPECT_FALSE(kv::LoadPictureCell(gif, 50, 50, cell));
  EXPECT_FALSE(kv::LoadPictureCell(dir.filePath("missing.png"), 50, 50, cell));
  QFile broken(dir.filePath("broken.jpg"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  EXPECT_THROW(kv::LoadPictureCell(broken.fileName(), 50, 50, cell), kv::ReportError);
}

// ---------------------------------------------------------------- rows

class ListPrintRowsTest : public kvtest::ListPrintFixture {};

TEST_F(ListPrintRowsTest, PictureCellsShowOnlyPicturesInsideTheProjectImageFolder) {
  QDir(ProjectDir()).mkpath(QStringLiteral("IMAGE"));
  WriteImage(ProjectDir() + "/IMAGE/in.png", Solid(40, 30, Qt::red));
  WriteImage(ProjectDir() + "/outside.png", Solid(40, 30, Qt::red));
  StockRecord inside = Item("A001", "箱", 1);
  inside.写真１ = QStringLiteral("in.png");
  StockRecord escaping = Item("A002", "箱", 1);
  escaping.写真１ = QStringLiteral("../outside.png");
  StockRecord absolute = Item("A003", "箱", 1);
  absolute.写真１ = ProjectDir() + "/outside.png";
  StockRecord missing = Item("A004", "箱", 1);
  missing.写真１ = QStringLiteral("gone.png");
  ShowItems({inside, escaping, absolute, missing});
  SetColumns({{37, 100}});
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetRowHeight(60);
  Prepare();

  const struct {
    int row;
    bool picture;
  } cases[] = {{2, true}, {3, false}, {4, false}, {5, false}, {2, true}};
  for (const auto& c : cases) {
    engine.FeedStockRow(c.row);
    const auto* image = static_cast<const TQRImage*>(engine.DetailCells()[0]);
    EXPECT_EQ(!image->Picture.isNull(), c.picture) << "row " << c.row;
    if (c.picture) {
      EXPECT_EQ(image->Picture.size(), QSize(96, 54));
    }
  }
}

TEST_F(ListPrintRowsTest, AStockRowWhoseItemIsGonePrintsEmptyNotThePreviousRow) {
  ShowItems({Item("A001", "りんご", 5), Item("A002", "みかん", 7)});
  SetColumns({{2, 85}, {7, 128}, {14, 60}});
  Prepare();
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.FeedStockRow(2);
  EXPECT_EQ(CellLines(1), QStringList{QStringLiteral("りんご")});
  GlobalStockList.RemoveItem(QStringLiteral("A002"));
  engine.FeedStockRow(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(CellLines(i).isEmpty()) << i;
}

TEST_F(ListPrintRowsTest, AMovementRowTheListDoesNotHoldPrintsEmpty) {
  ShipmentDispList list;  // no grid: it holds no row
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetDataKind(1);
  engine.SetMovementList(&list);
  SetColumns({{-1, 85}, {6, 60}});
  Prepare();
  auto* first = static_cast<TQRMemo*>(engine.DetailCells()[0]);
  first->Lines = QStringList{QStringLiteral("A001")};  // what the row before printed
  engine.FeedMovementRow(5);
  EXPECT_TRUE(CellLines(0).isEmpty());
  EXPECT_TRUE(CellLines(1).isEmpty());
  engine.SetMovementList(nullptr);
}

// An item's figures as loaded (a fractional 出庫数, the sales and fees as
// amounts) print as the stock list shows them, every figure whole.
TEST_F(ListPrintRowsTest, AnItemsFiguresPrintAsTheListShowsThem) {
  StockRecord r = Item(QStringLiteral("F001"), QStringLiteral("数字の品"), 13.5);
  r.原価 = 100;
  r.出庫数 = 6.5;
  r.販売価格 = 1100;
  r.手数料 = 110;
  r.振込金額 = 1100;
  r.粗利 = 340;
  ShowItems({r});
  const std::pair<int, const char*> figures[] = {{14, "13.5"},  {16, "6.5"}, {22, "1,350"},
                                                 {26, "1,100"}, {27, "110"}, {28, "1,100"},
                                                 {30, "340"},   {31, "650"}, {32, "30.9"}};
  std::vector<std::pair<int, int>> columns;
  for (const auto& [id, text] : figures) columns.push_back({id, 60});
  SetColumns(columns);
  Prepare();
  kv::ListPrintEngine().FeedStockRow(2);
  for (std::size_t i = 0; i < std::size(figures); ++i)
    EXPECT_EQ(CellLines(static_cast<int>(i)), QStringList{QString::fromUtf8(figures[i].second)})
        << "column " << figures[i].first;
}

TEST_F(ListPrintRowsTest, CellsAlignByKindAndLongTextsEndWithAMarkInsideTheCell) {
  const QString longName = QStringLiteral("とても長い商品名がこの欄には入りきらない");
  ShowItems({Item("A001", longName, 1234.5)});
  SetColumns({{2, 85}, {7, 64}, {14, 80}});
  kv::ListPrintEngine().PrintItems()[1].Caption = QStringLiteral("商品の正式名称");
  Prepare();
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.FeedStockRow(2);
  const auto* name = static_cast<const TQRMemo*>(engine.DetailCells()[1]);
  const auto* stock = static_cast<const TQRMemo*>(engine.DetailCells()[2]);
  EXPECT_EQ(name->Alignment, 0);
  EXPECT_EQ(stock->Alignment, 1);
  // The first line of the name, shortened to hold "…" inside the cell.
  ASSERT_EQ(CellLines(1).size(), 1);
  const QString shown = CellLines(1).front();
  ASSERT_TRUE(shown.endsWith(QChar(kv::kCutMark))) << shown.toStdString();
  EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
  EXPECT_GT(shown.size(), 2);
  EXPECT_LT(engine.TextMetrics().Width(shown), name->Width());
  EXPECT_EQ(CellLines(2), QStringList{QStringLiteral("1,234.5")});
  // A header caption wider than the column stands whole inside its frame,
  // smaller, on one line where a smaller size holds it there.
  EXPECT_EQ(engine.HeaderLabels()[0]->Caption, QStringLiteral("品番"));
  EXPECT_EQ(engine.HeaderLabels()[0]->FontScale, 1.0);
  const TQRLabel* caption = engine.HeaderLabels()[1];
  EXPECT_EQ(caption->Caption, QStringLiteral("商品の正式名称"));
  EXPECT_LT(caption->FontScale, 1.0);
  EXPECT_LT(engine.TextMetrics().AtPixelSize(caption->PixelSize(caption->Font())).Width(caption->Caption),
            caption->Width());
}

// The stock list print shows an amount with the decimals it holds.
TEST_F(ListPrintRowsTest, AmountsPrintWithTheDecimalsTheyHold) {
  StockRecord item = Item("A001", "箱", 1);
  item.原価 = 1098898901.1;
  item.予定価格 = 75479012.1;
  ShowItems({item});
  SetColumns({{2, 85}, {21, 150}, {22, 150}, {23, 150}});
  Prepare();
  kv::ListPrintEngine().FeedStockRow(2);
  EXPECT_EQ(CellLines(1), QStringList{QStringLiteral("1,098,898,901.1")});  // 原価
  EXPECT_EQ(CellLines(2), QStringList{QStringLiteral("1,098,898,901.1")});  // 在庫金額
  EXPECT_EQ(CellLines(3), QStringList{QStringLiteral("75,479,012.1")});     // 予定価格
}

// A column name that the header row holds on no line at the font's size
// wraps and shrinks until every line lies inside the frame; one that does
// not fit even at half the size ends with "…".
TEST_F(ListPrintRowsTest, HeaderCaptionsStayInsideTheirFrames) {
  ShowItems({Item("A001", "箱", 1)});
  SetColumns({{15, 13}, {7, 20}, {2, 40}});
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.PrintItems()[1].Caption = QStringLiteral("商品の正式名称と略称");
  Prepare();
  const kv::PrintTextMetrics& metrics = engine.TextMetrics();
  for (std::size_t i = 0; i < 3; ++i) {
    const TQRLabel* label = engine.HeaderLabels()[i];
    const TQRShape* frame = engine.HeaderFrames()[i];
    SCOPED_TRACE(label->Caption.toStdString());
    const kv::PrintTextMetrics drawn = metrics.AtPixelSize(label->PixelSize(label->Font()));
    const QStringList lines = label->Caption.split(QLatin1Char('\n'));
    EXPECT_GE(label->FontScale, 0.5);
    EXPECT_LE(lines.size() * drawn.LineHeight(), frame->Height() - 2 + 1e-6);
    // Three units clear of each side of the frame.
    for (const QString& line : lines) EXPECT_LT(drawn.Width(line), frame->Width() - 6);
    EXPECT_GE(label->Left(), frame->Left() + 3);
    EXPECT_LE(label->Left() + label->Width(), frame->Left() + frame->Width() - 3);
    EXPECT_GE(label->Top(), frame->Top());
    EXPECT_LE(label->Top() + label->Height(), frame->Top() + frame->Height());
  }
  // "単位" in a column too narrow for both characters: one above the other;
  // a long name cut at half the size; a short one as it is.
  EXPECT_EQ(engine.HeaderLabels()[0]->Caption, QStringLiteral("単\n位"));
  EXPECT_TRUE(engine.HeaderLabels()[1]->Caption.endsWith(QChar(kv::kCutMark)));
  EXPECT_EQ(engine.HeaderLabels()[2]->Caption, QStringLiteral("品番"));
  EXPECT_EQ(engine.HeaderLabels()[2]->FontScale, 1.0);
}

TEST_F(ListPrintRowsTest, TheTopLineHoldsFolderNameAndDateAsChosen) {
  kv::ScopedListPrintDate date(QDate(2025, 1, 9));
  CurrentFolder.name = QStringLiteral("倉庫Ａ");
  ListPrintLayout& engine = kv::ListPrintEngine();
  const struct {
    bool folder, day;
    const char* line;
  } cases[] = {{false, true, "2025/1/9"}, {true, false, "倉庫Ａ"}, {true, true, "倉庫Ａ 2025/1/9"}, {false, false, ""}};
  for (const auto& c : cases) {
    engine.SetPrintFolderName(c.folder);
    engine.SetPrintDate(c.day);
    EXPECT_EQ(engine.TopLineText(), QString::fromUtf8(c.line));
  }
  CurrentFolder.name.clear();
}

}  // namespace

namespace {

TEST_F(ListPrintRowsTest, ColumnsAreLaidOutSideBySideFromTheTableLeft) {
  ShowItems({Item("A001", "りんご", 5)});
  // Text, multi-line description, picture and number columns; centred.
  SetColumns({{2, 100}, {8, 120}, {37, 80}, {14, 60}});
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetCentering(true);
  engine.SetRowHeight(40);
  engine.SetTitleRowHeight(10);
  Prepare();
  ASSERT_EQ(engine.TableLeft(), (698 - 360) / 2);
  const int L = engine.TableLeft();
  struct Box {
    double left, top, width, height;
  };
  auto box = [](const TQRPrintable* c) { return Box{c->Left(), c->Top(), c->Width(), c->Height()}; };
  auto expectBox = [](const Box& b, const Box& e, const char* what) {
    EXPECT_DOUBLE_EQ(b.left, e.left) << what;
    EXPECT_DOUBLE_EQ(b.top, e.top) << what;
    EXPECT_DOUBLE_EQ(b.width, e.width) << what;
    EXPECT_DOUBLE_EQ(b.height, e.height) << what;
  };
  const int x[] = {0, 100, 220, 300};
  const int w[] = {100, 120, 80, 60};
  for (int i = 0; i < 4; ++i) {
    // A 12-pixel font does not fit a 10-pixel header row: the label fills it,
    // three units clear of the frame's sides.
    expectBox(box(engine.HeaderLabels()[i]), {L + 3.0 + x[i], 1, w[i] - 6.0, 8}, "header label");
    expectBox(box(engine.HeaderFrames()[i]), {double(L + x[i]), 0, double(w[i]), 10}, "header frame");
    expectBox(box(engine.DetailFrames()[i]), {double(L + x[i]), 0, double(w[i]), 40}, "detail frame");
  }
  expectBox(box(engine.DetailCells()[0]), {L + 4.0, 2, 92, 36}, "text cell");
  // Left-aligned, the multi-line cell keeps the text cells' gap from the
  // rules on both sides.
  expectBox(box(engine.DetailCells()[1]), {L + 4.0 + 100, 2, 112, 36}, "multi-line cell");
  expectBox(box(engine.DetailCells()[2]), {L + 2.0 + 220, 3, 76, 34}, "picture cell");
  expectBox(box(engine.DetailCells()[3]), {L + 4.0 + 300, 2, 52, 36}, "number cell");
  EXPECT_EQ(engine.DetailCells()[2]->Kind(), qrkImage);
  EXPECT_EQ(static_cast<const TQRMemo*>(engine.DetailCells()[3])->Alignment, 1);

  // With the header row taller than the font the label is centred on it.
  engine.SetTitleRowHeight(30);
  Prepare();
  expectBox(box(engine.HeaderLabels()[0]), {L + 3.0, 9, 94, 12}, "centred header label");
}

}  // namespace

namespace {

// 31 rows fill a landscape A4 page (rows of 20 from y = 98 up to the footer
// at 722): a page is added only when a row follows, on paper and in the PDF.
TEST_F(ListPrintRowsTest, PaperAndPdfBreakAtTheSameRowsWithoutHeaderOnlyPages) {
  const struct {
    int items;
    int pages;
  } cases[] = {{1, 1}, {31, 1}, {32, 2}, {62, 2}, {63, 3}};
  ListPrintLayout& engine = kv::ListPrintEngine();
  SetColumns({{2, 85}, {7, 128}});
  engine.SetOrientation(1);
  engine.SetAllRows(true);
  engine.SetGrid(grid_.get());
  TQuickRep& report = stockForm_->StockQuickRep();
  for (const auto& c : cases) {
    std::vector<StockRecord> items;
    for (int i = 0; i < c.items; ++i) items.push_back(Item(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), "x", 1));
    ShowItems(items);
    engine.SetPdfOutput(false);
    report.Prepare();
    EXPECT_EQ(report.PageCount(), c.pages) << c.items << " items on paper";
    engine.SetPdfOutput(true);
    report.Prepare();
    EXPECT_EQ(report.PageCount(), c.pages) << c.items << " items";
    EXPECT_EQ(static_cast<int>(engine.PdfCollector().Pages().size()), c.pages) << c.items << " items in the PDF";
  }
}

// PDF output of a long list as the dialogs run it: a run that counts the
// pages and records nothing, then a run that writes each page as it is
// finished. At no page start does the record hold more than the page before
// it, the report keeps no page, and the file is byte for byte the one the
// whole record of two kept runs writes.
TEST_F(ListPrintRowsTest, PdfOutputHoldsOnePageAtATimeAndWritesWhatTheWholeRecordWrites) {
  std::vector<StockRecord> items;
  for (int i = 0; i < 100; ++i) items.push_back(Item(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), "箱", i * 10.5));
  ShowItems(items);
  ListPrintLayout& engine = kv::ListPrintEngine();
  SetColumns({{2, 85}, {7, 128}, {14, 80}});
  engine.SetOrientation(1);
  engine.SetAllRows(true);
  engine.SetGrid(grid_.get());
  engine.SetPrintPageNumbers(true);
  engine.SetPdfOutput(true);
  TQuickRep& report = stockForm_->StockQuickRep();
  QRepPdfCollector& collector = engine.PdfCollector();

  report.Prepare();
  const int pages = report.PageCount();
  ASSERT_EQ(pages, 4);
  engine.SetPageCount(pages);
  report.Prepare();
  QTemporaryDir dir;
  const QString kept = dir.filePath("kept.pdf");
  ASSERT_TRUE(WriteReportPdf(collector, kept));

  std::size_t mostHeld = 0;
  const auto startPage = report.StartPage;
  report.StartPage = [&] {
    mostHeld = std::max(mostHeld, collector.Pages().size());
    startPage();
  };
  EXPECT_EQ(engine.CountPages(report), pages);
  EXPECT_EQ(mostHeld, 0u);
  EXPECT_TRUE(collector.Pages().empty());
  EXPECT_TRUE(collector.Recording());

  const QString streamed = dir.filePath("streamed.pdf");
  PdfWriteReport written;
  ASSERT_TRUE(engine.WritePdf(report, streamed, &written));
  report.StartPage = startPage;
  EXPECT_EQ(mostHeld, 1u);
  EXPECT_TRUE(collector.Pages().empty());
  EXPECT_EQ(collector.Sink(), nullptr);
  EXPECT_EQ(report.PageCount(), pages);
  EXPECT_TRUE(pdftest::InkBox(report.PageImage(0, 48)).isNull());

  QFile a(kept), b(streamed);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  EXPECT_EQ(pdftest::PageCount(streamed), 4);
  const QString last = pdftest::Text(streamed, 4);
  EXPECT_TRUE(last.contains(QStringLiteral("(4/4)"))) << last.toStdString();
  EXPECT_TRUE(last.contains(QStringLiteral("B099"))) << last.toStdString();
  engine.SetPdfOutput(false);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- figures never cut

// What a grid-cell print (the summary tables) makes of one cell of a column
// just wide enough, a little too narrow, and far too narrow for the figure.
// The widths follow the report font's own measure, so the cases hold for any
// face the house font maps to.
TEST_F(ListPrintRowsTest, FiguresShrinkToFitOrFillTheCellWithHashesAndTextsAreMarked) {
  enum class Expect { Whole, Shrunk, ShrunkFurther, Hashes, Marked };
  const struct {
    int kind;
    const char* cell;     // the grid's text
    const char* printed;  // the figure as printed
    double room;          // cell width / the printed text's width
    Expect expect;
  } cases[] = {
      {3, "1280000", "1,280,000", 1.05, Expect::Whole},
      {3, "1280000", "1,280,000", 0.85, Expect::Shrunk},
      {3, "1280000", "1,280,000", 0.72, Expect::Shrunk},
      {3, "1280000", "1,280,000", 0.60, Expect::Hashes},
      {5, "12460.5", "12,460.5", 0.90, Expect::Shrunk},
      {6, "-1234.5", "-1,234.50", 0.50, Expect::Hashes},
      // Dates, item codes and ranks in text columns are figures as well.
      {1, "2025/01/01", "2025/01/01", 0.95, Expect::Shrunk},
      {2, "4901234567894", "4901234567894", 0.80, Expect::Shrunk},
      {7, "2025/12/31", "2025/12/31", 0.40, Expect::ShrunkFurther},  // a date is never "#"
      // Words keep their first fitting part and end with "…", so that a
      // cut item number never reads as a shorter one.
      {1, "BP-0001-ABCDEF", "BP-0001-ABCDEF", 0.80, Expect::Marked},
      {2, "A4コピー用紙", "A4コピー用紙", 0.80, Expect::Marked},
      {7, "BP-2025-0001-ITEM-NUMBER-LONG1", "BP-2025-0001-ITEM-NUMBER-LONG1", 0.45, Expect::Marked},
      {1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 0.45, Expect::Marked},
  };
  const kv::PrintTextMetrics metrics(TQRFont(QStringLiteral("ＭＳ ゴシック"), 9));
  XyxGrid cells;
  cells.SetFixedRows(1);
  cells.SetRowCount(2);
  cells.SetColCount(1);
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetDataKind(2);
  for (const auto& c : cases) {
    const QString printed = QString::fromUtf8(c.printed);
    const std::string what = std::string(c.printed) + " at " + std::to_string(c.room);
    const double textWidth = metrics.Width(printed);
    const int cellWidth = static_cast<int>(std::round(textWidth * c.room));
    cells.SetStr(1, 0, QString::fromUtf8(c.cell));
    PrintItem item;
    item.Printed = true;
    item.ItemId = -1;
    item.Kind = c.kind;
    item.Width = cellWidth + 8;  // a text cell is its column less 8
    engine.ClearPrintItems();
    engine.AddPrintItem(item);
    Prepare();
    engine.SetGrid(&cells);
    engine.FeedGridRow(1);
    const auto* memo = static_cast<const TQRMemo*>(engine.DetailCells()[0]);
    ASSERT_EQ(memo->Width(), cellWidth) << what;
    ASSERT_EQ(memo->Lines.size(), 1) << what;
    const QString line = memo->Lines.front();
    switch (c.expect) {
      case Expect::Whole:
        EXPECT_EQ(line, printed) << what;
        EXPECT_EQ(memo->FontScale, 1.0) << what;
        break;
      case Expect::Shrunk:
        EXPECT_EQ(line, printed) << what;
        EXPECT_LT(memo->FontScale, 1.0) << what;
        EXPECT_GE(memo->FontScale, 0.70) << what;
        // Drawn at the memo's size, it fits; one percent more would not.
        EXPECT_LT(metrics.AtPixelSize(memo->PixelSize(memo->Font())).Width(printed), cellWidth)
            << what;
        EXPECT_GE(textWidth * (memo->FontScale + 0.011), cellWidth) << what;
        break;
      case Expect::ShrunkFurther:
        EXPECT_EQ(line, printed) << what;
        EXPECT_LT(memo->FontScale, 0.70) << what;
        EXPECT_LT(metrics.AtPixelSize(memo->PixelSize(memo->Font())).Width(printed), cellWidth)
            << what;
        break;
      case Expect::Hashes:
        EXPECT_EQ(memo->FontScale, 1.0) << what;
        EXPECT_FALSE(line.isEmpty()) << what;
        EXPECT_EQ(line, QString(line.size(), QLatin1Char('#'))) << what;
        EXPECT_LT(metrics.Width(line), cellWidth) << what;
        EXPECT_GE(metrics.Width(line + QLatin1Char('#')), cellWidth - 1) << what;
        break;
      case Expect::Marked:
        EXPECT_EQ(memo->FontScale, 1.0) << what;
        ASSERT_TRUE(line.endsWith(QChar(kv::kCutMark))) << what << " " << line.toStdString();
        EXPECT_TRUE(printed.startsWith(line.chopped(1))) << what;
        EXPECT_LT(line.size(), printed.size()) << what;
        EXPECT_LT(metrics.Width(line), cellWidth) << what << ": the mark is drawn inside the cell";
        break;
    }
  }
  engine.SetGrid(nullptr);
}

// The columns that identify an item (品番, 商品ID) are codes whatever they
// hold: a code too long for its cell keeps its start and its end around
// "…" at the smallest size, never "#" and never only its start, so that
// items whose codes differ at the end print different codes; one that a
// smaller size holds is drawn whole and smaller. Another text column
// holding digits is still fitted as a figure.
TEST_F(ListPrintRowsTest, CodeColumnsKeepTheirStartAndEndWithAMark) {
  const QString digits = QStringLiteral("123456789012345678901234567890");
  const struct {
    const char* goodsTurn;
    const char* goodsId;
  } items[] = {{"BP-2025-0001-ITEM-NUMBER-LONG1", "4901234567894"},
               {"BP-2025-0001-ITEM-NUMBER-LONG2", "4901234567890"},
               {"BP-2025-0001-ITEM-NUMBER-LONG3", "4901234567891"},
               {"123456789012345678901234567890", "4901234567892"}};
  std::vector<StockRecord> records;
  for (const auto& i : items) {
    StockRecord item = Item(QString::fromLatin1(i.goodsTurn), QStringLiteral("箱"), 1);
    item.商品ID = QString::fromLatin1(i.goodsId);
    item.追加１ = digits;
    records.push_back(item);
  }
  ShowItems(records);
  const kv::PrintTextMetrics metrics(TQRFont(QStringLiteral("ＭＳ ゴシック"), 9));
  // 商品ID: whole at a smaller size in one table; shortened in the other.
  for (const int idWidth : {static_cast<int>(std::ceil(metrics.Width(QStringLiteral("4901234567894")) * 0.85)) + 8, 40}) {
    SCOPED_TRACE(idWidth);
    SetColumns({{2, 85}, {3, idWidth}, {33, 85}});
    Prepare();
    ListPrintLayout& engine = kv::ListPrintEngine();
    QStringList numbers, ids;
    for (std::size_t r = 0; r < std::size(items); ++r) {
      engine.FeedStockRow(2 + static_cast<int>(r));
      for (const int column : {0, 1}) {
        const auto* cell = static_cast<const TQRMemo*>(engine.DetailCells()[std::size_t(column)]);
        ASSERT_EQ(cell->Lines.size(), 1);
        const QString shown = cell->Lines.front();
        const QString code = QString::fromLatin1(column == 0 ? items[r].goodsTurn : items[r].goodsId);
        EXPECT_GE(cell->FontScale, kv::kMinFigurePercent / 100.0);
        EXPECT_LT(metrics.AtPixelSize(cell->PixelSize(cell->Font())).Width(shown), cell->Width());
        const qsizetype mark = shown.indexOf(QChar(kv::kCutMark));
        if (mark < 0) {
          EXPECT_EQ(shown, code);
          EXPECT_LT(cell->FontScale, 1.0);
        } else {
          // The start and the end of the code, at the smallest size.
          EXPECT_EQ(shown.count(QChar(kv::kCutMark)), 1) << shown.toStdString();
          EXPECT_TRUE(code.startsWith(shown.left(mark))) << shown.toStdString();
          EXPECT_TRUE(code.endsWith(shown.mid(mark + 1))) << shown.toStdString();
          EXPECT_GE(shown.mid(mark + 1).size(), 2) << shown.toStdString();
          EXPECT_DOUBLE_EQ(cell->FontScale, kv::kMinFigurePercent / 100.0);
        }
        (column == 0 ? numbers : ids) << shown;
      }
      // 追加１ of digits is a figure: "#".
      EXPECT_EQ(CellLines(2).value(0).count(QLatin1Char('#')), CellLines(2).value(0).size())
          << CellLines(2).join(' ').toStdString();
    }
    // The item numbers are shortened in both tables; the IDs in the narrow one.
    EXPECT_TRUE(numbers.front().contains(QChar(kv::kCutMark)));
    EXPECT_EQ(ids.front().contains(QChar(kv::kCutMark)), idWidth == 40) << ids.front().toStdString();
    // No two items print the same code.
    for (QStringList codes : {numbers, ids}) {
      codes.removeDuplicates();
      EXPECT_EQ(codes.size(), static_cast<qsizetype>(std::size(items))) << codes.join(' ').toStdString();
    }
  }
}

// A shrunk figure is drawn whole inside its cell, on the page as in the PDF
// record, and the next row's figure that fits is drawn at the font's size.
TEST_F(ListPrintRowsTest, AShrunkFigureIsDrawnWholeInsideItsCellAndTheNextRowAtFullSize) {
  StockRecord wide = Item("A001", "箱", 1);
  wide.原価 = 1280000;
  ShowItems({wide, Item("A002", "箱", 1)});
  SetColumns({{21, 55}, {14, 55}});
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetPdfOutput(true);
  TQuickRep& report = stockForm_->StockQuickRep();
  engine.SetAllRows(true);
  engine.SetGrid(grid_.get());
  report.Prepare();
  ASSERT_EQ(report.PageCount(), 1);

  // The record: the figure whole, at a smaller size than the quantity.
  std::vector<const typQRepPDFData*> texts;
  for (const typQRepPDFData& item : engine.PdfCollector().Pages()[0])
    if (item.Kind == 2 && !item.Text.isEmpty()) texts.push_back(&item);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->Text, QStringLiteral("1,280,000"));
  EXPECT_EQ(texts[1]->Text, QStringLiteral("1"));
  EXPECT_EQ(texts[2]->Text, QStringLiteral("1"));
  EXPECT_LT(std::fabs(texts[0]->FontSize), 12.0);
  EXPECT_GE(std::fabs(texts[0]->FontSize), 12.0 * 0.70);
  EXPECT_DOUBLE_EQ(std::fabs(texts[1]->FontSize), 12.0);

  // The page: the figure's ink ends inside the cell's frame, starts to the
  // right of its left edge, and is as wide as the whole figure.
  const QImage page = report.PageImage(0, 96);
  QRect frameBox;
  const QRect textBox(QPoint(texts[0]->Left, texts[0]->Top), QPoint(texts[0]->Right - 1, texts[0]->Bottom - 1));
  for (const typQRepPDFData& item : engine.PdfCollector().Pages()[0]) {
    const QRect box(QPoint(item.Left, item.Top), QPoint(item.Right - 1, item.Bottom - 1));
    if (item.Kind == 5 && box.contains(textBox)) frameBox = box;
  }
  ASSERT_FALSE(frameBox.isNull());
  const QRect inside = frameBox.adjusted(2, 2, -2, -2);
  const QRect ink = pdftest::InkBox(page.copy(inside));
  ASSERT_FALSE(ink.isNull());
  EXPECT_GT(ink.left(), 0);
  EXPECT_LT(ink.right(), inside.width() - 1);
  const double scaled = kv::PrintTextMetrics(TQRFont(QStringLiteral("ＭＳ ゴシック"), 9))
                            .AtPixelSize(std::fabs(texts[0]->FontSize))
                            .Width(QStringLiteral("1,280,000"));
  EXPECT_GT(ink.width(), scaled * 0.8);
  engine.SetPdfOutput(false);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- the table shrunk to the band

// A table shrunk to the band keeps the report font while its columns can
// give back what their content does not need; otherwise its column names
// and cells (texts, figures, the multi-line column) are all drawn at one
// smaller size, never below 5.5 points and never smaller than one factor
// over every width would draw them; a table kept as it is or widened to the
// band keeps the font. Checked on the paper page (the placed controls and
// the ink of a cell) and in the PDF record, for the columns of a portrait
// A4 band (698 wide) at a multiple of widths that fill it: short texts, and
// a description that takes its whole width whatever it holds.
TEST_F(ListPrintRowsTest, AShrunkTableDrawsEveryTextAtItsTextScale) {
  enum class Size { Font, Between, Least };
  const std::vector<std::pair<int, int>> roomy = {{2, 150}, {7, 200}, {8, 200}, {14, 148}};
  const std::vector<std::pair<int, int>> described = {{2, 40}, {7, 50}, {8, 560}, {14, 48}};
  const struct {
    const char* what;
    const std::vector<std::pair<int, int>>& fill;  // 698 wide
    int mode;
    int points;     // report font
    double widths;  // times the widths that fill the band
    Size size;
    int rowHeight = 40;
  } cases[] = {
      {"kept as it is", roomy, 0, 9, 0.86, Size::Font},
      {"narrower than the band", roomy, 1, 9, 0.86, Size::Font},
      {"shrunk, its short columns giving back their room", roomy, 1, 9, 1.5, Size::Font},
      {"widened to the band: the font is not enlarged", roomy, 2, 9, 0.86, Size::Font},
      {"fitted to the band, shrinking", roomy, 2, 9, 1.5, Size::Font},
      {"the description needs the room: smaller", described, 1, 9, 1.5, Size::Between},
      {"a third: not below 5.5 points", described, 1, 9, 3.0, Size::Least},
      {"half of 12 points", described, 1, 12, 2.0, Size::Between},
      {"6 points shrink to 5.5 only", described, 1, 6, 1.5, Size::Least},
      {"a row as low as the smaller line", described, 1, 9, 3.0, Size::Least, 13},
  };
  StockRecord apple = Item("A001", "りんご", 1234);
  apple.商品説明 = QStringLiteral("一行目\r\n二行目");
  ShowItems({apple});
  ListPrintLayout& engine = kv::ListPrintEngine();
  TQuickRep& report = stockForm_->StockQuickRep();
  engine.SetAllRows(true);
  engine.SetGrid(grid_.get());
  const QStringList texts = {QStringLiteral("品番"), QStringLiteral("商品名"), QStringLiteral("商品説明"),
                             QStringLiteral("在庫数"), QStringLiteral("A001"), QStringLiteral("りんご"),
                             QStringLiteral("一行目"), QStringLiteral("1,234")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> columns;
    long long total = 0;
    for (const auto& [id, width] : c.fill) {
      columns.emplace_back(id, static_cast<int>(std::lround(width * c.widths)));
      total += columns.back().second;
    }
    SetColumns(columns);
    engine.SetGridWidthMode(c.mode);
    engine.SetFontSize(c.points);
    engine.SetRowHeight(c.rowHeight);
    const double fontPixels = c.points * 96.0 / 72.0;
    double drawn = fontPixels;
    for (bool pdf : {true, false}) {  // the paper run last: its page is looked at below
      engine.SetPdfOutput(pdf);
      report.Prepare();
      const double least = ListPrintLayout::kMinTextPoints / c.points;
      switch (c.size) {
        case Size::Font: EXPECT_EQ(engine.TextScale(), 1.0); break;
        case Size::Between:
          EXPECT_GT(engine.TextScale(), std::max(least, 698.0 / total));
          EXPECT_LT(engine.TextScale(), 1.0);
          break;
        case Size::Least: EXPECT_DOUBLE_EQ(engine.TextScale(), least); break;
      }
      EXPECT_TRUE(engine.ColumnsNotWhole().isEmpty()) << engine.ColumnsNotWhole().join(' ').toStdString();
      drawn = fontPixels * engine.TextScale();
      // The PDF record: each text of the table at the drawn size.
      QStringList recorded;
      for (const typQRepPDFData& item : engine.PdfCollector().Pages()[0]) {
        // A column name whole, on as many lines as it takes; a cell's first line.
        const QString first = item.Kind == 1 ? QString(item.Text).remove(QLatin1Char('\n'))
                                             : item.Text.section(QLatin1Char('\n'), 0, 0);
        if ((item.Kind != 1 && item.Kind != 2) || !texts.contains(first)) continue;
        recorded << first;
        EXPECT_NEAR(std::fabs(item.FontSize), drawn, 0.01 * fontPixels)
            << first.toStdString() << (pdf ? " in the PDF run" : " in the paper run");
      }
      EXPECT_EQ(recorded.size(), texts.size()) << recorded.join(' ').toStdString();
    }
    // The paper page: the placed controls at the drawn size, ...
    QStringList placed;
    QRectF codeBox;
    for (const TQuickRep::PlacedItem& item : report.PageItems(0)) {
      double size = 0;
      QString first;
      if (item.control->Kind() == qrkLabel) {
        const auto* label = static_cast<const TQRLabel*>(item.control.get());
        first = QString(label->Caption).remove(QLatin1Char('\n'));
        size = label->PixelSize(item.font);
      } else if (item.control->Kind() == qrkMemo) {
        const auto* memo = static_cast<const TQRMemo*>(item.control.get());
        first = memo->Lines.value(0);
        size = memo->PixelSize(item.font);
        if (first == QStringLiteral("A001")) {
          codeBox = item.box;
          // The line inside the row, clear of its rules.
          const kv::PrintTextMetrics line(item.font.Name, memo->PixelSize(item.font));
          EXPECT_GE(memo->Top(), 2);
          EXPECT_LE(memo->Top() + line.LineHeight(), c.rowHeight - 2 + 1e-6);
        }
      }
      if (!texts.contains(first)) continue;
      placed << first;
      EXPECT_NEAR(size, drawn, 0.01 * fontPixels) << first.toStdString() << " placed";
    }
    EXPECT_EQ(placed.size(), texts.size()) << placed.join(' ').toStdString();
    // ... and the item number's ink as wide as the text at that size.
    ASSERT_FALSE(codeBox.isEmpty());
    const QRect ink = pdftest::InkBox(report.PageImage(0, 96).copy(codeBox.toAlignedRect()));
    ASSERT_FALSE(ink.isNull());
    const double advance =
        kv::PrintTextMetrics(TQRFont(QStringLiteral("ＭＳ ゴシック"), c.points)).AtPixelSize(drawn).Width(QStringLiteral("A001"));
    EXPECT_GT(ink.width(), advance * 0.75);
    EXPECT_LE(ink.width(), advance + 1);
  }
  engine.SetPdfOutput(false);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- columns fitted by what they show

// A column of a grid-cell print: its name, kind, width and the texts of its
// rows (a code column when `code`).
struct ShownColumn {
  const char* caption;
  int kind;
  int width;
  std::vector<std::string> texts;
  bool code = false;
};

// `columns` in the grid `cells` and in the engine's print items, all
// printed; the number of data rows.
int ShowColumns(XyxGrid& cells, const std::vector<ShownColumn>& columns) {
  int rows = 0;
  for (const ShownColumn& column : columns) rows = std::max(rows, static_cast<int>(column.texts.size()));
  cells.SetFixedRows(1);
  cells.SetColCount(static_cast<int>(columns.size()));
  cells.SetRowCount(1 + rows);
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.ClearPrintItems();
  for (std::size_t col = 0; col < columns.size(); ++col) {
    const ShownColumn& column = columns[col];
    for (int r = 1; r <= rows; ++r)
      cells.SetStr(r, static_cast<int>(col),
                   std::size_t(r) <= column.texts.size() ? QString::fromStdString(column.texts[std::size_t(r) - 1]) : QString());
    cells.SetCodeColumn(static_cast<int>(col), column.code);
    PrintItem item;
    item.Printed = true;
    item.ItemId = -1;
    item.Kind = column.kind;
    item.Caption = item.Name = QString::fromUtf8(column.caption);
    item.Width = column.width;
    engine.AddPrintItem(item);
  }
  return rows;
}

// The columns whose cells (or name) a run prints not whole: a figure as
// "#", a text or code cut with "…", a date drawn below the figures' least
// size; read from what the cells print, row by row.
QStringList ColumnsPrintedNotWhole(int rows) {
  ListPrintLayout& engine = kv::ListPrintEngine();
  QStringList lost;
  for (std::size_t i = 0; i < engine.PrintItems().size(); ++i) {
    const PrintItem& item = engine.PrintItems()[i];
    const TQRLabel* name = engine.HeaderLabels()[i];
    bool whole = name && !name->Caption.contains(QChar(kv::kCutMark));
    for (int row = 1; whole && row <= rows; ++row) {
      engine.FeedGridRow(row);
      const auto* cell = static_cast<const TQRMemo*>(engine.DetailCells()[i]);
      const QString shown = cell->Lines.value(0);
      whole = !shown.contains(QLatin1Char('#')) && !shown.contains(QChar(kv::kCutMark)) &&
              !(kv::IsDateText(shown) && cell->FontScale < engine.TextScale() * kv::kMinFigurePercent / 100.0 - 1e-9);
    }
    if (!whole) lost << item.Caption;
  }
  return lost;
}

// A table wider than the band, shrunk to it (自動縮小) by what its columns
// show: columns give back the width their content does not need before the
// text is made smaller; a table that needs a smaller text gets the largest
// size at which every column still shows its content whole; one that no
// size holds prints at the least size with figures smaller or marked, and
// names exactly the columns the band leaves not whole (not those the user's
// own width already does).
TEST_F(ListPrintRowsTest, AShrunkTableTakesWidthFromWhatItsColumnsDoNotNeedFirst) {
  enum class Size { Font, Between, Least };
  const std::vector<std::string> amounts = {"1,234,567,890,123.45", "-999,999.99"};
  std::vector<ShownColumn> manyAmounts = {
      {"商品ID", 1, 110, {"4901234567894", "4512345678906"}, true},
      {"種別", 2, 45, {"入庫", "返品"}},
      {"販売日", 1, 80, {"2024/05/01", "2024/12/31"}},
      {"狭い額", 3, 30, {"1,234,567,890,123.45", "1"}},  // "#" at its own width already
      {"備考", 1, 100, {"", ""}}};
  for (int i = 0; i < 11; ++i)
    manyAmounts.push_back({i % 2 ? "出庫金額" : "粗利", 3, 95, amounts});
  const struct {
    const char* what;
    std::vector<ShownColumn> columns;
    Size scale;
  } cases[] = {
      {"empty text columns give their width to the figures: nothing smaller, nothing marked",
       {{"品名", 1, 120, {"箱", "袋"}},
        {"仕入先", 1, 200, {"", ""}},
        {"出庫先", 1, 200, {"", ""}},
        {"担当者", 1, 200, {"", ""}},
        {"出庫金額", 3, 100, {"1,234,567.89", "-999,999.99"}},
        {"粗利", 3, 100, {"12,345,678.9", "1"}},
        {"種別", 2, 45, {"入庫", "出庫"}},
        {"販売日", 1, 80, {"2024/05/01", "2024/12/31"}}},
       Size::Font},
      {"full columns: the largest size at which every figure is whole",
       {{"a", 3, 100, {"123,456,789.12"}}, {"b", 3, 100, {"123,456,789.12"}}, {"c", 3, 100, {"123,456,789.12"}},
        {"d", 3, 100, {"123,456,789.12"}}, {"e", 3, 100, {"123,456,789.12"}}, {"f", 3, 100, {"123,456,789.12"}},
        {"g", 3, 100, {"123,456,789.12"}}, {"h", 3, 100, {"123,456,789.12"}}},
       Size::Between},
      {"no size holds them: the amounts are marked and named, the narrow one was before",
       manyAmounts,
       Size::Least},
  };
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetDataKind(2);
  engine.SetGridWidthMode(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XyxGrid cells;
    const int rows = ShowColumns(cells, c.columns);
    long long total = 0;
    for (const ShownColumn& column : c.columns) total += column.width;
    // What each column loses at its own width: on A3 across, kept as set.
    engine.SetPaperSize(kQRPaperA3);
    engine.SetOrientation(1);
    engine.SetGridWidthMode(0);
    Prepare(&cells);
    ASSERT_TRUE(engine.ColumnsOutsideBand().isEmpty());
    const QStringList lostAtOwnWidth = ColumnsPrintedNotWhole(rows);

    // Portrait A4, shrunk to its band of 698.
    engine.SetPaperSize(kQRPaperA4);
    engine.SetOrientation(0);
    engine.SetGridWidthMode(1);
    Prepare(&cells);
    ASSERT_GT(total, 698);
    long long fitted = 0;
    for (const PrintItem& item : engine.PrintItems()) {
      EXPECT_LE(item.FittedWidth, item.Width) << item.Caption.toStdString();
      EXPECT_EQ(item.Width, c.columns[std::size_t(&item - &engine.PrintItems()[0])].width) << "kept as set";
      fitted += item.FittedWidth;
    }
    EXPECT_LE(fitted, 698);
    EXPECT_GE(fitted, 698 - static_cast<long long>(c.columns.size()));
    const double least = ListPrintLayout::kMinTextPoints / 9.0;
    switch (c.scale) {
      case Size::Font: EXPECT_EQ(engine.TextScale(), 1.0); break;
      case Size::Between:
        // Larger than one factor over every width would draw it.
        EXPECT_GT(engine.TextScale(), 698.0 / total);
        EXPECT_LT(engine.TextScale(), 1.0);
        break;
      case Size::Least: EXPECT_DOUBLE_EQ(engine.TextScale(), least); break;
    }
    const QStringList lost = ColumnsPrintedNotWhole(rows);
    QStringList bandMade;
    for (const QString& caption : lost)
      if (!lostAtOwnWidth.contains(caption)) bandMade << caption;
    EXPECT_EQ(engine.ColumnsNotWhole(), bandMade) << "lost: " << lost.join(' ').toStdString();
    for (const PrintItem& item : engine.PrintItems()) EXPECT_EQ(item.NotWhole, bandMade.contains(item.Caption));
    // What the user's width loses is named as such.
    EXPECT_EQ(engine.ColumnsTooNarrow(), c.scale == Size::Least ? QStringList{QStringLiteral("狭い額")} : QStringList());
    if (c.scale != Size::Least) {
      EXPECT_TRUE(lost.isEmpty()) << lost.join(' ').toStdString();
      // Every figure at the table's size, none made smaller on its own.
      for (int row = 1; row <= rows; ++row) {
        engine.FeedGridRow(row);
        for (TQRPrintable* cell : engine.DetailCells())
          EXPECT_DOUBLE_EQ(static_cast<const TQRMemo*>(cell)->FontScale, engine.TextScale())
              << static_cast<const TQRMemo*>(cell)->Lines.join(' ').toStdString();
      }
    } else {
      // The amounts cannot be whole; the narrow one lost them at its own
      // width and is named as too narrow, not among the paper's; the empty
      // one loses nothing.
      EXPECT_EQ(lostAtOwnWidth, QStringList{QStringLiteral("狭い額")});
      EXPECT_TRUE(lost.contains(QStringLiteral("狭い額")));
      EXPECT_EQ(engine.ColumnsNotWhole().count(QStringLiteral("出庫金額")) +
                    engine.ColumnsNotWhole().count(QStringLiteral("粗利")),
                11)
          << engine.ColumnsNotWhole().join(' ').toStdString();
      EXPECT_FALSE(engine.ColumnsNotWhole().contains(QStringLiteral("備考")));
    }
    if (c.scale == Size::Font) {
      // The empty columns gave their width: the figures keep more of theirs
      // than one factor over every width would leave them.
      for (std::size_t i : {1u, 2u, 3u}) EXPECT_LT(engine.PrintItems()[i].FittedWidth, 200);
      for (std::size_t i : {4u, 5u, 6u, 7u}) {
        const PrintItem& figure = engine.PrintItems()[i];
        EXPECT_GT(figure.FittedWidth, figure.Width * 698 / total) << figure.Caption.toStdString();
      }
    }
    engine.SetGrid(nullptr);
  }
}


// The columns a run prints a figure, date or code of not whole (a figure
// "#", a code shortened around "…", a date below the figures' least size of
// the table's text), read from what the cells print row by row; a text cut
// with "…" is not one of them.
QStringList ColumnsPrintingValuesNotWhole(const XyxGrid& cells, int rows) {
  ListPrintLayout& engine = kv::ListPrintEngine();
  QStringList lost;
  for (std::size_t i = 0; i < engine.PrintItems().size(); ++i) {
    bool whole = true;
    for (int row = 1; whole && row <= rows; ++row) {
      engine.FeedGridRow(row);
      const auto* cell = static_cast<const TQRMemo*>(engine.DetailCells()[i]);
      const QString shown = cell->Lines.value(0);
      whole = !(shown.startsWith(QLatin1Char('#')) ||
                (cells.IsCodeColumn(static_cast<int>(i)) && shown.contains(QChar(kv::kCutMark))) ||
                (kv::IsDateText(shown) &&
                 cell->FontScale < engine.TextScale() * kv::kMinFigurePercent / 100.0 - 1e-9));
    }
    if (!whole) lost << engine.PrintItems()[i].Caption;
  }
  return lost;
}

// A total too wide for the width its column was given (16 characters under
// a column that shows them at 60 % of the font), a date and a code as well:
// fitted to the band (自動縮小, 自動最大幅), such a column gets the width
// its values need from the band's room, then from what the other columns
// do not need, the user's widths staying as set; where the band has no room
// left, and always when the table is kept at its widths (行わない), it is
// named as too narrow, and what it prints not whole is exactly what is
// named. A text cut at the user's width is not named.
TEST_F(ListPrintRowsTest, AColumnTooNarrowForItsValuesIsWidenedWhereTheBandHasRoomElseNamed) {
  const kv::PrintTextMetrics metrics(TQRFont(QStringLiteral("ＭＳ ゴシック"), 9));
  const std::string total = "1,234,567,890.12";
  const std::string date = "2024/05/01";
  const std::string code = "4901234567894";
  // A column that shows `text` at 60 % of the font: too narrow even for
  // the least size of a figure.
  auto narrowFor = [&](const std::string& text) {
    return static_cast<int>(metrics.Width(QString::fromStdString(text)) * 0.6) + 2 * kv::kListCellInset;
  };
  const ShownColumn name{"品名", 1, 60, {"A4コピー用紙 500枚入り", "箱", "袋"}};
  const ShownColumn note{"備考", 1, 200, {"", "", ""}};
  const ShownColumn amount{"出庫金額", 3, narrowFor(total), {total, "1,234.5", "-999.99"}};
  const ShownColumn sold{"販売日", 1, narrowFor(date), {date, "2024/12/31", ""}};
  const ShownColumn id{"商品ID", 1, narrowFor(code), {code, "4512345678906", ""}, true};
  const std::vector<ShownColumn> few = {name, note, amount, sold, id};
  // Portrait A4 (698) all but filled: full figures, then the note as wide
  // as leaves the band 2 units.
  std::vector<ShownColumn> fullA4 = {name, note, amount};
  const std::string figure = "123,456,789.12";
  const int figureNeed = static_cast<int>(std::floor(metrics.Width(QString::fromStdString(figure)))) + 1 + 8;
  int used = name.width + note.width + amount.width;
  while (used + figureNeed <= 698 - 10) {
    fullA4.push_back({"粗利", 3, figureNeed, {figure, "1", "2"}});
    used += figureNeed;
  }
  fullA4[1].width += 698 - 2 - used;
  // A3 across (1,491) filled but for 2 units by a text its width cuts: no
  // room anywhere.
  const int a3 = 1491;
  const std::vector<ShownColumn> noRoom = {
      amount, {"商品説明", 1, a3 - 2 - amount.width, {std::string(200 * 3, 'W'), "", ""}}};

  const struct {
    const char* what;
    std::vector<ShownColumn> columns;
    int paper;
    int orientation;
    int mode;
    QStringList widened;  // wider than set, their values printed at the table's size
    QStringList named;    // too narrow
    QStringList gave = {};  // narrower than set
  } cases[] = {
      {"A3 across, 自動縮小: the band's room widens them", few, kQRPaperA3, 1, 1,
       {"出庫金額", "販売日", "商品ID"}, {}},
      {"A3 across, 自動最大幅: widened, then the table fills the band", few, kQRPaperA3, 1, 2,
       {"出庫金額", "販売日", "商品ID"}, {}},
      {"A3 across, 行わない: named, nothing widened", few, kQRPaperA3, 1, 0, {}, {"出庫金額", "販売日", "商品ID"}},
      {"A4 upright, 自動縮小, the band all but full: the empty column gives", fullA4, kQRPaperA4, 0, 1,
       {"出庫金額"}, {}, {"備考"}},
      {"A3 across, 自動縮小, no room left: named", noRoom, kQRPaperA3, 1, 1, {}, {"出庫金額"}},
  };
  ListPrintLayout& engine = kv::ListPrintEngine();
  engine.SetDataKind(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XyxGrid cells;
    const int rows = ShowColumns(cells, c.columns);
    engine.SetPaperSize(c.paper);
    engine.SetOrientation(c.orientation);
    engine.SetGridWidthMode(c.mode);
    Prepare(&cells);
    const int band = static_cast<int>(stockForm_->ColumnHeaderBand()->Width());
    if (c.paper == kQRPaperA3) {
      ASSERT_EQ(band, a3);
    }
    ASSERT_TRUE(engine.ColumnsOutsideBand().isEmpty());
    EXPECT_EQ(engine.TextScale(), 1.0);
    EXPECT_EQ(engine.ColumnsTooNarrow(), c.named);
    EXPECT_TRUE(engine.ColumnsNotWhole().isEmpty()) << engine.ColumnsNotWhole().join(' ').toStdString();
    EXPECT_EQ(ColumnsPrintingValuesNotWhole(cells, rows), c.named);
    long long fitted = 0;
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      const PrintItem& item = engine.PrintItems()[i];
      SCOPED_TRACE(item.Caption.toStdString());
      EXPECT_EQ(item.Width, c.columns[i].width) << "kept as set";
      EXPECT_EQ(item.TooNarrow, c.named.contains(item.Caption));
      fitted += item.FittedWidth;
      if (c.widened.contains(item.Caption)) {
        EXPECT_GT(item.FittedWidth, item.Width);
        // As wide as its values need: none drawn smaller than the table.
        for (int row = 1; row <= rows; ++row) {
          engine.FeedGridRow(row);
          EXPECT_DOUBLE_EQ(static_cast<const TQRMemo*>(engine.DetailCells()[i])->FontScale, engine.TextScale()) << row;
        }
      } else if (c.gave.contains(item.Caption)) {
        EXPECT_LT(item.FittedWidth, item.Width);
      } else if (c.mode != 2) {
        // Nothing to give: kept as set.
        EXPECT_EQ(item.FittedWidth, item.Width);
      }
    }
    EXPECT_LE(fitted, band);
    if (c.mode == 2) {
      EXPECT_GE(fitted, band - static_cast<long long>(c.columns.size()));
    }
    engine.SetGrid(nullptr);
  }
}

}  // namespace
