/*
 * Draws a title bar inside a frameless form and does the work of the window frame: caption,
 * buttons, moving, resizing and maximizing. Install makes the form frameless and adds the bar as
 * its direct child. From then on the bar receives its own mouse events and sees the form's through
 * an event filter, which also keeps its width and look in step. ButtonRect is the one source of
 * button positions for painting and hit testing, and EdgesAt decides for both bar and form where a
 * resize starts.
 */
#include "TitleBar.h"

#include "Canvas.h"

#include <QEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace kv {

namespace {

constexpr int kButtonWidth = 46;
constexpr int kEdge = 5;
constexpr const char* kBarName = "kvTitleBar";

// 0 forces the drawn bar and 1 the native one, whatever the environment says.
int nativeOverride = -1;  // -1: by the environment

}  // namespace

bool TitleBar::UseNative() {
  if (nativeOverride >= 0) return nativeOverride == 1;
  // An unset or non-numeric variable reads as 0, so the drawn bar is the default.
  return qEnvironmentVariableIntValue("MORVANE_NATIVE_TITLEBAR") == 1;
}

void TitleBar::SetUseNative(bool value) { nativeOverride = value ? 1 : 0; }

TitleBar* TitleBar::Find(const QWidget* form) {
  // Only direct children count, so a bar belonging to a form nested deeper is not mistaken for
  // this one's.
  return form ? form->findChild<TitleBar*>(QString::fromLatin1(kBarName), Qt::FindDirectChildrenOnly) : nullptr;
}

// Gives null for a null form or when native bars are in use, so callers must allow for having no
// bar. A second call on the same form returns the bar it already has.
TitleBar* TitleBar::Install(QWidget* form) {
  if (!form || UseNative()) return nullptr;
  if (TitleBar* bar = Find(form)) return bar;
  // Taken before the frameless hint is added, as the constructor reads from these flags which
  // buttons the form asked for.
  const Qt::WindowFlags flags = form->windowFlags();
  const bool wasVisible = form->isVisible();
  form->setWindowFlags(flags | Qt::FramelessWindowHint);
  auto* bar = new TitleBar(form, flags);
  // Changing the flags of a visible window hides it in Qt, so it has to be shown again.
  if (wasVisible) form->show();
  return bar;
}

TitleBar::TitleBar(QWidget* form, Qt::WindowFlags flags) : QWidget(form), form_(form) {
  setObjectName(QString::fromLatin1(kBarName));
  setMouseTracking(true);
  // Promises Qt that paintEvent covers every pixel, so the full background fill there must stay.
  setAttribute(Qt::WA_OpaquePaintEvent);
  constexpr auto kHints = Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
  // Explicit hints decide the buttons. With none set, a dialog gets only the close button, while
  // other window types get minimize and maximize too.
  if (flags & kHints) {
    hasMinimize_ = flags.testFlag(Qt::WindowMinimizeButtonHint);
    hasMaximize_ = flags.testFlag(Qt::WindowMaximizeButtonHint);
  } else {
    const bool dialog = (flags & Qt::WindowType_Mask) == Qt::Dialog;
    hasMinimize_ = hasMaximize_ = !dialog;
  }
  form->installEventFilter(this);
  // Without tracking, the form would get move events only while a button is held, and the resize
  // cursors along its borders would not appear.
  form->setMouseTracking(true);
  setGeometry(0, 0, form->width(), barHeight_);
  raise();
}

// Changes the height while keeping the room below the bar the same size. Going from 30 to 40 moves
// the child widgets down by 10, adds 10 to the top margin and makes the form 10 taller. Negative
// values count as 0.
void TitleBar::SetHeight(int value) {
  if (value < 0) value = 0;
  const int delta = value - barHeight_;
  barHeight_ = value;
  if (delta != 0 && form_) {
    for (QObject* child : form_->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      // Child windows are left out because their position is on the screen, not inside the form.
      if (w && w != this && !w->isWindow()) w->move(w->x(), w->y() + delta);
    }
    QMargins m = form_->contentsMargins();
    m.setTop(m.top() + delta);
    form_->setContentsMargins(m);
    form_->resize(form_->width(), form_->height() + delta);
    if (QLayout* layout = form_->layout()) layout->invalidate();
  }
  setGeometry(0, 0, form_ ? form_->width() : width(), barHeight_);
  raise();
  update();
}

void TitleBar::SetBackgroundColor(TColor value) { backgroundColor_ = value; Changed(); }
void TitleBar::SetForegroundColor(TColor value) { foregroundColor_ = value; Changed(); }
void TitleBar::SetInactiveBackgroundColor(TColor value) { inactiveBackgroundColor_ = value; Changed(); }
void TitleBar::SetInactiveForegroundColor(TColor value) { inactiveForegroundColor_ = value; Changed(); }
void TitleBar::SetButtonBackgroundColor(TColor value) { buttonBackgroundColor_ = value; Changed(); }
void TitleBar::SetButtonForegroundColor(TColor value) { buttonForegroundColor_ = value; Changed(); }
void TitleBar::SetButtonHoverBackgroundColor(TColor value) { buttonHoverBackgroundColor_ = value; Changed(); }
void TitleBar::SetButtonInactiveBackgroundColor(TColor value) { buttonInactiveBackgroundColor_ = value; Changed(); }

// Places buttons in slots of kButtonWidth counted from the right edge. In a bar 400 wide, close
// starts at 354, maximize at 308 and minimize at 262, or at 308 when the form cannot be maximized.
// A button that is not offered gets an empty rectangle, which ButtonAt never hits and paintEvent
// skips.
QRect TitleBar::ButtonRect(Button button) const {
  int slot = -1;
  switch (button) {
    case CloseButton:
      slot = 0;
      break;
    case MaximizeButton:
      if (CanMaximize()) slot = 1;
      break;
    case MinimizeButton:
      if (hasMinimize_) slot = CanMaximize() ? 2 : 1;
      break;
    case NoButton:
      break;
  }
  if (slot < 0) return QRect();
  return QRect(width() - (slot + 1) * kButtonWidth, 0, kButtonWidth, height());
}

TitleBar::Button TitleBar::ButtonAt(QPoint pos) const {
  for (Button b : {CloseButton, MaximizeButton, MinimizeButton})
    if (ButtonRect(b).contains(pos)) return b;
  return NoButton;
}

bool TitleBar::Resizable() const {
  // Equal minimum and maximum sizes mean a fixed-size form. A maximized form has no borders to
  // drag either.
  return form_ && form_->minimumSize() != form_->maximumSize() && !form_->isMaximized();
}

// Expects p in the form's coordinates. In a form 400 wide, x from 0 to 4 is the left edge and 395
// or more the right; near a corner two edges are returned together. The top is tested only on
// request, as the bar covers it.
Qt::Edges TitleBar::EdgesAt(QPoint p, bool withTop) const {
  Qt::Edges edges;
  if (!Resizable()) return edges;
  if (p.x() < kEdge) edges |= Qt::LeftEdge;
  if (p.x() >= form_->width() - kEdge) edges |= Qt::RightEdge;
  if (p.y() >= form_->height() - kEdge) edges |= Qt::BottomEdge;
  if (withTop && p.y() < kEdge) edges |= Qt::TopEdge;
  return edges;
}

void TitleBar::StartResize(Qt::Edges edges) {
  // The form has no window handle until its native window is created; the request is then dropped.
  if (QWindow* w = form_ ? form_->windowHandle() : nullptr) w->startSystemResize(edges);
}

bool TitleBar::CanMaximize() const {
  return hasMaximize_ && form_ && form_->minimumSize() != form_->maximumSize();
}

void TitleBar::ToggleMaximized() {
  if (!CanMaximize()) return;
  if (form_->isMaximized())
    form_->showNormal();
  else
    form_->showMaximized();
}

static Qt::CursorShape CursorFor(Qt::Edges edges) {
  const bool h = edges & (Qt::LeftEdge | Qt::RightEdge);
  const bool v = edges & (Qt::TopEdge | Qt::BottomEdge);
  if (h && v) {
    // The top-left and bottom-right corners lie on the "\" diagonal, the other two on "/".
    const bool backslash = (edges.testFlag(Qt::LeftEdge) && edges.testFlag(Qt::TopEdge)) ||
                           (edges.testFlag(Qt::RightEdge) && edges.testFlag(Qt::BottomEdge));
    return backslash ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
  }
  if (h) return Qt::SizeHorCursor;
  if (v) return Qt::SizeVerCursor;
  return Qt::ArrowCursor;
}

// Watches the form without taking its events: false lets them go on to it. The one exception is a
// left press on a border, which is consumed because it has started a resize.
bool TitleBar::eventFilter(QObject* watched, QEvent* e) {
  if (watched != form_) return false;
  switch (e->type()) {
    case QEvent::Resize:
      setGeometry(0, 0, form_->width(), barHeight_);
      break;
    case QEvent::WindowTitleChange:
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
      update();
      break;
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(e);
      // The cursor is left alone while a button is down, so it does not change in the middle of a
      // drag.
      if (me->buttons() == Qt::NoButton) form_->setCursor(CursorFor(EdgesAt(me->position().toPoint(), false)));
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      const Qt::Edges edges = EdgesAt(me->position().toPoint(), false);
      if (me->button() == Qt::LeftButton && edges) {
        StartResize(edges);
        return true;
      }
      break;
    }
    default:
      break;
  }
  return false;
}

void TitleBar::paintEvent(QPaintEvent*) {
  Canvas canvas(this);
  const bool active = form_ && form_->isActiveWindow();
  canvas.brush = Brush{active ? backgroundColor_ : inactiveBackgroundColor_, bsSolid};
  canvas.FillRect(rect());

  for (Button b : {MinimizeButton, MaximizeButton, CloseButton}) {
    const QRect r = ButtonRect(b);
    if (r.isEmpty()) continue;
    // The hover color wins over the active and inactive ones, so a button under the mouse lights
    // up in an inactive window too.
    const TColor face =
        b == hover_ ? buttonHoverBackgroundColor_ : (active ? buttonBackgroundColor_ : buttonInactiveBackgroundColor_);
    canvas.brush = Brush{face, bsSolid};
    canvas.FillRect(r);
    canvas.pen = Pen{buttonForegroundColor_, 1, psSolid, {}};
    const QPoint c = r.center();
    switch (b) {
      case MinimizeButton:
        canvas.MoveTo(c.x() - 5, c.y());
        canvas.LineTo(c.x() + 5, c.y());
        break;
      case MaximizeButton:
        canvas.brush.style = bsClear;
        // A maximized form shows two overlapping squares, since the button will restore it;
        // otherwise a single one.
        if (form_ && form_->isMaximized()) {
          canvas.Rectangle(c.x() - 5, c.y() - 3, c.x() + 3, c.y() + 5);
          canvas.MoveTo(c.x() - 3, c.y() - 5);
          canvas.LineTo(c.x() + 5, c.y() - 5);
          canvas.LineTo(c.x() + 5, c.y() + 3);
        } else {
          canvas.Rectangle(c.x() - 5, c.y() - 5, c.x() + 5, c.y() + 5);
        }
        break;
      case CloseButton:
        canvas.MoveTo(c.x() - 5, c.y() - 5);
        canvas.LineTo(c.x() + 6, c.y() + 6);
        canvas.MoveTo(c.x() + 5, c.y() - 5);
        canvas.LineTo(c.x() - 6, c.y() + 6);
        break;
      case NoButton:
        break;
    }
  }

  if (form_) {
    canvas.font.name = font().family();
    canvas.font.height = 12;
    canvas.font.color = active ? foregroundColor_ : inactiveForegroundColor_;
    canvas.brush.style = bsClear;
    // Finds the left end of the leftmost button present, so the caption can use the space of
    // absent ones.
    int right = width();
    for (Button b : {MinimizeButton, MaximizeButton, CloseButton})
      if (!ButtonRect(b).isEmpty()) right = std::min(right, ButtonRect(b).left());
    // A caption longer than the bar ends in "…" (a window that names its
    // item there can carry a long goods name).
    const QRect room(0, 0, std::max(0, right - 4), height());
    // The text starts 10 pixels in and stops 4 before the buttons. At width 400 with three
    // buttons, right is 262, the room is 258 wide and the caption may take 248.
    const QString caption = canvas.FitText(form_->windowTitle(), std::max(0, room.width() - 10));
    // An empty caption is measured by a sample character, so there is still a line height to
    // center with.
    const int th = canvas.TextHeight(caption.isEmpty() ? QStringLiteral("あ") : caption);
    canvas.TextRect(room, 10, (height() - th) / 2, caption);
  }
}

// Tries buttons first, then resize edges, then moving, so the top right corner belongs to the
// close button. A button is only remembered here and acts on release.
void TitleBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pos = e->position().toPoint();
  pressed_ = ButtonAt(pos);
  if (pressed_ != NoButton) return;
  // The press is in the bar's coordinates, while EdgesAt works in the form's.
  if (const Qt::Edges edges = EdgesAt(mapToParent(pos), true)) {
    StartResize(edges);
    return;
  }
  QWindow* w = form_ ? form_->windowHandle() : nullptr;
  // Moving is left to the window system where it can do it. Otherwise the bar drags the form
  // itself, keeping the distance from the pointer to the frame's corner that it had at the press.
  if (w && w->startSystemMove()) return;
  if (form_) {
    dragging_ = true;
    dragOffset_ = e->globalPosition().toPoint() - form_->frameGeometry().topLeft();
  }
}

void TitleBar::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  if (dragging_ && form_) {
    form_->move(e->globalPosition().toPoint() - dragOffset_);
    return;
  }
  const Button over = ButtonAt(pos);
  // Repaints only when the pointer enters or leaves a button, not at each move.
  if (over != hover_) {
    hover_ = over;
    update();
  }
  if (e->buttons() == Qt::NoButton) setCursor(CursorFor(EdgesAt(mapToParent(pos), true)));
}

void TitleBar::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  dragging_ = false;
  const Button pressed = pressed_;
  pressed_ = NoButton;
  // A button acts only if the mouse is released over the one that was pressed, so sliding off
  // before letting go cancels the click.
  if (pressed == NoButton || ButtonAt(e->position().toPoint()) != pressed || !form_) return;
  switch (pressed) {
    case CloseButton:
      form_->close();
      break;
    case MaximizeButton:
      ToggleMaximized();
      break;
    case MinimizeButton:
      form_->showMinimized();
      break;
    case NoButton:
      break;
  }
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* e) {
  // ToggleMaximized ignores the call for forms that cannot be maximized, so no test is needed
  // here.
  if (e->button() == Qt::LeftButton && ButtonAt(e->position().toPoint()) == NoButton) ToggleMaximized();
}

void TitleBar::leaveEvent(QEvent*) {
  // No move event arrives once the pointer is outside, so without this the last button would stay
  // lit.
  if (hover_ != NoButton) {
    hover_ = NoButton;
    update();
  }
}

}  // namespace kv
