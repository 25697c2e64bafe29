#include "InputEvents.h"
#include "PixelTest.h"
#include "TListView2.h"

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
  f.view.SetOnCustomDrawItem([&](QObject*, QTreeWidgetItem* row, kv::Canvas& canvas, bool& def) {
    def = false;
    canvas.brush = kv::Brush{clWhite, bsSolid};
    canvas.font.color = clBlack;
    for (int column = 0; column < 2; ++column) {
      const QRect r = f.view.ItemLabelRect(row, column);
      f.view.DrawCellText(canvas, row, column, r, r.left() + 4, r.top() + 2, row->text(column));
    }
    drawn0 = canvas.FitText(row->text(0), f.view.ItemLabelRect(row, 0).width() - 4);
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
