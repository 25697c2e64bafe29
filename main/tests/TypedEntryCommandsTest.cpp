// Typed work in the item panel is never dropped without a question: every
// command of the main window that would fill the stock list again or point
// the panel at another item asks first, and いいえ leaves the typed values,
// the item, the folder, the list and the search buttons as they were. The
// commands are not named here: the test walks what the window offers (the
// entries of its menu bar, of the list's and the search buttons' menus, its
// buttons and keys) and watches what each does. 全て選択 marks every row and
// leaves the current row and the panel's item alone.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "../../controls/tests/GridTestUtil.h"
#include "BitBtn2.h"
#include "BorderSpeedButton.h"
#include "ClsStockDataList.h"
#include "EntryInputGuard.h"
#include "FileChooser.h"
#include "MainWindowTestSupport.h"
#include "MessageRoutines.h"
#include "ProjectDataTestSupport.h"
#include "ReceivingPanelLink.h"
#include "RegistrySettings.h"
#include "ShellHelpers.h"
#include "SqlQuote.h"
#include "SpeedButtonBase.h"
#include "Srchconddef.h"
#include "StockGridBinding.h"
#include "Stockfolderdef.h"
#include "TBaseEdit.h"
#include "WarehousingFrm.h"
#include "XyxGrid.h"
#include "XyxSrchItemEdit.h"

namespace {

using kvtest::TypeInto;

QString U(const char* text) { return QString::fromUtf8(text); }
std::string S(const QString& text) { return text.toStdString(); }

const QString kQuestion = QString::fromUtf8(kv::EntryInputGuard::kQuestion);

// What the user sees of the list, the folder, the search buttons and the
// panel.
struct Seen {
  QStringList rows;
  int row = -1;
  bool chosen = false;
  QString chosenItem;
  std::int32_t folder = 0;
  QString folderSet;
  QStringList pressedSearch;
  bool panelShown = false;
  int mode = -1;
  QStringList boxes;

  bool operator==(const Seen&) const = default;
  QString Describe() const {
    return QStringLiteral("rows %1; row %2 %3 %4; folder %5/%6; search %7; panel %8 mode %9; boxes %10")
        .arg(rows.join(u','))
        .arg(row)
        .arg(chosen ? QStringLiteral("chosen") : QStringLiteral("none"))
        .arg(chosenItem)
        .arg(folder)
        .arg(folderSet)
        .arg(pressedSearch.join(u','))
        .arg(panelShown ? QStringLiteral("shown") : QStringLiteral("hidden"))
        .arg(mode)
        .arg(boxes.join(u'|'));
  }
};

// One thing the user can do in the window: a menu entry, a button, a key.
struct Command {
  QString name;
  // Whether it can be done now (shown and enabled).
  std::function<bool()> usable;
  std::function<void()> run;
};

// What came up while a command ran, in order: "question: …", "message: …",
// "window: …" (a window opened, or would have opened without a factory in
// this runner), "program: …" (an address handed to the desktop).
QStringList* events = nullptr;
QtMessageHandler previousHandler = nullptr;

void NoteUnopenableWindows(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (events && text.startsWith(QStringLiteral("Dialog ")) && text.contains(QStringLiteral("cannot be opened"))) {
    events->append(QStringLiteral("window: ") + text.section(u' ', 1, 1));
    return;
  }
  if (previousHandler) previousHandler(type, context, text);
}

// The menu entry at the end of the path of captions below the menu, as the
// menu shows it now (each menu on the way prepared as its showing prepares
// it); null when there is none.
QAction* EntryAt(QMenu* menu, const QStringList& path) {
  for (qsizetype i = 0; i < path.size(); ++i) {
    emit menu->aboutToShow();
    QAction* found = nullptr;
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action->text() == path[i]) found = action;
    if (!found || !found->isVisible() || !found->isEnabled()) return nullptr;
    if (i + 1 == path.size()) return found->menu() ? nullptr : found;
    if (!(menu = found->menu())) return nullptr;
  }
  return nullptr;
}

void CollectEntries(QMenu* menu, QStringList path, std::vector<QStringList>& entries) {
  emit menu->aboutToShow();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    QStringList at = path;
    at << action->text();
    if (action->menu())
      CollectEntries(action->menu(), at, entries);
    else
      entries.push_back(at);
  }
}

class TypedEntryCommandsTest : public kvtest::MainWindowTest {
 protected:
  void SetUp() override {
    kvtest::MainWindowTest::SetUp();
    // No program of the desktop is started by a walk over every command.
    KVRegIni().WriteString(QStringLiteral("STANDARD"), QStringLiteral("OSK_PATH"),
                           QStringLiteral("/nonexistent/keyboard"));
    previousLauncher_ = kv::SetDesktopLauncher(QStringLiteral("/nonexistent/launcher"));
    previousOpener_ = kv::SetAddressOpener([](const QString& address) {
      if (events) events->append(QStringLiteral("program: ") + address);
      return true;
    });
  }
  void TearDown() override {
    kv::SetAddressOpener(std::move(previousOpener_));
    kv::SetDesktopLauncher(previousLauncher_);
    kvtest::MainWindowTest::TearDown();
  }

  void OpenPanel() {
    panel_ = OpenWithReceivingPanel();
    ASSERT_NE(panel_, nullptr);
    // Wide enough for every button of the tool bars to show.
    Form().resize(1600, 1000);
    Settle();
    // An item in the middle of the list, so that a move to the first or the
    // last row shows.
    const int row = 4;
    ASSERT_LT(row, Grid().RowCount() - 1);
    gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, row));
    panel_->HistoryRefTimerTimer();
    ASSERT_EQ(Grid().Row(), row);
    Grid().setFocus();
  }

  Seen Look() {
    Seen seen;
    for (int r = Grid().FixedRows(); r < Grid().RowCount(); ++r) seen.rows << Grid().Cells(0, r);
    seen.row = Grid().Row();
    seen.chosen = Grid().HasChoice();
    seen.chosenItem = GlobalStockGrid.ChosenGoodsTurn();
    seen.folder = CurrentFolder.folderId;
    seen.folderSet = CurrentFolderSet.fsid;
    for (TBorderSpeedButton* b : Form().SearchButtons())
      if (b->GetDown()) seen.pressedSearch << b->objectName();
    seen.panelShown = !Form().BottomPanel->isHidden();
    seen.mode = panel_->Mode();
    for (QLineEdit* box : panel_->findChildren<QLineEdit*>()) seen.boxes << box->objectName() + u'=' + box->text();
    for (QPlainTextEdit* memo : panel_->findChildren<QPlainTextEdit*>())
      seen.boxes << memo->objectName() + u'=' + memo->toPlainText();
    return seen;
  }

  // The entries of the menu bar, of the list's menu and of the search
  // buttons' menu, each found again by its captions when it runs (the list's
  // menu builds some of its entries anew at each opening).
  std::vector<Command> MenuCommands() {
    std::vector<Command> commands;
    const auto add = [&](QMenu* menu, const QString& where, const std::function<void()>& prepare,
                         const std::function<void()>& after) {
      prepare();
      std::vector<QStringList> entries;
      CollectEntries(menu, {}, entries);
      after();
      for (const QStringList& path : entries) {
        commands.push_back({where + path.join(u'/'),
                            [=] {
                              prepare();
                              const bool usable = EntryAt(menu, path) != nullptr;
                              after();
                              return usable;
                            },
                            [=] {
                              prepare();
                              QAction* entry = EntryAt(menu, path);
                              after();
                              if (entry) entry->trigger();
                            }});
      }
    };
    auto* bar = Form().findChild<QMenuBar*>(QStringLiteral("ActionMainMenuBar"));
    for (QAction* top : bar->actions())
      if (QMenu* menu = top->menu()) add(menu, top->text() + u'/', [] {}, [] {});
    add(Form().PopupMenu, U("一覧のメニュー/"), [this] { Form().PreparePopupMenu(); }, [] {});
    // As a right click on the first search button opens it.
    add(Form().SrchBtnPopupMenu, U("検索ボタンのメニュー/"),
        [this] { Form().PopupSearchMenu(Form().OrgSrchBtn00, QPoint(2, 2)); },
        [this] { Form().SrchBtnPopupMenu->close(); });
    return commands;
  }

  // Every button of the window but the panel's own (its commits and its
  // cancel belong to the entry).
  std::vector<Command> ButtonCommands() {
    std::vector<Command> commands;
    for (QAbstractButton* button : Form().findChildren<QAbstractButton*>()) {
      if (button->objectName().startsWith(QStringLiteral("qt_")) || panel_->isAncestorOf(button)) continue;
      QPointer<QAbstractButton> b(button);
      commands.push_back({U("ボタン ") + button->objectName(),
                          [this, b] { return b && b->isVisibleTo(&Form()) && b->isEnabled(); },
                          [b] {
                            if (b) QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
                          }});
    }
    return commands;
  }

  // The keys of the window's shortcuts, and every function key, Enter,
  // Delete, Space, Backspace, Insert, Esc and Ctrl with a letter, pressed in
  // the list.
  std::vector<Command> KeyCommands() {
    std::vector<QKeyCombination> keys;
    const auto add = [&](QKeyCombination key) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    for (QAction* action : Form().findChildren<QAction*>()) {
      auto* owner = qobject_cast<QWidget*>(action->parent());
      if (owner && (owner == panel_ || panel_->isAncestorOf(owner))) continue;
      for (const QKeySequence& sequence : action->shortcuts())
        if (sequence.count() == 1) add(sequence[0]);
    }
    for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f) add(QKeyCombination(Qt::Key(f)));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_Space, Qt::Key_Backspace,
                        Qt::Key_Insert, Qt::Key_Escape})
      add(QKeyCombination(key));
    for (int letter = Qt::Key_A; letter <= Qt::Key_Z; ++letter)
      add(QKeyCombination(Qt::ControlModifier, Qt::Key(letter)));
    std::vector<Command> commands;
    for (QKeyCombination key : keys)
      commands.push_back({U("キー ") + QKeySequence(key).toString(), [] { return true; }, [this, key] {
                            Grid().setFocus();
                            QTest::keyClick(&Grid(), key.key(), key.keyboardModifiers());
                          }});
    return commands;
  }

  TWarehousingForm* panel_ = nullptr;
  QString previousLauncher_;
  kv::AddressOpener previousOpener_;
};

// ------------------------------------------------------------------ every command asks before it drops

// The three entries of the panel, each with something typed: 入庫 of X-9, 4
// pieces at 250; 在庫変更 of the item's name to ぶどう改; 在庫追加 of 37
// pieces (a count no receipt of the project has) at 250. A command that is
// the entry's own commit stores what was typed; the entry then starts again
// with other values (the round's number).
struct TypedEntry {
  const char* name;
  int mode;
  void (*start)(TMainForm& form, TWarehousingForm& panel, int round);
  // Whether the round's typed work is stored, for the item the entry began
  // on.
  bool (*stored)(const QString& item, int round);
};

QString Round(const char* text, int round) { return round == 0 ? U(text) : U(text) + QString::number(round); }

std::string Stored(const QString& sql) { return kvtest::Scalar(sql.toStdString()); }

const TypedEntry kEntries[] = {
    {"Receiving", kv::kPanelReceiving,
     [](TMainForm& form, TWarehousingForm& panel, int round) {
       QTest::keyClick(form.StockGrid(), Qt::Key_F3);
       TypeInto(panel.GoodsTurnEdit, Round("X-9", round));
       TypeInto(panel.NStockEdit, QStringLiteral("4"));
       TypeInto(panel.StockingFeeEdit, QStringLiteral("250"));
     },
     [](const QString&, int round) {
       return Stored(U("SELECT COUNT(*) FROM 在庫データ WHERE 品番=") + kv::SqlQuote(Round("X-9", round))) != "0";
     }},
    {"StockChange", kv::kPanelStockChange,
     [](TMainForm& form, TWarehousingForm& panel, int round) {
       QTest::keyClick(form.StockGrid(), Qt::Key_F2);
       TypeInto(panel.TradeNameEdit, Round("ぶどう改", round));
     },
     [](const QString& item, int round) {
       return Stored(U("SELECT COUNT(*) FROM 在庫データ WHERE 品番=") + kv::SqlQuote(item) + U(" AND 商品名=") +
                     kv::SqlQuote(Round("ぶどう改", round))) != "0";
     }},
    {"StockAdd", kv::kPanelStockAdd,
     [](TMainForm& form, TWarehousingForm& panel, int round) {
       QTest::keyClick(form.StockGrid(), Qt::Key_F4);
       TypeInto(panel.NStockEdit, QString::number(37 + round));
       TypeInto(panel.StockingFeeEdit, QStringLiteral("250"));
     },
     [](const QString& item, int round) {
       return Stored(U("SELECT COUNT(*) FROM 入庫履歴 WHERE 品番=") + kv::SqlQuote(item) +
                     U(" AND 入庫数=") + QString::number(37 + round)) != "0";
     }},
};

void PrintTo(const TypedEntry& entry, std::ostream* out) { *out << entry.name; }

class EveryCommandTest : public TypedEntryCommandsTest, public ::testing::WithParamInterface<TypedEntry> {};

// With the entry typed, each command the window offers runs once, in the
// window as the user has it (active, the list focused; a toggle that
// changed something runs again to put it back). Whatever it does, the list,
// the current row, the chosen item, the folder, the search buttons and the
// typed values are what they were: a command that would have changed them
// has asked first (one question, before any window opened) and been
// answered いいえ; one that asked nothing changed nothing, or is the entry's
// own commit and stored what was typed. F5 is among those that ask; はい to
// it gives the list searched again and the item shown, the entry gone.
TEST_P(EveryCommandTest, AsksBeforeItDropsTheTypedEntryAndNoKeepsAll) {
  const TypedEntry& entry = GetParam();
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const QString item = GlobalStockGrid.ChosenGoodsTurn();
  int round = 0;
  Seen before;
  const auto startEntry = [&] {
    Form().activateWindow();
    Grid().setFocus();
    entry.start(Form(), *panel_, round);
    Grid().setFocus();
    before = Look();
    return panel_->Mode() == entry.mode;
  };
  ASSERT_TRUE(startEntry());

  QStringList seen;
  events = &seen;
  previousHandler = qInstallMessageHandler(&NoteUnopenableWindows);
  kv::ScopedMessagePresenter presenter([&](const kv::MessageRequest& request) {
    seen << (request.buttons == kv::MessageButtons::Ok ? QStringLiteral("message: ") : QStringLiteral("question: ")) +
                request.text;
    return request.buttons == kv::MessageButtons::YesNoCancel ? int(kv::kAnswerCancel) : int(kv::kAnswerNo);
  });
  kv::ScopedFileChooser chooser([&](kv::FileChoice, const kv::FileRequest&) {
    seen << QStringLiteral("window: file chooser");
    return QString();
  });
  // A window a command opens is closed as the user closes it unused.
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    seen << QStringLiteral("window: ") + QString::fromLatin1(modal->metaObject()->className());
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
  });
  closer.start();
  const auto restore = qScopeGuard([] {
    qInstallMessageHandler(previousHandler);
    events = nullptr;
  });

  std::vector<Command> commands = MenuCommands();
  for (auto& more : {ButtonCommands(), KeyCommands()}) commands.insert(commands.end(), more.begin(), more.end());
  const QString question = QStringLiteral("question: ") + kQuestion;
  QStringList asked, ran, commits;
  // Runs one command and checks what it left: false when it dropped or
  // changed what it must keep (the walk ends there: what follows would
  // start elsewhere).
  bool askedNow = false;
  const auto runChecked = [&](const Command& command) {
    SCOPED_TRACE(S(command.name));
    ran << command.name;
    seen.clear();
    Form().activateWindow();
    command.run();
    QApplication::processEvents();
    const Seen after = Look();
    const qsizetype questions = seen.count(question);
    EXPECT_LE(questions, 1) << S(seen.join(u'\n'));
    askedNow = questions > 0;
    if (askedNow) {
      asked << command.name;
      // いいえ opens nothing: the question comes before any window.
      EXPECT_EQ(seen.indexOf(question), 0) << S(seen.join(u'\n'));
    } else if (!(after == before) && entry.stored(item, round)) {
      // The entry's own commit: what was typed is stored, the panel shows
      // the item; the entry starts again.
      commits << command.name;
      EXPECT_EQ(after.mode, kv::kPanelReference);
      EXPECT_EQ(after.rows, before.rows);
      ++round;
      return startEntry();
    }
    EXPECT_EQ(S(after.Describe()), S(before.Describe())) << S(seen.join(u'\n'));
    return after == before;
  };
  const auto click = [](QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center()); };
  for (const Command& command : commands) {
    if (!command.usable()) continue;
    std::map<kv::SpeedButton*, bool> buttons;
    for (kv::SpeedButton* b : Form().findChildren<kv::SpeedButton*>()) buttons[b] = b->GetDown();
    std::map<QAction*, bool> checks;
    for (QAction* a : Form().findChildren<QAction*>())
      if (a->isCheckable()) checks[a] = a->isChecked();
    if (!runChecked(command)) break;
    if (askedNow) continue;
    // A toggle that asked nothing is put back the user's way: the button
    // that was down is pressed again (which raises the one of its group
    // pressed instead), a toggle left down is raised.
    bool kept = true;
    for (const auto& [b, wasDown] : buttons)
      if (kept && wasDown && !b->GetDown())
        kept = runChecked({command.name + U(" を戻す"), {}, [&, b = b] { click(b); }});
    for (const auto& [b, wasDown] : buttons)
      if (kept && !wasDown && b->GetDown())
        kept = runChecked({command.name + U(" を戻す"), {}, [&, b = b] { click(b); }});
    for (const auto& [a, wasChecked] : checks)
      if (kept && a->isChecked() != wasChecked)
        kept = runChecked({command.name + U(" を戻す"), {}, [a = a] { a->trigger(); }});
    if (!kept) break;
  }
  closer.stop();

  // The walk reached the menus, the buttons and the keys.
  for (const char* kind : {"表示(&V)/", "一覧のメニュー/", "ボタン ", "キー "})
    EXPECT_TRUE(std::any_of(ran.begin(), ran.end(), [&](const QString& name) { return name.startsWith(U(kind)); }))
        << kind;
  // The refresh, by its key and by its menu entry, is among those that ask.
  EXPECT_TRUE(asked.contains(U("キー F5"))) << S(asked.join(u'\n'));
  EXPECT_TRUE(asked.contains(U("表示(&V)/最新の情報に更新(&R)"))) << S(asked.join(u'\n'));
  // So are the saved searches, the tool bar's 在庫参照 (hiding the panel)
  // and ログアウト; and the commands whose window is closed unused in this
  // walk but ends the entry when it is not (it stores settings or imports,
  // then shows the list again): they ask before their window, so that a
  // road which forgot to ask is seen here even though the walk cancels it.
  for (const char* name : {"ボタン OrgSrchBtn00", "ボタン AllSrchBtn", "検索(&S)/&2", "検索(&S)/全検索(&Z)",
                           "ボタン StockRefBtn", "ボタン EndBtn", "ファイル(&F)/ログアウト(&X)",
                           "ボタン SortStockBtn", "ボタン SummaryBtn", "表示(&V)/集計表(&A)",
                           "設定(&Z)/在庫情報表示設定(&Z)", "設定(&Z)/入庫・出庫情報表示設定(&S)",
                           "設定(&Z)/商品マスタ管理(&G)", "ファイル(&F)/在庫情報CSV入力(&C)...",
                           "ファイル(&F)/入出庫データCSV入力(&A)..."})
    EXPECT_TRUE(asked.contains(U(name))) << name << "\n" << S(asked.join(u'\n'));

  // はい to F5: the same list searched again, the item shown, the entry gone
  // and nothing of it stored.
  seen.clear();
  kv::ScopedMessagePresenter yes([&](const kv::MessageRequest& request) {
    seen << request.text;
    return request.text == kQuestion ? int(kv::kAnswerYes) : int(kv::kAnswerNo);
  });
  Form().activateWindow();
  QTest::keyClick(&Grid(), Qt::Key_F5);
  EXPECT_EQ(seen, QStringList{kQuestion});
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(Look().rows, before.rows);
  EXPECT_EQ(GlobalStockGrid.ChosenGoodsTurn(), item);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), item);
  EXPECT_FALSE(entry.stored(item, round));
}

INSTANTIATE_TEST_SUITE_P(Entries, EveryCommandTest, ::testing::ValuesIn(kEntries),
                         [](const ::testing::TestParamInfo<TypedEntry>& info) { return info.param.name; });

// ------------------------------------------------------------------ saved searches

// The search ID of the button "2" (OrgSrchBtn01).
const char* const kButton2Id = "{3E54C31B-9C34-4764-967E-10CD92A758F2}";

// A saved search with a typed 在庫変更: its button and its menu entry ask;
// いいえ leaves the list, the change and the buttons showing 全検索, the
// search the list shows (so F5 refreshes that one, and asks too). はい
// searches with "2", whose button then shows pressed, and the change is
// gone.
TEST_F(TypedEntryCommandsTest, ASavedSearchAsksAndNoLeavesTheButtonsShowingTheListsSearch) {
  SrchCondInit(SrchCond);
  SrchCond.goodsTurn = QStringLiteral("A001");
  ASSERT_TRUE(WriteSearchCondition(U(kButton2Id)));
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  ASSERT_TRUE(Form().AllSrchBtn->GetDown());
  const QStringList rows = Look().rows;
  ASSERT_GT(rows.size(), 1);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  TypeInto(panel_->TradeNameEdit, U("ぶどう改"));
  const Seen typed = Look();

  const struct {
    const char* how;
    std::function<void()> act;
  } searches[] = {
      {"the button", [&] { QTest::mouseClick(Form().OrgSrchBtn01, Qt::LeftButton); }},
      {"the menu entry", [&] { Form().OrgSrchBtn01_Menu->trigger(); }},
      {"F5", [&] { QTest::keyClick(&Grid(), Qt::Key_F5); }},
  };
  for (const auto& search : searches) {
    SCOPED_TRACE(search.how);
    const qsizetype asked = Messages().Shown().size();
    Messages().Answer(kQuestion, kv::kAnswerNo);
    search.act();
    ASSERT_EQ(Messages().Shown().size(), asked + 1);
    EXPECT_EQ(Messages().Shown().back(), kQuestion);
    EXPECT_EQ(S(Look().Describe()), S(typed.Describe()));
    EXPECT_TRUE(Form().AllSrchBtn->GetDown());
    EXPECT_FALSE(Form().OrgSrchBtn01->GetDown());
    EXPECT_TRUE(Form().CurrentSearchId().isEmpty());
  }

  Messages().Answer(kQuestion, kv::kAnswerYes);
  QTest::mouseClick(Form().OrgSrchBtn01, Qt::LeftButton);
  EXPECT_EQ(Look().rows, QStringList{QStringLiteral("A001")});
  EXPECT_TRUE(Form().OrgSrchBtn01->GetDown());
  EXPECT_FALSE(Form().AllSrchBtn->GetDown());
  EXPECT_EQ(panel_->Mode(), kv::kPanelReference);
  EXPECT_EQ(panel_->GoodsTurnEdit->text(), QStringLiteral("A001"));
}

// ------------------------------------------------------------------ select all

// Ctrl+A in the list and the list menu's 全て選択 mark every row; the row
// the list highlights as current, the chosen item and the panel's item stay,
// so the commands on several rows take them all while the panel still shows
// the item the user picked. A typed 在庫変更 stays as it is, without a
// question. A click on the current row ends the marking.
TEST_F(TypedEntryCommandsTest, SelectAllMarksEveryRowAndKeepsTheCurrentRowAndTheItem) {
  ASSERT_NO_FATAL_FAILURE(OpenPanel());
  const int current = Grid().Row();
  const QString item = Grid().Cells(0, current);
  ASSERT_EQ(panel_->GoodsTurnEdit->text(), item);
  QStringList all = Look().rows;
  ASSERT_GT(all.size(), 2);
  ASSERT_NE(all.back(), item);

  const auto expectAllMarked = [&](const char* how, int mode) {
    SCOPED_TRACE(how);
    const TGridRect marked = Grid().Selection();
    EXPECT_EQ(marked.Top, Grid().FixedRows());
    EXPECT_EQ(marked.Bottom, Grid().RowCount() - 1);
    QStringList selected;
    GlobalStockGrid.GetSelectedRecords(selected);
    EXPECT_EQ(selected, all);
    EXPECT_EQ(Grid().Row(), current);
    EXPECT_TRUE(Grid().HasChoice());
    EXPECT_EQ(GlobalStockGrid.ChosenGoodsTurn(), item);
    EXPECT_EQ(panel_->Mode(), mode);
    EXPECT_EQ(panel_->GoodsTurnEdit->text(), item);
    EXPECT_TRUE(Messages().Shown().isEmpty()) << S(Messages().Shown().join(u'\n'));
  };
  const auto clickCurrentRow = [&] {
    gridtest::Click(Grid(), gridtest::CellCentre(Grid(), 1, current));
    const TGridRect one = Grid().Selection();
    EXPECT_EQ(one.Top, current);
    EXPECT_EQ(one.Bottom, current);
    Grid().setFocus();
  };

  QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
  expectAllMarked("Ctrl+A", kv::kPanelReference);
  clickCurrentRow();
  Form().PreparePopupMenu();
  Form().AllSelectMenu->trigger();
  expectAllMarked("全て選択", kv::kPanelReference);
  clickCurrentRow();

  QTest::keyClick(&Grid(), Qt::Key_F2);
  TypeInto(panel_->TradeNameEdit, U("ぶどう改"));
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_A, Qt::ControlModifier);
  expectAllMarked("Ctrl+A in a typed change", kv::kPanelStockChange);
  EXPECT_EQ(panel_->TradeNameEdit->text(), U("ぶどう改"));
}

}  // namespace
