// Sums of amounts as decimals: what the totals rows and running totals add.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MoneyAmount.h"
#include "NumberFormat.h"

namespace {

struct SumCase {
  const char* what;
  std::vector<double> amounts;
  const char* shown;  // the sum cut to two decimals
};

TEST(MoneySum, AddsTheDecimalsTheAmountsHold) {
  const SumCase cases[] = {
      {"nothing", {}, "0"},
      {"ten tenths", {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, "1"},
      // The binary sums lie a hair below the decimal ones.
      {"two large amounts", {7085887979226.96, 8147466740908.01}, "15233354720134.97"},
      {"three costs", {1098898901.1, 6360649691473.76, 1468073610143.93}, "7829822200518.79"},
      {"signs cancel", {1098898901.1, -1098898901.1, -0.004}, "0"},
      {"a loss", {-75479012.1, -0.02}, "-75479012.12"},
      // A computed amount counts at the currency's four decimals.
      {"a product", {1098898901.1 * 17, 0.3}, "18681281319"},
  };
  for (const SumCase& c : cases) {
    kv::MoneySum sum;
    for (const double amount : c.amounts) sum.Add(amount);
    EXPECT_EQ(FormatNumber(sum.Value(), 2, 1, true), c.shown) << c.what;
  }
}

TEST(MoneySum, PartSumsAddUpAsOne) {
  kv::MoneySum first, second, whole;
  for (const double amount : {7085887979226.96, 0.01}) {
    first.Add(amount);
    whole.Add(amount);
  }
  second.Add(8147466740908.01);
  whole.Add(8147466740908.01);
  first.Add(second);
  EXPECT_EQ(first.Value(), whole.Value());
  EXPECT_EQ(FormatNumber(first.Value(), 2, 1, true), "15233354720134.98");
}

// Past the currency range, and for a value without a decimal, the sum goes
// on as a binary sum instead of wrapping around or stopping.
TEST(MoneySum, LeavesTheDecimalsOnlyWhereTheyCannotHold) {
  kv::MoneySum large;
  large.Add(922337203685477.0);
  large.Add(922337203685477.0);
  EXPECT_EQ(large.Value(), 2 * 922337203685477.0);

  kv::MoneySum merged;
  merged.Add(900000000000000.0);
  kv::MoneySum other;
  other.Add(900000000000000.0);
  merged.Add(other);
  EXPECT_EQ(merged.Value(), 1800000000000000.0);

  kv::MoneySum infinite;
  infinite.Add(1.5);
  infinite.Add(std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isinf(infinite.Value()));
}

// A worked-out amount is the exact product rounded once to four decimals,
// a half away from zero, whatever binary value the factors' product has:
// 0.3333 × 1.5 (0.49995) is 0.5 and its negative -0.5.
TEST(MoneyProduct, RoundsTheExactProductOnceAHalfAwayFromZero) {
  const struct {
    double a, b;
    const char* amount;  // with four decimals, trailing zeros dropped
  } cases[] = {
      {0.3333, 1.5, "0.5"},
      {0.3333, -1.5, "-0.5"},
      {-0.3333, 1.5, "-0.5"},
      {0.0001, 0.5, "0.0001"},        // 0.00005
      {0.0003, 0.5, "0.0002"},        // 0.00015
      {0.3333, 3, "0.9999"},
      {1.125, 3, "3.375"},
      {0.0035, 3, "0.0105"},
      {2.675, 1, "2.675"},            // no double holds 2.675 exactly
      {0.1, 3, "0.3"},                // the binary product is 0.30000000000000004
      {1098898901.1, 17, "18681281318.7"},
      {0.3333, 0, "0"},
      {0.33335, 1, "0.3334"},         // a factor counts as the amount it stands for
  };
  for (const auto& c : cases) {
    const double amount = kv::MoneyProduct(c.a, c.b);
    EXPECT_EQ(FormatNumber(amount, 4, 1, true), c.amount) << c.a << " x " << c.b;
    EXPECT_EQ(amount, kv::MoneyProduct(c.b, c.a)) << "either order";
  }
  // Beyond the currency range the binary product stands.
  EXPECT_EQ(kv::MoneyProduct(1e15, 1e10), 1e25);
}

}  // namespace
