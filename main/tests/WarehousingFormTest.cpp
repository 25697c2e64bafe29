// The receiving panel docked in the real main window on a real project:
// its modes (caption, colours, which inputs are open, which buttons show),
// the entry defaults, the item display with its history, and the values
// computed while typing.

#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

#include "../../controls/tests/GridTestUtil.h"
#include "BitBtn2.h"
#include "GoodsMasterRecord.h"
#include "HistoryGridRows.h"
#include "InputHistory.h"
#include "InputTarget.h"
#include "ReceivingPanelFrame.h"
#include "ReceivingWindowHooks.h"
#include "ShellHelpers.h"
#include "SpeedButton2.h"
#include "SqlQuote.h"
#include "ControlClasses.h"
#include "ImageSettingFrm.h"
#include "MainWindowTestSupport.h"
#include "ModalTestSupport.h"
#include "ProjectSettings.h"
#include "RegistrySettings.h"
#include "StockGridBinding.h"
#include "StockItemStore.h"
#include "StockRecord.h"
#include "Stockplacemasterdef.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "TListView2.h"
#include "TickCount.h"
#include "UnsetMarkers.h"
#include "WindowLayout.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"
#include "DialogFields.h"
#include "FocusWalkTestSupport.h"
#include "DialogRegistry.h"
#include "ModalResult.h"
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTest>
#include <QTimer>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")); }

class WarehousingFormTest : public kvtest::MainWindowTest {
 protected:
  void OpenWithPanel(const std::function<void()>& beforeShow = {}) {
    Open(beforeShow);
    panel_ = new TWarehousingForm;
    Form().SetReceivingPanelWidget(panel_);
    Form().ShowBottomPanel(true);
    Settle();
    ASSERT_TRUE(panel_->isVisible());
  }

  // Shows an item as a click on its grid row does.
  void Select(const QString& goodsTurn) {
    ASSERT_TRUE(GlobalStockGrid.SelectGoodsTurn(goodsTurn));
    Form().ShowCurrentStock();
  }

  // Changes the stored figures of an item in the list in memory.
  void Patch(const QString& goodsTurn, const std::function<void(StockRecord&)>& change) {
    StockRecord* record = GlobalStockList.FindItem(goodsTurn);
    ASSERT_NE(record, nullptr);
    StockRecord copy = *record;
    change(copy);
    ASSERT_TRUE(GlobalStockList.SetItem(copy));
  }

  TWarehousingForm& P() { return *panel_; }
  TWarehousingForm* panel_ = nullptr;
};

bool Editable(QWidget* w) {
  if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly() && line->isEnabled();
  if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) return !memo->isReadOnly() && memo->isEnabled();
  return w->isEnabled();
}

// What a user sees of each mode, entered through the panel's own entries.
TEST_F(WarehousingFormTest, EachModeShowsItsCaptionColoursInputsAndButtons) {
  OpenWithPanel();
  struct Case {
    const char* name;
    std::function<void(TWarehousingForm&)> enter;
    int mode;
    const char* caption;
    unsigned color;
    TColor gridColor;
    bool cancelShown;
    bool goodsTurnEditable;
    bool supplierEditable;
    bool stockingFeeEditable;
    bool stockNumEditable;
    bool nStockEditable;
    bool stockMoneyEditable;
    bool tradeNameEditable;
  };
  const Case cases[] = {
      {"reference", [](TWarehousingForm& p) { p.ShowReference(QStringLiteral("A001")); }, 1, "在庫参照",
       TWarehousingForm::kReferenceColor, ColorSettings.COLOR_GRIDSELROWCOLOR, false, false, false, false, false,
       false, false, false},
      {"receiving", [](TWarehousingForm& p) { p.StartReceiving(); }, 2, "入庫処理", TWarehousingForm::kReceivingColor,
       ColorSettings.COLOR_GRIDCOLOR, true, true, true, true, false, true, false, true},
      {"stock change", [](TWarehousingForm& p) { p.StartChangingStock(QStringLiteral("A001")); }, 3, "在庫変更",
       TWarehousingForm::kChangeColor, ColorSettings.COLOR_GRIDCOLOR, true, true, true, true, false, false, false,
       true},
      {"stock add", [](TWarehousingForm& p) { p.StartStockAdd(QStringLiteral("A001"), false); }, 4, "在庫追加",
       TWarehousingForm::kAddColor, 0xFFFFFF, true, false, true, true, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(QStringLiteral("A001"));
    c.enter(P());
    EXPECT_EQ(P().Mode(), c.mode);
    EXPECT_EQ(P().Caption(), U(c.caption));
    EXPECT_EQ(P().CaptionLabel->text(), U(c.caption));
    // The caption is said once, by the dock's title: the panel's own label
    // takes no room above the fields.
    EXPECT_EQ(Form().BottomPanel->windowTitle(), U(c.caption));
    EXPECT_FALSE(P().CaptionLabel->isVisible());
    EXPECT_EQ(P().ScrollBox->y(), 0);
    for (QLabel* label : P().findChildren<QLabel*>()) {
      if (!label->isVisible()) continue;
      EXPECT_NE(label->text(), U(c.caption)) << label->objectName().toStdString();
    }
    for (QWidget* panel : {P().CPanel, P().LPanel, P().RPanel}) {
      EXPECT_EQ(kv::GetControlColor(panel), TColor(c.color));
      EXPECT_TRUE(panel->isVisible());
    }
    EXPECT_FALSE(P().Label6->isVisible());
    EXPECT_EQ(P().ShipmentGrid->ActiveCellColor(), c.gridColor);
    EXPECT_EQ(P().ShipmentGrid->SelectCellColor(), c.gridColor);
    EXPECT_EQ(P().CancelBtn->isVisible(), c.cancelShown);
    EXPECT_EQ(P().CancelBtn->GetEnabled(), c.cancelShown);
    EXPECT_EQ(Editable(P().GoodsTurnEdit), c.goodsTurnEditable);
    EXPECT_EQ(Editable(P().SupplierEdit), c.supplierEditable);
    EXPECT_EQ(Editable(P().StockingFeeEdit), c.stockingFeeEditable);
    EXPECT_EQ(Editable(P().StockNumEdit), c.stockNumEditable);
    EXPECT_EQ(Editable(P().NStockEdit), c.nStockEditable);
    EXPECT_EQ(Editable(P().StockMoneyEdit), c.stockMoneyEditable);
    EXPECT_EQ(Editable(P().TradeNameEdit), c.tradeNameEditable);
    // Locked search edits leave the tab order; open ones are in it.
    EXPECT_EQ(kv::GetTabStop(P().SupplierEdit), c.supplierEditable);
    if (c.mode == 1) {
      for (TBitBtn2* b : {P().GoodsMasterRefBtn, P().NextGoodsTurnBtn, P().PrevGoodsTurnBtn}) EXPECT_FALSE(b->isVisible());
      EXPECT_TRUE(P().URLJumpBtn->GetEnabled());
    }
    // Back to the item as the main window shows it.
    P().CancelBtnClick();
    EXPECT_EQ(P().Mode(), 1);
  }

  // Idle: the contents hidden, the label behind them seen, the item
  // buttons off.
  P().ResetToIdle();
  EXPECT_EQ(P().Mode(), 0);
  EXPECT_EQ(P().Caption(), U("在庫参照"));
  for (QWidget* panel : {P().CPanel, P().LPanel, P().RPanel}) EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(P().Label6->isVisible());
  for (TBitBtn2* b : {P().CancelBtn, P().ChangeStockBtn, P().AddStockBtn, P().ShipmentBtn, P().ShipmentReferenceBtn,
                      P().ShipmentReturnBtn})
    EXPECT_FALSE(b->GetEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(P().ShownGoodsTurn().isEmpty());
}

TEST_F(WarehousingFormTest, SetsEnableTheirCompositionOnlyInReference) {
  OpenWithPanel();
  Select(QStringLiteral("S001"));
  EXPECT_TRUE(P().ColonyGroupBox->isEnabled());
  EXPECT_TRUE(P().DiagramBtn->GetEnabled());
  EXPECT_FALSE(P().AddSetBtn->GetEnabled());
  ASSERT_EQ(P().SetListView->topLevelItemCount(), 2);
  EXPECT_EQ(P().SetListView->topLevelItem(0)->text(0), QStringLiteral("P001"));
  EXPECT_EQ(P().SetListView->topLevelItem(0)->text(1), U("部品一"));
  EXPECT_EQ(P().SetListView->topLevelItem(0)->text(2), QStringLiteral("1"));
  Select(QStringLiteral("A001"));
  EXPECT_FALSE(P().ColonyGroupBox->isEnabled());
  EXPECT_FALSE(P().DiagramBtn->GetEnabled());
  EXPECT_EQ(P().SetListView->topLevelItemCount(), 0);
}

TEST_F(WarehousingFormTest, ReferenceWhileHiddenRecoloursButKeepsTheMode) {
  OpenWithPanel();
  P().StartReceiving();
  Form().ShowBottomPanel(false);
  ASSERT_FALSE(P().isVisible());
  P().ShowReference(QStringLiteral("A001"));
  EXPECT_EQ(P().Mode(), 2);
  EXPECT_EQ(kv::GetControlColor(P().LPanel), TColor(TWarehousingForm::kReferenceColor));
}

TEST_F(WarehousingFormTest, ClosingAlwaysSucceedsAndLeavesIdle) {
  OpenWithPanel();
  // Before the main window closes or opens another window, a running
  // input is cancelled through the frame; a shown item is left alone.
  Select(QStringLiteral("A001"));
  P().StartReceiving();
  EXPECT_TRUE(kv::ReceivingPanelCancelWhenActive());
  EXPECT_EQ(P().Mode(), 1);
  EXPECT_FALSE(kv::ReceivingPanelCancelWhenActive());
  for (int mode : {1, 2, 4}) {
    SCOPED_TRACE(mode);
    Form().ShowBottomPanel(true);
    Select(QStringLiteral("A001"));
    if (mode == 2) P().StartReceiving();
    if (mode == 4) P().StartStockAdd(QStringLiteral("A001"), false);
    ASSERT_EQ(P().Mode(), mode);
    EXPECT_TRUE(P().FormCloseQuery());
    EXPECT_EQ(P().Mode(), 0);
    EXPECT_FALSE(P().isVisible());
    EXPECT_TRUE(Form().BottomPanel->isHidden());
    // The frame asks a closed panel for nothing.
    EXPECT_FALSE(kv::ReceivingPanelCancelWhenActive());
    EXPECT_TRUE(P().GoodsIDEdit->text().isEmpty());
    // Everything is open again for the next use.
    EXPECT_FALSE(P().StockNumEdit->isReadOnly());
    EXPECT_FALSE(Form().StockRefBtn->GetDown());
  }
  // Opened again, the panel shows the current item.
  Form().ShowBottomPanel(true);
  Select(QStringLiteral("A001"));
  EXPECT_TRUE(P().isVisible());
  EXPECT_EQ(P().Mode(), 1);
  EXPECT_EQ(P().GoodsTurnEdit->text(), QStringLiteral("A001"));
}

TEST_F(WarehousingFormTest, ReceivingStartsWithOneTodayTheNextNumberAndTheFirstPlace) {
  OpenWithPanel();
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("K0006"), U("取られた番号")));
  SetLastGoodsTurn(GlobalStockList, QStringLiteral("K0005"));
  ProjectSettings.ISSTOCKPLACESETTING = true;
  ASSERT_TRUE(SaveStockPlaces({NameMasterEntry{1, U("棚Ａ")}, NameMasterEntry{2, U("棚Ｂ")}}));
  Select(QStringLiteral("A001"));
  P().StartReceiving();
  EXPECT_EQ(P().NStockEdit->text(), QStringLiteral("1"));
  EXPECT_EQ(P().StockNumEdit->text(), QStringLiteral("1"));
  EXPECT_EQ(P().StockingDayEdit->text(), Today());
  EXPECT_EQ(P().FirstStockingDayEdit->text(), Today());
  EXPECT_EQ(P().GoodsTurnEdit->text(), QStringLiteral("K0007"));
  EXPECT_EQ(P().StockPlaceEdit->text(), U("棚Ａ"));
  EXPECT_TRUE(P().ChargePersonEdit->text().isEmpty());
  EXPECT_TRUE(P().SupplierEdit->text().isEmpty());
  EXPECT_TRUE(P().ShipmentGrid->isHidden());
  EXPECT_TRUE(P().Label1->isVisible());
  EXPECT_TRUE(P().GoodsIDEdit->hasFocus() || QApplication::focusWidget() == nullptr);

  // Without the setting the place stays empty.
  ProjectSettings.ISSTOCKPLACESETTING = false;
  P().StartReceiving();
  EXPECT_TRUE(P().StockPlaceEdit->text().isEmpty());
}

TEST_F(WarehousingFormTest, StockAddProposesTheQuantityToReceive) {
  OpenWithPanel();
  struct Case {
    const char* name;
    double orderQuantity;
    double stock;
    bool continuous;
    const char* quantity;
    const char* total;
  };
  const Case cases[] = {
      {"order quantity", 12, 3.5, false, "12", "15"},
      {"order quantity, no stock", 12, kv::kUnsetDouble, false, "12", "12"},
      {"continuous, no stock", kv::kUnsetDouble, kv::kUnsetDouble, true, "1", "1"},
      {"continuous", kv::kUnsetDouble, 4.5, true, "1", "5"},
      {"nothing to propose", kv::kUnsetDouble, 4, false, "", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Patch(QStringLiteral("A001"), [&](StockRecord& r) {
      r.発注量 = c.orderQuantity;
      r.在庫数 = c.stock;
    });
    Select(QStringLiteral("A001"));
    P().StartStockAdd(QStringLiteral("A001"), c.continuous);
    EXPECT_EQ(P().Continuous(), c.continuous);
    if (c.continuous) {
      // Continuous capture adds the proposal at once.
      const QStringList added = kvtest::Rows(
          QStringLiteral("SELECT 入庫数 || '/' || 日付 FROM 入庫履歴 WHERE 品番='A001' ORDER BY 通し番号 DESC"));
      ASSERT_FALSE(added.isEmpty());
      EXPECT_EQ(added.front(), U(c.quantity) + '/' + Today());
      continue;
    }
    EXPECT_EQ(P().NStockEdit->text(), U(c.quantity));
    EXPECT_EQ(P().StockNumEdit->text(), U(c.total));
    EXPECT_EQ(P().StockingDayEdit->text(), Today());
    P().CancelBtnClick();
  }
}

// Showing an item fills every box from the stored item: 原価 as stored, not
// 仕入 + 仕入税 (the live sum belongs to typing).
TEST_F(WarehousingFormTest, DisplayShowsTheStoredCostAndStockAmount) {
  OpenWithPanel();
  ProjectSettings.ACCURACY = 0;
  Patch(QStringLiteral("A001"), [](StockRecord& r) {
    r.仕入 = 1000;
    r.仕入税 = 100;
    r.原価 = 999;
    r.在庫数 = 2;
    r.経費１ = kv::kUnsetDouble;
    r.経費２ = kv::kUnsetDouble;
    r.発注点 = 1234.567;
  });
  Select(QStringLiteral("A001"));
  EXPECT_EQ(P().CostEdit->text(), QStringLiteral("999"));
  EXPECT_EQ(P().StockMoneyEdit->text(), QStringLiteral("1,998"));
  EXPECT_EQ(P().OPEdit->text(), QStringLiteral("1,234.56"));
  EXPECT_EQ(P().OQEdit->text(), QString());
  EXPECT_EQ(P().TradeNameEdit->text(), U("青いカップ"));
  // The received total, not the stored stock.
  EXPECT_EQ(P().NStockEdit->text(), QStringLiteral("15"));
}

TEST_F(WarehousingFormTest, HistoryRefreshSetsTheLastBalanceAndRowClicksFillTheFields) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  P().HistoryRefTimerTimer();
  ASSERT_TRUE(P().ShipmentGrid->isVisible());
  EXPECT_DOUBLE_EQ(P().ShownRecord().在庫数, 12.0);
  EXPECT_FALSE(P().Label1->isVisible());

  // An item without movements: balance 0, the grid hidden.
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("N001"), U("動きのない品")));
  ASSERT_TRUE(MoveStockToFolder({QStringLiteral("N001")}, ROOT_FOLDER_ID));
  Patch(QStringLiteral("N001"), [](StockRecord& r) { r.在庫数 = 9; });
  Form().RunStockSearch(false, false);
  Settle();
  Select(QStringLiteral("N001"));
  P().HistoryRefTimerTimer();
  EXPECT_DOUBLE_EQ(P().ShownRecord().在庫数, 0.0);
  EXPECT_EQ(P().ShownGoodsTurn(), QStringLiteral("N001"));
  EXPECT_TRUE(P().ShipmentGrid->isHidden());
  EXPECT_TRUE(P().Label1->isVisible());
  // The hidden grid turns the shipment buttons of the main window off.
  EXPECT_FALSE(Form().ShipmentBtn->GetEnabled());
  EXPECT_FALSE(Form().ShipmentReferenceBtn->GetEnabled());

  // The stock-taking row of B001 empties quantity and date: the row the
  // keys choose shows at once.
  Select(QStringLiteral("B001"));
  P().HistoryRefTimerTimer();
  XyxGrid& grid = *P().ShipmentGrid;
  grid.setFocus();
  int takingRow = -1, receiptRow = -1;
  for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) {
    if (r > grid.FixedRows()) QTest::keyClick(&grid, Qt::Key_Down);
    ASSERT_EQ(grid.Row(), r);
    if (P().StockingDayEdit->text().isEmpty() && P().NStockEdit->text().isEmpty()) takingRow = r;
    else receiptRow = r;
  }
  EXPECT_NE(takingRow, -1);
  EXPECT_NE(receiptRow, -1);
  EXPECT_DOUBLE_EQ(P().ShownRecord().在庫数, 6.0);

  // Only idle and reference react to a row.
  P().StartStockAdd(QStringLiteral("B001"), false);
  P().NStockEdit->setText(QStringLiteral("1"));
  grid.SetRow(takingRow);
  EXPECT_EQ(P().NStockEdit->text(), QStringLiteral("1"));
}

// Row 0 the header, row 1 the item's totals, the movements below them.
TEST_F(WarehousingFormTest, HistoryShowsTheTotalsRowApartFromTheMovements) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("H001"), U("履歴の品")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("H001"), 10, QStringLiteral("2024/04/01")));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("H001"), 1, QStringLiteral("2024/04/02")));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("H001"), 1, QStringLiteral("2024/04/03")));
  ASSERT_TRUE(MoveStockToFolder({QStringLiteral("H001")}, ROOT_FOLDER_ID));
  OpenWithPanel();
  Select(QStringLiteral("H001"));
  P().HistoryRefTimerTimer();
  ASSERT_TRUE(P().ShipmentGrid->isVisible());
  EXPECT_EQ(kvtest::ShownHistoryRows(*P().ShipmentGrid, kvtest::kReceiptAndTwoShipmentsHeaders()).join("\n").toStdString(),
            kvtest::kReceiptAndTwoShipmentsRows().join("\n").toStdString());
}

// The column settings dialog of the lower library reaches this panel's
// history grid only through the hooks the panel fills.
TEST_F(WarehousingFormTest, TheColumnSettingsReachTheHistoryGrid) {
  OpenWithPanel();
  const int laidOut = P().ShipmentGrid->ColCount();
  kv::SetReceivingHistoryGridColCount(laidOut + 2);
  EXPECT_EQ(P().ShipmentGrid->ColCount(), laidOut + 2);
  kv::ApplyReceivingHistoryGridSettings();
  EXPECT_EQ(P().ShipmentGrid->ColCount(), laidOut);
}

// 入庫 (F3) starts a new item: whatever item was shown before, the history
// stays empty, also after the refresh that showing that item had asked for.
TEST_F(WarehousingFormTest, ReceivingShowsNoHistoryOfThePreviousItem) {
  struct Case {
    const char* name;
    bool panelShown;
  };
  OpenWithPanel();
  for (const Case c : {Case{"panel shown", true}, Case{"panel hidden", false}}) {
    SCOPED_TRACE(c.name);
    Form().ShowBottomPanel(true);
    Select(QStringLiteral("A001"));
    P().HistoryRefTimerTimer();
    ASSERT_TRUE(P().ShipmentGrid->isVisible());
    Select(QStringLiteral("B001"));  // asks for a refresh of B001's history
    if (!c.panelShown) Form().ShowBottomPanel(false);

    Form().WarehousingMainMenu->trigger();
    // Pending refreshes run now, as they would half a second later.
    for (QTimer* timer : P().findChildren<QTimer*>())
      if (timer->isActive() && timer->isSingleShot()) timer->setInterval(0);
    Settle();
    Settle();

    EXPECT_EQ(P().CaptionLabel->text(), U("入庫処理"));
    EXPECT_TRUE(P().ShipmentGrid->isHidden());
    EXPECT_TRUE(P().Label1->isVisible());
    P().CancelBtnClick();
  }
}

// The fields and the history under them show one item: the row the grid's
// cursor is on, also after a range was selected downwards with Shift (the
// selection then starts at another row), and the item a receiving has just
// written, which the grid selects after its refresh.
TEST_F(WarehousingFormTest, TheHistoryUnderTheFieldsIsThatOfTheItemTheyShow) {
  OpenWithPanel();
  const QStringList& headers = kvtest::kReceiptAndTwoShipmentsHeaders();
  XyxGrid& history = *P().ShipmentGrid;
  auto historyOf = [&](const QString& item) {
    Select(item);
    P().HistoryRefTimerTimer();
    return kvtest::ShownHistoryRows(history, headers);
  };
  // Every pending one-shot timer of the window runs, as it would a moment
  // later, also those the first ones start.
  auto runTimers = [this] {
    for (int round = 0; round < 4; ++round) {
      for (QTimer* timer : Form().findChildren<QTimer*>())
        if (timer->isActive() && timer->isSingleShot()) timer->setInterval(0);
      Settle();
    }
  };
  const int top = Grid().FixedRows();
  const QString first = Grid().Cells(0, top), third = Grid().Cells(0, top + 2);
  const QStringList thirdHistory = historyOf(third);
  ASSERT_NE(historyOf(first), thirdHistory);

  gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, top));
  runTimers();
  gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, top + 2), Qt::ShiftModifier);
  runTimers();
  ASSERT_EQ(Grid().Selection().Top, top);
  ASSERT_EQ(Grid().Row(), top + 2);
  EXPECT_EQ(P().GoodsTurnEdit->text(), third);
  EXPECT_EQ(kvtest::ShownHistoryRows(history, headers), thirdHistory);

  // A receiving of a new item: the grid selects it once the list is read
  // again, and the panel shows it with its one receipt.
  P().WarehousingManagementBtn->click();
  ASSERT_EQ(P().Mode(), 2);
  P().GoodsTurnEdit->setText(QStringLiteral("N001"));
  P().TradeNameEdit->setText(U("新しい品"));
  P().NStockEdit->setText(QStringLiteral("10"));
  Messages().Answer(U("を入庫してもよろしいですか"), kv::kAnswerYes);
  P().WarehousingManagementBtn->click();
  runTimers();
  ASSERT_EQ(GlobalStockGrid.SelectedGoodsTurn(), QStringLiteral("N001"));
  EXPECT_EQ(P().Mode(), 1);
  EXPECT_EQ(P().GoodsTurnEdit->text(), QStringLiteral("N001"));
  EXPECT_EQ(P().TradeNameEdit->text(), U("新しい品"));
  EXPECT_EQ(kvtest::ShownHistoryRows(history, headers).join("\n").toStdString(), "|10|0|10\n入庫|10||10");
}

// ログアウト with the panel shown in a maximised window stores both for the
// next opening: the panel, which closes with the window, does not store its
// own hiding over it.
TEST_F(WarehousingFormTest, LogoutStoresTheShownPanelAndTheMaximisedWindow) {
  OpenWithPanel();
  Form().showMaximized();
  Settle();
  ASSERT_TRUE(Form().BottomPanel->isVisible());
  Form().LogoutMenuClick();
  const KVRegIni reg;
  const QString dock = reg.ReadString(QStringLiteral("STANDARD"), QStringLiteral("DOCK_MESSAGE"), QString());
  EXPECT_TRUE(dock.startsWith(QStringLiteral("2,1,"))) << dock.toStdString();
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("STANDARD"), QStringLiteral("WIN_MAX"), false));
}

// The panel hidden at the opening and shown by 表示 → 在庫参照 is stored at
// once at the height it shows with, not at the size of a dock not yet laid
// out; ログアウト keeps it and the next opening shows it so.
TEST_F(WarehousingFormTest, APanelShownFromTheMenuIsStoredAtTheHeightItShows) {
  auto stored = [] {
    return kv::ParseDockString(
        KVRegIni().ReadString(QStringLiteral("STANDARD"), QStringLiteral("DOCK_MESSAGE"), QString()), {});
  };
  Open([] {
    KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("DOCK_MESSAGE"),
                           QStringLiteral("2,0,410,0,824,4,950,260"));
  });
  panel_ = new TWarehousingForm;
  Form().SetReceivingPanelWidget(panel_);
  Settle();
  ASSERT_TRUE(Form().BottomPanel->isHidden());

  Form().MenuAction(QStringLiteral("StockRefMenu"))->trigger();
  const kv::DockString atShow = stored();
  Settle();
  ASSERT_TRUE(panel_->isVisible());
  const int shown = Form().BottomPanel->height();
  EXPECT_GE(shown, 200);
  EXPECT_EQ(atShow.visible, 1);
  EXPECT_EQ(atShow.height, shown);
  EXPECT_EQ(atShow.top, Form().BottomPanel->y());

  Form().LogoutMenuClick();
  EXPECT_EQ(stored().height, shown);
  form_.reset();
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  ASSERT_TRUE(CreateSessionLogPath());
  ASSERT_NO_FATAL_FAILURE(OpenWithPanel());
  EXPECT_EQ(Form().BottomPanel->height(), shown);
}

// The panel comes back at the height the user left it: through hiding and
// showing it (表示 → 在庫参照), and through ログアウト and the next opening,
// shown or hidden.
TEST_F(WarehousingFormTest, ThePanelComesBackAtTheHeightItWasLeft) {
  OpenWithPanel();
  auto toggle = [&] {
    Form().MenuAction(QStringLiteral("StockRefMenu"))->trigger();
    Settle();
  };
  // ログアウト, then the project opened again; `between` runs in between.
  auto reopen = [&](const std::function<void()>& between) {
    Form().LogoutMenuClick();
    if (between) between();
    form_.reset();
    ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
    ASSERT_TRUE(CreateSessionLogPath());
    Open();
    panel_ = new TWarehousingForm;
    Form().SetReceivingPanelWidget(panel_);
    Settle();
  };
  // As a drag of the splitter above the panel leaves it.
  Form().resizeDocks({Form().BottomPanel}, {330}, Qt::Vertical);
  Settle();
  const int left = Form().BottomPanel->height();
  ASSERT_EQ(left, 330);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    toggle();
    ASSERT_TRUE(Form().BottomPanel->isHidden());
    toggle();
    ASSERT_TRUE(panel_->isVisible());
    EXPECT_EQ(Form().BottomPanel->height(), left);
  }
  ASSERT_NO_FATAL_FAILURE(reopen({}));
  ASSERT_TRUE(Form().BottomPanel->isVisible());
  EXPECT_EQ(Form().BottomPanel->height(), left);
  toggle();
  ASSERT_NO_FATAL_FAILURE(reopen({}));
  ASSERT_TRUE(Form().BottomPanel->isHidden());
  toggle();
  EXPECT_EQ(Form().BottomPanel->height(), left);

  // Left taller than a window of the normal size holds, in a maximised
  // window. A window system maximises the window only some time after the
  // show: the next opening lays the panel out in the normal size, and the
  // panel gets its height once the window has grown (kept through a hide).
  Form().showMaximized();
  Settle();
  Form().resizeDocks({Form().BottomPanel}, {Form().height() - 250}, Qt::Vertical);
  Settle();
  const int tall = Form().BottomPanel->height();
  ASSERT_NO_FATAL_FAILURE(
      reopen([] { KVRegIni().WriteBool(QStringLiteral("STANDARD"), QStringLiteral("WIN_MAX"), false); }));
  ASSERT_LT(Form().BottomPanel->height(), tall) << "the normal window cannot hold it";
  Form().showMaximized();
  Settle();
  EXPECT_EQ(Form().BottomPanel->height(), tall);
  toggle();
  toggle();
  EXPECT_EQ(Form().BottomPanel->height(), tall);
}

// The values computed while typing.
TEST_F(WarehousingFormTest, TaxFollowsTheRoundingChoiceOfTheSettings) {
  OpenWithPanel();
  P().StartReceiving();
  ProjectSettings.RATE01 = QStringLiteral("10");
  ProjectSettings.RATEACCURACY01 = 0;
  struct Case {
    const char* price;
    int choice;
    const char* tax;
  };
  // 0 cuts, 1 rounds up, 2 rounds half: passing the stored choice as the
  // rounding type, or rounding half as up, shows here.
  const Case cases[] = {
      {"1005", 0, "100"}, {"1005", 1, "101"}, {"1005", 2, "101"},
      {"1004", 0, "100"}, {"1004", 1, "101"}, {"1004", 2, "100"},
      {"123,456", 0, "12,345"}, {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.price) + " / " + std::to_string(c.choice));
    ProjectSettings.RATETYP01 = c.choice;
    P().StockingFeeEdit->clear();
    P().StockingFeeEdit->setText(U(c.price));
    EXPECT_EQ(P().StockingTaxEdit->text(), U(c.tax));
  }
  // A rate that is no number leaves the tax as typed.
  ProjectSettings.RATE01 = QStringLiteral("abc");
  P().StockingTaxEdit->setText(QStringLiteral("7"));
  P().StockingFeeEdit->setText(QStringLiteral("500"));
  EXPECT_EQ(P().StockingTaxEdit->text(), QStringLiteral("7"));
}

TEST_F(WarehousingFormTest, CostSumsThePresentAmountsAndTheStockAmountIsCut) {
  OpenWithPanel();
  P().StartReceiving();
  ProjectSettings.RATE01 = QStringLiteral("abc");  // no tax proposal here
  struct Case {
    const char* name;
    bool expense1;
    bool expense2;
    const char* fee;
    const char* tax;
    const char* cost1;
    const char* cost2;
    int accuracy;
    const char* cost;
  };
  const Case cases[] = {
      {"all counted", true, true, "100", "10", "5", "1", 0, "116"},
      {"expense 1 off", false, true, "100", "10", "5", "1", 0, "111"},
      {"only the tax", true, true, "", "10", "", "", 0, ""},
      {"nothing", true, true, "", "", "", "", 0, ""},
      {"expense alone", true, false, "", "10", "5", "", 0, "15"},
      {"decimals cut", true, true, "1.239", "", "", "", 2, "1.23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectSettings.EXPENSE1 = c.expense1;
    ProjectSettings.EXPENSE2 = c.expense2;
    ProjectSettings.ACCURACY = c.accuracy;
    P().StockingTaxEdit->setText(U(c.tax));
    P().Cost1Edit->setText(U(c.cost1));
    P().Cost2Edit->setText(U(c.cost2));
    P().StockingFeeEdit->setText(QStringLiteral("-"));
    P().StockingFeeEdit->setText(U(c.fee));
    EXPECT_EQ(P().CostEdit->text(), U(c.cost));
  }

  // Receiving copies the quantity into the stock; the amount is cut.
  ProjectSettings.ACCURACY = 2;
  P().StockingTaxEdit->clear();
  P().Cost1Edit->clear();
  P().Cost2Edit->clear();
  P().StockingFeeEdit->setText(QStringLiteral("3.33"));
  P().NStockEdit->setText(QStringLiteral("3.5"));
  EXPECT_EQ(P().StockNumEdit->text(), QStringLiteral("3.5"));
  EXPECT_EQ(P().StockMoneyEdit->text(), QStringLiteral("11.65"));
  P().NStockEdit->setText(QString());
  EXPECT_EQ(P().StockNumEdit->text(), QString());
  EXPECT_EQ(P().StockMoneyEdit->text(), QString());
}

// The 在庫金額 box is the one exact product of 原価 and 在庫数, as the
// stock list's 在庫金額: 0.3333 × 1.5 is 0.5, not the binary 0.49995 cut to
// 0.49 (or to 0.4999 with four decimals), when an item is shown and while
// its figures are typed.
TEST_F(WarehousingFormTest, TheStockAmountBoxIsTheExactProductAsInTheList) {
  OpenWithPanel();
  Patch(QStringLiteral("A001"), [](StockRecord& r) {
    r.原価 = 0.3333;
    r.在庫数 = 1.5;
  });
  Select(QStringLiteral("A001"));
  StockRecord shown;
  ASSERT_TRUE(GlobalStockGrid.GetSelected(shown));
  QString listed;
  StockFieldText(shown, listed, 22);
  EXPECT_EQ(listed, QStringLiteral("0.5"));
  EXPECT_EQ(P().StockMoneyEdit->text(), listed);

  ProjectSettings.ACCURACY = 4;
  ProjectSettings.RATE01 = QStringLiteral("abc");  // no tax proposal here
  P().StartReceiving();
  P().StockingFeeEdit->clear();
  P().NStockEdit->clear();
  QTest::keyClicks(P().StockingFeeEdit, QStringLiteral("0.3333"));
  QTest::keyClicks(P().NStockEdit, QStringLiteral("1.5"));
  EXPECT_EQ(P().CostEdit->text(), QStringLiteral("0.3333"));
  EXPECT_EQ(P().StockNumEdit->text(), QStringLiteral("1.5"));
  EXPECT_EQ(P().StockMoneyEdit->text(), QStringLiteral("0.5"));
}

TEST_F(WarehousingFormTest, StockAddAddsTheQuantityToTheShownStock) {
  OpenWithPanel();
  Patch(QStringLiteral("A001"), [](StockRecord& r) {
    r.発注量 = kv::kUnsetDouble;
    r.在庫数 = 3;
  });
  Select(QStringLiteral("A001"));
  P().StartStockAdd(QStringLiteral("A001"), false);
  P().NStockEdit->setText(QStringLiteral("5"));
  EXPECT_EQ(P().StockNumEdit->text(), QStringLiteral("8"));
  P().NStockEdit->setText(QStringLiteral("1,000"));
  EXPECT_EQ(P().StockNumEdit->text(), QStringLiteral("1,003"));
  P().NStockEdit->setText(QString());
  EXPECT_EQ(P().StockNumEdit->text(), QStringLiteral("3"));
}

}  // namespace

// ---------------------------------------------------------------- slots

namespace {

QStringList ListTree(const QString& root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  files.sort();
  return files;
}

TEST(WarehousingViewerSize, FitsIntoTheBoxKeepingTheAspectRatio) {
  struct Case {
    int w, h, boxW, boxH, outW, outH;
  };
  const Case cases[] = {
      {2000, 1000, 640, 480, 640, 320},  {1000, 2000, 640, 480, 240, 480}, {1300, 1000, 640, 480, 624, 480},
      {600, 400, 640, 480, 600, 400},    {640, 480, 640, 480, 640, 480},   {3000, 3000, 1024, 768, 768, 768},
      {700, 100, 640, 480, 640, 91},     {100, 700, 640, 480, 68, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.boxW << "x" << c.boxH);
    EXPECT_EQ(kv::FitIntoBox(c.w, c.h, c.boxW, c.boxH), QSize(c.outW, c.outH));
  }
}

class WarehousingSlotTest : public WarehousingFormTest {
 protected:
  QString ImageDir() const { return ProjectDir() + QStringLiteral("/IMAGE"); }
  void WritePicture(const QString& name) {
    QDir().mkpath(ImageDir());
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(ImageDir() + QLatin1Char('/') + name, "JPG"));
  }
  void ShowSlots(const QString& a, const QString& b, const QString& c) {
    Patch(QStringLiteral("A001"), [&](StockRecord& r) {
      r.写真１ = a;
      r.写真２ = b;
      r.写真３ = c;
    });
    Select(QStringLiteral("A001"));
    P().DispPhotoTimerTimer();
  }
};

TEST_F(WarehousingSlotTest, MissingAndForeignFilesShowThePlaceholderAndNothingOutsideImageIsTouched) {
  OpenWithPanel();
  WritePicture(QStringLiteral("x.jpg"));
  // A picture outside IMAGE that the names below point at.
  QImage outside(50, 50, QImage::Format_RGB32);
  outside.fill(Qt::blue);
  const QString outsidePath = ProjectDir() + QStringLiteral("/x.jpg");
  ASSERT_TRUE(outside.save(outsidePath, "JPG"));
  const QString before = ListTree(ProjectDir()).filter(QRegularExpression(QStringLiteral("^(?!.*/IMAGE/)"))).join('\n');

  ShowSlots(QStringLiteral("x.jpg"), QStringLiteral("gone.jpg"), QStringLiteral("..\\x.jpg"));
  EXPECT_FALSE(P().ImageUnSetupLabels[0]->isVisibleTo(&P()));
  EXPECT_TRUE(P().SlotShowsPicture(0));
  EXPECT_EQ(P().SlotNames()[0], QStringLiteral("x.jpg"));
  for (std::size_t i : {1u, 2u}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(P().ImageUnSetupLabels[i]->isVisibleTo(&P()));
    EXPECT_EQ(P().ImageUnSetupLabels[i]->text(), U("画像/動画無"));
    EXPECT_FALSE(P().SlotShowsPicture(int(i)));
    EXPECT_TRUE(P().SlotNames()[i].isEmpty());
  }
  ShowSlots(outsidePath, QStringLiteral("../../x.jpg"), QString());
  for (std::size_t i : {0u, 1u, 2u}) EXPECT_TRUE(P().ImageUnSetupLabels[i]->isVisibleTo(&P()));

  // Path copy on a slot without a safe path copies nothing.
  QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
  P().PhotoImageMouseDown(0, QPoint(), true);
  P().ImagePathCopyMenuClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("unchanged"));

  const QString after = ListTree(ProjectDir()).filter(QRegularExpression(QStringLiteral("^(?!.*/IMAGE/)"))).join('\n');
  EXPECT_EQ(after, before);

  // A shown picture copies its full path.
  ShowSlots(QStringLiteral("x.jpg"), QString(), QString());
  P().PhotoImageMouseDown(0, QPoint(), true);
  P().ImagePathCopyMenuClick();
  EXPECT_EQ(QFileInfo(QGuiApplication::clipboard()->text()).canonicalFilePath(),
            QFileInfo(ImageDir() + QStringLiteral("/x.jpg")).canonicalFilePath());
}

// The placeholder "画像/動画無" lies over an empty slot: a click on it, where
// a user clicks, is the slot's own click and opens the picture setting
// window for that slot (editable while receiving); a right click there
// opens the slot's menu.
TEST_F(WarehousingSlotTest, AClickOnAnEmptySlotOpensItsPictureSetting) {
  OpenWithPanel();
  ShowSlots(QString(), QString(), QString());
  P().StartReceiving();
  ASSERT_EQ(P().Mode(), 2);
  QWidget* top = P().window();
  ASSERT_NE(top->windowHandle(), nullptr);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QLabel* placeholder = P().ImageUnSetupLabels[std::size_t(i)];
    ASSERT_TRUE(placeholder->isVisible());
    const QPoint at = placeholder->mapTo(top, placeholder->rect().center());
    int slot = -1;
    bool editable = false;
    EXPECT_TRUE(kvtest::WhileModal([&] { QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at); },
                                   [&](QDialog& dialog) {
                                     auto* setting = dynamic_cast<TImageSettingForm*>(&dialog);
                                     ASSERT_NE(setting, nullptr);
                                     slot = setting->SlotIndex;
                                     editable = setting->EditAllowed;
                                   }));
    EXPECT_EQ(slot, i);
    EXPECT_TRUE(editable);
    EXPECT_TRUE(P().SlotNames()[std::size_t(i)].isEmpty());
  }
  // The right button on the placeholder pops the slot's picture menu.
  const QPoint at = P().ImageUnSetupLabels[1]->mapTo(top, P().ImageUnSetupLabels[1]->rect().center());
  QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at);
  EXPECT_EQ(QApplication::activePopupWidget(), P().PhotoPopupMenu);
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  P().CancelBtnClick();
}

TEST_F(WarehousingSlotTest, PictureMenuEnablingFollowsSlotAndMode) {
  OpenWithPanel();
  WritePicture(QStringLiteral("x.jpg"));
  struct Case {
    int mode;
    bool picture;
    bool setting, copy, release, view;
  };
  const Case cases[] = {
      {1, true, true, true, false, true},   {1, false, false, false, false, false},
      {2, false, true, false, true, false}, {3, true, true, true, true, true},
      {3, false, true, false, true, false}, {4, true, true, true, false, true},
      {4, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.picture ? " picture" : " empty"));
    ShowSlots(c.picture ? QStringLiteral("x.jpg") : QString(), QString(), QString());
    if (c.mode == 2) P().StartReceiving();
    if (c.mode == 3) {
      ASSERT_TRUE(P().StartChangingStock(QStringLiteral("A001")));
      P().DispPhotoTimerTimer();
    }
    if (c.mode == 4) {
      P().StartStockAdd(QStringLiteral("A001"), false);
      P().DispPhotoTimerTimer();
    }
    ASSERT_EQ(P().Mode(), c.mode);
    P().PhotoImageMouseDown(0, QPoint(), true);
    EXPECT_EQ(P().StockImageSettingMenu->isEnabled(), c.setting);
    EXPECT_EQ(P().ImagePathCopyMenu->isEnabled(), c.copy);
    EXPECT_EQ(P().ReleaseImageMenu->isEnabled(), c.release);
    for (QAction* a : P().ViewImageMenus) EXPECT_EQ(a->isEnabled(), c.view);
    if (c.mode != 1) P().CancelBtnClick();
  }
}

}  // namespace

// ---------------------------------------------------------------- input aids

namespace {

void SaveGoodsMaster(const QString& id, const QString& name, double fee, const QString& photo2 = QString()) {
  StockRecord r;
  StockRecordInit(r);
  r.商品ID = id;
  r.商品名 = name;
  r.仕入 = fee;
  r.写真２ = photo2;
  ASSERT_TRUE(StockRecordSaveToGoodsMaster(r));
}

void PressKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &press);
}

TEST(WarehousingNormalizeForMatch, MapsWidthKanaAndCaseWithoutTheLocale) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"ｶﾞﾑ", "ガム"}, {"がむ", "ガム"}, {"ガム", "ガム"}, {"ﾊﾟﾝ", "パン"}, {"ｳﾞ", "ヴ"},
      {"abc", "ＡＢＣ"}, {"ａｂｃ", "ＡＢＣ"}, {"a b", "Ａ　Ｂ"}, {"ｱﾞ", "ア゛"}, {"漢字", "漢字"},
  };
  for (const Case& c : cases) EXPECT_EQ(kv::NormalizeForMatch(U(c.in)), U(c.out)) << c.in;
}

TEST(WarehousingLikeLiteral, BracketsEveryWildcard) {
  EXPECT_EQ(kv::LikeLiteral(QStringLiteral("A?*#[B]")), QStringLiteral("A[?][*][#][[]B]"));
  EXPECT_EQ(kv::LikeLiteral(QStringLiteral("O'Neil")), QStringLiteral("O'Neil"));
}

class WarehousingInputTest : public WarehousingFormTest {
 protected:
  // Runs a list filter of a search edit for one entry.
  static bool Listed(XyxSrchItemEdit* edit, const QString& typed, const QString& entry) {
    bool extract = true;
    edit->GetOnExtractItem()(edit, typed, entry, extract);
    return extract;
  }
};

TEST_F(WarehousingInputTest, EnterMovesThroughTheOpenInputsAndFromTheDateBackToTheItemNumber) {
  OpenWithPanel();
  P().window()->activateWindow();
  P().StartReceiving();
  P().StockingDayEdit->setFocus();
  PressKey(P().StockingDayEdit, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), P().GoodsTurnEdit);

  // 在庫数 is read-only in receiving: Enter from 仕入個数 passes over it.
  P().NStockEdit->setFocus();
  PressKey(P().NStockEdit, Qt::Key_Enter);
  QWidget* next = QApplication::focusWidget();
  EXPECT_NE(next, P().StockNumEdit);
  EXPECT_NE(next, P().NStockEdit);
  // Up goes back to where Enter came from.
  PressKey(next, Qt::Key_Up);
  EXPECT_EQ(QApplication::focusWidget(), P().NStockEdit);

  // Tab in the note stays there.
  P().NoteEdit->setFocus();
  PressKey(P().NoteEdit, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), P().NoteEdit);
}

// The panel's order table follows the fields as they stand, row by row and
// left to right, and leaves none of them out.
TEST_F(WarehousingInputTest, TheTabOrderFollowsTheFieldsPositions) {
  OpenWithPanel();
  P().StartReceiving();
  Settle();
  QWidget* fields = P().LPanel;
  std::vector<QWidget*> ordered;
  for (QWidget* w : P().TabOrder())
    if (fields->isAncestorOf(w)) ordered.push_back(w);
  for (std::size_t i = 1; i < ordered.size(); ++i)
    EXPECT_TRUE(kvtest::StandsAfter(fields, ordered[i - 1], ordered[i]))
        << ordered[i - 1]->objectName().toStdString() << " -> " << ordered[i]->objectName().toStdString();
  // Every field of the panel is in the table.
  std::set<QWidget*> listed(ordered.begin(), ordered.end());
  for (QWidget* w : fields->findChildren<QWidget*>()) {
    const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w);
    if (!field || !w->isVisible() || qobject_cast<QLineEdit*>(w->parentWidget())) continue;
    EXPECT_TRUE(listed.count(w)) << w->objectName().toStdString() << " is not in the order";
  }
}

// Tab and Shift+Tab walk the fields in that order, passing over the small
// buttons and the fields that are no tab stops (a locked box of the base
// kind stays one, to be copied from); Tab leaves 商品説明 without typing,
// stays in 備考, and Enter goes 備考 → 仕入日 → 品番.
TEST_F(WarehousingInputTest, TabAndShiftTabWalkTheOpenFieldsAsTheyStand) {
  OpenWithPanel();
  P().window()->activateWindow();
  P().StartReceiving();
  Settle();
  std::vector<QWidget*> expected;
  for (QWidget* w : P().TabOrder()) {
    if (!P().LPanel->isAncestorOf(w) || !kv::GetTabStop(w)) continue;
    expected.push_back(w);
    if (w == P().NoteEdit) break;
  }
  ASSERT_GT(expected.size(), 20u);
  EXPECT_EQ(kvtest::FocusWalk(P().GoodsTurnEdit, Qt::Key_Tab, Qt::NoModifier, expected.size()), expected);
  std::vector<QWidget*> back(expected.rbegin(), expected.rend());
  EXPECT_EQ(kvtest::FocusWalk(P().NoteEdit, Qt::Key_Backtab, Qt::ShiftModifier, back.size()), back);

  // 商品説明 is left by Tab and keeps its text.
  P().ProductsMemo->setPlainText(U("説明"));
  P().ProductsMemo->setFocus(Qt::TabFocusReason);
  QTest::keyClick(P().ProductsMemo, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), P().SupplierEdit);
  EXPECT_EQ(P().ProductsMemo->toPlainText(), U("説明"));
  // 備考 keeps Tab; Enter goes on to 仕入日, and from there to 品番.
  P().NoteEdit->setFocus(Qt::TabFocusReason);
  QTest::keyClick(P().NoteEdit, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), P().NoteEdit);
  QTest::keyClick(P().NoteEdit, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), P().StockingDayEdit);
  QTest::keyClick(P().StockingDayEdit, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), P().GoodsTurnEdit);
}

// Esc cancels what the status bar says it cancels: a receiving, a stock
// change and a stock add end as the cancel button ends them, with nothing
// written; an open list of a search box closes first.
TEST_F(WarehousingInputTest, EscCancelsEachMovementAsTheCancelButtonDoes) {
  OpenWithPanel();
  P().window()->activateWindow();
  const QString before = kvtest::DumpTouchedTables();
  const struct {
    const char* name;
    std::function<void()> start;
    std::function<QWidget*()> focus;
  } cases[] = {
      {"receiving", [&] { P().StartReceiving(); }, [&] { return static_cast<QWidget*>(P().NStockEdit); }},
      {"stock change", [&] { ASSERT_TRUE(P().StartChangingStock(QStringLiteral("A001"))); },
       [&] { return static_cast<QWidget*>(P().TradeNameEdit); }},
      {"stock add", [&] { P().StartStockAdd(QStringLiteral("A001"), false); },
       [&] { return static_cast<QWidget*>(P().StockingFeeEdit); }},
      {"receiving, in 商品説明", [&] { P().StartReceiving(); }, [&] { return static_cast<QWidget*>(P().ProductsMemo); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select(QStringLiteral("A001"));
    c.start();
    ASSERT_GE(P().Mode(), 2);
    QWidget* field = c.focus();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(P().Mode(), 1);
    EXPECT_EQ(P().windowTitle(), U("在庫参照"));
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);

  // A search box's open list takes the first Esc.
  std::uint32_t now = 5000;
  kv::ScopedTickSource ticks([&] { return now; });
  Select(QStringLiteral("A001"));
  P().StartReceiving();
  P().TradeNameEdit->Items().Add(U("新しい商品"));
  P().TradeNameEdit->setFocus();
  Settle();
  P().TradeNameEdit->RequestList(true);
  now += XyxSrchItemEdit::kListDelay;
  QMetaObject::invokeMethod(P().TradeNameEdit->findChild<QTimer*>(QStringLiteral("ListTimer")), "timeout");
  QWidget* list = XyxSrchItemEdit::SharedListWindow();
  ASSERT_TRUE(list && list->isVisible());
  QTest::keyClick(P().TradeNameEdit, Qt::Key_Escape);
  EXPECT_EQ(P().Mode(), 2);
  EXPECT_FALSE(list->isVisible());
  QTest::keyClick(P().TradeNameEdit, Qt::Key_Escape);
  EXPECT_EQ(P().Mode(), 1);
}

TEST_F(WarehousingInputTest, ShiftEnterInStockChangeAndAddLeavesTheCommandsAlone) {
  OpenWithPanel();
  for (int mode : {3, 4}) {
    SCOPED_TRACE(mode);
    Select(QStringLiteral("A001"));
    if (mode == 3) {
      ASSERT_TRUE(P().StartChangingStock(QStringLiteral("A001")));
    } else {
      P().StartStockAdd(QStringLiteral("A001"), false);
    }
    const bool add = Form().AddStockBtn->GetEnabled();
    const bool change = Form().StockChangeBtn->GetEnabled();
    PressKey(P().SupplierEdit, Qt::Key_Return, Qt::ShiftModifier);
    PressKey(P().SupplierEdit, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(P().Mode(), mode);
    EXPECT_EQ(Form().AddStockBtn->GetEnabled(), add);
    EXPECT_EQ(Form().StockChangeBtn->GetEnabled(), change);
    P().CancelBtnClick();
  }
}

TEST_F(WarehousingInputTest, ListsFilterGoodsIdsAndRememberedNames) {
  OpenWithPanel();
  EXPECT_TRUE(Listed(P().GoodsIDEdit, QStringLiteral("abc"), U("XABCY  ｜品")));
  EXPECT_FALSE(Listed(P().GoodsIDEdit, QStringLiteral("abd"), U("XABCY  ｜品")));
  EXPECT_TRUE(Listed(P().GoodsIDEdit, QStringLiteral("  "), U("XABCY  ｜品")));
  EXPECT_TRUE(Listed(P().TradeNameEdit, U("ｶﾞﾑ"), U("青いガム")));
  EXPECT_TRUE(Listed(P().TradeNameEdit, U("ｶﾞﾑ"), U("あまいがむ")));
  EXPECT_FALSE(Listed(P().TradeNameEdit, U("ｶﾑ"), U("青いガム")));

  // The goods-ID list: the IDs padded to the longest, the full-width bar,
  // the name; a pick puts the trimmed ID into the box.
  SaveGoodsMaster(QStringLiteral("G1"), U("一"), 10);
  SaveGoodsMaster(QStringLiteral("G100"), U("百"), 20);
  P().StartReceiving();
  const QStringList entries = P().GoodsIDEdit->GetItems().Texts();
  EXPECT_TRUE(entries.contains(U("G1  ｜一"))) << entries.join('/').toStdString();
  EXPECT_TRUE(entries.contains(U("G100｜百")));
  QString picked = U("G1  ｜一");
  P().GoodsIDEdit->GetOnSetEditTextFromList()(P().GoodsIDEdit, picked);
  EXPECT_EQ(picked, QStringLiteral("G1"));
}

TEST_F(WarehousingInputTest, ARememberedNameIsForgottenOnlyAfterYes) {
  OpenWithPanel();
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("TradeNameEdit"), U("古い名前")));
  ASSERT_TRUE(InputHistory::Add(QStringLiteral("TradeNameEdit"), U("残す名前")));
  P().StartReceiving();
  ASSERT_TRUE(P().TradeNameEdit->GetItems().Texts().contains(U("古い名前")));
  Messages().Answer(U("項目[古い名前]を削除してもよろしいですか。"), kv::kAnswerNo);
  P().UDelMenuClick(U("古い名前"));
  EXPECT_TRUE(P().TradeNameEdit->GetItems().Texts().contains(U("古い名前")));
  Messages().Answer(U("項目[古い名前]を削除してもよろしいですか。"), kv::kAnswerYes);
  P().UDelMenuClick(U("古い名前"));
  EXPECT_FALSE(P().TradeNameEdit->GetItems().Texts().contains(U("古い名前")));
  EXPECT_TRUE(P().TradeNameEdit->GetItems().Texts().contains(U("残す名前")));
  QStringList stored;
  InputHistory::GetValues(QStringLiteral("TradeNameEdit"), stored);
  EXPECT_FALSE(stored.contains(U("古い名前")));
}

TEST_F(WarehousingInputTest, GoodsMasterTransferTakesOnlyTheEntryOfThatId) {
  OpenWithPanel();
  ProjectSettings.GMREFLECT_TRADENAME = true;
  ProjectSettings.GMREFLECT_STOCKINGFEE = true;
  SaveGoodsMaster(QStringLiteral("A?"), U("疑問"), 1);
  SaveGoodsMaster(QStringLiteral("AB"), U("普通"), 2);
  SaveGoodsMaster(QStringLiteral("A#"), U("井桁"), 3);
  SaveGoodsMaster(QStringLiteral("A1"), U("数字"), 4);
  SaveGoodsMaster(QStringLiteral("Z9"), U("NAME1"), 5);
  SaveGoodsMaster(QStringLiteral("NAME1"), U("別物"), 6);
  P().StartReceiving();
  struct Case {
    const char* id;
    bool applied;
    const char* name;
    const char* fee;
  };
  const Case cases[] = {
      {"A?", true, "疑問", "1"},  {"AB", true, "普通", "2"}, {"A#", true, "井桁", "3"},
      {"A1", true, "数字", "4"},  {"NAME1", false, "", ""},  {"nothing", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    P().TradeNameEdit->clear();
    P().StockingFeeEdit->clear();
    EXPECT_EQ(P().ApplyGoodsMaster(U(c.id)), c.applied);
    EXPECT_EQ(P().TradeNameEdit->text(), U(c.name));
    EXPECT_EQ(P().StockingFeeEdit->text(), U(c.fee));
  }
}

TEST_F(WarehousingInputTest, PictureTransferFollowsItsSetting) {
  OpenWithPanel();
  QDir().mkpath(ProjectDir() + QStringLiteral("/IMAGE"));
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::green);
  ASSERT_TRUE(image.save(ProjectDir() + QStringLiteral("/IMAGE/p.jpg"), "JPG"));
  SaveGoodsMaster(QStringLiteral("GX"), U("写真なし"), 1);
  ProjectSettings.GMREFLECT_PHOTO = false;
  ProjectSettings.GMREFLECT_PHOTO3 = false;
  P().StartReceiving();
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    ProjectSettings.GMREFLECT_PHOTO2 = on;
    ASSERT_TRUE(P().AttachMedia(1, QStringLiteral("p.jpg")));
    ASSERT_TRUE(P().ApplyGoodsMaster(QStringLiteral("GX")));
    EXPECT_EQ(P().SlotNames()[1].isEmpty(), on);
    EXPECT_EQ(P().ImageUnSetupLabels[1]->isVisibleTo(&P()), on);
  }
}

TEST_F(WarehousingInputTest, InputTargetSwitchTellsOnlyWhileAnItemIsOpen) {
  OpenWithPanel();
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    if (mode == 0) P().ResetToIdle();
    if (mode == 1) Select(QStringLiteral("A001"));
    const qsizetype shown = Messages().Shown().size();
    P().EditPopupMenuPopup(P().NoteEdit, QPoint(), true);
    const bool wasTarget = P().InputTargetMenu->isChecked();
    P().InputTargetMenuClick();
    EXPECT_EQ(FindInputTarget(QStringLiteral("WarehousingForm"), QStringLiteral("NoteEdit")).InputNG, wasTarget);
    EXPECT_EQ(P().InputTargetMenu->isChecked(), !wasTarget);
    EXPECT_EQ(Messages().Shown().size() - shown, mode == 0 ? 0 : 1);
    if (mode == 1) {
      EXPECT_TRUE(Messages().Shown().back().contains(U("入力対象の有無の設定を行いました。")));
    }
  }
  // A closed control becomes read-only at the next receiving.
  P().EditPopupMenuPopup(P().NoteEdit, QPoint(), true);
  P().InputTargetMenuClick();
  ASSERT_TRUE(FindInputTarget(QStringLiteral("WarehousingForm"), QStringLiteral("NoteEdit")).InputNG);
  P().StartReceiving();
  EXPECT_TRUE(P().NoteEdit->isReadOnly());
  EXPECT_FALSE(P().ExStr1Edit->isReadOnly());
}

TEST_F(WarehousingInputTest, UrlButtonOpensAddressesOnlyAsDocuments) {
  OpenWithPanel();
  QStringList opened;
  const kv::AddressOpener previous = kv::SetAddressOpener([&](const QString& address) {
    opened << address;
    return true;
  });
  const QString program = ProjectDir() + QStringLiteral("/run.sh");
  {
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  struct Case {
    QString text;
    bool opens;
  };
  const Case cases[] = {
      {QStringLiteral("javascript:x"), false},
      {program, false},
      {QStringLiteral("https://example.invalid/item"), true},
      {QStringLiteral("www.example.invalid"), true},
  };
  Select(QStringLiteral("A001"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    opened.clear();
    const qsizetype shown = Messages().Shown().size();
    P().URLEdit->setText(c.text);
    ASSERT_TRUE(P().URLEdit->isReadOnly());
    P().URLBtnClick();
    EXPECT_EQ(opened.size(), c.opens ? 1 : 0);
    if (c.opens) {
      EXPECT_TRUE(opened.front().startsWith(QStringLiteral("http")));
    } else {
      ASSERT_EQ(Messages().Shown().size(), shown + 1);
      EXPECT_EQ(Messages().Shown().back(), U("[%1]のオープンに失敗しました。").arg(c.text));
    }
  }
  kv::SetAddressOpener(previous);
}

TEST_F(WarehousingInputTest, DateStepsAndItemNumberButtons) {
  OpenWithPanel();
  P().StartReceiving();
  struct Case {
    const char* date;
    int days;
    const char* result;
  };
  const Case cases[] = {
      {"2024/02/28", 1, "2024/02/29"}, {"2024/03/01", -1, "2024/02/29"}, {"", 1, ""}, {"abc", 1, "abc"},
  };
  for (const Case& c : cases) {
    P().StockingDayEdit->setText(U(c.date));
    P().StepDate(P().StockingDayEdit, c.days);
    EXPECT_EQ(P().StockingDayEdit->text(), U(c.result)) << c.date;
  }
  // The steppers show beside editable dates only.
  EXPECT_TRUE(P().SalesDayUpDownBtn->isVisible());
  Select(QStringLiteral("A001"));
  EXPECT_FALSE(P().SalesDayUpDownBtn->isVisible());
  EXPECT_FALSE(P().FirstStockingDayUpDownBtn->isVisible());
  P().StartReceiving();
  P().GoodsTurnEdit->setText(QStringLiteral("A009"));
  P().NextGoodsTurnBtn->click();
  EXPECT_EQ(P().GoodsTurnEdit->text(), QStringLiteral("A010"));
  P().PrevGoodsTurnBtn->click();
  P().PrevGoodsTurnBtn->click();
  EXPECT_EQ(P().GoodsTurnEdit->text(), QStringLiteral("A008"));
  P().GoodsTurnEdit->setText(QStringLiteral("ABC"));
  P().NextGoodsTurnBtn->click();
  EXPECT_EQ(P().GoodsTurnEdit->text(), QStringLiteral("ABC"));
}


// A calendar that only notes the edit it was opened for.
class FakeCalendar : public QDialog, public kv::CalendarTargetField {
 public:
  using QDialog::QDialog;
  static inline QWidget* target = nullptr;
  void SetTargetControl(QWidget* t) override { target = t; }
  int exec() override { return kv::mrOk; }
};

TEST_F(WarehousingInputTest, HelpKeyCalendarButtonsAndTheScrollRange) {
  OpenWithPanel();
  kv::RegisterDialogFactory(QStringLiteral("TCalendarForm"),
                            [](QWidget* parent) { return std::make_unique<FakeCalendar>(parent); });
  Select(QStringLiteral("A001"));
  P().StartReceiving();
  for (TDateEdit* edit : {P().StockingDayEdit, P().FirstStockingDayEdit}) {
    FakeCalendar::target = nullptr;
    ASSERT_TRUE(edit->GetButton()->isVisibleTo(edit));
    QTest::mousePress(edit->GetButton(), Qt::LeftButton);
    QTest::mouseRelease(edit->GetButton(), Qt::LeftButton);
    EXPECT_EQ(FakeCalendar::target, edit) << edit->objectName().toStdString();
  }

  // F1 in any edit opens the program's help (here: told missing).
  PressKey(P().NoteEdit, Qt::Key_F1);
  ASSERT_EQ(Messages().Shown().size(), 1);
  EXPECT_TRUE(Messages().Shown().front().startsWith(U("ヘルプファイル["))) << Messages().Shown().front().toStdString();

  // A short dock scrolls down to 2 pixels below 初回仕入日, no further.
  Form().BottomPanel->setFloating(true);
  Form().BottomPanel->resize(Form().BottomPanel->width(), 200);
  Settle();
  const int viewHeight = P().ScrollBox->viewport()->height();
  ASSERT_LT(viewHeight, 200);
  const QWidget* page = P().ScrollBox->widget();
  const int dateBottom = P().FirstStockingDayEdit->mapTo(page, QPoint(0, P().FirstStockingDayEdit->height())).y();
  ASSERT_GT(dateBottom, viewHeight);
  EXPECT_EQ(P().ScrollBox->verticalScrollBar()->maximum() + viewHeight, dateBottom + 2);
}

}  // namespace

namespace {

// The panel's command buttons follow the main window's command state: with
// an item shown they can be clicked and start their movement; while the
// panel takes input only the commit of its own movement stays usable.
TEST_F(WarehousingFormTest, ThePanelsButtonsFollowTheMainWindowsCommandState) {
  OpenWithPanel();
  Select(QStringLiteral("A001"));
  ASSERT_EQ(P().Mode(), 1);
  for (TBitBtn2* b : {P().WarehousingManagementBtn, P().AddStockBtn, P().ChangeStockBtn})
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

  QTest::mouseClick(P().AddStockBtn, Qt::LeftButton);
  EXPECT_EQ(P().Mode(), 4);
  EXPECT_TRUE(P().AddStockBtn->isEnabled()) << "the commit of the stock add";
  EXPECT_FALSE(P().ChangeStockBtn->isEnabled());
  EXPECT_FALSE(P().WarehousingManagementBtn->isEnabled());

  QTest::mouseClick(P().CancelBtn, Qt::LeftButton);
  EXPECT_EQ(P().Mode(), 1);
  EXPECT_TRUE(P().ChangeStockBtn->isEnabled());
}

}  // namespace
