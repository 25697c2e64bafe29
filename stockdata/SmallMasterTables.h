#pragma once

// The tables of the five small ordered masters (persons in charge,
// shipment destinations, storage places, suppliers, units): their entries,
// read in 順位 order and rewritten as a whole. The masters library keeps the
// process-wide caches and the windows on top of these.

#include <QString>

#include <cstdint>
#include <vector>

#include "UnsetMarkers.h"

// One entry of shipment destinations, storage places, suppliers or units.
// Order is 順位 (kv::kUnsetInt when the cell is empty).
struct NameMasterEntry {
  std::int32_t Order = kv::kUnsetInt;
  QString Name;
  bool operator==(const NameMasterEntry&) const = default;
};

// One person in charge; KeyStr is carried from the table and back, no
// window shows it.
struct ChargePersonEntry {
  std::int32_t Order = kv::kUnsetInt;
  QString Name;
  QString KeyStr;
  bool operator==(const ChargePersonEntry&) const = default;
};

// The order of a list is the order in which its names are offered.
using NameMasterList = std::vector<NameMasterEntry>;
using ChargePersonList = std::vector<ChargePersonEntry>;

namespace kv {

// The four masters whose entries are a name and its order (the persons in
// charge have functions of their own).
enum class SmallMaster { ShipmentName, StockPlace, Supplier, Unit };

// Replaces `rows` by the table's rows in 順位 order; false, with `rows`
// untouched, when the table cannot be read.
[[nodiscard]] bool ReadSmallMaster(SmallMaster master, NameMasterList& rows);
[[nodiscard]] bool ReadChargePersonMaster(ChargePersonList& rows);

// Replaces the table's rows by `rows` in one transaction; a statement the
// database refuses rolls everything back and gives false.
[[nodiscard]] bool RewriteSmallMaster(SmallMaster master, const NameMasterList& rows);
[[nodiscard]] bool RewriteChargePersonMaster(const ChargePersonList& rows);

}  // namespace kv
