#pragma once

// The shipment import (TDelivImportForm): shipments (出庫) from a CSV file.
// Every row whose item number names a stock item becomes one sales row; the
// totals of every shipped item are recomputed. One transaction for the
// whole import (ImportRun.h).

#include <QString>

#include "ImportRun.h"

class ClsStockDataList;

namespace kv {

// Whether an in/out column can be a target of a shipment row (the others
// are not taken from a source).
bool IsShipmentImportTarget(const QString& key);

// The check pass over the linked columns (品番 must be linked): nothing is
// written.
void CheckShipmentImport(const ImportRows& rows, const ImportLinks& links, ImportCheck& check);

// Writes a sales row into the database for every row the check did not
// refuse (no list in memory keeps them). Done: the items of `list` that got
// a row are read again with their new totals. Anything else: the written
// items (in `list`) are as they were before.
ImportOutcome ImportShipmentRows(ClsStockDataList& list, const ImportRows& rows, const ImportLinks& links,
                                 const ImportCheck& check, const ImportProgress& progress);

}  // namespace kv
