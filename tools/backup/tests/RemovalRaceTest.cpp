// Every tree delete of the copier and of the folder-tree operations, run
// while another thread keeps swapping the folders below the tree for links to
// a folder outside it and back: nothing outside the tree is ever removed.
#include "BackupTestSupport.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "BackupMain.h"
#include "FolderTreeOps.h"

using namespace backuptest;

namespace {

constexpr int kOutsideFiles = 50;
constexpr int kRounds = 20;
constexpr int kFoldersPerTree = 2;
constexpr int kSubfolders = 4;
// Bounds the swapper's work should a delete hang.
constexpr long kMaxSwaps = 2'000'000;

// One thread per target keeps exchanging it with a link to `outside` that
// stands beside it (one atomic rename, so both names always exist), until
// stopped or out of swaps: the target is a link half of the time.
class Swapper {
 public:
  Swapper(const std::vector<fs::path>& targets, const fs::path& outside) {
    for (const fs::path& target : targets) {
      fs::create_directory_symlink(outside, target.string() + ".lnk");
      threads_.emplace_back([this, target] { Run(target); });
    }
  }
  ~Swapper() { Stop(); }
  void Stop() {
    stop_ = true;
    for (std::thread& t : threads_)
      if (t.joinable()) t.join();
  }
  long Swaps() const { return swaps_; }
  // Waits until every thread has swapped its target once.
  void WaitUntilRunning() const {
    while (running_ < static_cast<int>(threads_.size())) std::this_thread::yield();
  }

 private:
  void Run(const fs::path& target) {
    const std::string link = target.string() + ".lnk";
    bool first = true;
    while (!stop_ && swaps_ < kMaxSwaps) {
      // Fails once the delete has removed either name.
      if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0) ++swaps_;
      if (first) ++running_;
      first = false;
    }
    if (first) ++running_;
  }

  std::atomic<bool> stop_{false};
  std::atomic<int> running_{0};
  std::atomic<long> swaps_{0};
  std::vector<std::thread> threads_;
};

int CountFiles(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file()) ++n;
  return n;
}

// A tree of folders, each holding subfolders with a file, and the subfolders
// (and the folders themselves) as targets of the swapper.
std::vector<fs::path> MakeTree(const fs::path& top, const std::vector<std::string>& folders) {
  std::vector<fs::path> targets;
  for (const std::string& name : folders) {
    for (int s = 0; s < kSubfolders; ++s) {
      const fs::path sub = top / name / ("s" + std::to_string(s));
      WriteFile(sub / "f.txt", "backup");
      targets.push_back(sub);
    }
    targets.push_back(top / name);
  }
  return targets;
}

struct Deleter {
  const char* what;
  // The folder names below `top` that the delete works on.
  std::vector<std::string> (*folders)();
  std::function<void(const fs::path& top)> run;
};

std::vector<std::string> OldBackups() {
  std::vector<std::string> names;
  for (int i = 0; i < kFoldersPerTree; ++i) names.push_back("2000010100000" + std::to_string(i) + "_OLD");
  return names;
}

std::vector<std::string> OneTree() { return {"tree"}; }

TEST(RemovalRace, NothingOutsideTheTreeIsRemovedWhileLinksAreSwappedIn) {
  const Deleter deleters[] = {
      {"pruning the backup root", &OldBackups,
       [](const fs::path& top) {
         // The old backups are the oldest; only the newest one is kept.
         kv::PruneBackupRoot(Q(top), 1);
       }},
      {"the copier's folder delete", &OneTree, [](const fs::path& top) { DeleteFolderTree(Q(top / "tree")); }},
      {"the undoable tree delete", &OneTree, [](const fs::path& top) { FolderTreeOps().DeleteTree(Q(top / "tree")); }},
      {"the plain delete", &OneTree, [](const fs::path& top) { FolderTreeOps().DeleteItems(Q(top / "tree")); }},
  };
  for (const Deleter& d : deleters) {
    SCOPED_TRACE(d.what);
    long swaps = 0;
    for (int round = 0; round < kRounds; ++round) {
      QTemporaryDir dir;
      const fs::path base = dir.path().toStdString();
      const fs::path outside = base / "outside";
      const fs::path top = base / "root";
      for (int i = 0; i < kOutsideFiles; ++i) WriteFile(outside / ("keep" + std::to_string(i)), "keep");
      fs::create_directories(top / "20250102030405_NEW");
      std::vector<fs::path> targets = MakeTree(top, d.folders());
      fs::last_write_time(top / "20250102030405_NEW", fs::file_time_type::clock::now() + std::chrono::hours(1));
      {
        Swapper swapper(targets, outside);
        // Let every swapping thread get going before the delete starts.
        swapper.WaitUntilRunning();
        d.run(top);
        swapper.Stop();
        swaps += swapper.Swaps();
      }
      ASSERT_EQ(CountFiles(outside), kOutsideFiles) << "round " << round;
    }
    EXPECT_GT(swaps, 0);
  }
}

}  // namespace
