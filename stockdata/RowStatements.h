#pragma once

// Writing single history rows: the row identity and the one-statement
// transaction that the shipment and receiving-history writes share.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "RowStatementPlan.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "UnsetMarkers.h"
#include "yxDAODataBase.h"

namespace kv {

// A new row identity: a GUID in registry form, upper case, 38 characters.
QString NewRowId();
// Row ids of the engine as an SQL list ("1,2,3"), for `rowid IN (...)`.
QString RowIdList(const std::vector<std::int64_t>& rowIds);

// Runs one insert, update or delete. With ownTransaction it runs in a
// transaction of its own, committed when the statement changed a row and
// rolled back otherwise. True when it changed a row (and, with its own
// transaction, the commit succeeded).
bool ExecuteRowStatement(const QString& sql, bool ownTransaction);

// Rows written inside a transaction the caller holds (an import, a totals
// pass) through statements prepared once per statement text and kept for
// the run. A record's row is bound straight from its cell texts, with the
// values the query table's statements bind for the same row
// (TSLtabCL::BuildInsertStatement, BuildUpdateStatement), which store what
// the literal forms store. Each write answers as yxDAODataBase::Execute
// does. Kept for one run only (the prepared statements and the tables'
// fields are those of the schema of that time).
class PreparedRows {
 public:
  // The row into `table`, as BuildInsertSql writes it.
  bool Insert(const RecordRow& row, const QString& table);
  // The row over the stored row of the same keys, as BuildUpdateSql writes it.
  bool Update(const RecordRow& row, const QString& table, const QStringList& keys);
  // Any INSERT, UPDATE or DELETE with `?` parameters and their values.
  bool Execute(const std::string& sql, const std::vector<DbValue>& values);
  // The same, false only when the statement is refused.
  bool ExecuteAccepted(const std::string& sql, const std::vector<DbValue>& values);

 private:
  // The statement of one writer's rows (its column list) into one table.
  struct PlanKey {
    std::string table;
    const char* const* columns;
    std::vector<std::string> keys;  // empty for an insert
    bool operator<(const PlanKey& o) const {
      if (columns != o.columns) return std::less<const char* const*>()(columns, o.columns);
      return std::tie(table, keys) < std::tie(o.table, o.keys);
    }
  };
  struct PlannedStatement {
    RowStatementPlan plan;
    yxDAOStatement statement;
  };
  PlannedStatement* Planned(const RecordRow& row, const QString& table, const QStringList* keys);
  bool ExecutePlanned(const RecordRow& row, const QString& table, const QStringList* keys);

  std::map<std::string, yxDAOStatement> statements_;
  std::map<PlanKey, PlannedStatement> planned_;
  std::map<std::string, std::vector<TableFieldInfo>> fields_;
  std::vector<DbValue> values_;  // reused from row to row
};

// Which stored row of a history table (販売データ, 入庫履歴) a movement
// shown to the user is. Its ID names it when exactly one row of the table
// holds that ID; a row stored without an ID (older and imported files hold
// such rows) or under an ID that other rows hold too is named by its item
// and its serial number, when exactly one row of the item holds that
// number. An ID alone is a key too (the serial number unset).
struct MovementKey {
  MovementKey(QString rowId = QString(), std::int32_t rowSerial = kUnsetInt)
      : id(std::move(rowId)), serial(rowSerial) {}
  QString id;                       // "" for a row stored without one
  std::int32_t serial = kUnsetInt;  // 通し番号
};

enum class RowMatch {
  One,      // exactly one stored row is the movement
  None,     // no row of the item is it (deleted, or changed by another copy)
  Unkeyed,  // neither its ID nor its item and serial number name it alone
  Failed,   // the table could not be read
};

// The engine's row id (`rowId`) of the one row of `table` that `key` names
// for the item `goodsTurn` (item numbers compare as the database compares
// them). Read as the rows stand now: a write looks again inside its own
// movement scope.
RowMatch FindHistoryRow(const QString& table, const QString& goodsTurn, const MovementKey& key,
                        std::int64_t& rowId);

// The stored row `rowId` of the table deleted in a transaction of its own;
// true when it was.
bool DeleteHistoryRowAt(const QString& table, std::int64_t rowId);
// The stored row `rowId` of the table given the ID `id`, in a transaction
// of its own; true when it was.
bool SetHistoryRowId(const QString& table, std::int64_t rowId, const QString& id);

// The writes that every history list shares. `rowOf` gives a record's row;
// the lists keep their records in `records`.

// Gives the record a new identity (`id` when given), inserts it and keeps
// it in `records`.
template <class Record, class RowOf>
bool InsertHistoryRow(Record& record, const QString& table, RowOf rowOf, bool ownTransaction,
                      std::vector<Record>& records, const QString& id = QString()) {
  record.ID = id.isEmpty() ? NewRowId() : id;
  TSLtabCL row;
  if (!rowOf(record).WriteTo(row, 1)) return false;
  QString sql;
  if (!row.BuildInsertSqlW(TheDatabase(), 1, table, sql)) return false;
  if (!ExecuteRowStatement(sql, ownTransaction)) return false;
  records.push_back(record);
  return true;
}

// Rewrites the stored row `rowId` of the table with the record, in a
// transaction of its own; true when that row was changed.
template <class Record, class RowOf>
bool UpdateHistoryRowAt(const Record& record, const QString& table, RowOf rowOf, std::int64_t rowId) {
  TSLtabCL row;
  if (!rowOf(record).WriteTo(row, 1)) return false;
  QString sql;
  if (!row.BuildUpdateSqlW(TheDatabase(), 1, table, {QStringLiteral("品番")}, sql)) return false;
  // The item's row of that number and no other.
  sql += QStringLiteral(" AND rowid = ") + QString::number(rowId);
  return ExecuteRowStatement(sql, true);
}

// Rewrites the stored row that `stored` names for the record's item with
// the record; false when no single row is named or none was changed.
template <class Record, class RowOf>
bool UpdateHistoryRow(const Record& record, const QString& table, RowOf rowOf, const MovementKey& stored) {
  std::int64_t rowId = 0;
  if (FindHistoryRow(table, record.品番, stored, rowId) != RowMatch::One) return false;
  return UpdateHistoryRowAt(record, table, rowOf, rowId);
}

// Deletes the row that `key` names for the item and drops its record from
// `records`; false when no single row is named or it was not deleted.
template <class Record>
bool DeleteHistoryRow(const QString& table, const QString& goodsTurn, const MovementKey& key,
                      std::vector<Record>& records) {
  std::int64_t rowId = 0;
  if (FindHistoryRow(table, goodsTurn, key, rowId) != RowMatch::One || !DeleteHistoryRowAt(table, rowId))
    return false;
  const auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) {
    return r.ID == key.id && (IsUnsetInt(key.serial) || r.通し番号 == key.serial);
  });
  if (it != records.end()) records.erase(it);
  return true;
}

}  // namespace kv
