/*
 * Tests that paint through Canvas onto a small white image and then read exact pixels back. Draw
 * makes the image, runs a lambda on a Canvas and returns the result once that Canvas is gone. The
 * first test walks a table of such lambdas, each with the areas and colours it must leave behind.
 * The text tests also measure with the same canvas, so their boxes follow the font in use instead
 * of fixed sizes. The last test wraps a QPainter it owns, to see what Canvas leaves changed on it.
 */
#include "Canvas.h"
#include "PixelTest.h"

#include <functional>

using kv::Canvas;
using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::PixelIs;

namespace {

const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kRed(255, 0, 0), kYellow(255, 255, 0),
    kGreen(0, 128, 0), kBlue(0, 0, 255), kMagenta(255, 0, 255);

// White is the untouched state: a white pixel in the result was either not painted or painted
// white, so the cases draw in other colours.
QImage Draw(const std::function<void(Canvas&)>& draw, QSize size = QSize(20, 20)) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(kWhite);
  {
    // The inner block ends the Canvas before the image is returned, so nothing is still painting
    // on it when the pixels are read.
    Canvas c(&img);
    draw(c);
  }
  return img;
}

// Every pixel of the area must have the colour. The area is x, y, width, height, while Rectangle
// takes two corners: Rectangle(2, 2, 8, 8) has its top edge at QRect(2, 2, 6, 1).
struct Expect {
  QRect area;
  QColor colour;
};

// Each case gets a fresh image and Canvas from Draw, so pen and brush settings do not carry over
// to the next one.
struct CanvasCase {
  const char* name;
  std::function<void(Canvas&)> draw;
  std::vector<Expect> expect;
};

TEST(Canvas, DrawsOnTheSamePixelsAsTheDesktop) {
  const std::vector<CanvasCase> cases = {
      {"frame of Rectangle(0,0,10,10) covers pixels 0-9",
       [](Canvas& c) {
         c.brush.style = bsClear;
         c.Rectangle(0, 0, 10, 10);
       },
       {{QRect(0, 0, 10, 1), kBlack},
        {QRect(0, 9, 10, 1), kBlack},
        {QRect(0, 0, 1, 10), kBlack},
        {QRect(9, 0, 1, 10), kBlack},
        {QRect(1, 1, 8, 8), kWhite},
        {QRect(10, 0, 1, 11), kWhite},
        {QRect(0, 10, 11, 1), kWhite}}},
      {"Rectangle fills its inside with the brush",
       [](Canvas& c) {
         c.brush.color = clRed;
         // The corners 2 and 8 give pixels 2 to 7. The pen takes 2 and 7, which leaves 3 to 6, a
         // 4x4 red inside.
         c.Rectangle(2, 2, 8, 8);
       },
       {{QRect(2, 2, 6, 1), kBlack}, {QRect(7, 2, 1, 6), kBlack}, {QRect(3, 3, 4, 4), kRed}, {QRect(8, 2, 1, 7), kWhite}}},
      {"Rectangle without pen fills one pixel less right and below",
       [](Canvas& c) {
         c.pen.style = psClear;
         c.brush.color = clRed;
         // The column and row at 9, where the pen would draw, stay white: the fill ends at 8.
         c.Rectangle(0, 0, 10, 10);
       },
       {{QRect(0, 0, 9, 9), kRed}, {QRect(9, 0, 1, 10), kWhite}, {QRect(0, 9, 10, 1), kWhite}}},
      {"horizontal LineTo leaves out its end pixel",
       [](Canvas& c) {
         c.MoveTo(0, 5);
         c.LineTo(10, 5);
       },
       {{QRect(0, 5, 10, 1), kBlack}, {QRect(10, 5, 1, 1), kWhite}, {QRect(0, 4, 11, 1), kWhite}}},
      {"vertical LineTo upwards leaves out its end pixel",
       [](Canvas& c) {
         c.MoveTo(3, 12);
         // Going up, the start row 12 is painted and the end row 2 is not, so ten rows from 3 to
         // 12 are black.
         c.LineTo(3, 2);
       },
       {{QRect(3, 3, 1, 10), kBlack}, {QRect(3, 2, 1, 1), kWhite}, {QRect(3, 13, 1, 1), kWhite}}},
      {"diagonal LineTo leaves out its end pixel",
       [](Canvas& c) {
         c.MoveTo(0, 0);
         c.LineTo(5, 5);
       },
       {{QRect(0, 0, 1, 1), kBlack}, {QRect(4, 4, 1, 1), kBlack}, {QRect(5, 5, 1, 1), kWhite}, {QRect(1, 0, 1, 1), kWhite}}},
      {"a polyline of LineTo calls is closed without gaps",
       [](Canvas& c) {
         c.MoveTo(1, 1);
         c.LineTo(6, 1);
         // The first line leaves out (6, 1), but the second starts there and paints it, which
         // closes the corner. Only the last end point, (6, 6), stays open.
         c.LineTo(6, 6);
       },
       {{QRect(1, 1, 6, 1), kBlack}, {QRect(6, 1, 1, 5), kBlack}, {QRect(6, 6, 1, 1), kWhite}}},
      {"dotted line paints its gaps with a solid brush",
       [](Canvas& c) {
         c.pen.style = psDot;
         // The brush colours the gaps here: the pattern is three pixels of pen, then three of
         // brush.
         c.brush.color = clYellow;
         c.MoveTo(0, 0);
         c.LineTo(12, 0);
       },
       {{QRect(0, 0, 3, 1), kBlack}, {QRect(3, 0, 3, 1), kYellow}, {QRect(6, 0, 3, 1), kBlack}, {QRect(12, 0, 1, 1), kWhite}}},
      {"dotted line leaves its gaps with a clear brush",
       [](Canvas& c) {
         c.pen.style = psDot;
         c.brush.style = bsClear;
         c.MoveTo(0, 0);
         c.LineTo(12, 0);
       },
       {{QRect(0, 0, 3, 1), kBlack}, {QRect(3, 0, 3, 1), kWhite}}},
      {"dotted line drawn leftwards starts its pattern at its start point",
       [](Canvas& c) {
         c.pen.style = psDot;
         c.brush.color = clYellow;
         c.MoveTo(11, 0);
         // The end at -1 makes 0 the last painted pixel. Twelve pixels from 11 down to 0 hold four
         // whole runs of three, the first black one at 9 to 11.
         c.LineTo(-1, 0);
       },
       {{QRect(9, 0, 3, 1), kBlack}, {QRect(6, 0, 3, 1), kYellow}, {QRect(3, 0, 3, 1), kBlack}, {QRect(0, 0, 3, 1), kYellow}}},
      {"dotted line drawn upwards starts its pattern at its start point",
       [](Canvas& c) {
         c.pen.style = psDot;
         c.brush.style = bsClear;
         c.MoveTo(4, 10);
         // Rows 10 to 3 are eight pixels: three black, three gap, then a black run cut to two by
         // the end point.
         c.LineTo(4, 2);
       },
       {{QRect(4, 8, 1, 3), kBlack}, {QRect(4, 5, 1, 3), kWhite}, {QRect(4, 3, 1, 2), kBlack}, {QRect(4, 2, 1, 1), kWhite}}},
      {"user dash pattern in pixels",
       [](Canvas& c) {
         c.pen.style = psUserStyle;
         // Two pixels drawn and one left out, so the pattern repeats every three pixels: 0-1
         // black, 2 gap, 3-4 black.
         c.pen.dashes = {2, 1};
         c.brush.style = bsClear;
         c.MoveTo(0, 0);
         c.LineTo(9, 0);
       },
       {{QRect(0, 0, 2, 1), kBlack}, {QRect(2, 0, 1, 1), kWhite}, {QRect(3, 0, 2, 1), kBlack}, {QRect(5, 0, 1, 1), kWhite}}},
      {"a wide pen is centred on its line",
       [](Canvas& c) {
         // Three pixels around y = 5 are rows 4 to 6. Only columns 5 to 10 are checked, away from
         // the line's ends, so the shape of the ends is not tested.
         c.pen.width = 3;
         c.MoveTo(2, 5);
         c.LineTo(15, 5);
       },
       {{QRect(5, 4, 6, 3), kBlack}, {QRect(5, 3, 6, 1), kWhite}, {QRect(5, 7, 6, 1), kWhite}}},
      {"FillRect covers the half-open area with the brush",
       [](Canvas& c) {
         c.brush.color = clRed;
         c.FillRect(QRect(2, 2, 3, 3));
       },
       {{QRect(2, 2, 3, 3), kRed}, {QRect(5, 2, 1, 4), kWhite}, {QRect(2, 5, 4, 1), kWhite}}},
      {"FillRect with a clear brush draws nothing",
       [](Canvas& c) {
         c.brush.style = bsClear;
         c.FillRect(QRect(0, 0, 20, 20));
       },
       {{QRect(0, 0, 20, 20), kWhite}}},
      {"FrameRect draws a one-pixel frame in the brush colour",
       [](Canvas& c) {
         c.brush.color = clRed;
         c.FrameRect(QRect(1, 1, 5, 4));
       },
       {{QRect(1, 1, 5, 1), kRed}, {QRect(1, 4, 5, 1), kRed}, {QRect(5, 1, 1, 4), kRed}, {QRect(2, 2, 3, 2), kWhite},
        {QRect(6, 1, 1, 5), kWhite}}},
      {"clNone draws nothing",
       [](Canvas& c) {
         c.pen.color = clNone;
         c.brush.color = clNone;
         c.Rectangle(0, 0, 10, 10);
         c.MoveTo(0, 12);
         c.LineTo(19, 12);
       },
       {{QRect(0, 0, 20, 20), kWhite}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const QImage img = Draw(tc.draw);
    for (const auto& e : tc.expect) EXPECT_TRUE(AreaIs(img, e.area, e.colour));
  }
}

TEST(Canvas, OpaqueTextOutFillsTheTextBoxWithTheBrush) {
  int w = 0, h = 0;
  // The sizes are measured inside the lambda, on the canvas that draws the text, and handed out by
  // reference for the checks below.
  const QImage img = Draw(
      [&](Canvas& c) {
        c.font.color = clBlue;
        c.brush.color = clYellow;
        w = c.TextWidth(QStringLiteral("剛a"));
        h = c.TextHeight(QStringLiteral("剛a"));
        c.TextOut(2, 3, QStringLiteral("剛a"));
        // TextOut moves the pen to the right end of the text and keeps its y.
        EXPECT_EQ(c.PenPos(), QPoint(2 + w, 3));
      },
      QSize(60, 40));
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  const QRect box(2, 3, w, h);
  // Inside the box only brush and text colour; the text is really drawn.
  EXPECT_TRUE(AreaLacks(img, box, kWhite));
  EXPECT_TRUE(PixelIs(img, box.left(), box.top(), kYellow));
  EXPECT_TRUE(PixelIs(img, box.right(), box.bottom(), kYellow));
  EXPECT_TRUE(kv::test::BoundsOf(img, kBlue).intersects(box));
  // Nothing outside it.
  EXPECT_TRUE(AreaIs(img, QRect(0, 0, 60, 3), kWhite));
  // QRect::right() is the last column inside the box, hence the + 1. With w = 20 the box ends at
  // column 21 and the strip covers 22 to 59.
  EXPECT_TRUE(AreaIs(img, QRect(box.right() + 1, 0, 60 - box.right() - 1, 40), kWhite));
  EXPECT_TRUE(AreaIs(img, QRect(0, box.bottom() + 1, 60, 40 - box.bottom() - 1), kWhite));
}

TEST(Canvas, TransparentTextOutLeavesTheBackground) {
  const QImage img = Draw(
      [](Canvas& c) {
        c.font.color = clBlue;
        c.brush.color = clYellow;
        // The style wins over the colour: yellow stays set but must not appear.
        c.brush.style = bsClear;
        c.TextOut(2, 3, QStringLiteral("剛"));
      },
      QSize(40, 40));
  EXPECT_TRUE(AreaLacks(img, img.rect(), kYellow));
  EXPECT_FALSE(kv::test::BoundsOf(img, kBlue).isNull());
}

TEST(Canvas, TextRectFillsAndClipsToItsRectangle) {
  const QRect r(4, 4, 10, 8);
  const QImage img = Draw(
      [&](Canvas& c) {
        c.font.color = clBlue;
        c.brush.color = clYellow;
        // Four full-width characters need more than the ten columns of r, so without clipping they
        // would reach column 14 and beyond, which must stay white.
        c.TextRect(r, 6, 2, QStringLiteral("剛剛剛剛"));
      },
      QSize(60, 30));
  EXPECT_TRUE(AreaLacks(img, r, kWhite));
  const QRect text = kv::test::BoundsOf(img, kBlue);
  ASSERT_FALSE(text.isNull());
  EXPECT_TRUE(r.contains(text)) << text.x() << "," << text.y() << " " << text.width() << "x" << text.height();
  EXPECT_TRUE(AreaIs(img, QRect(14, 0, 46, 30), kWhite));
}

// A text too wide for its room ends with "…"; a room narrower than the
// mark itself still gets the mark, never an empty text.
TEST(Canvas, FitTextMarksWhatItCutsDownToTheNarrowestRoom) {
  // The canvas only measures here, so the image needs no fill.
  QImage img(QSize(10, 10), QImage::Format_RGB32);
  Canvas c(&img);
  const QString text = QStringLiteral("BP-2025-0001");
  const int mark = c.TextWidth(QStringLiteral("…"));
  // Keeps the loop below meaningful: it has to pass through widths too small for the mark.
  ASSERT_GT(mark, 1);
  EXPECT_EQ(c.FitText(text, c.TextWidth(text)), text);
  for (int width = 0; width < c.TextWidth(text); ++width) {
    SCOPED_TRACE(width);
    const QString shown = c.FitText(text, width);
    ASSERT_TRUE(shown.endsWith(QStringLiteral("…")));
    // The mark is one QChar, so chopped(1) leaves the kept start of the text. That start may be
    // empty, when only the mark is shown.
    EXPECT_TRUE(text.startsWith(shown.chopped(1)));
    // Below the width of the mark the result is wider than its room by design, so the limit holds
    // only from there on.
    if (width >= mark) {
      EXPECT_LE(c.TextWidth(shown), width);
    }
  }
}

TEST(Canvas, BrushCopyReplacesTheKeyColourOnly) {
  QImage bitmap(4, 4, QImage::Format_RGB32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) bitmap.setPixelColor(x, y, (x + y) % 2 ? kMagenta : kBlue);
  const QImage img = Draw([&](Canvas& c) {
    c.brush.color = clGreen;
    // Copying 4x4 onto 8x8 doubles each pixel. Source pixel (1, 0) is magenta, the key, and
    // becomes a green 2x2 block at (2, 0); blue pixels keep their colour without blending at the
    // edges.
    c.BrushCopy(QRect(0, 0, 8, 8), bitmap, QRect(0, 0, 4, 4), clFuchsia);
  });
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(testing::Message() << "source pixel " << x << "," << y);
      EXPECT_TRUE(AreaIs(img, QRect(2 * x, 2 * y, 2, 2), (x + y) % 2 ? kGreen : kBlue));
    }
  EXPECT_TRUE(AreaIs(img, QRect(8, 0, 12, 20), kWhite));
  EXPECT_TRUE(AreaLacks(img, img.rect(), kMagenta));
}

TEST(Canvas, BorrowedPainterGetsItsRenderHintsBack) {
  QImage img(4, 4, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, true);
  {
    // Canvas turns antialiasing off for its own lifetime, so the hint can be checked as restored
    // only after this block.
    Canvas c(p);
    EXPECT_FALSE(p.testRenderHint(QPainter::Antialiasing));
  }
  EXPECT_TRUE(p.testRenderHint(QPainter::Antialiasing));
}

}  // namespace
