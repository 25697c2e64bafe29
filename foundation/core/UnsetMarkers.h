#pragma once

// The values that stand for "no value" in number fields all over the
// program: a record field, a table cell or an edit box that holds one of
// them is empty and prints as the empty text.

#include <cstdint>
#include <limits>

namespace kv {

// A double without a value: the smallest positive normal double
// (2.2250738585072014e-308, bits 0x0010000000000000). Compared exactly.
inline constexpr double kUnsetDouble = std::numeric_limits<double>::min();

// A 32-bit integer without a value: bits 0x80000001 (-2147483647).
inline constexpr std::int32_t kUnsetInt = -0x7fffffff;

static_assert(kUnsetDouble == 2.2250738585072014e-308);
static_assert(static_cast<std::uint32_t>(kUnsetInt) == 0x80000001u);

constexpr bool IsUnsetDouble(double value) { return value == kUnsetDouble; }
constexpr bool IsUnsetInt(std::int32_t value) { return value == kUnsetInt; }

}  // namespace kv
