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


// Opens the file; a refused one (missing, no file, no project database,
// damaged) is told with the restore window when `tellRefused`, one whose
// interrupted write cannot be rolled back without it.
bool OpenAndTell(const QString& path, bool tellRefused, bool* noticeShown) {
  if (noticeShown) *noticeShown = false;
  const kv::ProjectFileOpen result = kv::OpenProjectFile(path);
  switch (result) {
    case kv::ProjectFileOpen::Open:
    case kv::ProjectFileOpen::ReadOnly:
      return true;
    case kv::ProjectFileOpen::Failed:
      return false;
    case kv::ProjectFileOpen::KeyingFailed:
    case kv::ProjectFileOpen::UpgradeFailed:
      ShowUpgradeFailure();
      return false;
    case kv::ProjectFileOpen::Interrupted:
      if (!tellRefused) return false;
      kv::ShowInterruptedWriteNotice(path);
      if (noticeShown) *noticeShown = true;
      return false;
    case kv::ProjectFileOpen::Missing:
    case kv::ProjectFileOpen::NotAFile:
    case kv::ProjectFileOpen::NotProject:
    case kv::ProjectFileOpen::Damaged:
      break;
  }
  if (!tellRefused) return false;
  if (result == kv::ProjectFileOpen::Missing)
    kv::ShowMissingProjectFileNotice(path);
  else if (result == kv::ProjectFileOpen::NotAFile)
    kv::ShowNotAProjectFileNotice(path);
  else if (result == kv::ProjectFileOpen::NotProject)
    kv::ShowNotProjectNotice(path);
  else if (!kv::ShowPendingDamageNotice())  // the whole-file check told the database object's handler
    kv::ShowDamagedProjectNotice(path);
  if (noticeShown) *noticeShown = true;
  return false;
}

}  // namespace

bool OpenProjectDatabase(const QString& path, bool* noticeShown) { return OpenAndTell(path, true, noticeShown); }

bool OpenNewProjectDatabase(const QString& path) { return OpenAndTell(path, false, nullptr); }
