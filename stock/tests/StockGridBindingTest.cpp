// The main stock grid as a view of a stock list, off-screen: what the grid
// shows (texts, totals, colours, pictures, header marks) and what its clicks
// store.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <map>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "../../controls/tests/GridTestUtil.h"
#include "ClsStockDataList.h"
#include "GoodsPictureFiles.h"
#include "GoodsThumbnails.h"
#include "Kvsetsdef.h"
#include "MessageRoutines.h"
#include "PixelTest.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "SortSettings.h"
#include "SqlQuote.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

const char* const kShownKeys[] = {"棚卸", "品番", "商品名", "在庫数", "振込金額", "粗利", "出庫金額", "利益率(%)", "写真１"};

class StockGridTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("TESTPRJ");
    CurrentProject.Dir = ProjectDir();
    LoadStockListItems(true);
    for (ItemDef& item : StockListItems) {
      item.shown = false;
      for (const char* key : kShownKeys)
        if (item.key == U(key)) item.shown = true;
    }
    const int columns = NormalizeStockListItems();
    grid_.SetFixedRows(2);
    grid_.SetFixedCols(1);
    grid_.SetColCount(columns);
    grid_.SetRowCount(3);
    grid_.SetOptions(grid_.Options() | goRowSelect);
    grid_.SetDefaultRowHeight(20);
    grid_.resize(1000, 300);
    grid_.show();
    BindStockGrid(view_, &grid_);
    view_.SetHeaderCaptions();
  }
  void TearDown() override {
    kv::SetGoodsPictureFileHooks({});
    kv::SetGoodsThumbnailHooks({});
    ProjectRecordInit(CurrentProject);
    kvtest::ProjectDbTest::TearDown();
  }

  static int Col(const char* key) {
    for (const ItemDef& item : StockListItems)
      if (item.key == U(key)) return item.gridColumn;
    return -1;
  }

  // Loads the records as the main window does after a search.
  void Show(const std::vector<StockRecord>& records) {
    list_.ClearItems();
    grid_.SetRowCount(grid_.FixedRows() + int(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
      StockRecord r = records[i];
      r.loadOrder = int(i) + 1;
      list_.SetItem(r);
      view_.SetRowGoodsTurn(grid_.FixedRows() + int(i), r.品番);
    }
  }

  static StockRecord Item(const char* goodsTurn) {
    StockRecord r;
    r.品番 = U(goodsTurn);
    return r;
  }

  // The texts of one column in the data rows, top to bottom.
  std::vector<QString> ColumnTexts(int col) {
    std::vector<QString> texts;
    for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r) texts.push_back(grid_.GetDispStr(r, col));
    return texts;
  }

  void ClickCell(int col, int row) { gridtest::Click(grid_, gridtest::CellCentre(grid_, col, row)); }

  XyxGrid grid_;
  ClsStockDataList list_;
  StockGridBinding view_{list_};
};

TEST_F(StockGridTest, HeaderClicksCycleTheMarkAndSaveTheSort) {
  const int col = Col("在庫数");
  const struct {
    const char* caption;
    int direction;
  } steps[] = {{"▽在庫数", 1}, {"△在庫数", -1}, {"在庫数", 0}, {"▽在庫数", 1}};
  for (const auto& step : steps) {
    ClickCell(col, 0);
    EXPECT_EQ(grid_.GetStr(0, col), U(step.caption));
    SortKey saved;
    LoadStockGridSortColumn(CurrentProject.Symbol, saved);
    EXPECT_EQ(saved.direction, step.direction);
    EXPECT_EQ(saved.columnName, step.direction ? U("在庫数") : QString());
  }
}

TEST_F(StockGridTest, HeaderOfAComputedColumnIsRefusedWithItsName) {
  ClickCell(Col("在庫数"), 0);
  std::vector<QString> shown;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    shown.push_back(r.text);
    return 0;
  });
  ClickCell(Col("出庫金額"), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], U("在庫一覧項目[出庫金額]での並び替えはサポートしていません"));
  SortKey saved;
  LoadStockGridSortColumn(CurrentProject.Symbol, saved);
  EXPECT_EQ(saved.columnName, U("在庫数"));
  EXPECT_EQ(grid_.GetStr(0, Col("出庫金額")), U("出庫金額"));
  EXPECT_EQ(grid_.GetStr(0, Col("在庫数")), U("▽在庫数"));
}

TEST_F(StockGridTest, SavedSortOrdersNumbersTextsAndLoadOrder) {
  const double unset = kv::kUnsetDouble;
  std::vector<StockRecord> records;
  const struct {
    const char* goodsTurn;
    const char* name;
    double stock;
  } rows[] = {{"A1", "b", 1200}, {"A2", "c", unset}, {"A3", "a", 900}, {"A4", "b", -50}};
  for (const auto& row : rows) {
    StockRecord r = Item(row.goodsTurn);
    r.商品名 = U(row.name);
    r.在庫数 = row.stock;
    records.push_back(r);
  }
  const struct {
    const char* column;
    int direction;
    std::vector<QString> order;
  } cases[] = {
      {"在庫数", 1, {"A2", "A4", "A3", "A1"}},   // missing first, 900 before 1,200
      {"在庫数", -1, {"A1", "A3", "A4", "A2"}},  // missing last
      // Equal names keep their previous order (A1 before A4).
      {"商品名", 1, {"A3", "A1", "A4", "A2"}},
      {"通し番号", 1, {"A1", "A2", "A3", "A4"}},  // hidden column: the load order
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.direction));
    Show(records);
    SaveStockGridSortColumn(CurrentProject.Symbol, SortKey{c.direction, U(c.column), 0});
    ASSERT_TRUE(view_.ApplySavedSort(grid_.FixedRows(), grid_.RowCount() - 1));
    EXPECT_EQ(ColumnTexts(Col("品番")), c.order);
  }
}

TEST_F(StockGridTest, TotalsRowAddsTheShownNumbers) {
  const double unset = kv::kUnsetDouble;
  const struct {
    double stock, profit, transfer;
  } rows[] = {{1200, 100, 1000}, {unset, 50, 0}, {-50, unset, unset}};
  std::vector<StockRecord> records;
  int n = 0;
  for (const auto& row : rows) {
    StockRecord r = Item(std::string("B").append(std::to_string(++n)).c_str());
    r.在庫数 = row.stock;
    r.粗利 = row.profit;
    r.振込金額 = row.transfer;
    records.push_back(r);
  }
  Show(records);
  kv::test::Render(grid_);
  EXPECT_EQ(grid_.GetStr(1, Col("在庫数")), U("1,150"));
  EXPECT_EQ(grid_.GetStr(1, Col("粗利")), U("150"));
  EXPECT_EQ(grid_.GetStr(1, Col("利益率(%)")), U("15.0"));
  EXPECT_EQ(grid_.GetStr(1, Col("品番")), QString());

  // A changed item shows in the totals at the next paint.
  StockRecord changed = records[0];
  changed.在庫数 = 200;
  changed.振込金額 = unset;
  list_.SetItem(changed);
  kv::test::Render(grid_);
  EXPECT_EQ(grid_.GetStr(1, Col("在庫数")), U("150"));
  EXPECT_EQ(grid_.GetStr(1, Col("利益率(%)")), QString()) << "no transfer amount left";
}

// The totals row is the sum of the figures its rows show, as the
// summaries' totals rows are: figures below a cent that each row shows as 0
// add nothing (seven stock values of 1,800.5156 in all show 1,800.49, what
// the user adds up from the texts, not 1,800.51). A cost shown times
// 仕入個数 is the one exact product (0.3333 × 1.5 shows 0.5 as 在庫金額 does).
// The totals follow the options that multiply the costs by 仕入個数 at the
// next paint, as the rows do.
TEST_F(StockGridTest, TotalsRowAddsTheShownFiguresAndFollowsTheShownOptions) {
  for (ItemDef& item : StockListItems)
    if (item.key == U("在庫金額") || item.key == U("仕入") || item.key == U("仕入個数")) item.shown = true;
  grid_.SetColCount(NormalizeStockListItems());
  view_.SetHeaderCaptions();
  // 原価 × 在庫数: 1,000 + 799.9999 + 0.0035 × 2 + 0.0034 + 0.0016 + 0.0037 +
  // 0.3333 × 1.5 (0.5), shown 1,000 + 799.99 + 0 + 0 + 0 + 0 + 0.5.
  const struct {
    double cost, stock, purchase, received;
  } rows[] = {{100, 10, 50, 10},      {799.9999, 1, 0.0035, 3}, {0.0035, 2, 0.5, 1}, {0.0034, 1, 0, 0},
              {0.0016, 1, 0, 0},      {0.0037, 1, 1, 1},        {0.3333, 1.5, 0.3333, 1.5}};
  std::vector<StockRecord> records;
  for (const auto& row : rows) {
    StockRecord r = Item(std::string("D").append(std::to_string(records.size() + 1)).c_str());
    r.原価 = row.cost;
    r.在庫数 = row.stock;
    r.仕入 = row.purchase;
    r.receivedTotal = row.received;
    records.push_back(r);
  }
  Show(records);
  const bool wasMultiplied = ProjectSettings.STOCKINGFEESTOCKINGNUM;
  ProjectSettings.STOCKINGFEESTOCKINGNUM = false;
  for (const int col : {Col("在庫金額"), Col("仕入"), Col("仕入個数")}) grid_.SetColWidths(col, 150);
  kv::test::Render(grid_);
  EXPECT_EQ(ColumnTexts(Col("在庫金額")),
            (std::vector<QString>{U("1,000"), U("799.99"), U("0"), U("0"), U("0"), U("0"), U("0.5")}));
  EXPECT_EQ(grid_.GetStr(1, Col("在庫金額")), U("1,800.49"));
  // 50 + 0 + 0.5 + 0 + 0 + 1 + 0.33.
  EXPECT_EQ(grid_.GetStr(1, Col("仕入")), U("51.83"));
  EXPECT_EQ(grid_.GetStr(1, Col("仕入個数")), U("16.5"));

  // 仕入 × 仕入個数: 500 + 0.0105 + 0.5 + 0 + 0 + 1 + 0.3333 × 1.5, shown
  // 500 + 0.01 + 0.5 + 0 + 0 + 1 + 0.5.
  ProjectSettings.STOCKINGFEESTOCKINGNUM = true;
  kv::test::Render(grid_);
  EXPECT_EQ(ColumnTexts(Col("仕入")),
            (std::vector<QString>{U("500"), U("0.01"), U("0.5"), U("0"), U("0"), U("1"), U("0.5")}));
  EXPECT_EQ(grid_.GetStr(1, Col("仕入")), U("502.01"));
  ProjectSettings.STOCKINGFEESTOCKINGNUM = wasMultiplied;
}

// The totals row's 利益率(%) is 100 × its 粗利 over its 振込金額, both as the
// totals row shows them, so that dividing the two shown totals gives it. It
// is blank when no row has a 粗利 (a 振込金額 alone is no ratio of 0.0) and
// when the shown 振込金額 adds up to 0.
TEST_F(StockGridTest, TotalsProfitRateDividesTheShownTotals) {
  const double unset = kv::kUnsetDouble;
  struct Row {
    double transfer, profit;
  };
  const struct {
    const char* what;
    std::vector<Row> rows;
    const char *transfer, *profit, *rate;
  } cases[] = {
      // 1.009 / 10.009 would be 10.1.
      {"a cent's fraction in both", {{0.009, 0.009}, {10, 1}}, "10", "1", "10.0"},
      {"no row has a 粗利", {{1000, unset}, {500, unset}}, "1,500", "0", ""},
      {"a 粗利 in one row", {{1000, unset}, {500, 50}}, "1,500", "50", "3.3"},
      {"nothing paid as shown", {{0.004, 5}, {unset, 3}}, "0", "8", ""},
      {"a loss", {{300, -100.005}, {0.5, 0}}, "300.5", "-100", "-33.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<StockRecord> records;
    for (const Row& row : c.rows) {
      StockRecord r = Item(std::string("P").append(std::to_string(records.size() + 1)).c_str());
      r.振込金額 = row.transfer;
      r.粗利 = row.profit;
      records.push_back(r);
    }
    Show(records);
    kv::test::Render(grid_);
    EXPECT_EQ(grid_.GetStr(1, Col("振込金額")), U(c.transfer));
    EXPECT_EQ(grid_.GetStr(1, Col("粗利")), U(c.profit));
    EXPECT_EQ(grid_.GetStr(1, Col("利益率(%)")), U(c.rate));
  }
}

// Amounts show the decimals they hold, and the totals row is their decimal
// sum: 1,098,898,901.1 is no 1,098,898,901.09 (its binary form times 100
// lies below the decimal), and the binary sum of the three costs lies a
// hair below .79.
TEST_F(StockGridTest, AmountsAndTheirTotalsShowTheirDecimals) {
  for (ItemDef& item : StockListItems)
    if (item.key == U("原価") || item.key == U("在庫金額")) item.shown = true;
  grid_.SetColCount(NormalizeStockListItems());
  view_.SetHeaderCaptions();
  const double costs[] = {1098898901.1, 6360649691473.76, 1468073610143.93};
  std::vector<StockRecord> records;
  for (const double cost : costs) {
    StockRecord r = Item(std::string("C").append(std::to_string(records.size() + 1)).c_str());
    r.原価 = cost;
    r.在庫数 = 1;
    records.push_back(r);
  }
  Show(records);
  for (const char* key : {"原価", "在庫金額"}) grid_.SetColWidths(Col(key), 250);
  auto drawn = gridtest::DrawnTexts(grid_);
  for (const char* key : {"原価", "在庫金額"}) {
    SCOPED_TRACE(key);
    const int col = Col(key);
    EXPECT_EQ(drawn[std::make_pair(col, 2)], U("1,098,898,901.1"));
    EXPECT_EQ(drawn[std::make_pair(col, 3)], U("6,360,649,691,473.76"));
    EXPECT_EQ(drawn[std::make_pair(col, 1)], U("7,829,822,200,518.79"));
  }
}

TEST_F(StockGridTest, StatusColumnColourFollowsStockAndOrderPoint) {
  ColorSettings.COLOR_NECESSARYCOLOR = 0x0000FF;
  ColorSettings.COLOR_UNNECESSARYCOLOR = 0xFF0000;
  ColorSettings.COLOR_MINUSREMAINCOLOR = 0x00FF00;
  ColorSettings.COLOR_SHIPMENTALLCOLOR = 0x808080;
  ColorSettings.COLOR_SHIPMENTCOLOR = 0x00FFFF;
  ColorSettings.COLOR_SHIPMENTNONECOLOR = 0xFF00FF;
  const double unset = kv::kUnsetDouble;
  const struct {
    bool useOrderPoint;
    double stock, orderPoint;
    int shipped;
    TColor colour;
  } cases[] = {
      {true, 5, 5, 0, 0x0000FF},      {true, 6, 5, 0, 0xFF0000},
      {true, -3, unset, 0, 0x00FF00},  // no order point: the stock colours
      {false, 0, 5, 0, 0x808080},      {false, 4, 5, 2, 0x00FFFF},
      {false, 4, 5, kv::kUnsetInt, 0xFF00FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    ColorSettings.COLOR_USEOPCOLOR = c.useOrderPoint;
    StockRecord r = Item("C1");
    r.在庫数 = c.stock;
    r.発注点 = c.orderPoint;
    r.出庫数 = c.shipped;
    Show({r});
    grid_.SetRow(1);  // keep the data row unselected
    const QImage image = kv::test::Render(grid_);
    const TRect cell = grid_.CellRect(0, 2);
    EXPECT_TRUE(kv::test::PixelIs(image, cell.Left + 3, cell.Top + 5, kv::toQColor(c.colour)));
  }
}

TEST_F(StockGridTest, RowOperationsWorkOnDataRowsOnly) {
  Show({Item("D1"), Item("D2"), Item("D3")});
  StockRecord record;
  EXPECT_FALSE(view_.GetRecordAtRow(1, record)) << "the totals row shows no item";
  ASSERT_TRUE(view_.GetRecordAtRow(3, record));
  EXPECT_EQ(record.品番, U("D2"));

  grid_.SetRow(2);
  EXPECT_EQ(view_.MoveSelection(-1), U("D1")) << "stays on the first data row";
  EXPECT_EQ(view_.MoveSelection(2), U("D3"));
  EXPECT_EQ(view_.MoveSelection(1), U("D3")) << "stays on the last row";

  list_.SetItem(Item("D9"));
  EXPECT_FALSE(view_.SelectGoodsTurn(U("D9"))) << "loaded but in no row";
  EXPECT_EQ(grid_.Row(), 4);
  EXPECT_EQ(view_.FindRowOfGoodsTurn(U("D2")), 3);
  // The row's record decides: a key of another letter case finds the
  // stored item, whose number is not the one asked for.
  EXPECT_EQ(view_.FindRowOfGoodsTurn(U("d2")), -1);

  // A new item takes the first data row without a key, never a fixed row.
  view_.ClearRow(3);
  ASSERT_TRUE(view_.AddRowGoodsTurn(U("D9")));
  EXPECT_EQ(grid_.Cells(0, 3), U("D9"));
  EXPECT_TRUE(grid_.Cells(0, 0).isEmpty());
  ASSERT_TRUE(view_.AddRowGoodsTurn(U("D8")));
  EXPECT_EQ(grid_.RowCount(), 6);
  EXPECT_EQ(grid_.Cells(0, 5), U("D8"));

  grid_.hide();
  EXPECT_FALSE(view_.GetRecordAtRow(3, record));
  EXPECT_EQ(view_.FindRowOfGoodsTurn(U("D2")), -1);
  EXPECT_TRUE(view_.SelectedGoodsTurn().isEmpty());
  grid_.show();

  list_.Clear();
  for (int r = 0; r < grid_.RowCount(); ++r) EXPECT_TRUE(grid_.Cells(0, r).isEmpty()) << r;
}

// The list finds an item's row and keeps the totals row from what it noted
// of earlier changes; both must follow every way the rows and items change,
// including changes made to the grid behind the list. After each step they
// are compared with a walk over all rows.
TEST_F(StockGridTest, RowLookupsAndTotalsFollowEveryChangeOfRowsAndItems) {
  const auto item = [](const char* goodsTurn, double stock) {
    StockRecord r = Item(goodsTurn);
    r.在庫数 = stock;
    return r;
  };
  std::vector<StockRecord> records;
  for (int i = 1; i <= 6; ++i) records.push_back(item(std::string("K").append(std::to_string(i)).c_str(), 10 * i));
  Show(records);
  kv::test::Render(grid_);
  const struct {
    const char* step;
    std::function<void()> change;
  } steps[] = {
      {"an item's stock changes", [&] { list_.SetItem(item("K2", 7)); }},
      {"changed through the list's pointer", [&] { list_.FindItem(U("K3"))->在庫数 = 1; }},
      {"sorted by stock",
       [&] {
         SaveStockGridSortColumn(CurrentProject.Symbol, SortKey{1, U("在庫数"), 0});
         view_.ApplySavedSort(grid_.FixedRows(), grid_.RowCount() - 1);
       }},
      {"changed after the sort", [&] { list_.SetItem(item("K6", 2)); }},
      {"a row appended by the list",
       [&] {
         list_.SetItem(item("K7", 5));
         view_.SetRowGoodsTurn(grid_.RowCount(), U("K7"));
       }},
      {"a row appended to the grid behind the list",
       [&] {
         list_.SetItem(item("K8", 3));
         grid_.SetRowCount(grid_.RowCount() + 1);
         grid_.SetCells(0, grid_.RowCount() - 1, U("K8"));
       }},
      {"a row cleared", [&] { view_.ClearRow(grid_.FixedRows() + 1); }},
      {"an item removed while its row stays", [&] { list_.RemoveItem(U("K4")); }},
      {"a row renamed to a new item",
       [&] {
         list_.SetItem(item("K9", 40));
         view_.SetRowGoodsTurn(view_.FindRowOfGoodsTurn(U("K1")), U("K9"));
       }},
      {"the same item in a second row", [&] { view_.SetRowGoodsTurn(grid_.RowCount(), U("K9")); }},
      {"a key of another letter case", [&] { view_.SetRowGoodsTurn(grid_.RowCount(), U("k5")); }},
      {"rows swapped behind the list",
       [&] {
         const QString a = grid_.Cells(0, 2), b = grid_.Cells(0, 4);
         grid_.SetCells(0, 2, b);
         grid_.SetCells(0, 4, a);
       }},
      {"the last rows cut off", [&] { grid_.SetRowCount(grid_.RowCount() - 2); }},
      {"every item stock changes", [&] { list_.ForEachItem([](StockRecord& r) { r.在庫数 += 1; }); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.change();
    // What a walk over the rows gives, the current row tried first.
    double sum = 0;
    std::map<QString, int> expected;
    for (const char* key : {"K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9", "k5", "K0"}) expected[U(key)] = -1;
    std::vector<int> order{grid_.Row()};
    for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r) order.push_back(r);
    for (const int r : order) {
      StockRecord record;
      if (r < grid_.FixedRows() || !view_.GetRecordAtRow(r, record)) continue;
      if (expected.count(record.品番) && expected[record.品番] < 0) expected[record.品番] = r;
    }
    for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r) {
      StockRecord record;
      if (view_.GetRecordAtRow(r, record)) sum += record.在庫数;
    }
    for (const auto& [key, row] : expected) EXPECT_EQ(view_.FindRowOfGoodsTurn(key), row) << key.toStdString();
    kv::test::Render(grid_);
    EXPECT_EQ(grid_.GetStr(1, Col("在庫数")), QString::number(sum));
    // Selecting goes by the exact key of a row.
    for (int r = grid_.RowCount() - 1; r >= grid_.FixedRows(); --r) {
      const QString key = grid_.Cells(0, r);
      if (key.isEmpty()) continue;
      int first = grid_.FixedRows();
      while (grid_.Cells(0, first) != key) ++first;
      ASSERT_TRUE(view_.SelectGoodsTurn(key)) << key.toStdString();
      EXPECT_EQ(grid_.Row(), first) << key.toStdString();
    }
  }
}

// An item stored in the database and loaded into the grid.
class StockTakingTest : public StockGridTest {
 protected:
  void SetUp() override {
    StockGridTest::SetUp();
    ASSERT_TRUE(Exec("INSERT INTO 在庫データ (品番,商品名,棚卸) VALUES ('E1','古い名前',1)"));
    StockRecord r = Item("E1");
    ASSERT_TRUE(ReloadStockRecord(r, false));
    Show({r});
    grid_.SetRow(2);
  }
  static bool Exec(const char* sql) { return kv::TheDatabase().Execute(U(sql)); }
  static std::string Mark() { return kvtest::Scalar("SELECT 棚卸 FROM 在庫データ WHERE 品番='E1'"); }
};

TEST_F(StockTakingTest, ClickTogglesTheStoredMarkWithoutLosingOtherChanges) {
  // Another running copy renames the item after the list was loaded.
  ASSERT_TRUE(Exec("UPDATE 在庫データ SET 商品名='新しい名前' WHERE 品番='E1'"));
  ClickCell(Col("棚卸"), 2);
  EXPECT_EQ(Mark(), "");
  EXPECT_EQ(kvtest::Scalar("SELECT 商品名 FROM 在庫データ WHERE 品番='E1'"), "新しい名前");
  EXPECT_TRUE(grid_.GetDispStr(2, Col("棚卸")).isEmpty());
  ClickCell(Col("棚卸"), 2);
  EXPECT_EQ(Mark(), "1");
  EXPECT_EQ(grid_.GetDispStr(2, Col("棚卸")), U("1"));
}

TEST_F(StockTakingTest, ItemDeletedByAnotherCopyIsReportedAndNotWritten) {
  ASSERT_TRUE(Exec("DELETE FROM 在庫データ WHERE 品番='E1'"));
  std::vector<QString> shown;
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    shown.push_back(r.text);
    return 0;
  });
  ClickCell(Col("棚卸"), 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], U("指定の品番[E1]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。"));
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番='E1'"), "0");
}

TEST_F(StockGridTest, FontSizeIsAppliedAndKept) {
  SetStockGridFontSize(view_, 11);
  EXPECT_EQ(grid_.Font().Size(), 11);
  EXPECT_EQ(grid_.CustomFont2().Size(), 11);
  EXPECT_EQ(ReadSystemSetting(QStringLiteral("FONTSIZE"), QString()), U("11"));
}

// Pictures: a thumbnail per shown picture, read from inside the project's
// IMAGE folder only, whatever name the database holds.
class StockPictureTest : public StockGridTest {
 protected:
  void SetUp() override {
    StockGridTest::SetUp();
    image_ = QDir(ProjectDir()).filePath(QStringLiteral("IMAGE"));
    ASSERT_TRUE(QDir().mkpath(image_ + QStringLiteral("/000")));
    // Hooks that join names without any check of their own, so that the
    // grid's own check is what keeps files outside IMAGE safe.
    auto join = [this](const QString& name) { return image_ + u'/' + QString(name).replace(u'\\', u'/'); };
    kv::SetGoodsPictureFileHooks({join, [join](const QString& name) {
                                    const QString path = join(name);
                                    const int slash = int(path.lastIndexOf(u'/'));
                                    return path.left(slash + 1) + QStringLiteral("SI") + path.mid(slash + 1);
                                  }});
    kv::SetGoodsThumbnailHooks(
        {[](const QString& thumbnail, const QString& source) {
           if (QFile::exists(thumbnail)) return true;
           QImage picture(source);
           return !picture.isNull() && picture.scaled(20, 20).save(thumbnail, "PNG");
         },
         [] {}, [](const QString& ext) { return ext.compare(QStringLiteral(".png"), Qt::CaseInsensitive) ? 0 : 4; }});
  }

  QStringList Listing() const {
    QStringList files;
    QDirIterator it(tmp_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
  }

  QString image_;
};

TEST_F(StockPictureTest, ThumbnailIsShownFromInsideImage) {
  ASSERT_TRUE(kv::test::Solid(40, 40, Qt::green).save(image_ + QStringLiteral("/000/p.png")));
  StockRecord r = Item("F1");
  r.写真１ = QStringLiteral("000\\p.png");
  Show({r});
  grid_.SetRowHeights(2, 40);
  grid_.SetRow(1);
  const QImage shot = kv::test::Render(grid_);
  EXPECT_TRUE(QFile::exists(image_ + QStringLiteral("/000/SIp.png")));
  const TRect cell = grid_.CellRect(Col("写真１"), 2);
  EXPECT_FALSE(kv::test::BoundsOf(shot.copy(cell.toQRect()), Qt::green).isNull());
  EXPECT_TRUE(grid_.GetStr(2, Col("写真１")).isEmpty());
}

TEST_F(StockPictureTest, UnsafeStoredNamesTouchNothingOutsideImage) {
  // Files outside IMAGE that a crafted name would reach: a picture to be
  // thumbnailed beside it, and a "thumbnail" that would be deleted as
  // unreadable.
  const QString outside = tmp_.filePath(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(kv::test::Solid(10, 10, Qt::red).save(outside + QStringLiteral("/x.png")));
  QFile broken(outside + QStringLiteral("/SIy.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  // A link inside IMAGE that leads out.
  ASSERT_TRUE(QFile::link(outside, image_ + QStringLiteral("/link")));
  const QStringList before = Listing();

  const char* names[] = {"..\\..\\outside\\x.png", "../../outside/y.png", "link\\x.png", "link/y.png"};
  std::vector<StockRecord> records;
  int n = 0;
  for (const char* name : names) {
    StockRecord r = Item(std::string("G").append(std::to_string(++n)).c_str());
    r.写真１ = U(name);
    records.push_back(r);
  }
  StockRecord absolute = Item("G9");
  absolute.写真１ = outside + QStringLiteral("/x.png");
  records.push_back(absolute);
  Show(records);
  kv::test::Render(grid_);

  EXPECT_EQ(Listing(), before);
}

TEST_F(StockPictureTest, UnreadableThumbnailIsDeleted) {
  ASSERT_TRUE(kv::test::Solid(40, 40, Qt::green).save(image_ + QStringLiteral("/000/q.png")));
  QFile broken(image_ + QStringLiteral("/000/SIq.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();
  StockRecord r = Item("H1");
  r.写真１ = QStringLiteral("000\\q.png");
  Show({r});
  kv::test::Render(grid_);
  // Deleted, and made again from the picture when painted once more.
  const QString thumbnail = image_ + QStringLiteral("/000/SIq.png");
  EXPECT_TRUE(!QFile::exists(thumbnail) || !QImage(thumbnail).isNull());
  kv::test::Render(grid_);
  EXPECT_FALSE(QImage(thumbnail).isNull());
}

// The list and its grid binding live apart (the list in the data library,
// the binding with the windows): either may end first, and the list tells
// only the binding that is its view.
TEST(StockGridViewTest, ListAndBindingEndInEitherOrder) {
  XyxGrid grid;
  grid.SetFixedRows(2);
  grid.SetRowCount(4);
  StockRecord item;
  StockRecordInitGoodsTurn(item, QStringLiteral("V1"));
  {
    auto list = std::make_unique<ClsStockDataList>();
    StockGridBinding binding(*list);
    binding.SetGrid(&grid);
    list->SetItem(item);
    ASSERT_TRUE(binding.SetRowGoodsTurn(2, QStringLiteral("V1")));
    list.reset();
    EXPECT_EQ(binding.List(), nullptr);
    EXPECT_EQ(grid.Cells(0, 2), QString()) << "the list's end clears the rows' keys";
    StockRecord record;
    EXPECT_FALSE(binding.GetRecordAtRow(2, record));
  }
  ClsStockDataList list;
  {
    StockGridBinding first(list);
    first.SetGrid(&grid);
    {
      StockGridBinding second(list);
      second.SetGrid(&grid);
      EXPECT_EQ(list.View(), &second);
    }
    EXPECT_EQ(list.View(), nullptr) << "the replaced binding is no view any more";
  }
  StockRecord other;
  StockRecordInitGoodsTurn(other, QStringLiteral("V2"));
  list.SetItem(other);
  list.Clear();  // no view left to tell
  EXPECT_EQ(list.View(), nullptr);
}

}  // namespace
