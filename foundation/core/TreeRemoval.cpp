#include "TreeRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

namespace kv {

namespace {

// How often an entry that changes kind under the removal (a folder where a
// file was a moment ago) is looked at again before the removal gives up.
constexpr int kAttempts = 3;

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// `child`: an entry found while emptying a folder; one that is gone by the
// time it is removed counts as removed.
bool RemoveEntry(int parent, const std::string& name, bool onlyFolder, const FileIdentity* expected, bool child) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    FileDescriptor folder = OpenFolderAt(parent, name);
    if (!folder.Valid()) {
      const int why = errno;
      if (why == ENOENT) return child;
      if (why != ENOTDIR && why != ELOOP) return false;
      if (onlyFolder || expected) return false;
      // Never follows a link: a link is removed as a link.
      if (::unlinkat(parent, name.c_str(), 0) == 0) return true;
      if (errno == ENOENT) return child;
      if (errno == EISDIR || errno == EPERM) continue;  // a folder took its place
      return false;
    }
    struct stat opened {};
    if (::fstat(folder.Get(), &opened) != 0) return false;
    if (expected && (opened.st_dev != expected->device || opened.st_ino != expected->inode)) return false;

    std::vector<std::string> names;
    if (!ListFolderAt(folder.Get(), names)) return false;
    for (const std::string& entry : names)
      if (!RemoveEntry(folder.Get(), entry, false, nullptr, true)) return false;

    // Only the folder that was emptied goes: whatever has been put in its
    // place meanwhile (a link, another folder) stays.
    struct stat now {};
    if (::fstatat(parent, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return child && errno == ENOENT;
    if (!S_ISDIR(now.st_mode) || !SameFile(now, opened)) return false;
    return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
  }
  return false;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileDescriptor OpenFolderAt(int parent, const std::string& name) {
  // O_NONBLOCK: should the kernel ever get to open something that is no
  // folder, a pipe must not hold the caller.
  return FileDescriptor(
      ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

bool ListFolderAt(int folder, std::vector<std::string>& names) {
  names.clear();
  // A descriptor of its own, so that reading moves no position of `folder`.
  const int own = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return false;
  DIR* dir = ::fdopendir(own);
  if (!dir) {
    ::close(own);
    return false;
  }
  bool ok = true;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      ok = errno == 0;
      break;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return ok;
}

bool RemoveTreeAt(int parent, const std::string& name, bool onlyFolder, const FileIdentity* expected) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return false;
  return RemoveEntry(parent, name, onlyFolder, expected, false);
}

bool SplitLastElement(const std::string& path, std::string& folder, std::string& name) {
  std::string_view p = path;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  if (p.empty() || p == "/") return false;
  const std::size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) {
    folder.assign(1, '.');
    name.assign(p);
  } else {
    folder.assign(slash == 0 ? p.substr(0, 1) : p.substr(0, slash));
    name.assign(p.substr(slash + 1));
  }
  return !name.empty() && name != "." && name != "..";
}

bool RemoveTreeAtPath(const std::string& path, bool onlyFolder) {
  std::string folder, name;
  if (!SplitLastElement(path, folder, name)) return false;
  const FileDescriptor parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.Valid()) return false;
  return RemoveTreeAt(parent.Get(), name, onlyFolder);
}

}  // namespace kv
