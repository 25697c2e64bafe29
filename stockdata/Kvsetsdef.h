#pragma once

// The column tables of the three lists (stock list, in/out list of one item,
// goods master): one ItemDef per column, the built-in definitions, the live
// tables the grids, searches, sorts, exports and prints read, and their
// display-setting tables in the project database.
//
// A column's key is also the name of the database column that holds its
// value, so the built-in tables double as the program's list of column names.
//
// Live tables always hold exactly 40, 28 and 21 entries in id order (entry i
// has id i) once loaded; the display order lives only in `order`. After a
// load they are normalized: orders 1..N (the goods master keeps its stored
// 0-based orders), grid columns consecutive over the shown columns in display
// order, -1 for hidden ones. User-interface thread only.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// Kind of the values of a column.
enum ItemKind : std::int32_t {
  ikText = 1,
  ikNumber = 3,  // right-aligned, compared as numbers
  ikDate = 7,    // "yyyy/mm/dd", compared as text
  ikPhoto = 8,   // the stock grid draws the item's picture
};

struct ItemDef {
  std::int32_t id = 0;     // position in its built-in table, from 0
  std::int32_t order = 0;  // display order (1-based; goods master 0-based)
  bool shown = false;
  std::int32_t gridColumn = 0;  // column in the grid; -1 when hidden
  QString key;                  // column key and database column name
  QString displayName;          // header caption
  std::int32_t kind = 0;        // ItemKind
  std::int32_t width = 0;       // pixels
  std::int32_t defaultWidth = 0;

  bool operator==(const ItemDef&) const = default;
};

// Whether the column of key `key` holds codes that identify something: an
// item (品番, 商品ID) or a party (郵便番号, 電話番号, FAX番号). Grids and
// prints fit such a cell as a code, never as a figure.
bool IsCodeColumnKey(const QString& key);

// A definition from its values; defaultWidth equals width.
ItemDef ItemDefInit(std::int32_t id, std::int32_t order, bool shown, std::int32_t gridColumn,
                    const QString& key, const QString& displayName, std::int32_t kind,
                    std::int32_t width);
// Numbers 0, not shown, both texts empty.
void ItemDefClear(ItemDef& item);
// Clears the destination, copies every field into it and returns it.
ItemDef& ItemDefCopy(ItemDef& dest, const ItemDef& src);
ItemDef& ItemDefCopy2(ItemDef& dest, const ItemDef& src);
ItemDef& ItemDefCopy3(ItemDef& dest, const ItemDef& src);

inline constexpr int kStockListItemCount = 40;
inline constexpr int kShipmentListItemCount = 28;
inline constexpr int kGoodsMasterListItemCount = 21;

// Built-in definitions: display name = key, default width = width, entry i
// has id i. Never change.
extern const std::array<ItemDef, kStockListItemCount> StockListItemDefaults;
extern const std::array<ItemDef, kShipmentListItemCount> ShipmentListItemDefaults;
extern const std::array<ItemDef, kGoodsMasterListItemCount> GoodsMasterListItemDefaults;

// The live tables: empty until the first load.
extern std::vector<ItemDef> StockListItems;
extern std::vector<ItemDef> ShipmentListItems;
extern std::vector<ItemDef> GoodsMasterListItems;

// Rebuild the live table from the built-in definitions and, unless
// builtInOnly, from its display-setting table (表示設定, 出庫表示設定,
// 商品マスタ表示設定), then normalize. Returns the normalizer's result, or -1
// when the table cannot be read; the live table then holds the built-in
// definitions, not normalized. Rows are matched on 項目 exactly; rows of
// unknown keys are ignored, of two rows with one key the later wins; a
// display name is cut to 127 characters.
int LoadStockListItems(bool builtInOnly);
int LoadShipmentListItems(bool builtInOnly);
int LoadGoodsMasterListItems(bool builtInOnly);

// Orders 1..N sorted by (order, id), grid columns from 1 over the shown
// columns. Returns the shown count + 1 (the grid's fixed column 0).
int NormalizeStockListItems();
int NormalizeShipmentListItems();
// Grid columns from 0 over the shown columns in (order, id) sequence; the
// orders stay as stored. Returns the shown count.
int NormalizeGoodsMasterListItems();

// Replace the rows of the display-setting table with the live table, in one
// transaction. False, with the table as it was, when any statement fails.
bool SaveStockListItems();
bool SaveShipmentListItems();
bool SaveGoodsMasterListItems();

// Bring the display-setting table back to its install-time rows (the goods
// master's is empty), in one transaction; the live table is not touched.
// False, with the table as it was, when any statement fails.
bool ResetStockListItems();
bool ResetShipmentListItems();
bool ResetGoodsMasterListItems();

// The picture row height of the project settings when a shown stock column
// holds pictures, else the normal row height.
int StockListRowHeight();
