#pragma once

// The master of storage places: table 保管場所マスタ (順位, 保管場所).

#include "NameMasterTable.h"

// The cache of the running program: empty until a load finds rows, replaced
// by each successful save, emptied when another project is opened.
extern NameMasterList StockPlaceCache;

// Replaces `list` by the master (from the cache when it holds entries,
// otherwise from the table in 順位 order); false, with `list` untouched, when
// the table cannot be read.
bool LoadStockPlaces(NameMasterList& list);
// Rewrites the table with `list` and then the cache; false, with table and
// cache as they were, when the database refuses a statement.
bool SaveStockPlaces(const NameMasterList& list);
