// The launcher's backup: data folder and settings, or nothing at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "SettingsStore.h"
#include "database/ProjectBackup.h"
#include "database/ProjectItemFile.h"

namespace {

// Every test gets its own settings file, a data folder with one picture and an already existing
// backup folder, all inside a temporary folder. The settings path is not part of the fixture
// object, so TearDown has to reset it.
class ProjectBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    kv::SetSettingsFilePath(dir.filePath(QStringLiteral("config/Morvane.ini")));
    // The item is written as two branches, its own values first and SOUTITEMS second. The import
    // check relies on both the count and this order.
    kv::WriteSettingsBranch(QStringLiteral("Items\\ABC"),
                            {{QString(), {{QStringLiteral("NAME"), QStringLiteral("本社")}}},
                             {QStringLiteral("SOUTITEMS"), {{QStringLiteral("0"), QStringLiteral("品番")}}}});
    data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/IMAGE")));
    QFile f(data + QStringLiteral("/IMAGE/A1.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("picture");
    f.close();
    backup = dir.filePath(QStringLiteral("kv backup/20250102030405_ABC"));
    ASSERT_TRUE(QDir().mkpath(backup));  // the dialog makes it first
  }
  void TearDown() override { kv::SetSettingsFilePath(QString()); }

  QTemporaryDir dir;
  QString data, backup;
};

TEST_F(ProjectBackup, BackupHoldsTheDataAndTheSettings) {
  ASSERT_TRUE(kv::BackupProjectData(QStringLiteral("ABC"), data, backup));

  EXPECT_TRUE(QFile::exists(backup + QStringLiteral("/IMAGE/A1.jpg")));
  // Importing item.dat under another symbol reads the settings back without relying on the file's
  // format.
  ASSERT_TRUE(kv::ImportItemFile(backup + QStringLiteral("/item.dat"), QStringLiteral("ABC"),
                                 QStringLiteral("XYZ"), QStringLiteral("新"), QStringLiteral("/d")));
  const auto xyz = kv::ReadSettingsBranch(QStringLiteral("Items\\XYZ"));
  ASSERT_EQ(xyz.size(), 2u);
  EXPECT_EQ(xyz[1].values.front().second, QStringLiteral("品番"));
}

TEST_F(ProjectBackup, SettingsThatCannotBeWrittenFailTheBackup) {
  // No settings were written for UNKNOWN, so the call must fail, remove even the folder SetUp
  // made, and leave the source picture alone.
  EXPECT_FALSE(kv::BackupProjectData(QStringLiteral("UNKNOWN"), data, backup));
  EXPECT_FALSE(QFileInfo::exists(backup));
  EXPECT_TRUE(QFile::exists(data + QStringLiteral("/IMAGE/A1.jpg")));
}

}  // namespace
