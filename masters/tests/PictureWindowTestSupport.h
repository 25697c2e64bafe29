#pragma once

// Shared pieces of the picture window tests: a calling window that records
// what it is told, the messages the user got, and small programs written by
// the test in place of the editor and the background remover.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <functional>
#include <QStringList>

#include "BitBtn2.h"
#include "MediaSlotCaller.h"
#include "MediaTestSupport.h"
#include "MessageRoutines.h"

namespace mediatest {

class RecordingCaller : public kv::MediaSlotCaller {
 public:
  bool AttachMedia(int slot, const QString& storedName) override {
    calls << QStringLiteral("attach %1 %2").arg(slot).arg(storedName);
    return attachResult;
  }
  bool DetachMedia(int slot) override {
    calls << QStringLiteral("detach %1").arg(slot);
    return true;
  }
  bool KeepsSettingOpenOnAttachFailure() const override { return keepOpen; }

  QStringList calls;
  bool attachResult = true;
  bool keepOpen = false;
};

// Every message shown while it lives; questions are answered Yes.
class MessageLog {
 public:
  QStringList texts;

 private:
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    texts << r.text;
    return int(kv::kAnswerYes);
  }};
};

inline void Click(QWidget& form, const char* button) {
  auto* b = form.findChild<TBitBtn2*>(QString::fromLatin1(button));
  ASSERT_NE(b, nullptr) << button;
  b->Click();
}

inline bool ButtonEnabled(QWidget& form, const char* button) {
  auto* b = form.findChild<TBitBtn2*>(QString::fromLatin1(button));
  return b && b->isEnabled();
}

// Writes an executable shell script.
inline QString WriteScript(const QString& path, const QByteArray& body) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return {};
  file.write("#!/bin/sh\n" + body);
  file.close();
  file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  return path;
}

// Runs `action` from the event loop once `window()` gives a visible window,
// which is how a modal window is driven: its exec() is on the stack then.
inline void WhenShown(std::function<QWidget*()> window, std::function<void()> action) {
  QTimer::singleShot(0, [window, action] {
    QWidget* w = window();
    if (w && w->isVisible())
      action();
    else
      WhenShown(window, action);
  });
}

inline QByteArray Quoted(const QString& path) { return "'" + QFile::encodeName(path) + "'"; }

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace mediatest
