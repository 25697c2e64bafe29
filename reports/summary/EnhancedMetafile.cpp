#include "EnhancedMetafile.h"

#include <QtEndian>
#include <cstdint>

namespace kv {

namespace {

constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmrStretchDiBits = 81;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kEmfVersion = 0x00010000;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
constexpr std::uint32_t kDibRgbColors = 0;

// The reference device: a 1920 by 1080 screen at 96 pixels per inch.
constexpr std::int32_t kDeviceWidth = 1920;
constexpr std::int32_t kDeviceHeight = 1080;
constexpr std::int32_t kDeviceWidthMm = 508;
constexpr std::int32_t kDeviceHeightMm = 286;

constexpr std::uint32_t kHeaderSize = 108;  // with both header extensions
constexpr std::uint32_t kStretchFixedSize = 80;
constexpr std::uint32_t kBitmapInfoSize = 40;
constexpr std::uint32_t kEofSize = 20;

class Writer {
 public:
  explicit Writer(QByteArray& out) : out_(out) {}
  void U32(std::uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out_.append(b, 4);
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U16(std::uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out_.append(b, 2);
  }
  void Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    I32(l);
    I32(t);
    I32(r);
    I32(b);
  }

 private:
  QByteArray& out_;
};

// Pixels to hundredths of a millimetre at 96 pixels per inch.
std::int32_t HundredthMm(std::int32_t pixels) {
  return static_cast<std::int32_t>((static_cast<std::int64_t>(pixels) * 2540 + 48) / 96);
}

}  // namespace

QByteArray EnhancedMetafileOfImage(const QImage& source) {
  if (source.isNull()) return {};
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  const std::int32_t w = image.width();
  const std::int32_t h = image.height();
  const std::uint32_t stride = (static_cast<std::uint32_t>(w) * 3 + 3) & ~3u;
  const std::uint32_t bitsSize = stride * static_cast<std::uint32_t>(h);
  const std::uint32_t stretchSize = kStretchFixedSize + kBitmapInfoSize + bitsSize;
  const std::uint32_t total = kHeaderSize + stretchSize + kEofSize;

  QByteArray out;
  out.reserve(static_cast<qsizetype>(total));
  Writer wr(out);

  // Header: bounds in pixels (inclusive), frame in 0.01 mm.
  wr.U32(kEmrHeader);
  wr.U32(kHeaderSize);
  wr.Rect(0, 0, w - 1, h - 1);
  wr.Rect(0, 0, HundredthMm(w) - 1, HundredthMm(h) - 1);
  wr.U32(kEmfSignature);
  wr.U32(kEmfVersion);
  wr.U32(total);
  wr.U32(3);  // records
  wr.U16(1);  // handles: only the reserved index 0
  wr.U16(0);  // reserved
  wr.U32(0);  // description length
  wr.U32(0);  // description offset
  wr.U32(0);  // palette entries
  wr.I32(kDeviceWidth);
  wr.I32(kDeviceHeight);
  wr.I32(kDeviceWidthMm);
  wr.I32(kDeviceHeightMm);
  wr.U32(0);  // pixel format size
  wr.U32(0);  // pixel format offset
  wr.U32(0);  // no OpenGL records
  wr.I32(kDeviceWidthMm * 1000);
  wr.I32(kDeviceHeightMm * 1000);

  // The picture: a bottom-up 24-bit DIB copied to (0, 0) at its size.
  wr.U32(kEmrStretchDiBits);
  wr.U32(stretchSize);
  wr.Rect(0, 0, w - 1, h - 1);
  wr.I32(0);  // xDest
  wr.I32(0);  // yDest
  wr.I32(0);  // xSrc
  wr.I32(0);  // ySrc
  wr.I32(w);  // cxSrc
  wr.I32(h);  // cySrc
  wr.U32(kStretchFixedSize);
  wr.U32(kBitmapInfoSize);
  wr.U32(kStretchFixedSize + kBitmapInfoSize);
  wr.U32(bitsSize);
  wr.U32(kDibRgbColors);
  wr.U32(kSrcCopy);
  wr.I32(w);  // cxDest
  wr.I32(h);  // cyDest
  // BITMAPINFOHEADER
  wr.U32(kBitmapInfoSize);
  wr.I32(w);
  wr.I32(h);
  wr.U16(1);   // planes
  wr.U16(24);  // bits per pixel
  wr.U32(0);   // BI_RGB
  wr.U32(bitsSize);
  wr.I32(3780);  // 96 pixels per inch in pixels per metre
  wr.I32(3780);
  wr.U32(0);
  wr.U32(0);
  QByteArray row(static_cast<qsizetype>(stride), '\0');
  for (int y = h - 1; y >= 0; --y) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < w; ++x) {  // RGB to BGR
      row[3 * x] = static_cast<char>(line[3 * x + 2]);
      row[3 * x + 1] = static_cast<char>(line[3 * x + 1]);
      row[3 * x + 2] = static_cast<char>(line[3 * x]);
    }
    out.append(row);
  }

  wr.U32(kEmrEof);
  wr.U32(kEofSize);
  wr.U32(0);   // palette entries
  wr.U32(16);  // palette offset
  wr.U32(kEofSize);
  return out;
}

}  // namespace kv
