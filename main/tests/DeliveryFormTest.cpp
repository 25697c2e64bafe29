// The shipping window on a small project: new shipments and their money
// fields, continuous capture, several items at once, the row actions of the
// reference mode, another running copy and a process that dies while
// writing.
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

#include "../../controls/tests/GridTestUtil.h"
#include "ShippedZipList.h"
#include "BitBtn2.h"
#include "ClsStockDataList.h"
#include "DeliveryFrm.h"
#include "DialogRegistry.h"
#include "FocusWalkTestSupport.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryGridRows.h"
#include "InputTarget.h"
#include "InputHistory.h"
#include "ItemMovementRecords.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "NullMainWindow.h"
#include "NumberBoxTestSupport.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MovementTestSupport.h"
#include "PixelTest.h"
#include "ProjectSettings.h"
#include "HistoryMovementWrites.h"
#include "SalesDataList.h"
#include "ShellHelpers.h"
#include "ShipmentWrites.h"
#include "SqlQuote.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockMovementScope.h"
#include "StockRegistration.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "TDateEdit.h"
#include "TitleBar.h"
#include "UserPassword.h"
#include "ZipList.h"
#include "WarehousingHistoryList.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"
#include "yxDAODataBase.h"

using kvtest::MoveResult;
using kvtest::SecondConnection;

namespace {

// The program's own connection to the project file. Tests that play another running copy open the
// same file through a SecondConnection and leave this one to the window.
yxDAODataBase& Db() { return kv::TheDatabase(); }

using kvtest::Rows;

// Rows hands back each result row as one string with tabs between the columns, so the text up to
// the first tab is the first column. A query without rows gives "<no row>", which compares unequal
// to an expected value in a failure message and which toInt() turns into 0.
QString Cell(const QString& sql) {
  const QStringList rows = Rows(sql);
  return rows.isEmpty() ? QStringLiteral("<no row>") : rows.front().section(QLatin1Char('\t'), 0, 0);
}

// The stored serial counter as text. A movement that is written takes the number found here and
// leaves the counter one higher, so a test that reads it beforehand knows which 通し番号 the new row
// must carry.
QString Counter() { return Cell(QStringLiteral("SELECT 番号 FROM 通し番号テーブル")); }

// Reads the stored total from the table and not from GlobalStockList, so it shows what a write
// left in the file. SqlQuote is needed because one of the items used here has an apostrophe in its
// code (A'1).
QString StockOf(const QString& goodsTurn) {
  return Cell(QStringLiteral("SELECT 在庫数 FROM 在庫データ WHERE 品番=%1").arg(kv::SqlQuote(goodsTurn)));
}

// Counts the item's rows of every 種別, since the query does not filter by kind: shipments, returns,
// divided sets and used parts count alike.
int SalesRowsOf(const QString& goodsTurn) {
  return Cell(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 品番=%1").arg(kv::SqlQuote(goodsTurn))).toInt();
}

// Writes the price with plain SQL and then reloads the item, because GlobalStockList is a copy in
// memory that an UPDATE does not touch. A failed UPDATE ends the expression before the reload, and
// the caller gets false.
bool SetPlannedPrice(const QString& goodsTurn, double price) {
  return Db().Execute(QStringLiteral("UPDATE 在庫データ SET 予定価格=%1 WHERE 品番=%2")
                          .arg(price)
                          .arg(kv::SqlQuote(goodsTurn))) &&
         ReloadStockItem(GlobalStockList, goodsTurn, true);
}

// A shipment-side row of any kind, the item's totals stored again.
bool AddKindRow(const QString& goodsTurn, int kind, double quantity) {
  SalesDataList list;
  SalesDataRecord row;
  SalesDataRecordInitGoodsTurn(row, goodsTurn);
  row.出庫数 = quantity;
  // EachCancelNamesTheItemAndTheRowItDeletes expects this day inside the questions it compares
  // word for word, so the date cannot be changed here alone.
  row.販売日 = QStringLiteral("2024/04/05");
  row.時刻 = QStringLiteral("130000");
  row.種別 = kind;
  row.通し番号 = NextSerialNumber();
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  // The order matters: the totals are worked out after the row is in, and the list in memory is
  // read again after the totals are stored. The first step that fails ends the chain and gives
  // false.
  return list.Add(row, true) && UpdateStockTotals(record, true) && ReloadStockItem(GlobalStockList, goodsTurn, true);
}

// A shipment-side row as an older or imported file may hold it: under `id`
// (none at all when empty) and the serial number `serial`, the item's
// totals stored again.
bool AddStoredRow(const QString& goodsTurn, int kind, double quantity, const QString& date, const QString& id,
                  std::int32_t serial) {
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  // Plain SQL, without SalesDataList, lets the caller choose the ID and the serial number freely.
  // The tests use this for rows without an ID and for two rows that share one number.
  return Db().Execute(QStringLiteral("INSERT INTO 販売データ (品番,ID,通し番号,種別,出庫数,販売日,時刻) VALUES (") +
                      kv::SqlQuote(goodsTurn) + u',' + kv::SqlQuote(id) + u',' + QString::number(serial) + u',' +
                      QString::number(kind) + u',' + QString::number(quantity) + u',' + kv::SqlQuote(date) +
                      QStringLiteral(",'120000')")) &&
         UpdateStockTotals(record, true) && ReloadStockItem(GlobalStockList, goodsTurn, true);
}

// Adds a receiving row with a cost and a supplier, stores the totals again and reloads the item.
// The return tests depend on both values: a return started from this row is prefilled with the
// cost as its price and written with the supplier as its 出庫先. In the movement rows the 入庫先 set
// here is found as 仕入先.
bool AddPricedReceipt(const QString& goodsTurn, double quantity, double cost, const QString& supplier) {
  WarehousingHistoryList list;
  WarehousingHistoryRecord row;
  WarehousingHistoryRecordInit(row);
  row.品番 = goodsTurn;
  row.入庫数 = quantity;
  row.原価 = cost;
  row.入庫先 = supplier;
  row.日付 = QStringLiteral("2024/04/06");
  row.時刻 = QStringLiteral("090000");
  row.通し番号 = NextSerialNumber();
  StockRecord record;
  StockRecordInitGoodsTurn(record, goodsTurn);
  return list.AddWarehousingHistory(row, true) && UpdateStockTotals(record, true) &&
         ReloadStockItem(GlobalStockList, goodsTurn, true);
}

// A shipment to a shop at a unit price, its 振込金額 the whole sale; the
// row's ID, empty when the write was refused.
QString AddShopSale(const QString& goodsTurn, const QString& shop, double quantity, double price, const QString& date) {
  // The third figure is the 振込金額, quantity times price: 5 pieces at 300 give 1500. The shop is not
  // among the arguments, so a second statement puts it in, finding the row by the ID just
  // returned.
  const QString id = kvtest::AddPricedShipment(goodsTurn, quantity, {price, 0, quantity * price, 0}, date);
  // Both texts go into the statement through one arg call. With two calls in a row, a percent sign
  // and a digit inside the first text would be taken for a placeholder by the second.
  if (id.isEmpty() || !Db().Execute(QStringLiteral("UPDATE 販売データ SET 出庫先=%1 WHERE ID=%2")
                                        .arg(kv::SqlQuote(shop), kv::SqlQuote(id))))
    return QString();
  return id;
}

// The documents window, closed at once.
class ClosedDocument : public QDialog {
 public:
  using QDialog::QDialog;
  // Returns without running an event loop. The click on the bill button therefore comes straight
  // back to the test, where a real modal window would wait for somebody to close it.
  int exec() override { return kv::mrCancel; }
};

// The main window as far as the shipping window reaches it: how often the
// stock list was refreshed and what the item's row held then.
class FakeMainWindow : public kvtest::NullMainWindow {
 public:
  // Looks the item up at the moment of the refresh, so shownStock tells whether GlobalStockList
  // already held the new stock when the main window was asked to draw it. An item that is not
  // found leaves shownStock as it was.
  void RunStockSearch(bool, bool) override {
    ++refreshes;
    StockRecord record;
    if (FindStockInList(GlobalStockList, watched, record)) shownStock = record.在庫数;
  }

  // The item whose stock is noted at each refresh. The test with several items leaves it empty and
  // looks at the number of refreshes alone.
  QString watched;
  int refreshes = 0;
  double shownStock = kv::kUnsetDouble;
};

// Gives each test a filled project, both lists in memory, default settings and a window whose
// messages are recorded instead of shown. The numbers expected below start from FillSmallProject:
// A001 has 12 in stock, a cost of 120 and one shipment of 3, and A'1 has 7 in stock. Shipping one
// piece of A001 thus leaves 11, and cancelling its shipment gives 15.
class DeliveryWindow : public kvtest::MovementProjectTest {
 public:
  void SetUp() override {
    MovementProjectTest::SetUp();
    kv::RegisterStockLibrary();
    ASSERT_TRUE(kvtest::FillSmallProject());
    // The lists are read after the project is filled, or they would not hold its items. A negative
    // result means that the load failed.
    ASSERT_GE(LoadStockListItems(false), 0);
    ASSERT_GE(LoadShipmentListItems(false), 0);
    // ProjectSettings is one global record. It is kept here and put back in TearDown, so that a
    // fee rate or switch set by one test does not reach the next.
    savedSettings_ = ProjectSettings;
    ProjectSettings = ProjectSettingsRecord{};
    savedTimeout_ = Db().BusyTimeout();
    // Some tests hold a lock on the file through a second connection. The short limit lets the
    // window's write give up soon, and those tests do not have to sit out the ordinary wait.
    Db().SetBusyTimeout(100);
    // Takes the place of the message windows. It records the text, notes whether a transaction was
    // open at that moment, and answers. A message that has an OK button alone does not go through
    // answer_, so a test that says No to something cannot disturb a plain notice; without answer_
    // every question gets Yes.
    presenter_ = std::make_unique<kv::ScopedMessagePresenter>([this](const kv::MessageRequest& r) -> int {
      messages_ << r.text;
      if (Db().TransactionDepth() != 0) askedInsideTransaction_ = true;
      if (r.buttons == kv::MessageButtons::Ok) return kv::kAnswerYes;
      return answer_ ? answer_(r.text) : kv::kAnswerYes;
    });
    form_ = std::make_unique<TDeliveryForm>();
  }
  void TearDown() override {
    // No window may wait for an answer while the write lock is held.
    EXPECT_FALSE(askedInsideTransaction_);
    // The window goes first, while the presenter still catches a message raised by its closing and
    // while the project is still there. The settings and the busy limit follow once nothing uses
    // them.
    form_.reset();
    presenter_.reset();
    ProjectSettings = savedSettings_;
    Db().SetBusyTimeout(savedTimeout_);
    MovementProjectTest::TearDown();
  }

  // Answers No to the questions whose text contains `part`, Yes to the rest.
  void AnswerNoTo(const QString& part) {
    // The text is captured by value because answer_ is called long after this function has
    // returned. A later call replaces the rule before it; setting answer_ to nullptr brings back
    // Yes for everything.
    answer_ = [part](const QString& text) { return text.contains(part) ? kv::kAnswerNo : kv::kAnswerYes; };
  }

  // The window as a shipment of the item leaves it before the user types.
  void PrepareEntry(const QString& goodsTurn) {
    // RegisterShipment refuses an entry without a quantity or a day, so both are filled in after
    // the item is loaded. The window is not shown by this; tests that need focus or visible
    // controls call show() themselves.
    ASSERT_TRUE(form_->LoadItemHistory(goodsTurn));
    form_->SalesNumberEdit->setText(QStringLiteral("1"));
    form_->SalesDayEdit->setText(QStringLiteral("2024/05/01"));
  }

  bool Asked(const QString& part) const {
    // Looks through all messages since messages_ was last cleared. A text from an earlier step
    // would match too, which is why many tests clear the list just before the step they examine.
    for (const QString& m : messages_)
      if (m.contains(part)) return true;
    return false;
  }

  // Reference mode shown without a modal loop of its own.
  void OpenReference(const QString& goodsTurn) {
    // The window is shown first and without exec(), so control returns here and the test can press
    // buttons one after another. A failed ASSERT leaves this helper alone, not the test that
    // called it.
    form_->show();
    ASSERT_TRUE(form_->ShowReference(goodsTurn));
  }

  // Selects the first grid row whose movement matches, as a click does.
  bool ClickRow(const std::function<bool(const MovementRow&)>& match) {
    // Moves the grid's current row and calls the click handler directly, without a mouse event;
    // ClickShop below sends a real one. Rows for which GetRowAt has no movement are passed over.
    // The result is false when nothing matches, which the cancel test uses to show that the
    // shipment has left the grid.
    XyxGrid* grid = form_->ShipmentGrid;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
      MovementRow row;
      if (form_->DispList().GetRowAt(r, row) && match(row)) {
        grid->SetRow(r);
        form_->ShipmentGridClick();
        return true;
      }
    }
    return false;
  }

  // The grid row that shows the sale to this shop; -1 when none does.
  int ShopRow(const QString& shop) const {
    // Side 1 marks the rows that come from shipments, Side 0 the receiving rows. The side is
    // compared as well as the shop, so that a receiving row cannot be taken for a sale.
    const XyxGrid* grid = form_->ShipmentGrid;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
      MovementRow row;
      if (form_->DispList().GetRowAt(r, row) && row.Side == 1 && row.出庫先 == shop) return r;
    }
    return -1;
  }
  // A click of the mouse on that row.
  void ClickShop(const QString& shop) {
    // The row is looked up anew for each click, since a change of date can move a sale to another
    // place in the grid. The mouse event goes through the grid's own selection and is aimed at the
    // middle of column 1.
    const int r = ShopRow(shop);
    ASSERT_GE(r, 0) << shop.toStdString();
    gridtest::Click(*form_->ShipmentGrid, gridtest::CellCentre(*form_->ShipmentGrid, 1, r));
  }
  // Selects the whole text of a box and types `text` over it.
  static void TypeOver(QLineEdit* box, const QString& text) {
    // Sends real key strokes, so the box goes through its input checks and reports a change at
    // each character. The first key replaces the selected text; typing 1.5 passes through "1" and
    // "1." on the way.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
  }

  // Builds a test for ClickRow. On side 1 the kinds used here are 2 for a shipment, 3 for a
  // return, 6 for a divided set and 7 for a used part; side 0 with kind 0 is an ordinary receipt.
  // Both numbers are needed because 種別 is compared within a side.
  static std::function<bool(const MovementRow&)> Kind(int side, int kind) {
    return [side, kind](const MovementRow& r) { return r.Side == side && r.種別 == kind; };
  }

  std::unique_ptr<TDeliveryForm> form_;
  std::unique_ptr<kv::ScopedMessagePresenter> presenter_;
  // Chooses the answer to a question from its text. Left empty, it means Yes to everything.
  std::function<int(const QString&)> answer_;
  QStringList messages_;
  // Once set, it stays set for the rest of the test. TearDown checks it, so a question asked
  // inside a transaction fails whichever test caused it, even one that looks at something else.
  bool askedInsideTransaction_ = false;
  ProjectSettingsRecord savedSettings_;
  int savedTimeout_ = 0;
};

// ------------------------------------------------------------------ new shipment

TEST_F(DeliveryWindow, AShipmentFromTheWindowWritesEveryRowAndRefreshesTheMainList) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("A1"), QStringLiteral("白い皿"), 100));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("A1"), 10));
  ASSERT_TRUE(SetPlannedPrice(QStringLiteral("A1"), 500));
  FakeMainWindow main;
  main.watched = QStringLiteral("A1");
  EXPECT_EQ(FindFormByName(QStringLiteral("DeliveryForm")), form_.get());
  // Read before the shipment, because the write uses up this number and moves the counter on.
  const QString counter = Counter();

  // StartShipment does not return until the window is closed. What the user does in it must
  // therefore be handed over beforehand; it runs while the window is open, and its last click ends
  // the modal loop.
  kvtest::WhenModal([this] { return form_.get(); },
                    [this] {
                      EXPECT_EQ(form_->windowTitle(), QStringLiteral("出庫処理　品番[A1] 商品名[白い皿]"));
                      // The window opens with one piece, so 出庫金額 is 1 times the cost of 100. The
                      // price beside it is the 予定価格 of 500 stored above.
                      EXPECT_EQ(form_->ShipmentMoneyEdit->text(), QStringLiteral("100"));
                      EXPECT_EQ(form_->SellingPriceEdit->text(), QStringLiteral("500"));
                      EXPECT_TRUE(form_->ShipmentMoneyEdit->isReadOnly());
                      EXPECT_TRUE(form_->ShipmentChangeBtn->isHidden());
                      form_->SalesNumberEdit->setText(QStringLiteral("2"));
                      form_->ShipmentNameEdit->SetText(QStringLiteral("山田商店"));
                      form_->ShipmentManagementBtn->Click();
                    });
  EXPECT_TRUE(form_->StartShipment(QStringLiteral("A1"), false));
  EXPECT_TRUE(Asked(QStringLiteral("品番[A1] 商品名[白い皿]を出庫してもよろしいですか")));

  const QStringList rows = Rows(QStringLiteral(
      "SELECT 種別,出庫数,販売価格,ID,通し番号,時刻,販売日,出庫先 FROM 販売データ WHERE 品番='A1'"));
  ASSERT_EQ(rows.size(), 1);
  const QStringList c = rows.front().split(QLatin1Char('\t'));
  EXPECT_EQ(c[0], QStringLiteral("2"));
  EXPECT_EQ(c[1].toDouble(), 2);
  EXPECT_EQ(c[2].toDouble(), 500);
  // A new row gets an ID in the form of a GUID with braces and capital hex digits.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$")).match(c[3]).hasMatch())
      << c[3].toStdString();
  EXPECT_EQ(c[4], counter);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}$")).match(c[5]).hasMatch());
  EXPECT_EQ(c[6], QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
  EXPECT_EQ(c[7], QStringLiteral("山田商店"));
  EXPECT_EQ(Counter().toInt(), counter.toInt() + 1);
  QStringList names;
  InputHistory::GetValues(QStringLiteral("ShipmentNameEdit"), names);
  EXPECT_TRUE(names.contains(QStringLiteral("山田商店")));
  // Ten received less two shipped leave 8 in stock and 2 shipped out, and CheckConsistency at the
  // end finds no difference between the totals and the rows. The refresh seen by the main window
  // must also show 8: the list in memory has to be reloaded before the refresh, not after it.
  EXPECT_EQ(Cell(QStringLiteral("SELECT 在庫数 || '/' || 出庫数 FROM 在庫データ WHERE 品番='A1'")),
            QStringLiteral("8/2"));
  EXPECT_EQ(main.refreshes, 1);
  EXPECT_EQ(main.shownStock, 8);
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("A1")}}).isEmpty());
}

TEST_F(DeliveryWindow, QuestionsNameTheColumnsByTheirDisplayNamesButTheRereadTextKeepsTheFixedName) {
  // Only the name shown for the column is changed; its key stays 品番. The question about the stock
  // has to use the new name, while the text about an item that has vanished has 品番 written into
  // it.
  for (ItemDef& item : StockListItems)
    if (item.key == QStringLiteral("品番")) item.displayName = QStringLiteral("コード");
  // One received and one shipped leave exactly 0 in stock, which is what brings up the question
  // before the window opens.
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("Z1"), QStringLiteral("在庫なし")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("Z1"), 1));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("Z1"), 1));
  AnswerNoTo(QStringLiteral("在庫はありません"));
  EXPECT_FALSE(form_->StartShipment(QStringLiteral("Z1"), false));
  EXPECT_TRUE(Asked(QStringLiteral("指定されたコード[Z1]の在庫はありません。")));

  PrepareEntry(QStringLiteral("A001"));
  SecondConnection other(DbPath());
  // The item disappears after the window has loaded it. The window's own copy still looks
  // complete, so the loss is noticed when the registration reads the row again.
  ASSERT_EQ(other.Exec("DELETE FROM 在庫データ WHERE 品番='A001'"), SQLITE_OK);
  EXPECT_FALSE(form_->RegisterShipment());
  EXPECT_TRUE(Asked(QStringLiteral("指定の品番[A001]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。")));
}

TEST_F(DeliveryWindow, ContinuousCaptureWritesWithoutConfirmationAndFallsBackToOrdinaryEntry) {
  // Written 100 ms after the show, without the confirmation; the window closes itself.
  kvtest::WhenModal([this] { return form_.get(); },
                    [this] {
                      EXPECT_TRUE(form_->DeliveryTimer->isActive());
                      EXPECT_EQ(form_->DeliveryTimer->interval(), 100);
                      // The timer is stopped and its handler called by hand, so the result does
                      // not hang on 100 ms passing and the handler cannot run a second time.
                      form_->DeliveryTimer->stop();
                      form_->DeliveryTimerTimer();
                    });
  EXPECT_TRUE(form_->StartShipment(QStringLiteral("A001"), true));
  EXPECT_FALSE(Asked(QStringLiteral("を出庫してもよろしいですか")));
  EXPECT_EQ(StockOf(QStringLiteral("A001")), QStringLiteral("11"));

  // -1 in stock: opens without asking, then the below-zero question; No keeps the window open.
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("M1"), QStringLiteral("マイナス")));
  // One received and two shipped give -1. One more piece would bring -2, so the below-zero
  // question is the one that must appear.
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("M1"), 1));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("M1"), 2));
  messages_.clear();
  AnswerNoTo(QStringLiteral("0未満になります"));
  bool stayedOpen = false;
  kvtest::WhenModal([this] { return form_.get(); },
                    [this, &stayedOpen] {
                      form_->DeliveryTimer->stop();
                      form_->DeliveryTimerTimer();
                      // A No ends the continuous mode but not the window. From here on the entry
                      // is an ordinary one, and the button press below has to ask for the
                      // confirmation that continuous capture leaves out.
                      stayedOpen = form_->isVisible() && !form_->Continuous();
                      EXPECT_FALSE(Asked(QStringLiteral("在庫はありません")));
                      EXPECT_TRUE(Asked(QStringLiteral("出庫数が1の場合、在庫数が0未満になります。\n処理を続行しますか。")));
                      messages_.clear();
                      // The rule that said No is removed, so the second attempt gets Yes to both
                      // questions and the stock goes from -1 to -2.
                      answer_ = nullptr;
                      form_->ShipmentManagementBtn->Click();
                    });
  EXPECT_TRUE(form_->StartShipment(QStringLiteral("M1"), true));
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(Asked(QStringLiteral("を出庫してもよろしいですか")));
  EXPECT_EQ(StockOf(QStringLiteral("M1")), QStringLiteral("-2"));
  EXPECT_FALSE(form_->DeliveryTimer->isActive());
  EXPECT_FALSE(form_->ShowAfterTimer->isActive());
}

TEST_F(DeliveryWindow, AnItemWithNothingInStockAsksBeforeTheWindowOpens) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("Z1"), QStringLiteral("在庫なし")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("Z1"), 1));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("Z1"), 1));
  AnswerNoTo(QStringLiteral("在庫はありません"));
  // A stock of exactly 0 asks before the window opens, even in continuous capture, whereas the -1
  // of the test above opens without this question. After No the one sales row is the one added by
  // the setup.
  EXPECT_FALSE(form_->StartShipment(QStringLiteral("Z1"), true));
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(SalesRowsOf(QStringLiteral("Z1")), 1);
  messages_.clear();
  // An item that does not exist is reported and gives false without a window being opened, so no
  // modal step has to be prepared for it.
  EXPECT_FALSE(form_->StartShipment(QStringLiteral("NONE"), false));
  EXPECT_TRUE(Asked(QStringLiteral("出庫処理に伴う品番[NONE]の在庫情報の取得に失敗しました。")));
}

namespace {

// Sends a single key press straight to the given widget, whether or not it has the focus. A walk
// can thus start at any box without being led there first. No release follows.
void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent e(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(w, &e);
}

}  // namespace

TEST_F(DeliveryWindow, EnterWalksTheInputsAndTheMenuMarksWhatIsAnInputTarget) {
  QWidget* afterTarget = nullptr;
  kvtest::WhenModal([this] { return form_.get(); },
                    [&] {
                      // Qt reports a focus widget for the active window alone, so the window is
                      // activated and the waiting events are handled before the focus is looked
                      // at.
                      form_->activateWindow();
                      QApplication::processEvents();
                      EXPECT_TRUE(form_->ShowAfterTimer->isActive());
                      // The handler that sets the first focus is called by hand in place of
                      // waiting for its timer. The widget it chose is kept and compared after the
                      // window has closed.
                      form_->ShowAfterTimer->stop();
                      form_->ShowAfterTimerTimer();
                      afterTarget = QApplication::focusWidget();
                      Press(form_->ShipmentNameEdit, Qt::Key_Return);
                      EXPECT_EQ(QApplication::focusWidget(), form_->ChargePersonEdit);
                      Press(form_->SalesNumberEdit, Qt::Key_Return);
                      EXPECT_EQ(QApplication::focusWidget(), form_->SellingPriceEdit);  // 出庫金額 is read-only
                      Press(form_->SellingPriceEdit, Qt::Key_Up);
                      EXPECT_EQ(QApplication::focusWidget(), form_->SalesNumberEdit);
                      // An empty memo afterwards shows that Return was taken as a step through the
                      // inputs and put no line break into the text.
                      Press(form_->ProductsMemo, Qt::Key_Return);  // caret at the very start
                      EXPECT_EQ(form_->ProductsMemo->toPlainText(), QString());

                      // 2024 is a leap year, so one day after 02/28 is 02/29 and not 03/01; the
                      // step back has to return to 02/28.
                      form_->SalesDayEdit->setText(QStringLiteral("2024/02/28"));
                      form_->DateUpDown->Step(1);
                      EXPECT_EQ(form_->SalesDayEdit->text(), QStringLiteral("2024/02/29"));
                      form_->DateUpDown->Step(-1);
                      EXPECT_EQ(form_->SalesDayEdit->text(), QStringLiteral("2024/02/28"));

                      // The quantity cannot be excluded from the entry, so its menu lacks the
                      // input target item, while the note's menu has it. The menu is hidden
                      // between the two requests so that the second one sets it up anew.
                      emit form_->SalesNumberEdit->customContextMenuRequested(QPoint(2, 2));
                      EXPECT_FALSE(form_->InputTargetMenu->isVisible());
                      form_->EditPopupMenu->hide();
                      emit form_->NoteEdit->customContextMenuRequested(QPoint(2, 2));
                      EXPECT_TRUE(form_->InputTargetMenu->isVisible());
                      EXPECT_TRUE(form_->InputTargetMenu->isChecked());
                      form_->InputTargetMenu->trigger();
                      EXPECT_FALSE(form_->InputTargetMenu->isChecked());
                      form_->EditPopupMenu->hide();
                      EXPECT_FALSE(form_->NoteEdit->isReadOnly());  // from the next entry on
                      form_->CancelBtn->Click();
                    });
  EXPECT_FALSE(form_->StartShipment(QStringLiteral("A001"), false));
  EXPECT_EQ(afterTarget, form_->ShipmentNameEdit);
  EXPECT_TRUE(Asked(QStringLiteral("入力対象の有無の設定を行いました。\n次回入力時(出庫、出庫変更)に反映されます。")));
  // The choice is stored under the form's and the box's name, with InputNG true for a box that is
  // no input target. The window reads it when the next entry starts, which the second
  // StartShipment below shows.
  EXPECT_TRUE(FindInputTarget(QStringLiteral("DeliveryForm"), QStringLiteral("NoteEdit")).InputNG);
  EXPECT_EQ(SalesRowsOf(QStringLiteral("A001")), 1);

  bool noteLocked = false, quantityOpen = false;
  // The second entry is where the stored choice takes effect: the note is locked and the quantity
  // stays open. The values are noted while the window is up, because closing it opens the inputs
  // again.
  kvtest::WhenModal([this] { return form_.get(); },
                    [&] {
                      noteLocked = form_->NoteEdit->isReadOnly();
                      quantityOpen = !form_->SalesNumberEdit->isReadOnly();
                      form_->reject();
                    });
  EXPECT_FALSE(form_->StartShipment(QStringLiteral("A001"), false));
  EXPECT_TRUE(noteLocked);
  EXPECT_TRUE(quantityOpen);
  // Closing leaves every input open and empty, both timers stopped.
  EXPECT_FALSE(form_->NoteEdit->isReadOnly());
  EXPECT_TRUE(form_->SalesNumberEdit->text().isEmpty());
  EXPECT_FALSE(form_->DeliveryTimer->isActive());
}

TEST_F(DeliveryWindow, CancelAndAGridClickLeaveChangeAndReturnEntryWithoutWriting) {
  const QString before = kvtest::DumpTouchedTables();
  OpenReference(QStringLiteral("A001"));
  ASSERT_TRUE(ClickRow(Kind(1, 2)));
  form_->ShipmentChangeBtn->Click();
  ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
  // The 9 is typed but not registered. No answer rule is set, so whatever the window asks is
  // answered Yes and the entry is given up. The dump compared at the end shows that the 9 did not
  // reach the file.
  form_->SalesNumberEdit->setText(QStringLiteral("9"));
  ASSERT_TRUE(ClickRow(Kind(0, 0)));  // a click abandons the change
  EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
  EXPECT_EQ(form_->CancelBtn->GetCaption(), QStringLiteral("閉じる"));
  EXPECT_TRUE(form_->SalesNumberEdit->isReadOnly());

  ASSERT_TRUE(ClickRow(Kind(0, 0)));
  form_->WarehousingReturnBtn->Click();
  ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeReturn);
  EXPECT_EQ(form_->CancelBtn->GetCaption(), QStringLiteral("キャンセル"));
  form_->CancelBtn->Click();
  EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
  EXPECT_EQ(form_->CancelBtn->GetCaption(), QStringLiteral("閉じる"));
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

// Esc in a change or a return does what the window's キャンセル does: back
// to the reference, the window open and nothing written; in the reference
// it closes the window as 閉じる does.
TEST_F(DeliveryWindow, EscInAChangeOrAReturnGoesBackAsItsCancelDoes) {
  const QString before = kvtest::DumpTouchedTables();
  OpenReference(QStringLiteral("A001"));
  // The window must be the active one for setFocus to take hold and for the key strokes to reach
  // the focused box.
  QApplication::setActiveWindow(form_.get());
  const struct {
    const char* entry;
    std::function<bool(const MovementRow&)> row;
    // A pointer to the member and not to a button: the table names which button of the form a case
    // presses, and the form is joined to it with ->* in the loop.
    TBitBtn2* TDeliveryForm::*button;
    int mode;
  } entries[] = {{"change", Kind(1, 2), &TDeliveryForm::ShipmentChangeBtn, TDeliveryForm::ModeChange},
                 {"return", Kind(0, 0), &TDeliveryForm::WarehousingReturnBtn, TDeliveryForm::ModeReturn}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry);
    ASSERT_TRUE(ClickRow(e.row));
    (form_.get()->*e.button)->Click();
    ASSERT_EQ(form_->GetMode(), e.mode);
    form_->SalesNumberEdit->setFocus();
    form_->SalesNumberEdit->setText(QStringLiteral("9"));
    // The key goes to the quantity box and not to the window, as it does while someone types. The
    // box has to let Esc through, and the window has to take it as leaving the entry, not as
    // closing.
    QTest::keyClick(form_->SalesNumberEdit, Qt::Key_Escape);
    EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
    EXPECT_EQ(form_->CancelBtn->GetCaption(), QStringLiteral("閉じる"));
    EXPECT_TRUE(form_->isVisible());
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  QTest::keyClick(form_->ShipmentGrid, Qt::Key_Escape);
  EXPECT_FALSE(form_->isVisible());
}

// ------------------------------------------------------------------ money fields

TEST_F(DeliveryWindow, MoneyFieldsFollowTheFeeSettings) {
  PrepareEntry(QStringLiteral("A001"));
  // The fee is worked out from the unit price: 3.5 % of 1,010 is 35.35 and of 1,020 is 35.7.
  // Rounding 0 cuts both to 35, 1 raises both to 36, and 2 takes the nearest, 35 and 36. The
  // payment is price times two pieces.
  struct Case {
    const char* rate;
    int rounding;
    // Adds the fee to the payment, once for each piece: 2 times 1,000 and 2 times 35 make 2,070,
    // against 2,000 when it is off.
    bool feeIntoPayment;
    const char* price;
    const char* fee;
    const char* payment;
  } cases[] = {
      {"3.5", 0, false, "1,010", "35", "2,020"},  {"3.5", 1, false, "1,010", "36", "2,020"},
      {"3.5", 2, false, "1,010", "35", "2,020"},  {"3.5", 0, false, "1,020", "35", "2,040"},
      {"3.5", 1, false, "1,020", "36", "2,040"},  {"3.5", 2, false, "1,020", "36", "2,040"},
      {"3.5", 0, true, "1,000", "35", "2,070"},   {"3.5", 0, false, "1,000", "35", "2,000"},
      {"", 0, false, "1,000", "0", "2,000"},      {"abc", 0, false, "1,000", "10", "2,000"},
      // No price: the payment goes, the fee keeps what the case before left.
      {"3.5", 0, false, "", "10", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rate) + " " + std::to_string(c.rounding) + " " + c.price);
    ProjectSettings.RATE02 = QString::fromUtf8(c.rate);
    ProjectSettings.RATETYP02 = c.rounding;
    ProjectSettings.RATEACCURACY02 = 0;
    ProjectSettings.ISPAYMENTMONEYCALC = c.feeIntoPayment;
    // The price is emptied first, so that putting it in counts as a change even when the case
    // before had the same one. The quantity comes before the price because a changed quantity puts
    // the planned price back over a typed one.
    form_->SellingPriceEdit->clear();
    form_->SalesNumberEdit->setText(QStringLiteral("2"));
    form_->SellingPriceEdit->setText(QString::fromUtf8(c.price));
    EXPECT_EQ(form_->FeeEdit->text(), QString::fromUtf8(c.fee));
    EXPECT_EQ(form_->PaymentMoneyEdit->text(), QString::fromUtf8(c.payment));
  }
}

TEST_F(DeliveryWindow, GrossProfitIsComputedOnlyFromWhatIsThereAndShowsRedBelowZero) {
  PrepareEntry(QStringLiteral("A001"));
  // Price and quantity are settled first, since a change to them works the other boxes out again.
  // The figures set by hand after them would otherwise be overwritten.
  form_->SellingPriceEdit->clear();
  form_->SalesNumberEdit->setText(QStringLiteral("2"));
  form_->ShipmentMoneyEdit->setText(QStringLiteral("1,200"));
  form_->ProcessCostEdit->setText(QStringLiteral("100"));
  form_->FeeEdit->setText(QStringLiteral("35"));
  form_->PaymentMoneyEdit->setText(QStringLiteral("2,000"));
  // The fee counts for each of the two pieces: 2,000 - 1,200 - 100 - 2 times 35 = 630. With a
  // payment of 1,000 the same sum is -370, and the colour changes with the sign.
  EXPECT_EQ(form_->GrossProfitEdit->text(), QStringLiteral("630"));
  EXPECT_EQ(form_->GrossProfitEdit->GetFont().color, clBlack);
  form_->PaymentMoneyEdit->setText(QStringLiteral("1,000"));
  EXPECT_EQ(form_->GrossProfitEdit->text(), QStringLiteral("-370"));
  EXPECT_EQ(form_->GrossProfitEdit->GetFont().color, clRed);

  ProjectSettings.PAYMENTMONEY = false;
  form_->PaymentMoneyEdit->clear();
  form_->ProcessCostEdit->clear();
  form_->FeeEdit->clear();
  EXPECT_EQ(form_->GrossProfitEdit->text(), QString());
  // With PAYMENTMONEY on, the empty 振込金額 counts as 0, and the result is 0 - 1,200 - 100 = -1,300.
  // Before, with it off and the boxes empty, no profit was shown at all.
  ProjectSettings.PAYMENTMONEY = true;
  form_->ProcessCostEdit->setText(QStringLiteral("100"));
  EXPECT_EQ(form_->GrossProfitEdit->text(), QStringLiteral("-1,300"));
}

TEST_F(DeliveryWindow, ChangingTheQuantityPutsThePlannedPriceBack) {
  ASSERT_TRUE(SetPlannedPrice(QStringLiteral("A001"), 500));
  PrepareEntry(QStringLiteral("A001"));
  form_->SellingPriceEdit->setText(QStringLiteral("777"));
  // The 777 typed before is lost here: a new quantity brings back the planned 500. 出庫金額 follows
  // the cost and not the price, 3 times 120 = 360.
  form_->SalesNumberEdit->setText(QStringLiteral("3"));
  EXPECT_EQ(form_->SellingPriceEdit->text(), QStringLiteral("500"));
  EXPECT_EQ(form_->ShipmentMoneyEdit->text(), QStringLiteral("360"));
  // Without a quantity there is nothing to multiply, so price and amount become empty and do not
  // turn to 0.
  form_->SalesNumberEdit->clear();
  EXPECT_EQ(form_->SellingPriceEdit->text(), QString());
  EXPECT_EQ(form_->ShipmentMoneyEdit->text(), QString());
}

// The 出庫金額 box while the quantity is typed is the one exact product of
// 原価 and 出庫数, as the stored row and the stock list work it out: 1.5
// pieces at 0.3333 are 0.5, not the binary 0.49995 cut to 0.4999.
TEST_F(DeliveryWindow, TheShippedAmountWhileTypingIsTheExactProduct) {
  ASSERT_TRUE(kvtest::ChangeCost(QStringLiteral("A001"), 0.3333));
  PrepareEntry(QStringLiteral("A001"));
  form_->show();
  // Typed key by key, so the amount is worked out for "1" and "1." as well before the final 1.5.
  // Each of these texts has to be left standing in the box.
  TypeOver(form_->SalesNumberEdit, QStringLiteral("1.5"));
  EXPECT_EQ(form_->SalesNumberEdit->text(), QStringLiteral("1.5"));
  EXPECT_EQ(form_->ShipmentMoneyEdit->text(), QStringLiteral("0.5"));
  TypeOver(form_->SalesNumberEdit, QStringLiteral("3"));
  EXPECT_EQ(form_->ShipmentMoneyEdit->text(), QStringLiteral("0.9999"));
}

// ------------------------------------------------------------------ bad input

TEST_F(DeliveryWindow, BadInputIsRefusedWithItsMessageAndWritesNothing) {
  // Each case starts from an entry that would be accepted and spoils one box, so the message can
  // come from that box alone. The lengths are one above the limit named in the message. The price
  // has 18 digits, more than a double holds exactly, and the quantity lies above the currency
  // type's upper end of about 922 trillion.
  struct Case {
    const char* name;
    std::function<void(TDeliveryForm&)> edit;
    const char* message;
  } cases[] = {
      {"empty quantity", [](TDeliveryForm& f) { f.SalesNumberEdit->clear(); }, "出庫数が入力されていません"},
      {"empty day", [](TDeliveryForm& f) { f.SalesDayEdit->clear(); }, "販売日が入力されていません"},
      {"no such day", [](TDeliveryForm& f) { f.SalesDayEdit->setText(QStringLiteral("2024/2/30")); },
       "販売日[2024/2/30]が不正です。"},
      {"memo of 4097", [](TDeliveryForm& f) { f.ProductsMemo->setPlainText(QString(4097, QChar(u'あ'))); },
       "出庫先詳細の文字列が長すぎます。(4096文字以内)"},
      {"note of 257", [](TDeliveryForm& f) { f.NoteEdit->setText(QString(257, QChar(u'x'))); },
       "備考の文字列が長すぎます。(256文字以内)"},
      {"destination of 256", [](TDeliveryForm& f) { f.ShipmentNameEdit->SetText(QString(256, QChar(u'x'))); },
       "出庫先の文字列が長すぎます。(255文字以内)"},
      {"person of 256", [](TDeliveryForm& f) { f.ChargePersonEdit->SetText(QString(256, QChar(u'x'))); },
       "担当者の文字列が長すぎます。(255文字以内)"},
      {"a price with more decimals than its size keeps",
       [](TDeliveryForm& f) { f.SellingPriceEdit->setText(QStringLiteral("12345678901234.5678")); },
       "販売価格[12345678901234.5678]\n小数点以下のある数値が大きすぎるため、正確に格納できません。"},
      {"a quantity beyond the currency range",
       [](TDeliveryForm& f) { f.SalesNumberEdit->setText(QStringLiteral("1000000000000000")); },
       "出庫数[1000000000000000]\n値が通貨型の範囲を超えています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrepareEntry(QStringLiteral("A001"));
    form_->ShipmentNameEdit->SetText(QStringLiteral("新しい出庫先"));
    c.edit(*form_);
    // Taken after the typing and just before the registration, so a difference can only come from
    // the refused attempt.
    const QString before = kvtest::DumpTouchedTables();
    messages_.clear();
    EXPECT_FALSE(form_->RegisterShipment());
    EXPECT_TRUE(Asked(QString::fromUtf8(c.message))) << messages_.join('|').toStdString();
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    // PrepareEntry and the line after it set quantity, day and destination afresh, but not these
    // three boxes. An overlong text left in them would have the next case refused with the wrong
    // message.
    form_->ProductsMemo->clear();
    form_->NoteEdit->clear();
    form_->ChargePersonEdit->SetText(QString());
  }
}

TEST_F(DeliveryWindow, LimitsAcceptTheirLastLengthDatesAreStoredInOneFormAndQuotesShip) {
  // The apostrophe in the code runs through the statements of the whole shipment. An unquoted one
  // would end the SQL text early and make the write fail.
  PrepareEntry(QStringLiteral("A'1"));
  // 4096 characters is the last length the memo accepts; the test above is refused with one more.
  form_->ProductsMemo->setPlainText(QString(4096, QChar(u'あ')));
  form_->NoteEdit->setText(QString(255, QChar(u'x')));
  form_->ShipmentNameEdit->SetText(QString(255, QChar(u'x')));
  // A day typed without separators is accepted and stored as 2024/01/05, the form the other rows
  // use. The stock goes from 7 to 6.
  form_->SalesDayEdit->setText(QStringLiteral("20240105"));
  ASSERT_TRUE(form_->RegisterShipment()) << messages_.join('|').toStdString();
  EXPECT_EQ(Cell(QStringLiteral("SELECT 販売日 FROM 販売データ WHERE 品番='A''1'")), QStringLiteral("2024/01/05"));
  EXPECT_EQ(StockOf(QStringLiteral("A'1")), QStringLiteral("6"));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("A'1")}}).isEmpty());
}

// ------------------------------------------------------------------ reference and rows

// The window wears the program's own title bar, like the other windows: the
// caption in white on the house blue, every control below it.
TEST_F(DeliveryWindow, TheWindowHasTheHouseTitleBarAboveItsControls) {
  form_->show();
  QApplication::processEvents();
  EXPECT_TRUE(form_->windowFlags().testFlag(Qt::FramelessWindowHint));
  const kv::TitleBar* bar = kv::TitleBar::Find(form_.get());
  ASSERT_NE(bar, nullptr);
  const QImage img = kv::test::Render(*form_);
  // Either colour will do, because it is not certain that the test's window is the active one when
  // it is drawn.
  const QColor active(16, 97, 165), inactive(66, 130, 181);
  const QColor barColour = img.pixelColor(4, 4);
  EXPECT_TRUE(barColour == active || barColour == inactive) << barColour.name().toStdString();
  // White pixels within the first 200 columns of the bar stand for the caption. A bar painted
  // without text would have none, and the bounds would be null.
  EXPECT_FALSE(kv::test::BoundsOf(img.copy(0, 0, 200, bar->height()), Qt::white).isNull()) << "no caption drawn";
  for (QWidget* w : form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // The bar itself and hidden controls are passed over; a button hidden in this mode may lie
    // anywhere. The direct children are enough, since whatever lies inside them moves with them.
    if (w == bar || !w->isVisible()) continue;
    EXPECT_GE(w->y(), bar->height()) << w->objectName().toStdString();
  }
}

// Row 0 the header, row 1 the item's totals, the movements below them.
TEST_F(DeliveryWindow, HistoryShowsTheTotalsRowApartFromTheMovements) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("H001"), QStringLiteral("履歴の品")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("H001"), 10, QStringLiteral("2024/04/01")));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("H001"), 1, QStringLiteral("2024/04/02")));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("H001"), 1, QStringLiteral("2024/04/03")));
  OpenReference(QStringLiteral("H001"));
  // The expected table is kept in the shared test helpers, so the items and dates entered above
  // have to match it. The rows are joined into one text so that a failure prints both tables
  // whole.
  EXPECT_EQ(kvtest::ShownHistoryRows(*form_->ShipmentGrid, kvtest::kReceiptAndTwoShipmentsHeaders()).join("\n").toStdString(),
            kvtest::kReceiptAndTwoShipmentsRows().join("\n").toStdString());
}

// A history that cannot be read (another copy holds the file) shows no
// rows, not those of the item shown before; once readable it shows again.
TEST_F(DeliveryWindow, AHistoryThatCannotBeReadShowsNoRowsOfTheItemBefore) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("H001"), QStringLiteral("履歴の品")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("H001"), 10, QStringLiteral("2024/04/01")));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("H001"), 1, QStringLiteral("2024/04/02")));
  ASSERT_GE(LoadStockListItems(false), 0);
  OpenReference(QStringLiteral("A001"));
  ASSERT_TRUE(form_->ShipmentGrid->isVisible());
  ASSERT_FALSE(form_->DispList().Rows.empty());

  // Without this the movements could come from what is kept in memory, and the lock below would
  // have nothing to stop.
  kv::ForgetItemMovements();
  SecondConnection other(DbPath());
  // An exclusive lock is needed because reading is what has to fail. BEGIN IMMEDIATE, used in the
  // tests about writing, holds off other writers but still lets them read.
  ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  // The load still reports success, as the item itself is known; what is missing is its history.
  // The grid therefore gives way to the label, and A001's rows must be gone.
  ASSERT_TRUE(form_->LoadItemHistory(QStringLiteral("H001")));
  EXPECT_TRUE(form_->DispList().Rows.empty());
  EXPECT_FALSE(form_->ShipmentGrid->isVisible());
  EXPECT_TRUE(form_->NoShipmentLabel->isVisible());
  ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);

  ASSERT_TRUE(form_->LoadItemHistory(QStringLiteral("H001")));
  EXPECT_TRUE(form_->ShipmentGrid->isVisible());
  // The receipt and the shipment. The row of totals that the grid shows is not one of DispList's
  // Rows.
  EXPECT_EQ(form_->DispList().Rows.size(), 2u);
}

TEST_F(DeliveryWindow, EachRowKindShowsItsButtons) {
  ASSERT_TRUE(AddKindRow(QStringLiteral("A001"), 3, 1));
  ASSERT_TRUE(AddKindRow(QStringLiteral("A001"), 6, 1));
  ASSERT_TRUE(AddKindRow(QStringLiteral("A001"), 7, 1));
  // One line for each kind of row, with the buttons it must offer. The item and the pair of side
  // and kind pick the row; the flags that follow are compared with the window after the click.
  struct Case {
    const char* item;
    int side, kind;
    bool change, cancel, giveBack, returnCancel, divide, parts, bill, map;
  } cases[] = {
      {"A001", 1, 2, true, true, false, false, false, false, true, true},
      {"A001", 1, 3, false, false, false, true, false, false, false, true},
      {"A001", 1, 6, false, false, false, false, true, false, false, true},
      {"A001", 1, 7, false, false, false, false, false, true, false, true},
      {"A001", 0, 0, false, false, true, false, false, false, false, false},
      {"B001", 0, 4, false, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " kind " + std::to_string(c.kind));
    OpenReference(QString::fromUtf8(c.item));
    ASSERT_TRUE(ClickRow(Kind(c.side, c.kind)));
    EXPECT_TRUE(form_->ShipmentManagementBtn->isHidden());
    // The change button stays in sight for all kinds and is merely disabled where it does not
    // apply, and the bill button is likewise checked by its enabled state. The other row actions
    // are hidden when they do not fit.
    EXPECT_FALSE(form_->ShipmentChangeBtn->isHidden());
    EXPECT_EQ(form_->ShipmentChangeBtn->GetEnabled(), c.change);
    EXPECT_EQ(!form_->ShipmentCancelBtn->isHidden(), c.cancel);
    EXPECT_EQ(!form_->WarehousingReturnBtn->isHidden(), c.giveBack);
    EXPECT_EQ(!form_->ReturnCancelBtn->isHidden(), c.returnCancel);
    EXPECT_EQ(!form_->cancelDivideBtn->isHidden(), c.divide);
    EXPECT_EQ(!form_->PartsCancelBtn->isHidden(), c.parts);
    EXPECT_EQ(form_->MakeBillBtn->GetEnabled(), c.bill);
    EXPECT_EQ(!form_->MapBtn->isHidden(), c.map);
    // The rows of the shipment side carry the keys by which a command finds the stored row again;
    // the receiving rows do not.
    EXPECT_EQ(MovementRowHasKeys(form_->SelectedRow()), c.side == 1);
  }
}

TEST_F(DeliveryWindow, AShownShipmentRowKeepsItsOwnMoneyFields) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("K1"), QStringLiteral("金額の品"), 120));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("K1"), 10));
  ASSERT_TRUE(SetPlannedPrice(QStringLiteral("K1"), 500));
  SalesDataList list;
  SalesDataRecord row;
  SalesDataRecordInitGoodsTurn(row, QStringLiteral("K1"));
  row.出庫数 = 2;
  // The stored figures on purpose do not agree with what the window would work out. By its own sum
  // the profit would be 1,993 - 240 - 2 times 7 = 1,739, so -5 appears only if the row's own value
  // is shown.
  row.販売価格 = 1000;
  row.手数料 = 7;
  row.振込金額 = 1993;
  row.粗利 = -5;
  row.販売日 = QStringLiteral("2024/04/09");
  row.出庫先 = QStringLiteral("表示先");
  row.種別 = 2;
  row.通し番号 = NextSerialNumber();
  ASSERT_TRUE(list.Add(row, true));
  ProjectSettings.RATE02 = QStringLiteral("10");  // a computed fee would be 100
  OpenReference(QStringLiteral("K1"));
  ASSERT_TRUE(ClickRow(Kind(1, 2)));
  EXPECT_EQ(form_->SalesNumberEdit->text(), QStringLiteral("2"));
  EXPECT_EQ(form_->SellingPriceEdit->text(), QStringLiteral("1,000"));
  EXPECT_EQ(form_->FeeEdit->text(), QStringLiteral("7"));
  EXPECT_EQ(form_->PaymentMoneyEdit->text(), QStringLiteral("1,993"));
  EXPECT_EQ(form_->GrossProfitEdit->text(), QStringLiteral("-5"));
  EXPECT_EQ(form_->GrossProfitEdit->GetFont().color, clRed);
  // This amount is worked out from the item's cost, 2 times 120, and not taken from the figures
  // stored above.
  EXPECT_EQ(form_->ShipmentMoneyEdit->text(), QStringLiteral("240"));
  EXPECT_EQ(form_->ShipmentNameEdit->text(), QStringLiteral("表示先"));
  EXPECT_TRUE(form_->SalesNumberEdit->isReadOnly());
}

TEST_F(DeliveryWindow, AChangedShipmentKeepsItsIdAndTimeAndAsksOnlyWhenStockWouldFallBelowZero) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("C1"), QStringLiteral("変更の品")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("C1"), 7));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("C1"), 5));
  const QString id = Cell(QStringLiteral("SELECT ID FROM 販売データ WHERE 品番='C1'"));
  // Seven received and five shipped leave 2. The change first gives the old five back: with 7 the
  // stock becomes 2 + 5 - 7 = 0 and nothing is asked, with 8 it becomes -1 and the question
  // appears.
  for (const auto& [quantity, asks] : {std::pair{"7", false}, std::pair{"8", true}}) {
    SCOPED_TRACE(quantity);
    OpenReference(QStringLiteral("C1"));
    ASSERT_TRUE(ClickRow(Kind(1, 2)));
    form_->ShipmentChangeBtn->Click();
    ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
    EXPECT_EQ(form_->CancelBtn->GetCaption(), QStringLiteral("キャンセル"));
    EXPECT_FALSE(form_->SalesNumberEdit->isReadOnly());
    form_->SalesNumberEdit->setText(QString::fromUtf8(quantity));
    messages_.clear();
    // A change keeps the ID and the time of the row but takes a new serial number, so the row must
    // afterwards carry the value the counter has here.
    const QString counter = Counter();
    // The first press of this button opened the change; the second one, in ModeChange, writes it.
    form_->ShipmentChangeBtn->Click();
    EXPECT_TRUE(Asked(QStringLiteral("出庫情報の変更をしてもよろしいですか")));
    EXPECT_EQ(Asked(QStringLiteral("0未満になります。処理を続行しますか。")), asks);
    const QStringList c =
        Rows(QStringLiteral("SELECT ID,時刻,通し番号,出庫数 FROM 販売データ WHERE 品番='C1'")).front().split('\t');
    EXPECT_EQ(c[0], id);
    EXPECT_EQ(c[1], QStringLiteral("100000"));
    EXPECT_EQ(c[2], counter);
    EXPECT_EQ(c[3].toDouble(), QString::fromUtf8(quantity).toDouble());
    EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
    EXPECT_EQ(form_->CancelBtn->GetCaption(), QStringLiteral("閉じる"));
    // Back to 5 for the next case.
    ASSERT_TRUE(Db().Execute(QStringLiteral("UPDATE 販売データ SET 出庫数=5 WHERE 品番='C1'")));
  }
}

TEST_F(DeliveryWindow, CancellingAShipmentRemovesItsRowAndGivesTheStockBack) {
  OpenReference(QStringLiteral("A001"));
  ASSERT_TRUE(ClickRow(Kind(1, 2)));
  form_->ShipmentCancelBtn->Click();
  EXPECT_TRUE(Asked(QStringLiteral("選択出庫情報の削除をしてもよろしいですか")));
  EXPECT_EQ(SalesRowsOf(QStringLiteral("A001")), 0);
  // The shipment of 3 comes back to the 12 in stock. The failed ClickRow after it shows that the
  // grid was filled again and no longer offers the deleted row.
  EXPECT_EQ(StockOf(QStringLiteral("A001")), QStringLiteral("15"));
  EXPECT_FALSE(ClickRow(Kind(1, 2)));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("A001")}}).isEmpty());
}

// Receive 50, ship 3, take back 2: the shipment can be neither cancelled
// nor lowered below the 2 that came back nor dated after them. The window
// says so, naming the take-back, before it asks anything, and writes
// nothing; a change that keeps them goes through.
TEST_F(DeliveryWindow, AShipmentWhosePiecesCameBackIsNeitherCancelledNorLoweredBelowThem) {
  const QString item = QStringLiteral("TB1");
  ASSERT_TRUE(kvtest::AddItem(item, QStringLiteral("取戻の品")));
  ASSERT_TRUE(kvtest::AddReceipt(item, 50));
  ASSERT_TRUE(kvtest::AddShipmentRow(item, 3, QStringLiteral("2024/04/02")));
  kv::HistoryEntry entry;
  // Two of the three pieces shipped come back a day later, which makes the stock 50 - 3 + 2 = 49.
  entry.quantity = 2;
  entry.date = QStringLiteral("2024/04/03");
  entry.time = QStringLiteral("120000");
  ASSERT_EQ(kv::RegisterTakeBack(item, Cell(QStringLiteral("SELECT ID FROM 販売データ WHERE 品番='TB1'")), entry),
            kv::HistoryWrite::Done);
  ASSERT_EQ(StockOf(item), QStringLiteral("49"));
  // Each refusal must list the take-back that stands in the way, with its date and number of
  // pieces.
  const QString line = QStringLiteral("・2024/04/03 取戻 入庫数[2]");
  struct Case {
    const char* what;
    const char* quantity;  // null: cancelled
    const char* date;
    const char* refusal;   // null: written
    const char* stock;
  };
  // The case that is written comes last, because it changes the shipment that the refused ones
  // start from. Lowered to 2, the shipment just covers the two pieces taken back: 50 - 2 + 2 = 50.
  const Case cases[] = {
      {"cancelled", nullptr, nullptr, "この出庫には取戻があります。取戻のある出庫は取り消せません。", "49"},
      {"lowered to 1", "1", "2024/04/02", "この出庫から取戻された数[2]より出庫数[1]が小さくなります。", "49"},
      {"dated after the take-back", "3", "2024/04/04", "販売日[2024/04/04]では、この出庫の取戻が出庫より前になります。",
       "49"},
      {"lowered to 2", "2", "2024/04/02", nullptr, "50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenReference(item);
    ASSERT_TRUE(ClickRow(Kind(1, 2)));
    if (c.quantity) {
      form_->ShipmentChangeBtn->Click();
      ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
      form_->SalesNumberEdit->setText(QString::fromUtf8(c.quantity));
      form_->SalesDayEdit->setText(QString::fromUtf8(c.date));
    }
    const QString before = kvtest::DumpTouchedTables();
    messages_.clear();
    (c.quantity ? form_->ShipmentChangeBtn : form_->ShipmentCancelBtn)->Click();
    EXPECT_EQ(StockOf(item), QString::fromUtf8(c.stock));
    if (!c.refusal) {
      EXPECT_TRUE(Asked(QStringLiteral("出庫情報の変更をしてもよろしいですか")));
      continue;
    }
    // Exactly one message: the refusal comes in place of the confirmation and not after it.
    ASSERT_EQ(messages_.size(), 1) << messages_.join('\n').toStdString();
    EXPECT_TRUE(messages_[0].startsWith(QString::fromUtf8(c.refusal))) << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains(line)) << messages_[0].toStdString();
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    // A refused change stays open for another number.
    EXPECT_EQ(form_->GetMode(), c.quantity ? TDeliveryForm::ModeChange : TDeliveryForm::ModeReference);
    // The refused change is still open, and the next case needs the reference mode to choose its
    // row again.
    if (c.quantity) form_->CancelBtn->Click();
  }
  EXPECT_TRUE(kvtest::CheckConsistency({{item}}).isEmpty());
}

// The fields follow the grid's current row however it moves (a click, the
// keys, the wheel), and 出庫取消 deletes the shipment they show.
TEST_F(DeliveryWindow, TheFieldsShowTheCurrentRowAndTheCancelDeletesTheShownShipment) {
  ASSERT_FALSE(kvtest::AddPricedShipment(QStringLiteral("A001"), 4, {300, 0, 1200, 0}, QStringLiteral("2024/04/03"))
                   .isEmpty());
  ASSERT_FALSE(kvtest::AddPricedShipment(QStringLiteral("A001"), 2, {600, 0, 1200, 0}, QStringLiteral("2024/04/04"))
                   .isEmpty());
  OpenReference(QStringLiteral("A001"));
  XyxGrid* grid = form_->ShipmentGrid;
  // The arrow keys below are sent to the grid, which has to hold the focus for them.
  grid->setFocus();
  // The grid row of the shipment of this many pieces.
  const auto rowOf = [&](double pieces) {
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
      MovementRow row;
      if (form_->DispList().GetRowAt(r, row) && row.Side == 1 && row.出庫数 == pieces) return r;
    }
    return -1;
  };
  const int four = rowOf(4), two = rowOf(2);
  // The moves below go from one shipment to the other in a single step, so the two rows must be
  // neighbours, with the shipment of 4 above.
  ASSERT_GE(four, grid->FixedRows());
  ASSERT_EQ(two, four + 1);
  gridtest::Click(*grid, gridtest::CellCentre(*grid, 1, four));
  ASSERT_EQ(form_->SalesNumberEdit->text(), QStringLiteral("4"));
  const struct {
    const char* how;
    std::function<void()> move;
    const char* pieces;
    const char* price;
  } moves[] = {
      {"Down", [&] { QTest::keyClick(grid, Qt::Key_Down); }, "2", "600"},
      {"Up", [&] { QTest::keyClick(grid, Qt::Key_Up); }, "4", "300"},
      {"wheel down", [&] { gridtest::Wheel(grid->viewport(), -120); }, "2", "600"},
  };
  // The cases build on each other: from the 4, Down leads to the 2, Up back to the 4, and one
  // wheel notch down to the 2 again. The cancel after the loop relies on that last position.
  for (const auto& m : moves) {
    SCOPED_TRACE(m.how);
    m.move();
    EXPECT_EQ(form_->SalesNumberEdit->text(), QString::fromUtf8(m.pieces));
    EXPECT_EQ(form_->SellingPriceEdit->text(), QString::fromUtf8(m.price));
  }
  // The fields show the shipment of 2 at 600: that one goes.
  QTest::mouseClick(form_->ShipmentCancelBtn, Qt::LeftButton);
  EXPECT_TRUE(Asked(QStringLiteral("選択出庫情報の削除をしてもよろしいですか")));
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001' AND 出庫数=2")), QStringLiteral("0"));
  EXPECT_EQ(Cell(QStringLiteral("SELECT COUNT(*) FROM 販売データ WHERE 品番='A001' AND 出庫数=4")), QStringLiteral("1"));
  // The shipment of 3 from the project and the one of 4 are left.
  EXPECT_EQ(SalesRowsOf(QStringLiteral("A001")), 2);
}

// D-1 sold to three shops on three days. A change of the first sale's date
// moves its row below the others: the highlight, the fields, the bill and
// the cancel all stay with that sale, and the cancel's question names it.
// After the cancel no row is chosen and the focus has left 出庫取消, so a
// second Space deletes nothing.
TEST_F(DeliveryWindow, AShipmentMovedByItsChangeIsTheOneTheBillAndTheCancelTake) {
  const QString item = QStringLiteral("D-1");
  ASSERT_TRUE(kvtest::AddItem(item, QStringLiteral("三店の品")));
  ASSERT_TRUE(kvtest::AddReceipt(item, 20, QStringLiteral("2026/12/01")));
  ASSERT_FALSE(AddShopSale(item, QStringLiteral("A-shop"), 5, 300, QStringLiteral("2026/12/05")).isEmpty());
  ASSERT_FALSE(AddShopSale(item, QStringLiteral("B-shop"), 3, 320, QStringLiteral("2026/12/06")).isEmpty());
  ASSERT_FALSE(AddShopSale(item, QStringLiteral("C-shop"), 2, 340, QStringLiteral("2026/12/07")).isEmpty());
  OpenReference(item);
  QApplication::setActiveWindow(form_.get());
  XyxGrid* grid = form_->ShipmentGrid;
  ClickShop(QStringLiteral("A-shop"));
  // Kept so that the test can prove the sale really moved. If the row stayed where it was, the
  // checks on the highlight would say nothing.
  const int before = ShopRow(QStringLiteral("A-shop"));
  ASSERT_EQ(form_->ShipmentNameEdit->text(), QStringLiteral("A-shop"));

  QTest::mouseClick(form_->ShipmentChangeBtn, Qt::LeftButton);
  ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
  TypeOver(form_->SalesDayEdit, QStringLiteral("2026/12/08"));
  messages_.clear();
  QTest::mouseClick(form_->ShipmentChangeBtn, Qt::LeftButton);
  // The question names the item and the sale as stored.
  ASSERT_EQ(messages_, QStringList{QStringLiteral("出庫情報の変更をしてもよろしいですか\n品番[D-1] 商品名[三店の品]\n"
                                                  "販売日[2026/12/05] 出庫数[5] 販売価格[300]")});
  ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
  // The sale moved, and the highlight with it.
  const int after = ShopRow(QStringLiteral("A-shop"));
  ASSERT_NE(after, before);
  EXPECT_EQ(grid->Row(), after);
  EXPECT_TRUE(grid->HasChoice());
  EXPECT_EQ(form_->ShipmentNameEdit->text(), QStringLiteral("A-shop"));
  EXPECT_EQ(form_->SalesDayEdit->text(), QStringLiteral("2026/12/08"));

  // The bill is made for that sale.
  MovementRow billed;
  bool opened = false;
  kv::RegisterDialogFactory(QStringLiteral("TDocumentForm"), [&](QWidget* parent) {
    // The factory runs while the bill button's handler opens the window, and reads the movement
    // that was handed over for it at that moment.
    opened = FormParams::GetMovementRow(kv::FormParamName::Item, billed);
    return std::make_unique<ClosedDocument>(parent);
  });
  QTest::mouseClick(form_->MakeBillBtn, Qt::LeftButton);
  // The factory refers to local variables of this test, so it has to be withdrawn before they go
  // out of scope.
  kv::WithdrawDialogFactory(QStringLiteral("TDocumentForm"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(billed.出庫先, QStringLiteral("A-shop"));
  EXPECT_EQ(billed.出庫数, 5);
  EXPECT_EQ(billed.販売価格, 300);

  // The cancel asks for it by its item, date, quantity and price, and
  // deletes it.
  messages_.clear();
  form_->ShipmentCancelBtn->setFocus();
  // Space presses the button that has the focus. This is the key that must do no harm when it is
  // struck again after the row has gone.
  QTest::keyClick(form_->ShipmentCancelBtn, Qt::Key_Space);
  EXPECT_EQ(messages_, QStringList{QStringLiteral("選択出庫情報の削除をしてもよろしいですか\n品番[D-1] 商品名[三店の品]\n"
                                                  "販売日[2026/12/08] 出庫数[5] 販売価格[300]")});
  EXPECT_EQ(Rows(QStringLiteral("SELECT 出庫先 FROM 販売データ WHERE 品番='D-1' ORDER BY 出庫先")),
            (QStringList{QStringLiteral("B-shop"), QStringLiteral("C-shop")}));

  // No row is chosen, the fields are empty, and the focus is off the button.
  EXPECT_FALSE(grid->HasChoice());
  EXPECT_TRUE(form_->SalesNumberEdit->text().isEmpty());
  EXPECT_TRUE(form_->ShipmentCancelBtn->isHidden());
  QWidget* focused = QApplication::focusWidget();
  // The focus must have gone to another widget and not simply vanished, since the second Space is
  // sent to wherever it is now.
  ASSERT_NE(focused, nullptr);
  EXPECT_NE(focused, form_->ShipmentCancelBtn);
  messages_.clear();
  QTest::keyClick(focused, Qt::Key_Space);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  EXPECT_EQ(SalesRowsOf(item), 2);
  EXPECT_TRUE(kvtest::CheckConsistency({{item}}).isEmpty());
}

// A wheel notch or a key over the grid while a change holds a typed 出庫数
// asks before it drops the change: いいえ keeps the row and what was typed,
// which the change then writes; はい leaves the change for the next row. A
// click on the row being changed keeps it without asking.
TEST_F(DeliveryWindow, AWheelNotchDuringAChangeAsksBeforeItDropsWhatWasTyped) {
  const QString item = QStringLiteral("W-1");
  const QString question = QStringLiteral("入力した内容は登録されていません。\n入力を中止してもよろしいですか");
  ASSERT_TRUE(kvtest::AddItem(item, QStringLiteral("変更中の品")));
  ASSERT_TRUE(kvtest::AddReceipt(item, 20, QStringLiteral("2026/12/01")));
  ASSERT_FALSE(AddShopSale(item, QStringLiteral("A-shop"), 5, 300, QStringLiteral("2026/12/05")).isEmpty());
  ASSERT_FALSE(AddShopSale(item, QStringLiteral("B-shop"), 3, 320, QStringLiteral("2026/12/06")).isEmpty());
  OpenReference(item);
  XyxGrid* grid = form_->ShipmentGrid;
  // Reads the quantity from the file, so a number that is merely typed in the window does not
  // count.
  const auto quantityOf = [&](const char* shop) {
    return Cell(QStringLiteral("SELECT 出庫数 FROM 販売データ WHERE 出庫先='%1'").arg(QString::fromUtf8(shop))).toDouble();
  };
  // The change of A-shop's sale with 4 typed over its 5.
  const auto startChange = [&](const QString& typed) {
    ClickShop(QStringLiteral("A-shop"));
    QTest::mouseClick(form_->ShipmentChangeBtn, Qt::LeftButton);
    ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
    TypeOver(form_->SalesNumberEdit, typed);
  };
  startChange(QStringLiteral("4"));
  // The row being changed. After each refused move the grid must still stand on it.
  const int row = grid->Row();
  // Towards the other rows of the grid, whichever side they stand.
  const bool down = row + 1 < grid->RowCount();
  // Only this question is answered No. The confirmation of the change further down still gets Yes,
  // so the 4 can be written.
  AnswerNoTo(question);
  const struct {
    const char* how;
    std::function<void()> act;
    bool asks;
  } refused[] = {
      {"wheel", [&] { gridtest::Wheel(grid->viewport(), down ? -120 : 120); }, true},
      {"key", [&] { QTest::keyClick(grid, down ? Qt::Key_Down : Qt::Key_Up); }, true},
      {"click on its own row", [&] { gridtest::Click(*grid, gridtest::CellCentre(*grid, 1, row)); }, false},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.how);
    messages_.clear();
    r.act();
    // The message list is compared whole: one question for the wheel and the key, none for a click
    // on the row itself.
    EXPECT_EQ(messages_, r.asks ? QStringList{question} : QStringList{});
    EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
    EXPECT_EQ(grid->Row(), row);
    EXPECT_EQ(form_->SalesNumberEdit->text(), QStringLiteral("4"));
  }
  // The change has survived all three attempts and can still be written, with the 4 that was typed
  // before them.
  QTest::mouseClick(form_->ShipmentChangeBtn, Qt::LeftButton);
  EXPECT_EQ(quantityOf("A-shop"), 4);

  // はい: the change is left and the fields show the row the wheel chose.
  answer_ = nullptr;
  startChange(QStringLiteral("2"));
  messages_.clear();
  gridtest::Wheel(grid->viewport(), down ? -120 : 120);
  EXPECT_EQ(messages_, QStringList{question});
  EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
  // The highlight has left the sale, and the fields must agree with the row it is on now. The
  // quantity read from the file after that is still 4, so the 2 was dropped.
  EXPECT_NE(grid->Row(), ShopRow(QStringLiteral("A-shop")));
  MovementRow shown;
  ASSERT_TRUE(form_->DispList().GetRowAt(grid->Row(), shown));
  EXPECT_EQ(form_->ShipmentNameEdit->text(), shown.出庫先);
  EXPECT_EQ(quantityOf("A-shop"), 4);
}

// A shipment read with a price of sub-yen decimals shows them whole, and a
// change of its date alone (through every field, in and out) stores them
// unchanged.
TEST_F(DeliveryWindow, AFigureCarriedFromAShipmentKeepsItsFourDecimals) {
  const QString item = QStringLiteral("Y-1");
  ASSERT_TRUE(kvtest::AddItem(item, QStringLiteral("端数の品")));
  ASSERT_TRUE(kvtest::AddReceipt(item, 2000, QStringLiteral("2026/12/01")));
  // A thousand pieces make a lost decimal visible: 1.125 gives 1,125, whereas a price cut to 1.12
  // would give 1,120.
  ASSERT_FALSE(AddShopSale(item, QStringLiteral("A-shop"), 1000, 1.125, QStringLiteral("2026/12/05")).isEmpty());
  OpenReference(item);
  QApplication::setActiveWindow(form_.get());
  ClickShop(QStringLiteral("A-shop"));
  EXPECT_EQ(form_->SellingPriceEdit->text(), QStringLiteral("1.125"));
  EXPECT_EQ(form_->PaymentMoneyEdit->text(), QStringLiteral("1,125"));
  QTest::mouseClick(form_->ShipmentChangeBtn, Qt::LeftButton);
  ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
  // Every field entered and left as Tab does.
  kvtest::FocusWalk(form_->ShipmentNameEdit, Qt::Key_Tab, Qt::NoModifier, 12);
  EXPECT_EQ(form_->SellingPriceEdit->text(), QStringLiteral("1.125"));
  TypeOver(form_->SalesDayEdit, QStringLiteral("2026/12/06"));
  QTest::mouseClick(form_->ShipmentChangeBtn, Qt::LeftButton);
  ASSERT_TRUE(Asked(QStringLiteral("出庫情報の変更をしてもよろしいですか")));
  // value(0) gives an empty text when no row is found. The split then has one part, and the size
  // check reports it before the columns are read.
  const QStringList stored = Rows(QStringLiteral("SELECT 販売価格,振込金額,販売日 FROM 販売データ WHERE 品番='Y-1'"))
                                 .value(0)
                                 .split(QLatin1Char('\t'));
  ASSERT_EQ(stored.size(), 3);
  EXPECT_EQ(stored[0].toDouble(), 1.125);
  EXPECT_EQ(stored[1].toDouble(), 1125);
  EXPECT_EQ(stored[2], QStringLiteral("2026/12/06"));
}

TEST_F(DeliveryWindow, AReturnIsPrefilledFromTheReceivingRowAndWrittenAsKindThree) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("R1"), QStringLiteral("返品の品"), 120));
  ASSERT_TRUE(AddPricedReceipt(QStringLiteral("R1"), 10, 120, QStringLiteral("東洋商事")));
  form_->show();
  ASSERT_TRUE(form_->ShowForReturn(QStringLiteral("R1")));
  ASSERT_TRUE(ClickRow(Kind(0, 0)));
  // The first press fills the entry from the chosen receipt: the whole quantity of 10, its cost of
  // 120 as the price, and 10 times 120 as the amount. The second press, further down, writes the
  // return.
  form_->WarehousingReturnBtn->Click();
  ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeReturn);
  EXPECT_EQ(form_->SalesNumberEdit->text(), QStringLiteral("10"));
  EXPECT_EQ(form_->SellingPriceEdit->text(), QStringLiteral("120"));
  EXPECT_EQ(form_->ShipmentMoneyEdit->text(), QStringLiteral("1,200"));
  EXPECT_TRUE(form_->ShipmentMoneyEdit->isReadOnly());
  form_->WarehousingReturnBtn->Click();
  EXPECT_TRUE(Asked(QStringLiteral("品番[R1] 商品名[返品の品]を返品してもよろしいですか")));
  // The return is stored among the sales rows with kind 3, and the supplier of the receipt has
  // become its 出庫先. All ten pieces went back, so the stock is 0.
  EXPECT_EQ(Cell(QStringLiteral("SELECT 種別 || '/' || 出庫数 || '/' || 出庫先 FROM 販売データ WHERE 品番='R1'")),
            QStringLiteral("3/10/東洋商事"));
  EXPECT_EQ(StockOf(QStringLiteral("R1")), QStringLiteral("0"));
  EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
}

// 返品取消, 分解取消 and 部品取消 ask naming the item and the row they
// delete, its date, pieces and price (a row without a price names none);
// いいえ deletes nothing.
TEST_F(DeliveryWindow, EachCancelNamesTheItemAndTheRowItDeletes) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("Q1"), QStringLiteral("問いの品")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("Q1"), 10));
  ASSERT_TRUE(AddKindRow(QStringLiteral("Q1"), 3, 2));
  ASSERT_TRUE(AddKindRow(QStringLiteral("Q1"), 7, 1));
  ASSERT_TRUE(AddKindRow(QStringLiteral("S001"), 6, 1));
  // The return alone gets a price. Its question must show it with the thousands separator and its
  // decimal, while the other two questions end after the quantity.
  ASSERT_TRUE(Db().Execute(QStringLiteral("UPDATE 販売データ SET 販売価格=1250.5 WHERE 種別=3")));
  const struct {
    const char* name;
    const char* item;
    int kind;
    TBitBtn2* TDeliveryForm::*button;
    const char* question;
  } cases[] = {
      {"返品取消", "Q1", 3, &TDeliveryForm::ReturnCancelBtn,
       "選択返品情報の削除をしてもよろしいですか\n品番[Q1] 商品名[問いの品]\n"
       "販売日[2024/04/05] 出庫数[2] 販売価格[1,250.5]"},
      {"部品取消", "Q1", 7, &TDeliveryForm::PartsCancelBtn,
       "部品履歴の削除をしてもよろしいですか\n品番[Q1] 商品名[問いの品]\n販売日[2024/04/05] 出庫数[1]"},
      {"分解取消", "S001", 6, &TDeliveryForm::cancelDivideBtn,
       "選択分解履歴の取消をしてもよろしいですか？\n分解の取消の場合は、\nセットの履歴が消去されてその分の在庫数が増えます。\n"
       "セットを構成する商品の在庫数は変化しません。\n(※在庫情報の状態によっては処理が出来ない場合があります)\n"
       "品番[S001] 商品名[セット S001]\n販売日[2024/04/05] 出庫数[1]"},
  };
  // Every question gets No. The button handlers run up to the question and must then leave the
  // tables as they were.
  answer_ = [](const QString&) { return kv::kAnswerNo; };
  const QString before = kvtest::DumpTouchedTables();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenReference(QString::fromUtf8(c.item));
    ASSERT_TRUE(ClickRow(Kind(1, c.kind)));
    messages_.clear();
    (form_.get()->*c.button)->Click();
    EXPECT_EQ(messages_, QStringList{QString::fromUtf8(c.question)});
    form_->hide();
  }
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(DeliveryWindow, RefusedRowActionsWriteNothing) {
  ASSERT_TRUE(AddKindRow(QStringLiteral("A001"), 6, 1));
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("N1"), QStringLiteral("履歴なし")));
  const QString before = kvtest::DumpTouchedTables();
  OpenReference(QStringLiteral("A001"));
  // The row has the kind of a divided set, so the button is there, but A001 is not a set. The
  // refusal therefore has to come from the command and not from the choice of buttons.
  ASSERT_TRUE(ClickRow(Kind(1, 6)));
  form_->cancelDivideBtn->Click();
  EXPECT_TRUE(Asked(QStringLiteral("セット商品で無い在庫に対しては分解取消を行う事は出来ません。")));
  // N1 was added without any movement. A return has to start from a receiving row, so the window
  // declines and gives false.
  EXPECT_FALSE(form_->ShowForReturn(QStringLiteral("N1")));
  EXPECT_TRUE(Asked(QStringLiteral("指定の品番[N1]の在庫情報には入出庫の履歴が存在しません。\n返品処理を中止します。")));
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

// Rows stored without an ID, one of each kind for the item and for another
// item: the row shows its kind's buttons, and each command changes or
// deletes that row alone, found by its item and serial number; the other
// item's row and the item's other rows stay.
TEST_F(DeliveryWindow, ARowWithoutAnIdIsChangedOrCancelledAloneByItsSerialNumber) {
  const struct {
    const char* name;
    const char* item;
    const char* other;
    int kind;
    TBitBtn2* TDeliveryForm::*button;
    const char* date;
    const char* left;  // the rows of that day without an ID (empty or none) afterwards
  } cases[] = {
      {"出庫取消", "A001", "B001", 2, &TDeliveryForm::ShipmentCancelBtn, "2024/04/20", "B001\t1"},
      {"出庫変更", "A001", "B001", 2, &TDeliveryForm::ShipmentChangeBtn, "2024/04/21", "A001\t2\nB001\t1"},
      {"返品取消", "A001", "B001", 3, &TDeliveryForm::ReturnCancelBtn, "2024/04/22", "B001\t1"},
      {"部品取消", "P001", "B001", 7, &TDeliveryForm::PartsCancelBtn, "2024/04/23", "B001\t1"},
      {"分解取消", "S001", "A001", 6, &TDeliveryForm::cancelDivideBtn, "2024/04/24", "A001\t1"},
  };
  // The item's rows that do have an ID, with their serial numbers. Comparing them before and after
  // shows that the command found its row without touching the others.
  const auto keyedRows = [](const char* item) {
    return Rows(QStringLiteral("SELECT ID,通し番号,種別,出庫数,販売日 FROM 販売データ WHERE ID<>'' AND 品番=") +
                kv::SqlQuote(QString::fromUtf8(item)) + QStringLiteral(" ORDER BY ID"));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString item = QString::fromUtf8(c.item);
    const QString date = QString::fromUtf8(c.date);
    // Both items get a row of the same kind on the same day, each with its own serial number and
    // no ID. A command that looked for an empty ID alone would hit the other item's row as well.
    for (const char* owner : {c.item, c.other})
      ASSERT_TRUE(AddStoredRow(QString::fromUtf8(owner), c.kind, 1, date, QString(), NextSerialNumber()));
    const QStringList keyed = keyedRows(c.item);
    OpenReference(item);
    ASSERT_TRUE(ClickRow([&](const MovementRow& r) { return r.Side == 1 && r.種別 == c.kind && r.日付 == date; }));
    TBitBtn2* button = form_.get()->*c.button;
    EXPECT_FALSE(button->isHidden());
    EXPECT_TRUE(button->isEnabled());
    messages_.clear();
    button->Click();
    // The change takes a second press, with the new quantity typed in between; the cancels are
    // done after one.
    if (button == form_->ShipmentChangeBtn) {
      ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
      TypeOver(form_->SalesNumberEdit, QStringLiteral("2"));
      button->Click();
      EXPECT_TRUE(Asked(QStringLiteral("出庫情報の変更をしてもよろしいですか")));
    } else {
      EXPECT_TRUE(Asked(QStringLiteral("してもよろしいですか"))) << messages_.join('\n').toStdString();
    }
    // IFNULL makes a missing ID and an empty one count alike, so the row is found in whichever
    // form it was stored.
    EXPECT_EQ(Rows(QStringLiteral("SELECT 品番,出庫数 FROM 販売データ WHERE IFNULL(ID,'')='' AND 販売日=") + kv::SqlQuote(date) +
                   QStringLiteral(" ORDER BY 品番"))
                  .join('\n'),
              QString::fromUtf8(c.left));
    EXPECT_EQ(keyedRows(c.item), keyed);
    const QStringList faults = kvtest::CheckConsistency({{item, QString::fromUtf8(c.other)}});
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    form_->hide();
  }
}

// Two rows of one item that no key tells apart (without an ID or under one
// ID, and under one serial number): each command refuses the chosen one,
// naming its item, serial number and date, before it asks anything, and
// writes nothing. A second row stored under the number while a change is
// typed refuses the change the same way.
TEST_F(DeliveryWindow, ARowNoKeyTellsApartIsRefusedNamedBeforeAnyQuestion) {
  const struct {
    const char* name;
    const char* item;
    const char* id;
    int kind;
    TBitBtn2* TDeliveryForm::*button;
  } cases[] = {
      {"出庫取消 without an ID", "A001", "", 2, &TDeliveryForm::ShipmentCancelBtn},
      {"出庫取消 under one ID", "A001", "D-1", 2, &TDeliveryForm::ShipmentCancelBtn},
      {"出庫変更 without an ID", "A001", "", 2, &TDeliveryForm::ShipmentChangeBtn},
      {"出庫変更 under one ID", "A001", "D-1", 2, &TDeliveryForm::ShipmentChangeBtn},
      {"返品取消", "A001", "", 3, &TDeliveryForm::ReturnCancelBtn},
      {"部品取消", "P001", "", 7, &TDeliveryForm::PartsCancelBtn},
      {"分解取消", "S001", "", 6, &TDeliveryForm::cancelDivideBtn},
  };
  // The complete text expected, built from the row that was chosen. The date tells which of the
  // two equal rows is meant.
  const auto refusal = [](const char* item, std::int32_t serial, const char* date) {
    return QStringLiteral("選択された履歴は他の履歴と区別できないため、処理を行うことは出来ません。\n品番[") +
           QString::fromUtf8(item) + QStringLiteral("] 通し番号[") + QString::number(serial) +
           QStringLiteral("] 販売日[") + QString::fromUtf8(date) + u']';
  };
  // The date is captured by value because the returned test is used after this call has ended.
  const auto chosenOn = [](const QString& date) {
    return [date](const MovementRow& r) { return r.Side == 1 && r.日付 == date; };
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString item = QString::fromUtf8(c.item);
    const std::int32_t serial = NextSerialNumber();
    // The two rows share item, kind, ID and serial number. Their dates and quantities differ, so
    // the test can choose one of them while the keys cannot tell them apart.
    ASSERT_TRUE(AddStoredRow(item, c.kind, 1, QStringLiteral("2024/04/21"), QString::fromUtf8(c.id), serial));
    ASSERT_TRUE(AddStoredRow(item, c.kind, 2, QStringLiteral("2024/04/22"), QString::fromUtf8(c.id), serial));
    OpenReference(item);
    ASSERT_TRUE(ClickRow(chosenOn(QStringLiteral("2024/04/21"))));
    EXPECT_FALSE((form_.get()->*c.button)->isHidden());
    const QString before = kvtest::DumpTouchedTables();
    messages_.clear();
    (form_.get()->*c.button)->Click();
    EXPECT_EQ(messages_, QStringList{refusal(c.item, serial, "2024/04/21")});
    EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeReference);
    EXPECT_EQ(kvtest::DumpTouchedTables(), before);
    // The pair goes again for the next case.
    StockRecord record;
    StockRecordInitGoodsTurn(record, item);
    // Deleted by the number they share, with the totals and the list brought up to date as well.
    // Otherwise the stock of the next case would still include them.
    ASSERT_TRUE(Db().Execute(QStringLiteral("DELETE FROM 販売データ WHERE 通し番号=") + QString::number(serial)) &&
                UpdateStockTotals(record, true) && ReloadStockItem(GlobalStockList, item, true));
    form_->hide();
  }

  // The change opened on a row its serial number named alone.
  const std::int32_t serial = NextSerialNumber();
  ASSERT_TRUE(AddStoredRow(QStringLiteral("A001"), 2, 1, QStringLiteral("2024/04/23"), QString(), serial));
  OpenReference(QStringLiteral("A001"));
  ASSERT_TRUE(ClickRow(chosenOn(QStringLiteral("2024/04/23"))));
  form_->ShipmentChangeBtn->Click();
  ASSERT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
  TypeOver(form_->SalesNumberEdit, QStringLiteral("2"));
  // When the change was opened the serial number still named one row. The second row arrives while
  // the user types, so the window has to check the key again when it writes.
  ASSERT_TRUE(AddStoredRow(QStringLiteral("A001"), 2, 3, QStringLiteral("2024/04/24"), QString(), serial));
  const QString before = kvtest::DumpTouchedTables();
  messages_.clear();
  form_->ShipmentChangeBtn->Click();
  EXPECT_EQ(messages_, QStringList{refusal("A001", serial, "2024/04/23")});
  // The change stays open after this refusal, unlike the cases above, where it was not opened at
  // all.
  EXPECT_EQ(form_->GetMode(), TDeliveryForm::ModeChange);
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(DeliveryWindow, TheMapAddressIsEncodedAndThePostcodeIsChecked) {
  QStringList opened;
  // The opener records the address in place of starting a browser. It refers to a local list, so
  // the previous opener is put back before the test goes on to the postcodes.
  const kv::AddressOpener previous = kv::SetAddressOpener([&](const QString& a) {
    opened << a;
    return true;
  });
  struct Case {
    const char* zip;
    const char* address;
    // The postcode gets the mark 〒 in front, and a space joins it to the address. Encoded as
    // UTF-8, the mark is %E3%80%92; the hyphen becomes %2D and the space a plus sign. The signs #,
    // ? and & are encoded too, or they would end or split the query.
    const char* expected;
  } cases[] = {
      {"123-4567", "A#1?&b", "https://www.openstreetmap.org/search?query=%E3%80%92123%2D4567+A%231%3F%26b"},
      {"", "東京", "https://www.openstreetmap.org/search?query=%E6%9D%B1%E4%BA%AC"},
      {"1234567", "", "https://www.openstreetmap.org/search?query=%E3%80%921234567"},
  };
  form_->show();
  for (const Case& c : cases) {
    opened.clear();
    form_->ZipNumberEdit->setText(QString::fromUtf8(c.zip));
    form_->AddressEdit->setText(QString::fromUtf8(c.address));
    form_->MapBtnClick();
    EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.expected)});
  }
  form_->ZipNumberEdit->clear();
  form_->AddressEdit->clear();
  form_->MapBtnClick();
  EXPECT_TRUE(Asked(QStringLiteral("住所が指定されていません。\n処理を中止します。")));
  kv::SetAddressOpener(previous);

  // "+123456" has the right length but is no row of digits, though a number parser would accept
  // it. Full-width digits put in as text are refused here as well; the next test types them with
  // keys, and there they are accepted.
  const std::pair<const char*, const char*> zips[] = {
      {"12345", "郵便番号の桁数が７桁ではありません。"},
      {"+123456", "郵便番号に不要な文字が入力されています。"},
      {"１２３４５６７", "郵便番号に不要な文字が入力されています。"},
  };
  for (const auto& [zip, message] : zips) {
    messages_.clear();
    form_->AddressEdit->setText(QStringLiteral("元の住所"));
    form_->ZipNumberEdit->setText(QString::fromUtf8(zip));
    form_->ZipToAddressBtnClick();
    EXPECT_TRUE(Asked(QString::fromUtf8(message))) << zip;
    EXPECT_EQ(form_->AddressEdit->text(), QStringLiteral("元の住所"));
  }
  // Seven plain digits pass the check, and the button puts them into the form with the hyphen.
  form_->ZipNumberEdit->setText(QStringLiteral("1234567"));
  form_->ZipToAddressBtnClick();
  EXPECT_EQ(form_->ZipNumberEdit->text(), QStringLiteral("123-4567"));
}

// 〒検索 with the list the program ships: a listed code fills 住所, a code
// the list does not hold keeps what was typed and says so.
TEST_F(DeliveryWindow, ThePostcodeButtonFillsTheAddressFromTheShippedList) {
  const kvtest::ShippedZipList shipped;
  ASSERT_TRUE(shipped.Loaded());
  PrepareEntry(QStringLiteral("A001"));
  form_->show();
  ASSERT_TRUE(form_->ZipToAddressBtn->isVisible());
  const struct {
    const char* zip;
    const char* address;
    const char* message;
  } cases[] = {
      {"1000001", "東京都千代田区千代田", nullptr},
      {"100-0001", "東京都千代田区千代田", nullptr},
      // As an input method in full-width mode types it.
      {"１００－０００１", "東京都千代田区千代田", nullptr},
      {"１００ー０００１", "東京都千代田区千代田", nullptr},
      {"0000000", "手入力の住所", "郵便番号[0000000]に該当する住所が見つかりません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zip);
    messages_.clear();
    // The box starts with a text typed by hand, so both outcomes can be seen: a code that is found
    // replaces it, and one that is not found leaves it alone.
    form_->AddressEdit->setText(QStringLiteral("手入力の住所"));
    form_->ZipNumberEdit->clear();
    form_->ZipNumberEdit->setFocus();
    // Typed with keys and not set as text, because the box turns full-width digits and dashes into
    // plain ones while they are entered.
    kvtest::TypeKeys(form_->ZipNumberEdit, QString::fromUtf8(c.zip));
    QTest::mouseClick(form_->ZipToAddressBtn, Qt::LeftButton);
    EXPECT_EQ(form_->AddressEdit->text(), QString::fromUtf8(c.address));
    EXPECT_EQ(messages_, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
  }
}

// ------------------------------------------------------------------ another running copy

TEST_F(DeliveryWindow, AnotherCopyDeletingTheItemStopsEveryOperationWithItsText) {
  ASSERT_TRUE(AddPricedReceipt(QStringLiteral("A001"), 2, 120, QStringLiteral("東洋商事")));
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("R9"), QStringLiteral("返品取消の品")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("R9"), 3));
  ASSERT_TRUE(AddKindRow(QStringLiteral("R9"), 3, 1));
  struct Case {
    const char* name;
    const char* item;
    // Brings the window to the point just before the command: entry filled in, or row chosen and
    // change or return opened. The last press comes later, after the other copy has deleted the
    // item.
    std::function<void(DeliveryWindow&)> act;
    const char* message;
  } cases[] = {
      {"shipment", "A001", [](DeliveryWindow& t) { t.PrepareEntry(QStringLiteral("A001")); },
       "指定の品番[A001]の在庫情報は他のMorvaneによって削除されたか、品番が変更されました。"},
      {"change", "A001",
       [](DeliveryWindow& t) {
         t.OpenReference(QStringLiteral("A001"));
         ASSERT_TRUE(t.ClickRow(Kind(1, 2)));
         t.form_->ShipmentChangeBtn->Click();
       },
       "出庫情報の変更に伴う品番[A001]の在庫情報の取得に失敗しました。"},
      {"cancel", "A001",
       [](DeliveryWindow& t) {
         t.OpenReference(QStringLiteral("A001"));
         ASSERT_TRUE(t.ClickRow(Kind(1, 2)));
       },
       "出庫情報の削除に伴う品番[A001]の在庫情報の取得に失敗しました。"},
      {"return", "A001",
       [](DeliveryWindow& t) {
         t.OpenReference(QStringLiteral("A001"));
         // A001 also has its older receipt from the project, so the row is picked by the supplier
         // given above.
         ASSERT_TRUE(t.ClickRow([](const MovementRow& r) { return r.Side == 0 && r.仕入先 == QStringLiteral("東洋商事"); }));
         t.form_->WarehousingReturnBtn->Click();
       },
       "返品処理に伴う品番[A001]の在庫情報の取得に失敗しました。"},
      {"return cancel", "R9",
       [](DeliveryWindow& t) {
         t.OpenReference(QStringLiteral("R9"));
         ASSERT_TRUE(t.ClickRow(Kind(1, 3)));
       },
       "返品情報の削除に伴う品番[R9]の在庫情報の取得に失敗しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString item = QString::fromUtf8(c.item);
    c.act(*this);
    // An operation that is stopped must not use up a serial number, so the counter is compared as
    // well as the number of rows.
    const QString counter = Counter();
    const int rows = SalesRowsOf(item);
    // The other copy takes the item away while this window holds it.
    SecondConnection other(DbPath());
    const std::string where = " WHERE 品番=" + kv::SqlQuote(item).toStdString();
    // Keeps the whole row, whatever its columns, so that it can be put back after the case. A
    // temporary table belongs to the connection that made it, so the restoring has to go through
    // the same one.
    ASSERT_EQ(other.Exec("CREATE TEMP TABLE kept AS SELECT * FROM 在庫データ" + where), SQLITE_OK);
    ASSERT_EQ(other.Exec("DELETE FROM 在庫データ" + where), SQLITE_OK);
    messages_.clear();
    const std::string name = c.name;
    if (name == "shipment") form_->RegisterShipment();
    // The second press of the button, which writes the change or return that act opened.
    if (name == "change" || name == "return") (name == "change" ? form_->ShipmentChangeBtn : form_->WarehousingReturnBtn)->Click();
    if (name == "cancel") form_->ShipmentCancelBtn->Click();
    if (name == "return cancel") form_->ReturnCancelBtn->Click();
    EXPECT_TRUE(Asked(QString::fromUtf8(c.message))) << messages_.join('|').toStdString();
    EXPECT_EQ(Counter(), counter);
    EXPECT_EQ(SalesRowsOf(item), rows);
    // Put the item back for the next case.
    ASSERT_EQ(other.Exec("INSERT INTO 在庫データ SELECT * FROM kept; DROP TABLE kept"), SQLITE_OK);
    // The window's reaction to the missing item may have touched the list in memory, so it is read
    // again from the restored row.
    ASSERT_TRUE(ReloadStockItem(GlobalStockList, item, true));
    form_->hide();
  }
}

TEST_F(DeliveryWindow, AnotherCopysShipmentCountsInTheQuestionAndInTheTotals) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("C10"), QStringLiteral("共有の品"), 100));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("C10"), 10));
  PrepareEntry(QStringLiteral("C10"));
  form_->SalesNumberEdit->setText(QStringLiteral("2"));
  SecondConnection other(DbPath());
  // Does what a shipment in another copy does, in one transaction: a row, the counter, and the
  // totals. It also renames the item and lowers its cost, which the window, having loaded the item
  // before, does not know.
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE; "
                       "INSERT INTO 販売データ (ID,品番,出庫数,販売日,時刻,種別,通し番号) "
                       "VALUES ('{B0000000-0000-0000-0000-000000000001}','C10',9,'2024/05/01','110000',2,"
                       "(SELECT 番号 FROM 通し番号テーブル)); "
                       "UPDATE 通し番号テーブル SET 番号=番号+1; "
                       "UPDATE 在庫データ SET 在庫数=1, 出庫数=9, 商品名='別名', 原価=80 WHERE 品番='C10'; COMMIT"),
            SQLITE_OK);
  ASSERT_TRUE(form_->RegisterShipment());
  // In the window's own copy there are still 10 pieces, and shipping 2 would raise no question. In
  // the file there is 1, so the question shows that the stock was read again: 1 - 2 = -1.
  EXPECT_TRUE(Asked(QStringLiteral("出庫数が2の場合、在庫数が0未満になります。\n処理を続行しますか。")));
  EXPECT_EQ(StockOf(QStringLiteral("C10")), QStringLiteral("-1"));
  // The new name and cost are still there. The registration must not write the item back from the
  // older copy it was opened with.
  EXPECT_EQ(Cell(QStringLiteral("SELECT 商品名 || '/' || 原価 FROM 在庫データ WHERE 品番='C10'")),
            QStringLiteral("別名/80"));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("C10")}}).isEmpty());
}

TEST_F(DeliveryWindow, AHeldWriteLockTellsTheBusyTextAndARetrySucceeds) {
  PrepareEntry(QStringLiteral("A001"));
  const QString before = kvtest::DumpTouchedTables();
  SecondConnection other(DbPath());
  // Takes the write lock and changes nothing. The registration waits for the short limit set in
  // SetUp and then gives up with the busy text.
  ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
  EXPECT_FALSE(form_->RegisterShipment());
  EXPECT_TRUE(Asked(kv::StockBusyMessage()));
  ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  // The entry is kept after the failure, so the user can press the button again without typing
  // anything.
  EXPECT_EQ(form_->SalesNumberEdit->text(), QStringLiteral("1"));
  EXPECT_TRUE(form_->RegisterShipment());
  EXPECT_EQ(StockOf(QStringLiteral("A001")), QStringLiteral("11"));
}

TEST_F(DeliveryWindow, AFailedWriteRollsTheMovementBackAndKeepsTheInput) {
  PrepareEntry(QStringLiteral("A001"));
  form_->ShipmentNameEdit->SetText(QStringLiteral("失敗先"));
  const QString before = kvtest::DumpTouchedTables();
  SecondConnection other(DbPath());
  // The trigger is stored in the file, so it also acts on the window's connection. It refuses the
  // update of the stock figure, and whatever the movement had already written must then be taken
  // back with it.
  ASSERT_EQ(other.Exec("CREATE TRIGGER refuse_totals BEFORE UPDATE OF 在庫数 ON 在庫データ "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            SQLITE_OK);
  EXPECT_FALSE(form_->RegisterShipment());
  ASSERT_EQ(other.Exec("DROP TRIGGER refuse_totals"), SQLITE_OK);
  EXPECT_TRUE(Asked(QStringLiteral("出庫処理に伴う出庫情報の追加に失敗しました。")));
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
  EXPECT_EQ(form_->ShipmentNameEdit->text(), QStringLiteral("失敗先"));
  QStringList names;
  InputHistory::GetValues(QStringLiteral("ShipmentNameEdit"), names);
  // The destination must not be offered as a suggestion when the shipment it belongs to was not
  // stored.
  EXPECT_FALSE(names.contains(QStringLiteral("失敗先")));
}

// ------------------------------------------------------------------ several items

TEST_F(DeliveryWindow, SeveralItemsAreAskedFirstAndWrittenTogether) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("Z1"), QStringLiteral("在庫なし")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("Z1"), 1));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("Z1"), 1));
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("M1"), QStringLiteral("マイナス")));
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("M1"), 1));
  ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("M1"), 2));
  FakeMainWindow main;

  const QString before = kvtest::DumpTouchedTables();
  AnswerNoTo(QStringLiteral("在庫はありません"));
  // One No to the empty stock of Z1 calls off the whole batch, A001 and A'1 included.
  EXPECT_FALSE(form_->ShipWithoutDialog({QStringLiteral("A001"), QStringLiteral("Z1"), QStringLiteral("A'1")}));
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);

  AnswerNoTo(QStringLiteral("0未満になります"));
  // A No to the below-zero question leaves out that item alone: M1 stays at -1, and the two others
  // are shipped with one piece each.
  EXPECT_TRUE(form_->ShipWithoutDialog({QStringLiteral("A001"), QStringLiteral("M1"), QStringLiteral("A'1")}));
  EXPECT_FALSE(Asked(QStringLiteral("を出庫してもよろしいですか")));
  EXPECT_EQ(StockOf(QStringLiteral("A001")), QStringLiteral("11"));
  EXPECT_EQ(StockOf(QStringLiteral("M1")), QStringLiteral("-1"));
  EXPECT_EQ(StockOf(QStringLiteral("A'1")), QStringLiteral("6"));
  // One refresh for the whole batch, and none for the one that was called off.
  EXPECT_EQ(main.refreshes, 1);
  EXPECT_FALSE(askedInsideTransaction_);
  EXPECT_TRUE(form_->ShipWithoutDialog({}));
  EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("A001"), QStringLiteral("M1"), QStringLiteral("A'1")}})
                  .isEmpty());

  // Inside a caller's transaction the write step is a save point of it.
  kv::ShipmentBatchPlan plan;
  answer_ = nullptr;
  // The questions are asked in this step and their outcome is kept in the plan. The writing can
  // then run inside a transaction without waiting for anyone.
  ASSERT_TRUE(form_->AskBatchShipment({QStringLiteral("A001")}, plan));
  ASSERT_EQ(plan.rows.size(), 1u);
  const QString held = kvtest::DumpTouchedTables();
  ASSERT_TRUE(Db().BeginTrans());
  QString failure;
  EXPECT_TRUE(form_->WriteBatchShipment(plan, failure));
  // Undoes the caller's transaction and with it the batch, which shows that WriteBatchShipment had
  // not made its rows permanent on its own.
  Db().Rollback();
  EXPECT_EQ(kvtest::DumpTouchedTables(), held);
}

// ------------------------------------------------------------------ a process that dies

TEST_F(DeliveryWindow, AWriterKilledAtAnyStatementLeavesAllOrNothing) {
  ASSERT_TRUE(AddPricedReceipt(QStringLiteral("A001"), 4, 120, QStringLiteral("東洋商事")));
  // The receipt added above is not a sales row, so A001 still has a single one, and this is its
  // ID. The change and the cancel both work on it.
  const QString shipmentId = Cell(QStringLiteral("SELECT ID FROM 販売データ WHERE 品番='A001'"));
  // The order matters, as each operation runs to its end once and the next one starts from the
  // result. The cancel comes last because it deletes the shipment the change needs.
  struct Op {
    const char* name;
    std::function<kv::ShipmentWrite()> run;
  } ops[] = {
      {"registration",
       [] {
         SalesDataRecord r;
         SalesDataRecordInitGoodsTurn(r, QStringLiteral("A001"));
         r.出庫数 = 2;
         r.販売日 = QStringLiteral("2024/05/01");
         r.出庫先 = QStringLiteral("落ちる先");
         r.種別 = 2;
         StockRecord item;
         return kv::AddSalesRow(r, item);
       }},
      {"change",
       [shipmentId] {
         SalesDataRecord r;
         SalesDataRecordInitGoodsTurn(r, QStringLiteral("A001"));
         r.ID = shipmentId;
         r.出庫数 = 4;
         r.販売日 = QStringLiteral("2024/05/02");
         r.出庫先 = QStringLiteral("変更先");
         r.種別 = 2;
         StockRecord item;
         return kv::ChangeSalesRow(r, item);
       }},
      {"return",
       [] {
         SalesDataRecord r;
         SalesDataRecordInitGoodsTurn(r, QStringLiteral("A001"));
         r.出庫数 = 1;
         r.販売日 = QStringLiteral("2024/05/03");
         r.出庫先 = QStringLiteral("東洋商事");
         r.種別 = 3;
         StockRecord item;
         return kv::AddSalesRow(r, item);
       }},
      {"cancel",
       [shipmentId] {
         StockRecord item;
         return kv::DeleteSalesRow(QStringLiteral("A001"), shipmentId, item);
       }},
  };
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    bool completed = false;
    // Each round lets the writer live one statement longer. The loop ends when the operation
    // finishes before its turn to die has come; the limit of 30 keeps it from going on for good if
    // that does not happen.
    for (int killAt = 1; !completed && killAt < 30; ++killAt) {
      const QString before = kvtest::DumpTouchedTables();
      // Empties the output buffers before the fork, so that the child does not carry a copy of
      // text the parent will print.
      fflush(nullptr);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int seen = 0;
        // Counts the statements that changed rows and ends the child at the chosen one. _exit runs
        // no destructors, so nothing rolls the transaction back or closes the file in order, as
        // with a process that was killed.
        Db().SetStatementObserver([&seen, killAt](yxDAODataBase::StatementEvent e, auto) {
          if (e == yxDAODataBase::StatementEvent::RowsChanged && ++seen == killAt) _exit(9);
        });
        _exit(op.run() == kv::ShipmentWrite::Done ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status));
      // The child ends with 9 when it was stopped on purpose, 0 when the operation was completed,
      // and 1 when it failed by itself. The last would make the comparison below meaningless, so
      // it ends the test.
      const int code = WEXITSTATUS(status);
      ASSERT_NE(code, 1) << "the movement failed at statement " << killAt;
      EXPECT_TRUE(kvtest::CheckConsistency({{QStringLiteral("A001")}}).isEmpty()) << killAt;
      if (code == 9) {
        // SQLite takes an unfinished transaction back the next time the file is read, so the
        // tables must look as if the operation had not begun.
        EXPECT_EQ(kvtest::DumpTouchedTables(), before) << "killed at statement " << killAt;
      } else {
        completed = true;
        EXPECT_NE(kvtest::DumpTouchedTables(), before);
        // With n statements that change rows, the operation first completes at killAt n + 1. A
        // value above 2 means at least two such statements, so at least one kill fell between two
        // of them.
        EXPECT_GT(killAt, 2);
      }
    }
    EXPECT_TRUE(completed);
    // The operation was completed in the child, and the list in this process still holds the old
    // figures. It is read again before the next operation starts.
    ASSERT_TRUE(ReloadStockItem(GlobalStockList, QStringLiteral("A001"), true));
  }
}

}  // namespace
