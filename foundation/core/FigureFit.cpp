#include "FigureFit.h"

#include <algorithm>
#include <cmath>

bool kv::IsFigureText(const QString& text) {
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
  if (full > 0 && room > 0) {
    for (int percent = std::min(99, static_cast<int>(std::floor(100.0 * room / full)));
         percent >= kMinFigurePercent; --percent) {
      const double s = percent / 100.0;
      if (widthAt(text, s) < room) {
        scale = s;
        return text;
      }
    }
  }
  const QString hash(1, QLatin1Char('#'));
  const double step = widthAt(hash, 1.0);
  qsizetype count = step > 0 ? std::max<qsizetype>(1, static_cast<qsizetype>(room / step)) : 1;
  while (count > 1 && widthAt(hash.repeated(count), 1.0) >= room) --count;
  return hash.repeated(count);
}
