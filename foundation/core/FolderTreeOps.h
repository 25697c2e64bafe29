#pragma once

// Copying and deleting whole folder trees (project folders, the template
// folder of a new project, backups). Used by the main program and, compiled
// in from this same source, by the backup copier: C++ standard library and
// Qt Core only.
//
// Symbolic links are never followed below the path a caller names: a copy
// copies a link as a link, a delete removes the link and leaves its target
// alone.

#include <QString>
#include <filesystem>
#include <vector>

namespace kv {

// The file-system steps of a folder delete. The default works on the real
// file system; tests replace single steps to make them fail.
class TreeFileSystem {
 public:
  virtual ~TreeFileSystem() = default;
  // Removes a file or a symbolic link (never what a link points to).
  virtual bool RemoveFile(const std::filesystem::path& path);
  // Removes an empty folder.
  virtual bool RemoveFolder(const std::filesystem::path& path);
  // Copies a regular file's content, permissions and modification time over
  // the file `to`.
  virtual bool CopyFile(const std::filesystem::path& from, const std::filesystem::path& to);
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
  // are overwritten (keeping the source's modification time), nothing is
  // asked. False when the source does not exist, when the destination is the
  // source or lies inside it (nothing is copied then), or when any step
  // fails (what was copied until then stays).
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
  // Deletes a file, a link or a folder tree at once, without undo.
  bool DeleteItems(const QString& path);
  // Creates one folder (its parent must exist); false when it exists.
  bool MakeFolder(const QString& path);
  bool FileExists(const QString& path);
  bool SetCurrentFolder(const QString& path);
  // Moves or renames a file or folder, also across file systems. Never
  // replaces an existing destination.
  bool MoveItem(const QString& source, const QString& destination);

 private:
  enum class Kind { File, Folder, Link };
  struct UndoEntry {
    Kind kind;
    std::filesystem::path path;
    std::filesystem::path copy;    // File: the temporary copy
    std::filesystem::path target;  // Link: where it points
    std::filesystem::perms perms = std::filesystem::perms::unknown;
    std::filesystem::file_time_type time{};
  };
  struct FolderTime {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
  };

  bool RemoveContents(const std::filesystem::path& folder);
  bool RemoveOneFile(const std::filesystem::path& path);
  void PlayBack();
  bool RestoreFile(const UndoEntry& e);
  std::filesystem::path NewTemporaryFile();

  kv::TreeFileSystem ownFileSystem_;
  kv::TreeFileSystem* fs_;
  std::filesystem::path tempFolder_;
  std::vector<UndoEntry> undo_;
  std::vector<FolderTime> folderTimes_;
};
