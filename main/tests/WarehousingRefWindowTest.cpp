// The receiving reference window: changing and deleting receivings,
// deleting reductions, cancelling a synthesis, and what it refuses.
#include <QLabel>
#include <QTimer>

#include "BitBtn2.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "HistoryWindowTestSupport.h"
#include "TBaseEdit.h"
#include "TDateEdit.h"
#include "WarehousingHistoryList.h"
#include "WarehousingRefFrm.h"
#include "XyxSrchItemEdit.h"

namespace {

// Each test starts with the window open on W001, whose history holds one receiving (side 0, kind
// 0) and one shipment (side 1, kind 2). ClickRow takes that side and kind, and the base class
// gathers the questions in asked_ and the messages in shown_, so a test can tell a refusal from a
// confirmation.
class ReferenceWindow : public kvtest::HistoryWindowTest {
 protected:
  void SetUp() override {
    HistoryWindowTest::SetUp();
    // "W001": a receiving of 10 with its own money columns, a shipment of 2.
    ASSERT_TRUE(kvtest::AddItem(QStringLiteral("W001"), QStringLiteral("参照の品"), 100));
    ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("W001"), 10, QStringLiteral("2024/04/01")));
    ASSERT_TRUE(kvtest::AddShipmentRow(QStringLiteral("W001"), 2, QStringLiteral("2024/04/02")));
    ASSERT_TRUE(kv::TheDatabase().Execute(
        "UPDATE 入庫履歴 SET 仕入=50, 原価=80, 粗利=5, 入庫先='元の仕入先', 担当者='田中' "
        "WHERE 品番='W001'"));
    // Set by hand to the 10 just received, so that the item and its history agree before a test
    // changes either.
    ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE 在庫データ SET 仕入個数=10 WHERE 品番='W001'"));
    Open(QStringLiteral("W001"));
  }
  // The item number goes through FormParams and has to be set before PrepareShow. The form is made
  // once and reused, so calling Open again shows the same window anew with the rows as they are
  // now.
  void Open(const QString& goodsTurn) {
    FormParams::SetString(kv::FormParamName::GoodsTurn, goodsTurn);
    if (!form_) form_ = std::make_unique<TWarehousingRefForm>();
    form_->PrepareShow();
    form_->show();
  }
  // Changes a receiving the way a user does: select it, enter the changing state, type, commit.
  // The same handler both starts and commits a change, so the second call is what saves. A failed
  // ASSERT here only leaves this helper; the test itself goes on.
  void Change(const QString& quantity, const QString& date) {
    ClickRow(*form_, 0, 0);
    form_->ShipmentChangeBtn()->Click();
    ASSERT_TRUE(form_->Changing());
    form_->SalesNumberEdit()->setText(quantity);
    form_->SalesDayEdit()->setText(date);
    form_->ShipmentChangeBtnClick();
  }
  // Reads one column of the item's ordinary receivings, earliest date first. The order decides
  // which row is meant once a test adds a second receiving: 2024/04/01 comes before 2024/04/03.
  static QString Row(const char* column) {
    return Text(QStringLiteral("SELECT %1 AS v FROM 入庫履歴 WHERE 品番='W001' AND 種別=0 ORDER BY 日付")
                    .arg(QString::fromUtf8(column)));
  }
  std::unique_ptr<TWarehousingRefForm> form_;
};

TEST_F(ReferenceWindow, AChangeMovesTheCountsAndKeepsTheMoney) {
  EXPECT_EQ(Stock("W001"), 8);
  EXPECT_FALSE(form_->MesLabel()->isVisibleTo(form_.get()));
  EXPECT_EQ(form_->HowToUseLabel()->text(),
            QStringLiteral("変更したい入庫情報を「 現在の入出庫情報」から】選択して「入庫変更」、"
                           "「入庫履歴削除」、「還元履歴削除」のいずれかをクリックしてください。"));
  const QString serial = Row("通し番号");
  ClickRow(*form_, 0, 0);
  form_->ShipmentChangeBtn()->Click();
  EXPECT_TRUE(form_->MesLabel()->isVisibleTo(form_.get()));
  EXPECT_EQ(form_->CancelBtn()->GetCaption(), QStringLiteral("キャンセル"));
  EXPECT_FALSE(form_->ShipmentCancelBtn()->isEnabled());
  // The blanks around the name must not reach the table; the stored name below has none.
  form_->ShipmentNameEdit()->setText(QStringLiteral(" 新しい仕入先 "));
  form_->SalesNumberEdit()->setText(QStringLiteral("12"));
  // A date typed as eight digits is accepted and stored with slashes: 20240105 becomes 2024/01/05.
  form_->SalesDayEdit()->setText(QStringLiteral("20240105"));
  form_->ShipmentChangeBtnClick();
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  // The question names the item and the receiving as stored.
  EXPECT_EQ(asked_, QStringList{QStringLiteral("選択されている入庫履歴を変更してもよろしいですか\n品番[W001] 商品名[参照の品]\n"
                                               "仕入日[2024/04/01] 入庫数[10] 原価[80]")});
  EXPECT_FALSE(form_->Changing());
  EXPECT_FALSE(form_->MesLabel()->isVisibleTo(form_.get()));
  EXPECT_EQ(form_->CancelBtn()->GetCaption(), QStringLiteral("閉じる"));
  // The change adds 2 to the receiving, so the stock goes from 10 - 2 = 8 to 12 - 2 = 10.
  EXPECT_EQ(Stock("W001"), 10);
  EXPECT_EQ(Stock("W001", "仕入個数"), 12);
  EXPECT_EQ(Row("入庫数").toDouble(), 12);
  EXPECT_EQ(Row("日付"), QStringLiteral("2024/01/05"));
  EXPECT_EQ(Row("入庫先"), QStringLiteral("新しい仕入先"));
  EXPECT_EQ(Row("担当者"), QStringLiteral("田中"));
  EXPECT_EQ(Row("通し番号"), serial);
  // The row's own money columns survive a change of quantity and are not worked out again.
  EXPECT_EQ(Row("仕入").toDouble(), 50);
  EXPECT_EQ(Row("原価").toDouble(), 80);
  EXPECT_EQ(Row("粗利").toDouble(), 5);
  const QStringList faults = kvtest::CheckConsistency({{"W001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ReferenceWindow, ClearingOrDeletingAReceivingTakesItsQuantityOff) {
  // A later receiving of 5 that stays: stock 13.
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("W001"), 5, QStringLiteral("2024/04/03")));
  ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE 在庫データ SET 仕入個数=15 WHERE 品番='W001'"));
  Open(QStringLiteral("W001"));
  // An empty quantity is a valid change: the row stays with no quantity, 仕入個数 drops from 15 to 5
  // and the stock becomes 5 - 2 = 3.
  Change(QString(), QStringLiteral("2024/04/01"));
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(Row("入庫数"), QString());
  EXPECT_EQ(Stock("W001", "仕入個数"), 5);
  EXPECT_EQ(Stock("W001"), 3);

  // Puts back the 10 and the count of 15, so the delete below starts from the same receivings as
  // the change did.
  ASSERT_TRUE(kv::TheDatabase().Execute(
      "UPDATE 入庫履歴 SET 入庫数=10 WHERE 品番='W001' AND 日付='2024/04/01'"));
  ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE 在庫データ SET 仕入個数=15 WHERE 品番='W001'"));
  Open(QStringLiteral("W001"));
  ClickRow(*form_, 0, 0);
  ASSERT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("10"));
  form_->ShipmentCancelBtn()->Click();
  EXPECT_EQ(asked_.last(), QStringLiteral("選択されている入庫履歴を削除してもよろしいですか\n品番[W001] 商品名[参照の品]\n"
                                          "仕入日[2024/04/01] 入庫数[10] 原価[80]"));
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(HistoryCount("W001", 0), 1);
  EXPECT_EQ(Stock("W001", "仕入個数"), 5);
  EXPECT_EQ(Stock("W001"), 3);
  const QStringList faults = kvtest::CheckConsistency({{"W001"}});
  EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

TEST_F(ReferenceWindow, ARowWithoutASerialGetsANewOne) {
  // A serial of 0 stands for a row without one.
  ASSERT_TRUE(kv::TheDatabase().Execute("UPDATE 入庫履歴 SET 通し番号=0 WHERE 品番='W001'"));
  Open(QStringLiteral("W001"));
  // The counter table holds the next number to hand out: the row must end up with the value read
  // here, before the change.
  const QString counter = Text("SELECT 番号 AS v FROM 通し番号テーブル");
  Change(QStringLiteral("10"), QStringLiteral("2024/04/01"));
  EXPECT_EQ(Row("通し番号"), counter);
  EXPECT_NE(counter.toInt(), 0);
}

TEST_F(ReferenceWindow, BadDatesAndShipmentRowsAreRefusedWithoutWriting) {
  const QString before = kvtest::DumpTouchedTables();
  // February has no 30th, so the commit stops at the date check and the window stays in the
  // changing state.
  Change(QStringLiteral("12"), QStringLiteral("2024/2/30"));
  EXPECT_EQ(shown_, QStringList{QStringLiteral("仕入日[2024/2/30]が不正です。")});
  EXPECT_TRUE(form_->Changing());
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("12"));  // typed values stay

  // キャンセル restores the stored values.
  form_->CancelBtn()->Click();
  EXPECT_FALSE(form_->Changing());
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("10"));
  EXPECT_EQ(form_->SalesDayEdit()->text(), QStringLiteral("2024/04/01"));
  EXPECT_EQ(form_->ShipmentNameEdit()->text(), QStringLiteral("元の仕入先"));
  EXPECT_TRUE(form_->isVisible());

  // A shipment row: every button off, the edits empty; F2 still enters
  // changing, and the commit asks for the date first.
  ClickRow(*form_, 1, 2);
  EXPECT_FALSE(form_->ShipmentChangeBtn()->isEnabled());
  EXPECT_TRUE(form_->SalesNumberEdit()->text().isEmpty());
  PressKey(form_->ShipmentGrid(), Qt::Key_F2);
  ASSERT_TRUE(form_->Changing());
  // Drops the message of the earlier refusal, so the comparison sees only what this F2 brings.
  shown_.clear();
  PressKey(form_->ShipmentGrid(), Qt::Key_F2);
  EXPECT_EQ(shown_, QStringList{QStringLiteral("仕入日が入力されてません。")});
  // With a valid date the next check is reached, which refuses the kind of the row. Both refusals
  // come before the confirming question, so asked_ stays empty.
  form_->SalesDayEdit()->setText(QStringLiteral("2024/04/03"));
  shown_.clear();
  PressKey(form_->ShipmentGrid(), Qt::Key_F2);
  EXPECT_EQ(shown_, QStringList{QStringLiteral("出庫履歴の変更は行うことは出来ません。")});
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);
}

TEST_F(ReferenceWindow, TheButtonsFollowTheKindOfTheRow) {
  // Rows of every receiving kind for one item.
  WarehousingHistoryList list;
  // The fixture already supplies kind 0. The kind also serves as the day, so each row has its own
  // date: kind 8 falls on 2024/04/08.
  for (int kind : {1, 4, 5, 8}) {
    WarehousingHistoryRecord row;
    WarehousingHistoryRecordInit(row);
    row.品番 = QStringLiteral("W001");
    row.入庫数 = 1;
    row.日付 = QStringLiteral("2024/04/0%1").arg(kind);
    row.種別 = kind;
    ASSERT_TRUE(list.AddWarehousingHistory(row, true));
  }
  Open(QStringLiteral("W001"));
  // What a selected row allows: the side and kind to click, the expected state of the four
  // buttons, and whether the edits are filled.
  struct Case {
    int side, kind;
    bool change, remove, reduction, synthesis, filled;
  };
  const Case cases[] = {
      {1, 2, false, false, false, false, false}, {0, 0, true, true, false, false, true},
      {0, 5, false, false, false, true, true},   {0, 8, false, false, true, false, true},
      {0, 1, false, false, false, false, true},  {0, 4, false, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side << "/" << c.kind);
    ClickRow(*form_, c.side, c.kind);
    EXPECT_EQ(form_->ShipmentChangeBtn()->isEnabled(), c.change);
    EXPECT_EQ(form_->ShipmentCancelBtn()->isEnabled(), c.remove);
    EXPECT_EQ(form_->CancelReductionBtn()->isEnabled(), c.reduction);
    EXPECT_EQ(form_->CancelSynthesisBtn()->isEnabled(), c.synthesis);
    EXPECT_EQ(form_->SalesNumberEdit()->text().isEmpty(), !c.filled);
  }

  // Each delete refuses a row of another kind.
  const QString before = kvtest::DumpTouchedTables();
  ClickRow(*form_, 0, 4);
  // The handlers are called directly because their buttons are disabled for kind 4. The argument
  // picks the delete: false for a receiving, true for a reduction.
  form_->ShipmentCancelBtnClick(false);
  form_->ShipmentCancelBtnClick(true);
  form_->CancelSynthesisBtnClick();
  EXPECT_EQ(shown_, (QStringList{QStringLiteral("入庫履歴の削除は行うことは出来ません。"),
                                 QStringLiteral("還元履歴の削除は行うことは出来ません。"),
                                 QStringLiteral("合成履歴の削除は行うことは出来ません。")}));
  EXPECT_TRUE(asked_.isEmpty());
  EXPECT_EQ(kvtest::DumpTouchedTables(), before);

  // A reduction row goes, and its quantity with it: 仕入個数 is the count of
  // 1 on 04/04 and the synthesis of 1 after it, as the list shows it.
  ClickRow(*form_, 0, 8);
  form_->CancelReductionBtn()->Click();
  EXPECT_EQ(asked_, QStringList{QStringLiteral(
                        "選択されている還元履歴を削除してもよろしいですか\n品番[W001] 商品名[参照の品]\n仕入日[2024/04/08] 入庫数[1] 原価[100]")});
  EXPECT_EQ(HistoryCount("W001", 8), 0);
  EXPECT_EQ(Stock("W001", "仕入個数"), 2);
}

TEST_F(ReferenceWindow, CancellingASynthesisRemovesOnlyTheSetsRowAndThePartsKeepTheirStock) {
  WarehousingHistoryList list;
  WarehousingHistoryRecord row;
  WarehousingHistoryRecordInit(row);
  row.品番 = QStringLiteral("S001");
  row.入庫数 = 2;
  row.日付 = QStringLiteral("2024/04/05");
  row.種別 = 5;
  ASSERT_TRUE(list.AddWarehousingHistory(row, true));
  // A plain receiving of 1 next to the synthesis of 2: cancelling must leave exactly this 1 in
  // stock.
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("S001"), 1, QStringLiteral("2024/04/06")));
  const double p1 = Stock("P001"), p2 = Stock("P002");
  Open(QStringLiteral("S001"));
  ClickRow(*form_, 0, 5);
  form_->CancelSynthesisBtn()->Click();
  EXPECT_EQ(asked_, QStringList{QStringLiteral(
                        "選択合成履歴の取消をしてもよろしいですか？\n合成の取消の場合は、\n"
                        "セットの履歴が消去されてその分の在庫数が減ります。\nセットを構成する商品の在庫数は変化しません。\n"
                        "(※在庫情報の状態によっては処理が出来ない場合があります)\n"
                        "品番[S001] 商品名[セット S001]\n仕入日[2024/04/05] 入庫数[2] 原価[0]")});
  EXPECT_TRUE(shown_.isEmpty()) << shown_.join('\n').toStdString();
  EXPECT_EQ(HistoryCount("S001", 5), 0);
  EXPECT_EQ(HistoryCount("S001", 0), 1);
  EXPECT_EQ(Stock("S001"), 1);
  EXPECT_EQ(Stock("P001"), p1);
  EXPECT_EQ(Stock("P002"), p2);
  // The set keeps its two composition rows; only the history of the synthesis goes.
  EXPECT_EQ(Number("SELECT count(*) AS v FROM 群体マスタ WHERE 親品番='S001'"), 2);
}

TEST_F(ReferenceWindow, EscapeEndsTheChangeThenClosesKeepingTheEditsEditable) {
  ClickRow(*form_, 0, 0);
  form_->ShipmentChangeBtn()->Click();
  form_->SalesNumberEdit()->setText(QStringLiteral("99"));
  // The first Escape only ends the change and restores the stored 10; the window stays open.
  PressKey(form_.get(), Qt::Key_Escape);
  EXPECT_FALSE(form_->Changing());
  EXPECT_TRUE(form_->isVisible());
  EXPECT_EQ(form_->SalesNumberEdit()->text(), QStringLiteral("10"));
  form_->ShipmentChangeBtn()->Click();
  // Closing in the middle of a change also ends it, which the button's caption shows. The edits
  // are left editable by the close, and the next show makes them read-only again.
  form_->done(kv::mrCancel);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->CancelBtn()->GetCaption(), QStringLiteral("閉じる"));
  EXPECT_FALSE(form_->SalesNumberEdit()->isReadOnly());
  // The next show starts viewing.
  Open(QStringLiteral("W001"));
  EXPECT_FALSE(form_->Changing());
  EXPECT_TRUE(form_->SalesNumberEdit()->isReadOnly());
}

}  // namespace
