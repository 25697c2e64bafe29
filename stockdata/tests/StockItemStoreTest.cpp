// Derived totals and single-item writes against one real project database
// per suite: every case uses item numbers of its own.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "PageCache.h"
#include "CipherKey.h"
#include "ClsStockDataList.h"
#include "EveryItemSums.h"
#include "ItemKeyFold.h"
#include "ItemMovementSums.h"
#include "GoodsPictureFiles.h"
#include "Kvdatabasedef.h"
#include "ProjectDataTestSupport.h"
#include "ProjectRecord.h"
#include "RegistrySettings.h"
#include "SalesDataList.h"
#include "SettingsStore.h"
#include "ShipSummaryList.h"
#include "SqlQuote.h"
#include "SqlStatement.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "Stockfolderdef.h"
#include "Waresummarylistdef.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
QString Q(const char* text) { return kv::SqlQuote(U(text)); }
yxDAODataBase& Db() { return kv::TheDatabase(); }

class StockStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new QTemporaryDir;
    kv::SetSettingsFilePath(tmp_->filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(InitDatabaseEngine());
    const QString project = tmp_->filePath(QStringLiteral("project"));
    ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(project));
    ASSERT_EQ(kv::OpenProjectFile(QDir(project).filePath(QStringLiteral("kvpro.mdb"))), kv::ProjectFileOpen::Open);
  }
  static void TearDownTestSuite() {
    CloseProjectDatabase();
    kv::SetSettingsFilePath(QString());
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("TESTPRJ");
    CurrentProject.Dir = tmp_->filePath(QStringLiteral("project"));
    GlobalStockList.ClearItems();
    GlobalShipSummaryList.Clear();
    GlobalWareSummaryList.Clear();
  }
  void TearDown() override {
    if (raw_) sqlite3_close(raw_);
    raw_ = nullptr;
    GlobalStockList.ClearItems();
    kv::SetGoodsPictureFileHooks({});
  }

  static void AddItem(const char* goodsTurn, const char* cost = "100", const char* stock = "NULL",
                      int folder = 0) {
    ASSERT_TRUE(Db().Execute(
        U("INSERT INTO 在庫データ (品番,商品名,原価,在庫数,フォルダＩＤ,仕入個数) "
          "VALUES (%1,%2,%3,%4,%5,7)")
            .arg(Q(goodsTurn), kv::SqlQuote(U(goodsTurn) + U("の名前")), U(cost), U(stock))
            .arg(folder)));
  }
  // kind 0 receipt, 4 stock-taking (quantity = counted stock).
  static void Receive(const char* goodsTurn, const char* date, double quantity, int kind = 0,
                      const char* cost = "NULL") {
    ASSERT_TRUE(Db().Execute(U("INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,種別,原価) "
                               "VALUES (%1,%2,%3,%4,%5,%6)")
                                 .arg(kv::SqlQuote(QUuidText()), Q(goodsTurn))
                                 .arg(quantity)
                                 .arg(Q(date))
                                 .arg(kind)
                                 .arg(U(cost))));
  }
  static void Ship(const char* goodsTurn, const char* date, double quantity,
                   const char* price = "NULL", const char* fee = "NULL",
                   const char* transfer = "NULL") {
    ASSERT_TRUE(Db().Execute(U("INSERT INTO 販売データ (ID,品番,出庫数,販売日,種別,販売価格,手数料,"
                               "振込金額) VALUES (%1,%2,%3,%4,2,%5,%6,%7)")
                                 .arg(kv::SqlQuote(QUuidText()), Q(goodsTurn))
                                 .arg(quantity)
                                 .arg(Q(date), U(price), U(fee), U(transfer))));
  }
  // A second connection on the project file; the caller closes it.
  static sqlite3* OtherConnection(int flags) {
    sqlite3* db = nullptr;
    const QString path = QDir(CurrentProject.Dir).filePath(QStringLiteral("kvpro.mdb"));
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr), SQLITE_OK);
    EXPECT_TRUE(kv::ApplyProjectKey(db, kv::DatabasePassword().toStdString()));
    return db;
  }
  // Runs plain engine SQL (such as a trigger) beside the program's dialect,
  // on a second connection kept for the rest of the test (keying one costs
  // more than most statements).
  static void RawExec(const char* sql) {
    if (!raw_) raw_ = OtherConnection(SQLITE_OPEN_READWRITE);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw_, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  static QString QUuidText() { return QStringLiteral("{%1}").arg(++serial_); }
  static std::string Cell(const QString& sql) { return kvtest::Scalar(sql.toStdString()); }
  static std::string Count(const char* table, const char* column, const char* goodsTurn) {
    return Cell(U("SELECT COUNT(*) FROM %1 WHERE %2=%3").arg(U(table), U(column), Q(goodsTurn)));
  }
  static std::vector<std::string> Totals(const char* goodsTurn) {
    const auto rows = kvtest::Query(
        U("SELECT 在庫数,出庫数,在庫金額,販売価格,手数料,振込金額,粗利,出庫経費 FROM 在庫データ "
          "WHERE 品番=%1")
            .arg(Q(goodsTurn))
            .toStdString());
    return rows.size() > 1 ? rows[1] : std::vector<std::string>{};
  }
  static StockRecord Item(const char* goodsTurn) {
    StockRecord r;
    r.品番 = U(goodsTurn);
    return r;
  }

  static QTemporaryDir* tmp_;
  static int serial_;
  static sqlite3* raw_;
};
QTemporaryDir* StockStoreTest::tmp_ = nullptr;
int StockStoreTest::serial_ = 0;
sqlite3* StockStoreTest::raw_ = nullptr;

// ------------------------------------------------------------ stored totals

TEST_F(StockStoreTest, StoredTotalsAreTheSameWhetherOrNotTheItemIsLoaded) {
  struct Case {
    const char* goodsTurn;
    const char* cost;
    std::function<void(const char*)> movements;
    std::vector<std::string>
        expected;  // 在庫数 出庫数 在庫金額 販売価格 手数料 振込金額 粗利 出庫経費
  };
  const Case cases[] = {
      {"T1",
       "100",
       [](const char* g) {
         Receive(g, "2024/01/01", 10);
         Ship(g, "2024/01/02", 4, "250", "12.5", "950");
       },
       // 販売価格 and the fee are amounts, 4 × 250 and 4 × 12.5; the columns
       // 手数料 and 振込金額 hold the transfer and the fee
       {"6", "4", "600", "1000", "950", "50", "", ""}},
      {"T2",
       "100",
       [](const char* g) { Ship(g, "2024/01/02", 4); },
       {"-4", "4", "-400", "", "", "", "", ""}},
      {"T3",
       "200",
       [](const char* g) { Receive(g, "2024/01/01", 5); },
       {"5", "0", "1000", "", "", "", "", ""}},
      {"T4", "NULL", [](const char*) {}, {"0", "0", "", "", "", "", "", ""}},
      // stock-taking: 5 units left, valued at the item's 原価
      {"T5",
       "100",
       [](const char* g) {
         Receive(g, "2024/01/01", 10);
         Receive(g, "2024/01/02", 6, 4);
         Ship(g, "2024/01/03", 1);
       },
       {"5", "1", "500", "", "", "", "", ""}},
      // a count after the last shipment: nothing shipped since, the money
      // sums of the shipments stay
      {"T6",
       "100",
       [](const char* g) {
         Receive(g, "2024/01/01", 10);
         Ship(g, "2024/01/02", 4, "150", "15", "600");
         Receive(g, "2024/01/03", 7, 4);
       },
       {"7", "0", "700", "600", "600", "60", "", ""}},
      // receipts at two costs: the stock is valued at the item's 原価, as
      // the list shows it
      {"T7",
       "100",
       [](const char* g) {
         Receive(g, "2024/01/01", 10, 0, "100");
         Receive(g, "2024/01/02", 10, 0, "200");
         Ship(g, "2024/01/03", 5);
       },
       {"15", "5", "1500", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.goodsTurn);
    AddItem(c.goodsTurn, c.cost, "999");
    c.movements(c.goodsTurn);
    GlobalStockList.ClearItems();
    ASSERT_TRUE(UpdateStockTotals(Item(c.goodsTurn), true));
    EXPECT_EQ(Totals(c.goodsTurn), c.expected) << "not loaded";
    (void)Db().Execute(U("UPDATE 在庫データ SET 在庫数=999 WHERE 品番=%1").arg(Q(c.goodsTurn)));
    ASSERT_TRUE(ReloadStockItem(GlobalStockList, U(c.goodsTurn), false));
    ASSERT_TRUE(UpdateStockTotals(Item(c.goodsTurn), true));
    EXPECT_EQ(Totals(c.goodsTurn), c.expected) << "loaded";
  }
}

// Shipments of an item without cost and without receipts: its stock amount is
// zero, written "0" as every other total, never "-0".
TEST_F(StockStoreTest, TotalsOfNothingValuedAreZeroWithoutASign) {
  AddItem("Z1", "0");
  Ship("Z1", "2024/01/02", 4);
  const auto totals = kv::ComputeStockTotals(U("Z1"));
  const auto amount = std::find_if(totals.begin(), totals.end(),
                                   [](const auto& total) { return total.first == U("在庫金額"); });
  ASSERT_NE(amount, totals.end());
  EXPECT_EQ(amount->second, QStringLiteral("0"));
  GlobalStockList.ClearItems();
  ASSERT_TRUE(UpdateStockTotals(Item("Z1"), true));
  EXPECT_EQ(Totals("Z1"), (std::vector<std::string>{"-4", "4", "0", "", "", "", "", ""}));
}

// ------------------------------------------------------------ sums and loading

TEST_F(StockStoreTest, QuantitiesCountFromTheLastStockTakingMoneyOverEverything) {
  AddItem("S1");
  Ship("S1", "2024/02/01", 5, "100");
  Ship("S1", "2024/02/02", 3, "100");
  Receive("S1", "2024/02/01", 20);
  Receive("S1", "2024/02/03", 12, 4);
  Ship("S1", "2024/02/04", 2, "100");
  Receive("S1", "2024/02/05", 4);
  AddItem("S2");  // a stock-taking and no shipment after it
  Ship("S2", "2024/02/01", 5, "70");
  Receive("S2", "2024/02/03", 8, 4);

  ShipSummaryList all;
  ASSERT_TRUE(all.SumShipmentsByGoods(QString()));
  ASSERT_TRUE(all.Find(U("S1")));
  EXPECT_EQ(all.Find(U("S1"))->出庫数, 10);
  EXPECT_EQ(all.Find(U("S1"))->販売価格, 1000);  // 10 at 100
  WareSummaryList receipts;
  ASSERT_TRUE(receipts.Load(QString()));
  EXPECT_EQ(receipts.Find(U("S1"))->入庫数, 36);  // the plain sum

  // One item, recomputed: it moves to the end, the others stay.
  ASSERT_TRUE(all.SumShipmentsByGoods(U("S1")));
  ASSERT_EQ(all.Entries().back().品番, U("S1"));
  EXPECT_EQ(all.Find(U("S1"))->出庫数, 2);
  EXPECT_EQ(all.Find(U("S1"))->販売価格, 1000);
  ASSERT_TRUE(all.Find(U("S2")));
  ASSERT_TRUE(all.SumShipmentsByGoods(U("S2")));
  EXPECT_TRUE(kv::IsUnsetDouble(all.Find(U("S2"))->出庫数));
  EXPECT_EQ(all.Find(U("S2"))->販売価格, 350);
  ASSERT_TRUE(receipts.Load(U("S1")));
  EXPECT_EQ(receipts.Find(U("S1"))->入庫数, 16);  // count 12, then 4
}

// A take-back (kind 1) stores its share of the shipment's profit: the
// item's 粗利 is its shipments' 粗利 with the shares, whichever way the
// item's sums are taken (the stored totals, one item, the list load), and
// over the whole history like the shipments' money. Other receiving rows
// carry no profit of the item. The all-items statement sums the shipments
// alone: an item with a take-back is summed from its own rows.
TEST_F(StockStoreTest, TheItemsProfitCountsTheTakeBacksShares) {
  // The stored stock agrees with the quick sums of every item (322,000
  // received in all, 280,010 shipped): the list load shows those.
  AddItem("P1", "13579.5", "41990");
  Receive("P1", "2024/06/01", 300000);
  ASSERT_TRUE(Db().Execute(U("INSERT INTO 販売データ (ID,品番,出庫数,販売日,種別,振込金額,粗利) "
                             "VALUES (%1,'P1',280000,'2024/06/02',2,5600000000,1237740000)")
                               .arg(kv::SqlQuote(QUuidText()))));
  ASSERT_TRUE(Db().Execute(U("INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,種別,原価,粗利) "
                             "VALUES (%1,'P1',1000,'2024/06/03',1,13579.5,-4420500)")
                               .arg(kv::SqlQuote(QUuidText()))));
  ASSERT_TRUE(Db().Execute(U("UPDATE 入庫履歴 SET 粗利=999 WHERE 品番='P1' AND 種別=0")));
  Receive("P1", "2024/06/04", 21000, 4);  // a count after the take-back
  ASSERT_TRUE(Db().Execute(U("INSERT INTO 販売データ (ID,品番,出庫数,販売日,種別,粗利) "
                             "VALUES (%1,'P1',10,'2024/06/05',2,500)")
                               .arg(kv::SqlQuote(QUuidText()))));
  const double profit = 1233320000;

  const auto totals = kv::ComputeStockTotals(U("P1"));
  const auto stored = std::find_if(totals.begin(), totals.end(),
                                   [](const auto& total) { return total.first == U("粗利"); });
  ASSERT_NE(stored, totals.end());
  EXPECT_EQ(stored->second, U("1233320000"));
  ShipSummaryList sums;
  ASSERT_TRUE(sums.SumShipmentsByGoods(QString()));
  ASSERT_TRUE(sums.Find(U("P1")));
  EXPECT_EQ(sums.Find(U("P1"))->粗利, 1237740000 + 500);
  ASSERT_TRUE(sums.SumShipmentsByGoods(U("P1")));
  EXPECT_EQ(sums.Find(U("P1"))->粗利, profit);
  ClsStockDataList list;
  ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ WHERE 品番='P1'"), true));
  ASSERT_TRUE(list.FindItem(U("P1")));
  EXPECT_EQ(list.FindItem(U("P1"))->粗利, profit);
}

// A load keeps the file's pages in memory only while it runs: a page cache
// smaller than the file (here 4 pages) is what it was afterwards, whether
// the load succeeded or its statement was refused.
TEST_F(StockStoreTest, ALoadPutsThePageCacheSettingBack) {
  ASSERT_GT(kv::DatabaseFileKiB(), 4);
  ASSERT_TRUE(kv::TheDatabase().ExecuteAccepted("PRAGMA cache_size = 4"));
  ClsStockDataList list;
  EXPECT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ"), true));
  EXPECT_EQ(Cell(U("PRAGMA cache_size")), "4");
  EXPECT_FALSE(LoadStockList(list, U("SELECT * FROM 無い表"), true));
  EXPECT_EQ(Cell(U("PRAGMA cache_size")), "4");
}

TEST_F(StockStoreTest, LoadingRecomputesOnlyItemsWhoseStoredStockDisagrees) {
  AddItem("L1", "100", "6");
  Receive("L1", "2024/03/01", 10);
  Ship("L1", "2024/03/02", 4);
  AddItem("L2", "100", "5");
  Receive("L2", "2024/03/01", 10);
  Ship("L2", "2024/03/02", 4);
  AddItem("L3", "100", "0");  // nothing moved: 0, shipments unset, stored 仕入個数 shown

  ClsStockDataList list;
  ASSERT_TRUE(LoadStockList(
      list, U("SELECT * FROM 在庫データ WHERE 品番 IN ('L1','L2','L3') ORDER BY 品番"), true));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.FindItem(U("L1"))->在庫数, 6);
  EXPECT_EQ(list.FindItem(U("L2"))->在庫数, 6);
  EXPECT_EQ(list.FindItem(U("L2"))->出庫数, 4);
  EXPECT_EQ(list.FindItem(U("L3"))->在庫数, 0);
  EXPECT_TRUE(kv::IsUnsetDouble(list.FindItem(U("L3"))->出庫数));
  EXPECT_EQ(list.FindItem(U("L3"))->receivedTotal, 7);
  // The recomputed item's sums were read again (and so moved to the end);
  // the agreeing one kept its place from the all-items query.
  EXPECT_EQ(GlobalShipSummaryList.Entries().back().品番, U("L2"));
  const auto& entries = GlobalShipSummaryList.Entries();
  const auto l1 = std::find_if(entries.begin(), entries.end(),
                               [](const ShipSummaryEntry& e) { return e.品番 == U("L1"); });
  EXPECT_NE(l1 + 1, entries.end());
}

// The sum lists know whether they hold every item's sums: filled for every
// item by a load with sums or an all-items refill, kept through one item's
// refill, lost when emptied. A load without sums takes them as they stand.
TEST_F(StockStoreTest, TheSumListsKnowWhetherTheyHoldEveryItem) {
  AddItem("ZS", "100", "0");
  Receive("ZS", "2024/09/01", 5);
  Ship("ZS", "2024/09/02", 5, "100");
  const QString sql = U("SELECT * FROM 在庫データ WHERE 品番='ZS'");
  ClsStockDataList list;
  EXPECT_FALSE(GlobalShipSummaryList.HoldsEveryItem());
  ASSERT_TRUE(LoadStockList(list, sql, false));
  EXPECT_FALSE(GlobalShipSummaryList.HoldsEveryItem());
  EXPECT_FALSE(GlobalWareSummaryList.HoldsEveryItem());
  ASSERT_TRUE(LoadStockList(list, sql, true));
  EXPECT_TRUE(GlobalShipSummaryList.HoldsEveryItem());
  EXPECT_TRUE(GlobalWareSummaryList.HoldsEveryItem());
  EXPECT_EQ(list.FindItem(U("ZS"))->販売価格, 500);

  ASSERT_TRUE(Db().Execute(U("UPDATE 販売データ SET 販売価格=200 WHERE 品番='ZS'")));
  ASSERT_TRUE(LoadStockList(list, sql, false));
  EXPECT_EQ(list.FindItem(U("ZS"))->販売価格, 500);
  ASSERT_TRUE(GlobalShipSummaryList.SumShipmentsByGoods(U("ZS")));
  EXPECT_TRUE(GlobalShipSummaryList.HoldsEveryItem());
  ASSERT_TRUE(LoadStockList(list, sql, false));
  EXPECT_EQ(list.FindItem(U("ZS"))->販売価格, 1000);
  GlobalShipSummaryList.Clear();
  EXPECT_FALSE(GlobalShipSummaryList.HoldsEveryItem());
  ShipSummaryList all;
  ASSERT_TRUE(all.SumShipmentsByGoods(QString()));
  EXPECT_TRUE(all.HoldsEveryItem());
}

TEST_F(StockStoreTest, ManyDisagreeingItemsGetTheSameTotalsAsOneByOne) {
  // More items than one statement takes, each with a stock-taking, plus
  // items whose rows differ from them in what they hold.
  ASSERT_TRUE(Db().BeginTrans());
  for (int i = 0; i < 430; ++i) {
    const QByteArray goodsTurn = QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')).toUtf8();
    AddItem(goodsTurn.constData(), "100", "0");
    Receive(goodsTurn.constData(), "2024/05/01", 10 + i % 7);
    Receive(goodsTurn.constData(), "2024/05/02", 3 + i % 5, 4);
    if (i % 3 != 0) Ship(goodsTurn.constData(), "2024/05/03", 1 + i % 2, "50");
  }
  ASSERT_TRUE(Db().CommitTrans());
  AddItem("Mq'1", "100", "0");  // a quote; shipped only
  Ship("Mq'1", "2024/05/03", 2, "80");
  AddItem("MCase", "100", "0");  // rows stored under another letter case
  Receive("mcase", "2024/05/01", 9);
  Receive("MCASE", "2024/05/02", 4, 4);
  Ship("mCase", "2024/05/03", 1, "10");
  AddItem("MNone", "100", "3");  // a stale stored stock and no rows

  const QString sql = U("SELECT * FROM 在庫データ WHERE 品番 LIKE 'M*' ORDER BY 品番");
  ClsStockDataList loaded;
  ASSERT_TRUE(LoadStockList(loaded, sql, true));
  ASSERT_EQ(loaded.Count(), 433);
  int checked = 0;
  loaded.ForEachItem([&](StockRecord& got) {
    ClsStockDataList single;
    ASSERT_TRUE(ReloadStockItem(single, got.品番, false));
    const StockRecord* want = single.FindItem(got.品番);
    ASSERT_TRUE(want);
    const auto same = [](double a, double b) {
      return kv::IsUnsetDouble(a) ? kv::IsUnsetDouble(b) : a == b;
    };
    EXPECT_TRUE(same(got.在庫数, want->在庫数)) << got.品番.toStdString();
    EXPECT_EQ(got.出庫数, want->出庫数) << got.品番.toStdString();
    EXPECT_TRUE(same(got.販売価格, want->販売価格)) << got.品番.toStdString();
    EXPECT_TRUE(same(got.receivedTotal, want->receivedTotal)) << got.品番.toStdString();
    ++checked;
  });
  EXPECT_EQ(checked, 433);
  EXPECT_EQ(loaded.FindItem(U("M001"))->在庫数, 3 + 1 - 2);
  EXPECT_EQ(loaded.FindItem(U("Mq'1"))->在庫数, -2);
  EXPECT_EQ(loaded.FindItem(U("MCase"))->在庫数, 4 - 1);
  EXPECT_EQ(loaded.FindItem(U("MNone"))->在庫数, 0);
}

// ------------------------------------------------------------ all-items sums in one read

// Rows whose sums depend on how they are added (decimals binary fractions
// do not hold, an amount of sixteen digits, nulls), item numbers stored in
// other letter cases and widths, take-backs, stock-takings and rows of no
// item: the sums of one read of each table are the grouped statements'
// sums, entry for entry and in their order, and an item summed from its own
// rows gets what the statements give it.
TEST_F(StockStoreTest, OneReadOfEachTableSumsAsTheGroupedStatementsDo) {
  const auto sale = [](const char* goods, const char* date, const char* quantity, const char* price,
                       const char* fee, const char* transfer, const char* profit, const char* expense) {
    ASSERT_TRUE(Db().Execute(U("INSERT INTO 販売データ (ID,品番,出庫数,販売日,種別,販売価格,手数料,振込金額,粗利,"
                               "出庫経費) VALUES (%1,%2,%3,%4,2,%5,%6,%7,%8,%9)")
                                 .arg(kv::SqlQuote(QUuidText()), goods ? Q(goods) : U("NULL"), U(quantity),
                                      Q(date), U(price), U(fee), U(transfer), U(profit), U(expense))));
  };
  const auto receipt = [](const char* goods, const char* date, const char* quantity, int kind,
                          const char* profit = "NULL", const char* paid = "NULL") {
    ASSERT_TRUE(Db().Execute(U("INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,種別,粗利,仕入) "
                               "VALUES (%1,%2,%3,%4,%5,%6,%7)")
                                 .arg(kv::SqlQuote(QUuidText()), goods ? Q(goods) : U("NULL"), U(quantity),
                                      Q(date))
                                 .arg(kind)
                                 .arg(U(profit), U(paid))));
  };
  AddItem("OA", "100", "0");
  receipt("OA", "2024/07/01", "10", 0);
  receipt("OA", "2024/07/01", "0.1", 0);
  receipt("OA", "2024/07/02", "0.2", 0);
  sale("OA", "2024/07/03", "0.1", "1234.5678", "0.3333", "123456789012.3456", "-0.5", "NULL");
  sale("OA", "2024/07/03", "0.2", "0.1", "NULL", "0.7", "0.1", "3");
  sale("OA", "2024/07/04", "0.7", "NULL", "1", "NULL", "NULL", "NULL");
  AddItem("Ob", "100", "0");  // rows under other letter cases
  receipt("OB", "2024/07/01", "4", 0);
  sale("ob", "2024/07/02", "1", "10", "1", "9", "8", "0");
  AddItem("ＯＣ", "100", "0");  // full-width letters
  receipt("ｏｃ", "2024/07/01", "2", 0);
  sale("ｏＣ", "2024/07/02", "1", "20", "NULL", "20", "5", "NULL");
  AddItem("OD", "100", "0");  // take-backs: their shares of profit and transfer
  receipt("OD", "2024/07/01", "10", 0);
  sale("OD", "2024/07/02", "5", "300", "10", "987654321098.7654", "1000.25", "NULL");
  receipt("OD", "2024/07/03", "1", 1, "-200.05", "987654321098.7654");
  receipt("OD", "2024/07/03", "1", 1, "NULL", "0.1");
  AddItem("OE", "100", "5");  // stock-takings; the stored stock disagrees
  sale("OE", "2024/07/01", "2", "50", "NULL", "100", "40", "NULL");
  receipt("OE", "2024/07/01", "10", 0);
  receipt("OE", "2024/07/02", "3", 4);
  receipt("OE", "2024/07/02", "2.5", 0);
  sale("OE", "2024/07/03", "1", "60", "NULL", "60", "10", "NULL");
  receipt("OE", "2024/07/04", "6", 4);
  AddItem("OF", "100", "7");  // a stock-taking alone, shipped nothing
  receipt("OF", "2024/07/02", "7.25", 4);
  AddItem("OG", "100", "0");  // nothing moved
  receipt("OZ", "2024/07/01", "5", 0);  // rows of no item, and of none at all
  sale("OZ", "2024/07/02", "1", "1", "1", "1", "1", "1");
  receipt(nullptr, "2024/07/01", "5", 0);
  sale(nullptr, "2024/07/02", "1", "1", "1", "1", "1", "1");

  kv::EveryItemSums every;
  ASSERT_TRUE(every.Read());
  const std::vector<ShipSummaryEntry> ship = every.TakeShipEntries();
  const std::vector<WareSummaryRecord> ware = every.TakeWareRecords();
  ShipSummaryList shipByStatement;
  ASSERT_TRUE(shipByStatement.SumShipmentsByGoods(QString()));
  WareSummaryList wareByStatement;
  ASSERT_TRUE(wareByStatement.Load(QString()));
  ASSERT_EQ(ship.size(), shipByStatement.Entries().size());
  for (std::size_t i = 0; i < ship.size(); ++i) {
    const ShipSummaryEntry& got = ship[i];
    const ShipSummaryEntry& want = shipByStatement.Entries()[i];
    SCOPED_TRACE(want.品番.toStdString());
    EXPECT_EQ(got.品番, want.品番);
    EXPECT_EQ(got.出庫数, want.出庫数);
    EXPECT_EQ(got.出庫経費, want.出庫経費);
    EXPECT_EQ(got.粗利, want.粗利);
    EXPECT_EQ(got.販売価格, want.販売価格);
    EXPECT_EQ(got.振込金額, want.振込金額);
    EXPECT_EQ(got.手数料, want.手数料);
  }
  ASSERT_EQ(ware.size(), wareByStatement.Records().size());
  for (std::size_t i = 0; i < ware.size(); ++i) {
    SCOPED_TRACE(wareByStatement.Records()[i].品番.toStdString());
    EXPECT_EQ(ware[i].品番, wareByStatement.Records()[i].品番);
    EXPECT_EQ(ware[i].入庫数, wareByStatement.Records()[i].入庫数);
  }
  // The figures that tell binary sums from exact ones are there.
  const auto od = std::find_if(ship.begin(), ship.end(), [](const ShipSummaryEntry& e) { return e.品番 == U("OD"); });
  ASSERT_NE(od, ship.end());
  EXPECT_EQ(od->振込金額, 987654321098.7654);
  // The items whose figures the plain sums cannot give: those with a
  // take-back or a stock-taking. The suite's other cases leave items of
  // their own in the file; only this case's are looked at.
  QStringList summedByRows = every.ItemsWithOwnKinds();
  summedByRows.removeIf([](const QString& goods) { return !goods.startsWith(QLatin1Char('O')); });
  EXPECT_EQ(summedByRows, (QStringList{U("OD"), U("OE"), U("OF")}));

  // An item with a stock-taking (and no take-back) is summed from the rows
  // the read kept; another is left to the statements.
  for (const char* goods : {"oe", "OF"}) {  // "oe": OE as the database finds it
    SCOPED_TRACE(goods);
    kv::ItemMovementTotals got;
    ASSERT_TRUE(every.LeanTotalsOf(U(goods), got));
    std::vector<kv::ItemMovementTotals> want;
    ASSERT_TRUE(kv::SumItemMovementsOfItems({U(goods)}, want));
    ASSERT_EQ(want.size(), 1u);
    EXPECT_EQ(got.anyReceipt, want[0].anyReceipt);
    EXPECT_EQ(got.anyShipment, want[0].anyShipment);
    EXPECT_EQ(got.sums.received, want[0].sums.received);
    EXPECT_EQ(got.sums.shipped, want[0].sums.shipped);
    EXPECT_EQ(got.sums.粗利, want[0].sums.粗利);
    EXPECT_EQ(got.sums.販売価格, want[0].sums.販売価格);
    EXPECT_EQ(got.sums.振込金額, want[0].sums.振込金額);
    EXPECT_EQ(got.sums.手数料, want[0].sums.手数料);
    EXPECT_EQ(got.sums.出庫経費, want[0].sums.出庫経費);
  }
  kv::ItemMovementTotals none;
  EXPECT_FALSE(every.LeanTotalsOf(U("OE"), none));  // its rows are spent
  EXPECT_FALSE(every.LeanTotalsOf(U("OA"), none));
  EXPECT_FALSE(every.LeanTotalsOf(U("OD"), none));  // a take-back's ties are not read
  EXPECT_FALSE(every.LeanTotalsOf(U("OZ"), none));

  // The load shows every item as reading it alone does.
  ClsStockDataList loaded;
  ASSERT_TRUE(LoadStockList(loaded, U("SELECT * FROM 在庫データ WHERE 品番 LIKE 'O*' OR 品番='ＯＣ'"), true));
  ASSERT_EQ(loaded.Count(), 7);
  loaded.ForEachItem([&](StockRecord& got) {
    SCOPED_TRACE(got.品番.toStdString());
    ClsStockDataList single;
    ASSERT_TRUE(ReloadStockItem(single, got.品番, false));
    const StockRecord* want = single.FindItem(got.品番);
    ASSERT_TRUE(want);
    EXPECT_EQ(got.在庫数, want->在庫数);
    EXPECT_EQ(got.出庫数, want->出庫数);
    EXPECT_EQ(got.販売価格, want->販売価格);
    EXPECT_EQ(got.振込金額, want->振込金額);
    EXPECT_EQ(got.粗利, want->粗利);
    EXPECT_EQ(got.receivedTotal, want->receivedTotal);
  });
  EXPECT_EQ(loaded.FindItem(U("OE"))->在庫数, 6 - 0);
  EXPECT_EQ(loaded.FindItem(U("OF"))->在庫数, 7.25);
  // OD's take-backs return 2 pieces, their shares of the profit and of
  // 振込金額 (tied to no shipment, they leave 販売価格 and 手数料).
  EXPECT_EQ(loaded.FindItem(U("OD"))->在庫数, 10 - 5 + 2);
  EXPECT_EQ(loaded.FindItem(U("OD"))->粗利, 1000.25 - 200.05);
  EXPECT_EQ(loaded.FindItem(U("OD"))->振込金額, -0.1);
  EXPECT_EQ(loaded.FindItem(U("OD"))->receivedTotal, 10);
}

// What one read cannot sum as the statements do is left to them: an item
// number stored twice in 在庫データ (the statements join its rows twice), a
// text in a summed column, a summed column that is no currency column (the
// engine's plain sum adds its numbers another way).
TEST_F(StockStoreTest, TheStatementsSumWhatOneReadLeavesToThem) {
  AddItem("QA", "100", "0");
  Receive("QA", "2024/08/01", 10);
  Ship("QA", "2024/08/02", 3, "100");
  const struct {
    const char* what;
    bool past;  // written past the program's conversions, as another program could
    const char* make;
    const char* undo;
  } cases[] = {
      {"an item number twice", false, "INSERT INTO 在庫データ (品番,在庫数) VALUES ('qa',0)",
       "DELETE FROM 在庫データ WHERE rowid=(SELECT MAX(rowid) FROM 在庫データ)"},
      {"a text in a summed column", true,
       "UPDATE 入庫履歴 SET 入庫数='十' WHERE rowid=(SELECT MAX(rowid) FROM 入庫履歴)",
       "UPDATE 入庫履歴 SET 入庫数=10 WHERE rowid=(SELECT MAX(rowid) FROM 入庫履歴)"},
      {"a whole-number 出庫数", false, "ALTER TABLE 販売データ ALTER COLUMN 出庫数 INTEGER",
       "ALTER TABLE 販売データ ALTER COLUMN 出庫数 MONEY"},
  };
  const auto run = [](bool past, const char* sql) {
    if (past)
      RawExec(sql);
    else
      ASSERT_TRUE(Db().ExecuteAccepted(U(sql))) << sql;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    run(c.past, c.make);
    kv::EveryItemSums every;
    EXPECT_FALSE(every.Read());
    ClsStockDataList loaded;
    ASSERT_TRUE(LoadStockList(loaded, U("SELECT * FROM 在庫データ WHERE 品番='QA'"), true));
    ShipSummaryList byStatement;
    ASSERT_TRUE(byStatement.SumShipmentsByGoods(QString()));
    // The load's sums of the item are the statements' sums (with the item
    // twice, its shipments joined twice under the spelling stored last).
    const auto entryOf = [](const std::vector<ShipSummaryEntry>& entries) {
      const auto it = std::find_if(entries.begin(), entries.end(),
                                   [](const ShipSummaryEntry& e) { return kv::SameFoldedKey(e.品番, U("QA")); });
      return it == entries.end() ? ShipSummaryEntry() : *it;
    };
    const ShipSummaryEntry want = entryOf(byStatement.Entries());
    const ShipSummaryEntry got = entryOf(GlobalShipSummaryList.Entries());
    EXPECT_FALSE(want.品番.isEmpty());
    EXPECT_EQ(got.品番, want.品番);
    EXPECT_EQ(got.販売価格, want.販売価格);
    run(c.past, c.undo);
    EXPECT_TRUE(every.Read());
  }
}

// The load holds its rows compact while it keeps the file's pages and
// builds the records afterwards: each record is what reading its row alone
// gives, cell for cell (a long text, texts at the edge of a short cell, a
// lone blank, empty texts and NULLs, decimals, a later row of the same item
// number).
TEST_F(StockStoreTest, ALoadedRecordIsWhatItsRowReadAloneGives) {
  const QString longText(300, QChar(u'長'));
  const QString edge(253, QLatin1Char('x')), overEdge(254, QLatin1Char('y'));
  const struct {
    const char* goodsTurn;
    QString name, description, note, url, photo;
    const char* extra;  // 追加１ as SQL
    const char* cost;
  } rows[] = {
      {"W1", U("短い名前"), longText, U(" "), edge, overEdge, "''", "1234.5678"},
      {"W'2", U(""), U("一行目\\r\\n二行目"), U("備考"), U(""), U(""), "NULL", "0.0001"},
      {"W3", U("最初の行"), U(""), U(""), U(""), U(""), "'追加'", "100"},
      {"W3", U("後の行"), U("説明"), U(""), U(""), U(""), "NULL", "200"},
  };
  for (const auto& r : rows)
    ASSERT_TRUE(Db().Execute(U("INSERT INTO 在庫データ (品番,商品名,商品説明,備考,URL,写真１,追加１,原価,仕入,棚卸,"
                               "通し番号) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%8,1,77)")
                                 .arg(Q(r.goodsTurn), kv::SqlQuote(r.name), kv::SqlQuote(r.description),
                                      kv::SqlQuote(r.note), kv::SqlQuote(r.url), kv::SqlQuote(r.photo), U(r.extra),
                                      U(r.cost))));

  ClsStockDataList loaded;
  ASSERT_TRUE(LoadStockList(loaded, U("SELECT * FROM 在庫データ WHERE 品番 IN ('W1','W''2','W3')"), true));
  ASSERT_EQ(loaded.Count(), 3);
  for (const char* goodsTurn : {"W1", "W'2", "W3"}) {
    SCOPED_TRACE(goodsTurn);
    ClsStockDataList single;
    ASSERT_TRUE(ReloadStockItem(single, U(goodsTurn), false));
    ASSERT_TRUE(loaded.FindItem(U(goodsTurn)) && single.FindItem(U(goodsTurn)));
    StockRecord got = *loaded.FindItem(U(goodsTurn));
    const StockRecord& want = *single.FindItem(U(goodsTurn));
    got.loadOrder = want.loadOrder;  // the row of its own query
    EXPECT_TRUE(got == want);
  }
  const StockRecord& w1 = *loaded.FindItem(U("W1"));
  EXPECT_EQ(w1.商品説明, longText);
  EXPECT_EQ(w1.URL, edge);
  EXPECT_EQ(w1.写真１, overEdge);
  EXPECT_TRUE(w1.備考.isEmpty());
  EXPECT_EQ(w1.原価, 1234.5678);
  EXPECT_EQ(loaded.FindItem(U("W'2"))->商品説明, U("一行目\r\n二行目"));
  EXPECT_EQ(loaded.FindItem(U("W3"))->商品名, U("後の行"));
  EXPECT_EQ(loaded.FindItem(U("W3"))->原価, 200);
}

// The load holds each item number once: the list's record and both sums
// read for every item share the one text.
TEST_F(StockStoreTest, ALoadHoldsEachItemNumberOnce) {
  AddItem("H1", "100", "6");
  Receive("H1", "2024/03/01", 10);
  Ship("H1", "2024/03/02", 4);
  ClsStockDataList list;
  ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ WHERE 品番='H1'"), true));
  ASSERT_TRUE(list.FindItem(U("H1")) && GlobalShipSummaryList.Find(U("H1")) && GlobalWareSummaryList.Find(U("H1")));
  const QChar* listed = list.FindItem(U("H1"))->品番.constData();
  EXPECT_EQ(GlobalShipSummaryList.Find(U("H1"))->品番.constData(), listed);
  EXPECT_EQ(GlobalWareSummaryList.Find(U("H1"))->品番.constData(), listed);
}

// A loaded list's items live in the list's own pool: a second load of the
// same rows holds just what the first did (nothing of the first load kept
// beside it), and the emptied list holds nothing.
TEST_F(StockStoreTest, AListLoadedAgainHoldsWhatItHeldAndEmptiedNothing) {
  constexpr int kItems = 120;
  for (int i = 0; i < kItems; ++i)
    AddItem(QStringLiteral("LP%1").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData(), "100", "0");
  const QString sql = U("SELECT * FROM 在庫データ WHERE 品番 BETWEEN 'LP000' AND 'LP999'");
  ClsStockDataList list;
  ASSERT_TRUE(LoadStockList(list, sql, true));
  ASSERT_EQ(list.Count(), kItems);
  const std::size_t held = list.Memory().HeldBytes();
  EXPECT_GE(held, kItems * sizeof(StockRecord));
  EXPECT_LE(held, kItems * (sizeof(StockRecord) + 512));
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(LoadStockList(list, sql, true));
    ASSERT_EQ(list.Count(), kItems);
    EXPECT_EQ(list.Memory().HeldBytes(), held);
  }
  list.ClearItems();
  EXPECT_EQ(list.Memory().HeldBytes(), 0u);
  EXPECT_EQ(list.Memory().HeldPieces(), 0u);
}

// ------------------------------------------------------------ item writes

TEST_F(StockStoreTest, QuotedItemNumberGoesThroughEveryOperation) {
  StockRecord r = Item("A'1");
  r.商品名 = U("引用");
  r.原価 = 100;
  r.setParts = {{U("A'1"), U("B'2"), U(""), 2, 1}};
  ClsStockDataList list;
  ASSERT_TRUE(InsertStockRecord(list, r, {.ownTransaction = true, .recomputeTotals = true, .reloadRecord = true}));
  EXPECT_EQ(Count("在庫データ", "品番", "A'1"), "1");
  EXPECT_EQ(Count("群体マスタ", "親品番", "A'1"), "1");
  ASSERT_TRUE(list.FindItem(U("A'1")));

  Receive("A'1", "2024/04/01", 3);
  r.商品名 = U("変更");
  ASSERT_TRUE(UpdateStockRecord(list, r, {.ownTransaction = true, .recomputeTotals = true}));
  EXPECT_EQ(Cell(U("SELECT 商品名 FROM 在庫データ WHERE 品番='A''1'")), "変更");
  EXPECT_EQ(list.FindItem(U("A'1"))->在庫数, 3);

  ASSERT_TRUE(ReloadStockItem(list, U("A'1"), true));
  StockRecord reread = Item("A'1");
  ASSERT_TRUE(ReloadStockRecord(reread, true));
  EXPECT_EQ(reread.在庫数, 3);

  ASSERT_TRUE(RenameGoodsTurn(list, U("A'1"), U("A'9")));
  for (const char* table : {"在庫データ", "入庫履歴"}) EXPECT_EQ(Count(table, "品番", "A'9"), "1");
  EXPECT_EQ(Count("群体マスタ", "親品番", "A'9"), "1");
  ASSERT_TRUE(list.FindItem(U("A'9")));

  ASSERT_TRUE(DeleteStockRecords(list, U("A'9"), TRASH_FOLDER_ID));
  EXPECT_EQ(Count("在庫データ", "品番", "A'9"), "0");
  EXPECT_FALSE(list.FindItem(U("A'9")));
}

TEST_F(StockStoreTest, RenameChangesEveryTableAndTheSetsThatUseTheItem) {
  AddItem("R1");
  AddItem("RSET");
  Receive("R1", "2024/05/01", 1);
  Ship("R1", "2024/05/02", 1);
  (void)Db().Execute(U("INSERT INTO 群体マスタ (親品番,子品番,個数,順位) VALUES ('R1','X',1,1)"));
  (void)Db().Execute(U("INSERT INTO 群体マスタ (親品番,子品番,個数,順位) VALUES ('RSET','R1',1,1)"));
  ClsStockDataList list;
  ASSERT_TRUE(RenameGoodsTurn(list, U("R1"), U("R2")));
  for (const char* table : {"在庫データ", "販売データ", "入庫履歴"}) {
    EXPECT_EQ(Count(table, "品番", "R2"), "1") << table;
    EXPECT_EQ(Count(table, "品番", "R1"), "0") << table;
  }
  EXPECT_EQ(Count("群体マスタ", "親品番", "R2"), "1");
  EXPECT_EQ(Count("群体マスタ", "子品番", "R2"), "1");
  EXPECT_EQ(Count("群体マスタ", "子品番", "R1"), "0");
}

TEST_F(StockStoreTest, RefusedRowsReportFailureAndKeepWhatWasStored) {
  RawExec(
      "CREATE TRIGGER refuse_item BEFORE INSERT ON 在庫データ WHEN NEW.品番='BAD' "
      "BEGIN SELECT RAISE(ABORT,'refused'); END");
  RawExec(
      "CREATE TRIGGER refuse_part BEFORE INSERT ON 群体マスタ WHEN NEW.子品番='BADPART' "
      "BEGIN SELECT RAISE(ABORT,'refused'); END");
  ClsStockDataList list;
  StockRecord bad = Item("BAD");
  EXPECT_FALSE(InsertStockRecord(list, bad, {.ownTransaction = true}));
  EXPECT_EQ(list.Count(), 0);

  StockRecord badPart = Item("F1");
  badPart.setParts = {{U("F1"), U("OK"), U(""), 1, 1}, {U("F1"), U("BADPART"), U(""), 1, 2}};
  EXPECT_FALSE(InsertStockRecord(list, badPart, {.ownTransaction = true}));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(Count("在庫データ", "品番", "F1"), "0");
  EXPECT_EQ(Count("群体マスタ", "親品番", "F1"), "0");

  // An update whose parts are refused keeps the stored composition.
  StockRecord good = Item("F2");
  good.setParts = {{U("F2"), U("OK"), U(""), 1, 1}};
  ASSERT_TRUE(InsertStockRecord(list, good, {.ownTransaction = true}));
  good.setParts.push_back({U("F2"), U("BADPART"), U(""), 1, 2});
  good.商品名 = U("変更");
  EXPECT_FALSE(UpdateStockRecord(list, good, {.ownTransaction = true}));
  EXPECT_EQ(Count("群体マスタ", "親品番", "F2"), "1");
  EXPECT_EQ(Cell(U("SELECT 商品名 FROM 在庫データ WHERE 品番='F2'")), "");
  // The row of an item that is gone is not re-created.
  EXPECT_FALSE(UpdateStockRecord(list, Item("GONE"), {.ownTransaction = true}));

  // Inside a caller's transaction the own one is a save point: the caller's
  // earlier write survives the refused insert.
  ASSERT_TRUE(Db().BeginTrans());
  AddItem("F3");
  EXPECT_FALSE(InsertStockRecord(list, badPart, {.ownTransaction = true}));
  ASSERT_TRUE(Db().CommitTrans());
  EXPECT_EQ(Count("在庫データ", "品番", "F3"), "1");
  EXPECT_EQ(Count("在庫データ", "品番", "F1"), "0");
  // And the caller's rollback undoes an own transaction committed inside it.
  ASSERT_TRUE(Db().BeginTrans());
  StockRecord inner = Item("F4");
  EXPECT_TRUE(InsertStockRecord(list, inner, {.ownTransaction = true}));
  ASSERT_TRUE(Db().Rollback());
  EXPECT_EQ(Count("在庫データ", "品番", "F4"), "0");
  RawExec("DROP TRIGGER refuse_item");
  RawExec("DROP TRIGGER refuse_part");

  // A refused move into the trash or a refused delete is reported; the item
  // stays where it was, in the database and in the list.
  RawExec(
      "CREATE TRIGGER refuse_move BEFORE UPDATE ON 在庫データ WHEN OLD.品番='F2' "
      "BEGIN SELECT RAISE(ABORT,'refused'); END");
  RawExec(
      "CREATE TRIGGER refuse_delete BEFORE DELETE ON 入庫履歴 WHEN OLD.品番='F2' "
      "BEGIN SELECT RAISE(ABORT,'refused'); END");
  Receive("F2", "2024/04/01", 1);
  const std::string folder = Cell(U("SELECT フォルダＩＤ FROM 在庫データ WHERE 品番='F2'"));
  EXPECT_FALSE(DeleteStockRecords(list, U("F2"), 0));
  EXPECT_EQ(Cell(U("SELECT フォルダＩＤ FROM 在庫データ WHERE 品番='F2'")), folder);
  ASSERT_TRUE(list.FindItem(U("F2")));
  EXPECT_FALSE(DeleteStockRecords(list, U("F2"), TRASH_FOLDER_ID));
  EXPECT_EQ(Count("在庫データ", "品番", "F2"), "1");
  EXPECT_EQ(Count("入庫履歴", "品番", "F2"), "1");
  EXPECT_TRUE(list.FindItem(U("F2")));
  // A rename whose stock row is refused renames nothing: its history stays
  // with the item.
  EXPECT_FALSE(RenameGoodsTurn(list, U("F2"), U("F9")));
  EXPECT_EQ(Count("在庫データ", "品番", "F2"), "1");
  EXPECT_EQ(Count("入庫履歴", "品番", "F2"), "1");
  EXPECT_EQ(Count("入庫履歴", "品番", "F9"), "0");
  EXPECT_EQ(Db().TransactionDepth(), 0);
  RawExec("DROP TRIGGER refuse_move");
  RawExec("DROP TRIGGER refuse_delete");

  // An update whose old set rows cannot be deleted writes no parts beside
  // them.
  RawExec(
      "CREATE TRIGGER refuse_parts_delete BEFORE DELETE ON 群体マスタ WHEN OLD.親品番='F2' "
      "BEGIN SELECT RAISE(ABORT,'refused'); END");
  good.setParts = {{U("F2"), U("NEW"), U(""), 1, 1}};
  EXPECT_FALSE(UpdateStockRecord(list, good, {.ownTransaction = true}));
  EXPECT_EQ(Count("群体マスタ", "親品番", "F2"), "1");
  EXPECT_EQ(Count("群体マスタ", "子品番", "NEW"), "0");
  RawExec("DROP TRIGGER refuse_parts_delete");
}

TEST_F(StockStoreTest, SetCompositionSurvivesUpdatesOfRecordsThatNeverReadIt) {
  AddItem("SET1");
  for (int i = 1; i <= 2; ++i)
    (void)Db().Execute(
        U("INSERT INTO 群体マスタ (親品番,子品番,個数,順位) VALUES ('SET1','P%1',%1,%1)").arg(i));
  AddItem("P1");
  ClsStockDataList list;
  ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ WHERE 品番='SET1'"), true));
  StockRecord loaded = *list.FindItem(U("SET1"));
  loaded.棚卸 = 1;
  ASSERT_TRUE(UpdateStockRecord(list, loaded, {.ownTransaction = true, .recomputeTotals = true}));
  EXPECT_EQ(Count("群体マスタ", "親品番", "SET1"), "2");

  ASSERT_TRUE(ReadSetComposition(loaded));
  ASSERT_EQ(loaded.setParts.size(), 2u);
  EXPECT_EQ(loaded.setParts[0].componentName, U("P1の名前"));
  EXPECT_EQ(loaded.setParts[1].componentName, U(""));  // P2 does not exist
  loaded.setParts.pop_back();
  ASSERT_TRUE(UpdateStockRecord(list, loaded, {.ownTransaction = true}));
  EXPECT_EQ(Count("群体マスタ", "親品番", "SET1"), "1");
}

// ------------------------------------------------------------ delete and pictures

class PictureDeleteTest : public StockStoreTest {
 protected:
  void SetUp() override {
    StockStoreTest::SetUp();
    image_ = QDir(CurrentProject.Dir).filePath(QStringLiteral("IMAGE"));
    QDir().mkpath(image_ + QStringLiteral("/000"));
    // A naive mapping: the stock side must keep deletions inside IMAGE.
    kv::SetGoodsPictureFileHooks({[this](const QString& n) { return image_ + u'/' + n; },
                                  [this](const QString& n) {
                                    return image_ + QStringLiteral("/SI_") +
                                           QFileInfo(n).fileName();
                                  }});
  }
  QString Touch(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  QString image_;
};

TEST_F(PictureDeleteTest, TrashFirstThenDeleteForGoodWithPicturesOnlyInsideImage) {
  AddItem("D1");
  Receive("D1", "2024/06/01", 2);
  Ship("D1", "2024/06/02", 1);
  (void)Db().Execute(U("INSERT INTO 群体マスタ (親品番,子品番,個数,順位) VALUES ('D1','P1',1,1)"));
  const QString outside = Touch(tmp_->filePath(QStringLiteral("outside.jpg")));
  const QString picture = Touch(image_ + QStringLiteral("/000/p.jpg"));
  const QString thumb = Touch(image_ + QStringLiteral("/SI_p.jpg"));
  (void)Db().Execute(
      U("UPDATE 在庫データ SET 写真１='000/p.jpg',写真２='../../outside.jpg' WHERE 品番='D1'"));

  ClsStockDataList list;
  ASSERT_TRUE(ReloadStockItem(list, U("D1"), false));
  ASSERT_TRUE(DeleteStockRecords(list, U("D1"), 0));
  EXPECT_EQ(Cell(U("SELECT フォルダＩＤ FROM 在庫データ WHERE 品番='D1'")), "999999");
  EXPECT_FALSE(list.FindItem(U("D1")));
  for (const char* table : {"販売データ", "入庫履歴"}) EXPECT_EQ(Count(table, "品番", "D1"), "1");
  EXPECT_TRUE(QFile::exists(picture));

  ASSERT_TRUE(DeleteStockRecords(list, U("D1"), TRASH_FOLDER_ID));
  for (const char* table : {"在庫データ", "販売データ", "入庫履歴"})
    EXPECT_EQ(Count(table, "品番", "D1"), "0") << table;
  EXPECT_EQ(Count("群体マスタ", "親品番", "D1"), "0");
  EXPECT_FALSE(QFile::exists(picture));
  EXPECT_FALSE(QFile::exists(thumb));
  EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(PictureDeleteTest, FailedDeleteKeepsRowsAndPictures) {
  AddItem("D2", "100", "NULL", TRASH_FOLDER_ID);
  const QString picture = Touch(image_ + QStringLiteral("/000/q.jpg"));
  (void)Db().Execute(U("UPDATE 在庫データ SET 写真１='000/q.jpg' WHERE 品番='D2'"));

  // Another connection reading the file holds off the commit.
  sqlite3* reader = OtherConnection(SQLITE_OPEN_READONLY);
  kv::SqlStatement stmt;
  ASSERT_EQ(stmt.Prepare(reader, "SELECT * FROM 在庫データ"), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt.get()), SQLITE_ROW);
  const int timeout = Db().BusyTimeout();
  Db().SetBusyTimeout(50);

  ClsStockDataList list;
  EXPECT_FALSE(DeleteStockRecords(list, U("D2"), TRASH_FOLDER_ID));
  stmt.Finalize();
  sqlite3_close(reader);
  Db().SetBusyTimeout(timeout);
  EXPECT_TRUE(QFile::exists(picture));
  EXPECT_EQ(Count("在庫データ", "品番", "D2"), "1");
}

// ------------------------------------------------------------ item numbers

TEST(GoodsTurnNumbers, StepByTheNumericTail) {
  const struct {
    const char* in;
    const char* up;
    const char* down;
  } cases[] = {{"A009", "A010", "A008"},       {"A999", "", "A998"},  {"ABC", "", ""},
               {"12-007", "12-008", "12-006"}, {"007", "008", "006"}, {"A000", "A001", ""},
               {"A010", "A011", "A009"},       {"", "", ""},          {"X99999999999", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(IncrementGoodsTurn(U(c.in)), U(c.up)) << c.in;
    EXPECT_EQ(DecrementGoodsTurn(U(c.in)), U(c.down)) << c.in;
  }
}

TEST_F(StockStoreTest, NextNumberSkipsTakenOnesAndTheLastOneIsKept) {
  for (const char* g : {"K0006", "K0007", "999"}) AddItem(g);
  ClsStockDataList list;
  QString next;
  list.LastGoodsTurn = U("K0005");
  NextGoodsTurn(list, next);
  EXPECT_EQ(next, U("K0008"));
  EXPECT_EQ(list.LastGoodsTurn, U("K0007"));
  list.LastGoodsTurn = U("B7");
  NextGoodsTurn(list, next);
  EXPECT_EQ(next, U("B8"));
  list.LastGoodsTurn = U("998");
  NextGoodsTurn(list, next);
  EXPECT_EQ(next, U(""));  // 999 is taken and there is no fourth digit

  SetLastGoodsTurn(list, U("品-0042"));
  ClsStockDataList fresh;
  LoadLastGoodsTurn(fresh);
  EXPECT_EQ(fresh.LastGoodsTurn, U("品-0042"));
  QFile ini(kv::SettingsFilePath());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(U("TESTPRJ-最終品番")));
}

TEST_F(StockStoreTest, FieldValuesSortByCodeUnits) {
  for (const char* g : {"ZZA10", "ZZA9", "ZZB1", "ZZa1"}) AddItem(g);
  QStringList values;
  ASSERT_TRUE(LoadStockFieldValues(values));
  values = values.filter(QRegularExpression(QStringLiteral("^[Zz][Zz]")));
  EXPECT_EQ(values, (QStringList{U("ZZA10"), U("ZZA9"), U("ZZB1"), U("ZZa1")}));
}

// Answers a choice from a script and keeps what it was asked.
class ScriptedChooser : public kv::StockRecordChooser {
 public:
  explicit ScriptedChooser(QString answer) : answer_(std::move(answer)) {}
  QString Choose(const std::vector<Candidate>& candidates, const QString& caption) override {
    asked_ = candidates;
    caption_ = caption;
    return answer_;
  }
  std::vector<Candidate> asked_;
  QString caption_;

 private:
  QString answer_;
};

TEST_F(StockStoreTest, ChoosingAmongSeveralItemsMapsThePickToTheListCopy) {
  AddItem("C2");
  AddItem("C1");
  ClsStockDataList list;
  ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ WHERE 品番 IN ('C1','C2')"), false));
  StockRecord chosen;
  ScriptedChooser picksC1(U("C1"));
  ASSERT_TRUE(ChooseStockRecord(list, {U("C2"), U("C1"), U("NOTLOADED")}, chosen,
                                U("出庫を行う在庫データを選択してください"), picksC1));
  EXPECT_EQ(chosen.品番, U("C1"));
  EXPECT_EQ(picksC1.caption_, U("出庫を行う在庫データを選択してください"));
  ASSERT_EQ(picksC1.asked_.size(), 3u);
  EXPECT_EQ(picksC1.asked_[0].goodsTurn, U("C2"));
  EXPECT_EQ(picksC1.asked_[2].goodsName, U("")) << "an item that is not loaded has no name";

  ScriptedChooser cancels{QString()};
  EXPECT_FALSE(ChooseStockRecord(list, {U("C2"), U("C1")}, chosen, U("x"), cancels));
  EXPECT_TRUE(chosen.品番.isEmpty());
  ScriptedChooser picksUnloaded(U("NOTLOADED"));
  EXPECT_FALSE(ChooseStockRecord(list, {U("C2"), U("NOTLOADED")}, chosen, U("x"), picksUnloaded))
      << "an item that is not loaded is never a valid choice";
  EXPECT_TRUE(chosen.品番.isEmpty());
  ScriptedChooser neverAsked(U("C2"));
  EXPECT_FALSE(ChooseStockRecord(list, {U("NOTLOADED")}, chosen, U("x"), neverAsked));
  EXPECT_TRUE(chosen.品番.isEmpty());
  EXPECT_TRUE(neverAsked.asked_.empty()) << "one item number is never asked about";
}

// ------------------------------------------------------------ a list taken from the whole-table load

// A suite of its own, so the table holds only this case's rows.
class NarrowStockListTest : public StockStoreTest {
 protected:
  // The suite shares one project file: each case starts from empty stock
  // and movement tables, whichever case ran before it.
  void SetUp() override {
    StockStoreTest::SetUp();
    for (const char* table : {"在庫データ", "入庫履歴", "販売データ"}) {
      (void)Db().Execute(U("DELETE FROM ") + U(table));  // an empty table deletes nothing; the count below checks
      ASSERT_EQ(Cell(U("SELECT COUNT(*) FROM ") + U(table)), "0") << table;
    }
  }
  // What a user sees of an item in the list, and where it is shown.
  static QString Shown(const StockRecord& r) {
    const auto number = [](double v) { return kv::IsUnsetDouble(v) ? U("-") : QString::number(v); };
    return QStringList{r.品番, r.商品名, QString::number(r.loadOrder), QString::number(r.フォルダＩＤ),
                       number(r.在庫数), QString::number(r.出庫数), number(r.販売価格),
                       number(r.手数料), number(r.receivedTotal), number(r.原価)}
        .join(QLatin1Char('|'));
  }
  static QStringList ShownList(ClsStockDataList& list) {
    QStringList out;
    list.ForEachItem([&](StockRecord& r) { out << Shown(r); });
    return out;
  }
};

TEST_F(NarrowStockListTest, GivesWhatLoadingTheQueryGivesAfterTheWholeTableLoad) {
  AddItem("R1", "300", "0");
  Receive("R1", "2024/01/05", 10);
  Ship("R1", "2024/02/01", 4, "900");
  AddItem("R'2", "100", "2");  // a quote; stored stock agrees
  Receive("R'2", "2024/01/05", 2);
  // Only a row without an item number: loaded by no query, still counted
  // in the row order.
  ASSERT_TRUE(Db().Execute(U("INSERT INTO 在庫データ (商品名,フォルダＩＤ) VALUES ('番号なし',0)")));
  AddItem("R3", "100", "5", 5);  // a stock-taking: stored stock disagrees with the quick sums
  Receive("R3", "2024/01/05", 9);
  Receive("R3", "2024/03/01", 5, 4);
  Ship("R3", "2024/03/02", 1, "50");
  AddItem("R4", "300", "NULL", 5);
  AddItem("R5", "100", "NULL", 7);
  Ship("R5", "2024/04/01", 2, "70", "5");
  AddItem("R6", "100", "NULL", 0);

  const char* const queries[] = {
      "SELECT * FROM 在庫データ",
      "SELECT * FROM 在庫データ WHERE フォルダＩＤ=0",
      // Ties in the sort key keep the query's own order.
      "SELECT * FROM 在庫データ WHERE (フォルダＩＤ=0 OR フォルダＩＤ=5) ORDER BY 原価 DESC",
      "SELECT * FROM 在庫データ WHERE フォルダＩＤ<>999999 AND 商品名 LIKE '*R*' ORDER BY 品番 DESC",
      "SELECT * FROM 在庫データ WHERE フォルダＩＤ<>999999 AND 品番 IN (SELECT 品番 FROM 販売データ "
      "WHERE 販売日 >= '2024/03/01')",
      "SELECT * FROM 在庫データ WHERE 品番 = '__NO_ITEM__'",
  };
  for (const char* query : queries) {
    SCOPED_TRACE(query);
    ClsStockDataList narrowed;
    bool oneRowEach = false;
    ASSERT_TRUE(LoadStockList(narrowed, U("SELECT * FROM 在庫データ"), true, &oneRowEach));
    EXPECT_TRUE(oneRowEach);
    ASSERT_TRUE(kv::NarrowStockList(narrowed, U(query)));
    ClsStockDataList loaded;
    ASSERT_TRUE(LoadStockList(loaded, U(query), false));
    EXPECT_EQ(ShownList(narrowed), ShownList(loaded));
  }
  {
    // The stock-taking item shows its counted stock either way.
    ClsStockDataList list;
    ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ"), true));
    ASSERT_TRUE(kv::NarrowStockList(list, U("SELECT * FROM 在庫データ WHERE フォルダＩＤ=5")));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindItem(U("R3"))->在庫数, 5 - 1);
  }
}

TEST_F(NarrowStockListTest, RefusesWhatItCannotTakeFromTheList) {
  AddItem("Q1", "100", "NULL", 0);
  AddItem("Q2", "100", "NULL", 5);
  ClsStockDataList list;
  bool oneRowEach = false;
  ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ WHERE フォルダＩＤ=0"), true, &oneRowEach));
  EXPECT_TRUE(oneRowEach);
  const QStringList before = ShownList(list);
  // An item the list does not hold, and a query the engine refuses: the
  // list stays as it was (the caller then loads).
  EXPECT_FALSE(kv::NarrowStockList(list, U("SELECT * FROM 在庫データ WHERE フォルダＩＤ=5")));
  EXPECT_FALSE(kv::NarrowStockList(list, U("SELECT * FROM 在庫データ WHERE 無い列=1")));
  EXPECT_EQ(ShownList(list), before);

  // An item number on two rows: the load tells it.
  AddItem("Q1", "200", "NULL", 5);
  ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ"), true, &oneRowEach));
  EXPECT_FALSE(oneRowEach);
  ASSERT_TRUE(LoadStockList(list, U("SELECT * FROM 在庫データ WHERE 品番='Q1'"), false, &oneRowEach));
  EXPECT_FALSE(oneRowEach);
  EXPECT_FALSE(LoadStockList(list, U("SELECT * FROM 在庫データ WHERE 無い列=1"), false, &oneRowEach));
  EXPECT_FALSE(oneRowEach);
}

}  // namespace

