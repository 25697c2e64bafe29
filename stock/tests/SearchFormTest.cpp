// The detailed search dialog on a project database, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <string>

#include "BitBtn2.h"
#include "CalendarFrm.h"
#include "DialogOpeners.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "Kvsetsdef.h"
#include "MainWindowHooks.h"
#include "NullMainWindow.h"
#include "ModalTestSupport.h"
#include "NameMasterNames.h"
#include "ProjectDbTestSupport.h"
#include "QtTestPrinters.h"
#include "SearchFrm.h"
#include "Srchconddef.h"
#include "StateLineEdit.h"
#include "StockRegistration.h"
#include "Stockfolderdef.h"
#include "XyxSrchItemEdit.h"

namespace {

using kvtest::Scalar;

// Records what the dialog asks of the main window. refreshes counts the searches started, so a
// test can tell OK from Cancel, and CurrentSearchId supplies the id used when neither a button nor
// a folder gives one.
class FakeMainWindow : public kvtest::NullMainWindow {
 public:
  void RunStockSearch(bool first, bool second) override {
    ++refreshes;
    flags = {first, second};
  }
  QString CurrentSearchId() override { return QStringLiteral("SRCH7"); }

  int refreshes = 0;
  // Starts as true, true so that the pair false, false seen after OK must come from a real call.
  std::pair<bool, bool> flags{true, true};
};

TSearchForm* OpenForm() { return kv::OpenDialogAs<TSearchForm>(QStringLiteral("TSearchForm")); }

// The box name must be one the form knows, since the result is used at once; the tables of box
// names below rely on that.
QString Text(TSearchForm& f, const char* box) { return f.Edit(QString::fromLatin1(box))->text(); }
void SetText(TSearchForm& f, const char* box, const QString& text) {
  f.Edit(QString::fromLatin1(box))->setText(text);
}
// findChild gives null for a name that does not exist, so a renamed radio button shows up as a
// crash in the test using it.
QRadioButton* Radio(TSearchForm& f, const char* name) {
  return f.findChild<QRadioButton*>(QString::fromLatin1(name));
}
QString Label(TSearchForm& f, const char* name) {
  return f.findChild<QLabel*>(QString::fromLatin1(name))->text();
}
// Sends the key straight to the widget. sendEvent returns after the handlers have run, so focus
// and text can be checked on the next line.
void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &press);
}

// Every test gets a project database and fresh global state: column definitions, the current
// condition, the current folder and the form parameters. These are shared by the whole program, so
// SetUp and TearDown both reset them.
class SearchFormTest : public kvtest::ProjectDbTest {
 protected:
  void SetUp() override {
    // The base class goes first here and last in TearDown, so the database is there for as long as
    // the rest of the fixture may use it.
    kvtest::ProjectDbTest::SetUp();
    kv::RegisterStockLibrary();
    StockListItems.assign(StockListItemDefaults.begin(), StockListItemDefaults.end());
    ShipmentListItems.assign(ShipmentListItemDefaults.begin(), ShipmentListItemDefaults.end());
    SrchCondInit(SrchCond);
    StockFolderRecordInit(CurrentFolder);
    for (const auto name : {kv::FormParamName::CondChangeID})
      FormParams::SetString(name, QString());
    FormParams::SetBool(kv::FormParamName::IsSrchBtnCondChange, false);
    FormParams::SetBool(kv::FormParamName::IsSaveOnly, false);
  }
  void TearDown() override {
    // An empty reader takes away the one a test installed, which would otherwise go on answering
    // in later tests.
    kv::SetNameMasterNamesReader({});
    StockListItems.clear();
    ShipmentListItems.clear();
    SrchCondInit(SrchCond);
    StockFolderRecordInit(CurrentFolder);
    kvtest::ProjectDbTest::TearDown();
  }

  // Opens the dialog, runs the action in it and gives the modal result.
  int Show(std::function<void(TSearchForm&)> action) {
    // Has to be arranged before ShowSearchDialog, which does not return until the dialog closes.
    // For the same reason every action must end by closing the dialog, with OK, Cancel or
    // Shift+Enter.
    kvtest::WhenModal([] { return static_cast<QWidget*>(OpenForm()); }, [action] { action(*OpenForm()); });
    return ShowSearchDialog();
  }

  // The stored condition of the id as a record.
  static SrchCondRecord Stored(const QString& id) {
    // ReadSearchCondition writes into the global SrchCond, so the current condition is put aside
    // and restored around the call. The id is cleared in the result to let it be compared with a
    // record that has none.
    const SrchCondRecord kept = SrchCond;
    ReadSearchCondition(id);
    SrchCondRecord stored = SrchCond;
    SrchCond = kept;
    stored.searchId.clear();
    return stored;
  }

  FakeMainWindow main_;
};

TEST_F(SearchFormTest, OkTurnsEveryBoxIntoItsValue) {
  // The length limits: an integer text may have 32 characters and a real one 64. Thirty-one zeros
  // and a 7 still read as 7, and a 1 with 63 zeros as 1e63; the 33 and 65 ones leave the value
  // unset.
  const QString thirtyThree(33, u'1');
  const QString thirtyTwo = QString(31, u'0') + u'7';
  const QString sixtyFive(65, u'1');
  const QString sixtyFour = u'1' + QString(63, u'0');
  const struct {
    const char* box;
    QString typed;
    // Tests one field of the condition after OK. The cases show two kinds of reading: an integer
    // box takes the whole text or nothing, so "5-" and "1.5" stay unset, while a real box reads
    // the leading number, so "12abc" gives 12 and "abc" gives 0.
    std::function<bool(const SrchCondRecord&)> holds;
  } cases[] = {
      {"SerialNumberLowerEdit", "1,000", [](auto& c) { return c.serialFrom == 1000; }},
      {"SerialNumberUpperEdit", "-5", [](auto& c) { return c.serialTo == -5; }},
      {"StockNumLowerEdit", "5-", [](auto& c) { return c.purchaseCountFrom == kv::kUnsetInt; }},
      {"StockNumUpperEdit", "1.5", [](auto& c) { return c.purchaseCountTo == kv::kUnsetInt; }},
      {"NumberRemainUpperEdit", thirtyThree, [](auto& c) { return c.stockTo == kv::kUnsetInt; }},
      {"NumberDeliveryLowerEdit", thirtyTwo, [](auto& c) { return c.shippedFrom == 7; }},
      {"OPLowerEdit", "", [](auto& c) { return c.reorderPointFrom == kv::kUnsetInt; }},
      {"OQUpperEdit", "12", [](auto& c) { return c.orderQuantityTo == 12; }},
      {"CostLowerEdit", "", [](auto& c) { return c.costFrom == kv::kUnsetDouble; }},
      {"CostUpperEdit", "1,234.5", [](auto& c) { return c.costTo == 1234.5; }},
      {"SellingPriceLowerEdit", "12abc", [](auto& c) { return c.sellingPriceFrom == 12.0; }},
      {"SellingPriceUpperEdit", "abc", [](auto& c) { return c.sellingPriceTo == 0.0; }},
      {"FeeLowerEdit", sixtyFive, [](auto& c) { return c.feeFrom == kv::kUnsetDouble; }},
      {"FeeUpperEdit", sixtyFour, [](auto& c) { return c.feeTo == 1e63; }},
      {"PaymentPriceLowerEdit", "-0.25", [](auto& c) { return c.transferFrom == -0.25; }},
      {"TradeNameEdit", " 名前 ", [](auto& c) { return c.goodsName == " 名前 "; }},
      {"StockingDayLowerEdit", "2024/13/45", [](auto& c) { return c.purchaseDateFrom == "2024/13/45"; }},
      {"SalesDayUpperEdit", "2024/01/31", [](auto& c) { return c.salesDateTo == "2024/01/31"; }},
      {"StockPlaceEdit", "棚A", [](auto& c) { return c.storagePlace == "棚A"; }},
      {"UnitEdit", "個", [](auto& c) { return c.unit == "個"; }},
  };
  const int result = Show([&](TSearchForm& f) {
    // All boxes are filled in one dialog, so a value that landed in the wrong field would show in
    // another case.
    for (const auto& c : cases) SetText(f, c.box, c.typed);
    Radio(f, "CheckYesRBtn")->setChecked(true);
    Radio(f, "OPGreaterRBtn")->setChecked(true);
    f.OkBtn()->Click();
  });
  EXPECT_EQ(result, kv::mrOk);
  for (const auto& c : cases) EXPECT_TRUE(c.holds(SrchCond)) << c.box << " '" << c.typed.toStdString() << "'";
  EXPECT_EQ(SrchCond.stockTaking, 1);
  // The two radio groups count in opposite ways: CheckYesRBtn stores 1, but OPGreaterRBtn stores 0
  // and OPLessRBtn 1.
  EXPECT_EQ(SrchCond.reorderCheck, 0);
  EXPECT_EQ(SrchCond.searchId, QStringLiteral("SRCH7"));
  EXPECT_EQ(main_.refreshes, 1);
  EXPECT_EQ(main_.flags, std::make_pair(false, false));
  SrchCondRecord expected = SrchCond;
  expected.searchId.clear();
  // What was written to the database must equal the condition in memory, field by field, apart
  // from the id cleared on both sides.
  EXPECT_EQ(Stored(QStringLiteral("SRCH7")), expected);

  // Opened again, the boxes show the stored values; unset ones stay empty.
  Show([&](TSearchForm& f) {
    // The box shows the stored number, not the typed text: "1,000" returns without its separator.
    EXPECT_EQ(Text(f, "SerialNumberLowerEdit"), "1000");
    EXPECT_EQ(Text(f, "StockNumLowerEdit"), "");
    EXPECT_EQ(Text(f, "CostLowerEdit"), "");
    EXPECT_EQ(Text(f, "CostUpperEdit"), "1234.5");
    // Dates are kept as text, so even a day that does not exist comes back just as it was typed.
    EXPECT_EQ(Text(f, "StockingDayLowerEdit"), "2024/13/45");
    EXPECT_TRUE(Radio(f, "CheckYesRBtn")->isChecked());
    EXPECT_TRUE(Radio(f, "OPGreaterRBtn")->isChecked());
    f.CancelBtn()->Click();
  });
}

TEST_F(SearchFormTest, OpeningShowsTheConditionUnderTheUsersColumnNames) {
  // Renames one column in each list; the labels must follow displayName, found through the fixed
  // key, while columns left alone keep their default names.
  for (ItemDef& item : StockListItems)
    if (item.key == QStringLiteral("商品名")) item.displayName = QStringLiteral("品名");
  for (ItemDef& item : ShipmentListItems)
    if (item.key == QStringLiteral("出庫先")) item.displayName = QStringLiteral("届け先");
  // Stands in for the name masters. Returning false means that a master could not be read, and the
  // dialog must then open with an empty choice for it.
  kv::SetNameMasterNamesReader([](kv::NameMaster master, QStringList& names) {
    if (master == kv::NameMaster::Unit) names = {QStringLiteral("個"), QStringLiteral("箱")};
    if (master == kv::NameMaster::ChargePerson) names = {QStringLiteral("佐藤")};
    return master != kv::NameMaster::Supplier;  // the supplier master cannot be read
  });
  // A whole amount and a fractional one: the boxes must show "1500" without decimals and "12.5"
  // without padding.
  SrchCond.purchaseFrom = 1500;
  SrchCond.purchaseTo = 12.5;
  SrchCond.serialFrom = 7;
  SrchCond.goodsId = QStringLiteral("ABC");
  SrchCond.stockTaking = 0;
  SrchCond.reorderCheck = 1;
  // Changes the caption of the OK button from search to save.
  FormParams::SetBool(kv::FormParamName::IsSaveOnly, true);
  Show([](TSearchForm& f) {
    EXPECT_EQ(f.windowTitle(), QStringLiteral("詳細検索"));
    EXPECT_EQ(f.OkBtn()->GetCaption(), QStringLiteral("保存(SHIFT+ENTER)"));
    EXPECT_EQ(Label(f, "TradeNameLbl"), QStringLiteral("品名"));
    EXPECT_EQ(Label(f, "ShipmentNameLbl"), QStringLiteral("届け先"));
    EXPECT_EQ(Label(f, "UnitLbl"), QStringLiteral("単位"));
    EXPECT_EQ(Label(f, "CheckLbl"), QStringLiteral("棚卸"));
    EXPECT_EQ(Label(f, "OPCheckLbl"), QStringLiteral("発注点"));
    EXPECT_EQ(Text(f, "StockingFeeLowerEdit"), "1500");
    EXPECT_EQ(Text(f, "StockingFeeUpperEdit"), "12.5");
    EXPECT_EQ(Text(f, "SerialNumberLowerEdit"), "7");
    EXPECT_EQ(Text(f, "SerialNumberUpperEdit"), "");
    EXPECT_EQ(Text(f, "GoodsIDEdit"), "ABC");
    EXPECT_TRUE(Radio(f, "CheckNoRBtn")->isChecked());
    EXPECT_TRUE(Radio(f, "OPLessRBtn")->isChecked());
    // The cast reaches the list of choices that these boxes offer. It holds only for boxes that
    // really are XyxSrchItemEdit.
    auto offered = [&f](const char* box) {
      return static_cast<XyxSrchItemEdit*>(f.Edit(QString::fromLatin1(box)))->GetItems().Texts();
    };
    EXPECT_EQ(offered("UnitEdit"), (QStringList{QStringLiteral("個"), QStringLiteral("箱")}));
    EXPECT_EQ(offered("ChargePersonEdit"), QStringList{QStringLiteral("佐藤")});
    EXPECT_TRUE(offered("SupplierEdit").isEmpty());
    EXPECT_EQ(f.focusWidget(), f.Edit(QStringLiteral("SerialNumberLowerEdit")));
    f.CancelBtn()->Click();
  });
  // Without the flag the button searches.
  FormParams::SetBool(kv::FormParamName::IsSaveOnly, false);
  Show([](TSearchForm& f) {
    EXPECT_EQ(f.OkBtn()->GetCaption(), QStringLiteral("検索(SHIFT+ENTER)"));
    f.CancelBtn()->Click();
  });
}

// Clearing works on the boxes and not on the condition. Cancel afterwards leaves SrchCond, the
// database and the main window untouched; OK makes the empty state the new condition and stores
// it.
TEST_F(SearchFormTest, ClearEmptiesTheBoxesOnlyUntilOk) {
  SrchCond.goodsName = QStringLiteral("残る");
  SrchCond.stockTo = 3;
  SrchCond.stockTaking = 1;
  const SrchCondRecord before = SrchCond;
  EXPECT_EQ(Show([](TSearchForm& f) {
              f.ClearSrchCondBtn()->Click();
              EXPECT_EQ(Text(f, "TradeNameEdit"), "");
              // Clear also moves the radio group to CheckOutRBtn, the choice that stands for no
              // condition and is stored as kv::kUnsetInt.
              EXPECT_TRUE(Radio(f, "CheckOutRBtn")->isChecked());
              f.CancelBtn()->Click();
            }),
            kv::mrCancel);
  EXPECT_EQ(SrchCond, before);
  EXPECT_EQ(main_.refreshes, 0);
  // Cancel writes no row at all, not even an empty one.
  EXPECT_EQ(Scalar("SELECT count(*) FROM 検索条件マスタ WHERE 検索ID='SRCH7'"), "0");

  Show([](TSearchForm& f) {
    f.ClearSrchCondBtn()->Click();
    f.OkBtn()->Click();
  });
  EXPECT_TRUE(IsSrchCondEmpty());
  EXPECT_EQ(SrchCond.stockTaking, kv::kUnsetInt);
  EXPECT_EQ(SrchCond.reorderCheck, kv::kUnsetInt);
  SrchCondRecord empty;
  SrchCondInit(empty);
  // An emptied condition is still stored and equals a newly initialised record, so unset values
  // survive the way through the database.
  EXPECT_EQ(Stored(QStringLiteral("SRCH7")), empty);
}

// The id is picked in a fixed order: the button's id when IsSrchBtnCondChange is set, else the
// virtual id of the current folder, else the id of the main window. The second case shows that
// CondChangeID is ignored without the flag.
TEST_F(SearchFormTest, OkStoresUnderTheIdBeingEdited) {
  const struct {
    bool buttonChange;
    const char* condChangeId;
    const char* folderVirtual;
    const char* expected;
  } cases[] = {
      {true, "BTN1", "{V1}", "BTN1"},
      {false, "BTN1", "{V1}", "{V1}"},
      {false, "", "", "SRCH7"},
  };
  int n = 0;
  for (const auto& c : cases) {
    FormParams::SetBool(kv::FormParamName::IsSrchBtnCondChange, c.buttonChange);
    FormParams::SetString(kv::FormParamName::CondChangeID, QString::fromLatin1(c.condChangeId));
    // Resets the folder in every round, so that the virtual id of the round before does not carry
    // over.
    StockFolderRecordInitWithId(CurrentFolder, 5);
    CurrentFolder.virtualId = QString::fromLatin1(c.folderVirtual);
    // A different name per round, so a condition stored under the wrong id cannot pass by matching
    // an earlier one.
    const QString name = QStringLiteral("条件%1").arg(++n);
    Show([&](TSearchForm& f) {
      SetText(f, "TradeNameEdit", name);
      f.OkBtn()->Click();
    });
    EXPECT_EQ(SrchCond.searchId, QString::fromLatin1(c.expected));
    EXPECT_EQ(Stored(QString::fromLatin1(c.expected)).goodsName, name) << c.expected;
  }
  // The main window is refreshed once per OK, whichever id was stored under.
  EXPECT_EQ(main_.refreshes, 3);
}

// Enter moves to the next box and Up to the one before, and neither closes the dialog. Shift+Enter
// acts as the OK button from any box, so a plain Enter must not be taken for it.
TEST_F(SearchFormTest, KeysMoveThroughTheBoxesAndShiftEnterIsOk) {
  const int result = Show([](TSearchForm& f) {
    auto* goodsTurn = f.Edit(QStringLiteral("GoodsTurnEdit"));
    auto* lower = f.Edit(QStringLiteral("SerialNumberLowerEdit"));
    auto* upper = f.Edit(QStringLiteral("SerialNumberUpperEdit"));
    goodsTurn->setFocus();
    Key(goodsTurn, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), lower);
    Key(lower, Qt::Key_Return);
    EXPECT_EQ(f.focusWidget(), upper);
    Key(upper, Qt::Key_Up);
    EXPECT_EQ(f.focusWidget(), lower);
    EXPECT_TRUE(f.isVisible()) << "Enter alone does not close";
    // Ctrl+A selects the whole text of the box.
    lower->setText(QStringLiteral("123"));
    // Drops any selection first, so that the one checked below can only come from Ctrl+A.
    lower->deselect();
    Key(lower, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(lower->selectedText(), QStringLiteral("123"));
    // Shift+Enter in any box is OK.
    f.Edit(QStringLiteral("NoteEdit"))->setText(QStringLiteral("メモ"));
    // Sent to a box other than the ones filled, to show that OK gathers all boxes and not just the
    // focused one.
    Key(f.Edit(QStringLiteral("ExStr2Edit")), Qt::Key_Return, Qt::ShiftModifier);
  });
  EXPECT_EQ(result, kv::mrOk);
  EXPECT_EQ(SrchCond.remarks, QStringLiteral("メモ"));
  EXPECT_EQ(SrchCond.serialFrom, 123);
  EXPECT_EQ(main_.refreshes, 1);
}

TEST_F(SearchFormTest, TheCalendarButtonFillsItsDateBox) {
  // The calendar factory is registered for this test alone and withdrawn at the end, as the
  // registry outlives the test.
  kv::RegisterDialogFactory(QStringLiteral("TCalendarForm"),
                            [](QWidget* parent) { return std::make_unique<TCalendarForm>(parent); });
  Show([](TSearchForm& f) {
    auto* box = f.Edit(QStringLiteral("FirstStockingDayUpperEdit"));
    // A second modal step inside the first. It must be arranged before the mouse press, because
    // the press opens the calendar and returns only once that is closed.
    kvtest::WhenModal([] { return kv::OpenDialogInstance(QStringLiteral("TCalendarForm")); },
                      [] {
                        kv::OpenDialogInstance(QStringLiteral("TCalendarForm"))
                            ->findChild<TBitBtn2*>(QStringLiteral("OKBtn"))
                            ->Click();
                      });
    auto* button = box->findChild<QToolButton*>();
    ASSERT_NE(button, nullptr);
    // The button must be visible within its box, judged against the box and not the screen.
    ASSERT_TRUE(button->isVisibleTo(box));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(button->mapToGlobal(QPoint(2, 2))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    // The calendar is confirmed without picking a day, so the box receives today's date in the
    // yyyy/MM/dd form.
    EXPECT_EQ(box->text(), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    f.CancelBtn()->Click();
  });
  kv::WithdrawDialogFactory(QStringLiteral("TCalendarForm"));
}

// The reading rule by itself, without a dialog: the longest number at the start counts and the
// rest is dropped, so "-1.5e2x" is −150. A text that begins with no number gives 0, also "nan" and
// "inf". Only the empty text and one too large for a double, 1e999, give the unset value.
TEST(SearchTextValues, RealTextsReadTheNumberTheyBeginWith) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", kv::kUnsetDouble}, {"1,234.5", 1234.5}, {" 7", 7.0},       {"+3", 3.0},
      {"-1.5e2x", -150.0},    {".5", 0.5},         {"x1", 0.0},       {"-", 0.0},
      {"nan", 0.0},           {"inf", 0.0},        {"1e999", kv::kUnsetDouble},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::SearchRealOfText(QString::fromUtf8(c.text)), c.value) << c.text;
}

}  // namespace
