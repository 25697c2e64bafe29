// The stock-taking and take-back windows as a user drives them: what they
// show, what they refuse and what they leave in the database.
#include <QLabel>
#include <QToolButton>
#include <QTimer>

#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryMovementWrites.h"
#include "HistoryWindowTestSupport.h"
#include "InventoryFrm.h"
#include "ReturnFrm.h"
#include "SalesDataList.h"
#include "StockItemStore.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "UserPassword.h"
#include "XyxSrchItemEdit.h"

namespace {

using kvtest::HistoryWindowTest;

class StockTakingWindow : public HistoryWindowTest {
 protected:
  void Open(const QString& goodsTurn) {
    form_ = std::make_unique<TInventoryForm>();
    form_->PrepareShow(goodsTurn);
    form_->show();
  }
  // Starts the entry, types the count and the date, registers.
  void Count(const QString& quantity, const QString& date = QStringLiteral("2024/04/05")) {
    if (form_->Mode() == 1) form_->InventoryBtn()->Click();
    ASSERT_EQ(form_->Mode(), 2);
    form_->NumberRemainEdit()->setText(quantity);
    form_->StockingDayEdit()->setText(date);
    form_->InventoryBtnClick();
  }
  std::unique_ptr<TInventoryForm> form_;
};

TEST_F(StockTakingWindow, ACountBecomesTheStockFromItsRowOn) {
  Open(QStringLiteral("T001"));
  form_->InventoryBtn()->Click();
  EXPECT_EQ(form_->Mode(), 2);
  EXPECT_EQ(form_->NumberRemainEdit()->text(), QStringLiteral("7"));
  EXPECT_EQ(form_->CancelBtn()->GetCaption(), QStringLiteral("キャンセル"));
  EXPECT_FALSE(form_->InventoryCancelBtn()->isEnabled());
  EXPECT_FALSE(form_->NumberRemainEdit()->isReadOnly());

  form_->ShipmentNameEdit()->setText(QStringLiteral("  倉庫A "));
  Count(QStringLiteral("5"));
  EXPECT_EQ(asked_, QStringList{QStringLiteral("棚卸処理を実行してもよろしいですか")});
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(form_->Mode(), 1);
  EXPECT_EQ(form_->CancelBtn()->GetCaption(), QStringLiteral("閉じる"));
  EXPECT_TRUE(form_->NumberRemainEdit()->isReadOnly());
  EXPECT_EQ(HistoryCount("T001", 4), 1);
  EXPECT_EQ(Text("SELECT 入庫先 AS v FROM 入庫履歴 WHERE 品番='T001' AND 種別=4"),
            QStringLiteral("倉庫A"));
  EXPECT_EQ(Number("SELECT 入庫数 AS v FROM 入庫履歴 WHERE 品番='T001' AND 種別=4"), 5);
  EXPECT_EQ(Stock("T001"), 5);
  ASSERT_FALSE(form_->Movements().Rows.empty());
  EXPECT_EQ(form_->Movements().Rows.back().在庫数, 5);
  EXPECT_EQ(form_->NumberRemainEdit()->text(), QStringLiteral("5"));

  // A later shipment counts from the count.
  ASSERT_TRUE(kvtest::AddShipmentRow("T001", 1, "2024/04/06"));
  EXPECT_EQ(Stock("T001"), 4);
  const QStringList faults = kvtest::CheckConsistency({{"T001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(StockTakingWindow, TheCountIsCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char* quantity;
    const char* date;
    const char* message;  // empty: registered
  };
  const Case cases[] = {
      {"", "2024/04/05", "在庫数が入力されてません。"},
      {"0", "", "仕入日が入力されてません。"},
      {"0", "2024/2/30", "仕入日[2024/2/30]が不正です。"},
      {"0", "240501", ""},  // 0 is a count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity + std::string("/") + c.date);
    Open(QStringLiteral("T001"));
    shown_.clear();
    const QString before = kvtest::DumpTouchedTables();
    Count(QString::fromUtf8(c.quantity), QString::fromUtf8(c.date));
    if (*c.message) {
      EXPECT_EQ(shown_, QStringList{QString::fromUtf8(c.message)});
      EXPECT_EQ(form_->Mode(), 2);
      EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    } else {
      EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
      EXPECT_EQ(Stock("T001"), 0);
      EXPECT_EQ(Text("SELECT 日付 AS v FROM 入庫履歴 WHERE 品番='T001' AND 種別=4"),
                QStringLiteral("2024/05/01"));
    }
  }
}

TEST_F(StockTakingWindow, TheEntryShowsTheStockWithoutTrailingZeros) {
  ASSERT_TRUE(kvtest::AddReceipt("T001", 5.5, "2024/04/03"));  // 12.5
  Open(QStringLiteral("T001"));
  form_->InventoryBtn()->Click();
  EXPECT_EQ(form_->NumberRemainEdit()->text(), QStringLiteral("12.5"));
}

TEST_F(StockTakingWindow, CancellingACountRestoresTheStockAndTheLatestReceivingDate) {
  ASSERT_TRUE(kvtest::AddReceipt("T001", 0, "2024/03/20"));
  Open(QStringLiteral("T001"));
  Count(QStringLiteral("5"), QStringLiteral("2024/04/05"));
  ASSERT_EQ(Stock("T001"), 5);

  // On a receiving row the cancel is refused.
  ClickRow(*form_, 0, 0);
  EXPECT_FALSE(form_->InventoryCancelBtn()->isEnabled());
  shown_.clear();
  form_->InventoryCancelBtnClick();
  EXPECT_EQ(shown_, QStringList{QStringLiteral("棚卸取り消しを行うことは出来ません。")});
  EXPECT_EQ(HistoryCount("T001", 4), 1);

  ClickRow(*form_, 0, 4);
  EXPECT_TRUE(form_->InventoryCancelBtn()->isEnabled());
  EXPECT_EQ(form_->StockingDayEdit()->text(), QStringLiteral("2024/04/05"));
  asked_.clear();
  form_->InventoryCancelBtn()->Click();
  EXPECT_EQ(asked_, QStringList{QStringLiteral("選択されている棚卸履歴を削除してもよろしいですか")});
  EXPECT_EQ(HistoryCount("T001", 4), 0);
  EXPECT_EQ(Stock("T001"), 7);
  EXPECT_EQ(Text("SELECT 仕入日 AS v FROM 在庫データ WHERE 品番='T001'"), QStringLiteral("2024/04/01"));
  const QStringList faults = kvtest::CheckConsistency({{"T001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(StockTakingWindow, AnItemWithoutRowsDisablesTheButtonsYetF2StartsTheEntry) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("E001"), QStringLiteral("空の品")));
  Open(QStringLiteral("E001"));
  EXPECT_FALSE(form_->ShipmentGrid()->isVisibleTo(form_.get()));
  EXPECT_TRUE(form_->NoShipmentLabel()->isVisibleTo(form_.get()));
  EXPECT_EQ(form_->NoShipmentLabel()->text(), QStringLiteral("入庫は行われていません"));
  EXPECT_FALSE(form_->InventoryBtn()->isEnabled());
  EXPECT_FALSE(form_->InventoryCancelBtn()->isEnabled());
  PressKey(form_->CancelBtn(), Qt::Key_F2);
  EXPECT_EQ(form_->Mode(), 2);
  EXPECT_EQ(form_->NumberRemainEdit()->text(), QStringLiteral("0"));

  // キャンセル goes back to viewing; a grid-less item still counts.
  form_->CancelBtn()->Click();
  EXPECT_EQ(form_->Mode(), 1);
  EXPECT_TRUE(form_->isVisible());
  PressKey(form_->CancelBtn(), Qt::Key_F2);
  Count(QStringLiteral("3"));
  EXPECT_EQ(Stock("E001"), 3);
}

TEST_F(StockTakingWindow, OnlyStockTakingModeOpensTheWindow) {
  TInventoryForm form;
  FormParams::SetInt(kv::FormParamName::InventoryMode, 0);
  FormParams::SetString(kv::FormParamName::GoodsTurn, QStringLiteral("T001"));
  // Fires only if exec ran an event loop, and then ends it.
  bool shown = false;
  QTimer::singleShot(0, &form, [&] {
    shown = true;
    form.done(5);
  });
  EXPECT_EQ(form.exec(), 3);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(StockTakingWindow, KeysWalkTheInputsAndTheStepperMovesTheDate) {
  Open(QStringLiteral("T001"));
  QApplication::setActiveWindow(form_.get());
  form_->InventoryBtn()->Click();
  ASSERT_EQ(form_->focusWidget(), form_->ShipmentNameEdit());

  // Enter goes on in tab order; Up goes back unless that lies lower.
  PressKey(form_->ShipmentNameEdit(), Qt::Key_Return);
  EXPECT_EQ(form_->focusWidget(), form_->ChargePersonEdit());
  PressKey(form_->ChargePersonEdit(), Qt::Key_Return);
  EXPECT_EQ(form_->focusWidget(), form_->NumberRemainEdit());
  PressKey(form_->NumberRemainEdit(), Qt::Key_Up);
  EXPECT_EQ(form_->focusWidget(), form_->ChargePersonEdit());
  form_->ShipmentNameEdit()->setFocus();
  PressKey(form_->ShipmentNameEdit(), Qt::Key_Up);  // before it: the buttons below
  EXPECT_EQ(form_->focusWidget(), form_->ShipmentNameEdit());

  // Ctrl+Z and Ctrl+A act on the focused box.
  TDateEdit* date = form_->StockingDayEdit();
  date->setText(QStringLiteral("2024/02/28"));
  date->insert(QStringLiteral("9"));
  PressKey(date, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(date->text(), QStringLiteral("2024/02/28"));
  PressKey(date, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(date->selectedText(), QStringLiteral("2024/02/28"));

  // The stepper: one day per press, a text that is no date stays.
  ASSERT_TRUE(form_->DateUpDown()->isVisibleTo(form_.get()));
  form_->DateUpDown()->UpButton()->click();
  EXPECT_EQ(date->text(), QStringLiteral("2024/02/29"));
  form_->DateUpDown()->DownButton()->click();
  form_->DateUpDown()->DownButton()->click();
  EXPECT_EQ(date->text(), QStringLiteral("2024/02/27"));
  date->setText(QStringLiteral("2024/13"));
  form_->DateUpDown()->UpButton()->click();
  EXPECT_EQ(date->text(), QStringLiteral("2024/13"));

  // Viewing again: read-only inputs, no stepper.
  form_->CancelBtn()->Click();
  EXPECT_TRUE(form_->NumberRemainEdit()->isReadOnly());
  EXPECT_FALSE(form_->DateUpDown()->isVisibleTo(form_.get()));
}

// ---------------------------------------------------------------- take-back

class TakeBackWindow : public HistoryWindowTest {
 protected:
  void SetUp() override {
    HistoryWindowTest::SetUp();
    // "R001": received 10, shipped 4 at 原価 100 for 振込金額 600, and a
    // return of 1 to the supplier.
    ASSERT_TRUE(kvtest::AddItem(QStringLiteral("R001"), QStringLiteral("取戻の品"), 100));
    ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("R001"), 10, QStringLiteral("2024/04/01")));
    ASSERT_TRUE(AddSale(QStringLiteral("R001"), 4, 2, 100, 600));
    ASSERT_TRUE(AddSale(QStringLiteral("R001"), 1, 3, 100, kv::kUnsetDouble));
    ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE 在庫データ SET 仕入個数=10 WHERE 品番='R001'"));
  }
  static bool AddSale(const QString& goodsTurn, double quantity, int kind, double cost,
                      double transfer) {
    SalesDataList list;
    SalesDataRecord row;
    SalesDataRecordInitGoodsTurn(row, goodsTurn);
    row.出庫数 = quantity;
    row.出庫先 = QStringLiteral("東京店");
    row.担当者 = QStringLiteral("佐藤");
    row.原価 = cost;
    row.振込金額 = transfer;
    row.販売日 = QStringLiteral("2024/04/02");
    row.時刻 = kind == 2 ? QStringLiteral("100000") : QStringLiteral("110000");
    row.種別 = kind;
    row.通し番号 = NextSerialNumber();
    StockRecord item;
    StockRecordInitGoodsTurn(item, goodsTurn);
    return list.Add(row, true) && UpdateStockTotals(item, true);
  }
  void Open(const QString& goodsTurn) {
    form_ = std::make_unique<TReturnForm>();
    form_->PrepareShow(goodsTurn);
    form_->show();
  }
  void TakeBack(const QString& quantity) {
    ClickRow(*form_, 1, 2);
    form_->ReturnBtn()->Click();
    ASSERT_EQ(form_->Mode(), 11);
    form_->SalesNumberEdit()->setText(quantity);
    form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
    form_->ReturnBtnClick();
  }
  std::unique_ptr<TReturnForm> form_;
};

TEST_F(TakeBackWindow, TakingBackWritesTheRowWithItsShareAndRaisesTheCounts) {
  Open(QStringLiteral("R001"));
  ClickRow(*form_, 1, 2);
  form_->ReturnBtn()->Click();
  EXPECT_EQ(form_->ShipmentNameEdit()->text(), QStringLiteral("東京店"));
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("4"));
  EXPECT_EQ(form_->ChargePersonEdit()->text(), QStringLiteral("佐藤"));
  form_->CancelBtn()->Click();
  EXPECT_EQ(form_->Mode(), 10);

  TakeBack(QStringLiteral("2"));
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(asked_, QStringList{QStringLiteral("取戻処理を実行してもよろしいですか")});
  EXPECT_EQ(form_->Mode(), 10);
  EXPECT_EQ(HistoryCount("R001", 1), 1);
  const QString row = QStringLiteral(" AS v FROM 入庫履歴 WHERE 品番='R001' AND 種別=1");
  EXPECT_EQ(Number("SELECT 入庫数" + row), 2);
  EXPECT_EQ(Number("SELECT 原価" + row), 100);
  EXPECT_EQ(Number("SELECT 粗利" + row), -200);  // (2 × 100 − 600) × 2 / 4
  EXPECT_EQ(Stock("R001", "仕入個数"), 12);
  EXPECT_EQ(Stock("R001"), 7);  // 10 − 4 − 1 + 2

  // The cancel takes it all back.
  ClickRow(*form_, 0, 1);
  EXPECT_TRUE(form_->ReturnCancelBtn()->isEnabled());
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("2"));
  form_->ReturnCancelBtn()->Click();
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(HistoryCount("R001", 1), 0);
  EXPECT_EQ(Stock("R001", "仕入個数"), 10);
  EXPECT_EQ(Stock("R001"), 5);
  const QStringList faults = kvtest::CheckConsistency({{"R001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(TakeBackWindow, AnEmptyQuantityWritesAnEmptyRowAndLeavesTheCount) {
  Open(QStringLiteral("R001"));
  TakeBack(QString());
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(HistoryCount("R001", 1), 1);
  EXPECT_TRUE(kv::IsUnsetDouble(
      Number("SELECT 入庫数 AS v FROM 入庫履歴 WHERE 品番='R001' AND 種別=1")));
  EXPECT_EQ(Stock("R001", "仕入個数"), 10);
}

TEST_F(TakeBackWindow, TheCancelNeverLeavesTheReceivedCountBelowZero) {
  Open(QStringLiteral("R001"));
  TakeBack(QStringLiteral("2"));
  ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE 在庫データ SET 仕入個数=1 WHERE 品番='R001'"));
  ClickRow(*form_, 0, 1);
  form_->ReturnCancelBtn()->Click();
  EXPECT_EQ(Stock("R001", "仕入個数"), 0);
}

TEST_F(TakeBackWindow, TheShareFollowsTheShipment) {
  struct Case {
    double shipped, cost, transfer, quantity, share;
  };
  const double U = kv::kUnsetDouble;
  const Case cases[] = {
      {4, 100, 600, 2, -200},   // the ratio applies to an amount that already uses the quantity
      {4, 100, U, 2, 100},      // 2 × 100 × 2 / 4
      {4, U, 600, 2, -300},     // −600 × 2 / 4
      {4, 100, 600, U, U},      // no quantity, no share
      {0.005, 100, 600, 2, U},  // a shipment of next to nothing
      {U, 100, 600, 2, U},
      {-4, 100, 600, 2, 200},
  };
  for (const Case& c : cases) {
    MovementRow row;
    MovementRowInit(row);
    row.出庫数 = c.shipped;
    row.原価 = c.cost;
    row.振込金額 = c.transfer;
    EXPECT_EQ(kv::TakeBackShare(row, c.quantity), c.share)
        << c.shipped << " " << c.cost << " " << c.transfer << " " << c.quantity;
  }
}

TEST_F(TakeBackWindow, TheButtonsFollowTheRowAndOnlyAShipmentIsTakenBack) {
  ASSERT_TRUE(kvtest::AddStockTaking("R001", 9, "2024/04/03"));
  Open(QStringLiteral("R001"));
  ASSERT_TRUE(form_->ShipmentGrid()->isVisibleTo(form_.get()));
  Open(QStringLiteral("R001"));
  TakeBack(QStringLiteral("1"));
  ASSERT_EQ(HistoryCount("R001", 1), 1);
  struct Case {
    int side, kind;
    bool takeBack, cancel;
  };
  const Case cases[] = {
      {1, 2, true, false},   // 出庫
      {1, 3, false, false},  // 返品
      {0, 0, false, false},  // 入庫
      {0, 1, false, true},   // 取戻
      {0, 4, false, false},  // 棚卸
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << "/" << c.kind);
    ClickRow(*form_, c.side, c.kind);
    EXPECT_EQ(form_->ReturnBtn()->isEnabled(), c.takeBack);
    EXPECT_EQ(form_->ReturnCancelBtn()->isEnabled(), c.cancel);
  }

  // F2 runs the disabled button; registering from a 返品 row is refused.
  ClickRow(*form_, 1, 3);
  PressKey(form_->ShipmentGrid(), Qt::Key_F2);
  ASSERT_EQ(form_->Mode(), 11);
  form_->SalesDayEdit()->setText(QStringLiteral("2024/04/11"));
  const QString before = kvtest::DumpTouchedTables();
  shown_.clear();
  PressKey(form_->SalesNumberEdit(), Qt::Key_F2);
  EXPECT_EQ(shown_, QStringList{QStringLiteral("取戻処理を行うことは出来ません。")});
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_EQ(form_->Mode(), 11);

  // And the cancel of a row that is no take-back.
  form_->CancelBtn()->Click();
  ClickRow(*form_, 0, 0);
  shown_.clear();
  form_->ReturnCancelBtnClick();
  EXPECT_EQ(shown_, QStringList{QStringLiteral("取戻取り消しを行うことは出来ません。")});
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

}  // namespace
