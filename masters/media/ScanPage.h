#pragma once

// A page as the scanner delivered it, and its picture.

#include <QByteArray>
#include <QImage>

#include <vector>

#include "ScannerBackend.h"

namespace kv {

struct ScanFrame {
  ScanParameters parameters;
  QByteArray data;  // the frame's lines, each bytesPerLine long
};

// One page: a single RGB or grey frame, or the red, green and blue frames
// of a three-pass scan.
struct RawScanPage {
  std::vector<ScanFrame> frames;
};

// The page as a picture: RGB888 for colour, Grayscale8 for grey and line
// art (a set bit is black). 16-bit samples (native byte order) are reduced
// to 8 bits. A frame of unknown height takes as many whole lines as it
// holds. A null image when the page cannot be decoded.
QImage DecodeScanPage(const RawScanPage& page);

}  // namespace kv
