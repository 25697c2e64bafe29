#pragma once

// Stock folders and folder sets.
//
// Every stock item (row of 在庫データ) lies in the folder its フォルダＩＤ
// names. Folders form one tree per folder set (rows of 在庫フォルダ, linked
// by PARENT); a real folder files items, a virtual one files none and names
// a saved search condition (its VIRTUAL text is that condition's search ID,
// Srchconddef.h). Folder sets (rows of フォルダセット) are the tabs above the
// tree; the set "STANDARD" ("標準") holds the real folders.
//
// Two folder ids are never rows: ROOT_FOLDER_ID, the project itself (an
// item with id 0 lies in no folder; PARENT 0 is top level), and
// TRASH_FOLDER_ID, the trash "ごみ箱". Folder ids are unique over all sets.
// Wherever an integer of a record is written to SQL or compared as a
// folder id, kv::kUnsetInt counts as 0.
//
// New FSIDs and virtual-folder IDs are GUID texts with braces and
// upper-case digits, 38 characters. Every text reaches SQL through
// kv::SqlQuote. User-interface thread only.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "UnsetMarkers.h"

inline constexpr std::int32_t ROOT_FOLDER_ID = 0;
inline constexpr std::int32_t TRASH_FOLDER_ID = 999999;

// The FSID and name of the standard folder set.
inline constexpr const char* kStandardFolderSetId = "STANDARD";
inline constexpr const char* kStandardFolderSetName = "標準";
// The name of the trash folder.
inline constexpr const char* kTrashFolderName = "ごみ箱";

struct StockFolderRecord {
  std::int32_t folderId = kv::kUnsetInt;  // フォルダＩＤ
  QString name;                           // 名称
  std::int32_t parent = kv::kUnsetInt;    // PARENT: 0 (or unset) top level
  std::int32_t rank = kv::kUnsetInt;      // RANK: pre-order position in the set's tree, from 1
  std::int32_t open = kv::kUnsetInt;      // OPEN: 1 expanded, 0 collapsed
  QString virtualId;                      // VIRTUAL: empty for a real folder, else its search ID
  QString fsid;                           // FSID of the set the folder was loaded from

  bool operator==(const StockFolderRecord&) const = default;
};

struct FolderSetRecord {
  QString fsid;
  QString name;
  std::int32_t rank = kv::kUnsetInt;  // tab position, from 0

  bool operator==(const FolderSetRecord&) const = default;
};

// Every integer unset, every text empty.
void StockFolderRecordInit(StockFolderRecord& record);
// The same with the folder id set.
void StockFolderRecordInitWithId(StockFolderRecord& record, std::int32_t id);
void StockFolderRecordCopy(StockFolderRecord& dest, const StockFolderRecord& src);
void StockFolderRecordAssign(StockFolderRecord& dest, const StockFolderRecord& src);
// The two folder ids are equal (as stored; nothing else is compared).
bool StockFolderRecordEquals(const StockFolderRecord& a, const StockFolderRecord& b);
// The folder id is not unset.
bool StockFolderRecordHasId(const StockFolderRecord& record);
// VIRTUAL is not empty.
bool StockFolderRecordIsVirtual(const StockFolderRecord& record);

// The folders of one set: the root first, then the set's folders in RANK
// order as loaded (and those the folder window appends), the trash last.
class StockFolderList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  std::vector<StockFolderRecord>& Items() { return items_; }
  const std::vector<StockFolderRecord>& Items() const { return items_; }
  // The record at a position, 0 .. Count() - 1 (not checked).
  StockFolderRecord& IdAt(int position) { return items_[static_cast<std::size_t>(position)]; }
  const StockFolderRecord& IdAt(int position) const {
    return items_[static_cast<std::size_t>(position)];
  }
  // Copies the first record with the id; false when there is none.
  bool FindById(std::int32_t id, StockFolderRecord& out) const;
  // Overwrites the first record with the id; false when there is none.
  bool ReplaceById(std::int32_t id, const StockFolderRecord& record);
  // Appends the id and then, depth-first in list order, every folder below
  // it (a folder whose PARENT is the id, and so on). An id already in `ids`
  // is not descended into again, so PARENT links that form a cycle end.
  // From the root this collects every folder of the list and the trash.
  void CollectSubtree(std::int32_t id, std::vector<std::int32_t>& ids) const;

 private:
  std::vector<StockFolderRecord> items_;
};

// The folders of the selected set, the folder sets, and the selected folder
// and set, for the whole run.
extern StockFolderList StockFolders;
extern std::vector<FolderSetRecord> FolderSets;
extern StockFolderRecord CurrentFolder;
extern FolderSetRecord CurrentFolderSet;

// The search ID of the selected folder's condition: the VIRTUAL text of
// CurrentFolder when it has an id and that text is not empty, else "COMMON".
QString CurrentFolderSearchId();

// The folders of a set into the list (root, the rows in RANK order, trash).
// False, and the list empty, when the table cannot be read.
bool LoadStockFolders(StockFolderList& list, const QString& fsid);
// Replaces the rows of the set by the list's folders (root and trash are
// not rows), each stored with the given FSID. False, and the rows as they
// were, when a row cannot be written.
bool SaveStockFolderList(const StockFolderList& list, const QString& fsid);
// Renames a folder of the set. False without touching anything when a
// record of the list (root and trash included) already has the name. The
// list is not changed; the caller reloads it.
bool RenameStockFolder(const StockFolderList& list, const QString& fsid, std::int32_t id,
                       const QString& name);
// Removes a folder's row. A real folder's items move to the root; a virtual
// folder's saved condition is deleted. Sub-folders keep their rows.
bool DeleteStockFolder(const QString& fsid, const StockFolderRecord& folder);
// Deletes the items of a folder together with their rows of 販売データ and
// 入庫履歴 (emptying the trash), in one transaction: the rows of each item
// by its item number, whatever IDs they hold. Set rows and picture files
// stay. False, nothing deleted, when a statement is refused.
bool DeleteFolderStock(std::int32_t id);
// Files the items of the given item numbers in the folder.
bool MoveStockToFolder(const QStringList& goodsTurns, std::int32_t id);
// The id for a new folder: the highest id over all sets plus 1; 1 when there
// are none; 1000 when the table cannot be read.
std::int32_t NextFolderId();

// FolderSets from the table in RANK order, the standard set put in front
// when no row has its FSID. False, and the list empty, when the table cannot
// be read.
bool LoadFolderSets();
// Replaces the rows of フォルダセット by FolderSets. False, and the rows as
// they were, when a row cannot be written.
bool SaveFolderSetList();
// Stores a new set after the others and appends it to FolderSets; its new
// FSID, or an empty text when it cannot be stored.
QString AddFolderSet(const QString& name);
// Renames a set in the table and in FolderSets. False without touching
// anything when a set already has the name, or when the row is not changed.
bool RenameFolderSet(const QString& fsid, const QString& name);
// Removes a set and its folders (their saved conditions stay).
bool DeleteFolderSet(const QString& fsid);
// The FolderSets entry of the FSID; false when there is none. No database.
bool FindFolderSet(const QString& fsid, FolderSetRecord& out);
// Overwrites the FolderSets entry of the FSID; false when there is none.
bool UpdateFolderSet(const QString& fsid, const FolderSetRecord& record);
