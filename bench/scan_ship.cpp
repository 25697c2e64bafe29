// One barcode scan to a committed shipment: how long the road from a read
// code through the shipping window in continuous capture to the committed
// shipment takes on a large project, compared with the bare statements of
// one shipment.
//
//   scan_ship [items] [scans] [hot rows]   (default 100000 items, 300 scans, 10000)
//
// Builds a keyed project in a temporary folder (settings file of its own)
// with the shared generator: every item with stock above 0, about ten rows
// per item, a stock-taking row on every tenth item, and one hot item with
// 10,000 more rows (or as many as the third argument says). Then, for two stock lists (every item but 50, and the
// first 1,000 items), runs the scans: random listed items, items outside
// the list (the one-item reload path) and the hot item. Each scan looks the
// code up in the stock list (reloading that one item when it is missing),
// reads the item again, calls StartShipment(item, true) and waits until the
// window has closed and the event queue is idle. Afterwards 100 listed
// items are shipped with one ShipWithoutDialog.
//
// Baselines on a connection of its own through the bare engine with the
// same key: B_write, one shipment's minimal statements in one transaction;
// B_hot, reading the hot item's rows of both movement tables.
//
// No main window is registered here, so the main list refresh that ends a
// shipment in the program is not part of these figures.
//
//   scan_ship --receive [items] [scans]   (default 100000 items, 300 scans)
//
// The receiving mode runs the whole program road instead: the real main
// window with its receiving panel, barcode mode 入庫, key 品番 and 連続取込
// on, the project shown in a folder that holds all but 50 of its items.
// Each code and its Enter are sent to the barcode box as key events; every
// scan is a continuous stock add of 1. It runs `scans` scans of shown items
// and 50 of the items outside the folder (the reload-and-append path),
// shuffled, and measures (a) Enter -> commit (from the statement observer),
// T_tx (the movement's first write -> commit; the begin itself is not
// observable) and (b) Enter -> ready for the next scan (the panel back in
// reference mode, the item's grid row showing the new stock, the event
// queue idle). Baseline B_add: one stock add's minimal statements in one
// transaction on the bare engine with the same key.
//
// Before the scans it times the opening: the window's first show (the
// project's first, with the one-time full load), a second show as at every
// later opening, the stock-table statements each wrote to the session log,
// and one LoadStockList with sums of the whole project as the reference.
//
// Checks in both modes, each failure a line "CHECK FAILED" and exit code 2:
// every scan commits (its own commit, seen after the scan began); the new
// sales (receiving) rows, read by a plain statement on the bare engine, are
// one for each write the run asked, in its order, each with every column
// what that write asked (its item, one piece, kind 2 (5: a stock add), the
// day's date, no money, nothing else typed; a time of day within the run,
// a fresh ID, a rising serial number); every touched item's stored totals
// (在庫数, 出庫数, 在庫金額 and the money sums) are those of its generated rows
// together with what the run asked, never with what the program wrote, to
// the currency's four decimals. A write the program refuses ends the run at
// once with 2 (the window it left open is closed), as do a baseline
// statement the engine refuses and any other step that fails.
//
// MORVANE_BENCH_TAMPER=result puts a trigger into the project that adds 1
// to the hot item's stored 販売価格 whenever the program writes it (one yen
// of a Σ above a million with 2,000 hot rows; in the receiving mode: 1 to
// the 入庫数 of each new receiving row of the first scanned item);
// =refuse makes the engine refuse the hot item's (the first scanned item's)
// new rows; =baseline adds a statement on a missing table to the first
// baseline write; =plant:<name> makes one of the planted errors (kPlants).

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AppEnvironment.h"
#include "BenchSupport.h"
#include "ClsStockDataList.h"
#include "DeliveryFrm.h"
#include "InputHistory.h"
#include "Kvsetsdef.h"
#include "MainFrm.h"
#include "Kvdatabasedef.h"
#include "MessageRoutines.h"
#include "ProjectData.h"
#include "ProjectRecord.h"
#include "ProjectSchema.h"
#include "ProjectSettings.h"
#include "SettingsStore.h"
#include "ShipSummaryList.h"
#include "SqlQuote.h"
#include "SqlStatement.h"
#include "Srchconddef.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "SystemInfo.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace {

using namespace kvbench;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Figures {
  std::vector<double> values;
  void Add(double v) { values.push_back(v); }
  double At(double q) const {
    if (values.empty()) return 0;
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
  }
  double Median() const { return At(0.5); }
};

void Print(const char* name, const Figures& f) {
  std::printf("  %-34s median %8.2f ms  p95 %8.2f ms  max %8.2f ms  (%zu)\n", name, f.Median(), f.At(0.95),
              f.At(1.0), f.values.size());
}

int Fail(const char* what) { return FailRun("scan_ship", QString::fromUtf8(what)); }

// What the program said when it refused a write, while the run goes on.
QString& RefusedWrite() {
  static QString text;
  return text;
}

// The messages of the program: told on stderr and answered yes. An error
// (a refused write) is kept and closes the window the program left open
// for the user, so that the scan ends and the run with it.
int Answer(const kv::MessageRequest& r) {
  std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
  if (r.icon == kv::kIconError) {
    if (RefusedWrite().isEmpty()) RefusedWrite() = r.text;
    QTimer::singleShot(0, [] {
      if (QWidget* window = QApplication::activeModalWidget()) window->close();
    });
  }
  return static_cast<int>(kv::kAnswerYes);
}

// ---------------------------------------------------------------- baselines

std::string Quoted(const QString& text) { return kv::SqlQuote(text).toStdString(); }

// The index of an item number made by kvbench::ItemNumber.
int ItemIndex(const QString& goodsTurn) { return goodsTurn.mid(1).toInt(); }

// With MORVANE_BENCH_TAMPER=baseline the first baseline write runs a
// statement on a missing table; true otherwise.
bool InjectedFailure(BareDb& c) {
  static bool injected = false;
  if (injected || !Tampering(Tamper::Baseline, "a statement on a missing table in the first baseline write"))
    return true;
  injected = true;
  return c.Exec("UPDATE bench_missing_table SET n=0");
}

// With MORVANE_BENCH_TAMPER=result, a trigger in the project makes what is
// written of `goodsTurn` wrong by one: with `stored` its stored total
// `column` of 在庫データ, 1 added whenever the program writes it (each write
// computes the total afresh, so it ends one off); otherwise `column` of
// each new row of `goodsTurn` in `table`. With =refuse the engine refuses
// every new row of `goodsTurn` in `table`. False when the trigger cannot be
// put in.
bool TamperRowsOf(const QString& path, const char* table, const char* column, bool stored, const QString& goodsTurn) {
  std::string sql;
  if (stored && Tampering(Tamper::Result, "a trigger adds 1 to the hot item's stored total whenever it is written")) {
    sql = std::string("CREATE TRIGGER bench_tamper AFTER UPDATE OF ") + column + " ON 在庫データ WHEN NEW.品番=" +
          Quoted(goodsTurn) + " BEGIN UPDATE 在庫データ SET " + column + "=" + column + "+1 WHERE rowid=NEW.rowid; END";
  } else if (!stored && Tampering(Tamper::Result, "a trigger adds 1 to every new row of the first scanned item")) {
    sql = std::string("CREATE TRIGGER bench_tamper AFTER INSERT ON ") + table + " WHEN NEW.品番=" + Quoted(goodsTurn) +
          " BEGIN UPDATE " + table + " SET " + column + "=" + column + "+1 WHERE rowid=NEW.rowid; END";
  } else if (Tampering(Tamper::Refuse, "the engine refuses every new row of the hot item")) {
    sql = std::string("CREATE TRIGGER bench_refuse BEFORE INSERT ON ") + table + " WHEN NEW.品番=" + Quoted(goodsTurn) +
          " BEGIN SELECT RAISE(ABORT, 'refused on purpose'); END";
  } else {
    return true;
  }
  BareDb project(path, true);
  return project.Exec(sql);
}

// The errors planted on purpose (BenchSupport.h): each a trigger in the
// project, put in before the scans, that changes what the program writes
// of the hot item (in the receiving mode: of the first scanned item), and
// what the failure line of its check holds.
const std::vector<Plant> kPlants = {
    {"出庫数 of a new row", "出庫数"},
    {"販売価格 of a new row", "販売価格"},
    {"手数料 of a new row", "手数料"},
    {"振込金額 of a new row", "振込金額"},
    {"出庫経費 of a new row", "出庫経費"},
    {"粗利 of a new row", "粗利"},
    {"出庫先 of a new row", "出庫先"},
    {"販売日 of a new row", "販売日"},
    {"種別 of a new row", "種別"},
    {"時刻 of a new row", "時刻"},
    {"ID of a new row", "ID"},
    {"通し番号 of a new row", "通し番号"},
    {"品番 of a new row", "品番"},
    {"a new row lost", "new 販売データ rows"},
    {"stored 在庫数", "stored 在庫数"},
    {"stored 出庫数", "stored 出庫数"},
    {"stored 在庫金額", "stored 在庫金額"},
    {"stored 出庫経費", "stored 出庫経費"},
    {"stored 粗利", "stored 粗利"},
};

// The plant asked for, as a trigger on the new rows of `goodsTurn` in
// `table` (販売データ, or 入庫履歴 in the receiving mode, whose quantity is
// 入庫数) or on its stored totals; false when it cannot be put in.
bool PlantTrigger(Plants& plants, const QString& path, const char* table, const QString& goodsTurn) {
  const std::string item = Quoted(goodsTurn);
  const std::string quantity = std::string(table) == "入庫履歴" ? "入庫数" : "出庫数";
  const auto onNewRows = [&](const std::string& change) {
    return std::string("CREATE TRIGGER bench_plant AFTER INSERT ON ") + table + " WHEN NEW.品番=" + item + " BEGIN " +
           change + "; END";
  };
  const auto setNew = [&](const std::string& assignment) {
    return onNewRows(std::string("UPDATE ") + table + " SET " + assignment + " WHERE rowid=NEW.rowid");
  };
  const auto stored = [&](const std::string& column) {
    return "CREATE TRIGGER bench_plant AFTER UPDATE OF " + column + " ON 在庫データ WHEN NEW.品番=" + item +
           " BEGIN UPDATE 在庫データ SET " + column + "=COALESCE(" + column + ",0)+1 WHERE rowid=NEW.rowid; END";
  };
  const struct {
    const char* name;
    std::string sql;
  } changes[] = {
      {"出庫数 of a new row", setNew(quantity + "=" + quantity + "+1")},
      {"販売価格 of a new row", setNew("販売価格=1")},
      {"手数料 of a new row", setNew("手数料=1")},
      {"振込金額 of a new row", setNew("振込金額=1")},
      {"出庫経費 of a new row", setNew("出庫経費=1")},
      {"粗利 of a new row", setNew("粗利=1")},
      {"出庫先 of a new row", setNew(std::string(table) == "入庫履歴" ? "入庫先='X'" : "出庫先='X'")},
      {"販売日 of a new row", setNew(std::string(table) == "入庫履歴" ? "日付='2000/01/01'" : "販売日='2000/01/01'")},
      {"種別 of a new row", setNew("種別=3")},
      {"時刻 of a new row", setNew("時刻='250000'")},
      {"ID of a new row", setNew("ID='{BENCH-PLANT}'")},
      {"通し番号 of a new row", setNew("通し番号=0")},
      {"品番 of a new row", setNew("品番='NO-SUCH-ITEM'")},
      {"a new row lost", onNewRows(std::string("DELETE FROM ") + table + " WHERE rowid=NEW.rowid")},
      {"stored 在庫数", stored("在庫数")},
      {"stored 出庫数", stored("出庫数")},
      {"stored 在庫金額", stored("在庫金額")},
      {"stored 出庫経費", stored("出庫経費")},
      {"stored 粗利", stored("粗利")},
  };
  for (const auto& change : changes) {
    if (!plants.Asked(change.name)) continue;
    BareDb project(path, true);
    return project.Exec(change.sql);
  }
  return true;
}

// The rowid the rows added from now on come after, in `table`; none when it
// cannot be read.
std::optional<double> LastRowId(const QString& path, const char* table) {
  BareDb project(path, false);
  return project.Number(std::string("SELECT IFNULL(MAX(rowid), 0) FROM ") + table);
}

// A value of the stored totals: none for NULL.
using Figure = std::optional<double>;

// What the run asked of one item: each scan ships (or, receiving, adds) one
// piece with nothing typed, so no money; each piece received comes at the
// item's 原価.
struct Asked {
  long shipped = 0, received = 0;
};

// The stored totals of these items against those of their generated rows
// together with what the run asked (never with what the program wrote), to
// the currency's four decimals; one failure line for each column that is
// wrong anywhere. The totals follow the program's rules for the generated
// histories: the new rows come after every generated one (a stock-taking
// included), their quantities count in full.
void CheckStoredTotals(Checks& checks, const QString& path, const std::vector<kvbench::ItemTotals>& totals,
                       const QStringList& items, const std::map<int, Asked>& asked) {
  const char* const names[8] = {"在庫数", "出庫数", "在庫金額", "販売価格", "手数料", "振込金額", "出庫経費", "粗利"};
  int wrong[8] = {};
  QString first[8];
  BareDb project(path, false);
  for (const QString& goodsTurn : items) {
    const int i = ItemIndex(goodsTurn);
    const kvbench::ItemTotals& t = totals[static_cast<std::size_t>(i)];
    const auto it = asked.find(i);
    const Asked a = it == asked.end() ? Asked() : it->second;
    const bool anyShipment = t.anyShipment || a.shipped > 0;
    // An item without shipments has no money totals; new shipments add no
    // money.
    const auto money = [&](long generated) { return t.anyShipment ? Figure(static_cast<double>(generated)) : Figure(); };
    const double cost = static_cast<double>(t.cost);
    const double stock = static_cast<double>(t.stock + a.received - a.shipped);
    // 在庫数, 出庫数, 在庫金額, 販売価格, 手数料 (the transfers), 振込金額 (the
    // fees), 出庫経費, 粗利 as the item's row stores them.
    const Figure expected[8] = {
        stock,
        static_cast<double>(t.shipped + a.shipped),
        anyShipment ? static_cast<double>(t.amount) + cost * static_cast<double>(a.received - a.shipped) : stock * cost,
        money(t.price),
        money(t.transfer),
        money(t.fee),
        money(t.expense),
        money(t.profit)};
    std::vector<BareDb::Cells> rows;
    if (!checks.That(project.Table("SELECT 在庫数, 出庫数, 在庫金額, 販売価格, 手数料, 振込金額, 出庫経費, 粗利 FROM 在庫データ "
                                   "WHERE 品番=" + Quoted(goodsTurn),
                                   rows) &&
                         rows.size() == 1,
                     QStringLiteral("the stored totals of %1 could not be read").arg(goodsTurn)))
      continue;
    for (int c = 0; c < 8; ++c) {
      const std::optional<std::string>& cell = rows.front()[names[c]];
      const Figure stored = cell ? Figure(std::strtod(cell->c_str(), nullptr)) : Figure();
      if (TenThousandths(stored) != TenThousandths(expected[c]) && wrong[c]++ == 0)
        first[c] = QStringLiteral("%1 stores %2, expected %3")
                       .arg(goodsTurn, stored ? QString::number(*stored, 'f', 4) : QStringLiteral("NULL"),
                            expected[c] ? QString::number(*expected[c], 'f', 4) : QStringLiteral("NULL"));
    }
  }
  for (int c = 0; c < 8; ++c)
    checks.That(wrong[c] == 0, QStringLiteral("stored %1 of %2 of %3 touched items other than their generated rows and "
                                              "the run give (%4)")
                                   .arg(QString::fromUtf8(names[c]), QString::number(wrong[c]),
                                        QString::number(items.size()), first[c]));
}

// What each new row of `table` (after the rowid given) must hold, column by
// column, for the k-th write the run asked (the items in `written`, in the
// order of the writes): what `rule` answers for a column, and every other
// column empty (NULL or ''). The time of day lies within the run and the
// date is the run's day, the IDs are distinct and the serial numbers rise.
// One failure line for each column that is wrong in any row.
using ColumnRule = std::function<std::optional<QString>(const std::string& column, int item)>;
void CheckNewRows(Checks& checks, const QString& path, const char* table, double after, const std::vector<int>& written,
                  const ColumnRule& rule, const QString& dayColumn, const QTime& from, const QTime& to) {
  BareDb project(path, false);
  std::vector<BareDb::Cells> rows;
  if (!checks.That(project.Table(std::string("SELECT * FROM ") + table + " WHERE rowid > " +
                                     std::to_string(static_cast<long long>(after)) + " ORDER BY rowid",
                                 rows),
                   QStringLiteral("the new rows of %1 could not be read").arg(QString::fromUtf8(table))))
    return;
  checks.Equal(QStringLiteral("new %1 rows").arg(QString::fromUtf8(table)), static_cast<double>(written.size()),
               static_cast<double>(rows.size()));
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  std::map<std::string, int> wrong;
  std::map<std::string, QString> first;
  std::set<std::string> ids;
  long lastSerial = -1;
  for (std::size_t k = 0; k < rows.size() && k < written.size(); ++k) {
    const int item = written[k];
    for (const auto& [column, cell] : rows[k]) {
      const QString got = cell ? QString::fromStdString(*cell) : QString();
      bool same = true;
      if (column == "ID") {
        same = !got.isEmpty() && ids.insert(*cell).second;
      } else if (column == "時刻") {
        const QTime time = QTime::fromString(got, QStringLiteral("HHmmss"));
        same = time.isValid() && (from > to || (time >= from.addSecs(-1) && time <= to.addSecs(1)));
      } else if (column == "通し番号") {
        bool number = false;
        const long serial = got.toLong(&number);
        same = number && serial > lastSerial;
        lastSerial = serial;
      } else if (QString::fromStdString(column) == dayColumn) {
        same = got == today;
      } else {
        const std::optional<QString> want = rule(column, item);
        bool wantNumber = false, gotNumber = false;
        const double wantValue = want ? want->toDouble(&wantNumber) : 0, gotValue = got.toDouble(&gotNumber);
        same = !want ? got.isEmpty()
                     : wantNumber && gotNumber ? TenThousandths(wantValue) == TenThousandths(gotValue) : got == *want;
      }
      if (!same && wrong[column]++ == 0)
        first[column] = QStringLiteral("row %1 (%2) holds \"%3\"")
                            .arg(QString::number(k + 1), kvbench::ItemNumber(item), cell ? got : QStringLiteral("NULL"));
    }
  }
  for (const auto& [column, count] : wrong)
    checks.That(false, QStringLiteral("%1 of %2 new %3 rows other than the run asked: %4 (%5)")
                           .arg(QString::number(count), QString::number(rows.size()), QString::fromUtf8(table),
                                QString::fromStdString(column), first[column]));
}

// One shipment's minimal statements in one committed transaction; the rows
// it added are removed afterwards, outside the timing.
bool BaseWrite(BareDb& c, const QString& goodsTurn, double& ms) {
  const std::string g = Quoted(goodsTurn);
  const auto start = Clock::now();
  bool ok = c.Exec("BEGIN IMMEDIATE") && InjectedFailure(c) && c.ReadAll("SELECT * FROM 在庫データ WHERE 品番=" + g) &&
            c.ReadAll("SELECT * FROM 販売データ WHERE 品番=" + g) &&
            c.ReadAll("SELECT * FROM 入庫履歴 WHERE 品番=" + g) &&
            c.Exec("UPDATE 通し番号テーブル SET 番号=番号+1") &&
            c.Exec("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('BENCH_BASE','基準','20240101000000')") &&
            c.Exec("INSERT INTO 販売データ (品番,ID,出庫数,販売日,時刻,種別,通し番号) VALUES (" + g +
                   ",'{BENCH-BASE}',1,'2024/06/01','120000',2,0)") &&
            c.Exec("UPDATE 在庫データ SET 在庫数=在庫数,出庫数=出庫数 WHERE 品番=" + g) && c.Exec("COMMIT");
  ms = Ms(start, Clock::now());
  if (!ok) c.Exec("ROLLBACK");
  return c.Exec("DELETE FROM 販売データ WHERE ID='{BENCH-BASE}'") &&
         c.Exec("DELETE FROM データ入力 WHERE KEY='BENCH_BASE'") && ok;
}

bool BaseHot(BareDb& c, const QString& goodsTurn, double& ms) {
  const std::string g = Quoted(goodsTurn);
  const auto start = Clock::now();
  const bool ok = c.ReadAll("SELECT * FROM 販売データ WHERE 品番=" + g) &&
                  c.ReadAll("SELECT * FROM 入庫履歴 WHERE 品番=" + g);
  ms = Ms(start, Clock::now());
  return ok;
}

// ---------------------------------------------------------------- scans

struct ScanFigures {
  Figures toCommit, toReady, tx, lookUp, hotToCommit, shortToCommit;
};

enum class ScanKind { Listed, Outside, Hot };

// The code's item in the stock list, reloaded once when it is missing, then
// read again from the database.
bool LookUpAndReread(const QString& code) {
  StockRecord record;
  if (!FindStockInList(GlobalStockList, code, record)) {
    ReloadStockItem(GlobalStockList, code, true);
    if (!FindStockInList(GlobalStockList, code, record)) return false;
  }
  return kv::RereadStockItem(code, record) == kv::StockReread::Found;
}

bool RunScans(TDeliveryForm& form, const std::vector<std::pair<QString, ScanKind>>& scans, ScanFigures& out) {
  Clock::time_point firstWrite, committed;
  bool sawWrite = false, sawCommit = false;
  Db().SetStatementObserver([&](yxDAODataBase::StatementEvent e, Clock::time_point at) {
    if (e == yxDAODataBase::StatementEvent::RowsChanged && !sawWrite) {
      sawWrite = true;
      firstWrite = at;
    }
    if (e == yxDAODataBase::StatementEvent::Committed) {
      sawCommit = true;
      committed = at;
    }
  });
  constexpr double kTimerMs = 100;
  // A coarse timer may fire up to 5 % early, which would take up to 5 ms off
  // a scan's figure; a precise one fires on time or just after.
  form.DeliveryTimer->setTimerType(Qt::PreciseTimer);
  for (const auto& [code, kind] : scans) {
    sawWrite = sawCommit = false;
    const auto start = Clock::now();
    if (!LookUpAndReread(code)) {
      std::fprintf(stderr, "scan_ship: CHECK FAILED: the item %s was not found\n", qPrintable(code));
      Db().SetStatementObserver({});
      return false;
    }
    const auto looked = Clock::now();
    const bool shipped = form.StartShipment(code, true);
    if (!RefusedWrite().isEmpty() || !shipped) {
      std::fprintf(stderr, "scan_ship: CHECK FAILED: the shipment of %s was not written: %s\n", qPrintable(code),
                   RefusedWrite().isEmpty() ? "the window closed without it" : qPrintable(RefusedWrite()));
      Db().SetStatementObserver({});
      return false;
    }
    QApplication::processEvents();
    const auto ready = Clock::now();
    if (!sawCommit || !sawWrite) {
      std::fprintf(stderr, "scan_ship: CHECK FAILED: the scan of %s committed no shipment\n", qPrintable(code));
      Db().SetStatementObserver({});
      return false;
    }
    const double toCommit = Ms(start, committed) - kTimerMs;
    out.toCommit.Add(toCommit);
    out.toReady.Add(Ms(start, ready) - kTimerMs);
    out.tx.Add(Ms(firstWrite, committed));
    out.lookUp.Add(Ms(start, looked));
    (kind == ScanKind::Hot ? out.hotToCommit : out.shortToCommit).Add(toCommit);
  }
  Db().SetStatementObserver({});
  return true;
}


// ---------------------------------------------------------------- receiving mode

// One stock add's minimal statements in one committed transaction: the item
// row, its sales and receiving rows read, the counter updated twice, the
// input history and receiving rows inserted, the purchase day and the
// totals updated. What it added is taken back afterwards, outside the
// timing.
bool BaseAdd(BareDb& c, const QString& goodsTurn, double& ms) {
  const std::string g = Quoted(goodsTurn);
  const auto start = Clock::now();
  bool ok = c.Exec("BEGIN IMMEDIATE") && InjectedFailure(c) && c.ReadAll("SELECT * FROM 在庫データ WHERE 品番=" + g) &&
            c.ReadAll("SELECT * FROM 販売データ WHERE 品番=" + g) &&
            c.ReadAll("SELECT * FROM 入庫履歴 WHERE 品番=" + g) &&
            c.Exec("UPDATE 通し番号テーブル SET 番号=番号+1") && c.Exec("UPDATE 通し番号テーブル SET 番号=番号+1") &&
            c.Exec("INSERT INTO データ入力 (KEY,VALUE,RANK) VALUES ('BENCH_BASE','基準','20240101000000')") &&
            c.Exec("INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,種別,通し番号) VALUES ('{BENCH-BASE}'," + g +
                   ",1,'2024/06/01','120000',1,0)") &&
            c.Exec("UPDATE 在庫データ SET 仕入日='2024/06/01' WHERE 品番=" + g) &&
            c.Exec("UPDATE 在庫データ SET 在庫数=在庫数+1,仕入個数=仕入個数+1 WHERE 品番=" + g) && c.Exec("COMMIT");
  ms = Ms(start, Clock::now());
  if (!ok) c.Exec("ROLLBACK");
  return c.Exec("DELETE FROM 入庫履歴 WHERE ID='{BENCH-BASE}'") &&
         c.Exec("DELETE FROM データ入力 WHERE KEY='BENCH_BASE'") &&
         c.Exec("UPDATE 在庫データ SET 在庫数=在庫数-1,仕入個数=仕入個数-1 WHERE 品番=" + g) && ok;
}

// A key as a reader sends it: press and release.
void SendKey(QWidget* to, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(to, &release);
}

int KeyOf(QChar c) {
  const char16_t u = c.toUpper().unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') ? static_cast<int>(u) : static_cast<int>(Qt::Key_unknown);
}

int RunReceiving(Plants& plants, int items, int scanCount) {
  constexpr int kOutside = 50;
  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  const QString path = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");
  kvbench::DataOptions options;
  options.positiveStock = true;
  std::vector<kvbench::ItemTotals> totals;
  auto start = Clock::now();
  if (!kvbench::BuildProjectData(items, totals, options)) return Fail("cannot write the data");
  std::printf("data: %d items, built in %.1f s\n", items, Ms(start, Clock::now()) / 1000);

  // The last 50 items are filed in no folder, so the shown root folder
  // holds all the others.
  QStringList outside;
  for (int i = 0; i < kOutside; ++i) outside << kvbench::ItemNumber(items - 1 - i);
  if (!Db().Execute(QStringLiteral("UPDATE 在庫データ SET フォルダＩＤ=NULL WHERE 品番 IN (%1)")
                        .arg(kv::SqlQuoteList(outside))))
    return Fail("cannot file the outside items");

  std::mt19937 random(4711u);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  Figures baseAdd;
  {
    BareDb bare(path, true);
    if (!bare.Ok()) return Fail("cannot open the bare connection");
    for (int i = 0; i < 20; ++i) {
      double ms = 0;
      if (!BaseAdd(bare, kvbench::ItemNumber(pick(0, items - kOutside - 1)), ms)) return Fail("baseline refused");
      baseAdd.Add(ms);
    }
  }

  InputHistory::Load();
  kv::ScopedMessagePresenter answers(Answer);
  LoadProjectSettings();
  ProjectSettings.MODE_BARMODE = 0;
  ProjectSettings.MODE_BARSRCHKEY = 0;
  ProjectSettings.MODE_CONTINUOUSCAPTURE = true;
  TMainForm form;
  form.SetGridColCount(LoadStockListItems(false));
  form.RefreshItemCaptions();
  if (!LoadFolderSets() || !FindFolderSet(QString::fromLatin1(kStandardFolderSetId), CurrentFolderSet) ||
      !LoadStockFolders(StockFolders, CurrentFolderSet.fsid))
    return Fail("cannot load the folders");
  SrchCondInit(SrchCond);
  ReadSearchCondition(QStringLiteral("COMMON"));
  auto* panel = new TWarehousingForm;
  form.SetReceivingPanelWidget(panel);
  // The statements on the stock table an opening runs, counted in the
  // session log the program writes them to.
  const bool createdLog = CreateSessionLogPath();
  const auto stockLoads = [] {
    const QStringList lines = ReadSessionLog().split(QLatin1Char('\n'));
    return std::count_if(lines.begin(), lines.end(),
                         [](const QString& line) { return line.startsWith(QStringLiteral("SELECT * FROM 在庫データ")); });
  };
  const bool firstOpening = !ProjectSettings.STOCKREMAINFIXED;
  start = Clock::now();
  form.show();
  QApplication::processEvents();
  form.ShowBottomPanel(true);
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  const double shownMs = Ms(start, Clock::now());
  const long firstLoads = createdLog ? static_cast<long>(stockLoads()) : -1L;
  std::printf("main window shown with %d rows in %.2f s (%s; stock-table statements %ld)\n",
              form.StockGrid()->RowCount() - form.StockGrid()->FixedRows(), shownMs / 1000,
              firstOpening ? "first opening, with the one-time full load" : "stock totals already fixed", firstLoads);
  // Shown again, as at every later opening of the project.
  form.hide();
  QApplication::processEvents();
  start = Clock::now();
  form.show();
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  const double againMs = Ms(start, Clock::now());
  std::printf("main window shown again with %d rows in %.2f s (stock-table statements %ld)\n",
              form.StockGrid()->RowCount() - form.StockGrid()->FixedRows(), againMs / 1000,
              createdLog ? static_cast<long>(stockLoads()) - firstLoads : -1L);
  // The reference: one LoadStockList with sums of the whole project, into
  // a list of its own.
  {
    ClsStockDataList all;
    start = Clock::now();
    if (!LoadStockList(all, QStringLiteral("SELECT * FROM 在庫データ"), true)) return Fail("LoadStockList failed");
    const double loadMs = Ms(start, Clock::now());
    std::printf("one LoadStockList with sums (%d items) in %.2f s; shown / load %.2f, shown again / load %.2f "
                "(target <= 1.5)\n",
                all.Count(), loadMs / 1000, shownMs / loadMs, againMs / loadMs);
  }
  if (createdLog) DeleteSessionLog();

  std::vector<QString> scans;
  for (int i = 0; i < scanCount; ++i) scans.push_back(kvbench::ItemNumber(pick(0, items - kOutside - 1)));
  for (const QString& code : outside) scans.push_back(code);
  std::shuffle(scans.begin(), scans.end(), random);
  if (!TamperRowsOf(path, "入庫履歴", "入庫数", false, scans.front()) ||
      !PlantTrigger(plants, path, "入庫履歴", scans.front()))
    return Fail("cannot put the trigger in");
  const std::optional<double> salesAfter = LastRowId(path, "販売データ"), receiptsAfter = LastRowId(path, "入庫履歴");
  if (!salesAfter || !receiptsAfter) return Fail("the rows before the scans cannot be counted");

  Clock::time_point firstWrite, committed;
  bool sawWrite = false, sawCommit = false;
  Db().SetStatementObserver([&](yxDAODataBase::StatementEvent e, Clock::time_point at) {
    if (e == yxDAODataBase::StatementEvent::RowsChanged && !sawWrite) {
      sawWrite = true;
      firstWrite = at;
    }
    if (e == yxDAODataBase::StatementEvent::Committed) {
      sawCommit = true;
      committed = at;
    }
  });
  Figures toCommit, tx, toReady, outsideReady;
  TBaseEdit* box = form.BarCodeEdit;
  const QTime runFrom = QTime::currentTime();
  for (const QString& code : scans) {
    box->setFocus();
    box->selectAll();
    for (const QChar c : code) SendKey(box, KeyOf(c), QString(c));
    const double stockBefore = [&] {
      yxDAORecordset rs;
      Db().OpenRecordset(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番=%1").arg(kv::SqlQuote(code)), rs);
      std::vector<DbValue> row;
      return rs.FetchRow(row, 1) ? std::atof(row[0].ToText().c_str()) : 0.0;
    }();
    sawWrite = sawCommit = false;
    const auto enter = Clock::now();
    SendKey(box, Qt::Key_Return, QStringLiteral("\r"));
    // Ready: the panel back in reference mode, the row showing the new
    // stock, nothing left in the event queue.
    StockRecord shown;
    for (int round = 0; round < 1000; ++round) {
      QApplication::processEvents();
      const int row = form.ItemRow(code);
      if (panel->Mode() == kv::kPanelReference && row >= 0 && GlobalStockGrid.GetRecordAtRow(row, shown) &&
          shown.在庫数 == stockBefore + 1)
        break;
    }
    QApplication::processEvents();
    const auto ready = Clock::now();
    if (!RefusedWrite().isEmpty())
      return FailRun("scan_ship", QStringLiteral("the stock add of %1 was not written: %2").arg(code, RefusedWrite()));
    if (!sawCommit) return Fail("a scan committed no stock add (is the receiving panel's commit built?)");
    if (shown.在庫数 != stockBefore + 1) return Fail("a scan left the item's row without the new stock");
    toCommit.Add(Ms(enter, committed));
    tx.Add(Ms(firstWrite, committed));
    toReady.Add(Ms(enter, ready));
    if (outside.contains(code)) outsideReady.Add(Ms(enter, ready));
  }
  Db().SetStatementObserver({});
  // The main window's own walk for the row that shows an item.
  Figures rowWalk;
  for (int i = 0; i < 50; ++i) {
    const QString code = kvbench::ItemNumber(pick(0, items - kOutside - 1));
    const auto t = Clock::now();
    if (form.ItemRow(code) < 0) return Fail("a shown item has no row");
    rowWalk.Add(Ms(t, Clock::now()));
  }

  const double b = baseAdd.Median();
  std::printf("B_add median %.2f ms\n", b);
  Print("(a) Enter -> commit", toCommit);
  Print("T_tx first write -> commit", tx);
  Print("(b) Enter -> ready", toReady);
  Print("(b) of the outside items", outsideReady);
  Print("TMainForm::ItemRow", rowWalk);
  std::printf("  targets: T_tx %.2f <= %.2f (3 x B_add) %s; (a) %.2f <= %.2f (5 x B_add) %s; "
              "(b) at 100,000 items <= 1.5 x (b) at 1,000 items: compare the two runs\n",
              tx.Median(), 3 * b, tx.Median() <= 3 * b ? "met" : "MISSED", toCommit.Median(), 5 * b,
              toCommit.Median() <= 5 * b ? "met" : "MISSED");

  QStringList touched = outside;
  for (const QString& code : scans) touched << code;
  touched.removeDuplicates();
  std::map<int, Asked> asked;
  std::vector<int> written;
  for (const QString& code : scans) {
    ++asked[ItemIndex(code)].received;
    written.push_back(ItemIndex(code));
  }
  Checks checks("scan_ship");
  // Each scan adds one piece of its item as received at the item's 原価.
  CheckNewRows(checks, path, "入庫履歴", *receiptsAfter, written,
               [&](const std::string& column, int item) -> std::optional<QString> {
                 if (column == "品番") return kvbench::ItemNumber(item);
                 if (column == "入庫数") return QStringLiteral("1");
                 if (column == "種別") return QStringLiteral("5");
                 if (column == "原価") return QString::number(totals[static_cast<std::size_t>(item)].cost);
                 return std::nullopt;
               },
               QStringLiteral("日付"), runFrom, QTime::currentTime());
  CheckStoredTotals(checks, path, totals, touched, asked);
  form.close();
  CloseProjectDatabase();
  return checks.ExitCode();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const bool receiving = argc > 1 && std::string(argv[1]) == "--receive";
  // The receiving panel's media players need the program's own environment.
  if (receiving) kv::PrepareProcessEnvironment();
  QApplication app(argc, argv);
  Plants plants("scan_ship", kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  if (receiving) {
    NumberArguments arguments("scan_ship", {{"items", 100000, 200, 10000000}, {"scans", 300, 1, 100000}});
    if (!arguments.Read(argc, argv, 2)) return 2;
    const int result = RunReceiving(plants, static_cast<int>(arguments[0]), static_cast<int>(arguments[1]));
    if (plants.Missed()) return Fail("the plant asked for was never made");
    return result;
  }
  NumberArguments arguments("scan_ship", {{"items", 100000, 1200, 10000000}, {"scans", 300, 6, 100000},
                                          {"rows of the hot item", 10000, 0, 10000000}});
  if (!arguments.Read(argc, argv)) return 2;
  const int items = static_cast<int>(arguments[0]);
  const int scanCount = static_cast<int>(arguments[1]);
  const int hotRows = static_cast<int>(arguments[2]);

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  const QString path = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");

  kvbench::DataOptions options;
  options.positiveStock = true;
  options.hotItem = items / 2;
  options.hotMovements = hotRows;
  std::vector<kvbench::ItemTotals> totals;
  auto start = Clock::now();
  if (!kvbench::BuildProjectData(items, totals, options)) return Fail("cannot write the data");
  std::printf("data: %d items, built in %.1f s\n", items, Ms(start, Clock::now()) / 1000);
  const QString hot = kvbench::ItemNumber(options.hotItem);

  // Scans: the item numbers drawn once, the same for both lists.
  std::mt19937 random(4711u);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const int outsideCount = scanCount / 6, hotCount = scanCount / 6;
  QStringList outside;
  for (int i = 0; i < outsideCount; ++i) outside << kvbench::ItemNumber(items - 1 - i);
  std::vector<std::pair<QString, ScanKind>> scans;
  for (int i = 0; i < scanCount - outsideCount - hotCount; ++i)
    scans.push_back({kvbench::ItemNumber(pick(0, 999)), ScanKind::Listed});
  for (const QString& code : outside) scans.push_back({code, ScanKind::Outside});
  for (int i = 0; i < hotCount; ++i) scans.push_back({hot, ScanKind::Hot});
  std::shuffle(scans.begin(), scans.end(), random);

  // Baselines.
  Figures baseWrite, baseHot;
  {
    BareDb bare(path, true);
    if (!bare.Ok()) return Fail("cannot open the bare connection");
    for (int i = 0; i < 20; ++i) {
      double ms = 0;
      if (!BaseWrite(bare, kvbench::ItemNumber(pick(0, 999)), ms)) return Fail("baseline write refused");
      baseWrite.Add(ms);
      if (!BaseHot(bare, hot, ms)) return Fail("baseline read refused");
      baseHot.Add(ms);
    }
  }

  InputHistory::Load();
  kv::ScopedMessagePresenter answers(Answer);
  TDeliveryForm form;

  // The hot item's steps one by one (the list holds only that item here).
  {
    GlobalStockList.ClearItems();
    auto t = Clock::now();
    ReloadStockItem(GlobalStockList, hot, true);
    const double reload = Ms(t, Clock::now());
    StockRecord record;
    t = Clock::now();
    kv::RereadStockItem(hot, record);
    const double reread = Ms(t, Clock::now());
    t = Clock::now();
    form.LoadItemHistory(hot);
    const double history = Ms(t, Clock::now());
    t = Clock::now();
    UpdateStockTotals(record, true);
    const double totalsMs = Ms(t, Clock::now());
    t = Clock::now();
    GlobalShipSummaryList.SumShipmentsByGoods(hot);
    const double sums = Ms(t, Clock::now());
    std::printf("hot item steps: first load into the list %.1f ms, re-read %.1f ms, history load %.1f ms, "
                "UpdateStockTotals %.1f ms, SumShipmentsByGoods %.1f ms\n",
                reload, reread, history, totalsMs, sums);
  }
  const struct {
    const char* name;
    QString query;
  } lists[] = {
      {"every item but the outside ones",
       QStringLiteral("SELECT * FROM 在庫データ WHERE 品番 < %1").arg(kv::SqlQuote(outside.last()))},
      {"the first 1,000 items",
       QStringLiteral("SELECT * FROM 在庫データ WHERE 品番 <= %1 OR 品番=%2")
           .arg(kv::SqlQuote(kvbench::ItemNumber(999)), kv::SqlQuote(hot))},
  };
  std::printf("B_write median %.2f ms, B_hot median %.2f ms\n", baseWrite.Median(), baseHot.Median());
  // After the baselines, which write rows of their own.
  if (!TamperRowsOf(path, "販売データ", "販売価格", true, hot) || !PlantTrigger(plants, path, "販売データ", hot))
    return Fail("cannot put the trigger in");
  const std::optional<double> salesAfter = LastRowId(path, "販売データ"), receiptsAfter = LastRowId(path, "入庫履歴");
  if (!salesAfter || !receiptsAfter) return Fail("the rows before the scans cannot be counted");
  int batchSize = 0;
  const QTime runFrom = QTime::currentTime();
  for (const auto& list : lists) {
    GlobalStockList.ClearItems();
    start = Clock::now();
    if (!LoadStockList(GlobalStockList, list.query, true)) return Fail("LoadStockList failed");
    std::printf("\nstock list: %s, loaded in %.1f s\n", list.name, Ms(start, Clock::now()) / 1000);
    ScanFigures f;
    if (!RunScans(form, scans, f)) return 2;
    Print("(a) scan -> commit (-100 ms)", f.toCommit);
    Print("(a) hot item", f.hotToCommit);
    Print("(a) short-history items", f.shortToCommit);
    Print("(b) scan -> ready (-100 ms)", f.toReady);
    Print("T_tx first write -> commit", f.tx);
    Print("look-up and re-read", f.lookUp);
    const double bw = baseWrite.Median(), bh = baseHot.Median();
    std::printf("  targets: T_tx %.2f <= %.2f (3 x B_write) %s; (a) %.2f <= %.2f (5 x B_write) %s; "
                "hot (a) %.2f <= %.2f (5 x (B_write + B_hot)) %s\n",
                f.tx.Median(), 3 * bw, f.tx.Median() <= 3 * bw ? "met" : "MISSED", f.toCommit.Median(), 5 * bw,
                f.toCommit.Median() <= 5 * bw ? "met" : "MISSED", f.hotToCommit.Median(), 5 * (bw + bh),
                f.hotToCommit.Median() <= 5 * (bw + bh) ? "met" : "MISSED");
    std::printf("  hot (a) %.2f <= 100 ms and <= %.2f (4 x short-history (a)) %s; hot / short %.2f x\n",
                f.hotToCommit.Median(), 4 * f.shortToCommit.Median(),
                f.hotToCommit.Median() <= 100 && f.hotToCommit.Median() <= 4 * f.shortToCommit.Median() ? "met"
                                                                                                     : "MISSED",
                f.hotToCommit.Median() / f.shortToCommit.Median());
    if (batchSize == 0) {
      QStringList selected;
      for (int i = 0; i < 100; ++i) selected << kvbench::ItemNumber(1000 + i);
      start = Clock::now();
      if (!form.ShipWithoutDialog(selected))
        return FailRun("scan_ship", QStringLiteral("the batch of 100 items was not written: %1").arg(RefusedWrite()));
      std::printf("  batch of 100 items: %.1f ms\n", Ms(start, Clock::now()));
      batchSize = 100;
    }
  }

  // What the runs must have left behind: a row for each scan and for each
  // item of the batch, in the order they were written, each shipping one
  // piece with nothing else typed (no money, no destination), and the
  // touched items' totals.
  QStringList touched = outside;
  touched << hot;
  for (int i = 0; i < 1100; ++i) touched << kvbench::ItemNumber(i);
  touched.removeDuplicates();
  std::vector<int> written;
  for (int round = 0; round < 2; ++round) {
    for (const auto& scan : scans) written.push_back(ItemIndex(scan.first));
    if (round == 0)
      for (int i = 0; i < batchSize; ++i) written.push_back(1000 + i);
  }
  std::map<int, Asked> asked;
  for (int item : written) ++asked[item].shipped;
  Checks checks("scan_ship");
  CheckNewRows(checks, path, "販売データ", *salesAfter, written,
               [](const std::string& column, int item) -> std::optional<QString> {
                 if (column == "品番") return kvbench::ItemNumber(item);
                 if (column == "出庫数") return QStringLiteral("1");
                 if (column == "種別") return QStringLiteral("2");
                 return std::nullopt;
               },
               QStringLiteral("販売日"), runFrom, QTime::currentTime());
  CheckStoredTotals(checks, path, totals, touched, asked);
  CloseProjectDatabase();
  if (plants.Missed()) return Fail("the plant asked for was never made");
  return checks.ExitCode();
}
