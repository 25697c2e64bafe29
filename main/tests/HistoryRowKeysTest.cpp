// Every write of the program on 販売データ and 入庫履歴, run as a user runs
// it (the windows' buttons and menus; the data call a window makes where
// only that reaches it), on a file whose history rows all share their IDs
// with rows of other items or hold none ('' or NULL), as older, copied and
// imported files do. After each write no stored row has changed but the
// rows the user chose, the rows the write added and the stored shares of
// the take-backs of the chosen shipment; and every UPDATE and DELETE the
// engine ran on those tables named its rows by their engine row id or by
// their item, never by an ID alone. The statements are recorded from the
// engine, so a write added later is held to the same.
#include <QRegularExpression>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BitBtn2.h"
#include "DeliveryFrm.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryMovementWrites.h"
#include "ImportRun.h"
#include "InventoryFrm.h"
#include "MainWindowTestSupport.h"
#include "MovementKind.h"
#include "ReceivingWrites.h"
#include "ReturnFrm.h"
#include "SetDivideWrites.h"
#include "SqlQuote.h"
#include "StatementRecorder.h"
#include "StockFolderFrm.h"
#include "StockGridBinding.h"
#include "StockImporter.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "TakeBackBounds.h"
#include "UserPassword.h"
#include "WarehousingFrm.h"
#include "WarehousingRefFrm.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

const char* const kTables[] = {"販売データ", "入庫履歴"};

// ------------------------------------------------------------------ rows

// One stored row: its table and engine row id.
using RowKey = std::pair<std::string, qint64>;

// Both tables as stored: every row by its engine row id, each cell by its
// column's name (NULL kept apart from '').
struct Snapshot {
  std::map<RowKey, std::map<std::string, QString>> rows;
};

Snapshot Take() {
  Snapshot s;
  for (const char* table : kTables) {
    yxDAORecordset rs;
    kv::TheDatabase().OpenRecordset(std::string("SELECT rowid AS KV_ROW,* FROM ") + table, rs);
    std::vector<std::string> names;
    rs.LoadFieldNames(names);
    std::vector<DbValue> row;
    while (rs.FetchRow(row, static_cast<int>(names.size()))) {
      std::map<std::string, QString>& cells = s.rows[{table, row[0].AsInteger()}];
      for (std::size_t c = 1; c < names.size(); ++c)
        cells[names[c]] = row[c].IsNull() ? QStringLiteral("<NULL>") : row[c].ToQString();
    }
  }
  return s;
}

// The item's `nth` row (from 0, in serial number order) of this table and
// kind, as a key; the row id -1 when there is none.
RowKey RowOf(const char* table, const QString& item, kv::MovementKind kind, int nth = 0) {
  const QStringList ids = kvtest::Rows(U("SELECT rowid FROM ") + U(table) + U(" WHERE 品番=") + kv::SqlQuote(item) +
                                       U(" AND 種別=") + QString::number(kv::Stored(kind)) +
                                       U(" ORDER BY 通し番号"));
  return {table, nth < ids.size() ? ids[nth].toLongLong() : -1};
}

// The serial number the row holds now (a change gives it a new one).
std::int32_t SerialAt(const RowKey& row) {
  return kvtest::Rows(U("SELECT 通し番号 FROM ") + QString::fromStdString(row.first) + U(" WHERE rowid=") +
                      QString::number(row.second))
      .value(0, U("-1"))
      .toInt();
}

// Every row of the items, both tables.
std::vector<RowKey> RowsOfItems(const QStringList& items) {
  std::vector<RowKey> out;
  for (const char* table : kTables)
    for (const QString& item : items)
      for (const QString& id : kvtest::Rows(U("SELECT rowid FROM ") + U(table) + U(" WHERE 品番=") + kv::SqlQuote(item)))
        out.push_back({table, id.toLongLong()});
  return out;
}

// The serial number of the item's row of this table, kind and date; unset
// when no single row is.
std::int32_t SerialOf(const char* table, const QString& item, kv::MovementKind kind, const char* date) {
  const QString dateColumn = QString::fromUtf8(table) == U("販売データ") ? U("販売日") : U("日付");
  const QStringList serials = kvtest::Rows(U("SELECT 通し番号 FROM ") + U(table) + U(" WHERE 品番=") +
                                           kv::SqlQuote(item) + U(" AND 種別=") +
                                           QString::number(kv::Stored(kind)) + U(" AND ") + dateColumn + u'=' +
                                           kv::SqlQuote(U(date)));
  return serials.size() == 1 ? serials.front().toInt() : kv::kUnsetInt;
}

// ------------------------------------------------------------------ statements

const QRegularExpression& WrittenTable() {
  static const QRegularExpression re(
      QStringLiteral("^\\s*(?:UPDATE\\s+|DELETE\\s+(?:\\*\\s+)?FROM\\s+)[\"\\[]?([^\\s\"\\]]+)[\"\\]]?"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Why an UPDATE or DELETE on 販売データ or 入庫履歴 may reach rows beyond
// those it means: no condition, or none on the row id or the item number.
// Empty for every other statement and for one that names its rows so.
std::string ReachFault(const std::string& statement) {
  const QString sql = QString::fromStdString(statement);
  const QRegularExpressionMatch m = WrittenTable().match(sql);
  if (!m.hasMatch() || (m.captured(1) != U("販売データ") && m.captured(1) != U("入庫履歴"))) return {};
  static const QRegularExpression where(QStringLiteral("\\sWHERE\\s"), QRegularExpression::CaseInsensitiveOption);
  const qsizetype at = sql.indexOf(where);
  if (at < 0) return "no condition";
  static const QRegularExpression named(
      QStringLiteral("(?<![\\w])[\"\\[]?(rowid|品番)[\"\\]]?\\s*(=|IN\\s*\\()"), QRegularExpression::CaseInsensitiveOption);
  return named.match(sql.mid(at)).hasMatch() ? std::string() : std::string("rows by neither row id nor item");
}

// ------------------------------------------------------------------ the test

// What one write may change.
struct Allowed {
  Allowed(std::vector<RowKey> rows = {}, QStringList items = {}, QString sharesItem = {},
          RowKey sharesRow = {"", -1})
      : chosen(std::move(rows)), addsTo(std::move(items)), sharesOf(std::move(sharesItem)),
        sharesShipment(std::move(sharesRow)) {}
  std::vector<RowKey> chosen;  // changed or deleted: the rows the user chose
  QStringList addsTo;          // the items it may add rows to
  QString sharesOf;            // the item whose take-backs' shares it may store again
  RowKey sharesShipment;       // ... of this shipment only (-1: of any of its shipments)
};

class HistoryRowKeys : public kvtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(LoadShipmentListItems(false) >= 0);
    ASSERT_NO_FATAL_FAILURE(Seed());
    // The file opened again with the recorder on.
    kvtest::CloseMovementProject();
    recorder_ = std::make_unique<kvtest::StatementRecorder>();
    ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
    panel_ = OpenWithReceivingPanel();
  }
  void TearDown() override {
    delivery_.reset();
    reference_.reset();
    inventory_.reset();
    takeBack_.reset();
    MainWindowTest::TearDown();
    recorder_.reset();
  }

  // "X1": receipts, shipments with money (one taken back twice), a return
  // and a count; the set "S002" composed of P001 and P002 and divided
  // twice; "Z1" for the trash. Then every row of the file gets a twin
  // under another item ("<item>~", an item of its own) with the same ID,
  // and some rows (with their twins) lose their IDs.
  void Seed() {
    ASSERT_TRUE(kvtest::AddItem(U("X1"), U("履歴の品"), 100));
    ASSERT_TRUE(kvtest::AddReceipt(U("X1"), 10, U("2024/04/01")));
    ASSERT_TRUE(kvtest::AddReceipt(U("X1"), 5, U("2024/04/02")));
    const QString s1 = kvtest::AddPricedShipment(U("X1"), 3, {500, 10, 1000, 670}, U("2024/04/03"));
    ASSERT_FALSE(s1.isEmpty());
    for (const char* date : {"2024/04/04", "2024/04/05"}) {
      ASSERT_FALSE(kvtest::AddPricedShipment(U("X1"), 2, {500, 10, 1000, 770}, U(date)).isEmpty());
    }
    ASSERT_FALSE(kvtest::AddPricedShipment(U("X1"), 2, {400, 0, 800, 600}, U("2024/04/06")).isEmpty());
    SalesDataRecord ret;
    SalesDataRecordInitGoodsTurn(ret, U("X1"));
    ret.出庫数 = 1;
    ret.販売日 = U("2024/04/07");
    ret.時刻 = U("100000");
    ret.種別 = kv::Stored(kv::MovementKind::Return);
    ret.通し番号 = NextSerialNumber();
    SalesDataList sales;
    ASSERT_TRUE(sales.Add(ret, true));
    ASSERT_TRUE(kvtest::AddStockTaking(U("X1"), 100, U("2024/04/08")));
    for (const char* date : {"2024/04/09", "2024/04/10"}) ASSERT_TRUE(kvtest::TakeBack(U("X1"), s1, 1, U(date)));

    StockRecord set;
    StockRecordInitGoodsTurn(set, U("S002"));
    set.商品ID = U("G-S002");
    set.商品名 = U("セットの品");
    set.仕入 = set.原価 = 500;
    set.仕入個数 = 2;
    set.仕入日 = set.初回仕入日 = U("2024/04/01");
    set.isSet = set.setPartsKnown = true;
    for (const char* part : {"P001", "P002"}) {
      StockSetPart p;
      p.親品番 = set.品番;
      p.子品番 = U(part);
      p.個数 = 1;
      p.順位 = static_cast<int>(set.setParts.size()) + 1;
      set.setParts.push_back(p);
    }
    kv::ReceivingEntry composed;
    composed.supplier = U("仕入先A");
    composed.quantity = 2;
    composed.time = U("090000");
    ASSERT_EQ(kv::ReceiveNewItem(set, composed, kv::NewSetReceipt::Composed).result, kv::ReceivingWrite::Done);
    for (const char* date : {"2024/04/11", "2024/04/12"}) {
      kv::SetDivideRequest divide;
      divide.setGoodsTurn = U("S002");
      divide.quantity = 1;
      divide.date = U(date);
      divide.time = U("120000");
      ASSERT_EQ(kv::WriteSetDivide(divide).outcome, kv::SetDivide::Done);
    }

    ASSERT_TRUE(kvtest::AddItem(U("Z1"), U("捨てる品"), 100));
    ASSERT_TRUE(kvtest::AddReceipt(U("Z1"), 4, U("2024/04/01")));
    ASSERT_TRUE(kvtest::AddShipmentRow(U("Z1"), 1, U("2024/04/02")));

    QStringList all;
    ASSERT_TRUE(LoadAllStock(GlobalStockList));
    GlobalStockList.CollectGoodsTurns(all);
    ASSERT_TRUE(MoveStockToFolder(all, ROOT_FOLDER_ID));

    // The twins, written past the program as another program would.
    kvtest::SecondConnection other(DbPath());
    for (const char* table : {"在庫データ", "販売データ", "入庫履歴"}) {
      const std::string t = table;
      ASSERT_EQ(other.Exec("CREATE TEMP TABLE twins AS SELECT * FROM " + t), 0) << t;
      ASSERT_EQ(other.Exec("UPDATE twins SET 品番=品番||'~'"), 0);
      ASSERT_EQ(other.Exec("INSERT INTO " + t + " SELECT * FROM twins"), 0) << t;
      ASSERT_EQ(other.Exec("DROP TABLE twins"), 0);
    }
    // Rows without an ID: X1's second and fourth shipments, its return and
    // its count (''), its second receipt and third shipment (NULL), Z1's
    // rows; each twin alike.
    const auto drop = [&](const char* table, const char* item, kv::MovementKind kind, const char* date,
                          const char* id) {
      const std::int32_t serial = SerialOf(table, U(item), kind, date);
      ASSERT_FALSE(kv::IsUnsetInt(serial)) << table << " " << item << " " << date;
      ASSERT_EQ(other.Exec(std::string("UPDATE ") + table + " SET ID=" + id + " WHERE 通し番号=" +
                           std::to_string(serial)),
                0);
    };
    drop("販売データ", "X1", kv::MovementKind::Shipment, "2024/04/04", "''");
    drop("販売データ", "X1", kv::MovementKind::Shipment, "2024/04/06", "''");
    drop("販売データ", "X1", kv::MovementKind::Return, "2024/04/07", "''");
    drop("入庫履歴", "X1", kv::MovementKind::StockTaking, "2024/04/08", "''");
    drop("入庫履歴", "X1", kv::MovementKind::Receipt, "2024/04/02", "NULL");
    drop("販売データ", "X1", kv::MovementKind::Shipment, "2024/04/05", "NULL");
    drop("販売データ", "Z1", kv::MovementKind::Shipment, "2024/04/02", "''");
    drop("入庫履歴", "Z1", kv::MovementKind::Receipt, "2024/04/01", "NULL");
    ASSERT_EQ(other.Exec("UPDATE 在庫データ SET フォルダＩＤ=" + std::to_string(TRASH_FOLDER_ID) + " WHERE 品番='Z1'"),
              0);
  }

  // ---------------------------------------------------------------- windows

  // Makes the first grid row whose movement `match` accepts the current
  // one, as a click does; false when none is.
  template <class List>
  static bool Choose(XyxGrid& grid, const List& list, const std::function<bool(const MovementRow&)>& match) {
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
      MovementRow row;
      if (list.GetRowAt(r, row) && match(row)) {
        grid.SetRow(r);
        return true;
      }
    }
    return false;
  }
  // The movement of the stored row, by its serial number as it stands now.
  static std::function<bool(const MovementRow&)> Numbered(const RowKey& stored) {
    const int side = stored.first == "販売データ" ? 1 : 0;
    const std::int32_t serial = SerialAt(stored);
    return [=](const MovementRow& row) { return row.Side == side && row.通し番号 == serial; };
  }

  TDeliveryForm& Delivery(const QString& item, const RowKey& row) {
    delivery_ = std::make_unique<TDeliveryForm>();
    delivery_->show();
    EXPECT_TRUE(delivery_->ShowReference(item));
    EXPECT_TRUE(Choose(*delivery_->ShipmentGrid, delivery_->DispList(), Numbered(row)));
    delivery_->ShipmentGridClick();
    return *delivery_;
  }
  TWarehousingRefForm& Reference(const QString& item, const RowKey& row) {
    FormParams::SetString(kv::FormParamName::GoodsTurn, item);
    reference_ = std::make_unique<TWarehousingRefForm>();
    reference_->PrepareShow();
    reference_->show();
    EXPECT_TRUE(Choose(*reference_->ShipmentGrid(), reference_->Movements(), Numbered(row)));
    return *reference_;
  }
  TInventoryForm& Inventory(const QString& item) {
    inventory_ = std::make_unique<TInventoryForm>();
    inventory_->PrepareShow(item);
    inventory_->show();
    return *inventory_;
  }
  TReturnForm& TakeBacks(const QString& item, const RowKey& row) {
    takeBack_ = std::make_unique<TReturnForm>();
    takeBack_->PrepareShow(item);
    takeBack_->show();
    EXPECT_TRUE(Choose(*takeBack_->ShipmentGrid(), takeBack_->Movements(), Numbered(row)));
    return *takeBack_;
  }
  // The receiving panel showing the item, the row chosen.
  TWarehousingForm& Panel(const QString& item, const RowKey& row) {
    EXPECT_TRUE(GlobalStockGrid.SelectGoodsTurn(item));
    Form().ShowCurrentStock();
    panel_->HistoryRefTimerTimer();
    EXPECT_TRUE(Choose(*panel_->ShipmentGrid, panel_->HistoryLines(), Numbered(row)));
    return *panel_;
  }

  // ---------------------------------------------------------------- checks

  // Runs the write with the questions answered Yes and checks what it
  // changed against what it may, and every statement it ran.
  void Check(const char* what, const Allowed& allowed, const QStringList& questions,
             const std::function<void()>& write) {
    SCOPED_TRACE(what);
    for (const RowKey& row : allowed.chosen) ASSERT_GE(row.second, 0) << row.first << " row not found";
    messages_.reset();
    messages_ = std::make_unique<kvtest::MessageDriver>();
    for (const QString& q : questions) Messages().Answer(q, kv::kAnswerYes);
    const Snapshot before = Take();
    const std::size_t mark = recorder_->Count();
    write();
    const std::vector<std::string> ran = recorder_->Since(mark);
    const Snapshot after = Take();
    // Every question asked (the driver fails on one left over) and no
    // error told.
    for (std::size_t i = 0; i < Messages().ShownIcons().size(); ++i)
      EXPECT_NE(Messages().ShownIcons()[i], kv::kIconError) << Messages().Shown()[static_cast<qsizetype>(i)].toStdString();
    messages_.reset();
    messages_ = std::make_unique<kvtest::MessageDriver>();

    const std::set<RowKey> chosen(allowed.chosen.begin(), allowed.chosen.end());
    // The take-backs whose shares may be stored again.
    std::set<RowKey> shares;
    if (!allowed.sharesOf.isEmpty()) {
      QString shipmentId;
      if (allowed.sharesShipment.second >= 0) {
        const auto it = after.rows.find(allowed.sharesShipment);
        shipmentId = it != after.rows.end() ? it->second.at("ID") : QString();
      }
      for (const auto& [key, cells] : after.rows)
        if (key.first == "入庫履歴" && QString::compare(cells.at("品番"), allowed.sharesOf, Qt::CaseInsensitive) == 0 &&
            cells.at("種別") == QString::number(kv::Stored(kv::MovementKind::TakeBack)) &&
            (allowed.sharesShipment.second < 0 ||
             kv::TakenBackFrom(cells.at("ID"), cells.at("通し番号").toInt(), shipmentId)))
          shares.insert(key);
    }
    int changed = 0, added = 0;
    for (const auto& [key, cells] : before.rows) {
      const auto now = after.rows.find(key);
      if (now == after.rows.end()) {
        EXPECT_TRUE(chosen.count(key)) << "deleted: " << key.first << " " << key.second << " 品番 "
                                       << cells.at("品番").toStdString();
        ++changed;
        continue;
      }
      if (now->second == cells) continue;
      ++changed;
      if (chosen.count(key)) continue;
      std::map<std::string, QString> others = cells, othersNow = now->second;
      for (const char* share : {"粗利", "仕入"}) others.erase(share), othersNow.erase(share);
      EXPECT_TRUE(shares.count(key) && others == othersNow)
          << "changed: " << key.first << " " << key.second << " 品番 " << cells.at("品番").toStdString() << " ID "
          << cells.at("ID").toStdString();
    }
    for (const auto& [key, cells] : after.rows) {
      if (before.rows.count(key)) continue;
      ++added;
      EXPECT_TRUE(std::any_of(allowed.addsTo.begin(), allowed.addsTo.end(),
                              [&](const QString& item) {
                                return QString::compare(item, cells.at("品番"), Qt::CaseInsensitive) == 0;
                              }))
          << "added to " << cells.at("品番").toStdString();
    }
    // The write happened: each chosen row changed or went, and rows were
    // added where it adds them.
    for (const RowKey& key : allowed.chosen) {
      const auto now = after.rows.find(key);
      EXPECT_TRUE(now == after.rows.end() || now->second != before.rows.at(key))
          << "the chosen row stayed: " << key.first << " " << key.second;
    }
    if (!allowed.addsTo.isEmpty()) {
      EXPECT_GT(added, 0) << "nothing added";
    }
    EXPECT_GT(changed + added, 0);

    for (const std::string& statement : ran) {
      const std::string fault = ReachFault(statement);
      EXPECT_TRUE(fault.empty()) << fault << ": " << statement;
    }
  }

  std::unique_ptr<kvtest::StatementRecorder> recorder_;
  TWarehousingForm* panel_ = nullptr;
  std::unique_ptr<TDeliveryForm> delivery_;
  std::unique_ptr<TWarehousingRefForm> reference_;
  std::unique_ptr<TInventoryForm> inventory_;
  std::unique_ptr<TReturnForm> takeBack_;
};

// The rule on the statements catches a statement that reaches rows by an
// ID alone, or by nothing.
TEST(HistoryRowStatements, AWriteByIdAloneOrWithoutAConditionIsFound) {
  const struct {
    const char* sql;
    bool fault;
  } cases[] = {
      {"UPDATE 入庫履歴 SET 粗利=?,仕入=? WHERE ID=?", true},
      {"DELETE FROM 販売データ WHERE ID='{A}'", true},
      {"DELETE FROM \"入庫履歴\"", true},
      {"UPDATE 入庫履歴 SET 粗利=?,仕入=? WHERE rowid=?", false},
      {"DELETE FROM 販売データ WHERE 品番=?", false},
      {"UPDATE \"販売データ\" SET \"出庫数\"=2 WHERE \"品番\"='A' AND rowid = 5", false},
      {"UPDATE 販売データ SET 品番='B' WHERE 品番='A'", false},
      {"UPDATE 在庫データ SET 仕入日='' WHERE ID=?", false},
      {"SELECT rowid FROM 販売データ WHERE ID=?", false},
  };
  for (const auto& c : cases) EXPECT_EQ(!ReachFault(c.sql).empty(), c.fault) << c.sql;
}

TEST_F(HistoryRowKeys, EveryWriteChangesTheChosenRowsAloneAndNamesThemByRowOrItem) {
  using Kind = kv::MovementKind;
  const QString x = U("X1");
  const char* const sales = "販売データ";
  const char* const receipts = "入庫履歴";
  // X1's rows, by their engine row ids (a change gives a row a new serial
  // number, never another row id).
  const RowKey s1 = RowOf(sales, x, Kind::Shipment, 0), s2 = RowOf(sales, x, Kind::Shipment, 1),
               s3 = RowOf(sales, x, Kind::Shipment, 2), s4 = RowOf(sales, x, Kind::Shipment, 3);
  const RowKey returned = RowOf(sales, x, Kind::Return);
  const RowKey r1 = RowOf(receipts, x, Kind::Receipt, 0), r2 = RowOf(receipts, x, Kind::Receipt, 1);
  const RowKey counted = RowOf(receipts, x, Kind::StockTaking);
  const RowKey tb1 = RowOf(receipts, x, Kind::TakeBack, 0), tb2 = RowOf(receipts, x, Kind::TakeBack, 1);
  // The set S002 composed of P001 and P002, divided twice.
  const QString set = U("S002"), p1 = U("P001"), p2 = U("P002");
  const RowKey part1 = RowOf(sales, p1, Kind::Part), part2 = RowOf(sales, p2, Kind::Part);
  const RowKey divided1 = RowOf(sales, set, Kind::Divided, 0), divided2 = RowOf(sales, set, Kind::Divided, 1);
  const RowKey restored1 = RowOf(receipts, p2, Kind::Restored, 0), restored2 = RowOf(receipts, p1, Kind::Restored, 1);
  const RowKey composed = RowOf(receipts, set, Kind::Composed);
  // Rows of the small project's items.
  const RowKey shippedA = RowOf(sales, U("A001"), Kind::Shipment), receivedA = RowOf(receipts, U("A001"), Kind::Receipt);
  const RowKey countedB = RowOf(receipts, U("B001"), Kind::StockTaking);

  // ------------------------------------------------------------ 出庫参照
  Check("出庫変更 of a shipment under another item's ID, with take-backs", {{s1}, {}, x, s1},
        {U("出庫情報の変更をしてもよろしいですか")}, [&] {
          TDeliveryForm& w = Delivery(x, s1);
          w.ShipmentChangeBtn->Click();
          ASSERT_EQ(w.GetMode(), TDeliveryForm::ModeChange);
          w.SalesNumberEdit->setText(U("4"));
          w.ShipmentChangeBtn->Click();
        });
  Check("返品取消 of a return without an ID", {{returned}}, {U("選択返品情報の削除をしてもよろしいですか")},
        [&] { Delivery(x, returned).ReturnCancelBtn->Click(); });
  Check("入庫返品", {{}, {x}}, {U("を返品してもよろしいですか")}, [&] {
    TDeliveryForm& w = Delivery(x, r1);
    w.WarehousingReturnBtn->Click();
    w.WarehousingReturnBtn->Click();
  });
  Check("出庫取消 of a shipment without an ID", {{s2}}, {U("選択出庫情報の削除をしてもよろしいですか")},
        [&] { Delivery(x, s2).ShipmentCancelBtn->Click(); });
  Check("部品取消", {{part1}}, {U("部品履歴の削除をしてもよろしいですか")},
        [&] { Delivery(p1, part1).PartsCancelBtn->Click(); });
  Check("分解取消", {{divided1}}, {U("選択分解履歴の取消をしてもよろしいですか")},
        [&] { Delivery(set, divided1).cancelDivideBtn->Click(); });

  // ------------------------------------------------------------ 入庫参照
  Check("入庫変更 of a receipt with a NULL ID", {{r2}}, {U("選択されている入庫履歴を変更してもよろしいですか")}, [&] {
    TWarehousingRefForm& w = Reference(x, r2);
    w.ShipmentChangeBtn()->Click();
    ASSERT_TRUE(w.Changing());
    w.SalesNumberEdit()->setText(U("6"));
    w.SalesDayEdit()->setText(U("2024/04/02"));
    w.ShipmentChangeBtnClick();
  });
  Check("還元履歴削除", {{restored1}}, {U("を削除してもよろしいですか")},
        [&] { Reference(p2, restored1).CancelReductionBtn()->Click(); });
  Check("合成取消", {{composed}}, {U("選択合成履歴の取消をしてもよろしいですか")},
        [&] { Reference(set, composed).CancelSynthesisBtn()->Click(); });
  Check("入庫履歴削除", {{r1}}, {U("選択されている入庫履歴を削除してもよろしいですか")},
        [&] { Reference(x, r1).ShipmentCancelBtn()->Click(); });

  // ------------------------------------------------------------ 棚卸
  Check("棚卸", {{}, {x}}, {U("棚卸処理を実行してもよろしいですか")}, [&] {
    TInventoryForm& w = Inventory(x);
    w.InventoryBtn()->Click();
    w.NumberRemainEdit()->setText(U("90"));
    w.StockingDayEdit()->setText(U("2024/04/20"));
    w.InventoryBtnClick();
  });
  Check("棚卸取消 of a count without an ID", {{counted}}, {U("選択されている棚卸履歴を削除してもよろしいですか")}, [&] {
    TInventoryForm& w = Inventory(x);
    ASSERT_TRUE(Choose(*w.ShipmentGrid(), w.Movements(), Numbered(counted)));
    w.InventoryCancelBtn()->Click();
  });

  // ------------------------------------------------------------ 取戻
  const auto takeBackFrom = [&](const RowKey& shipment) {
    TReturnForm& w = TakeBacks(x, shipment);
    w.ReturnBtn()->Click();
    ASSERT_EQ(w.Mode(), 11);
    w.SalesNumberEdit()->setText(U("1"));
    w.SalesDayEdit()->setText(U("2024/04/21"));
    w.ReturnBtnClick();
  };
  const QString asked = U("取戻処理を実行してもよろしいですか");
  Check("取戻 of a shipment under another item's ID", {{}, {x}, x, s1}, {asked}, [&] { takeBackFrom(s1); });
  Check("取戻 of a shipment with a NULL ID", {{s3}, {x}, x, s3}, {asked}, [&] { takeBackFrom(s3); });
  Check("取戻 of a shipment with the ID ''", {{s4}, {x}, x, s4}, {asked}, [&] { takeBackFrom(s4); });
  Check("取戻取消", {{tb1}, {}, x, s1}, {U("選択されている取戻履歴を削除してもよろしいですか")},
        [&] { TakeBacks(x, tb1).ReturnCancelBtn()->Click(); });
  takeBack_.reset();

  // ------------------------------------------------------------ the receiving panel's history
  Check("取戻取消 from the panel", {{tb2}, {}, x, s1}, {U("選択されている入庫履歴を削除してもよろしいですか")},
        [&] { Panel(x, tb2).ShipmentReturnPopupMenu->trigger(); });
  Check("出庫取消 from the panel", {{shippedA}}, {U("出庫履歴の削除をしてもよろしいですか")},
        [&] { Panel(U("A001"), shippedA).ShipmentCancelMenu->trigger(); });
  Check("入庫取消 from the panel", {{receivedA}}, {U("選択されている入庫履歴を削除してもよろしいですか")},
        [&] { Panel(U("A001"), receivedA).DeleteWHistMenu->trigger(); });
  Check("棚卸取消 from the panel", {{countedB}}, {U("選択されている入庫履歴を削除してもよろしいですか")},
        [&] { Panel(U("B001"), countedB).InventoryPopupMenu->trigger(); });
  Check("部品取消 from the panel", {{part2}}, {U("部品履歴の削除をしてもよろしいですか")},
        [&] { Panel(p2, part2).cancelPartsCancellation->trigger(); });
  Check("分解取消 from the panel", {{divided2}}, {U("選択分解履歴の取消をしてもよろしいですか")},
        [&] { Panel(set, divided2).CancelDivideMenu->trigger(); });
  Check("還元取消 from the panel", {{restored2}}, {U("選択されている還元履歴を削除してもよろしいですか")},
        [&] { Panel(p1, restored2).cancelReductionMenu->trigger(); });

  // ------------------------------------------------------------ ごみ箱を空にする
  Check("ごみ箱を空にする", {RowsOfItems({U("Z1")})}, {U("ごみ箱を空にしますか")}, [&] {
    ASSERT_TRUE(Form().StockFolderForm->SelectFolderById(TRASH_FOLDER_ID));
    Form().MenuAction(QStringLiteral("MainVoidTrushBoxMenu"))->trigger();
  });
  EXPECT_EQ(kvtest::Rows(U("SELECT COUNT(*) FROM 在庫データ WHERE 品番='Z1'")), QStringList{U("0")});

  // ------------------------------------------------------------ the item's number changed
  Check("品番 changed", {RowsOfItems({U("A'1")})}, {}, [&] {
    StockRecord renamed;
    ASSERT_EQ(kv::RereadStockItem(U("A'1"), renamed), kv::StockReread::Found);
    renamed.品番 = U("A'1-R");
    kv::ReceivingEntry none;
    ASSERT_EQ(kv::ChangeStock(renamed, U("A'1"), none).result, kv::ReceivingWrite::Done);
  });

  // ------------------------------------------------------------ imports
  Check("出庫データの取り込み", {{}, {x}}, {},
        [&] { ASSERT_TRUE(kvtest::ImportShipment({x, U("1"), U("2024/04/25"), U("500"), U("450")})); });
  Check("在庫データの取り込み, 原価 changed", {{}, {x}, x}, {}, [&] {
    kv::ImportRows rows;
    rows.table.AppendRow({x, U("2"), U("120")}, 2);
    rows.count = rows.table.RowCount();
    rows.columnCount = rows.table.FieldCount(0);
    kv::ImportLinks links;
    links.columns = {{U("品番"), 0}, {U("仕入個数"), 1}, {U("原価"), 2}};
    kv::ImportCheck check;
    kv::CheckStockImport(rows, links, {}, check);
    ASSERT_EQ(check.RefusedRows(), 0);
    ASSERT_EQ(kv::ImportStockRows(GlobalStockList, rows, links, check, {}, kv::ImportProgress()).result,
              kv::ImportResult::Done);
  });

  // ------------------------------------------------------------ the stored totals refreshed
  // A take-back's stored share spoilt, as an earlier rule stored it.
  const RowKey spoilt = RowOf(receipts, x, Kind::TakeBack, 0);
  ASSERT_GE(spoilt.second, 0);
  ASSERT_TRUE(kv::TheDatabase().Execute(U("UPDATE 入庫履歴 SET 粗利=1,仕入=1 WHERE rowid=") +
                                        QString::number(spoilt.second)));
  ASSERT_TRUE(kv::TheDatabase().Execute(U("UPDATE VERSION SET 集計規則=NULL")));
  Check("stored totals refreshed", {{spoilt}}, {}, [&] { ASSERT_TRUE(kv::RefreshStoredTotals()); });
}

}  // namespace
