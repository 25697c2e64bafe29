#pragma once

// The master of shipment destinations: table 出庫先マスタ (順位, 出庫先).

#include "NameMasterTable.h"

// The cache of the running program: empty until a load finds rows, replaced
// by each successful save, emptied when another project is opened.
extern NameMasterList ShipmentNameCache;

// Replaces `list` by the master (from the cache when it holds entries,
// otherwise from the table in 順位 order); false, with `list` untouched, when
// the table cannot be read.
bool LoadShipmentNames(NameMasterList& list);
// Rewrites the table with `list` and then the cache; false, with table and
// cache as they were, when the database refuses a statement.
bool SaveShipmentNames(const NameMasterList& list);
