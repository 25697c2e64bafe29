/*
 * Answers a wildcard search of one folder with a list of plain records, and finds the folder of
 * the running executable. A search splits its pattern at the last slash, reads and sorts the
 * folder's names, and turns each visible match into a record of attributes, size and packed change
 * time. The caller owns the list; after -1 it holds no entries.
 */
#include "FolderFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Wildcard match of a whole name: '*' any run of characters, '?' one.
bool Matches(QStringView pattern, QStringView name) {
  qsizetype p = 0, n = 0, starP = -1, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (starP >= 0) {
      // On a mismatch the last '*' takes one more character and matching resumes behind it: "*.tx"
      // on "a.t.tx" fails at the second dot, then succeeds from there.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool MatchesName(const QString& pattern, const QString& name) {
  if (pattern == QLatin1String("*.*")) return true;  // every name, with or without a dot
  return Matches(pattern, name);
}

FolderFileEntry MakeEntry(const QFileInfo& info, const QString& name) {
  FolderFileEntry e;
  e.name = name.toStdString();
  // A link shows what it points to; a dangling link shows no size and no time.
  const bool exists = info.exists();
  const bool dir = exists && info.isDir();
  e.attributes = dir ? kFolderFileDirectory : kFolderFileArchive;
  const QFile::Permissions perms = info.permissions();
  if (!(perms & QFile::WriteOwner)) e.attributes |= kFolderFileReadOnly;
  // Wraps above 4 GiB: a 5 GiB file is listed as 1 GiB.
  if (!dir && exists) e.size = static_cast<std::uint32_t>(static_cast<quint64>(info.size()));
  const QDateTime changed = exists ? info.lastModified() : QDateTime();
  if (changed.isValid()) {
    const QTime t = changed.time();
    e.time = PackDosTime(t.hour(), t.minute(), t.second());
    // Day 0 is 1899-12-30, so 1900-01-01 gives 2.
    const qint64 days = QDate(1899, 12, 30).daysTo(changed.date());
    e.date = static_cast<std::uint16_t>(days);
  }
  return e;
}

}  // namespace

// The pointer leads into the list's vector, so use it before the next Add or Clear.
const FolderFileEntry* FolderFileList::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &items_[static_cast<std::size_t>(index)];
}

// 13:45:30 packs to 26624 + 1440 + 15 = 28079; halving the seconds loses odd ones.
std::uint16_t PackDosTime(int hour, int minute, int second) {
  return static_cast<std::uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

int ListFolderFiles(FolderFileList& list, const QString& pattern) {
  list.Clear();
  const qsizetype slash = pattern.lastIndexOf(u'/');
  const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/")
                                                                      : pattern.left(slash);
  const QString namePattern = pattern.mid(slash + 1);
  if (namePattern.isEmpty()) return -1;

  const QDir dir(folder);
  if (!dir.exists()) return -1;
  // The listing below leaves out the dot entries, so they are tested here; "*.txt" matches neither
  // and needs a real hit.
  bool found = MatchesName(namePattern, QStringLiteral(".")) ||
               MatchesName(namePattern, QStringLiteral(".."));
  QStringList names =
      dir.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  // Comparing UTF-8 bytes keeps the order independent of the locale: "B" comes before "a".
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.toUtf8() < b.toUtf8();
  });
  for (const QString& name : names) {
    if (name.startsWith(u'.') || !MatchesName(namePattern, name)) continue;
    found = true;
    list.Add(MakeEntry(QFileInfo(dir, name), name));
  }
  return found ? 0 : -1;
}

int ListFolderFilesUtf8(FolderFileList& list, const std::string& pattern) {
  return ListFolderFiles(list, QString::fromStdString(pattern));
}

QString GetProgramFolder() {
  std::error_code ec;
  // The link is readable without an application object; Qt is asked only if this fails, and
  // without either the result is empty.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  QString folder;
  if (!ec && exe.has_parent_path()) {
    folder = QString::fromStdString(exe.parent_path().string());
  } else if (QCoreApplication::instance()) {
    folder = QCoreApplication::applicationDirPath();
  }
  while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  return folder;
}
