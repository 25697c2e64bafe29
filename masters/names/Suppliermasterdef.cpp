#include "Suppliermasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList SupplierCache;

namespace {
constexpr kv::names::MasterTable kMaster{u"仕入先マスタ", u"仕入先"};
}

bool LoadSuppliers(NameMasterList& list) { return kv::names::LoadMaster(kMaster, SupplierCache, list); }

bool SaveSuppliers(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, SupplierCache, list); }
