/*
 * Keeps the path of the run's temporary log in one static string that the functions share. With
 * that path empty, appending returns false and deleting does nothing.
 */
#include "SessionLog.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace {
QString& LogPath() {
  static QString path;
  return path;
}
}  // namespace

QString CreateSessionLogPath() {
  // mkstemp replaces the six X characters inside this buffer, so the real path is read back from
  // it afterwards.
  QByteArray name = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("kvlogXXXXXX")));
  const int fd = ::mkstemp(name.data());  // 0600, created exclusively
  if (fd < 0) {
    LogPath().clear();
    return QString();
  }
  ::close(fd);
  LogPath() = QFile::decodeName(name);
  return LogPath();
}

QString SessionLogPath() { return LogPath(); }

bool AppendSessionLog(const QString& line) {
  if (LogPath().isEmpty()) return false;
  QFile file(LogPath());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const QByteArray bytes = line.toUtf8() + '\n';
  return file.write(bytes) == bytes.size();
}

void DeleteSessionLog() {
  if (LogPath().isEmpty()) return;
  QFile::remove(LogPath());
  LogPath().clear();
}
