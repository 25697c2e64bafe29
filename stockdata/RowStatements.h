#pragma once

// Writing single history rows: the row identity and the one-statement
// transaction that the shipment and receiving-history writes share.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "yxDAODataBase.h"

namespace kv {

// A new row identity: a GUID in registry form, upper case, 38 characters.
QString NewRowId();

// Runs one insert, update or delete. With ownTransaction it runs in a
// transaction of its own, committed when the statement changed a row and
// rolled back otherwise. True when it changed a row (and, with its own
// transaction, the commit succeeded).
bool ExecuteRowStatement(const QString& sql, bool ownTransaction);

// Rows written inside a transaction the caller holds (an import, a totals
// pass) through statements prepared once per statement text and kept for
// the run: the same statements with the same values as the literal forms
// (TSLtabCL::BuildInsertStatement). Each write answers as
// yxDAODataBase::Execute does. Kept for one run only (the prepared
// statements keep the translation made under the schema of that time).
class PreparedRows {
 public:
  // Data row 1 of `row` into `table`, as BuildInsertSql writes it.
  bool Insert(TSLtabCL& row, const QString& table);
  // Data row 1 of `row` over the stored row of the same keys, as
  // BuildUpdateSql writes it.
  bool Update(TSLtabCL& row, const QString& table, const QStringList& keys);
  // Any INSERT, UPDATE or DELETE with `?` parameters and their values.
  bool Execute(const std::string& sql, const std::vector<DbValue>& values);
  // The same, false only when the statement is refused.
  bool ExecuteAccepted(const std::string& sql, const std::vector<DbValue>& values);

 private:
  std::map<std::string, yxDAOStatement> statements_;
};

// The writes that every history list shares. `write` puts a record's fields
// into row 1 of a query table; the lists keep their records in `records`.

// Gives the record a new identity, inserts it and keeps it in `records`.
// With `prepared` the row is written through it, in the caller's
// transaction (ownTransaction is not asked).
template <class Record, class WriteFields>
bool InsertHistoryRow(Record& record, const QString& table, WriteFields write,
                      bool ownTransaction, std::vector<Record>& records,
                      PreparedRows* prepared = nullptr) {
  record.ID = NewRowId();
  TSLtabCL row;
  write(record, row);
  if (prepared) {
    if (!prepared->Insert(row, table)) return false;
  } else {
    QString sql;
    if (!row.BuildInsertSqlW(TheDatabase(), 1, table, sql)) return false;
    if (!ExecuteRowStatement(sql, ownTransaction)) return false;
  }
  records.push_back(record);
  return true;
}

// Rewrites the stored row of the record, found by its item number and ID.
template <class Record, class WriteFields>
bool UpdateHistoryRow(const Record& record, const QString& table, WriteFields write) {
  TSLtabCL row;
  write(record, row);
  QString sql;
  if (!row.BuildUpdateSqlW(TheDatabase(), 1, table,
                           {QStringLiteral("品番"), QStringLiteral("ID")}, sql))
    return false;
  return ExecuteRowStatement(sql, true);
}

// Deletes the row with the given ID and drops it from `records`.
template <class Record>
bool DeleteHistoryRow(const QString& table, const QString& id, std::vector<Record>& records) {
  const QString sql = QStringLiteral("DELETE FROM %1 WHERE ID=%2").arg(table, SqlQuote(id));
  if (!ExecuteRowStatement(sql, true)) return false;
  const auto it =
      std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.ID == id; });
  if (it != records.end()) records.erase(it);
  return true;
}

}  // namespace kv
