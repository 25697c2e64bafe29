#include "FigureFit.h"

#include <algorithm>
#include <cmath>

namespace {

// Counts the ASCII digits from `at`; false when there are fewer than `least`
// or more than `most`.
bool TakeDigits(const QString& text, qsizetype& at, int least, int most) {
  int n = 0;
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
    ++at;
    ++n;
  }
  return n >= least && n <= most;
}

// "h:mm" or "h:mm:ss" from `at` to the end.
bool IsTimeFrom(const QString& text, qsizetype at) {
  if (!TakeDigits(text, at, 1, 2)) return false;
  for (int part = 0; part < 2 && at < text.size(); ++part) {
    if (text[at] != u':') return false;
    ++at;
    if (!TakeDigits(text, at, 2, 2)) return false;
  }
  return at == text.size() && text.contains(u':');
}

// "y/m/d" or "m/d" from `at`; `at` ends after it.
bool IsDateAt(const QString& text, qsizetype& at) {
  int parts = 0;
  for (;;) {
    if (!TakeDigits(text, at, 1, parts == 0 ? 4 : 2)) return false;
    ++parts;
    if (at >= text.size() || text[at] != u'/' || parts == 3) break;
    ++at;
  }
  return parts >= 2;
}

}  // namespace

bool kv::IsDateText(const QString& text) {
  if (IsTimeFrom(text, 0)) return true;
  qsizetype at = 0;
  if (!IsDateAt(text, at)) return false;
  if (at == text.size()) return true;
  return text[at] == u' ' && IsTimeFrom(text, at + 1);
}

bool kv::IsFigureText(const QString& text) {
  if (text.contains(u' ')) return IsDateText(text);
  bool digit = false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
      digit = true;
    } else if (u != u',' && u != u'.' && u != u'+' && u != u'-' && u != u'/' && u != u':') {
      return false;
    }
  }
  return digit;
}

QString kv::FitFigure(const QString& text, double room, const FigureWidthAt& widthAt,
                      double& scale) {
  scale = 1.0;
  if (text.isEmpty()) return text;
  const double full = widthAt(text, 1.0);
  if (full < room) return text;
  // Widths grow about in proportion to the size: start from the percentage
  // that the proportion gives and check each size as it is drawn.
  const bool date = IsDateText(text);
  const int least = date ? 1 : kMinFigurePercent;
  if (full > 0 && room > 0) {
    for (int percent = std::min(99, static_cast<int>(std::floor(100.0 * room / full)));
         percent >= least; --percent) {
      const double s = percent / 100.0;
      if (widthAt(text, s) < room) {
        scale = s;
        return text;
      }
    }
  }
  if (date) {
    // No room at all: the smallest size, which draws next to nothing, but
    // never another value.
    scale = least / 100.0;
    return text;
  }
  const QString hash(1, QLatin1Char('#'));
  const double step = widthAt(hash, 1.0);
  qsizetype count = step > 0 ? std::max<qsizetype>(1, static_cast<qsizetype>(room / step)) : 1;
  while (count > 1 && widthAt(hash.repeated(count), 1.0) >= room) --count;
  return hash.repeated(count);
}
