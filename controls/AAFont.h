#pragma once

// AAFont: anti-aliased text by supersampling.
//
// Each character is drawn large, white on black and without smoothing, into
// a private work picture of Size * 2^Quality pixels square. The inked work
// pixels are counted per target pixel (2^Quality x 2^Quality samples each),
// and the text colour is blended into a 24-bit target picture in proportion
// to the count: a channel value v moves towards the colour's channel t by
// floor((t - v) * n / 4^Quality) for n inked samples. A drop shadow in
// ShadowColor is blended first, ShadowOffset pixels to the right and below,
// so the text lies over it.
//
// Text comes as CP932 bytes: lead bytes 0x81-0x9F and 0xE0-0xEF start a
// full-width character (one cell of Size pixels), the bytes 0x20-0x7E and
// 0xA1-0xDF are half-width characters (half a cell). Every character is
// drawn into a cell of Size x Size pixels with its top-left corner at the
// cursor; Size is also the line height.
//
// Targets are QImage::Format_RGB888 pictures; a picture of another format
// is left as it is. Drawing is clipped to the target on all four sides, so
// any position and any shadow offset are safe.

#include <QImage>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Graphics.h"

class AAFont {
 public:
  // Allowed character sizes and supersampling shifts. Larger values are
  // brought into range: the work picture grows with (Size * 2^Quality)^2.
  static constexpr int kMinSize = 1;
  static constexpr int kMaxSize = 128;
  static constexpr int kMinQuality = 0;
  static constexpr int kMaxQuality = 4;

  AAFont();
  virtual ~AAFont();
  AAFont(const AAFont&) = delete;
  AAFont& operator=(const AAFont&) = delete;

  int GetSize() const { return size_; }
  // Character cell in target pixels (clamped to kMinSize..kMaxSize).
  void SetSize(int size);
  int GetQuality() const { return quality_; }
  // Supersampling shift (clamped to kMinQuality..kMaxQuality).
  void SetQuality(int shift);
  const QString& GetFontName() const { return fontName_; }
  void SetFontName(const QString& face);
  TFontStyles GetStyle() const { return style_; }
  // Italic is never kept: slanted glyphs would leave their cell. Bold draws
  // the face's own bold, or the regular glyphs widened by a twenty-fourth
  // of the cell for a face without one (the house faces).
  void SetStyle(TFontStyles style);

  TColor TextColor = clWhite;
  TColor ShadowColor = clBlack;
  // Pixels right of and below the text; 0 draws no shadow.
  int ShadowOffset = 1;
  // Extra advance after each character and between lines.
  int Spacing = 0;
  int LineSpacing = 0;
  // A tab advances by this many half-width cells.
  int TabWidth = 4;

  // Draws one character (one or two CP932 bytes) with its cell's top-left
  // corner at (x, y). Bytes that are not a character of the code page draw
  // nothing.
  void DrawChar(QImage& target, int x, int y, std::string_view character);
  // Draws CP932 text from (x, y): a line feed returns to x on the next line,
  // a tab advances TabWidth half cells, other control bytes (a carriage
  // return among them) are skipped, and a lead byte at the very end of the
  // text is dropped.
  void DrawText(QImage& target, int x, int y, std::string_view text);
  // Draws every character of the code page on a sheet of 94 x 96 cells in
  // the background colour and writes it to a bitmap file. Throws
  // kv::FontImageError when the sheet cannot be made or written.
  void SaveFontImage(TColor background, const QString& fileName);

 private:
  void RebuildWork();
  void DrawCharAt(QImage& target, long long x, long long y, std::string_view character);
  void BlendCoverage(QImage& target, long long x, long long y, int w, int h, TColor color) const;

  QImage work_;
  QFont workFont_;
  std::vector<std::uint32_t> coverage_;
  int size_ = 24;
  int quality_ = 2;
  QString fontName_;
  TFontStyles style_ = 0;
  // Bold asked for a face without a bold of its own: drawn as a stroked
  // outline of the regular glyph.
  bool emboldenOutline_ = false;
};

namespace kv {

struct FontImageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One channel value v blended towards t by `samples` inked samples out of
// 4^quality: v + floor((t - v) * samples / 4^quality).
std::uint8_t AABlend(std::uint8_t v, std::uint8_t t, std::uint32_t samples, int quality);

}  // namespace kv
