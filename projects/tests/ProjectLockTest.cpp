// The restore's test whether another connection holds a project database.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sqlcipher/sqlite3.h>

#include "CipherKey.h"
#include "ProjectLock.h"
#include "ProjectStoreFixture.h"
#include "RegistrySettings.h"

namespace {

// A connection of its own on "kvpro.mdb" in a folder, keyed or plain.
class Holder {
 public:
  // The folder has to exist already, since SQLite creates the file but not its directory.
  Holder(const QString& folder, bool keyed) {
    const std::string path = QFile::encodeName(folder + QStringLiteral("/kvpro.mdb")).toStdString();
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
    if (keyed) {
      // The key has to be set before the first statement that touches the file; SQLCipher can't
      // read or create the pages properly otherwise.
      EXPECT_TRUE(kv::ApplyProjectKey(db_, kv::DatabasePassword().toStdString()));
    }
    // Gives the inserts a table and makes SQLite write a real database into a new file.
    Exec("CREATE TABLE IF NOT EXISTS T (A INTEGER)");
  }
  ~Holder() { sqlite3_close(db_); }
  void Exec(const char* sql) { EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

 private:
  sqlite3* db_ = nullptr;
};

class ProjectLockTest : public kvtest::ProjectStoreTest {};

TEST_F(ProjectLockTest, OnlyAnotherConnectionsTransactionCountsAsALock) {
  const QString none = Path(QStringLiteral("none"));
  QDir().mkpath(none);
  EXPECT_FALSE(kv::IsProjectDatabaseLocked(none));
  const QString text = Path(QStringLiteral("text"));
  // A file that is no database counts as not locked, just like the absent one above.
  kvtest::WriteFile(text + QStringLiteral("/kvpro.mdb"), "no database");
  EXPECT_FALSE(kv::IsProjectDatabaseLocked(text));

  for (const bool keyed : {false, true}) {
    const QString folder = Path(keyed ? QStringLiteral("keyed") : QStringLiteral("plain"));
    QDir().mkpath(folder);
    Holder other(folder, keyed);
    EXPECT_FALSE(kv::IsProjectDatabaseLocked(folder)) << "open, idle; keyed " << keyed;
    // IMMEDIATE takes the write lock at once instead of at the first write.
    other.Exec("BEGIN IMMEDIATE");
    other.Exec("INSERT INTO T VALUES (1)");
    EXPECT_TRUE(kv::IsProjectDatabaseLocked(folder)) << "writing; keyed " << keyed;
    other.Exec("COMMIT");
    // The holder is still open here, so the answer depends on its transaction and not on its
    // connection.
    EXPECT_FALSE(kv::IsProjectDatabaseLocked(folder)) << "committed; keyed " << keyed;
    // The test took nothing away: the other connection writes on.
    other.Exec("INSERT INTO T VALUES (2)");
  }
}

}  // namespace
