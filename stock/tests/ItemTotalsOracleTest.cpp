// The lean per-item sums (only the columns the totals use, one item or a
// batch) against the sums of the item's in/out list built from its full
// history rows, on a fixture rich in what the running rules depend on:
// decimals, unset values, every movement kind, several stock-takings, ties
// within a day, letter-case variants and quotes in item numbers.
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>
#include <map>
#include <random>

#include "AccessDialect.h"
#include "CipherKey.h"
#include "HistoryMovementWrites.h"
#include "ClsStockDataList.h"
#include "ItemMovementRecords.h"
#include "ItemMovementSums.h"
#include "Kvdatabasedef.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "RegistrySettings.h"
#include "SalesDataList.h"
#include "SettingsStore.h"
#include "ShipSummaryList.h"
#include "MoneyAmount.h"
#include "Shipmentdisplistdef.h"
#include "SqlQuote.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "TakeBackBounds.h"
#include "TakeBackShares.h"
#include "WarehousingHistoryList.h"
#include "Waresummarylistdef.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
yxDAODataBase& Db() { return kv::TheDatabase(); }

// Bit for bit, the unset marker included.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string Show(double v) {
  return kv::IsUnsetDouble(v) ? std::string("unset") : QString::number(v, 'g', 17).toStdString();
}

void ExpectSameSums(const kv::ItemMovementSums& got, const kv::ItemMovementSums& want,
                    const QString& goodsTurn) {
  const std::pair<const char*, std::pair<double, double>> fields[] = {
      {"received", {got.received, want.received}},
      {"shipped", {got.shipped, want.shipped}},
      {"出庫経費", {got.出庫経費, want.出庫経費}},
      {"粗利", {got.粗利, want.粗利}},
      {"販売価格", {got.販売価格, want.販売価格}},
      {"振込金額", {got.振込金額, want.振込金額}},
      {"手数料", {got.手数料, want.手数料}}};
  for (const auto& [name, values] : fields)
    EXPECT_TRUE(Same(values.first, values.second))
        << goodsTurn.toStdString() << " " << name << ": " << Show(values.first) << " vs "
        << Show(values.second);
}

// What the in/out list of the item gives: its full rows read as the
// history windows read them, summed by the running rules of the list.
struct Reference {
  kv::ItemMovementSums sums;
  bool anyReceipt = false;
  bool anyShipment = false;
};
// The reference: the sums of the item's in/out list built from its full
// rows, by the running rules written out once more, independently of the
// lean reads under test.
void SumRows(const QString& goodsTurn, const WarehousingHistoryList& receipts,
             const SalesDataList& sales, kv::ItemMovementSums& sums) {
  using kv::AddUnsetAware;
  using kv::IsUnsetDouble;
  sums = kv::ItemMovementSums();
  ShipmentDispList list;
  if (!kv::BuildItemMovementRows(list, goodsTurn, receipts, sales)) return;

  // Each tied take-back's shares of its shipment's (kind 出庫) 販売価格 and
  // 手数料 as amounts, from the pieces its take-backs return in their order
  // (the rule of TakeBackShares.h), by the take-back's ID.
  std::map<QString, kv::TakeBackShare> shareOf;
  for (const MovementRow& shipment : list.Rows) {
    if (shipment.Side != 1 || shipment.種別 != 2) continue;
    std::vector<const MovementRow*> own;
    std::vector<kv::PiecesTakenBack> pieces;
    for (const MovementRow& row : list.Rows)
      if (row.Side == 0 && row.種別 == 1 && kv::TakenBackFrom(row.ID, row.通し番号, shipment.ID)) {
        own.push_back(&row);
        pieces.push_back({{row.日付, row.時刻, row.通し番号, row.ID}, row.入庫数});
      }
    SalesDataRecord figures;
    figures.出庫数 = shipment.出庫数;
    figures.販売価格 = shipment.販売価格;
    figures.手数料 = shipment.手数料;
    const std::vector<kv::TakeBackShare> shares = kv::TakeBackSharesInOrder(figures, pieces);
    for (std::size_t k = 0; k < own.size(); ++k) shareOf[own[k]->ID] = shares[k];
  }

  std::size_t start = 0;  // first row that counts for the quantities
  for (std::size_t i = list.Rows.size(); i-- > 0;)
    if (list.Rows[i].Side == 0 && list.Rows[i].種別 == 4) {
      start = i;
      break;
    }
  for (std::size_t i = 0; i < list.Rows.size(); ++i) {
    const MovementRow& row = list.Rows[i];
    const bool counts = i >= start;
    if (row.Side == 0 && row.種別 == 1) {
      // A take-back returns sold pieces: after the last stock-taking they
      // come off the shipped quantity; over every row its shares of its
      // shipment's profit and 振込金額 (as the list shows them) and of its
      // 販売価格 and 手数料 amounts come off the money.
      if (counts && !IsUnsetDouble(row.入庫数)) AddUnsetAware(sums.shipped, -row.入庫数);
      AddUnsetAware(sums.粗利, row.粗利);
      AddUnsetAware(sums.振込金額, row.振込金額);
      if (const auto share = shareOf.find(row.ID); share != shareOf.end()) {
        if (!IsUnsetDouble(share->second.price)) AddUnsetAware(sums.販売価格, -share->second.price);
        if (!IsUnsetDouble(share->second.fee)) AddUnsetAware(sums.手数料, -share->second.fee);
      }
      continue;
    }
    if (row.Side == 0) {
      const bool stockTaking = row.種別 == 4;
      const bool receipt = row.種別 == 0 || row.種別 == 5 || row.種別 == 8;
      // A stock-taking counts only as the starting point; receipts before it
      // are in its count.
      if (!counts || !(receipt || (stockTaking && i == start))) continue;
      AddUnsetAware(sums.received, row.入庫数);
    } else if (row.種別 == 2 || row.種別 == 3 || row.種別 == 6 || row.種別 == 7) {
      if (counts) AddUnsetAware(sums.shipped, row.出庫数);
      AddUnsetAware(sums.出庫経費, row.出庫経費);
      AddUnsetAware(sums.粗利, row.粗利);
      // Unit price and fee: the sums are amounts, each worked out as every
      // amount is (kv::MoneyProduct).
      if (!IsUnsetDouble(row.出庫数) && !IsUnsetDouble(row.販売価格))
        AddUnsetAware(sums.販売価格, kv::MoneyProduct(row.出庫数, row.販売価格));
      AddUnsetAware(sums.振込金額, row.振込金額);
      if (!IsUnsetDouble(row.出庫数) && !IsUnsetDouble(row.手数料))
        AddUnsetAware(sums.手数料, kv::MoneyProduct(row.出庫数, row.手数料));
    }
  }
}

Reference ReferenceOf(const QString& goodsTurn) {
  Reference r;
  WarehousingHistoryList receipts;
  SalesDataList sales;
  EXPECT_TRUE(receipts.Query(goodsTurn, false));
  EXPECT_TRUE(sales.QueryGoodsTurnOnly(goodsTurn));
  SumRows(goodsTurn, receipts, sales, r.sums);
  // A take-back belongs with the shipments.
  for (const WarehousingHistoryRecord& w : receipts.Records()) (w.種別 == 1 ? r.anyShipment : r.anyReceipt) = true;
  r.anyShipment = r.anyShipment || sales.Count() > 0;
  return r;
}

class ItemTotalsOracleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tmp_ = new QTemporaryDir;
    kv::SetSettingsFilePath(tmp_->filePath(QStringLiteral("Ferrowyn/Morvane.ini")));
    ASSERT_TRUE(InitDatabaseEngine());
    const QString project = tmp_->filePath(QStringLiteral("project"));
    ASSERT_TRUE(kvtest::MakeCurrentProjectFolder(project));
    ASSERT_EQ(kv::OpenProjectFile(QDir(project).filePath(QStringLiteral("kvpro.mdb"))),
              kv::ProjectFileOpen::Open);
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("TESTPRJ");
    CurrentProject.Dir = project;
    ASSERT_TRUE(Db().BeginTrans());
    BuildFixture();
    ASSERT_TRUE(Db().CommitTrans());
  }
  static void TearDownTestSuite() {
    CloseProjectDatabase();
    kv::SetSettingsFilePath(QString());
    delete tmp_;
    tmp_ = nullptr;
  }
  void SetUp() override {
    GlobalStockList.ClearItems();
    GlobalShipSummaryList.Clear();
    GlobalWareSummaryList.Clear();
  }

  static QString Value(const char* text) { return text ? U(text) : QStringLiteral("NULL"); }
  static void AddItem(const QString& goodsTurn, const char* cost) {
    Run(U("INSERT INTO 在庫データ (品番,商品名,原価,在庫数,フォルダＩＤ) VALUES (%1,'x',%2,999,0)")
            .arg(kv::SqlQuote(goodsTurn), Value(cost)));
    items_.append(goodsTurn);
  }
  // kind and numbers as SQL literals ("NULL" for none); every row has a
  // 粗利 (its 原価, negated) and a 仕入 (twice its 原価), which count only
  // for a take-back.
  static void Receive(const QString& goodsTurn, const char* date, const char* time,
                      const char* kind, const char* quantity, const char* cost) {
    Run(U("INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,種別,原価,粗利,仕入) "
          "VALUES (%1,%2,%3,%4,%5,%6,%7,-(%7),2*(%7))")
            .arg(NextId(), kv::SqlQuote(goodsTurn), Value(quantity), kv::SqlQuote(U(date)),
                 kv::SqlQuote(U(time)), Value(kind), Value(cost)));
  }
  // Gives the row's ID (quoted).
  static QString Ship(const QString& goodsTurn, const char* date, const char* time, const char* kind,
                      const char* quantity, const char* money) {
    const QString id = NextId();
    Run(U("INSERT INTO 販売データ (ID,品番,出庫数,販売日,時刻,種別,出庫経費,粗利,販売価格,振込金額,"
          "手数料) VALUES (%1,%2,%3,%4,%5,%6,%7,%7,%7,%7,%7)")
            .arg(id, kv::SqlQuote(goodsTurn), Value(quantity), kv::SqlQuote(U(date)),
                 kv::SqlQuote(U(time)), Value(kind), Value(money)));
    return id;
  }
  // A take-back written from the shipment `shipmentId` (quoted, as Ship
  // gives it): its ID ties it to the shipment, as the take-back window
  // writes it; 粗利 −7 and 仕入 9 (what it paid back).
  static void TakeBack(const QString& goodsTurn, const char* date, const QString& shipmentId,
                       const char* quantity) {
    const int serial = 700 + ++serial_;
    const QString id = kv::TakeBackRowId(shipmentId.mid(1, shipmentId.size() - 2), serial);
    Run(U("INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,種別,原価,粗利,仕入,通し番号) "
          "VALUES (%1,%2,%3,%4,'',1,3,-7,9,%5)")
            .arg(kv::SqlQuote(id), kv::SqlQuote(goodsTurn), Value(quantity), kv::SqlQuote(U(date)),
                 QString::number(serial)));
  }
  static void Run(const QString& sql) {
    (void)Db().Execute(sql);
    ASSERT_FALSE(Db().LastExecuteRefused()) << sql.toStdString();
  }
  static QString NextId() { return QStringLiteral("'{%1}'").arg(++serial_); }

  // Items without movements that no test asks for (商品名 'idle'). With
  // enough of them the asked items are fewer than half of 在庫データ and
  // their rows are read a few hundred items per statement; without them
  // the rows of every item are read at once.
  static void AddIdleItems(int count) {
    ASSERT_TRUE(Db().BeginTrans());
    for (int i = 0; i < count; ++i)
      Run(U("INSERT INTO 在庫データ (品番,商品名,原価,在庫数,フォルダＩＤ) VALUES (%1,'idle',1,5,0)")
              .arg(kv::SqlQuote(U("Z-idle-%1").arg(i))));
    ASSERT_TRUE(Db().CommitTrans());
  }
  static void RemoveIdleItems() { Run(U("DELETE FROM 在庫データ WHERE 商品名='idle'")); }

  static void BuildFixture() {
    // Hand-made items, each for one rule.
    AddItem(U("H-decimals"), "12.5");
    Receive(U("H-decimals"), "2024/01/01", "", "0", "0.1", "0.3");
    Receive(U("H-decimals"), "2024/01/01", "", "0", "0.2", nullptr);
    Ship(U("H-decimals"), "2024/01/02", "", "2", "0.7", "0.1");
    Ship(U("H-decimals"), "2024/01/02", "", "2", "0.2", "0.2");

    // Two stock-takings on one day, the second with a time; a shipment
    // without a time that day comes after both.
    AddItem(U("H-takings"), "100");
    Receive(U("H-takings"), "2024/02/01", "", "0", "50", nullptr);
    Ship(U("H-takings"), "2024/02/02", "", "2", "5", "1000");
    Receive(U("H-takings"), "2024/02/03", "", "4", "30", "90");
    Receive(U("H-takings"), "2024/02/03", "101500", "4", "28", nullptr);
    Ship(U("H-takings"), "2024/02/03", "", "3", "1", "10");
    Ship(U("H-takings"), "2024/02/03", "090000", "2", "2", "20");  // before the last count
    Receive(U("H-takings"), "2024/02/04", "", "5", "2.5", "40");

    // Shipments only before the last stock-taking: nothing shipped after it.
    AddItem(U("H-old-shipments"), "10");
    Ship(U("H-old-shipments"), "2024/03/01", "", "2", "4", "70");
    Receive(U("H-old-shipments"), "2024/03/02", "", "4", "6", nullptr);

    // Every kind in both tables, and none.
    AddItem(U("H-kinds"), "3");
    const char* kinds[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr};
    int day = 1;
    for (const char* kind : kinds) {
      const QByteArray date = QStringLiteral("2024/04/%1").arg(day++, 2, 10, QLatin1Char('0')).toUtf8();
      Receive(U("H-kinds"), date.constData(), "", kind, "7", "2");
      Ship(U("H-kinds"), date.constData(), "", kind, "1", "5");
    }

    // Unset quantities and money.
    AddItem(U("H-unset"), nullptr);
    Receive(U("H-unset"), "2024/05/01", "", "0", nullptr, "5");
    Ship(U("H-unset"), "2024/05/02", "", "2", nullptr, nullptr);
    Receive(U("H-unset"), "2024/05/03", "", "4", nullptr, nullptr);

    // Rows stored under other letter cases, full-width letters included.
    AddItem(U("H-Case-Ｘ"), "8");
    Receive(U("h-case-ｘ"), "2024/06/01", "", "0", "9", nullptr);
    Receive(U("H-CASE-Ｘ"), "2024/06/02", "", "4", "4", "3");
    Ship(U("h-Case-ｘ"), "2024/06/03", "", "2", "1", "10");

    // Quotes in the item number.
    AddItem(U("H'q\"1"), "5");
    Receive(U("H'q\"1"), "2024/07/01", "", "0", "3", nullptr);
    Ship(U("H'q\"1"), "2024/07/02", "", "2", "2", "80");

    // Take-backs tied to their shipments, before and after a stock-taking,
    // two of one shipment and two of another; one tied to no shipment of
    // the item.
    AddItem(U("H-taken-back"), "4");
    Receive(U("H-taken-back"), "2024/09/01", "", "0", "20", nullptr);
    const QString four = Ship(U("H-taken-back"), "2024/09/02", "", "2", "4", "150");
    const QString three = Ship(U("H-taken-back"), "2024/09/02", "", "2", "3", "0.3");
    TakeBack(U("H-taken-back"), "2024/09/03", four, "1");
    Receive(U("H-taken-back"), "2024/09/04", "", "4", "12", nullptr);
    TakeBack(U("H-taken-back"), "2024/09/05", four, "2.5");
    TakeBack(U("H-taken-back"), "2024/09/05", three, nullptr);
    Receive(U("H-taken-back"), "2024/09/06", "", "1", "1", "4");
    // A share in whole yen that is no pieces × unit: 1 of 3 at a fee of
    // 0.3 (0.9) takes round(0.3) = 0 of it.
    TakeBack(U("H-taken-back"), "2024/09/07", three, "1");

    AddItem(U("H-none"), "5");  // no rows
    AddItem(U("H-receipts-only"), nullptr);
    Receive(U("H-receipts-only"), "2024/08/01", "", "1", "2", "4");
    // Rows of an item missing from 在庫データ count for nobody.
    Receive(U("H-gone"), "2024/08/01", "", "0", "2", "4");
    Ship(U("H-gone"), "2024/08/02", "", "2", "1", "4");

    // Generated items: few dates and times, so that many rows tie.
    std::mt19937 random(20261214);
    const auto pick = [&](auto const& options) {
      return options[random() % (sizeof options / sizeof options[0])];
    };
    const char* dates[] = {"2025/01/01", "2025/01/01", "2025/01/02", "2025/01/03", "2025/1/3"};
    const char* times[] = {"", "", "", "080000", "120000", "120000"};
    const char* receiptKinds[] = {"0", "0", "0", "1", "4", "4", "5", "8", "2", nullptr};
    const char* shipKinds[] = {"2", "2", "2", "3", "6", "7", "0", "4", nullptr};
    const char* numbers[] = {"1", "2", "3", "0.1", "0.2", "0.3", "2.75", "0", "-1", "1000000.01",
                             nullptr};
    for (int i = 0; i < 60; ++i) {
      const QString goodsTurn = QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'));
      AddItem(goodsTurn, pick(numbers));
      const int rows = static_cast<int>(random() % 16);
      for (int r = 0; r < rows; ++r) {
        // Some rows spelled in lower case.
        const QString spelled = random() % 4 == 0 ? goodsTurn.toLower() : goodsTurn;
        if (random() % 2)
          Receive(spelled, pick(dates), pick(times), pick(receiptKinds), pick(numbers), pick(numbers));
        else
          Ship(spelled, pick(dates), pick(times), pick(shipKinds), pick(numbers), pick(numbers));
      }
    }
  }

  static QTemporaryDir* tmp_;
  static int serial_;
  static QStringList items_;
};
QTemporaryDir* ItemTotalsOracleTest::tmp_ = nullptr;
int ItemTotalsOracleTest::serial_ = 0;
QStringList ItemTotalsOracleTest::items_;

TEST_F(ItemTotalsOracleTest, OneItemSumsEqualTheInOutListsSums) {
  QStringList asked = items_;
  asked << U("H-gone") << U("h-case-ｘ") << U("g007") << U("No-such-item");
  for (const QString& goodsTurn : asked) {
    SCOPED_TRACE(goodsTurn.toStdString());
    const Reference want = ReferenceOf(goodsTurn);
    kv::ItemMovementTotals got;
    QString stored;
    ASSERT_TRUE(kv::SumOneItemMovements(goodsTurn, got, &stored));
    ExpectSameSums(got.sums, want.sums, goodsTurn);
    EXPECT_EQ(got.anyReceipt, want.anyReceipt);
    EXPECT_EQ(got.anyShipment, want.anyShipment);
    // The spelling of 在庫データ, whatever spelling was asked for.
    if (want.anyReceipt || want.anyShipment) {
      EXPECT_EQ(stored, items_.filter(goodsTurn, Qt::CaseInsensitive).value(0));
    } else {
      EXPECT_TRUE(stored.isEmpty());
    }
  }
}

TEST_F(ItemTotalsOracleTest, BatchSumsEqualOneItemSumsAcrossStatements) {
  // Enough items for several statements, asked in an order of their own
  // and with one item twice in two spellings.
  QStringList asked;
  for (int round = 0; round < 12; ++round) asked += items_;
  asked << U("g001") << U("H-gone");
  // The reference of each item, worked out once: the items repeat in the
  // list, and their rows do not change in this test.
  std::map<QString, Reference> references;
  for (const QString& goodsTurn : asked)
    if (!references.count(goodsTurn)) references.emplace(goodsTurn, ReferenceOf(goodsTurn));
  // Read at once (most items asked) and a few hundred items per statement.
  for (const bool idleItems : {false, true}) {
    SCOPED_TRACE(idleItems ? "per statement" : "at once");
    if (idleItems) AddIdleItems(static_cast<int>(asked.size()) * 2);
    ASSERT_EQ(kv::AskedForMostItems(asked.size()), !idleItems) << "the case reads as it says";
    std::vector<kv::ItemMovementTotals> batch;
    ASSERT_TRUE(kv::SumItemMovementsOfItems(asked, batch));
    ASSERT_EQ(batch.size(), static_cast<std::size_t>(asked.size()));
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const QString& goodsTurn = asked[static_cast<qsizetype>(i)];
      EXPECT_EQ(batch[i].goodsTurn, goodsTurn);
      const Reference& want = references.at(goodsTurn);
      ExpectSameSums(batch[i].sums, want.sums, goodsTurn);
      EXPECT_EQ(batch[i].anyReceipt, want.anyReceipt) << goodsTurn.toStdString();
      EXPECT_EQ(batch[i].anyShipment, want.anyShipment) << goodsTurn.toStdString();
    }
    if (idleItems) RemoveIdleItems();
  }
}

TEST_F(ItemTotalsOracleTest, GlobalSumsOfOneItemAreKeyedByTheStoredSpelling) {
  // As the grouped statements of the whole-project sums key them, so that
  // a later look-up by the listed item number finds them.
  for (const QString& goodsTurn : {U("h-case-ｘ"), U("H'q\"1"), U("H-old-shipments"), U("H-none")}) {
    SCOPED_TRACE(goodsTurn.toStdString());
    const QString stored = items_.filter(goodsTurn, Qt::CaseInsensitive).value(0);
    const Reference want = ReferenceOf(stored);
    for (int path = 0; path < 2; ++path) {
      GlobalShipSummaryList.Clear();
      GlobalWareSummaryList.Clear();
      if (path == 0) {
        ASSERT_TRUE(kv::RefillItemSums(goodsTurn));
      } else {
        ASSERT_TRUE(GlobalShipSummaryList.SumShipmentsByGoods(goodsTurn));
        ASSERT_TRUE(GlobalWareSummaryList.Load(goodsTurn));
      }
      const ShipSummaryEntry* ship = GlobalShipSummaryList.Find(stored);
      const WareSummaryRecord* ware = GlobalWareSummaryList.Find(stored);
      ASSERT_EQ(ship != nullptr, want.anyShipment) << "path " << path;
      ASSERT_EQ(ware != nullptr, want.anyReceipt) << "path " << path;
      EXPECT_EQ(GlobalShipSummaryList.Entries().size(), want.anyShipment ? 1u : 0u);
      if (ship) {
        EXPECT_TRUE(Same(ship->出庫数, want.sums.shipped));
        EXPECT_TRUE(Same(ship->粗利, want.sums.粗利));
        EXPECT_TRUE(Same(ship->手数料, want.sums.手数料));
      }
      if (ware) {
        EXPECT_TRUE(Same(ware->入庫数, want.sums.received));
      }
    }
  }
}

TEST_F(ItemTotalsOracleTest, StoredTotalsDoNotDependOnTheSpellingAskedFor) {
  // A call with another letter case of the item number writes the totals
  // of the item's rows, not those of an item without movements.
  const QString stored = U("H-Case-Ｘ");
  const auto want = kv::ComputeStockTotals(stored);
  ASSERT_EQ(want.size(), 9u);  // 仕入個数 too: the item has receipts
  EXPECT_EQ(want[0], std::make_pair(U("在庫数"), U("3")));  // counted 4, then 1 shipped
  EXPECT_EQ(want[8], std::make_pair(U("仕入個数"), U("4")));
  EXPECT_EQ(kv::ComputeStockTotals(U("h-case-ｘ")), want);
  StockRecord variant;
  variant.品番 = U("H-CASE-ｘ");
  ASSERT_TRUE(UpdateStockTotals(variant, true));
  const auto rows = kvtest::Query("SELECT 在庫数,出庫数 FROM 在庫データ WHERE 品番='H-Case-Ｘ'");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"3", "1"}));
  // The sums the stock list shows follow, under the listed spelling.
  ASSERT_TRUE(GlobalShipSummaryList.Find(stored));
  EXPECT_EQ(GlobalShipSummaryList.Find(stored)->出庫数, 1);
}

TEST_F(ItemTotalsOracleTest, AFailedReadWritesNoTotals) {
  // A statement the engine refuses (the history table renamed away) leaves
  // the stored totals as they were and says so.
  Run(U("UPDATE 在庫データ SET 在庫数=777 WHERE 品番='H-decimals'"));
  Run(U("ALTER TABLE 入庫履歴 RENAME TO 入庫履歴_保留"));
  StockRecord item;
  item.品番 = U("H-decimals");
  EXPECT_FALSE(UpdateStockTotals(item, true));
  Run(U("ALTER TABLE 入庫履歴_保留 RENAME TO 入庫履歴"));
  EXPECT_EQ(kvtest::Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='H-decimals'"), "777");
  EXPECT_EQ(Db().TransactionDepth(), 0);
  ASSERT_TRUE(UpdateStockTotals(item, true));
  EXPECT_NE(kvtest::Scalar("SELECT 在庫数 FROM 在庫データ WHERE 品番='H-decimals'"), "777");
}

}  // namespace

namespace {

TEST_F(ItemTotalsOracleTest, ManyItemsGetTheStoredTotalsOfOneByOne) {
  // More items than one statement takes, one twice under another spelling,
  // and an item number without a row.
  QStringList asked;
  for (int round = 0; round < 7; ++round) asked += items_;
  asked << U("g005") << U("H-gone");
  const auto storedTotals = [] {
    return kvtest::Query(
        "SELECT 品番,在庫数,出庫数,在庫金額,販売価格,手数料,振込金額,粗利,出庫経費 FROM 在庫データ "
        "ORDER BY 品番");
  };
  const auto spoil = [] { Run(U("UPDATE 在庫データ SET 在庫数=999,出庫数=999,在庫金額=999,粗利=999")); };

  spoil();
  for (const QString& goodsTurn : items_) {
    StockRecord item;
    item.品番 = goodsTurn;
    ASSERT_TRUE(UpdateStockTotals(item, true));
  }
  const auto oneByOne = storedTotals();
  const auto shipEntries = GlobalShipSummaryList.Entries();

  // Read at once (most items asked) and a few hundred items per statement.
  for (const bool idleItems : {false, true}) {
    SCOPED_TRACE(idleItems ? "per statement" : "at once");
    if (idleItems) AddIdleItems(static_cast<int>(asked.size()) * 2);
    ASSERT_EQ(kv::AskedForMostItems(asked.size()), !idleItems) << "the case reads as it says";
    spoil();
    GlobalShipSummaryList.Clear();
    ASSERT_TRUE(UpdateStockTotalsOfItems(asked, true));
    if (idleItems) {
      // Items not asked for keep what they stored.
      EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 商品名='idle' AND 在庫数<>999"), "0");
      RemoveIdleItems();
    }
    EXPECT_EQ(storedTotals(), oneByOne);
    EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 在庫数=999"), "0");
    EXPECT_EQ(Db().TransactionDepth(), 0);
    // The global sums hold the same entries.
    for (const ShipSummaryEntry& e : shipEntries) {
      const ShipSummaryEntry* got = GlobalShipSummaryList.Find(e.品番);
      ASSERT_TRUE(got) << e.品番.toStdString();
      EXPECT_EQ(*got, e);
    }
    EXPECT_EQ(GlobalShipSummaryList.Entries().size(), shipEntries.size());
  }
}

}  // namespace

namespace {

// The item's rows are kept from one read to the next while the database is
// unchanged. Every kind of change between two reads must be seen: the sums
// after it equal those of a fresh full read, and the rows the shipping
// window shows equal a fresh query.
TEST_F(ItemTotalsOracleTest, KeptRowsFollowEveryChangeBetweenTwoReads) {
  const QString item = U("H-takings");
  const QString path = QDir(CurrentProject.Dir).filePath(QStringLiteral("kvpro.mdb"));
  // Plain engine SQL on a connection of its own, as another running copy
  // writes.
  const auto otherConnection = [&](const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_TRUE(kv::ApplyProjectKey(db, kv::DatabasePassword().toStdString()));
    kv::dialect::RegisterFunctions(db);  // the file's columns compare through them
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
  };
  const struct {
    const char* what;
    std::function<void()> change;
    bool kept;  // the rows read before stand for the database after it
  } cases[] = {
      {"a shipment of another item added through this connection",
       [&] { Ship(U("H-decimals"), "2024/02/05", "", "2", "1", "1"); }, true},
      {"another item's row and an unrelated table changed through this connection",
       [&] {
         Run(U("UPDATE 在庫データ SET 商品名='y' WHERE 品番='H-decimals'"));
         Run(U("UPDATE 通し番号テーブル SET 番号=番号+1"));
       },
       true},
      {"a stock-taking row added through this connection",
       [&] { Receive(item, "2024/02/05", "", "4", "11", "7"); }, false},
      {"a shipment changed through this connection",
       [&] { Run(U("UPDATE 販売データ SET 出庫数=9 WHERE 品番='H-takings' AND 販売日='2024/02/03' AND 時刻=''")); },
       false},
      {"a receipt added inside a transaction that is rolled back",
       [&] {
         ASSERT_TRUE(Db().BeginTrans());
         // Read inside the transaction, the new row included.
         kv::ItemMovementTotals inside;
         Receive(item, "2024/02/06", "", "0", "5", "1");
         ASSERT_TRUE(kv::SumOneItemMovements(item, inside, nullptr));
         ASSERT_TRUE(Db().Rollback());
       },
       false},
      {"a shipment added by another connection",
       [&] {
         otherConnection(
             "INSERT INTO 販売データ (ID,品番,出庫数,販売日,時刻,種別,出庫経費,粗利,販売価格,振込金額,手数料) "
             "VALUES ('{other}','H-takings',3,'2024/02/07','',2,1,1,1,1,1)");
       },
       false},
      {"the item's cost changed by another connection",
       [&] { otherConnection("UPDATE 在庫データ SET 原価=55 WHERE 品番='H-takings'"); }, false},
      {"a receipt deleted through this connection",
       [&] { Run(U("DELETE FROM 入庫履歴 WHERE 品番='H-takings' AND 日付='2024/02/04'")); }, false},
      {"the item's name changed through this connection",
       [&] { Run(U("UPDATE 在庫データ SET 商品名='改名' WHERE 品番='H-takings'")); }, false},
      // Undone after the loop.
      {"another item renamed to this item's number in other letters",
       [&] { Run(U("UPDATE 在庫データ SET 品番='h-TAKINGS',商品名='移名' WHERE 品番='H-none'")); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kv::ItemMovementTotals before;
    ASSERT_TRUE(kv::SumOneItemMovements(item, before, nullptr));
    const auto readBefore = kv::ItemMovementsOf(item);
    c.change();
    // Rows that still stand are not read again.
    EXPECT_EQ(kv::ItemMovementsOf(item) == readBefore, c.kept);
    kv::ItemMovementTotals after;
    ASSERT_TRUE(kv::SumOneItemMovements(item, after, nullptr));
    const Reference want = ReferenceOf(item);
    ExpectSameSums(after.sums, want.sums, item);
    EXPECT_EQ(after.anyReceipt, want.anyReceipt);
    EXPECT_EQ(after.anyShipment, want.anyShipment);

    const auto kept = kv::ItemMovementsOf(item);
    ASSERT_TRUE(kept);
    WarehousingHistoryList receipts;
    SalesDataList sales;
    ASSERT_TRUE(receipts.Query(item, false));
    ASSERT_TRUE(sales.QueryGoodsTurnOnly(item));
    EXPECT_EQ(kept->receipts, receipts.Records());
    EXPECT_EQ(kept->sales, sales.Records());
  }
  // Item numbers match in any letter case: the renamed row is found by its name.
  Run(U("UPDATE 在庫データ SET 品番='H-none',商品名='x' WHERE 商品名='移名'"));
}

// Rows read by their row ids alone (what a scan reads of the rows it added)
// are those rows of the item's full read, with the same values and in the
// same order, whatever order the ids come in.
TEST_F(ItemTotalsOracleTest, RowsReadByTheirIdsAreThoseOfTheFullRead) {
  const QString item = U("h-TAKINGS");  // the stored H-takings, in other letters
  SalesDataList sales;
  WarehousingHistoryList receipts;
  ASSERT_TRUE(sales.QueryGoodsTurnOnly(item));
  ASSERT_TRUE(receipts.Query(item, false));
  ASSERT_GE(sales.Records().size(), 3u);
  ASSERT_GE(receipts.Records().size(), 3u);
  // The engine's row id of each record, by its ID.
  const auto rowIdOf = [](const char* table, const QString& id) {
    const auto rows = kvtest::Query(
        QStringLiteral("SELECT rowid FROM %1 WHERE ID=%2").arg(QString::fromUtf8(table), kv::SqlQuote(id)).toStdString());
    EXPECT_EQ(rows.size(), 2u) << id.toStdString();
    return rows.size() == 2 ? std::stoll(rows[1][0]) : -1;
  };
  const auto& s = sales.Records();
  const auto& r = receipts.Records();
  SalesDataList someSales;
  ASSERT_TRUE(someSales.QueryGoodsTurnRows(item, {rowIdOf("販売データ", s.back().ID), rowIdOf("販売データ", s.front().ID)}));
  EXPECT_EQ(someSales.Records(), (std::vector<SalesDataRecord>{s.front(), s.back()}));
  WarehousingHistoryList someReceipts;
  ASSERT_TRUE(someReceipts.QueryRows(item, {rowIdOf("入庫履歴", r[1].ID), rowIdOf("入庫履歴", r.back().ID)}));
  EXPECT_EQ(someReceipts.Records(), (std::vector<WarehousingHistoryRecord>{r[1], r.back()}));
  // A row of another item is not among them.
  SalesDataList otherSales;
  ASSERT_TRUE(otherSales.QueryGoodsTurnOnly(U("H-decimals")));
  ASSERT_FALSE(otherSales.Records().empty());
  SalesDataList none;
  ASSERT_TRUE(none.QueryGoodsTurnRows(item, {rowIdOf("販売データ", otherSales.Records().front().ID)}));
  EXPECT_TRUE(none.Records().empty());
}

TEST_F(ItemTotalsOracleTest, TotalsAfterEachWriteEqualTheirFullRecomputation) {
  // A scan's writes: a row added, the totals written from the rows read
  // after it (and kept for the re-read and the history that follow), for
  // items with stock-takings, unset values and other spellings.
  // Rows dated among the kept ones (on a day and at a time the item has
  // rows of already) go where a fresh read puts them.
  const struct {
    const char* item;
    const char* kind;  // of the row added
    bool shipment;
    const char* date = nullptr;  // a day of its own when null
    const char* time = "";
  } cases[] = {
      {"H-takings", "2", true},
      {"H-takings", "4", false},
      {"H-unset", "2", true},
      {"h-case-ｘ", "0", false},
      {"H-old-shipments", "3", true},
      {"H-none", "2", true},
      {"H-kinds", "4", false},
      {"H-takings", "2", true, "2024/02/03", "090000"},
      {"H-takings", "0", false, "2024/02/03", "101500"},
      {"H-takings", "0", false, "2024/02/01", "080000"},
      {"H-takings", "3", true, "2024/02/02", "120000"},
      // The item's last day: a timed count, then a shipment timed before it
      // (the last shipment read, not the last row of the day), an untimed
      // shipment (the day's last row) and an untimed receipt (its first).
      {"H-takings", "4", false, "2024/09/30", "101500"},
      {"H-takings", "2", true, "2024/09/30", "090000"},
      {"H-takings", "2", true, "2024/09/30", ""},
      {"H-takings", "0", false, "2024/09/30", ""},
  };
  int day = 10;
  for (const auto& c : cases) {
    const QString item = U(c.item);
    const QString stored = items_.filter(item, Qt::CaseInsensitive).value(0);
    SCOPED_TRACE(std::string(c.item) + " " + (c.date ? c.date : "new day") + " " + c.time);
    // The rows read and kept before the write, as the re-read of a scan
    // leaves them.
    kv::ItemMovementTotals before;
    ASSERT_TRUE(kv::SumOneItemMovements(item, before, nullptr));
    ASSERT_TRUE(Db().BeginTrans());
    const QByteArray date = c.date ? QByteArray(c.date) : QStringLiteral("2024/09/%1").arg(day++).toUtf8();
    if (c.shipment)
      Ship(item, date.constData(), c.time, c.kind, "1.5", "20");
    else
      Receive(item, date.constData(), c.time, c.kind, "4", "3");
    StockRecord record;
    record.品番 = item;
    ASSERT_TRUE(UpdateStockTotals(record, false));
    ASSERT_TRUE(Db().CommitTrans());
    // The re-read after the commit takes the kept rows.
    ASSERT_TRUE(ReloadStockItem(GlobalStockList, stored, true));
    const auto stockRow = kvtest::Query(
        QStringLiteral("SELECT 在庫数,出庫数,在庫金額,販売価格,手数料,粗利,振込金額,出庫経費,仕入個数 FROM 在庫データ "
                       "WHERE 品番=%1")
            .arg(kv::SqlQuote(stored))
            .toStdString());
    ASSERT_EQ(stockRow.size(), 2u);
    const auto want = kv::ComputeStockTotals(stored);
    ASSERT_GE(want.size(), 8u);
    for (std::size_t i = 0; i < want.size(); ++i) {
      const std::string got = stockRow[1][i].empty() ? "null" : stockRow[1][i];
      EXPECT_EQ(got, want[i].second.toStdString()) << want[i].first.toStdString();
    }
    // The sums the stock list and the history show are those of the rows
    // now stored.
    const Reference fresh = ReferenceOf(stored);
    const ShipSummaryEntry* ship = GlobalShipSummaryList.Find(stored);
    ASSERT_EQ(ship != nullptr, fresh.anyShipment);
    if (ship) {
      EXPECT_TRUE(Same(ship->出庫数, fresh.sums.shipped));
    }
    const auto kept = kv::ItemMovementsOf(stored);
    ASSERT_TRUE(kept);
    SalesDataList sales;
    ASSERT_TRUE(sales.QueryGoodsTurnOnly(stored));
    EXPECT_EQ(kept->sales, sales.Records());
    WarehousingHistoryList receipts;
    ASSERT_TRUE(receipts.Query(stored, false));
    EXPECT_EQ(kept->receipts, receipts.Records());
  }
}

}  // namespace
