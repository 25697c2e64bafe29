#pragma once

// The statements that select and order the rows of the main stock list
// and of the item searches, and the check whether an item number is in use.

#include <QString>
#include <QStringList>

#include "Stockfolderdef.h"

struct SortKey;

// The item number no item carries: a virtual folder without a condition
// selects it and so shows nothing.
inline constexpr const char* kNoItemGoodsTurn = "@@@@5553@@@@";

// "SELECT * FROM 在庫データ WHERE ..." for the folder (normally
// CurrentFolder) with the search condition SrchCond, ordered by the stock
// grid's header key StockGridSortColumn, the stock-minus-reorder-point
// option LV_SORT_VECT and the keys of StockSortKeys. Sub-folders are
// included when STOCKGRID_WIDTHCHILDFOLDER is on (their ids from
// StockFolders). Changes nothing.
//
// Search texts are quoted; the wildcards of LIKE typed into them (* ? # [ ])
// still act as wildcards. A sort key whose column is not a stored column of
// 在庫データ is left out, as if unset.
QString BuildStockListQuery(const StockFolderRecord& folder);
// The same statement without its ORDER BY: which items the list holds, not
// their order (two searches that differ only in their sort show one list).
QString BuildStockListRowsQuery(const StockFolderRecord& folder);

// True when an item of 在庫データ (in any folder, the trash included) has
// the item number; false also when the table cannot be read.
bool GoodsTurnExists(const QString& goodsTurn);

namespace kv {

// "SELECT * FROM 在庫データ": every item of the project.
QString WholeStockListQuery();

// The text columns a search of items by part of a text looks in.
enum class StockTextColumn { GoodsTurn, GoodsName };

// The items whose 品番 or 商品名 holds the text (LIKE: its wildcards
// * ? # [ ] still act), ordered by 品番. The text is quoted.
QString StockItemsHoldingQuery(StockTextColumn column, const QString& text);

// A sort key's term of an ORDER BY: its column name, with " DESC" when it
// sorts downwards.
QString OrderTerm(const SortKey& key);

// "ORDER BY a, b DESC " for the terms (each a column name, with " DESC"
// when it sorts downwards); "" for no term.
QString OrderByClause(const QStringList& terms);

// True when the name is a stored column of 在庫データ that the stock list
// shows, so that it may stand in an ORDER BY.
bool IsStockSortColumn(const QString& name);

}  // namespace kv
