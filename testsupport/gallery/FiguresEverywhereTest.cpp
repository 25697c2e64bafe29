// Two small projects moved through the program's own writers, their figures
// worked out by hand (in the comment with each project) and read back from every
// place the program shows them: the stock list's rows and totals row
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
//   a take-back's share     of a shipment's amount A (its 振込金額, fee 手数料
//                           × J, 出庫金額 原価 × J at today's 原価, 販売価格
//                           × J): of its J pieces the take-backs so far
//                           returned a, this one b: C(b) − C(a), C(p) = A ×
//                           p / J rounded once, a half away from zero (whole
//                           yen for 振込金額 and the fee, four decimals for
//                           the others), held between 0 and A; all J
//                           pieces the whole A
//   販売価格, 手数料        over every shipment: its pieces × its unit value,
//                           less the take-backs' shares
//   振込金額                over every shipment, less what each take-back paid
//                           back (its share)
//   粗利                    over every shipment, less each take-back's share:
//                           what it paid back less its shares of the fee and
//                           of 出庫金額; the take-back of the last piece the
//                           rest of the shipment's 粗利, down to −出庫経費
//                           (出庫経費 stays spent); a shipment without 粗利
//                           gives none back
//   利益率(%)               粗利 × 100 / 振込金額, one decimal, half up
//   the history's totals    over the whole history (no count cuts them), the
//                           sum of what the rows show: 入庫数 the receipts
//                           only (a count shows in 在庫数 alone), a
//                           take-back's pieces off 出庫数, 販売価格 the
//                           shipments' unit prices
//   monthly, daily          each movement on its date; 入庫 the receipts, 出庫
//                           the shipments less the take-backs, at today's
//                           原価; the stock amount runs on from the carry-over
//                           line (all before the first month) by 入庫 − 出庫 +
//                           (a count − the book before it) × 原価; the monthly
//                           合計 takes the carry-over line in
//   合計 rows, totals row   the figures the rows show added up (each cut to
//                           two decimals as its row shows it), written as
//                           a row's figure; so the rows add up to it
//   stored totals           the values the list shows, four decimals
//   ABC                     one line per 商品名; the shipment measures take the
//                           take-backs off; each line's value as shown, the
//                           running totals their sums, the shares of those
//                           to one decimal, half up; with values of one sign
//                           a line's share is the step of the shown
//                           cumulative shares (they add up, 100.0 at the
//                           end); a line's group by the shown cumulative
//                           share of the lines before it (A below 80, B
//                           below 90)
//
// The first project, over the turn of a year.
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
//                     2,000 − 200 = 1,800; then 原価 100 → 120: the
//                     take-backs of the 4 reverse their shares of
//                     出庫金額 at 120 (480): −(300 − 30 − 240) = −30, the
//                     last the rest, −140 + 30 = −110
//   2025/01/10  F001  counted 20 (7 more: +840)                    20
//   2025/01/11  F001  1 of the imported 2 taken back: 1,000        21
//                     paid back, its share of 出庫金額 (240) 120:
//                     −(1,000 − 120) = −880
//   2025/01/12  G001  1 shipped for 0.0035, 粗利 0, and the same   4, 3, 2
//   .. 01/14          on the 13th and the 14th
//   2025/01/20  H001  counted 0 where the book is 0                0
//
// The stock list:
//   F001  仕入個数 20, 在庫数 21, 出庫数 0 − 1 = −1, 在庫金額 2,520,
//         販売価格 4 × 150 + 2.5 × 200 + 2 × 1,000 − 4 × 150 − 1 × 1,000 =
//         1,500, 手数料 4 × 15 + 2.5 × 20 − 4 × 15 = 50 (the import has
//         none), 振込金額 600 + 500 + 2,000 − 300 − 300 − 1,000 = 1,500,
//         粗利 140 + 200 + 1,800 − 30 − 110 − 880 = 1,120, 出庫金額 −120,
//         利益率 74.7
//   G001  5, 2, 3, 在庫金額 0.007 (shows 0), 販売価格 and 振込金額 0.0105
//         (0.01), 手数料 0, 粗利 0, 出庫金額 0.0105 (0.01), 利益率 0.0
//   H001  0, 0, none since the count, 0, 販売価格 and 振込金額 5 × 120 +
//         3 × 80 = 840, 手数料 0, 粗利 100 − 60 = 40, 利益率 4.8
//   J001  30, 30, none, 在庫金額 0.003 (shows 0)
//   totals of the rows as shown 55, 53, 2, 2,520 (0.007 and 0.003 show 0),
//         2,340.01, 50, 2,340.01, 1,160, −119.99 (−120 + 0.01), 49.6 (1,160 /
//         2,340.01)
// The history of F001: 出庫数 4 + 2.5 − 2 − 2 + 2 − 1 = 3.5 (420 at 120),
//   入庫数 20, 販売価格 (the units of its shipments) 150 + 200 + 1,000 =
//   1,350, 振込金額 1,500, 粗利 1,120, 在庫数 21.
// The in/out list of the project: 入庫数 60, 出庫数 14.5, 出庫金額 420 + 800 +
//   0.0105, 販売価格 120 + 150 + 200 + 80 + 1,000 + 3 × 0.0035 = 1,550.0105,
//   振込金額 2,340.0105, 粗利 1,160.
// The months from October 2024 (入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額,
//   粗利, 在庫金額, turnover, 利益率; turnovers and ratios of the figures as
//   shown):
//   carry-over  45, 1,200.0205 (1,200 + 0.0175 + 0.003), stock 1,200.0205
//   2024/12     15, 1,700, 5 + 6.5 − 4 = 7.5, 500 + 2.5 × 120 = 800, 1,100,
//               300, 1,200.0205 + 1,700 − 800 − 300 + 300 = 2,100.0205,
//               1,600 / (1,200.02 + 2,100.02) = 0.48, 27.27
//   2025/01     −, −, 3 + 2 − 1 + 3 = 7, 300 + 120 + 0.0105 = 420.0105,
//               240 + 2,000 − 1,000 + 0.0105 = 1,240.0105, −60 + 1,800 − 880
//               = 860, 2,100.0205 − 420.0105 + 840 = 2,520.01,
//               840.02 / (2,100.02 + 2,520.01) = 0.18, 86,000 / 1,240.01
//               = 69.35
//   合計 of the lines as shown 60, 2,900.02, 14.5, 1,220.01, 2,340.01
//   first half and year: 2,440.02 / 3,720.03 = 0.66, 116,000 / 2,340.01
//               = 49.57; the second half moved nothing
// The days of January 2025 (the same sums, the stock's change last): the
//   5th 3, 300, 240, −60, −300; the 9th 2, 240, 2,000, 1,800, −240; the
//   10th the count +840; the 11th −1, −120, −1,000, −880, +120; the 12th to
//   14th 1, 0.0035, 0.0035, 0, −0.0035 each (0 as shown); the 20th the count,
//   0; 合計 of the rows as shown 7, 420, 1,240, 860, 420.
// ABC (value, running total, share, cumulative share, group):
//   在庫金額  F 2,520; G 0.007 and J 0.003 show 0; H 0 — 2,520 in all
//   在庫数    J 30 (56.6); F 21 (39.6, 96.2); G 2 (3.8); H 0
//   出庫金額  H 800 (65.6); F 420 (34.4, 100.0); G 0.01 (0.0)
//   出庫数    H 8 (55.2); F 3.5 (24.1, 79.3); G 3 (20.7) — still A
//   振込金額  F 1,500 (64.1); H 840 (35.9, 100.0); G 0.01 (0.0)
//   粗利(黒字) F 2,140 − 1,020 = 1,120 (91.8); H 100 (8.2); G 0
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

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ABCPrintFrm.h"
#include "AnsiCodec.h"
#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DelivExportFrm.h"
#include "DialogOpeners.h"
#include "ExportFrm.h"
#include "FileChooser.h"
#include "GalleryProject.h"
#include "HistoryMovementWrites.h"
#include "Kvsetsdef.h"
#include "ListReportForm.h"
#include "MainFrm.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MoneyAmount.h"
#include "NumberFormat.h"
#include "ParetoChartFrm.h"
#include "PeriodSummary.h"
#include "PdfTools.h"
#include "ProjectSettings.h"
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
#include "SummaryFigures.h"
#include "SummaryFrm.h"
#include "Summaryoptiondef.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "Wshistorydef.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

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

using Figures = std::vector<const char*>;

QStringList Texts(const Figures& figures) {
  QStringList texts;
  for (const char* f : figures) texts << U(f);
  return texts;
}

// What the hand worked out for a project, place by place.
struct Hand {
  // The stock-list columns read everywhere, by caption, and each item's
  // figures under them; the totals row.
  Figures captions;
  std::map<QString, Figures> items;
  Figures listTotals;
  // The stored values a search by range finds each item by: what the list
  // shows, to four decimals (an empty 出庫数 is stored as 0).
  std::map<QString, std::vector<std::pair<const char*, double>>> stored;
  // One item's history, its totals row: 出庫数, 入庫数, 出庫金額, 販売価格,
  // 振込金額, 粗利, 在庫数.
  QString historyItem;
  Figures history;
  // The summary window's in/out list of the whole project, its totals row:
  // 入庫数, 出庫数, 出庫金額, 販売価格, 振込金額, 粗利.
  Figures inOut;
  // A monthly table: the whole project or the selected folder, the year and
  // the first month (combo indexes); lines by number (0 the carry-over):
  // 入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利, 在庫金額, 月間在庫回転率,
  // 月間利益率(%); one line's year and month; the 合計 row's 入庫数 to
  // 振込金額; the turnovers and ratios of the halves and the year.
  struct Months {
    bool wholeProject;
    int year, month;
    std::vector<std::pair<int, Figures>> lines;
    std::pair<int, Figures> label;
    Figures totals, spans;
  };
  std::vector<Months> months;
  // A daily table: scope, year and month (combo indexes); days: 入庫数,
  // 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利 and the stock amount's change;
  // the 合計 row.
  struct Days {
    bool wholeProject;
    int year, month;
    std::vector<std::pair<int, Figures>> days;
    Figures totals;
  };
  std::vector<Days> days;
  // ABC of the whole project by every measure (its button): each line's
  // 商品名, value, running total, share, cumulative share, group; no lines
  // hide the table.
  std::vector<std::pair<const char*, std::vector<Figures>>> abc;
  // The Pareto chart of one measure: the categories, the bars and the
  // line's points after the first.
  const char* paretoButton;
  Figures categories;
  std::vector<double> bars, line;
};

class FiguresTest : public kvtest::ProgramTest {
 protected:
  using ProgramTest::ProgramTest;

  void SetUp() override {
    kv::SetSummaryOptionsClock([] { return QDate(2025, 6, 15); });
    ProgramTest::SetUp();
  }
  void TearDown() override {
    presenter_.reset();
    ProgramTest::TearDown();
    kv::SetSummaryOptionsClock({});
  }

  // The project opened from the launcher and its main window shown; every
  // message from here on is answered Yes and kept.
  TMainForm* OpenAndShow() {
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) {
      messages_ << r.text;
      return kv::kAnswerYes;
    });
    TMainForm* main = OpenFromLauncher();
    if (!main) return nullptr;
    main->show();
    QApplication::processEvents();
    return main;
  }
  // No message said that something failed.
  void ExpectNoFailure() const {
    EXPECT_TRUE(messages_.filter(QStringLiteral("失敗")).isEmpty()) << messages_.join('|').toStdString();
  }

  // The monthly table of the scope, the year and the first month (combo
  // indexes), closing at the month's end.
  static void ShowMonths(TSummaryForm& summary, bool wholeProject, int year, int month) {
    summary.Radio(wholeProject ? QStringLiteral("MonthSummaryWholeRBtn") : QStringLiteral("MonthSummarySelectFolderRBtn"))
        ->setChecked(true);
    summary.Combo(QStringLiteral("YearCBox"))->SetItemIndex(year);
    summary.Combo(QStringLiteral("SumMonthCBox"))->SetItemIndex(month);
    summary.Combo(QStringLiteral("CutoffDateCBox"))->SetItemIndex(0);
    summary.KindButton(TSummaryForm::pgMonth)->Click();
  }
  // The daily table of the scope, the year and the month (combo indexes).
  static void ShowDays(TSummaryForm& summary, bool wholeProject, int year, int month) {
    summary.Radio(wholeProject ? QStringLiteral("DaySummaryWholeRBtn") : QStringLiteral("DaySummarySelectFolderRBtn"))
        ->setChecked(true);
    summary.Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(year);
    summary.Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(month);
    summary.KindButton(TSummaryForm::pgDay)->Click();
  }

  QStringList messages_;
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;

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
  static bool Run(const std::vector<std::function<bool()>>& movements) {
    for (const auto& movement : movements)
      if (!movement()) return false;
    return true;
  }

  // Reads every place the program shows the figures and expects the hand's.
  void ExpectEverywhere(const Hand& hand) {
    TMainForm* main = OpenAndShow();
    ASSERT_NE(main, nullptr);

    XyxGrid* grid = main->StockGrid();
    ASSERT_NE(grid, nullptr);
    {
      SCOPED_TRACE("after the opening");
      ExpectTheList(grid, hand);
    }
    // Each item read again as a movement reads its item: the same figures.
    for (const auto& [item, figures] : hand.items) ASSERT_TRUE(ReloadStockItem(GlobalStockList, item, true));
    {
      SCOPED_TRACE("each item read again");
      ExpectTheList(grid, hand);
    }
    // The search by each range finds the item by what its row shows.
    for (const auto& [item, values] : hand.stored)
      for (const auto& [caption, value] : values)
        EXPECT_TRUE(kvtest::FoundByRange(U(caption), value, item))
            << item.toStdString() << " by " << caption << " " << value;

    ExpectTheHistory(hand);
    EXPECT_TRUE(kvtest::WhileModal([] { ShowSummaryDialog(); }, [&](QDialog& window) {
      ExpectTheSummaries(static_cast<TSummaryForm&>(window), hand);
    }));
    ExpectThePrint(*main, hand);
    ExpectTheCsv(*main, hand);
    ExpectNoFailure();
    main->hide();
  }

  // The stock grid's texts under the hand's captions in `row`.
  static QStringList ListRow(XyxGrid* grid, int row, const Hand& hand, std::map<QString, int>& columnOf) {
    QStringList shown;
    for (const char* caption : hand.captions) {
      const auto c = columnOf.find(U(caption));
      shown << (c == columnOf.end() ? U("<no column>") : grid->GetDispStr(row, c->second));
    }
    return shown;
  }
  // Every item's row and the totals row, as the stock grid draws them.
  static void ExpectTheList(XyxGrid* grid, const Hand& hand) {
    std::map<QString, int> columnOf;
    for (int c = 0; c < grid->ColCount(); ++c) columnOf[Bare(grid->GetStr(0, c))] = c;
    for (const auto& [item, figures] : hand.items) {
      const int row = GlobalStockGrid.FindRowOfGoodsTurn(item);
      ASSERT_GE(row, grid->FixedRows()) << item.toStdString();
      EXPECT_EQ(Line(ListRow(grid, row, hand, columnOf)), Line(Texts(figures))) << item.toStdString();
    }
    // The totals row is worked out when one of its cells is drawn, for
    // every column alike; a cell shows its column's text when it is drawn.
    grid->grab();
    QStringList totals;
    for (const char* caption : hand.captions) totals << GlobalStockGrid.TotalsCache().texts[columnOf[U(caption)]];
    EXPECT_EQ(Line(totals), Line(Texts(hand.listTotals))) << "the totals row";
  }

  // The item's history in the take-back window, its totals row.
  static void ExpectTheHistory(const Hand& hand) {
    EXPECT_TRUE(kvtest::WhileModal([&] { ShowReturnDialog(hand.historyItem); }, [&](QDialog& window) {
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
                Line(Texts(hand.history)))
          << "the history of " << hand.historyItem.toStdString();
    }));
  }

  static void ExpectTheSummaries(TSummaryForm& summary, const Hand& hand) {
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
    EXPECT_EQ(Line(inOut), Line(Texts(hand.inOut))) << "the in/out list";

    for (const Hand::Months& m : hand.months) {
      SCOPED_TRACE(m.wholeProject ? "the months of the whole project" : "the months of the folder");
      ShowMonths(summary, m.wholeProject, m.year, m.month);
      ASSERT_FALSE(table->isHidden());
      for (const auto& [line, figures] : m.lines)
        EXPECT_EQ(Line(RowTexts(table, line + 2).mid(2)), Line(Texts(figures))) << "line " << line;
      EXPECT_EQ(Line(RowTexts(table, m.label.first + 2).mid(0, 2)), Line(Texts(m.label.second)));
      EXPECT_EQ(Line(RowTexts(table, 1).mid(2, 5)), Line(Texts(m.totals))) << "合計";
      QStringList spans;
      for (int i = 0; i < 6; ++i) spans << summary.ValueLabel(i)->text();
      EXPECT_EQ(Line(spans), Line(Texts(m.spans))) << "the halves and the year";
    }

    for (const Hand::Days& d : hand.days) {
      SCOPED_TRACE(d.wholeProject ? "the days of the whole project" : "the days of the folder");
      ShowDays(summary, d.wholeProject, d.year, d.month);
      ASSERT_FALSE(table->isHidden());
      for (const auto& [day, figures] : d.days)
        EXPECT_EQ(Line(RowTexts(table, day + 1).mid(1)), Line(Texts(figures))) << "day " << day;
      EXPECT_EQ(Line(RowTexts(table, 1)), Line(Texts(d.totals))) << "合計";
    }

    summary.Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
    summary.KindButton(TSummaryForm::pgAbc)->Click();
    for (const auto& [button, lines] : hand.abc) {
      SCOPED_TRACE(button);
      summary.Radio(U(button))->click();
      ASSERT_EQ(table->isHidden(), lines.empty());
      if (lines.empty()) continue;
      ASSERT_EQ(table->RowCount(), 1 + static_cast<int>(lines.size()));
      for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Line(RowTexts(table, static_cast<int>(i) + 1).mid(1, 6)), Line(Texts(lines[i]))) << "line " << i + 1;
    }

    // The Pareto chart: the bars and the line as drawn.
    summary.Radio(U(hand.paretoButton))->click();
    EXPECT_TRUE(kvtest::WhileModal([&] { summary.ParetoChartBtnClick(); }, [&](QDialog& chartWindow) {
      const kv::ParetoChartView& chart = *static_cast<TParetoChartForm&>(chartWindow).GraphChart;
      EXPECT_EQ(Line(chart.BottomAxis()->categories()), Line(Texts(hand.categories)));
      ASSERT_EQ(chart.BarSet()->count(), static_cast<int>(hand.bars.size()));
      for (int i = 0; i < chart.BarSet()->count(); ++i)
        EXPECT_NEAR(chart.BarSet()->at(i), hand.bars[static_cast<std::size_t>(i)], 1e-9) << i;
      const QList<QPointF> line = chart.Series2()->points();
      ASSERT_EQ(line.size(), static_cast<qsizetype>(hand.line.size()) + 1);
      for (std::size_t i = 0; i < hand.line.size(); ++i)
        EXPECT_NEAR(line[static_cast<qsizetype>(i) + 1].y(), hand.line[i], 1e-9) << i + 1;
    }));
  }

  // 品番 and the figures ticked in the print dialog; the printed cells of
  // the prepared pages, as the preview shows them.
  static void ExpectThePrint(TMainForm& main, const Hand& hand) {
    QStringList printed;
    QStringList printedCaptions;
    QStringList wanted = {U("品番")};
    for (const char* caption : hand.captions) wanted << U(caption);
    EXPECT_TRUE(kvtest::WhileModal([&] { main.MenuAction(QStringLiteral("StockListPrintMenu"))->trigger(); },
                                   [&](QDialog& window) {
      auto& dialog = static_cast<TStockListPrintForm&>(window);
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
    ASSERT_EQ(printedCaptions.size(), wanted.size());
    // The print writes a figure with up to two decimals and drops trailing
    // zeros: the list's 40.0 prints as 40.
    const auto asPrinted = [](QString text) {
      if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
      }
      return text;
    };
    for (const auto& [item, figures] : hand.items) {
      SCOPED_TRACE(item.toStdString());
      const qsizetype at = printed.indexOf(item);
      ASSERT_GE(at, 0) << printed.join(QLatin1Char('|')).toStdString();
      QStringList want;
      for (const QString& caption : printedCaptions.mid(1))
        for (std::size_t f = 0; f < hand.captions.size(); ++f)
          if (caption == U(hand.captions[f])) want << asPrinted(U(figures[f]));
      EXPECT_EQ(Line(printed.mid(at + 1, want.size())), Line(want));
    }
  }

  // The CSV export of the list with 品番 and the figures ticked.
  void ExpectTheCsv(TMainForm& main, const Hand& hand) {
    const QString csvPath = tmp_.filePath(QStringLiteral("figures.csv"));
    QStringList wanted = {U("品番")};
    for (const char* caption : hand.captions) wanted << U(caption);
    EXPECT_TRUE(kvtest::WhileModal([&] { main.MenuAction(QStringLiteral("ExportMenu"))->trigger(); },
                                   [&](QDialog& window) {
      auto& form = static_cast<TExportForm&>(window);
      ClsExportDispList& list = form.ExportList();
      QStringList captions;
      for (int i = 0; i < list.ItemCount(); ++i) {
        const bool tick = wanted.contains(list.ItemAt(i)->text(0));
        list.ItemAt(i)->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
        if (tick) captions << list.ItemAt(i)->text(0);
      }
      ASSERT_EQ(captions.size(), wanted.size());
      const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return csvPath; });
      form.CSVOutBtn()->Click();
      QFile file(csvPath);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      const QStringList rows =
          AnsiToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
              .split(QStringLiteral("\r\n"));
      for (const auto& [item, figures] : hand.items) {
        QStringList cells;
        for (const QString& caption : captions) {
          if (caption == U("品番")) cells << '"' + item + '"';
          for (std::size_t f = 0; f < hand.captions.size(); ++f)
            if (caption == U(hand.captions[f])) cells << '"' + U(figures[f]) + '"';
        }
        EXPECT_TRUE(rows.contains(cells.join(QLatin1Char(',')))) << rows.join(QLatin1Char('\n')).toStdString();
      }
    }));
  }
};

// ---------------------------------------------------------------- the first project

const QString kF = QStringLiteral("F001");  // 数字の品
const QString kG = QStringLiteral("G001");  // 二番の品
const QString kH = QStringLiteral("H001");  // 三番の品
const QString kJ = QStringLiteral("J001");  // 四番の品

class FiguresEverywhere : public FiguresTest {
 protected:
  FiguresEverywhere() : FiguresTest(QStringLiteral("FIGURES"), U("数字の案件")) {}

  bool Seed() override {
    if (!kvtest::ShowEveryListColumn()) return false;
    if (!kvtest::AddItem(kF, U("数字の品"), 100) || !kvtest::AddItem(kG, U("二番の品"), 0.0035) ||
        !kvtest::AddItem(kH, U("三番の品"), 100) || !kvtest::AddItem(kJ, U("四番の品"), 0.0001))
      return false;
    QString four;
    if (!Run({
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
        }))
      return false;
    // The builders file items in no folder; the list opens on the top one.
    return kvtest::CheckConsistency({{kF, kG, kH, kJ}}).isEmpty() && MoveStockToFolder({kF, kG, kH, kJ}, ROOT_FOLDER_ID);
  }
};

// The figures of the first project, as worked out above.
Hand FirstProject() {
  Hand hand;
  hand.captions = {"仕入個数", "在庫数", "出庫数", "在庫金額", "販売価格", "手数料", "振込金額", "粗利", "出庫金額", "利益率(%)"};
  hand.items = {
      {kF, {"20", "21", "-1", "2,520", "1,500", "50", "1,500", "1,120", "-120", "74.7"}},
      {kG, {"5", "2", "3", "0", "0.01", "0", "0.01", "0", "0.01", "0.0"}},
      {kH, {"0", "0", "", "0", "840", "0", "840", "40", "", "4.8"}},
      {kJ, {"30", "30", "", "0", "", "", "", "", "", ""}},
  };
  hand.listTotals = {"55", "53", "2", "2,520", "2,340.01", "50", "2,340.01", "1,160", "-119.99", "49.6"};
  const auto searched = [](const std::vector<double>& values) {
    const char* const captions[] = {"仕入個数", "在庫数", "出庫数", "在庫金額", "販売価格", "手数料", "振込金額", "粗利"};
    std::vector<std::pair<const char*, double>> out;
    for (std::size_t f = 0; f < values.size(); ++f) out.emplace_back(captions[f], values[f]);
    return out;
  };
  hand.stored = {
      {kF, searched({20, 21, -1, 2520, 1500, 50, 1500, 1120})},
      {kG, searched({5, 2, 3, 0.007, 0.0105, 0, 0.0105, 0})},
      {kH, searched({0, 0, 0, 0, 840, 0, 840, 40})},
      {kJ, searched({30, 30, 0, 0.003})},
  };
  hand.historyItem = kF;
  hand.history = {"3.5", "20", "420", "1,350", "1,500", "1,120", "21"};
  hand.inOut = {"60", "14.5", "1,220.0105", "1,550.0105", "2,340.0105", "1,160"};
  // The months from October 2024.
  hand.months = {{true,
                  24,
                  9,
                  {
                      {0, {"45", "1,200.02", "", "", "", "", "1,200.02", "", ""}},
                      {1, {"", "", "", "", "", "", "1,200.02", "", ""}},
                      {3, {"15", "1,700", "7.5", "800", "1,100", "300", "2,100.02", "0.48", "27.27"}},
                      {4, {"", "", "7", "420.01", "1,240.01", "860", "2,520.01", "0.18", "69.35"}},
                      {5, {"", "", "", "", "", "", "2,520.01", "", ""}},
                      {12, {"", "", "", "", "", "", "2,520.01", "", ""}},
                  },
                  {3, {"2024", "12"}},
                  {"60", "2,900.02", "14.5", "1,220.01", "2,340.01"},
                  {"0.66", "", "0.66", "49.57", "", "49.57"}}};
  // The days of January 2025.
  hand.days = {{true,
                25,
                0,
                {
                    {4, {"", "", "", "", "", "", ""}},
                    {5, {"", "", "3", "300", "240", "-60", "-300"}},
                    {9, {"", "", "2", "240", "2,000", "1,800", "-240"}},
                    {10, {"", "", "", "", "", "", "840"}},
                    {11, {"", "", "-1", "-120", "-1,000", "-880", "120"}},
                    {12, {"", "", "1", "0", "0", "0", "0"}},
                    {13, {"", "", "1", "0", "0", "0", "0"}},
                    {14, {"", "", "1", "0", "0", "0", "0"}},
                    {20, {"", "", "", "", "", "", "0"}},
                },
                {"", "", "", "7", "420", "1,240", "860", "420"}}};
  hand.abc = {
      {"StockMoneyRBtn",
       {{"数字の品", "2,520", "2,520", "100.0", "100.0", "A"},
        {"二番の品", "0", "2,520", "0.0", "100.0", "C"},
        {"四番の品", "0", "2,520", "0.0", "100.0", "C"},
        {"三番の品", "0", "2,520", "0.0", "100.0", "C"}}},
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
       {{"数字の品", "1,120", "1,120", "91.8", "91.8", "A"},
        {"三番の品", "100", "1,220", "8.2", "100.0", "C"},
        {"二番の品", "0", "1,220", "0.0", "100.0", "C"}}},
      {"MinusGrossProfitRBtn", {{"三番の品", "-60", "-60", "100.0", "100.0", "A"}}},
  };
  // The shipped amounts.
  hand.paretoButton = "ShipmentMoneyRBtn";
  hand.categories = {" ", "三番の品", "数字の品", "二番の品"};
  // The values and cumulative shares as the table shows them.
  hand.bars = {0, 800, 420, 0.01};
  hand.line = {65.6, 100, 100};
  return hand;
}

TEST_F(FiguresEverywhere, EveryPlaceShowsTheFiguresWorkedOutByHand) { ExpectEverywhere(FirstProject()); }

// ---------------------------------------------------------------- the second project
//
// Take-backs that do not divide their shipment, a shipment without 粗利 and
// shipments with 出庫経費, in March 2025. 三分の品 and 七分の品 stand in the
// top folder, the others in its folder 二の棚 (the list shows the folders
// below the one selected). 原価 stays as received.
//
//   date   item  movement
//   03/01  K001  三分の品 10 received at 100; L001 七分の品 8 at 110;
//                N001 旧取込の品 5 at 600; P001 経費の品 9 at 100;
//                Q001 送料の品 6 at 100: 入庫金額 1,000 + 880 + 3,000 +
//                900 + 600 = 6,380
//   03/02  K001  3 shipped at 400 for 振込金額 1,000: 粗利 1,000 − 300 = 700
//   03/03  K001  1 back: of 1,000, round(1,000 × 1/3) = 333 paid back (whole
//                yen); the cost 300 × 1/3 = 100; 粗利 −(333 − 100) = −233
//   03/04  K001  1 back: round(1,000 × 2/3) − 333 = 667 − 333 = 334; 粗利
//                −234
//   03/05  K001  the last: 1,000 − 667 = 333; 粗利 −233; together 1,000 and
//                700: nothing stays
//   03/06  L001  7 shipped at 160 for 1,100: 粗利 1,100 − 770 = 330
//   03/07  L001  2 back: round(1,100 × 2/7) = round(314.29) = 314; cost 220;
//                粗利 −94
//   03/08  L001  3 back: round(1,100 × 5/7) = round(785.71) = 786, less 314:
//                472; cost 330; 粗利 −142
//   03/09  L001  the last 2: 1,100 − 786 = 314; 粗利 −94; together 1,100
//                and 330
//   03/10  N001  2 shipped at 1,000 for 2,000, stored without 粗利
//   03/11  N001  1 back: 1,000 paid back, no 粗利 given back
//   03/12  P001  4 shipped at 150, 手数料 15, 振込金額 600, 出庫経費 50:
//                粗利 600 − 60 − 50 − 400 = 90
//   03/13  P001  2 back: 300 paid back, fee 30, cost 200: 粗利 −70; the
//                expense stays: 300 − 30 − 50 − 200 = 20 is left
//   03/14  Q001  4 shipped as P001
//   03/15  Q001  2 back as P001: −70
//   03/16  Q001  the other 2: −70; 粗利 90 − 140 = −50 = −出庫経費
//
// The stock list (仕入個数, 在庫数, 出庫数, 在庫金額, 販売価格, 手数料, 振込金額,
// 出庫経費, 粗利, 出庫金額, 利益率):
//   K001  10, 10, 3 − 3 = 0, 1,000, 1,200 − 1,200 = 0, none, 0, none, 0,
//         0, none (振込金額 0)
//   L001  8, 8, 0, 880, 1,120 − 1,120 = 0, none, 0, none, 0, 0, none
//   N001  5, 4, 1, 2,400, 1,000, none, 1,000, none, none, 600, none (no
//         粗利, no ratio)
//   P001  9, 7, 2, 700, 600 − 300 = 300, 60 − 30 = 30, 300, 50, 20, 200,
//         20 / 300 = 6.7
//   Q001  6, 6, 0, 600, 0, 0, 0, 50, −50, 0, none
//   totals 38, 35, 3, 5,580, 1,300, 30, 1,300, 100, −30, 800, −2.3
// The history of P001: 出庫数 4 − 2 = 2, 入庫数 9, 出庫金額 200, 販売価格 150
//   (the shipment's unit; the take-back shows none), 振込金額 300, 粗利 20,
//   在庫数 7.
// The in/out list of the project: 入庫数 38, 出庫数 20 − 17 = 3, 出庫金額 800,
//   販売価格 400 + 160 + 1,000 + 150 + 150 = 1,860 (the shipments' units),
//   振込金額 5,300 − 4,000 = 1,300, 粗利 1,210 − 1,240 = −30.
// The months of 2025 (the whole project): March 38, 6,380, 3, 800, 1,300,
//   −30, 6,380 − 800 = 5,580, turnover 2 × 800 / 5,580 = 0.29, 利益率
//   −30 / 1,300 = −2.31; the other months only the stock amount (0 before,
//   5,580 after); the first half and the year as March, the second half
//   nothing. The top folder (三分の品, 七分の品): March 18, 1,880, 0, 0, 0, 0,
//   1,880, no turnover (nothing stayed shipped) and no 利益率 (nothing stayed
//   paid).
// The days of March (入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利, the
//   stock's change; amounts cut to two decimals): the 1st 38, 6,380,
//   +6,380; the 2nd 3, 300, 1,000, 700, −300; the 3rd and the 5th −1, −100,
//   −333, −233, +100, the 4th −1, −100, −334, −234, +100; the 6th 7, 770,
//   1,100, 330, −770; the 7th and 9th −2, −220, −314, −94, +220; the 8th −3,
//   −330, −472, −142, +330; the 10th 2, 1,200, 2,000, none, −1,200; the 11th −1,
//   −600, −1,000, none, +600; the 12th and 14th 4, 400, 600, 90, −400; the
//   13th, 15th and 16th −2, −200, −300, −70, +200; 合計 38, 6,380, 3, 800,
//   1,300, −30, 5,580. The top folder: the 1st 18, 1,880, +1,880, the 2nd
//   to the 9th as above, 合計 18, 1,880, 0, 0, 0, 0, 1,880.
// ABC (value, running total, share, cumulative share, group; lines of equal
//   value in the order their shipments' sums gave them):
//   在庫金額  N 2,400 (43.0); K 1,000 (17.9, 60.9); L 880 (15.8, 76.7); P 700
//            (12.5, 89.2, still A); Q 600 (10.8, 100, B) — 5,580
//   在庫数    K 10 (28.6); L 8 (22.8, 51.4); P 7 (20.0, 71.4); Q 6 (17.2,
//            88.6, A); N 4 (11.4, 100, B) — 35 (a share is the step of the
//            shown cumulative shares: 51.4 − 28.6, not 8 / 35 = 22.9)
//   出庫金額  N 1,200 − 600 = 600 (75.0); P 400 − 200 = 200 (25.0, A); L, Q,
//            K 0 (C)
//   出庫数    P 2 (66.7); N 1 (33.3, A); L, Q, K 0
//   振込金額  N 1,000 (76.9); P 300 (23.1, A); L, K, Q 0
//   粗利(黒字) the shipments of 粗利 ≥ 0 less the shares reversed: P 90 − 70
//            = 20; K 700 − 700 = 0; L 330 − 330 = 0; Q 90 − 140 = −50; N none
//            (its shipment counted none): running 20, 20, 20, −30, shares
//            of 30: 66.7, 0, 0, 166.7, cumulative 66.7, 66.7, 66.7, 100, all A
//   粗利(赤字) none
// The Pareto chart of 振込金額: N 1,000 and P 300 (76.9 and 100 %); a line of
//   0 draws no bar.

const QString kK = QStringLiteral("K001");  // 三分の品
const QString kL = QStringLiteral("L001");  // 七分の品
const QString kN = QStringLiteral("N001");  // 旧取込の品
const QString kP = QStringLiteral("P001");  // 経費の品
const QString kQ = QStringLiteral("Q001");  // 送料の品

class TakeBackFigures : public FiguresTest {
 protected:
  TakeBackFigures() : FiguresTest(QStringLiteral("TAKEBACK"), U("取戻の案件")) {}

  bool Seed() override {
    if (!kvtest::ShowEveryListColumn()) return false;
    // The folder 二の棚 below the top one; the list shows both.
    StockFolderList folders;
    if (!LoadStockFolders(folders, QString::fromUtf8(kStandardFolderSetId))) return false;
    StockFolderRecord shelf;
    StockFolderRecordInitWithId(shelf, 1);
    shelf.name = U("二の棚");
    shelf.parent = ROOT_FOLDER_ID;
    shelf.rank = 1;
    shelf.open = 1;
    folders.Items().insert(folders.Items().end() - 1, shelf);
    if (!SaveStockFolderList(folders, QString::fromUtf8(kStandardFolderSetId))) return false;
    ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = true;
    if (!SaveProjectSettings()) return false;

    const struct {
      const QString& item;
      const char* name;
      double cost, received;
    } items[] = {{kK, "三分の品", 100, 10},
                 {kL, "七分の品", 110, 8},
                 {kN, "旧取込の品", 600, 5},
                 {kP, "経費の品", 100, 9},
                 {kQ, "送料の品", 100, 6}};
    for (const auto& i : items)
      if (!kvtest::AddItem(i.item, U(i.name), i.cost) ||
          !kvtest::AddReceiptAtCost(i.item, i.received, i.cost, U("2025/03/01")))
        return false;
    const double none = kv::kUnsetDouble;
    QString shipment;
    const auto ship = [&](const QString& item, double pieces, const kvtest::ShipmentMoney& money, const char* date) {
      shipment = kvtest::AddPricedShipment(item, pieces, money, U(date));
      return !shipment.isEmpty();
    };
    const auto back = [&](const QString& item, double pieces, const char* date) {
      return kvtest::TakeBack(item, shipment, pieces, U(date));
    };
    if (!Run({
            [&] { return ship(kK, 3, {400, none, 1000, 700}, "2025/03/02"); },
            [&] { return back(kK, 1, "2025/03/03") && back(kK, 1, "2025/03/04") && back(kK, 1, "2025/03/05"); },
            [&] { return ship(kL, 7, {160, none, 1100, 330}, "2025/03/06"); },
            [&] { return back(kL, 2, "2025/03/07") && back(kL, 3, "2025/03/08") && back(kL, 2, "2025/03/09"); },
            [&] { return ship(kN, 2, {1000, none, 2000, none}, "2025/03/10") && back(kN, 1, "2025/03/11"); },
            [&] { return ship(kP, 4, {150, 15, 600, 90, 50}, "2025/03/12") && back(kP, 2, "2025/03/13"); },
            [&] {
              return ship(kQ, 4, {150, 15, 600, 90, 50}, "2025/03/14") && back(kQ, 2, "2025/03/15") &&
                     back(kQ, 2, "2025/03/16");
            },
        }))
      return false;
    return kvtest::CheckConsistency({{kK, kL, kN, kP, kQ}}).isEmpty() && MoveStockToFolder({kK, kL}, ROOT_FOLDER_ID) &&
           MoveStockToFolder({kN, kP, kQ}, 1);
  }
};

// The figures of the second project, as worked out above.
Hand SecondProject() {
  Hand hand;
  hand.captions = {"仕入個数", "在庫数", "出庫数",   "在庫金額", "販売価格", "手数料",
                   "振込金額", "出庫経費", "粗利", "出庫金額", "利益率(%)"};
  hand.items = {
      {kK, {"10", "10", "0", "1,000", "0", "", "0", "", "0", "0", ""}},
      {kL, {"8", "8", "0", "880", "0", "", "0", "", "0", "0", ""}},
      {kN, {"5", "4", "1", "2,400", "1,000", "", "1,000", "", "", "600", ""}},
      {kP, {"9", "7", "2", "700", "300", "30", "300", "50", "20", "200", "6.7"}},
      {kQ, {"6", "6", "0", "600", "0", "0", "0", "50", "-50", "0", ""}},
  };
  hand.listTotals = {"38", "35", "3", "5,580", "1,300", "30", "1,300", "100", "-30", "800", "-2.3"};
  hand.stored = {
      {kK, {{"仕入個数", 10}, {"在庫数", 10}, {"出庫数", 0}, {"在庫金額", 1000}, {"販売価格", 0}, {"振込金額", 0}, {"粗利", 0}}},
      {kL, {{"仕入個数", 8}, {"在庫数", 8}, {"出庫数", 0}, {"在庫金額", 880}, {"販売価格", 0}, {"振込金額", 0}, {"粗利", 0}}},
      {kN, {{"仕入個数", 5}, {"在庫数", 4}, {"出庫数", 1}, {"在庫金額", 2400}, {"販売価格", 1000}, {"振込金額", 1000}}},
      {kP,
       {{"仕入個数", 9}, {"在庫数", 7}, {"出庫数", 2}, {"在庫金額", 700}, {"販売価格", 300}, {"手数料", 30},
        {"振込金額", 300}, {"粗利", 20}}},
      {kQ,
       {{"仕入個数", 6}, {"在庫数", 6}, {"出庫数", 0}, {"在庫金額", 600}, {"販売価格", 0}, {"手数料", 0},
        {"振込金額", 0}, {"粗利", -50}}},
  };
  hand.historyItem = kP;
  hand.history = {"2", "9", "200", "150", "300", "20", "7"};
  hand.inOut = {"38", "3", "800", "1,860", "1,300", "-30"};
  const auto stockOnly = [](const char* stock) { return Figures{"", "", "", "", "", "", stock, "", ""}; };
  // The months of 2025 from January.
  hand.months = {
      {true,
       25,
       0,
       {{0, stockOnly("0")},
        {2, stockOnly("0")},
        {3, {"38", "6,380", "3", "800", "1,300", "-30", "5,580", "0.29", "-2.31"}},
        {4, stockOnly("5,580")},
        {12, stockOnly("5,580")}},
       {3, {"2025", "3"}},
       {"38", "6,380", "3", "800", "1,300"},
       {"0.29", "", "0.29", "-2.31", "", "-2.31"}},
      {false,
       25,
       0,
       {{2, stockOnly("0")}, {3, {"18", "1,880", "0", "0", "0", "0", "1,880", "", ""}}, {4, stockOnly("1,880")}},
       {3, {"2025", "3"}},
       {"18", "1,880", "0", "0", "0"},
       {"", "", "", "", "", ""}},
  };
  // The days of March 2025.
  const Figures kThird = {"", "", "-1", "-100", "-333", "-233", "100"};
  const Figures kTwoOfSeven = {"", "", "-2", "-220", "-314", "-94", "220"};
  const Figures kShipped = {"", "", "4", "400", "600", "90", "-400"};
  const Figures kHalfBack = {"", "", "-2", "-200", "-300", "-70", "200"};
  const std::vector<std::pair<int, Figures>> topFolderDays = {
      {2, {"", "", "3", "300", "1,000", "700", "-300"}},
      {3, kThird},
      {4, {"", "", "-1", "-100", "-334", "-234", "100"}},
      {5, kThird},
      {6, {"", "", "7", "770", "1,100", "330", "-770"}},
      {7, kTwoOfSeven},
      {8, {"", "", "-3", "-330", "-472", "-142", "330"}},
      {9, kTwoOfSeven},
  };
  Hand::Days whole{true, 25, 2, topFolderDays, {"", "38", "6,380", "3", "800", "1,300", "-30", "5,580"}};
  whole.days.insert(whole.days.end(), {{1, {"38", "6,380", "", "", "", "", "6,380"}},
                                       {10, {"", "", "2", "1,200", "2,000", "", "-1,200"}},
                                       {11, {"", "", "-1", "-600", "-1,000", "", "600"}},
                                       {12, kShipped},
                                       {13, kHalfBack},
                                       {14, kShipped},
                                       {15, kHalfBack},
                                       {16, kHalfBack},
                                       {17, {"", "", "", "", "", "", ""}}});
  Hand::Days folder{false, 25, 2, topFolderDays, {"", "18", "1,880", "0", "0", "0", "0", "1,880"}};
  folder.days.insert(folder.days.end(), {{1, {"18", "1,880", "", "", "", "", "1,880"}},
                                         {10, {"", "", "", "", "", "", ""}}});
  hand.days = {whole, folder};
  hand.abc = {
      {"StockMoneyRBtn",
       {{"旧取込の品", "2,400", "2,400", "43.0", "43.0", "A"},
        {"三分の品", "1,000", "3,400", "17.9", "60.9", "A"},
        {"七分の品", "880", "4,280", "15.8", "76.7", "A"},
        {"経費の品", "700", "4,980", "12.5", "89.2", "A"},
        {"送料の品", "600", "5,580", "10.8", "100.0", "B"}}},
      {"NumberRemainRBtn",
       {{"三分の品", "10", "10", "28.6", "28.6", "A"},
        {"七分の品", "8", "18", "22.8", "51.4", "A"},
        {"経費の品", "7", "25", "20.0", "71.4", "A"},
        {"送料の品", "6", "31", "17.2", "88.6", "A"},
        {"旧取込の品", "4", "35", "11.4", "100.0", "B"}}},
      {"ShipmentMoneyRBtn",
       {{"旧取込の品", "600", "600", "75.0", "75.0", "A"},
        {"経費の品", "200", "800", "25.0", "100.0", "A"},
        {"七分の品", "0", "800", "0.0", "100.0", "C"},
        {"送料の品", "0", "800", "0.0", "100.0", "C"},
        {"三分の品", "0", "800", "0.0", "100.0", "C"}}},
      {"NumberDeliveryRBtn",
       {{"経費の品", "2", "2", "66.7", "66.7", "A"},
        {"旧取込の品", "1", "3", "33.3", "100.0", "A"},
        {"七分の品", "0", "3", "0.0", "100.0", "C"},
        {"送料の品", "0", "3", "0.0", "100.0", "C"},
        {"三分の品", "0", "3", "0.0", "100.0", "C"}}},
      {"FeeRBtn",
       {{"旧取込の品", "1,000", "1,000", "76.9", "76.9", "A"},
        {"経費の品", "300", "1,300", "23.1", "100.0", "A"},
        {"七分の品", "0", "1,300", "0.0", "100.0", "C"},
        {"三分の品", "0", "1,300", "0.0", "100.0", "C"},
        {"送料の品", "0", "1,300", "0.0", "100.0", "C"}}},
      {"PlusGrossProfitRBtn",
       {{"経費の品", "20", "20", "66.7", "66.7", "A"},
        {"三分の品", "0", "20", "0.0", "66.7", "A"},
        {"七分の品", "0", "20", "0.0", "66.7", "A"},
        {"送料の品", "-50", "-30", "166.7", "100.0", "A"}}},
      {"MinusGrossProfitRBtn", {}},
  };
  hand.paretoButton = "FeeRBtn";
  hand.categories = {" ", "旧取込の品", "経費の品"};
  hand.bars = {0, 1000, 300};
  hand.line = {76.9, 100};
  return hand;
}

TEST_F(TakeBackFigures, EveryPlaceShowsWhatTheShipmentsBooked) { ExpectEverywhere(SecondProject()); }

// ---------------------------------------------------------------- the in/out lists
//
// Every in/out list of a small project adds up: the take-back window's
// history, the summary's 入出庫一覧, its print read back from the PDF (every
// column chosen, on A3 across), the summary's CSV file and the in/out
// export. A take-back shows its pieces once, as sold pieces shipped back; a
// worked-out amount is the exact product rounded once, a half away from
// zero; a take-back pays back whole yen; a ratio without its 粗利 is blank.
// April to June 2025; 原価 stays as received.
//
//   date   item  movement
//   04/01  A001  三分の品 10 received at 100 (入庫金額 1,000); B001 端数の品 10
//                at 0.5 (5); C001 半端の品 5 at 0.3333 (1.6665)
//   04/02  A001  3 shipped at 333.3333 for 振込金額 1,000: 出庫金額 300, 粗利
//                700
//   04/03  A001  1 back: 1,000 / 3 = 333.33 pays 333; its cost 300 / 3 = 100;
//                粗利 100 − 333 = −233; 出庫金額 −100
//   04/04  B001  3 shipped at 1.125 for 3.375: 出庫金額 1.5, 粗利 1.875
//   04/05  C001  3 shipped at 1 for 3: 出庫金額 0.3333 × 3 = 0.9999, 粗利
//                2.0001
//   04/06  C001  1.5 back: 3 × 1.5 / 3 = 1.5 pays 2; its share of 出庫金額
//                0.9999 × 1.5 / 3 = 0.49995, a half away from zero 0.5
//                (shown −0.5); 粗利 −(2 − 0.5) = −1.5
//   05/01  D001  七分の品 10 received at 1,000 (10,000)
//   05/02  D001  7 shipped at 1,190 for 8,333: 出庫金額 7,000, 粗利 1,333
//   05/03  D001  2 back: 8,333 × 2/7 = 2,380.86 pays 2,381; cost 2,000; 粗利
//                −381; 出庫金額 −2,000
//   05/04  D001  3 back: 8,333 × 5/7 = 5,952.14, 5,952 − 2,381 = 3,571; cost
//                3,000; 粗利 −571; 出庫金額 −3,000
//   05/05  D001  the last 2: 8,333 − 5,952 = 2,381; cost 2,000; 粗利 −381;
//                nothing stays sold
//   06/01  E001  粗利なしの品 5 received at 100 (500)
//   06/02  E001  2 shipped at 1,000 for 2,000, stored without 粗利
//
// A take-back row: 出庫数 −v, 出庫金額 less its share of its shipment's,
// what it paid back under 振込金額, its 粗利; no 入庫数, 入庫金額 or 販売価格
// (a unit price: the shipment's row shows it, so 販売価格 adds up the
// shipments' units).
// The take-back window's histories, their totals (出庫数, 入庫数, 出庫金額,
// 販売価格, 振込金額, 粗利, 在庫数):
//   A001  the take-back −1, −100, −333, −233; totals 2, 10, 200, 333.3333,
//         667, 467, 8
//   C001  the take-back −1.5, −0.5, −2, −1.5; totals 1.5, 5, 0.4999 (0.9999 −
//         0.5), 1, 1, 0.5001 (2.0001 − 1.5), 3.5
//   D001  totals 0, 10, 0, 1,190, 0, 0, 10
// The summary's in/out list, its totals: 入庫数 40; 出庫数 2 + 3 + 1.5 + 0 +
//   2 = 8.5; 出庫金額 200 + 1.5 + 0.4999 + 0 + 200 = 401.9999; 販売価格
//   333.3333 + 1.125 + 1 + 1,190 + 1,000 = 2,525.4583; 振込金額 667 + 3.375 +
//   1 + 0 + 2,000 = 2,671.375; 出庫経費 none, 0; 粗利 467 + 1.875 + 0.5001 + 0
//   = 469.3751.
// The months of 2025 (入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利,
//   在庫金額, turnover, 利益率; amounts cut to two decimals):
//   04  25, 1,006.66 (1,006.6665), 6.5, 201.99 (201.9999), 671.37, 469.37
//       (469.3751), 804.66 (804.6666), 2 × 201.99 / 804.66 = 0.50, 469.37 ×
//       100 / 671.37 = 69.91 (of the figures as shown)
//   05  10, 10,000, 0, 0, 0, 0, 10,804.66, none (nothing stayed shipped),
//       none (nothing stayed paid)
//   06  5, 500, 2, 200, 2,000, none, 11,104.66, 400 / 21,909.32 = 0.02,
//       none (no 粗利)
//   合計 40, 11,506.66, 8.5, 401.99, 2,671.37; the first half and the year:
//       803.98 / 11,104.66 = 0.07, 469.37 × 100 / 2,671.37 = 17.57;
//       the second half none
// The days of May: the 1st 10, 10,000, +10,000; the 2nd 7, 7,000, 8,333,
//   1,333, −7,000; the 3rd −2, −2,000, −2,381, −381, +2,000; the 4th −3,
//   −3,000, −3,571, −571, +3,000; the 5th as the 3rd; 合計 10, 10,000, 0, 0,
//   0, 0, 10,000. June: the 2nd 2, 200, 2,000, no 粗利, −200.
// The stock list (振込金額, 粗利, 利益率(%)): A001 667, 467, 70.0; B001 3.37,
//   1.87, 55.6; C001 1, 0.5 (0.5001), 50.0; D001 0, 0, none (nothing
//   paid); E001 2,000, none, none (no 粗利); totals 2,671.37, 469.37, 17.6.

const QString kA = QStringLiteral("A001");  // 三分の品
const QString kB = QStringLiteral("B001");  // 端数の品
const QString kC = QStringLiteral("C001");  // 半端の品
const QString kD = QStringLiteral("D001");  // 七分の品
const QString kE = QStringLiteral("E001");  // 粗利なしの品

// The in/out columns a totals row adds up: 出庫数, 入庫数, 出庫金額, 販売価格,
// 振込金額, 出庫経費, 粗利.
const char* const kTotalled[] = {"出庫数", "入庫数", "出庫金額", "販売価格", "振込金額", "出庫経費", "粗利"};

// The cells of a CSV file as the program writes them: CP932, every cell
// quoted, CR LF after every row (none of these cells holds a quote).
std::vector<QStringList> CsvRows(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  std::vector<QStringList> rows;
  for (QString line :
       AnsiToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))).split(QStringLiteral("\r\n"))) {
    if (line.isEmpty()) continue;
    line.chop(1);
    rows.push_back(line.mid(1).split(QStringLiteral("\",\"")));
  }
  return rows;
}

// The rows of a table of texts (the header row first) under their header
// captions.
using TextTable = std::vector<std::map<QString, QString>>;
TextTable ByCaption(const std::vector<QStringList>& rows) {
  TextTable table;
  if (rows.empty()) return table;
  for (std::size_t r = 1; r < rows.size(); ++r) {
    std::map<QString, QString> row;
    for (qsizetype c = 0; c < rows[0].size() && c < rows[r].size(); ++c) row[Bare(rows[0][c])] = rows[r][c];
    table.push_back(row);
  }
  return table;
}

// The sum of a column's texts, as an in/out figure shows it.
QString SumOf(const TextTable& rows, std::size_t first, const QString& caption) {
  kv::MoneySum sum;
  for (std::size_t r = first; r < rows.size(); ++r) {
    double value = 0;
    const auto cell = rows[r].find(caption);
    if (cell != rows[r].end() && kv::ReadGridNumber(cell->second, value)) sum.Add(value);
  }
  return kv::MovementFigureText(sum.Value());
}

// Every totalled column of `rows` (the totals row first) adds up to its
// totals row, and no take-back row shows a received quantity or amount.
void ExpectAddsUp(const TextTable& rows, const char* where) {
  SCOPED_TRACE(where);
  ASSERT_GT(rows.size(), 1u);
  for (const char* caption : kTotalled)
    EXPECT_EQ(rows[0].at(U(caption)), SumOf(rows, 1, U(caption))) << caption;
  int takeBacks = 0;
  for (const auto& row : rows) {
    if (row.at(U("種別")) != U("取戻")) continue;
    ++takeBacks;
    EXPECT_EQ(row.at(U("入庫数")) + row.at(U("入庫金額")) + row.at(U("販売価格")), QString()) << "a take-back";
  }
  EXPECT_EQ(takeBacks, 5);
}

// A grid's rows from row 0 on as it shows them.
std::vector<QStringList> GridRows(XyxGrid& grid) {
  std::vector<QStringList> rows;
  for (int r = 0; r < grid.RowCount(); ++r) rows.push_back(RowTexts(&grid, r));
  return rows;
}

class InOutFigures : public FiguresTest {
 protected:
  InOutFigures() : FiguresTest(QStringLiteral("INOUT"), U("入出庫の案件")) {}

  bool Seed() override {
    if (!kvtest::ShowEveryListColumn()) return false;
    const struct {
      const QString& item;
      const char* name;
      double cost, received;
      const char* date;
    } items[] = {{kA, "三分の品", 100, 10, "2025/04/01"},
                 {kB, "端数の品", 0.5, 10, "2025/04/01"},
                 {kC, "半端の品", 0.3333, 5, "2025/04/01"},
                 {kD, "七分の品", 1000, 10, "2025/05/01"},
                 {kE, "粗利なしの品", 100, 5, "2025/06/01"}};
    for (const auto& i : items)
      if (!kvtest::AddItem(i.item, U(i.name), i.cost) || !kvtest::AddReceiptAtCost(i.item, i.received, i.cost, U(i.date)))
        return false;
    const double none = kv::kUnsetDouble;
    QString shipment;
    const auto ship = [&](const QString& item, double pieces, const kvtest::ShipmentMoney& money, const char* date) {
      shipment = kvtest::AddPricedShipment(item, pieces, money, U(date));
      return !shipment.isEmpty();
    };
    const auto back = [&](const QString& item, double pieces, const char* date) {
      return kvtest::TakeBack(item, shipment, pieces, U(date));
    };
    return Run({
               [&] { return ship(kA, 3, {333.3333, none, 1000, 700}, "2025/04/02") && back(kA, 1, "2025/04/03"); },
               [&] { return ship(kB, 3, {1.125, none, 3.375, 1.875}, "2025/04/04"); },
               [&] { return ship(kC, 3, {1, none, 3, 2.0001}, "2025/04/05") && back(kC, 1.5, "2025/04/06"); },
               [&] {
                 return ship(kD, 7, {1190, none, 8333, 1333}, "2025/05/02") && back(kD, 2, "2025/05/03") &&
                        back(kD, 3, "2025/05/04") && back(kD, 2, "2025/05/05");
               },
               [&] { return ship(kE, 2, {1000, none, 2000, none}, "2025/06/02"); },
           }) &&
           kvtest::CheckConsistency({{kA, kB, kC, kD, kE}}).isEmpty() &&
           MoveStockToFolder({kA, kB, kC, kD, kE}, ROOT_FOLDER_ID);
  }

  // The take-back window's history of the item: its totals (出庫数, 入庫数,
  // 出庫金額, 販売価格, 振込金額, 粗利, 在庫数) and its take-back rows
  // (出庫数, 出庫金額, 振込金額, 粗利); every column adds up.
  static void ExpectTheHistoryOf(const QString& item, const Figures& totals, const std::vector<Figures>& takeBacks) {
    SCOPED_TRACE(item.toStdString());
    EXPECT_TRUE(kvtest::WhileModal([&] { ShowReturnDialog(item); }, [&](QDialog& window) {
      auto& form = static_cast<TReturnForm&>(window);
      XyxGrid& grid = *form.ShipmentGrid();
      const TextTable rows = ByCaption(GridRows(grid));
      const auto pick = [&](const std::map<QString, QString>& row, std::initializer_list<const char*> captions) {
        QStringList texts;
        for (const char* caption : captions) texts << row.at(U(caption));
        return Line(texts);
      };
      EXPECT_EQ(pick(rows[0], {"出庫数", "入庫数", "出庫金額", "販売価格", "振込金額", "粗利", "在庫数"}), Line(Texts(totals)));
      QStringList shown, want;
      for (const auto& row : rows)
        if (row.at(U("種別")) == U("取戻")) shown << QString::fromStdString(pick(row, {"出庫数", "出庫金額", "振込金額", "粗利"}));
      for (const Figures& f : takeBacks) want << QString::fromStdString(Line(Texts(f)));
      EXPECT_EQ(shown, want);
      for (const char* caption : kTotalled) EXPECT_EQ(rows[0].at(U(caption)), SumOf(rows, 1, U(caption))) << caption;
      for (const auto& row : rows) {
        if (row.at(U("種別")) == U("取戻")) {
          EXPECT_EQ(row.at(U("入庫数")) + row.at(U("入庫金額")), QString()) << "a take-back";
        }
      }
    }));
  }
};

// The in/out list of the project in every place it is shown, printed or
// written, as worked out above.
TEST_F(InOutFigures, EveryInOutListAddsUpAndPrintsAsTheWindowShowsIt) {
  TMainForm* main = OpenAndShow();
  ASSERT_NE(main, nullptr);

  ExpectTheHistoryOf(kA, {"2", "10", "200", "333.3333", "667", "467", "8"}, {{"-1", "-100", "-333", "-233"}});
  ExpectTheHistoryOf(kC, {"1.5", "5", "0.4999", "1", "1", "0.5001", "3.5"}, {{"-1.5", "-0.5", "-2", "-1.5"}});
  ExpectTheHistoryOf(kD, {"0", "10", "0", "1,190", "0", "0", "10"},
                     {{"-2", "-2,000", "-2,381", "-381"}, {"-3", "-3,000", "-3,571", "-571"},
                      {"-2", "-2,000", "-2,381", "-381"}});

  const QString pdf = tmp_.filePath(QStringLiteral("inout.pdf"));
  const QString csv = tmp_.filePath(QStringLiteral("inout.csv"));
  std::vector<QStringList> window;
  EXPECT_TRUE(kvtest::WhileModal([] { ShowSummaryDialog(); }, [&](QDialog& w) {
    auto& summary = static_cast<TSummaryForm&>(w);
    XyxGrid& table = *summary.SummaryGrid();
    const auto figures = [&](int row, int from, int count) { return Line(RowTexts(&table, row).mid(from, count)); };

    // The in/out list of the whole project.
    summary.KindButton(TSummaryForm::pgInOut)->Click();
    ASSERT_FALSE(table.isHidden());
    window = GridRows(table);
    ASSERT_EQ(window.size(), 17u) << "the header, the totals and 15 movements";
    const TextTable rows = ByCaption(window);
    QStringList totals;
    for (const char* caption : kTotalled) totals << rows[0].at(U(caption));
    EXPECT_EQ(Line(totals), Line(Texts({"8.5", "40", "401.9999", "2,525.4583", "2,671.375", "0", "469.3751"})));
    ExpectAddsUp(rows, "the window");

    // Its print with every column, into a PDF file.
    EXPECT_TRUE(kvtest::WhileModal([&] { summary.PrintBtnClick(); }, [&](QDialog& d) {
      auto& dialog = static_cast<TABCPrintForm&>(d);
      ASSERT_EQ(dialog.LineCount(), table.ColCount());
      for (int i = 0; i < dialog.LineCount(); ++i)
        if (!dialog.LineTicked(i)) dialog.ToggleLine(i);
      dialog.SummaryRGroup()->SetItemIndex(0);
      // A3 across holds every column at the smallest size a list prints
      // (ListPrintLayout::kMinTextPoints); on A4 the longest figures of so
      // many columns would be marked "#", as every list print marks a figure
      // that does not fit at 70 % of it.
      dialog.PaperSizeRGroup()->SetItemIndex(0);
      dialog.PrintDirRGroup()->SetItemIndex(1);
      const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
      dialog.StockListPrintBtnClick(true);
    }));

    // Its CSV file.
    const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return csv; });
    summary.CSVOutBtnClick();

    // The months of 2025 from January.
    ShowMonths(summary, true, 25, 0);
    ASSERT_FALSE(table.isHidden());
    EXPECT_EQ(figures(4 + 2, 2, 9), Line(Texts({"25", "1,006.66", "6.5", "201.99", "671.37", "469.37", "804.66", "0.50", "69.91"})));
    EXPECT_EQ(figures(5 + 2, 2, 9), Line(Texts({"10", "10,000", "0", "0", "0", "0", "10,804.66", "", ""})));
    EXPECT_EQ(figures(6 + 2, 2, 9), Line(Texts({"5", "500", "2", "200", "2,000", "", "11,104.66", "0.02", ""})));
    EXPECT_EQ(figures(1, 2, 5), Line(Texts({"40", "11,506.66", "8.5", "401.99", "2,671.37"}))) << "合計";
    const TextTable months = ByCaption(GridRows(table));
    for (const char* caption : {"入庫数", "入庫金額", "出庫数", "出庫金額", "振込金額"})
      EXPECT_EQ(months[0].at(U(caption)), SumOf(months, 1, U(caption))) << "the months' " << caption;
    QStringList spans;
    for (int i = 0; i < 6; ++i) spans << summary.ValueLabel(i)->text();
    EXPECT_EQ(Line(spans), Line(Texts({"0.07", "", "0.07", "17.57", "", "17.57"})));

    // The days of May: each refund a whole yen, the rows add up.
    ShowDays(summary, true, 25, 4);
    ASSERT_FALSE(table.isHidden());
    const Figures refund = {"", "", "-2", "-2,000", "-2,381", "-381", "2,000"};
    const std::vector<std::pair<int, Figures>> may = {{1, {"10", "10,000", "", "", "", "", "10,000"}},
                                                      {2, {"", "", "7", "7,000", "8,333", "1,333", "-7,000"}},
                                                      {3, refund},
                                                      {4, {"", "", "-3", "-3,000", "-3,571", "-571", "3,000"}},
                                                      {5, refund},
                                                      {6, {"", "", "", "", "", "", ""}}};
    for (const auto& [day, texts] : may) EXPECT_EQ(figures(day + 1, 1, 7), Line(Texts(texts))) << "May " << day;
    EXPECT_EQ(figures(1, 0, 8), Line(Texts({"", "10", "10,000", "0", "0", "0", "0", "10,000"}))) << "合計";
    const TextTable days = ByCaption(GridRows(table));
    for (int c = 1; c < table.ColCount(); ++c) {
      const QString caption = Bare(table.GetStr(0, c));
      EXPECT_EQ(days[0].at(caption), SumOf(days, 1, caption)) << "the days' " << caption.toStdString();
    }
    // June: a shipment without 粗利.
    ShowDays(summary, true, 25, 5);
    EXPECT_EQ(figures(2 + 1, 1, 7), Line(Texts({"", "", "2", "200", "2,000", "", "-200"})));
  }));

  // The print shows every figure as the window does, the totals row first,
  // every total whole; so its columns add up as the window's.
  {
    SCOPED_TRACE("the print");
    const std::vector<pdftest::Word> words = pdftest::Words(pdf);
    ASSERT_FALSE(words.empty());
    // The words of one printed row: on one page, each word's middle within
    // the height of the row's first word (figures drawn smaller stand on
    // the row's baseline), left to right.
    std::vector<pdftest::Word> sorted = words;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
      return a.page != b.page ? a.page < b.page : a.box.center().y() < b.box.center().y();
    });
    QStringList printed;
    for (std::size_t i = 0; i < sorted.size();) {
      std::vector<pdftest::Word> line;
      const pdftest::Word& first = sorted[i];
      for (; i < sorted.size() && sorted[i].page == first.page && sorted[i].box.center().y() <= first.box.bottom(); ++i) {
        EXPECT_FALSE(sorted[i].text.contains(QLatin1Char('#'))) << sorted[i].text.toStdString();
        line.push_back(sorted[i]);
      }
      std::sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.box.left() < b.box.left(); });
      QStringList texts;
      for (const pdftest::Word& w : line) texts << w.text;
      printed << texts.join(QLatin1Char(' '));
    }
    for (std::size_t r = 1; r < window.size(); ++r) {
      QStringList shown;
      for (const QString& cell : window[r])
        if (!cell.isEmpty()) shown << cell;
      EXPECT_TRUE(printed.contains(shown.join(QLatin1Char(' '))))
          << "row " << r << ": " << shown.join(QLatin1Char(' ')).toStdString() << "\n"
          << printed.join(QLatin1Char('\n')).toStdString();
    }
  }

  // The summary's CSV file: the window's texts, adding up.
  const std::vector<QStringList> written = CsvRows(csv);
  ASSERT_EQ(written.size(), window.size());
  for (std::size_t r = 1; r < window.size(); ++r) EXPECT_EQ(Line(written[r]), Line(window[r])) << "CSV row " << r;
  ExpectAddsUp(ByCaption(written), "the summary's CSV file");

  // The in/out export of every item, every column: the same texts, adding
  // up to the list's totals.
  const QString exported = tmp_.filePath(QStringLiteral("export.csv"));
  EXPECT_TRUE(kvtest::WhileModal([&] { main->MenuAction(QStringLiteral("DelivExportMenu"))->trigger(); },
                                 [&](QDialog& w) {
    auto& form = static_cast<TDelivExportForm&>(w);
    ClsExportDispList& list = form.ExportList();
    for (int i = 0; i < list.ItemCount(); ++i) list.ItemAt(i)->setCheckState(0, Qt::Checked);
    const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return exported; });
    form.CSVOutBtn()->Click();
  }));
  TextTable exportRows = ByCaption(CsvRows(exported));
  ASSERT_EQ(exportRows.size(), 15u);
  const TextTable listed = ByCaption(window);
  std::multiset<QString> listRows, exportedRows;
  const auto key = [](const std::map<QString, QString>& row) {
    QStringList texts;
    for (const char* caption : {"品番", "種別", "出庫数", "入庫数", "原価", "入庫金額", "出庫金額", "販売価格", "手数料",
                                "振込金額", "出庫経費", "粗利", "仕入日", "販売日"})
      texts << row.at(U(caption));
    return texts.join(QLatin1Char('|'));
  };
  for (std::size_t r = 1; r < listed.size(); ++r) listRows.insert(key(listed[r]));
  for (const auto& row : exportRows) exportedRows.insert(key(row));
  EXPECT_EQ(exportedRows, listRows);
  for (const char* caption : kTotalled)
    EXPECT_EQ(SumOf(exportRows, 0, U(caption)), listed[0].at(U(caption))) << "the export's " << caption;

  // The stock list, its print and its CSV: no 利益率 without a 粗利.
  Hand hand;
  hand.captions = {"振込金額", "粗利", "利益率(%)"};
  hand.items = {{kA, {"667", "467", "70.0"}},
                {kB, {"3.37", "1.87", "55.6"}},
                {kC, {"1", "0.5", "50.0"}},
                {kD, {"0", "0", ""}},
                {kE, {"2,000", "", ""}}};
  hand.listTotals = {"2,671.37", "469.37", "17.6"};
  XyxGrid* grid = main->StockGrid();
  ASSERT_NE(grid, nullptr);
  {
    SCOPED_TRACE("after the opening");
    ExpectTheList(grid, hand);
  }
  for (const auto& [item, figures] : hand.items) ASSERT_TRUE(ReloadStockItem(GlobalStockList, item, true));
  {
    SCOPED_TRACE("each item read again");
    ExpectTheList(grid, hand);
  }
  ExpectThePrint(*main, hand);
  ExpectTheCsv(*main, hand);
  ExpectNoFailure();
  main->hide();
}

// ---------------------------------------------------------------- totals of what the rows show
//
// Amounts of four decimals where every table cuts its figures to two: each
// totals row is the sum of the figures its rows show (so the rows add up to
// it on the screen, in the CSV file and on paper, which read the same
// texts), each turnover and ratio is worked out from the shown figures, and
// each ABC line from its shown value. 2025; 原価 stays as received; 仕入 is
// shown times 仕入個数 (the project option), a worked-out amount is the exact
// product rounded once to four decimals.
//
//   date   item  movement
//   02/10  S001  二番の端数 4 received at 333.3333 (1,333.3332)
//   03/01  R001  端数の品 10 at 333.3333 (3,333.333); T001 半端の品 1.5 at
//                0.3333 (0.49995, rounded once: 0.5); U001 小銭の品 5 at 0.0035
//                (0.0175); V001 赤字の品 2 at 100.5555 (201.111)
//   03/05  R001  7 shipped at 1,190 for 8,333: 出庫金額 2,333.3331, 粗利
//                5,999.6669
//   03/10  U001  1 shipped for 0.0035, 粗利 0; the same on the 11th and 12th
//   03/12  V001  2.5 shipped at 90, fee 0.3333 a piece (0.8333), 出庫経費
//                0.0049, for 225: 出庫金額 251.3888, 粗利 225 − 0.8333 −
//                0.0049 − 251.3888 = −27.227; 在庫数 −0.5
//
// The stock list (仕入個数, 在庫数, 出庫数, 仕入, 原価, 在庫金額, 販売価格,
// 手数料, 振込金額, 出庫経費, 粗利, 出庫金額, 利益率):
//   R001  10, 3, 7, 3,333.33 (333.3333 × 10), 333.33, 999.99, 8,330, none,
//         8,333, none, 5,999.66, 2,333.33, 72.0
//   S001  4, 4, none, none, 333.33, 1,333.33, nothing shipped
//   T001  1.5, 1.5, none, 0.5, 0.33, 0.5
//   U001  5, 2, 3, none, 0, 0 (0.007), 0.01 (0.0105), none, 0.01, none, 0,
//         0.01, 0.0
//   V001  2, −0.5, 2.5, none, 100.55, −50.27 (−50.2778), 225, 0.83, 225, 0
//         (0.0049), −27.22, 251.38, −12.1
//   totals of the rows as shown: 22.5, 10, 12.5, 3,333.83, 767.54,
//         2,283.55, 8,555.01, 0.83, 8,558.01, 0, 5,972.44, 2,584.72, 69.8
//         (5,972.44 / 8,558.01); the values would give 原価 767.55, 在庫金額
//         2,283.56, 粗利 5,972.43 and 出庫金額 2,584.73
//   T001 received 1.5 more on 03/20 and read again: 3, 3, 仕入 and 在庫金額
//         0.99 (0.9999); totals 24, 11.5, 仕入 3,334.32, 在庫金額 2,284.04
// The days of March (入庫数, 入庫金額, 出庫数, 出庫金額, 振込金額, 粗利, the
//   stock's change): the 1st 18.5, 3,534.96 (3,534.9615), +3,534.96; the 5th
//   7, 2,333.33, 8,333, 5,999.66, −2,333.33; the 10th and 11th 1, 0, 0, 0,
//   0; the 12th 3.5, 251.39 (251.3923), 225 (225.0035), −27.22, −251.39;
//   合計 of the rows as shown 18.5, 3,534.96, 12.5, 2,584.72, 8,558, 5,972.44,
//   950.24 (the values: 2,584.73, 8,558.01, 5,972.43, 950.22).
// The months of 2025 from January: the carry-over and January nothing
//   (stock 0); February 4, 1,333.33, stock 1,333.33; March 18.5, 3,534.96,
//   12.5, 2,584.73, 8,558.01, 5,972.43, stock 2,283.56 (2,283.5623),
//   turnover 2 × 2,584.73 / (1,333.33 + 2,283.56) = 1.43, 利益率 5,972.43 ×
//   100 / 8,558.01 = 69.79; then stock 2,283.56; 合計 22.5, 4,868.29, 12.5,
//   2,584.73, 8,558.01; the first half and the year 2 × 2,584.73 / (0 +
//   2,283.56) = 2.26, 69.79; the second half nothing.
// ABC (value, running total, share, cumulative share, group):
//   在庫金額  二番 1,333.33 (58.4); 端数 999.99 (2,333.32, 43.8, 102.2); 半端
//            0.5 (0.0); 小銭 0 (0.0); 赤字 −50.27 (2,283.55, 2.2, 100.0):
//            values of both signs, a share its value's own; A, A, C, C, C
//   在庫数    4 (40.0), 3 (30.0, 70.0), 小銭 2 (20.0, 90.0), 半端 1.5 (15.0,
//            105.0), 赤字 −0.5 (5.0, 100.0 of 10); A, A, A, C, C
//   出庫金額  端数 2,333.33 (90.3); 赤字 251.38 (2,584.71, 9.7, 100.0); 小銭
//            0.01 (2,584.72, 0.0); A, C, C
//   出庫数    端数 7 (56.0); 小銭 3 (24.0, 80.0); 赤字 2.5 (20.0, 100.0): B,
//            starting at 80.0
//   振込金額  端数 8,333 (97.4); 赤字 225 (2.6, 100.0); 小銭 0.01 (8,558.01,
//            0.0)
//   粗利(黒字) 端数 5,999.66 (100.0); 小銭 0
//   粗利(赤字) 赤字 −27.22
// The Pareto chart of 在庫金額: bars 1,333.33, 999.99, 0.5 and −50.27 (小銭
//   shows 0: no bar), the line 58.4, 102.2, 102.2, 100.

const QString kR = QStringLiteral("R001");  // 端数の品
const QString kS = QStringLiteral("S001");  // 二番の端数
const QString kT = QStringLiteral("T001");  // 半端の品
const QString kU = QStringLiteral("U001");  // 小銭の品
const QString kV = QStringLiteral("V001");  // 赤字の品

// A figure's text read as the grids read it; false for an empty cell.
bool CellNumber(const QString& text, double& value) { return kv::ReadGridNumber(text, value); }

// The texts added up as decimals and written as a table writes a figure;
// "" when no text holds a figure and `blankWithout`.
QString ShownSum(const QStringList& texts, bool blankWithout) {
  kv::MoneySum sum;
  bool any = false;
  for (const QString& text : texts) {
    double value = 0;
    if (!CellNumber(text, value)) continue;
    sum.Add(value);
    any = true;
  }
  return !any && blankWithout ? QString() : kv::SummaryFigureOf(sum.Value());
}

double NumberOf(const QString& text) {
  double value = 0;
  return CellNumber(text, value) ? value : 0;
}

// The stock-list columns a totals cell adds up.
const char* const kListSummed[] = {"仕入個数", "在庫数", "出庫数", "仕入", "仕入税", "経費１", "経費２", "原価",
                                   "在庫金額", "予定価格", "販売価格", "手数料", "振込金額", "出庫経費", "粗利",
                                   "出庫金額"};

class ShownTotals : public FiguresTest {
 protected:
  ShownTotals() : FiguresTest(QStringLiteral("SHOWN"), U("端数の案件")) {}

  void TearDown() override {
    FiguresTest::TearDown();
    ProjectSettings.STOCKINGFEESTOCKINGNUM = false;
  }

  // An item whose 仕入 is `purchase`, its 原価 `cost`.
  static bool AddBoughtItem(const QString& item, const char* name, double cost, double purchase) {
    StockRecord record;
    StockRecordInitGoodsTurn(record, item);
    record.商品名 = U(name);
    record.原価 = cost;
    record.仕入 = purchase;
    return InsertStockRecord(GlobalStockList, record, {.ownTransaction = true, .recomputeTotals = true});
  }

  bool Seed() override {
    if (!kvtest::ShowEveryListColumn()) return false;
    ProjectSettings.STOCKINGFEESTOCKINGNUM = true;
    if (!SaveProjectSettings()) return false;
    const double none = kv::kUnsetDouble;
    return Run({
               [&] {
                 return AddBoughtItem(kR, "端数の品", 333.3333, 333.3333) &&
                        kvtest::AddItem(kS, U("二番の端数"), 333.3333) &&
                        AddBoughtItem(kT, "半端の品", 0.3333, 0.3333) && kvtest::AddItem(kU, U("小銭の品"), 0.0035) &&
                        kvtest::AddItem(kV, U("赤字の品"), 100.5555);
               },
               [&] { return kvtest::AddReceiptAtCost(kS, 4, 333.3333, U("2025/02/10")); },
               [&] {
                 return kvtest::AddReceiptAtCost(kR, 10, 333.3333, U("2025/03/01")) &&
                        kvtest::AddReceiptAtCost(kT, 1.5, 0.3333, U("2025/03/01")) &&
                        kvtest::AddReceiptAtCost(kU, 5, 0.0035, U("2025/03/01")) &&
                        kvtest::AddReceiptAtCost(kV, 2, 100.5555, U("2025/03/01"));
               },
               [&] { return !kvtest::AddPricedShipment(kR, 7, {1190, none, 8333, 5999.6669}, U("2025/03/05")).isEmpty(); },
               [&] {
                 for (const char* day : {"2025/03/10", "2025/03/11", "2025/03/12"})
                   if (kvtest::AddPricedShipment(kU, 1, {0.0035, none, 0.0035, 0}, U(day)).isEmpty()) return false;
                 return true;
               },
               [&] {
                 return !kvtest::AddPricedShipment(kV, 2.5, {90, 0.3333, 225, -27.227, 0.0049}, U("2025/03/12"))
                             .isEmpty();
               },
           }) &&
           kvtest::CheckConsistency({{kR, kS, kT, kU, kV}}).isEmpty() &&
           MoveStockToFolder({kR, kS, kT, kU, kV}, ROOT_FOLDER_ID);
  }

  // Every summed column of the stock list adds up to its totals cell, and
  // the totals' 利益率 is the totals' 粗利 over their 振込金額.
  static void ExpectTheListAddsUp(XyxGrid* grid) {
    grid->grab();
    const std::map<int, QString>& totals = GlobalStockGrid.TotalsCache().texts;
    std::map<QString, int> columnOf;
    for (int c = 1; c < grid->ColCount(); ++c) columnOf[Bare(grid->GetStr(0, c))] = c;
    const auto column = [&](const char* caption) {
      QStringList texts;
      for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) texts << grid->GetDispStr(r, columnOf.at(U(caption)));
      return texts;
    };
    const auto total = [&](const char* caption) {
      const auto it = totals.find(columnOf.at(U(caption)));
      return it == totals.end() ? U("<none>") : it->second;
    };
    for (const char* caption : kListSummed) {
      ASSERT_TRUE(columnOf.count(U(caption))) << caption;
      EXPECT_EQ(total(caption), ShownSum(column(caption), false)) << caption;
    }
    const double transfer = NumberOf(total("振込金額")), profit = NumberOf(total("粗利"));
    const bool anyProfit = !column("粗利").join(QString()).isEmpty();
    EXPECT_EQ(total("利益率(%)"), transfer != 0 && anyProfit
                                      ? FormatNumber(100 * profit / transfer, 1, 2, false).toQString()
                                      : QString());
  }

  // The monthly table's derived figures worked out again from its texts:
  // each period's turnover and 利益率 and the three spans'.
  static void ExpectTheMonthsRecompute(TSummaryForm& summary) {
    XyxGrid* table = summary.SummaryGrid();
    const auto cell = [&](int line, int col) { return table->GetStr(line + 2, col); };
    const int shipped = 5, transfer = 6, profit = 7, stock = 8;
    const auto turnover = [&](double out, int opening, int closing) {
      kv::MoneySum both;
      both.Add(NumberOf(cell(opening, stock)));
      both.Add(NumberOf(cell(closing, stock)));
      return out == 0 || both.Value() == 0 ? QString() : SummaryFigureText(2 * out / both.Value());
    };
    const auto ratio = [&](const QStringList& profits, const QStringList& transfers) {
      const QString profitSum = ShownSum(profits, true);
      const double paid = NumberOf(ShownSum(transfers, false));
      return profitSum.isEmpty() || paid == 0 ? QString() : SummaryFigureText(NumberOf(profitSum) * 100 / paid);
    };
    for (int k = 1; k <= 12; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(cell(k, 9), turnover(NumberOf(cell(k, shipped)), k - 1, k));
      EXPECT_EQ(cell(k, 10), ratio({cell(k, profit)}, {cell(k, transfer)}));
    }
    const int spans[3][2] = {{1, 6}, {7, 12}, {1, 12}};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      QStringList out, paid, profits;
      for (int k = spans[i][0]; k <= spans[i][1]; ++k) {
        out << cell(k, shipped);
        paid << cell(k, transfer);
        profits << cell(k, profit);
      }
      EXPECT_EQ(summary.ValueLabel(i)->text(), turnover(NumberOf(ShownSum(out, false)), spans[i][0] - 1, spans[i][1]));
      EXPECT_EQ(summary.ValueLabel(i + 3)->text(), ratio(profits, paid));
    }
  }

  // An ABC table: each running total is the sum of the shown values up to
  // its line; with values of one sign the shown shares add up to the shown
  // cumulative shares; the last cumulative share is 100.0.
  static void ExpectTheAbcAddsUp(XyxGrid* table) {
    QStringList values;
    bool above = false, below = false;
    std::int64_t shareTenths = 0;
    for (int r = 1; r < table->RowCount(); ++r) {
      const double value = NumberOf(table->GetStr(r, 2));
      above = above || value > 0;
      below = below || value < 0;
    }
    for (int r = 1; r < table->RowCount(); ++r) {
      SCOPED_TRACE(r);
      values << table->GetStr(r, 2);
      EXPECT_EQ(table->GetStr(r, 3), ShownSum(values, false)) << "the running total";
      shareTenths += std::llround(NumberOf(table->GetStr(r, 4)) * 10);
      if (!(above && below)) {
        EXPECT_EQ(shareTenths, std::llround(NumberOf(table->GetStr(r, 5)) * 10)) << "the shares so far";
      }
    }
    if (above || below) {
      EXPECT_EQ(table->GetStr(table->RowCount() - 1, 5), U("100.0"));
    }
  }
};

TEST_F(ShownTotals, EveryTotalsRowIsTheSumOfWhatItsRowsShow) {
  TMainForm* main = OpenAndShow();
  ASSERT_NE(main, nullptr);
  XyxGrid* grid = main->StockGrid();
  ASSERT_NE(grid, nullptr);

  Hand hand;
  hand.captions = {"仕入個数", "在庫数",   "出庫数", "仕入", "原価",     "在庫金額", "販売価格",
                   "手数料",   "振込金額", "出庫経費", "粗利", "出庫金額", "利益率(%)"};
  hand.items = {
      {kR, {"10", "3", "7", "3,333.33", "333.33", "999.99", "8,330", "", "8,333", "", "5,999.66", "2,333.33", "72.0"}},
      {kS, {"4", "4", "", "", "333.33", "1,333.33", "", "", "", "", "", "", ""}},
      {kT, {"1.5", "1.5", "", "0.5", "0.33", "0.5", "", "", "", "", "", "", ""}},
      {kU, {"5", "2", "3", "", "0", "0", "0.01", "", "0.01", "", "0", "0.01", "0.0"}},
      {kV, {"2", "-0.5", "2.5", "", "100.55", "-50.27", "225", "0.83", "225", "0", "-27.22", "251.38", "-12.1"}},
  };
  hand.listTotals = {"22.5",   "10", "12.5",     "3,333.83", "767.54",   "2,283.55", "8,555.01",
                     "0.83", "8,558.01", "0", "5,972.44", "2,584.72", "69.8"};
  {
    SCOPED_TRACE("after the opening");
    ExpectTheList(grid, hand);
    ExpectTheListAddsUp(grid);
  }
  MainRefreshStockList(false, false);
  QApplication::processEvents();
  {
    SCOPED_TRACE("after a reload");
    ExpectTheList(grid, hand);
    ExpectTheListAddsUp(grid);
  }

  const QString csv = tmp_.filePath(QStringLiteral("days.csv"));
  std::vector<QStringList> dayRows;
  EXPECT_TRUE(kvtest::WhileModal([] { ShowSummaryDialog(); }, [&](QDialog& w) {
    auto& summary = static_cast<TSummaryForm&>(w);
    XyxGrid& table = *summary.SummaryGrid();
    const auto figures = [&](int row, int from, int count) { return Line(RowTexts(&table, row).mid(from, count)); };

    // The days of March: every column adds up.
    ShowDays(summary, true, 25, 2);
    ASSERT_FALSE(table.isHidden());
    const std::vector<std::pair<int, Figures>> march = {
        {1, {"18.5", "3,534.96", "", "", "", "", "3,534.96"}},
        {2, {"", "", "", "", "", "", ""}},
        {5, {"", "", "7", "2,333.33", "8,333", "5,999.66", "-2,333.33"}},
        {10, {"", "", "1", "0", "0", "0", "0"}},
        {11, {"", "", "1", "0", "0", "0", "0"}},
        {12, {"", "", "3.5", "251.39", "225", "-27.22", "-251.39"}}};
    for (const auto& [day, texts] : march) EXPECT_EQ(figures(day + 1, 1, 7), Line(Texts(texts))) << "March " << day;
    EXPECT_EQ(figures(1, 0, 8), Line(Texts({"", "18.5", "3,534.96", "12.5", "2,584.72", "8,558", "5,972.44", "950.24"})))
        << "合計";
    for (int c = 1; c < table.ColCount(); ++c) {
      QStringList texts;
      for (int r = 2; r < table.RowCount(); ++r) texts << table.GetStr(r, c);
      EXPECT_EQ(table.GetStr(1, c), ShownSum(texts, true)) << "the days' " << Bare(table.GetStr(0, c)).toStdString();
    }
    dayRows = GridRows(table);
    const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return csv; });
    summary.CSVOutBtnClick();

    // The months of 2025 from January.
    ShowMonths(summary, true, 25, 0);
    ASSERT_FALSE(table.isHidden());
    EXPECT_EQ(figures(0 + 2, 2, 9), Line(Texts({"", "", "", "", "", "", "0", "", ""}))) << "the carry-over";
    EXPECT_EQ(figures(2 + 2, 2, 9), Line(Texts({"4", "1,333.33", "", "", "", "", "1,333.33", "", ""})));
    EXPECT_EQ(figures(3 + 2, 2, 9),
              Line(Texts({"18.5", "3,534.96", "12.5", "2,584.73", "8,558.01", "5,972.43", "2,283.56", "1.43", "69.79"})));
    EXPECT_EQ(figures(12 + 2, 2, 9), Line(Texts({"", "", "", "", "", "", "2,283.56", "", ""})));
    EXPECT_EQ(figures(1, 2, 5), Line(Texts({"22.5", "4,868.29", "12.5", "2,584.73", "8,558.01"}))) << "合計";
    for (int c = 2; c <= 6; ++c) {
      QStringList texts;
      for (int r = 2; r < table.RowCount(); ++r) texts << table.GetStr(r, c);
      EXPECT_EQ(table.GetStr(1, c), ShownSum(texts, true)) << "the months' " << Bare(table.GetStr(0, c)).toStdString();
    }
    QStringList spans;
    for (int i = 0; i < 6; ++i) spans << summary.ValueLabel(i)->text();
    EXPECT_EQ(Line(spans), Line(Texts({"2.26", "", "2.26", "69.79", "", "69.79"})));
    ExpectTheMonthsRecompute(summary);

    // ABC by every measure.
    summary.Radio(QStringLiteral("ABCWholeRBtn"))->setChecked(true);
    summary.KindButton(TSummaryForm::pgAbc)->Click();
    const std::vector<std::pair<const char*, std::vector<Figures>>> abc = {
        {"StockMoneyRBtn",
         {{"二番の端数", "1,333.33", "1,333.33", "58.4", "58.4", "A"},
          {"端数の品", "999.99", "2,333.32", "43.8", "102.2", "A"},
          {"半端の品", "0.5", "2,333.82", "0.0", "102.2", "C"},
          {"小銭の品", "0", "2,333.82", "0.0", "102.2", "C"},
          {"赤字の品", "-50.27", "2,283.55", "2.2", "100.0", "C"}}},
        {"NumberRemainRBtn",
         {{"二番の端数", "4", "4", "40.0", "40.0", "A"},
          {"端数の品", "3", "7", "30.0", "70.0", "A"},
          {"小銭の品", "2", "9", "20.0", "90.0", "A"},
          {"半端の品", "1.5", "10.5", "15.0", "105.0", "C"},
          {"赤字の品", "-0.5", "10", "5.0", "100.0", "C"}}},
        {"ShipmentMoneyRBtn",
         {{"端数の品", "2,333.33", "2,333.33", "90.3", "90.3", "A"},
          {"赤字の品", "251.38", "2,584.71", "9.7", "100.0", "C"},
          {"小銭の品", "0.01", "2,584.72", "0.0", "100.0", "C"}}},
        {"NumberDeliveryRBtn",
         {{"端数の品", "7", "7", "56.0", "56.0", "A"},
          {"小銭の品", "3", "10", "24.0", "80.0", "A"},
          {"赤字の品", "2.5", "12.5", "20.0", "100.0", "B"}}},
        {"FeeRBtn",
         {{"端数の品", "8,333", "8,333", "97.4", "97.4", "A"},
          {"赤字の品", "225", "8,558", "2.6", "100.0", "C"},
          {"小銭の品", "0.01", "8,558.01", "0.0", "100.0", "C"}}},
        {"PlusGrossProfitRBtn",
         {{"端数の品", "5,999.66", "5,999.66", "100.0", "100.0", "A"},
          {"小銭の品", "0", "5,999.66", "0.0", "100.0", "C"}}},
        {"MinusGrossProfitRBtn", {{"赤字の品", "-27.22", "-27.22", "100.0", "100.0", "A"}}},
    };
    for (const auto& [button, lines] : abc) {
      SCOPED_TRACE(button);
      summary.Radio(U(button))->click();
      ASSERT_FALSE(table.isHidden());
      ASSERT_EQ(table.RowCount(), 1 + static_cast<int>(lines.size()));
      for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(Line(RowTexts(&table, static_cast<int>(i) + 1).mid(1, 6)), Line(Texts(lines[i]))) << "line " << i + 1;
      ExpectTheAbcAddsUp(&table);

      // The Pareto chart draws the table's figures: a bar per line that
      // shows a value, the line through the shown cumulative shares.
      std::vector<double> bars = {0}, points;
      QStringList names = {U(" ")};
      for (int r = 1; r < table.RowCount(); ++r) {
        if (NumberOf(table.GetStr(r, 2)) == 0) continue;
        names << table.GetStr(r, 1);
        bars.push_back(NumberOf(table.GetStr(r, 2)));
        points.push_back(NumberOf(table.GetStr(r, 5)));
      }
      EXPECT_TRUE(kvtest::WhileModal([&] { summary.ParetoChartBtnClick(); }, [&](QDialog& chartWindow) {
        const kv::ParetoChartView& chart = *static_cast<TParetoChartForm&>(chartWindow).GraphChart;
        EXPECT_EQ(Line(chart.BottomAxis()->categories()), Line(names));
        std::vector<double> drawn;
        for (int i = 0; i < chart.BarSet()->count(); ++i) drawn.push_back(chart.BarSet()->at(i));
        EXPECT_EQ(drawn, bars);
        std::vector<double> line;
        for (const QPointF& p : chart.Series2()->points()) line.push_back(p.y());
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(std::vector<double>(line.begin() + 1, line.end()), points);
      }));
    }
  }));

  // The daily table's CSV file holds the window's texts, its totals row too.
  {
    SCOPED_TRACE("the days' CSV file");
    const std::vector<QStringList> written = CsvRows(csv);
    ASSERT_EQ(written.size(), dayRows.size());
    for (std::size_t r = 0; r < written.size(); ++r) EXPECT_EQ(Line(written[r]), Line(dayRows[r])) << "row " << r;
  }

  // One item received again and read again: its row and the totals follow.
  ASSERT_TRUE(kvtest::AddReceiptAtCost(kT, 1.5, 0.3333, U("2025/03/20")));
  hand.items[kT] = {"3", "3", "", "0.99", "0.33", "0.99", "", "", "", "", "", "", ""};
  hand.listTotals = {"24",   "11.5", "12.5",     "3,334.32", "767.54",   "2,284.04", "8,555.01",
                     "0.83", "8,558.01", "0", "5,972.44", "2,584.72", "69.8"};
  {
    SCOPED_TRACE("after an item is read again");
    ExpectTheList(grid, hand);
    ExpectTheListAddsUp(grid);
  }
  ExpectNoFailure();
  main->hide();
}

}  // namespace
