/*
 * Keeps cell texts in a sparse map from row number to a vector of slots, and finds a column's slot
 * through a second map. Reads and writes first widen the logical counts, then look up row and
 * slot. Row operations rekey, swap or copy whole vectors, while a column swap changes the slot map
 * alone.
 */
#include "GridTextStore.h"

#include <algorithm>
#include <utility>

namespace kv {

void GridTextStore::Touch(int col, int row) {
  // Widened to 64 bits before adding, since INT32_MAX + 1 would overflow an int.
  if (std::int64_t(row) + 1 > rowCount_) rowCount_ = std::int64_t(row) + 1;
  if (std::int64_t(col) + 1 > colCount_) colCount_ = std::int64_t(col) + 1;
}

int GridTextStore::Slot(int col) const {
  auto it = columnMap_.find(col);
  return it == columnMap_.end() ? col : it->second;
}

QString GridTextStore::Get(int col, int row) {
  if (col < 0 || row < 0) return {};
  Touch(col, row);
  auto it = rows_.find(row);
  if (it == rows_.end()) return {};
  const int slot = Slot(col);
  return slot < int(it->second.size()) ? it->second[slot] : QString();
}

bool GridTextStore::Set(int col, int row, const QString& value) {
  if (col < 0 || row < 0) return false;
  Touch(col, row);
  const int slot = Slot(col);
  auto it = rows_.find(row);
  if (it == rows_.end()) {
    // An empty text needs no storage, because a missing row already reads as empty.
    if (value.isEmpty()) return true;
    it = rows_.emplace(row, std::vector<QString>()).first;
  }
  std::vector<QString>& cells = it->second;
  if (slot >= int(cells.size())) {
    if (value.isEmpty()) return true;
    cells.resize(std::size_t(slot) + 1);
  }
  cells[slot] = value;
  return true;
}

bool GridTextStore::SwapRows(int row1, int row2) {
  if (row1 < 0 || row2 < 0) return false;
  rowCount_ = std::max(rowCount_, std::int64_t(std::max(row1, row2)) + 1);
  if (row1 == row2) return true;
  auto a = rows_.find(row1), b = rows_.find(row2);
  if (a != rows_.end() && b != rows_.end()) {
    a->second.swap(b->second);
  } else if (a != rows_.end()) {
    rows_[row2] = std::move(a->second);
    rows_.erase(row1);
  } else if (b != rows_.end()) {
    rows_[row1] = std::move(b->second);
    rows_.erase(row2);
  }
  return true;
}

bool GridTextStore::InsertRows(int row, int count) {
  if (row < 0 || count < 0 || row >= rowCount_) return false;
  if (count == 0) return true;
  // Rows are collected apart because shifting in place could hit a row not yet moved: with rows 3
  // and 4 and a count of 1, row 3 would land on 4. Rows pushed past INT32_MAX are dropped.
  std::map<int, std::vector<QString>> moved;
  for (auto it = rows_.lower_bound(row); it != rows_.end();) {
    const std::int64_t to = std::int64_t(it->first) + count;
    if (to <= INT32_MAX) moved.emplace(int(to), std::move(it->second));
    it = rows_.erase(it);
  }
  rows_.merge(moved);
  rowCount_ += count;
  return true;
}

bool GridTextStore::CopyRow(int fromRow, int toRow) {
  if (fromRow < 0 || toRow < 0) return false;
  rowCount_ = std::max(rowCount_, std::int64_t(std::max(fromRow, toRow)) + 1);
  if (fromRow == toRow) return true;
  auto from = rows_.find(fromRow);
  // An unstored source counts as an empty row, so the target loses its texts.
  if (from == rows_.end())
    rows_.erase(toRow);
  else
    rows_[toRow] = from->second;
  return true;
}

bool GridTextStore::SwapCols(int col1, int col2) {
  if (col1 < 0 || col2 < 0) return false;
  colCount_ = std::max(colCount_, std::int64_t(std::max(col1, col2)) + 1);
  const int slot1 = Slot(col1), slot2 = Slot(col2);
  // SwapCols(0, 2) on a fresh map stores 0 to 2 and 2 to 0; repeating it erases both entries.
  auto put = [this](int col, int slot) {
    if (slot == col)
      columnMap_.erase(col);
    else
      columnMap_[col] = slot;
  };
  put(col1, slot2);
  put(col2, slot1);
  return true;
}

}  // namespace kv
