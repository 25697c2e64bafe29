/*
 * Loads and saves the supplier master through the shared small-master routines, giving both
 * directions the same cache, SupplierCache.
 */
#include "Suppliermasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList SupplierCache;

namespace {
constexpr kv::SmallMaster kMaster = kv::SmallMaster::Supplier;
}

bool LoadSuppliers(NameMasterList& list) { return kv::names::LoadMaster(kMaster, SupplierCache, list); }

bool SaveSuppliers(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, SupplierCache, list); }
