#pragma once

// One row written by a statement with a parameter ("?") per value: the
// statement planned once for a table's fields and a row's column names, and
// the values bound from each row's cell texts. The query table's statements
// (TSLtabCL::BuildInsertStatement, BuildUpdateStatement) and the rows that
// writers bind straight from their records (kv::RecordRow) share it, so both
// store the same values.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "yxDAODataBase.h"

class TSLtabCL;

namespace kv {

class RowStatementPlan {
 public:
  // "INSERT INTO T VALUES(?,...)": one parameter per field of the table, in
  // the table's order, bound from the first column of the field's name; a
  // field without a column or with an empty cell is NULL, any other cell is
  // bound as its text.
  static RowStatementPlan Insert(const std::vector<TableFieldInfo>& fields,
                                 const std::vector<std::string>& columns, const std::string& table);
  // "UPDATE T SET a = ? ,b = ? WHERE k = ?": every column that is a field of
  // the table, in the columns' order; the key columns go to WHERE (joined by
  // " AND "), the others to SET. A text or memo field is bound as its text;
  // another field as the number the engine reads from a plain number literal
  // (DbValue::FromNumberLiteral), else as its text. An empty cell is NULL,
  // and the text 'NULL' for a text key.
  static RowStatementPlan Update(const std::vector<TableFieldInfo>& fields,
                                 const std::vector<std::string>& columns, const std::string& table,
                                 const std::vector<std::string>& keys);

  const std::string& Sql() const { return sql_; }
  // The values for one row: `cells` holds the cell text of each column, in
  // the columns' order (a missing cell is empty).
  void Bind(const std::vector<std::string>& cells, std::vector<DbValue>& values) const;

 private:
  enum class Rule { Insert, Set, Key };
  struct Parameter {
    int cell = -1;  // index into the row's cells; -1: no such column
    Rule rule = Rule::Insert;
    bool text = false;  // a text or memo field
  };
  std::string sql_;
  std::vector<Parameter> parameters_;
};

// A record's row as a query table row holds it: the writer's column names
// (one list shared by every row of the writer) and each column's cell text,
// set column by column in the list's order with the texts the query table's
// setters write (TSLtabCL::SetCellByNameW, SetDoubleByNameW, SetIntByNameW).
class RecordRow {
 public:
  template <std::size_t N>
  explicit RecordRow(const char* const (&columns)[N]) : columns_(columns), count_(N) {
    cells_.reserve(N);
  }

  void Text(const char* column, const QString& text);
  // Fixed-point with six decimals, trailing zeros and a bare point dropped;
  // "" when unset.
  void Number(const char* column, double value);
  // Decimal; "" when unset.
  void Int(const char* column, std::int32_t value);

  // The list of column names; the same pointer for every row of a writer.
  const char* const* Columns() const { return columns_; }
  std::size_t ColumnCount() const { return count_; }
  std::vector<std::string> ColumnNames() const;
  const std::vector<std::string>& Cells() const { return cells_; }

  // The column names into row 0 of the table and the cells into `row`.
  bool WriteTo(TSLtabCL& table, int row) const;

 private:
  void Add(const char* column, std::string text);

  const char* const* columns_;
  std::size_t count_;
  std::vector<std::string> cells_;
};

}  // namespace kv
