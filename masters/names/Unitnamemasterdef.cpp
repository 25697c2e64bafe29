#include "Unitnamemasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList UnitNameCache;

namespace {
constexpr kv::names::MasterTable kMaster{u"単位マスタ", u"単位"};
}

bool LoadUnitNames(NameMasterList& list) { return kv::names::LoadMaster(kMaster, UnitNameCache, list); }

bool SaveUnitNames(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, UnitNameCache, list); }
