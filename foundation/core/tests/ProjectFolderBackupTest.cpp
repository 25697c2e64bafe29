// A database snapshot is a file the database object opens with the project
// password: both key and pin the cipher the same way.
#include "DatabaseTestSupport.h"

#include "ProjectFolderBackup.h"

TEST(ProjectFolderBackup, SnapshotOpensWithTheDatabaseObject) {
  QTemporaryDir dir;
  const std::string path = testdb::NewFile(dir);
  {
    yxDAODataBase db;
    ASSERT_TRUE(db.CreateEngine());
    ASSERT_TRUE(db.Open(path, false, false, testdb::kKey));
    (void)db.Execute("CREATE TABLE 倉庫 (名前 VarChar(20))");
    ASSERT_TRUE(db.Execute("INSERT INTO 倉庫 VALUES ('本社')"));
  }
  const QString copy = dir.filePath(QStringLiteral("copy.mdb"));

  ASSERT_TRUE(kv::SnapshotDatabaseFile(QString::fromStdString(path), copy, testdb::kKey));

  yxDAODataBase db;
  ASSERT_TRUE(db.CreateEngine());
  EXPECT_FALSE(db.Open(copy, false, true, QStringLiteral("wrong")));
  ASSERT_TRUE(db.Open(copy, false, true, QString::fromStdString(testdb::kKey)));
  EXPECT_EQ(testdb::Scalar(db, "SELECT 名前 FROM 倉庫"), "本社");
}
