#pragma once

// Turning the result of a project-folder check into a message.

#include <QString>

// True for code 0 (ValidateProjectFolder: usable). Otherwise shows why the
// folder cannot serve (2 a system folder, 3 online storage, anything else
// not an existing folder), opens the folder in the file manager for 2 and
// 3, and gives false.
bool CheckFolderUsable(const QString& folder, int code);

// True when the data folder of a project lies outside the backup root;
// otherwise tells that project data cannot be kept there and gives false.
bool CheckOutsideBackupRoot(const QString& folder);

// True when no registered project keeps its data in `root` or below it;
// otherwise tells which one does and gives false.
bool CheckBackupRootHoldsNoProject(const QString& root);

namespace kv {

// Opens the folder in the desktop's file manager (the folder is passed as
// one local-file address). False when it does not exist or nothing opened it.
bool OpenFolderInFileManager(const QString& folder);

}  // namespace kv
