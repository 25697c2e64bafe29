#pragma once

// The register of stock projects: one key below "Items" per project, named
// by kv::ProjectKeyName(symbol), holding NAME, DIR, SELECT_FOLDERSET,
// SELECT_FOLDER, SELECT_GOODSTURN and LAST_BKTIME beside the project's other
// settings. A project is registered exactly when its key exists. The symbol
// of the project in use is SYSTEM_SETTING 使用案件; the backup root is
// STANDARD MANAGE_BACKUPDIR.
//
// Symbols: 1 to 32 letters, digits, '-' and '_'. Register, register-existing
// and unregister compare symbols without regard to letter case, find and
// the project in use compare them exactly. Names: at most 64 characters.
//
// Settings-file errors (SettingsError) are not caught here; they reach the
// caller.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "ProjectRecord.h"

// Every registered project, in the register's order (symbols sorted without
// regard to case). Always true.
bool LoadProjectList(std::vector<ProjectRecord>& list);

// The project with exactly this symbol; false, and `out` untouched, when
// there is none.
bool FindProject(const QString& symbol, ProjectRecord& out);

// The project named by 使用案件; false, and `record` untouched, when that
// symbol is not registered.
bool LoadProjectInUse(ProjectRecord& record);

// Makes the project the one in use and loads it into CurrentProject.
void SetProjectInUse(const QString& symbol);

// Whether a folder may hold a project: 0 usable, 1 not an existing folder
// (also: empty, relative or longer than PATH_MAX), 2 a system folder,
// 3 a folder that is a symbolic link or lies on online storage. With
// `create` a missing folder whose parent exists is created (one level); it
// stays only when the result is 0.
int ValidateProjectFolder(const QString& path, bool create);

// Registers a new project: copies the template folder (ORG beside the
// program) into record.Dir and writes the six values. False, with nothing
// written, for an invalid symbol or name, a symbol registered in any letter
// case, a missing template, a Dir that already holds kvpro.mdb or lies in the
// backup root (kv::IsInBackupRoot), or a failed copy (what was copied
// stays).
bool RegisterProject(const ProjectRecord& record);

// Registers an existing data folder under a new symbol: folder set
// "STANDARD", no folder, no item number, the record's last backup time.
// Nothing is copied. False for an invalid or already registered symbol, an
// invalid name or a data folder in the backup root.
bool RegisterExistingProject(const ProjectRecord& record);

// Removes the project's key with everything below it; with deleteFolder its
// data folder too (a symbolic link is removed as a link, never followed).
// False, with nothing deleted, when the symbol is not registered.
bool UnregisterProject(const ProjectRecord& record, bool deleteFolder);

// Writes NAME, SELECT_FOLDERSET, SELECT_FOLDER, SELECT_GOODSTURN and
// LAST_BKTIME (never DIR), creating the key when missing. False for an empty
// symbol or a name over 64 characters.
bool SaveProjectRecord(const ProjectRecord& record);

// Copies a project's data folder and its settings ("item.dat") into a backup
// folder; on failure nothing of the backup stays. True on success.
bool BackupProjectFolder(const QString& symbol, const QString& sourceFolder, const QString& destFolder);

// STANDARD MANAGE_BACKUPDIR. While it is not set, "<home>/kv_backup", which
// is created when it does not exist yet.
QString GetBackupRoot();
void SetBackupRoot(const QString& path);

// Colour class of a last-backup time in the project list: 0 up to two whole
// days old, 1 three or four, 3 five or more, in the future or never.
int BackupAgeClass(double lastBackupTime);

// True for a data folder given as a network path ("//host/..." or
// "\\host\...") or lying on a network file system.
bool IsUncPath(const ProjectRecord& record);

// The user's Documents folder; empty when the desktop cannot tell.
QString GetMyDocumentsPath();

namespace kv {

inline constexpr int kMaxProjectSymbolLength = 32;
inline constexpr int kMaxProjectNameLength = 64;

// 1 to 32 characters, each an ASCII letter, digit, '-' or '_'.
bool IsValidProjectSymbol(const QString& symbol);

// The symbol a key name below "Items" stands for (ProjectKeyName undone).
QString ProjectSymbolOfKey(const QString& keyName);

// SELECT_FOLDER: "%ld", empty for the unset marker.
QString FormatSelectFolder(std::int32_t folder);
// `text` null for a missing value (0); empty gives the unset marker; up to
// 32 characters of digits (commas skipped, '-' only first) the integer;
// anything else the unset marker.
std::int32_t ParseSelectFolder(const QString* text);

// LAST_BKTIME: the 8 bytes of the double, lowest first, "%02X" each.
QString FormatBackupTime(double time);
// Exactly 16 characters: the bytes back (a pair that is not hexadecimal
// gives 0); anything else 0.0. A value that is not a finite number reads
// as 0.0 (never backed up).
double ParseBackupTime(const QString& text);

// Day counts: days since 1899-12-30 00:00 local time, with the time of day
// as fraction.
double DateTimeToDayCount(const QDateTime& time);
QDateTime DayCountToDateTime(double days);

// The present time as a day count. Replaceable for tests; an empty function
// restores the clock. Returns the previous one.
using DayCountClock = std::function<double()>;
DayCountClock SetDayCountClock(DayCountClock clock);
double NowDayCount();

// The backup root as GetBackupRoot gives it, but never creating the default
// folder.
QString ConfiguredBackupRoot();

// True when `folder` is `outer` or lies below it, both resolved through the
// links of the parts of their paths that exist. Empty or relative paths are
// never inside anything.
bool IsSameOrInsideFolder(const QString& folder, const QString& outer);

// True when `folder` is the backup root or lies inside it: a project's data
// folder there would be counted among the backups and pruned with them.
bool IsInBackupRoot(const QString& folder);

// The first registered project (in the register's order) whose data folder
// is `root` or lies inside it; false when there is none.
bool FindProjectInFolder(const QString& root, ProjectRecord& found);

// BackupAgeClass against a given present.
int BackupAgeClassAt(double lastBackupTime, double now);

// The text of the last-backup column: "不明" for a time after `now` or one
// 366 or more whole days old, otherwise its date "yyyy/mm/dd".
QString LastBackupText(double lastBackupTime, double now);

// The folder a new project's data folder is proposed in: the user's
// Documents folder, or the home folder when there is no Documents folder.
QString DefaultProjectFolder();

// The template folder of new projects: "ORG" in the program's folder, unless
// redirected (tests). An empty path restores the default.
QString ProjectTemplateFolder();
void SetProjectTemplateFolder(const QString& folder);

}  // namespace kv
