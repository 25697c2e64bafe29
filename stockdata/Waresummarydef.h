#pragma once

// The received quantity of one stock item.

#include <QString>

#include "UnsetMarkers.h"

struct WareSummaryRecord {
  QString 品番;
  double 入庫数 = kv::kUnsetDouble;  // received quantity

  bool operator==(const WareSummaryRecord&) const = default;
};
