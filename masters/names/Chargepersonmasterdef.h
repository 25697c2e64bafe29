#pragma once

// The master of persons in charge: table 担当者マスタ (順位, 担当者, KEYSTR); KEYSTR travels with each entry.

#include "NameMasterTable.h"

// The cache of the running program: empty until a load finds rows, replaced
// by each successful save, emptied when another project is opened.
extern ChargePersonList ChargePersonCache;

// Replaces `list` by the master (from the cache when it holds entries,
// otherwise from the table in 順位 order); false, with `list` untouched, when
// the table cannot be read.
bool LoadChargePersons(ChargePersonList& list);
// Rewrites the table with `list` and then the cache; false, with table and
// cache as they were, when the database refuses a statement.
bool SaveChargePersons(const ChargePersonList& list);
