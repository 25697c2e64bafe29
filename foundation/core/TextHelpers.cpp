/*
 * Turns date, list and number texts into values and back, and reads a text file up to its first
 * zero byte. The date functions go through ReadDate, so they accept the same spellings; the shift
 * then writes its result through FormatDate. The two number functions drop commas, parse with
 * std::from_chars, which ignores the locale, and pass the value on to the separator formatting. No
 * state is kept between calls, but a date without a year depends on the day the code runs.
 */
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "AnsiCodec.h"
#include "NumberFormat.h"
#include "UnsetMarkers.h"

namespace {

// Blanks and control characters, as the trimming of texts counts them.
bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

QStringView TrimBlanks(QStringView s) {
  while (!s.isEmpty() && IsBlank(s.front())) s = s.mid(1);
  while (!s.isEmpty() && IsBlank(s.back())) s.chop(1);
  return s;
}

bool IsAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// A run of ASCII digits of the given length range, as a number.
std::optional<int> ReadDigits(QStringView s, qsizetype minLen, qsizetype maxLen) {
  // Callers ask for at most four digits, so the int below cannot overflow; their minimum of 1
  // makes an empty part fail.
  if (s.size() < minLen || s.size() > maxLen) return std::nullopt;
  int value = 0;
  for (QChar c : s) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value;
}

std::optional<QDate> ReadDate(const QString& text) {
  const QStringView s = TrimBlanks(text);
  if (s.isEmpty()) return std::nullopt;
  const qsizetype first = s.indexOf(u'/');
  if (first < 0) return std::nullopt;
  const qsizetype second = s.indexOf(u'/', first + 1);
  std::optional<int> year, month, day;
  if (second < 0) {
    year = QDate::currentDate().year();
    month = ReadDigits(s.left(first), 1, 2);
    day = ReadDigits(s.mid(first + 1), 1, 2);
  } else {
    year = ReadDigits(s.left(first), 4, 4);
    month = ReadDigits(s.mid(first + 1, second - first - 1), 1, 2);
    // A third '/' ends up in this part and makes ReadDigits fail, so "2024/3/1/" is refused.
    day = ReadDigits(s.mid(second + 1), 1, 2);
  }
  if (!year || !month || !day || *year < 1) return std::nullopt;
  // Needs the year as well: "2/29" passes only while the current year is a leap year.
  if (!QDate::isValid(*year, *month, *day)) return std::nullopt;
  return QDate(*year, *month, *day);
}

void AppendNumber(QString& out, int value, int width) {
  // The width only pads and never cuts: month 12 with width 1 still gives "12".
  out += QString::number(value).rightJustified(width, u'0');
}

QString FormatDate(const QDate& date, const QString& format) {
  QString out;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n;) {
    const char16_t c = QChar::toLower(format[i].unicode());
    qsizetype run = 1;
    while (i + run < n && QChar::toLower(format[i + run].unicode()) == c) ++run;
    if (c == u'y') {
      // A run of y is used up whole, so "yyy" and "yyyyy" each give one four-digit year.
      if (run >= 3) AppendNumber(out, date.year(), 4);
      else AppendNumber(out, date.year() % 100, 2);
      i += run;
    } else if (c == u'm' || c == u'd') {
      const int value = c == u'm' ? date.month() : date.day();
      // Longer runs are taken two letters at a time: "mmm" in March gives "03" and then "3".
      const qsizetype used = std::min<qsizetype>(run, 2);
      AppendNumber(out, value, static_cast<int>(used));
      i += used;
    } else {
      out += format[i];
      ++i;
    }
  }
  return out;
}

// The longest number at the start of the text, the way the C library reads
// one (leading white space, sign, digits, '.', exponent), but always with '.'
// as the decimal point. No number gives 0; nullopt when it is out of range.
std::optional<double> ReadLeadingDouble(QStringView s) {
  while (!s.isEmpty() && s.front().isSpace()) s = s.mid(1);
  // std::from_chars takes '-' but no '+', so one plus is dropped here. It stays when another sign
  // follows; otherwise "+-5" would read as -5 instead of as no number.
  if (s.startsWith(u'+') && !s.mid(1).startsWith(u'-') && !s.mid(1).startsWith(u'+')) s = s.mid(1);
  const std::string bytes = s.toString().toStdString();
  double value = 0;
  const auto r = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  if (r.ec == std::errc::result_out_of_range) return std::nullopt;
  if (r.ec != std::errc()) return 0.0;
  return value;
}

}  // namespace

// Only a truly empty text skips ReadDate; one of blanks alone is trimmed to nothing there and
// fails.
bool IsValidDateText(const QString& text) { return text.isEmpty() || ReadDate(text).has_value(); }

bool ParseDateText(const QString& text, int& year, int& month, int& day) {
  const std::optional<QDate> date = ReadDate(text);
  if (!date) return false;
  year = date->year();
  month = date->month();
  day = date->day();
  return true;
}

bool ShiftDateText(QString& result, const QString& dateText, const QString& format, int days) {
  // Cleared before dateText is read, so the two must not be the same string.
  result.clear();
  if (dateText.isEmpty()) return true;
  std::optional<QDate> date = ReadDate(dateText);
  if (!date) return false;
  if (days != 0) *date = date->addDays(days);
  // QDate has no year 0: "0001/1/1" moved by -1 lands in year -1 and is refused here.
  if (!date->isValid() || date->year() < 1 || date->year() > 9999) return false;
  result = FormatDate(*date, format);
  return true;
}

bool SplitText(QStringList& pieces, const QString& text, const QString& separator) {
  pieces.clear();
  // An empty separator would match at the same place forever in the loop below.
  if (text.isEmpty() || separator.isEmpty()) return false;
  qsizetype from = 0;
  for (qsizetype at = text.indexOf(separator, from); at >= 0; at = text.indexOf(separator, from)) {
    pieces.append(text.mid(from, at - from));
    from = at + separator.size();
  }
  // With "," the text "a,,b, " gives "a", "" and "b"; the blank tail is dropped.
  const QStringView rest = TrimBlanks(QStringView(text).mid(from));
  if (!rest.isEmpty()) pieces.append(rest.toString());
  return true;
}

QString ReformatIntText(const QString& text) {
  // The length is taken before the commas go, so they count towards the 32.
  if (text.isEmpty() || text.size() > 32) return {};
  QString digits = text;
  digits.remove(u',');
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (!IsAsciiDigit(digits[i]) && !(i == 0 && digits[i] == u'-')) return {};
  }
  // At most 32 characters of digits and a sign: read as 64 bits would
  // overflow past 19 digits, so any such text is held at the 32-bit limit.
  const std::string bytes = digits.toStdString();
  long long value = 0;
  const auto r = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  const bool negative = !bytes.empty() && bytes[0] == '-';
  if (r.ec == std::errc::result_out_of_range) {
    // On overflow from_chars leaves value at 0, so the sign has to choose the limit.
    value = negative ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  } else if (r.ec != std::errc()) {
    value = 0;  // "" or a lone "-": no digits
  }
  // "-3000000000" becomes -2147483648 here, which makes the cast below lossless.
  value = std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max());
  return FormatIntWithSeparators(static_cast<std::int32_t>(value)).toQString();
}

QString ReformatDecimalText(const QString& text) {
  if (text.isEmpty() || text.size() > 64) return {};
  QString plain = text;
  plain.remove(u',');
  // Unlike in ReformatIntText, trailing text does no harm: "12abc" reads as 12.
  const std::optional<double> value = ReadLeadingDouble(plain);
  if (!value) return {};
  const kv::NumberText number = FormatNumber(*value, 2, 1, true);
  return AddThousandsSeparators(number).toQString();
}

bool ReadTextFileAnsi(const QString& path, QString& content) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // readAll returns whatever it got even after a failure, so only the error state tells a partial
  // read from a whole one.
  if (file.error() != QFileDevice::NoError) return false;
  std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  // Without a zero byte, find gives npos and substr keeps everything.
  view = view.substr(0, view.find('\0'));
  content = AnsiToWide(view);
  return true;
}
