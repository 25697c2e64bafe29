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

// Opens the project file `path` (a kvpro.mdb) with the database password,
// brings its schema to the current version and leaves it open. False
// without a message for a missing file or one that opens neither with the
// password nor without one. A failed upgrade shows the upgrade-failure
// message and gives false with the file still open; the caller closes it.
// After a run that ended abnormally (INI_ERROR_END) the whole file is
// checked first: a damaged one shows the damage notice (DamagedProject.h)
// and gives false, the file open but refusing every write.
bool OpenProjectDatabase(const QString& path);

// The opening part of OpenProjectDatabase without the upgrade: true when
// the file is open with the database password (an unprotected file is
// keyed first). For callers that only read or compact a file.
bool OpenProjectDatabaseKeyed(const QString& path);

// Closes the open database; nothing happens when none is open.
bool CloseProjectDatabase();

// Compacts the kvpro.mdb of the registered project `symbol` in place. False
// for an unregistered symbol, a missing file, or a file another copy holds.
bool CompactProjectDatabase(const QString& symbol);

namespace kv {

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
