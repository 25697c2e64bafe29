/*
 * Deletes picture files together with their thumbnails, finding both through path lookups
 * registered from elsewhere. The hooks live in one function-local static shared by the setter, the
 * getter and the deletion. Each path they give must pass the IMAGE folder check before anything is
 * removed.
 */
#include "GoodsPictureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ProjectRecord.h"

namespace {

kv::GoodsPictureFileHooks& Hooks() {
  static kv::GoodsPictureFileHooks hooks;
  return hooks;
}

// The path when it lies inside the project's IMAGE folder, else empty.
QString InsideImageFolder(const QString& path) {
  if (path.isEmpty() || CurrentProject.Dir.isEmpty()) return {};
  const QString image =
      QDir::cleanPath(QDir(CurrentProject.Dir).absoluteFilePath(QStringLiteral("IMAGE")));
  const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  // The added slash keeps a sibling such as IMAGE2 out; cleanPath has already folded "..", so
  // IMAGE/../x fails too.
  return full.startsWith(image + u'/') ? full : QString();
}

void RemoveInside(const QString& path) {
  const QString inside = InsideImageFolder(path);
  if (!inside.isEmpty()) QFile::remove(inside);
}

}  // namespace

void kv::SetGoodsPictureFileHooks(GoodsPictureFileHooks hooks) { Hooks() = std::move(hooks); }

const kv::GoodsPictureFileHooks& kv::GoodsPictureFileHooksInUse() { return Hooks(); }

void kv::DeleteGoodsPictureFiles(const QStringList& storedNames) {
  const GoodsPictureFileHooks& hooks = Hooks();
  for (const QString& name : storedNames) {
    if (name.isEmpty()) continue;
    if (hooks.imagePath) RemoveInside(hooks.imagePath(name));
    if (hooks.thumbnailPath) RemoveInside(hooks.thumbnailPath(name));
  }
}
