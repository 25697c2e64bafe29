#pragma once

// Mouse and key input for widget tests, delivered as the window system
// would deliver it (through QApplication, so unused keys travel on to the
// parents).

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kv::test {

inline void MouseEnter(QWidget& w, QPoint at = QPoint(2, 2)) {
  const QPointF p(at);
  QEnterEvent e(p, p, w.mapToGlobal(p));
  QApplication::sendEvent(&w, &e);
}

inline void MouseLeave(QWidget& w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(&w, &e);
}

inline void Mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::MouseButtons held,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, mods);
  QApplication::sendEvent(&w, &e);
}

inline void Press(QWidget& w, Qt::MouseButton button, QPoint at = QPoint(5, 5),
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Mouse(w, QEvent::MouseButtonPress, button, at, button, mods);
}

inline void Release(QWidget& w, Qt::MouseButton button, QPoint at = QPoint(5, 5),
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
  Mouse(w, QEvent::MouseButtonRelease, button, at, Qt::NoButton, mods);
}

inline void DragTo(QWidget& w, QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
  Mouse(w, QEvent::MouseMove, Qt::NoButton, at, held);
}

// A key press and release sent to the widget; true when some receiver used
// the press.
inline bool Key(QWidget& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(&w, &release);
  return press.isAccepted();
}

}  // namespace kv::test
