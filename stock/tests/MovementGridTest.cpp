// The in/out grid off-screen: layout of both modes, cell texts, totals,
// header sort and the receiving window's clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "../../controls/tests/GridTestUtil.h"
#include "HistoryMovementWrites.h"
#include "Kvsetsdef.h"
#include "MoneyAmount.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "PixelTest.h"
#include "ProjectSettings.h"
#include "ReceivingGridOwner.h"
#include "SalesDataList.h"
#include "Shipmentdisplistdef.h"
#include "SortSettings.h"
#include "StockGridBinding.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

MovementRow Receipt(const char* id, const char* date, double quantity, int kind = 0) {
  MovementRow row;
  row.Side = 0;
  row.種別 = kind;
  row.ID = U(id);
  row.品番 = QStringLiteral("M1");
  row.日付 = U(date);
  row.入庫数 = quantity;
  return row;
}

MovementRow Shipment(const char* id, const char* date, double quantity, int kind = 2) {
  MovementRow row;
  row.Side = 1;
  row.種別 = kind;
  row.ID = U(id);
  row.品番 = QStringLiteral("M1");
  row.日付 = U(date);
  row.出庫数 = quantity;
  return row;
}

class MovementGridTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    kvtest::ProjectDbTest::SetUp();
    ProjectRecordInit(CurrentProject);
    CurrentProject.Symbol = QStringLiteral("TESTPRJ");
    CurrentProject.Dir = ProjectDir();
    ColorSettings.SHIPMENTLIST_CURRENTTOPAST = false;
    LoadStockListItems(true);
    grid_.SetFixedRows(2);
    grid_.SetFixedCols(1);
    grid_.SetRowCount(3);
    grid_.SetOptions(grid_.Options() | goRowSelect);
    grid_.SetDefaultRowHeight(20);
    grid_.resize(1200, 300);
    grid_.show();
    ShipmentDispListInit(list_);
  }
  void TearDown() override {
    list_.DetachGrid();
    ColorSettings.SHIPMENTLIST_CURRENTTOPAST = false;
    ProjectRecordInit(CurrentProject);
    kvtest::ProjectDbTest::TearDown();
  }

  // Shows every in/out column (in table order) and stores that setting.
  static void ShowAllColumns() {
    LoadShipmentListItems(true);
    for (ItemDef& item : ShipmentListItems) item.shown = true;
    NormalizeShipmentListItems();
    ASSERT_TRUE(SaveShipmentListItems());
  }

  int Col(const char* key) const {
    for (std::size_t c = 0; c < list_.Columns.size(); ++c)
      if (list_.Columns[c].key == U(key)) return int(c);
    return -1;
  }

  // The IDs of the movements the data rows show, top to bottom.
  std::vector<QString> Order() const {
    std::vector<QString> ids;
    for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r) {
      MovementRow shown;
      EXPECT_TRUE(list_.GetRowAt(r, shown)) << r;
      ids.push_back(shown.ID);
    }
    return ids;
  }

  void Fill(std::vector<MovementRow> rows, int mode = 0) {
    list_.AttachGrid(&owner_, &grid_, SortKey{}, mode);
    ASSERT_TRUE(list_.SetupColumns(true));
    list_.Rows = std::move(rows);
    ASSERT_TRUE(FillMovementGrid(list_));
  }

  void ClickHeader(int col) { gridtest::Click(grid_, gridtest::CellCentre(grid_, col, 0)); }

  // Every totalled column's totals cell shows the sum of what its rows show.
  void ExpectColumnsAddUp() {
    for (const char* key : {"出庫数", "入庫数", "出庫金額", "販売価格", "振込金額", "出庫経費", "粗利"}) {
      const int c = Col(key);
      if (c < 0) continue;
      kv::MoneySum sum;
      QStringList rows;
      for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r) {
        double value = 0;
        rows << grid_.GetStr(r, c);
        if (kv::ReadGridNumber(grid_.GetStr(r, c), value)) sum.Add(value);
      }
      EXPECT_EQ(grid_.GetStr(1, c), kv::MovementFigureText(sum.Value()))
          << key << ": " << rows.join(U(" + ")).toStdString();
    }
  }

  QWidget owner_;
  XyxGrid grid_;
  ShipmentDispList list_;
};

TEST_F(MovementGridTest, ItemModeShowsEveryColumnAfterTheRunningNumber) {
  ShowAllColumns();
  Fill({Receipt("r1", "2024/01/05", 10), Shipment("s1", "2024/01/06", 3)});
  EXPECT_EQ(grid_.ColCount(), 29);
  EXPECT_EQ(grid_.ColWidths(0), 30);
  EXPECT_EQ(grid_.GetStr(0, 28), U("追加２"));
  EXPECT_EQ(grid_.GetDispStr(3, 0), U("2"));
  EXPECT_EQ(grid_.GetDispStr(0, 0), QString());

  // Column 0 drawn centred in the side's colour: blue receipts, red
  // shipments.
  const QImage img = kv::test::Render(grid_).copy(QRect(grid_.viewport()->geometry().topLeft(), grid_.viewport()->size()));
  const QColor blue(0, 0, 255), red(255, 0, 0);
  const struct {
    int row;
    QColor colour, other;
  } cases[] = {{2, blue, red}, {3, red, blue}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const TRect r = grid_.CellRect(0, c.row);
    const QRect cell(r.Left + 1, r.Top + 1, r.Width() - 2, r.Height() - 2);
    const QRect ink = kv::test::BoundsOf(img.copy(cell), c.colour).translated(cell.topLeft());
    ASSERT_FALSE(ink.isNull());
    EXPECT_TRUE(kv::test::AreaLacks(img, cell, c.other));
    EXPECT_LE(std::abs(ink.center().x() - cell.center().x()), 3);
  }
}

TEST_F(MovementGridTest, CellTextsFollowTheRowsSide) {
  ShowAllColumns();
  MovementRow receipt = Receipt("r1", "2024/01/05", 1234.5, 2);  // kind of the other side
  receipt.仕入先 = U("仕入A");
  MovementRow shipment = Shipment("s1", "2024/01/06", 10);
  shipment.原価 = 100;
  shipment.出庫先 = U("客B");
  shipment.仕入先 = U("出ない");
  Fill({receipt, shipment});
  const struct {
    int row;
    const char* column;
    const char* text;
  } cases[] = {
      {2, "種別", "不明"},      {2, "入庫数", "1,234.5"}, {2, "入庫金額", "0"},
      {2, "仕入日", "2024/01/05"}, {2, "出庫先", ""},     {2, "販売日", ""},
      {3, "種別", "出庫"},      {3, "出庫金額", "1,000"}, {3, "仕入先", ""},
      {3, "出庫先", "客B"},     {3, "入庫数", ""},        {3, "在庫数", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(grid_.GetStr(c.row, Col(c.column)), U(c.text)) << c.column;
}

TEST_F(MovementGridTest, TotalsRowAddsTheShownNumbers) {
  ShowAllColumns();
  MovementRow a = Receipt("r1", "2024/01/05", 1234.5);
  MovementRow b = Receipt("r2", "2024/01/06", 10);
  a.在庫数 = 1234.5;
  b.在庫数 = 1244.5;
  list_.Stock.品番 = QStringLiteral("M1");
  list_.Stock.在庫数 = 1244.5;
  Fill({a, b});
  EXPECT_EQ(grid_.GetStr(1, Col("入庫数")), U("1,244.5"));
  EXPECT_EQ(grid_.GetStr(1, Col("出庫数")), U("0"));
  EXPECT_EQ(grid_.GetStr(1, Col("在庫数")), U("1,244.5"));

  StockRecordClearGoodsTurn(list_.Stock);
  ASSERT_TRUE(FillMovementGrid(list_));
  EXPECT_EQ(grid_.GetStr(1, Col("在庫数")), QString()) << "no item: no balance";
}

// The columns laid out again while rows are shown (the panel shown anew,
// docked or floating, or the column settings changed): the totals row is
// back with the captions, not left blank under rows that have figures.
TEST_F(MovementGridTest, LayingTheColumnsOutAgainKeepsTheTotalsRow) {
  ShowAllColumns();
  list_.Stock.品番 = QStringLiteral("M1");
  list_.Stock.在庫数 = 13.5;
  MovementRow a = Receipt("r1", "2024/01/05", 3.5);
  MovementRow b = Receipt("r2", "2024/01/06", 10);
  a.在庫数 = 3.5;
  b.在庫数 = 13.5;
  Fill({a, b});
  ASSERT_EQ(grid_.GetStr(1, Col("入庫数")), U("13.5"));
  for (const bool widths : {false, true}) {
    ASSERT_TRUE(list_.SetupColumns(widths));
    EXPECT_EQ(grid_.GetStr(1, Col("入庫数")), U("13.5")) << widths;
    EXPECT_EQ(grid_.GetStr(1, Col("在庫数")), U("13.5")) << widths;
    ExpectColumnsAddUp();
  }
}

// Costs and amounts show the decimals they hold, and the totals row is their
// decimal sum (the binary sum of the three amounts lies a hair below .79).
TEST_F(MovementGridTest, AmountsAndTheirTotalsShowTheirDecimals) {
  LoadShipmentListItems(true);
  for (ItemDef& item : ShipmentListItems)
    item.shown = item.key == U("原価") || item.key == U("出庫金額") || item.key == U("販売価格");
  NormalizeShipmentListItems();
  ASSERT_TRUE(SaveShipmentListItems());
  const double costs[] = {1098898901.1, 6360649691473.76, 1468073610143.93};
  std::vector<MovementRow> rows;
  for (const double cost : costs) {
    MovementRow row = Shipment(std::string("s").append(std::to_string(rows.size() + 1)).c_str(), "2024/01/06", 1);
    row.原価 = cost;
    row.販売価格 = cost;
    rows.push_back(row);
  }
  Fill(rows);
  for (const char* key : {"原価", "出庫金額", "販売価格"}) grid_.SetColWidths(Col(key), 250);
  auto drawn = gridtest::DrawnTexts(grid_);
  int costRow = -1;
  for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r)
    if (grid_.GetStr(r, Col("原価")) == U("1,098,898,901.1")) costRow = r;
  ASSERT_GE(costRow, grid_.FixedRows());
  for (const char* key : {"原価", "出庫金額", "販売価格"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(drawn[std::make_pair(Col(key), costRow)], U("1,098,898,901.1"));
  }
  for (const char* key : {"出庫金額", "販売価格"})
    EXPECT_EQ(drawn[std::make_pair(Col(key), 1)], U("7,829,822,200,518.79")) << key;
}

// A stock-taking's count is no received quantity, nor a take-back's
// returned pieces: neither shows under 入庫数 or 入庫金額, and 入庫数 totals
// the other receiving kinds (入庫, 合成, 還元), in the item's history and in
// the summary's list of every item alike; the count shows in 在庫数, the
// take-back's pieces come off 出庫数. Every column adds up to its total.
TEST_F(MovementGridTest, TheReceivedTotalLeavesOutStockTakingsAndTakeBacks) {
  ShowAllColumns();
  for (const int mode : {0, 4}) {
    SCOPED_TRACE(mode);
    list_.Stock.品番 = QStringLiteral("M1");
    list_.Stock.在庫数 = 4990;
    std::vector<MovementRow> rows = {Receipt("r1", "2024/01/05", 5000), Receipt("t1", "2024/01/06", 10, 1),
                                     Receipt("c1", "2024/01/07", 4985, 4), Receipt("s1", "2024/01/08", 3, 5),
                                     Receipt("d1", "2024/01/09", 2, 8), Shipment("o1", "2024/01/10", 10)};
    for (MovementRow& row : rows) row.原価 = 2;
    Fill(rows, mode);
    const auto shown = [&](int row) {
      return grid_.GetStr(row, Col("入庫数")) + U("|") + grid_.GetStr(row, Col("入庫金額")) + U("|") +
             grid_.GetStr(row, Col("出庫数"));
    };
    EXPECT_EQ(shown(2), U("5,000|10,000|"));
    EXPECT_EQ(shown(3), U("||-10")) << "a take-back";
    EXPECT_EQ(shown(4), U("||")) << "a stock-taking";
    EXPECT_EQ(shown(5), U("3|6|")) << "合成";
    EXPECT_EQ(shown(6), U("2|4|")) << "還元";
    EXPECT_EQ(grid_.GetStr(1, Col("入庫数")), U("5,005"));
    EXPECT_EQ(grid_.GetStr(1, Col("出庫数")), U("0"));
    EXPECT_EQ(grid_.GetStr(1, Col("在庫数")), U("4,990"));
    ExpectColumnsAddUp();
  }
}

// A take-back returns sold pieces and shows them once, as its shipment
// shows what left: its pieces as a negative 出庫数 valued at the item's 原価
// of today (which the shipment rows carry, whatever 原価 the take-back
// stored), what it paid back and its share of the profit; no 入庫数 or
// 入庫金額 (no purchase) and none of its shipment's unit figures 販売価格 and
// 手数料 (its shipment shows them). The totals take it off the shipments',
// and every column adds up to its total.
TEST_F(MovementGridTest, ATakeBackShowsWhatItReturnsOfItsShipment) {
  ShowAllColumns();
  std::vector<WarehousingHistoryRecord> receipts(3);
  receipts[0].ID = U("r1");
  receipts[0].日付 = U("2024/01/05");
  receipts[0].入庫数 = 10;
  receipts[0].原価 = 80;
  const struct {
    const char* id;
    int serial;
    double pieces, paidBack, profit;
  } takeBacks[] = {{"tied", 7, 2, 300, -70}, {"untied", 8, 1, 50, -10}};
  for (std::size_t i = 0; i < 2; ++i) {
    WarehousingHistoryRecord& t = receipts[i + 1];
    t.ID = i == 0 ? kv::TakeBackRowId(U("{S}"), 7) : U("{no shipment}");
    t.通し番号 = takeBacks[i].serial;
    t.種別 = 1;
    t.日付 = U("2024/01/07");
    t.入庫数 = takeBacks[i].pieces;
    t.仕入 = takeBacks[i].paidBack;
    t.粗利 = takeBacks[i].profit;
    t.原価 = 90;  // the item's 原価 when it was written
  }
  std::vector<SalesDataRecord> sales(1);
  sales[0].ID = U("{S}");
  sales[0].種別 = 2;
  sales[0].販売日 = U("2024/01/06");
  sales[0].出庫数 = 4;
  sales[0].販売価格 = 150;
  sales[0].手数料 = 15;
  sales[0].振込金額 = 600;
  sales[0].粗利 = 140;
  sales[0].原価 = 100;  // today's
  for (auto& r : receipts) r.品番 = QStringLiteral("M1");
  sales[0].品番 = QStringLiteral("M1");
  for (const int mode : {0, 4}) {
    SCOPED_TRACE(mode);
    list_.AttachGrid(&owner_, &grid_, SortKey{}, mode);
    ASSERT_TRUE(list_.SetupColumns(true));
    ASSERT_TRUE(kv::BuildItemMovementRows(list_, QStringLiteral("M1"), receipts, sales));
    list_.Stock.品番 = QStringLiteral("M1");
    ASSERT_TRUE(FillMovementGrid(list_));
    const auto text = [&](int row, const char* column) { return grid_.GetStr(row, Col(column)); };
    const char* const columns[] = {"出庫数", "入庫数", "原価", "出庫金額", "販売価格", "手数料", "振込金額", "粗利", "在庫数"};
    const struct {
      int row;
      std::vector<const char*> texts;
    } rows[] = {{2, {"", "10", "80", "", "", "", "", "", "10"}},
                {3, {"4", "", "100", "400", "150", "15", "600", "140", "6"}},
                {4, {"-2", "", "100", "-200", "", "", "-300", "-70", "8"}},
                {5, {"-1", "", "100", "-100", "", "", "-50", "-10", "9"}},
                // 入庫数 10; 4 − 2 − 1 shipped; 400 − 200 − 100; the one unit
                // price shown 150; 600 − 300 − 50; 140 − 70 − 10
                {1, {"1", "10", "", "100", "150", "", "250", "60", "9"}}};
    for (const auto& r : rows) {
      QStringList shown, want;
      for (std::size_t c = 0; c < std::size(columns); ++c) {
        shown << text(r.row, columns[c]);
        want << U(r.texts[c]);
      }
      EXPECT_EQ(shown.join(U("|")), want.join(U("|"))) << "row " << r.row;
    }
    ExpectColumnsAddUp();
    list_.DetachGrid();
  }
}

// Each totals cell adds the rows' values and formats the sum once: three
// shipments of 0.0035 show 0 each and 0.01 together.
TEST_F(MovementGridTest, TotalsAddTheValuesNotTheirTexts) {
  ShowAllColumns();
  std::vector<MovementRow> rows;
  for (const char* day : {"2024/01/06", "2024/01/07", "2024/01/08"}) {
    MovementRow row = Shipment(day, day, 1);
    // Below the four decimals a figure shows: a worked-out figure such as
    // 出庫金額 can hold more.
    row.原価 = 0.00035;
    row.販売価格 = 0.00035;
    row.振込金額 = 0.00035;
    rows.push_back(row);
  }
  Fill(rows);
  for (const char* column : {"出庫金額", "販売価格", "振込金額"}) {
    SCOPED_TRACE(column);
    // Each row shows the amount as the currency holds it, to
    // ten-thousandths, and the totals row adds what the rows show.
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(grid_.GetStr(r, Col(column)), U("0.0004"));
    EXPECT_EQ(grid_.GetStr(1, Col(column)), U("0.0012"));
  }
}

// A stored figure shows with all its decimals: a price of 1.125 is not
// shown as 1.12.
TEST_F(MovementGridTest, AStoredFigureShowsItsFourDecimals) {
  ShowAllColumns();
  MovementRow row = Shipment("s1", "2024/01/06", 1000);
  row.販売価格 = 1.125;
  row.振込金額 = 1125;
  row.原価 = 0.3333;
  Fill({row});
  EXPECT_EQ(grid_.GetStr(2, Col("販売価格")), U("1.125"));
  EXPECT_EQ(grid_.GetStr(2, Col("原価")), U("0.3333"));
  EXPECT_EQ(grid_.GetStr(2, Col("出庫金額")), U("333.3"));
}

TEST_F(MovementGridTest, HeaderClicksCycleKeepTheMovementAndTheNewestFirstOrder) {
  ColorSettings.SHIPMENTLIST_CURRENTTOPAST = true;
  Fill({Receipt("r1", "2024/01/05", 10), Receipt("r2", "2024/01/06", 30), Shipment("s1", "2024/01/07", 20)});
  const std::vector<QString> newestFirst = {U("s1"), U("r2"), U("r1")};
  EXPECT_EQ(Order(), newestFirst);
  grid_.SetRow(3);  // r2
  const int col = Col("入庫数");
  const struct {
    const char* caption;
    int direction;
    std::vector<QString> order;
  } steps[] = {
      {"▽入庫数", 1, {U("s1"), U("r1"), U("r2")}},  // the shipment shows no 入庫数
      {"△入庫数", -1, {U("r2"), U("r1"), U("s1")}},
      {"入庫数", 0, newestFirst},
      {"▽入庫数", 1, {U("s1"), U("r1"), U("r2")}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.caption);
    ClickHeader(col);
    EXPECT_EQ(grid_.GetStr(0, col), U(step.caption));
    EXPECT_EQ(Order(), step.order);
    MovementRow current;
    ASSERT_TRUE(list_.GetSelectedRow(current));
    EXPECT_EQ(current.ID, U("r2"));
    // Each row shows the texts of the movement it stands for.
    for (int r = grid_.FixedRows(); r < grid_.RowCount(); ++r) {
      MovementRow shown;
      ASSERT_TRUE(list_.GetRowAt(r, shown));
      QString text;
      MovementRowColumnText(shown, 7, text);
      EXPECT_EQ(grid_.GetStr(r, col), text) << r;
    }
    SortKey saved;
    LoadWarehousingShipmentSortColumn(CurrentProject.Symbol, saved);
    EXPECT_EQ(saved.direction, step.direction);
  }
}

// A list that no choice follows (the summary's) keeps the grid's chosen
// movement through a sort by the rule of the windows' choices: one stored
// without an ID by its item, serial number, date and time.
TEST_F(MovementGridTest, AHeaderSortKeepsAMovementWithoutAnIdChosen) {
  MovementRow first = Receipt("", "2024/04/01", 30);
  first.通し番号 = 11;
  MovementRow second = Receipt("", "2024/04/05", 10);
  second.通し番号 = 12;
  Fill({first, second});
  grid_.SetRow(2);
  ClickHeader(Col("入庫数"));
  EXPECT_EQ(grid_.Row(), 3) << "the receipt of 30 now stands below the one of 10";
  MovementRow current;
  ASSERT_TRUE(list_.GetSelectedRow(current));
  EXPECT_EQ(current.日付, U("2024/04/01"));
}

TEST_F(MovementGridTest, LookupsOutsideTheRowsFail) {
  Fill({Receipt("r1", "2024/01/05", 10)});
  MovementRow out = Receipt("x", "2024/01/01", 1);
  EXPECT_FALSE(list_.GetRowAt(1, out));
  EXPECT_TRUE(out.ID.isEmpty());
  EXPECT_FALSE(list_.GetRowAt(3, out));
  EXPECT_EQ(list_.RemoveRow(0), -1);

  list_.Rows.clear();
  EXPECT_FALSE(FillMovementGrid(list_));
  EXPECT_TRUE(grid_.isHidden());
  EXPECT_EQ(grid_.RowCount(), 3);
}

TEST_F(MovementGridTest, SummaryModePutsTheItemColumnsFirst) {
  ShowAllColumns();
  grid_.SetFixedCols(1);
  MovementRow a = Shipment("s1", "2024/01/05", 4);
  a.商品名 = U("りんご");
  MovementRow b = Receipt("r1", "2024/01/04", 6);
  b.品番 = QStringLiteral("M2");
  Fill({a, b}, 4);
  EXPECT_EQ(grid_.FixedCols(), 0);
  EXPECT_EQ(grid_.ColCount(), 32);
  const char* heads[] = {"品番", "商品ID", "商品名", "保管場所", "通し番号", "種別"};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(grid_.GetStr(0, c), U(heads[c])) << c;
  EXPECT_EQ(grid_.GetStr(2, 2), U("りんご"));
  EXPECT_EQ(Col("出庫数"), 7 + 3);

  // The item columns sort like the others.
  ClickHeader(0);
  EXPECT_EQ(grid_.GetStr(0, 0), U("▽品番"));
  EXPECT_EQ(Order(), (std::vector<QString>{U("s1"), U("r1")}));
  ClickHeader(0);
  EXPECT_EQ(Order(), (std::vector<QString>{U("r1"), U("s1")}));
  SortKey saved;
  LoadSummaryWarehousingShipmentSortColumn(CurrentProject.Symbol, saved);
  EXPECT_EQ(saved.columnName, U("品番"));
}

TEST_F(MovementGridTest, SummaryTotalsCoverTheFirstMovementColumn) {
  LoadShipmentListItems(true);
  for (ItemDef& item : ShipmentListItems) item.shown = item.key == U("出庫数") || item.key == U("種別");
  // 出庫数 in front of every other in/out column.
  for (ItemDef& item : ShipmentListItems) item.order = item.key == U("出庫数") ? 0 : item.order + 1;
  NormalizeShipmentListItems();
  ASSERT_TRUE(SaveShipmentListItems());
  Fill({Shipment("s1", "2024/01/05", 4), Shipment("s2", "2024/01/06", 5)}, 4);
  ASSERT_EQ(Col("出庫数"), 4);
  EXPECT_EQ(grid_.GetStr(1, 4), U("9"));
  EXPECT_EQ(grid_.GetStr(1, 1), QString());
}

// A receiving window as its grid sees it.
class StubReceivingWindow : public QWidget, public kv::ReceivingGridOwner {
 public:
  StubReceivingWindow() {
    for (const char* name : {"ShipmentHistPopupMenu", "WHistPopupMenu"}) {
      auto* menu = new QMenu(this);
      menu->setObjectName(QString::fromLatin1(name));
      menus_.push_back(menu);
    }
    for (const char* name : {"ShipmentCancelMenu", "ShipmentCancelPopupMenu", "CancelDivideMenu",
                             "cancelPartsCancellation", "DeleteWHistMenu", "ShipmentReturnPopupMenu",
                             "InventoryPopupMenu", "CancelSynthesisMenu", "cancelReductionMenu"}) {
      auto* action = new QAction(QString::fromLatin1(name), this);
      action->setObjectName(QString::fromLatin1(name));
      actions_.push_back(action);
    }
  }
  int ReceivingPanelMode() const override { return mode; }
  QMenu* MovementMenu(const QString& name) override { return findChild<QMenu*>(name); }
  QAction* MovementMenuItem(const QString& name) override { return findChild<QAction*>(name); }
  QMenu* Shown() const {
    for (QMenu* menu : menus_)
      if (menu->isVisible()) return menu;
    return nullptr;
  }
  void HideMenus() {
    for (QMenu* menu : menus_) menu->hide();
  }

  int mode = 1;
  std::vector<QMenu*> menus_;
  std::vector<QAction*> actions_;
};

TEST_F(MovementGridTest, ReceivingWindowGetsThePopupsOfTheLinesKind) {
  StubReceivingWindow window;
  list_.AttachGrid(&window, &grid_, SortKey{}, 0);
  ASSERT_TRUE(list_.SetupColumns(true));
  list_.Rows = {Receipt("r1", "2024/01/05", 12.5), Shipment("s1", "2024/01/06", 3, 6),
                Receipt("r2", "2024/01/07", 1, 4)};
  ASSERT_TRUE(FillMovementGrid(list_));

  const struct {
    int row;
    const char* menu;
    const char* visibleItem;
    const char* hiddenItem;
  } cases[] = {{2, "WHistPopupMenu", "DeleteWHistMenu", "CancelSynthesisMenu"},
               {3, "ShipmentHistPopupMenu", "CancelDivideMenu", "ShipmentCancelMenu"},
               {4, "WHistPopupMenu", "InventoryPopupMenu", "DeleteWHistMenu"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu);
    gridtest::Click(grid_, gridtest::CellCentre(grid_, 1, c.row), Qt::NoModifier, Qt::RightButton);
    ASSERT_NE(window.Shown(), nullptr);
    EXPECT_EQ(window.Shown()->objectName(), U(c.menu));
    EXPECT_EQ(grid_.Row(), c.row);
    if (c.visibleItem) {
      EXPECT_TRUE(window.MovementMenuItem(U(c.visibleItem))->isVisible());
      EXPECT_FALSE(window.MovementMenuItem(U(c.hiddenItem))->isVisible());
    }
    window.HideMenus();
  }
  window.mode = 0;
  gridtest::Click(grid_, gridtest::CellCentre(grid_, 1, 2), Qt::NoModifier, Qt::RightButton);
  EXPECT_EQ(window.Shown(), nullptr) << "popups only in stock reference";
}

TEST_F(MovementGridTest, DetachGivesTheGridItsHandlersBack) {
  bool ownClick = false;
  grid_.SetOnClick([&](QObject*) { ownClick = true; });
  grid_.SetOnDispCellStr([](QObject*, int, int, QString& text) { text = QStringLiteral("own"); });
  list_.AttachGrid(&owner_, &grid_, SortKey{}, 0);
  list_.AttachGrid(&owner_, &grid_, SortKey{}, 0);  // again: the saved handlers stay the grid's own
  EXPECT_EQ(grid_.GetDispStr(2, 0), U("1"));
  list_.DetachGrid();
  EXPECT_EQ(grid_.GetDispStr(2, 0), U("own"));
  gridtest::Click(grid_, gridtest::CellCentre(grid_, 1, 2));
  EXPECT_TRUE(ownClick);
}

}  // namespace
