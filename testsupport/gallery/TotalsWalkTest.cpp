// Every table that has a totals row adds up as it is shown: the walk through
// every window a user can reach (the gallery's walk) on the gallery's
// project with amounts that hold four decimals added, then the stock list
// after a reload, and the summary window's tables by every choice of its
// pages, each also printed and written to CSV. For every table whose grid
// declares a totals row, each summed column's totals cell must be the sum
// of the figures its rows show (kvtest::CheckTotals); the ABC analysis's
// running totals and cumulative shares likewise. A table added later is
// checked by being shown; a grid whose second fixed row shows figures
// without declaring a totals row is a finding of its own.
//
// What the walk adds to the gallery's project, every column of the lists
// shown (原価 stays as received but for G-0001, whose 原価 becomes 333.3333
// so that every item window the walk opens shows fractions):
//
//   date        item    movement
//   2024/03/15  T-0004  先月の品 3 received at 333.3333
//   2024/04/01  T-0001  端数の品 10 received at 333.3333; T-0002 半端の品 3
//                       at 0.3333; T-0003 極小の品 5 at 0.0035
//   2024/04/02  T-0001  7 shipped for 8,333 (unit 1,190.4286): 出庫金額
//                       333.3333 × 7 = 2,333.3331, 粗利 8,333 − 2,333.3331
//                       as the shipping window stores it, cut to two
//                       decimals: 5,999.66; G-0001 the same shipment
//   04/03 .. 05 T-0001  2, 3 and 2 back. Pieces 0..2, 2..5 and 5..7 of the 7
//                       pay back round(8,333 × 2 / 7) = 2,381, round(8,333
//                       × 5 / 7) − 2,381 = 5,952 − 2,381 = 3,571 and 8,333
//                       − 5,952 = 2,381 (whole yen); their 出庫金額
//                       666.6666, 1,666.6665 − 666.6666 = 999.9999 and
//                       2,333.3331 − 1,666.6665 = 666.6666 (four decimals);
//                       粗利 −(2,381 − 666.6666) = −1,714.3334, −(3,571 −
//                       999.9999) = −2,571.0001 and, the last, the rest of
//                       5,999.66: −1,714.3265. Every amount of the item 0.
//   04/03, 04   G-0001  2 and 3 back, as T-0001's first two
//   2024/04/06  T-0002  1.5 shipped at 0.4999 for 0.75: 出庫金額 0.3333 ×
//                       1.5 = 0.49995, a half away from zero: 0.5; 粗利 0.25
//   04/07 .. 09 T-0002  0.5 back three times: paid back round(0.75 × 0.5 /
//                       1.5) = round(0.25) = 0, round(0.5) = 1 held at the
//                       sale's 0.75, and 0.75: 0, 0.75 and 0; 出庫金額
//                       0.1667, 0.3333 − 0.1667 = 0.1666 and 0.1667; 粗利
//                       0.1667, −0.5834 and the rest 0.1667. Every amount 0.
//   04/10 .. 12 T-0003  1 shipped at 0.0035 for 0.0035 each, 粗利 0
//
// The stock list (amounts cut to two decimals; 在庫金額, 出庫金額, 販売価格,
// 振込金額, 粗利):
//   T-0001  10 × 333.3333 = 3,333.333: 3,333.33; 0; 0; 0; 0
//   T-0002  3 × 0.3333 = 0.9999: 0.99; 0; 0; 0; 0
//   T-0003  2 × 0.0035 = 0.007: 0; 3 × 0.0035 = 0.0105: 0.01; 0.01; 0.01; 0
//   T-0004  3 × 333.3333 = 999.9999: 999.99; the rest blank
// April 2024 day by day, 出庫金額 (with the small project's A001, 3 shipped
// at 120 on the 2nd):
//   2nd  360 + 2 × 2,333.3331 = 5,026.6662: 5,026.66
//   3rd  −2 × 666.6666 = −1,333.3332: −1,333.33
//   4th  −2 × 999.9999 = −1,999.9998: −1,999.99
//   5th  −666.6666: −666.66
//   6th  0.5; 7th to 9th −0.1667, −0.1666, −0.1667: −0.16 each
//   10th to 12th 0.0035 each: 0
//   合計 of what the rows show: 5,026.66 − 1,333.33 − 1,999.99 − 666.66 +
//   0.5 − 0.48 = 1,026.7 (the values themselves add to 1,026.6771)
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <vector>

#include "ABCPrintFrm.h"
#include "AnsiCodec.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogOpeners.h"
#include "FileChooser.h"
#include "Gallery.h"
#include "GalleryProject.h"
#include "Kvsetsdef.h"
#include "ListReportForm.h"
#include "MainFrm.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MovementData.h"
#include "PdfTools.h"
#include "QuickRep.h"
#include "SpeedButton2.h"
#include "StockGridBinding.h"
#include "StockRecord.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "Stockfolderdef.h"
#include "SummaryFrm.h"
#include "TListView2.h"
#include "TRadioGroup2.h"
#include "TotalsCheck.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

using kvtest::TotalsFinding;

class TotalsWalk : public kvtest::GalleryProjectTest {
 protected:
  void SeedMore() override {
    ASSERT_TRUE(Fractions());
  }

  static bool Fractions() {
    if (!kvtest::ShowEveryListColumn()) return false;
    const double none = kv::kUnsetDouble;
    const struct {
      const char* item;
      const char* name;
      double cost;
    } items[] = {{"T-0001", "端数の品", 333.3333},
                 {"T-0002", "半端の品", 0.3333},
                 {"T-0003", "極小の品", 0.0035},
                 {"T-0004", "先月の品", 333.3333}};
    for (const auto& i : items)
      if (!kvtest::AddItem(U(i.item), U(i.name), i.cost)) return false;
    const QString t1 = U("T-0001"), t2 = U("T-0002"), t3 = U("T-0003"), t4 = U("T-0004"), g1 = U("G-0001");
    if (!kvtest::AddReceiptAtCost(t4, 3, 333.3333, U("2024/03/15")) ||
        !kvtest::AddReceiptAtCost(t1, 10, 333.3333, U("2024/04/01")) ||
        !kvtest::AddReceiptAtCost(t2, 3, 0.3333, U("2024/04/01")) ||
        !kvtest::AddReceiptAtCost(t3, 5, 0.0035, U("2024/04/01")) ||
        // G-0001 as stored now (its photo written after the list read it).
        !ReloadStockItem(GlobalStockList, g1, true) || !kvtest::ChangeCost(g1, 333.3333))
      return false;
    const kvtest::ShipmentMoney seven = {1190.4286, none, 8333, 5999.66};
    const QString sold = kvtest::AddPricedShipment(t1, 7, seven, U("2024/04/02"));
    const QString soldG = kvtest::AddPricedShipment(g1, 7, seven, U("2024/04/02"));
    if (sold.isEmpty() || soldG.isEmpty()) return false;
    if (!kvtest::TakeBack(t1, sold, 2, U("2024/04/03")) || !kvtest::TakeBack(t1, sold, 3, U("2024/04/04")) ||
        !kvtest::TakeBack(t1, sold, 2, U("2024/04/05")) || !kvtest::TakeBack(g1, soldG, 2, U("2024/04/03")) ||
        !kvtest::TakeBack(g1, soldG, 3, U("2024/04/04")))
      return false;
    const QString half = kvtest::AddPricedShipment(t2, 1.5, {0.4999, none, 0.75, 0.25}, U("2024/04/06"));
    if (half.isEmpty()) return false;
    for (const char* day : {"2024/04/07", "2024/04/08", "2024/04/09"})
      if (!kvtest::TakeBack(t2, half, 0.5, U(day))) return false;
    for (const char* day : {"2024/04/10", "2024/04/11", "2024/04/12"})
      if (kvtest::AddPricedShipment(t3, 1, {0.0035, none, 0.0035, 0}, U(day)).isEmpty()) return false;
    // The builders file items in no folder (G-0001 too, written again with
    // its new 原価); the gallery keeps them at the top.
    return MoveStockToFolder({t1, t2, t3, t4, g1}, ROOT_FOLDER_ID);
  }

  // What every check found, and the tables it looked at (window|grid).
  std::vector<TotalsFinding> findings_;
  std::set<QString> tables_;

  void Check(QWidget* window, const QString& name) {
    for (XyxGrid* grid : window->findChildren<XyxGrid*>())
      if (grid->isVisibleTo(window) && grid->TotalsRow() >= 0)
        tables_.insert(name + QLatin1Char('|') + grid->objectName());
    const std::vector<TotalsFinding> found = kvtest::CheckTotals(window, name);
    findings_.insert(findings_.end(), found.begin(), found.end());
  }
  void Note(const std::vector<TotalsFinding>& found) { findings_.insert(findings_.end(), found.begin(), found.end()); }
  void Note(const QString& where, const QString& what) { findings_.push_back({where, QString(), QString(), what}); }

  // The ABC analysis: each line's running total is the sum of the values
  // the lines down to it show; with lines of one sign, the shares they show
  // add up to the cumulative share shown, which ends at 100.0.
  void CheckAbc(XyxGrid& grid, const QString& where) {
    __int128 sum = 0, shares = 0;
    bool oneSign = true, anyPositive = false, anyNegative = false;
    for (int r = 1; r < grid.RowCount(); ++r) {
      const auto value = kvtest::ShownFigure(grid.GetStr(r, 2));
      if (value && *value > 0) anyPositive = true;
      if (value && *value < 0) anyNegative = true;
    }
    oneSign = !(anyPositive && anyNegative);
    for (int r = 1; r < grid.RowCount(); ++r) {
      const QString line = grid.GetStr(r, 1) + QStringLiteral(" (line ") + QString::number(r) + QLatin1Char(')');
      sum += kvtest::ShownFigure(grid.GetStr(r, 2)).value_or(0);
      const auto running = kvtest::ShownFigure(grid.GetStr(r, 3));
      if (!running || *running != sum)
        Note(where, line + QStringLiteral(": the values shown add to ") + kvtest::FigureText(sum) +
                        QStringLiteral(", 累計 shows \"") + grid.GetStr(r, 3) + QLatin1Char('"'));
      shares += kvtest::ShownFigure(grid.GetStr(r, 4)).value_or(0);
      const auto cumulative = kvtest::ShownFigure(grid.GetStr(r, 5));
      if (oneSign && (!cumulative || *cumulative != shares))
        Note(where, line + QStringLiteral(": the shares shown add to ") + kvtest::FigureText(shares) +
                        QStringLiteral(", 比率累計 shows \"") + grid.GetStr(r, 5) + QLatin1Char('"'));
    }
    if (oneSign && sum != 0 && grid.RowCount() > 1 && grid.GetStr(grid.RowCount() - 1, 5) != QStringLiteral("100.0"))
      Note(where, QStringLiteral("the last 比率累計 is \"") + grid.GetStr(grid.RowCount() - 1, 5) + QLatin1Char('"'));
  }

  // The shown table printed with every column ticked and its totals row,
  // on A3 across; its cells as the pages hold them, the totals row first.
  // A PDF of it when `pdf` names a file.
  QList<QStringList> Print(TSummaryForm& summary, const QString& pdf = QString()) {
    QList<QStringList> printed;
    EXPECT_TRUE(kvtest::WhileModal([&] { summary.PrintBtnClick(); }, [&](QDialog& window) {
      auto& dialog = static_cast<TABCPrintForm&>(window);
      TListView2* lines = dialog.ReadDataLV();
      for (int i = 0; i < lines->topLevelItemCount(); ++i)
        if (lines->topLevelItem(i)->checkState(0) != Qt::Checked) dialog.ToggleLine(i);
      if (dialog.SummaryRGroup()->isVisibleTo(&dialog)) dialog.SummaryRGroup()->SetItemIndex(0);
      dialog.PaperSizeRGroup()->SetItemIndex(0);
      dialog.PrintDirRGroup()->SetItemIndex(1);
      const kv::ScopedListPrintPreviewer preview([&](TQuickRep& report) {
        report.Prepare();
        for (int p = 0; p < report.PageCount(); ++p) {
          // Each cell's text by the frame around it: its row by the frame's
          // top, its column by the frame's left.
          const auto items = report.PageItems(p);
          std::vector<QRectF> frames;
          for (const auto& placed : items)
            if (placed.control->Kind() == qrkShape) frames.push_back(placed.box);
          std::map<int, std::map<int, QString>> rows;
          std::set<int> columns;
          for (const auto& placed : items) {
            if (placed.control->Kind() != qrkMemo) continue;
            const QPointF middle = placed.box.center();
            const QRectF* around = nullptr;
            for (const QRectF& frame : frames)
              if (frame.contains(middle) && (!around || frame.width() * frame.height() < around->width() * around->height()))
                around = &frame;
            if (!around) continue;
            const int top = qRound(around->top()), left = qRound(around->left());
            rows[top][left] = static_cast<const TQRMemo*>(placed.control.get())->Lines.join(QLatin1Char('\n'));
            columns.insert(left);
          }
          for (const auto& [top, cells] : rows) {
            QStringList row;
            for (const int left : columns) row << (cells.count(left) ? cells.at(left) : QString());
            printed << row;
          }
        }
      });
      dialog.StockListPrintBtnClick(false);
      if (!pdf.isEmpty()) {
        const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return pdf; });
        dialog.StockListPrintBtnClick(true);
      }
      dialog.reject();
    }));
    return printed;
  }

  // The shown table written by its CSV button: its rows of cells.
  QList<QStringList> Csv(TSummaryForm& summary, const QString& path) {
    QFile::remove(path);
    const kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) { return path; });
    summary.CSVOutBtnClick();
    QFile file(path);
    QList<QStringList> rows;
    if (!file.open(QIODevice::ReadOnly)) return rows;
    QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
      text = QString::fromUtf8(bytes.mid(3));
    else
      text = AnsiToWide(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    for (QString line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
      if (line.startsWith(QLatin1Char('"'))) line.remove(0, 1);
      if (line.endsWith(QLatin1Char('"'))) line.chop(1);
      rows << line.split(QStringLiteral("\",\""));
    }
    return rows;
  }

  // The shown table on paper and in its CSV file: each adds up under the
  // grid's own rule, and holds the grid's rows.
  void CheckPrintAndCsv(TSummaryForm& summary, const QString& where, const QString& pdf = QString()) {
    XyxGrid& grid = *summary.SummaryGrid();
    kvtest::PaintFixedRows(grid);
    const QList<QStringList> shown = kvtest::GridTexts(grid);
    const int dataRows = grid.RowCount() - grid.FixedRows();
    const auto summed = [&grid](int c) { return grid.IsSummedColumn(c); };
    const QList<QStringList> printed = Print(summary, pdf);
    if (grid.TotalsRow() >= 0) {
      // The header from the grid, then the totals row and the data rows.
      QList<QStringList> table = {shown.front()};
      table << printed;
      if (printed.size() != dataRows + 1) Note(where + QStringLiteral(" print"), QStringLiteral("%1 rows printed for %2 rows and the totals").arg(QString::number(printed.size()), QString::number(dataRows)));
      Note(kvtest::CheckTotalsOfTable(table, 1, 2, summed, where, QStringLiteral("print")));
      if (!pdf.isEmpty() && !printed.isEmpty()) {
        // The totals row, read back from the file as a viewer shows it.
        const QString text = pdftest::Text(pdf);
        for (const QString& cell : printed.front())
          if (!cell.isEmpty() && !text.contains(cell)) Note(where + QStringLiteral(" PDF"), QStringLiteral("no \"") + cell + QStringLiteral("\" in the file"));
      }
    } else if (printed.size() != dataRows) {
      Note(where + QStringLiteral(" print"), QStringLiteral("%1 rows printed for %2").arg(QString::number(printed.size()), QString::number(dataRows)));
    }
    const QList<QStringList> csv = Csv(summary, tmp_.filePath(QStringLiteral("summary.csv")));
    if (csv.size() != grid.RowCount()) Note(where + QStringLiteral(" CSV"), QStringLiteral("%1 rows written for %2").arg(QString::number(csv.size()), QString::number(grid.RowCount())));
    if (grid.TotalsRow() >= 0) Note(kvtest::CheckTotalsOfTable(csv, grid.TotalsRow(), grid.FixedRows(), summed, where, QStringLiteral("CSV")));
  }

  // Every choice button of the page shown, one after the other: the table
  // each gives, checked.
  template <class Each>
  void EveryChoice(TSummaryForm& summary, const QString& page, const Each& each) {
    for (QRadioButton* choice : summary.Pages()->currentWidget()->findChildren<QRadioButton*>()) {
      if (!choice->isEnabled()) continue;
      choice->click();
      QApplication::processEvents();
      each(page + QLatin1Char('-') + choice->objectName());
    }
  }

  void WalkTheSummary(TSummaryForm& summary) {
    XyxGrid& grid = *summary.SummaryGrid();
    const auto shows = [&] { return !grid.isHidden(); };
    // The in/out list by every scope and kind of rows.
    summary.KindButton(TSummaryForm::pgInOut)->Click();
    EveryChoice(summary, QStringLiteral("inout"), [&](const QString& where) {
      if (shows()) Check(&summary, where);
    });
    summary.Radio(QStringLiteral("WAndDRBtn"))->click();
    summary.Radio(QStringLiteral("WSHWholeRBtn"))->click();
    CheckPrintAndCsv(summary, QStringLiteral("inout"), tmp_.filePath(QStringLiteral("inout.pdf")));

    // The months of 2024 and 2025 from every first month, closing on the
    // month's end and on the 20th.
    summary.KindButton(TSummaryForm::pgMonth)->Click();
    summary.Radio(QStringLiteral("MonthSummaryWholeRBtn"))->click();
    for (const int year : {24, 25})
      for (const int cutoff : {0, 19})
        for (int month = 0; month < 12; ++month) {
          summary.Combo(QStringLiteral("YearCBox"))->SetItemIndex(year);
          summary.Combo(QStringLiteral("CutoffDateCBox"))->SetItemIndex(cutoff);
          summary.Combo(QStringLiteral("SumMonthCBox"))->SetItemIndex(month);
          summary.MonthSummaryBtnClick();
          if (shows()) Check(&summary, QStringLiteral("month-%1-%2-%3").arg(QString::number(year), QString::number(cutoff), QString::number(month)));
        }
    summary.Combo(QStringLiteral("YearCBox"))->SetItemIndex(24);
    summary.Combo(QStringLiteral("CutoffDateCBox"))->SetItemIndex(0);
    summary.Combo(QStringLiteral("SumMonthCBox"))->SetItemIndex(2);
    summary.MonthSummaryBtnClick();
    CheckPrintAndCsv(summary, QStringLiteral("month"));

    // Every month of 2024 day by day, in both scopes.
    summary.KindButton(TSummaryForm::pgDay)->Click();
    for (const char* scope : {"DaySummaryWholeRBtn", "DaySummarySelectFolderRBtn"}) {
      summary.Radio(U(scope))->click();
      for (int month = 0; month < 12; ++month) {
        summary.Combo(QStringLiteral("YearDaySumCBox"))->SetItemIndex(24);
        summary.Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(month);
        summary.DaySummaryBtnClick();
        if (shows()) Check(&summary, QStringLiteral("day-%1-%2").arg(U(scope), QString::number(month + 1)));
      }
    }
    summary.Radio(QStringLiteral("DaySummaryWholeRBtn"))->click();
    summary.Combo(QStringLiteral("MonthDaySumCBox"))->SetItemIndex(3);
    summary.DaySummaryBtnClick();
    EXPECT_TRUE(shows()) << "April 2024";
    {
      // 出庫金額 of the 2nd to the 12th as the hand has them, and the 合計.
      QStringList days;
      for (int day = 2; day <= 12; ++day) days << grid.GetStr(day + 1, 4);
      EXPECT_EQ(days.join(QLatin1Char('|')).toStdString(),
                "5,026.66|-1,333.33|-1,999.99|-666.66|0.5|-0.16|-0.16|-0.16|0|0|0");
      kvtest::PaintFixedRows(grid);
      EXPECT_EQ(grid.GetStr(1, 4).toStdString(), "1,026.7");
    }
    CheckPrintAndCsv(summary, QStringLiteral("day"), tmp_.filePath(QStringLiteral("day.pdf")));

    // The ABC analysis by every measure and scope.
    summary.KindButton(TSummaryForm::pgAbc)->Click();
    summary.Radio(QStringLiteral("ABCWholeRBtn"))->click();
    EveryChoice(summary, QStringLiteral("abc"), [&](const QString& where) {
      if (!shows()) return;
      CheckAbc(grid, where);
      CheckPrintAndCsv(summary, where);
    });
  }
};

TEST_F(TotalsWalk, EveryTableWithATotalsRowAddsUpAsItIsShown) {
  QTemporaryDir pictures;
  ASSERT_TRUE(pictures.isValid());
  kvtest::Gallery g(pictures.path());
  g.SetOnCapture([this](QWidget* window, const QString& name) { Check(window, name); });
  WalkEveryWindow(g);
  if (HasFatalFailure()) return;

  // After the walk every question is answered yes (the prints' and the
  // CSV files').
  const kv::ScopedMessagePresenter yes([](const kv::MessageRequest&) { return kv::kAnswerYes; });
  // The stock list after a reload, and with each item read again as a
  // movement reads it.
  auto* main = qobject_cast<TMainForm*>(FindFormByName(QStringLiteral("MainForm")));
  ASSERT_NE(main, nullptr);
  main->show();
  kvtest::Gallery::Settle();
  main->RunStockSearch(false, false);
  kvtest::Gallery::Settle();
  Check(main, QStringLiteral("main-after-reload"));
  QStringList items;
  GlobalStockList.CollectGoodsTurns(items);
  for (const QString& item : items) ASSERT_TRUE(ReloadStockItem(GlobalStockList, item, true));
  Check(main, QStringLiteral("main-each-item-read-again"));
  {
    // The fraction items' rows as the hand has them.
    XyxGrid* grid = main->StockGrid();
    std::map<QString, int> columnOf;
    for (int c = 0; c < grid->ColCount(); ++c) columnOf[grid->GetStr(0, c).remove(QRegularExpression(QStringLiteral("[▽△]")))] = c;
    const std::vector<std::pair<const char*, const char*>> rows = {{"T-0001", "3,333.33|0|0|0|0"},
                                                                   {"T-0002", "0.99|0|0|0|0"},
                                                                   {"T-0003", "0|0.01|0.01|0.01|0"},
                                                                   {"T-0004", "999.99||||"}};
    for (const auto& [item, want] : rows) {
      const int row = GlobalStockGrid.FindRowOfGoodsTurn(U(item));
      ASSERT_GE(row, grid->FixedRows()) << item;
      QStringList shown;
      for (const char* caption : {"在庫金額", "出庫金額", "販売価格", "振込金額", "粗利"}) {
        const auto c = columnOf.find(U(caption));
        shown << (c == columnOf.end() ? U("<no column>") : grid->GetDispStr(row, c->second));
      }
      EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), want) << item;
    }
  }

  EXPECT_TRUE(kvtest::WhileModal([] { ShowSummaryDialog(); },
                                 [&](QDialog& window) { WalkTheSummary(static_cast<TSummaryForm&>(window)); }));
  main->hide();

  // The walk reached the tables with a totals row: the stock list, the
  // item windows' histories and the summary's tables.
  for (const char* seen : {"main|StockGrid", "main-reference|ShipmentGrid", "take-back|ShipmentGrid",
                           "stock-taking|ShipmentGrid", "receiving-reference|ShipmentGrid",
                           "shipping-reference|ShipmentGrid", "summary|SummaryGrid", "day-DaySummaryWholeRBtn-4|SummaryGrid",
                           "month-24-0-2|SummaryGrid"})
    EXPECT_TRUE(tables_.count(U(seen))) << seen << " not checked; checked: "
                                        << QStringList(tables_.begin(), tables_.end()).join(QLatin1Char(' ')).toStdString();
  QStringList lines;
  for (const TotalsFinding& f : findings_) lines << f.Line();
  EXPECT_TRUE(lines.isEmpty()) << lines.size() << " findings:\n" << lines.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
