// The in/out rows: their order, the running balance per item, the column
// texts and the row access of the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <random>
#include <vector>

#include "ClsStockDataList.h"
#include "ItemMovementRecords.h"
#include "MoneyAmount.h"
#include "SalesDataList.h"
#include "Shipmentdispdef.h"
#include "Shipmentdisplistdef.h"
#include "StockGridBinding.h"
#include "TakeBackBounds.h"
#include "TSLtabCL.h"
#include "WarehousingHistoryList.h"
#include "Wshistorydef.h"

namespace {

// One movement of a case: R receipt, T stock-taking, S shipment.
struct Move {
  // Load compares this with 'S' and 'T' only. 'S' goes to the sales table and any other letter to
  // the receipts table, where 'T' becomes 種別 4 and the rest 種別 0.
  char what;
  const char* item;
  const char* date;
  const char* time;
  double quantity;  // kv::kUnsetDouble for none
  // Becomes the ID column of the row, so a test can name the rows it expects by these short texts.
  // The struct stores bare pointers, so the characters must outlive every use of the Move.
  const char* id;
};

// Both histories as the queries would hold them, in the given order.
void Load(const std::vector<Move>& moves, WarehousingHistoryList& receipts, SalesDataList& sales) {
  // Two tables stand in for the two query results. They differ in the names of the date and
  // quantity columns, 日付 and 入庫数 against 販売日 and 出庫数, and the lists find their fields by those
  // names.
  TSLtabCL in, out;
  const char* inNames[] = {"ID", "品番", "日付", "時刻", "入庫数", "種別"};
  const char* outNames[] = {"ID", "品番", "販売日", "時刻", "出庫数", "種別"};
  // Columns count from 1 in TSLtabCL, hence c + 1 over the zero-based name arrays.
  for (int c = 0; c < 6; ++c) {
    in.SetColumnName(c + 1, QString::fromUtf8(inNames[c]));
    out.SetColumnName(c + 1, QString::fromUtf8(outNames[c]));
  }
  // Each table numbers its rows on its own, from 1. For the moves R, S, R the receipts get rows 1
  // and 2 and the sales row 1, so neither table has a gap and the order within a side is the order
  // of the moves.
  int inRow = 0, outRow = 0;
  for (const Move& m : moves) {
    TSLtabCL& t = m.what == 'S' ? out : in;
    const int row = m.what == 'S' ? ++outRow : ++inRow;
    t.SetCellW(row, 1, QString::fromUtf8(m.id));
    t.SetCellW(row, 2, QString::fromUtf8(m.item));
    t.SetCellW(row, 3, QString::fromUtf8(m.date));
    t.SetCellW(row, 4, QString::fromUtf8(m.time));
    // The quantity goes in as a double under its column name, so kv::kUnsetDouble can be passed
    // like a number and reaches ReadRows as the table keeps it.
    t.SetDoubleByNameW(row, QString::fromUtf8(m.what == 'S' ? "出庫数" : "入庫数"), m.quantity, -1);
    // The number is an index into the kind names: 0 入庫, 2 出庫, 4 棚卸. A stock-taking is therefore a
    // receipt-side row that only its 種別 sets apart, and the builder has to set the balance there
    // instead of adding to it.
    t.SetIntByNameW(row, QStringLiteral("種別"), m.what == 'T' ? 4 : (m.what == 'S' ? 2 : 0));
  }
  receipts.ReadRows(in);
  sales.ReadRows(out);
}

// Registers three items before each test, because BuildMovementRows refuses an item that
// GlobalStockList does not hold. The list is global, so TearDown empties it again to keep one
// test's items from reaching the next.
class MovementRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The mixed case matters for the order of items: by code unit 'A' (65) and 'B' (66) come
    // before 'b' (98), so b10 sorts last, which a case-blind order would also give, while B2 and
    // b10 stay distinct items.
    for (const char* item : {"A1", "B2", "b10"}) {
      StockRecord r;
      r.品番 = QString::fromUtf8(item);
      GlobalStockList.SetItem(r);
    }
    ShipmentDispListInit(list_);
  }
  void TearDown() override { GlobalStockList.Clear(); }

  ShipmentDispList list_;
};

// One history with its expected result. order and balances run in parallel, one entry per built
// row, so they must have the same length.
struct OrderCase {
  const char* name;
  const char* item;  // "" = all items
  std::vector<Move> moves;
  std::vector<const char*> order;  // ids in built order
  std::vector<double> balances;
  // What Stock.在庫数 holds after the build: the balance of the last row. With all items listed that
  // is the balance of the last item alone, 7 for b10, not a sum over the items.
  double lastBalance;
};

// Receipts add, shipments subtract and a stock-taking replaces the balance. In the first case 10
// becomes 10 + 5 = 15, then 15 − 3 = 12, and the stock-taking sets 20 whatever stood before. The
// untimed s1 follows the timed r2 of its day because a receipt goes first when either time is
// absent.
TEST_F(MovementRowsTest, OrderAndRunningBalance) {
  const double unset = kv::kUnsetDouble;
  const OrderCase cases[] = {
      {"receipts, an untimed shipment and a stock-taking",
       "A1",
       {{'R', "A1", "2024/01/05", "", 10, "r1"},
        {'R', "A1", "2024/01/10", "100000", 5, "r2"},
        {'T', "A1", "2024/01/12", "", 20, "t1"},
        {'S', "A1", "2024/01/10", "", 3, "s1"}},
       {"r1", "r2", "s1", "t1"},
       {10, 15, 12, 20},
       20},
      {"a day mixing rows with and without a time",
       "A1",
       {{'R', "A1", "2024/01/10", "100000", 4, "r1"},
        {'S', "A1", "2024/01/10", "", 1, "s-untimed"},
        {'S', "A1", "2024/01/10", "090000", 2, "s0900"}},
       {"s0900", "r1", "s-untimed"},
       {-2, 2, 1},
       1},
      {"an untimed receipt comes before any shipment of its day",
       "A1",
       {{'S', "A1", "2024/01/10", "080000", 1, "s1"}, {'R', "A1", "2024/01/10", "", 5, "r1"}},
       {"r1", "s1"},
       {5, 4},
       4},
      {"rows of other items are left out; spellings of one item are one item",
       "a1",
       {{'R', "B2", "2024/01/01", "", 9, "other"},
        {'R', "a1", "2024/01/02", "", 2, "lower"},
        {'S', "A1", "2024/01/01", "", 1, "upper"}},
       {"upper", "lower"},
       {-1, 1},
       1},
      {"unset quantities count 0; a stock-taking without one sets 0",
       "A1",
       {{'R', "A1", "2024/01/01", "", 6, "r1"},
        {'S', "A1", "2024/01/02", "", unset, "s1"},
        {'T', "A1", "2024/01/03", "", unset, "t1"},
        {'R', "A1", "2024/01/04", "", unset, "r2"}},
       {"r1", "s1", "t1", "r2"},
       {6, 6, 0, 0},
       0},
      {"all items: the balance restarts per item, items in code-unit order",
       "",
       {{'R', "b10", "2024/01/01", "", 7, "b10"},
        {'R', "B2", "2024/01/03", "", 3, "B2-late"},
        {'R', "A1", "2024/01/02", "", 5, "A1"},
        {'S', "B2", "2024/01/01", "", 1, "B2-early"}},
       {"A1", "B2-early", "B2-late", "b10"},
       {5, -1, 2, 7},
       7},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    WarehousingHistoryList receipts;
    SalesDataList sales;
    Load(c.moves, receipts, sales);
    // A wrong figure planted before the build: the balance has to start from 0 and overwrite this,
    // so a build that began at the old stock would end at 1019 instead of 20 in a history that
    // merely added 20.
    list_.Stock.在庫数 = 999;
    ASSERT_TRUE(BuildMovementRows(list_, QString::fromUtf8(c.item), receipts, sales));
    // An ASSERT, since the loop below indexes Rows by the expected length and would run past the
    // end of a shorter result.
    ASSERT_EQ(list_.RowCount(), static_cast<int>(c.order.size()));
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      EXPECT_EQ(list_.Rows[i].ID, QString::fromUtf8(c.order[i])) << i;
      // Exact comparison is fine here: every quantity is a small whole number, which a double adds
      // and subtracts without rounding.
      EXPECT_EQ(list_.Rows[i].在庫数, c.balances[i]) << i;
    }
    EXPECT_EQ(list_.Stock.在庫数, c.lastBalance);
  }
}

// A builder that keeps only some rows gives exactly those rows of the full
// build, in its order and with its balances: the rows left out still count.
TEST_F(MovementRowsTest, BuilderKeepingSomeRowsMatchesTheFullBuild) {
  // Three items, two spellings of A1, a stock-taking and two receipts on one day, stored out of
  // order. For A1 the balance goes 5, then 20 by the stock-taking, then 20 − 2 = 18, with the
  // untimed stock-taking ahead of the shipment timed 09:00.
  const std::vector<Move> moves = {
      {'R', "b10", "2024/01/01", "", 7, "b10-r"},     {'R', "B2", "2024/01/03", "", 3, "B2-late"},
      {'T', "A1", "2024/01/04", "", 20, "A1-t"},      {'R', "a1", "2024/01/02", "", 5, "a1-r"},
      {'S', "B2", "2024/01/01", "", 1, "B2-early"},   {'S', "A1", "2024/01/04", "090000", 2, "A1-s"},
      {'S', "b10", "2024/01/01", "", 4, "b10-s"},     {'R', "B2", "2024/01/03", "", 2, "B2-same-day"},
  };
  WarehousingHistoryList receipts;
  SalesDataList sales;
  Load(moves, receipts, sales);
  ShipmentDispList full;
  ShipmentDispListInit(full);
  ASSERT_TRUE(BuildMovementRows(full, QString(), receipts, sales));
  ASSERT_EQ(full.RowCount(), 8);

  const struct {
    const char* name;
    // A filter asked per row, where nullptr keeps everything. It decides what is listed, not what
    // is counted: "shipments only" still shows 18 for A1-s, although the two rows behind that
    // figure are dropped.
    kv::MovementRowBuilder::Keep keep;
  } cases[] = {
      {"every row", nullptr},
      {"shipments only", [](const MovementRow& r) { return r.Side == 1; }},
      {"one spelling of one item", [](const MovementRow& r) { return r.品番 == QStringLiteral("A1"); }},
      {"a single late row", [](const MovementRow& r) { return r.ID == QStringLiteral("B2-same-day"); }},
      {"no row", [](const MovementRow&) { return false; }},
  };
  for (const auto& c : cases) {
    // Each filter runs with the builder's second argument off and on, and the rows must come out
    // equal both times.
    for (bool share : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (share ? ", texts shared" : ""));
      kv::MovementRowBuilder builder(c.keep, share);
      // Reserves far more than the eight rows, or nothing, to show that the figure is a hint about
      // size and does not limit or pad the result.
      builder.Reserve(share ? 100 : 0);
      for (const WarehousingHistoryRecord& w : receipts.Records()) builder.AddReceiving(w);
      for (const SalesDataRecord& s : sales.Records()) builder.AddShipment(s);
      ShipmentDispList list;
      ShipmentDispListInit(list);
      // Set beforehand so that the check after Finish proves the flag is reset: rows come out
      // oldest first, and a flag left true would make a later reader take them for reversed.
      list.RowsNewestFirst = true;
      std::vector<MovementRow> expected;
      for (const MovementRow& r : full.Rows)
        if (!c.keep || c.keep(r)) expected.push_back(r);
      // Finish returns how many rows the filter left out. "shipments only" keeps 3 of 8 and gives
      // 5; "no row" gives 8.
      EXPECT_EQ(builder.Finish(list), full.RowCount() - static_cast<int>(expected.size()));
      EXPECT_EQ(list.Rows, expected);
      EXPECT_FALSE(list.RowsNewestFirst);
      // The final balance comes from the whole history, so it matches the full build even when the
      // last row, or every row, is left out.
      EXPECT_EQ(list.Stock.在庫数, full.Stock.在庫数);
    }
  }
}

// A take-back tied to its shipment shows its share of the shipment's
// 出庫金額, worked out from the pieces all of the shipment's take-backs
// return, whichever rows a list keeps: 1.5 pieces at 原価 0.3333 (出庫金額
// 0.49995, a half away from zero 0.5) taken back 0.5 three times show
// −0.1667, −0.1666 and −0.1667 (0.5 × p / 1.5 at four decimals: 0.1667,
// 0.3333, 0.5), so the column adds to nothing. A take-back tied to no
// shipment shows its own pieces at 原価.
TEST_F(MovementRowsTest, ATakeBackShowsItsShareOfItsShipmentsAmount) {
  // The shipment all tied take-backs refer to. Its 種別 2 is 出庫, and its ID is what
  // kv::TakeBackRowId builds the ids of the take-backs from.
  SalesDataRecord shipment;
  SalesDataRecordInitGoodsTurn(shipment, QStringLiteral("A1"));
  shipment.ID = QStringLiteral("{S1}");
  shipment.種別 = 2;
  shipment.出庫数 = 1.5;
  shipment.原価 = 0.3333;
  shipment.販売日 = QStringLiteral("2025/03/02");
  std::vector<WarehousingHistoryRecord> receipts;
  const auto takeBack = [&](std::int32_t serial, const char* date, double pieces, bool tied) {
    WarehousingHistoryRecord r;
    WarehousingHistoryRecordInit(r);
    r.品番 = QStringLiteral("A1");
    r.種別 = 1;
    r.通し番号 = serial;
    // The tie lies in the ID alone: a tied row carries an id made from the shipment's ID and the
    // serial number, the other an id that names no shipment. Everything else about the two is
    // filled the same way.
    r.ID = tied ? kv::TakeBackRowId(shipment.ID, serial) : QStringLiteral("{OLD-%1}").arg(serial);
    r.日付 = QString::fromUtf8(date);
    r.入庫数 = pieces;
    r.原価 = 0.3333;
    receipts.push_back(r);
  };
  // Stored in another order than the pieces came back in.
  takeBack(12, "2025/03/05", 0.5, true);
  takeBack(10, "2025/03/03", 0.5, true);
  takeBack(11, "2025/03/04", 0.5, true);
  // The untied one: 1 piece at 0.3333 shows −0.3333 and takes no part in dividing the shipment's
  // amount. It is added last so that pop_back can remove it further down.
  takeBack(13, "2025/03/06", 1, false);
  const std::vector<SalesDataRecord> sales = {shipment};

  // A share is the difference of two rounded running amounts: 0.1667 − 0 for the first, 0.3333 −
  // 0.1667 = 0.1666 for the second, 0.5 − 0.3333 = 0.1667 for the third. Rounding each share by
  // itself would give 0.1667 three times, 0.5001 in all. The second and third case drop earlier
  // take-backs and must still show the same figures.
  const struct {
    const char* what;
    kv::MovementRowBuilder::Keep keep;
    std::vector<const char*> shown;  // 出庫金額 of the take-backs kept, in the list's order
  } cases[] = {
      {"every row", nullptr, {"-0.1667", "-0.1666", "-0.1667", "-0.3333"}},
      {"the last day only", [](const MovementRow& r) { return r.日付 >= QStringLiteral("2025/03/05"); },
       {"-0.1667", "-0.3333"}},
      {"the middle take-back only", [](const MovementRow& r) { return r.通し番号 == 11; }, {"-0.1666"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kv::MovementRowBuilder builder(c.keep);
    // All receipts are handed over in every case, also those the filter drops, because a share
    // depends on the pieces returned before it.
    for (const WarehousingHistoryRecord& w : receipts) builder.AddReceiving(w);
    for (const SalesDataRecord& s : sales) builder.AddShipment(s);
    ShipmentDispList list;
    ShipmentDispListInit(list);
    builder.Finish(list);
    std::vector<QString> shown;
    for (const MovementRow& row : list.Rows)
      if (kv::IsTakeBackRow(row)) shown.push_back(kv::MovementFigureText(kv::MovementColumnFigure(row, 11)));
    EXPECT_EQ(shown, std::vector<QString>(c.shown.begin(), c.shown.end()));
  }
  // Without the old one, the shipment and its take-backs add to nothing.
  receipts.pop_back();
  // The same records through kv::BuildItemMovementRows, which here gets the plain record vectors
  // instead of the two list classes.
  ShipmentDispList list;
  ASSERT_TRUE(kv::BuildItemMovementRows(list, QStringLiteral("A1"), receipts, sales));
  // One shipment and its three tied take-backs.
  ASSERT_EQ(list.RowCount(), 4);
  double total = 0;
  // Rounding after every addition keeps binary residue out of the sum, so 0.5 − 0.1667 − 0.1666 −
  // 0.1667 can be compared with exactly 0.
  for (const MovementRow& row : list.Rows) total = kv::MoneyRounded(total + kv::MovementColumnFigure(row, 11));
  EXPECT_EQ(total, 0);
}

// The totals and the sort read numbers without writing texts; they must
// read what a grid reads from the texts, to the last bit.
TEST(MovementRowTest, GridNumbersAreTheNumbersOfTheGridTexts) {
  // Values at which a rounded text and a direct calculation are likeliest to part: halves at the
  // third decimal such as 1.005, which a double cannot hold exactly, negative zero, the smallest
  // positive double, sizes around 1e12 and far beyond, and the unset mark.
  std::vector<double> values = {0,       -0.0,      0.005,    0.015,     1.005,        2.675,       -0.005,
                                -2.675,  0.125,     1.0 / 3,  -1.0 / 3,  1234567.895,  99999999.995, 1e11 + 0.005,
                                9.99e11, 1.0e12,    -1.5e12,  1e15 + 3,  123456789012.345, 1e300, -1e300,
                                5e-324,  kv::kUnsetDouble,
                                // fractions of value * 100 at the six-decimal edge of the next integer
                                0.029999996, 0.0299999949, 0.02999995, -0.029999996, -0.0299999949,
                                12.3499999951, 12.349999994, -7.0099999996, 99.9999999999};
  // A fixed seed, so a run draws the same values each time and a failure can be repeated.
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> mantissa(-1, 1);
  // The power of ten runs from −3 to 12 with i, which spreads the values from thousandths up to
  // 1e12 instead of crowding them near the top of one range.
  for (int i = 0; i < 4000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, double(i % 16) - 3));
  // Thousandths from −1000 to 999.999, many of them ending in 5 and so on the edge between two
  // cents. The cast comes before the subtraction, since the generator's unsigned result would wrap
  // round below zero.
  for (int i = 0; i < 1000; ++i) values.push_back(double(std::int64_t(rng() % 2000000) - 1000000) / 1000);
  for (double v : values) {
    for (int side : {0, 1}) {
      MovementRow row;
      row.Side = side;
      row.出庫数 = row.入庫数 = row.在庫数 = row.販売価格 = row.手数料 = row.振込金額 = row.出庫経費 = row.粗利 = v;
      // A shipment gets a cost other than v, so its amount is 3.3 × v. On the receipt side cost
      // and quantity are both v, so the product covers very large and very small amounts.
      row.原価 = side ? 3.3 : v;
      // Columns 0 to 27 are the ones that carry text; 28 gives an empty one, as
      // RowsCarryTheirSourceFields checks.
      for (int column = 0; column < 28; ++column) {
        double expected = 0, got = 0;
        QString text;
        MovementRowColumnText(row, column, text);
        const bool hasExpected = kv::ReadGridNumber(text, expected);
        const bool has = kv::MovementGridNumber(row, column, got);
        // Both ways must first agree on whether the cell holds a number at all; got and expected
        // are compared only if it does.
        ASSERT_EQ(has, hasExpected) << v << " column " << column << " side " << side;
        if (has) {
          // Compares the bytes because == takes −0.0 and 0.0 for equal, and a difference of sign
          // would go unseen.
          ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
              << std::setprecision(17) << v << " column " << column << ": " << got << " vs " << expected;
        }
      }
    }
  }
}

TEST_F(MovementRowsTest, RowsCarryTheirSourceFields) {
  // Here the tables are filled by column name instead of through Load, to reach fields a Move does
  // not have. One row on each side is enough.
  TSLtabCL in, out;
  // Some source columns land in a field of another name: 入庫先 becomes 仕入先, and 出庫情報 of the other
  // table becomes 出庫先詳細. 入庫履歴.原価 is read under its table-qualified name.
  const char* inCols[][2] = {{"ID", "{R}"},           {"品番", "A1"},         {"入庫先", "問屋"},
                             {"入庫数", "2"},         {"日付", "2024/01/01"}, {"種別", "5"},
                             {"入庫履歴.原価", "10"}, {"担当者", "佐藤"},     {"通し番号", "3"}};
  const char* outCols[][2] = {{"ID", "{S}"},    {"品番", "A1"},       {"販売日", "2024/01/02"},
                              {"出庫数", "1"},  {"出庫情報", "詳細"}, {"出庫先", "客"},
                              {"住所", "東京"}, {"種別", "3"},        {"原価", "12"},
                              {"追加２", "e2"}, {"振込金額", "90"}};
  int c = 0;
  for (const auto& col : inCols) {
    in.SetColumnName(++c, QString::fromUtf8(col[0]));
    in.SetCellW(1, c, QString::fromUtf8(col[1]));
  }
  c = 0;
  for (const auto& col : outCols) {
    out.SetColumnName(++c, QString::fromUtf8(col[0]));
    out.SetCellW(1, c, QString::fromUtf8(col[1]));
  }
  WarehousingHistoryList receipts;
  SalesDataList sales;
  receipts.ReadRows(in);
  sales.ReadRows(out);
  ASSERT_TRUE(BuildMovementRows(list_, QStringLiteral("A1"), receipts, sales));
  ASSERT_EQ(list_.RowCount(), 2);

  // The receipt is row 0 because its date is a day earlier than the shipment's.
  const MovementRow& r = list_.Rows[0];
  EXPECT_EQ(r.Side, 0);
  EXPECT_EQ(r.種別, 5);
  EXPECT_EQ(r.仕入先, QStringLiteral("問屋"));
  EXPECT_EQ(r.担当者, QStringLiteral("佐藤"));
  EXPECT_EQ(r.通し番号, 3);
  // The quantity of the other side stays unset rather than 0, so a reader can tell "no such
  // figure" from a movement of nothing. The shipment's 入庫数 is checked for the same below.
  EXPECT_TRUE(kv::IsUnsetDouble(r.出庫数));
  const MovementRow& s = list_.Rows[1];
  EXPECT_EQ(s.Side, 1);
  EXPECT_EQ(s.種別, 3);
  EXPECT_EQ(s.日付, QStringLiteral("2024/01/02"));
  EXPECT_EQ(s.出庫先詳細, QStringLiteral("詳細"));
  EXPECT_EQ(s.住所, QStringLiteral("東京"));
  EXPECT_EQ(s.振込金額, 90);
  EXPECT_EQ(s.原価, 12);
  EXPECT_TRUE(kv::IsUnsetDouble(s.入庫数));
  EXPECT_TRUE(s.仕入先.isEmpty());

  // The column texts of both sides.
  const struct {
    // Expected cell per row and column. Column 10 is the receipt amount, 2 × 10 = 20, and 11 the
    // shipment amount, 1 × 12 = 12; 16 and 17 hold the date of a receipt and of a shipment. The
    // cell that belongs to the other side is empty. Columns 28 and −1 are out of range and also
    // give an empty text.
    const MovementRow* row;
    int column;
    const char* text;
  } texts[] = {
      {&r, 0, "3"},           {&r, 1, "合成"}, {&r, 7, "2"},    {&r, 10, "20"}, {&r, 11, ""},
      {&r, 16, "2024/01/01"}, {&r, 17, ""},    {&s, 1, "返品"}, {&s, 10, ""},   {&s, 11, "12"},
      {&s, 17, "2024/01/02"}, {&s, 27, "e2"},  {&s, 28, ""},    {&s, -1, ""}};
  for (const auto& t : texts) {
    // Old content in the buffer shows that an empty cell really clears it. The call returns true
    // for out-of-range columns as well, so its result does not tell whether the column exists.
    QString text = QStringLiteral("old");
    EXPECT_TRUE(MovementRowColumnText(*t.row, t.column, text));
    EXPECT_EQ(text, QString::fromUtf8(t.text)) << t.column;
  }
}

// The amount is multiplied out when the text is made: 123.45 × 10 = 1234.5, written with a
// thousands separator and without trailing zeros.
TEST(MovementRowTest, ColumnTextOfAmountsAndUnsetValues) {
  MovementRow row;
  row.Side = 1;
  row.原価 = 123.45;
  row.出庫数 = 10;
  // Beyond the nine kind names, whose indexes run from 0 to 8, so column 1 has to fall back to 不明
  // instead of reading past the list.
  row.種別 = 12;
  QString text;
  MovementRowColumnText(row, 11, text);
  EXPECT_EQ(text, QStringLiteral("1,234.5"));
  MovementRowColumnText(row, 6, text);
  EXPECT_EQ(text, QStringLiteral("10"));
  MovementRowColumnText(row, 0, text);
  EXPECT_EQ(text, QString());
  MovementRowColumnText(row, 1, text);
  EXPECT_EQ(text, QStringLiteral("不明"));  // no such kind
  // An unset cost counts as 0 in the amount of column 11, which then shows "0", while column 9
  // stays empty.
  row.原価 = kv::kUnsetDouble;
  MovementRowColumnText(row, 11, text);
  EXPECT_EQ(text, QStringLiteral("0"));
  MovementRowColumnText(row, 9, text);
  EXPECT_EQ(text, QString());
}

TEST(MovementRowTest, KeysAndKinds) {
  MovementRow row;
  EXPECT_EQ(row.Side, 0);
  EXPECT_EQ(row.種別, 0);
  // A default-constructed row already points at the kind names, so its texts can be made without
  // any setup. The ASSERT guards the dereferences that follow.
  ASSERT_NE(row.KindNames, nullptr);
  const char* names[] = {"入庫", "取戻", "出庫", "返品", "棚卸", "合成", "分解", "部品", "還元"};
  ASSERT_EQ(row.KindNames->size(), 9u);
  // The position in the list is the 種別 number stored in the records, so inserting or reordering
  // names would change the meaning of existing rows.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(row.KindNames->at(k), QString::fromUtf8(names[k]));

  MovementRowInitKey(row, QStringLiteral("{K}"));
  MovementRow other;
  other.ID = QStringLiteral("{K}");
  EXPECT_TRUE(MovementRowSameId(row, other));
  // MovementRowInitKey fills the ID but no 品番, and a row has its keys only when both are there.
  EXPECT_FALSE(MovementRowHasKeys(row));
  row.品番 = QStringLiteral("A");
  EXPECT_TRUE(MovementRowHasKeys(row));
  EXPECT_TRUE(MovementRowClearKeys(row));
  EXPECT_TRUE(row.ID.isEmpty());
  EXPECT_TRUE(row.品番.isEmpty());

  row.日付 = QStringLiteral("2024/02/29");
  int y = 0, m = 0, d = 0;
  ASSERT_TRUE(MovementRowDateParts(row, y, m, d));
  // Packs the parts into one number, 2024 × 10000 + 2 × 100 + 29 = 20240229, so a swapped month
  // and day would fail as well.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
  row.日付.clear();
  EXPECT_FALSE(MovementRowDateParts(row, y, m, d));
}

// Sorting functions such as std::sort need a strict order, and the rule for untimed rows could
// easily break one. The loops check on every combination of six rows that no row precedes itself,
// that no two precede each other and that the order carries over from pair to pair.
TEST(MovementRowTest, LaterAndBeforeAreOneStrictOrder) {
  const auto make = [](int side, const char* item, const char* date, const char* time) {
    MovementRow r;
    r.Side = side;
    r.品番 = QString::fromUtf8(item);
    r.日付 = QString::fromUtf8(date);
    r.時刻 = QString::fromUtf8(time);
    return r;
  };
  // Chosen so that the rules meet on one day: item A sorts as index 4 (the day before), 0, 2, 1,
  // 3. The untimed receipt leads, the two timed rows go by time, and the untimed shipment ends the
  // day.
  const std::vector<MovementRow> rows = {
      make(0, "A", "2024/01/10", ""),       make(0, "A", "2024/01/10", "100000"),
      make(1, "A", "2024/01/10", "090000"), make(1, "A", "2024/01/10", ""),
      make(1, "A", "2024/01/09", ""),       make(0, "B", "2024/01/01", "")};
  for (const MovementRow& a : rows) {
    EXPECT_FALSE(MovementRowSortsBefore(a, a));
    for (const MovementRow& b : rows) {
      EXPECT_EQ(MovementRowIsLater(a, b), MovementRowSortsBefore(b, a));
      if (MovementRowSortsBefore(a, b)) {
        EXPECT_FALSE(MovementRowSortsBefore(b, a));
      }
      for (const MovementRow& c : rows) {
        if (MovementRowSortsBefore(a, b) && MovementRowSortsBefore(b, c)) {
          EXPECT_TRUE(MovementRowSortsBefore(a, c));
        }
      }
    }
  }
  // Both timed: by time, even a shipment before a receipt.
  EXPECT_TRUE(MovementRowSortsBefore(rows[2], rows[1]));
  // Either untimed: the receipt first.
  EXPECT_TRUE(MovementRowSortsBefore(rows[0], rows[2]));
  // The receipt timed 10:00 against the shipment without a time.
  EXPECT_TRUE(MovementRowSortsBefore(rows[1], rows[3]));
}

TEST_F(MovementRowsTest, MissingItemAndEmptyHistories) {
  WarehousingHistoryList receipts;
  SalesDataList sales;
  Load({{'R', "A1", "2024/01/01", "", 3, "r1"}}, receipts, sales);
  ASSERT_TRUE(BuildMovementRows(list_, QStringLiteral("A1"), receipts, sales));
  ASSERT_EQ(list_.RowCount(), 1);

  // An item that GlobalStockList does not know makes the build fail. The old rows stay, but Stock
  // is emptied, so after a false result the two no longer belong together.
  EXPECT_FALSE(BuildMovementRows(list_, QStringLiteral("NOPE"), receipts, sales));
  EXPECT_EQ(list_.RowCount(), 1);  // rows as they were
  EXPECT_FALSE(StockRecordHasGoodsTurn(list_.Stock));

  list_.Stock.在庫数 = 5;
  // B2 is registered but has no movement in the histories. That is a success with no rows and a
  // balance of 0, not the 5 planted above and not unset.
  ASSERT_TRUE(BuildMovementRows(list_, QStringLiteral("B2"), receipts, sales));
  EXPECT_EQ(list_.RowCount(), 0);
  EXPECT_EQ(list_.Stock.在庫数, 0);
  EXPECT_EQ(list_.Stock.品番, QStringLiteral("B2"));
}

// A window showing one item after another builds each history through
// kv::ItemHistoryRows: whether it builds the rows, takes them again or takes
// them back from aside, the list ends as a fresh build leaves it (the rows
// kept in the order a fill left them).
TEST_F(MovementRowsTest, HistoryRowsShownAgainAreThoseOfAFreshBuild) {
  // Wraps the moves as the shared records kv::ItemHistoryRows takes. Every call makes a new
  // object, so even equal contents arrive under a different pointer.
  const auto records = [](const std::vector<Move>& moves) {
    WarehousingHistoryList receipts;
    SalesDataList sales;
    Load(moves, receipts, sales);
    auto r = std::make_shared<kv::ItemMovementRecords>();
    r->receipts = receipts.Records();
    r->sales = sales.Records();
    return r;
  };
  // A long history (enough rows to wait aside) and a short one.
  std::vector<Move> longMoves;
  // Owns the id texts, because a Move keeps only the pointer. All strings are in place before the
  // next loop takes any c_str(): growing the vector would move them, and short ones hold their
  // characters inside the string object.
  std::vector<std::string> ids;
  for (int i = 0; i < 700; ++i) ids.push_back(std::string("m").append(std::to_string(i)));
  for (int i = 0; i < 700; ++i)
    longMoves.push_back({i % 3 == 0 ? 'S' : (i % 50 == 0 ? 'T' : 'R'), "A1", i < 350 ? "2024/01/01" : "2024/01/02",
                         "", static_cast<double>(i % 7), ids[static_cast<std::size_t>(i)].c_str()});
  std::shared_ptr<const kv::ItemMovementRecords> longRows = records(longMoves);
  const std::shared_ptr<const kv::ItemMovementRecords> shortRows =
      records({{'R', "B2", "2024/01/01", "", 4, "s1"}, {'S', "B2", "2024/01/02", "", 1, "s2"}});
  // Builds the same history from scratch and compares rows and Stock with list_. listed picks the
  // builder: BuildMovementRows needs the item in GlobalStockList, kv::BuildItemMovementRows also
  // works for one outside it.
  const auto expectFresh = [&](const char* step, const QString& goodsTurn, bool listed,
                               const kv::ItemMovementRecords& from) {
    SCOPED_TRACE(step);
    ShipmentDispList fresh;
    ShipmentDispListInit(fresh);
    WarehousingHistoryList receipts;
    SalesDataList sales;
    receipts.SetRecords(from.receipts);
    sales.SetRecords(from.sales);
    ASSERT_TRUE(listed ? BuildMovementRows(fresh, goodsTurn, receipts, sales)
                       : kv::BuildItemMovementRows(fresh, goodsTurn, receipts, sales));
    // A fresh build runs oldest first, so it is turned round when list_ says its rows are the
    // other way.
    if (list_.RowsNewestFirst) std::reverse(fresh.Rows.begin(), fresh.Rows.end());
    EXPECT_TRUE(list_.Rows == fresh.Rows);
    EXPECT_TRUE(list_.Stock == fresh.Stock);
  };
  kv::ItemHistoryRows history;
  const QString a1 = QStringLiteral("A1"), b2 = QStringLiteral("B2"), outside = QStringLiteral("X9");
  // The item as the list holds it, as a window looks it up before.
  const auto listed = [](const QString& goodsTurn) { return GlobalStockList.FindItem(goodsTurn); };
  ASSERT_TRUE(history.Build(list_, a1, listed(a1), longRows));
  expectFresh("built", a1, true, *longRows);
  // A fill showing the newest first turns the rows round.
  std::reverse(list_.Rows.begin(), list_.Rows.end());
  // Rows and flag have to change together, as the flag is the one sign of which way the rows run.
  list_.RowsNewestFirst = true;
  // Changes the listed item between two builds with the same records; the Stock of list_ must
  // still equal that of a build made now.
  GlobalStockList.FindItem(a1)->在庫数 = 99;  // read again meanwhile
  ASSERT_TRUE(history.Build(list_, a1, listed(a1), longRows));
  expectFresh("the same rows again", a1, true, *longRows);

  ASSERT_TRUE(history.Build(list_, b2, listed(b2), shortRows));
  EXPECT_FALSE(list_.RowsNewestFirst);
  expectFresh("another item", b2, true, *shortRows);
  ASSERT_TRUE(history.Build(list_, a1, listed(a1), longRows));
  // The rows come back in the turned order they were left in, and the flag has to come back with
  // them.
  EXPECT_TRUE(list_.RowsNewestFirst);
  expectFresh("back from aside", a1, true, *longRows);
  // No listed record exists for X9, so nullptr is passed and the comparison uses the builder that
  // does not look the item up.
  ASSERT_TRUE(history.Build(list_, outside, nullptr, shortRows));
  expectFresh("an item outside the list", outside, false, *shortRows);

  // After a write the item's kept rows are new ones: built again.
  longMoves.push_back({'S', "A1", "2024/01/03", "", 2, "added"});
  // The same item under a new records pointer and with one shipment more. Taking the earlier rows
  // again would miss the added one.
  longRows = records(longMoves);
  ASSERT_TRUE(history.Build(list_, a1, listed(a1), longRows));
  expectFresh("new kept rows", a1, true, *longRows);
  // Rows built into the list some other way are not taken for its own.
  ASSERT_TRUE(kv::BuildItemMovementRows(list_, b2, shortRows->receipts, shortRows->sales));
  // list_ now holds the rows of B2, put there without history knowing. It must notice that these
  // are not the rows it left and fill in those of A1.
  ASSERT_TRUE(history.Build(list_, a1, listed(a1), longRows));
  expectFresh("after another build", a1, true, *longRows);

  const std::size_t rows = list_.Rows.size();
  // An empty item or null records are refused before anything is touched, so the list keeps
  // showing what it showed.
  EXPECT_FALSE(history.Build(list_, QString(), nullptr, shortRows));
  EXPECT_FALSE(history.Build(list_, a1, listed(a1), nullptr));
  EXPECT_EQ(list_.Rows.size(), rows);  // as they were
}

TEST_F(MovementRowsTest, RowAccess) {
  WarehousingHistoryList receipts;
  SalesDataList sales;
  Load({{'R', "A1", "2024/01/01", "", 1, "a"},
        {'R', "A1", "2024/01/02", "", 1, "b"},
        {'R', "A1", "2024/01/03", "", 1, "c"}},
       receipts, sales);
  ASSERT_TRUE(BuildMovementRows(list_, QStringLiteral("A1"), receipts, sales));

  MovementRow out;
  // Row indexes count from 0, so 1 is the second of the three rows.
  ASSERT_TRUE(list_.GetRowByIndex(1, out));
  EXPECT_EQ(out.ID, QStringLiteral("b"));
  EXPECT_FALSE(list_.GetRowByIndex(3, out));
  // A failed read also clears the keys of the output row, which still held "b", so a caller that
  // overlooks the result does not go on with the earlier row.
  EXPECT_FALSE(MovementRowHasKeys(out));
  ASSERT_TRUE(list_.GetLastRow(out));
  EXPECT_EQ(out.ID, QStringLiteral("c"));

  // RemoveRow returns the index of the row that now stands in the removed one's place, here "c" at
  // 1.
  EXPECT_EQ(list_.RemoveRow(1), 1);  // "c" moved up
  EXPECT_EQ(list_.Rows[1].ID, QStringLiteral("c"));
  // −1 has two meanings: the last row was removed and nothing follows it, or the index was out of
  // range and nothing was removed. The count of 1 below shows that this call removed a row and the
  // next two did not.
  EXPECT_EQ(list_.RemoveRow(1), -1);  // the last one
  EXPECT_EQ(list_.RemoveRow(5), -1);
  EXPECT_EQ(list_.RemoveRow(-1), -1);
  EXPECT_EQ(list_.RowCount(), 1);
  EXPECT_EQ(list_.RemoveRow(0), -1);
  EXPECT_FALSE(list_.GetLastRow(out));
  EXPECT_FALSE(MovementRowHasKeys(out));
}

TEST(ShipmentDispListTest, InitCopyAndSmallRecords) {
  ShipmentDispList list;
  list.Columns.resize(4);
  list.Rows.resize(2);
  // Both parts of the sort key are filled here, so that the check after ShipmentDispListInit
  // covers the reset of the key as a whole.
  list.SortColumn.direction = 1;
  list.SortColumn.columnName = QStringLiteral("販売日");
  list.Stock.品番 = QStringLiteral("X");
  list.Stock.在庫数 = 3;
  ShipmentDispListInit(list);
  EXPECT_TRUE(list.Columns.empty());
  EXPECT_TRUE(list.Rows.empty());
  EXPECT_FALSE(SortKeyIsSet(list.SortColumn));
  EXPECT_FALSE(StockRecordHasGoodsTurn(list.Stock));
  EXPECT_TRUE(kv::IsUnsetDouble(list.Stock.在庫数));

  // The target starts longer than the source, 7 against 3, so a copy that only overwrote the front
  // would leave four entries behind and fail the comparison.
  std::vector<ItemDef> target(7);
  std::vector<ItemDef> defs(ShipmentListItemDefaults.begin(), ShipmentListItemDefaults.begin() + 3);
  EXPECT_TRUE(CopyItemDefs(defs, target));
  EXPECT_EQ(target, defs);

  MailRequest mail;
  mail.subject = QStringLiteral("s");
  // Index 5 stands for the array of extra texts, which the init has to clear along with the named
  // fields.
  mail.other[5] = QStringLiteral("o");
  MailRequestInit(mail);
  EXPECT_TRUE(mail.subject.isEmpty());
  EXPECT_TRUE(mail.other[5].isEmpty());

  ShipmentDispItem item;
  ShipmentDispItemInit(item, QStringLiteral("販売日"), QStringLiteral("日"), 1, 4, 80);
  EXPECT_EQ(item, (ShipmentDispItem{QStringLiteral("販売日"), QStringLiteral("日"), 1, 4, 80}));
}

}  // namespace
