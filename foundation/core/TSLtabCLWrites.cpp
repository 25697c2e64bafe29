// The query table's statements, table writes and CSV/tab files.
#include <algorithm>
#include <exception>

#include "LineSplit.h"
#include "RowStatementPlan.h"
#include "SqlQuote.h"
#include "TSFileStreamCL.h"
#include "TSLtabCL.h"

namespace {

// Turns the rows of an in-memory query table into SQL text, bound statements, recordset rows and
// CSV or tab files, and loads such files back. The statement builders and the recordset writer
// first call EnsureFields, which keeps one table's field list in fieldCache_, and then match
// columns to fields by name. Cell reads report no error themselves: a failed read shows in
// store_.Failed(), so it is checked after the cells are fetched and before a result is handed out.
// Whole-table writes run inside a transaction that is rolled back on failure. File loading and
// saving share the CP932 encoding and the header-line layout.
bool IsPlainNumber(std::string_view s) { return DbValue::FromNumberLiteral(s).has_value(); }

// The value of a field that is not of a text type: a number stands bare,
// anything else is quoted so that it can only be a value.
std::string NonTextValue(const std::string& cell) {
  return IsPlainNumber(cell) ? cell : kv::SqlQuote(cell);
}

}  // namespace

// Holds the fields of one table at a time, so alternating between two tables asks the database on
// each switch. The valid flag is dropped before the query and set only after it succeeds; a failed
// query therefore leaves an empty, invalid cache and the next call asks again.
bool TSLtabCL::EnsureFields(yxDAODataBase& db, const std::string& table) {
  if (fieldCacheValid_ && fieldCacheTable_ == table) return true;
  fieldCache_.clear();
  fieldCacheTable_.clear();
  fieldCacheValid_ = false;
  if (!db.GetTableFields(table, fieldCache_)) {
    fieldCache_.clear();
    return false;
  }
  fieldCacheTable_ = table;
  fieldCacheValid_ = true;
  return true;
}

// ------------------------------------------------------------------ statements

bool TSLtabCL::BuildInsertSql(yxDAODataBase& db, int row, const std::string& table,
                              std::string& out) {
  // Cleared before anything can fail, so a caller that gets false never finds an older statement
  // in out.
  out.clear();
  if (!EnsureFields(db, table)) return false;
  std::string values;
  // The statement names no columns, so the values must follow the table's own field order, one for
  // each field. That is why the loop runs over fieldCache_ and not over the query table's columns.
  // With the cells 5 and empty, the list is the quoted 5, then a bare NULL.
  for (std::size_t i = 0; i < fieldCache_.size(); ++i) {
    if (i > 0) values += ',';
    const std::string cell = GetCellByName(row, fieldCache_[i].name);
    values += cell.empty() ? std::string("NULL") : kv::SqlQuote(cell);
  }
  if (store_.Failed()) return false;  // the cells could not be read
  out = "INSERT INTO " + table + " VALUES(" + values + ")";
  return true;
}

bool TSLtabCL::BuildInsertSqlW(yxDAODataBase& db, int row, const QString& table, QString& out) {
  out.clear();
  std::string sql;
  if (!BuildInsertSql(db, row, table.toStdString(), sql)) return false;
  out = kv::FromStoredUtf8(sql);  // a half of a surrogate pair stays one, to be refused
  return true;
}

// Sorts each column into one of two lists: names found in keys go to WHERE, the others to SET.
// Both lists are put into the statement as they are, so the caller must see that at least one key
// and one other column exist in the table.
bool TSLtabCL::BuildUpdateSql(yxDAODataBase& db, int row, const std::string& table,
                              const std::vector<std::string>& keys, std::string& out) {
  out.clear();
  if (!EnsureFields(db, table)) return false;
  std::string setList;
  std::string whereList;
  for (int c = 1; c <= columnCount_; ++c) {
    const std::string name = GetColumnName(c);
    const auto field = std::find_if(fieldCache_.begin(), fieldCache_.end(),
                                    [&](const TableFieldInfo& f) { return f.name == name; });
    // A column the table has no field for, such as a computed one in a query, is left out of both
    // lists. The names must match exactly, case included.
    if (field == fieldCache_.end()) continue;
    const std::string cell = GetCell(row, c);
    const bool text = field->IsText();
    if (std::find(keys.begin(), keys.end(), name) != keys.end()) {
      // A text key without a value compares with the text 'NULL'.
      const std::string value = text ? kv::SqlQuote(cell.empty() ? std::string("NULL") : cell)
                                     : (cell.empty() ? std::string("NULL") : NonTextValue(cell));
      if (whereList.empty()) whereList = name + " = " + value;
      else whereList += " AND " + name + " = " + value + " ";
    } else {
      const std::string value = cell.empty() ? std::string("NULL")
                                : text       ? kv::SqlQuote(cell)
                                             : NonTextValue(cell);
      if (setList.empty()) setList = name + " = " + value;
      else setList += " ," + name + " = " + value;
    }
  }
  if (store_.Failed()) return false;  // the cells could not be read
  out = "UPDATE " + table + " SET " + setList + " WHERE " + whereList;
  return true;
}

bool TSLtabCL::BuildUpdateSqlW(yxDAODataBase& db, int row, const QString& table,
                               const QStringList& keys, QString& out) {
  out.clear();
  std::vector<std::string> narrowKeys;
  for (const QString& k : keys) narrowKeys.push_back(k.toStdString());
  std::string sql;
  if (!BuildUpdateSql(db, row, table.toStdString(), narrowKeys, sql)) return false;
  out = kv::FromStoredUtf8(sql);  // a half of a surrogate pair stays one, to be refused
  return true;
}

// Gathers what a RowStatementPlan needs: names and cells run in parallel, with column c at index c
// - 1. Cells are appended, so the caller passes an empty vector. It also leaves fieldCache_ filled
// for the table, which both callers then hand to the plan.
bool TSLtabCL::StatementRow(yxDAODataBase& db, int row, const std::string& table, std::vector<std::string>& names,
                            std::vector<std::string>& cells) {
  if (!EnsureFields(db, table)) return false;
  GetColumnNames(names);
  for (int c = 1; c <= columnCount_; ++c) cells.push_back(GetCell(row, c));
  return !store_.Failed();  // false when the cells could not be read
}

bool TSLtabCL::BuildInsertStatement(yxDAODataBase& db, int row, const std::string& table, std::string& out,
                                    std::vector<DbValue>& values) {
  out.clear();
  values.clear();
  std::vector<std::string> names, cells;
  if (!StatementRow(db, row, table, names, cells)) return false;
  // The same plan makes the text and binds the values, which keeps the order of the values in step
  // with the statement.
  const kv::RowStatementPlan plan = kv::RowStatementPlan::Insert(fieldCache_, names, table);
  plan.Bind(cells, values);
  out = plan.Sql();
  return true;
}

bool TSLtabCL::BuildUpdateStatement(yxDAODataBase& db, int row, const std::string& table,
                                    const std::vector<std::string>& keys, std::string& out,
                                    std::vector<DbValue>& values) {
  out.clear();
  values.clear();
  std::vector<std::string> names, cells;
  if (!StatementRow(db, row, table, names, cells)) return false;
  const kv::RowStatementPlan plan = kv::RowStatementPlan::Update(fieldCache_, names, table, keys);
  plan.Bind(cells, values);
  out = plan.Sql();
  return true;
}

// ------------------------------------------------------------------ table writes

bool TSLtabCL::WriteRowToRecordset(yxDAORecordset& rs, int row) {
  // Relies on fieldCache_ already describing the recordset's table; WriteRowsToRecordset sees to
  // that. An empty cell becomes a single space in a text field and a default DbValue in any other.
  // The result is true even when a cell could not be read, so the caller must ask store_.Failed().
  for (const TableFieldInfo& f : fieldCache_) {
    const std::string cell = GetCellByName(row, f.name);
    if (f.IsText())
      rs.SetValue(f.index, DbValue::Text(cell.empty() ? std::string(" ") : cell));
    else
      rs.SetValue(f.index, cell.empty() ? DbValue() : DbValue::Text(cell));
  }
  return true;
}

bool TSLtabCL::WriteRowsToRecordset(yxDAODataBase& db, yxDAORecordset& rs,
                                    const std::string& table) {
  db.BeginTrans();
  try {
    if (!EnsureFields(db, table)) {
      db.Rollback();
      return false;
    }
    const int n = GetRowCount();
    for (int r = 1; r <= n; ++r) {
      // The order matters: the check for unreadable cells comes after they are fetched and before
      // Update, so a row with missing data is never stored. The first failing row undoes the rows
      // before it as well.
      if (!rs.AddNew() || !WriteRowToRecordset(rs, r) || store_.Failed() || !rs.Update()) {
        db.Rollback();
        return false;
      }
    }
  } catch (const std::exception&) {
    // Exceptions end here as false, so that the callers still reach their own Close and Rollback.
    db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

namespace {

// Opens the whole table as a recordset; false when it cannot be opened.
bool OpenTable(yxDAODataBase& db, const std::string& table, yxDAORecordset& rs) {
  try {
    return db.OpenRecordset(table, rs);
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace

// The delete and the new rows share this outer transaction, while WriteRowsToRecordset begins and
// ends one of its own inside it. Each BeginTrans must be met by one Rollback or CommitTrans, hence
// the second Rollback here after the inner one.
bool TSLtabCL::ReplaceTable(yxDAODataBase& db, const std::string& table) {
  db.BeginTrans();
  // An empty table deletes nothing, which is fine; a refused delete would
  // leave the old rows beside the new ones.
  yxDAORecordset rs;
  if (!db.ExecuteAccepted("DELETE FROM " + table) || !OpenTable(db, table, rs)) {
    db.Rollback();
    return false;
  }
  const bool written = WriteRowsToRecordset(db, rs, table);
  // Closed before the outer transaction ends, whether it is committed or rolled back.
  rs.Close();
  if (!written) {
    db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

bool TSLtabCL::ReplaceTableW(yxDAODataBase& db, const QString& table) {
  return ReplaceTable(db, table.toStdString());
}

// Same steps as ReplaceTable without the delete, so existing rows stay.
bool TSLtabCL::AppendToTable(yxDAODataBase& db, const std::string& table) {
  db.BeginTrans();
  yxDAORecordset rs;
  if (!OpenTable(db, table, rs)) {
    db.Rollback();
    return false;
  }
  const bool written = WriteRowsToRecordset(db, rs, table);
  rs.Close();
  if (!written) {
    db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

// ------------------------------------------------------------------ files

bool TSLtabCL::LoadSeparatedFile(const QString& path, bool tabs) {
  TSFileStreamCL file;
  if (!file.Open(path, TSFileStreamCL::kRead, TSFileStreamCL::Encoding::Cp932)) return false;
  std::string line;
  // Opening and the first read come before ResetStorage; from there on the old contents are gone,
  // and a later failure leaves a partly loaded table.
  if (!file.ReadLine(line)) return false;  // an empty file: the table stays as it is

  const auto split = tabs ? &SplitTsvLineA : &SplitCsvLineA;
  std::vector<std::string> saved;
  GetColumnNames(saved);
  ResetStorage();

  bool ok = true;
  std::vector<std::string> fields;
  const int headerCount = split(line, fields);
  for (int j = 0; j < headerCount; ++j) {
    const std::string& name = fields[static_cast<std::size_t>(j)];
    // The call stands before "&& ok" so that every header name is tried even after one fails; the
    // rows are then skipped.
    ok = SetColumnNameA(j + 1, name) && ok;
    const auto old = std::find(saved.begin(), saved.end(), name);
    if (old != saved.end()) saved.erase(old);
  }
  for (int r = 1; ok && file.ReadLine(line); ++r) {
    // Fields beyond the header are dropped, and a short line leaves its remaining cells unset.
    // With three header names, a line of five fields fills three cells and a line of two fills
    // two.
    const int count = std::min(split(line, fields), headerCount);
    for (int k = 0; ok && k < count; ++k) ok = SetCell(r, k + 1, fields[static_cast<std::size_t>(k)]);
  }
  // Columns the table had before but the file lacks come back at the right end, without values. If
  // the table had A, B, C and the file has B, D, the result is B, D, A, C. columnCount_ is read
  // anew for each name.
  for (const std::string& name : saved) ok = ok && SetColumnNameA(columnCount_ + 1, name);
  file.Close();
  return ok;
}

bool TSLtabCL::LoadCsvFile(const std::string& path) {
  return LoadSeparatedFile(QString::fromStdString(path), false);
}

bool TSLtabCL::LoadCsvFileW(const QString& path) { return LoadSeparatedFile(path, false); }

bool TSLtabCL::LoadTsvFile(const std::string& path) {
  return LoadSeparatedFile(QString::fromStdString(path), true);
}

// Quotes only a field holding a comma or a quote, and doubles the quotes inside: 5" x becomes "5""
// x", while plain text is returned unchanged.
std::string TSLtabCL::QuoteCsvField(std::string_view text) {
  if (text.find_first_of(",\"") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

bool TSLtabCL::SaveCsvFileW(const QString& path) {
  // Refused before the file is opened for writing, so a table with nothing to save does not touch
  // an existing file.
  if (columnCount_ == 0 || store_.Failed()) return false;
  TSFileStreamCL file;
  if (!file.Open(path, TSFileStreamCL::kWrite, TSFileStreamCL::Encoding::Cp932)) return false;
  const auto writeLine = [&](int internalRow) {
    std::string line;
    for (int c = 0; c < columnCount_; ++c) {
      if (c > 0) line += ',';
      line += QuoteCsvField(GetCellAt(internalRow, c));
    }
    line += '\n';
    return file.WriteString(line);
  };
  // Internal row 0 makes the first line, which loading takes as the column names. Data row r lies
  // at internal row r + 1, so the first data line comes from internal row 2 and internal row 1 is
  // not written.
  bool ok = writeLine(0);
  const int n = GetRowCount();
  for (int r = 1; ok && r <= n; ++r) ok = writeLine(r + 1);
  // Close stands first so that it runs even after a failed write, and its own result counts too. A
  // cell that could not be read shows only in store_.Failed(), so the file may exist although the
  // result is false.
  return file.Close() && ok && !store_.Failed();
}

bool TSLtabCL::SaveCsvFile(const std::string& path) {
  return SaveCsvFileW(QString::fromStdString(path));
}
