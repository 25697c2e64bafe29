#pragma once

// The text store of the data grid: cell texts by row and column, kept apart
// from the grid's row and column counts.
//
// Rows and columns exist logically as soon as they are read or written
// (RowCount grows with every access), but memory is only taken for rows that
// hold a written text, so reading a cell far outside the filled area costs
// nothing. A column map gives, per column, the slot that holds its text in
// every row; SwapCols exchanges two entries, so the texts of two columns
// trade places without being moved. A negative index reads the empty text
// and stores or swaps nothing.

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace kv {

class GridTextStore {
 public:
  QString Get(int col, int row);
  bool Set(int col, int row, const QString& value);

  // Rows the store knows of (one more than the highest row accessed).
  std::int64_t RowCount() const { return rowCount_; }

  bool SwapRows(int row1, int row2);
  // Inserts empty rows before `row`; false when row < 0, count < 0 or row
  // is not below RowCount().
  bool InsertRows(int row, int count);
  bool CopyRow(int fromRow, int toRow);
  bool SwapCols(int col1, int col2);

 private:
  void Touch(int col, int row);
  int Slot(int col) const;

  std::map<int, std::vector<QString>> rows_;
  std::int64_t rowCount_ = 0;
  std::map<int, int> columnMap_;  // only entries that differ from the identity
  std::int64_t colCount_ = 0;
};

}  // namespace kv
