/*
 * Builds a small stock project through the application's own writers, moves stock in it, and reads
 * the tables back to judge the result. The builders and checks share the open database,
 * CurrentProject and GlobalStockList, so OpenProjectData has to succeed before them and
 * CloseMovementProject empties that state again. A builder writes its row, has the item's totals
 * worked out, and leaves the item in GlobalStockList as now stored. The process tests run an
 * operation in a helper program, kill it at a chosen event, and compare text dumps of the tables
 * with those from before and after a whole run. They swap the database file itself, which needs
 * the project closed in this process.
 */
#include "MovementData.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "AccessDialect.h"
#include "CipherKey.h"
#include "GridColorTarget.h"
#include "HistoryMovementWrites.h"
#include "ImportRun.h"
#include "ClsStockDataList.h"
#include "InputHistory.h"
#include "InputTarget.h"
#include "ItemMovementRecords.h"
#include "Kvdatabasedef.h"
#include "Kvsetsdef.h"
#include "MovementKind.h"
#include "ProjectDataTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSchema.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SalesDataList.h"
#include "ShipmentImporter.h"
#include "SettingsStore.h"
#include "SqlQuote.h"
#include "SqlStatement.h"
#include "Srchconddef.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockListQuery.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "TakeBackShares.h"
#include "Stockfolderdef.h"
#include "TSLtabCL.h"
#include "UserPassword.h"
#include "WarehousingHistoryList.h"
#include "yxDAODataBase.h"

namespace kvtest {

namespace {

// Takes the colours the project settings hand out and drops them, so that the settings load
// without a window.
class StandInGrid : public kv::GridColorTarget {
 public:
  void SetDefaultCellBackColor(std::uint32_t) override {}
  void SetActiveCellColor(std::uint32_t) override {}
  void SetSelectCellColor(std::uint32_t) override {}
};

yxDAODataBase& Db() { return kv::TheDatabase(); }


// The first column of the first row. It is empty when there is no row and also when the query
// fails, because Rows swallows the database error.
QString Cell(const QString& sql) {
  const QStringList rows = Rows(sql);
  return rows.isEmpty() ? QString() : rows.front().section(QLatin1Char('\t'), 0, 0);
}

// The totals are stored before the item is read again; the other way round the list would keep the
// old totals. The record needs only its item number here.
bool Recompute(const QString& goodsTurn) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  return UpdateStockTotals(record, true) && ReloadStockItem(GlobalStockList, goodsTurn, true);
}

}  // namespace

// A function's static object lives to the end of the process, so the pointer given to the grids
// locator cannot dangle.
kv::GridColorTarget& StandInStockGrid() {
  static StandInGrid grid;
  return grid;
}

// CurrentProject is filled first, then come the engine, the file, the settings, the column lists
// and input targets, and last the stock. The first failing step ends it with false and closes
// nothing; CloseMovementProject does that.
bool OpenProjectData(const QString& folder, const QString& symbol) {
  ProjectRecordInit(CurrentProject);
  CurrentProject.Symbol = symbol;
  CurrentProject.Name = QStringLiteral("移動テスト");
  CurrentProject.Dir = folder;
  if (!InitDatabaseEngine() ||
      kv::OpenProjectFile(QDir(folder).filePath(QStringLiteral("kvpro.mdb"))) != kv::ProjectFileOpen::Open)
    return false;
  // The project settings give the stock grid its colours; a grid of the
  // support's own stands in for it while they are read.
  kv::SetProjectGridsLocator([] { return kv::ProjectGrids{&StandInStockGrid(), nullptr, nullptr}; });
  // The result is kept in a variable so that the locator is taken away again before any return,
  // also after a failed load.
  const bool settings = LoadProjectSettings();
  kv::SetProjectGridsLocator({});
  // The list loaders answer with a count, and only a negative one is a failure; a list of no items
  // passes.
  if (!settings || LoadShipmentListItems(false) < 0 || LoadStockListItems(false) < 0 ||
      LoadGoodsMasterListItems(false) < 0 || !LoadInputTargets())
    return false;
  // Emptied first, so that nothing from a project opened earlier in the same process can stay in
  // the list.
  GlobalStockList.ClearItems();
  return InputHistory::Load() && LoadAllStock(GlobalStockList);
}

// Must bear being called with the project already closed: OpenCheckAndDump closes it, and the
// teardown of a process test then calls this twice more.
void CloseMovementProject() {
  CloseProjectDatabase();
  GlobalStockList.ClearItems();
  ProjectRecordInit(CurrentProject);
}

// The settings path is moved into the temporary folder before the project is made and opened, so
// that the test works on settings of its own.
void MovementDataTest::SetUp() {
  ASSERT_TRUE(tmp_.isValid());
  kv::SetSettingsFilePath(tmp_.filePath(QStringLiteral("config/Ferrowyn/Morvane.ini")));
  ASSERT_TRUE(MakeCurrentProjectFolder(ProjectDir()) && OpenProject(ProjectDir()));
}

// The statement observer goes first: one set by a test may refer to things of that test, and
// closing the project could still run statements.
void MovementDataTest::TearDown() {
  Db().SetStatementObserver({});
  CloseMovementProject();
  kv::SetSettingsFilePath(QString());
}

QString MovementHelperProgram() { return QStringLiteral(MORVANE_MOVEMENT_HELPER); }

void MovementProcessTest::TearDown() {
  CloseMovementProject();
  MovementDataTest::TearDown();
}

// Closes the project so that the copy is taken of a file this process no longer holds open. The
// old copy is removed because QFile::copy does not overwrite. RestoreBefore depends on this having
// run.
void MovementProcessTest::PrepareBefore() {
  CloseMovementProject();
  QFile::remove(BeforeCopy());
  ASSERT_TRUE(QFile::copy(DbPath(), BeforeCopy()));
}

void MovementProcessTest::RestoreBefore() {
  // The side files go with the database: a journal or WAL left by a killed run belongs to the old
  // file, and SQLite could apply it to the restored one. The empty suffix is the database itself,
  // which QFile::copy would not replace.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    QFile::remove(DbPath() + QString::fromLatin1(suffix));
  ASSERT_TRUE(QFile::copy(BeforeCopy(), DbPath()));
}

// Returns without waiting, so that a test can act while the helper runs. The caller holds the
// process until it passes it to FinishHelper, which deletes it. The helper reads its arguments by
// position, so their order here is part of its interface.
QProcess* MovementProcessTest::StartHelper(const QString& operation, const QString& item, int count,
                                           long killAfter) {
  auto* process = new QProcess;
  const QStringList args{Settings(), ProjectDir(), QStringLiteral("MVTEST"), item, QString::number(count),
                         QString::number(killAfter), operation};
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->start(MovementHelperProgram(), args);
  return process;
}

// Waits for the helper, collects its outcome and deletes the process, so the pointer is dead
// afterwards. A run over the time limit is killed and reports exit code -1.
HelperRun MovementProcessTest::FinishHelper(QProcess* process, int timeoutMs) {
  HelperRun run;
  const bool finished = process->waitForFinished(timeoutMs);
  // The second wait lets the kill take effect, so that the exit status and the output read below
  // are final.
  if (!finished) process->kill(), process->waitForFinished();
  run.output = QString::fromLocal8Bit(process->readAll());
  run.crashed = process->exitStatus() == QProcess::CrashExit;
  run.exitCode = finished ? process->exitCode() : -1;
  // The helper reports how many events it counted: "events 12" gives 12. Without such a line the
  // field keeps its default.
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("events (\\d+)")).match(run.output);
  if (m.hasMatch()) run.events = m.captured(1).toLong();
  delete process;
  return run;
}

// Opening the file here also lets SQLite roll back what a killed helper left half done, so the
// dump shows what a user would find. The project is closed again before returning, because the
// callers go on to replace the file or start the helper on it. A project that does not open gives
// a failure and an empty text.
QString MovementProcessTest::OpenCheckAndDump(const QStringList& items, const std::function<void()>& extraCheck) {
  if (!OpenProject(ProjectDir())) {
    ADD_FAILURE() << "the project did not open";
    return {};
  }
  if (extraCheck) extraCheck();
  const QStringList faults = CheckConsistency({items});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  const QString dump = DumpTouchedTables();
  CloseMovementProject();
  return dump;
}

// One whole run first counts the operation's events and gives the dump to expect after it. The
// operation is then repeated from the same starting file, killed after event 1, 2 and so on up to
// the last. With 4 events, kills after 1, 2 and 3 must leave the state before, and the kill after
// 4 the state after. PrepareBefore must have made the copy.
void MovementProcessTest::ExpectKilledRunsLeaveBeforeOrAfter(const QString& operation, const QString& item,
                                                             const QStringList& checkedItems,
                                                             const std::function<void()>& extraCheck) {
  RestoreBefore();
  const QString before = OpenCheckAndDump(checkedItems);
  const HelperRun whole = RunHelper(operation, item, 1);
  ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
  // With a single event no kill would fall before the commit, and the loop would test only the
  // finished state.
  ASSERT_GT(whole.events, 1) << whole.output.toStdString();
  const QString after = OpenCheckAndDump(checkedItems);
  // Equal dumps would let every comparison below pass without proving anything.
  ASSERT_NE(before, after) << "the operation changed nothing";

  for (long k = 1; k <= whole.events; ++k) {
    SCOPED_TRACE(testing::Message() << operation.toStdString() << " killed after event " << k);
    RestoreBefore();
    const HelperRun killed = RunHelper(operation, item, 1, k);
    EXPECT_TRUE(killed.crashed) << killed.output.toStdString();
    const QString dump = OpenCheckAndDump(checkedItems, extraCheck);
    // Killed before the commit: nothing; killed right after it: all.
    EXPECT_EQ(dump, k < whole.events ? before : after);
  }
  // Leaves the starting state behind, so that a test can go on with another operation.
  RestoreBefore();
}

// ------------------------------------------------------------------ builders

bool AddItem(const QString& goodsTurn, const QString& name, double cost) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  record.商品名 = name;
  record.原価 = cost;
  return InsertStockRecord(GlobalStockList, record, {.ownTransaction = true, .recomputeTotals = true});
}

// A row of the receiving history of `kind` (a receipt or a stock-taking).
static bool AddHistoryRow(const QString& goodsTurn, double quantity, const QString& date, const QString& time,
                          kv::MovementKind kind) {
  WarehousingHistoryList list;
  WarehousingHistoryRecord row;
  WarehousingHistoryRecordInit(row);
  row.品番 = goodsTurn;
  row.入庫数 = quantity;
  row.日付 = date;
  row.時刻 = time;
  row.種別 = kv::Stored(kind);
  row.通し番号 = NextSerialNumber();
  // A negative serial number means none was to be had, and then no row is written. The chain goes
  // on to the totals only once the row is stored.
  return row.通し番号 >= 0 && list.AddWarehousingHistory(row, true) && Recompute(goodsTurn);
}

// The builders' fixed times put the rows of one date in order: receipts at 09:00, shipments at
// 10:00, stock-takings at 11:00, take-backs at 15:00.
bool AddReceipt(const QString& goodsTurn, double quantity, const QString& date) {
  return AddHistoryRow(goodsTurn, quantity, date, QStringLiteral("090000"), kv::MovementKind::Receipt);
}

// A shipment row of `quantity` with this money (unset: none); its ID, empty
// when a writer refused.
static QString AddSalesRow(const QString& goodsTurn, double quantity, const ShipmentMoney& money,
                           const QString& date) {
  SalesDataList list;
  SalesDataRecord row;
  SalesDataRecordInitGoodsTurn(row, goodsTurn);
  row.出庫数 = quantity;
  row.販売価格 = money.price;
  row.手数料 = money.fee;
  row.振込金額 = money.transfer;
  row.粗利 = money.profit;
  row.出庫経費 = money.expense;
  row.販売日 = date;
  row.時刻 = QStringLiteral("100000");
  row.種別 = kv::Stored(kv::MovementKind::Shipment);
  row.通し番号 = NextSerialNumber();
  if (row.通し番号 < 0 || !list.Add(row, true) || !Recompute(goodsTurn)) return QString();
  // The list was new, so its last record is the row just added. Its ID is what TakeBack needs to
  // name the shipment.
  return list.Records().back().ID;
}

bool AddShipmentRow(const QString& goodsTurn, double quantity, const QString& date) {
  // Price, fee, transfer and profit are left unset, which is not the same as 0; the expense keeps
  // the default of ShipmentMoney.
  const double none = kv::kUnsetDouble;
  return !AddSalesRow(goodsTurn, quantity, {none, none, none, none}, date).isEmpty();
}

QString AddPricedShipment(const QString& goodsTurn, double quantity, const ShipmentMoney& money,
                          const QString& date) {
  return AddSalesRow(goodsTurn, quantity, money, date);
}

bool AddStockTaking(const QString& goodsTurn, double counted, const QString& date) {
  return AddHistoryRow(goodsTurn, counted, date, QStringLiteral("110000"), kv::MovementKind::StockTaking);
}

// Unlike AddReceipt, the row carries its own 原価 and a supplier, so an item can hold receipts at
// different costs.
bool AddReceiptAtCost(const QString& goodsTurn, double quantity, double cost, const QString& date) {
  WarehousingHistoryRecord row;
  row.品番 = goodsTurn;
  row.通し番号 = NextSerialNumber();
  row.入庫先 = QStringLiteral("仕入先A");
  row.入庫数 = quantity;
  row.日付 = date;
  row.時刻 = QStringLiteral("090000");
  row.原価 = cost;
  row.種別 = kv::Stored(kv::MovementKind::Receipt);
  WarehousingHistoryList rows;
  StockRecord item;
  StockRecordInitGoodsTurn(item, goodsTurn);
  return rows.AddWarehousingHistory(row, true) && UpdateStockTotals(item, true) &&
         ReloadStockItem(GlobalStockList, goodsTurn, true);
}

// Sends one row through the real import, check first and then write. The fields must come in the
// order of the keys below: item, quantity, date, price, transfer.
bool ImportShipment(const QStringList& fields) {
  kv::ImportRows rows;
  rows.table.AppendRow(fields, 2);
  rows.count = rows.table.RowCount();
  rows.columnCount = rows.table.FieldCount(0);
  kv::ImportLinks links;
  const char* keys[] = {"品番", "出庫数", "販売日", "販売価格", "振込金額"};
  for (int c = 0; c < 5; ++c) links.columns[QString::fromUtf8(keys[c])] = c;
  kv::ImportCheck check;
  kv::CheckShipmentImport(rows, links, check);
  // The check is asked first, so a refused row ends the chain before anything is written.
  return check.RefusedRows() == 0 &&
         kv::ImportShipmentRows(GlobalStockList, rows, links, check, kv::ImportProgress()).result ==
             kv::ImportResult::Done &&
         ReloadStockItem(GlobalStockList, fields.value(0), true);
}

bool ChangeCost(const QString& goodsTurn, double cost) {
  StockRecord item;
  // The record comes from the list in memory, not from the database, and is then written back. An
  // item changed in the database since has to be reloaded first, as the totals walk does with
  // G-0001.
  if (!FindStockInList(GlobalStockList, goodsTurn, item)) return false;
  item.原価 = cost;
  return UpdateStockRecord(GlobalStockList, item, {.ownTransaction = true, .recomputeTotals = true});
}

// Takes back part of the shipment named by its ID, through the application's own registration; any
// outcome but Done counts as failure. Several calls can share one shipment, such as 2, 3 and 2
// pieces of 7 shipped.
bool TakeBack(const QString& goodsTurn, const QString& shipmentId, double quantity, const QString& date) {
  kv::HistoryEntry entry;
  entry.quantity = quantity;
  entry.date = date;
  entry.time = QStringLiteral("150000");
  return kv::RegisterTakeBack(goodsTurn, shipmentId, entry) == kv::HistoryWrite::Done &&
         ReloadStockItem(GlobalStockList, goodsTurn, true);
}

// Tells whether a search with this column's lower and upper bound both set to the value finds the
// item. It runs the application's own search query, so the value has to match what is stored as
// the query compares it.
bool FoundByRange(const QString& caption, double value, const QString& goodsTurn) {
  using Bound = double SrchCondRecord::*;
  using WholeBound = std::int32_t SrchCondRecord::*;
  // Maps a caption to the two members of the search condition that bound it. The amounts are
  // doubles and the counts whole numbers, hence two tables.
  static const std::map<QString, std::pair<Bound, Bound>> ranges = {
      {QStringLiteral("在庫金額"), {&SrchCondRecord::stockValueFrom, &SrchCondRecord::stockValueTo}},
      {QStringLiteral("販売価格"), {&SrchCondRecord::sellingPriceFrom, &SrchCondRecord::sellingPriceTo}},
      {QStringLiteral("手数料"), {&SrchCondRecord::feeFrom, &SrchCondRecord::feeTo}},
      {QStringLiteral("振込金額"), {&SrchCondRecord::transferFrom, &SrchCondRecord::transferTo}},
      {QStringLiteral("粗利"), {&SrchCondRecord::grossProfitFrom, &SrchCondRecord::grossProfitTo}}};
  static const std::map<QString, std::pair<WholeBound, WholeBound>> wholeRanges = {
      {QStringLiteral("仕入個数"), {&SrchCondRecord::purchaseCountFrom, &SrchCondRecord::purchaseCountTo}},
      {QStringLiteral("在庫数"), {&SrchCondRecord::stockFrom, &SrchCondRecord::stockTo}},
      {QStringLiteral("出庫数"), {&SrchCondRecord::shippedFrom, &SrchCondRecord::shippedTo}}};
  const auto range = ranges.find(caption);
  const auto wholeRange = wholeRanges.find(caption);
  // An unknown caption gives false, and so does a fraction for a whole-number column: 2.5 for 在庫数
  // would otherwise be cut to 2 and could find the wrong items.
  if (range == ranges.end() && (wholeRange == wholeRanges.end() || value != std::trunc(value))) return false;
  // The query is built from the global condition, so the caller's is set aside and put back after
  // the load, whether or not that succeeded.
  const SrchCondRecord saved = SrchCond;
  SrchCondInit(SrchCond);
  if (range != ranges.end()) {
    SrchCond.*range->second.first = value;
    SrchCond.*range->second.second = value;
  } else {
    SrchCond.*wholeRange->second.first = static_cast<std::int32_t>(value);
    SrchCond.*wholeRange->second.second = static_cast<std::int32_t>(value);
  }
  StockFolderRecord everywhere;
  everywhere.folderId = 1;
  everywhere.virtualId = QStringLiteral("SEARCH");
  // A list of its own, so that the search result does not replace what GlobalStockList holds.
  ClsStockDataList found;
  const bool loaded = LoadStockList(found, BuildStockListQuery(everywhere), false);
  SrchCond = saved;
  return loaded && found.FindItem(goodsTurn);
}

// A set holds one piece of each part, ranked from 1 in the order given: P001 and P002 get ranks 1
// and 2. FillSmallProject adds the parts before the set.
bool AddSetItem(const QString& goodsTurn, const QStringList& parts) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  record.商品名 = QStringLiteral("セット ") + goodsTurn;
  record.原価 = 0;
  record.isSet = true;
  record.setPartsKnown = true;
  for (int i = 0; i < parts.size(); ++i) {
    StockSetPart part;
    part.親品番 = goodsTurn;
    part.子品番 = parts[i];
    part.個数 = 1;
    part.順位 = i + 1;
    record.setParts.push_back(part);
  }
  return InsertStockRecord(GlobalStockList, record, {.ownTransaction = true, .recomputeTotals = true});
}

// Changes the table only; settings already loaded keep the old name until they are read again.
// Both texts go into one arg call, so a percent sign in the new name is not taken for a
// placeholder.
bool RenameDisplayName(const QString& item, const QString& displayName) {
  return Db().Execute(QStringLiteral("UPDATE 表示設定 SET 表示名称=%1 WHERE 項目=%2")
                          .arg(kv::SqlQuote(displayName), kv::SqlQuote(item)));
}

// A001 has receipts of 10 and 5 and a shipment of 3, A'1 brings a quote into every statement that
// names it, B001 is received as 4 and counted as 6, and S001 is a set of two parts. Other tests
// work with these figures: the totals walk's April sums include A001's 3 at 120, which is 360. The
// chain stops at the first failure.
bool FillSmallProject() {
  return AddItem(QStringLiteral("A001"), QStringLiteral("青いカップ"), 120) &&
         AddReceipt(QStringLiteral("A001"), 10) && AddReceipt(QStringLiteral("A001"), 5) &&
         AddShipmentRow(QStringLiteral("A001"), 3) &&
         AddItem(QStringLiteral("A'1"), QStringLiteral("引用符の品"), 50) &&
         AddReceipt(QStringLiteral("A'1"), 7) &&
         AddItem(QStringLiteral("B001"), QStringLiteral("棚卸の品"), 30) &&
         AddReceipt(QStringLiteral("B001"), 4) && AddStockTaking(QStringLiteral("B001"), 6) &&
         AddItem(QStringLiteral("P001"), QStringLiteral("部品一"), 10) &&
         AddReceipt(QStringLiteral("P001"), 5) &&
         AddItem(QStringLiteral("P002"), QStringLiteral("部品二"), 20) &&
         AddReceipt(QStringLiteral("P002"), 5) &&
         AddSetItem(QStringLiteral("S001"), {QStringLiteral("P001"), QStringLiteral("P002")});
}

// ------------------------------------------------------------------ movements

MoveResult ShipItem(const QString& goodsTurn, double quantity, const QString& destination) {
  // Stays Failed until the commit has succeeded, so each step that breaks off below reports a
  // failure without further code.
  MoveResult result = MoveResult::Failed;
  // Kept outside the block because the reload after it needs the item number, as stored once the
  // item has been read.
  QString touched = goodsTurn;
  {
    kv::StockMovementScope scope;
    if (!scope.Begun()) return MoveResult::Busy;
    StockRecord item;
    // Read again inside the scope, so that the cost put on the row and the item itself are those
    // stored now, not those of the list in memory. An item deleted meanwhile ends here as Gone.
    switch (kv::RereadStockItem(goodsTurn, item)) {
      case kv::StockReread::Gone:
        return MoveResult::Gone;
      case kv::StockReread::Failed:
        return MoveResult::Failed;
      case kv::StockReread::Found:
        break;
    }
    touched = item.品番;
    SalesDataRecord row;
    SalesDataRecordInitGoodsTurn(row, item.品番);
    row.出庫数 = quantity;
    row.出庫先 = destination;
    row.販売日 = QStringLiteral("2024/05/01");
    row.時刻 = QStringLiteral("120000");
    row.種別 = kv::Stored(kv::MovementKind::Shipment);
    row.原価 = item.原価;
    row.通し番号 = NextSerialNumber();
    if (row.通し番号 >= 0) {
      InputHistory::Add(QStringLiteral("ShipmentNameEdit"), destination);
      SalesDataList sales;
      // The commit is last in the chain: if the row or the totals fail, the scope ends without it.
      if (sales.Add(row, true) && UpdateStockTotals(item, true) && scope.Commit())
        result = MoveResult::Done;
    }
  }
  // The list is refreshed only after the scope has ended, so it takes up the outcome and not a
  // state in between.
  if (result == MoveResult::Done)
    ReloadStockItem(GlobalStockList, touched, true);
  else
    kv::ReloadAfterRollback(GlobalStockList, {touched});
  return result;
}

// Each row is one text with its cells joined by tabs, which callers split again. A database error
// ends the reading quietly, so an empty or short result can also mean a failed query.
QStringList Rows(const QString& sql) {
  QStringList out;
  try {
    yxDAORecordset rs;
    Db().OpenRecordset(sql, rs);
    std::vector<std::string> names;
    rs.LoadFieldNames(names);
    std::vector<DbValue> row;
    while (rs.FetchRow(row, static_cast<int>(names.size()))) {
      QStringList cells;
      for (const DbValue& v : row) cells << v.ToQString();
      out << cells.join(QLatin1Char('\t'));
    }
  } catch (const DbError&) {
  }
  return out;
}

// ------------------------------------------------------------------ other copy

SecondConnection::SecondConnection(const QString& path) {
  // Opened without the create flag, so a wrong path does not leave a new empty database behind.
  sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  // SQLCipher needs the key before the first access to the file's contents, so this comes right
  // after opening.
  kv::ApplyProjectKey(db_, kv::DatabasePassword().toStdString());
  kv::dialect::RegisterFunctions(db_);
  // A short wait of 50 ms, so that a test meeting a lock gets its busy result soon; SetBusyTimeout
  // changes it.
  sqlite3_busy_timeout(db_, 50);
}

SecondConnection::~SecondConnection() { sqlite3_close(db_); }

// Gives back SQLite's own result code, so that a test can tell a busy database from other errors.
int SecondConnection::Exec(const std::string& sql) {
  return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

void SecondConnection::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

// Errors and a missing row come back as marked texts, "<error>" and "<no row>", so a comparison
// fails with a readable message. NULL and an empty text both give an empty string.
std::string SecondConnection::Scalar(const std::string& sql) {
  kv::SqlStatement st;
  if (st.Prepare(db_, sql.c_str()) != SQLITE_OK) return "<error>";
  std::string out = "<no row>";
  const int rc = sqlite3_step(st.get());
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(st.get(), 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
  } else if (rc != SQLITE_DONE) {
    out = "<error>";
  }
  return out;
}

// ------------------------------------------------------------------ checks

QStringList CheckConsistency(const WrittenByTest& written) {
  QStringList faults;
  // SQLite answers a sound file with the one row "ok". A failed query gives an empty text and is
  // reported too.
  const QString integrity = Cell(QStringLiteral("PRAGMA integrity_check"));
  if (integrity != QStringLiteral("ok")) faults << QStringLiteral("integrity: ") + integrity;

  // Stored totals against their computation.
  for (const QString& row : Rows(QStringLiteral(
           "SELECT 品番,在庫数,出庫数,在庫金額,販売価格,手数料,粗利,振込金額,出庫経費,仕入個数 "
           "FROM 在庫データ ORDER BY 品番"))) {
    const QStringList cells = row.split(QLatin1Char('\t'));
    const auto expected = kv::ComputeStockTotals(cells[0]);
    // The totals are matched by position: expected[0] belongs to cells[1], since cells[0] is the
    // item number. The columns of the SELECT must therefore stay in the order ComputeStockTotals
    // uses.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QString stored = cells[static_cast<int>(i) + 1];
      if (stored.isEmpty()) stored = QStringLiteral("null");
      if (stored != expected[i].second)
        faults << QStringLiteral("totals: %1 %2 stored %3, computed %4")
                      .arg(cells[0], expected[i].first, stored, expected[i].second);
    }
  }

  // Serial numbers of the touched items: unique, below the counter.
  QStringList quoted;
  for (const QString& goodsTurn : written.goodsTurns) quoted << kv::SqlQuote(goodsTurn);
  const QString in = quoted.isEmpty() ? QStringLiteral("('')") : "(" + quoted.join(',') + ")";
  const QString counter = Cell(QStringLiteral("SELECT 番号 FROM 通し番号テーブル"));
  // One set serves both tables, so a serial number found once among the sales and once in the
  // receiving history counts as used twice.
  std::set<long long> seen;
  long long highest = -1;
  for (const QString& table : {QStringLiteral("販売データ"), QStringLiteral("入庫履歴")}) {
    for (const QString& serial :
         Rows(QStringLiteral("SELECT 通し番号 FROM %1 WHERE 品番 IN %2 AND 通し番号 IS NOT NULL")
                  .arg(table, in))) {
      const long long n = serial.toLongLong();
      if (!seen.insert(n).second) faults << QStringLiteral("serial used twice: ") + serial;
      highest = std::max(highest, n);
    }
    for (const QString& orphan :
         Rows(QStringLiteral("SELECT 品番 FROM %1 WHERE 品番 IN %2 AND 品番 NOT IN "
                             "(SELECT 品番 FROM 在庫データ)")
                  .arg(table, in)))
      faults << QStringLiteral("row without its item in %1: %2").arg(table, orphan);
  }
  // The counter has to be past the highest number in use: with serial 12, a counter of 12 is a
  // fault and 13 is not. A highest of -1 means no numbered row was found, and there is nothing to
  // compare.
  if (highest >= 0 && counter.toLongLong() <= highest)
    faults << QStringLiteral("counter %1 not above serial %2").arg(counter, QString::number(highest));

  // Every take-back of the touched items holds the shares its shipment
  // gives it as the rows stand.
  const auto amount = [](double value) { return kv::IsUnsetDouble(value) ? QStringLiteral("null") : QString::number(value, 'f', 4); };
  for (const QString& goodsTurn : written.goodsTurns) {
    // Rows that could not be read are a fault themselves; the remaining items are still checked.
    const std::shared_ptr<const kv::ItemMovementRecords> rows = kv::ItemMovementsOf(goodsTurn);
    if (!rows) {
      faults << QStringLiteral("rows of %1 not read").arg(goodsTurn);
      continue;
    }
    // The shares are worked out afresh from the item's rows and compared with what each take-back
    // stores. Of 7 pieces sold for 8,333, the first 2 back pay 8,333 × 2 / 7, rounded to 2,381.
    for (const kv::TakeBackRowShare& share : kv::TakeBackSharesOf(*rows))
      if (!kv::HoldsItsShare(share))
        faults << QStringLiteral("take-back %1 %2: stored 仕入 %3 粗利 %4, its shares %5 and %6")
                      .arg(goodsTurn, share.row->日付, amount(share.row->仕入), amount(share.row->粗利),
                           amount(share.share.paidBack), amount(share.share.profit));
  }
  return faults;
}

QString DumpTouchedTables() {
  // IDs made anew differ from run to run, so they are masked; otherwise two runs with the same
  // outcome would give different dumps.
  static const QRegularExpression guid(
      QStringLiteral("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));
  QString out;
  // A table left out here is invisible to the killed-run comparison, so a table that movements
  // start to write has to be added. The sort orders keep the text independent of the order in
  // which SQLite stores the rows.
  const struct {
    const char* table;
    const char* select;
  } tables[] = {
      {"在庫データ", "SELECT * FROM 在庫データ ORDER BY 品番"},
      {"販売データ", "SELECT * FROM 販売データ ORDER BY 品番,通し番号,出庫数"},
      {"入庫履歴", "SELECT * FROM 入庫履歴 ORDER BY 品番,日付,種別,入庫数"},
      {"群体マスタ", "SELECT * FROM 群体マスタ ORDER BY 親品番,順位"},
      {"通し番号テーブル", "SELECT * FROM 通し番号テーブル"},
      {"データ入力", "SELECT KEY,VALUE FROM データ入力 ORDER BY KEY,VALUE"},
  };
  for (const auto& t : tables) {
    out += QStringLiteral("[%1]\n").arg(QString::fromUtf8(t.table));
    for (QString row : Rows(QString::fromUtf8(t.select))) {
      row.replace(guid, QStringLiteral("{guid}"));
      out += row + '\n';
    }
  }
  return out;
}

}  // namespace kvtest
