/*
 * Exercises the store of registered projects: how single values are written as text and read back,
 * and how records are registered, listed, found, saved and removed. The value tests call the
 * conversion functions directly; the others run on a fixture that supplies temporary paths and
 * ready-made projects. Most of these act through the record functions and then look at the
 * settings or the disk separately, so that a fault in writing is not hidden by the same fault in
 * reading. Refusals are checked twice over: the call fails, and what stood before is unchanged.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ProjectSection.h"
#include "ProjectStoreFixture.h"
#include "RegistrySettings.h"
#include "UnsetMarkers.h"

namespace {

using kvtest::ProjectStoreTest;

// A mount point as /proc/self/mountinfo writes it: blanks, tabs, newlines
// and backslashes as three-digit octal escapes (a temporary folder named
// after the application holds blanks).
QByteArray MountField(const QString& path) {
  QByteArray out;
  for (const char c : path.toUtf8()) {
    // A blank is character 32, octal 40, padded to three digits as "\040"; a backslash is 92 and
    // becomes "\134". Without the padding a reader that expects three digits would take the next
    // characters of the path into the escape.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
      out += '\\' + QByteArray::number(static_cast<int>(c), 8).rightJustified(3, '0');
    else
      out += c;
  }
  return out;
}

// Reads the stored text past the record functions. The default "<missing>" keeps an absent value
// apart from one stored as empty text, which the registration test relies on for SELECT_FOLDER.
QString ItemValue(const QString& symbol, const char* name) {
  const KVRegItems items;
  return items.ReadString(kv::ProjectKeyName(symbol), QLatin1String(name), QStringLiteral("<missing>"));
}

TEST(ProjectValueFormats, SelectFolderReadsAsStored) {
  // The lengths stand on either side of the limit: 32 characters are still read, here as 0, while
  // 33 give the unset mark although they are all digits. A minus is taken in front, not behind.
  const QString empty, grouped = QStringLiteral("1,234"), negative = QStringLiteral("-5"),
                trailing = QStringLiteral("5-"), tooLong(33, u'1'), longest(32, u'0'),
                letters = QStringLiteral("12a");
  struct Case {
    // A null pointer stands for a value that is absent and reads as 0; a value that is present but
    // empty reads as unset. The two must not be merged.
    const QString* text;
    std::int32_t expected;
  } cases[] = {
      {nullptr, 0},          {&empty, kv::kUnsetInt}, {&grouped, 1234},         {&negative, -5},
      {&trailing, kv::kUnsetInt}, {&tooLong, kv::kUnsetInt}, {&longest, 0}, {&letters, kv::kUnsetInt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kv::ParseSelectFolder(c.text), c.expected) << (c.text ? c.text->toStdString() : "<missing>");
  // Unset is written as empty text, which the reading above turns back into unset, so the mark
  // survives a round trip without its number reaching the settings.
  EXPECT_EQ(kv::FormatSelectFolder(kv::kUnsetInt), QString());
  EXPECT_EQ(kv::FormatSelectFolder(-42), QStringLiteral("-42"));
}

// The eight bytes of the double are written lowest byte first. 45292.0 is 40E61D8000000000 as a
// number, so its text begins with the zero bytes and ends in 801DE640. Reading takes small letters
// too, and text that is not exactly 16 characters long gives 0.
TEST(ProjectValueFormats, LastBackupTimeIsTheDoubleBytesInHex) {
  EXPECT_EQ(kv::FormatBackupTime(0.0), QStringLiteral("0000000000000000"));
  EXPECT_EQ(kv::FormatBackupTime(45292.0), QStringLiteral("00000000801DE640"));
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"00000000801DE640", 45292.0},
      {"00000000801de640", 45292.0},
      {"0000000000000000", 0.0},
      {"00000000801DE64", 0.0},    // 15 characters
      {"00000000801DE6400", 0.0},  // 17 characters
      {"ZZ000000801DE640", 45292.0},  // a pair that is no number gives byte 0
      {"000000000000F07F", 0.0},   // infinity is no time
  };
  for (const Case& c : cases) EXPECT_EQ(kv::ParseBackupTime(QLatin1String(c.text)), c.expected) << c.text;
  // The bytes are stored, not a rounded decimal, so the time of day (.75 is 18:00) comes back
  // exactly and the comparison needs no tolerance.
  const double t = 45292.75;
  EXPECT_EQ(kv::ParseBackupTime(kv::FormatBackupTime(t)), t);
}

TEST(ProjectValueFormats, BackupAgeAndLastBackupText) {
  // Day 45292 is 2024/01/01 and .5 is noon. Ages of 0 and 2 days give class 0, 3 and 4 give class
  // 1, and from 5 on it is class 3. The date is still shown at 365 days; at 366, or for a time in
  // the future, the text is 不明.
  const double now = 45292.5;
  struct Case {
    double daysAgo;
    int ageClass;
    const char* text;
  } cases[] = {
      {0, 0, "2024/01/01"},   {2, 0, "2023/12/30"},    {3, 1, "2023/12/29"}, {4, 1, "2023/12/28"},
      {5, 3, "2023/12/27"},   {365, 3, "2023/01/01"},  {366, 3, "不明"},     {-1, 3, "不明"},
      {now, 3, "不明"},  // never backed up: time 0
  };
  for (const Case& c : cases) {
    // For the last case the age equals now, so t becomes 0, the value a project without a backup
    // holds.
    const double t = now - c.daysAgo;
    EXPECT_EQ(kv::BackupAgeClassAt(t, now), c.ageClass) << c.daysAgo;
    EXPECT_EQ(kv::LastBackupText(t, now), QString::fromUtf8(c.text)) << c.daysAgo;
  }
}

TEST_F(ProjectStoreTest, RegisterCopiesTheTemplateAndWritesTheSixValues) {
  ProjectRecord r;
  r.Symbol = QStringLiteral("ABC");
  r.Name = QStringLiteral("本社倉庫");
  r.Dir = Path(QStringLiteral("data/ABC"));
  r.LastBackupTime = 45292.0;
  ASSERT_TRUE(RegisterProject(r));
  EXPECT_EQ(kvtest::ReadFile(r.Dir + QStringLiteral("/kvpro.mdb")), QByteArray("template database"));
  EXPECT_TRUE(QFileInfo(r.Dir + QStringLiteral("/IMAGE")).isDir());

  const KVRegItems items;
  QStringList names;
  items.ReadSection(QStringLiteral("ABC"), names);
  // The comparison covers the order of the names as well as their presence, so a value added or
  // moved in the registration shows up here.
  EXPECT_EQ(names, (QStringList{"NAME", "DIR", "SELECT_FOLDERSET", "SELECT_FOLDER", "SELECT_GOODSTURN",
                                "LAST_BKTIME"}));
  EXPECT_EQ(ItemValue("ABC", "NAME"), QStringLiteral("本社倉庫"));
  EXPECT_EQ(ItemValue("ABC", "DIR"), r.Dir);
  EXPECT_EQ(ItemValue("ABC", "SELECT_FOLDER"), QString());
  EXPECT_EQ(ItemValue("ABC", "LAST_BKTIME"), QStringLiteral("00000000801DE640"));

  ProjectRecord found;
  ASSERT_TRUE(FindProject(QStringLiteral("ABC"), found));
  EXPECT_EQ(found.Name, r.Name);
  // SelectFolder was not set in r; the empty text checked above is read back as the unset mark,
  // not as 0.
  EXPECT_EQ(found.SelectFolder, kv::kUnsetInt);
  EXPECT_EQ(found.LastBackupTime, 45292.0);
}

TEST_F(ProjectStoreTest, RegisterRefusals) {
  Existing(QStringLiteral("ABC"), QStringLiteral("既存"));
  const QString occupied = Path(QStringLiteral("data/OLD"));
  // A database file already in the folder is what makes it occupied. Its content is compared after
  // the loop to show that no refused registration copied the template over it.
  kvtest::WriteFile(occupied + QStringLiteral("/kvpro.mdb"), "live project data");

  struct Case {
    const char* what;
    QString symbol;
    QString name;
    QString dir;
    // False for the occupied folder, where only RegisterProject has to refuse. The second call is
    // skipped there, so the list checked after the loop holds just the one project made at the
    // start.
    bool refusedForExistingFolder = true;  // registering an existing folder keeps its data
  } cases[] = {
      {"registered in other letter case", QStringLiteral("abc"), QStringLiteral("n"), Path(QStringLiteral("data/x1"))},
      {"folder holds a project", QStringLiteral("NEW"), QStringLiteral("n"), occupied, false},
      {"empty symbol", QString(), QStringLiteral("n"), Path(QStringLiteral("data/x2"))},
      {"symbol naming another key", QStringLiteral("ABC\\SOUTITEMS"), QStringLiteral("n"), Path(QStringLiteral("data/x3"))},
      {"symbol with a path", QStringLiteral("../X"), QStringLiteral("n"), Path(QStringLiteral("data/x4"))},
      {"symbol over 32", QString(33, u'A'), QStringLiteral("n"), Path(QStringLiteral("data/x5"))},
      {"name over 64", QStringLiteral("LONG"), QString(65, u'名'), Path(QStringLiteral("data/x6"))},
  };
  for (const Case& c : cases) {
    ProjectRecord r;
    r.Symbol = c.symbol;
    r.Name = c.name;
    r.Dir = c.dir;
    EXPECT_FALSE(RegisterProject(r)) << c.what;
    if (c.refusedForExistingFolder) {
      EXPECT_FALSE(RegisterExistingProject(r)) << c.what;
    }
  }
  EXPECT_EQ(kvtest::ReadFile(occupied + QStringLiteral("/kvpro.mdb")), QByteArray("live project data"));
  // None of the refused calls may leave an entry, not even a partial one: the list still has the
  // single project, with its own letter case and name.
  std::vector<ProjectRecord> list;
  LoadProjectList(list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Symbol, QStringLiteral("ABC"));
  EXPECT_EQ(list[0].Name, QStringLiteral("既存"));

  // Find compares exactly.
  ProjectRecord found;
  // The name is filled in first to show that a failed search leaves the caller's record as it was.
  // Registration treats "abc" and "ABC" as the same symbol, while the search does not.
  found.Name = QStringLiteral("untouched");
  EXPECT_FALSE(FindProject(QStringLiteral("abc"), found));
  EXPECT_EQ(found.Name, QStringLiteral("untouched"));
}

TEST_F(ProjectStoreTest, RegisterWithoutTemplateWritesNothing) {
  // With no template to copy, the registration must fail before it leaves a trace: neither the
  // section in the settings nor the project's folder may exist afterwards.
  kv::SetProjectTemplateFolder(Path(QStringLiteral("missing-ORG")));
  ProjectRecord r;
  r.Symbol = QStringLiteral("NEW");
  r.Name = QStringLiteral("n");
  r.Dir = Path(QStringLiteral("data/NEW"));
  EXPECT_FALSE(RegisterProject(r));
  EXPECT_FALSE(KVRegItems().SectionExists(QStringLiteral("NEW")));
  EXPECT_FALSE(QFileInfo::exists(r.Dir));
}

TEST_F(ProjectStoreTest, ListOrderAndProjectInUse) {
  // Created out of order on purpose. The list is sorted without regard to letter case: plain
  // character order would put "C3" before "b2".
  Existing(QStringLiteral("b2"), QStringLiteral("二"));
  Existing(QStringLiteral("C3"), QStringLiteral("三"));
  Existing(QStringLiteral("A1"), QStringLiteral("一"));
  std::vector<ProjectRecord> list;
  LoadProjectList(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Symbol, QStringLiteral("A1"));
  EXPECT_EQ(list[1].Symbol, QStringLiteral("b2"));
  EXPECT_EQ(list[2].Symbol, QStringLiteral("C3"));
  EXPECT_EQ(list[1].SelectFolderSet, QStringLiteral("STANDARD"));
  EXPECT_EQ(list[1].SelectFolder, kv::kUnsetInt);

  SetProjectInUse(QStringLiteral("b2"));
  EXPECT_EQ(CurrentProject.Name, QStringLiteral("二"));
  EXPECT_EQ(ReadSystemSetting(QStringLiteral("使用案件"), QString()), QStringLiteral("b2"));
  ProjectRecord r;
  ProjectRecordInit(r);
  // The symbol in use is matched exactly, so a stored "B2" does not find the project "b2".
  WriteSystemSetting(QStringLiteral("使用案件"), QStringLiteral("B2"));
  EXPECT_FALSE(LoadProjectInUse(r));
  // CurrentProject is global and outlives the test; it is reset so that later tests do not start
  // with a project in use.
  ProjectRecordInit(CurrentProject);
}

TEST_F(ProjectStoreTest, MissingValuesReadAsDefaults) {
  KVRegItems items;
  // One value is enough for the section to count as a project. The absent SELECT_FOLDER gives 0
  // here, unlike the empty one a registration writes, which gives the unset mark.
  items.WriteString(QStringLiteral("BARE"), QStringLiteral("NAME"), QStringLiteral("最小"));
  ProjectRecord r;
  ASSERT_TRUE(FindProject(QStringLiteral("BARE"), r));
  EXPECT_EQ(r.SelectFolderSet, QStringLiteral("STANDARD"));
  EXPECT_EQ(r.SelectFolder, 0);
  EXPECT_EQ(r.LastBackupTime, 0.0);
  EXPECT_EQ(r.Dir, QString());
}

TEST_F(ProjectStoreTest, SaveKeepsTheFolderAndWritesTheRest) {
  ProjectRecord r = Existing(QStringLiteral("P1"), QStringLiteral("旧"));
  // The changed folder must be ignored: the record read back still names the folder the project
  // was created with, while the other changed values are stored.
  r.Dir = Path(QStringLiteral("elsewhere"));
  r.Name = QStringLiteral("新");
  r.SelectFolderSet = QStringLiteral("FS2");
  r.SelectFolder = 7;
  r.SelectGoodsTurn = QStringLiteral("000123");
  r.LastBackupTime = 45000.25;
  ASSERT_TRUE(SaveProjectRecord(r));
  ProjectRecord found;
  ASSERT_TRUE(FindProject(QStringLiteral("P1"), found));
  EXPECT_EQ(found.Dir, Path(QStringLiteral("data/P1")));
  EXPECT_EQ(found.Name, QStringLiteral("新"));
  EXPECT_EQ(found.SelectFolderSet, QStringLiteral("FS2"));
  EXPECT_EQ(found.SelectFolder, 7);
  EXPECT_EQ(found.SelectGoodsTurn, QStringLiteral("000123"));
  EXPECT_EQ(found.LastBackupTime, 45000.25);

  // One character over the limit of 64. The save is refused and the name stored before stays.
  r.Name = QString(65, u'x');
  EXPECT_FALSE(SaveProjectRecord(r));
  ASSERT_TRUE(FindProject(QStringLiteral("P1"), found));
  EXPECT_EQ(found.Name, QStringLiteral("新"));
}

TEST_F(ProjectStoreTest, UnregisterRemovesOnlyThatProject) {
  // "AB" is the beginning of "ABC", so a removal that matched by prefix would take the second
  // project and its lists along.
  const ProjectRecord ab = Existing(QStringLiteral("AB"), QStringLiteral("ab"));
  Existing(QStringLiteral("ABC"), QStringLiteral("abc"));
  {
    KVRegAnken lists(QStringLiteral("AB"));
    lists.WriteString(QStringLiteral("SOUTITEMS"), QStringLiteral("1"), QStringLiteral("x"));
    KVRegAnken other(QStringLiteral("ABC"));
    other.WriteString(QStringLiteral("SOUTITEMS"), QStringLiteral("1"), QStringLiteral("y"));
  }
  // The symbol is not registered but the folder is a real project's. The refusal has to come
  // before the folder is deleted, even though deletion was asked for.
  ProjectRecord unknown;
  unknown.Symbol = QStringLiteral("ZZ");
  unknown.Dir = ab.Dir;
  EXPECT_FALSE(UnregisterProject(unknown, true));
  EXPECT_TRUE(QFileInfo(ab.Dir).isDir());

  ASSERT_TRUE(UnregisterProject(ab, false));
  EXPECT_TRUE(QFileInfo(ab.Dir).isDir());  // the data stays on disk
  const KVRegItems items;
  EXPECT_FALSE(items.SectionExists(QStringLiteral("AB")));
  EXPECT_FALSE(KVRegAnken(QStringLiteral("AB")).SectionExists(QStringLiteral("SOUTITEMS")));
  ProjectRecord found;
  ASSERT_TRUE(FindProject(QStringLiteral("ABC"), found));
  EXPECT_EQ(found.Name, QStringLiteral("abc"));
  EXPECT_EQ(KVRegAnken(QStringLiteral("ABC")).ReadString(QStringLiteral("SOUTITEMS"), QStringLiteral("1"), {}),
            QStringLiteral("y"));
}

TEST_F(ProjectStoreTest, UnregisterWithFolderNeverFollowsALink) {
  ProjectRecord r = Existing(QStringLiteral("LNK"), QStringLiteral("link"));
  const QString outside = Path(QStringLiteral("outside"));
  kvtest::WriteFile(outside + QStringLiteral("/keep.txt"), "keep");
  kvtest::WriteFile(r.Dir + QStringLiteral("/kvpro.mdb"), "db");
  // The link inside the project folder points to a folder beside it. Removing the project deletes
  // the link itself; following it would delete keep.txt.
  ASSERT_TRUE(QFile::link(outside, r.Dir + QStringLiteral("/shared")));
  ASSERT_TRUE(UnregisterProject(r, true));
  EXPECT_FALSE(QFileInfo::exists(r.Dir));
  EXPECT_EQ(kvtest::ReadFile(outside + QStringLiteral("/keep.txt")), QByteArray("keep"));
}

TEST_F(ProjectStoreTest, ValidateProjectFolder) {
  const QString existing = Path(QStringLiteral("ok"));
  QDir().mkpath(existing);
  kvtest::WriteFile(Path(QStringLiteral("file.txt")), "x");
  QDir().mkpath(Path(QStringLiteral("Program Files/app")));
  ASSERT_TRUE(QFile::link(existing, Path(QStringLiteral("linked"))));

  struct Case {
    QString path;
    bool create;
    // By these cases 0 is a usable folder, 1 one that is absent or cannot be made, 2 a system
    // place and 3 a link. System places are refused whether or not creation is asked for, and
    // "Program Files" in any letter case. Under /run, media is exempt: that path fails with 1
    // merely because it does not exist.
    int expected;
  } cases[] = {
      {QStringLiteral("/usr/x"), false, 2},
      {QStringLiteral("/etc"), true, 2},
      {QStringLiteral("/"), false, 2},
      {QStringLiteral("/lib64/x"), false, 2},
      {QStringLiteral("/run/lock/x"), false, 2},
      {QStringLiteral("/run/media/someone/stick"), false, 1},
      {Path(QStringLiteral("Program Files/app")), false, 2},
      {Path(QStringLiteral("PROGRAM fILES/app")), false, 2},
      {existing, false, 0},
      {Path(QStringLiteral("missing")), false, 1},
      {Path(QStringLiteral("file.txt")), true, 1},
      {Path(QStringLiteral("no/such/parent")), true, 1},
      {Path(QStringLiteral("linked")), false, 3},
      {QStringLiteral("relative/path"), true, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidateProjectFolder(c.path, c.create), c.expected) << c.path.toStdString();
  // Without the create flag nothing is made, and with it a missing parent is not made either.
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("missing"))));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no/such"))));

  const QString fresh = Path(QStringLiteral("fresh"));
  EXPECT_EQ(ValidateProjectFolder(fresh, true), 0);
  EXPECT_TRUE(QFileInfo(fresh).isDir());
}

TEST_F(ProjectStoreTest, OnlineStorageFolderIsRefusedAndNotLeftBehind) {
  const QString mount = Path(QStringLiteral("cloud"));
  QDir().mkpath(mount);
  // The second line mounts an rclone file system on the test folder. Its path must be escaped by
  // MountField, or a blank in it would shift the fields that follow.
  const QByteArray table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:50 / " + MountField(mount) +
                           " rw,nosuid - fuse.rclone remote: rw\n";
  kv::SetMountInfoSource([table] { return table; });
  EXPECT_EQ(ValidateProjectFolder(mount, false), 3);
  const QString created = mount + QStringLiteral("/NEW");
  EXPECT_EQ(ValidateProjectFolder(created, true), 3);
  // Whatever the check does on the way, a refused folder must not remain on the disk.
  EXPECT_FALSE(QFileInfo::exists(created));

  // A network share is no online storage; its projects show the network icon.
  const QByteArray share = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:51 / " + MountField(mount) +
                           " rw - cifs //server/share rw\n";
  kv::SetMountInfoSource([share] { return share; });
  EXPECT_EQ(ValidateProjectFolder(mount, false), 0);
  ProjectRecord r;
  r.Dir = mount + QStringLiteral("/P");
  EXPECT_TRUE(IsUncPath(r));
  r.Dir = Path(QStringLiteral("local"));
  EXPECT_FALSE(IsUncPath(r));
  // This path is recognised by its two leading slashes; no mount in the table covers it.
  r.Dir = QStringLiteral("//server/share/P");
  EXPECT_TRUE(IsUncPath(r));
}

TEST_F(ProjectStoreTest, BackupRootDefaultsToAFolderInHome) {
  // HOME is changed for the whole process, so it is put back at the end. The checks between are
  // EXPECT, not ASSERT, so a failing one still reaches that line.
  const QByteArray home = qgetenv("HOME");
  qputenv("HOME", Path(QStringLiteral("home")).toUtf8());
  QDir().mkpath(Path(QStringLiteral("home")));
  EXPECT_EQ(GetBackupRoot(), Path(QStringLiteral("home/kv_backup")));
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("home/kv_backup"))).isDir());
  SetBackupRoot(Path(QStringLiteral("elsewhere")));
  EXPECT_EQ(GetBackupRoot(), Path(QStringLiteral("elsewhere")));
  qputenv("HOME", home);
}

}  // namespace
