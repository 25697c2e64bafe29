#pragma once

// Answering a modal window from a test: the action runs once the window is
// shown and modal, whatever ran in the event loop before its own loop
// started. Polls from the event loop; nothing sleeps.

#include <QApplication>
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

}  // namespace kvtest
