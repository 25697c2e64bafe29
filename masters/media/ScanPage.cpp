/*
 * Turns the raw lines of a scanned page into an 8-bit image. The first frame decides the path:
 * grey and RGB pages are read from that frame alone, anything else must supply red, green and blue
 * frames, which are merged. LineFits() and FrameLines() check the sizes before Sample() reads a
 * byte, because Sample() checks no bounds.
 */
#include "ScanPage.h"

#include <cstring>

namespace kv {
namespace {

// Sample `index` (0-based, counting samples along the line) of a line at
// `depth` bits, as 0..255.
inline int Sample(const unsigned char* line, int index, int depth) {
  switch (depth) {
    // The leftmost sample is the highest bit: index 10 reads byte 1, shifted right by 5.
    case 1: return (line[index >> 3] >> (7 - (index & 7))) & 1 ? 255 : 0;
    case 8: return line[index];
    case 16: {
      // Copied with memcpy because the data need not be aligned for quint16. The high byte is
      // kept: 0x1234 gives 0x12.
      quint16 v;
      std::memcpy(&v, line + 2 * index, 2);
      return v >> 8;
    }
    default: return 0;
  }
}

bool DepthSupported(int depth) { return depth == 1 || depth == 8 || depth == 16; }

// Lines the frame really holds.
int FrameLines(const ScanFrame& f) {
  const ScanParameters& p = f.parameters;
  if (p.bytesPerLine <= 0) return 0;
  // An incomplete last line is dropped: 1000 bytes at 300 per line are 3 lines, even if p.lines
  // says 5.
  const int whole = static_cast<int>(f.data.size() / p.bytesPerLine);
  return p.lines < 0 ? whole : std::min(p.lines, whole);
}

// Computed in 64 bits, as the product can exceed an int, and rounded up to bytes: 10 one-bit
// samples need 2. Padding after the samples is allowed.
bool LineFits(const ScanParameters& p, int samplesPerPixel) {
  const qint64 bits = static_cast<qint64>(p.pixelsPerLine) * samplesPerPixel * p.depth;
  return p.pixelsPerLine > 0 && (bits + 7) / 8 <= p.bytesPerLine;
}

}  // namespace

QImage DecodeScanPage(const RawScanPage& page) {
  if (page.frames.empty()) return {};
  const ScanFrame& first = page.frames.front();
  const ScanParameters& p = first.parameters;
  if (!DepthSupported(p.depth)) return {};

  if (p.format == kFrameGray || p.format == kFrameRgb) {
    const bool rgb = p.format == kFrameRgb;
    if (!LineFits(p, rgb ? 3 : 1)) return {};
    const int height = FrameLines(first);
    if (height <= 0) return {};
    QImage image(p.pixelsPerLine, height, rgb ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull()) return {};
    for (int y = 0; y < height; ++y) {
      const auto* src = reinterpret_cast<const unsigned char*>(first.data.constData()) +
                        static_cast<qsizetype>(y) * p.bytesPerLine;
      uchar* dst = image.scanLine(y);
      if (rgb) {
        for (int x = 0; x < p.pixelsPerLine * 3; ++x) dst[x] = static_cast<uchar>(Sample(src, x, p.depth));
      } else {
        for (int x = 0; x < p.pixelsPerLine; ++x) {
          const int v = Sample(src, x, p.depth);
          // Line art: a set bit is black.
          dst[x] = static_cast<uchar>(p.depth == 1 ? 255 - v : v);
        }
      }
    }
    return image;
  }

  // Three-pass colour: one frame per channel, of the same size.
  const ScanFrame* channels[3] = {nullptr, nullptr, nullptr};
  for (const ScanFrame& f : page.frames) {
    // Frames may come in any order; a repeated colour replaces the earlier frame.
    const int c = f.parameters.format - kFrameRed;
    if (c < 0 || c > 2) return {};
    if (f.parameters.depth != p.depth || f.parameters.pixelsPerLine != p.pixelsPerLine) return {};
    if (!LineFits(f.parameters, 1)) return {};
    channels[c] = &f;
  }
  if (!channels[0] || !channels[1] || !channels[2]) return {};
  int height = FrameLines(*channels[0]);
  for (const ScanFrame* f : channels) height = std::min(height, FrameLines(*f));
  if (height <= 0) return {};
  QImage image(p.pixelsPerLine, height, QImage::Format_RGB888);
  if (image.isNull()) return {};
  for (int c = 0; c < 3; ++c) {
    const ScanParameters& cp = channels[c]->parameters;
    for (int y = 0; y < height; ++y) {
      const auto* src = reinterpret_cast<const unsigned char*>(channels[c]->data.constData()) +
                        static_cast<qsizetype>(y) * cp.bytesPerLine;
      uchar* dst = image.scanLine(y);
      // Each pass fills every third byte: green (c = 1) of pixel 2 goes to byte 7.
      for (int x = 0; x < cp.pixelsPerLine; ++x) dst[3 * x + c] = static_cast<uchar>(Sample(src, x, cp.depth));
    }
  }
  return image;
}

}  // namespace kv
