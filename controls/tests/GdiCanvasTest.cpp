#include "Gdiplusunit.h"
#include "PixelTest.h"

#include <functional>

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;

namespace {

const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kRed(255, 0, 0), kBlue(0, 0, 255);

struct Alpha {
  bool shape = false;
  int shapeTransparency = 255;
  bool text = false;
  int textTransparency = 0;
};

// Draws on a white image through a GdiCanvas bound to a canvas with a
// black one-pixel pen.
QImage Draw(const std::function<void(kv::Canvas&, GdiCanvas&)>& draw, QSize size = QSize(80, 80),
            Alpha alpha = {}) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(kWhite);
  {
    kv::Canvas c(&img);
    c.pen.color = clBlack;
    GdiCanvas g;
    EXPECT_TRUE(g.Startup());
    g.BeginDraw(c, alpha.shape, alpha.shapeTransparency, alpha.text, alpha.textTransparency);
    draw(c, g);
    g.EndDraw();
    g.Shutdown();
  }
  return img;
}

TEST(GdiCanvas, ShapesCoverTheirBoxes) {
  struct Case {
    const char* name;
    std::function<void(kv::Canvas&, GdiCanvas&)> draw;
    QColor colour;
    QRect bounds;
  };
  const Case cases[] = {
      {"Rectangle(0,0,10,10) outlines pixels 0-9", [](kv::Canvas&, GdiCanvas& g) { g.Rectangle(0, 0, 10, 10); },
       kBlack, QRect(0, 0, 10, 10)},
      {"FillRect(0,0,10,10) fills pixels 0-8",
       [](kv::Canvas& c, GdiCanvas& g) {
         c.brush.color = clRed;
         g.FillRect(0, 0, 10, 10);
       },
       kRed, QRect(0, 0, 9, 9)},
      {"Circle(50,50,10) uses the box (40,40,20,20)", [](kv::Canvas&, GdiCanvas& g) { g.Circle(50, 50, 10); },
       kBlack, QRect(40, 40, 21, 21)},
      {"Ellipse(10,10,19,19) uses the box (10,10,10,10)",
       [](kv::Canvas&, GdiCanvas& g) { g.Ellipse(10, 10, 19, 19); }, kBlack, QRect(10, 10, 11, 11)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage img = Draw(c.draw);
    EXPECT_EQ(BoundsOf(img, c.colour), c.bounds);
  }
  // The outline is hollow, the filled rectangle is outlined over its fill.
  const QImage frame = Draw([](kv::Canvas&, GdiCanvas& g) { g.Rectangle(0, 0, 10, 10); });
  EXPECT_TRUE(AreaIs(frame, QRect(1, 1, 8, 8), kWhite));
  const QImage filled = Draw([](kv::Canvas& c, GdiCanvas& g) {
    c.brush.color = clRed;
    g.FilledRectangle(0, 0, 10, 10);
  });
  EXPECT_TRUE(AreaIs(filled, QRect(0, 0, 10, 1), kBlack));
  EXPECT_TRUE(AreaIs(filled, QRect(1, 1, 8, 8), kRed));
}

TEST(GdiCanvas, SystemColoursAreResolvedAndAlphaFollowsItsFlag) {
  // Button face is light grey: drawing the raw value would give near black.
  const QImage face = Draw([](kv::Canvas& c, GdiCanvas& g) {
    c.brush.color = clBtnFace;
    g.FillRect(0, 0, 10, 10);
  });
  EXPECT_TRUE(PixelIs(face, 4, 4, kv::toQColor(clBtnFace)));

  struct Case {
    bool flag;
    int transparency;
    int alpha;
  };
  const Case cases[] = {{true, 55, 200}, {false, 55, 255}, {true, 0, 255}, {true, 255, 0}, {true, 256, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flag " << c.flag << " transparency " << c.transparency);
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
      kv::Canvas canvas(&img);
      canvas.brush.color = clRed;
      GdiCanvas g;
      g.BeginDraw(canvas, c.flag, c.transparency, false, 0);
      g.FillRect(0, 0, 10, 10);
      g.EndDraw();
    }
    EXPECT_EQ(qAlpha(img.pixel(4, 4)), c.alpha);
  }
}

TEST(GdiCanvas, TextIsDrawnInThePenColour) {
  const QImage img = Draw(
      [](kv::Canvas& c, GdiCanvas& g) {
        c.pen.color = clRed;
        c.font.color = clBlue;
        c.font.SetSize(20);
        g.TextOut(QStringLiteral("棚卸"), 5, 5);
      },
      QSize(80, 40));
  const QRect red = BoundsOf(img, kRed);
  ASSERT_FALSE(red.isNull());
  EXPECT_TRUE(AreaLacks(img, img.rect(), kBlue));
  EXPECT_GE(red.left(), 5);
  EXPECT_GE(red.top(), 5);

  // The point size is taken as the pixel size: a 20-point font is measured
  // as a 20-pixel font, smaller than the same font on the canvas.
  QImage scratch(1, 1, QImage::Format_RGB32);
  kv::Canvas c(&scratch);
  c.font.SetSize(20);
  GdiCanvas g;
  g.BeginDraw(c, false, 0, false, 0);
  int w = 0, h = 0;
  g.TextExtent(QStringLiteral("棚卸"), w, h);
  g.EndDraw();
  EXPECT_NEAR(w, 40, 1);
  EXPECT_LT(h, c.TextHeight(QStringLiteral("棚卸")));
  EXPECT_GE(h, 20);
}

TEST(GdiCanvas, UserDashPatternDrawsDotsAndDashStylesWin) {
  const auto frame = [](TPenStyle style) {
    return Draw([style](kv::Canvas& c, GdiCanvas& g) {
      c.pen.style = style;
      g.SetDashPattern({1, 1, 1, 1});
      g.Rectangle(2, 2, 40, 30);
    });
  };
  const QImage dotted = frame(psUserStyle);
  for (int x = 4; x < 30; ++x)
    EXPECT_NE(dotted.pixel(x, 2) == kBlack.rgb(), dotted.pixel(x + 1, 2) == kBlack.rgb()) << "x " << x;
  // A dash style ignores the pattern: its dashes are longer than one pixel.
  const QImage dashed = frame(psDash);
  int longest = 0, run = 0;
  for (int x = 2; x < 39; ++x) {
    run = dashed.pixel(x, 2) == kBlack.rgb() ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_GT(longest, 2);
  // An odd pattern is repeated and an empty one draws solid.
  const QImage odd = Draw([](kv::Canvas& c, GdiCanvas& g) {
    c.pen.style = psUserStyle;
    g.SetDashPattern({3});
    g.DrawLine(0, 5, 30, 5);
  });
  EXPECT_TRUE(AreaIs(odd, QRect(0, 5, 3, 1), kBlack));
  EXPECT_TRUE(AreaIs(odd, QRect(3, 5, 3, 1), kWhite));
  const QImage solid = Draw([](kv::Canvas& c, GdiCanvas& g) {
    c.pen.style = psUserStyle;
    g.DrawLine(0, 5, 30, 5);
  });
  EXPECT_TRUE(AreaIs(solid, QRect(0, 5, 30, 1), kBlack));
}

TEST(GdiCanvas, AntiAliasIsOffUntilAskedFor) {
  const auto circle = [](bool smooth) {
    return Draw([smooth](kv::Canvas&, GdiCanvas& g) {
      if (smooth) g.SetAntiAlias();
      g.Circle(40, 40, 20);
    });
  };
  const auto greys = [](const QImage& img) {
    bool any = false;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        if (p != kBlack.rgb() && p != kWhite.rgb()) any = true;
      }
    return any;
  };
  EXPECT_FALSE(greys(circle(false)));
  EXPECT_TRUE(greys(circle(true)));
}

TEST(GdiCanvas, ArrowHeadsSitWhereTheFlagsSay) {
  // A horizontal line from (10,40) to (70,40): heads spread 4 pixels above
  // and below the line near the point they sit at.
  const auto heads = [](bool start, bool middle, bool end) {
    const QImage img = Draw([&](kv::Canvas&, GdiCanvas& g) {
      g.SetStartArrow(start);
      g.SetMiddleArrow(middle);
      g.SetEndArrow(end);
      g.MoveTo(10, 40);
      g.LineTo(70, 40);
    });
    std::vector<int> columns;  // x of black pixels 3 rows above the line
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, 37) == kBlack.rgb()) columns.push_back(x);
    return columns;
  };
  const auto near = [](const std::vector<int>& xs, int from, int to) {
    return std::any_of(xs.begin(), xs.end(), [&](int x) { return x >= from && x <= to; });
  };
  const auto none = heads(false, false, false);
  EXPECT_TRUE(none.empty());
  const auto middle = heads(false, true, false);
  EXPECT_TRUE(near(middle, 32, 40));  // behind the midpoint 40, pointing to the end
  EXPECT_FALSE(near(middle, 41, 70));
  EXPECT_FALSE(near(middle, 0, 30));
  const auto all = heads(true, true, true);
  EXPECT_TRUE(near(all, 10, 18));
  EXPECT_TRUE(near(all, 32, 40));
  EXPECT_TRUE(near(all, 62, 70));
}

TEST(GdiCanvas, ThreePointArcRunsThroughTheMiddlePoint) {
  bool found = false;
  double start = -1, end = -1;
  const QImage img = Draw([&](kv::Canvas&, GdiCanvas& g) { g.ThreePointArc(10, 10, 20, 20, 30, 10, found, start, end); },
                          QSize(40, 40));
  EXPECT_TRUE(found);
  EXPECT_DOUBLE_EQ(start, 0);
  EXPECT_NEAR(end, 180, 1e-6);
  // The lower half of the circle around (20,10) with radius 10.
  EXPECT_TRUE(PixelIs(img, 20, 20, kBlack));
  EXPECT_EQ(BoundsOf(img, kBlack).top(), 10);

  // The angles redraw the same arc in a box of its own.
  const QImage boxed = Draw([&](kv::Canvas&, GdiCanvas& g) { g.ArcInBox(22, 22, true, start, end); }, QSize(40, 40));
  const QRect bounds = BoundsOf(boxed, kBlack);
  EXPECT_EQ(bounds.bottom(), 21);
  EXPECT_GE(bounds.top(), 10);
  EXPECT_LE(bounds.left(), 2);
  EXPECT_GE(bounds.right(), 20);
}

TEST(GdiCanvas, WavesAndCoilsCoverWholePiecesOfTheArc) {
  // A half circle of radius 25 (about 78 pixels of arc) holds 3 waves of 20
  // pixels and 7 loops of 10; a short arc still gets one of each.
  struct Case {
    const char* name;
    int pts[6];
    size_t wavePoints, coilPoints;
  };
  const Case cases[] = {
      {"half circle", {0, 25, 25, 50, 50, 25}, 3 * 21, 6 * 11 + 14},
      {"short arc", {10, 5, 9, 8, 8, 9}, 21, 14},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int* p = c.pts;
    const auto wave = GdiCanvas::WavePoints(p[0], p[1], p[2], p[3], p[4], p[5]);
    const auto coil = GdiCanvas::CoilPoints(p[0], p[1], p[2], p[3], p[4], p[5]);
    EXPECT_EQ(wave.size(), c.wavePoints);
    EXPECT_EQ(coil.size(), c.coilPoints);
  }
  // The half-circle wave starts at the first point and ends short of the
  // third: 60 of its 78 pixels, a turn of 2.4 radians from angle 180.
  const auto wave = GdiCanvas::WavePoints(0, 25, 25, 50, 50, 25);
  ASSERT_FALSE(wave.empty());
  EXPECT_EQ(wave.front(), QPoint(0, 25));
  const QPoint last = wave.back();
  EXPECT_NEAR(last.x(), 25 + 25 * std::cos(3.14159265359 - 2.4), 1.0);
  EXPECT_NEAR(last.y(), 25 + 25 * std::sin(3.14159265359 - 2.4), 1.0);
  // It ripples: some points lie 10 pixels off the circle on either side.
  double in = 1e9, out = 0;
  for (const QPoint& q : wave) {
    const double d = std::hypot(q.x() - 25.0, q.y() - 25.0);
    in = std::min(in, d);
    out = std::max(out, d);
  }
  EXPECT_NEAR(in, 15, 1.5);
  EXPECT_NEAR(out, 35, 1.5);

  const QImage img = Draw([](kv::Canvas&, GdiCanvas& g) { g.WaveArc(10, 35, 35, 60, 60, 35); });
  EXPECT_FALSE(BoundsOf(img, kBlack).isNull());
}

TEST(GdiCanvas, PointsWithoutACircleDrawNothing) {
  const int cases[][6] = {
      {0, 0, 10, 10, 20, 20},  // on one line, passing the first test
      {0, 0, 10, 0, 20, 0},    // on one horizontal line
      {5, 5, 5, 5, 5, 5},      // all the same
      {0, 0, 10, 10, 0, 0},    // first and last the same
  };
  for (const auto& p : cases) {
    SCOPED_TRACE(testing::Message() << p[0] << "," << p[1] << " " << p[2] << "," << p[3] << " " << p[4] << ","
                                    << p[5]);
    bool found = true;
    double start = -1, end = -1;
    const QImage img = Draw([&](kv::Canvas&, GdiCanvas& g) {
      EXPECT_TRUE(g.ThreePointArc(p[0], p[1], p[2], p[3], p[4], p[5], found, start, end));
      EXPECT_TRUE(g.WaveArc(p[0], p[1], p[2], p[3], p[4], p[5]));
      EXPECT_TRUE(g.CoilArc(p[0], p[1], p[2], p[3], p[4], p[5]));
    });
    EXPECT_FALSE(found);
    EXPECT_TRUE(AreaLacks(img, img.rect(), kBlack));
  }
  // Nearly on one line: a huge circle whose arc is far too long to walk.
  EXPECT_TRUE(GdiCanvas::WavePoints(0, 0, 1000000, 1, 2000000, 0).size() < 200000);
}

}  // namespace
