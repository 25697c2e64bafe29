#pragma once

// Copying and deleting whole folder trees (project folders, the template
// folder of a new project, backups). Used by the main program and, compiled
// in from this same source, by the backup copier: C++ standard library and
// Qt Core only.
//
// Symbolic links are never followed below the path a caller names: a copy
// copies a link as a link, a delete removes the link and leaves its target
// alone, also when entries are swapped while it runs (every delete step works
// from the descriptor of the folder above, see TreeRemoval.h). Pipes, sockets
// and devices inside a copied folder hold no data: a copy leaves them out.

#include <QString>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace kv {

// The file-system steps of a folder delete. The default works on the real
// file system; tests replace single steps to make them fail. Each step gets
// the open folder that holds the entry and the entry's name; `path` names the
// same entry for the caller's eyes only.
class TreeFileSystem {
 public:
  virtual ~TreeFileSystem() = default;
  // Removes the file or symbolic link `name` of the open folder `folder`
  // (never a folder, never what a link points to).
  virtual bool RemoveFile(int folder, const std::string& name, const std::filesystem::path& path);
  // Removes the empty folder `name` of the open folder `folder`.
  virtual bool RemoveFolder(int folder, const std::string& name, const std::filesystem::path& path);
  // Copies the content of the open regular file `from`, its permissions and
  // its modification time over the file `to`.
  virtual bool CopyFile(int from, const std::filesystem::path& path, const std::filesystem::path& to);
};

}  // namespace kv

class FolderTreeOps {
 public:
  // `fileSystem` is not owned; null means the real file system.
  explicit FolderTreeOps(kv::TreeFileSystem* fileSystem = nullptr);
  ~FolderTreeOps();
  FolderTreeOps(const FolderTreeOps&) = delete;
  FolderTreeOps& operator=(const FolderTreeOps&) = delete;

  // Copies a file or a folder with everything below it so that `destination`
  // becomes the copy: missing folders are created, files that exist there
  // are overwritten (keeping the source's modification time), pipes, sockets
  // and devices below the source are left out, nothing is asked. False when
  // the source does not exist or is no file, folder or link, when the
  // destination is the source or lies inside it (nothing is copied then), or
  // when any step fails (what was copied until then stays).
  bool CopyTree(const QString& source, const QString& destination);

  // Deletes a folder and everything below it, hidden entries included, all
  // or nothing: every file is first copied into the temporary folder; when
  // anything cannot be removed, every removed file, folder and link is put
  // back (content, permissions and modification times) and the result is
  // false. A symbolic link named as `folder` is removed as a link.
  bool DeleteTree(const QString& folder);

  // Copies a file or folder; into `destination` when that is an existing
  // folder, otherwise `destination` names the copy.
  bool CopyItems(const QString& source, const QString& destination);
  // Deletes a file, a link or a folder tree at once, without undo; a link is
  // removed as a link. Stops at the first entry that cannot be removed.
  bool DeleteItems(const QString& path);
  // Creates one folder (its parent must exist); false when it exists.
  bool MakeFolder(const QString& path);
  bool FileExists(const QString& path);
  bool SetCurrentFolder(const QString& path);
  // Moves or renames a file or folder, also across file systems. Never
  // replaces an existing destination. Across file systems a folder holding a
  // pipe, socket or device is not moved.
  bool MoveItem(const QString& source, const QString& destination);

 private:
  enum class Kind { File, Folder, Link };
  // Entries are named by the path from the folder that holds the tree down
  // to them, one element each: putting them back walks that path again
  // from the holder's descriptor and never through a link.
  using Parts = std::vector<std::string>;
  struct UndoEntry {
    Kind kind;
    Parts parts;
    std::filesystem::path copy;    // File: the temporary copy
    std::filesystem::path target;  // Link: where it points
    std::filesystem::perms perms = std::filesystem::perms::unknown;
    timespec time{};  // File: modification time
  };
  struct FolderTime {
    Parts parts;
    timespec time;
  };

  bool RemoveContents(int folder, const std::filesystem::path& path, const Parts& parts);
  bool RemoveOneFile(int folder, const std::string& name, const std::filesystem::path& path, const Parts& parts);
  void PlayBack(int holder);
  bool RestoreFile(int folder, const UndoEntry& e);
  std::filesystem::path NewTemporaryFile();

  kv::TreeFileSystem ownFileSystem_;
  kv::TreeFileSystem* fs_;
  std::filesystem::path tempFolder_;
  std::vector<UndoEntry> undo_;
  std::vector<FolderTime> folderTimes_;
};
