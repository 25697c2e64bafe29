#pragma once

// The install-time default of one in/out list column.

#include <QString>
#include <cstdint>

struct ShipmentDispItem {
  QString standardName;  // the column key
  QString displayName;
  std::int32_t shown = 0;  // 0 or 1
  std::int32_t order = 0;  // display order, from 1
  std::int32_t width = 0;  // pixels

  bool operator==(const ShipmentDispItem&) const = default;
};

void ShipmentDispItemInit(ShipmentDispItem& item, const QString& standardName,
                          const QString& displayName, std::int32_t shown, std::int32_t order,
                          std::int32_t width);
