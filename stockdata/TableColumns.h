#pragma once

// Cells of a loaded query table read by column name, the names looked up
// once per table instead of once per cell. A name the table lacks reads as
// an empty cell, as TSLtabCL's by-name getters read it; of two columns with
// one name the first counts.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "TSLtabCL.h"
#include "UnsetMarkers.h"

namespace kv {

class TableColumns {
 public:
  explicit TableColumns(const TSLtabCL& table) : table_(table) {
    std::vector<std::string> names;
    table.GetColumnNames(names);
    for (std::size_t i = 0; i < names.size(); ++i)
      columns_.try_emplace(names[i], static_cast<int>(i) + 1);
  }

  // The column's position from 1; 0 when the table lacks it.
  int operator[](const char* name) const {
    const auto it = columns_.find(name);
    return it == columns_.end() ? 0 : it->second;
  }

  QString Text(int row, const char* name) const { return Text(row, (*this)[name]); }
  double Number(int row, const char* name) const { return Number(row, (*this)[name]); }
  std::int32_t Int(int row, const char* name) const { return Int(row, (*this)[name]); }

  QString Text(int row, int col) const {
    return col ? QString::fromStdString(table_.GetCell(row, col)) : QString();
  }
  double Number(int row, int col) const { return col ? table_.GetDouble(row, col) : kUnsetDouble; }
  std::int32_t Int(int row, int col) const { return col ? table_.GetInt(row, col) : kUnsetInt; }

 private:
  const TSLtabCL& table_;
  std::unordered_map<std::string, int> columns_;
};

// The same reads over one row of a query handed over as the engine
// delivers it (yxDAODataBase::ReadRecords), without loading the whole
// result into a table first: each cell reads exactly as the loaded table
// would read it. The row argument is there to match TableColumns and is
// not used.
class RowCells {
 public:
  explicit RowCells(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) columns_.try_emplace(names[i], static_cast<int>(i) + 1);
  }
  void SetRow(const std::vector<DbValue>& row) { row_ = &row; }

  int operator[](const char* name) const {
    // Callers mostly name columns by literals: a name seen at the same
    // address with the same text is not looked up again.
    const auto seen = byAddress_.find(name);
    if (seen != byAddress_.end() && seen->second.first == name) return seen->second.second;
    const auto it = columns_.find(name);
    const int col = it == columns_.end() ? 0 : it->second;
    byAddress_.insert_or_assign(name, std::make_pair(std::string(name), col));
    return col;
  }
  QString Text(int row, const char* name) const { return Text(row, (*this)[name]); }
  double Number(int row, const char* name) const { return Number(row, (*this)[name]); }
  std::int32_t Int(int row, const char* name) const { return Int(row, (*this)[name]); }

  QString Text(int, int col) const {
    const DbValue* v = Value(col);
    if (!v) return QString();
    // A stored text as it stands (a single blank reads as empty), other
    // values through their text.
    if (v->kind() == DbValue::Kind::Text) {
      const std::string& text = v->AsStoredText();
      return text == " " ? QString() : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return QString::fromStdString(TSLtabCL::CellText(*v));
  }
  double Number(int, int col) const {
    const DbValue* v = Value(col);
    return v ? TSLtabCL::CellDouble(TSLtabCL::CellText(*v)) : kUnsetDouble;
  }
  std::int32_t Int(int, int col) const {
    const DbValue* v = Value(col);
    return v ? TSLtabCL::CellInt(TSLtabCL::CellText(*v)) : kUnsetInt;
  }

 private:
  const DbValue* Value(int col) const {
    const auto i = static_cast<std::size_t>(col - 1);
    return col > 0 && row_ && i < row_->size() ? &(*row_)[i] : nullptr;
  }

  const std::vector<DbValue>* row_ = nullptr;
  std::unordered_map<std::string, int> columns_;
  mutable std::unordered_map<const char*, std::pair<std::string, int>> byAddress_;
};

// Runs the query and hands each row to `take` as RowCells; false when the
// engine refuses it (the rows handed over before a late failure stay handed
// over).
template <class Take>
bool ReadQueryRows(yxDAODataBase& db, const QString& sql, Take take) {
  std::vector<std::string> names;
  std::optional<RowCells> cells;
  try {
    return db.ReadRecords(sql.toStdString(), names, [&](const std::vector<DbValue>& row) {
      if (!cells) cells.emplace(names);
      cells->SetRow(row);
      take(*cells);
    });
  } catch (const DbError&) {
    return false;
  }
}

}  // namespace kv
