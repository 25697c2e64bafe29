#pragma once

// The backup folders of a backup root as the restore lists them.

#include <QDateTime>
#include <QString>

#include <vector>

namespace kv {

struct BackupFolderItem {
  QString name;    // the folder's name, "yyyymmddhhnnss_SYMBOL"
  QString symbol;  // the name from its 16th character on
  QString date;    // "yyyy/mm/dd" from the name
  QString time;    // "hh:nn:ss" from the name
  QDateTime lastWrite;
};

// Every folder of `root` named like a backup (IsBackupFolderName), newest
// first by last-write time, then by name. Hidden entries and files are not
// listed; a missing root gives an empty list.
std::vector<BackupFolderItem> ListBackupFolders(const QString& root);

}  // namespace kv
