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

// The decimal a double stands for: its shortest text that reads back as the
// same double, as significant digits (no leading or trailing zeros; none for
// zero) and the place of the decimal point: the value is 0.d1d2...dn times
// 10^point. Texts typed or stored with up to 15 significant digits come back
// exactly as they were written.
struct Decimal {
  bool negative = false;
  int count = 0;
  int point = 0;
  char digits[24] = {};
};

bool ReadDecimal(double value, Decimal& out) {
  if (!std::isfinite(value)) return false;
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  if (r.ec != std::errc()) return false;
  const char* p = buf;
  out = Decimal();
  if (*p == '-') {
    out.negative = true;
    ++p;
  }
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p != '.') out.digits[out.count++] = *p;
  int exponent = 0;
  if (p < r.ptr) {
    ++p;
    if (p < r.ptr && *p == '+') ++p;
    std::from_chars(p, r.ptr, exponent);
  }
  out.point = exponent + 1;
  while (out.count > 0 && out.digits[out.count - 1] == '0') --out.count;
  if (out.count == 0) out.point = 0;
  return true;
}

// What lies below the last kept decimal when a decimal keeps `decimals`
// decimals: its first digit and whether anything at all.
struct Dropped {
  int keep = 0;  // significant digits that stay
  int first = 0;
  bool any = false;
};

Dropped DroppedAt(const Decimal& d, int decimals) {
  Dropped out;
  out.keep = d.point + decimals;
  if (out.keep >= d.count) {
    out.keep = d.count;
    return out;
  }
  out.any = true;  // the last digit is never 0
  if (out.keep >= 0) out.first = d.digits[out.keep] - '0';
  out.keep = std::max(out.keep, 0);
  return out;
}

// The decimal with `decimals` decimals, a dropped part moving it one unit
// away from zero when `up`. The result has no trailing zeros again.
void Shorten(Decimal& d, int decimals, const Dropped& dropped, bool up) {
  d.count = dropped.keep;
  if (up) {
    int i = d.count;
    if (i == 0) {
      // Nothing kept: the result is one unit of the last decimal.
      d.digits[0] = '1';
      d.count = 1;
      d.point = 1 - decimals;
      return;
    }
    // The kept digits end at the last decimal (the dropped ones lay below it).
    while (i > 0 && d.digits[i - 1] == '9') --i;
    if (i == 0) {
      d.digits[0] = '1';
      d.count = 1;
      ++d.point;
    } else {
      ++d.digits[i - 1];
      d.count = i;
    }
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) {
    d.point = 0;
    d.negative = false;  // a zero has no sign
  }
}

bool MovesAwayFromZero(const Decimal& d, const Dropped& dropped, int type) {
  switch (type) {
    case 0: return !d.negative && dropped.any;
    case 1: return false;
    default: return dropped.first >= 5;
  }
}

// Every decimal of up to this many significant digits reads back from the
// nearest double as written; digits beyond it in a shortest text are the
// binary error of a computed value.
constexpr int kExactDigits = 15;

// The decimal rounded to `decimals` decimals by the rounding type. Types 0,
// 1 and 2 first take the value rounded half up to six more decimals, or to
// 15 significant digits where that is fewer (but always to one decimal more
// than asked), so that the error of a computed value (0.1 * 3 is
// 0.30000000000000004, 1098898901.1 * 17 is 18681281318.699997) does not
// count as a fraction nor as a missing one. Any other type rounds to
// nearest, a half away from zero, except at no decimals, where it cuts.
void RoundDecimal(Decimal& d, int decimals, int type) {
  if (type >= 0 && type <= 2) {
    const int fine = std::max(decimals + 1, std::min(decimals + 6, kExactDigits - d.point));
    const Dropped dropped = DroppedAt(d, fine);
    Shorten(d, fine, dropped, dropped.first >= 5);
  } else if (decimals == 0) {
    type = 1;
  }
  const Dropped dropped = DroppedAt(d, decimals);
  Shorten(d, decimals, dropped, MovesAwayFromZero(d, dropped, type));
}

// From 2^53 on every double is a whole number.
constexpr double kWholeFrom = 9007199254740992.0;

// Room for any finite double in fixed notation with up to kMaxDecimals
// decimals: sign, 309 integer digits, '.', decimals.
constexpr std::size_t kFixedRoom = 1 + 309 + 1 + kv::kMaxDecimals + 8;

// The decimal in fixed notation with exactly `decimals` decimals.
std::string_view WriteFixed(const Decimal& d, int decimals, char (&buf)[kFixedRoom]) {
  std::size_t len = 0;
  if (d.negative) buf[len++] = '-';
  const auto digitAt = [&d](int place) {  // place 0 is the first digit
    return place >= 0 && place < d.count ? d.digits[place] : '0';
  };
  if (d.point <= 0) {
    buf[len++] = '0';
  } else {
    for (int i = 0; i < d.point; ++i) buf[len++] = digitAt(i);
  }
  if (decimals > 0) {
    buf[len++] = '.';
    for (int i = 0; i < decimals; ++i) buf[len++] = digitAt(d.point + i);
  }
  return std::string_view(buf, len);
}

// Trailing '0's go, scanning back to the second character, then a '.' left
// at the end.
std::string_view StripZeros(std::string_view text) {
  if (text.find('.') == std::string_view::npos) return text;
  while (text.size() > 1 && text.back() == '0') text.remove_suffix(1);
  if (!text.empty() && (text.back() < '0' || text.back() > '9')) text.remove_suffix(1);
  return text;
}

}  // namespace

double RoundByType(double value, int type) {
  if (type < 0 || type > 2) return value;
  Decimal d;
  if (!ReadDecimal(value, d)) return value;
  RoundDecimal(d, 0, type);
  char buf[kFixedRoom];
  const std::string_view text = WriteFixed(d, 0, buf);
  double rounded = 0;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return rounded;
}

namespace {

// The text FormatNumber writes before stripping, for a set value:
// `precision` decimals (already clamped), and whether it is a number (not
// "inf", "-inf" or "nan"). Empty when the value cannot be written.
std::string_view RoundedText(double value, int precision, int type, char (&buf)[kFixedRoom], bool& number) {
  number = true;
  if (std::isfinite(value) && std::fabs(value) >= kWholeFrom) {
    // Nothing to round, and the shortest text may name another whole number
    // (1e64 for 64 nines typed in): the value is written as it is.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return {};
    return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
  }
  Decimal d;
  if (!ReadDecimal(value, d)) {
    // "inf", "-inf" or "nan": nothing to round.
    number = false;
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    if (r.ec != std::errc()) return {};
    return std::string_view(buf, static_cast<std::size_t>(r.ptr - buf));
  }
  RoundDecimal(d, precision, type);
  return WriteFixed(d, precision, buf);
}

// Powers of ten a value is scaled by to see whether it holds no more
// decimals than are shown.
constexpr double kTens[] = {1, 10, 100, 1000, 10000};

}  // namespace

kv::NumberText FormatNumber(double value, int precision, int type, bool strip) {
  kv::NumberText out;
  if (kv::IsUnsetDouble(value)) return out;
  precision = std::clamp(precision, 0, kv::kMaxDecimals);
  char buf[kFixedRoom];
  bool number = true;
  std::string_view text = RoundedText(value, precision, type, buf, number);
  if (number && strip && precision > 0) text = StripZeros(text);
  out.assign(text);
  return out;
}

double ShownValue(double value, int precision, int type) {
  if (kv::IsUnsetDouble(value) || !std::isfinite(value)) return value;
  precision = std::clamp(precision, 0, kv::kMaxDecimals);
  // Most figures hold no more decimals than are shown (whole quantities,
  // prices in cents): a value that is the nearest double of a decimal with
  // that many decimals, well inside the range where doubles lie far closer
  // together than its last decimal, reads and shows as that decimal.
  if (precision < static_cast<int>(std::size(kTens)) && std::fabs(value) < 0x1p31) {
    const double scale = kTens[precision];
    const double units = std::nearbyint(value * scale);
    if (units / scale == value) return value == 0 ? 0.0 : value;
  }
  char buf[kFixedRoom];
  bool number = true;
  const std::string_view text = RoundedText(value, precision, type, buf, number);
  double shown = value;
  if (number && !text.empty()) std::from_chars(text.data(), text.data() + text.size(), shown);
  return shown == 0 ? 0.0 : shown;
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
