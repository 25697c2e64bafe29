#pragma once

// Helpers of the scanner and camera tests: a picture window stand-in, a
// runner for windows that open modally, and a SANE configuration of the
// library's "test" backend in a folder of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <functional>
#include <memory>

#include "PictureCapture.h"

namespace capturetest {

// Records what a capture did to the window.
class FakeWindow : public kv::CaptureTarget {
 public:
  FakeWindow() { picture = QImage(3, 3, QImage::Format_RGB888), picture.fill(Qt::red); }
  QWidget* CaptureOwner() override { return &widget; }
  void BeginCapture() override { began = true; }
  void TakeCapturedPicture(const QImage& image) override {
    picture = image;
    replaced = true;
  }
  QWidget widget;
  QImage picture;  // starts as a red 3 x 3 picture
  bool began = false;
  bool replaced = false;
};

// Runs `action` once a visible top-level widget named `name` exists, from
// the event loop (the window may be waiting in a modal loop).
class WhenShown {
 public:
  WhenShown(const QString& name, std::function<void(QWidget*)> action) : name_(name), action_(std::move(action)) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name_ && w->isVisible()) {
          timer_.stop();
          done_ = true;
          action_(w);
          return;
        }
      }
    });
    timer_.start();
  }
  bool Done() const { return done_; }

 private:
  QString name_;
  std::function<void(QWidget*)> action_;
  QTimer timer_;
  bool done_ = false;
};

// SANE_CONFIG_DIR pointing at a folder with only the test backend. The
// library keeps the folder it found first for the whole process, so every
// test shares one folder and rewrites its files.
class SaneTestConfig {
 public:
  SaneTestConfig() {
    // Kept loaded, so that leaks of the backend's own read buffers are
    // attributed to it (and suppressed) after the library lets it go.
    static void* backend = dlopen("/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1", RTLD_NOW);
    (void)backend;
    Write(QStringLiteral("dll.conf"), "test\n");
    Configure("");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(Dir().path()));
  }
  // The test backend's settings: two devices at 50 dpi, the frame from
  // the top left corner to `width` x `height` millimetres, and `extra`
  // over the defaults. Every setting is written each time: the backend
  // keeps a value of an earlier session that the file does not name.
  void Configure(const QByteArray& extra, int width = 10, int height = 5) {
    Write(QStringLiteral("test.conf"),
          "number_of_devices 2\nmode Gray\ndepth 8\nhand-scanner false\nthree-pass false\n"
          "three-pass-order RGB\nresolution 50\ntest-picture \"Solid black\"\nread-limit false\n"
          "read-limit-size 1\nread-delay false\nread-delay-duration 1000\nread-status-code \"Default\"\n"
          "tl_x 0\ntl_y 0\nbr_x " +
              QByteArray::number(width) + "\nbr_y " + QByteArray::number(height) + "\n" + extra);
  }

 private:
  static QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
  }
  static void Write(const QString& name, const QByteArray& text) {
    QFile f(Dir().filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
};

}  // namespace capturetest
