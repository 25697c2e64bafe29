// The barcode box's way from a scanned code to one item and the window its
// mode hands it to, with recorders in place of the five target windows; and
// the movement commands of the item buttons with their refusals.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "AnsiCodec.h"
#include "BitBtn2.h"
#include "DeliveryFrm.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvsetsdef.h"
#include "MainRegistration.h"
#include "ModalTestSupport.h"
#include "StockGridBinding.h"
#include "yxDAODataBase.h"
#include "MainWindowTestSupport.h"
#include "SelectStockDataFrm.h"
#include "SpeedButtonBase.h"
#include "StockMovementScope.h"
#include "TBaseEdit.h"
#include "TListView2.h"

namespace {

// Decodes a UTF-8 literal explicitly, because the expected texts and SQL below contain Japanese
// and reach this function as plain char strings.
QString U(const char* text) { return QString::fromUtf8(text); }

// A dialog that notes the item it was opened for and closes at once.
class RecordingDialog : public QDialog {
 public:
  // The log is borrowed, not owned: it points at the fixture's log_, so the factories that build
  // this dialog must be gone before the fixture is.
  RecordingDialog(QString kind, QStringList* log) : kind_(std::move(kind)), log_(log) {}
  // Replaces the modal loop, so nothing is shown and no test blocks here. The item comes from the
  // form parameters the opener has set, giving an entry such as "take-back A001", and the caller
  // gets the result of a cancelled dialog.
  int exec() override {
    QString goodsTurn;
    FormParams::GetString(kv::FormParamName::GoodsTurn, goodsTurn);
    log_->append(kind_ + u' ' + goodsTurn);
    return kv::mrCancel;
  }

 private:
  QString kind_;
  QStringList* log_;
};

// One barcode mode with the texts expected for it, so that a test can run the same steps over all
// modes and name the failing one in its trace.
struct ModeCase {
  const char* name;
  int mode;             // MODE_BARMODE
  const char* handedTo;  // what the recorders note
  const char* caption;   // the chooser's caption
  const char* stopLine;  // last line of the deleted-item text
};

// Rows stand in the order of MODE_BARMODE, 0 to 4, the same order as ModeButtons(). The tests take
// the number from the row's mode field, not from its position.
const ModeCase kModes[] = {
    {"receiving", 0, "add", "在庫追加を行う在庫データを選択してください", "在庫追加を中止します。"},
    {"take-back", 1, "take-back", "取戻を行う在庫データを選択してください", "取戻を中止します。"},
    {"stock-taking", 2, "stock-take", "棚卸を行う在庫データを選択してください", "棚卸を中止します。"},
    {"shipping", 3, "ship", "出庫を行う在庫データを選択してください", "出庫を中止します。"},
    {"return", 4, "return", "返品を行う在庫データを選択してください", "返品を中止します。"},
};

// Puts recorders at both ways a scan can leave the main window: dialog factories for stock-taking
// and take-back, and the window's own MovementTargets for receiving, shipping and return. Both
// kinds write to log_, so one list shows what was handed over and in what order.
class BarcodeDispatchTest : public kvtest::MainWindowTest {
 protected:
  // The goods IDs are written before Open(), since a goods ID is looked up in the loaded list
  // only. The targets are set after Open(), since they belong to the window that Open() makes.
  void SetUp() override {
    MainWindowTest::SetUp();
    // One item per goods ID "GA" and "GB", three sharing "GS".
    kvtest::SecondConnection other(DbPath());
    ASSERT_EQ(other.Exec("UPDATE 在庫データ SET 商品ID='GA' WHERE 品番='A001'"), 0);
    ASSERT_EQ(other.Exec("UPDATE 在庫データ SET 商品ID='GB' WHERE 品番='B001'"), 0);
    ASSERT_EQ(other.Exec("UPDATE 在庫データ SET 商品ID='GS' WHERE 品番 IN ('P001','P002','S001')"), 0);
    // Notes whether the real factories were already registered in this process, so that TearDown()
    // can bring them back. One of the two class names stands for both.
    hadFactories_ = kv::HasDialogFactory(QStringLiteral("TInventoryForm"));
    for (const auto& [dialogClass, kind] :
         {std::pair{"TInventoryForm", "stock-take"}, std::pair{"TReturnForm", "take-back"}}) {
      const QString k = U(kind);
      // The factory keeps this and outlives the call, so TearDown() has to withdraw it. The kind
      // is captured by value because k ends with the loop pass.
      kv::RegisterDialogFactory(QString::fromLatin1(dialogClass), [this, k](QWidget*) {
        return std::make_unique<RecordingDialog>(k, &log_);
      });
    }
    // An ASSERT inside Open() only returns from Open(). Without this wrapper the set-up would go
    // on and use a window that may not exist.
    ASSERT_NO_FATAL_FAILURE(Open());
    auto& t = Form().MovementTargets();
    // The suffix is added only for continuous capture, so a plain "add A001" also proves that the
    // flag was false.
    t.stockAdd = [this](const QString& goodsTurn, bool continuous) {
      log_ << U("add ") + goodsTurn + (continuous ? U(" continuous") : QString());
    };
    // Notes which key the code was read as, because a new receiving has to know whether to enter
    // it as a goods ID or as an item number.
    t.newReceiving = [this](const QString& code, bool goodsIdKey) {
      log_ << U("receive ") + code + (goodsIdKey ? U(" goods-id") : U(" item"));
    };
    t.ship = [this](const QString& goodsTurn, bool continuous) {
      log_ << U("ship ") + goodsTurn + (continuous ? U(" continuous") : QString());
      return false;
    };
    t.returnItem = [this](const QString& goodsTurn) {
      log_ << U("return ") + goodsTurn;
      return false;
    };
  }

  // The recording factories go first, as they point into this fixture. The real ones are
  // registered again only if they were there before, and the base class then destroys the window.
  void TearDown() override {
    kv::WithdrawDialogFactory(QStringLiteral("TInventoryForm"));
    kv::WithdrawDialogFactory(QStringLiteral("TReturnForm"));
    if (hadFactories_) kv::RegisterMainLibrary();
    MainWindowTest::TearDown();
  }

  std::vector<kv::SpeedButton*> ModeButtons() {
    // In the order of MODE_BARMODE.
    return {Form().BarWarehousingBtn, Form().BarShipmentReturnBtn, Form().BarInventoryBtn, Form().BarShipmentBtn,
            Form().BarWareHousingReturnBtn};
  }
  // A click on a pressed button raises it again, so a button that is already down is left alone.
  // This lets a test ask for the same mode twice without switching it off.
  static void Press(kv::SpeedButton* b) {
    if (!b->GetDown()) b->Click();
  }
  // The mode is used directly as an index into the five buttons, so only 0 to 4 may be passed. An
  // unknown mode has to be tested through the settings instead.
  void SetMode(int mode) { Press(ModeButtons()[static_cast<std::size_t>(mode)]); }
  void SetKey(bool goodsId) { Press(goodsId ? Form().BarGoodsIDBtn : Form().BarGoodsTurnBtn); }

  // A reader's code and Enter in the box.
  void Scan(const QString& code) {
    Form().BarCodeEdit->setText(code);
    QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
  }

  // What the scan handed over and said, then forgotten.
  QStringList TakeLog() { return std::exchange(log_, {}); }
  // The message driver keeps everything it has recorded, so seen_ marks how far the test has read.
  // With 3 messages recorded and seen_ at 2, only the third is returned and seen_ becomes 3.
  QStringList TakeShown() {
    QStringList shown = Messages().Shown().mid(seen_);
    seen_ = Messages().Shown().size();
    return shown;
  }

  // Takes all new messages but returns just the last, for steps that may show a question before
  // their result. An empty string means nothing new was shown.
  QString LastShown() {
    const QStringList shown = TakeShown();
    return shown.isEmpty() ? QString() : shown.back();
  }

  QString CurrentRowItem() {
    StockRecord record;
    GlobalStockGrid.GetRecordAtRow(Grid().Row(), record);
    return record.品番;
  }

  QStringList log_;
  qsizetype seen_ = 0;
  bool hadFactories_ = false;
};

TEST_F(BarcodeDispatchTest, AFoundItemGoesToItsModesWindowByEitherKeyWithItsRowMadeCurrent) {
  for (const ModeCase& m : kModes) {
    for (const bool goodsId : {false, true}) {
      SCOPED_TRACE(std::string(m.name) + (goodsId ? " by goods ID" : " by item number"));
      SetMode(m.mode);
      SetKey(goodsId);
      // Moves the current row away from A001 first. Otherwise the row check below could pass
      // without the scan having moved anything.
      ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("P001")), 0);
      Scan(goodsId ? QStringLiteral("GA") : QStringLiteral("A001"));
      EXPECT_EQ(TakeLog(), QStringList{U(m.handedTo) + U(" A001")});
      EXPECT_EQ(TakeShown(), QStringList{});
      EXPECT_EQ(CurrentRowItem(), QStringLiteral("A001"));
      // The code stays in the box, selected for the next scan.
      EXPECT_EQ(Form().BarCodeEdit->selectedText(), goodsId ? QStringLiteral("GA") : QStringLiteral("A001"));
    }
  }
  // Continuous capture reaches the receiving panel and the shipping window.
  Press(Form().ContinuousCaptureBtn);
  EXPECT_TRUE(ProjectSettings.MODE_CONTINUOUSCAPTURE);
  SetKey(false);
  SetMode(0);
  Scan(QStringLiteral("A001"));
  SetMode(3);
  Scan(QStringLiteral("A001"));
  // Only these two targets receive the continuous flag. The return target has no such parameter,
  // and the two recording dialogs do not note it.
  EXPECT_EQ(TakeLog(), (QStringList{U("add A001 continuous"), U("ship A001 continuous")}));
}

TEST_F(BarcodeDispatchTest, AnUnknownCodeShowsItsTextOrStartsANewReceivingWithTheCode) {
  for (const ModeCase& m : kModes) {
    for (const bool goodsId : {false, true}) {
      SCOPED_TRACE(std::string(m.name) + (goodsId ? " by goods ID" : " by item number"));
      SetMode(m.mode);
      SetKey(goodsId);
      Scan(QStringLiteral("Z999"));
      // Only receiving can go on with a code that is not found, by starting a new item with it.
      // The other four modes need existing stock, so they hand over nothing and name the code in a
      // message.
      if (m.mode == 0) {
        EXPECT_EQ(TakeLog(), QStringList{goodsId ? U("receive Z999 goods-id") : U("receive Z999 item")});
        EXPECT_EQ(TakeShown(), QStringList{});
      } else {
        EXPECT_EQ(TakeLog(), QStringList{});
        EXPECT_EQ(TakeShown(), QStringList{goodsId ? U("商品ID[Z999]の在庫情報が見つかりません。")
                                                   : U("品番[Z999]の在庫情報が見つかりません。")});
      }
    }
  }
  // The texts name the columns by their display names.
  ASSERT_GT(StockListItems.size(), 2u);
  // Entry 2 is the item number's column. Once renamed, the same refusal must begin with the new
  // name, which shows that the text is not fixed.
  StockListItems[2].displayName = U("型番");
  SetMode(3);
  SetKey(false);
  Scan(QStringLiteral("Z999"));
  EXPECT_EQ(TakeShown(), QStringList{U("型番[Z999]の在庫情報が見つかりません。")});
}

TEST_F(BarcodeDispatchTest, AnItemReceivedElsewhereSinceTheSearchIsReadInOnceAndAppendedAsARow) {
  SetKey(false);
  int n = 0;
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    // Each mode gets an item of its own, N001 to N005, because the scan itself adds the item to
    // the grid and it would no longer be new for the next mode.
    const QString item = QStringLiteral("N00%1").arg(++n);
    // Stored, yet not in the loaded list nor in the grid.
    const int rows = Grid().RowCount();
    ASSERT_TRUE(kvtest::AddItem(item, U("新着")));
    // Adding the item may also have entered it in the list and the grid. Removing it there and
    // restoring the row count leaves it in the database alone, which the assertion below confirms
    // for the grid.
    GlobalStockList.RemoveItem(item);
    Grid().SetRowCount(rows);
    ASSERT_LT(GlobalStockGrid.FindRowOfGoodsTurn(item), 0);
    SetMode(m.mode);
    Scan(item);
    EXPECT_EQ(TakeLog(), QStringList{U(m.handedTo) + u' ' + item});
    EXPECT_EQ(TakeShown(), QStringList{});
    EXPECT_EQ(Grid().RowCount(), rows + 1);
    // Rows count from 0, so the old row count is the index of the appended row. With 8 rows
    // before, the new item must be at row 8 and the count must be 9.
    EXPECT_EQ(GlobalStockGrid.FindRowOfGoodsTurn(item), rows);
    EXPECT_EQ(CurrentRowItem(), item);
  }
  // A goods ID is looked up in the loaded list only.
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("N100"), U("新着")));
  kvtest::SecondConnection other(DbPath());
  ASSERT_EQ(other.Exec("UPDATE 在庫データ SET 商品ID='GN' WHERE 品番='N100'"), 0);
  GlobalStockList.RemoveItem(QStringLiteral("N100"));
  SetKey(true);
  SetMode(3);
  Scan(QStringLiteral("GN"));
  EXPECT_EQ(TakeLog(), QStringList{});
  EXPECT_EQ(TakeShown(), QStringList{U("商品ID[GN]の在庫情報が見つかりません。")});
}

TEST_F(BarcodeDispatchTest, AGoodsIdOfThreeItemsLetsTheUserChooseUnderTheModesCaption) {
  SetKey(true);
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    SetMode(m.mode);
    QString caption;
    int candidates = 0;
    // Has to be set up before the scan, because the scan does not return until the chooser is
    // closed. Cancelling must end quietly, with nothing handed over and no message.
    kvtest::WhenModal([] { return SelectStockDataForm(); },
                      [&] {
                        caption = SelectStockDataForm()->TitleLbl()->text();
                        candidates = SelectStockDataForm()->StockListView()->topLevelItemCount();
                        SelectStockDataForm()->CancelBtn()->Click();
                      });
    Scan(QStringLiteral("GS"));
    EXPECT_EQ(caption, U(m.caption));
    EXPECT_EQ(candidates, 3);
    EXPECT_EQ(TakeLog(), QStringList{});
    EXPECT_EQ(TakeShown(), QStringList{});
  }
  // The chosen one is handed over; no row is appended on this path.
  SetMode(3);
  const int rows = Grid().RowCount();
  // OK is pressed without choosing another line, so the item handed over is the one the chooser
  // had selected by itself, P001.
  kvtest::WhenModal([] { return SelectStockDataForm(); }, [] { SelectStockDataForm()->OkBtn()->Click(); });
  Scan(QStringLiteral("GS"));
  EXPECT_EQ(TakeLog(), QStringList{U("ship P001")});
  EXPECT_EQ(Grid().RowCount(), rows);
}

TEST_F(BarcodeDispatchTest, AnItemDeletedElsewhereAfterTheSearchStopsWithTheModesText) {
  kvtest::SecondConnection other(DbPath());
  // Deleted through a second connection after the window was opened, so the program still knows
  // the item and finds it by either key. All ten passes must end in the deleted-item text, not in
  // the text for unknown codes.
  ASSERT_EQ(other.Exec("DELETE FROM 在庫データ WHERE 品番='B001'"), 0);
  for (const ModeCase& m : kModes) {
    for (const bool goodsId : {false, true}) {
      SCOPED_TRACE(std::string(m.name) + (goodsId ? " by goods ID" : " by item number"));
      SetMode(m.mode);
      SetKey(goodsId);
      Scan(goodsId ? QStringLiteral("GB") : QStringLiteral("B001"));
      EXPECT_EQ(TakeLog(), QStringList{});
      // The text names the item number B001 even when the goods ID GB was scanned, because the
      // item had already been found by then.
      EXPECT_EQ(TakeShown(),
                QStringList{U("指定の品番[B001]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。\n") +
                            U(m.stopLine)});
    }
  }
}

TEST_F(BarcodeDispatchTest, RaisedButtonsBlanksSurroundingBlanksVirtualFoldersAndLetterCase) {
  SetKey(false);
  SetMode(3);
  // All five raised: the mode reads as shipping, yet no code is taken.
  Form().BarShipmentBtn->Click();
  for (kv::SpeedButton* b : ModeButtons()) ASSERT_FALSE(b->GetDown());
  EXPECT_EQ(ProjectSettings.MODE_BARMODE, 3);
  Scan(QStringLiteral("A001"));
  EXPECT_EQ(TakeLog(), QStringList{});

  SetMode(3);
  Scan(QStringLiteral("   "));
  Scan(QString());
  EXPECT_EQ(TakeLog(), QStringList{});
  // Covers the scan with all buttons raised as well as the two blank ones, since no messages were
  // taken in between. All three are ignored without a word.
  EXPECT_EQ(TakeShown(), QStringList{});
  Scan(QStringLiteral(" A001 "));
  EXPECT_EQ(TakeLog(), QStringList{U("ship A001")});

  // An item stored in lower case is found by the upper-case scan and handed
  // over under its stored number.
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("ab1"), U("小文字")));
  Form().RunStockSearch(false, false);
  Form().BarCodeEdit->clear();
  // Typed key by key, unlike Scan(), which sets the whole text at once, so that the box's change
  // to upper case is tested as well.
  QTest::keyClicks(Form().BarCodeEdit, QStringLiteral("ab1"));
  EXPECT_EQ(Form().BarCodeEdit->text(), QStringLiteral("AB1"));
  QTest::keyClick(Form().BarCodeEdit, Qt::Key_Return);
  SetMode(0);
  Scan(QStringLiteral("AB1"));
  EXPECT_EQ(TakeLog(), (QStringList{U("ship ab1"), U("add ab1")}));

  // In a virtual folder an unknown item number starts no receiving; a
  // goods ID still does.
  CurrentFolder.virtualId = QStringLiteral("{VIRTUAL}");
  // The mode is still receiving and the key still the item number from the steps above, which is
  // the combination refused here. The base TearDown() resets CurrentFolder.
  Scan(QStringLiteral("Z999"));
  EXPECT_EQ(TakeLog(), QStringList{});
  EXPECT_EQ(TakeShown(), QStringList{U("仮想フォルダ(青色フォルダ)選択中は、品番指定のバーコード取込による入庫操作を行うこと"
                                       "は出来ません。\n通常フォルダを選択してから操作してください。")});
  SetKey(true);
  Scan(QStringLiteral("Z999"));
  EXPECT_EQ(TakeLog(), QStringList{U("receive Z999 goods-id")});
}

TEST_F(BarcodeDispatchTest, CodesWithQuotesAreLookedUpAsTheyStand) {
  SetKey(false);
  // A copy of the whole stock table, compared at the end to show that none of these lookups
  // changed a row.
  const QString before = kvtest::Rows(U("SELECT * FROM 在庫データ ORDER BY 品番")).join(u'\n');
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    SetMode(m.mode);
    Scan(QStringLiteral("A'1"));
    EXPECT_EQ(TakeLog(), QStringList{U(m.handedTo) + U(" A'1")});
    EXPECT_EQ(TakeShown(), QStringList{});
  }
  SetMode(0);
  // Pasted into a statement unescaped, this text would close the literal and add a condition that
  // is true for every row. Treated as a plain code it matches nothing, so receiving starts a new
  // item with it and shipping reports it as not found.
  Scan(QStringLiteral("X' OR '1'='1"));
  EXPECT_EQ(TakeLog(), QStringList{U("receive X' OR '1'='1 item")});
  SetMode(3);
  Scan(QStringLiteral("X' OR '1'='1"));
  EXPECT_EQ(TakeShown(), QStringList{U("品番[X' OR '1'='1]の在庫情報が見つかりません。")});
  EXPECT_EQ(kvtest::Rows(U("SELECT * FROM 在庫データ ORDER BY 品番")).join(u'\n'), before);
}

TEST_F(BarcodeDispatchTest, SettingsPressTheirButtonsAtTheShowAndTheButtonsWriteThemBack) {
  struct Case {
    int mode;
    int key;
    bool continuous;
    // A pointer to member names the button without tying the table to one window; it is applied to
    // Form() below.
    kv::SpeedButton* TMainForm::* pressed;  // null: none
  };
  const Case cases[] = {{0, 0, true, &TMainForm::BarWarehousingBtn},
                        {1, 1, false, &TMainForm::BarShipmentReturnBtn},
                        {2, 0, false, &TMainForm::BarInventoryBtn},
                        {3, 1, true, &TMainForm::BarShipmentBtn},
                        {4, 0, false, &TMainForm::BarWareHousingReturnBtn},
                        {7, 0, false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ProjectSettings.MODE_BARMODE = c.mode;
    ProjectSettings.MODE_BARSRCHKEY = c.key;
    ProjectSettings.MODE_CONTINUOUSCAPTURE = c.continuous;
    Form().BarcodeFormShow();
    for (kv::SpeedButton* b : ModeButtons()) {
      // With a null member the condition is false for all five buttons, which is the expectation
      // for the unknown mode 7.
      const bool expected = c.pressed && b == Form().*c.pressed;
      EXPECT_EQ(b->GetDown(), expected) << b->objectName().toStdString();
      EXPECT_EQ(b->GetFont().color, expected ? clBlue : clBlack);
    }
    // An unknown mode becomes shipping with no button pressed.
    EXPECT_EQ(ProjectSettings.MODE_BARMODE, c.pressed ? c.mode : 3);
    EXPECT_EQ(Form().BarGoodsTurnBtn->GetDown(), c.key == 0);
    EXPECT_EQ(Form().BarGoodsIDBtn->GetDown(), c.key == 1);
    EXPECT_EQ(Form().ContinuousCaptureBtn->GetDown(), c.continuous);
  }
  // Both key buttons raised: codes are goods IDs.
  Form().BarGoodsTurnBtn->Click();
  // The last case left the item number key pressed and continuous capture off, and the clicks from
  // here on build on that. This click raises the key, so neither is down and the setting becomes
  // 1; the next one presses it again and gives 0.
  ASSERT_FALSE(Form().BarGoodsTurnBtn->GetDown());
  ASSERT_FALSE(Form().BarGoodsIDBtn->GetDown());
  EXPECT_EQ(ProjectSettings.MODE_BARSRCHKEY, 1);
  Form().BarGoodsTurnBtn->Click();
  EXPECT_EQ(ProjectSettings.MODE_BARSRCHKEY, 0);
  Form().ContinuousCaptureBtn->Click();
  EXPECT_TRUE(ProjectSettings.MODE_CONTINUOUSCAPTURE);
  EXPECT_EQ(Form().ContinuousCaptureBtn->GetFont().color, clBlue);
  // The key buttons carry the display names of their columns.
  EXPECT_EQ(Form().BarGoodsTurnBtn->GetCaption(), U("品番"));
  EXPECT_EQ(Form().BarGoodsIDBtn->GetCaption(), U("商品ID"));
}

// ------------------------------------------------------------------ commands

class MovementCommandTest : public BarcodeDispatchTest {
 protected:
  // Selects the data rows of the items as one rectangle.
  void SelectRows(const QString& first, const QString& last) {
    // Both items must be in the grid, the first not below the last. The rectangle also takes the
    // rows between them: A001 to B001 selects three items, because A'1 lies in between.
    const int top = GlobalStockGrid.FindRowOfGoodsTurn(first);
    const int bottom = GlobalStockGrid.FindRowOfGoodsTurn(last);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, top);
    Grid().SetRow(top);
    TGridRect rect;
    rect.Left = 1;
    rect.Right = Grid().ColCount() - 1;
    rect.Top = top;
    rect.Bottom = bottom;
    Grid().SetSelection(rect);
  }
  // Joins whole rows into one string, so a comparison before and after notices a change in any
  // selected column. The queries need an ORDER BY to make the two strings comparable.
  QString Stored(const char* sql) { return kvtest::Rows(U(sql)).join(u'\n'); }
  // Reads the list in memory, not the database, so a test can check that the two agree after a
  // batch. An item missing from the list gives -1.
  double ListStock(const QString& goodsTurn) {
    const StockRecord* r = GlobalStockList.FindItem(goodsTurn);
    return r ? r->在庫数 : -1;
  }
};

TEST_F(MovementCommandTest, TwoRowsAskTheBatchQuestionAndNoShipsNothing) {
  TDeliveryForm delivery;
  ASSERT_NO_FATAL_FAILURE(SelectRows(QStringLiteral("A001"), QStringLiteral("B001")));
  const QString sales = Stored("SELECT * FROM 販売データ ORDER BY ID");
  // The answer is tied to a part of the message: this text is only its beginning, and the later
  // tests give just a phrase from its middle.
  Messages().Answer(U("複数の在庫を一括で出庫しようとしています。\n一括出庫処理を続行しますか。\n出庫数:1\n"), kv::kAnswerNo);
  Form().ShipmentBtn->Click();
  EXPECT_EQ(TakeShown(), QStringList{U("複数の在庫を一括で出庫しようとしています。\n一括出庫処理を続行しますか。\n"
                                       "出庫数:1\n振込金額=予定価格\n出庫する在庫3件:\n品番[A001]\n品番[A'1]\n品番[B001]")});
  EXPECT_EQ(Stored("SELECT * FROM 販売データ ORDER BY ID"), sales);
  EXPECT_EQ(TakeLog(), QStringList{});
}

TEST_F(MovementCommandTest, ABatchWithOneFailingItemCommitsNothingAndTheListShowsTheStockFromBefore) {
  TDeliveryForm delivery;
  const double a = ListStock(QStringLiteral("A001"));
  const QString sales = Stored("SELECT * FROM 販売データ ORDER BY ID");
  const QString stock = Stored("SELECT * FROM 在庫データ ORDER BY 品番");
  kvtest::SecondConnection other(DbPath());
  // Refuses only B001, the last item named in the batch question. In SQLite, RAISE(ABORT) undoes
  // the failing statement but keeps the transaction and its earlier writes, so the unchanged
  // tables below show that the batch itself rolled back the other items.
  ASSERT_EQ(other.Exec("CREATE TRIGGER refuse_b BEFORE INSERT ON 販売データ WHEN NEW.品番='B001' "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END"),
            0);
  ASSERT_NO_FATAL_FAILURE(SelectRows(QStringLiteral("A001"), QStringLiteral("B001")));
  Messages().Answer(U("一括出庫処理を続行しますか"), kv::kAnswerYes);
  Form().ShipmentBtn->Click();
  const QStringList shown = TakeShown();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.back(), U("一括出庫処理を中止しました。"));
  EXPECT_EQ(Stored("SELECT * FROM 販売データ ORDER BY ID"), sales);
  EXPECT_EQ(Stored("SELECT * FROM 在庫データ ORDER BY 品番"), stock);
  // The list in memory must also be back at the old stock, or the window would show a shipment
  // that was never stored.
  EXPECT_EQ(ListStock(QStringLiteral("A001")), a);
  EXPECT_EQ(Grid().Cells(0, GlobalStockGrid.FindRowOfGoodsTurn(QStringLiteral("A001"))), QStringLiteral("A001"));

  // Without the trigger the same batch goes through as one.
  ASSERT_EQ(other.Exec("DROP TRIGGER refuse_b"), 0);
  ASSERT_NO_FATAL_FAILURE(SelectRows(QStringLiteral("A001"), QStringLiteral("B001")));
  Messages().Answer(U("一括出庫処理を続行しますか"), kv::kAnswerYes);
  Form().ShipmentBtn->Click();
  EXPECT_EQ(LastShown(), U("一括出庫処理が完了しました。"));
  // The batch wrote three sales, of which the two highest item numbers are read. An apostrophe
  // sorts before the digit 0, so A'1 comes after A001 in descending order and falls outside the
  // limit.
  EXPECT_EQ(kvtest::Rows(U("SELECT 品番 FROM 販売データ WHERE 種別=2 AND 出庫数=1 ORDER BY 品番 DESC LIMIT 2")),
            (QStringList{QStringLiteral("B001"), QStringLiteral("A001")}));
  EXPECT_EQ(ListStock(QStringLiteral("A001")), a - 1);
}

TEST_F(MovementCommandTest, ABatchFindingTheWriteLockHeldTellsTheBusyTextAndWritesNothing) {
  TDeliveryForm delivery;
  const QString sales = Stored("SELECT * FROM 販売データ ORDER BY ID");
  kvtest::SecondConnection other(DbPath());
  const int timeout = kv::TheDatabase().BusyTimeout();
  // Shortened to 50 ms so the batch gives up on the lock quickly. The connection is shared by the
  // whole process, so the old value is put back below.
  kv::TheDatabase().SetBusyTimeout(50);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything. Reading is still
  // possible, so the batch gets as far as its own first attempt to write.
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), 0);
  ASSERT_NO_FATAL_FAILURE(SelectRows(QStringLiteral("A001"), QStringLiteral("B001")));
  Messages().Answer(U("一括出庫処理を続行しますか"), kv::kAnswerYes);
  Form().ShipmentBtn->Click();
  // The driver fails the test on any message shown while a transaction is
  // open; the busy text comes after the scope.
  EXPECT_EQ(LastShown(), kv::StockBusyMessage());
  other.Exec("ROLLBACK");
  kv::TheDatabase().SetBusyTimeout(timeout);
  EXPECT_EQ(Stored("SELECT * FROM 販売データ ORDER BY ID"), sales);
}

TEST_F(MovementCommandTest, RefusalsOfTheCommandsNeedNoWindow) {
  // 棚卸 on two rows, 分解 on an item that is no set.
  ASSERT_NO_FATAL_FAILURE(SelectRows(QStringLiteral("A001"), QStringLiteral("B001")));
  Form().InventoryBtn->Click();
  EXPECT_EQ(TakeShown(), QStringList{U("棚卸では複数件の在庫情報は選択できません。")});
  // Selects a single row again, so that the checks below meet one item and not the three from
  // before.
  ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("A001")), 0);
  Form().DivideCommand();
  EXPECT_EQ(TakeShown(), QStringList{U("分解はセット商品以外行う事は出来ません。")});
  // One row: the stock-taking window opens on it.
  Form().InventoryBtn->Click();
  EXPECT_EQ(TakeLog(), QStringList{U("stock-take A001")});
  // 出庫 on one row hands the item to the shipping window, never in
  // continuous capture.
  Press(Form().ContinuousCaptureBtn);
  Form().ShipmentBtn->Click();
  EXPECT_EQ(TakeLog(), QStringList{U("ship A001")});
  // 取戻 opens the take-back window on the selected item.
  Form().ShipmentReturnCommand();
  EXPECT_EQ(TakeLog(), QStringList{U("take-back A001")});
  // Without the long-lived receiving reference nothing opens, nothing is said.
  ASSERT_EQ(FindFormByName(QStringLiteral("WarehousingRefForm")), nullptr);
  Form().WarehousingRefCommand();
  EXPECT_EQ(TakeShown(), QStringList{});
}

TEST_F(MovementCommandTest, EnterInTheGridActsOnlyWithAnEmptyBox) {
  Form().ShowBottomPanel(false);
  ASSERT_TRUE(Form().BottomPanel->isHidden());
  ASSERT_GE(Form().SelectGoodsTurn(QStringLiteral("A001")), 0);
  // Text in the box means a code is being entered, so Enter in the grid must neither open the
  // panel nor hand anything over. Emptying the box makes the same key work.
  Form().BarCodeEdit->setText(QStringLiteral("K0001"));
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_TRUE(Form().BottomPanel->isHidden());
  EXPECT_EQ(TakeShown(), QStringList{});
  EXPECT_EQ(TakeLog(), QStringList{});
  Form().BarCodeEdit->clear();
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_FALSE(Form().BottomPanel->isHidden());

  // With the panel shown, Enter opens the shipment reference of the item.
  TDeliveryForm delivery;
  // Stays -1 if the window never opens, so the check on the mode also proves that the callback
  // ran.
  int mode = -1;
  QString shownItem;
  kvtest::WhenModal([&] { return &delivery; },
                    [&] {
                      mode = delivery.GetMode();
                      shownItem = delivery.GoodsTurn();
                      delivery.reject();
                    });
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_EQ(mode, TDeliveryForm::ModeReference);
  EXPECT_EQ(shownItem, QStringLiteral("A001"));
}

TEST_F(MovementCommandTest, SummaryAndPasteFromExcelOpenTheirWindows) {
  const QString summary = QStringLiteral("TSummaryForm"), import = QStringLiteral("TInportForm");
  // The test withdraws both factories at its end without restoring any, so it requires that none
  // were registered before it.
  ASSERT_FALSE(kv::HasDialogFactory(summary));
  ASSERT_FALSE(kv::HasDialogFactory(import));
  kv::RegisterDialogFactory(summary, [this](QWidget*) { return std::make_unique<RecordingDialog>(U("summary"), &log_); });
  // The clipboard text is read when the dialog is made, before exec() notes its own entry. A paste
  // therefore logs "paste ..." first, which is why the checks below look at entry 0.
  kv::RegisterDialogFactory(import, [this](QWidget*) {
    QString text;
    FormParams::GetString(kv::FormParamName::ClipBoardStr, text);
    log_ << U("paste ") + text;
    return std::make_unique<RecordingDialog>(U("import"), &log_);
  });
  Form().SummaryBtn->Click();
  const QStringList opened = TakeLog();
  ASSERT_EQ(opened.size(), 1);
  // Only the beginning is compared, because the recorder adds whatever item the form parameters
  // hold, and that does not matter for the summary.
  EXPECT_TRUE(opened.front().startsWith(U("summary")));
  // Without text on the clipboard nothing opens.
  QApplication::clipboard()->clear();
  Form().PasteFromExcelMenu->trigger();
  EXPECT_EQ(TakeLog(), QStringList{});
  QApplication::clipboard()->setText(QStringLiteral("A001\t1"));
  Form().PasteFromExcelMenu->trigger();
  ASSERT_EQ(TakeLog().value(0), U("paste A001\t1"));
  // Bytes without a charset are read by the rule of import files: no UTF-8,
  // so CP932; what is neither is refused with its line and opens nothing.
  const auto paste = [](const QByteArray& bytes) {
    // Not deleted here: the clipboard takes ownership of the data in setMimeData().
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), bytes);
    QApplication::clipboard()->setMimeData(mime);
  };
  // 髙 and ① are in CP932 but not in plain Shift_JIS, so the text comes back whole only if the
  // wider code page is used.
  paste(QByteArray::fromStdString(WideToAnsi(U("東京都\t髙橋①"))));
  Form().PasteFromExcelMenu->trigger();
  ASSERT_EQ(TakeLog().value(0), U("paste 東京都\t髙橋①"));
  // In UTF-8 this letter is the bytes CA A4, which CP932 would also accept, as two half-width
  // characters. Getting the letter back shows that UTF-8 is tried first.
  paste(U("ʤ\t1").toUtf8());
  Form().PasteFromExcelMenu->trigger();
  ASSERT_EQ(TakeLog().value(0), U("paste ʤ\t1"));
  paste(QByteArray("A001\t1\n" "\x82", 8));
  Form().PasteFromExcelMenu->trigger();
  EXPECT_EQ(TakeLog(), QStringList{});
  ASSERT_FALSE(Messages().Shown().isEmpty());
  EXPECT_EQ(Messages().Shown().back(), U("貼り付けデータの2行目に、読めない文字があります。\n取り込みを中止します。"));
  kv::WithdrawDialogFactory(summary);
  kv::WithdrawDialogFactory(import);
}

}  // namespace
