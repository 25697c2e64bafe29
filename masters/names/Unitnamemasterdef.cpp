/*
 * Loads and saves the master of unit names through the shared small-master routines, giving both
 * directions UnitNameCache.
 */
#include "Unitnamemasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList UnitNameCache;

namespace {
constexpr kv::SmallMaster kMaster = kv::SmallMaster::Unit;
}

bool LoadUnitNames(NameMasterList& list) { return kv::names::LoadMaster(kMaster, UnitNameCache, list); }

bool SaveUnitNames(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, UnitNameCache, list); }
