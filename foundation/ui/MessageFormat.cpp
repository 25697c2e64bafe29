/*
 * Expands printf-style formats with typed values into a QString. One left-to-right scan copies
 * literal stretches, parses each placeholder into a Spec and hands it with the next value to the
 * integer, floating or text formatter, which all finish in the same padding step. A placeholder
 * that cannot be served is copied out as written, so a bad format never reads a value as the wrong
 * type. The length-limited entry point repeats the whole scan after shortening its longest text
 * value, until the result fits or the rounds run out.
 */
#include "MessageFormat.h"

#include <QDebug>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace kv {

namespace {

struct Spec {
  bool left = false;
  bool zero = false;
  bool plus = false;
  bool blank = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;  // none
  char conversion = 0;
};

void ReportMismatch(std::string_view format, std::string_view placeholder, const char* why) {
#ifndef NDEBUG
  qWarning().noquote() << "message format" << QString::fromUtf8(format.data(), qsizetype(format.size()))
                       << "placeholder" << QString::fromUtf8(placeholder.data(), qsizetype(placeholder.size()))
                       << why;
#else
  (void)format;
  (void)placeholder;
  (void)why;
#endif
}

// Width counts UTF-16 code units, not screen columns, and a body already wider is never cut.
QString Pad(QString body, const Spec& spec) {
  const qsizetype missing = spec.width - body.size();
  if (missing <= 0) return body;
  if (spec.left) return body + QString(missing, u' ');
  return QString(missing, u' ') + body;
}

// Sign, prefix and digits of a number, padded by the flags.
QString PadNumber(QString sign, QString digits, const Spec& spec, bool zeroPadAllowed) {
  const qsizetype missing = spec.width - (sign.size() + digits.size());
  // Zeros go between the sign or prefix and the digits: -42 with %05d gives "-0042". The '-' flag
  // overrides '0', and the padding then falls back to blanks.
  if (missing > 0 && spec.zero && !spec.left && zeroPadAllowed) return sign + QString(missing, u'0') + digits;
  return Pad(sign + digits, spec);
}

// A minus wins over the '+' flag, and '+' over the blank flag.
QString SignOf(bool negative, const Spec& spec) {
  if (negative) return QStringLiteral("-");
  if (spec.plus) return QStringLiteral("+");
  if (spec.blank) return QStringLiteral(" ");
  return QString();
}

QString FormatInteger(const MessageArg& arg, const Spec& spec) {
  const bool isSigned = arg.GetKind() == MessageArg::Kind::Signed;
  bool negative = false;
  std::uint64_t magnitude = 0;
  const char c = spec.conversion;
  if (c == 'd' || c == 'i') {
    if (isSigned && arg.Signed() < 0) {
      negative = true;
      // Negated as unsigned, because the smallest 64-bit value has no positive signed counterpart.
      magnitude = std::uint64_t(0) - std::uint64_t(arg.Signed());
    } else {
      magnitude = isSigned ? std::uint64_t(arg.Signed()) : arg.Unsigned();
    }
  } else {
    // Unsigned conversions: the two's complement of the value in its own width.
    magnitude = isSigned ? std::uint64_t(arg.Signed()) : arg.Unsigned();
    // Drops the sign extension: a 16-bit -1 prints as "ffff" with %x. The test keeps out a shift
    // by 64, which is undefined.
    if (arg.Bits() < 64) magnitude &= (std::uint64_t(1) << arg.Bits()) - 1;
  }
  const int base = (c == 'x' || c == 'X') ? 16 : c == 'o' ? 8 : 10;
  char buffer[72];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  (void)ec;
  QString digits = QString::fromLatin1(buffer, end - buffer);
  if (c == 'X') digits = digits.toUpper();
  if (spec.precision >= 0) {
    // As in C, a zero with precision 0 has no digits at all, leaving just a sign or padding.
    if (spec.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < spec.precision) digits.prepend(QString(spec.precision - digits.size(), u'0'));
  }
  QString prefix = (c == 'd' || c == 'i') ? SignOf(negative, spec) : QString();
  // Zero gets no prefix. An octal number already led by a zero from its precision gets no second
  // one.
  if (spec.alternate && magnitude != 0) {
    if (c == 'x') prefix = QStringLiteral("0x");
    if (c == 'X') prefix = QStringLiteral("0X");
    if (c == 'o' && !digits.startsWith(u'0')) digits.prepend(u'0');
  }
  // An explicit precision switches zero padding off: 7 with %05.2d gives "07" after three blanks.
  return PadNumber(prefix, digits, spec, spec.precision < 0);
}

QString FormatFloating(double value, const Spec& spec) {
  const char c = spec.conversion;
  const bool upper = c == 'F' || c == 'E' || c == 'G';
  // Read from the sign bit, so -0.0 keeps its minus, which a comparison with zero would miss.
  const bool negative = std::signbit(value);
  // The sign is split off so that zeros can follow it: -1.5 with %07.2f gives "-001.50".
  const double magnitude = std::fabs(value);
  QString digits;
  bool finite = std::isfinite(magnitude);
  if (!finite) {
    digits = std::isnan(magnitude) ? QStringLiteral("nan") : QStringLiteral("inf");
  } else {
    const int precision = spec.precision < 0 ? 6 : spec.precision;
    std::chars_format form = std::chars_format::fixed;
    if (c == 'e' || c == 'E') form = std::chars_format::scientific;
    if (c == 'g' || c == 'G') form = std::chars_format::general;
    // The widest fixed form of a double: 309 integer digits, the point and the
    // decimals asked for (held to a sane bound).
    std::string buffer(std::size_t(330 + std::min(precision, 400)), '\0');
    // A precision above 400 is held to 400 here as well, in step with the buffer: 309 digits, the
    // point and 400 decimals fit in its 730 characters.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, form,
                                   std::min(precision, 400));
    if (ec != std::errc()) return QString();
    digits = QString::fromLatin1(buffer.data(), end - buffer.data());
  }
  if (upper) digits = digits.toUpper();
  // "inf" and "nan" are padded with blanks even under the '0' flag.
  return PadNumber(SignOf(negative, spec), digits, spec, finite);
}

// Precision is the most code units taken from the text; the cut comes first, then the padding to
// width.
QString FormatText(const QString& text, const Spec& spec) {
  QString body = text;
  if (spec.precision >= 0 && body.size() > spec.precision) body = CutMessageText(body, spec.precision);
  return Pad(body, spec);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

QString CutMessageText(const QString& text, qsizetype most) {
  if (text.size() <= most) return text;
  qsizetype cut = most;
  // A cut right after a high surrogate would leave half a character, so it moves one unit back and
  // the result is one shorter.
  if (cut > 0 && QChar::isHighSurrogate(text.at(cut - 1).unicode())) --cut;
  return text.left(cut);
}

namespace {

// Keeps two cursors: literalStart marks text not yet copied out, and next the first value not yet
// used. Each handled placeholder must move literalStart past itself, or it would be written twice.
QString FormatValues(MessageFormat format, const MessageArg* first, const MessageArg* last) {
  const std::string_view f = format.View();
  QString out;
  const MessageArg* next = first;
  std::size_t literalStart = 0;
  auto flushLiteral = [&](std::size_t upTo) {
    if (upTo > literalStart) out += QString::fromUtf8(f.data() + literalStart, qsizetype(upTo - literalStart));
  };
  std::size_t i = 0;
  while (i < f.size()) {
    if (f[i] != '%') {
      ++i;
      continue;
    }
    flushLiteral(i);
    const std::size_t start = i;
    ++i;
    if (i < f.size() && f[i] == '%') {
      out += u'%';
      literalStart = ++i;
      continue;
    }
    Spec spec;
    // Flags may come in any order and repeat. A '0' here is a flag, so %08d has width 8.
    for (; i < f.size(); ++i) {
      const char c = f[i];
      if (c == '-') spec.left = true;
      else if (c == '0') spec.zero = true;
      else if (c == '+') spec.plus = true;
      else if (c == ' ') spec.blank = true;
      else if (c == '#') spec.alternate = true;
      else break;
    }
    bool unsupported = false;
    auto readNumber = [&](int& target) {
      long long value = 0;
      while (i < f.size() && IsDigit(f[i])) {
        // Held at 4096 on each digit, so a long run of digits can neither overflow nor ask for
        // huge padding.
        value = std::min<long long>(value * 10 + (f[i] - '0'), 4096);
        ++i;
      }
      target = int(value);
    };
    // The star is not skipped, so it becomes the conversion character: "%*d" is copied as "%*" and
    // the "d" follows as literal text. No value is used up.
    if (i < f.size() && f[i] == '*') unsupported = true;
    readNumber(spec.width);
    if (i < f.size() && f[i] == '.') {
      ++i;
      if (i < f.size() && f[i] == '*') unsupported = true;
      // With no digits after the point this stores 0, not -1, so "%.f" means no decimals.
      readNumber(spec.precision);
    }
    // Length modifiers have no effect: values carry their own type.
    while (i < f.size()) {
      if (f[i] == 'h' || f[i] == 'l' || f[i] == 'L' || f[i] == 'z' || f[i] == 'j' || f[i] == 't' || f[i] == 'w') {
        ++i;
      } else if (f.substr(i, 3) == "I64" || f.substr(i, 3) == "I32") {
        i += 3;
      } else {
        break;
      }
    }
    if (i >= f.size()) {
      // A lone '%' at the end stays as it is.
      literalStart = start;
      break;
    }
    spec.conversion = f[i++];
    const std::string_view placeholder = f.substr(start, i - start);
    literalStart = i;

    enum class Wants { Text, Integer, Number, Char, Nothing };
    Wants wants = Wants::Nothing;
    switch (spec.conversion) {
      case 's': case 'S': wants = Wants::Text; break;
      case 'd': case 'i': case 'u': case 'x': case 'X': case 'o': wants = Wants::Integer; break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': wants = Wants::Number; break;
      case 'c': case 'C': wants = Wants::Char; break;
      default: break;
    }
    auto keep = [&](const char* why) {
      out += QString::fromUtf8(placeholder.data(), qsizetype(placeholder.size()));
      ReportMismatch(f, placeholder, why);
    };
    // Tested before a value is taken, so an unsupported placeholder leaves the next value for the
    // placeholder after it.
    if (unsupported || wants == Wants::Nothing) {
      keep("is not supported");
      continue;
    }
    if (next == last) {
      keep("has no value");
      continue;
    }
    // The value counts as used even if its kind turns out wrong, which keeps later placeholders
    // paired with their own values.
    const MessageArg& arg = *next++;
    const auto kind = arg.GetKind();
    const bool integer = kind == MessageArg::Kind::Signed || kind == MessageArg::Kind::Unsigned;
    switch (wants) {
      case Wants::Text:
        if (kind != MessageArg::Kind::Text) keep("takes a text");
        else out += FormatText(arg.Text(), spec);
        break;
      case Wants::Integer:
        if (!integer) keep("takes an integer");
        else out += FormatInteger(arg, spec);
        break;
      case Wants::Number:
        if (kind == MessageArg::Kind::Text) keep("takes a number");
        else if (kind == MessageArg::Kind::Floating) out += FormatFloating(arg.Floating(), spec);
        else if (kind == MessageArg::Kind::Signed) out += FormatFloating(double(arg.Signed()), spec);
        else out += FormatFloating(double(arg.Unsigned()), spec);
        break;
      case Wants::Char: {
        // A negative code becomes a huge unsigned number and fails the range test below, as
        // surrogates and zero do.
        const std::uint64_t code = kind == MessageArg::Kind::Signed ? std::uint64_t(arg.Signed()) : arg.Unsigned();
        if (!integer || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
          keep("takes a character code");
        } else {
          const char32_t ch = char32_t(code);
          out += Pad(QString::fromUcs4(&ch, 1), spec);
        }
        break;
      }
      case Wants::Nothing:
        break;
    }
  }
  // Copies what follows the last placeholder, including an unfinished one at the end of the
  // format.
  flushLiteral(f.size());
  if (next != last) ReportMismatch(f, {}, "has more values than placeholders");
  return out;
}

}  // namespace

QString FormatMessageTextUncut(MessageFormat format, std::initializer_list<MessageArg> args) {
  return FormatValues(format, args.begin(), args.end());
}

QString ElideMessageValue(const QString& text, qsizetype most) {
  if (text.size() <= most) return text;
  const qsizetype room = std::max<qsizetype>(most - 1, 0);
  // The start gets the odd unit: with most = 10, nine units remain beside the "…", five from the
  // start and four from the end.
  qsizetype head = room - room / 2;
  qsizetype tail = room / 2;
  if (head > 0 && QChar::isHighSurrogate(text.at(head - 1).unicode())) --head;
  // Here the first unit kept of the end would be the second half of a pair, so it is dropped.
  if (tail > 0 && QChar::isLowSurrogate(text.at(text.size() - tail).unicode())) --tail;
  return text.left(head) + QChar(0x2026) + text.right(tail);
}

QString FormatMessageText(MessageFormat format, std::initializer_list<MessageArg> args) {
  // Copied because the elements of an initializer_list are const and the loop replaces values.
  std::vector<MessageArg> values(args);
  QString text = FormatValues(format, values.data(), values.data() + values.size());
  // Too long a text loses the middle of its longest values, not its end: a
  // question keeps the words that ask it.
  for (std::size_t round = 0; text.size() > kMaxMessageLength && round < values.size(); ++round) {
    // Numbers count as length 0, so a text is picked whenever a non-empty one exists.
    auto longest = std::max_element(values.begin(), values.end(), [](const MessageArg& a, const MessageArg& b) {
      const auto size = [](const MessageArg& v) { return v.GetKind() == MessageArg::Kind::Text ? v.Text().size() : 0; };
      return size(a) < size(b);
    });
    // Stops when no text of two or more units is left to shorten.
    if (longest == values.end() || longest->GetKind() != MessageArg::Kind::Text || longest->Text().size() < 2) break;
    // A result of 600 units is 89 over; a longest value of 200 units is then cut to 111.
    const qsizetype over = text.size() - kMaxMessageLength;
    *longest = MessageArg(ElideMessageValue(longest->Text(), std::max<qsizetype>(longest->Text().size() - over, 1)));
    // Formatted anew from the values, since widths, precisions and repeated texts can make the
    // gain differ from the units removed.
    text = FormatValues(format, values.data(), values.data() + values.size());
  }
  // Catches what shortening could not fix, such as a format whose own words exceed the limit.
  return CutMessageText(text);
}

}  // namespace kv
