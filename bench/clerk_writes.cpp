// The writes a clerk waits for on a large project whose take-backs are tied
// to their shipments, and the one-time refresh of an old copy of it.
//
//   clerk_writes [items] [writes] [pairs]   (default 100000 items, 20 writes of each kind, 3 pairs)
//
// Builds a keyed project with the shared generator (common/ProjectData.h)
// with tied take-backs: every eighth item ships 3 pieces at once and two of
// them come back by take-backs tied to that shipment as the program writes
// them (12,500 take-back pairs at 100,000 items). The stock list is loaded
// as the program holds it. Then `writes` times each of these, on items
// spread over the project, each call timed alone as the window makes it
// (the movement, its commit and the item read again into the list):
//   - a take-back of the third piece of a tied shipment (kv::RegisterTakeBack),
//   - its cancel (kv::DeleteReceivingRow),
//   - a 出庫変更 of another tied shipment: its 振込金額 and 粗利 each raised
//     by 270 (kv::ChangeSalesRow; the shares of its take-backs follow),
//   - a 出庫取消 of a shipment the benchmark wrote before, untimed
//     (kv::DeleteSalesRow),
// with the median, mean and largest time of each. Target: each median
// under 20 ms.
//
// Then the refresh of an old copy of the project: every take-back's stored
// shares off by a ten-thousandth, no record of the rules its totals were
// stored by, and without the lookup indexes by ID a file of an earlier
// version lacks. The opening that adds them is timed, then
// kv::RefreshStoredTotals, against a bare pass through the bare engine on a
// copy of the same file that reads the same rows (the items with a
// take-back, each one's receipts and shipments by its item number, then the
// columns of every item and movement the totals are computed from) and
// writes the same shares by ID, in one transaction. `pairs` alternated
// pairs, each on a fresh copy of the old file. Target: the median of the
// refresh's ratios to the bare pass at most 3.
//
// Checks, each failure a line "CHECK FAILED" and exit code 2, every
// expectation from the generated rows and the writes asked (Expected* below):
// after each take-back its row (入庫数 1, its shares of the shipment's
// 振込金額 and profit, its ID tied to the shipment) and the item's stored
// totals; after each cancel the row gone and the totals as generated; after
// each 出庫変更 the shipment's figures, both take-backs' shares and the
// totals; after each 出庫取消 the row gone and the totals as generated;
// after the refresh every take-back's shares, the rules recorded, the
// lookup indexes back, and the totals of every item with take-backs; the
// bare pass's copy holds the same shares; the refresh's progress is told in
// order from 0 to 1.
//
// MORVANE_BENCH_TAMPER=result adds 1 to the 振込金額 of the first tied
// shipment after the data build; =baseline adds a statement on a missing
// table to the bare pass; =plant:<name> makes one of the planted errors
// (kPlants).

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ClsStockDataList.h"
#include "HistoryMovementWrites.h"
#include "MovementKind.h"
#include "ProjectData.h"
#include "ProjectDatabaseOpen.h"
#include "SalesDataList.h"
#include "ShipmentWrites.h"
#include "SqlQuote.h"
#include "SqlStatement.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "TakeBackBounds.h"
#include "WarehousingHistoryList.h"

namespace {

using namespace kvbench;

const char* const kProgram = "clerk_writes";

int Fail(const QString& what) { return FailRun(kProgram, what); }

std::string Quoted(const QString& text) { return kv::SqlQuote(text).toStdString(); }

// What 出庫変更 adds to the changed shipment's 振込金額 and 粗利: a multiple
// of its 3 pieces, so the shares stay whole yen.
constexpr long kRaise = 270;
// The day of the take-backs and shipments the benchmark writes: after every
// generated row.
const int kLaterDay = 40;

// The lookup indexes by ID a file of an earlier version lacks, with their
// tables.
const std::pair<const char*, const char*> kNewIndexes[] = {{"入庫履歴__KV_RECEIPT_ID", "入庫履歴"},
                                                           {"販売データ__KV_SALES_ID", "販売データ"}};

// ---------------------------------------------------------------- expectations

// A take-back's shares of its tied shipment of 3 pieces (ProjectData.h):
// a third of its 振込金額, of its fee (手数料 × 3) and of its 出庫金額 (原価 ×
// 3), and as its 粗利 what those shares change, −(a third of 振込金額 − 手数料
// − 原価). The take-back of the `last` piece takes the rest of the
// shipment's 粗利 instead (the shipment's 粗利 does not count its fee): the
// shipment's 粗利 and its three take-backs' leave −出庫経費.
struct Shares {
  long paidBack = 0, profit = 0;
};
Shares ExpectedShares(const TiedShipment& s, bool last = false) {
  const long third = s.transfer / s.pieces;
  const long own = s.unitFee + s.cost - third;
  return {third, last ? -s.expense - s.profit - (s.pieces - 1) * own : own};
}

// The item's stored totals after a take-back of one more piece of its tied
// shipment.
ItemTotals ExpectedAfterTakeBack(ItemTotals t, const TiedShipment& s) {
  const Shares shares = ExpectedShares(s, true);
  t.shipped -= 1;
  t.stock += 1;
  t.price -= s.unitPrice;
  t.fee -= s.unitFee;
  t.transfer -= shares.paidBack;
  t.profit += shares.profit;
  return t;
}

// The shipment after 出庫変更, and the item's totals: the shipment books
// kRaise more 振込金額 and 粗利, of which its two take-backs pay back a third
// each.
TiedShipment ExpectedChange(TiedShipment s) {
  s.transfer += kRaise;
  s.profit += kRaise;
  return s;
}
ItemTotals ExpectedAfterChange(ItemTotals t) {
  t.transfer += kRaise - 2 * (kRaise / 3);
  t.profit += kRaise - 2 * (kRaise / 3);
  return t;
}

// ---------------------------------------------------------------- checks

// The stored totals of the item against `t`, as the program stores them
// (手数料 holds the transfers and 振込金額 the fees); one line for each
// column that differs.
void CheckTotals(Checks& checks, BareDb& db, int i, const ItemTotals& t, const QString& when) {
  const QString item = ItemNumber(i);
  std::vector<BareDb::Cells> rows;
  if (!checks.That(db.Table("SELECT 在庫数,出庫数,在庫金額,販売価格,手数料,振込金額,出庫経費,粗利 FROM 在庫データ WHERE 品番=" +
                                Quoted(item),
                            rows) &&
                       rows.size() == 1,
                   QStringLiteral("%1: the stored totals of %2 could not be read").arg(when, item)))
    return;
  const std::pair<const char*, long> expected[] = {
      {"在庫数", t.stock},          {"出庫数", t.shipped},       {"在庫金額", t.stock * t.cost}, {"販売価格", t.price},
      {"手数料", t.transfer},       {"振込金額", t.fee},         {"出庫経費", t.expense},       {"粗利", t.profit}};
  for (const auto& [column, value] : expected) {
    const std::optional<std::string>& cell = rows.front()[column];
    checks.EqualDecimal(QStringLiteral("%1: stored %2 of %3").arg(when, QString::fromUtf8(column), item),
                        static_cast<double>(value),
                        cell ? std::optional<double>(std::strtod(cell->c_str(), nullptr)) : std::nullopt);
  }
}

// The take-back rows of the item as stored: ID, 通し番号, 入庫数, 仕入, 粗利.
std::vector<BareDb::Cells> TakeBackRows(BareDb& db, int i) {
  std::vector<BareDb::Cells> rows;
  db.Table("SELECT ID,通し番号,入庫数,仕入,粗利 FROM 入庫履歴 WHERE 種別=1 AND 品番=" + Quoted(ItemNumber(i)) +
               " ORDER BY 日付,時刻",
           rows);
  return rows;
}

std::optional<double> NumberOf(const BareDb::Cells& row, const char* column) {
  const auto it = row.find(column);
  if (it == row.end() || !it->second) return std::nullopt;
  return std::strtod(it->second->c_str(), nullptr);
}

// Each take-back row holds the shares of `s` (the one of the last piece
// its own) and one piece; `count` rows.
void CheckTakeBacks(Checks& checks, BareDb& db, const TiedShipment& s, std::size_t count, const QString& when) {
  const std::vector<BareDb::Cells> rows = TakeBackRows(db, s.item);
  const QString item = ItemNumber(s.item);
  if (!checks.Equal(QStringLiteral("%1: take-backs of %2").arg(when, item), static_cast<double>(count),
                    static_cast<double>(rows.size())))
    return;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const BareDb::Cells& row = rows[k];
    const Shares shares = ExpectedShares(s, static_cast<long>(k) + 1 == s.pieces);
    checks.EqualDecimal(QStringLiteral("%1: 入庫数 of a take-back of %2").arg(when, item), 1, NumberOf(row, "入庫数"));
    checks.EqualDecimal(QStringLiteral("%1: 仕入 (the paid-back share) of a take-back of %2").arg(when, item),
                        static_cast<double>(shares.paidBack), NumberOf(row, "仕入"));
    checks.EqualDecimal(QStringLiteral("%1: 粗利 (the profit's share) of a take-back of %2").arg(when, item),
                        static_cast<double>(shares.profit), NumberOf(row, "粗利"));
    const QString id = QString::fromStdString(row.at("ID").value_or(""));
    const std::optional<double> serial = NumberOf(row, "通し番号");
    checks.That(serial && id == kv::TakeBackRowId(s.id, static_cast<std::int32_t>(*serial)),
                QStringLiteral("%1: a take-back of %2 is not tied to its shipment by its ID").arg(when, item));
  }
}

// ---------------------------------------------------------------- timing

struct Times {
  std::vector<double> ms;
  double Median() const {
    std::vector<double> v = ms;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Mean() const {
    double sum = 0;
    for (double m : ms) sum += m;
    return ms.empty() ? 0 : sum / static_cast<double>(ms.size());
  }
  double Max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

// Runs `write` timed; false when it did not report success.
template <typename F>
bool Timed(Times& times, F write) {
  const auto start = Clock::now();
  const bool done = write();
  times.ms.push_back(MsSince(start));
  return done;
}

constexpr double kWriteTargetMs = 20;

void PrintTimes(const char* what, const Times& t) {
  std::printf("%-34s median %6.2f ms, mean %6.2f ms, max %6.2f ms (%zu); target median < %.0f ms: %s\n", what,
              t.Median(), t.Mean(), t.Max(), t.ms.size(), kWriteTargetMs, t.Median() < kWriteTargetMs ? "met" : "MISSED");
}

// ---------------------------------------------------------------- the refresh and its bare pass

// The bare pass on the copy at `path` (see the head comment); milliseconds,
// or a negative value when a statement failed.
double BarePass(const QString& path, const std::map<QString, std::vector<std::pair<QString, Shares>>>& shares) {
  BareDb db(path, true);
  if (!db.Ok()) return -1;
  // The indexes the program's opening adds before its refresh, untimed.
  for (const auto& [index, table] : kNewIndexes)
    if (!db.Exec(std::string("CREATE INDEX ") + index + " ON " + table + " (ID)")) return -1;
  sqlite3* raw = db.get();
  const auto start = Clock::now();
  if (!db.Exec("BEGIN IMMEDIATE")) return -1;
  std::vector<std::string> items;
  if (!db.Rows("SELECT 品番 FROM 入庫履歴 WHERE 種別=1", items)) return -1;
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  const char* const receipts = "SELECT ID,品番,入庫数,日付,時刻,種別,通し番号,仕入,粗利,原価 FROM 入庫履歴 WHERE 品番=?";
  const char* const sales = "SELECT ID,品番,出庫数,販売日,時刻,種別,通し番号,振込金額,粗利,手数料,出庫経費,販売価格 FROM 販売データ WHERE 品番=?";
  const char* const store = "UPDATE 入庫履歴 SET 粗利=?,仕入=? WHERE ID=?";
  kv::SqlStatement readReceipts, readSales, write;
  if (!db.Report(readReceipts.Prepare(raw, receipts), receipts) || !db.Report(readSales.Prepare(raw, sales), sales) ||
      !db.Report(write.Prepare(raw, store), store))
    return -1;
  for (const std::string& item : items) {
    for (kv::SqlStatement* read : {&readReceipts, &readSales}) {
      sqlite3_reset(read->get());
      sqlite3_bind_text(read->get(), 1, item.data(), static_cast<int>(item.size()), SQLITE_STATIC);
      int rc;
      while ((rc = sqlite3_step(read->get())) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(read->get()); ++c) sqlite3_column_text(read->get(), c);
      if (!db.Report(rc, sqlite3_sql(read->get()))) return -1;
    }
    const auto found = shares.find(QString::fromStdString(item));
    if (found == shares.end()) continue;
    for (const auto& [id, share] : found->second) {
      const std::string key = id.toStdString();
      sqlite3_reset(write.get());
      sqlite3_bind_int64(write.get(), 1, share.profit);
      sqlite3_bind_int64(write.get(), 2, share.paidBack);
      sqlite3_bind_text(write.get(), 3, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (!db.Report(sqlite3_step(write.get()), store)) return -1;
    }
  }
  std::vector<std::string> totals = {
      "SELECT 品番,在庫数,出庫数,在庫金額,販売価格,手数料,粗利,振込金額,出庫経費,仕入個数,原価 FROM 在庫データ",
      "SELECT 品番,種別,入庫数,日付,時刻,粗利,仕入 FROM 入庫履歴",
      "SELECT 品番,種別,出庫数,販売日,時刻,出庫経費,粗利,販売価格,振込金額,手数料 FROM 販売データ"};
  if (Tampering(Tamper::Baseline, "a statement on a missing table in the bare pass"))
    totals.push_back("SELECT * FROM bench_missing_table");
  for (const std::string& sql : totals)
    if (!db.ReadAll(sql)) return -1;
  if (!db.Exec("COMMIT")) return -1;
  return MsSince(start);
}

// ---------------------------------------------------------------- plants

const std::vector<Plant> kPlants = {
    {"出庫経費 of a tied shipment", "stored 出庫経費"},
    {"販売価格 of a tied shipment", "stored 販売価格"},
    {"手数料 of a tied shipment", "stored 振込金額"},
    {"粗利 of a tied shipment", "粗利 (the profit's share)"},
    {"入庫数 of a generated take-back", "仕入 (the paid-back share)"},
    {"入庫数 of a receipt of an item with take-backs", "stored 在庫数"},
    {"原価 of an item with take-backs", "stored 在庫金額"},
    {"a cancelled shipment kept", "出庫取消"},
    {"a take-back's share left as it was by the refresh", "after the refresh: 仕入"},
    {"the rules of the refresh not recorded", "集計規則"},
    {"a share written wrong by the bare pass", "the bare pass"},
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Plants plants(kProgram, kPlants);
  if (plants.Listing()) return 0;
  if (!plants.Known()) return 2;
  NumberArguments arguments(kProgram, {{"items", 100000, 80, 10000000}, {"writes", 20, 1, 1000}, {"pairs", 3, 1, 99}});
  if (!arguments.Read(argc, argv)) return 2;
  const int items = static_cast<int>(arguments[0]);
  const int writes = static_cast<int>(arguments[1]);
  const int pairs = static_cast<int>(arguments[2]);

  QTemporaryDir tmp;
  if (!tmp.isValid()) return Fail(QStringLiteral("no temporary folder"));
  const QString path = CreateBenchProject(tmp, QStringLiteral("BENCH"));
  if (path.isEmpty()) return Fail(QStringLiteral("cannot create the project database"));
  std::vector<ItemTotals> totals;
  std::vector<TiedShipment> tied;
  const auto buildStart = Clock::now();
  DataOptions options;
  options.tiedTakeBacks = true;
  if (!BuildProjectData(items, totals, options, &tied)) return Fail(QStringLiteral("cannot write the data"));
  const double buildMs = MsSince(buildStart);
  // Each kind of write takes its own items: `writes` tied shipments for the
  // take-backs, as many for the changes, and untied items for the cancels.
  if (tied.size() < static_cast<std::size_t>(2 * writes)) return Fail(QStringLiteral("too few items for the writes"));
  std::vector<int> takeBackAt, changeAt, cancelAt;
  for (int k = 0; k < writes; ++k) {
    const std::size_t step = tied.size() / static_cast<std::size_t>(writes);
    takeBackAt.push_back(static_cast<int>(static_cast<std::size_t>(k) * step));
    changeAt.push_back(static_cast<int>(static_cast<std::size_t>(k) * step + step / 2));
    int item = (k * (items / writes) + 4) % items;
    while (HasTiedTakeBacks(item)) item = (item + 1) % items;
    cancelAt.push_back(item);
  }
  CloseProjectDatabase();

  if (Tampering(Tamper::Result, "1 added to the 振込金額 of the first tied shipment after the data build")) {
    BareDb project(path, true);
    if (!project.Exec("UPDATE 販売データ SET 振込金額=振込金額+1 WHERE ID=" + Quoted(tied[takeBackAt[0]].id)))
      return Fail(QStringLiteral("cannot make the result wrong"));
  }
  const TiedShipment& first = tied[takeBackAt[0]];
  const std::string firstItem = Quoted(ItemNumber(first.item));
  const std::string firstShipment = " WHERE ID=" + Quoted(first.id);
  const std::vector<PlantStatement> dataPlants = {
      {"出庫経費 of a tied shipment", "UPDATE 販売データ SET 出庫経費=出庫経費+1" + firstShipment},
      {"販売価格 of a tied shipment", "UPDATE 販売データ SET 販売価格=販売価格+1" + firstShipment},
      {"手数料 of a tied shipment", "UPDATE 販売データ SET 手数料=手数料+3" + firstShipment},
      {"粗利 of a tied shipment", "UPDATE 販売データ SET 粗利=粗利+3" + firstShipment},
      // A take-back of a shipment the benchmark changes holds 2 pieces: the
      // change stores shares of 2 and 1 pieces.
      {"入庫数 of a generated take-back",
       "UPDATE 入庫履歴 SET 入庫数=2 WHERE ID=" + Quoted(tied[static_cast<std::size_t>(changeAt[0])].takeBacks.front())},
      {"入庫数 of a receipt of an item with take-backs",
       "UPDATE 入庫履歴 SET 入庫数=入庫数+1 WHERE rowid=(SELECT MIN(rowid) FROM 入庫履歴 WHERE 種別=0 AND 品番=" + firstItem + ")"},
      {"原価 of an item with take-backs", "UPDATE 在庫データ SET 原価=原価+1 WHERE 品番=" + firstItem},
      {"a cancelled shipment kept",
       "CREATE TRIGGER bench_plant BEFORE DELETE ON 販売データ WHEN OLD.出庫先='ベンチ取消' BEGIN SELECT RAISE(IGNORE); END"},
  };
  if (!MakeAskedPlant(plants, path, dataPlants)) return Fail(QStringLiteral("cannot make the plant"));

  Checks checks(kProgram);
  if (!OpenProjectDatabase(path)) return Fail(QStringLiteral("cannot open the project database"));
  auto start = Clock::now();
  if (!LoadStockList(GlobalStockList, QStringLiteral("SELECT * FROM 在庫データ"), true))
    return Fail(QStringLiteral("LoadStockList failed"));
  const double loadMs = MsSince(start);
  Times takeBackTimes, cancelTimes, changeTimes, shipmentCancelTimes;
  const QString laterDay = DayText(kLaterDay);
  BareDb reader(path, false);
  if (!reader.Ok()) return Fail(QStringLiteral("cannot read the project through the bare engine"));
  for (int k = 0; k < writes; ++k) {
    // A take-back of the third piece, then its cancel.
    const TiedShipment& s = tied[static_cast<std::size_t>(takeBackAt[static_cast<std::size_t>(k)])];
    const QString item = ItemNumber(s.item);
    kv::HistoryEntry entry;
    entry.quantity = 1;
    entry.date = laterDay;
    entry.time = QStringLiteral("160000");
    if (!Timed(takeBackTimes, [&] { return kv::RegisterTakeBack(item, s.id, entry) == kv::HistoryWrite::Done; }))
      return Fail(QStringLiteral("the take-back of %1 was not written").arg(item));
    const ItemTotals& generated = totals[static_cast<std::size_t>(s.item)];
    CheckTakeBacks(checks, reader, s, 3, QStringLiteral("after a take-back"));
    CheckTotals(checks, reader, s.item, ExpectedAfterTakeBack(generated, s), QStringLiteral("after a take-back"));
    const std::vector<BareDb::Cells> rows = TakeBackRows(reader, s.item);
    const QString newest = rows.empty() ? QString() : QString::fromStdString(rows.back().at("ID").value_or(""));
    if (!Timed(cancelTimes, [&] {
          return kv::DeleteReceivingRow(item, newest, kv::MovementKind::TakeBack) == kv::HistoryWrite::Done;
        }))
      return Fail(QStringLiteral("the take-back of %1 was not cancelled").arg(item));
    CheckTakeBacks(checks, reader, s, 2, QStringLiteral("after a take-back's cancel"));
    CheckTotals(checks, reader, s.item, generated, QStringLiteral("after a take-back's cancel"));

    // 出庫変更 of another tied shipment.
    TiedShipment& c = tied[static_cast<std::size_t>(changeAt[static_cast<std::size_t>(k)])];
    const QString changedItem = ItemNumber(c.item);
    SalesDataList sales;
    if (!sales.QueryGoodsTurnOnly(changedItem)) return Fail(QStringLiteral("the shipments of %1 cannot be read").arg(changedItem));
    const auto row = std::find_if(sales.Records().begin(), sales.Records().end(),
                                  [&](const SalesDataRecord& r) { return r.ID == c.id; });
    if (row == sales.Records().end()) return Fail(QStringLiteral("the tied shipment of %1 is not listed").arg(changedItem));
    SalesDataRecord changed = *row;
    changed.振込金額 += kRaise;
    changed.粗利 += kRaise;
    StockRecord shown;
    if (!Timed(changeTimes, [&] { return kv::ChangeSalesRow(changed, shown) == kv::ShipmentWrite::Done; }))
      return Fail(QStringLiteral("the 出庫変更 of %1 was not written").arg(changedItem));
    c = ExpectedChange(c);
    ItemTotals& changedTotals = totals[static_cast<std::size_t>(c.item)];
    changedTotals = ExpectedAfterChange(changedTotals);
    std::vector<BareDb::Cells> shipment;
    reader.Table("SELECT 振込金額,粗利 FROM 販売データ WHERE ID=" + Quoted(c.id), shipment);
    if (checks.Equal(QStringLiteral("after a 出庫変更: rows of the changed shipment of %1").arg(changedItem), 1,
                     static_cast<double>(shipment.size()))) {
      checks.EqualDecimal(QStringLiteral("after a 出庫変更: 振込金額 of the shipment of %1").arg(changedItem),
                          static_cast<double>(c.transfer), NumberOf(shipment.front(), "振込金額"));
      checks.EqualDecimal(QStringLiteral("after a 出庫変更: 粗利 of the shipment of %1").arg(changedItem),
                          static_cast<double>(c.profit), NumberOf(shipment.front(), "粗利"));
    }
    CheckTakeBacks(checks, reader, c, 2, QStringLiteral("after a 出庫変更"));
    CheckTotals(checks, reader, c.item, changedTotals, QStringLiteral("after a 出庫変更"));

    // 出庫取消 of a shipment written before.
    const int cancelled = cancelAt[static_cast<std::size_t>(k)];
    SalesDataRecord extra;
    SalesDataRecordInitGoodsTurn(extra, ItemNumber(cancelled));
    extra.出庫数 = 1;
    extra.販売価格 = 1000;
    extra.手数料 = 100;
    extra.振込金額 = 900;
    extra.粗利 = 900 - totals[static_cast<std::size_t>(cancelled)].cost;
    extra.販売日 = laterDay;
    extra.時刻 = QStringLiteral("170000");
    extra.出庫先 = QStringLiteral("ベンチ取消");
    extra.種別 = kv::Stored(kv::MovementKind::Shipment);
    StockRecord stock;
    if (kv::AddSalesRow(extra, stock) != kv::ShipmentWrite::Done)
      return Fail(QStringLiteral("the shipment of %1 to cancel was not written").arg(ItemNumber(cancelled)));
    if (!Timed(shipmentCancelTimes,
               [&] { return kv::DeleteSalesRow(ItemNumber(cancelled), extra.ID, stock) == kv::ShipmentWrite::Done; }))
      checks.That(false, QStringLiteral("the 出庫取消 of the shipment of %1 was not written").arg(ItemNumber(cancelled)));
    checks.Equal(QStringLiteral("after a 出庫取消: rows of the cancelled shipment of %1").arg(ItemNumber(cancelled)), 0,
                 reader.Number("SELECT count(*) FROM 販売データ WHERE ID=" + Quoted(extra.ID)));
    CheckTotals(checks, reader, cancelled, totals[static_cast<std::size_t>(cancelled)],
                QStringLiteral("after a 出庫取消"));
  }
  CloseProjectDatabase();
  GlobalStockList.ClearItems();

  // The old copy: every take-back's shares off by a ten-thousandth, no
  // record of the rules, the indexes by ID missing.
  {
    BareDb project(path, true);
    bool made = project.Exec("UPDATE 入庫履歴 SET 仕入=仕入+0.0001, 粗利=粗利-0.0001 WHERE 種別=1") &&
                project.Exec("UPDATE VERSION SET 集計規則=NULL");
    for (const auto& [index, table] : kNewIndexes) made = made && project.Exec(std::string("DROP INDEX ") + index);
    if (!made) return Fail(QStringLiteral("cannot make the old copy"));
  }
  const QString old = QDir(tmp.path()).filePath(QStringLiteral("old.mdb"));
  const QString bareCopy = QDir(tmp.path()).filePath(QStringLiteral("bare.mdb"));
  if (!QFile::copy(path, old)) return Fail(QStringLiteral("cannot keep the old copy"));
  // The shares every take-back must hold, by item.
  std::map<QString, std::vector<std::pair<QString, Shares>>> shares;
  long takeBackCount = 0;
  for (const TiedShipment& s : tied)
    for (const QString& id : s.takeBacks) {
      shares[ItemNumber(s.item)].push_back({id, ExpectedShares(s)});
      ++takeBackCount;
    }

  std::vector<double> bareMs, refreshMs, openMs, ratios;
  std::vector<double> progress;
  // When each step of the progress was told, from the refresh's start; the
  // longest the bar stood still (from the start, between steps, to the end).
  std::vector<double> toldAt;
  double longestStand = 0, standFrom = 0;
  for (int p = 0; p < pairs; ++p) {
    QFile::remove(bareCopy);
    QFile::remove(path);
    if (!QFile::copy(old, bareCopy) || !QFile::copy(old, path)) return Fail(QStringLiteral("cannot copy the old copy"));
    const bool last = p == pairs - 1;
    std::map<QString, std::vector<std::pair<QString, Shares>>> written = shares;
    if (last && plants.Asked("a share written wrong by the bare pass")) written.begin()->second.front().second.paidBack += 1;
    const double bare = BarePass(bareCopy, written);
    if (bare < 0) return Fail(QStringLiteral("the bare pass failed"));
    if (last) {
      const std::vector<PlantStatement> refreshPlants = {
          {"a take-back's share left as it was by the refresh",
           "CREATE TRIGGER bench_plant AFTER UPDATE OF 粗利 ON 入庫履歴 WHEN NEW.ID=" + Quoted(first.takeBacks.front()) +
               " BEGIN UPDATE 入庫履歴 SET 仕入=仕入+0.0001 WHERE rowid=NEW.rowid; END"},
          {"the rules of the refresh not recorded",
           "CREATE TRIGGER bench_plant AFTER UPDATE ON VERSION BEGIN UPDATE VERSION SET 集計規則=NULL; END"},
      };
      if (!MakeAskedPlant(plants, path, refreshPlants)) return Fail(QStringLiteral("cannot make the plant"));
    }
    start = Clock::now();
    if (!OpenProjectDatabase(path)) return Fail(QStringLiteral("cannot open the old copy"));
    openMs.push_back(MsSince(start));
    progress.clear();
    toldAt.clear();
    start = Clock::now();
    const bool refreshed = kv::RefreshStoredTotals([&](double done) {
      progress.push_back(done);
      toldAt.push_back(MsSince(start));
    });
    refreshMs.push_back(MsSince(start));
    toldAt.push_back(refreshMs.back());
    for (std::size_t t = 0; t < toldAt.size(); ++t) {
      const double from = t == 0 ? 0 : toldAt[t - 1];
      if (toldAt[t] - from > longestStand) {
        longestStand = toldAt[t] - from;
        standFrom = t == 0 ? 0 : progress[t - 1];
      }
    }
    CloseProjectDatabase();
    if (!refreshed) return Fail(QStringLiteral("the refresh of the old copy failed"));
    bareMs.push_back(bare);
    ratios.push_back(refreshMs.back() / bare);
  }

  // What the refresh and the bare pass left.
  {
    BareDb project(path, false), bare(bareCopy, false);
    for (const auto& [item, itemShares] : shares) {
      std::vector<BareDb::Cells> stored, bareStored;
      project.Table("SELECT ID,仕入,粗利 FROM 入庫履歴 WHERE 種別=1 AND 品番=" + Quoted(item), stored);
      bare.Table("SELECT ID,仕入,粗利 FROM 入庫履歴 WHERE 種別=1 AND 品番=" + Quoted(item), bareStored);
      for (const auto& [id, share] : itemShares) {
        const auto find = [&](const std::vector<BareDb::Cells>& rows) -> const BareDb::Cells* {
          for (const BareDb::Cells& r : rows)
            if (r.at("ID").value_or("") == id.toStdString()) return &r;
          return nullptr;
        };
        const BareDb::Cells* mine = find(stored);
        const BareDb::Cells* theirs = find(bareStored);
        checks.EqualDecimal(QStringLiteral("after the refresh: 仕入 of a take-back of %1").arg(item),
                            static_cast<double>(share.paidBack), mine ? NumberOf(*mine, "仕入") : std::nullopt);
        checks.EqualDecimal(QStringLiteral("after the refresh: 粗利 of a take-back of %1").arg(item),
                            static_cast<double>(share.profit), mine ? NumberOf(*mine, "粗利") : std::nullopt);
        checks.That(theirs && TenThousandths(NumberOf(*theirs, "仕入")) == TenThousandths(static_cast<double>(share.paidBack)) &&
                        TenThousandths(NumberOf(*theirs, "粗利")) == TenThousandths(static_cast<double>(share.profit)),
                    QStringLiteral("the bare pass left other shares than the take-back's own for a take-back of %1").arg(item));
      }
    }
    for (const TiedShipment& s : tied)
      CheckTotals(checks, project, s.item, totals[static_cast<std::size_t>(s.item)], QStringLiteral("after the refresh"));
    checks.That(project.Number("SELECT count(*) FROM VERSION WHERE 集計規則 IS NOT NULL").value_or(0) == 1,
                QStringLiteral("after the refresh: the rules of the stored totals (集計規則) are not recorded"));
    for (const auto& [index, table] : kNewIndexes)
      checks.Equal(QStringLiteral("after the opening of the old copy: index %1").arg(QString::fromUtf8(index)), 1,
                   project.Number(std::string("SELECT count(*) FROM sqlite_master WHERE type='index' AND name='") + index + "'"));
  }
  checks.That(!progress.empty() && progress.front() == 0 && progress.back() == 1 &&
                  std::is_sorted(progress.begin(), progress.end()),
              QStringLiteral("the refresh's progress was not told in order from 0 to 1 (%1 steps)").arg(progress.size()));

  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  };
  QStringList ratioTexts;
  for (double r : ratios) ratioTexts << QString::number(r, 'f', 2);
  std::printf("items                              %d (%zu with tied take-backs, %ld take-backs)\n", items, tied.size(),
              takeBackCount);
  std::printf("data build                         %.0f ms\n", buildMs);
  std::printf("LoadStockList with sums            %.0f ms\n", loadMs);
  PrintTimes("take-back (RegisterTakeBack)", takeBackTimes);
  PrintTimes("its cancel (DeleteReceivingRow)", cancelTimes);
  PrintTimes("出庫変更 with take-backs", changeTimes);
  PrintTimes("出庫取消 (DeleteSalesRow)", shipmentCancelTimes);
  std::printf("old copy: opening (indexes added)  median %.0f ms\n", median(openMs));
  std::printf("old copy: RefreshStoredTotals      median %.0f ms (%zu progress steps; the bar stood at most "
              "%.0f ms, from %.0f %%)\n",
              median(refreshMs), progress.size(), longestStand, standFrom * 100);
  std::printf("old copy: bare pass                median %.0f ms\n", median(bareMs));
  std::printf("ratio refresh / bare pass          median %.2f of %d alternated pairs (%s); target <= 3: %s\n",
              median(ratios), pairs, qPrintable(ratioTexts.join(QStringLiteral(", "))),
              median(ratios) <= 3 ? "met" : "MISSED");
  std::printf("checks                             %s\n", checks.Failed() ? "FAILED" : "all held");
  kv::SetSettingsFilePath(QString());
  if (plants.Missed()) return Fail(QStringLiteral("the plant asked for was never made"));
  return checks.ExitCode();
}
