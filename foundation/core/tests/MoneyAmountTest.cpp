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

}  // namespace
