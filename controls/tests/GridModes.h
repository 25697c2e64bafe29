#pragma once

// The two ways a data grid holds its data rows, for tests that run over
// both: its own text store, or a data source it asks for every cell.

#include "XyxGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace gridtest {

enum class GridMode { Store, Source };

inline std::string ModeName(const ::testing::TestParamInfo<GridMode>& info) {
  return info.param == GridMode::Store ? "Store" : "Source";
}

// Texts by (source row, column), a look per cell and a count of the texts
// read.
class TableSource : public kv::GridDataSource {
 public:
  int SourceRowCount() const override { return rows_; }
  QString SourceText(int row, int col) const override {
    ++reads;
    const auto it = texts_.find({row, col});
    return it == texts_.end() ? QString() : it->second;
  }
  void SourceLook(int row, int col, CellAttr& attr) const override {
    if (look) look(row, col, attr);
  }

  void SetRowCount(int rows) { rows_ = rows; }
  void Set(int row, int col, const QString& text) { texts_[{row, col}] = text; }

  std::function<void(int row, int col, CellAttr& attr)> look;
  mutable long reads = 0;

 private:
  int rows_ = 0;
  std::map<std::pair<int, int>, QString> texts_;
};

// Writes a grid's texts the way its mode keeps them: fixed rows always into
// the store, data rows into the store or into the source the grid shows.
class ModeFiller {
 public:
  ModeFiller(XyxGrid& grid, GridMode mode) : grid_(grid), mode_(mode) {}

  GridMode Mode() const { return mode_; }
  TableSource& Source() { return source_; }

  // The text of the cell shown at grid row `row`. The source grows to the
  // grid's data rows at least; growing shows its rows in their own order.
  void Put(int row, int col, const QString& text) {
    if (mode_ == GridMode::Store || row < grid_.FixedRows()) {
      grid_.SetStr(row, col, text);
      return;
    }
    Cover(row);
    source_.Set(grid_.SourceRow(row), col, text);
  }

  // In the source mode: the grid shows the source, which holds a row for
  // every data row of the grid and for `row`.
  void Cover(int row = 0) {
    if (mode_ == GridMode::Store) return;
    if (grid_.DataSource() != &source_) grid_.SetDataSource(&source_);
    const int needed = std::max(row + 1, grid_.RowCount()) - grid_.FixedRows();
    if (needed > source_.SourceRowCount()) {
      source_.SetRowCount(needed);
      grid_.ResetSourceOrder();
    }
  }

  // The look of data cells: through OnCellAttr for the store, through the
  // source's look otherwise (fixed cells keep the grid's defaults).
  void SetLook(std::function<void(int gridRow, int col, CellAttr& attr)> look) {
    if (mode_ == GridMode::Store) {
      grid_.SetOnCellAttr([this, look](QObject*, int r, int c, TColor& back, int& font, StrPosX& x, StrPosY& y,
                                       std::int16_t&, int&, int&, int&, int&, std::int16_t&, int&) {
        if (r < grid_.FixedRows()) return;
        CellAttr a;
        a.BackColor = back;
        a.FontNumber = font;
        a.PosX = x;
        a.PosY = y;
        look(r, c, a);
        back = a.BackColor;
        font = a.FontNumber;
        x = a.PosX;
        y = a.PosY;
      });
      return;
    }
    Cover();
    source_.look = [this, look](int row, int col, CellAttr& attr) {
      for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r)
        if (grid_.SourceRow(r) == row) {
          look(r, col, attr);
          return;
        }
    };
  }

 private:
  XyxGrid& grid_;
  GridMode mode_;
  TableSource source_;
};

}  // namespace gridtest
