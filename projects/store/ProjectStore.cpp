/*
 * Keeps the list of projects in the settings and prepares their folders. Each project is one key
 * derived from its symbol; ReadRecord turns a key into a ProjectRecord, while WriteRegistration
 * and SaveProjectRecord write one back in the same text formats. Registering a new project runs
 * its checks first, copies the template next and writes the key last. The other functions judge
 * folders, backup age and the backup root, which is read from the settings at each call. The
 * template folder and the clock can be replaced for the whole process.
 */
#include "ProjectStore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "FolderFiles.h"
#include "FolderTreeOps.h"
#include "ProjectBackup.h"
#include "ProjectFolderBackup.h"
#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SystemProbes.h"

namespace {

const QString kName = QStringLiteral("NAME");
const QString kDir = QStringLiteral("DIR");
const QString kFolderSet = QStringLiteral("SELECT_FOLDERSET");
const QString kFolder = QStringLiteral("SELECT_FOLDER");
const QString kGoodsTurn = QStringLiteral("SELECT_GOODSTURN");
const QString kBackupTime = QStringLiteral("LAST_BKTIME");
const QString kInUse = QStringLiteral("使用案件");
const QString kStandard = QStringLiteral("STANDARD");
const QString kBackupDir = QStringLiteral("MANAGE_BACKUPDIR");

// Empty means the default, "ORG" in the program's folder.
QString g_templateFolder;
kv::DayCountClock g_clock;

// Whether a key below "Items" already stands for this symbol in any letter
// case.
bool IsRegisteredAnyCase(const QString& symbol) {
  const KVRegItems items;
  QStringList keys;
  items.ReadSections(keys);
  const QString key = kv::ProjectKeyName(symbol);
  for (const QString& k : keys)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return true;
  return false;
}

ProjectRecord ReadRecord(const KVRegItems& items, const QString& key) {
  ProjectRecord r;
  r.Symbol = kv::ProjectSymbolOfKey(key);
  r.Name = items.ReadString(key, kName, QString());
  r.Dir = items.ReadString(key, kDir, QString());
  r.SelectFolderSet = items.ReadString(key, kFolderSet, QStringLiteral("STANDARD"));
  // A missing value and an empty one mean different things: missing gives 0, empty gives
  // kUnsetInt. ReadString with a default could not tell them apart, hence the test for existence.
  if (items.ValueExists(key, kFolder)) {
    const QString text = items.ReadString(key, kFolder, QString());
    r.SelectFolder = kv::ParseSelectFolder(&text);
  } else {
    r.SelectFolder = kv::ParseSelectFolder(nullptr);
  }
  r.SelectGoodsTurn = items.ReadString(key, kGoodsTurn, QString());
  r.LastBackupTime = kv::ParseBackupTime(items.ReadString(key, kBackupTime, QString()));
  return r;
}

// Gives -1 for a character that is no hexadecimal digit.
int HexDigit(QChar ch) {
  const char16_t c = ch.unicode();
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool IsValidName(const QString& name) { return name.size() <= kv::kMaxProjectNameLength; }

// True when `path` is `top` or lies below it.
bool IsAtOrBelow(const QString& path, const QString& top) {
  // The root needs its own case, since appending a slash to it would give "//", which no clean
  // path below it starts with. For other folders the added slash keeps "/usr2" from counting as
  // below "/usr".
  if (top == QLatin1String("/")) return true;
  return path == top || path.startsWith(top + u'/');
}

// Folders of the operating system and of the program itself, where no
// project may live. `path` is absolute and clean.
bool IsSystemPath(const QString& path) {
  // Upper case makes the drive and folder names below match in any letter case; the Unix paths
  // further down are compared as they stand.
  const QString upper = path.toUpper();
  // Windows drives mounted into the file system.
  if (upper.contains(QLatin1String("C:\\WINDOWS")) || upper.contains(QLatin1String("C:/WINDOWS")) ||
      upper.contains(QLatin1String("PROGRAM FILES")))
    return true;
  if (path == QLatin1String("/")) return true;
  static const char* const kSystemTops[] = {"/bin", "/boot", "/dev",  "/etc", "/proc",
                                            "/sbin", "/sys", "/usr", "/var"};
  for (const char* top : kSystemTops)
    if (IsAtOrBelow(path, QLatin1String(top))) return true;
  // Section 0 is the empty text before the leading slash, so section 1 is the top folder:
  // "/lib64/x" gives "lib64".
  const QString first = path.section(u'/', 1, 1);
  if (first.startsWith(QLatin1String("lib"))) return true;  // /lib, /lib64, /libx32 ...
  if (path.startsWith(QLatin1String("/run/")) &&
      !path.startsWith(QLatin1String("/run/user/")) && !path.startsWith(QLatin1String("/run/media/")))
    return true;
  const QString program = QDir::cleanPath(GetProgramFolder());
  if (!program.isEmpty() && program != QLatin1String("/") && path.startsWith(program + u'/')) return true;
  return false;
}

// The three selection values are separate parameters because RegisterExistingProject stores fixed
// ones in place of the record's. The writes form one batch, ended by Commit.
bool WriteRegistration(const ProjectRecord& r, const QString& folderSet, std::int32_t folder,
                       const QString& goodsTurn) {
  kv::SettingsBatch batch;
  KVRegItems items;
  const QString key = kv::ProjectKeyName(r.Symbol);
  items.WriteString(key, kName, r.Name);
  items.WriteString(key, kDir, r.Dir);
  items.WriteString(key, kFolderSet, folderSet);
  items.WriteString(key, kFolder, kv::FormatSelectFolder(folder));
  items.WriteString(key, kGoodsTurn, goodsTurn);
  items.WriteString(key, kBackupTime, kv::FormatBackupTime(r.LastBackupTime));
  batch.Commit();
  return true;
}

}  // namespace

namespace kv {

// Allows only ASCII letters, digits, "-" and "_". The symbol becomes part of a settings key and of
// backup folder names, so a separator or a blank must not get in.
bool IsValidProjectSymbol(const QString& symbol) {
  if (symbol.isEmpty() || symbol.size() > kMaxProjectSymbolLength) return false;
  for (const QChar ch : symbol) {
    const char16_t c = ch.unicode();
    const bool ok = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                    c == u'-' || c == u'_';
    if (!ok) return false;
  }
  return true;
}

// Undoes the two escapes of a key name in a single pass: "%25" gives "%" and "%5C" gives a
// backslash. Decoded text is not looked at again, so "%255C" becomes "%5C" and not a backslash.
// Any other "%", or one with fewer than two characters after it, is copied as it is.
QString ProjectSymbolOfKey(const QString& keyName) {
  QString symbol;
  symbol.reserve(keyName.size());
  for (qsizetype i = 0; i < keyName.size(); ++i) {
    if (keyName.at(i) == u'%' && i + 2 < keyName.size()) {
      const QStringView code = QStringView(keyName).mid(i + 1, 2);
      if (code.compare(QLatin1String("25"), Qt::CaseInsensitive) == 0) {
        symbol += u'%';
        i += 2;
        continue;
      }
      if (code.compare(QLatin1String("5C"), Qt::CaseInsensitive) == 0) {
        symbol += u'\\';
        i += 2;
        continue;
      }
    }
    symbol += keyName.at(i);
  }
  return symbol;
}

// The unset value is stored as empty text, which ParseSelectFolder reads back as unset.
QString FormatSelectFolder(std::int32_t folder) {
  if (IsUnsetInt(folder)) return QString();
  return QString::number(folder);
}

// A null pointer stands for a missing value and gives 0; empty text, more than 32 characters or a
// stray character gives kUnsetInt. Commas are dropped, so "1,234" gives 1234, and a minus counts
// only in first place.
std::int32_t ParseSelectFolder(const QString* text) {
  if (!text) return 0;
  if (text->isEmpty()) return kUnsetInt;
  if (text->size() > 32) return kUnsetInt;
  QString digits;
  for (const QChar ch : *text)
    if (ch != u',') digits += ch;
  bool negative = false;
  std::uint64_t value = 0;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    const char16_t c = digits.at(i).unicode();
    if (c == u'-' && i == 0) {
      negative = true;
    } else if (c >= u'0' && c <= u'9') {
      value = value * 10 + (c - u'0');  // wraps like the integer it becomes
    } else {
      return kUnsetInt;
    }
  }
  // Only the low 32 bits are kept. For "-5", 0 - 5 wraps to a value whose low half is 0xFFFFFFFB,
  // which is -5 as a signed number; "4294967297" gives 1.
  const std::uint32_t low = static_cast<std::uint32_t>(negative ? (0 - value) : value);
  return static_cast<std::int32_t>(low);
}

// Writes the eight bytes of the double as 16 upper-case hexadecimal digits, lowest byte first, so
// the exact value survives the round trip. 1.0, for example, becomes "000000000000F03F".
QString FormatBackupTime(double time) {
  unsigned char bytes[sizeof(double)];
  std::memcpy(bytes, &time, sizeof bytes);  // little-endian on every supported machine
  QString text;
  for (const unsigned char b : bytes) text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
  return text;
}

// The reverse of FormatBackupTime. Text of any length but 16 gives 0.0, a pair with a bad digit
// counts as a zero byte, and an infinity or NaN becomes 0.0, so callers get a finite number.
double ParseBackupTime(const QString& text) {
  if (text.size() != 16) return 0.0;
  unsigned char bytes[sizeof(double)] = {};
  for (int i = 0; i < 8; ++i) {
    const int high = HexDigit(text.at(i * 2));
    const int low = HexDigit(text.at(i * 2 + 1));
    bytes[i] = static_cast<unsigned char>(high < 0 || low < 0 ? 0 : high * 16 + low);
  }
  double value = 0.0;
  std::memcpy(&value, bytes, sizeof value);
  return std::isfinite(value) ? value : 0.0;
}

// Counts days from 30 December 1899 in local time, with the time of day as the fraction: noon on 1
// January 1900 is 2.5.
double DateTimeToDayCount(const QDateTime& time) {
  static const QDate base(1899, 12, 30);
  const QDateTime local = time.toLocalTime();
  return static_cast<double>(base.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime DayCountToDateTime(double days) {
  static const QDate base(1899, 12, 30);
  // Rejects values that could not be turned into a sensible date; the caller gets an invalid
  // QDateTime.
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return QDateTime();
  const double whole = std::trunc(days);
  // The fraction runs forward from midnight even for negative counts: -1.25 is 06:00 on 29
  // December 1899.
  const double fraction = std::fabs(days - whole);
  const QDate date = base.addDays(static_cast<qint64>(whole));
  // The cap of one millisecond before midnight matters when the fraction rounds up to a full day,
  // since 86400000 would make an invalid QTime.
  const int ms = static_cast<int>(std::min(86399999.0, std::round(fraction * 86400000.0)));
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(ms));
}

DayCountClock SetDayCountClock(DayCountClock clock) {
  DayCountClock previous = std::move(g_clock);
  g_clock = std::move(clock);
  return previous;
}

double NowDayCount() { return g_clock ? g_clock() : DateTimeToDayCount(QDateTime::currentDateTime()); }

// Compares whole calendar days, not elapsed hours: a backup at 100.9 seen at 103.1 is 3 days old,
// though only 2.2 days have passed. Ages 0 to 2 give 0, 3 and 4 give 1, older ones give 3, and so
// does a backup dated after today.
int BackupAgeClassAt(double lastBackupTime, double now) {
  const double d = std::trunc(now) - std::trunc(lastBackupTime);
  if (d < 0) return 3;
  if (d <= 2) return 0;
  if (d <= 4) return 1;
  return 3;
}

// A time in the future or 366 or more days back is shown as unknown. This also covers 0.0, the
// value ParseBackupTime gives for missing or unreadable text, under any present-day clock.
QString LastBackupText(double lastBackupTime, double now) {
  if (lastBackupTime > now || std::trunc(now) - std::trunc(lastBackupTime) >= 366)
    return QStringLiteral("不明");
  return DayCountToDateTime(lastBackupTime).date().toString(QStringLiteral("yyyy/MM/dd"));
}

QString DefaultProjectFolder() {
  const QString documents = GetMyDocumentsPath();
  if (!documents.isEmpty() && QFileInfo(documents).isDir()) return QDir::cleanPath(documents);
  return QDir::homePath();
}

QString ProjectTemplateFolder() {
  if (!g_templateFolder.isEmpty()) return g_templateFolder;
  return GetProgramFolder() + QStringLiteral("/ORG");
}

void SetProjectTemplateFolder(const QString& folder) { g_templateFolder = folder; }

}  // namespace kv

bool LoadProjectList(std::vector<ProjectRecord>& list) {
  list.clear();
  const KVRegItems items;
  QStringList keys;
  items.ReadSections(keys);
  // The list keeps the order in which ReadSections returns the keys.
  for (const QString& key : keys) list.push_back(ReadRecord(items, key));
  return true;
}

// The symbol must match in letter case here, unlike in the check for duplicates at registration.
// When nothing matches, out is left untouched.
bool FindProject(const QString& symbol, ProjectRecord& out) {
  std::vector<ProjectRecord> list;
  LoadProjectList(list);
  for (const ProjectRecord& r : list) {
    if (r.Symbol == symbol) {
      out = r;
      return true;
    }
  }
  return false;
}

bool LoadProjectInUse(ProjectRecord& record) {
  const QString symbol = ReadSystemSetting(kInUse, QString());
  return FindProject(symbol, record);
}

// CurrentProject is read again from the settings, so it changes only if the symbol is registered.
void SetProjectInUse(const QString& symbol) {
  WriteSystemSetting(kInUse, symbol);
  LoadProjectInUse(CurrentProject);
}

// Returns 0 for a usable folder, 1 for a path that is relative, too long, missing or no folder, 2
// for a system location and 3 for a refused attribute. The system check comes before mkdir, so
// nothing is created in such a place.
int ValidateProjectFolder(const QString& path, bool create) {
  if (path.isEmpty() || path.size() > PATH_MAX || !QDir::isAbsolutePath(path)) return 1;
  const QString clean = QDir::cleanPath(path);
  if (IsSystemPath(clean)) return 2;

  bool created = false;
  const QFileInfo before(clean);
  // A link whose target is missing does not "exist" but is still a link. It is not created over,
  // and the folder check below turns it down with 1.
  if (!before.exists() && !before.isSymLink()) {
    if (!create) return 1;
    // Makes one level only; the parent must already be there.
    if (!QDir().mkdir(clean) || !QFileInfo::exists(clean)) return 1;
    created = true;
  }
  // Takes back the folder made by this call when a later check refuses it. A folder that was there
  // before is left alone, and rmdir removes only an empty one.
  const auto removeCreated = [&] {
    if (created) QDir().rmdir(clean);
  };

  const QFileInfo info(clean);
  if (!info.exists() || !info.isDir()) {
    removeCreated();
    return 1;
  }

  FolderItemDetails details;
  details.Read(clean);
  const QString attributes = details.GetDetail(QStringLiteral("属性")).toUpper();
  if (attributes.contains(u'L') || attributes.contains(u'P')) {
    removeCreated();
    return 3;
  }
  return 0;
}

// Every refusal that can be known beforehand comes before the copy, and the key is written after
// it. A failed copy therefore never leaves a registered project without its files.
bool RegisterProject(const ProjectRecord& record) {
  if (!kv::IsValidProjectSymbol(record.Symbol) || !IsValidName(record.Name)) return false;
  if (IsRegisteredAnyCase(record.Symbol)) return false;
  const QString source = kv::ProjectTemplateFolder();
  if (!QFileInfo(source).isDir()) return false;
  if (record.Dir.isEmpty() || !QDir::isAbsolutePath(record.Dir)) return false;
  if (kv::IsInBackupRoot(record.Dir)) return false;
  // Never lay the empty template over a project that is already there.
  const QString database = QDir(record.Dir).filePath(QString::fromLatin1(kv::kProjectDatabaseName));
  if (QFileInfo(database).exists() || QFileInfo(database).isSymLink()) return false;
  FolderTreeOps ops;
  if (!ops.CopyTree(source, record.Dir)) return false;
  return WriteRegistration(record, record.SelectFolderSet, record.SelectFolder, record.SelectGoodsTurn);
}

// Takes in a folder that already has its data: nothing is copied, and the selections start at
// "STANDARD", unset and empty whatever the record holds. Its last backup time is kept.
bool RegisterExistingProject(const ProjectRecord& record) {
  if (!kv::IsValidProjectSymbol(record.Symbol) || !IsValidName(record.Name)) return false;
  if (IsRegisteredAnyCase(record.Symbol)) return false;
  if (kv::IsInBackupRoot(record.Dir)) return false;
  return WriteRegistration(record, QStringLiteral("STANDARD"), kv::kUnsetInt, QString());
}

// An empty or unregistered symbol is refused before anything is deleted. The folder goes only when
// asked for, and an empty Dir skips that step.
bool UnregisterProject(const ProjectRecord& record, bool deleteFolder) {
  if (record.Symbol.isEmpty() || !IsRegisteredAnyCase(record.Symbol)) return false;
  if (deleteFolder && !record.Dir.isEmpty()) {
    const QFileInfo dir(record.Dir);
    if (dir.exists() || dir.isSymLink()) {
      FolderTreeOps ops;
      ops.DeleteTree(record.Dir);
    }
  }
  KVRegItems items;
  items.EraseSection(kv::ProjectKeyName(record.Symbol));
  return true;
}

// DIR is not among the values written, so saving a record with a changed folder does not move the
// project.
bool SaveProjectRecord(const ProjectRecord& record) {
  if (record.Symbol.isEmpty() || !IsValidName(record.Name)) return false;
  kv::SettingsBatch batch;
  KVRegItems items;
  const QString key = kv::ProjectKeyName(record.Symbol);
  items.WriteString(key, kName, record.Name);
  items.WriteString(key, kFolderSet, record.SelectFolderSet);
  items.WriteString(key, kFolder, kv::FormatSelectFolder(record.SelectFolder));
  items.WriteString(key, kGoodsTurn, record.SelectGoodsTurn);
  items.WriteString(key, kBackupTime, kv::FormatBackupTime(record.LastBackupTime));
  batch.Commit();
  return true;
}

bool BackupProjectFolder(const QString& symbol, const QString& sourceFolder, const QString& destFolder) {
  return kv::BackupProjectData(symbol, sourceFolder, destFolder);
}

QString GetBackupRoot() {
  const QString root = kv::ConfiguredBackupRoot();
  const KVRegIni ini;
  // Only the default folder is created here. A configured one that is missing, perhaps an
  // unmounted drive, is returned as it stands.
  if (!ini.ValueExists(kStandard, kBackupDir) && !QFileInfo::exists(root)) QDir().mkpath(root);
  return root;
}

// Reads the setting without creating anything, so checks such as IsInBackupRoot leave the disk
// alone. A stored empty value counts as configured and is returned empty.
QString kv::ConfiguredBackupRoot() {
  const KVRegIni ini;
  if (ini.ValueExists(kStandard, kBackupDir)) return ini.ReadString(kStandard, kBackupDir, QString());
  return QDir::homePath() + QStringLiteral("/kv_backup");
}

// Links are resolved first, so a project reached through a link is judged by its real place.
// weakly_canonical also accepts paths whose last parts do not exist yet. Empty or relative paths
// and resolving errors give false.
bool kv::IsSameOrInsideFolder(const QString& folder, const QString& outer) {
  namespace fs = std::filesystem;
  if (folder.isEmpty() || outer.isEmpty() || !QDir::isAbsolutePath(folder) || !QDir::isAbsolutePath(outer))
    return false;
  std::error_code ec;
  const fs::path inner = fs::weakly_canonical(fs::path(QFile::encodeName(folder).toStdString()), ec);
  if (ec) return false;
  const fs::path container = fs::weakly_canonical(fs::path(QFile::encodeName(outer).toStdString()), ec);
  if (ec) return false;
  // Walks both paths part by part, so "/data/kv2" is not taken as inside "/data/kv". For "/a/b/c"
  // in "/a/b" the parts "/", "a" and "b" agree and the rest is ignored; if the inner path ends
  // first, it lies outside.
  auto i = inner.begin();
  for (auto o = container.begin(); o != container.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

bool kv::IsInBackupRoot(const QString& folder) { return IsSameOrInsideFolder(folder, ConfiguredBackupRoot()); }

// Searches the opposite way from IsInBackupRoot: it finds the first registered project whose
// folder is root or lies below it.
bool kv::FindProjectInFolder(const QString& root, ProjectRecord& found) {
  std::vector<ProjectRecord> list;
  LoadProjectList(list);
  for (const ProjectRecord& r : list) {
    if (IsSameOrInsideFolder(r.Dir, root)) {
      found = r;
      return true;
    }
  }
  return false;
}

void SetBackupRoot(const QString& path) {
  KVRegIni ini;
  ini.WriteString(kStandard, kBackupDir, path);
}

int BackupAgeClass(double lastBackupTime) { return kv::BackupAgeClassAt(lastBackupTime, kv::NowDayCount()); }

// True for paths written in network form and for folders on a network file system, whatever their
// path looks like.
bool IsUncPath(const ProjectRecord& record) {
  const QString& dir = record.Dir;
  if (dir.size() <= 1) return false;
  if (dir.startsWith(QLatin1String("//")) || dir.startsWith(QLatin1String("\\\\"))) return true;
  if (!QDir::isAbsolutePath(dir)) return false;
  const QFileInfo info(dir);
  QString where = info.canonicalFilePath();
  // canonicalFilePath is empty for a folder that does not exist; the cleaned path is then used to
  // look up the mount.
  if (where.isEmpty()) where = QDir::cleanPath(dir);
  const QString type = kv::FileSystemTypeAt(where, kv::MountInfoText());
  static const char* const kNetworkTypes[] = {"nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "fuse.gvfsd-fuse"};
  for (const char* t : kNetworkTypes)
    if (type == QLatin1String(t)) return true;
  return false;
}

QString GetMyDocumentsPath() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
