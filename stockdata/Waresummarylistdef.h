#pragma once

// Received quantities per item number from the receiving history: for all
// items the plain sum of 入庫数 (stock-taking counts included), for one item
// its last stock-taking's count plus the receipts after it.

#include <QString>
#include <vector>

#include "ItemSumList.h"
#include "Waresummarydef.h"

class WareSummaryList : public kv::ItemSumList<WareSummaryRecord> {
 public:
  // Recomputes one item, or every item for an empty item number (all
  // records replaced). An item without receiving rows, or missing from
  // 在庫データ, ends without a record. False, the list unchanged, when a
  // query fails. Find, ReplaceItem and Clear are the sum list's.
  bool Load(const QString& goodsTurn);
  // The record of one row of the all-items statement: 品番 and the sum of
  // 入庫数.
  static WareSummaryRecord EntryOfGroupedRow(const kv::RowCells& row);

  const std::vector<WareSummaryRecord>& Records() const { return Items(); }
};

// The receipt totals the stock list shows.
extern WareSummaryList GlobalWareSummaryList;
