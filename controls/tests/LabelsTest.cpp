/*
 * Checks the three label classes by rendering them to images and reading the pixels back, and by
 * sending them mouse events. Expected text positions are not fixed numbers: the same text is first
 * drawn or measured on a scratch canvas, and the label's ink must then start at its layout origin
 * plus that offset. Distinct pure colours for background, caption and frame let a search for one
 * colour find one part. Each table row builds a fresh label, so settings do not carry over from
 * one case to the next.
 */
#include <QLabel>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "InputEvents.h"
#include "PixelTest.h"
#include "TAALabel.h"
#include "TWinLabel.h"
#include "WAALabel.h"

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::test::Render;

namespace {

const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kGreen(0, 255, 0), kBlack(0, 0, 0),
    kWhite(255, 255, 255), kSilver(192, 192, 192);

// The height is a positive pixel count, not a point size, so layouts do not depend on the screen's
// resolution.
kv::VclFont Font(TColor colour, int pixels = 12) {
  kv::VclFont f;
  f.height = pixels;
  f.color = colour;
  return f;
}

// Where the ink of `text` starts when a canvas draws it with its box at (0, 0).
QPoint InkOffset(const kv::VclFont& font, const QString& text) {
  // Glyphs rarely begin exactly at the corner of their box, so position tests add this offset to
  // the box origin they expect. The scratch image has to be large enough to hold the whole text.
  QImage scratch(400, 60, QImage::Format_RGB32);
  scratch.fill(Qt::white);
  kv::Canvas c(&scratch);
  c.font = font;
  // Forced to black so that the search below works for a font of any colour; the colour does not
  // move the glyphs.
  c.font.color = clBlack;
  c.brush.style = bsClear;
  c.TextOut(0, 0, text);
  return BoundsOf(scratch, kBlack).topLeft();
}

QSize TextSize(const kv::VclFont& font, const QString& text) {
  // One pixel is enough, since the canvas only measures here and draws nothing.
  QImage scratch(1, 1, QImage::Format_RGB32);
  kv::Canvas c(&scratch);
  c.font = font;
  return c.TextExtent(text);
}

// Blending rounds to whole channel values, so two steps of difference per channel are allowed: 127
// passes for 128, 125 does not.
bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
         std::abs(a.blue() - b.blue()) <= 2;
}

// ---- bold in the house faces ------------------------------------------------

// The house faces have no bold of their own; every path the controls draw
// text through must still show bold heavier than regular: the canvas (grid
// cells, labels, buttons), the two house labels and a Qt label given a
// house font.
TEST(HouseFaces, BoldShowsHeavierThanRegularOnEveryTextPath) {
  const QString text = QStringLiteral("在庫AB12");
  using Draw = std::function<QImage(const kv::VclFont&)>;
  // Gives each widget the same size as the canvas image and the same white backdrop, so that only
  // the text adds darkness.
  auto rendered = [](QWidget& w) {
    w.resize(140, 30);
    return Render(w, Qt::white);
  };
  const std::pair<const char*, Draw> paths[] = {
      {"canvas",
       [&](const kv::VclFont& font) {
         QImage img(140, 30, QImage::Format_RGB32);
         img.fill(Qt::white);
         kv::Canvas c(&img);
         c.font = font;
         c.brush.style = bsClear;
         c.TextOut(2, 2, text);
         return img;
       }},
      {"TAALabel",
       [&](const kv::VclFont& font) {
         TAALabel label;
         label.SetColor(clWhite);
         label.SetFont(font);
         label.SetCaption(text);
         return rendered(label);
       }},
      {"TWinLabel",
       [&](const kv::VclFont& font) {
         TWinLabel label;
         label.SetColor(clWhite);
         label.SetFont(font);
         label.SetCaption(text);
         return rendered(label);
       }},
      {"QLabel",
       [&](const kv::VclFont& font) {
         QLabel label(text);
         label.setAutoFillBackground(true);
         QPalette p = label.palette();
         p.setColor(QPalette::Window, Qt::white);
         label.setPalette(p);
         kv::ApplyVclFont(&label, font);
         return rendered(label);
       }},
  };
  // The darkness of all pixels: black text on white.
  auto ink = [](const QImage& img) {
    // A white pixel adds 0 and a black one 255, so the sum grows with both the number and the
    // depth of the text pixels. Smoothed edges count in part.
    long long sum = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) sum += 255 - qGray(img.pixel(x, y));
    return sum;
  };
  for (const char* face : {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝"}) {
    for (const auto& [name, draw] : paths) {
      SCOPED_TRACE(std::string(face) + " " + name);
      kv::VclFont font = Font(clBlack);
      font.name = QString::fromUtf8(face);
      const long long regular = ink(draw(font));
      font.style = fsBold;
      const long long bold = ink(draw(font));
      // With no regular ink at all, the comparison below would pass for any trace of bold.
      ASSERT_GT(regular, 0);
      // Bold must carry more than 1.25 times the ink, in whole numbers: for a regular sum of 10000
      // the bold one has to exceed 12500.
      EXPECT_GT(bold * 100, regular * 125) << "regular " << regular << ", bold " << bold;
    }
  }
}

// ---- TAALabel ---------------------------------------------------------------

void StyleAA(TAALabel& label) {
  // A short red caption on blue leaves much of the 120 by 30 area as plain background for the
  // colour probes.
  label.resize(120, 30);
  label.SetColor(clBlue);
  label.SetFont(Font(clRed));
  label.SetCaption(QStringLiteral("Ab"));
}

TEST(TAALabel, BlendFadesThePictureOverBlack) {
  TAALabel plain;
  StyleAA(plain);
  const QImage unblended = Render(plain);
  // Establishes the unblended look first: without visible background and caption here, the blended
  // cases below would prove little.
  ASSERT_TRUE(PixelIs(unblended, 110, 25, kBlue));
  ASSERT_FALSE(BoundsOf(unblended, kRed).isNull());

  struct Case {
    const char* name;
    int value;
    bool strBlend;
    QColor background;
    bool redText;
  };
  // The value is the share of the picture that remains over black: 128 turns blue 255 into 128.
  // StrAlphaBlend decides whether the caption fades with it. At 128 a faded caption is only dark
  // red, so the search for pure red finds nothing, while a caption on top stays pure red even at
  // 0.
  const Case cases[] = {
      {"0 with the caption on top", 0, false, kBlack, true},
      {"0 with the caption faded too", 0, true, kBlack, false},
      {"255 with the caption on top", 255, false, kBlue, true},
      {"255 with the caption inside", 255, true, kBlue, true},
      {"128 with the caption inside", 128, true, QColor(0, 0, 128), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAALabel label;
    StyleAA(label);
    label.SetAlphaBlend(true);
    label.SetAlphaBlendValue(c.value);
    label.SetStrAlphaBlend(c.strBlend);
    const QImage img = Render(label);
    for (const QPoint p : {QPoint(60, 0), QPoint(119, 29), QPoint(90, 15)})
      EXPECT_TRUE(Near(img.pixelColor(p), c.background)) << kv::test::ColorText(img.pixel(p));
    EXPECT_EQ(!BoundsOf(img, kRed).isNull(), c.redText);
    // At full value blending must change nothing, so the whole image is compared exactly and
    // without the tolerance.
    if (c.value == 255) {
      EXPECT_EQ(img, unblended);
    }
  }
}

TEST(TAALabel, AlphaOutsideItsRangeIsIgnored) {
  TAALabel label;
  label.SetAlphaBlendValue(100);
  // 256 and -1 sit just outside the range of 0 to 255. The earlier 100 has to survive, so a bad
  // value is neither clamped nor wrapped.
  for (int bad : {300, 256, -1}) {
    label.SetAlphaBlendValue(bad);
    EXPECT_EQ(label.GetAlphaBlendValue(), 100) << bad;
  }
}

TEST(TAALabel, FrameIsDrawnOverTheFadedPicture) {
  TAALabel label;
  StyleAA(label);
  label.SetBorderStyle(bsSingle);
  label.SetBorderColor(clLime);
  label.SetAlphaBlend(true);
  // Value 0 with the caption included blackens everything inside. Any lime left can then only come
  // from a frame drawn after the fade.
  label.SetAlphaBlendValue(0);
  label.SetStrAlphaBlend(true);
  const QImage img = Render(label);
  EXPECT_TRUE(AreaIs(img, QRect(0, 0, 120, 1), kGreen));
  EXPECT_TRUE(AreaIs(img, QRect(0, 29, 120, 1), kGreen));
  EXPECT_TRUE(AreaIs(img, QRect(0, 0, 1, 30), kGreen));
  EXPECT_TRUE(AreaIs(img, QRect(119, 0, 1, 30), kGreen));
  EXPECT_TRUE(AreaIs(img, QRect(1, 1, 118, 28), kBlack));
}

TEST(TAALabel, CaptionFollowsAlignmentLayoutAndOffsets) {
  const kv::VclFont font = Font(clRed);
  const QString narrow = QStringLiteral("Ab"),
                wide = QStringLiteral("横幅の広すぎる見出しの文字列です");
  const QSize n = TextSize(font, narrow);
  // Guards the two wide cases: if the text fitted into 120 pixels, they would no longer test
  // overflow.
  ASSERT_GT(TextSize(font, wide).width(), 120);
  struct Case {
    const char* name;
    TAlignment alignment;
    TTextLayout layout;
    bool border;
    int dX, dY;
    QString text;
    QPoint origin;
  };
  // The origin is the corner of the text box, not of the ink. A frame costs 2 pixels on each side,
  // and dX and dY are added afterwards, so the framed, shifted case starts at 2 + 5 = 7. Text that
  // is too wide falls back to the left margin: centring a 200 pixel text in 120 would otherwise
  // start it at -40 and cut off its beginning.
  const Case cases[] = {
      {"top left", taLeftJustify, tlTop, false, 0, 0, narrow, {0, 0}},
      {"bottom right inside the frame",
       taRightJustify,
       tlBottom,
       true,
       0,
       0,
       narrow,
       {120 - n.width() - 2, 40 - n.height() - 2}},
      {"centred",
       taCenter,
       tlCenter,
       false,
       0,
       0,
       narrow,
       {(120 - n.width()) / 2, (40 - n.height()) / 2}},
      {"sliding down by dY", taLeftJustify, tlTop, false, 0, 20, narrow, {0, 20}},
      {"too wide for the frame, centred, shifted", taCenter, tlTop, true, 5, 0, wide, {2 + 5, 2}},
      {"too wide, right aligned", taRightJustify, tlTop, false, 0, 0, wide, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TAALabel label;
    label.resize(120, 40);
    label.SetColor(clWhite);
    label.SetFont(font);
    label.SetCaption(c.text);
    label.SetAlignment(c.alignment);
    label.SetLayout(c.layout);
    label.SetBorderStyle(c.border ? bsSingle : bsNone);
    label.SetBorderColor(clBlue);
    label.SetdX(c.dX);
    label.SetdY(c.dY);
    const QRect ink = BoundsOf(Render(label), kRed);
    ASSERT_FALSE(ink.isNull());
    // The layout origin and the glyphs' own offset are added, so the check holds for whatever font
    // metrics are in use.
    EXPECT_EQ(ink.topLeft(), c.origin + InkOffset(font, c.text));
  }
}

// ---- TWinLabel ----------------------------------------------------------------

TEST(TWinLabel, PlaceholderShowsOnlyForAnEmptyCaption) {
  struct Case {
    const char* name;
    bool noCaptionDraw;
    QString caption;
    bool placeholder;
  };
  // Only a truly empty string counts as no caption. A single blank draws nothing visible, yet it
  // still keeps the placeholder away.
  const Case cases[] = {
      {"empty caption", true, QString(), true},
      {"one blank is a caption", true, QStringLiteral(" "), false},
      {"placeholder switched off", false, QString(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TWinLabel label;
    label.resize(100, 24);
    label.SetColor(clWhite);
    label.SetNoCaption(QStringLiteral("未設定"));
    label.SetNoCaptionDraw(c.noCaptionDraw);
    label.SetCaption(c.caption);
    const QImage img = Render(label);
    if (!c.placeholder) {
      EXPECT_TRUE(AreaLacks(img, img.rect(), kSilver));
      EXPECT_TRUE(AreaIs(img, img.rect(), kWhite));
      continue;
    }
    // Silver text inside a dotted silver frame (gaps in the background).
    const QRect text = BoundsOf(img.copy(1, 1, 98, 22), kSilver);
    // The copy leaves out the outermost pixel on each side, so silver found in it belongs to the
    // text and not to the frame.
    EXPECT_FALSE(text.isNull());
    EXPECT_TRUE(PixelIs(img, 0, 0, kSilver));
    // The top row must hold both silver and white, which tells a dotted line from a solid one.
    const QImage top = img.copy(0, 0, 100, 1);
    EXPECT_FALSE(BoundsOf(top, kSilver).isNull());
    EXPECT_FALSE(BoundsOf(top, kWhite).isNull());
    EXPECT_TRUE(AreaLacks(img, QRect(1, 23, 98, 1), kBlack));
  }
}

TEST(TWinLabel, BorderDrawFramesWithThePenAndKeepsTheMargin) {
  TWinLabel label;
  label.resize(100, 24);
  label.SetColor(clWhite);
  label.SetFont(Font(clBlue));
  label.SetCaption(QStringLiteral("Ab"));
  label.SetBorderDraw(true);
  label.SetPen({clRed, 1, psSolid, {}});
  const QImage img = Render(label);
  for (const QRect& edge :
       {QRect(0, 0, 100, 1), QRect(0, 23, 100, 1), QRect(0, 0, 1, 24), QRect(99, 0, 1, 24)})
    EXPECT_TRUE(AreaIs(img, edge, kRed));
  // The text box starts 2 pixels in from both edges: the 1 pixel pen line and 1 pixel of space.
  EXPECT_EQ(BoundsOf(img, kBlue).topLeft(),
            QPoint(2, 2) + InkOffset(Font(clBlue), QStringLiteral("Ab")));

  // With BorderDraw the frame is the label's pen, also while the placeholder shows.
  label.SetCaption(QString());
  // The same label goes on with its pen and BorderDraw still set. A fully red top row shows that
  // the dotted silver frame gave way, while the silver text remains.
  label.SetNoCaption(QStringLiteral("未設定"));
  label.SetNoCaptionDraw(true);
  const QImage placeholder = Render(label);
  EXPECT_TRUE(AreaIs(placeholder, QRect(0, 0, 100, 1), kRed));
  EXPECT_FALSE(BoundsOf(placeholder, kSilver).isNull());
}

TEST(TWinLabel, TooWideTextStartsAtTheMargin) {
  const kv::VclFont font = Font(clBlue);
  const QString wide = QStringLiteral("横幅の広すぎる見出しの文字列です");
  // All three alignments must give the same left edge, because a centred or right-aligned box
  // would begin left of the label and lose the first characters.
  for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter})
    for (bool border : {false, true}) {
      SCOPED_TRACE(testing::Message() << "alignment " << alignment << (border ? " framed" : ""));
      TWinLabel label;
      label.resize(100, 24);
      label.SetColor(clWhite);
      label.SetFont(font);
      label.SetCaption(wide);
      label.SetAlignment(alignment);
      label.SetBorderDraw(border);
      const int m = border ? 2 : 0;
      EXPECT_EQ(BoundsOf(Render(label), kBlue).left(), m + InkOffset(font, wide).x());
    }
}

// ---- TWAALabel ----------------------------------------------------------------

// A label on a green window, framed in red, blue inside, black caption.
struct WaaFixture {
  // The window owns the label as its child and deletes it, so the raw pointer below must not be
  // deleted separately.
  QWidget window;
  TWAALabel* label;
  WaaFixture() {
    window.resize(100, 50);
    // The window has to paint its green itself, since that is what must show through a translucent
    // label.
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, kGreen);
    window.setPalette(pal);
    label = new TWAALabel(&window);
    label->setGeometry(10, 10, 80, 30);
    label->SetColor(clBlue);
    label->SetBorderStyle(bsSingle);
    label->SetBorderColor(clRed);
    label->SetFont(Font(clBlack, 16));
    label->SetCaption(QStringLiteral("Ab"));
  }
  // The label's own pixels, as seen on the window.
  QImage Shot() { return Render(window).copy(10, 10, 80, 30); }
};

bool HasDarkText(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      // All three channels must be below 80. Blue, red, green and the half-blended (0, 127, 127)
      // each have a channel above that, so only the black caption qualifies.
      if (c.red() < 80 && c.green() < 80 && c.blue() < 80) return true;
    }
  return false;
}

TEST(TWAALabel, TranslucencyOfBackgroundFrameAndText) {
  const QPoint inside(60, 20), frameTop(40, 0), frameLeft(0, 15);
  struct Case {
    const char* name;
    bool alpha;
    int value;
    bool strAlpha;
    int strValue;
    QColor background, frame;
    bool text;
  };
  // Here the value counts transparency, so 255 lets everything through, the opposite of TAALabel.
  // At 128 about half of each layer remains: blue over green gives (0, 127, 127), and red over
  // that gives (127, 64, 64).
  const Case cases[] = {
      {"opaque", false, 0, false, 0, kBlue, kRed, true},
      {"transparency without AlphaBlend has no effect", false, 255, false, 255, kBlue, kRed, true},
      {"fully transparent background and frame", true, 255, false, 0, kGreen, kGreen, true},
      // The half-transparent frame lies over the half-transparent background.
      {"half transparent background", true, 128, false, 0, QColor(0, 127, 127), QColor(127, 64, 64),
       true},
      {"fully transparent text", false, 0, true, 255, kBlue, kRed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WaaFixture f;
    f.label->SetAlphaBlend(c.alpha);
    f.label->SetAlphaBlendValue(c.value);
    f.label->SetStrAlphaBlend(c.strAlpha);
    f.label->SetStrAlphaBlendValue(c.strValue);
    const QImage img = f.Shot();
    EXPECT_TRUE(Near(img.pixelColor(inside), c.background))
        << kv::test::ColorText(img.pixel(inside));
    EXPECT_TRUE(Near(img.pixelColor(frameTop), c.frame))
        << kv::test::ColorText(img.pixel(frameTop));
    EXPECT_TRUE(Near(img.pixelColor(frameLeft), c.frame))
        << kv::test::ColorText(img.pixel(frameLeft));
    // Starts one pixel in to leave out the frame and covers the left half, where the caption
    // stands.
    EXPECT_EQ(HasDarkText(img.copy(1, 1, 40, 28)), c.text);
  }
}

TEST(TWAALabel, StoredOnlySettingsChangeNoPixel) {
  WaaFixture f;
  f.label->SetAlphaBlend(true);
  f.label->SetAlphaBlendValue(100);
  f.label->SetStrAlphaBlendValue(50);
  // Taken after the valid values are set, so a later difference could only come from the rejected
  // values or the three drag and quantum settings.
  const QImage before = f.Shot();
  for (int bad : {256, -1}) {
    f.label->SetAlphaBlendValue(bad);
    f.label->SetStrAlphaBlendValue(bad);
  }
  EXPECT_EQ(f.label->GetAlphaBlendValue(), 100);
  EXPECT_EQ(f.label->GetStrAlphaBlendValue(), 50);
  f.label->SetDragMove(true);
  f.label->SetIsQuantum(true);
  f.label->DragWidth = true;
  EXPECT_EQ(f.Shot(), before);
}

// ---- mouse events of the three labels -------------------------------------------

template <class Label>
void CheckMouseEvents() {
  Label label;
  label.resize(80, 20);
  // One log for all handlers, so that the order between different events is checked along with
  // their number and arguments.
  std::vector<std::string> told;
  label.SetOnClick(
      [&](QObject* s) { told.push_back(s == &label ? "click" : "click from elsewhere"); });
  label.SetOnDblClick([&](QObject*) { told.push_back("double"); });
  label.SetOnMouseDown([&](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    // The button is logged as its Qt number: 1 for left, 2 for right.
    told.push_back("down " + std::to_string(int(b)) + " " + std::to_string(x) + "," +
                   std::to_string(y));
  });
  label.SetOnMouseUp(
      [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { told.push_back("up"); });
  label.SetOnMouseMove([&](QObject*, Qt::KeyboardModifiers, int x, int y) {
    told.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  });

  kv::test::Press(label, Qt::LeftButton, {5, 6});
  kv::test::Release(label, Qt::LeftButton, {5, 6});
  EXPECT_EQ(told, (std::vector<std::string>{"down 1 5,6", "up", "click"}));

  told.clear();
  kv::test::Press(label, Qt::LeftButton, {5, 6});
  // x = 100 lies outside the 80 pixel wide label. The move is still reported with its unclamped
  // position, but releasing out there makes no click, and neither does the right button.
  kv::test::DragTo(label, {100, 6});
  kv::test::Release(label, Qt::LeftButton, {100, 6});
  kv::test::Press(label, Qt::RightButton, {5, 6});
  kv::test::Release(label, Qt::RightButton, {5, 6});
  EXPECT_EQ(told, (std::vector<std::string>{"down 1 5,6", "move 100,6", "up", "down 2 5,6", "up"}));

  told.clear();
  // Qt sends this event in place of the second press, so the label has to report a mouse down
  // itself before the double click. The release that follows still counts as a click.
  kv::test::Mouse(label, QEvent::MouseButtonDblClick, Qt::LeftButton, {3, 3}, Qt::LeftButton);
  kv::test::Release(label, Qt::LeftButton, {3, 3});
  EXPECT_EQ(told, (std::vector<std::string>{"down 1 3,3", "double", "up", "click"}));
}

TEST(LabelEvents, ClicksAndMouseEventsAreTold) {
  {
    // The trace lasts for its block only, so a failure inside the shared check names the one class
    // being tested.
    SCOPED_TRACE("TAALabel");
    CheckMouseEvents<TAALabel>();
  }
  {
    SCOPED_TRACE("TWinLabel");
    CheckMouseEvents<TWinLabel>();
  }
  {
    SCOPED_TRACE("TWAALabel");
    CheckMouseEvents<TWAALabel>();
  }
}

}  // namespace
