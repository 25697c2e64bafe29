#include "ProjectDatabaseOpen.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "DamagedProject.h"

namespace {

void ShowUpgradeFailure() {
  QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                  QString::fromUtf8(kv::kUpgradeFailedMessage), QMessageBox::Ok);
  box.exec();
}

}  // namespace

bool OpenProjectDatabase(const QString& path) {
  switch (kv::OpenProjectFile(path)) {
    case kv::ProjectFileOpen::Open:
      return true;
    case kv::ProjectFileOpen::Failed:
      return false;
    case kv::ProjectFileOpen::KeyingFailed:
    case kv::ProjectFileOpen::UpgradeFailed:
      ShowUpgradeFailure();
      return false;
    case kv::ProjectFileOpen::Damaged:
      kv::ShowPendingDamageNotice();
      return false;
  }
  return false;
}
