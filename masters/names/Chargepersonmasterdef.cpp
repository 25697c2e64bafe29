#include "Chargepersonmasterdef.h"

#include "NameMasterTableImpl.h"

ChargePersonList ChargePersonCache;

namespace {
constexpr kv::names::MasterTable kMaster{u"担当者マスタ", u"担当者"};
}

bool LoadChargePersons(ChargePersonList& list) { return kv::names::LoadMaster(kMaster, ChargePersonCache, list); }

bool SaveChargePersons(const ChargePersonList& list) { return kv::names::SaveMaster(kMaster, ChargePersonCache, list); }
