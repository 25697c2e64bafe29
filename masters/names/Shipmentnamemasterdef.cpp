#include "Shipmentnamemasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList ShipmentNameCache;

namespace {
constexpr kv::names::MasterTable kMaster{u"出庫先マスタ", u"出庫先"};
}

bool LoadShipmentNames(NameMasterList& list) { return kv::names::LoadMaster(kMaster, ShipmentNameCache, list); }

bool SaveShipmentNames(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, ShipmentNameCache, list); }
