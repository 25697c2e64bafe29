#pragma once

// Checking, opening, upgrading, closing and compacting a project database
// on the program's one database object (kv::TheDatabase()). Every project
// file is keyed with the database password of the settings
// (kv::DatabasePassword()); a file that has no key yet gets it at its first
// open.

#include <QString>

#include <functional>

// Proves that the database engine with its encryption is there; false when
// it is not (or an error escapes).
bool InitDatabaseEngine();
// Closes an open database and releases the engine; false on an error.
bool ReleaseDatabaseEngine();

// The opening part of OpenProjectDatabase without the upgrade: true when
// the file is open with the database password (an unprotected project file
// is keyed first; a file that is no project database, or a damaged one,
// is not opened; one that cannot be written is open for reading). For
// callers that only read or compact a file.
bool OpenProjectDatabaseKeyed(const QString& path);

// Closes the open database; nothing happens when none is open.
bool CloseProjectDatabase();

// The table check of a file opened by OpenProjectDatabaseKeyed: its VERSION
// table can be read. False also when an error escapes.
bool ProjectVersionTableReadable();

// Compacts the kvpro.mdb of the registered project `symbol` in place. False
// for an unregistered symbol, a missing file, or a file another copy holds.
bool CompactProjectDatabase(const QString& symbol);

namespace kv {

// How kv::OpenProjectFile ended.
enum class ProjectFileOpen {
  Open,           // open, its schema current (or the file is of a newer program)
  ReadOnly,       // open for reading only: the file or its folder cannot be written; schema current
  Failed,         // keyed with another password, or not to be read (access, a lock)
  Missing,        // no file at the path (nothing there, or a link to nothing); not open
  NotAFile,       // a folder, a pipe or a device in the file's place; not open
  NotProject,     // no project database (empty, a database of other tables, other bytes); not open
  KeyingFailed,   // it opened without a key but could not be given one (or cannot be written)
  Damaged,        // damaged: not open when its first page, schema or length is wrong;
                  // open, refusing every write, when the whole-file check found it
  Interrupted,    // a write died in the middle and cannot be rolled back: the file or its
                  // folder cannot be written; not open, the file and its journal as found
  UpgradeFailed,  // the schema upgrade could not write it (or it cannot be written); open
};

// Opens the project file `path` (a kvpro.mdb) with the database password,
// brings its schema to the current version and leaves it open; shows
// nothing (the windows' OpenProjectDatabase, ProjectDatabaseOpen.h, tells
// the user). Before anything is written the file must show itself a
// project database (ProjectFileCheck.h): a file that is none, or is
// damaged, is left exactly as it is. After a run that ended abnormally
// (INI_ERROR_END) the whole file is checked too. A file that cannot be
// written (the file, or its folder where the journal goes) is opened for
// reading: every write is refused at once and every read keeps working
// (ReadOnly); one that would need a schema step cannot be opened so
// (UpgradeFailed). On UpgradeFailed, and on Damaged by the whole-file
// check, the file stays open and the caller closes it.
ProjectFileOpen OpenProjectFile(const QString& path);

// The message shown when the schema upgrade cannot write the file.
inline constexpr const char* kUpgradeFailedMessage =
    "案件データのバージョンアップに失敗しました。\n案件データベースファイルへの書き込みが許可されていません。";

// Compacts the kvpro.mdb in `folder` in place (nothing else is open on the
// database object afterwards). True on success.
bool CompactProjectFolder(const QString& folder);

// The data folder of a registered project, empty for an unknown symbol. The
// project store registers its lookup at start-up; until then every symbol
// counts as unknown.
using ProjectFolderLookup = std::function<QString(const QString& symbol)>;
void SetProjectFolderLookup(ProjectFolderLookup lookup);

}  // namespace kv
