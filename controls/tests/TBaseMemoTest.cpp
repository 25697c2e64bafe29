/*
 * Renders a TBaseMemo into an image and checks frame, background and text position by pixel for
 * the editable, read-only, disabled and focused states. The fixture gives each test a fresh 80 x
 * 50 memo whose state colours differ from one another, so a wrong choice of colour shows up as a
 * wrong pixel. The tests change state through the setters and then render anew, because an image
 * taken earlier does not follow later changes.
 */
#include "PixelTest.h"
#include "TBaseMemo.h"

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::toQColor;

namespace {

// TColor keeps red in its low byte, so 0x0000FF is red, 0x00FFFF yellow and 0xFFFF00 cyan. Black
// is not among them because the text and the disabled frame use it.
constexpr TColor kBorder = 0x0000FF, kReadOnlyBorder = 0x00FF00, kExit = 0x00FFFF, kReadOnlyBg = 0xFFFF00,
                 kEnter = 0xFF00FF;

// A memo with colours that are easy to tell apart.
struct MemoFixture : ::testing::Test {
  MemoFixture() {
    memo.resize(80, 50);
    memo.SetBorderColor(kBorder);
    memo.SetReadOnlyBorderColor(kReadOnlyBorder);
    memo.SetExitColor(kExit);
    memo.SetEnterColor(kEnter);
    memo.SetReadOnlyColor(kReadOnlyBg);
  }
  // The frame: every outermost pixel in `frame`.
  ::testing::AssertionResult FrameIs(const QImage& img, TColor frame) {
    // The strips are fixed to the 80 x 50 size from the constructor, so a memo resized by a test
    // does not fit this helper. The first strip that differs ends the loop and supplies the
    // failure message.
    const QColor c = toQColor(frame);
    for (QRect edge : {QRect(0, 0, 80, 1), QRect(0, 49, 80, 1), QRect(0, 0, 1, 50), QRect(79, 0, 1, 50)})
      if (auto r = AreaIs(img, edge, c); !r) return r;
    return ::testing::AssertionSuccess();
  }
  QRect TextBounds() {
    return kv::test::InkBoundsOf(kv::test::Render(memo), QColor(0, 0, 0));
  }
  TBaseMemo memo;
};

TEST_F(MemoFixture, FrameAndBackgroundFollowTheState) {
  struct Case {
    const char* name;
    bool readOnly, enabled;
    TColor frame, background;
  };
  const Case cases[] = {
      {"editable", false, true, kBorder, kExit},
      {"read-only", true, true, kReadOnlyBorder, kReadOnlyBg},
      {"disabled: black frame from the start", false, false, clBlack, kExit},
      {"disabled read-only", true, false, clBlack, kReadOnlyBg},
  };
  // One memo runs through the rows in turn, so both flags are set in each round; otherwise the
  // state of the previous row would carry over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    memo.SetReadOnly(c.readOnly);
    memo.setEnabled(c.enabled);
    const QImage img = kv::test::Render(memo);
    EXPECT_TRUE(FrameIs(img, c.frame));
    EXPECT_TRUE(AreaIs(img, QRect(1, 1, 78, 48), toQColor(c.background)));
    EXPECT_EQ(memo.GetColor(), c.background);
  }
}

TEST_F(MemoFixture, FocusedMemoUsesTheEnterColour) {
  memo.show();
  memo.activateWindow();
  memo.setFocus();
  QApplication::processEvents();
  if (!memo.hasFocus()) GTEST_SKIP() << "the platform gives no focus";
  // Away from the caret, which is drawn inverted at the start of the text.
  EXPECT_TRUE(AreaIs(kv::test::Render(memo), QRect(10, 1, 69, 48), toQColor(kEnter)));
  // Read-only outranks focus: the memo still has the focus here, yet the enter colour must give
  // way.
  memo.SetReadOnly(true);
  EXPECT_TRUE(AreaIs(kv::test::Render(memo), QRect(1, 1, 78, 48), toQColor(kReadOnlyBg)));
}

TEST_F(MemoFixture, WithoutBorderNoFramePixelIsDrawn) {
  memo.SetBeBorder(false);
  memo.setPlainText(QStringLiteral("あいう"));
  for (bool readOnly : {false, true}) {
    memo.SetReadOnly(readOnly);
    const QImage img = kv::test::Render(memo);
    EXPECT_TRUE(AreaLacks(img, img.rect(), toQColor(kBorder)));
    EXPECT_TRUE(AreaLacks(img, img.rect(), toQColor(kReadOnlyBorder)));
    EXPECT_TRUE(PixelIs(img, 0, 0, toQColor(readOnly ? kReadOnlyBg : kExit)));
    EXPECT_TRUE(PixelIs(img, 79, 49, toQColor(readOnly ? kReadOnlyBg : kExit)));
  }
}

TEST_F(MemoFixture, TextStaysInsetByTheMarginsWhenResized) {
  memo.setPlainText(QStringLiteral("剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛剛"));
  for (QSize size : {QSize(80, 50), QSize(200, 30), QSize(40, 120)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    memo.resize(size);
    const QImage img = kv::test::Render(memo);
    EXPECT_EQ(memo.viewport()->geometry(), QRect(QPoint(0, 0), size).marginsRemoved(QMargins(3, 3, 3, 3)));
    const QRect text = kv::test::InkBoundsOf(img, QColor(0, 0, 0));
    ASSERT_FALSE(text.isNull());
    EXPECT_GE(text.left(), 3);
    EXPECT_GE(text.top(), 3);
    // QRect::right() is inclusive: at width 80 the viewport covers columns 3 to 76, and 76 is 80 -
    // 4.
    EXPECT_LE(text.right(), size.width() - 4);
  }
}

TEST_F(MemoFixture, ReadOnlyAlignmentWaitsForTheNextStateChange) {
  memo.setPlainText(QStringLiteral("剛"));
  memo.SetReadOnly(true);
  ASSERT_LT(TextBounds().left(), 20);

  memo.SetAlignmentReadOnly(taRightJustify);
  EXPECT_LT(TextBounds().left(), 20) << "moved before the state changed";

  // The flag is already true, but the call still applies the stored alignment, so setting the same
  // value must not return early.
  memo.SetReadOnly(true);
  EXPECT_GT(TextBounds().left(), 50);

  memo.SetReadOnly(false);  // editable again: AlignmentEdit (left)
  EXPECT_LT(TextBounds().left(), 20);

  memo.SetReadOnly(true);
  // The text stands at the right at this point. Ending up at the left shows that the next call
  // applied this stored value and not the centring it was given.
  memo.SetAlignmentReadOnly(taLeftJustify);
  memo.SetAlignmentEdit(taCenter);  // re-applies the read-only state's alignment
  EXPECT_LT(TextBounds().left(), 20);
  memo.SetReadOnly(false);
  const QRect centred = TextBounds();
  EXPECT_NEAR(centred.center().x(), 40, 4);
}

}  // namespace
