#pragma once

// Currency amounts as whole ten-thousandths, the way the currency columns
// hold them: for adding amounts read from the database without the drift
// of binary fractions.

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kv {

// The amount a double stands for: its shortest text rounded half to even to
// four decimals. Nothing for an infinite or NaN value or one beyond the
// currency range. The double of an amount (most values) is read without
// its text, to the same amount.
std::optional<std::int64_t> MoneyUnits(double value);

// The double nearest to the amount (without a text up to 2^53
// ten-thousandths, to the same double).
double MoneyDouble(std::int64_t units);

// The double of the amount `value` stands for (MoneyDouble(MoneyUnits(value))):
// a sum of amounts added as binary doubles, which can land a hair beside its
// amount, as the currency columns hold it. The value itself when it stands
// for no amount (infinite, NaN, beyond the currency range).
double MoneyRounded(double value);

// A worked-out amount, such as 原価 × 出庫数: the product of the amounts
// (or quantities) the two doubles stand for, worked out exactly and rounded
// once to the currency's four decimals, a half away from zero, as the
// database's sums of products round each product (dialect::MoneyProductStep):
// 0.3333 × 1.5 is 0.5, never 0.49995 nor 0.4999. The binary product rounded
// so when a factor stands for no amount or the product leaves the currency
// range.
double MoneyProduct(double a, double b);

// A sum of amounts as decimals: each amount added as MoneyUnits reads it,
// so that 1,098,898,901.1 and 0.2 make 1,098,898,901.3 and not the binary
// sum a hair below it, which a cut to two decimals would show one cent
// short. A sum that leaves the currency range, or an amount without a
// decimal (infinite, NaN), goes on as a sum of doubles.
class MoneySum {
 public:
  void Add(double amount);
  void Add(const MoneySum& other);
  double Value() const;

 private:
  std::int64_t units_ = 0;
  double binary_ = 0;
  bool exact_ = true;
};

// Whether a currency column holds a value as it stands: whole amounts up to
// ±922,337,203,685,477, amounts with decimals only as far as the stored
// double reads back as the same amount (every amount of four decimals below
// 549,755,813,888; above it fewer and fewer of them).
// A decimal text (sign, digits, point, exponent) is judged as it is
// written; a double by the amount it stands for, which may already have lost
// a decimal the text had (above 549,755,813,888). A text that is no number
// reads as out of range.
enum class MoneyFit { Fits, OutOfRange, TooPrecise };
MoneyFit FitOfMoney(double value);
MoneyFit FitOfMoneyText(std::string_view decimal);
// What is wrong with a value that does not fit, in the user's words, as the
// database's refusal says it; empty for Fits.
QString MoneyFitMessage(MoneyFit fit);

}  // namespace kv
