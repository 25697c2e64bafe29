// Copying a project folder while the project is in use: the database as one
// consistent state, everything else as it stands, nothing left on failure.
#include "BackupTestSupport.h"

#include <sys/stat.h>

using namespace backuptest;

namespace {

// The key mixes a single quote, a double quote, a space and non-ASCII text, so keying code that
// pastes it into SQL unescaped or narrows it to ASCII cannot open the databases made here.
const std::string kKey = "pa'ss \"キー\"";

class FolderBackup : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on paths below
    // an empty root.
    ASSERT_TRUE(dir.isValid());
    root = fs::path(dir.path().toStdString());
    project = root / "data folder";
    // Neither this folder nor its parent "backups" is created here, so the copier has to make
    // both.
    backup = root / "backups" / "20250102030405_ABC";
    fs::create_directories(project / "IMAGE");
    MakeDatabase(project / "kvpro.mdb", kKey, 400);
    WriteFile(project / "IMAGE" / "A1.jpg", "picture");
    WriteFile(project / "outside.txt", "not part of the project");
  }

  // Small steps, so that the copy is still running when the pause comes.
  kv::DatabaseCopySteps Steps(std::function<void()> pause) {
    kv::DatabaseCopySteps s;
    s.pagesPerStep = 16;
    s.pause = std::move(pause);
    return s;
  }

  QTemporaryDir dir;
  SettingsFolder settings{QString::fromStdString(kKey)};
  fs::path root, project, backup;
};

TEST_F(FolderBackup, OpenWriteTransactionIsLeftOutAndCommitsAfterwards) {
  Db writer(project / "kvpro.mdb", kKey);
  // BEGIN IMMEDIATE takes the write lock before the copy starts and keeps it until the COMMIT at
  // the end, so the copier must manage with read access alone.
  ASSERT_EQ(writer.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  ASSERT_EQ(writer.Exec("INSERT INTO 在庫データ VALUES ('UNCOMMITTED', 'x')"), SQLITE_OK);
  // A journal of the live file beside it must not travel with the copy.
  WriteFile(project / "kvpro.mdb-journal", "stale journal");

  ASSERT_TRUE(kv::CopyProjectFolder(Q(project), Q(backup), Steps({})));

  EXPECT_FALSE(fs::exists(backup / "kvpro.mdb-journal"));
  Db copy(backup / "kvpro.mdb", kKey);
  ASSERT_TRUE(copy.ok);
  EXPECT_EQ(copy.Scalar("PRAGMA integrity_check"), "ok");
  // 400 is the row count from SetUp. 401 would mean that the open INSERT had leaked into the copy.
  EXPECT_EQ(copy.Scalar("SELECT count(*) FROM 在庫データ"), "400");
  EXPECT_EQ(copy.Scalar("SELECT count(*) FROM 在庫データ WHERE 品番 = 'UNCOMMITTED'"), "0");
  EXPECT_EQ(ReadFile(backup / "IMAGE" / "A1.jpg"), "picture");

  // The commit comes after the copy on purpose: it succeeds only if the copier left no lock behind
  // on the live database.
  EXPECT_EQ(writer.Exec("COMMIT"), SQLITE_OK);
}

TEST_F(FolderBackup, WriterCommitsBetweenStepsAndTheCopyShowsOneState) {
  Db writer(project / "kvpro.mdb", kKey);
  sqlite3_busy_timeout(writer.db, 0);  // a held lock would fail the write at once
  // -1 differs from SQLITE_OK (0), so the check below also fails when the copy ends before the
  // write was ever tried.
  int commitResult = -1;
  int pauses = 0;
  auto steps = Steps([&] {
    // The counter is compared before it is raised: calls one to three see 0, 1 and 2 and return,
    // the fourth sees 3 and writes, later ones return again. The commit thus lands once, with part
    // of the copy already done.
    if (pauses++ != 3) return;
    commitResult = writer.Exec(
        "BEGIN; DELETE FROM 在庫データ WHERE rowid % 2 = 0;"
        "INSERT INTO 在庫データ VALUES ('LATE', 'y'); COMMIT");
  });

  ASSERT_TRUE(kv::CopyProjectFolder(Q(project), Q(backup), steps));

  EXPECT_EQ(commitResult, SQLITE_OK);
  Db copy(backup / "kvpro.mdb", kKey);
  EXPECT_EQ(copy.Scalar("PRAGMA integrity_check"), "ok");
  // Comparing with the writer and not with a fixed number ties the copy to the state after the
  // commit. With rowids 1 to 400 the DELETE leaves 200 rows and LATE makes 201; a copy still
  // showing 400 would be the older state.
  EXPECT_EQ(copy.Scalar("SELECT count(*) FROM 在庫データ"), writer.Scalar("SELECT count(*) FROM 在庫データ"));
  EXPECT_EQ(copy.Scalar("SELECT count(*) FROM 在庫データ WHERE 品番 = 'LATE'"), "1");
}

TEST_F(FolderBackup, LinksAreCopiedAsLinks) {
  // The link is made before its target exists, which is allowed because creating a symbolic link
  // does not look at the target.
  fs::create_directory_symlink(root / "elsewhere", project / "IMAGE" / "shared");
  fs::create_directory(root / "elsewhere");
  WriteFile(root / "elsewhere" / "big.bin", "must not be copied");
  fs::create_symlink("../outside.txt", project / "note");

  ASSERT_TRUE(kv::CopyProjectFolder(Q(project), Q(backup)));

  EXPECT_TRUE(fs::is_symlink(backup / "IMAGE" / "shared"));
  // read_symlink returns the stored text, so the absolute target here and the relative one below
  // must both arrive unchanged, neither resolved nor rewritten for the new place.
  EXPECT_EQ(fs::read_symlink(backup / "IMAGE" / "shared"), root / "elsewhere");
  EXPECT_TRUE(fs::is_symlink(backup / "note"));
  EXPECT_EQ(fs::read_symlink(backup / "note"), "../outside.txt");
}

TEST_F(FolderBackup, FileNotKeyedYetIsCopiedAsItIs) {
  // The 400-row file from SetUp goes first, so the 10 rows counted in the copy can only come from
  // the new database.
  fs::remove(project / "kvpro.mdb");
  MakeDatabase(project / "kvpro.mdb", "", 10);

  ASSERT_TRUE(kv::CopyProjectFolder(Q(project), Q(backup)));

  Db copy(backup / "kvpro.mdb", "");
  EXPECT_EQ(copy.Scalar("SELECT count(*) FROM 在庫データ"), "10");
}

// This does not use the fixture: each case gets its own temporary folder in the loop, so a moved
// or replaced source cannot affect the next case.
TEST(FolderBackupRefusal, RefusedOrFailedCopiesLeaveNoBackupAndTouchNothing) {
  SettingsFolder settings{QString::fromStdString(kKey)};
  struct Case {
    const char* what;
    std::function<void(const fs::path& root, const fs::path& data)> arrange;
    const char* destination;  // below the temporary folder
    bool destinationExistedBefore;
  };
  const Case cases[] = {
      {"missing source", [](const fs::path& root, const fs::path& data) { fs::rename(data, root / "moved"); },
       "backups/20250102030405_ABC", false},
      {"destination inside the source", [](const fs::path&, const fs::path&) {},
       "data/IMAGE/20250102030405_ABC", false},
      {"destination already holds files",
       [](const fs::path& root, const fs::path&) { WriteFile(root / "occupied" / "mine.txt", "keep"); },
       "occupied", true},
      {"database under another key",
       [](const fs::path&, const fs::path& data) {
         // The settings still hold kKey, so the copier meets a database that its configured key
         // does not open.
         fs::remove(data / "kvpro.mdb");
         MakeDatabase(data / "kvpro.mdb", "other key", 3);
       },
       "backups/20250102030405_ABC", false},
      {"not a database",
       [](const fs::path&, const fs::path& data) { WriteFile(data / "kvpro.mdb", std::string(4096, 'x')); },
       "backups/20250102030405_ABC", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path data = root / "data";
    MakeDatabase(data / "kvpro.mdb", kKey, 20);
    WriteFile(data / "IMAGE" / "A1.jpg", "picture");
    c.arrange(root, data);
    const fs::path dest = root / c.destination;
    // Read after arrange, because some cases replace the database: the comparison is with what the
    // copier was given.
    const std::string before = ReadFile(data / "kvpro.mdb");

    EXPECT_FALSE(kv::CopyProjectFolder(Q(data), Q(dest)));

    // One check covers both kinds of case: a destination that was absent must still be absent,
    // with no half-filled folder left, and "occupied" must still be there with its file.
    EXPECT_EQ(fs::exists(dest), c.destinationExistedBefore);
    if (c.destinationExistedBefore) {
      EXPECT_EQ(ReadFile(dest / "mine.txt"), "keep");
    }
    EXPECT_EQ(ReadFile(data / "kvpro.mdb"), before);
  }
}

}  // namespace
