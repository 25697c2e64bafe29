#pragma once

// Pictures and videos of goods in the project folder.
//
// The project's data folder holds "IMAGE"; inside it the files lie in
// numbered sub-folders ("000", "001", ... "999", "1000", ...: the "%03d"
// text of the number). New files go into the highest number; the next one
// is started once that holds 256 entries or more. A slot of a stock item or
// goods master stores the name relative to IMAGE, "%03d\%s" (number,
// backslash, file name); the file name is the local time of the store
// "yyyymmddhhnnss", a counter "%02d" and the extension. Beside every file
// lies its thumbnail "SI" + name, at most 60 x 60 pixels, in the picture's
// own format or, for a video, as JPEG with the extension ".jpg".
//
// Stored names come from the shared database and from imported files: a
// name that is absolute, has a drive letter or a ".." element names no file
// here (its paths are empty, which every caller treats as a missing file).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// Media kind of a file by its extension: 0 other, 1 picture, 2 video.
// The lists of extensions of kind 1 and kind 2, upper case, in that order.
const QStringList& PictureExtensions();
const QStringList& VideoExtensions();
// The extension with its dot, compared trimmed and in upper case.
int MediaKindOfExt(const QString& ext);

// Picture format codes: 0 none or unknown, 1 another kind of picture,
// 2 bitmap, 3 JPEG, 4 PNG.
int PictureFormatOfExt(const QString& ext);

// ".png" for 4, ".jpg" for 3, ".bmp" for 2 and true; false otherwise,
// leaving `ext` unchanged.
bool PictureFormatExt(int format, QString& ext);

// Full path of a stored name (backslash or slash as separator) in the
// IMAGE folder of the project in use; empty for an empty or unsafe name or
// when no project is in use. The file system is not consulted.
QString ProjectImagePath(const QString& storedName);
// The thumbnail path of a stored name (".jpg" for a video); empty when
// ProjectImagePath is.
QString ProjectThumbnailPath(const QString& storedName);
// The thumbnail path of a full path: "SI" + its name beside it (".jpg" for
// a video); empty for an empty path.
QString ThumbnailPathOf(const QString& fullPath);

// Reason of the last failed StoreProjectPicture, 0 after a success:
// 1 IMAGE cannot be created or listed, 2 no numbered sub-folder can be
// made, 3 the next sub-folder cannot be created, 4 all 100 names of the
// current second are taken.
extern int LastPictureStoreError;

// Chooses the sub-folder and a free name for a new file with the given
// extension (with its dot) and returns its stored name "%03d\%s", or an
// empty text (see LastPictureStoreError). Creates folders as needed; the
// caller writes the file.
QString StoreProjectPicture(const QString& ext);

// Deletes every file whose name begins with "SI" in the numbered
// sub-folders of the project in use. Files that cannot be deleted stay.
void DeleteAllThumbnails();

namespace kv {

// The extension of a path's last element with its dot ("" without one);
// both separators count.
QString ExtOfPath(const QString& path);

// The file name with its extension (with its dot) replaced, or added when
// it has none.
QString ChangeFileExt(const QString& name, const QString& ext);

// The clock of StoreProjectPicture (local time). Tests fix it for their
// lifetime; the previous clock comes back afterwards.
class ScopedPictureStoreClock {
 public:
  explicit ScopedPictureStoreClock(std::function<QDateTime()> clock);
  ~ScopedPictureStoreClock();
  ScopedPictureStoreClock(const ScopedPictureStoreClock&) = delete;
  ScopedPictureStoreClock& operator=(const ScopedPictureStoreClock&) = delete;

 private:
  std::function<QDateTime()> previous_;
};

}  // namespace kv
