/*
 * Makes the thumbnails of goods pictures and videos. MakeThumbnail keeps an existing thumbnail,
 * hands a video to CaptureVideoThumbnail with the caller's player, and loads a picture and passes
 * it to WriteThumbnailImage, which sizes it with ThumbnailSize and encodes it. Format codes tie
 * the steps together: 0 is no usable format, 1 another kind of graphic, 2 to 4 are BMP, JPEG and
 * PNG, the three that WriterFormat can name.
 */
#include "GoodsPictures.h"

#include "MediaSlots.h"
#include "Picture.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace {

const char* WriterFormat(int format) {
  switch (format) {
    case 2: return "bmp";
    case 3: return "jpeg";
    case 4: return "png";
    default: return nullptr;
  }
}

}  // namespace

int PictureFormatOfGraphic(const kv::Picture& picture) {
  if (picture.IsEmpty()) return 0;
  switch (picture.Kind()) {
    case kv::GraphicKind::Bitmap: return 2;
    case kv::GraphicKind::Jpeg: return 3;
    case kv::GraphicKind::Png: return 4;
    default: return 1;
  }
}

bool MakeThumbnail(const QString& thumbnailPath, const QString& sourcePath, kv::MediaPlayer* player,
                   QWidget* panel, kv::ImageBase* picture) {
  if (thumbnailPath.isEmpty() || sourcePath.isEmpty()) return false;
  if (QFileInfo(thumbnailPath).isFile()) return true;
  const QString ext = kv::ExtOfPath(sourcePath);
  const bool video = MediaKindOfExt(ext) == 2;
  QString target = thumbnailPath;
  if (video) {
    // Only the part after the last slash has its extension changed, so a dot in a folder name
    // stays. Without a slash the index is -1 and the whole text counts as the file name.
    const qsizetype slash = target.lastIndexOf(u'/');
    target = target.left(slash + 1) + kv::ChangeFileExt(target.mid(slash + 1), QStringLiteral(".jpg"));
  }
  if (!QFileInfo(sourcePath).isFile()) return false;
  if (video) {
    if (!player) return false;
    return CaptureVideoThumbnail(sourcePath, target, player, panel, picture) && QFileInfo(target).isFile();
  }
  const int format = PictureFormatOfExt(ext);
  if (format == 0) return false;
  kv::Picture source;
  if (!source.LoadFromFile(sourcePath)) return false;
  return kv::WriteThumbnailImage(source.Image(), target, format);
}

namespace kv {

// An 800 x 600 picture gives 60 x 45. One of 10000 x 20 would come to a height of 0, which is
// raised to 1 so that the scaled image is not empty.
QSize ThumbnailSize(QSize picture) {
  const int w = picture.width();
  const int h = picture.height();
  if (w <= 0 || h <= 0) return {};
  // 64-bit products: a picture may be wider than 2^31 / 60 pixels.
  if (w < h)
    return {std::max(1, static_cast<int>(qint64(w) * kThumbnailSide / h)), kThumbnailSide};
  return {kThumbnailSide, std::max(1, static_cast<int>(qint64(h) * kThumbnailSide / w))};
}

bool WriteThumbnailImage(const QImage& image, const QString& path, int format) {
  const char* writerFormat = WriterFormat(format);
  const QSize size = ThumbnailSize(image.size());
  if (!writerFormat || size.isEmpty() || path.isEmpty()) return false;
  // The size is already in proportion, so the ratio is not worked out a second time here.
  const QImage scaled = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (scaled.isNull()) return false;
  // Written beside the target and renamed at the end: a failure leaves no
  // half-written thumbnail for the grids to stumble over.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&file, writerFormat);
  if (!writer.write(scaled)) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace kv
