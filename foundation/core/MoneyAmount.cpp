#include "MoneyAmount.h"

#include "AccessDialect.h"

#include <cmath>

namespace kv {

namespace {

// Mostly a value is an amount's double already: whole ten-thousandths that
// give the value back (a division is rounded to the nearest double) are the
// amount its shortest text stands for, without the text, in the range where
// every amount of four decimals has a double of its own (below 2^39, beyond
// 0x1p52 ten-thousandths). Nothing for any other value.
std::optional<std::int64_t> ExactUnits(double value) {
  const double scaled = std::nearbyint(value * 10000);
  if (std::fabs(scaled) < 0x1p52 && scaled / 10000 == value) return static_cast<std::int64_t>(scaled);
  return std::nullopt;
}

// Up to 2^53 ten-thousandths, the quotient of two exact doubles is the
// double nearest to the amount, as reading its text gives it.
constexpr std::int64_t kExactDoubleUnits = std::int64_t{1} << 53;

}  // namespace

std::optional<std::int64_t> MoneyUnits(double value) {
  if (const std::optional<std::int64_t> units = ExactUnits(value)) return units;
  return dialect::MoneyUnits(value);
}

double MoneyDouble(std::int64_t units) {
  if (units <= kExactDoubleUnits && units >= -kExactDoubleUnits) return static_cast<double>(units) / 10000;
  return dialect::MoneyDouble(units);
}

double MoneyRounded(double value) {
  if (ExactUnits(value)) return value;
  const std::optional<std::int64_t> units = MoneyUnits(value);
  return units ? MoneyDouble(*units) : value;
}

double MoneyProduct(double a, double b) {
  const std::optional<std::int64_t> ua = MoneyUnits(a), ub = MoneyUnits(b);
  __int128 units = 0;
  if (ua && ub && dialect::MoneyProductStep(units, true, *ua) && dialect::MoneyProductStep(units, false, *ub))
    return MoneyDouble(static_cast<std::int64_t>(units));
  return MoneyRounded(a * b);
}

void MoneySum::Add(double amount) {
  binary_ += amount;
  if (!exact_) return;
  const auto units = MoneyUnits(amount);
  exact_ = units && !__builtin_add_overflow(units_, *units, &units_);
}

void MoneySum::Add(const MoneySum& other) {
  binary_ += other.binary_;
  exact_ = exact_ && other.exact_ && !__builtin_add_overflow(units_, other.units_, &units_);
}

double MoneySum::Value() const { return exact_ ? MoneyDouble(units_) : binary_; }

namespace {

MoneyFit FitOf(const dialect::RawValue& raw) {
  const dialect::Converted c = dialect::ToMoney(raw);
  if (c.kind != dialect::Converted::Kind::Error) return MoneyFit::Fits;
  return c.tooPrecise ? MoneyFit::TooPrecise : MoneyFit::OutOfRange;
}

}  // namespace

MoneyFit FitOfMoney(double value) {
  dialect::RawValue raw;
  raw.kind = dialect::RawValue::Kind::Real;
  raw.real = value;
  return FitOf(raw);
}

MoneyFit FitOfMoneyText(std::string_view decimal) {
  dialect::RawValue raw;
  raw.kind = dialect::RawValue::Kind::Text;
  raw.text = std::string(decimal);
  return FitOf(raw);
}

QString MoneyFitMessage(MoneyFit fit) {
  switch (fit) {
    case MoneyFit::OutOfRange:
      return QString::fromUtf8(dialect::kMoneyRangeMessage);
    case MoneyFit::TooPrecise:
      return QString::fromUtf8(dialect::kMoneyTooPreciseMessage);
    case MoneyFit::Fits:
      break;
  }
  return QString();
}

}  // namespace kv
