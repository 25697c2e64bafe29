#include "DisplayFonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include "AppEnvironment.h"

namespace {

// Japanese fixed-pitch fonts are "dual" spaced: full-width characters are
// twice as wide as the rest, which the font database does not count as fixed
// pitch. What matters is that all Latin characters have one advance.
bool IsFixedPitchFamily(const QString& family) {
  if (QFontDatabase::isFixedPitch(family)) return true;
  QFont font(family);
  font.setPixelSize(40);
  font.setStyleStrategy(QFont::NoFontMerging);
  if (QFontInfo(font).family() != family) return false;
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(QLatin1Char('W'));
  if (width <= 0) return false;
  for (const char c : {'i', 'l', 'm', '0', '.', ' '})
    if (!qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(c)), width)) return false;
  return true;
}

QStringView TrimBlanksRight(QStringView s) {
  while (!s.isEmpty() && s.back().unicode() <= 0x20) s.chop(1);
  return s;
}

}  // namespace

namespace kv {

void ApplyHouseFonts() {
  for (const HouseFace& face : HouseFaces())
    QFont::insertSubstitution(QString::fromUtf8(face.name), QString::fromUtf8(face.family));
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // 12 pixels, given in points: Qt's own widgets derive smaller fonts
    // from the point size of the application font (the page preview of the
    // printer's properties draws at a quarter of it), which a font set in
    // pixels has not.
    QFont f(QString::fromUtf8(kHouseFontFamily));
    f.setPixelSize(12);
    f.setPointSizeF(QFontInfo(f).pointSizeF());
    QGuiApplication::setFont(f);
  }
  ResetNumericLocale();
}

}  // namespace kv

void EnumJapaneseFonts(QStringList& list, bool all) {
  list.clear();
  const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
  for (const QString& family : families) {
    if (family.startsWith(QLatin1Char('@'))) continue;
    if (!all && !IsFixedPitchFamily(family)) continue;
    list.append(family);
  }
}

yxMultiDisplay::~yxMultiDisplay() = default;

bool yxMultiDisplay::Refresh() {
  rects_.clear();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    for (const QScreen* screen : QGuiApplication::screens()) rects_.push_back(screen->geometry());
  }
  count_ = static_cast<int>(rects_.size());
  return true;
}

bool yxMultiDisplay::GetMonitorRect(int index, QRect& rect) const {
  if (index < 0 || index >= count_) return false;
  rect = rects_[static_cast<std::size_t>(index)];
  return true;
}

bool WrapTextToWidth(QStringList& lines, const QString& text, const QFontMetrics& metrics,
                     int width) {
  lines.clear();
  const qsizetype length = text.size();
  const QStringView all(text);
  qsizetype start = 0;    // first character of the current line
  qsizetype fitEnd = 0;   // end of the longest piece from start known to fit
  for (qsizetype end = 1; end <= length; ++end) {
    if (end < length && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) continue;
    if (metrics.horizontalAdvance(text.mid(start, end - start)) < width) {
      fitEnd = end;
    } else {
      // At least one character per line, or a too narrow width would never
      // get past the first one.
      qsizetype cut = fitEnd > start ? fitEnd : start + 1;
      if (cut < length && text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate()) ++cut;
      lines.append(text.mid(start, cut - start));
      start = cut;
      fitEnd = start;
    }
    if (end == length && start < length) {
      const QStringView rest = TrimBlanksRight(all.mid(start));
      if (!rest.isEmpty()) lines.append(rest.toString());
    }
  }
  return true;
}

bool ListFontNames(QStringList& names) {
  names.clear();
  // Listing fonts needs the GUI application; without one, or when the
  // listing fails or finds nothing, the house font name stands in.
  bool failed = !qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!failed) {
    try {
      QStringList fonts;
      EnumJapaneseFonts(fonts, false);
      for (const QString& name : fonts) {
        if (!name.startsWith(u'@')) names.append(name);
      }
    } catch (...) {
      // The list only offers faces to choose from: the house face stands
      // in, and this unit has no error display to reach (the windows'
      // display lies above it).
      failed = true;
    }
  }
  const QString fallback = QStringLiteral("ＭＳ ゴシック");
  if ((failed || names.isEmpty()) && !names.contains(fallback)) names.append(fallback);
  return true;
}
