#include "FolderTreeOps.h"

#include <QDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>

#include "TreeRemoval.h"

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const QString& text) { return fs::path(text.toStdString()); }

// True when `inner` is `outer` or lies below it (both already resolved).
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// Resolves what exists of a path and appends the rest; false when that
// cannot be done.
bool Resolve(const fs::path& p, fs::path& out) {
  std::error_code ec;
  out = fs::weakly_canonical(fs::absolute(p, ec), ec);
  return !ec;
}

bool CopyRegularFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec) || ec) return false;
  const auto time = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, time, ec);
  return true;
}

// Replaces whatever non-folder entry stands at `to` by a copy of the link.
bool CopyLink(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  const fs::path target = fs::read_symlink(from, ec);
  if (ec) return false;
  const auto st = fs::symlink_status(to, ec);
  if (fs::exists(st)) {
    if (fs::is_directory(st) || !fs::remove(to, ec)) return false;
  }
  fs::create_symlink(target, to, ec);
  return !ec;
}

// What a copy does with a pipe, socket or device below the copied folder:
// leave it out (a copy: it holds no data), or fail (a move would lose it).
enum class Special { Skip, Fail };

bool CopyEntry(const fs::path& from, const fs::path& to, bool followTop, Special special);

bool CopyFolder(const fs::path& from, const fs::path& to, Special special) {
  std::error_code ec;
  const auto st = fs::symlink_status(to, ec);
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) return false;
  } else {
    if (!fs::create_directories(to, ec)) return false;
    const auto perms = fs::status(from, ec).permissions();
    if (!ec) fs::permissions(to, perms, ec);  // a private folder stays private
  }
  std::vector<fs::path> names;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename());
  if (ec) return false;
  for (const fs::path& name : names)
    if (!CopyEntry(from / name, to / name, false, special)) return false;
  return true;
}

bool CopyEntry(const fs::path& from, const fs::path& to, bool followTop, Special special) {
  std::error_code ec;
  const auto st = followTop ? fs::status(from, ec) : fs::symlink_status(from, ec);
  if (ec) return false;
  if (fs::is_symlink(st)) return CopyLink(from, to);
  if (fs::is_directory(st)) return CopyFolder(from, to, special);
  if (fs::is_regular_file(st)) {
    if (followTop && to.has_parent_path()) {
      fs::create_directories(to.parent_path(), ec);
      if (ec) return false;
    }
    return CopyRegularFile(from, to);
  }
  // A pipe, socket or device: nothing to read. Below a copied folder it is
  // left out; named as the source itself it is no file to copy.
  return !followTop && special == Special::Skip;
}

bool CopyChecked(const fs::path& src, const fs::path& dst) {
  if (src.empty() || dst.empty()) return false;
  std::error_code ec;
  if (!fs::exists(fs::status(src, ec))) return false;
  fs::path realSrc, realDst;
  if (!Resolve(src, realSrc) || !Resolve(dst, realDst)) return false;
  if (IsSameOrInside(realDst, realSrc)) return false;
  return CopyEntry(src, dst, true, Special::Skip);
}

// Copies the bytes of `from`, from its start, to `to`.
bool CopyBytes(int from, int to) {
  if (::lseek(from, 0, SEEK_SET) != 0) return false;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += put;
    }
  }
}

// Gives the open file its permissions and modification time.
bool SetModeAndTime(int fd, mode_t mode, const timespec& modified) {
  const timespec times[2] = {{0, UTIME_OMIT}, modified};
  return ::fchmod(fd, mode & 07777) == 0 && ::futimens(fd, times) == 0;
}

// Copies the open regular file `from` over the file `to` with its permissions
// and modification time.
bool CopyOpenFile(int from, const fs::path& to) {
  struct stat st {};
  if (::fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const kv::FileDescriptor out(::open(to.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  return out.Valid() && CopyBytes(from, out.Get()) && SetModeAndTime(out.Get(), st.st_mode, st.st_mtim);
}

// The folder that holds the entry named by `parts`, opened from `holder`
// element by element without following a link; invalid when any of them is
// no real folder (any more).
kv::FileDescriptor OpenHolderOf(int holder, const std::vector<std::string>& parts) {
  kv::FileDescriptor folder(::fcntl(holder, F_DUPFD_CLOEXEC, 0));
  for (std::size_t i = 0; folder.Valid() && i + 1 < parts.size(); ++i) folder = kv::OpenFolderAt(folder.Get(), parts[i]);
  return folder;
}

}  // namespace

namespace kv {

bool TreeFileSystem::RemoveFile(int folder, const std::string& name, const fs::path&) {
  // Without AT_REMOVEDIR a folder is never removed here.
  return ::unlinkat(folder, name.c_str(), 0) == 0;
}

bool TreeFileSystem::RemoveFolder(int folder, const std::string& name, const fs::path&) {
  return ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

bool TreeFileSystem::CopyFile(int from, const fs::path&, const fs::path& to) { return CopyOpenFile(from, to); }

}  // namespace kv

FolderTreeOps::FolderTreeOps(kv::TreeFileSystem* fileSystem)
    : fs_(fileSystem ? fileSystem : &ownFileSystem_), tempFolder_(ToPath(QDir::tempPath())) {}

FolderTreeOps::~FolderTreeOps() = default;

bool FolderTreeOps::CopyTree(const QString& source, const QString& destination) {
  return CopyChecked(ToPath(source), ToPath(destination));
}

bool FolderTreeOps::CopyItems(const QString& source, const QString& destination) {
  const fs::path src = ToPath(source);
  fs::path dst = ToPath(destination);
  std::error_code ec;
  if (fs::is_directory(fs::status(dst, ec)) && src.has_filename()) dst /= src.filename();
  return CopyChecked(src, dst);
}

fs::path FolderTreeOps::NewTemporaryFile() {
  // Created exclusively, so no other file can be taken for the copy.
  QTemporaryFile file(QString::fromStdString((tempFolder_ / "kvdel-XXXXXX").string()));
  file.setAutoRemove(false);
  if (!file.open()) return {};
  return ToPath(file.fileName());
}

bool FolderTreeOps::RemoveOneFile(int folder, const std::string& name, const fs::path& path, const Parts& parts) {
  // The file is read through its own descriptor, opened without following a
  // link and without waiting on a pipe put in its place.
  const kv::FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  UndoEntry e{Kind::File, parts, NewTemporaryFile(), {}, static_cast<fs::perms>(st.st_mode & 07777), st.st_mtim};
  if (e.copy.empty()) return false;
  // Never delete a file without a copy that the undo can move back.
  std::error_code ec;
  if (!fs_->CopyFile(file.Get(), path, e.copy) || !fs_->RemoveFile(folder, name, path)) {
    fs::remove(e.copy, ec);
    return false;
  }
  undo_.push_back(std::move(e));
  return true;
}

bool FolderTreeOps::RemoveContents(int folder, const fs::path& path, const Parts& parts) {
  struct stat own {};
  if (::fstat(folder, &own) != 0) return false;
  folderTimes_.push_back({parts, own.st_mtim});
  // List everything first, then remove: removing while iterating is not
  // defined for a directory stream.
  std::vector<std::string> names;
  if (!kv::ListFolderAt(folder, names)) return false;
  for (const std::string& name : names) {
    const fs::path entry = path / name;
    Parts entryParts = parts;
    entryParts.push_back(name);
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      char target[PATH_MAX];
      const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
      if (length < 0 || static_cast<size_t>(length) >= sizeof target) return false;
      UndoEntry e{Kind::Link, entryParts, {}, fs::path(std::string(target, static_cast<size_t>(length))), {}, {}};
      if (!fs_->RemoveFile(folder, name, entry)) return false;
      undo_.push_back(std::move(e));
    } else if (S_ISDIR(st.st_mode)) {
      // Entered only as the folder just looked at: a link swapped in is
      // never followed.
      const kv::FileDescriptor sub = kv::OpenFolderAt(folder, name);
      struct stat opened {};
      if (!sub.Valid() || ::fstat(sub.Get(), &opened) != 0 || opened.st_dev != st.st_dev ||
          opened.st_ino != st.st_ino)
        return false;
      if (!RemoveContents(sub.Get(), entry, entryParts) || !fs_->RemoveFolder(folder, name, entry)) return false;
      undo_.push_back({Kind::Folder, entryParts, {}, {}, static_cast<fs::perms>(st.st_mode & 07777), {}});
    } else if (S_ISREG(st.st_mode)) {
      if (!RemoveOneFile(folder, name, entry, entryParts)) return false;
    } else {
      return false;  // a device, pipe or socket cannot be put back
    }
  }
  return true;
}

bool FolderTreeOps::RestoreFile(int folder, const UndoEntry& e) {
  const std::string& name = e.parts.back();
  // A hard link never replaces an existing entry; a copy that cannot go back
  // because its name is taken stays in the temporary folder.
  if (::linkat(AT_FDCWD, e.copy.c_str(), folder, name.c_str(), 0) == 0) {
    ::unlink(e.copy.c_str());
    return true;
  }
  if (errno != EXDEV && errno != EPERM) return false;
  const kv::FileDescriptor in(::open(e.copy.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in.Valid()) return false;
  const kv::FileDescriptor out(
      ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!out.Valid()) return false;
  const bool ok = CopyBytes(in.Get(), out.Get()) && SetModeAndTime(out.Get(), static_cast<mode_t>(e.perms), e.time);
  if (ok) ::unlink(e.copy.c_str());
  return ok;
}

void FolderTreeOps::PlayBack(int holder) {
  // Every folder's entry comes after the entries of what it held, so going
  // backwards re-creates each folder before its contents return. An entry
  // whose way from the holder no longer runs through real folders is not
  // put back: it would land wherever a link swapped in points.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    const kv::FileDescriptor folder = OpenHolderOf(holder, it->parts);
    if (!folder.Valid()) continue;
    const std::string& name = it->parts.back();
    switch (it->kind) {
      case Kind::Folder:
        if (::mkdirat(folder.Get(), name.c_str(), S_IRWXU) == 0) {
          const kv::FileDescriptor made = kv::OpenFolderAt(folder.Get(), name);
          if (made.Valid()) ::fchmod(made.Get(), static_cast<mode_t>(it->perms));
        }
        break;
      case Kind::Link:
        ::symlinkat(it->target.c_str(), folder.Get(), name.c_str());
        break;
      case Kind::File:
        RestoreFile(folder.Get(), *it);
        break;
    }
  }
  // Putting entries back touched the folders; give them their times again.
  for (const FolderTime& f : folderTimes_) {
    const kv::FileDescriptor folder = OpenHolderOf(holder, f.parts);
    if (!folder.Valid()) continue;
    const timespec times[2] = {{0, UTIME_OMIT}, f.time};
    ::utimensat(folder.Get(), f.parts.back().c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
}

bool FolderTreeOps::DeleteTree(const QString& folder) {
  undo_.clear();
  folderTimes_.clear();
  std::string parentPath, name;
  if (!kv::SplitLastElement(ToPath(folder).string(), parentPath, name)) return false;
  // The folders leading to the tree are the caller's and followed as given;
  // from here on every step starts from an open folder.
  const kv::FileDescriptor parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.Valid()) return false;
  const fs::path path = fs::path(parentPath) / name;
  struct stat st {};
  if (::fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISLNK(st.st_mode)) return fs_->RemoveFile(parent.Get(), name, path);
  if (!S_ISDIR(st.st_mode)) return false;
  const kv::FileDescriptor top = kv::OpenFolderAt(parent.Get(), name);
  struct stat opened {};
  if (!top.Valid() || ::fstat(top.Get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
    return false;

  const bool ok = RemoveContents(top.Get(), path, {name}) && fs_->RemoveFolder(parent.Get(), name, path);
  std::error_code ec;
  if (ok) {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
      if (it->kind == Kind::File) fs::remove(it->copy, ec);
  } else {
    PlayBack(parent.Get());
  }
  undo_.clear();
  folderTimes_.clear();
  return ok;
}

bool FolderTreeOps::DeleteItems(const QString& path) {
  const std::string p = ToPath(path).string();
  struct stat st {};
  if (p.empty() || ::lstat(p.c_str(), &st) != 0) return false;
  return kv::RemoveTreeAtPath(p, false);
}

bool FolderTreeOps::MakeFolder(const QString& path) {
  std::error_code ec;
  const fs::path p = ToPath(path);
  return !p.empty() && fs::create_directory(p, ec) && !ec;
}

bool FolderTreeOps::FileExists(const QString& path) {
  std::error_code ec;
  const fs::path p = ToPath(path);
  return !p.empty() && fs::exists(fs::symlink_status(p, ec));
}

bool FolderTreeOps::SetCurrentFolder(const QString& path) {
  std::error_code ec;
  const fs::path p = ToPath(path);
  if (p.empty()) return false;
  fs::current_path(p, ec);
  return !ec;
}

bool FolderTreeOps::MoveItem(const QString& source, const QString& destination) {
  const fs::path src = ToPath(source);
  const fs::path dst = ToPath(destination);
  if (src.empty() || dst.empty()) return false;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(src, ec)) || fs::exists(fs::symlink_status(dst, ec)))
    return false;
  fs::rename(src, dst, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) return false;
  // Across file systems: copy (a link as a link), then remove the original
  // only when the copy is complete.
  fs::path realSrc, realDst;
  if (!Resolve(src, realSrc) || !Resolve(dst, realDst) || IsSameOrInside(realDst, realSrc))
    return false;
  if (!CopyEntry(src, dst, false, Special::Fail)) {
    kv::RemoveTreeAtPath(dst.string(), false);
    return false;
  }
  return kv::RemoveTreeAtPath(src.string(), false);
}
