#pragma once

// Shipment rows (販売データ): shipments (種別 2), returns to the supplier (3),
// set divisions (6) and parts used up by a composed set (7), in memory and
// in the database.
//
// A row is keyed by 品番 and its ID, a new GUID text in registry form
// ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case) given by Add.
// Every text written to the database is quoted; a statement may be of any
// length.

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

struct SalesDataRecord {
  QString 品番;
  QString ID;
  double 出庫数 = kv::kUnsetDouble;
  double 出庫経費 = kv::kUnsetDouble;
  double 販売価格 = kv::kUnsetDouble;
  double 手数料 = kv::kUnsetDouble;
  double 振込金額 = kv::kUnsetDouble;
  QString 販売日;  // "yyyy/mm/dd"
  QString 時刻;    // "hhnnss"
  double 粗利 = kv::kUnsetDouble;
  QString 出庫先;
  QString 出庫情報;  // several lines
  QString 郵便番号;
  QString 住所;
  QString 住所２;
  QString 電話番号;
  QString FAX番号;
  QString メール;
  QString 備考;
  QString 担当者;
  // Read from the item's stock row, never written.
  QString 商品名;
  QString 保管場所;
  double 原価 = kv::kUnsetDouble;
  QString 商品ID;
  std::int32_t 種別 = 0;
  std::int32_t 通し番号 = kv::kUnsetInt;
  QString 追加１;
  QString 追加２;

  bool operator==(const SalesDataRecord&) const = default;
};

// Texts empty, numbers unset, 種別 0.
void SalesDataRecordInit(SalesDataRecord& record);
void SalesDataRecordInitGoodsTurn(SalesDataRecord& record, const QString& goodsTurn);
bool SalesDataRecordSameGoodsTurn(const SalesDataRecord& a, const SalesDataRecord& b);
// a.品番 sorts after b.品番, code unit by code unit.
bool SalesDataRecordGoodsTurnAfter(const SalesDataRecord& a, const SalesDataRecord& b);
// Both 品番 and ID set.
bool SalesDataRecordHasKey(const SalesDataRecord& record);
// Empties 品番 and ID. True.
bool SalesDataRecordClearKey(SalesDataRecord& record);
// The parts of 販売日; false when it is no date.
bool SalesDataRecordSalesDateParts(const SalesDataRecord& record, int& year, int& month, int& day);
// The record's row of the 24 stored columns; line breaks of 出庫情報
// become the text "\r\n".
kv::RecordRow SalesRecordRow(const SalesDataRecord& record);
// That row into data row 1 of the table. False when the table cannot hold it.
bool WriteSalesRecordFields(const SalesDataRecord& record, TSLtabCL& table);
// The display text of in/out column `column` into `text`; a column a
// shipment row does not have leaves `text` as it is. Returns `text`.
const QString& SalesFieldText(const SalesDataRecord& record, QString& text, int column);

class SalesDataList {
 public:
  int Count() const { return static_cast<int>(records_.size()); }
  // In range: the record into `out`, true. Otherwise out's key cleared,
  // false.
  bool GetAt(int index, SalesDataRecord& out) const;
  bool HasGoodsTurn(const QString& goodsTurn) const;
  const std::vector<SalesDataRecord>& Records() const { return records_; }

  // Loads the rows, ordered by 販売日, of
  //  - the whole project while the in/out scope covers it (MovementScope.h),
  //  - else the item when one is given,
  //  - else the items of the selected folder.
  // Rows of items missing from 在庫データ are never read. False, the list as
  // it was, when the query fails.
  bool Query(const QString& goodsTurn);
  // The rows Query loads, handed one at a time to `take` in their order
  // instead of being kept: a caller that keeps only some of them, or only
  // some of their fields, never holds all of them at once; the query's
  // result is read in parts as well. False when the query fails (the rows
  // handed over before a late failure stay handed over).
  using RowTaker = std::function<void(SalesDataRecord&& record)>;
  static bool QueryEach(const QString& goodsTurn, const RowTaker& take);
  // The rows of this one item, whatever the in/out scope. False, the list
  // as it was, when the query fails.
  bool QueryGoodsTurnOnly(const QString& goodsTurn);
  // Of the rows QueryGoodsTurnOnly loads, those of these row ids, in the
  // same order and with the same values. False, the list as it was, when
  // the query fails.
  bool QueryGoodsTurnRows(const QString& goodsTurn, const std::vector<std::int64_t>& rowIds);
  // The rows of these items, whatever the in/out scope. False, the list as
  // it was, when the query fails.
  bool QueryItems(const QStringList& goodsTurns);
  // The records become these.
  void SetRecords(std::vector<SalesDataRecord> records) { records_ = std::move(records); }
  // The records become the rows of a loaded table. True.
  bool ReadRows(const TSLtabCL& table);
  // Query, then the records of exactly this item number into `out`; true
  // when there was at least one.
  bool QueryItem(const QString& goodsTurn, std::vector<SalesDataRecord>& out);

  // Gives the record a new ID, inserts the row and appends a copy. With
  // ownTransaction the insert runs in a transaction of its own; otherwise
  // the caller's transaction decides. False, the list unchanged, when the
  // row is refused.
  bool Add(SalesDataRecord& record, bool ownTransaction);
  // Gives the record a new ID and inserts the row through statements
  // prepared for a run of many writes, in the caller's transaction; no list
  // keeps a copy (an import's rows are read again when shown).
  static bool WriteSalesRow(SalesDataRecord& record, kv::PreparedRows& prepared);
  // Rewrites the row that `stored` names for the record's 品番
  // (kv::FindHistoryRow) in a transaction of its own; the list is not
  // touched. False when no single row is named or none was changed.
  bool UpdateSalesRecord(const SalesDataRecord& record, const kv::MovementKey& stored);
  // Deletes the row that `key` names for the item in a transaction of its
  // own and removes the first record with its key from the list. False, the
  // list unchanged, when no single row is named or none was deleted.
  bool Delete(const QString& goodsTurn, const kv::MovementKey& key);
  // Drops every record of exactly this item number from the list; the
  // database is not touched.
  void RemoveGoodsTurn(const QString& goodsTurn);

 private:
  bool QueryWhere(QString condition);
  static QString ScopeCondition(const QString& goodsTurn);
  static QString SelectWhere(QString condition);
  static void EachRow(const TSLtabCL& table, const RowTaker& take);

  std::vector<SalesDataRecord> records_;
};

// The shipment rows the program wrote during this run.
extern SalesDataList GlobalSalesDataList;
