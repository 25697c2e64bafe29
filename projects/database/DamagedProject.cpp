#include "DamagedProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "DialogOpeners.h"
#include "DialogRegistry.h"
#include "MessageRoutines.h"
#include "yxDAODataBase.h"

namespace {

struct Pending {
  bool waiting = false;
  QString file;
};

Pending& Notice() {
  static Pending pending;
  return pending;
}

void ShowNoticeNow() {
  Pending& p = Notice();
  if (!p.waiting) return;
  p.waiting = false;
  ShowErrorMessage(nullptr, kv::kDamagedProjectMessage, QDir::toNativeSeparators(p.file));
  ShowRestoreDialog();
  // The run ends: the main window closes once the command under way has
  // returned.
  if (QWidget* mainWindow = FindFormByName(QStringLiteral("MainForm"))) {
    QPointer<QWidget> window(mainWindow);
    QTimer::singleShot(0, mainWindow, [window] {
      if (window) window->close();
    });
  }
}

void ShowWhenNoTransaction() {
  if (!Notice().waiting) return;
  if (kv::TheDatabase().TransactionDepth() > 0) {
    QTimer::singleShot(50, qApp, &ShowWhenNoTransaction);
    return;
  }
  ShowNoticeNow();
}

}  // namespace

void kv::InstallDamagedProjectNotice() {
  SetDatabaseDamageHandler([](const std::string& file) {
    Pending& p = Notice();
    p.waiting = true;
    p.file = QString::fromStdString(file);
    if (QCoreApplication::instance()) QTimer::singleShot(0, qApp, &ShowWhenNoTransaction);
  });
}

bool kv::ShowPendingDamageNotice() {
  if (!Notice().waiting) return false;
  ShowNoticeNow();
  return true;
}
