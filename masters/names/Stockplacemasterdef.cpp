/*
 * Serves the storage places from memory once loaded; an empty master is read from its table again
 * each time.
 */
#include "Stockplacemasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList StockPlaceCache;

namespace {
constexpr kv::SmallMaster kMaster = kv::SmallMaster::StockPlace;
}

bool LoadStockPlaces(NameMasterList& list) { return kv::names::LoadMaster(kMaster, StockPlaceCache, list); }

bool SaveStockPlaces(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, StockPlaceCache, list); }
