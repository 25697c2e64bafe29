// The stock list and its item panel act on one row: the panel shows the
// list's current row however it became current (a click, the keys, the
// wheel, a search), the commands act on that item and say which it is, and
// a deletion leaves no row chosen that nobody chose. Showing an item writes
// nothing and puts the stored values into every box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "../../controls/tests/GridTestUtil.h"
#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "ClsStockDataList.h"
#include "DeliveryFrm.h"
#include "DialogRegistry.h"
#include "EntryInputGuard.h"
#include "InventoryFrm.h"
#include "ItemNaming.h"
#include "Kvsetsdef.h"
#include "MainRegistration.h"
#include "MainWindowTestSupport.h"
#include "ModalTestSupport.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "ReturnFrm.h"
#include "ReceivingPanelLink.h"
#include "SortSettings.h"
#include "SqlQuote.h"
#include "SpeedButtonBase.h"
#include "StockFolderFrm.h"
#include "StockGridBinding.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"
#include "yxDAODataBase.h"

namespace {

using kvtest::TypeInto;

QString U(const char* text) { return QString::fromUtf8(text); }
std::string S(const QString& text) { return text.toStdString(); }

// The stock-taking and take-back windows as the program opens them, while
// it lives.
class RealItemWindows {
 public:
  RealItemWindows() : had_(kv::HasDialogFactory(QStringLiteral("TInventoryForm"))) {
    kv::RegisterDialogFactory(QStringLiteral("TInventoryForm"),
                              [](QWidget* parent) { return std::make_unique<TInventoryForm>(parent); });
    kv::RegisterDialogFactory(QStringLiteral("TReturnForm"),
                              [](QWidget* parent) { return std::make_unique<TReturnForm>(parent); });
  }
  ~RealItemWindows() {
    kv::WithdrawDialogFactory(QStringLiteral("TInventoryForm"));
    kv::WithdrawDialogFactory(QStringLiteral("TReturnForm"));
    if (had_) kv::RegisterMainLibrary();
  }
  RealItemWindows(const RealItemWindows&) = delete;
  RealItemWindows& operator=(const RealItemWindows&) = delete;

 private:
  bool had_;
};

class CurrentRowTest : public kvtest::MainWindowTest {
 protected:
  void OpenPanel() {
    panel_ = OpenWithReceivingPanel();
    ASSERT_NE(panel_, nullptr);
    Grid().setFocus();
  }

  // The history a display leaves pending, read as its timer would read it.
  void RunPendingDisplay() { panel_->HistoryRefTimerTimer(); }

  int RowOf(const QString& goodsTurn) {
    const int row = GlobalStockGrid.FindRowOfGoodsTurn(goodsTurn);
    EXPECT_GE(row, 2) << S(goodsTurn);
    return row;
  }

  // A left click on the item's row, as the user clicks it.
  void ClickRow(const QString& goodsTurn) {
    const int row = RowOf(goodsTurn);
    Grid().SetTopRow(std::min(row, Grid().RowCount() - 1));
    gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, row));
    RunPendingDisplay();
  }

  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(&Grid(), Qt::Key(key), mods);
    RunPendingDisplay();
  }

  QString CurrentItem() { return Grid().Cells(0, Grid().Row()); }
  // The item numbers of the data rows, top to bottom.
  QStringList RowKeys() {
    QStringList keys;
    for (int r = 2; r < Grid().RowCount(); ++r) keys << Grid().Cells(0, r);
    return keys;
  }
  // A right click on the item's row, then the menu the platform asks for
  // after the press.
  void RightClickRow(const QString& goodsTurn) {
    const QPoint at = gridtest::CellCentre(Grid(), 1, RowOf(goodsTurn));
    gridtest::Click(Grid(), at, Qt::NoModifier, Qt::RightButton);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, Grid().viewport()->mapToGlobal(at));
    QApplication::sendEvent(Grid().viewport(), &menu);
  }
  static QString NameOf(const QString& goodsTurn) {
    StockRecord record;
    return FindStockInList(GlobalStockList, goodsTurn, record) ? record.商品名 : QString();
  }
  static std::string Stored(const char* column, const QString& goodsTurn) {
    return kvtest::Scalar(QStringLiteral("SELECT %1 FROM 在庫データ WHERE 品番=%2")
                              .arg(U(column), kv::SqlQuote(goodsTurn))
                              .toStdString());
  }

  TWarehousingForm* panel_ = nullptr;
};

// Each way the current row moves, and what the panel shows after it: the
// item of the row the list highlights.
TEST_F(CurrentRowTest, ThePanelShowsTheCurrentRowHoweverItMoved) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const QStringList rows = [&] {
    QStringList r;
    for (int i = 2; i < Grid().RowCount(); ++i) r << Grid().Cells(0, i);
    return r;
  }();
  ASSERT_GE(rows.size(), 5);
  ClickRow(rows[0]);
  ASSERT_EQ(panel_->GoodsTurnEdit->text(), rows[0]);

  const struct {
    const char* how;
    std::function<void()> move;
    int index;  // of the row now current
  } moves[] = {
      {"Down", [&] { Key(Qt::Key_Down); }, 1},
      {"wheel down", [&] {
         gridtest::Wheel(Grid().viewport(), -120);
         RunPendingDisplay();
       }, 2},
      {"Page Down", [&] { Key(Qt::Key_PageDown); }, int(rows.size()) - 1},
      {"Up", [&] { Key(Qt::Key_Up); }, int(rows.size()) - 2},
      {"Home", [&] { Key(Qt::Key_Home); }, 0},
      {"End", [&] { Key(Qt::Key_End); }, int(rows.size()) - 1},
      {"wheel up", [&] {
         gridtest::Wheel(Grid().viewport(), 120);
         RunPendingDisplay();
       }, int(rows.size()) - 2},
      {"全検索", [&] {
         Form().AllSrchBtn->Click();
         RunPendingDisplay();
       }, -1},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.how);
    m.move();
    if (m.index >= 0) {
      EXPECT_EQ(CurrentItem(), rows[m.index]);
    }
    EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
    EXPECT_EQ(panel_->GoodsTurnEdit->text(), CurrentItem());
    EXPECT_EQ(panel_->TradeNameEdit->text(), NameOf(CurrentItem()));
  }
}

// The steps a clerk took: a click on one item, Down to the next, 在庫削除.
// The question names the item the panel and the list show, and はい moves
// that one, not the one clicked first.
TEST_F(CurrentRowTest, DeleteAfterAKeyMoveAsksForAndDeletesTheItemThePanelShows) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const QString clicked = Grid().Cells(0, 2);
  const QString next = Grid().Cells(0, 3);
  ClickRow(clicked);
  Key(Qt::Key_Down);
  ASSERT_EQ(panel_->GoodsTurnEdit->text(), next);
  const QString question =
      U("選択されている在庫を削除してもよろしいですか\n品番[") + next + U("] 商品名[") + NameOf(next) + U("]");
  Messages().Answer(question, kv::kAnswerYes);
  QTest::mouseClick(Form().DeleteStockBtn, Qt::LeftButton);
  EXPECT_EQ(Messages().Shown(), QStringList{question});
  EXPECT_EQ(Stored("フォルダＩＤ", next), "999999");
  EXPECT_EQ(Stored("フォルダＩＤ", clicked), "0");
}

// F7 after a key move ships the item the panel shows, in a window whose
// title names it.
TEST_F(CurrentRowTest, ShippingAfterAKeyMoveOpensTheWindowOnTheShownItemAndNamesIt) {
  TDeliveryForm shipping;
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ClickRow(QStringLiteral("A'1"));
  Key(Qt::Key_Down);
  const QString shown = panel_->GoodsTurnEdit->text();
  ASSERT_EQ(shown, CurrentItem());
  ASSERT_NE(shown, QStringLiteral("A'1"));
  QString title;
  EXPECT_TRUE(kvtest::WhileModal([&] { QTest::keyClick(&Grid(), Qt::Key_F7); },
                                 [&](QDialog& window) { title = window.windowTitle(); }));
  EXPECT_EQ(title, U("出庫処理　品番[") + shown + U("] 商品名[") + NameOf(shown) + U("]"));
}

// After a deletion the rows that held the deleted items hold others: none
// of them stays chosen, the panel waits for a choice, the delete button is
// off and has lost the focus, so Space and Delete delete nothing more. The
// question says how many go and which.
TEST_F(CurrentRowTest, AfterADeletionNoRowStaysChosenAndNothingMoreIsDeleted) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // Two neighbouring rows chosen with a click and Shift+Down.
  const QString first = Grid().Cells(0, 3), second = Grid().Cells(0, 4);
  ClickRow(first);
  Key(Qt::Key_Down, Qt::ShiftModifier);
  const QString question = U("選択されている在庫2件を削除してもよろしいですか\n品番[") + first + U("]\n品番[") + second + U("]");
  Messages().Answer(question, kv::kAnswerYes);
  const int left = Grid().RowCount() - 2 - 2;
  QTest::mouseClick(Form().DeleteStockBtn, Qt::LeftButton);
  EXPECT_EQ(Messages().Shown(), QStringList{question});
  EXPECT_EQ(Stored("フォルダＩＤ", first), "999999");
  EXPECT_EQ(Stored("フォルダＩＤ", second), "999999");
  ASSERT_EQ(Grid().RowCount() - 2, left);

  const auto nothingChosen = [&] {
    EXPECT_FALSE(Grid().HasChoice());
    QStringList chosen;
    GlobalStockGrid.GetSelectedRecords(chosen);
    EXPECT_TRUE(chosen.isEmpty()) << S(chosen.join(u' '));
    EXPECT_EQ(panel_->Mode(), kv::kPanelIdle);
    EXPECT_FALSE(Form().DeleteStockBtn->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
  };
  nothingChosen();
  // The driver fails on any question asked now.
  const QString before = kvtest::DumpTouchedTables();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  Form().DeleteStockMainMenu->trigger();
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_EQ(Messages().Shown().size(), 1);

  // The next key chooses the row where the deleted ones stood.
  Key(Qt::Key_Down);
  EXPECT_TRUE(Grid().HasChoice());
  EXPECT_EQ(Grid().Row(), 3);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), CurrentItem());

  // In the trash, where deleting is for good, alike; the question says
  // that it is for good, with the warning sign.
  StockFolderRecordInitWithId(CurrentFolder, TRASH_FOLDER_ID);
  Form().FolderChanged();
  RunPendingDisplay();
  ASSERT_EQ(Grid().RowCount() - 2, 2);
  ClickRow(first);
  const QString forGood = U("選択されている在庫をごみ箱から完全に削除してもよろしいですか\n"
                            "完全に削除した在庫は元に戻せません。\n品番[") +
                          first + U("] 商品名[") + NameOf(first) + U("]");
  Messages().Answer(forGood, kv::kAnswerYes);
  QTest::mouseClick(Form().DeleteStockBtn, Qt::LeftButton);
  ASSERT_EQ(Messages().Shown().size(), 2);
  EXPECT_EQ(Messages().Shown().back(), forGood);
  EXPECT_EQ(Messages().ShownIcons().back(), kv::kIconWarning);
  EXPECT_EQ(Stored("COUNT(*)", first), "0");
  EXPECT_EQ(Stored("フォルダＩＤ", second), "999999");
  nothingChosen();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  EXPECT_EQ(Stored("フォルダＩＤ", second), "999999");
  EXPECT_EQ(Messages().Shown().size(), 2);
}

// Many items: the question counts them all and lists the first ten.
TEST_F(CurrentRowTest, TheQuestionForManyItemsCountsThemAndListsTheFirstTen) {
  QStringList added;
  for (int i = 1; i <= 8; ++i) {
    added << QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(kvtest::AddItem(added.back(), U("追加の品"), 1));
  }
  ASSERT_TRUE(MoveStockToFolder(added, ROOT_FOLDER_ID));
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const int items = Grid().RowCount() - 2;
  ASSERT_GT(items, 10);
  QString expected = U("選択されている在庫") + QString::number(items) + U("件を削除してもよろしいですか");
  for (int r = 2; r < 12; ++r) expected += U("\n品番[") + Grid().Cells(0, r) + U("]");
  expected += U("\nほか") + QString::number(items - 10) + U("件");
  Messages().Answer(expected, kv::kAnswerNo);
  const QString before = kvtest::DumpTouchedTables();
  QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  EXPECT_EQ(Messages().Shown(), QStringList{expected});
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

// Two rows chosen with a click and Shift+Down: the panel shows the lower
// one, and 在庫変更 (F2), 出庫参照 (F6) and 取戻 act on that item, whose 取戻
// the button offers; none of them writes another item into a row, so every
// row and the totals row show after キャンセル what they showed before.
TEST_F(CurrentRowTest, WithTwoRowsChosenTheOneItemCommandsActOnThePanelsItem) {
  TDeliveryForm shipping;
  const RealItemWindows windows;
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  // Sorted by 品番 from the last: A001, which has been shipped, comes below
  // items that have not.
  SaveStockGridSortColumn(CurrentProject.Symbol, SortKey{-1, U("品番"), 0});
  QTest::keyClick(&Grid(), Qt::Key_F5);
  const QString lower = QStringLiteral("A001");
  const QString upper = Grid().Cells(0, RowOf(lower) - 1);
  ClickRow(upper);
  ASSERT_FALSE(Form().ShipmentReturnBtn->isEnabled());
  Key(Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(Grid().Selection().Top, RowOf(upper));
  ASSERT_EQ(CurrentItem(), lower);
  ASSERT_EQ(panel_->GoodsTurnEdit->text(), lower);
  EXPECT_TRUE(Form().ShipmentReturnBtn->isEnabled());
  const QStringList keys = RowKeys();
  const auto drawn = gridtest::DrawnTexts(Grid());
  const auto unchanged = [&] {
    EXPECT_EQ(RowKeys(), keys);
    EXPECT_EQ(gridtest::DrawnTexts(Grid()), drawn) << "the rows or the totals row changed";
  };

  QTest::keyClick(&Grid(), Qt::Key_F2);
  EXPECT_EQ(panel_->Mode(), kv::kPanelStockChange);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), lower);
  QTest::mouseClick(panel_->CancelBtn, Qt::LeftButton);
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), lower);
  unchanged();

  const QString named = kv::NamedItem(lower, NameOf(lower));
  QString title;
  EXPECT_TRUE(kvtest::WhileModal([&] { QTest::keyClick(&Grid(), Qt::Key_F6); },
                                 [&](QDialog& window) { title = window.windowTitle(); }));
  EXPECT_EQ(title, U("出庫参照　") + named);
  EXPECT_EQ(shipping.GoodsTurn(), lower);
  unchanged();

  title.clear();
  EXPECT_TRUE(kvtest::WhileModal([&] { QTest::mouseClick(Form().ShipmentReturnBtn, Qt::LeftButton); },
                                 [&](QDialog& window) { title = window.windowTitle(); }));
  EXPECT_EQ(title, U("取戻処理　") + named);
  unchanged();
  EXPECT_EQ(CurrentItem(), lower);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), lower);
}

// Sorted by 在庫数, a count of A001 from 12 to 2 moves its row up: the
// list's current row and the panel stay on A001 where it now stands, and
// 棚卸 pressed again to correct the count opens on A001, named in the
// window's title.
TEST_F(CurrentRowTest, ACountThatMovesTheRowLeavesItsItemChosen) {
  const RealItemWindows windows;
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  SaveStockGridSortColumn(CurrentProject.Symbol, SortKey{1, U("在庫数"), 0});
  QTest::keyClick(&Grid(), Qt::Key_F5);
  const QString item = QStringLiteral("A001");
  ClickRow(item);
  const int before = Grid().Row();
  ASSERT_EQ(before, Grid().RowCount() - 1) << "the most in stock comes last";
  const QString named = kv::NamedItem(item, NameOf(item));

  QString title;
  EXPECT_TRUE(kvtest::WhileModal([&] { QTest::mouseClick(Form().InventoryBtn, Qt::LeftButton); },
                                 [&](QDialog& window) {
                                   title = window.windowTitle();
                                   auto& counting = dynamic_cast<TInventoryForm&>(window);
                                   QTest::mouseClick(counting.InventoryBtn(), Qt::LeftButton);
                                   counting.NumberRemainEdit()->selectAll();
                                   QTest::keyClicks(counting.NumberRemainEdit(), QStringLiteral("2"));
                                   Messages().Answer(U("棚卸処理を実行してもよろしいですか"), kv::kAnswerYes);
                                   QTest::mouseClick(counting.InventoryBtn(), Qt::LeftButton);
                                 }));
  EXPECT_EQ(title, U("棚卸処理　") + named);
  ASSERT_EQ(Stored("在庫数", item), "2");
  EXPECT_LT(Grid().Row(), before) << "the row moved up";
  EXPECT_EQ(CurrentItem(), item);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), item);

  title.clear();
  EXPECT_TRUE(kvtest::WhileModal([&] { QTest::mouseClick(Form().InventoryBtn, Qt::LeftButton); },
                                 [&](QDialog& window) { title = window.windowTitle(); }));
  EXPECT_EQ(title, U("棚卸処理　") + named);
  EXPECT_EQ(CurrentItem(), item);
}

// A right click chooses the row under the mouse before its menu opens: the
// panel shows it, and 在庫削除 from the menu asks for it, not for the row
// clicked before.
TEST_F(CurrentRowTest, ARightClickChoosesTheRowItsMenuActsOn) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const QString clicked = Grid().Cells(0, 2), other = Grid().Cells(0, 4);
  ClickRow(clicked);
  RightClickRow(other);
  ASSERT_TRUE(Form().PopupMenu->isVisible());
  EXPECT_EQ(CurrentItem(), other);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), other);
  const QString question = U("選択されている在庫を削除してもよろしいですか\n") + kv::NamedItem(other, NameOf(other));
  Messages().Answer(question, kv::kAnswerNo);
  QTest::keyClick(Form().PopupMenu, Qt::Key_D);
  EXPECT_EQ(Messages().Shown(), QStringList{question});
}

// A scan in shipping mode hands the item over with the panel already showing
// it, not the item shown before.
TEST_F(CurrentRowTest, AScanShowsTheScannedItemBeforeItsWindowOpens) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ClickRow(QStringLiteral("A001"));
  QString handed, shown;
  Form().MovementTargets().ship = [&](const QString& goodsTurn, bool) {
    handed = goodsTurn;
    shown = panel_->GoodsTurnEdit->text();
    return false;
  };
  for (kv::SpeedButton* b : {static_cast<kv::SpeedButton*>(Form().BarShipmentBtn), Form().BarGoodsTurnBtn})
    if (!b->GetDown()) b->Click();
  Form().BarCodeEdit->setText(QStringLiteral("B001"));
  QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
  EXPECT_EQ(handed, QStringLiteral("B001"));
  EXPECT_EQ(shown, QStringLiteral("B001"));
  EXPECT_EQ(CurrentItem(), QStringLiteral("B001"));
}

// A reload that no longer finds the chosen item (another copy moved it to
// ごみ箱): F5 lists the rest, and the row that showed it shows another item,
// which nobody chose, so no row stays chosen: the panel waits, the item
// buttons are off and Delete deletes nothing. A click on a column header
// sorts the rows and chooses none either; the next key chooses the row
// where the cursor stood.
TEST_F(CurrentRowTest, NoRowStaysChosenWhenTheChosenItemIsGoneAfterAReload) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const QString gone = Grid().Cells(0, 3);
  ClickRow(gone);
  ASSERT_EQ(panel_->GoodsTurnEdit->text(), gone);
  const int rows = Grid().RowCount();
  ASSERT_TRUE(MoveStockToFolder(QStringList{gone}, TRASH_FOLDER_ID));
  QTest::keyClick(&Grid(), Qt::Key_F5);
  RunPendingDisplay();
  ASSERT_EQ(Grid().RowCount(), rows - 1);
  ASSERT_EQ(GlobalStockGrid.FindRowOfGoodsTurn(gone), -1);

  int itemNumberColumn = -1;
  for (const ItemDef& def : StockListItems)
    if (def.key == U("品番")) itemNumberColumn = def.gridColumn;
  ASSERT_GT(itemNumberColumn, 0);
  const QString before = kvtest::DumpTouchedTables();
  const struct {
    const char* after;
    std::function<void()> act;
  } steps[] = {
      {"F5", [] {}},
      {"a click on the header of 品番",
       [&] { gridtest::Click(Grid(), gridtest::CellCentre(Grid(), itemNumberColumn, 0)); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.after);
    step.act();
    EXPECT_FALSE(Grid().HasChoice());
    EXPECT_TRUE(GlobalStockGrid.ChosenGoodsTurn().isEmpty()) << S(GlobalStockGrid.ChosenGoodsTurn());
    EXPECT_EQ(panel_->Mode(), kv::kPanelIdle);
    EXPECT_FALSE(Form().DeleteStockBtn->isEnabled());
    // The driver fails on any question asked now.
    QTest::keyClick(&Grid(), Qt::Key_Delete);
    QTest::keyClick(&Grid(), Qt::Key_Space);
    EXPECT_TRUE(Messages().Shown().isEmpty()) << S(Messages().Shown().join(u'\n'));
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  }
  LoadStockGridSortColumn(CurrentProject.Symbol, StockGridSortColumn);
  EXPECT_EQ(StockGridSortColumn.columnName, U("品番"));
  const int stood = Grid().Row();
  Key(Qt::Key_Down);
  EXPECT_TRUE(Grid().HasChoice());
  EXPECT_EQ(Grid().Row(), stood);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), CurrentItem());
}

// ------------------------------------------------------------------ the panel keeps typed input

// Each entry of the panel with something typed: 入庫 of N-001 新商品 5 at
// 500, 在庫変更 of the clicked item's name, 在庫追加 of 5 to it. A click on
// another row, Down, a wheel notch over the list, a click on ごみ箱 in the
// folder tree and Down there each ask first; いいえ keeps the row the list
// highlights, the item chosen, the folder, the panel's entry and every
// typed value. はい to a click lets the entry go for the clicked row.
TEST_F(CurrentRowTest, ATypedEntryInThePanelAsksBeforeAnotherRowOrFolderDropsIt) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const QString question = U(kv::EntryInputGuard::kQuestion);
  QTreeWidget* tree = Form().StockFolderForm->StockTreeView();
  QTreeWidgetItem* trash = Form().StockFolderForm->TrashNode();
  ASSERT_NE(trash, nullptr);
  ASSERT_NE(tree->currentItem(), trash);
  const QString item = Grid().Cells(0, 3), other = Grid().Cells(0, 5);
  const auto boxes = [&] {
    QStringList texts;
    for (QLineEdit* box : {static_cast<QLineEdit*>(panel_->GoodsTurnEdit), static_cast<QLineEdit*>(panel_->TradeNameEdit),
                           static_cast<QLineEdit*>(panel_->NStockEdit), static_cast<QLineEdit*>(panel_->StockingFeeEdit),
                           static_cast<QLineEdit*>(panel_->SupplierEdit)})
      texts << box->text();
    return texts;
  };
  const struct {
    const char* entry;
    std::function<void()> start;
    int mode;
  } entries[] = {
      {"入庫",
       [&] {
         QTest::mouseClick(Form().WarehousingBtn, Qt::LeftButton);
         TypeInto(panel_->GoodsTurnEdit, QStringLiteral("N-001"));
         TypeInto(panel_->TradeNameEdit, U("新商品"));
         TypeInto(panel_->NStockEdit, QStringLiteral("5"));
         TypeInto(panel_->StockingFeeEdit, QStringLiteral("500"));
       },
       kv::kPanelReceiving},
      {"在庫変更",
       [&] {
         QTest::keyClick(&Grid(), Qt::Key_F2);
         TypeInto(panel_->TradeNameEdit, U("名前を変えた品"));
       },
       kv::kPanelStockChange},
      {"在庫追加",
       [&] {
         QTest::mouseClick(Form().AddStockBtn, Qt::LeftButton);
         TypeInto(panel_->NStockEdit, QStringLiteral("5"));
       },
       kv::kPanelStockAdd},
  };
  const struct {
    const char* how;
    std::function<void()> act;
  } moves[] = {
      {"a click on another row", [&] { gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, RowOf(other))); }},
      {"Down", [&] { QTest::keyClick(&Grid(), Qt::Key_Down); }},
      {"a wheel notch", [&] { gridtest::Wheel(Grid().viewport(), -120); }},
      {"a click on ごみ箱", [&] { QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(trash).center()); }},
      {"Down in the folder tree", [&] {
         tree->setFocus();
         QTest::keyClick(tree, Qt::Key_Down);
       }},
      // A new order or a search refills the list and the panel with it.
      {"a click on a column header", [&] { gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 3, 0)); }},
      {"a quick search", [&] { QTest::mouseClick(Form().QuickSrchBtn, Qt::LeftButton); }},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry);
    ClickRow(item);
    e.start();
    ASSERT_EQ(panel_->Mode(), e.mode);
    const int row = Grid().Row();
    const QStringList typed = boxes();
    QTreeWidgetItem* folder = tree->currentItem();
    const std::int32_t folderId = CurrentFolder.folderId;
    const QStringList rowKeys = RowKeys();
    for (const auto& m : moves) {
      SCOPED_TRACE(m.how);
      const int asked = int(Messages().Shown().size());
      Messages().Answer(question, kv::kAnswerNo);
      m.act();
      ASSERT_EQ(Messages().Shown().size(), asked + 1);
      EXPECT_EQ(Messages().Shown().back(), question);
      EXPECT_EQ(panel_->Mode(), e.mode);
      EXPECT_EQ(Grid().Row(), row);
      EXPECT_TRUE(Grid().HasChoice());
      EXPECT_EQ(GlobalStockGrid.ChosenGoodsTurn(), item);
      EXPECT_EQ(boxes(), typed);
      EXPECT_EQ(tree->currentItem(), folder);
      EXPECT_EQ(CurrentFolder.folderId, folderId);
      EXPECT_EQ(RowKeys(), rowKeys);
    }
    // はい: the clicked row is chosen and shown, the entry gone.
    Messages().Answer(question, kv::kAnswerYes);
    gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, RowOf(other)));
    EXPECT_EQ(CurrentItem(), other);
    EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
    EXPECT_EQ(panel_->GoodsTurnEdit->text(), other);
  }
  EXPECT_EQ(Stored("COUNT(*)", QStringLiteral("N-001")), "0");
}

// The item the panel edits stays the one the list highlights: F2, then a
// wheel notch with nothing typed leaves the change for the row the wheel
// chose, and the panel shows that row's item. Esc from a change gives the
// focus back to the list, not to the panel's locked 品番 box.
TEST_F(CurrentRowTest, ThePanelAndTheHighlightShowOneItemAndEscReturnsToTheList) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ClickRow(Grid().Cells(0, 3));
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_EQ(panel_->Mode(), kv::kPanelStockChange);
  gridtest::Wheel(Grid().viewport(), -120);
  EXPECT_TRUE(Messages().Shown().isEmpty()) << S(Messages().Shown().join(u'\n'));
  EXPECT_EQ(Grid().Row(), 4);
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), CurrentItem());

  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_EQ(panel_->Mode(), kv::kPanelStockChange);
  ASSERT_TRUE(panel_->GoodsTurnEdit->hasFocus());
  QTest::keyClick(panel_->GoodsTurnEdit, Qt::Key_Escape);
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), CurrentItem());
}

// ------------------------------------------------------------------ showing writes nothing

// A receiving with 仕入 100 (仕入税 10 and 原価 110 filled in) and 原価
// typed over with 100: every later showing of the item shows 原価 100, and
// a 在庫変更 with nothing typed writes nothing.
TEST_F(CurrentRowTest, ShowingAnItemShowsItsStoredCostAndAnEmptyChangeWritesNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  QTest::mouseClick(Form().WarehousingBtn, Qt::LeftButton);
  ASSERT_EQ(panel_->Mode(), kv::kPanelReceiving);
  const auto type = [](QLineEdit* box, const QString& text) { TypeInto(box, text); };
  panel_->GoodsTurnEdit->clear();
  type(panel_->GoodsTurnEdit, QStringLiteral("R-100"));
  type(panel_->TradeNameEdit, U("受入の品"));
  type(panel_->NStockEdit, QStringLiteral("8"));
  type(panel_->StockingFeeEdit, QStringLiteral("100"));
  ASSERT_EQ(panel_->StockingTaxEdit->text(), QStringLiteral("10"));
  ASSERT_EQ(panel_->CostEdit->text(), QStringLiteral("110"));
  type(panel_->CostEdit, QStringLiteral("100"));
  Messages().Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
  QTest::mouseClick(panel_->WarehousingManagementBtn, Qt::LeftButton);
  ASSERT_EQ(Stored("原価", QStringLiteral("R-100")), "100");
  ASSERT_EQ(Stored("在庫金額", QStringLiteral("R-100")), "800");

  const struct {
    const char* how;
    std::function<void()> show;
  } showings[] = {
      {"another row, then back", [&] {
         ClickRow(QStringLiteral("A001"));
         ClickRow(QStringLiteral("R-100"));
       }},
      {"Up, then Down", [&] {
         Key(Qt::Key_Up);
         Key(Qt::Key_Down);
       }},
      {"全検索", [&] {
         Form().AllSrchBtn->Click();
         ClickRow(QStringLiteral("R-100"));
       }},
  };
  for (const auto& s : showings) {
    SCOPED_TRACE(s.how);
    s.show();
    ASSERT_EQ(panel_->GoodsTurnEdit->text(), QStringLiteral("R-100"));
    EXPECT_EQ(panel_->StockingFeeEdit->text(), QStringLiteral("100"));
    EXPECT_EQ(panel_->StockingTaxEdit->text(), QStringLiteral("10"));
    EXPECT_EQ(panel_->CostEdit->text(), QStringLiteral("100"));
    EXPECT_EQ(panel_->StockMoneyEdit->text(), QStringLiteral("800"));
  }

  // F2, then 在庫変更 without typing: nothing is written.
  const QString before = kvtest::DumpTouchedTables();
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_EQ(panel_->Mode(), kv::kPanelStockChange);
  EXPECT_EQ(panel_->CostEdit->text(), QStringLiteral("100"));
  QTest::mouseClick(panel_->ChangeStockBtn, Qt::LeftButton);
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_EQ(Stored("原価", QStringLiteral("R-100")), "100");
  EXPECT_EQ(Stored("在庫金額", QStringLiteral("R-100")), "800");

  // Typing still computes: 仕入 typed anew gives its tax and cost.
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_EQ(panel_->Mode(), kv::kPanelStockChange);
  type(panel_->StockingFeeEdit, QStringLiteral("200"));
  EXPECT_EQ(panel_->StockingTaxEdit->text(), QStringLiteral("20"));
  EXPECT_EQ(panel_->CostEdit->text(), QStringLiteral("220"));
}

// A stock change of the name alone keeps the amounts as stored, also those
// the boxes show cut to two decimals.
TEST_F(CurrentRowTest, AChangeOfTheNameKeepsTheStoredAmountsWhole) {
  ASSERT_TRUE(kv::TheDatabase().Execute(
      QStringLiteral("UPDATE 在庫データ SET 仕入=12.3456, 原価=33.3333, 予定価格=99.995 WHERE 品番='A001'")));
  ASSERT_TRUE(ReloadStockItem(GlobalStockList, QStringLiteral("A001"), true));
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ClickRow(QStringLiteral("A001"));
  ASSERT_EQ(panel_->CostEdit->text(), QStringLiteral("33.33"));
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_EQ(panel_->Mode(), kv::kPanelStockChange);
  TypeInto(panel_->TradeNameEdit, U("赤いカップ"));
  QTest::mouseClick(panel_->ChangeStockBtn, Qt::LeftButton);
  EXPECT_EQ(Stored("商品名", QStringLiteral("A001")), S(U("赤いカップ")));
  EXPECT_EQ(Stored("仕入", QStringLiteral("A001")), "12.3456");
  EXPECT_EQ(Stored("原価", QStringLiteral("A001")), "33.3333");
  EXPECT_EQ(Stored("予定価格", QStringLiteral("A001")), "99.995");
}

}  // namespace
