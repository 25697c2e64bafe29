#pragma once

// Number to text for everything the windows show: amounts, prices, rates and
// quantities. The grid and the edit boxes call these for every cell and
// every keystroke, so results come back by value in a fixed buffer (no heap,
// nothing shared between calls), and the output never depends on the
// process locale: the decimal point is always '.', the separator ','.
//
// Rounding types:
//   0  round up      ("切り上げ"): a fraction moves a value >= 0 up; a
//                    negative value is cut toward zero
//   1  cut          ("切捨て"):   toward zero
//   2  round half   ("四捨五入"): first dropped digit 5-9 away from zero,
//                    else cut
//   any other        no rounding of our own: to nearest, a half away from
//                    zero; with no decimals, cut
// Every type works on the decimal a double stands for, its shortest text that
// reads back as the same double (a stored 1098898901.1 is 1098898901.1,
// whatever its binary form times 100 comes to), never on a binary product.
// Types 0, 1 and 2 decide on that decimal rounded half up to six more
// decimals than asked, or to 15 significant digits where that is fewer
// (never to fewer than one decimal more than asked), so that a computed value
// a hair off its decimal (0.1 * 3 is 0.30000000000000004, 2.34 * 100 is
// 233.99999999999997, 1098898901.1 * 17 is 18681281318.699997) counts as
// that decimal.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace kv {

// A short text of ASCII characters held in place. Every finite double
// formatted with up to kMaxDecimals decimals and thousands separators fits.
class NumberText {
 public:
  static constexpr std::size_t kCapacity = 445;

  NumberText() = default;

  // Replaces the text; false (and the text left empty) when it is longer
  // than kCapacity.
  bool assign(std::string_view text);

  std::string_view view() const { return std::string_view(data_, size_); }
  operator std::string_view() const { return view(); }
  const char* c_str() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  QString toQString() const { return QString::fromLatin1(data_, static_cast<qsizetype>(size_)); }

  friend bool operator==(const NumberText& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint16_t size_ = 0;
  char data_[kCapacity + 1] = {};
};

void PrintTo(const NumberText& text, std::ostream* os);

// Precisions above this are formatted with this many decimals; below 0, as 0.
inline constexpr int kMaxDecimals = 15;

}  // namespace kv

// The value rounded to an integer by the rounding type; any other type
// gives the value unchanged, and so does an infinity or NaN.
double RoundByType(double value, int type);

// The value with `precision` decimals, rounded by `type`. With strip,
// trailing zeros of the decimals go, and the '.' when nothing is left after
// it (12.50 -> 12.5, 3.00 -> 3). Precision 0 prints the rounded value as a
// whole number and never strips. The double unset marker gives "".
// A value that rounds to zero has no sign (-0.004 cut to two decimals is
// "0.00", stripped "0"). From 2^53 on, where every double is whole, the
// value is written exactly as it is. Infinities and NaN print as "inf",
// "-inf", "nan".
kv::NumberText FormatNumber(double value, int precision, int type, bool strip);

// The number FormatNumber(value, precision, type, strip) shows, as the
// double nearest to its text: the same decimal reading and rounding, so a
// figure added up as shown (a totals row, a share of the shown values) is
// exactly what the user adds up from the texts. 0.0035 cut to two decimals
// is 0, -1757.665 is -1757.66, 1098898901.1 stays itself. The unset marker,
// infinities and NaN come back unchanged; a value that rounds to zero is 0
// without a sign.
double ShownValue(double value, int precision, int type);

// The number text with a ',' between every three digits of its integer
// part; a leading '-' never gets one, the part from the first '.' on is kept
// as it stands ("-1234567.5" -> "-1,234,567.5"). A source whose result would
// not fit a NumberText gives "".
kv::NumberText AddThousandsSeparators(std::string_view source);

// The integer with separators ("-2,147,483,648"); the integer unset marker
// gives "".
kv::NumberText FormatIntWithSeparators(std::int32_t value);
