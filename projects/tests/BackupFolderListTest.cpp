// The restore's list of backup folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

#include "database/BackupFolderList.h"

namespace {

namespace fs = std::filesystem;

// Each name rule is met or broken by a folder of its own, and the names found are compared in
// order before symbol, date and time are checked.
TEST(BackupFolderList, ListsBackupNamedFoldersNewestFirst) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  struct Case {
    const char* name;
    bool folder;
    int minutesAgo;
    bool listed;
  };
  // The refused entries are all one minute old, newer than the accepted ones, so one let through
  // by mistake would head the list.
  const Case cases[] = {
      {"20250102030405_ABC", true, 30, true},
      {"20240101000000_長い記号 X", true, 10, true},
      {"20250102030406_ABC", true, 20, true},
      {"20250102030407_", true, 5, true},
      {"2025010203040_ABC", true, 1, false},      // thirteen digits
      {"2025010203040x_ABC", true, 1, false},     // a letter among them
      {"20250102030405ABC", true, 1, false},      // no "_"
      {"20250102030405-ABC", true, 1, false},
      {"２0250102030405_ABC", true, 1, false},    // a full-width digit
      {".20250102030405_ABC", true, 1, false},    // hidden
      {"20250102030408_FILE", false, 1, false},   // a plain file
  };
  for (const Case& c : cases) {
    const fs::path p = root / c.name;
    if (c.folder) {
      fs::create_directory(p);
    } else {
      QFile f(QString::fromStdString(p.string()));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Set last, because creating the entry stamps it with the current time.
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(c.minutesAgo));
  }

  const auto items = kv::ListBackupFolders(dir.path());

  QStringList names;
  for (const auto& item : items) names << item.name;
  // The order goes by modification time, not by name: the 2024 folder is ten minutes old and so
  // comes before two from 2025.
  EXPECT_EQ(names, QStringList({QStringLiteral("20250102030407_"), QString::fromUtf8("20240101000000_長い記号 X"),
                                QStringLiteral("20250102030406_ABC"), QStringLiteral("20250102030405_ABC")}));
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].symbol, QString::fromUtf8("長い記号 X"));
  // Date and time are cut from the fourteen digits of the name, not taken from the folder's age.
  EXPECT_EQ(items[1].date, QStringLiteral("2024/01/01"));
  EXPECT_EQ(items[1].time, QStringLiteral("00:00:00"));
  EXPECT_EQ(items[2].date, QStringLiteral("2025/01/02"));
  EXPECT_EQ(items[2].time, QStringLiteral("03:04:06"));
  EXPECT_EQ(items[0].symbol, QString());

  // A folder that does not exist gives an empty list.
  EXPECT_TRUE(kv::ListBackupFolders(dir.filePath(QStringLiteral("missing"))).empty());
}

}  // namespace
