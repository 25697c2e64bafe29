#pragma once

// How the lists were last sorted, kept per project in the project's section
// below "Items" of the settings file.
//
// Two shapes: a set of three keys chosen in a sort dialog (the stock list
// and the goods master), and the single key a grid sets when the user clicks
// a column header. The value names and their spellings ("SORTVCT" against
// "SORTVECT") are part of the stored format.
//
// The `projectSymbol` arguments take the project's symbol (CurrentProject's
// Symbol); the routines find its section themselves. With an empty symbol
// nothing is read (the keys are cleared) and nothing is written (false). A
// settings file that cannot be read or written raises SettingsError.
//
// The column names read here are stored text from the settings file: a user
// of them that puts one into SQL checks it against the list's column keys
// first.

#include <QString>
#include <array>
#include <cstdint>

#include "RecordDeclarations.h"

struct SortKey {
  // 0 none, 1 ascending, -1 descending (every other value counts as
  // descending).
  std::int32_t direction = 0;
  // The key of a list column (an ItemDef key), or empty.
  QString columnName;
  // Not stored; 0 after every initialisation and three-key load.
  std::int32_t spare = 0;

  bool operator==(const SortKey&) const = default;
};

// Three keys in priority order.
struct SortSetting {
  std::array<SortKey, 3> keys;

  bool operator==(const SortSetting&) const = default;
};

// Direction 0, empty name, spare 0; true.
bool SortKeyInit(SortKey& key);
// Every key as by SortKeyInit; true.
bool SortSettingInit(SortSetting& setting);
// Direction not 0 and a column name.
bool SortKeyIsSet(const SortKey& key);

// The stock list's three keys: "SORTFLD_%02d" / "SORTVCT_%02d" (direction as
// text "%d"), 00 .. 02.
bool LoadStockSortKeys(const QString& projectSymbol, SortSetting& setting);
bool SaveStockSortKeys(const QString& projectSymbol, const SortSetting& setting);

// The goods master's three keys, in the project in use: "SORT_GMASTER_%02d" /
// "SORTVCT_GMASTER_%02d".
bool LoadGoodsMasterSortKeys(SortSetting& setting);
bool SaveGoodsMasterSortKeys(const SortSetting& setting);

// Header keys: the column name as text, the direction as an integer. A load
// leaves `spare` as it was.
// Stock grid: "GRID_SORTFLD" / "GRID_SORTVCT".
bool LoadStockGridSortColumn(const QString& projectSymbol, SortKey& key);
bool SaveStockGridSortColumn(const QString& projectSymbol, const SortKey& key);
// Goods-master grid: "GOODSMASTER_SORTFLD" / "GOODSMASTER_SORTVECT".
bool LoadGoodsMasterSortColumn(const QString& projectSymbol, SortKey& key);
// The goods-master grid's header sort of the running program: none at
// start, read by LoadGoodsMasterSortColumn when a project database is
// opened, changed by header clicks and never written back.
extern SortKey GoodsMasterHeaderSort;
// In/out list of the receiving window: "WAREHOUSINGSHIPMENT_SORTFLD" /
// "WAREHOUSINGSHIPMENT_SORTVECT".
bool LoadWarehousingShipmentSortColumn(const QString& projectSymbol, SortKey& key);
bool SaveWarehousingShipmentSortColumn(const QString& projectSymbol, const SortKey& key);
// In/out list of the summary window: "SUMMARY_WAREHOUSINGSHIPMENT_SORTFLD" /
// "SUMMARY_WAREHOUSINGSHIPMENT_SORTVECT".
bool LoadSummaryWarehousingShipmentSortColumn(const QString& projectSymbol, SortKey& key);
bool SaveSummaryWarehousingShipmentSortColumn(const QString& projectSymbol, const SortKey& key);
// In/out lists of the shipping-type windows: "DELIVERYSHIPMENT_SORTFLD" /
// "DELIVERYSHIPMENT_SORTVECT".
bool LoadDeliveryShipmentSortColumn(const QString& projectSymbol, SortKey& key);
bool SaveDeliveryShipmentSortColumn(const QString& projectSymbol, const SortKey& key);

// The program's sort settings; empty keys at start.
extern SortSetting StockSortKeys;
extern SortKey StockGridSortColumn;
extern SortSetting GoodsMasterSortKeys;
extern SortKey GoodsMasterSortColumn;
extern SortKey WarehousingShipmentSortColumn;
extern SortKey SummaryWarehousingShipmentSortColumn;
extern SortKey DeliveryShipmentSortColumn;

namespace kv {

// A stored direction text read as a signed decimal from its start: blanks
// skipped, an optional sign, the digits that follow; 0 when there are none.
// Values beyond the 32-bit range are held at its ends.
std::int32_t ParseSortDirection(const QString& text);

}  // namespace kv

namespace kv {

// Key `index` (0 to 2) of the setting; any other index raises
// std::out_of_range with "Invalid index".
SortKey& SortSettingKey(SortSetting& setting, int index);

}  // namespace kv
