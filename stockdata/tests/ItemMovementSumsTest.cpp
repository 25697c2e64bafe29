// The sums of kept rows with one row added, worked out from the sums before
// it: only where the row comes last in the in/out list's order, and then
// equal to summing every row again.

#include <gtest/gtest.h>

#include <cstring>

#include "ItemMovementRecords.h"
#include "ItemMovementSums.h"

namespace {

WarehousingHistoryRecord Receipt(const char* date, const char* time, int kind, double quantity, double cost) {
  WarehousingHistoryRecord r;
  r.日付 = QString::fromUtf8(date);
  r.時刻 = QString::fromUtf8(time);
  r.種別 = kind;
  r.入庫数 = quantity;
  r.原価 = cost;
  r.仕入 = cost * quantity;  // of a take-back: what it paid back
  r.粗利 = -cost;             // of a take-back: its share of the profit
  return r;
}

SalesDataRecord Shipment(const char* date, const char* time, int kind, double quantity, double money) {
  SalesDataRecord s;
  s.販売日 = QString::fromUtf8(date);
  s.時刻 = QString::fromUtf8(time);
  s.種別 = kind;
  s.出庫数 = quantity;
  s.出庫経費 = money * 0.1;
  s.粗利 = money * 0.3;
  s.販売価格 = money;
  s.振込金額 = money * 0.9;
  s.手数料 = money * 0.07;
  return s;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameTotals(const kv::ItemMovementTotals& got, const kv::ItemMovementTotals& want) {
  const kv::ItemMovementSums& g = got.sums;
  const kv::ItemMovementSums& w = want.sums;
  const std::pair<const char*, std::pair<double, double>> fields[] = {
      {"received", {g.received, w.received}},  {"shipped", {g.shipped, w.shipped}},
      {"出庫経費", {g.出庫経費, w.出庫経費}},
      {"粗利", {g.粗利, w.粗利}},              {"販売価格", {g.販売価格, w.販売価格}},
      {"振込金額", {g.振込金額, w.振込金額}}, {"手数料", {g.手数料, w.手数料}}};
  for (const auto& [name, values] : fields)
    EXPECT_TRUE(SameBits(values.first, values.second)) << name << ": " << values.first << " vs " << values.second;
  EXPECT_EQ(got.anyReceipt, want.anyReceipt);
  EXPECT_EQ(got.anyShipment, want.anyShipment);
}

TEST(ItemMovementSumsTest, ARowAddedLastAddsToTheSumsAsSummingEveryRowAgain) {
  // An item's rows: on 03/02 a stock-taking at 10:15, then a shipment at
  // 23:00 (the last row); then the same with a receipt at 23:30 (the last).
  kv::ItemMovementRecords shipmentLast;
  shipmentLast.receipts = {Receipt("2024/03/01", "", 0, 10.1, 100.3), Receipt("2024/03/02", "101500", 4, 20.2, 100.3)};
  shipmentLast.sales = {Shipment("2024/03/01", "", 2, 3.3, 70.7), Shipment("2024/03/02", "230000", 2, 1.1, 30.3)};
  kv::ItemMovementRecords receiptLast = shipmentLast;
  receiptLast.receipts.push_back(Receipt("2024/03/02", "233000", 1, 6.6, 80.8));
  const kv::ItemMovementRecords none;
  const struct {
    const char* what;
    const kv::ItemMovementRecords& base;
    bool shipment;
    WarehousingHistoryRecord receipt;
    SalesDataRecord sale;
    bool last;  // comes last in the list's order
  } cases[] = {
      {"a shipment on a later day", shipmentLast, true, {}, Shipment("2024/03/03", "", 2, 2.2, 11.1), true},
      {"an untimed shipment, which ends its day", receiptLast, true, {}, Shipment("2024/03/02", "", 2, 2.2, 11.1),
       true},
      {"a shipment at the time of the last shipment", shipmentLast, true, {},
       Shipment("2024/03/02", "230000", 2, 2.2, 11.1), true},
      {"a shipment at the time of the last receipt, which it follows", receiptLast, true, {},
       Shipment("2024/03/02", "233000", 2, 2.2, 11.1), true},
      {"a shipment of a kind that ships nothing", shipmentLast, true, {}, Shipment("2024/03/03", "", 5, 2.2, 11.1),
       true},
      {"a first shipment", none, true, {}, Shipment("2024/03/03", "", 2, 2.2, 11.1), true},
      {"a shipment timed before the day's count", shipmentLast, true, {},
       Shipment("2024/03/02", "090000", 2, 2.2, 11.1), false},
      {"a shipment timed before the last shipment", shipmentLast, true, {},
       Shipment("2024/03/02", "120000", 2, 2.2, 11.1), false},
      {"a shipment timed before the last receipt", receiptLast, true, {},
       Shipment("2024/03/02", "231500", 2, 2.2, 11.1), false},
      {"a receipt on a later day", shipmentLast, false, Receipt("2024/03/03", "", 0, 4.4, 50.5), {}, true},
      {"a receipt timed after the last shipment", shipmentLast, false, Receipt("2024/03/02", "235959", 5, 4.4, 50.5),
       {}, true},
      {"a receipt at the time of the last receipt", receiptLast, false, Receipt("2024/03/02", "233000", 8, 4.4, 50.5),
       {}, true},
      {"a first receipt", none, false, Receipt("2024/03/03", "", 0, 4.4, 50.5), {}, true},
      {"a receipt at the time of the last shipment, which goes first", shipmentLast, false,
       Receipt("2024/03/02", "230000", 0, 4.4, 50.5), {}, false},
      // A take-back takes its share off the shipment it is tied to: the
      // rows are summed again.
      {"a take-back on a later day", shipmentLast, false, Receipt("2024/03/03", "", 1, 4.4, 50.5), {}, false},
      {"an untimed receipt, which starts its day", shipmentLast, false, Receipt("2024/03/02", "", 0, 4.4, 50.5), {},
       false},
      {"a stock-taking on a later day", shipmentLast, false, Receipt("2024/03/03", "", 4, 4.4, 50.5), {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kv::ItemMovementRecords records = c.base;
    kv::ItemMovementTotals totals;
    kv::SumItemMovementRecords(records, totals);
    const kv::ItemMovementTotals before = totals;
    if (c.shipment)
      records.sales.push_back(c.sale);
    else
      records.receipts.push_back(c.receipt);
    ASSERT_EQ(kv::AddLastRowToSums(records, c.shipment, totals), c.last);
    kv::ItemMovementTotals full;
    kv::SumItemMovementRecords(records, full);
    // A row that does not come last leaves the sums for a full sum.
    ExpectSameTotals(totals, c.last ? full : before);
  }
}

}  // namespace
