// The print layout check on small pages made to break one rule each, and on
// one that breaks none; each page is read as the paper output draws it and as
// its PDF record does.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "PrintLayoutCheck.h"
#include "PrintText.h"
#include "QuickRep.h"
#include "Yxqreppdf.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Controls on one band at the top of an A4 page without margins, in report
// units; fonts of 12 pixels in IPAGothic (each figure 6 wide) unless a case
// zooms the report.
class Page {
 public:
  explicit Page(int zoom) {
    report_.SetZoom(zoom);
    report_.Font = TQRFont(U("ＭＳ ゴシック"), 9);
    band_ = report_.AddBand(rbTitle);
    band_->SetHeight(400);
  }
  TQRLabel* Label(const char* text, QRectF r, int alignment = 0) {
    auto* label = new TQRLabel(band_);
    label->SetBounds(r.left(), r.top(), r.width(), r.height());
    label->Transparent = true;
    label->Alignment = alignment;
    label->Caption = U(text);
    return label;
  }
  // A label whose text is fitted to its box as documents and tags fit theirs.
  TQRLabel* Fitted(const char* text, QRectF r, int alignment = 0) {
    TQRLabel* label = Label("", r, alignment);
    kv::FitLabelCaption(*label, U(text));
    return label;
  }
  // `hidden`: the figure a "#" fill stands for, when the page knows it.
  TQRMemo* Memo(QStringList lines, QRectF r, int alignment = 0, const char* hidden = nullptr) {
    if (hidden) hidden_[static_cast<int>(band_->Controls().size())] = U(hidden);
    auto* memo = new TQRMemo(band_);
    memo->SetBounds(r.left(), r.top(), r.width(), r.height());
    memo->Alignment = alignment;
    memo->Lines = std::move(lines);
    return memo;
  }
  void Shape(TQRShapeType type, QRectF r) {
    auto* shape = new TQRShape(band_);
    shape->Shape = type;
    shape->BrushStyle = bsClear;
    shape->SetBounds(r.left(), r.top(), r.width(), r.height());
  }

  // The page as the paper output draws it, or as its PDF record does.
  kvtest::PrintedPage Read(bool pdf) {
    report_.Prepare();
    QRepPdfCollector record;
    record.SetReportSize(report_.Width(), report_.Height());
    record.SetZoom(report_.Zoom());
    for (const TQRPrintable* control : band_->Controls())
      record.AddPrintable(0, control, band_, 0, 0, 0);
    kvtest::PrintedPage page =
        pdf ? kvtest::PageOfRecord(record, record.Pages().at(0), QStringLiteral("test"))
            : kvtest::PageOfReport(report_, 0, QStringLiteral("test"));
    for (kvtest::PrintedText& text : page.texts)
      if (hidden_.count(text.item)) text.hidden = hidden_[text.item];
    return page;
  }
  // The findings, read from the paper pages or from the PDF record.
  std::vector<kvtest::PrintFinding> Findings(bool pdf) {
    kvtest::PrintedPage page = Read(pdf);
    if (plant) plant(page);
    return kvtest::CheckPrintPage(page, values);
  }
  // The texts the page should show whole or marked.
  QStringList values;
  // Changes the page as read before it is checked: a fault the report layer
  // no longer draws, put in as an older layer drew it.
  std::function<void(kvtest::PrintedPage&)> plant;

  // The same as "rule text".
  QStringList Found(bool pdf) {
    QStringList found;
    for (const kvtest::PrintFinding& f : Findings(pdf)) found << f.rule + QLatin1Char(' ') + f.text;
    return found;
  }

 private:
  TQuickRep report_;
  TQRBand* band_ = nullptr;
  std::map<int, QString> hidden_;
};

struct Case {
  const char* name;
  int zoom;
  std::function<void(Page&)> build;
  // Expected findings as "rule text", in the check's order; empty: none.
  QStringList expected;
};

class PrintLayoutCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(PrintLayoutCheckTest, FindsWhatThePageBreaksOnPaperAndInThePdf) {
  for (const bool pdf : {false, true}) {
    Page page(GetParam().zoom);
    GetParam().build(page);
    const QStringList found = page.Found(pdf);
    // The "#" fills of a PDF record are those of its paper pages, judged there.
    QStringList expected = GetParam().expected;
    if (pdf)
      expected.removeIf([](const QString& f) { return f.startsWith(QLatin1String("hash ")); });
    EXPECT_EQ(found, expected) << (pdf ? "PDF: " : "paper: ")
                               << found.join(QStringLiteral("; ")).toStdString();
  }
}

const Case kCases[] = {
    {"WholePage",
     100,
     [](Page& p) {
       p.Shape(qrsRectangle, {10, 10, 100, 20});
       p.Label("在庫金額", {11, 14, 98, 12}, 2);
       p.Shape(qrsRectangle, {10, 30, 100, 20});
       p.Memo({U("998,999,001")}, {14, 32, 92, 16}, 1);
       p.Shape(qrsHorLine, {10, 60, 100, 1});
       p.Label("鷗外記念館の𠮷野家", {10, 64, 200, 16});
     },
     {}},
    {"FigureCutOnTheLeft",
     100,
     [](Page& p) {
       p.Label("100,013,844,775", {10, 10, 40, 16}, 1);
     },
     {U("cut 100,013,844,775")}},
    {"NameCutAtItsEnd",
     100,
     [](Page& p) {
       p.Label("北海道産ゆめぴりか新米５キロ", {10, 10, 60, 16});
     },
     {U("cut 北海道産ゆめぴりか新米５キロ")}},
    {"HiddenLineShowsASliver",
     100,
     [](Page& p) {
       // The layer draws only the lines a box holds whole; the second line
       // is put into the row of one as an older layer drew it, below the
       // first and mostly under the box's bottom.
       p.Memo({U("一行目の説明")}, {10, 10, 100, 18});
       p.plant = [](kvtest::PrintedPage& page) {
         kvtest::PrintedText& memo = page.texts.back();
         kvtest::PrintedLine second = memo.lines.front();
         second.text = U("二行目の説明");
         second.box.translate(0, second.box.height());
         second.baseline += second.box.height();
         memo.lines.push_back(second);
         memo.text += QLatin1Char('\n') + second.text;
       };
     },
     {U("cut 二行目の説明")}},
    {"TwoLinesInARowOfOneShowTheFirstMarked",
     100,
     [](Page& p) {
       p.values = {U("一行目の説明")};
       p.Memo({U("一行目の説明"), U("二行目の説明")}, {10, 10, 100, 18});
     },
     {}},
    {"TextWiderThanItsFrame",
     100,
     [](Page& p) {
       p.Shape(qrsRectangle, {10, 10, 50, 20});
       p.Label("在庫一覧表の見出し", {14, 12, 120, 16});
     },
     {U("rule 在庫一覧表の見出し")}},
    {"TextOverAVerticalRule",
     100,
     [](Page& p) {
       p.Label("ABCDEFGHIJ", {10, 10, 100, 16});
       p.Shape(qrsVertLine, {40, 0, 1, 40});
     },
     {U("rule ABCDEFGHIJ")}},
    {"FigureFlushAgainstTheRuleBeforeIt",
     100,
     [](Page& p) {
       p.Shape(qrsRectangle, {10, 10, 40, 20});
       p.Memo({U("6")}, {14, 12, 32, 16}, 1);
       p.Shape(qrsRectangle, {50, 10, 40, 20});
       p.Memo({U("6")}, {50, 12, 39, 16});
     },
     {U("gap 6")}},
    {"TwoLineCaptionOutOfItsFrame",
     100,
     [](Page& p) {
       p.Shape(qrsRectangle, {10, 10, 30, 20});
       p.Label("単\n位", {11, 14, 28, 12}, 2);
     },
     {U("rule 単"), U("rule 位")}},
    {"HashHidingAShopAmount",
     100,
     [](Page& p) {
       p.Label("在庫金額", {0, 10, 60, 16}, 2);
       p.Memo({U("######")}, {10, 30, 40, 16}, 1);
     },
     {U("hash 在庫金額 #")}},
    {"HashOfAnAmountBeyondWhatAShopPrints",
     100,
     [](Page& p) {
       p.Label("在庫金額", {10, 10, 60, 16}, 2);
       p.Memo({U("########")}, {10, 30, 60, 16}, 1);
       p.Memo({U("1,234")}, {10, 50, 60, 16}, 1);
     },
     {}},
    {"HashOfACountBeyondWhatAShopPrints",
     100,
     [](Page& p) {
       p.Label("在庫数", {10, 10, 40, 16}, 2);
       p.Memo({U("######")}, {10, 30, 40, 16}, 1);
     },
     {}},
    {"HashHidingACountAShopPrints",
     100,
     [](Page& p) {
       p.Label("入庫数", {10, 10, 60, 16}, 2);
       p.Memo({U("####")}, {10, 30, 60, 16}, 1, "999,999");
       p.Memo({U("####")}, {10, 50, 60, 16}, 1, "9,999,999");
     },
     {U("hash 入庫数 #")}},
    {"HashHidingAnAmountBeyondWhatAShopPrintsInANarrowCell",
     100,
     [](Page& p) {
       p.Label("原価", {0, 10, 60, 16}, 2);
       p.Memo({U("####")}, {10, 30, 30, 16}, 1, "99,999,999,999");
     },
     {}},
    {"HashHidingACodeOfDigits",
     100,
     [](Page& p) {
       // An item number is a text: "#" in its place loses it, however long.
       p.values = {U("123456789012345678901234567890")};
       p.Label("品番", {10, 10, 80, 16}, 2);
       p.Memo({U("#########")}, {10, 30, 80, 16}, 0, "123456789012345678901234567890");
       p.Memo({U("1234567890…")}, {10, 50, 80, 16});
     },
     {U("hash 品番 #")}},
    {"DateShownAsHash",
     100,
     [](Page& p) {
       p.Label("販売日", {10, 10, 64, 16}, 2);
       p.Memo({U("2025/12/31")}, {10, 30, 64, 16});
       p.Memo({U("#########")}, {10, 50, 64, 16});
     },
     {U("hash 販売日 #")}},
    {"ItemNumberShortenedWithoutAMark",
     100,
     [](Page& p) {
       p.values = {U("BP-2025-0001-ITEM-NUMBER-LONG1"), U("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"),
                   U("A-1"), U("12345670")};
       p.Memo({U("BP-2025-0001")}, {10, 10, 80, 16});
       p.Memo({U("ABCDEFGHIJ…")}, {10, 30, 80, 16});
       p.Memo({U("A-1")}, {10, 50, 80, 16});
       p.Memo({U("1")}, {10, 70, 80, 16});
     },
     {U("shortened BP-2025-0001")}},
    {"TextReducedToTheMarkAlone",
     100,
     [](Page& p) {
       // Every row of the column: one finding, named by the column's caption.
       p.Label("種別", {10, 10, 30, 16}, 2);
       p.Memo({QString(QChar(kv::kCutMark))}, {10, 30, 30, 16});
       p.Memo({QString(QChar(kv::kCutMark))}, {10, 50, 30, 16});
       p.Label("品番", {50, 10, 40, 16}, 2);
       p.Memo({U("BP-…")}, {50, 30, 40, 16});
     },
     {U("mark 種別 …")}},
    {"FittedLabelsMeasuredAtTheSizeTheyAreDrawn",
     60,
     [](Page& p) {
       // A figure shrunk to fit, on the baseline of the font's size; a name
       // at 70 % ended with "…"; an amount shrunk with its yen sign.
       p.Shape(qrsRectangle, {10, 10, 40, 24});
       p.Fitted("999,999", {12, 14, 22, 16}, 1);
       p.Shape(qrsRectangle, {50, 10, 80, 24});
       p.Fitted("北海道産ゆめぴりか新米５キログラム袋入り", {52, 14, 76, 16});
       p.Shape(qrsRectangle, {130, 10, 60, 24});
       p.Fitted("¥111,109,915,794-", {132, 14, 56, 16}, 1);
     },
     {}},
    {"TextsOverlap",
     100,
     [](Page& p) {
       p.Label("入庫数", {10, 10, 60, 16});
       p.Label("出庫数", {40, 12, 60, 16});
     },
     {U("overlap 出庫数")}},
    {"TextBeyondThePaper",
     100,
     [](Page& p) {
       p.Label("ページ番号", {770, 10, 60, 16});
     },
     {U("outside ページ番号")}},
    {"FiguresOfAZoomedReport",
     60,
     [](Page& p) {
       p.Label("9,999,999", {10, 10, 20, 12}, 1);
       p.Label("12,345", {10, 30, 40, 12}, 1);
     },
     {U("cut 9,999,999")}},
};

INSTANTIATE_TEST_SUITE_P(Rules, PrintLayoutCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

TEST(PrintLayoutCheck, FindingNamesPageRuleTextAndSizes) {
  Page page(100);
  page.Label("100,013,844,775", {10, 10, 40, 16}, 1);
  const auto found = page.Findings(false);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Key(), QStringLiteral("test|cut|100,013,844,775"));
  // Fifteen figures of 6 each, right-aligned in a box 40 wide at x 10.
  EXPECT_TRUE(found[0].detail.startsWith(QStringLiteral("figure at -40.0,")))
      << found[0].detail.toStdString();
  EXPECT_TRUE(found[0].detail.contains(QStringLiteral(": 90.0x"))) << found[0].detail.toStdString();
  EXPECT_TRUE(found[0].detail.endsWith(QStringLiteral(" drawn in 40.0, cut at left")))
      << found[0].detail.toStdString();
}

// A shrunk one-line label is read at the size it is drawn and on the
// baseline of its font's size, the same on paper and in the PDF record.
TEST(PrintLayoutCheck, ReadsAShrunkLabelAtItsSizeOnItsFontsBaseline) {
  Page page(100);
  TQRLabel* full = page.Label("1,234", {10, 10, 80, 16}, 1);
  TQRLabel* shrunk = page.Fitted("100,013,844,775", {100, 10, 80, 16}, 1);
  ASSERT_LT(shrunk->FontScale, 1.0);
  ASSERT_GE(shrunk->FontScale, 0.7);
  const double fontPixels = std::abs(full->Font().Height());
  for (const bool pdf : {false, true}) {
    SCOPED_TRACE(pdf ? "PDF" : "paper");
    const kvtest::PrintedPage read = page.Read(pdf);
    ASSERT_EQ(read.texts.size(), 2u);
    const kvtest::PrintedText& a = read.texts[0];
    const kvtest::PrintedText& b = read.texts[1];
    EXPECT_DOUBLE_EQ(a.pixelSize, fontPixels);
    EXPECT_NEAR(b.pixelSize, fontPixels * shrunk->FontScale, 1e-9);
    ASSERT_EQ(b.lines.size(), 1u);
    // Whole inside its box; the PDF record keeps whole report units.
    EXPECT_GE(b.lines[0].box.left(), 100 - 1e-9);
    EXPECT_LE(b.lines[0].box.right(), 180 + 1e-9);
    EXPECT_NEAR(b.lines[0].baseline, a.lines[0].baseline, pdf ? 0.5 : 1e-9);
  }
}

}  // namespace
