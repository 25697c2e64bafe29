#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineSeries>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "AbcAnalysis.h"
#include "BitBtn2.h"
#include "DialogOpeners.h"
#include "FileChooser.h"
#include "FormPosition.h"
#include "FoundationRegistration.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "PixelTest.h"
#include "ProjectRecord.h"
#include "ReportsRegistration.h"
#include "SpeedButton2.h"
#include "StockRegistration.h"
#include "ReportsDbSuite.h"
#include "WindowLayout.h"
#include "summary/EnhancedMetafile.h"
#include "summary/ParetoChartFrm.h"
#include "summary/SummaryFrm.h"

namespace {

const QColor kBar(0x51, 0x51, 0xFF);
const QColor kLine(0xFF, 0x80, 0x80);

// Pictures the cases render are also written to this folder when it is set,
// to look at them.
void KeepPicture(const QImage& image, const char* name) {
  const QByteArray dir = qgetenv("MORVANE_KEEP_PICTURES");
  if (!dir.isEmpty())
    image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name)));
}

bool Near(QRgb pixel, const QColor& colour, int tolerance) {
  return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
         std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// Some pixel within `radius` of the point is close to the colour.
bool ColourNear(const QImage& image, QPointF at, const QColor& colour, int radius = 3,
                int tolerance = 40) {
  for (int y = qRound(at.y()) - radius; y <= qRound(at.y()) + radius; ++y)
    for (int x = qRound(at.x()) - radius; x <= qRound(at.x()) + radius; ++x)
      if (image.rect().contains(x, y) && Near(image.pixel(x, y), colour, tolerance)) return true;
  return false;
}

// The horizontal runs of bar colour on one row: (first x, last x).
std::vector<std::pair<int, int>> BarRuns(const QImage& image, int y) {
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < image.width(); ++x) {
    if (!kv::test::Same(image.pixel(x, y), kBar)) continue;
    int end = x;
    while (end + 1 < image.width() && kv::test::Same(image.pixel(end + 1, y), kBar)) ++end;
    runs.emplace_back(x, end);
    x = end;
  }
  return runs;
}

// How far the bar colour reaches up from the foot y in the column x (grid
// lines may cross a bar).
int BarHeightUp(const QImage& image, int x, int y) {
  int top = y;
  for (int row = y; row >= 0; --row)
    if (kv::test::Same(image.pixel(x, row), kBar)) top = row;
  return y - top + 1;
}

// Pixels that are neither white nor light grey inside r: text and lines.
int InkIn(const QImage& image, const QRect& r) {
  int ink = 0;
  const QRect area = r.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 160) ++ink;
  return ink;
}

// What a reader of enhanced metafiles checks first: the header record with
// its signature and byte count, record sizes that add up, the end record
// last. The records' types in order, or nothing when the file is not one.
std::optional<std::vector<quint32>> EmfRecordTypes(const QByteArray& bytes) {
  auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
  if (bytes.size() < 108 || u32(0) != 1 || u32(40) != 0x464D4520) return std::nullopt;
  if (u32(48) != static_cast<quint32>(bytes.size())) return std::nullopt;
  std::vector<quint32> types;
  qsizetype at = 0;
  while (at + 8 <= bytes.size()) {
    const quint32 size = u32(at + 4);
    if (size < 8 || size % 4 != 0 || at + size > bytes.size()) return std::nullopt;
    types.push_back(u32(at));
    at += size;
  }
  if (at != bytes.size() || types.back() != 14 || u32(52) != types.size()) return std::nullopt;
  return types;
}

class ParetoChart : public kvtest::ReportsDbSuite {
 protected:
  void SetUp() override {
    kvtest::ReportsDbSuite::SetUp();
    if (HasFatalFailure()) return;
    kv::SetSummaryOptionsClock([] { return QDate(2024, 6, 15); });
    ASSERT_TRUE(SaveParetoChartOptions(kv::ParetoChartOptions()));
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      messages_ << r.text;
      return kv::kAnswerYes;
    });
  }
  void TearDown() override {
    if (summary_) {
      summary_->reject();
      summary_.reset();
    }
    presenter_.reset();
    kv::SetSummaryOptionsClock({});
    kvtest::ReportsDbSuite::TearDown();
  }

  // The summary window showing the ABC analysis of the whole project by the
  // measure's button.
  void ShowAnalysis(const char* measureButton) {
    summary_ = std::make_unique<TSummaryForm>();
    summary_->show();
    summary_->Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
    summary_->Radio(QString::fromLatin1(measureButton))->setChecked(true);
    summary_->KindButton(TSummaryForm::pgAbc)->Click();
  }

  static std::unique_ptr<TParetoChartForm> OpenChart() {
    auto form = std::make_unique<TParetoChartForm>();
    form->show();
    QApplication::processEvents();
    return form;
  }
  static void CloseChart(std::unique_ptr<TParetoChartForm>& form) {
    form->CloseBtn->Click();
    form.reset();
  }

  // Five goods by stock amount: 500, 300, 100, 60, 40.
  void FiveGoods(const char* thirdName = "ワッシャー") {
    AddItem("P1", "ボルト", 2, "100", "5", "500");
    AddItem("P2", "ナット", 2, "100", "3", "300");
    AddItem("P3", thirdName, 2, "100", "1", "100");
    AddItem("P4", "ばね", 2, "20", "3", "60");
    AddItem("P5", "ピン", 2, "10", "4", "40");
    ShowAnalysis("StockMoneyRBtn");
    ASSERT_EQ(summary_->GetAbcAnalysisList().Count(), 5);
  }

  static QPointF SlotPoint(const kv::ParetoChartView& chart, int slot, double share) {
    const QRectF f = chart.FrontPlane();
    const double n = static_cast<double>(chart.Points().size());
    return {f.left() + (slot + 0.5) * f.width() / n, f.bottom() - share / 100 * f.height()};
  }

  static std::vector<QPointF> LinePoints(const kv::ParetoChartView& chart) {
    const QList<QPointF> points = chart.Series2()->points();
    return {points.begin(), points.end()};
  }
  static std::vector<double> BarValues(const kv::ParetoChartView& chart) {
    std::vector<double> values;
    for (int i = 0; i < chart.BarSet()->count(); ++i) values.push_back(chart.BarSet()->at(i));
    return values;
  }

  std::unique_ptr<TSummaryForm> summary_;
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
  QStringList messages_;
};

TEST(ParetoChartPoints, LinesWithoutValueOrShareAreLeftOutAndTheRestNumberedOn) {
  const double unset = kv::kUnsetDouble;
  AbcAnalysisList list;
  list.Rows() = {
      {QStringLiteral("a"), 50, 50, 50, 50},          {QStringLiteral("zero"), 0, 50, 0, 50},
      {QStringLiteral("no value"), unset, 50, 0, 50}, {QStringLiteral("no share"), 5, 55, 5, unset},
      {QStringLiteral("b"), 30, 80, 30, 80},          {QStringLiteral("c"), 20, 100, 20, 100},
  };
  const std::vector<kv::ParetoPoint> expected = {{QStringLiteral(" "), 0, 0},
                                                 {QStringLiteral("a"), 50, 50},
                                                 {QStringLiteral("b"), 30, 80},
                                                 {QStringLiteral("c"), 20, 100}};
  EXPECT_EQ(kv::ParetoChartPoints(list), expected);
  EXPECT_EQ(kv::ParetoChartPoints(AbcAnalysisList()),
            std::vector<kv::ParetoPoint>({{QStringLiteral(" "), 0, 0}}));
}

TEST_F(ParetoChart, FiveGoodsShowAsBarsInOrderWithTheLineReachingAHundred) {
  FiveGoods();
  auto form = OpenChart();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("パレート図"));
  kv::ParetoChartView& chart = *form->GraphChart;
  EXPECT_EQ(chart.Title(), QStringLiteral("パレート図 (在庫金額)"));
  EXPECT_EQ(chart.LeftAxis()->titleText(), QStringLiteral("在庫金額"));
  EXPECT_EQ(chart.RightAxis()->titleText(), QStringLiteral("比率累計(%)"));
  EXPECT_EQ(chart.BottomAxis()->titleText(), QString());
  EXPECT_EQ(chart.RightAxis()->min(), 0);
  EXPECT_EQ(chart.RightAxis()->max(), 100);
  EXPECT_EQ(chart.LeftAxis()->min(), 0);
  EXPECT_GE(chart.LeftAxis()->max(), 500);
  EXPECT_FALSE(chart.LeftAxis()->isReverse());
  EXPECT_EQ(chart.BottomAxis()->categories(),
            QStringList({" ", "ボルト", "ナット", "ワッシャー", "ばね", "ピン"}));
  EXPECT_EQ(BarValues(chart), std::vector<double>({0, 500, 300, 100, 60, 40}));
  EXPECT_EQ(LinePoints(chart),
            std::vector<QPointF>({{0, 0}, {1, 50}, {2, 80}, {3, 90}, {4, 96}, {5, 100}}));
  EXPECT_FALSE(chart.chart()->legend()->isVisible());

  const QImage picture = chart.Picture();
  KeepPicture(picture, "pareto_five.png");
  const QRectF f = chart.FrontPlane();
  // Five bars standing on the axis, left to right in falling height.
  const std::vector<std::pair<int, int>> runs = BarRuns(picture, qRound(f.bottom()) - 2);
  ASSERT_EQ(runs.size(), 5u);
  std::vector<int> heights;
  for (auto [a, b] : runs)
    heights.push_back(BarHeightUp(picture, (a + b) / 2, qRound(f.bottom()) - 2));
  for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_GT(heights[i - 1], heights[i]) << i;
  // Bars are a fifth of their slot.
  EXPECT_NEAR(runs[0].second - runs[0].first + 1, 0.2 * f.width() / 6, 2);
  // The line starts at 0 in the blank slot and reaches 100 over the last bar.
  EXPECT_TRUE(ColourNear(picture, SlotPoint(chart, 0, 0), kLine));
  EXPECT_TRUE(ColourNear(picture, SlotPoint(chart, 5, 100), kLine));
  EXPECT_TRUE(ColourNear(picture, SlotPoint(chart, 2, 80), kLine));
  // The title above the plot, a name under each bar, the axis titles beside.
  EXPECT_GT(InkIn(picture, QRect(0, 0, picture.width(), qRound(f.top()) - 4)), 100);
  for (auto [a, b] : runs)
    EXPECT_GT(InkIn(picture, QRect((a + b) / 2 - 8, qRound(f.bottom()) + 6, 16, 40)), 20) << a;
  EXPECT_GT(InkIn(picture, QRect(0, qRound(f.top()), 24, qRound(f.height()))), 30);
  EXPECT_GT(InkIn(picture, QRect(picture.width() - 24, qRound(f.top()), 24, qRound(f.height()))),
            30);
  CloseChart(form);
}

// The gross profit after take-backs: 商品A 160; 商品B 350 less the 250
// taken back, so the bars change places.
TEST_F(ParetoChart, GrossProfitBarsHaveTheTakeBacksTakenOff) {
  AddStockTakingAndTakeBackProject();
  ShowAnalysis("PlusGrossProfitRBtn");
  auto form = OpenChart();
  kv::ParetoChartView& chart = *form->GraphChart;
  EXPECT_EQ(chart.Title(), QStringLiteral("パレート図 (粗利)"));
  EXPECT_EQ(chart.BottomAxis()->categories(), QStringList({" ", "商品A", "商品B"}));
  EXPECT_EQ(BarValues(chart), std::vector<double>({0, 160, 100}));
  // The cumulative shares as the table shows them: 61.54 % is 61.5.
  EXPECT_EQ(LinePoints(chart), std::vector<QPointF>({{0, 0}, {1, 61.5}, {2, 100}}));
  const QImage picture = chart.Picture();
  KeepPicture(picture, "pareto_take_backs.png");
  const QRectF f = chart.FrontPlane();
  const std::vector<std::pair<int, int>> runs = BarRuns(picture, qRound(f.bottom()) - 2);
  ASSERT_EQ(runs.size(), 2u);
  const int first = BarHeightUp(picture, (runs[0].first + runs[0].second) / 2, qRound(f.bottom()) - 2);
  const int second = BarHeightUp(picture, (runs[1].first + runs[1].second) / 2, qRound(f.bottom()) - 2);
  EXPECT_NEAR(static_cast<double>(second) / first, 100.0 / 160, 0.05);
  CloseChart(form);
}

// The chart draws the figures the ABC table shows: each bar the line's
// value cut to two decimals, the line its cumulative share to one decimal;
// a line that shows 0 draws no bar.
TEST_F(ParetoChart, BarsAndLineAreTheFiguresTheTableShows) {
  AddItem("S1", "端数A", 2, "100", "1", "100.999");
  AddItem("S2", "端数B", 2, "100", "1", "50.005");
  AddItem("S3", "小銭", 2, "100", "1", "0.0049");
  ShowAnalysis("StockMoneyRBtn");
  XyxGrid* table = summary_->SummaryGrid();
  ASSERT_EQ(table->RowCount(), 4);
  QStringList shown;
  for (int r = 1; r < table->RowCount(); ++r) shown << table->GetStr(r, 2) + "/" + table->GetStr(r, 5);
  EXPECT_EQ(shown, QStringList({"100.99/66.9", "50/100.0", "0/100.0"}));
  auto form = OpenChart();
  kv::ParetoChartView& chart = *form->GraphChart;
  EXPECT_EQ(chart.BottomAxis()->categories(), QStringList({" ", "端数A", "端数B"}));
  EXPECT_EQ(BarValues(chart), std::vector<double>({0, 100.99, 50}));
  // 100.99 of 150.99 is 66.885 %.
  EXPECT_EQ(LinePoints(chart), std::vector<QPointF>({{0, 0}, {1, 66.9}, {2, 100}}));
  CloseChart(form);
}

TEST_F(ParetoChart, LossesGrowUpwardsFromZeroAtTheBottom) {
  AddItem("L1", "赤字A", 2, "100", "1", "100");
  AddItem("L2", "赤字B", 2, "100", "1", "100");
  AddItem("L3", "赤字C", 2, "100", "1", "100");
  AddItem("G1", "黒字", 2, "100", "1", "100");
  AddShipment("L1", "2024/01/10", "1", "10", "-300");
  AddShipment("L2", "2024/01/11", "1", "10", "-100");
  AddShipment("L3", "2024/01/12", "1", "10", "-100");
  AddShipment("G1", "2024/01/12", "1", "10", "500");
  ShowAnalysis("MinusGrossProfitRBtn");
  ASSERT_EQ(summary_->GetAbcAnalysisList().Count(), 3);
  auto form = OpenChart();
  kv::ParetoChartView& chart = *form->GraphChart;
  EXPECT_EQ(chart.Title(), QStringLiteral("パレート図 (粗利 - 赤字品目)"));
  EXPECT_EQ(chart.LeftAxis()->titleText(), QStringLiteral("粗利"));
  EXPECT_TRUE(chart.LeftAxis()->isReverse());
  EXPECT_EQ(chart.LeftAxis()->max(), 0);
  EXPECT_LE(chart.LeftAxis()->min(), -300);
  EXPECT_EQ(BarValues(chart), std::vector<double>({0, -300, -100, -100}));
  EXPECT_EQ(LinePoints(chart), std::vector<QPointF>({{0, 0}, {1, 60}, {2, 80}, {3, 100}}));

  const QImage picture = chart.Picture();
  KeepPicture(picture, "pareto_losses.png");
  const QRectF f = chart.FrontPlane();
  // The bars start at the bottom of the plot and the largest loss is the
  // tallest.
  const int foot = qRound(f.bottom()) - 2;
  const std::vector<std::pair<int, int>> runs = BarRuns(picture, foot);
  ASSERT_EQ(runs.size(), 3u);
  const int first = BarHeightUp(picture, (runs[0].first + runs[0].second) / 2, foot);
  const int second = BarHeightUp(picture, (runs[1].first + runs[1].second) / 2, foot);
  EXPECT_GT(first, f.height() / 2);
  EXPECT_NEAR(second, first / 3.0, 3);
  EXPECT_TRUE(kv::test::AreaLacks(
      picture, QRect(qRound(f.left()), qRound(f.bottom()) + 2, qRound(f.width()), 20), kBar));
  EXPECT_TRUE(ColourNear(picture, SlotPoint(chart, 3, 100), kLine));
  CloseChart(form);
}

TEST_F(ParetoChart, AllValuesZeroLeaveOnlyTheFirstPoint) {
  AddItem("Z1", "ゼロA", 2, "100", "0", "0");
  AddItem("Z2", "ゼロB", 2, "100", "0", "0");
  ShowAnalysis("StockMoneyRBtn");
  ASSERT_EQ(summary_->GetAbcAnalysisList().Count(), 2);
  auto form = OpenChart();
  kv::ParetoChartView& chart = *form->GraphChart;
  EXPECT_EQ(chart.BottomAxis()->categories(), QStringList({" "}));
  EXPECT_EQ(BarValues(chart), std::vector<double>({0}));
  EXPECT_EQ(LinePoints(chart), std::vector<QPointF>({{0, 0}}));
  EXPECT_TRUE(kv::test::AreaLacks(chart.Picture(), chart.rect(), kBar));
  CloseChart(form);
}

TEST_F(ParetoChart, NamesReachTheAxisAsTheyAreWrittenAndApart) {
  AddItem("N1", "<b>太字</b> & 箱", 2, "100", "3", "300");
  AddItem("N2", "", 2, "100", "2", "200");
  AddItem("N3", " ", 2, "100", "1", "100");
  ShowAnalysis("StockMoneyRBtn");
  auto form = OpenChart();
  const QStringList categories = form->GraphChart->BottomAxis()->categories();
  ASSERT_EQ(categories.size(), 4);
  // Mark-up is shown as text, words go on lines of their own, and names that
  // read alike stay apart.
  EXPECT_EQ(categories[1], QStringLiteral("&lt;b&gt;太字&lt;/b&gt;<br>&amp;<br>箱"));
  EXPECT_EQ(categories[2], QString());
  EXPECT_EQ(QSet<QString>(categories.begin(), categories.end()).size(), 4);
  EXPECT_EQ(BarValues(*form->GraphChart), std::vector<double>({0, 300, 200, 100}));
  CloseChart(form);
}

// Goods with long names, some of two words (two of them side by side), by
// falling stock amount. The names in the chart's order.
QStringList ManyGoodsNames(int count) {
  static const char* const kNames[] = {
      "ステンレス六角ボルト", "ナイロンインサートナット", "ワッシャー大型\u3000平座金",
      "スプリング 座金", "ピン", "アルミ製アングル材 三十ミリ", "真鍮製蝶番", "樹脂製キャップ"};
  QStringList names;
  for (int i = 0; i < count; ++i)
    names << QString::fromUtf8(kNames[i % 8]) + QString::number(i + 1);
  return names;
}

// The rows with ink in a column band of the picture, between two rows.
std::pair<int, int> InkRowSpan(const QImage& image, int left, int right, int top, int bottom) {
  int first = -1, last = -1;
  for (int y = top; y <= bottom && y < image.height(); ++y)
    for (int x = left; x <= right; ++x)
      if (qGray(image.pixel(x, y)) < 160) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

// The names under the bars read as they are written at the default size with
// many goods: whole, or cut at the room with "…" but never to "…" alone, one
// line per word, each drawn over its length, none over another.
class ParetoManyNames : public ParetoChart, public testing::WithParamInterface<int> {};

TEST_P(ParetoManyNames, ShowUnderTheirBarsAndApart) {
  {
    const int count = GetParam();
    const QStringList names = ManyGoodsNames(count);
    for (int i = 0; i < count; ++i)
      AddItem(std::string("M").append(std::to_string(i)), names[i].toStdString(), 2, "100", "1",
              std::to_string(10000 - i));
    ShowAnalysis("StockMoneyRBtn");
    ASSERT_EQ(summary_->GetAbcAnalysisList().Count(), count);
    auto form = OpenChart();
    ASSERT_EQ(form->size(), QSize(800, 500));
    kv::ParetoChartView& chart = *form->GraphChart;

    auto check = [&](const QImage& picture, bool whole) {
      const QRectF f = chart.FrontPlane();
      const std::vector<kv::ParetoNameLabel> labels = chart.NameLabels();
      // At thirty every name fits its slot (a name of two words that would
      // run into its neighbours stands on one line); of a hundred every few
      // are shown.
      if (count == 30) {
        std::set<int> shown;
        for (const kv::ParetoNameLabel& label : labels) shown.insert(label.slot);
        for (int slot = 1; slot <= count; ++slot) EXPECT_TRUE(shown.count(slot)) << slot;
      } else {
        EXPECT_GE(labels.size(), 20u);
      }
      double lastRight = -1;
      for (const kv::ParetoNameLabel& label : labels) {
        SCOPED_TRACE(label.slot);
        const QString name = names[label.slot - 1];
        QStringList words = name.split(QRegularExpression(QStringLiteral("[ \u3000]")));
        // A word a line, or the whole name on one.
        if (label.lines.size() == 1) words = QStringList{words.join(QLatin1Char(' '))};
        ASSERT_EQ(label.lines.size(), words.size());
        for (qsizetype w = 0; w < words.size(); ++w) {
          const QString& line = label.lines[w];
          if (whole || line == words[w]) {
            EXPECT_EQ(line, words[w]);
          } else {
            ASSERT_TRUE(line.endsWith(QChar(0x2026)));
            EXPECT_GE(line.size(), 3) << line.toStdString();
            EXPECT_TRUE(words[w].startsWith(line.chopped(1))) << line.toStdString();
          }
        }
        // Under its bar, inside the room, after the name before.
        EXPECT_NEAR(label.rect.center().x(), SlotPoint(chart, label.slot, 0).x(), 0.5);
        EXPECT_GT(label.rect.top(), f.bottom());
        EXPECT_LE(label.rect.bottom(), chart.height() - 2);
        EXPECT_GT(label.rect.left(), lastRight);
        lastRight = label.rect.right();
        // Drawn over its whole length ("⋮" would be a few pixels).
        const QRect r = label.rect.toAlignedRect();
        const auto [first, last] = InkRowSpan(picture, r.left(), r.right(), r.top(), r.bottom());
        EXPECT_GE(last - first + 1, label.rect.height() * 0.8);
      }
      // No ink in the room outside the names, below the ticks of the axis.
      QImage rest = picture.copy();
      QPainter blank(&rest);
      for (const kv::ParetoNameLabel& label : labels)
        blank.fillRect(label.rect.adjusted(-1, -1, 1, 1), Qt::white);
      blank.end();
      EXPECT_EQ(InkIn(rest, QRect(qRound(f.left()), qRound(f.bottom()) + 8, qRound(f.width()),
                                  chart.height() - qRound(f.bottom()) - 8)),
                0);
    };
    const QImage picture = chart.Picture();
    KeepPicture(picture, count == 30 ? "pareto_many30.png" : "pareto_many100.png");
    check(picture, false);
    // Names cut at the default room read whole once the room is theirs.
    form->TradeHeightScrollBar->setValue(300);
    check(chart.Picture(), true);
    // And in 3D, under the front of the boxes.
    form->ThreeDCBox->click();
    const QImage deep = chart.Picture();
    KeepPicture(deep, count == 30 ? "pareto_many30_3d.png" : "pareto_many100_3d.png");
    check(deep, true);
    CloseChart(form);
  }
}

INSTANTIATE_TEST_SUITE_P(ThirtyAndAHundred, ParetoManyNames, testing::Values(30, 100));

TEST_F(ParetoChart, SaveWritesTheChosenKindOrRefuses) {
  FiveGoods();
  auto form = OpenChart();
  const QSize chartSize = form->GraphChart->size();

  struct Case {
    const char* typed;
    QString filter;
    const char* written;  // null: nothing is written
    const char* kind;     // "bmp", "emf" or the message
  };
  const Case cases[] = {
      {"graph", kv::kParetoBitmapFilter, "graph.bmp", "bmp"},
      {"graph", kv::kParetoMetafileFilter, "graph.wmf", "emf"},
      {"graph.BMP", kv::kParetoMetafileFilter, "graph.BMP", "bmp"},
      {"graph.Wmf", kv::kParetoBitmapFilter, "graph.Wmf", "emf"},
      {"graph.png", kv::kParetoBitmapFilter, nullptr, "拡張子は .bmp または .wmf にしてください。"},
      {"graph.", kv::kParetoBitmapFilter, nullptr, "拡張子は .bmp または .wmf にしてください。"},
      {"", kv::kParetoBitmapFilter, nullptr, ""},  // cancelled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed + std::string(" / ") + c.filter.toStdString());
    QTemporaryDir dir;
    const QString typed = *c.typed ? dir.filePath(QString::fromUtf8(c.typed)) : QString();
    QString offeredFilter;
    kv::ScopedFileChooser chooser([&](kv::FileChoice choice, const kv::FileRequest& r) {
      EXPECT_EQ(choice, kv::FileChoice::SaveFile);
      offeredFilter = r.filter;
      if (r.selectedFilter) *r.selectedFilter = c.filter;
      return typed;
    });
    messages_.clear();
    form->SaveBtn->Click();
    EXPECT_EQ(offeredFilter, QStringLiteral("BMPファイル(*.bmp);;メタファイル(*.wmf)"));
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    if (!c.written) {
      EXPECT_TRUE(files.isEmpty()) << files.join(u',').toStdString();
      EXPECT_EQ(messages_, *c.kind ? QStringList({QString::fromUtf8(c.kind)}) : QStringList());
      continue;
    }
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
    ASSERT_EQ(files, QStringList({QString::fromUtf8(c.written)}));
    QFile file(dir.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (std::string(c.kind) == "bmp") {
      ASSERT_TRUE(bytes.startsWith("BM"));
      EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 24);
      QImage image;
      ASSERT_TRUE(image.loadFromData(bytes, "BMP"));
      EXPECT_EQ(image.size(), chartSize);
    } else {
      const auto types = EmfRecordTypes(bytes);
      ASSERT_TRUE(types.has_value());
      EXPECT_EQ(*types, std::vector<quint32>({1, 81, 14}));
    }
  }
  CloseChart(form);
}

TEST_F(ParetoChart, AFileThatCannotBeWrittenIsReportedWithItsPathAndLeavesNothing) {
  FiveGoods();
  auto form = OpenChart();
  QTemporaryDir dir;
  // A file standing where the folder should be: no user can write there.
  QFile blocker(dir.filePath(QStringLiteral("images")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  for (const QString& filter : {kv::kParetoBitmapFilter, kv::kParetoMetafileFilter}) {
    const QString path = dir.filePath(QStringLiteral("images/graph"));
    kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest& r) {
      *r.selectedFilter = filter;
      return path;
    });
    messages_.clear();
    form->SaveBtn->Click();
    const QString written = path + (filter == kv::kParetoBitmapFilter ? ".bmp" : ".wmf");
    EXPECT_EQ(messages_,
              QStringList({QStringLiteral("画像ファイル[%1]の保存に失敗しました。").arg(written)}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"images"}));
  }
  CloseChart(form);
}

TEST_F(ParetoChart, ThreeDDrawsBoxesThatTurnWithRotationAndElevation) {
  FiveGoods();
  auto form = OpenChart();
  kv::ParetoChartView& chart = *form->GraphChart;
  EXPECT_FALSE(form->ThreeDCBox->isChecked());
  EXPECT_FALSE(form->ScrollBar3->isEnabled());
  EXPECT_FALSE(form->ScrollBar4->isEnabled());
  const QImage flat = chart.Picture();

  form->ThreeDCBox->click();
  EXPECT_TRUE(form->ScrollBar3->isEnabled());
  EXPECT_TRUE(form->ScrollBar4->isEnabled());
  const QImage deep = chart.Picture();
  KeepPicture(deep, "pareto_3d.png");
  EXPECT_NE(flat, deep);
  // The default view looks from the right and from above: the back wall
  // lies up and to the right, the boxes show their darker right side and
  // their lighter top, and the line still reaches 100 over the last bar.
  const QPointF d = chart.DepthOffset();
  EXPECT_GT(d.x(), 5);
  EXPECT_LT(d.y(), -1);
  const QRect all = flat.rect();
  EXPECT_FALSE(kv::test::BoundsOf(deep, kBar).isNull());
  EXPECT_FALSE(kv::test::BoundsOf(deep, kBar.darker(140)).isNull());
  EXPECT_FALSE(kv::test::BoundsOf(deep, kBar.lighter(125)).isNull());
  EXPECT_TRUE(ColourNear(deep, SlotPoint(chart, 5, 100), kLine));
  EXPECT_GT(InkIn(deep, QRect(all.width() - 24, 40, 24, all.height() - 100)),
            30);  // right axis title

  form->ScrollBar3->setValue(300);
  const QImage turned = chart.Picture();
  KeepPicture(turned, "pareto_3d_turned.png");
  EXPECT_NE(turned, deep);
  EXPECT_GT(chart.DepthOffset().x(), d.x());
  form->ScrollBar4->setValue(300);
  EXPECT_LT(chart.DepthOffset().y(), d.y());
  EXPECT_NE(chart.Picture(), turned);

  form->ThreeDCBox->click();
  EXPECT_FALSE(form->ScrollBar3->isEnabled());
  EXPECT_EQ(chart.DepthOffset(), QPointF());
  EXPECT_EQ(chart.Picture(), flat);
  CloseChart(form);
}

TEST_F(ParetoChart, PointsAndNameRoomFollowTheirControls) {
  // A third name longer than the 50 pixels of room the names get at first.
  FiveGoods("ステンレス平ワッシャー");
  auto form = OpenChart();
  kv::ParetoChartView& chart = *form->GraphChart;
  EXPECT_TRUE(chart.Series2()->lightMarker().isNull());
  form->PointDrawCheckBox->click();
  EXPECT_EQ(chart.Series2()->lightMarker().size(), QSize(2, 2));
  EXPECT_EQ(chart.Series2()->markerSize(), 2);
  form->PointDrawCheckBox->click();
  EXPECT_TRUE(chart.Series2()->lightMarker().isNull());

  // The names get the room below the plot that the bar sets.
  EXPECT_EQ(form->TradeHeightScrollBar->minimum(), 16);
  EXPECT_EQ(form->TradeHeightScrollBar->maximum(), 512);
  EXPECT_NEAR(chart.FrontPlane().bottom(), chart.height() - 2 - 50, 0.5);
  form->TradeHeightScrollBar->setValue(120);
  EXPECT_NEAR(chart.FrontPlane().bottom(), chart.height() - 2 - 120, 0.5);
  const QImage picture = chart.Picture();
  KeepPicture(picture, "pareto_room.png");
  // The axes moved with the plot: the bottom axis line runs along the foot
  // of the bars.
  const int foot = qRound(chart.FrontPlane().bottom());
  int axisPixels = 0;
  for (int x = qRound(chart.FrontPlane().left()); x < qRound(chart.FrontPlane().right()); ++x)
    for (int y = foot - 1; y <= foot + 1; ++y)
      if (qGray(picture.pixel(x, y)) < 235 && !kv::test::Same(picture.pixel(x, y), kBar)) {
        ++axisPixels;
        break;
      }
  EXPECT_GT(axisPixels, 0.9 * chart.FrontPlane().width());
  // The long name, cut at 50 pixels before, now shows whole.
  const QPointF washer = SlotPoint(chart, 3, 0);
  EXPECT_GT(InkIn(picture, QRect(qRound(washer.x()) - 10, foot + 54, 20, 20)), 10);
  CloseChart(form);
}

// The left axis title reads whole at every name room: beside the plot at
// the default room, reaching above and below a plot the large room made
// shorter than the title.
TEST_F(ParetoChart, TheLeftTitleShowsWholeAtEveryNameRoom) {
  FiveGoods();
  auto form = OpenChart();
  kv::ParetoChartView& chart = *form->GraphChart;
  const QFontMetricsF metrics(chart.LeftAxis()->titleFont());
  const double length = metrics.horizontalAdvance(chart.LeftAxis()->titleText());
  for (int room : {50, 300, 400}) {
    SCOPED_TRACE(room);
    form->TradeHeightScrollBar->setValue(room);
    const QImage picture = chart.Picture();
    KeepPicture(picture, ("pareto_left_title_" + std::to_string(room) + ".png").c_str());
    // The title's band, left of the value labels.
    const auto [first, last] = InkRowSpan(picture, 0, qCeil(metrics.height()) + 1, 0, picture.height() - 1);
    ASSERT_GE(first, 0);
    EXPECT_GE(last - first + 1, length - 3);
    EXPECT_LE(last - first + 1, length + 2);
  }
  EXPECT_LT(chart.FrontPlane().height(), length);
  CloseChart(form);
}

TEST_F(ParetoChart, ViewOptionsAndMaximisedStateLastToTheNextOpening) {
  FiveGoods();
  auto form = OpenChart();
  // The defaults, fitted into the screen as every kept bounds are (the
  // test screen is narrower than the default width and its left margin).
  EXPECT_EQ(form->geometry(), kv::FitIntoScreen(QRect(20, 20, 800, 500), form.get()));
  EXPECT_EQ(form->TradeHeightScrollBar->value(), 50);
  EXPECT_EQ(form->ScrollBar3->value(), 345);
  EXPECT_EQ(form->ScrollBar4->value(), 355);
  EXPECT_FALSE(form->PointDrawCheckBox->isChecked());
  EXPECT_FALSE(form->isMaximized());

  // Bounds a user may give it on the test screen: at least its smallest
  // width, and inside the screen.
  const QRect kept(4, 120, std::max({form->minimumWidth(), form->minimumSizeHint().width(), 620}), 420);
  form->setGeometry(kept);
  form->ThreeDCBox->click();
  form->ScrollBar3->setValue(300);
  form->ScrollBar4->setValue(280);
  form->ThreeDCBox->click();  // off again: the bars keep their places
  EXPECT_FALSE(form->ScrollBar3->isEnabled());
  EXPECT_EQ(form->ScrollBar3->value(), 300);
  form->PointDrawCheckBox->click();
  form->TradeHeightScrollBar->setValue(90);
  form->showMaximized();
  QApplication::processEvents();
  ASSERT_TRUE(form->isMaximized());
  CloseChart(form);

  kv::ParetoChartOptions stored;
  ASSERT_TRUE(LoadParetoChartOptions(stored));
  EXPECT_TRUE(stored.maximized);
  EXPECT_EQ(QRect(stored.left, stored.top, stored.width, stored.height), kept);
  EXPECT_FALSE(stored.threeD);
  EXPECT_EQ(stored.rotation, 300);
  EXPECT_EQ(stored.elevation, 280);
  EXPECT_TRUE(stored.pointDraw);
  EXPECT_EQ(stored.tradeHeight, 90);

  form = OpenChart();
  EXPECT_TRUE(form->isMaximized());
  EXPECT_EQ(form->normalGeometry(), kept);
  EXPECT_FALSE(form->ThreeDCBox->isChecked());
  EXPECT_FALSE(form->ScrollBar3->isEnabled());
  EXPECT_FALSE(form->ScrollBar4->isEnabled());
  EXPECT_EQ(form->ScrollBar3->value(), 300);
  EXPECT_EQ(form->ScrollBar4->value(), 280);
  EXPECT_TRUE(form->PointDrawCheckBox->isChecked());
  EXPECT_EQ(form->TradeHeightScrollBar->value(), 90);
  form->showNormal();
  QApplication::processEvents();
  CloseChart(form);
  ASSERT_TRUE(LoadParetoChartOptions(stored));
  EXPECT_FALSE(stored.maximized);
  EXPECT_EQ(QRect(stored.left, stored.top, stored.width, stored.height), kept);
}

TEST_F(ParetoChart, TheSummaryWindowOpensTheChartOverItsAnalysis) {
  FiveGoods();
  QString title;
  std::vector<kv::ParetoPoint> points;
  bool modal = false;
  kvtest::WhenModal([] { return static_cast<QWidget*>(ParetoChartForm); },
                    [&] {
                      title = ParetoChartForm->GraphChart->Title();
                      points = ParetoChartForm->GraphChart->Points();
                      modal = ParetoChartForm->isModal();
                      QTest::keyClick(ParetoChartForm, Qt::Key_Escape);
                    });
  summary_->Button(QStringLiteral("ParetoChartBtn"))->click();
  EXPECT_EQ(title, QStringLiteral("パレート図 (在庫金額)"));
  EXPECT_EQ(points.size(), 6u);
  EXPECT_TRUE(modal);
  EXPECT_EQ(ParetoChartForm, nullptr);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST(EnhancedMetafile, HoldsThePictureBottomUpInTwentyFourBits) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(10, 20, 30));    // top left
  image.setPixel(2, 1, qRgb(200, 100, 50));  // bottom right
  const QByteArray emf = kv::EnhancedMetafileOfImage(image);
  const auto types = EmfRecordTypes(emf);
  ASSERT_TRUE(types.has_value());
  EXPECT_EQ(*types, std::vector<quint32>({1, 81, 14}));
  auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(emf.constData() + at); };
  // The bounds and the destination size are the picture's.
  EXPECT_EQ(u32(16), 2u);  // right (inclusive)
  EXPECT_EQ(u32(20), 1u);  // bottom
  const qsizetype rec = 108;
  EXPECT_EQ(u32(rec + 40), 3u);  // cxSrc
  EXPECT_EQ(u32(rec + 44), 2u);  // cySrc
  const qsizetype bits = rec + u32(rec + 56);
  EXPECT_EQ(u32(rec + 60), 24u);  // two rows of 9 bytes padded to 12
  // The first row stored is the bottom one, blue first.
  EXPECT_EQ(static_cast<uchar>(emf[bits + 6]), 50);
  EXPECT_EQ(static_cast<uchar>(emf[bits + 7]), 100);
  EXPECT_EQ(static_cast<uchar>(emf[bits + 8]), 200);
  EXPECT_EQ(static_cast<uchar>(emf[bits + 12]), 30);
  EXPECT_EQ(static_cast<uchar>(emf[bits + 14]), 10);
  EXPECT_TRUE(kv::EnhancedMetafileOfImage(QImage()).isEmpty());
}

}  // namespace

