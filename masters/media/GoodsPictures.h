#pragma once

// Pictures and videos of goods in the project folder: thumbnails. The
// stored names, folders and kinds are in GoodsPictureNames.h (data
// library), which this includes.

#include <QImage>
#include <QSize>
#include <QString>

#include "GoodsPictureNames.h"

class QWidget;

namespace kv {
class ImageBase;
class MediaPlayer;
class Picture;
}  // namespace kv

// Picture format code of a loaded picture (see PictureFormatOfExt).
int PictureFormatOfGraphic(const kv::Picture& picture);

// Makes the thumbnail of a picture or video unless it exists. True when it
// exists afterwards. A video needs the player, panel and picture control
// of a slot (see CaptureVideoThumbnail); without a player it gives false.
// A failure leaves no file behind.
bool MakeThumbnail(const QString& thumbnailPath, const QString& sourcePath, kv::MediaPlayer* player,
                   QWidget* panel, kv::ImageBase* picture);

namespace kv {

// The side of a thumbnail's box.
inline constexpr int kThumbnailSide = 60;

// The thumbnail size of a picture: the longer side 60, the other in
// proportion (integer division), at least 1. An empty size for a picture
// without width or height.
QSize ThumbnailSize(QSize picture);

// Scales an image to its thumbnail size and writes it in the given format
// code (2, 3 or 4) through a temporary file, so that a failure leaves no
// file at `path`.
bool WriteThumbnailImage(const QImage& image, const QString& path, int format);

}  // namespace kv
