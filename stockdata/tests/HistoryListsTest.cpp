// Shipment rows and receiving-history rows against a real project database:
// writes, queries and their scopes, and the forms values are stored in.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <string>

#include "MovementScope.h"
#include "ProjectDataTestSupport.h"
#include "RowStatements.h"
#include "SalesDataList.h"
#include "SqlQuote.h"
#include "Stockfolderdef.h"
#include "TSLtabCL.h"
#include "WarehousingHistoryList.h"

namespace {

// Writes shipments and receipts through SalesDataList and WarehousingHistoryList, then checks them
// twice: with plain SQL for the stored form, and by querying a list for what is read back. What a
// query returns depends on two process-wide settings, CurrentFolder and the whole-project scope,
// so SetUp and TearDown reset both around a test. SetUp also adds three items, since the queries
// take goods name, ID and cost from 在庫データ and drop rows whose item is not there. The two plain
// TESTs at the end of each half work on records in memory and need no database.
class HistoryDbTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    // Another suite of the same process may have left a folder selected.
    kv::SetInOutScopeWholeProject(false);
    // A default record stands for folder 0, which holds A'1 and F0; F5 lies in folder 5. The quote
    // in A'1 makes a statement that pastes the item in without quoting it fail.
    CurrentFolder = StockFolderRecord();
    AddItem("A'1", 0, 500);
    AddItem("F0", 0, 10);
    AddItem("F5", 5, 20);
  }
  // Both settings outlive the fixture, so they are put back here for whatever test runs next in
  // the process.
  void TearDown() override {
    kv::SetInOutScopeWholeProject(false);
    CurrentFolder = StockFolderRecord();
    kvtest::ProjectDbTest::TearDown();
  }

  // ASSERT_TRUE needs a void function and leaves just this helper: after a failed insert SetUp
  // still goes on. Goods name, ID and place are the same for the three items, and the round-trip
  // tests expect exactly these texts back.
  static void AddItem(const char* goodsTurn, int folder, double cost) {
    ASSERT_TRUE(kv::TheDatabase().Execute(
        QStringLiteral("INSERT INTO 在庫データ (品番,フォルダＩＤ,原価,商品名,商品ID,保管場所) "
                       "VALUES (%1,%2,%3,'名前','GID','棚')")
            .arg(kv::SqlQuote(QString::fromUtf8(goodsTurn)))
            .arg(folder)
            .arg(cost)));
  }
  static std::string Cell(const std::string& sql) { return kvtest::Scalar(sql); }

  // Leaves ID empty because Add assigns one. 種別 is set to 2, the value that NULL and 0 also read
  // back as, so comparing whole records is not upset by that default.
  static SalesDataRecord Sale(const char* goodsTurn, const char* date, double quantity) {
    SalesDataRecord r;
    r.品番 = QString::fromUtf8(goodsTurn);
    r.販売日 = QString::fromUtf8(date);
    r.出庫数 = quantity;
    r.種別 = 2;
    r.通し番号 = 1;
    return r;
  }
  // 通し番号 stays unset here; it is stored as 0, which the round-trip test has to allow for.
  static WarehousingHistoryRecord Receipt(const char* goodsTurn, const char* date,
                                          double quantity) {
    WarehousingHistoryRecord r;
    r.品番 = QString::fromUtf8(goodsTurn);
    r.日付 = QString::fromUtf8(date);
    r.入庫数 = quantity;
    return r;
  }
  // Keeps the list's own order, so comparing the result checks the sorting as well as which rows
  // were found.
  static QStringList Items(const SalesDataList& list) {
    QStringList out;
    for (const auto& r : list.Records()) out << r.品番;
    return out;
  }
  static QStringList Items(const WarehousingHistoryList& list) {
    QStringList out;
    for (const auto& r : list.Records()) out << r.品番;
    return out;
  }
};

// Anchored at both ends and limited to upper-case hex digits, so neither a caller's text such as
// {OLD} nor a lower-case ID passes.
const QRegularExpression kRowId(
    QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));

// ------------------------------------------------------------- shipments

TEST_F(HistoryDbTest, SalesRowRoundTripsWithQuotesLongTextsAndNewIds) {
  SalesDataList list;
  SalesDataRecord r = Sale("A'1", "2024/01/10", 3);
  // Add must replace this ID and write the new one into the caller's record, which is why r.ID is
  // examined after the call.
  r.ID = QStringLiteral("{OLD}");
  r.出庫経費 = 1.5;
  r.時刻 = QStringLiteral("093000");
  r.出庫先 = QStringLiteral("O'Brien商店");
  QString memo;
  for (int i = 0; memo.size() < 4000; ++i) memo += QStringLiteral("行%1'\r\n").arg(i);
  memo.truncate(4000);
  r.出庫情報 = memo;
  // 255 characters is the longest address accepted; 256 is refused in the next test. 東 takes three
  // bytes in UTF-8, so the limit has to be counted in characters.
  r.住所 = QString(255, QChar(u'東'));
  r.追加２ = QStringLiteral("extra");
  ASSERT_TRUE(list.Add(r, true));
  EXPECT_TRUE(kRowId.match(r.ID).hasMatch()) << r.ID.toStdString();
  const QString firstId = r.ID;
  // Adding the same record again is allowed and makes a second row, told apart by its new ID
  // alone. From here r holds the second ID.
  ASSERT_TRUE(list.Add(r, true));
  EXPECT_TRUE(kRowId.match(r.ID).hasMatch());
  EXPECT_NE(r.ID, firstId);
  ASSERT_EQ(list.Count(), 2);

  EXPECT_EQ(Cell("SELECT 出庫数 FROM 販売データ LIMIT 1"), "3");
  EXPECT_EQ(Cell("SELECT 出庫経費 FROM 販売データ LIMIT 1"), "1.5");
  // quote() tells NULL from an empty text: an unset amount must be stored as NULL, not as 0.
  EXPECT_EQ(Cell("SELECT quote(販売価格) FROM 販売データ LIMIT 1"), "NULL");

  SalesDataList loaded;
  ASSERT_TRUE(loaded.Query(QStringLiteral("A'1")));
  ASSERT_EQ(loaded.Count(), 2);
  SalesDataRecord back;
  ASSERT_TRUE(loaded.GetAt(0, back));
  SalesDataRecord expected = r;
  // The two rows differ in nothing but their ID, so either may come first; the ID is taken from
  // the row that was read. The four fields after it come from the item in 在庫データ, not from the
  // shipment.
  expected.ID = back.ID;
  expected.商品名 = QStringLiteral("名前");
  expected.商品ID = QStringLiteral("GID");
  expected.保管場所 = QStringLiteral("棚");
  expected.原価 = 500;
  EXPECT_EQ(back, expected);
  EXPECT_EQ(back.出庫情報.size(), 4000);

  // Update by 品番 and ID, then delete.
  back.出庫先 = QStringLiteral("新しい'先");
  ASSERT_TRUE(loaded.UpdateSalesRecord(back, back.ID));
  // Reading again proves that the change reached the table. The old destination must still be
  // there too, since the other row has the same 品番 and differs by ID.
  ASSERT_TRUE(loaded.Query(QStringLiteral("A'1")));
  QStringList destinations;
  for (const auto& s : loaded.Records()) destinations << s.出庫先;
  EXPECT_TRUE(destinations.contains(QStringLiteral("新しい'先")));
  EXPECT_TRUE(destinations.contains(QStringLiteral("O'Brien商店")));

  ASSERT_TRUE(loaded.Delete(back.品番, back.ID));
  EXPECT_EQ(loaded.Count(), 1);
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM 販売データ"), "1");
}

TEST_F(HistoryDbTest, SalesWritesThatChangeNoRowFailAndKeepTheList) {
  SalesDataList list;
  SalesDataRecord r = Sale("F0", "2024/01/01", 1);
  ASSERT_TRUE(list.Add(r, true));

  // Gone from the database only: false, the list keeps it.
  ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral("DELETE FROM 販売データ")));
  // Success means that a database row was changed. When none was, the record stays in the list, so
  // list and table can differ until the next query.
  EXPECT_FALSE(list.Delete(r.品番, r.ID));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_FALSE(list.UpdateSalesRecord(r, r.ID));

  // In the database only: deleted, true.
  ASSERT_TRUE(kv::TheDatabase().Execute(
      QStringLiteral("INSERT INTO 販売データ (品番,ID) VALUES ('F0','{DB-ONLY}')")));
  // The reverse case: the list does not hold this ID, yet the result is true because the table
  // did. The count stays 1 for the earlier record.
  EXPECT_TRUE(list.Delete(QStringLiteral("F0"), QStringLiteral("{DB-ONLY}")));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM 販売データ"), "0");

  // An address longer than its column is refused whole.
  SalesDataRecord tooLong = Sale("F0", "2024/01/02", 1);
  tooLong.住所 = QString(256, QChar(u'x'));
  EXPECT_FALSE(list.Add(tooLong, true));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM 販売データ"), "0");

  // out starts with a valid key, so the last check shows that GetAt past the end (index 1 of 1
  // record) clears the record it was given.
  SalesDataRecord out = r;
  EXPECT_FALSE(list.GetAt(1, out));
  EXPECT_FALSE(SalesDataRecordHasKey(out));
}

TEST_F(HistoryDbTest, AddInTheCallersTransactionFollowsIt) {
  SalesDataList sales;
  WarehousingHistoryList receipts;
  auto& db = kv::TheDatabase();
  ASSERT_TRUE(db.BeginTrans());
  SalesDataRecord s = Sale("F0", "2024/01/01", 1);
  WarehousingHistoryRecord w = Receipt("F0", "2024/01/01", 1);
  // With false the row joins the transaction the caller began, and the caller decides its end; the
  // rollback below must therefore remove both rows.
  ASSERT_TRUE(sales.Add(s, false));
  ASSERT_TRUE(receipts.AddWarehousingHistory(w, false));
  ASSERT_TRUE(db.Rollback());
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM 販売データ"), "0");
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM 入庫履歴"), "0");
}

TEST_F(HistoryDbTest, SalesQueryScopes) {
  SalesDataList writer;
  // Written latest first, so the expected lists, which run from the earliest date, cannot come
  // from insertion order.
  const char* dated[][2] = {{"F5", "2024/01/03"}, {"F0", "2024/01/02"}, {"A'1", "2024/01/01"}};
  for (const auto& item : dated) {
    SalesDataRecord r = Sale(item[0], item[1], 1);
    ASSERT_TRUE(writer.Add(r, true));
  }
  // A row whose item is gone from 在庫データ.
  ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral(
      "INSERT INTO 販売データ (品番,ID,販売日) VALUES ('GONE','{G}','2024/01/01')")));

  SalesDataList list;
  ASSERT_TRUE(list.Query(QString()));  // folder 0: CurrentFolder is unset
  EXPECT_EQ(Items(list), QStringList({"A'1", "F0"}));
  CurrentFolder.folderId = 5;
  ASSERT_TRUE(list.Query(QString()));
  EXPECT_EQ(Items(list), QStringList({"F5"}));
  // A'1 is in folder 0 while folder 5 is selected: naming an item overrides the folder.
  ASSERT_TRUE(list.Query(QStringLiteral("a'1")));  // the database folds letter case
  EXPECT_EQ(Items(list), QStringList({"A'1"}));

  kv::SetInOutScopeWholeProject(true);
  // With the whole-project scope the item passed in is ignored and the three items come back. GONE
  // is still left out, having no row in 在庫データ.
  ASSERT_TRUE(list.Query(QStringLiteral("F0")));
  EXPECT_EQ(Items(list), QStringList({"A'1", "F0", "F5"}));

  std::vector<SalesDataRecord> one;
  EXPECT_TRUE(list.QueryItem(QStringLiteral("F5"), one));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].品番, QStringLiteral("F5"));
  // The vector still holds F5's row at this point; a search without a result must empty it as well
  // as return false.
  EXPECT_FALSE(list.QueryItem(QStringLiteral("NONE"), one));
  EXPECT_TRUE(one.empty());
  EXPECT_TRUE(list.HasGoodsTurn(QStringLiteral("F0")));
  EXPECT_FALSE(list.HasGoodsTurn(QStringLiteral("GONE")));
}

TEST_F(HistoryDbTest, SalesKindsAndLineBreaksReadBack) {
  auto& db = kv::TheDatabase();
  const char* kinds[] = {"NULL", "0", "2", "3", "6", "7"};
  int n = 0;
  // The first arg fills both places of %1, so a row's ID and day are its number. The rising dates
  // make the rows come back in the order of kinds, which the index comparison below relies on. The
  // day is written as 0%1, so this works for up to nine kinds.
  for (const char* kind : kinds)
    ASSERT_TRUE(
        db.Execute(QStringLiteral("INSERT INTO 販売データ (品番,ID,販売日,種別,出庫情報) VALUES "
                                  "('F0','{%1}','2024/01/0%1',%2,'上\\r\\n下')")
                       .arg(++n)
                       .arg(QString::fromUtf8(kind))));
  SalesDataList list;
  ASSERT_TRUE(list.Query(QStringLiteral("F0")));
  ASSERT_EQ(list.Count(), 6);
  // NULL and 0 read back as 2, the others as stored.
  const int expected[] = {2, 2, 2, 3, 6, 7};
  for (int i = 0; i < 6; ++i) {
    SalesDataRecord r;
    ASSERT_TRUE(list.GetAt(i, r));
    EXPECT_EQ(r.種別, expected[i]) << kinds[i];
    EXPECT_EQ(r.出庫情報, QStringLiteral("上\r\n下"));
  }
}

TEST_F(HistoryDbTest, FailingQueryKeepsTheRecords) {
  SalesDataList sales;
  SalesDataRecord s = Sale("F0", "2024/01/01", 1);
  ASSERT_TRUE(sales.Add(s, true));
  WarehousingHistoryList receipts;
  WarehousingHistoryRecord w = Receipt("F0", "2024/01/01", 1);
  ASSERT_TRUE(receipts.AddWarehousingHistory(w, true));
  // A false from Execute is accepted as long as the statement was not refused. With 在庫データ gone,
  // the queries below cannot run, and the records added before must survive that.
  ASSERT_TRUE(kv::TheDatabase().Execute(QStringLiteral("DROP TABLE 在庫データ")) ||
              !kv::TheDatabase().LastExecuteRefused());
  EXPECT_FALSE(sales.Query(QString()));
  EXPECT_EQ(sales.Count(), 1);
  EXPECT_FALSE(receipts.Query(QString(), false));
  EXPECT_EQ(receipts.Count(), 1);
}

TEST(SalesFieldTextTest, InOutColumns) {
  SalesDataRecord r;
  r.通し番号 = 1234;
  r.出庫数 = 1234.567;
  r.原価 = 12.5;
  r.販売日 = QStringLiteral("2024/01/10");
  r.追加２ = QStringLiteral("e2");
  const struct {
    int column;
    // Quantities are cut to two decimals, not rounded: 1234.567 gives 1234.56. Column 12 has no
    // value set and empties the text, while 1, 7 and 28 leave the caller's text as it was.
    const char* text;
  } cases[] = {{0, "1234"}, {6, "1234.56"}, {9, "12.5"}, {12, ""},    {17, "2024/01/10"},
               {27, "e2"},  {1, "keep"},    {7, "keep"}, {28, "keep"}};
  for (const auto& c : cases) {
    QString text = QStringLiteral("keep");
    EXPECT_EQ(SalesFieldText(r, text, c.column), QString::fromUtf8(c.text)) << c.column;
  }
}

// ------------------------------------------------------ receiving history

TEST_F(HistoryDbTest, ReceivingRowRoundTripsWithQuotesAndNewIds) {
  WarehousingHistoryList list;
  WarehousingHistoryRecord r = Receipt("A'1", "2024/01/05", 10);
  r.ID = QStringLiteral("{OLD}");
  r.入庫先 = QStringLiteral("問屋'A");
  r.時刻 = QStringLiteral("101500");
  r.仕入 = 1.5;
  r.原価 = 300;
  r.種別 = 5;
  ASSERT_TRUE(list.AddWarehousingHistory(r, true));
  EXPECT_TRUE(kRowId.match(r.ID).hasMatch());
  EXPECT_EQ(Cell("SELECT 通し番号 FROM 入庫履歴"), "0");  // unset is stored as 0
  EXPECT_EQ(Cell("SELECT quote(経費１) FROM 入庫履歴"), "NULL");

  WarehousingHistoryList loaded;
  ASSERT_TRUE(loaded.Query(QStringLiteral("A'1"), false));
  ASSERT_EQ(loaded.Count(), 1);
  // 保管場所 stays unset in the expected record, because this query, unlike the one for shipments,
  // does not read it when asked for an item.
  WarehousingHistoryRecord expected = r;
  expected.通し番号 = 0;
  expected.商品名 = QStringLiteral("名前");
  expected.商品ID = QStringLiteral("GID");
  expected.rowId = std::stoll(Cell("SELECT rowid FROM 入庫履歴"));  // read with the row
  EXPECT_EQ(loaded.Records()[0], expected);

  WarehousingHistoryRecord changed = loaded.Records()[0];
  changed.入庫数 = 7;
  ASSERT_TRUE(loaded.UpdateWarehousingHistory(changed, changed.ID));
  EXPECT_EQ(Cell("SELECT 入庫数 FROM 入庫履歴"), "7");

  // The 品番 exists but the ID does not: both writes must fail and leave the list alone, as a row is
  // found by the two together.
  WarehousingHistoryRecord missing = changed;
  missing.ID = QStringLiteral("{NOT-THERE}");
  EXPECT_FALSE(loaded.UpdateWarehousingHistory(missing, missing.ID));
  EXPECT_FALSE(loaded.DeleteWarehousingHistory(missing.品番, missing.ID));
  EXPECT_EQ(loaded.Count(), 1);
  ASSERT_TRUE(loaded.DeleteWarehousingHistory(changed.品番, changed.ID));
  EXPECT_EQ(loaded.Count(), 0);
  EXPECT_EQ(Cell("SELECT COUNT(*) FROM 入庫履歴"), "0");
}

TEST_F(HistoryDbTest, ReceivingRowsReadCostAndKinds) {
  auto& db = kv::TheDatabase();
  // 1, 4, 5 and 8 are kept; the other numbers and NULL read as 0.
  const struct {
    const char* kind;
    int read;
  } kinds[] = {{"0", 0}, {"1", 1}, {"2", 0}, {"3", 0}, {"4", 4},   {"5", 5},
               {"6", 0}, {"7", 0}, {"8", 8}, {"9", 0}, {"NULL", 0}};
  int n = 0;
  for (const auto& k : kinds) {
    ++n;
    // The rows share one date, so 時刻 puts them in the order of kinds. It is padded to six digits
    // because as text 10 would sort before 2. The first row gets no cost, to show the fallback to
    // the item's own 10.
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO 入庫履歴 (ID,品番,日付,時刻,種別,原価) "
                                          "VALUES ('{%1}','F0','2024/01/01','%2',%3,%4)")
                               .arg(n)
                               .arg(n, 6, 10, QChar(u'0'))
                               .arg(QString::fromUtf8(k.kind))
                               .arg(n == 1 ? QStringLiteral("NULL") : QStringLiteral("77"))));
  }
  WarehousingHistoryList list;
  ASSERT_TRUE(list.Query(QStringLiteral("F0"), false));
  ASSERT_EQ(list.Count(), n);
  for (int i = 0; i < n; ++i) EXPECT_EQ(list.Records()[i].種別, kinds[i].read) << kinds[i].kind;
  EXPECT_EQ(list.Records()[0].原価, 10);  // the item's own cost
  EXPECT_EQ(list.Records()[1].原価, 77);
}

TEST_F(HistoryDbTest, ReceivingQueryScopesAndOrder) {
  WarehousingHistoryList writer;
  const struct {
    const char* item;
    const char* date;
    const char* time;
  } rows[] = {{"F5", "2024/01/02", "120000"},
              {"F0", "2024/01/02", "080000"},
              {"A'1", "2024/01/01", ""},
              {"GONE", "2024/01/01", ""}};
  for (const auto& row : rows) {
    WarehousingHistoryRecord r = Receipt(row.item, row.date, 1);
    r.時刻 = QString::fromUtf8(row.time);
    ASSERT_TRUE(writer.AddWarehousingHistory(r, true));
  }

  WarehousingHistoryList list;
  kv::SetInOutScopeWholeProject(false);
  CurrentFolder.folderId = 5;
  // Folder 5 is selected but has no effect in item mode. F0 comes before F5 although written after
  // it: on the same date 080000 precedes 120000.
  ASSERT_TRUE(list.Query(QString(), false));  // item mode, no item: everything
  EXPECT_EQ(Items(list), QStringList({"A'1", "F0", "F5"}));
  ASSERT_TRUE(list.Query(QStringLiteral("F0"), true));  // folder mode ignores the item
  EXPECT_EQ(Items(list), QStringList({"F5"}));
  EXPECT_EQ(list.Records()[0].保管場所, QStringLiteral("棚"));
  CurrentFolder = StockFolderRecord();
  ASSERT_TRUE(list.Query(QString(), true));
  EXPECT_EQ(Items(list), QStringList({"A'1", "F0"}));
  kv::SetInOutScopeWholeProject(true);
  ASSERT_TRUE(list.Query(QString(), true));
  EXPECT_EQ(Items(list), QStringList({"A'1", "F0", "F5"}));
  // Item mode keeps to the item even in the whole-project scope, where SalesDataList::Query would
  // return everything.
  ASSERT_TRUE(list.Query(QStringLiteral("A'1"), false));
  EXPECT_EQ(Items(list), QStringList({"A'1"}));
  EXPECT_TRUE(list.Records()[0].保管場所.isEmpty());  // item mode does not select it
}

TEST(WarehousingHistoryTest, LatestDateAndComparisons) {
  TSLtabCL table;
  table.SetColumnName(1, QStringLiteral("品番"));
  table.SetColumnName(2, QStringLiteral("日付"));
  table.SetCellW(1, 1, QStringLiteral("A"));
  table.SetCellW(1, 2, QStringLiteral("2023/12/31"));
  table.SetCellW(2, 1, QStringLiteral("A"));
  table.SetCellW(2, 2, QStringLiteral("2024/02/01"));
  WarehousingHistoryList list;
  // The date passed in is the least that can come back: an empty list returns it unchanged, even
  // when empty. Once rows are read, the later one wins, here 2024/02/01 over 2024/01/05.
  EXPECT_EQ(list.LatestDate(QStringLiteral("2024/01/05")), QStringLiteral("2024/01/05"));
  EXPECT_EQ(list.LatestDate(QString()), QString());
  list.ReadRows(table);
  EXPECT_EQ(list.LatestDate(QStringLiteral("2024/01/05")), QStringLiteral("2024/02/01"));
  EXPECT_EQ(list.LatestDate(QString()), QStringLiteral("2024/02/01"));

  WarehousingHistoryRecord a, b;
  a.品番 = b.品番 = QStringLiteral("A");
  a.日付 = b.日付 = QStringLiteral("2024/01/01");
  a.時刻 = QStringLiteral("090000");
  b.時刻 = QStringLiteral("100000");
  // Item and date are equal, so the time alone decides the order.
  EXPECT_TRUE(WarehousingHistoryRecordBefore(a, b));
  EXPECT_TRUE(WarehousingHistoryRecordAfter(b, a));
  EXPECT_FALSE(WarehousingHistoryRecordSame(a, b));
  b.時刻 = a.時刻;
  EXPECT_TRUE(WarehousingHistoryRecordSame(a, b));
  // Equal records must not count as before one another; sorting with std::sort requires such a
  // strict order.
  EXPECT_FALSE(WarehousingHistoryRecordBefore(a, b));
}

}  // namespace
