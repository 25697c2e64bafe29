// What take-backs return of their shipment: each share of each of its
// amounts worked out from the pieces returned so far (what is paid in whole
// yen, what is worked out to four decimals), held within the amount, so
// that the take-backs of a shipment never return more than it booked and
// the last piece returns exactly the rest; a take-back's 粗利 from its own
// shares; no share of a figure the shipment lacks; 出庫経費 stays spent. The
// shares are stored again whenever they change: a take-back registered or
// cancelled, its shipment changed, the item's 原価 changed, an earlier
// rule's project opened.
#include <gtest/gtest.h>

#include <cmath>

#include "AbcAnalysis.h"
#include "ClsStockDataList.h"
#include "HistoryMovementWrites.h"
#include "MoneyAmount.h"
#include "MovementData.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "Summaryoptiondef.h"
#include "TakeBackShares.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

constexpr double kNone = kv::kUnsetDouble;

std::string Amount(double value) {
  return kv::IsUnsetDouble(value) ? std::string("none") : QString::number(value, 'f', 4).toStdString();
}

// A shipment of `shipped` pieces with these figures (unit 手数料 and
// 販売価格, the item's 原価).
SalesDataRecord Shipment(double shipped, double transfer, double profit, double unitFee, double expense, double cost,
                         double unitPrice = kNone) {
  SalesDataRecord shipment;
  shipment.出庫数 = shipped;
  shipment.振込金額 = transfer;
  shipment.粗利 = profit;
  shipment.手数料 = unitFee;
  shipment.出庫経費 = expense;
  shipment.原価 = cost;
  shipment.販売価格 = unitPrice;
  return shipment;
}

// The shares worked out by hand below each case: what each take-back pays
// back of 振込金額 (of the shipment's J pieces, the pieces a..b pay
// round(振込金額 × b / J) − round(振込金額 × a / J) in whole yen, held
// between 0 and 振込金額), and the change of 粗利 its own shares make:
// −(paid back − its share of the fee 手数料 × J − its share of 出庫金額 原価 ×
// J, four decimals); the take-back of the last piece the rest of the
// shipment's 粗利, down to −出庫経費.
TEST(TakeBackShares, EachShareComesFromThePiecesReturnedSoFar) {
  struct Case {
    const char* what;
    double shipped, transfer, profit, unitFee, expense, cost;
    std::vector<double> pieces;
    std::vector<std::pair<double, double>> shares;  // paid back, change of 粗利
  };
  const Case cases[] = {
      // 1,000 / 3 = 333.33 pays 333, 2,000 / 3 = 666.67 pays 667 − 333 =
      // 334, the last 1,000 − 667 = 333; the cost 300 in thirds of 100; the
      // last −700 + 233 + 234 = −233.
      {"3 of 1,000 one piece at a time", 3, 1000, 700, kNone, kNone, 100, {1, 1, 1},
       {{333, -233}, {334, -234}, {333, -233}}},
      // 1,000 × 2/7 = 285.71 pays 286, × 5/7 = 714.29 pays 714 − 286 = 428;
      // the cost 700 by 100.
      {"7 of 1,000 in parts of 2, 3 and 2", 7, 1000, 300, kNone, kNone, 100, {2, 3, 2},
       {{286, -86}, {428, -128}, {286, -86}}},
      // 8,333 × 2/7 = 2,380.86 pays 2,381, × 5/7 = 5,952.14 pays 5,952 −
      // 2,381 = 3,571, the last 8,333 − 5,952 = 2,381; the cost 7,000 by
      // 1,000.
      {"7 of 8,333 in parts of 2, 3 and 2", 7, 8333, 1333, kNone, kNone, 1000, {2, 3, 2},
       {{2381, -381}, {3571, -571}, {2381, -381}}},
      {"2 then 1 of 3: the same whole", 3, 1000, 700, kNone, kNone, 100, {2, 1}, {{667, -467}, {333, -233}}},
      // 1,001 / 2 = 500.5 pays 501 (a half away from zero); the cost 1,000
      // by 500.
      {"half a yen rounds away from zero", 2, 1001, 1, kNone, kNone, 500, {1, 1}, {{501, -1}, {500, 0}}},
      // 1.125 × 3 = 3.375 with a cost of 1.5: the first piece pays 1 and
      // its cost 0.5 (worked out, four decimals) makes −0.5; the last
      // pieces pay what is left, fractions included, and take the rest of
      // the profit: −1.875 + 0.5 = −1.375 (2.375 − 1).
      {"the last piece takes the fractions of a yen", 3, 3.375, 1.875, kNone, kNone, 0.5, {1, 2},
       {{1, -0.5}, {2.375, -1.375}}},
      // 10.75 × 49/50 = 10.535 would pay 11, more than the sale: 10.75; the
      // last piece pays 0. The cost 5 by 0.1: 49 pieces −(10.75 − 4.9) =
      // −5.85, the last the rest of 粗利 5.75: 0.1 (−(0 − 0.1)).
      {"a share never passes its shipment", 50, 10.75, 5.75, kNone, kNone, 0.1, {49, 1},
       {{10.75, -5.85}, {0, 0.1}}},
      // 0.75 × 0.5/1.5 = 0.25 pays 0, × 1/1.5 = 0.5 would pay 1: 0.75, the
      // last 0; no cost.
      {"half pieces of a sale under a yen", 1.5, 0.75, 0.75, kNone, kNone, kNone, {0.5, 0.5, 0.5},
       {{0, 0}, {0.75, -0.75}, {0, 0}}},
      // A negative amount is held between itself and 0.
      {"a negative 振込金額", 50, -10.75, -10.75, kNone, kNone, kNone, {49, 1}, {{-10.75, 10.75}, {0, 0}}},
      // 1 over 3 pieces pays 0, 1 (round(0.667)), 0; the cost 0.9999 by
      // 0.3333. The shipment's 粗利 was stored cut to 0 (of 0.0001): the
      // first two reverse their own shares, 0.3333 and −0.6667, the last
      // takes the rest, 0 − 0.3333 + 0.6667 = 0.3334 (its shares make
      // 0.3333), so nothing is left.
      {"the last piece takes the rest of a 粗利 cut to two decimals", 3, 1, 0, kNone, kNone, 0.3333, {1, 1, 1},
       {{0, 0.3333}, {1, -0.6667}, {0, 0.3334}}},
      // No 粗利 was counted: none is given back.
      {"a shipment without 粗利", 2, 2000, kNone, kNone, kNone, 100, {1}, {{1000, kNone}}},
      // 4 at 150, fee 15, expense 50, cost 400: half back gives back 300 −
      // 30 − 200 = 70; the last half the rest, −90 − 50 + 70 = −70: the
      // expense stays.
      {"出庫経費 stays spent", 4, 600, 90, 15, 50, 100, {2, 2}, {{300, -70}, {300, -70}}},
      // Cost 400: half back gives back half the loss, 150 − 200.
      {"a loss comes back", 4, 300, -100, kNone, kNone, 100, {2}, {{150, 50}}},
      // Nothing was paid: half the cost 400 comes back.
      {"no 振込金額", 4, kNone, -400, kNone, kNone, 100, {2}, {{kNone, 200}}},
      {"more than was shipped returns no more", 4, 600, 200, kNone, kNone, 100, {3, 3}, {{450, -150}, {150, -50}}},
      {"a take-back without a quantity returns nothing", 4, 600, 200, kNone, kNone, 100, {kNone, 2},
       {{kNone, kNone}, {300, -100}}},
      {"a fraction of a fractional shipment", 2.5, 500, 200, kNone, kNone, 120, {0.5}, {{100, -40}}},
      {"a shipment without profit", 4, 400, 0, kNone, kNone, 100, {2}, {{200, 0}}},
      // 5,600,000,000 × 1,000 / 280,000 = 20,000,000; cost 4,362,260,000 ×
      // 1,000 / 280,000 = 15,579,500.
      {"part of a large shipment", 280000, 5600000000.0, 1237740000.0, kNone, kNone, 15579.5, {1000},
       {{20000000, -4420500}}},
      {"出庫数 of next to nothing", 0.005, 600, 200, kNone, kNone, 100, {2}, {{kNone, kNone}}},
      {"出庫数 at the bound", -0.01, 600, 200, kNone, kNone, 100, {2}, {{kNone, kNone}}},
      {"no 出庫数", kNone, 600, 200, kNone, kNone, 100, {2}, {{kNone, kNone}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<kv::TakeBackShare> shares =
        kv::TakeBackShares(Shipment(c.shipped, c.transfer, c.profit, c.unitFee, c.expense, c.cost), c.pieces);
    ASSERT_EQ(shares.size(), c.shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) {
      EXPECT_EQ(Amount(shares[i].paidBack), Amount(c.shares[i].first)) << "paid back, take-back " << i;
      EXPECT_EQ(Amount(shares[i].profit), Amount(c.shares[i].second)) << "粗利, take-back " << i;
      if (shares[i].profit == 0) {
        EXPECT_FALSE(std::signbit(shares[i].profit)) << "0, not −0";
      }
    }
  }
}

// Every amount of a shipment by the one rule: the paid ones (振込金額, the
// fee 手数料 × J) in whole yen, the worked-out ones (出庫金額 = 原価 × J,
// 販売価格 × J) to four decimals; each share between 0 and the amount, all
// pieces back the whole amount; each take-back's 粗利 from its own shares
// but the last one's, which leaves the shipment −出庫経費.
TEST(TakeBackShares, EveryAmountOfTheShipmentIsSharedByOneRule) {
  struct Case {
    const char* what;
    double shipped, transfer, profit, unitFee, expense, cost, unitPrice;
    std::vector<double> pieces;
    // paid back, fee, 出庫金額, 販売価格, 粗利 of each take-back
    std::vector<std::vector<double>> shares;
  };
  const Case cases[] = {
      // 1.5 pieces at 原価 0.3333, 販売価格 0.4999, fee 0.1, for 0.7499:
      // 出庫金額 0.49995 → 0.5, 販売価格 0.74985 → 0.7499, fee 0.15; 粗利
      // stored cut, 0.09 (0.7499 − 0.15 − 0.5 = 0.0999). Of a third, two
      // thirds, all: paid round(0.25) = 0, round(0.4999) = 0, 0.7499; fee
      // round(0.05) = 0, round(0.1) = 0, 0.15; 出庫金額 0.1667, 0.3333, 0.5;
      // 販売価格 0.25 (0.24997), 0.4999 (0.49993), 0.7499. 粗利 +0.1667,
      // +0.1666, then the rest −0.09 − 0.3333 = −0.4233.
      {"half pieces at four decimals", 1.5, 0.7499, 0.09, 0.1, kNone, 0.3333, 0.4999, {0.5, 0.5, 0.5},
       {{0, 0, 0.1667, 0.25, 0.1667}, {0, 0, 0.1666, 0.2499, 0.1666}, {0.7499, 0.15, 0.1667, 0.25, -0.4233}}},
      // 50 pieces at 0.215 for 10.75, fee 0.01 (0.5), 原価 0.1 (5): 49 back
      // pay 10.75 (not 11), fee round(0.49) = 0, 出庫金額 4.9, 販売価格
      // 10.535; 粗利 −(10.75 − 0 − 4.9) = −5.85. The last: 0, 0.5, 0.1,
      // 0.215, and the rest of 粗利 5.25 (10.75 − 0.5 − 5): 0.6 (its own
      // shares: −(0 − 0.5 − 0.1)).
      {"fifty pieces of a sale of 10.75", 50, 10.75, 5.25, 0.01, kNone, 0.1, 0.215, {49, 1},
       {{10.75, 0, 4.9, 10.535, -5.85}, {0, 0.5, 0.1, 0.215, 0.6}}},
      // A shipment without fee or price shares none of them; its 出庫金額
      // at an unset 原価 is 0.
      {"no fee, no price, no 原価", 2, 1000, 1000, kNone, 100, kNone, kNone, {1},
       {{500, kNone, 0, kNone, -500}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<kv::TakeBackShare> shares = kv::TakeBackShares(
        Shipment(c.shipped, c.transfer, c.profit, c.unitFee, c.expense, c.cost, c.unitPrice), c.pieces);
    ASSERT_EQ(shares.size(), c.shares.size());
    for (std::size_t i = 0; i < shares.size(); ++i) {
      const kv::TakeBackShare& s = shares[i];
      const std::vector<double> got = {s.paidBack, s.fee, s.cost, s.price, s.profit};
      for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_EQ(Amount(got[k]), Amount(c.shares[i][k])) << "take-back " << i << ", amount " << k;
    }
  }
}

// What holds of every shipment and every way its pieces come back: no
// share passes its amount or has the other sign, the pieces all back
// return every amount whole, and each take-back's 粗利 comes from its own
// shares, but the last one's, which leaves the shipment −出庫経費.
TEST(TakeBackShares, NoSharePassesItsShipmentAndAllBackLeaveNothing) {
  const std::vector<std::vector<double>> ways = {
      {0.7, 0.3, 0.5}, {0.5, 0.5, 0.5}, {1, 0.5}, {0.25, 1.25}, {1.5}, {0.1, 0.1, 1.3}};
  const double transfers[] = {0.75, 1, 10.75, 8333, 0.0001, -3.3333};
  const double costs[] = {0.3333, 0.0035, 333.3333, kNone};
  for (const double transfer : transfers)
    for (const double cost : costs)
      for (const auto& pieces : ways) {
        SCOPED_TRACE(testing::Message() << transfer << " at 原価 " << cost << ", pieces " << pieces.size());
        // Its 粗利 as typed, reconciling with nothing.
        const std::vector<kv::TakeBackShare> shares =
            kv::TakeBackShares(Shipment(1.5, transfer, 0.01, 0.4999, 0.07, cost, 0.4999), pieces);
        const double amounts[] = {transfer, kv::MoneyProduct(0.4999, 1.5), kv::MoneyProduct(kv::IsUnsetDouble(cost) ? 0 : cost, 1.5),
                                  kv::MoneyProduct(0.4999, 1.5)};
        kv::MoneySum sums[4], profit;
        for (std::size_t i = 0; i < shares.size(); ++i) {
          const kv::TakeBackShare& s = shares[i];
          const double got[] = {s.paidBack, s.fee, s.cost, s.price};
          for (int k = 0; k < 4; ++k) {
            ASSERT_FALSE(kv::IsUnsetDouble(got[k]));
            EXPECT_TRUE(amounts[k] >= 0 ? got[k] >= 0 && got[k] <= amounts[k] : got[k] <= 0 && got[k] >= amounts[k])
                << "take-back " << i << ", amount " << k << ": " << got[k] << " of " << amounts[k];
            sums[k].Add(got[k]);
          }
          if (i + 1 < shares.size()) {
            kv::MoneySum own;
            for (const double part : {-s.paidBack, s.fee, s.cost}) own.Add(part);
            EXPECT_EQ(Amount(s.profit), Amount(own.Value())) << "take-back " << i << " adds up";
          }
          profit.Add(s.profit);
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(Amount(sums[k].Value()), Amount(amounts[k])) << "amount " << k;
        profit.Add(0.01);
        EXPECT_EQ(Amount(profit.Value()), Amount(-0.07)) << "the shipment's 粗利 with its take-backs'";
      }
}

const QString kItem = QStringLiteral("T001");

class TakeBackShareWrites : public kvtest::MovementDataTest {
 protected:
  // 三分の品 (原価 100): 10 received; 3 shipped on 03/02 at 400 for
  // 振込金額 1,000, 粗利 700.
  void SetUp() override {
    MovementDataTest::SetUp();
    ASSERT_TRUE(kvtest::AddItem(kItem, U("三分の品"), 100));
    ASSERT_TRUE(kvtest::AddReceipt(kItem, 10, U("2025/03/01")));
    shipment_ = kvtest::AddPricedShipment(kItem, 3, {400, kNone, 1000, 700}, U("2025/03/02"));
    ASSERT_FALSE(shipment_.isEmpty());
  }

  bool TakeBack(double pieces, const char* date) { return kvtest::TakeBack(kItem, shipment_, pieces, U(date)); }
  // The take-backs as stored, in date order: 日付, 入庫数, 仕入, 粗利.
  static QStringList TakeBacks() {
    return kvtest::Rows(U("SELECT 日付,入庫数,仕入,粗利 FROM 入庫履歴 WHERE 種別=1 ORDER BY 日付"));
  }
  // The item's 販売価格, 振込金額 and 粗利 as the list shows them.
  static QStringList Listed() {
    const StockRecord* item = GlobalStockList.FindItem(kItem);
    if (!item) return {};
    QStringList texts;
    for (const int id : {26, 28, 30}) {
      QString text;
      texts << StockFieldText(*item, text, id);
    }
    return texts;
  }
  static void ExpectSound() {
    const QStringList faults = kvtest::CheckConsistency({{kItem}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }

  QString shipment_;
};

// A take-back registered before the others in the history, and one
// cancelled: the shares follow the pieces in their order, and the one that
// returns the last piece returns the rest.
TEST_F(TakeBackShareWrites, TheSharesFollowThePiecesAsTheyComeAndGo) {
  ASSERT_TRUE(TakeBack(1, "2025/03/05"));
  EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/05\t1\t333\t-233")}));
  // Dated before it: the first piece is now this one's.
  ASSERT_TRUE(TakeBack(1, "2025/03/03"));
  EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/03\t1\t333\t-233"), U("2025/03/05\t1\t334\t-234")}));
  ASSERT_TRUE(TakeBack(1, "2025/03/06"));
  EXPECT_EQ(Listed(), (QStringList{U("0"), U("0"), U("0")}));
  ExpectSound();

  // The cancelled take-back's piece goes back to the shipment.
  const QString middle =
      kvtest::Rows(U("SELECT ID FROM 入庫履歴 WHERE 種別=1 AND 日付='2025/03/05'")).value(0);
  ASSERT_EQ(kv::DeleteReceivingRow(kItem, middle, kv::MovementKind::TakeBack), kv::HistoryWrite::Done);
  EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/03\t1\t333\t-233"), U("2025/03/06\t1\t334\t-234")}));
  EXPECT_EQ(Listed(), (QStringList{U("400"), U("333"), U("233")}));
  ExpectSound();
}

// The shares follow the shipment as it stands: a change of its price and
// quantity gives its take-backs their shares of the changed figures.
TEST_F(TakeBackShareWrites, TheSharesFollowAChangeOfTheShipment) {
  ASSERT_TRUE(TakeBack(1, "2025/03/03"));
  SalesDataList sales;
  ASSERT_TRUE(sales.QueryGoodsTurnOnly(kItem));
  ASSERT_EQ(sales.Records().size(), 1u);
  SalesDataRecord changed = sales.Records().front();
  // 4 at 300 for 1,200: 粗利 1,200 − 400 = 800.
  changed.出庫数 = 4;
  changed.販売価格 = 300;
  changed.振込金額 = 1200;
  changed.粗利 = 800;
  StockRecord item;
  ASSERT_EQ(kv::ChangeSalesRow(changed, item), kv::ShipmentWrite::Done);
  // 1 of 4: 300 paid back, 300 − 100 of the profit.
  EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/03\t1\t300\t-200")}));
  // 3 × 300 stay sold for 900, 粗利 600.
  EXPECT_EQ(Listed(), (QStringList{U("900"), U("900"), U("600")}));
  ExpectSound();
}

// A take-back's 粗利 comes from its share of its shipment's 出庫金額 at the
// item's 原価 of today: a change of 原価 stores it again. 1 of 3 at 原価 150
// (出庫金額 450, 150 its third): −(333 − 150) = −183; the last piece still
// takes the rest, −700 + 183 = −517, and the item's 粗利 is 0.
TEST_F(TakeBackShareWrites, TheSharesFollowTheItemsCost) {
  ASSERT_TRUE(TakeBack(1, "2025/03/03"));
  EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/03\t1\t333\t-233")}));
  ASSERT_TRUE(kvtest::ChangeCost(kItem, 150));
  EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/03\t1\t333\t-183")}));
  ExpectSound();
  ASSERT_TRUE(TakeBack(2, "2025/03/04"));
  EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/03\t1\t333\t-183"), U("2025/03/04\t2\t667\t-517")}));
  EXPECT_EQ(Listed(), (QStringList{U("0"), U("0"), U("0")}));
  ExpectSound();
}

// Take-backs stored by an earlier rule (each share on its own, shares to
// four decimals, or the whole-yen shares of the rules before this one) are
// put right by the refresh of the stored totals at the next opening, and
// the item's totals with them.
TEST_F(TakeBackShareWrites, TheRefreshStoresTheSharesOfAnEarlierRule) {
  for (const char* date : {"2025/03/03", "2025/03/04", "2025/03/05"}) ASSERT_TRUE(TakeBack(1, date));
  yxDAODataBase& db = kv::TheDatabase();
  const struct {
    const char* what;
    const char* sql;
    const char* rules;
  } earlier[] = {{"each share on its own", "UPDATE 入庫履歴 SET 仕入=333.3333,粗利=-233.3333 WHERE 種別=1",
                  "UPDATE VERSION SET 集計規則=4"},
                 {"shares to four decimals",
                  "UPDATE 入庫履歴 SET 仕入=CASE 日付 WHEN '2025/03/04' THEN 333.3334 ELSE 333.3333 END,"
                  "粗利=CASE 日付 WHEN '2025/03/04' THEN -233.3334 ELSE -233.3333 END WHERE 種別=1",
                  "UPDATE VERSION SET 集計規則=4"},
                 // Whole yen, but shares that passed their shipment and a
                 // 粗利 from shares of what the shipment booked.
                 {"whole-yen shares of the rules before",
                  "UPDATE 入庫履歴 SET 仕入=CASE 日付 WHEN '2025/03/05' THEN -1 ELSE 334 END,"
                  "粗利=CASE 日付 WHEN '2025/03/05' THEN 1 ELSE -234 END WHERE 種別=1",
                  "UPDATE VERSION SET 集計規則=5"}};
  for (const auto& rule : earlier) {
    SCOPED_TRACE(rule.what);
    for (const char* sql : {rule.sql, "UPDATE 在庫データ SET 粗利=0.0001,手数料=0.0001 WHERE 品番='T001'", rule.rules})
      ASSERT_TRUE(db.Execute(U(sql))) << sql;
    ASSERT_TRUE(kv::StoredTotalsRefreshDue());
    ASSERT_TRUE(kv::RefreshStoredTotals());
    EXPECT_EQ(TakeBacks(), (QStringList{U("2025/03/03\t1\t333\t-233"), U("2025/03/04\t1\t334\t-234"),
                                        U("2025/03/05\t1\t333\t-233")}));
    EXPECT_EQ(kvtest::Rows(U("SELECT 振込金額,手数料,粗利 FROM 在庫データ WHERE 品番='T001'")),
              QStringList{U("\t0\t0")});
    ExpectSound();
  }
}

// A shipment at a loss only through its 出庫経費: 2 at 150 (原価 100) for
// 300, 出庫経費 120, 粗利 300 − 200 − 120 = −20. Taking 1 back reverses the
// margin of its goods, 150 − 100 = 50, and the expense stays: 粗利 −70.
// In the ABC analysis the take-back stays with its shipment, a loss.
TEST_F(TakeBackShareWrites, AReversedLossStaysWithItsShipmentInTheAbcAnalysis) {
  const QString item = QStringLiteral("T002");
  ASSERT_TRUE(kvtest::AddItem(item, U("赤字の品"), 100));
  ASSERT_TRUE(kvtest::AddReceipt(item, 2, U("2025/03/01")));
  const QString loss = kvtest::AddPricedShipment(item, 2, {150, kNone, 300, -20, 120}, U("2025/03/02"));
  ASSERT_FALSE(loss.isEmpty());
  ASSERT_TRUE(kvtest::TakeBack(item, loss, 1, U("2025/03/03")));
  EXPECT_EQ(kvtest::Rows(U("SELECT 仕入,粗利 FROM 入庫履歴 WHERE 品番='T002' AND 種別=1")), QStringList{U("150\t-50")});
  const SummaryOptionRecord saved = SummaryOptions;
  const auto lines = [](int measure) {
    SummaryOptions.abcItem = measure;
    SummaryOptions.abcWholeProject = true;
    SummaryOptions.abcDayRange = false;
    AbcAnalysisList list;
    QStringList out;
    if (!ComputeAbcAnalysis(list)) return QStringList{U("<failed>")};
    for (const AbcAnalysisRow& row : list.Rows())
      if (row.goodsName == U("赤字の品")) out << QString::number(row.value);
    return out;
  };
  EXPECT_EQ(lines(amLoss), QStringList{U("-70")});
  EXPECT_EQ(lines(amProfit), QStringList());
  SummaryOptions = saved;
  const QStringList faults = kvtest::CheckConsistency({{item}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

}  // namespace
