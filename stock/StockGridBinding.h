#pragma once

// The main window's stock grid as a view of a ClsStockDataList: every cell
// but the row keys of column 0 is asked of the list when painted (texts,
// colours, fonts, alignment, the stock-taking marks and the thumbnails of
// the item pictures), the header sorts by the saved header column, the
// totals row adds up the shown numbers, a click on the 棚卸 column toggles
// the item's stock-taking mark in the database.
//
// User-interface thread only.

#include <QString>

class ClsStockDataList;
class XyxGrid;

// Remembers the grid in the list and installs the list's handlers for
// OnColWidthsChanged, OnDispCellStr, OnSort, OnCellAttr, OnMouseUp and
// OnImageFree. True.
bool BindStockGrid(ClsStockDataList& list, XyxGrid* grid);

// The grid's font and its custom fonts 1 and 2 take the point size; the
// size is kept as the system setting "FONTSIZE". Nothing without a grid.
void SetStockGridFontSize(ClsStockDataList& list, int size);

namespace kv {

// A number as the grids show it: ',' removed, then the leading decimal
// number (0 when the text starts with none). False (no value) for an empty
// text or one longer than 64 characters.
bool ReadGridNumber(const QString& text, double& value);

}  // namespace kv
