// The stock-taking and take-back windows as a user drives them: what they
// show, what they refuse and what they leave in the database.
#include <cmath>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QTimer>

#include "../../controls/tests/GridTestUtil.h"
#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryMovementWrites.h"
#include "HistoryWindowTestSupport.h"
#include "InventoryFrm.h"
#include "NumberBoxTestSupport.h"
#include "PixelTest.h"
#include "NumberFormat.h"
#include "ReturnFrm.h"
#include "SalesDataList.h"
#include "SqlQuote.h"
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
  // The question names the item and the count it books.
  EXPECT_EQ(asked_, QStringList{QStringLiteral(
                        "棚卸処理を実行してもよろしいですか\n品番[T001] 商品名[棚卸テスト]\n仕入日[2024/04/05] 在庫数[5]")});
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
  EXPECT_EQ(asked_, QStringList{QStringLiteral("選択されている棚卸履歴を削除してもよろしいですか\n"
                                               "品番[T001] 商品名[棚卸テスト]\n仕入日[2024/04/05] 在庫数[5] 原価[100]")});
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
                      double transfer, double profit = kv::kUnsetDouble) {
    SalesDataList list;
    SalesDataRecord row;
    SalesDataRecordInitGoodsTurn(row, goodsTurn);
    row.出庫数 = quantity;
    row.出庫先 = QStringLiteral("東京店");
    row.担当者 = QStringLiteral("佐藤");
    row.原価 = cost;
    row.振込金額 = transfer;
    row.粗利 = profit;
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

TEST_F(TakeBackWindow, TakingBackWritesTheRowWithItsShareAndRaisesTheStock) {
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
  // The question names the item, the shipment the pieces come back from,
  // and the pieces and the day they come back.
  EXPECT_EQ(asked_, QStringList{QStringLiteral("取戻処理を実行してもよろしいですか\n品番[R001] 商品名[取戻の品]\n"
                                               "販売日[2024/04/02] 出庫数[4]\n取戻 仕入日[2024/04/10] 入庫数[2]")});
  EXPECT_EQ(form_->Mode(), 10);
  EXPECT_EQ(HistoryCount("R001", 1), 1);
  const QString row = QStringLiteral(" AS v FROM 入庫履歴 WHERE 品番='R001' AND 種別=1");
  EXPECT_EQ(Number("SELECT 入庫数" + row), 2);
  EXPECT_EQ(Number("SELECT 原価" + row), 100);
  // The shipment counted no 粗利, so none is given back.
  EXPECT_EQ(Text("SELECT 粗利" + row), QString());
  EXPECT_EQ(Number("SELECT 仕入" + row), 300);  // 600 × 2 / 4 paid back
  EXPECT_EQ(Stock("R001", "仕入個数"), 10);  // returned pieces are no purchase
  EXPECT_EQ(Stock("R001"), 7);  // 10 − 4 − 1 + 2

  // The cancel takes it all back.
  ClickRow(*form_, 0, 1);
  EXPECT_TRUE(form_->ReturnCancelBtn()->isEnabled());
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("2"));
  asked_.clear();
  form_->ReturnCancelBtn()->Click();
  EXPECT_EQ(asked_, QStringList{QStringLiteral("選択されている取戻履歴を削除してもよろしいですか\n"
                                               "品番[R001] 商品名[取戻の品]\n仕入日[2024/04/10] 出庫数[-2] 原価[100]")});
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(HistoryCount("R001", 1), 0);
  EXPECT_EQ(Stock("R001", "仕入個数"), 10);
  EXPECT_EQ(Stock("R001"), 5);
  const QStringList faults = kvtest::CheckConsistency({{"R001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// "２" typed as an input method in full-width mode sends it is a take-back
// of 2, not of nothing.
TEST_F(TakeBackWindow, FullWidthFiguresTypedIntoTheQuantityAreTakenBack) {
  Open(QStringLiteral("R001"));
  ClickRow(*form_, 1, 2);
  form_->ReturnBtn()->Click();
  ASSERT_EQ(form_->Mode(), 11);
  form_->SalesNumberEdit()->selectAll();
  kvtest::TypeKeys(form_->SalesNumberEdit(), QStringLiteral("２"));
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("2"));
  form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
  form_->ReturnBtnClick();
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(Number("SELECT 入庫数 AS v FROM 入庫履歴 WHERE 品番='R001' AND 種別=1"), 2);
}

// A take-back of nothing books nothing: a quantity left empty is asked
// for as the stock-taking asks for its count, and one of 0 or below (to
// the four decimals a quantity is stored with), typed or pasted, is refused
// with the window's own words. A minus stays in the box, to be refused, not
// dropped by the key filter. Nothing is asked or written.
TEST_F(TakeBackWindow, ATakeBackOfNoPiecesIsRefusedAndWritesNothing) {
  const QString empty = QStringLiteral("入庫数が入力されてません。");
  const QString noPieces = QStringLiteral("入庫数は０より大きい数値を入力してください。");
  const struct {
    const char* text;
    bool pasted;
    const QString& said;
  } cases[] = {
      {"", false, empty},           {"0", false, noPieces},   {"0.00", false, noPieces},
      {".", false, noPieces},       {"0.00001", false, noPieces}, {"-1", false, noPieces},
      {"-", false, noPieces},       {"-1", true, noPieces},   {"0", true, noPieces},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.text << "]" << (c.pasted ? " pasted" : " typed"));
    Open(QStringLiteral("R001"));
    ClickRow(*form_, 1, 2);
    form_->ReturnBtn()->Click();
    ASSERT_EQ(form_->Mode(), 11);
    TBaseEdit* box = form_->SalesNumberEdit();
    box->setFocus();
    box->clear();
    if (c.pasted) {
      QApplication::clipboard()->setText(QString::fromUtf8(c.text));
      box->paste();
    } else {
      QTest::keyClicks(box, QString::fromUtf8(c.text));
    }
    EXPECT_EQ(box->text(), QString::fromUtf8(c.text)) << "nothing dropped";
    form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
    shown_.clear();
    asked_.clear();
    const QString before = kvtest::DumpTouchedTables();
    form_->ReturnBtnClick();
    EXPECT_EQ(shown_, QStringList{c.said});
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join('\n').toStdString();
    EXPECT_EQ(form_->Mode(), 11);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  }
  EXPECT_EQ(HistoryCount("R001", 1), 0);
}

// A take-back returns pieces: a shipment booked negative (read from a file
// as "A001,-2") offers none to take back, and a quantity below 0 is refused
// with the window's own words before anything is asked or written, by the
// window and by the write itself.
TEST_F(TakeBackWindow, NoPiecesBelowZeroAreTakenBackNorOfferedFromANegativeShipment) {
  const QString item = QStringLiteral("N001");
  ASSERT_TRUE(kvtest::AddItem(item, QStringLiteral("負の品"), 100));
  ASSERT_TRUE(kvtest::AddReceipt(item, 10, QStringLiteral("2024/04/01")));
  ASSERT_TRUE(AddSale(item, -2, 2, 100, kv::kUnsetDouble));
  const QString refused = QStringLiteral("入庫数は０より大きい数値を入力してください。");
  for (const char* quantity : {"", "-2", "-0.5"}) {
    SCOPED_TRACE(quantity);
    Open(item);
    ClickRow(*form_, 1, 2);
    form_->ReturnBtn()->Click();
    ASSERT_EQ(form_->Mode(), 11);
    EXPECT_EQ(form_->SalesNumberEdit()->text(), QString()) << "nothing to take back is offered";
    if (!*quantity) continue;
    shown_.clear();
    asked_.clear();
    const QString before = kvtest::DumpTouchedTables();
    form_->SalesNumberEdit()->setText(QString::fromUtf8(quantity));
    form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
    form_->ReturnBtnClick();
    EXPECT_EQ(shown_, QStringList{refused});
    EXPECT_TRUE(asked_.isEmpty()) << asked_.join('\n').toStdString();
    EXPECT_EQ(form_->Mode(), 11);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  }
  // Of a real shipment too.
  Open(QStringLiteral("R001"));
  shown_.clear();
  TakeBack(QStringLiteral("-1"));
  EXPECT_EQ(shown_, QStringList{refused});
  EXPECT_EQ(HistoryCount(QStringLiteral("R001"), 1), 0);

  // The write refuses it whoever calls it.
  kv::HistoryEntry entry;
  entry.quantity = -2;
  entry.date = QStringLiteral("2024/04/10");
  kv::TakeBackRefusal why;
  Open(item);
  EXPECT_EQ(kv::RegisterTakeBack(item, RowId(*form_, 1, 2), entry, &why), kv::HistoryWrite::HistoryFailed);
  EXPECT_EQ(why.reason, kv::TakeBackRefusal::Reason::NoPieces);
  EXPECT_EQ(HistoryCount(item, 1), 0);
  EXPECT_EQ(Stock(item), 12);
}

// Another running copy cancels or lowers the shipment while this window
// holds it for a take-back: found before the question, or, when it
// happens while the question is open, by the write reading the shipment
// again under the write lock. Either way nothing is written and the
// window says why.
TEST_F(TakeBackWindow, AShipmentAnotherCopyCancelledOrLoweredIsNotTakenBack) {
  const QString gone = QStringLiteral("選択された出庫は他のMorvaneによって取り消されました。\n取戻処理を中止します。");
  const QString less = QStringLiteral("この出庫の取戻可能数[1]より入庫数[2]が大きいです。\n入庫数は取戻可能数以下に設定してください。");
  struct Case {
    const char* what;
    const char* other;  // run by the other copy
    bool whileAsking;
    const QString& shown;
    bool asked;
    int mode;  // after the refusal
  };
  const Case cases[] = {
      {"cancelled before the question", "DELETE FROM 販売データ WHERE 品番='R001'", false, gone, false, 10},
      {"cancelled while the question is open", "DELETE FROM 販売データ WHERE 品番='R001'", true, gone, true, 10},
      {"lowered to 1 before the question", "UPDATE 販売データ SET 出庫数=1 WHERE 品番='R001'", false, less, false, 11},
      {"lowered to 1 while the question is open", "UPDATE 販売データ SET 出庫数=1 WHERE 品番='R001'", true, less, true,
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(kv::TheDatabase().ExecuteAccepted("DELETE FROM 販売データ WHERE 品番='R001'"));
    ASSERT_TRUE(AddSale(QStringLiteral("R001"), 4, 2, 100, 600));
    Open(QStringLiteral("R001"));
    ClickRow(*form_, 1, 2);
    form_->ReturnBtn()->Click();
    ASSERT_EQ(form_->Mode(), 11);
    form_->SalesNumberEdit()->setText(QStringLiteral("2"));
    form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
    kvtest::SecondConnection other(DbPath());
    const std::string sql = c.other;
    // What the project holds after the other copy's change.
    QString before;
    if (c.whileAsking) {
      onQuestion_ = [&] {
        ASSERT_EQ(other.Exec(sql), 0);
        before = kvtest::DumpTouchedTables();
      };
    } else {
      ASSERT_EQ(other.Exec(sql), 0);
      before = kvtest::DumpTouchedTables();
    }
    shown_.clear();
    asked_.clear();
    form_->ReturnBtnClick();
    onQuestion_ = nullptr;
    EXPECT_EQ(shown_, QStringList{c.shown});
    EXPECT_EQ(!asked_.isEmpty(), c.asked);
    EXPECT_EQ(form_->Mode(), c.mode);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before) << "nothing written";
    EXPECT_EQ(HistoryCount("R001", 1), 0);
  }
}

// Taking back 1,000 of 280,000 pieces at 原価 15,579.5 (出庫金額
// 4,362,260,000) reverses 1,000 / 280,000 of the shipment's profit: its
// shares, 20,000,000 paid back and 15,579,500 of 出庫金額, make −4,420,500;
// and the history, its totals row and the stock list say the same.
TEST_F(TakeBackWindow, APartialTakeBackReversesItsShareOfTheProfitEverywhere) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("R002"), QStringLiteral("大口の品"), 15579.5));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("R002"), 300000, QStringLiteral("2024/04/01")));
  ASSERT_TRUE(AddSale(QStringLiteral("R002"), 280000, 2, 15579.5, 5600000000.0, 1237740000.0));
  Open(QStringLiteral("R002"));
  ClickRow(*form_, 1, 2);
  form_->ReturnBtn()->Click();
  form_->SalesNumberEdit()->setText(QStringLiteral("1,000"));
  form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
  form_->ReturnBtnClick();
  ASSERT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();

  const double share = Number("SELECT 粗利 AS v FROM 入庫履歴 WHERE 品番='R002' AND 種別=1");
  EXPECT_EQ(share, -4420500);  // −1,237,740,000 × 1,000 / 280,000
  const double profit = 1237740000.0 - 4420500;
  EXPECT_EQ(Stock("R002", "粗利"), profit);
  const StockRecord* listed = GlobalStockList.FindItem(QStringLiteral("R002"));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->粗利, profit);
  // The history's totals row adds the shipment's profit and the share.
  int profitColumn = -1;
  for (std::size_t c = 0; c < form_->Movements().Columns.size(); ++c)
    if (!form_->Movements().Columns[c].key.isEmpty() && form_->Movements().Columns[c].id == 18)
      profitColumn = static_cast<int>(c);
  ASSERT_GT(profitColumn, 0);
  EXPECT_EQ(form_->ShipmentGrid()->GetStr(1, profitColumn), QStringLiteral("1,233,319,500"));
  const QStringList faults = kvtest::CheckConsistency({{"R002"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// The cancel of a take-back takes nothing off 仕入個数 (its pieces were
// never purchased): the stored 仕入個数, whatever it held, becomes the
// receipts' as the list shows them.
TEST_F(TakeBackWindow, TheCancelLeavesTheReceivedCountAsTheReceiptsGiveIt) {
  Open(QStringLiteral("R001"));
  TakeBack(QStringLiteral("2"));
  ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE 在庫データ SET 仕入個数=1 WHERE 品番='R001'"));
  ClickRow(*form_, 0, 1);
  form_->ReturnCancelBtn()->Click();
  EXPECT_EQ(Stock("R001", "仕入個数"), 10);
  EXPECT_EQ(Stock("R001"), 5);  // 10 − 4 − 1
}

// The keys and the wheel move the row as a click does: the inputs and the
// buttons follow it, and 取戻取消 cancels the take-back they show.
TEST_F(TakeBackWindow, TheInputsFollowTheRowTheKeysAndTheWheelMoveTo) {
  Open(QStringLiteral("R001"));
  TakeBack(QStringLiteral("1"));
  TakeBack(QStringLiteral("2"));
  ASSERT_EQ(HistoryCount("R001", 1), 2);
  XyxGrid* grid = form_->ShipmentGrid();
  // The rows of the grid by their movement: the receipt, the shipment, the
  // return and the two take-backs, in the grid's order.
  std::vector<MovementRow> rows;
  for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
    MovementRow row;
    ASSERT_TRUE(form_->Movements().GetRowAt(r, row));
    rows.push_back(row);
  }
  ASSERT_EQ(rows.size(), 5u);
  grid->setFocus();
  grid->SetRow(grid->FixedRows());
  const auto expectShown = [&](const MovementRow& row) {
    const bool takeBack = row.Side == 0 && row.種別 == 1;
    EXPECT_EQ(form_->ReturnCancelBtn()->isEnabled(), takeBack);
    EXPECT_EQ(form_->ReturnBtn()->isEnabled(), row.Side == 1 && row.種別 == 2);
    EXPECT_EQ(form_->SalesNumberEdit()->text(),
              row.Side == 0 ? FormatNumber(row.入庫数, 2, 1, true).toQString() : QString());
  };
  const struct {
    const char* how;
    std::function<void()> move;
  } moves[] = {
      {"Down", [&] { PressKey(grid, Qt::Key_Down); }},
      {"wheel down", [&] { gridtest::Wheel(grid->viewport(), -120); }},
      {"End", [&] { PressKey(grid, Qt::Key_End); }},
      {"wheel up", [&] { gridtest::Wheel(grid->viewport(), 120); }},
      {"Up", [&] { PressKey(grid, Qt::Key_Up); }},
      {"Page Down", [&] { PressKey(grid, Qt::Key_PageDown); }},
  };
  for (const auto& m : moves) {
    SCOPED_TRACE(m.how);
    m.move();
    expectShown(rows[std::size_t(grid->Row() - grid->FixedRows())]);
  }
  // On the last take-back, 取戻取消 cancels that one.
  const MovementRow& last = rows.back();
  ASSERT_EQ(last.種別, 1);
  ASSERT_EQ(grid->Row(), grid->RowCount() - 1);
  form_->ReturnCancelBtn()->Click();
  EXPECT_EQ(HistoryCount("R001", 1), 1);
  EXPECT_EQ(Number(QStringLiteral("SELECT COUNT(*) AS v FROM 入庫履歴 WHERE ID='%1'").arg(last.ID)), 0);
}

// A wheel notch over the grid while the take-back holds a typed 入庫数 asks
// before it drops it; いいえ keeps the shipment and the 2 typed over its 4,
// which the take-back then writes.
TEST_F(TakeBackWindow, AWheelNotchDuringTheEntryAsksBeforeItDropsWhatWasTyped) {
  Open(QStringLiteral("R001"));
  ClickRow(*form_, 1, 2);
  form_->ReturnBtn()->Click();
  ASSERT_EQ(form_->Mode(), 11);
  ASSERT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("4"));
  form_->SalesNumberEdit()->setFocus();
  form_->SalesNumberEdit()->selectAll();
  QTest::keyClicks(form_->SalesNumberEdit(), QStringLiteral("2"));
  XyxGrid* grid = form_->ShipmentGrid();
  const int row = grid->Row();
  answer_ = kv::kAnswerNo;
  asked_.clear();
  gridtest::Wheel(grid->viewport(), row + 1 < grid->RowCount() ? -120 : 120);
  EXPECT_EQ(asked_, QStringList{QStringLiteral("入力した内容は登録されていません。\n入力を中止してもよろしいですか")});
  EXPECT_EQ(form_->Mode(), 11);
  EXPECT_EQ(grid->Row(), row);
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("2"));

  answer_ = kv::kAnswerYes;
  form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
  form_->ReturnBtnClick();
  EXPECT_EQ(HistoryCount("R001", 1), 1);
  EXPECT_EQ(Number(QStringLiteral("SELECT 入庫数 AS v FROM 入庫履歴 WHERE 品番='R001' AND 種別=1")), 2);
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
  // A button that cannot act is drawn in its disabled colour.
  const auto drawnDisabled = [](TBitBtn2* button) {
    const QImage face = kv::test::Render(*button).copy(button->rect().adjusted(2, 2, -2, -2));
    return !kv::test::InkBoundsOf(face, kv::toQColor(button->GetDisableFontColor())).isNull();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << "/" << c.kind);
    ClickRow(*form_, c.side, c.kind);
    EXPECT_EQ(form_->ReturnBtn()->isEnabled(), c.takeBack);
    EXPECT_EQ(form_->ReturnCancelBtn()->isEnabled(), c.cancel);
    EXPECT_EQ(drawnDisabled(form_->ReturnBtn()), !c.takeBack);
    EXPECT_EQ(drawnDisabled(form_->ReturnCancelBtn()), !c.cancel);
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

// A shipment an older or copied file stored without an ID ('' or NULL), or
// under an ID another item's shipment holds too, is taken back as asked:
// one without an ID takes one, the take-back is tied to it with its shares,
// the shipment stays chosen, and the other item's rows stay as they were.
// One that no key names alone among its item's rows (its serial number
// held twice) or whose ID another shipment of the item holds is refused
// before any question, named by its item, serial number and date; nothing
// is written.
TEST_F(TakeBackWindow, AShipmentWithoutAnIdOrUnderAnotherItemsIdIsTakenBackOrRefusedNamed) {
  const struct {
    const char* what;
    const char* id;       // the chosen shipment's ID as SQL
    const char* otherId;  // the other item's shipment's
    const char* twinId;   // a second shipment of the item on 2024/04/03; null for none
    bool twinSameSerial;
    bool taken;
  } cases[] = {
      {"ID ''", "''", "''", nullptr, false, true},
      {"ID NULL", "NULL", "NULL", nullptr, false, true},
      {"ID another item's shipment holds", "'{0D0D0D0D-0000-4000-8000-000000000001}'",
       "'{0D0D0D0D-0000-4000-8000-000000000001}'", nullptr, false, true},
      {"ID '' under a serial number the item holds twice", "''", "''", "''", true, false},
      {"ID another shipment of the item holds", "'{0D0D0D0D-0000-4000-8000-000000000002}'", "''",
       "'{0D0D0D0D-0000-4000-8000-000000000002}'", false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString item = QStringLiteral("K%1").arg(++n), other = QStringLiteral("L%1").arg(n);
    const std::int32_t serial = NextSerialNumber();
    const auto ship = [](const QString& goodsTurn, const char* id, std::int32_t number, const char* date) {
      StockRecord record;
      StockRecordInitGoodsTurn(record, goodsTurn);
      return kv::TheDatabase().Execute(
                 QStringLiteral("INSERT INTO 販売データ (品番,ID,通し番号,種別,出庫数,振込金額,粗利,出庫先,販売日,時刻) "
                                "VALUES (") +
                 kv::SqlQuote(goodsTurn) + u',' + QString::fromUtf8(id) + u',' + QString::number(number) +
                 QStringLiteral(",2,4,600,200,'東京店',") + kv::SqlQuote(QString::fromUtf8(date)) +
                 QStringLiteral(",'100000')")) &&
             UpdateStockTotals(record, true);
    };
    for (const QString& goodsTurn : {item, other}) {
      ASSERT_TRUE(kvtest::AddItem(goodsTurn, QStringLiteral("古い履歴の品"), 100));
      ASSERT_TRUE(kvtest::AddReceipt(goodsTurn, 10, QStringLiteral("2024/04/01")));
    }
    ASSERT_TRUE(ship(item, c.id, serial, "2024/04/02"));
    if (c.twinId) {
      ASSERT_TRUE(ship(item, c.twinId, c.twinSameSerial ? serial : NextSerialNumber(), "2024/04/03"));
    }
    ASSERT_TRUE(ship(other, c.otherId, NextSerialNumber(), "2024/04/02"));
    const QString otherRows = kvtest::Rows(QStringLiteral("SELECT rowid,* FROM 販売データ WHERE 品番=") +
                                           kv::SqlQuote(other)).join(u'|') +
                              kvtest::Rows(QStringLiteral("SELECT rowid,* FROM 入庫履歴 WHERE 品番=") +
                                           kv::SqlQuote(other)).join(u'|');
    const QString shipmentRow =
        QStringLiteral(" FROM 販売データ WHERE 品番=") + kv::SqlQuote(item) + QStringLiteral(" AND 販売日='2024/04/02'");

    Open(item);
    const auto chosen = [&](const MovementRow& row) { return row.Side == 1 && row.日付 == QStringLiteral("2024/04/02"); };
    const ShipmentDispList& list = form_->Movements();
    XyxGrid* grid = form_->ShipmentGrid();
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
      MovementRow row;
      if (list.GetRowAt(r, row) && chosen(row)) grid->SetRow(r);
    }
    MovementRow row;
    ASSERT_TRUE(form_->CurrentRow(row) && chosen(row));
    shown_.clear();
    asked_.clear();
    const QString before = kvtest::DumpTouchedTables();
    form_->ReturnBtn()->Click();
    if (!c.taken) {
      EXPECT_EQ(shown_, QStringList{QStringLiteral("選択された履歴は他の履歴と区別できないため、処理を行うことは出来ません。\n品番[") +
                                    item + QStringLiteral("] 通し番号[") + QString::number(serial) +
                                    QStringLiteral("] 販売日[2024/04/02]")});
      EXPECT_TRUE(asked_.isEmpty()) << asked_.join('\n').toStdString();
      EXPECT_EQ(form_->Mode(), 10);
      EXPECT_EQ(kvtest::DumpTouchedTables(), before);
      continue;
    }
    ASSERT_EQ(form_->Mode(), 11);
    form_->SalesNumberEdit()->setText(QStringLiteral("1"));
    form_->SalesDayEdit()->setText(QStringLiteral("2024/04/10"));
    form_->ReturnBtnClick();
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
    EXPECT_EQ(asked_.size(), 1);
    EXPECT_EQ(form_->Mode(), 10);
    const QString shipmentId = Text(QStringLiteral("SELECT ID AS v") + shipmentRow);
    EXPECT_FALSE(shipmentId.isEmpty()) << "the shipment is tied to by an ID";
    const QStringList takeBack =
        kvtest::Rows(QStringLiteral("SELECT ID,通し番号,入庫数,仕入 FROM 入庫履歴 WHERE 種別=1 AND 品番=") + kv::SqlQuote(item));
    ASSERT_EQ(takeBack.size(), 1);
    const QStringList cells = takeBack.front().split(u'\t');
    EXPECT_TRUE(kv::TakenBackFrom(cells.value(0), cells.value(1).toInt(), shipmentId)) << takeBack.front().toStdString();
    EXPECT_EQ(cells.value(2), QStringLiteral("1"));
    EXPECT_EQ(cells.value(3), QStringLiteral("150"));  // 600 × 1 / 4 paid back
    EXPECT_TRUE(form_->CurrentRow(row) && chosen(row)) << "the shipment stays chosen";
    EXPECT_EQ(kvtest::Rows(QStringLiteral("SELECT rowid,* FROM 販売データ WHERE 品番=") + kv::SqlQuote(other)).join(u'|') +
                  kvtest::Rows(QStringLiteral("SELECT rowid,* FROM 入庫履歴 WHERE 品番=") + kv::SqlQuote(other)).join(u'|'),
              otherRows);
    const QStringList faults = kvtest::CheckConsistency({{item, other}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
  }
}

}  // namespace
