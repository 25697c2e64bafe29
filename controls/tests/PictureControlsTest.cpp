/*
 * Checks where and how picture controls, a paint box and a line control draw, by rendering them to
 * an image and comparing pixel areas. Test pictures are plain colours or two-coloured halves, so
 * the bounds of a colour tell the position, scale and rotation of what was drawn. Most controls
 * are rendered alone, but the paint box is rendered through its white parent, because it lets the
 * background show. Further tests cover the state around the picture: file name, zoom range and
 * automatic size.
 */
#include "ImageControl.h"
#include "Line.h"
#include "PixelTest.h"
#include "yxImage.h"
#include "yxPaintBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::toQColor;

namespace {

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kGreen(0, 255, 0);

// Left half red, right half blue.
QImage Halves(int w, int h) {
  // An odd width gives the extra column to the blue half, since w / 2 rounds down.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(kRed);
  for (int y = 0; y < h; ++y)
    for (int x = w / 2; x < w; ++x) img.setPixelColor(x, y, kBlue);
  return img;
}

TEST(ImageControl, PlacesThePicture) {
  struct Case {
    const char* name;
    QImage picture;
    bool proportional, center;
    int zoom;
    // A null rectangle equals what BoundsOf returns for a colour that is absent, so clipped and
    // missing halves are compared like visible ones.
    QRect red, blue;  // where each half lands (null: not visible)
  };
  // The control is 100 x 100. Proportional shrinks 400 x 200 by 100 / 400 to 100 x 50, and
  // centring puts it at y = (100 - 50) / 2 = 25. The tall picture becomes 25 x 100 at x = 75 / 2 =
  // 37, rounded down. Zoom 50 gives 200 x 100, so the red half fills the control and the blue one
  // is cut off.
  const Case cases[] = {
      {"large, proportional: shrunk to the width", Halves(400, 200), true, false, 100, QRect(0, 0, 50, 50),
       QRect(50, 0, 50, 50)},
      {"large, proportional and centred", Halves(400, 200), true, true, 100, QRect(0, 25, 50, 50), QRect(50, 25, 50, 50)},
      {"large, tall picture: shrunk to the height", kv::test::Solid(100, 400, kRed), true, true, 100,
       QRect(37, 0, 25, 100), QRect()},
      {"zoom 50 wins over proportional", Halves(400, 200), true, false, 50, QRect(0, 0, 100, 100), QRect()},
      {"zoom 10", Halves(400, 200), false, false, 10, QRect(0, 0, 20, 20), QRect(20, 0, 20, 20)},
      {"large, not proportional: unscaled", Halves(400, 200), false, false, 100, QRect(0, 0, 100, 100), QRect()},
      {"small, proportional: never enlarged", kv::test::Solid(50, 40, kRed), true, false, 100, QRect(0, 0, 50, 40),
       QRect()},
      {"small, centred", kv::test::Solid(50, 40, kRed), true, true, 100, QRect(25, 30, 50, 40), QRect()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TImageControl control;
    control.resize(100, 100);
    control.SetColor(clWhite);
    control.SetProportional(c.proportional);
    control.SetCenter(c.center);
    control.SetZoom(c.zoom);
    ASSERT_TRUE(control.AssignPicture(c.picture));
    const QImage img = kv::test::Render(control);
    EXPECT_EQ(BoundsOf(img, kRed), c.red);
    EXPECT_EQ(BoundsOf(img, kBlue), c.blue);
    // The control must also paint the area beside the picture; a pixel it left out would still
    // have this marker colour.
    EXPECT_TRUE(AreaLacks(img, img.rect(), kv::test::kUnpainted));
  }
}

TEST(ImageControl, ZoomOutsideItsRangeKeepsTheOldValue) {
  TImageControl control;
  control.SetZoom(50);
  // The accepted range is 1 to 999. A value outside it is ignored, not clamped: after 1000 the
  // zoom is still 50.
  for (int bad : {0, -5, 1000}) {
    control.SetZoom(bad);
    EXPECT_EQ(control.GetZoom(), 50) << bad;
  }
  control.SetZoom(1);
  control.SetZoom(999);
  EXPECT_EQ(control.GetZoom(), 999);
}

TEST(ImageControl, BorderIsDrawnWithThePenAlsoWithoutPicture) {
  TImageControl control;
  control.resize(30, 20);
  control.SetColor(clWhite);
  kv::Pen pen;
  pen.color = clBlue;
  control.SetPen(pen);
  control.SetBorderDraw(true);
  const QImage img = kv::test::Render(control);
  // The border lies on the outermost pixels of the 30 x 20 control, up to column 29 and row 19,
  // and the default pen is one pixel wide, so the inner 28 x 18 stay white.
  EXPECT_TRUE(AreaIs(img, QRect(0, 0, 30, 1), kBlue));
  EXPECT_TRUE(AreaIs(img, QRect(29, 0, 1, 20), kBlue));
  EXPECT_TRUE(AreaIs(img, QRect(0, 19, 30, 1), kBlue));
  EXPECT_TRUE(AreaIs(img, QRect(1, 1, 28, 18), kWhite));
}

TEST(ImageControl, FailedLoadLeavesNoPictureAndNoFileName) {
  QTemporaryDir dir;
  const QString good = dir.filePath("写真.png");
  ASSERT_TRUE(kv::test::Solid(8, 6, kRed).save(good, "PNG"));
  // A directory with a picture's name: the path exists but cannot be read as a file.
  QDir(dir.path()).mkdir("sub.png");
  const QString corrupt = dir.filePath("broken.jpg");
  {
    // The inner block closes the file, so its bytes are on disk before the control tries to load
    // it.
    QFile f(corrupt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The blank after the last \xFF ends the escape; a hex digit there would be read as part of
    // it.
    f.write("\xFF\xD8\xFF not really a picture");
  }
  for (const QString& bad : {dir.filePath("missing.png"), dir.filePath("sub.png"), corrupt}) {
    SCOPED_TRACE(bad.toStdString());
    TImageControl control;
    control.resize(20, 20);
    control.SetColor(clWhite);
    // A good picture is loaded first, so the failed load has something to drop. The red pixels
    // found below prove that it was visible, which gives the later all-white check its meaning.
    ASSERT_TRUE(control.LoadFromFile(good));
    EXPECT_EQ(control.GetFileName(), good);
    ASSERT_NE(control.GetPicture(), nullptr);
    EXPECT_FALSE(BoundsOf(kv::test::Render(control), kRed).isNull());

    EXPECT_FALSE(control.LoadFromFile(bad));
    EXPECT_EQ(control.GetPicture(), nullptr);
    EXPECT_TRUE(control.GetFileName().isEmpty());
    EXPECT_TRUE(AreaIs(kv::test::Render(control), QRect(0, 0, 20, 20), kWhite));
  }
}

TEST(ImageControl, AssignAndClearForgetTheFileName) {
  QTemporaryDir dir;
  const QString good = dir.filePath("a.bmp");
  ASSERT_TRUE(kv::test::Solid(8, 6, kRed).save(good, "BMP"));
  TImageControl control;
  ASSERT_TRUE(control.LoadFromFile(good));
  kv::Picture other;
  other.SetImage(kv::test::Solid(3, 3, kBlue));
  // The file name belongs to a picture that came from a file, so assigning one from memory must
  // empty it.
  EXPECT_TRUE(control.AssignPicture(other));
  EXPECT_TRUE(control.GetFileName().isEmpty());
  EXPECT_EQ(control.GetPicture()->Width(), 3);
  EXPECT_TRUE(control.ClearPicture());
  EXPECT_EQ(control.GetPicture(), nullptr);
}

struct PaintBoxFixture : ::testing::Test {
  PaintBoxFixture() : box(&parent) {
    parent.resize(100, 100);
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, kWhite);
    parent.setPalette(pal);
    box.resize(100, 100);
  }
  void Show(const QImage& image, kv::GraphicKind kind = kv::GraphicKind::Bitmap) {
    kv::Picture p;
    p.SetImage(image, kind);
    box.SetPicture(p);
  }
  // Declared before the box, so it is built first and destroyed last. The box then leaves its
  // parent before the parent deletes its remaining children; in the other order the parent would
  // delete a member object.
  QWidget parent;
  TyxPaintBox box;
};

TEST_F(PaintBoxFixture, RotatesThenScalesThenCentres) {
  Show(kv::test::Solid(50, 30, kRed));
  // The 50 x 30 picture turns into 30 x 50, doubles to 60 x 100 and is centred at x = (100 - 60) /
  // 2 = 20. Back at angle 0 and scale 1 it sits at 50 / 2 = 25 and 70 / 2 = 35.
  box.SetScale(2);
  box.SetAngle(90);
  EXPECT_EQ(BoundsOf(kv::test::Render(parent), kRed), QRect(20, 0, 60, 100));

  box.SetAngle(0);
  box.SetScale(1);
  EXPECT_EQ(BoundsOf(kv::test::Render(parent), kRed), QRect(25, 35, 50, 30));
}

TEST_F(PaintBoxFixture, RotationIsClockwise) {
  QImage img = kv::test::Solid(40, 20, kRed);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 10; ++x) img.setPixelColor(x, y, kBlue);  // marks the left end
  Show(img);
  box.SetAngle(90);
  // Clockwise a quarter turn: the left end ends up at the top.
  const QRect blue = BoundsOf(kv::test::Render(parent), kBlue);
  // The turned picture is 20 x 40 at 40, 30, and its marked end is the top 10 rows. An
  // anticlockwise turn would put them at y = 60.
  EXPECT_EQ(blue, QRect(40, 30, 20, 10));
}

TEST_F(PaintBoxFixture, OnlyBitmapPicturesAreDrawn) {
  for (auto kind : {kv::GraphicKind::Jpeg, kv::GraphicKind::Png}) {
    Show(kv::test::Solid(50, 30, kRed), kind);
    EXPECT_TRUE(AreaIs(kv::test::Render(parent), QRect(0, 0, 100, 100), kWhite));
  }
}

TEST_F(PaintBoxFixture, AlphaBlendsOverWhatLiesBelow) {
  Show(kv::test::Solid(50, 30, kRed));
  box.SetAlpha(0.5f);
  // The point lies inside the centred picture. Half of red over white keeps red at 255 and gives
  // 255 / 2, about 128, for green and blue.
  const QColor mid = kv::test::Render(parent).pixelColor(50, 50);
  EXPECT_EQ(mid.red(), 255);
  EXPECT_NEAR(mid.green(), 128, 2);
  EXPECT_NEAR(mid.blue(), 128, 2);
  box.SetAlpha(0.0f);
  EXPECT_TRUE(AreaIs(kv::test::Render(parent), QRect(0, 0, 100, 100), kWhite));
}

TEST_F(PaintBoxFixture, FrameAndCentreLinesLeaveOutTheLastPixel) {
  // No picture is set here, so the frame and the centre lines are drawn without one. In the 100 x
  // 100 box the frame's right and bottom edges run at 98, and column 99 stays white.
  box.SetFrame(true);
  box.SetFrameColor(clBlue);
  box.SetCenterLine(true);
  box.SetCenterLineColor(clLime);
  const QImage img = kv::test::Render(parent);
  EXPECT_TRUE(AreaIs(img, QRect(0, 0, 50, 1), kBlue));  // the centre line crosses it at x = 50
  EXPECT_TRUE(AreaIs(img, QRect(51, 0, 48, 1), kBlue));
  EXPECT_TRUE(AreaIs(img, QRect(0, 98, 49, 1), kBlue));
  EXPECT_TRUE(AreaIs(img, QRect(98, 0, 1, 49), kBlue));
  EXPECT_TRUE(AreaIs(img, QRect(99, 0, 1, 100), kWhite));
  EXPECT_TRUE(AreaIs(img, QRect(50, 1, 1, 97), kGreen));
  EXPECT_TRUE(AreaIs(img, QRect(1, 50, 97, 1), kGreen));
  EXPECT_TRUE(PixelIs(img, 50, 99, kWhite));
  EXPECT_TRUE(PixelIs(img, 99, 50, kWhite));
}

TEST(yxImage, StretchesSmoothly) {
  QImage two(2, 1, QImage::Format_RGB32);
  two.setPixelColor(0, 0, QColor(0, 0, 0));
  two.setPixelColor(1, 0, kWhite);
  yxImage image;
  image.resize(100, 20);
  image.SetStretch(true);
  kv::Picture p;
  p.SetImage(two);
  image.SetPicture(p);
  // The handler draws nothing itself; it shows that painting calls it and that the picture is
  // drawn all the same.
  bool painted = false;
  image.SetOnPaint([&](QObject*) { painted = true; });
  const QImage img = kv::test::Render(image);
  EXPECT_TRUE(painted);
  EXPECT_TRUE(PixelIs(img, 0, 10, QColor(0, 0, 0)));
  EXPECT_TRUE(PixelIs(img, 99, 10, kWhite));
  // Repeating the nearest pixel would give pure black or white here, so a middle grey proves that
  // the two pixels are blended.
  const int grey = img.pixelColor(50, 10).red();
  EXPECT_GT(grey, 40);
  EXPECT_LT(grey, 215);
}

TEST(ImageBase, DestRectFollowsStretchProportionalAndCenter) {
  struct Case {
    QSize picture;
    bool stretch, proportional, center;
    QRect dest;
  };
  // Proportional alone only shrinks: 50 x 40 stays as it is, while 400 x 200 becomes 100 x 50.
  // Together with stretch it also enlarges, by the smaller of 100 / 50 and 100 / 40, here 2, to
  // 100 x 80.
  const Case cases[] = {
      {{50, 40}, false, false, false, QRect(0, 0, 50, 40)},
      {{50, 40}, false, false, true, QRect(25, 30, 50, 40)},
      {{50, 40}, true, false, false, QRect(0, 0, 100, 100)},
      {{50, 40}, true, true, false, QRect(0, 0, 100, 80)},
      {{50, 40}, false, true, false, QRect(0, 0, 50, 40)},
      {{400, 200}, false, true, true, QRect(0, 25, 100, 50)},
      {{100, 400}, false, true, false, QRect(0, 0, 25, 100)},
  };
  for (const auto& c : cases) {
    kv::ImageBase image;
    image.resize(100, 100);
    image.GetPicture().SetImage(kv::test::Solid(c.picture.width(), c.picture.height(), kRed));
    image.SetStretch(c.stretch);
    image.SetProportional(c.proportional);
    image.SetCenter(c.center);
    EXPECT_EQ(image.DestRect(), c.dest) << c.picture.width() << "x" << c.picture.height() << " s" << c.stretch << " p"
                                        << c.proportional << " c" << c.center;
    // Painting must use the same rectangle that DestRect reports.
    EXPECT_EQ(BoundsOf(kv::test::Render(image), kRed), c.dest);
  }
}

TEST(ImageBase, AutoSizeFollowsThePicture) {
  kv::ImageBase image;
  image.resize(10, 10);
  image.SetAutoSize(true);
  // The picture is changed in place through the reference, after automatic sizing was turned on,
  // and the control must notice that without a further call.
  image.GetPicture().SetImage(kv::test::Solid(30, 20, kRed));
  EXPECT_EQ(image.size(), QSize(30, 20));
}

TEST(Line, DrawsItsLineInItsColour) {
  struct Case {
    const char* name;
    TLMode mode;
    int thickness;
    bool flipH, flipV;
    std::vector<QRect> on, off;
  };
  // The vertical line is centred on thickness / 2, so 5 covers columns 0 to 4 and 1 covers column
  // 0. The diagonal flipped once is probed at 19, 1 and 1, 19, where x + y = 20; the corners 19, 0
  // and 0, 19 lie one pixel beside that line.
  const Case cases[] = {
      {"vertical, thickness 5: centred on x = 2", lmVertical, 5, false, false, {QRect(0, 0, 5, 20)}, {QRect(5, 0, 15, 20)}},
      {"vertical, thickness 1: x = 0", lmVertical, 1, false, false, {QRect(0, 0, 1, 20)}, {QRect(1, 0, 19, 20)}},
      {"horizontal: y = H/2", lmHorizontal, 1, false, false, {QRect(0, 10, 20, 1)}, {QRect(0, 0, 20, 10), QRect(0, 11, 20, 9)}},
      {"diagonal from the top-left", lmNormal, 1, false, false, {QRect(0, 0, 1, 1), QRect(19, 19, 1, 1)},
       {QRect(19, 0, 1, 1), QRect(0, 19, 1, 1)}},
      {"diagonal flipped horizontally", lmNormal, 1, true, false, {QRect(19, 1, 1, 1), QRect(1, 19, 1, 1)},
       {QRect(0, 0, 1, 1), QRect(19, 19, 1, 1)}},
      {"diagonal flipped both ways", lmNormal, 1, true, true, {QRect(19, 19, 1, 1), QRect(1, 1, 1, 1)},
       {QRect(19, 0, 1, 1), QRect(0, 19, 1, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TLine line;
    line.resize(20, 20);
    line.SetColor(clRed);
    line.SetLineMode(c.mode);
    line.SetThickness(c.thickness);
    line.FlipHorizontal = c.flipH;
    line.FlipVertical = c.flipV;
    const QImage img = kv::test::Render(line);
    for (const QRect& r : c.on) EXPECT_TRUE(AreaIs(img, r, kRed));
    for (const QRect& r : c.off) EXPECT_TRUE(AreaLacks(img, r, kRed));
  }
}

}  // namespace
