/*
 * Keeps the stock folders and the folder sets they belong to, in memory and in the tables 在庫フォルダ
 * and フォルダセット. An fsid selects the folders of one set; LoadStockFolders puts a root and a trash
 * entry around the stored rows, and SaveStockFolderList leaves them out again. Writes run inside
 * kv::RunWriteTransaction, where a refused statement ends the callback with false. AddFolderSet,
 * RenameFolderSet and DeleteFolderSet change FolderSets only after their transaction succeeded,
 * while UpdateFolderSet changes memory alone and relies on SaveFolderSetList to reach the table.
 */
#include "Stockfolderdef.h"

#include <QUuid>
#include <algorithm>

#include "RowStatements.h"
#include "SqlQuote.h"
#include "Srchconddef.h"
#include "TSLtabCL.h"
#include "WriteTransaction.h"
#include "yxDAODataBase.h"

// The folder functions work on the list, record or id they are handed and do not touch
// StockFolders; the set functions use FolderSets directly. CurrentFolder decides what
// CurrentFolderSearchId returns.
StockFolderList StockFolders;
std::vector<FolderSetRecord> FolderSets;
StockFolderRecord CurrentFolder;
FolderSetRecord CurrentFolderSet;

namespace {

const QString kFolderTable = QStringLiteral("在庫フォルダ");
const QString kSetTable = QStringLiteral("フォルダセット");
const QString kStockTable = QStringLiteral("在庫データ");
const QString kSalesTable = QStringLiteral("販売データ");
const QString kReceiptTable = QStringLiteral("入庫履歴");
const QString kFolderId = QStringLiteral("フォルダＩＤ");
const QString kName = QStringLiteral("名称");
const QString kGoodsTurn = QStringLiteral("品番");

// Keeps the unset marker out of SQL and comparisons: a folder without a stored parent counts as a
// child of folder 0.
std::int32_t OrZero(std::int32_t value) { return kv::IsUnsetInt(value) ? 0 : value; }

QString Num(std::int32_t value) { return QString::number(value); }

// Takes the cell as text and leaves the conversion to ParseStoredInt.
std::int32_t IntCell(const TSLtabCL& table, int row, const QString& column) {
  return kv::ParseStoredInt(QString::fromStdString(table.GetCellByNameW(row, column)));
}

QString TextCell(const TSLtabCL& table, int row, const QString& column) {
  return QString::fromStdString(table.GetCellByNameW(row, column));
}

StockFolderRecord WithId(std::int32_t id) {
  StockFolderRecord record;
  StockFolderRecordInitWithId(record, id);
  return record;
}

}  // namespace

// ---------------------------------------------------------------- records

void StockFolderRecordInit(StockFolderRecord& record) { record = StockFolderRecord(); }

void StockFolderRecordInitWithId(StockFolderRecord& record, std::int32_t id) {
  StockFolderRecordInit(record);
  record.folderId = id;
}

void StockFolderRecordCopy(StockFolderRecord& dest, const StockFolderRecord& src) { dest = src; }

void StockFolderRecordAssign(StockFolderRecord& dest, const StockFolderRecord& src) { dest = src; }

// Compares the ID alone, so records with different names or ranks are equal when they share it,
// and so are two records without an ID.
bool StockFolderRecordEquals(const StockFolderRecord& a, const StockFolderRecord& b) {
  return a.folderId == b.folderId;
}

bool StockFolderRecordHasId(const StockFolderRecord& record) {
  return !kv::IsUnsetInt(record.folderId);
}

// A virtual folder carries the ID of a saved search condition; a real one has an empty virtualId
// and is named as the folder of stock rows by their フォルダＩＤ.
bool StockFolderRecordIsVirtual(const StockFolderRecord& record) {
  return !record.virtualId.isEmpty();
}

// A real folder, or no current folder at all, uses the shared ID COMMON.
QString CurrentFolderSearchId() {
  if (StockFolderRecordHasId(CurrentFolder) && !CurrentFolder.virtualId.isEmpty())
    return CurrentFolder.virtualId;
  return QStringLiteral("COMMON");
}

// ---------------------------------------------------------------- list

bool StockFolderList::FindById(std::int32_t id, StockFolderRecord& out) const {
  const auto it = std::find_if(items_.begin(), items_.end(),
                               [id](const StockFolderRecord& r) { return r.folderId == id; });
  if (it == items_.end()) return false;
  out = *it;
  return true;
}

// Replaces the whole entry, its ID included, and keeps its place in the list. The record's own ID
// is not compared with id.
bool StockFolderList::ReplaceById(std::int32_t id, const StockFolderRecord& record) {
  const auto it = std::find_if(items_.begin(), items_.end(),
                               [id](const StockFolderRecord& r) { return r.folderId == id; });
  if (it == items_.end()) return false;
  *it = record;
  return true;
}

// Adds id and then its descendants depth first, in list order: if 5 holds 7 and 6, and 7 holds 9,
// the result is 5, 7, 9, 6. The vector is not cleared, and id is added even if no entry has it.
void StockFolderList::CollectSubtree(std::int32_t id, std::vector<std::int32_t>& ids) const {
  // IDs already collected end the descent, so parents that form a circle cannot recurse forever.
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
  for (const StockFolderRecord& r : items_) {
    const std::int32_t child = OrZero(r.folderId);
    if (child != id && OrZero(r.parent) == id) CollectSubtree(child, ids);
  }
}

// ---------------------------------------------------------------- folders

bool LoadStockFolders(StockFolderList& list, const QString& fsid) {
  std::vector<StockFolderRecord>& items = list.Items();
  items.clear();
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(),
                        QStringLiteral("SELECT * FROM ") + kFolderTable +
                            QStringLiteral(" WHERE FSID=") + kv::SqlQuote(fsid) +
                            QStringLiteral(" ORDER BY RANK"),
                        true))
    return false;
  // Root comes first and trash last whatever RANK the rows have; both exist only in memory.
  items.push_back(WithId(ROOT_FOLDER_ID));
  for (int r = 1; r <= table.GetRowCount(); ++r) {
    StockFolderRecord folder;
    folder.folderId = IntCell(table, r, kFolderId);
    folder.name = TextCell(table, r, kName);
    folder.parent = IntCell(table, r, QStringLiteral("PARENT"));
    folder.rank = IntCell(table, r, QStringLiteral("RANK"));
    folder.open = IntCell(table, r, QStringLiteral("OPEN"));
    folder.virtualId = TextCell(table, r, QStringLiteral("VIRTUAL"));
    folder.fsid = TextCell(table, r, QStringLiteral("FSID"));
    items.push_back(folder);
  }
  StockFolderRecord trash = WithId(TRASH_FOLDER_ID);
  trash.name = QString::fromUtf8(kTrashFolderName);
  items.push_back(trash);
  return true;
}

// Replaces all stored folders of the set with the list. Rows are written under the fsid passed in,
// not the one in each record, and the order survives only through RANK, not through the position
// in the list.
bool SaveStockFolderList(const StockFolderList& list, const QString& fsid) {
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    // The delete shares one transaction with the inserts, as the set has no folders in between.
    if (!db.ExecuteAccepted(QStringLiteral("DELETE * FROM ") + kFolderTable +
                              QStringLiteral(" WHERE FSID=") + kv::SqlQuote(fsid)))
      return false;
    for (const StockFolderRecord& f : list.Items()) {
      const std::int32_t id = OrZero(f.folderId);
      // These two are added on each load; storing them would make them appear twice.
      if (id == ROOT_FOLDER_ID || id == TRASH_FOLDER_ID) continue;
      // A real folder is stored with NULL, which keeps it distinct from a virtual one.
      const QString virtualValue =
          f.virtualId.isEmpty() ? QStringLiteral("NULL") : kv::SqlQuote(f.virtualId);
      const QString sql =
          QStringLiteral("INSERT INTO ") + kFolderTable + QStringLiteral(" (") + kFolderId +
          QStringLiteral(",") + kName + QStringLiteral(",PARENT,RANK,OPEN,VIRTUAL,FSID) VALUES(") +
          Num(id) + QStringLiteral(",") + kv::SqlQuote(f.name) + QStringLiteral(",") +
          Num(OrZero(f.parent)) + QStringLiteral(",") + Num(OrZero(f.rank)) + QStringLiteral(",") +
          Num(OrZero(f.open)) + QStringLiteral(",") + virtualValue + QStringLiteral(",") +
          kv::SqlQuote(fsid) + QStringLiteral(")");
      if (!db.Execute(sql)) return false;
    }
    return true;
  });
}

// Refuses a name that any entry of the list already has, including the folder's own present name
// and that of the trash entry. Only the table is changed; the caller has to bring the list up to
// date.
bool RenameStockFolder(const StockFolderList& list, const QString& fsid, std::int32_t id,
                       const QString& name) {
  const auto& items = list.Items();
  if (std::any_of(items.begin(), items.end(),
                  [&](const StockFolderRecord& r) { return r.name == name; }))
    return false;
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    return db.ExecuteAccepted(QStringLiteral("UPDATE ") + kFolderTable + QStringLiteral(" SET ") +
                                kName + QStringLiteral("=") + kv::SqlQuote(name) +
                                QStringLiteral(" WHERE FSID=") + kv::SqlQuote(fsid) +
                                QStringLiteral(" AND ") + kFolderId + QStringLiteral("=") +
                                Num(OrZero(id)));
  });
}

// Deletes the row of this one folder; subfolders are not touched. What follows depends on the
// kind: a real folder releases its items, a virtual one loses its search condition.
bool DeleteStockFolder(const QString& fsid, const StockFolderRecord& folder) {
  const QString searchId = folder.virtualId.trimmed();
  const std::int32_t id = OrZero(folder.folderId);
  const bool done = kv::RunWriteTransaction([&](yxDAODataBase& db) {
    if (!db.ExecuteAccepted(QStringLiteral("DELETE FROM ") + kFolderTable +
                              QStringLiteral(" WHERE FSID=") + kv::SqlQuote(fsid) +
                              QStringLiteral(" AND ") + kFolderId + QStringLiteral("=") + Num(id)))
      return false;
    // Items of a real folder go to folder 0 in the same transaction, so that none keeps the ID of
    // the deleted folder.
    if (searchId.isEmpty())
      return db.ExecuteAccepted(QStringLiteral("UPDATE ") + kStockTable + QStringLiteral(" SET ") +
                                  kFolderId + QStringLiteral("=0 WHERE ") + kFolderId +
                                  QStringLiteral("=") + Num(id));
    return true;
  });
  // The search condition is deleted only once the folder row is gone; after a refusal both remain.
  if (!done) return false;
  // A real folder has no saved condition.
  if (!searchId.isEmpty()) DeleteSearchCondition(searchId);
  return true;
}

// Deletes the stock items of a folder with their sales and receipts, but not the folder's own row.
bool DeleteFolderStock(std::int32_t id) {
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    // The folder's items as they stand inside the transaction. Their rows
    // of 販売データ and 入庫履歴 go by item, as deleting one item takes
    // them, whatever IDs they hold: an older or copied file holds rows
    // without an ID, or under an ID a row of another item holds too.
    TSLtabCL items;
    if (!items.LoadQueryW(db,
                          QStringLiteral("SELECT ") + kGoodsTurn + QStringLiteral(" FROM ") + kStockTable +
                              QStringLiteral(" WHERE ") + kFolderId + QStringLiteral("=") + Num(id),
                          true))
      return false;
    // Only the bound item number changes between calls: 3 items lead to 6 executions of two
    // statement texts. Binding also spares the quoting of the number.
    kv::PreparedRows prepared;
    for (int r = 1; r <= items.GetRowCount(); ++r) {
      const QString goodsTurn = QString::fromStdString(items.GetCell(r, 1));
      for (const QString& table : {kSalesTable, kReceiptTable})
        if (!prepared.ExecuteAccepted(
                (QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + kGoodsTurn + QStringLiteral("=?"))
                    .toStdString(),
                {DbValue::Text(goodsTurn)}))
          return false;
    }
    // The stock rows go last because the item numbers for the other two tables are read from them.
    return db.ExecuteAccepted(QStringLiteral("DELETE FROM ") + kStockTable + QStringLiteral(" WHERE ") + kFolderId +
                              QStringLiteral("=") + Num(id));
  });
}

// Runs one UPDATE per item and stops at the first refusal. An empty list succeeds without a
// statement, and the target ID is not checked against the folder table.
bool MoveStockToFolder(const QStringList& goodsTurns, std::int32_t id) {
  return kv::RunWriteTransaction([&](yxDAODataBase& db) {
    for (const QString& goodsTurn : goodsTurns)
      if (!db.ExecuteAccepted(QStringLiteral("UPDATE ") + kStockTable + QStringLiteral(" SET ") +
                                kFolderId + QStringLiteral("=") + Num(id) +
                                QStringLiteral(" WHERE ") + kGoodsTurn + QStringLiteral("=") +
                                kv::SqlQuote(goodsTurn)))
        return false;
    return true;
  });
}

// The maximum is taken over all sets, so IDs are unique across them: with 3 in one set and 12 in
// another the next is 13. Nothing is reserved, so a second call before the folder is saved returns
// the same number. A failed query gives 1000.
std::int32_t NextFolderId() {
  TSLtabCL table;
  if (!table.LoadQueryW(
          kv::TheDatabase(),
          QStringLiteral("SELECT MAX(") + kFolderId + QStringLiteral(") FROM ") + kFolderTable,
          true) ||
      table.GetRowCount() < 1)
    return 1000;
  const std::int32_t highest = table.GetInt(1, 1);
  // MAX over an empty table still returns one row, with no value in it; numbering then starts at
  // 1.
  return kv::IsUnsetInt(highest) ? 1 : highest + 1;
}

// ---------------------------------------------------------------- folder sets

bool LoadFolderSets() {
  FolderSets.clear();
  TSLtabCL table;
  if (!table.LoadQueryW(
          kv::TheDatabase(),
          QStringLiteral("SELECT * FROM ") + kSetTable + QStringLiteral(" ORDER BY RANK"), true))
    return false;
  const QString standard = QString::fromUtf8(kStandardFolderSetId);
  bool hasStandard = false;
  for (int r = 1; r <= table.GetRowCount(); ++r) {
    FolderSetRecord set;
    set.fsid = TextCell(table, r, QStringLiteral("FSID"));
    set.name = TextCell(table, r, QStringLiteral("NAME"));
    set.rank = IntCell(table, r, QStringLiteral("RANK"));
    hasStandard = hasStandard || set.fsid == standard;
    FolderSets.push_back(set);
  }
  // The standard set is put in front in memory only; SaveFolderSetList is what writes it to the
  // table.
  if (!hasStandard)
    FolderSets.insert(FolderSets.begin(),
                      FolderSetRecord{standard, QString::fromUtf8(kStandardFolderSetName), 0});
  return true;
}

namespace {

QString InsertSetSql(const FolderSetRecord& set) {
  return QStringLiteral("INSERT INTO ") + kSetTable + QStringLiteral(" (FSID,NAME,RANK) VALUES(") +
         kv::SqlQuote(set.fsid) + QStringLiteral(",") + kv::SqlQuote(set.name) +
         QStringLiteral(",") + Num(OrZero(set.rank)) + QStringLiteral(")");
}

}  // namespace

// Rewrites the whole table from FolderSets. Each RANK comes from the record, so reordering the
// vector alone does not change the stored order.
bool SaveFolderSetList() {
  return kv::RunWriteTransaction([](yxDAODataBase& db) {
    if (!db.ExecuteAccepted(QStringLiteral("DELETE * FROM ") + kSetTable)) return false;
    for (const FolderSetRecord& set : FolderSets)
      if (!db.Execute(InsertSetSql(set))) return false;
    return true;
  });
}

// Returns the new set's ID, or an empty string when the insert was refused. Unlike RenameFolderSet
// it does not check whether the name is in use.
QString AddFolderSet(const QString& name) {
  // The rank is the present count: three sets ranked 0 to 2 give the new one 3, which sorts it
  // last.
  const FolderSetRecord set{QUuid::createUuid().toString(QUuid::WithBraces).toUpper(), name,
                            static_cast<std::int32_t>(FolderSets.size())};
  if (!kv::RunWriteTransaction([&](yxDAODataBase& db) { return db.Execute(InsertSetSql(set)); }))
    return QString();
  FolderSets.push_back(set);
  return set.fsid;
}

// A name held by any set is refused, the set's own present name included.
bool RenameFolderSet(const QString& fsid, const QString& name) {
  if (std::any_of(FolderSets.begin(), FolderSets.end(),
                  [&](const FolderSetRecord& s) { return s.name == name; }))
    return false;
  const bool done = kv::RunWriteTransaction([&](yxDAODataBase& db) {
    return db.Execute(QStringLiteral("UPDATE ") + kSetTable + QStringLiteral(" SET NAME=") +
                      kv::SqlQuote(name) + QStringLiteral(" WHERE FSID=") + kv::SqlQuote(fsid));
  });
  // FolderSets keeps the old name when the table could not be changed.
  if (!done) return false;
  for (FolderSetRecord& s : FolderSets)
    if (s.fsid == fsid) s.name = name;
  return true;
}

// Removes the set and its folders in one transaction, so no folder row is left under an ID that
// has no set. Rows of 在庫データ are not changed here.
bool DeleteFolderSet(const QString& fsid) {
  const bool done = kv::RunWriteTransaction([&](yxDAODataBase& db) {
    return db.ExecuteAccepted(QStringLiteral("DELETE FROM ") + kSetTable +
                                QStringLiteral(" WHERE FSID=") + kv::SqlQuote(fsid)) &&
           db.ExecuteAccepted(QStringLiteral("DELETE FROM ") + kFolderTable +
                                QStringLiteral(" WHERE FSID=") + kv::SqlQuote(fsid));
  });
  if (!done) return false;
  const auto it = std::find_if(FolderSets.begin(), FolderSets.end(),
                               [&](const FolderSetRecord& s) { return s.fsid == fsid; });
  if (it != FolderSets.end()) FolderSets.erase(it);
  return true;
}

// Copies the entry, so later changes to out do not reach FolderSets; out stays as it was when
// nothing matches.
bool FindFolderSet(const QString& fsid, FolderSetRecord& out) {
  const auto it = std::find_if(FolderSets.begin(), FolderSets.end(),
                               [&](const FolderSetRecord& s) { return s.fsid == fsid; });
  if (it == FolderSets.end()) return false;
  out = *it;
  return true;
}

// Overwrites the entry in memory, its fsid included, without comparing that to the one searched
// for or checking the name.
bool UpdateFolderSet(const QString& fsid, const FolderSetRecord& record) {
  const auto it = std::find_if(FolderSets.begin(), FolderSets.end(),
                               [&](const FolderSetRecord& s) { return s.fsid == fsid; });
  if (it == FolderSets.end()) return false;
  *it = record;
  return true;
}
