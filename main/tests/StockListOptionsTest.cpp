// The stock list's totals row under the options window: a cost column shown
// as 仕入個数 × the cost changes its rows and its totals row together, as
// soon as the window closes with OK, without a reload.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QRegularExpression>
#include <QTest>

#include <memory>

#include "BitBtn2.h"
#include "DialogRegistry.h"
#include "Kvsetsdef.h"
#include "MainFrm.h"
#include "MainWindowTestSupport.h"
#include "ModalTestSupport.h"
#include "OptionFrm.h"
#include "ProjectSettings.h"
#include "StockGridBinding.h"
#include "StockListLoad.h"
#include "XyxGrid.h"

namespace {

// The main window with the options window as the program opens it.
class StockListOptions : public kvtest::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    hadFactory_ = kv::HasDialogFactory(QStringLiteral("TOptionForm"));
    kv::RegisterDialogFactory(QStringLiteral("TOptionForm"),
                              [](QWidget* parent) { return std::make_unique<TOptionForm>(parent); });
  }
  void TearDown() override {
    if (!hadFactory_) kv::WithdrawDialogFactory(QStringLiteral("TOptionForm"));
    MainWindowTest::TearDown();
  }
  bool hadFactory_ = false;
};

QString U(const char* text) { return QString::fromUtf8(text); }

// The grid column under `caption` (sort marks and blanks aside); -1 for none.
int ColumnOf(XyxGrid& grid, const QString& caption) {
  static const QRegularExpression marks(QStringLiteral("[▽△\\s　]"));
  for (int c = 0; c < grid.ColCount(); ++c)
    if (grid.GetStr(0, c).remove(marks) == caption) return c;
  return -1;
}

// Ticks or clears the option box `name` in the options window with a click
// on it, then closes the window with a click on OK.
void ClickOption(TMainForm& form, const char* name) {
  EXPECT_TRUE(kvtest::WhileModal([&] { form.MenuAction(QStringLiteral("OptionMenu"))->trigger(); },
                                 [&](QDialog& window) {
    auto& options = static_cast<TOptionForm&>(window);
    auto* box = options.findChild<QCheckBox*>(QString::fromLatin1(name));
    ASSERT_NE(box, nullptr);
    kv::DrawnTabWidget* pages = options.SettingPageControl();
    for (int i = 0; i < pages->count(); ++i)
      if (pages->widget(i)->isAncestorOf(box)) pages->setCurrentIndex(i);
    ASSERT_TRUE(box->isVisible());
    const bool was = box->isChecked();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    EXPECT_NE(box->isChecked(), was);
    auto* ok = options.findChild<TBitBtn2*>(QStringLiteral("OkBtn"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
  }));
}

TEST_F(StockListOptions, TotalsRowFollowsTheCostTimesReceivedOptionAtOnce) {
  LoadStockListItems(true);
  for (ItemDef& def : StockListItems)
    if (def.key == U("原価") || def.key == U("仕入個数")) def.shown = true;
  NormalizeStockListItems();
  ASSERT_TRUE(SaveStockListItems());
  Open();
  ASSERT_FALSE(ProjectSettings.COSTSTOCKINGNUM);

  XyxGrid& grid = Grid();
  const int cost = ColumnOf(grid, U("原価"));
  ASSERT_GE(cost, 0);
  const int row = GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("A001"));
  ASSERT_GE(row, grid.FixedRows());
  // The totals row as drawn: worked out when one of its cells is painted.
  const auto totalShown = [&] {
    grid.grab();
    return GlobalStockGrid.TotalsCache().texts[cost];
  };

  // 原価 of the six items: 120 + 50 + 30 + 10 + 20 + 0 (the set).
  EXPECT_EQ(grid.GetDispStr(row, cost), U("120"));
  EXPECT_EQ(totalShown(), U("230"));

  // 仕入個数 × 原価: 15 × 120 + 7 × 50 + 6 × 30 (the count) + 5 × 10 + 5 × 20.
  ClickOption(Form(), "CostStockingNumCBox");
  Settle();
  ASSERT_TRUE(ProjectSettings.COSTSTOCKINGNUM);
  EXPECT_EQ(grid.GetDispStr(row, cost), U("1,800"));
  EXPECT_EQ(totalShown(), U("2,480"));

  // And back at the next OK.
  ClickOption(Form(), "CostStockingNumCBox");
  Settle();
  EXPECT_FALSE(ProjectSettings.COSTSTOCKINGNUM);
  EXPECT_EQ(grid.GetDispStr(row, cost), U("120"));
  EXPECT_EQ(totalShown(), U("230"));
}

}  // namespace
