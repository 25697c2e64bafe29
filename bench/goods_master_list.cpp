// The goods-master list on a large goods master: how long a load and a
// filtered show take, compared with a bare read of the table.
//
//   goods_master_list [masters]        (default 20000)
//
// Builds a keyed project database in a temporary folder (with a settings
// file of its own): N goods masters with texts of realistic length and
// money set, no pictures, saved one by one through GoodsMasterRecord::Save
// inside one transaction. Then times (best of three):
//   - GoodsMasterList::Load,
//   - GoodsMasterList::Show with a goods-name filter that keeps about a
//     tenth of the rows, on a grid that is never shown on screen,
//   - the baseline: SELECT * FROM 商品マスタ read to the end on a connection
//     of its own through the bare engine.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2: the loaded
// list holds every master and their 仕入 add up to what was saved, to the
// currency's four decimals; the filtered grid shows a tenth of them, each
// with the filter's word in its name. A bare-read statement the engine
// refuses, or any step that fails, ends the program with 2 as well.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 仕入 of master GM0000003 after
// they are saved (one yen of a Σ 仕入 above a million from 1,000 masters
// on); =baseline adds a statement on a missing table to the bare read.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "GoodsMasterList.h"
#include "GoodsMasterRecord.h"
#include "Kvdatabasedef.h"
#include "Kvsetsdef.h"
#include "ProjectRecord.h"
#include "ProjectSchema.h"
#include "SettingsStore.h"
#include "TSLtabCL.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace {

using namespace kvbench;

int Fail(const char* what) { return FailRun("goods_master_list", QString::fromUtf8(what)); }

bool BuildMasters(int count) {
  yxDAODataBase& db = kv::TheDatabase();
  if (!db.BeginTrans()) return false;
  const QString description = QStringLiteral("しっかりした作りの定番品です。色違いもございます。\r\n手洗い可。");
  for (int i = 0; i < count; ++i) {
    GoodsMasterRecord r;
    r.商品ID = QStringLiteral("GM%1").arg(i, 7, 10, QLatin1Char('0'));
    // Every tenth name carries the word the filter looks for.
    r.商品名 = QStringLiteral("%1 コットンシャツ 長袖 サイズ%2")
                    .arg(i % 10 == 0 ? QStringLiteral("限定") : QStringLiteral("通常"), QString::number(i % 7));
    r.商品説明 = description;
    r.URL = QStringLiteral("https://shop.example.invalid/items/%1").arg(i);
    r.備考 = QStringLiteral("倉庫Aの棚%1").arg(i % 40);
    r.仕入 = 1200 + i % 500;
    r.仕入税 = 120 + i % 50;
    r.予定価格 = 2980;
    r.経費１ = 30;
    r.経費２ = 15.5;
    r.追加１ = QStringLiteral("綿100%");
    r.保管場所 = QStringLiteral("第%1倉庫").arg(i % 5);
    r.仕入先 = QStringLiteral("仕入先%1").arg(i % 20);
    r.担当者 = QStringLiteral("担当%1").arg(i % 8);
    r.単位 = QStringLiteral("枚");
    if (!r.Save()) {
      db.Rollback();
      return false;
    }
  }
  return db.CommitTrans();
}

double BareScan(const QString& path, long& rows) {
  rows = 0;
  BareDb db(path, false);
  if (!db.Ok()) return -1;
  const auto start = Clock::now();
  bool ok = db.ReadAll("SELECT * FROM 商品マスタ", &rows);
  if (Tampering(Tamper::Baseline, "a statement on a missing table in the bare read"))
    ok = db.ReadAll("SELECT * FROM bench_missing_table") && ok;
  const double ms = MsSince(start);
  return ok ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (count < 10) return Fail("give at least 10 goods masters");

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail("no temporary folder");
  const QString path = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail("cannot create the project database");
  auto start = Clock::now();
  if (!BuildMasters(count)) return Fail("cannot write the goods masters");
  const double buildMs = MsSince(start);
  double savedCost = 0;
  for (int i = 0; i < count; ++i) savedCost += 1200 + i % 500;
  if (Tampering(Tamper::Result, "1 added to the 仕入 of GM0000003 after the save")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 商品マスタ SET 仕入=仕入+1 WHERE 商品ID='GM0000003'"))
      return Fail("cannot make the result wrong");
  }
  if (LoadGoodsMasterListItems(false) < 0) return Fail("cannot read the column settings");

  XyxGrid grid;
  grid.resize(1000, 600);
  grid.SetFixedCols(0);
  grid.SetFixedRows(1);
  GoodsMasterList list;
  list.AttachGrid(&grid);
  kv::GoodsMasterSearchTexts texts;
  texts[1] = QStringLiteral("限定");
  list.SetSearchSource([&] { return texts; });
  list.SetupColumns();

  double table = 1e300;
  for (int run = 0; run < 3; ++run) {
    TSLtabCL t;
    start = Clock::now();
    t.LoadQueryW(kv::TheDatabase(), QStringLiteral("SELECT * FROM 商品マスタ"), true);
    table = std::min(table, MsSince(start));
  }
  std::printf("query table alone %.1f ms\n", table);
  double load = 1e300, show = 1e300, bare = 1e300;
  long rows = 0;
  int shown = 0;
  for (int run = 0; run < 3; ++run) {
    start = Clock::now();
    if (!list.Load()) return Fail("Load failed");
    load = std::min(load, MsSince(start));
    start = Clock::now();
    if (!list.Show()) return Fail("Show failed");
    show = std::min(show, MsSince(start));
    shown = grid.RowCount() - 1;
    const double b = BareScan(path, rows);
    if (b < 0) return Fail("the bare read failed");
    bare = std::min(bare, b);
  }
  std::printf("goods masters %d (built in %.0f ms), shown after the filter %d, bare rows %ld\n", count, buildMs,
              shown, rows);
  std::printf("bare scan %.1f ms, Load %.1f ms (%.2f x bare), Show %.1f ms (%.2f x Load)\n", bare, load,
              load / bare, show, show / load);
  Checks checks("goods_master_list");
  checks.Equal(QStringLiteral("masters in the loaded list"), count, list.Count());
  double loadedCost = 0;
  for (int i = 0; i < list.Count(); ++i) {
    GoodsMasterRecord r;
    if (list.RecordAt(i, r)) loadedCost += r.仕入;
  }
  checks.EqualDecimal(QStringLiteral("Σ 仕入 of the loaded list"), savedCost, loadedCost);
  checks.Equal(QStringLiteral("rows shown after the filter"), (count + 9) / 10, shown);
  int unmatched = 0;
  for (int row = 1; row <= shown; ++row) {
    GoodsMasterRecord r;
    if (!list.GetRowRecord(row, r) || !r.商品名.contains(QStringLiteral("限定"))) ++unmatched;
  }
  checks.That(unmatched == 0, QStringLiteral("%1 shown rows without the filter's word").arg(unmatched));
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  CloseProjectDatabase();
  return checks.ExitCode();
}
