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
// and the baseline: the same 在庫データ and 入庫履歴 rows and 通し番号テーブル
// updates through the bare SQLCipher API with prepared statements in one
// transaction, on a second project file in the same folder, and the
// shipment rows with their serial numbers the same way. A baseline times
// the engine's work only: its file is copied, its key derived (the first
// read of the file) and its rows' texts formatted before its timed region,
// as the program's connection derived its key when the project opened and
// its rows' texts come from the source read in phase 1. Prints wall time,
// the process's CPU time, rows per second and peak RSS of each phase, and
// how far that peak lies above the resident size before the first phase.
//
// --huge writes a CP932 file of N short rows (about 14 bytes each; 245 MB
// at the default, under the size limit) and times reading and cutting it
// into rows, then the stock import window's reading and preview of it, each
// with its peak RSS over the resident size before it.

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "AccessDialect.h"
#include "AnsiCodec.h"
#include "BenchSupport.h"
#include "CipherKey.h"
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
#include "RegistrySettings.h"
#include "SqlStatement.h"
#include "StockItemStore.h"
#include "TSLtabCL.h"
#include "Stockfolderdef.h"

namespace {

using namespace kvbench;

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

QString StockCsv(long rows) {
  std::mt19937 random(20261213);
  static const char16_t* names[] = {u"青いカップ", u"木製の皿", u"陶器の花瓶", u"綿のタオル", u"革の財布"};
  QString csv = QStringLiteral("品番,商品名,商品説明,仕入,仕入個数,仕入日,保管場所\r\n");
  for (long i = 0; i < rows; ++i) {
    // Drawn one by one, in the order the rows always had.
    const QString name = QString::fromUtf16(names[random() % 5]);
    const auto count = 1 + random() % 20;
    const auto month = 1 + random() % 12;
    const auto day = 1 + random() % 28;
    const auto shelf = random() % 50;
    csv += QStringLiteral("B%1,%2%3,\"一行目 %3\r\n二行目\",\"1,200\",%4,2024/%5/%6,棚%7\r\n")
               .arg(QString::asprintf("%06ld", i), name, QString::number(i), QString::number(count),
                    QString::number(month), QString::number(day), QString::number(shelf));
  }
  return csv;
}

QString ShipmentCsv(long rows) {
  std::mt19937 random(7);
  QString csv = QStringLiteral("品番,出庫数,販売日,出庫先\r\n");
  for (long i = 0; i < rows; ++i) {
    // Drawn one by one, in the order the rows always had.
    const auto item = static_cast<long>(random() % 1000);
    const auto count = 1 + random() % 3;
    const auto month = 1 + random() % 12;
    const auto day = 1 + random() % 28;
    const auto customer = random() % 100;
    csv += QStringLiteral("B%1,%2,2024/%3/%4,取引先%5\r\n")
               .arg(QString::asprintf("%06ld", item), QString::number(count), QString::number(month),
                    QString::number(day), QString::number(customer));
  }
  return csv;
}

// The baseline's own connection to the project file, keyed and with the
// database's functions; ends the program when it cannot be opened.
sqlite3* OpenBaseline(const QString& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      !kv::ApplyProjectKey(db, kv::DatabasePassword().toStdString()) || !kv::dialect::RegisterFunctions(db)) {
    std::fprintf(stderr, "baseline: cannot open %s\n", path.toUtf8().constData());
    std::exit(2);
  }
  // The key is derived at the first read of the file: before the timed
  // region, as the program's connection derived it when the project opened.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "baseline: cannot read %s\n", path.toUtf8().constData());
    std::exit(2);
  }
  return db;
}

// The serial number counter as the baselines move it: read, then stored
// one further, through two prepared statements.
class BaselineSerials {
 public:
  explicit BaselineSerials(sqlite3* db) {
    read_.Prepare(db, "SELECT 番号 FROM 通し番号テーブル");
    write_.Prepare(db, "UPDATE 通し番号テーブル SET 番号=?1");
  }
  long Take() {
    sqlite3_reset(read_.get());
    sqlite3_step(read_.get());
    const long n = sqlite3_column_int64(read_.get(), 0);
    sqlite3_reset(write_.get());
    sqlite3_bind_int64(write_.get(), 1, n + 1);
    sqlite3_step(write_.get());
    return n;
  }
  // Before the connection closes.
  void Finalize() {
    read_.Finalize();
    write_.Finalize();
  }

 private:
  kv::SqlStatement read_, write_;
};

// The texts a baseline binds, formatted before its timed region: the
// program's side formats its cells once, while reading the source.
struct BaselineTexts {
  std::vector<std::string> keys, ids, customers;
};

// Row i binds item number B<i % items> (six digits), the history or sales
// row ID of serial firstId + i and, for shipments, customer 取引先<i % 100>.
BaselineTexts MakeTexts(long rows, long items, long firstId, bool customers) {
  BaselineTexts t;
  t.keys.reserve(static_cast<std::size_t>(rows));
  t.ids.reserve(static_cast<std::size_t>(rows));
  for (long i = 0; i < rows; ++i) {
    t.keys.push_back(QStringLiteral("B%1").arg(i % items, 6, 10, QLatin1Char('0')).toStdString());
    t.ids.push_back(RowId(firstId + i).toStdString());
    if (customers) t.customers.push_back("取引先" + std::to_string(i % 100));
  }
  return t;
}

// The same rows written through prepared statements in one transaction.
Timing Baseline(const QString& path, long rows, bool existing) {
  const BaselineTexts texts = MakeTexts(rows, rows, existing ? rows : 0, false);
  sqlite3* db = OpenBaseline(path);
  Timing timing;
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  BaselineSerials serials(db);
  kv::SqlStatement owned[2];
  owned[0].Prepare(db,
                   existing ? "UPDATE 在庫データ SET 仕入個数=仕入個数+?2,仕入日=?3 WHERE 品番=?1"
                            : "INSERT INTO 在庫データ (品番,商品名,商品説明,仕入,仕入個数,仕入日,保管場所,"
                              "通し番号,在庫数,原価,初回仕入日,フォルダＩＤ) VALUES(?1,'青いカップ',"
                              "'一行目\r\n二行目',1200,?2,?3,'棚',?4,?2,1200,?3,0)");
  owned[1].Prepare(db, "INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,種別,通し番号) VALUES(?1,?2,?3,?4,'120000',0,?5)");
  sqlite3_stmt* item = owned[0].get();
  sqlite3_stmt* history = owned[1].get();
  const auto next = [&] { return serials.Take(); };
  for (std::size_t i = 0; i < texts.keys.size(); ++i) {
    const std::string& key = texts.keys[i];
    sqlite3_reset(item);
    sqlite3_bind_text(item, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(item, 2, 5);
    sqlite3_bind_text(item, 3, "2024/05/06", -1, SQLITE_STATIC);
    if (!existing) sqlite3_bind_int64(item, 4, next());
    if (sqlite3_step(item) != SQLITE_DONE) std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(db));
    const std::string& id = texts.ids[i];
    sqlite3_reset(history);
    sqlite3_bind_text(history, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_text(history, 2, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(history, 3, 5);
    sqlite3_bind_text(history, 4, "2024/05/06", -1, SQLITE_STATIC);
    sqlite3_bind_int64(history, 5, next());
    if (sqlite3_step(history) != SQLITE_DONE) std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(db));
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  timing.Stop();
  for (kv::SqlStatement& s : owned) s.Finalize();
  serials.Finalize();
  sqlite3_close(db);
  return timing;
}

// The shipment rows written the same way: one 販売データ row and one serial
// number each, over 1,000 items, in one transaction.
Timing ShipmentBaseline(const QString& path, long rows) {
  const BaselineTexts texts = MakeTexts(rows, 1000, 3 * rows, true);
  sqlite3* db = OpenBaseline(path);
  Timing timing;
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  BaselineSerials serials(db);
  kv::SqlStatement owned[1];
  owned[0].Prepare(db,
                   "INSERT INTO 販売データ (ID,品番,出庫数,販売日,出庫先,種別,通し番号) "
                   "VALUES(?1,?2,?3,'2024/05/06',?4,1,?5)");
  sqlite3_stmt* sale = owned[0].get();
  for (std::size_t i = 0; i < texts.keys.size(); ++i) {
    const long n = serials.Take();
    const std::string& key = texts.keys[i];
    const std::string& id = texts.ids[i];
    const std::string& customer = texts.customers[i];
    sqlite3_reset(sale);
    sqlite3_bind_text(sale, 1, id.c_str(), static_cast<int>(id.size()), SQLITE_STATIC);
    sqlite3_bind_text(sale, 2, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(sale, 3, 1 + static_cast<int>(i % 3));
    sqlite3_bind_text(sale, 4, customer.c_str(), static_cast<int>(customer.size()), SQLITE_STATIC);
    sqlite3_bind_int64(sale, 5, n);
    if (sqlite3_step(sale) != SQLITE_DONE) std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(db));
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  timing.Stop();
  for (kv::SqlStatement& s : owned) s.Finalize();
  serials.Finalize();
  sqlite3_close(db);
  return timing;
}

QString Scalar(const QString& sql) {
  TSLtabCL table;
  if (!table.LoadQueryW(kv::TheDatabase(), sql, true) || table.GetRowCount() < 1) return QStringLiteral("-");
  return QString::fromStdString(table.GetCell(1, 1));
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
  if (!WriteHugeCsv(path, rows)) return 2;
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
  if (db.isEmpty()) {
    std::fprintf(stderr, "cannot create the project\n");
    return 2;
  }
  // The baseline's file: a copy of the fresh project file.
  const QString basePath = tmp.filePath(QStringLiteral("baseline.mdb"));
  if (!QFile::copy(db, basePath)) return 2;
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

  const QString stockCsv = tmp.filePath(QStringLiteral("stock.csv"));
  const QString shipCsv = tmp.filePath(QStringLiteral("ship.csv"));
  if (!WriteFile(stockCsv, StockCsv(rows)) || !WriteFile(shipCsv, ShipmentCsv(rows))) return 2;
  std::printf("import_windows: %ld rows, CSV %lld bytes\n", rows, static_cast<long long>(QFileInfo(stockCsv).size()));

  g_startKiB = StatusKiB("VmRSS");
  std::printf("resident before the first phase: %ld MiB\n", g_startKiB / 1024);
  ResetPeakMemory();
  SetFile(stockCsv);
  Timing t;
  auto form = std::make_unique<TInportForm>();
  if (!form->PrepareShow()) return 2;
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

  // For a memory profile of the new-items import alone.
  if (std::getenv("IMPORT_WINDOWS_NEW_ONLY")) return 0;

  ResetPeakMemory();
  form = std::make_unique<TInportForm>();
  if (!form->PrepareShow()) return 2;
  observe(*form);
  t = Timing();
  form->OkBtnClick();
  const Timing added = t.Stop();
  Report("4 import, all existing items, quantities added", added, rows);
  split(added.wall);
  form.reset();

  ResetPeakMemory();
  SetFile(shipCsv);
  auto ship = std::make_unique<TDelivImportForm>();
  observe(*ship);
  t = Timing();
  if (!ship->PrepareShow()) return 2;
  const double shipReadMs = MsSince(t.wall);
  ship->OkBtnClick();
  const Timing shipped = t.Stop();
  Report("5 shipment import over 1,000 items (read included)", shipped, rows);
  std::printf("  of which the read and preview %.0f ms\n", shipReadMs);
  split(shipped.wall);
  ship.reset();

  const QString items = Scalar("SELECT COUNT(*) FROM 在庫データ");
  const QString received = Scalar("SELECT SUM(仕入個数) FROM 在庫データ");
  const QString sales = Scalar("SELECT COUNT(*) FROM 販売データ");
  std::printf("stored: %s items, 仕入個数 total %s, %s sales rows, %d questions\n", qPrintable(items),
              qPrintable(received), qPrintable(sales), questions);

  // Baseline on the copy of the fresh project file, in the same folder.
  const Timing baseNew = Baseline(basePath, rows, false);
  Report("baseline: new items + history + serials", baseNew, rows);
  const Timing baseExisting = Baseline(basePath, rows, true);
  Report("baseline: updates + history + serials", baseExisting, rows);
  const Timing baseShip = ShipmentBaseline(basePath, rows);
  Report("baseline: shipment rows + serials", baseShip, rows);
  std::printf("ratio (3)/baseline %.2f, (4)/baseline %.2f, (5)/baseline %.2f\n", imported.ms / baseNew.ms,
              added.ms / baseExisting.ms, shipped.ms / baseShip.ms);
  std::printf("ratio of CPU times      %.2f,              %.2f,              %.2f\n",
              imported.cpuMs / baseNew.cpuMs, added.cpuMs / baseExisting.cpuMs, shipped.cpuMs / baseShip.cpuMs);
  return 0;
}
