/*
 * Draws lines, shapes, arcs and text through the painter of a kv::Canvas, reading the canvas's
 * pen, brush and font at each call. BeginDraw borrows the painter and saves its state, EndDraw
 * restores it, and drawing calls outside that pair paint nothing. Outlines get their pen from
 * MakePen, which also tells them when not to draw. Arcs through three points are first turned into
 * a circle; DrawArc then strokes a plain arc, while waves and coils become point lists drawn by
 * MoveTo and LineTo through current_.
 */
#include "Gdiplusunit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

// Coordinates beyond this are not drawn: they would not fit the integer
// pixel grid the shapes are truncated to.
constexpr double kFarAway = 1.0e9;

// Also rejects NaN and infinities, which would make the later casts to int undefined.
bool Usable(double v) { return std::isfinite(v) && std::fabs(v) < kFarAway; }

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The value must fit an int.
int Trunc(double v) { return static_cast<int>(v); }

// The angle between the vectors (ax, ay) and (bx, by), in radians.
double AngleBetween(double ax, double ay, double bx, double by) {
  const double len = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
  // The NaN travels through the sum in FrameOf, whose final test then rejects the arc.
  if (len == 0) return std::nan("");
  // Rounding can push the quotient just past 1, where acos would return NaN; the clamp prevents
  // that.
  return std::acos(std::clamp((ax * bx + ay * by) / len, -1.0, 1.0));
}

// The parameter angle (degrees) of the point of an ellipse with half axes
// a, b that lies on the ray at `angle` degrees from its centre.
double EllipseParameter(double angle, double a, double b) {
  // For half axes 20 and 10, the ray at 45 degrees gives atan2(2, 1), about 63.4 degrees. The
  // result lies between -180 and 180, so DrawArc has to bring differences back into one turn.
  const double t = angle * kPi / 180.0;
  return std::atan2(a * std::sin(t), b * std::cos(t)) * 180.0 / kPi;
}

// Clockwise sweep from a1 to a3 in [0, 360).
double SweepBetween(double a1, double a3) {
  // From 350 to 10 the difference is -340 and the sweep becomes 20. Equal angles give 0.
  const double sweep = a3 - a1;
  return sweep < 0 ? 360.0 - (a1 - a3) : sweep;
}

// The circle under a wave or coil. turn is a sum of two unsigned angles, so the direction has to
// be found separately from a cross product.
struct ArcFrame {
  double cx, cy, r;
  double theta0;  // angle of P1, radians
  double turn;    // total turn P1 -> P2 -> P3, radians
};

bool FrameOf(int x1, int y1, int x2, int y2, int x3, int y3, ArcFrame& f) {
  if (GdiCanvas::CircleFromPoints(x1, y1, x2, y2, x3, y3, f.cx, f.cy, f.r) != 0) return false;
  f.theta0 = GdiCanvas::PointAngle(f.cx, f.cy, x1, y1) * kTwoPi / 360.0;
  f.turn = AngleBetween(x1 - f.cx, y1 - f.cy, x2 - f.cx, y2 - f.cy) +
           AngleBetween(x2 - f.cx, y2 - f.cy, x3 - f.cx, y3 - f.cy);
  return std::isfinite(f.turn);
}

// Whole pieces of `piece` pixels of arc length (at least one), or 0 when
// the arc is too long to walk.
int PieceCount(const ArcFrame& f, int piece) {
  // An arc of 95 pixels in pieces of 20 gives 4 pieces and leaves 15 pixels over; one of 12 pixels
  // still gives one whole piece. The limit keeps the cast to int valid.
  const double length = std::fabs(f.r * f.turn);
  if (!std::isfinite(length) || length >= double(INT_MAX)) return 0;
  return std::max(1, Trunc(length) / piece);
}

}  // namespace

GdiCanvas::GdiCanvas() = default;

// Restores a painter that is still borrowed, so the canvas must outlive this object unless EndDraw
// was called before.
GdiCanvas::~GdiCanvas() { EndDraw(); }

bool GdiCanvas::Startup() { return true; }

bool GdiCanvas::Shutdown() { return true; }

bool GdiCanvas::BeginDraw(kv::Canvas& canvas, bool shapeAlpha, int shapeTransparency, bool textAlpha,
                          int textTransparency) {
  // Ends a drawing still open, so that each save() keeps its one restore().
  EndDraw();
  canvas_ = &canvas;
  painter_ = &canvas.Painter();
  painter_->save();
  // Each drawing starts without antialiasing, so SetAntiAlias has to be called after BeginDraw.
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  shapeAlpha_ = shapeAlpha;
  shapeTransparency_ = shapeTransparency;
  textAlpha_ = textAlpha;
  textTransparency_ = textTransparency;
  return true;
}

bool GdiCanvas::EndDraw() {
  // The null test makes repeated calls harmless, which BeginDraw and the destructor rely on.
  if (painter_) painter_->restore();
  painter_ = nullptr;
  canvas_ = nullptr;
  return true;
}

QPainter* GdiCanvas::GetGraphics() const { return painter_; }

bool GdiCanvas::SetDashPattern(const std::vector<float>& pattern) {
  // Used only while the pen style is psUserStyle, and kept from one drawing to the next.
  dashPattern_ = pattern;
  return true;
}

bool GdiCanvas::SetAntiAlias() {
  if (painter_) {
    painter_->setRenderHint(QPainter::Antialiasing, true);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
  }
  return true;
}

QColor GdiCanvas::ShapeColor(TColor color) const {
  // System colours are resolved to their RGB first: taking the bytes of the
  // value as they stand would draw the button face almost black.
  QColor c = kv::toQColor(color);
  // Transparency runs from 0 (opaque) to 255 (invisible): 100 gives an alpha of 155. Values
  // outside that range wrap around modulo 256.
  if (c.isValid()) c.setAlpha(shapeAlpha_ ? static_cast<std::uint8_t>(255 - shapeTransparency_) : 255);
  return c;
}

QColor GdiCanvas::TextColor() const {
  // Text takes the pen's colour, not the font's. canvas_ must be set, which TextOut ensures by
  // testing painter_ first.
  QColor c = kv::toQColor(canvas_->pen.color);
  if (c.isValid()) c.setAlpha(textAlpha_ ? static_cast<std::uint8_t>(255 - textTransparency_) : 255);
  return c;
}

// Returns false without a painter or a valid colour, and callers then skip the shape. They may use
// painter_ without a test of their own once this returned true.
bool GdiCanvas::MakePen(QPen& pen) const {
  if (!painter_) return false;
  const kv::Pen& p = canvas_->pen;
  const QColor color = ShapeColor(p.color);
  if (!color.isValid()) return false;
  // A width of 0 gives Qt's cosmetic pen, one pixel wide at any scale; negative widths are raised
  // to 0.
  pen = QPen(color, qreal(std::max(0, p.width)), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  switch (p.style) {
    case psDash: pen.setStyle(Qt::DashLine); break;
    case psDot: pen.setStyle(Qt::DotLine); break;
    case psDashDot: pen.setStyle(Qt::DashDotLine); break;
    case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
    case psUserStyle: {
      QList<qreal> pattern;
      for (float v : dashPattern_) pattern << qreal(v);
      // The painter needs dash and gap pairs: an odd pattern runs twice.
      if (pattern.size() % 2 == 1) pattern += QList<qreal>(pattern);
      // Qt measures the pattern in pen widths, so 3, 1 with a pen of 2 means 6 pixels on and 2
      // off. An empty pattern leaves the line solid.
      if (!pattern.isEmpty()) pen.setDashPattern(pattern);
      break;
    }
    default: break;
  }
  return true;
}

QFont GdiCanvas::MakeFont(bool withStyle) const {
  // Works on a copy, so the canvas's font keeps its height and style.
  kv::VclFont f = canvas_->font;
  // The size in points is used as the character size in pixels.
  f.height = std::max(1, f.Size());
  if (!withStyle) f.style = 0;
  QFont font = kv::toQFont(f);
  if (!painter_ || !painter_->testRenderHint(QPainter::TextAntialiasing))
    font.setStyleStrategy(QFont::NoAntialias);
  return font;
}

bool GdiCanvas::MoveTo(int x, int y) {
  // The position is kept even without a painter and is what LineTo starts from.
  current_ = QPoint(x, y);
  return true;
}

void GdiCanvas::DrawArrowHead(const QPen& linePen, QPointF tip, QPointF from) {
  const double dx = tip.x() - from.x(), dy = tip.y() - from.y();
  const double len = std::sqrt(dx * dx + dy * dy);
  // Two equal points give no direction, and the division below would fail.
  if (len == 0) return;
  const double w = std::max(1.0, linePen.widthF());
  const double ux = dx / len, uy = dy / len;
  // The head is 8 pen widths long and 4 wide to each side. For a pen of 2 and a line from (0, 0)
  // to (100, 0), the strokes run from (84, 8) and (84, -8) to the tip.
  const QPointF back(tip.x() - ux * 8 * w, tip.y() - uy * 8 * w);
  const QPointF side(-uy * 4 * w, ux * 4 * w);
  QPen head(linePen);
  // A dashed line still gets unbroken head strokes.
  head.setStyle(Qt::SolidLine);
  painter_->setPen(head);
  painter_->drawLine(back + side, tip);
  painter_->drawLine(back - side, tip);
}

void GdiCanvas::DrawSegment(int x1, int y1, int x2, int y2, bool headAtStart, bool headAtEnd) {
  QPen pen;
  if (!MakePen(pen)) return;
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  // The shaft comes before the heads because DrawArrowHead replaces the painter's pen.
  painter_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
  if (headAtStart) DrawArrowHead(pen, QPointF(x1, y1), QPointF(x2, y2));
  if (headAtEnd) DrawArrowHead(pen, QPointF(x2, y2), QPointF(x1, y1));
}

bool GdiCanvas::DrawLine(int x1, int y1, int x2, int y2) {
  if (painter_) {
    if (!middleArrow_) {
      DrawSegment(x1, y1, x2, y2, startArrow_, endArrow_);
    } else {
      // The middle arrow is the end head of the first half, so the line is split at its
      // whole-pixel midpoint; (0, 0) to (101, 0) splits at x = 50.
      const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
      DrawSegment(x1, y1, mx, my, startArrow_, true);
      DrawSegment(mx, my, x2, y2, false, endArrow_);
    }
  }
  // Moves on even when nothing was painted, so a chain of LineTo calls keeps its course.
  current_ = QPoint(x2, y2);
  return true;
}

bool GdiCanvas::LineTo(int x, int y) { return DrawLine(current_.x(), current_.y(), x, y); }

bool GdiCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  QPen pen;
  if (!MakePen(pen)) return true;
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  // The right and bottom edges are exclusive: from 10 to 20 the width is 9, and a 1-pixel pen
  // marks columns 10 to 19.
  painter_->drawRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  return true;
}

bool GdiCanvas::FillRect(int x1, int y1, int x2, int y2) {
  if (!painter_) return true;
  const QColor c = ShapeColor(canvas_->brush.color);
  if (!c.isValid()) return true;
  painter_->setPen(Qt::NoPen);
  painter_->setBrush(c);
  painter_->drawRect(QRectF(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  return true;
}

bool GdiCanvas::FilledRectangle(int x1, int y1, int x2, int y2) {
  // The fill goes first so that the outline lies on top of it.
  FillRect(x1, y1, x2, y2);
  return Rectangle(x1, y1, x2, y2);
}

bool GdiCanvas::Circle(int cx, int cy, int radius) {
  QPen pen;
  if (!MakePen(pen)) return true;
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  painter_->drawEllipse(QRectF(cx - radius, cy - radius, 2.0 * radius, 2.0 * radius));
  return true;
}

bool GdiCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  QPen pen;
  if (!MakePen(pen)) return true;
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  // Here x2 and y2 belong to the box, unlike in Rectangle: from 10 to 20 the width is 11.
  painter_->drawEllipse(QRectF(x1, y1, x2 - x1 + 1, y2 - y1 + 1));
  return true;
}

bool GdiCanvas::Bezier(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  QPen pen;
  if (!MakePen(pen)) return true;
  QPainterPath path(QPointF(x1, y1));
  path.cubicTo(QPointF(x2, y2), QPointF(x3, y3), QPointF(x4, y4));
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  painter_->drawPath(path);
  return true;
}

int GdiCanvas::CircleFromPoints(double x1, double y1, double x2, double y2, double x3, double y3, double& cx,
                                double& cy, double& radius) {
  // The centre is where the perpendicular bisectors meet. For (0, 0), (10, 10), (20, 0) the
  // divisor is -200, x is -4000 / -200 / 2 = 10, y is 0 and the radius 10. The outputs are written
  // only on success.
  const double dx = x2 - x1, dy = y2 - y1, ex = x3 - x1, ey = y3 - y1;
  if (!((dx != 0 && ey != 0) || (dy != 0 && ex != 0))) return -1;
  const double divisor = dx * ey - dy * ex;
  if (divisor == 0) return -1;  // on one line
  const double x = x1 + (ey * (dx * dx + dy * dy) - dy * (ex * ex + ey * ey)) / divisor / 2;
  // With dy at 0 the first bisector is vertical and gives no y, so P3 is used; ey cannot be 0
  // then, as the divisor would have been 0 too.
  const double y = dy != 0 ? (dx * (x1 + x2 - 2 * x) + dy * (y1 + y2)) / dy / 2
                           : (ex * (x1 + x3 - 2 * x) + ey * (y1 + y3)) / ey / 2;
  const double r = (std::hypot(x1 - x, y1 - y) + std::hypot(x2 - x, y2 - y) + std::hypot(x3 - x, y3 - y)) / 3;
  // Nearly straight points give a huge circle. The limit of 1.0e9 keeps even the diameter within
  // an int for the callers that truncate it.
  if (!Usable(x) || !Usable(y) || !Usable(r)) return -1;
  cx = x;
  cy = y;
  radius = r;
  return 0;
}

double GdiCanvas::PointAngle(double cx, double cy, double px, double py) {
  const double dx = px - cx, dy = py - cy;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d == 0) return 0;
  // acos covers only half a turn, so the sign of dy picks the half. As y grows downwards, a point
  // straight below the centre is at 90 degrees and one straight above at 270.
  const double a = std::acos(std::clamp(dx / d, -1.0, 1.0)) * 180.0 / kPi;
  return dy >= 0 ? a : 360.0 - a;
}

void GdiCanvas::DrawArc(double x, double y, double w, double h, double startAngle, double sweep) {
  QPen pen;
  if (!MakePen(pen) || w <= 0 || h <= 0 || !std::isfinite(startAngle) || !std::isfinite(sweep)) return;
  // Angles are clockwise and measured on the ellipse itself; the painter
  // takes counter-clockwise parameter angles.
  const double a = w / 2, b = h / 2;
  const double t1 = EllipseParameter(startAngle, a, b);
  // On a circle, start 170 and sweep 20 give the parameters 170 and -170, a difference of -340,
  // which the loop below turns into 20.
  double span = EllipseParameter(startAngle + sweep, a, b) - t1;
  while (span < 0) span += 360;
  while (span >= 360) span -= 360;
  if (span == 0 && sweep >= 360) span = 360;
  if (span == 0) return;
  const QRectF box(x, y, w, h);
  QPainterPath path;
  // Moving to the start first avoids a line from the path's origin; the minus signs turn clockwise
  // angles into Qt's counter-clockwise ones.
  path.arcMoveTo(box, -t1);
  path.arcTo(box, -t1, -span);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  painter_->drawPath(path);
}

bool GdiCanvas::ThreePointArc(int x1, int y1, int x2, int y2, int x3, int y3, bool& found, double& startAngle,
                              double& endAngle) {
  // Points on one line leave found false and both angles 0, with nothing drawn; the return value
  // is true all the same.
  found = false;
  startAngle = endAngle = 0;
  double cx = 0, cy = 0, r = 0;
  if (CircleFromPoints(x1, y1, x2, y2, x3, y3, cx, cy, r) != 0) return true;
  const double cross = (x1 - cx) * (y2 - y1) - (y1 - cy) * (x2 - x1);
  double a1 = PointAngle(cx, cy, x1, y1), a3 = PointAngle(cx, cy, x3, y3);
  // DrawArc runs clockwise only, so the ends are exchanged when P2 lies the other way round from
  // P1. For (0, 0), (10, 10), (20, 0) the cross product is -100, and the arc runs from 0 to 180
  // degrees. The reported start angle is then that of P3.
  if (cross < 0) std::swap(a1, a3);
  DrawArc(Trunc(cx - r), Trunc(cy - r), Trunc(2 * r), Trunc(2 * r), a1, SweepBetween(a1, a3));
  found = true;
  startAngle = a1;
  endAngle = a3;
  return true;
}

bool GdiCanvas::ArcInBox(int width, int height, bool, double startAngle, double endAngle) {
  if (!painter_) return true;
  const double w = std::max(0, canvas_->pen.width);
  // The box is inset by the pen width on each side: width 100 with a pen of 3 starts at 3 and is
  // 94 wide.
  DrawArc(Trunc(w), Trunc(w), Trunc(width - 2 * w), Trunc(height - 2 * w), startAngle,
          SweepBetween(startAngle, endAngle));
  return true;
}

std::vector<QPoint> GdiCanvas::WavePoints(int x1, int y1, int x2, int y2, int x3, int y3) {
  ArcFrame f{};
  if (!FrameOf(x1, y1, x2, y2, x3, y3, f)) return {};
  const double cross = (x1 - f.cx) * (y2 - y1) - (y1 - f.cy) * (x2 - x1);
  // Positive means the angle grows, which is clockwise on screen.
  const double s = cross >= 0 ? 1.0 : -1.0;
  const int n = PieceCount(f, 20);
  if (n == 0) return {};
  // Covers whole pieces only, so the wave may stop short of P3 or, on an arc under 20 pixels, run
  // past it.
  const double turn = std::fabs(n * 20.0 / f.r);
  std::vector<QPoint> points;
  points.reserve(size_t(n) * 21);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= 20; ++j) {
      const double phi = f.theta0 + s * turn * i / n + s * turn * j / (20.0 * n);
      // One full sine per piece, across the arc: j = 5 lies 10 pixels outside the circle and j =
      // 15 lies 10 inside. h is 0 at both ends, so neighbouring pieces join.
      const double h = 10 * std::sin(kTwoPi * j / 20);
      points.emplace_back(Trunc(f.cx + (f.r + h) * std::cos(phi)), Trunc(f.cy + (f.r + h) * std::sin(phi)));
    }
  return points;
}

std::vector<QPoint> GdiCanvas::CoilPoints(int x1, int y1, int x2, int y2, int x3, int y3) {
  ArcFrame f{};
  if (!FrameOf(x1, y1, x2, y2, x3, y3, f)) return {};
  // Widened before multiplying, as the product of two int distances can exceed an int.
  const long long cross =
      static_cast<long long>(Trunc(x1 - f.cx)) * (y2 - y1) - static_cast<long long>(Trunc(y1 - f.cy)) * (x2 - x1);
  const double s = cross >= 0 ? 1.0 : -1.0;
  const int n = PieceCount(f, 10);
  if (n == 0) return {};
  const double turn = std::fabs(n * 10.0 / f.r);
  // A loop starts 6 pixels counter-clockwise of its centre; shifting the centres 6 pixels
  // clockwise makes the coil begin at about P1.
  const double offset = 6 / f.r;
  std::vector<QPoint> points;
  points.reserve(size_t(n) * 11 + 3);
  for (int i = 0; i < n; ++i) {
    // A loop needs 11 points to close; the last one runs three steps further, which is the + 3 in
    // the reserve.
    const int count = i == n - 1 ? 14 : 11;
    for (int j = 0; j < count; ++j) {
      const double phi = f.theta0 + s * turn * i / n + s * turn * j / (10.0 * n) + offset;
      // The loop point circles once at radius 6 while its centre advances 10 pixels along the arc.
      const double omega = kTwoPi * j / 10;
      points.emplace_back(Trunc(f.cx + f.r * std::cos(phi) + 6 * std::sin(phi + omega)),
                          Trunc(f.cy + f.r * std::sin(phi) - 6 * std::cos(phi + omega)));
    }
  }
  return points;
}

bool GdiCanvas::DrawPolyline(const std::vector<QPoint>& points) {
  if (points.empty()) return true;
  MoveTo(points.front().x(), points.front().y());
  // Each step is a line of its own, so dash patterns and arrow flags apply to it singly, and
  // current_ ends on the last point.
  for (size_t i = 1; i < points.size(); ++i) LineTo(points[i].x(), points[i].y());
  return true;
}

bool GdiCanvas::WaveArc(int x1, int y1, int x2, int y2, int x3, int y3) {
  return DrawPolyline(WavePoints(x1, y1, x2, y2, x3, y3));
}

bool GdiCanvas::CoilArc(int x1, int y1, int x2, int y2, int x3, int y3) {
  return DrawPolyline(CoilPoints(x1, y1, x2, y2, x3, y3));
}

bool GdiCanvas::TextOut(const QString& text, int x, int y) {
  if (!painter_) return true;
  const QColor c = TextColor();
  if (!c.isValid()) return true;
  const QFont font = MakeFont(false);
  painter_->setFont(font);
  painter_->setPen(c);
  // y is the top of the text, while drawText expects the baseline: y = 100 with an ascent of 12
  // draws at 112.
  painter_->drawText(QPointF(x, y + QFontMetricsF(font).ascent()), text);
  return true;
}

bool GdiCanvas::TextExtent(const QString& text, int& width, int& height) {
  width = height = 0;
  if (!canvas_) return true;
  // Text wraps at a width of 1024, and both results are capped at that value.
  const QRectF box = QFontMetricsF(MakeFont(true)).boundingRect(QRectF(0, 0, 1024, 1024), Qt::TextWordWrap, text);
  width = Trunc(std::min(box.width(), 1024.0));
  height = Trunc(std::min(box.height(), 1024.0));
  return true;
}
