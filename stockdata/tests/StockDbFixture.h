#pragma once

// A keyed project database held by the program's database object, with the
// tables the stock tests need, and a settings file of the test's own with a
// project in use.

#include <QString>
#include <QStringList>

#include "../../foundation/core/tests/DatabaseTestSupport.h"
#include "../../foundation/core/tests/SettingsTestSupport.h"
#include "ProjectRecord.h"
#include "SchemaTestSupport.h"
#include "yxDAODataBase.h"

namespace stocktest {

// Creates the table from its statement; fails the test when the engine
// refuses it.
inline void CreateTable(yxDAODataBase& db, const QString& sql) {
  ASSERT_TRUE(db.ExecuteAccepted(sql)) << sql.toStdString();
}

// The three display-setting tables as the project file has them (columns
// in the order the resets insert by).
inline void CreateDisplaySettingTables(yxDAODataBase& db) {
  kvtest::CreateProjectTables(db, {"表示設定", "出庫表示設定", "商品マスタ表示設定"});
}

class ProjectDbTest : public TempSettingsTest {
 protected:
  void SetUp() override {
    TempSettingsTest::SetUp();
    ASSERT_TRUE(dbDir_.isValid());
    dbPath_ = testdb::NewFile(dbDir_);
    ASSERT_TRUE(db().CreateEngine());
    ASSERT_TRUE(db().Open(dbPath_, false, false, testdb::kKey));
    CreateDisplaySettingTables(db());
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("TESTPRJ");
  }
  void TearDown() override {
    ProjectRecordInit(CurrentProject);
    db().Close();
    TempSettingsTest::TearDown();
  }

  static yxDAODataBase& db() { return kv::TheDatabase(); }

  std::string Scalar(const QString& sql) { return testdb::Scalar(db(), sql.toStdString()); }

  QTemporaryDir dbDir_;
  std::string dbPath_;
};

}  // namespace stocktest
