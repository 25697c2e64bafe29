#pragma once

// In/out rows reduced to what an item's sums use, and the sums of one item's
// rows by the running rules of its in/out list. Shared by the readers of
// the movement tables inside this library.

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ItemMovementSums.h"
#include "TSLtabCL.h"
#include "TableColumns.h"
#include "UnsetMarkers.h"
#include "yxDAODataBase.h"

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
  // The unit 販売価格 and 手数料 of a shipment; of a take-back its shares of
  // the amounts of the shipment it is tied to, once the sums tie it.
  double price = kv::kUnsetDouble;
  double transfer = kv::kUnsetDouble;
  double fee = kv::kUnsetDouble;
  // What ties a take-back to its shipment: the take-back's ID and serial
  // number, the shipment's ID. Read only for the items with a take-back.
  QString id;
  std::int32_t serial = kv::kUnsetInt;
};

// The texts of many rows (dates, times), each distinct text held once and
// named by its place.
class SharedTexts {
 public:
  // The place of the cell text of `value` (read through `cells` at `column`).
  std::uint32_t IndexOf(const DbValue& value, const RowCells& cells, int column) {
    key_.assign(1, static_cast<char>(value.kind()));
    key_ += value.kind() == DbValue::Kind::Text ? value.AsStoredText() : TSLtabCL::CellText(value);
    const auto [it, added] = at_.try_emplace(key_, static_cast<std::uint32_t>(texts_.size()));
    if (added) texts_.push_back(cells.Text(0, column));
    return it->second;
  }
  const QString& operator[](std::uint32_t index) const { return texts_[index]; }
  // The cell text of `value`, shared with every equal one met before.
  QString Shared(const DbValue& value, const RowCells& cells, int column) {
    return texts_[IndexOf(value, cells, column)];
  }

 private:
  std::vector<QString> texts_;
  std::unordered_map<std::string, std::uint32_t> at_;
  std::string key_;
};

// The sums of one item's rows by the running rules of its in/out list, and
// whether it has receipts and shipments (kv::ItemMovementTotals): the rows
// in the list's order; the receipts of kinds 0, 5 and 8 and the last
// stock-taking count as received, the shipments of kinds 2, 3, 6 and 7 as
// shipped and the take-backs (kind 1) as shipped back, all only from the
// last stock-taking on; the money over every row, a take-back taking its
// share off its shipment's. `rows` hold the receipts, then the shipments,
// each in the order read; they are put into day order (the order read
// among equals). totals.goodsTurn and the stored row are left as they are.
void SumLeanRows(std::vector<LeanRow>& rows, kv::ItemMovementTotals& totals);

}  // namespace kv::lean
