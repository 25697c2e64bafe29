#pragma once

// Listing the entries of one folder, and the folder of the running program.
// Used by the main program and, compiled in from this same source, by the
// backup copier: C++ standard library and Qt Core only.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// Attribute bits of a listed entry.
inline constexpr std::uint32_t kFolderFileReadOnly = 0x01;
inline constexpr std::uint32_t kFolderFileDirectory = 0x10;
inline constexpr std::uint32_t kFolderFileArchive = 0x20;

struct FolderFileEntry {
  std::uint64_t reserved = 0;
  std::uint32_t size = 0;        // low 32 bits of the file size
  std::uint32_t attributes = 0;  // kFolderFile* bits
  std::uint16_t time = 0;        // last change, local time, packed by PackDosTime
  std::uint16_t date = 0;        // last change, local date, days since 1899-12-30
  std::string name;              // UTF-8
};

class FolderFileList {
 public:
  // The entry, or null when the index is negative or not below the count.
  const FolderFileEntry* GetItem(int index) const;
  int GetCount() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }
  void Add(FolderFileEntry entry) { items_.push_back(std::move(entry)); }

 private:
  std::vector<FolderFileEntry> items_;
};

// hour * 2048 + minute * 32 + second / 2.
std::uint16_t PackDosTime(int hour, int minute, int second);

// Lists the entries matching `pattern`, a folder followed by '/' and a name
// with the wildcards '*' and '?' ("*.*" and "*" match every name). Entries
// whose names begin with '.' are hidden and never listed. The list is emptied
// first and filled in name order. 0 when the search found anything (an empty
// folder searched with "*" or "*.*" counts, as its "." entry matches), -1
// when it found nothing or the folder cannot be read.
int ListFolderFiles(FolderFileList& list, const QString& pattern);
int ListFolderFilesUtf8(FolderFileList& list, const std::string& pattern);

// The folder of the running program file, without a trailing separator
// (the root folder stays "/").
QString GetProgramFolder();
