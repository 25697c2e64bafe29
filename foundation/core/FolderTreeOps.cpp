#include "FolderTreeOps.h"

#include <QDir>
#include <QTemporaryFile>
#include <algorithm>
#include <system_error>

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

bool CopyEntry(const fs::path& from, const fs::path& to, bool followTop);

bool CopyFolder(const fs::path& from, const fs::path& to) {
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
    if (!CopyEntry(from / name, to / name, false)) return false;
  return true;
}

bool CopyEntry(const fs::path& from, const fs::path& to, bool followTop) {
  std::error_code ec;
  const auto st = followTop ? fs::status(from, ec) : fs::symlink_status(from, ec);
  if (ec) return false;
  if (fs::is_symlink(st)) return CopyLink(from, to);
  if (fs::is_directory(st)) return CopyFolder(from, to);
  if (fs::is_regular_file(st)) {
    if (followTop && to.has_parent_path()) {
      fs::create_directories(to.parent_path(), ec);
      if (ec) return false;
    }
    return CopyRegularFile(from, to);
  }
  return false;  // devices, pipes and sockets are not copied
}

bool CopyChecked(const fs::path& src, const fs::path& dst) {
  if (src.empty() || dst.empty()) return false;
  std::error_code ec;
  if (!fs::exists(fs::status(src, ec))) return false;
  fs::path realSrc, realDst;
  if (!Resolve(src, realSrc) || !Resolve(dst, realDst)) return false;
  if (IsSameOrInside(realDst, realSrc)) return false;
  return CopyEntry(src, dst, true);
}

}  // namespace

namespace kv {

bool TreeFileSystem::RemoveFile(const fs::path& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

bool TreeFileSystem::RemoveFolder(const fs::path& path) {
  std::error_code ec;
  return fs::remove(path, ec) && !ec;
}

bool TreeFileSystem::CopyFile(const fs::path& from, const fs::path& to) {
  if (!CopyRegularFile(from, to)) return false;
  std::error_code ec;
  const auto st = fs::status(from, ec);
  if (!ec) fs::permissions(to, st.permissions(), ec);
  return !ec;
}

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

bool FolderTreeOps::RemoveOneFile(const fs::path& path) {
  std::error_code ec;
  const auto st = fs::status(path, ec);
  if (ec) return false;
  UndoEntry e{Kind::File, path, NewTemporaryFile(), {}, st.permissions(), {}};
  if (e.copy.empty()) return false;
  e.time = fs::last_write_time(path, ec);
  // Never delete a file without a copy that the undo can move back.
  if (ec || !fs_->CopyFile(path, e.copy) || !fs_->RemoveFile(path)) {
    fs::remove(e.copy, ec);
    return false;
  }
  undo_.push_back(std::move(e));
  return true;
}

bool FolderTreeOps::RemoveContents(const fs::path& folder) {
  std::error_code ec;
  const auto time = fs::last_write_time(folder, ec);
  if (ec) return false;
  folderTimes_.push_back({folder, time});
  // List everything first, then remove: removing while iterating is not
  // defined for a directory stream.
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    entries.push_back(it->path());
  if (ec) return false;
  for (const fs::path& entry : entries) {
    const auto st = fs::symlink_status(entry, ec);
    if (ec) return false;
    if (fs::is_symlink(st)) {
      UndoEntry e{Kind::Link, entry, {}, fs::read_symlink(entry, ec), {}, {}};
      if (ec || !fs_->RemoveFile(entry)) return false;
      undo_.push_back(std::move(e));
    } else if (fs::is_directory(st)) {
      if (!RemoveContents(entry) || !fs_->RemoveFolder(entry)) return false;
      undo_.push_back({Kind::Folder, entry, {}, {}, st.permissions(), {}});
    } else if (fs::is_regular_file(st)) {
      if (!RemoveOneFile(entry)) return false;
    } else {
      return false;  // a device, pipe or socket cannot be put back
    }
  }
  return true;
}

bool FolderTreeOps::RestoreFile(const UndoEntry& e) {
  std::error_code ec;
  // A hard link never replaces an existing entry; a copy that cannot go back
  // because its path is taken stays in the temporary folder.
  fs::create_hard_link(e.copy, e.path, ec);
  if (!ec) {
    fs::remove(e.copy, ec);
    return true;
  }
  if (ec != std::errc::cross_device_link && ec != std::errc::operation_not_permitted) return false;
  ec.clear();
  if (!fs::copy_file(e.copy, e.path, fs::copy_options::none, ec) || ec) return false;
  fs::permissions(e.path, e.perms, ec);
  fs::last_write_time(e.path, e.time, ec);
  fs::remove(e.copy, ec);
  return true;
}

void FolderTreeOps::PlayBack() {
  // Every folder's entry comes after the entries of what it held, so going
  // backwards re-creates each folder before its contents return.
  std::error_code ec;
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    switch (it->kind) {
      case Kind::Folder:
        if (fs::create_directory(it->path, ec)) fs::permissions(it->path, it->perms, ec);
        break;
      case Kind::Link:
        fs::create_symlink(it->target, it->path, ec);
        break;
      case Kind::File:
        RestoreFile(*it);
        break;
    }
  }
  // Putting entries back touched the folders; give them their times again.
  for (const FolderTime& f : folderTimes_) fs::last_write_time(f.path, f.time, ec);
}

bool FolderTreeOps::DeleteTree(const QString& folder) {
  undo_.clear();
  folderTimes_.clear();
  const fs::path path = ToPath(folder);
  if (path.empty()) return false;
  std::error_code ec;
  const auto st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) return false;
  if (fs::is_symlink(st)) return fs_->RemoveFile(path);
  if (!fs::is_directory(st)) return false;

  const bool ok = RemoveContents(path) && fs_->RemoveFolder(path);
  if (ok) {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
      if (it->kind == Kind::File) fs::remove(it->copy, ec);
  } else {
    PlayBack();
  }
  undo_.clear();
  folderTimes_.clear();
  return ok;
}

bool FolderTreeOps::DeleteItems(const QString& path) {
  const fs::path p = ToPath(path);
  if (p.empty()) return false;
  std::error_code ec;
  const auto removed = fs::remove_all(p, ec);  // never follows links
  return !ec && removed != 0 && removed != static_cast<std::uintmax_t>(-1);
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
  if (!CopyEntry(src, dst, false)) {
    fs::remove_all(dst, ec);
    return false;
  }
  return fs::remove_all(src, ec) > 0 && !ec;
}
