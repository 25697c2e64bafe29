// The import windows at 100,000 rows, driven offscreen through their own
// logic, against a bare-engine baseline of the same writes.
//
//   import_windows [rows]        (default 100000)
//   import_windows --huge [rows] (default 17500000)
//
// Writes a CP932 CSV with a fixed seed (unique 品番, Japanese 商品名, a
// two-line quoted 商品説明, 仕入 "1,200", 仕入個数, 仕入日, 保管場所) and,
// on a fresh keyed project database, times separately:
//   1. reading, decoding, record cutting and the preview layout,
//   2. the check pass,
//   3. the import as all-new items,
//   4. the same file again: every item exists, quantities are added,
//   5. N shipment rows over 1,000 items,
// and the baselines: the same 在庫データ, 入庫履歴 and 販売データ rows the
// program leaves after each import, each row written once with its final
// values (an item's totals in the statement that writes the item), through
// the bare SQLCipher API with prepared statements in one transaction each,
// on a copy of the fresh project file in the same folder, their serial
// numbers taken as one block as the program takes them (the counter read
// once and moved on once), with the page cache the import sets (32 MiB). A
// baseline times the engine's
// work only: its file is copied, its key derived (the first read of the
// file) and its rows' texts formatted before its timed region, as the
// program's connection derived its key when the project opened and its
// rows' texts come from the source read in phase 1. Prints wall time, the
// process's CPU time, rows per second and peak RSS of each phase, and how
// far that peak lies above the resident size before the first phase.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2: after each
// import the stored counts and sums (items, 仕入個数, 在庫数, receiving rows
// and their 入庫数, sales rows and their 出庫数) against the figures of the
// generated rows, and every item's stored 在庫金額 (and their sum) against
// its generated stock at its cost of 1,200, to the currency's four
// decimals; after each baseline the rows of its file compared row by row
// and column by column with those of the program's file after the same
// import (kept as a copy), every column but the receiving and sales rows'
// ID and 時刻; after the last the same counts and sums of the baseline's
// file. A baseline statement the engine refuses ends the program with 2
// before any ratio is printed; any step that fails, with 2 as well.
//
// MORVANE_BENCH_TAMPER=result puts a trigger into the program's project that
// adds 1 to the 在庫金額 of item B000001 whenever an update writes it (one
// yen of a Σ 在庫金額 above a million at 300 rows, from the second import
// on); =baseline adds a statement on a missing table to the new-items
// baseline; =plant:<name> makes one of the planted errors (kPlants).
//
// --huge writes a CP932 file of N short rows (about 14 bytes each; 245 MB
// at the default, under the size limit) and times reading and cutting it
// into rows, then the stock import window's reading and preview of it, each
// with its peak RSS over the resident size before it.

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "AnsiCodec.h"
#include "BenchSupport.h"
#include "ClsStockDataList.h"
#include "DelivImportFrm.h"
#include "DialogFields.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "InportFrm.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "ModalDialog.h"
#include "SqlStatement.h"
#include "StockItemStore.h"
#include "Stockfolderdef.h"

namespace {

using namespace kvbench;

int Fail(const char* what) { return FailRun("import_windows", QString::fromUtf8(what)); }

class NameDialog : public kv::ModalDialog, public kv::NameInputFields {
 public:
  using ModalDialog::ModalDialog;
  int exec() override { return kv::mrOk; }
  void SetNameInput(const QString&, const QString&, const QString&, int, int, bool) override {}
  QString EnteredText() const override { return QStringLiteral("計測"); }
};

// The resident size the peaks are measured over.
long g_startKiB = 0;

// A timed region: wall time and the process's CPU time.
struct Timing {
  Clock::time_point wall = Clock::now();
  double cpu = CpuMs();
  double ms = 0, cpuMs = 0;
  Timing& Stop() {
    ms = MsSince(wall);
    cpuMs = CpuMs() - cpu;
    return *this;
  }
};

void Report(const char* phase, const Timing& t, long rows) {
  const long peak = StatusKiB("VmHWM");
  std::printf("%-44s %10.0f ms (CPU %6.0f ms) %10.0f rows/s  peak RSS %7ld MiB (%+ld MiB over the start)\n",
              phase, t.ms, t.cpuMs, t.ms > 0 ? rows * 1000.0 / t.ms : 0.0, peak / 1024, (peak - g_startKiB) / 1024);
  std::fflush(stdout);
}



bool WriteFile(const QString& path, const QString& text) {
  QFile f(path);
  const std::string bytes = WideToAnsi(text);
  return f.open(QIODevice::WriteOnly) &&
         f.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

// One generated row of the stock file and of the shipment file, as the
// file holds it; the baselines write what the program stores of it.
struct StockRow {
  long number;  // 品番 B<number, six digits>
  int name;     // one of kNames
  int count;    // 仕入個数
  int month, day;
  int shelf;
};
struct ShipRow {
  long item;  // 品番 B<item, six digits>
  int count;  // 出庫数
  int month, day;
  int customer;
};

const char16_t* const kNames[] = {u"青いカップ", u"木製の皿", u"陶器の花瓶", u"綿のタオル", u"革の財布"};

QString Key(long number) { return QStringLiteral("B") + QString::asprintf("%06ld", number); }

std::vector<StockRow> StockRows(long rows) {
  std::mt19937 random(20261213);
  std::vector<StockRow> out;
  out.reserve(static_cast<std::size_t>(rows));
  for (long i = 0; i < rows; ++i) {
    // Drawn one by one, in the order the rows always had.
    StockRow r{};
    r.number = i;
    r.name = static_cast<int>(random() % 5);
    r.count = static_cast<int>(1 + random() % 20);
    r.month = static_cast<int>(1 + random() % 12);
    r.day = static_cast<int>(1 + random() % 28);
    r.shelf = static_cast<int>(random() % 50);
    out.push_back(r);
  }
  return out;
}

QString StockCsv(const std::vector<StockRow>& rows) {
  QString csv = QStringLiteral("品番,商品名,商品説明,仕入,仕入個数,仕入日,保管場所\r\n");
  for (const StockRow& r : rows)
    csv += QStringLiteral("%1,%2%3,\"一行目 %3\r\n二行目\",\"1,200\",%4,2024/%5/%6,棚%7\r\n")
               .arg(Key(r.number), QString::fromUtf16(kNames[r.name]), QString::number(r.number),
                    QString::number(r.count), QString::number(r.month), QString::number(r.day),
                    QString::number(r.shelf));
  return csv;
}

// Shipments over the first 1,000 items (all items when there are fewer).
std::vector<ShipRow> ShipRows(long rows, long items) {
  std::mt19937 random(7);
  const long over = std::min(1000L, items);
  std::vector<ShipRow> out;
  out.reserve(static_cast<std::size_t>(rows));
  for (long i = 0; i < rows; ++i) {
    // Drawn one by one, in the order the rows always had.
    ShipRow r{};
    r.item = static_cast<long>(random() % static_cast<unsigned long>(over));
    r.count = static_cast<int>(1 + random() % 3);
    r.month = static_cast<int>(1 + random() % 12);
    r.day = static_cast<int>(1 + random() % 28);
    r.customer = static_cast<int>(random() % 100);
    out.push_back(r);
  }
  return out;
}

QString ShipmentCsv(const std::vector<ShipRow>& rows) {
  QString csv = QStringLiteral("品番,出庫数,販売日,出庫先\r\n");
  for (const ShipRow& r : rows)
    csv += QStringLiteral("%1,%2,2024/%3/%4,取引先%5\r\n")
               .arg(Key(r.item), QString::number(r.count), QString::number(r.month), QString::number(r.day),
                    QString::number(r.customer));
  return csv;
}

// What the generated rows add up to.
struct Expected {
  long items = 0;
  long received = 0;  // Σ 仕入個数 of one import of the stock file
  long shipments = 0;
  long shipped = 0;  // Σ 出庫数
  std::vector<long> count;        // each item's 仕入個数 in the stock file
  std::vector<long> shippedOf;    // each item's Σ 出庫数 in the shipment file
};

// The cost every item of the stock file gets ("1,200").
constexpr long kItemCost = 1200;

// The serial numbers of a baseline, taken as the program takes them: the
// counter read once before the first row, moved on once after the last.
class BaselineSerials {
 public:
  explicit BaselineSerials(BareDb& db) : db_(db) {
    const std::optional<double> n = db_.Number("SELECT 番号 FROM 通し番号テーブル");
    next_ = n ? static_cast<long>(*n) : -1;
  }
  long Take() { return next_++; }
  bool Store() {
    return db_.Exec("UPDATE 通し番号テーブル SET 番号=" + std::to_string(next_));
  }

 private:
  BareDb& db_;
  long next_;
};

// The texts a baseline binds, formatted before its timed region as the
// program stores them: the program's side formats its cells once, while
// reading the source.
struct BaselineTexts {
  std::vector<std::string> keys, ids, names, descriptions, dates, shelves, customers;
};

std::string DateText(int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "2024/%02d/%02d", month, day);
  return text;
}

BaselineTexts StockTexts(const std::vector<StockRow>& rows, long firstId) {
  BaselineTexts t;
  for (const StockRow& r : rows) {
    t.keys.push_back(Key(r.number).toStdString());
    t.ids.push_back(RowId(firstId + r.number).toStdString());
    const std::string number = std::to_string(r.number);
    t.names.push_back(QString::fromUtf16(kNames[r.name]).toStdString() + number);
    t.descriptions.push_back("一行目 " + number + "\\r\\n二行目");
    t.dates.push_back(DateText(r.month, r.day));
    t.shelves.push_back("棚" + std::to_string(r.shelf));
  }
  return t;
}

// The page cache an import gives the database for its writes (32 MiB,
// kv::ImportPageCache): the baselines' engine works as the program's does.
constexpr const char* kImportPageCache = "PRAGMA cache_size=-32768";

// Binds a text that outlives the step.
void Bind(sqlite3_stmt* st, int column, const std::string& text) {
  sqlite3_bind_text(st, column, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The stock rows written as the program leaves them, each row once with
// its final values: new items (the item row with its totals, its receiving
// row, two serial numbers) or existing ones (the item's quantity, date and
// totals, its receiving row, one serial number). False when a statement
// failed.
bool Baseline(const QString& path, const std::vector<StockRow>& rows, bool existing, bool leaveOut, Timing& timing) {
  const BaselineTexts texts = StockTexts(rows, existing ? static_cast<long>(rows.size()) : 0);
  // After the first import an item holds its quantity; after the second,
  // twice as much. Its stock is that, at its cost of 1,200.
  const int times = existing ? 2 : 1;
  BareDb db(path, true);
  if (!db.Ok() || !db.Exec(kImportPageCache)) return false;
  const char* itemSql = existing ? "UPDATE 在庫データ SET 仕入個数=?2,仕入日=?3,在庫数=?2,在庫金額=?4 WHERE 品番=?1"
                                 : "INSERT INTO 在庫データ (品番,仕入個数,仕入日,初回仕入日,在庫数,在庫金額,出庫数,群体,商品名,"
                                   "商品説明,保管場所,仕入,原価,フォルダＩＤ,通し番号) "
                                   "VALUES(?1,?2,?3,?3,?2,?4,0,0,?5,?6,?7,1200,1200,0,?8)";
  const char* historySql =
      "INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,種別,通し番号) VALUES(?1,?2,?3,?4,'120000',0,?5)";
  timing = Timing();
  bool ok = db.Exec("BEGIN IMMEDIATE");
  if (Tampering(Tamper::Baseline, "a statement on a missing table in the new-items baseline") && !existing)
    ok = db.Exec("UPDATE bench_missing_table SET n=0") && ok;
  BaselineSerials serials(db);
  kv::SqlStatement item, history;
  ok = db.Report(item.Prepare(db.get(), itemSql), itemSql) && ok;
  ok = db.Report(history.Prepare(db.get(), historySql), historySql) && ok;
  for (std::size_t i = 0; ok && i < rows.size(); ++i) {
    sqlite3_stmt* st = item.get();
    sqlite3_reset(st);
    const std::int64_t quantity = std::int64_t{times} * rows[i].count;
    Bind(st, 1, texts.keys[i]);
    sqlite3_bind_int64(st, 2, quantity);
    Bind(st, 3, texts.dates[i]);
    sqlite3_bind_int64(st, 4, kItemCost * quantity);
    if (!existing) {
      Bind(st, 5, texts.names[i]);
      Bind(st, 6, texts.descriptions[i]);
      Bind(st, 7, texts.shelves[i]);
      sqlite3_bind_int64(st, 8, serials.Take());
    }
    ok = db.Report(sqlite3_step(st), itemSql);
    if (leaveOut && i == 2) continue;
    st = history.get();
    sqlite3_reset(st);
    Bind(st, 1, texts.ids[i]);
    Bind(st, 2, texts.keys[i]);
    sqlite3_bind_int(st, 3, rows[i].count);
    Bind(st, 4, texts.dates[i]);
    sqlite3_bind_int64(st, 5, serials.Take());
    ok = db.Report(sqlite3_step(st), historySql) && ok;
  }
  ok = ok && serials.Store() && db.Exec("COMMIT");
  timing.Stop();
  return ok;
}

// The shipment rows written the same way: one 販売データ row (with the
// profit the program gives an imported shipment: none of its money, its
// pieces at the cost) and one serial number each, over 1,000 items, then
// the totals of each item shipped (its stock, 出庫数, 在庫金額 and 粗利
// after both stock imports and the shipments), in one transaction.
bool ShipmentBaseline(const QString& path, const std::vector<ShipRow>& rows, const Expected& e, Timing& timing) {
  BaselineTexts texts;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    texts.keys.push_back(Key(rows[i].item).toStdString());
    texts.ids.push_back(RowId(3 * static_cast<long>(rows.size()) + static_cast<long>(i)).toStdString());
    texts.dates.push_back(DateText(rows[i].month, rows[i].day));
    texts.customers.push_back("取引先" + std::to_string(rows[i].customer));
  }
  std::vector<long> shippedItems;
  for (std::size_t item = 0; item < e.shippedOf.size(); ++item)
    if (e.shippedOf[item] > 0) shippedItems.push_back(static_cast<long>(item));
  std::vector<std::string> shippedKeys;
  for (long item : shippedItems) shippedKeys.push_back(Key(item).toStdString());
  BareDb db(path, true);
  if (!db.Ok() || !db.Exec(kImportPageCache)) return false;
  const char* saleSql =
      "INSERT INTO 販売データ (ID,品番,出庫数,販売日,出庫先,種別,通し番号,粗利) VALUES(?1,?2,?3,?4,?5,2,?6,?7)";
  const char* totalsSql = "UPDATE 在庫データ SET 在庫数=?2,出庫数=?3,在庫金額=?4,粗利=?5 WHERE 品番=?1";
  timing = Timing();
  bool ok = db.Exec("BEGIN IMMEDIATE");
  BaselineSerials serials(db);
  kv::SqlStatement sale, totals;
  ok = db.Report(sale.Prepare(db.get(), saleSql), saleSql) && ok;
  ok = db.Report(totals.Prepare(db.get(), totalsSql), totalsSql) && ok;
  for (std::size_t i = 0; ok && i < rows.size(); ++i) {
    sqlite3_stmt* st = sale.get();
    sqlite3_reset(st);
    Bind(st, 1, texts.ids[i]);
    Bind(st, 2, texts.keys[i]);
    sqlite3_bind_int(st, 3, rows[i].count);
    Bind(st, 4, texts.dates[i]);
    Bind(st, 5, texts.customers[i]);
    sqlite3_bind_int64(st, 6, serials.Take());
    sqlite3_bind_int64(st, 7, -kItemCost * rows[i].count);
    ok = db.Report(sqlite3_step(st), saleSql);
  }
  for (std::size_t k = 0; ok && k < shippedItems.size(); ++k) {
    const auto item = static_cast<std::size_t>(shippedItems[k]);
    const std::int64_t stock = 2 * e.count[item] - e.shippedOf[item];
    sqlite3_stmt* st = totals.get();
    sqlite3_reset(st);
    Bind(st, 1, shippedKeys[k]);
    sqlite3_bind_int64(st, 2, stock);
    sqlite3_bind_int64(st, 3, e.shippedOf[item]);
    sqlite3_bind_int64(st, 4, kItemCost * stock);
    sqlite3_bind_int64(st, 5, -kItemCost * e.shippedOf[item]);
    ok = db.Report(sqlite3_step(st), totalsSql);
  }
  ok = ok && serials.Store() && db.Exec("COMMIT");
  timing.Stop();
  return ok;
}

// The stored counts and sums of the file at `path` against the generated
// rows: `imports` imports of the stock file and `shipments` of the shipment
// file. The program's file also holds the items' totals (在庫数).
void CheckStored(Checks& checks, const QString& who, const QString& path, const Expected& e, int imports,
                 bool shipments, bool totals) {
  BareDb db(path, false);
  const auto check = [&](const char* what, const char* sql, double expected) {
    checks.Equal(QStringLiteral("%1: %2").arg(who, QString::fromUtf8(what)), expected, db.Number(sql));
  };
  check("items in 在庫データ", "SELECT COUNT(*) FROM 在庫データ", static_cast<double>(e.items));
  check("Σ 仕入個数", "SELECT SUM(仕入個数) FROM 在庫データ", static_cast<double>(imports * e.received));
  check("receiving rows", "SELECT COUNT(*) FROM 入庫履歴", static_cast<double>(imports * e.items));
  check("Σ 入庫数", "SELECT SUM(入庫数) FROM 入庫履歴", static_cast<double>(imports * e.received));
  if (shipments) {
    check("sales rows", "SELECT COUNT(*) FROM 販売データ", static_cast<double>(e.shipments));
    check("Σ 出庫数", "SELECT SUM(出庫数) FROM 販売データ", static_cast<double>(e.shipped));
  }
  if (!totals) return;
  check("Σ 在庫数 (the items' totals)", "SELECT SUM(在庫数) FROM 在庫データ",
        static_cast<double>(imports * e.received - (shipments ? e.shipped : 0)));
  // Every item's stock amount: its generated stock at its cost.
  checks.EqualDecimal(QStringLiteral("%1: Σ 在庫金額").arg(who),
                      static_cast<double>(kItemCost * (imports * e.received - (shipments ? e.shipped : 0))),
                      db.Number("SELECT SUM(在庫金額) FROM 在庫データ"));
  std::vector<std::string> rows;
  if (!checks.That(db.Rows("SELECT 品番, 在庫金額 FROM 在庫データ ORDER BY 品番", rows),
                   QStringLiteral("%1: the stored 在庫金額 could not be read").arg(who)))
    return;
  long wrong = 0;
  for (std::size_t i = 0; i < rows.size() && i < e.count.size(); ++i) {
    const std::string& row = rows[i];
    const std::size_t bar = row.find('|');
    const std::string amount = bar == std::string::npos ? std::string() : row.substr(bar + 1);
    const long stock = imports * e.count[i] - (shipments ? e.shippedOf[i] : 0);
    const std::optional<double> stored =
        amount.empty() ? std::nullopt : std::optional<double>(std::strtod(amount.c_str(), nullptr));
    if (row.substr(0, bar) == Key(static_cast<long>(i)).toStdString() &&
        TenThousandths(stored) == TenThousandths(static_cast<double>(kItemCost * stock)))
      continue;
    if (++wrong <= 5)
      std::fprintf(stderr, "%s: stored %s, expected 在庫金額 %ld\n", qPrintable(who), row.c_str(), kItemCost * stock);
  }
  checks.That(wrong == 0 && rows.size() == e.count.size(),
              QStringLiteral("%1: %2 of %3 items with another 在庫金額 than their generated stock at their cost")
                  .arg(who, QString::number(wrong), QString::number(rows.size())));
}

// The rows both files hold, compared row by row and column by column: what
// the baselines write must be what the program wrote, every column but the
// receiving and sales rows' ID and 時刻 (a fresh identity and the clock's
// time of day, each the program's own). One failure line for each column
// that differs anywhere.
void CheckSameRows(Checks& checks, const QString& who, const QString& program, const QString& baseline) {
  static const struct {
    const char* table;
    const char* sql;
  } statements[] = {{"在庫データ", "SELECT * FROM 在庫データ ORDER BY 品番"},
                    {"入庫履歴", "SELECT * FROM 入庫履歴 ORDER BY 通し番号"},
                    {"販売データ", "SELECT * FROM 販売データ ORDER BY 通し番号"}};
  BareDb a(program, false), b(baseline, false);
  for (const auto& statement : statements) {
    std::vector<BareDb::Cells> mine, theirs;
    const QString table = QString::fromUtf8(statement.table);
    if (!checks.That(a.Table(statement.sql, mine) && b.Table(statement.sql, theirs),
                     QStringLiteral("rows of %1 read for the comparison").arg(table)))
      continue;
    checks.That(mine.size() == theirs.size(), QStringLiteral("%1: the baseline's rows differ from the program's in %2: "
                                                             "%3 rows against %4")
                                                  .arg(who, table, QString::number(theirs.size()),
                                                       QString::number(mine.size())));
    std::map<std::string, std::pair<std::size_t, std::size_t>> differing;  // column: rows, first row
    for (std::size_t i = 0; i < mine.size() && i < theirs.size(); ++i)
      for (const auto& [column, cell] : mine[i]) {
        if (column == "ID" || column == "時刻") continue;
        const auto other = theirs[i].find(column);
        if (other != theirs[i].end() && other->second == cell) continue;
        auto& d = differing[column];
        if (d.first++ == 0) d.second = i;
      }
    const auto text = [](const std::optional<std::string>& cell) {
      return cell ? QStringLiteral("\"%1\"").arg(QString::fromStdString(*cell)) : QStringLiteral("NULL");
    };
    for (const auto& [column, d] : differing) {
      const BareDb::Cells& row = mine[d.second];
      const auto other = theirs[d.second].find(column);
      checks.That(false, QStringLiteral("%1: the baseline's rows differ from the program's in %2.%3: %4 rows, the first "
                                        "row %5: program %6, baseline %7")
                             .arg(who, table, QString::fromStdString(column), QString::number(d.first),
                                  QString::number(d.second + 1), text(row.at(column)),
                                  other == theirs[d.second].end() ? QStringLiteral("(no column)") : text(other->second)));
    }
  }
}

// The errors planted on purpose (BenchSupport.h): each a trigger in the
// program's project before the imports that changes what they write of one
// item (B000002 and its rows), or a row the new-items baseline leaves out;
// and what the failure line of its check holds.
const std::vector<Plant> kPlants = {
    {"stored 仕入個数 of an item", "Σ 仕入個数"},
    {"an item lost", "items in 在庫データ"},
    {"入庫数 of a receiving row", "Σ 入庫数"},
    {"a receiving row lost", "receiving rows"},
    {"在庫数 of an item", "Σ 在庫数"},
    {"在庫金額 of an item", "在庫金額"},
    {"出庫数 of a sales row", "Σ 出庫数"},
    {"a sales row lost", "sales rows"},
    {"商品名 of a new item", "the baseline's rows differ"},
    {"日付 of a receiving row", "the baseline's rows differ"},
    {"出庫先 of a sales row", "the baseline's rows differ"},
    {"a row the new-items baseline leaves out", "baseline: receiving rows"},
};

bool PlantTriggers(Plants& plants, const QString& path) {
  const auto onInsert = [](const char* table, const std::string& change) {
    return std::string("CREATE TRIGGER bench_plant AFTER INSERT ON ") + table + " WHEN NEW.品番='B000002' BEGIN " +
           change + "; END";
  };
  const auto setNew = [&](const char* table, const std::string& assignment) {
    return onInsert(table, std::string("UPDATE ") + table + " SET " + assignment + " WHERE rowid=NEW.rowid");
  };
  const auto onStored = [](const char* column) {
    return std::string("CREATE TRIGGER bench_plant AFTER UPDATE OF ") + column +
           " ON 在庫データ WHEN NEW.品番='B000002' BEGIN UPDATE 在庫データ SET " + column + "=" + column +
           "+1 WHERE rowid=NEW.rowid; END";
  };
  const struct {
    const char* name;
    std::string sql;
  } changes[] = {
      // The stored 仕入個数 follows the item's rows whenever its totals are
      // written: the error is planted in what is stored, after each write.
      {"stored 仕入個数 of an item", onStored("仕入個数")},
      {"an item lost", onInsert("在庫データ", "DELETE FROM 在庫データ WHERE rowid=NEW.rowid")},
      {"入庫数 of a receiving row", setNew("入庫履歴", "入庫数=入庫数+1")},
      {"a receiving row lost", onInsert("入庫履歴", "DELETE FROM 入庫履歴 WHERE rowid=NEW.rowid")},
      {"在庫数 of an item", onStored("在庫数")},
      {"在庫金額 of an item", onStored("在庫金額")},
      {"出庫数 of a sales row", setNew("販売データ", "出庫数=出庫数+1")},
      {"a sales row lost", onInsert("販売データ", "DELETE FROM 販売データ WHERE rowid=NEW.rowid")},
      {"商品名 of a new item", setNew("在庫データ", "商品名=商品名||'X'")},
      {"日付 of a receiving row", setNew("入庫履歴", "日付='2000/01/01'")},
      {"出庫先 of a sales row", setNew("販売データ", "出庫先='X'")},
  };
  for (const auto& change : changes) {
    if (!plants.Asked(change.name)) continue;
    BareDb project(path, true);
    return project.Exec(change.sql);
  }
  return true;
}

void SetFile(const QString& path) {
  namespace fp = kv::FormParamName;
  FormParams::SetBool(fp::import_type, false);
  FormParams::SetString(fp::CSVFilePath, path);
  FormParams::SetString(fp::CSVFileDir, QFileInfo(path).absolutePath());
}

// A CP932 file of short rows: 品番, 数量, 棚.
bool WriteHugeCsv(const QString& path, long rows) {
  std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!f) return false;
  std::string chunk = WideToAnsi(QStringLiteral("品番,数量,棚\r\n"));
  char line[64];
  for (long i = 0; i < rows; ++i) {
    const int n = std::snprintf(line, sizeof line, "K%07ld,%ld,%ld\r\n", i % 10000000, 1 + i % 9, i % 10);
    chunk.append(line, static_cast<std::size_t>(n));
    if (chunk.size() > (1u << 20)) {
      if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) break;
      chunk.clear();
    }
  }
  const bool ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
  return std::fclose(f) == 0 && ok;
}

int Huge(long rows, QTemporaryDir& tmp) {
  const QString path = tmp.filePath(QStringLiteral("huge.csv"));
  if (!WriteHugeCsv(path, rows)) return Fail("cannot write the file");
  std::printf("import_windows --huge: %ld rows, CSV %lld bytes\n", rows,
              static_cast<long long>(QFileInfo(path).size()));
  {
    g_startKiB = StatusKiB("VmRSS");
    ResetPeakMemory();
    Timing t;
    ImportPatternStore engine;
    const kv::SourceReadResult r = engine.LoadCsvFile(path);
    Report("read, decode, cut into rows", t.Stop(), rows);
    if (!r.Ok()) std::printf("  refused: %s\n", qPrintable(kv::SourceReadMessage(r)));
  }
  if (std::getenv("IMPORT_WINDOWS_HUGE_WINDOW")) {
    SetFile(path);
    g_startKiB = StatusKiB("VmRSS");
    ResetPeakMemory();
    Timing t;
    auto form = std::make_unique<TInportForm>();
    const bool shown = form->PrepareShow();
    Report("stock import window: read and preview", t.Stop(), rows);
    std::printf("  window %s, %d preview rows\n", shown ? "shown" : "closed", form->Engine().DataRowCount());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Plants plants("import_windows", kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  const bool huge = argc > 1 && std::strcmp(argv[1], "--huge") == 0;
  NumberArguments arguments("import_windows", {{"rows", huge ? 17500000 : 100000, 1, 50000000}});
  if (!arguments.Read(argc, argv, huge ? 2 : 1)) return 2;
  const long rows = arguments[0];
  QTemporaryDir tmp;
  const QString db = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (db.isEmpty()) return Fail("cannot create the project");
  // The baseline's file: a copy of the fresh project file.
  const QString basePath = tmp.filePath(QStringLiteral("baseline.mdb"));
  if (!QFile::copy(db, basePath)) return Fail("cannot copy the project file for the baselines");
  LoadStockListItems(true);
  LoadShipmentListItems(true);
  StockFolderRecordInitWithId(CurrentFolder, 0);
  kv::RegisterDialogFactory(QStringLiteral("TsetFolderNameForm"),
                            [](QWidget* parent) { return std::unique_ptr<QDialog>(new NameDialog(parent)); });
  if (huge) return Huge(rows, tmp);
  int questions = 0;
  kv::ScopedMessagePresenter answers([&](const kv::MessageRequest& r) {
    if (r.buttons != kv::MessageButtons::Ok) ++questions;
    if (r.icon == kv::kIconError) std::fprintf(stderr, "message: %s\n", r.text.toUtf8().constData());
    return int(kv::kAnswerYes);
  });

  if (Tampering(Tamper::Result, "a trigger adds 1 to the 在庫金額 of B000001 whenever the program updates it")) {
    BareDb project(db, true);
    if (!project.Exec("CREATE TRIGGER bench_tamper AFTER UPDATE OF 在庫金額 ON 在庫データ WHEN NEW.品番='B000001' "
                      "BEGIN UPDATE 在庫データ SET 在庫金額=在庫金額+1 WHERE rowid=NEW.rowid; END"))
      return Fail("cannot make the result wrong");
  }
  if (!PlantTriggers(plants, db)) return Fail("cannot make the plant");

  const std::vector<StockRow> stockRows = StockRows(rows);
  const std::vector<ShipRow> shipRows = ShipRows(rows, rows);
  Expected expected;
  expected.items = rows;
  expected.shipments = rows;
  expected.count.assign(static_cast<std::size_t>(rows), 0);
  expected.shippedOf.assign(static_cast<std::size_t>(rows), 0);
  for (const StockRow& r : stockRows) {
    expected.received += r.count;
    expected.count[static_cast<std::size_t>(r.number)] += r.count;
  }
  for (const ShipRow& r : shipRows) {
    expected.shipped += r.count;
    expected.shippedOf[static_cast<std::size_t>(r.item)] += r.count;
  }
  Checks checks("import_windows");

  const QString stockCsv = tmp.filePath(QStringLiteral("stock.csv"));
  const QString shipCsv = tmp.filePath(QStringLiteral("ship.csv"));
  if (!WriteFile(stockCsv, StockCsv(stockRows)) || !WriteFile(shipCsv, ShipmentCsv(shipRows)))
    return Fail("cannot write the files to import");
  std::printf("import_windows: %ld rows, CSV %lld bytes\n", rows, static_cast<long long>(QFileInfo(stockCsv).size()));

  g_startKiB = StatusKiB("VmRSS");
  std::printf("resident before the first phase: %ld MiB\n", g_startKiB / 1024);
  ResetPeakMemory();
  SetFile(stockCsv);
  Timing t;
  auto form = std::make_unique<TInportForm>();
  if (!form->PrepareShow()) return Fail("the stock import window did not open");
  Report("1 read, decode, cut, preview layout", t.Stop(), rows);

  ResetPeakMemory();
  t = Timing();
  kv::ImportCheck check;
  form->CheckRows(form->Links(), check);
  Report("2 check pass", t.Stop(), rows);
  if (!check.Empty()) std::printf("  findings: %d refused rows, %d converted cells\n", check.RefusedRows(), check.ConvertedCells());

  // Where the time of an import goes: until the first row (check pass,
  // pattern, write lock, snapshot), the row loop, and after the last row
  // (the totals pass and the commit).
  Clock::time_point firstRow, lastRow;
  const auto observe = [&](kv::ImportWindowBase& w) {
    firstRow = lastRow = Clock::time_point();
    w.SetRowObserver([&](int) {
      lastRow = Clock::now();
      if (firstRow == Clock::time_point()) firstRow = lastRow;
    });
  };
  const auto split = [&](Clock::time_point begin) {
    std::printf("  before the first row %.0f ms, rows %.0f ms, after the last row %.0f ms\n",
                std::chrono::duration<double, std::milli>(firstRow - begin).count(),
                std::chrono::duration<double, std::milli>(lastRow - firstRow).count(), MsSince(lastRow));
  };

  ResetPeakMemory();
  observe(*form);
  t = Timing();
  form->OkBtnClick();
  const Timing imported = t.Stop();
  Report("3 import, all new items (check pass included)", imported, rows);
  split(imported.wall);
  CheckStored(checks, QStringLiteral("after (3)"), db, expected, 1, false, true);
  // What the program's file holds after each import, for the baselines'
  // rows to be compared with.
  const QString afterNew = tmp.filePath(QStringLiteral("program-after-3.mdb"));
  const QString afterExisting = tmp.filePath(QStringLiteral("program-after-4.mdb"));
  if (!QFile::copy(db, afterNew)) return Fail("cannot keep the project file after (3)");

  // For a memory profile of the new-items import alone.
  if (std::getenv("IMPORT_WINDOWS_NEW_ONLY")) return 0;

  ResetPeakMemory();
  form = std::make_unique<TInportForm>();
  if (!form->PrepareShow()) return Fail("the stock import window did not open again");
  observe(*form);
  t = Timing();
  form->OkBtnClick();
  const Timing added = t.Stop();
  Report("4 import, all existing items, quantities added", added, rows);
  split(added.wall);
  form.reset();
  CheckStored(checks, QStringLiteral("after (4)"), db, expected, 2, false, true);
  if (!QFile::copy(db, afterExisting)) return Fail("cannot keep the project file after (4)");

  ResetPeakMemory();
  SetFile(shipCsv);
  auto ship = std::make_unique<TDelivImportForm>();
  observe(*ship);
  t = Timing();
  if (!ship->PrepareShow()) return Fail("the shipment import window did not open");
  const double shipReadMs = MsSince(t.wall);
  ship->OkBtnClick();
  const Timing shipped = t.Stop();
  Report("5 shipment import over 1,000 items (read included)", shipped, rows);
  std::printf("  of which the read and preview %.0f ms\n", shipReadMs);
  split(shipped.wall);
  ship.reset();

  CheckStored(checks, QStringLiteral("after (5)"), db, expected, 2, true, true);
  std::printf("questions answered: %d\n", questions);

  // Baselines on the copy of the fresh project file, in the same folder.
  Timing baseNew, baseExisting, baseShip;
  const bool leaveOut = plants.Asked("a row the new-items baseline leaves out");
  if (!Baseline(basePath, stockRows, false, leaveOut, baseNew)) return Fail("a baseline statement failed (see above); no ratio");
  CheckSameRows(checks, QStringLiteral("new items"), afterNew, basePath);
  if (!Baseline(basePath, stockRows, true, false, baseExisting))
    return Fail("a baseline statement failed (see above); no ratio");
  CheckSameRows(checks, QStringLiteral("existing items"), afterExisting, basePath);
  if (!ShipmentBaseline(basePath, shipRows, expected, baseShip)) return Fail("a baseline statement failed (see above); no ratio");
  CheckSameRows(checks, QStringLiteral("shipments"), db, basePath);
  Report("baseline: new items + history", baseNew, rows);
  Report("baseline: updates + history", baseExisting, rows);
  Report("baseline: shipment rows", baseShip, rows);
  CheckStored(checks, QStringLiteral("baseline"), basePath, expected, 2, true, true);
  std::printf("ratio (3)/baseline %.2f, (4)/baseline %.2f, (5)/baseline %.2f\n", imported.ms / baseNew.ms,
              added.ms / baseExisting.ms, shipped.ms / baseShip.ms);
  std::printf("ratio of CPU times      %.2f,              %.2f,              %.2f\n",
              imported.cpuMs / baseNew.cpuMs, added.cpuMs / baseExisting.cpuMs, shipped.cpuMs / baseShip.cpuMs);
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  if (plants.Missed()) return Fail("the plant asked for was never made");
  return checks.ExitCode();
}
