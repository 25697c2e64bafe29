#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AbcAnalysis.h"
#include "NumberFormat.h"
#include "PeriodSummary.h"
#include "SummaryDbFixture.h"

namespace {

struct Line {
  QString name;  // compared without regard to letter case
  double value;
};

class AbcAnalysisTest : public kvtest::SummaryDbSuite {
 protected:
  void SetUp() override {
    SummaryDbSuite::SetUp();
    // Folder 2 is the selected one, 3 one below it, 5 another, 999999 the trash.
    AddItem("A1", "Bolt", 2, "10", "5", "50");
    AddItem("A2", "BOLT", 3, "10", "1", "10");
    AddItem("A3", "ｎｕｔ", 2, "2.5", "3", "7.5");
    AddItem("A4", "ＮＵＴ", TRASH_FOLDER_ID, "2.5", "2", "5");
    AddItem("A5", "", 2, "1", "-3", "-3");
    AddItem("A6", "Gear", 5, "100", "", "");
    AddShipment("A1", "2024/01/10", "2", "30", "10");
    AddShipment("A1", "2024/02/10", "1", "15", "-5");
    AddShipment("A2", "2024/03/01", "3", "40", "0");
    AddShipment("A3", "2024/01/31", "4", "12", "-2");
    AddShipment("A4", "2024/02/29", "1", "5", "3");
    AddShipment("A6", "2024/01/05", "1", "", "");
  }

  static std::vector<Line> Lines(const AbcAnalysisList& list) {
    std::vector<Line> out;
    for (const auto& row : list.Rows()) out.push_back({row.goodsName, row.value});
    return out;
  }
};

void ExpectLines(const std::vector<Line>& actual, const std::vector<Line>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i].name.toCaseFolded(), expected[i].name.toCaseFolded()) << "line " << i;
    EXPECT_DOUBLE_EQ(actual[i].value, expected[i].value) << "line " << i;
  }
}

TEST_F(AbcAnalysisTest, MeasuresScopesAndRanges) {
  struct Case {
    const char* what;
    int measure;
    bool whole;
    int folder;
    bool range;
    const char* start;
    const char* end;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {"stock amount, whole project: names one line across case, trash counts, NULL line gone",
       0, true, 2, false, "", "", {{"Bolt", 60}, {"ｎｕｔ", 12.5}, {"", -3}}},
      {"stock amount, folder: sub-folder and trash left out", 0, false, 2, false, "", "",
       {{"Bolt", 50}, {"ｎｕｔ", 7.5}, {"", -3}}},
      {"stock quantity ignores the range", 1, true, 2, true, "2030/01/01", "2030/12/31",
       {{"Bolt", 6}, {"ｎｕｔ", 5}, {"", -3}}},
      {"shipped amount at the item's cost", 2, true, 2, false, "", "",
       {{"Gear", 100}, {"Bolt", 60}, {"ｎｕｔ", 12.5}}},
      {"shipped amount, folder, range on without dates", 2, false, 2, true, "", "",
       {{"Bolt", 30}, {"ｎｕｔ", 10}}},
      {"shipped quantity up to an end date", 3, true, 2, true, "", "2024/01/31",
       {{"ｎｕｔ", 4}, {"Bolt", 2}, {"Gear", 1}}},
      {"shipped quantity from a start date", 3, true, 2, true, "2024/02/01", "",
       {{"Bolt", 4}, {"ｎｕｔ", 1}}},
      {"shipped quantity between two dates", 3, true, 2, true, "2024/01/31", "2024/02/29",
       {{"ｎｕｔ", 5}, {"Bolt", 1}}},
      {"dates ignored while the range is off", 3, true, 2, false, "2024/02/01", "",
       {{"Bolt", 6}, {"ｎｕｔ", 5}, {"Gear", 1}}},
      {"transfer amount: an all-NULL line is skipped", 4, true, 2, false, "", "",
       {{"Bolt", 85}, {"ｎｕｔ", 17}}},
      {"profit keeps 0 and leaves out losses", 5, true, 2, false, "", "",
       {{"Bolt", 10}, {"ｎｕｔ", 3}}},
      {"profit of a sub-folder: a line of 0", 5, false, 3, false, "", "", {{"Bolt", 0}}},
      {"losses ascending", 6, true, 2, false, "", "", {{"Bolt", -5}, {"ｎｕｔ", -2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SummaryOptions.abcItem = c.measure;
    SummaryOptions.abcWholeProject = c.whole;
    SummaryOptions.abcDayRange = c.range;
    SummaryOptions.abcStartDay = QString::fromUtf8(c.start);
    SummaryOptions.abcEndDay = QString::fromUtf8(c.end);
    StockFolderRecordInitWithId(CurrentFolder, c.folder);
    AbcAnalysisList list;
    ASSERT_TRUE(ComputeAbcAnalysis(list));
    ExpectLines(Lines(list), c.lines);
  }
}

// A take-back returns its share of its shipment on the take-back's own
// date: its pieces (valued at today's 原価) come off the shipped quantity
// and amount, what it paid back off 振込金額, its share of the profit (or
// loss) off the gross-profit lines. (商品A 10, 商品B 100, 商品C 50 today.)
TEST_F(AbcAnalysisTest, TakeBacksReturnTheirShareOfEveryShipmentMeasure) {
  ClearMovements();
  AddStockTakingAndTakeBackProject();
  struct Case {
    const char* what;
    int measure;
    bool whole;
    const char* start;
    const char* end;
    std::vector<Line> lines;
  };
  const std::vector<Case> cases = {
      {"profit: 商品B's 350 less 100 and 150 taken back", amProfit, true, "", "",
       {{"商品A", 160}, {"商品B", 100}}},
      {"loss: 商品C's 100 less the 25 taken back", amLoss, true, "", "", {{"商品C", -75}}},
      {"the selected folder", amProfit, false, "", "", {{"商品A", 160}, {"商品B", 100}}},
      {"dated on the take-back, not on its shipment", amProfit, true, "2024/05/05", "2024/06/03",
       {{"商品B", 50}}},
      {"a take-back alone in the range", amLoss, true, "2024/07/03", "", {{"商品C", 25}}},
      {"the shipments without take-backs", amProfit, true, "", "2024/05/09", {{"商品B", 200}, {"商品A", 160}}},
      {"shipped: 商品B's 7 less the 5 taken back, 商品C's 4 less 1", amShippedQuantity, true, "", "",
       {{"商品A", 32}, {"商品C", 3}, {"商品B", 2}}},
      {"shipped at today's 原価", amShippedAmount, true, "", "",
       {{"商品A", 320}, {"商品B", 200}, {"商品C", 150}}},
      {"振込金額 less what was paid back: 1,050 − 750, 100 − 25", amTransferAmount, true, "", "",
       {{"商品A", 480}, {"商品B", 300}, {"商品C", 75}}},
      {"shipped within a range: 3 out, the 2 of another shipment back", amShippedQuantity, true, "2024/05/05",
       "2024/06/03", {{"商品B", 1}}},
      {"paid back alone in the range", amTransferAmount, true, "2024/07/03", "", {{"商品C", -25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SummaryOptions.abcItem = c.measure;
    SummaryOptions.abcWholeProject = c.whole;
    SummaryOptions.abcDayRange = true;
    SummaryOptions.abcStartDay = QString::fromUtf8(c.start);
    SummaryOptions.abcEndDay = QString::fromUtf8(c.end);
    AbcAnalysisList list;
    ASSERT_TRUE(ComputeAbcAnalysis(list));
    ExpectLines(Lines(list), c.lines);
    double total = 0;
    for (const Line& l : c.lines) total += l.value;
    if (list.Count() > 0) {
      EXPECT_DOUBLE_EQ(list.Rows().back().runningTotal, total);
      EXPECT_DOUBLE_EQ(list.Rows().back().cumulativeShare, 100);
    }
  }
}

TEST_F(AbcAnalysisTest, RunningTotalsAndShares) {
  struct Case {
    const char* what;
    int measure;
    bool whole;
    int folder;
    std::vector<double> running, share, cumulative;
  };
  const std::vector<Case> cases = {
      // Negative stock lowers the total: shares above 100 and a falling
      // cumulative share; the shares as shown (one decimal, half up).
      {"negative stock", 0, true, 2, {60, 72.5, 69.5}, {86.3, 18.0, 4.3}, {86.3, 104.3, 100}},
      // 71.43 and 28.57 %: the second line's share is the step to 100.0.
      {"losses rise to 100", 6, true, 2, {-5, -7}, {71.4, 28.6}, {71.4, 100}},
      {"a total of 0 gives shares of 0", 5, false, 3, {0}, {0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SummaryOptions.abcItem = c.measure;
    SummaryOptions.abcWholeProject = c.whole;
    StockFolderRecordInitWithId(CurrentFolder, c.folder);
    AbcAnalysisList list;
    ASSERT_TRUE(ComputeAbcAnalysis(list));
    ASSERT_EQ(list.Count(), static_cast<int>(c.running.size()));
    for (int i = 0; i < list.Count(); ++i) {
      EXPECT_DOUBLE_EQ(list.Row(i).runningTotal, c.running[i]) << i;
      EXPECT_NEAR(list.Row(i).share, c.share[i], 1e-9) << i;
      EXPECT_NEAR(list.Row(i).cumulativeShare, c.cumulative[i], 1e-9) << i;
    }
  }
}

// Every figure of a line as the table shows it: the value cut to two
// decimals before anything is worked out from it, the running total the sum
// of the shown values, the cumulative share rounded half up to one decimal
// and, when no two values have opposite signs, each share the step of the
// shown cumulative shares, so that the shown shares add up (the last line
// 100.0). (What the values themselves would give in brackets.)
TEST(AbcShares, EveryFigureIsWorkedOutFromTheShownValues) {
  struct Figures {
    double value, running, share, cumulative;
  };
  const struct {
    const char* what;
    std::vector<double> values;
    std::vector<Figures> lines;
  } cases[] = {
      {"three equal lines (33.3 each, 99.9 in all)",
       {1, 1, 1},
       {{1, 1, 33.3, 33.3}, {1, 2, 33.4, 66.7}, {1, 3, 33.3, 100}}},
      {"values below a cent add nothing (2,520.01)",
       {2520, 0.007, 0.003},
       {{2520, 2520, 100, 100}, {0, 2520, 0, 100}, {0, 2520, 0, 100}}},
      {"amounts of four decimals (10,490.9996)",
       {7733.3331, 1757.6666, 999.9999},
       {{7733.33, 7733.33, 73.7, 73.7}, {1757.66, 9490.99, 16.8, 90.5}, {999.99, 10490.98, 9.5, 100}}},
      {"losses cut toward zero",
       {-5.005, -2.009},
       {{-5, -5, 71.4, 71.4}, {-2, -7, 28.6, 100}}},
      {"both signs: a share is its value's own",
       {60, 12.5, -3.0049},
       {{60, 60, 86.3, 86.3}, {12.5, 72.5, 18.0, 104.3}, {-3, 69.5, 4.3, 100}}},
      {"a total of 0", {5, -5}, {{5, 5, 0, 0}, {-5, 0, 0, 0}}},
      {"a line shown 0 alone (0.0049)", {0.0049}, {{0, 0, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<AbcAnalysisRow> rows;
    for (const double value : c.values) rows.push_back({QStringLiteral("x"), value});
    FillAbcRunningTotalsAndShares(rows);
    ASSERT_EQ(rows.size(), c.lines.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      // Exact: each is the double of the decimal the table shows.
      EXPECT_EQ(rows[i].value, c.lines[i].value);
      EXPECT_EQ(rows[i].runningTotal, c.lines[i].running);
      EXPECT_EQ(rows[i].share, c.lines[i].share);
      EXPECT_EQ(rows[i].cumulativeShare, c.lines[i].cumulative);
    }
  }
  // The group letter follows the cumulative share as shown: 79.96 % shows
  // 80.0, so the next line starts in B (AAB by the values).
  AbcAnalysisList list;
  list.Rows() = {{QStringLiteral("a"), 79.96}, {QStringLiteral("b"), 10}, {QStringLiteral("c"), 10.04}};
  FillAbcRunningTotalsAndShares(list.Rows());
  QString letters;
  for (int i = 0; i < list.Count(); ++i) letters += AbcGroupLetter(list, i, 80, 90);
  EXPECT_EQ(letters, QStringLiteral("ABC"));
}

// Each line is graded by the share of the whole that the lines before it
// hold: it belongs to the group it starts in. Spreads of stock amounts, in
// the order the analysis ranks them.
TEST_F(AbcAnalysisTest, GroupLettersOfValueSpreads) {
  struct Case {
    const char* what;
    std::vector<const char*> amounts;
    std::int32_t a, b;
    const char* letters;
  };
  const std::vector<Case> cases = {
      {"one dominant item is A, not C", {"925", "50", "25"}, 80, 90, "ACC"},
      {"one item holding everything", {"100"}, 80, 90, "A"},
      {"the item crossing A is still A; one starting on a limit is in the next group",
       {"50", "30", "10", "5", "5"}, 80, 90, "AABCC"},
      {"the item crossing B is still B", {"70", "15", "10", "5"}, 80, 90, "AABC"},
      {"an even spread starts below A throughout", {"25", "25", "25", "25"}, 80, 90, "AAAA"},
      {"ties", {"40", "40", "20"}, 80, 90, "AAB"},
      {"items of 0 after the whole", {"100", "0", "0"}, 80, 90, "ACC"},
      {"a total of 0: every share is 0", {"0", "0"}, 80, 90, "AA"},
      {"limits equal: no B", {"50", "40", "10"}, 80, 80, "AAC"},
      {"no A limit", {"50", "50"}, kv::kUnsetInt, 90, "BB"},
      {"no limits", {"50", "50"}, kv::kUnsetInt, kv::kUnsetInt, "CC"},
  };
  SummaryOptions.abcItem = amStockAmount;
  SummaryOptions.abcWholeProject = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearMovements();
    for (std::size_t i = 0; i < c.amounts.size(); ++i) {
      const std::string n = std::to_string(i);
      AddItem("G" + n, "Goods" + n, 2, "1", "1", c.amounts[i]);
    }
    AbcAnalysisList list;
    ASSERT_TRUE(ComputeAbcAnalysis(list));
    ASSERT_EQ(list.Count(), static_cast<int>(c.amounts.size()));
    QString letters;
    for (int i = 0; i < list.Count(); ++i) letters += AbcGroupLetter(list, i, c.a, c.b);
    EXPECT_EQ(letters.toStdString(), std::string(c.letters));
  }
}

TEST_F(AbcAnalysisTest, QuoteInADateIsALiteral) {
  const QString injected = QStringLiteral("2024/01/01' OR '1'='1");
  for (const bool asStart : {true, false}) {
    SummaryOptions.abcItem = amShippedQuantity;
    SummaryOptions.abcWholeProject = true;
    SummaryOptions.abcDayRange = true;
    SummaryOptions.abcStartDay = asStart ? injected : QString();
    SummaryOptions.abcEndDay = asStart ? QString() : injected;
    AbcAnalysisList list;
    ASSERT_TRUE(ComputeAbcAnalysis(list)) << asStart;
    // Compared as a text, every shipment date lies after it.
    if (asStart) {
      ExpectLines(Lines(list), {{"Bolt", 6}, {"ｎｕｔ", 5}, {"Gear", 1}});
    } else {
      ExpectLines(Lines(list), {});
    }
  }
}

TEST_F(AbcAnalysisTest, FailureLeavesTheListAsItWas) {
  SummaryOptions.abcItem = amStockAmount;
  SummaryOptions.abcWholeProject = true;
  AbcAnalysisList list;
  ASSERT_TRUE(ComputeAbcAnalysis(list));
  const auto before = list.Rows();
  for (const int measure : {7, -1}) {
    SummaryOptions.abcItem = measure;
    EXPECT_FALSE(ComputeAbcAnalysis(list)) << measure;
    EXPECT_EQ(list.Rows(), before);
  }
}

TEST_F(AbcAnalysisTest, ExactSums) {
  ClearMovements();
  // 10,000 shipments of 0.1 x 3, and amounts near ten billion to the cent.
  AddItem("T", "Tenth", 2, "0.1");
  AddItem("B", "Big", 2, "9999999.99");
  AddItem("C", "Cents", 2, "1234567.89", "8000", "9876543120");
  ASSERT_TRUE(kv::TheDatabase().BeginTrans());
  for (int i = 0; i < 10000; ++i) AddShipment("T", "2024/05/01", "3");
  ASSERT_TRUE(kv::TheDatabase().CommitTrans());
  AddShipment("B", "2024/05/02", "999.9");
  AddShipment("B", "2024/05/03", "0.1");
  AddShipment("C", "2024/05/03", "8000");
  SummaryOptions.abcItem = amShippedAmount;
  SummaryOptions.abcWholeProject = true;
  AbcAnalysisList list;
  ASSERT_TRUE(ComputeAbcAnalysis(list));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(FormatNumber(list.Row(0).value, 2, 1, true), "9999999990");
  EXPECT_EQ(FormatNumber(list.Row(1).value, 2, 1, true), "9876543120");
  EXPECT_EQ(FormatNumber(list.Row(2).value, 2, 1, true), "3000");
  SummaryOptions.abcItem = amStockAmount;
  ASSERT_TRUE(ComputeAbcAnalysis(list));
  EXPECT_EQ(FormatNumber(list.Row(0).value, 2, 1, true), "9876543120");

  // The running totals add the lines as decimals: the binary sum of the
  // first two lies a hair below .19.
  AddItem("L1", "Large", 2, "1", "1", "3236129492590.48");
  AddItem("L2", "Larger", 2, "1", "1", "3128940335188.71");
  AddItem("D", "Tenths", 2, "1098898901.1", "1", "1098898901.1");
  ASSERT_TRUE(ComputeAbcAnalysis(list));
  const char* const values[] = {"3236129492590.48", "3128940335188.71", "9876543120", "1098898901.1"};
  const char* const running[] = {"3236129492590.48", "6365069827779.19", "6374946370899.19", "6376045269800.29"};
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FormatNumber(list.Row(i).value, 2, 1, true), values[i]) << i;
    EXPECT_EQ(FormatNumber(list.Row(i).runningTotal, 2, 1, true), running[i]) << i;
  }
}

class MissingTableTest : public kvtest::ProjectDbTest {};

TEST_F(MissingTableTest, SummariesFailWithoutTheShipmentTable) {
  SummaryOptions = SummaryOptionRecord();
  SummaryOptions.abcWholeProject = true;
  AbcAnalysisList list;
  ASSERT_TRUE(ComputeAbcAnalysis(list));  // measure 0 reads the stock table only
  (void)kv::TheDatabase().Execute("DROP TABLE 販売データ");
  SummaryOptions.abcItem = amShippedAmount;
  EXPECT_FALSE(ComputeAbcAnalysis(list));

  SummaryOptions.daySummaryYear = 2024;
  SummaryOptions.daySummaryMonth = 2;
  DaySummaryList days;
  days.Rows().resize(1);
  EXPECT_FALSE(ComputeDaySummary(days));
  EXPECT_EQ(days.Count(), 1);  // left as it was

  SummaryOptions.monthSummaryYear = 2024;
  MonthSummaryList months;
  EXPECT_FALSE(ComputeMonthSummary(months));
  EXPECT_EQ(months.Count(), 0);
}

}  // namespace
