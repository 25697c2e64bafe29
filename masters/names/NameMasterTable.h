#pragma once

// The five small ordered masters (persons in charge, shipment destinations,
// storage places, suppliers, units): entries, lists and what their data
// units share. Each master is one table of the project database, read once
// into a process-wide cache and rewritten as a whole by a save.

#include "SmallMasterTables.h"

namespace kv {

// Empties the five caches, so the next load of each reads the database
// open now. Opening a project calls it (through the cache resets of the
// project opener) before anything is loaded.
void ClearNameMasterCaches();

}  // namespace kv
