#pragma once

// For test runners that link the projects library: what
// ProjectDataTestSupport.h gives (the project database fixture and the
// query helpers), and a message-box watcher that answers the application's
// own message boxes and keeps what they showed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <vector>

#include "ProjectDataTestSupport.h"

namespace kvtest {

// What the application's message boxes showed while the watcher lived. Each
// box is answered with its default button as soon as the event loop of the
// box runs.
class MessageBoxWatcher {
 public:
  struct Shown {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
  };

  MessageBoxWatcher() {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      shown_.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
      box->done(box->defaultButton() ? box->standardButton(box->defaultButton())
                                     : QMessageBox::Ok);
    });
    timer_.start();
  }

  const std::vector<Shown>& Boxes() const { return shown_; }

 private:
  QTimer timer_;
  std::vector<Shown> shown_;
};

}  // namespace kvtest
