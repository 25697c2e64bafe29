/*
 * Turns stored picture names into paths under the project's IMAGE folder, and picks the folder and
 * name for a new file. StoreProjectPicture hands out names with a backslash, which
 * SafeRelativeName turns back into a slash before a path is built. Thumbnail paths come from one
 * helper, so the code that writes them and the code that looks for them agree. The project folder
 * is read afresh on each call, while the clock and the last error are state shared by the whole
 * program.
 */
#include "GoodsPictureNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

#include "FolderFiles.h"
#include "ProjectRecord.h"

int LastPictureStoreError = 0;

namespace {

// A function-local static exists from its first use, so callers need not care about the order in
// which static objects are initialised.
std::function<QDateTime()>& StoreClock() {
  static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  return clock;
}

// "SI" + the name, beside the file; for a video the extension becomes
// ".jpg", one spelling for every writer and reader of thumbnails.
QString ThumbnailBeside(const QString& fullPath) {
  // Without a slash the index is -1, so the whole text is the name and the folder part is empty.
  // For a video, "/p/000/a.wmv" gives "/p/000/SIa.jpg"; a picture "a.png" keeps its extension as
  // "SIa.png".
  const qsizetype slash = fullPath.lastIndexOf(u'/');
  QString name = fullPath.mid(slash + 1);
  if (MediaKindOfExt(kv::ExtOfPath(name)) == 2) name = kv::ChangeFileExt(name, QStringLiteral(".jpg"));
  return fullPath.left(slash + 1) + QStringLiteral("SI") + name;
}

// A stored name as a path relative to IMAGE, with '/' as separator; null
// when it would lead out of IMAGE (absolute, drive letter, "..").
QString SafeRelativeName(const QString& storedName) {
  if (storedName.isEmpty()) return {};
  QString rel = storedName;
  // Separators are unified before the checks, so that "\x" and "..\x" are refused just like "/x"
  // and "../x".
  rel.replace(u'\\', u'/');
  if (rel.startsWith(u'/')) return {};
  if (rel.size() >= 2 && rel[1] == u':' && rel[0].isLetter()) return {};
  // Only a whole element ".." is refused; a name such as "a..b.jpg" passes.
  for (const QString& part : rel.split(u'/'))
    if (part == QStringLiteral("..")) return {};
  return rel;
}

QString ImageFolder() {
  const QString& dir = CurrentProject.Dir;
  if (dir.isEmpty()) return {};
  return QDir::cleanPath(dir + QStringLiteral("/IMAGE"));
}

QString SubFolderName(int number) { return QString::asprintf("%03d", number); }

// The number a folder name stands for when it is the "%03d" text of a
// number; -1 otherwise.
int SubFolderNumber(const std::string& name) {
  // At most nine digits keeps the value within int, so std::stoi cannot throw.
  if (name.size() < 3 || name.size() > 9) return -1;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
  // "0001" is refused because callers rebuild the folder name from the number: 1 would give "001",
  // a different folder.
  if (name.size() > 3 && name[0] == '0') return -1;
  return std::stoi(name);
}

// The numbers of the numbered sub-folders of IMAGE; false when IMAGE cannot
// be listed.
bool ListSubFolders(const QString& image, std::vector<int>& numbers) {
  numbers.clear();
  FolderFileList list;
  if (ListFolderFiles(list, image + QStringLiteral("/*")) != 0) return false;
  for (int i = 0; i < list.GetCount(); ++i) {
    const FolderFileEntry* e = list.GetItem(i);
    if (!(e->attributes & kFolderFileDirectory)) continue;
    const int n = SubFolderNumber(e->name);
    if (n >= 0) numbers.push_back(n);
  }
  return true;
}

bool Taken(const QString& path) {
  // exists() follows links and is false for a link whose target is gone, so the link itself is
  // tested as well.
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}


}  // namespace

const QStringList& PictureExtensions() {
  static const QStringList list{QStringLiteral(".BMP"), QStringLiteral(".JPG"), QStringLiteral(".JPEG"),
                                QStringLiteral(".PNG")};
  return list;
}

const QStringList& VideoExtensions() {
  static const QStringList list{QStringLiteral(".AVI"), QStringLiteral(".WMV")};
  return list;
}

int MediaKindOfExt(const QString& ext) {
  const QString key = ext.trimmed().toUpper();
  if (PictureExtensions().contains(key)) return 1;
  if (VideoExtensions().contains(key)) return 2;
  return 0;
}

int PictureFormatOfExt(const QString& ext) {
  const QString key = ext.trimmed().toUpper();
  if (key == u".BMP") return 2;
  if (key == u".JPG" || key == u".JPEG") return 3;
  if (key == u".PNG") return 4;
  return 0;
}

bool PictureFormatExt(int format, QString& ext) {
  switch (format) {
    case 4: ext = QStringLiteral(".png"); return true;
    case 3: ext = QStringLiteral(".jpg"); return true;
    case 2: ext = QStringLiteral(".bmp"); return true;
    default: return false;
  }
}

QString ProjectImagePath(const QString& storedName) {
  const QString image = ImageFolder();
  const QString rel = SafeRelativeName(storedName);
  if (image.isEmpty() || rel.isNull()) return {};
  return QDir::cleanPath(image + u'/' + rel);
}

QString ProjectThumbnailPath(const QString& storedName) {
  const QString full = ProjectImagePath(storedName);
  return full.isEmpty() ? QString() : ThumbnailBeside(full);
}

QString ThumbnailPathOf(const QString& fullPath) {
  return fullPath.isEmpty() ? QString() : ThumbnailBeside(fullPath);
}

QString StoreProjectPicture(const QString& ext) {
  LastPictureStoreError = 0;
  const QString image = ImageFolder();
  if (image.isEmpty()) {
    LastPictureStoreError = 1;
    return {};
  }
  // The results of mkdir are ignored, as it also fails for a folder that is already there; listing
  // again afterwards decides. mkdir creates no parents, so a missing project folder ends in error
  // 1.
  auto makeFirst = [&image] {
    QDir().mkdir(image);
    QDir().mkdir(image + u'/' + SubFolderName(0));
  };
  std::vector<int> numbers;
  if (!ListSubFolders(image, numbers)) {
    makeFirst();
    if (!ListSubFolders(image, numbers)) {
      LastPictureStoreError = 1;
      return {};
    }
  }
  if (numbers.empty()) {
    makeFirst();
    if (!ListSubFolders(image, numbers) || numbers.empty()) {
      LastPictureStoreError = 2;
      return {};
    }
  }
  // The highest number counts, not the first gap: with 000, 001 and 007 the new file goes to 007,
  // and room in lower folders is not used again.
  int current = *std::max_element(numbers.begin(), numbers.end());

  FolderFileList entries;
  ListFolderFiles(entries, image + u'/' + SubFolderName(current) + QStringLiteral("/*"));
  // Thumbnails lie in the same folder and are not filtered out, so they use up the limit too. With
  // 255 entries in 000 the folder is kept; with 256 the file goes to 001.
  if (entries.GetCount() >= 256) {
    const QString next = image + u'/' + SubFolderName(current + 1);
    // Another running copy may have started it a moment ago.
    if (!QDir().mkdir(next) && !QFileInfo(next).isDir()) {
      LastPictureStoreError = 3;
      return {};
    }
    ++current;
  }

  const QString stamp = StoreClock()().toString(QStringLiteral("yyyyMMddHHmmss"));
  const QString folder = SubFolderName(current);
  // The counter tells apart files stored within one second, from "00" to "99". Nothing is reserved
  // on disk: until the caller has written its file, a second call in the same second returns the
  // same name.
  for (int counter = 0; counter < 100; ++counter) {
    const QString name = stamp + QString::asprintf("%02d", counter) + ext;
    if (!Taken(image + u'/' + folder + u'/' + name)) return folder + u'\\' + name;
  }
  LastPictureStoreError = 4;
  return {};
}

void DeleteAllThumbnails() {
  const QString image = ImageFolder();
  std::vector<int> numbers;
  if (image.isEmpty() || !ListSubFolders(image, numbers)) return;
  for (int number : numbers) {
    const QString folder = image + u'/' + SubFolderName(number);
    FolderFileList files;
    if (ListFolderFiles(files, folder + QStringLiteral("/*")) != 0) continue;
    for (int i = 0; i < files.GetCount(); ++i) {
      const FolderFileEntry* e = files.GetItem(i);
      // Names given out by StoreProjectPicture begin with the digits of the time stamp, so the
      // prefix test passes over them and matches their thumbnails.
      if ((e->attributes & kFolderFileDirectory) || e->name.rfind("SI", 0) != 0) continue;
      QFile::remove(folder + u'/' + QString::fromStdString(e->name));
    }
  }
}

namespace kv {

QString ExtOfPath(const QString& path) {
  // A dot counts only after the last separator: "a.b/c" has no extension. With neither dot nor
  // separator both are -1, which also gives an empty text.
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot > slash ? path.mid(dot) : QString();
}

QString ChangeFileExt(const QString& name, const QString& ext) {
  // Expects a bare file name, since a dot in a folder part would be taken for the extension's.
  const qsizetype dot = name.lastIndexOf(u'.');
  return (dot >= 0 ? name.left(dot) : name) + ext;
}

// The clock in use is moved out in the initialiser, before the body installs the new one. Nested
// scopes must therefore end in reverse order for the first clock to come back.
ScopedPictureStoreClock::ScopedPictureStoreClock(std::function<QDateTime()> clock)
    : previous_(std::move(StoreClock())) {
  StoreClock() = std::move(clock);
}

ScopedPictureStoreClock::~ScopedPictureStoreClock() { StoreClock() = std::move(previous_); }

}  // namespace kv
