// The keyboard of the windows where a movement is typed, as the status bar
// promises it ("ESC:ｷｬﾝｾﾙ"): Tab walks the fields in the order they stand,
// Tab leaves the shipping window's memo without typing into it, and Esc
// cancels the entry with nothing written. On a small screen every window
// keeps its buttons on it; after a row is deleted none stays chosen.

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "../../controls/tests/GridTestUtil.h"
#include "BitBtn2.h"
#include "DeliveryFrm.h"
#include "FocusWalkTestSupport.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "FormPosition.h"
#include "HistoryMovementWrites.h"
#include "HistoryWindowTestSupport.h"
#include "InventoryFrm.h"
#include "ProjectRecord.h"
#include "ReturnFrm.h"
#include "SortSettings.h"
#include "WarehousingRefFrm.h"
#include "XyxGrid.h"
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

// An 800 × 600 screen: what a window placed by RestoreFormPosition is
// fitted into there (kv::FitIntoScreen's rule on that working area).
const QRect kSmallScreen(0, 0, 800, 600);

// The window placed as it places itself on the small screen, then every
// button it shows stands whole on the screen: inside the window, not cut by
// its edge (a button of a scrolling panel aside).
void ExpectButtonsOnTheScreen(QWidget* window) {
  RestoreFormPosition(window, false);
  window->setGeometry(kv::FitIntoWorkArea(window->geometry(), window->minimumSize(), kSmallScreen));
  window->show();
  QApplication::processEvents();
  const QRect screen = kSmallScreen;
  EXPECT_TRUE(screen.contains(window->geometry()))
      << window->geometry().width() << "x" << window->geometry().height();
  const QScrollArea* scrolling = window->findChild<QScrollArea*>();
  int buttons = 0;
  for (TBitBtn2* button : window->findChildren<TBitBtn2*>()) {
    if (!button->isVisible() || (scrolling && scrolling->isAncestorOf(button))) continue;
    ++buttons;
    SCOPED_TRACE(button->GetCaption().toStdString());
    EXPECT_TRUE(screen.contains(QRect(button->mapTo(window, QPoint(0, 0)) + window->geometry().topLeft(), button->size())));
    EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect());
  }
  EXPECT_GE(buttons, 2);
}

// On an 800 × 600 screen the shipping window of a new shipment and of the
// reference, the stock-taking, take-back and receiving-reference windows fit
// with their buttons; the shipping window's fields scroll to the one that
// takes the focus.
TEST_F(MovementWindowKeys, OnASmallScreenEveryMovementWindowKeepsItsButtonsOnIt) {
  {
    SCOPED_TRACE("shipping");
    TDeliveryForm form;
    bool checked = false;
    QTimer::singleShot(0, [&] {
      ExpectButtonsOnTheScreen(&form);
      EXPECT_TRUE(form.ShipmentManagementBtn->isVisible());
      // The last field and the memo's first line come into view as they
      // take the focus.
      QApplication::setActiveWindow(&form);
      const auto* area = form.findChild<QScrollArea*>();
      if (!area) ADD_FAILURE() << "the fields do not scroll";
      for (QWidget* field : std::initializer_list<QWidget*>{form.ExStr2Edit, form.ProductsMemo}) {
        if (!area) break;
        SCOPED_TRACE(field->objectName().toStdString());
        form.ShipmentNameEdit->setFocus();
        QApplication::processEvents();
        field->setFocus();
        QApplication::processEvents();
        const QRect firstLine(field->mapTo(area->viewport(), QPoint(0, 0)), QSize(field->width(), 24));
        EXPECT_TRUE(area->viewport()->rect().contains(firstLine));
      }
      checked = true;
      form.done(kv::mrCancel);
    });
    form.StartShipment(QStringLiteral("T001"), false);
    EXPECT_TRUE(checked);
    form.show();
    form.ShowReference(QStringLiteral("T001"));
    XyxGrid* grid = form.ShipmentGrid;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
      MovementRow row;
      if (form.DispList().GetRowAt(r, row) && row.Side == 1) grid->SetRow(r);
    }
    form.ShipmentGridClick();
    ASSERT_TRUE(form.ShipmentCancelBtn->isVisibleTo(&form));
    ExpectButtonsOnTheScreen(&form);
    // Whichever of its buttons show, the window needs no more than the
    // small screen's width, and a button keeps its width where there is room.
    for (TBitBtn2* b : form.findChildren<TBitBtn2*>())
      if (b->parentWidget()->objectName() == QStringLiteral("CommandBar")) b->show();
    QApplication::processEvents();
    EXPECT_LE(form.minimumSizeHint().width(), kSmallScreen.width());
    form.resize(1100, form.height());
    QApplication::processEvents();
    EXPECT_EQ(100, form.ShipmentChangeBtn->width());
    EXPECT_EQ(140, form.MakeBillBtn->width());
  }
  TInventoryForm counting;
  counting.PrepareShow(QStringLiteral("T001"));
  TReturnForm takingBack;
  takingBack.PrepareShow(QStringLiteral("T001"));
  FormParams::SetString(kv::FormParamName::GoodsTurn, QStringLiteral("T001"));
  TWarehousingRefForm reference;
  reference.PrepareShow();
  for (QWidget* window : std::initializer_list<QWidget*>{&counting, &takingBack, &reference}) {
    SCOPED_TRACE(window->objectName().toStdString());
    // Each names the item it acts on.
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("[T001]"))) << window->windowTitle().toStdString();
    ExpectButtonsOnTheScreen(window);
    window->hide();
  }
}

// After a row is cancelled or deleted no row stays chosen: the inputs are
// empty, the buttons of a row are off and the focus has left the button,
// so that a second Space deletes nothing.
TEST_F(MovementWindowKeys, AfterADeletedRowNoRowStaysChosenAndASecondSpaceDoesNothing) {
  ASSERT_TRUE(kvtest::AddStockTaking("T001", 7, "2024/04/03"));
  kv::HistoryEntry entry;
  entry.quantity = 1;
  entry.date = QStringLiteral("2024/04/04");
  entry.time = QStringLiteral("120000");
  ASSERT_EQ(kv::RegisterTakeBack(QStringLiteral("T001"),
                                     Text(QStringLiteral("SELECT ID AS v FROM 販売データ WHERE 品番='T001'")), entry), kv::HistoryWrite::Done);
  TInventoryForm counting;
  TReturnForm takingBack;
  TWarehousingRefForm reference;
  const struct {
    const char* name;
    kv::HistoryEntryWindow* form;
    std::function<void()> open;
    int side, kind;
    TBitBtn2* button;
    const char* question;
  } cases[] = {
      {"stock-taking", &counting, [&] { counting.PrepareShow(QStringLiteral("T001")); }, 0, 4,
       counting.InventoryCancelBtn(),
       "選択されている棚卸履歴を削除してもよろしいですか\n品番[T001] 商品名[棚卸テスト]\n仕入日[2024/04/03] 在庫数[7] 原価[100]"},
      {"take-back", &takingBack, [&] { takingBack.PrepareShow(QStringLiteral("T001")); }, 0, 1,
       takingBack.ReturnCancelBtn(),
       "選択されている取戻履歴を削除してもよろしいですか\n品番[T001] 商品名[棚卸テスト]\n仕入日[2024/04/04] 出庫数[-1] 原価[100]"},
      {"receiving reference", &reference,
       [&] {
         FormParams::SetString(kv::FormParamName::GoodsTurn, QStringLiteral("T001"));
         reference.PrepareShow();
       },
       0, 0, reference.ShipmentCancelBtn(),
       "選択されている入庫履歴を削除してもよろしいですか\n品番[T001] 商品名[棚卸テスト]\n仕入日[2024/04/01] 入庫数[10] 原価[100]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    c.form->show();
    QApplication::setActiveWindow(c.form);
    ClickRow(*c.form, c.side, c.kind);
    ASSERT_TRUE(c.button->isEnabled());
    const int rows = c.form->ShipmentGrid()->RowCount();
    asked_.clear();
    c.button->setFocus();
    QTest::keyClick(c.button, Qt::Key_Space);
    ASSERT_EQ(asked_, QStringList{QString::fromUtf8(c.question)});
    ASSERT_EQ(c.form->ShipmentGrid()->RowCount(), rows - 1);
    EXPECT_FALSE(c.form->ShipmentGrid()->HasChoice());
    EXPECT_TRUE(c.form->QuantityEdit()->text().isEmpty() || c.form == &counting);
    EXPECT_TRUE(c.form->DateEdit()->text().isEmpty());
    EXPECT_FALSE(c.button->isEnabled());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, c.button);
    const QString before = kvtest::DumpTouchedTables();
    QTest::keyClick(focused, Qt::Key_Space);
    EXPECT_EQ(asked_.size(), 1);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    c.form->hide();
  }
}

// In 棚卸処理, 取戻, 入庫参照 and 出庫参照 a deleted row leaves none chosen; a
// click on a column header then sorts the rows and still chooses none, so
// Space on the focus or on the delete button deletes nothing more. The sort
// is kept under the movement windows' own keys (DELIVERYSHIPMENT_*), not
// under the item panel's. A row chosen by a key stays the chosen movement
// through the next sort, wherever it then stands.
TEST_F(MovementWindowKeys, AHeaderClickAfterADeletionChoosesNothingAndTheSortIsTheWindowsOwn) {
  ASSERT_TRUE(kvtest::AddStockTaking("T001", 7, "2024/04/03"));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("T001"), 2, QStringLiteral("2024/04/05")));
  kv::HistoryEntry entry;
  entry.quantity = 1;
  entry.date = QStringLiteral("2024/04/04");
  entry.time = QStringLiteral("120000");
  ASSERT_EQ(kv::RegisterTakeBack(QStringLiteral("T001"),
                                 Text(QStringLiteral("SELECT ID AS v FROM 販売データ WHERE 品番='T001'")), entry),
            kv::HistoryWrite::Done);
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("T001"), 1, QStringLiteral("2024/04/06")));
  TInventoryForm counting;
  TReturnForm takingBack;
  TWarehousingRefForm reference;
  TDeliveryForm shipping;
  // The first row of a side and kind, made current as a click makes it.
  const auto choose = [](XyxGrid* grid, const ShipmentDispList& list, int side, int kind) {
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
      MovementRow row;
      if (list.GetRowAt(r, row) && row.Side == side && row.種別 == kind) {
        grid->SetRow(r);
        return true;
      }
    }
    return false;
  };
  const struct {
    const char* name;
    QWidget* window;
    XyxGrid* grid;
    const ShipmentDispList& list;
    std::function<void()> open;
    int side, kind;
    TBitBtn2* button;
    const char* question;  // how the deletion's question begins
  } cases[] = {
      {"棚卸処理", &counting, counting.ShipmentGrid(), counting.Movements(),
       [&] { counting.PrepareShow(QStringLiteral("T001")); }, 0, 4, counting.InventoryCancelBtn(),
       "選択されている棚卸履歴を削除"},
      {"取戻", &takingBack, takingBack.ShipmentGrid(), takingBack.Movements(),
       [&] { takingBack.PrepareShow(QStringLiteral("T001")); }, 0, 1, takingBack.ReturnCancelBtn(),
       "選択されている取戻履歴を削除"},
      {"入庫参照", &reference, reference.ShipmentGrid(), reference.Movements(),
       [&] {
         FormParams::SetString(kv::FormParamName::GoodsTurn, QStringLiteral("T001"));
         reference.PrepareShow();
       },
       0, 0, reference.ShipmentCancelBtn(), "選択されている入庫履歴を削除"},
      {"出庫参照", &shipping, shipping.ShipmentGrid, shipping.DispList(),
       [&] {
         shipping.show();
         shipping.ShowReference(QStringLiteral("T001"));
       },
       1, 2, shipping.ShipmentCancelBtn, "選択出庫情報の削除"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SaveDeliveryShipmentSortColumn(CurrentProject.Symbol, SortKey{}));
    c.open();
    c.window->show();
    QApplication::setActiveWindow(c.window);
    QApplication::processEvents();
    ASSERT_TRUE(choose(c.grid, c.list, c.side, c.kind));
    ASSERT_TRUE(c.button->isEnabled());
    const int rows = c.grid->RowCount();
    asked_.clear();
    c.button->setFocus();
    QTest::keyClick(c.button, Qt::Key_Space);
    ASSERT_EQ(asked_.size(), 1);
    ASSERT_TRUE(asked_[0].startsWith(QString::fromUtf8(c.question))) << asked_[0].toStdString();
    ASSERT_EQ(c.grid->RowCount(), rows - 1);
    ASSERT_FALSE(c.grid->HasChoice());

    // A header with a column behind it, clicked.
    int column = -1;
    for (int col = 1; col < int(c.list.Columns.size()) && column < 0; ++col)
      if (!c.list.Columns[std::size_t(col)].key.isEmpty() && !c.grid->CellRect(col, 0).IsEmpty()) column = col;
    ASSERT_GT(column, 0);
    const QString key = c.list.Columns[std::size_t(column)].key;
    const QString before = kvtest::DumpTouchedTables();
    gridtest::Click(*c.grid, gridtest::CellCentre(*c.grid, column, 0));
    EXPECT_FALSE(c.grid->HasChoice());
    MovementRow shown;
    EXPECT_FALSE(c.list.GetSelectedRow(shown));
    EXPECT_FALSE(c.button->isVisibleTo(c.window) && c.button->isEnabled());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Space);
    c.button->setFocus();
    QTest::keyClick(c.button, Qt::Key_Space);
    EXPECT_EQ(asked_.size(), 1) << asked_.join(u'\n').toStdString();
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);

    SortKey saved, panels;
    LoadDeliveryShipmentSortColumn(CurrentProject.Symbol, saved);
    LoadWarehousingShipmentSortColumn(CurrentProject.Symbol, panels);
    EXPECT_EQ(saved.columnName, key);
    EXPECT_EQ(saved.direction, 1);
    EXPECT_TRUE(panels.columnName.isEmpty()) << panels.columnName.toStdString();

    // Down chooses a row; the next sort (descending) keeps that movement.
    c.grid->setFocus();
    QTest::keyClick(c.grid, Qt::Key_Down);
    MovementRow chosen;
    ASSERT_TRUE(c.list.GetSelectedRow(chosen));
    gridtest::Click(*c.grid, gridtest::CellCentre(*c.grid, column, 0));
    LoadDeliveryShipmentSortColumn(CurrentProject.Symbol, saved);
    EXPECT_EQ(saved.direction, -1);
    ASSERT_TRUE(c.list.GetSelectedRow(shown));
    EXPECT_EQ(shown.ID, chosen.ID);
    EXPECT_EQ(asked_.size(), 1);
    c.window->hide();
  }
}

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
