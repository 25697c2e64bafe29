/*
 * Keeps one pending damage notice in a shared static and shows it either from the event loop or at
 * once on request. The database object's handler records the file and queues a timer; the timer's
 * function retries while a transaction is open or a hold lives. Notices for files refused before
 * opening bypass this state and show directly.
 */
#include "DamagedProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "DialogOpeners.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "yxDAODataBase.h"

namespace {

struct Pending {
  bool waiting = false;
  QString file;
  int holds = 0;
};

Pending& Notice() {
  static Pending pending;
  return pending;
}

void ShowDamageNotice(const QString& file) {
  ShowErrorMessage(nullptr, kv::kDamagedProjectMessage, QDir::toNativeSeparators(file));
  ShowRestoreDialog();
}

bool TakePendingNotice() {
  Pending& p = Notice();
  if (!p.waiting) return false;
  // The flag falls before the dialogs open, so a timer that fires while they run finds nothing
  // waiting and cannot show the notice twice.
  p.waiting = false;
  ShowDamageNotice(p.file);
  return true;
}

void ShowWhenNoTransaction() {
  // ShowPendingDamageNotice may have taken the notice since the timer was queued; then the main
  // window stays open too.
  if (!Notice().waiting) return;
  if (kv::TheDatabase().TransactionDepth() > 0 || Notice().holds > 0) {
    QTimer::singleShot(50, qApp, &ShowWhenNoTransaction);
    return;
  }
  TakePendingNotice();
  // The run ends: the main window closes once the command under way has
  // returned. A main window that is not shown has nothing to close (its
  // close would end a run that never began).
  if (QWidget* mainWindow = MainWindowWidget(); mainWindow && mainWindow->isVisible()) {
    QPointer<QWidget> window(mainWindow);
    QTimer::singleShot(0, mainWindow, [window] {
      if (window) window->close();
    });
  }
}

}  // namespace

void kv::InstallDamagedProjectNotice() {
  SetDatabaseDamageHandler([](const std::string& file) {
    Pending& p = Notice();
    p.waiting = true;
    p.file = QString::fromStdString(file);
    // Without an application object no timer is queued, and the notice waits for
    // ShowPendingDamageNotice.
    if (QCoreApplication::instance()) QTimer::singleShot(0, qApp, &ShowWhenNoTransaction);
  });
}

bool kv::ShowPendingDamageNotice() { return TakePendingNotice(); }

void kv::ShowDamagedProjectNotice(const QString& file) { ShowDamageNotice(file); }

void kv::ShowNotProjectNotice(const QString& file) {
  ShowErrorMessage(nullptr, kNotProjectDatabaseMessage, QDir::toNativeSeparators(file));
  ShowRestoreDialog();
}

void kv::ShowMissingProjectFileNotice(const QString& file) {
  ShowErrorMessage(nullptr, kMissingProjectFileMessage, QDir::toNativeSeparators(file));
  ShowRestoreDialog();
}

void kv::ShowNotAProjectFileNotice(const QString& file) {
  ShowErrorMessage(nullptr, kNotAProjectFileMessage, QDir::toNativeSeparators(file));
  ShowRestoreDialog();
}

void kv::ShowInterruptedWriteNotice(const QString& file) {
  ShowErrorMessage(nullptr, kInterruptedWriteProjectMessage, QDir::toNativeSeparators(file));
}

// Holds are counted, so nested ones work; the 50 ms retry notices when the last is gone.
kv::DamageNoticeHold::DamageNoticeHold() { ++Notice().holds; }

kv::DamageNoticeHold::~DamageNoticeHold() { --Notice().holds; }
