// The stock record against a real 在庫データ row, its display texts, the
// loaded-item lookups and the form-parameter rules of the record types.
#include <gtest/gtest.h>

#include "ClsStockDataList.h"
#include "FormParams.h"
#include "ProjectDbTestSupport.h"
#include "ProjectSettings.h"
#include "StockRecord.h"
#include "StockRegistration.h"
#include "TSLtabCL.h"
#include "Wshistorydef.h"

namespace {

// Runs the records through the real write and read functions and a real table, so a column that
// only one side handles shows up as a difference.
class StockRecordDbTest : public kvtest::ProjectDbTest {
 protected:
  // Writes the record as a new row the way the item writes build it and
  // reads it back from the database.
  StockRecord RoundTrip(const StockRecord& record) {
    TSLtabCL row;
    EXPECT_TRUE(WriteStockRecordFields(record, row));
    QString sql;
    EXPECT_TRUE(row.BuildInsertSqlW(kv::TheDatabase(), 1, QStringLiteral("在庫データ"), sql));
    EXPECT_TRUE(kv::TheDatabase().Execute(sql)) << sql.toStdString();
    return ReadBack(record.品番);
  }
  // Expects exactly one row for the item number. The number goes through SqlQuote because the test
  // data holds an apostrophe, as in O'K-1.
  StockRecord ReadBack(const QString& goodsTurn) {
    TSLtabCL table;
    EXPECT_TRUE(table.LoadQueryW(
        kv::TheDatabase(),
        QStringLiteral("SELECT * FROM 在庫データ WHERE 品番=%1").arg(kv::SqlQuote(goodsTurn)),
        true));
    EXPECT_EQ(table.GetRowCount(), 1);
    StockRecord back;
    EXPECT_TRUE(ReadStockRow(table, 1, back));
    return back;
  }
};

// A record with awkward values on purpose: an apostrophe in the item number, a line break in the
// description, fractions in the amounts. Fields not named here, such as 経費２, stay unset, and the
// tests rely on that too.
StockRecord FullRecord() {
  StockRecord r;
  r.通し番号 = 17;
  r.品番 = QStringLiteral("O'K-1");
  r.商品ID = QStringLiteral("G1");
  r.商品名 = QStringLiteral("青いカップ");
  r.商品説明 = QStringLiteral("一行目\r\n二行目");
  r.仕入 = 1200;
  r.仕入税 = 96.5;
  r.経費１ = 10;
  r.原価 = 1306.5;
  r.仕入個数 = 12;
  r.発注点 = 3;
  r.予定価格 = 2500;
  r.単位 = QStringLiteral("個");
  r.仕入日 = QStringLiteral("2024/01/05");
  r.初回仕入日 = QStringLiteral("2023/12/01");
  r.写真１ = QStringLiteral("a.jpg");
  r.備考 = QStringLiteral("メモ");
  r.棚卸 = 1;
  r.フォルダＩＤ = 5;
  r.URL = QStringLiteral("https://example.invalid/x");
  r.追加１ = QStringLiteral("x1");
  r.追加４ = QStringLiteral("x4");
  r.保管場所 = QStringLiteral("棚A");
  r.担当者 = QStringLiteral("佐藤");
  r.仕入先 = QStringLiteral("問屋");
  r.isSet = true;
  return r;
}

TEST_F(StockRecordDbTest, StoredColumnsComeBackFromARealRow) {
  const StockRecord written = FullRecord();
  const StockRecord back = RoundTrip(written);

  // Only two fields may differ from what was written, and both are filled by the reading:
  // receivedTotal becomes 12 from 仕入個数, and loadOrder is 1 for the first table row.
  StockRecord expected = written;
  expected.receivedTotal = written.仕入個数;  // the received total starts as 仕入個数
  expected.loadOrder = 1;
  EXPECT_EQ(back, expected);
  EXPECT_EQ(back.商品説明, QStringLiteral("一行目\r\n二行目"));
  // Stored as one line with the four characters in place of the break.
  EXPECT_EQ(kvtest::Scalar("SELECT 商品説明 FROM 在庫データ"), "一行目\\r\\n二行目");
  // isSet is stored in 群体, with true written as 1.
  EXPECT_EQ(kvtest::Scalar("SELECT 群体 FROM 在庫データ"), "1");
  EXPECT_EQ(kvtest::Scalar("SELECT 仕入税 FROM 在庫データ"), "96.5");
  // quote() spells out a database NULL, so an unset amount can be told from a stored 0 or an empty
  // text.
  EXPECT_EQ(kvtest::Scalar("SELECT quote(経費２) FROM 在庫データ"), "NULL");
}

TEST_F(StockRecordDbTest, ReadingInterpretsTheStoredForms) {
  auto& db = kv::TheDatabase();
  // A description typed with a literal "\r\n", set flag 2, crossed totals,
  // a shipped total with a fraction.
  ASSERT_TRUE(db.Execute(QStringLiteral(
      "INSERT INTO 在庫データ (品番,商品説明,群体,手数料,振込金額,出庫数,仕入個数) VALUES "
      "('A','上\\r\\n下',2,100,30,2.7,8)")));
  ASSERT_TRUE(db.Execute(
      QStringLiteral("INSERT INTO 在庫データ (品番,群体,出庫数) VALUES ('B',NULL,-2.7)")));
  ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO 在庫データ (品番,群体) VALUES ('C',0)")));

  const StockRecord a = ReadBack(QStringLiteral("A"));
  EXPECT_EQ(a.商品説明, QStringLiteral("上\r\n下"));
  // 群体 is 2 here, so a set is not marked by 1 alone. The NULL and the 0 of items B and C both read
  // as no set.
  EXPECT_TRUE(a.isSet);
  // The row holds a fee of 100 and a transfer amount of 30. The reading swaps them, so the fee is
  // the smaller one.
  EXPECT_EQ(a.手数料, 30);
  EXPECT_EQ(a.振込金額, 100);
  EXPECT_EQ(a.出庫数, 2.7) << "the decimals of the rows are kept";
  EXPECT_EQ(a.receivedTotal, 8);

  const StockRecord b = ReadBack(QStringLiteral("B"));
  EXPECT_FALSE(b.isSet);
  EXPECT_EQ(b.出庫数, -2.7);
  // B was inserted without 仕入個数, and the missing number reads as unset, not as 0.
  EXPECT_TRUE(kv::IsUnsetDouble(b.receivedTotal));
  EXPECT_FALSE(ReadBack(QStringLiteral("C")).isSet);
}

TEST_F(StockRecordDbTest, ReadingKeepsSetPartsAndLoadedFlag) {
  ASSERT_TRUE(
      kv::TheDatabase().Execute(QStringLiteral("INSERT INTO 在庫データ (品番) VALUES ('P')")));
  TSLtabCL table;
  ASSERT_TRUE(
      table.LoadQueryW(kv::TheDatabase(), QStringLiteral("SELECT * FROM 在庫データ"), true));
  StockRecord r;
  // Set parts and the loaded flag do not come from the columns of this row, so reading into a
  // record that already has them must leave them alone.
  r.setParts.push_back({QStringLiteral("P"), QStringLiteral("C1"), QString(), 2, 1});
  r.loaded = true;
  ReadStockRow(table, 1, r);
  EXPECT_EQ(r.setParts.size(), 1u);
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(r.loadOrder, 1);
}

TEST_F(StockRecordDbTest, SumSalesOfItemDerivesFromShipments) {
  auto& db = kv::TheDatabase();
  // Unit prices and fees: their totals are amounts.
  ASSERT_TRUE(db.Execute(QStringLiteral(
      "INSERT INTO 販売データ (品番,ID,出庫数,粗利,販売価格,手数料,振込金額,出庫経費) VALUES "
      "('Q''1','{1}',3,100,300,15,855,20)")));
  ASSERT_TRUE(db.Execute(QStringLiteral(
      "INSERT INTO 販売データ (品番,ID,出庫数,粗利,販売価格,手数料,振込金額,出庫経費) VALUES "
      "('Q''1','{2}',2.5,40,200,10,475,5)")));

  StockRecord r;
  r.品番 = QStringLiteral("Q'1");
  r.仕入個数 = 10;
  // A figure that does not fit the shipment rows, to show that the stock is worked out from the
  // rows and not from this field.
  r.出庫数 = 77;
  ASSERT_TRUE(SumSalesOfItem(r));
  // 10 received less the shipped 3 + 2.5 gives 4.5.
  EXPECT_EQ(r.在庫数, 4.5);
  // The profit is already a total for each row, so it is added as it stands: 100 + 40.
  EXPECT_EQ(r.粗利, 140);
  EXPECT_EQ(r.販売価格, 1400);  // 3 × 300 + 2.5 × 200
  EXPECT_EQ(r.手数料, 70);      // 3 × 15 + 2.5 × 10
  // Also a plain sum, 855 + 475. It agrees with the two totals above: 1400 − 70 = 1330.
  EXPECT_EQ(r.振込金額, 1330);
  EXPECT_EQ(r.出庫経費, 25);
  EXPECT_EQ(r.出庫数, 77);  // not touched

  StockRecord none;
  none.品番 = QStringLiteral("NONE");
  none.仕入個数 = 4;
  none.粗利 = 9;
  ASSERT_TRUE(SumSalesOfItem(none));
  // Without shipments the stock is the whole received number, while the old 粗利 of 9 is replaced by
  // unset, not by 0.
  EXPECT_EQ(none.在庫数, 4);
  EXPECT_TRUE(kv::IsUnsetDouble(none.粗利));
}

TEST(StockRecordSumsTest, FailingQueryLeavesRecordUnchanged) {
  // No database open: the query cannot run.
  StockRecord r = FullRecord();
  // The full copy lets the comparison below catch a change to any compared field, not just to the
  // sums.
  const StockRecord before = r;
  EXPECT_FALSE(SumSalesOfItem(r));
  EXPECT_EQ(r, before);
}

class StockFieldTextTest : public ::testing::Test {
 protected:
  // ProjectSettings is shared by the whole program, so an option switched on in one test would
  // otherwise change the columns in the next.
  void TearDown() override { ProjectSettings = ProjectSettingsRecord(); }
  // start is the text already there before the call. It lets a test tell a column that was blanked
  // from one that was left alone.
  static QString Text(const StockRecord& r, int index, const QString& start = QString()) {
    QString text = start;
    return StockFieldText(r, text, index);
  }
};

TEST_F(StockFieldTextTest, ColumnsShowTheirValues) {
  StockRecord r = FullRecord();
  r.在庫数 = 1234.567;
  r.出庫数 = 1000;
  r.receivedTotal = 12;
  r.粗利 = 250;
  r.振込金額 = 1000;
  // Amounts are cut, not rounded: 1234.567 shows as 1,234.56, and column 22, 1306.5 × 1234.567 =
  // 1612961.7855, ends in .78. Column 31 is 1306.5 × 1000 shipped, and column 32 is 250 / 1000 in
  // percent. Column 20 is blank because 経費２ is unset.
  const struct {
    int index;
    const char* text;
  } cases[] = {
      {0, "17"},
      {1, "1"},
      {2, "O'K-1"},
      {7, "青いカップ"},
      {8, "一行目\r\n二行目"},
      {11, "12"},
      {14, "1,234.56"},
      {16, "1,000"},
      {17, "1,200"},
      {20, ""},
      {21, "1,306.5"},
      {22, "1,612,961.78"},
      {31, "1,306,500"},
      {32, "25.0"},
      {36, "x4"},
      {37, "a.jpg"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Text(r, c.index), QString::fromUtf8(c.text)) << "index " << c.index;
}

// An index outside the known columns returns the given text unchanged, whereas a known column
// without a value clears it.
TEST_F(StockFieldTextTest, OtherIndexesLeaveTheText) {
  const StockRecord r = FullRecord();
  EXPECT_EQ(Text(r, 40, QStringLiteral("keep")), QStringLiteral("keep"));
  EXPECT_EQ(Text(r, -1, QStringLiteral("keep")), QStringLiteral("keep"));
}

// A ratio needs both of its figures: without 振込金額, or without a stored
// 粗利 (a shipment read from a file without one), it is blank, never 0.
TEST_F(StockFieldTextTest, ProfitRateNeedsATransferAmountAndAProfit) {
  StockRecord r;
  r.粗利 = 250;
  EXPECT_EQ(Text(r, 32, QStringLiteral("x")), QString());
  // A transfer amount of 0 cannot be divided by, so it gives a blank just as an unset one does.
  r.振込金額 = 0;
  EXPECT_EQ(Text(r, 32, QStringLiteral("x")), QString());
  r.振込金額 = 3000;
  EXPECT_EQ(Text(r, 32), QStringLiteral("8.3"));  // 8.333... rounded half
  r.振込金額 = 1000;
  // A stored profit of 0 is a real figure and shows as 0.0; only an unset one is blank.
  r.粗利 = 0;
  EXPECT_EQ(Text(r, 32), QStringLiteral("0.0"));
  r.粗利 = kv::kUnsetDouble;
  EXPECT_EQ(Text(r, 32, QStringLiteral("x")), QString());
  EXPECT_TRUE(kv::IsUnsetDouble(StockFieldValue(r, 32)));
}

TEST_F(StockFieldTextTest, PerUnitColumnsMultiplyWhenTheirOptionIsOn) {
  StockRecord r;
  r.仕入 = 100;
  r.経費２ = 2.5;
  r.原価 = 110;
  // The multiplier of the per-unit columns: 100 × 3 gives 300 and 2.5 × 3 gives 7.5.
  r.receivedTotal = 3;
  ProjectSettings.STOCKINGFEESTOCKINGNUM = true;
  ProjectSettings.DISCRIMDOCSTOCKINGNUM = true;
  EXPECT_EQ(Text(r, 17), QStringLiteral("300"));
  EXPECT_EQ(Text(r, 20), QStringLiteral("7.5"));
  EXPECT_EQ(Text(r, 21), QStringLiteral("110"));  // its option is off
  ProjectSettings.COSTSTOCKINGNUM = true;
  // With the option on, an unset number makes the product blank; the cost of a single unit, 110,
  // is not shown in its place.
  r.receivedTotal = kv::kUnsetDouble;
  EXPECT_EQ(Text(r, 21, QStringLiteral("x")), QString());
}

// A cost shown times 仕入個数 is the one exact product, rounded once to the
// currency's four decimals, as 在庫金額 (原価 × 在庫数) is: 0.3333 × 1.5 is
// 0.5 in every such column, never the binary 0.49995 cut to 0.49. The
// figure as shown is what a totals row adds.
TEST_F(StockFieldTextTest, PerUnitColumnsAreTheExactProductAsTheStockAmountIs) {
  StockRecord r;
  r.仕入 = r.仕入税 = r.経費１ = r.経費２ = r.原価 = 0.3333;
  r.receivedTotal = r.在庫数 = 1.5;
  EXPECT_EQ(Text(r, 22), QStringLiteral("0.5")) << "在庫金額";
  const struct {
    int index;
    // A pointer to the settings field, so the loop can switch on just the option that belongs to
    // each column.
    bool ProjectSettingsRecord::*option;
  } columns[] = {{17, &ProjectSettingsRecord::STOCKINGFEESTOCKINGNUM},
                 {18, &ProjectSettingsRecord::STOCKINGTAXSTOCKINGNUM},
                 {19, &ProjectSettingsRecord::PROCESSCOSTSTOCKINGNUM},
                 {20, &ProjectSettingsRecord::DISCRIMDOCSTOCKINGNUM},
                 {21, &ProjectSettingsRecord::COSTSTOCKINGNUM}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.index);
    // Clears the option of the column before, so that only one is on at a time.
    ProjectSettings = ProjectSettingsRecord();
    // With the option off the single cost is shown, 0.3333 cut to 0.33.
    EXPECT_EQ(Text(r, c.index), QStringLiteral("0.33"));
    ProjectSettings.*c.option = true;
    EXPECT_EQ(Text(r, c.index), QStringLiteral("0.5"));
    EXPECT_EQ(StockFieldValue(r, c.index), 0.5);
    EXPECT_EQ(StockFieldShownValue(r, c.index), 0.5);
  }
  // The figure as shown: two decimals cut; 利益率(%) one, rounded half up.
  r.振込金額 = 3;
  // Small enough to separate the two rules: cut to two decimals it is 0, while its share of 3,
  // 0.1633 percent, rounds to 0.2 at one decimal.
  r.粗利 = 0.0049;
  EXPECT_EQ(StockFieldShownValue(r, 30), 0.0);
  EXPECT_EQ(StockFieldShownValue(r, 32), 0.2);  // 0.1633...
  r.粗利 = kv::kUnsetDouble;
  EXPECT_TRUE(kv::IsUnsetDouble(StockFieldShownValue(r, 30)));
}

// ---------------------------------------------------------------- the list

StockRecord Item(const char* goodsTurn, const char* goodsId = "") {
  StockRecord r;
  r.品番 = QString::fromUtf8(goodsTurn);
  r.商品ID = QString::fromUtf8(goodsId);
  return r;
}

// x9 and X9 differ only in letter case and are held as two items, so each must be found under its
// own spelling. A001 has no exact match and falls back to a001.
TEST(ClsStockDataListTest, LookupsFoldLetterCaseAndPreferTheExactSpelling) {
  ClsStockDataList list;
  list.SetItem(Item("a001", "g"));
  list.SetItem(Item("Ｂ２", "g"));
  list.SetItem(Item("x9", "G"));
  list.SetItem(Item("X9", "h"));

  const struct {
    const char* asked;
    const char* found;  // "" = not found
  } cases[] = {{"A001", "a001"}, {"a001", "a001"}, {"ｂ２", "Ｂ２"}, {"x9", "x9"},
               {"X9", "X9"},     {"a0011", ""},    {"ａ001", ""},    {"", ""}};
  for (const auto& c : cases) {
    StockRecord r = Item("caller");
    r.商品名 = QStringLiteral("kept");
    const bool found = FindStockInList(list, QString::fromUtf8(c.asked), r);
    EXPECT_EQ(found, *c.found != 0) << c.asked;
    // A miss empties the item number of the caller's record, which held "caller", and leaves its
    // other fields as they were.
    EXPECT_EQ(r.品番, QString::fromUtf8(c.found)) << c.asked;
    if (!found) {
      EXPECT_EQ(r.商品名, QStringLiteral("kept"));
    }
  }

  QStringList turns;
  // Goods IDs are folded as well: asking for G also finds the two items stored with g.
  ASSERT_TRUE(list.CollectByGoodsId(QStringLiteral("G"), turns));
  EXPECT_EQ(turns, QStringList({"a001", "x9", "Ｂ２"}));  // key order
  // Finding nothing still counts as success. The three numbers from the call before must be gone
  // from the list.
  ASSERT_TRUE(list.CollectByGoodsId(QStringLiteral("gg"), turns));
  EXPECT_TRUE(turns.isEmpty());
}

TEST(ClsStockDataListTest, CollectionsFollowKeyOrderAndRemovalKeepsLookupsRight) {
  ClsStockDataList list;
  QString first = QStringLiteral("untouched");
  EXPECT_FALSE(list.FirstGoodsTurn(first));
  EXPECT_EQ(first, QStringLiteral("untouched"));
  // An item without a number has no key to be stored under, so it is refused.
  EXPECT_FALSE(list.SetItem(Item("")));

  // b and B are separate keys. The second a below replaces the first, so the count stays at 4.
  for (const char* g : {"b", "B", "a", "C"}) list.SetItem(Item(g));
  StockRecord replaced = Item("a");
  replaced.商品名 = QStringLiteral("new");
  list.SetItem(replaced);
  EXPECT_EQ(list.Count(), 4);

  QStringList turns;
  list.CollectGoodsTurns(turns);
  // Capitals come before small letters in this order, so B and C stand ahead of a.
  EXPECT_EQ(turns, QStringList({"B", "C", "a", "b"}));  // code-unit order
  // Filled beforehand to show that the copy replaces the contents of the set and does not add to
  // them.
  std::set<QString> set{QStringLiteral("stale")};
  list.CopyGoodsTurnsTo(set);
  EXPECT_EQ(set, std::set<QString>(turns.begin(), turns.end()));
  ASSERT_TRUE(list.FirstGoodsTurn(first));
  EXPECT_EQ(first, QStringLiteral("B"));

  StockRecord r;
  ASSERT_TRUE(FindStockInList(list, QStringLiteral("A"), r));
  EXPECT_EQ(r.商品名, QStringLiteral("new"));

  // Removing one spelling leaves the other findable under both.
  list.RemoveItem(QStringLiteral("B"));
  ASSERT_TRUE(FindStockInList(list, QStringLiteral("B"), r));
  EXPECT_EQ(r.品番, QStringLiteral("b"));
  // Removal folds letter case too: asking for c removes C, as no item is spelled c.
  list.RemoveItem(QStringLiteral("c"));
  EXPECT_FALSE(FindStockInList(list, QStringLiteral("C"), r));
  list.RemoveItem(QStringLiteral("nothing"));
  // Of the four items, B and C are gone, and the unknown number changed nothing.
  EXPECT_EQ(list.Count(), 2);

  list.ColumnDefs().resize(3);
  list.LastGoodsTurn = QStringLiteral("Z-9");
  EXPECT_TRUE(list.Clear());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.ColumnDefs().empty());
  EXPECT_FALSE(FindStockInList(list, QStringLiteral("a"), r));
  // Clear empties the items, their lookups and the column definitions, but the last item number
  // outlives it.
  EXPECT_EQ(list.LastGoodsTurn, QStringLiteral("Z-9"));
}

// ------------------------------------------------------- form parameters

TEST(StockFormParamsTest, MissingNamesMarkRecordsAsNotFound) {
  kv::RegisterStockLibrary();

  StockRecord stock = FullRecord();
  EXPECT_FALSE(FormParams::GetStockRecord(QStringLiteral("never stored stock"), stock));
  // After a miss only the item number is cleared; the rest of the caller's record must come back
  // as it went in.
  StockRecord expected = FullRecord();
  expected.品番.clear();
  EXPECT_EQ(stock, expected);

  MovementRow row;
  row.ID = QStringLiteral("{X}");
  row.品番 = QStringLiteral("A");
  row.出庫先 = QStringLiteral("kept");
  EXPECT_FALSE(FormParams::GetMovementRow(QStringLiteral("never stored row"), row));
  // ID and 品番 were both filled before the call, so the missing keys come from the failed lookup.
  // As with the stock record, the other fields stay.
  EXPECT_FALSE(MovementRowHasKeys(row));
  EXPECT_EQ(row.出庫先, QStringLiteral("kept"));

  // A stored record comes back whole, set parts included.
  StockRecord withParts = FullRecord();
  withParts.setParts.push_back({QStringLiteral("O'K-1"), QStringLiteral("C"), QString(), 2, 1});
  FormParams::SetStockRecord(QStringLiteral("StockItem"), withParts);
  StockRecord got;
  ASSERT_TRUE(FormParams::GetStockRecord(QStringLiteral("StockItem"), got));
  EXPECT_EQ(got, withParts);
}

}  // namespace
