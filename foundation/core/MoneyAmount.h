#pragma once

// Currency amounts as whole ten-thousandths, the way the currency columns
// hold them: for adding amounts read from the database without the drift
// of binary fractions.

#include <cstdint>
#include <optional>

namespace kv {

// The amount a double stands for: its shortest text rounded half to even to
// four decimals. Nothing for an infinite or NaN value or one beyond the
// currency range.
std::optional<std::int64_t> MoneyUnits(double value);

// The double nearest to the amount.
double MoneyDouble(std::int64_t units);

}  // namespace kv
