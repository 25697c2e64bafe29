// The backup copier as the launcher starts it: arguments, exit status,
// silence, and the pruning of the backup root.
#include "BackupTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <iomanip>
#include <set>
#include <sstream>
#include <vector>

#include "BackupMain.h"
#include "ReadOnlyFolder.h"

using namespace backuptest;

namespace {

// Both the project database and the stored password use this key; the copier can open the database
// only while the two agree.
const std::string kKey = "copier key";

// Hidden entries are included, so the traces, whose names begin with a dot, show up in every
// comparison. A set makes the listing order irrelevant.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// A backup folder name of the given number, older numbers sorting first.
std::string BackupName(int i) {
  // Gives fourteen digits, an underscore and a suffix: 7 becomes "20200101120007_S7". The width
  // holds only for the next item written, so the suffix is not padded.
  std::ostringstream name;
  name << "2020010112" << std::setw(4) << std::setfill('0') << i << "_S" << i;
  return name.str();
}

// Gives each test a fresh temporary folder with an empty backup root, a small keyed project beside
// it, and a settings file holding the matching password. Tests fill the root with aged folders,
// run the copier and compare the names left in the root.
class Copier : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    top = dir.path().toStdString();
    root = top / "kv_backup";
    data = top / "data";
    fs::create_directories(root);
    MakeDatabase(data / "kvpro.mdb", kKey, 5);
    WriteFile(data / "IMAGE" / "A1.jpg", "picture");
  }

  // A folder below the root, last written `minutesAgo` minutes before a
  // day ago.
  void MakeFolder(const fs::path& path, int minutesAgo) {
    // The file is written before the time is set, since creating an entry updates the folder's own
    // write time. The extra day keeps each such folder older than the backup a test makes.
    WriteFile(path / "kvpro.mdb", "old");
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(24) -
                                  std::chrono::minutes(minutesAgo));
  }

  // Calls the copier inside the test process, so a failure shows as -1 and not as the exit status
  // 255. The program name counts as an argument: two paths give an argc of 3.
  int Run(const std::vector<std::string>& args) {
    std::vector<std::string> all{"Oxlund"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in `all`, which must not grow or change from here on.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    return BackupMain(static_cast<int>(all.size()), argv.data());
  }

  QTemporaryDir dir;
  // Points the settings path at a temporary file for as long as the fixture lives; its destructor
  // resets the path.
  SettingsFolder settings{QString::fromStdString(kKey)};
  fs::path top, root, data;
};

// Starts the real executable, so the exit status and both output streams are those the launcher
// would get. The successful case stands last, because it creates the destination that the earlier
// cases expect to stay absent.
TEST_F(Copier, ProgramAnswersOnlyWithItsExitStatus) {
  MakeFolder(root / BackupName(1), 1);
  fs::create_directory(root / "Documents");
  const fs::path dest = root / "20250102030405_ABC";
  struct Case {
    const char* what;
    QStringList args;
    int status;
    bool backupMade;
  };
  const Case cases[] = {
      {"no arguments", {}, 0, false},
      {"one argument", {Q(data)}, 0, false},
      {"three arguments", {Q(data), Q(dest), Q(dest)}, 0, false},
      {"missing source", {Q(top / "nothing"), Q(dest)}, 255, false},
      {"a backup", {Q(data), Q(dest)}, 0, true},
  };
  // A child process does not share the settings path set in this one, so it gets it through the
  // environment. The file is Ferrowyn/Morvane.ini, and two steps up from it lies the configuration
  // base.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The program finds the database password in the settings of this test.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), Q(fs::path(settings.Path().toStdString()).parent_path().parent_path()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken anew for each case, since the trace left by the failing case is still in the root when
    // the next one starts.
    const auto before = Names(root);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MORVANE_BIN_DIR "/Oxlund"), c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), c.status);
    EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
    if (c.backupMade) {
      Db copy(dest / "kvpro.mdb", kKey);
      EXPECT_EQ(copy.Scalar("SELECT count(*) FROM 在庫データ"), "5");
      EXPECT_EQ(ReadFile(dest / "IMAGE" / "A1.jpg"), "picture");
    } else {
      // A wrong argument count must leave the root untouched. The missing source gets as far as
      // the mark and so adds ".20250102030405_ABC.unfinished".
      auto expected = before;
      // A run that got to the copy leaves the trace of its failure.
      if (c.status != 0) expected.insert("." + dest.filename().string() + ".unfinished");
      EXPECT_EQ(Names(root), expected);
    }
  }
}

// The new backup counts towards the twenty: 19 old folders and the new one all stay, while 20 old
// ones lose one and 21 lose two. With an age of 100 - i folder 0 is the oldest; with an age of i
// it is folder 19, although its name sorts last.
TEST_F(Copier, KeepsTheTwentyNewestBackupsByTimeThenName) {
  struct Case {
    const char* what;
    int oldFolders;
    int (*minutesAgo)(int i);  // age of old folder i
    std::set<std::string> deleted;
  };
  const Case cases[] = {
      {"twenty in all", 19, [](int i) { return 100 - i; }, {}},
      {"twenty-one in all: the oldest goes", 20, [](int i) { return 100 - i; }, {BackupName(0)}},
      {"age by time, not by the name", 20, [](int i) { return i; }, {BackupName(19)}},
      {"equal times count one by one", 20, [](int) { return 5; }, {BackupName(0)}},
      {"two too many", 21, [](int) { return 5; }, {BackupName(0), BackupName(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the backups of the case before, which would otherwise count towards
    // its twenty.
    fs::remove_all(root);
    std::set<std::string> expected;
    for (int i = 0; i < c.oldFolders; ++i) {
      MakeFolder(root / BackupName(i), c.minutesAgo(i));
      if (!c.deleted.count(BackupName(i))) expected.insert(BackupName(i));
    }
    expected.insert("20250102030405_NEW");

    EXPECT_EQ(Run({data.string(), (root / "20250102030405_NEW").string()}), 0);

    EXPECT_EQ(Names(root), expected);
  }
}

// Twenty real backups and the new one make 21, so exactly one deletion is due. The other entries
// miss the name pattern through a leading dot, 13 digits, a letter among the digits or a missing
// underscore, or have a fitting name but are no real folder.
TEST_F(Copier, DeletesNothingButBackupFolders) {
  for (int i = 0; i < 20; ++i) MakeFolder(root / BackupName(i), 100 - i);
  // Older than every backup, but none of them is one.
  const char* others[] = {".20000101000000_H", "Documents", "2000010100000_X", "2000010100000a_X",
                          "20000101000000"};
  for (const char* name : others) MakeFolder(root / name, 1000);
  WriteFile(root / "20000101000000_F", "a file");
  MakeFolder(top / "elsewhere" / "20000101000001_L", 1000);
  // Both the link and its target carry a fitting name, and the target is older than the backups.
  // Following the link would make it the first candidate for deletion.
  fs::create_directory_symlink(top / "elsewhere" / "20000101000001_L", root / "20000101000001_L");
  auto expected = Names(root);
  // Only the oldest true backup may go, which also shows that none of the odd entries was counted
  // in its place.
  expected.erase(BackupName(0));
  expected.insert("20250102030405_NEW");

  EXPECT_EQ(Run({data.string(), (root / "20250102030405_NEW").string()}), 0);

  EXPECT_EQ(Names(root), expected);
  EXPECT_EQ(ReadFile(top / "elsewhere" / "20000101000001_L" / "kvpro.mdb"), "old");
}

TEST_F(Copier, TrailingSeparatorStillPrunesTheRoot) {
  // The project folder holds backup-like folders of its own; pruning inside
  // the new backup would delete from the copy.
  for (int i = 0; i < 21; ++i) MakeFolder(data / BackupName(i), 100 - i);
  for (int i = 0; i < 20; ++i) MakeFolder(root / BackupName(i), 100 - i);
  const fs::path dest = root / "20250102030405_ABC";

  // Without the clean-up of the path, the parent of "…_ABC//" would be taken as the new backup
  // itself, and its 21 backup-like folders would be pruned to twenty.
  EXPECT_EQ(Run({data.string() + "/", dest.string() + "//"}), 0);

  EXPECT_EQ(Names(dest), Names(data));
  EXPECT_FALSE(fs::exists(root / BackupName(0)));
  EXPECT_TRUE(fs::exists(root / BackupName(1)));
}

// The copy fails on an unreadable database, so the run ends with its mark uncompleted. The old
// backups stay and the root gains nothing but the trace.
TEST_F(Copier, FailedCopyPrunesNothingAndLeavesItsTrace) {
  for (int i = 0; i < 20; ++i) MakeFolder(root / BackupName(i), 100 - i);
  WriteFile(data / "kvpro.mdb", std::string(4096, 'x'));  // no database under any key
  const auto before = Names(root);

  EXPECT_EQ(Run({data.string(), (root / "20250102030405_ABC").string()}), -1);

  auto expected = before;
  expected.insert(".20250102030405_ABC.unfinished");
  EXPECT_EQ(Names(root), expected);
  // Taking the trace gives the full path of the backup folder and also removes the trace, so the
  // root is back to its earlier content.
  EXPECT_EQ(kv::TakeUnfinishedBackups(Q(root)), QStringList{Q(root / "20250102030405_ABC")});
  EXPECT_EQ(Names(root), before);
}

// The backup root turned read-only after the launcher's check: the copier
// cannot leave its trace there and leaves it beside the settings file, from
// where the launcher takes it and names the backup folder.
TEST_F(Copier, ARootThatTakesNoFileLeavesTheTraceBesideTheSettings) {
  for (int i = 0; i < 3; ++i) MakeFolder(root / BackupName(i), 100 - i);
  const auto before = Names(root);
  const fs::path dest = root / "20250102030405_ABC";
  // The folder of the settings file is the fallback place for a trace.
  const fs::path spare = fs::path(settings.Path().toStdString()).parent_path();
  {
    // Read-only just for the run: the block ends before the trace is taken, so the launcher's side
    // works on a writable root.
    kvtest::ReadOnlyFolder readOnly(Q(root));
    EXPECT_EQ(Run({data.string(), dest.string()}), -1);
  }
  EXPECT_EQ(Names(root), before);
  EXPECT_TRUE(fs::exists(spare / ".20250102030405_ABC.unfinished"));
  EXPECT_EQ(kv::TakeUnfinishedBackups(Q(root)), QStringList{Q(dest)});
  EXPECT_FALSE(fs::exists(spare / ".20250102030405_ABC.unfinished"));
  // The first call used up the trace, so a failure is reported once.
  EXPECT_TRUE(kv::TakeUnfinishedBackups(Q(root)).isEmpty());
  EXPECT_EQ(Names(root), before);
}

// Special files have no content to copy and must neither fail nor stall the run. Opening a pipe
// for reading in the usual way would wait for a writer, and here none ever comes.
TEST_F(Copier, PipesAndSocketsInTheProjectStillGiveACompleteBackup) {
  for (int i = 0; i < 20; ++i) MakeFolder(root / BackupName(i), 100 - i);
  WriteFile(data / "IMAGE" / "sub" / "B1.png", "second picture");
  ASSERT_EQ(::mkfifo((data / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((data / "IMAGE" / "sub" / "pipe").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (data / "IMAGE" / "socket").string();
  // A socket address holds a path of limited length. The strict comparison leaves room for the
  // closing zero, which the zeroed structure already supplies.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  // Binding creates the socket's entry in the project folder; the entry is there during the copy.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const fs::path dest = root / "20250102030405_ABC";

  EXPECT_EQ(Run({data.string(), dest.string()}), 0);
  ::close(sock);

  Db copy(dest / "kvpro.mdb", kKey);
  EXPECT_EQ(copy.Scalar("SELECT count(*) FROM 在庫データ"), "5");
  EXPECT_EQ(ReadFile(dest / "IMAGE" / "A1.jpg"), "picture");
  EXPECT_EQ(ReadFile(dest / "IMAGE" / "sub" / "B1.png"), "second picture");
  // Exact sets at each level show that the pipes and the socket were left out and that nothing
  // else was added.
  EXPECT_EQ(Names(dest), (std::set<std::string>{"IMAGE", "kvpro.mdb"}));
  EXPECT_EQ(Names(dest / "IMAGE"), (std::set<std::string>{"A1.jpg", "sub"}));
  EXPECT_EQ(Names(dest / "IMAGE" / "sub"), (std::set<std::string>{"B1.png"}));
  // Complete: no trace, and the root pruned to twenty.
  EXPECT_TRUE(kv::TakeUnfinishedBackups(Q(root)).isEmpty());
  EXPECT_FALSE(fs::exists(root / BackupName(0)));
  EXPECT_EQ(Names(root).size(), 20u);
}

TEST_F(Copier, NeverPrunesTheFolderItCopiesFrom) {
  // A project kept inside the backup root under a backup's name, oldest of
  // all, or inside such a folder.
  struct Case {
    const char* what;
    // The folder copied from, and the entry of the root that must survive because of it. They are
    // the same in the first case; in the second the project lies two levels deeper.
    fs::path project;
    fs::path keptFolder;
  };
  const Case cases[] = {
      {"the project folder itself", root / "19990101000000_LIVE", root / "19990101000000_LIVE"},
      {"a folder holding the project", root / "19990101000000_HOME" / "projects" / "LIVE",
       root / "19990101000000_HOME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(root);
    for (int i = 0; i < 20; ++i) MakeFolder(root / BackupName(i), 100 - i);
    fs::create_directories(c.project);
    fs::copy(data, c.project, fs::copy_options::recursive);
    // Set after the copying, which would refresh the folder's time. At 400 days it is older than
    // every backup and would be the first to go if it were counted.
    fs::last_write_time(c.keptFolder, fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));

    EXPECT_EQ(Run({c.project.string(), (root / "20250102030405_LIVE").string()}), 0);

    EXPECT_EQ(ReadFile(c.project / "IMAGE" / "A1.jpg"), "picture");
    // The newest twenty besides it stay.
    EXPECT_FALSE(fs::exists(root / BackupName(0)));
    EXPECT_TRUE(fs::exists(root / BackupName(1)));
  }
}

// Two marks are held at once to show that a trace is left alone while its copier lives. The end of
// the inner block destroys both without Complete, which stands for copiers that ended early.
TEST(BackupTrace, ARunningCopierIsNotReportedAndAnEndedOneLosesItsPartialFolder) {
  QTemporaryDir dir;
  const fs::path root = dir.path().toStdString();
  const fs::path made = root / "20250102030405_ABC";
  const fs::path existing = root / "20250102030406_ABC";
  fs::create_directories(existing);
  WriteFile(existing / "kvpro.mdb", "someone else's");
  {
    kv::BackupRunMark running;
    ASSERT_TRUE(running.Begin(Q(made)));
    WriteFile(made / "IMAGE" / "A1.jpg", "half a copy");
    kv::BackupRunMark second;
    // This folder already existed before the mark began, so it does not belong to the copier and
    // must outlive the trace.
    ASSERT_TRUE(second.Begin(Q(existing)));
    EXPECT_TRUE(kv::TakeUnfinishedBackups(Q(root)).isEmpty()) << "both copiers still run";
    EXPECT_TRUE(fs::exists(root / ".20250102030405_ABC.unfinished"));
  }
  // Both ended without completing: reported newest first. Only the folder
  // the copier itself began goes; the one that was there before stays.
  EXPECT_EQ(kv::TakeUnfinishedBackups(Q(root)), (QStringList{Q(existing), Q(made)}));
  EXPECT_FALSE(fs::exists(made));
  EXPECT_EQ(ReadFile(existing / "kvpro.mdb"), "someone else's");
  // Both traces are gone as well, so the next call has nothing to report.
  EXPECT_EQ(Names(root), (std::set<std::string>{"20250102030406_ABC"}));
  EXPECT_TRUE(kv::TakeUnfinishedBackups(Q(root)).isEmpty());

  // A completed mark leaves nothing to report, even while the object still exists. The entry made
  // by MarkBackupUnfinished is reported although no copier ever began that folder.
  kv::BackupRunMark done;
  ASSERT_TRUE(done.Begin(Q(made)));
  done.Complete();
  EXPECT_TRUE(kv::MarkBackupUnfinished(Q(root / "20250102030407_NOSTART")));
  EXPECT_EQ(kv::TakeUnfinishedBackups(Q(root)), QStringList{Q(root / "20250102030407_NOSTART")});
}

// Traces beside the settings file, when the backup root takes none: an
// ended copier loses the folder it began there, a backup completed after
// the root turned read-only is neither reported nor removed, and a trace
// never removes a folder other than its own.
TEST(BackupTrace, ATraceBesideTheSettingsIsTakenLikeOneInTheRoot) {
  QTemporaryDir dir;
  const fs::path top = dir.path().toStdString();
  const fs::path root = top / "kv_backup";
  const fs::path spare = top / "config" / "Ferrowyn";
  fs::create_directories(root);
  // Sets the path directly, without a password, as these steps use only the traces and never copy
  // a database.
  kv::SetSettingsFilePath(Q(spare / "Morvane.ini"));

  const fs::path ended = root / "20250102030405_ABC";
  {
    kv::BackupRunMark mark;
    {
      // The root is read-only only while the mark begins, which forces the trace into the settings
      // folder.
      kvtest::ReadOnlyFolder readOnly(Q(root));
      ASSERT_TRUE(mark.Begin(Q(ended)));
    }
    EXPECT_TRUE(fs::exists(spare / ".20250102030405_ABC.unfinished"));
    WriteFile(ended / "IMAGE" / "A1.jpg", "half a copy");  // the root took files again
    EXPECT_TRUE(kv::TakeUnfinishedBackups(Q(root)).isEmpty()) << "the copier still runs";
  }
  EXPECT_EQ(kv::TakeUnfinishedBackups(Q(root)), QStringList{Q(ended)});
  EXPECT_FALSE(fs::exists(ended));

  const fs::path completed = root / "20250102030406_ABC";
  {
    kv::BackupRunMark mark;
    ASSERT_TRUE(mark.Begin(Q(completed)));
    WriteFile(completed / "kvpro.mdb", "whole");
    // Here the mark began in a writable root, and only its completion meets the read-only one.
    // Declared after the mark, this object is destroyed first, so the root is writable again when
    // the mark ends.
    kvtest::ReadOnlyFolder readOnly(Q(root));
    mark.Complete();
  }
  EXPECT_TRUE(kv::TakeUnfinishedBackups(Q(root)).isEmpty());
  EXPECT_EQ(ReadFile(completed / "kvpro.mdb"), "whole");

  const fs::path other = top / "elsewhere" / "20250102030407_ABC";
  WriteFile(other / "kvpro.mdb", "someone else's");
  // The trace's file name speaks of 20250102030408_ABC, while its content names a different folder
  // outside the root. Such a trace is discarded without a report, and the folder it names stays.
  WriteFile(spare / ".20250102030408_ABC.unfinished", "copying\n" + other.string() + "\n");
  EXPECT_TRUE(kv::TakeUnfinishedBackups(Q(root)).isEmpty());
  EXPECT_EQ(ReadFile(other / "kvpro.mdb"), "someone else's");
  EXPECT_EQ(Names(spare), std::set<std::string>{});

  {
    // A failure noted without a mark takes the same fallback when the root is read-only, and is
    // still reported under the root's path.
    kvtest::ReadOnlyFolder readOnly(Q(root));
    EXPECT_TRUE(kv::MarkBackupUnfinished(Q(root / "20250102030409_NOSTART")));
  }
  EXPECT_EQ(kv::TakeUnfinishedBackups(Q(root)), QStringList{Q(root / "20250102030409_NOSTART")});
  // Undoes the call at the start; no SettingsFolder does it in this test.
  kv::SetSettingsFilePath(QString());
}

// Two links lead to the same outside folder: one inside the tree, which goes as a link, and one
// named as the folder to delete, which is refused and stays. The file behind them shows that
// neither was followed.
TEST(DeleteFolderTree, RemovesHiddenEntriesAndLinksButNoLinkTarget) {
  QTemporaryDir dir;
  const fs::path top = dir.path().toStdString();
  WriteFile(top / "kept" / "file.txt", "kept");
  WriteFile(top / "tree" / ".hidden", "h");
  WriteFile(top / "tree" / "sub" / ".deeper" / "x", "x");
  fs::create_directory_symlink(top / "kept", top / "tree" / "sub" / "link");
  fs::create_directory_symlink(top / "kept", top / "alias");

  EXPECT_FALSE(DeleteFolderTree(Q(top / "alias")));
  EXPECT_TRUE(DeleteFolderTree(Q(top / "tree")));

  EXPECT_FALSE(fs::exists(top / "tree"));
  EXPECT_EQ(ReadFile(top / "kept" / "file.txt"), "kept");
  EXPECT_TRUE(fs::is_symlink(top / "alias"));
}

}  // namespace
