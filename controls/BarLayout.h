#pragma once

// Geometry of the barcode image control, kept apart from the widget so it
// can be checked on its own: element widths, the customer barcode's width,
// frame thickness, comment placement, and the exact quarter-turn and mirror
// pixel remaps of the picture.

#include "BarSymbologies.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <string>
#include <vector>

enum TLocation : std::uint8_t { locLeft, locCenter, locRight };

namespace kv {

// Pixel width of every element of a module string. A module is `scale`
// pixels; in the two-width symbologies an element wider than one module is
// widened to w * ratio / 20 (integer division), ratio 20 to 30.
std::vector<int> BarElementWidths(TBarTypes type, const std::string& modules, int scale,
                                  int ratio);

// Pixel width of a customer barcode column string: from the first to the
// last bar column plus one column, 0 when there is no bar.
int CustomerBarWidth(const std::string& columns, int scale);

// Frame thickness that fits into `rect`: the requested one, or less when
// the rectangle is too small (0 when there is no room at all).
int FitFrameThickness(const QRect& rect, int requested);

// Horizontal offset of a comment of the given width in an area `areaWidth`
// wide; never negative.
int CommentOffset(TLocation loc, int areaWidth, int textWidth);

// Upright top-left corner of a barcode area of w x v pixels that is seen at
// (left, top) on a control of controlWidth x controlHeight turned by angle.
QPoint UprightCorner(int angle, int controlWidth, int controlHeight, int left, int top, int w,
                     int v);

// Quarter turn clockwise on the screen: (x, y) -> (H - 1 - y, x) for 90,
// (W - 1 - x, H - 1 - y) for 180, (y, W - 1 - x) for 270; other angles
// return the image unchanged. The result is 32 bits per pixel.
QImage RotateImageExact(const QImage& image, int angle);

// Left-right mirror: (x, y) -> (W - 1 - x, y), 32 bits per pixel.
QImage MirrorImageExact(const QImage& image);

}  // namespace kv
