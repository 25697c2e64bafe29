#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>
#include <string>
#include <vector>

#include "BarSymbologies.h"
#include "ItemTagTestSupport.h"
#include "PdfTools.h"
#include "PrintText.h"
#include "StockGridBinding.h"
#include "UnsetMarkers.h"

namespace {

constexpr int kDpi = 300;

class ItemTagSheetTest : public kvtest::ItemTagFixture {
 protected:
  QString Path(const char* name) const { return tmp_.filePath(QString::fromLatin1(name)); }

  static double Units(double mm) { return mm / 25.4 * 96; }

  // Prepares the report, writes the PDF, and decodes every label of every
  // page on both outputs: what the sheet painted for the printer shows and
  // what the PDF shows, page by page, row by row down each column.
  struct Read {
    std::vector<QStringList> paper;  // per page, per slot in tag order
    std::vector<QStringList> pdf;
  };
  Read ReadSheets(const char* pdfName) {
    Report().Prepare();
    const QString pdf = Path(pdfName);
    EXPECT_TRUE(WriteReportPdf(form_->Collector(), pdf));
    const ItemTagSettings& s = Settings();
    const int pages = Report().PageCount();
    EXPECT_EQ(pdftest::PageCount(pdf), pages);
    // Every label of both outputs, each decoded alone, in one run of the
    // decoder: per page the paper's labels, then the PDF's.
    std::vector<QImage> labels;
    for (int page = 0; page < pages; ++page) {
      for (const QImage& sheet : {Report().PageImage(page, kDpi), pdftest::Render(pdf, page + 1, kDpi)})
        for (int column = 0; column < s.ColumnsPerSheet; ++column)
          for (int row = 0; row < s.RowsPerSheet; ++row) labels.push_back(Slot(sheet, s, row, column, kDpi));
    }
    const std::vector<QStringList> decoded = kvtest::DecodeBarcodes(labels);
    const int perSheet = s.ColumnsPerSheet * s.RowsPerSheet;
    Read read;
    for (int page = 0; page < pages; ++page) {
      for (std::vector<QStringList>* output : {&read.paper, &read.pdf}) {
        QStringList labelsRead;
        const int first = (2 * page + (output == &read.pdf ? 1 : 0)) * perSheet;
        for (int i = first; i < first + perSheet; ++i) labelsRead << decoded[std::size_t(i)].join(QLatin1Char('|'));
        output->push_back(labelsRead);
      }
    }
    return read;
  }
};

// ---------------------------------------------------------------- placement

TEST_F(ItemTagSheetTest, TagsRunDownEachColumnThenAcrossThenToTheNextPage) {
  REQUIRE_TAG_DECODER();
  ItemTagSettings& s = Settings();
  s.RowsPerSheet = 3;
  s.ColumnsPerSheet = 2;
  s.BarType = cbarCODE39;
  std::vector<StockRecord> items;
  for (int i = 0; i < 7; ++i) items.push_back(Tag(QStringLiteral("T%1").arg(i)));
  ShowItems(items);
  const Read read = ReadSheets("r3c2.pdf");
  ASSERT_EQ(Report().PageCount(), 2);

  // Collector: tag t on page t / 6, row t % 3, column (t % 6) / 3, in
  // report units. T_1_3 stands in row 3 of the tag.
  const double v = (s.LabelHeight - 1.25) / 8;
  const double h = form_->L_1_1->DesignHeight();
  const auto& pages = form_->Collector().Pages();
  ASSERT_EQ(pages.size(), 2u);
  for (int t = 0; t < 7; ++t) {
    const int row = t % 3, column = (t % 6) / 3;
    const QString code = QStringLiteral("T%1").arg(t);
    const typQRepPDFData* found = nullptr;
    for (const typQRepPDFData& item : pages[std::size_t(t / 6)])
      if (item.Kind == 1 && item.Text == code) found = &item;
    ASSERT_NE(found, nullptr) << t;
    const double left = s.LeftMargin + column * (s.LabelWidth + s.GapAcross) + 22.0;
    const double top = s.TopMargin + row * (s.LabelHeight + s.GapDown) + 0.5 + 3 * v + (v - h) / 2 + 0.2;
    EXPECT_NEAR(found->Left, Units(left), 1.0) << t;
    EXPECT_NEAR(found->Top, Units(top), 1.0) << t;
  }

  // Paper and PDF: each label's barcode sits in that slot.
  const std::vector<QStringList> expected = {
      {"CODE-39:T0", "CODE-39:T1", "CODE-39:T2", "CODE-39:T3", "CODE-39:T4", "CODE-39:T5"},
      {"CODE-39:T6", "", "", "", "", ""}};
  EXPECT_EQ(read.paper, expected);
  EXPECT_EQ(read.pdf, expected);
}

TEST_F(ItemTagSheetTest, TheDefaultSheetHoldsSixRowsOfTwoTagsPerPage) {
  REQUIRE_TAG_DECODER();
  Settings().BarType = cbarCODE128;
  std::vector<StockRecord> items;
  for (int i = 0; i < 13; ++i) items.push_back(Tag(QStringLiteral("D-%1").arg(i, 2, 10, QLatin1Char('0'))));
  ShowItems(items);
  const Read read = ReadSheets("defaults.pdf");

  const TQRPage& page = Report().Page;
  EXPECT_NEAR(page.RightMargin, 19.0, 1e-9);
  EXPECT_NEAR(page.BottomMargin, 22.5, 1e-9);
  EXPECT_EQ(page.Columns, 2);
  EXPECT_NEAR(form_->PrintBand->DesignHeight(), 42.0, 1e-9);
  EXPECT_NEAR(form_->H_1_2->DesignTop() - form_->H_1_1->DesignTop(), 5.09375, 1e-9);
  EXPECT_NEAR(form_->H_1_6->DesignHeight(), 2 * 5.09375 + 0.1, 1e-9);

  ASSERT_EQ(read.paper.size(), 2u);
  for (int t = 0; t < 12; ++t) {
    const QString code = QStringLiteral("CODE-128:D-%1").arg(t, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(read.paper[0][t], code) << "paper, tag " << t;
    EXPECT_EQ(read.pdf[0][t], code) << "PDF, tag " << t;
  }
  EXPECT_EQ(read.paper[1][0], QStringLiteral("CODE-128:D-12"));
  EXPECT_EQ(read.pdf[1][0], QStringLiteral("CODE-128:D-12"));
}

// ---------------------------------------------------------------- barcodes

// Every bar type decodes to its own code on paper and in the PDF; each sheet
// is a case of its own (printing, rasterising and decoding take a while).
struct BarSheet {
  const char* name;
  TBarTypes type;
  std::vector<QString> codes;
  std::vector<QString> read;
  double labelWidth = 84.0;
};

class ItemTagBars : public ItemTagSheetTest, public ::testing::WithParamInterface<BarSheet> {};

TEST_P(ItemTagBars, DecodeToTheirOwnCodesOnPaperAndInThePdf) {
  REQUIRE_TAG_DECODER();
  const BarSheet& sheet = GetParam();
  Settings().BarType = sheet.type;
  Settings().LabelWidth = sheet.labelWidth;
  Settings().ColumnsPerSheet = sheet.labelWidth > 84.0 ? 1 : 2;
  std::vector<StockRecord> items;
  for (const QString& code : sheet.codes) items.push_back(Tag(code));
  ShowItems(items);
  const Read read = ReadSheets("bars.pdf");
  ASSERT_EQ(read.paper.size(), 1u);
  for (std::size_t i = 0; i < sheet.codes.size(); ++i) {
    EXPECT_EQ(read.paper[0][qsizetype(i)], sheet.read[i]) << "paper " << sheet.codes[i].toStdString();
    EXPECT_EQ(read.pdf[0][qsizetype(i)], sheet.read[i]) << "PDF " << sheet.codes[i].toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryBarType, ItemTagBars,
    ::testing::Values(
        BarSheet{"Jan", cbarJAN, {"4901234567894"}, {"EAN-13:4901234567894"}},
        // Lower case needs set B; '<' and '>' are data, not markup.
        BarSheet{"Code128", cbarCODE128, {"A-001", "ab-01", "X<1>"}, {"CODE-128:A-001", "CODE-128:ab-01", "CODE-128:X<1>"}},
        // A code wider than the hidden control is drawn whole on a label
        // wide enough for it.
        BarSheet{"Code128Long", cbarCODE128, {"LONG-ITEM-NUMBER-0000001"}, {"CODE-128:LONG-ITEM-NUMBER-0000001"}, 100.0},
        BarSheet{"Code39", cbarCODE39, {"ABC-123"}, {"CODE-39:ABC-123"}},
        BarSheet{"Nw7", cbarNW7, {"12345"}, {"Codabar:A12345A"}},
        BarSheet{"Itf", cbarITF, {"123456"}, {"I2/5:123456"}},
        BarSheet{"Code93", cbarCODE93, {"TEST93"}, {"CODE-93:TEST93"}}),
    [](const ::testing::TestParamInfo<BarSheet>& info) { return std::string(info.param.name); });

TEST_F(ItemTagSheetTest, ACodeTheBarTypeCannotCarryPrintsNoBarcodeRatherThanTheOneBefore) {
  Settings().BarType = cbarJAN;
  ShowItems({Tag(QStringLiteral("4901234567894")), Tag(QStringLiteral("ABC"))});
  Report().Prepare();
  const auto& page = form_->Collector().Pages().at(0);
  std::vector<QImage> pictures;
  for (const typQRepPDFData& item : page)
    if (item.Kind == 6) pictures.push_back(item.Picture);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_FALSE(pictures[0].isNull());
  EXPECT_EQ(pictures[0].height(), 40);
  EXPECT_TRUE(pictures[1].isNull());
}

// Which codes give a barcode: what the bar type can carry, and bars that fit
// inside the frame with the white space beside them that a scanner needs.
TEST_F(ItemTagSheetTest, ACodeGivesABarcodeOnlyWhenItsTypeCarriesItAndItFitsTheFrame) {
  using B = TItemDisplayQRForm::Barcode;
  const struct {
    TBarTypes type;
    const char* code;
    double labelWidth;
    B expected;
  } cases[] = {
      {cbarJAN, "4901234567894", 84.0, B::Printed},
      {cbarJAN, "490123456789", 84.0, B::Printed},  // the check digit is added
      {cbarJAN, "4901234567890", 84.0, B::CannotCarry},  // wrong check digit
      {cbarJAN, "49012345678", 84.0, B::CannotCarry},    // wrong length
      {cbarJAN, "BP-0001", 84.0, B::CannotCarry},        // letters
      {cbarJAN, "", 84.0, B::CannotCarry},
      {cbarITF, "12A45", 84.0, B::CannotCarry},
      {cbarCODE39, "ab-1", 84.0, B::CannotCarry},
      // Code 39 at 16 modules a character: 15 characters leave room on an
      // 84 mm label, 16 do not.
      {cbarCODE39, "ABCDEFGH-123456", 84.0, B::Printed},
      {cbarCODE39, "ABCDEFGH-1234567", 84.0, B::TooWide},
      {cbarCODE39, "ABCDEFGH-12345678", 84.0, B::TooWide},
      {cbarCODE128, "LONG-ITEM-NUMBER-0000001", 84.0, B::TooWide},
      {cbarCODE128, "LONG-ITEM-NUMBER-0000001", 100.0, B::Printed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(form_->CheckBarcode(c.type, QString::fromUtf8(c.code), c.labelWidth), c.expected)
        << int(c.type) << " " << c.code << " on " << c.labelWidth << " mm";
}

// The longest Code 39 that fits reads at 300 dpi on paper and in the PDF,
// the label's white space serving as quiet zone; longer ones print no bars
// rather than bars reaching the frame.
TEST_F(ItemTagSheetTest, ACodeTooLongForTheLabelPrintsNoBarsAndTheLongestThatFitsReads) {
  REQUIRE_TAG_DECODER();
  Settings().BarType = cbarCODE39;
  ShowItems({Tag(QStringLiteral("ABCDEFGH-123456")), Tag(QStringLiteral("ABCDEFGH-1234567")),
             Tag(QStringLiteral("ABCDEFGH-12345678"))});
  const Read read = ReadSheets("long.pdf");
  ASSERT_EQ(read.paper.size(), 1u);
  const QStringList expected = {"CODE-39:ABCDEFGH-123456", "", ""};
  EXPECT_EQ(read.paper[0].mid(0, 3), expected);
  EXPECT_EQ(read.pdf[0].mid(0, 3), expected);
  std::vector<QImage> pictures;
  for (const typQRepPDFData& item : form_->Collector().Pages().at(0))
    if (item.Kind == 6) pictures.push_back(item.Picture);
  ASSERT_EQ(pictures.size(), 3u);
  EXPECT_FALSE(pictures[0].isNull());
  EXPECT_TRUE(pictures[1].isNull());
  EXPECT_TRUE(pictures[2].isNull());
  // The bars that print keep to the frame: white between them and its line.
  const QImage page = Report().PageImage(0, kDpi);
  const QImage label = Slot(page, Settings(), 0, 0, kDpi);
  const double dots = kDpi / 25.4;
  const double v = (Settings().LabelHeight - 1.25) / 8;
  // From 0.5 mm inside the frame's lines, across the picture's rows: the
  // bars start and end at least 2 mm (ten modules) further in.
  const QRect barRow(static_cast<int>(1.0 * dots), static_cast<int>((5 * v + 2.0) * dots),
                     static_cast<int>((Settings().LabelWidth - 3.25) * dots), static_cast<int>((2 * v - 3.0) * dots));
  const QRect ink = pdftest::InkBox(label.copy(barRow));
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), static_cast<int>(2.0 * dots));
  EXPECT_LE(ink.right(), barRow.width() - static_cast<int>(2.0 * dots));
}

// ---------------------------------------------------------------- copies and data

TEST_F(ItemTagSheetTest, StockCountsGiveTheirNumberOfTags) {
  StockRecord unset = Tag(QStringLiteral("E"));
  unset.在庫数 = kv::kUnsetDouble;
  ShowItems({Tag(QStringLiteral("A"), 3), Tag(QStringLiteral("B"), 2.7), Tag(QStringLiteral("C"), 0.5),
             Tag(QStringLiteral("D"), -4), unset, Tag(QStringLiteral("F"), -0.5)});
  // A grid row whose item is not in the list gives no tag.
  grid_->SetRowCount(grid_->RowCount() + 1);
  GlobalStockGrid.SetRowGoodsTurn(grid_->RowCount() - 1, QStringLiteral("GONE"));

  const struct {
    bool oneTagPerItem;
    QStringList tags;
  } cases[] = {
      {false, {"A", "A", "A", "B", "B", "D"}},
      {true, {"A", "B", "C", "D", "E", "F"}},
  };
  for (const auto& c : cases) {
    Settings().OneTagPerItem = c.oneTagPerItem;
    Report().Prepare();
    const auto pages = CollectedTexts(form_->T_1_3);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], c.tags) << c.oneTagPerItem;
    EXPECT_EQ(CollectedTexts(form_->T_1_1)[0].value(0), QStringLiteral("商品A"));
  }
}

TEST_F(ItemTagSheetTest, AStockBeyondThirtyTwoBitsEndsAtThePageLimit) {
  Settings().OneTagPerItem = false;
  ShowItems({Tag(QStringLiteral("HUGE"), 5e12)});
  Report().SetPageLimit(2);
  EXPECT_THROW(Report().Prepare(), kv::ReportError);
  EXPECT_EQ(TItemDisplayQRForm::TagCountOf(Tag(QStringLiteral("X"), 5e12), false), 2147483647);
}

TEST_F(ItemTagSheetTest, RowDataFollowTheChoicesAndTheGoodsIdIsTrimmed) {
  REQUIRE_TAG_DECODER();
  StockRecord r = Tag(QStringLiteral("P-1"));
  r.商品ID = QStringLiteral("  G-77 ");
  r.備考 = QStringLiteral("青");
  r.経費１ = 1234567.891;
  r.経費２ = 2.5;
  r.仕入日 = QStringLiteral("2024/03/05");
  ShowItems({r});
  Settings().BarType = cbarCODE39;
  Settings().Row4Data = 1;
  const struct {
    int row3;
    const char* shown;
  } cases[] = {{0, "青"}, {1, "1,234,567.89"}, {2, "2.5"}};
  for (const auto& c : cases) {
    Settings().Row3Data = c.row3;
    Report().Prepare();
    EXPECT_EQ(CollectedTexts(form_->T_1_2)[0], QStringList{QString::fromUtf8(c.shown)});
  }
  EXPECT_EQ(CollectedTexts(form_->T_1_3)[0], QStringList{"G-77"});
  EXPECT_EQ(CollectedTexts(form_->T_1_4)[0], QStringList{"2024/03/05"});
  QImage padded(form_->Bar_1->Picture.width() + 40, form_->Bar_1->Picture.height() + 20, QImage::Format_RGB32);
  padded.fill(Qt::white);
  QPainter(&padded).drawImage(20, 10, form_->Bar_1->Picture);
  EXPECT_EQ(Decode(padded), QStringList{"CODE-39:G-77"});
}

TEST_F(ItemTagSheetTest, TheSelectionOnlyPrintsTheSelectedRows) {
  Settings().SelectionOnly = true;
  ShowItems({Tag(QStringLiteral("S0")), Tag(QStringLiteral("S1")), Tag(QStringLiteral("S2")),
             Tag(QStringLiteral("S3"))});
  grid_->SetSelection(TGridRect{0, 3, 1, 4});
  Report().Prepare();
  EXPECT_EQ(CollectedTexts(form_->T_1_3)[0], (QStringList{"S1", "S2"}));
}

// ---------------------------------------------------------------- texts

// Every text of a tag lies inside its box at the size it is drawn: a long
// name or remark shrinks, then ends with "…" after a whole character (never
// half of 𠮷 or of a voiced kana); the tag after it prints its short name at
// full size; a thirty-character item number and the date stay whole.
TEST_F(ItemTagSheetTest, TagTextsShrinkThenEndWithAMarkAfterAWholeCharacter) {
  const QString longName = QString::fromUcs4(U"\U00020BB7野家の特製\U00020BB7\U00020BB7鷗外か\u3099き\u3099く\u3099"
                                             U"ステンレス六角ボルト\U00020BB7大型平座金付き");
  const QString number = QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1");
  StockRecord first = Item(number, longName, 1);
  first.備考 = QStringLiteral("特別注文品につき返品不可、お取り扱いには十分にご注意くださいますようお願いします");
  first.仕入日 = QStringLiteral("2025/12/31");
  ShowItems({first, Item(QStringLiteral("P-2"), QStringLiteral("ピン"), 1)});
  Settings().BarType = cbarCODE128;
  Report().Prepare();
  const QRepPdfCollector::Page& page = form_->Collector().Pages().at(0);
  const auto& controls = form_->PrintBand->Controls();
  auto textOf = [&](const TQRLabel* label, std::size_t tag) -> const typQRepPDFData& {
    const auto at = std::size_t(std::find(controls.begin(), controls.end(), label) - controls.begin());
    return page.at(tag * controls.size() + at);
  };
  for (const typQRepPDFData& item : page) {
    if (item.Kind != 1 || item.Text.isEmpty()) continue;
    const kv::PrintTextMetrics drawn(item.Face, std::fabs(item.FontSize));
    EXPECT_LE(drawn.Width(item.Text), item.Right - item.Left + 0.5) << item.Text.toStdString();
  }
  for (const auto& [label, whole] : {std::pair{form_->T_1_1, longName}, std::pair{form_->T_1_2, first.備考}}) {
    const QString shown = textOf(label, 0).Text;
    SCOPED_TRACE(shown.toStdString());
    ASSERT_TRUE(shown.endsWith(QChar(kv::kCutMark)));
    const QString start = shown.chopped(1);
    ASSERT_TRUE(whole.startsWith(start));
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
    characters.setPosition(start.size());
    EXPECT_TRUE(characters.isAtBoundary());
    EXPECT_NEAR(std::fabs(textOf(label, 0).FontSize), 12 * 0.7, 1e-6) << "shrunk before it is cut";
  }
  EXPECT_EQ(textOf(form_->T_1_3, 0).Text, number);
  EXPECT_EQ(textOf(form_->T_1_4, 0).Text, QStringLiteral("2025/12/31"));
  EXPECT_EQ(textOf(form_->T_1_1, 1).Text, QStringLiteral("ピン"));
  EXPECT_DOUBLE_EQ(std::fabs(textOf(form_->T_1_1, 1).FontSize), 12);
}

// An item number is a code on its tag, an item number of digits alone too:
// too long for its box even at 70 %, it keeps its start and its end around
// "…", never "#", so that the tags of items whose numbers differ only at the
// end read differently.
TEST_F(ItemTagSheetTest, ItemNumbersTooLongForTheirBoxKeepTheirStartAndEnd) {
  const QStringList numbers = {QStringLiteral("123456789012345678901234567890"),
                               QStringLiteral("123456789012345678901234567891"),
                               QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1"),
                               QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG2")};
  std::vector<StockRecord> items;
  for (const QString& number : numbers) items.push_back(Item(number, QStringLiteral("長い品番"), 1));
  ShowItems(items);
  Settings().LabelWidth = 50;
  Settings().Row4Data = 0;  // the item number
  Settings().BarType = cbarCODE128;
  Report().Prepare();
  const auto& controls = form_->PrintBand->Controls();
  const auto at = std::size_t(std::find(controls.begin(), controls.end(), form_->T_1_3) - controls.begin());
  QStringList printed;
  for (const QRepPdfCollector::Page& page : form_->Collector().Pages()) {
    for (std::size_t first = 0; first + controls.size() <= page.size(); first += controls.size()) {
      const typQRepPDFData& code = page.at(first + at);
      const QString number = numbers.value(printed.size());
      const qsizetype mark = code.Text.indexOf(QChar(kv::kCutMark));
      ASSERT_GT(mark, 0) << code.Text.toStdString();
      EXPECT_TRUE(number.startsWith(code.Text.left(mark))) << code.Text.toStdString();
      EXPECT_TRUE(number.endsWith(code.Text.mid(mark + 1))) << code.Text.toStdString();
      EXPECT_GT(code.Text.size(), 10) << code.Text.toStdString();
      EXPECT_NEAR(std::fabs(code.FontSize), 12 * 0.7, 1e-6) << "shrunk before it is shortened";
      const kv::PrintTextMetrics drawn(code.Face, std::fabs(code.FontSize));
      EXPECT_LE(drawn.Width(code.Text), code.Right - code.Left + 0.5);
      printed << code.Text;
    }
  }
  ASSERT_EQ(printed.size(), numbers.size());
  printed.removeDuplicates();
  EXPECT_EQ(printed.size(), numbers.size()) << printed.join(' ').toStdString();
}

}  // namespace
