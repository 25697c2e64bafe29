#pragma once

// Removing folder trees without ever following a symbolic link, also while
// other processes swap entries under the removal. Every step starts from an
// open descriptor of the folder above it: a folder is entered only through
// openat with O_DIRECTORY | O_NOFOLLOW and read through its own descriptor
// (fdopendir), and every entry is removed with unlinkat relative to the
// descriptor of its folder. A link put in place of a folder at any moment is
// either removed as a link or left alone; what it points to is never touched.
//
// Used by the main program and, compiled in from this same source, by the
// backup copier: C library and C++ standard library only.

#include <sys/types.h>

#include <string>
#include <vector>

namespace kv {

// An open file descriptor, closed when the object goes.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Which file an entry is: its device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Opens the entry `name` of the open folder `parent` only when it is a real
// folder; a link, a file, a pipe or a device is never opened (errno tells
// why: ELOOP or ENOTDIR for an entry that is no folder). `parent` may be
// AT_FDCWD, and `name` then a path whose leading folders are followed as the
// caller gave them; only the last element must be a real folder.
FileDescriptor OpenFolderAt(int parent, const std::string& name);

// The names in an open folder, "." and ".." left out. False when it cannot
// be read. The folder's own descriptor stays open and unchanged.
bool ListFolderAt(int folder, std::vector<std::string>& names);

// Removes the entry `name` of the open folder `parent`: a real folder with
// everything below it, depth first, hidden entries included; any other entry
// (a file, a link, a pipe, a socket) as itself. Stops at the first entry that
// cannot be removed and gives false; what was removed until then stays
// removed, and the folders above it stay.
//
// With `onlyFolder` nothing is removed, and the result is false, unless the
// entry is a real folder. With `expected`, nothing is removed, and the result
// is false, unless the entry is still that folder when it is opened.
bool RemoveTreeAt(int parent, const std::string& name, bool onlyFolder = false,
                  const FileIdentity* expected = nullptr);

// RemoveTreeAt for a path: the folders leading to its last element are
// followed as given (they are the caller's), the last element is not. A path
// ending in separators names the element before them. False for an empty
// path, the file-system root or a path whose last element is "." or "..".
bool RemoveTreeAtPath(const std::string& path, bool onlyFolder);

// Splits a path into the folder that holds its last element and that
// element's name, separators at the end ignored ("a/b/" gives "a" and "b",
// "b" gives "." and "b"). False when there is no such element (empty path,
// the root, "." or "..").
bool SplitLastElement(const std::string& path, std::string& folder, std::string& name);

}  // namespace kv
