/*
 * Lists the backups under a root from the folder names alone: date, time and symbol are cut out by
 * position, and the folders are not opened.
 */
#include "BackupFolderList.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "FolderFiles.h"
#include "ProjectFolderBackup.h"

namespace kv {

std::vector<BackupFolderItem> ListBackupFolders(const QString& root) {
  std::vector<BackupFolderItem> items;
  FolderFileList list;
  if (root.isEmpty() || ListFolderFiles(list, root + QStringLiteral("/*")) != 0) return items;
  const QDir dir(root);
  for (int i = 0; i < list.GetCount(); ++i) {
    const FolderFileEntry* e = list.GetItem(i);
    const QString name = QString::fromStdString(e->name);
    if (!(e->attributes & kFolderFileDirectory) || !IsBackupFolderName(name)) continue;
    BackupFolderItem item;
    item.name = name;
    // Fourteen digits and one separator come before the symbol: 20240131093005_AB gives "AB",
    // 2024/01/31 and 09:30:05.
    item.symbol = name.mid(15);
    item.date = name.mid(0, 4) + u'/' + name.mid(4, 2) + u'/' + name.mid(6, 2);
    item.time = name.mid(8, 2) + u':' + name.mid(10, 2) + u':' + name.mid(12, 2);
    item.lastWrite = QFileInfo(dir, name).lastModified();
    items.push_back(std::move(item));
  }
  // The name decides between equal write times, so the order stays the same from call to call.
  std::sort(items.begin(), items.end(), [](const BackupFolderItem& a, const BackupFolderItem& b) {
    return a.lastWrite != b.lastWrite ? a.lastWrite > b.lastWrite : a.name > b.name;
  });
  return items;
}

}  // namespace kv
