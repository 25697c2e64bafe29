/*
 * Checks the listing of a folder by a path that ends in a wildcard pattern, and the fields filled
 * in for each match. The listing tests build a temporary folder, run the listing into a
 * FolderFileList and compare the result code, names and fields. The last test covers the program
 * folder and the packing of a time.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "FolderFiles.h"

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

std::vector<std::string> Names(const FolderFileList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetItem(i)->name);
  return out;
}

}  // namespace

TEST(FolderFiles, ResultForNoMatchAndForAnEmptyFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir(dir.path()).mkdir(QStringLiteral("empty"));
  WriteFile(dir.filePath(QStringLiteral("a.csv")), "x");

  FolderFileList list;
  // The entry left in the list shows that the call empties it even when it returns -1.
  list.Add({});
  EXPECT_EQ(ListFolderFiles(list, dir.path() + QStringLiteral("/*.txt")), -1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(ListFolderFiles(list, dir.path() + QStringLiteral("/missing/*.*")), -1);
  // An existing folder with nothing in it gives 0, unlike the pattern without a match above, which
  // gives -1.
  for (const char* pattern : {"/empty/*.*", "/empty/*"}) {
    list.Add({});
    EXPECT_EQ(ListFolderFiles(list, dir.path() + QLatin1String(pattern)), 0) << pattern;
    EXPECT_EQ(list.GetCount(), 0) << pattern;
  }
  // An index outside the list gives null, so callers can test the pointer.
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST(FolderFiles, EntriesCarrySizeAttributesAndLocalTimeStamp) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(QStringLiteral("在庫.csv"));
  WriteFile(file, "12345");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // setFileTime needs an open file, and it comes after the content because a later write would
    // renew the stamp.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(13, 45, 58)),
                              QFileDevice::FileModificationTime));
  }
  QDir(dir.path()).mkdir(QStringLiteral("IMAGE"));
  // The names expected below leave this file out: dot files are not listed.
  WriteFile(dir.filePath(QStringLiteral(".hidden")), "h");
  // Over 4 GiB: only the low 32 bits of the size are kept.
  const QString big = dir.filePath(QStringLiteral("big.bin"));
  WriteFile(big, "");
  // The low 32 bits of 2^32 + 3 are 3, the size expected below. The cast comes before the shift
  // because 1 << 32 does not fit a 32-bit int.
  std::filesystem::resize_file(big.toStdString(), (std::uintmax_t(1) << 32) + 3);

  FolderFileList list;
  ASSERT_EQ(ListFolderFiles(list, dir.path() + QStringLiteral("/*.*")), 0);
  ASSERT_EQ(Names(list), (std::vector<std::string>{"IMAGE", "big.bin", "在庫.csv"}));

  const FolderFileEntry* image = list.GetItem(0);
  EXPECT_EQ(image->attributes & kFolderFileDirectory, kFolderFileDirectory);
  EXPECT_EQ(list.GetItem(1)->size, 3u);
  const FolderFileEntry* csv = list.GetItem(2);
  EXPECT_EQ(csv->size, 5u);
  EXPECT_EQ(csv->attributes, kFolderFileArchive);
  // Hours count 2048, minutes 32 and seconds are halved: 58 / 2 = 29, giving 28093 in all.
  EXPECT_EQ(csv->time, 13 * 2048 + 45 * 32 + 29);
  EXPECT_EQ(csv->date, 44259);  // 2021-03-04 counted from 1899-12-30
  EXPECT_EQ(csv->reserved, 0u);
}

TEST(FolderFiles, WildcardPatterns) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"20210304101010_ABC", "20210304121212_XYZ", "20210305090909_ABC",
                           "readme", "a.htm", "b.html"})
    QDir(dir.path()).mkdir(QString::fromUtf8(name));
  // "20210304*ABC" must match at both ends, so the XYZ folder of that day and the ABC folder of
  // the next day drop out. "?" stands for exactly one character: "?.htm?" takes b.html but not
  // a.htm.
  const struct {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"20210304*ABC", {"20210304101010_ABC"}},
      {"*", {"20210304101010_ABC", "20210304121212_XYZ", "20210305090909_ABC", "a.htm", "b.html",
             "readme"}},
      {"*.htm", {"a.htm"}},
      {"?.htm?", {"b.html"}},
  };
  for (const auto& c : cases) {
    FolderFileList list;
    EXPECT_EQ(ListFolderFilesUtf8(list, dir.path().toStdString() + "/" + c.pattern), 0)
        << c.pattern;
    EXPECT_EQ(Names(list), c.names) << c.pattern;
  }
}

TEST(FolderFiles, ProgramFolderHasNoTrailingSeparator) {
  EXPECT_EQ(GetProgramFolder(), QCoreApplication::applicationDirPath());
  EXPECT_FALSE(GetProgramFolder().endsWith(u'/'));
  // Halving rounds down, so 59 seconds also give 29.
  EXPECT_EQ(PackDosTime(23, 59, 59), 23 * 2048 + 59 * 32 + 29);
}
