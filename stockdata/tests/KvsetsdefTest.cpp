// The column tables of the three lists and their display-setting tables.
#include <optional>
#include <string>
#include <vector>

#include "Kvsetsdef.h"
#include "ProjectSettings.h"
#include "StockDbFixture.h"

namespace {

using stocktest::ProjectDbTest;

// One row of a display-setting table; a missing number is stored as NULL.
struct Row {
  const char* key;
  // Left empty, it is written as NULL, which the loader reads as hidden: 品番 with an empty flag
  // brings the stock result down from 20 to 19.
  std::optional<int> shown;
  std::optional<int> order;
  // Rows that give no width carry 64, so a test about widths has to set its own.
  std::optional<int> width = 64;
  const char* name = "名称";
};

struct Expect {
  const char* key;
  int order;
  // -1 stands for a hidden column. A shown one counts from 1 in the stock and in/out lists and
  // from 0 in the goods-master list.
  int gridColumn;
};

enum class List { Stock, Shipment, GoodsMaster };

QString TableOf(List list) {
  switch (list) {
    case List::Stock:
      return QStringLiteral("表示設定");
    case List::Shipment:
      return QStringLiteral("出庫表示設定");
    case List::GoodsMaster:
      return QStringLiteral("商品マスタ表示設定");
  }
  return {};
}

int Load(List list, bool builtInOnly = false) {
  switch (list) {
    case List::Stock:
      return LoadStockListItems(builtInOnly);
    case List::Shipment:
      return LoadShipmentListItems(builtInOnly);
    case List::GoodsMaster:
      return LoadGoodsMasterListItems(builtInOnly);
  }
  // Differs from the -1 that a load returns for a missing table, so the two cannot be confused in
  // a failing test.
  return -2;
}

// Hands out the live global table itself, not a copy: the tests change columns through this
// reference and the save functions then write those changes.
std::vector<ItemDef>& Items(List list) {
  switch (list) {
    case List::Stock:
      return StockListItems;
    case List::Shipment:
      return ShipmentListItems;
    case List::GoodsMaster:
      break;
  }
  return GoodsMasterListItems;
}

// The key must match exactly, case and blanks included. An unknown key records a failure but does
// not stop the test; the caller gets a default item to go on reading. The reference points into
// the live table, so a later load can change what it shows.
const ItemDef& Find(List list, const char* key) {
  for (const ItemDef& item : Items(list))
    if (item.key == QString::fromUtf8(key)) return item;
  ADD_FAILURE() << "no column " << key;
  static const ItemDef none;
  return none;
}

// The text goes into the SQL without quotes, so that NULL is the SQL null and not a four-letter
// string.
QString Num(const std::optional<int>& v) {
  return v ? QString::number(*v) : QStringLiteral("NULL");
}

class ColumnTableTest : public ProjectDbTest {
 protected:
  // The values go in by position: key, name, shown, order, width. A test that creates its own
  // table must declare its columns in that sequence. A failed ASSERT here leaves this helper only;
  // the calling test runs on.
  void Insert(List list, const Row& r) {
    const QString sql =
        QStringLiteral("INSERT INTO %1 VALUES(%2,%3,%4,%5,%6)")
            .arg(TableOf(list), kv::SqlQuote(QString::fromUtf8(r.key)),
                 kv::SqlQuote(QString::fromUtf8(r.name)), Num(r.shown), Num(r.order), Num(r.width));
    ASSERT_TRUE(db().Execute(sql)) << sql.toStdString();
  }

  // Every column of the list in one order, each shown or hidden.
  void InsertAll(List list, bool shown) {
    std::vector<ItemDef> defaults;
    if (list == List::Stock)
      defaults.assign(StockListItemDefaults.begin(), StockListItemDefaults.end());
    if (list == List::Shipment)
      defaults.assign(ShipmentListItemDefaults.begin(), ShipmentListItemDefaults.end());
    if (list == List::GoodsMaster)
      defaults.assign(GoodsMasterListItemDefaults.begin(), GoodsMasterListItemDefaults.end());
    for (const ItemDef& d : defaults) {
      // Row holds a bare pointer, so this string has to outlive the Insert call below.
      const std::string key = d.key.toStdString();
      Insert(list, {key.c_str(), shown ? 1 : 0, d.order, d.width});
    }
  }

  int RowCount(List list) {
    return std::stoi(Scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(TableOf(list))));
  }

  // Orders and grid columns of a loaded table: orders a permutation, grid
  // columns consecutive over the shown columns in display order.
  void ExpectNormalized(List list, int result) {
    // One slot per column. With N columns and N slots, finding no order out of range and no slot
    // taken twice proves that the orders are a permutation.
    std::vector<const ItemDef*> byOrder(Items(list).size(), nullptr);
    // Orders and grid columns both start here, so the 40 stock columns must hold 1 to 40 and the
    // 21 goods-master columns 0 to 20.
    const int base = list == List::GoodsMaster ? 0 : 1;
    for (const ItemDef& item : Items(list)) {
      const int slot = item.order - base;
      // The range is tested before the slot is read, so a wrong order ends the check instead of
      // indexing outside the vector.
      ASSERT_TRUE(slot >= 0 && slot < int(byOrder.size()) && !byOrder[slot])
          << item.key.toStdString() << " order " << item.order;
      byOrder[slot] = &item;
    }
    // Ends one past the last grid column given out, which is what a load returns. The built-in
    // stock table shows 19 columns, 1 to 19, and gives 20; goods master shows 21, 0 to 20, and
    // gives 21.
    int next = base;
    for (const ItemDef* item : byOrder) EXPECT_EQ(item->gridColumn, item->shown ? next++ : -1);
    EXPECT_EQ(result, next);
  }
};

// Example for equal orders: 品番 and 商品名 both ask for 3 and 通し番号 for 45, above 40 + 4. 通し番号 leaves
// the front, so 棚卸 becomes 1, 品番 2, 商品名 3 and 商品ID 4, while 通し番号 lands on 40. It is now shown as
// well, so 20 columns are shown and the result is 21.
TEST_F(ColumnTableTest, LoadedRowsGiveOrdersGridColumnsAndCount) {
  struct Case {
    const char* what;
    List list;
    std::vector<Row> rows;
    int result;
    // Names just the columns a case is about; ExpectNormalized checks the rest of the table.
    std::vector<Expect> expect;
  } cases[] = {
      {"empty stock table: the built-in columns",
       List::Stock,
       {},
       20,
       {{"通し番号", 1, -1}, {"棚卸", 2, -1}, {"品番", 3, 1}, {"写真３", 40, -1}}},
      {"empty in/out table", List::Shipment, {}, 18, {{"通し番号", 1, -1}, {"種別", 2, 1}}},
      {"empty goods-master table",
       List::GoodsMaster,
       {},
       21,
       {{"商品ID", 0, 0}, {"写真３", 20, 20}}},
      {"an empty order moves the column to the front",
       List::Stock,
       {{"商品名", 1, std::nullopt}},
       20,
       {{"商品名", 1, 1}, {"通し番号", 2, -1}, {"品番", 4, 2}}},
      {"equal orders keep id order, orders above N + 4 go to the end",
       List::Stock,
       {{"商品名", 1, 3}, {"品番", 1, 3}, {"通し番号", 1, 45}},
       21,
       {{"棚卸", 1, -1}, {"品番", 2, 1}, {"商品名", 3, 2}, {"商品ID", 4, 3}, {"通し番号", 40, 20}}},
      {"an order within N + 4 stays before one above it",
       List::Stock,
       {{"品番", 1, 44}, {"商品ID", 1, 45}},
       20,
       {{"写真３", 38, -1}, {"品番", 39, 18}, {"商品ID", 40, 19}}},
      {"unknown keys and keys differing in case or blanks are ignored",
       List::Stock,
       {{"url", 1, 1}, {" 備考", 1, 1}, {"備考 ", 1, 1}, {"不明", 1, 1}},
       20,
       {{"URL", 10, -1}, {"備考", 11, -1}}},
      {"of two rows with one key the later wins",
       List::Stock,
       {{"備考", 1, 1}, {"備考", 0, 41}},
       20,
       {{"備考", 40, -1}, {"通し番号", 1, -1}}},
      {"an empty shown flag hides",
       List::Stock,
       {{"品番", std::nullopt, 3}},
       19,
       {{"品番", 3, -1}, {"商品ID", 4, 1}}},
      {"in/out: 通し番号 shown",
       List::Shipment,
       {{"通し番号", 1, 1}},
       19,
       {{"通し番号", 1, 1}, {"種別", 2, 2}}},
      {"goods master: exchanged orders",
       List::GoodsMaster,
       {{"商品ID", 1, 1}, {"商品名", 1, 0}},
       21,
       {{"商品名", 0, 0}, {"商品ID", 1, 1}, {"商品説明", 2, 2}}},
      {"goods master: a hidden column",
       List::GoodsMaster,
       {{"商品名", 0, 1}},
       20,
       {{"商品ID", 0, 0}, {"商品名", 1, -1}, {"商品説明", 2, 1}}},
      {"goods master: a gap among the orders closes up",
       List::GoodsMaster,
       {{"商品名", 1, 22}, {"商品説明", 1, 22}},
       21,
       {{"商品ID", 0, 0},
        {"URL", 1, 1},
        {"写真３", 18, 18},
        {"商品名", 19, 19},
        {"商品説明", 20, 20}}},
  };
  // All cases share the database of one test, so each empties its table first.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)db().Execute(QStringLiteral("DELETE FROM %1").arg(TableOf(c.list)));
    // Insertion order matters here: of two rows with the same key, the later one decides.
    for (const Row& r : c.rows) Insert(c.list, r);
    const int result = Load(c.list);
    EXPECT_EQ(result, c.result);
    for (const Expect& e : c.expect) {
      const ItemDef& item = Find(c.list, e.key);
      EXPECT_EQ(item.order, e.order) << e.key;
      EXPECT_EQ(item.gridColumn, e.gridColumn) << e.key;
    }
    ExpectNormalized(c.list, result);
    // Loading changes the order fields but does not sort the vector: an item stays at the index
    // equal to its id.
    for (std::size_t i = 0; i < Items(c.list).size(); ++i) EXPECT_EQ(Items(c.list)[i].id, int(i));
  }
}

TEST_F(ColumnTableTest, GoodsMasterOrdersWrittenByOtherMeansStillGiveConsecutiveColumns) {
  // Two columns share order 0 and order 1 is missing: every column still gets
  // a grid column, in (order, id) sequence, and none keeps a stale one.
  Insert(List::GoodsMaster, {"商品名", 1, 0});
  // Ids 2 to 20 get orders 7 to 25. 商品ID has no row and keeps its built-in order 0, the same as
  // 商品名, so the lower id goes first and 商品説明 follows as column 2.
  for (int id = 2; id < kGoodsMasterListItemCount; ++id) {
    const std::string key = GoodsMasterListItemDefaults[id].key.toStdString();
    Insert(List::GoodsMaster, {key.c_str(), 1, id + 5});
  }
  ASSERT_EQ(LoadGoodsMasterListItems(false), 21);
  EXPECT_EQ(Find(List::GoodsMaster, "商品ID").gridColumn, 0);
  EXPECT_EQ(Find(List::GoodsMaster, "商品名").gridColumn, 1);
  EXPECT_EQ(Find(List::GoodsMaster, "商品説明").gridColumn, 2);
  EXPECT_EQ(Find(List::GoodsMaster, "写真３").gridColumn, 20);
}

TEST_F(ColumnTableTest, RowValuesReachTheColumn) {
  Insert(List::Stock, {"品番", 1, 3, 140, "アイテム番号"});
  Insert(List::Stock, {"商品名", 1, 8, std::nullopt, ""});
  // Both columns are shown in the built-in table too, so the count stays at 20.
  ASSERT_EQ(LoadStockListItems(false), 20);
  const ItemDef& turn = Find(List::Stock, "品番");
  EXPECT_EQ(turn.displayName, QStringLiteral("アイテム番号"));
  EXPECT_EQ(turn.width, 140);
  // The stored width of 140 leaves the default width alone.
  EXPECT_EQ(turn.defaultWidth, 85);
  const ItemDef& name = Find(List::Stock, "商品名");
  // A stored empty name stays empty and does not fall back to the key. QString() equals any empty
  // string, so null and empty are not told apart here.
  EXPECT_EQ(name.displayName, QString());
  // A NULL width is read as 0, not as the default width.
  EXPECT_EQ(name.width, 0);
  // A column without a row keeps its built-in values.
  EXPECT_EQ(Find(List::Stock, "商品ID").displayName, QStringLiteral("商品ID"));
  EXPECT_EQ(Find(List::Stock, "商品ID").width, 85);
}

TEST_F(ColumnTableTest, AnAllHiddenTableAndBuiltInOnlyLoads) {
  InsertAll(List::Stock, false);
  // With nothing shown the result is the starting number 1, not 0.
  EXPECT_EQ(LoadStockListItems(false), 1);
  // Built-in only ignores the table and counts like an empty one.
  EXPECT_EQ(LoadStockListItems(true), 20);
  EXPECT_EQ(LoadShipmentListItems(true), 18);
  EXPECT_EQ(LoadGoodsMasterListItems(true), 21);
}

TEST_F(ColumnTableTest, AMissingTableGivesMinusOneAndTheBuiltInsUnnormalized) {
  for (List list : {List::Stock, List::Shipment, List::GoodsMaster}) {
    SCOPED_TRACE(TableOf(list).toStdString());
    (void)db().Execute(QStringLiteral("DROP TABLE %1").arg(TableOf(list)));
    // The -1 reports the missing table, yet the live table is still filled, so a caller has
    // columns to work with.
    EXPECT_EQ(Load(list), -1);
    const auto& items = Items(list);
    std::vector<ItemDef> defaults;
    if (list == List::Stock)
      defaults.assign(StockListItemDefaults.begin(), StockListItemDefaults.end());
    if (list == List::Shipment)
      defaults.assign(ShipmentListItemDefaults.begin(), ShipmentListItemDefaults.end());
    if (list == List::GoodsMaster)
      defaults.assign(GoodsMasterListItemDefaults.begin(), GoodsMasterListItemDefaults.end());
    // Compares whole items, so orders and grid columns must also be exactly those of the built-in
    // table.
    EXPECT_EQ(items, defaults);
  }
}

TEST_F(ColumnTableTest, ALongDisplayNameIsCutTo127Characters) {
  // A template table may hold longer names than the dialogs allow.
  (void)db().Execute("DROP TABLE 表示設定");
  stocktest::CreateTable(db(),
                         QStringLiteral("CREATE TABLE 表示設定 (項目 VarChar(50),表示名称 Memo,"
                                        "表示 Integer,表示順位 Integer,表示幅 Integer)"));
  // Each 名 takes three bytes in UTF-8, so this shows that the cut counts characters and not bytes.
  const std::string longName = QString(200, QChar(u'名')).toStdString();
  // Exactly at the limit: this name must come back uncut.
  const std::string exact = QString(127, QChar(u'x')).toStdString();
  Insert(List::Stock, {"品番", 1, 3, 85, longName.c_str()});
  Insert(List::Stock, {"商品ID", 1, 4, 85, exact.c_str()});
  ASSERT_EQ(LoadStockListItems(false), 20);
  EXPECT_EQ(Find(List::Stock, "品番").displayName, QString(127, QChar(u'名')));
  EXPECT_EQ(Find(List::Stock, "商品ID").displayName, QString::fromStdString(exact));
}

TEST_F(ColumnTableTest, ResetsBringBackTheInstallRows) {
  // Rows saved before are replaced.
  InsertAll(List::Stock, false);
  // A row with an unknown key has to go as well; had it stayed, the count below would be 29
  // instead of 28.
  Insert(List::Shipment, {"不明", 1, 1});
  InsertAll(List::GoodsMaster, false);

  ASSERT_TRUE(ResetStockListItems());
  ASSERT_TRUE(ResetShipmentListItems());
  ASSERT_TRUE(ResetGoodsMasterListItems());
  EXPECT_EQ(RowCount(List::Stock), 40);
  EXPECT_EQ(RowCount(List::Shipment), 28);
  // The goods-master list is reset to an empty table, which loads as the built-in columns.
  EXPECT_EQ(RowCount(List::GoodsMaster), 0);

  // One more than an empty table gives, because the install rows show 通し番号, which the built-in
  // table hides.
  EXPECT_EQ(LoadStockListItems(false), 21);
  EXPECT_EQ(Find(List::Stock, "通し番号").gridColumn, 1);
  // In display order: 追加１ is expected at 34 and 写真３ at 40, with text and picture columns mixed.
  const char* tail[] = {"追加１", "追加２", "写真１", "追加３", "写真２", "追加４", "写真３"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Find(List::Stock, tail[i]).order, 34 + i) << tail[i];
  for (const ItemDef& item : StockListItems) {
    EXPECT_EQ(item.displayName, item.key);
    EXPECT_EQ(item.width, item.defaultWidth);
  }

  EXPECT_EQ(LoadShipmentListItems(false), 19);
  EXPECT_EQ(Find(List::Shipment, "通し番号").gridColumn, 1);
  for (const ItemDef& item : ShipmentListItems) EXPECT_EQ(item.order, item.id + 1);

  EXPECT_EQ(LoadGoodsMasterListItems(false), 21);
  for (const ItemDef& item : GoodsMasterListItems) EXPECT_EQ(item.gridColumn, item.id);
}

TEST_F(ColumnTableTest, AResetThatFailsPartWayLeavesTheTableAsItWas) {
  // A narrower key column refuses 初回仕入日, the 26th install row.
  (void)db().Execute("DROP TABLE 表示設定");
  stocktest::CreateTable(
      db(), QStringLiteral("CREATE TABLE 表示設定 (項目 VarChar(4),表示名称 VarChar(50),"
                           "表示 Integer,表示順位 Integer,表示幅 Integer)"));
  Insert(List::Stock, {"品番", 0, 1, 99, "前の設定"});
  EXPECT_FALSE(ResetStockListItems());
  // The count and the old name together show that the earlier row is back and that none of the 25
  // rows accepted before the refusal remained.
  EXPECT_EQ(RowCount(List::Stock), 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT 表示名称 FROM 表示設定")), "前の設定");

  (void)db().Execute("DROP TABLE 出庫表示設定");
  EXPECT_FALSE(ResetShipmentListItems());
}

TEST_F(ColumnTableTest, ASaveRoundTripsTheLiveTable) {
  for (List list : {List::Stock, List::Shipment, List::GoodsMaster}) {
    SCOPED_TRACE(TableOf(list).toStdString());
    // Rejects the -1 of a missing table, since the edits below need a loaded list.
    ASSERT_GE(Load(list), 0);
    auto& items = Items(list);
    // Rename with quotes, hide the first column, widen the second and move
    // the last one to the front.
    items[0].displayName = QStringLiteral("O'Neil's '列'");
    items[0].shown = false;
    items[1].width = 321;
    // One below the first valid order, so the column sorts before all others until normalizing
    // renumbers them. In goods master 写真３ goes from 20 by way of -1 to 0, and 商品ID moves to 1.
    items.back().order = list == List::GoodsMaster ? -1 : 0;
    const int count = list == List::GoodsMaster ? NormalizeGoodsMasterListItems()
                      : list == List::Stock     ? NormalizeStockListItems()
                                                : NormalizeShipmentListItems();
    // A copy is needed, because the loads below overwrite the live table that items refers to.
    const std::vector<ItemDef> saved = items;
    ASSERT_TRUE(list == List::GoodsMaster ? SaveGoodsMasterListItems()
                : list == List::Stock     ? SaveStockListItems()
                                          : SaveShipmentListItems());
    EXPECT_EQ(RowCount(list), int(items.size()));
    // Puts the built-in columns back into the live table first. Without this, the next load could
    // do nothing and the comparison would still pass.
    EXPECT_EQ(Load(list, true), list == List::GoodsMaster ? 21 : list == List::Stock ? 20 : 18);
    EXPECT_EQ(Load(list), count);
    EXPECT_EQ(items, saved);
    EXPECT_EQ(items[0].displayName, QStringLiteral("O'Neil's '列'"));
    EXPECT_FALSE(items[0].shown);
    EXPECT_EQ(items[1].width, 321);
  }
}

TEST_F(ColumnTableTest, ASaveThatFailsLeavesThePreviousRows) {
  ASSERT_TRUE(ResetStockListItems());
  ASSERT_EQ(LoadStockListItems(false), 21);
  const std::vector<ItemDef> before = StockListItems;

  // The table holds at most 50 characters of a display name: the INSERT of
  // the 21st column is refused after twenty went in.
  StockListItems[0].shown = false;
  // One character more than the column holds. Index 20 is the 21st item.
  StockListItems[20].displayName = QString(51, QChar(u'長'));
  EXPECT_FALSE(SaveStockListItems());
  // Neither the twenty new rows nor an emptied table: the old 40 rows are all there.
  EXPECT_EQ(RowCount(List::Stock), 40);
  EXPECT_EQ(LoadStockListItems(false), 21);
  // The hidden flag set on the first column is gone too, so no part of the failed save was kept.
  EXPECT_EQ(StockListItems, before);

  // A missing table: nothing to write into.
  (void)db().Execute("DROP TABLE 出庫表示設定");
  // Fills the live list from the built-in columns without needing the table, so that the save has
  // rows to write.
  LoadShipmentListItems(true);
  EXPECT_FALSE(SaveShipmentListItems());
}

// The last case has a row for 写真１ with its flag at 0 and stays at 19: a picture column must be
// shown, not merely listed, to raise the height.
TEST_F(ColumnTableTest, ThePictureRowHeightFollowsTheShownPictureColumns) {
  // The two heights must differ, or the cases could not tell which one was chosen.
  ColorSettings.STOCKGRID_ROW_HEIGHT = 19;
  ColorSettings.STOCKGRID_PHOTO_ROW_HEIGHT = 64;
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int height;
  } cases[] = {
      {"built-in: no picture shown", {}, 19},
      {"写真２ shown", {{"写真２", 1, 39}}, 64},
      {"写真１ listed but hidden, a text column shown", {{"写真１", 0, 38}, {"追加１", 1, 34}}, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)db().Execute("DELETE FROM 表示設定");
    for (const Row& r : c.rows) Insert(List::Stock, r);
    ASSERT_GE(LoadStockListItems(false), 0);
    EXPECT_EQ(StockListRowHeight(), c.height);
  }
  (void)db().Execute("DELETE FROM 表示設定");
  // Every picture column now has a row but is hidden, so the text height applies.
  InsertAll(List::Stock, false);
  ASSERT_EQ(LoadStockListItems(false), 1);
  EXPECT_EQ(StockListRowHeight(), 19);
}

TEST(ItemDefTest, InitClearAndCopy) {
  const ItemDef a =
      ItemDefInit(7, 8, true, 5, QStringLiteral("商品名"), QStringLiteral("名前"), ikText, 128);
  EXPECT_EQ(a.defaultWidth, 128);
  ItemDef b = ItemDefInit(1, 2, false, -1, QStringLiteral("x"), QStringLiteral("y"), ikPhoto, 70);
  // Makes the width differ from the default width, so the copy has to overwrite both.
  b.width = 10;
  // The copy returns its target, not a temporary.
  EXPECT_EQ(&ItemDefCopy(b, a), &b);
  EXPECT_EQ(b, a);
  ItemDefClear(b);
  // A cleared item equals a newly constructed one in whatever the comparison covers.
  EXPECT_EQ(b, ItemDef());
}

}  // namespace
