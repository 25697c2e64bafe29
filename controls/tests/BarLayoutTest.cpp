// Pixel geometry of the barcode control: element widths, frame fitting,
// corner mapping and the exact quarter-turn and mirror remaps.
#include <gtest/gtest.h>

#include "BarLayout.h"

namespace {

TEST(BarElementWidths, WideElementsFollowTheRatio) {
  struct Row {
    TBarTypes type;
    int scale;
    int ratio;
    int narrow;
    int wide;
  };
  const Row rows[] = {
      {cbarCODE39, 2, 20, 2, 4}, {cbarCODE39, 2, 25, 2, 5}, {cbarCODE39, 2, 30, 2, 6},
      {cbarCODE39, 1, 25, 1, 2}, {cbarCODE39, 1, 29, 1, 2}, {cbarCODE39, 1, 30, 1, 3},
      {cbarNEC, 3, 25, 3, 7},
      // Code 128 widths are never widened.
      {cbarCODE128, 2, 30, 2, 4},
  };
  for (const Row& r : rows) {
    const auto w = kv::BarElementWidths(r.type, "0123", r.scale, r.ratio);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[0], r.narrow) << int(r.type) << " ratio " << r.ratio;
    EXPECT_EQ(w[1], r.narrow);
    EXPECT_EQ(w[2], r.wide) << int(r.type) << " scale " << r.scale << " ratio " << r.ratio;
    EXPECT_EQ(w[3], r.wide);
  }
  // Code 128 and Code 93 use four widths.
  EXPECT_EQ(kv::BarElementWidths(cbarCODE93, "67", 2, 20), (std::vector<int>{8, 8}));
}

TEST(CustomerBarWidth, FromFirstToLastBarColumn) {
  EXPECT_EQ(kv::CustomerBarWidth("007030307000", 2), (8 - 2 + 2) * 2);
  EXPECT_EQ(kv::CustomerBarWidth("0000", 3), 0);
}

TEST(FitFrameThickness, ReducedToHalfTheShorterSideLessOne) {
  struct Row {
    QRect rect;
    int requested;
    int result;
  };
  const Row rows[] = {
      {QRect(0, 0, 300, 40), 100, 19},
      {QRect(0, 0, 300, 40), 5, 5},
      {QRect(0, 0, 9, 300), 100, 3},
      {QRect(0, 0, 3, 300), 100, 0},  // 3 / 2 = 1, less one: no room
      {QRect(0, 0, 1, 1), 1, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(kv::FitFrameThickness(r.rect, r.requested), r.result)
        << r.rect.width() << "x" << r.rect.height();
}

TEST(CommentOffset, PlacedInTheAreaNeverLeftOfIt) {
  EXPECT_EQ(kv::CommentOffset(locLeft, 100, 30), 0);
  EXPECT_EQ(kv::CommentOffset(locCenter, 100, 30), 35);
  EXPECT_EQ(kv::CommentOffset(locRight, 100, 30), 70);
  EXPECT_EQ(kv::CommentOffset(locRight, 20, 30), 0);
  EXPECT_EQ(kv::CommentOffset(locCenter, 20, 30), 0);
}

// A 3 x 2 picture with six different pixels shows every remap exactly.
class ExactRemap : public ::testing::Test {
 protected:
  void SetUp() override {
    src = QImage(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) src.setPixel(x, y, qRgb(10 * x + 1, 100 + y, 7));
  }
  QImage src;
};

TEST_F(ExactRemap, QuarterTurnsAndMirror) {
  const int W = 3, H = 2;
  const QImage r90 = kv::RotateImageExact(src, 90);
  const QImage r180 = kv::RotateImageExact(src, 180);
  const QImage r270 = kv::RotateImageExact(src, 270);
  const QImage mir = kv::MirrorImageExact(src);
  ASSERT_EQ(r90.size(), QSize(H, W));
  ASSERT_EQ(r180.size(), QSize(W, H));
  ASSERT_EQ(r270.size(), QSize(H, W));
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const QRgb p = src.pixel(x, y);
      EXPECT_EQ(r90.pixel(H - 1 - y, x), p);
      EXPECT_EQ(r180.pixel(W - 1 - x, H - 1 - y), p);
      EXPECT_EQ(r270.pixel(y, W - 1 - x), p);
      EXPECT_EQ(mir.pixel(W - 1 - x, y), p);
    }
  }
  // Clockwise on the screen: the top-left pixel ends at the top right.
  EXPECT_EQ(r90.pixel(H - 1, 0), src.pixel(0, 0));
  // Other angles leave the picture as it is.
  EXPECT_EQ(kv::RotateImageExact(src, 45), src);
}

TEST(UprightCorner, CarriesTheSeenCornerIntoTheUprightPicture) {
  // Control 200 x 100 as seen, area 50 x 20 seen at (30, 10).
  EXPECT_EQ(kv::UprightCorner(0, 200, 100, 30, 10, 50, 20), QPoint(30, 10));
  EXPECT_EQ(kv::UprightCorner(90, 200, 100, 30, 10, 50, 20), QPoint(10, 200 - 30 - 20));
  EXPECT_EQ(kv::UprightCorner(180, 200, 100, 30, 10, 50, 20), QPoint(200 - 30 - 50, 100 - 10 - 20));
  EXPECT_EQ(kv::UprightCorner(270, 200, 100, 30, 10, 50, 20), QPoint(100 - 10 - 50, 30));
}

}  // namespace
