#pragma once

// A project folder in a temporary folder, put in use for one test, with the
// store clock fixed at 2024-03-05 06:07:08.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "GoodsPictures.h"
#include "ProjectRecord.h"

#include <ostream>
#include "QtTestPrinters.h"

// Readable QString values in failure messages.

namespace mediatest {

inline const QString kStamp = QStringLiteral("20240305060708");

// How long a test waits for a player or a file written in the background
// before it fails: long enough for a machine busy with other work.
inline constexpr int kWaitLimitMs = 60000;

class ProjectFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    ASSERT_TRUE(QDir(tmp_.path()).mkdir(QStringLiteral("proj")));
    CurrentProject.Dir = Root(QStringLiteral("proj"));
  }
  void TearDown() override { ProjectRecordInit(CurrentProject); }

  // A path below the temporary folder.
  QString Root(const QString& rel) const { return tmp_.filePath(rel); }
  // A path below the project's IMAGE folder.
  QString Image(const QString& rel) const { return Root(QStringLiteral("proj/IMAGE/") + rel); }

  static void MakeDir(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }
  static void Touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Fills a folder with `count` plain files.
  static void Fill(const QString& folder, int count) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) Touch(folder + QStringLiteral("/f%1.jpg").arg(i));
  }
  static void WriteImage(const QString& path, QSize size, const char* format,
                         QColor color = QColor(Qt::green)) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(path, format)) << path.toStdString();
  }

  // Every entry below the temporary folder, hidden ones included, with the
  // size of each file.
  QStringList Tree() const {
    QStringList out;
    QDirIterator it(tmp_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      it.next();
      const QFileInfo info = it.fileInfo();
      out << QDir(tmp_.path()).relativeFilePath(info.filePath()) +
                 (info.isDir() ? QStringLiteral("/") : QStringLiteral(" %1").arg(info.size()));
    }
    out.sort();
    return out;
  }

  QTemporaryDir tmp_;
  kv::ScopedPictureStoreClock clock_{[] { return QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8)); }};
};

}  // namespace mediatest
