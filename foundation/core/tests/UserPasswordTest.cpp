// The user password and the serial-number counter on a real project file
// held by the program's database object.
#include "DatabaseTestSupport.h"
#include "PasswordHash.h"
#include "SchemaTestSupport.h"
#include "UserPassword.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <set>
#include <thread>

using testdb::kKey;
using testdb::Scalar;

namespace {

// Gives each test a fresh keyed project file with the two tables it needs. The file is opened in
// the program-wide database object, because the functions under test take no database argument and
// work on that one.
class ProjectDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = testdb::NewFile(dir);
    ASSERT_TRUE(db().CreateEngine());
    ASSERT_TRUE(db().Open(path, false, false, kKey));
    kvtest::CreateProjectTables(db(), {"ユーザ", "通し番号テーブル"});
  }
  // The database object outlives the test, so it has to let go of the file before the temporary
  // directory is removed and the next test opens its own.
  void TearDown() override { db().Close(); }

  static yxDAODataBase& db() { return kv::TheDatabase(); }
  std::string Pass() { return Scalar(db(), "SELECT PASS FROM ユーザ WHERE USER='ADMIN'"); }
  // Lets SQL decide, so that NULL and an empty text can be told apart; the answer is "1" for NULL.
  std::string PassIsNull() { return Scalar(db(), "SELECT PASS IS NULL FROM ユーザ WHERE USER='ADMIN'"); }

  QTemporaryDir dir;
  std::string path;
};

using UserPasswordTest = ProjectDbTest;
using SerialNumberTest = ProjectDbTest;

// Reading the state is not free of side effects: when PASS holds the marker text,
// AdminPasswordState also replaces it with NULL.
TEST_F(UserPasswordTest, NoPasswordFormsReadAsNoneAndTheMarkerBecomesNull) {
  struct Case {
    const char* insert;
    bool markerCleared;
  } cases[] = {
      {"INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN',NULL)", false},
      {"INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN','')", false},
      {"INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN','   ')", false},
      {"INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN','TEMO_WIRG502')", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert);
    (void)db().Execute("DELETE FROM ユーザ");
    ASSERT_TRUE(db().Execute(c.insert));
    EXPECT_EQ(AdminPasswordState(), kv::PasswordState::None);
    if (c.markerCleared) {
      EXPECT_EQ(PassIsNull(), "1");
    }
    // With no password set, a blank entry is the right one. The marker text is refused as an
    // entry, even in the case where it was the stored value.
    EXPECT_EQ(VerifyAdminPassword(QStringLiteral("  ")), kv::PasswordCheck::Ok);
    EXPECT_EQ(VerifyAdminPassword(QStringLiteral("TEMO_WIRG502")), kv::PasswordCheck::Wrong);
  }
  (void)db().Execute("DELETE FROM ユーザ");
  EXPECT_EQ(AdminPasswordState(), kv::PasswordState::None);  // no ADMIN row
}

TEST_F(UserPasswordTest, PasswordIsStoredHashedTrimmedAndVerified) {
  ASSERT_TRUE(db().Execute("INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN','')"));
  // The first entry checks trimming. The other two carry quotes and SQL comment signs, which must
  // be stored as data and not change the statement.
  for (const QString& pw : {QStringLiteral("  SECRET1  "), QStringLiteral("O'NEIL"), QStringLiteral("A''B;--")}) {
    SCOPED_TRACE(pw.toStdString());
    ASSERT_TRUE(ChangeUserPassword(pw));
    const QString stored = QString::fromStdString(Pass());
    EXPECT_TRUE(kv::IsPasswordHash(stored)) << stored.toStdString();
    // Compares with the trimmed form, because the blanks around the entry are not part of the
    // password.
    EXPECT_FALSE(stored.contains(pw.trimmed()));
    EXPECT_EQ(AdminPasswordState(), kv::PasswordState::Set);
    EXPECT_EQ(VerifyAdminPassword(pw.trimmed()), kv::PasswordCheck::Ok);
    // The entry is trimmed when checked as well, so outer blanks do not matter on either side.
    EXPECT_EQ(VerifyAdminPassword(QStringLiteral(" ") + pw + QStringLiteral(" ")), kv::PasswordCheck::Ok);
    EXPECT_EQ(VerifyAdminPassword(pw.trimmed().chopped(1)), kv::PasswordCheck::Wrong);
    EXPECT_EQ(VerifyAdminPassword(QString()), kv::PasswordCheck::Wrong);
  }
  // A blank new password removes the old one, which is stored as NULL and not as a hash of
  // nothing.
  ASSERT_TRUE(ChangeUserPassword(QStringLiteral("   ")));
  EXPECT_EQ(PassIsNull(), "1");
  EXPECT_EQ(AdminPasswordState(), kv::PasswordState::None);

  (void)db().Execute("DELETE FROM ユーザ");
  // Without an ADMIN row there is nothing to change, so both setting and removing a password
  // report failure.
  EXPECT_FALSE(ChangeUserPassword(QStringLiteral("NEW")));
  EXPECT_FALSE(ChangeUserPassword(QString()));
}

TEST_F(UserPasswordTest, ClearTextFromAnOlderVersionIsAcceptedOnceAndThenStoredHashed) {
  ASSERT_TRUE(db().Execute("INSERT INTO ユーザ (USER,PASS) VALUES ('ADMIN','OLD1 ')"));
  EXPECT_EQ(AdminPasswordState(), kv::PasswordState::Set);
  EXPECT_EQ(VerifyAdminPassword(QStringLiteral("OLD2")), kv::PasswordCheck::Wrong);
  // A wrong entry leaves the clear text as it was; only the successful check below replaces it
  // with a hash.
  EXPECT_EQ(Pass(), "OLD1 ");
  EXPECT_EQ(VerifyAdminPassword(QStringLiteral("OLD1")), kv::PasswordCheck::Ok);
  EXPECT_TRUE(kv::IsPasswordHash(QString::fromStdString(Pass())));
  // The same entry has to pass again, now against the hash.
  EXPECT_EQ(VerifyAdminPassword(QStringLiteral("OLD1")), kv::PasswordCheck::Ok);
  EXPECT_EQ(VerifyAdminPassword(QStringLiteral("OLD2")), kv::PasswordCheck::Wrong);
}

// A failed read must stay distinct from None, or a missing table would look like a project without
// a password. The closed database at the end gives the same answer.
TEST_F(UserPasswordTest, UnreadableUserTableIsAnError) {
  (void)db().Execute("DROP TABLE ユーザ");
  EXPECT_EQ(AdminPasswordState(), kv::PasswordState::Error);
  EXPECT_EQ(VerifyAdminPassword(QStringLiteral("X")), kv::PasswordCheck::Error);
  EXPECT_FALSE(ChangeUserPassword(QStringLiteral("X")));
  db().Close();
  EXPECT_EQ(AdminPasswordState(), kv::PasswordState::Error);
}

TEST_F(SerialNumberTest, HandsOutTheStoredNumberAndMovesTheCounterOn) {
  ASSERT_TRUE(db().Execute("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID',NULL)"));
  // The stored value is handed out and one more is written back. NULL counts as 0, so this draw
  // returns 0 and leaves 1.
  EXPECT_EQ(NextSerialNumber(), 0);
  EXPECT_EQ(Scalar(db(), "SELECT 番号 FROM 通し番号テーブル"), "1");
  EXPECT_EQ(NextSerialNumber(), 1);
  EXPECT_EQ(NextSerialNumber(), 2);
}

TEST_F(SerialNumberTest, WithoutExactlyOneRowNothingIsHandedOutOrChanged) {
  EXPECT_EQ(NextSerialNumber(), -1);
  ASSERT_TRUE(db().Execute("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID',5)"));
  ASSERT_TRUE(db().Execute("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID2',9)"));
  EXPECT_EQ(NextSerialNumber(), -1);
  EXPECT_EQ(NextSerialNumber(), -1);
  // 5 + 9 = 14 shows that the refused draws moved neither row.
  EXPECT_EQ(Scalar(db(), "SELECT SUM(番号) FROM 通し番号テーブル"), "14");
  (void)db().Execute("DROP TABLE 通し番号テーブル");
  EXPECT_EQ(NextSerialNumber(), -1);
}

TEST_F(SerialNumberTest, AnUpdateThatChangesNoRowHandsOutNothing) {
  ASSERT_TRUE(db().Execute("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID',7)"));
  {
    // The counter row cannot be changed: its update is skipped without error.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // SQLCipher needs the key right after opening, before the first statement touches the file.
    sqlite3_key(raw, kKey.data(), int(kKey.size()));
    // RAISE(IGNORE) makes the update succeed while changing no row, so a draw has to look at the
    // number of changed rows and not just at errors. The trigger is stored in the file and
    // therefore applies to the program's own connection too.
    EXPECT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER keep BEFORE UPDATE ON 通し番号テーブル "
                           "BEGIN SELECT RAISE(IGNORE); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
  }
  EXPECT_EQ(NextSerialNumber(), -1);
  EXPECT_EQ(Scalar(db(), "SELECT 番号 FROM 通し番号テーブル"), "7");
}

TEST_F(SerialNumberTest, TwoConnectionsDrawingAtOnceNeverGetTheSameNumber) {
  ASSERT_TRUE(db().Execute("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID',1)"));
  // Leaves the file to the two connections opened by the threads.
  db().Close();
  constexpr int kDraws = 200;
  // Each thread fills its own list, so no lock is needed.
  std::vector<int32_t> drawn[2];
  auto draw = [&](int which) {
    yxDAODataBase other;
    other.CreateEngine();
    // Lets a connection wait while the other holds the lock instead of failing at once.
    other.SetBusyTimeout(20000);
    // A failed open leaves the list empty, and the size check after the joins reports it.
    if (!other.Open(path, false, false, kKey)) return;
    for (int i = 0; i < kDraws; ++i) drawn[which].push_back(NextSerialNumber(other));
    other.Close();
  };
  std::thread a(draw, 0), b(draw, 1);
  a.join();
  b.join();

  std::set<int32_t> all;
  for (const auto& list : drawn) {
    ASSERT_EQ(list.size(), size_t(kDraws));
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    all.insert(list.begin(), list.end());
  }
  // The counter starts at 1 and 2 * 200 numbers are drawn. 400 distinct values from 1 to 400 leave
  // no room for a duplicate, a gap or a -1 from a failed draw.
  EXPECT_EQ(all.size(), size_t(2 * kDraws));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 2 * kDraws);
}

// A block hands out the numbers NextSerialNumber would, in the caller's
// transaction, and moves the counter on once; without exactly one counter
// row, or outside a transaction, it hands out nothing and stores nothing.
TEST_F(SerialNumberTest, ABlockHandsOutWhatSingleDrawsWouldAndStoresTheCounterOnce) {
  ASSERT_TRUE(db().Execute("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID',NULL)"));
  ASSERT_TRUE(db().BeginTrans());
  {
    kv::SerialNumberBlock block(db());
    EXPECT_EQ(block.Take(), 0);
    EXPECT_EQ(block.Take(), 1);
    EXPECT_EQ(block.Take(), 2);
    // Take counts in memory only: three numbers are out and the row is still NULL until Store
    // writes 3.
    EXPECT_EQ(Scalar(db(), "SELECT count(*) FROM 通し番号テーブル WHERE 番号 IS NULL"), "1");
    EXPECT_TRUE(block.Store());
  }
  ASSERT_TRUE(db().CommitTrans());
  EXPECT_EQ(Scalar(db(), "SELECT 番号 FROM 通し番号テーブル"), "3");
  EXPECT_EQ(NextSerialNumber(), 3);

  // Rolled back with the caller's transaction.
  ASSERT_TRUE(db().BeginTrans());
  {
    kv::SerialNumberBlock block(db());
    // The single draw above returned 3 and left 4. Store writes 5 here, and the rollback brings 4
    // back.
    EXPECT_EQ(block.Take(), 4);
    EXPECT_TRUE(block.Store());
  }
  ASSERT_TRUE(db().Rollback());
  EXPECT_EQ(Scalar(db(), "SELECT 番号 FROM 通し番号テーブル"), "4");

  // Nothing taken: nothing to store.
  ASSERT_TRUE(db().BeginTrans());
  EXPECT_TRUE(kv::SerialNumberBlock(db()).Store());
  ASSERT_TRUE(db().CommitTrans());

  // Outside a transaction nothing is handed out, then or later.
  kv::SerialNumberBlock outside(db());
  EXPECT_EQ(outside.Take(), -1);
  ASSERT_TRUE(db().BeginTrans());
  // The first refusal sticks to the block, so a transaction begun afterwards does not revive it.
  EXPECT_EQ(outside.Take(), -1);
  EXPECT_FALSE(outside.Store());
  ASSERT_TRUE(db().CommitTrans());
  EXPECT_EQ(Scalar(db(), "SELECT 番号 FROM 通し番号テーブル"), "4");
}

TEST_F(SerialNumberTest, ABlockRefusesWhereSingleDrawsRefuse) {
  struct Case {
    const char* rows;  // the counter table's rows
  };
  // No row, two rows, and a counter at the 32-bit maximum, whose successor could not be stored.
  const Case cases[] = {{""}, {"('ID',5),('ID2',9)"}, {"('ID',2147483647)"}};
  for (const auto& c : cases) {
    (void)db().Execute("DELETE FROM 通し番号テーブル");
    // The empty case skips the insert, because VALUES without a list is not valid SQL.
    if (*c.rows) {
      ASSERT_TRUE(db().Execute(std::string("INSERT INTO 通し番号テーブル (ID,番号) VALUES ") + c.rows)) << c.rows;
    }
    EXPECT_EQ(NextSerialNumber(), -1) << c.rows;
    ASSERT_TRUE(db().BeginTrans());
    kv::SerialNumberBlock block(db());
    EXPECT_EQ(block.Take(), -1) << c.rows;
    EXPECT_FALSE(block.Store()) << c.rows;
    db().Rollback();
  }
  // The last number within 32 bits is handed out; the one after it is not.
  (void)db().Execute("DELETE FROM 通し番号テーブル");
  ASSERT_TRUE(db().Execute("INSERT INTO 通し番号テーブル (ID,番号) VALUES ('ID',2147483646)"));
  ASSERT_TRUE(db().BeginTrans());
  kv::SerialNumberBlock block(db());
  // Handing out 2147483646 moves the counter to 2147483647, which still fits. The next number
  // would need 2147483648, so it is refused, and Store then fails for the whole block, including
  // the number already taken.
  EXPECT_EQ(block.Take(), 2147483646);
  EXPECT_EQ(block.Take(), -1);
  EXPECT_FALSE(block.Store());
  db().Rollback();
}

}  // namespace
