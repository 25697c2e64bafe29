#pragma once

// The query table: a query result, a CSV or a tab-text file held as a table
// of text cells whose row 0 holds the column names. Data rows and columns are
// numbered from 1. Cell texts are UTF-8 and live in a private paged store
// (PagedTempStore.h); the table itself keeps only their handles.
//
// Cells: a cell never written and a cell set to "" both read as "". The
// integer getters read a cell like atol ("12.7" -> 12, "abc" -> 0) and the
// double getters like atof, both independent of the process locale; an empty
// cell or an unknown column gives the unset marker (UnsetMarkers.h), and
// setting a marker writes "". Access by name compares names byte for byte;
// with two columns of the same name the first wins.
//
// Statements built from a data row (BuildInsertSql, BuildUpdateSql) quote
// every text through kv::SqlQuote, and an empty cell is written NULL.
//
// Narrow forms take UTF-8 text, the W forms QString. Every text comes back by
// value. When the page file fails (see PagedTempStore.h) the setters and
// loaders report false and the getters read "" until the table is cleared or
// reloaded.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CellMatrix.h"
#include "PagedTempStore.h"
#include "yxDAODataBase.h"

class TSLtabCL {
 public:
  TSLtabCL();
  ~TSLtabCL();
  TSLtabCL(const TSLtabCL&) = delete;
  TSLtabCL& operator=(const TSLtabCL&) = delete;

  // ---- counts
  int GetRowCount() const;
  int GetColumnCount() const { return columnCount_; }
  // Records read by the last LoadQuery.
  int GetFetchedCount() const { return fetchedCount_; }

  // ---- cell texts ("" for a missing cell or an unknown name)
  std::string GetCell(int row, int col) const;
  // Internal row and column, both from 0 (row 0 names, row 1 sub-header).
  std::string GetCellAt(int internalRow, int internalCol) const;
  std::string GetCellByName(int row, std::string_view name) const;
  std::string GetCellByNameW(int row, const QString& name) const;
  // The cell when not empty, else the default.
  std::string GetCellByNameOr(int row, std::string_view name, std::string_view def) const;
  std::string GetColumnName(int col) const;
  std::string GetSubHeader(int col) const;
  bool GetColumnNames(std::vector<std::string>& names) const;

  // ---- typed getters
  std::int32_t GetInt(int row, int col) const;
  std::int32_t GetIntByName(int row, std::string_view name) const;
  std::int32_t GetIntByNameW(int row, const QString& name) const;
  // The integer when the cell is not empty and not the unset marker, else
  // the default.
  std::int32_t GetIntByNameOr(int row, std::string_view name, std::int32_t def) const;
  // The cell read as hexadecimal (optional blanks, sign and "0x"); 0 when it
  // holds no hexadecimal digit.
  std::uint32_t GetHexByName(int row, std::string_view name) const;
  double GetDouble(int row, int col) const;
  double GetDoubleByName(int row, std::string_view name) const;
  double GetDoubleByNameW(int row, const QString& name) const;
  double GetDoubleByNameOr(int row, std::string_view name, double def) const;

  // What a loaded table holds for a cell the engine gives as `value` (a
  // single blank becomes empty), and how the typed getters read a cell's
  // text: empty is unset, else atol / atof in the C locale. For reading a
  // query's rows one at a time exactly as a loaded table reads them.
  static std::string CellText(const DbValue& value);
  static std::int32_t CellInt(const std::string& text);
  static double CellDouble(const std::string& text);
  // The texts the setters below write for a number: an integer in decimal,
  // a double fixed-point with the precision (6 when negative), trailing
  // zeros and then a bare point dropped; "" for the unset marker.
  static std::string IntCellText(std::int32_t value);
  static std::string DoubleCellText(double value, int precision);

  // ---- setters (by name: false and nothing written for an unknown name)
  bool SetCell(int row, int col, std::string_view text);
  bool SetCellW(int row, int col, const QString& text);
  // Internal row and column, both from 0: the primitive under all others.
  bool SetCellAt(int internalRow, int internalCol, std::string_view text);
  bool SetCellByName(int row, std::string_view name, std::string_view text);
  bool SetCellByNameWA(int row, const QString& name, std::string_view text);
  bool SetCellByNameAW(int row, std::string_view name, const QString& text);
  bool SetCellByNameW(int row, const QString& name, const QString& text);
  // Decimal; the unset marker writes "".
  bool SetInt(int row, int col, std::int32_t value);
  bool SetIntByName(int row, std::string_view name, std::int32_t value);
  bool SetIntByNameW(int row, const QString& name, std::int32_t value);
  // Zero-padded lower-case hexadecimal of at least `width` digits.
  bool SetHexByName(int row, std::string_view name, std::uint32_t value, int width);
  // Fixed-point with `precision` decimals (6 when negative); when the text
  // has a '.', trailing zeros and then a trailing '.' are removed (1.500 ->
  // 1.5, 3.00 -> 3; precision 0 keeps 100). The unset marker writes "".
  bool SetDoubleByName(int row, std::string_view name, double value, int precision);
  bool SetDoubleByNameW(int row, const QString& name, double value, int precision);
  bool SetColumnName(int col, const QString& name);
  bool SetColumnNameA(int col, std::string_view name);
  bool SetSubHeader(int col, std::string_view text);

  // ---- rows
  // 1 when done (or i == j), 0 when a row is outside 1 ... row count.
  int SwapRows(int i, int j);
  // Empties data row r and moves it behind the last; false outside 1 ... n.
  bool DeleteRow(int row);
  // Drops every data row and keeps the column names.
  void ClearRows();
  // Drops everything, names included.
  void Clear();

  // ---- sorting and searching (byte order, case-sensitive, numbers as text)
  // Ascending by the column; not stable. False for an unknown name.
  bool SortByColumn(std::string_view name);
  // Byte comparison of the two rows' texts in the column (<0, 0, >0).
  int CompareRows(int col, int i, int j);
  // Byte comparison of `text` with the cell (<0, 0, >0).
  int CompareCell(int col, int row, std::string_view text) const;
  // Binary search of a table sorted by the column: the first and last row
  // whose cell equals the text.
  bool FindRows(int& first, int& last, std::string_view name, std::string_view text) const;
  // The rows of `source` whose cell in the column equals the text (source
  // sorted by it) become the data rows of `target`, under the source's
  // column names. False, and the target untouched, when none matches.
  static bool SelectRowsInto(const TSLtabCL& source, TSLtabCL& target, std::string_view name,
                             std::string_view text);

  // ---- loading from the database
  // Runs the query and holds its result, read row by row as the engine
  // delivers it (no second copy of the rows). With reset, or on a table
  // without columns, the column names come from the query; otherwise the
  // existing columns are filled by position. False, and the table
  // unchanged, when the statement is refused or fails before its first row;
  // false, and no data rows left, when it fails after some rows; false
  // after the rows read so far when a row cannot be stored. NULL and a text
  // of one blank load as "".
  bool LoadQuery(yxDAODataBase& db, const std::string& sql, bool reset);
  bool LoadQueryW(yxDAODataBase& db, const QString& sql, bool reset);
  // Runs the query and hands its result over in parts, keeping at most
  // `rowsPerPart` rows at a time: each part is this table with the query's
  // column names and the next rows (from data row 1), loaded as LoadQuery
  // loads them. False when the statement is refused (nothing handed over)
  // or fails later (the parts handed over stay handed over); the table is
  // left empty but for the names.
  bool LoadQueryInParts(yxDAODataBase& db, const std::string& sql, int rowsPerPart,
                        const std::function<void(const TSLtabCL& part)>& take);
  // "SELECT * FROM <table>" with reset.
  bool LoadTable(yxDAODataBase& db, const std::string& table);
  bool LoadTableW(yxDAODataBase& db, const QString& table);

  // ---- statements of one data row
  // "INSERT INTO T VALUES(...)": one value per field of the table, in the
  // table's order; the cell of the same name quoted, or NULL when it is
  // empty or the table has no such column. False (and `out` empty) when the
  // table's fields cannot be read.
  bool BuildInsertSql(yxDAODataBase& db, int row, const std::string& table, std::string& out);
  bool BuildInsertSqlW(yxDAODataBase& db, int row, const QString& table, QString& out);
  // "UPDATE T SET ... WHERE ...": every column that is a field of the table;
  // the key columns go to WHERE (joined by " AND "), the others to SET
  // (joined by " ,"). Text and memo fields are quoted; other fields stand
  // bare when the cell is a plain number and are quoted otherwise. An empty
  // cell is NULL ('NULL' for a text key).
  bool BuildUpdateSql(yxDAODataBase& db, int row, const std::string& table,
                      const std::vector<std::string>& keys, std::string& out);
  bool BuildUpdateSqlW(yxDAODataBase& db, int row, const QString& table, const QStringList& keys,
                       QString& out);

  // The same two statements with a parameter ("?") in place of each value,
  // for yxDAODataBase::Prepare, and the values to bind to them: the
  // statement stores exactly what the statement above with the values
  // written into it stores (a text as text, NULL as null, a bare number
  // as the number the engine reads from it).
  bool BuildInsertStatement(yxDAODataBase& db, int row, const std::string& table, std::string& out,
                            std::vector<DbValue>& values);
  bool BuildUpdateStatement(yxDAODataBase& db, int row, const std::string& table,
                            const std::vector<std::string>& keys, std::string& out,
                            std::vector<DbValue>& values);

  // ---- whole-table writes (each in a transaction; false after rolling back)
  // Data row `row` into the recordset's new record, field by field of the
  // cached table fields (BuildInsertSql or WriteRowsToRecordset fill them).
  bool WriteRowToRecordset(yxDAORecordset& rs, int row);
  // Every data row appended through the recordset open on the table.
  bool WriteRowsToRecordset(yxDAODataBase& db, yxDAORecordset& rs, const std::string& table);
  // Deletes the table's rows and writes the data rows.
  bool ReplaceTable(yxDAODataBase& db, const std::string& table);
  bool ReplaceTableW(yxDAODataBase& db, const QString& table);
  // Appends the data rows to the table.
  bool AppendToTable(yxDAODataBase& db, const std::string& table);

  // ---- files (CP932 on disk)
  // The first line holds the column names: the file's header first, then
  // the old names it lacks, as empty columns. Extra fields of a line are
  // dropped. False, and the table unchanged, when the file cannot be read
  // or is empty.
  bool LoadCsvFile(const std::string& path);
  bool LoadCsvFileW(const QString& path);
  bool LoadTsvFile(const std::string& path);
  // Header and data rows, each cell in its CSV form, lines ending CR LF.
  // False when the table has no columns (the file is not touched), or the
  // file cannot be written.
  bool SaveCsvFile(const std::string& path);
  bool SaveCsvFileW(const QString& path);
  // A text with a comma or a double quote in double quotes, inner quotes
  // doubled; any other text as it stands.
  static std::string QuoteCsvField(std::string_view text);

 private:
  int ColumnOf(std::string_view name) const;
  void DropNameIndex() { nameIndex_.clear(); }
  void ResetStorage();
  bool CellHandleRead(std::uint32_t handle, std::string& out) const;
  bool LoadSeparatedFile(const QString& path, bool tabs);
  bool EnsureFields(yxDAODataBase& db, const std::string& table);
  // The column names and the cells of data row `row`, with the table's
  // fields at hand, for a statement that writes the row into `table`;
  // false when the fields or the cells cannot be read.
  bool StatementRow(yxDAODataBase& db, int row, const std::string& table, std::vector<std::string>& names,
                    std::vector<std::string>& cells);
  void QuickSortRows(int col, int first, int count);

  CellMatrix cells_;
  mutable RecordBlockWriter store_;
  int rowCount_ = 0;     // internal rows: highest written + 1
  int columnCount_ = 0;  // highest column written + 1
  std::vector<std::optional<std::string>> sortKeys_;  // per data row, during a sort
  mutable std::vector<std::pair<std::string, int>> nameIndex_;
  std::vector<TableFieldInfo> fieldCache_;
  std::string fieldCacheTable_;
  bool fieldCacheValid_ = false;
  int fetchedCount_ = 0;
};
