/*
 * Keeps cells in fixed-size blocks found in two steps: the row and column maps turn outside
 * indexes into stored ones, and the directory finds the block. Set grows the blocks before it
 * writes, while Get never allocates and answers 0 beyond the counts. The counts cover what was
 * set; the maps and the directory cover whole blocks and may reach further.
 */
#include "CellMatrix.h"

#include <algorithm>
#include <utility>

namespace {

std::size_t U(int v) { return static_cast<std::size_t>(v); }

}  // namespace

bool CellMatrix::Grow(int row, int col) {
  if (row < 0 || col < 0) return false;
  // Row 250 and column 9 need 250 / 100 + 1 = 3 block rows and 9 / 8 + 1 = 2 block columns.
  const int needRows = row / kBlockHeight + 1;
  const int needCols = col / kBlockWidth + 1;
  if (blockRows_ >= needRows && blockCols_ >= needCols) return true;
  // make_unique zero-fills the array, which is why a cell never set reads as 0.
  const auto newBlock = [] { return std::make_unique<std::uint32_t[]>(U(kBlockHeight) * U(kBlockWidth)); };

  // New block columns change the directory's row length: it is laid out
  // anew, and only taken over once every block is there.
  if (needCols > blockCols_) {
    std::vector<Block> directory(U(blockRows_) * U(needCols));
    for (int j = 0; j < blockRows_; ++j)
      for (int k = blockCols_; k < needCols; ++k) directory[U(j) * U(needCols) + U(k)] = newBlock();
    for (int j = 0; j < blockRows_; ++j)
      for (int k = 0; k < blockCols_; ++k)
        directory[U(j) * U(needCols) + U(k)] = std::move(directory_[U(j) * U(blockCols_) + U(k)]);
    // New entries map to themselves and go behind the existing ones, whose order must stay.
    for (int i = static_cast<int>(columnMap_.size()); i < needCols * kBlockWidth; ++i)
      columnMap_.push_back(i);
    directory_ = std::move(directory);
    blockCols_ = needCols;
  }
  // New block rows go behind the others. What a failed allocation left
  // behind the last whole block row is dropped first.
  if (needRows > blockRows_) {
    directory_.resize(U(blockRows_) * U(blockCols_));
    for (std::size_t i = 0; i < U(needRows - blockRows_) * U(blockCols_); ++i)
      directory_.push_back(newBlock());
    for (int i = static_cast<int>(rowMap_.size()); i < needRows * kBlockHeight; ++i)
      rowMap_.push_back(i);
    blockRows_ = needRows;
  }
  return true;
}

bool CellMatrix::Set(int row, int col, std::uint32_t value) {
  if (!Grow(row, col)) return false;
  const int r = rowMap_[U(row)];
  const int c = columnMap_[U(col)];
  Block& block = directory_[U(r / kBlockHeight) * U(blockCols_) + U(c / kBlockWidth)];
  // With unswapped maps, row 250 and column 9 land in block row 2, block column 1, at 1 + 8 * 50 =
  // 401.
  block[U(c % kBlockWidth) + U(kBlockWidth) * U(r % kBlockHeight)] = value;
  rowCount_ = std::max(rowCount_, row + 1);
  colCount_ = std::max(colCount_, col + 1);
  return true;
}

std::uint32_t CellMatrix::Get(int row, int col) const {
  if (row < 0 || col < 0 || row >= rowCount_ || col >= colCount_) return 0;
  const int r = rowMap_[U(row)];
  const int c = columnMap_[U(col)];
  const Block& block = directory_[U(r / kBlockHeight) * U(blockCols_) + U(c / kBlockWidth)];
  return block[U(c % kBlockWidth) + U(kBlockWidth) * U(r % kBlockHeight)];
}

bool CellMatrix::SwapRows(int a, int b) {
  // Growing first gives both rows a map entry, even rows never written.
  if (a < 0 || b < 0 || !Grow(std::max(a, b), 0)) return false;
  std::swap(rowMap_[U(a)], rowMap_[U(b)]);
  return true;
}

bool CellMatrix::Clear() {
  directory_.clear();
  rowMap_.clear();
  columnMap_.clear();
  rowCount_ = colCount_ = blockRows_ = blockCols_ = 0;
  return true;
}
