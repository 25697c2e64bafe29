/*
 * Checks what TWSpeedButton paints and measures: the colour gradient, the pattern of a latched
 * button and captions with sub- and superscript markup. The first two tests read single pixels of
 * a rendered button. The markup test passes its own canvas to the measuring and drawing methods,
 * so no visible button is needed.
 */
#include "Canvas.h"
#include "PixelTest.h"
#include "WSpeedButton.h"

using kv::test::PixelIs;
using kv::test::Render;

namespace {

int Brightness(QRgb p) { return qRed(p) + qGreen(p) + qBlue(p); }

TEST(WSpeedButton, GradientRunsDownwardsWithoutWrappingRound) {
  for (bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "flat" : "framed");
    TWSpeedButton b;
    b.resize(40, 24);
    b.SetFlat(flat);
    b.SetGradBeginColor(0x808080);
    b.SetGradEndColor(0xFFFFFF);
    const QImage img = Render(b);
    int previous = 0;
    // Rows 3 to 20 leave out three at each end, where a frame may be. The channels rise from 0x80
    // to 0xFF; a value running over 0xFF would turn dark and break the rising order.
    for (int y = 3; y < 21; ++y) {
      const int now = Brightness(img.pixel(20, y));
      EXPECT_GE(now, previous) << "row " << y;
      previous = now;
    }
    EXPECT_GT(Brightness(img.pixel(20, 20)), 3 * 0xF0);
  }
}

TEST(WSpeedButton, LatchedButtonShowsTheCheckPattern) {
  QWidget parent;
  auto* b = new TWSpeedButton(&parent);
  b->resize(40, 24);
  b->SetFlat(true);
  b->SetDownColor(0x0000FF);
  b->SetGroupIndex(1);
  b->SetDown(true);
  const QImage img = Render(*b);
  const QColor red(255, 0, 0), white(255, 255, 255);
  // Pixels alternate like a chessboard: the down colour stands where x + y is even (20, 22), white
  // where it is odd (21).
  EXPECT_TRUE(PixelIs(img, 10, 10, red));
  EXPECT_TRUE(PixelIs(img, 11, 10, white));
  EXPECT_TRUE(PixelIs(img, 11, 11, red));
}

TEST(WSpeedButton, MarkupUnitsMeasureAsTheyAreDrawn) {
  TWSpeedButton b;
  QImage scratch(1, 1, QImage::Format_RGB32);
  kv::Canvas c(&scratch);
  c.font.SetSize(20);
  kv::VclFont half = c.font;
  half.SetSize(10);
  // A separate canvas is used for measuring, so the font of c stays at size 20 for the calls under
  // test.
  const auto width = [&](const kv::VclFont& f, const QString& t) {
    kv::Canvas m(&scratch);
    m.font = f;
    return m.TextWidth(t);
  };
  struct Case {
    const char* text;
    int expected;
  };
  // Marks before a character take no width of their own, and the character after | or ' is
  // measured at half size. A mark with nothing after it is ordinary text, hence the full width of
  // "|" in the last row.
  const Case cases[] = {
      {"x|2", width(c.font, "x") + width(half, "2")},
      {"x'2", width(c.font, "x") + width(half, "2")},
      {"~x", width(c.font, "x")},
      {"x|", width(c.font, "x") + width(c.font, "|")},
  };
  b.SetIsQuantum(true);
  for (const auto& k : cases) EXPECT_EQ(b.GetCaptionWidth(c, QString::fromUtf8(k.text)), k.expected) << k.text;
  b.SetIsQuantum(false);
  EXPECT_EQ(b.GetCaptionWidth(c, QStringLiteral("x|2")), c.TextWidth(QStringLiteral("x|2")));

  // The subscript sits at the foot of the line, the superscript at its top.
  const auto ink = [&](const QString& text) {
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    kv::Canvas d(&img);
    d.font.SetSize(20);
    b.SetIsQuantum(true);
    b.DrawCaption(d, 0, 0, text);
    return img;
  };
  const QRect sub = kv::test::BoundsOf(ink(QStringLiteral("|2")), Qt::black);
  const QRect sup = kv::test::BoundsOf(ink(QStringLiteral("'2")), Qt::black);
  // A small overlap is allowed: if the superscript ends at row 12, the subscript may start at row
  // 11 but not higher.
  EXPECT_GT(sub.top(), sup.bottom() - 2);

  // The summation sign U+2211 is stored as the Greek capital sigma U+03A3, and both getters return
  // the replaced text.
  b.SetWCaption(QString(QChar(0x2211)) + QStringLiteral("x"));
  EXPECT_EQ(b.GetWCaption(), QString(QChar(0x03A3)) + QStringLiteral("x"));
  EXPECT_EQ(b.GetCaption(), b.GetWCaption());
}

}  // namespace
