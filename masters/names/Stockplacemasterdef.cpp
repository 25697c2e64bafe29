#include "Stockplacemasterdef.h"

#include "NameMasterTableImpl.h"

NameMasterList StockPlaceCache;

namespace {
constexpr kv::names::MasterTable kMaster{u"保管場所マスタ", u"保管場所"};
}

bool LoadStockPlaces(NameMasterList& list) { return kv::names::LoadMaster(kMaster, StockPlaceCache, list); }

bool SaveStockPlaces(const NameMasterList& list) { return kv::names::SaveMaster(kMaster, StockPlaceCache, list); }
