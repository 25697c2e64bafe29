#include "Graphics.h"

#include "AppEnvironment.h"

#include <QPalette>
#include <QWidget>
#include <array>

namespace kv {

namespace {

// Default desktop colours by system colour index, as red, green, blue.
constexpr std::array<std::array<int, 3>, 31> kSystemColors = {{
    {200, 200, 200},  // 0 scroll bar
    {0, 0, 0},        // 1 desktop background
    {153, 180, 209},  // 2 active caption
    {191, 205, 219},  // 3 inactive caption
    {240, 240, 240},  // 4 menu
    {255, 255, 255},  // 5 window
    {100, 100, 100},  // 6 window frame
    {0, 0, 0},        // 7 menu text
    {0, 0, 0},        // 8 window text
    {0, 0, 0},        // 9 caption text
    {180, 180, 180},  // 10 active border
    {244, 247, 252},  // 11 inactive border
    {171, 171, 171},  // 12 application work space
    {0, 120, 215},    // 13 highlight
    {255, 255, 255},  // 14 highlight text
    {240, 240, 240},  // 15 button face
    {160, 160, 160},  // 16 button shadow
    {109, 109, 109},  // 17 grey text
    {0, 0, 0},        // 18 button text
    {0, 0, 0},        // 19 inactive caption text
    {255, 255, 255},  // 20 button highlight
    {105, 105, 105},  // 21 3-D dark shadow
    {227, 227, 227},  // 22 3-D light
    {0, 0, 0},        // 23 info text
    {255, 255, 225},  // 24 info background
    {0, 0, 0},        // 25 (unused index)
    {0, 102, 204},    // 26 hot light
    {185, 209, 234},  // 27 gradient active caption
    {215, 228, 242},  // 28 gradient inactive caption
    {0, 120, 215},    // 29 menu highlight
    {240, 240, 240},  // 30 menu bar
}};

int RoundDiv(long long num, long long den) {
  // Rounds half away from zero, as the platform's MulDiv does.
  const long long half = den / 2;
  return int(num >= 0 ? (num + half) / den : -((-num + half) / den));
}

}  // namespace

QColor toQColor(TColor color) {
  if (color == clNone) return QColor();
  if ((color & 0xFF000000u) == clSystemColor) {
    const TColor index = color & 0xFFu;
    if (index >= kSystemColors.size()) return QColor(0, 0, 0);
    const auto& rgb = kSystemColors[index];
    return QColor(rgb[0], rgb[1], rgb[2]);
  }
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor fromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return RGB(rgb.red(), rgb.green(), rgb.blue());
}

int PointsToPixels(int points) { return RoundDiv(static_cast<long long>(points) * 96, 72); }

int PixelsToPoints(int pixels) { return RoundDiv(static_cast<long long>(pixels) * 72, 96); }

QFont toQFont(const VclFont& font) {
  const QString face = HouseFaceFamily(font.name);
  QFont f(face.isEmpty() ? font.name : face);
  f.setPixelSize(font.height > 0 ? font.height : 1);
  f.setBold((font.style & fsBold) != 0);
  f.setItalic((font.style & fsItalic) != 0);
  f.setUnderline((font.style & fsUnderline) != 0);
  f.setStrikeOut((font.style & fsStrikeOut) != 0);
  return f;
}

void ApplyVclFont(QWidget* widget, const VclFont& font) {
  if (!widget) return;
  widget->setFont(toQFont(font));
  QPalette pal = widget->palette();
  const QColor c = toQColor(font.color);
  for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
    pal.setColor(QPalette::Active, role, c);
    pal.setColor(QPalette::Inactive, role, c);
  }
  widget->setPalette(pal);
}

}  // namespace kv
