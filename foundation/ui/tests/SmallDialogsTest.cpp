// The name input, the stock picker and the two calendars, opened as the
// windows open them and used as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <vector>

#include "BitBtn2.h"
#include "CalendarFrm.h"
#include "DialogOpeners.h"
#include "FoundationRegistration.h"
#include "MessageRoutines.h"
#include "SelectStockDataFrm.h"
#include "TBaseEdit.h"
#include "TListView2.h"
#include "setFolderNameFrm.h"

namespace {

// Once the dialog of that class is open, does to it what a user would.
template <class Dialog>
void WhenOpen(const char* dialogClass, std::function<void(Dialog&)> action) {
  // A zero timer fires only when an event loop runs, and here that is the loop of the dialog
  // opened afterwards. So WhenOpen has to come before the call that opens the dialog, as that call
  // blocks until the dialog closes. The action is moved into the timer's lambda because WhenOpen
  // has long returned when it runs.
  QTimer::singleShot(0, [dialogClass, action = std::move(action)] {
    auto* dialog = kv::OpenDialogAs<Dialog>(QString::fromLatin1(dialogClass));
    ASSERT_NE(dialog, nullptr) << dialogClass << " is not open";
    ASSERT_TRUE(dialog->isVisible());
    action(*dialog);
  });
}

// Registers the library before each test and withdraws the factories of the three forms after it.
// Messages raised meanwhile are collected in told_ and answered with 0, so no message box waits
// for a user.
class SmallDialogs : public ::testing::Test {
 protected:
  void SetUp() override { kv::RegisterFoundationLibrary(); }
  void TearDown() override {
    for (const char* name : {"TsetFolderNameForm", "TCalendarForm", "TCalendarDocForm"})
      kv::WithdrawDialogFactory(QString::fromLatin1(name));
  }
  std::vector<kv::MessageRequest> told_;
  // Declared after told_ on purpose: members are destroyed in reverse order, so the presenter goes
  // before the vector it writes to.
  kv::ScopedMessagePresenter presenter_{[this](const kv::MessageRequest& r) {
    told_.push_back(r);
    return 0;
  }};
};

TEST_F(SmallDialogs, NameInputGivesTheTextWithoutSurroundingBlanks) {
  const struct {
    const char* what;
    QString given;
    QString shown;  // what the edit shows at first
    QString typed;  // what the user leaves in the edit
    bool allowEmpty;
    int result;
    QString returned;
  } cases[] = {
      {"blanks around", "  abc  ", "abc", "  abc  ", false, kv::mrOk, "abc"},
      {"ideographic blank kept", "\u3000abc ", "\u3000abc", "\u3000新しい名前\t", false, kv::mrOk, "\u3000新しい名前"},
      {"blanks only, empty allowed", "旧名", "旧名", "   ", true, kv::mrOk, ""},
      {"blanks only, empty refused", "旧名", "旧名", "   ", false, kv::mrCancel, "旧名"},
  };
  for (const auto& c : cases) {
    // The rows share one fixture, so a message left from an earlier row would spoil the count
    // below.
    told_.clear();
    bool stayedOpen = false;
    WhenOpen<TsetFolderNameForm>("TsetFolderNameForm", [&](TsetFolderNameForm& form) {
      EXPECT_EQ(form.findChild<QLabel*>("MessageLabel")->text(), QStringLiteral("名前を入力してください"));
      EXPECT_EQ(form.findChild<QLabel*>("InputItemLabel")->text(), QStringLiteral("フォルダ名"));
      EXPECT_EQ(form.windowTitle(), QStringLiteral("フォルダの追加"));
      EXPECT_EQ(form.FolderNameEdit()->text(), c.shown) << c.what;
      EXPECT_EQ(form.focusWidget(), form.FolderNameEdit()) << c.what;
      form.FolderNameEdit()->setText(c.typed);
      // Enter in the edit presses the default button 設定.
      QTest::keyClick(form.FolderNameEdit(), Qt::Key_Return);
      // An accepted Return hides the form, a refused one leaves it visible. The refused form must
      // then be cancelled, or ShowNameInputDialog would never return.
      stayedOpen = form.isVisible();
      if (stayedOpen) form.CancelBtn()->click();
    });
    QString text = c.given;
    EXPECT_EQ(ShowNameInputDialog(text, "名前を入力してください", "フォルダ名", "フォルダの追加", 0, 32, c.allowEmpty),
              c.result)
        << c.what;
    // On a refusal the caller's text stays "旧名"; the blanks typed in the edit do not reach it.
    EXPECT_EQ(text, c.returned) << c.what;
    const bool refused = c.result == kv::mrCancel;
    EXPECT_EQ(stayedOpen, refused) << c.what;
    if (refused) {
      ASSERT_EQ(told_.size(), 1u) << c.what;
      EXPECT_EQ(told_[0].text, QStringLiteral("フォルダ名が入力されていません"));
      EXPECT_EQ(told_[0].icon, kv::kIconError);
    } else {
      EXPECT_TRUE(told_.empty()) << c.what;
    }
  }
}

// Typed as "a b-_.1/", mode 0 keeps everything, while mode 4 drops the blank, the dot and the
// slash and gives "ab-_1". Modes 2 and 3 keep the digits and the dot of "1a.5 /", giving "1.5".
// The keys are sent one by one, since the filter is meant for typing; the form is shown without a
// modal loop.
TEST_F(SmallDialogs, NameInputFiltersTypedKeysByMode) {
  const struct {
    int mode;
    QString typed;
    QString kept;
  } cases[] = {
      {0, "a b-_.1/", "a b-_.1/"},
      {4, "a b-_.1/", "ab-_1"},
      {2, "1a.5 /", "1.5"},
      {3, "1a.5 /", "1.5"},
  };
  for (const auto& c : cases) {
    TsetFolderNameForm form;
    form.SetNameInput(QString(), "m", "l", c.mode, 32, true);
    form.show();
    QTest::keyClicks(form.FolderNameEdit(), c.typed);
    EXPECT_EQ(form.FolderNameEdit()->text(), c.kept) << "mode " << c.mode;
  }
  TsetFolderNameForm limited;
  // The length limit is 4 here, so of the six keys typed the last two are dropped.
  limited.SetNameInput(QString(), "m", "l", 0, 4, true);
  limited.show();
  QTest::keyClicks(limited.FolderNameEdit(), "abcdef");
  EXPECT_EQ(limited.FolderNameEdit()->text(), QStringLiteral("abcd"));
}

// The picker as its caller uses it: fill, show, read the choice.
int Pick(const std::vector<std::pair<QString, QString>>& candidates,
         const std::function<void(TSelectStockDataForm&)>& user) {
  // The form outlives the pick: callers read ChosenGoodsTurn from it after exec has returned. The
  // candidates of an earlier pick therefore have to be cleared before new ones are added.
  TSelectStockDataForm* form = SelectStockDataForm();
  form->ClearCandidates();
  for (const auto& [goodsTurn, name] : candidates) form->AddCandidate(goodsTurn, name);
  form->SetTitle(QStringLiteral("出庫する在庫を選択してください"));
  // Queued before exec, which blocks; the user's actions then run inside the modal loop and have
  // to close the form themselves.
  QTimer::singleShot(0, [form, user] {
    ASSERT_EQ(QApplication::activeModalWidget(), form);
    user(*form);
  });
  return form->exec();
}

// Joins the first two columns of each row with a bar, such as "A-1|ナット", so one comparison checks
// both contents and order.
QStringList Rows(TListView2& list) {
  QStringList rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i)
    rows << list.topLevelItem(i)->text(0) + "|" + list.topLevelItem(i)->text(1);
  return rows;
}

// The order is case-sensitive: capitals come before small letters, so "a-0" lands after "B-2" and
// not at the top. The selection follows the sorted list, not the order of adding: B-2 was added
// first, yet OK gives A-1.
TEST(StockPicker, ListsByItemNumberWithTheFirstSelectedAndGivesTheChoice) {
  ASSERT_EQ(FindFormByName(QStringLiteral("SelectStockDataForm")), SelectStockDataForm());
  const int result = Pick({{"B-2", "ボルト"}, {"A-1", "ナット"}, {"a-0", "ワッシャ"}}, [](TSelectStockDataForm& form) {
    EXPECT_EQ(form.TitleLbl()->text(), QStringLiteral("出庫する在庫を選択してください"));
    EXPECT_EQ(Rows(*form.StockListView()), (QStringList{"A-1|ナット", "B-2|ボルト", "a-0|ワッシャ"}));
    EXPECT_EQ(form.StockListView()->GetItemIndex(), 0);
    EXPECT_EQ(form.focusWidget(), form.StockListView());
    form.OkBtn()->click();
  });
  EXPECT_EQ(result, kv::mrOk);
  EXPECT_EQ(SelectStockDataForm()->ChosenGoodsTurn(), QStringLiteral("A-1"));

  // A double-click on a row picks it.
  EXPECT_EQ(Pick({{"B-2", "ボルト"}, {"A-1", "ナット"}},
                 [](TSelectStockDataForm& form) {
                   TListView2* list = form.StockListView();
                   // Row 1 is B-2, because A-1 sorts before it although it was added later. The
                   // signal is emitted directly in place of a mouse event, so the row is selected
                   // by hand first.
                   list->SetItemIndex(1);
                   emit list->itemDoubleClicked(list->topLevelItem(1), 0);
                 }),
            kv::mrOk);
  EXPECT_EQ(SelectStockDataForm()->ChosenGoodsTurn(), QStringLiteral("B-2"));
}

// The first pick leaves A-1 in the form. Only with that old choice present does the empty text
// later on prove that OK without a row clears it.
TEST(StockPicker, OkWithoutASelectedRowStaysOpenAndEmptiesTheChoice) {
  Pick({{"A-1", "ナット"}}, [](TSelectStockDataForm& form) { form.OkBtn()->click(); });
  ASSERT_EQ(SelectStockDataForm()->ChosenGoodsTurn(), QStringLiteral("A-1"));

  bool stayedOpen = false;
  const int result = Pick({{"B-2", "ボルト"}, {"A-1", "ナット"}}, [&](TSelectStockDataForm& form) {
    form.StockListView()->SetItemIndex(-1);
    form.OkBtn()->click();
    stayedOpen = form.isVisible();
    EXPECT_TRUE(form.ChosenGoodsTurn().isEmpty());
    // Cancel ends the modal loop that the refused OK has left running.
    form.CancelBtn()->click();
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(result, kv::mrCancel);
  EXPECT_TRUE(SelectStockDataForm()->ChosenGoodsTurn().isEmpty());
}

struct CalendarCase {
  QString boxText;
  std::vector<Qt::Key> keys;
  QString written;
};

// Page keys move by a month and cut the day to the month's length: 2024/03/31 goes back to 02/29,
// and 2023/03/31 to 02/28. A day once cut is not restored, so 2024/01/31 paged down twice passes
// 02/29 and ends at 03/29. Left and Right move by a day, Up and Down by a week: from 01/10, Left
// gives 01/09 and Up 01/02. Blanks around a date and missing zeros are accepted; an empty box,
// other text or an impossible date such as 2024/02/30 starts at today.
TEST_F(SmallDialogs, CalendarMovesByTheKeysAndWritesTheDate) {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd"));
  const CalendarCase cases[] = {
      {"2024/02/29", {Qt::Key_PageDown}, "2024/03/29"},
      {"2024/03/31", {Qt::Key_PageUp}, "2024/02/29"},
      {"2023/03/31", {Qt::Key_PageUp}, "2023/02/28"},
      {"2024/01/31", {Qt::Key_PageDown, Qt::Key_PageDown}, "2024/03/29"},
      {"2024/12/31", {Qt::Key_Right}, "2025/01/01"},
      {"2024/12/15", {Qt::Key_PageDown}, "2025/01/15"},
      {" 2024/01/10 ", {Qt::Key_Left, Qt::Key_Up}, "2024/01/02"},
      {"2024/01/01", {Qt::Key_Down, Qt::Key_Left}, "2024/01/07"},
      {"2024/3/5", {}, "2024/03/05"},
      {"", {}, today},
      {"明日", {}, today},
      {"2024/02/30", {}, today},
  };
  for (const CalendarCase& c : cases) {
    QLineEdit box;
    box.setText(c.boxText);
    WhenOpen<TCalendarForm>("TCalendarForm", [&](TCalendarForm& form) {
      EXPECT_EQ(form.windowTitle(), QStringLiteral("日付の設定"));
      // The window takes the keys whatever has the focus.
      form.OKBtn()->setFocus();
      for (Qt::Key key : c.keys) QTest::keyClick(form.OKBtn(), key);
      // A Qt button normally uses the arrow keys to pass the focus to a neighbour, so the form has
      // to take them before the button does.
      EXPECT_EQ(form.focusWidget(), form.OKBtn());
      form.OKBtn()->click();
    });
    EXPECT_EQ(ShowCalendarDialog(&box), kv::mrOk);
    EXPECT_EQ(box.text(), c.written) << "box " << c.boxText.toStdString();
  }
}

TEST_F(SmallDialogs, CalendarCancelLeavesTheBox) {
  for (auto cancel : std::vector<std::function<void(TCalendarForm&)>>{
           [](TCalendarForm& f) { f.CancelBtn()->click(); },
           [](TCalendarForm& f) { QTest::keyClick(f.OKBtn(), Qt::Key_Escape); }}) {
    QLineEdit box;
    box.setText(QStringLiteral("2024/05/06"));
    WhenOpen<TCalendarForm>("TCalendarForm", [&](TCalendarForm& form) {
      // The date is moved away first, so an unchanged box shows that cancelling discards the move
      // and not merely that nothing was chosen.
      QTest::keyClick(form.MonthCalendar(), Qt::Key_PageDown);
      cancel(form);
    });
    EXPECT_EQ(ShowCalendarDialog(&box), kv::mrCancel);
    EXPECT_EQ(box.text(), QStringLiteral("2024/05/06"));
  }
}

TEST_F(SmallDialogs, DocumentCalendarWritesYearMonthAndDayIntoTheBoxesHandedIn) {
  QWidget document;
  auto* year = new QLineEdit(&document);
  auto* month = new QLineEdit(&document);
  auto* day = new QLineEdit(&document);

  bool openAfterEscape = false;
  WhenOpen<TCalendarDocForm>("TCalendarDocForm", [&](TCalendarDocForm& form) {
    // Unlike TCalendarForm, this form does not close on Escape. It stays visible, and the same
    // opening goes on to choose a date and press OK.
    QTest::keyClick(form.OKBtn(), Qt::Key_Escape);
    openAfterEscape = form.isVisible();
    form.MonthCalendar()->setSelectedDate(QDate(2024, 1, 5));
    form.OKBtn()->click();
  });
  // The result is mrCancel even after OK, the same as after Cancel below. A caller cannot tell the
  // two apart by it; only the boxes show whether a date was written.
  EXPECT_EQ(ShowCalendarDocDialog(year, month, day), kv::mrCancel);
  EXPECT_TRUE(openAfterEscape);
  EXPECT_EQ(year->text(), QStringLiteral("2024"));
  // Month and day are written without leading zeros, "1" and "5", whereas the other calendar pads
  // them as in 2024/03/05.
  EXPECT_EQ(month->text(), QStringLiteral("1"));
  EXPECT_EQ(day->text(), QStringLiteral("5"));

  // Cancel writes nothing.
  WhenOpen<TCalendarDocForm>("TCalendarDocForm", [](TCalendarDocForm& form) {
    form.MonthCalendar()->setSelectedDate(QDate(2023, 11, 12));
    form.CancelBtn()->click();
  });
  EXPECT_EQ(ShowCalendarDocDialog(year, month, day), kv::mrCancel);
  // November was selected before Cancel, so a written date would have turned this box to "11".
  EXPECT_EQ(month->text(), QStringLiteral("1"));
}

}  // namespace
