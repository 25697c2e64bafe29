#pragma once

// Canvas: pixel-exact drawing with the rules of the classic desktop drawing
// interface, on top of QPainter. Owner-drawn controls paint through it so
// that the positions they compute land on the same pixels as on the desktop
// the windows were designed for.
//
// Rules:
//  * no anti-aliasing (shapes, text and scaled pictures are drawn aliased;
//    StretchDraw can smooth on request);
//  * rectangles are half-open: (left, top, right, bottom) covers the pixels
//    left .. right-1 and top .. bottom-1; a QRect argument means
//    x .. x+width-1, y .. y+height-1 (QRect's own geometry, no off-by-one);
//  * Rectangle draws its one-pixel frame on the outermost pixels of that
//    area and fills the inside with the brush; with a clear pen it fills one
//    pixel less to the right and to the bottom, as the desktop does;
//  * LineTo draws from the pen position up to, but not including, the end
//    point, and moves the pen position there; one-pixel dashed and dotted
//    lines paint their gaps in the brush colour while the brush is solid;
//    a pen wider than one pixel draws solid with round ends, except a user
//    dash pattern (psUserStyle), which is kept at any width;
//  * TextOut anchors the text box at its top-left corner and, while the
//    brush is solid, first fills the box (TextWidth x TextHeight) with the
//    brush colour; TextRect fills its rectangle and clips the text to it;
//  * colours stay TColor values until drawn; clNone draws nothing.

#include "Graphics.h"

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <memory>
#include <vector>

namespace kv {

struct Pen {
  TColor color = clBlack;
  int width = 1;
  TPenStyle style = psSolid;
  // On/off lengths in pixels for psUserStyle, starting with a dash.
  std::vector<int> dashes;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  TColor color = clWhite;
  TBrushStyle style = bsSolid;
  bool operator==(const Brush&) const = default;
};

// The text when it is at most `width` pixels wide in `metrics`, else its
// start cut with "…" to that width; narrower than the mark itself, the mark
// alone (a text is there, where nothing would read as an empty value).
QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width);

class Canvas {
 public:
  // Draws on a painter the caller owns; the painter's render hints are
  // switched to aliased drawing for the canvas's lifetime and restored after.
  explicit Canvas(QPainter& painter);
  // Draws on a widget or image through a painter of its own.
  explicit Canvas(QPaintDevice* device);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  QPainter& Painter() { return *painter_; }

  Pen pen;
  Brush brush;
  VclFont font;

  QPoint PenPos() const { return penPos_; }
  void MoveTo(int x, int y);
  void LineTo(int x, int y);

  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const QRect& r) { Rectangle(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }
  // Fills the area with the brush; a clear brush draws nothing.
  void FillRect(const QRect& r);
  // A one-pixel frame in the brush colour on the outermost pixels of r.
  void FrameRect(const QRect& r);

  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  QSize TextExtent(const QString& text);
  // Draws text with its box's top-left corner at (x, y) in the font colour;
  // the pen position moves to (x + TextWidth, y).
  void TextOut(int x, int y, const QString& text);
  // Fills r with the brush (when solid) and draws text at (x, y), clipped to r.
  void TextRect(const QRect& r, int x, int y, const QString& text);
  // The text when it is at most `width` pixels wide in the font, else its
  // start cut with "…" to that width.
  QString FitText(const QString& text, int width);
  // A figure drawn smaller (kv::FitFigure, kv::FitCode): the width of `text`
  // at `scale` of the font's size (its width in the font, scaled, rounded
  // up); and from now on, until ScaleFont(1), text measured and drawn at
  // that scale (TextWidth, TextHeight, TextOut, TextRect), the answer being
  // how many pixels lower the text must be drawn to stand on the baseline it
  // has at the font's own size (0 for a scale of 1). The smaller sizes are
  // fractions of the font, not whole pixel sizes: a figure of a 12-pixel
  // font goes down to 70 %, where the next whole size up, 9 pixels, is 75 %.
  int TextWidthAt(const QString& text, double scale) const;
  int ScaleFont(double scale);

  // Picture drawing: unscaled at (x, y), or scaled into dest.
  void Draw(int x, int y, const QImage& image);
  void StretchDraw(const QRect& dest, const QImage& image, bool smooth = false);
  // Copies the source area of bitmap into dest (scaled when the sizes
  // differ), every pixel of colour `key` replaced by the brush colour.
  void BrushCopy(const QRect& dest, const QImage& bitmap, const QRect& source, TColor key);

 private:
  void Init();
  void PlotPixel(int x, int y, const QColor& c);
  QFont PaintFont() const;
  // The text in the font colour with its box's top-left corner at (x, y),
  // at the text scale; the painter's state is the caller's to save.
  void DrawTextAt(int x, int y, const QString& text);

  std::unique_ptr<QPainter> owned_;
  QPainter* painter_ = nullptr;
  QPainter::RenderHints savedHints_;
  QPoint penPos_;
  double textScale_ = 1.0;
};

}  // namespace kv
