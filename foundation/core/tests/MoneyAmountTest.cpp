// Sums of amounts as decimals: what the totals rows and running totals add.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "AccessDialect.h"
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

// The amounts of doubles read without their texts are those the texts
// give: each value, each amount and each product of two values against the
// database's own reading of the decimal texts, bit for bit (a sign of 0
// included).
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::optional<std::int64_t> TextUnits(double value) { return kv::dialect::MoneyUnits(value); }

// The double of the amount the text of `value` stands for; the value itself
// when it is that double already (a 0 keeps its sign) or stands for none.
double TextRounded(double value) {
  const auto units = TextUnits(value);
  if (!units) return value;
  const double amount = kv::dialect::MoneyDouble(*units);
  return amount == value ? value : amount;
}

double TextProduct(double a, double b) {
  const auto ua = TextUnits(a), ub = TextUnits(b);
  __int128 units = 0;
  if (ua && ub && kv::dialect::MoneyProductStep(units, true, *ua) && kv::dialect::MoneyProductStep(units, false, *ub))
    return kv::dialect::MoneyDouble(static_cast<std::int64_t>(units));
  return TextRounded(a * b);
}

TEST(MoneyUnits, ReadWithoutTheirTextsAsTheTextsGiveThem) {
  std::vector<double> values = {
      0, -0.0, 0.0001, -0.0001, 0.00005, -0.00005, 0.00015, 0.00025, 0.33335, 0.3333, 0.4999, 0.49995,
      1.5, -1.5, 0.1, 0.2, 0.3, 2.675, 1.005, 10.75, 0.215, 8333, 1.0 / 3, 2.0 / 3, -2.0 / 3, 1e-300, -1e-300,
      5e-324, 1e-5, 333.3333, 1098898901.1, 549755813887.9999, 549755813888.0001, 450359962737.0495,
      450359962737.0496, 450359962737.0497, -450359962737.0496, 922337203685477.0, -922337203685477.0,
      922337203685477.5807, 922337203685478.0, 1e15, 1e16, 1e19, -1e19, 1e25, 0x1p52, 0x1p53,
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
      std::numeric_limits<double>::denorm_min()};
  const std::size_t awkward = values.size();
  // Amounts of four decimals and doubles near them, at every size.
  std::mt19937_64 random(20250301);
  for (int i = 0; i < 2000; ++i) {
    std::uint64_t bound = 10;
    for (int digits = static_cast<int>(random() % 18); digits > 0; --digits) bound *= 10;
    const auto units = static_cast<std::int64_t>(random() % bound);
    const double amount = static_cast<double>(i % 2 ? -units : units) / 10000;
    values.insert(values.end(), {amount, std::nextafter(amount, 0.0), std::nextafter(amount, 1e300),
                                 amount + 0.00005, amount * 1.5, amount / 7});
  }
  for (const double value : values) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << value);
    const auto units = kv::MoneyUnits(value);
    ASSERT_EQ(units, TextUnits(value));
    if (units) {
      EXPECT_TRUE(SameBits(kv::MoneyDouble(*units), kv::dialect::MoneyDouble(*units)));
    }
    EXPECT_TRUE(SameBits(kv::MoneyRounded(value), TextRounded(value)));
  }
  for (const std::int64_t units : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-1}, std::int64_t{1} << 53,
                                   -(std::int64_t{1} << 53), (std::int64_t{1} << 53) + 1, INT64_MAX, INT64_MIN})
    EXPECT_TRUE(SameBits(kv::MoneyDouble(units), kv::dialect::MoneyDouble(units))) << units;
  // Products: every pair of the awkward values, and pairs of the others.
  const auto expectSameProduct = [](double a, double b) {
    EXPECT_TRUE(SameBits(kv::MoneyProduct(a, b), TextProduct(a, b)))
        << std::hexfloat << a << " x " << b << ": " << kv::MoneyProduct(a, b) << " vs " << TextProduct(a, b);
  };
  for (std::size_t i = 0; i < awkward; ++i)
    for (std::size_t j = 0; j < awkward; ++j) expectSameProduct(values[i], values[j]);
  for (std::size_t i = awkward; i + 1 < values.size(); i += 2) expectSameProduct(values[i], values[i + 1]);
  for (std::size_t i = awkward; i < values.size(); ++i) expectSameProduct(values[i], values[i % awkward]);
}

}  // namespace
