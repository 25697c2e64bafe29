#pragma once

// The stock-movement test support that needs no window: linked by the data
// library's runner and by movement_helper (no Qt GUI), and through
// MovementTestSupport.h by the stock and main runners.
//
// - MovementDataTest: a project made from the template in a temporary
//   folder with a settings file of its own, made current and opened, the
//   input history and the stock list loaded.
// - Builders that fill it through the data model's own writers.
// - ShipItem: the data-level shipment (serial number, input history, the
//   sales row, the item's totals) inside one movement scope.
// - SecondConnection: another running copy's connection on the same file.
// - CheckConsistency / DumpTouchedTables: what a movement must leave behind.
// - MovementProcessTest: the tests that run movement_helper.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include "UnsetMarkers.h"

class QProcess;
struct sqlite3;

namespace kv {
class GridColorTarget;
}

namespace kvtest {

// A grid that takes the project's colours while no main window exists.
kv::GridColorTarget& StandInStockGrid();

// Opens the project folder through the data library alone: the database
// (kv::OpenProjectFile), CurrentProject (symbol and folder), the project
// settings, the column tables, the input targets and history, and every
// stock item into GlobalStockList.
bool OpenProjectData(const QString& folder, const QString& symbol = QStringLiteral("MVTEST"));
// Closes the database, empties GlobalStockList and CurrentProject.
void CloseMovementProject();

// A project folder from the template in a temporary folder, with a
// settings file of its own, opened by OpenProject (OpenProjectData here).
class MovementDataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  virtual bool OpenProject(const QString& folder) { return OpenProjectData(folder); }

  QString ProjectDir() const { return tmp_.filePath(QStringLiteral("project")); }
  QString DbPath() const { return tmp_.filePath(QStringLiteral("project/kvpro.mdb")); }

  QTemporaryDir tmp_;
};

// The program that ships from a process of its own (movement_helper).
QString MovementHelperProgram();

// ------------------------------------------------------------------ other processes
// One run of movement_helper.
struct HelperRun {
  bool crashed = false;  // killed (by its own kill point, or by a timeout)
  int exitCode = -1;
  long events = -1;  // statement events it reported; -1 when it reported none
  QString output;
};

// The movement tests that run movement_helper: the project is filled by the
// test, then PrepareBefore closes it and keeps a copy of the file, which
// RestoreBefore puts back (without the journal of a run that died).
class MovementProcessTest : public MovementDataTest {
 protected:
  void TearDown() override;

  QString BeforeCopy() const { return tmp_.filePath(QStringLiteral("before.mdb")); }
  QString Settings() const { return tmp_.filePath(QStringLiteral("config/Ferrowyn/Morvane.ini")); }
  void PrepareBefore();
  void RestoreBefore();

  // movement_helper on this project: `count` runs of `operation` on `item`,
  // killed after `killAfter` statement events when that is above 0.
  QProcess* StartHelper(const QString& operation, const QString& item, int count, long killAfter = 0);
  static HelperRun FinishHelper(QProcess* process, int timeoutMs = 120000);
  HelperRun RunHelper(const QString& operation, const QString& item, int count, long killAfter = 0) {
    return FinishHelper(StartHelper(operation, item, count, killAfter));
  }

  // Opens the project here, runs `extraCheck` (when given), expects
  // CheckConsistency to find nothing for these items, and gives the dump of
  // the touched tables.
  QString OpenCheckAndDump(const QStringList& items, const std::function<void()>& extraCheck = {});
  // The operation run once whole, then killed after each of its statement
  // events k = 1 … n, each time from the "before" file: every reopened
  // project must be sound and equal the "before" or the "after" dump.
  // `extraCheck`, when given, runs on every reopened project before the dump.
  void ExpectKilledRunsLeaveBeforeOrAfter(const QString& operation, const QString& item,
                                          const QStringList& checkedItems,
                                          const std::function<void()>& extraCheck = {});
};

// ------------------------------------------------------------------ builders
// Each returns false when a writer refused; the item's stored totals are
// recomputed after every movement row.
bool AddItem(const QString& goodsTurn, const QString& name, double cost = 100);
bool AddReceipt(const QString& goodsTurn, double quantity, const QString& date = "2024/04/01");
bool AddShipmentRow(const QString& goodsTurn, double quantity,
                    const QString& date = "2024/04/02");
// The money of a shipment row as the shipping window stores it: the unit
// price and fee, the transfer, the profit and the expense of the whole row.
struct ShipmentMoney {
  double price, fee, transfer, profit;
  double expense = kv::kUnsetDouble;
};
// A shipment row with its money; gives the row's ID, empty when a writer
// refused.
QString AddPricedShipment(const QString& goodsTurn, double quantity, const ShipmentMoney& money,
                          const QString& date);
bool AddStockTaking(const QString& goodsTurn, double counted, const QString& date = "2024/04/03");
// A receipt whose row carries its own 原価; the item's list entry read
// again.
bool AddReceiptAtCost(const QString& goodsTurn, double quantity, double cost, const QString& date);
// A shipment read from a file by the shipment importer, its fields 品番,
// 出庫数, 販売日, 販売価格 and 振込金額; the item's list entry read again.
bool ImportShipment(const QStringList& fields);
// The item's 原価 changed and its totals stored again.
bool ChangeCost(const QString& goodsTurn, double cost);
// Takes back `quantity` pieces of the item's shipment row `shipmentId` on
// `date` as the take-back window writes it (the shipment row as the
// window's history shows it); the item's list entry read again.
bool TakeBack(const QString& goodsTurn, const QString& shipmentId, double quantity, const QString& date);
// Whether the stock search with the range [value, value] on the figure
// named by its column caption (在庫金額, 販売価格, 手数料, 振込金額, 粗利;
// the whole figures 仕入個数, 在庫数 and 出庫数) finds the item, over every
// folder but the trash as a search folder selects. The search conditions
// are left as they were.
bool FoundByRange(const QString& caption, double value, const QString& goodsTurn);
// A set item made of the given parts, one of each.
bool AddSetItem(const QString& goodsTurn, const QStringList& parts);
// Gives a column of the stock list another display name.
bool RenameDisplayName(const QString& item, const QString& displayName);

// The small project most movement tests start from:
//   "A001"  received 10 and 5, shipped 3
//   "A'1"   received 7 (an item number holding a quote)
//   "B001"  received 4, counted as 6
//   "P001", "P002" received 5 each, and the set "S001" made of both.
bool FillSmallProject();

// ------------------------------------------------------------------ movements
enum class MoveResult {
  Done,
  Busy,    // the write lock could not be taken
  Gone,    // the item is no longer stored
  Failed,  // a write or the commit was refused; everything rolled back
};

// Ships `quantity` of the item to `destination` the way the shipping
// window writes it: inside one movement scope, the item read again, then
// the serial number, the input history of the destination, the sales row
// and the item's totals. On a rollback the item and the input history are
// read again.
MoveResult ShipItem(const QString& goodsTurn, double quantity, const QString& destination);

// ------------------------------------------------------------------ other copy
// A connection of its own on the project file, keyed like the program's.
class SecondConnection {
 public:
  explicit SecondConnection(const QString& path);
  ~SecondConnection();
  SecondConnection(const SecondConnection&) = delete;
  SecondConnection& operator=(const SecondConnection&) = delete;
  // The engine's result code (SQLITE_OK is 0).
  int Exec(const std::string& sql);
  void SetBusyTimeout(int milliseconds);
  // The first cell of the query, "<no row>" / "<error>".
  std::string Scalar(const std::string& sql);

 private:
  sqlite3* db_ = nullptr;
};

// ------------------------------------------------------------------ queries
// Every row of the query on the database object as cell texts joined by
// tabs, one line per row; empty when the query is refused.
QStringList Rows(const QString& sql);

// ------------------------------------------------------------------ checks
// What the tests of a movement wrote: its serial numbers and touched items.
struct WrittenByTest {
  QStringList goodsTurns;
};

// The faults found, each as one line; empty when the project is sound:
// the integrity check, every item's stored totals against their
// computation, the counter above every serial, no serial used twice among
// the touched items' rows, no movement row of a touched item without its
// item, every take-back of a touched item holding its shares of its
// shipment.
QStringList CheckConsistency(const WrittenByTest& written);

// The touched tables in key order, GUIDs, times and ranks masked.
QString DumpTouchedTables();

}  // namespace kvtest
