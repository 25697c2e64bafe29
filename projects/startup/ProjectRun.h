#pragma once

// Running a project from the launcher: the folder checks, the automatic
// backup, the abnormal-end flag, the opening and the main window; and the
// check after every show of the launcher that offers the restore window
// after a run that did not end normally.

#include <QString>
#include <QStringList>

#include <functional>

#include "ProjectRecord.h"

class TManageForm;

// The launcher's run command (its "在庫管理実行" and a double click).
void RunProject(TManageForm& launcher);
// The checks 1 ms after each show of the launcher: automatic backups that
// did not complete, then the abnormal end.
void CheckFailedBackups(TManageForm& launcher);
void CheckAbnormalEnd(TManageForm& launcher);

// True when a file can be created in the backup root. The probe is a file
// of a fresh unique name, created exclusively and removed again; nothing
// else in the folder is touched.
bool CheckBackupFolderWritable();
// With INTERVALOFBACKUP 1, due only when the backup root holds no entry
// named "<today yyyymmdd><hhnnss>_<Symbol>" for exactly this symbol; with
// any other value always due.
bool IsBackupDue(const ProjectRecord& record);
// Starts the backup copier beside the program for the record's data folder
// into "<backup root>/<yyyymmddhhnnss>_<Symbol>"; not waited for. The copier
// leaves a trace of a backup that does not complete (kv::BackupRunMark), and
// a copier that cannot be started gets one here; CheckFailedBackups reports
// them.
void StartBackupTool(const ProjectRecord& record);

namespace kv {

// Starts a program detached with its argument list; false when it cannot
// be started. Replaceable for tests; an empty function restores the
// default. Returns the previous one.
using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
DetachedStarter SetBackupToolStarter(DetachedStarter starter);

// The copier's file: "Oxlund" in the program's folder.
QString BackupToolPath();

// Fills the launcher's run command and its after-show check.
void InstallLauncherRunHooks();

}  // namespace kv
