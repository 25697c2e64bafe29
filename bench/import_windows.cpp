// The import windows at 100,000 rows, driven offscreen through their own
// logic, against a bare-engine baseline of the same writes.
//
//   import_windows [rows]        (default 100000)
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
// transaction, on a second project file in the same folder. Prints wall
// time, rows per second and peak RSS of each phase.

#include <sqlcipher/sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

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

void Report(const char* phase, double ms, long rows) {
  std::printf("%-44s %10.0f ms %10.0f rows/s  peak RSS %7ld MiB\n", phase, ms,
              ms > 0 ? rows * 1000.0 / ms : 0.0, StatusKiB("VmHWM") / 1024);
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

// The same rows written through prepared statements in one transaction.
double Baseline(const QString& path, long rows, bool existing) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      !kv::ApplyProjectKey(db, kv::DatabasePassword().toStdString()) || !kv::dialect::RegisterFunctions(db)) {
    std::fprintf(stderr, "baseline: cannot open %s\n", path.toUtf8().constData());
    std::exit(2);
  }
  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  kv::SqlStatement owned[4];
  owned[0].Prepare(db,
                   existing ? "UPDATE 在庫データ SET 仕入個数=仕入個数+?2,仕入日=?3 WHERE 品番=?1"
                            : "INSERT INTO 在庫データ (品番,商品名,商品説明,仕入,仕入個数,仕入日,保管場所,"
                              "通し番号,在庫数,原価,初回仕入日,フォルダＩＤ) VALUES(?1,'青いカップ',"
                              "'一行目\r\n二行目',1200,?2,?3,'棚',?4,?2,1200,?3,0)");
  owned[1].Prepare(db, "INSERT INTO 入庫履歴 (ID,品番,入庫数,日付,時刻,種別,通し番号) VALUES(?1,?2,?3,?4,'120000',0,?5)");
  owned[2].Prepare(db, "SELECT 番号 FROM 通し番号テーブル");
  owned[3].Prepare(db, "UPDATE 通し番号テーブル SET 番号=?1");
  sqlite3_stmt* item = owned[0].get();
  sqlite3_stmt* history = owned[1].get();
  sqlite3_stmt* read = owned[2].get();
  sqlite3_stmt* serial = owned[3].get();
  const auto next = [&] {
    sqlite3_reset(read);
    sqlite3_step(read);
    const long n = sqlite3_column_int64(read, 0);
    sqlite3_reset(serial);
    sqlite3_bind_int64(serial, 1, n + 1);
    sqlite3_step(serial);
    return n;
  };
  for (long i = 0; i < rows; ++i) {
    const std::string key = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
    sqlite3_reset(item);
    sqlite3_bind_text(item, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(item, 2, 5);
    sqlite3_bind_text(item, 3, "2024/05/06", -1, SQLITE_STATIC);
    if (!existing) sqlite3_bind_int64(item, 4, next());
    if (sqlite3_step(item) != SQLITE_DONE) std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(db));
    const std::string id = RowId(i + (existing ? rows : 0)).toStdString();
    sqlite3_reset(history);
    sqlite3_bind_text(history, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(history, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(history, 3, 5);
    sqlite3_bind_text(history, 4, "2024/05/06", -1, SQLITE_STATIC);
    sqlite3_bind_int64(history, 5, next());
    if (sqlite3_step(history) != SQLITE_DONE) std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(db));
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double ms = MsSince(start);
  for (kv::SqlStatement& s : owned) s.Finalize();
  sqlite3_close(db);
  return ms;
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const long rows = argc > 1 ? std::atol(argv[1]) : 100000;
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

  ResetPeakMemory();
  SetFile(stockCsv);
  auto start = Clock::now();
  auto form = std::make_unique<TInportForm>();
  if (!form->PrepareShow()) return 2;
  Report("1 read, decode, cut, preview layout", MsSince(start), rows);

  ResetPeakMemory();
  start = Clock::now();
  kv::ImportCheck check;
  form->CheckRows(form->Links(), check);
  Report("2 check pass", MsSince(start), rows);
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
  start = Clock::now();
  form->OkBtnClick();
  const double newMs = MsSince(start);
  Report("3 import, all new items (check pass included)", newMs, rows);
  split(start);

  ResetPeakMemory();
  form = std::make_unique<TInportForm>();
  if (!form->PrepareShow()) return 2;
  observe(*form);
  start = Clock::now();
  form->OkBtnClick();
  const double existingMs = MsSince(start);
  Report("4 import, all existing items, quantities added", existingMs, rows);
  split(start);
  form.reset();

  ResetPeakMemory();
  SetFile(shipCsv);
  auto ship = std::make_unique<TDelivImportForm>();
  observe(*ship);
  start = Clock::now();
  if (!ship->PrepareShow()) return 2;
  ship->OkBtnClick();
  Report("5 shipment import over 1,000 items (read included)", MsSince(start), rows);
  split(start);
  ship.reset();

  const QString items = Scalar("SELECT COUNT(*) FROM 在庫データ");
  const QString received = Scalar("SELECT SUM(仕入個数) FROM 在庫データ");
  const QString sales = Scalar("SELECT COUNT(*) FROM 販売データ");
  std::printf("stored: %s items, 仕入個数 total %s, %s sales rows, %d questions\n", qPrintable(items),
              qPrintable(received), qPrintable(sales), questions);

  // Baseline on the copy of the fresh project file, in the same folder.
  const double baseNew = Baseline(basePath, rows, false);
  Report("baseline: new items + history + serials", baseNew, rows);
  const double baseExisting = Baseline(basePath, rows, true);
  Report("baseline: updates + history + serials", baseExisting, rows);
  std::printf("ratio (3)/baseline %.2f, (4)/baseline %.2f\n", newMs / baseNew, existingMs / baseExisting);
  return 0;
}
