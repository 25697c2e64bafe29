/*
 * Converts between text and numbers without depending on the process locale. The readers ignore
 * commas but differ in strictness: some stop at the first foreign character, others refuse the
 * whole text, and one clamps to the 32-bit range. The printers check the pattern before it reaches
 * snprintf, since a conversion that does not match its argument is undefined behaviour. The last
 * functions bring typed characters to the half-width forms that number fields use.
 */
#include "EditNumbers.h"

#include "GeneralSettings.h"

#include <QByteArray>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

namespace {

// The "C" locale for number conversions, made once.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text as ASCII with every ',' dropped; characters beyond ASCII become
// '\x01' so that they never read as part of a number.
std::string AsciiWithoutCommas(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) {
    if (c == QChar(u',')) continue;
    out.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x01');
  }
  return out;
}


std::optional<double> ToDouble(const std::string& number) {
  // Callers pass just the piece DecimalLength measured, so words such as "inf" never get here.
  // Overflow still can: "1e999" becomes infinity and is refused.
  const double v = strtod_l(number.c_str(), nullptr, CLocale());
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// Prints one value with a checked pattern in the "C" locale, into a string
// of the size the result needs.
template <class T>
std::optional<QString> PrintOne(const QString& pattern, T value) {
  const QByteArray fmt = pattern.toUtf8();
  // uselocale switches the calling thread alone, so other threads keep their locale; the previous
  // one is put back below.
  const locale_t previous = uselocale(CLocale());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  // The first call writes nothing and measures the result; the buffer then gets one more byte for
  // the terminating zero.
  const int needed = std::snprintf(nullptr, 0, fmt.constData(), value);
  std::optional<QString> result;
  if (needed >= 0) {
    std::vector<char> buf(static_cast<std::size_t>(needed) + 1);
    if (std::snprintf(buf.data(), buf.size(), fmt.constData(), value) == needed)
      result = QString::fromUtf8(buf.data(), needed);
  }
#pragma GCC diagnostic pop
  uselocale(previous);
  return result;
}

}  // namespace

// Returns the length of the decimal number that begins at start, or 0 when there is none. Digits
// are counted on both sides of the point, so ".5" and "5." are numbers while "." and "+" are not.
std::size_t DecimalLength(std::string_view s, std::size_t start) {
  std::size_t i = start;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // The exponent counts only when a digit follows it: "12e+" has length 2, "1.5e+3" length 6.
    if (j < s.size() && IsDigit(s[j])) {
      while (j < s.size() && IsDigit(s[j])) ++j;
      i = j;
    }
  }
  return i - start;
}

std::optional<double> ReadDisplayReal(const QString& text) {
  // Empty and overlong texts give no value, whereas a text that merely lacks a leading number
  // reads as 0: "12kg" gives 12, "abc" gives 0.
  if (text.isEmpty() || text.size() >= 65) return std::nullopt;
  const std::string s = AsciiWithoutCommas(text);
  std::size_t start = 0;
  while (start < s.size() && IsSpace(s[start])) ++start;
  const std::size_t len = DecimalLength(s, start);
  if (len == 0) return 0.0;
  return ToDouble(s.substr(start, len));
}

std::optional<std::int32_t> ReadDisplayInt(const QString& text) {
  if (text.isEmpty() || text.size() > 32) return std::nullopt;
  bool negative = false;
  std::int64_t value = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QChar(u',')) continue;
    // The minus must be the very first character, so ",-5" is refused, as are a plus sign and
    // blanks. A lone "-" reads as 0.
    if (c == QChar(u'-') && i == 0) {
      negative = true;
      continue;
    }
    if (c < QChar(u'0') || c > QChar(u'9')) return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
    // One more than the maximum is let through here because "-2147483648" needs it; the check
    // after the sign is applied refuses the positive 2147483648. Testing at each digit also keeps
    // the 64-bit value from overflowing.
    if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ReadIntValue(const QString& text) {
  const std::string s = AsciiWithoutCommas(text);
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t firstDigit = i;
  std::int64_t value = 0;
  bool beyond = false;
  for (; i < s.size() && IsDigit(s[i]); ++i) {
    // Past 2^32 the value stops growing, so it cannot overflow, but the loop runs on to find any
    // foreign character behind the digits. "99999999999" ends as 2147483647, and with a minus as
    // -2147483648.
    if (!beyond) value = value * 10 + (s[i] - '0');
    if (value > std::int64_t(1) << 32) beyond = true;
  }
  // The whole text must be used up, so even a trailing blank, as in "12 ", gives no value.
  if (i == firstDigit || i != s.size()) return std::nullopt;
  if (negative) value = -value;
  if (beyond || value > std::numeric_limits<std::int32_t>::max())
    return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::optional<double> ReadRealValue(const QString& text) {
  const std::string s = AsciiWithoutCommas(text);
  std::size_t start = 0;
  while (start < s.size() && IsSpace(s[start])) ++start;
  const std::size_t len = DecimalLength(s, start);
  if (len == 0 || start + len != s.size()) return std::nullopt;
  return ToDouble(s.substr(start, len));
}

// Accepts a pattern with exactly one conversion, since the printers pass exactly one argument.
// "%%" is not counted; "%s", "%*d" and "%lld" are invalid, because only one 'l' is skipped and the
// next character must be a listed letter.
PrintfKind PrintfPatternKind(const QString& pattern) {
  PrintfKind kind = PrintfKind::Invalid;
  int conversions = 0;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != QChar(u'%')) continue;
    ++i;
    if (i < pattern.size() && pattern[i] == QChar(u'%')) continue;
    while (i < pattern.size() && QStringLiteral("-+ #0").contains(pattern[i])) ++i;
    while (i < pattern.size() && pattern[i].isDigit() && pattern[i].unicode() < 0x80) ++i;
    if (i < pattern.size() && pattern[i] == QChar(u'.')) {
      ++i;
      while (i < pattern.size() && pattern[i].isDigit() && pattern[i].unicode() < 0x80) ++i;
    }
    if (i < pattern.size() && pattern[i] == QChar(u'l')) ++i;
    if (i >= pattern.size()) return PrintfKind::Invalid;
    const QChar conversion = pattern[i];
    if (QStringLiteral("feEgGFa").contains(conversion))
      kind = PrintfKind::Real;
    else if (QStringLiteral("diuxXo").contains(conversion))
      kind = PrintfKind::Integer;
    else
      return PrintfKind::Invalid;
    ++conversions;
  }
  return conversions == 1 ? kind : PrintfKind::Invalid;
}

std::optional<QString> PrintfReal(const QString& pattern, double value) {
  if (PrintfPatternKind(pattern) != PrintfKind::Real) return std::nullopt;
  return PrintOne(pattern, value);
}

std::optional<QString> PrintfInt(const QString& pattern, std::int32_t value) {
  if (PrintfPatternKind(pattern) != PrintfKind::Integer) return std::nullopt;
  // The one conversion: the first '%' that does not start "%%".
  qsizetype conversion = -1;
  for (qsizetype i = 0; i < pattern.size() && conversion < 0; ++i) {
    if (pattern[i] != QChar(u'%')) continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == QChar(u'%')) {
      ++i;
      continue;
    }
    // This search needs no end check: PrintfPatternKind has already found an integer conversion
    // here.
    qsizetype j = i + 1;
    while (!QStringLiteral("diuxXo").contains(pattern[j])) ++j;
    conversion = j;
  }
  // The argument is always passed as a long (the conversion gets an 'l');
  // the unsigned conversions take the value's 32-bit unsigned form.
  QString longPattern = pattern;
  // "%5d" becomes "%5ld". The insertion shifts the letter, so the test below looks it up in the
  // unchanged pattern.
  if (longPattern[conversion - 1] != QChar(u'l')) longPattern.insert(conversion, QChar(u'l'));
  if (QStringLiteral("uxXo").contains(pattern[conversion]))
    return PrintOne(longPattern, static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
  return PrintOne(longPattern, static_cast<long>(value));
}

QChar NumberBoxChar(QChar c) {
  if (c.unicode() < 0xFF01) return c;
  const QString half = ToHalfWidth(QString(c));
  // The converted form is taken only when it is a single character from this list; otherwise the
  // typed one stays.
  const bool figure = half.size() == 1 && QStringView(u"0123456789-,.").contains(half.front());
  return figure ? half.front() : c;
}

QChar DigitCodeChar(QChar c) {
  static constexpr char16_t kDashes[] = {u'\u30FC', u'\uFF70', u'\u2010', u'\u2011', u'\u2012', u'\u2013',
                                         u'\u2014', u'\u2015', u'\u2212', u'\uFE63', u'\uFF0D'};
  // Most of these dashes lie below U+FF01, where NumberBoxChar would return them unchanged, so
  // they are matched first. The long vowel mark U+30FC thus becomes "-".
  for (char16_t dash : kDashes)
    if (c.unicode() == dash) return QChar(u'-');
  return NumberBoxChar(c);
}

QString NumberBoxText(const QString& text) {
  QString out = text;
  // Replacing one character by one keeps the length, so positions in the text stay valid.
  for (QChar& c : out) c = NumberBoxChar(c);
  return out;
}

}  // namespace kv
