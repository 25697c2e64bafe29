/*
 * Holds an image together with its kind and reports changes through one callback. Loading picks
 * the decoder from the file extension and touches the stored picture only once decoding has
 * succeeded, so a failure neither alters it nor raises OnChange.
 */
#include "Picture.h"

#include <QFileInfo>
#include <QImageReader>

namespace kv {

GraphicKind Picture::KindOfFile(const QString& path) {
  // Only the part after the last dot counts, in any letter case: "a.b.JPG" gives "jpg".
  const QString ext = QFileInfo(path).suffix().toLower();
  if (ext == u"bmp" || ext == u"dib") return GraphicKind::Bitmap;
  if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe" || ext == u"jfif") return GraphicKind::Jpeg;
  if (ext == u"png") return GraphicKind::Png;
  if (ext == u"emf" || ext == u"wmf") return GraphicKind::Vector;
  return GraphicKind::None;
}

bool Picture::LoadFromFile(const QString& path, QString* error) {
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  const QFileInfo info(path);
  if (path.isEmpty() || !info.exists()) return fail(QStringLiteral("ファイルが見つかりません。"));
  if (!info.isFile()) return fail(QStringLiteral("ファイルではありません。"));
  const GraphicKind kind = KindOfFile(path);
  QByteArray format;
  switch (kind) {
    case GraphicKind::Bitmap: format = "bmp"; break;
    case GraphicKind::Jpeg: format = "jpeg"; break;
    case GraphicKind::Png: format = "png"; break;
    default: return fail(QStringLiteral("この形式の画像は読み込めません。"));
  }
  QImageReader reader(path, format);
  // The choice of decoder starts from the format passed in, the same one kind_ will record, and
  // not from the file's bytes.
  reader.setDecideFormatFromContent(false);
  QImage image = reader.read();
  if (image.isNull()) return fail(QStringLiteral("画像を読み込めません。(%1)").arg(reader.errorString()));
  kind_ = kind;
  image_ = std::move(image);
  Changed();
  return true;
}

void Picture::SetImage(const QImage& image, GraphicKind kind) {
  // Either half missing empties both, so a kind is not stored without an image.
  if (image.isNull() || kind == GraphicKind::None) {
    Clear();
    return;
  }
  kind_ = kind;
  image_ = image;
  Changed();
}

void Picture::Assign(const Picture& other) {
  // Assigning to itself changes nothing and raises no OnChange. Otherwise the other picture's
  // callback is not copied; each object keeps its own listener.
  if (&other == this) return;
  kind_ = other.kind_;
  image_ = other.image_;
  Changed();
}

void Picture::Clear() {
  kind_ = GraphicKind::None;
  image_ = QImage();
  Changed();
}

void Picture::Changed() {
  if (OnChange) OnChange();
}

}  // namespace kv
