/*
 * Gives an OnKeyDown handler the keys Qt would use for focus or dialog buttons. Accepting the
 * ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which event() then hands
 * straight to keyPressEvent.
 */
#include "ButtonEx.h"

#include <QKeyEvent>

TButtonEx::TButtonEx(QWidget* parent) : QPushButton(parent) {}

bool TButtonEx::WantsKey(int key) const {
  if (!onKeyDown_) return false;
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down: return true;
    default: return false;
  }
}

bool TButtonEx::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (WantsKey(k->key())) {
      if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
      }
      // Tab would otherwise move the focus before the key handler runs.
      keyPressEvent(k);
      return true;
    }
  }
  return QPushButton::event(e);
}

void TButtonEx::keyPressEvent(QKeyEvent* e) {
  if (onKeyDown_) {
    int key = e->key();
    // Asked before the call because the handler gets key by reference: a Tab it rewrites to
    // another code still stops here.
    const bool wanted = WantsKey(key);
    onKeyDown_(this, key, e->modifiers());
    if (wanted || key == 0) {
      e->accept();
      return;
    }
  }
  QPushButton::keyPressEvent(e);
}
