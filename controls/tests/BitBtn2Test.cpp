/*
 * Drives TBitBtn2 buttons with simulated mouse, key and focus input and checks the pixels, handler
 * calls, dialog results and sizes that follow. The painting tests render a button to an image and
 * look for pure colours, so face, border, caption and glyph each need a colour that cannot be
 * mistaken for another. Several tests keep one button through a run of steps, where each step
 * starts from the state the last one left, so their order matters. The Enter and Escape tests
 * share a dialog fixture that logs clicks, and the last two tests compare layout widths and size
 * hints with font metrics.
 */
#include "BitBtn2.h"
#include "Canvas.h"
#include "InputEvents.h"
#include "PixelTest.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::BoundsOf;
using kv::test::PixelIs;
using kv::test::Render;
using kv::toQColor;

namespace {

const QColor kGreen(0, 255, 0), kBlue(0, 0, 255), kRed(255, 0, 0), kBlack(0, 0, 0);

// Builds a one-colour picture whose bottom-left pixel holds the key colour. The button takes that
// pixel's colour as transparent, so the tests expect the key colour to be absent from the rendered
// button.
QImage Glyph(int w, int h, const QColor& body, const QColor& key) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(body);
  img.setPixelColor(0, h - 1, key);
  return img;
}

TEST(BitBtn2, FaceFollowsHoverAndPress) {
  // TColor holds blue in the high byte and red in the low one, so 0x00FFFF is yellow (red and
  // green full) and 0x00FF00 is green.
  constexpr TColor kFace = 0x00FFFF, kHover = 0x00FF00;
  TBitBtn2 b;
  b.resize(60, 24);
  b.SetColor(kFace);
  b.SetMouseEnterColor(kHover);
  // The pressed colour stays at its default, which is why the left-press steps below expect
  // clBtnFace.
  ASSERT_EQ(b.GetDownColor(), clBtnFace);
  using namespace kv::test;
  struct Step {
    const char* what;
    std::function<void(TBitBtn2&)> act;
    TColor face;
  };
  // The steps run on one button and build on each other. Leaving while pressed brings back the
  // normal face, and returning with the button still held gives the hover colour, not the pressed
  // one. The right button does not change the face.
  const Step steps[] = {
      {"normal", [](TBitBtn2&) {}, kFace},
      {"mouse over", [](TBitBtn2& w) { MouseEnter(w); }, kHover},
      {"left press over it", [](TBitBtn2& w) { Press(w, Qt::LeftButton); }, clBtnFace},
      {"moved off while pressed", [](TBitBtn2& w) { DragTo(w, QPoint(-5, 5)); }, kFace},
      {"back over it", [](TBitBtn2& w) { DragTo(w, QPoint(10, 5)); }, kHover},
      {"released", [](TBitBtn2& w) { Release(w, Qt::LeftButton); }, kHover},
      {"right press", [](TBitBtn2& w) { Press(w, Qt::RightButton); }, kHover},
      {"right release", [](TBitBtn2& w) { Release(w, Qt::RightButton); }, kHover},
      {"left press again", [](TBitBtn2& w) { Press(w, Qt::LeftButton); }, clBtnFace},
      {"mouse left", [](TBitBtn2& w) { MouseLeave(w); }, kFace},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act(b);
    const QImage img = Render(b);
    // On a 60 x 24 button the one-pixel border leaves columns 1 to 58 and rows 1 to 22. With no
    // caption or glyph, that whole area must be a single colour.
    EXPECT_TRUE(AreaIs(img, QRect(1, 1, 58, 22), toQColor(s.face)));
    EXPECT_TRUE(PixelIs(img, 0, 0, toQColor(0x808080)));
    EXPECT_TRUE(PixelIs(img, 59, 23, toQColor(0x808080)));
  }
}

TEST(BitBtn2, MouseEventsCarryTheirArguments) {
  TBitBtn2 b;
  b.resize(60, 24);
  std::vector<std::string> seen;
  b.SetOnMouseDown([&](QObject* s, Qt::MouseButton btn, Qt::KeyboardModifiers m, int x, int y) {
    EXPECT_EQ(s, &b);
    seen.push_back("down " + std::to_string(btn) + " " + std::to_string(m.toInt()) + " " + std::to_string(x) + "," +
                   std::to_string(y));
  });
  b.SetOnMouseUp([&](QObject* s, Qt::MouseButton btn, Qt::KeyboardModifiers m, int x, int y) {
    EXPECT_EQ(s, &b);
    seen.push_back("up " + std::to_string(btn) + " " + std::to_string(m.toInt()) + " " + std::to_string(x) + "," +
                   std::to_string(y));
  });
  b.SetOnClick([&](QObject*) { seen.push_back("click"); });
  kv::test::MouseEnter(b);
  kv::test::Press(b, Qt::LeftButton, QPoint(7, 8), Qt::ShiftModifier);
  kv::test::Release(b, Qt::LeftButton, QPoint(9, 10), Qt::ControlModifier);
  // Qt's Shift flag is 0x02000000 (33554432) and Control is 0x04000000 (67108864); the left button
  // is 1. Press and release use different points and modifiers, so a handler given stale arguments
  // fails. The list also fixes the order: mouse-up comes before click.
  const std::vector<std::string> expected = {"down 1 33554432 7,8", "up 1 67108864 9,10", "click"};
  EXPECT_EQ(seen, expected);
}

TEST(BitBtn2, CaptionIsDrawnLiterallyAndGreyedWhenDisabled) {
  TBitBtn2 b;
  b.resize(80, 30);
  kv::VclFont f;
  f.color = clBlue;
  b.SetFont(f);
  b.SetCaption(QStringLiteral("&OK"));
  b.SetDisableFontColor(clRed);
  EXPECT_TRUE(b.shortcut().isEmpty());  // no accelerator is made of the '&'

  const QImage enabled = Render(b);
  const QRect text = BoundsOf(enabled, kBlue);
  ASSERT_FALSE(text.isNull());
  // Three characters centred: the text box is as wide as "&OK" on a canvas.
  QImage scratch(1, 1, QImage::Format_RGB32);
  kv::Canvas c(&scratch);
  c.font = f;
  const int tw = c.TextWidth(QStringLiteral("&OK"));
  // Ink can start inside the text box and be narrower than its advance width, so both limits are
  // loose. With tw = 24 the ink must start at x = 28 or later and be at least 16 wide.
  EXPECT_GE(text.left(), (80 - tw) / 2);
  EXPECT_GE(text.width(), tw * 2 / 3);
  EXPECT_TRUE(AreaLacks(enabled, enabled.rect(), kRed));

  b.SetEnabled(false);
  EXPECT_FALSE(b.isEnabled());
  const QImage disabled = Render(b);
  // Equal bounds mean that disabling changes the caption's colour but neither its place nor its
  // extent.
  EXPECT_EQ(BoundsOf(disabled, kRed), text);
  EXPECT_TRUE(AreaLacks(disabled, disabled.rect(), kBlue));
}

// A button that cannot be pressed looks so however it was taken out of use:
// its own flag, the widget's enabled state, or a disabled panel around it.
TEST(BitBtn2, AButtonThatCannotBePressedIsDrawnDisabledWhateverDisabledIt) {
  QWidget panel;
  auto* b = new TBitBtn2(&panel);
  b->resize(80, 30);
  kv::VclFont f;
  f.color = clBlue;
  b->SetFont(f);
  b->SetCaption(QStringLiteral("OK"));
  b->SetDisableFontColor(clRed);
  // Each case undoes its own change before the next one runs, so the three ways of disabling are
  // tested separately. The panel case relies on Qt passing a parent's disabled state on to its
  // children.
  const struct {
    const char* how;
    std::function<void()> disable, enable;
  } cases[] = {
      {"its own flag", [&] { b->SetEnabled(false); }, [&] { b->SetEnabled(true); }},
      {"the widget", [&] { b->setEnabled(false); }, [&] { b->setEnabled(true); }},
      {"its panel", [&] { panel.setEnabled(false); }, [&] { panel.setEnabled(true); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.disable();
    EXPECT_FALSE(b->isEnabled());
    const QImage disabled = Render(*b);
    EXPECT_FALSE(BoundsOf(disabled, kRed).isNull());
    EXPECT_TRUE(AreaLacks(disabled, disabled.rect(), kBlue));
    // A click on it does nothing.
    int clicks = 0;
    // The counter belongs to this pass of the loop, so the handler is set anew each time before
    // the press.
    b->SetOnClick([&](QObject*) { ++clicks; });
    kv::test::Press(*b, Qt::LeftButton);
    kv::test::Release(*b, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    c.enable();
    const QImage enabled = Render(*b);
    EXPECT_FALSE(BoundsOf(enabled, kBlue).isNull());
    EXPECT_TRUE(AreaLacks(enabled, enabled.rect(), kRed));
  }
}

TEST(BitBtn2, GlyphKeyColourShowsTheFaceAndTheDisabledGlyphTakesTheBitmapsPlace) {
  TBitBtn2 b;
  b.resize(40, 30);
  b.SetColor(clWhite);
  QImage glyph = Glyph(8, 8, kBlue, kGreen);
  glyph.setPixelColor(3, 3, kGreen);  // the key colour inside the picture
  b.SetBitmap(glyph);
  QImage img = Render(b);
  // Centred alone (no caption): (40-8)/2, (30-8)/2, padded and stretched.
  const QRect blue = BoundsOf(img, kBlue);
  EXPECT_EQ(blue.topLeft(), QPoint(16, 11));
  EXPECT_TRUE(AreaLacks(img, img.rect(), kGreen));
  // The inner key pixel shows the face.
  EXPECT_FALSE(AreaLacks(img, blue.adjusted(1, 1, -1, -1), Qt::white));

  // Disabled without a disabled glyph: the glyph in its own colours.
  b.SetEnabled(false);
  img = Render(b);
  EXPECT_EQ(BoundsOf(img, kBlue).topLeft(), QPoint(16, 11));

  // A smaller disabled glyph is placed where the 16x16 glyph would stand.
  b.SetBitmap(Glyph(16, 16, kBlue, kGreen));
  b.SetDisableBitmap(Glyph(8, 8, kRed, kGreen));
  img = Render(b);
  EXPECT_TRUE(AreaLacks(img, img.rect(), kBlue));
  // The 8 x 8 picture starts at (12, 7), the corner of the centred 16 x 16 glyph. Centred by its
  // own size it would start at (16, 11).
  EXPECT_EQ(BoundsOf(img, kRed).topLeft(), QPoint((40 - 16) / 2, (30 - 16) / 2));

  // Glyph above the caption, both centred; spacing only with a caption.
  b.SetEnabled(true);
  b.SetLayout(bb2Top);
  b.resize(40, 50);
  img = Render(b);
  // The glyph alone is centred in 40 x 50: (40 - 16) / 2 = 12 and (50 - 16) / 2 = 17. If the
  // spacing of 4 were counted without a caption, the top would be 15.
  EXPECT_EQ(BoundsOf(img, kBlue).topLeft(), QPoint(12, 17));
  b.SetCaption(QStringLiteral("x"));
  img = Render(b);
  QImage scratch(1, 1, QImage::Format_RGB32);
  kv::Canvas c(&scratch);
  // Neither the canvas nor the button is given a font here, so this height fits the button as long
  // as both defaults measure the same.
  const int th = c.TextHeight(QStringLiteral("x"));
  // Glyph, default spacing of 4 and caption are centred as one block. With th = 14 the block is 34
  // high and starts at y = 8.
  EXPECT_EQ(BoundsOf(img, kBlue).top(), (50 - (16 + 4 + th)) / 2);
}

TEST(BitBtn2, FocusFrameIsDottedTwoPixelsIn) {
  QWidget window;
  window.resize(100, 50);
  auto* b = new TBitBtn2(&window);
  b->setGeometry(10, 10, 60, 24);
  b->SetBorderColor(clRed);
  window.show();
  // A widget has keyboard focus only while its window is the active one, so this must come before
  // the focus check.
  QApplication::setActiveWindow(&window);
  b->setFocus();
  ASSERT_TRUE(b->hasFocus());
  const QImage img = Render(*b);
  const QColor border = kRed, face = Qt::white;
  EXPECT_TRUE(AreaIs(img, QRect(1, 1, 58, 1), face));
  // The frame's top edge lies in row 2. Exactly one of every two neighbouring pixels must have the
  // border colour, which makes the line dotted whichever pixel it starts with. The corners at x =
  // 2 and 57 are left out.
  for (int x = 3; x < 56; ++x) {
    SCOPED_TRACE(x);
    EXPECT_NE(img.pixelColor(x, 2) == border, img.pixelColor(x + 1, 2) == border);
    EXPECT_TRUE(PixelIs(img, x, 3, face));
  }
  // Columns 2 and 57 hold the frame's sides; they need only differ from a plain face. The area
  // between them, columns 3 to 56, must stay untouched.
  EXPECT_FALSE(AreaIs(img, QRect(2, 3, 1, 18), face));
  EXPECT_FALSE(AreaIs(img, QRect(57, 3, 1, 18), face));
  EXPECT_TRUE(AreaIs(img, QRect(3, 3, 54, 18), face));
  b->clearFocus();
  EXPECT_TRUE(AreaIs(Render(*b), QRect(1, 1, 58, 22), face));
}

TEST(BitBtn2, EnabledSetterAlwaysTellsItsHandler) {
  TBitBtn2 b;
  std::vector<bool> told;
  b.SetOnUpdateEnable([&](QObject* s, bool v) {
    EXPECT_EQ(s, &b);
    told.push_back(v);
  });
  b.SetEnabled(true);
  b.SetEnabled(false);
  b.SetEnabled(false);
  // The handler is called on every set, even when the value repeats: the third call changes
  // nothing and is still reported.
  EXPECT_EQ(told, (std::vector<bool>{true, false, false}));
  EXPECT_FALSE(b.GetEnabled());
  EXPECT_FALSE(b.isEnabled());
}

// A dialog with an edit, a box that uses Enter itself (as the barcode box
// does), and OK and cancel buttons.
struct DialogFixture {
  // Must stay the first member: the widgets below are created with it as their parent, and it
  // deletes them when it is destroyed.
  QDialog dialog;
  QLineEdit* edit = new QLineEdit(&dialog);
  QLineEdit* barcode = new QLineEdit(&dialog);
  TBitBtn2* ok = new TBitBtn2(&dialog);
  TBitBtn2* cancel = new TBitBtn2(&dialog);
  std::vector<std::string> clicks;

  class EnterEater : public QObject {
   public:
    using QObject::QObject;
    // Returning true stops the key press at the watched widget, so it does not travel up to the
    // dialog, where it would trigger the default button. Key_Enter is the keypad's key. Other
    // events pass through.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::KeyPress) return false;
      const int k = static_cast<QKeyEvent*>(e)->key();
      return k == Qt::Key_Return || k == Qt::Key_Enter;
    }
  } eater;

  DialogFixture() {
    auto* layout = new QVBoxLayout(&dialog);
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(barcode), static_cast<QWidget*>(ok),
                       static_cast<QWidget*>(cancel)})
      layout->addWidget(w);
    barcode->installEventFilter(&eater);
    ok->SetCaption(QStringLiteral("OK"));
    ok->SetDefault(true);
    ok->SetModalResult(1);
    cancel->SetCaption(QStringLiteral("キャンセル"));
    cancel->SetCancel(true);
    cancel->SetModalResult(2);
    ok->SetOnClick([this](QObject*) { clicks.push_back("ok"); });
    cancel->SetOnClick([this](QObject*) { clicks.push_back("cancel"); });
    // Neither button gives -1, so a later result of 1 or 2 must have been set by a click.
    dialog.setResult(-1);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
  }
};

TEST(BitBtn2, EnterAndEscapeReachDefaultAndCancelOnlyWhenUnused) {
  {
    // Each block builds its own fixture, because a click on either button closes the dialog and
    // leaves an entry in the log.
    DialogFixture f;
    f.barcode->setFocus();
    kv::test::Key(*f.barcode, Qt::Key_Return);
    EXPECT_TRUE(f.clicks.empty());
    EXPECT_TRUE(f.dialog.isVisible());
    f.edit->setFocus();
    kv::test::Key(*f.edit, Qt::Key_Return);
    EXPECT_EQ(f.clicks, std::vector<std::string>{"ok"});
    EXPECT_FALSE(f.dialog.isVisible());
    EXPECT_EQ(f.dialog.result(), 1);
  }
  {
    DialogFixture f;
    f.edit->setFocus();
    kv::test::Key(*f.edit, Qt::Key_Escape);
    EXPECT_EQ(f.clicks, std::vector<std::string>{"cancel"});
    // QDialog's own handling of Escape would reject with 0, so 2 shows that the cancel button was
    // clicked instead.
    EXPECT_EQ(f.dialog.result(), 2);
  }
  {
    // A disabled default button is not clicked; a focused button takes
    // Enter for itself.
    DialogFixture f;
    f.ok->SetEnabled(false);
    f.edit->setFocus();
    kv::test::Key(*f.edit, Qt::Key_Return);
    // With no click the dialog stays open, so the same fixture can go on to the focused button.
    EXPECT_TRUE(f.clicks.empty());
    f.cancel->setFocus();
    kv::test::Key(*f.cancel, Qt::Key_Return);
    EXPECT_EQ(f.clicks, std::vector<std::string>{"cancel"});
    EXPECT_EQ(f.dialog.result(), 2);
  }
}

}  // namespace

// A row of buttons narrower than their 75-pixel hints: each button narrows
// down to its caption and no further, and every caption is drawn whole
// inside its face.
TEST(BitBtn2, ATightRowNarrowsButtonsToTheirCaptionsAndDrawsThemWhole) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  std::vector<TBitBtn2*> buttons;
  for (const char* caption : {"入庫", "在庫追加", "大きく表示", "キャンセル", "出庫参照"}) {
    auto* b = new TBitBtn2(&row);
    b->SetCaption(QString::fromUtf8(caption));
    b->SetColor(0xFFFFFF);
    layout->addWidget(b);
    buttons.push_back(b);
  }
  // Five buttons of 75 and four gaps of 2 need 383 pixels. At 290 only 282 are left for the
  // buttons, about 56 each, so they have to shrink.
  row.resize(290, 28);
  row.show();
  for (TBitBtn2* b : buttons) {
    const int need = QFontMetrics(kv::toQFont(b->GetFont())).horizontalAdvance(b->GetCaption());
    EXPECT_LT(b->width(), 75) << b->GetCaption().toStdString();
    EXPECT_GE(b->width(), need + 6) << b->GetCaption().toStdString();
    EXPECT_EQ(b->minimumSizeHint().width(), need + 6);
    // The caption's ink lies inside the border, clear of both edges.
    const QRect ink = BoundsOf(Render(*b), kBlack);
    ASSERT_FALSE(ink.isNull()) << b->GetCaption().toStdString();
    EXPECT_GE(ink.left(), 1) << b->GetCaption().toStdString();
    // Column width - 1 is the border, so width - 2 is the last one the ink may use.
    EXPECT_LE(ink.right(), b->width() - 2) << b->GetCaption().toStdString();
  }
  for (std::size_t i = 1; i < buttons.size(); ++i) EXPECT_GT(buttons[i]->x(), buttons[i - 1]->geometry().right());
  // With room the buttons have at least their usual 75 pixels.
  row.resize(500, 28);
  // Delivers any pending layout events before the widths are read. 500 pixels is more than the 383
  // needed at full width.
  QApplication::processEvents();
  for (TBitBtn2* b : buttons) EXPECT_GE(b->width(), 75) << b->GetCaption().toStdString();
}

// A glyph above the caption adds its height and the spacing; beside it, its
// width and the spacing.
TEST(BitBtn2, MinimumSizeHoldsGlyphAndCaptionAsPainted) {
  TBitBtn2 b;
  b.SetCaption(QStringLiteral("検索"));
  const QFontMetrics fm(kv::toQFont(b.GetFont()));
  const int tw = fm.horizontalAdvance(QStringLiteral("検索")), th = fm.height();
  // Without a glyph the spacing is not counted; only 6 pixels are added each way.
  EXPECT_EQ(b.minimumSizeHint(), QSize(tw + 6, th + 6));
  b.SetBitmap(Glyph(16, 20, kGreen, kRed));
  b.SetSpacing(4);
  // The glyph's sides differ, so swapping width and height would show. With tw = 24 and th = 12
  // this gives 50 x 26, and the layout with the glyph on top gives 30 x 42.
  EXPECT_EQ(b.minimumSizeHint(), QSize(16 + 4 + tw + 6, std::max(20, th) + 6));
  b.SetLayout(bb2Top);
  EXPECT_EQ(b.minimumSizeHint(), QSize(std::max(16, tw) + 6, 20 + 4 + th + 6));
}
