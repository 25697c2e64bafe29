#pragma once

// Copying a project's data folder into a backup folder while the project may
// be in use. The database file is taken as one consistent state through the
// engine's online backup, in short steps that let other connections commit
// in between; every other entry is copied as it stands. Used by the
// launcher's backup and, compiled in from this same source, by the backup
// copier: C++ standard library, Qt Core and SQLCipher only.

#include <QString>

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
// as links. `destination` must be missing or an empty folder and must not
// lie inside `source`; missing parent folders are created. On failure the
// destination folder is removed again and the result is false.
bool CopyProjectFolder(const QString& source, const QString& destination,
                       const DatabaseCopySteps& steps = {});

}  // namespace kv
