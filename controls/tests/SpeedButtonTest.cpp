/*
 * Checks three kinds of speed button: their colours in each state, glyph placement, group
 * latching, long presses and colour changes on hover. Mouse events are sent straight to a button,
 * which is then rendered and probed at single pixels, or its handlers add to a list that shows
 * which events came and in what order. Long presses run on a replaced tick source, so the tests
 * advance time by changing a variable. Buttons in one group share a parent widget.
 */
#include "BorderSpeedButton.h"
#include "InputEvents.h"
#include "PixelTest.h"
#include "SpeedButton2.h"
#include "SpeedButtonEx.h"

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::test::Render;
using kv::toQColor;

namespace {

// The colours differ from one another, so a probed pixel tells which setting was used. Style does
// not set kFont; it has to match the button's default font colour.
constexpr TColor kColor = 0xEEEEEE, kEnter = 0x00FFFF, kDown = 0x00FF00, kMouseDown = 0xFF00FF, kBorder = 0x0000FF,
                 kDownBorder = 0x000080, kFont = 0x000000, kDownFont = 0xFF0000, kDisabledFont = 0x008080;

void Style(TSpeedButton2& b) {
  b.resize(70, 24);
  b.SetColor(kColor);
  b.SetMouseEnterColor(kEnter);
  b.SetDownColor(kDown);
  b.SetMouseDownColor(kMouseDown);
  b.SetBorderColor(kBorder);
  b.SetDownBorderColor(kDownBorder);
  b.SetDownFontColor(kDownFont);
  b.SetDisableFontColor(kDisabledFont);
  b.SetCaption(QStringLiteral("入庫"));
}

TEST(SpeedButton2, FacesBorderAndCaptionFollowTheState) {
  struct Case {
    const char* name;
    bool hovered, enabled, pressed, down;
    TColor face, border, caption;
  };
  // A press decides the face first, then the latch, then hovering. A disabled button shows the
  // latched face only while it is not hovered. The plain border needs a button that is neither
  // hovered, pressed nor latched, and being disabled overrides the latched caption colour.
  const Case cases[] = {
      {"normal", false, true, false, false, kColor, kBorder, kFont},
      {"latched", false, true, false, true, kDown, kDownBorder, kDownFont},
      {"hovered", true, true, false, false, kEnter, kDownBorder, kFont},
      {"hovered latched", true, true, false, true, kDown, kDownBorder, kDownFont},
      {"pressed", true, true, true, false, kMouseDown, kDownBorder, kFont},
      {"pressed latched", true, true, true, true, kMouseDown, kDownBorder, kDownFont},
      {"disabled", false, false, false, false, kColor, kBorder, kDisabledFont},
      {"disabled latched", false, false, false, true, kDown, kDownBorder, kDisabledFont},
      {"disabled hovered", true, false, false, false, kColor, kDownBorder, kDisabledFont},
      {"disabled hovered latched", true, false, false, true, kColor, kDownBorder, kDisabledFont},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    auto* b = new TSpeedButton2(&parent);
    Style(*b);
    // Must come before SetDown, which has no effect on a button without a group.
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    b->SetDown(c.down);
    // Disabled before the pointer enters, so the hovered cases test a button that is already
    // disabled when the event arrives.
    b->SetEnabled(c.enabled);
    if (c.hovered) kv::test::MouseEnter(*b);
    if (c.pressed) kv::test::Press(*b, Qt::LeftButton);
    // Rendered while the button is still held; the release at the end of the loop would take the
    // pressed look away.
    const QImage img = Render(*b);
    EXPECT_TRUE(PixelIs(img, 2, 2, toQColor(c.face)));
    EXPECT_TRUE(PixelIs(img, 0, 0, toQColor(c.border)));
    EXPECT_TRUE(PixelIs(img, 69, 23, toQColor(c.border)));
    EXPECT_FALSE(BoundsOf(img, toQColor(c.caption)).isNull());
    if (c.pressed) kv::test::Release(*b, Qt::LeftButton);
  }
}

TEST(SpeedButton2, GlyphKeepsSpacingAndShowsTheFaceThroughItsKeyColour) {
  TSpeedButton2 b;
  b.resize(40, 20);
  QImage glyph(8, 8, QImage::Format_RGB32);
  glyph.fill(Qt::blue);
  // The bottom-left pixel sets the transparent colour. It is green here, so no green may appear in
  // the result.
  glyph.setPixelColor(0, 7, Qt::green);
  b.SetBitmap(glyph);
  const QImage img = Render(b);
  // Empty caption, yet the spacing counts: (40 - (8 + 4)) / 2 = 14.
  EXPECT_EQ(BoundsOf(img, Qt::blue).left(), 14);
  // Vertically just the glyph counts: (20 - 8) / 2 = 6.
  EXPECT_EQ(BoundsOf(img, Qt::blue).top(), 6);
  EXPECT_TRUE(AreaLacks(img, img.rect(), Qt::green));
}

TEST(SpeedButtons, GroupLatchKeepsOneButtonDownUnlessAllUpIsAllowed) {
  QWidget parent;
  TSpeedButton2* buttons[3];
  for (auto*& b : buttons) {
    b = new TSpeedButton2(&parent);
    b->resize(30, 20);
    b->SetGroupIndex(4);
  }
  std::vector<int> clicks;
  // The index is captured by value, since the loop variable is gone when the handler runs; the
  // list is captured by reference and outlives the clicks.
  for (int i = 0; i < 3; ++i) buttons[i]->SetOnClick([&clicks, i](QObject*) { clicks.push_back(i); });
  const auto click = [](TSpeedButton2* b) {
    kv::test::Press(*b, Qt::LeftButton);
    kv::test::Release(*b, Qt::LeftButton);
  };
  const auto downs = [&] {
    return std::vector<bool>{buttons[0]->GetDown(), buttons[1]->GetDown(), buttons[2]->GetDown()};
  };
  click(buttons[0]);
  EXPECT_EQ(downs(), (std::vector<bool>{true, false, false}));
  click(buttons[1]);
  EXPECT_EQ(downs(), (std::vector<bool>{false, true, false}));
  click(buttons[1]);  // the last down button cannot be released
  EXPECT_EQ(downs(), (std::vector<bool>{false, true, false}));
  // Code cannot release the last button either, and the attempt is no click: the list holds 1
  // twice, for the two mouse clicks alone.
  buttons[1]->SetDown(false);
  EXPECT_TRUE(buttons[1]->GetDown());
  EXPECT_EQ(clicks, (std::vector<int>{0, 1, 1}));

  buttons[2]->SetAllowAllUp(true);  // shared by the whole group
  EXPECT_TRUE(buttons[0]->GetAllowAllUp());
  click(buttons[1]);
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));

  // A release off the button neither latches nor clicks; a right click neither.
  kv::test::Press(*buttons[2], Qt::LeftButton);
  // The button is 30 pixels wide, so x = 50 lies outside it.
  kv::test::Release(*buttons[2], Qt::LeftButton, QPoint(50, 5));
  kv::test::Press(*buttons[2], Qt::RightButton);
  kv::test::Release(*buttons[2], Qt::RightButton);
  EXPECT_EQ(downs(), (std::vector<bool>{false, false, false}));
  // The fourth entry comes from the click that let the group go all up; the two presses since then
  // added none.
  EXPECT_EQ(clicks.size(), 4u);

  // Without a group Down cannot be set.
  TSpeedButton2 single;
  single.SetDown(true);
  EXPECT_FALSE(single.GetDown());
}

template <class Button>
void LongPressCases() {
  struct Case {
    const char* name;
    std::uint32_t start, held;
    Qt::MouseButton button;
    QPoint release;
    std::vector<std::string> events;
  };
  // The limit is 2000 ticks, and only a longer press counts as long. In the wrap case the counter
  // passes zero after 256 ticks and ends at 1745, but the unsigned difference is still 2001. The
  // click follows its own rule: it needs the left button and a release inside the 40 x 20 button,
  // while the long event needs neither.
  const Case cases[] = {
      {"exactly the limit is short", 1000, 2000, Qt::LeftButton, {5, 5}, {"click"}},
      {"one more is long", 1000, 2001, Qt::LeftButton, {5, 5}, {"long 1 5,5", "click"}},
      {"across the counter's wrap", 0xFFFFFF00u, 2001, Qt::LeftButton, {5, 5}, {"long 1 5,5", "click"}},
      {"right button", 1000, 2500, Qt::RightButton, {6, 7}, {"long 2 6,7"}},
      {"released outside", 1000, 2500, Qt::LeftButton, {90, 7}, {"long 1 90,7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t now = c.start;
    // Reads the variable by reference, so adding to it between press and release is all it takes
    // to make the press last.
    kv::ScopedTickSource clock([&now] { return now; });
    Button b;
    b.resize(40, 20);
    std::vector<std::string> events;
    b.SetOnClick([&](QObject*) { events.push_back("click"); });
    b.SetOnLongMouseUp([&](QObject* s, Qt::MouseButton btn, Qt::KeyboardModifiers, int x, int y) {
      EXPECT_EQ(s, &b);
      events.push_back("long " + std::to_string(btn) + " " + std::to_string(x) + "," + std::to_string(y));
    });
    kv::test::Press(b, c.button);
    now += c.held;
    kv::test::Release(b, c.button, c.release);
    EXPECT_EQ(events, c.events);
  }
}

TEST(SpeedButtons, LongPressFiresBeforeTheClick) {
  LongPressCases<TBorderSpeedButton>();
  LongPressCases<TSpeedButtonEx>();
}

TEST(BorderSpeedButton, LatchedFaceOnlyInAGroupAndOnlyTheFirstGlyph) {
  constexpr TColor kFace = 0xDDDDDD, kDownFace = 0x00C000, kB = 0x0000FF, kDB = 0xFF00FF;
  QWidget parent;
  auto* b = new TBorderSpeedButton(&parent);
  b->resize(50, 20);
  b->SetColor(kFace);
  b->SetDownColor(kDownFace);
  b->SetBorderColor(kB);
  b->SetDownBorderColor(kDB);
  // The call is ignored without a group, so the next checks expect the normal face and border.
  b->SetDown(true);  // GroupIndex 0: stays up
  QImage img = Render(*b);
  EXPECT_TRUE(PixelIs(img, 3, 3, toQColor(kFace)));
  EXPECT_TRUE(PixelIs(img, 0, 0, toQColor(kB)));
  kv::test::MouseEnter(*b);
  kv::test::Press(*b, Qt::LeftButton);  // a press that does not latch paints up
  EXPECT_TRUE(PixelIs(Render(*b), 3, 3, toQColor(kFace)));
  kv::test::Release(*b, Qt::LeftButton);

  // Now that the button has a group the same SetDown call latches it, and it stays latched for the
  // glyph checks below.
  b->SetGroupIndex(2);
  b->SetDown(true);
  img = Render(*b);
  EXPECT_TRUE(PixelIs(img, 3, 3, toQColor(kDownFace)));
  EXPECT_TRUE(PixelIs(img, 0, 0, toQColor(kDB)));

  // Two images of 8x8: red left, blue right; the key colour is the
  // bottom-left pixel of the first.
  QImage strip(16, 8, QImage::Format_RGB32);
  strip.fill(Qt::blue);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) strip.setPixelColor(x, y, Qt::red);
  strip.setPixelColor(0, 7, Qt::green);
  b->SetGlyph(strip);
  b->SetNumGlyphs(2);
  b->SetSpacing(4);
  img = Render(*b);
  // Blue fills the second image, so its absence shows that even the latched button draws just the
  // first.
  EXPECT_TRUE(AreaLacks(img, img.rect(), Qt::blue));
  EXPECT_TRUE(AreaLacks(img, img.rect(), Qt::green));
  // Glyph and empty caption centred with the spacing: (50 - 12) / 2.
  EXPECT_EQ(BoundsOf(img, Qt::red).topLeft(), QPoint(19, 6));
}

TEST(SpeedButtonEx, MouseColourSwitchesColorAndTellsThePosition) {
  TSpeedButtonEx b;
  b.SetUseMouseColor(true);
  b.SetMouseEnterColor(0x0000FF);
  b.SetMouseLeaveColor(0x00FF00);
  int entered = 0, left = 0;
  b.SetOnMouseEnterAt([&](QObject*, Qt::KeyboardModifiers, int, int) { ++entered; });
  b.SetOnMouseLeaveAt([&](QObject*, Qt::KeyboardModifiers, int, int) { ++left; });
  kv::test::MouseEnter(b);
  // Hovering changes the Color property itself and not only the painting. Leaving sets the leave
  // colour, whatever the colour was before.
  EXPECT_EQ(b.GetColor(), 0x0000FFu);
  kv::test::MouseLeave(b);
  EXPECT_EQ(b.GetColor(), 0x00FF00u);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(left, 1);
  // A disabled button ignores the pointer, so the colour stays at the one set on leaving.
  b.SetEnabled(false);
  kv::test::MouseEnter(b);
  EXPECT_EQ(b.GetColor(), 0x00FF00u);
}

}  // namespace
