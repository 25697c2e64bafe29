#pragma once

// Folders, files and keyed databases for the backup tests.

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CipherKey.h"
#include "ProjectFolderBackup.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "SqlStatement.h"

namespace backuptest {

namespace fs = std::filesystem;

inline QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

inline void WriteFile(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One connection of its own, keyed like the program's, as another running
// copy of the program would hold it.
struct Db {
  explicit Db(const fs::path& path, const std::string& key, bool create = false) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    ok = sqlite3_open_v2(path.string().c_str(), &db, flags, nullptr) == SQLITE_OK &&
         kv::ApplyProjectKey(db, key);
  }
  ~Db() { sqlite3_close(db); }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  int Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

  // The first column of the first row as text; the result code when the
  // query fails.
  std::string Scalar(const std::string& sql) {
    kv::SqlStatement st;
    std::string out;
    int rc = st.Prepare(db, sql.c_str());
    if (rc == SQLITE_OK) rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(st.get(), 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    } else {
      out = "error " + std::to_string(rc);
    }
    return out;
  }

  sqlite3* db = nullptr;
  bool ok = false;
};

// A project database with `rows` committed rows of about a kilobyte each, so
// that a copy in small steps takes many of them.
inline void MakeDatabase(const fs::path& path, const std::string& key, int rows) {
  fs::create_directories(path.parent_path());
  Db db(path, key, true);
  ASSERT_TRUE(db.ok);
  ASSERT_EQ(db.Exec("CREATE TABLE 在庫データ (品番 TEXT, 備考 TEXT)"), SQLITE_OK);
  ASSERT_EQ(db.Exec("BEGIN"), SQLITE_OK);
  for (int i = 0; i < rows; ++i)
    ASSERT_EQ(db.Exec("INSERT INTO 在庫データ VALUES ('A" + std::to_string(i) + "', hex(randomblob(500)))"),
              SQLITE_OK);
  ASSERT_EQ(db.Exec("COMMIT"), SQLITE_OK);
}

// A settings file of its own, holding the database password.
class SettingsFolder {
 public:
  explicit SettingsFolder(const QString& password) {
    kv::SetSettingsFilePath(dir_.filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    WriteSystemSetting(QStringLiteral("DBPASSWORD"), password);
  }
  ~SettingsFolder() { kv::SetSettingsFilePath(QString()); }
  QString Path() const { return dir_.filePath(QStringLiteral("Ferrowyn/Morvane.ini")); }

 private:
  QTemporaryDir dir_;
};

}  // namespace backuptest
