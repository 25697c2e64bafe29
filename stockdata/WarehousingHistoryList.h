#pragma once

// Receiving-history rows (入庫履歴): receipts (種別 0), take-backs (1),
// stock-takings (4, holding the counted quantity), composed set items (5)
// and parts returned by a divided set (8), in memory and in the database.
//
// A row is keyed by 品番 and its ID, a new GUID text in registry form given
// by AddWarehousingHistory. Every text written to the database is quoted; a
// statement may be of any length.
//
// A take-back has no purchase prices of its own: its 仕入 holds what it paid
// back of its shipment's 振込金額, and its ID is made from the shipment's
// (see HistoryMovementWrites.h).

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "RowStatementPlan.h"
#include "UnsetMarkers.h"

class TSLtabCL;
namespace kv {
class PreparedRows;
struct MovementKey;
}  // namespace kv

struct WarehousingHistoryRecord {
  QString ID;
  QString 品番;
  QString 商品ID;  // read from the item's stock row, never written
  std::int32_t 通し番号 = kv::kUnsetInt;
  QString 入庫先;
  double 入庫数 = kv::kUnsetDouble;  // for a stock-taking, the counted quantity
  QString 日付;                      // "yyyy/mm/dd"
  QString 時刻;                      // "hhnnss"
  QString 商品名;                    // read from the item's stock row
  QString 担当者;
  QString 保管場所;  // read from the item's stock row (folder queries only)
  double 仕入 = kv::kUnsetDouble;
  double 仕入税 = kv::kUnsetDouble;
  double 経費１ = kv::kUnsetDouble;
  double 経費２ = kv::kUnsetDouble;
  double 原価 = kv::kUnsetDouble;  // the row's own, else the item's
  double 粗利 = kv::kUnsetDouble;
  std::int32_t 種別 = 0;
  // The engine's row id when the row was read with it (the list's queries,
  // the take-backs' shares), else 0; never written. A write that changes
  // the row it was read from names it by this.
  std::int64_t rowId = 0;

  bool operator==(const WarehousingHistoryRecord&) const = default;
};

// Texts empty, numbers unset, 種別 0.
void WarehousingHistoryRecordInit(WarehousingHistoryRecord& record);
// Equal 品番, 日付 and 時刻.
bool WarehousingHistoryRecordSame(const WarehousingHistoryRecord& a,
                                  const WarehousingHistoryRecord& b);
// a sorts after b by 品番, then 日付, then 時刻, code unit by code unit.
bool WarehousingHistoryRecordAfter(const WarehousingHistoryRecord& a,
                                   const WarehousingHistoryRecord& b);
// Neither same nor after.
bool WarehousingHistoryRecordBefore(const WarehousingHistoryRecord& a,
                                    const WarehousingHistoryRecord& b);
// The record's row of the 15 stored columns; an unset 通し番号 is written 0.
kv::RecordRow WarehousingHistoryRow(const WarehousingHistoryRecord& record);
// That row into data row 1 of the table. False when the table cannot hold it.
bool WriteWarehousingHistoryFields(const WarehousingHistoryRecord& record, TSLtabCL& table);

class WarehousingHistoryList {
 public:
  int Count() const { return static_cast<int>(records_.size()); }
  const std::vector<WarehousingHistoryRecord>& Records() const { return records_; }

  // Loads rows ordered by 日付 and 時刻. Item mode (folderMode false): the
  // item's rows, or every row of the project for an empty item number.
  // Folder mode: the rows of the whole project while the in/out scope
  // covers it (MovementScope.h), else of the items of the selected folder;
  // the item number plays no part. Rows of items missing from 在庫データ are
  // never read. False, the list as it was, when the query fails.
  bool Query(const QString& goodsTurn, bool folderMode);
  // Of the rows Query(goodsTurn, false) loads, those of these row ids, in
  // the same order and with the same values. False, the list as it was,
  // when the query fails.
  bool QueryRows(const QString& goodsTurn, const std::vector<std::int64_t>& rowIds);
  // The rows Query loads, handed one at a time to `take` in their order
  // instead of being kept, the query's result read in parts as well. False
  // when the query fails (the rows handed over before a late failure stay
  // handed over).
  using RowTaker = std::function<void(WarehousingHistoryRecord&& record)>;
  static bool QueryEach(const QString& goodsTurn, bool folderMode, const RowTaker& take);
  // The rows of these items (item mode), ordered as Query orders them.
  // False, the list as it was, when the query fails.
  bool QueryItems(const QStringList& goodsTurns);
  // The records become these.
  void SetRecords(std::vector<WarehousingHistoryRecord> records) { records_ = std::move(records); }
  // The records become the rows of a loaded table. True.
  bool ReadRows(const TSLtabCL& table);

  // Gives the record a new ID (`id` when given), inserts the row and
  // appends a copy. With ownTransaction the insert runs in a transaction of
  // its own; otherwise the caller's transaction decides. False, the list
  // unchanged, when the row is refused.
  bool AddWarehousingHistory(WarehousingHistoryRecord& record, bool ownTransaction,
                             const QString& id = QString());
  // Gives the record a new ID and inserts the row through statements
  // prepared for a run of many writes, in the caller's transaction; the list
  // keeps no copy (an import's rows are read again when shown).
  static bool WriteWarehousingHistory(WarehousingHistoryRecord& record, kv::PreparedRows& prepared);
  // Rewrites the row that `stored` names for the record's 品番
  // (kv::FindHistoryRow) in a transaction of its own; the list is not
  // touched. False when no single row is named or none was changed.
  bool UpdateWarehousingHistory(const WarehousingHistoryRecord& record, const kv::MovementKey& stored);
  // Deletes the row that `key` names for the item in a transaction of its
  // own and removes the first record with its key from the list. False, the
  // list unchanged, when no single row is named or none was deleted.
  bool DeleteWarehousingHistory(const QString& goodsTurn, const kv::MovementKey& key);

  // The greatest of `date` and the 日付 of every record (code unit order).
  QString LatestDate(const QString& date) const;

 private:
  // `also`, when given, is a further condition the rows must meet.
  static QString QuerySql(const QString& goodsTurn, bool folderMode, const QString& also = QString());
  // The records of the query's rows; false, the list as it was, when it
  // fails.
  bool LoadRows(const QString& sql);
  static void EachRow(const TSLtabCL& table, const RowTaker& take);

  std::vector<WarehousingHistoryRecord> records_;
};
