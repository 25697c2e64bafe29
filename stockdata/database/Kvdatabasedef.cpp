#include "Kvdatabasedef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <optional>
#include <utility>

#include "GeneralSettings.h"
#include "ItemMovementRecords.h"
#include "ProjectFileCheck.h"
#include "ProjectSchema.h"
#include "RegistrySettings.h"
#include "yxDAODataBase.h"

namespace {

kv::ProjectFolderLookup& FolderLookup() {
  static kv::ProjectFolderLookup lookup;
  return lookup;
}

// A project file's old lock file sits beside it as "<name>.ldb".
// Only that name is removed: the engine's own "-journal" beside the file is
// its crash recovery and must stay.
void RemoveLockFile(const QString& path) {
  const QFileInfo info(path);
  const QString lock = info.dir().filePath(info.completeBaseName() + QStringLiteral(".ldb"));
  if (QFileInfo(lock).isFile()) QFile::remove(lock);
}

// Whether the opening may write the file: the file itself, and its folder,
// where the engine keeps its journal while it writes (a link's target's
// folder). Asked with the process's effective rights, without writing
// anything.
bool ProjectFileWritable(const QString& path) {
  const QByteArray file = QFile::encodeName(path);
  const QString target = QFileInfo(path).canonicalFilePath();
  const QByteArray folder = QFile::encodeName(QFileInfo(target.isEmpty() ? path : target).absolutePath());
  return ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0 &&
         ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

enum class KeyedOpen { Failed, Missing, NotAFile, NotProject, Damaged, Interrupted, KeyingFailed, Open, OpenForReading };

KeyedOpen OpenKeyed(const QString& path) {
  yxDAODataBase& db = kv::TheDatabase();
  db.CreateEngine();
  const QString key = kv::DatabasePassword();
  const std::string keyText = key.toStdString();
  // Nothing is written before the file has shown itself a project file.
  bool interrupted = false;
  const kv::ProjectFileKind kind = kv::CheckProjectFile(path, keyText, db.BusyTimeout(), &interrupted);
  switch (kind) {
    case kv::ProjectFileKind::Missing:
      return KeyedOpen::Missing;
    case kv::ProjectFileKind::NotAFile:
      return KeyedOpen::NotAFile;
    case kv::ProjectFileKind::Unreadable:
      return KeyedOpen::Failed;
    case kv::ProjectFileKind::NotProject:
      return KeyedOpen::NotProject;
    case kv::ProjectFileKind::Damaged:
      return KeyedOpen::Damaged;
    case kv::ProjectFileKind::Keyed:
    case kv::ProjectFileKind::Plain:
      break;
  }
  // A file that cannot be written is opened for reading: a write refused
  // at once leaves every read working, where a write that fails for want
  // of its journal would not.
  const bool writable = ProjectFileWritable(path);
  // A write that died in the middle is rolled back before the file can be
  // read, which needs the file and its folder writable.
  if (interrupted && !writable) return KeyedOpen::Interrupted;
  if (writable) RemoveLockFile(path);
  if (kind == kv::ProjectFileKind::Plain) {
    if (!writable) return KeyedOpen::KeyingFailed;
    // A file without a key gets it now, while it is held exclusively, and
    // is opened again with it.
    if (db.Open(path, true, false, std::nullopt)) db.SetPassword(key);
    db.Close();
    if (!db.Open(path, false, false, key)) return KeyedOpen::KeyingFailed;
  } else if (!db.Open(path, false, !writable, key)) {
    return KeyedOpen::Failed;
  }
  kv::NoteKeyedProjectFile(path, keyText);
  return writable ? KeyedOpen::Open : KeyedOpen::OpenForReading;
}

}  // namespace

bool InitDatabaseEngine() {
  try {
    return kv::TheDatabase().CreateEngine();
  } catch (const std::exception&) {
    return false;
  }
}

bool ReleaseDatabaseEngine() {
  try {
    return kv::TheDatabase().ReleaseEngine();
  } catch (const std::exception&) {
    return false;
  }
}

bool CloseProjectDatabase() {
  // Rows kept from the file could never be valid again: their memory goes.
  kv::ForgetItemMovements();
  try {
    return kv::TheDatabase().Close();
  } catch (const std::exception&) {
    return false;
  }
}

bool OpenProjectDatabaseKeyed(const QString& path) {
  const KeyedOpen opened = OpenKeyed(path);
  return opened == KeyedOpen::Open || opened == KeyedOpen::OpenForReading;
}

bool ProjectVersionTableReadable() {
  try {
    yxDAORecordset rs;
    const bool read = kv::TheDatabase().OpenRecordset(QStringLiteral("SELECT * FROM VERSION"), rs);
    rs.Close();
    return read;
  } catch (const std::exception&) {
    return false;
  }
}

bool CompactProjectDatabase(const QString& symbol) {
  const kv::ProjectFolderLookup& lookup = FolderLookup();
  const QString folder = lookup ? lookup(symbol) : QString();
  if (folder.isEmpty()) return false;
  return kv::CompactProjectFolder(folder);
}

namespace kv {

ProjectFileOpen OpenProjectFile(const QString& path) {
  switch (OpenKeyed(path)) {
    case KeyedOpen::Failed:
      return ProjectFileOpen::Failed;
    case KeyedOpen::Missing:
      return ProjectFileOpen::Missing;
    case KeyedOpen::NotAFile:
      return ProjectFileOpen::NotAFile;
    case KeyedOpen::NotProject:
      return ProjectFileOpen::NotProject;
    case KeyedOpen::Damaged:
      return ProjectFileOpen::Damaged;
    case KeyedOpen::Interrupted:
      return ProjectFileOpen::Interrupted;
    case KeyedOpen::KeyingFailed:
      return ProjectFileOpen::KeyingFailed;
    case KeyedOpen::Open:
    case KeyedOpen::OpenForReading:
      break;
  }
  yxDAODataBase& db = TheDatabase();
  // After a run that did not end normally the file may be damaged: it is
  // checked before anything is written into it. Normal openings skip the
  // whole-file read.
  if (GetAbnormalEndFlag() && !db.CheckIntegrity()) return ProjectFileOpen::Damaged;
  const int version = ReadProjectSchemaVersion(db);
  // A file that cannot be written is read as it is, when its schema needs
  // no step.
  if (db.IsReadOnly())
    return version >= kProjectSchemaVersion ? ProjectFileOpen::ReadOnly : ProjectFileOpen::UpgradeFailed;
  // A file of a newer program is left exactly as it is.
  if (version > kProjectSchemaVersion) return ProjectFileOpen::Open;
  if (!UpgradeProjectSchema(db, version)) return ProjectFileOpen::UpgradeFailed;
  EnsureProjectIndexes(db);
  EnsureStoredTotalsRulesColumn(db);
  EnsureImportPatternReadingColumn(db);
  return ProjectFileOpen::Open;
}

bool CompactProjectFolder(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("kvpro.mdb"));
  yxDAODataBase& db = TheDatabase();
  bool ok = false;
  try {
    // Keyed first, so that a project created but never run compacts too.
    ok = OpenProjectDatabaseKeyed(path);
    db.Close();
    ok = ok && db.Compact(path, DatabasePassword());
  } catch (const std::exception&) {
    ok = false;
  }
  db.Close();
  return ok;
}

void SetProjectFolderLookup(ProjectFolderLookup lookup) { FolderLookup() = std::move(lookup); }

}  // namespace kv
