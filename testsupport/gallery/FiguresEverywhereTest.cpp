// One small project through the program's own movement writers, its figures
// worked out by hand, read back from every place the program shows them:
// the stock list, the search by range, the item's history, the summary
// window's in/out list, monthly and daily tables and ABC analysis, the
// Pareto chart, the list print and the CSV export. Each must say what the
// hand says, and so what the others say.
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

const QString kItem = QStringLiteral("F001");   // 数字の品, 原価 100, later 120
const QString kOther = QStringLiteral("G001");  // 二番の品, 原価 50

// The movements, worked out by hand (the stock list counts 出庫数 from the
// last stock-taking; the summaries value every quantity at today's 原価,
// F001 120 and G001 50):
//
//   date   item  movement                                  stock  粗利   振込金額
//   04/01  F001  10 received at 100                        10
//   04/02  F001  10 received at 200                        20
//   04/03  G001  10 received at 50                         10
//   05/03  F001  4 shipped at 150, fee 15 (600 − 400 − 60) 16      140    600
//   05/04  F001  2.5 shipped at 200, fee 20 (500−250−50)   13.5    200    500
//   05/05  F001  2 of the 4 taken back                     15.5    −70   (300 back)
//   05/06  G001  3 shipped at 100, fee 10 (300−150−30)     7       120    300
//   05/07  F001  the other 2 of the 4 taken back           17.5    −70   (300 back)
//   05/08  F001  counted 15 (2.5 fewer)                    15
//   05/09  F001  2 imported for 2,000 (2,000 − 2 × 100)    13     1,800  2,000
//          F001  原価 100 becomes 120
//   05/10  F001  counted 20 (7 more)                       20
//   05/11  F001  1 of the 2 imported taken back            21     −900  (1,000 back)
//
// The items at the end:
//   F001  在庫数 21, 在庫金額 21 × 120 = 2,520, 販売価格 4 × 150 + 2.5 × 200 +
//         2 × 1,000 = 3,100, 手数料 4 × 15 + 2.5 × 20 = 110, 振込金額 600 +
//         500 + 2,000 − 300 − 300 − 1,000 = 1,500, 粗利 140 + 200 + 1,800 −
//         70 − 70 − 900 = 1,100, 利益率 1,100 / 1,500 = 73.3 %; 出庫数 and
//         出庫金額 empty (no shipment after the last count)
//   G001  在庫数 7, 出庫数 3, 在庫金額 350, 販売価格 300, 手数料 30, 振込金額
//         300, 粗利 120, 出庫金額 150, 利益率 40.0 %
// The months of 2024:
//   April  in 30 (2,900 yen), stock 20 × 120 + 10 × 50 = 2,900
//   May    in 5 taken back (600), out 11.5 (8.5 × 120 + 3 × 50 = 1,170),
//          振込金額 3,400 − 1,600 paid back = 1,800, 粗利 1,220, stock
//          2,520 + 350 = 2,870, turnover 1,170 / ((2,900 + 2,870) / 2) =
//          0.41, 利益率 1,220 / 1,800 = 67.78 %
// ABC by 粗利: F001 1,100 (90.2 %), G001 120 (9.8 %), 1,220 in all.

// The stock-list columns read everywhere, by caption, and each item's
// figures under them.
const char* const kCaptions[] = {"在庫数", "出庫数", "在庫金額", "販売価格", "手数料",
                                 "振込金額", "粗利",   "出庫金額", "利益率(%)"};
const std::map<QString, std::vector<const char*>>& ItemFigures() {
  static const std::map<QString, std::vector<const char*>> figures = {
      {kItem, {"21", "", "2,520", "3,100", "110", "1,500", "1,100", "", "73.3"}},
      {kOther, {"7", "3", "350", "300", "30", "300", "120", "150", "40.0"}},
  };
  return figures;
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
    kv::SetSummaryOptionsClock([] { return QDate(2024, 6, 15); });
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    kv::SetSummaryOptionsClock({});
  }

  static bool Reload(const QString& item) { return ReloadStockItem(GlobalStockList, item, true); }

  static kv::HistoryEntry Entry(double quantity, const char* date) {
    kv::HistoryEntry entry;
    entry.quantity = quantity;
    entry.date = U(date);
    entry.time = QStringLiteral("150000");
    return entry;
  }
  // Takes back `quantity` of the shipment row `id` as the take-back window
  // writes it.
  static bool TakeBack(const QString& id, double quantity, const char* date) {
    return kv::RegisterTakeBack(kItem, id, Entry(quantity, date)) == kv::HistoryWrite::Done && Reload(kItem);
  }
  static bool Count(double counted, const char* date) {
    return kv::RegisterStockCount(kItem, Entry(counted, date)) == kv::HistoryWrite::Done && Reload(kItem);
  }
  bool Seed() override {
    // Every column of the stock list shown.
    LoadStockListItems(true);
    for (ItemDef& def : StockListItems) def.shown = true;
    NormalizeStockListItems();
    if (!SaveStockListItems()) return false;

    if (!kvtest::AddItem(kItem, U("数字の品"), 100) || !kvtest::AddItem(kOther, U("二番の品"), 50)) return false;
    if (!kvtest::AddReceiptAtCost(kItem, 10, 100, U("2024/04/01")) ||
        !kvtest::AddReceiptAtCost(kItem, 10, 200, U("2024/04/02")) ||
        !kvtest::AddReceiptAtCost(kOther, 10, 50, U("2024/04/03")))
      return false;
    const QString four = kvtest::AddPricedShipment(kItem, 4, {150, 15, 600, 140}, U("2024/05/03"));
    if (four.isEmpty() || kvtest::AddPricedShipment(kItem, 2.5, {200, 20, 500, 200}, U("2024/05/04")).isEmpty() ||
        !TakeBack(four, 2, "2024/05/05") ||
        kvtest::AddPricedShipment(kOther, 3, {100, 10, 300, 120}, U("2024/05/06")).isEmpty() ||
        !TakeBack(four, 2, "2024/05/07") || !Count(15, "2024/05/08") ||
        !kvtest::ImportShipment({kItem, U("2"), U("2024/05/09"), U("1000"), U("2000")}) ||
        !kvtest::ChangeCost(kItem, 120) ||
        !Count(20, "2024/05/10"))
      return false;
    const QString imported =
        kvtest::Rows(U("SELECT ID FROM 販売データ WHERE 品番='F001' AND 販売日='2024/05/09'")).value(0);
    // The builders file items in no folder; the list opens on the top one.
    return !imported.isEmpty() && TakeBack(imported, 1, "2024/05/11") &&
           kvtest::CheckConsistency({{kItem, kOther}}).isEmpty() &&
           MoveStockToFolder({kItem, kOther}, ROOT_FOLDER_ID);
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
  std::map<QString, int> columnOf;
  for (int c = 0; c < grid->ColCount(); ++c) columnOf[Bare(grid->GetStr(0, c))] = c;
  for (const auto& [item, figures] : ItemFigures()) {
    SCOPED_TRACE(item.toStdString());
    const int row = GlobalStockGrid.FindRowOfGoodsTurn(item);
    ASSERT_GE(row, grid->FixedRows());
    QStringList shown;
    for (const char* caption : kCaptions) {
      const auto c = columnOf.find(U(caption));
      shown << (c == columnOf.end() ? U("<no column>") : grid->GetDispStr(row, c->second));
    }
    EXPECT_EQ(Line(shown), Line(Texts(figures)));

    // The search by each range finds what the list shows.
    for (std::size_t f = 0; f < std::size(kCaptions); ++f) {
      const QString text = U(figures[f]).remove(QLatin1Char(','));
      if (text.isEmpty() || !QStringList({U("在庫金額"), U("販売価格"), U("手数料"), U("振込金額"), U("粗利")})
                                 .contains(U(kCaptions[f])))
        continue;
      EXPECT_TRUE(kvtest::FoundByRange(U(kCaptions[f]), text.toDouble(), item)) << "search by " << kCaptions[f];
    }
  }

  // ---------------------------------------------------------------- the item's history
  // The totals row of the take-back window's history: every shipment of the
  // item, less what the take-backs gave back.
  EXPECT_TRUE(kvtest::WhileModal([] { ShowReturnDialog(kItem); }, [&](QDialog& window) {
    auto& form = static_cast<TReturnForm&>(window);
    const auto total = [&](int id) {
      const ShipmentDispList& list = form.Movements();
      for (std::size_t c = 0; c < list.Columns.size(); ++c)
        if (!list.Columns[c].key.isEmpty() && list.Columns[c].id == id)
          return form.ShipmentGrid()->GetStr(1, static_cast<int>(c));
      return U("<no column>");
    };
    EXPECT_EQ(total(6), U("8.5"));     // 出庫数: 4 + 2.5 + 2
    EXPECT_EQ(total(8), U("21"));      // 在庫数, as the list
    EXPECT_EQ(total(12), U("3,100"));  // 販売価格, as the list
    EXPECT_EQ(total(14), U("1,500"));  // 振込金額, as the list
    EXPECT_EQ(total(18), U("1,100"));  // 粗利, as the list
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

    // The in/out list of the whole project, its totals row: receipts and
    // take-backs in, the counts in none; 振込金額 less what the take-backs
    // gave back (1,600), as the stock list's 1,500 and 300.
    summary.KindButton(TSummaryForm::pgInOut)->Click();
    ASSERT_FALSE(table->isHidden());
    QStringList inOut;
    for (const char* caption : {"入庫数", "出庫数", "振込金額", "粗利"}) {
      const int c = column(caption);
      inOut << (c < 0 ? U("<no column>") : table->GetStr(1, c));
    }
    EXPECT_EQ(Line(inOut), Line({"35", "11.5", "1,800", "1,220"}));

    // The months of 2024: 入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利,
    // 在庫金額, 月間在庫回転率, 月間利益率(%). 振込金額 is what stayed sold
    // (3,400 less the 1,600 paid back), as in the in/out list; 利益率 divides
    // 粗利 by it.
    summary.Radio(QStringLiteral("MonthSummaryWholeRBtn"))->setChecked(true);
    summary.Combo(QStringLiteral("YearCBox"))->SetItemIndex(24);
    summary.KindButton(TSummaryForm::pgMonth)->Click();
    ASSERT_FALSE(table->isHidden());
    const std::pair<int, std::vector<const char*>> months[] = {
        {3, {"", "", "", "", "", "", "0", "", ""}},
        {4, {"30", "2,900", "", "", "", "", "2,900", "", ""}},
        {5, {"5", "600", "11.5", "1,170", "1,800", "1,220", "2,870", "0.41", "67.78"}},
        {6, {"", "", "", "", "", "", "2,870", "", ""}},
    };
    for (const auto& [month, figures] : months)
      EXPECT_EQ(Line(RowTexts(table, month + 2).mid(2)), Line(Texts(figures))) << "month " << month;
    EXPECT_EQ(Line(RowTexts(table, 1).mid(2, 5)), Line({"35", "3,500", "11.5", "1,170", "1,800"}));
    QStringList spans;
    for (int i = 0; i < 6; ++i) spans << summary.ValueLabel(i)->text();
    // 上期, 下期 and 年間: 1,170 over the mean of 0 and 2,870; 1,220 over 1,800.
    EXPECT_EQ(Line(spans), Line({"0.82", "", "0.82", "67.78", "", "67.78"}));

    // The days of May: 入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利 and
    // the change of the stock amount.
    summary.Radio(QStringLiteral("DaySummaryWholeRBtn"))->setChecked(true);
    summary.Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(24);
    summary.Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(4);
    summary.KindButton(TSummaryForm::pgDay)->Click();
    ASSERT_FALSE(table->isHidden());
    const std::pair<int, std::vector<const char*>> days[] = {
        {3, {"", "", "4", "480", "600", "140", "-480"}},
        {4, {"", "", "2.5", "300", "500", "200", "-300"}},
        {5, {"2", "240", "", "", "-300", "-70", "240"}},
        {6, {"", "", "3", "150", "300", "120", "-150"}},
        {7, {"2", "240", "", "", "-300", "-70", "240"}},
        {8, {"", "", "", "", "", "", "-300"}},
        {9, {"", "", "2", "240", "2,000", "1,800", "-240"}},
        {10, {"", "", "", "", "", "", "840"}},
        {11, {"1", "120", "", "", "-1,000", "-900", "120"}},
    };
    for (const auto& [day, figures] : days)
      EXPECT_EQ(Line(RowTexts(table, day + 1).mid(1)), Line(Texts(figures))) << "day " << day;
    EXPECT_EQ(Line(RowTexts(table, 1)), Line({"", "5", "600", "11.5", "1,170", "1,800", "1,220", "-30"}));

    // ABC by 粗利: the items' 粗利 as the list shows them.
    summary.Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
    summary.KindButton(TSummaryForm::pgAbc)->Click();
    summary.Radio(QStringLiteral("PlusGrossProfitRBtn"))->click();
    ASSERT_FALSE(table->isHidden());
    ASSERT_EQ(table->RowCount(), 3);
    EXPECT_EQ(Line(RowTexts(table, 1).mid(1, 5)), Line({"数字の品", "1,100", "1,100", "90.2", "90.2"}));
    EXPECT_EQ(Line(RowTexts(table, 2).mid(1, 5)), Line({"二番の品", "120", "1,220", "9.8", "100.0"}));

    // The Pareto chart of that analysis: the bars and the line as drawn.
    EXPECT_TRUE(kvtest::WhileModal([&] { summary.ParetoChartBtnClick(); }, [&](QDialog& chartWindow) {
      const kv::ParetoChartView& chart = *static_cast<TParetoChartForm&>(chartWindow).GraphChart;
      EXPECT_EQ(Line(chart.BottomAxis()->categories()), Line({" ", "数字の品", "二番の品"}));
      std::vector<double> bars;
      for (int i = 0; i < chart.BarSet()->count(); ++i) bars.push_back(chart.BarSet()->at(i));
      EXPECT_EQ(bars, std::vector<double>({0, 1100, 120}));
      const QList<QPointF> line = chart.Series2()->points();
      ASSERT_EQ(line.size(), 3);
      EXPECT_NEAR(line[1].y(), 1100.0 * 100 / 1220, 1e-9);
      EXPECT_NEAR(line[2].y(), 100, 1e-9);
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
  ASSERT_EQ(printedCaptions.size(), 10);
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
    ASSERT_EQ(captions.size(), 10);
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
