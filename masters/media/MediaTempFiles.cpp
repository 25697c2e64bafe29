/*
 * Hands out names for temporary files inside one folder that is made on first use. Both name
 * functions fetch the folder, then count up from the current tick until a name is unused, and
 * return an empty text after kNameTries failures.
 */
#include "MediaTempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

#include "TickCount.h"

namespace kv {

namespace {

// Tries this many tick values before giving up.
constexpr int kNameTries = 1000;

QString NameAt(const QString& folder, std::uint32_t tick, const QString& ext) {
  return folder + QStringLiteral("/KV") + QString::number(tick, 16).toUpper() + ext;
}

}  // namespace

QString MediaTempFolder() {
  // Destroyed, and the folder removed, when the program ends.
  static std::unique_ptr<QTemporaryDir> folder;
  // Tested on each call, so a folder deleted while the program runs is replaced by a new one with
  // another path.
  if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir()) {
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Morvane-XXXXXX"));
    if (!folder->isValid()) {
      folder.reset();
      return {};
    }
  }
  return folder->path();
}

QString CreateMediaTempFile(const QString& ext, QFile& file) {
  const QString folder = MediaTempFolder();
  if (folder.isEmpty()) return {};
  std::uint32_t tick = GetTickCount32();
  for (int i = 0; i < kNameTries; ++i, ++tick) {
    // setFileName() needs a closed file, and `file` may arrive open.
    file.close();
    file.setFileName(NameAt(folder, tick, ext));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.fileName();
  }
  return {};
}

QString FreeMediaTempPath(const QString& ext) {
  const QString folder = MediaTempFolder();
  if (folder.isEmpty()) return {};
  std::uint32_t tick = GetTickCount32();
  for (int i = 0; i < kNameTries; ++i, ++tick) {
    const QString path = NameAt(folder, tick, ext);
    const QFileInfo info(path);
    // exists() follows links, so a dangling link is found only by isSymLink().
    if (!info.exists() && !info.isSymLink()) return path;
  }
  return {};
}

}  // namespace kv
