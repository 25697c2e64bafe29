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
// program writes, through the bare SQLCipher API with prepared statements in
// one transaction each, on a copy of the fresh project file in the same
// folder, their serial numbers taken as one block as the program takes them
// (the counter read once and moved on once), with the page cache the import
// sets (32 MiB). A baseline times the engine's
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
// decimals; after the baselines the same counts and sums of the baseline's
// file, and the stored rows of both files compared row by row (the columns
// both write). A baseline statement the engine refuses ends the program
// with 2 before any ratio is printed; any step that fails, with 2 as well.
//
// MORVANE_BENCH_TAMPER=result puts a trigger into the program's project that
// adds 1 to the 在庫金額 of item B000001 whenever an update writes it (one
// yen of a Σ 在庫金額 above a million at 300 rows, from the second import
// on); =baseline adds a statement on a
// missing table to the new-items baseline.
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

// The stock rows written as the program writes them: new items (the item
// row, its receiving row, two serial numbers) or existing ones (the item's
// quantity and date updated, its receiving row, one serial number). False
// when a statement failed.
bool Baseline(const QString& path, const std::vector<StockRow>& rows, bool existing, Timing& timing) {
  const BaselineTexts texts = StockTexts(rows, existing ? static_cast<long>(rows.size()) : 0);
  BareDb db(path, true);
  if (!db.Ok() || !db.Exec(kImportPageCache)) return false;
  const char* itemSql = existing ? "UPDATE 在庫データ SET 仕入個数=仕入個数+?2,仕入日=?3 WHERE 品番=?1"
                                 : "INSERT INTO 在庫データ (品番,仕入個数,仕入日,初回仕入日,在庫数,商品名,商品説明,"
                                   "保管場所,仕入,原価,フォルダＩＤ,通し番号) VALUES(?1,?2,?3,?3,?2,?4,?5,?6,1200,1200,0,?7)";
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
    Bind(st, 1, texts.keys[i]);
    sqlite3_bind_int(st, 2, rows[i].count);
    Bind(st, 3, texts.dates[i]);
    if (!existing) {
      Bind(st, 4, texts.names[i]);
      Bind(st, 5, texts.descriptions[i]);
      Bind(st, 6, texts.shelves[i]);
      sqlite3_bind_int64(st, 7, serials.Take());
    }
    ok = db.Report(sqlite3_step(st), itemSql);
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

// The shipment rows written the same way: one 販売データ row and one serial
// number each, over 1,000 items, in one transaction.
bool ShipmentBaseline(const QString& path, const std::vector<ShipRow>& rows, Timing& timing) {
  BaselineTexts texts;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    texts.keys.push_back(Key(rows[i].item).toStdString());
    texts.ids.push_back(RowId(3 * static_cast<long>(rows.size()) + static_cast<long>(i)).toStdString());
    texts.dates.push_back(DateText(rows[i].month, rows[i].day));
    texts.customers.push_back("取引先" + std::to_string(rows[i].customer));
  }
  BareDb db(path, true);
  if (!db.Ok() || !db.Exec(kImportPageCache)) return false;
  const char* saleSql =
      "INSERT INTO 販売データ (ID,品番,出庫数,販売日,出庫先,種別,通し番号) VALUES(?1,?2,?3,?4,?5,2,?6)";
  timing = Timing();
  bool ok = db.Exec("BEGIN IMMEDIATE");
  BaselineSerials serials(db);
  kv::SqlStatement sale;
  ok = db.Report(sale.Prepare(db.get(), saleSql), saleSql) && ok;
  for (std::size_t i = 0; ok && i < rows.size(); ++i) {
    sqlite3_stmt* st = sale.get();
    sqlite3_reset(st);
    Bind(st, 1, texts.ids[i]);
    Bind(st, 2, texts.keys[i]);
    sqlite3_bind_int(st, 3, rows[i].count);
    Bind(st, 4, texts.dates[i]);
    Bind(st, 5, texts.customers[i]);
    sqlite3_bind_int64(st, 6, serials.Take());
    ok = db.Report(sqlite3_step(st), saleSql);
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

// The rows both files hold, compared row by row: what the baselines write
// must be what the program wrote.
void CheckSameRows(Checks& checks, const QString& program, const QString& baseline) {
  static const char* const statements[] = {
      "SELECT 品番,商品名,商品説明,仕入,仕入個数,仕入日,初回仕入日,保管場所,原価,フォルダＩＤ,通し番号 FROM 在庫データ "
      "ORDER BY 品番",
      "SELECT 品番,入庫数,日付,種別,通し番号 FROM 入庫履歴 ORDER BY 通し番号",
      "SELECT 品番,出庫数,販売日,出庫先,種別,通し番号 FROM 販売データ ORDER BY 通し番号"};
  BareDb a(program, false), b(baseline, false);
  for (const char* sql : statements) {
    std::vector<std::string> mine, theirs;
    if (!checks.That(a.Rows(sql, mine) && b.Rows(sql, theirs), QStringLiteral("rows read for the comparison")))
      continue;
    std::size_t i = 0;
    while (i < mine.size() && i < theirs.size() && mine[i] == theirs[i]) ++i;
    checks.That(i == mine.size() && i == theirs.size(),
                QStringLiteral("the baseline's rows differ from the program's at row %1 of \"%2\": program \"%3\", "
                               "baseline \"%4\"")
                    .arg(QString::number(i + 1), QString::fromUtf8(sql),
                         QString::fromStdString(i < mine.size() ? mine[i] : "(none)"),
                         QString::fromStdString(i < theirs.size() ? theirs[i] : "(none)")));
  }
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
  const bool huge = argc > 1 && std::strcmp(argv[1], "--huge") == 0;
  const int countArg = huge ? 2 : 1;
  const long rows = argc > countArg ? std::atol(argv[countArg]) : huge ? 17500000 : 100000;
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
  const bool baselined = Baseline(basePath, stockRows, false, baseNew) &&
                         Baseline(basePath, stockRows, true, baseExisting) &&
                         ShipmentBaseline(basePath, shipRows, baseShip);
  if (!baselined) return Fail("a baseline statement failed (see above); no ratio");
  Report("baseline: new items + history", baseNew, rows);
  Report("baseline: updates + history", baseExisting, rows);
  Report("baseline: shipment rows", baseShip, rows);
  CheckStored(checks, QStringLiteral("baseline"), basePath, expected, 2, true, false);
  CheckSameRows(checks, db, basePath);
  std::printf("ratio (3)/baseline %.2f, (4)/baseline %.2f, (5)/baseline %.2f\n", imported.ms / baseNew.ms,
              added.ms / baseExisting.ms, shipped.ms / baseShip.ms);
  std::printf("ratio of CPU times      %.2f,              %.2f,              %.2f\n",
              imported.cpuMs / baseNew.cpuMs, added.cpuMs / baseExisting.cpuMs, shipped.cpuMs / baseShip.cpuMs);
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  return checks.ExitCode();
}
