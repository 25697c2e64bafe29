#pragma once

// In/out rows reduced to what an item's sums use, and the sums of one item's
// rows by the running rules of its in/out list. Shared by the readers of
// the movement tables inside this library.

#include <QString>

#include <cstdint>
#include <vector>

#include "ItemMovementSums.h"
#include "UnsetMarkers.h"

namespace kv::lean {

// A movement reduced to what the sums use.
struct LeanRow {
  bool shipment = false;
  std::int32_t kind = 0;
  QString date;
  QString time;
  double quantity = kv::kUnsetDouble;  // 入庫数 or 出庫数
  double expense = kv::kUnsetDouble;
  double profit = kv::kUnsetDouble;    // 粗利 (of a receipt: a take-back's share)
  double paidBack = kv::kUnsetDouble;  // a take-back's 仕入: what it paid back
  double price = kv::kUnsetDouble;
  double transfer = kv::kUnsetDouble;
  double fee = kv::kUnsetDouble;
};

// The sums of one item's rows by the running rules of its in/out list: the
// rows in the list's order (receipts of kinds 0, 1, 5 and 8 and the last
// stock-taking count as received, the shipments of kinds 2, 3, 6 and 7 as
// shipped, both only from the last stock-taking on), the shipments' money
// over every row. `rows` hold the receipts, then the shipments, each in the
// order read; they are put into day order (the order read among equals).
void SumLeanRows(std::vector<LeanRow>& rows, kv::ItemMovementSums& sums);

}  // namespace kv::lean
