#pragma once

// Pixel checks for widget tests: render a widget (with its children) into an
// image and assert what a user would see, pixel by pixel. Header-only; for
// test runners started with the widgets application (APP widgets), which
// already runs the offscreen platform with the program's fonts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kv::test {

// A colour no control paints, put under the widget before rendering.
inline const QColor kUnpainted(1, 2, 3);

inline std::string ColorText(QRgb c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", qRed(c), qGreen(c), qBlue(c));
  return buf;
}

// Lays the widget out, lets pending events run and renders it at its
// current size onto `background`.
inline QImage Render(QWidget& widget, const QColor& background = kUnpainted) {
  widget.ensurePolished();
  QApplication::processEvents();
  QImage image(widget.size(), QImage::Format_RGB32);
  image.fill(background);
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

inline bool Same(QRgb a, const QColor& b) { return (a & 0xFFFFFFu) == (b.rgb() & 0xFFFFFFu); }

inline ::testing::AssertionResult PixelIs(const QImage& img, int x, int y, const QColor& expected) {
  if (!img.rect().contains(x, y))
    return ::testing::AssertionFailure() << "(" << x << "," << y << ") lies outside the image";
  const QRgb got = img.pixel(x, y);
  if (Same(got, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << ColorText(got) << ", expected "
                                       << ColorText(expected.rgb());
}

// Every pixel of r has the colour.
inline ::testing::AssertionResult AreaIs(const QImage& img, const QRect& r, const QColor& expected) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      auto res = PixelIs(img, x, y, expected);
      if (!res) return res << " in area (" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
    }
  return ::testing::AssertionSuccess();
}

// No pixel of r has the colour.
inline ::testing::AssertionResult AreaLacks(const QImage& img, const QRect& r, const QColor& colour) {
  const QRect area = r.intersected(img.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (Same(img.pixel(x, y), colour))
        return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") has " << ColorText(colour.rgb());
  return ::testing::AssertionSuccess();
}

// The smallest rectangle holding every pixel of the colour (null when none).
inline QRect BoundsOf(const QImage& img, const QColor& colour) {
  QRect bounds;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Same(img.pixel(x, y), colour)) bounds = bounds.united(QRect(x, y, 1, 1));
  return bounds;
}

// Text ink: anti-aliased glyphs of the house faces at small sizes (IPAGothic
// and IPAPGothic at 12 pixels) put no pixel at the full text colour, so text
// is found by the pixels that come within kInkTolerance of it in every
// channel (the cores of the strokes).
inline constexpr int kInkTolerance = 48;

inline bool IsInk(QRgb pixel, const QColor& colour) {
  return std::abs(qRed(pixel) - colour.red()) <= kInkTolerance &&
         std::abs(qGreen(pixel) - colour.green()) <= kInkTolerance &&
         std::abs(qBlue(pixel) - colour.blue()) <= kInkTolerance;
}

// The smallest rectangle holding the ink of text drawn in the colour (null
// when none).
inline QRect InkBoundsOf(const QImage& img, const QColor& colour) {
  QRect bounds;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (IsInk(img.pixel(x, y), colour)) bounds = bounds.united(QRect(x, y, 1, 1));
  return bounds;
}

// A picture of one colour, for geometry checks.
inline QImage Solid(int w, int h, const QColor& colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

}  // namespace kv::test
