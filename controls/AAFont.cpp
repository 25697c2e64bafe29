/*
 * Draws CP932 text into 24-bit pictures, with edges smoothed by counting samples. The setters all
 * end in RebuildWork, which keeps the work picture, the counters and the font in step with one
 * another. DrawText and SaveFontImage choose the positions; DrawCharAt renders one glyph into
 * work_ and sums it into coverage_, and BlendCoverage mixes that into the target, once for the
 * shadow and once for the text. The next glyph overwrites both buffers, so one object cannot draw
 * from two threads at once.
 */
#include "AAFont.h"

#include <QPainter>
#include <algorithm>

#include "AnsiCodec.h"

namespace {

// The house face's ideographic em box reaches 88% of the em above the
// baseline; with the baseline there a full-width character fills its cell
// from top to bottom, as in the fixed-pitch faces the layouts were made for.
constexpr int kBaselinePercent = 88;

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

bool IsSingleByteChar(unsigned char b) {
  return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

}  // namespace

namespace kv {

// Integer division truncates towards zero, so a negative difference is rounded away from zero by
// hand to get the floor. With quality 2 and one sample, 200 towards 0 steps by -((200 + 15) / 16)
// = -13 to 187, while 0 towards 200 steps by 12.
std::uint8_t AABlend(std::uint8_t v, std::uint8_t t, std::uint32_t samples, int quality) {
  const long long full = 1LL << (2 * quality);
  const long long d = (static_cast<long long>(t) - v) * samples;
  const long long step = d >= 0 ? d / full : -((-d + full - 1) / full);
  return static_cast<std::uint8_t>(std::clamp<long long>(v + step, 0, 255));
}

}  // namespace kv

AAFont::AAFont() : fontName_(QStringLiteral("ＭＳ ゴシック")) { RebuildWork(); }

AAFont::~AAFont() = default;

void AAFont::SetSize(int size) {
  size_ = std::clamp(size, kMinSize, kMaxSize);
  RebuildWork();
}

void AAFont::SetQuality(int shift) {
  quality_ = std::clamp(shift, kMinQuality, kMaxQuality);
  RebuildWork();
}

void AAFont::SetFontName(const QString& face) {
  fontName_ = face;
  RebuildWork();
}

void AAFont::SetStyle(TFontStyles style) {
  style_ = style & ~static_cast<TFontStyles>(fsItalic);
  RebuildWork();
}

void AAFont::RebuildWork() {
  const int cell = size_ << quality_;
  // Only a new side length needs a new picture; the old content does not matter, as DrawCharAt
  // clears it before each glyph. Size 24 at quality 2 gives 96 pixels.
  if (work_.width() != cell) work_ = QImage(cell, cell, QImage::Format_Grayscale8);
  coverage_.assign(static_cast<size_t>(size_) * size_, 0);
  kv::VclFont font;
  font.name = fontName_;
  font.height = cell;
  font.style = style_;
  workFont_ = kv::toQFont(font);
  // Samples are counted as ink or no ink: the glyph is drawn unsmoothed.
  workFont_.setStyleStrategy(QFont::NoAntialias);
}

void AAFont::DrawChar(QImage& target, int x, int y, std::string_view character) {
  DrawCharAt(target, x, y, character);
}

void AAFont::DrawCharAt(QImage& target, long long x, long long y, std::string_view character) {
  if (target.isNull() || target.format() != QImage::Format_RGB888 || character.empty()) return;
  const long long W = target.width(), H = target.height();
  const long long o = ShadowOffset;
  // The drawn part of the cell: cut at the right and bottom so that the
  // shadow still fits; the left and top edges clip pixel by pixel below.
  const int w = static_cast<int>(std::min<long long>(size_, W - x - o));
  const int h = static_cast<int>(std::min<long long>(size_, H - y - o));
  if (w <= 0 || h <= 0) return;
  // The box around text and shadow together, so that a cell wholly outside is dropped before the
  // costly glyph drawing. With a negative ShadowOffset, w and h may still pass the right or bottom
  // edge at the text's own position; BlendCoverage cuts that off.
  const long long reachLeft = std::min(x, x + o), reachTop = std::min(y, y + o);
  const long long reachRight = std::max(x, x + o) + w, reachBottom = std::max(y, y + o) + h;
  if (reachRight <= 0 || reachBottom <= 0 || reachLeft >= W || reachTop >= H) return;

  const QString text = AnsiToWide(character);
  if (text.isEmpty() || text.contains(QChar::ReplacementCharacter)) return;

  work_.fill(0);
  {
    // The inner block ends the painter before the pixels of work_ are read below.
    QPainter p(&work_);
    p.setFont(workFont_);
    p.setPen(Qt::white);
    p.drawText(QPointF(0, work_.height() * kBaselinePercent / 100), text);
  }

  std::fill(coverage_.begin(), coverage_.end(), 0u);
  const int rows = h << quality_, cols = w << quality_;
  for (int i = 0; i < rows; ++i) {
    const uchar* line = work_.constScanLine(i);
    // The counters are packed with w per row, not size_, so BlendCoverage must get the same w. At
    // quality 2, work column 9 counts for target column 9 >> 2 = 2.
    std::uint32_t* counters = coverage_.data() + static_cast<size_t>(i >> quality_) * w;
    for (int p = 0; p < cols; ++p)
      if (line[p] != 0) ++counters[p >> quality_];
  }

  if (o != 0) BlendCoverage(target, x + o, y + o, w, h, ShadowColor);
  BlendCoverage(target, x, y, w, h, TextColor);
}

void AAFont::BlendCoverage(QImage& target, long long x, long long y, int w, int h,
                           TColor color) const {
  const QColor c = kv::toQColor(color);
  if (!c.isValid()) return;
  const std::uint8_t t[3] = {static_cast<std::uint8_t>(c.red()),
                             static_cast<std::uint8_t>(c.green()),
                             static_cast<std::uint8_t>(c.blue())};
  const long long W = target.width(), H = target.height();
  const int k0 = static_cast<int>(std::clamp<long long>(-x, 0, w));
  const int k1 = static_cast<int>(std::clamp<long long>(W - x, 0, w));
  const int j0 = static_cast<int>(std::clamp<long long>(-y, 0, h));
  const int j1 = static_cast<int>(std::clamp<long long>(H - y, 0, h));
  for (int j = j0; j < j1; ++j) {
    uchar* line = target.scanLine(static_cast<int>(y + j));
    const std::uint32_t* counters = coverage_.data() + static_cast<size_t>(j) * w;
    for (int k = k0; k < k1; ++k) {
      const std::uint32_t n = counters[k];
      if (n == 0) continue;
      uchar* px = line + (x + k) * 3;
      for (int ch = 0; ch < 3; ++ch) px[ch] = kv::AABlend(px[ch], t[ch], n, quality_);
    }
  }
}

void AAFont::DrawText(QImage& target, int x, int y, std::string_view text) {
  const long long full = static_cast<long long>(size_) + Spacing;
  long long cx = x, cy = y;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsLeadByte(b)) {
      if (i + 1 >= text.size()) break;  // a lead byte without its trail byte
      DrawCharAt(target, cx, cy, text.substr(i, 2));
      cx += full;
      i += 2;
      continue;
    }
    if (IsSingleByteChar(b)) {
      DrawCharAt(target, cx, cy, text.substr(i, 1));
      // Half of the full advance, rounded down: size 24 with Spacing 1 gives 25 and 12, so two
      // half-width characters end a pixel short of one full-width character. The cursor moves even
      // when nothing was drawn.
      cx += full / 2;
    } else if (b == 0x0A) {
      cy += static_cast<long long>(size_) + LineSpacing;
      cx = x;
    } else if (b == 0x09) {
      cx += full * TabWidth / 2;
    }
    ++i;
  }
}

void AAFont::SaveFontImage(TColor background, const QString& fileName) {
  const int s = size_;
  QImage sheet(94 * s, 96 * s, QImage::Format_RGB888);
  if (sheet.isNull())
    throw kv::FontImageError(QStringLiteral("フォント画像（%1×%2）を作成できませんでした。")
                                 .arg(QString::number(94 * s), QString::number(96 * s))
                                 .toStdString());
  sheet.fill(kv::toQColor(background));

  char bytes[2];
  for (int b = 0x20; b <= 0x7E; ++b) {
    bytes[0] = static_cast<char>(b);
    DrawCharAt(sheet, (b - 0x20) * s / 2, 0, std::string_view(bytes, 1));
  }
  for (int b = 0xA1; b <= 0xDF; ++b) {
    bytes[0] = static_cast<char>(b);
    // Counting from 0xA0 leaves the first half cell of the second row blank.
    DrawCharAt(sheet, (b - 0xA0) * s / 2, s, std::string_view(bytes, 1));
  }
  // The first two rows hold the half-width characters, so counting starts at 2 * 94. The 47 lead
  // bytes have 188 trail bytes each, two full rows, which makes 94 more rows and fills the 96 of
  // the sheet.
  int k = 188;
  for (int lead = 0x81; lead <= 0xEF; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      bytes[0] = static_cast<char>(lead);
      bytes[1] = static_cast<char>(trail);
      DrawCharAt(sheet, s * (k % 94), s * (k / 94), std::string_view(bytes, 2));
      // Counted for pairs without a character too, so a cell's place depends on its code alone.
      ++k;
    }
  }
  if (!sheet.save(fileName, "BMP"))
    throw kv::FontImageError(QStringLiteral("フォント画像ファイル[%1]を保存できませんでした。")
                                 .arg(fileName)
                                 .toStdString());
}
