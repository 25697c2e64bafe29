#pragma once

// Answering a modal window from a test: the action runs once the window is
// shown and modal, whatever ran in the event loop before its own loop
// started. Polls from the event loop; nothing sleeps.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kvtest {

inline void WhenModal(std::function<QWidget*()> window, std::function<void()> action) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, window, action] {
    QWidget* w = window();
    if (!w || !w->isVisible() || QApplication::activeModalWidget() != w) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

// Runs `open`, which shows a dialog modally and returns when it has
// closed, and hands the dialog to `look` once it is up; then rejects it.
// False when no modal dialog came up.
inline bool WhileModal(const std::function<void()>& open, const std::function<void(QDialog&)>& look) {
  QTimer poll;
  poll.setInterval(0);
  bool seen = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || seen) return;
    seen = true;
    QApplication::processEvents();
    look(*dialog);
    dialog->reject();
  });
  poll.start();
  open();
  return seen;
}

}  // namespace kvtest
