#pragma once

// Opening a project database for the windows: kv::OpenProjectFile
// (Kvdatabasedef.h), then what the user is told of a failure.

#include <QString>

#include "Kvdatabasedef.h"

// Opens the project file `path` (a kvpro.mdb) with the database password,
// brings its schema to the current version and leaves it open. False
// without a message for a missing file or one that opens neither with the
// password nor without one. A failed upgrade shows the upgrade-failure
// message and gives false with the file still open; the caller closes it.
// After a run that ended abnormally (INI_ERROR_END) the whole file is
// checked first: a damaged one shows the damage notice (DamagedProject.h)
// and gives false, the file open but refusing every write.
bool OpenProjectDatabase(const QString& path);
