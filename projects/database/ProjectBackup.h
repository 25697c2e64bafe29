#pragma once

// The launcher's backup of one project: its data folder and its settings.

#include <QString>

namespace kv {

// Copies the data folder `dataFolder` of project `symbol` into
// `backupFolder` (missing or an empty folder) with CopyProjectFolder, then
// writes the project's settings into "item.dat" there. When either fails,
// the backup folder is removed again and the result is false.
bool BackupProjectData(const QString& symbol, const QString& dataFolder, const QString& backupFolder);

}  // namespace kv
