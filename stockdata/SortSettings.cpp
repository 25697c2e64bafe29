/*
 * Loads and saves list sort orders as name and direction pairs in a project's settings section.
 * Two pairs of helpers do the work: LoadKeySet and SaveKeySet for three numbered keys with the
 * direction as text, LoadHeaderKey and SaveHeaderKey for one key with the direction as an integer.
 * The public functions add just the section and the value names. Loads reset the caller's key
 * before looking at the section, so an empty section leaves no old sort behind.
 */
#include "SortSettings.h"

#include <limits>
#include <stdexcept>

#include "ProjectSection.h"
#include "RegistrySettings.h"
#include "SettingsStore.h"

// The load and save functions work on the key passed to them and do not touch these globals;
// callers have to pass them in.
SortSetting StockSortKeys;
SortKey StockGridSortColumn;
SortSetting GoodsMasterSortKeys;
SortKey GoodsMasterSortColumn;
SortKey WarehousingShipmentSortColumn;
SortKey SummaryWarehousingShipmentSortColumn;
SortKey DeliveryShipmentSortColumn;

namespace {

// The format must take exactly one int: SORTFLD_%02d with position 2 gives SORTFLD_02.
QString ValueName(const char* format, int position) { return QString::asprintf(format, position); }

bool LoadKeySet(const QString& section, const char* nameFormat, const char* directionFormat,
                SortSetting& setting) {
  // Comes before the section check so that a false result still means cleared keys; it also sets
  // spare to 0, which the loop does not assign.
  SortSettingInit(setting);
  if (section.isEmpty()) return false;
  const KVRegItems reg;
  for (int i = 0; i < 3; ++i) {
    SortKey& key = setting.keys[i];
    key.columnName = reg.ReadString(section, ValueName(nameFormat, i), QString());
    key.direction =
        kv::ParseSortDirection(reg.ReadString(section, ValueName(directionFormat, i), QString()));
  }
  return true;
}

bool SaveKeySet(const QString& section, const char* nameFormat, const char* directionFormat,
                const SortSetting& setting) {
  if (section.isEmpty()) return false;
  kv::SettingsBatch batch;
  KVRegItems reg;
  for (int i = 0; i < 3; ++i) {
    const SortKey& key = setting.keys[i];
    reg.WriteString(section, ValueName(nameFormat, i), key.columnName);
    reg.WriteString(section, ValueName(directionFormat, i), QString::number(key.direction));
  }
  // Reached after all six values are written; an exception from a write leaves the function
  // without a Commit.
  batch.Commit();
  return true;
}

// The two value names of one header key, kept together so that load and save of a grid use the
// same spelling.
struct HeaderValues {
  const char* column;
  const char* direction;
};

constexpr HeaderValues kStockGrid{"GRID_SORTFLD", "GRID_SORTVCT"};
constexpr HeaderValues kGoodsMaster{"GOODSMASTER_SORTFLD", "GOODSMASTER_SORTVECT"};
constexpr HeaderValues kWarehousing{"WAREHOUSINGSHIPMENT_SORTFLD", "WAREHOUSINGSHIPMENT_SORTVECT"};
constexpr HeaderValues kSummary{"SUMMARY_WAREHOUSINGSHIPMENT_SORTFLD",
                                "SUMMARY_WAREHOUSINGSHIPMENT_SORTVECT"};
constexpr HeaderValues kDelivery{"DELIVERYSHIPMENT_SORTFLD", "DELIVERYSHIPMENT_SORTVECT"};

bool LoadHeaderKey(const QString& projectSymbol, const HeaderValues& values, SortKey& key) {
  const QString section = kv::ProjectKeyName(projectSymbol);
  // Name and direction are reset one by one instead of through SortKeyInit, which would also reset
  // spare.
  key.columnName.clear();
  key.direction = 0;
  if (section.isEmpty()) return false;
  const KVRegItems reg;
  key.columnName = reg.ReadString(section, QLatin1String(values.column), QString());
  key.direction = reg.ReadInteger(section, QLatin1String(values.direction), 0);
  return true;
}

bool SaveHeaderKey(const QString& projectSymbol, const HeaderValues& values, const SortKey& key) {
  const QString section = kv::ProjectKeyName(projectSymbol);
  if (section.isEmpty()) return false;
  kv::SettingsBatch batch;
  KVRegItems reg;
  reg.WriteString(section, QLatin1String(values.column), key.columnName);
  // Written as an integer because LoadHeaderKey reads it with ReadInteger; the three-key sets
  // store text instead.
  reg.WriteInteger(section, QLatin1String(values.direction), key.direction);
  batch.Commit();
  return true;
}

}  // namespace

bool SortKeyInit(SortKey& key) {
  key = SortKey();
  return true;
}

bool SortSettingInit(SortSetting& setting) {
  for (SortKey& key : setting.keys) SortKeyInit(key);
  return true;
}

// Both parts are needed: direction 1 with an empty name, or a name with direction 0, counts as no
// sort.
bool SortKeyIsSet(const SortKey& key) { return key.direction != 0 && !key.columnName.isEmpty(); }

bool LoadStockSortKeys(const QString& projectSymbol, SortSetting& setting) {
  return LoadKeySet(kv::ProjectKeyName(projectSymbol), "SORTFLD_%02d", "SORTVCT_%02d", setting);
}

bool SaveStockSortKeys(const QString& projectSymbol, const SortSetting& setting) {
  return SaveKeySet(kv::ProjectKeyName(projectSymbol), "SORTFLD_%02d", "SORTVCT_%02d", setting);
}

// The section is looked up at the time of the call, so a load and a save on either side of a
// project change address different sections.
bool LoadGoodsMasterSortKeys(SortSetting& setting) {
  return LoadKeySet(kv::CurrentProjectKeyName(), "SORT_GMASTER_%02d", "SORTVCT_GMASTER_%02d",
                    setting);
}

bool SaveGoodsMasterSortKeys(const SortSetting& setting) {
  return SaveKeySet(kv::CurrentProjectKeyName(), "SORT_GMASTER_%02d", "SORTVCT_GMASTER_%02d",
                    setting);
}

bool LoadStockGridSortColumn(const QString& projectSymbol, SortKey& key) {
  return LoadHeaderKey(projectSymbol, kStockGrid, key);
}

bool SaveStockGridSortColumn(const QString& projectSymbol, const SortKey& key) {
  return SaveHeaderKey(projectSymbol, kStockGrid, key);
}

SortKey GoodsMasterHeaderSort;

bool LoadGoodsMasterSortColumn(const QString& projectSymbol, SortKey& key) {
  return LoadHeaderKey(projectSymbol, kGoodsMaster, key);
}

bool LoadWarehousingShipmentSortColumn(const QString& projectSymbol, SortKey& key) {
  return LoadHeaderKey(projectSymbol, kWarehousing, key);
}

bool SaveWarehousingShipmentSortColumn(const QString& projectSymbol, const SortKey& key) {
  return SaveHeaderKey(projectSymbol, kWarehousing, key);
}

bool LoadSummaryWarehousingShipmentSortColumn(const QString& projectSymbol, SortKey& key) {
  return LoadHeaderKey(projectSymbol, kSummary, key);
}

bool SaveSummaryWarehousingShipmentSortColumn(const QString& projectSymbol, const SortKey& key) {
  return SaveHeaderKey(projectSymbol, kSummary, key);
}

bool LoadDeliveryShipmentSortColumn(const QString& projectSymbol, SortKey& key) {
  return LoadHeaderKey(projectSymbol, kDelivery, key);
}

bool SaveDeliveryShipmentSortColumn(const QString& projectSymbol, const SortKey& key) {
  return SaveHeaderKey(projectSymbol, kDelivery, key);
}

namespace kv {

// Reading stops at the first character that is not a digit: " -1x" gives -1, "+1" gives 1, and
// "x1" gives 0.
std::int32_t ParseSortDirection(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  while (i < n && blank(text[i])) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
    value = value * 10 + (text[i].unicode() - u'0');
    // Held at 2147483648, one past the largest value, so that a long digit string cannot overflow
    // the 64-bit sum and the negated value still reaches the lowest 32-bit number. "99999999999"
    // ends as 2147483647, "-99999999999" as -2147483648.
    if (value > kMax + 1) value = kMax + 1;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

}  // namespace kv

SortKey& kv::SortSettingKey(SortSetting& setting, int index) {
  // Tested while index is still signed; the cast below would turn -1 into a huge position. The
  // reference returned points into setting, so changes through it alter the setting itself.
  if (index < 0 || index >= static_cast<int>(setting.keys.size())) throw std::out_of_range("Invalid index");
  return setting.keys[static_cast<std::size_t>(index)];
}
