#pragma once

// Cells of a loaded query table read by column name, the names looked up
// once per table instead of once per cell. A name the table lacks reads as
// an empty cell, as TSLtabCL's by-name getters read it; of two columns with
// one name the first counts.

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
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

}  // namespace kv
