/*
 * Holds the column settings of three lists and moves them between the built-in definitions, the
 * live vectors and the settings tables. A load copies the built-in definitions into a live vector,
 * lays the stored rows over them by key and then normalizes orders and grid columns. A save turns
 * the live vector into INSERT statements, and a reset does the same from the built-in definitions;
 * both replace the table's rows in one transaction. The live vectors are global, so a load has to
 * come before a save: saving an empty vector leaves an empty table.
 */
#include "Kvsetsdef.h"

#include <algorithm>
#include <numeric>

#include "ProjectSettings.h"
#include "SqlQuote.h"
#include "TSLtabCL.h"
#include "WriteBegin.h"
#include "yxDAODataBase.h"

namespace {

// One row of a built-in table. Its position becomes the column's id, so inserting a row shifts the
// ids after it, including those that ResetStockListItems names in its switch.
struct BuiltInColumn {
  const char* key;
  std::int32_t kind;
  std::int32_t width;
  bool shown;
};

// N is deduced from the table, so ids run from 0 to N - 1. With firstOrder 1 the entry of id 3
// gets order 4, with firstOrder 0 it gets order 3. The grid column 0 given here only holds the
// place until a normalizer runs.
template <std::size_t N>
std::array<ItemDef, N> BuildDefaults(const BuiltInColumn (&columns)[N], int firstOrder) {
  std::array<ItemDef, N> items;
  for (std::size_t i = 0; i < N; ++i) {
    const int id = static_cast<int>(i);
    const QString key = QString::fromUtf8(columns[i].key);
    items[i] = ItemDefInit(id, id + firstOrder, columns[i].shown, 0, key, key, columns[i].kind,
                           columns[i].width);
  }
  return items;
}

// The columns of the three lists with their default widths. A figure
// column is wide enough for ordinary shop figures in the grids' 12-pixel
// font: a quantity up to -999,999 (50 px) and an amount up to -999,999,999
// (70 px) are drawn whole at 70 % of the font or more; larger values show
// "#" until the user widens the column.
constexpr BuiltInColumn kStockColumns[] = {
    {"通し番号", ikNumber, 55, false}, {"棚卸", ikNumber, 22, false},
    {"品番", ikText, 85, true},        {"商品ID", ikText, 85, true},
    {"保管場所", ikText, 64, false},   {"仕入先", ikText, 100, true},
    {"担当者", ikText, 64, false},     {"商品名", ikText, 128, true},
    {"商品説明", ikText, 64, false},   {"URL", ikText, 64, false},
    {"備考", ikText, 64, false},       {"仕入個数", ikNumber, 64, false},
    {"発注点", ikNumber, 64, false},   {"発注量", ikNumber, 64, false},
    {"在庫数", ikNumber, 55, true},    {"単位", ikText, 30, true},
    {"出庫数", ikNumber, 50, false},   {"仕入", ikNumber, 70, true},
    {"仕入税", ikNumber, 70, true},    {"経費１", ikNumber, 70, true},
    {"経費２", ikNumber, 70, true},    {"原価", ikNumber, 70, true},
    {"在庫金額", ikNumber, 70, true},  {"予定価格", ikNumber, 70, true},
    {"仕入日", ikDate, 70, true},      {"初回仕入日", ikDate, 70, true},
    {"販売価格", ikNumber, 70, true},  {"手数料", ikNumber, 70, false},
    {"振込金額", ikNumber, 70, false}, {"出庫経費", ikNumber, 70, false},
    {"粗利", ikNumber, 70, true},      {"出庫金額", ikNumber, 70, true},
    {"利益率(%)", ikNumber, 55, true}, {"追加１", ikText, 64, false},
    {"追加２", ikText, 64, false},     {"追加３", ikText, 64, false},
    {"追加４", ikText, 64, false},     {"写真１", ikPhoto, 70, false},
    {"写真２", ikPhoto, 70, false},    {"写真３", ikPhoto, 70, false},
};

constexpr BuiltInColumn kShipmentColumns[] = {
    {"通し番号", ikNumber, 55, false}, {"種別", ikText, 45, true},
    {"仕入先", ikText, 100, true},     {"出庫先", ikText, 120, true},
    {"担当者", ikText, 120, true},     {"出庫先詳細", ikText, 120, false},
    {"出庫数", ikNumber, 50, true},    {"入庫数", ikNumber, 50, true},
    {"在庫数", ikNumber, 50, true},    {"原価", ikNumber, 70, true},
    {"入庫金額", ikNumber, 70, true},  {"出庫金額", ikNumber, 70, true},
    {"販売価格", ikNumber, 70, true},  {"手数料", ikNumber, 70, true},
    {"振込金額", ikNumber, 70, true},  {"出庫経費", ikNumber, 70, true},
    {"仕入日", ikText, 65, true},      {"販売日", ikText, 65, true},
    {"粗利", ikNumber, 70, true},      {"郵便番号", ikText, 55, false},
    {"住所", ikText, 100, false},      {"住所２", ikText, 100, false},
    {"電話番号", ikText, 100, false},  {"FAX番号", ikText, 100, false},
    {"メール", ikText, 100, false},    {"備考", ikText, 100, false},
    {"追加１", ikText, 64, false},     {"追加２", ikText, 64, false},
};

constexpr BuiltInColumn kGoodsMasterColumns[] = {
    {"商品ID", ikText, 85, true},    {"商品名", ikText, 128, true},
    {"商品説明", ikText, 128, true}, {"URL", ikText, 64, true},
    {"備考", ikText, 64, true},      {"仕入", ikNumber, 70, true},
    {"仕入税", ikNumber, 70, true},  {"予定価格", ikNumber, 70, true},
    {"経費１", ikNumber, 70, true},  {"経費２", ikNumber, 70, true},
    {"追加１", ikText, 64, true},    {"追加２", ikText, 64, true},
    {"追加３", ikText, 64, true},    {"追加４", ikText, 64, true},
    {"保管場所", ikText, 64, true},  {"仕入先", ikText, 64, true},
    {"担当者", ikText, 64, true},    {"単位", ikText, 30, true},
    {"写真１", ikPhoto, 70, true},   {"写真２", ikPhoto, 70, true},
    {"写真３", ikPhoto, 70, true},
};

// A row added to or taken from a table without changing its count in the header stops the build
// here.
static_assert(std::size(kStockColumns) == kStockListItemCount);
static_assert(std::size(kShipmentColumns) == kShipmentListItemCount);
static_assert(std::size(kGoodsMasterColumns) == kGoodsMasterListItemCount);

const QString kStockTable = QStringLiteral("表示設定");
const QString kShipmentTable = QStringLiteral("出庫表示設定");
const QString kGoodsMasterTable = QStringLiteral("商品マスタ表示設定");

// The three settings tables share these five columns. InstallInsert writes its values without
// naming columns, so the tables must have them in this order.
const QString kColKey = QStringLiteral("項目");
const QString kColName = QStringLiteral("表示名称");
const QString kColShown = QStringLiteral("表示");
const QString kColOrder = QStringLiteral("表示順位");
const QString kColWidth = QStringLiteral("表示幅");

// The longest display name a column keeps.
constexpr int kDisplayNameLimit = 127;

// The limit counts UTF-16 units, not characters. A name of 200 units is cut to 127, or to 126 when
// unit 127 is the first half of a pair.
QString CutDisplayName(QString name) {
  if (name.size() <= kDisplayNameLimit) return name;
  int cut = kDisplayNameLimit;
  // Never keep half of a surrogate pair.
  if (name.at(cut - 1).isHighSurrogate()) --cut;
  name.truncate(cut);
  return name;
}

// Replaces the whole vector, so nothing from an earlier load survives in columns the settings
// table has no row for.
template <std::size_t N>
void FillFromDefaults(std::vector<ItemDef>& items, const std::array<ItemDef, N>& defaults) {
  items.assign(defaults.begin(), defaults.end());
}

// Ids of the entries in (order, id) sequence.
std::vector<int> DisplaySequence(const std::vector<ItemDef>& items) {
  // The ids start in ascending order and the sort is stable, which is what puts equal orders in id
  // sequence: orders 3, 1, 1 give the ids 1, 2, 0. The ids also serve as indexes, so entry i must
  // have id i.
  std::vector<int> ids(items.size());
  std::iota(ids.begin(), ids.end(), 0);
  std::stable_sort(ids.begin(), ids.end(),
                   [&](int a, int b) { return items[a].order < items[b].order; });
  return ids;
}

// The sequence is worked out in full before any order is rewritten. For example, orders 5, 2, 2
// with entry 1 hidden give the sequence 1, 2, 0: the orders become 3, 1, 2, the grid columns 2,
// -1, 1, and the result is 3. A hidden column takes an order but no grid column.
int NormalizeOneBased(std::vector<ItemDef>& items) {
  int gridColumn = 0;
  int order = 0;
  for (const int id : DisplaySequence(items)) {
    ItemDef& item = items[id];
    item.order = ++order;
    item.gridColumn = item.shown ? ++gridColumn : -1;
  }
  return gridColumn + 1;
}

// Reads the display-setting rows into the live table (which holds the
// built-in definitions) and closes the gaps among the orders 1 .. N + 4.
// False when the table cannot be read.
bool ApplyDisplaySettings(std::vector<ItemDef>& items, const QString& table) {
  TSLtabCL rows;
  if (!rows.LoadTableW(kv::TheDatabase(), table)) return false;
  const int rowCount = rows.GetRowCount();
  // Table rows count from 1, so the last row is rowCount itself.
  for (int r = 1; r <= rowCount; ++r) {
    const QString key = QString::fromStdString(rows.GetCellByNameW(r, kColKey));
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const ItemDef& item) { return item.key == key; });
    if (found == items.end()) continue;
    const std::int32_t shown = rows.GetIntByNameW(r, kColShown);
    const std::int32_t order = rows.GetIntByNameW(r, kColOrder);
    const std::int32_t width = rows.GetIntByNameW(r, kColWidth);
    found->displayName = CutDisplayName(QString::fromStdString(rows.GetCellByNameW(r, kColName)));
    // An unset cell hides the column here and gives order 0 or width 0 below, so the unset marker
    // does not get into the live table. The defaultWidth field keeps the built-in width whatever
    // was stored.
    found->shown = !kv::IsUnsetInt(shown) && shown != 0;
    found->order = kv::IsUnsetInt(order) ? 0 : order;
    found->width = kv::IsUnsetInt(width) ? 0 : width;
  }

  // The orders 1 .. N + 4 in turn, id order among equal ones, become 1, 2,
  // 3 ...; an order of 0 or below, or above N + 4, stays as read.
  const int limit = static_cast<int>(items.size()) + 4;
  // With 21 entries the limit is 25, so the orders 0, 3, 3, 25, 30 become 0, 1, 2, 3, 30. For the
  // goods master this is the only renumbering, because its normalizer leaves the orders alone; the
  // other two lists are numbered again from 1 afterwards.
  std::vector<int> sequence;
  for (int v = 1; v <= limit; ++v)
    for (const ItemDef& item : items)
      if (item.order == v) sequence.push_back(item.id);
  int next = 0;
  for (const int id : sequence) items[id].order = ++next;
  return true;
}

// The normalizer is passed in because the goods master counts its grid columns differently from
// the other two lists. A normalizer returns 0 or more, so -1 can only mean that the settings could
// not be read.
template <std::size_t N>
int LoadListItems(std::vector<ItemDef>& items, const std::array<ItemDef, N>& defaults,
                  const QString& table, bool builtInOnly, int (*normalize)()) {
  FillFromDefaults(items, defaults);
  if (!builtInOnly && !ApplyDisplaySettings(items, table)) return -1;
  return normalize();
}

// Runs the statements of a rewrite in one transaction; on the first that
// fails everything is rolled back. The DELETE may find no row; only its
// refusal counts as a failure.
bool RewriteTable(const QString& table, const std::vector<QString>& inserts) {
  // An empty list of inserts is valid and just empties the table; the goods master's reset relies
  // on this.
  yxDAODataBase& db = kv::TheDatabase();
  if (!kv::BeginWrite(db)) return false;
  bool ok = db.ExecuteAccepted(QStringLiteral("DELETE FROM %1").arg(table));
  // Testing ok in the loop condition skips the inserts after a refused DELETE and stops at the
  // first insert that fails.
  for (std::size_t i = 0; ok && i < inserts.size(); ++i) ok = db.Execute(inserts[i]);
  if (!ok) {
    db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

// Every statement is built before the transaction begins, so a failure while building returns with
// the database untouched. The single row is reused for each column; that works because all five
// cells are overwritten on every pass.
bool SaveListItems(const std::vector<ItemDef>& items, const QString& table) {
  yxDAODataBase& db = kv::TheDatabase();
  TSLtabCL row;
  row.SetColumnName(1, kColKey);
  row.SetColumnName(2, kColName);
  row.SetColumnName(3, kColShown);
  row.SetColumnName(4, kColOrder);
  row.SetColumnName(5, kColWidth);
  std::vector<QString> inserts;
  for (const ItemDef& item : items) {
    QString sql;
    if (!row.SetCellByNameW(1, kColKey, item.key) ||
        !row.SetCellByNameW(1, kColName, item.displayName) ||
        !row.SetIntByNameW(1, kColShown, item.shown ? 1 : 0) ||
        !row.SetIntByNameW(1, kColOrder, item.order) ||
        !row.SetIntByNameW(1, kColWidth, item.width) || !row.BuildInsertSqlW(db, 1, table, sql))
      return false;
    inserts.push_back(sql);
  }
  return RewriteTable(table, inserts);
}

// The install row of a column: its key as display name.
QString InstallInsert(const QString& table, const ItemDef& item, bool shown, int order) {
  // One call of arg fills all markers in a single pass, so a percent sign inside a key, as in
  // 利益率(%), cannot be mistaken for a marker.
  return QStringLiteral("INSERT INTO %1 VALUES(%2,%3,%4,%5,%6)")
      .arg(table, kv::SqlQuote(item.key), kv::SqlQuote(item.key), QString::number(shown ? 1 : 0),
           QString::number(order), QString::number(item.width));
}

}  // namespace

// These arrays are filled at run time during static initialization, so a static initializer in
// another source file must not depend on them.
const std::array<ItemDef, kStockListItemCount> StockListItemDefaults =
    BuildDefaults(kStockColumns, 1);
const std::array<ItemDef, kShipmentListItemCount> ShipmentListItemDefaults =
    BuildDefaults(kShipmentColumns, 1);
// Orders start at 0 here, in step with the grid columns, which also start at 0 for this list.
const std::array<ItemDef, kGoodsMasterListItemCount> GoodsMasterListItemDefaults =
    BuildDefaults(kGoodsMasterColumns, 0);

std::vector<ItemDef> StockListItems;
std::vector<ItemDef> ShipmentListItems;
std::vector<ItemDef> GoodsMasterListItems;

// The comparison is exact and case-sensitive, so a key has to be spelled as in the built-in
// tables.
bool IsCodeColumnKey(const QString& key) {
  for (const char16_t* code : {u"品番", u"商品ID", u"郵便番号", u"電話番号", u"FAX番号"})
    if (key == QStringView(code)) return true;
  return false;
}

// The width is stored twice so that the built-in value stays at hand after a load overwrites
// width.
ItemDef ItemDefInit(std::int32_t id, std::int32_t order, bool shown, std::int32_t gridColumn,
                    const QString& key, const QString& displayName, std::int32_t kind,
                    std::int32_t width) {
  ItemDef item;
  item.id = id;
  item.order = order;
  item.shown = shown;
  item.gridColumn = gridColumn;
  item.key = key;
  item.displayName = displayName;
  item.kind = kind;
  item.width = width;
  item.defaultWidth = width;
  return item;
}

void ItemDefClear(ItemDef& item) { item = ItemDef(); }

// Plain assignment replaces every field, so the destination needs no clearing first, and copying
// an entry onto itself changes nothing.
ItemDef& ItemDefCopy(ItemDef& dest, const ItemDef& src) {
  dest = src;
  return dest;
}

ItemDef& ItemDefCopy2(ItemDef& dest, const ItemDef& src) { return ItemDefCopy(dest, src); }
ItemDef& ItemDefCopy3(ItemDef& dest, const ItemDef& src) { return ItemDefCopy(dest, src); }

int LoadStockListItems(bool builtInOnly) {
  return LoadListItems(StockListItems, StockListItemDefaults, kStockTable, builtInOnly,
                       &NormalizeStockListItems);
}

int LoadShipmentListItems(bool builtInOnly) {
  return LoadListItems(ShipmentListItems, ShipmentListItemDefaults, kShipmentTable, builtInOnly,
                       &NormalizeShipmentListItems);
}

int LoadGoodsMasterListItems(bool builtInOnly) {
  return LoadListItems(GoodsMasterListItems, GoodsMasterListItemDefaults, kGoodsMasterTable,
                       builtInOnly, &NormalizeGoodsMasterListItems);
}

int NormalizeStockListItems() { return NormalizeOneBased(StockListItems); }

int NormalizeShipmentListItems() { return NormalizeOneBased(ShipmentListItems); }

int NormalizeGoodsMasterListItems() {
  // Every entry gets its grid column in (order, id) sequence, so orders
  // written by other means (gaps, repeats) still give consecutive columns.
  int shown = 0;
  // Hidden columns use up no number: shown, hidden, shown gives 0, -1, 1 and returns 2.
  for (const int id : DisplaySequence(GoodsMasterListItems)) {
    ItemDef& item = GoodsMasterListItems[id];
    item.gridColumn = item.shown ? shown++ : -1;
  }
  return shown;
}

bool SaveStockListItems() { return SaveListItems(StockListItems, kStockTable); }

bool SaveShipmentListItems() { return SaveListItems(ShipmentListItems, kShipmentTable); }

bool SaveGoodsMasterListItems() { return SaveListItems(GoodsMasterListItems, kGoodsMasterTable); }

bool ResetStockListItems() {
  // At install the serial number is shown and the picture columns stand
  // between the extra columns.
  std::vector<QString> inserts;
  for (const ItemDef& item : StockListItemDefaults) {
    bool shown = item.shown;
    int order = item.order;
    // The built-in order is id + 1, which puts the pictures last, at 38 to 40. The five cases from
    // 35 on rearrange the orders 36 to 40 among themselves, giving 写真１, 追加３, 写真２, 追加４, 写真３. Each
    // order must still be used exactly once if a case is changed.
    switch (item.id) {
      case 0:
        shown = true;
        break;  // 通し番号
      case 35:
        order = 37;
        break;  // 追加３
      case 36:
        order = 39;
        break;  // 追加４
      case 37:
        order = 36;
        break;  // 写真１
      case 38:
        order = 38;
        break;  // 写真２
      case 39:
        order = 40;
        break;  // 写真３
      default:
        break;
    }
    inserts.push_back(InstallInsert(kStockTable, item, shown, order));
  }
  return RewriteTable(kStockTable, inserts);
}

// As in the stock list, the serial number (id 0) is hidden in the built-in definitions but shown
// at install; the orders stay as built in.
bool ResetShipmentListItems() {
  std::vector<QString> inserts;
  for (const ItemDef& item : ShipmentListItemDefaults)
    inserts.push_back(InstallInsert(kShipmentTable, item, item.shown || item.id == 0, item.order));
  return RewriteTable(kShipmentTable, inserts);
}

// With no rows to lay over them, the next load yields the built-in definitions.
bool ResetGoodsMasterListItems() { return RewriteTable(kGoodsMasterTable, {}); }

// Shown stock columns count from 1 once normalized, so a grid column above 0 means shown. Before
// the first load the vector is empty and the normal height results.
int StockListRowHeight() {
  const bool photo =
      std::any_of(StockListItems.begin(), StockListItems.end(),
                  [](const ItemDef& item) { return item.gridColumn > 0 && item.kind == ikPhoto; });
  return photo ? ColorSettings.STOCKGRID_PHOTO_ROW_HEIGHT : ColorSettings.STOCKGRID_ROW_HEIGHT;
}
