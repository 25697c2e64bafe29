// The goods-master editor, headless: checks and messages, the purchase-tax
// proposal, save and reflect, the keyboard moves and the media slots.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "FormParamNames.h"
#include "FormParams.h"
#include "GoodsMasterEditFrm.h"
#include "GoodsMasterTestSupport.h"
#include "GoodsPictures.h"
#include "ImageBase.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "StockRegistration.h"
#include "TBaseEdit.h"
#include "TBaseMemo.h"
#include "XyxSrchItemEdit.h"

namespace {

using gmtest::U;
namespace fp = kv::FormParamName;

// Each test drives the editor through Open(): the mode and the record go in as form parameters,
// the action works on the modal window, and the saved record comes back through Stored(). Messages
// are collected instead of shown, so a test can check their texts and order.
class GoodsMasterEditFormTest : public gmtest::GoodsMasterDbTest {
 protected:
  void SetUp() override {
    gmtest::GoodsMasterDbTest::SetUp();
    kv::RegisterStockLibrary();
    ASSERT_GE(LoadStockListItems(false), 0);
    // A rate of 10 with type 0 and two decimals gives a proposal of 150 for a fee of 1,500. The
    // values are set before each test because PurchaseTaxProposal overwrites them.
    ProjectSettings.RATE01 = U("10");
    ProjectSettings.RATETYP01 = 0;
    ProjectSettings.RATEACCURACY01 = 2;
  }
  void TearDown() override {
    // StockListItems is global and ChecksNameTheStockListColumns renames a column in it, so the
    // list is loaded again before the base fixture is taken down.
    LoadStockListItems(true);
    gmtest::GoodsMasterDbTest::TearDown();
  }

  // Opens the editor in the mode with the record; `action` runs once it is
  // modal and filled. Returns the modal result.
  int Open(bool edit, const GoodsMasterRecord& record, std::function<void(TGoodsMasterEditForm&)> action) {
    // Both parameters must be in place before exec(), because the window takes its mode and record
    // from them.
    FormParams::SetBool(fp::Mode, edit);
    FormParams::SetGoodsMasterRecord(fp::MasterData, record);
    TGoodsMasterEditForm* form = GoodsMasterEditForm();
    // Arranged before exec(), which blocks until the window closes; the action can only run from
    // inside that modal loop.
    kvtest::WhenModal([form] { return static_cast<QWidget*>(form); }, [form, action] {
      form->ShowAfterTimerTimer();
      action(*form);
      // An action that leaves the window open would keep exec() from returning. After a successful
      // save the window is already hidden, so the result stays mrOk.
      if (form->isVisible()) form->CancelBtnClick();
    });
    return form->exec();
  }
  // Finds an input by object name and type. A wrong name or type fails the test but still returns
  // null, so a caller that uses the result at once would crash.
  template <class T = TBaseEdit>
  static T* Input(TGoodsMasterEditForm& f, const char* name) {
    T* w = f.findChild<T*>(U(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The input that has (or, the window being inactive offscreen, would
  // have) the focus.
  static QString Focused() {
    QWidget* w = GoodsMasterEditForm()->focusWidget();
    return w ? w->objectName() : QString();
  }
  static QWidget* FocusedWidget() { return GoodsMasterEditForm()->focusWidget(); }
  // Reads the same parameter that Open() filled, so after a save it shows the record the editor
  // put there.
  GoodsMasterRecord Stored() {
    GoodsMasterRecord r;
    FormParams::GetGoodsMasterRecord(fp::MasterData, r);
    return r;
  }

  // These two stand before presenter_, whose lambda uses them: members are destroyed in reverse
  // order, so the presenter goes first.
  std::vector<kv::MessageRequest> messages_;
  int answer_ = kv::kAnswerYes;
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    messages_.push_back(r);
    return answer_;
  }};
};

// Four saves are refused one after the other in a single showing. Each refusal must leave the
// window open, and an empty or unusable input gets the focus.
TEST_F(GoodsMasterEditFormTest, ChecksNameTheStockListColumns) {
  // A display name the user changed shows in the message.
  for (ItemDef& d : StockListItems)
    if (d.key == U("商品ID")) d.displayName = U("品目コード");
  AddMaster(Master("OLD1", "既存"));
  const int result = Open(false, GoodsMasterRecord{}, [&](TGoodsMasterEditForm& f) {
    EXPECT_EQ(f.windowTitle(), U("商品マスタ追加"));
    EXPECT_TRUE(f.findChild<QWidget*>(U("SaveAndReflectBtn"))->isHidden());
    // Blanks alone count as no goods ID.
    Input(f, "GoodsIDEdit")->setText(U("   "));
    Input(f, "TradeNameEdit")->setText(U("名前"));
    f.OKBtnClick();
    EXPECT_EQ(Focused(), U("GoodsIDEdit"));
    Input(f, "GoodsIDEdit")->setText(U("NEW1"));
    Input(f, "TradeNameEdit")->setText(U("  "));
    f.OKBtnClick();
    EXPECT_EQ(Focused(), U("TradeNameEdit"));
    // The blanks around the ID are dropped before the check for duplicates, so this meets the
    // existing OLD1 and the message names [OLD1].
    Input(f, "GoodsIDEdit")->setText(U(" OLD1 "));
    Input(f, "TradeNameEdit")->setText(U("別"));
    f.OKBtnClick();
    EXPECT_TRUE(f.isVisible());
    // An amount the currency column could not keep is named before saving.
    Input(f, "GoodsIDEdit")->setText(U("NEW2"));
    // Fourteen digits before the point and four after make eighteen, more than a double can carry
    // exactly.
    Input(f, "PlannedPriceEdit")->setText(U("12345678901234.5678"));
    f.OKBtnClick();
    EXPECT_EQ(Focused(), U("PlannedPriceEdit"));
    EXPECT_TRUE(f.isVisible());
  });
  // No save succeeded, so the window was closed by the cancel in Open().
  EXPECT_EQ(result, kv::mrCancel);
  ASSERT_EQ(messages_.size(), 4u);
  EXPECT_EQ(messages_[0].text, U("品目コードが入力されていません"));
  EXPECT_EQ(messages_[1].text, U("商品名が入力されていません"));
  EXPECT_EQ(messages_[2].text, U("商品マスタには、品目コード[OLD1]が既に存在します。"));
  EXPECT_EQ(messages_[3].text,
            U("予定価格[12345678901234.5678]\n小数点以下のある数値が大きすぎるため、正確に格納できません。"));
  EXPECT_EQ(GoodsCell(U("OLD1"), "商品名"), "既存");
  // The refused amount must stop the whole save, not just its own column.
  EXPECT_EQ(GoodsCell(U("NEW2"), "商品名"), "<no row>");
}

TEST_F(GoodsMasterEditFormTest, AddSavesTrimmedIdAndUnsetMoney) {
  const int result = Open(false, GoodsMasterRecord{}, [&](TGoodsMasterEditForm& f) {
    Input(f, "GoodsIDEdit")->setText(U(" N1 "));
    Input(f, "TradeNameEdit")->setText(U("新品"));
    Input<TBaseMemo>(f, "ProductsMemo")->setPlainText(U("一行\n二行"));
    // The thousands separator is accepted and dropped on saving. Setting the fee also fills in the
    // tax: 10 percent of 1500 is 150.
    Input(f, "StockingFeeEdit")->setText(U("1,500"));
    // An empty amount must be stored as unset, not as 0.
    Input(f, "PlannedPriceEdit")->setText(QString());
    Input<XyxSrchItemEdit>(f, "UnitEdit")->setText(U("箱"));
    f.OKBtnClick();
  });
  EXPECT_EQ(result, kv::mrOk);
  EXPECT_EQ(GoodsCell(U("N1"), "商品名"), "新品");
  EXPECT_EQ(GoodsCell(U("N1"), "仕入"), "1500");
  EXPECT_EQ(GoodsCell(U("N1"), "仕入税"), "150");  // the proposal was saved
  EXPECT_EQ(GoodsCell(U("N1"), "予定価格"), "");
  // The memo separates lines with a line feed alone; the database gets carriage return and line
  // feed.
  EXPECT_EQ(GoodsCell(U("N1"), "商品説明"), "一行\r\n二行");
  EXPECT_EQ(Stored().商品ID, U("N1"));
  EXPECT_TRUE(messages_.empty());
}

// Changes the settings and the fee in the open window, and expects the tax input to follow each
// time.
TEST_F(GoodsMasterEditFormTest, PurchaseTaxProposal) {
  struct Case {
    const char* fee;
    const char* rate;
    int type;
    int decimals;
    const char* tax;
  };
  // Type 0 cuts off, 1 rounds up and 2 rounds half up. At 10 percent without decimals, 1001 gives
  // 100.1 and so 100, 101 and 100, while 1005 gives 100.5 and so 101 with type 2. With two
  // decimals, 8 percent of 12345 stays 987.6. An empty fee or rate leaves the tax empty.
  const Case cases[] = {
      {"1,000", "10", 0, 2, "100"},   {"1001", "10", 0, 0, "100"}, {"1001", "10", 1, 0, "101"},
      {"1001", "10", 2, 0, "100"},    {"1005", "10", 2, 0, "101"}, {"12345", "8", 0, 2, "987.6"},
      {"", "10", 0, 2, ""},           {"1000", "", 0, 2, ""},      {"100000", "10", 0, 0, "10,000"},
  };
  Open(false, GoodsMasterRecord{}, [&](TGoodsMasterEditForm& f) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.fee) + " " + c.rate + " " + std::to_string(c.type));
      ProjectSettings.RATE01 = U(c.rate);
      ProjectSettings.RATETYP01 = c.type;
      ProjectSettings.RATEACCURACY01 = c.decimals;
      // A leftover text shows that the proposal replaces the tax even when the result is empty.
      Input(f, "StockingTaxEdit")->setText(U("stale"));
      // Several cases in a row use the fee 1001. The text in between makes sure that the fee
      // really changes and the tax is worked out with the new settings.
      Input(f, "StockingFeeEdit")->setText(U("x"));
      Input(f, "StockingFeeEdit")->setText(U(c.fee));
      EXPECT_EQ(Input(f, "StockingTaxEdit")->text(), U(c.tax));
    }
  });
}

// Opens the same record twice: the first question is answered no and must write nothing, the
// second yes and must update both the goods master and the stock row.
TEST_F(GoodsMasterEditFormTest, EditShowsStoredTaxAndSaveAndReflectAsksFirst) {
  GoodsMasterRecord r = Master("E1", "元");
  r.仕入 = 1000;
  r.仕入税 = 7;  // differs from the proposal (100)
  r.単位 = U("個");
  AddMaster(r);
  // The stock row belongs to E1 by its goods ID, but has another name and unit, so it shows which
  // columns are reflected.
  ASSERT_TRUE(Exec(U("INSERT INTO 在庫データ (品番,商品ID,商品名,単位) VALUES ('S1','E1','在庫の名前','本')")));
  // Only the name may reach the stock row: it becomes 新, while the unit stays 本 although the
  // master has 個.
  ProjectSettings.GMREFLECT_TRADENAME = true;
  ProjectSettings.GMREFLECT_UNIT = false;

  answer_ = kv::kAnswerNo;
  Open(true, r, [&](TGoodsMasterEditForm& f) {
    EXPECT_EQ(f.windowTitle(), U("商品マスタ編集"));
    EXPECT_TRUE(Input(f, "GoodsIDEdit")->isReadOnly());
    EXPECT_EQ(Input(f, "StockingFeeEdit")->text(), U("1,000"));
    // Filling the window with a stored record must not put the proposal of 100 over the stored tax
    // of 7.
    EXPECT_EQ(Input(f, "StockingTaxEdit")->text(), U("7"));
    // The goods ID cannot be changed here, so the focus starts on the input after it.
    EXPECT_EQ(Focused(), U("StockPlaceEdit"));
    Input(f, "TradeNameEdit")->setText(U("新"));
    f.SaveAndReflectBtnClick();  // declined: nothing written
    EXPECT_TRUE(f.isVisible());
  });
  EXPECT_EQ(GoodsCell(U("E1"), "商品名"), "元");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, U("商品マスタと同時に在庫情報も更新してもよろしいですか。\n商品マスタの商品IDに一致する在庫情報が更新されます。\n写真は更新されません。"));

  answer_ = kv::kAnswerYes;
  const int result = Open(true, r, [&](TGoodsMasterEditForm& f) {
    Input(f, "TradeNameEdit")->setText(U("新"));
    f.SaveAndReflectBtnClick();
  });
  EXPECT_EQ(result, kv::mrOk);
  EXPECT_EQ(GoodsCell(U("E1"), "商品名"), "新");
  EXPECT_EQ(StockCell("S1", "商品名"), "新");
  EXPECT_EQ(StockCell("S1", "単位"), "本");
  EXPECT_EQ(Stored().商品名, U("新"));
}

// Enter goes forward and cursor-up goes back through goods ID, stock place, trade name, memo and
// URL. The memo needs rules of its own because it uses both keys itself.
TEST_F(GoodsMasterEditFormTest, KeyboardMovesTheFocus) {
  Open(false, GoodsMasterRecord{}, [&](TGoodsMasterEditForm& f) {
    ASSERT_EQ(Focused(), U("GoodsIDEdit"));
    QTest::keyClick(FocusedWidget(), Qt::Key_Return);
    EXPECT_EQ(Focused(), U("StockPlaceEdit"));
    QTest::keyClick(FocusedWidget(), Qt::Key_Return);
    EXPECT_EQ(Focused(), U("TradeNameEdit"));
    QTest::keyClick(FocusedWidget(), Qt::Key_Up);
    EXPECT_EQ(Focused(), U("StockPlaceEdit"));
    QTest::keyClick(FocusedWidget(), Qt::Key_Return);
    QTest::keyClick(FocusedWidget(), Qt::Key_Return);
    ASSERT_EQ(Focused(), U("ProductsMemo"));
    auto* memo = Input<TBaseMemo>(f, "ProductsMemo");
    // Enter at the very start leaves the memo.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(Focused(), U("URLEdit"));
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    // Inside the text Enter breaks the line; below an empty last line it leaves.
    memo->setFocus();
    QTest::keyClicks(memo, U("abc"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(Focused(), U("ProductsMemo"));
    EXPECT_EQ(memo->toPlainText(), U("abc\n"));
    // The text is now "abc" and a line break with the cursor on the empty last line, so this Enter
    // leaves instead of adding another line.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(Focused(), U("URLEdit"));
    // Cursor-up on the first line goes back; Tab goes on.
    memo->setFocus();
    // The cursor has to stand on the first line, or cursor-up would only move within the text.
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo, Qt::Key_Up);
    EXPECT_EQ(Focused(), U("TradeNameEdit"));
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(Focused(), U("URLEdit"));
    // From an edit the read-only goods ID is passed over going back.
    f.ShowForEdit();
    Input<QWidget>(f, "StockPlaceEdit")->setFocus();
    QTest::keyClick(FocusedWidget(), Qt::Key_Up);
    EXPECT_NE(Focused(), U("GoodsIDEdit"));
  });
}

// Slots count from 0, while the widget names count from 1 and the first has no number: slot 2 is
// PhotoImage3 with ImageUnSetupLabel3.
TEST_F(GoodsMasterEditFormTest, SlotsAttachDetachAndTheMenuOfTheSlotClicked) {
  const QString first = U("001/one.png"), third = U("001/three.png");
  for (const QString& name : {first, third}) {
    // QImage::save() does not create folders, so the picture's folder has to exist first.
    QDir().mkpath(QFileInfo(ProjectImagePath(name)).path());
    QImage image(QSize(80, 40), QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(ProjectImagePath(name), "PNG"));
  }
  GoodsMasterRecord r = Master("P1", "写真つき");
  r.写真１ = first;
  AddMaster(r);
  const int result = Open(true, r, [&](TGoodsMasterEditForm& f) {
    EXPECT_EQ(f.SlotName(0), first);
    EXPECT_TRUE(f.SlotShowsPicture(0));
    EXPECT_TRUE(f.findChild<QLabel*>(U("ImageUnSetupLabel"))->isHidden());
    EXPECT_FALSE(f.findChild<QLabel*>(U("ImageUnSetupLabel3"))->isHidden());

    ASSERT_TRUE(f.AttachMedia(2, third));
    EXPECT_TRUE(f.SlotShowsPicture(2));
    EXPECT_TRUE(f.findChild<QLabel*>(U("ImageUnSetupLabel3"))->isHidden());
    // A file that does not exist is refused, which causes the one message checked at the end.
    EXPECT_FALSE(f.AttachMedia(1, U("001/missing.png")));

    // A right button on the third picture opens the menu for that slot.
    auto* photo3 = f.findChild<kv::ImageBase*>(U("PhotoImage3"));
    QTest::mousePress(photo3, Qt::RightButton, {}, QPoint(5, 5));
    QMenu* menu = f.PhotoPopupMenu();
    EXPECT_EQ(f.PhotoMenuSlot(), 2);
    auto* copy = menu->findChild<QAction*>(U("ImagePathCopyMenu"));
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    menu->close();
    // The slot keeps a name relative to the picture folder, but the clipboard gets the full path.
    EXPECT_EQ(QApplication::clipboard()->text(), ProjectImagePath(third));

    ASSERT_TRUE(f.DetachMedia(0));
    EXPECT_TRUE(f.SlotName(0).isEmpty());
    EXPECT_FALSE(f.findChild<QLabel*>(U("ImageUnSetupLabel"))->isHidden());
    // The slot is empty now, so the menu must turn off the items that need a picture.
    f.PhotoImageRightClick(0, QPoint(), true);
    EXPECT_FALSE(menu->findChild<QAction*>(U("ImagePathCopyMenu"))->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>(U("ViewImageMenu"))->isEnabled());
    f.OKBtnClick();
  });
  EXPECT_EQ(result, kv::mrOk);
  // Attaching and detaching show in the database after OK: the first column is emptied and the
  // third holds the new name.
  EXPECT_EQ(GoodsCell(U("P1"), "写真１"), "");
  EXPECT_EQ(GoodsCell(U("P1"), "写真３"), third.toStdString());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, U("写真/動画の取り込みに失敗しました"));
  // Closing emptied every slot and input for the next showing.
  TGoodsMasterEditForm* f = GoodsMasterEditForm();
  // The same window object serves the next showing, so anything left in it would appear under
  // another goods master.
  EXPECT_TRUE(f->SlotName(2).isEmpty());
  EXPECT_TRUE(f->findChild<TBaseEdit*>(U("TradeNameEdit"))->text().isEmpty());
}

}  // namespace
