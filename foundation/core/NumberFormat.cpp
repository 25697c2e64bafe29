#include "NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>

#include "UnsetMarkers.h"

namespace kv {

bool NumberText::assign(std::string_view text) {
  if (text.size() > kCapacity) {
    size_ = 0;
    data_[0] = '\0';
    return false;
  }
  if (!text.empty()) std::memcpy(data_, text.data(), text.size());
  size_ = static_cast<std::uint16_t>(text.size());
  data_[size_] = '\0';
  return true;
}

void PrintTo(const NumberText& text, std::ostream* os) { *os << '"' << text.view() << '"'; }

}  // namespace kv

namespace {

// Room for any finite double in fixed notation with up to kMaxDecimals
// decimals: sign, 309 integer digits, '.', decimals.
constexpr std::size_t kFixedRoom = 1 + 309 + 1 + kv::kMaxDecimals + 8;

// The value rounded to six decimals, as the decisions of the rounding types
// see it: its integer part (read back as a double, so "-0" stays -0.0),
// its first decimal digit and whether any of the six decimals is not 0.
struct SixDecimals {
  double integerPart = 0;
  int firstDecimal = 0;
  bool hasFraction = false;
};

bool ReadSixDecimals(double value, SixDecimals& out) {
  char buf[kFixedRoom];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (r.ec != std::errc()) return false;
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || text.size() != dot + 7) return false;
  const auto p = std::from_chars(text.data(), text.data() + dot, out.integerPart);
  if (p.ec != std::errc()) return false;
  out.firstDecimal = text[dot + 1] - '0';
  out.hasFraction = text.find_first_not_of('0', dot + 1) != std::string_view::npos;
  return true;
}

double PowerOfTen(int exponent) {
  double scale = 1.0;
  for (int i = 0; i < exponent; ++i) scale *= 10.0;  // exact up to 10^22
  return scale;
}

// Trailing '0's go, scanning back to the second character, then a '.' left
// at the end. Texts without a '.' ("inf", "nan") are left alone.
std::string_view StripZeros(std::string_view text) {
  if (text.find('.') == std::string_view::npos) return text;
  while (text.size() > 1 && text.back() == '0') text.remove_suffix(1);
  if (!text.empty() && (text.back() < '0' || text.back() > '9')) text.remove_suffix(1);
  return text;
}

}  // namespace

double RoundByType(double value, int type) {
  if (type < 0 || type > 2 || !std::isfinite(value)) return value;
  SixDecimals six;
  if (!ReadSixDecimals(value, six)) return value;
  const bool negative = std::signbit(six.integerPart) || value < 0;
  switch (type) {
    case 0:
      // Up only when the six-decimal text shows a fraction: 110 * 1.1 is
      // 121.00000000000001 in binary and must stay 121.
      if (!negative && six.hasFraction) return six.integerPart + 1.0;
      return six.integerPart;
    case 1:
      return six.integerPart;
    default:
      if (six.firstDecimal >= 5) return negative ? six.integerPart - 1.0 : six.integerPart + 1.0;
      return six.integerPart;
  }
}

kv::NumberText FormatNumber(double value, int precision, int type, bool strip) {
  kv::NumberText out;
  if (kv::IsUnsetDouble(value)) return out;
  precision = std::clamp(precision, 0, kv::kMaxDecimals);
  char buf[kFixedRoom];

  if (precision == 0) {
    const double rounded = RoundByType(value, type);
    std::to_chars_result r;
    if (std::isfinite(rounded) && std::fabs(rounded) < 9223372036854775808.0) {
      r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(rounded));
    } else {
      // Beyond 64 bits every double is a whole number already.
      r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 0);
    }
    if (r.ec == std::errc()) out.assign(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    return out;
  }

  const double scale = PowerOfTen(precision);
  const double scaled = value * scale;
  // A value so large that scaling overflows has no decimals to round.
  const double shown = std::isfinite(scaled) ? RoundByType(scaled, type) / scale : value;
  const auto r = std::to_chars(buf, buf + sizeof buf, shown, std::chars_format::fixed, precision);
  if (r.ec != std::errc()) return out;
  std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  if (strip) text = StripZeros(text);
  out.assign(text);
  return out;
}

kv::NumberText AddThousandsSeparators(std::string_view source) {
  kv::NumberText out;
  const std::size_t dot = source.find('.');
  const std::string_view integer = source.substr(0, dot);
  const std::string_view decimals =
      dot == std::string_view::npos ? std::string_view() : source.substr(dot);
  const std::size_t n = integer.size();
  if (n + n / 3 + decimals.size() > kv::NumberText::kCapacity) return out;

  char buf[kv::NumberText::kCapacity + 1];
  std::size_t len = 0;
  for (std::size_t i = 0; i < n; ++i) {
    buf[len++] = integer[i];
    const std::size_t following = n - 1 - i;
    if (following >= 3 && following % 3 == 0 && integer[i] != '-') buf[len++] = ',';
  }
  for (char c : decimals) buf[len++] = c;
  out.assign(std::string_view(buf, len));
  return out;
}

kv::NumberText FormatIntWithSeparators(std::int32_t value) {
  if (kv::IsUnsetInt(value)) return {};
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return AddThousandsSeparators(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}
