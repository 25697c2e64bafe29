#pragma once

// Opening a project database for the windows: kv::OpenProjectFile
// (Kvdatabasedef.h), then what the user is told of a failure.

#include <QString>

#include "Kvdatabasedef.h"

// Opens the project file `path` (a kvpro.mdb) with the database password,
// brings its schema to the current version and leaves it open; a file that
// cannot be written is open for reading (yxDAODataBase::IsReadOnly), and
// the caller tells the user. False without a message for a file keyed with
// another password or one that cannot be read. A failed upgrade shows the
// upgrade-failure message and gives false with the file still open; the
// caller closes it. A missing file, something other than a file in its
// place, a file that is no project database, and a damaged one get their
// notice with the restore window (DamagedProject.h) and false; a file whose
// last write died in the middle and that cannot be written gets its notice
// (the folder must be writable for the write to be rolled back) and false;
// `noticeShown` then says so, and the caller adds no message of its own. A damaged file is
// found at once when its first page, schema or length is wrong, and by the
// whole-file check after a run that ended abnormally (INI_ERROR_END); then
// it stays open, refusing every write.
bool OpenProjectDatabase(const QString& path, bool* noticeShown = nullptr);

// The same for a file the program has just made from the template (the
// free-edition import): a refused file gets no notice and no restore
// window; the caller tells of the failure in its own words.
bool OpenNewProjectDatabase(const QString& path);
