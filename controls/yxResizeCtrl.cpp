/*
 * Lets the user move and resize a control with the mouse, through a band around it and eight
 * grips. Band and grips pass their mouse events to the same three Grip methods, and the tag of the
 * sender picks the row of factors_ that DragTo applies. DragTo changes the control first and then
 * fits the band to it. A drag runs from a left press to a release, with dragging_ set in between;
 * busy_ keeps the handlers from being entered again while one is at work.
 */
#include "yxResizeCtrl.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "Canvas.h"
#include "Component.h"

namespace {

constexpr int kBandTag = 8;
// Pixels of the control that always stay inside the parent.
constexpr int kKeepInside = 4;

struct GripPlace {
  int px, py;  // in halves of the band: 0 left/top, 1 centre, 2 right/bottom
  Qt::CursorShape cursor;
};

// Clockwise from the top left corner. The index is also the grip's tag and its row in factors_, so
// the order of the two tables must stay the same.
constexpr std::array<GripPlace, 8> kGripPlaces = {{
    {0, 0, Qt::SizeFDiagCursor},
    {1, 0, Qt::SizeVerCursor},
    {2, 0, Qt::SizeBDiagCursor},
    {2, 1, Qt::SizeHorCursor},
    {2, 2, Qt::SizeFDiagCursor},
    {1, 2, Qt::SizeVerCursor},
    {0, 2, Qt::SizeBDiagCursor},
    {0, 1, Qt::SizeHorCursor},
}};

// A move of d pixels along one axis, cut so that at least kKeepInside
// pixels of the control (at pos, of the given size) stay inside 0..limit.
int KeepInside(int d, int pos, int size, int limit) {
  // At position 90 in a parent of 100, a move of 20 is cut to 6, which leaves 4 pixels visible.
  // The max keeps a control that is already further out from being pushed back.
  if (d > 0 && pos + d > limit - kKeepInside) d = std::max(0, limit - pos - kKeepInside);
  // With size 50 at position 0, a move of -60 is cut to -46, so the last 4 pixels remain.
  if (d < 0 && pos + d < kKeepInside - size) d = std::min(0, kKeepInside - pos - size);
  return d;
}

// Clears the flag on every way out of a handler, early returns and exceptions included.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
};

QPoint At(const QMouseEvent* e) { return e->position().toPoint(); }

}  // namespace

TResizeGrip::TResizeGrip(yxResizeCtrl* frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setMouseTracking(true);
}

void TResizeGrip::paintEvent(QPaintEvent*) {
  kv::Canvas c(this);
  c.brush = {clBlack, bsSolid};
  c.pen = {clWhite, 1, psSolid, {}};
  c.Rectangle(0, 0, width(), height());
}

void TResizeGrip::mousePressEvent(QMouseEvent* e) {
  if (frame_) frame_->GripMouseDown(this, e->button(), e->modifiers(), At(e).x(), At(e).y());
}

void TResizeGrip::mouseMoveEvent(QMouseEvent* e) {
  if (frame_) frame_->GripMouseMove(this, e->modifiers(), At(e).x(), At(e).y());
}

void TResizeGrip::mouseReleaseEvent(QMouseEvent* e) {
  if (frame_) frame_->GripMouseUp(this, e->button(), e->modifiers(), At(e).x(), At(e).y());
}

// Each row of factors_ says how the pointer's step changes left, top, width and height. Row 0 is
// {1, 1, -1, -1}: a step of 5 to the right moves the left edge by 5 and takes 5 off the width, so
// the right edge stays. Row 8 belongs to the band and only moves.
yxResizeCtrl::yxResizeCtrl(QWidget* owner)
    : QWidget(owner),
      factors_{{{1, 1, -1, -1},
                {0, 1, 0, -1},
                {0, 1, 1, -1},
                {0, 0, 1, 0},
                {0, 0, 1, 1},
                {0, 0, 0, 1},
                {1, 0, -1, 1},
                {1, 0, -1, 0},
                {1, 1, 0, 0}}} {
  setCursor(Qt::SizeAllCursor);
  setMouseTracking(true);
  kv::SetTag(this, kBandTag);
  setGeometry(0, 0, 0, 0);
  hide();

  hint_ = new QLabel(this, Qt::ToolTip);
  hint_->setAutoFillBackground(true);
  QPalette pal = hint_->palette();
  pal.setColor(QPalette::Window, kv::toQColor(clInfoBk));
  pal.setColor(QPalette::WindowText, kv::toQColor(clInfoText));
  hint_->setPalette(pal);
  hint_->setIndent(2);
  hint_->hide();

  for (int i = 0; i < 8; ++i) {
    // The grips are children of the owner, not of the band, because a child would be clipped at
    // the band's edge.
    auto* grip = new TResizeGrip(this, owner);
    grip->setCursor(kGripPlaces[i].cursor);
    grip->setGeometry(0, 0, gripSize_, gripSize_);
    kv::SetTag(grip, i);
    grip->hide();
    grips_[i] = grip;
  }
  busy_ = false;
}

yxResizeCtrl::~yxResizeCtrl() {
  // The grips are not children of the band, so they have to be deleted here; for a null entry,
  // delete does nothing.
  for (auto& grip : grips_) delete grip.data();
}

void yxResizeCtrl::SetControl(QWidget* control) {
  control_ = control;
  QWidget* parent = control ? control->parentWidget() : nullptr;
  if (!parent) {
    hide();
    HideGrips();
    return;
  }
  // The control's geometry counts from its parent, so the band needs the same parent before it is
  // fitted. The base method is called because SetParent would drop the control just set.
  if (parentWidget() != parent) QWidget::setParent(parent);
  FitBandToControl();
  show();
  raise();
  ShowGrips();
  // Raised last, the control covers the middle of the band, and only the margin around it stays
  // visible.
  control->raise();
}

void yxResizeCtrl::SetParent(QWidget* parent) {
  QWidget::setParent(parent);
  if (parent) SetControl(nullptr);
}

void yxResizeCtrl::HideFrame() {
  HideGrips();
  hide();
}

void yxResizeCtrl::SetMoveOnly() {
  factors_.fill({1, 1, 0, 0});
  for (auto& grip : grips_)
    if (grip) grip->setCursor(Qt::SizeAllCursor);
}

void yxResizeCtrl::FitBandToControl() {
  if (control_) setGeometry(control_->geometry().adjusted(-margin_, -margin_, margin_, margin_));
}

void yxResizeCtrl::PlaceGrips() {
  const QRect band = geometry();
  for (int i = 0; i < 8; ++i) {
    if (!grips_[i]) continue;
    const GripPlace& place = kGripPlaces[i];
    // With band left 10, width 100, offset 0 and grip size 6, the left grips start at 4, the
    // middle ones at 56 and the right ones at 109, the last column of the band.
    const int left = band.left() + gripOffset_ - gripSize_ +
                     ((band.width() - 2 * gripOffset_ + gripSize_ - 1) * place.px) / 2;
    const int top = band.top() + gripOffset_ - gripSize_ +
                    ((band.height() - 2 * gripOffset_ + gripSize_ - 1) * place.py) / 2;
    grips_[i]->setGeometry(left, top, gripSize_, gripSize_);
  }
}

void yxResizeCtrl::ShowGrips() {
  PlaceGrips();
  for (auto& grip : grips_) {
    if (!grip) continue;
    if (grip->parentWidget() != parentWidget()) grip->setParent(parentWidget());
    grip->show();
    grip->raise();
  }
}

void yxResizeCtrl::HideGrips() {
  for (auto& grip : grips_)
    if (grip) grip->hide();
}

void yxResizeCtrl::paintEvent(QPaintEvent*) {
  kv::Canvas c(this);
  c.pen.style = psClear;
  c.brush = {frameColor_, bsSolid};
  c.Rectangle(0, 0, width(), height());
}

void yxResizeCtrl::mousePressEvent(QMouseEvent* e) {
  GripMouseDown(this, e->button(), e->modifiers(), At(e).x(), At(e).y());
}

void yxResizeCtrl::mouseMoveEvent(QMouseEvent* e) {
  GripMouseMove(this, e->modifiers(), At(e).x(), At(e).y());
}

void yxResizeCtrl::mouseReleaseEvent(QMouseEvent* e) {
  GripMouseUp(this, e->button(), e->modifiers(), At(e).x(), At(e).y());
}

void yxResizeCtrl::GripMouseDown(QObject* Sender, Qt::MouseButton Button,
                                 Qt::KeyboardModifiers Shift, int X, int Y) {
  // Raised before the checks, so the handler also hears other buttons and presses that start no
  // drag.
  kv::Raise(onGripMouseDown_, Sender, Button, Shift, X, Y);
  if (busy_) return;
  BusyScope busy(busy_);
  if (Button != Qt::LeftButton) return;
  dragging_ = true;
  dragStart_ = QPoint(X, Y);
  // DragTo does not place the grips while the band is dragged, so they are hidden until the
  // release.
  if (kv::GetTag(Sender) == kBandTag) HideGrips();
  DragTo(Sender, X, Y);
}

void yxResizeCtrl::GripMouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y) {
  kv::Raise(onGripMouseMove_, Sender, Shift, X, Y);
  if (busy_ || !dragging_) return;
  BusyScope busy(busy_);
  DragTo(Sender, X, Y);
}

void yxResizeCtrl::GripMouseUp(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift,
                               int X, int Y) {
  kv::Raise(onGripMouseUp_, Sender, Button, Shift, X, Y);
  if (busy_ || !dragging_) return;
  BusyScope busy(busy_);
  DragTo(Sender, X, Y);
  // Comes after the last DragTo, so the grips appear around the final position.
  if (kv::GetTag(Sender) == kBandTag) ShowGrips();
  hint_->setGeometry(0, 0, 0, 0);
  hint_->hide();
  dragging_ = false;
}

void yxResizeCtrl::DragTo(QObject* sender, int x, int y) {
  const int tag = kv::GetTag(sender);
  QWidget* parent = parentWidget();
  if (tag < 0 || tag > kBandTag || !control_ || !parent) return;
  const Factors& f = factors_[tag];
  // The sender moves along with the control, so this is the step since the last event, not the
  // whole way. Pressed at x 3 and now at 8, the control moves by 5 and the pointer is at 3 again.
  const int ex = x - dragStart_.x(), ey = y - dragStart_.y();
  const QRect c = control_->geometry();
  const int dx = KeepInside(ex * f.left, c.left(), c.width(), parent->width());
  const int dy = KeepInside(ey * f.top, c.top(), c.height(), parent->height());
  // A control of no width or height could no longer be seen or grabbed.
  const int w = std::max(1, c.width() + ex * f.width);
  const int h = std::max(1, c.height() + ey * f.height);
  control_->setGeometry(c.left() + dx, c.top() + dy, w, h);
  FitBandToControl();

  QString text;
  if (tag == kBandTag) {
    text = QStringLiteral("X: %1, Y: %2").arg(QString::number(control_->x()), QString::number(control_->y()));
  } else {
    PlaceGrips();
    text = QStringLiteral("W: %1, H: %2")
               .arg(QString::number(control_->width()), QString::number(control_->height()));
  }
  if (!showHint_) return;
  auto* widget = qobject_cast<QWidget*>(sender);
  const QPoint screen = widget ? widget->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  const QRect textRect =
      hint_->fontMetrics().boundingRect(QRect(0, 0, 100, 0), Qt::TextWordWrap, text);
  hint_->setText(text);
  hint_->setGeometry(
      QRect(screen + QPoint(9, -9), QSize(textRect.right() + 6, textRect.bottom() + 2)));
  hint_->show();
}
