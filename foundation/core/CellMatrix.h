#pragma once

// A sparse matrix of 32-bit values (block handles of the query table's cell
// texts; 0 = empty), kept in zero-filled blocks of 100 rows x 8 columns, so a
// narrow table costs about what its columns hold and a wide one at most 7
// spare columns per row. Rows are reached through a row map, so exchanging
// two rows moves two entries and no cell.

#include <cstdint>
#include <memory>
#include <vector>

class CellMatrix {
 public:
  static constexpr int kBlockHeight = 100;
  static constexpr int kBlockWidth = 8;

  // Makes the blocks cover the row and the column. False for a negative
  // index; an allocation failure is thrown as std::bad_alloc.
  bool Grow(int row, int col);
  // Stores the value and raises the counts to cover the cell.
  bool Set(int row, int col, std::uint32_t value);
  // 0 for a cell outside the counts.
  std::uint32_t Get(int row, int col) const;
  // Exchanges the two rows' entries of the row map; the counts stay.
  bool SwapRows(int a, int b);
  // Frees everything; all counts 0.
  bool Clear();

  int RowCount() const { return rowCount_; }
  int ColCount() const { return colCount_; }

 private:
  using Block = std::unique_ptr<std::uint32_t[]>;

  int rowCount_ = 0;
  int colCount_ = 0;
  int blockRows_ = 0;
  int blockCols_ = 0;
  std::vector<Block> directory_;  // blockRows_ x blockCols_, row by row
  std::vector<int> columnMap_;
  std::vector<int> rowMap_;
};
