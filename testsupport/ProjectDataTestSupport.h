#pragma once

// For test runners that link the data library (no Qt GUI needed).
//
// A project folder with a current (version 45) kvpro.mdb in a temporary
// folder, opened on the program's database object, with a settings file of
// its own. For every test that needs a real project database:
//
//   class MyTest : public kvtest::ProjectDbTest {};
//   TEST_F(MyTest, ...) { kv::TheDatabase().Execute(...); ... }
//
// Also small query helpers.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

#include "Kvdatabasedef.h"
#include "ProjectFileCheck.h"
#include "ProjectSchema.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"
#include "yxDAODataBase.h"

namespace kvtest {

// Every row of a query on the database object as cell texts; the first row
// holds the column names. A refused query gives no rows at all.
inline std::vector<std::vector<std::string>> Query(const std::string& sql,
                                                   yxDAODataBase& db = kv::TheDatabase()) {
  std::vector<std::vector<std::string>> out;
  try {
    yxDAORecordset rs;
    db.OpenRecordset(sql, rs);
    std::vector<std::string> names;
    rs.LoadFieldNames(names);
    out.push_back(names);
    std::vector<DbValue> row;
    while (rs.FetchRow(row, static_cast<int>(names.size()))) {
      std::vector<std::string> cells;
      for (const auto& v : row) cells.push_back(v.ToText());
      out.push_back(cells);
    }
  } catch (const DbError&) {
    out.clear();
  }
  return out;
}

// The one cell of a one-value query; "<no row>" when there is none.
inline std::string Scalar(const std::string& sql, yxDAODataBase& db = kv::TheDatabase()) {
  const auto rows = Query(sql, db);
  return rows.size() > 1 && !rows[1].empty() ? rows[1][0] : std::string("<no row>");
}

// Writes a project folder with a version-45 kvpro.mdb (keyed with the
// database password) into `folder`, as its first opening leaves it (the
// settings note the key), leaving nothing open. The settings file in use
// decides the password.
//
// Keying a file derives its key from the password, which the first opening
// does several times: the costliest step of most tests' set-up under the
// sanitizers. So the file is opened once per process for each password and
// copied after that.
inline bool MakeCurrentProjectFolder(const QString& folder) {
  static std::map<QString, QByteArray> opened;  // kvpro.mdb by password
  const QString password = kv::DatabasePassword();
  const QString path = QDir(folder).filePath(QStringLiteral("kvpro.mdb"));
  const auto made = opened.find(password);
  if (made == opened.end()) {
    if (!kv::WriteProjectTemplate(folder)) return false;
    const bool ok = kv::OpenProjectFile(path) == kv::ProjectFileOpen::Open;
    CloseProjectDatabase();
    QFile file(path);
    if (!ok || !file.open(QIODevice::ReadOnly)) return false;
    opened.emplace(password, file.readAll());
    return true;
  }
  if (!QDir().mkpath(QDir(folder).filePath(QStringLiteral("IMAGE")))) return false;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(made->second) != made->second.size())
    return false;
  file.close();
  kv::NoteKeyedProjectFile(path, password.toStdString());
  return true;
}

// A temporary project folder with a current database, open on the database
// object for the test, and a settings file of its own.
class ProjectDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(InitDatabaseEngine());
    ASSERT_TRUE(MakeCurrentProjectFolder(ProjectDir()));
    ASSERT_EQ(kv::OpenProjectFile(DbPath()), kv::ProjectFileOpen::Open);
  }

  void TearDown() override {
    CloseProjectDatabase();
    kv::SetSettingsFilePath(QString());
  }

  QString ProjectDir() const { return tmp_.filePath(QStringLiteral("project")); }
  QString DbPath() const { return tmp_.filePath(QStringLiteral("project/kvpro.mdb")); }
  QString TempPath(const QString& name) const { return tmp_.filePath(name); }

  QTemporaryDir tmp_;
};

}  // namespace kvtest
