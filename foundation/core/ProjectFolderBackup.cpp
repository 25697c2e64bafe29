#include "ProjectFolderBackup.h"

#include "CipherKey.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "FolderTreeOps.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "TreeRemoval.h"

namespace fs = std::filesystem;

namespace {

// How long one step waits for a writer that is committing, and how often a
// step may find the file held before the copy gives up.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kMaxBusySteps = 12;
// Each commit by another connection starts the copy again; a file that is
// written without pause would keep it going for ever.
constexpr int kMaxRestarts = 100;

fs::path ToPath(const QString& text) { return fs::path(QFile::encodeName(text).toStdString()); }

struct Connection {
  sqlite3* db = nullptr;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { Close(); }
  bool Close() {
    const bool ok = sqlite3_close(db) == SQLITE_OK;
    db = nullptr;
    return ok;
  }
};

// Opens the source file and proves the key by reading its schema. The result
// code of that read tells a wrong key (SQLITE_NOTADB) from a held file.
int OpenSource(Connection& c, const std::string& path, const std::string& password) {
  // Read-write, so that a journal left behind by a writer that died is rolled
  // back before anything is read; nothing else is ever written through it.
  int rc = sqlite3_open_v2(path.c_str(), &c.db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) return rc;
  if (!kv::ApplyProjectKey(c.db, password)) return SQLITE_ERROR;
  sqlite3_busy_timeout(c.db, kBusyTimeoutMs);
  return sqlite3_exec(c.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

void RemoveFileAndJournal(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::remove(fs::path(path.string() + "-journal"), ec);
}

bool RunBackup(sqlite3* dst, sqlite3* src, const kv::DatabaseCopySteps& steps) {
  sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
  if (!backup) return false;
  const int pages = steps.pagesPerStep > 0 ? steps.pagesPerStep : 256;
  int busy = 0;
  int restarts = 0;
  int lastDone = 0;
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_backup_step(backup, pages);
    if (rc == SQLITE_DONE) break;
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
      if (++busy > kMaxBusySteps) break;
    } else if (rc == SQLITE_OK) {
      busy = 0;
      const int done = sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
      if (done < lastDone && ++restarts > kMaxRestarts) break;
      lastDone = done;
    } else {
      break;
    }
    // No lock is held here: another connection's commit goes through.
    if (steps.pause) {
      steps.pause();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const int finish = sqlite3_backup_finish(backup);
  return rc == SQLITE_DONE && finish == SQLITE_OK;
}

bool SameOrInside(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

bool IsJournalOf(const fs::path& name) {
  const std::string n = name.string();
  const std::string db = kv::kProjectDatabaseName;
  return n == db + "-journal" || n == db + "-wal" || n == db + "-shm";
}

bool CopyLinkAsLink(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(from, ec);
  if (ec) return false;
  fs::create_symlink(target, to, ec);
  return !ec;
}

bool CopyContents(const fs::path& src, const fs::path& dst, const std::string& password,
                  const kv::DatabaseCopySteps& steps) {
  std::error_code ec;
  std::vector<fs::path> names;
  for (fs::directory_iterator it(src, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename());
  if (ec) return false;
  FolderTreeOps ops;
  for (const fs::path& name : names) {
    const fs::path from = src / name;
    const fs::path to = dst / name;
    const auto st = fs::symlink_status(from, ec);
    if (ec) return false;
    if (fs::is_symlink(st)) {
      if (!CopyLinkAsLink(from, to)) return false;
    } else if (name == kv::kProjectDatabaseName && fs::is_regular_file(st)) {
      if (!kv::SnapshotDatabaseFile(QFile::decodeName(from.c_str()), QFile::decodeName(to.c_str()),
                                    password, steps))
        return false;
    } else if (IsJournalOf(name)) {
      // Belongs to the live file: what it holds is either in the copy
      // already or was never committed.
    } else if (!fs::is_directory(st) && !fs::is_regular_file(st)) {
      // A pipe, socket or device holds no data: the copy leaves it out.
    } else if (!ops.CopyTree(QFile::decodeName(from.c_str()), QFile::decodeName(to.c_str()))) {
      return false;
    }
  }
  return true;
}

}  // namespace

namespace kv {

bool IsBackupFolderName(const QString& name) {
  if (name.size() < 15 || name[14] != u'_') return false;
  for (int i = 0; i < 14; ++i)
    if (name[i] < u'0' || name[i] > u'9') return false;
  return true;
}

bool SnapshotDatabaseFile(const QString& source, const QString& destination,
                          const std::string& password, const DatabaseCopySteps& steps) {
  const fs::path srcPath = ToPath(source);
  const fs::path dstPath = ToPath(destination);
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(srcPath, ec))) return false;
  if (fs::exists(fs::symlink_status(dstPath, ec))) return false;

  Connection src;
  std::string key = password;
  int rc = OpenSource(src, srcPath.string(), key);
  if (rc == SQLITE_NOTADB && !key.empty()) {
    // A file that was never opened by the program since it was made has no
    // key yet; it is copied as it is.
    src.Close();
    key.clear();
    rc = OpenSource(src, srcPath.string(), key);
  }
  if (rc != SQLITE_OK) return false;

  bool ok = false;
  {
    Connection dst;
    if (sqlite3_open_v2(dstPath.string().c_str(), &dst.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) == SQLITE_OK &&
        kv::ApplyProjectKey(dst.db, key)) {
      ok = RunBackup(dst.db, src.db, steps);
    }
    ok = dst.Close() && ok;
  }
  if (!ok) {
    RemoveFileAndJournal(dstPath);
    return false;
  }
  const auto perms = fs::status(srcPath, ec).permissions();
  if (!ec) fs::permissions(dstPath, perms, ec);
  return true;
}

bool CopyProjectFolder(const QString& source, const QString& destination,
                       const DatabaseCopySteps& steps) {
  if (source.isEmpty() || destination.isEmpty()) return false;
  const fs::path src = ToPath(source);
  const fs::path dst = ToPath(destination);
  std::error_code ec;
  const auto srcStatus = fs::status(src, ec);
  if (ec || !fs::is_directory(srcStatus)) return false;
  std::string password;
  try {
    password = DatabasePassword().toStdString();
  } catch (const SettingsError&) {
    return false;  // an unreadable settings file: no key, no copy
  }

  // Never into the source itself, and never over anything that is already
  // there: a failure removes the destination as a whole.
  const fs::path realSrc = fs::weakly_canonical(fs::absolute(src, ec), ec);
  if (ec) return false;
  const fs::path realDst = fs::weakly_canonical(fs::absolute(dst, ec), ec);
  if (ec || SameOrInside(realDst, realSrc)) return false;
  const auto dstStatus = fs::symlink_status(dst, ec);
  if (fs::exists(dstStatus)) {
    if (!fs::is_directory(dstStatus) || !fs::is_empty(dst, ec) || ec) return false;
  } else {
    fs::create_directories(dst, ec);
    if (ec) return false;
  }
  fs::permissions(dst, srcStatus.permissions(), ec);  // a private folder stays private

  if (CopyContents(src, dst, password, steps)) return true;
  // A plain removal: the disk may be the one that just ran full, with no
  // room for the copies an undoable delete would keep.
  RemoveTreeAtPath(dst.string(), true);
  return false;
}

namespace {

const QString kMarkEnding = QStringLiteral(".unfinished");
// What a trace holds when its copier was about to make the backup folder.
constexpr char kFolderMade[] = "copying\n";
// What it holds once the backup is complete but the trace could not go.
constexpr char kComplete[] = "complete\n";
// A trace beside the settings file ends with the backup folder's path.
constexpr std::size_t kMaxTraceBytes = 16384;

// Where a trace goes when the backup root takes none: beside the settings
// file, which the user can always write.
QString SpareTraceFolder(bool make = false) {
  const QString folder = QFileInfo(SettingsFilePath()).absolutePath();
  if (make) QDir().mkpath(folder);
  return folder;
}

// Makes the trace ".<name>.unfinished" in `folder`, holding `content`, and
// locks it before it has that name, so that nobody finds it unheld while its
// copier runs. The open descriptor, or -1.
int MakeTrace(const QString& folder, const QString& name, const std::string& content, QString& path) {
  QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.") + name + QStringLiteral(".starting-XXXXXX"));
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  const QByteArray final = QFile::encodeName(folder + QLatin1Char('/') + UnfinishedMarkName(name));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()) ||
      ::rename(temporary.constData(), final.constData()) != 0) {
    ::unlink(temporary.constData());
    ::close(fd);
    return -1;
  }
  path = QFile::decodeName(final);
  return fd;
}

// A trace's content: the state line, and in a trace beside the settings
// file the backup folder's path.
std::string TraceContent(const QString& destination, bool spare) {
  struct stat st {};
  const bool folderMissing = ::lstat(QFile::encodeName(destination).constData(), &st) != 0 && errno == ENOENT;
  std::string content = folderMissing ? kFolderMade : "";
  if (spare) {
    if (!folderMissing) content.push_back('\n');
    const QByteArray path = QFile::encodeName(destination);
    content.append(path.constData(), static_cast<std::size_t>(path.size()));
    content.push_back('\n');
  }
  return content;
}

// Takes the traces nobody holds from the folder `traces` (an open
// descriptor): their backup folders go into `found`. A trace in the backup
// root names its folder beside it; one beside the settings file names it by
// its path, whose last element must be the trace's own folder name.
void TakeTraces(int traces, const QString& root, QStringList& found) {
  std::vector<std::string> names;
  if (!ListFolderAt(traces, names)) return;
  for (const std::string& entry : names) {
    const QString backup = BackupFolderOfMark(QFile::decodeName(entry.c_str()));
    if (backup.isEmpty()) continue;
    const FileDescriptor mark(::openat(traces, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!mark.Valid() || ::fstat(mark.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::flock(mark.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // its copier still runs
    std::string content(kMaxTraceBytes, '\0');
    const ssize_t got = ::pread(mark.Get(), content.data(), content.size(), 0);
    content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    const std::size_t lineEnd = content.find('\n');
    const std::string state = content.substr(0, lineEnd == std::string::npos ? content.size() : lineEnd + 1);
    QString destination = QDir(root).filePath(backup);
    if (root.isEmpty()) {
      const std::size_t pathEnd = lineEnd == std::string::npos ? lineEnd : content.find('\n', lineEnd + 1);
      destination.clear();
      if (pathEnd != std::string::npos) {
        const std::string path = content.substr(lineEnd + 1, pathEnd - lineEnd - 1);
        destination = QFile::decodeName(QByteArray::fromStdString(path));
      }
      const QFileInfo named(destination);
      if (named.fileName() != backup || !named.isAbsolute()) destination.clear();
    }
    // A copier ended from outside leaves what it had copied: a backup
    // folder that is not whole must not be taken for a backup.
    if (state == kFolderMade && !destination.isEmpty()) {
      const FileDescriptor parent(root.isEmpty() ? ::open(QFile::encodeName(QFileInfo(destination).path()).constData(),
                                                          O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                                 : ::dup(traces));
      if (parent.Valid()) RemoveTreeAt(parent.Get(), QFile::encodeName(backup).toStdString(), true);
    }
    ::unlinkat(traces, entry.c_str(), 0);
    if (state != kComplete && !destination.isEmpty()) found.push_back(destination);
  }
}

}  // namespace

BackupRunMark::~BackupRunMark() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with it; the trace stays
}

bool BackupRunMark::Begin(const QString& destination) {
  const QFileInfo info(destination);
  const QString name = info.fileName();
  if (name.isEmpty() || fd_ >= 0) return false;
  int fd = MakeTrace(info.path(), name, TraceContent(destination, false), path_);
  // A backup root that takes no file: the trace goes beside the settings
  // file, so that the failure this foretells is still told.
  if (fd < 0) fd = MakeTrace(SpareTraceFolder(true), name, TraceContent(destination, true), path_);
  if (fd < 0) return false;
  fd_ = fd;
  return true;
}

void BackupRunMark::Complete() {
  if (fd_ < 0) return;
  // Removed while still held: the launcher never takes it for a failure.
  // Should the folder it lies in take no change any more, it says so inside.
  if (::unlink(QFile::encodeName(path_).constData()) != 0) {
    const std::size_t length = sizeof kComplete - 1;
    if (::ftruncate(fd_, 0) != 0 || ::pwrite(fd_, kComplete, length, 0) != static_cast<ssize_t>(length))
      ::ftruncate(fd_, 0);  // at worst taken for a failure, never a folder removed
  }
  ::close(fd_);
  fd_ = -1;
}

QString UnfinishedMarkName(const QString& backupFolderName) {
  return QLatin1Char('.') + backupFolderName + kMarkEnding;
}

QString BackupFolderOfMark(const QString& markName) {
  if (!markName.startsWith(QLatin1Char('.')) || !markName.endsWith(kMarkEnding)) return QString();
  const QString folder = markName.mid(1, markName.size() - 1 - kMarkEnding.size());
  return IsBackupFolderName(folder) && !folder.contains(QLatin1Char('/')) ? folder : QString();
}

bool MarkBackupUnfinished(const QString& destination) {
  const QFileInfo info(destination);
  if (info.fileName().isEmpty()) return false;
  QString path;
  // No copier makes the folder: the state line stays empty.
  int fd = MakeTrace(info.path(), info.fileName(), std::string(), path);
  if (fd < 0) {
    const QByteArray where = QFile::encodeName(destination);
    std::string content(1, '\n');
    content.append(where.constData(), static_cast<std::size_t>(where.size()));
    content.push_back('\n');
    fd = MakeTrace(SpareTraceFolder(true), info.fileName(), content, path);
  }
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

QStringList TakeUnfinishedBackups(const QString& root) {
  QStringList found;
  if (!root.isEmpty()) {
    const FileDescriptor folder(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid()) TakeTraces(folder.Get(), root, found);
  }
  const FileDescriptor spare(
      ::open(QFile::encodeName(SpareTraceFolder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (spare.Valid()) TakeTraces(spare.Get(), QString(), found);
  std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
    return QFileInfo(a).fileName() > QFileInfo(b).fileName();
  });
  found.removeDuplicates();
  return found;
}

}  // namespace kv
