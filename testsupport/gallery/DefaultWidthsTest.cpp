// Ordinary shop figures at the default column widths of every grid and list
// of the windows: a quantity up to 999,999, an amount up to 999,999,999 (with
// separators and sign), a ratio and a date are drawn whole at 70 % of the
// font or more, never as "#" and never cut. Each grid is laid out by its
// window on the gallery's project with every column of the column tables
// shown at its default width; the sample figures are put into its first
// data row as the window's own text handler would give them, and what the
// painter draws is read back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

#include "DeliveryFrm.h"
#include "DialogOpeners.h"
#include "FigureFit.h"
#include "GalleryProject.h"
#include "GoodsMasterFrm.h"
#include "ManageFrm.h"
#include "TBaseEdit.h"
#include "Kvsetsdef.h"
#include "MainFrm.h"
#include "ModalTestSupport.h"
#include "MovementTestSupport.h"
#include "PixelTest.h"
#include "SummaryFrm.h"
#include "TListView2.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

// The ordinary largest figure of a column, by its caption (sort marks and
// blanks taken off); empty for a column of text.
QString SampleFor(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral("[▽△\\s　]")));
  static const QStringList quantities = {U("在庫数"), U("出庫数"), U("入庫数"), U("仕入個数"), U("発注点"),
                                         U("発注量"), U("個数"),   U("数量")};
  static const QStringList amounts = {U("仕入"),     U("仕入税"),   U("経費１"),   U("経費２"),   U("原価"),
                                      U("在庫金額"), U("予定価格"), U("販売価格"), U("手数料"),   U("振込金額"),
                                      U("出庫経費"), U("粗利"),     U("出庫金額"), U("入庫金額"), U("単価"),
                                      U("金額")};
  static const QStringList ratios = {U("利益率(%)"), U("構成比率(%)"), U("比率累計(%)"), U("月間在庫回転率"),
                                     U("月間利益率(%)")};
  static const QStringList dates = {U("仕入日"), U("初回仕入日"), U("販売日"), U("日付")};
  QString base = caption;
  if (base.endsWith(U("累計")) && !ratios.contains(base)) base.chop(2);
  if (quantities.contains(base)) return QStringLiteral("-999,999");
  if (amounts.contains(base)) return QStringLiteral("-999,999,999");
  if (ratios.contains(base)) return QStringLiteral("-100.00");
  if (dates.contains(base)) return QStringLiteral("2026/12/31");
  if (base == U("時刻")) return QStringLiteral("23:59:59");
  if (base == U("通し番号")) return QStringLiteral("999999");
  if (base == U("項番")) return QStringLiteral("99999");  // a rank among the items
  return QString();
}

// What a cell drew, as the painter reports it.
struct Drawn {
  QString text;
  double scale = 0;
};

// One finding: the grid, the column and what it drew instead of the sample.
QString Finding(const QString& grid, const QString& caption, int width, const QString& sample, const Drawn& d) {
  return QStringLiteral("%1 [%2] %3 px: %4 drawn as \"%5\" at %6 %").arg(grid, caption, QString::number(width), sample,
                                                                      d.text, QString::number(qRound(d.scale * 100)));
}

// An item number of 30 digits for every column of codes that identify an
// item or a party, by its caption; empty for another column.
QString CodeSampleFor(QString caption) {
  caption.remove(QRegularExpression(QStringLiteral("[▽△\\s　]")));
  static const QStringList codes = {U("品番"), U("商品ID"), U("郵便番号"), U("電話番号"), U("FAX番号"), U("項目")};
  return codes.contains(caption) ? QStringLiteral("123456789012345678901234567890") : QString();
}

// A figure drawn whole at 70 % of the font or more.
bool FigureWhole(const QString& sample, const Drawn& d) {
  return d.text == sample && d.scale >= kv::kMinFigurePercent / 100.0 - 1e-9;
}

// A code drawn as paper shows it: whole at 70 % or more, or at 70 % its
// start and its end around "…"; never "#".
bool CodeAsOnPaper(const QString& sample, const Drawn& d) {
  if (FigureWhole(sample, d)) return true;
  const qsizetype mark = d.text.indexOf(QChar(0x2026));
  return mark >= 0 && d.text.count(QChar(0x2026)) == 1 && sample.startsWith(d.text.left(mark)) &&
         sample.endsWith(d.text.mid(mark + 1)) && d.text.size() > mark + 1 && !d.text.contains(QLatin1Char('#')) &&
         std::abs(d.scale - kv::kMinFigurePercent / 100.0) < 1e-9;
}

// Draws the first data row of the grid with the sample of each column and
// lists every column that does not show its sample as `shownWell` wants it
// (by default: whole at 70 % or more).
QStringList CheckGrid(const QString& name, XyxGrid* grid, const std::function<QString(QString)>& sampleFor = SampleFor,
                      const std::function<bool(const QString&, const Drawn&)>& shownWell = FigureWhole) {
  if (!grid) return {name + QStringLiteral(": no grid")};
  const int row = grid->FixedRows();
  if (grid->RowCount() <= row) return {name + QStringLiteral(": no data row")};
  std::map<int, QString> samples;
  std::map<int, QString> captions;
  for (int c = 0; c < grid->ColCount(); ++c) {
    if (grid->ColWidths(c) <= 0) continue;
    const QString caption = grid->GetStr(0, c);
    const QString sample = sampleFor(caption);
    if (sample.isEmpty()) continue;
    samples[c] = sample;
    captions[c] = caption;
  }
  if (samples.empty()) return {name + QStringLiteral(": no column to check")};
  // The window's own text handler runs first: the sample stands for the
  // text it gives.
  const XyxGrid::TDispCellStrEvent own = grid->GetOnDispCellStr();
  grid->SetOnDispCellStr([&](QObject* sender, int r, int c, QString& text) {
    if (own) own(sender, r, c, text);
    if (r == row && samples.count(c)) text = samples[c];
  });
  std::map<int, Drawn> drawn;
  grid->SetOnTextDrawn([&](int c, int r, const QString& text, double scale) {
    if (r == row) drawn[c] = {text, scale};
  });
  // Scrolled along until every column of figures has been drawn.
  const int leftCol = grid->LeftCol(), topRow = grid->TopRow();
  grid->SetTopRow(grid->FixedRows());
  for (int left = grid->FixedCols(); left < grid->ColCount();) {
    grid->SetLeftCol(left);
    QImage image(grid->size(), QImage::Format_RGB32);
    grid->render(&image);
    const auto undrawn = std::find_if(samples.begin(), samples.end(), [&](const auto& s) { return !drawn.count(s.first); });
    if (undrawn == samples.end() || undrawn->first <= left) break;
    left = undrawn->first;
  }
  grid->SetLeftCol(leftCol);
  grid->SetTopRow(topRow);
  grid->SetOnTextDrawn({});
  grid->SetOnDispCellStr(own);

  QStringList findings;
  for (const auto& [c, sample] : samples) {
    const Drawn d = drawn.count(c) ? drawn[c] : Drawn{QStringLiteral("(nothing)"), 0};
    if (!shownWell(sample, d)) findings << Finding(name, captions[c], grid->ColWidths(c), sample, d);
  }
  return findings;
}

// The width of the text in an area: the pixels that stand out from its
// most common colour (the background, whatever colours the row uses).
int InkWidth(const QImage& area) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) ++counts[area.pixel(x, y) & 0xFFFFFFu];
  if (counts.empty()) return 0;
  const QRgb back = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                      return a.second < b.second;
                    })->first;
  int left = area.width(), right = -1;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      const QRgb p = area.pixel(x, y);
      if (std::abs(qRed(p) - qRed(back)) + std::abs(qGreen(p) - qGreen(back)) + std::abs(qBlue(p) - qBlue(back)) < 200)
        continue;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  return right < left ? 0 : right - left + 1;
}

// The same for a list: the sample is put into the first row of each figure
// column, the list is drawn, and the ink in the column must be as wide as
// the sample's own (a text cut at the column's edge or elided with "…" is
// narrower).
QStringList CheckList(const QString& name, QTreeWidget* list) {
  if (!list) return {name + QStringLiteral(": no list")};
  QTreeWidgetItem* item = list->topLevelItem(0);
  if (!item) return {name + QStringLiteral(": no row")};
  list->clearSelection();
  list->setCurrentItem(nullptr);
  QStringList findings;
  int checked = 0;
  for (int c = 0; c < list->columnCount(); ++c) {
    const QString caption = list->headerItem()->text(c);
    const QString sample = SampleFor(caption);
    if (sample.isEmpty() || list->isColumnHidden(c)) continue;
    ++checked;
    const QString before = item->text(c);
    item->setText(c, sample);
    const QImage shown = kv::test::Render(*list->viewport(), Qt::white);
    item->setText(c, before);
    QRect cell = list->visualItemRect(item);
    cell.setLeft(list->header()->sectionViewportPosition(c));
    cell.setWidth(list->columnWidth(c));
    // The cell within its row's lines, where its text lies.
    const QRect inView = cell.adjusted(1, 1, -1, -1).intersected(shown.rect());
    const int ink = inView.isEmpty() ? 0 : InkWidth(shown.copy(inView));
    // The sample drawn alone, with room to spare.
    QImage alone(400, cell.height(), QImage::Format_RGB32);
    alone.fill(Qt::white);
    QPainter painter(&alone);
    painter.setFont(list->font());
    painter.setPen(Qt::black);
    painter.drawText(alone.rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, sample);
    painter.end();
    const int whole = InkWidth(alone);
    if (ink < whole - 1)
      findings << QStringLiteral("%1 [%2] %3 px: %4 shows %5 of its %6 px")
                      .arg(name, caption, QString::number(list->columnWidth(c)), sample, QString::number(ink),
                           QString::number(whole));
  }
  if (checked == 0) findings << name + QStringLiteral(": no figure column");
  return findings;
}

// Runs `open`, which shows a window modally, and hands the window to `look`.
void WhileOpen(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
  EXPECT_TRUE(kvtest::WhileModal(open, [&](QDialog& window) { look(&window); }));
}

class DefaultWidthsTest : public kvtest::GalleryProjectTest {
 protected:
  // Every column of the three column tables shown, at its default width.
  void SeedMore() override {
    for (auto [load, items, normalize, save] :
         {std::tuple{&LoadStockListItems, &StockListItems, &NormalizeStockListItems, &SaveStockListItems},
          std::tuple{&LoadShipmentListItems, &ShipmentListItems, &NormalizeShipmentListItems,
                     &SaveShipmentListItems},
          std::tuple{&LoadGoodsMasterListItems, &GoodsMasterListItems, &NormalizeGoodsMasterListItems,
                     &SaveGoodsMasterListItems}}) {
      load(true);
      for (ItemDef& def : *items) def.shown = true;
      normalize();
      ASSERT_TRUE(save());
    }
  }
};

TEST_F(DefaultWidthsTest, OrdinaryFiguresAreDrawnWholeInEveryGridAndList) {
  TMainForm* main = OpenFromLauncher();
  ASSERT_NE(main, nullptr);
  main->show();
  QApplication::processEvents();
  QStringList findings;

  findings << CheckGrid(QStringLiteral("在庫一覧"), main->StockGrid());
  auto* panel = main->findChild<TWarehousingForm*>();
  ASSERT_NE(panel, nullptr);
  panel->ShowReference(QStringLiteral("G-0001"));
  panel->HistoryRefTimerTimer();
  findings << CheckGrid(QStringLiteral("在庫参照の入出庫履歴"), panel->ShipmentGrid);
  panel->ShowReference(QStringLiteral("S001"));
  panel->HistoryRefTimerTimer();
  findings << CheckList(QStringLiteral("セット商品構成"), panel->SetListView);

  WhileOpen([] { DeliveryForm()->ShowReference(QStringLiteral("G-0001")); },
            [&](QWidget*) { findings << CheckGrid(QStringLiteral("出庫参照の入出庫履歴"), DeliveryForm()->ShipmentGrid); });
  for (const auto& [name, open] :
       std::vector<std::pair<QString, std::function<void()>>>{
           {U("棚卸の入出庫履歴"), [] { ShowInventoryDialog(QStringLiteral("G-0001")); }},
           {U("返品の入出庫履歴"), [] { ShowReturnDialog(QStringLiteral("G-0001")); }},
           {U("入庫参照の入出庫履歴"), [] { ShowWarehousingRefDialog(QStringLiteral("G-0001")); }}}) {
    WhileOpen(open, [&, name = name](QWidget* w) {
      findings << CheckGrid(name, w->findChild<XyxGrid*>(QStringLiteral("ShipmentGrid")));
    });
  }
  WhileOpen([] { ShowSummaryDialog(); }, [&](QWidget* w) {
    auto* summary = dynamic_cast<TSummaryForm*>(w);
    ASSERT_NE(summary, nullptr);
    summary->WarehousingShipmentBtnClick();
    findings << CheckGrid(QStringLiteral("入出庫一覧表"), summary->SummaryGrid());
    summary->ABCAnalizeBtnClick();
    findings << CheckGrid(QStringLiteral("ABC分析表"), summary->SummaryGrid());
    summary->MonthSummaryBtnClick();
    findings << CheckGrid(QStringLiteral("月別集計表"), summary->SummaryGrid());
    summary->DaySummaryBtnClick();
    findings << CheckGrid(QStringLiteral("日別集計表"), summary->SummaryGrid());
  });
  WhileOpen([&] { main->MenuAction(QStringLiteral("GoodsMasterMenu"))->trigger(); }, [&](QWidget* w) {
    auto* goods = dynamic_cast<TGoodsMasterForm*>(w);
    findings << CheckGrid(QStringLiteral("商品マスタ"), goods ? goods->Grid() : nullptr);
  });
  WhileOpen([&] { main->MenuAction(QStringLiteral("DocumentMenu"))->trigger(); }, [&](QWidget* w) {
    findings << CheckList(QStringLiteral("文書の履歴"), w->findChild<QTreeWidget*>(QStringLiteral("HistListView")));
  });
  WhileOpen(
      [] {
        kv::SetComponentEntry entry;
        ShowAddSetDialog(QStringLiteral("S001"), entry);
      },
      [&](QWidget* w) {
        auto* edit = w->findChild<TBaseEdit*>(QStringLiteral("GoodsTurnEdit"));
        auto* search = w->findChild<QAbstractButton*>(QStringLiteral("GoodsTurnBtn"));
        ASSERT_TRUE(edit && search);
        edit->setText(QStringLiteral("0"));
        search->click();
        findings << CheckList(QStringLiteral("セット部品の追加"), w->findChild<QTreeWidget*>(QStringLiteral("CellListView")));
      });
  WhileOpen([&] { Launcher()->RestoreMenuClick(); }, [&](QWidget* w) {
    findings << CheckList(QStringLiteral("バックアップからの復帰"),
                          w->findChild<QTreeWidget*>(QStringLiteral("BackupListView")));
  });
  EXPECT_TRUE(findings.isEmpty()) << findings.size() << " columns:\n"
                                  << findings.join(QLatin1Char('\n')).toStdString();
  main->hide();
}

// An item number of 30 digits, a goods ID, a postcode or a telephone number
// in every grid that shows one, at the default widths: drawn as paper
// prints it (whole and smaller, or its start and its end around "…"),
// never as "#".
TEST_F(DefaultWidthsTest, CodesAreDrawnAsPaperShowsThemInEveryGrid) {
  TMainForm* main = OpenFromLauncher();
  ASSERT_NE(main, nullptr);
  main->show();
  QApplication::processEvents();
  QStringList findings;
  const auto check = [&](const QString& name, XyxGrid* grid) {
    findings << CheckGrid(name, grid, CodeSampleFor, CodeAsOnPaper);
  };

  check(QStringLiteral("在庫一覧"), main->StockGrid());
  auto* panel = main->findChild<TWarehousingForm*>();
  ASSERT_NE(panel, nullptr);
  panel->ShowReference(QStringLiteral("G-0001"));
  panel->HistoryRefTimerTimer();
  check(QStringLiteral("在庫参照の入出庫履歴"), panel->ShipmentGrid);
  WhileOpen([] { DeliveryForm()->ShowReference(QStringLiteral("G-0001")); },
            [&](QWidget*) { check(QStringLiteral("出庫参照の入出庫履歴"), DeliveryForm()->ShipmentGrid); });
  WhileOpen([] { ShowSummaryDialog(); }, [&](QWidget* w) {
    auto* summary = dynamic_cast<TSummaryForm*>(w);
    ASSERT_NE(summary, nullptr);
    summary->WarehousingShipmentBtnClick();
    check(QStringLiteral("入出庫一覧表"), summary->SummaryGrid());
  });
  WhileOpen([&] { main->MenuAction(QStringLiteral("GoodsMasterMenu"))->trigger(); }, [&](QWidget* w) {
    auto* goods = dynamic_cast<TGoodsMasterForm*>(w);
    check(QStringLiteral("商品マスタ"), goods ? goods->Grid() : nullptr);
  });
  WhileOpen([&] { main->MenuAction(QStringLiteral("DocumentMenu"))->trigger(); }, [&](QWidget* w) {
    check(QStringLiteral("文書の明細"), w->findChild<XyxGrid*>());
  });
  EXPECT_TRUE(findings.isEmpty()) << findings.size() << " columns:\n"
                                  << findings.join(QLatin1Char('\n')).toStdString();
  main->hide();
}

}  // namespace
