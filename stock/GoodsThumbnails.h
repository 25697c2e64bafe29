#pragma once

// The thumbnails of the stock grid's picture columns. The goods-media code of
// the masters library makes and deletes them; it fills these hooks when it
// registers (kv::RegisterMastersLibrary), beside the picture file hooks of
// GoodsPictureFiles.h.

#include <QImage>
#include <QString>
#include <functional>

namespace kv {

// What the stock grid needs of the goods media to show thumbnails. Until
// they are filled the grid shows no pictures.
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

// The thumbnail of a stored picture name as the stock grid shows it (the
// paths from GoodsPictureFileHooks, made and read through
// GoodsThumbnailHooks): made when missing, then read. A null image when the name leads to no file
// inside the IMAGE folder (after resolving links and ".."), when no
// thumbnail can be made, or when it cannot be read; a thumbnail that cannot
// be read is deleted.
QImage LoadGoodsThumbnail(const QString& storedName);

// Removes every thumbnail of the project in use (they are made again at
// the next paint).
void DeleteAllGoodsThumbnails();

}  // namespace kv
