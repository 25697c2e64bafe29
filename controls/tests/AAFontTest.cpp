#include <QDir>
#include <QTemporaryDir>
#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AAFont.h"
#include "PixelTest.h"

using kv::test::AreaLacks;
using kv::test::BoundsOf;

namespace {

const std::string kSquare = "\x81\xA1";  // a filled square, full width
const std::string kHiragana = "\x82\xA0";
const QColor kBlueBg(0, 0, 255), kWhite(255, 255, 255), kRed(255, 0, 0), kBlack(0, 0, 0);

QImage Target(int w, int h, const QColor& fill) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(fill);
  return img;
}

bool HasColour(const QImage& img, const QColor& c) { return !BoundsOf(img, c).isNull(); }

// The smallest rectangle of the pixels that pass the test.
template <class Test>
QRect BoundsWhere(const QImage& img, Test test) {
  QRect bounds;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (test(img.pixelColor(x, y))) bounds = bounds.united(QRect(x, y, 1, 1));
  return bounds;
}

TEST(AAFont, BlendMovesEachChannelByTheInkedShare) {
  struct Case {
    int v, t;
    unsigned samples;
    int quality, expected;
  };
  const Case cases[] = {
      {0, 255, 16, 2, 255},   // all samples inked: exactly the colour
      {0, 255, 8, 2, 127},    // half of them: floor(255 * 8 / 16)
      {37, 200, 0, 2, 37},    // no ink: unchanged
      {255, 0, 8, 2, 127},    // towards a darker colour the step rounds down too
      {255, 0, 16, 2, 0},     //
      {90, 90, 5, 2, 90},     // already the colour
      {0, 255, 1, 0, 255},    // one sample per pixel
      {0, 255, 128, 4, 127},  // 16 x 16 samples
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.v << " -> " << c.t << ", " << c.samples << " samples, q " << c.quality);
    EXPECT_EQ(kv::AABlend(std::uint8_t(c.v), std::uint8_t(c.t), c.samples, c.quality), c.expected);
  }
}

TEST(AAFont, CharacterIsSmoothedAndLiesOnItsShadow) {
  // A fresh font: white text, a black shadow one pixel right and below,
  // 4 x 4 samples a pixel, 24-pixel cells.
  AAFont font;
  QImage img = Target(40, 40, QColor(0, 0, 255));
  font.DrawChar(img, 4, 4, kSquare);

  const QRect white = BoundsOf(img, kWhite);
  // Only the shadow darkens the blue without adding red or green.
  const QRect black = BoundsWhere(
      img, [](const QColor& c) { return c.red() == 0 && c.green() == 0 && c.blue() < 255; });
  ASSERT_FALSE(white.isNull());
  ASSERT_FALSE(black.isNull());
  EXPECT_TRUE(QRect(4, 4, 24, 24).contains(white));
  EXPECT_TRUE(kv::test::PixelIs(img, 16, 16, kWhite));  // the middle of the square is fully inked
  // The shadow shows right of and below the text, never left of or above it.
  EXPECT_GT(black.right(), white.right());
  EXPECT_GT(black.bottom(), white.bottom());
  EXPECT_GE(black.left(), white.left());
  EXPECT_GE(black.top(), white.top());

  // Edges are blended: every value is one of the 17 steps of 16 samples,
  // and some lie between the background and the colours.
  std::set<int> steps;
  for (int n = 0; n <= 16; ++n) steps.insert(255 * n / 16);
  bool between = false;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      EXPECT_TRUE(steps.count(c.red()) && steps.count(c.green())) << x << "," << y;
      between = between || (c.red() > 0 && c.red() < 255);
    }
  EXPECT_TRUE(between);
}

TEST(AAFont, DrawingIsClippedOnEverySide) {
  // A character at (x, y) in a 40 x 40 target shows exactly the part that
  // the same character shows in a large target, nothing wraps to other rows.
  AAFont font;
  font.TextColor = clWhite;
  font.ShadowColor = clRed;
  struct Case {
    int x, y, shadow;
  };
  const Case cases[] = {{-10, -10, 1}, {-20, 12, 1}, {12, -20, 1},
                        {-5, -5, -3},  {2, 2, -6},   {-23, -23, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " shadow " << c.shadow);
    font.ShadowOffset = c.shadow;
    QImage clipped = Target(40, 40, kBlueBg);
    font.DrawChar(clipped, c.x, c.y, kSquare);
    QImage large = Target(120, 120, kBlueBg);
    font.DrawChar(large, c.x + 40, c.y + 40, kSquare);
    EXPECT_EQ(clipped, large.copy(40, 40, 40, 40));
  }

  // At the right edge the cell is cut so that its shadow still fits: at
  // x = W - 10 the text covers 9 columns and the shadow the last one.
  font.ShadowOffset = 1;
  QImage edge = Target(40, 40, kBlueBg);
  font.DrawChar(edge, 30, 4, kSquare);
  EXPECT_EQ(BoundsOf(edge, kWhite).right(), 38);
  EXPECT_TRUE(AreaLacks(edge, QRect(39, 0, 1, 40), kWhite));
  EXPECT_EQ(BoundsOf(edge, kRed).right(), 39);
}

TEST(AAFont, BadInputNeitherCrashesNorWritesOutside) {
  AAFont font;
  const QImage blank = Target(30, 30, kBlueBg);
  struct Case {
    const char* name;
    int x, y, shadow;
    std::string text;
  };
  const Case cases[] = {
      {"far left and above", INT_MIN, INT_MIN, 1, kSquare},
      {"far right and below", INT_MAX, INT_MAX, 1, kSquare},
      {"huge shadow", 0, 0, INT_MAX, kSquare},
      {"lone lead byte", 0, 0, 1, "\x82"},
      {"lead byte without a valid trail byte", 0, 0, 1, "\x82\x0A"},
      {"empty text", 0, 0, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    font.ShadowOffset = c.shadow;
    QImage img = blank;
    font.DrawChar(img, c.x, c.y, c.text);
    font.DrawText(img, c.x, c.y, c.text);
    EXPECT_EQ(img, blank);
  }

  // A shadow far up and left is simply not seen; the text is.
  QImage farShadow = blank, noShadow = blank;
  font.ShadowOffset = INT_MIN;
  font.DrawText(farShadow, 2, 2, kSquare);
  font.ShadowOffset = 0;
  font.DrawText(noShadow, 2, 2, kSquare);
  EXPECT_NE(noShadow, blank);
  EXPECT_EQ(farShadow, noShadow);

  // Out-of-range sizes are brought into range instead of building a work
  // picture of hundreds of megabytes.
  font.ShadowOffset = 1;
  font.SetQuality(30);
  EXPECT_EQ(font.GetQuality(), AAFont::kMaxQuality);
  font.SetQuality(-3);
  EXPECT_EQ(font.GetQuality(), 0);
  font.SetSize(1 << 20);
  EXPECT_EQ(font.GetSize(), AAFont::kMaxSize);
  font.SetSize(-5);
  EXPECT_EQ(font.GetSize(), AAFont::kMinSize);
  font.SetSize(24);
  font.SetQuality(30);
  QImage img = blank;
  font.DrawChar(img, 2, 2, kSquare);
  EXPECT_TRUE(HasColour(img, kWhite));

  // A target that is not a 24-bit picture is left alone.
  QImage other(30, 30, QImage::Format_RGB32);
  other.fill(kBlueBg);
  const QImage before = other;
  font.DrawText(other, 0, 0, "AB");
  EXPECT_EQ(other, before);
}

TEST(AAFont, TextAdvancesByCellsTabsAndLines) {
  struct Piece {
    std::string bytes;
    int dx, dy;
  };
  struct Case {
    const char* name;
    std::string text;
    int spacing, lineSpacing;
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"half-width letters and a line feed",
       "AB\nC",
       0,
       0,
       {{"A", 0, 0}, {"B", 12, 0}, {"C", 0, 24}}},
      {"carriage return neither draws nor advances", "A\rB", 0, 0, {{"A", 0, 0}, {"B", 12, 0}}},
      {"tab of four half cells", "A\tB", 0, 0, {{"A", 0, 0}, {"B", 60, 0}}},
      {"full-width then half-width", kHiragana + "A", 0, 0, {{kHiragana, 0, 0}, {"A", 24, 0}}},
      {"half-width katakana",
       "\xB1"
       "A",
       0,
       0,
       {{"\xB1", 0, 0}, {"A", 12, 0}}},
      {"spacing and line spacing",
       "A" + kHiragana + "\nB",
       4,
       3,
       {{"A", 0, 0}, {kHiragana, 14, 0}, {"B", 0, 27}}},
      {"a lead byte at the end is dropped", "A\x82", 0, 0, {{"A", 0, 0}}},
      {"other control bytes are skipped",
       std::string("A\x01\x1F\x7F\x80\xA0\xF0", 7) + "B",
       0,
       0,
       {{"A", 0, 0}, {"B", 12, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AAFont font;
    font.Spacing = c.spacing;
    font.LineSpacing = c.lineSpacing;
    QImage text = Target(120, 70, kBlueBg);
    font.DrawText(text, 5, 3, c.text);
    QImage chars = Target(120, 70, kBlueBg);
    for (const auto& p : c.pieces) font.DrawChar(chars, 5 + p.dx, 3 + p.dy, p.bytes);
    EXPECT_NE(chars, Target(120, 70, kBlueBg));
    EXPECT_EQ(text, chars);
  }
}

TEST(AAFont, ItalicIsNeverKept) {
  // A face with a bold of its own: the house faces (IPAGothic, IPAPGothic)
  // have none, and their unsmoothed glyphs, which this font draws, are not
  // emboldened.
  auto draw = [](TFontStyles style) {
    AAFont font;
    font.SetFontName(QStringLiteral("Noto Sans CJK JP"));
    font.SetStyle(style);
    QImage img = Target(60, 30, kBlueBg);
    font.DrawText(img, 0, 0, "Af");
    return img;
  };
  EXPECT_EQ(draw(fsBold | fsItalic), draw(fsBold));
  EXPECT_NE(draw(fsBold), draw(0));
  EXPECT_EQ(draw(fsItalic), draw(0));
}

TEST(AAFont, FontSheetHoldsTheWholeCodePage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("font.bmp"));
  AAFont font;
  font.SetQuality(0);
  font.TextColor = clWhite;
  font.ShadowOffset = 0;
  font.SaveFontImage(clBlack, path);

  QImage sheet(path);
  ASSERT_FALSE(sheet.isNull());
  EXPECT_EQ(sheet.size(), QSize(2256, 2304));
  const auto inked = [&](int x, int y, int w) {
    return HasColour(sheet.copy(x, y, w, 24), kWhite);
  };
  EXPECT_TRUE(inked(('A' - 0x20) * 12, 0, 12));    // row 0: ASCII
  EXPECT_FALSE(inked(0, 0, 12));                   // the blank
  EXPECT_TRUE(inked((0xB1 - 0xA0) * 12, 24, 12));  // row 1: half-width katakana
  // Lead byte 0x82 starts at index 188 + 188; trail 0x9F (the first
  // hiragana) follows 0x7F, which has no place.
  const int k = 188 + 188 + (0x9F - 0x40 - 1);
  EXPECT_TRUE(inked(24 * (k % 94), 24 * (k / 94), 24));

  EXPECT_THROW(font.SaveFontImage(clBlack, dir.filePath(QStringLiteral("missing/font.bmp"))),
               kv::FontImageError);
}

}  // namespace
