/*
 * Checks the version text, the system name, the memory load and the session log of SQL statements.
 * Parsers are fed fixed texts, while calls that ask the running machine are checked only for form
 * or range. The session log functions share the global SessionLogPath: CreateSessionLogPath() sets
 * it and makes the file, and appending, reading and deleting then work on that file.
 * SessionLogTest does this around each of its tests, while the tests outside the fixture set and
 * clear the path themselves.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

#include "RegistrySettings.h"
#include "SystemInfo.h"
#include "QtTestPrinters.h"


namespace {

TEST(VersionTextTest, SplitsAtTheLastDot) {
  const struct {
    const char* version;
    const char* text;
  } cases[] = {
      {"1.2.3.45", "Version 1.2.3 Build(45)"},
      {"1.0.0", "Version 1.0 Build(0)"},
      {"7", "Version 1.0"},
      {"1.2.", "Version 1.0"},
      {".5", "Version 1.0"},
      {"", "Version 1.0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kv::VersionTextOf(QString::fromLatin1(c.version)), QString::fromLatin1(c.text))
        << c.version;
}

TEST(VersionTextTest, TheProgramsTextComesFromTheBuildVersion) {
  EXPECT_EQ(GetFileVersionText(), kv::VersionTextOf(kv::ProgramVersion()));
  EXPECT_FALSE(kv::ProgramVersion().isEmpty());
}

TEST(OsNameTest, NamesTheSystemAndItsKernel) {
  const QString name = GetOsName();
  ASSERT_FALSE(name.isEmpty());
  // Only the ending can be fixed here, as the name in front of it depends on the machine.
  EXPECT_TRUE(
      name.endsWith(QStringLiteral(" (Build:") + QSysInfo::kernelVersion() + QLatin1Char(')')))
      << name.toStdString();
}

TEST(MemoryLoadTest, ReadsTotalAndAvailable) {
  // The load is the share of the total that is not available: (1000 - 250) / 1000 is 75 %. Using
  // MemFree instead would give 99.
  EXPECT_EQ(
      kv::MemoryLoadFromMemInfo("MemTotal:  1000 kB\nMemFree: 10 kB\nMemAvailable:   250 kB\n"),
      75);
  // The order of the lines does not matter.
  EXPECT_EQ(kv::MemoryLoadFromMemInfo("MemAvailable: 0 kB\nMemTotal: 3 kB\n"), 100);
  // Without an available figure, or with a total of 0 that cannot be divided by, there is no
  // result, which is different from a load of 0.
  EXPECT_EQ(kv::MemoryLoadFromMemInfo("MemTotal: 1000 kB\n"), std::nullopt);
  EXPECT_EQ(kv::MemoryLoadFromMemInfo("MemTotal: 0 kB\nMemAvailable: 0 kB\n"), std::nullopt);
  EXPECT_EQ(kv::MemoryLoadFromMemInfo(""), std::nullopt);
  const int now = kv::GetMemoryLoad();
  EXPECT_GE(now, 0);
  EXPECT_LE(now, 100);
}

class SessionLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateSessionLogPath()); }
  // The result of the deletion is ignored, because a test may already have removed the file.
  // Clearing the path keeps later tests from using this log.
  void TearDown() override {
    DeleteSessionLog();
    SessionLogPath.clear();
  }
};

TEST_F(SessionLogTest, EachEntryReadsBackFollowedByAnEmptyLine) {
  EXPECT_EQ(ReadSessionLog(), QString());
  ASSERT_TRUE(AppendSessionLog(QStringLiteral("SELECT * FROM 在庫 WHERE 商品名 LIKE '%ﾃｽﾄ①%'")));
  ASSERT_TRUE(AppendSessionLog(QStringLiteral("SELECT 2")));
  EXPECT_EQ(ReadSessionLog(),
            QStringLiteral("SELECT * FROM 在庫 WHERE 商品名 LIKE '%ﾃｽﾄ①%'\n\nSELECT 2\n\n"));
}

TEST_F(SessionLogTest, LongStatementsComeBackWhole) {
  // Japanese characters across every 1,023-byte boundary.
  QString statement = QStringLiteral("SELECT ");
  while (statement.toUtf8().size() < 5000) statement += QStringLiteral("在庫a");
  // The repeated group is 7 bytes in UTF-8, and 1,023 divided by 7 leaves 1. The cuts at 1,023,
  // 2,046, 3,069 and 4,092 bytes therefore fall 1, 2, 3 and 4 bytes into a group, three of them
  // inside a character.
  ASSERT_TRUE(AppendSessionLog(statement));
  EXPECT_EQ(ReadSessionLog(), statement + QStringLiteral("\n\n"));
}

TEST_F(SessionLogTest, TheFileIsTheUsersAloneAndNewForEachSession) {
  // Kept because the second CreateSessionLogPath() below replaces the path. The fixture then
  // deletes only the newer log, so the test removes this one itself.
  const QString first = SessionLogPath;
  EXPECT_TRUE(first.startsWith(QDir::tempPath()));
  ASSERT_TRUE(QFileInfo::exists(first));
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_TRUE(AppendSessionLog(QStringLiteral("SELECT 1")));
  ASSERT_TRUE(CreateSessionLogPath());
  EXPECT_NE(SessionLogPath, first);
  EXPECT_EQ(ReadSessionLog(), QString());
  QFile::remove(first);
}

TEST_F(SessionLogTest, TheDatabasePasswordIsNeverWritten) {
  const QString password = kv::DatabasePassword();
  // An empty password would be found in any bytes and make the check below meaningless.
  ASSERT_FALSE(password.isEmpty());
  ASSERT_TRUE(AppendSessionLog(QStringLiteral("SELECT * FROM 在庫 WHERE 備考 = '") + password +
                               QStringLiteral("'")));
  // The file is read directly, not through ReadSessionLog(), to show that the password is masked
  // when written and not merely when read back.
  QFile file(SessionLogPath);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_FALSE(bytes.contains(password.toUtf8()));
  EXPECT_EQ(ReadSessionLog(), QStringLiteral("SELECT * FROM 在庫 WHERE 備考 = '********'\n\n"));
}

TEST_F(SessionLogTest, DeletingTwiceReportsTheMissingFile) {
  ASSERT_TRUE(AppendSessionLog(QStringLiteral("SELECT 1")));
  EXPECT_TRUE(DeleteSessionLog());
  EXPECT_FALSE(QFileInfo::exists(SessionLogPath));
  EXPECT_FALSE(DeleteSessionLog());
  EXPECT_EQ(ReadSessionLog(), QString());
}

TEST_F(SessionLogTest, ALinkPutInPlaceOfTheLogIsNotFollowed) {
  QFile target(SessionLogPath + QStringLiteral(".target"));
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.close();
  ASSERT_TRUE(QFile::remove(SessionLogPath));
  // QFile::link makes a symbolic link here. Appending must fail instead of writing through it, so
  // the target stays at 0 bytes.
  ASSERT_TRUE(QFile::link(target.fileName(), SessionLogPath));
  EXPECT_FALSE(AppendSessionLog(QStringLiteral("SELECT 1")));
  EXPECT_EQ(target.size(), 0);
  QFile::remove(target.fileName());
}

TEST(SessionLogLeftoversTest, AllButTheTenNewestOfTheUsersOwnLogsGo) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  // QDir::tempPath() follows TMPDIR, so the logs of this test land in a folder of its own, away
  // from real leftovers.
  const QByteArray previousTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  namespace fs = std::filesystem;
  const auto now = fs::file_time_type::clock::now();
  const auto write = [&](const QString& name, int hoursAgo) {
    const QString path = tmp.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("SELECT 1\n");
    f.close();
    fs::last_write_time(QFile::encodeName(path).toStdString(), now - std::chrono::hours(hoursAgo));
    return path;
  };
  // Twelve logs of abnormal ends, an hour apart; the log of this run, older
  // than all of them; a link to a log elsewhere; files of other names.
  for (int i = 1; i <= 12; ++i) write(QStringLiteral("MorvaneSession-%1.log").arg(i, 6, 10, QLatin1Char('0')), i);
  ASSERT_TRUE(CreateSessionLogPath());
  // By age alone, the log of this run would be among the first to go; it must be kept because it
  // is in use.
  fs::last_write_time(QFile::encodeName(SessionLogPath).toStdString(), now - std::chrono::hours(100));
  // The link's target lies outside the cleaned folder and must survive, as must the link itself.
  QTemporaryDir elsewhere;
  const QString target = elsewhere.filePath(QStringLiteral("MorvaneSession-target.log"));
  QFile(target).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::link(target, tmp.filePath(QStringLiteral("MorvaneSession-link.log"))));
  write(QStringLiteral("MorvaneSession-old.txt"), 200);
  write(QStringLiteral("OtherSession-000001.log"), 200);
  bool foreign = false;
  // Only root can normally give a file to another user. If chown fails, the file remains the
  // user's own and must go like the other old logs, so it is expected only when "foreign" is true.
  if (::geteuid() == 0) {
    const QString path = write(QStringLiteral("MorvaneSession-foreign.log"), 300);
    foreign = ::chown(QFile::encodeName(path).constData(), 12345, 12345) == 0;
  }

  RemoveOldSessionLogs();

  QStringList expected;
  // Of the twelve leftovers, those 1 to 10 hours old stay and those of 11 and 12 hours go. The log
  // of this run is kept in addition to the ten.
  for (int i = 1; i <= 10; ++i) expected << QStringLiteral("MorvaneSession-%1.log").arg(i, 6, 10, QLatin1Char('0'));
  expected << QFileInfo(SessionLogPath).fileName() << QStringLiteral("MorvaneSession-link.log")
           << QStringLiteral("MorvaneSession-old.txt") << QStringLiteral("OtherSession-000001.log");
  if (foreign) expected << QStringLiteral("MorvaneSession-foreign.log");
  expected.sort();
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name), expected);
  EXPECT_TRUE(QFileInfo::exists(target));

  DeleteSessionLog();
  SessionLogPath.clear();
  // A variable that was not set before is removed again, not left behind as an empty one.
  if (previousTmp.isNull())
    qunsetenv("TMPDIR");
  else
    qputenv("TMPDIR", previousTmp);
}

TEST(SessionLogWithoutPathTest, NothingIsWrittenOrRead) {
  // With no path set, each of the three calls must report failure or return nothing instead of
  // touching a file.
  SessionLogPath.clear();
  EXPECT_FALSE(AppendSessionLog(QStringLiteral("SELECT 1")));
  EXPECT_EQ(ReadSessionLog(), QString());
  EXPECT_FALSE(DeleteSessionLog());
}

}  // namespace
