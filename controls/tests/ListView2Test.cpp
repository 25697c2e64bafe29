#include "InputEvents.h"
#include "PixelTest.h"
#include "TListView2.h"

#include <QHeaderView>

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

}  // namespace
