/*
 * Turns Qt mouse events into the label's handlers, with one flag carried from press to release to
 * tell a click from a stray release. A left double click yields down, up, click, down, double
 * click, up, click.
 */
#include "LabelEvents.h"

#include <QMouseEvent>
#include <QWidget>

namespace kv {

void LabelEvents::Dispatch(QWidget* label, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = m->position().toPoint();
      if (m->button() == Qt::LeftButton) leftPressed_ = true;
      Raise(onMouseDown_, label, m->button(), m->modifiers(), p.x(), p.y());
      if (e->type() == QEvent::MouseButtonDblClick && m->button() == Qt::LeftButton)
        Raise(onDblClick_, label);
      break;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = m->position().toPoint();
      Raise(onMouseMove_, label, m->modifiers(), p.x(), p.y());
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* m = static_cast<QMouseEvent*>(e);
      const QPoint p = m->position().toPoint();
      // Decided before the flag is cleared below, yet raised after the mouse-up handler. A press
      // elsewhere that is released here leaves the flag false and gives no click.
      const bool click = m->button() == Qt::LeftButton && leftPressed_ && label->rect().contains(p);
      if (m->button() == Qt::LeftButton) leftPressed_ = false;
      Raise(onMouseUp_, label, m->button(), m->modifiers(), p.x(), p.y());
      if (click) Raise(onClick_, label);
      break;
    }
    case QEvent::Enter:
      Raise(onMouseEnter_, label);
      break;
    case QEvent::Leave:
      Raise(onMouseLeave_, label);
      break;
    default:
      break;
  }
}

}  // namespace kv
