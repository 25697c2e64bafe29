#pragma once

// What needs Qt GUI of the process set-up and the text helpers: the house
// fonts, the installed Japanese fonts, the monitors and wrapping a text to a
// width in a font. Built into foundation_core_gui; the rest of
// foundation/core uses Qt Core only.

#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QFontMetrics;

namespace kv {

// Installs the font substitutions (each house face to its family,
// HouseFaces of AppEnvironment.h) and the application's default font.
// Needs a QGuiApplication.
void ApplyHouseFonts();

}  // namespace kv

// Font families that can write Japanese. With all = false only fixed-pitch
// families are listed (all Latin characters one width, full-width characters
// possibly twice that). Needs a QGuiApplication.
void EnumJapaneseFonts(QStringList& list, bool all);

// The rectangles of all monitors in screen coordinates, as the last Refresh
// found them. Needs a QGuiApplication.
class yxMultiDisplay {
 public:
  yxMultiDisplay() = default;
  virtual ~yxMultiDisplay();
  bool Refresh();
  int GetCount() const { return count_; }
  // False when the index is not below the count.
  bool GetMonitorRect(int index, QRect& rect) const;

 private:
  int count_ = 0;
  std::vector<QRect> rects_;
};

// Breaks the text greedily into lines narrower than `width` pixels in the
// given font metrics (pass the painter's fontMetrics()). A character that is
// already as wide as the width forms a line of its own, and a pair of UTF-16
// surrogates is never cut. Only the last line loses its trailing blanks; an
// empty text gives no lines. Always true.
bool WrapTextToWidth(QStringList& lines, const QString& text, const QFontMetrics& metrics,
                     int width);

// The installed Japanese fixed-pitch font families, without the vertical
// ("@") variants. When none can be listed, "ＭＳ ゴシック" (which resolves to
// the house font) stands in the list. Always true.
bool ListFontNames(QStringList& names);
