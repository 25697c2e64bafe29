#pragma once

// The five small ordered masters (persons in charge, shipment destinations,
// storage places, suppliers, units): entries, lists and what their data
// units share. Each master is one table of the project database, read once
// into a process-wide cache and rewritten as a whole by a save.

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

// Empties the five caches, so the next load of each reads the database
// open now. Opening a project calls it (through the cache resets of the
// project opener) before anything is loaded.
void ClearNameMasterCaches();

}  // namespace kv
