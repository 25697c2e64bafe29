#include <gtest/gtest.h>

#include <vector>

#include "NumberFormat.h"
#include "PeriodSummary.h"
#include "SummaryFigures.h"
#include "SummaryDbFixture.h"

namespace {

class PeriodSummaryTest : public kvtest::SummaryDbSuite {
 protected:
  void SetUp() override {
    SummaryDbSuite::SetUp();
    AddItem("P1", "Pen", 2, "2");
    AddItem("P2", "Ink", TRASH_FOLDER_ID, "10");
    AddItem("P3", "Pad", 3, "1.5");
  }
};

std::string Text(double value) { return std::string(FormatNumber(value, 2, 1, true).view()); }
// As the summary window shows it, with thousands separators.
std::string Shown(double value) { return AddThousandsSeparators(FormatNumber(value, 2, 1, true)).toQString().toStdString(); }

TEST_F(PeriodSummaryTest, DaysOfTheMonth) {
  struct Case {
    int year, month;
    int rows;
  };
  const Case cases[] = {{2024, 2, 29}, {2023, 2, 28}, {2024, 4, 30}, {2024, 12, 31},
                        {0, 5, 0},     {2024, 0, 0},  {2024, 13, 0}};
  for (const Case& c : cases) {
    SummaryOptions.daySummaryYear = c.year;
    SummaryOptions.daySummaryMonth = c.month;
    DaySummaryList list;
    ASSERT_TRUE(ComputeDaySummary(list));
    ASSERT_EQ(list.Count(), c.rows) << c.year << "/" << c.month;
    for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Row(i).day, i + 1);
  }
}

TEST_F(PeriodSummaryTest, DailySumsAndStockChange) {
  AddShipment("P1", "2024/02/10", "3", "20", "5");
  AddShipment("P2", "2024/02/10", "1", "", "-4");   // the trash counts in the whole project
  AddShipment("P3", "2024/02/10", "2", "9", "1");
  AddReceipt("P1", "2024/02/10", "10");
  AddReceipt("P3", "2024/02/11", "4");
  AddShipment("P1", "2024/02/29", "0.5", "3", "1");
  AddShipment("P1", "2024/03/01", "9", "9", "9");  // another month

  struct Case {
    bool whole;
    int day;
    // received qty, shipped qty, received amount, shipped amount, transfer, profit, change
    std::vector<std::string> sums;
  };
  const std::vector<Case> cases = {
      {true, 10, {"10", "6", "20", "19", "29", "2", "1"}},
      {false, 10, {"10", "3", "20", "6", "20", "5", "14"}},
      {true, 11, {"4", "", "6", "", "", "", "6"}},
      {false, 11, {"", "", "", "", "", "", ""}},  // the sub-folder does not count
      {true, 29, {"", "0.5", "", "1", "3", "1", "-1"}},
      {true, 1, {"", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "whole " << c.whole << " day " << c.day);
    SummaryOptions.daySummaryYear = 2024;
    SummaryOptions.daySummaryMonth = 2;
    SummaryOptions.daySummaryWholeProject = c.whole;
    DaySummaryList list;
    ASSERT_TRUE(ComputeDaySummary(list));
    const DaySummaryRow& r = list.Row(c.day - 1);
    EXPECT_EQ((std::vector<std::string>{Text(r.receivedQuantity), Text(r.shippedQuantity),
                                        Text(r.receivedAmount), Text(r.shippedAmount),
                                        Text(r.transferAmount), Text(r.grossProfit),
                                        Text(r.stockChange)}),
              c.sums);
  }
}

TEST_F(PeriodSummaryTest, PeriodsAndCarryOver) {
  // One receipt of 1 on each boundary day the cases below use, the amount
  // carrying the date so that each line shows which days it took.
  const char* const days[] = {"2023/12/20", "2023/12/21", "2024/01/20", "2024/01/21",
                              "2024/03/31", "2024/04/01", "2024/12/20", "2024/12/21",
                              "2025/03/31", "2025/04/01", "2024/01/28", "2024/01/29",
                              "2024/02/28", "2024/02/29", "2024/03/01"};
  for (const char* d : days) AddReceipt("P1", d, "1");
  AddShipment("P1", "2024/01/15", "1", "50", "10");

  struct Case {
    int startMonth, cutoff;
    std::vector<int> monthOf;  // closing month of the lines 1..12 in order (year in next)
    int firstYear;
    // received quantity of the carry-over line and of some periods
    std::vector<std::pair<int, std::string>> received;
  };
  const std::vector<Case> cases = {
      {3, 0, {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}, 2024,
       {{0, "10"}, {1, "1"}, {9, "2"}, {12, "1"}}},  // 2024/04 .. 2025/03
      {0, 19, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2024,
       // carry-over before 2023/12/21; period 1 is 2023/12/21 .. 2024/01/20
       {{0, "1"}, {1, "2"}, {2, "3"}, {3, "3"}, {12, "1"}}},
      {0, 27, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 2024,
       // periods from day 29 to day 28: 2024/02/29 and 03/01 close in March
       {{0, "2"}, {1, "3"}, {2, "2"}, {3, "2"}, {4, "2"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startMonth << " cutoff " << c.cutoff);
    SummaryOptions.monthSummaryYear = 2024;
    SummaryOptions.monthSummaryMonth = c.startMonth;
    SummaryOptions.cutoffDate = c.cutoff;
    SummaryOptions.monthSummaryWholeProject = true;
    MonthSummaryList list;
    ASSERT_TRUE(ComputeMonthSummary(list));
    ASSERT_EQ(list.Count(), 13);
    EXPECT_EQ(list.Row(0).year, 2024);
    EXPECT_EQ(list.Row(0).month, 0);
    int year = c.firstYear;
    for (int k = 1; k <= 12; ++k) {
      if (k > 1 && c.monthOf[k - 1] < c.monthOf[k - 2]) ++year;
      EXPECT_EQ(list.Row(k).month, c.monthOf[k - 1]) << k;
      EXPECT_EQ(list.Row(k).year, year) << k;
    }
    for (const auto& [line, qty] : c.received) {
      EXPECT_EQ(Text(list.Row(line).receivedQuantity), qty) << "line " << line;
    }
    // Stock amounts run on from line to line; unset sums count as 0.
    double stock = 0;
    for (int k = 0; k <= 12; ++k) {
      const auto& r = list.Row(k);
      stock += (kv::IsUnsetDouble(r.receivedAmount) ? 0 : r.receivedAmount) -
               (kv::IsUnsetDouble(r.shippedAmount) ? 0 : r.shippedAmount);
      EXPECT_DOUBLE_EQ(r.stockAmount, stock) << k;
    }
  }
}

// A stock-taking is no receipt: it moves the stock amount by (counted −
// the stock before it) × 原価. A take-back is no receipt either: on its date
// its pieces come off what went out (valued at today's 原価), its share of
// its shipment's profit off the profit and what it paid back off 振込金額;
// the turnover divides what stayed shipped, the profit ratios divide by
// what stayed sold.
TEST_F(PeriodSummaryTest, StockTakingsAndTakeBacksFollowTheRealStock) {
  ClearMovements();
  AddStockTakingAndTakeBackProject();
  SummaryOptions.monthSummaryYear = 2024;
  SummaryOptions.monthSummaryMonth = 0;
  SummaryOptions.cutoffDate = 0;
  struct Scope {
    bool whole;
    std::vector<ShownLine> lines;
    // first half, second half, year: turnover, then profit ratio
    std::vector<std::string> spans;
  };
  const std::vector<Scope> scopes = {
      {true,
       {StockTakingAndTakeBackMonths().begin(), StockTakingAndTakeBackMonths().end()},
       // 2 × 520 / 1,520; 2 × 150 / (1,520 + 1,570); 2 × 670 / 1,570.
       {"0.68", "0.10", "0.85", "33.33", "-100.00", "21.64"}},
      // The selected folder holds 商品A and 商品B only.
      {false,
       {{5, {"10", "1,000", "2", "200", "300", "100", "1,520", "0.19", "33.33"}},
        {7, {"", "", "", "", "", "", "1,520", "", ""}}},
       {"0.68", "", "0.68", "33.33", "", "33.33"}},
  };
  for (const Scope& scope : scopes) {
    SCOPED_TRACE(testing::Message() << "whole " << scope.whole);
    SummaryOptions.monthSummaryWholeProject = scope.whole;
    MonthSummaryList list;
    ASSERT_TRUE(ComputeMonthSummary(list));
    ASSERT_EQ(list.Count(), 13);
    for (const ShownLine& l : scope.lines) {
      const MonthSummaryRow& r = list.Row(l.line);
      EXPECT_EQ((std::vector<std::string>{Shown(r.receivedQuantity), Shown(r.receivedAmount), Shown(r.shippedQuantity),
                                          Shown(r.shippedAmount), Shown(r.transferAmount), Shown(r.grossProfit),
                                          Shown(r.stockAmount),
                                          SummaryFigureText(MonthTurnover(list, l.line)).toStdString(),
                                          SummaryFigureText(MonthProfitRatio(list, l.line)).toStdString()}),
                l.figures)
          << "line " << l.line;
    }
    std::vector<std::string> spans;
    for (const auto figure : {SpanTurnover, SpanProfitRatio})
      for (const SummarySpan span : {SummarySpan::FirstHalf, SummarySpan::SecondHalf, SummarySpan::Year})
        spans.push_back(SummaryFigureText(figure(list, span)).toStdString());
    EXPECT_EQ(spans, scope.spans);
  }

  // The days: the stock change takes in what the stock-takings changed,
  // also on a day of a stock-taking alone; a take-back's day ships its
  // pieces back and loses in 振込金額 what it paid back.
  struct Day {
    int month, day;
    std::vector<std::string> figures;  // as the daily row's sums, the change last
  };
  const Day days[] = {
      {3, 20, {"", "", "", "", "", "", "0"}},  // counted as booked
      {4, 10, {"5", "2", "50", "20", "30", "10", "-70"}},
      {5, 10, {"", "-2", "", "-200", "-300", "-100", "200"}},
      {5, 15, {"", "", "", "", "", "", "90"}},
      {6, 5, {"", "-3", "", "-300", "-450", "-150", "300"}},
      {7, 3, {"", "-1", "", "-50", "-25", "25", "50"}},
  };
  SummaryOptions.daySummaryYear = 2024;
  SummaryOptions.daySummaryWholeProject = true;
  for (const Day& d : days) {
    SummaryOptions.daySummaryMonth = d.month;
    DaySummaryList list;
    ASSERT_TRUE(ComputeDaySummary(list));
    const DaySummaryRow& r = list.Row(d.day - 1);
    EXPECT_EQ((std::vector<std::string>{Text(r.receivedQuantity), Text(r.shippedQuantity), Text(r.receivedAmount),
                                        Text(r.shippedAmount), Text(r.transferAmount), Text(r.grossProfit),
                                        Text(r.stockChange)}),
              d.figures)
        << d.month << "/" << d.day;
  }
}

// The stock before a stock-taking is the in/out list's balance just before
// it: rows of its day before it count, rows after it do not, and an item
// counted twice is judged from the first count on.
TEST_F(PeriodSummaryTest, AStockTakingChangesTheStockByWhatItFindsMissingOrOver) {
  struct Case {
    const char* what;
    std::vector<Movement> rows;
    const char* change;  // of 2024/05/10 in the daily summary
  };
  const std::vector<Case> cases = {
      {"a first count", {{"P1", "2024/05/10", "", 4, "7"}}, "14"},
      {"a count of nothing", {{"P1", "2024/05/01", "", 0, "3"}, {"P1", "2024/05/10", "", 4, ""}}, "-6"},
      {"untimed receipts before it, untimed shipments after it",
       {{"P1", "2024/05/10", "", 0, "5"}, {"P1", "2024/05/10", "", 2, "2", "10", "1"},
        {"P1", "2024/05/10", "", 4, "4"}},
       // 5 in (+10), counted 4 where the book is 5 (−2), then 2 out (−4)
       "4"},
      {"timed rows by their time",
       {{"P1", "2024/05/10", "120000", 2, "1", "5", "1"}, {"P1", "2024/05/10", "080000", 0, "6"},
        {"P1", "2024/05/10", "100000", 4, "6"}},
       // in 6 at 8:00 (+12), counted 6 at 10:00 (0), out 1 at 12:00 (−2)
       "10"},
      {"two counts",
       {{"P1", "2024/04/01", "", 0, "9"}, {"P1", "2024/04/02", "", 4, "8"}, {"P1", "2024/04/03", "", 2, "1"},
        {"P1", "2024/05/10", "", 4, "3.5"}},
       // the book is 8 − 1 = 7, not 9 − 1
       "-7"},
      {"another item's rows do not count",
       {{"P3", "2024/05/01", "", 0, "100"}, {"P1", "2024/05/10", "", 4, "1"}},
       "2"},
      {"rows naming the item in other letters",
       {{"p1", "2024/05/01", "", 0, "3"}, {"p1", "2024/05/10", "", 4, "5"}, {"P1", "2024/05/10", "", 2, "1", "5", "1"}},
       // counted 5 where the book is 3 (+4), then 1 out (−2)
       "2"},
  };
  SummaryOptions.daySummaryYear = 2024;
  SummaryOptions.daySummaryMonth = 5;
  SummaryOptions.daySummaryWholeProject = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Exec("DELETE FROM 販売データ");
    Exec("DELETE FROM 入庫履歴");
    for (const Movement& m : c.rows) AddMovement(m);
    DaySummaryList list;
    ASSERT_TRUE(ComputeDaySummary(list));
    EXPECT_EQ(Text(list.Row(9).stockChange), c.change);
  }
}

// Items counted on one day, read a few hundred at a time or all at once:
// each item's count changes the stock once.
TEST_F(PeriodSummaryTest, EveryCountedItemChangesTheStockOnce) {
  SummaryOptions.daySummaryYear = 2024;
  SummaryOptions.daySummaryMonth = 5;
  SummaryOptions.daySummaryWholeProject = true;
  for (const int counted : {450, 1000}) {
    SCOPED_TRACE(counted);
    ClearMovements();
    // 1,000 items of 原価 2, each with 3 received on the 1st; the first
    // `counted` of them counted 5 on the 10th (+2 pieces each).
    ASSERT_TRUE(kv::TheDatabase().BeginTrans());
    for (int k = 0; k < 1000; ++k) {
      const std::string turn = std::string("N").append(std::to_string(k));
      AddItem(turn, "Nib", 2, "2");
      AddMovement({turn, "2024/05/01", "", 0, "3"});
      if (k < counted) AddMovement({turn, "2024/05/10", "", 4, "5"});
    }
    ASSERT_TRUE(kv::TheDatabase().CommitTrans());
    DaySummaryList list;
    ASSERT_TRUE(ComputeDaySummary(list));
    EXPECT_EQ(Text(list.Row(9).stockChange), std::to_string(counted * 2 * 2));
  }
}

TEST_F(PeriodSummaryTest, OptionsOutsideTheirRangeAreRefused) {
  struct Case {
    int year, startMonth, cutoff;
  };
  const Case cases[] = {{2024, -1, 0}, {2024, 12, 0}, {2024, 0, -1}, {2024, 0, 28}, {0, 0, 0}};
  for (const Case& c : cases) {
    SummaryOptions.monthSummaryYear = c.year;
    SummaryOptions.monthSummaryMonth = c.startMonth;
    SummaryOptions.cutoffDate = c.cutoff;
    MonthSummaryList list;
    list.Rows().resize(2);
    EXPECT_FALSE(ComputeMonthSummary(list)) << c.year << " " << c.startMonth << " " << c.cutoff;
    EXPECT_EQ(list.Count(), 2);
  }
}

// Lines of a monthly list from stock amounts, shipped amounts, transfers and profits.
MonthSummaryList MakeList(const std::vector<double>& stock, const std::vector<double>& shipped,
                          const std::vector<double>& transfer, const std::vector<double>& profit) {
  MonthSummaryList list;
  for (int k = 0; k <= 12; ++k) {
    MonthSummaryRow r;
    r.month = k;
    r.stockAmount = stock[static_cast<std::size_t>(k)];
    r.shippedAmount = shipped[static_cast<std::size_t>(k)];
    r.transferAmount = transfer[static_cast<std::size_t>(k)];
    r.grossProfit = profit[static_cast<std::size_t>(k)];
    list.Rows().push_back(r);
  }
  return list;
}

TEST(MonthSummaryFigures, TurnoverAndProfitRatios) {
  const double U = kv::kUnsetDouble;
  //                        0    1    2     3   4    5    6    7    8   9   10   11   12
  const auto list = MakeList({100, 120, -120, 50, 200, 200, 300, 300, 300, 0, 0, 400, 500},
                             {U, 150, 30, 12, 0, U, 100, 10, 10, 10, 10, 10, 2469},
                             {U, 200, 0, 3, U, 8, 100, 10, 10, 10, 10, 10, 10},
                             {U, 3, 7, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  struct Case {
    const char* what;
    std::optional<double> figure;
    const char* text;
  };
  const Case cases[] = {
      {"turnover", MonthTurnover(list, 1), "1.36"},          // 2*150/(100+120)
      {"stock amounts adding to 0", MonthTurnover(list, 2), ""},
      {"negative stock, cut toward zero", MonthTurnover(list, 3), "-0.34"},  // 24/-70
      {"nothing shipped", MonthTurnover(list, 4), ""},
      {"unset shipped", MonthTurnover(list, 5), ""},
      {"half up", MonthTurnover(list, 12), "5.49"},  // 2*2469/900
      {"no stock either side", MonthTurnover(list, 10), ""},
      {"profit ratio", MonthProfitRatio(list, 1), "1.50"},   // 3*100/200
      {"transfer of 0", MonthProfitRatio(list, 2), ""},
      {"unset transfer", MonthProfitRatio(list, 4), ""},
      {"ratio 100", MonthProfitRatio(list, 3), "100.00"},
      {"first half: lines 0 and 6", SpanTurnover(list, SummarySpan::FirstHalf), "1.46"},
      {"second half: lines 6 and 12", SpanTurnover(list, SummarySpan::SecondHalf), "6.30"},
      {"year: lines 0 and 12", SpanTurnover(list, SummarySpan::Year), "9.37"},
      {"first half ratio", SpanProfitRatio(list, SummarySpan::FirstHalf), "5.14"},
      {"year ratio", SpanProfitRatio(list, SummarySpan::Year), "5.93"},
      {"period out of range", MonthTurnover(list, 13), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SummaryFigureText(c.figure), QString::fromLatin1(c.text)) << c.what;
  }
  // Shipments stored without a 粗利: no ratio, not 0, for a month and for
  // every span; one month's profit gives its spans one.
  auto unstored = MakeList({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {U, 5, U, U, U, U, U, U, U, U, U, U, U},
                           {U, 200, U, U, U, U, U, 300, U, U, U, U, U}, {U, U, U, U, U, U, U, U, U, U, U, U, U});
  EXPECT_EQ(SummaryFigureText(MonthProfitRatio(unstored, 1)), QString());
  for (const SummarySpan span : {SummarySpan::FirstHalf, SummarySpan::SecondHalf, SummarySpan::Year})
    EXPECT_EQ(SummaryFigureText(SpanProfitRatio(unstored, span)), QString());
  unstored.Rows()[7].grossProfit = 30;
  EXPECT_EQ(SummaryFigureText(SpanProfitRatio(unstored, SummarySpan::SecondHalf)), QStringLiteral("10.00"));
  EXPECT_EQ(SummaryFigureText(SpanProfitRatio(unstored, SummarySpan::Year)), QStringLiteral("6.00"));
  EXPECT_EQ(SummaryFigureText(SpanProfitRatio(unstored, SummarySpan::FirstHalf)), QString());

  EXPECT_EQ(SummaryFigureText(1234.5), QStringLiteral("1,234.50"));
  EXPECT_EQ(kv::SummaryFigureOf(-1757.6666), QStringLiteral("-1,757.66"));
  EXPECT_EQ(kv::SummaryFigureOf(U), QString());
  EXPECT_EQ(kv::ShownSummaryFigure(0.0035), 0.0);
  EXPECT_TRUE(kv::IsUnsetDouble(kv::ShownSummaryFigure(U)));
  EXPECT_EQ(SummaryFigureText(1234567.125), QStringLiteral("1,234,567.13"));
  EXPECT_EQ(SummaryFigureText(std::nullopt), QString());
}

// The turnovers and profit ratios are worked out from the figures as the
// table shows them (cut to two decimals), so that the user can work them
// out again from the table; worked out from the values each would read
// otherwise (in brackets).
TEST(MonthSummaryFigures, DerivedFiguresComeFromTheFiguresAsShown) {
  const double U = kv::kUnsetDouble;
  //                           0      1       2       3       4      5     6       7 .. 12
  const auto list = MakeList({0.009, 0.5049, 2.999, 2.999, 1.005, -1.0, 3.0099, 3.0099, 3.0099, 3.0099, 3.0099,
                              3.0099, 3.0099},
                             {U, 0.0149, 1.0049, 2.0049, 0.004, 1, 0.0099, U, U, U, U, U, U},
                             {U, U, 3.009, 0.004, U, U, 1.0099, U, U, U, U, U, U},
                             {U, U, 1.009, 1, U, U, 0.0099, U, U, U, U, U, U});
  const struct {
    const char* what;
    std::optional<double> figure;
    const char* text;
  } cases[] = {
      {"stock shown 0 and 0.5", MonthTurnover(list, 1), "0.04"},          // 2 × 0.01 / 0.5 (0.06)
      {"profit 1 over 3", MonthProfitRatio(list, 2), "33.33"},             // (33.53)
      {"a transfer shown 0", MonthProfitRatio(list, 3), ""},               // (25,000.00)
      {"a shipped amount shown 0", MonthTurnover(list, 4), ""},            // (0.00)
      {"stock amounts shown 1 and -1", MonthTurnover(list, 5), ""},        // (400.00)
      {"a profit shown 0", MonthProfitRatio(list, 6), "0.00"},             // (0.98)
      {"first half", SpanTurnover(list, SummarySpan::FirstHalf), "2.67"},  // 2 × 4.01 / 3 (2.68)
      {"first half ratio", SpanProfitRatio(list, SummarySpan::FirstHalf), "50.00"},  // 2 / 4 (50.19)
      {"the year", SpanTurnover(list, SummarySpan::Year), "2.67"},
      {"the second half", SpanTurnover(list, SummarySpan::SecondHalf), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SummaryFigureText(c.figure), QString::fromLatin1(c.text)) << c.what;
}

}  // namespace
