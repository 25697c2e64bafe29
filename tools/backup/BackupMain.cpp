/*
 * Turns the two command-line paths into one backup run: mark, copy, complete the mark, prune.
 * Pruning takes time, name and file identity of each candidate folder, sorts them and deletes from
 * index `keep` on. The identities tie the steps together: they exclude the source and the folders
 * above it, and go along with each removal to tell whether a name still means the same folder. A
 * failed copy returns before pruning, so it costs no old backup.
 */
#include "BackupMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "ProjectFolderBackup.h"
#include "TreeRemoval.h"

namespace {

std::string Native(const QString& text) { return QFile::encodeName(text).toStdString(); }

struct BackupFolder {
  timespec time;
  std::string name;
  kv::FileIdentity identity;
};

// Equal times fall back to the name, so the order does not depend on the directory listing:
// 20200101120001_S1 comes before 20200101120000_S0, which is deleted first.
bool Newer(const BackupFolder& a, const BackupFolder& b) {
  if (a.time.tv_sec != b.time.tv_sec) return a.time.tv_sec > b.time.tv_sec;
  if (a.time.tv_nsec != b.time.tv_nsec) return a.time.tv_nsec > b.time.tv_nsec;
  return a.name > b.name;
}

// The folder `source` and every folder above it: none of them is ever
// pruned, whatever its name.
std::vector<kv::FileIdentity> SourceAndAbove(const QString& source) {
  std::vector<kv::FileIdentity> out;
  if (source.isEmpty()) return out;
  // Links are resolved first, so the walk climbs the real parents. A missing source gives an empty
  // path and skips the loop.
  QString folder = QFileInfo(source).canonicalFilePath();
  while (!folder.isEmpty()) {
    struct stat st {};
    if (::stat(Native(folder).c_str(), &st) == 0) out.push_back({st.st_dev, st.st_ino});
    const QString parent = QFileInfo(folder).path();
    if (parent == folder) break;
    folder = parent;
  }
  return out;
}

}  // namespace

bool DeleteFolderTree(const QString& folder) { return kv::RemoveTreeAtPath(Native(folder), true); }

namespace kv {

void PruneBackupRoot(const QString& root, int keep, const QString& source) {
  const FileDescriptor rootFolder(::open(Native(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::vector<std::string> names;
  if (!rootFolder.Valid() || !ListFolderAt(rootFolder.Get(), names)) return;
  const std::vector<FileIdentity> kept = SourceAndAbove(source);
  std::vector<BackupFolder> folders;
  for (const std::string& name : names) {
    if (name.front() == '.' || !IsBackupFolderName(QFile::decodeName(name.c_str()))) continue;
    // Only real folders count; each is looked at through its own descriptor.
    const FileDescriptor folder = OpenFolderAt(rootFolder.Get(), name);
    struct stat st {};
    if (!folder.Valid() || ::fstat(folder.Get(), &st) != 0) continue;
    const FileIdentity identity{st.st_dev, st.st_ino};
    if (std::find(kept.begin(), kept.end(), identity) != kept.end()) continue;
    folders.push_back({st.st_mtim, name, identity});
  }
  // Newest first makes index `keep` the first surplus folder: with 21 folders and a `keep` of 20,
  // only index 20 goes.
  std::sort(folders.begin(), folders.end(), Newer);
  // Each folder goes only while it is still the folder looked at above.
  for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < folders.size(); ++i)
    RemoveTreeAt(rootFolder.Get(), folders[i].name, true, &folders[i].identity);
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
    // A filesystem root has no parent that could serve as backup root.
    if (destInfo.isRoot()) return -1;
    kv::BackupRunMark mark;
    mark.Begin(destination);
    if (!kv::CopyProjectFolder(source, destination)) return -1;
    mark.Complete();
    kv::PruneBackupRoot(destInfo.path(), kv::kKeptBackupFolders, source);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }
}
