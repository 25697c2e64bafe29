#include "MoneyAmount.h"

#include "AccessDialect.h"

namespace kv {

std::optional<std::int64_t> MoneyUnits(double value) { return dialect::MoneyUnits(value); }

double MoneyDouble(std::int64_t units) { return dialect::MoneyDouble(units); }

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
