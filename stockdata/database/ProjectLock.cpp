/*
 * Answers whether a project database is held by trying to take an exclusive lock on a connection
 * of its own and giving it back at once. The try runs with the key first and, when that gives no
 * clear answer, once more without one. Only a refusal for a lock counts as held.
 */
#include "ProjectLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <string>

#include "CipherKey.h"
#include "ProjectFolderBackup.h"
#include "RegistrySettings.h"

namespace {

enum class LockTry { Free, Held, Unknown };

// One attempt at an exclusive lock, without waiting.
LockTry TryExclusiveLock(const std::string& path, const std::string& password) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite can hand out a connection even when the open fails, so it is closed here too.
    sqlite3_close(db);
    return LockTry::Unknown;
  }
  if (!password.empty() && !kv::ApplyProjectKey(db, password)) {
    sqlite3_close(db);
    return LockTry::Unknown;
  }
  sqlite3_busy_timeout(db, 0);
  LockTry result = LockTry::Free;
  // This also reads the first page, so a wrong key ends as Unknown, not as Held.
  const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  else if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED)
    result = LockTry::Held;
  else
    result = LockTry::Unknown;
  sqlite3_close(db);
  return result;
}

}  // namespace

namespace kv {

bool IsProjectDatabaseLocked(const QString& folder) {
  const QString path = QDir(folder).filePath(QString::fromLatin1(kProjectDatabaseName));
  if (!QFileInfo(path).isFile()) return false;
  const std::string file = QFile::encodeName(path).toStdString();
  LockTry result = TryExclusiveLock(file, DatabasePassword().toStdString());
  // A file that is not keyed yet (a fresh template) does not open keyed.
  if (result == LockTry::Unknown) result = TryExclusiveLock(file, std::string());
  return result == LockTry::Held;
}

}  // namespace kv
