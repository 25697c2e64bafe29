// The goods-master list on a large goods master: how long a load and a
// filtered show take, compared with a bare read of the table.
//
//   goods_master_list [masters] [varied]   (defaults 20000 and 0)
//
// varied 1 gives every master a 商品説明, 追加１ and 単位 of its own (each
// differs from the master before it); with 0 they are the same for every
// master, the case where the list shares a field's text with the row
// before.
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
// list holds every master, each with every field it was saved with (texts
// exactly, money to the currency's four decimals) and their 仕入 add up to
// what was saved; the filtered grid shows the masters whose name holds the
// filter's word, each row showing in every column what its master was
// saved with (money read back from its text). A bare-read statement the
// engine refuses, or any step that fails, ends the program with 2 as well.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 仕入 of master GM0000003 after
// they are saved (one yen of a Σ 仕入 above a million from 1,000 masters
// on); =baseline adds a statement on a missing table to the bare read;
// =plant:<name> makes one of the planted errors (kPlants).

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>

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

// Whether the masters' 商品説明, 追加１ and 単位 differ row to row (the second
// argument); set once in main before the first master is made.
bool variedFields = false;

// Master i as it is saved; every tenth name carries the word the filter
// looks for.
GoodsMasterRecord MasterOf(int i) {
  GoodsMasterRecord r;
  r.商品ID = QStringLiteral("GM%1").arg(i, 7, 10, QLatin1Char('0'));
  r.商品名 = QStringLiteral("%1 コットンシャツ 長袖 サイズ%2")
                  .arg(i % 10 == 0 ? QStringLiteral("限定") : QStringLiteral("通常"), QString::number(i % 7));
  r.商品説明 = QStringLiteral("しっかりした作りの定番品です。色違いもございます。\r\n手洗い可。");
  if (variedFields) r.商品説明 += QStringLiteral("（品番%1）").arg(i);
  r.URL = QStringLiteral("https://shop.example.invalid/items/%1").arg(i);
  r.備考 = QStringLiteral("倉庫Aの棚%1").arg(i % 40);
  r.仕入 = 1200 + i % 500;
  r.仕入税 = 120 + i % 50;
  r.予定価格 = 2980;
  r.経費１ = 30;
  r.経費２ = 15.5;
  r.追加１ = variedFields ? QStringLiteral("綿%1%").arg(100 - i % 50) : QStringLiteral("綿100%");
  r.保管場所 = QStringLiteral("第%1倉庫").arg(i % 5);
  r.仕入先 = QStringLiteral("仕入先%1").arg(i % 20);
  r.担当者 = QStringLiteral("担当%1").arg(i % 8);
  static const char* const kUnits[] = {"枚", "着", "点", "組", "個", "箱", "足"};
  r.単位 = variedFields ? QString::fromUtf8(kUnits[i % std::size(kUnits)]) : QStringLiteral("枚");
  return r;
}

bool BuildMasters(int count) {
  yxDAODataBase& db = kv::TheDatabase();
  if (!db.BeginTrans()) return false;
  for (int i = 0; i < count; ++i) {
    if (!MasterOf(i).Save()) {
      db.Rollback();
      return false;
    }
  }
  return db.CommitTrans();
}

// The fields of a master the list and the grid show, by the column key of
// the goods-master column table: texts, and money (none when unset).
struct Field {
  const char* key;
  QString GoodsMasterRecord::*text;
  double GoodsMasterRecord::*money;
};
const Field kFields[] = {
    {"商品ID", &GoodsMasterRecord::商品ID, nullptr},   {"商品名", &GoodsMasterRecord::商品名, nullptr},
    {"商品説明", &GoodsMasterRecord::商品説明, nullptr}, {"URL", &GoodsMasterRecord::URL, nullptr},
    {"備考", &GoodsMasterRecord::備考, nullptr},       {"仕入", nullptr, &GoodsMasterRecord::仕入},
    {"仕入税", nullptr, &GoodsMasterRecord::仕入税},   {"予定価格", nullptr, &GoodsMasterRecord::予定価格},
    {"経費１", nullptr, &GoodsMasterRecord::経費１},   {"経費２", nullptr, &GoodsMasterRecord::経費２},
    {"写真１", &GoodsMasterRecord::写真１, nullptr},   {"写真２", &GoodsMasterRecord::写真２, nullptr},
    {"写真３", &GoodsMasterRecord::写真３, nullptr},   {"追加１", &GoodsMasterRecord::追加１, nullptr},
    {"追加２", &GoodsMasterRecord::追加２, nullptr},   {"追加３", &GoodsMasterRecord::追加３, nullptr},
    {"追加４", &GoodsMasterRecord::追加４, nullptr},   {"保管場所", &GoodsMasterRecord::保管場所, nullptr},
    {"仕入先", &GoodsMasterRecord::仕入先, nullptr},   {"担当者", &GoodsMasterRecord::担当者, nullptr},
    {"単位", &GoodsMasterRecord::単位, nullptr},
};

std::optional<double> Money(double v) { return kv::IsUnsetDouble(v) ? std::nullopt : std::optional<double>(v); }

bool SameField(const Field& f, const GoodsMasterRecord& a, const GoodsMasterRecord& b) {
  if (f.text) return a.*f.text == b.*f.text;
  return TenThousandths(Money(a.*f.money)) == TenThousandths(Money(b.*f.money));
}

// A money cell as the grid shows it, read back: its digits without the
// thousands separators; none for an empty cell or one that is no number.
std::optional<double> ShownMoney(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QString plain = text;
  plain.remove(QLatin1Char(','));
  bool ok = false;
  const double v = plain.toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

// The errors planted on purpose (BenchSupport.h), each a change of one
// saved master (GM0000010, one the filter keeps) or of the masters, and
// what the failure line of its check holds.
const std::vector<Plant> kPlants = {
    {"商品名 of a master", "商品名"},       {"商品説明 of a master", "商品説明"}, {"URL of a master", "URL"},
    {"備考 of a master", "備考"},           {"仕入 of a master", "仕入"},         {"仕入税 of a master", "仕入税"},
    {"予定価格 of a master", "予定価格"},   {"経費１ of a master", "経費１"},     {"経費２ of a master", "経費２"},
    {"追加１ of a master", "追加１"},       {"保管場所 of a master", "保管場所"}, {"仕入先 of a master", "仕入先"},
    {"担当者 of a master", "担当者"},       {"単位 of a master", "単位"},
    {"a master deleted", "masters in the loaded list"},
    {"the filter's word put into another name", "rows shown after the filter"},
};

bool PlantInData(Plants& plants, const QString& path) {
  for (const Plant& p : kPlants) {
    if (!plants.Asked(p.name)) continue;
    const std::string name = p.name;
    std::string sql;
    if (name == "a master deleted") {
      sql = "DELETE FROM 商品マスタ WHERE 商品ID='GM0000010'";
    } else if (name == "the filter's word put into another name") {
      sql = "UPDATE 商品マスタ SET 商品名='限定'||商品名 WHERE 商品ID='GM0000011'";
    } else {
      const std::string column = name.substr(0, name.find(" of a master"));
      const bool money = column == "仕入" || column == "仕入税" || column == "予定価格" || column == "経費１" ||
                         column == "経費２";
      sql = "UPDATE 商品マスタ SET " + column + "=" + (money ? column + "+1" : column + "||'X'") +
            " WHERE 商品ID='GM0000010'";
    }
    BareDb project(path, true);
    return project.Exec(sql);
  }
  return true;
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
  Plants plants("goods_master_list", kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  NumberArguments arguments("goods_master_list", {{"goods masters", 20000, 20, 10000000},
                                                   {"varied fields (1) or repeated (0)", 0, 0, 1}});
  if (!arguments.Read(argc, argv)) return 2;
  const int count = static_cast<int>(arguments[0]);
  variedFields = arguments[1] == 1;
  std::printf("masters' 商品説明, 追加１ and 単位: %s\n", variedFields ? "differ row to row" : "the same for every master");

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
  if (!PlantInData(plants, path)) return Fail("cannot make the plant");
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
  std::printf("targets: Load <= 3 x bare read (%.2f), Show <= 2 x Load (%.2f)\n", load / bare, show / load);
  Checks checks("goods_master_list");
  checks.Equal(QStringLiteral("masters in the loaded list"), count, list.Count());
  // Every loaded master against what was saved of it, field by field.
  int wrong[std::size(kFields)] = {};
  QString firstWrong[std::size(kFields)];
  double loadedCost = 0;
  int unknown = 0;
  for (int i = 0; i < list.Count(); ++i) {
    GoodsMasterRecord r;
    if (!list.RecordAt(i, r)) continue;
    if (!kv::IsUnsetDouble(r.仕入)) loadedCost += r.仕入;
    bool number = false;
    const int k = r.商品ID.mid(2).toInt(&number);
    if (!number || k < 0 || k >= count || r.商品ID != MasterOf(k).商品ID) {
      ++unknown;
      continue;
    }
    const GoodsMasterRecord saved = MasterOf(k);
    for (std::size_t f = 0; f < std::size(kFields); ++f)
      if (!SameField(kFields[f], r, saved) && wrong[f]++ == 0) firstWrong[f] = r.商品ID;
  }
  checks.That(unknown == 0, QStringLiteral("%1 loaded masters were never saved").arg(unknown));
  for (std::size_t f = 0; f < std::size(kFields); ++f)
    checks.That(wrong[f] == 0, QStringLiteral("%1 of %2 loaded masters other than saved (the first %3)")
                                   .arg(QString::fromUtf8(kFields[f].key), QString::number(wrong[f]), firstWrong[f]));
  checks.EqualDecimal(QStringLiteral("Σ 仕入 of the loaded list"), savedCost, loadedCost);

  // The filtered grid: the masters whose name holds the word, each row
  // showing what its master was saved with in every column.
  int withWord = 0;
  for (int i = 0; i < count; ++i) withWord += MasterOf(i).商品名.contains(QStringLiteral("限定"));
  checks.Equal(QStringLiteral("rows shown after the filter"), withWord, shown);
  int wrongCells = 0, unmatched = 0;
  QString firstCell;
  for (int row = 1; row <= shown; ++row) {
    GoodsMasterRecord r;
    bool number = false;
    const bool held = list.GetRowRecord(row, r);
    const int k = r.商品ID.mid(2).toInt(&number);
    if (!held || !number || k < 0 || k >= count || !MasterOf(k).商品名.contains(QStringLiteral("限定"))) {
      ++unmatched;
      continue;
    }
    const GoodsMasterRecord saved = MasterOf(k);
    for (int c = 0; c < grid.ColCount(); ++c) {
      const QString key = list.ColumnMap(c).key;
      for (const Field& f : kFields) {
        if (key != QString::fromUtf8(f.key)) continue;
        const QString cell = grid.GetStr(row, c);
        const bool same = f.text ? cell == saved.*f.text
                                 : TenThousandths(ShownMoney(cell)) == TenThousandths(Money(saved.*f.money));
        if (!same && wrongCells++ == 0)
          firstCell = QStringLiteral("row %1, %2: \"%3\"").arg(QString::number(row), key, cell);
      }
    }
  }
  checks.That(unmatched == 0, QStringLiteral("%1 shown rows without a saved master whose name holds the filter's word")
                                  .arg(unmatched));
  checks.That(wrongCells == 0, QStringLiteral("%1 cells of the rows shown after the filter other than their master "
                                              "was saved with (the first %2)")
                                   .arg(QString::number(wrongCells), firstCell));
  std::printf("checks: %s\n", checks.Failed() ? "FAILED" : "all held");
  CloseProjectDatabase();
  if (plants.Missed()) return Fail("the plant asked for was never made");
  return checks.ExitCode();
}
