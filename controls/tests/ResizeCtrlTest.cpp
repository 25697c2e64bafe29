/*
 * Checks a frame with eight handles that surrounds a control and lets the mouse move or resize it.
 * The fixture attaches the frame to a yellow control in a white window, and the tests send press,
 * drag and release to a handle or to the band. They then compare the geometry of control and
 * frame, and often the rendered window, where black stands for handles and the button face colour
 * for the band. Tooltip, mouse events and detaching are checked on the same setup.
 */
#include <QLabel>

#include "InputEvents.h"
#include "PixelTest.h"
#include "yxResizeCtrl.h"

using kv::test::AreaIs;
using kv::test::AreaLacks;
using kv::test::PixelIs;
using kv::test::Render;

namespace {

const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kYellow(255, 255, 0);

// Returns the widget it was given, so that a new one can be coloured and stored in one expression.
// Without the automatic fill a plain child widget would show its parent's background.
QWidget* Filled(QWidget* w, const QColor& colour) {
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, colour);
  w->setPalette(pal);
  return w;
}

// A 300 x 200 window holding a yellow control at 10, 10, 100 x 50 with a
// frame attached to it.
struct Fixture {
  QWidget window;
  QWidget* control;
  yxResizeCtrl* frame;
  Fixture() {
    window.resize(300, 200);
    Filled(&window, kWhite);
    control = Filled(new QWidget(&window), kYellow);
    control->setGeometry(10, 10, 100, 50);
    frame = new yxResizeCtrl(&window);
    frame->SetControl(control);
    window.show();
  }
  // The point is in window coordinates. The result is null where no child lies, and it is the
  // control itself where the point misses the handles, so callers check for both.
  QWidget* GripAt(QPoint p) { return window.childAt(p); }
  QLabel* Hint() { return frame->findChild<QLabel*>(); }
  // Presses the left button at `from` on the element, moves by `by` and
  // releases where the pointer then is on the (moved) element.
  void Drag(QWidget* element, QPoint from, QPoint by) {
    kv::test::Press(*element, Qt::LeftButton, from);
    kv::test::DragTo(*element, from + by);
    kv::test::Release(*element, Qt::LeftButton, from);
  }
};

// A handle: black 7 x 7 square with a white outline, top-left at p.
::testing::AssertionResult GripAt(const QImage& img, QPoint p) {
  // Hands back the first failed check, which keeps its message. Only the top and left outline are
  // tested, so this does not suit handles 3, 4 and 5, where the control covers part of those
  // sides.
  if (auto r = AreaIs(img, QRect(p + QPoint(1, 1), QSize(5, 5)), kBlack); !r) return r;
  if (auto r = AreaIs(img, QRect(p, QSize(7, 1)), kWhite); !r) return r;
  return AreaIs(img, QRect(p, QSize(1, 7)), kWhite);
}

TEST(ResizeFrame, BandAndHandlesSurroundTheControl) {
  Fixture f;
  // The band is 7 pixels wide on each side: 10 - 7 = 3, 100 + 14 = 114 and 50 + 14 = 64. With the
  // last column and row left out, handles start at 0, 53 and 106 across and at 0, 28 and 56 down,
  // each plus 3 in the window.
  EXPECT_EQ(f.frame->geometry(), QRect(3, 3, 114, 64));
  const QImage img = Render(f.window);
  const QColor face = kv::toQColor(clBtnFace);
  EXPECT_TRUE(AreaIs(img, QRect(3, 12, 7, 15), face));  // left band above handle 7
  EXPECT_TRUE(
      AreaIs(img, QRect(110, 12, 6, 15), face));  // right band, the shape's last column left out
  EXPECT_TRUE(AreaIs(img, QRect(116, 12, 1, 15), kWhite));
  EXPECT_TRUE(
      AreaIs(img, QRect(10, 10, 99, 49), kYellow));  // the control lies over the band's middle
  EXPECT_TRUE(GripAt(img, {3, 3}));                  // 0
  EXPECT_TRUE(GripAt(img, {56, 3}));                 // 1
  EXPECT_TRUE(GripAt(img, {109, 3}));                // 2
  // Handles 3, 4 and 5 reach one pixel under the control's edge.
  EXPECT_TRUE(AreaIs(img, QRect(110, 32, 5, 5), kBlack));  // 3 at 109, 31
  EXPECT_TRUE(AreaIs(img, QRect(115, 31, 1, 7), kWhite));
  EXPECT_TRUE(AreaIs(img, QRect(110, 60, 5, 5), kBlack));  // 4 at 109, 59
  EXPECT_TRUE(AreaIs(img, QRect(109, 65, 7, 1), kWhite));
  EXPECT_TRUE(AreaIs(img, QRect(57, 60, 5, 5), kBlack));  // 5 at 56, 59
  EXPECT_TRUE(AreaIs(img, QRect(56, 65, 7, 1), kWhite));
  EXPECT_TRUE(GripAt(img, {3, 59}));  // 6
  EXPECT_TRUE(GripAt(img, {3, 31}));  // 7
}

TEST(ResizeFrame, HandlesResizeFromTheirSide) {
  struct Case {
    const char* name;
    QPoint grip, by;
    QRect result;
  };
  // The side opposite the handle stays put. Top left dragged by 10, 5 moves the corner to 20, 15
  // and takes the same from the size, so the right and bottom edges keep their place. The centre
  // handles shown here ignore the movement along their own edge.
  const Case cases[] = {
      {"top left", {4, 4}, {10, 5}, {20, 15, 90, 45}},
      {"top centre", {57, 4}, {10, 5}, {10, 15, 100, 45}},
      {"right centre", {110, 32}, {10, 5}, {10, 10, 110, 50}},
      {"bottom right", {110, 60}, {-10, 5}, {10, 10, 90, 55}},
      {"bottom left", {4, 60}, {10, 5}, {20, 10, 90, 55}},
      {"never below one pixel", {110, 60}, {-500, -500}, {10, 10, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    QWidget* grip = f.GripAt(c.grip);
    ASSERT_NE(grip, nullptr);
    // Makes sure the point hit a handle; a drag sent to the control itself would test nothing of
    // the frame.
    ASSERT_NE(grip, f.control);
    f.Drag(grip, {2, 2}, c.by);
    EXPECT_EQ(f.control->geometry(), c.result);
    EXPECT_EQ(f.frame->geometry(), c.result.adjusted(-7, -7, 7, 7));
  }

  // The handles follow: handle 0 now sits at the band's corner (13, 8).
  Fixture f;
  f.Drag(f.GripAt({4, 4}), {2, 2}, {10, 5});
  EXPECT_TRUE(GripAt(Render(f.window), {13, 8}));
}

TEST(ResizeFrame, MovingKeepsFourPixelsInside) {
  struct Case {
    const char* name;
    QPoint by, position;
  };
  // Four pixels of the control stay in the 300 x 200 window: at most 300 - 4 = 296 and 200 - 4 =
  // 196, at least 4 - 100 = -96 and 4 - 50 = -46.
  const Case cases[] = {
      {"within the window", {30, 20}, {40, 30}}, {"far right", {1000, 0}, {296, 10}},
      {"far left", {-1000, 0}, {-96, 10}},       {"far down", {0, 1000}, {10, 196}},
      {"far up", {0, -1000}, {10, -46}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    // This point is on the left band, between handle 0, which ends at y = 6, and handle 7, which
    // starts at y = 28.
    f.Drag(f.frame, {3, 20}, c.by);
    EXPECT_EQ(f.control->geometry(), QRect(c.position, QSize(100, 50)));
    EXPECT_EQ(f.frame->geometry(), QRect(c.position - QPoint(7, 7), QSize(114, 64)));
  }
}

TEST(ResizeFrame, TooltipTellsPositionOrSizeWhileTheButtonIsDown) {
  Fixture f;
  QLabel* hint = f.Hint();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isVisible());

  QWidget* grip = f.GripAt({4, 4});
  kv::test::Press(*grip, Qt::LeftButton, {2, 2});
  kv::test::DragTo(*grip, {12, 7});
  EXPECT_TRUE(hint->isVisible());
  // The pointer went from 2, 2 to 12, 7, so the top left handle takes 10 and 5 from 100 x 50.
  EXPECT_EQ(hint->text(), QStringLiteral("W: 90, H: 45"));
  EXPECT_EQ(hint->geometry().topLeft(), grip->mapToGlobal(QPoint(12, 7)) + QPoint(9, -9));
  kv::test::Release(*grip, Qt::LeftButton, {2, 2});
  EXPECT_FALSE(hint->isVisible());

  kv::test::Press(*f.frame, Qt::LeftButton, {3, 20});
  kv::test::DragTo(*f.frame, {8, 24});
  // A drag of the band tells the position instead: the control was at 20, 15 after the resize and
  // moves by 5, 4.
  EXPECT_EQ(hint->text(), QStringLiteral("X: 25, Y: 19"));
  // The handles stay out of the way while the band is dragged.
  EXPECT_TRUE(AreaLacks(Render(f.window), f.window.rect(), kBlack));
  kv::test::Release(*f.frame, Qt::LeftButton, {3, 20});
  EXPECT_TRUE(GripAt(Render(f.window), {18, 12}));

  // Without the tooltip the handles still follow the drag.
  f.frame->SetShowHint(false);
  f.Drag(f.GripAt({19, 13}), {2, 2}, {-5, -5});
  EXPECT_FALSE(hint->isVisible());
  // The steps build on each other: from 25, 19 and 90 x 45 the top left handle moves out by 5 both
  // ways, which gives 20, 14 and 95 x 50.
  EXPECT_EQ(f.control->geometry(), QRect(20, 14, 95, 50));
  EXPECT_TRUE(GripAt(Render(f.window), {13, 7}));
}

TEST(ResizeFrame, MoveOnlyHandlesMoveWithoutResizing) {
  Fixture f;
  f.frame->SetMoveOnly();
  // In the normal mode this drag would resize the control to 110 x 55.
  f.Drag(f.GripAt({110, 60}), {2, 2}, {10, 5});
  EXPECT_EQ(f.control->geometry(), QRect(20, 15, 100, 50));
}

TEST(ResizeFrame, OnlyTheLeftButtonDragsButEveryPressIsTold) {
  Fixture f;
  std::vector<Qt::MouseButton> downs, ups;
  QObject* sender = nullptr;
  f.frame->SetOnGripMouseDown([&](QObject* s, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
    sender = s;
    downs.push_back(b);
  });
  f.frame->SetOnGripMouseUp(
      [&](QObject*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) { ups.push_back(b); });
  QWidget* grip = f.GripAt({4, 4});
  kv::test::Press(*grip, Qt::RightButton, {2, 2});
  kv::test::DragTo(*grip, {30, 30}, Qt::RightButton);
  kv::test::Release(*grip, Qt::RightButton, {30, 30});
  EXPECT_EQ(f.control->geometry(), QRect(10, 10, 100, 50));
  EXPECT_EQ(downs, std::vector<Qt::MouseButton>{Qt::RightButton});
  EXPECT_EQ(ups, std::vector<Qt::MouseButton>{Qt::RightButton});
  // The handlers are set on the frame, but the sender they get is the handle that was pressed.
  EXPECT_EQ(sender, grip);
  EXPECT_FALSE(f.Hint()->isVisible());
}

TEST(ResizeFrame, DetachingAndHidingLeaveNothingOnScreen) {
  struct Case {
    const char* name;
    void (*act)(Fixture&);
    bool stillAttached;
  };
  // Giving the frame a parent lets go of the control, even when that parent is the control's own
  // window. Hiding only takes the frame off the screen and keeps the control attached.
  const Case cases[] = {
      {"frame given a parent", [](Fixture& f) { f.frame->SetParent(&f.window); }, false},
      {"control set to none", [](Fixture& f) { f.frame->SetControl(nullptr); }, false},
      {"frame hidden", [](Fixture& f) { f.frame->HideFrame(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    c.act(f);
    EXPECT_EQ(f.frame->GetControl() != nullptr, c.stillAttached);
    const QImage img = Render(f.window);
    EXPECT_TRUE(AreaLacks(img, img.rect(), kBlack));
    EXPECT_TRUE(AreaLacks(img, img.rect(), kv::toQColor(clBtnFace)));
    EXPECT_TRUE(AreaIs(img, QRect(10, 10, 100, 50), kYellow));
  }
}

}  // namespace
