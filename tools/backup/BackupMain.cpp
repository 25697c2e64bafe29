#include "BackupMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FolderFiles.h"
#include "ProjectFolderBackup.h"

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const QString& text) { return fs::path(QFile::encodeName(text).toStdString()); }

bool DeleteTreeAt(const fs::path& folder) {
  std::error_code ec;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  if (ec) return false;
  for (const fs::path& entry : entries) {
    const auto st = fs::symlink_status(entry, ec);
    if (ec) return false;
    const bool ok = fs::is_directory(st) ? DeleteTreeAt(entry) : (fs::remove(entry, ec) && !ec);
    if (!ok) return false;
  }
  return fs::remove(folder, ec) && !ec;
}

struct BackupFolder {
  fs::file_time_type time;
  QString name;
};

}  // namespace

bool DeleteFolderTree(const QString& folder) {
  fs::path path = ToPath(folder);
  while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  std::error_code ec;
  const auto st = fs::symlink_status(path, ec);
  if (ec || !fs::is_directory(st)) return false;  // a link is not followed
  return DeleteTreeAt(path);
}

namespace kv {

void PruneBackupRoot(const QString& root, int keep) {
  FolderFileList list;
  if (ListFolderFiles(list, root + QStringLiteral("/*")) != 0) return;
  std::vector<BackupFolder> folders;
  for (int i = 0; i < list.GetCount(); ++i) {
    const FolderFileEntry* e = list.GetItem(i);
    const QString name = QString::fromStdString(e->name);
    if (!(e->attributes & kFolderFileDirectory) || !IsBackupFolderName(name)) continue;
    // The lister describes what a link points to; only real folders count.
    std::error_code ec;
    const fs::path path = ToPath(root) / ToPath(name);
    if (!fs::is_directory(fs::symlink_status(path, ec)) || ec) continue;
    const auto time = fs::last_write_time(path, ec);
    if (ec) continue;
    folders.push_back({time, name});
  }
  std::sort(folders.begin(), folders.end(), [](const BackupFolder& a, const BackupFolder& b) {
    return a.time != b.time ? a.time > b.time : a.name > b.name;
  });
  for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < folders.size(); ++i)
    DeleteFolderTree(root + QLatin1Char('/') + folders[i].name);
}

}  // namespace kv

int BackupMain(int argc, char* argv[]) {
  if (argc != 3) return 0;
  try {
    const QString source = QFile::decodeName(argv[1]);
    const QString given = QFile::decodeName(argv[2]);
    if (source.isEmpty() || given.isEmpty()) return -1;
    // The backup folder itself, also when the path ends in separators.
    const QString destination = QDir::cleanPath(QFileInfo(given).absoluteFilePath());
    const QFileInfo destInfo(destination);
    if (destInfo.isRoot()) return -1;
    if (!kv::CopyProjectFolder(source, destination)) return -1;
    kv::PruneBackupRoot(destInfo.path(), kv::kKeptBackupFolders);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}
