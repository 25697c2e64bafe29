// The main window on a real project, off-screen: what the stock grid and the
// labels behind it show for folders and searches, the quick search and its
// history, the saved-search buttons with their popup, the current item and
// the first show of a project.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "../../controls/tests/GridTestUtil.h"
#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "ClsStockDataList.h"
#include "ComboBox2.h"
#include "DialogRegistry.h"
#include "FormParamNames.h"
#include "FormParams.h"
#include "GeneralSettings.h"
#include "Kvsetsdef.h"
#include "MainFormFixture.h"
#include "MainFrm.h"
#include "MainStatusBar.h"
#include "MainWindowHooks.h"
#include "MessageRoutines.h"
#include "ModalTestSupport.h"
#include "MovementTestSupport.h"
#include "ProjectDbTestSupport.h"
#include "ProjectRecord.h"
#include "PixelTest.h"
#include "ProjectSettings.h"
#include "ReceivingPanelLink.h"
#include "SearchString.h"
#include "SpeedButton2.h"
#include "Srchconddef.h"
#include "StockItemStore.h"
#include "StockListLoad.h"
#include "StockRecord.h"
#include "Stockfolderdef.h"
#include "SystemInfo.h"
#include "TBaseEdit.h"
#include "TickCount.h"
#include "XyxGrid.h"
#include "setFolderNameFrm.h"
#include "yxDAODataBase.h"

namespace {

// Turns a UTF-8 literal into a QString. Labels, captions and item names are compared as whole
// strings, so the Japanese literals give the right text only while the compiler stores them as
// UTF-8.
QString U(const char* text) { return QString::fromUtf8(text); }

// The two texts the empty state can show. EmptyFoldersHideTheGridAndExplainWhy compares them with
// NothingDispLbl character for character, so a change of wording or punctuation in the window has
// to be repeated here.
const char* const kNothingText = "表示対象となる在庫情報は存在しません。";
const char* const kVirtualText =
    "仮想フォルダには検索条件が１つ以上必要です、「詳細検索」で検索条件を設定して「検索」ボタンをクリックしてください。";
// The search condition ids behind OrgSrchBtn00 and OrgSrchBtn01. Tests write or rename a condition
// under these ids before the window opens, so they must stay equal to what CurrentSearchId()
// returns for the two buttons.
const char* const kButton1Id = "{E26731B6-6672-48BF-A333-24A286655420}";
const char* const kButton2Id = "{3E54C31B-9C34-4764-967E-10CD92A758F2}";

// Stands in for the receiving panel.
class PanelSpy : public kv::ReceivingPanelLink {
 public:
  // Keeps the calls in order, so back() is the item shown last and size() tells how often the
  // panel was told. Tests that count calls clear the vector just before the action.
  void ShowReference(const QString& goodsTurn) override { shown.push_back(goodsTurn); }
  void ResetToIdle() override { ++idles; }
  std::vector<QString> shown;
  int idles = 0;
};

// Stands in for the search dialog: notes what it was opened with.
struct SearchDialogCall {
  QString condChangeId;
  bool srchBtnCondChange = false;
  bool saveOnly = false;
};
// Lives outside the fixture and so outlasts a single test. A test that counts the calls has to
// clear it first, or entries from an earlier test would shift the indexes.
std::vector<SearchDialogCall> searchDialogCalls;

class FakeSearchDialog : public QDialog {
 public:
  using QDialog::QDialog;
  // Reads the form parameters at the moment the dialog would open, then returns without an event
  // loop, so the click or menu action that opened it comes straight back. Rejected makes the
  // caller see a cancelled dialog.
  int exec() override {
    SearchDialogCall call;
    FormParams::GetString(kv::FormParamName::CondChangeID, call.condChangeId);
    FormParams::GetBool(kv::FormParamName::IsSrchBtnCondChange, call.srchBtnCondChange);
    FormParams::GetBool(kv::FormParamName::IsSaveOnly, call.saveOnly);
    searchDialogCalls.push_back(call);
    return QDialog::Rejected;
  }
};

// Joins the main-form fixture to a PanelSpy, handed over through Panel(). Googletest builds a new
// fixture object for every test, so the spy starts with an empty list and a zero count each time.
class MainWindowTest : public kvtest::MainFormFixture {
 protected:
  kv::ReceivingPanelLink& Panel() override { return panel_; }

  // The shown item numbers without their order, for tests that care just about which items were
  // found. A row shown twice would go unnoticed here; order and repeats are checked through
  // Rows().
  std::set<QString> RowSet() {
    const QStringList rows = Rows();
    return std::set<QString>(rows.begin(), rows.end());
  }

  // FolderChanged() takes no argument: the folder reaches it through the global CurrentFolder,
  // which must be assigned first. The search condition is left as it is, so a test that needs an
  // empty one resets SrchCond before calling this.
  void SelectFolder(const StockFolderRecord& folder) {
    StockFolderRecordAssign(CurrentFolder, folder);
    form_->FolderChanged();
  }

  // The mode has to be chosen before the text is set, because a change of mode empties the box.
  // The click runs the search to its end, so callers can look at the rows and at SrchCond right
  // after it.
  void QuickSearch(TMainForm::QuickMode mode, const QString& text) {
    form_->SelectQuickMode(mode);
    form_->QuickSrchCBox->setEditText(text);
    form_->QuickSrchBtn->Click();
  }

  // Checks both halves, as the grid and the panel must swap places. isHidden() reads the widget's
  // own hidden state, so the answer does not depend on whether the main window itself is visible
  // at that moment.
  bool EmptyStateShows() { return Grid().isHidden() && !form_->NothingDispPanel->isHidden(); }

  PanelSpy panel_;
};

// ------------------------------------------------------------------ grid and empty states

TEST_F(MainWindowTest, FolderWithItemsFillsTheGridInListOrder) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_FALSE(Grid().isHidden());
  EXPECT_TRUE(form_->NothingDispPanel->isHidden());
  // The rows follow the order the list was loaded in (the query's order;
  // no header sort is saved).
  std::vector<std::pair<int, QString>> loaded;
  // Pairs sort by their first member, so putting loadOrder in front sorts the items by load order;
  // the item number would decide only between equal values.
  for (const auto& [goodsTurn, record] : GlobalStockList.Items()) loaded.emplace_back(record.loadOrder, goodsTurn);
  std::sort(loaded.begin(), loaded.end());
  QStringList expected;
  for (const auto& entry : loaded) expected << entry.second;
  EXPECT_EQ(expected.size(), 6);
  // Two rows stand above the items, the header in row 0 and the totals in row 1. The first item is
  // therefore in row 2, and six items make 8 rows, the figure other tests use for the full list.
  EXPECT_EQ(Grid().RowCount(), expected.size() + 2);
  int shown = 0;
  // An item definition with a gridColumn of 0 or less has no column in the grid. The grid has one
  // column more than the definitions that do.
  for (const ItemDef& item : StockListItems)
    if (item.gridColumn > 0) ++shown;
  EXPECT_EQ(Grid().ColCount(), shown + 1);
  EXPECT_EQ(Rows(), expected);
  // The cells a user reads come from the list by the row's item number.
  const int nameCol = GridColumnOf("商品名");
  ASSERT_GT(nameCol, 0);
  // Adding 2 turns a position in the list into a grid row. If A001 were missing, indexOf would
  // give -1 and the check would read row 1, the totals, and fail.
  EXPECT_EQ(Grid().GetDispStr(2 + int(expected.indexOf(QStringLiteral("A001"))), nameCol), U("青いカップ"));
  EXPECT_EQ(Grid().GetStr(0, nameCol), U("商品名"));
  // The first item is current and shown in the receiving panel.
  ASSERT_FALSE(panel_.shown.empty());
  EXPECT_EQ(panel_.shown.back(), expected.front());
  EXPECT_TRUE(form_->AddStockBtn->isEnabled());
}

TEST_F(MainWindowTest, EmptyFoldersHideTheGridAndExplainWhy) {
  ASSERT_NO_FATAL_FAILURE(Open());
  StockFolderRecord normal;
  StockFolderRecordInitWithId(normal, 5);
  normal.name = U("空の棚");
  StockFolderRecord virtualFolder;
  StockFolderRecordInitWithId(virtualFolder, 6);
  virtualFolder.name = U("仮想");
  // A filled virtualId is what sets this folder apart from the normal one; the ids 5 and 6 merely
  // differ from each other.
  virtualFolder.virtualId = QStringLiteral("{0D6A2F54-2C43-4E4B-9F36-7B1C5A4C0E11}");
  const struct {
    const char* name;
    StockFolderRecord folder;
    const char* text;
    bool searchButtonsEnabled;
  } cases[] = {
      {"normal folder without items", normal, kNothingText, true},
      {"virtual folder without a condition", virtualFolder, kVirtualText, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Opening the window and the case before may already have set the panel idle, so the count
    // starts again from zero. Below, at least one call is asked for rather than an exact number.
    panel_.idles = 0;
    SrchCondInit(SrchCond);  // the folder's (empty) condition, as its selection loads it
    SelectFolder(c.folder);
    EXPECT_TRUE(EmptyStateShows());
    EXPECT_EQ(form_->NothingDispLbl->text(), U(c.text));
    EXPECT_FALSE(form_->LastSearchFailed());
    for (TBitBtn2* b : form_->ItemButtons()) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_GE(panel_.idles, 1);
    for (TBorderSpeedButton* b : form_->SearchButtons()) EXPECT_EQ(b->isEnabled(), c.searchButtonsEnabled);
    // The condition button is the counterpart of the search buttons: where a virtual folder
    // without a condition switches them off, this one is the way to set the condition, and in a
    // normal folder it is off.
    EXPECT_EQ(form_->VirtualFolderCondBtn->isEnabled(), !c.searchButtonsEnabled);
    // Back to the root: the grid returns.
    SelectFolder(StockFolders.IdAt(0));
    EXPECT_FALSE(Grid().isHidden());
    // Two fixed rows and the six items of the project. SrchCond is still empty from the start of
    // the case, so nothing narrows the root folder.
    EXPECT_EQ(Grid().RowCount(), 8);
  }
}

TEST_F(MainWindowTest, SearchLabelTurnsRedUnderThePointer) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The events are sent straight to the label, so no real pointer is needed. sendEvent returns
  // after the label has handled the event, which is why the colour can be read on the next line.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(form_->DispSrchLbl, &enter);
  EXPECT_EQ(form_->DispSrchLbl->palette().color(QPalette::WindowText), QColor(Qt::red));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(form_->DispSrchLbl, &leave);
  EXPECT_EQ(form_->DispSrchLbl->palette().color(QPalette::WindowText), QColor(Qt::blue));
}

TEST_F(MainWindowTest, FailingQueryIsReportedAsAnErrorNotAsAnEmptyProject) {
  ASSERT_NO_FATAL_FAILURE(Open());
  std::vector<kv::MessageRequest> messages;
  // Catches the messages instead of showing a box that would wait for an answer. It stays in force
  // to the end of the test, so the last check of the count also proves that the successful refresh
  // was silent.
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& r) {
    messages.push_back(r);
    return kv::kAnswerYes;
  });
  {
    // Another running copy holds the project file.
    kvtest::SecondConnection other(DbPath());
    // The exclusive transaction of the second connection keeps the window's own connection from
    // reading the file, so the refresh below meets a real database error and not an empty result.
    ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), 0);
    // Without a wait the query fails at once instead of retrying while the lock is held. The
    // timeout goes back to 5000 ms after the block, before the refresh that has to succeed.
    kv::TheDatabase().SetBusyTimeout(0);
    form_->Action34->trigger();
    other.Exec("ROLLBACK");
  }
  kv::TheDatabase().SetBusyTimeout(5000);
  EXPECT_TRUE(form_->LastSearchFailed());
  EXPECT_TRUE(EmptyStateShows());
  // Stops the test here if there is no message, since the next lines read messages[0].
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].icon, kv::kIconError);
  EXPECT_TRUE(messages[0].text.startsWith(U("在庫情報の検索に失敗しました。"))) << messages[0].text.toStdString();

  // Once the file is free again, F5 brings the list back without a message.
  form_->Action34->trigger();
  EXPECT_FALSE(form_->LastSearchFailed());
  EXPECT_EQ(Grid().RowCount(), 8);
  EXPECT_EQ(messages.size(), 1u);
}

// ------------------------------------------------------------------ quick search

TEST_F(MainWindowTest, QuickSearchFindsQuotesPercentAndUnderscoreLiterally) {
  // The four items form two pairs. If % or _ worked as a wildcard, \"50%\" would also find C500
  // and \"a_b\" would also find DX1, whose name is axb. They are added before Open() so that the
  // first load already holds them.
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("C50%"), U("値引50%")));
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("C500"), U("値引500")));
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("D_1"), QStringLiteral("a_b")));
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("DX1"), QStringLiteral("axb")));
  ASSERT_NO_FATAL_FAILURE(Open());
  using M = TMainForm;
  // An empty expected set stands for the empty state with its text. Two of the texts carry an OR
  // that would match every row if it became part of the query; taken literally they match no item.
  const struct {
    M::QuickMode mode;
    const char* text;
    std::set<QString> expected;
  } cases[] = {
      {M::qmMatch, "A'1", {QStringLiteral("A'1")}},
      {M::qmMatch, "abc' OR '1'='1", {}},
      {M::qmMatch, "50%", {QStringLiteral("C50%")}},
      {M::qmMatch, "a_b", {QStringLiteral("D_1")}},
      {M::qmGoodsTurn, "'", {QStringLiteral("A'1")}},
      {M::qmGoodsTurn, "50%", {QStringLiteral("C50%")}},
      {M::qmGoodsTurn, "D_", {QStringLiteral("D_1")}},
      {M::qmGoodsTurn, "' OR 1=1 --", {}},
      {M::qmGoodsName, "引用符", {QStringLiteral("A'1")}},
      {M::qmGoodsName, "値引50%", {QStringLiteral("C50%")}},
      {M::qmGoodsName, "a_b", {QStringLiteral("D_1")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QuickSearch(c.mode, U(c.text));
    EXPECT_FALSE(form_->LastSearchFailed());
    if (c.expected.empty()) {
      EXPECT_TRUE(EmptyStateShows());
      EXPECT_EQ(form_->NothingDispLbl->text(), U(kNothingText));
    } else {
      EXPECT_FALSE(Grid().isHidden());
      EXPECT_EQ(RowSet(), c.expected);
    }
    // Exactly one of the three fields carries the text.
    EXPECT_EQ(SrchCond.freeWord, c.mode == M::qmMatch ? U(c.text) : QString());
    EXPECT_EQ(SrchCond.goodsTurn, c.mode == M::qmGoodsTurn ? U(c.text) : QString());
    EXPECT_EQ(SrchCond.goodsName, c.mode == M::qmGoodsName ? U(c.text) : QString());
  }
  // Nothing was changed by the texts that looked like SQL.
  EXPECT_EQ(kvtest::Scalar("SELECT COUNT(*) FROM 在庫データ"), "10");
}

TEST_F(MainWindowTest, ItemNumberModeTypesUpperCaseAndEnterSearches) {
  ASSERT_NO_FATAL_FAILURE(Open());
  form_->SelectQuickMode(TMainForm::qmGoodsTurn);
  QLineEdit* edit = form_->QuickSrchCBox->lineEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));
  // The lower-case keys arrive in the box as capitals while they are typed, before any search
  // runs. Return then searches with \"B00\", and a part of an item number is enough to find B001.
  QTest::keyClicks(edit, QStringLiteral("b00"));
  EXPECT_EQ(form_->QuickSrchCBox->currentText(), QStringLiteral("B00"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(RowSet(), std::set<QString>{QStringLiteral("B001")});
  EXPECT_EQ(form_->QuickSrchCBox->currentText(), QStringLiteral("B00"));
  // The name mode lets the input method work and keeps the case.
  form_->SelectQuickMode(TMainForm::qmGoodsName);
  // The same line edit serves every mode, so the pointer taken above is still good and the switch
  // of mode has to turn the input method back on.
  EXPECT_TRUE(edit->testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(form_->QuickSrchCBox->currentText().isEmpty());
  QTest::keyClicks(edit, QStringLiteral("ab"));
  EXPECT_EQ(form_->QuickSrchCBox->currentText(), QStringLiteral("ab"));
}

TEST_F(MainWindowTest, MatchWordStaysInForceThroughASavedSearch) {
  // The word abc is in E001 and E002, and the saved condition カップ fits A001 and E001. Only E001
  // satisfies both, so each result below tells which of the two filters was in force.
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("E001"), U("カップabc")));
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("E002"), U("皿abc")));
  SrchCondInit(SrchCond);
  SrchCond.goodsName = U("カップ");
  // Stores what the global SrchCond holds at this moment under the id of the first button, so the
  // condition has to be filled in before the call.
  ASSERT_TRUE(WriteSearchCondition(U(kButton1Id)));
  ASSERT_NO_FATAL_FAILURE(Open());

  QuickSearch(TMainForm::qmMatch, QStringLiteral("abc"));
  EXPECT_EQ(RowSet(), (std::set<QString>{QStringLiteral("E001"), QStringLiteral("E002")}));
  form_->OrgSrchBtn00->Click();
  EXPECT_EQ(form_->CurrentSearchId(), U(kButton1Id));
  EXPECT_EQ(RowSet(), std::set<QString>{QStringLiteral("E001")});
  // A refresh keeps both; an empty quick search clears the word.
  form_->Action34->trigger();
  EXPECT_EQ(RowSet(), std::set<QString>{QStringLiteral("E001")});
  QuickSearch(TMainForm::qmMatch, QString());
  EXPECT_TRUE(SrchCond.freeWord.isEmpty());
  // With the word gone the button's own condition stands alone, and A001, which has no abc in its
  // name, comes back beside E001.
  form_->OrgSrchBtn00->Click();
  EXPECT_EQ(RowSet(), (std::set<QString>{QStringLiteral("A001"), QStringLiteral("E001")}));
}

// The text whole, or its start cut with "…".
bool WholeOrMarked(const QString& shown, const QString& whole) {
  // Accepts \"絞込:北…\" for \"絞込:北海道\": the mark is taken off and the rest must be the start of the
  // whole text. The size check refuses a lone \"…\", which would otherwise pass for any text, as
  // every string starts with the empty one.
  return shown == whole || (shown.endsWith(QChar(0x2026)) && shown.size() > 1 && whole.startsWith(shown.chopped(1)));
}

// A quick search never filters unseen: the word in force stays in the
// status bar through 全検索, a refresh and a change of mode (the emptied box
// hints it), and after logging out and opening again in the same run the
// box shows it again; an empty search clears it, and an item-number search
// ends with the next search that reads a condition.
TEST_F(MainWindowTest, TheQuickSearchWordInForceIsAlwaysShown) {
  ASSERT_TRUE(kvtest::AddItem(QStringLiteral("H001"), U("北海道のじゃがいも")));
  ASSERT_NO_FATAL_FAILURE(Open());
  // At the window's default size (wider than the offscreen screen), where
  // the status bar has room for the filter section after the key legend.
  const auto defaultSize = [&] {
    // Layout work is done through posted events, and handling one may post another, so several
    // rounds are run before the status bar is measured or drawn.
    form_->resize(930, 650);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  defaultSize();
  // Taken before the first search as the measure of an unfiltered list; it includes the added
  // H001.
  const std::set<QString> everything = RowSet();
  struct Seen {
    QString status;
    bool drawn = false;  // red ink in the status bar's filter section
    QString box;
    QString hint;
  };
  // Gathers what a user could see at this moment. The section's text alone would not show that it
  // is painted, so the bar is rendered and the filter section's rectangle searched for red pixels.
  auto look = [&] {
    Seen seen;
    kv::MainStatusBar& bar = *form_->StatusBar1;
    seen.status = bar.SectionText(kv::MainStatusBar::kFilterSection);
    const QImage image = kv::test::Render(bar);
    seen.drawn = !kv::test::InkBoundsOf(image.copy(bar.SectionRect(kv::MainStatusBar::kFilterSection)), Qt::red).isEmpty();
    seen.box = form_->QuickSrchCBox->currentText();
    seen.hint = form_->QuickSrchCBox->lineEdit()->placeholderText();
    return seen;
  };

  QuickSearch(TMainForm::qmMatch, U("北海道"));
  ASSERT_EQ(RowSet(), std::set<QString>{QStringLiteral("H001")});
  // The steps build on one another and none sets the word again, so the filter has to last through
  // the whole row. The first step does nothing because the search was already made above.
  const struct {
    const char* step;
    std::function<void()> act;
    bool boxShowsIt;
  } steps[] = {
      {"the quick search", [] {}, true},
      {"全検索", [&] { form_->AllSrchBtn->Click(); }, true},
      {"a refresh", [&] { form_->Action34->trigger(); }, true},
      {"another mode", [&] { form_->SelectQuickMode(TMainForm::qmGoodsTurn); }, false},
      {"logout and reopening",
       [&] {
         // A fatal failure inside the lambda leaves only the lambda, so the checks of the loop
         // still run after it. The size is set again because the status bar needs its room after
         // the reopening too.
         ASSERT_NO_FATAL_FAILURE(LogoutAndReopen());
         defaultSize();
       },
       true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.act();
    EXPECT_EQ(RowSet(), std::set<QString>{QStringLiteral("H001")});
    const Seen seen = look();
    EXPECT_TRUE(WholeOrMarked(seen.status, U("絞込:北海道"))) << seen.status.toStdString();
    // FilterText() must hold the whole text, even where the section's own text was cut to fit.
    EXPECT_EQ(form_->StatusBar1->FilterText(), U("絞込:北海道"));
    EXPECT_TRUE(seen.drawn);
    if (step.boxShowsIt) {
      EXPECT_EQ(seen.box, U("北海道"));
    } else {
      EXPECT_TRUE(seen.box.isEmpty());
      EXPECT_EQ(seen.hint, U("「北海道」で絞り込み中"));
    }
  }

  QuickSearch(TMainForm::qmMatch, QString());
  EXPECT_EQ(RowSet(), everything);
  Seen seen = look();
  EXPECT_TRUE(seen.status.isEmpty());
  EXPECT_FALSE(seen.drawn);
  EXPECT_TRUE(seen.hint.isEmpty());

  QuickSearch(TMainForm::qmGoodsTurn, QStringLiteral("H001"));
  EXPECT_TRUE(WholeOrMarked(look().status, U("絞込:H001")));
  // The same click kept the free word in the steps above. An item number goes into the condition
  // itself, so reading another condition replaces it and the whole list returns.
  form_->AllSrchBtn->Click();
  EXPECT_EQ(RowSet(), everything);
  seen = look();
  EXPECT_TRUE(seen.status.isEmpty());
  EXPECT_FALSE(seen.drawn);
}

TEST_F(MainWindowTest, EmptyQuickSearchClearsTheFieldsAndKeepsTheHistories) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Puts one entry into the name history, so the comparison further down has something to lose and
  // does not merely compare three empty lists.
  QuickSearch(TMainForm::qmGoodsName, U("部品"));
  EXPECT_EQ(RowSet(), (std::set<QString>{QStringLiteral("P001"), QStringLiteral("P002")}));
  SearchString history;
  QStringList before[3];
  history.GetMatchHistory(before[0]);
  history.GetGoodsTurnHistory(before[1]);
  history.GetGoodsNameHistory(before[2]);
  for (TMainForm::QuickMode mode : {TMainForm::qmMatch, TMainForm::qmGoodsTurn, TMainForm::qmGoodsName}) {
    // Three spaces count as an empty search: each field of the condition ends up empty, the full
    // list of 8 rows returns, and the blanks must not enter any history.
    QuickSearch(mode, QStringLiteral("   "));
    EXPECT_TRUE(SrchCond.freeWord.isEmpty());
    EXPECT_TRUE(SrchCond.goodsTurn.isEmpty());
    EXPECT_TRUE(SrchCond.goodsName.isEmpty());
    EXPECT_EQ(Grid().RowCount(), 8);
  }
  QStringList after[3];
  history.GetMatchHistory(after[0]);
  history.GetGoodsTurnHistory(after[1]);
  history.GetGoodsNameHistory(after[2]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], before[i]) << i;
  EXPECT_EQ(before[2], QStringList{U("部品")});
}

TEST_F(MainWindowTest, QuickHistoryKeepsTenNewestFirstAndSurvivesReopening) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Twelve searches with room for ten leave Q12 down to Q3, as Q1 and Q2 drop out. Searching Q5
  // again moves it to the front without a second entry: Q5, Q12 to Q6, Q4, Q3. A text that finds
  // no item is recorded all the same.
  for (int i = 1; i <= 12; ++i) QuickSearch(TMainForm::qmGoodsTurn, QStringLiteral("Q%1").arg(i));
  QuickSearch(TMainForm::qmGoodsTurn, QStringLiteral("Q5"));
  QStringList expected{QStringLiteral("Q5")};
  for (int i = 12; i >= 4; --i)
    if (i != 5) expected << QStringLiteral("Q%1").arg(i);
  expected << QStringLiteral("Q3");
  ASSERT_EQ(expected.size(), 10);
  // Reaches the combo box through form_ on each call, so it can still be used after the window has
  // been destroyed and opened anew below.
  auto dropDown = [&] {
    QStringList items;
    for (int i = 0; i < form_->QuickSrchCBox->count(); ++i) items << form_->QuickSrchCBox->itemText(i);
    return items;
  };
  EXPECT_EQ(dropDown(), expected);
  // The other histories are untouched.
  form_->SelectQuickMode(TMainForm::qmMatch);
  EXPECT_TRUE(dropDown().isEmpty());
  form_->SelectQuickMode(TMainForm::qmGoodsTurn);

  // Closing and opening the project again: the window comes back in the
  // item-number mode with the same history.
  form_.reset();
  // The window is destroyed before its project is closed, and the project is open again before a
  // new window is made.
  kvtest::CloseMovementProject();
  ASSERT_TRUE(kvtest::ReopenMovementProject(ProjectDir()));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(form_->GoodsTurnSrchBtn->GetDown());
  EXPECT_EQ(dropDown(), expected);
}

// ------------------------------------------------------------------ saved-search buttons

TEST_F(MainWindowTest, SearchIdsAndCaptionsOfTheSavedSearchButtons) {
  // Done before Open() so that the captions already read the name. The second button shows it,
  // while the buttons without a name show their number.
  ASSERT_TRUE(RenameSearchCondition(U(kButton2Id), U("在庫少")));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_TRUE(form_->AllSrchBtn->GetDown());
  EXPECT_EQ(form_->CurrentSearchId(), QString());
  // Starts with a text, so the empty result expected below cannot be the argument handed back
  // unchanged.
  QString forwarded = QStringLiteral("x");
  EXPECT_EQ(MainCurrentSearchId(forwarded), QString());
  const std::pair<TBorderSpeedButton*, const char*> ids[] = {
      {form_->OrgSrchBtn00, kButton1Id},
      {form_->OrgSrchBtn01, kButton2Id},
      {form_->OrgSrchBtn02, "{07D71D9A-0BB2-4564-B619-3E0CBD894210}"},
      {form_->OrgSrchBtn03, "{07D71D9A-0BB2-4564-B619-3E0CBD8942E7}"},
  };
  for (const auto& [button, id] : ids) {
    button->Click();
    EXPECT_EQ(form_->CurrentSearchId(), U(id));
  }
  // The menu entry does the same as the 全検索 button: it releases the saved-search button pressed
  // last and leaves an empty id, which means that no saved condition is in use.
  form_->AllSrchMenu->trigger();
  EXPECT_TRUE(form_->AllSrchBtn->GetDown());
  EXPECT_EQ(form_->CurrentSearchId(), QString());

  EXPECT_EQ(form_->OrgSrchBtn00->GetCaption(), QStringLiteral("1"));
  EXPECT_EQ(form_->OrgSrchBtn01->GetCaption(), U("在庫少"));
  EXPECT_EQ(form_->OrgSrchBtn02->GetCaption(), QStringLiteral("3"));
  EXPECT_EQ(form_->OrgSrchBtn03->GetCaption(), QStringLiteral("4"));
}

TEST_F(MainWindowTest, SavedButtonIsPressedAgainAtTheNextShow) {
  ProjectSettings.SRCHBUTTON = QStringLiteral("OrgSrchBtn02");
  ASSERT_NO_FATAL_FAILURE(Open());  // reads the file: the default "SrchClearBtn"
  EXPECT_TRUE(form_->AllSrchBtn->GetDown());
  form_->hide();
  // Showing the same window again does not read the settings file, so the value set between hide()
  // and show() lasts and decides which button is pressed.
  ProjectSettings.SRCHBUTTON = QStringLiteral("OrgSrchBtn02");
  form_->show();
  EXPECT_TRUE(form_->OrgSrchBtn02->GetDown());
  EXPECT_FALSE(form_->AllSrchBtn->GetDown());
  EXPECT_EQ(form_->CurrentSearchId(), QStringLiteral("{07D71D9A-0BB2-4564-B619-3E0CBD894210}"));
}

TEST_F(MainWindowTest, PopupOpensOnRightClickAndLongPressAndRenamePersists) {
  // The rename dialog is opened by its registered name, so the factory has to be in place before
  // the menu entry is triggered. It is withdrawn at the end so that later tests do not find it.
  kv::RegisterDialogFactory(QStringLiteral("TsetFolderNameForm"),
                            [](QWidget* parent) { return std::make_unique<TsetFolderNameForm>(parent); });
  ASSERT_NO_FATAL_FAILURE(Open());
  TBorderSpeedButton* button = form_->OrgSrchBtn02;

  // A press shorter than two seconds opens nothing; a longer one does.
  std::uint32_t now = 1000;
  // The clock reads the local variable by reference, so adding to it moves time on without
  // waiting. The first press lasts 1500 ms and stays under the limit; the second lasts 2001 ms and
  // goes just past it.
  kv::ScopedTickSource ticks([&] { return now; });
  const QPoint inside(5, 5);
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside);
  now += 1500;
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_FALSE(form_->SrchBtnPopupMenu->isVisible());
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, inside);
  now += 2001;
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, inside);
  EXPECT_TRUE(form_->SrchBtnPopupMenu->isVisible());
  EXPECT_EQ(form_->PopupComponent(), button);
  // The popup is closed after every check, or the next isVisible() would be true from the time
  // before.
  form_->SrchBtnPopupMenu->hide();

  // Right click on another button.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, inside, form_->OrgSrchBtn03->mapToGlobal(inside));
  QApplication::sendEvent(form_->OrgSrchBtn03, &menuEvent);
  EXPECT_TRUE(form_->SrchBtnPopupMenu->isVisible());
  EXPECT_EQ(form_->PopupComponent(), form_->OrgSrchBtn03);
  form_->SrchBtnPopupMenu->hide();

  // Rename "3" through the popup.
  form_->PopupSearchMenu(button, inside);
  form_->SrchBtnPopupMenu->hide();
  QString offered;
  // Must be set up before the trigger below, which does not return until the dialog closes. The
  // first function finds the open dialog and the second works in it; the offered name is copied
  // out because the dialog is gone afterwards.
  kvtest::WhenModal([] { return kv::OpenDialogInstance(QStringLiteral("TsetFolderNameForm")); },
                    [&] {
                      auto* dialog = kv::OpenDialogAs<TsetFolderNameForm>(QStringLiteral("TsetFolderNameForm"));
                      offered = dialog->FolderNameEdit()->text();
                      // The blanks around the name are there on purpose: the caption and the
                      // stored name are both expected without them.
                      dialog->FolderNameEdit()->setText(U("  発注点割れ "));
                      dialog->ShipmentChangeBtn()->Click();
                    });
  form_->SrchCondNameChangeMenu->trigger();
  EXPECT_EQ(offered, QStringLiteral("3"));
  EXPECT_EQ(button->GetCaption(), U("発注点割れ"));
  EXPECT_EQ(GetSearchConditionName(QStringLiteral("{07D71D9A-0BB2-4564-B619-3E0CBD894210}")), U("発注点割れ"));

  // A cancelled rename changes nothing.
  kvtest::WhenModal([] { return kv::OpenDialogInstance(QStringLiteral("TsetFolderNameForm")); },
                    [&] {
                      auto* dialog = kv::OpenDialogAs<TsetFolderNameForm>(QStringLiteral("TsetFolderNameForm"));
                      dialog->FolderNameEdit()->setText(U("別名"));
                      dialog->CancelBtn()->Click();
                    });
  // The popup is not opened again, so the entry still acts on the button it was last opened for,
  // OrgSrchBtn02.
  form_->SrchCondNameChangeMenu->trigger();
  EXPECT_EQ(button->GetCaption(), U("発注点割れ"));

  // The name is read back when the project is shown again.
  form_.reset();
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(form_->OrgSrchBtn02->GetCaption(), U("発注点割れ"));
  kv::WithdrawDialogFactory(QStringLiteral("TsetFolderNameForm"));
}

TEST_F(MainWindowTest, VirtualFolderConditionIsNotSavedUnderTheLastButton) {
  searchDialogCalls.clear();
  kv::RegisterDialogFactory(QStringLiteral("TSearchForm"),
                            [](QWidget* parent) { return std::make_unique<FakeSearchDialog>(parent); });
  ASSERT_NO_FATAL_FAILURE(Open());
  // Makes the first button the popup's component, so that the menu entry opens the search dialog
  // with that button's id. This leaves behind the state the second opening must not inherit.
  form_->PopupSearchMenu(form_->OrgSrchBtn00, QPoint(3, 3));
  form_->SrchBtnPopupMenu->hide();
  form_->SrchCondChangeMenu->trigger();

  StockFolderRecord virtualFolder;
  StockFolderRecordInitWithId(virtualFolder, 6);
  virtualFolder.virtualId = QStringLiteral("{0D6A2F54-2C43-4E4B-9F36-7B1C5A4C0E11}");
  SrchCondInit(SrchCond);
  SelectFolder(virtualFolder);
  // The button must be usable here, or the click would open no dialog and the second call would be
  // missing.
  ASSERT_TRUE(form_->VirtualFolderCondBtn->isEnabled());
  form_->VirtualFolderCondBtn->Click();

  ASSERT_EQ(searchDialogCalls.size(), 2u);
  EXPECT_EQ(searchDialogCalls[0].condChangeId, U(kButton1Id));
  EXPECT_TRUE(searchDialogCalls[0].srchBtnCondChange);
  EXPECT_TRUE(searchDialogCalls[0].saveOnly);
  // The flag of the first opening must not linger. Were it still true, the folder's condition
  // would be taken for a change of the first button's condition.
  EXPECT_FALSE(searchDialogCalls[1].srchBtnCondChange);
  EXPECT_TRUE(searchDialogCalls[1].saveOnly);
  kv::WithdrawDialogFactory(QStringLiteral("TSearchForm"));
}

// ------------------------------------------------------------------ current item

TEST_F(MainWindowTest, AClickShowsTheItemAtOnceAndDivideFollowsSetItems) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const struct {
    const char* goodsTurn;
    bool divide;
  } cases[] = {{"S001", true}, {"A001", false}, {"P002", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goodsTurn);
    const int row = 2 + int(Rows().indexOf(U(c.goodsTurn)));
    // An item that is not listed gives -1 and so row 1; stopping here avoids a click on the totals
    // row.
    ASSERT_GE(row, 2);
    Grid().SetTopRow(2);
    // Cleared just before the click, so that a size of 1 proves the click told the panel once,
    // without waiting and without a repeat.
    panel_.shown.clear();
    gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, row));
    EXPECT_EQ(Grid().Row(), row);
    ASSERT_EQ(panel_.shown.size(), 1u);
    EXPECT_EQ(panel_.shown[0], U(c.goodsTurn));
    EXPECT_EQ(form_->DivideBtn->isEnabled(), c.divide);
    EXPECT_TRUE(form_->ShipmentBtn->isEnabled());
    // Only A001 has been shipped: only it can be taken back.
    EXPECT_EQ(form_->ShipmentReturnBtn->isEnabled(), U(c.goodsTurn) == QStringLiteral("A001"));
  }
}

TEST_F(MainWindowTest, AppendedRowOnAnEmptyGridShowsTheGridWithTheRowCurrent) {
  ASSERT_NO_FATAL_FAILURE(Open());
  StockFolderRecord empty;
  StockFolderRecordInitWithId(empty, 5);
  SelectFolder(empty);
  ASSERT_TRUE(EmptyStateShows());

  // A movement put the item into the list and appends its row.
  StockRecord record;
  // The cells are read from the global list by item number, so the item has to be in the list
  // before its row is appended; the record then comes from there.
  ASSERT_TRUE(ReloadStockItem(GlobalStockList, QStringLiteral("B001"), true));
  ASSERT_TRUE(FindStockInList(GlobalStockList, QStringLiteral("B001"), record));
  panel_.shown.clear();
  form_->AppendStockRow(record);
  EXPECT_FALSE(EmptyStateShows());
  // The two fixed rows and the new one, which is row 2 and becomes the current row.
  EXPECT_EQ(Grid().RowCount(), 3);
  EXPECT_EQ(Grid().Row(), 2);
  EXPECT_EQ(Rows(), QStringList{QStringLiteral("B001")});
  EXPECT_EQ(Grid().GetDispStr(2, GridColumnOf("商品名")), U("棚卸の品"));
  ASSERT_FALSE(panel_.shown.empty());
  EXPECT_EQ(panel_.shown.back(), QStringLiteral("B001"));

  // Several rows go below, the first of them current.
  std::vector<StockRecord> more(2);
  ASSERT_TRUE(ReloadStockItem(GlobalStockList, QStringLiteral("A001"), true));
  ASSERT_TRUE(ReloadStockItem(GlobalStockList, QStringLiteral("P001"), true));
  ASSERT_TRUE(FindStockInList(GlobalStockList, QStringLiteral("A001"), more[0]));
  ASSERT_TRUE(FindStockInList(GlobalStockList, QStringLiteral("P001"), more[1]));
  // The rows are added in the order of the vector, at rows 3 and 4. The current row is then 3, the
  // first of the new ones and not the last.
  form_->AppendStockRows(more);
  EXPECT_EQ(Rows(), (QStringList{QStringLiteral("B001"), QStringLiteral("A001"), QStringLiteral("P001")}));
  EXPECT_EQ(Grid().Row(), 3);
  // An empty vector is allowed and adds nothing: the count stays at 5, two fixed rows and three
  // items.
  form_->AppendStockRows({});
  EXPECT_EQ(Grid().RowCount(), 5);
}

// ------------------------------------------------------------------ first show of a project

TEST_F(MainWindowTest, FullLoadRunsOnceAtTheFirstShowOfAProject) {
  const QString fullLoad = U("SELECT * FROM 在庫データ");
  // Counts log lines that equal the statement exactly. A folder search starts with the same words
  // but goes on with WHERE, so it is not taken for a full load.
  auto fullLoads = [&] {
    const QStringList lines = ReadSessionLog().split(QLatin1Char('\n'));
    return std::count(lines.begin(), lines.end(), fullLoad);
  };
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(fullLoads(), 1);
  EXPECT_TRUE(ProjectSettings.STOCKREMAINFIXED);
  // Spoils the value in memory and reads the settings again. That it comes back true shows that
  // the first show had stored it in the project and had not merely set the variable.
  ProjectSettings.STOCKREMAINFIXED = false;
  ASSERT_TRUE(LoadProjectSettings());
  EXPECT_TRUE(ProjectSettings.STOCKREMAINFIXED);

  form_->hide();
  form_->show();
  EXPECT_EQ(fullLoads(), 1);
  // The search of the selected folder was logged at each show.
  EXPECT_GE(ReadSessionLog().count(U("SELECT * FROM 在庫データ WHERE")), 2);
}

}  // namespace

namespace {

// ------------------------------------------------------------------ grid settings

TEST_F(MainWindowTest, WheelSettingDecidesBetweenMovingTheRowAndScrolling) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const struct {
    bool scroll;
    int rowAfter;
  } cases[] = {{false, 3}, {true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scroll);
    ProjectSettings.MOUSEWHEEL = c.scroll;
    // The grid takes over the setting through this call, so it has to follow every change of
    // MOUSEWHEEL.
    form_->ApplyWheelType();
    Grid().SetRow(2);
    // One notch towards the user. From row 2 it makes row 3 current when the wheel moves the row,
    // and leaves row 2 current when it scrolls.
    gridtest::Wheel(Grid().viewport(), -120);
    EXPECT_EQ(Grid().Row(), c.rowAfter);
  }
}

TEST_F(MainWindowTest, DockPanelGetsItsSavedSizeOnlyForItsOneVisibleClient) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The window's own receiving dock would be another visible client.
  form_->BottomPanel->hide();
  auto* first = new QDockWidget(QStringLiteral("first"), form_.get());
  auto* second = new QDockWidget(QStringLiteral("second"), form_.get());
  auto* firstForm = new QWidget(first);
  first->setWidget(firstForm);
  second->setWidget(new QWidget(second));
  form_->addDockWidget(Qt::BottomDockWidgetArea, first);
  form_->addDockWidget(Qt::BottomDockWidgetArea, second);
  second->hide();
  // Starts from a height unlike the saved 260, so that the restoring can be seen. The events are
  // processed before any height is read, because the docks get their sizes from the layout.
  form_->resizeDocks({first}, {120}, Qt::Vertical);
  QApplication::processEvents();
  form_->SavedBottomHeight = 260;
  form_->RestoreDockPanelSize(firstForm);
  QApplication::processEvents();
  EXPECT_EQ(first->height(), 260);

  // With another visible client in the panel nothing changes.
  second->show();
  form_->resizeDocks({first}, {120}, Qt::Vertical);
  QApplication::processEvents();
  // Takes the height the layout really gave, which with two docks need not be the 120 asked for.
  // The saved 300 must then leave it as it is.
  const int before = first->height();
  form_->SavedBottomHeight = 300;
  form_->RestoreDockPanelSize(firstForm);
  QApplication::processEvents();
  EXPECT_EQ(first->height(), before);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, AfterTheShowTheWindowMinimisesOnlyWhenAsked) {
  for (bool minimize : {false, true}) {
    SCOPED_TRACE(minimize);
    // Set before Open(), and the window is destroyed at the end of each round, so both values are
    // tried on a window of their own.
    SetMinimizeRun(minimize);
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(form_->ShowAfterTimer->isActive());
    // Fires the timer's signal by name, which runs the work after the show at once instead of
    // waiting for the interval.
    QMetaObject::invokeMethod(form_->ShowAfterTimer, "timeout");
    EXPECT_EQ(form_->isMinimized(), minimize);
    form_.reset();
  }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ figures in the stock list

// The glyphs drawn in the text area of a cell: runs of pixel columns that
// hold a pixel other than the cell's background.
struct CellInk {
  QRect bounds;
  int glyphs = 0;
};

// Renders the grid and cuts out the viewport, so that the rectangle from CellRect can be used on
// the picture directly. The pixel at the top left of the inner area gives the background, which
// holds as long as no text reaches that corner.
CellInk InkOfCell(XyxGrid& grid, int col, int row) {
  const QImage img = kv::test::Render(grid).copy(grid.viewport()->geometry());
  const TRect r = grid.CellRect(col, row);
  // Leaves out 4 pixels at the left and 2 at each other side, so that the cell's edges are not
  // taken for ink. A column of 55 pixels gives an inner width of 49.
  const QRect inner(r.Left + 4, r.Top + 2, r.Width() - 6, r.Height() - 4);
  const QRgb background = img.pixel(inner.left(), inner.top());
  CellInk ink;
  bool inRun = false;
  for (int x = inner.left(); x <= inner.right(); ++x) {
    bool any = false;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
      if (img.pixel(x, y) != background) {
        any = true;
        ink.bounds = ink.bounds.united(QRect(x, y, 1, 1));
      }
    // A new run begins where an inked pixel column follows an empty one. Glyphs that touch count
    // as one, so the number is good for comparing two drawings of a figure, not for counting its
    // characters.
    if (any && !inRun) ++ink.glyphs;
    inRun = any;
  }
  // Makes the bounds relative to the inner area, so that cells of different rows and widths can be
  // compared.
  ink.bounds.translate(-inner.left(), -inner.top());
  return ink;
}

// A stock of 1,234,567 in the 在庫数 column at its default width: the row
// and the totals row show every digit and separator (smaller when needed),
// as the same figures do in a column wide enough for them, never their
// first digits only.
TEST_F(MainWindowTest, StockColumnShowsASevenDigitStockWhole) {
  // A001 already has 12 in stock, and 12 + 1,234,555 gives the 1,234,567 expected below. The total
  // of 1,234,590 leaves 23 for the other items.
  ASSERT_TRUE(kvtest::AddReceipt(QStringLiteral("A001"), 1234555));
  ASSERT_NO_FATAL_FAILURE(Open());
  form_->resize(930, 650);
  const int col = GridColumnOf("在庫数");
  ASSERT_GT(col, 0);
  const int row = 2 + int(Rows().indexOf(QStringLiteral("A001")));
  ASSERT_GE(row, 2);
  Grid().SetRow(Grid().RowCount() - 1);
  kv::test::Render(Grid());  // the totals row is filled as it is painted
  ASSERT_EQ(Grid().GetDispStr(row, col), U("1,234,567"));
  ASSERT_EQ(Grid().GetDispStr(1, col), U("1,234,590"));
  const int width = Grid().ColWidths(col);
  EXPECT_EQ(width, 55);
  struct Case {
    const char* name;
    int row;
  };
  for (const Case& c : {Case{"item row", row}, Case{"totals row", 1}}) {
    SCOPED_TRACE(c.name);
    // The case before left the column 200 wide, so the default width is set again before the
    // narrow drawing is measured.
    Grid().SetColWidths(col, width);
    const CellInk shown = InkOfCell(Grid(), col, c.row);
    Grid().SetColWidths(col, 200);
    const CellInk whole = InkOfCell(Grid(), col, c.row);
    // A cut figure loses its last glyphs; a smaller one may only part
    // glyphs that touch at the full size.
    EXPECT_GE(shown.glyphs, whole.glyphs);
    EXPECT_LE(shown.bounds.height(), whole.bounds.height());
    EXPECT_LE(shown.bounds.width(), whole.bounds.width());
    // Allows the figure to shrink to about seven tenths of its full width: 60 pixels at full size
    // would need at least 41 here. Anything narrower would mean lost characters or text too small.
    EXPECT_GE(shown.bounds.width(), whole.bounds.width() * 7 / 10 - 1);
    // Right-aligned: the figure ends at the cell's right.
    EXPECT_GE(shown.bounds.right(), width - 6 - 3);
  }
  Grid().SetColWidths(col, width);
}

}  // namespace
