// The figures of an item read from every place that derives them without a
// window, each worked out by hand from its meaning:
//   - a take-back returns sold pieces: its share of its shipment (its
//     pieces v of the shipment's J) comes off 出庫数, 出庫金額, 販売価格,
//     手数料, 振込金額 and 粗利, dated on the take-back, and it is no
//     purchase (仕入個数, 入庫数); the stock still rises by v;
//   - 仕入個数 and 出庫数 count from the item's last stock-taking on, the
//     money over the whole history; one rule, however the item is loaded;
//   - the stored totals are the figures the list shows (so a range search
//     finds them), amounts to the currency's four decimals.
#include <gtest/gtest.h>

#include <vector>

#include "AbcAnalysis.h"
#include "ClsStockDataList.h"
#include "MoneyAmount.h"
#include "MovementData.h"
#include "NumberFormat.h"
#include "PeriodSummary.h"
#include "SqlQuote.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "Summaryoptiondef.h"

using namespace kvtest;

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// Stock-list columns by their ids.
enum Column { k仕入個数, k在庫数, k出庫数, k在庫金額, k販売価格, k手数料, k振込金額, k粗利, k出庫金額, kColumns };
constexpr int kColumnIds[kColumns] = {11, 14, 16, 22, 26, 27, 28, 30, 31};
constexpr const char* kColumnNames[kColumns] = {"仕入個数", "在庫数", "出庫数",   "在庫金額", "販売価格",
                                                "手数料",   "振込金額", "粗利", "出庫金額"};
using Texts = std::vector<QString>;

Texts Shown(const StockRecord* item) {
  Texts texts(kColumns);
  if (!item) return {};
  for (int c = 0; c < kColumns; ++c) StockFieldText(*item, texts[c], kColumnIds[c]);
  return texts;
}

Texts Hand(const std::vector<const char*>& figures) {
  Texts texts;
  for (const char* f : figures) texts.push_back(U(f));
  return texts;
}

class FigureRulesTest : public MovementDataTest {
 protected:
  void SetUp() override {
    MovementDataTest::SetUp();
    saved_ = SummaryOptions;
  }
  void TearDown() override {
    SummaryOptions = saved_;
    MovementDataTest::TearDown();
  }

  // The item as a movement's re-read of the one item shows it.
  static Texts AfterReload(const QString& item) {
    if (!ReloadStockItem(GlobalStockList, item, true)) return {};
    return Shown(GlobalStockList.FindItem(item));
  }
  // The item as the load of the whole list shows it (the list's opening).
  static Texts AfterLoad(const QString& item) {
    ClsStockDataList list;
    if (!LoadStockList(list, U("SELECT * FROM 在庫データ"), true)) return {};
    return Shown(list.FindItem(item));
  }
  // The stored totals as the list would show them: the crossed columns
  // 手数料 and 振込金額 put back; 出庫数 0 stands for none since the last
  // stock-taking, which the list shows empty; 仕入個数 stored as shown.
  static Texts Stored(const QString& item) {
    const QStringList rows = kvtest::Rows(
        U("SELECT 仕入個数,在庫数,出庫数,在庫金額,販売価格,振込金額,手数料,粗利 FROM 在庫データ WHERE 品番=%1")
            .arg(kv::SqlQuote(item)));
    if (rows.size() != 1) return {};
    const QStringList cells = rows[0].split(QLatin1Char('\t'));
    return Texts(cells.begin(), cells.end());
  }
  // The hand figures as stored: no separators, an empty 出庫数 as 0.
  static Texts AsStored(const Texts& hand) {
    Texts out;
    for (int c = k仕入個数; c <= k粗利; ++c) {
      QString text = hand[static_cast<std::size_t>(c)];
      text.remove(QLatin1Char(','));
      if (c == k出庫数 && text.isEmpty()) text = QStringLiteral("0");
      out.push_back(text);
    }
    return out;
  }

  // The value of the goods name's line in the ABC analysis by `measure`
  // over the whole project; "<none>" without one.
  static QString AbcValue(int measure, const QString& goodsName) {
    SummaryOptions.abcItem = measure;
    SummaryOptions.abcWholeProject = true;
    SummaryOptions.abcDayRange = false;
    AbcAnalysisList list;
    if (!ComputeAbcAnalysis(list)) return U("<failed>");
    for (const AbcAnalysisRow& row : list.Rows())
      if (row.goodsName == goodsName) return Text(row.value);
    return U("<none>");
  }
  // The monthly line of `month` (of 2025, the year from January on):
  // 入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利.
  static Texts MonthLine(int month) {
    SummaryOptions.monthSummaryYear = 2025;
    SummaryOptions.monthSummaryMonth = 0;
    SummaryOptions.cutoffDate = 0;
    SummaryOptions.monthSummaryWholeProject = true;
    MonthSummaryList list;
    if (!ComputeMonthSummary(list) || list.Count() != 13) return {};
    const MonthSummaryRow& r = list.Row(month);
    return {Text(r.receivedQuantity), Text(r.receivedAmount), Text(r.shippedQuantity),
            Text(r.shippedAmount),    Text(r.transferAmount), Text(r.grossProfit)};
  }
  // The daily row of 2025/03/`day`, the same sums.
  static Texts DayLine(int day) {
    SummaryOptions.daySummaryYear = 2025;
    SummaryOptions.daySummaryMonth = 3;
    SummaryOptions.daySummaryWholeProject = true;
    DaySummaryList list;
    if (!ComputeDaySummary(list) || list.Count() < day) return {};
    const DaySummaryRow& r = list.Row(day - 1);
    return {Text(r.receivedQuantity), Text(r.receivedAmount), Text(r.shippedQuantity),
            Text(r.shippedAmount),    Text(r.transferAmount), Text(r.grossProfit)};
  }
  static QString Text(double value) {
    return kv::IsUnsetDouble(value) ? QString() : AddThousandsSeparators(FormatNumber(value, 2, 1, true)).toQString();
  }

  SummaryOptionRecord saved_;
};

std::string Line(const Texts& texts) {
  QStringList list(texts.begin(), texts.end());
  return list.join(QLatin1Char('|')).toStdString();
}

// 返品の品 (原価 100): 10 received on 03/01; 4 shipped in the window on
// 03/03 at 150 (fee 15, 振込金額 600, 粗利 600 − 400 − 60 = 140); 2 imported
// on 03/04 at 1,000 (振込金額 2,000, 粗利 2,000 − 200 = 1,800, no fee).
//   03/05  2 of the 4 taken back: 600 × 2/4 = 300 paid back, of the fee 60
//          30 and of 出庫金額 400 200: 300 − 30 − 200 = 70 of the profit
//          reversed; 2/4 of the sales 600 and of the fee
//   03/06  1 of the 2 imported: 1,000 paid back, of 出庫金額 200 100: 900
//          reversed, 1,000 of the sales (no fee)
// then the rest of both (03/07, 03/08): everything sold comes back.
TEST_F(FigureRulesTest, ATakeBackReturnsItsShareOfItsShipmentEverywhere) {
  const QString item = U("T1");
  const QString name = U("返品の品");
  ASSERT_TRUE(AddItem(item, name, 100) && MoveStockToFolder({item}, ROOT_FOLDER_ID));
  ASSERT_TRUE(AddReceiptAtCost(item, 10, 100, U("2025/03/01")));
  const QString four = AddPricedShipment(item, 4, {150, 15, 600, 140}, U("2025/03/03"));
  ASSERT_FALSE(four.isEmpty());
  ASSERT_TRUE(ImportShipment({item, U("2"), U("2025/03/04"), U("1000"), U("2000")}));
  const QString imported = kvtest::Rows(U("SELECT ID FROM 販売データ WHERE 販売日='2025/03/04'")).value(0);
  ASSERT_FALSE(imported.isEmpty());

  struct Step {
    const char* what;
    std::vector<std::pair<QString, double>> takeBacks;  // shipment, pieces
    const char* date;
    // 仕入個数 在庫数 出庫数 在庫金額 販売価格 手数料 振込金額 粗利 出庫金額
    std::vector<const char*> list;
    // ABC values by 出庫金額, 出庫数, 振込金額, 粗利(黒字)
    std::vector<const char*> abc;
    // March: 入庫数 入庫金額 出庫数 出庫金額 振込金額 粗利
    std::vector<const char*> march;
  };
  const Step steps[] = {
      {"before any take-back", {}, "",
       {"10", "4", "6", "400", "2,600", "60", "2,600", "1,940", "600"},
       {"600", "6", "2,600", "1,940"},
       {"10", "1,000", "6", "600", "2,600", "1,940"}},
      {"2 of the 4 and 1 of the imported 2 taken back: no purchase, 3 pieces of the sales gone",
       {{four, 2}, {imported, 1}}, "2025/03/05",
       {"10", "7", "3", "700", "1,300", "30", "1,300", "970", "300"},
       {"300", "3", "1,300", "970"},
       {"10", "1,000", "3", "300", "1,300", "970"}},
      {"the rest of both taken back: nothing stays sold", {{four, 2}, {imported, 1}}, "2025/03/07",
       {"10", "10", "0", "1,000", "0", "0", "0", "0", "0"},
       {"0", "0", "0", "0"},
       {"10", "1,000", "0", "0", "0", "0"}},
  };
  QDate date;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (*step.date) date = QDate::fromString(U(step.date), U("yyyy/MM/dd"));
    for (const auto& [shipment, pieces] : step.takeBacks) {
      ASSERT_TRUE(TakeBack(item, shipment, pieces, date.toString(U("yyyy/MM/dd"))));
      date = date.addDays(1);
    }
    const Texts hand = Hand(step.list);
    EXPECT_EQ(Line(AfterReload(item)), Line(hand)) << "the list after a movement";
    EXPECT_EQ(Line(AfterLoad(item)), Line(hand)) << "the list after opening";
    EXPECT_EQ(Line(Stored(item)), Line(AsStored(hand))) << "the stored totals";
    for (const Column c : {k仕入個数, k出庫数, k振込金額, k粗利}) {
      QString figure = hand[c];
      EXPECT_TRUE(FoundByRange(U(kColumnNames[c]), figure.remove(QLatin1Char(',')).toDouble(), item))
          << "search by " << kColumnNames[c];
    }
    const Texts abc = {AbcValue(amShippedAmount, name), AbcValue(amShippedQuantity, name),
                       AbcValue(amTransferAmount, name), AbcValue(amProfit, name)};
    EXPECT_EQ(Line(abc), Line(Hand(step.abc))) << "ABC";
    EXPECT_EQ(Line(MonthLine(3)), Line(Hand(step.march))) << "the monthly line";
  }
  // Each take-back on its own date: its pieces shipped back at today's
  // 原価, what it paid back and its share of the profit.
  EXPECT_EQ(Line(DayLine(5)), Line(Hand({"", "", "-2", "-200", "-300", "-70"})));
  EXPECT_EQ(Line(DayLine(6)), Line(Hand({"", "", "-1", "-100", "-1,000", "-900"})));
  const QStringList faults = CheckConsistency({{item}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 半端の品 (原価 0.3333): 1.5 received on 03/01; 1.5 shipped on 03/02 at
// 0.4999 (販売価格 0.7499 as an amount), fee 0.1 (0.15), for 0.7499, 出庫金額
// 0.3333 × 1.5 = 0.49995, a half away from zero 0.5; 粗利 stored cut to two
// decimals, 0.09 (of 0.0999). Taken back 0.5 on 03/03, 03/04 and 03/05, the
// shares of C(p) = amount × p / 1.5 rounded once (paid amounts to whole yen,
// held within the sale; worked-out ones to four decimals):
//   paid back  round(0.2500) = 0, round(0.4999) = 0, 0.7499: 0, 0, 0.7499
//   fee        round(0.05) = 0, round(0.1) = 0, 0.15: 0, 0, 0.15
//   出庫金額   0.1667, 0.3333, 0.5: 0.1667, 0.1666, 0.1667
//   販売価格   0.25, 0.4999, 0.7499: 0.25, 0.2499, 0.25
//   粗利       −(0 − 0 − 0.1667) = 0.1667, 0.1666; the last the rest,
//              −0.09 − 0.3333 = −0.4233 (its own shares make −0.4332: the
//              stored 粗利 does not add up to the shipment's figures)
// Once every piece is back, nothing of any amount is left: the list, the
// stored totals, the summaries, the ABC analysis.
TEST_F(FigureRulesTest, PiecesAllBackLeaveNothingOfAnyAmount) {
  const QString item = U("T2");
  const QString name = U("半端の品");
  ASSERT_TRUE(AddItem(item, name, 0.3333) && MoveStockToFolder({item}, ROOT_FOLDER_ID));
  ASSERT_TRUE(AddReceiptAtCost(item, 1.5, 0.3333, U("2025/03/01")));
  const QString shipment = AddPricedShipment(item, 1.5, {0.4999, 0.1, 0.7499, 0.09}, U("2025/03/02"));
  ASSERT_FALSE(shipment.isEmpty());
  for (const char* date : {"2025/03/03", "2025/03/04", "2025/03/05"})
    ASSERT_TRUE(TakeBack(item, shipment, 0.5, U(date)));
  EXPECT_EQ(kvtest::Rows(U("SELECT 日付,仕入,粗利 FROM 入庫履歴 WHERE 種別=1 ORDER BY 日付")),
            (QStringList{U("2025/03/03\t0\t0.1667"), U("2025/03/04\t0\t0.1666"), U("2025/03/05\t0.7499\t-0.4233")}));

  // 仕入個数 在庫数 出庫数 在庫金額 (0.3333 × 1.5) 販売価格 手数料 振込金額 粗利 出庫金額
  const Texts hand = Hand({"1.5", "1.5", "0", "0.5", "0", "0", "0", "0", "0"});
  EXPECT_EQ(Line(AfterReload(item)), Line(hand)) << "the list after a movement";
  EXPECT_EQ(Line(AfterLoad(item)), Line(hand)) << "the list after opening";
  EXPECT_EQ(Line(Stored(item)), Line(AsStored(hand))) << "the stored totals";

  // The summaries: the day rows of March add to nothing shipped, paid or
  // earned; the month neither, and gives no turnover or ratio.
  SummaryOptions.daySummaryYear = 2025;
  SummaryOptions.daySummaryMonth = 3;
  SummaryOptions.daySummaryWholeProject = true;
  DaySummaryList days;
  ASSERT_TRUE(ComputeDaySummary(days));
  kv::MoneySum dayShipped, dayAmount, dayTransfer, dayProfit;
  for (const DaySummaryRow& r : days.Rows()) {
    for (const auto& [sum, value] : {std::pair{&dayShipped, r.shippedQuantity}, std::pair{&dayAmount, r.shippedAmount},
                                     std::pair{&dayTransfer, r.transferAmount}, std::pair{&dayProfit, r.grossProfit}})
      if (!kv::IsUnsetDouble(value)) sum->Add(value);
  }
  EXPECT_EQ(Text(days.Row(2).shippedAmount), U("-0.16")) << "the 3rd: its share of 出庫金額";
  for (kv::MoneySum* sum : {&dayShipped, &dayAmount, &dayTransfer, &dayProfit}) EXPECT_EQ(sum->Value(), 0);
  EXPECT_EQ(Line(MonthLine(3)), Line(Hand({"1.5", "0.5", "0", "0", "0", "0"}))) << "the monthly line";
  MonthSummaryList months;
  ASSERT_TRUE(ComputeMonthSummary(months));
  EXPECT_EQ(months.Row(3).shippedAmount, 0);
  EXPECT_FALSE(MonthTurnover(months, 3)) << "nothing stayed shipped";
  EXPECT_FALSE(MonthProfitRatio(months, 3)) << "nothing stayed paid";

  // ABC: no line of the item holds anything but 0 (so no Pareto bar).
  for (const int measure : {amShippedAmount, amShippedQuantity, amTransferAmount, amProfit, amLoss}) {
    SummaryOptions.abcItem = measure;
    SummaryOptions.abcWholeProject = true;
    SummaryOptions.abcDayRange = false;
    AbcAnalysisList list;
    ASSERT_TRUE(ComputeAbcAnalysis(list));
    for (const AbcAnalysisRow& row : list.Rows()) {
      if (row.goodsName != name) continue;
      EXPECT_EQ(row.value, 0) << "measure " << measure;
    }
  }
  const QStringList faults = CheckConsistency({{item}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// 仕入個数 and 出庫数 count from the last stock-taking on, 在庫数 is their
// difference; the list's opening (all items at once), a movement's re-read
// of the one item and the stored totals give one figure each, and a range
// search finds the item by it. Every item is valued at 原価 100.
TEST_F(FigureRulesTest, EveryWayOfLoadingAnItemShowsTheSameFigures) {
  struct Case {
    const char* item;
    const char* what;
    std::vector<std::pair<char, double>> rows;  // 'r' received, 's' shipped, 'c' counted
    std::vector<const char*> figures;           // 仕入個数 在庫数 出庫数 在庫金額 出庫金額
  };
  const Case cases[] = {
      {"K1", "counted 3 where the book is 0", {{'r', 5}, {'s', 5}, {'c', 3}}, {"3", "3", "", "300", ""}},
      {"K2", "counted 0 where the book is 0", {{'r', 3}, {'s', 3}, {'c', 0}}, {"0", "0", "", "0", ""}},
      {"K3", "a count that lowers, a shipment after it",
       {{'r', 10}, {'s', 2}, {'c', 6}, {'s', 1}}, {"6", "5", "1", "500", "100"}},
      {"K4", "a count that raises, a receipt after it", {{'r', 4}, {'c', 9}, {'r', 2}}, {"11", "11", "", "1,100", ""}},
      {"K5", "no count", {{'r', 4}, {'s', 1}}, {"4", "3", "1", "300", "100"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(AddItem(U(c.item), U(c.item), 100) && MoveStockToFolder({U(c.item)}, ROOT_FOLDER_ID));
    int day = 1;
    for (const auto& [kind, quantity] : c.rows) {
      const QString date = QStringLiteral("2025/01/%1").arg(day++, 2, 10, QLatin1Char('0'));
      const bool written = kind == 'r'   ? AddReceipt(U(c.item), quantity, date)
                           : kind == 's' ? AddShipmentRow(U(c.item), quantity, date)
                                         : AddStockTaking(U(c.item), quantity, date);
      ASSERT_TRUE(written) << c.item << " " << kind;
    }
  }
  const auto pick = [](const Texts& all) {
    if (all.empty()) return Texts();
    return Texts{all[k仕入個数], all[k在庫数], all[k出庫数], all[k在庫金額], all[k出庫金額]};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString item = U(c.item);
    const Texts hand = Hand(c.figures);
    EXPECT_EQ(Line(pick(AfterLoad(item))), Line(hand)) << "the list after opening";
    EXPECT_EQ(Line(pick(AfterReload(item))), Line(hand)) << "the list after a movement";
    const Texts stored = Stored(item);
    ASSERT_EQ(stored.size(), 8u);
    QString shipped = hand[2].isEmpty() ? U("0") : hand[2];
    EXPECT_EQ(Line({stored[k仕入個数], stored[k在庫数], stored[k出庫数], stored[k在庫金額]}),
              Line({hand[0], hand[1], shipped, QString(hand[3]).remove(QLatin1Char(','))}))
        << "the stored totals";
    EXPECT_TRUE(FoundByRange(U("仕入個数"), hand[0].toDouble(), item));
    EXPECT_TRUE(FoundByRange(U("在庫数"), hand[1].toDouble(), item));
    EXPECT_TRUE(FoundByRange(U("出庫数"), shipped.toDouble(), item));
  }
}

// The stored amounts keep the currency's four decimals, as the list's
// values do; the list shows them cut to two, and a range search by the
// figure shown finds them.
TEST_F(FigureRulesTest, StoredAmountsKeepTheCurrencysFourDecimals) {
  // 30 pieces at 0.0001; 5 at 0.0035 of which 3 shipped, each for 0.0035.
  ASSERT_TRUE(AddItem(U("S1"), U("S1"), 0.0001));
  ASSERT_TRUE(AddReceipt(U("S1"), 30, U("2025/02/01")));
  ASSERT_TRUE(AddItem(U("S2"), U("S2"), 0.0035));
  ASSERT_TRUE(MoveStockToFolder({U("S1"), U("S2")}, ROOT_FOLDER_ID));
  ASSERT_TRUE(AddReceipt(U("S2"), 5, U("2025/02/01")));
  for (const char* day : {"2025/02/02", "2025/02/03", "2025/02/04"})
    ASSERT_FALSE(AddPricedShipment(U("S2"), 1, {0.0035, 0, 0.0035, 0}, U(day)).isEmpty());
  const struct {
    const char* item;
    const char* column;
    const char* stored;  // its value, whose text the list cuts to two decimals
    const char* shown;
  } cases[] = {
      {"S1", "在庫金額", "0.003", "0"},
      {"S2", "在庫金額", "0.007", "0"},
      {"S2", "販売価格", "0.0105", "0.01"},
      {"S2", "振込金額", "0.0105", "0.01"},  // stored in the column 手数料
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " " + c.column);
    const QString item = U(c.item);
    const bool transfer = U(c.column) == U("振込金額");
    EXPECT_EQ(kvtest::Rows(U("SELECT %1 FROM 在庫データ WHERE 品番=%2")
                               .arg(transfer ? U("手数料") : U(c.column), kv::SqlQuote(item))),
              QStringList{U(c.stored)});
    const Texts shown = AfterReload(item);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kColumns));
    const int column = U(c.column) == U("在庫金額") ? k在庫金額 : U(c.column) == U("販売価格") ? k販売価格 : k振込金額;
    EXPECT_EQ(shown[column], U(c.shown));
    // A range search by the figure the row shows finds it.
    EXPECT_TRUE(FoundByRange(U(c.column), U(c.shown).toDouble(), item));
  }
}

}  // namespace
