#include "ProjectBackup.h"

#include <QDir>

#include "ProjectFolderBackup.h"
#include "database/ProjectItemFile.h"

namespace kv {

bool BackupProjectData(const QString& symbol, const QString& dataFolder, const QString& backupFolder) {
  if (!CopyProjectFolder(dataFolder, backupFolder)) return false;
  if (WriteItemFile(QDir(backupFolder).filePath(QString::fromLatin1(kItemFileName)), symbol)) return true;
  // A backup without its settings would restore as a project that has lost
  // them; it counts as failed.
  QDir(backupFolder).removeRecursively();
  return false;
}

}  // namespace kv
