#include "MoneyAmount.h"

#include "AccessDialect.h"

namespace kv {

std::optional<std::int64_t> MoneyUnits(double value) { return dialect::MoneyUnits(value); }

double MoneyDouble(std::int64_t units) { return dialect::MoneyDouble(units); }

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
