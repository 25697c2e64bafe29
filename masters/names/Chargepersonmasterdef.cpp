/*
 * Passes its own read and rewrite functions to the shared cached load and save, as entries carry
 * KEYSTR.
 */
#include "Chargepersonmasterdef.h"

#include "NameMasterTableImpl.h"

ChargePersonList ChargePersonCache;

bool LoadChargePersons(ChargePersonList& list) { return kv::names::LoadMaster(ChargePersonCache, list, kv::ReadChargePersonMaster); }

bool SaveChargePersons(const ChargePersonList& list) { return kv::names::SaveMaster(ChargePersonCache, list, kv::RewriteChargePersonMaster); }
