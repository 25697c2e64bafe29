#include "CellMatrix.h"

#include <algorithm>
#include <utility>

namespace {

std::size_t U(int v) { return static_cast<std::size_t>(v); }

}  // namespace

bool CellMatrix::Grow(int row, int col) {
  if (row < 0 || col < 0) return false;
  const int needRows = row / kBlockHeight + 1;
  const int needCols = col / kBlockWidth + 1;
  if (blockRows_ >= needRows && blockCols_ >= needCols) return true;
  const int newRows = std::max(blockRows_, needRows);
  const int newCols = std::max(blockCols_, needCols);

  std::vector<Block> directory(U(newRows) * U(newCols));
  for (int j = 0; j < newRows; ++j)
    for (int k = 0; k < newCols; ++k) {
      Block& slot = directory[U(j) * U(newCols) + U(k)];
      if (j < blockRows_ && k < blockCols_)
        slot = std::move(directory_[U(j) * U(blockCols_) + U(k)]);
      else
        slot = std::make_unique<std::uint32_t[]>(U(kBlockHeight) * U(kBlockWidth));
    }
  for (int i = static_cast<int>(rowMap_.size()); i < newRows * kBlockHeight; ++i)
    rowMap_.push_back(i);
  for (int i = static_cast<int>(columnMap_.size()); i < newCols * kBlockWidth; ++i)
    columnMap_.push_back(i);
  directory_ = std::move(directory);
  blockRows_ = newRows;
  blockCols_ = newCols;
  return true;
}

bool CellMatrix::Set(int row, int col, std::uint32_t value) {
  if (!Grow(row, col)) return false;
  const int r = rowMap_[U(row)];
  const int c = columnMap_[U(col)];
  Block& block = directory_[U(r / kBlockHeight) * U(blockCols_) + U(c / kBlockWidth)];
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
