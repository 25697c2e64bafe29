#include "FigureFit.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <vector>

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

// The largest whole percentage of the size from 99 down to `least` at which
// `text` (`full` wide at its size) is narrower than `room`; false when none.
bool Shrink(const QString& text, double full, double room, int least, const kv::FigureWidthAt& widthAt,
            double& scale) {
  if (!(full > 0) || !(room > 0)) return false;
  // Widths grow about in proportion to the size: start from the percentage
  // that the proportion gives and check each size as it is drawn.
  for (int percent = std::min(99, static_cast<int>(std::floor(100.0 * room / full))); percent >= least;
       --percent) {
    const double s = percent / 100.0;
    if (widthAt(text, s) < room) {
      scale = s;
      return true;
    }
  }
  return false;
}

bool IsBlank(QChar c) { return c.unicode() <= u' ' || c.unicode() == 0x3000; }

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
  const bool date = IsDateText(text);
  const int least = date ? 1 : kMinFigurePercent;
  if (Shrink(text, full, room, least, widthAt, scale)) return text;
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

QString kv::FitCode(const QString& text, double room, const FigureWidthAt& widthAt, double& scale) {
  scale = 1.0;
  if (text.isEmpty()) return text;
  const double full = widthAt(text, 1.0);
  if (full < room) return text;
  if (Shrink(text, full, room, kMinFigurePercent, widthAt, scale)) return text;
  scale = kMinFigurePercent / 100.0;
  const double least = scale;
  return ShortenCode(text, room, [&widthAt, least](const QString& t) { return widthAt(t, least); });
}

QString kv::ShortenCode(const QString& text, double room, const std::function<double(const QString&)>& width) {
  // Whole characters only: a surrogate pair or a character with its marks
  // is never split.
  std::vector<qsizetype> bounds{0};
  QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = characters.toNextBoundary(); at > 0; at = characters.toNextBoundary()) bounds.push_back(at);
  const int count = static_cast<int>(bounds.size()) - 1;
  const QString mark(1, QChar(kCodeMark));
  // `kept` characters: the start takes the smaller half, and nothing while
  // there is no room for both ends to say something.
  auto shortened = [&](int kept) {
    const int head = kept < kCodeBothEnds ? 0 : kept / 2;
    const int tail = kept - head;
    qsizetype headEnd = bounds[static_cast<std::size_t>(head)];
    qsizetype tailStart = bounds[static_cast<std::size_t>(count - tail)];
    while (headEnd > 0 && IsBlank(text[headEnd - 1])) --headEnd;
    while (tailStart < text.size() && IsBlank(text[tailStart])) ++tailStart;
    return text.left(headEnd) + mark + text.mid(tailStart);
  };
  // Start near the count the widths give and walk down to the first that
  // fits, then up as long as one more still fits.
  const double full = width(text);
  int kept = count - 1;
  if (full > 0 && room > 0) kept = std::min(kept, static_cast<int>(std::ceil(count * room / full)));
  kept = std::max(kept, 0);
  while (kept > 0 && !(width(shortened(kept)) < room)) --kept;
  while (kept > 0 && kept + 1 < count && width(shortened(kept + 1)) < room) ++kept;
  return shortened(kept);
}
