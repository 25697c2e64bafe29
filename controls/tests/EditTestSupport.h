#pragma once

// Driving one-line boxes in tests: typed keys, input-method commits, the
// clipboard and moving the focus between two boxes of one window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <ostream>
#include "QtTestPrinters.h"


namespace kv::test {

// The Qt key code a character is typed with (letters and digits by their
// upper-case code, everything else as an unknown key carrying the text).
inline int KeyOf(QChar c) {
  const char16_t u = c.toUpper().unicode();
  if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z')) return u;
  return Qt::Key_unknown;
}

inline void PressKey(QWidget& w, int key, const QString& text = QString(),
                     Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(&w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(&w, &release);
}

// Types every character as its own key press.
inline void Type(QWidget& w, const QString& text) {
  for (QChar c : text) PressKey(w, KeyOf(c), QString(c));
}

// Commits text as an input method does.
inline void Commit(QWidget& w, const QString& text) {
  QInputMethodEvent event;
  event.setCommitString(text);
  QApplication::sendEvent(&w, &event);
}

inline void SetClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// A window with the box under test and a second box to move the focus to.
class FocusHost {
 public:
  FocusHost(QWidget* box, QWidget* other) : box_(box), other_(other) {
    auto* layout = new QVBoxLayout(&window_);
    layout->addWidget(box);
    layout->addWidget(other);
    window_.show();
    window_.activateWindow();
    other->setFocus();  // the window's first focus goes to the other box
    QApplication::processEvents();
  }
  // Gives the box the focus; false when the platform gives no focus.
  bool Enter() {
    box_->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return box_->hasFocus() || box_->isAncestorOf(QApplication::focusWidget());
  }
  bool Leave() {
    other_->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    return !box_->hasFocus();
  }
  QWidget& Window() { return window_; }

 private:
  QWidget window_;
  QWidget* box_;
  QWidget* other_;
};

}  // namespace kv::test
