#pragma once

// Received quantities per item number from the receiving history: for all
// items the plain sum of 入庫数 (stock-taking counts included), for one item
// its last stock-taking's count plus the receipts after it.

#include <QString>
#include <vector>

#include "ItemKeyedList.h"
#include "Waresummarydef.h"

class WareSummaryList {
 public:
  // Recomputes one item, or every item for an empty item number (all
  // records replaced). An item without receiving rows, or missing from
  // 在庫データ, ends without a record. False, the list unchanged, when a
  // query fails.
  bool Load(const QString& goodsTurn);
  // The first record with exactly this item number, or null.
  const WareSummaryRecord* Find(const QString& goodsTurn) const;
  // Puts one item's received total in place of what the list held for it;
  // without a record (no receiving-history row) the item is dropped.
  void ReplaceItem(const QString& goodsTurn, const WareSummaryRecord* record);
  // Removes every record. True.
  bool Clear();

  const std::vector<WareSummaryRecord>& Records() const { return records_.Items(); }

 private:
  kv::ItemKeyedList<WareSummaryRecord> records_;
};

// The receipt totals the stock list shows.
extern WareSummaryList GlobalWareSummaryList;
