/*
 * Renders group boxes and radio groups into images and compares them with hand-computed
 * rectangles, then checks button geometry and selection events. The frame tests set size, caption,
 * colours and font through Style, so their expected coordinates depend on its 120 x 60 box.
 * Vertical positions are fixed numbers per font size, while the caption's width is measured at run
 * time with the box's own font. The radio group tests read the buttons directly and need rendering
 * only after a later resize.
 */
#include "Canvas.h"
#include "PixelTest.h"
#include "TGroupBox2.h"
#include "TRadioGroup2.h"

#include <QRadioButton>

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::toQColor;

namespace {

// Three distinct colours, so that a pixel tells whether face, border or caption painted it.
constexpr TColor kFace = 0x00FFFF, kBorder = 0x0000FF, kText = 0xFF0000;

kv::VclFont FontOfHeight(int pixels) {
  kv::VclFont f;
  f.height = pixels;
  f.color = kText;
  return f;
}

// The one-pixel image only gives the canvas something to measure on; nothing is drawn.
int TextWidth(const kv::VclFont& font, const QString& text) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  kv::Canvas c(&scratch);
  c.font = font;
  return c.TextWidth(text);
}

void Style(kv::GroupFrame& box, int fontPixels) {
  box.resize(120, 60);
  box.SetCaption(QStringLiteral("剛あ"));
  box.SetColor(kFace);
  box.SetBorderColor(kBorder);
  box.SetFont(FontOfHeight(fontPixels));
}

TEST(GroupBox, CaptionSitsOnTheFrameTopLine) {
  // Font pixel size -> the caption's text height H -> frame top H/2 + 2.
  struct Case {
    int fontPixels, textHeight, frameTop;
  };
  // The halving rounds down: 13 / 2 + 2 = 8 and 17 / 2 + 2 = 10.
  const Case cases[] = {{9, 10, 7}, {12, 13, 8}, {16, 17, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "font " << c.fontPixels << " px");
    TGroupBox2 box;
    Style(box, c.fontPixels);
    const QImage img = kv::test::Render(box);
    const QColor border = toQColor(kBorder), face = toQColor(kFace);
    const int w = TextWidth(box.GetFont(), box.GetCaption());
    // With a width of 0 the caption rectangle would be empty and the checks on it would prove
    // nothing.
    ASSERT_GT(w, 0);

    // Frame: top line at frameTop, the rest of the client area above it filled.
    EXPECT_TRUE(AreaIs(img, QRect(0, 0, 120, 2), face));
    EXPECT_TRUE(AreaIs(img, QRect(0, c.frameTop, 6, 1), border));
    EXPECT_TRUE(AreaIs(img, QRect(6 + w, c.frameTop, 120 - 6 - w, 1), border));
    EXPECT_TRUE(AreaIs(img, QRect(0, c.frameTop, 1, 60 - c.frameTop), border));
    EXPECT_TRUE(AreaIs(img, QRect(119, c.frameTop, 1, 60 - c.frameTop), border));
    EXPECT_TRUE(AreaIs(img, QRect(0, 59, 120, 1), border));
    const int belowCaption = 2 + c.textHeight;
    // Leaves out the side and bottom border lines: for the 9-pixel font this is rows 12 to 58,
    // columns 1 to 118.
    EXPECT_TRUE(AreaIs(img, QRect(1, belowCaption, 118, 59 - belowCaption), face));
    // Caption box from (6, 2): it interrupts the top line and holds the text.
    EXPECT_TRUE(AreaLacks(img, QRect(6, 2, w, c.textHeight), border));
    const QRect text = BoundsOf(img, toQColor(kText));
    ASSERT_FALSE(text.isNull());
    EXPECT_TRUE(QRect(6, 2, w, c.textHeight).contains(text));
    EXPECT_LE(text.left(), 8);
  }
}

TEST(GroupBox, DisabledColoursComeAndGoWithEnabled) {
  constexpr TColor kDisabledBorder = 0x00FF00, kDisabledText = 0xFF00FF;
  TGroupBox2 group;
  TRadioGroup2 radio;
  // The casts give both controls one type, so the same steps run through their common base.
  for (kv::GroupFrame* box : {static_cast<kv::GroupFrame*>(&group), static_cast<kv::GroupFrame*>(&radio)}) {
    SCOPED_TRACE(box->metaObject()->className());
    Style(*box, 9);
    box->SetDisableBorderColor(kDisabledBorder);
    box->SetDisableFontColor(kDisabledText);
    // The absent colour is the caption colour of the other state, which shows that the caption
    // changed colour and was not drawn twice.
    struct Step {
      bool enabled;
      TColor frame, text, absent;
    };
    // Disabled comes first, so the second step proves that the normal colours return on the same
    // control.
    for (const Step& s : {Step{false, kDisabledBorder, kDisabledText, kText}, Step{true, kBorder, kText, kDisabledText}}) {
      box->SetEnabled(s.enabled);
      const QImage img = kv::test::Render(*box);
      // Row 7 is the frame top for the 9-pixel font, and columns 0 to 5 lie left of the caption.
      EXPECT_TRUE(AreaIs(img, QRect(0, 7, 6, 1), toQColor(s.frame)));
      EXPECT_TRUE(AreaIs(img, QRect(0, 59, 120, 1), toQColor(s.frame)));
      EXPECT_FALSE(kv::test::InkBoundsOf(img, toQColor(s.text)).isNull());
      EXPECT_TRUE(AreaLacks(img, img.rect(), toQColor(s.absent)));
    }
  }
}

TEST(GroupBox, NewControlDrawsSilverFrameAndGreyDisabledCaption) {
  TGroupBox2 box;
  box.resize(80, 40);
  box.SetCaption(QStringLiteral("剛"));
  QImage img = kv::test::Render(box);
  EXPECT_TRUE(PixelIs(img, 0, 39, toQColor(clSilver)));
  box.SetEnabled(false);
  img = kv::test::Render(box);
  EXPECT_TRUE(PixelIs(img, 0, 39, toQColor(clSilver)));
  EXPECT_FALSE(BoundsOf(img, toQColor(clGray)).isNull());
  EXPECT_TRUE(AreaLacks(img, img.rect(), QColor(0, 0, 0)));
}

TEST(RadioGroup, ButtonsFillColumnsTopDown) {
  TRadioGroup2 radio;
  radio.SetFont(FontOfHeight(9));  // text height 10
  radio.resize(200, 100);
  radio.SetColumns(2);
  radio.SetItems({"A", "B", "C", "D", "E"});
  // 3 per column, 95 wide, (100 - 10 - 5) / 3 = 28 high, first top 10 + 1 + 1 / 2.
  const QRect expected[] = {QRect(8, 11, 95, 28), QRect(8, 39, 95, 28), QRect(8, 67, 95, 28), QRect(103, 11, 95, 28),
                            QRect(103, 39, 95, 28)};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(radio.Button(i)->geometry(), expected[i]) << i;
  EXPECT_EQ(radio.Button(4)->text(), "E");

  radio.SetColumns(0);  // kept out
  radio.SetColumns(17);
  // Out-of-range column counts are ignored, not clamped: the earlier 2 stays.
  EXPECT_EQ(radio.GetColumns(), 2);
  radio.resize(100, 60);  // re-arranged with the size: 45 wide, (60 - 10 - 5) / 3 = 15 high
  // Qt defers the resize event of a widget that is not visible, so the new geometry is read only
  // after a rendering.
  kv::test::Render(radio);
  EXPECT_EQ(radio.Button(3)->geometry(), QRect(53, 11, 45, 15));
}

TEST(RadioGroup, ItemIndexChecksOneButtonAndRaisesOnClick) {
  TRadioGroup2 radio;
  radio.resize(120, 100);
  radio.SetItems({"A", "B", "C"});
  std::vector<int> clicks;
  // The handler reads the index itself, so the index must already be updated when the event is
  // raised.
  radio.SetOnClick([&](QObject* sender) {
    EXPECT_EQ(sender, &radio);
    clicks.push_back(radio.GetItemIndex());
  });
  // Works only while the group has three items.
  auto checked = [&] {
    std::vector<bool> v;
    for (int i = 0; i < 3; ++i) v.push_back(radio.Button(i)->isChecked());
    return v;
  };
  EXPECT_EQ(radio.GetItemIndex(), -1);
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));

  radio.SetItemIndex(1);
  radio.SetItemIndex(1);  // no change, no event
  EXPECT_EQ(checked(), (std::vector<bool>{false, true, false}));
  radio.Button(2)->click();  // the user picks another item
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
  radio.Button(2)->click();  // clicking the checked one keeps it
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, true}));
  radio.SetItemIndex(99);  // past the end: the last item, unchanged here
  radio.SetItemIndex(-7);  // below -1: none
  EXPECT_EQ(checked(), (std::vector<bool>{false, false, false}));
  // One event per real change, from code or user: 1 is set, 2 is clicked, 99 becomes the current 2
  // and stays silent, -7 becomes -1.
  EXPECT_EQ(clicks, (std::vector<int>{1, 2, -1}));

  radio.SetItemIndex(0);
  // Going from three items to one keeps the selection, and the new button must show it.
  radio.SetItems({"X"});  // index 0 still exists
  EXPECT_EQ(radio.GetItemIndex(), 0);
  EXPECT_TRUE(radio.Button(0)->isChecked());
}

}  // namespace
