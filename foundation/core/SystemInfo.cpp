/*
 * Names the system and the program version, works out the memory load, keeps a session log in the
 * temporary folder and passes mails to SendMailTo. SessionLogPath ties the log functions together:
 * CreateSessionLogPath sets it, and while it is empty nothing is appended, read or deleted.
 * Deleting the log leaves the path set, so a later append creates the file again.
 * RemoveOldSessionLogs knows old logs by their names, so its filter and the name template in
 * CreateSessionLogPath must change together.
 */
#include "SystemInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSysInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "RegistrySettings.h"
#include "ShellHelpers.h"
#include "TreeRemoval.h"

#ifndef MORVANE_PROGRAM_VERSION
#error "MORVANE_PROGRAM_VERSION is set by the build"
#endif

QString SessionLogPath;

namespace {

// Opens the log for appending without following a link put in its place;
// a log removed meanwhile is created again, for the user alone.
int OpenLogForAppend(const QByteArray& path) {
  // A link at the path fails with an error other than ENOENT, so the second open is not tried.
  // O_EXCL makes that second open fail, too, when something has appeared at the path in between.
  int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT)
    fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                S_IRUSR | S_IWUSR);
  return fd;
}

// write may take only part of the bytes, or be interrupted by a signal before taking any; the loop
// goes on from the first byte not yet written.
bool WriteAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

}  // namespace

QString GetOsName() {
  const QString name = QSysInfo::prettyProductName();
  // "unknown" is Qt's answer when it cannot tell the product.
  if (name.isEmpty() || name == QLatin1String("unknown")) return QString();
  return name + QStringLiteral(" (Build:") + QSysInfo::kernelVersion() + QLatin1Char(')');
}

QString GetFileVersionText() { return kv::VersionTextOf(kv::ProgramVersion()); }

bool CreateSessionLogPath() {
  // Cleared first, so that a failure below does not leave the previous log in use.
  SessionLogPath.clear();
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/MorvaneSession-XXXXXX.log"));
  // Otherwise the destructor of `file` would delete the log on return.
  file.setAutoRemove(false);
  // QTemporaryFile creates the file exclusively with owner-only permissions.
  if (!file.open()) return false;
  SessionLogPath = file.fileName();
  return true;
}

void RemoveOldSessionLogs(int keep) {
  const QByteArray folderPath = QFile::encodeName(QDir::tempPath());
  // Listing, checking and removing all go through this descriptor, so they mean the same folder
  // even if its path is changed meanwhile.
  const kv::FileDescriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::vector<std::string> names;
  if (!folder.Valid() || !kv::ListFolderAt(folder.Get(), names)) return;
  const std::string inUse =
      SessionLogPath.isEmpty() ? std::string() : QFile::encodeName(QFileInfo(SessionLogPath).fileName()).toStdString();
  struct Log {
    timespec time;
    std::string name;
  };
  std::vector<Log> logs;
  for (const std::string& name : names) {
    // 19 is the 15 characters of the prefix plus the 4 of ".log", so the two cannot overlap.
    if (name.rfind("MorvaneSession-", 0) != 0 || name.size() < 19 || name.compare(name.size() - 4, 4, ".log") != 0 ||
        name == inUse)
      continue;
    struct stat st {};
    // The link itself is examined, not its target, so a link to a regular file is passed over as
    // well.
    if (::fstatat(folder.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
      continue;
    logs.push_back({st.st_mtim, name});
  }
  // Newest first; the name settles equal times, so the order is always definite.
  std::sort(logs.begin(), logs.end(), [](const Log& a, const Log& b) {
    if (a.time.tv_sec != b.time.tv_sec) return a.time.tv_sec > b.time.tv_sec;
    if (a.time.tv_nsec != b.time.tv_nsec) return a.time.tv_nsec > b.time.tv_nsec;
    return a.name > b.name;
  });
  // The first `keep` entries stay: with 12 logs and keep 10, those at index 10 and 11 go. A
  // negative keep counts as 0; converted unchanged it would become a huge index and nothing would
  // be removed.
  for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < logs.size(); ++i)
    ::unlinkat(folder.Get(), logs[i].name.c_str(), 0);
}

bool AppendSessionLog(const QString& text) {
  if (SessionLogPath.isEmpty()) return false;
  QString entry = text;
  const QString password = kv::DatabasePassword();
  // The test for an empty password is needed: replacing an empty text would insert the mask around
  // every character.
  if (!password.isEmpty()) entry.replace(password, QStringLiteral("********"));
  const int fd = OpenLogForAppend(QFile::encodeName(SessionLogPath));
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, entry.toUtf8() + '\n');
  // close stands first so that it runs even after a failed write; an error it reports also makes
  // the append fail.
  return ::close(fd) == 0 && ok;
}

QString ReadSessionLog() {
  if (SessionLogPath.isEmpty()) return QString();
  QFile file(SessionLogPath);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const QByteArray bytes = file.readAll();
  QString result;
  qsizetype start = 0;
  // Lines are cut as bytes and decoded afterwards; a line break byte never occurs inside a longer
  // UTF-8 sequence. A last line without a break gets only one: "a\nb" becomes "a\n\nb\n".
  while (start < bytes.size()) {
    const qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) {
      result += QString::fromUtf8(bytes.mid(start)) + QLatin1Char('\n');
      break;
    }
    result += QString::fromUtf8(bytes.mid(start, end - start)) + QStringLiteral("\n\n");
    start = end + 1;
  }
  return result;
}

bool DeleteSessionLog() {
  if (SessionLogPath.isEmpty() || !QFileInfo::exists(SessionLogPath)) return false;
  return QFile::remove(SessionLogPath);
}

bool SendMailMessage(const QString& recipientAddress, const QString& recipientName,
                     const QString& subject, const QString& body, std::function<void()> refused) {
  MailRequest request;
  request.recipientName = recipientName;
  request.recipientAddress = recipientAddress;
  request.subject = subject;
  request.body = body;
  request.flag = 1;
  return SendMailTo(request, std::move(refused));
}

namespace kv {

QString VersionTextOf(const QString& fileVersion) {
  const qsizetype dot = fileVersion.lastIndexOf(QLatin1Char('.'));
  // "1.0.0" gives "Version 1.0 Build(0)"; ".5" and "5." fail the test and get the fixed text.
  if (dot > 0 && dot + 1 < fileVersion.size())
    return QStringLiteral("Version ") + fileVersion.left(dot) + QStringLiteral(" Build(") +
           fileVersion.mid(dot + 1) + QLatin1Char(')');
  return QStringLiteral("Version 1.0");
}

QString ProgramVersion() { return QStringLiteral(MORVANE_PROGRAM_VERSION); }

std::optional<int> MemoryLoadFromMemInfo(const QByteArray& memInfo) {
  std::optional<qint64> total, available;
  for (const QByteArray& line : memInfo.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon < 0) continue;
    const QByteArray key = line.left(colon);
    if (key != "MemTotal" && key != "MemAvailable") continue;
    QByteArray value = line.mid(colon + 1).trimmed();
    if (value.endsWith(" kB")) value.chop(3);
    bool ok = false;
    const qint64 kb = value.trimmed().toLongLong(&ok);
    // An unreadable value leaves its field unset, which ends in nullopt below.
    if (!ok || kb < 0) continue;
    (key == "MemTotal" ? total : available) = kb;
  }
  // These checks rule out a division by zero and keep the result within 0 to 100.
  if (!total || !available || *total <= 0 || *available > *total) return std::nullopt;
  // Adding half the total rounds to the nearest: 8000 in total with 3000 available gives 504000 /
  // 8000 = 63, for 62.5 percent.
  return static_cast<int>(((*total - *available) * 100 + *total / 2) / *total);
}

int GetMemoryLoad() {
  QFile file(QStringLiteral("/proc/meminfo"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  return MemoryLoadFromMemInfo(file.readAll()).value_or(0);
}

}  // namespace kv
