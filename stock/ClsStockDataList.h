#pragma once

// The stock items of the main stock list: one StockRecord per item number,
// ordered by the item number compared code unit by code unit.
//
// Lookups by item number or goods ID compare as the database does (see
// ItemKeyFold.h): "a001" finds an item loaded as "A001". When two loaded
// items differ only in letter case, the one spelled exactly as asked wins;
// otherwise the first in key order.
//
// The list can be bound to a grid (the main window's stock grid), which it
// then drives as an owner-data grid: two fixed rows (header, totals), data
// rows from row 2, and each data row's item number as the hidden text of
// column 0 (the base grid's Cells, which the grid moves with its rows when
// it sorts). The grid's other cells are asked of the list when painted
// (StockGridBinding.h). Every row and selection operation gives false, -1
// or an empty text without a grid, with a hidden grid or for a row outside
// the data rows.
//
// User-interface thread only.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Kvsetsdef.h"
#include "StockRecord.h"
#include "XyxGrid.h"

class ClsStockDataList {
 public:
  ClsStockDataList() = default;
  // As Clear; a grid destroyed before the list is simply forgotten.
  virtual ~ClsStockDataList();
  ClsStockDataList(const ClsStockDataList&) = delete;
  ClsStockDataList& operator=(const ClsStockDataList&) = delete;

  // The item number the numbering of new items used last.
  QString LastGoodsTurn;

  // Empties the column descriptors and the items, then blanks the column-0
  // text of every row of the bound grid (fixed rows included). True.
  bool Clear();
  // Empties the items; the column descriptors stay. True.
  bool ClearItems();
  int Count() const { return static_cast<int>(items_.size()); }
  // Calls f(StockRecord&) for every item in key order; f must not change
  // the item number.
  template <class F>
  void ForEachItem(F f) {
    Touch();
    for (auto& item : items_) f(item.second);
  }

  // Inserts the record, or replaces the item of the same item number
  // (exact). False, nothing stored, for an empty item number.
  bool SetItem(const StockRecord& record);
  // The record a lookup of the item number finds, or null. Its 品番 must not
  // be changed through the pointer.
  StockRecord* FindItem(const QString& goodsTurn);
  const StockRecord* FindItem(const QString& goodsTurn) const;
  // Every item in key order.
  const std::map<QString, StockRecord>& Items() const { return items_; }

  // The item numbers of the items whose 商品ID matches the goods ID, in key
  // order. True.
  bool CollectByGoodsId(const QString& goodsId, QStringList& goodsTurns) const;
  // Every item number in key order. True.
  bool CollectGoodsTurns(QStringList& goodsTurns) const;
  // Every item number into the set, emptied first. True.
  bool CopyGoodsTurnsTo(std::set<QString>& goodsTurns) const;
  // The smallest item number; false when there are no items.
  bool FirstGoodsTurn(QString& goodsTurn) const;
  // Removes the item a lookup of the item number finds, when there is one.
  // True.
  bool RemoveItem(const QString& goodsTurn);

  // Entry k describes the stock column shown in grid column k.
  const std::vector<ItemDef>& ColumnDefs() const { return columnDefs_; }
  std::vector<ItemDef>& ColumnDefs() {
    Touch();
    return columnDefs_;
  }
  // Descriptor k; an empty definition for a column without one.
  const ItemDef& ColumnDefAt(int gridColumn) const;

  // ---- the bound grid (see StockGridBinding.h for binding it)
  XyxGrid* Grid() const { return grid_.data(); }
  void SetGrid(XyxGrid* grid);

  // The item number in column 0 of a data row.
  bool GoodsTurnAtRow(int row, QString& goodsTurn) const;
  // The record shown in a data row. GoodsTurnAtRow false: record untouched,
  // false. The item is not loaded: the record's 品番 emptied, false.
  bool GetRecordAtRow(int row, StockRecord& record) const;
  // The record of the top row of the grid's selection.
  bool GetSelected(StockRecord& record) const;
  // Its 品番, or an empty text.
  QString SelectedGoodsTurn() const;
  // Makes the first data row showing exactly this item number current.
  bool SelectGoodsTurn(const QString& goodsTurn);
  // The first data row whose record has this 品番, or -1.
  int FindRowOfGoodsTurn(const QString& goodsTurn) const;
  // Sets the key of a data row, raising the row count when the row lies
  // beyond it. False for a fixed row.
  bool SetRowGoodsTurn(int row, const QString& goodsTurn);
  // Sets the key of an existing data row of a visible grid.
  bool SetRowRecord(int row, const StockRecord& record);
  bool ClearRow(int row);
  // Puts the item number into the first data row without a key; when every
  // data row has one, a row is added for it.
  bool AddRowGoodsTurn(const QString& goodsTurn);
  // Writes the selection's item number into the current row again so that
  // the grid repaints it from the list.
  void RefreshSelectedRow();
  // The 品番 of each row of the selection, top to bottom (empty for a row
  // whose item is not loaded). The list is emptied first.
  void GetSelectedRecords(QStringList& goodsTurns) const;
  bool GetSelectionRows(int& top, int& bottom) const;
  // Moves the current row by the offset, staying put when the target lies
  // outside the data rows; the selected item number, or "" (without a grid
  // "0").
  QString MoveSelection(int offset);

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
  // column descriptors from StockListItems. False without a grid.
  bool SetHeaderCaptions();
  // Orders the data rows first..last by the saved header sort of the
  // project in use. False without a grid.
  bool ApplySavedSort(int firstRow, int lastRow);

  // Bumped by every change of the items, the descriptors or the row keys
  // made through the list; the totals row is recomputed when it moves.
  std::uint64_t Version() const { return version_; }
  // A change the list cannot pin down: every row counts as changed.
  void Touch() {
    ++version_;
    changedAll_ = true;
  }
  // The data rows whose shown record may have changed since the last call
  // (items changed through the list, row keys written by it, rows added
  // below), ascending. False when that cannot be told, e.g. after Touch or
  // after the grid's keys were changed behind the list (a sort): then every
  // row counts as changed. Either way the next call starts afresh.
  bool TakeChangedRows(std::vector<int>& rows);

  // The texts of the totals row by grid column, computed for one Version()
  // and row count (StockGridBinding.cpp keeps it).
  struct GridTotals {
    std::uint64_t version = 0;
    int rowCount = -1;
    std::map<int, QString> texts;
    // What the texts were computed from, so that a change of a few rows
    // recomputes only those: the grid's shape, the summed grid columns and
    // per data row its values (one per summed column, then 振込金額 and
    // 粗利), and the values' sums per block of rows.
    int colCount = -1;
    int fixedRows = -1;
    std::vector<int> summed;
    bool hasRate = false;
    std::vector<double> rowValues;
    std::vector<double> blockSums;
  };
  GridTotals& TotalsCache() { return totals_; }

 private:
  std::map<QString, StockRecord>::const_iterator Lookup(const QString& goodsTurn) const;
  // A change of the items of this item number's spellings.
  void TouchItem(const QString& goodsTurn);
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

  std::vector<ItemDef> columnDefs_;
  std::map<QString, StockRecord> items_;
  QPointer<XyxGrid> grid_;
  int markedImage_ = 0;
  int unmarkedImage_ = 0;
  int sortDirection_ = 0;
  int sortGridColumn_ = 0;
  std::uint64_t version_ = 0;
  GridTotals totals_;
  // Folded item number -> the exact item numbers that fold to it.
  std::map<QString, std::set<QString>> folded_;
  // Folded key -> the data rows of the bound grid showing that key, so that
  // finding an item's row does not walk the grid. It describes the grid as
  // it was at indexCells_ (the grid's CellsVersion) with indexRows_ rows.
  mutable QHash<QString, std::vector<int>> rowIndex_;
  mutable const XyxGrid* indexGrid_ = nullptr;
  mutable std::uint64_t indexCells_ = 0;
  mutable int indexRows_ = -1;
  mutable int indexFixedRows_ = -1;
  // Changes since the last TakeChangedRows.
  mutable bool changedAll_ = true;
  std::set<QString> changedKeys_;  // folded item numbers
  mutable std::set<int> changedRows_;
};

// The one stock list of the main program.
extern ClsStockDataList GlobalStockList;

// Found: the item's record copied into `record`, true. Absent: the
// record's 品番 emptied, false.
bool FindStockInList(const ClsStockDataList& list, const QString& goodsTurn, StockRecord& record);
