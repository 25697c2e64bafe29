#pragma once

// Colour values, drawing enumerations and fonts shared by every control.
//
// A colour is kept as its 32-bit integer value 0x00BBGGRR (0x0000FF is red,
// 0xFF0000 is blue) everywhere: in settings, in properties and in records.
// Only the painting code turns it into a QColor, through kv::toQColor.
// Values whose top byte is 0xFF name system colours (the low byte is the
// system colour index); they resolve through one fixed table of the default
// desktop colours, never through the style's palette, so that a window looks
// the same on every machine.

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

class QWidget;

using TColor = std::uint32_t;

// Plain colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A4;
// "No colour": converts to an invalid QColor, and nothing is drawn with it.
inline constexpr TColor clNone = 0x1FFFFFFF;

// System colours: 0xFF000000 | index.
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clScrollBar = 0xFF000000;
inline constexpr TColor clBackground = 0xFF000001;
inline constexpr TColor clActiveCaption = 0xFF000002;
inline constexpr TColor clInactiveCaption = 0xFF000003;
inline constexpr TColor clMenu = 0xFF000004;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowFrame = 0xFF000006;
inline constexpr TColor clMenuText = 0xFF000007;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clCaptionText = 0xFF000009;
inline constexpr TColor clActiveBorder = 0xFF00000A;
inline constexpr TColor clInactiveBorder = 0xFF00000B;
inline constexpr TColor clAppWorkSpace = 0xFF00000C;
inline constexpr TColor clHighlight = 0xFF00000D;
inline constexpr TColor clHighlightText = 0xFF00000E;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clBtnShadow = 0xFF000010;
inline constexpr TColor clGrayText = 0xFF000011;
inline constexpr TColor clBtnText = 0xFF000012;
inline constexpr TColor clInactiveCaptionText = 0xFF000013;
inline constexpr TColor clBtnHighlight = 0xFF000014;
inline constexpr TColor cl3DDkShadow = 0xFF000015;
inline constexpr TColor cl3DLight = 0xFF000016;
inline constexpr TColor clInfoText = 0xFF000017;
inline constexpr TColor clInfoBk = 0xFF000018;
inline constexpr TColor clHotLight = 0xFF00001A;
inline constexpr TColor clGradientActiveCaption = 0xFF00001B;
inline constexpr TColor clGradientInactiveCaption = 0xFF00001C;
inline constexpr TColor clMenuHighlight = 0xFF00001D;
inline constexpr TColor clMenuBar = 0xFF00001E;

// Text alignment inside a control.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Pen styles. psUserStyle takes the dash pattern of the pen (kv::Pen::dashes).
enum TPenStyle {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame,
  psUserStyle,
};

// Brush styles: a solid brush fills, a clear brush leaves what lies below.
enum TBrushStyle { bsSolid, bsClear };

// Font style bits, combined with |.
enum TFontStyle : unsigned { fsBold = 1u, fsItalic = 2u, fsUnderline = 4u, fsStrikeOut = 8u };
using TFontStyles = unsigned;

namespace kv {

// The only conversion from a colour value to a QColor. System colours come
// from the fixed table; clNone gives an invalid QColor. For any other value
// the low three bytes are the colour, so a marker in the top byte (such as
// the grid's 0x08) does not change the colour it carries.
QColor toQColor(TColor color);

// The colour value of an opaque QColor (alpha is dropped).
TColor fromQColor(const QColor& color);

// The 0x00BBGGRR value of red, green and blue parts.
constexpr TColor RGB(int r, int g, int b) {
  return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

// Fonts are laid out at a fixed 96 DPI: a size in points becomes
// round(points * 96 / 72) pixels of character height (9 pt = 12 px,
// 10 pt = 13 px).
int PointsToPixels(int points);
int PixelsToPoints(int pixels);

// A font as the windows describe it: face name, size, style bits, colour.
// `height` is the character height in pixels (the em size); `Size()` and
// `SetSize()` read and write it in points at 96 DPI.
struct VclFont {
  QString name = QStringLiteral("ＭＳ Ｐゴシック");
  int height = 12;
  TFontStyles style = 0;
  TColor color = clBlack;

  int Size() const { return PixelsToPoints(height); }
  void SetSize(int points) { height = PointsToPixels(points); }
  bool operator==(const VclFont&) const = default;
};

// The QFont of a VclFont. A house font name is replaced by its face from
// the one substitution table of the foundation (kv::HouseFaceFamily); other
// names are passed on as they are.
QFont toQFont(const VclFont& font);

// Gives a widget the font and its colour as the text colour of the palette
// (text, window text and button text roles).
void ApplyVclFont(QWidget* widget, const VclFont& font);

}  // namespace kv
