#include "MoneyAmount.h"

#include "AccessDialect.h"

namespace kv {

std::optional<std::int64_t> MoneyUnits(double value) { return dialect::MoneyUnits(value); }

double MoneyDouble(std::int64_t units) { return dialect::MoneyDouble(units); }

}  // namespace kv
