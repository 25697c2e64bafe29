/*
 * Stateless geometry for the barcode control: results depend on the arguments alone, so the
 * functions can be called in any order. A module string becomes pixel widths, and frames and
 * comments are fitted into the room there is. A position seen on the turned control is mapped back
 * to upright drawing coordinates, which the pixel rotation then carries to the screen.
 */
#include "BarLayout.h"

#include <algorithm>

namespace kv {

std::vector<int> BarElementWidths(TBarTypes type, const std::string& modules, int scale,
                                  int ratio) {
  const bool twoWidth = IsTwoWidthSymbology(type);
  std::vector<int> widths;
  widths.reserve(modules.size());
  for (char m : modules) {
    int w = ((m - '0') / 2 + 1) * scale;
    // At scale 2 a '3' is 4 pixels and ratio 25 makes it 5; at scale 1 the same ratio gives 50 /
    // 20 = 2, so the division drops the fraction.
    if (twoWidth && w > scale) w = w * ratio / 20;
    widths.push_back(w);
  }
  return widths;
}

int CustomerBarWidth(const std::string& columns, int scale) {
  const auto first = columns.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const auto last = columns.find_last_not_of('0');
  return int(last - first + 2) * scale;
}

int FitFrameThickness(const QRect& rect, int requested) {
  // rect is half-open: right and bottom lie outside.
  const int h = rect.height();
  const int w = rect.width();
  int t = std::min(h / 2, w / 2);
  // Keeps at least two pixels free inside: a side of 10 gives 5, then 4, and two edges take 8.
  if (t > 0) --t;
  if (t <= 0) return 0;
  return std::min(t, requested);
}

int CommentOffset(TLocation loc, int areaWidth, int textWidth) {
  int x = 0;
  if (loc == locCenter) x = (areaWidth - textWidth) / 2;
  else if (loc == locRight) x = areaWidth - textWidth;
  return std::max(x, 0);
}

QPoint UprightCorner(int angle, int controlWidth, int controlHeight, int left, int top, int w,
                     int v) {
  switch (angle) {
    // Inverts the turn: controlWidth 100, left 10 and v 30 give y = 60, which rotation puts back
    // at 100 - 60 - 30 = 10.
    case 90: return {top, controlWidth - left - v};
    case 180: return {controlWidth - left - w, controlHeight - top - v};
    case 270: return {controlHeight - top - w, left};
    default: return {left, top};
  }
}

QImage RotateImageExact(const QImage& image, int angle) {
  // Other angles also keep the image's own pixel format.
  if (angle != 90 && angle != 180 && angle != 270) return image;
  const QImage src = image.convertToFormat(QImage::Format_RGB32);
  const int W = src.width();
  const int H = src.height();
  QImage dst = angle == 180 ? QImage(W, H, QImage::Format_RGB32)
                            : QImage(H, W, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < W; ++x) {
      int nx = 0, ny = 0;
      if (angle == 90) {
        nx = H - 1 - y;
        ny = x;
      } else if (angle == 180) {
        nx = W - 1 - x;
        ny = H - 1 - y;
      } else {
        nx = y;
        ny = W - 1 - x;
      }
      reinterpret_cast<QRgb*>(dst.scanLine(ny))[nx] = line[x];
    }
  }
  return dst;
}

QImage MirrorImageExact(const QImage& image) {
  const QImage src = image.convertToFormat(QImage::Format_RGB32);
  const int W = src.width();
  QImage dst(W, src.height(), QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
    for (int x = 0; x < W; ++x) out[W - 1 - x] = in[x];
  }
  return dst;
}

}  // namespace kv
