#pragma once

// Copying a project's data folder into a backup folder while the project may
// be in use. The database file is taken as one consistent state through the
// engine's online backup, in short steps that let other connections commit
// in between; every other entry is copied as it stands. Used by the
// launcher's backup and, compiled in from this same source, by the backup
// copier: C++ standard library, Qt Core and SQLCipher only.

#include <QString>
#include <QStringList>

#include <functional>
#include <string>

struct sqlite3;

namespace kv {

// The project database's file name inside a data folder.
inline constexpr char kProjectDatabaseName[] = "kvpro.mdb";

// True for the name of a backup folder: fourteen decimal digits (the moment
// of the backup, "yyyymmddhhnnss"), then "_" and the project symbol.
bool IsBackupFolderName(const QString& name);


// How a database copy proceeds: pages copied per step, and what happens
// between two steps while no lock is held (empty: a short sleep).
struct DatabaseCopySteps {
  int pagesPerStep = 256;
  std::function<void()> pause;
};

// Writes a copy of the database `source` as it stood at one commit into the
// new file `destination` (which must not exist), with the same key and cipher
// parameters. A file that is not keyed yet is copied as a plain file. On
// failure nothing is left at `destination`.
bool SnapshotDatabaseFile(const QString& source, const QString& destination,
                          const std::string& password, const DatabaseCopySteps& steps = {});

// Copies the data folder `source` so that `destination` becomes its copy.
// "kvpro.mdb" is written through SnapshotDatabaseFile with the project
// password from the settings (DatabasePassword()); its rollback journal is
// left behind; every other file, folder and link is copied as it is, links
// as links; pipes, sockets and devices hold no data and are left out. `destination` must be missing or an empty folder and must not
// lie inside `source`; missing parent folders are created. On failure the
// destination folder is removed again and the result is false.
bool CopyProjectFolder(const QString& source, const QString& destination,
                       const DatabaseCopySteps& steps = {});

// The trace of an automatic backup, so that the launcher learns of one that
// did not complete: the file ".<backup folder name>.unfinished" beside the
// backup folder, made before the copy starts and removed once the backup is
// complete. The copier holds a lock on it as long as it runs, so a trace that
// nobody holds belongs to a backup that failed or was ended from outside.
// A backup root that takes no file gets no trace: it goes beside the
// settings file instead (the folder of SettingsFilePath(), which the user
// can always write), holding the backup folder's path. A trace whose folder
// takes no change by the time the backup is complete says so inside.
class BackupRunMark {
 public:
  BackupRunMark() = default;
  ~BackupRunMark();
  BackupRunMark(const BackupRunMark&) = delete;
  BackupRunMark& operator=(const BackupRunMark&) = delete;

  // Leaves the trace for the backup folder `destination` (an absolute path)
  // and takes its lock. False when it can be made neither in the backup root
  // nor beside the settings file; the backup goes on without it.
  bool Begin(const QString& destination);
  // The backup is complete: the trace goes.
  void Complete();

 private:
  int fd_ = -1;
  QString path_;
};

// The name of the trace of a backup folder name, and back (empty when the
// name is no trace).
QString UnfinishedMarkName(const QString& backupFolderName);
QString BackupFolderOfMark(const QString& markName);

// Leaves the trace of a backup that could not even be started (beside the
// settings file when the backup root takes none).
bool MarkBackupUnfinished(const QString& destination);

// The backups that ended without completing, newest name first, as backup
// folder paths: those traced in `root` and those traced beside the settings
// file. Each trace found is removed, together with what an ended copier
// left of its backup folder; a copier still running keeps its trace and is
// not reported.
QStringList TakeUnfinishedBackups(const QString& root);

}  // namespace kv
