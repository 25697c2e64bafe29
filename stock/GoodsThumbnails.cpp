#include "GoodsThumbnails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "GoodsPictureFiles.h"
#include "ProjectRecord.h"

namespace {

// The path with links and "." / ".." resolved, as far as it exists; the
// part that does not exist yet is appended cleaned.
QString ResolvedPath(const QString& path) {
  QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  QStringList missing;
  while (!info.exists()) {
    const QString parent = info.absolutePath();
    if (parent == info.absoluteFilePath()) return {};
    missing.prepend(info.fileName());
    info = QFileInfo(parent);
  }
  QString resolved = info.canonicalFilePath();
  if (resolved.isEmpty()) return {};
  for (const QString& part : missing) resolved += u'/' + part;
  return QDir::cleanPath(resolved);
}

// The resolved path when it lies inside the project's IMAGE folder, else
// empty: a stored name from the shared database or an import never leads
// the grid to a file elsewhere.
QString ResolvedInsideImageFolder(const QString& path) {
  if (path.isEmpty() || CurrentProject.Dir.isEmpty()) return {};
  const QString image = ResolvedPath(QDir(CurrentProject.Dir).absoluteFilePath(QStringLiteral("IMAGE")));
  const QString full = ResolvedPath(path);
  if (image.isEmpty() || full.isEmpty()) return {};
  return full.startsWith(image + u'/') ? full : QString();
}

kv::GoodsThumbnailHooks& ThumbnailHooks() {
  static kv::GoodsThumbnailHooks hooks;
  return hooks;
}

}  // namespace

void kv::SetGoodsThumbnailHooks(GoodsThumbnailHooks hooks) { ThumbnailHooks() = std::move(hooks); }

QImage kv::LoadGoodsThumbnail(const QString& storedName) {
  const GoodsPictureFileHooks& hooks = GoodsPictureFileHooksInUse();
  const GoodsThumbnailHooks& thumbs = ThumbnailHooks();
  if (storedName.isEmpty() || !hooks.imagePath || !hooks.thumbnailPath || !thumbs.makeThumbnail ||
      !thumbs.pictureFormatOfExt)
    return {};
  const QString source = ResolvedInsideImageFolder(hooks.imagePath(storedName));
  const QString thumbnail = ResolvedInsideImageFolder(hooks.thumbnailPath(storedName));
  if (source.isEmpty() || thumbnail.isEmpty()) return {};
  if (!thumbs.makeThumbnail(thumbnail, source) || !QFileInfo(thumbnail).isFile()) return {};
  const int format = thumbs.pictureFormatOfExt(QStringLiteral(".") + QFileInfo(thumbnail).suffix());
  const char* kind = format == 2 ? "bmp" : format == 3 ? "jpeg" : format == 4 ? "png" : nullptr;
  if (!kind) return {};
  QImageReader reader(thumbnail, kind);
  QImage image = reader.read();
  // A thumbnail that cannot be read is made again at the next paint.
  if (image.isNull()) QFile::remove(thumbnail);
  return image;
}

void kv::DeleteAllGoodsThumbnails() {
  if (ThumbnailHooks().deleteAllThumbnails) ThumbnailHooks().deleteAllThumbnails();
}
