#pragma once

// The history grids of the receiving window ("WarehousingForm") and the
// shipping window ("DeliveryForm"), each the child "ShipmentGrid" of its
// registered window, for the project-colour locator the main window
// registers; the stock grid is left for the main window to fill.

#include "ProjectSettings.h"

namespace kv {

ProjectGrids FindHistoryGrids();

}  // namespace kv
