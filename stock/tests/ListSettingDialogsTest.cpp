// The sort dialogs and the column settings dialogs, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidgetItem>
#include <functional>
#include <stdexcept>

#include "BitBtn2.h"
#include "Changerowsetfrm.h"
#include "DialogOpeners.h"
#include "GoodsMasterDispItemEditFrm.h"
#include "GoodsMasterListSettingFrm.h"
#include "Goodsmastersortsettingfrm.h"
#include "GoodsThumbnails.h"
#include "MainWindowHooks.h"
#include "NullMainWindow.h"
#include "MessageRoutines.h"
#include "ProjectSettings.h"
#include "ReceivingWindowHooks.h"
#include "Shipdispitemeditfrm.h"
#include "Shipmentlistsettingfrm.h"
#include "DispItemEditFrm.h"
#include "SortSettings.h"
#include "../../stockdata/tests/StockDbFixture.h"
#include "StockListSettingFrm.h"
#include "StockRegistration.h"
#include "TBaseEdit.h"
#include "TListView2.h"

namespace {

using stocktest::ProjectDbTest;

// Runs the action once the event loop of the next modal window runs.
void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Queues the action with Later, so it has to be called before the call that opens the dialog and
// blocks. It runs inside that dialog's own event loop, looks the dialog up by class name, and must
// close it, or the blocking call would not return. An ASSERT in here leaves just the queued
// lambda, not the test body.
template <class Dialog>
void WhenOpen(const char* dialogClass, std::function<void(Dialog&)> action) {
  // The class name is kept as a bare pointer until the timer fires, so pass a string literal or
  // something that lives as long.
  Later([dialogClass, action = std::move(action)] {
    auto* dialog = kv::OpenDialogAs<Dialog>(QString::fromLatin1(dialogClass));
    ASSERT_NE(dialog, nullptr) << dialogClass << " is not open";
    ASSERT_TRUE(dialog->isVisible()) << dialogClass << " is not shown";
    action(*dialog);
  });
}

// The main window as far as the settings dialogs reach it.
class FakeMainWindow : public kvtest::NullMainWindow {
 public:
  // The overrides just record that they were called and with what, for a test to compare once the
  // dialog has closed.
  void RunStockSearch(bool, bool) override { searched = true; }
  bool ShowStockList() override { return loaded = true; }
  void SetGridColCount(int count) override { colCount = count; }
  void SetGridDefaultRowHeight(int height) override { defaultRowHeight = height; }
  void SetGridRowHeight(int row, int height) override {
    // Row 0 is the title row; heights set for other rows are dropped.
    if (row == 0) titleRowHeight = height;
  }
  bool RefreshItemCaptions() override { return captionsRefreshed = true; }

  // -1 stands for "never called", which lets the cancel tests prove that the grid was left alone.
  int colCount = -1, defaultRowHeight = -1, titleRowHeight = -1;
  bool searched = false, loaded = false, captionsRefreshed = false;
};

// Shared ground for the tests: a project database with a small stock table, freshly loaded column
// lists, known settings, and hooks and a message presenter that record instead of acting. The
// settings are globals that the dialogs write to, so SetUp puts them back before each test.
class ListSettingDialogs : public ProjectDbTest {
 protected:
  void SetUp() override {
    ProjectDbTest::SetUp();
    kv::RegisterStockLibrary();
    // The stored stock columns: the computed ones (such as 在庫数) are absent.
    stocktest::CreateTable(db(), QStringLiteral("CREATE TABLE 在庫データ (品番 VarChar(50),商品ID VarChar(50),"
                                                "商品名 VarChar(255),担当者 VarChar(50),写真１ VarChar(255))"));
    // The base SetUp has opened the database by now. A failed load is fatal here, and gtest then
    // skips the test body.
    ASSERT_GE(LoadStockListItems(true), 0);
    ASSERT_GE(LoadShipmentListItems(true), 0);
    ASSERT_GE(LoadGoodsMasterListItems(true), 0);
    ProjectSettings.LV_SORT_VECT = 0;
    // Tests that press OK change these globals, so the starting values are set here rather than
    // taken from the test before.
    ColorSettings.STOCKGRID_ROW_HEIGHT = 17;
    ColorSettings.STOCKGRID_PHOTO_ROW_HEIGHT = 60;
    ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT = 17;
    ColorSettings.STOCKGRID_WIDTHCHILDFOLDER = false;
    ColorSettings.SHIPMENTLIST_CURRENTTOPAST = false;
    // The hooks capture this fixture, which is why TearDown replaces them with empty ones before
    // the object goes away.
    kv::SetGoodsThumbnailHooks({nullptr, [this] { thumbnailsDeleted_ = true; }, nullptr});
    kv::SetReceivingHistoryGridHooks({[this](int count) { historyColCount_ = count; },
                                      [this] { historyReapplied_ = true; }});
  }
  void TearDown() override {
    kv::SetGoodsThumbnailHooks({});
    kv::SetReceivingHistoryGridHooks({});
    ProjectDbTest::TearDown();
  }

  // Answers every message, keeping its text.
  kv::ScopedMessagePresenter messages_{[this](const kv::MessageRequest& r) {
    // Texts pile up across dialogs, so a test that counts messages clears the list just before the
    // step it checks. Answering at once also keeps a message from blocking the run.
    shown_.append(r.text);
    return kv::kAnswerYes;
  }};
  QStringList shown_;
  bool thumbnailsDeleted_ = false;
  bool historyReapplied_ = false;
  // -1 means that the hook has not been called.
  int historyColCount_ = -1;
};

// Sets one sort key in a form the way a user would, by picking the column and then the direction.
// The column must be among the offered texts, since a missing one fails the test instead of
// leaving the old choice in place.
void Choose(QWidget& form, int key, const QString& text, int direction) {
  auto* box = form.findChild<QComboBox*>(QStringLiteral("CBox_%1").arg(key));
  ASSERT_NE(box, nullptr);
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
  box->setCurrentIndex(index);
  // The button name is the key index followed by 0 for ascending or 1 for descending: key 2 with
  // direction -1 gives RBtn_21, with direction 1 RBtn_20. Direction 0 would pick the ascending
  // button too.
  form.findChild<QRadioButton*>(QStringLiteral("RBtn_%1%2").arg(key).arg(direction < 0 ? 1 : 0))->setChecked(true);
}

// Reads the choices of the first key's box, in box order and including the (なし) entry.
QStringList Offered(QWidget& form) {
  auto* box = form.findChild<QComboBox*>(QStringLiteral("CBox_0"));
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  return texts;
}

SortKey Key(int direction, const char* column) { return {direction, QString::fromUtf8(column), 0}; }

// --- stock sort dialog -------------------------------------------------------

TEST_F(ListSettingDialogs, StockSortDialogSavesKeysOrRefusesEqualOnes) {
  // One try at the dialog: what is picked, and either the refusal or the setting that OK must hand
  // back. The expected fields are not looked at when refused is set.
  struct Case {
    const char* keys[3];
    int directions[3];
    int lvButton;  // RBtn_LV0..2
    bool refused;
    SortSetting expected;
    int expectedVect;
  };
  const char* none = "(なし)";
  // The first row shows that a gap is closed: 品番, (なし), 商品名 descending comes back as 品番, 商品名,
  // empty. A (なし) on both sides of a chosen key counts as equal items and is refused, yet (なし)
  // three times is accepted and clears the setting. RBtn_LV0 stores 0 and RBtn_LV2 stores -1.
  const Case cases[] = {
      {{"品番", none, "商品名"}, {1, 1, -1}, 0, false, {{Key(1, "品番"), Key(-1, "商品名"), Key(0, "")}}, 0},
      {{none, "商品名", "商品名"}, {1, 1, 1}, 0, true, {}, 0},
      {{none, "商品名", none}, {1, 1, 1}, 0, true, {}, 0},
      {{"品番", "品番", none}, {1, 1, 1}, 0, true, {}, 0},
      {{none, none, none}, {1, 1, 1}, 2, false, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys[0]) + "/" + c.keys[1] + "/" + c.keys[2]);
    shown_.clear();
    ProjectSettings.LV_SORT_VECT = 0;
    // 担当者 is in none of the cases, so a setting the dialog failed to write cannot pass for an
    // accepted one.
    SortSetting setting{{Key(1, "担当者"), Key(0, ""), Key(0, "")}};
    const SortSetting before = setting;
    WhenOpen<TChangeRowSetForm>("TChangeRowSetForm", [&](TChangeRowSetForm& form) {
      for (int j = 0; j < 3; ++j) Choose(form, j, QString::fromUtf8(c.keys[j]), c.directions[j]);
      form.findChild<QRadioButton*>(QStringLiteral("RBtn_LV%1").arg(c.lvButton))->setChecked(true);
      form.SettingBtn()->Click();
      // A refused OK leaves the dialog open. Cancelling it lets the blocking call return, and is
      // also why the result is mrCancel in those cases.
      if (form.isVisible()) form.CancelBtn()->Click();
    });
    const int result = ShowChangeRowSetDialog(setting);
    if (c.refused) {
      EXPECT_EQ(result, kv::mrCancel);
      EXPECT_EQ(shown_, QStringList{QStringLiteral("同一の項目は指定できません")});
      EXPECT_EQ(setting, before);
      EXPECT_EQ(ProjectSettings.LV_SORT_VECT, 0);
    } else {
      EXPECT_EQ(result, kv::mrOk);
      EXPECT_TRUE(shown_.isEmpty());
      EXPECT_EQ(setting, c.expected);
      EXPECT_EQ(ProjectSettings.LV_SORT_VECT, c.expectedVect);
    }
  }
}

TEST_F(ListSettingDialogs, StockSortDialogOffersStoredColumnsAndShowsTheKeys) {
  // Blanked before the dialog opens, so that building the choices has to fall back to the key.
  StockListItems[3].displayName.clear();  // 担当者 without a display name
  ProjectSettings.LV_SORT_VECT = -1;
  // The second key names a computed column on purpose: it is a legal stored setting that the box
  // has no entry for.
  SortSetting setting{{Key(-1, "商品名"), Key(1, "在庫数"), Key(0, "")}};
  WhenOpen<TChangeRowSetForm>("TChangeRowSetForm", [&](TChangeRowSetForm& form) {
    const QStringList offered = Offered(form);
    EXPECT_EQ(offered.first(), QStringLiteral("(なし)"));
    EXPECT_TRUE(offered.contains(QStringLiteral("担当者")));  // offered under its key
    EXPECT_FALSE(offered.contains(QStringLiteral("在庫数")));  // computed, not stored
    // The five columns of the table made in SetUp, plus (なし).
    EXPECT_EQ(offered.size(), 6);
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("CBox_0"))->currentText(), QStringLiteral("商品名"));
    // Key 0 with direction -1, hence the button ending in 1.
    EXPECT_TRUE(form.findChild<QRadioButton*>(QStringLiteral("RBtn_01"))->isChecked());
    // A key of a column not offered shows no choice.
    EXPECT_EQ(form.findChild<QComboBox*>(QStringLiteral("CBox_1"))->currentIndex(), -1);
    // The reverse of saving: a stored -1 selects the third button.
    EXPECT_TRUE(form.findChild<QRadioButton*>(QStringLiteral("RBtn_LV2"))->isChecked());
    form.CancelBtn()->Click();
  });
  // Taking the copy here is early enough, as the queued action does not run until the dialog's
  // event loop does.
  const SortSetting before = setting;
  EXPECT_EQ(ShowChangeRowSetDialog(setting), kv::mrCancel);
  EXPECT_EQ(setting, before);
  EXPECT_EQ(ProjectSettings.LV_SORT_VECT, -1);
}

// --- goods-master sort dialog ---------------------------------------------------

TEST_F(ListSettingDialogs, GoodsMasterSortDialogReturnsKeysOnlyAfterOk) {
  // This form is at hand before it is shown, so plain Later is enough and no lookup by class name
  // is needed.
  TGoodsMasterSortSettingForm* form = GoodsMasterSortSettingForm();
  SortSetting setting{{Key(2, "商品名"), Key(0, ""), Key(0, "")}};
  Later([&] {
    EXPECT_FALSE(Offered(*form).contains(QStringLiteral("写真１")));
    // Any direction but 1 shows as descending.
    EXPECT_TRUE(form->findChild<QRadioButton*>(QStringLiteral("RBtn_01"))->isChecked());
    // Fills the third key while the second is empty, so the result below also shows the gap being
    // closed.
    Choose(*form, 2, QStringLiteral("商品ID"), 1);
    form->SettingBtn()->Click();
  });
  // Shows the form and blocks until it closes; true means OK. The setting is passed in and changed
  // in place.
  EXPECT_TRUE(form->LoadKeysToControls(setting));
  // The odd direction 2 comes back as -1, since the keys are read from the radio buttons, which
  // know just two directions.
  EXPECT_EQ(setting, (SortSetting{{Key(-1, "商品名"), Key(1, "商品ID"), Key(0, "")}}));

  const SortSetting before = setting;
  // Changes a key and then cancels, so an edit written through too early would show in the
  // comparison below.
  Later([&] {
    Choose(*form, 0, QStringLiteral("(なし)"), 1);
    form->CancelButton()->Click();
  });
  EXPECT_FALSE(form->LoadKeysToControls(setting));
  EXPECT_EQ(setting, before);

  try {
    // A setting has three keys, index 0 to 2, so 3 is the first index that must throw.
    kv::SortSettingKey(setting, 3);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "Invalid index");
  }
}

// --- column settings dialogs ---------------------------------------------------------

// The keys of the list's rows from the top.
QStringList RowKeys(TListView2* view) {
  // Column 1 carries the item's key, which identifies a row wherever it is moved; column 0 shows
  // its position or tick box and column 2 the display name.
  QStringList keys;
  for (int i = 0; i < view->topLevelItemCount(); ++i) keys << view->topLevelItem(i)->text(1);
  return keys;
}

// Drags row `from` and drops it on row `onto` (positions from 1).
void Drag(kv::ColumnSettingDialog& form, int from, int onto) {
  // No mouse events are sent: the current row acts as the dragged one, and the drop handler is
  // called directly with a point in the middle of the target row. Positions count from 1, view
  // indexes from 0.
  TListView2* view = form.StockListView();
  view->SetItemIndex(from - 1);
  const QPoint at = view->visualItemRect(view->topLevelItem(onto - 1)).center();
  form.StockListViewDragDrop(view, at);
}

// Sorted, so that comparing with Range proves the orders have no gap and no duplicate, whatever
// the rows' sequence.
std::vector<int> Orders(const std::vector<ItemDef>& items) {
  std::vector<int> orders;
  for (const ItemDef& item : items) orders.push_back(item.order);
  std::sort(orders.begin(), orders.end());
  return orders;
}

// Counts upwards from first: Range(1, 3) is 1, 2, 3 and Range(0, 3) is 0, 1, 2.
std::vector<int> Range(int first, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(first + i);
  return v;
}

TEST_F(ListSettingDialogs, StockDragMovesRowsAndGoodsMasterDragSwapsThem) {
  struct Case {
    int from, onto;
    int landsAt;  // position of the dragged row afterwards (stock dialog)
  };
  // The stock dialog puts the dragged row in front of the target. Dragging 5 onto 2 lands at 2;
  // dragging 2 onto 5 lands at 4, because taking row 2 out first moves the target up from 5 to 4.
  for (const Case c : {Case{5, 2, 2}, Case{2, 5, 4}}) {
    SCOPED_TRACE(testing::Message() << c.from << " onto " << c.onto);
    WhenOpen<TStockListSettingForm>("TStockListSettingForm", [&](TStockListSettingForm& form) {
      TListView2* view = form.StockListView();
      const QStringList before = RowKeys(view);
      Drag(form, c.from, c.onto);
      QStringList expected = before;
      // QList::move takes the final index, so move(1, 3) turns A B C D E into A C D B E.
      expected.move(c.from - 1, c.landsAt - 1);
      EXPECT_EQ(RowKeys(view), expected);
      EXPECT_EQ(view->GetItemIndex(), c.landsAt - 1);
      // Stock orders run from 1, while the goods-master orders checked further down run from 0.
      EXPECT_EQ(Orders(form.EditItems()), Range(1, kStockListItemCount));
      for (int i = 0; i < view->topLevelItemCount(); ++i)
        EXPECT_EQ(view->topLevelItem(i)->text(0), QString::number(i + 1));
      form.CancelBtn()->Click();
    });
    EXPECT_EQ(ShowStockListSettingDialog(), kv::mrCancel);

    TGoodsMasterListSettingForm* goods = GoodsMasterListSettingForm();
    Later([&] {
      TListView2* view = goods->StockListView();
      QStringList expected = RowKeys(view);
      // Just the two rows trade places here; those between them stay, unlike in the stock dialog.
      expected.swapItemsAt(c.from - 1, c.onto - 1);
      Drag(*goods, c.from, c.onto);
      EXPECT_EQ(RowKeys(view), expected);
      EXPECT_EQ(Orders(goods->EditItems()), Range(0, kGoodsMasterListItemCount));
      goods->CancelBtn()->Click();
    });
    // Blocks until the queued action cancels the form, so the references it captured are still
    // alive when it runs.
    goods->exec();
  }
}

TEST_F(ListSettingDialogs, UpDownAndCheckAreaOfTheList) {
  WhenOpen<TStockListSettingForm>("TStockListSettingForm", [&](TStockListSettingForm& form) {
    TListView2* view = form.StockListView();
    const QStringList before = RowKeys(view);
    view->SetItemIndex(0);
    form.UpBtn()->Click();  // first row: nothing
    EXPECT_EQ(RowKeys(view), before);
    // The selection has to follow the moved row, so that repeated clicks keep moving the same
    // item.
    form.DownBtn()->Click();
    QStringList swapped = before;
    swapped.swapItemsAt(0, 1);
    EXPECT_EQ(RowKeys(view), swapped);
    EXPECT_EQ(view->GetItemIndex(), 1);

    // A click anywhere on the tick box toggles it once; one beyond it only
    // selects; Space toggles the current row. What is drawn and what is
    // kept always agree.
    QTreeWidgetItem* row = view->topLevelItem(2);
    // Points at the dialog's own entry, so each later read sees the latest toggle. The swap above
    // touched rows 0 and 1, not this one.
    const ItemDef* item = form.List().EntryOf(row);
    const QRect r = view->visualItemRect(row);
    // A left click as the window system delivers it: press, then release.
    const auto click = [&](int x) {
      // x is in viewport coordinates, measured from the left edge; y is the middle of the row.
      const QPointF at(x, r.center().y());
      for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // For a release, Qt reports the button that changed but no longer lists it among the
        // buttons held down.
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Item views receive mouse events through their viewport, whereas the key event below goes
        // to the view itself.
        QApplication::sendEvent(view->viewport(), &e);
      }
    };
    const struct {
      const char* how;
      std::function<void()> act;
      bool toggles;
    } cases[] = {
        {"click at the box's left edge", [&] { click(1); }, true},
        {"click in the box", [&] { click(8); }, true},
        {"click at the box's right edge", [&] { click(15); }, true},
        {"click on the caption", [&] { click(40); }, false},
        {"Space", [&] {
           QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
           QApplication::sendEvent(view, &space);
         }, true},
    };
    // The cases build on each other: the first click makes the row current, which Space relies on
    // later. Starting from ticked, the states after each step are off, on, off, off, on.
    for (const auto& c : cases) {
      SCOPED_TRACE(c.how);
      const bool shown = item->shown;
      // Checks that the drawn tick and the kept flag agree before the step as well, so a mismatch
      // is blamed on the right case.
      ASSERT_EQ(row->checkState(0) == Qt::Checked, shown);
      c.act();
      EXPECT_EQ(view->currentItem(), row);
      EXPECT_EQ(item->shown, c.toggles ? !shown : shown);
      EXPECT_EQ(row->checkState(0) == Qt::Checked, item->shown);
    }
    form.CancelBtn()->Click();
  });
  ShowStockListSettingDialog();
}

TEST_F(ListSettingDialogs, ColumnEditorsCheckNamesAndWidths) {
  // One name and width typed into both editors, with the message each must show. The two differ in
  // their width rules, so each has its own column.
  struct Case {
    const char* name;
    const char* width;
    const char* stockMessage;  // nullptr: accepted
    const char* goodsMessage;
  };
  const char* nameMsg = "表示項目名を入力してください";
  const char* stockWidthMsg = "表示幅は８～５１２の間で設定してください";
  const char* goodsWidthMsg = "表示幅を入力してください";
  // The stock editor takes widths from 8 to 512, so 7 and 513 are the nearest refused values. The
  // goods-master editor takes 1, 7 and 513 but not 0 or an empty text. A name of blanks is refused
  // by both; its width of 64 is valid, so the name alone causes the message.
  const Case cases[] = {
      {"  名前", "8", nullptr, nullptr},     {"名前", "512", nullptr, nullptr},
      {"名前", "7", stockWidthMsg, nullptr}, {"名前", "513", stockWidthMsg, nullptr},
      {"名前", "1", stockWidthMsg, nullptr}, {"名前", "0", stockWidthMsg, goodsWidthMsg},
      {"   ", "64", nameMsg, nameMsg},       {"名前", "", stockWidthMsg, goodsWidthMsg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("[") + c.name + "] " + c.width);
    const QString name = QString::fromUtf8(c.name);
    // Stock dialog: the name is kept as typed.
    WhenOpen<TStockListSettingForm>("TStockListSettingForm", [&](TStockListSettingForm& form) {
      TListView2* view = form.StockListView();
      view->SetItemIndex(0);
      QTreeWidgetItem* row = view->topLevelItem(0);
      // A copy, not a pointer, because the entry itself is what the editor may change.
      const ItemDef before = *form.List().EntryOf(row);
      shown_.clear();
      // Queued from inside the first dialog, for the editor that the EditBtn click opens on top of
      // it. That click blocks until this action has closed the editor.
      Later([&] {
        TDispItemEditForm* editor = DispItemEditForm();
        EXPECT_EQ(editor->StdItemNameLbl()->text(), before.key);
        editor->DispItemNameEdit()->setText(name);
        editor->DispItemWidthEdit()->setText(QString::fromUtf8(c.width));
        editor->OkBtn()->Click();
        // A refused entry keeps the editor open, and it has to be closed before the outer dialog
        // can go on.
        if (editor->isVisible()) editor->CancelBtn()->Click();
      });
      form.EditBtn()->Click();
      const ItemDef* item = form.List().EntryOf(row);
      if (c.stockMessage) {
        EXPECT_EQ(shown_, QStringList{QString::fromUtf8(c.stockMessage)});
        // The whole entry is compared, so a bad width must not let the name through, nor the other
        // way round.
        EXPECT_EQ(*item, before);
      } else {
        EXPECT_TRUE(shown_.isEmpty());
        EXPECT_EQ(item->displayName, name);
        EXPECT_EQ(item->width, QString::fromUtf8(c.width).toInt());
        EXPECT_EQ(row->text(2), name);
      }
      // Cancelling drops the edit, so the next case starts from the unchanged columns.
      form.CancelBtn()->Click();
    });
    ShowStockListSettingDialog();

    // Goods-master dialog: the name is stored trimmed.
    TGoodsMasterListSettingForm* goods = GoodsMasterListSettingForm();
    Later([&] {
      TListView2* view = goods->StockListView();
      view->SetItemIndex(0);
      QTreeWidgetItem* row = view->topLevelItem(0);
      const ItemDef before = *goods->List().EntryOf(row);
      shown_.clear();
      Later([&] {
        TGoodsMasterDispItemEditForm* editor = GoodsMasterDispItemEditForm();
        editor->DispItemNameEdit()->setText(name);
        editor->DispItemWidthEdit()->setText(QString::fromUtf8(c.width));
        editor->OkBtn()->Click();
        if (editor->isVisible()) editor->CancelBtn()->Click();
      });
      goods->EditBtn()->Click();
      const ItemDef* item = goods->List().EntryOf(row);
      if (c.goodsMessage) {
        EXPECT_EQ(shown_, QStringList{QString::fromUtf8(c.goodsMessage)});
        EXPECT_EQ(*item, before);
      } else {
        EXPECT_TRUE(shown_.isEmpty());
        // "  名前" is stored as "名前" here, though the stock dialog keeps the leading blanks.
        EXPECT_EQ(item->displayName, name.trimmed());
        EXPECT_EQ(item->width, QString::fromUtf8(c.width).toInt());
      }
      goods->CancelBtn()->Click();
    });
    goods->exec();
  }
}

TEST_F(ListSettingDialogs, RowHeightsAreCheckedOnLeavingAndOnOk) {
  // The three heights as typed. The After values count just for accepted input.
  struct Case {
    const char* photo;
    const char* normal;
    const char* title;
    const char* message;  // nullptr: accepted
    int photoAfter, normalAfter, titleAfter;
  };
  const char* range = "行の高さの設定は５～５１２の範囲で設定してください。";
  // 4 and 513 lie one outside the range, 5 and 512 are its accepted ends. Empty edits are not an
  // error: they give 60, 17 and 17, not the current heights.
  const Case cases[] = {
      {"4", "17", "17", range, 60, 17, 17},
      {"60", "513", "17", range, 60, 17, 17},
      {"", "", "", nullptr, 60, 17, 17},
      {"80", "5", "512", nullptr, 80, 5, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.photo) + "/" + c.normal + "/" + c.title);
    // 20 differs from the 17 that an empty edit gives, so falling back to 17 can be told from
    // keeping the old value.
    ColorSettings.STOCKGRID_ROW_HEIGHT = 20;
    ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT = 20;
    ColorSettings.STOCKGRID_PHOTO_ROW_HEIGHT = 60;
    shown_.clear();
    int result = -1;
    WhenOpen<TStockListSettingForm>("TStockListSettingForm", [&](TStockListSettingForm& form) {
      form.PhotoRowHeightEdit()->setText(QString::fromUtf8(c.photo));
      form.RowHeightEdit()->setText(QString::fromUtf8(c.normal));
      form.TitleRowHeightEdit()->setText(QString::fromUtf8(c.title));
      form.OkBtn()->Click();  // as by the Enter key: no edit is left
      if (form.isVisible()) form.CancelBtn()->Click();
    });
    result = ShowStockListSettingDialog();
    if (c.message) {
      EXPECT_EQ(result, kv::mrCancel);
      EXPECT_EQ(shown_, QStringList{QString::fromUtf8(c.message)});
      // A refused photo height must hold back the valid normal height as well: in the first case
      // 17 was typed, but 20 stays.
      EXPECT_EQ(ColorSettings.STOCKGRID_ROW_HEIGHT, 20);
    } else {
      EXPECT_EQ(result, kv::mrOk);
      EXPECT_TRUE(shown_.isEmpty());
      EXPECT_EQ(ColorSettings.STOCKGRID_PHOTO_ROW_HEIGHT, c.photoAfter);
      EXPECT_EQ(ColorSettings.STOCKGRID_ROW_HEIGHT, c.normalAfter);
      EXPECT_EQ(ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT, c.titleAfter);
    }
  }

  // Leaving an edit checks it too, and gives it the focus back.
  WhenOpen<TStockListSettingForm>("TStockListSettingForm", [&](TStockListSettingForm& form) {
    // Qt gives keyboard focus to a widget in the active window, so without this the edits would
    // not gain and lose it.
    QApplication::setActiveWindow(&form);
    // One number out of range and one text that is no number.
    for (const char* text : {"513", "1a"}) {
      shown_.clear();
      form.RowHeightEdit()->setFocus();
      form.RowHeightEdit()->setText(QString::fromUtf8(text));
      // Moving the focus away triggers the check of the row height edit; exactly one message must
      // come of it.
      form.TitleRowHeightEdit()->setFocus();
      EXPECT_EQ(shown_.size(), 1) << text;
    }
    form.CancelBtn()->Click();
  });
  ShowStockListSettingDialog();
}

TEST_F(ListSettingDialogs, StockSettingsOkAppliesEverythingAndCancelNothing) {
  // The dialogs are not handed this window, yet its recorded fields show what they asked of the
  // main window.
  FakeMainWindow main;
  CurrentProject.Symbol = QStringLiteral("TESTPRJ");
  // A header sort is saved first, so that its removal by OK can be seen when it is loaded again.
  StockGridSortColumn = Key(1, "品番");
  SaveStockGridSortColumn(CurrentProject.Symbol, StockGridSortColumn);
  const std::vector<ItemDef> live = StockListItems;
  const std::string tableBefore = Scalar(QStringLiteral("SELECT COUNT(*) FROM 表示設定"));

  // The same edits serve both runs, so what differs afterwards comes from Cancel or OK alone.
  auto edit = [&](TStockListSettingForm& form) {
    Drag(form, 5, 2);
    form.WithChildFolderRBtn()->setChecked(true);
  };
  WhenOpen<TStockListSettingForm>("TStockListSettingForm", [&](TStockListSettingForm& form) {
    edit(form);
    form.CancelBtn()->Click();
  });
  EXPECT_EQ(ShowStockListSettingDialog(), kv::mrCancel);
  EXPECT_EQ(StockListItems, live);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 表示設定")), tableBefore);
  EXPECT_FALSE(ColorSettings.STOCKGRID_WIDTHCHILDFOLDER);
  EXPECT_EQ(main.colCount, -1);

  QString moved;
  WhenOpen<TStockListSettingForm>("TStockListSettingForm", [&](TStockListSettingForm& form) {
    // Index 4 is position 5, the row that the edit drags onto position 2. Its key has to be read
    // before the drag.
    moved = form.StockListView()->topLevelItem(4)->text(1);
    edit(form);
    form.OkBtn()->Click();
  });
  ASSERT_EQ(ShowStockListSettingDialog(), kv::mrOk);
  // The dragged row landed at position 2, and that is the order stored for its key.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT 表示順位 FROM 表示設定 WHERE 項目 = '%1'").arg(moved)), "2");
  // OK stores a row for each stock column, not just for the moved one.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 表示設定")), std::to_string(kStockListItemCount));
  for (const ItemDef& item : StockListItems)
    if (item.key == moved) {
      EXPECT_EQ(item.order, 2);
    }
  EXPECT_TRUE(ColorSettings.STOCKGRID_WIDTHCHILDFOLDER);
  // Starts with a filled-in key, so the empty result below must come from loading and not from the
  // variable's initial state.
  SortKey header = Key(1, "x");
  LoadStockGridSortColumn(CurrentProject.Symbol, header);
  EXPECT_EQ(header.direction, 0);
  EXPECT_TRUE(header.columnName.isEmpty());
  EXPECT_TRUE(thumbnailsDeleted_);
  EXPECT_TRUE(historyReapplied_);
  int shownCount = 0;
  for (const ItemDef& item : StockListItems) shownCount += item.shown ? 1 : 0;
  // One grid column more than the columns shown.
  EXPECT_EQ(main.colCount, shownCount + 1);
  EXPECT_EQ(main.defaultRowHeight, StockListRowHeight());
  EXPECT_EQ(main.titleRowHeight, ColorSettings.STOCKGRID_TITLE_ROW_HEIGHT);
  EXPECT_TRUE(main.captionsRefreshed);
  EXPECT_TRUE(main.searched);
}

TEST_F(ListSettingDialogs, ShipmentSettingsEditSwapAndOk) {
  FakeMainWindow main;
  const std::vector<ItemDef> live = ShipmentListItems;
  // First run: a swap and a changed option, then Cancel, after which list, setting and hooks must
  // be untouched.
  WhenOpen<TShipmentListSettingForm>("TShipmentListSettingForm", [&](TShipmentListSettingForm& form) {
    Drag(form, 1, 3);
    form.CurrentAndPastRankingsRBtn()->setChecked(true);
    form.CancelBtn()->Click();
  });
  EXPECT_EQ(ShowShipmentListSettingDialog(), kv::mrCancel);
  EXPECT_EQ(ShipmentListItems, live);
  EXPECT_FALSE(ColorSettings.SHIPMENTLIST_CURRENTTOPAST);
  EXPECT_FALSE(historyReapplied_);
  EXPECT_EQ(historyColCount_, -1);

  WhenOpen<TShipmentListSettingForm>("TShipmentListSettingForm", [&](TShipmentListSettingForm& form) {
    TListView2* view = form.StockListView();
    // The in/out editor: a width that is no number keeps the old one, 0 is
    // taken, a name is limited to the stored column's 50 characters.
    struct Edit {
      // Counts from 0, unlike the positions given to Drag.
      int row;
      const char* width;
      int expected;
    };
    // The entry's id is its index in the live list, so the first case expects the width that
    // column had before the dialog opened.
    for (const Edit e : {Edit{0, "abc", live[static_cast<std::size_t>(
                                          form.List().EntryOf(view->topLevelItem(0))->id)].width},
                         Edit{1, "0", 0}}) {
      view->SetItemIndex(e.row);
      // The editor opens on top of this dialog, so its action is queued just before the EditBtn
      // click that starts its event loop.
      Later([&] {
        TShipDispItemEditForm* editor = ShipDispItemEditForm();
        EXPECT_EQ(editor->DispItemNameEdit()->GetMaxLength(), 50);
        editor->DispItemWidthEdit()->setText(QString::fromUtf8(e.width));
        editor->OkBtn()->Click();
      });
      form.EditBtn()->Click();
      EXPECT_EQ(form.List().EntryOf(view->topLevelItem(e.row))->width, e.expected) << e.width;
    }
    QStringList expected = RowKeys(view);
    // Positions 1 and 3 are indexes 0 and 2. This dialog swaps rows like the goods-master one, not
    // like the stock one.
    expected.swapItemsAt(0, 2);
    Drag(form, 1, 3);
    EXPECT_EQ(RowKeys(view), expected);
    form.CurrentAndPastRankingsRBtn()->setChecked(true);
    form.OkBtn()->Click();
  });
  ASSERT_EQ(ShowShipmentListSettingDialog(), kv::mrOk);
  // Orders run from 1 here and stay gapless after the swap has been taken over into the live list.
  EXPECT_EQ(Orders(ShipmentListItems), Range(1, kShipmentListItemCount));
  EXPECT_TRUE(ColorSettings.SHIPMENTLIST_CURRENTTOPAST);
  EXPECT_TRUE(historyReapplied_);
  // The receiving window's history grid: the shown columns and the row header.
  int shownCount = 0;
  for (const ItemDef& item : ShipmentListItems) shownCount += item.shown ? 1 : 0;
  EXPECT_EQ(historyColCount_, shownCount + 1);
  // OK has the main window show the stock list again, which the fake records.
  EXPECT_TRUE(main.loaded);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM 出庫表示設定")), std::to_string(kShipmentListItemCount));
}

}  // namespace
