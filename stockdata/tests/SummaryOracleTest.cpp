// The three summaries on a seeded random project, checked against sums
// worked out here in whole numbers of thousandths, with the periods found
// by calendar arithmetic instead of date texts.

#include <gtest/gtest.h>

#include <QDate>

#include <cstdint>
#include <iomanip>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "AbcAnalysis.h"
#include "NumberFormat.h"
#include "PeriodSummary.h"
#include "SummaryDbFixture.h"

namespace {

using Exact = std::optional<std::int64_t>;  // in thousandths; none for a NULL sum

// Follows SQL's SUM: a NULL value is skipped, and the sum stays empty until the first real value
// arrives, so a group of nothing but NULLs is not mistaken for 0.
void Add(Exact& sum, Exact value) {
  if (!value) return;
  sum = sum.value_or(0) + *value;
}
// Two factors in thousandths give millionths, so div is 1000 to get back to thousandths: 12340 *
// 500 / 1000 = 6170, that is 12.34 * 0.5 = 6.17. The division leaves no remainder, because the
// generated costs are multiples of 10 and the quantities multiples of 100.
Exact Mul(Exact a, Exact b, std::int64_t div) {
  if (!a || !b) return std::nullopt;
  return *a * *b / div;
}

// What FormatNumber(value, 2, 1, true) shows for the exact value.
std::string ExactText(Exact v) {
  if (!v) return "";
  const bool negative = *v < 0;
  const std::int64_t a = negative ? -*v : *v;
  std::ostringstream text;
  text << (negative ? "-" : "") << a / 1000;
  // The third decimal is cut off, not rounded: 6175 gives 17 and shows as 6.17. 6050 gives 5 and
  // shows as 6.05, 6500 gives 50 and shows as 6.5.
  const std::int64_t cents = a % 1000 / 10;
  // Two decimals, a trailing zero left out.
  if (cents % 10 != 0)
    text << '.' << std::setw(2) << std::setfill('0') << cents;
  else if (cents != 0)
    text << '.' << cents / 10;
  return text.str();
}
std::string Shown(double v) { return std::string(FormatNumber(v, 2, 1, true).view()); }

struct Item {
  std::string turn;
  QString name;
  int folder;
  Exact cost, quantity, amount;  // thousandths
};
struct Move {
  bool shipment;
  std::string turn;
  QDate date;
  Exact quantity, transfer, profit;
};

// The text a value is stored from, with three decimals so that no thousandth is lost. The sign is
// written separately because the whole part of -500 is 0 and would lose it; the result is -0.500.
std::string Decimal(Exact v) {
  if (!v) return "";
  const bool negative = *v < 0;
  const std::int64_t a = negative ? -*v : *v;
  std::ostringstream text;
  text << (negative ? "-" : "") << a / 1000 << '.' << std::setw(3) << std::setfill('0') << a % 1000;
  return text.str();
}

// Keeps each generated row twice, in the database for the code under test and in items_ and moves_
// for the expected sums. The rows are made once for the suite, and the tests only read them.
class SummaryOracleTest : public kvtest::SummaryDbSuite {
 protected:
  static void SetUpTestSuite() {
    SummaryDbSuite::SetUpTestSuite();
    // A fixed seed repeats the same data on each run with the same standard library. The order of
    // the draws matters too: an added or moved pick changes every row after it.
    std::mt19937 rng(4711);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // About 4 values in 100 become NULL, so the sums meet missing costs, quantities and amounts.
    auto maybe = [&](std::int64_t v) -> Exact { return pick(0, 99) < 4 ? Exact() : Exact(v); };

    std::vector<QString> names{QString()};
    for (int i = 1; i <= 26; ++i) names.push_back(QStringLiteral("Goods%1").arg(i, 2, 10, QLatin1Char('0')));
    // Differs from Goods01 only in case, as the two full-width names below differ from each other;
    // the ABC analysis must put such names on one line.
    names.push_back(QStringLiteral("GOODS01"));
    names.push_back(QStringLiteral("ＸＹＺ"));
    names.push_back(QStringLiteral("ｘｙｚ"));
    const int folders[] = {2, 3, 5, TRASH_FOLDER_ID};
    // The indexes 0 to 29 cover the 30 names above, the empty one included. Costs run from 0 to
    // 200.00, quantities from -5.0 to 50.0 and amounts from -10.00 to 9000.00.
    for (int i = 0; i < 300; ++i) {
      items_.push_back({std::string("I").append(std::to_string(i)), names[static_cast<std::size_t>(pick(0, 29))],
                        folders[pick(0, 3)], maybe(pick(0, 20000) * 10),
                        maybe(pick(-50, 500) * 100), maybe(pick(-1000, 900000) * 10)});
    }
    const QDate first(2022, 12, 1);
    const int span = static_cast<int>(first.daysTo(QDate(2025, 3, 31)));
    auto addMove = [&](const QDate& date) {
      const bool ship = pick(0, 9) < 6;
      // About one movement in 100 names an item that does not exist; the summaries must leave it
      // out.
      const std::string turn = pick(0, 99) == 0 ? "ZZZ" : items_[pick(0, 299)].turn;
      // Receipts draw a transfer and a profit as well, but neither is stored or summed for them.
      moves_.push_back({ship, turn, date, maybe(pick(1, 3000) * 100), maybe(pick(0, 90000) * 10),
                        maybe(pick(-50000, 50000) * 10)});
    };
    // Every boundary day the cases use, then random days.
    for (QDate m(2022, 12, 1); m <= QDate(2025, 3, 1); m = m.addMonths(1)) {
      // The days 20 and 21 lie on either side of the period end for cutoff 19, and 28 and 29 do so
      // for cutoff 27; the others are the first and last days of months.
      for (int day : {1, 20, 21, 28, 29, 30, 31}) {
        if (day <= m.daysInMonth()) addMove(QDate(m.year(), m.month(), day));
      }
    }
    while (moves_.size() < 3000) addMove(first.addDays(pick(0, span)));

    ASSERT_TRUE(kv::TheDatabase().BeginTrans());
    ClearMovements();
    for (const Item& it : items_) {
      AddItem(it.turn, it.name.toStdString(), it.folder, Decimal(it.cost), Decimal(it.quantity),
              Decimal(it.amount));
    }
    for (const Move& m : moves_) {
      const std::string date = m.date.toString(QStringLiteral("yyyy/MM/dd")).toStdString();
      if (m.shipment) {
        AddShipment(m.turn, date, Decimal(m.quantity), Decimal(m.transfer), Decimal(m.profit));
      } else {
        AddReceipt(m.turn, date, Decimal(m.quantity));
      }
    }
    if (!kv::TheDatabase().CommitTrans()) FAIL() << "the suite's rows were not stored";
  }

  void SetUp() override {  // keeps the suite's rows
    SummaryOptions = SummaryOptionRecord();
    // Folder 2 is the selected one, which is why the expected sums take only items of folder 2
    // when the whole project is off.
    StockFolderRecordInitWithId(CurrentFolder, 2);
  }

  // Gives null for a movement whose item does not exist. The pointer goes into items_, which no
  // longer changes once the suite is set up.
  static const Item* Find(const std::string& turn) {
    for (const Item& it : items_) {
      if (it.turn == turn) return &it;
    }
    return nullptr;
  }

  // The movement sums of one line: received qty, shipped qty, received
  // amount, shipped amount, transfer, profit.
  struct Sums {
    Exact rq, sq, ra, sa, tr, pr;
  };
  // Amounts use the item's cost, not a price of the movement. With a NULL cost the quantity still
  // counts while the amount gets nothing.
  static void AddMove(Sums& s, const Move& m, const Item& it) {
    if (m.shipment) {
      Add(s.sq, m.quantity);
      Add(s.sa, Mul(it.cost, m.quantity, 1000));
      Add(s.tr, m.transfer);
      Add(s.pr, m.profit);
    } else {
      Add(s.rq, m.quantity);
      Add(s.ra, Mul(it.cost, m.quantity, 1000));
    }
  }

  static inline std::vector<Item> items_;
  static inline std::vector<Move> moves_;
};

TEST_F(SummaryOracleTest, AbcAnalysisEveryMeasureScopeAndRange) {
  struct Range {
    bool on;
    const char* start;
    const char* end;
  };
  // The first range is off but has dates, which must then be ignored. An empty text leaves that
  // end open, and both ends belong to the range.
  const Range ranges[] = {{false, "2023/06/15", "2024/09/30"}, {true, "2023/06/15", "2024/09/30"},
                          {true, "2023/06/15", ""},             {true, "", "2024/09/30"},
                          {true, "", ""}};
  for (int measure = 0; measure <= 6; ++measure) {
    for (const bool whole : {true, false}) {
      for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "measure " << measure << " whole " << whole << " range "
                                        << r.on << " " << r.start << "-" << r.end);
        SummaryOptions.abcItem = measure;
        SummaryOptions.abcWholeProject = whole;
        SummaryOptions.abcDayRange = r.on;
        SummaryOptions.abcStartDay = QString::fromLatin1(r.start);
        SummaryOptions.abcEndDay = QString::fromLatin1(r.end);
        // An empty text parses to an invalid date, which the comparison below takes as no limit.
        const QDate start = QDate::fromString(QString::fromLatin1(r.start), QStringLiteral("yyyy/MM/dd"));
        const QDate end = QDate::fromString(QString::fromLatin1(r.end), QStringLiteral("yyyy/MM/dd"));

        std::map<QString, Exact> expected;
        auto line = [&](const QString& name) -> Exact& { return expected[name.toCaseFolded()]; };
        for (const Item& it : items_) {
          // With the whole project on, items in the trash folder count too.
          if (!whole && it.folder != 2) continue;
          // Measures 0 and 1 come from the items themselves, so the date range has no effect on
          // them.
          if (measure == 0) Add(line(it.name), it.amount);
          if (measure == 1) Add(line(it.name), it.quantity);
        }
        for (const Move& m : moves_) {
          const Item* it = Find(m.turn);
          if (measure < 2 || !m.shipment || !it || (!whole && it->folder != 2)) continue;
          if (r.on && ((start.isValid() && m.date < start) || (end.isValid() && m.date > end))) continue;
          // Measure 5 takes profits and measure 6 losses. A profit of exactly 0 goes to 5, and a
          // NULL profit to neither.
          if (measure == 5 && !(m.profit && *m.profit >= 0)) continue;
          if (measure == 6 && !(m.profit && *m.profit < 0)) continue;
          const Exact v = measure == 2   ? Mul(it->cost, m.quantity, 1000)
                          : measure == 3 ? m.quantity
                          : measure == 4 ? m.transfer
                                         : m.profit;
          Add(line(it->name), v);
        }
        // A name whose values were all NULL has an entry without a sum, and the analysis must show
        // no line for it.
        std::erase_if(expected, [](const auto& e) { return !e.second; });

        AbcAnalysisList list;
        ASSERT_TRUE(ComputeAbcAnalysis(list));
        ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
        double total = 0;
        for (int i = 0; i < list.Count(); ++i) {
          const AbcAnalysisRow& row = list.Row(i);
          const auto e = expected.find(row.goodsName.toCaseFolded());
          ASSERT_NE(e, expected.end()) << row.goodsName.toStdString();
          EXPECT_EQ(Shown(row.value), ExactText(e->second)) << row.goodsName.toStdString();
          // Adds the shown rows' own doubles in list order, so the running total is checked
          // against the order as well as the values.
          total += row.value;
          EXPECT_DOUBLE_EQ(row.runningTotal, total);
          if (i > 0) {
            // Losses are negative and sorted upwards, which puts the largest loss first; the other
            // measures start with the largest value.
            if (measure == 6) {
              EXPECT_GE(row.value, list.Row(i - 1).value);
            } else {
              EXPECT_LE(row.value, list.Row(i - 1).value);
            }
          }
        }
      }
    }
  }
}

TEST_F(SummaryOracleTest, DailySummaries) {
  // A leap February, a month of 30 days and one of 31, as the list must have a line for each day,
  // even one without movements.
  const std::pair<int, int> months[] = {{2024, 2}, {2023, 4}, {2024, 12}};
  for (const auto& [year, month] : months) {
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(testing::Message() << year << "/" << month << " whole " << whole);
      SummaryOptions.daySummaryYear = year;
      SummaryOptions.daySummaryMonth = month;
      SummaryOptions.daySummaryWholeProject = whole;
      DaySummaryList list;
      ASSERT_TRUE(ComputeDaySummary(list));
      ASSERT_EQ(list.Count(), QDate(year, month, 1).daysInMonth());
      for (const DaySummaryRow& row : list.Rows()) {
        Sums s;
        for (const Move& m : moves_) {
          const Item* it = Find(m.turn);
          if (!it || (!whole && it->folder != 2) || m.date != QDate(year, month, row.day)) continue;
          AddMove(s, m, *it);
        }
        Exact change = s.ra;
        // Missing amounts count as 0 unless both are missing: with nothing received and 6170
        // shipped the change is -6170, with neither it stays empty.
        if (s.sa) change = change.value_or(0) - *s.sa;
        EXPECT_EQ((std::vector<std::string>{Shown(row.receivedQuantity), Shown(row.shippedQuantity),
                                            Shown(row.receivedAmount), Shown(row.shippedAmount),
                                            Shown(row.transferAmount), Shown(row.grossProfit),
                                            Shown(row.stockChange)}),
                  (std::vector<std::string>{ExactText(s.rq), ExactText(s.sq), ExactText(s.ra),
                                            ExactText(s.sa), ExactText(s.tr), ExactText(s.pr),
                                            ExactText(change)}))
            << "day " << row.day;
        // The sums and the change are the exact amounts, not only as shown.
        const std::pair<double, Exact> amounts[] = {{row.receivedAmount, s.ra}, {row.shippedAmount, s.sa},
                                                    {row.transferAmount, s.tr}, {row.stockChange, change}};
        for (const auto& [value, exact] : amounts) {
          if (exact) {
            // An exact comparison of doubles, so a rounding error gathered while summing would
            // fail here though the two decimals shown still agree.
            EXPECT_EQ(value, static_cast<double>(*exact) / 1000) << "day " << row.day;
          }
        }
      }
    }
  }
}

TEST_F(SummaryOracleTest, MonthlySummaries) {
  struct Case {
    int year, startMonth, cutoff;
  };
  // The start month counts from 0, so 3 is April, and a cutoff of 0 means calendar months.
  const Case cases[] = {{2024, 0, 0}, {2023, 3, 0}, {2024, 0, 19},
                        {2023, 3, 19}, {2024, 0, 27}, {2023, 3, 27}};
  for (const Case& c : cases) {
    for (const bool whole : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.year << " start " << c.startMonth << " cutoff "
                                      << c.cutoff << " whole " << whole);
      SummaryOptions.monthSummaryYear = c.year;
      SummaryOptions.monthSummaryMonth = c.startMonth;
      SummaryOptions.cutoffDate = c.cutoff;
      SummaryOptions.monthSummaryWholeProject = whole;
      MonthSummaryList list;
      ASSERT_TRUE(ComputeMonthSummary(list));
      ASSERT_EQ(list.Count(), 13);

      // The line of a date: the month it closes in, counted from the first
      // closing month; before it the carry-over, after the twelfth nothing.
      const int firstClosing = c.year * 12 + c.startMonth;
      std::vector<Sums> lines(13);
      for (const Move& m : moves_) {
        const Item* it = Find(m.turn);
        if (!it || (!whole && it->folder != 2)) continue;
        int closing = m.date.year() * 12 + m.date.month() - 1;
        // The last day of a period is the cutoff plus one. With cutoff 19, 2023/12/20 closes in
        // December, number 24287, and 2023/12/21 in January 2024, number 24288.
        if (c.cutoff > 0 && m.date.day() > c.cutoff + 1) ++closing;
        const int k = closing - firstClosing;
        if (k > 11) continue;
        AddMove(lines[static_cast<std::size_t>(k < 0 ? 0 : k + 1)], m, *it);
      }
      Exact stock = 0;
      for (int k = 0; k <= 12; ++k) {
        const Sums& s = lines[static_cast<std::size_t>(k)];
        const MonthSummaryRow& row = list.Row(k);
        // The stock amount runs on from the carry-over line through all twelve months. A line
        // without movements adds 0 and repeats the amount before it.
        stock = *stock + s.ra.value_or(0) - s.sa.value_or(0);
        EXPECT_EQ((std::vector<std::string>{Shown(row.receivedQuantity), Shown(row.shippedQuantity),
                                            Shown(row.receivedAmount), Shown(row.shippedAmount),
                                            Shown(row.transferAmount), Shown(row.grossProfit)}),
                  (std::vector<std::string>{ExactText(s.rq), ExactText(s.sq), ExactText(s.ra),
                                            ExactText(s.sa), ExactText(s.tr), ExactText(s.pr)}))
            << "line " << k;
        // The running amount is the exact one: the double nearest to it.
        EXPECT_EQ(row.stockAmount, static_cast<double>(*stock) / 1000) << "line " << k;
      }
    }
  }
}

}  // namespace
