/*
 * Ties the shared cached load and save to one table through kMaster, so both address the same rows
 * and cache.
 */
#include "Shipmentnamemasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList ShipmentNameCache;

namespace {
constexpr kv::SmallMaster kMaster = kv::SmallMaster::ShipmentName;
}

bool LoadShipmentNames(NameMasterList& list) { return kv::names::LoadMaster(kMaster, ShipmentNameCache, list); }

bool SaveShipmentNames(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, ShipmentNameCache, list); }
