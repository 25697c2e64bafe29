// The road of one scan through the real windows: the main window's barcode
// box, the receiving panel docked below the grid and the shipping window,
// on a real project. Keys are sent as a reader sends them; the box's
// re-focus timer runs on a clock the test moves.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

#include "BitBtn2.h"
#include "DeliveryFrm.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "InventoryFrm.h"
#include "MainRegistration.h"
#include "ModalResult.h"
#include "Kvsetsdef.h"
#include "MainWindowTestSupport.h"
#include "ModalTestSupport.h"
#include "ReturnFrm.h"
#include "SpeedButtonBase.h"
#include "StockGridBinding.h"
#include "TBaseEdit.h"
#include "WarehousingFrm.h"
#include "XyxSrchItemEdit.h"

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

class BarcodeRoadTest : public kvtest::MainWindowTest {
 protected:
  // The window with the real panel, the given scan settings and the
  // shipping window; made the active window as a user's would be.
  void OpenFor(int mode, bool continuous) {
    ASSERT_NO_FATAL_FAILURE(Open([&] {
      ProjectSettings.MODE_BARMODE = mode;
      ProjectSettings.MODE_BARSRCHKEY = 0;
      ProjectSettings.MODE_CONTINUOUSCAPTURE = continuous;
    }));
    panel_ = new TWarehousingForm;
    Form().SetReceivingPanelWidget(panel_);
    Form().ShowBottomPanel(true);
    delivery_ = std::make_unique<TDeliveryForm>();
    Form().SetBarcodeClock([this] { return now_; });
    QApplication::setActiveWindow(&Form());
    Settle();
    ASSERT_TRUE(Form().isActiveWindow());
  }

  void TearDown() override {
    delivery_.reset();
    MainWindowTest::TearDown();
  }

  // A reader's code and Enter, typed into the box.
  void Scan(const QString& code) {
    Form().BarCodeEdit->setFocus();
    Form().BarCodeEdit->selectAll();
    QTest::keyClicks(Form().BarCodeEdit, code);
    QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
  }

  // The item number and display text of every data row, top to bottom.
  QStringList GridRows(int column) {
    QStringList rows;
    for (int r = Grid().FixedRows(); r < Grid().RowCount(); ++r)
      rows << Grid().Cells(0, r) + u'=' + Grid().GetDispStr(r, column);
    return rows;
  }
  int StockColumn() {
    const auto& defs = GlobalStockList.ColumnDefs();
    for (std::size_t c = 0; c < defs.size(); ++c)
      if (defs[c].key == U("在庫数")) return static_cast<int>(c);
    return -1;
  }
  QStringList SalesOf(const char* goodsTurn) {
    return kvtest::Rows(U("SELECT 種別, 出庫数 FROM 販売データ WHERE 品番='%1' ORDER BY 通し番号").arg(U(goodsTurn)));
  }

  // Answers the shipping window's continuous capture as its timer would.
  void CommitContinuousShipment() {
    kvtest::WhenModal([this] { return delivery_.get(); },
                      [this] {
                        delivery_->DeliveryTimer->stop();
                        delivery_->DeliveryTimerTimer();
                      });
  }

  TWarehousingForm* panel_ = nullptr;
  std::unique_ptr<TDeliveryForm> delivery_;
  qint64 now_ = 100000;
};

TEST_F(BarcodeRoadTest, AContinuousShipmentWritesOneSaleAndRewritesOnlyTheItemsOwnRow) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(3, true));
  const int column = StockColumn();
  ASSERT_GT(column, 0);
  const QStringList before = GridRows(column);
  ASSERT_TRUE(before.contains(QStringLiteral("B001=6")));
  // Another running copy deletes the first row's item meanwhile: the search
  // the shipping window runs afterwards moves every later row up by one.
  ASSERT_EQ(Grid().Cells(0, Grid().FixedRows()), QStringLiteral("A001"));
  kvtest::SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("DELETE FROM 在庫データ WHERE 品番='A001'"), 0);

  CommitContinuousShipment();
  Scan(QStringLiteral("b001"));
  EXPECT_EQ(Messages().Shown(), QStringList{});
  EXPECT_EQ(SalesOf("B001"), QStringList{QStringLiteral("2\t1")});
  QStringList expected = before.mid(1);
  expected.replaceInStrings(QStringLiteral("B001=6"), QStringLiteral("B001=5"));
  EXPECT_EQ(GridRows(column), expected);
  EXPECT_EQ(Form().BarCodeEdit->text(), QStringLiteral("B001"));

  // While the panel holds input of its own, a scan is refused and writes
  // nothing; the code stays selected.
  struct Case {
    const char* name;
    std::function<void()> start;
    const char* text;
  };
  const Case cases[] = {
      {"receiving", [this] { panel_->StartReceiving(); }, "入庫中です。"},
      {"stock change", [this] { panel_->StartChangingStock(QStringLiteral("A001")); }, "在庫変更中です。"},
      {"stock add", [this] { panel_->StartStockAdd(QStringLiteral("A001"), false); }, "在庫追加中です。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start();
    const qsizetype shown = Messages().Shown().size();
    QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
    EXPECT_EQ(Messages().Shown().mid(shown), QStringList{U(c.text)});
    EXPECT_EQ(SalesOf("B001").size(), 1);
    EXPECT_EQ(Form().BarCodeEdit->selectedText(), QStringLiteral("B001"));
    panel_->CancelBtnClick();
  }
}

// Whatever window a scan opens is cancelled as a user would, for as long as
// the object lives.
class CancelEveryWindow {
 public:
  CancelEveryWindow() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      cancelled_ << QString::fromLatin1(dialog->metaObject()->className());
      dialog->reject();
    });
    timer_.start();
  }
  // The class names of the windows cancelled since the last call.
  QStringList Take() { return std::exchange(cancelled_, {}); }

 private:
  QTimer timer_;
  QStringList cancelled_;
};

TEST_F(BarcodeRoadTest, AfterEveryMovementModeThePanelShowsTheScannedItemTheGridSelects) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(3, false));
  struct Case {
    const char* name;
    kv::SpeedButton* TMainForm::* mode;
    const char* window;
  };
  const Case cases[] = {
      {"shipping", &TMainForm::BarShipmentBtn, "TDeliveryForm"},
      {"stock-taking", &TMainForm::BarInventoryBtn, "TInventoryForm"},
      {"take-back", &TMainForm::BarShipmentReturnBtn, "TReturnForm"},
      {"return", &TMainForm::BarWareHousingReturnBtn, "TDeliveryForm"},
  };
  // The stock-taking and take-back windows as the program opens them.
  const bool hadFactories = kv::HasDialogFactory(QStringLiteral("TInventoryForm"));
  kv::RegisterDialogFactory(QStringLiteral("TInventoryForm"),
                            [](QWidget* parent) { return std::make_unique<TInventoryForm>(parent); });
  kv::RegisterDialogFactory(QStringLiteral("TReturnForm"),
                            [](QWidget* parent) { return std::make_unique<TReturnForm>(parent); });
  CancelEveryWindow cancel;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!(Form().*c.mode)->GetDown()) (Form().*c.mode)->Click();
    ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("P001")), 0);
    ASSERT_EQ(panel_->GoodsTurnEdit->text(), QStringLiteral("P001"));
    Scan(QStringLiteral("A001"));
    EXPECT_EQ(cancel.Take(), QStringList{QString::fromLatin1(c.window)});
    StockRecord selected;
    ASSERT_TRUE(GlobalStockGrid.GetRecordAtRow(Grid().Row(), selected));
    EXPECT_EQ(selected.品番, QStringLiteral("A001"));
    EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
    EXPECT_EQ(panel_->GoodsTurnEdit->text(), QStringLiteral("A001"));
    EXPECT_EQ(panel_->ShownGoodsTurn(), QStringLiteral("A001"));
  }
  kv::WithdrawDialogFactory(QStringLiteral("TInventoryForm"));
  kv::WithdrawDialogFactory(QStringLiteral("TReturnForm"));
  if (hadFactories) kv::RegisterMainLibrary();
}

TEST_F(BarcodeRoadTest, CommandsAreRefusedWhileThePanelReceivesOrChangesStock) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(3, false));
  ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("A001")), 0);
  struct Case {
    const char* name;
    void (TMainForm::*command)();
    const char* receiving;
    const char* changing;
  };
  const Case cases[] = {
      {"receiving reference", &TMainForm::WarehousingRefCommand, "入庫中は入庫参照は行えません。",
       "在庫変更中は入庫参照は行えません。"},
      {"shipment reference", &TMainForm::ShipmentRefCommand, "入庫中は出庫参照は行えません。",
       "在庫変更中は出庫参照は行えません。"},
      {"shipping", &TMainForm::ShipmentCommand, "入庫中は出庫は行えません。", "在庫変更中は出庫は行えません。"},
  };
  const QStringList sales = kvtest::Rows(U("SELECT * FROM 販売データ ORDER BY ID"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->StartReceiving();
    const qsizetype shown = Messages().Shown().size();
    (Form().*c.command)();
    panel_->CancelBtnClick();
    ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("A001")), 0);
    ASSERT_TRUE(panel_->StartChangingStock(QStringLiteral("A001")));
    (Form().*c.command)();
    panel_->CancelBtnClick();
    EXPECT_EQ(Messages().Shown().mid(shown), (QStringList{U(c.receiving), U(c.changing)}));
  }
  EXPECT_EQ(kvtest::Rows(U("SELECT * FROM 販売データ ORDER BY ID")), sales);
}

TEST_F(BarcodeRoadTest, AnUnknownCodeOpensANewReceivingWithTheCodeAsItStands) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(0, true));
  Scan(QStringLiteral("K0001"));
  EXPECT_EQ(panel_->Mode(), kv::kPanelReceiving);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), QStringLiteral("K0001"));
  // The box is read-only while the panel takes input.
  EXPECT_TRUE(Form().BarCodeEdit->isReadOnly());
  panel_->CancelBtnClick();
  EXPECT_FALSE(Form().BarCodeEdit->isReadOnly());

  // A code that reads as SQL is an item number like any other.
  const QStringList before = kvtest::Rows(U("SELECT * FROM 在庫データ ORDER BY 品番"));
  Form().BarCodeEdit->setText(QStringLiteral("X' OR '1'='1"));
  QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
  EXPECT_EQ(panel_->Mode(), kv::kPanelReceiving);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), QStringLiteral("X' OR '1'='1"));
  EXPECT_EQ(Messages().Shown(), QStringList{});
  panel_->CancelBtnClick();
  EXPECT_EQ(kvtest::Rows(U("SELECT * FROM 在庫データ ORDER BY 品番")), before);

  // By goods ID the code goes into the goods-ID field.
  Form().BarGoodsIDBtn->Click();
  Scan(QStringLiteral("G77"));
  EXPECT_EQ(panel_->Mode(), kv::kPanelReceiving);
  EXPECT_EQ(panel_->GoodsIDEdit->text(), QStringLiteral("G77"));
  panel_->CancelBtnClick();
}

TEST_F(BarcodeRoadTest, KeysTypedOnTheGridLandInTheBoxWhichTakesTheFocusThreeSecondsLater) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(0, false));
  ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("A001")), 0);
  Form().ShowCurrentStock();
  ASSERT_EQ(panel_->Mode(), kv::kPanelReference);
  Grid().setFocus();
  ASSERT_EQ(QApplication::focusWidget(), &Grid());

  // A reader typing while the grid has the focus; the grid keeps it and
  // the reader's Enter on the grid starts nothing.
  QTest::keyClicks(&Grid(), QStringLiteral("b001"));
  EXPECT_EQ(Form().BarCodeEdit->text(), QStringLiteral("B001"));
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(Messages().Shown(), QStringList{});

  // Characters outside the reader's range, and keys with Ctrl, stay with
  // the grid.
  QTest::keyClick(&Grid(), Qt::Key_Space);
  QTest::keyClick(&Grid(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Form().BarCodeEdit->text(), QStringLiteral("B001"));

  // Three seconds after the last change the box takes the focus back with
  // its code selected; not before.
  now_ += 3000;
  Form().BarEditTimerTimer();
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
  now_ += 1;
  Form().BarEditTimerTimer();
  EXPECT_EQ(QApplication::focusWidget(), Form().BarCodeEdit);
  EXPECT_EQ(Form().BarCodeEdit->selectedText(), QStringLiteral("B001"));

  // Enter now hands the item to the panel.
  QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
  EXPECT_EQ(panel_->Mode(), kv::kPanelStockAdd);
  EXPECT_EQ(panel_->ShownGoodsTurn(), QStringLiteral("B001"));
  panel_->CancelBtnClick();

  // Leaving the box empties it; the timer then leaves the focus alone.
  Grid().setFocus();
  EXPECT_EQ(Form().BarCodeEdit->text(), QString());
  now_ += 10000;
  Form().BarEditTimerTimer();
  EXPECT_EQ(QApplication::focusWidget(), &Grid());
}

TEST_F(BarcodeRoadTest, AnEnterArrivingWhileAScanIsHandledStartsNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(3, false));
  int handed = 0;
  Form().MovementTargets().ship = [&](const QString&, bool) {
    ++handed;
    // The reader's next code and Enter while the first is still with the
    // shipping window.
    Form().BarCodeEdit->setText(QStringLiteral("B001"));
    QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
    return false;
  };
  Scan(QStringLiteral("A001"));
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(Form().BarCodeEdit->selectedText(), QStringLiteral("B001"));
  EXPECT_FALSE(Form().HandlingBarcode());
  // The next Enter is handled again.
  QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
  EXPECT_EQ(handed, 2);
}

TEST_F(BarcodeRoadTest, ANewItemIsReceivedThenEachScanAddsOneAtOnceWithTheCodeKeptSelected) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(0, true));
  const auto receipts = [] { return kvtest::Rows(U("SELECT 入庫数 FROM 入庫履歴 WHERE 品番='K0001'")); };
  const auto stored = [] { return kvtest::Rows(U("SELECT 在庫数 FROM 在庫データ WHERE 品番='K0001'")); };
  Scan(QStringLiteral("K0001"));
  ASSERT_EQ(panel_->Mode(), kv::kPanelReceiving);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), QStringLiteral("K0001"));
  panel_->TradeNameEdit->setText(U("新しい皿"));
  Messages().Answer(U("品番[K0001] 商品名[新しい皿]を入庫してもよろしいですか"), kv::kAnswerYes);
  Form().WarehousingBtn->Click();
  ASSERT_EQ(receipts(), QStringList{QStringLiteral("1")});
  EXPECT_EQ(stored(), QStringList{QStringLiteral("1")});

  // Known now: the scan is a stock add of one, committed without a question.
  const qsizetype shown = Messages().Shown().size();
  Scan(QStringLiteral("K0001"));
  EXPECT_EQ(Messages().Shown().mid(shown), QStringList{});
  EXPECT_EQ(receipts(), (QStringList{QStringLiteral("1"), QStringLiteral("1")}));
  EXPECT_EQ(stored(), QStringList{QStringLiteral("2")});
  const int row = Form().ItemRow(QStringLiteral("K0001"));
  ASSERT_GE(row, 0);
  EXPECT_EQ(Grid().GetDispStr(row, StockColumn()), QStringLiteral("2"));
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(QApplication::focusWidget(), Form().BarCodeEdit);
  EXPECT_EQ(Form().BarCodeEdit->selectedText(), QStringLiteral("K0001"));
  const QStringList faults = kvtest::CheckConsistency({{QStringLiteral("K0001")}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(BarcodeRoadTest, TheReceivingCommandsOpenThePanelInTheirMode) {
  ASSERT_NO_FATAL_FAILURE(OpenFor(3, false));
  struct Case {
    const char* name;
    std::function<void()> run;
    int mode;
  };
  const Case cases[] = {
      {"入庫", [this] { Form().WarehousingBtn->Click(); }, kv::kPanelReceiving},
      {"入庫 (F3)", [this] { Form().WarehousingMainMenu->trigger(); }, kv::kPanelReceiving},
      {"在庫追加", [this] { Form().AddStockBtn->Click(); }, kv::kPanelStockAdd},
      {"在庫変更", [this] { Form().StockChangeMenu->trigger(); }, kv::kPanelStockChange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form().ShowBottomPanel(false);
    ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("B001")), 0);
    Form().ShowCurrentStock();
    c.run();
    EXPECT_FALSE(Form().BottomPanel->isHidden());
    EXPECT_EQ(panel_->Mode(), c.mode);
    panel_->CancelBtnClick();
  }
}

// The count dialog of a division, answering with one set.
class OneSetDialog : public QDialog {
 public:
  int exec() override {
    FormParams::SetDouble(kv::FormParamName::DivideNum, 1);
    return kv::mrOk;
  }
};

TEST_F(BarcodeRoadTest, DivideAsksFirstThenDividesTheSelectedSet) {
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S001"), 2));
  ASSERT_NO_FATAL_FAILURE(OpenFor(3, false));
  const bool hadFactory = kv::HasDialogFactory(QStringLiteral("TDivideNumForm"));
  kv::RegisterDialogFactory(QStringLiteral("TDivideNumForm"), [](QWidget*) { return std::make_unique<OneSetDialog>(); });
  ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("S001")), 0);
  Form().ShowCurrentStock();

  // No to the warning divides nothing.
  Messages().Answer(U("分解を行うと元に戻す事(分解取消)が出来ない可能性があります。"), kv::kAnswerNo);
  Form().DivideBtn->Click();
  EXPECT_EQ(kvtest::Rows(U("SELECT COUNT(*) FROM 販売データ WHERE 種別=6")), QStringList{QStringLiteral("0")});

  Messages().Answer(U("分解を行うと元に戻す事(分解取消)が出来ない可能性があります。"), kv::kAnswerYes);
  Messages().Answer(U("を分解してもよろしいですか"), kv::kAnswerYes);
  Form().DivideBtn->Click();
  EXPECT_EQ(kvtest::Rows(U("SELECT 品番, 出庫数 FROM 販売データ WHERE 種別=6")), QStringList{U("S001\t1")});
  EXPECT_EQ(kvtest::Rows(U("SELECT 在庫数 FROM 在庫データ WHERE 品番='S001'")), QStringList{QStringLiteral("1")});
  // The list was searched again and shows the stored stock.
  const StockRecord* set = GlobalStockList.FindItem(QStringLiteral("S001"));
  ASSERT_NE(set, nullptr);
  EXPECT_DOUBLE_EQ(set->在庫数, 1);
  kv::WithdrawDialogFactory(QStringLiteral("TDivideNumForm"));
  if (hadFactory) kv::RegisterMainLibrary();
}

}  // namespace
