// The project file's upgrade as the program runs it, on a version-1 file
// with a stock row: the tables, columns, declared types and indexes it leaves
// are those listed in tests/data/project_schema.txt (the expected schema is
// data, reviewed when it changes, never a copy of the steps); every step run
// a second time changes nothing; the stored values survive every column
// change; and names that are keywords elsewhere work in the statements.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <string>
#include <vector>

#include "ProjectDbTestSupport.h"
#include "ProjectSchema.h"
#include "SchemaTestSupport.h"
#include "SettingsStore.h"
#include "yxDAODataBase.h"

using kvtest::Query;
using kvtest::Scalar;

namespace {

class SchemaReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(kv::WriteProjectTemplate(Folder()));
    ASSERT_TRUE(db_.CreateEngine());
    ASSERT_TRUE(db_.Open(Path(), false, false, std::nullopt));
    ASSERT_EQ(kv::ReadProjectSchemaVersion(db_), 1);
    for (const char* sql : {
             "INSERT INTO 在庫データ (品番,商品名,仕入,原価,仕入個数,仕入日,商品説明,フォルダＩＤ,出庫数) "
             "VALUES ('A-001','赤いりんご',1200,1250,3,'2024/01/05','0123\\r\\n説明',7,1)",
             "INSERT INTO 在庫フォルダ (フォルダＩＤ,名称) VALUES (7,'果物')"})
      ASSERT_TRUE(db_.Execute(sql)) << sql;
  }
  void TearDown() override {
    db_.Close();
    kv::SetSettingsFilePath(QString());
  }

  QString Folder() const { return tmp_.filePath(QStringLiteral("p")); }
  QString Path() const { return QDir(Folder()).filePath(QStringLiteral("kvpro.mdb")); }

  // Upgrades the file from version 1 as an opening does.
  void Upgrade() {
    int failedStep = -1;
    ASSERT_TRUE(kv::UpgradeProjectSchema(db_, 1, &failedStep));
    EXPECT_EQ(failedStep, 0);
    kv::EnsureProjectIndexes(db_);
    kv::EnsureStoredTotalsRulesColumn(db_);
    kv::EnsureImportPatternReadingColumn(db_);
  }

  // Compares the file's schema with the one listed in `listed`; on a
  // difference the schema found is written beside the build for review.
  void ExpectTheListedSchema(const QString& listed) {
    const std::string expected = kvtest::ReadSchemaFile(listed);
    const std::string found = kvtest::SchemaTextOfFile(Path());
    EXPECT_EQ(found, expected);
    if (found != expected) {
      QFile out(QFileInfo(listed).completeBaseName() + QStringLiteral(".found.txt"));
      if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) out.write(found.data(), qint64(found.size()));
      ADD_FAILURE() << "The schema differs from " << listed.toStdString() << ". What the program left is in "
                    << QFileInfo(out).absoluteFilePath().toStdString()
                    << "; when the change is intended, review it and copy it over the listed schema.";
    }
  }

  QTemporaryDir tmp_;
  yxDAODataBase db_;
};

TEST_F(SchemaReplay, UpgradeFromVersionOneGivesTheListedSchemaAndASecondRunChangesNothing) {
  ExpectTheListedSchema(kvtest::TemplateSchemaFile());
  Upgrade();
  ExpectTheListedSchema(kvtest::ProjectSchemaFile());
  EXPECT_EQ(kv::ReadProjectSchemaVersion(db_), kv::kProjectSchemaVersion);

  // The stock row went through every column change intact.
  EXPECT_EQ(Query("SELECT 品番,商品名,仕入,原価,仕入個数,在庫数,出庫数,商品説明,フォルダＩＤ FROM 在庫データ", db_),
            (std::vector<std::vector<std::string>>{
                {"品番", "商品名", "仕入", "原価", "仕入個数", "在庫数", "出庫数", "商品説明", "フォルダＩＤ"},
                {"A-001", "赤いりんご", "1200", "1250", "3", "2", "1", "0123\\r\\n説明", "7"}}));
  EXPECT_EQ(Scalar("SELECT FSID FROM 在庫フォルダ", db_), "STANDARD");
  EXPECT_EQ(Scalar("SELECT NAME FROM フォルダセット WHERE FSID='STANDARD'", db_), "標準");

  // Every step again on the current file: each definition meets its table,
  // column or index and is passed over; the standard folder set, written
  // only when its table is new, stays single.
  for (int step : kv::ProjectUpgradeStepsAbove(0)) EXPECT_TRUE(kv::RunProjectUpgradeStep(db_, step)) << step;
  kv::EnsureProjectIndexes(db_);
  kv::EnsureStoredTotalsRulesColumn(db_);
  kv::EnsureImportPatternReadingColumn(db_);
  ExpectTheListedSchema(kvtest::ProjectSchemaFile());
  EXPECT_EQ(Scalar("SELECT count(*) FROM フォルダセット", db_), "1");
}

TEST_F(SchemaReplay, NamesThatAreKeywordsElsewhereWork) {
  Upgrade();
  struct Case {
    const char* write;
    const char* read;
    const char* expected;
  };
  const Case cases[] = {
      {"INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('k','v','20240101120000')",
       "SELECT KEY & VALUE & RANK FROM データ入力", "kv20240101120000"},
      {"UPDATE ユーザ SET PASS='p', TYPE=1 WHERE USER='ADMIN'",
       "SELECT USER & PASS & TYPE FROM ユーザ WHERE USER='admin'", "ADMINp1"},
      {"UPDATE 在庫フォルダ SET OPEN=1, VIRTUAL='S1'", "SELECT OPEN & VIRTUAL FROM 在庫フォルダ", "1S1"},
      {"UPDATE 通し番号テーブル SET 番号=5 WHERE ID='ID'", "SELECT 番号 FROM 通し番号テーブル", "5"},
      {"UPDATE VERSION SET VERSION=45", "SELECT VERSION FROM VERSION", "45"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(db_.Execute(c.write)) << c.write;
    EXPECT_EQ(Scalar(c.read, db_), c.expected) << c.read;
  }
  EXPECT_EQ(Scalar("SELECT FSID & RANK & NAME FROM フォルダセット", db_), "STANDARD0標準");
}

}  // namespace
