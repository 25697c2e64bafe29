/*
 * Checks and copies pictures through Qt; Copy decodes the source and encodes it anew instead of
 * copying its bytes.
 */
#include "ImagePictureCodec.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

bool kv::ImagePictureCodec::CanRead(const QString& path, const QByteArray& format) {
  QImageReader reader(path, format);
  return reader.canRead() && reader.size().isValid();
}

bool kv::ImagePictureCodec::Copy(const QString& source, const QString& destination, const QByteArray& format) {
  QImageReader reader(source, format);
  const QImage image = reader.read();
  if (image.isNull()) return false;
  QImageWriter writer(destination, format);
  if (!writer.write(image)) {
    // A write that fails midway can leave an incomplete file behind.
    QFile::remove(destination);
    return false;
  }
  return true;
}
