#pragma once

// The in/out list of one item or of all items: every receiving-history and
// shipment row as one chronological list with a running stock balance per
// item.

#include <QString>
#include <cstdint>
#include <vector>

#include "Kvsetsdef.h"
#include "ShellHelpers.h"
#include "SortSettings.h"
#include "StockRecord.h"
#include "Wshistorydef.h"

class SalesDataList;
class WarehousingHistoryList;

class ShipmentDispList {
 public:
  // One definition per grid column (cleared for a column without one).
  std::vector<ItemDef> Columns;
  // The list's own header sort.
  SortKey SortColumn;
  // The item shown; its 在庫数 receives the last running balance.
  StockRecord Stock;
  // The rows in built order.
  std::vector<MovementRow> Rows;
  // 0 the in/out grid of one item, 4 the in/out list of all items.
  std::int32_t Mode = 0;

  int RowCount() const { return static_cast<int>(Rows.size()); }
  // In range: a copy of the row, true. Otherwise out's keys cleared, false.
  bool GetRowByIndex(int index, MovementRow& out) const;
  // The last row; for no rows out's keys cleared, false.
  bool GetLastRow(MovementRow& out) const;
  // Erases the row at `index`; the index when a row now stands there, -1
  // when the erased row was the last one or the index is out of range.
  int RemoveRow(int index);
};

// No columns, no rows, no header sort, a fresh Stock without item number.
void ShipmentDispListInit(ShipmentDispList& list);

// Builds the rows of the item (every item for an empty item number) from the
// two histories and computes the running balance per item: a shipment
// subtracts its 出庫数, a stock-taking sets the balance to its counted
// quantity, other receipts add their 入庫数; an unset quantity counts 0.
// The item is looked up in GlobalStockList into Stock; item numbers match
// as the database matches them. False, the rows as they were, when an item
// number is given and the item is not in the list.
bool BuildMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                       const WarehousingHistoryList& receipts, const SalesDataList& sales);

namespace kv {

// As BuildMovementRows for one item, whether or not the global stock list
// holds it: the totals of an item outside the loaded folder or search are
// derived from the same rows. Stock is a fresh record with only the item
// number. False, nothing built, for an empty item number.
bool BuildItemMovementRows(ShipmentDispList& list, const QString& goodsTurn,
                           const WarehousingHistoryList& receipts, const SalesDataList& sales);

}  // namespace kv

// The target sized to the definitions and each copied in order. True.
bool CopyItemDefs(const std::vector<ItemDef>& defs, std::vector<ItemDef>& target);

// A mail with all ten texts empty.
void MailRequestInit(MailRequest& request);
