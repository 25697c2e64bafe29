#pragma once

// Deleting the picture files of stock items. Where a stored picture name
// leads is decided by the goods-media code of the masters library, which
// fills these hooks when it registers (kv::RegisterMastersLibrary); until
// then no file is deleted.

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

struct GoodsPictureFileHooks {
  // The full path of a stored picture name, and of its thumbnail; empty
  // for a name that leads to no file of the project.
  std::function<QString(const QString& storedName)> imagePath;
  std::function<QString(const QString& storedName)> thumbnailPath;
};

void SetGoodsPictureFileHooks(GoodsPictureFileHooks hooks);

// What the stock grid needs of the goods media to show thumbnails; filled
// beside the hooks above. Until then the grid shows no pictures.
struct GoodsThumbnailHooks {
  // Makes the thumbnail of a picture file unless it exists; true when it
  // exists afterwards.
  std::function<bool(const QString& thumbnailPath, const QString& sourcePath)> makeThumbnail;
  // Removes every thumbnail of the project in use.
  std::function<void()> deleteAllThumbnails;
  // Picture format code of an extension (with its dot): 2 bitmap, 3 JPEG,
  // 4 PNG, anything else no picture the grid can show.
  std::function<int(const QString& ext)> pictureFormatOfExt;
};

void SetGoodsThumbnailHooks(GoodsThumbnailHooks hooks);

// Removes the picture and the thumbnail of every non-empty stored name. A
// path outside the IMAGE folder of the project in use is never touched,
// whatever the hooks give.
void DeleteGoodsPictureFiles(const QStringList& storedNames);

// The thumbnail of a stored picture name as the stock grid shows it (the
// paths from GoodsPictureFileHooks, made and read through
// GoodsThumbnailHooks): made
// when missing, then read. A null image when the name leads to no file
// inside the IMAGE folder (after resolving links and ".."), when no
// thumbnail can be made, or when it cannot be read; a thumbnail that cannot
// be read is deleted.
QImage LoadGoodsThumbnail(const QString& storedName);

// Removes every thumbnail of the project in use (they are made again at
// the next paint).
void DeleteAllGoodsThumbnails();

}  // namespace kv
