// The keyboard of the windows where a movement is typed, as the status bar
// promises it ("ESC:ｷｬﾝｾﾙ"): Tab walks the fields in the order they stand,
// Tab leaves the shipping window's memo without typing into it, and Esc
// cancels the entry with nothing written.

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "BitBtn2.h"
#include "DeliveryFrm.h"
#include "FocusWalkTestSupport.h"
#include "HistoryWindowTestSupport.h"
#include "InventoryFrm.h"
#include "ReturnFrm.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "XyxSrchItemEdit.h"

namespace {

using kvtest::HistoryWindowTest;

// Tab from `first` until the focus reaches `last`: every step goes on in
// reading order of the window.
void ExpectTabWalksInReadingOrder(QWidget* window, QWidget* first, QWidget* last) {
  window->activateWindow();
  QApplication::processEvents();
  const std::vector<QWidget*> seen = kvtest::FocusWalk(first, Qt::Key_Tab, Qt::NoModifier, 40);
  const auto end = std::find(seen.begin(), seen.end(), last);
  ASSERT_NE(end, seen.end()) << last->objectName().toStdString() << " is never reached";
  for (auto it = seen.begin() + 1; it <= end; ++it)
    EXPECT_TRUE(kvtest::StandsAfter(window, *(it - 1), *it))
        << (*(it - 1))->objectName().toStdString() << " -> " << (*it)->objectName().toStdString();
}

class MovementWindowKeys : public HistoryWindowTest {};

TEST_F(MovementWindowKeys, ShippingWalksItsFieldsLeavesTheMemoAndEscCancels) {
  const QString before = kvtest::DumpTouchedTables();
  TDeliveryForm form;
  bool checked = false;
  QTimer::singleShot(0, [&] {
    ExpectTabWalksInReadingOrder(&form, form.ShipmentNameEdit, form.ProductsMemo);
    form.ProductsMemo->setPlainText(QStringLiteral("説明"));
    form.ProductsMemo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.ProductsMemo, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), form.ProductsMemo);
    EXPECT_EQ(form.ProductsMemo->toPlainText(), QStringLiteral("説明"));
    form.SalesNumberEdit->setFocus();
    QTest::keyClick(form.SalesNumberEdit, Qt::Key_Escape);
    checked = true;
    // A window that did not close is closed here, failing below.
    if (form.isVisible()) form.done(kv::mrOk);
  });
  EXPECT_FALSE(form.StartShipment(QStringLiteral("T001"), false));
  EXPECT_TRUE(checked);
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(MovementWindowKeys, StockTakingAndTakeBackWalkTheirFieldsAndEscEndsTheEntry) {
  const QString before = kvtest::DumpTouchedTables();
  auto counting = std::make_unique<TInventoryForm>();
  auto takingBack = std::make_unique<TReturnForm>();
  counting->PrepareShow(QStringLiteral("T001"));
  takingBack->PrepareShow(QStringLiteral("T001"));
  const struct {
    const char* name;
    kv::HistoryEntryWindow* form;
    std::function<void()> start;
    std::function<int()> mode;
    int entryMode;
    int viewMode;
  } cases[] = {
      {"stock-taking", counting.get(), [&] { counting->InventoryBtn()->Click(); }, [&] { return counting->Mode(); }, 2,
       1},
      {"take-back", takingBack.get(),
       [&] {
         ClickRow(*takingBack, 1, 2);
         takingBack->ReturnBtn()->Click();
       },
       [&] { return takingBack->Mode(); }, 11, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.form->show();
    c.start();
    ASSERT_EQ(c.mode(), c.entryMode);
    ExpectTabWalksInReadingOrder(c.form, c.form->ShipmentNameEdit(), c.form->DateEdit());
    c.form->QuantityEdit()->setFocus();
    QTest::keyClick(c.form->QuantityEdit(), Qt::Key_Escape);
    EXPECT_EQ(c.mode(), c.viewMode);
    c.form->hide();
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

}  // namespace
