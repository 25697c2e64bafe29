/*
 * Empties the five lists in memory together; the tables keep their rows. A further master's cache
 * must be added here.
 */
#include "NameMasterTable.h"

#include "Chargepersonmasterdef.h"
#include "Shipmentnamemasterdef.h"
#include "Stockplacemasterdef.h"
#include "Suppliermasterdef.h"
#include "Unitnamemasterdef.h"

void kv::ClearNameMasterCaches() {
  ChargePersonCache.clear();
  ShipmentNameCache.clear();
  StockPlaceCache.clear();
  SupplierCache.clear();
  UnitNameCache.clear();
}
