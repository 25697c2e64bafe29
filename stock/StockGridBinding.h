#pragma once

// The main window's stock grid as a view of a ClsStockDataList: the list
// holds the items, the binding the grid's rows. Two fixed rows (header,
// totals), data rows from row 2, and each data row's item number as the
// hidden text of column 0 (the base grid's Cells, which the grid moves with
// its rows when it sorts). Every other cell is asked of the list when
// painted (texts, colours, fonts, alignment, the stock-taking marks and the
// thumbnails of the item pictures), the header sorts by the saved header
// column, the totals row adds up the shown numbers, a click on the 棚卸
// column toggles the item's stock-taking mark in the database.
//
// Every row and selection operation gives false, -1 or an empty text
// without a grid, with a hidden grid or for a row outside the data rows.
//
// User-interface thread only.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "ClsStockDataList.h"
#include "MoneyAmount.h"
#include "StockTakingMark.h"
#include "XyxGrid.h"

class StockGridBinding final : public kv::StockListView {
 public:
  explicit StockGridBinding(ClsStockDataList& list) : list_(&list) {}
  // A grid destroyed before the binding is simply forgotten.
  ~StockGridBinding() override;
  StockGridBinding(const StockGridBinding&) = delete;
  StockGridBinding& operator=(const StockGridBinding&) = delete;

  // The list shown; null once it was destroyed.
  ClsStockDataList* List() const { return list_; }

  // ---- the bound grid (BindStockGrid binds it with its handlers)
  XyxGrid* Grid() const { return grid_.data(); }
  // Remembers the grid; with a grid the binding becomes the list's view and
  // follows the grid's current row (its OnCurrentChanged).
  void SetGrid(XyxGrid* grid);

  // The item number in column 0 of a data row.
  bool GoodsTurnAtRow(int row, QString& goodsTurn) const;
  // The record shown in a data row. GoodsTurnAtRow false: record untouched,
  // false. The item is not loaded: the record's 品番 emptied, false.
  bool GetRecordAtRow(int row, StockRecord& record) const;
  // ---- the chosen item
  // The one item the item panel shows and every command that takes one
  // item acts on, held by its item number, not by a row: a range of rows
  // selected, a redraw or a re-sort leaves it the same item. It follows
  // every change of the grid's current row, whatever made it (a click, the
  // keys, the wheel, a right click, the program): the item of the current
  // row, none while no row is chosen (XyxGrid::HasChoice) or the row shows
  // no item.
  const QString& ChosenGoodsTurn() const { return chosen_; }
  // Told after a change of the grid's current row chose another item (or
  // none), and after each SelectRow, SelectGoodsTurn and KeepChosenThrough,
  // which tell it once even when the item stays the same.
  void SetOnChosen(std::function<void()> handler) { onChosen_ = std::move(handler); }
  // Whether a data row shows the chosen item.
  bool ShowsChosen(int row) const;
  // Binds or orders the rows again through `rebind` (false: the list is
  // empty and the grid hidden), then keeps the chosen item where the rows
  // now show it. Where none shows it no row is chosen, or, for a new list
  // (another folder or condition), its first row; with none chosen before
  // the grid's choice stays as it is. The moves of the grid's cursor
  // meanwhile choose nothing and ask nothing (the grid's notice is held and
  // its OnSelectCell set aside); the choice is told once, after.
  void KeepChosenThrough(bool newList, const std::function<bool()>& rebind);
  // Makes the data row current and its item the chosen one. False (nothing
  // told) for a row outside the data rows or a move the grid refused
  // (its OnSelectCell).
  bool SelectRow(int row);
  // The chosen item's record; false while none is chosen or the list no
  // longer holds it.
  bool GetSelected(StockRecord& record) const;
  // Its 品番, or an empty text.
  QString SelectedGoodsTurn() const;
  // Makes the first data row showing exactly this item number current and
  // its item the chosen one (SelectRow).
  bool SelectGoodsTurn(const QString& goodsTurn);
  // The first data row whose record has this 品番, or -1.
  int FindRowOfGoodsTurn(const QString& goodsTurn) const;
  // Sets the key of a data row, raising the row count when the row lies
  // beyond it. False for a fixed row.
  bool SetRowGoodsTurn(int row, const QString& goodsTurn);
  // The same for the rows from firstRow on, one key each.
  bool SetRowGoodsTurns(int firstRow, const QStringList& goodsTurns);
  // Sets the key of an existing data row of a visible grid.
  bool SetRowRecord(int row, const StockRecord& record);
  bool ClearRow(int row);
  // Puts the item number into the first data row without a key; when every
  // data row has one, a row is added for it.
  bool AddRowGoodsTurn(const QString& goodsTurn);
  // Repaints the grid after the chosen item changed in the list: its rows
  // and the totals row show it as the list holds it; no row's item changes.
  void RefreshSelectedRow();
  // The 品番 of each row of the selection, top to bottom (empty for a row
  // whose item is not loaded). The list is emptied first; it stays empty
  // while no row is chosen.
  void GetSelectedRecords(QStringList& goodsTurns) const;
  // False without a grid or while no row is chosen.
  bool GetSelectionRows(int& top, int& bottom) const;
  // Moves the current row by the offset, staying put when the target lies
  // outside the data rows, and chooses its item; the chosen item number, or
  // "" (without a grid "0").
  QString MoveSelection(int offset);

  // The list's column descriptor of a grid column (an empty definition
  // without a list).
  const ItemDef& ColumnDefAt(int gridColumn) const;

  // ---- drawing state of the bound grid
  // The grid image IDs of the stock-taking marks. True.
  bool SetGridState(int markedImage, int unmarkedImage);
  int MarkedImage() const { return markedImage_; }
  int UnmarkedImage() const { return unmarkedImage_; }
  // The header sort the rows are ordered by: direction 1, -1 or 0, and the
  // grid column whose texts order them (-1: the load order).
  int SortDirection() const { return sortDirection_; }
  int SortGridColumn() const { return sortGridColumn_; }
  void SetSortOrder(int direction, int gridColumn) {
    sortDirection_ = direction;
    sortGridColumn_ = gridColumn;
  }

  // Header captions with the sort mark, column widths, input types and the
  // list's column descriptors from StockListItems. False without a grid.
  bool SetHeaderCaptions();
  // Orders the data rows first..last by the saved header sort of the
  // project in use. False without a grid.
  bool ApplySavedSort(int firstRow, int lastRow);
  // Orders the data rows first..last by the header sort set, stably. False
  // without a grid or with fewer than two rows in range.
  bool SortRows(int firstRow, int lastRow);

  // Moves with every change of the list's items or descriptors and of the
  // row keys written through the binding; the totals row is recomputed when
  // it moves.
  std::uint64_t Version() const { return (list_ ? list_->Version() : 0) + keyVersion_; }
  // The data rows whose shown record may have changed since the last call
  // (items changed through the list, row keys written by the binding, rows
  // added below), ascending. False when that cannot be told, e.g. after the
  // list's Touch or after the grid's keys were changed behind the binding
  // (a sort): then every row counts as changed. Either way the next call
  // starts afresh.
  bool TakeChangedRows(std::vector<int>& rows);

  // The texts of the totals row by grid column, computed for one Version()
  // and row count (StockGridBinding.cpp keeps it).
  struct GridTotals {
    std::uint64_t version = 0;
    int rowCount = -1;
    unsigned options = 0;  // the project options the figures were shown by
    std::map<int, QString> texts;
    // What the texts were computed from, so that a change of a few rows
    // recomputes only those: the grid's shape, the summed grid columns and
    // per data row its figures as its cells show them (one per summed
    // column, then 振込金額 and 粗利), and their sums per block of rows,
    // added as decimals.
    int colCount = -1;
    int fixedRows = -1;
    std::vector<int> summed;
    bool hasRate = false;
    std::vector<double> rowValues;
    std::vector<kv::MoneySum> blockSums;
  };
  GridTotals& TotalsCache() { return totals_; }

  // ---- kv::StockListView
  void ListCleared() override;
  void ItemInserted(const QString& goodsTurn) override;
  void ViewReplaced() override { isView_ = false; }
  void ListDestroyed() override {
    list_ = nullptr;
    isView_ = false;
  }

 private:
  // Brings the row index up to date with the bound grid's keys: rows added
  // below are indexed in place, any other change of the grid's texts
  // rebuilds it. False without a grid.
  bool EnsureRowIndex() const;
  // The data rows whose key folds to the item number's, ascending; null
  // when there are none. Valid after EnsureRowIndex.
  const std::vector<int>* IndexedRows(const QString& goodsTurn) const;
  // Writes the key of an existing data row and keeps the index with it.
  void WriteRowKey(int row, const QString& goodsTurn);

  // The data row's key when the grid is usable; else false.
  bool DataRowKey(int row, QString& goodsTurn, bool needVisible) const;
  bool GridUsable() const;
  // The grid's current row changed (its OnCurrentChanged).
  void CurrentChanged();
  // The chosen item from the grid's current row.
  void TakeCurrentRow();
  // The row of the first data row showing exactly this item number; -1.
  int RowShowing(const QString& goodsTurn) const;

  ClsStockDataList* list_;
  // Whether the binding is the list's view: only then does the list tell it
  // that it goes away, so only then may the binding reach it at its end.
  bool isView_ = false;
  QPointer<XyxGrid> grid_;
  int markedImage_ = 0;
  int unmarkedImage_ = 0;
  int sortDirection_ = 0;
  int sortGridColumn_ = 0;
  std::uint64_t keyVersion_ = 0;
  QString chosen_;
  std::function<void()> onChosen_;
  GridTotals totals_;
  // Folded key -> the data rows of the bound grid showing that key, so that
  // finding an item's row does not walk the grid. It describes the grid as
  // it was at indexCells_ (the grid's CellsVersion) with indexRows_ rows.
  mutable QHash<QString, std::vector<int>> rowIndex_;
  mutable const XyxGrid* indexGrid_ = nullptr;
  mutable std::uint64_t indexCells_ = 0;
  mutable int indexRows_ = -1;
  mutable int indexFixedRows_ = -1;
  // Row changes since the last TakeChangedRows.
  mutable bool changedAll_ = true;
  mutable std::set<int> changedRows_;
};

// The main window's stock grid showing GlobalStockList.
extern StockGridBinding GlobalStockGrid;

// Remembers the grid in the binding and installs its handlers for
// OnColWidthsChanged, OnDispCellStr, OnCellAttr, OnMouseUp and
// OnImageFree. True.
bool BindStockGrid(StockGridBinding& binding, XyxGrid* grid);

// The grid's font and its custom fonts 1 and 2 take the point size; the
// size is kept as the system setting "FONTSIZE". Nothing without a grid.
void SetStockGridFontSize(StockGridBinding& binding, int size);

namespace kv {

// A number as the grids show it: ',' removed, then the leading decimal
// number (0 when the text starts with none). False (no value) for an empty
// text or one longer than 64 characters.
bool ReadGridNumber(const QString& text, double& value);

// Toggles, switches on or off the stock-taking mark of the item as stored
// now (kv::WriteStockTakingMark), then shows the message of an outcome
// other than Done: for Gone the item's text, after which the main window's
// list is searched again; for Busy the busy text; for Failed
// "在庫情報の更新に失敗しました。". True for Done.
bool MarkStockTaking(ClsStockDataList& list, const QString& goodsTurn, StockTakingMark mark);

}  // namespace kv
