/*
 * Runs the copying, moving and deleting of folder trees on real files and compares the trees
 * before and after. MakeTree() builds a varied tree, Snapshot() records it, and FolderTreeOps then
 * works on it. For failures, a FailingFileSystem is handed to FolderTreeOps and refuses the step
 * on one chosen path. The fixture points TMPDIR at a folder of its own, so that temporary copies
 * left by a delete can be seen.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "FolderTreeOps.h"

namespace fs = std::filesystem;

namespace {

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

void WriteFile(const fs::path& p, const std::string& content) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the next step. Binary mode keeps "\r\n" and zero bytes as they are.
  std::ofstream(p, std::ios::binary) << content;
}

// A file that cannot be opened gives an empty string, so the failure shows only when the content
// is compared.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a user could see of a tree: every entry with its kind, content or
// link target, permissions and modification time.
struct EntryState {
  std::string kind;
  std::string data;
  fs::perms perms;
  fs::file_time_type time;
  // Compares all four fields, so a lost time or permission makes two trees differ even when their
  // contents match.
  bool operator==(const EntryState&) const = default;
};
using TreeState = std::map<std::string, EntryState>;

// Keys are paths relative to root, so trees in different places can be compared. The iterator does
// not enter linked folders, so nothing behind a link is recorded. The root's own permissions and
// time are not in the result.
TreeState Snapshot(const fs::path& root) {
  TreeState out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& p = it->path();
    // Looks at the entry itself. status() would follow the link and record it as a folder.
    const auto st = fs::symlink_status(p);
    EntryState e{};
    if (fs::is_symlink(st)) {
      // Links get fixed permissions and an empty time, so only their targets are compared.
      e = {"link", fs::read_symlink(p).string(), fs::perms::unknown, {}};
    } else if (fs::is_directory(st)) {
      e = {"folder", "", st.permissions(), fs::last_write_time(p)};
    } else {
      e = {"file", ReadFile(p), st.permissions(), fs::last_write_time(p)};
    }
    out[p.lexically_relative(root).string()] = e;
  }
  return out;
}

// Used in failure messages only. It shows names and kinds, so trees that differ just in content,
// time or permissions print alike.
std::string Describe(const TreeState& s) {
  std::string out;
  for (const auto& [name, e] : s) out += name + " (" + e.kind + ") ";
  return out;
}

// Replaces single file-system steps by failures.
class FailingFileSystem : public kv::TreeFileSystem {
 public:
  // A field that is not set stays an empty path and matches no item, so only the step a test
  // chooses fails.
  fs::path failRemoveFile, failRemoveFolder, failCopy;
  bool RemoveFile(int folder, const std::string& name, const fs::path& p) override {
    // For the chosen path the real step is not run, so the item stays on disk and the caller gets
    // false. Paths are compared by their spelling, not by the file they lead to.
    return p != failRemoveFile && kv::TreeFileSystem::RemoveFile(folder, name, p);
  }
  bool RemoveFolder(int folder, const std::string& name, const fs::path& p) override {
    return p != failRemoveFolder && kv::TreeFileSystem::RemoveFolder(folder, name, p);
  }
  bool CopyFile(int from, const fs::path& p, const fs::path& to) override {
    return p != failCopy && kv::TreeFileSystem::CopyFile(from, p, to);
  }
};

struct FailCase {
  const char* name;
  // A pointer to a member selects which of the three fail fields receives the path, so one table
  // can hold failures of different kinds.
  fs::path FailingFileSystem::*step;
  fs::path where;  // relative to the tree; empty: the tree itself
};

class FolderTreeOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    root_ = fs::path(dir_.path().toStdString());
    tmp_ = root_ / "tmp";
    fs::create_directory(tmp_);
    oldTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(tmp_.string()));
    // These two are only named here. MakeTree() or the test itself creates them, since some tests
    // need the tree to be missing or empty.
    tree_ = root_ / "tree";
    outside_ = root_ / "outside";
  }
  void TearDown() override {
    // qgetenv gives an empty array for an unset variable as well as for an empty one, so both end
    // up unset.
    if (oldTmp_.isEmpty())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", oldTmp_);
  }

  // A project-like tree with nested folders, a hidden file, binary content,
  // a read-only file, a private folder, an empty folder and a link to a folder outside it;
  // every time stamp lies in the past so a lost time shows.
  void MakeTree() {
    fs::create_directories(tree_ / "sub" / "deeper");
    fs::create_directories(tree_ / "sub" / "empty");
    fs::create_directories(outside_);
    WriteFile(tree_ / "a.txt", "alpha\r\n");
    WriteFile(tree_ / ".hidden", "h");
    WriteFile(tree_ / "sub" / "b.txt", "在庫");
    // The length 3 is needed because the content starts with a zero byte; without it the string
    // would end there and be empty.
    WriteFile(tree_ / "sub" / "deeper" / "c.bin", std::string("\0\x01\xff", 3));
    fs::permissions(tree_ / "sub" / "b.txt", fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(tree_ / "sub" / "deeper", fs::perms::owner_all);
    WriteFile(outside_ / "keep.txt", "keep");
    fs::create_directory_symlink(outside_, tree_ / "link");
    // Times are set after all the writing, because creating an entry renews the time of the folder
    // that holds it.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    int i = 0;
    // Each entry gets a minute of its own, so mixed-up times show too. Links are skipped because
    // last_write_time follows them and would change the outside folder.
    for (auto it = fs::recursive_directory_iterator(tree_); it != fs::recursive_directory_iterator();
         ++it)
      if (!it->is_symlink()) fs::last_write_time(it->path(), past + std::chrono::minutes(++i));
    fs::last_write_time(tree_, past);
  }

  // Looks at tmp_, not at TMPDIR, so a test that moves one has to move the other.
  bool TempIsEmpty() const { return fs::is_empty(tmp_); }

  // Builds the tree, makes one step fail and expects the tree exactly as it
  // was, the outside folder untouched and no temporary copy left.
  void CheckFailedDeleteRestores(const FailCase& c) {
    // The case before leaves its restored tree behind, so both folders go before the new one is
    // built. remove_all deletes the link without following it.
    fs::remove_all(tree_);
    fs::remove_all(outside_);
    MakeTree();
    const TreeState before = Snapshot(tree_);
    const TreeState outsideBefore = Snapshot(outside_);
    FailingFileSystem failing;
    // The member access c.step is taken first, then .* picks that field in failing. The empty case
    // needs its own branch, since tree_ / "" adds a trailing separator and would no longer equal
    // tree_.
    failing.*c.step = c.where.empty() ? tree_ : tree_ / c.where;
    FolderTreeOps ops(&failing);
    EXPECT_FALSE(ops.DeleteTree(Q(tree_))) << c.name;
    // Stops the helper here, because Snapshot() throws on a missing folder.
    ASSERT_TRUE(fs::exists(tree_)) << c.name;
    const TreeState after = Snapshot(tree_);
    EXPECT_EQ(after, before) << c.name << "\nbefore: " << Describe(before)
                             << "\nafter:  " << Describe(after);
    EXPECT_EQ(Snapshot(outside_), outsideBefore) << c.name;
    EXPECT_TRUE(TempIsEmpty()) << c.name;
  }

  QTemporaryDir dir_;
  QByteArray oldTmp_;
  fs::path root_, tmp_, tree_, outside_;
};

}  // namespace

TEST_F(FolderTreeOpsTest, DeleteTreeRemovesEverythingButNotWhatALinkPointsTo) {
  MakeTree();
  const TreeState outsideBefore = Snapshot(outside_);
  FolderTreeOps ops;
  EXPECT_TRUE(ops.DeleteTree(Q(tree_)));
  // Asks about the name itself, so even a link left there without a target would be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree_)));
  EXPECT_TRUE(TempIsEmpty()) << "temporary copies left behind";
  EXPECT_EQ(Snapshot(outside_), outsideBefore);
}

TEST_F(FolderTreeOpsTest, DeleteTreeOfEmptyFolderAndOfMissingFolder) {
  fs::create_directory(tree_);
  FolderTreeOps ops;
  EXPECT_TRUE(ops.DeleteTree(Q(tree_)));
  EXPECT_FALSE(fs::exists(tree_));
  // Nothing is left to delete, which counts as a failure, as does an empty path.
  EXPECT_FALSE(ops.DeleteTree(Q(tree_)));
  EXPECT_FALSE(ops.DeleteTree(QString()));
}

TEST_F(FolderTreeOpsTest, DeleteTreeOfALinkRemovesOnlyTheLink) {
  MakeTree();
  FolderTreeOps ops;
  EXPECT_TRUE(ops.DeleteTree(Q(tree_ / "link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree_ / "link")));
  EXPECT_EQ(ReadFile(outside_ / "keep.txt"), "keep");
}

TEST_F(FolderTreeOpsTest, FailedDeletePutsEverythingBack) {
  // The first case fails at the last step, when all the contents are already gone and have to be
  // rebuilt. The link is listed under failRemoveFile because a link to a folder is removed like a
  // file.
  const FailCase cases[] = {
      {"the tree folder itself, after all its contents", &FailingFileSystem::failRemoveFolder, ""},
      {"a nested file", &FailingFileSystem::failRemoveFile, "sub/deeper/c.bin"},
      {"a nested empty folder", &FailingFileSystem::failRemoveFolder, "sub/empty"},
      {"the link", &FailingFileSystem::failRemoveFile, "link"},
      {"the temporary copy of a file", &FailingFileSystem::failCopy, "sub/b.txt"},
  };
  for (const auto& c : cases) CheckFailedDeleteRestores(c);
}

TEST_F(FolderTreeOpsTest, FailedDeletePutsEverythingBackFromAnotherFileSystem) {
  // The temporary folder usually lies on another file system than the
  // project folder; the copies then cannot simply be linked back.
  QTemporaryDir shm(QStringLiteral("/dev/shm/kvtest-XXXXXX"));
  if (!shm.isValid())
    GTEST_SKIP() << "no second file system";
  struct stat a {}, b {};
  // Equal device numbers mean one file system, where this test would only repeat the one above.
  if (::stat(root_.c_str(), &a) != 0 || ::stat(shm.path().toLocal8Bit().constData(), &b) != 0 ||
      a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  // The check for leftover copies has to look in the new place too. TearDown() still restores
  // TMPDIR from oldTmp_.
  tmp_ = fs::path(shm.path().toStdString());
  qputenv("TMPDIR", shm.path().toLocal8Bit());
  CheckFailedDeleteRestores(
      {"the tree folder itself", &FailingFileSystem::failRemoveFolder, ""});
}

TEST_F(FolderTreeOpsTest, CopyTreeIntoNewAndIntoExistingDestination) {
  MakeTree();
  fs::remove(tree_ / "link");
  const TreeState source = Snapshot(tree_);
  FolderTreeOps ops;

  // Neither "new" nor "deep" exists yet, so the copy has to create the parents as well.
  const fs::path fresh = root_ / "new" / "deep" / "copy";
  ASSERT_TRUE(ops.CopyTree(Q(tree_), Q(fresh)));
  TreeState copied = Snapshot(fresh);
  // Takes the folder times from the source, so that times are compared for files only. at() throws
  // if the copy holds a folder the source lacks.
  for (auto& [name, e] : copied)
    if (e.kind == "folder") e.time = source.at(name).time;  // folders are new
  EXPECT_EQ(copied, source) << Describe(copied);

  // An existing destination receives the contents; its own files stay and
  // files of the same name are overwritten.
  const fs::path existing = root_ / "existing";
  fs::create_directories(existing / "sub");
  WriteFile(existing / "own.txt", "own");
  // Longer than the seven bytes that replace it, so an overwrite that does not shorten the file
  // would leave a tail.
  WriteFile(existing / "a.txt", "old content that is longer");
  ASSERT_TRUE(ops.CopyTree(Q(tree_), Q(existing)));
  EXPECT_EQ(ReadFile(existing / "own.txt"), "own");
  EXPECT_EQ(ReadFile(existing / "a.txt"), "alpha\r\n");
  EXPECT_EQ(ReadFile(existing / "sub" / "deeper" / "c.bin"), std::string("\0\x01\xff", 3));
  EXPECT_TRUE(fs::is_directory(existing / "sub" / "empty"));
}

TEST_F(FolderTreeOpsTest, CopyTreeCopiesLinksAsLinks) {
  MakeTree();
  const fs::path copy = root_ / "copy";
  FolderTreeOps ops;
  ASSERT_TRUE(ops.CopyTree(Q(tree_), Q(copy)));
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(copy / "link")));
  EXPECT_EQ(fs::read_symlink(copy / "link"), outside_);
}

TEST_F(FolderTreeOpsTest, CopyTreeLeavesOutPipesAndSocketsButNotTheRest) {
  MakeTree();
  fs::remove(tree_ / "link");
  // Taken before the pipes exist. Snapshot() would treat a pipe as a file and hang on opening it,
  // as no one writes to it.
  const TreeState files = Snapshot(tree_);
  ASSERT_EQ(::mkfifo((tree_ / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((tree_ / "sub" / "deeper" / "pipe").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (tree_ / "sub" / "socket").string();
  // sun_path is a short fixed array. The strict comparison leaves room for the closing zero, which
  // the zeroed address already holds.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  FolderTreeOps ops;
  const fs::path copy = root_ / "copy";
  EXPECT_TRUE(ops.CopyTree(Q(tree_), Q(copy)));
  TreeState copied = Snapshot(copy);
  for (auto& [name, e] : copied)
    if (e.kind == "folder") e.time = files.at(name).time;
  // Equality with the earlier snapshot shows that the pipes and the socket are missing while
  // everything beside them arrived.
  EXPECT_EQ(copied, files) << Describe(copied);
  // Named as the source itself, a pipe is no file to copy.
  EXPECT_FALSE(ops.CopyTree(Q(tree_ / "pipe"), Q(root_ / "pipe-copy")));
  ::close(sock);
}

TEST_F(FolderTreeOpsTest, CopyTreeRefusesDestinationInsideSource) {
  MakeTree();
  fs::create_directory_symlink(tree_ / "sub", root_ / "alias");
  FolderTreeOps ops;
  // The last two paths do not begin with the text of tree_, so comparing plain text would let them
  // through: outside/../tree/copy leads to tree/copy, and alias/copy to tree/sub/copy.
  const struct {
    const char* name;
    fs::path destination;
  } cases[] = {
      {"the source itself", tree_},
      {"a new folder inside", tree_ / "sub" / "copy"},
      {"inside, by a path with ..", root_ / "outside" / ".." / "tree" / "copy"},
      {"inside, through a link", root_ / "alias" / "copy"},
  };
  const TreeState before = Snapshot(tree_);
  for (const auto& c : cases) {
    EXPECT_FALSE(ops.CopyTree(Q(tree_), Q(c.destination))) << c.name;
    // Folder times are part of the snapshot, so even a folder made in "sub" and removed again
    // would show.
    EXPECT_EQ(Snapshot(tree_), before) << c.name;
  }
  // A missing source must not leave an empty destination behind.
  EXPECT_FALSE(ops.CopyTree(Q(root_ / "missing"), Q(root_ / "x")));
  EXPECT_FALSE(fs::exists(root_ / "x"));
}

TEST_F(FolderTreeOpsTest, SmallItemOperations) {
  MakeTree();
  FolderTreeOps ops;
  EXPECT_TRUE(ops.MakeFolder(Q(root_ / "made")));
  // MakeFolder creates exactly one new level: an existing folder and a missing parent both give
  // false.
  EXPECT_FALSE(ops.MakeFolder(Q(root_ / "made")));
  EXPECT_FALSE(ops.MakeFolder(Q(root_ / "no" / "parent")));

  // The destination here is an existing folder, and the item keeps its name inside it.
  EXPECT_TRUE(ops.CopyItems(Q(tree_ / "a.txt"), Q(root_ / "made")));
  EXPECT_EQ(ReadFile(root_ / "made" / "a.txt"), "alpha\r\n");

  EXPECT_TRUE(ops.FileExists(Q(root_ / "made" / "a.txt")));
  EXPECT_FALSE(ops.MoveItem(Q(tree_ / "a.txt"), Q(root_ / "made" / "a.txt")))
      << "a move must not replace an existing file";
  EXPECT_TRUE(ops.MoveItem(Q(tree_ / "sub"), Q(root_ / "moved")));
  EXPECT_EQ(ReadFile(root_ / "moved" / "b.txt"), "在庫");

  // The tree still holds the link at this point, so the check on keep.txt below shows that
  // DeleteItems does not follow it either.
  EXPECT_TRUE(ops.DeleteItems(Q(tree_)));
  EXPECT_FALSE(ops.FileExists(Q(tree_)));
  EXPECT_EQ(ReadFile(outside_ / "keep.txt"), "keep");
  EXPECT_FALSE(ops.DeleteItems(Q(tree_)));
}
