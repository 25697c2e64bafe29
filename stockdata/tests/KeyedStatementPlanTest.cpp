// Every statement the data library runs to find rows of a table that grows
// with the shop's history by their key finds them through an index: the
// engine's plan of each such statement reads none of those tables whole.
//
// The statements are not listed here: they are recorded from the engine
// while the writes run as the windows run them (receipts, shipments, their
// changes and cancels, take-backs and their cancels, stock-takings, sets
// composed and divided, renames, deletes, the trash emptied, an import, the
// one-time refresh of the stored totals), so a statement added to any of them later is asked
// about the first time it runs. The plans are asked on a connection of the
// test's own once the writes are done.
//
// The rule that tells a keyed statement from a read meant to read
// everything (a list's load, a summary, the refresh's pass over all items):
// a statement is keyed when it compares a key column of a growing table
// (an ID, an item number, a set's parent or part, a goods ID) with a value
// or a list of values. Such a statement must not scan a growing table.
#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AccessDialect.h"
#include "CipherKey.h"
#include "ClsStockDataList.h"
#include "HistoryMovementWrites.h"
#include "Kvdatabasedef.h"
#include "RegistrySettings.h"
#include "MovementData.h"
#include "MovementKind.h"
#include "ReceivingWrites.h"
#include "SalesDataList.h"
#include "SetDivideWrites.h"
#include "ShipmentWrites.h"
#include "SqlStatement.h"
#include "StatementRecorder.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "TakeBackBounds.h"
#include "WarehousingHistoryList.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

constexpr double kNone = kv::kUnsetDouble;

// The tables that grow with the shop's history, and the columns that key
// their rows (データ入力 keeps every text typed into an entry, without a
// limit).
const std::map<std::string, std::vector<std::string>>& GrowingTables() {
  static const std::map<std::string, std::vector<std::string>> tables = {
      {"入庫履歴", {"ID", "品番", "rowid"}},
      {"販売データ", {"ID", "品番", "rowid"}},
      {"在庫データ", {"品番"}},
      {"群体マスタ", {"親品番", "子品番"}},
      {"商品マスタ", {"商品ID"}},
      {"データ入力", {"KEY", "VALUE"}},
  };
  return tables;
}

// Whether the statement compares a key column of a growing table with a
// value (a literal or a parameter) or a list of values. A column compared
// with a column (a join) is no key.
bool IsKeyed(const std::string& statement) {
  const QString sql = QString::fromStdString(statement);
  for (const auto& [table, keys] : GrowingTables()) {
    if (!sql.contains(QString::fromStdString(table))) continue;
    for (const std::string& key : keys) {
      // The column, bare, quoted or qualified, then = value, or IN.
      const QString column = QStringLiteral("(?<![\\w])[\"\\[]?") +
                             QRegularExpression::escape(QString::fromStdString(key)) +
                             QStringLiteral("[\"\\]]?");
      const QRegularExpression compared(column + QStringLiteral(
                                                     "(\\s+COLLATE\\s+\\w+)?\\s*(=\\s*(\\?|'|-?\\d|"
                                                     "acc_\\w+\\s*\\(\\s*(\\?|'))|\\s+IN\\s*\\()"),
                                        QRegularExpression::CaseInsensitiveOption);
      if (compared.match(sql).hasMatch()) return true;
    }
  }
  return false;
}

// A connection of the test's own on the project file, for the plans.
class PlanConnection {
 public:
  explicit PlanConnection(const QString& path) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    kv::ApplyProjectKey(db_, kv::DatabasePassword().toStdString());
    kv::dialect::RegisterFunctions(db_);
  }
  ~PlanConnection() { sqlite3_close(db_); }
  PlanConnection(const PlanConnection&) = delete;
  PlanConnection& operator=(const PlanConnection&) = delete;

  bool Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

  // The lines of the engine's plan of the statement; one line "error: ..."
  // when it cannot be planned.
  std::vector<std::string> Plan(const std::string& statement) {
    std::vector<std::string> lines;
    kv::SqlStatement st;
    if (st.Prepare(db_, ("EXPLAIN QUERY PLAN " + statement).c_str()) != SQLITE_OK) {
      lines.push_back(std::string("error: ") + sqlite3_errmsg(db_));
      return lines;
    }
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
      const auto* detail = sqlite3_column_text(st.get(), sqlite3_column_count(st.get()) - 1);
      lines.emplace_back(detail ? reinterpret_cast<const char*>(detail) : "");
    }
    return lines;
  }

 private:
  sqlite3* db_ = nullptr;
};

// The growing table a plan line reads whole, or nothing.
std::string ScannedGrowingTable(const std::string& line) {
  for (const auto& [table, keys] : GrowingTables()) {
    for (const std::string& head : {"SCAN TABLE " + table, "SCAN " + table})
      if (line.rfind(head, 0) == 0 && (line.size() == head.size() || line[head.size()] == ' ')) return table;
  }
  return {};
}

// The statement with its quoted texts and numbers as "?": statements that
// differ only in their values are planned alike.
std::string Shape(const std::string& statement) {
  static const QRegularExpression values(QStringLiteral("'(?:[^']|'')*'|(?<![\\w.])\\d+(?:\\.\\d+)?"));
  return QString::fromStdString(statement).replace(values, QStringLiteral("?")).toStdString();
}

// Each keyed statement that reads a growing table whole (or cannot be
// planned), with its plan; one of each shape. The statements are taken as
// a copy: asking the plans runs statements too.
std::vector<std::string> KeyedScans(const std::set<std::string> statements, PlanConnection& plans) {
  std::vector<std::string> faults;
  std::set<std::string> shapes;
  for (const std::string& statement : statements) {
    if (!IsKeyed(statement) || !shapes.insert(Shape(statement)).second) continue;
    const std::vector<std::string> plan = plans.Plan(statement);
    for (const std::string& line : plan) {
      if (line.rfind("error: ", 0) == 0 || !ScannedGrowingTable(line).empty()) {
        std::string joined;
        for (const std::string& l : plan) joined += "\n    " + l;
        faults.push_back(statement + joined);
        break;
      }
    }
  }
  return faults;
}

class KeyedStatementPlans : public kvtest::MovementDataTest {
 protected:
  // The project is made and keyed first, then opened again with the
  // recorder on (the engine's re-keying of a new file must run untraced).
  void SetUp() override {
    MovementDataTest::SetUp();
    kvtest::CloseMovementProject();
    recorder_ = std::make_unique<kvtest::StatementRecorder>();
    ASSERT_TRUE(kvtest::OpenProjectData(ProjectDir()));
  }
  void TearDown() override {
    MovementDataTest::TearDown();
    recorder_.reset();
  }

  // Every statement the writes ran; the plans asked once they are done.
  std::set<std::string> Recorded() const { return recorder_->Statements(); }

  std::unique_ptr<kvtest::StatementRecorder> recorder_;
};

// One shipment of 3 with money, taken back twice: the rows every take-back
// write reads and stores.
QString ShipmentWithTakeBacks(const QString& item) {
  const QString shipment = kvtest::AddPricedShipment(item, 3, {400, kNone, 1000, 700}, U("2025/03/02"));
  if (shipment.isEmpty()) return {};
  for (const char* date : {"2025/03/03", "2025/03/04"})
    if (!kvtest::TakeBack(item, shipment, 1, U(date))) return {};
  return shipment;
}

// The ID of the item's last receiving-history row of this kind, as the
// receiving panel's history reads it.
QString LastRowOfKind(const QString& item, kv::MovementKind kind) {
  WarehousingHistoryList rows;
  QString id;
  if (rows.Query(item, false))
    for (const WarehousingHistoryRecord& row : rows.Records())
      if (kv::IsKind(row.種別, kind)) id = row.ID;
  return id;
}

kv::HistoryEntry Entry(double quantity, const char* date) {
  kv::HistoryEntry entry;
  entry.quantity = quantity;
  entry.date = U(date);
  entry.time = U("110000");
  return entry;
}

StockRecord NewItem(const char* goodsTurn, double quantity) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, U(goodsTurn));
  record.商品ID = U("G-") + U(goodsTurn);
  record.商品名 = U("新しい商品");
  record.仕入 = record.原価 = 500;
  record.仕入個数 = quantity;
  record.仕入日 = record.初回仕入日 = U("2025/03/01");
  record.フォルダＩＤ = 0;
  return record;
}

kv::ReceivingEntry Receiving(double quantity) {
  kv::ReceivingEntry entry;
  entry.supplier = U("仕入先A");
  entry.quantity = quantity;
  entry.time = U("101500");
  return entry;
}

}  // namespace

TEST_F(KeyedStatementPlans, EveryKeyedStatementOfTheWritesFindsItsRowsByAnIndex) {
  ASSERT_TRUE(kvtest::FillSmallProject());
  ASSERT_TRUE(kvtest::AddItem(U("T001"), U("取戻の品"), 100));
  ASSERT_TRUE(kvtest::AddReceipt(U("T001"), 10, U("2025/03/01")));

  // Take-backs, one of them cancelled, the windows' checks before they ask.
  const QString shipment = ShipmentWithTakeBacks(U("T001"));
  ASSERT_FALSE(shipment.isEmpty());
  EXPECT_EQ(kv::CheckTakeBack(U("T001"), shipment, 1, U("2025/03/05")).reason, kv::TakeBackRefusal::Reason::None);
  EXPECT_EQ(kv::HoldOnShipment(U("T001"), shipment, nullptr).reason, kv::ShipmentHold::Reason::TakenBack);
  const QString takeBack = LastRowOfKind(U("T001"), kv::MovementKind::TakeBack);
  ASSERT_EQ(kv::DeleteReceivingRow(U("T001"), takeBack, kv::MovementKind::TakeBack), kv::HistoryWrite::Done);

  // 出庫変更 of the shipment with a take-back, 出庫取消 of another.
  SalesDataList sales;
  ASSERT_TRUE(sales.QueryGoodsTurnOnly(U("T001")));
  ASSERT_EQ(sales.Records().size(), 1u);
  SalesDataRecord changed = sales.Records().front();
  changed.振込金額 = 1200;
  changed.粗利 = 900;
  StockRecord item;
  ASSERT_EQ(kv::ChangeSalesRow(changed, item), kv::ShipmentWrite::Done);
  const QString other = kvtest::AddPricedShipment(U("T001"), 1, {300, kNone, 300, 200}, U("2025/03/06"));
  ASSERT_FALSE(other.isEmpty());
  ASSERT_EQ(kv::DeleteSalesRow(U("T001"), other, item), kv::ShipmentWrite::Done);
  ASSERT_EQ(kvtest::ShipItem(U("A001"), 1, U("出庫先A")), kvtest::MoveResult::Done);
  kv::ShipmentBatchPlan batch;
  for (const char* goodsTurn : {"A001", "A'1"}) {
    SalesDataRecord row;
    SalesDataRecordInitGoodsTurn(row, U(goodsTurn));
    row.出庫数 = 1;
    row.出庫先 = U("出庫先B");
    row.販売日 = U("2025/03/07");
    row.時刻 = U("120000");
    row.種別 = kv::Stored(kv::MovementKind::Shipment);
    batch.rows.push_back(row);
  }
  QString failedItem;
  ASSERT_EQ(kv::WriteShipmentBatch(batch, failedItem), kv::ShipmentWrite::Done);
  ASSERT_TRUE(kvtest::ImportShipment({U("A001"), U("1"), U("2025/03/08"), U("500"), U("450")}));

  // Receiving: a new item, a stock add, its change, its cancel (入庫履歴削除).
  StockRecord fresh = NewItem("N001", 4);
  ASSERT_EQ(kv::ReceiveNewItem(fresh, Receiving(4), kv::NewSetReceipt::Plain).result, kv::ReceivingWrite::Done);
  StockRecord added = *GlobalStockList.FindItem(U("A001"));
  ASSERT_EQ(kv::AddToStock(added, Receiving(2), false).result, kv::ReceivingWrite::Done);
  const QString receipt = LastRowOfKind(U("A001"), kv::MovementKind::Receipt);
  ASSERT_EQ(kv::ChangeReceiving(U("A001"), receipt, Entry(3, "2025/03/09")), kv::HistoryWrite::Done);
  ASSERT_EQ(kv::DeleteReceivingRow(U("A001"), receipt, kv::MovementKind::Receipt), kv::HistoryWrite::Done);

  // Rows an older file stored without an ID, changed and cancelled by their
  // item and serial number.
  const auto withoutId = [](const char* table, const QString& id) {
    const QStringList serial =
        kvtest::Rows(U("SELECT 通し番号 FROM ") + U(table) + U(" WHERE ID=") + kv::SqlQuote(id));
    if (serial.size() != 1 ||
        !kv::TheDatabase().Execute(U("UPDATE ") + U(table) + U(" SET ID='' WHERE ID=") + kv::SqlQuote(id)))
      return kv::MovementKey(id);
    return kv::MovementKey(QString(), serial.front().toInt());
  };
  ASSERT_EQ(kv::AddToStock(added, Receiving(2), false).result, kv::ReceivingWrite::Done);
  const kv::MovementKey unkeyedReceipt = withoutId("入庫履歴", LastRowOfKind(U("A001"), kv::MovementKind::Receipt));
  ASSERT_TRUE(unkeyedReceipt.id.isEmpty());
  ASSERT_EQ(kv::ChangeReceiving(U("A001"), unkeyedReceipt, Entry(3, "2025/03/09")), kv::HistoryWrite::Done);
  ASSERT_EQ(kv::DeleteReceivingRow(U("A001"), unkeyedReceipt, kv::MovementKind::Receipt), kv::HistoryWrite::Done);
  const kv::MovementKey unkeyedShipment =
      withoutId("販売データ", kvtest::AddPricedShipment(U("A001"), 1, {300, kNone, 300, 200}, U("2025/03/09")));
  ASSERT_TRUE(unkeyedShipment.id.isEmpty());
  ASSERT_EQ(kv::DeleteSalesRow(U("A001"), unkeyedShipment, item), kv::ShipmentWrite::Done);
  // A take-back of a shipment stored without an ID, which takes one first.
  const kv::MovementKey untiedShipment =
      withoutId("販売データ", kvtest::AddPricedShipment(U("T001"), 2, {300, kNone, 600, 400}, U("2025/03/09")));
  ASSERT_TRUE(untiedShipment.id.isEmpty());
  ASSERT_EQ(kv::RegisterTakeBack(U("T001"), untiedShipment, Entry(1, "2025/03/10")), kv::HistoryWrite::Done);

  // Stock-taking and its cancel.
  ASSERT_EQ(kv::RegisterStockCount(U("A'1"), Entry(5, "2025/03/10")), kv::HistoryWrite::Done);
  const QString count = LastRowOfKind(U("A'1"), kv::MovementKind::StockTaking);
  ASSERT_EQ(kv::CancelStockCount(U("A'1"), count), kv::HistoryWrite::Done);

  // A set composed from its parts, divided, its composition cancelled.
  StockRecord set = NewItem("S002", 1);
  set.isSet = true;
  set.setPartsKnown = true;
  for (const char* part : {"P001", "P002"}) {
    StockSetPart p;
    p.親品番 = set.品番;
    p.子品番 = U(part);
    p.個数 = 1;
    p.順位 = static_cast<int>(set.setParts.size()) + 1;
    set.setParts.push_back(p);
  }
  ASSERT_EQ(kv::ReceiveNewItem(set, Receiving(2), kv::NewSetReceipt::Composed).result, kv::ReceivingWrite::Done);
  kv::SetDivideRequest divide;
  divide.setGoodsTurn = U("S002");
  divide.quantity = 1;
  divide.date = U("2025/03/11");
  divide.time = U("120000");
  ASSERT_EQ(kv::WriteSetDivide(divide).outcome, kv::SetDivide::Done);
  const QString composed = LastRowOfKind(U("S002"), kv::MovementKind::Composed);
  ASSERT_EQ(kv::CancelSynthesisRow(U("S002"), composed), kv::HistoryWrite::Done);

  // A part renamed (every table follows), an item put into the trash and
  // deleted.
  StockRecord renamed = *GlobalStockList.FindItem(U("P002"));
  renamed.品番 = U("P002-R");
  ASSERT_EQ(kv::ChangeStock(renamed, U("P002"), Receiving(kNone)).result, kv::ReceivingWrite::Done);
  ASSERT_TRUE(DeleteStockRecords(GlobalStockList, U("N001"), 0));
  ASSERT_TRUE(DeleteStockRecords(GlobalStockList, U("N001"), TRASH_FOLDER_ID));
  // The trash emptied with an item and its history in it.
  ASSERT_TRUE(MoveStockToFolder({U("B001")}, TRASH_FOLDER_ID));
  ASSERT_TRUE(DeleteFolderStock(TRASH_FOLDER_ID));

  // The one-time refresh of totals an earlier version stored.
  ASSERT_TRUE(kv::TheDatabase().Execute(U("UPDATE VERSION SET 集計規則=NULL")));
  ASSERT_TRUE(kv::RefreshStoredTotals());

  // The statements that store a take-back's shares, find the row a
  // cancellation is given by its ID and delete that row were seen, so the
  // recording holds the writes.
  std::vector<std::string> keyed;
  for (const std::string& statement : Recorded())
    if (IsKeyed(statement)) keyed.push_back(statement);
  ASSERT_GT(keyed.size(), 10u);
  const auto seen = [&](const char* table, const char* head, const char* column) {
    // A word of its own (\b knows no Japanese letters).
    const QRegularExpression word(QStringLiteral("(?<!\\w)") + QString::fromUtf8(column) +
                                  QStringLiteral("(?!\\w)"));
    for (const std::string& statement : keyed)
      if (statement.find(table) != std::string::npos && statement.rfind(head, 0) == 0 &&
          QString::fromStdString(statement).contains(word))
        return true;
    return false;
  };
  EXPECT_TRUE(seen("入庫履歴", "UPDATE", "rowid")) << "no update of a take-back's shares by its row was recorded";
  EXPECT_TRUE(seen("販売データ", "UPDATE", "rowid")) << "no shipment given an ID by its row was recorded";
  EXPECT_TRUE(seen("入庫履歴", "SELECT rowid", "ID")) << "no receiving row found by its ID was recorded";
  EXPECT_TRUE(seen("入庫履歴", "DELETE", "rowid")) << "no delete of the receiving row found was recorded";
  EXPECT_TRUE(seen("販売データ", "SELECT rowid", "ID")) << "no shipment found by its ID was recorded";
  EXPECT_TRUE(seen("販売データ", "DELETE", "rowid")) << "no delete of the shipment found was recorded";
  EXPECT_TRUE(seen("入庫履歴", "SELECT rowid", "通し番号"))
      << "no receiving row found by its item and serial number was recorded";
  EXPECT_TRUE(seen("販売データ", "SELECT rowid", "通し番号"))
      << "no shipment found by its item and serial number was recorded";

  PlanConnection plans(DbPath());
  const std::vector<std::string> faults = KeyedScans(Recorded(), plans);
  std::string report;
  for (const std::string& fault : faults) report += "\n  " + fault;
  EXPECT_TRUE(faults.empty()) << "keyed statements that read a growing table whole:" << report;
}

// The check itself: with the index of 入庫履歴's item numbers gone (a file
// an earlier version wrote, before its opening adds it), the take-back's
// read of its item's rows is found reading the table whole.
TEST_F(KeyedStatementPlans, AStatementThatLostItsIndexIsFound) {
  ASSERT_TRUE(kvtest::AddItem(U("T001"), U("取戻の品"), 100));
  ASSERT_TRUE(kvtest::AddReceipt(U("T001"), 10, U("2025/03/01")));
  ASSERT_FALSE(ShipmentWithTakeBacks(U("T001")).isEmpty());

  PlanConnection plans(DbPath());
  EXPECT_TRUE(KeyedScans(Recorded(), plans).empty());
  ASSERT_TRUE(plans.Exec("DROP INDEX \"入庫履歴__KV_RECEIPT_ITEM\""));
  const std::vector<std::string> faults = KeyedScans(Recorded(), plans);
  ASSERT_FALSE(faults.empty());
  bool itemRead = false;
  for (const std::string& fault : faults)
    itemRead = itemRead || (fault.rfind("SELECT", 0) == 0 && fault.find("入庫履歴") != std::string::npos &&
                            (fault.find("SCAN TABLE 入庫履歴") != std::string::npos ||
                             fault.find("SCAN 入庫履歴") != std::string::npos));
  EXPECT_TRUE(itemRead) << faults.front();
}
