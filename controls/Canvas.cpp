/*
 * Turns pen, brush and font settings into aliased pixels on a QPainter. One-pixel lines and frames
 * are built from filled rectangles, while wide pens go through QPen. Drawing calls read the public
 * pen, brush and font at the moment of the call, and LineTo and TextOut also move a shared pen
 * position. Measuring and drawing text use the same font and scale, which keeps a text's box and
 * its glyphs in step.
 */
#include "Canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace {

// On/off pixel runs of the one-pixel pen styles.
std::vector<int> DashRuns(const Pen& pen) {
  switch (pen.style) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    case psUserStyle: {
      std::vector<int> runs;
      for (int d : pen.dashes)
        if (d > 0) runs.push_back(d);
      // An odd count repeats its last run so that dashes and gaps pair up: {4, 2, 1} becomes {4,
      // 2, 1, 1}. With no positive length the list stays empty, which draws a solid line.
      if (runs.size() % 2 == 1) runs.push_back(runs.back());
      return runs;
    }
    default: return {};
  }
}

// Walks a dash pattern pixel by pixel: On() tells whether the current pixel
// belongs to a dash, Step() moves to the next pixel.
class DashWalker {
 public:
  explicit DashWalker(std::vector<int> runs) : runs_(std::move(runs)) {}
  bool On() const { return runs_.empty() || index_ % 2 == 0; }
  void Step() {
    if (runs_.empty()) return;
    // With runs {3, 3}, three steps move index_ from 0 to 1 and three more bring it back to 0.
    // Runs must be at least 1 long, which DashRuns ensures.
    if (++done_ >= runs_[index_]) {
      done_ = 0;
      index_ = (index_ + 1) % runs_.size();
    }
  }

 private:
  std::vector<int> runs_;
  size_t index_ = 0;
  int done_ = 0;
};

// A width of 0 still draws: LineTo and Rectangle treat it as one pixel.
bool Draws(const Pen& pen) { return pen.style != psClear && pen.color != clNone && pen.width >= 0; }

bool Fills(const Brush& brush) { return brush.style == bsSolid && brush.color != clNone; }

}  // namespace

Canvas::Canvas(QPainter& painter) : painter_(&painter) { Init(); }

// owned_ is declared before painter_, so it is built first and its pointer is ready to be taken
// here.
Canvas::Canvas(QPaintDevice* device) : owned_(std::make_unique<QPainter>(device)), painter_(owned_.get()) {
  Init();
}

Canvas::~Canvas() {
  // A painter of the canvas's own ends with it; only a borrowed one needs its hints put back.
  if (owned_) return;
  for (auto hint : {QPainter::Antialiasing, QPainter::TextAntialiasing, QPainter::SmoothPixmapTransform})
    painter_->setRenderHint(hint, savedHints_.testFlag(hint));
}

void Canvas::Init() {
  savedHints_ = painter_->renderHints();
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void Canvas::PlotPixel(int x, int y, const QColor& c) { painter_->fillRect(QRect(x, y, 1, 1), c); }

namespace {

// A length of the font's size at `scale` of it, rounded up: a figure is
// never measured narrower than it is drawn.
int Scaled(int length, double scale) {
  // The 1e-9 absorbs floating-point noise: 100 * 0.55 comes out a hair above 55, which ceil alone
  // would turn into 56.
  return scale == 1.0 ? length : static_cast<int>(std::ceil(length * scale - 1e-9));
}

QFont AliasedFont(const VclFont& font) {
  QFont f = toQFont(font);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

}  // namespace

QFont Canvas::PaintFont() const { return AliasedFont(font); }

// Ignores the scale set by ScaleFont, so a caller can try several scales before choosing one.
int Canvas::TextWidthAt(const QString& text, double scale) const {
  return Scaled(QFontMetrics(PaintFont()).horizontalAdvance(text), scale);
}

// Uses the current font, so set that first. An ascent of 10 at scale 0.7 gives 3: drawn 3 pixels
// lower, the smaller text stands on the same baseline.
int Canvas::ScaleFont(double scale) {
  textScale_ = scale;
  if (scale == 1.0) return 0;
  // The text is laid out in the font and drawn scaled: its baseline, at
  // the ascent's scale below its top, comes up by the rest of the ascent.
  return static_cast<int>(std::lround(QFontMetrics(PaintFont()).ascent() * (1.0 - scale)));
}

void Canvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void Canvas::LineTo(int x, int y) {
  const QPoint from = penPos_;
  penPos_ = QPoint(x, y);
  // The position has already moved, so a pen that draws nothing still leaves the next LineTo its
  // right start.
  if (!Draws(pen)) return;
  const QColor color = toQColor(pen.color);

  if (pen.width > 1) {
    QPen qp(color, pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    if (pen.style == psUserStyle) {
      QList<qreal> pattern;
      // Qt counts dash lengths in pen widths: a 6-pixel run of a 3-pixel pen becomes 2.
      for (int d : DashRuns(pen)) pattern << qreal(d) / pen.width;
      if (!pattern.isEmpty()) qp.setDashPattern(pattern);
      // Round caps would lengthen each dash at both ends and eat into the gaps.
      qp.setCapStyle(Qt::FlatCap);
    }
    painter_->save();
    painter_->setPen(qp);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(x, y) + QPointF(0.5, 0.5));
    painter_->restore();
    return;
  }

  // One-pixel line: the pixels of a Bresenham walk from the start point,
  // the end point itself left out.
  DashWalker dash(DashRuns(pen));
  const bool fillGaps = Fills(brush);
  const QColor gapColor = toQColor(brush.color);
  if (from.x() == x || from.y() == y) {
    // A level or upright line: the same pixels, each stretch of one colour
    // filled at once.
    const bool level = from.y() == y;
    const int length = level ? std::abs(x - from.x()) : std::abs(y - from.y());
    const int step = (level ? x > from.x() : y > from.y()) ? 1 : -1;
    const auto fill = [&](int first, int count, bool on) {
      if (count <= 0 || (!on && !fillGaps)) return;
      // Walking left or up, a stretch's low end is its last pixel: first 0 and count 3 give low
      // -2, covering offsets -2 to 0.
      const int low = step > 0 ? first : first - count + 1;
      const QRect stretch = level ? QRect(from.x() + low, y, count, 1) : QRect(x, from.y() + low, 1, count);
      painter_->fillRect(stretch, on ? color : gapColor);
    };
    int start = 0;
    bool on = dash.On();
    for (int i = 0; i < length; ++i) {
      if (dash.On() != on) {
        fill(start * step, i - start, on);
        start = i;
        on = dash.On();
      }
      dash.Step();
    }
    // No colour change closes the last stretch, so it is filled here. A line of length 0 arrives
    // with count 0 and draws nothing.
    fill(start * step, length - start, on);
    return;
  }
  int x0 = from.x(), y0 = from.y();
  const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
  const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
  // dy is kept negative so that err balances both directions, and one pass may step in x and y
  // together. From (0, 0) to (3, 1), err starts at 2 and the pixels are (0, 0), (1, 0) and (2, 1).
  int err = dx + dy;
  while (x0 != x || y0 != y) {
    if (dash.On())
      PlotPixel(x0, y0, color);
    else if (fillGaps)
      PlotPixel(x0, y0, gapColor);
    dash.Step();
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Rectangle(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  const int w = right - left, h = bottom - top;
  if (!Draws(pen)) {
    if (Fills(brush) && w > 1 && h > 1) painter_->fillRect(QRect(left, top, w - 1, h - 1), toQColor(brush.color));
    return;
  }
  const QColor color = toQColor(pen.color);
  const int pw = pen.width < 1 ? 1 : pen.width;

  if (pw == 1 || pen.style == psInsideFrame) {
    // The frame lies on the outermost pw pixels of the area.
    const int inset = std::min(pw, std::min(w, h) / 2 + 1);
    if (Fills(brush) && w > 2 * inset && h > 2 * inset)
      painter_->fillRect(QRect(left + inset, top + inset, w - 2 * inset, h - 2 * inset), toQColor(brush.color));
    if (pw == 1 && !DashRuns(pen).empty()) {
      // Dashed frame: one walk around the outline, clockwise from top-left.
      const QPoint savedPos = penPos_;
      MoveTo(left, top);
      // LineTo leaves out its end point, so the corner at the end of a side is drawn by the side
      // that starts there.
      LineTo(right - 1, top);
      LineTo(right - 1, bottom - 1);
      LineTo(left, bottom - 1);
      LineTo(left, top);
      penPos_ = savedPos;
      return;
    }
    painter_->fillRect(QRect(left, top, w, inset), color);
    painter_->fillRect(QRect(left, bottom - inset, w, inset), color);
    painter_->fillRect(QRect(left, top, inset, h), color);
    painter_->fillRect(QRect(right - inset, top, inset, h), color);
    return;
  }

  // A wide pen is centred on the outline through the outermost pixels.
  if (Fills(brush) && w > 2 && h > 2)
    painter_->fillRect(QRect(left + 1, top + 1, w - 2, h - 2), toQColor(brush.color));
  painter_->save();
  painter_->setPen(QPen(color, pw, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter_->setBrush(Qt::NoBrush);
  // The half pixel puts the outline on pixel centres. With left 10, a 3-pixel pen is centred on
  // 10.5 and covers columns 9 to 11, one of them outside the area.
  painter_->drawRect(QRectF(left + 0.5, top + 0.5, w - 1, h - 1));
  painter_->restore();
}

void Canvas::FillRect(const QRect& r) {
  if (!Fills(brush) || r.width() <= 0 || r.height() <= 0) return;
  painter_->fillRect(r, toQColor(brush.color));
}

void Canvas::FrameRect(const QRect& r) {
  if (!Fills(brush) || r.width() <= 0 || r.height() <= 0) return;
  const QColor c = toQColor(brush.color);
  painter_->fillRect(QRect(r.x(), r.y(), r.width(), 1), c);
  painter_->fillRect(QRect(r.x(), r.y() + r.height() - 1, r.width(), 1), c);
  painter_->fillRect(QRect(r.x(), r.y(), 1, r.height()), c);
  painter_->fillRect(QRect(r.x() + r.width() - 1, r.y(), 1, r.height()), c);
}

int Canvas::TextWidth(const QString& text) {
  return Scaled(QFontMetrics(PaintFont()).horizontalAdvance(text), textScale_);
}

int Canvas::TextHeight(const QString&) { return Scaled(QFontMetrics(PaintFont()).height(), textScale_); }

void Canvas::DrawTextAt(int x, int y, const QString& text) {
  const QFont f = PaintFont();
  painter_->setFont(f);
  painter_->setPen(toQColor(font.color));
  if (textScale_ == 1.0) {
    // drawText places text by its baseline, so the ascent is added to the top of the box.
    painter_->drawText(QPoint(x, y + QFontMetrics(f).ascent()), text);
    return;
  }
  // Moving the origin before scaling keeps x and y themselves unscaled.
  painter_->translate(x, y);
  painter_->scale(textScale_, textScale_);
  painter_->drawText(QPoint(0, QFontMetrics(f).ascent()), text);
}

QSize Canvas::TextExtent(const QString& text) { return QSize(TextWidth(text), TextHeight(text)); }

void Canvas::TextOut(int x, int y, const QString& text) {
  const int width = TextWidth(text);
  if (Fills(brush)) painter_->fillRect(QRect(x, y, width, TextHeight(text)), toQColor(brush.color));
  // Text in clNone still fills its box and moves the pen position.
  if (font.color != clNone) {
    painter_->save();
    DrawTextAt(x, y, text);
    painter_->restore();
  }
  penPos_ = QPoint(x + width, y);
}

void Canvas::TextRect(const QRect& r, int x, int y, const QString& text) {
  painter_->save();
  // Intersecting keeps a clip already set on the painter in force; replacing it would let text out
  // of that area.
  painter_->setClipRect(r, Qt::IntersectClip);
  if (Fills(brush)) painter_->fillRect(r, toQColor(brush.color));
  if (font.color != clNone) DrawTextAt(x, y, text);
  painter_->restore();
}

QString FitTextToWidth(const QFontMetrics& metrics, const QString& text, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  // A negative width counts as 0, so a caller may subtract margins without checking the result.
  const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max(width, 0));
  // Narrower than the mark itself: the mark, cut by the room, still says a
  // text is there, where nothing at all would read as an empty value.
  return shown.isEmpty() && !text.isEmpty() ? QStringLiteral("…") : shown;
}

QString Canvas::FitText(const QString& text, int width) { return FitTextToWidth(QFontMetrics(PaintFont()), text, width); }

void Canvas::Draw(int x, int y, const QImage& image) {
  if (image.isNull()) return;
  painter_->drawImage(QPoint(x, y), image);
}

void Canvas::StretchDraw(const QRect& dest, const QImage& image, bool smooth) {
  if (image.isNull() || dest.width() <= 0 || dest.height() <= 0) return;
  painter_->save();
  painter_->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  if (smooth && dest.size() != image.size()) {
    // Resample first so that shrinking averages every source pixel.
    painter_->drawImage(dest.topLeft(),
                        image.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  } else {
    painter_->drawImage(dest, image);
  }
  painter_->restore();
}

void Canvas::BrushCopy(const QRect& dest, const QImage& bitmap, const QRect& source, TColor key) {
  if (bitmap.isNull()) return;
  // ARGB32 makes each pixel one QRgb, which the cast of the scan lines relies on.
  QImage part = bitmap.copy(source).convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked off, so a pixel matches by its colour alone, however transparent it is.
  const QRgb keyRgb = toQColor(key).rgb() & 0xFFFFFFu;
  const QRgb fill = toQColor(brush.color).rgba();
  for (int y = 0; y < part.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x)
      if ((line[x] & 0xFFFFFFu) == keyRgb) line[x] = fill;
  }
  // Scaling comes after the replacement, so the key is compared with unscaled source pixels, and
  // without smoothing no new blends appear at the edges.
  StretchDraw(dest, part, false);
}

}  // namespace kv
