// One small project moved through the program's own writers over the turn
// of a year, its figures worked out by hand (below) and read back from
// every place the program shows them: the stock list's rows and totals row
// after the opening and after each item is read again as a movement reads
// it, the searches by range, the item's history, the summary window's
// in/out list, monthly and daily tables with their totals rows, the ABC
// analysis by every measure, the Pareto chart, the list print and the CSV
// export. Each must say what the hand says, and so what the others say.
//
// The rules the hand follows:
//
//   figure                  rule
//   ----------------------  ------------------------------------------------
//   仕入個数 (the list)     the last stock-taking's count and the receipts
//                           after it (every receipt without a count); a
//                           take-back is no receipt
//   出庫数 (the list)       the shipments after the last stock-taking, less
//                           the pieces taken back after it (so below 0 when
//                           more came back since the count than left)
//   在庫数                  仕入個数 − 出庫数: the history's running balance
//   在庫金額, 出庫金額      在庫数 and 出庫数 at the item's 原価 of today
//   販売価格, 手数料        over every shipment: its pieces × its unit value,
//                           less the pieces taken back × their shipment's
//   振込金額                over every shipment, less what each take-back paid
//                           back: its shipment's 振込金額 × v / J
//   粗利                    over every shipment, less each take-back's share:
//                           its shipment's 粗利 × v / J
//   利益率(%)               粗利 × 100 / 振込金額, one decimal, half up
//   the history's totals    over the whole history (no count cuts them); 入庫数
//                           the receipts only, a take-back's pieces off 出庫数
//   monthly, daily          each movement on its date; 入庫 the receipts, 出庫
//                           the shipments less the take-backs, at today's
//                           原価; the stock amount runs on from the carry-over
//                           line (all before the first month) by 入庫 − 出庫 +
//                           (a count − the book before it) × 原価; the monthly
//                           合計 takes the carry-over line in
//   合計 rows, totals row   the values added, the sum written once: two
//                           decimals, cut
//   stored totals           the values the list shows, four decimals
//   ABC                     one line per 商品名; the shipment measures take the
//                           take-backs off; a line's group by the cumulative
//                           share of the lines before it (A below 80, B below
//                           90)
//
// The items (原価 of today): 数字の品 F001 120 (100 until 2025/01/09),
// 二番の品 G001 0.0035, 三番の品 H001 100, 四番の品 J001 0.0001.
//
//   date        item  movement                                    book
//   2024/09/10  F001  10 received (at 100)                        10
//   2024/09/20  G001  5 received                                  5
//   2024/09/25  J001  30 received                                 30
//   2024/12/01  F001  10 received (at 200)                        20
//   2024/12/01  H001  5 received                                  5
//   2024/12/02  H001  5 shipped at 120: 振込 600, 粗利 600 − 500     0
//   2024/12/03  F001  4 shipped at 150, fee 15: 振込 600,          16
//                     粗利 600 − 400 − 60 = 140
//   2024/12/04  F001  2.5 shipped at 200, fee 20: 振込 500,        13.5
//                     粗利 500 − 250 − 50 = 200
//   2024/12/05  F001  2 of the 4 taken back: 300 paid back, −70    15.5
//   2024/12/07  F001  the other 2 of the 4: 300, −70               17.5
//   2024/12/08  F001  counted 15 (2.5 fewer: −300 at 120)          15
//   2024/12/10  H001  counted 3 where the book is 0 (+300)         3
//   2025/01/05  H001  3 shipped at 80, a loss: 振込 240,           0
//                     粗利 240 − 300 = −60
//   2025/01/09  F001  2 imported at 1,000: 振込 2,000, 粗利         13
//                     2,000 − 200 = 1,800; then 原価 100 → 120
//   2025/01/10  F001  counted 20 (7 more: +840)                    20
//   2025/01/11  F001  1 of the imported 2 taken back: 1,000        21
//                     paid back, −900
//   2025/01/12  G001  1 shipped for 0.0035, 粗利 0, and the same   4, 3, 2
//   .. 01/14          on the 13th and the 14th
//   2025/01/20  H001  counted 0 where the book is 0                0
//
// The stock list:
//   F001  仕入個数 20, 在庫数 21, 出庫数 0 − 1 = −1, 在庫金額 2,520,
//         販売価格 4 × 150 + 2.5 × 200 + 2 × 1,000 − 4 × 150 − 1 × 1,000 =
//         1,500, 手数料 4 × 15 + 2.5 × 20 − 4 × 15 = 50 (the import has
//         none), 振込金額 600 + 500 + 2,000 − 300 − 300 − 1,000 = 1,500,
//         粗利 140 + 200 + 1,800 − 70 − 70 − 900 = 1,100, 出庫金額 −120,
//         利益率 73.3
//   G001  5, 2, 3, 在庫金額 0.007 (shows 0), 販売価格 and 振込金額 0.0105
//         (0.01), 手数料 0, 粗利 0, 出庫金額 0.0105 (0.01), 利益率 0.0
//   H001  0, 0, none since the count, 0, 販売価格 and 振込金額 5 × 120 +
//         3 × 80 = 840, 手数料 0, 粗利 100 − 60 = 40, 利益率 4.8
//   J001  30, 30, none, 在庫金額 0.003 (shows 0)
//   totals 55, 53, 2, 2,520.01, 2,340.01 (2,340.0105), 50, 2,340.01, 1,140,
//         −119.98 (−120 + 0.0105), 48.7 (1,140 / 2,340.0105)
// The history of F001: 出庫数 4 + 2.5 − 2 − 2 + 2 − 1 = 3.5 (420 at 120),
//   入庫数 20, 販売価格 1,500, 振込金額 1,500, 粗利 1,100, 在庫数 21.
// The in/out list of the project: 入庫数 60, 出庫数 14.5, 出庫金額 420 + 800 +
//   0.0105, 販売価格 and 振込金額 2,340.0105, 粗利 1,140.
// The months from October 2024 (入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額,
//   粗利, 在庫金額, turnover, 利益率):
//   carry-over  45, 1,200.0205 (1,200 + 0.0175 + 0.003), stock 1,200.0205
//   2024/12     15, 1,700, 5 + 6.5 − 4 = 7.5, 500 + 2.5 × 120 = 800, 1,100,
//               300, 1,200.0205 + 1,700 − 800 − 300 + 300 = 2,100.0205,
//               1,600 / 3,300.041 = 0.48, 27.27
//   2025/01     −, −, 3 + 2 − 1 + 3 = 7, 300 + 120 + 0.0105 = 420.0105,
//               240 + 2,000 − 1,000 + 0.0105 = 1,240.0105, −60 + 1,800 − 900
//               = 840, 2,100.0205 − 420.0105 + 840 = 2,520.01,
//               840.021 / 4,620.0305 = 0.18, 67.74
//   合計         60, 2,900.0205, 14.5, 1,220.0105, 2,340.0105
//   first half and year: 2,440.021 / 3,720.0305 = 0.66, 114,000 / 2,340.0105
//               = 48.72; the second half moved nothing
// The days of January 2025 (the same sums, the stock's change last): the
//   5th 3, 300, 240, −60, −300; the 9th 2, 240, 2,000, 1,800, −240; the
//   10th the count +840; the 11th −1, −120, −1,000, −900, +120; the 12th to
//   14th 1, 0.0035, 0.0035, 0, −0.0035 each (0 as shown); the 20th the count,
//   0; 合計 7, 420.0105, 1,240.0105, 840, 419.9895.
// ABC (value, running total, share, cumulative share, group):
//   在庫金額  F 2,520; G 0.007; J 0.003; H 0 — 2,520.01 in all
//   在庫数    J 30 (56.6); F 21 (39.6, 96.2); G 2 (3.8); H 0
//   出庫金額  H 800 (65.6); F 420 (34.4); G 0.0105
//   出庫数    H 8 (55.2); F 3.5 (24.1, 79.3); G 3 (20.7) — still A
//   振込金額  F 1,500 (64.1); H 840 (35.9); G 0.0105
//   粗利(黒字) F 2,140 − 1,040 = 1,100 (91.7); H 100 (8.3); G 0
//   粗利(赤字) H −60
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFile>
#include <QLabel>
#include <QLineSeries>
#include <QRadioButton>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <vector>

#include "AnsiCodec.h"
#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "ExportFrm.h"
#include "FileChooser.h"
#include "HistoryMovementWrites.h"
#include "Kvsetsdef.h"
#include "ListReportForm.h"
#include "MainFrm.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "ParetoChartFrm.h"
#include "ProgramTest.h"
#include "QuickRep.h"
#include "ReturnFrm.h"
#include "SqlQuote.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockListPrintFrm.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "SpeedButton2.h"
#include "SummaryFrm.h"
#include "Summaryoptiondef.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "Wshistorydef.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

const QString kF = QStringLiteral("F001");  // 数字の品
const QString kG = QStringLiteral("G001");  // 二番の品
const QString kH = QStringLiteral("H001");  // 三番の品
const QString kJ = QStringLiteral("J001");  // 四番の品

// The stock-list columns read everywhere, by caption, and each item's
// figures under them.
const char* const kCaptions[] = {"仕入個数", "在庫数",   "出庫数", "在庫金額", "販売価格",
                                 "手数料",   "振込金額", "粗利",   "出庫金額", "利益率(%)"};
const std::map<QString, std::vector<const char*>>& ItemFigures() {
  static const std::map<QString, std::vector<const char*>> figures = {
      {kF, {"20", "21", "-1", "2,520", "1,500", "50", "1,500", "1,100", "-120", "73.3"}},
      {kG, {"5", "2", "3", "0", "0.01", "0", "0.01", "0", "0.01", "0.0"}},
      {kH, {"0", "0", "", "0", "840", "0", "840", "40", "", "4.8"}},
      {kJ, {"30", "30", "", "0", "", "", "", "", "", ""}},
  };
  return figures;
}
const std::vector<const char*> kListTotals = {"55",     "53",       "2",     "2,520.01", "2,340.01",
                                              "50",     "2,340.01", "1,140", "-119.98",  "48.7"};
// The stored values a search by range finds each item by: what the list
// shows, to four decimals (an empty 出庫数 is stored as 0).
const std::map<QString, std::vector<double>>& StoredValues() {
  static const std::map<QString, std::vector<double>> values = {
      {kF, {20, 21, -1, 2520, 1500, 50, 1500, 1100}},
      {kG, {5, 2, 3, 0.007, 0.0105, 0, 0.0105, 0}},
      {kH, {0, 0, 0, 0, 840, 0, 840, 40}},
      {kJ, {30, 30, 0, 0.003}},
  };
  return values;
}

QString Bare(QString caption) {
  return caption.remove(QRegularExpression(QStringLiteral("[▽△\\s　]")));
}

QStringList RowTexts(XyxGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->ColCount(); ++c) texts << grid->GetStr(row, c);
  return texts;
}

// A list of texts as one line, for the failure messages.
std::string Line(const QStringList& texts) { return texts.join(QLatin1Char('|')).toStdString(); }

QStringList Texts(const std::vector<const char*>& figures) {
  QStringList texts;
  for (const char* f : figures) texts << U(f);
  return texts;
}

class FiguresEverywhere : public kvtest::ProgramTest {
 protected:
  FiguresEverywhere() : ProgramTest(QStringLiteral("FIGURES"), U("数字の案件")) {}

  void SetUp() override {
    kv::SetSummaryOptionsClock([] { return QDate(2025, 6, 15); });
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    kv::SetSummaryOptionsClock({});
  }

  static kv::HistoryEntry Entry(double quantity, const char* date) {
    kv::HistoryEntry entry;
    entry.quantity = quantity;
    entry.date = U(date);
    entry.time = QStringLiteral("150000");
    return entry;
  }
  static bool Count(const QString& item, double counted, const char* date) {
    return kv::RegisterStockCount(item, Entry(counted, date)) == kv::HistoryWrite::Done &&
           ReloadStockItem(GlobalStockList, item, true);
  }
  bool Seed() override {
    // Every column of the stock list and of the in/out lists shown.
    LoadStockListItems(true);
    for (ItemDef& def : StockListItems) def.shown = true;
    NormalizeStockListItems();
    LoadShipmentListItems(true);
    for (ItemDef& def : ShipmentListItems) def.shown = true;
    NormalizeShipmentListItems();
    if (!SaveStockListItems() || !SaveShipmentListItems()) return false;

    if (!kvtest::AddItem(kF, U("数字の品"), 100) || !kvtest::AddItem(kG, U("二番の品"), 0.0035) ||
        !kvtest::AddItem(kH, U("三番の品"), 100) || !kvtest::AddItem(kJ, U("四番の品"), 0.0001))
      return false;
    QString four;
    const std::vector<std::function<bool()>> movements = {
        [&] { return kvtest::AddReceiptAtCost(kF, 10, 100, U("2024/09/10")); },
        [&] { return kvtest::AddReceiptAtCost(kG, 5, 0.0035, U("2024/09/20")); },
        [&] { return kvtest::AddReceiptAtCost(kJ, 30, 0.0001, U("2024/09/25")); },
        [&] { return kvtest::AddReceiptAtCost(kF, 10, 200, U("2024/12/01")); },
        [&] { return kvtest::AddReceiptAtCost(kH, 5, 100, U("2024/12/01")); },
        [&] { return !kvtest::AddPricedShipment(kH, 5, {120, 0, 600, 100}, U("2024/12/02")).isEmpty(); },
        [&] {
          four = kvtest::AddPricedShipment(kF, 4, {150, 15, 600, 140}, U("2024/12/03"));
          return !four.isEmpty();
        },
        [&] { return !kvtest::AddPricedShipment(kF, 2.5, {200, 20, 500, 200}, U("2024/12/04")).isEmpty(); },
        [&] { return kvtest::TakeBack(kF, four, 2, U("2024/12/05")); },
        [&] { return kvtest::TakeBack(kF, four, 2, U("2024/12/07")); },
        [&] { return Count(kF, 15, "2024/12/08"); },
        [&] { return Count(kH, 3, "2024/12/10"); },
        [&] { return !kvtest::AddPricedShipment(kH, 3, {80, 0, 240, -60}, U("2025/01/05")).isEmpty(); },
        [&] { return kvtest::ImportShipment({kF, U("2"), U("2025/01/09"), U("1000"), U("2000")}); },
        [&] { return kvtest::ChangeCost(kF, 120); },
        [&] { return Count(kF, 20, "2025/01/10"); },
        [&] {
          const QString imported = kvtest::Rows(U("SELECT ID FROM 販売データ WHERE 販売日='2025/01/09'")).value(0);
          return !imported.isEmpty() && kvtest::TakeBack(kF, imported, 1, U("2025/01/11"));
        },
        [&] {
          for (const char* day : {"2025/01/12", "2025/01/13", "2025/01/14"})
            if (kvtest::AddPricedShipment(kG, 1, {0.0035, 0, 0.0035, 0}, U(day)).isEmpty()) return false;
          return true;
        },
        [&] { return Count(kH, 0, "2025/01/20"); },
    };
    for (const auto& movement : movements)
      if (!movement()) return false;
    // The builders file items in no folder; the list opens on the top one.
    return kvtest::CheckConsistency({{kF, kG, kH, kJ}}).isEmpty() && MoveStockToFolder({kF, kG, kH, kJ}, ROOT_FOLDER_ID);
  }

  // The stock grid's texts under kCaptions in `row`.
  static QStringList ListRow(XyxGrid* grid, int row, std::map<QString, int>& columnOf) {
    QStringList shown;
    for (const char* caption : kCaptions) {
      const auto c = columnOf.find(U(caption));
      shown << (c == columnOf.end() ? U("<no column>") : grid->GetDispStr(row, c->second));
    }
    return shown;
  }
  // Every item's row and the totals row, as the stock grid draws them.
  static void ExpectTheList(XyxGrid* grid) {
    std::map<QString, int> columnOf;
    for (int c = 0; c < grid->ColCount(); ++c) columnOf[Bare(grid->GetStr(0, c))] = c;
    for (const auto& [item, figures] : ItemFigures()) {
      const int row = GlobalStockGrid.FindRowOfGoodsTurn(item);
      ASSERT_GE(row, grid->FixedRows()) << item.toStdString();
      EXPECT_EQ(Line(ListRow(grid, row, columnOf)), Line(Texts(figures))) << item.toStdString();
    }
    // The totals row is worked out when one of its cells is drawn, for
    // every column alike; a cell shows its column's text when it is drawn.
    grid->grab();
    QStringList totals;
    for (const char* caption : kCaptions) totals << GlobalStockGrid.TotalsCache().texts[columnOf[U(caption)]];
    EXPECT_EQ(Line(totals), Line(Texts(kListTotals))) << "the totals row";
  }
};

TEST_F(FiguresEverywhere, EveryPlaceShowsTheFiguresWorkedOutByHand) {
  QStringList messages;
  const kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages << r.text;
    return kv::kAnswerYes;
  });
  TMainForm* main = OpenFromLauncher();
  ASSERT_NE(main, nullptr);
  main->show();
  QApplication::processEvents();

  // ---------------------------------------------------------------- the stock list
  XyxGrid* grid = main->StockGrid();
  ASSERT_NE(grid, nullptr);
  {
    SCOPED_TRACE("after the opening");
    ExpectTheList(grid);
  }
  // Each item read again as a movement reads its item: the same figures.
  for (const auto& [item, figures] : ItemFigures()) ASSERT_TRUE(ReloadStockItem(GlobalStockList, item, true));
  {
    SCOPED_TRACE("each item read again");
    ExpectTheList(grid);
  }

  // The search by each range finds the item by what its row shows.
  const char* const searched[] = {"仕入個数", "在庫数", "出庫数", "在庫金額", "販売価格", "手数料", "振込金額", "粗利"};
  for (const auto& [item, values] : StoredValues())
    for (std::size_t f = 0; f < values.size(); ++f)
      EXPECT_TRUE(kvtest::FoundByRange(U(searched[f]), values[f], item))
          << item.toStdString() << " by " << searched[f] << " " << values[f];

  // ---------------------------------------------------------------- the item's history
  EXPECT_TRUE(kvtest::WhileModal([] { ShowReturnDialog(kF); }, [&](QDialog& window) {
    auto& form = static_cast<TReturnForm&>(window);
    const auto total = [&](int id) {
      const ShipmentDispList& list = form.Movements();
      for (std::size_t c = 0; c < list.Columns.size(); ++c)
        if (!list.Columns[c].key.isEmpty() && list.Columns[c].id == id)
          return form.ShipmentGrid()->GetStr(1, static_cast<int>(c));
      return U("<no column>");
    };
    // 出庫数, 入庫数, 出庫金額, 販売価格, 振込金額, 粗利, 在庫数
    EXPECT_EQ(Line({total(6), total(7), total(11), total(12), total(14), total(18), total(8)}),
              Line({"3.5", "20", "420", "1,500", "1,500", "1,100", "21"}));
  }));

  // ---------------------------------------------------------------- the summary window
  EXPECT_TRUE(kvtest::WhileModal([] { ShowSummaryDialog(); }, [&](QDialog& window) {
    auto& summary = static_cast<TSummaryForm&>(window);
    XyxGrid* table = summary.SummaryGrid();
    const auto column = [&](const char* caption) {
      for (int c = 0; c < table->ColCount(); ++c)
        if (Bare(table->GetStr(0, c)) == U(caption)) return c;
      return -1;
    };

    // The in/out list of the whole project, its totals row.
    summary.KindButton(TSummaryForm::pgInOut)->Click();
    ASSERT_FALSE(table->isHidden());
    QStringList inOut;
    for (const char* caption : {"入庫数", "出庫数", "出庫金額", "販売価格", "振込金額", "粗利"}) {
      const int c = column(caption);
      inOut << (c < 0 ? U("<no column>") : table->GetStr(1, c));
    }
    EXPECT_EQ(Line(inOut), Line({"60", "14.5", "1,220.01", "2,340.01", "2,340.01", "1,140"}));

    // The months from October 2024: 入庫数, 入庫金額, 出庫数, 出庫金額,
    // 振込金額, 粗利, 在庫金額, 月間在庫回転率, 月間利益率(%).
    summary.Radio(QStringLiteral("MonthSummaryWholeRBtn"))->setChecked(true);
    summary.Combo(QStringLiteral("YearCBox"))->SetItemIndex(24);
    summary.Combo(QStringLiteral("SumMonthCBox"))->SetItemIndex(9);
    summary.Combo(QStringLiteral("CutoffDateCBox"))->SetItemIndex(0);
    summary.KindButton(TSummaryForm::pgMonth)->Click();
    ASSERT_FALSE(table->isHidden());
    const std::pair<int, std::vector<const char*>> months[] = {
        {0, {"45", "1,200.02", "", "", "", "", "1,200.02", "", ""}},
        {1, {"", "", "", "", "", "", "1,200.02", "", ""}},
        {3, {"15", "1,700", "7.5", "800", "1,100", "300", "2,100.02", "0.48", "27.27"}},
        {4, {"", "", "7", "420.01", "1,240.01", "840", "2,520.01", "0.18", "67.74"}},
        {5, {"", "", "", "", "", "", "2,520.01", "", ""}},
        {12, {"", "", "", "", "", "", "2,520.01", "", ""}},
    };
    for (const auto& [line, figures] : months)
      EXPECT_EQ(Line(RowTexts(table, line + 2).mid(2)), Line(Texts(figures))) << "line " << line;
    EXPECT_EQ(Line(RowTexts(table, 5).mid(0, 2)), Line({"2024", "12"}));
    EXPECT_EQ(Line(RowTexts(table, 1).mid(2, 5)), Line({"60", "2,900.02", "14.5", "1,220.01", "2,340.01"}));
    QStringList spans;
    for (int i = 0; i < 6; ++i) spans << summary.ValueLabel(i)->text();
    EXPECT_EQ(Line(spans), Line({"0.66", "", "0.66", "48.72", "", "48.72"}));

    // The days of January 2025: 入庫数, 入庫金額, 出庫数, 出庫金額,
    // 振込金額, 粗利 and the change of the stock amount.
    summary.Radio(QStringLiteral("DaySummaryWholeRBtn"))->setChecked(true);
    summary.Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(25);
    summary.Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(0);
    summary.KindButton(TSummaryForm::pgDay)->Click();
    ASSERT_FALSE(table->isHidden());
    const std::pair<int, std::vector<const char*>> days[] = {
        {4, {"", "", "", "", "", "", ""}},
        {5, {"", "", "3", "300", "240", "-60", "-300"}},
        {9, {"", "", "2", "240", "2,000", "1,800", "-240"}},
        {10, {"", "", "", "", "", "", "840"}},
        {11, {"", "", "-1", "-120", "-1,000", "-900", "120"}},
        {12, {"", "", "1", "0", "0", "0", "0"}},
        {13, {"", "", "1", "0", "0", "0", "0"}},
        {14, {"", "", "1", "0", "0", "0", "0"}},
        {20, {"", "", "", "", "", "", "0"}},
    };
    for (const auto& [day, figures] : days)
      EXPECT_EQ(Line(RowTexts(table, day + 1).mid(1)), Line(Texts(figures))) << "day " << day;
    EXPECT_EQ(Line(RowTexts(table, 1)), Line({"", "", "", "7", "420.01", "1,240.01", "840", "419.98"}));

    // ABC by every measure: 商品名, value, running total, share,
    // cumulative share, group.
    summary.Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
    summary.KindButton(TSummaryForm::pgAbc)->Click();
    const std::pair<const char*, std::vector<std::vector<const char*>>> analyses[] = {
        {"StockMoneyRBtn",
         {{"数字の品", "2,520", "2,520", "100.0", "100.0", "A"},
          {"二番の品", "0", "2,520", "0.0", "100.0", "C"},
          {"四番の品", "0", "2,520.01", "0.0", "100.0", "C"},
          {"三番の品", "0", "2,520.01", "0.0", "100.0", "C"}}},
        {"NumberRemainRBtn",
         {{"四番の品", "30", "30", "56.6", "56.6", "A"},
          {"数字の品", "21", "51", "39.6", "96.2", "A"},
          {"二番の品", "2", "53", "3.8", "100.0", "C"},
          {"三番の品", "0", "53", "0.0", "100.0", "C"}}},
        {"ShipmentMoneyRBtn",
         {{"三番の品", "800", "800", "65.6", "65.6", "A"},
          {"数字の品", "420", "1,220", "34.4", "100.0", "A"},
          {"二番の品", "0.01", "1,220.01", "0.0", "100.0", "C"}}},
        {"NumberDeliveryRBtn",
         {{"三番の品", "8", "8", "55.2", "55.2", "A"},
          {"数字の品", "3.5", "11.5", "24.1", "79.3", "A"},
          {"二番の品", "3", "14.5", "20.7", "100.0", "A"}}},
        {"FeeRBtn",
         {{"数字の品", "1,500", "1,500", "64.1", "64.1", "A"},
          {"三番の品", "840", "2,340", "35.9", "100.0", "A"},
          {"二番の品", "0.01", "2,340.01", "0.0", "100.0", "C"}}},
        {"PlusGrossProfitRBtn",
         {{"数字の品", "1,100", "1,100", "91.7", "91.7", "A"},
          {"三番の品", "100", "1,200", "8.3", "100.0", "C"},
          {"二番の品", "0", "1,200", "0.0", "100.0", "C"}}},
        {"MinusGrossProfitRBtn", {{"三番の品", "-60", "-60", "100.0", "100.0", "A"}}},
    };
    for (const auto& [button, lines] : analyses) {
      SCOPED_TRACE(button);
      summary.Radio(U(button))->click();
      ASSERT_FALSE(table->isHidden());
      ASSERT_EQ(table->RowCount(), 1 + static_cast<int>(lines.size()));
      for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Line(RowTexts(table, static_cast<int>(i) + 1).mid(1, 6)), Line(Texts(lines[i]))) << "line " << i + 1;
    }

    // The Pareto chart of the shipped amounts: the bars and the line as drawn.
    summary.Radio(QStringLiteral("ShipmentMoneyRBtn"))->click();
    EXPECT_TRUE(kvtest::WhileModal([&] { summary.ParetoChartBtnClick(); }, [&](QDialog& chartWindow) {
      const kv::ParetoChartView& chart = *static_cast<TParetoChartForm&>(chartWindow).GraphChart;
      EXPECT_EQ(Line(chart.BottomAxis()->categories()), Line({" ", "三番の品", "数字の品", "二番の品"}));
      const double bars[] = {0, 800, 420, 0.0105};
      ASSERT_EQ(chart.BarSet()->count(), 4);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(chart.BarSet()->at(i), bars[i], 1e-9) << i;
      const QList<QPointF> line = chart.Series2()->points();
      ASSERT_EQ(line.size(), 4);
      EXPECT_NEAR(line[1].y(), 800 * 100 / 1220.0105, 1e-9);
      EXPECT_NEAR(line[2].y(), 1220 * 100 / 1220.0105, 1e-9);
      EXPECT_NEAR(line[3].y(), 100, 1e-9);
    }));
  }));

  // ---------------------------------------------------------------- the list print
  // 品番 and the figures ticked in the print dialog; the printed cells of
  // the prepared pages, as the preview shows them.
  QStringList printed;
  QStringList printedCaptions;
  EXPECT_TRUE(kvtest::WhileModal([&] { main->MenuAction(QStringLiteral("StockListPrintMenu"))->trigger(); },
                                 [&](QDialog& window) {
    auto& dialog = static_cast<TStockListPrintForm&>(window);
    QStringList wanted = {U("品番")};
    for (const char* caption : kCaptions) wanted << U(caption);
    TListView2* lines = dialog.ReadDataLV();
    for (int i = 0; i < lines->topLevelItemCount(); ++i) {
      const QString caption = lines->topLevelItem(i)->text(0);
      const bool ticked = lines->topLevelItem(i)->checkState(0) == Qt::Checked;
      if (wanted.contains(caption) != ticked) dialog.ToggleLine(i);
      if (wanted.contains(caption)) printedCaptions << caption;
    }
    dialog.PrintDirRGroup()->SetItemIndex(1);
    dialog.DayRGroup()->SetItemIndex(0);
    const kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
      report.Prepare();
      for (int p = 0; p < report.PageCount(); ++p)
        for (const auto& placed : report.PageItems(p))
          if (placed.control->Kind() == qrkMemo)
            printed << static_cast<const TQRMemo*>(placed.control.get())->Lines.join(QLatin1Char('\n'));
    });
    dialog.RunPrint(false);
  }));
  ASSERT_EQ(printedCaptions.size(), 11);
  // The print writes a figure with up to two decimals and drops trailing
  // zeros: the list's 40.0 prints as 40.
  const auto asPrinted = [](QString text) {
    if (text.contains(QLatin1Char('.'))) {
      while (text.endsWith(QLatin1Char('0'))) text.chop(1);
      if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
  };
  for (const auto& [item, figures] : ItemFigures()) {
    SCOPED_TRACE(item.toStdString());
    const qsizetype at = printed.indexOf(item);
    ASSERT_GE(at, 0) << printed.join(QLatin1Char('|')).toStdString();
    QStringList want;
    for (const QString& caption : printedCaptions.mid(1))
      for (std::size_t f = 0; f < std::size(kCaptions); ++f)
        if (caption == U(kCaptions[f])) want << asPrinted(U(figures[f]));
    EXPECT_EQ(Line(printed.mid(at + 1, want.size())), Line(want));
  }

  // ---------------------------------------------------------------- the CSV export
  const QString csvPath = tmp_.filePath(QStringLiteral("figures.csv"));
  EXPECT_TRUE(kvtest::WhileModal([&] { main->MenuAction(QStringLiteral("ExportMenu"))->trigger(); },
                                 [&](QDialog& window) {
    auto& form = static_cast<TExportForm&>(window);
    ClsExportDispList& list = form.ExportList();
    QStringList wanted = {U("品番")};
    for (const char* caption : kCaptions) wanted << U(caption);
    QStringList captions;
    for (int i = 0; i < list.ItemCount(); ++i) {
      const bool tick = wanted.contains(list.ItemAt(i)->text(0));
      list.ItemAt(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
      if (tick) captions << list.ItemAt(i)->text(0);
    }
    ASSERT_EQ(captions.size(), 11);
    const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return csvPath; });
    form.CSVOutBtn()->Click();
    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QStringList rows =
        AnsiToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
            .split(QStringLiteral("\r\n"));
    for (const auto& [item, figures] : ItemFigures()) {
      QStringList cells;
      for (const QString& caption : captions) {
        if (caption == U("品番")) cells << '"' + item + '"';
        for (std::size_t f = 0; f < std::size(kCaptions); ++f)
          if (caption == U(kCaptions[f])) cells << '"' + U(figures[f]) + '"';
      }
      EXPECT_TRUE(rows.contains(cells.join(QLatin1Char(',')))) << rows.join(QLatin1Char('\n')).toStdString();
    }
  }));
  EXPECT_TRUE(messages.filter(QStringLiteral("失敗")).isEmpty()) << messages.join('|').toStdString();
  main->hide();
}

}  // namespace
