#include "InputEvents.h"
#include "PixelTest.h"
#include "TListView2.h"
#include "FigureFit.h"

#include <functional>
#include <map>

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

using kv::test::BoundsOf;
using kv::test::Render;

namespace {

struct ListFixture {
  TListView2 view;
  ListFixture() {
    view.resize(240, 100);
    view.setColumnCount(2);
    view.setHeaderLabels({QStringLiteral("案件名"), QStringLiteral("フォルダ")});
    view.setColumnWidth(0, 110);
    new QTreeWidgetItem(&view, {QStringLiteral("本社"), QStringLiteral("c:\\kv")});
    view.show();
    QApplication::processEvents();
  }
  // The text area of a header section in view coordinates.
  QRect HeaderText(int section) const {
    QHeaderView* h = view.header();
    return QRect(h->sectionViewportPosition(section) + 6, 2, h->sectionSize(section) - 12, h->height() - 4)
        .translated(h->pos());
  }
};

TEST(ListView2, HeaderTextIsBlackWhileEnabledAndDisableFontColorWhileDisabled) {
  ListFixture f;
  EXPECT_EQ(f.view.GetHeaderColor(), clBtnFace);
  EXPECT_EQ(f.view.GetDisableFontColor(), 0x808080u);
  f.view.SetHeaderColor(0xE0E0FF);
  kv::VclFont font = f.view.GetFont();
  font.color = clRed;  // the header ignores the list's font colour
  f.view.SetFont(font);

  QImage img = Render(f.view);
  const QRect text = f.HeaderText(0);
  EXPECT_FALSE(BoundsOf(img.copy(text), Qt::black).isNull());
  EXPECT_TRUE(BoundsOf(img.copy(text), Qt::red).isNull());
  EXPECT_TRUE(BoundsOf(img.copy(text), kv::toQColor(0x808080)).isNull());
  // The header face is HeaderColor, also past the last section.
  const QRect header = f.view.header()->geometry();
  EXPECT_TRUE(kv::test::PixelIs(img, header.right() - 2, header.top() + 3, kv::toQColor(0xE0E0FF)));

  f.view.setEnabled(false);
  img = Render(f.view);
  EXPECT_TRUE(BoundsOf(img.copy(text), Qt::black).isNull());
  EXPECT_FALSE(BoundsOf(img.copy(text), kv::toQColor(0x808080)).isNull());
  f.view.SetDisableFontColor(0x00FF00);
  img = Render(f.view);
  EXPECT_FALSE(BoundsOf(img.copy(f.HeaderText(1)), kv::toQColor(0x00FF00)).isNull());
}

TEST(ListView2, ColumnClicksReachTheWindow) {
  ListFixture f;
  std::vector<int> clicked;
  f.view.SetOnColumnClick([&](QObject* sender, int column) {
    EXPECT_EQ(sender, &f.view);
    clicked.push_back(column);
  });
  QWidget* hv = f.view.header()->viewport();
  const QPoint at(f.view.header()->sectionViewportPosition(1) + 10, 5);
  kv::test::Press(*hv, Qt::LeftButton, at);
  kv::test::Release(*hv, Qt::LeftButton, at);
  EXPECT_EQ(clicked, std::vector<int>{1});
}

TEST(ListView2, ItemIndexIsTheSelectedItem) {
  ListFixture f;
  new QTreeWidgetItem(&f.view, {QStringLiteral("支店")});
  EXPECT_EQ(f.view.GetItemIndex(), -1);
  f.view.SetItemIndex(1);
  EXPECT_EQ(f.view.GetItemIndex(), 1);
  f.view.SetItemIndex(-1);
  EXPECT_EQ(f.view.GetItemIndex(), -1);
}

// Draws the rows' two columns through DrawCellText on white, calling
// `after` with each cell, its rectangle and the canvas once it is drawn.
void DrawCellsThroughTheList(ListFixture& f,
                             const std::function<void(QTreeWidgetItem*, int, const QRect&, kv::Canvas&)>& after) {
  f.view.SetOnCustomDrawItem([&f, after](QObject*, QTreeWidgetItem* row, kv::Canvas& canvas, bool& def) {
    def = false;
    canvas.brush = kv::Brush{clWhite, bsSolid};
    canvas.font.color = clBlack;
    for (int column = 0; column < 2; ++column) {
      const QRect r = f.view.ItemLabelRect(row, column);
      f.view.DrawCellText(canvas, row, column, r, r.left() + 4, r.top() + 2, row->text(column));
      after(row, column, r, canvas);
    }
  });
}

// Rows drawn through DrawCellText: a text wider than its column ends in
// "…" (drawn exactly as that shortened text would be), and the list shows
// it whole as the cell's tooltip; a text that fits is drawn as it is and
// has no tip.
TEST(ListView2, ACellTextTooWideForItsColumnEndsInAnEllipsisAndShowsWholeAsATip) {
  ListFixture f;
  const QString longName = QStringLiteral("本店倉庫　季節商品と定番商品と取り寄せ商品の在庫");
  auto* item = f.view.topLevelItem(0);
  item->setText(0, longName);
  QString drawn0;
  DrawCellsThroughTheList(f, [&](QTreeWidgetItem* row, int column, const QRect& r, kv::Canvas& canvas) {
    if (column == 0) drawn0 = canvas.FitText(row->text(0), r.width() - 4);
  });
  const QImage cut = Render(f.view);
  ASSERT_TRUE(drawn0.endsWith(QChar(0x2026))) << drawn0.toStdString();
  EXPECT_TRUE(longName.startsWith(drawn0.chopped(1)));
  EXPECT_EQ(f.view.CutCellText(item, 0), longName);
  EXPECT_EQ(f.view.CutCellText(item, 1), QString());

  // What was drawn is that shortened text.
  item->setText(0, drawn0);
  const QImage whole = Render(f.view);
  EXPECT_TRUE(cut == whole);
  EXPECT_EQ(f.view.CutCellText(item, 0), QString());

  item->setText(0, longName);
  Render(f.view);
  auto tipAt = [&](int column) {
    const QPoint at = f.view.ItemLabelRect(item, column).center();
    QHelpEvent help(QEvent::ToolTip, at, f.view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.view.viewport(), &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(0), longName);
  EXPECT_EQ(tipAt(1), QString());

  // A row taken out of the list leaves nothing behind; drawn again, it is
  // told again.
  f.view.takeTopLevelItem(0);
  EXPECT_EQ(f.view.CutCellText(item, 0), QString());
  f.view.addTopLevelItem(item);
  Render(f.view);
  EXPECT_EQ(f.view.CutCellText(item, 0), longName);
}

}  // namespace

namespace {

// A code column: item numbers too wide for it keep their start and their
// end around "…", so that numbers which differ at the end read differently;
// the tip shows the whole number. Another column keeps the start.
TEST(ListView2, ACodeColumnShowsTheStartAndTheEndOfItsCodes) {
  ListFixture f;
  f.view.SetCodeColumn(0, true);
  const QStringList codes = {QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG1"),
                             QStringLiteral("BP-2025-0001-ITEM-NUMBER-LONG2")};
  f.view.topLevelItem(0)->setText(0, codes[0]);
  f.view.topLevelItem(0)->setText(1, codes[0] + codes[0]);
  auto* second = new QTreeWidgetItem(&f.view, {codes[1], QString()});
  std::map<std::pair<QTreeWidgetItem*, int>, QString> drawn;
  DrawCellsThroughTheList(f, [&](QTreeWidgetItem* row, int column, const QRect& r, kv::Canvas& canvas) {
    // What was drawn: the text whose drawing gives the same pixels is
    // checked below; here the rule's own answer.
    const int room = r.right() + 1 - (r.left() + 4);
    drawn[{row, column}] =
        column == 0 ? kv::ShortenCode(row->text(0), room + 0.5,
                                      [&canvas](const QString& t) { return double(canvas.TextWidth(t)); })
                    : canvas.FitText(row->text(1), room);
  });
  const QImage shownCodes = Render(f.view);
  QStringList firsts;
  for (QTreeWidgetItem* row : {f.view.topLevelItem(0), second}) {
    const QString code = row->text(0);
    const QString shown = drawn[{row, 0}];
    const qsizetype mark = shown.indexOf(QChar(0x2026));
    ASSERT_GT(mark, 0) << shown.toStdString();
    EXPECT_TRUE(code.startsWith(shown.left(mark)));
    EXPECT_TRUE(code.endsWith(shown.mid(mark + 1)));
    EXPECT_EQ(f.view.CutCellText(row, 0), code);
    firsts << shown;
  }
  EXPECT_NE(firsts[0], firsts[1]);
  EXPECT_TRUE(drawn[std::make_pair(f.view.topLevelItem(0), 1)].endsWith(QChar(0x2026)));
  // The pixels are those of the shortened texts drawn as they stand.
  f.view.SetCodeColumn(0, false);
  f.view.topLevelItem(0)->setText(0, firsts[0]);
  second->setText(0, firsts[1]);
  const QImage shortened = Render(f.view);
  EXPECT_TRUE(shownCodes == shortened);
}

}  // namespace
