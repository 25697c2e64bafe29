// The main window's commands on a real project, off-screen: which commands
// each phase of the receiving panel offers (buttons, the panel's twins, the
// 在庫管理 actions, the barcode box, the grid's popup), and the grid
// commands: delete, move, the stock-taking marks, copy, select all, sort and
// the font size.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GeneralSettings.h"
#include "Kvsetsdef.h"
#include "MainFormFixture.h"
#include "MainFrm.h"
#include "MessageRoutines.h"
#include "MovementTestSupport.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "ProjectSettings.h"
#include "ReceivingPanelFrame.h"
#include "ReceivingPanelLink.h"
#include "RegistrySettings.h"
#include "SortSettings.h"
#include "SpeedButtonBase.h"
#include "SqlQuote.h"
#include "Srchconddef.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "SystemInfo.h"
#include "TBaseEdit.h"
#include "UnsetMarkers.h"
#include "XyxGrid.h"
#include "yxDAODataBase.h"

namespace {

// Literals are read as UTF-8, so Japanese captions, messages and column names compare correctly
// with the QStrings of the window. S goes the other way, for gtest messages and std::string
// comparisons.
QString U(const char* text) { return QString::fromUtf8(text); }
std::string S(const QString& text) { return text.toStdString(); }

using kv::PanelButton;

// Stands in for the receiving panel: its mode is set by the test, its
// buttons' states and cancels are recorded.
class PanelSpy : public kv::ReceivingPanelLink, public kv::ReceivingPanelFrameLink {
 public:
  void ShowReference(const QString&) override {}
  void ResetToIdle() override {}
  // Returns the public field, so a test changes the mode by plain assignment and the window sees
  // it at its next query.
  int Mode() const override { return mode; }
  // Answers true so that the asking command goes on, and counts the request; the sort test reads
  // the count to see one cancel per command.
  bool CancelWhenActive() override {
    ++cancels;
    return true;
  }
  void StopAllPlayers() override {}
  void LoadStockPlaces() override {}
  // Keeps only the last state reported per button. A test clears the map before a step, and
  // afterwards the keys tell which buttons that step reported.
  void SetButtonEnabled(PanelButton button, bool enabled) override { buttons[button] = enabled; }
  int mode = kv::kPanelReference;
  int cancels = 0;
  std::map<PanelButton, bool> buttons;
};

// A mode button of the barcode box, which the barcode box itself creates.
class ModeButton : public kv::SpeedButton {
 public:
  using kv::SpeedButton::SpeedButton;
};

// Runs the fixture's main window with the spy as its panel. The window works on globals such as
// CurrentFolder, StockFolders, GlobalStockGrid and GlobalStockList, so the tests prepare and
// inspect these directly, and read the database to see what was really written.
class MainCommandsTest : public kvtest::MainFormFixture {
 protected:
  // Hands the spy to the base fixture, so the mode the window reads and the button states it
  // reports both go through panel_.
  kv::ReceivingPanelLink& Panel() override { return panel_; }

  // Hides the base Open and adds the check that the grid is visible, because a search without hits
  // hides it and the row helpers below need rows. An ASSERT leaves only the function it stands in,
  // so callers wrap this in ASSERT_NO_FATAL_FAILURE as well.
  void Open() {
    ASSERT_NO_FATAL_FAILURE(kvtest::MainFormFixture::Open());
    ASSERT_FALSE(Grid().isHidden());
  }

  // Shows exactly these items, in this order, and selects them all; the
  // last becomes the current row.
  void ShowAndSelect(const QStringList& goodsTurns) {
    // Data rows start at row 2. Three items give a row count of 5 and fill rows 2 to 4.
    Grid().SetRowCount(2 + int(goodsTurns.size()));
    for (int i = 0; i < goodsTurns.size(); ++i) ASSERT_TRUE(GlobalStockGrid.SetRowGoodsTurn(2 + i, goodsTurns[i]));
    TGridRect sel;
    sel.Left = 1;
    sel.Top = 2;
    sel.Right = Grid().ColCount() - 1;
    // The last data row: with three items 1 + 3 = 4. The selection begins at column 1, so column 0
    // stays out of it.
    sel.Bottom = 1 + int(goodsTurns.size());
    Grid().SetSelection(sel);
  }

  // The row becomes current and its item the chosen one, as a user's move
  // makes it.
  void MakeCurrent(const QString& goodsTurn) {
    // A result below 2 cannot be a data row, so an item missing from the grid fails here instead
    // of making some other row current.
    const int row = GlobalStockGrid.FindRowOfGoodsTurn(goodsTurn);
    ASSERT_GE(row, 2) << S(goodsTurn);
    Grid().SetRow(row);
    form_->ShowCurrentStock();
  }

  // Reads the database, not the list in memory, so it shows what was really written. The item goes
  // through SqlQuote, which lets A'1 with its quote work; the column is inserted as it is, so pass
  // only a plain column name. An unset value reads as an empty string.
  static std::string Stored(const char* column, const QString& goodsTurn) {
    return kvtest::Scalar(QStringLiteral("SELECT %1 FROM 在庫データ WHERE 品番=%2")
                              .arg(U(column), kv::SqlQuote(goodsTurn))
                              .toStdString());
  }

  PanelSpy panel_;
};

// ------------------------------------------------------------------ command state

// One expectation per phase 0..3: '1' on, '0' off, '-' left as it was,
// 'R' on when the current item has sales rows, 'D' on for a set item.
struct ControlRow {
  // Key into the test's map of controls. It is looked up with at(), which throws for a name the
  // map lacks, so a new table row needs a map entry too.
  const char* name;
  // One character per phase, indexed by the phase number: in "1010" the control is on in phases 0
  // and 2 and off in 1 and 3.
  const char* normal;
  // The same four phases while the current folder has a virtualId.
  const char* virtualFolder;
};

// The two folder kinds differ in two rows only, WarehousingBtn and BarWarehousingBtn, which a
// virtual folder never turns on. Rows with "---" describe controls that only phase 0 sets.
const ControlRow kControlTable[] = {
    {"WarehousingBtn", "1100", "0000"},
    {"AddStockBtn", "1010", "1010"},
    {"DeleteStockBtn", "1000", "1000"},
    {"StockChangeBtn", "1001", "1001"},
    {"WarehousingRefBtn", "1000", "1000"},
    {"ShipmentReferenceBtn", "1000", "1000"},
    {"ShipmentBtn", "1000", "1000"},
    {"PasteFromExcelMenu", "1000", "1000"},
    {"ShipmentReturnBtn", "R000", "R000"},
    {"InventoryBtn", "1000", "1000"},
    {"DivideBtn", "D000", "D000"},
    {"SummaryBtn", "1---", "1---"},
    {"BarWarehousingBtn", "1---", "0---"},
    {"BarShipmentReturnBtn", "1---", "1---"},
    {"BarInventoryBtn", "1---", "1---"},
    {"BarShipmentBtn", "1---", "1---"},
    {"BarWareHousingReturnBtn", "1---", "1---"},
};

// Goes through two folder kinds, two items and four phases, 16 combinations. Each time the
// controls are compared with the table, and then the actions and the panel's twins with the
// buttons they follow.
TEST_F(MainCommandsTest, EachPhaseOffersItsCommandsEverywhere) {
  ASSERT_NO_FATAL_FAILURE(Open());
  TMainForm& f = *form_;
  // The form only holds pointers to these, and here the test supplies the buttons itself. They
  // live on the stack, so the pointers are set back to null at the end of the test.
  ModeButton barButtons[5];
  f.BarWarehousingBtn = &barButtons[0];
  f.BarShipmentBtn = &barButtons[1];
  f.BarShipmentReturnBtn = &barButtons[2];
  f.BarInventoryBtn = &barButtons[3];
  f.BarWareHousingReturnBtn = &barButtons[4];
  const std::map<std::string, QObject*> controls = {
      {"WarehousingBtn", f.WarehousingBtn},
      {"AddStockBtn", f.AddStockBtn},
      {"DeleteStockBtn", f.DeleteStockBtn},
      {"StockChangeBtn", f.StockChangeBtn},
      {"WarehousingRefBtn", f.WarehousingRefBtn},
      {"ShipmentReferenceBtn", f.ShipmentReferenceBtn},
      {"ShipmentBtn", f.ShipmentBtn},
      {"PasteFromExcelMenu", f.PasteFromExcelMenu},
      {"ShipmentReturnBtn", f.ShipmentReturnBtn},
      {"InventoryBtn", f.InventoryBtn},
      {"DivideBtn", f.DivideBtn},
      {"SummaryBtn", f.SummaryBtn},
      {"BarWarehousingBtn", f.BarWarehousingBtn},
      {"BarShipmentReturnBtn", f.BarShipmentReturnBtn},
      {"BarInventoryBtn", f.BarInventoryBtn},
      {"BarShipmentBtn", f.BarShipmentBtn},
      {"BarWareHousingReturnBtn", f.BarWareHousingReturnBtn},
  };
  // The map mixes actions and widgets. For a widget the attribute tells whether it was itself
  // disabled, whereas isEnabled() would also be false under a disabled parent and hide the state
  // that SetCommandState gave it.
  auto enabledOf = [](QObject* o) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
    return !static_cast<QWidget*>(o)->testAttribute(Qt::WA_ForceDisabled);
  };
  auto setEnabled = [](QObject* o, bool on) {
    if (auto* a = qobject_cast<QAction*>(o))
      a->setEnabled(on);
    else
      static_cast<QWidget*>(o)->setEnabled(on);
  };
  // Each 在庫管理 action follows its button; the panel's twins likewise.
  const std::pair<QAction*, TBitBtn2*> follows[] = {
      {f.WarehousingMainMenu, f.WarehousingBtn},   {f.AddStockMenu, f.AddStockBtn},
      {f.DeleteStockMainMenu, f.DeleteStockBtn},   {f.StockChangeMainMenu, f.StockChangeBtn},
      {f.WarehousingRefMenu, f.WarehousingRefBtn}, {f.InventoryMainMenu, f.InventoryBtn},
      {f.DivideMainMenu, f.DivideBtn},             {f.ShipmentRefMainMenu, f.ShipmentReferenceBtn},
      {f.ShipmentMainMenu, f.ShipmentBtn},         {f.ShipmentReturnMenu, f.ShipmentReturnBtn}};
  // The six roles that the window reports to the panel through SetButtonEnabled, each with the
  // button whose state it must repeat.
  const std::pair<PanelButton, TBitBtn2*> twins[] = {
      {PanelButton::WarehousingManagement, f.WarehousingBtn}, {PanelButton::AddStock, f.AddStockBtn},
      {PanelButton::ChangeStock, f.StockChangeBtn},           {PanelButton::Shipment, f.ShipmentBtn},
      {PanelButton::ShipmentReference, f.ShipmentReferenceBtn}, {PanelButton::ShipmentReturn, f.ShipmentReturnBtn}};

  // A001 has a sales row and is no set; S001 is a set without sales.
  ASSERT_NE(kvtest::Scalar("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001'"), "0");
  ASSERT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 販売データ WHERE 品番='S001'"), "0");
  // The two items try both letters both ways: in phase 0 ShipmentReturnBtn ('R') is on for A001
  // only and DivideBtn ('D') for S001 only.
  const struct {
    const char* item;
    bool hasSales;
    bool isSet;
  } items[] = {{"A001", true, false}, {"S001", false, true}};

  for (bool isVirtual : {false, true}) {
    // The virtualId alone separates the two passes; rows, items and panel stay the same.
    CurrentFolder.virtualId = isVirtual ? QStringLiteral("{00000000-0000-0000-0000-000000000001}") : QString();
    for (const auto& item : items) {
      ASSERT_NO_FATAL_FAILURE(MakeCurrent(U(item.item)));
      for (int phase = 0; phase <= 3; ++phase) {
        SCOPED_TRACE(testing::Message() << (isVirtual ? "virtual" : "normal") << " folder, " << item.item
                                        << ", phase " << phase);
        // Controls a phase leaves alone keep what they had: turned off here.
        f.SetCommandState(0);
        // Phase 0 has just turned these controls on where the folder allows it, so they must be
        // turned off by hand to give a known start. If the phase under test then touched one, it
        // would show as on. In phase 0 no row has '-' and nothing is turned off.
        for (const ControlRow& row : kControlTable)
          if ((isVirtual ? row.virtualFolder : row.normal)[phase] == '-') setEnabled(controls.at(row.name), false);
        // Cleared after the preparation, so the entries found below come from the next call alone.
        // Every twin has to be reported by it, even when phase 0 follows phase 0 and no state
        // changes.
        panel_.buttons.clear();
        f.SetCommandState(phase);
        for (const ControlRow& row : kControlTable) {
          const char want = (isVirtual ? row.virtualFolder : row.normal)[phase];
          // A '-' matches none of the three cases and so expects off, which is what the
          // preparation above left. For S001 in phase 0 an 'R' gives off, since the item has no
          // sales, and a 'D' gives on.
          const bool expected = want == '1' || (want == 'R' && item.hasSales) || (want == 'D' && item.isSet);
          EXPECT_EQ(enabledOf(controls.at(row.name)), expected) << row.name;
        }
        // Barcodes can be typed in phase 0 only; in the other phases the box stays readable but
        // takes no input.
        EXPECT_EQ(f.BarCodeEdit->isReadOnly(), phase != 0);
        for (const auto& [action, button] : follows)
          EXPECT_EQ(action->isEnabled(), enabledOf(button)) << S(action->objectName());
        for (const auto& [role, button] : twins) {
          // Checked before the lookup, because operator[] on a map inserts false for a missing
          // key, and a twin that was never reported would then pass as a disabled one.
          ASSERT_TRUE(panel_.buttons.count(role)) << S(button->objectName());
          EXPECT_EQ(panel_.buttons[role], enabledOf(button)) << S(button->objectName());
        }
      }
    }
  }
  CurrentFolder.virtualId.clear();
  // The buttons end with this function, so the form must let go of them before it returns.
  f.BarWarehousingBtn = f.BarShipmentBtn = f.BarShipmentReturnBtn = f.BarInventoryBtn = f.BarWareHousingReturnBtn =
      nullptr;
}

// Changes single buttons directly and checks that the matching action and panel twin follow at
// once, with no call to SetCommandState in between.
TEST_F(MainCommandsTest, AnyEnabledChangeOfAButtonReachesItsTwinsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  TMainForm& f = *form_;
  f.SetCommandState(0);
  ASSERT_TRUE(f.ShipmentBtn->isEnabled());
  // Not through SetCommandState: the state is copied by the change itself.
  panel_.buttons.clear();
  f.ShipmentBtn->SetEnabled(false);
  // The whole map is compared, so a report for any other button would fail as well.
  EXPECT_EQ(panel_.buttons, (std::map<PanelButton, bool>{{PanelButton::Shipment, false}}));
  EXPECT_FALSE(f.ShipmentMainMenu->isEnabled());
  // Whether the button starts on depends on the current item's sales. The first false may
  // therefore change nothing, while the following true and false are certain to be real changes.
  for (bool on : {false, true, false}) {
    panel_.buttons.clear();
    f.ShipmentReturnBtn->SetEnabled(on);
    // A step that changes nothing may stay silent, but if it does report, it must name this button
    // alone, with the new state.
    if (!panel_.buttons.empty()) {
      EXPECT_EQ(panel_.buttons, (std::map<PanelButton, bool>{{PanelButton::ShipmentReturn, on}}));
    }
    EXPECT_EQ(f.ShipmentReturnMenu->isEnabled(), on);
  }
  // The map was cleared at the start of the last round, so what it holds now comes from the change
  // from true to false.
  EXPECT_FALSE(panel_.buttons.empty()) << "the last two steps change the state";
  // Without a panel nothing is mirrored and nothing breaks.
  kv::WithdrawReceivingPanelLink(&panel_);
  panel_.buttons.clear();
  // With the link withdrawn the spy must hear nothing, but the window's own action still has to
  // follow its button.
  f.AddStockBtn->SetEnabled(false);
  EXPECT_TRUE(panel_.buttons.empty());
  EXPECT_FALSE(f.AddStockMenu->isEnabled());
  kv::RegisterReceivingPanelLink(&panel_);

  // The stock-manage menu lists the actions; the shortcuts of the movement
  // commands are on them.
  QMenu menu;
  f.FillStockManageMenu(&menu);
  QStringList captions;
  for (QAction* a : menu.actions())
    if (!a->isSeparator()) captions << a->text();
  // Both the order and the access keys in the captions are fixed by this comparison; separators
  // were left out above.
  EXPECT_EQ(captions, (QStringList{U("入庫(&W)"), U("在庫追加(&A)"), U("在庫削除(&D)"), U("在庫変更(&C)"),
                                   U("入庫参照(&R)"), U("棚卸(&I)"), U("分解(&V)"), U("出庫参照(&H)"), U("出庫(&S)"),
                                   U("取戻(&Y)"), U("Excelから貼り付け(&P)")}));
  EXPECT_EQ(f.StockChangeMainMenu->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(f.WarehousingMainMenu->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_EQ(f.AddStockMenu->shortcut(), QKeySequence(Qt::Key_F4));
  EXPECT_EQ(f.ShipmentRefMainMenu->shortcut(), QKeySequence(Qt::Key_F6));
  EXPECT_EQ(f.ShipmentMainMenu->shortcut(), QKeySequence(Qt::Key_F7));
}

// Popup entries by the panel's mode 2, 3, 4 and any other: '1' on, '0' off,
// 'D' on for a set item with stock.
struct PopupRow {
  const char* name;
  // One character per column: mode 2 reads the first, 3 the second, 4 the third and any other mode
  // the last. "0101" is thus on in mode 3 and in the other modes.
  const char* normal;
  const char* virtualFolder;
};

// A virtual folder changes only WarehousingMenu and MoveStockMenu. The four entries with "1111" do
// not depend on the mode at all.
const PopupRow kPopupTable[] = {
    {"WarehousingMenu", "1001", "0000"},      {"StockAddMenu", "0011", "0011"},
    {"StockChangeMenu", "0101", "0101"},      {"DeleteStockMenu", "0001", "0001"},
    {"ShipmentRefMenu", "0001", "0001"},      {"ShipmentMenu", "0001", "0001"},
    // Hidden in a virtual folder, and so never chosen there.
    {"MoveStockMenu", "0001", "0000"},        {"InventoryMenu", "0001", "0001"},
    {"DivideMenu", "000D", "000D"},           {"ShipmentCancelMenu", "1111", "1111"},
    {"GoodsPagePopupMenu", "1111", "1111"},   {"AllSelectMenu", "1111", "1111"},
    {"StockGridCopyMenu", "1111", "1111"},
};

TEST_F(MainCommandsTest, PopupEntriesFollowThePanelMode) {
  // Added before the window opens, so the list it loads already has stock for S001. Without stock
  // the 'D' of DivideMenu could not be seen turned on.
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S001"), 2));
  ASSERT_NO_FATAL_FAILURE(Open());
  TMainForm& f = *form_;
  const std::map<std::string, QAction*> entries = {
      {"WarehousingMenu", f.WarehousingMenu},
      {"StockAddMenu", f.StockAddMenu},
      {"StockChangeMenu", f.StockChangeMenu},
      {"DeleteStockMenu", f.DeleteStockMenu},
      {"ShipmentRefMenu", f.ShipmentRefMenu},
      {"ShipmentMenu", f.ShipmentMenu},
      {"MoveStockMenu", f.MoveStockMenu->menuAction()},
      {"InventoryMenu", f.InventoryMenu},
      {"DivideMenu", f.DivideMenu},
      {"ShipmentCancelMenu", f.ShipmentCancelMenu->menuAction()},
      {"GoodsPagePopupMenu", f.GoodsPagePopupMenu},
      {"AllSelectMenu", f.AllSelectMenu},
      {"StockGridCopyMenu", f.StockGridCopyMenu},
  };
  const struct {
    const char* item;
    bool divisible;
  } items[] = {{"S001", true}, {"A001", false}};
  // The numbers 2, 3 and 4 pick the first three columns; the modes that are none of these share
  // the last one.
  const int modes[] = {kv::kPanelReceiving, kv::kPanelStockChange, kv::kPanelStockAdd, kv::kPanelReference,
                       kv::kPanelIdle};
  for (bool isVirtual : {false, true}) {
    CurrentFolder.virtualId = isVirtual ? QStringLiteral("{00000000-0000-0000-0000-000000000001}") : QString();
    for (const auto& item : items) {
      ASSERT_NO_FATAL_FAILURE(MakeCurrent(U(item.item)));
      for (int mode : modes) {
        SCOPED_TRACE(testing::Message() << (isVirtual ? "virtual" : "normal") << ", " << item.item << ", mode "
                                        << mode);
        panel_.mode = mode;
        // Called directly, as the entries are set only when the popup is prepared; changing the
        // mode alone would leave them as the previous round set them.
        f.PreparePopupMenu();
        const int column = mode == 2 ? 0 : mode == 3 ? 1 : mode == 4 ? 2 : 3;
        for (const PopupRow& row : kPopupTable) {
          const char want = (isVirtual ? row.virtualFolder : row.normal)[column];
          EXPECT_EQ(entries.at(row.name)->isEnabled(), want == '1' || (want == 'D' && item.divisible)) << row.name;
        }
        // Checked besides the enabled state, because the submenu disappears in a virtual folder
        // while the other entries are only turned off there.
        EXPECT_EQ(f.MoveStockMenu->menuAction()->isVisible(), !isVirtual);
      }
    }
  }
  CurrentFolder.virtualId.clear();

  // A right click in the grid opens the popup, prepared for the mode.
  panel_.mode = kv::kPanelReceiving;
  const QPoint at(20, 40);
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, Grid().viewport()->mapToGlobal(at));
  // sendEvent returns only when the event has been handled, so the checks below can run only
  // because the popup opens without waiting to be closed.
  QApplication::sendEvent(Grid().viewport(), &click);
  EXPECT_TRUE(f.PopupMenu->isVisible());
  // The loop ended in a mode where this entry was on. Finding it off proves that the right click
  // itself prepared the popup for receiving.
  EXPECT_FALSE(f.DeleteStockMenu->isEnabled());
  // One entry each for the root and the trash, the only folders at this point.
  EXPECT_EQ(f.MoveStockMenu->actions().size(), 2);
  f.PopupMenu->close();

  // A set without stock (an unset count counts as none) cannot be divided.
  panel_.mode = kv::kPanelReference;
  ASSERT_NO_FATAL_FAILURE(MakeCurrent(QStringLiteral("S001")));
  // Changes the loaded record only; the receipt stays in the database. The popup therefore has to
  // judge by the list in memory.
  GlobalStockList.FindItem(QStringLiteral("S001"))->在庫数 = kv::kUnsetDouble;
  f.PreparePopupMenu();
  EXPECT_FALSE(f.DivideMenu->isEnabled());
}

// ------------------------------------------------------------------ delete

TEST_F(MainCommandsTest, DeleteIsRefusedDuringReceivingAndStockChange) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("A001"), QStringLiteral("A'1")}));
  // The contents are compared after each refusal, so even a write that left the shown rows alone
  // would be noticed.
  const QString before = kvtest::DumpTouchedTables();
  const struct {
    int mode;
    const char* text;
  } cases[] = {{kv::kPanelReceiving, "入庫中は在庫削除は行えません。"},
               {kv::kPanelStockChange, "在庫変更中は在庫削除は行えません。"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    panel_.mode = c.mode;
    kvtest::MessageDriver messages;  // no question is scripted: none may be asked
    // The Delete key in the grid and the popup entry are the same command.
    QTest::keyClick(&Grid(), Qt::Key_Delete);
    // trigger() does nothing on a disabled action. The popup was not prepared for this mode, so
    // the entry is still enabled and it is the command itself that refuses.
    form_->DeleteStockMenu->trigger();
    EXPECT_EQ(messages.Shown(), (QStringList{U(c.text), U(c.text)}));
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  }
}

TEST_F(MainCommandsTest, DeleteMovesToTheTrashAndStopsAtTheFirstFailureWithTheGridRebound) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Another copy's trigger refuses changes to B001.
  kvtest::SecondConnection other(DbPath());
  // Moving to the trash is an UPDATE of the folder column, which is why a trigger on UPDATE can
  // make the deletion fail for one chosen item.
  ASSERT_EQ(other.Exec("CREATE TRIGGER refuse_b BEFORE UPDATE ON 在庫データ WHEN OLD.品番='B001' "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END"),
            0);
  // The refused item stands in the middle on purpose: one item before it shows what is kept, one
  // after it shows that the work stops.
  ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("A'1"), QStringLiteral("B001"), QStringLiteral("A001")}));
  const QString three = U("選択されている在庫3件を削除してもよろしいですか\n品番[A'1]\n品番[B001]\n品番[A001]");
  {
    kvtest::MessageDriver messages;
    messages.Answer(three, kv::kAnswerYes);
    form_->DeleteStockBtn->Click();
    // The spoken messages include the question, so exactly one question and one error are
    // expected, in this order.
    EXPECT_EQ(messages.Shown(), (QStringList{three, U("在庫データ削除処理に失敗しました")}));
  }
  // 999999 is the trash and 0 the root. The items are moved one by one: A'1 keeps its move
  // although B001 fails, and A001 after it is left where it was.
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("A'1")), "999999");
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("B001")), "0");
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("A001")), "0");
  // Rebound: every row shows a loaded item and the moved one is gone.
  const QStringList rows = Rows();
  EXPECT_FALSE(rows.contains(QStringLiteral("A'1")));
  EXPECT_TRUE(rows.contains(QStringLiteral("B001")));
  // A row whose item is no longer in the list would find no record here, so this shows that grid
  // and list were brought into step after the failure.
  for (const QString& row : rows) EXPECT_NE(GlobalStockList.FindItem(row), nullptr) << S(row);

  // No answer, no change.
  ASSERT_EQ(other.Exec("DROP TRIGGER refuse_b"), 0);
  ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("A001")}));
  // The deletion left no row chosen and the commands off; choosing a row
  // shows it, as the click that chooses it does.
  form_->ShowCurrentStock();
  {
    kvtest::MessageDriver messages;
    // A single item is asked about with its name, in other words than the numbered list used for
    // several items.
    messages.Answer(U("選択されている在庫を削除してもよろしいですか\n品番[A001] 商品名[青いカップ]"), kv::kAnswerNo);
    form_->DeleteStockMainMenu->trigger();
  }
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("A001")), "0");

  // In the trash the item goes for good, and the question says so.
  StockFolderRecordInitWithId(CurrentFolder, TRASH_FOLDER_ID);
  // Setting CurrentFolder does not search by itself; this call makes the window load the list of
  // the new folder.
  form_->FolderChanged();
  ASSERT_EQ(Rows(), QStringList{QStringLiteral("A'1")});
  ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("A'1")}));
  {
    kvtest::MessageDriver messages;
    const QString one = U("選択されている在庫をごみ箱から完全に削除してもよろしいですか\n"
                          "完全に削除した在庫は元に戻せません。\n品番[A'1] 商品名[引用符の品]");
    messages.Answer(one, kv::kAnswerYes);
    QTest::keyClick(&Grid(), Qt::Key_Delete);
    EXPECT_EQ(messages.Shown(), QStringList{one});
  }
  // In the trash the row is removed, not moved again, and its receipt history goes with it. The
  // doubled quote is the SQL spelling of A'1.
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番='A''1'"), "0");
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番='A''1'"), "0");
}

// ------------------------------------------------------------------ move

TEST_F(MainCommandsTest, MoveMenuListsRealFoldersWithTheTrashLastAndMoves) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The indexes below rest on this: the root is 0, the trash 1, and folders added later begin at
  // 2.
  ASSERT_EQ(StockFolders.Count(), 2) << "root and trash";
  // Prepares the popup anew at each call, so the result follows the present StockFolders. The tag
  // of an entry is the folder's index in that list, not its place in the menu.
  auto entries = [&] {
    form_->PreparePopupMenu();
    std::vector<std::pair<QString, int>> out;
    for (QAction* a : form_->MoveStockMenu->actions()) out.emplace_back(a->text(), kv::GetTag(a));
    return out;
  };
  EXPECT_EQ(entries(), (std::vector<std::pair<QString, int>>{{CurrentProject.Name, 0}, {U("ごみ箱"), 1}}));

  // A real and a virtual folder appended by the folder window.
  StockFolderRecord shelf, search;
  StockFolderRecordInitWithId(shelf, 7);
  shelf.name = U("棚");
  StockFolderRecordInitWithId(search, 8);
  search.name = U("検索");
  search.virtualId = QStringLiteral("{00000000-0000-0000-0000-000000000002}");
  // The virtual folder takes index 2 and the shelf 3. The menu leaves the virtual one out, yet the
  // shelf keeps tag 3, and the trash comes last although its tag is 1.
  StockFolders.Items().push_back(search);
  StockFolders.Items().push_back(shelf);
  EXPECT_EQ(entries(), (std::vector<std::pair<QString, int>>{
                           {CurrentProject.Name, 0}, {U("棚"), 3}, {U("ごみ箱"), 1}}));

  ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("A'1"), QStringLiteral("B001")}));
  form_->PreparePopupMenu();
  // The second menu place is the shelf. Its tag 3, not this place, selects the target folder.
  QAction* toShelf = form_->MoveStockMenu->actions().at(1);
  {
    kvtest::MessageDriver messages;
    toShelf->trigger();
    EXPECT_TRUE(messages.Shown().isEmpty());
  }
  // The folder's ID is stored, which is 7 for the shelf, and not its index 3.
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("A'1")), "7");
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("B001")), "7");
  // The list is searched again: the moved items left the root.
  EXPECT_FALSE(Rows().contains(QStringLiteral("A'1")));
  EXPECT_TRUE(Rows().contains(QStringLiteral("A001")));

  // A refused move says so, changes nothing and refreshes the list.
  kvtest::SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("CREATE TRIGGER refuse_move BEFORE UPDATE ON 在庫データ WHEN OLD.品番='A001' "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END"),
            0);
  // P001 comes first and is not refused by the trigger, so only undoing its move can bring it back
  // once A001 fails.
  ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("P001"), QStringLiteral("A001")}));
  {
    kvtest::MessageDriver messages;
    form_->MoveStockCommand(3);
    EXPECT_EQ(messages.Shown(), QStringList{U("在庫データ移動処理に失敗しました")});
  }
  // Unlike the deletion, a move is all or nothing: P001 is back in the root with A001.
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("P001")), "0");
  EXPECT_EQ(Stored("フォルダＩＤ", QStringLiteral("A001")), "0");
  EXPECT_TRUE(Rows().contains(QStringLiteral("P001")));
  // The two rows above the data plus one row per loaded item: the grid was filled again from the
  // list after the failure.
  EXPECT_EQ(Grid().RowCount(), 2 + GlobalStockList.Count());
}

// ------------------------------------------------------------------ stock-taking marks

class StockTakingMarksTest : public MainCommandsTest {
 protected:
  // Selects three rows with A'1 in the middle, the row that the failure tests make fail. S001
  // comes first because it is a set, whose part rows must survive the marking.
  void SetUp() override {
    MainCommandsTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("S001"), QStringLiteral("A'1"), QStringLiteral("A001")}));
  }
  static std::string Mark(const char* goodsTurn) { return Stored("棚卸", U(goodsTurn)); }
  // Counts the part rows of the set S001, which would shrink if saving the mark lost them.
  static std::string SetRows() { return kvtest::Scalar("SELECT COUNT(*) FROM 群体マスタ WHERE 親品番='S001'"); }
};

TEST_F(StockTakingMarksTest, OnMarksEverySelectedRowKeepingSetsAndOtherCopiesChanges) {
  ASSERT_EQ(SetRows(), "2");
  kvtest::SecondConnection other(DbPath());
  // Written after the list was loaded, so memory still holds the old name. Marking must not write
  // that old name back over this one.
  ASSERT_EQ(other.Exec("UPDATE 在庫データ SET 商品名='別の名前' WHERE 品番='A001'"), 0);
  {
    kvtest::MessageDriver messages;
    form_->CheckOnMenu->trigger();
    EXPECT_TRUE(messages.Shown().isEmpty());
  }
  EXPECT_EQ(Mark("S001"), "1");
  EXPECT_EQ(Mark("A'1"), "1");
  EXPECT_EQ(Mark("A001"), "1");
  EXPECT_EQ(SetRows(), "2");
  EXPECT_EQ(Stored("商品名", QStringLiteral("A001")), "別の名前");
  // The grid shows the marks from the list.
  const int markColumn = GridColumnOf("棚卸");
  // The column is checked only if the grid has it; the stored marks above are checked in any case.
  if (markColumn > 0) {
    for (int row = 2; row <= 4; ++row) EXPECT_EQ(Grid().GetDispStr(row, markColumn), U("1")) << row;
  }

  form_->CheckOffMenu->trigger();
  // Turning the mark off leaves the column without a value rather than with 0.
  EXPECT_EQ(Mark("S001"), "");
  EXPECT_EQ(Mark("A'1"), "");
  EXPECT_EQ(Mark("A001"), "");
  EXPECT_EQ(SetRows(), "2");
}

TEST_F(StockTakingMarksTest, ARowAnotherCopyDeletedStopsTheMarkingWithItsText) {
  kvtest::SecondConnection other(DbPath());
  // Deleted behind the window's back: the list and the selection still contain A'1 when the
  // command starts.
  ASSERT_EQ(other.Exec("DELETE FROM 在庫データ WHERE 品番='A''1'"), 0);
  {
    kvtest::MessageDriver messages;
    form_->CheckOnMenu->trigger();
    EXPECT_EQ(messages.Shown(),
              QStringList{U("指定の品番[A'1]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。")});
  }
  // Rows are handled in grid order. S001 was done before the missing row and keeps its mark, A'1
  // is not created again, and A001 is not reached.
  EXPECT_EQ(Mark("S001"), "1");
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 在庫データ WHERE 品番='A''1'"), "0");
  EXPECT_EQ(Mark("A001"), "");
  // The list was searched again.
  EXPECT_FALSE(Rows().contains(QStringLiteral("A'1")));
}

TEST_F(StockTakingMarksTest, AHeldWriteLockOrARefusedWriteWritesNothing) {
  kvtest::SecondConnection other(DbPath());
  const int timeout = kv::TheDatabase().BusyTimeout();
  // Shortened so that the wait for the held lock ends quickly. The former value is put back below,
  // since the database object is shared.
  kv::TheDatabase().SetBusyTimeout(50);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without any write, and holds it until the
  // ROLLBACK.
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
  {
    kvtest::MessageDriver messages;
    form_->CheckOnMenu->trigger();
    EXPECT_EQ(messages.Shown(), QStringList{kv::StockBusyMessage()});
  }
  other.Exec("ROLLBACK");
  kv::TheDatabase().SetBusyTimeout(timeout);
  EXPECT_EQ(Mark("S001"), "");

  ASSERT_EQ(other.Exec("CREATE TRIGGER refuse_mark BEFORE UPDATE ON 在庫データ WHEN OLD.品番='A''1' "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END"),
            0);
  {
    kvtest::MessageDriver messages;
    form_->CheckOnMenu->trigger();
    EXPECT_EQ(messages.Shown(), QStringList{U("在庫情報の更新に失敗しました。")});
  }
  // Each row is saved by itself, so S001 stays marked when the write for A'1 is refused, and A001
  // is not reached.
  EXPECT_EQ(Mark("S001"), "1");
  EXPECT_EQ(Mark("A'1"), "");
  EXPECT_EQ(Mark("A001"), "");
  // Memory equals the database again after the rollback.
  EXPECT_TRUE(kv::IsUnsetInt(GlobalStockList.FindItem(QStringLiteral("A'1"))->棚卸));
  // The refused write must leave no transaction open, or later writes would run inside it.
  EXPECT_EQ(kv::TheDatabase().TransactionDepth(), 0);
}

// ------------------------------------------------------------------ copy, select all, font size

TEST_F(MainCommandsTest, CopyGivesCaptionsAndDataRowsWithoutTotalsOrTrailingLineEnd) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Searching for one item number leaves a single data row, so the copied text has a known number
  // of lines.
  form_->SelectQuickMode(TMainForm::qmGoodsTurn);
  form_->QuickSrchCBox->setEditText(QStringLiteral("B001"));
  form_->QuickSrchBtn->Click();
  ASSERT_EQ(Rows(), QStringList{QStringLiteral("B001")});
  QApplication::clipboard()->clear();
  QTest::keyClick(&Grid(), Qt::Key_C, Qt::ControlModifier);
  const QString text = QApplication::clipboard()->text();
  EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // One line of captions and one of data; a totals line or a trailing line end would make it
  // three.
  ASSERT_EQ(lines.size(), 2) << S(text);
  const QStringList captions = lines[0].split(u'\t');
  const QStringList cells = lines[1].split(u'\t');
  ASSERT_EQ(captions.size(), Grid().ColCount() - 1);
  ASSERT_EQ(cells.size(), Grid().ColCount() - 1);
  // Column 0 is not copied, so grid column n is found at index n - 1.
  EXPECT_EQ(captions[GridColumnOf("商品名") - 1], U("商品名"));
  EXPECT_EQ(cells[GridColumnOf("品番") - 1], U("B001"));
  EXPECT_EQ(cells[GridColumnOf("商品名") - 1], U("棚卸の品"));

  // Nothing is copied while the grid is hidden.
  form_->QuickSrchCBox->setEditText(QStringLiteral("ZZZ"));
  // No item matches, which hides the grid. The text put on the clipboard next must survive the
  // copy command.
  form_->QuickSrchBtn->Click();
  ASSERT_TRUE(Grid().isHidden());
  QApplication::clipboard()->setText(QStringLiteral("before"));
  form_->StockGridCopyMenu->trigger();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(MainCommandsTest, SelectAllTakesEveryDataRowOrTheFocusedEditsText) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Starts from one row in the middle, so the full range found afterwards comes from the key.
  Grid().SetRow(3);
  QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
  const TGridRect sel = Grid().Selection();
  EXPECT_EQ(sel.Top, 2);
  EXPECT_EQ(sel.Bottom, Grid().RowCount() - 1);
  EXPECT_EQ(sel.Left, Grid().FixedCols());
  EXPECT_EQ(sel.Right, Grid().ColCount() - 1);
  QStringList selected;
  GlobalStockGrid.GetSelectedRecords(selected);
  EXPECT_EQ(selected, Rows());

  form_->BarCodeEdit->setText(QStringLiteral("4901234"));
  // The edit is passed in directly, so the test does not depend on which widget has the focus
  // off-screen.
  form_->SelectAllIn(form_->BarCodeEdit);
  EXPECT_EQ(form_->BarCodeEdit->selectedText(), QStringLiteral("4901234"));
}

TEST_F(MainCommandsTest, FontSizeStepsStayWithinFiveAndEighteenAndAreStored) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const struct {
    int start;
    int step;
    int expected;
  } cases[] = {{18, 1, 18}, {5, -1, 5}, {9, 1, 10}, {9, -1, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.step);
    SetStockGridFontSize(GlobalStockGrid, c.start);
    // No size reads as "x", so the value found below must have been stored by the step, even at
    // the limits 18 and 5, where the size itself stays the same.
    WriteSystemSetting(QStringLiteral("FONTSIZE"), QStringLiteral("x"));
    if (c.step > 0)
      form_->DispUpBtn->Click();
    else
      form_->Action32->trigger();
    EXPECT_EQ(Grid().Font().Size(), c.expected);
    EXPECT_EQ(ReadSystemSetting(QStringLiteral("FONTSIZE"), QString()), QString::number(c.expected));
  }
}

// ------------------------------------------------------------------ goods page

// Stands in for the goods-page window: notes the item it was opened for.
class FakeGoodsPageDialog : public QDialog {
 public:
  using QDialog::QDialog;
  // Static, because the window creates the dialog through the factory and the test never holds it.
  // The list outlives a dialog, so the test clears it first.
  static inline QStringList opened;
  // Returns at once instead of opening a modal loop. The item is read from the parameter that the
  // command set beforehand.
  int exec() override {
    StockRecord record;
    FormParams::Get(kv::FormParamName::StockInf, record);
    opened << record.品番;
    return QDialog::Rejected;
  }
};

TEST_F(MainCommandsTest, GoodsPageOpensForTheSelectedItemOrWarnsWithoutAList) {
  kv::RegisterDialogFactory(QStringLiteral("TMakeGoodsPageForm"),
                            [](QWidget* parent) { return std::make_unique<FakeGoodsPageDialog>(parent); });
  FakeGoodsPageDialog::opened.clear();
  ASSERT_NO_FATAL_FAILURE(Open());
  // Of two rows chosen, the current one, whose item the panel shows.
  ASSERT_NO_FATAL_FAILURE(ShowAndSelect({QStringLiteral("A'1"), QStringLiteral("B001")}));
  form_->ShowCurrentStock();
  // Two rows are selected, but B001 is the last and so the current one; the page must open for it
  // alone.
  ASSERT_EQ(GlobalStockGrid.ChosenGoodsTurn(), QStringLiteral("B001"));
  form_->GoodsPagePopupMenu->trigger();
  EXPECT_EQ(FakeGoodsPageDialog::opened, QStringList{QStringLiteral("B001")});

  form_->SelectQuickMode(TMainForm::qmGoodsTurn);
  form_->QuickSrchCBox->setEditText(QStringLiteral("ZZZ"));
  form_->QuickSrchBtn->Click();
  ASSERT_TRUE(Grid().isHidden());
  {
    kvtest::MessageDriver messages;
    form_->GoodsPageCommand();
    EXPECT_EQ(messages.Shown(),
              QStringList{U("現在在庫情報が一件も表示されてないため、商品ページ作成を実行する事が出来ません。\n"
                            "詳細検索などの設定で在庫情報を表示した状態で、商品ページ作成を選択してください。")});
  }
  // Still the one from before: the warning was given instead of opening the dialog.
  EXPECT_EQ(FakeGoodsPageDialog::opened.size(), 1);
  kv::WithdrawDialogFactory(QStringLiteral("TMakeGoodsPageForm"));
}

// ------------------------------------------------------------------ sort

// Stands in for the sort dialog: answers OK with one key, or Cancel.
class FakeSortDialog : public QDialog {
 public:
  using QDialog::QDialog;
  // Set by the test before the command runs, as the dialog does not exist until then.
  static inline bool accept = true;
  int exec() override {
    if (!accept) return QDialog::Rejected;
    SortSetting setting;
    // Starts from the setting the command passed in and replaces only the first key, so the
    // remaining keys go back unchanged.
    FormParams::Get(kv::FormParamName::Setting, setting);
    setting.keys[0].columnName = QStringLiteral("商品名");
    setting.keys[0].direction = -1;
    FormParams::Set(kv::FormParamName::Setting, setting);
    return QDialog::Accepted;
  }
};

TEST_F(MainCommandsTest, SortCancelsThePanelInputAndStoresTheChosenKeys) {
  kv::RegisterDialogFactory(QStringLiteral("TChangeRowSetForm"),
                            [](QWidget* parent) { return std::make_unique<FakeSortDialog>(parent); });
  // Registers the spy in its second role as well, which only this test does; it is withdrawn at
  // the end because the spy goes with the fixture.
  kv::RegisterReceivingPanelFrameLink(&panel_);
  ASSERT_NO_FATAL_FAILURE(Open());
  FakeSortDialog::accept = false;
  form_->SortStockBtn->Click();
  // The panel's input is cancelled even though the dialog is then left with Cancel.
  EXPECT_EQ(panel_.cancels, 1);
  SortSetting stored;
  ASSERT_TRUE(LoadStockSortKeys(CurrentProject.Symbol, stored));
  // Cancel stores nothing: the first key is still empty.
  EXPECT_TRUE(stored.keys[0].columnName.isEmpty());

  FakeSortDialog::accept = true;
  form_->Action41->trigger();
  EXPECT_EQ(panel_.cancels, 2);
  ASSERT_TRUE(LoadStockSortKeys(CurrentProject.Symbol, stored));
  EXPECT_EQ(stored.keys[0].columnName, QStringLiteral("商品名"));
  EXPECT_EQ(stored.keys[0].direction, -1);
  // The list was searched again with the new order: names descending.
  QStringList names;
  for (const QString& row : Rows()) names << GlobalStockList.FindItem(row)->商品名;
  // The expected order is QString's own comparison by code units, so the names in the project must
  // sort the same way in the search.
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(), std::greater<QString>());
  EXPECT_EQ(names, sorted);
  kv::WithdrawReceivingPanelFrameLink(&panel_);
  kv::WithdrawDialogFactory(QStringLiteral("TChangeRowSetForm"));
}

}  // namespace
