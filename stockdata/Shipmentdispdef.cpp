/*
 * Overwrites all five fields of a column default with the values given, so nothing of its earlier
 * content remains.
 */
#include "Shipmentdispdef.h"

void ShipmentDispItemInit(ShipmentDispItem& item, const QString& standardName,
                          const QString& displayName, std::int32_t shown, std::int32_t order,
                          std::int32_t width) {
  item.standardName = standardName;
  item.displayName = displayName;
  item.shown = shown;
  item.order = order;
  item.width = width;
}
