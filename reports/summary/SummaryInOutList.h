#pragma once

// The data work of the summary window's in/out list: the movements of every
// item (or of the selected folder), without the items in the trash, cut
// down by the conditions of the in/out page.

#include <QSet>
#include <QString>
#include <cstdint>

#include "InOutReads.h"
#include "Shipmentdisplistdef.h"
#include "Summaryoptiondef.h"
#include "Wshistorydef.h"

class SalesDataList;
class WarehousingHistoryList;

// True when the row leaves the list because of the date range: never while
// the range is off or both dates are empty; otherwise a row without a date
// is outside, and a date before `start` or after `end` (each only when
// given) is outside. Dates compare as "yyyy/mm/dd" texts, so both ends count
// as inside.
bool IsOutsideDateRange(bool rangeOn, const MovementRow& row, const QString& start, const QString& end);

namespace kv {

// The conditions of the in/out page as the options hold them.
struct InOutConditions {
  QString goodsTurn;     // prefix of 品番 (trimmed); empty keeps every row
  QString tradeName;     // substring of 商品名
  QString supplierName;  // substring of 仕入先
  QString shipmentName;  // substring of 出庫先
  std::int32_t dataType = 0;  // 0 both sides, 1 receiving rows only, 2 shipment rows only
  bool dayRange = false;
  QString startDay;
  QString endDay;
};

InOutConditions InOutConditionsOf(const SummaryOptionRecord& options);

// Whether a row leaves the list: an item in the trash (`trash` as given by
// LoadTrashGoodsTurns), the other side than the data kind asks for, an item
// number that does not begin with the text, a goods name, supplier or
// destination that does not contain its text (case counts; an empty text
// keeps every row, an empty field matches only an empty text), or a date
// outside the range.
bool InOutRowExcluded(const MovementRow& row, const InOutConditions& conditions, const QSet<QString>& trash);

// Removes the excluded rows in one pass, keeping the order of the others.
// Returns the number of rows removed.
int RemoveExcludedMovements(ShipmentDispList& list, const InOutConditions& conditions, const QSet<QString>& trash);

// Reads both histories for the in/out list (every item, in the scope of the
// options) and builds the list's rows from them as BuildMovementRows does,
// keeping only the rows the conditions and the trash keep
// (RemoveExcludedMovements); the running balances still count every row.
// The histories are read one row at a time and not kept. False, the list
// empty, when a query failed: rows built from the other history alone would
// miss movements and show wrong balances.
bool LoadInOutMovements(ShipmentDispList& list, const InOutConditions& conditions, const QSet<QString>& trash);

}  // namespace kv
